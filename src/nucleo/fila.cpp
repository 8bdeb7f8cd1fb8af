/*
 * Implements a row as two parallel lists, column names and values, where position i in one belongs
 * to position i in the other. The names can be shared between rows, so poner copies them before
 * adding a column and the other rows keep theirs.
 */
#include "nucleo/fila.h"

#include <stdexcept>

namespace bruvela {

namespace {
const std::vector<QString> kSinNombres;
}

Fila::Fila(std::shared_ptr<const std::vector<QString>> nombres, std::vector<Valor> valores)
    : nombres_(std::move(nombres)), valores_(std::move(valores)) {}

// A row without names answers with one static empty list, so the returned reference stays valid.
const std::vector<QString>& Fila::nombres() const { return nombres_ ? *nombres_ : kSinNombres; }

int Fila::indice(const QString& columna) const {
  const auto& n = nombres();
  // The match is exact, including case, and the first of two equal names wins.
  for (std::size_t i = 0; i < n.size(); ++i)
    if (n[i] == columna) return static_cast<int>(i);
  return -1;
}

const Valor& Fila::valor(const QString& columna) const {
  int i = indice(columna);
  // An absent column is a programming error and throws, even from the _opt readers; a NULL value
  // gives nullopt there.
  if (i < 0) throw std::logic_error("columna inexistente: " + columna.toStdString());
  return valores_[static_cast<std::size_t>(i)];
}

std::optional<QString> Fila::texto_opt(const QString& c) const {
  const Valor& v = valor(c);
  if (v.es_nulo()) return std::nullopt;
  return v.texto();
}

std::optional<std::int64_t> Fila::entero_opt(const QString& c) const {
  const Valor& v = valor(c);
  if (v.es_nulo()) return std::nullopt;
  return v.entero();
}

std::optional<double> Fila::real_opt(const QString& c) const {
  const Valor& v = valor(c);
  if (v.es_nulo()) return std::nullopt;
  return v.real();
}

void Fila::poner(const QString& columna, Valor v) {
  int i = indice(columna);
  if (i >= 0) {
    valores_[static_cast<std::size_t>(i)] = std::move(v);
    return;
  }
  auto n = std::make_shared<std::vector<QString>>(nombres());
  n->push_back(columna);
  nombres_ = std::move(n);
  valores_.push_back(std::move(v));
}

nlohmann::ordered_json valor_a_json(const Valor& v) {
  if (v.es_entero()) return v.entero();
  if (v.es_real()) return v.real();
  if (v.es_texto()) return v.texto().toStdString();
  return nullptr;
}

nlohmann::ordered_json Fila::a_json() const {
  nlohmann::ordered_json j = nlohmann::ordered_json::object();
  const auto& n = nombres();
  for (std::size_t i = 0; i < n.size(); ++i) {
    std::string clave = n[i].toStdString();
    // Keeps the first of repeated names, as indice does.
    if (!j.contains(clave)) j[clave] = valor_a_json(valores_[i]);
  }
  return j;
}

}  // namespace bruvela
