/*
 * Wraps a variant so that one type can carry what a SQLite column holds. Implicit constructors map
 * C++ types onto the four alternatives, the es_ tests tell which one is held, and the conversions
 * read it as another type without changing it.
 */
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include <QString>

namespace bruvela {

// Un valor de SQLite: NULL, entero, real o texto. NULL es distinto del texto vacío.
class Valor {
 public:
  using Variante = std::variant<std::monostate, std::int64_t, double, QString>;

  // The variant starts on its first alternative, monostate, which stands for NULL.
  Valor() = default;
  Valor(std::nullptr_t) {}
  Valor(std::nullopt_t) {}
  Valor(bool b) : v_(std::int64_t{b ? 1 : 0}) {}
  Valor(int i) : v_(std::int64_t{i}) {}
  Valor(long i) : v_(std::int64_t{i}) {}
  Valor(long long i) : v_(std::int64_t{i}) {}
  Valor(unsigned u) : v_(std::int64_t{u}) {}
  Valor(double d) : v_(d) {}
  Valor(const QString& s) : v_(s) {}
  Valor(QString&& s) : v_(std::move(s)) {}
  // Without this overload a string literal would pick the bool constructor, since pointer to bool
  // is a built-in conversion.
  Valor(const char* s) : v_(QString::fromUtf8(s)) {}
  Valor(std::string_view s) : v_(QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()))) {}
  Valor(const std::string& s) : Valor(std::string_view(s)) {}
  template <typename T>
  Valor(const std::optional<T>& o) {
    // An empty optional leaves NULL; a full one goes through the constructor for its own type.
    if (o) *this = Valor(*o);
  }

  bool es_nulo() const { return std::holds_alternative<std::monostate>(v_); }
  bool es_entero() const { return std::holds_alternative<std::int64_t>(v_); }
  bool es_real() const { return std::holds_alternative<double>(v_); }
  bool es_texto() const { return std::holds_alternative<QString>(v_); }
  bool es_numero() const { return es_entero() || es_real(); }

  // Conversiones al estilo de SQLite: NULL da 0 o texto vacío.
  std::int64_t entero() const;
  double real() const;
  QString texto() const;

  const Variante& variante() const { return v_; }
  // The held alternative counts too: integer 1 and real 1.0 are different values.
  bool operator==(const Valor& o) const = default;

 private:
  Variante v_;
};

}  // namespace bruvela
