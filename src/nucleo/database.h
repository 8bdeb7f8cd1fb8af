#pragma once

// El almacén: una clase sobre un archivo SQLite con todas las reglas del negocio.
// Este encabezado es su índice; el código de cada área vive en nucleo/database/<área>.cpp.

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include <QDate>
#include <QString>
#include <QStringList>

#include "nucleo/claves_config.h"
#include "nucleo/conexion.h"
#include "nucleo/errores.h"
#include "nucleo/fila.h"
#include "nucleo/json.h"
#include "nucleo/metodos_pago.h"
#include "nucleo/numeros.h"
#include "nucleo/registros.h"
#include "nucleo/reloj.h"
#include "nucleo/utilidades.h"

namespace bruvela {

// ----- Constantes del almacén -----
inline const QStringList UNIDADES_SERVICIO{QStringLiteral("pieza"), QStringLiteral("kilo")};

inline const QString SERVICIO_BASE_NOMBRE = QStringLiteral("Lavado por kilo");
inline constexpr double SERVICIO_BASE_PRECIO = 25.0;
inline constexpr double SERVICIO_BASE_COSTO = 8.0;
inline constexpr double SERVICIO_BASE_MINIMO_KG = 3.0;

// Valores de fábrica del ticket (objeto JSON, en este orden).
Json TICKET_CONFIG_DEFAULT();

// La unidad recortada y en minúsculas si es una de UNIDADES_SERVICIO; si no, ErrorValidacion.
QString validar_unidad(const QString& unidad);
// "3.50 kg", "1 pieza", "3 piezas"
QString formato_cantidad(double cantidad, const QString& unidad = QStringLiteral("pieza"));

struct FiltroLista;

class Database {
 public:
  explicit Database(const QString& ruta = QStringLiteral("bruvela.db"), Reloj reloj = reloj_del_sistema());
  ~Database();
  Database(const Database&) = delete;
  Database& operator=(const Database&) = delete;

  // ===== Núcleo: conexión, configuración y auditoría =====
  Conexion& conn() { return *conn_; }
  const QString& db_name() const { return db_name_; }
  void close();
  // Avisos de la apertura que no impidieron abrir (p. ej. un índice único que no se pudo crear).
  const QStringList& advertencias() const { return advertencias_; }
  // Las entrega una sola vez: quien las muestra se las lleva.
  QStringList tomar_advertencias() { return std::exchange(advertencias_, {}); }

  QDateTime ahora() const { return reloj_(); }
  QString ahora_texto() const { return texto_momento(reloj_()); }
  void set_reloj(Reloj r) { reloj_ = std::move(r); }

  std::optional<QString> get_config_opt(const QString& clave) const;
  // El valor guardado, o `por_omision` si la clave no existe (una clave con NULL da "").
  QString get_config(const QString& clave, const QString& por_omision = QString()) const;
  void set_config(const QString& clave, const std::optional<QString>& valor);
  // Varias claves en una sola transacción: todas o ninguna.
  void set_config_varias(const std::vector<std::pair<QString, std::optional<QString>>>& valores);
  // El nombre del negocio, recortado; sin guardar o en blanco, NOMBRE_NEGOCIO_POR_OMISION.
  QString nombre_negocio() const;

  // Escribe una fila de auditoría en la transacción abierta por la operación que llama.
  void registrar_auditoria_en(const std::optional<QString>& empleado_usuario, const QString& accion,
                              const std::optional<QString>& entidad, const std::optional<std::int64_t>& entidad_id,
                              const std::optional<QString>& detalle);
  // La misma fila, escrita y confirmada por sí sola.
  void registrar_auditoria(const std::optional<QString>& empleado_usuario, const QString& accion,
                           const std::optional<QString>& entidad, const std::optional<std::int64_t>& entidad_id,
                           const std::optional<QString>& detalle);

  // ===== Catálogo: productos, variantes, categorías, movimientos de inventario =====
  std::int64_t agregar_producto_con_variantes(const DatosProducto& producto,
                                              const std::vector<DatosVariante>& variantes);
  // Un id que no es de ningún producto no cambia nada, pero queda en la auditoría.
  void editar_producto(std::int64_t producto_id, const DatosProducto& producto,
                       const std::optional<QString>& empleado_usuario = std::nullopt);
  // Con historial (ventas, movimientos, devoluciones, compras o promociones) se retira; si no, se borra.
  void eliminar_producto(std::int64_t producto_id, const std::optional<QString>& empleado_usuario = std::nullopt);
  std::optional<Fila> obtener_producto(std::int64_t producto_id);

  // El stock dado reemplaza el guardado sin movimiento de inventario; un precio ausente quita el propio.
  void editar_variante(std::int64_t variante_id, const DatosVariante& variante,
                       const std::optional<QString>& empleado_usuario = std::nullopt);
  void eliminar_variante(std::int64_t variante_id, const std::optional<QString>& empleado_usuario = std::nullopt);
  std::optional<VarianteConProducto> obtener_variante(std::int64_t variante_id);
  std::vector<Fila> listar_variantes_producto(std::int64_t producto_id, bool solo_activas = true);
  // `campo` = "nombre" busca solo en el nombre del producto; cualquier otro valor, también en código,
  // categoría, tamaño y sabor. `limite`: a lo más tantas filas, las primeras del orden.
  std::vector<VarianteConProducto> buscar_variantes(const QString& texto = QString(), bool solo_activos = true,
                                                    std::optional<std::int64_t> proveedor_id = std::nullopt,
                                                    const QString& campo = QStringLiteral("todo"),
                                                    std::optional<int> limite = std::nullopt);
  // La búsqueda de buscar_variantes como trozo de WHERE (" AND ...", sobre v y p) con sus valores,
  // para quien lee las variantes por páginas.
  FiltroLista filtro_busqueda_variantes(const QString& texto, const QString& campo = QStringLiteral("todo"));
  // Solo si la variante y su producto están activos.
  std::optional<VarianteConProducto> variante_por_codigo(const QString& codigo);
  // La fila de `variantes` con ese código, en cualquier estado.
  std::optional<Fila> variante_por_codigo_cualquiera(const QString& codigo);
  std::vector<Fila> productos_stock_bajo();
  // Cuántas filas daría productos_stock_bajo(), contadas en SQL.
  int contar_stock_bajo();
  // Tamaño y sabor no vacíos unidos con " / "; nullopt si ambos están vacíos.
  static std::optional<QString> formatear_variante_desc(const std::optional<QString>& tamano,
                                                        const std::optional<QString>& sabor);

  std::int64_t registrar_movimiento_inventario(std::int64_t variante_id, const QString& tipo,
                                               std::optional<long long> cantidad, const QString& motivo,
                                               const std::optional<QString>& empleado_usuario = std::nullopt);
  // Inserta el movimiento en la transacción abierta de quien llama; no cambia stock ni confirma.
  std::int64_t insertar_movimiento_inventario_en(std::int64_t variante_id, const QString& nombre_producto,
                                                 const std::optional<QString>& variante_desc, const QString& tipo,
                                                 long long cantidad, const QString& motivo,
                                                 const std::optional<QString>& empleado_usuario);
  std::vector<Fila> listar_movimientos_inventario(const std::optional<QString>& fecha_inicio = std::nullopt,
                                                  const std::optional<QString>& fecha_fin = std::nullopt);

  QStringList listar_categorias_propias();
  // `existentes`: las categorías de fábrica que pasa quien llama. Devuelve el nombre recortado.
  QString agregar_categoria_propia(const QString& nombre, const QStringList& existentes = {});
  // Categorías no vacías que usa algún producto (activo o retirado), en orden NOCASE.
  QStringList categorias_de_productos();

  // ===== Promociones, días de la semana y precio por renglón =====
  inline static const QStringList DIAS_SEMANA{
      QStringLiteral("Lunes"),   QStringLiteral("Martes"), QStringLiteral("Miércoles"), QStringLiteral("Jueves"),
      QStringLiteral("Viernes"), QStringLiteral("Sábado"), QStringLiteral("Domingo")};
  inline static const std::vector<int> PORCENTAJES_DESCUENTO{10, 15, 20, 25, 30, 40, 50, 60};
  inline static const std::vector<int> DURACIONES_PROMOCION_DIAS{3, 7, 15, 30};
  inline static const QStringList ALCANCES_PROMOCION_DIA{QStringLiteral("TODOS"), QStringLiteral("CATEGORIA"),
                                                         QStringLiteral("PRODUCTO")};
  // Tipos que admite cada alcance.
  static const QStringList& TIPOS_POR_ALCANCE(const QString& alcance);

  // Texto guardado de una lista de días (lunes = 0): únicos, ordenados, con ","; vacía = nullopt.
  static std::optional<QString> dias_a_texto(const std::vector<int>& dias);
  // Los números de un texto guardado, en su orden (solo las piezas que son dígitos).
  static std::vector<int> dias_de_texto(const std::optional<QString>& texto);
  // "todos los días", "viernes", "lunes, martes y miércoles".
  static QString texto_de_dias(const std::optional<QString>& texto_dias);
  // Si la promoción corre el día de `ahora` (por días de la semana, fecha_inicio y fecha_fin).
  static bool corre_hoy(const Fila& promo, const QDateTime& ahora);
  bool corre_hoy(const Fila& promo) const { return corre_hoy(promo, ahora()); }
  static QString texto_alcance_promocion_dia(const QString& alcance, const std::optional<QString>& alcance_categoria,
                                             const std::optional<QString>& nombre_producto = std::nullopt);

  void desactivar_promociones_vencidas();
  std::vector<Fila> listar_promociones();
  std::vector<Fila> promociones_activas_hoy();
  std::int64_t agregar_promocion_producto(std::int64_t producto_id, const QString& tipo,
                                          const OpcionesPromocionProducto& opciones = {});
  std::int64_t agregar_promocion_dia(const OpcionesPromocionDia& opciones = {});
  void eliminar_promocion(std::int64_t promocion_id, const std::optional<QString>& empleado_usuario = std::nullopt);

  // El precio de un renglón: el menor entre lista (o precio especial), la promoción del producto,
  // las del día que le aplican y el descuento del cliente; sin sumar beneficios.
  PrecioRenglon calcular_subtotal_linea(std::optional<std::int64_t> producto_id,
                                        const std::optional<QString>& categoria, double cantidad,
                                        double precio_unitario, double descuento_cliente_porcentaje = 0);
  // Lo mismo con las promociones ya leídas (`promociones_para_preciar`): una lectura por carrito.
  static PrecioRenglon calcular_subtotal_linea(const PromocionesVigentes& vigentes,
                                               std::optional<std::int64_t> producto_id,
                                               const std::optional<QString>& categoria, double cantidad,
                                               double precio_unitario, double descuento_cliente_porcentaje = 0);
  // Las que corren hoy. Se guardan entre llamadas mientras no cambie ninguna promoción (lo cuenta un
  // disparador, venga el cambio de esta conexión o de otra), ni el archivo por fuera, ni el día.
  PromocionesVigentes promociones_para_preciar();
  // Las mismas, compartidas sin copiarlas; siguen valiendo aunque después cambien.
  std::shared_ptr<const PromocionesVigentes> promociones_vigentes();

  // ===== Servicios y servicio base =====
  std::vector<Fila> listar_servicios();
  std::vector<Fila> buscar_servicios(const QString& texto = QString());
  std::optional<Fila> obtener_servicio(std::int64_t servicio_id);
  std::map<std::int64_t, QString> unidades_de_servicios();
  std::int64_t agregar_servicio(const QString& nombre, std::optional<double> costo, bool es_ejemplo = false,
                                const QString& unidad = QStringLiteral("pieza"),
                                std::optional<double> costo_estimado = 0.0, std::optional<double> minimo_kg = 0.0);
  void editar_servicio(std::int64_t servicio_id, const QString& nombre, std::optional<double> costo,
                       const std::optional<QString>& unidad = std::nullopt,
                       std::optional<double> costo_estimado = std::nullopt,
                       std::optional<double> minimo_kg = std::nullopt);
  void eliminar_servicio(std::int64_t servicio_id);
  std::optional<Fila> servicio_base();

  // ===== Ventas y registros de venta =====
  // Registra la venta, sus renglones y el stock en una transacción; devuelve su id.
  std::int64_t registrar_venta(const std::vector<RenglonCarrito>& carrito, const QString& metodo_pago,
                               const std::optional<QString>& cliente, std::optional<double> recibido,
                               const std::optional<QString>& empleado_usuario, const OpcionesVenta& opciones = {});
  VentaConDetalle obtener_venta(std::int64_t venta_id);
  // Fechas "%Y-%m-%d", ambas incluidas; la más reciente primero.
  std::vector<Fila> historial_ventas(const std::optional<QString>& fecha_inicio = std::nullopt,
                                     const std::optional<QString>& fecha_fin = std::nullopt);
  // Un tramo del mismo historial: hasta `limite` ventas tras `despues_de` (la última del tramo anterior)
  // o, sin ella, desde la número `saltar`; así un reporte largo se recorre sin tenerlo entero.
  std::vector<Fila> historial_ventas_tramo(const std::optional<QString>& fecha_inicio,
                                           const std::optional<QString>& fecha_fin,
                                           const std::optional<CursorVentas>& despues_de, long long saltar,
                                           long long limite);
  TotalesHistorialVentas totales_historial_ventas(const std::optional<QString>& fecha_inicio,
                                                  const std::optional<QString>& fecha_fin);
  HistorialCliente historial_compras_cliente(std::int64_t cliente_id, int limite = 100);

  // ===== Órdenes de lavado y sus abonos =====
  // Estados de una orden, en el orden en que avanza; el último es "entregada".
  static inline const QStringList ESTADOS_PEDIDO{QStringLiteral("Recibido"), QStringLiteral("En proceso"),
                                                 QStringLiteral("Listo"), QStringLiteral("Entregado")};
  // Cobra parte del saldo de una venta y devuelve el saldo que queda (en centavos).
  double registrar_abono(std::int64_t venta_id, double monto, const std::optional<QString>& empleado_usuario);
  // Cambia el estado; entregar con saldo exige `aun_con_saldo` (si no, SaldoPendienteError).
  void actualizar_estado_pedido(std::int64_t venta_id, const QString& nuevo_estado,
                                const std::optional<QString>& empleado_usuario, bool aun_con_saldo = false);
  std::vector<Fila> listar_ventas_con_saldo_pendiente(std::optional<std::int64_t> cliente_id = std::nullopt);
  // La venta, si todavía debe algo (la misma regla que la lista de arriba).
  std::optional<Fila> venta_con_saldo_pendiente(std::int64_t venta_id);
  // Órdenes por fecha de entrega (límites de fecha inclusivos; un estado vacío no filtra);
  // `solo_con_saldo` deja las que aún deben.
  std::vector<Fila> listar_pedidos_especiales(const std::optional<QString>& estado = std::nullopt,
                                              const std::optional<QString>& fecha_inicio = std::nullopt,
                                              const std::optional<QString>& fecha_fin = std::nullopt,
                                              bool solo_con_saldo = false);
  // Órdenes cuyo estado no es "Entregado" (sin estado cuenta como abierta).
  int contar_pedidos_abiertos();
  // Órdenes sin entregar, con saldo, o entregadas desde `entregados_desde` ("%Y-%m-%d"), con renglones y abonos.
  std::vector<PedidoVigente> pedidos_vigentes(const QString& entregados_desde);
  std::vector<Fila> listar_abonos_venta(std::int64_t venta_id);
  std::vector<PagoDePedido> historial_abonos(const std::optional<QString>& fecha_inicio = std::nullopt,
                                             const std::optional<QString>& fecha_fin = std::nullopt);
  // Un tramo de la misma lista (con el cliente que contenga `cliente`, sin acentos): hasta `limite`
  // pagos tras `despues_de`; así un año de pagos se recorre sin tenerlo entero. Los campos de cada
  // fila son los de PagoDePedido.
  std::vector<Fila> historial_abonos_tramo(const std::optional<QString>& fecha_inicio,
                                           const std::optional<QString>& fecha_fin, const QString& cliente,
                                           const std::optional<CursorPagos>& despues_de, long long limite);
  TotalesHistorialAbonos totales_historial_abonos(const std::optional<QString>& fecha_inicio,
                                                  const std::optional<QString>& fecha_fin, const QString& cliente);

  // ===== Turnos de caja, movimientos de caja y devoluciones =====
  // Un corte cuya diferencia queda por debajo de −esto es un faltante.
  static constexpr double TOLERANCIA_DESCUADRE_CAJA = 0.005;
  // tipo "ENTRADA" o "SALIDA" (sin importar mayúsculas ni espacios); devuelve el id.
  std::int64_t registrar_movimiento_caja(const QString& tipo, std::optional<double> monto,
                                         const std::optional<QString>& concepto,
                                         const std::optional<QString>& empleado_usuario);
  std::vector<Fila> listar_movimientos_caja(const std::optional<QString>& fecha_inicio = std::nullopt,
                                            const std::optional<QString>& fecha_fin = std::nullopt);
  SaldoMovimientosCaja saldo_movimientos_caja(const std::optional<QString>& fecha_inicio = std::nullopt,
                                              const std::optional<QString>& fecha_fin = std::nullopt);
  std::optional<Fila> turno_abierto();
  std::int64_t abrir_turno(const std::optional<QString>& empleado_usuario, std::optional<double> monto_apertura);
  CorteCaja calcular_corte_caja(std::int64_t turno_id);
  CorteCaja cerrar_turno(std::int64_t turno_id, std::optional<double> monto_contado,
                         const QString& notas_cierre = QString());
  // Suma de `total` por método de pago guardado de las ventas con `fecha` entre `desde` y `hasta`
  // (textos de momento, ambos incluidos: la misma ventana que el corte). Las sumas conservan su signo.
  std::map<QString, double> ventas_por_metodo_en(const QString& desde, const QString& hasta);
  ResumenFaltantesCaja resumen_faltantes_caja(const std::optional<QString>& fecha_inicio = std::nullopt,
                                              const std::optional<QString>& fecha_fin = std::nullopt);
  std::vector<Fila> listar_faltantes_caja(const std::optional<QString>& fecha_inicio = std::nullopt,
                                          const std::optional<QString>& fecha_fin = std::nullopt);
  std::vector<Fila> listar_turnos_caja(int limite = 50);
  // Cantidad ya devuelta por variante (sin variante: renglones de servicio), en todas las devoluciones de la venta.
  std::map<std::optional<std::int64_t>, double> cantidades_devueltas(std::int64_t venta_id);
  // Cómo se repartiría la devolución de `items`, sin registrar nada: lo que muestra la pantalla de devoluciones.
  ReembolsoDevolucion reembolso_devolucion(std::int64_t venta_id, const std::vector<RenglonDevolucion>& items);
  std::int64_t registrar_devolucion(std::int64_t venta_id, const std::vector<RenglonDevolucion>& items,
                                    const QString& motivo, const std::optional<QString>& empleado_usuario);

  // ===== Proveedores, compras y listas de compra =====
  std::vector<Fila> listar_proveedores();
  std::vector<Fila> buscar_proveedores(const QString& texto = QString());
  std::int64_t agregar_proveedor(const DatosProveedor& datos, bool es_ejemplo = false);
  // Un proveedor que no existe es un error (nada se escribe).
  void editar_proveedor(std::int64_t proveedor_id, const DatosProveedor& datos);
  void eliminar_proveedor(std::int64_t proveedor_id, const std::optional<QString>& empleado_usuario = std::nullopt);
  HistorialComprasProveedor historial_compras_proveedor(std::int64_t proveedor_id, int limite = 100);
  std::optional<Fila> obtener_proveedor(std::int64_t proveedor_id);

  // Sube el stock, actualiza el costo del producto y deja un movimiento de entrada por renglón.
  std::int64_t registrar_compra(std::int64_t proveedor_id, const std::vector<RenglonCompra>& items,
                                const std::optional<QString>& empleado_usuario = std::nullopt,
                                const QString& notas = QString(), bool actualizar_costo = true);
  // Límites opcionales e inclusivos por fecha de calendario ("2026-08-25" o con hora).
  std::vector<Fila> listar_compras(const std::optional<QString>& fecha_inicio = std::nullopt,
                                   const std::optional<QString>& fecha_fin = std::nullopt,
                                   std::optional<std::int64_t> proveedor_id = std::nullopt);
  CompraConDetalle obtener_compra(std::int64_t compra_id);

  std::int64_t guardar_lista_compra(const QString& nombre, const std::vector<RenglonListaCompra>& items,
                                    const OpcionesListaCompra& opciones = {});
  // Cada lista con `renglones` y `total_estimado`; pendientes primero, luego las más nuevas.
  std::vector<Fila> listar_listas_compra(bool incluir_compradas = true);
  ListaCompraConDetalle obtener_lista_compra(std::int64_t lista_id);
  void eliminar_lista_compra(std::int64_t lista_id, const std::optional<QString>& empleado_usuario = std::nullopt);
  void marcar_lista_comprada(std::int64_t lista_id, bool comprada = true);
  // Propuesta desde el stock bajo: lo que falta para llegar al mínimo (al menos 1).
  std::vector<RenglonListaCompra> sugerencia_lista_compra();

  // ===== Empleados, contraseñas y permisos =====
  bool hay_empleados();
  std::int64_t crear_empleado(const QString& usuario, const QString& password, const QString& nombre_completo,
                              bool es_admin);
  // El usuario nunca cambia; una contraseña vacía conserva la anterior.
  void editar_empleado(std::int64_t empleado_id, const QString& nombre_completo, bool es_admin, bool activo,
                       const std::optional<QString>& nueva_password = std::nullopt,
                       const std::optional<QString>& empleado_usuario = std::nullopt);
  // Baja lógica (activo = 0).
  void eliminar_empleado(std::int64_t empleado_id, const std::optional<QString>& empleado_usuario = std::nullopt);
  // Solo cuentas ya inactivas.
  void eliminar_empleado_permanente(std::int64_t empleado_id,
                                    const std::optional<QString>& empleado_usuario = std::nullopt);
  std::vector<Fila> listar_empleados();
  std::vector<Fila> listar_empleados_activos();
  std::optional<Fila> obtener_empleado(std::int64_t empleado_id);
  // La fila de la cuenta activa cuyo usuario y contraseña coinciden; nullopt en cualquier otro caso.
  std::optional<Fila> autenticar(const QString& usuario, const QString& password);
  // Valores de fábrica, luego `permisos_cajero` de config, luego los del empleado.
  PermisosCajero get_permisos_empleado(std::int64_t empleado_id);
  void set_permisos_empleado(std::int64_t empleado_id, const PermisosCajero& permisos,
                             const std::optional<QString>& empleado_usuario = std::nullopt);

  // ===== Consultas de reportes =====
  // Los periodos son fechas "yyyy-MM-dd" (o textos que empiezan con una), ambas inclusive;
  // un extremo ausente no limita.
  ResumenPeriodo resumen_periodo(const std::optional<QString>& fecha_inicio = std::nullopt,
                                 const std::optional<QString>& fecha_fin = std::nullopt);
  // Un elemento por día del periodo, los días sin ventas en cero.
  std::vector<GananciaDelDia> ganancia_por_dia(const std::optional<QString>& fecha_inicio = std::nullopt,
                                               const std::optional<QString>& fecha_fin = std::nullopt);
  ResumenAbonosPeriodo resumen_abonos_periodo(const std::optional<QString>& fecha_inicio = std::nullopt,
                                              const std::optional<QString>& fecha_fin = std::nullopt);
  ResumenMovimientosServicios resumen_movimientos_servicios_periodo(
      const std::optional<QString>& fecha_inicio = std::nullopt,
      const std::optional<QString>& fecha_fin = std::nullopt);
  ResumenCajaServicios resumen_caja_servicios_periodo(const std::optional<QString>& fecha_inicio = std::nullopt,
                                                      const std::optional<QString>& fecha_fin = std::nullopt);
  std::vector<ProductoVendido> productos_mas_vendidos(const std::optional<QString>& fecha_inicio = std::nullopt,
                                                      const std::optional<QString>& fecha_fin = std::nullopt,
                                                      int limite = 10);
  std::vector<ProductoVendido> productos_menos_vendidos(const std::optional<QString>& fecha_inicio = std::nullopt,
                                                        const std::optional<QString>& fecha_fin = std::nullopt,
                                                        int limite = 10);
  ValorInventario valor_inventario();
  std::vector<ServicioVendido> servicios_mas_vendidos(const std::optional<QString>& fecha_inicio = std::nullopt,
                                                      const std::optional<QString>& fecha_fin = std::nullopt,
                                                      int limite = 10);
  // Las ocho de arriba para un periodo (las listas de a lo más `limite`), con un solo recorrido de sus
  // ventas y sus renglones en lugar de uno por cifra.
  BalancePeriodo balance_periodo(const std::optional<QString>& fecha_inicio = std::nullopt,
                                 const std::optional<QString>& fecha_fin = std::nullopt, int limite = 10);
  // Los primeros diez caracteres, o nada si el valor falta o está vacío.
  static std::optional<QString> solo_fecha(const std::optional<QString>& valor);

  // ===== Datos de ejemplo =====
  // Carga todo el catálogo de ejemplo en una transacción (o nada).
  void cargar_bd_ejemplo();
  // Retira las filas de ejemplo que siguen marcadas; lo que el usuario tocó se queda.
  EjemploEliminado eliminar_bd_ejemplo(const std::optional<QString>& empleado_usuario = std::nullopt);

  // ===== Ticket, notas del personal e impresoras =====
  Json get_ticket_config();
  void set_ticket_config(const Json& config);
  QStringList get_notas_personalizadas();
  void set_notas_personalizadas(const QStringList& notas);
  std::int64_t agregar_impresora(const QString& alias, const QString& nombre_sistema, bool predeterminada = false);
  std::vector<Fila> listar_impresoras();
  void eliminar_impresora(std::int64_t impresora_id);
  void establecer_impresora_predeterminada(std::int64_t impresora_id);
  std::optional<Fila> obtener_impresora_predeterminada();

  // ===== Clientes =====
  std::vector<Fila> listar_clientes();
  // El primer cliente activo, en el orden de `listar_clientes`, cuyo teléfono es exactamente ése.
  std::optional<Fila> cliente_activo_por_telefono(const QString& telefono);
  std::vector<Fila> buscar_clientes(const QString& texto = QString());
  std::optional<Fila> obtener_cliente(std::int64_t cliente_id);
  std::int64_t agregar_cliente(const DatosCliente& datos);
  // Sobrescribe todo menos `activo` y deja de contarlo como ejemplo; un id inexistente no cambia nada.
  void editar_cliente(std::int64_t cliente_id, const DatosCliente& datos);
  // Escribe solo los campos dados sobre lo guardado ahora, con la misma validación; un id inexistente es un error.
  void editar_cliente_cambios(std::int64_t cliente_id, const CambiosCliente& cambios);
  void eliminar_cliente(std::int64_t cliente_id, const std::optional<QString>& empleado_usuario = std::nullopt);

  // ===== Bitácoras: operaciones del teléfono, cobros con terminal y facturas =====
  std::optional<Fila> movil_operacion(const QString& uuid);
  // La fila de la bitácora y, con detalle, su auditoría APP_MOVIL, en la transacción abierta si la hay.
  void anotar_movil_operacion(const OperacionMovilAplicada& op);
  std::int64_t registrar_cobro_terminal(const CobroTerminal& cobro);
  // `venta_id`, `respuesta_raw` y `error` solo se escriben cuando se dan.
  void actualizar_cobro_terminal(std::int64_t cobro_id, const QString& estado,
                                 std::optional<std::int64_t> venta_id = std::nullopt,
                                 const std::optional<QString>& respuesta_raw = std::nullopt,
                                 const std::optional<QString>& error = std::nullopt);
  std::vector<Fila> listar_cobros_terminal(const std::optional<QString>& fecha_inicio = std::nullopt,
                                           const std::optional<QString>& fecha_fin = std::nullopt, int limite = 200);
  std::optional<Fila> obtener_cobro_terminal(std::int64_t cobro_id);
  std::vector<Fila> cobros_de_venta(std::int64_t venta_id);
  std::int64_t registrar_cfdi(const RegistroCfdi& cfdi);
  std::vector<Fila> cfdis_por_venta(std::int64_t venta_id);
  std::optional<Fila> obtener_cfdi(std::int64_t cfdi_id);
  void marcar_cfdi_cancelada(std::int64_t cfdi_id);
  std::vector<Fila> listar_cfdis(const std::optional<QString>& fecha_inicio = std::nullopt,
                                 const std::optional<QString>& fecha_fin = std::nullopt);

  // ===== Auditoría, respaldo, borrado de historial y compactación =====
  // Tablas del historial en el orden en que se vacían (cada una antes de las que referencia).
  static constexpr const char* TABLAS_HISTORIAL[] = {"devolucion_detalle",
                                                     "devoluciones",
                                                     "cfdis",
                                                     "cobros_terminal",
                                                     "abonos",
                                                     "venta_detalle",
                                                     "ventas",
                                                     "movimientos_caja",
                                                     "turnos_caja",
                                                     "movimientos_inventario",
                                                     "auditoria"};

  // Más nuevas primero; `texto` busca en usuario, acción y detalle.
  std::vector<Fila> listar_auditoria(const std::optional<QString>& fecha_inicio = std::nullopt,
                                     const std::optional<QString>& fecha_fin = std::nullopt,
                                     const std::optional<QString>& texto = std::nullopt, int limite = 500);
  long long contar_auditoria();
  long long eliminar_auditoria_antigua(int dias, const std::optional<QString>& empleado_usuario = std::nullopt);
  // Confirma su fila de auditoría y luego compacta el archivo (VACUUM).
  void optimizar_bd(const std::optional<QString>& empleado_usuario = std::nullopt);
  std::vector<ConteoTabla> contar_historial();
  // Copia consistente de la base viva al archivo `ruta` (se reemplaza entero al terminar).
  void respaldar_a(const QString& ruta);
  ReporteBorrado borrar_historial(bool restaurar_stock = true,
                                  const std::optional<QString>& empleado_usuario = std::nullopt);

  // ===== Mantenimiento: el archivo abierto, los datos de ejemplo que quedan y las facturas =====
  // false después de close(): desde entonces toda llamada lanza ErrorBaseCerrada.
  bool abierta() const { return conn_->abierta(); }
  // El archivo de la base `main` según SQLite; sin él (base en memoria), el de fábrica.
  QString ruta_archivo() const;
  // Las tablas del esquema con `es_ejemplo` y `activo`, por nombre, con sus filas de ejemplo activas.
  std::vector<ConteoTabla> contar_ejemplo();
  // Facturas timbradas (las que el SAT ya tiene), sin los intentos fallidos.
  long long contar_cfdis_timbrados();

 private:
  // Caja: escribe un movimiento en la transacción abierta por quien llama, sin confirmar.
  std::int64_t insertar_movimiento_caja(const QString& tipo, std::optional<double> monto,
                                        const std::optional<QString>& concepto,
                                        const std::optional<QString>& empleado_usuario);
  void crear_esquema();
  void migrar();
  void asegurar_servicio_base();
  void crear_indice_de_busqueda();
  bool poner_al_dia_busqueda();

  // Con qué se leyeron las promociones vigentes guardadas: si algo de esto cambia, se releen.
  struct ClaveVigentes {
    std::int64_t contador = 0;       // cambios de promociones, lo sube un disparador
    std::int64_t version_datos = 0;  // PRAGMA data_version: cambios de otras conexiones al archivo
    QDate dia;
    bool operator==(const ClaveVigentes&) const = default;
  };
  std::optional<ClaveVigentes> clave_vigentes();

  std::unique_ptr<Conexion> conn_;
  QString db_name_;
  Reloj reloj_;
  QStringList advertencias_;
  bool busqueda_indexada_ = false;
  std::optional<ClaveVigentes> clave_vigentes_;
  std::shared_ptr<const PromocionesVigentes> vigentes_;
};

}  // namespace bruvela
