#pragma once

// Piezas que comparten las áreas del almacén; no forman parte de su fachada.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <QString>

#include "nucleo/valor.h"

namespace bruvela {

// El texto recortado, o nada si falta o queda vacío. Con `recortar` en falso se guarda tal como
// vino (y solo se revisa que no esté en blanco).
std::optional<QString> nulo_si_vacio(const std::optional<QString>& texto, bool recortar = true);

// Condiciones de un periodo, listas para seguir a un WHERE: " AND col >= ?" y " AND col < ?".
struct FiltroPeriodo {
  std::string sql;
  std::vector<Valor> valores;  // en el orden de sus "?"
};

// El periodo compara la fecha de calendario del momento guardado en `columna`, los dos límites
// inclusive, y cada límite solo cuando se da: ausente, vacío o en blanco no limita. De un límite
// cuentan sus primeros diez caracteres ("2026-08-25 18:30" es el 25). Se compara el texto contra
// el día y el siguiente, sin date(), para que SQLite use el índice de la columna; un fin que no es
// una fecha real ("2026-05-99") se compara como texto. `columna` sale del código, nunca de datos.
FiltroPeriodo filtro_periodo(std::string_view columna, const std::optional<QString>& inicio,
                             const std::optional<QString>& fin);

// Las columnas de un VarianteConProducto sobre "variantes v JOIN productos p".
extern const char* const COLUMNAS_VARIANTE_CON_PRODUCTO;

std::vector<Valor> unir(std::vector<Valor> a, const std::vector<Valor>& b);

}  // namespace bruvela
