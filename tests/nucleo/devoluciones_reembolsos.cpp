// Devoluciones: lo disponible por variante, el reembolso de lo cobrado y el stock que vuelve.

#include <gtest/gtest.h>

#include <functional>

#include "soporte/base_temporal.h"

using bruvela::pruebas::error_de;

namespace bruvela {
namespace {

using pruebas::BaseTemporal;
using pruebas::contar_filas;

// The product row goes in first because the variant needs its id. ultimo_id() is read while the
// parameters of the second INSERT are built, so there it is still the product; the call in the
// return gives the variant. The 10 and 5 are filler prices: the refunds in these tests come from
// the sale lines, not from the catalogue.
std::int64_t sembrar_variante(Database& db, const QString& nombre, int stock, bool controla = true) {
  db.conn().ejecutar("INSERT INTO productos (nombre, precio_venta, precio_costo) VALUES (?, 10, 5)", {nombre});
  db.conn().ejecutar("INSERT INTO variantes (producto_id, stock, controla_stock) VALUES (?, ?, ?)",
                     {db.conn().ultimo_id(), stock, controla});
  return db.conn().ultimo_id();
}

// subtotal is kept apart from cantidad × precio so a case can seed a promotion or a discount: {0,
// 2, 10, 10} is two pieces at a list price of 10 for which only 10 was charged.
struct Linea {
  int variante;  // índice en las variantes del caso; −1: renglón de servicio
  double cantidad;
  double precio;
  double subtotal;
};

// Venta sembrada con SQL directo (el registro de ventas es de otra área).
std::int64_t sembrar_venta(Database& db, const std::vector<std::int64_t>& variantes, const std::vector<Linea>& lineas,
                           double total, const char* metodo = "Efectivo", double saldo = 0,
                           std::optional<std::int64_t> id = std::nullopt) {
  // recibido is written as total − saldo, so the money taken and the balance always add up to the
  // total: total 100 with saldo 70 means an advance of 30. Stock is not touched either, so a later
  // return adds to whatever sembrar_variante set. A null id leaves the numbering to SQLite.
  db.conn().ejecutar(
      "INSERT INTO ventas (id, fecha, total, costo_total, metodo_pago, recibido, saldo_pendiente) "
      "VALUES (?, '2026-08-25 10:00:00', ?, 0, ?, ?, ?)",
      {id, total, metodo, total - saldo, saldo});
  std::int64_t venta = db.conn().ultimo_id();
  for (const Linea& l : lineas) {
    // Stays empty for a service line (variante −1) and is stored as NULL; the same test picks the
    // line name below. Any other value must be a valid index into variantes, since operator[] does
    // not check it.
    std::optional<std::int64_t> v;
    if (l.variante >= 0) v = variantes[l.variante];
    db.conn().ejecutar(
        "INSERT INTO venta_detalle (venta_id, variante_id, nombre_producto, cantidad, precio_unitario, "
        "costo_unitario, subtotal) VALUES (?, ?, ?, ?, ?, 0, ?)",
        {venta, v, v ? QStringLiteral("Producto %1").arg(l.variante) : QStringLiteral("Lavado"), l.cantidad, l.precio,
         l.subtotal});
  }
  return venta;
}

RenglonDevolucion renglon(std::optional<std::int64_t> variante, long long cantidad, double precio,
                          const QString& nombre = QStringLiteral("Producto")) {
  // The initialiser is positional, so it depends on the field order of RenglonDevolucion. The
  // third field is left empty in these tests.
  return RenglonDevolucion{variante, nombre, std::nullopt, cantidad, precio};
}

// Se reembolsa lo que de verdad se cobró por esas unidades, sin pasar de lo que la venta ha recibido.
TEST(DevolucionesReembolso, LoCobradoPorUnidadTopadoPorLoRecibido) {
  // A quantity to return of one variant, by its index in the case; −1 again stands for the
  // service. The index becomes a real id in items_de, once the variants exist.
  struct Pieza {
    int variante;
    long long cantidad;
  };
  struct Caso {
    const char* nombre;
    int variantes;
    std::vector<Linea> lineas;
    double total;
    const char* metodo;
    double saldo;
    // Returns registered before the one under test, one inner list per return. They use up both
    // the available units and the money received.
    std::vector<std::vector<Pieza>> anteriores;
    std::vector<Pieza> devolver;
    double reembolso;
    double descontado = 0;  // lo que baja el saldo de la orden
  };
  // Value per unit is the sum of subtotals over the sum of quantities: (10 + 5) / 2 = 7.5 for the
  // two mixed lines. Cash out is then limited to what was received minus what was already
  // refunded: 4.7 + 4.7 = 9.4 becomes 9, and after a first refund of 4.7 only 4.3 is left. The
  // excess lowers the balance if there is one: with 30 received, a piece of 50 gives 30 in cash
  // and 20 off the balance of 70; a second piece gives 0 in cash and takes the remaining 50.
  const std::vector<Caso> casos = {
      {"2x1: dos por $10 devuelven $5 por pieza", 1, {{0, 2, 10, 10}}, 10, "Efectivo", 0, {}, {{0, 1}}, 5},
      {"sin promoción, 1 de 3 ya devuelto", 1, {{0, 3, 20, 60}}, 60, "Efectivo", 0, {{{0, 1}}}, {{0, 2}}, 40},
      {"descuento del cliente", 1, {{0, 1, 100, 90}}, 90, "Tarjeta", 0, {}, {{0, 1}}, 90},
      {"el total se redondeó a pesos hacia abajo",
       2,
       {{0, 1, 5, 4.7}, {1, 1, 5, 4.7}},
       9,
       "Efectivo",
       0,
       {},
       {{0, 1}, {1, 1}},
       9},
      {"lo ya reembolsado cuenta contra lo recibido",
       2,
       {{0, 1, 5, 4.7}, {1, 1, 5, 4.7}},
       9,
       "Efectivo",
       0,
       {{{0, 1}}},
       {{1, 1}},
       4.3},
      {"orden sin pagar: nada sale de caja, baja el saldo",
       1,
       {{0, 2, 50, 100}},
       100,
       "Apartado",
       100,
       {},
       {{0, 1}},
       0,
       50},
      {"orden con anticipo: reembolsa el anticipo, el resto baja el saldo",
       1,
       {{0, 2, 50, 100}},
       100,
       "Apartado",
       70,
       {},
       {{0, 1}},
       30,
       20},
      {"orden con anticipo ya reembolsado: todo baja el saldo",
       1,
       {{0, 2, 50, 100}},
       100,
       "Apartado",
       70,
       {{{0, 1}}},
       {{0, 1}},
       0,
       50},
      {"orden pagada reembolsa lo cobrado", 1, {{0, 2, 50, 100}}, 100, "Apartado", 0, {}, {{0, 1}}, 50},
      {"dos renglones de la misma variante promedian",
       1,
       {{0, 1, 10, 10}, {0, 1, 10, 5}},
       15,
       "Efectivo",
       0,
       {},
       {{0, 1}},
       7.5},
      {"servicio por kilo", 0, {{-1, 4, 25, 100}}, 100, "Efectivo", 0, {}, {{-1, 1}}, 25},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    // A new database per case, so ids, balances and cash movements do not carry over from the
    // previous one.
    BaseTemporal base;
    std::vector<std::int64_t> variantes;
    // Stock starts at 0: a return is measured against what the sale contains, not against what is
    // on the shelf.
    for (int i = 0; i < c.variantes; ++i) variantes.push_back(sembrar_variante(base.db(), QStringLiteral("P"), 0));
    std::int64_t venta = sembrar_venta(base.db(), variantes, c.lineas, c.total, c.metodo, c.saldo);
    // Turns case indexes into the ids of this database. The price sent is 999 on purpose: no
    // expected amount contains it, so a refund worked out from the requested price instead of the
    // sale would fail at once.
    auto items_de = [&](const std::vector<Pieza>& piezas) {
      std::vector<RenglonDevolucion> v;
      for (const Pieza& p : piezas)
        v.push_back(renglon(p.variante >= 0 ? std::optional<std::int64_t>(variantes[p.variante]) : std::nullopt,
                            p.cantidad, 999));
      return v;
    };
    for (const auto& anterior : c.anteriores)
      base->registrar_devolucion(venta, items_de(anterior), QStringLiteral("antes"), QStringLiteral("caja1"));
    // Marks where the earlier returns end, because they may have written cash movements of their
    // own. COALESCE covers the empty table, where MAX gives NULL; with 0 as the mark, any new
    // movement counts.
    std::int64_t ultimo_movimiento = base->conn().escalar("SELECT COALESCE(MAX(id), 0) FROM movimientos_caja").entero();

    auto items = items_de(c.devolver);
    // Must be asked before registering: the registration uses up units and money, so the same
    // question afterwards would have another answer. The two are compared with the same figures
    // below, which ties the preview to what gets stored.
    ReembolsoDevolucion mostrado = base->reembolso_devolucion(venta, items);  // lo que verá la pantalla
    std::int64_t id = base->registrar_devolucion(venta, items, QStringLiteral("no le quedó"), QStringLiteral("caja2"));
    Fila d = *base->conn().consultar_uno("SELECT * FROM devoluciones WHERE id = ?", {id});
    EXPECT_NEAR(d.real("monto_total"), c.reembolso, 1e-9);
    EXPECT_NEAR(d.real("saldo_descontado"), c.descontado, 1e-9);
    EXPECT_NEAR(mostrado.reembolso, c.reembolso, 1e-9);
    EXPECT_NEAR(mostrado.saldo_descontado, c.descontado, 1e-9);
    // Lo que se había descontado antes y lo de ahora salen del saldo; nunca queda negativo.
    const double descontado_antes =
        base->conn().escalar("SELECT SUM(saldo_descontado) FROM devoluciones WHERE id <> ?", {id}).real();
    EXPECT_NEAR(base->conn().escalar("SELECT saldo_pendiente FROM ventas WHERE id = ?", {venta}).real(),
                c.saldo - descontado_antes - c.descontado, 1e-9);
    // Los renglones llevan su parte de lo reembolsado: suman lo mismo que la devolución.
    EXPECT_NEAR(
        base->conn().escalar("SELECT SUM(subtotal) FROM devolucion_detalle WHERE devolucion_id = ?", {id}).real(),
        c.reembolso, 1e-9);

    auto salidas = base->conn().consultar("SELECT * FROM movimientos_caja WHERE id > ?", {ultimo_movimiento});
    // A return that only lowers the balance must leave no cash movement at all, not one of zero.
    // When there is one, it carries caja2, who registered this return, and not caja1 from the
    // earlier ones.
    if (c.reembolso > 0) {
      // ASSERT and not EXPECT: the lines below index salidas[0], which does not exist if the list
      // is empty.
      ASSERT_EQ(salidas.size(), 1u);
      EXPECT_EQ(salidas[0].texto("tipo"), "SALIDA");
      EXPECT_NEAR(salidas[0].real("monto"), c.reembolso, 1e-9);
      EXPECT_EQ(salidas[0].texto("empleado_usuario"), "caja2");
    } else {
      EXPECT_TRUE(salidas.empty());
    }
  }
}

// Catálogo de verdad, por la tienda: las ventas de estas pruebas pasan por registrar_venta.
struct Mostrador {
  // Only a reference: the BaseTemporal it comes from has to outlive the Mostrador, which is why
  // the tests declare it first.
  Database& db;
  // Creates a product with a single variant and returns the id of the variant, not of the product,
  // since cart and return lines refer to variants. front() relies on that one variant being there.
  std::int64_t producto(const QString& nombre, double precio, double costo, int stock) {
    std::int64_t p = db.agregar_producto_con_variantes(
        DatosProducto{.nombre = nombre, .precio_costo = costo, .precio_venta = precio},
        {DatosVariante{.stock = stock}});
    return db.listar_variantes_producto(p).front().entero("id");
  }
  // The cart line needs both ids, so the product is looked up from the variant. The result is
  // dereferenced without a check: the variant must already exist. Price and cost are passed again
  // by the caller and should match those given to producto() for the reports to add up.
  RenglonCarrito pieza(std::int64_t variante, const QString& nombre, double cantidad, double precio, double costo) {
    return RenglonCarrito{.variante_id = variante,
                          .producto_id = db.obtener_variante(variante)->entero("producto_id"),
                          .nombre = nombre,
                          .cantidad = cantidad,
                          .precio_unitario = precio,
                          .costo_unitario = costo};
  }
};

// Una venta de $45.40 se cobra en $45: devolverla entera reembolsa $45.00 en la salida de caja, en
// la devolución, en sus renglones y en el reporte, y el ingreso del periodo queda en cero.
TEST(DevolucionesReembolso, LoQueSeCobroYNoLaSumaSinRedondear) {
  BaseTemporal base;
  Mostrador m{base.db()};
  std::int64_t detergente = m.producto(QStringLiteral("Detergente"), 32.40, 20, 5);
  std::int64_t bolsa = m.producto(QStringLiteral("Bolsa"), 13.00, 6, 5);
  std::int64_t venta = base->registrar_venta({m.pieza(detergente, QStringLiteral("Detergente"), 1, 32.40, 20),
                                              m.pieza(bolsa, QStringLiteral("Bolsa"), 1, 13, 6)},
                                             QStringLiteral("Efectivo"), QStringLiteral("Cliente Mostrador"), 50.0,
                                             QStringLiteral("caja1"));
  // The rest of the test hangs on this rounding: 32.40 + 13.00 = 45.40 is stored as 45. If the
  // total were something else, the amounts below would mean nothing, so the test stops here.
  ASSERT_DOUBLE_EQ(base->obtener_venta(venta).venta.real("total"), 45);

  std::vector<RenglonDevolucion> todo = {renglon(detergente, 1, 32.40, QStringLiteral("Detergente")),
                                         renglon(bolsa, 1, 13, QStringLiteral("Bolsa"))};
  ReembolsoDevolucion previo = base->reembolso_devolucion(venta, todo);
  EXPECT_DOUBLE_EQ(previo.reembolso, 45.00);
  EXPECT_DOUBLE_EQ(previo.saldo_descontado, 0);
  // The 45 is shared out in proportion to each subtotal and rounded to cents: 45 × 32.40 / 45.40 =
  // 32.11 and 45 × 13 / 45.40 = 12.89. The order is that of the lines sent. The vectors are
  // compared exactly, so the values must come already rounded.
  EXPECT_EQ(previo.renglones, (std::vector<double>{32.11, 12.89}));
  std::int64_t id = base->registrar_devolucion(venta, todo, QStringLiteral("no era"), QStringLiteral("caja1"));

  EXPECT_DOUBLE_EQ(base->conn().escalar("SELECT monto_total FROM devoluciones WHERE id = ?", {id}).real(), 45.00);
  // Ordered by id so that the detail rows come back in the order they were sent, detergent first.
  auto lineas =
      base->conn().consultar("SELECT subtotal FROM devolucion_detalle WHERE devolucion_id = ? ORDER BY id", {id});
  ASSERT_EQ(lineas.size(), 2u);
  EXPECT_DOUBLE_EQ(lineas[0].real("subtotal"), 32.11);
  EXPECT_DOUBLE_EQ(lineas[1].real("subtotal"), 12.89);
  // The parts must add up to the refund to the cent. Rounding lines separately can lose or gain a
  // cent, so the sum is checked besides the two values.
  EXPECT_DOUBLE_EQ(lineas[0].real("subtotal") + lineas[1].real("subtotal"), 45.00);
  Fila salida = *base->conn().consultar_uno("SELECT * FROM movimientos_caja");
  EXPECT_EQ(salida.texto("tipo"), "SALIDA");
  EXPECT_DOUBLE_EQ(salida.real("monto"), 45.00);

  ResumenPeriodo r = base->resumen_periodo();
  EXPECT_DOUBLE_EQ(r.devoluciones_monto, 45.00);
  EXPECT_DOUBLE_EQ(r.devoluciones_saldo, 0);
  // 45 charged minus 45 returned. The cost also goes back to 0, although the two pieces cost 20 +
  // 6 = 26, because the goods are no longer sold.
  EXPECT_DOUBLE_EQ(r.ingresos, 0);
  EXPECT_DOUBLE_EQ(r.costos, 0);
  // The same cash output seen from the other report, which must agree with the returned amount
  // above.
  EXPECT_DOUBLE_EQ(base->resumen_caja_servicios_periodo().caja_salidas, 45.00);
}

// Una orden de $200 ($100 de dos jabones y $100 de lavado) con $50 de anticipo: al devolver los dos
// jabones salen $50 de caja y el saldo baja a $100; al pagarlo la orden queda saldada y el cliente
// pagó justo los $100 del lavado que se quedó. Igual si devuelve las piezas de una en una.
TEST(DevolucionesDeOrdenes, LoQueNoSaleDeCajaBajaElSaldo) {
  // One return within the case and how its value is split: reembolso leaves the drawer, descontado
  // comes off the balance. The two add up to piezas × 50.
  struct Paso {
    long long piezas;
    double reembolso;
    double descontado;
  };
  struct Caso {
    const char* nombre;
    std::vector<Paso> pasos;
  };
  // The advance is spent first. Together, the pieces are worth 100: 50 in cash and 50 off the
  // balance. One at a time, the first piece takes the whole advance of 50 and the second finds
  // nothing left to refund, so its 50 goes to the balance. Both paths must end in the same place,
  // which is what the checks after the steps verify.
  const std::vector<Caso> casos = {
      {"las dos piezas juntas", {{2, 50, 50}}},
      {"una y luego la otra", {{1, 50, 0}, {1, 0, 50}}},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    BaseTemporal base;
    Mostrador m{base.db()};
    std::int64_t jabon = m.producto(QStringLiteral("Jabón"), 50, 30, 10);
    std::int64_t lavado = base->agregar_servicio(QStringLiteral("Lavado"), 25.0, false, QStringLiteral("kilo"), 8.0);
    std::int64_t carla = base->agregar_cliente(DatosCliente{.nombre = QStringLiteral("Carla")});
    // 2 × 50 + 4 × 25 = 200, with 50 paid now, leaves 150 pending. As an order it carries the
    // client and a delivery date. The service line has servicio_id and no variant, so it takes no
    // part in the return.
    std::int64_t orden = base->registrar_venta(
        {m.pieza(jabon, QStringLiteral("Jabón"), 2, 50, 30), RenglonCarrito{.servicio_id = lavado,
                                                                            .nombre = QStringLiteral("Lavado"),
                                                                            .cantidad = 4,
                                                                            .precio_unitario = 25,
                                                                            .costo_unitario = 8}},
        METODO_PEDIDO, QStringLiteral("Carla"), 50.0, QStringLiteral("caja1"),
        OpcionesVenta{.cliente_id = carla, .fecha_entrega = QStringLiteral("2026-08-26 18:00")});
    ASSERT_DOUBLE_EQ(base->obtener_venta(orden).venta.real("total"), 200);
    ASSERT_DOUBLE_EQ(base->obtener_venta(orden).venta.real("saldo_pendiente"), 150);

    for (const Paso& p : c.pasos) {
      auto items = std::vector<RenglonDevolucion>{renglon(jabon, p.piezas, 50, QStringLiteral("Jabón"))};
      // Previewed inside the loop, just before its own step, because the previous return has
      // already changed how much of the advance remains.
      ReembolsoDevolucion previo = base->reembolso_devolucion(orden, items);
      EXPECT_DOUBLE_EQ(previo.reembolso, p.reembolso);
      EXPECT_DOUBLE_EQ(previo.saldo_descontado, p.descontado);
      std::int64_t id =
          base->registrar_devolucion(orden, items, QStringLiteral("no las quiso"), QStringLiteral("caja1"));
      Fila d = *base->conn().consultar_uno("SELECT * FROM devoluciones WHERE id = ?", {id});
      EXPECT_DOUBLE_EQ(d.real("monto_total"), p.reembolso);
      EXPECT_DOUBLE_EQ(d.real("saldo_descontado"), p.descontado);
    }
    // Added up over the steps: never more than the advance of 50, however the return was divided.
    EXPECT_DOUBLE_EQ(base->conn().escalar("SELECT SUM(monto) FROM movimientos_caja WHERE tipo = 'SALIDA'").real(), 50);
    EXPECT_DOUBLE_EQ(base->obtener_venta(orden).venta.real("saldo_pendiente"), 100);
    // 10 at the start, minus 2 sold, plus 2 returned. Unlike the seeded sales, this one went
    // through registrar_venta and did take its stock.
    EXPECT_EQ(base->obtener_variante(jabon)->entero("stock"), 10);

    // registrar_abono gives back the balance that remains: 100 − 100 = 0.
    EXPECT_DOUBLE_EQ(base->registrar_abono(orden, 100, QStringLiteral("caja1")), 0);
    Fila v = base->obtener_venta(orden).venta;
    const double reembolsado = base->conn().escalar("SELECT SUM(monto_total) FROM devoluciones").real();
    // A refund does not reduce recibido: it stays at 50 + 100 = 150, and what the client really
    // paid comes from subtracting the 50 refunded.
    EXPECT_DOUBLE_EQ(v.real("recibido") - reembolsado, 100);  // lo que pagó: el lavado que se quedó
    // With the balance at 0, even a payment of 1 is refused. Had the return not lowered the
    // balance, 50 would still be owed here and the payment would go through.
    EXPECT_EQ(error_de([&] { base->registrar_abono(orden, 1, QStringLiteral("caja1")); }),
              "Esta venta ya no tiene saldo pendiente.");

    // El historial de pagos y los reportes cuentan el anticipo que de verdad se pagó.
    auto pagos = base->historial_abonos();
    // The newest payment comes first, so the advance is at index 1. It must still read 50, the
    // amount paid that day, although the return gave it back and the balance moved.
    ASSERT_EQ(pagos.size(), 2u);
    EXPECT_EQ(pagos[1].origen, "Pago inicial");
    EXPECT_DOUBLE_EQ(pagos[1].monto, 50);
    EXPECT_EQ(pagos[0].origen, "Abono");
    EXPECT_DOUBLE_EQ(pagos[0].monto, 100);
    EXPECT_DOUBLE_EQ(base->resumen_abonos_periodo().abonos_cobrados_periodo, 150);
    ResumenPeriodo r = base->resumen_periodo();
    EXPECT_DOUBLE_EQ(r.devoluciones_monto, 50);
    EXPECT_DOUBLE_EQ(r.devoluciones_saldo, 50);
    // 200 sold, minus 50 refunded in cash and 50 taken off the balance. Subtracting only the cash
    // would leave 150, counting a soap nobody kept.
    EXPECT_DOUBLE_EQ(r.ingresos, 100);
  }
}

// Follows one sale of three pieces through two returns, with a rejected attempt in between, and
// checks what is stored field by field. The id 42 is fixed so the text of the cash movement can be
// compared literally.
TEST(DevolucionesReembolso, ElEjemploDeLaVenta42) {
  BaseTemporal base;
  std::int64_t jabon = sembrar_variante(base.db(), QStringLiteral("Jabón"), 10);
  std::int64_t venta = sembrar_venta(base.db(), {jabon}, {{0, 3, 20, 60}}, 60, "Efectivo", 0, 42);
  ASSERT_EQ(venta, 42);
  base->registrar_devolucion(42, {renglon(jabon, 1, 20, QStringLiteral("Jabón"))}, QStringLiteral("roto"),
                             QStringLiteral("caja1"));
  // 3 sold minus 1 returned leaves 2. The message names the article as the request does, and the
  // failed attempt must not use up any units: the next return takes exactly those 2.
  EXPECT_EQ(error_de([&] {
              base->registrar_devolucion(42, {renglon(jabon, 3, 20, QStringLiteral("Jabón"))}, QStringLiteral("x"),
                                         QStringLiteral("caja1"));
            }),
            "No puedes devolver 3 de 'Jabón'. Disponible para devolución: 2");

  // The test clock is moved so the date can be compared exactly. The return and its cash movement
  // must both carry this time.
  base.fijar_hora(QStringLiteral("2026-08-25 19:30:00"));
  // The spaces around the reason are there on purpose: it must be stored trimmed, as "caducado".
  std::int64_t id = base->registrar_devolucion(42, {renglon(jabon, 2, 20, QStringLiteral("Jabón"))},
                                               QStringLiteral("  caducado "), QStringLiteral("caja2"));
  // 10 + 1 + 2 = 13: the sale was seeded without taking stock, so the returns only add.
  EXPECT_EQ(base->conn().escalar("SELECT stock FROM variantes WHERE id = ?", {jabon}).entero(), 13);
  Fila d = *base->conn().consultar_uno("SELECT * FROM devoluciones WHERE id = ?", {id});
  EXPECT_EQ(d.texto("motivo"), "caducado");
  EXPECT_EQ(d.texto("fecha"), "2026-08-25 19:30:00");
  EXPECT_EQ(d.texto("empleado_usuario"), "caja2");
  Fila r = *base->conn().consultar_uno("SELECT * FROM devolucion_detalle WHERE devolucion_id = ?", {id});
  EXPECT_EQ(r.entero("variante_id"), jabon);
  EXPECT_EQ(r.texto("nombre_producto"), "Jabón");
  EXPECT_EQ(r.entero("cantidad"), 2);
  EXPECT_DOUBLE_EQ(r.real("precio_unitario"), 20);
  EXPECT_DOUBLE_EQ(r.real("subtotal"), 40);
  // The first return already left an output of 20, so the last row is the one to look at.
  Fila m = *base->conn().consultar_uno("SELECT * FROM movimientos_caja ORDER BY id DESC LIMIT 1");
  EXPECT_EQ(m.texto("tipo"), "SALIDA");
  EXPECT_DOUBLE_EQ(m.real("monto"), 40);
  // The sale number is padded with zeros to six digits.
  EXPECT_EQ(m.texto("concepto"), "Devolución venta #000042");
  EXPECT_EQ(m.texto("fecha"), "2026-08-25 19:30:00");
  // Una devolución no deja auditoría.
  EXPECT_EQ(contar_filas(base.db(), "auditoria"), 0);
}

// Mixes three kinds of line in one return: a variant with controlled stock, one without, and a
// service. Quantities returned are recorded for the three; stock moves for the first only.
TEST(DevolucionesReembolso, StockSoloSiSeControlaYLoDevueltoPorVariante) {
  BaseTemporal base;
  std::int64_t contado = sembrar_variante(base.db(), QStringLiteral("Jabón"), 5, true);
  std::int64_t libre = sembrar_variante(base.db(), QStringLiteral("Gancho"), 5, false);
  // The service was sold as 3.5 kilos, so what remains of it can be a fraction even though a
  // return takes whole units.
  std::int64_t venta =
      sembrar_venta(base.db(), {contado, libre}, {{0, 2, 10, 20}, {1, 4, 3, 12}, {-1, 3.5, 25, 87.5}}, 120);
  EXPECT_TRUE(base->cantidades_devueltas(venta).empty());
  base->registrar_devolucion(venta, {renglon(contado, 2, 10), renglon(libre, 1, 3), renglon(std::nullopt, 1, 25)},
                             QStringLiteral("cambio de opinión"), std::nullopt);
  // 5 + 2 = 7 for the controlled variant. The other stays at 5 although one piece came back.
  EXPECT_EQ(base->conn().escalar("SELECT stock FROM variantes WHERE id = ?", {contado}).entero(), 7);
  EXPECT_EQ(base->conn().escalar("SELECT stock FROM variantes WHERE id = ?", {libre}).entero(), 5);
  auto devueltas = base->cantidades_devueltas(venta);
  // The size is checked before the lookups because operator[] on a map inserts a missing key.
  // Services have no variant, so they are gathered under the empty key.
  EXPECT_EQ(devueltas.size(), 3u);
  EXPECT_DOUBLE_EQ(devueltas[contado], 2);
  EXPECT_DOUBLE_EQ(devueltas[libre], 1);
  EXPECT_DOUBLE_EQ(devueltas[std::nullopt], 1);
  // Del servicio por kilo quedan 2.5.
  EXPECT_EQ(error_de([&] {
              // 3.5 − 1 = 2.5, so asking for 3 is too many. The message must show the decimals
              // here, while whole amounts appear without them.
              base->registrar_devolucion(venta, {renglon(std::nullopt, 3, 25, QStringLiteral("Lavado"))},
                                         QStringLiteral("x"), std::nullopt);
            }),
            "No puedes devolver 3 de 'Lavado'. Disponible para devolución: 2.5");
}

TEST(DevolucionesReembolso, RechazosNoEscribenNada) {
  BaseTemporal base;
  std::int64_t jabon = sembrar_variante(base.db(), QStringLiteral("Jabón"), 10);
  std::int64_t suavizante = sembrar_variante(base.db(), QStringLiteral("Suavizante"), 10);
  std::int64_t regalo = sembrar_variante(base.db(), QStringLiteral("Muestra"), 10);
  // The gift line has units available but a subtotal of 0, so it passes the quantity check and
  // reaches the one on the amount.
  std::int64_t venta = sembrar_venta(base.db(), {jabon, suavizante, regalo}, {{0, 3, 20, 60}, {2, 1, 15, 0}}, 60);
  // $0.40 cobrados como $0: no hay nada que reembolsar ni saldo que bajar.
  std::int64_t redondeada = sembrar_venta(base.db(), {jabon, suavizante, regalo}, {{1, 1, 0.40, 0.40}}, 0);
  // One valid return first, so that the counts start above zero and only 2 of the 3 soaps remain
  // available for the cases below.
  base->registrar_devolucion(venta, {renglon(jabon, 1, 20)}, QStringLiteral("roto"), std::nullopt);
  long long devoluciones = contar_filas(base.db(), "devoluciones");
  long long movimientos = contar_filas(base.db(), "movimientos_caja");

  struct Caso {
    std::int64_t venta;
    std::vector<RenglonDevolucion> items;
    QString motivo;
    QString error;
  };
  // In the mixed case the soap line is valid and the softener is not in that sale: the good line
  // must not be written either. In the repeated case the first line takes the 2 soaps that remain,
  // so the second finds 0; checking each line by itself would have accepted both, 3 in total.
  const std::vector<Caso> casos = {
      {999, {renglon(jabon, 1, 20)}, QStringLiteral("roto"), QStringLiteral("La venta no existe.")},
      {venta, {}, QStringLiteral("roto"), QStringLiteral("Selecciona al menos un producto para devolver.")},
      {venta,
       {renglon(jabon, 1, 20)},
       QStringLiteral("   "),
       QStringLiteral("El motivo de la devolución es obligatorio.")},
      {venta,
       {renglon(jabon, 0, 20)},
       QStringLiteral("roto"),
       QStringLiteral("La cantidad a devolver debe ser mayor a cero.")},
      {venta,
       {renglon(jabon, 1, 20), renglon(suavizante, 1, 15, QStringLiteral("Suavizante"))},
       QStringLiteral("roto"),
       QStringLiteral("No puedes devolver 1 de 'Suavizante'. Disponible para devolución: 0")},
      // La misma variante dos veces en una devolución no pasa de lo disponible.
      {venta,
       {renglon(jabon, 2, 20, QStringLiteral("Jabón")), renglon(jabon, 1, 20, QStringLiteral("Jabón"))},
       QStringLiteral("roto"),
       QStringLiteral("No puedes devolver 1 de 'Jabón'. Disponible para devolución: 0")},
      {venta,
       {renglon(regalo, 1, 15)},
       QStringLiteral("roto"),
       QStringLiteral("El monto a reembolsar debe ser mayor a cero.")},
      {redondeada,
       {renglon(suavizante, 1, 0.40)},
       QStringLiteral("roto"),
       QStringLiteral("El monto a reembolsar debe ser mayor a cero.")},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.error.toStdString());
    // The message is compared in full, so changing a text or the order of the validations shows up
    // here.
    EXPECT_EQ(error_de([&] { base->registrar_devolucion(c.venta, c.items, c.motivo, QStringLiteral("caja1")); }),
              c.error);
  }
  EXPECT_EQ(contar_filas(base.db(), "devoluciones"), devoluciones);
  // The single detail row belongs to the return made before the cases.
  EXPECT_EQ(contar_filas(base.db(), "devolucion_detalle"), 1);
  EXPECT_EQ(contar_filas(base.db(), "movimientos_caja"), movimientos);
  // 10 + 1 from that first return; the rejected ones add nothing.
  EXPECT_EQ(base->conn().escalar("SELECT stock FROM variantes WHERE id = ?", {jabon}).entero(), 11);
  EXPECT_EQ(base->conn().escalar("SELECT stock FROM variantes WHERE id = ?", {suavizante}).entero(), 10);
  // A rejection must also close its transaction. Left open, it would drag later writes along with
  // it.
  EXPECT_FALSE(base->conn().en_transaccion());
}

TEST(DevolucionesReembolso, LaSalidaDeLaDevolucionBajaElCorte) {
  // The clock starts at 08:00 because the shift takes its opening time from it. The sale at 11:00
  // and the return at 12:00 then fall inside the shift.
  BaseTemporal base(QStringLiteral("2026-08-25 08:00:00"));
  std::int64_t turno = base->abrir_turno(QStringLiteral("caja1"), 100);
  std::int64_t jabon = sembrar_variante(base.db(), QStringLiteral("Jabón"), 0);
  base.fijar_hora(QStringLiteral("2026-08-25 12:00:00"));
  // Written by hand because sembrar_venta makes recibido equal to total − saldo. Here the client
  // handed over 50 for a sale of 40, and the difference matters for the expected cash.
  base->conn().ejecutar(
      "INSERT INTO ventas (fecha, total, costo_total, metodo_pago, recibido, saldo_pendiente) "
      "VALUES ('2026-08-25 11:00:00', 40, 0, 'Efectivo', 50, 0)");
  std::int64_t venta = base->conn().ultimo_id();
  base->conn().ejecutar(
      "INSERT INTO venta_detalle (venta_id, variante_id, nombre_producto, cantidad, precio_unitario, costo_unitario, "
      "subtotal) VALUES (?, ?, 'Jabón', 2, 20, 0, 40)",
      {venta, jabon});
  base->registrar_devolucion(venta, {renglon(jabon, 1, 20)}, QStringLiteral("roto"), QStringLiteral("caja1"));
  CorteCaja c = base->calcular_corte_caja(turno);
  EXPECT_DOUBLE_EQ(c.salidas_caja, 20);
  // 100 at opening + 40 sold − 20 returned = 120. The sale counts for its total and not for the 50
  // handed over; otherwise this would be 130.
  EXPECT_DOUBLE_EQ(c.monto_esperado, 120);
}

// Si la salida de caja no se puede escribir, no queda ni la devolución ni el stock repuesto.
TEST(DevolucionesReembolso, UnaFallaAlFinalRevierteTodo) {
  BaseTemporal base;
  std::int64_t jabon = sembrar_variante(base.db(), QStringLiteral("Jabón"), 4);
  std::int64_t venta = sembrar_venta(base.db(), {jabon}, {{0, 2, 20, 40}}, 40);
  // The trigger makes any insert into movimientos_caja fail. RAISE(ABORT) undoes only that
  // statement and leaves the transaction open, so it falls to registrar_devolucion to roll back
  // the rest.
  base->conn().ejecutar_guion(
      "CREATE TRIGGER sin_salidas BEFORE INSERT ON movimientos_caja BEGIN SELECT RAISE(ABORT, 'disco lleno'); END");
  EXPECT_THROW(base->registrar_devolucion(venta, {renglon(jabon, 1, 20)}, QStringLiteral("roto"), std::nullopt),
               ErrorBaseDatos);
  // The connection must be out of the transaction before the counts: inside it, rows not yet
  // committed would still be visible to these same queries.
  EXPECT_FALSE(base->conn().en_transaccion());
  EXPECT_EQ(contar_filas(base.db(), "devoluciones"), 0);
  EXPECT_EQ(contar_filas(base.db(), "devolucion_detalle"), 0);
  EXPECT_EQ(base->conn().escalar("SELECT stock FROM variantes WHERE id = ?", {jabon}).entero(), 4);
  // The units must be available again too, so the cashier can repeat the return once the failure
  // is gone.
  EXPECT_TRUE(base->cantidades_devueltas(venta).empty());
}

}  // namespace
}  // namespace bruvela
