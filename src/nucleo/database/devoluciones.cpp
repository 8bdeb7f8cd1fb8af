// Devoluciones de lo vendido: la mercancía vuelve al inventario y el reembolso sale del cajón, juntos.

#include <algorithm>
#include <map>

#include "nucleo/database.h"

namespace bruvela {

namespace {

// Variante de un renglón; sin valor, los renglones de servicio.
using Clave = std::optional<std::int64_t>;

struct Vendido {
  double cantidad = 0;
  double subtotal = 0;  // lo que de verdad se cobró por esas unidades
};

std::map<Clave, Vendido> vendido_por_variante(Conexion& c, std::int64_t venta_id) {
  std::map<Clave, Vendido> m;
  for (const Fila& f : c.consultar("SELECT variante_id, SUM(cantidad) AS cantidad, SUM(subtotal) AS subtotal "
                                   "FROM venta_detalle WHERE venta_id = ? GROUP BY variante_id",
                                   {venta_id}))
    m[f.entero_opt("variante_id")] = Vendido{f.real("cantidad"), f.real("subtotal")};
  return m;
}

struct Reembolso {
  std::vector<double> subtotales;  // lo cobrado por cada renglón devuelto
  double monto = 0;                // lo que sale del cajón
};

// Revisa lo disponible de cada renglón y calcula el reembolso: por unidad, lo que se cobró
// (promociones, 2x1 y descuento incluidos), sin pasar de lo que la venta ha recibido y no se ha
// reembolsado ya. Una orden que todavía debe solo devuelve lo que se abonó.
Reembolso calcular_reembolso(Conexion& c, const Fila& venta, const std::vector<RenglonDevolucion>& items,
                             const std::map<Clave, double>& devueltas) {
  std::int64_t venta_id = venta.entero("id");
  std::map<Clave, Vendido> vendidos = vendido_por_variante(c, venta_id);
  std::map<Clave, double> en_esta;  // lo ya pedido por renglones anteriores de esta misma devolución
  Reembolso r;
  double cobrado = 0;
  for (const RenglonDevolucion& item : items) {
    if (item.cantidad <= 0) throw ErrorValidacion(QStringLiteral("La cantidad a devolver debe ser mayor a cero."));
    auto v = vendidos.find(item.variante_id);
    double vendido = v == vendidos.end() ? 0.0 : v->second.cantidad;
    auto d = devueltas.find(item.variante_id);
    double disponible = vendido - (d == devueltas.end() ? 0.0 : d->second) - en_esta[item.variante_id];
    if (static_cast<double>(item.cantidad) > disponible + 1e-9)
      throw ErrorValidacion(
          QStringLiteral("No puedes devolver %1 de '%2'. Disponible para devolución: %3")
              .arg(QString::number(item.cantidad), item.nombre_producto, formato_general(std::max(0.0, disponible))));
    en_esta[item.variante_id] += static_cast<double>(item.cantidad);
    double por_unidad = v != vendidos.end() && v->second.cantidad > 0 ? v->second.subtotal / v->second.cantidad : 0.0;
    double subtotal = redondear_centavos(por_unidad * static_cast<double>(item.cantidad));
    r.subtotales.push_back(subtotal);
    cobrado += subtotal;
  }
  cobrado = redondear_centavos(cobrado);
  if (cobrado <= 0) throw ErrorValidacion(QStringLiteral("El monto a reembolsar debe ser mayor a cero."));
  double reembolsado =
      c.escalar("SELECT COALESCE(SUM(monto_total), 0) FROM devoluciones WHERE venta_id = ?", {venta_id}).real();
  double recibido = venta.real("total") - venta.real("saldo_pendiente") - reembolsado;
  r.monto = std::max(0.0, redondear_centavos(std::min(cobrado, recibido)));
  return r;
}

}  // namespace

std::map<std::optional<std::int64_t>, double> Database::cantidades_devueltas(std::int64_t venta_id) {
  std::map<Clave, double> m;
  for (const Fila& f :
       conn_->consultar("SELECT d.variante_id AS variante_id, SUM(d.cantidad) AS cantidad FROM devolucion_detalle d "
                        "JOIN devoluciones r ON r.id = d.devolucion_id WHERE r.venta_id = ? GROUP BY d.variante_id",
                        {venta_id}))
    m[f.entero_opt("variante_id")] = f.real("cantidad");
  return m;
}

double Database::reembolso_devolucion(std::int64_t venta_id, const std::vector<RenglonDevolucion>& items) {
  LecturaConsistente lectura(*conn_);
  auto venta = conn_->consultar_uno("SELECT id, total, saldo_pendiente FROM ventas WHERE id = ?", {venta_id});
  if (!venta) throw ErrorValidacion(QStringLiteral("La venta no existe."));
  if (items.empty()) return 0.0;
  return calcular_reembolso(*conn_, *venta, items, cantidades_devueltas(venta_id)).monto;
}

std::int64_t Database::registrar_devolucion(std::int64_t venta_id, const std::vector<RenglonDevolucion>& items,
                                            const QString& motivo, const std::optional<QString>& empleado_usuario) {
  if (!conn_->consultar_uno("SELECT id FROM ventas WHERE id = ?", {venta_id}))
    throw ErrorValidacion(QStringLiteral("La venta no existe."));
  if (items.empty()) throw ErrorValidacion(QStringLiteral("Selecciona al menos un producto para devolver."));
  QString m = motivo.trimmed();
  if (m.isEmpty()) throw ErrorValidacion(QStringLiteral("El motivo de la devolución es obligatorio."));

  // Lo disponible y lo ya reembolsado se leen bajo el candado: dos devoluciones a la vez no pasan
  // las dos contra las mismas unidades ni contra el mismo dinero.
  Escritura w(*conn_);
  auto venta = conn_->consultar_uno("SELECT id, total, saldo_pendiente FROM ventas WHERE id = ?", {venta_id});
  if (!venta) throw ErrorValidacion(QStringLiteral("La venta no existe."));
  Reembolso r = calcular_reembolso(*conn_, *venta, items, cantidades_devueltas(venta_id));

  QString fecha = ahora_texto();
  conn_->ejecutar(
      "INSERT INTO devoluciones (venta_id, fecha, motivo, monto_total, empleado_usuario) VALUES (?, ?, ?, ?, ?)",
      {venta_id, fecha, m, r.monto, empleado_usuario});
  std::int64_t devolucion_id = conn_->ultimo_id();
  for (std::size_t i = 0; i < items.size(); ++i) {
    const RenglonDevolucion& item = items[i];
    conn_->ejecutar(
        "INSERT INTO devolucion_detalle (devolucion_id, variante_id, nombre_producto, variante_desc, cantidad, "
        "precio_unitario, subtotal) VALUES (?, ?, ?, ?, ?, ?, ?)",
        {devolucion_id, item.variante_id, item.nombre_producto, item.variante_desc, item.cantidad, item.precio_unitario,
         r.subtotales[i]});
    if (item.variante_id)
      conn_->ejecutar("UPDATE variantes SET stock = stock + ? WHERE id = ? AND controla_stock = 1",
                      {item.cantidad, *item.variante_id});
  }
  // Sin dinero que devolver (una orden que aún no se paga) la mercancía vuelve igual, pero nada sale del cajón.
  if (r.monto > 0)
    insertar_movimiento_caja(QStringLiteral("SALIDA"), r.monto,
                             QStringLiteral("Devolución venta %1").arg(formato_folio(venta_id)), empleado_usuario);
  w.confirmar();
  return devolucion_id;
}

}  // namespace bruvela
