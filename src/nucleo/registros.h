#pragma once

// Registros que cruzan módulos: entradas y resultados calculados del almacén.
// Los campos se llaman como las columnas o claves del almacén.

#include <cstdint>
#include <map>
#include <optional>
#include <utility>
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
  // Solo para editar_variante: deja el stock guardado (una venta hecha mientras se editaba no se pierde).
  bool conservar_stock = false;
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

// Una promoción que corre, con lo que el precio necesita de su fila ya leído.
struct PromocionVigente {
  enum class Tipo { DosPorUno, TresPorDos, Porcentaje, PrecioEspecial, Otro };
  enum class Alcance { Todos, Categoria, Producto, Otro };  // un alcance vacío cuenta como "TODOS"
  Tipo tipo = Tipo::Otro;
  bool del_dia = false;   // PORCENTAJE_DIA: nunca es la promoción propia de un producto
  double porcentaje = 0;  // 0 si la fila no lo trae
  std::optional<double> precio_especial{};
  Alcance alcance = Alcance::Todos;
  std::optional<QString> alcance_categoria{};
  std::optional<std::int64_t> producto_id{};
  // Lo que dice el renglón si gana, como promoción propia del producto o como promoción del día.
  QString etiqueta_producto;
  QString etiqueta_dia;
};

// Las promociones que corren en un momento, leídas una vez para preciar todo un carrito.
struct PromocionesVigentes {
  std::map<std::int64_t, PromocionVigente> de_producto;  // la primera por id de cada producto
  std::vector<PromocionVigente> de_alcance;              // las del día y las sin producto, por id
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
  double cantidad = 0;         // piezas enteras, o kilos con decimales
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

// Dónde va un recorrido del historial de ventas: la última venta leída (fecha e id).
struct CursorVentas {
  QString fecha;
  std::int64_t id = 0;
};

// Cuántas ventas tiene un periodo y la suma de su total y de su costo.
struct TotalesHistorialVentas {
  long long num_ventas = 0;
  double total = 0;
  double costo = 0;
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

// Dónde va un recorrido del historial de pagos: el último pago leído, en el orden de la lista.
struct CursorPagos {
  QString fecha;
  std::int64_t orden = 0;
  std::int64_t venta_id = 0;
};

// Los pagos de un filtro: cuántos, lo cobrado y lo que resta, cada orden contada una vez.
struct TotalesHistorialAbonos {
  long long pagos = 0;
  double cobrado = 0;
  double adeudo = 0;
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
  // Lo que la orden quedó debiendo después de este pago, contando todos sus pagos en orden de
  // tiempo (el inicial primero), sin importar el periodo que se pidió.
  double resta = 0;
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

// Cómo se reparte una devolución: lo que sale del cajón (sin pasar de lo que la venta recibió y no
// se ha reembolsado) y, en una orden que todavía debe, lo que se quita de su saldo.
struct ReembolsoDevolucion {
  double reembolso = 0;           // sale de caja
  double saldo_descontado = 0;    // se quita del saldo de la orden
  double saldo_antes = 0;         // saldo de la venta antes de la devolución
  double saldo_despues = 0;       // saldo que le queda
  std::vector<double> renglones;  // la parte del reembolso de cada renglón; suman `reembolso`
};

// ----- Proveedores, compras y listas de compra -----

// Los campos de texto de un proveedor, tal como los captura su formulario.
struct DatosProveedor {
  QString nombre{};
  QString contacto{};
  QString telefono{};
  QString correo{};
  QString direccion{};
  QString notas{};
};

// Un renglón de compra: lo que entra al inventario y a qué costo.
struct RenglonCompra {
  std::int64_t variante_id = 0;
  std::int64_t producto_id = 0;
  QString nombre{};
  std::optional<QString> variante_desc{};
  std::int64_t cantidad = 0;  // piezas enteras
  double costo_unitario = 0.0;
};

// Un renglón de lista de compra; `stock` y `stock_minimo` solo vienen en una sugerencia.
struct RenglonListaCompra {
  std::optional<std::int64_t> variante_id{};
  QString nombre_producto{};
  std::optional<QString> variante_desc{};
  std::int64_t cantidad = 1;
  std::optional<double> costo_estimado{};
  std::optional<std::int64_t> stock{};
  std::optional<std::int64_t> stock_minimo{};
};

// Encabezado y renglones de una lista al guardarla. Sin `lista_id` se crea una nueva.
struct OpcionesListaCompra {
  std::optional<std::int64_t> proveedor_id{};
  QString notas{};
  std::optional<QString> empleado_usuario{};
  std::optional<std::int64_t> lista_id{};
};

struct HistorialComprasProveedor {
  std::vector<Fila> compras{};  // las más recientes primero, hasta el límite pedido
  std::int64_t num_compras = 0;
  double total_comprado = 0.0;
};

struct CompraConDetalle {
  std::optional<Fila> compra{};
  std::vector<Fila> detalle{};
};

struct ListaCompraConDetalle {
  std::optional<Fila> lista{};
  std::vector<Fila> renglones{};
};

// ----- Empleados y permisos -----

// Los seis permisos de un cajero: clave → concedido.
using PermisosCajero = std::map<QString, bool>;

// En el orden de las casillas del diálogo, del JSON guardado y del texto de auditoría.
inline const std::vector<std::pair<QString, bool>> PERMISOS_CAJERO_DEFAULT{
    {QStringLiteral("agregar_producto"), false},     {QStringLiteral("editar_precios"), false},
    {QStringLiteral("eliminar_producto"), false},    {QStringLiteral("ver_reportes"), false},
    {QStringLiteral("gestionar_promociones"), true}, {QStringLiteral("eliminar_clientes"), true},
};
inline const std::vector<std::pair<QString, QString>> PERMISOS_CAJERO_ETIQUETAS{
    {QStringLiteral("agregar_producto"), QStringLiteral("Agregar productos nuevos al inventario")},
    {QStringLiteral("editar_precios"), QStringLiteral("Editar precios de costo/venta de productos")},
    {QStringLiteral("eliminar_producto"), QStringLiteral("Eliminar productos del inventario")},
    {QStringLiteral("ver_reportes"), QStringLiteral("Ver la pestaña Reportes / Balance")},
    {QStringLiteral("gestionar_promociones"), QStringLiteral("Crear y eliminar promociones")},
    {QStringLiteral("eliminar_clientes"), QStringLiteral("Eliminar clientes")},
};

// ----- Reportes -----

// Resumen de un periodo: ventas con las devoluciones y los faltantes de caja descontados.
struct ResumenPeriodo {
  double ingresos = 0;
  double costos = 0;
  double ganancia_operativa = 0;
  double ganancia = 0;
  long long num_ventas = 0;
  double devoluciones_monto = 0;  // dinero que salió del cajón por devoluciones
  double devoluciones_saldo = 0;  // lo que las devoluciones quitaron del saldo de órdenes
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

// Lo que dibuja el reporte de ventas y balance: el resumen del periodo, el inventario a costo, la caja
// inicial y, cuando se leyeron, los grupos de órdenes, movimientos y caja (un grupo ausente no se dibuja).
struct ResumenBalance {
  ResumenPeriodo periodo;
  double valor_inventario = 0;
  double caja_inicial = 0;
  std::optional<ResumenAbonosPeriodo> abonos;
  std::optional<ResumenMovimientosServicios> movimientos;
  std::optional<ResumenCajaServicios> caja;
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

// Las ocho cifras del balance de un periodo, cada una igual a la de su consulta suelta.
struct BalancePeriodo {
  ResumenPeriodo resumen;
  std::vector<GananciaDelDia> ganancia_por_dia;
  ResumenAbonosPeriodo abonos;
  ResumenMovimientosServicios movimientos;
  ResumenCajaServicios caja;
  std::vector<ProductoVendido> mas_vendidos;
  std::vector<ProductoVendido> menos_vendidos;
  std::vector<ServicioVendido> servicios_mas_vendidos;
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

// Solo lo que el formulario cambió; lo demás queda como esté guardado al momento de escribir
// (un teléfono que llegó del celular mientras el formulario estaba abierto no se pisa).
struct CambiosCliente {
  std::optional<QString> nombre{};
  std::optional<QString> telefono{};
  std::optional<QString> correo{};
  std::optional<QString> direccion{};
  std::optional<double> descuento{};
  std::optional<bool> tiene_tarjeta{};
  std::optional<QString> numero_tarjeta{};
  std::optional<QString> rfc{};
  std::optional<QString> uso_cfdi{};
  std::optional<QString> regimen_fiscal{};
  std::optional<QString> codigo_postal_fiscal{};
  std::optional<double> limite_credito{};
};

// ----- Bitácoras -----

// Una operación del teléfono ya aplicada, para anotarla en su bitácora (y en auditoría si trae detalle).
struct OperacionMovilAplicada {
  QString uuid{};
  QString tipo{};
  QString resultado{};
  std::optional<QString> entidad{};  // solo para la fila de auditoría
  std::optional<std::int64_t> entidad_id{};
  QString mensaje{};
  std::optional<QString> telefono{};
  QString detalle{};
  std::optional<QString> empleado_usuario{};
};

// Un intento de cobro con terminal.
struct CobroTerminal {
  QString estado{};
  QString proveedor{};  // "mercadopago" o "stripe"
  double monto = 0.0;
  std::optional<std::int64_t> venta_id{};
  std::optional<QString> order_id{};
  std::optional<QString> terminal_id{};
  std::optional<QString> respuesta_raw{};  // la última respuesta del proveedor, como JSON
  std::optional<QString> error{};
  std::optional<QString> empleado_usuario{};
};

// Un intento de timbrar la factura de una venta.
struct RegistroCfdi {
  std::int64_t venta_id = 0;
  QString estado{};  // "timbrada" o "error"
  QString receptor_rfc{};
  QString receptor_nombre{};
  double total = 0.0;
  std::optional<QString> uuid{};
  std::optional<QString> serie{};
  std::optional<QString> folio{};
  std::optional<QString> xml{};
  std::optional<QString> pdf_base64{};
  std::optional<QString> error{};
  std::optional<QString> empleado_usuario{};
};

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
