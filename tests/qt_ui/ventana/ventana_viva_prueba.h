#pragma once

// La ventana principal en uso, buscada como la buscaría quien mira la pantalla: entre las ventanas
// de primer nivel, la que no se retiró por un cambio de usuario.

#include <QApplication>

#include "qt_ui/ventana/ventana_principal_qt.h"

namespace bruvela::pruebas {

inline VentanaPrincipal* ventana_viva() {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* v = qobject_cast<VentanaPrincipal*>(w); v && !v->retirada()) return v;
  return nullptr;
}

}  // namespace bruvela::pruebas
