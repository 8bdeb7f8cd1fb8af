/*
 * Builds the list of category names to offer and matches a typed name against such a list, with
 * both sides folded to trimmed, accent-free lower case.
 */
#include "nucleo/catalogo_comun.h"

#include "nucleo/database.h"
#include "nucleo/utilidades.h"

namespace bruvela {

namespace {

QString plegar(const QString& t) { return sin_acentos(t.trimmed()).toLower(); }

}  // namespace

QStringList categorias_disponibles(Database& db) {
  QStringList lista = OPCIONES_CATEGORIA;
  for (const QStringList& otras : {db.listar_categorias_propias(), db.categorias_de_productos()})
    for (const QString& c : otras)
      if (!lista.contains(c)) lista << c;
  return lista;
}

// With "Panadería" available, " PANADERIA " folds to the same text and the result is the listed
// spelling; the first match wins.
std::optional<QString> categoria_equivalente(const QString& nombre, const QStringList& disponibles) {
  QString buscado = plegar(nombre);
  if (buscado.isEmpty()) return std::nullopt;
  for (const QString& c : disponibles)
    if (plegar(c) == buscado) return c;
  return std::nullopt;
}

}  // namespace bruvela
