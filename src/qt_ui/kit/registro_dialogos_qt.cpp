#include "qt_ui/kit/registro_dialogos_qt.h"

#include <map>
#include <utility>

namespace bruvela {

namespace {

// Una función con su estática: las variables de registro de otros archivos pueden correr antes.
std::map<QString, AbridorDialogo>& dialogos() {
  static std::map<QString, AbridorDialogo> todos;
  return todos;
}

}  // namespace

void registrar_dialogo(const QString& ident, AbridorDialogo abrir) { dialogos()[ident] = std::move(abrir); }

const AbridorDialogo* dialogo_registrado(const QString& ident) {
  const auto& todos = dialogos();
  const auto it = todos.find(ident);
  return it == todos.end() ? nullptr : &it->second;
}

QStringList dialogos_registrados() {
  QStringList r;
  for (const auto& [ident, abrir] : dialogos()) r << ident;
  return r;
}

}  // namespace bruvela
