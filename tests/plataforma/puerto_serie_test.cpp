// Cómo el puerto corta renglones: solo entrega renglones enteros, y lo que llega a medias espera
// al resto. Del otro lado, una pseudo-terminal.
#include "plataforma/puerto_serie.h"

#include <gtest/gtest.h>

#include <variant>
#include <vector>

#include "soporte/bascula_pty.h"

namespace bruvela::plataforma {
namespace {

struct Mandar {
  QByteArray datos;
};
struct Leer {
  int espera_ms;
  QByteArray esperado;  // vacío: ningún renglón entero
};
struct Tirar {};  // lo que llegue hasta el próximo fin de línea no es un renglón
using Paso = std::variant<Mandar, Leer, Tirar>;

TEST(PuertoSerie, SoloEntregaRenglonesEnteros) {
  const QByteArray ruido(600, 'x');
  struct Caso {
    const char* nombre;
    std::vector<Paso> pasos;
  };
  const Caso casos[] = {
      {"la cabeza espera a su cola",
       {Mandar{"ST,GS,+001"}, Leer{50, {}}, Mandar{"2.50kg\r\n"}, Leer{2000, "ST,GS,+0012.50kg\r\n"}}},
      {"dos renglones juntos salen uno por uno, sin esperar",
       {Mandar{"1.0\r\n2.0\r\n3"}, Leer{2000, "1.0\r\n"}, Leer{0, "2.0\r\n"}, Leer{0, {}}, Mandar{".0\r\n"},
        Leer{2000, "3.0\r\n"}}},
      {"una báscula que termina en \\r",
       {Mandar{"12.5\r13.0\r"}, Leer{2000, "12.5\r"}, Leer{0, "13.0\r"}, Leer{0, {}}}},
      {"un \\r\\n partido entre dos lecturas no deja un renglón vacío",
       {Mandar{"12.5\r"}, Leer{2000, "12.5\r"}, Mandar{"\n13.0\r\n"}, Leer{2000, "13.0\r\n"}}},
      {"tras abrir a media trama se tira la cola",
       {Tirar{}, Mandar{"2.50kg\r\nST,GS,+0012.50kg\r\n"}, Leer{2000, "ST,GS,+0012.50kg\r\n"}}},
      {"ruido sin fin de línea se tira entero, con su cola",
       {Mandar{ruido}, Leer{50, {}}, Mandar{"xx 7.5\r\n8.0\r\n"}, Leer{2000, "8.0\r\n"}}},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nombre);
    pruebas::BasculaPty pty;
    PuertoSerie puerto;
    puerto.abrir(pty.ruta(), 9600, 8, QLatin1Char('N'), 1);
    for (const Paso& paso : c.pasos) {
      if (auto* m = std::get_if<Mandar>(&paso)) pty.enviar(m->datos, 0);
      if (std::holds_alternative<Tirar>(paso)) puerto.descartar_hasta_fin_de_linea();
      if (auto* l = std::get_if<Leer>(&paso)) {
        EXPECT_EQ(puerto.leer_linea(l->espera_ms), l->esperado);
      }
    }
    puerto.cerrar();
    EXPECT_TRUE(puerto.leer_linea(0).isEmpty());  // cerrado: nada, sin fallar
  }
}

// Lo pendiente es de esa apertura: al cerrar y abrir de nuevo, la cabeza vieja no se junta con nada.
TEST(PuertoSerie, CerrarOlvidaLoPendiente) {
  pruebas::BasculaPty pty;
  PuertoSerie puerto;
  puerto.abrir(pty.ruta(), 9600, 8, QLatin1Char('N'), 1);
  pty.enviar("ST,GS,+001", 0);
  EXPECT_TRUE(puerto.leer_linea(50).isEmpty());
  puerto.cerrar();
  puerto.abrir(pty.ruta(), 9600, 8, QLatin1Char('N'), 1);
  pty.enviar("4.00kg\r\n", 0);
  EXPECT_EQ(puerto.leer_linea(2000), QByteArray("4.00kg\r\n"));
}

}  // namespace
}  // namespace bruvela::plataforma
