// Órdenes de lavado: abonos, cambios de estado, listados y la foto que recibe el teléfono.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <thread>

#include "soporte/base_temporal.h"

namespace bruvela {
namespace {

using pruebas::BaseTemporal;
using pruebas::contar_filas;

// The defaults balance: 250 total = 100 received + 150 owed. Nothing recomputes one amount from
// another, so a test that changes the balance has to set the other amounts itself wherever the
// arithmetic matters.
struct Orden {
  QString fecha = QStringLiteral("2026-08-25 09:00:00");
  double total = 250;
  double recibido = 100;
  double saldo = 150;
  QString metodo = QStringLiteral("Apartado");
  // Without a value the column is stored as NULL, which is how the tests build an order with no
  // state and a cash sale.
  std::optional<QString> estado = QStringLiteral("Recibido");
  std::optional<QString> entrega = QStringLiteral("2026-08-26 18:00");
  std::optional<std::int64_t> cliente_id;
  QString cliente = QStringLiteral("Ana López");
};

// Siembra una venta con SQL directo (el registro de ventas vive en otra área).
std::int64_t sembrar(Database& db, const Orden& o, int renglones = 1) {
  // The change is stored as received minus total, so an order that still owes carries a negative
  // one: 100 - 250 = -150 with the defaults. The employee is fixed to caja1, and the history test
  // counts on that name for the initial payment.
  db.conn().ejecutar(
      "INSERT INTO ventas (fecha, total, costo_total, metodo_pago, cliente, cliente_id, recibido, cambio, "
      "saldo_pendiente, fecha_entrega, estado_pedido, empleado_usuario) VALUES (?, ?, 0, ?, ?, ?, ?, ?, ?, ?, ?, "
      "'caja1')",
      {o.fecha, o.total, o.metodo, o.cliente, o.cliente_id, o.recibido, o.recibido - o.total, o.saldo, o.entrega,
       o.estado});
  // The id has to be read before the detail rows go in, since each of those inserts moves the
  // connection's last id.
  std::int64_t id = db.conn().ultimo_id();
  // Each row is worth 10 whatever the order's total is, so these rows serve to count and order
  // lines, not to add up to the sale.
  for (int i = 0; i < renglones; ++i)
    db.conn().ejecutar(
        "INSERT INTO venta_detalle (venta_id, nombre_producto, cantidad, precio_unitario, costo_unitario, subtotal) "
        "VALUES (?, ?, 1, 10, 0, 10)",
        {id, QStringLiteral("Renglón %1").arg(i)});
  return id;
}

std::int64_t sembrar_cliente(Database& db, const QString& nombre) {
  db.conn().ejecutar("INSERT INTO clientes (nombre, telefono) VALUES (?, '')", {nombre});
  return db.conn().ultimo_id();
}

// Returns the audit texts in the order they were written. Comparing the whole vector checks the
// number of entries as well as their wording.
std::vector<QString> detalles_de_auditoria(Database& db) {
  std::vector<QString> v;
  for (const Fila& f : db.conn().consultar("SELECT detalle FROM auditoria ORDER BY id"))
    v.push_back(f.texto("detalle"));
  return v;
}

// Runs each amount against a new order and follows it through the sale's columns and the payments
// table. A rejected payment must leave both as they were.
TEST(PedidosAbonos, SaldoRecibidoYCambioSiguenAlAbonoOSeRechaza) {
  struct Caso {
    const char* nombre;
    double saldo_inicial;
    double monto;
    std::optional<double> saldo_final;  // sin valor: se rechaza
    QString error;
  };
  // The limit is one cent above the balance: 150.01 against 150 passes and 150.02 does not. NaN
  // has its own case because every ordering comparison with it is false, so a check written as
  // "amount <= 0" would let it through.
  const std::vector<Caso> casos = {
      {"abono parcial", 150, 50, 100, {}},
      {"un centavo de más se acepta y deja saldo cero", 150, 150.01, 0.0, {}},
      {"dos centavos de más se rechazan", 150, 150.02, std::nullopt,
       QStringLiteral("El abono ($150.02) no puede ser mayor al saldo pendiente ($150.00).")},
      {"saldo por debajo del centavo", 0.004, 1, std::nullopt,
       QStringLiteral("Esta venta ya no tiene saldo pendiente.")},
      {"monto cero", 150, 0, std::nullopt, QStringLiteral("El monto del abono debe ser mayor a cero.")},
      {"monto negativo", 150, -5, std::nullopt, QStringLiteral("El monto del abono debe ser mayor a cero.")},
      {"monto no numérico", 150, std::nan(""), std::nullopt,
       QStringLiteral("El monto del abono debe ser mayor a cero.")},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    // A new base for each case keeps one sale in it, which is what lets the row counts and the
    // SELECT without a WHERE below refer to this order alone.
    BaseTemporal base;
    Orden o;
    o.saldo = c.saldo_inicial;
    // Keeps received + balance equal to the total: a balance of 0.004 gives 249.996 received.
    o.recibido = o.total - c.saldo_inicial;
    std::int64_t id = sembrar(base.db(), o);
    if (c.saldo_final) {
      EXPECT_NEAR(base->registrar_abono(id, c.monto, QStringLiteral("caja2")), *c.saldo_final, 1e-9);
      Fila v = *base->conn().consultar_uno("SELECT * FROM ventas WHERE id = ?", {id});
      EXPECT_NEAR(v.real("saldo_pendiente"), *c.saldo_final, 1e-9);
      // The amount is added whole even when the balance stops at zero: with 150.01, received
      // becomes 100 + 150.01 = 250.01 and the change ends at 0.01.
      EXPECT_NEAR(v.real("recibido"), o.recibido + c.monto, 1e-9);
      EXPECT_NEAR(v.real("cambio"), v.real("recibido") - v.real("total"), 1e-9);
      auto abonos = base->listar_abonos_venta(id);
      ASSERT_EQ(abonos.size(), 1u);
      EXPECT_EQ(abonos[0].texto("empleado_usuario"), "caja2");
      // The payment carries the time of the test base's clock, not the 09:00 of the order.
      EXPECT_EQ(abonos[0].texto("fecha"), "2026-08-25 18:00:00");
    } else {
      try {
        base->registrar_abono(id, c.monto, QStringLiteral("caja2"));
        // ADD_FAILURE records the failure without leaving the test, so the checks that nothing was
        // written still run.
        ADD_FAILURE() << "se esperaba un rechazo";
      } catch (const ErrorValidacion& e) {
        EXPECT_EQ(e.mensaje(), c.error);
      }
      EXPECT_EQ(contar_filas(base.db(), "abonos"), 0);
      // The margin is far below the smallest balance used, 0.004, so even a rounding of that
      // leftover to zero would show.
      EXPECT_NEAR(base->conn().escalar("SELECT saldo_pendiente FROM ventas").real(), c.saldo_inicial, 1e-12);
    }
    // Ni auditoría ni movimiento de caja por un abono.
    EXPECT_EQ(contar_filas(base.db(), "auditoria"), 0);
    EXPECT_EQ(contar_filas(base.db(), "movimientos_caja"), 0);
  }
}

// An unknown id is rejected with its own message, and an order whose amounts are NULL still
// accepts a payment. Both calls also show that the employee may be left out.
TEST(PedidosAbonos, VentaInexistenteYRecibidoNuloCuentaComoCero) {
  BaseTemporal base;
  try {
    base->registrar_abono(99, 10, std::nullopt);
    ADD_FAILURE();
  } catch (const ErrorValidacion& e) {
    EXPECT_EQ(e.mensaje(), "La venta no existe.");
  }
  std::int64_t id = sembrar(base.db(), Orden{});
  base->conn().ejecutar("UPDATE ventas SET recibido = NULL, cambio = NULL WHERE id = ?", {id});
  base->registrar_abono(id, 40, std::nullopt);
  Fila v = *base->conn().consultar_uno("SELECT recibido, cambio FROM ventas WHERE id = ?", {id});
  EXPECT_DOUBLE_EQ(v.real("recibido"), 40);
  // The change also starts from zero and grows by the payment. Recomputing it from the total would
  // give 40 - 250 = -210 instead.
  EXPECT_DOUBLE_EQ(v.real("cambio"), 40);
}

// Both threads try to pay the full 150. Whichever writes second must see the balance already at
// zero, so the balance has to be read and updated under the same write lock.
TEST(PedidosAbonos, AbonosAlMismoSaldoDesdeDosConexionesNoLoPaganDosVeces) {
  BaseTemporal base;
  std::int64_t id = sembrar(base.db(), Orden{});
  std::atomic<int> aceptados{0}, rechazados{0};
  auto abonar = [&] {
    // Each thread opens its own connection, so the two payments compete through the database and
    // not through a shared object.
    auto db = base.abrir_otra();
    try {
      db->registrar_abono(id, 150, QStringLiteral("hilo"));
      ++aceptados;
    } catch (const ErrorValidacion&) {
      ++rechazados;
    }
  };
  std::thread a(abonar), b(abonar);
  // Both threads must finish before the counters are read, and before the locals that the lambda
  // captures by reference go away.
  a.join();
  b.join();
  EXPECT_EQ(aceptados, 1);
  EXPECT_EQ(rechazados, 1);
  EXPECT_EQ(contar_filas(base.db(), "abonos"), 1);
  // 100 + 150 = 250; a second accepted payment would have left 400.
  EXPECT_DOUBLE_EQ(base->conn().escalar("SELECT recibido FROM ventas").real(), 250);
}

TEST(PedidosEstados, EntregarConSaldoSeDistinguePorTipoYSoloPasaConConsentimiento) {
  BaseTemporal base;
  Orden o;
  o.total = 180;
  o.recibido = 100;
  o.saldo = 80;
  o.estado = QStringLiteral("Listo");
  std::int64_t id = sembrar(base.db(), o);

  // The flag catches the case where the call throws nothing, which neither handler would notice.
  bool saldo_pendiente = false;
  try {
    base->actualizar_estado_pedido(id, QStringLiteral("Entregado"), QStringLiteral("caja1"));
  } catch (const SaldoPendienteError& e) {
    saldo_pendiente = true;
    EXPECT_EQ(e.mensaje(),
              "Esta orden debe $80.00. Cobra el resto antes de entregar la ropa, o marca que se entrega con saldo.");
  } catch (const ErrorValidacion&) {
    ADD_FAILURE() << "debió ser SaldoPendienteError";
  }
  EXPECT_TRUE(saldo_pendiente);
  EXPECT_EQ(base->conn().escalar("SELECT estado_pedido FROM ventas").texto(), "Listo");
  EXPECT_EQ(contar_filas(base.db(), "auditoria"), 0);

  // The last argument is the consent to deliver with a balance. The same call without it was
  // rejected just above.
  base->actualizar_estado_pedido(id, QStringLiteral("Entregado"), QStringLiteral("caja1"), true);
  EXPECT_EQ(base->conn().escalar("SELECT estado_pedido FROM ventas").texto(), "Entregado");
  Fila a = *base->conn().consultar_uno("SELECT * FROM auditoria");
  EXPECT_EQ(a.texto("accion"), "ACTUALIZAR_ESTADO_PEDIDO");
  EXPECT_EQ(a.texto("entidad"), "venta");
  EXPECT_EQ(a.entero("entidad_id"), id);
  EXPECT_EQ(a.texto("empleado_usuario"), "caja1");
  // The order number is padded to six digits, and the amount still owed is written into the audit
  // text, so the entry itself shows that the delivery went ahead with a debt.
  EXPECT_EQ(a.texto("detalle"), "Pedido especial #000001: Listo -> Entregado — ENTREGADA CON SALDO DE $80.00");
}

TEST(PedidosEstados, CambiosAceptadosYSuTextoDeAuditoria) {
  struct Caso {
    const char* nombre;
    std::optional<QString> anterior;
    double saldo;
    QString nuevo;
    QString detalle;
  };
  // States may go backwards or repeat, and a repeated one still leaves an audit entry. A balance
  // of 0.004 counts as paid: it needs no consent and adds no balance note to the text.
  const std::vector<Caso> casos = {
      {"hacia atrás", QStringLiteral("Listo"), 50, QStringLiteral("En proceso"),
       QStringLiteral("Pedido especial #000001: Listo -> En proceso")},
      {"sin estado previo", std::nullopt, 50, QStringLiteral("Recibido"),
       QStringLiteral("Pedido especial #000001: (sin estado) -> Recibido")},
      {"al mismo estado", QStringLiteral("Recibido"), 50, QStringLiteral("Recibido"),
       QStringLiteral("Pedido especial #000001: Recibido -> Recibido")},
      {"saldo por debajo del centavo se entrega sin consentimiento", QStringLiteral("Listo"), 0.004,
       QStringLiteral("Entregado"), QStringLiteral("Pedido especial #000001: Listo -> Entregado")},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    BaseTemporal base;
    Orden o;
    o.estado = c.anterior;
    o.saldo = c.saldo;
    std::int64_t id = sembrar(base.db(), o);
    base->actualizar_estado_pedido(id, c.nuevo, QStringLiteral("caja1"));
    EXPECT_EQ(base->conn().escalar("SELECT estado_pedido FROM ventas").texto(), c.nuevo);
    EXPECT_EQ(detalles_de_auditoria(base.db()), std::vector<QString>{c.detalle});
  }
}

// Covers an unknown state, a sale that is not an order and an id that does not exist. State names
// are case sensitive, so "entregado" is refused.
TEST(PedidosEstados, RechazosNoCambianNadaYNoSonDeSaldo) {
  BaseTemporal base;
  std::int64_t orden = sembrar(base.db(), Orden{});
  Orden contado;
  contado.metodo = QStringLiteral("Efectivo");
  contado.estado = std::nullopt;
  contado.saldo = 0;
  std::int64_t venta = sembrar(base.db(), contado);
  struct Caso {
    std::int64_t id;
    QString estado;
    QString error;
  };
  const std::vector<Caso> casos = {
      {orden, QStringLiteral("Perdido"), QStringLiteral("Estado de pedido inválido: Perdido")},
      {orden, QStringLiteral("entregado"), QStringLiteral("Estado de pedido inválido: entregado")},
      {venta, QStringLiteral("Listo"), QStringLiteral("Esa venta no es un pedido especial.")},
      {777, QStringLiteral("Listo"), QStringLiteral("Ese pedido ya no existe.")},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.error.toStdString());
    try {
      // Consent is given on purpose: the order owes 150, and without it a rejection could come
      // from the balance rule instead of the one under test.
      base->actualizar_estado_pedido(c.id, c.estado, QStringLiteral("caja1"), true);
      ADD_FAILURE();
    } catch (const SaldoPendienteError&) {
      ADD_FAILURE() << "no es un rechazo por saldo";
    } catch (const ErrorValidacion& e) {
      EXPECT_EQ(e.mensaje(), c.error);
    }
  }
  EXPECT_EQ(contar_filas(base.db(), "auditoria"), 0);
  EXPECT_EQ(base->conn().escalar("SELECT estado_pedido FROM ventas WHERE id = ?", {orden}).texto(), "Recibido");
}

// Checks which orders each listing includes and in what order, using four orders whose sale dates,
// delivery dates and ids do not follow the same sequence.
TEST(PedidosListados, SaldoPendientePorClienteYPedidosPorEntrega) {
  BaseTemporal base;
  std::int64_t ana = sembrar_cliente(base.db(), QStringLiteral("Ana"));
  std::int64_t beto = sembrar_cliente(base.db(), QStringLiteral("Beto"));
  auto orden = [&](const char* fecha, const char* entrega, const char* estado, double saldo, std::int64_t cliente) {
    Orden o;
    o.fecha = QString::fromLatin1(fecha);
    o.entrega = QString::fromLatin1(entrega);
    o.estado = QString::fromLatin1(estado);
    o.saldo = saldo;
    o.cliente_id = cliente;
    return sembrar(base.db(), o);
  };
  std::int64_t a1 = orden("2026-08-20 10:00:00", "2026-08-27 18:00", "Recibido", 150, ana);
  // Owes less than a cent, so it stays out of the listings of debts but remains in the general
  // listing of orders.
  std::int64_t a2 = orden("2026-08-19 10:00:00", "2026-08-26 09:00", "Listo", 0.004, ana);
  std::int64_t b1 = orden("2026-08-18 10:00:00", "2026-08-26 18:00", "Listo", 60, beto);
  std::int64_t b2 = orden("2026-08-21 10:00:00", "2026-08-26 18:00", "Listo", 60, beto);
  Orden contado;
  contado.metodo = QStringLiteral("Efectivo");
  contado.saldo = 0;
  sembrar(base.db(), contado);

  // Keeps the order of the rows, so each comparison below checks the sorting along with the
  // filter.
  auto ids = [](const std::vector<Fila>& filas) {
    std::vector<std::int64_t> v;
    for (const Fila& f : filas) v.push_back(f.entero("id"));
    return v;
  };
  // Sorted by sale date, oldest first: the 18th, the 20th and the 21st. Sorting by delivery would
  // put a1 last.
  EXPECT_EQ(ids(base->listar_ventas_con_saldo_pendiente()), (std::vector<std::int64_t>{b1, a1, b2}));
  EXPECT_EQ(ids(base->listar_ventas_con_saldo_pendiente(ana)), (std::vector<std::int64_t>{a1}));
  // Una sola orden, con la misma regla: con saldo, con un saldo dentro de la tolerancia, de contado.
  EXPECT_EQ(base->venta_con_saldo_pendiente(b1).value().entero("id"), b1);
  EXPECT_FALSE(base->venta_con_saldo_pendiente(a2));
  // The cash sale was inserted right after b2, so its id is b2 + 1. Another insert placed between
  // the two would break this.
  EXPECT_FALSE(base->venta_con_saldo_pendiente(b2 + 1));

  // Por fecha de entrega, luego por fecha de la venta: así se lee el trabajo del día.
  EXPECT_EQ(ids(base->listar_pedidos_especiales()), (std::vector<std::int64_t>{a2, b1, b2, a1}));
  EXPECT_EQ(ids(base->listar_pedidos_especiales(QStringLiteral("Listo"))), (std::vector<std::int64_t>{a2, b1, b2}));
  // An empty state filters nothing, just like no value. The end date covers its whole day: the
  // deliveries at 18:00 on the 26th are included, although as plain text "2026-08-26 18:00" sorts
  // after "2026-08-26".
  EXPECT_EQ(ids(base->listar_pedidos_especiales(QString(), QStringLiteral("2026-08-26"), QStringLiteral("2026-08-26"))),
            (std::vector<std::int64_t>{a2, b1, b2}));
  EXPECT_EQ(ids(base->listar_pedidos_especiales(std::nullopt, QStringLiteral("2026-08-27"))),
            (std::vector<std::int64_t>{a1}));
  // Solo las que deben: el centavo perdido (0.004) no cuenta como deuda.
  EXPECT_EQ(ids(base->listar_pedidos_especiales(std::nullopt, std::nullopt, std::nullopt, true)),
            (std::vector<std::int64_t>{b1, b2, a1}));
  // The filters add up: a2 drops out for owing less than a cent and a1 for its state.
  EXPECT_EQ(
      ids(base->listar_pedidos_especiales(QStringLiteral("Listo"), QStringLiteral("2026-08-26"), std::nullopt, true)),
      (std::vector<std::int64_t>{b1, b2}));
}

// La cuenta de la barra usa literales para servirse de su índice parcial: tienen que ser los del código.
TEST(PedidosListados, LaCuentaDeAbiertasCoincideConElListado) {
  BaseTemporal base;
  // If either constant changes, the literals in the count and in its index no longer match, so the
  // test stops here before comparing numbers.
  ASSERT_EQ(METODO_PEDIDO, QStringLiteral("Apartado"));
  ASSERT_EQ(Database::ESTADOS_PEDIDO.last(), QStringLiteral("Entregado"));
  // Three of the five are open: Recibido, Listo and the one without a state. That last one is why
  // the SQL says IS NOT: with <>, a NULL state would give NULL and the row would be left out.
  for (std::optional<QString> estado :
       {std::optional<QString>("Recibido"), std::optional<QString>("Listo"), std::optional<QString>("Entregado"),
        std::optional<QString>(), std::optional<QString>("Entregado")}) {
    Orden o;
    o.estado = estado;
    sembrar(base.db(), o);
  }
  Orden contado;
  contado.metodo = QStringLiteral("Efectivo");
  // A cash sale has no state either, so it would be counted as open if the payment method were not
  // part of the condition.
  contado.estado = std::nullopt;
  sembrar(base.db(), contado);
  int abiertas = 0;
  for (const Fila& f : base->listar_pedidos_especiales())
    if (f.texto("estado_pedido") != QLatin1String("Entregado")) ++abiertas;
  EXPECT_EQ(abiertas, 3);
  EXPECT_EQ(base->contar_pedidos_abiertos(), abiertas);
  auto plan = base->conn().consultar(
      "EXPLAIN QUERY PLAN SELECT COUNT(*) FROM ventas WHERE metodo_pago = 'Apartado' AND estado_pedido IS NOT "
      "'Entregado'");
  ASSERT_FALSE(plan.empty());
  EXPECT_TRUE(plan[0].texto("detail").contains("idx_ventas_pedidos_abiertos")) << plan[0].texto("detail").toStdString();
}

// An order is current if it is undelivered, if it owes at least a cent, or if it is delivered with
// a delivery date on or after the given day. Each order below isolates one of these reasons or
// just misses them all.
TEST(PedidosVigentes, EntraLoQueFaltaEntregarOCobrarYLoEntregadoDesdeLaFecha) {
  BaseTemporal base;
  auto orden = [&](const char* nombre, const char* entrega, std::optional<QString> estado, double saldo,
                   int renglones) {
    Orden o;
    o.cliente = QString::fromLatin1(nombre);
    o.entrega = QString::fromLatin1(entrega);
    o.estado = std::move(estado);
    o.saldo = saldo;
    return sembrar(base.db(), o, renglones);
  };
  const QString entregado = QStringLiteral("Entregado");
  std::int64_t pendiente = orden("pendiente", "2026-08-20 18:00", QStringLiteral("En proceso"), 0, 2);
  std::int64_t sin_estado = orden("sin estado", "2026-08-21 18:00", std::nullopt, 0, 1);
  std::int64_t debe = orden("entregada con saldo", "2026-08-19 18:00", entregado, 30, 1);
  // Paid and delivered, it enters only through its date: 09:00 on the 25th falls within a range
  // that starts on the 25th.
  std::int64_t hoy = orden("entregada hoy", "2026-08-25 09:00", entregado, 0, 1);
  orden("entregada ayer", "2026-08-24 21:30", entregado, 0, 1);
  orden("centavo perdido", "2026-08-24 21:30", entregado, 0.004, 1);
  Orden contado;
  contado.metodo = QStringLiteral("Efectivo");
  contado.estado = std::nullopt;
  sembrar(base.db(), contado);

  // The two payments bring the debt from 30 to 15, so the order is still listed because of its
  // balance.
  base->registrar_abono(debe, 10, QStringLiteral("caja1"));
  base.fijar_hora(QStringLiteral("2026-08-25 17:00:00"));
  base->registrar_abono(debe, 5, QStringLiteral("caja2"));  // más temprano: va primero

  auto vigentes = base->pedidos_vigentes(QStringLiteral("2026-08-25"));
  std::vector<std::int64_t> ids;
  for (const auto& p : vigentes) ids.push_back(p.venta.entero("id"));
  // Sorted by delivery date, from the 19th to the 25th, and not by id: debe was inserted third and
  // comes out first.
  EXPECT_EQ(ids, (std::vector<std::int64_t>{debe, pendiente, sin_estado, hoy}));

  EXPECT_EQ(vigentes[1].renglones.size(), 2u);
  EXPECT_LT(vigentes[1].renglones[0].entero("id"), vigentes[1].renglones[1].entero("id"));
  ASSERT_EQ(vigentes[0].abonos.size(), 2u);
  EXPECT_EQ(vigentes[0].abonos[0].texto("empleado_usuario"), "caja2");
  EXPECT_TRUE(vigentes[1].abonos.empty());

  // The sale's fields sit at the top level of the JSON, with the lines and payments as arrays
  // inside it. Payments keep their date order, so the 5 made at 17:00 comes before the 10 made at
  // 18:00.
  Json j = vigentes[0].a_json();
  EXPECT_EQ(j["cliente"], "entregada con saldo");
  EXPECT_EQ(j["renglones"].size(), 1u);
  EXPECT_EQ(j["abonos"][0]["monto"], 5.0);
  EXPECT_EQ(j["abonos"][0].size(), 5u);  // id, venta_id, fecha, monto, empleado_usuario
}

// Mientras la otra conexión mete y borra órdenes completas, ninguna orden leída llega sin sus renglones.
TEST(PedidosVigentes, NingunaOrdenLlegaSinSusRenglonesConOtraConexionEscribiendo) {
  BaseTemporal base;
  std::atomic<bool> parar{false};
  std::thread escritor([&] {
    auto db = base.abrir_otra();
    while (!parar) {
      // Con la máquina muy cargada una escritura puede agotar la espera del candado: se reintenta.
      try {
        // The sale and its three lines are confirmed together, so another connection sees either
        // the whole order or nothing.
        Escritura w(db->conn());
        std::int64_t id = sembrar(*db, Orden{}, 3);
        w.confirmar();
        // Between the two confirmations the order exists complete, and that is when the reader can
        // find it. The delete removes lines and sale in one transaction too; if it fails as busy,
        // the order left behind still has its three lines and does not disturb the count.
        Escritura b(db->conn());
        db->conn().ejecutar("DELETE FROM venta_detalle WHERE venta_id = ?", {id});
        db->conn().ejecutar("DELETE FROM ventas WHERE id = ?", {id});
        b.confirmar();
      } catch (const ErrorBaseDatos& e) {
        if (!e.es_ocupada()) throw;
      }
      // Sin esta pausa el escritor acapara el candado y el lector puede quedarse esperando.
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
  });
  int incompletas = 0;
  int ocupadas = 0;
  for (int i = 0; i < 150; ++i) {
    try {
      for (const auto& p : base->pedidos_vigentes(QStringLiteral("2026-08-25")))
        if (p.renglones.size() != 3) ++incompletas;
    } catch (const ErrorBaseDatos& e) {
      if (!e.es_ocupada()) {
        // The writer has to be stopped and joined before rethrowing: destroying a std::thread that
        // is still joinable ends the process and would hide the original error.
        parar = true;
        escritor.join();
        throw;
      }
      ++ocupadas;
    }
  }
  parar = true;
  escritor.join();
  EXPECT_EQ(incompletas, 0);
  // At least one read must have succeeded; if all 150 had found the database busy, zero incomplete
  // orders would prove nothing.
  EXPECT_LT(ocupadas, 150);
}

// The history mixes each order's initial payment with its later payments, newest first: the 22nd,
// the 21st and the 20th.
TEST(PedidosHistorial, PagoInicialYAbonosConSuSaldoActual) {
  BaseTemporal base(QStringLiteral("2026-08-20 09:00:00"));
  Orden o;
  o.fecha = QStringLiteral("2026-08-20 09:00:00");
  std::int64_t id = sembrar(base.db(), o);  // 250 con anticipo de 100
  base.fijar_hora(QStringLiteral("2026-08-22 12:00:00"));
  base->registrar_abono(id, 50, QStringLiteral("caja2"));

  // Anticipo mayor al total: el pago inicial es lo aplicado a la orden (250), no lo recibido.
  Orden sobrado;
  sobrado.fecha = QStringLiteral("2026-08-21 10:00:00");
  sobrado.recibido = 300;
  sobrado.saldo = 0;
  std::int64_t id2 = sembrar(base.db(), sobrado);

  auto pagos = base->historial_abonos();
  ASSERT_EQ(pagos.size(), 3u);
  EXPECT_EQ(pagos[0].origen, "Abono");
  EXPECT_EQ(pagos[0].venta_id, id);
  EXPECT_DOUBLE_EQ(pagos[0].monto, 50);
  EXPECT_EQ(pagos[0].empleado_usuario, QStringLiteral("caja2"));
  // This is what the order owes now: 150 - 50 = 100.
  EXPECT_DOUBLE_EQ(pagos[0].saldo_pendiente, 100);
  EXPECT_DOUBLE_EQ(pagos[0].venta_total, 250);
  // Later payments have a positive value here and the initial payment has 0, which tells them
  // apart within the same sale.
  EXPECT_GT(pagos[0].orden, 0);
  EXPECT_EQ(pagos[1].venta_id, id2);
  EXPECT_DOUBLE_EQ(pagos[1].monto, 250);
  EXPECT_EQ(pagos[2].origen, "Pago inicial");
  // Only what was paid at the start: 250 total - 100 still owed - 50 paid later = 100. The 150 now
  // stored as received already includes the later payment.
  EXPECT_DOUBLE_EQ(pagos[2].monto, 100);
  EXPECT_EQ(pagos[2].empleado_usuario, QStringLiteral("caja1"));
  EXPECT_EQ(pagos[2].orden, 0);
  EXPECT_EQ(pagos[2].cliente, QStringLiteral("Ana López"));
  EXPECT_EQ(pagos[2].metodo_pago, "Apartado");

  // Both ends of the range are inclusive, so a single day finds its payment made at 12:00.
  auto del_dia = base->historial_abonos(QStringLiteral("2026-08-22"), QStringLiteral("2026-08-22"));
  ASSERT_EQ(del_dia.size(), 1u);
  EXPECT_EQ(del_dia[0].origen, "Abono");
  // Initial payments are dated with the sale, so up to the 20th only the first order's appears.
  EXPECT_EQ(base->historial_abonos(std::nullopt, QStringLiteral("2026-08-20")).size(), 1u);
}

TEST(PedidosHistorial, SinPagoInicialCuandoLosAbonosCubrieronTodo) {
  BaseTemporal base;
  Orden o;
  o.total = 100;
  o.recibido = 0.004;  // anticipo que no llega al centavo
  // With 0.004 received this still adds up to 100, and the payment below settles it in full. The
  // initial part left over, 100 - 99.996 = 0.004, is under a cent and must not appear as a payment
  // of its own.
  o.saldo = 99.996;
  std::int64_t id = sembrar(base.db(), o);
  base->registrar_abono(id, 99.996, std::nullopt);
  auto pagos = base->historial_abonos();
  ASSERT_EQ(pagos.size(), 1u);
  EXPECT_EQ(pagos[0].origen, "Abono");
}

}  // namespace
}  // namespace bruvela
