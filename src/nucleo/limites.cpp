/*
 * Rejects numbers outside the storable ranges by throwing ErrorValidacion with a sentence built
 * around the name the caller gives. The limits themselves are accepted.
 */
#include "nucleo/limites.h"

#include <cmath>

#include "nucleo/errores.h"
#include "nucleo/numeros.h"

namespace bruvela::limites {

namespace {

// Runs before the range checks because NaN makes every < and > comparison false and would pass
// them.
void exigir_finito(double valor, const QString& que) {
  if (!std::isfinite(valor)) throw ErrorValidacion(QStringLiteral("%1 no es un número válido.").arg(que));
}

}  // namespace

void exigir_precio(double valor, const QString& que) {
  exigir_finito(valor, que);
  // The sign is checked before the size, so -200000000 is reported as negative, not as too large.
  if (valor < 0) throw ErrorValidacion(QStringLiteral("%1 no puede ser negativo.").arg(que));
  exigir_monto(valor, que);
}

void exigir_monto(double valor, const QString& que) {
  exigir_finito(valor, que);
  if (std::fabs(valor) > MONTO_MAXIMO)
    throw ErrorValidacion(
        QStringLiteral("%1 es demasiado grande: el máximo es %2.").arg(que, formato_moneda(MONTO_MAXIMO)));
}

void exigir_cantidad(double valor, const QString& que) {
  exigir_finito(valor, que);
  // The absolute value lets negative movements through: -10000 passes and -10000.5 does not.
  if (std::fabs(valor) > CANTIDAD_MAXIMA)
    throw ErrorValidacion(
        QStringLiteral("%1 es demasiado grande: el máximo es %2.").arg(que, formato_miles(CANTIDAD_MAXIMA, 0)));
}

void exigir_stock(long long valor, const QString& que) {
  if (valor < 0) throw ErrorValidacion(QStringLiteral("%1 no puede ser negativo.").arg(que));
  if (valor > STOCK_MAXIMO)
    throw ErrorValidacion(QStringLiteral("%1 es demasiado grande: el máximo es %2 piezas.")
                              .arg(que, formato_miles(static_cast<double>(STOCK_MAXIMO), 0)));
}

}  // namespace bruvela::limites
