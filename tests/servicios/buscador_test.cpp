#include <gtest/gtest.h>

#include <atomic>
#include <latch>
#include <memory>

#include <QSignalSpy>

#include "servicios/buscador_actualizaciones.h"
#include "soporte/esperar.h"

using namespace bruvela;
using pruebas::esperar;

namespace {

version::ResultadoVersion publicada(const QString& v) {
  version::ResultadoVersion r;
  r.ok = true;
  r.version = v;
  return r;
}

version::ResultadoVersion sin_red() {
  version::ResultadoVersion r;
  r.error = version::ERROR_CONEXION;
  return r;
}

// Una consulta que se queda esperando hasta que la prueba la suelte. Vive en un shared_ptr: el hilo
// suelto del buscador puede seguir con ella después de la prueba.
struct Retenida {
  std::latch soltar{1};
  std::atomic<int> entradas{0};
};

}  // namespace

TEST(Buscador, AvisaUnaVezCadaVersionNueva) {
  std::atomic<int> consultas{0};
  BuscadorDeActualizaciones b(
      nullptr,
      [&] {
        ++consultas;
        return publicada("2.3.2");
      },
      "2.3.1");
  int avisos = 0;
  QObject::connect(&b, &BuscadorDeActualizaciones::nueva, [&](const version::ResultadoVersion& d) {
    ++avisos;
    EXPECT_EQ(d.version, "2.3.2");
  });
  b.buscar();
  ASSERT_TRUE(esperar([&] { return avisos == 1; }));
  b.buscar();
  ASSERT_TRUE(esperar([&] { return b.llegadas() == 2; }));
  EXPECT_EQ(consultas, 2);
  EXPECT_EQ(avisos, 1);
}

TEST(Buscador, LaMismaVersionNoAvisa) {
  BuscadorDeActualizaciones b(
      nullptr, [] { return publicada("2.3.1"); }, "2.3.1");
  QSignalSpy avisos(&b, &BuscadorDeActualizaciones::nueva);
  b.buscar();
  ASSERT_TRUE(esperar([&] { return b.llegadas() == 1; }));
  EXPECT_EQ(avisos.count(), 0);
  EXPECT_FALSE(b.reintento_activo());
}

TEST(Buscador, SinRedReintentaHastaQueFunciona) {
  std::atomic<int> consultas{0};
  BuscadorDeActualizaciones b(
      nullptr, [&] { return ++consultas < 3 ? sin_red() : publicada("3.0"); }, "2.3.1");
  b.set_reintento_ms(50);
  QSignalSpy avisos(&b, &BuscadorDeActualizaciones::nueva);
  b.buscar();
  ASSERT_TRUE(esperar([&] { return avisos.count() == 1; }));
  EXPECT_EQ(consultas.load(), 3);
  EXPECT_FALSE(b.reintento_activo());
}

// La respuesta de una consulta que sigue en curso al detener llega y se descarta: no arma reintento.
TEST(Buscador, DetenerDescartaLaRespuestaEnCurso) {
  auto r = std::make_shared<Retenida>();
  BuscadorDeActualizaciones b(
      nullptr,
      [r] {
        ++r->entradas;
        r->soltar.wait();
        return sin_red();
      },
      "2.3.1");
  b.set_reintento_ms(60000);
  b.buscar();
  ASSERT_TRUE(esperar([&] { return r->entradas == 1; }));
  b.detener();
  r->soltar.count_down();
  ASSERT_TRUE(esperar([&] { return b.llegadas() == 1; }));
  EXPECT_FALSE(b.reintento_activo());
}

// Una respuesta vieja que llega después de la nueva no cuenta: la primera consulta se queda
// retenida hasta que la segunda ya contestó.
TEST(Buscador, SoloCuentaLaUltimaConsulta) {
  auto r = std::make_shared<Retenida>();
  BuscadorDeActualizaciones b(
      nullptr,
      [r] {
        if (++r->entradas == 1) {
          r->soltar.wait();
          return publicada("5.0");
        }
        return publicada("2.3.1");
      },
      "2.3.1");
  QSignalSpy avisos(&b, &BuscadorDeActualizaciones::nueva);
  b.buscar();
  ASSERT_TRUE(esperar([&] { return r->entradas == 1; }));  // la primera ya pregunta
  b.buscar();
  ASSERT_TRUE(esperar([&] { return b.llegadas() == 1; }));  // la segunda ya contestó
  r->soltar.count_down();
  ASSERT_TRUE(esperar([&] { return b.llegadas() == 2; }));
  EXPECT_EQ(avisos.count(), 0);
  EXPECT_FALSE(b.avisada());
}

// Destruido el buscador con una consulta en curso, su hilo termina sin tocarlo. Las copias del
// testigo dicen cuándo: el hilo suelta la suya al terminar, después de decidir si avisa.
TEST(Buscador, UnBuscadorDestruidoNoRecibeNada) {
  auto r = std::make_shared<Retenida>();
  auto testigo = std::make_shared<int>(0);
  {
    BuscadorDeActualizaciones b(
        nullptr,
        [r, testigo] {
          ++r->entradas;
          r->soltar.wait();
          return publicada("9.9");
        },
        "2.3.1");
    b.buscar();
    ASSERT_TRUE(esperar([&] { return r->entradas == 1; }));
  }
  r->soltar.count_down();
  ASSERT_TRUE(esperar([&] { return testigo.use_count() == 1; }));
}
