/*
 * Gives tests a throwaway database under a fixed clock, plus small helpers for errors, paths and
 * row counts. The main connection and any extra ones share one file path and one stored time.
 */
#include "soporte/base_temporal.h"

#include <stdexcept>
#include <string>

#include <QTemporaryDir>

#include "nucleo/esquema.h"
#include "plataforma/bitacora.h"

namespace bruvela::pruebas {

namespace {

// Las pruebas rompen bases a propósito: lo que anoten va a una carpeta del proceso, nunca a la
// bitácora del usuario.
struct BitacoraDePrueba {
  BitacoraDePrueba() { plataforma::establecer_carpeta_bitacora(carpeta.path()); }
  QTemporaryDir carpeta;
};
// Being a namespace-scope constant, it redirects the log during static initialization, before any
// test body runs.
const BitacoraDePrueba bitacora_de_prueba;

}  // namespace

BaseTemporal::BaseTemporal(const QString& ahora) : ruta_(dir_.filePath(QStringLiteral("bruvela.db"))), ahora_(ahora) {
  if (!dir_.isValid()) throw std::runtime_error("no hay carpeta temporal");
  db_ = std::make_unique<Database>(ruta_, reloj_fijo(ahora_));
}

void BaseTemporal::fijar_hora(const QString& ahora) {
  // Stored as well as applied, so later connections start at this time; those already open
  // elsewhere keep theirs.
  ahora_ = ahora;
  db_->set_reloj(reloj_fijo(ahora_));
}

std::unique_ptr<Database> BaseTemporal::abrir_otra() const {
  return std::make_unique<Database>(ruta_, reloj_fijo(ahora_));
}

void BaseTemporal::reabrir() {
  // Closes first: assigning directly would open the new connection while the old one still held
  // the file.
  db_.reset();
  db_ = std::make_unique<Database>(ruta_, reloj_fijo(ahora_));
}

QString error_de(const std::function<void()>& f) {
  try {
    f();
  } catch (const ErrorValidacion& e) {
    return e.mensaje();
  }
  return QStringLiteral("(sin error)");
}

QString raiz_fuentes() { return QString::fromUtf8(BRUVELA_RAIZ_FUENTES); }
QString carpeta_datos() { return raiz_fuentes() + QStringLiteral("/tests/datos"); }

long long contar_filas(Database& db, const char* tabla) {
  bool conocida = false;
  for (const char* t : esquema::tablas()) conocida = conocida || std::string(t) == tabla;
  if (!conocida) throw std::logic_error("tabla desconocida");
  // A table name cannot be a bound parameter, so only names from the schema's list reach this
  // concatenation.
  return db.conn().escalar(std::string("SELECT COUNT(*) FROM ") + tabla).entero();
}

}  // namespace bruvela::pruebas
