/*
 * Converts the stored variant to an integer, a real or text by trying each alternative in turn.
 * NULL matches none and falls through to the final return.
 */
#include "nucleo/valor.h"

#include <charconv>
#include <cmath>

#include "nucleo/numeros.h"

namespace bruvela {

std::int64_t Valor::entero() const {
  if (auto* i = std::get_if<std::int64_t>(&v_)) return *i;
  if (auto* d = std::get_if<double>(&v_)) {
    // Casting NaN or infinity to an integer is undefined in C++, so both give 0.
    if (!std::isfinite(*d)) return 0;
    return static_cast<std::int64_t>(*d);
  }
  if (auto* s = std::get_if<QString>(&v_)) {
    auto r = leer_real(*s);
    // Text goes through a real first, and the cast then cuts the fraction toward zero.
    return r ? static_cast<std::int64_t>(*r) : 0;
  }
  return 0;
}

double Valor::real() const {
  if (auto* i = std::get_if<std::int64_t>(&v_)) return static_cast<double>(*i);
  if (auto* d = std::get_if<double>(&v_)) return *d;
  if (auto* s = std::get_if<QString>(&v_)) return leer_real(*s).value_or(0.0);
  return 0.0;
}

QString Valor::texto() const {
  if (auto* s = std::get_if<QString>(&v_)) return *s;
  if (auto* i = std::get_if<std::int64_t>(&v_)) return QString::number(*i);
  if (auto* d = std::get_if<double>(&v_)) return texto_real(*d);
  return {};
}

}  // namespace bruvela
