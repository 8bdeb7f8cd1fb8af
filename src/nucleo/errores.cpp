/*
 * Classifies SQLite failures by result code and turns exceptions into text; the log uses the same
 * wording as mensaje_de.
 */
#include "nucleo/errores.h"

#include <sqlite3.h>

#include "plataforma/bitacora.h"

namespace bruvela {

// The text check also catches a uniqueness failure that arrives with only the primary code, 19,
// instead of an extended one.
bool ErrorBaseDatos::es_unique() const noexcept {
  return codigo_ == SQLITE_CONSTRAINT_UNIQUE || codigo_ == SQLITE_CONSTRAINT_PRIMARYKEY ||
         mensaje_.contains(QLatin1String("UNIQUE"));
}
bool ErrorBaseDatos::es_foreign_key() const noexcept { return codigo_ == SQLITE_CONSTRAINT_FOREIGNKEY; }
bool ErrorBaseDatos::es_ocupada() const noexcept {
  // Comparing the low byte includes the extended variants: SQLITE_BUSY_SNAPSHOT is 517, and 517 &
  // 0xff gives 5, SQLITE_BUSY.
  return codigo_primario() == SQLITE_BUSY || codigo_primario() == SQLITE_LOCKED;
}

ErrorBaseCerrada::ErrorBaseCerrada()
    : ErrorBaseDatos(SQLITE_MISUSE, QStringLiteral("La base de datos está cerrada.")) {}

QString mensaje_de(const std::exception& e) {
  // Reading the stored QString avoids a round trip through what(); derived errors such as
  // SaldoPendienteError match their base here.
  if (auto* v = dynamic_cast<const ErrorValidacion*>(&e)) return v->mensaje();
  if (auto* b = dynamic_cast<const ErrorBaseDatos*>(&e)) return b->mensaje();
  if (auto* p = dynamic_cast<const ErrorProteccion*>(&e)) return p->mensaje();
  return QString::fromUtf8(e.what());
}

void anotar_falla(const QString& origen, const std::exception& e, const QString& que) noexcept {
  try {
    plataforma::anotar(origen, que.isEmpty() ? mensaje_de(e) : QStringLiteral("%1: %2").arg(que, mensaje_de(e)));
  } catch (const std::bad_alloc&) {
    // Sin memoria ni para armar el renglón: se pierde.
  }
}

}  // namespace bruvela
