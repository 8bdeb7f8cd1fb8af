// El encabezado de una petición, leído sin socket: lo que se sabe antes de leer el cuerpo.
#include <gtest/gtest.h>

#include "movil/peticion_http.h"

using namespace bruvela::movil;
using Estado = EncabezadoHttp::Estado;

// Each row runs through leer_encabezado with a ceiling of 256 bytes and 3 fields. The row with
// four fields passes the second limit by one; the 305 bytes of "GET /" plus 300 letters pass the
// first before a line ends.
TEST(PeticionHttp, CadaEncabezadoConLoQueSeSabeDeEl) {
  struct Caso {
    const char* nombre;
    std::string bytes;
    Estado estado;
    std::string metodo, ruta;
    std::uint64_t largo;
    bool por_pedazos;
    std::size_t usados;  // 0: no se revisa
  };
  // The header takes 49 bytes and announces 12, while the body row adds just 11. The state is
  // still listo, because it speaks of the header and not of whether the body has arrived.
  const std::string post = "POST /movil/foto HTTP/1.0\r\nContent-Length: 12\r\n\r\n";
  const Caso casos[] = {
      {"a medias", "GET /quien HTTP/1.0\r\nHost: x\r\n", Estado::incompleto, "", "", 0, false, 0},
      {"con su cuerpo detrás", post + "{\"carga\":1}", Estado::listo, "POST", "/movil/foto", 12, false, post.size()},
      {"con consulta", "GET /quien?x=1 HTTP/1.1\r\n\r\n", Estado::listo, "GET", "/quien?x=1", 0, false, 0},
      {"por pedazos", "POST /movil/bandeja HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n", Estado::listo, "POST",
       "/movil/bandeja", 0, true, 0},
      {"largo abc", "POST /movil/foto HTTP/1.0\r\nContent-Length: abc\r\n\r\n", Estado::largo_ilegible, "POST",
       "/movil/foto", 0, false, 0},
      {"dos largos distintos", "POST /x HTTP/1.0\r\nContent-Length: 2\r\nContent-Length: 3\r\n\r\n",
       Estado::largo_ilegible, "POST", "/x", 0, false, 0},
      {"cuatro campos, tope tres", "GET / HTTP/1.0\r\nA: 1\r\nB: 2\r\nC: 3\r\nD: 4\r\n\r\n", Estado::demasiado_grande,
       "GET", "/", 0, false, 0},
      {"pasa del tope sin terminar", "GET /" + std::string(300, 'a'), Estado::demasiado_grande, "", "", 0, false, 0},
      {"no es HTTP", "HOLA\r\n\r\n", Estado::malo, "", "", 0, false, 0},
  };
  for (const Caso& c : casos) {
    const EncabezadoHttp e = leer_encabezado(c.bytes, 256, 3);
    EXPECT_EQ(e.estado, c.estado) << c.nombre;
    // For these two states the rest of the row is filler, so nothing else is compared.
    if (c.estado == Estado::incompleto || c.estado == Estado::malo) continue;
    // An empty method marks the row cut off inside its request line; its largo and por_pedazos are
    // still compared below.
    if (!c.metodo.empty()) {
      EXPECT_EQ(e.metodo, c.metodo) << c.nombre;
      EXPECT_EQ(e.ruta, c.ruta) << c.nombre;
    }
    EXPECT_EQ(e.largo, c.largo) << c.nombre;
    EXPECT_EQ(e.por_pedazos, c.por_pedazos) << c.nombre;
    if (c.usados) {
      EXPECT_EQ(e.usados, c.usados) << c.nombre;
    }
  }
}
