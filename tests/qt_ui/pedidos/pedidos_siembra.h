#pragma once

// Órdenes de lavado de prueba, registradas como en el mostrador, y lectura de las celdas del tablero.

#include <optional>

#include <QBrush>
#include <QString>

#include "nucleo/database.h"
#include "qt_ui/kit/tablas_qt.h"

namespace bruvela::pruebas {

struct Orden {
  QString cliente = QStringLiteral("Ana López Ruiz");
  double total = 250;
  double anticipo = 100;
  std::optional<QString> entrega = QStringLiteral("2026-08-26 18:00");  // sin valor: orden vieja sin fecha
  QString estado = QStringLiteral("Recibido");
  QString instrucciones{};
};

inline std::int64_t sembrar_orden(Database& db, const Orden& o) {
  std::int64_t cliente_id = 0;
  if (auto c = db.conn().consultar_uno("SELECT id FROM clientes WHERE nombre = ?", {o.cliente}))
    cliente_id = c->entero("id");
  else {
    DatosCliente datos;
    datos.nombre = o.cliente;
    cliente_id = db.agregar_cliente(datos);
  }
  RenglonCarrito r{.nombre = QStringLiteral("Lavado por kilo"), .cantidad = 1, .precio_unitario = o.total};
  OpcionesVenta op{.cliente_id = cliente_id,
                   .fecha_entrega = o.entrega.value_or(QStringLiteral("2026-08-26")),
                   .instrucciones = o.instrucciones,
                   .precios_fijos = true};
  std::int64_t id = db.registrar_venta({r}, METODO_PEDIDO, o.cliente, o.anticipo, QStringLiteral("caja1"), op);
  if (!o.entrega) db.conn().ejecutar("UPDATE ventas SET fecha_entrega = NULL WHERE id = ?", {id});
  if (o.estado != QStringLiteral("Recibido"))
    db.conn().ejecutar("UPDATE ventas SET estado_pedido = ? WHERE id = ?", {o.estado, id});
  return id;
}

inline double saldo_guardado(Database& db, std::int64_t id) {
  return db.conn().escalar("SELECT saldo_pendiente FROM ventas WHERE id = ?", {id}).real();
}
inline QString estado_guardado(Database& db, std::int64_t id) {
  return db.conn().escalar("SELECT estado_pedido FROM ventas WHERE id = ?", {id}).texto();
}

// Fila del modelo (en el orden de la tienda) de la orden con ese id; -1 si no está.
inline int fila_de(const ModeloTabla& m, std::int64_t id) {
  for (int i = 0; i < m.rowCount(); ++i)
    if (m.fila(i)->entero("id") == id) return i;
  return -1;
}

// El color de un papel de la celda como "#rrggbb", o "" sin color.
inline QString color_celda(const ModeloTabla& m, int fila, int columna, int papel) {
  QVariant v = m.data(m.index(fila, columna), papel);
  if (!v.isValid()) return {};
  return qvariant_cast<QBrush>(v).color().name();
}
inline QString texto_celda(const ModeloTabla& m, int fila, int columna) {
  return m.data(m.index(fila, columna), Qt::DisplayRole).toString();
}

}  // namespace bruvela::pruebas
