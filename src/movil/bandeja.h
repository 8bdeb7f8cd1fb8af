#pragma once

// La bandeja del teléfono: lo que la app capturó sin red (ventas, órdenes, abonos, clientes,
// productos) llega como una lista de operaciones, cada una con su uuid. Cada una se aplica en una
// transacción propia y una sola vez, por más veces que llegue, y se contesta con un acuse.

#include <optional>
#include <stdexcept>

#include <QString>

#include "movil/bandeja_estados.h"
#include "nucleo/json.h"

namespace bruvela {
class Database;
}

namespace bruvela::movil {

// Una operación que falló sin poder anotarse: termina la entrega (el servidor contesta 500). Las
// anteriores quedan aplicadas; el teléfono la manda otra vez con la siguiente entrega.
class ErrorSinAnotar : public std::runtime_error {
 public:
  explicit ErrorSinAnotar(const QString& mensaje) : std::runtime_error(mensaje.toStdString()), mensaje_(mensaje) {}
  const QString& mensaje() const noexcept { return mensaje_; }

 private:
  QString mensaje_;
};

// Aplica una entrega a nombre de `usuario` (el dueño de la vinculación que la selló: sus permisos y
// su nombre en la auditoría; el `usuario` que diga la carga no cuenta) y devuelve
// {procesadas: [acuse, ...], resumen: "..."}. Un acuse lleva uuid, resultado, id (o null), mensaje y,
// cuando los hay, texto y repetida.
// Lanza ErrorValidacion ("Lo que llegó no es una bandeja de …") si `datos` no tiene la forma de
// una bandeja: eso se contesta 400. Cualquier otra excepción (ErrorSinAnotar, ErrorBaseDatos de una
// base ocupada más allá de su espera, ...) termina la entrega: se contesta 500.
Json aplicar_bandeja(Database& db, const Json& datos, const std::optional<QString>& usuario);

// El `usuario` que dice la carga (recortado, hasta 80 caracteres; vacío si no dice).
QString usuario_de_la_carga(const Json& datos);

// "2 aplicadas, 1 en espera"; "nada nuevo" si no hubo nada que no fuera repetido.
QString resumen(const Json& procesadas);

// Si la respuesta de aplicar_bandeja trae algún cambio nuevo (aplicada o con aviso, no repetida).
bool hubo_cambios(const Json& acuse);

}  // namespace bruvela::movil
