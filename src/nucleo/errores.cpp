#include "nucleo/errores.h"

#include <sqlite3.h>

namespace bruvela {

bool ErrorBaseDatos::es_unique() const noexcept {
  return codigo_ == SQLITE_CONSTRAINT_UNIQUE || codigo_ == SQLITE_CONSTRAINT_PRIMARYKEY ||
         mensaje_.contains(QLatin1String("UNIQUE"));
}
bool ErrorBaseDatos::es_foreign_key() const noexcept { return codigo_ == SQLITE_CONSTRAINT_FOREIGNKEY; }
bool ErrorBaseDatos::es_ocupada() const noexcept {
  return codigo_primario() == SQLITE_BUSY || codigo_primario() == SQLITE_LOCKED;
}

QString mensaje_de(const std::exception& e) {
  if (auto* v = dynamic_cast<const ErrorValidacion*>(&e)) return v->mensaje();
  if (auto* b = dynamic_cast<const ErrorBaseDatos*>(&e)) return b->mensaje();
  if (auto* p = dynamic_cast<const ErrorProteccion*>(&e)) return p->mensaje();
  return QString::fromUtf8(e.what());
}

}  // namespace bruvela
