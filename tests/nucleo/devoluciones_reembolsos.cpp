// Devoluciones: lo disponible por variante, el reembolso de lo cobrado y el stock que vuelve.

#include <gtest/gtest.h>

#include <functional>

#include "soporte/base_temporal.h"

using bruvela::pruebas::error_de;

namespace bruvela {
namespace {

using pruebas::BaseTemporal;
using pruebas::contar_filas;

std::int64_t sembrar_variante(Database& db, const QString& nombre, int stock, bool controla = true) {
  db.conn().ejecutar("INSERT INTO productos (nombre, precio_venta, precio_costo) VALUES (?, 10, 5)", {nombre});
  db.conn().ejecutar("INSERT INTO variantes (producto_id, stock, controla_stock) VALUES (?, ?, ?)",
                     {db.conn().ultimo_id(), stock, controla});
  return db.conn().ultimo_id();
}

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
  db.conn().ejecutar(
      "INSERT INTO ventas (id, fecha, total, costo_total, metodo_pago, recibido, saldo_pendiente) "
      "VALUES (?, '2026-08-25 10:00:00', ?, 0, ?, ?, ?)",
      {id, total, metodo, total - saldo, saldo});
  std::int64_t venta = db.conn().ultimo_id();
  for (const Linea& l : lineas) {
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
  return RenglonDevolucion{variante, nombre, std::nullopt, cantidad, precio};
}

// Se reembolsa lo que de verdad se cobró por esas unidades, sin pasar de lo que la venta ha recibido.
TEST(DevolucionesReembolso, LoCobradoPorUnidadTopadoPorLoRecibido) {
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
    std::vector<std::vector<Pieza>> anteriores;
    std::vector<Pieza> devolver;
    double reembolso;
  };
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
      {"orden sin pagar no reembolsa efectivo", 1, {{0, 2, 50, 100}}, 100, "Apartado", 100, {}, {{0, 1}}, 0},
      {"orden con anticipo reembolsa hasta el anticipo", 1, {{0, 2, 50, 100}}, 100, "Apartado", 70, {}, {{0, 1}}, 30},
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
    BaseTemporal base;
    std::vector<std::int64_t> variantes;
    for (int i = 0; i < c.variantes; ++i) variantes.push_back(sembrar_variante(base.db(), QStringLiteral("P"), 0));
    std::int64_t venta = sembrar_venta(base.db(), variantes, c.lineas, c.total, c.metodo, c.saldo);
    auto items_de = [&](const std::vector<Pieza>& piezas) {
      std::vector<RenglonDevolucion> v;
      for (const Pieza& p : piezas)
        v.push_back(renglon(p.variante >= 0 ? std::optional<std::int64_t>(variantes[p.variante]) : std::nullopt,
                            p.cantidad, 999));
      return v;
    };
    for (const auto& anterior : c.anteriores)
      base->registrar_devolucion(venta, items_de(anterior), QStringLiteral("antes"), QStringLiteral("caja1"));
    std::int64_t ultimo_movimiento = base->conn().escalar("SELECT COALESCE(MAX(id), 0) FROM movimientos_caja").entero();

    auto items = items_de(c.devolver);
    double mostrado = base->reembolso_devolucion(venta, items);  // lo que verá la pantalla
    std::int64_t id = base->registrar_devolucion(venta, items, QStringLiteral("no le quedó"), QStringLiteral("caja2"));
    Fila d = *base->conn().consultar_uno("SELECT * FROM devoluciones WHERE id = ?", {id});
    EXPECT_NEAR(d.real("monto_total"), c.reembolso, 1e-9);
    EXPECT_NEAR(mostrado, c.reembolso, 1e-9);

    auto salidas = base->conn().consultar("SELECT * FROM movimientos_caja WHERE id > ?", {ultimo_movimiento});
    if (c.reembolso > 0) {
      ASSERT_EQ(salidas.size(), 1u);
      EXPECT_EQ(salidas[0].texto("tipo"), "SALIDA");
      EXPECT_NEAR(salidas[0].real("monto"), c.reembolso, 1e-9);
      EXPECT_EQ(salidas[0].texto("empleado_usuario"), "caja2");
    } else {
      EXPECT_TRUE(salidas.empty());
    }
  }
}

TEST(DevolucionesReembolso, ElEjemploDeLaVenta42) {
  BaseTemporal base;
  std::int64_t jabon = sembrar_variante(base.db(), QStringLiteral("Jabón"), 10);
  std::int64_t venta = sembrar_venta(base.db(), {jabon}, {{0, 3, 20, 60}}, 60, "Efectivo", 0, 42);
  ASSERT_EQ(venta, 42);
  base->registrar_devolucion(42, {renglon(jabon, 1, 20, QStringLiteral("Jabón"))}, QStringLiteral("roto"),
                             QStringLiteral("caja1"));
  EXPECT_EQ(error_de([&] {
              base->registrar_devolucion(42, {renglon(jabon, 3, 20, QStringLiteral("Jabón"))}, QStringLiteral("x"),
                                         QStringLiteral("caja1"));
            }),
            "No puedes devolver 3 de 'Jabón'. Disponible para devolución: 2");

  base.fijar_hora(QStringLiteral("2026-08-25 19:30:00"));
  std::int64_t id = base->registrar_devolucion(42, {renglon(jabon, 2, 20, QStringLiteral("Jabón"))},
                                               QStringLiteral("  caducado "), QStringLiteral("caja2"));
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
  Fila m = *base->conn().consultar_uno("SELECT * FROM movimientos_caja ORDER BY id DESC LIMIT 1");
  EXPECT_EQ(m.texto("tipo"), "SALIDA");
  EXPECT_DOUBLE_EQ(m.real("monto"), 40);
  EXPECT_EQ(m.texto("concepto"), "Devolución venta #000042");
  EXPECT_EQ(m.texto("fecha"), "2026-08-25 19:30:00");
  // Una devolución no deja auditoría.
  EXPECT_EQ(contar_filas(base.db(), "auditoria"), 0);
}

TEST(DevolucionesReembolso, StockSoloSiSeControlaYLoDevueltoPorVariante) {
  BaseTemporal base;
  std::int64_t contado = sembrar_variante(base.db(), QStringLiteral("Jabón"), 5, true);
  std::int64_t libre = sembrar_variante(base.db(), QStringLiteral("Gancho"), 5, false);
  std::int64_t venta =
      sembrar_venta(base.db(), {contado, libre}, {{0, 2, 10, 20}, {1, 4, 3, 12}, {-1, 3.5, 25, 87.5}}, 120);
  EXPECT_TRUE(base->cantidades_devueltas(venta).empty());
  base->registrar_devolucion(venta, {renglon(contado, 2, 10), renglon(libre, 1, 3), renglon(std::nullopt, 1, 25)},
                             QStringLiteral("cambio de opinión"), std::nullopt);
  EXPECT_EQ(base->conn().escalar("SELECT stock FROM variantes WHERE id = ?", {contado}).entero(), 7);
  EXPECT_EQ(base->conn().escalar("SELECT stock FROM variantes WHERE id = ?", {libre}).entero(), 5);
  auto devueltas = base->cantidades_devueltas(venta);
  EXPECT_EQ(devueltas.size(), 3u);
  EXPECT_DOUBLE_EQ(devueltas[contado], 2);
  EXPECT_DOUBLE_EQ(devueltas[libre], 1);
  EXPECT_DOUBLE_EQ(devueltas[std::nullopt], 1);
  // Del servicio por kilo quedan 2.5.
  EXPECT_EQ(error_de([&] {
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
  std::int64_t venta = sembrar_venta(base.db(), {jabon, suavizante, regalo}, {{0, 3, 20, 60}, {2, 1, 15, 0}}, 60);
  base->registrar_devolucion(venta, {renglon(jabon, 1, 20)}, QStringLiteral("roto"), std::nullopt);
  long long devoluciones = contar_filas(base.db(), "devoluciones");
  long long movimientos = contar_filas(base.db(), "movimientos_caja");

  struct Caso {
    std::int64_t venta;
    std::vector<RenglonDevolucion> items;
    QString motivo;
    QString error;
  };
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
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.error.toStdString());
    EXPECT_EQ(error_de([&] { base->registrar_devolucion(c.venta, c.items, c.motivo, QStringLiteral("caja1")); }),
              c.error);
  }
  EXPECT_EQ(contar_filas(base.db(), "devoluciones"), devoluciones);
  EXPECT_EQ(contar_filas(base.db(), "devolucion_detalle"), 1);
  EXPECT_EQ(contar_filas(base.db(), "movimientos_caja"), movimientos);
  EXPECT_EQ(base->conn().escalar("SELECT stock FROM variantes WHERE id = ?", {jabon}).entero(), 11);
  EXPECT_FALSE(base->conn().en_transaccion());
}

TEST(DevolucionesReembolso, LaSalidaDeLaDevolucionBajaElCorte) {
  BaseTemporal base(QStringLiteral("2026-08-25 08:00:00"));
  std::int64_t turno = base->abrir_turno(QStringLiteral("caja1"), 100);
  std::int64_t jabon = sembrar_variante(base.db(), QStringLiteral("Jabón"), 0);
  base.fijar_hora(QStringLiteral("2026-08-25 12:00:00"));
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
  EXPECT_DOUBLE_EQ(c.monto_esperado, 120);
}

// Si la salida de caja no se puede escribir, no queda ni la devolución ni el stock repuesto.
TEST(DevolucionesReembolso, UnaFallaAlFinalRevierteTodo) {
  BaseTemporal base;
  std::int64_t jabon = sembrar_variante(base.db(), QStringLiteral("Jabón"), 4);
  std::int64_t venta = sembrar_venta(base.db(), {jabon}, {{0, 2, 20, 40}}, 40);
  base->conn().ejecutar_guion(
      "CREATE TRIGGER sin_salidas BEFORE INSERT ON movimientos_caja BEGIN SELECT RAISE(ABORT, 'disco lleno'); END");
  EXPECT_THROW(base->registrar_devolucion(venta, {renglon(jabon, 1, 20)}, QStringLiteral("roto"), std::nullopt),
               ErrorBaseDatos);
  EXPECT_FALSE(base->conn().en_transaccion());
  EXPECT_EQ(contar_filas(base.db(), "devoluciones"), 0);
  EXPECT_EQ(contar_filas(base.db(), "devolucion_detalle"), 0);
  EXPECT_EQ(base->conn().escalar("SELECT stock FROM variantes WHERE id = ?", {jabon}).entero(), 4);
  EXPECT_TRUE(base->cantidades_devueltas(venta).empty());
}

}  // namespace
}  // namespace bruvela
