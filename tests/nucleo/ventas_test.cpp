// Registro de ventas y órdenes de lavado: stock, totales, pagos, crédito y la lectura de vuelta.

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <functional>
#include <thread>

#include "soporte/base_temporal.h"
#include "soporte/candado_sqlite.h"
#include "soporte/esperar.h"

using bruvela::pruebas::error_de;

namespace bruvela {
namespace {

using pruebas::BaseTemporal;
using pruebas::contar_filas;

// Una base con un jabón (precio 10, costo 4) de stock dado y el servicio por kilo de fábrica.
struct Tienda {
  // Each Tienda owns its database, so a test can create several with independent stock and sales.
  BaseTemporal base;
  std::int64_t producto = 0, variante = 0, servicio = 0;

  // With contado false the variant does not control stock, and a sale neither checks it nor lowers
  // it.
  explicit Tienda(long long stock = 5, bool contado = true) {
    DatosProducto p;
    p.nombre = QStringLiteral("Jabón");
    p.categoria = QStringLiteral("Insumos");
    p.precio_costo = 4;
    p.precio_venta = 10;
    producto = base->agregar_producto_con_variantes(
        p, {{.tamano = "Barra", .stock = stock, .stock_minimo = 1, .controla_stock = contado}});
    variante = base->listar_variantes_producto(producto).front().entero("id");
    servicio = base->servicio_base()->entero("id");
  }
  Database& db() { return base.db(); }
  // Price and cost repeat those of the constructor because a cart line carries its own copies. The
  // quantity is a double so that tests can also pass 1.5 or -1 pieces.
  RenglonCarrito jabon(double cantidad) const {
    return {.variante_id = variante,
            .producto_id = producto,
            .nombre = "Jabón",
            .variante_desc = "Barra",
            .cantidad = cantidad,
            .precio_unitario = 10,
            .costo_unitario = 4,
            .categoria = "Insumos"};
  }
  // The line carries servicio_id and no variante_id, which is why it never touches stock.
  RenglonCarrito kilos(double kg, double precio = 25) const {
    return {.servicio_id = servicio,
            .nombre = "Lavado por kilo",
            .cantidad = kg,
            .precio_unitario = precio,
            .costo_unitario = 8};
  }
  // Reads the row again on each call, so it reflects what the last sale actually left stored.
  long long stock() { return base->obtener_variante(variante)->entero("stock"); }
  // A limit of 0 means that the client has no credit limit. The id has to be read on the same
  // connection, right after the insert.
  std::int64_t cliente(double limite = 0) {
    base->conn().ejecutar("INSERT INTO clientes (nombre, telefono, limite_credito) VALUES ('Rosa Díaz', '555', ?)",
                          {limite});
    return base->conn().ultimo_id();
  }
};

TEST(RegistrarVenta, GuardaVentaRenglonesYStock) {
  Tienda t;
  // The sale receives just the user name 'ana'; this row is where the full name checked below
  // comes from.
  t.db().conn().ejecutar(
      "INSERT INTO empleados (usuario, password_hash, nombre_completo) VALUES ('ana', 'x', 'Ana López Ruiz')");
  // With this promotion, two soaps of 10 are charged as one.
  t.db().agregar_promocion_producto(t.producto, "2X1");
  RenglonCarrito servicio = t.kilos(3.5);
  // Who attended a line is independent of the user who registers the sale, 'ana' in this case.
  servicio.empleado_atendio = QStringLiteral("luis");
  std::int64_t id = t.db().registrar_venta({t.jabon(2), servicio}, "Efectivo", QStringLiteral("Mostrador"), 200.0,
                                           QStringLiteral("ana"));
  // Both pieces leave the stock, 5 - 2 = 3, even though one of them was free.
  EXPECT_EQ(t.stock(), 3);

  VentaConDetalle v = t.db().obtener_venta(id);
  ASSERT_TRUE(v.existe());
  // 2x1: 10 + 87.5 = 97.5, que sube a 98.
  EXPECT_DOUBLE_EQ(v.venta.real("total"), 98);
  // The cost also counts the free piece: 8 for the soaps plus 28 for the kilos, 36.
  EXPECT_DOUBLE_EQ(v.venta.real("costo_total"), 2 * 4 + 3.5 * 8);
  // The list prices add up to 20 + 87.5 = 107.5, so the stored discount is 9.5: the 10 of the
  // promotion minus the 0.50 that rounding added.
  EXPECT_DOUBLE_EQ(v.venta.real("descuento_monto"), 107.5 - 98);
  EXPECT_DOUBLE_EQ(v.venta.real("cambio"), 102);
  EXPECT_DOUBLE_EQ(v.venta.real("saldo_pendiente"), 0);
  // A sale paid at the counter has no order state and no delivery date; those belong to laundry
  // orders.
  EXPECT_TRUE(v.venta.es_nulo("estado_pedido"));
  EXPECT_TRUE(v.venta.es_nulo("fecha_entrega"));
  // The date comes from the test clock, not from the machine.
  EXPECT_EQ(v.venta.texto("fecha"), QStringLiteral("2026-08-25 18:00:00"));
  EXPECT_EQ(v.venta.texto("cliente"), QStringLiteral("Mostrador"));
  EXPECT_EQ(v.venta.texto("empleado_usuario"), QStringLiteral("ana"));
  EXPECT_EQ(v.venta.texto("empleado_nombre_completo"), QStringLiteral("Ana López Ruiz"));

  ASSERT_EQ(v.detalle.size(), 2u);
  EXPECT_EQ(v.detalle[0].entero("variante_id"), t.variante);
  // Pieces are stored as integers and kilos as reals in the same column, and reading must keep
  // that difference.
  EXPECT_TRUE(v.detalle[0].valor("cantidad").es_entero());
  EXPECT_DOUBLE_EQ(v.detalle[0].real("precio_unitario"), 10);  // el de lista, aunque rigió el 2x1
  EXPECT_DOUBLE_EQ(v.detalle[0].real("subtotal"), 10);
  EXPECT_EQ(v.detalle[0].texto("variante_desc"), QStringLiteral("Barra"));
  EXPECT_TRUE(v.detalle[1].es_nulo("variante_id"));
  EXPECT_EQ(v.detalle[1].entero("servicio_id"), t.servicio);
  EXPECT_EQ(v.detalle[1].texto("empleado_atendio"), QStringLiteral("luis"));
  EXPECT_TRUE(v.detalle[1].valor("cantidad").es_real());
  EXPECT_DOUBLE_EQ(v.detalle[1].real("cantidad"), 3.5);
  EXPECT_DOUBLE_EQ(v.detalle[1].real("subtotal"), 87.5);

  // El descuento del cliente va renglón por renglón y se guarda el porcentaje.
  std::int64_t con_desc = t.db().registrar_venta({t.kilos(3.5)}, "Tarjeta", std::nullopt, std::nullopt, std::nullopt,
                                                 {.descuento_porcentaje = 10});
  v = t.db().obtener_venta(con_desc);
  // 87.50 less 10 % is 78.75, and the total goes up to 79. Rounding to whole pesos applies to the
  // total, not to the line.
  EXPECT_DOUBLE_EQ(v.detalle[0].real("subtotal"), 78.75);
  EXPECT_DOUBLE_EQ(v.venta.real("total"), 79);
  EXPECT_EQ(v.venta.entero("descuento_porcentaje"), 10);
  // With no amount received there is nothing to compute the change from, so both stay null instead
  // of becoming zero.
  EXPECT_TRUE(v.venta.es_nulo("recibido"));
  EXPECT_TRUE(v.venta.es_nulo("cambio"));
  EXPECT_TRUE(v.venta.es_nulo("empleado_nombre_completo"));
}

TEST(RegistrarVenta, TotalEnPesosEnterosCentavosPrimero) {
  struct Caso {
    const char* nombre;
    std::vector<std::pair<double, double>> renglones;  // kilos, precio
    double total;
    // The sum before rounding minus the total, so it is negative when rounding goes up: 90.55 - 91
    // = -0.45.
    double descuento_monto;
  };
  // The second case fixes the order of the roundings. In binary, 2.3 * 25 falls just below 57.5,
  // so rounding straight to pesos would give 57; rounding first to centavos gives 57.50, and then
  // 58.
  const std::vector<Caso> casos = {
      {"45.25 + 45.30 = 90.55 sube a 91", {{1, 45.25}, {1, 45.30}}, 91, 90.55 - 91},
      {"2.3 kg a 25 da 57.4999…: cuenta como 57.50 y sube a 58", {{2.3, 25}}, 58, 2.3 * 25 - 58},
      {"57.49 baja a 57", {{1, 57.49}}, 57, 57.49 - 57},
      {"exacto no cambia", {{2, 30}}, 60, 0},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    Tienda t;
    std::vector<RenglonCarrito> carrito;
    for (auto [kg, precio] : c.renglones) carrito.push_back(t.kilos(kg, precio));
    auto v = t.db().obtener_venta(t.db().registrar_venta(carrito, "Efectivo", std::nullopt, 100.0, std::nullopt));
    EXPECT_DOUBLE_EQ(v.venta.real("total"), c.total);
    // The difference carries binary rounding error, hence the tolerance instead of an exact
    // comparison.
    EXPECT_NEAR(v.venta.real("descuento_monto"), c.descuento_monto, 1e-9);
    EXPECT_DOUBLE_EQ(v.venta.real("cambio"), 100 - c.total);
  }
}

TEST(RegistrarVenta, RechazosNoEscribenNada) {
  Tienda t(2);
  std::int64_t cli = t.cliente();
  // A soap line whose variant does not exist; the changed name shows that the message takes it
  // from the cart line.
  RenglonCarrito fantasma = t.jabon(1);
  fantasma.variante_id = 999;
  fantasma.nombre = QStringLiteral("Fantasma");
  struct Caso {
    std::vector<RenglonCarrito> carrito;
    QString metodo;
    std::optional<double> recibido;
    OpcionesVenta op;
    QString mensaje;
  };
  // The rows share one Tienda with 2 soaps in stock, so a rejected sale that wrote anything would
  // alter the later ones and the counts at the end. Several carts put a good line before or after
  // the bad one, since one bad line has to stop the whole sale. The NaN row matters because every
  // ordered comparison with NaN is false: a check written as "cantidad <= 0" would let it through.
  const std::vector<Caso> casos = {
      {{}, "Efectivo", 10, {}, "El carrito está vacío."},
      {{t.jabon(1)},
       "Efectivo",
       10,
       {.descuento_porcentaje = 101},
       "El porcentaje de descuento debe estar entre 0 y 100."},
      {{t.jabon(1)},
       "Efectivo",
       10,
       {.descuento_porcentaje = -1},
       "El porcentaje de descuento debe estar entre 0 y 100."},
      {{t.jabon(1)},
       "Apartado",
       10,
       {.fecha_entrega = "2026-08-27 18:00"},
       "Debes elegir un cliente registrado para una orden de lavado."},
      {{t.jabon(1)},
       "Apartado",
       10,
       {.cliente_id = cli, .fecha_entrega = "  "},
       "Una orden de lavado necesita una fecha de entrega."},
      {{t.jabon(1), t.kilos(0)}, "Efectivo", 100, {}, "La cantidad de 'Lavado por kilo' debe ser mayor a cero."},
      {{t.jabon(-1)}, "Efectivo", 100, {}, "La cantidad de 'Jabón' debe ser mayor a cero."},
      {{t.kilos(std::nan(""))}, "Efectivo", 100, {}, "La cantidad de 'Lavado por kilo' debe ser mayor a cero."},
      {{t.kilos(1), fantasma}, "Efectivo", 100, {}, "El producto 'Fantasma' ya no existe."},
      {{t.jabon(3)}, "Efectivo", 100, {}, "Stock insuficiente para 'Jabón'. Disponible: 2, solicitado: 3"},
      {{t.jabon(1.5)}, "Efectivo", 100, {}, "La cantidad de 'Jabón' debe ser un número entero de piezas."},
      {{t.jabon(1)},
       "Apartado",
       std::nullopt,
       {.cliente_id = cli, .fecha_entrega = "2026-08-27"},
       "El monto que abona debe ser mayor a cero."},
      {{t.jabon(1)},
       "Apartado",
       0,
       {.cliente_id = cli, .fecha_entrega = "2026-08-27"},
       "El monto que abona debe ser mayor a cero."},
      {{t.jabon(1), t.kilos(1)}, "Efectivo", 34.99, {}, "El monto recibido es menor al total de la venta."},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.mensaje.toStdString());
    // error_de turns the exception into its message, so each row also fixes which validation
    // speaks first.
    EXPECT_EQ(error_de([&] { t.db().registrar_venta(c.carrito, c.metodo, std::nullopt, c.recibido, "ana", c.op); }),
              c.mensaje);
  }
  // Counted after the whole table, before the sale that is accepted below.
  EXPECT_EQ(contar_filas(t.db(), "ventas"), 0);
  EXPECT_EQ(contar_filas(t.db(), "venta_detalle"), 0);
  EXPECT_EQ(t.stock(), 2);
  // Recibido igual al total (dentro del centavo) sí alcanza.
  EXPECT_NO_THROW(t.db().registrar_venta({t.jabon(1), t.kilos(1)}, "Efectivo", std::nullopt, 34.999, std::nullopt));
}

TEST(RegistrarVenta, StockSeRevisaPorVarianteSumandoRenglones) {
  Tienda t(1);
  // Dos renglones de la última pieza: el segundo ya no cabe.
  EXPECT_EQ(error_de([&] {
              // Each line asks for 1 and would fit alone; the message says 2 because requests for
              // the same variant are added up, even with a service between them.
              t.db().registrar_venta({t.jabon(1), t.kilos(1), t.jabon(1)}, "Efectivo", std::nullopt, std::nullopt,
                                     std::nullopt);
            }),
            QStringLiteral("Stock insuficiente para 'Jabón'. Disponible: 1, solicitado: 2"));
  EXPECT_EQ(t.stock(), 1);
  EXPECT_EQ(contar_filas(t.db(), "ventas"), 0);

  // The same two lines with two pieces in stock do fit and leave exactly zero.
  Tienda dos(2);
  dos.db().registrar_venta({dos.jabon(1), dos.jabon(1)}, "Efectivo", std::nullopt, std::nullopt, std::nullopt);
  EXPECT_EQ(dos.stock(), 0);
}

TEST(RegistrarVenta, SinStockPermitidoYVariantesSinContar) {
  Tienda t(2);
  // Selling 3 with 2 in stock leaves 0 and not -1: the permission lets the sale through, but the
  // stock does not go below zero.
  t.db().registrar_venta({t.jabon(3)}, "Efectivo", std::nullopt, std::nullopt, std::nullopt,
                         {.permitir_sin_stock = true});
  EXPECT_EQ(t.stock(), 0);
  Tienda u(3);
  // The floor also holds when the lines are split: 3 - 2 = 1, and the second line of 2 stops at 0.
  u.db().registrar_venta({u.jabon(2), u.jabon(2)}, "Efectivo", std::nullopt, std::nullopt, std::nullopt,
                         {.permitir_sin_stock = true});
  EXPECT_EQ(u.stock(), 0);

  // Stock 0 and 50 pieces sold without any permission: a variant that does not control stock is
  // not checked, and its figure stays as it was.
  Tienda libre(0, false);
  libre.db().registrar_venta({libre.jabon(50)}, "Efectivo", std::nullopt, std::nullopt, std::nullopt);
  EXPECT_EQ(libre.stock(), 0);
  EXPECT_EQ(contar_filas(libre.db(), "ventas"), 1);
}

TEST(RegistrarVenta, OrdenesDeLavadoYLimiteDeCredito) {
  Tienda t;
  std::int64_t cli = t.cliente();
  OpcionesVenta orden{.cliente_id = cli, .fecha_entrega = "2026-08-27 18:00", .instrucciones = "  sin suavizante  "};
  // Ten kilos at 25 are 250 and the client leaves 100. In an order the payment may fall short; the
  // negative change and the pending balance express the same 150.
  auto v = t.db().obtener_venta(t.db().registrar_venta({t.kilos(10)}, "Apartado", "Rosa Díaz", 100.0, "ana", orden));
  EXPECT_DOUBLE_EQ(v.venta.real("total"), 250);
  EXPECT_DOUBLE_EQ(v.venta.real("recibido"), 100);
  EXPECT_DOUBLE_EQ(v.venta.real("cambio"), -150);
  EXPECT_DOUBLE_EQ(v.venta.real("saldo_pendiente"), 150);
  // An order is born in this state without the caller asking for it.
  EXPECT_EQ(v.venta.texto("estado_pedido"), QStringLiteral("Recibido"));
  EXPECT_EQ(v.venta.texto("fecha_entrega"), QStringLiteral("2026-08-27 18:00"));
  EXPECT_EQ(v.venta.texto("instrucciones"), QStringLiteral("sin suavizante"));
  EXPECT_EQ(v.venta.entero("cliente_id"), cli);

  // Instructions made of blanks alone are stored as null, not as an empty text.
  orden.instrucciones = QStringLiteral("   ");
  // Paying 300 for 250 gives 50 in change, and the balance stops at 0 instead of becoming -50.
  v = t.db().obtener_venta(t.db().registrar_venta({t.kilos(10)}, "Apartado", "Rosa Díaz", 300.0, "ana", orden));
  EXPECT_DOUBLE_EQ(v.venta.real("saldo_pendiente"), 0);
  EXPECT_DOUBLE_EQ(v.venta.real("cambio"), 50);
  EXPECT_TRUE(v.venta.es_nulo("instrucciones"));

  // Límite 500, ya debe 400.
  Tienda c;
  std::int64_t deudor = c.cliente(500);
  OpcionesVenta o{.cliente_id = deudor, .fecha_entrega = "2026-08-27"};
  c.db().registrar_venta({c.kilos(20)}, "Apartado", "Rosa", 100.0, "ana", o);  // 500 − 100 = 400
  // The new order would leave 250 - 100 = 150 more, so 400 + 150 = 550 goes over the limit. The
  // message takes the available credit from the debt before this sale: 500 - 400 = 100.
  EXPECT_EQ(
      error_de([&] { c.db().registrar_venta({c.kilos(10)}, "Apartado", "Rosa", 100.0, "ana", o); }),
      QStringLiteral("Esta venta dejaría al cliente debiendo $550.00, por arriba de su límite de crédito ($500.00). "
                     "Ya debe $400.00; le quedan $100.00 disponibles de crédito."));
  EXPECT_EQ(contar_filas(c.db(), "ventas"), 1);
  EXPECT_NO_THROW(c.db().registrar_venta({c.kilos(10)}, "Apartado", "Rosa", 150.0, "ana", o));  // 400 + 100 = 500
  // With the check turned off the same client can go over: the debt of 500 grows by 250 - 50 =
  // 200.
  o.respetar_limite_credito = false;
  EXPECT_NO_THROW(c.db().registrar_venta({c.kilos(10)}, "Apartado", "Rosa", 50.0, "ana", o));
  // Sin límite (0) no se revisa.
  std::int64_t sin_limite = c.cliente(0);
  // A hundred kilos are 2500, so paying 1 leaves 2499 owed and it is still accepted.
  EXPECT_NO_THROW(c.db().registrar_venta({c.kilos(100)}, "Apartado", "Otra", 1.0, "ana",
                                         {.cliente_id = sin_limite, .fecha_entrega = "2026-08-27"}));
}

// El límite de crédito tolera un centavo: con límite de $500, quedar debiendo $500.01 pasa y $500.02 no.
TEST(RegistrarVenta, LimiteDeCreditoConUnCentavoDeHolgura) {
  struct Caso {
    double anticipo;  // de una orden de $600
    QString error;    // vacío: se acepta
  };
  // The debt left by each deposit is 500.00, 500.01 and 500.02 in turn; the middle one uses up the
  // margin and the last one passes it.
  const Caso casos[] = {
      {100.00, QString()},
      {99.99, QString()},
      {99.98, QStringLiteral("Esta venta dejaría al cliente debiendo $500.02, por arriba de su límite de crédito "
                             "($500.00). Ya debe $0.00; le quedan $500.00 disponibles de crédito.")},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.anticipo);
    // A new database for each case, because the debt of an accepted order would add to the next
    // one.
    Tienda t;
    std::int64_t cli = t.cliente(500);
    // error_de returns "(sin error)" when nothing is thrown, so an accepted case is compared with
    // that text.
    EXPECT_EQ(error_de([&] {
                t.db().registrar_venta({t.kilos(24)}, "Apartado", "Rosa", c.anticipo, "ana",
                                       {.cliente_id = cli, .fecha_entrega = "2026-08-27"});
              }),
              c.error.isEmpty() ? QStringLiteral("(sin error)") : c.error);
    EXPECT_EQ(contar_filas(t.db(), "ventas"), c.error.isEmpty() ? 1 : 0);
  }
}

TEST(RegistrarVenta, PreciosFijosIgnoranPromocionesYRedondeanACentavos) {
  Tienda t(10);
  t.db().agregar_promocion_producto(t.producto, "2X1");
  RenglonCarrito r = t.jabon(3);
  r.precio_unitario = 33.333;
  // 3 * 33.333 = 99.999, which is stored as 100.00. With the 2x1 two pieces would be charged,
  // 66.67, and the 20 % would lower it further, so a subtotal of 100 shows that neither was
  // applied.
  auto v = t.db().obtener_venta(t.db().registrar_venta({r}, "Efectivo", std::nullopt, std::nullopt, std::nullopt,
                                                       {.descuento_porcentaje = 20, .precios_fijos = true}));
  EXPECT_DOUBLE_EQ(v.detalle[0].real("subtotal"), 100.0);
  EXPECT_DOUBLE_EQ(v.venta.real("total"), 100);
}

TEST(RegistrarVenta, FallaDeLaBaseDeshaceTodo) {
  Tienda t(5);
  // The cart checks do not detect this id; the database rejects it when the line is written, by
  // which time the sale has work to undo.
  RenglonCarrito servicio_borrado = t.kilos(1);
  servicio_borrado.servicio_id = 999;  // clave foránea rota, después del renglón de jabón
  EXPECT_THROW(
      t.db().registrar_venta({t.jabon(2), servicio_borrado}, "Efectivo", std::nullopt, std::nullopt, std::nullopt),
      ErrorBaseDatos);
  // Without the rollback the soaps would already have left and 3 would remain.
  EXPECT_EQ(t.stock(), 5);
  EXPECT_EQ(contar_filas(t.db(), "ventas"), 0);
  EXPECT_EQ(contar_filas(t.db(), "venta_detalle"), 0);
  // A transaction left open would get in the way of the next sale on this connection.
  EXPECT_FALSE(t.db().conn().en_transaccion());
}

TEST(RegistrarVenta, DosConexionesVendenLaUltimaPieza) {
  // The starting stock does not matter, since each round sets it back to 1.
  Tienda t(0);
  // Varias rondas: en cada una las dos ventas esperan el candado a la vez y compiten al soltarse.
  for (int ronda = 0; ronda < 5; ++ronda) {
    SCOPED_TRACE(ronda);
    t.db().conn().ejecutar("UPDATE variantes SET stock = 1 WHERE id = ?", {t.variante});
    pruebas::EsperasDelCandado esperas;  // antes de abrir las conexiones que van a esperar
    // Three connections to the same file: one holds the lock and the other two sell, one per
    // thread, so neither thread shares its connection.
    auto candado = t.base.abrir_otra();
    auto caja = t.base.abrir_otra();
    auto telefono = t.base.abrir_otra();
    // This open transaction makes both sales wait before they can read the stock and write.
    candado->conn().comenzar();

    // Both threads increment it while the main one reads it, so it has to be atomic.
    std::atomic<int> terminadas{0};
    // Each thread writes to its own element, and the main thread reads them after join.
    QString resultados[2];
    // The exception is caught inside the function because one that leaves a std::thread terminates
    // the whole program.
    auto vender = [&](Database& db, QString& resultado) {
      try {
        db.registrar_venta({t.jabon(1)}, "Efectivo", std::nullopt, std::nullopt, std::nullopt);
        resultado = QStringLiteral("ok");
      } catch (const std::exception& e) {
        resultado = mensaje_de(e);
      }
      ++terminadas;
    };
    // std::thread copies its arguments; std::ref passes the real connection and the real result
    // text.
    std::thread a(vender, std::ref(*caja), std::ref(resultados[0]));
    std::thread b(vender, std::ref(*telefono), std::ref(resultados[1]));
    // El candado se suelta cuando las dos ya lo esperan, no antes.
    EXPECT_TRUE(pruebas::esperar([&] { return esperas.esperando() == 2 || terminadas == 2; }));
    // If both sales ended early, the wait above finishes without running out its time and this
    // check reports it. It must not be a fatal check: returning here would destroy threads not yet
    // joined, which terminates the program.
    EXPECT_EQ(esperas.esperando(), 2);
    candado->conn().rollback();
    a.join();
    b.join();

    // Which one wins is left open; what is required is one sale and one rejection. The loser reads
    // 0 available, which proves that it checked the stock after the winner had committed.
    QStringList r{resultados[0], resultados[1]};
    EXPECT_EQ(r.count("ok"), 1) << r.join(" | ").toStdString();
    EXPECT_EQ(r.count("Stock insuficiente para 'Jabón'. Disponible: 0, solicitado: 1"), 1)
        << r.join(" | ").toStdString();
    EXPECT_EQ(t.stock(), 0);
  }
  // One sale for each of the five rounds, so the rejected ones left no row behind.
  EXPECT_EQ(contar_filas(t.db(), "ventas"), 5);
}

TEST(Ventas, LecturaEHistoriales) {
  Tienda t;
  // An unknown id gives an empty result that existe() detects; it does not throw.
  VentaConDetalle nada = t.db().obtener_venta(12345);
  EXPECT_FALSE(nada.existe());
  EXPECT_TRUE(nada.detalle.empty());

  std::int64_t cli = t.cliente();
  std::vector<std::int64_t> ids;
  for (const char* momento :
       {"2026-08-23 09:00:00", "2026-08-24 23:59:59", "2026-08-25 00:00:00", "2026-08-26 12:00:00"}) {
    // Moving the clock gives each sale its own date. Two of them fall on either side of midnight
    // to test the edges of the range.
    t.base.fijar_hora(momento);
    ids.push_back(
        t.db().registrar_venta({t.kilos(1)}, "Efectivo", "Rosa Díaz", std::nullopt, std::nullopt, {.cliente_id = cli}));
  }
  t.db().registrar_venta({t.kilos(2)}, "Efectivo", "Rosa Díaz", std::nullopt, std::nullopt);  // mismo nombre, sin id

  // Reduces the rows to their ids without sorting them, so the comparisons below also check the
  // order.
  auto lista = [](const std::vector<Fila>& filas) {
    std::vector<std::int64_t> v;
    for (const Fila& f : filas) v.push_back(f.entero("id"));
    return v;
  };
  // Both ends are included as whole days: the sale at 23:59:59 on the 24th and the one at 00:00:00
  // on the 25th are in, newest first.
  EXPECT_EQ(lista(t.db().historial_ventas("2026-08-24", "2026-08-25")), (std::vector<std::int64_t>{ids[2], ids[1]}));
  // With no start date the range reaches back to the first sale, and with no dates at all the five
  // come back.
  EXPECT_EQ(lista(t.db().historial_ventas(std::nullopt, "2026-08-24")), (std::vector<std::int64_t>{ids[1], ids[0]}));
  EXPECT_EQ(t.db().historial_ventas().size(), 5u);

  // The limit of 2 shortens the list but not the figures, which cover the client's four purchases:
  // 4 * 25 = 100. The fifth sale has the same name but no client id, so it does not count.
  HistorialCliente h = t.db().historial_compras_cliente(cli, 2);
  EXPECT_EQ(lista(h.ventas), (std::vector<std::int64_t>{ids[3], ids[2]}));
  EXPECT_EQ(h.num_compras, 4);
  EXPECT_DOUBLE_EQ(h.total_gastado, 4 * 25);
  // A client that does not exist gives zeros and not an error.
  HistorialCliente vacio = t.db().historial_compras_cliente(999);
  EXPECT_EQ(vacio.num_compras, 0);
  EXPECT_DOUBLE_EQ(vacio.total_gastado, 0);
}

}  // namespace
}  // namespace bruvela
