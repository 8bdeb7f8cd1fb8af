// Arnés de muertes súbitas sobre el almacén de verdad.
//   arnes_matar preparar <base>   deja una base con cajero, producto, cliente y turno abierto
//   arnes_matar trabajar <base>   registra operaciones al azar hasta que lo maten
//   arnes_matar revisar <base>    integridad y cuentas; sale con 1 y dice qué falló si algo no cuadra
// Cada operación marca en su propio texto cuántos renglones lleva ("n=3") y un número único, para
// que la revisión vea una venta a medias o repetida sin saber cuándo murió el proceso.
#include <cmath>
#include <cstdio>
#include <map>
#include <random>

#include <QUuid>

#include "nucleo/database.h"

using namespace bruvela;

namespace {

// revisar computes the expected stock from this same constant. An operation takes at most 9 units
// (3 lines of 3), so the stock lasts for a very long run.
constexpr long long STOCK_INICIAL = 1000000;
constexpr double PRECIO = 20.0;
const QString CAJERO = QStringLiteral("arnes");

// Run it once on a new base. trabajar and revisar read the variant, product and client with
// queries that have no WHERE, so they count on there being exactly one of each.
int preparar(const QString& ruta) {
  Database db(ruta);
  db.crear_empleado(CAJERO, QStringLiteral("clave1"), QStringLiteral("Arnés de Pruebas Uno"), true);
  db.agregar_producto_con_variantes({.nombre = QStringLiteral("Detergente"), .precio_costo = 8, .precio_venta = PRECIO},
                                    {DatosVariante{.codigo = QStringLiteral("A1"), .stock = STOCK_INICIAL}});
  DatosCliente cliente;
  cliente.nombre = QStringLiteral("Cliente Arnés");
  db.agregar_cliente(cliente);
  db.abrir_turno(CAJERO, 500.0);
  return 0;
}

// The ids are read once and shared by all the operations. The generator gets a different seed in
// each run, so a sequence can't be replayed and revisar may only check rules that hold for any
// order of operations.
struct Contexto {
  Database& db;
  std::int64_t variante, producto, cliente;
  std::mt19937_64 azar{std::random_device{}()};
  int entre(int a, int b) { return std::uniform_int_distribution<int>(a, b)(azar); }
};

// Every line repeats the same variant on purpose: a three-line sale must leave three detail rows,
// and that row count is what the mark records.
std::vector<RenglonCarrito> carrito(Contexto& c, int renglones) {
  std::vector<RenglonCarrito> r;
  for (int i = 0; i < renglones; ++i)
    r.push_back({.variante_id = c.variante,
                 .producto_id = c.producto,
                 .nombre = QStringLiteral("Detergente"),
                 .cantidad = static_cast<double>(c.entre(1, 3)),
                 .precio_unitario = PRECIO,
                 .costo_unitario = 8});
  return r;
}

// Gives something like "op:<uuid>;n=3". Sales store it as the client text and returns as the
// reason, and revisar reads it back from there, so the ";n=" separator must match on both sides.
QString marca(int renglones) {
  return QStringLiteral("op:%1;n=%2").arg(QUuid::createUuid().toString(QUuid::WithoutBraces)).arg(renglones);
}

// n is drawn once because the cart and the mark must agree. The amount received is the exact
// total: quantities 2 and 3 give 5 x 20 = 100.
void vender(Contexto& c) {
  const int n = c.entre(1, 3);
  auto r = carrito(c, n);
  double total = 0;
  for (const auto& x : r) total += x.cantidad * x.precio_unitario;
  c.db.registrar_venta(r, QStringLiteral("Efectivo"), marca(n), total, CAJERO);
}

// The cheapest possible order is one unit at 20, so an advance of 10 always leaves a balance for
// abonar to work on.
void pedido(Contexto& c) {
  const int n = c.entre(1, 3);
  c.db.registrar_venta(carrito(c, n), QStringLiteral("Apartado"), marca(n), 10.0, CAJERO,
                       {.cliente_id = c.cliente, .fecha_entrega = QStringLiteral("2030-01-01 18:00")});
}

// Balances of half a cent or less count as paid, which keeps rounding residue out of the draw. The
// payment is capped at the balance: with 3 pending it pays 3, not 5. With nothing pending it does
// nothing.
void abonar(Contexto& c) {
  auto f = c.db.conn().consultar_uno(
      "SELECT id, saldo_pendiente FROM ventas WHERE saldo_pendiente > 0.005 ORDER BY random() LIMIT 1");
  if (!f) return;
  c.db.registrar_abono(f->entero("id"), std::min(5.0, f->real("saldo_pendiente")), CAJERO);
}

void mover_caja(Contexto& c) {
  c.db.registrar_movimiento_caja(c.entre(0, 1) ? QStringLiteral("ENTRADA") : QStringLiteral("SALIDA"), 5.0,
                                 QStringLiteral("arnes"), CAJERO);
}

// Takes the quantity of one random line and subtracts everything already returned from the whole
// sale, so the result can be too low but never too high. With lines of 1 and 3 units and one unit
// returned, it gives 0 or 2, although 3 remain. Below 1 the turn is skipped. Each return has a
// single line of one unit, which is why revisar expects exactly one detail row.
void devolver(Contexto& c) {
  auto f = c.db.conn().consultar_uno(
      "SELECT d.venta_id, d.cantidad - COALESCE((SELECT SUM(dd.cantidad) FROM devolucion_detalle dd "
      "JOIN devoluciones dv ON dv.id = dd.devolucion_id WHERE dv.venta_id = d.venta_id), 0) AS queda "
      "FROM venta_detalle d JOIN ventas v ON v.id = d.venta_id WHERE v.metodo_pago = 'Efectivo' "
      "ORDER BY random() LIMIT 1");
  if (!f || f->entero("queda") < 1) return;
  c.db.registrar_devolucion(f->entero("venta_id"),
                            {RenglonDevolucion{.variante_id = c.variante,
                                               .nombre_producto = QStringLiteral("Detergente"),
                                               .variante_desc = std::nullopt,
                                               .cantidad = 1,
                                               .precio_unitario = PRECIO}},
                            marca(1), CAJERO);
}

int trabajar(const QString& ruta) {
  Database db(ruta);
  Contexto c{db, db.conn().escalar("SELECT id FROM variantes").entero(),
             db.conn().escalar("SELECT id FROM productos").entero(),
             db.conn().escalar("SELECT id FROM clientes").entero()};
  std::printf("listo\n");
  // Standard output may be fully buffered when it goes to a pipe, so without the flush whoever
  // waits for "listo" might never see it. It is printed once the base is open and the ids are
  // read, so a kill after it lands among operations.
  std::fflush(stdout);
  // There is no normal way out. Only validation errors are swallowed; any other std::exception
  // reaches main and ends the process with 1.
  for (;;) {
    try {
      // Out of ten draws, three are sales, two orders, two payments, one a cash movement and two
      // returns. Sales and orders weigh more because payments and returns need them to exist.
      switch (c.entre(0, 9)) {
        case 0:
        case 1:
        case 2:
          vender(c);
          break;
        case 3:
        case 4:
          pedido(c);
          break;
        case 5:
        case 6:
          abonar(c);
          break;
        case 7:
          mover_caja(c);
          break;
        default:
          devolver(c);
      }
    } catch (const ErrorValidacion&) {
      // Una devolución que ya no cabe, un abono que llegó tarde: la regla se cumplió.
    }
  }
}

int revisar(const QString& ruta) {
  Database db(ruta);
  Conexion& c = db.conn();
  int fallas = 0;
  // Counts the failure and goes on, so one run reports everything that is wrong instead of
  // stopping at the first problem.
  auto falla = [&](const QString& que) {
    std::fprintf(stderr, "FALLA: %s\n", que.toUtf8().constData());
    ++fallas;
  };
  const QString integridad = c.escalar("PRAGMA integrity_check").texto();
  if (integridad != QLatin1String("ok")) falla(QStringLiteral("integrity_check: ") + integridad);
  // SQLite's integrity_check does not look at foreign keys, so they need their own query.
  if (c.escalar("SELECT COUNT(*) FROM pragma_foreign_key_check").entero() != 0)
    falla(QStringLiteral("hay claves foráneas rotas"));

  // Ventas: todos sus renglones o ninguna; cada una una sola vez; el total es el de sus renglones.
  for (const Fila& v :
       c.consultar("SELECT v.id, v.cliente, v.total, v.metodo_pago, v.recibido, v.saldo_pendiente, "
                   "(SELECT COUNT(*) FROM venta_detalle d WHERE d.venta_id = v.id) AS renglones, "
                   "(SELECT COALESCE(SUM(subtotal), 0) FROM venta_detalle d WHERE d.venta_id = v.id) AS suma, "
                   "(SELECT COALESCE(SUM(monto), 0) FROM abonos a WHERE a.venta_id = v.id) AS abonado FROM ventas v")) {
    const QString m = v.texto("cliente");
    const qsizetype p = m.indexOf(QStringLiteral(";n="));
    // Skips the three characters of ";n=", so "op:...;n=3" gives 3. A sale without a mark gives
    // -1, which no row count can equal, and is reported too.
    const long long esperados = p >= 0 ? m.mid(p + 3).toLongLong() : -1;
    if (v.entero("renglones") != esperados)
      falla(QStringLiteral("venta %1 con %2 renglones de %3")
                .arg(v.entero("id"))
                .arg(v.entero("renglones"))
                .arg(esperados));
    // The sum is rounded to currency before comparing, and half a cent of tolerance absorbs what
    // binary fractions leave over.
    if (std::fabs(redondear_moneda(v.real("suma")) - v.real("total")) > 0.005)
      falla(QStringLiteral("venta %1: total %2, renglones %3")
                .arg(v.entero("id"))
                .arg(v.real("total"))
                .arg(v.real("suma")));
    // A payment has to move the same amount from the balance to what was received. An order of 60
    // with an advance of 10 and a payment of 5 must read 15 + 45 = 60. The margin is one cent plus
    // floating-point noise.
    if (v.texto("metodo_pago") == QLatin1String("Apartado") &&
        std::fabs(v.real("recibido") + v.real("saldo_pendiente") - v.real("total")) > 0.011)
      falla(QStringLiteral("orden %1: recibido %2 + saldo %3 != total %4")
                .arg(v.entero("id"))
                .arg(v.real("recibido"))
                .arg(v.real("saldo_pendiente"))
                .arg(v.real("total")));
    if (v.real("abonado") > v.real("total") + 0.011)
      falla(QStringLiteral("orden %1 con abonos de más").arg(v.entero("id")));
  }
  // Each mark carries its own uuid, so two sales with the same client text are one operation
  // recorded twice.
  if (c.escalar("SELECT COUNT(*) FROM (SELECT cliente FROM ventas GROUP BY cliente HAVING COUNT(*) > 1)").entero())
    falla(QStringLiteral("hay ventas repetidas"));

  // Devoluciones: enteras, nunca más de lo vendido por venta.
  for (const Fila& d : c.consultar("SELECT id, motivo, (SELECT COUNT(*) FROM devolucion_detalle dd WHERE "
                                   "dd.devolucion_id = dv.id) AS renglones FROM devoluciones dv"))
    if (d.entero("renglones") != 1) falla(QStringLiteral("devolución %1 a medias").arg(d.entero("id")));
  // Compares totals per sale, not per line, because all the lines are the same variant. A sale
  // with lines of 3 and 1 admits up to 4 returned units.
  if (c.escalar("SELECT COUNT(*) FROM (SELECT dv.venta_id, SUM(dd.cantidad) AS devuelto FROM devoluciones dv "
                "JOIN devolucion_detalle dd ON dd.devolucion_id = dv.id GROUP BY dv.venta_id) x "
                "WHERE devuelto > (SELECT SUM(cantidad) FROM venta_detalle WHERE venta_id = x.venta_id)")
          .entero())
    falla(QStringLiteral("se devolvió más de lo vendido"));
  if (c.escalar("SELECT COUNT(*) FROM (SELECT motivo FROM devoluciones GROUP BY motivo HAVING COUNT(*) > 1)").entero())
    falla(QStringLiteral("hay devoluciones repetidas"));

  // Stock: el inicial menos lo vendido más lo devuelto.
  const long long vendido = c.escalar("SELECT COALESCE(SUM(cantidad), 0) FROM venta_detalle").entero();
  const long long devuelto = c.escalar("SELECT COALESCE(SUM(cantidad), 0) FROM devolucion_detalle").entero();
  const long long stock = c.escalar("SELECT stock FROM variantes").entero();
  // Catches a sale whose detail was saved without its stock change, or the reverse. With 120 sold
  // and 7 returned, the stock must be 1000000 - 120 + 7 = 999887. Orders count as sold, since
  // their lines are in venta_detalle too.
  if (stock != STOCK_INICIAL - vendido + devuelto)
    falla(QStringLiteral("stock %1, esperado %2").arg(stock).arg(STOCK_INICIAL - vendido + devuelto));

  // Caja: los movimientos del arnés son de 5 y el corte del turno se puede calcular.
  if (c.escalar("SELECT COUNT(*) FROM movimientos_caja WHERE concepto = 'arnes' AND monto <> 5").entero())
    falla(QStringLiteral("movimiento de caja con otro monto"));
  // preparar opens the shift and no operation closes it, so it must still be open however the
  // process died.
  auto turno = db.turno_abierto();
  if (!turno)
    falla(QStringLiteral("se perdió el turno abierto"));
  else if (!std::isfinite(db.calcular_corte_caja(turno->entero("id")).monto_esperado))
    falla(QStringLiteral("el corte de caja no da un número"));

  std::printf("ventas %lld, abonos %lld, movimientos %lld, devoluciones %lld\n",
              static_cast<long long>(c.escalar("SELECT COUNT(*) FROM ventas").entero()),
              static_cast<long long>(c.escalar("SELECT COUNT(*) FROM abonos").entero()),
              static_cast<long long>(c.escalar("SELECT COUNT(*) FROM movimientos_caja").entero()),
              static_cast<long long>(c.escalar("SELECT COUNT(*) FROM devoluciones").entero()));
  return fallas == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  // Exit code 2 is for wrong usage, an unknown mode included; 1 is for an exception or a failed
  // check.
  if (argc != 3) {
    std::fprintf(stderr, "uso: arnes_matar preparar|trabajar|revisar <base>\n");
    return 2;
  }
  const QString modo = QString::fromLocal8Bit(argv[1]), ruta = QString::fromLocal8Bit(argv[2]);
  try {
    if (modo == QLatin1String("preparar")) return preparar(ruta);
    if (modo == QLatin1String("trabajar")) return trabajar(ruta);
    if (modo == QLatin1String("revisar")) return revisar(ruta);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
  return 2;
}
