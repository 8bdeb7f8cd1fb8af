// Los reportes de tabla en páginas: cuántas, qué lleva cada una, su PDF, las ventas leídas del almacén
// por tramos y que ningún texto se monte en otro con los valores más largos que el almacén acepta.
#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <functional>
#include <set>
#include <tuple>

#include "nucleo/database.h"
#include "nucleo/limites.h"
#include "nucleo/utilidades.h"
#include "reportes/reporte_balance.h"
#include "reportes/reporte_tablas.h"
#include "soporte/base_temporal.h"

namespace bruvela {
namespace {

using Textos = std::vector<TextoDibujado>;

const QString NEGOCIO = QStringLiteral("Lavandería Bruvela");
// A fixed moment makes the "Generado el" line the same on every run.
const QDateTime GENERADO(QDate(2026, 8, 25), QTime(18, 0));

// The field names are read as UTF-8, and each value turns into a Valor through its own conversion,
// so one list can mix numbers, texts and QStrings.
Fila fila(std::initializer_list<std::pair<const char*, Valor>> campos) {
  Fila f;
  for (const auto& [c, v] : campos) f.poner(QString::fromUtf8(c), v);
  return f;
}

// Only the number and the amounts change from one sale to another, so the expected totals come
// from a simple multiplication.
Fila venta(long long id, double total, double costo) {
  return fila({{"id", id},
               {"fecha", "2026-08-20 10:00:00"},
               {"cliente", "Ana"},
               {"empleado_usuario", "caja1"},
               {"metodo_pago", "Efectivo"},
               {"total", total},
               {"costo_total", costo}});
}

// Looks for a whole drawn text equal to this one. A longer line that merely contains it does not
// count; for beginnings there is empieza.
bool dibujo(const Textos& t, const QString& texto) {
  return std::any_of(t.begin(), t.end(), [&](const TextoDibujado& d) { return d.texto == texto; });
}

bool empieza(const Textos& t, const QString& inicio) {
  return std::any_of(t.begin(), t.end(), [&](const TextoDibujado& d) { return d.texto.startsWith(inicio); });
}

// Los folios de una página, de arriba abajo.
QStringList folios(const Textos& t) {
  // A folio is recognised by its leading '#', and the result keeps the order in which the texts
  // were recorded.
  QStringList r;
  for (const auto& d : t)
    if (d.texto.startsWith(QLatin1Char('#'))) r << d.texto;
  return r;
}

TEST(ReportePaginas, MilVentasEnPaginasConMembreteEnCadaUnaYTotalesEnLaUltima) {
  std::vector<Fila> filas;
  for (int i = 1; i <= 1000; ++i) filas.push_back(venta(i, 100, 40));
  auto doc = generar_historial_ventas_imagen(NEGOCIO, QStringLiteral("Del 2026-08-01 al 2026-08-31"), filas,
                                             {.generado = GENERADO});
  const int por_pagina = doc->renglones_por_pagina();
  // The capacity is asked of the document instead of being written here, so the test follows a
  // change in row height.
  ASSERT_GT(por_pagina, 20);
  // Todas llenas menos la última, que además lleva los dos renglones del pie.
  const int esperadas = (1000 + por_pagina - 1) / por_pagina + ((1000 % por_pagina) + 2 > por_pagina ? 1 : 0);
  ASSERT_EQ(doc->paginas(), esperadas);
  ASSERT_GE(doc->paginas(), 2);

  QStringList todos;
  int con_totales = 0;
  // The first page sets the size that the rest are compared with.
  const QSize tamano = doc->pagina(0).size();
  EXPECT_EQ(tamano.width(), 1150);
  // In the PDF a pixel of the image is a point of the sheet, as the PDF test below checks, so this
  // bound on the image height also bounds the height of the sheet.
  EXPECT_LE(tamano.height(), 14400);
  for (int p = 0; p < doc->paginas(); ++p) {
    SCOPED_TRACE(p);
    Textos t;
    // The second argument collects each text drawn with its position, which lets the test read the
    // page without examining pixels.
    const QImage img = doc->pagina(p, &t);
    EXPECT_EQ(img.size(), tamano);  // todas del mismo alto, sin cortar
    for (const char* encabezado :
         {"Lavandería Bruvela", "Historial de ventas", "Del 2026-08-01 al 2026-08-31", "Generado el 2026-08-25 18:00",
          "Venta", "Fecha", "Cliente", "Atendió", "Pago", "Total", "Costo", "Ganancia"})
      EXPECT_TRUE(dibujo(t, QString::fromUtf8(encabezado))) << encabezado;
    EXPECT_TRUE(dibujo(t, QStringLiteral("Página %1 de %2").arg(p + 1).arg(doc->paginas())));
    // A thousand sales of 100 make 100,000. At a cost of 40 each they cost 40,000, which leaves
    // the 60,000 of profit checked below.
    const bool pie = dibujo(t, QStringLiteral("Ventas listadas: 1000   |   Total vendido: $100,000.00"));
    // Adds 1 when the footer is present, so after the loop the counter tells how many pages
    // carried the totals.
    con_totales += pie;
    EXPECT_EQ(pie, p + 1 == doc->paginas());
    if (pie) {
      EXPECT_TRUE(dibujo(t, QStringLiteral("Costo: $40,000.00   |   Ganancia: $60,000.00")));
    }
    const QStringList de_la_pagina = folios(t);
    // Only the last page may be short; a gap in an earlier one would mean that rows were moved on
    // too soon.
    if (p + 1 < doc->paginas()) EXPECT_EQ(de_la_pagina.size(), por_pagina);
    todos << de_la_pagina;
  }
  EXPECT_EQ(con_totales, 1);
  // Cada venta una sola vez y en su orden.
  ASSERT_EQ(todos.size(), 1000);
  // Comparing each position with its own folio catches repeated, missing and swapped sales at
  // once. The size is asserted first because this indexes the list.
  for (int i = 0; i < 1000; ++i) EXPECT_EQ(todos[i], formato_folio(i + 1));
}

TEST(ReportePaginas, PocosRenglonesCabenEnUnaPaginaYElPiePuedeIrseSoloALaSiguiente) {
  // The vector type is spelled out because the generator also accepts a source through unique_ptr,
  // and bare braces would not say which of the two is meant.
  auto doc = generar_historial_ventas_imagen(NEGOCIO, QString(), std::vector<Fila>{}, {.generado = GENERADO});
  EXPECT_EQ(doc->paginas(), 1);
  // The capacity is read from an empty report with the same headings, and is then used to fill a
  // page exactly.
  const int n = doc->renglones_por_pagina();
  // La página llena de renglones no deja sitio al pie: va en una segunda, sin renglones.
  std::vector<Fila> llena;
  for (int i = 1; i <= n; ++i) llena.push_back(venta(i, 10, 1));
  auto dos = generar_historial_ventas_imagen(NEGOCIO, QString(), llena, {.generado = GENERADO});
  ASSERT_EQ(dos->paginas(), 2);
  Textos t;
  dos->pagina(1, &t);
  // The second page has no folios, yet its footer counts all n sales, including those listed on
  // the page before.
  EXPECT_TRUE(folios(t).isEmpty());
  EXPECT_TRUE(empieza(t, QStringLiteral("Ventas listadas: %1").arg(n)));
  // Sacar una página de más es un error de programación, no una hoja en blanco.
  EXPECT_THROW(dos->pagina(2), std::out_of_range);
}

// Las páginas del PDF, como las lee un lector de PDF.
QStringList tamanos_pdf(const QString& ruta, int paginas) {
  // Returns the number of pages followed by one "width x height" per page. If the tool cannot run,
  // the list holds only a failure text, which matches no expected list and shows up in the test
  // output.
  QProcess p;
  // Giving a first and a last page makes pdfinfo print a size line for each page in between.
  p.start(QStringLiteral("pdfinfo"),
          {QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"), QString::number(paginas), ruta});
  if (!p.waitForStarted() || !p.waitForFinished(30000) || p.exitCode() != 0) return {QStringLiteral("pdfinfo falló")};
  QStringList r;
  // From "Page 1 size: 1150 x 900 pts" it captures "1150 x 900". The "Pages:" line does not match,
  // because this pattern wants a space right after "Page".
  static const QRegularExpression tam(QStringLiteral("Page\\s+\\d+ size:\\s+([\\d.]+ x [\\d.]+) pts"));
  const QString salida = QString::fromLocal8Bit(p.readAllStandardOutput());
  for (auto it = tam.globalMatch(salida); it.hasNext();) r << it.next().captured(1);
  static const QRegularExpression total(QStringLiteral("Pages:\\s+(\\d+)"));
  if (auto m = total.match(salida); m.hasMatch()) r.prepend(m.captured(1));
  return r;
}

TEST(ReportePaginas, ElPdfLlevaUnaHojaPorPaginaDelTamanoDeLaImagen) {
  // execute returns a negative number when the program cannot be started, and then the test is
  // skipped instead of failing.
  if (QProcess::execute(QStringLiteral("pdfinfo"), {QStringLiteral("-v")}) < 0) GTEST_SKIP() << "Falta pdfinfo.";
  std::vector<Fila> filas;
  for (int i = 1; i <= 130; ++i) filas.push_back(venta(i, 100, 40));
  auto doc = generar_historial_ventas_imagen(NEGOCIO, QString(), filas, {.generado = GENERADO});
  QTemporaryDir dir;
  const QString ruta = dir.filePath(QStringLiteral("ventas.pdf"));
  {
    // The inner block closes the file before pdfinfo opens it; otherwise part of the content could
    // still be in the buffer.
    QFile f(ruta);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    escribir_pdf(*doc, f);
  }
  // Uses the pixel size of the image as the expected size in points, so it checks a scale of one
  // to one.
  const QString medida = QStringLiteral("%1 x %2").arg(doc->pagina(0).width()).arg(doc->pagina(0).height());
  QStringList esperado{QString::number(doc->paginas())};
  for (int i = 0; i < doc->paginas(); ++i) esperado << medida;
  EXPECT_EQ(tamanos_pdf(ruta, doc->paginas()), esperado);
  EXPECT_LE(doc->pagina(0).height(), 14400);

  // El balance sigue siendo una sola hoja, del tamaño de su imagen.
  ImagenUnica balance(generar_reporte_imagen(NEGOCIO, QStringLiteral("Del 2026-08-01 al 2026-08-31"), {}));
  const QString ruta_balance = dir.filePath(QStringLiteral("balance.pdf"));
  {
    QFile f(ruta_balance);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    escribir_pdf(balance, f);
  }
  EXPECT_EQ(
      tamanos_pdf(ruta_balance, 1),
      (QStringList{"1", QStringLiteral("%1 x %2").arg(balance.pagina(0).width()).arg(balance.pagina(0).height())}));
}

TEST(ReportePaginas, LasVentasDelAlmacenSeLeenPorTramosEnElOrdenDelHistorial) {
  pruebas::BaseTemporal base;
  Conexion& c = base->conn();
  // Muchas a la misma hora: el recorrido sigue por id sin repetir ni saltar ninguna.
  Escritura w(c);
  // Three days and two hours give six distinct dates for 230 sales: i = 0 is 2026-08-10 10:00 and
  // i = 5 is 2026-08-12 11:00. Each date is shared by dozens of rows, so the date alone cannot say
  // where a batch ends.
  for (int i = 0; i < 230; ++i)
    c.ejecutar("INSERT INTO ventas (fecha, total, costo_total, metodo_pago) VALUES (?, ?, ?, 'Efectivo')",
               {QStringLiteral("2026-08-%1 1%2:00:00").arg(10 + i % 3).arg(i % 2), 10.0 + i, 4.0});
  // One day before the period starts, with an amount that would show in the totals if it slipped
  // in.
  c.ejecutar(
      "INSERT INTO ventas (fecha, total, costo_total, metodo_pago) VALUES ('2026-07-31 10:00:00', 999, 1, "
      "'Efectivo')");
  w.confirmar();
  const auto desde = std::optional<QString>(QStringLiteral("2026-08-01"));
  const auto hasta = std::optional<QString>(QStringLiteral("2026-08-31"));
  // The complete list read in one go is the reference that the batches have to reproduce.
  const std::vector<Fila> entero = base->historial_ventas(desde, hasta);
  ASSERT_EQ(entero.size(), 230u);

  VentasDelPeriodo fuente(base.db(), desde, hasta);
  EXPECT_EQ(fuente.total(), 230);
  std::vector<std::int64_t> leidas;
  // 230 is four batches of 48 plus one of 38, so the last read asks for more rows than remain and
  // must return just those.
  for (long long i = 0; i < fuente.total(); i += 48)
    for (const Fila& f : fuente.leer(i, 48)) leidas.push_back(f.entero(QStringLiteral("id")));
  std::vector<std::int64_t> esperadas;
  for (const Fila& f : entero) esperadas.push_back(f.entero(QStringLiteral("id")));
  EXPECT_EQ(leidas, esperadas);
  // Saltando a un tramo cualquiera (la vista previa va y viene) se lee lo mismo.
  const std::vector<Fila> tramo = fuente.leer(100, 5);
  ASSERT_EQ(tramo.size(), 5u);
  for (std::size_t k = 0; k < 5; ++k) EXPECT_EQ(tramo[k].entero(QStringLiteral("id")), esperadas[100 + k]);
  EXPECT_TRUE(fuente.leer(230, 48).empty());

  // Los totales del pie los suma el almacén: 230 ventas de 10 a 239.
  auto doc = generar_historial_ventas_imagen(
      NEGOCIO, QString(), std::make_unique<VentasDelPeriodo>(base.db(), desde, hasta), {.generado = GENERADO});
  // Una venta que llega mientras el reporte está abierto no le cambia la cuenta ni empuja renglones al pie.
  c.ejecutar(
      "INSERT INTO ventas (fecha, total, costo_total, metodo_pago) VALUES ('2026-08-31 20:00:00', 5, 1, "
      "'Efectivo')");
  Textos t;
  doc->pagina(doc->paginas() - 1, &t);
  // The earlier pages are full, so the last one holds what is left. The sale added above would
  // make this one row more.
  EXPECT_EQ(folios(t).size(), 230 - (doc->paginas() - 1) * doc->renglones_por_pagina());
  // The amounts are 230 × 10 plus the sum of 0 to 229: 2,300 + 26,335 = 28,635. The costs are 230
  // × 4 = 920, and the difference is 27,715. The late sale of 5 appears in neither.
  EXPECT_TRUE(dibujo(t, QStringLiteral("Ventas listadas: 230   |   Total vendido: $28,635.00")));
  EXPECT_TRUE(dibujo(t, QStringLiteral("Costo: $920.00   |   Ganancia: $27,715.00")));
}

// El orden de la página de inventario dicho de otra forma: lo de buscar_variantes, los bajos primero y
// luego por nombre en minúsculas, sin mover a los iguales.
std::vector<std::int64_t> ids_del_inventario(Database& db, const QString& texto) {
  std::vector<VarianteConProducto> v = db.buscar_variantes(texto);
  auto bajo = [](const Fila& f) {
    // Stock equal to the minimum already counts as low: 5 with a minimum of 5 goes first. A
    // variant that does not control stock is never low, whatever its figure.
    return f.entero(QStringLiteral("controla_stock")) == 1 &&
           f.entero(QStringLiteral("stock")) <= f.entero(QStringLiteral("stock_minimo"));
  };
  // The sort must be stable: rows with the same low flag and the same name keep the order given by
  // buscar_variantes, and the batched reading is compared with exactly that order.
  std::stable_sort(v.begin(), v.end(), [&](const Fila& a, const Fila& b) {
    if (bajo(a) != bajo(b)) return bajo(a);
    return a.texto(QStringLiteral("nombre_producto")).toLower() < b.texto(QStringLiteral("nombre_producto")).toLower();
  });
  std::vector<std::int64_t> r;
  for (const Fila& f : v) r.push_back(f.entero(QStringLiteral("id")));
  return r;
}

TEST(ReportePaginas, ElInventarioSeLeeDelAlmacenPorTramosEnElOrdenDeLaPagina) {
  pruebas::BaseTemporal base;
  Conexion& c = base->conn();
  // In lowercase and compared by character code these sort as jabon neutro, jabón, nube, zeta,
  // ácido, ñame. Accented letters come after the z, and the order read from the store has to agree
  // with that.
  const char* nombres[] = {"Jabón", "jabon neutro", "Ácido", "Zeta", "Ñame", "nube"};
  Escritura w(c);
  for (int i = 0; i < 230; ++i) {
    // The variant inserted next finds its product through last_insert_rowid(), so no other insert
    // may come between the two. An inactive product (every 23rd) or an inactive variant (every
    // 31st) drops the row; 17 of the 230 are lost that way and 213 remain.
    c.ejecutar("INSERT INTO productos (nombre, categoria, precio_costo, precio_venta, activo) VALUES (?, ?, 4, 9, ?)",
               {QString::fromUtf8(nombres[i % 6]), QStringLiteral("Insumos"), i % 23 == 0 ? 0 : 1});
    // Nombres repetidos, bajos y sin contar mezclados: el orden se desempata por tamaño y por id.
    c.ejecutar(
        "INSERT INTO variantes (producto_id, tamano, stock, stock_minimo, controla_stock, activo) "
        "VALUES (last_insert_rowid(), ?, ?, 5, ?, ?)",
        {i % 4 ? Valor(QStringLiteral("T%1").arg(i % 3)) : Valor(), i % 9, i % 5 ? 1 : 0, i % 31 == 0 ? 0 : 1});
  }
  w.confirmar();

  for (const QString& buscar : {QString(), QStringLiteral("jabon")}) {
    const std::vector<std::int64_t> esperadas = ids_del_inventario(base.db(), buscar);
    // More than 48 forces at least two batches. For "jabon" it also requires the search to ignore
    // accents: "Jabón" and "jabon neutro" have 39 rows each before the inactive ones are removed,
    // so neither is enough alone.
    ASSERT_GT(esperadas.size(), 48u);
    InventarioDelFiltro fuente(base.db(), buscar);
    EXPECT_EQ(fuente.total(), static_cast<long long>(esperadas.size()));
    std::vector<std::int64_t> leidas;
    for (long long i = 0; i < fuente.total(); i += 48)
      for (const Fila& f : fuente.leer(i, 48)) leidas.push_back(f.entero(QStringLiteral("id")));
    EXPECT_EQ(leidas, esperadas) << buscar.toStdString();
    // De regreso a un tramo ya visto y de un salto a uno que no: lo mismo.
    for (long long desde : {10LL, 150LL, 60LL}) {
      // The read is made before the size check, so with the "jabon" filter the jump to 150 goes
      // past the end. Its result is not compared, but the read at 60 that follows must still come
      // out right.
      const std::vector<Fila> tramo = fuente.leer(desde, 5);
      if (desde + 5 > static_cast<long long>(esperadas.size())) continue;
      ASSERT_EQ(tramo.size(), 5u);
      for (std::size_t k = 0; k < 5; ++k)
        EXPECT_EQ(tramo[k].entero(QStringLiteral("id")), esperadas[static_cast<std::size_t>(desde) + k]);
    }
    EXPECT_TRUE(fuente.leer(fuente.total(), 48).empty());
  }

  // El pie cuenta lo que deja el filtro en todo el almacén, y cada página trae su parte en orden.
  auto doc =
      generar_inventario_imagen(NEGOCIO, QStringLiteral("Todo el inventario"),
                                std::make_unique<InventarioDelFiltro>(base.db(), QString()), {.generado = GENERADO});
  const std::vector<std::int64_t> todas = ids_del_inventario(base.db(), QString());
  // A separate count in SQL. Both the variant and its product must be active, the same condition
  // that the list of ids has to meet.
  const long long n = c.escalar(
                           "SELECT COUNT(*) FROM variantes v JOIN productos p ON p.id = v.producto_id "
                           "WHERE v.activo = 1 AND p.activo = 1")
                          .entero();
  ASSERT_EQ(static_cast<long long>(todas.size()), n);
  EXPECT_EQ(doc->filas(), n);
  ASSERT_GT(doc->paginas(), 1);
  Textos t;
  doc->pagina(doc->paginas() - 1, &t);
  EXPECT_TRUE(dibujo(t, QStringLiteral("Total de productos listados: %1").arg(n)));
}

// Las órdenes de lavado con su anticipo y sus abonos, escritas como las deja el almacén: el saldo es
// el total menos todo lo pagado.
void ordenes_con_pagos(Conexion& c) {
  Escritura w(c);
  for (int k = 0; k < 70; ++k) {
    // With k = 5 the total is 105, the advance 20 and there are two payments of 15, so 105 - 20 -
    // 30 = 55 is stored as the balance. Changing an amount here without the balance formula below
    // would break that agreement.
    const double total = 100 + k;
    const double anticipo = k % 4 == 0 ? 0 : 20;  // sin anticipo no hay renglón de pago inicial
    const int abonos = k % 3;
    // Pocas horas distintas: muchos pagos empatan en fecha y el recorrido sigue por su llave.
    const QString fecha = QStringLiteral("2026-08-%1 10:00:00").arg(10 + k % 5);
    // Order 69 is dated in July, so its advance is left out of the August period and appears only
    // when no dates are given. It has no later payments, since 69 is a multiple of 3.
    c.ejecutar(
        "INSERT INTO ventas (fecha, cliente, total, costo_total, metodo_pago, saldo_pendiente, empleado_usuario) "
        "VALUES (?, ?, ?, 0, 'Apartado', ?, 'caja1')",
        {k == 69 ? QStringLiteral("2026-07-30 09:00:00") : fecha,
         k % 3 == 0 ? QStringLiteral("José Pérez %1").arg(k) : QStringLiteral("Ana %1").arg(k), total,
         total - anticipo - 15.0 * abonos});
    // The id has to be saved before the loop, because each payment inserted there changes the last
    // id of the connection.
    const auto venta = c.ultimo_id();
    for (int a = 0; a < abonos; ++a)
      c.ejecutar("INSERT INTO abonos (venta_id, fecha, monto, empleado_usuario) VALUES (?, ?, 15, 'caja2')",
                 {venta, QStringLiteral("2026-08-%1 12:00:00").arg(20 + (k + a) % 2)});
  }
  // Una venta de contado no es un pago de orden.
  c.ejecutar(
      "INSERT INTO ventas (fecha, total, costo_total, metodo_pago) VALUES ('2026-08-15 10:00:00', 50, 0, 'Efectivo')");
  w.confirmar();
}

TEST(ReportePaginas, LosPagosDeOrdenesSeLeenPorTramosComoLaListaEntera) {
  // A small step, so that batch boundaries fall often among payments that share a date.
  constexpr long long PASO = 7;
  pruebas::BaseTemporal base;
  ordenes_con_pagos(base->conn());
  const auto agosto = std::make_pair(std::optional<QString>(QStringLiteral("2026-08-01")),
                                     std::optional<QString>(QStringLiteral("2026-08-31")));
  const auto todo = std::make_pair(std::optional<QString>(), std::optional<QString>());
  struct Caso {
    const char* nombre;
    std::pair<std::optional<QString>, std::optional<QString>> periodo;
    QString cliente;
  };
  for (const Caso& caso : {Caso{"agosto", agosto, {}}, Caso{"todo", todo, {}},
                           Caso{"cliente sin acentos", agosto, QStringLiteral("jose PEREZ")}}) {
    SCOPED_TRACE(caso.nombre);
    // La lista entera, y empatados en fecha y orden, de la orden más nueva a la más vieja.
    std::vector<PagoDePedido> esperados;
    // The reference filters in memory with both texts folded, so "jose PEREZ" finds "José Pérez
    // 3". An empty search is contained in any text and lets every payment through; a payment
    // without a client is treated as having an empty name.
    for (const PagoDePedido& p : base->historial_abonos(caso.periodo.first, caso.periodo.second))
      if (plegar_busqueda(p.cliente.value_or(QString())).contains(plegar_busqueda(caso.cliente)))
        esperados.push_back(p);
    std::stable_sort(esperados.begin(), esperados.end(), [](const PagoDePedido& a, const PagoDePedido& b) {
      // Comparing the tuples with "greater than" puts all three fields in descending order: the
      // date decides first, then the order number within the sale, then the sale.
      return std::tie(a.fecha, a.orden, a.venta_id) > std::tie(b.fecha, b.orden, b.venta_id);
    });
    // More than 14 rows guarantees at least three batches, so there is one in the middle and not
    // only a first and a last.
    ASSERT_GT(static_cast<long long>(esperados.size()), 2 * PASO);
    double cobrado = 0, adeudo = 0;
    std::set<std::int64_t> ordenes;
    for (const PagoDePedido& p : esperados) {
      cobrado += p.monto;
      // Each payment repeats the balance of its sale, so the balance is added only the first time
      // that sale is seen. Order 5 has three payments: they add 20 + 15 + 15 = 50 to the amount
      // collected, but its balance of 55 enters the debt once.
      if (ordenes.insert(p.venta_id).second) adeudo += p.saldo_pendiente;
    }

    PagosDelPeriodo fuente(base.db(), caso.periodo.first, caso.periodo.second, caso.cliente);
    ASSERT_EQ(fuente.total(), static_cast<long long>(esperados.size()));
    // suma is the money collected and suma2 the outstanding balance counted once per order. Both
    // are sums of doubles, possibly added in another order, so they are compared with a tolerance.
    EXPECT_NEAR(fuente.acumulado()->suma, cobrado, 1e-6);
    EXPECT_NEAR(fuente.acumulado()->suma2, adeudo, 1e-6);
    std::vector<Fila> leidas;
    for (long long i = 0; i < fuente.total(); i += PASO) {
      std::vector<Fila> tramo = fuente.leer(i, PASO);
      // A source may not return more than it was asked for, or the rows would overflow the page
      // that requested them.
      EXPECT_LE(static_cast<long long>(tramo.size()), PASO);
      for (Fila& f : tramo) leidas.push_back(std::move(f));
    }
    ASSERT_EQ(leidas.size(), esperados.size());
    for (std::size_t k = 0; k < leidas.size(); ++k) {
      const Fila& f = leidas[k];
      const PagoDePedido& p = esperados[k];
      SCOPED_TRACE(k);
      EXPECT_EQ(f.entero(QStringLiteral("venta_id")), p.venta_id);
      EXPECT_EQ(f.entero(QStringLiteral("orden")), p.orden);
      EXPECT_EQ(f.texto(QStringLiteral("origen")), p.origen);
      EXPECT_NEAR(f.real(QStringLiteral("monto")), p.monto, 1e-9);
      EXPECT_NEAR(f.real(QStringLiteral("resta")), p.resta, 1e-9);
      EXPECT_NEAR(f.real(QStringLiteral("saldo_pendiente")), p.saldo_pendiente, 1e-9);
    }
    // Volviendo a un tramo cualquiera (la vista previa va y viene) se lee lo mismo.
    const std::size_t en = leidas.size() / 2;  // entre dos tramos ya leídos
    const std::vector<Fila> tramo = fuente.leer(static_cast<long long>(en), 5);
    // Goes back to the middle after the whole list has been read, so the source cannot simply
    // continue from where it stopped.
    ASSERT_EQ(tramo.size(), 5u);
    for (std::size_t k = 0; k < 5; ++k) {
      EXPECT_EQ(tramo[k].entero(QStringLiteral("orden")), leidas[en + k].entero(QStringLiteral("orden")));
      EXPECT_EQ(tramo[k].entero(QStringLiteral("venta_id")), leidas[en + k].entero(QStringLiteral("venta_id")));
    }
    EXPECT_TRUE(fuente.leer(fuente.total(), PASO).empty());
  }

  // El reporte cuenta lo que el almacén sumó: en su última página, el pie con esos totales.
  auto doc = generar_historial_abonos_imagen(NEGOCIO, QString(),
                                             std::make_unique<PagosDelPeriodo>(base.db(), agosto.first, agosto.second),
                                             {.generado = GENERADO});
  Textos t;
  doc->pagina(doc->paginas() - 1, &t);
  // Only the beginning of the line is compared; the count must match the rows that the document
  // reports.
  EXPECT_TRUE(empieza(t, QStringLiteral("Total de pagos listados: %1").arg(doc->filas())));
}

// ----- Nada encima de nada -----

struct Caja {
  QString que;
  QRectF r;
};

std::vector<Caja> cajas(const Textos& t) {
  std::vector<Caja> r;
  // Turns each drawn text into the rectangle it occupies, keeping the words so that a failure can
  // name them.
  for (const auto& d : t) r.push_back({d.texto, QRectF(d.x, d.y, d.ancho, d.alto)});
  return r;
}

// Dos cajas que se tocan en más de medio pixel se montan.
void sin_encimarse(const std::vector<Caja>& c, int ancho) {
  for (std::size_t i = 0; i < c.size(); ++i) {
    // Texts must stay within margins of 30 pixels on both sides. The tiny allowance absorbs
    // rounding in the measured widths.
    EXPECT_GE(c[i].r.left(), 30 - 1e-6) << c[i].que.toStdString();
    EXPECT_LE(c[i].r.right(), ancho - 30 + 1e-6) << c[i].que.toStdString();
    // Starting at i + 1 compares each pair once and never a box with itself.
    for (std::size_t k = i + 1; k < c.size(); ++k) {
      // Boxes that do not meet give an empty rectangle and pass. Both sides must exceed half a
      // pixel to count as an overlap, so neighbours on the same line or rows that just touch are
      // accepted.
      const QRectF juntas = c[i].r.intersected(c[k].r);
      EXPECT_FALSE(juntas.width() > 0.5 && juntas.height() > 0.5)
          << "«" << c[i].que.toStdString() << "» y «" << c[k].que.toStdString() << "»";
    }
  }
}

QString largo(const QString& semilla, int caracteres = 300) {
  // Repeats the seed and then cuts to the exact length, possibly in the middle of a word. The seed
  // must not be empty, or the text would never grow.
  QString t;
  while (t.size() < caracteres) t += semilla;
  return t.left(caracteres);
}

TEST(ReportePaginas, ConLosValoresMasLargosNingunTextoSeMontaEnOtro) {
  QTemporaryDir dir;
  // Un logo ancho: el membrete también se aparta de él.
  const QString logo = dir.filePath(QStringLiteral("logo.png"));
  QImage dibujo_logo(400, 100, QImage::Format_RGB32);
  dibujo_logo.fill(Qt::darkBlue);
  ASSERT_TRUE(dibujo_logo.save(logo));
  // Asks the report code for the scaled size, so the box reserved for the logo follows any change
  // in how it is fitted.
  const QSize medida_logo = reporte::medida_logo(dibujo_logo.size());

  const QString nombre = largo(QStringLiteral("Lavandería Ñandú Wow "));
  const QString texto = largo(QStringLiteral("Mañana WWW Detergente Lavanda "));
  const double monto = limites::MONTO_MAXIMO;
  const OpcionesReporte op{.logo_path = logo, .generado = GENERADO};
  Fila producto = fila({{"codigo", largo("W", 40)},
                        {"nombre_producto", texto},
                        {"tamano", texto},
                        {"sabor", texto},
                        {"categoria", texto},
                        {"tipo_producto", texto},
                        {"precio_costo_efectivo", monto},
                        {"precio_venta_efectivo", monto},
                        {"stock", static_cast<long long>(limites::STOCK_MAXIMO)},
                        {"stock_minimo", static_cast<long long>(limites::STOCK_MAXIMO)}});
  Fila auditoria =
      fila({{"fecha", "2026-08-20 10:00:00"}, {"empleado_usuario", texto}, {"accion", texto}, {"detalle", texto}});
  Fila compra = fila({{"fecha", "2026-08-20 10:00:00"},
                      {"nombre_proveedor", texto},
                      {"total", monto},
                      {"notas", texto},
                      {"empleado_usuario", texto}});
  Fila renglon = fila({{"nombre_producto", texto},
                       {"variante_desc", texto},
                       {"cantidad", limites::CANTIDAD_MAXIMA},
                       {"costo_estimado", monto}});
  Fila lista =
      fila({{"nombre", texto}, {"nombre_proveedor", texto}, {"fecha", "2026-08-18 09:30:00"}, {"notas", texto}});
  PagoDePedido pago{.venta_id = 999999,
                    .fecha = QStringLiteral("2026-08-20 10:00:00"),
                    .cliente = texto,
                    .metodo_pago = METODO_PEDIDO,
                    .monto = monto,
                    .origen = QStringLiteral("Pago inicial"),
                    .empleado_usuario = texto,
                    .venta_total = monto,
                    .saldo_pendiente = monto,
                    .orden = 1,
                    .resta = -monto};
  // The negative cost makes the profit twice the maximum amount, so that column receives a figure
  // larger than either of the two it comes from.
  Fila venta_larga = fila({{"id", 999999LL},
                           {"fecha", "2026-08-20 10:00:00"},
                           {"cliente", texto},
                           {"empleado_usuario", texto},
                           {"metodo_pago", METODO_PEDIDO},
                           {"total", monto},
                           {"costo_total", -monto}});
  Fila pedido = fila({{"fecha_entrega", "2026-08-22 18:00"},
                      {"cliente", texto},
                      {"id", 999999LL},
                      {"instrucciones", texto},
                      {"estado_pedido", texto},
                      {"saldo_pendiente", monto}});
  const QString filtro = largo(QStringLiteral("Búsqueda: \"WWW\" · "));

  struct Reporte {
    const char* nombre;
    std::function<ReporteTabla()> armar;
  };
  // The functions capture the rows by reference and are called further down in this same test,
  // while those locals still exist. Most pass the same row twice, so a row that outgrows its
  // height runs into the next one and is caught.
  const std::vector<Reporte> reportes{
      {"inventario",
       [&] {
         return generar_inventario_imagen(nombre, filtro, {producto, producto}, op);
       }},
      {"auditoría",
       [&] {
         return generar_auditoria_imagen(nombre, filtro, {auditoria, auditoria}, {{texto, texto}}, op);
       }},
      {"compras",
       [&] {
         return generar_compras_imagen(nombre, filtro, {compra, compra}, op);
       }},
      {"lista de compra",
       [&] {
         return generar_lista_compra_imagen(nombre, lista, {renglon, renglon}, op);
       }},
      {"pagos de órdenes",
       [&] {
         return generar_historial_abonos_imagen(nombre, filtro, {pago, pago}, op);
       }},
      {"ventas",
       [&] {
         return generar_historial_ventas_imagen(nombre, filtro, {venta_larga, venta_larga}, op);
       }},
      {"pedidos",
       [&] {
         return generar_pedidos_especiales_imagen(nombre, filtro, {pedido, pedido}, op);
       }},
  };
  // The logo is an image and is not among the recorded texts, so its box is added by hand. The
  // corner must match the place where the report draws it.
  const Caja caja_logo{QStringLiteral("(logo)"), QRectF(QPointF(30, 22), QSizeF(medida_logo))};
  for (const Reporte& r : reportes) {
    SCOPED_TRACE(r.nombre);
    auto doc = r.armar();
    for (int p = 0; p < doc->paginas(); ++p) {
      Textos t;
      const QImage img = doc->pagina(p, &t);
      std::vector<Caja> c = cajas(t);
      c.push_back(caja_logo);
      // The width is taken from each image, so the right margin is checked correctly whatever the
      // width of the report.
      sin_encimarse(c, img.width());
    }
  }

  // El balance: nombres largos en los rankings, en el stock bajo y en los faltantes, y cifras enormes.
  DatosReporteBalance datos;
  datos.resumen.periodo = {.ingresos = monto,
                           .costos = monto,
                           .ganancia = -monto,
                           .num_ventas = 9999999,
                           .faltantes_monto = monto,
                           .faltantes_num = 9999};
  datos.resumen.valor_inventario = monto;
  datos.resumen.caja_inicial = monto;
  for (int i = 0; i < 10; ++i) {
    // Ten entries in each ranking with long names. The quantities are multiplied by 1,000 in one
    // and negative in the other, so both extra digits and a minus sign compete with the name for
    // room.
    datos.top_vendidos.push_back({texto, limites::CANTIDAD_MAXIMA * 1000, monto});
    datos.menos_vendidos.push_back({texto, -limites::CANTIDAD_MAXIMA, -monto});
  }
  datos.stock_bajo = {fila({{"nombre_producto", texto},
                            {"tamano", texto},
                            {"sabor", texto},
                            {"stock", static_cast<long long>(limites::STOCK_MAXIMO)}})};
  datos.faltantes_caja = {fila({{"fecha_cierre", texto}, {"empleado_usuario", texto}, {"diferencia", -monto}})};
  // Forty days from a 28-day cycle: d = 1 gives "2026-08-02", d = 28 returns to "2026-08-01" and d
  // = 40 gives "2026-08-13". The profit alternates between the largest gain and the largest loss.
  for (int d = 1; d <= 40; ++d)
    datos.ganancia_diaria.push_back(
        {QStringLiteral("2026-08-%1").arg(d % 28 + 1, 2, 10, QChar('0')), monto, 0, d % 2 ? monto : -monto, 1});
  Textos t;
  // The balance is a single image without pages, so its texts are collected through an option
  // instead of the second argument of pagina.
  const QImage balance = generar_reporte_imagen(nombre, filtro, datos, {.logo_path = logo, .textos = &t});
  std::vector<Caja> c = cajas(t);
  c.push_back(caja_logo);
  sin_encimarse(c, balance.width());
  // La cifra del stock se lee entera aunque el nombre sea larguísimo.
  EXPECT_TRUE(dibujo(t, reporte::numero(static_cast<double>(limites::STOCK_MAXIMO))));
}

}  // namespace
}  // namespace bruvela
