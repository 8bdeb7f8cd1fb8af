// Registrar una compra: sube el stock, actualiza el costo del producto y deja movimientos de entrada.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "soporte/base_temporal.h"

using bruvela::pruebas::mensaje_validacion;

using namespace bruvela;
using bruvela::pruebas::BaseTemporal;
using bruvela::pruebas::contar_filas;

namespace {

// Tests registrar_compra by comparing the tables before and after: the purchase and its detail,
// the stock of each variant, the product cost and the inventory movements. All of these writes
// belong to one operation, so a rejected or interrupted purchase must leave none of them. The
// fixture creates its supplier while it is being built, and therefore needs base and db declared
// first. Products and variants are inserted by direct SQL, with starting values chosen so that
// each change can be told apart. The last test covers listing purchases by date and supplier.
class Compras : public ::testing::Test {
 protected:
  BaseTemporal base;
  Database& db = base.db();
  std::int64_t proveedor = db.agregar_proveedor({.nombre = QStringLiteral("Jabones del Norte")});

  std::int64_t producto(const char* nombre, double costo) {
    db.conn().ejecutar(
        "INSERT INTO productos (nombre, categoria, precio_costo, precio_venta) VALUES (?, 'Insumos', ?, ?)",
        {nombre, costo, costo * 2});
    return db.conn().ultimo_id();
  }
  // controla fills both the counting flag and the alert flag, hence its appearing twice among the
  // values. costo_propio stays empty unless the variant has a cost of its own.
  std::int64_t variante(std::int64_t producto_id, const char* tamano, int stock, bool controla = true,
                        std::optional<double> costo_propio = std::nullopt) {
    db.conn().ejecutar(
        "INSERT INTO variantes (producto_id, tamano, stock, stock_minimo, controla_stock, alerta_stock, precio_costo) "
        "VALUES (?, ?, ?, 5, ?, ?, ?)",
        {producto_id, tamano, stock, controla, controla, costo_propio});
    return db.conn().ultimo_id();
  }
  // Reads a single value straight from the table, so the checks do not depend on the Database
  // queries being tested.
  Valor en(const char* sql, const Valor& id) { return db.conn().escalar(sql, {id}); }
};

}  // namespace

TEST_F(Compras, DiezPiezasADoceCincuenta) {
  auto p = producto("Detergente", 9.0);
  auto v = variante(p, "1 kg", 4);
  // The item gives variant, product, name, description, quantity and unit cost, in that order. 10
  // x 12.50 makes the 125.0 expected below, and stock goes from 4 to 14.
  auto id = db.registrar_compra(proveedor, {{v, p, QStringLiteral("Detergente"), QStringLiteral("1 kg"), 10, 12.50}},
                                QStringLiteral("ana"), QStringLiteral("  factura 77  "));

  EXPECT_EQ(en("SELECT stock FROM variantes WHERE id = ?", v).entero(), 14);
  // The last cost paid replaces the old one. A weighted average would give (4 x 9.0 + 10 x 12.50)
  // / 14 = 11.5.
  EXPECT_DOUBLE_EQ(en("SELECT precio_costo FROM productos WHERE id = ?", p).real(), 12.50);

  auto c = db.obtener_compra(id);
  ASSERT_TRUE(c.compra);
  EXPECT_DOUBLE_EQ(c.compra->real("total"), 125.0);
  EXPECT_EQ(c.compra->texto("nombre_proveedor"), QStringLiteral("Jabones del Norte"));
  EXPECT_EQ(c.compra->texto("notas"), QStringLiteral("factura 77"));
  EXPECT_EQ(c.compra->texto("fecha"), QStringLiteral("2026-08-25 18:00:00"));
  EXPECT_EQ(c.compra->texto("empleado_usuario"), QStringLiteral("ana"));
  ASSERT_EQ(c.detalle.size(), 1u);
  EXPECT_EQ(c.detalle[0].entero("cantidad"), 10);
  EXPECT_DOUBLE_EQ(c.detalle[0].real("subtotal"), 125.0);
  EXPECT_EQ(c.detalle[0].texto("variante_desc"), QStringLiteral("1 kg"));

  auto movs = db.conn().consultar("SELECT * FROM movimientos_inventario");
  ASSERT_EQ(movs.size(), 1u);
  EXPECT_EQ(movs[0].texto("tipo"), QStringLiteral("ENTRADA"));
  EXPECT_EQ(movs[0].entero("variante_id"), v);
  EXPECT_EQ(movs[0].entero("cantidad"), 10);
  EXPECT_EQ(movs[0].texto("nombre_producto"), QStringLiteral("Detergente"));
  // The reason includes the purchase's own id, so the purchase has to be inserted before its
  // movements.
  EXPECT_EQ(movs[0].texto("motivo"), QStringLiteral("Compra a 'Jabones del Norte' (folio #%1)").arg(id));
  EXPECT_EQ(movs[0].texto("empleado_usuario"), QStringLiteral("ana"));
  // Las compras no escriben auditoría.
  EXPECT_EQ(contar_filas(db, "auditoria"), 0);
}

TEST_F(Compras, EfectosSegunElTipoDeVarianteYElCosto) {
  auto p = producto("Suavizante", 5.0);
  auto sin_stock = variante(p, "Granel", 0, false);
  auto con_costo_propio = variante(p, "2 L", 1, true, 30.0);
  // Two items of the same product at different costs: 3 x 10.0 + 2 x 11.0 = 52.0 in total.
  db.registrar_compra(proveedor, {{sin_stock, p, QStringLiteral("Suavizante"), QStringLiteral("Granel"), 3, 10.0},
                                  {con_costo_propio, p, QStringLiteral("Suavizante"), QStringLiteral("2 L"), 2, 11.0}});
  // La variante que no cuenta stock sigue en 0 pero deja su movimiento.
  EXPECT_EQ(en("SELECT stock FROM variantes WHERE id = ?", sin_stock).entero(), 0);
  EXPECT_EQ(en("SELECT COUNT(*) FROM movimientos_inventario WHERE variante_id = ?", sin_stock).entero(), 1);
  EXPECT_EQ(en("SELECT stock FROM variantes WHERE id = ?", con_costo_propio).entero(), 3);
  // El último renglón del producto deja su costo; el costo propio de la variante no cambia.
  EXPECT_DOUBLE_EQ(en("SELECT precio_costo FROM productos WHERE id = ?", p).real(), 11.0);
  EXPECT_DOUBLE_EQ(en("SELECT precio_costo FROM variantes WHERE id = ?", con_costo_propio).real(), 30.0);
  // The query has no WHERE, which works only while this is the single purchase stored; it has to
  // stay ahead of the next ones.
  EXPECT_DOUBLE_EQ(db.conn().escalar("SELECT total FROM compras").real(), 52.0);

  // El costo va al producto de la variante guardada, aunque el renglón traiga otro producto.
  db.registrar_compra(proveedor, {{sin_stock, 9999, QStringLiteral("Suavizante"), QStringLiteral("Granel"), 1, 12.0}});
  EXPECT_DOUBLE_EQ(en("SELECT precio_costo FROM productos WHERE id = ?", p).real(), 12.0);

  // Turning off the cost update affects only the cost: the product stays at 12.0 despite the 99.0
  // paid, while stock still rises from 3 to 4.
  db.registrar_compra(proveedor, {{con_costo_propio, p, QStringLiteral("Suavizante"), QStringLiteral("2 L"), 1, 99.0}},
                      std::nullopt, QString(), /*actualizar_costo=*/false);
  EXPECT_DOUBLE_EQ(en("SELECT precio_costo FROM productos WHERE id = ?", p).real(), 12.0);
  EXPECT_EQ(en("SELECT stock FROM variantes WHERE id = ?", con_costo_propio).entero(), 4);
}

TEST_F(Compras, RechazosNoEscribenNada) {
  auto p = producto("Cloro", 7.0);
  auto v = variante(p, "1 L", 2);
  // A retired supplier cannot receive purchases, although a purchase list still accepts one.
  auto retirado = db.agregar_proveedor({.nombre = QStringLiteral("Viejo")});
  db.eliminar_proveedor(retirado);
  RenglonCompra bueno{v, p, QStringLiteral("Cloro"), QStringLiteral("1 L"), 5, 7.5};
  // Builds a purchase with a valid item followed by a variation of it. Anything written for the
  // first item before the second is rejected would show in the final counts. A variante_id of 0
  // keeps the valid variant.
  auto con = [&](std::int64_t cantidad, double costo, std::int64_t variante_id = 0) {
    RenglonCompra r = bueno;
    r.cantidad = cantidad;
    r.costo_unitario = costo;
    if (variante_id) r.variante_id = variante_id;
    return std::vector<RenglonCompra>{bueno, r};  // el malo va después de uno bueno
  };
  // The NaN case matters because every ordered comparison with NaN is false: a plain test for cost
  // below zero would let it through.
  struct Caso {
    std::int64_t proveedor_id;
    std::vector<RenglonCompra> items;
    std::string mensaje;
  } casos[] = {
      {retirado, {bueno}, "El proveedor seleccionado no existe."},
      {12345, {bueno}, "El proveedor seleccionado no existe."},
      {proveedor, {}, "Agrega al menos un producto a la compra."},
      {proveedor, con(0, 7.5), "La cantidad de 'Cloro' debe ser mayor a cero."},
      {proveedor, con(-3, 7.5), "La cantidad de 'Cloro' debe ser mayor a cero."},
      {proveedor, con(1, -0.01), "El costo de 'Cloro' no puede ser negativo."},
      {proveedor, con(1, std::nan("")), "El costo de 'Cloro' no puede ser negativo."},
      {proveedor, con(1, 7.5, 9999), "'Cloro' ya no existe en el inventario."},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.mensaje);
    EXPECT_EQ(mensaje_validacion([&] { db.registrar_compra(c.proveedor_id, c.items); }), c.mensaje);
  }
  EXPECT_EQ(contar_filas(db, "compras"), 0);
  EXPECT_EQ(contar_filas(db, "compra_detalle"), 0);
  EXPECT_EQ(contar_filas(db, "movimientos_inventario"), 0);
  // The valid item alone would have raised stock from 2 to 7 and the cost from 7.0 to 7.5.
  EXPECT_EQ(en("SELECT stock FROM variantes WHERE id = ?", v).entero(), 2);
  EXPECT_DOUBLE_EQ(en("SELECT precio_costo FROM productos WHERE id = ?", p).real(), 7.0);
}

TEST_F(Compras, FallaAMitadDeLaEscrituraLoRevierteTodo) {
  auto p = producto("Ganchos", 1.0);
  auto a = variante(p, "Chico", 1);
  auto b = variante(p, "Grande", 1);
  // El segundo movimiento falla ya con la compra, su primer renglón y el stock escritos.
  db.conn().ejecutar_guion(
      "CREATE TRIGGER falla_movimiento BEFORE INSERT ON movimientos_inventario "
      "WHEN (SELECT COUNT(*) FROM movimientos_inventario) >= 1 BEGIN SELECT RAISE(ABORT, 'disco lleno'); END");
  // The trigger lets the first movement in, since the table is still empty, and stops the second
  // when it counts one.
  EXPECT_THROW(db.registrar_compra(proveedor, {{a, p, QStringLiteral("Ganchos"), QStringLiteral("Chico"), 10, 2.0},
                                               {b, p, QStringLiteral("Ganchos"), QStringLiteral("Grande"), 10, 3.0}}),
               ErrorBaseDatos);
  // A transaction left open would also swallow whatever is written next on this connection.
  EXPECT_FALSE(db.conn().en_transaccion());
  EXPECT_EQ(contar_filas(db, "compras"), 0);
  EXPECT_EQ(contar_filas(db, "compra_detalle"), 0);
  EXPECT_EQ(contar_filas(db, "movimientos_inventario"), 0);
  // Had the first item survived, stock would be 11 and the product cost 2.0.
  EXPECT_EQ(en("SELECT stock FROM variantes WHERE id = ?", a).entero(), 1);
  EXPECT_DOUBLE_EQ(en("SELECT precio_costo FROM productos WHERE id = ?", p).real(), 1.0);
}

TEST_F(Compras, ListarPorFechasYProveedor) {
  auto otro = db.agregar_proveedor({.nombre = QStringLiteral("Otro")});
  // The underscore keeps this local type from hiding Fila, which the lambda below needs. The dates
  // sit on the edges of 2 August: 23:59:59 still belongs to that day, and 00:00:00 on the 3rd no
  // longer does.
  struct Fila_ {
    const char* fecha;
    std::int64_t proveedor_id;
  } filas[] = {
      {"2026-08-01 09:00:00", proveedor}, {"2026-08-02 23:59:59", proveedor}, {"2026-08-02 08:00:00", otro},
      {"2026-08-03 00:00:00", proveedor}, {"2026-08-02 23:59:59", proveedor},
  };
  // The table starts empty, so the purchases get ids 1 to 5 in this order, and the expected lists
  // rely on that.
  for (const auto& f : filas)
    db.conn().ejecutar("INSERT INTO compras (fecha, proveedor_id, nombre_proveedor, total) VALUES (?, ?, 'x', 1)",
                       {f.fecha, f.proveedor_id});
  auto ids = [](const std::vector<Fila>& v) {
    std::vector<std::int64_t> r;
    for (const auto& f : v) r.push_back(f.entero("id"));
    return r;
  };
  // Newest first, and the higher id first when dates are equal: purchases 5 and 2 share the same
  // second, so 5 goes ahead.
  EXPECT_EQ(ids(db.listar_compras()), (std::vector<std::int64_t>{4, 5, 2, 3, 1}));
  // Un límite con hora cuenta como su día, y ambos extremos entran.
  EXPECT_EQ(ids(db.listar_compras(QStringLiteral("2026-08-02 18:30"), QStringLiteral("2026-08-02"))),
            (std::vector<std::int64_t>{5, 2, 3}));
  // With no upper limit purchase 4 comes in, and the supplier filter removes purchase 3, which
  // belongs to the other one.
  EXPECT_EQ(ids(db.listar_compras(QStringLiteral("2026-08-02"), std::nullopt, proveedor)),
            (std::vector<std::int64_t>{4, 5, 2}));
  EXPECT_EQ(ids(db.listar_compras(std::nullopt, QStringLiteral("2026-08-01"))), (std::vector<std::int64_t>{1}));
}
