// El cuerpo que contesta el sitio del fabricante: leerlo nunca falla ni desborda la pila, y un
// éxito trae texto de versión y un tamaño que, si viene, es un número.
#include <cstdlib>

#include "nucleo/version.h"

using namespace bruvela;

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* datos, std::size_t largo) {
  const QByteArray cuerpo(reinterpret_cast<const char*>(datos), static_cast<qsizetype>(largo));
  auto r = version::leer_catalogo(cuerpo, version::ID_SISTEMA, QStringLiteral("https://ejemplo.invalid/descargas"));
  if (r.ok) {
    if (r.url.isEmpty()) std::abort();
    if (r.peso_mb && !r.peso_mb->is_number()) std::abort();
    (void)version::hay_version_nueva(version::VERSION, r.version);
    (void)version::hay_version_nueva(r.version, version::VERSION);
  } else if (r.error.isEmpty()) {
    std::abort();
  }
  return 0;
}
