// Lo que llega por la red al servidor del teléfono: leer el encabezado nunca desborda ni pasa de sus
// topes, y un encabezado completo se lee igual solo que acompañado del cuerpo.
#include <cstdlib>
#include <string_view>

#include "movil/peticion_http.h"
#include "nucleo/json.h"

using namespace bruvela;
using namespace bruvela::movil;

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* datos, std::size_t largo) {
  const std::string_view bytes(reinterpret_cast<const char*>(datos), largo);
  constexpr std::size_t TOPE = 4096;
  const EncabezadoHttp e = leer_encabezado(bytes, TOPE, 20);
  if (e.estado != EncabezadoHttp::Estado::listo) return 0;
  if (e.usados == 0 || e.usados > bytes.size() || e.usados > TOPE) std::abort();
  const EncabezadoHttp solo = leer_encabezado(bytes.substr(0, e.usados), TOPE, 20);
  if (solo.estado != e.estado || solo.usados != e.usados || solo.metodo != e.metodo || solo.ruta != e.ruta ||
      solo.largo != e.largo || solo.por_pedazos != e.por_pedazos)
    std::abort();
  // El cuerpo va al lector de JSON del servidor.
  (void)leer_json(std::string(bytes.substr(e.usados)));
  return 0;
}
