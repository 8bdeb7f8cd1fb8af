#pragma once

// Que GoogleTest muestre los mensajes anotados como texto y no como bytes.

#include <ostream>

#include "qt_ui/kit/dialogos_qt.h"
#include "soporte/impresion_cadenas.h"

namespace bruvela {
inline void PrintTo(const MensajeRegistrado& m, std::ostream* os) {
  *os << '(' << m.tipo.toStdString() << ", \"" << m.titulo.toStdString() << "\", \"" << m.texto.toStdString() << "\")";
}
}  // namespace bruvela
