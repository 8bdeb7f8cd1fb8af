// Catálogo de servicios (lavado por kilo, tintorería por pieza) y el servicio base.

#include <cmath>

#include "nucleo/database.h"
#include "nucleo/limites.h"
#include "nucleo/utilidades.h"

namespace bruvela {

namespace {

// An absent value, NaN and infinity all count as not positive, so a caller may dereference the
// optional once this returns true.
bool positivo(std::optional<double> x) { return x && std::isfinite(*x) && *x > 0; }
// Zero is accepted here, while an absent value is reported as invalid.
bool negativo_o_invalido(std::optional<double> x) { return !x || !std::isfinite(*x) || *x < 0; }

// Called once the signs are checked and before the row is written, so an amount over its limit
// never reaches the table.
void exigir_topes_servicio(double costo, double estimado, double minimo_kg) {
  limites::exigir_precio(costo, QStringLiteral("El costo del servicio"));
  limites::exigir_precio(estimado, QStringLiteral("El costo estimado"));
  limites::exigir_cantidad(minimo_kg, QStringLiteral("El cobro mínimo"));
}

}  // namespace

std::vector<Fila> Database::listar_servicios() {
  return conn_->consultar("SELECT * FROM servicios WHERE activo = 1 ORDER BY permanente DESC, nombre COLLATE NOCASE");
}

std::vector<Fila> Database::buscar_servicios(const QString& texto) {
  QString t = texto.trimmed();
  if (t.isEmpty()) return listar_servicios();
  // `plegar` is not a built-in SQLite function, so the connection must have it registered. The
  // column and the typed text are both folded, so they compare in the same form.
  return conn_->consultar(
      "SELECT * FROM servicios WHERE activo = 1 AND plegar(nombre) LIKE ? ESCAPE '\\' "
      "ORDER BY permanente DESC, nombre COLLATE NOCASE",
      {patron_like(plegar_busqueda(t))});
}

// There is no `activo` filter: a service already withdrawn from the catalogue is still found by
// its id.
std::optional<Fila> Database::obtener_servicio(std::int64_t servicio_id) {
  return conn_->consultar_uno("SELECT * FROM servicios WHERE id = ?", {servicio_id});
}

// Withdrawn services are included, because old sale lines may still point to them.
std::map<std::int64_t, QString> Database::unidades_de_servicios() {
  std::map<std::int64_t, QString> m;
  for (const Fila& f : conn_->consultar("SELECT id, unidad FROM servicios")) m[f.entero("id")] = f.texto("unidad");
  return m;
}

std::int64_t Database::agregar_servicio(const QString& nombre, std::optional<double> costo, bool es_ejemplo,
                                        const QString& unidad, std::optional<double> costo_estimado,
                                        std::optional<double> minimo_kg) {
  QString n = nombre.trimmed();
  if (n.isEmpty()) throw ErrorValidacion(QStringLiteral("El nombre del servicio es obligatorio."));
  if (!positivo(costo)) throw ErrorValidacion(QStringLiteral("El costo del servicio debe ser mayor a cero."));
  QString u = validar_unidad(unidad);
  if (negativo_o_invalido(costo_estimado))
    throw ErrorValidacion(QStringLiteral("El costo estimado no puede ser negativo."));
  // A missing or invalid minimum becomes 0 here (-2 is stored as 0), whereas `editar_servicio`
  // rejects it.
  double minimo = negativo_o_invalido(minimo_kg) ? 0.0 : *minimo_kg;
  exigir_topes_servicio(*costo, *costo_estimado, minimo);
  Escritura w(*conn_);
  conn_->ejecutar(
      "INSERT INTO servicios (nombre, costo, unidad, costo_estimado, minimo_kg, permanente, activo, es_ejemplo) "
      "VALUES (?, ?, ?, ?, ?, 0, 1, ?)",
      {n, *costo, u, *costo_estimado, minimo, es_ejemplo});
  std::int64_t id = conn_->ultimo_id();
  w.confirmar();
  return id;
}

void Database::editar_servicio(std::int64_t servicio_id, const QString& nombre, std::optional<double> costo,
                               const std::optional<QString>& unidad, std::optional<double> costo_estimado,
                               std::optional<double> minimo_kg) {
  QString n = nombre.trimmed();
  if (n.isEmpty()) throw ErrorValidacion(QStringLiteral("El nombre del servicio es obligatorio."));
  if (!positivo(costo)) throw ErrorValidacion(QStringLiteral("El costo del servicio debe ser mayor a cero."));
  // The write lock comes before the read, so the stored values kept below cannot change before the
  // UPDATE.
  Escritura w(*conn_);
  auto actual = obtener_servicio(servicio_id);
  if (!actual) throw ErrorValidacion(QStringLiteral("El servicio no existe."));
  // An absent unit, estimate or minimum means "keep the stored one". The kept value passes through
  // the same checks as a new one.
  QString u = validar_unidad(unidad ? *unidad : actual->texto("unidad"));
  double estimado = costo_estimado ? *costo_estimado : actual->real("costo_estimado");
  if (!std::isfinite(estimado) || estimado < 0)
    throw ErrorValidacion(QStringLiteral("El costo estimado no puede ser negativo."));
  double minimo = minimo_kg ? *minimo_kg : actual->real("minimo_kg");
  if (!std::isfinite(minimo) || minimo < 0)
    throw ErrorValidacion(QStringLiteral("El cobro mínimo no puede ser negativo."));
  exigir_topes_servicio(*costo, estimado, minimo);
  // Editing clears `es_ejemplo`, so a sample service becomes the business's own. `permanente` and
  // `activo` stay as they were.
  conn_->ejecutar(
      "UPDATE servicios SET nombre = ?, costo = ?, unidad = ?, costo_estimado = ?, minimo_kg = ?, es_ejemplo = 0 "
      "WHERE id = ?",
      {n, *costo, u, estimado, minimo, servicio_id});
  w.confirmar();
}

void Database::eliminar_servicio(std::int64_t servicio_id) {
  Escritura w(*conn_);
  // The row is only hidden, because `venta_detalle.servicio_id` may refer to it.
  conn_->ejecutar("UPDATE servicios SET activo = 0 WHERE id = ?", {servicio_id});
  w.confirmar();
}

// If several rows are permanent, the lowest id wins, so the answer is stable.
std::optional<Fila> Database::servicio_base() {
  return conn_->consultar_uno("SELECT * FROM servicios WHERE activo = 1 AND permanente = 1 ORDER BY id LIMIT 1");
}

void Database::asegurar_servicio_base() {
  // La marca y el servicio se escriben juntos: o quedan los dos o ninguno.
  Escritura w(*conn_);
  // The mark makes this a one-time step: a base service withdrawn later is not created again.
  // Nothing has been written yet, so leaving without `confirmar` loses nothing.
  if (get_config(CLAVE_SERVICIO_BASE_CREADO) == CONFIG_SI) return;
  set_config(CLAVE_SERVICIO_BASE_CREADO, CONFIG_SI);
  if (!servicio_base()) {
    // An active service with exactly this name is promoted instead of duplicated. It keeps its own
    // price and estimated cost; only the unit and the minimum are replaced.
    auto existente = conn_->consultar_uno(
        "SELECT id FROM servicios WHERE activo = 1 AND nombre = ? ORDER BY id LIMIT 1", {SERVICIO_BASE_NOMBRE});
    if (existente) {
      conn_->ejecutar("UPDATE servicios SET permanente = 1, unidad = 'kilo', minimo_kg = ? WHERE id = ?",
                      {SERVICIO_BASE_MINIMO_KG, existente->entero("id")});
    } else {
      conn_->ejecutar(
          "INSERT INTO servicios (nombre, costo, unidad, costo_estimado, minimo_kg, permanente, activo, es_ejemplo) "
          "VALUES (?, ?, 'kilo', ?, ?, 1, 1, 0)",
          {SERVICIO_BASE_NOMBRE, SERVICIO_BASE_PRECIO, SERVICIO_BASE_COSTO, SERVICIO_BASE_MINIMO_KG});
    }
  }
  w.confirmar();
}

}  // namespace bruvela
