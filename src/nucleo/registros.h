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

// ----- Promociones y precio por renglón -----

// ----- Ventas -----

// Una venta leída con sus renglones: la fila de `ventas` (con el nombre completo de quien vendió)
// y sus filas de `venta_detalle`.
struct VentaConDetalle {
  Fila venta;
  std::vector<Fila> detalle;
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
