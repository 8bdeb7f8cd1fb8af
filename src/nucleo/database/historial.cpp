// Lectura de la auditoría y mantenimiento del historial: borrar auditoría vieja, compactar,
// copiar la base a un archivo y empezar de cero conservando los catálogos.

#include <cmath>

#include "nucleo/database.h"
#include "nucleo/database/comun.h"
#include "nucleo/respaldos.h"
#include "nucleo/utilidades.h"

namespace bruvela {

namespace {

const QString SISTEMA = QStringLiteral("sistema");

// Cada variante con lo que hay que devolverle: lo que las ventas le quitaron de verdad (una venta
// aceptada sin stock no bajó de cero; en archivos viejos, todo lo vendido) menos lo ya devuelto
// (la devolución ya regresó su mercancía al stock).
struct StockARestaurar {
  std::int64_t id;
  QString producto;
  QString codigo;
  long long stock;
  long long ajuste;
  bool controla_stock;
};

std::vector<StockARestaurar> stock_a_restaurar(Conexion& c) {
  std::vector<StockARestaurar> r;
  for (const Fila& f : c.consultar(
           "SELECT va.id AS id, p.nombre AS producto, COALESCE(va.codigo, '') AS codigo, va.stock AS stock, "
           "va.controla_stock AS controla_stock, "
           "COALESCE((SELECT SUM(COALESCE(vd.stock_descontado, vd.cantidad)) FROM venta_detalle vd "
           "WHERE vd.variante_id = va.id), 0) - "
           "COALESCE((SELECT SUM(dd.cantidad) FROM devolucion_detalle dd WHERE dd.variante_id = va.id), 0) AS ajuste "
           "FROM variantes va JOIN productos p ON p.id = va.producto_id "
           "ORDER BY p.nombre, va.codigo")) {
    r.push_back({f.entero(QStringLiteral("id")), f.texto(QStringLiteral("producto")), f.texto(QStringLiteral("codigo")),
                 f.entero(QStringLiteral("stock")), std::llround(f.real(QStringLiteral("ajuste"))),
                 f.bandera(QStringLiteral("controla_stock"))});
  }
  return r;
}

long long cuenta_de(const std::vector<ConteoTabla>& conteo, const char* tabla) {
  for (const auto& c : conteo)
    if (c.tabla == QLatin1String(tabla)) return c.filas;
  return 0;
}

}  // namespace

std::vector<Fila> Database::listar_auditoria(const std::optional<QString>& fecha_inicio,
                                             const std::optional<QString>& fecha_fin,
                                             const std::optional<QString>& texto, int limite) {
  const FiltroPeriodo p = filtro_periodo("fecha", fecha_inicio, fecha_fin);
  std::string sql = "SELECT * FROM auditoria WHERE 1 = 1" + p.sql;
  std::vector<Valor> params = p.valores;
  if (texto) {
    sql +=
        " AND (plegar(empleado_usuario) LIKE ? ESCAPE '\\' OR plegar(accion) LIKE ? ESCAPE '\\'"
        " OR plegar(detalle) LIKE ? ESCAPE '\\')";
    const QString t = patron_like(plegar_busqueda(texto->trimmed()));
    params.insert(params.end(), {t, t, t});
  }
  sql += " ORDER BY fecha DESC, id DESC LIMIT ?";
  params.push_back(limite);
  return conn_->consultar(sql, params);
}

long long Database::contar_auditoria() { return conn_->escalar("SELECT COUNT(*) FROM auditoria").entero(); }

long long Database::eliminar_auditoria_antigua(int dias, const std::optional<QString>& empleado_usuario) {
  if (dias < 0) throw ErrorValidacion(QStringLiteral("Los días de antigüedad no pueden ser negativos."));
  const QString corte = texto_momento(ahora().addDays(-dias));
  Escritura w(*conn_);
  long long n = conn_->escalar("SELECT COUNT(*) FROM auditoria WHERE fecha < ?", {corte}).entero();
  if (n == 0) return 0;
  conn_->ejecutar("DELETE FROM auditoria WHERE fecha < ?", {corte});
  registrar_auditoria_en(
      empleado_usuario, QStringLiteral("ELIMINAR_AUDITORIA_ANTIGUA"), SISTEMA, std::nullopt,
      QStringLiteral("Se eliminaron %1 registro(s) de auditoría con más de %2 días de antigüedad.").arg(n).arg(dias));
  w.confirmar();
  return n;
}

void Database::optimizar_bd(const std::optional<QString>& empleado_usuario) {
  // VACUUM no corre dentro de una transacción: la fila de auditoría se confirma antes.
  registrar_auditoria(empleado_usuario, QStringLiteral("OPTIMIZAR_BD"), SISTEMA, std::nullopt,
                      QStringLiteral("Se optimizó (VACUUM) la base de datos."));
  conn_->ejecutar_guion("VACUUM");
}

std::vector<ConteoTabla> Database::contar_historial() {
  LecturaConsistente lectura(*conn_);
  std::vector<ConteoTabla> r;
  for (const char* tabla : TABLAS_HISTORIAL)
    r.push_back({QString::fromLatin1(tabla), conn_->escalar(std::string("SELECT COUNT(*) FROM ") + tabla).entero()});
  return r;
}

void Database::respaldar_a(const QString& ruta) { respaldos::exportar_base(*conn_, ruta); }

ReporteBorrado Database::borrar_historial(bool restaurar_stock, const std::optional<QString>& empleado_usuario) {
  // El candado de escritura se toma antes de revisar el turno: otra conexión no puede abrir uno
  // entre la revisión y el borrado.
  Escritura w(*conn_);
  if (conn_->escalar("SELECT EXISTS (SELECT 1 FROM turnos_caja WHERE fecha_cierre IS NULL)").entero() != 0)
    throw ErrorValidacion(QStringLiteral("Hay un turno de caja abierto. Ciérralo antes de borrar el historial."));

  ReporteBorrado r;
  r.conteo = contar_historial();
  for (const auto& c : r.conteo) r.borradas += c.filas;

  if (restaurar_stock) {
    for (const StockARestaurar& s : stock_a_restaurar(*conn_)) {
      if (s.ajuste == 0 || !s.controla_stock) continue;
      long long despues = std::max(0LL, s.stock + s.ajuste);
      if (despues == s.stock) continue;
      conn_->ejecutar("UPDATE variantes SET stock = ? WHERE id = ?", {despues, s.id});
      r.stock_restaurado.push_back({s.producto, s.codigo, s.stock, despues});
    }
  }

  for (const char* tabla : TABLAS_HISTORIAL) {
    conn_->ejecutar_guion((std::string("DELETE FROM ") + tabla).c_str());
    // La numeración vuelve a empezar: la próxima venta es la 1.
    conn_->ejecutar("DELETE FROM sqlite_sequence WHERE name = ?", {tabla});
  }
  // El registro de operaciones del teléfono se queda, para reconocer una repetida, pero ya no
  // apunta a ventas que no existen.
  conn_->ejecutar(
      "UPDATE movil_operaciones SET entidad_id = NULL "
      "WHERE tipo IN ('venta', 'pedido_nuevo', 'pedido_abono', 'pedido_estado')");

  r.detalle = QStringLiteral(
                  "Se borró el historial de operaciones: %1 registro(s) en %2 tablas (ventas: %3, abonos: %4, "
                  "turnos de caja: %5, registros de auditoría: %6). ")
                  .arg(r.borradas)
                  .arg(std::size(TABLAS_HISTORIAL))
                  .arg(cuenta_de(r.conteo, "ventas"))
                  .arg(cuenta_de(r.conteo, "abonos"))
                  .arg(cuenta_de(r.conteo, "turnos_caja"))
                  .arg(cuenta_de(r.conteo, "auditoria"));
  r.detalle +=
      r.stock_restaurado.empty()
          ? QStringLiteral("El stock no se modificó.")
          : QStringLiteral("Se devolvió al stock lo vendido en %1 variante(s).").arg(r.stock_restaurado.size());
  registrar_auditoria_en(empleado_usuario, QStringLiteral("BORRAR_HISTORIAL"), SISTEMA, std::nullopt, r.detalle);
  w.confirmar();
  return r;
}

}  // namespace bruvela
