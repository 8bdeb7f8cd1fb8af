// Bitácoras: operaciones aplicadas desde el teléfono, intentos de cobro con terminal y facturas.

#include "nucleo/database.h"
#include "nucleo/database/comun.h"

namespace bruvela {

// ---- Operaciones del teléfono ----

std::optional<Fila> Database::movil_operacion(const QString& uuid) {
  // The uuid is the primary key, so at most one row comes back. An empty optional means that no
  // operation with that uuid has been logged.
  return conn_->consultar_uno("SELECT * FROM movil_operaciones WHERE uuid = ?", {uuid});
}

void Database::anotar_movil_operacion(const OperacionMovilAplicada& op) {
  // Dentro de la operación del teléfono esta escritura se une a la suya: la bitácora, la auditoría
  // y los cambios quedan juntos o no queda ninguno. Un uuid repetido falla por la clave primaria.
  Escritura w(*conn_);
  // An empty mensaje is bound as a default-built Valor rather than as an empty text. procesada
  // takes the time of this write, not a time sent by the phone.
  conn_->ejecutar(
      "INSERT INTO movil_operaciones (uuid, tipo, resultado, entidad_id, mensaje, telefono, procesada) "
      "VALUES (?, ?, ?, ?, ?, ?, ?)",
      {op.uuid, op.tipo, op.resultado, op.entidad_id, op.mensaje.isEmpty() ? Valor() : Valor(op.mensaje), op.telefono,
       ahora_texto()});
  // An operation with an empty detalle keeps its log row and gets no audit entry. If the audit
  // insert throws, confirmar is not reached, so the log row is not confirmed alone.
  if (!op.detalle.isEmpty())
    registrar_auditoria_en(op.empleado_usuario, QStringLiteral("APP_MOVIL"), op.entidad, op.entidad_id, op.detalle);
  w.confirmar();
}

// ---- Cobros con terminal ----

std::int64_t Database::registrar_cobro_terminal(const CobroTerminal& c) {
  Escritura w(*conn_);
  // estado, order_id and the rest are stored as the caller gives them. The sale can be linked
  // afterwards through actualizar_cobro_terminal, which needs the id returned here.
  conn_->ejecutar(
      "INSERT INTO cobros_terminal (venta_id, fecha, estado, proveedor, order_id, terminal_id, monto, respuesta_raw, "
      "error, empleado_usuario) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
      {c.venta_id, ahora_texto(), c.estado, c.proveedor, c.order_id, c.terminal_id, c.monto, c.respuesta_raw, c.error,
       c.empleado_usuario});
  // Ask for the id before any other insert: SQLite reports the latest one made on this connection.
  std::int64_t id = conn_->ultimo_id();
  w.confirmar();
  return id;
}

void Database::actualizar_cobro_terminal(std::int64_t cobro_id, const QString& estado,
                                         std::optional<std::int64_t> venta_id,
                                         const std::optional<QString>& respuesta_raw,
                                         const std::optional<QString>& error) {
  // Lo que no se da conserva lo guardado: ligar la venta no borra la respuesta del proveedor.
  Escritura w(*conn_);
  // COALESCE means venta_id can be set or replaced here but not cleared. The two texts carry a
  // flag instead, so a given text wins even when empty. With respuesta_raw given and error absent,
  // ?3 is true and ?5 false: the response is replaced and the stored error stays.
  int cambiadas = conn_->ejecutar(
      "UPDATE cobros_terminal SET estado = ?1, venta_id = COALESCE(?2, venta_id), "
      "respuesta_raw = CASE WHEN ?3 THEN ?4 ELSE respuesta_raw END, "
      "error = CASE WHEN ?5 THEN ?6 ELSE error END WHERE id = ?7",
      {estado, venta_id, respuesta_raw.has_value(), respuesta_raw, error.has_value(), error, cobro_id});
  // SQLite counts matched rows even if their values stay equal, so repeating the same update does
  // not throw; zero means the id was not found.
  if (cambiadas == 0) throw ErrorValidacion(QStringLiteral("Ese cobro ya no existe."));
  w.confirmar();
}

std::vector<Fila> Database::listar_cobros_terminal(const std::optional<QString>& fecha_inicio,
                                                   const std::optional<QString>& fecha_fin, int limite) {
  // The filter's SQL is glued after "1 = 1", so its values must go before limite to match the
  // order of the question marks.
  const FiltroPeriodo p = filtro_periodo("fecha", fecha_inicio, fecha_fin);
  return conn_->consultar("SELECT * FROM cobros_terminal WHERE 1 = 1" + p.sql + " ORDER BY id DESC LIMIT ?",
                          unir(p.valores, {limite}));
}

std::optional<Fila> Database::obtener_cobro_terminal(std::int64_t cobro_id) {
  return conn_->consultar_uno("SELECT * FROM cobros_terminal WHERE id = ?", {cobro_id});
}

std::vector<Fila> Database::cobros_de_venta(std::int64_t venta_id) {
  // A sale can have several attempts; the first element is the one recorded last.
  return conn_->consultar("SELECT * FROM cobros_terminal WHERE venta_id = ? ORDER BY id DESC", {venta_id});
}

// ---- Facturas ----

std::int64_t Database::registrar_cfdi(const RegistroCfdi& f) {
  Escritura w(*conn_);
  // xml, pdf_base64 and error live in the same row, and estado is saved as received, without
  // checking it against them.
  conn_->ejecutar(
      "INSERT INTO cfdis (venta_id, fecha, estado, uuid, serie, folio, receptor_rfc, receptor_nombre, total, xml, "
      "pdf_base64, error, empleado_usuario) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
      {f.venta_id, ahora_texto(), f.estado, f.uuid, f.serie, f.folio, f.receptor_rfc, f.receptor_nombre, f.total, f.xml,
       f.pdf_base64, f.error, f.empleado_usuario});
  std::int64_t id = conn_->ultimo_id();
  w.confirmar();
  return id;
}

std::vector<Fila> Database::cfdis_por_venta(std::int64_t venta_id) {
  // Rows of any estado come back, cancelled ones included, newest first.
  return conn_->consultar("SELECT * FROM cfdis WHERE venta_id = ? ORDER BY id DESC", {venta_id});
}

std::optional<Fila> Database::obtener_cfdi(std::int64_t cfdi_id) {
  return conn_->consultar_uno("SELECT * FROM cfdis WHERE id = ?", {cfdi_id});
}

void Database::marcar_cfdi_cancelada(std::int64_t cfdi_id) {
  Escritura w(*conn_);
  // Only estado changes; the xml and the PDF stay in the row. Cancelling twice does not throw,
  // because the row is still matched.
  if (conn_->ejecutar("UPDATE cfdis SET estado = 'cancelada' WHERE id = ?", {cfdi_id}) == 0)
    throw ErrorValidacion(QStringLiteral("Esa factura ya no existe."));
  w.confirmar();
}

std::vector<Fila> Database::listar_cfdis(const std::optional<QString>& fecha_inicio,
                                         const std::optional<QString>& fecha_fin) {
  const FiltroPeriodo p = filtro_periodo("fecha", fecha_inicio, fecha_fin);
  // Unlike the terminal charges, this list has no LIMIT: without dates it can return the whole
  // table.
  return conn_->consultar("SELECT * FROM cfdis WHERE 1 = 1" + p.sql + " ORDER BY id DESC", p.valores);
}

}  // namespace bruvela
