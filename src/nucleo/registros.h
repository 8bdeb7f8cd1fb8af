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

// Resumen de un periodo: ventas con las devoluciones y los faltantes de caja descontados.
struct ResumenPeriodo {
  double ingresos = 0;
  double costos = 0;
  double ganancia_operativa = 0;
  double ganancia = 0;
  long long num_ventas = 0;
  double devoluciones_monto = 0;
  double faltantes_monto = 0;
  long long faltantes_num = 0;
  Json a_json() const;
};

// Un día de la serie de ganancia (sin devoluciones descontadas).
struct GananciaDelDia {
  QString dia;
  double ingresos = 0;
  double costos = 0;
  double ganancia = 0;
  long long num_ventas = 0;
  Json a_json() const;
};

// Órdenes de lavado del periodo y el dinero cobrado por ellas en el periodo.
struct ResumenAbonosPeriodo {
  long long num_ventas_abono_apartado = 0;
  double monto_ventas_abono_apartado = 0;
  double saldo_pendiente_actual = 0;
  double abonos_cobrados_periodo = 0;
  Json a_json() const;
};

struct ResumenMovimientosServicios {
  long long entradas_num = 0;
  double entradas_cantidad = 0;
  long long salidas_num = 0;
  double salidas_cantidad = 0;
  long long servicios_num = 0;
  double servicios_total = 0;
  Json a_json() const;
};

struct ResumenCajaServicios {
  double caja_entradas = 0;
  double caja_salidas = 0;
  Json a_json() const;
};

// Valor del inventario a costo y a precio de venta.
struct ValorInventario {
  double costo = 0;
  double venta = 0;
  Json a_json() const;
};

struct ProductoVendido {
  QString nombre_producto;
  double cantidad_total = 0;
  double total_vendido = 0;
  Json a_json() const;
};

struct ServicioVendido {
  std::int64_t servicio_id = 0;
  QString nombre;
  QString unidad;
  double cantidad_total = 0;
  double total_vendido = 0;
  Json a_json() const;
};

// ----- Datos de ejemplo -----

// Filas de ejemplo retiradas o borradas por eliminar_bd_ejemplo.
struct EjemploEliminado {
  int productos = 0;
  int proveedores = 0;
  int clientes = 0;
  int servicios = 0;
};

// ----- Clientes -----

// ----- Bitácoras -----

// ----- Auditoría e historial -----

// Cuántas filas tenía una tabla del historial.
struct ConteoTabla {
  QString tabla;
  long long filas = 0;
};

// Un stock devuelto al borrar el historial.
struct CambioStock {
  QString producto;
  QString codigo;
  long long antes = 0;
  long long despues = 0;
};

struct ReporteBorrado {
  std::vector<ConteoTabla> conteo;
  long long borradas = 0;
  std::vector<CambioStock> stock_restaurado;
  QString detalle;
};

}  // namespace bruvela
