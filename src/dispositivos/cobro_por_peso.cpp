#include "dispositivos/cobro_por_peso.h"

#include <boost/multiprecision/cpp_int.hpp>
#include <charconv>
#include <cmath>
#include <string>

namespace bruvela {

namespace {

// Aritmética decimal exacta: cada double entra como el decimal más corto que lo representa
// (2.65 sigue siendo 2.65), y las operaciones redondean como un contexto decimal de 28 cifras.
// En binario, 2.65 / 0.1 da 26.4999… y se cobraría de menos.
using Entero = boost::multiprecision::cpp_int;

constexpr int CIFRAS = 28;

enum class Modo { MitadPar, MitadArriba, Techo };

struct Decimal {
  Entero m;   // con signo
  int e = 0;  // valor = m × 10^e
};

Entero potencia10(int n) {
  Entero r = 1;
  for (int i = 0; i < n; ++i) r *= 10;
  return r;
}

int cifras_de(const Entero& n) { return n == 0 ? 1 : static_cast<int>(Entero(abs(n)).str().size()); }

// q = cociente entero de un valor positivo, r/den lo que sobra; redondea q según el modo.
Entero redondear_cociente(Entero q, const Entero& r, const Entero& den, bool negativo, Modo modo) {
  if (r == 0) return q;
  switch (modo) {
    case Modo::Techo:
      return negativo ? q : q + 1;
    case Modo::MitadArriba:
      return 2 * r >= den ? q + 1 : q;
    case Modo::MitadPar: {
      Entero doble = 2 * r;
      if (doble > den || (doble == den && (q % 2) != 0)) return q + 1;
      return q;
    }
  }
  return q;
}

// num/den × 10^exp redondeado a CIFRAS cifras significativas, mitades al par.
Decimal al_contexto(const Entero& num, const Entero& den, int exp) {
  if (num == 0) return {0, 0};
  bool negativo = num < 0;
  Entero a = abs(num);
  int k = CIFRAS - (cifras_de(a) - cifras_de(den));
  const Entero tope = potencia10(CIFRAS);
  const Entero piso = potencia10(CIFRAS - 1);
  for (;;) {
    Entero n = k >= 0 ? a * potencia10(k) : a;
    Entero d = k >= 0 ? den : den * potencia10(-k);
    Entero q = n / d;
    if (q >= tope) {
      --k;
      continue;
    }
    if (q < piso) {
      ++k;
      continue;
    }
    Entero r = n % d;
    q = redondear_cociente(q, r, d, negativo, Modo::MitadPar);
    if (q == tope) {
      q /= 10;
      --k;
    }
    return {negativo ? Entero(-q) : q, exp - k};
  }
}

Decimal desde_double(double x) {
  char buf[64];
  auto r = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::scientific);
  std::string s(buf, r.ptr);
  auto pos_e = s.find('e');
  std::string mantisa = s.substr(0, pos_e);
  int exp = std::stoi(s.substr(pos_e + 1));
  bool negativo = !mantisa.empty() && mantisa[0] == '-';
  std::string digitos;
  for (char c : mantisa)
    if (c >= '0' && c <= '9') digitos += c;
  Entero m(digitos);
  if (negativo) m = -m;
  return {m, exp - static_cast<int>(digitos.size()) + 1};
}

double a_double(const Decimal& d) {
  std::string s = d.m.str() + "e" + std::to_string(d.e);
  double v = 0;
  std::from_chars(s.data(), s.data() + s.size(), v);
  return v;
}

Decimal multiplicar(const Decimal& a, const Decimal& b) { return al_contexto(a.m * b.m, 1, a.e + b.e); }

Decimal dividir(const Decimal& a, const Decimal& b) {
  Entero num = a.m, den = b.m;
  if (den < 0) {
    num = -num;
    den = -den;
  }
  return al_contexto(num, den, a.e - b.e);
}

// El valor con exponente `exp` (0: entero; -2: centavos), redondeado según el modo.
Decimal cuantizar(const Decimal& d, int exp, Modo modo) {
  if (d.e >= exp) return {d.m * potencia10(d.e - exp), exp};
  Entero den = potencia10(exp - d.e);
  bool negativo = d.m < 0;
  Entero a = abs(d.m);
  Entero q = redondear_cociente(a / den, a % den, den, negativo, modo);
  return {negativo ? Entero(-q) : q, exp};
}

}  // namespace

double redondear_peso(double kg, double paso, bool hacia_arriba) {
  if (!(paso > 0) || !std::isfinite(paso) || !std::isfinite(kg)) return kg;
  Decimal p = desde_double(paso);
  Decimal pasos = cuantizar(dividir(desde_double(kg), p), 0, hacia_arriba ? Modo::Techo : Modo::MitadArriba);
  return a_double(multiplicar(pasos, p));
}

CobroPorPeso cobro_por_peso(double kg, double precio_kilo, double paso_kg, double minimo_kg, bool hacia_arriba) {
  double peso = redondear_peso(kg, paso_kg, hacia_arriba);
  if (minimo_kg > 0 && peso < minimo_kg) peso = minimo_kg;
  if (!std::isfinite(peso) || !std::isfinite(precio_kilo)) return {peso, peso * precio_kilo};
  // Siempre desde el peso cobrado: peso del ticket × precio por kilo = importe.
  Decimal importe = cuantizar(multiplicar(desde_double(peso), desde_double(precio_kilo)), -2, Modo::MitadArriba);
  return {peso, a_double(importe)};
}

}  // namespace bruvela
