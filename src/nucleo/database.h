#pragma once

// El almacén: una clase sobre un archivo SQLite con todas las reglas del negocio.
// Este encabezado es su índice; el código de cada área vive en nucleo/database/<área>.cpp.

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include <QString>
#include <QStringList>

#include "nucleo/conexion.h"
#include "nucleo/errores.h"
#include "nucleo/fila.h"
#include "nucleo/json.h"
#include "nucleo/numeros.h"
#include "nucleo/registros.h"
#include "nucleo/reloj.h"
#include "nucleo/utilidades.h"

namespace bruvela {

// ----- Constantes del almacén -----
inline const QStringList UNIDADES_SERVICIO{QStringLiteral("pieza"), QStringLiteral("kilo")};
inline const QStringList METODOS_PAGO_SALDO_PENDIENTE{METODO_PEDIDO};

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

  QDateTime ahora() const { return reloj_(); }
  QString ahora_texto() const { return texto_momento(reloj_()); }
  void set_reloj(Reloj r) { reloj_ = std::move(r); }

  std::optional<QString> get_config_opt(const QString& clave) const;
  // El valor guardado, o `por_omision` si la clave no existe (una clave con NULL da "").
  QString get_config(const QString& clave, const QString& por_omision = QString()) const;
  void set_config(const QString& clave, const std::optional<QString>& valor);

  // Escribe una fila de auditoría en la transacción abierta por la operación que llama.
  void registrar_auditoria_en(const std::optional<QString>& empleado_usuario, const QString& accion,
                              const std::optional<QString>& entidad, const std::optional<std::int64_t>& entidad_id,
                              const std::optional<QString>& detalle);
  // La misma fila, escrita y confirmada por sí sola.
  void registrar_auditoria(const std::optional<QString>& empleado_usuario, const QString& accion,
                           const std::optional<QString>& entidad, const std::optional<std::int64_t>& entidad_id,
                           const std::optional<QString>& detalle);

  // ===== Catálogo: productos, variantes, categorías, movimientos de inventario =====
  inline static const QString CLAVE_CONFIG_CATEGORIAS = QStringLiteral("categorias_producto_propias");

  std::int64_t agregar_producto_con_variantes(const DatosProducto& producto, const std::vector<DatosVariante>& variantes);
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
  // categoría, tamaño y sabor.
  std::vector<VarianteConProducto> buscar_variantes(const QString& texto = QString(), bool solo_activos = true,
                                                    std::optional<std::int64_t> proveedor_id = std::nullopt,
                                                    const QString& campo = QStringLiteral("todo"));
  // Solo si la variante y su producto están activos.
  std::optional<VarianteConProducto> variante_por_codigo(const QString& codigo);
  // La fila de `variantes` con ese código, en cualquier estado.
  std::optional<Fila> variante_por_codigo_cualquiera(const QString& codigo);
  std::vector<Fila> productos_stock_bajo();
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
  inline static const QStringList DIAS_SEMANA{QStringLiteral("Lunes"),   QStringLiteral("Martes"),
                                              QStringLiteral("Miércoles"), QStringLiteral("Jueves"),
                                              QStringLiteral("Viernes"), QStringLiteral("Sábado"),
                                              QStringLiteral("Domingo")};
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
  HistorialCliente historial_compras_cliente(std::int64_t cliente_id, int limite = 100);

  // ===== Órdenes de lavado y sus abonos =====

  // ===== Turnos de caja, movimientos de caja y devoluciones =====

  // ===== Proveedores, compras y listas de compra =====

  // ===== Empleados, contraseñas y permisos =====

  // ===== Consultas de reportes =====

  // ===== Datos de ejemplo =====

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

  // ===== Bitácoras: operaciones del teléfono, cobros con terminal y facturas =====

  // ===== Auditoría, respaldo, borrado de historial y compactación =====

 private:
  void crear_esquema();
  void migrar();
  void asegurar_servicio_base();

  std::unique_ptr<Conexion> conn_;
  QString db_name_;
  Reloj reloj_;
  QStringList advertencias_;
};

}  // namespace bruvela
