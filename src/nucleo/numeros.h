#pragma once

#include <optional>
#include <string>

#include <QString>

namespace bruvela {

// Dos montos más cercanos que esto cuentan como iguales.
inline constexpr double TOLERANCIA_MONTO = 0.005;

// Pesos enteros, mitades hacia arriba, calculado desde el valor ya redondeado a centavos:
// 57.5 guardado como 57.4999… da 58.
double redondear_moneda(double monto);
// round(x, 2) de Python: el valor binario exacto redondeado a centavos, empates al par.
double redondear_centavos(double monto);
// Redondeo a n decimales con la misma regla.
double redondear_decimales(double x, int decimales);
// "$1,234.50"
QString formato_moneda(double monto);
// "1,234.50" (sin signo de pesos)
QString formato_miles(double monto, int decimales = 2);
// "#000123"
QString formato_folio(long long id);
// Un número de ticket escrito a mano ("#000123", " 42 "): solo dígitos 0–9 tras los "#";
// nullopt si no lo es, -1 si no cabe en 64 bits.
std::optional<long long> leer_folio(const QString& texto);
// El texto decimal más corto que vuelve al mismo double ("57.5", "3", "0.1").
QString texto_real(double x);
// repr() de Python para un float ("3.0", "1e-05", "57.5").
std::string repr_python(double x);
// Forma general con hasta `cifras` significativas, sin ceros sobrantes ("%g").
QString formato_general(double x, int cifras = 6);
// Número con exactamente `decimales` decimales ("3.50").
QString formato_fijo(double x, int decimales);
// Lee un número escrito en forma decimal simple (espacios alrededor permitidos); nullopt si no lo es.
std::optional<double> leer_real(const QString& texto);
// Como leer_real, pero solo acepta valores finitos escritos con dígitos, un punto y un signo
// opcional ("inf", "nan", "1e3" se rechazan).
std::optional<double> leer_decimal_finito(const QString& texto);
// Igualdad de montos con la tolerancia de centavo.
inline bool montos_iguales(double a, double b) {
  double d = a - b;
  return d < TOLERANCIA_MONTO && d > -TOLERANCIA_MONTO;
}

}  // namespace bruvela
