// Devoluciones de lo vendido: la mercancía vuelve al inventario y, juntos, el reembolso sale del cajón o,
// en una orden que todavía debe, lo no reembolsado baja su saldo.

#include <algorithm>
#include <cmath>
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

// Reparte `monto` entre los renglones en proporción a lo que se cobró por cada uno, en centavos
// enteros: los renglones suman exactamente el monto y ninguno queda negativo.
std::vector<double> repartir(double monto, const std::vector<double>& valores) {
  std::vector<double> partes(valores.size(), 0.0);
  double suma = 0;
  for (double v : valores) suma += std::max(0.0, v);
  const long long centavos = std::llround(redondear_centavos(monto) * 100);
  if (suma <= 0 || centavos <= 0) return partes;
  std::vector<long long> enteros(valores.size(), 0);
  std::vector<std::pair<double, std::size_t>> restos;
  long long usados = 0;
  for (std::size_t i = 0; i < valores.size(); ++i) {
    const double exacto = static_cast<double>(centavos) * std::max(0.0, valores[i]) / suma;
    enteros[i] = static_cast<long long>(std::floor(exacto));
    usados += enteros[i];
    restos.emplace_back(exacto - static_cast<double>(enteros[i]), i);
  }
  // Los centavos que faltan van a los renglones con el resto más grande (a empate, el primero).
  std::stable_sort(restos.begin(), restos.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
  for (std::size_t k = 0; usados < centavos && k < restos.size(); ++k, ++usados) ++enteros[restos[k].second];
  for (std::size_t i = 0; i < valores.size(); ++i) partes[i] = static_cast<double>(enteros[i]) / 100.0;
  return partes;
}

// Revisa lo disponible de cada renglón y reparte la devolución. El valor de lo devuelto es, por
// unidad, lo que se cobró (promociones, 2x1 y descuento incluidos). Sale de caja hasta lo que la
// venta ha recibido y no ha devuelto ya; en una orden que todavía debe, lo que no sale de caja se
// quita de su saldo, sin bajarlo de cero.
ReembolsoDevolucion calcular_reembolso(Conexion& c, const Fila& venta, const std::vector<RenglonDevolucion>& items,
                                       const std::map<Clave, double>& devueltas) {
  std::int64_t venta_id = venta.entero("id");
  std::map<Clave, Vendido> vendidos = vendido_por_variante(c, venta_id);
  std::map<Clave, double> en_esta;  // lo ya pedido por renglones anteriores de esta misma devolución
  std::vector<double> valores;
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
    double valor = redondear_centavos(por_unidad * static_cast<double>(item.cantidad));
    valores.push_back(valor);
    cobrado += valor;
  }
  cobrado = redondear_centavos(cobrado);
  const QString sin_monto = QStringLiteral("El monto a reembolsar debe ser mayor a cero.");
  if (cobrado <= 0) throw ErrorValidacion(sin_monto);

  Fila previas = *c.consultar_uno(
      "SELECT COALESCE(SUM(monto_total), 0) AS reembolsado, COALESCE(SUM(saldo_descontado), 0) AS descontado "
      "FROM devoluciones WHERE venta_id = ?",
      {venta_id});
  ReembolsoDevolucion r;
  r.saldo_antes = std::max(0.0, venta.real("saldo_pendiente"));
  // Lo que la venta ha recibido y sigue en el negocio: ni reembolsado ni descontado del saldo antes.
  double recibido = venta.real("total") - r.saldo_antes - previas.real("reembolsado") - previas.real("descontado");
  r.reembolso = std::max(0.0, redondear_centavos(std::min(cobrado, recibido)));
  if (r.saldo_antes > TOLERANCIA_MONTO)
    r.saldo_descontado = std::max(0.0, redondear_centavos(std::min(r.saldo_antes, cobrado - r.reembolso)));
  r.saldo_despues = std::max(0.0, redondear_centavos(r.saldo_antes - r.saldo_descontado));
  if (r.reembolso <= 0 && r.saldo_descontado <= 0) throw ErrorValidacion(sin_monto);
  r.renglones = repartir(r.reembolso, valores);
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

ReembolsoDevolucion Database::reembolso_devolucion(std::int64_t venta_id, const std::vector<RenglonDevolucion>& items) {
  LecturaConsistente lectura(*conn_);
  auto venta = conn_->consultar_uno("SELECT id, total, saldo_pendiente FROM ventas WHERE id = ?", {venta_id});
  if (!venta) throw ErrorValidacion(QStringLiteral("La venta no existe."));
  if (items.empty()) return {};
  return calcular_reembolso(*conn_, *venta, items, cantidades_devueltas(venta_id));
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
  ReembolsoDevolucion r = calcular_reembolso(*conn_, *venta, items, cantidades_devueltas(venta_id));

  QString fecha = ahora_texto();
  conn_->ejecutar(
      "INSERT INTO devoluciones (venta_id, fecha, motivo, monto_total, empleado_usuario, saldo_descontado) "
      "VALUES (?, ?, ?, ?, ?, ?)",
      {venta_id, fecha, m, r.reembolso, empleado_usuario, r.saldo_descontado});
  std::int64_t devolucion_id = conn_->ultimo_id();
  for (std::size_t i = 0; i < items.size(); ++i) {
    const RenglonDevolucion& item = items[i];
    conn_->ejecutar(
        "INSERT INTO devolucion_detalle (devolucion_id, variante_id, nombre_producto, variante_desc, cantidad, "
        "precio_unitario, subtotal) VALUES (?, ?, ?, ?, ?, ?, ?)",
        {devolucion_id, item.variante_id, item.nombre_producto, item.variante_desc, item.cantidad, item.precio_unitario,
         r.renglones[i]});
    if (item.variante_id)
      conn_->ejecutar("UPDATE variantes SET stock = stock + ? WHERE id = ? AND controla_stock = 1",
                      {item.cantidad, *item.variante_id});
  }
  // Lo que la orden ya no va a cobrar sale de su saldo en la misma transacción.
  if (r.saldo_descontado > 0)
    conn_->ejecutar("UPDATE ventas SET saldo_pendiente = ? WHERE id = ?", {r.saldo_despues, venta_id});
  // Sin dinero que devolver (una orden que aún no se paga) la mercancía vuelve igual, pero nada sale del cajón.
  if (r.reembolso > 0)
    insertar_movimiento_caja(QStringLiteral("SALIDA"), r.reembolso,
                             QStringLiteral("Devolución venta %1").arg(formato_folio(venta_id)), empleado_usuario);
  w.confirmar();
  return devolucion_id;
}

}  // namespace bruvela
