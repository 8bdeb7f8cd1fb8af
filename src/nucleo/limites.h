#pragma once

// Topes de lo que el almacén acepta guardar, sea quien sea quien llame: nada de una lavandería
// pasa de esto, y un número mayor (o infinito) solo puede ser un error de captura o un archivo hostil.

#include <QString>
#include <cmath>

namespace bruvela::limites {

inline constexpr double MONTO_MAXIMO = 100000000.0;  // pesos
inline constexpr double CANTIDAD_MAXIMA = 10000.0;   // kilos o piezas de un renglón o movimiento
inline constexpr long long STOCK_MAXIMO = 10000000;  // piezas de una variante

// Cada una lanza ErrorValidacion con la oración para la pantalla; `que` nombra el dato
// ("El precio de 'Jabón'", "El monto").
// Precio o costo: finito, no negativo, hasta MONTO_MAXIMO.
void exigir_precio(double valor, const QString& que);
// Monto de dinero: finito y, en valor absoluto, hasta MONTO_MAXIMO (el signo lo revisa quien llama).
void exigir_monto(double valor, const QString& que);
// Cantidad: finita y, en valor absoluto, hasta CANTIDAD_MAXIMA.
void exigir_cantidad(double valor, const QString& que);
// Stock de una variante: de 0 a STOCK_MAXIMO.
void exigir_stock(long long valor, const QString& que);

// Si exigir_precio y exigir_cantidad aceptan el valor: quien revisa muchos renglones arma el nombre
// del dato solo cuando hace falta el mensaje.
inline bool precio_admisible(double valor) { return std::isfinite(valor) && valor >= 0 && valor <= MONTO_MAXIMO; }
inline bool cantidad_admisible(double valor) { return std::isfinite(valor) && std::fabs(valor) <= CANTIDAD_MAXIMA; }

}  // namespace bruvela::limites
