#pragma once

#include <optional>
#include <string>

#include <nlohmann/json.hpp>

namespace bruvela {

using Json = nlohmann::ordered_json;

// Forma de escribir JSON como lo hace json.dumps de Python, para los valores guardados
// cuyo texto exacto importa (lo leen y comparan otras copias del programa y el teléfono).
struct FormatoJson {
  bool solo_ascii = true;       // ensure_ascii
  bool ordenar_claves = false;  // sort_keys
  const char* separador_items = ", ";
  const char* separador_clave = ": ";
};

// Niveles de listas y objetos anidados que se aceptan al leer o escribir (lo guardado llega a 3 o 4).
inline constexpr int PROFUNDIDAD_MAXIMA_JSON = 64;

// Lanza ErrorValidacion si el valor pasa de PROFUNDIDAD_MAXIMA_JSON niveles.
std::string escribir_json(const Json& valor, const FormatoJson& formato = {});
// JSON canónico: claves ordenadas, separadores "," y ":", sin escapar lo que no es ASCII.
std::string json_canonico(const Json& valor);
// Lee un texto JSON; nullopt si no es JSON válido o pasa de PROFUNDIDAD_MAXIMA_JSON niveles.
std::optional<Json> leer_json(const std::string& texto);

}  // namespace bruvela
