#pragma once

// El encabezado de una petición HTTP que llega al servidor del teléfono, leído con sus topes y sin
// socket: el servidor decide la respuesta antes de leer un solo byte del cuerpo.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace bruvela::movil {

struct EncabezadoHttp {
  enum class Estado {
    incompleto,        // faltan bytes
    listo,             // completo; `usados` bytes eran el encabezado
    largo_ilegible,    // el largo o la forma del cuerpo no se entienden: cuenta como sin largo
    demasiado_grande,  // más bytes o más campos que los topes
    malo,              // no es una petición HTTP
  };
  Estado estado = Estado::incompleto;
  std::string metodo, ruta;  // la ruta tal cual, con su consulta si la trae
  std::uint64_t largo = 0;   // el Content-Length anunciado; 0 si no lo hay
  bool por_pedazos = false;  // Transfer-Encoding: chunked
  std::size_t usados = 0;
};

// Lee el encabezado al principio de `bytes`. Con `incompleto`, se vuelve a llamar con más bytes.
EncabezadoHttp leer_encabezado(std::string_view bytes, std::size_t max_bytes, int max_campos);

}  // namespace bruvela::movil
