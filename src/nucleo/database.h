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

  // ===== Promociones, días de la semana y precio por renglón =====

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
  // Órdenes por fecha de entrega (límites de fecha inclusivos; un estado vacío no filtra).
  std::vector<Fila> listar_pedidos_especiales(const std::optional<QString>& estado = std::nullopt,
                                              const std::optional<QString>& fecha_inicio = std::nullopt,
                                              const std::optional<QString>& fecha_fin = std::nullopt);
  // Órdenes sin entregar, con saldo, o entregadas desde `entregados_desde` ("%Y-%m-%d"), con renglones y abonos.
  std::vector<PedidoVigente> pedidos_vigentes(const QString& entregados_desde);
  std::vector<Fila> listar_abonos_venta(std::int64_t venta_id);
  std::vector<PagoDePedido> historial_abonos(const std::optional<QString>& fecha_inicio = std::nullopt,
                                             const std::optional<QString>& fecha_fin = std::nullopt);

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
  ResumenFaltantesCaja resumen_faltantes_caja(const std::optional<QString>& fecha_inicio = std::nullopt,
                                              const std::optional<QString>& fecha_fin = std::nullopt);
  std::vector<Fila> listar_faltantes_caja(const std::optional<QString>& fecha_inicio = std::nullopt,
                                          const std::optional<QString>& fecha_fin = std::nullopt);
  std::vector<Fila> listar_turnos_caja(int limite = 50);
  // Cantidad ya devuelta por variante (sin variante: renglones de servicio), en todas las devoluciones de la venta.
  std::map<std::optional<std::int64_t>, double> cantidades_devueltas(std::int64_t venta_id);
  // Lo que se reembolsaría por `items` sin registrar nada: la cifra que muestra la pantalla de devoluciones.
  double reembolso_devolucion(std::int64_t venta_id, const std::vector<RenglonDevolucion>& items);
  std::int64_t registrar_devolucion(std::int64_t venta_id, const std::vector<RenglonDevolucion>& items,
                                    const QString& motivo, const std::optional<QString>& empleado_usuario);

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
  std::vector<Fila> listar_clientes();
  std::vector<Fila> buscar_clientes(const QString& texto = QString());
  std::optional<Fila> obtener_cliente(std::int64_t cliente_id);
  std::int64_t agregar_cliente(const DatosCliente& datos);
  // Sobrescribe todo menos `activo` y deja de contarlo como ejemplo; un id inexistente no cambia nada.
  void editar_cliente(std::int64_t cliente_id, const DatosCliente& datos);
  void eliminar_cliente(std::int64_t cliente_id, const std::optional<QString>& empleado_usuario = std::nullopt);

  // ===== Bitácoras: operaciones del teléfono, cobros con terminal y facturas =====

  // ===== Auditoría, respaldo, borrado de historial y compactación =====

 private:
  // Caja: escribe un movimiento en la transacción abierta por quien llama, sin confirmar.
  std::int64_t insertar_movimiento_caja(const QString& tipo, std::optional<double> monto,
                                        const std::optional<QString>& concepto,
                                        const std::optional<QString>& empleado_usuario);
  void crear_esquema();
  void migrar();
  void asegurar_servicio_base();

  std::unique_ptr<Conexion> conn_;
  QString db_name_;
  Reloj reloj_;
  QStringList advertencias_;
};

}  // namespace bruvela
