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

// Una orden como la recibe el teléfono: la fila de `ventas`, sus renglones y sus abonos.
struct PedidoVigente {
  Fila venta;
  std::vector<Fila> renglones;  // venta_detalle, por id
  std::vector<Fila> abonos;     // por fecha, luego id

  // Las columnas de la venta más "renglones" y "abonos".
  Json a_json() const {
    Json j = venta.a_json();
    Json r = Json::array();
    for (const Fila& f : renglones) r.push_back(f.a_json());
    Json a = Json::array();
    for (const Fila& f : abonos) a.push_back(f.a_json());
    j["renglones"] = std::move(r);
    j["abonos"] = std::move(a);
    return j;
  }
};

// Un pago del historial de órdenes: el pago inicial (orden 0) o un abono (orden = su id).
struct PagoDePedido {
  std::int64_t venta_id = 0;
  QString fecha;
  std::optional<QString> cliente;
  QString metodo_pago;
  double monto = 0;
  QString origen;  // "Pago inicial" o "Abono"
  std::optional<QString> empleado_usuario;
  double venta_total = 0;
  double saldo_pendiente = 0;  // el de ahora
  std::int64_t orden = 0;
};

// ----- Turnos de caja, movimientos de caja y devoluciones -----

// Corte de caja de un turno: lo que debería haber en el cajón desde la apertura hasta `fecha_hasta`.
struct CorteCaja {
  std::int64_t turno_id = 0;
  QString empleado_usuario;  // quien abrió el turno
  QString fecha_apertura;
  QString fecha_hasta;
  double monto_apertura = 0;
  double ventas_efectivo = 0;
  double entradas_caja = 0;
  double salidas_caja = 0;
  double monto_esperado = 0;
  // Solo al cerrar.
  std::optional<double> monto_contado;
  std::optional<double> diferencia;  // contado − esperado
};

struct SaldoMovimientosCaja {
  double entradas = 0;
  double salidas = 0;
  double saldo = 0;
};

struct ResumenFaltantesCaja {
  double faltantes_monto = 0;
  long long faltantes_num = 0;
};

// Un renglón de una devolución (uno por variante; sin variante: renglón de servicio).
struct RenglonDevolucion {
  std::optional<std::int64_t> variante_id;
  QString nombre_producto;
  std::optional<QString> variante_desc;
  long long cantidad = 0;
  double precio_unitario = 0;  // precio de lista del renglón de la venta
};

// ----- Proveedores, compras y listas de compra -----

// ----- Empleados y permisos -----

// ----- Reportes -----

// ----- Clientes -----

// Lo que se captura de un cliente (alta y edición).
struct DatosCliente {
  QString nombre;
  QString telefono;  // vacío o exactamente 10 dígitos
  std::optional<QString> correo;
  std::optional<QString> direccion;
  double descuento = 0;  // por ciento; admite decimales (12.5)
  bool tiene_tarjeta = false;
  std::optional<QString> numero_tarjeta;
  bool es_ejemplo = false;  // solo en el alta
  QString rfc;
  QString uso_cfdi;
  QString regimen_fiscal;
  QString codigo_postal_fiscal;
  double limite_credito = 0;  // 0: sin límite
};

// ----- Bitácoras -----

// ----- Auditoría e historial -----

}  // namespace bruvela
