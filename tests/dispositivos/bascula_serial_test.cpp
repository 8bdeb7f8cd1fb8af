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

namespace bruvela {
namespace {

using namespace std::chrono_literals;

bool esperar(const std::function<bool()>& condicion, int ms = 5000) {
  auto limite = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (std::chrono::steady_clock::now() < limite) {
    if (condicion()) return true;
    std::this_thread::sleep_for(5ms);
  }
  return condicion();
}

// La báscula de mentira del otro lado del cable: el maestro de una pseudo-terminal.
class BasculaPty {
 public:
  BasculaPty() {
    maestro_ = ::posix_openpt(O_RDWR | O_NOCTTY);
    if (maestro_ < 0 || ::grantpt(maestro_) != 0 || ::unlockpt(maestro_) != 0) throw std::runtime_error("sin pty");
    ruta_ = QString::fromLocal8Bit(::ptsname(maestro_));
    // Un extremo esclavo abierto por la prueba, en crudo, para que nada haga eco antes de que
    // el lector lo configure y para que el maestro no vea EIO entre aperturas.
    esclavo_ = ::open(ruta_.toLocal8Bit().constData(), O_RDWR | O_NOCTTY);
    termios t{};
    ::tcgetattr(esclavo_, &t);
    ::cfmakeraw(&t);
    ::tcsetattr(esclavo_, TCSANOW, &t);
    ::fcntl(maestro_, F_SETFL, ::fcntl(maestro_, F_GETFL) | O_NONBLOCK);
  }
  ~BasculaPty() {
    parar();
    desconectar();
    if (esclavo_ >= 0) ::close(esclavo_);
  }

  const QString& ruta() const { return ruta_; }

  // Manda `linea` cada `cada` mientras corre; si `por_pedido`, solo una por cada byte recibido.
  void transmitir(std::function<QByteArray()> linea, bool por_pedido, std::chrono::milliseconds cada = 20ms) {
    parar();
    corre_ = true;
    hilo_ = std::thread([this, linea = std::move(linea), por_pedido, cada] {
      while (corre_) {
        if (por_pedido) {
          pollfd p{maestro_, POLLIN, 0};
          if (::poll(&p, 1, 10) <= 0) continue;
          char buf[64];
          ssize_t n = ::read(maestro_, buf, sizeof buf);
          for (ssize_t i = 0; i < n; ++i) {
            {
              std::lock_guard l(candado_);
              pedidos_.append(buf[i]);
            }
            enviar(linea());
          }
        } else {
          enviar(linea());
          std::this_thread::sleep_for(cada);
        }
      }
    });
  }
  void parar() {
    corre_ = false;
    if (hilo_.joinable()) hilo_.join();
  }
  // Desconectar el cable: el esclavo queda colgado.
  void desconectar() {
    parar();
    if (maestro_ >= 0) ::close(maestro_);
    maestro_ = -1;
  }
  QByteArray pedidos() const {
    std::lock_guard l(candado_);
    return pedidos_;
  }
  int enviadas() const { return enviadas_; }

 private:
  void enviar(const QByteArray& datos) {
    if (maestro_ < 0) return;
    if (::write(maestro_, datos.constData(), static_cast<size_t>(datos.size())) == datos.size()) ++enviadas_;
  }

  int maestro_ = -1;
  int esclavo_ = -1;
  QString ruta_;
  std::thread hilo_;
  std::atomic<bool> corre_{false};
  std::atomic<int> enviadas_{0};
  mutable std::mutex candado_;
  QByteArray pedidos_;
};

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
