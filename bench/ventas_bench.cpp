// Costo de registrar una venta típica y de buscar en un catálogo grande.
//
// Catálogo de 20,000 variantes con 30 promociones corriendo. Una venta típica: 4 renglones de
// mercancía y uno de lavado por kilo. El piso son las mismas filas escritas con sentencias
// preparadas sueltas, una transacción por venta. Venta y piso se alternan par por par (el disco
// cambia de humor en segundos) y se imprime la mediana de las razones, en disco y en memoria.
// Con BRUVELA_BANCO_RAPIDO=1 el catálogo es chico y las vueltas pocas: solo se revisa que corra.

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QDir>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <random>
#include <string>

#include "nucleo/database.h"

using namespace bruvela;

namespace {

// Only the presence of the variable counts, not its value, so setting it to 0 also turns on the
// quick run.
bool rapido() { return qEnvironmentVariableIsSet("BRUVELA_BANCO_RAPIDO"); }
// Counts variants, not products. Each product gets two, so 20000 means 10000 products.
int variantes() { return rapido() ? 400 : 20000; }
constexpr int RENGLONES_DE_MERCANCIA = 4;

// The folder is declared before the database, so destruction runs the other way round: the
// database closes first and its file is removed afterwards.
struct Catalogo {
  // BRUVELA_BANCO_DIR elige dónde va el archivo en disco.
  QTemporaryDir dir{qEnvironmentVariable("BRUVELA_BANCO_DIR", QDir::tempPath()) + QStringLiteral("/banco-XXXXXX")};
  std::unique_ptr<Database> db;
  std::vector<RenglonCarrito> surtido;  // renglones de mercancía que se venden
  RenglonCarrito kilo;
  QString codigo_exacto;
};

// En disco, o en memoria (":memory:", sin esperas de sincronización).
Catalogo* armar_catalogo(bool en_memoria) {
  {
    auto* c = new Catalogo;
    // With the clock fixed, the promotions' 30 days never run out, however long the bench takes.
    c->db = std::make_unique<Database>(en_memoria ? QStringLiteral(":memory:") : c->dir.filePath("banco.db"),
                                       reloj_fijo("2026-08-25 18:00:00"));
    Database& db = *c->db;
    const char* tipos[] = {"Detergente", "Suavizante", "Cloro",  "Jabón",        "Quitamanchas",
                           "Almidón",    "Ganchos",    "Bolsas", "Aromatizante", "Desengrasante"};
    const char* marcas[] = {"Roma", "Ariel", "Downy", "Cloralex", "Zote", "Vel", "Foca", "Ensueño"};
    const char* categorias[] = {"Insumos", "Otros", "Bebidas", "Galletas"};
    // A fixed seed makes the disk and memory catalogues draw the same assortment, so their figures
    // can be compared.
    std::mt19937 azar(42);
    {
      // Una sola transacción para armar el catálogo: las altas se unen a ella.
      Escritura w(db.conn());
      for (int i = 0; i < variantes() / 2; ++i) {
        DatosProducto p;
        // Ten types and eight brands give 80 pairs, and the index keeps names distinct: i = 25
        // takes types[5] and brand 2, "Almidón Downy 25".
        p.nombre = QStringLiteral("%1 %2 %3").arg(tipos[i % 10], marcas[(i / 10) % 8]).arg(i);
        p.categoria = QString::fromUtf8(categorias[i % 4]);
        p.precio_costo = 5 + i % 40;
        p.precio_venta = 12 + i % 60 + 0.5;
        std::vector<DatosVariante> vs;
        for (int k = 0; k < 2; ++k) {
          char codigo[32];
          // Thirteen digits: 750 and a ten-digit running number, so i = 3, k = 1 gives
          // 7500000000007. The exact code searched later is built with the same padding and must
          // follow any change here.
          std::snprintf(codigo, sizeof codigo, "750%010d", i * 2 + k);
          // Stock only goes down during the run. At most 800 tickets of four lines with 3 pieces
          // each take 9600 pieces, far below this amount.
          vs.push_back({.tamano = k == 0 ? "1 L" : "5 L",
                        .codigo = QString::fromLatin1(codigo),
                        .stock = 9000000LL,
                        .stock_minimo = 5});
        }
        db.agregar_producto_con_variantes(p, vs);
      }
      w.confirmar();
    }
    // 20 de producto y 10 del día, todas corriendo hoy.
    const char* de_producto[] = {"2X1", "3X2", "PORCENTAJE_PRODUCTO", "PRECIO_ESPECIAL"};
    // Products 1, 8, 15 and so on up to 134, with the four types taking turns, five promotions of
    // each.
    for (int i = 0; i < 20; ++i) {
      std::int64_t pid = 1 + i * 7;
      QString tipo = QString::fromLatin1(de_producto[i % 4]);
      db.agregar_promocion_producto(pid, tipo, {.porcentaje = 20, .dias_duracion = 30, .precio_especial = 9.5});
    }
    // By index: 0 to 3 give 10, 15, 20 and 25 percent on one category each; 4 and 5 put a 3X2 on
    // the first two categories; 6 and 7 discount products 9 and 10; 8 and 9 depend on the weekday.
    // The fixed clock falls on a Tuesday, which is within {1, 2} whether Monday counts as 0 or as
    // 1.
    for (int i = 0; i < 10; ++i) {
      if (i < 4)
        db.agregar_promocion_dia({.porcentaje = 10 + 5 * i,
                                  .alcance = "CATEGORIA",
                                  .alcance_categoria = QString::fromUtf8(categorias[i]),
                                  .dias_duracion = 30});
      else if (i < 6)
        db.agregar_promocion_dia({.alcance = "CATEGORIA",
                                  .alcance_categoria = QString::fromUtf8(categorias[i - 4]),
                                  .dias_duracion = 30,
                                  .tipo = "3X2"});
      else if (i < 8)
        db.agregar_promocion_dia({.porcentaje = 15, .alcance = "PRODUCTO", .producto_id = 3 + i, .dias_duracion = 30});
      else
        db.agregar_promocion_dia({.porcentaje = 10, .dias_semana = {{1, 2}}, .dias_duracion = 30});
    }
    // Los renglones se toman de los primeros productos, donde están las promociones de producto.
    for (int i = 0; i < 200; ++i) {
      // Variant ids from 1 to 400 fit even the small catalogue, which has exactly 400, so the same
      // draw works for both sizes. They belong to the first 200 products.
      auto v = db.obtener_variante(1 + (azar() % 400));
      c->surtido.push_back({.variante_id = v->entero("id"),
                            .producto_id = v->entero("producto_id"),
                            .nombre = v->texto("nombre_producto"),
                            .variante_desc = v->texto("tamano"),
                            .cantidad = static_cast<double>(1 + azar() % 3),
                            .precio_unitario = v->real("precio_venta_efectivo"),
                            .costo_unitario = v->real("precio_costo_efectivo"),
                            .categoria = v->texto("categoria")});
    }
    auto base = db.servicio_base();
    // This line carries a service and no variant. The floor relies on that to bind a NULL variant
    // and leave stock alone.
    c->kilo = {.servicio_id = base->entero("id"),
               .nombre = base->texto("nombre"),
               .cantidad = 3.5,
               .precio_unitario = base->real("costo"),
               .costo_unitario = 8};
    c->codigo_exacto = QStringLiteral("750%1").arg(variantes() / 2 + 345, 10, 10, QLatin1Char('0'));
    return c;
  }
}

// Built on the first call and shared afterwards by the searches and the disk comparison.
Catalogo& catalogo() {
  static Catalogo* c = armar_catalogo(false);
  return *c;
}

std::vector<RenglonCarrito> carrito_numero(Catalogo& c, std::size_t n) {
  std::vector<RenglonCarrito> carrito;
  for (int k = 0; k < RENGLONES_DE_MERCANCIA; ++k) carrito.push_back(c.surtido[(n * 4 + k) % c.surtido.size()]);
  carrito.push_back(c.kilo);
  return carrito;
}

// The cart is built inside the timed call, just as in the floor, so that cost weighs equally on
// both sides.
void vender(Catalogo& c, std::size_t n) {
  auto id = c.db->registrar_venta(carrito_numero(c, n), "Efectivo", QStringLiteral("Mostrador"), 2000.0,
                                  QStringLiteral("cajero"));
  benchmark::DoNotOptimize(id);
}

// Las mismas filas con sentencias preparadas una vez, sin revisar ni calcular nada.
class Piso {
 public:
  // Uses the Database's own connection, so the floor works with the same file, cache and settings
  // as the real sale.
  explicit Piso(Catalogo& c) : c_(c), s(c.db->conn().crudo()) {
    // The header has no parameters. Its amounts are constants that don't follow the cart, since
    // only the cost of writing the row matters.
    venta = preparar(
        "INSERT INTO ventas (fecha, total, costo_total, metodo_pago, cliente, cliente_id, recibido, cambio, "
        "descuento_porcentaje, descuento_monto, saldo_pendiente, fecha_entrega, instrucciones, estado_pedido, "
        "empleado_usuario) VALUES ('2026-08-25 18:00:00', 200, 80, 'Efectivo', 'Mostrador', NULL, 2000, 1800, 0, 0, 0, "
        "NULL, NULL, NULL, 'cajero')");
    // The literal NULL takes no parameter number, so the name is parameter 4 and the subtotal is
    // 9.
    renglon = preparar(
        "INSERT INTO venta_detalle (venta_id, variante_id, servicio_id, empleado_atendio, nombre_producto, "
        "variante_desc, "
        "cantidad, precio_unitario, costo_unitario, subtotal) VALUES (?, ?, ?, NULL, ?, ?, ?, ?, ?, ?)");
    stock = preparar("UPDATE variantes SET stock = stock - ? WHERE id = ?");
  }
  // Statements must be finalized while the connection is still open, so a Piso must not outlive
  // its catalogue.
  ~Piso() {
    sqlite3_finalize(venta);
    sqlite3_finalize(renglon);
    sqlite3_finalize(stock);
  }
  void escribir(std::size_t n) {
    auto carrito = carrito_numero(c_, n);
    // Takes the write lock at the start and groups all the rows of the ticket into a single
    // commit.
    sqlite3_exec(s, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    sqlite3_step(venta);
    sqlite3_reset(venta);
    // Must be read before the detail rows go in, because each of those inserts changes the last
    // rowid.
    sqlite3_int64 id = sqlite3_last_insert_rowid(s);
    for (const RenglonCarrito& r : carrito) {
      QByteArray nombre = r.nombre.toUtf8(), desc = r.variante_desc.value_or(QString()).toUtf8();
      sqlite3_bind_int64(renglon, 1, id);
      // Bindings survive sqlite3_reset. Without the explicit NULL, the laundry line would keep the
      // variant id of the line before it.
      if (r.variante_id)
        sqlite3_bind_int64(renglon, 2, *r.variante_id);
      else
        sqlite3_bind_null(renglon, 2);
      if (r.servicio_id)
        sqlite3_bind_int64(renglon, 3, *r.servicio_id);
      else
        sqlite3_bind_null(renglon, 3);
      sqlite3_bind_text(renglon, 4, nombre.constData(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_text(renglon, 5, desc.constData(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_double(renglon, 6, r.cantidad);
      sqlite3_bind_double(renglon, 7, r.precio_unitario);
      sqlite3_bind_double(renglon, 8, r.costo_unitario);
      // Plain quantity times price, with no promotions: 3 pieces at 37.5 give 112.5.
      sqlite3_bind_double(renglon, 9, r.cantidad * r.precio_unitario);
      sqlite3_step(renglon);
      sqlite3_reset(renglon);
      if (r.variante_id) {
        sqlite3_bind_double(stock, 1, r.cantidad);
        sqlite3_bind_int64(stock, 2, *r.variante_id);
        sqlite3_step(stock);
        sqlite3_reset(stock);
      }
    }
    sqlite3_exec(s, "COMMIT", nullptr, nullptr, nullptr);
  }

 private:
  sqlite3_stmt* preparar(const char* sql) {
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(s, sql, -1, &st, nullptr);
    return st;
  }
  Catalogo& c_;
  sqlite3* s;
  sqlite3_stmt* venta = nullptr;
  sqlite3_stmt* renglon = nullptr;
  sqlite3_stmt* stock = nullptr;
};

// Venta y piso alternados: cada par sale de la misma racha del disco. Devuelve (venta, piso, razón)
// en medianas, en microsegundos.
struct Pares {
  double venta, piso, razon;
};
// The middle clock reading ends the sale and starts the floor, so nothing falls between the two.
Pares alternar(Catalogo& c, int pares) {
  Piso piso(c);
  std::vector<double> v, p, r;
  for (int i = 0; i < pares; ++i) {
    auto t0 = std::chrono::steady_clock::now();
    // Sales take the even carts and the floor the odd ones, so the two halves of a pair never
    // write the same cart number.
    vender(c, static_cast<std::size_t>(2 * i));
    auto t1 = std::chrono::steady_clock::now();
    piso.escribir(static_cast<std::size_t>(2 * i + 1));
    auto t2 = std::chrono::steady_clock::now();
    v.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
    p.push_back(std::chrono::duration<double, std::micro>(t2 - t1).count());
    r.push_back(v.back() / p.back());
  }
  // Sorts its own copy. With an even count it takes the upper of the two middle values, x[200] out
  // of 400, and it needs at least one pair.
  auto mediana = [](std::vector<double> x) {
    std::sort(x.begin(), x.end());
    return x[x.size() / 2];
  };
  // The ratio is the median of the per-pair ratios, not the ratio of the medians. Pairs 100/100,
  // 300/200 and 400/100 give 1.5, while their medians would give 300/100 = 3.
  return {mediana(v), mediana(p), mediana(r)};
}

// Como la caja: las primeras 15 filas del orden.
void buscar_como_la_caja(benchmark::State& state, const QString& texto) {
  Database& db = *catalogo().db;
  // The row count is published as a counter, which shows whether a search was timed with matches
  // or without them.
  std::size_t filas = 0;
  for (auto _ : state) filas = db.buscar_variantes(texto, true, std::nullopt, QStringLiteral("todo"), 15).size();
  state.counters["filas"] = static_cast<double>(filas);
}

void BM_buscar_codigo_exacto(benchmark::State& state) { buscar_como_la_caja(state, catalogo().codigo_exacto); }

// The direct lookup of the same code, to set beside the general search above.
void BM_variante_por_codigo(benchmark::State& state) {
  Catalogo& c = catalogo();
  for (auto _ : state) benchmark::DoNotOptimize(c.db->variante_por_codigo(c.codigo_exacto));
}

BENCHMARK_CAPTURE(buscar_como_la_caja, una_letra, QStringLiteral("d"))->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(buscar_como_la_caja, dos_letras, QStringLiteral("de"))->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(buscar_como_la_caja, tres_letras, QStringLiteral("det"))
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(buscar_como_la_caja, un_digito, QStringLiteral("7"))->Unit(benchmark::kMillisecond)->UseRealTime();
// None of the product names built above contains these letters, so this case and the next time a
// search that matches no name.
BENCHMARK_CAPTURE(buscar_como_la_caja, dos_sin_nada, QStringLiteral("qx"))
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(buscar_como_la_caja, tres_sin_nada, QStringLiteral("qxz"))
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
// UseRealTime adds "/real_time" to the name, and main looks the result up by that full name and
// prints it as milliseconds. Changing the name or the unit here means changing main too.
BENCHMARK(BM_buscar_codigo_exacto)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_variante_por_codigo)->Unit(benchmark::kMicrosecond)->UseRealTime();

// Guarda el tiempo de cada banco para imprimir la razón al final.
class Recolector : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    // The time is per iteration, in the unit each benchmark asked for. A repeated name keeps its
    // last time.
    for (const Run& r : runs) tiempos[r.benchmark_name()] = r.GetAdjustedRealTime();
    ConsoleReporter::ReportRuns(runs);
  }
  std::map<std::string, double> tiempos;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  // Initialize has already removed the flags it knows, so anything left is a mistake and the run
  // ends before the costly catalogue is built.
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  catalogo();  // el armado del catálogo no se mide
  Recolector r;
  benchmark::RunSpecifiedBenchmarks(&r);

  const int pares = rapido() ? 20 : 400;
  // Runs after the searches, which therefore see the catalogue before any sale has touched it.
  const Pares disco = alternar(catalogo(), pares);
  std::unique_ptr<Catalogo> memoria(armar_catalogo(true));
  const Pares ram = alternar(*memoria, pares);
  std::printf("\nVenta típica contra piso, %d pares alternados (medianas):\n", pares);
  std::printf("  en disco:   venta %.1f us; piso %.1f us; razón venta/piso %.2f\n", disco.venta, disco.piso,
              disco.razon);
  // Only the memory ratio is held to the goal, since the disk no longer hides the program's own
  // cost there. The quick run gives no verdict.
  std::printf("  en memoria: venta %.1f us; piso %.1f us; razón venta/piso %.2f (meta ≤ 1.3)%s\n", ram.venta, ram.piso,
              ram.razon, rapido() ? "" : (ram.razon <= 1.3 ? "  cumple" : "  NO CUMPLE"));
  auto exacto = r.tiempos.find("BM_buscar_codigo_exacto/real_time");
  // The entry is absent when a command-line filter left that benchmark out, and then the line is
  // not printed.
  if (exacto != r.tiempos.end())
    std::printf("Código exacto por buscar_variantes: %.3f ms (meta ≤ 2 ms)\n", exacto->second);
  benchmark::Shutdown();
  return 0;
}
