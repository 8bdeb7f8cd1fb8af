#pragma once

// La única espera de las pruebas: hasta que algo se cumpla, con un límite; nunca un tiempo fijo.

#include <QtCore/qtestsupport_core.h>

#include <functional>

namespace bruvela::pruebas {

// Espera a que `listo` se cumpla, a lo más `limite_ms`. Mientras, atiende los eventos de Qt si hay
// aplicación: las respuestas de otros hilos llegan por la cola. Devuelve si se cumplió.
inline bool esperar(const std::function<bool()>& listo, int limite_ms = 5000) {
  return QTest::qWaitFor(listo, limite_ms);
}

}  // namespace bruvela::pruebas
