/*
 * Seeds a small catalogue through the database's own insert calls and turns its rows into cart
 * lines, so tests can state prices and stock as plain numbers. The catalogue has to be seeded
 * first, because the ids it returns are what the line builders look up. A line takes a copy of the
 * price and cost at that moment, so a later price change in the database doesn't reach it.
 */
#pragma once

// Un catálogo chico y carritos armados como los arma la caja, para las pruebas del cobro y de las
// devoluciones.

#include <cstdint>
#include <optional>
#include <vector>

#include "nucleo/database.h"
#include "soporte/base_temporal.h"

namespace bruvela::pruebas {

struct CatalogoChico {
  std::int64_t jabon = 0;  // variante "Jabón Roma (Grande)", $50, cuenta stock (10)
  std::int64_t jabon_producto = 0;
  std::int64_t ganchos = 0;  // variante "Ganchos", $15, sin control de stock
  std::int64_t ganchos_producto = 0;
  std::int64_t lavado = 0;  // servicio por kilo, $25
};

inline CatalogoChico sembrar_catalogo(Database& db) {
  CatalogoChico c;
  c.jabon_producto = db.agregar_producto_con_variantes(
      DatosProducto{.nombre = QStringLiteral("Jabón Roma"),
                    .categoria = QStringLiteral("Detergentes"),
                    .precio_costo = 30,
                    .precio_venta = 50},
      {DatosVariante{.tamano = QStringLiteral("Grande"), .codigo = QStringLiteral("750100"), .stock = 10}});
  // Adding a product returns the product's id, not the variant's, so the variant is looked up
  // afterwards; front() is enough because just one was given.
  c.jabon = db.listar_variantes_producto(c.jabon_producto).front().entero("id");
  c.ganchos_producto =
      db.agregar_producto_con_variantes(DatosProducto{.nombre = QStringLiteral("Ganchos"),
                                                      .categoria = QStringLiteral("Varios"),
                                                      .precio_costo = 5,
                                                      .precio_venta = 15},
                                        {DatosVariante{.codigo = QStringLiteral("750200"), .controla_stock = false}});
  c.ganchos = db.listar_variantes_producto(c.ganchos_producto).front().entero("id");
  c.lavado = db.agregar_servicio(QStringLiteral("Lavado y secado"), 25.0, false, QStringLiteral("kilo"), 8.0, 3.0);
  return c;
}

inline RenglonCarrito renglon_de(Database& db, std::int64_t variante_id, double cantidad) {
  // The id must exist: the optional is dereferenced with no check.
  const Fila v = *db.obtener_variante(variante_id);
  RenglonCarrito r;
  r.variante_id = variante_id;
  r.producto_id = v.entero("producto_id");
  r.nombre = v.texto("nombre_producto");
  r.variante_desc = Database::formatear_variante_desc(v.texto_opt("tamano"), v.texto_opt("sabor"));
  r.cantidad = cantidad;
  // The seeded variants carry no price of their own, so the product's 50 comes back here and two
  // soaps add up to $100.
  r.precio_unitario = v.real("precio_venta_efectivo");
  r.costo_unitario = v.real("precio_costo_efectivo");
  r.categoria = v.texto_opt("categoria");
  return r;
}

inline RenglonCarrito renglon_servicio(Database& db, std::int64_t servicio_id, double kilos) {
  const Fila s = *db.obtener_servicio(servicio_id);
  RenglonCarrito r;
  // variante_id is left at its default, which marks the line as a service instead of stock.
  r.servicio_id = servicio_id;
  r.nombre = s.texto("nombre");
  r.cantidad = kilos;
  // In a service, costo is what the customer pays and costo_estimado is the shop's cost: 7.2 kg at
  // 25 gives $180.
  r.precio_unitario = s.real("costo");
  r.costo_unitario = s.real("costo_estimado");
  r.unidad = s.texto("unidad");
  return r;
}

// descuento is a percentage, so 10 takes $18 off $180. A limite of 0 does not stop an order that
// leaves a balance.
inline std::int64_t agregar_cliente(Database& db, const QString& nombre, double descuento = 0, double limite = 0) {
  DatosCliente d;
  d.nombre = nombre;
  d.descuento = descuento;
  d.limite_credito = limite;
  return db.agregar_cliente(d);
}

inline long long stock_de(Database& db, std::int64_t variante_id) {
  return db.obtener_variante(variante_id)->entero("stock");
}

}  // namespace bruvela::pruebas
