#pragma once

// Topes de lo que el almacén acepta guardar, sea quien sea quien llame: nada de una lavandería
// pasa de esto, y un número mayor (o infinito) solo puede ser un error de captura o un archivo hostil.

#include <QString>
#include <cmath>
#include <optional>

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

// Largo máximo, en caracteres, de los textos guardados que se dibujan en un ticket, un reporte o una
// ventana: lo que pasa de ahí no lo escribe nadie a mano y solo haría lento cada dibujo.
inline constexpr int LARGO_NOMBRE_NEGOCIO = 80;
inline constexpr int LARGO_DATO_NEGOCIO = 150;  // razón social, sucursal, dirección, localidad, correo
// Teléfono, RFC y código postal: el diálogo ya limita lo que se teclea; esto es para lo que llega
// escrito de otra forma ("222 555 0142").
inline constexpr int LARGO_DATO_CORTO = 30;
inline constexpr int LARGO_RENGLON_TICKET = 120;
inline constexpr int RENGLONES_EXTRA_TICKET = 20;
inline constexpr int LARGO_NOMBRE_PERSONA = 100;  // empleados y clientes

// El largo máximo de un ajuste de `config` que se dibuja (los datos del negocio) y cómo se nombra
// en un mensaje; nullopt si no tiene.
struct LargoDeAjuste {
  int maximo;
  QString que;
};
std::optional<LargoDeAjuste> largo_de_ajuste(const QString& clave);

// Lanza ErrorValidacion "<que> no puede pasar de <n> caracteres (tiene <m>)." si `texto` es más largo.
void exigir_largo(const QString& texto, int maximo, const QString& que);

// Lo leído de un archivo que pasa del largo se corta (sin partir un carácter) y se anota en la
// bitácora, una vez por dato: `que` nombra el dato en la nota.
QString recortar_leido(const QString& texto, int maximo, const QString& que);

// Si exigir_precio y exigir_cantidad aceptan el valor: quien revisa muchos renglones arma el nombre
// del dato solo cuando hace falta el mensaje.
inline bool precio_admisible(double valor) { return std::isfinite(valor) && valor >= 0 && valor <= MONTO_MAXIMO; }
inline bool cantidad_admisible(double valor) { return std::isfinite(valor) && std::fabs(valor) <= CANTIDAD_MAXIMA; }

}  // namespace bruvela::limites
