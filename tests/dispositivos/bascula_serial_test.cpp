// El lector real contra una pseudo-terminal que hace de báscula.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <QFile>
#include <QTemporaryDir>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <thread>

#include "dispositivos/bascula.h"
#include "soporte/bascula_pty.h"
#include "soporte/esperar.h"

namespace bruvela {
namespace {

using namespace std::chrono_literals;
using pruebas::BasculaPty;
using pruebas::esperar;

std::unique_ptr<LectorContinuo> lector_en(const QString& ruta, bool por_pregunta = false) {
  return std::make_unique<LectorContinuo>(
      std::make_unique<Bascula>(std::make_unique<FuenteSerial>(ruta), por_pregunta));
}

TEST(BasculaSerial, RenglonesContinuosAsientanElPeso) {
  BasculaPty pty;
  pty.transmitir([] { return QByteArray("  3.20 kg\r\n"); }, false);
  auto lector = lector_en(pty.ruta());
  lector->iniciar();
  ASSERT_TRUE(lector->en_marcha()) << lector->error().value_or(QString()).toStdString();
  ASSERT_TRUE(esperar([&] { return lector->ultima_estable().has_value(); }));
  EstadoLector e = lector->estado();
  EXPECT_DOUBLE_EQ(e.ultima_estable->kg, 3.2);
  EXPECT_EQ(e.ultima_estable->crudo, QStringLiteral("3.20 kg"));
  EXPECT_FALSE(e.error);
  lector->detener();
  EXPECT_FALSE(lector->en_marcha());
}

TEST(BasculaSerial, PorPreguntaUnRenglonPorCadaPedido) {
  BasculaPty pty;
  std::atomic<int> n{0};
  pty.transmitir([&n] { return QByteArray::number(++n) + ".0\r\n"; }, true);
  auto lector = lector_en(pty.ruta(), true);
  lector->iniciar();
  ASSERT_TRUE(esperar([&] { return lector->ultima() && lector->ultima()->kg >= 5.0; }));
  lector->detener();
  pty.parar();
  QByteArray pedidos = pty.pedidos();
  EXPECT_GE(pedidos.size(), 5);
  EXPECT_EQ(pedidos, QByteArray(pedidos.size(), 'P'));  // solo la letra, sin fin de línea
  EXPECT_EQ(pty.enviadas(), pedidos.size());
  // Cada pedido trajo su propio renglón: el último leído es uno de los últimos mandados.
  EXPECT_LE(n.load() - lector->ultima()->kg, 1.0);
}

TEST(BasculaSerial, SobrecargaYLuegoSeCompone) {
  BasculaPty pty;
  pty.transmitir([] { return QByteArray("OL,GS,+9999.99kg\r\n"); }, false);
  auto lector = lector_en(pty.ruta());
  lector->iniciar();
  ASSERT_TRUE(esperar([&] { return lector->error().has_value(); }));
  EXPECT_EQ(lector->error(), QStringLiteral("La báscula marca sobrecarga."));
  EXPECT_FALSE(lector->ultima_estable());
  EXPECT_TRUE(lector->en_marcha());  // la sobrecarga no termina el bucle

  pty.transmitir([] { return QByteArray("ST,GS,+0012.50kg\r\n"); }, false);
  ASSERT_TRUE(esperar([&] { return lector->ultima_estable().has_value(); }));
  EstadoLector e = lector->estado();
  EXPECT_FALSE(e.error);
  EXPECT_DOUBLE_EQ(e.ultima_estable->kg, 12.5);
}

TEST(BasculaSerial, CableDesconectadoTerminaElLectorConSuError) {
  BasculaPty pty;
  pty.transmitir([] { return QByteArray("ST,GS,+0007.00kg\r\n"); }, false);
  auto lector = lector_en(pty.ruta());
  lector->iniciar();
  ASSERT_TRUE(esperar([&] { return lector->ultima_estable().has_value(); }));
  pty.desconectar();
  ASSERT_TRUE(esperar([&] { return !lector->en_marcha(); }));
  EstadoLector e = lector->estado();
  ASSERT_TRUE(e.error);
  EXPECT_TRUE(e.error->startsWith(QStringLiteral("Se perdió la conexión con la báscula en ") + pty.ruta()))
      << e.error->toStdString();
  EXPECT_FALSE(e.ultima_estable);  // el último peso ya no se ofrece
  lector->detener();
}

TEST(BasculaSerial, PuertoOcupadoNoArrancaYSeSueltaAlDetener) {
  BasculaPty pty;
  auto primero = lector_en(pty.ruta());
  primero->iniciar();
  ASSERT_TRUE(primero->en_marcha());

  auto segundo = lector_en(pty.ruta());
  segundo->iniciar();
  EXPECT_FALSE(segundo->en_marcha());
  EXPECT_EQ(segundo->error(), QStringLiteral("No se pudo abrir %1: está ocupado por otro programa").arg(pty.ruta()));
  segundo->detener();

  primero->detener();
  primero->detener();  // dos veces no hace daño
  FuenteSerial otra(pty.ruta());
  EXPECT_NO_THROW(otra.abrir());  // el candado se soltó
  EXPECT_TRUE(otra.abierta());
  otra.cerrar();
  EXPECT_FALSE(otra.abierta());
}

TEST(BasculaSerial, SoloAbreTerminales) {
  QTemporaryDir dir;
  QString archivo = dir.filePath(QStringLiteral("no_es_puerto"));
  QFile f(archivo);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("ST,GS,1kg\n");
  f.close();
  struct Caso {
    QString puerto;
    QString causa;
  };
  const Caso casos[] = {
      {archivo, QStringLiteral("no es un puerto serie")},
      {dir.path(), QStringLiteral("no es un puerto serie")},
      {QStringLiteral("/dev/null"), QStringLiteral("no es un puerto serie")},  // de caracteres, pero no terminal
      {dir.filePath(QStringLiteral("ttyUSB9")), QStringLiteral("el puerto no existe")},
  };
  for (const auto& c : casos) {
    FuenteSerial fuente(c.puerto);
    try {
      fuente.abrir();
      ADD_FAILURE() << "abrió " << c.puerto.toStdString();
    } catch (const BasculaError& e) {
      EXPECT_EQ(e.mensaje(), QStringLiteral("No se pudo abrir %1: %2").arg(c.puerto, c.causa));
    }
    EXPECT_FALSE(fuente.abierta());
    EXPECT_TRUE(fuente.leer_linea().isEmpty());  // cerrada: nada, sin fallar
    EXPECT_NO_THROW(fuente.escribir("P"));
  }
}

}  // namespace
}  // namespace bruvela
