// Costo de armar la foto del teléfono en el tope que admite (20,000 artículos y 2,000 órdenes) y de
// sellarla. Se mide por separado y junto, y se imprime el tamaño de lo que viaja.

#include <benchmark/benchmark.h>

#include <QDir>
#include <QTemporaryDir>
#include <cstdio>
#include <memory>

#include "movil/foto.h"
#include "movil/movil.h"
#include "nucleo/database.h"

using namespace bruvela;

namespace {

// Seeds one synthetic business, then times building its snapshot, sealing it, and both steps in
// sequence. The benchmarks share the object returned by negocio(), which is built on the first
// call, so main calls it before running them and the seeding stays out of the figures. The product
// count is half the article cap because each product adds two variants.
constexpr int PRODUCTOS = movil::MAXIMO_DE_ARTICULOS / 2;  // dos variantes cada uno
constexpr int ORDENES = movil::MAXIMO_DE_PEDIDOS;
constexpr int CLIENTES = 500;

struct Negocio {
  // BRUVELA_BANCO_DIR elige dónde va el archivo (p. ej. /dev/shm para medir sin esperar al disco).
  QTemporaryDir dir{qEnvironmentVariable("BRUVELA_BANCO_DIR", QDir::tempPath()) + QStringLiteral("/banco-XXXXXX")};
  std::unique_ptr<Database> db;
  QString llave;
};

// The lambda fills the static pointer on the first call; later calls return the same business. The
// clock is fixed at 25 August 2026 so that the delivery dates below, 26 to 29 August, stay ahead
// of it on whatever day this runs.
Negocio& negocio() {
  static Negocio* n = [] {
    auto* n = new Negocio;
    n->db = std::make_unique<Database>(n->dir.filePath("banco.db"), reloj_fijo("2026-08-25 18:00:00"));
    Database& db = *n->db;
    Escritura w(db.conn());
    for (int i = 0; i < PRODUCTOS; ++i) {
      DatosProducto p;
      p.nombre = QStringLiteral("Detergente líquido %1").arg(i);
      p.categoria = QStringLiteral("Insumos");
      p.precio_venta = 20 + i % 50 + 0.5;
      std::vector<DatosVariante> vs(2);
      vs[0].tamano = QStringLiteral("1 L");
      vs[1].tamano = QStringLiteral("5 L");
      for (auto& v : vs) v.stock = 100;
      db.agregar_producto_con_variantes(p, vs);
    }
    std::vector<std::int64_t> clientes;
    for (int i = 0; i < CLIENTES; ++i) {
      DatosCliente c;
      c.nombre = QStringLiteral("Cliente Núñez %1").arg(i);
      c.telefono = QStringLiteral("55%1").arg(10000000 + i);
      clientes.push_back(db.agregar_cliente(c));
    }
    const Fila kilo = db.servicio_base().value();
    for (int i = 0; i < ORDENES; ++i) {
      RenglonCarrito r;
      r.servicio_id = kilo.entero("id");
      r.nombre = kilo.texto("nombre");
      r.cantidad = 3 + (i % 7) * 0.5;
      r.precio_unitario = 25;
      OpcionesVenta o;
      o.cliente_id = clientes[static_cast<std::size_t>(i % CLIENTES)];
      o.fecha_entrega = QStringLiteral("2026-08-%1 18:00").arg(26 + i % 4);
      o.instrucciones = QStringLiteral("Sin suavizante");
      db.registrar_venta({r}, METODO_PEDIDO, QStringLiteral("Cliente"), 50, std::nullopt, o);
    }
    w.confirmar();
    // The key is derived here once, so the sealing benchmarks reuse it and do not time the
    // derivation.
    n->llave = movil::llave_de_sesion(movil::clave_nueva());
    return n;
  }();
  return *n;
}

void BM_foto(benchmark::State& state) {
  Database& db = *negocio().db;
  for (auto _ : state) benchmark::DoNotOptimize(movil::generar_foto(db));
}

void BM_sello(benchmark::State& state) {
  // Built before the loop, so only the sealing is timed.
  const Json foto = movil::generar_foto(*negocio().db);
  for (auto _ : state) benchmark::DoNotOptimize(movil::envolver_con_llave(movil::TIPO_FOTO, foto, negocio().llave));
}

void BM_foto_y_sello(benchmark::State& state) {
  Negocio& n = negocio();
  std::size_t bytes = 0;
  for (auto _ : state) {
    const Json sobre = movil::envolver_con_llave(movil::TIPO_FOTO, movil::generar_foto(*n.db), n.llave);
    // Keeps the length of the "carga" text from the last pass, not that of the whole envelope.
    bytes = sobre.at("carga").get_ref<const std::string&>().size();
  }
  state.counters["bytes_sellados"] = static_cast<double>(bytes);
}

BENCHMARK(BM_foto)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_sello)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_foto_y_sello)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  // Initialize has already taken out its own flags, so a leftover argument is unknown and ends the
  // run before the costly seeding.
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  const Json foto = movil::generar_foto(*negocio().db);  // el armado del negocio no se mide
  std::printf("Foto: %zu artículos, %zu órdenes\n", foto.at("productos").size(), foto.at("pedidos").size());
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
