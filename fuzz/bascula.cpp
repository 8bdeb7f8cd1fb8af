// Renglones crudos del puerto serie: el intérprete y el juez de estabilidad nunca fallan de otra
// forma que con BasculaError, y lo que asientan es un peso finito dentro de la capacidad.
#include <cmath>
#include <cstdlib>

#include "dispositivos/bascula.h"

using namespace bruvela;

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* datos, std::size_t largo) {
  const QByteArray todo(reinterpret_cast<const char*>(datos), static_cast<qsizetype>(largo));
  Estabilizador juez(3, CAPACIDAD_MAXIMA_KG);
  for (const QByteArray& linea : todo.split('\n')) {
    for (int forma = 0; forma < 2; ++forma) {
      try {
        auto l = forma == 0 ? interpretar(linea) : interpretar(QString::fromUtf8(linea));
        if (l && !std::isfinite(l->kg)) std::abort();
        if (auto asentada = juez.alimentar(l)) {
          if (!std::isfinite(asentada->kg) || asentada->kg > CAPACIDAD_MAXIMA_KG) std::abort();
          (void)asentada->texto();
        }
      } catch (const BasculaError&) {
      }
    }
  }
  return 0;
}
