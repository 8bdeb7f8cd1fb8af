/*
 * Keeps the sale in progress as a list of lines, plus a queue of carts set aside. Database rows
 * become lines, and adding the same variant or service again grows its line instead of creating
 * another. Stock is checked as variants are added or a line is raised by one; agregar_servicio
 * checks none. Prices with promotions are not stored: preciar works them out from the lines on
 * each call. Removing a line shifts those after it, so a position is valid only until the next
 * change.
 */
#include "nucleo/carrito.h"

#include <algorithm>
#include <utility>

#include "nucleo/database.h"
#include "nucleo/numeros.h"

namespace bruvela {

namespace {

// Sumar kilos con decimales deja colas binarias (2.7 + 1.4 = 4.1000000000000005) que luego se
// verían en la tabla y en el ticket; nueve decimales sobran para cualquier báscula.
double limpiar(double cantidad) { return redondear_decimales(cantidad, 9); }

// The member pointer lets one search serve both variants and services. An empty optional never
// equals an id, so lines of the other kind are passed over.
std::optional<std::size_t> buscar_por(const std::vector<RenglonCarrito>& renglones,
                                      std::optional<std::int64_t> RenglonCarrito::*campo, std::int64_t id) {
  for (std::size_t i = 0; i < renglones.size(); ++i)
    if (renglones[i].*campo == id) return i;
  return std::nullopt;
}

}  // namespace

std::optional<QString> descripcion_de_variante(const Fila& variante) {
  auto campo = [&](const char* c) -> std::optional<QString> {
    // A column absent from the row counts as no value, the same as a null one.
    if (!variante.contiene(QLatin1String(c))) return std::nullopt;
    return variante.texto_opt(QLatin1String(c));
  };
  return Database::formatear_variante_desc(campo("tamano"), campo("sabor"));
}

QString nombre_con_variante(const QString& nombre, const std::optional<QString>& variante_desc) {
  if (variante_desc && !variante_desc->isEmpty()) return QStringLiteral("%1 (%2)").arg(nombre, *variante_desc);
  return nombre;
}

RenglonCarrito renglon_de_variante(const Fila& v) {
  RenglonCarrito r;
  r.variante_id = v.entero("id");
  r.producto_id = v.entero_opt("producto_id");
  r.nombre = v.texto("nombre_producto");
  r.variante_desc = descripcion_de_variante(v);
  r.cantidad = 1;
  r.precio_unitario = v.real("precio_venta_efectivo");
  r.costo_unitario = v.real("precio_costo_efectivo");
  r.categoria = v.texto_opt("categoria");
  // Left empty when stock is not controlled, which sumar_uno takes as no limit. Otherwise it is a
  // copy from when the line was created, while agregar_variante compares against the row it
  // receives.
  if (v.bandera("controla_stock")) r.stock_disponible = v.entero("stock");
  return r;
}

RenglonCarrito renglon_de_servicio(const Fila& s, double cantidad) {
  RenglonCarrito r;
  r.servicio_id = s.entero("id");
  r.nombre = s.texto("nombre");
  r.unidad = s.texto("unidad");
  r.cantidad = cantidad;
  r.precio_unitario = s.real("costo");
  r.costo_unitario = s.real_opt("costo_estimado").value_or(0.0);
  return r;
}

std::optional<AvisoCarrito> Carrito::agregar_variante(const Fila& variante) {
  const bool controla = variante.bandera("controla_stock");
  const long long stock = variante.entero("stock");
  // Needed apart from the check below, because a new line goes in with quantity 1 without being
  // compared to the stock.
  if (controla && stock <= 0)
    return AvisoCarrito{QStringLiteral("Sin stock"), QStringLiteral("'%1' no tiene stock disponible.")
                                                         .arg(nombre_con_variante(variante.texto("nombre_producto"),
                                                                                  descripcion_de_variante(variante)))};
  if (auto i = buscar_por(renglones_, &RenglonCarrito::variante_id, variante.entero("id"))) {
    RenglonCarrito& r = renglones_[*i];
    // With a stock of 3, a line at 2 may grow to 3, but a line at 3 gets the notice and stays as
    // it was.
    if (controla && r.cantidad + 1 > double(stock))
      return AvisoCarrito{QStringLiteral("Stock insuficiente"),
                          QStringLiteral("Solo hay %1 unidades disponibles.").arg(stock)};
    r.cantidad = limpiar(r.cantidad + 1);
    return std::nullopt;
  }
  renglones_.push_back(renglon_de_variante(variante));
  return std::nullopt;
}

void Carrito::agregar_servicio(const Fila& servicio, double cantidad) {
  if (auto i = buscar_por(renglones_, &RenglonCarrito::servicio_id, servicio.entero("id"))) {
    renglones_[*i].cantidad = limpiar(renglones_[*i].cantidad + cantidad);
    return;
  }
  renglones_.push_back(renglon_de_servicio(servicio, cantidad));
}

std::optional<AvisoCarrito> Carrito::sumar_uno(std::size_t i) {
  if (i >= renglones_.size()) return std::nullopt;
  RenglonCarrito& r = renglones_[i];
  if (r.stock_disponible && r.cantidad + 1 > double(*r.stock_disponible))
    return AvisoCarrito{QStringLiteral("Stock insuficiente"),
                        QStringLiteral("Solo hay %1 unidades disponibles de '%2'.")
                            .arg(*r.stock_disponible)
                            .arg(nombre_con_variante(r.nombre, r.variante_desc))};
  r.cantidad = limpiar(r.cantidad + 1);
  return std::nullopt;
}

std::optional<std::size_t> Carrito::restar_uno(std::size_t i) {
  if (i >= renglones_.size()) return std::nullopt;
  RenglonCarrito& r = renglones_[i];
  r.cantidad = limpiar(r.cantidad - 1);
  // Quantities can be fractional, so the test is not for exactly zero: 0.5 minus 1 gives -0.5 and
  // the line goes.
  if (r.cantidad <= 0) renglones_.erase(renglones_.begin() + std::ptrdiff_t(i));
  if (renglones_.empty()) return std::nullopt;
  // If the last of three lines (position 2) is removed, this gives 1; if the middle one goes, it
  // gives 1 again, now the line that followed.
  return std::min(i, renglones_.size() - 1);
}

void Carrito::quitar(std::size_t i) {
  if (i < renglones_.size()) renglones_.erase(renglones_.begin() + std::ptrdiff_t(i));
}

CarritoPreciado Carrito::preciar(Database& db) const {
  CarritoPreciado p;
  double suma = 0;
  if (renglones_.empty()) return p;
  // Fetched once so that all lines are priced with the same promotions; the shared pointer keeps
  // them alive through the loop. An empty cart returns before touching the database.
  const std::shared_ptr<const PromocionesVigentes> vigentes = db.promociones_vigentes();
  for (const RenglonCarrito& r : renglones_) {
    p.renglones.push_back(
        Database::calcular_subtotal_linea(*vigentes, r.producto_id, r.categoria, r.cantidad, r.precio_unitario));
    suma += p.renglones.back().subtotal;
  }
  // Rounding waits for the whole sum: subtotals of 10.4 and 10.4 make 20.8 and give 21, while
  // rounding each one first would give 20.
  p.total = redondear_moneda(suma);
  return p;
}

bool Carrito::poner_en_espera(const QDateTime& hora) {
  if (renglones_.empty()) return false;
  en_espera_.push_back(VentaEnEspera{hora, std::exchange(renglones_, {})});
  return true;
}

bool Carrito::reanudar(const QDateTime& hora) {
  if (en_espera_.empty()) return false;
  // Moved out before pop_front, which destroys the element. With A and B waiting and C in
  // progress, A becomes the cart and the queue is left as B, C, so repeated calls rotate through
  // all of them.
  VentaEnEspera antigua = std::move(en_espera_.front());
  en_espera_.pop_front();
  std::vector<RenglonCarrito> en_curso = std::exchange(renglones_, std::move(antigua.carrito));
  if (!en_curso.empty()) en_espera_.push_back(VentaEnEspera{hora, std::move(en_curso)});
  return true;
}

}  // namespace bruvela
