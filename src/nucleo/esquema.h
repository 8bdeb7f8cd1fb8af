#pragma once

#include <vector>

namespace bruvela::esquema {

// Tablas e índices en el orden de creación del archivo.
struct Objeto {
  const char* nombre;
  const char* sql;
  bool es_indice;
};
const std::vector<Objeto>& objetos();

// Columnas que la migración agrega a archivos viejos (sin cláusula de clave foránea).
struct ColumnaMigrada {
  const char* tabla;
  const char* columna;
  const char* declaracion;
};

// Tablas cuyas columnas puede tocar la migración (los nombres salen solo de estas listas).
const std::vector<const char*>& tablas();

}  // namespace bruvela::esquema
