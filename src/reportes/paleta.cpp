/*
 * Turns "#rrggbb" text into three channel values and back, and lightens a colour by running it
 * through both conversions.
 */
#include "reportes/paleta.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "nucleo/numeros.h"

namespace bruvela {

std::array<int, 3> hex_a_rgb(const QString& color_hex) {
  QString h = color_hex.trimmed();
  if (h.startsWith(QLatin1Char('#'))) h.remove(0, 1);
  // The digits are checked first because toInt gets no success flag here, so a bad pair would
  // quietly become 0.
  const bool hexadecimal = std::all_of(h.begin(), h.end(), [](QChar c) {
    return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
  });
  if (h.size() != 6 || !hexadecimal) throw std::invalid_argument("color no válido: " + color_hex.toStdString());
  std::array<int, 3> rgb{};
  for (int i = 0; i < 3; ++i) rgb[static_cast<std::size_t>(i)] = h.mid(i * 2, 2).toInt(nullptr, 16);
  return rgb;
}

QString rgb_a_hex(const std::array<double, 3>& rgb) {
  QString r = QStringLiteral("#");
  for (double c : rgb) {
    // Casting NaN to int is undefined and clamp lets it through, so it becomes 0 first.
    const double redondo = std::isnan(c) ? 0.0 : std::clamp(redondear_decimales(c, 0), 0.0, 255.0);
    const int v = static_cast<int>(redondo);
    r += QStringLiteral("%1").arg(v, 2, 16, QLatin1Char('0'));
  }
  return r;
}

QString aclarar_color(const QString& color_hex, double factor) {
  const auto rgb = hex_a_rgb(color_hex);
  std::array<double, 3> claro{};
  // Channel 0x15 (21) with factor 0.5 gives 21 + 234 × 0.5 = 138, written 8a.
  for (std::size_t i = 0; i < 3; ++i) claro[i] = rgb[i] + (255 - rgb[i]) * factor;
  return rgb_a_hex(claro);
}

}  // namespace bruvela
