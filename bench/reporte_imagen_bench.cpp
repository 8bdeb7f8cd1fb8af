// Uso: banco_reporte_imagen_bench [carpeta]
// Tiempo y memoria máxima de dos reportes grandes: el de ventas y balance de un año con 300,000 ventas
// (consultas y dibujo) y el inventario de 20,000 variantes (consulta, dibujo por páginas y su PDF). Con una carpeta,
// deja ahí el principio y el final de cada imagen como PNG.

#include <QDate>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <chrono>
#include <cstdio>
#include <functional>
#include <random>

#include "nucleo/database.h"
#include "reportes/reporte_balance.h"
#include "reportes/reporte_tablas.h"

using namespace bruvela;

namespace {

// Fills two temporary databases with synthetic data and reports how long each report takes to
// query and to draw, and how much memory it needs. Each half of main seeds its own database, runs
// the query and the drawing through medir, and hands the image to guardar_orillas. medir resets
// the process's memory peak before a step and reads it afterwards, so steps must run one at a
// time. The seeding writes rows straight through prepared statements, and its time is kept apart
// from the measured steps.
constexpr int VENTAS = 300000;
constexpr int VARIANTES_INVENTARIO = 20000;
const QDate PRIMER_DIA(2025, 1, 1);
const QDate ULTIMO_DIA(2025, 12, 31);

// Memoria residente máxima del proceso (VmHWM), en MiB.
double pico_mib() {
  QFile f(QStringLiteral("/proc/self/status"));
  if (!f.open(QIODevice::ReadOnly)) return -1;
  // The line gives kilobytes, as in "VmHWM:   204800 kB": dropping the six-character label,
  // trimming and taking the first word leaves 204800, and dividing by 1024 gives 200 MiB. The
  // result is -1 if the file does not open or has no such line.
  for (const QByteArray& l : f.readAll().split('\n'))
    if (l.startsWith("VmHWM:")) return l.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
  return -1;
}

// Vuelve a contar el máximo desde la memoria de ahora (Linux 4.0 o posterior); false si no se puede.
bool reiniciar_pico() {
  QFile f(QStringLiteral("/proc/self/clear_refs"));
  return f.open(QIODevice::WriteOnly) && f.write("5") == 1;
}

// Splits seconds since midnight into two-digit fields so that the text sorts by time: 28925 gives
// 08:02:05. Nothing carries into the next day, so callers must stay below 86400.
QString momento(const QDate& d, int segundos) {
  return texto_fecha(d) + QStringLiteral(" %1:%2:%3")
                              .arg(segundos / 3600, 2, 10, QChar('0'))
                              .arg(segundos / 60 % 60, 2, 10, QChar('0'))
                              .arg(segundos % 60, 2, 10, QChar('0'));
}

// Reuses a prepared statement for another row. The reset must come first, because SQLite refuses
// new bindings on a statement that has run and has not been reset.
void ejecutar(Sentencia& s, const std::vector<Valor>& v) {
  s.reiniciar();
  s.enlazar_todos(v);
  s.ejecutar();
}

// Un año de historia con INSERT directos en una transacción: ventas con sus renglones, órdenes con
// abonos, turnos (algunos con faltante) y movimientos de caja y de inventario.
void sembrar_anio(Database& db) {
  Conexion& c = db.conn();
  // A fixed seed makes each run draw the same data with the same standard library, so timings can
  // be compared. Adding or moving a draw changes the rows that come after it.
  std::mt19937 azar(20250101);
  auto entre = [&](int a, int b) { return std::uniform_int_distribution<int>(a, b)(azar); };
  Escritura w(c);
  // One entry per variant, not per product: 60 products with two sizes give 120 entries to pick
  // from.
  struct Producto {
    long long variante;
    QString nombre;
    double precio, costo;
  };
  std::vector<Producto> productos;
  for (int i = 0; i < 60; ++i) {
    // The remainder is taken first, so costs run from 10 to 66: for i = 20 it is 10 + 3 * 3.5 =
    // 20.5.
    const double costo = 10 + i % 17 * 3.5;
    const QString nombre = QStringLiteral("Producto de limpieza número %1").arg(i, 2, 10, QChar('0'));
    c.ejecutar("INSERT INTO productos (nombre, categoria, precio_costo, precio_venta) VALUES (?, 'Insumos', ?, ?)",
               {nombre, costo, costo * 1.7});
    // Saved now because each variant inserted below replaces the last id.
    const long long pid = c.ultimo_id();
    for (int k = 0; k < 2; ++k) {
      // Uno de cada cinco queda bajo su mínimo: la sección de stock bajo también se llena.
      c.ejecutar("INSERT INTO variantes (producto_id, tamano, codigo, stock, stock_minimo) VALUES (?, ?, ?, ?, 5)",
                 {pid, k == 0 ? "Chico" : "Grande", QStringLiteral("P%1-%2").arg(i).arg(k), i % 5 == 0 ? 2 : 50});
      // The large size doubles both price and cost, which keeps the margin equal in the two sizes.
      productos.push_back({c.ultimo_id(), nombre, costo * 1.7 * (k + 1), costo * (k + 1)});
    }
  }
  // Nothing here inserts services, so this relies on a new Database already having one.
  const long long servicio = c.escalar("SELECT id FROM servicios ORDER BY id LIMIT 1").entero();
  // Prepared once, outside the loops, so that the SQL is not parsed again for each of the 300,000
  // sales.
  Sentencia venta = c.preparar(
      "INSERT INTO ventas (fecha, total, costo_total, metodo_pago, cliente, recibido, cambio, saldo_pendiente, "
      "fecha_entrega, estado_pedido, empleado_usuario) VALUES (?, ?, ?, ?, 'Cliente', ?, ?, ?, ?, ?, 'caja')");
  Sentencia renglon = c.preparar(
      "INSERT INTO venta_detalle (venta_id, variante_id, servicio_id, nombre_producto, cantidad, precio_unitario, "
      "costo_unitario, subtotal) VALUES (?, ?, ?, ?, ?, ?, ?, ?)");
  Sentencia abono =
      c.preparar("INSERT INTO abonos (venta_id, fecha, monto, empleado_usuario) VALUES (?, ?, ?, 'caja')");
  Sentencia caja = c.preparar(
      "INSERT INTO movimientos_caja (fecha, tipo, monto, concepto, empleado_usuario) VALUES (?, ?, ?, 'gasto', "
      "'caja')");
  Sentencia inventario = c.preparar(
      "INSERT INTO movimientos_inventario (fecha, variante_id, nombre_producto, tipo, cantidad, motivo) "
      "VALUES (?, ?, ?, ?, ?, 'ajuste')");
  Sentencia turno = c.preparar(
      "INSERT INTO turnos_caja (empleado_usuario, fecha_apertura, monto_apertura, fecha_cierre, monto_esperado, "
      "monto_contado, diferencia) VALUES ('caja', ?, 500, ?, 2000, ?, ?)");

  // daysTo leaves out the starting day; adding one gives the 365 days of the year.
  const long long dias = PRIMER_DIA.daysTo(ULTIMO_DIA) + 1;
  long long hechas = 0;
  for (long long n = 0; n < dias; ++n) {
    const QDate dia = PRIMER_DIA.addDays(n);
    // A running target spreads the division's remainder over the year: day one ends at 821 sales
    // and day two at 1643, which is 822 more. The last day lands exactly on VENTAS.
    const long long meta = VENTAS * (n + 1) / dias;
    for (; hechas < meta; ++hechas) {
      // Sales are one second apart between 08:00:00 and 20:59:59, since 46800 seconds are 13
      // hours. The counter is not reset each day, so day two opens at 08:13:41 with sale 821.
      const QString fecha = momento(dia, 8 * 3600 + static_cast<int>(hechas % 46800));
      const Producto& p = productos[static_cast<std::size_t>(entre(0, static_cast<int>(productos.size()) - 1))];
      const double kilos = entre(3, 9);
      const double piezas = entre(1, 3);
      const double total = redondear_moneda(kilos * 25 + piezas * p.precio);
      const double costo = kilos * 8 + piezas * p.costo;
      const bool orden = entre(0, 3) == 0;
      // About one sale in four is an order with a 40% advance. On a total of 159 the advance is
      // 63.60, cambio is stored as -95.40 and the payment added below is the missing 95.40, which
      // is why the balance is already zero.
      const double anticipo = orden ? redondear_moneda(total * 0.4) : total;
      ejecutar(venta, {fecha, total, costo, orden ? METODO_PEDIDO : QStringLiteral("Efectivo"), anticipo,
                       orden ? anticipo - total : 0.0, 0.0, orden ? Valor(texto_fecha(dia.addDays(2))) : Valor(),
                       orden ? Valor("Entregado") : Valor()});
      // Read before the detail rows go in, since they change the last id. Both rows and the
      // payment need the sale's id.
      const long long id = c.ultimo_id();
      ejecutar(renglon, {id, Valor(), servicio, "Lavado por kilo", kilos, 25.0, 8.0, kilos * 25});
      ejecutar(renglon, {id, p.variante, Valor(), p.nombre, piezas, p.precio, p.costo, piezas * p.precio});
      // Dated two days after the sale, so payments for orders of 30 and 31 December fall in the
      // next year, outside the reported period.
      if (orden) ejecutar(abono, {id, momento(dia.addDays(2), 18 * 3600), total - anticipo});
    }
    ejecutar(caja, {momento(dia, 12 * 3600), "SALIDA", 80.0});
    const Producto& p = productos[static_cast<std::size_t>(n % static_cast<long long>(productos.size()))];
    ejecutar(inventario, {momento(dia, 10 * 3600), p.variante, p.nombre, "ENTRADA", 6});
    // Every eleventh day, starting with the first, the shift closes short by 1 to 40. A draw of 15
    // gives 1985 counted against 2000 expected and a difference of -15.
    const double diferencia = n % 11 == 0 ? -entre(1, 40) : 0.0;
    ejecutar(turno, {momento(dia, 7 * 3600), momento(dia, 21 * 3600), 2000.0 + diferencia, diferencia});
  }
  w.confirmar();
}

void sembrar_inventario(Database& db) {
  Conexion& c = db.conn();
  Escritura w(c);
  Sentencia producto = c.preparar(
      "INSERT INTO productos (nombre, categoria, tipo_producto, precio_costo, precio_venta) VALUES (?, ?, ?, ?, ?)");
  Sentencia variante = c.preparar(
      "INSERT INTO variantes (producto_id, tamano, sabor, codigo, stock, stock_minimo) VALUES (?, ?, ?, ?, ?, 5)");
  // No random numbers here: sizes, prices, flavours and stock follow from i and k. Stock cycles
  // from 0 to 29 against a minimum of 5, so the list mixes empty, low and well-stocked variants,
  // and only every third product has a flavour.
  for (int i = 0; i < VARIANTES_INVENTARIO / 2; ++i) {
    ejecutar(producto, {QStringLiteral("Artículo de lavandería %1").arg(i, 5, 10, QChar('0')),
                        i % 2 ? "Insumos" : "Empaque", "Producto", 10.0 + i % 40, 18.0 + i % 60});
    const long long pid = c.ultimo_id();
    for (int k = 0; k < 2; ++k)
      ejecutar(variante, {pid, k ? "Grande" : "Chico", i % 3 ? Valor() : Valor("Lavanda"),
                          QStringLiteral("A%1-%2").arg(i).arg(k), (i * 7 + k) % 30});
  }
  w.confirmar();
}

double segundos_desde(std::chrono::steady_clock::time_point t) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t).count();
}

// Mide `paso` desde la memoria de ahora; devuelve el pico en MiB.
double medir(const char* nombre, const std::function<void()>& paso) {
  // After a reset the peak equals the memory in use, so base is the starting point and pico - base
  // is what the step added. Without a reset the peak may come from an earlier step, and the
  // printed text says it belongs to the process.
  const bool reiniciado = reiniciar_pico();
  const double base = pico_mib();
  const auto t = std::chrono::steady_clock::now();
  paso();
  const double s = segundos_desde(t);
  const double pico = pico_mib();
  std::printf("  %-34s %8.3f s   pico %8.1f MiB%s\n", nombre, s, pico,
              reiniciado
                  ? QStringLiteral(" (%1 MiB sobre lo de antes)").arg(pico - base, 0, 'f', 1).toUtf8().constData()
                  : " (pico del proceso)");
  std::fflush(stdout);
  return pico;
}

// El principio y el final de la imagen (la entera puede medir medio millón de pixeles).
void guardar_orillas(const QImage& img, const QString& carpeta, const QString& nombre) {
  if (carpeta.isEmpty()) return;
  // An image under 600 pixels high is saved whole in both files. For one of 500,000 the second
  // crop starts at row 499,400.
  const int alto = std::min(img.height(), 600);
  const QString arriba = QDir(carpeta).filePath(nombre + QStringLiteral("_arriba.png"));
  const QString abajo = QDir(carpeta).filePath(nombre + QStringLiteral("_abajo.png"));
  img.copy(0, 0, img.width(), alto).save(arriba, "PNG");
  img.copy(0, img.height() - alto, img.width(), alto).save(abajo, "PNG");
  std::printf("  (principio y final en %s y %s)\n", qPrintable(arriba), qPrintable(abajo));
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  const QString carpeta = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
  QTemporaryDir dir;
  const QString negocio = QStringLiteral("Lavandería Bruvela");

  {
    Database db(dir.filePath(QStringLiteral("anio.db")));
    auto t = std::chrono::steady_clock::now();
    sembrar_anio(db);
    std::printf("Un año sembrado en %.1f s: %lld ventas, %lld renglones, %lld abonos\n", segundos_desde(t),
                static_cast<long long>(db.conn().escalar("SELECT COUNT(*) FROM ventas").entero()),
                static_cast<long long>(db.conn().escalar("SELECT COUNT(*) FROM venta_detalle").entero()),
                static_cast<long long>(db.conn().escalar("SELECT COUNT(*) FROM abonos").entero()));
    std::printf("Reporte de ventas y balance de %s a %s:\n", qPrintable(texto_fecha(PRIMER_DIA)),
                qPrintable(texto_fecha(ULTIMO_DIA)));
    DatosReporteBalance datos;
    medir("consultas", [&] { datos = leer_datos_balance(db, texto_fecha(PRIMER_DIA), texto_fecha(ULTIMO_DIA), 500); });
    QImage img;
    medir("dibujo",
          [&] { img = generar_reporte_imagen(negocio, QStringLiteral("Del 2025-01-01 al 2025-12-31"), datos); });
    std::printf("  imagen %d x %d, %zu días en la gráfica, %zu con stock bajo\n", img.width(), img.height(),
                datos.ganancia_diaria.size(), datos.stock_bajo.size());
    guardar_orillas(img, carpeta, QStringLiteral("banco_balance"));
  }
  {
    Database db(dir.filePath(QStringLiteral("inventario.db")));
    sembrar_inventario(db);
    std::printf("Inventario de %d variantes:\n", VARIANTES_INVENTARIO);
    std::vector<VarianteConProducto> filas;
    medir("consulta", [&] { filas = db.buscar_variantes(); });
    ReporteTabla doc;
    qint64 bytes = 0;
    medir("dibujo y PDF", [&] {
      doc = generar_inventario_imagen(negocio, QStringLiteral("Todos los productos"), filas);
      QFile pdf(dir.filePath(QStringLiteral("inventario.pdf")));
      if (!pdf.open(QIODevice::WriteOnly)) return;
      escribir_pdf(*doc, pdf);
      bytes = pdf.size();
    });
    std::printf("  %d páginas de %d x %d, PDF de %.1f MiB, %zu renglones\n", doc->paginas(), doc->pagina(0).width(),
                doc->pagina(0).height(), static_cast<double>(bytes) / (1024.0 * 1024.0), filas.size());
    guardar_orillas(doc->pagina(0), carpeta, QStringLiteral("banco_inventario"));
  }
  return 0;
}
