#pragma once

// Registros que cruzan módulos: entradas y resultados calculados del almacén.
// Los campos se llaman como las columnas o claves del almacén.

#include <cstdint>
#include <optional>
#include <vector>

#include <QString>

#include "nucleo/fila.h"
#include "nucleo/json.h"

namespace bruvela {

// ----- Catálogo -----

// Datos de un producto, para crearlo o editarlo. El nombre se guarda recortado; las claves del SAT
// vacías se guardan como NULL.
struct DatosProducto {
  QString nombre{};
  std::optional<QString> descripcion{};
  std::optional<QString> categoria{};
  double precio_costo = 0;
  double precio_venta = 0;
  std::optional<QString> proveedor{};  // nombre libre de antes; se conserva tal cual
  QString tipo_producto{};
  std::optional<std::int64_t> proveedor_id{};
  QString clave_prod_serv{};
  QString clave_unidad{};
};

// Un tamaño/sabor: lo que se cuenta y se escanea. Sin precio propio valen los del producto.
struct DatosVariante {
  std::optional<QString> tamano{};
  std::optional<QString> sabor{};
  std::optional<QString> codigo{};
  std::optional<long long> stock{};
  std::optional<long long> stock_minimo{};
  bool controla_stock = true;
  bool alerta_stock = true;
  std::optional<double> precio_venta{};
  std::optional<double> precio_costo{};
};

// Fila de `variantes` con `nombre_producto`, `categoria`, `precio_venta_efectivo` y
// `precio_costo_efectivo` (el de la variante o, si no tiene, el del producto); la de
// buscar_variantes trae además `tipo_producto`, `proveedor` y `proveedor_id` del producto.
using VarianteConProducto = Fila;

// ----- Promociones y precio por renglón -----

// Lo que paga un renglón y qué lo fijó (sin etiqueta cuando rige el precio de lista).
struct PrecioRenglon {
  double subtotal = 0;
  std::optional<QString> etiqueta{};
};

// Argumentos opcionales de agregar_promocion_producto.
struct OpcionesPromocionProducto {
  std::optional<double> porcentaje{};
  std::optional<int> dias_duracion{};
  std::optional<QString> empleado_usuario{};
  std::optional<std::vector<int>> dias_semana{};
  std::optional<double> precio_especial{};
};

// Argumentos de agregar_promocion_dia (el descuento del día sobre un alcance).
struct OpcionesPromocionDia {
  std::optional<double> porcentaje{};
  std::optional<int> dia_semana{};  // forma vieja de un solo día
  QString alcance = QStringLiteral("TODOS");
  std::optional<QString> alcance_categoria{};
  std::optional<QString> empleado_usuario{};
  std::optional<std::vector<int>> dias_semana{};  // lista vacía = todos los días
  std::optional<std::int64_t> producto_id{};
  std::optional<int> dias_duracion{};
  QString tipo = QStringLiteral("PORCENTAJE_DIA");
};

// ----- Ventas -----

// Un renglón del carrito. Sin variante es un servicio: no se revisa ni se mueve stock.
struct RenglonCarrito {
  std::optional<std::int64_t> variante_id{};
  std::optional<std::int64_t> producto_id{};
  std::optional<std::int64_t> servicio_id{};
  QString nombre{};
  std::optional<QString> variante_desc{};
  double cantidad = 0;  // piezas enteras, o kilos con decimales
  double precio_unitario = 0;  // precio de lista
  double costo_unitario = 0;
  std::optional<QString> categoria{};
  std::optional<QString> empleado_atendio{};
  // Solo de la caja; el almacén no los lee.
  std::optional<long long> stock_disponible{};
  std::optional<QString> unidad{};
};

// Argumentos opcionales de registrar_venta. Las tres banderas del final son del enlace con el
// teléfono, cuyas ventas ya se cobraron allá.
struct OpcionesVenta {
  double descuento_porcentaje = 0;
  std::optional<std::int64_t> cliente_id{};
  std::optional<QString> fecha_entrega{};
  std::optional<QString> instrucciones{};
  bool precios_fijos = false;
  bool permitir_sin_stock = false;
  bool respetar_limite_credito = true;
};

// Una venta leída con sus renglones: la fila de `ventas` (con el nombre completo de quien vendió)
// y sus filas de `venta_detalle`.
// Sin venta con ese id, `venta` queda vacía (sin columnas) y `detalle` sin renglones.
struct VentaConDetalle {
  Fila venta{};
  std::vector<Fila> detalle{};
  bool existe() const { return venta.size() > 0; }
};

// Las compras de un cliente (ligadas por cliente_id): las más recientes y los totales de todas.
struct HistorialCliente {
  std::vector<Fila> ventas{};
  long long num_compras = 0;
  double total_gastado = 0;
};

// ----- Órdenes de lavado y abonos -----

// ----- Turnos de caja, movimientos de caja y devoluciones -----

// ----- Proveedores, compras y listas de compra -----

// ----- Empleados y permisos -----

// ----- Reportes -----

// ----- Clientes -----

// ----- Bitácoras -----

// ----- Auditoría e historial -----

}  // namespace bruvela
