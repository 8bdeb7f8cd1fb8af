#pragma once

#include <vector>

#include <QString>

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

// Índices que la migración agrega a archivos de cualquier edad (solo se agregan, nunca se cambian).
struct IndiceAgregado {
  const char* nombre;
  const char* sql;
};
const std::vector<IndiceAgregado>& indices_agregados();

// Índice de texto (trigramas) para buscar variantes por nombre, código, categoría, tamaño y sabor.
// Lo mantienen al día disparadores sobre `variantes` y `productos`, dentro de la misma transacción.
inline constexpr const char* TABLA_BUSQUEDA = "variantes_busqueda";
const char* sql_tabla_busqueda();
const char* sql_llenar_busqueda();
const char* sql_tabla_pendientes();
const std::vector<const char*>& disparadores_busqueda();
// Si el CREATE guardado en un archivo es, letra por letra, uno de esos disparadores (SQLite lo guarda
// sin "IF NOT EXISTS" y con los espacios que traía). Uno con el mismo nombre y otro cuerpo es ajeno.
bool es_disparador_propio(const QString& sql_guardado);

// Un contador que sube con cada alta, cambio o baja de una promoción, desde cualquier conexión: el
// almacén guarda las promociones vigentes mientras el contador no cambie.
const char* sql_tabla_cambios_promociones();
const char* sql_fila_cambios_promociones();
const std::vector<const char*>& disparadores_promociones();

// Tablas cuyas columnas puede tocar la migración (los nombres salen solo de estas listas).
const std::vector<const char*>& tablas();

}  // namespace bruvela::esquema
