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

  // ===== Turnos de caja, movimientos de caja y devoluciones =====

  // ===== Proveedores, compras y listas de compra =====

  // ===== Empleados, contraseñas y permisos =====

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

  // ===== Bitácoras: operaciones del teléfono, cobros con terminal y facturas =====

  // ===== Auditoría, respaldo, borrado de historial y compactación =====
  // Tablas del historial en el orden en que se vacían (cada una antes de las que referencia).
  static constexpr const char* TABLAS_HISTORIAL[] = {
      "devolucion_detalle", "devoluciones", "cfdis", "cobros_terminal", "abonos", "venta_detalle",
      "ventas", "movimientos_caja", "turnos_caja", "movimientos_inventario", "auditoria"};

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
