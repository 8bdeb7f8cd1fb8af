/*
 * Rounds money, turns numbers into text and reads typed numbers back. Rounding goes through text:
 * fijo prints the exact binary value with a set count of decimals and desde_texto parses that
 * text, so a rounded amount and its printed form agree. The money formats build on the same fijo,
 * while repr_python and texto_real start from the shortest digits that read back to the same
 * double. The readers trim the input and return nullopt for text they reject. No state is kept
 * between calls.
 */
#include "nucleo/numeros.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>
#include <system_error>

namespace bruvela {

namespace {

// std::to_chars ignores the locale, so the decimal mark is a point on every machine. The largest
// double has 309 integer digits, which leaves room in 400 characters for the sign, the point and
// the usual few decimals.
std::string fijo(double x, int decimales) {
  char buf[400];
  auto r = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::fixed, decimales);
  if (r.ec != std::errc()) return "0";
  return std::string(buf, r.ptr);
}

std::optional<double> desde_texto(const std::string& s) {
  if (s.empty()) return std::nullopt;
  const char* ini = s.data();
  const char* fin = s.data() + s.size();
  // std::from_chars does not accept a leading plus sign, so it is skipped here.
  if (*ini == '+') ++ini;
  double v = 0;
  auto r = std::from_chars(ini, fin, v);
  // Requiring the parse to end at fin rejects trailing text: "12abc" gives nullopt, not 12.
  if (r.ec != std::errc() || r.ptr != fin) return std::nullopt;
  return v;
}

}  // namespace

double redondear_decimales(double x, int decimales) {
  if (!std::isfinite(x)) return x;
  auto v = desde_texto(fijo(x, decimales));
  return v ? *v : x;
}

double redondear_centavos(double monto) { return redondear_decimales(monto, 2); }

double redondear_moneda(double monto) {
  if (!std::isfinite(monto)) return monto;
  // Rounding to cents first matters: 57.4999999 becomes 57.5, then floor(58.0) gives 58. Negative
  // halves also go up: -2.5 gives floor(-2.0) = -2.
  double r = std::floor(redondear_centavos(monto) + 0.5);
  return r == 0.0 ? 0.0 : r;
}

QString formato_miles(double monto, int decimales) {
  std::string t = fijo(monto, decimales);
  bool negativo = !t.empty() && t[0] == '-';
  // The sign comes off before grouping so that it is not counted as a digit.
  if (negativo) t.erase(0, 1);
  auto punto = t.find('.');
  std::string entero = t.substr(0, punto);
  std::string resto = punto == std::string::npos ? "" : t.substr(punto);
  std::string con_comas;
  int n = static_cast<int>(entero.size());
  for (int i = 0; i < n; ++i) {
    con_comas += entero[static_cast<std::size_t>(i)];
    // A comma follows a digit when the digits left are a multiple of three: in 1234567 that is
    // after the 1 (six left) and the 4 (three left), giving 1,234,567.
    int quedan = n - 1 - i;
    if (quedan > 0 && quedan % 3 == 0) con_comas += ',';
  }
  std::string salida = con_comas + resto;
  // Un -0.00 se muestra como 0.00.
  bool solo_ceros = salida.find_first_not_of("0.,") == std::string::npos;
  if (negativo && !solo_ceros) salida = "-" + salida;
  return QString::fromStdString(salida);
}

QString formato_moneda(double monto) { return QStringLiteral("$") + formato_miles(monto, 2); }

QString formato_folio(long long id) { return QStringLiteral("#%1").arg(id, 6, 10, QLatin1Char('0')); }

QString texto_real(double x) {
  if (std::isnan(x)) return QStringLiteral("nan");
  if (std::isinf(x)) return x > 0 ? QStringLiteral("inf") : QStringLiteral("-inf");
  char buf[64];
  auto r = std::to_chars(buf, buf + sizeof buf, x);
  return QString::fromLatin1(buf, static_cast<qsizetype>(r.ptr - buf));
}

std::string repr_python(double x) {
  if (std::isnan(x)) return "NaN";
  if (std::isinf(x)) return x > 0 ? "Infinity" : "-Infinity";
  // Dígitos más cortos en notación científica, luego la regla de repr: exponente en [-4, 16) va en fijo.
  char buf[64];
  auto r = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::scientific);
  std::string s(buf, r.ptr);
  auto e = s.find('e');
  std::string mant = s.substr(0, e);
  int exp = std::stoi(s.substr(e + 1));
  bool neg = !mant.empty() && mant[0] == '-';
  if (neg) mant.erase(0, 1);
  std::string digitos;
  for (char c : mant)
    if (c != '.') digitos += c;
  std::string out;
  if (exp >= -4 && exp < 16) {
    if (exp < 0) {
      // 0.00012 arrives as digits 12 with exponent -4, so three zeros go after the point.
      out = "0." + std::string(static_cast<std::size_t>(-exp - 1), '0') + digitos;
    } else if (static_cast<int>(digitos.size()) <= exp + 1) {
      // 100 arrives as digit 1 with exponent 2: two zeros are added, then ".0" to mark it as a
      // float.
      out = digitos + std::string(static_cast<std::size_t>(exp + 1 - static_cast<int>(digitos.size())), '0') + ".0";
    } else {
      // 57.5 arrives as digits 575 with exponent 1, so the point goes after two digits.
      out = digitos.substr(0, static_cast<std::size_t>(exp + 1)) + "." +
            digitos.substr(static_cast<std::size_t>(exp + 1));
    }
  }
  if (out.empty()) {
    out = digitos.substr(0, 1);
    if (digitos.size() > 1) out += "." + digitos.substr(1);
    char eb[16];
    std::snprintf(eb, sizeof eb, "e%c%02d", exp < 0 ? '-' : '+', exp < 0 ? -exp : exp);
    out += eb;
  }
  return neg ? "-" + out : out;
}

QString formato_general(double x, int cifras) {
  if (!std::isfinite(x)) return texto_real(x);
  char buf[128];
  auto r = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::general, cifras);
  std::string s(buf, r.ptr);
  if (s == "-0") s = "0";
  return QString::fromStdString(s);
}

QString formato_fijo(double x, int decimales) { return QString::fromStdString(fijo(x, decimales)); }

std::optional<double> leer_real(const QString& texto) { return desde_texto(texto.trimmed().toStdString()); }

std::optional<double> leer_decimal_finito(const QString& texto) {
  std::string s = texto.trimmed().toStdString();
  if (s.empty()) return std::nullopt;
  std::size_t i = 0;
  if (s[0] == '+' || s[0] == '-') i = 1;
  bool digitos = false, punto = false;
  for (; i < s.size(); ++i) {
    char c = s[i];
    if (c >= '0' && c <= '9')
      digitos = true;
    else if (c == '.' && !punto)
      punto = true;
    else
      return std::nullopt;
  }
  // Rejects a lone sign or point, which pass the loop without a digit.
  if (!digitos) return std::nullopt;
  auto v = desde_texto(s);
  if (!v || !std::isfinite(*v)) return std::nullopt;
  return v;
}

std::optional<long long> leer_folio(const QString& texto) {
  QString t = texto.trimmed();
  qsizetype i = 0;
  while (i < t.size() && t[i] == QLatin1Char('#')) ++i;
  t = t.mid(i);
  if (t.isEmpty()) return std::nullopt;
  // Solo 0–9: otros dígitos de Unicode (árabes, de ancho completo) no son un número de ticket.
  long long n = 0;
  for (QChar c : t) {
    if (c < QLatin1Char('0') || c > QLatin1Char('9')) return std::nullopt;
    const int d = c.unicode() - u'0';
    // The test runs before multiplying, so n never overflows. Once n is -1 it stays there, but the
    // loop goes on, so a letter further along still gives nullopt.
    if (n > (std::numeric_limits<long long>::max() - d) / 10) n = -1;
    if (n >= 0) n = n * 10 + d;
  }
  return n;
}

}  // namespace bruvela
