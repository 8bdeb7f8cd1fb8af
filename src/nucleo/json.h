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
// Qué hacer con un número que no cabe (1e400, un entero de 300 cifras, NaN o Infinity sueltos).
enum class NumerosFueraDeRango {
  rechazar,  // el texto entero no se lee
  marcar,    // ese valor queda marcado (es_fuera_de_rango) y lo demás se lee
};

// Por qué no se pudo leer un texto, para quien tiene que explicarlo.
struct FallaJson {
  bool demasiado_hondo = false;
  std::size_t byte = 0;  // dónde falla, contado desde 1
};

// La única entrada para leer JSON: nullopt si no es JSON válido o pasa de PROFUNDIDAD_MAXIMA_JSON niveles.
std::optional<Json> leer_json(const std::string& texto,
                              NumerosFueraDeRango fuera_de_rango = NumerosFueraDeRango::rechazar,
                              FallaJson* falla = nullptr);
// El valor que deja leer_json con `marcar` donde había un número que no cabe.
bool es_fuera_de_rango(const Json& valor);
// Si el valor o algo dentro de él es un número que no cupo.
bool trae_fuera_de_rango(const Json& valor);

}  // namespace bruvela
