// Números y números de ticket escritos a mano: leer nunca falla, y lo leído vuelve a leerse igual
// desde su texto más corto.
#include <cmath>
#include <cstdlib>

#include "nucleo/numeros.h"

using namespace bruvela;

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* datos, std::size_t largo) {
  const QString texto = QString::fromUtf8(reinterpret_cast<const char*>(datos), static_cast<qsizetype>(largo));
  if (auto folio = leer_folio(texto)) {
    if (*folio < -1) std::abort();
    if (*folio >= 0 && leer_folio(QString::number(*folio)) != folio) std::abort();
    (void)formato_folio(*folio);
  }
  (void)leer_real(texto);
  if (auto x = leer_decimal_finito(texto)) {
    if (!std::isfinite(*x)) std::abort();
    if (leer_real(texto_real(*x)) != x) std::abort();
    (void)formato_moneda(*x);
    (void)formato_general(*x);
    (void)repr_python(*x);
    if (std::fabs(*x) < 1e15) {
      (void)redondear_moneda(*x);
      (void)redondear_centavos(*x);
    }
  }
  return 0;
}
