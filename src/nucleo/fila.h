#pragma once

#include <memory>
#include <optional>
#include <vector>

#include <nlohmann/json.hpp>

#include "nucleo/valor.h"

namespace bruvela {

// Una fila devuelta por una consulta: sus columnas se leen por nombre (gana la primera que coincide).
class Fila {
 public:
  Fila() = default;
  Fila(std::shared_ptr<const std::vector<QString>> nombres, std::vector<Valor> valores);

  bool contiene(const QString& columna) const { return indice(columna) >= 0; }
  const Valor& valor(const QString& columna) const;  // std::logic_error si la columna no existe
  const Valor& operator[](const QString& columna) const { return valor(columna); }
  const Valor& en(std::size_t i) const { return valores_.at(i); }

  bool es_nulo(const QString& c) const { return valor(c).es_nulo(); }
  QString texto(const QString& c) const { return valor(c).texto(); }
  std::int64_t entero(const QString& c) const { return valor(c).entero(); }
  double real(const QString& c) const { return valor(c).real(); }
  bool bandera(const QString& c) const { return valor(c).entero() != 0; }
  std::optional<QString> texto_opt(const QString& c) const;
  std::optional<std::int64_t> entero_opt(const QString& c) const;
  std::optional<double> real_opt(const QString& c) const;

  // Agrega o reemplaza una columna (registros compuestos, p. ej. una venta con el nombre de quien vendió).
  void poner(const QString& columna, Valor v);

  std::size_t size() const { return valores_.size(); }
  const std::vector<QString>& nombres() const;
  // Registro nombre → valor, en el orden de las columnas.
  nlohmann::ordered_json a_json() const;

 private:
  int indice(const QString& columna) const;
  std::shared_ptr<const std::vector<QString>> nombres_;
  std::vector<Valor> valores_;
};

nlohmann::ordered_json valor_a_json(const Valor& v);

}  // namespace bruvela
