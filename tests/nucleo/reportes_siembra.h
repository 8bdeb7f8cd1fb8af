/*
 * Inserts rows straight into the tables so that a test can build a sales history with the dates
 * and amounts it needs. The ids returned by some methods feed the next ones: product, variant,
 * sale and its lines, then return and its lines. Parents therefore have to be created first.
 * Nothing is carried from one table to another, so totals, stock and balances agree only if the
 * test passes figures that agree.
 */
#pragma once

// Historia sembrada con INSERT directos: ventas, renglones, devoluciones, turnos, abonos y
// movimientos con las fechas que cada prueba necesita.

#include <cstdint>
#include <optional>

#include "nucleo/database.h"

namespace bruvela::pruebas {

struct Siembra {
  // Only a reference is held, so the database must outlive this object.
  Database& db;

  std::int64_t producto(const QString& nombre, double costo = 10, double precio = 20, bool activo = true) {
    db.conn().ejecutar("INSERT INTO productos (nombre, precio_costo, precio_venta, activo) VALUES (?, ?, ?, ?)",
                       {nombre, costo, precio, activo});
    // The id is read right after the insert, on the same connection, before another insert can
    // replace it.
    return db.conn().ultimo_id();
  }

  // A missing code, cost or price is stored as null, not as zero, so a test can tell a variant
  // without its own price from one priced at 0.
  std::int64_t variante(std::int64_t producto_id, const std::optional<QString>& codigo, long long stock = 0,
                        bool controla_stock = true, std::optional<double> precio_costo = std::nullopt,
                        std::optional<double> precio_venta = std::nullopt, bool activo = true) {
    db.conn().ejecutar(
        "INSERT INTO variantes (producto_id, codigo, stock, controla_stock, precio_costo, precio_venta, activo) "
        "VALUES (?, ?, ?, ?, ?, ?, ?)",
        {producto_id, codigo, stock, controla_stock, precio_costo, precio_venta, activo});
    return db.conn().ultimo_id();
  }

  // The total and cost are stored as given and aren't worked out from the lines added later.
  std::int64_t venta(const QString& fecha, double total, double costo_total,
                     const QString& metodo = QStringLiteral("Efectivo"), double saldo_pendiente = 0) {
    db.conn().ejecutar(
        "INSERT INTO ventas (fecha, total, costo_total, metodo_pago, saldo_pendiente) VALUES (?, ?, ?, ?, ?)",
        {fecha, total, costo_total, metodo, saldo_pendiente});
    return db.conn().ultimo_id();
  }

  // The subtotal is quantity × price, with no discount: 3 pieces at 20 store 60. `costo` is per
  // unit. Stock is not reduced.
  void renglon(std::int64_t venta_id, std::optional<std::int64_t> variante_id, const QString& nombre, double cantidad,
               double precio, double costo, std::optional<std::int64_t> servicio_id = std::nullopt) {
    db.conn().ejecutar(
        "INSERT INTO venta_detalle (venta_id, variante_id, servicio_id, nombre_producto, cantidad, precio_unitario, "
        "costo_unitario, subtotal) VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
        {venta_id, variante_id, servicio_id, nombre, cantidad, precio, costo, cantidad * precio});
  }

  std::int64_t devolucion(std::int64_t venta_id, const QString& fecha, double monto) {
    db.conn().ejecutar("INSERT INTO devoluciones (venta_id, fecha, motivo, monto_total) VALUES (?, ?, 'prueba', ?)",
                       {venta_id, fecha, monto});
    return db.conn().ultimo_id();
  }

  // Doesn't put the pieces back in stock or add to the return's total, which is the amount given
  // to `devolucion`.
  void renglon_devuelto(std::int64_t devolucion_id, std::optional<std::int64_t> variante_id, const QString& nombre,
                        long long cantidad, double precio) {
    db.conn().ejecutar(
        "INSERT INTO devolucion_detalle (devolucion_id, variante_id, nombre_producto, cantidad, precio_unitario, "
        "subtotal) VALUES (?, ?, ?, ?, ?, ?)",
        {devolucion_id, variante_id, nombre, cantidad, precio, static_cast<double>(cantidad) * precio});
  }

  // Turno cerrado (o abierto si `cierre` falta) con su diferencia contado − esperado.
  std::int64_t turno(const QString& apertura, const std::optional<QString>& cierre, double diferencia = 0) {
    // The expected amount is fixed at 100 and the counted one follows from the difference: -5
    // stores 95. Without a closing date the three amounts stay null and `diferencia` is ignored.
    db.conn().ejecutar(
        "INSERT INTO turnos_caja (empleado_usuario, fecha_apertura, monto_apertura, fecha_cierre, monto_esperado, "
        "monto_contado, diferencia) VALUES ('admin', ?, 0, ?, ?, ?, ?)",
        {apertura, cierre, cierre ? Valor(100.0) : Valor(), cierre ? Valor(100.0 + diferencia) : Valor(),
         cierre ? Valor(diferencia) : Valor()});
    return db.conn().ultimo_id();
  }

  // Leaves the sale's `saldo_pendiente` as it was; a test that needs the lower balance passes it
  // to `venta`.
  void abono(std::int64_t venta_id, const QString& fecha, double monto) {
    db.conn().ejecutar("INSERT INTO abonos (venta_id, fecha, monto) VALUES (?, ?, ?)", {venta_id, fecha, monto});
  }

  void movimiento_caja(const QString& fecha, const QString& tipo, double monto) {
    db.conn().ejecutar("INSERT INTO movimientos_caja (fecha, tipo, monto, concepto) VALUES (?, ?, ?, '')",
                       {fecha, tipo, monto});
  }

  // Records the movement without changing the variant's stock.
  void movimiento_inventario(const QString& fecha, std::int64_t variante_id, const QString& tipo, long long cantidad) {
    db.conn().ejecutar(
        "INSERT INTO movimientos_inventario (fecha, variante_id, nombre_producto, tipo, cantidad) "
        "VALUES (?, ?, 'x', ?, ?)",
        {fecha, variante_id, tipo, cantidad});
  }
};

}  // namespace bruvela::pruebas
