#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSignalSpy>

#include "servicios/buscador_actualizaciones.h"

using namespace bruvela;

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

// Procesa eventos hasta que se cumpla la condición o pase el tiempo.
bool esperar(const std::function<bool()>& listo, int ms = 3000) {
  QElapsedTimer t;
  t.start();
  while (!listo() && t.elapsed() < ms) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return listo();
}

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
  ASSERT_TRUE(esperar([&] { return consultas == 2; }));
  esperar([] { return false; }, 200);
  EXPECT_EQ(avisos, 1);
}

TEST(Buscador, LaMismaVersionNoAvisa) {
  BuscadorDeActualizaciones b(
      nullptr, [] { return publicada("2.3.1"); }, "2.3.1");
  QSignalSpy avisos(&b, &BuscadorDeActualizaciones::nueva);
  b.buscar();
  esperar([] { return false; }, 300);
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

TEST(Buscador, DetenerDescartaLaRespuestaEnCurso) {
  std::atomic<bool> soltar{false};
  BuscadorDeActualizaciones b(
      nullptr,
      [&] {
        while (!soltar) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        return sin_red();
      },
      "2.3.1");
  b.set_reintento_ms(10);
  b.buscar();
  b.detener();
  soltar = true;
  esperar([] { return false; }, 300);
  EXPECT_FALSE(b.reintento_activo());
}

TEST(Buscador, SoloCuentaLaUltimaConsulta) {
  std::atomic<int> n{0};
  BuscadorDeActualizaciones b(
      nullptr,
      [&] {
        int yo = ++n;
        if (yo == 1) std::this_thread::sleep_for(std::chrono::milliseconds(300));  // la primera llega tarde
        return publicada(yo == 1 ? "5.0" : "2.3.1");
      },
      "2.3.1");
  QSignalSpy avisos(&b, &BuscadorDeActualizaciones::nueva);
  b.buscar();
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  b.buscar();
  esperar([] { return false; }, 600);
  EXPECT_EQ(avisos.count(), 0);
}

TEST(Buscador, UnBuscadorDestruidoNoRecibeNada) {
  std::atomic<bool> soltar{false};
  {
    BuscadorDeActualizaciones b(
        nullptr,
        [&] {
          while (!soltar) std::this_thread::sleep_for(std::chrono::milliseconds(5));
          return publicada("9.9");
        },
        "2.3.1");
    b.buscar();
  }
  soltar = true;
  esperar([] { return false; }, 200);
  SUCCEED();
}
