#pragma once

// Que GoogleTest muestre los QString y los mensajes anotados como texto y no como bytes.

#include <ostream>

#include <QString>
#include <QStringList>

#include "qt_ui/dialogos_qt.h"

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
inline void PrintTo(const QStringList& l, std::ostream* os) {
  *os << '{';
  for (qsizetype i = 0; i < l.size(); ++i) *os << (i ? ", \"" : "\"") << l[i].toStdString() << '"';
  *os << '}';
}

namespace bruvela {
inline void PrintTo(const MensajeRegistrado& m, std::ostream* os) {
  *os << '(' << m.tipo.toStdString() << ", \"" << m.titulo.toStdString() << "\", \"" << m.texto.toStdString() << "\")";
}
}  // namespace bruvela
