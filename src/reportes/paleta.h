#pragma once

// Los dos colores fijos de los reportes impresos y el aclarado de un color hacia el blanco.
// No siguen el color del sistema que el usuario elige para la interfaz.

#include <array>

#include <QString>

namespace bruvela {

inline const QString COLOR_PRIMARIO = QStringLiteral("#1565c0");
inline const QString COLOR_PELIGRO = QStringLiteral("#c62828");

// "#rrggbb" (el # es opcional) a tres enteros 0-255; std::invalid_argument si no es un color así.
std::array<int, 3> hex_a_rgb(const QString& color_hex);
// Cada canal redondeado al entero más cercano (empates al par) y limitado a 0-255; "#rrggbb" en minúsculas.
QString rgb_a_hex(const std::array<double, 3>& rgb);
// factor 0 deja el color, 1 da blanco: c + (255 − c) × factor en cada canal.
QString aclarar_color(const QString& color_hex, double factor);

}  // namespace bruvela
