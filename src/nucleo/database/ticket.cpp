// Ajustes del ticket, notas del personal e impresoras.

#include <algorithm>
#include <cmath>

#include "nucleo/database.h"

namespace bruvela {

namespace {

// Medidas guardadas, acotadas a un margen amplio alrededor de lo que ofrece el diálogo
// (letra 20–30, papel 384–850 px, escala 75–150 %): un valor ajeno no arma una imagen gigante.
struct Rango {
  // The same text is the key in both the saved settings and the factory settings.
  const char* clave;
  int minimo, maximo;
};
constexpr Rango RANGOS_TICKET[] = {
    {"fuente_tamano", 8, 60}, {"ancho_papel_px", 120, 1200}, {"escala_contenido", 50, 200}};

// Each measure ends up as an integer within its range, whatever type was saved. Numbers and
// numeric text are accepted; anything else takes the factory value.
void acotar_medidas(Json& config) {
  const Json fabrica = TICKET_CONFIG_DEFAULT();
  for (const Rango& r : RANGOS_TICKET) {
    const Json& v = config[r.clave];
    std::optional<double> x;
    if (v.is_number()) x = v.get<double>();
    if (v.is_string()) x = leer_real(QString::fromStdString(v.get<std::string>()));
    if (!x || !std::isfinite(*x))
      config[r.clave] = fabrica[r.clave];
    else
      config[r.clave] = static_cast<int>(std::clamp(std::trunc(*x), double(r.minimo), double(r.maximo)));
  }
}

}  // namespace

// Starts from the factory settings and lays the saved keys on top, so a key missing from the saved
// text keeps its default. Unreadable text or a non-object leaves the defaults whole.
Json Database::get_ticket_config() {
  Json config = TICKET_CONFIG_DEFAULT();
  auto guardado = leer_json(get_config(CLAVE_TICKET_CONFIG).toStdString());
  if (guardado && guardado->is_object())
    for (auto it = guardado->begin(); it != guardado->end(); ++it) config[it.key()] = it.value();
  // Limits go last, because the merge may have brought in values out of range.
  acotar_medidas(config);
  return config;
}

// The settings are stored as received; get_ticket_config applies the limits on reading.
void Database::set_ticket_config(const Json& config) {
  set_config(CLAVE_TICKET_CONFIG, QString::fromStdString(escribir_json(config)));
}

// The result has exactly three entries: extras are dropped and gaps are filled with empty strings.
QStringList Database::get_notas_personalizadas() {
  QStringList notas;
  auto guardado = leer_json(get_config(CLAVE_NOTAS_PERSONALIZADAS).toStdString());
  if (guardado && guardado->is_array())
    for (const auto& n : *guardado) {
      if (notas.size() == 3) break;
      // A non-text entry becomes an empty note instead of being skipped, so the notes after it
      // keep their position.
      notas << (n.is_string() ? QString::fromStdString(n.get<std::string>()) : QString());
    }
  while (notas.size() < 3) notas << QString();
  return notas;
}

void Database::set_notas_personalizadas(const QStringList& notas) {
  Json lista = Json::array();
  for (qsizetype i = 0; i < notas.size() && i < 3; ++i) lista.push_back(notas[i].toStdString());
  set_config(CLAVE_NOTAS_PERSONALIZADAS, QString::fromStdString(escribir_json(lista)));
}

std::int64_t Database::agregar_impresora(const QString& alias, const QString& nombre_sistema, bool predeterminada) {
  QString a = alias.trimmed(), n = nombre_sistema.trimmed();
  if (a.isEmpty()) throw ErrorValidacion(QStringLiteral("El alias de la impresora es obligatorio."));
  if (n.isEmpty()) throw ErrorValidacion(QStringLiteral("El nombre de la impresora en el sistema es obligatorio."));
  Escritura w(*conn_);
  // The old default is cleared before the new row goes in, within the same write, so the two do
  // not coexist as defaults.
  if (predeterminada) conn_->ejecutar("UPDATE impresoras SET predeterminada = 0");
  conn_->ejecutar("INSERT INTO impresoras (alias, nombre_sistema, predeterminada) VALUES (?, ?, ?)",
                  {a, n, predeterminada});
  std::int64_t id = conn_->ultimo_id();
  w.confirmar();
  return id;
}

std::vector<Fila> Database::listar_impresoras() {
  return conn_->consultar("SELECT * FROM impresoras ORDER BY alias COLLATE NOCASE, id");
}

// Deleting the default printer does not pass that role to another one.
void Database::eliminar_impresora(std::int64_t impresora_id) {
  Escritura w(*conn_);
  conn_->ejecutar("DELETE FROM impresoras WHERE id = ?", {impresora_id});
  w.confirmar();
}

void Database::establecer_impresora_predeterminada(std::int64_t impresora_id) {
  Escritura w(*conn_);
  // One statement marks the chosen row and clears the rest. An id that matches no printer
  // therefore leaves none as default.
  conn_->ejecutar("UPDATE impresoras SET predeterminada = CASE WHEN id = ? THEN 1 ELSE 0 END", {impresora_id});
  w.confirmar();
}

// Empty when no printer is marked; if several are, the lowest id wins.
std::optional<Fila> Database::obtener_impresora_predeterminada() {
  return conn_->consultar_uno("SELECT * FROM impresoras WHERE predeterminada = 1 ORDER BY id LIMIT 1");
}

}  // namespace bruvela
