// JSON de fuera: leer nunca desborda, y lo que se lee, escrito con el escritor del programa (en
// sus dos formas), vuelve a leerse igual.
#include <cstdlib>

#include "nucleo/errores.h"
#include "nucleo/json.h"

using namespace bruvela;

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* datos, std::size_t largo) {
  const std::string texto(reinterpret_cast<const char*>(datos), largo);
  auto j = leer_json(texto);
  if (!j) return 0;
  for (const std::string& escrito :
       {escribir_json(*j), escribir_json(*j, FormatoJson{false, true, ",", ":"}), json_canonico(*j)}) {
    auto otra = leer_json(escrito);
    if (!otra) std::abort();
    // Con claves ordenadas cambia el orden de un objeto ordenado: se compara sin orden.
    if (nlohmann::json(*otra) != nlohmann::json(*j)) std::abort();
  }
  return 0;
}
