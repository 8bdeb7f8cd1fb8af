// El lector real contra una pseudo-terminal que hace de báscula.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <QFile>
#include <QList>
#include <QTemporaryDir>
#include <atomic>
#include <chrono>
#include <condition_variable>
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

// Entre el puerto y el lector: anota cada renglón que el lector recibe y cuántas lecturas con
// plazo terminaron, para que la prueba espere a eso en lugar de a un tiempo.
class FuenteQueAnota : public Fuente {
 public:
  explicit FuenteQueAnota(std::unique_ptr<Fuente> f) : f_(std::move(f)) {}
  void abrir() override { f_->abrir(); }
  void escribir(const QByteArray& d) override { f_->escribir(d); }
  void descartar_renglon_a_medias() override { f_->descartar_renglon_a_medias(); }
  void cerrar() override { f_->cerrar(); }
  QByteArray leer_linea() override {
    QByteArray l = f_->leer_linea();
    anotar(l, true);
    return l;
  }
  QByteArray leer_linea_esperando() override {
    QByteArray l = f_->leer_linea_esperando();
    anotar(l, false);
    return l;
  }

  QList<QByteArray> renglones() const {
    std::lock_guard g(candado_);
    return renglones_;
  }
  int lecturas() const {
    std::lock_guard g(candado_);
    return lecturas_;
  }
  // Espera (con tope) a que se cumpla `condicion` sobre (renglones, lecturas terminadas).
  bool esperar(const std::function<bool(const QList<QByteArray>&, int)>& condicion, int ms = 10000) {
    std::unique_lock g(candado_);
    return cambio_.wait_for(g, std::chrono::milliseconds(ms), [&] { return condicion(renglones_, lecturas_); });
  }

 private:
  void anotar(const QByteArray& l, bool con_plazo) {
    {
      std::lock_guard g(candado_);
      if (!l.isEmpty()) renglones_ << l;
      if (con_plazo) ++lecturas_;
    }
    cambio_.notify_all();
  }

  std::unique_ptr<Fuente> f_;
  mutable std::mutex candado_;
  std::condition_variable cambio_;
  QList<QByteArray> renglones_;
  int lecturas_ = 0;
};

struct LectorAnotado {
  FuenteQueAnota* fuente;
  std::unique_ptr<LectorContinuo> lector;
};

LectorAnotado lector_anotado(const QString& ruta, int baudios) {
  auto fuente = std::make_unique<FuenteQueAnota>(std::make_unique<FuenteSerial>(ruta, baudios));
  FuenteQueAnota* f = fuente.get();
  return {f, std::make_unique<LectorContinuo>(std::make_unique<Bascula>(std::move(fuente)))};
}

// Una trama que llega partida por el plazo de lectura se junta con su resto: ni su cabeza ni su
// cola se leen como peso. A 2400 baudios, una trama cada 0.45 s cae justo sobre el plazo de 0.4 s;
// luego la prueba parte la trama a propósito: manda la cabeza, espera a que venza una lectura y
// manda el resto.
TEST(BasculaSerial, TramaPartidaPorElPlazoNoEsUnPeso) {
  const QByteArray trama("ST,GS,+0012.50kg\r\n");
  for (int baudios : {2400, 9600}) {
    SCOPED_TRACE(testing::Message() << baudios << " baudios");
    BasculaPty pty;
    pty.transmitir(trama, 450ms, baudios);
    auto [fuente, lector] = lector_anotado(pty.ruta(), baudios);
    lector->iniciar();
    ASSERT_TRUE(lector->en_marcha()) << lector->error().value_or(QString()).toStdString();
    ASSERT_TRUE(fuente->esperar([](const QList<QByteArray>& r, int) { return r.size() >= 5; }));
    pty.parar();

    for (int i = 0; i < 3; ++i) {
      const int antes = fuente->lecturas();
      const qsizetype renglones = fuente->renglones().size();
      pty.enviar(trama.left(10), baudios);  // "ST,GS,+001"
      ASSERT_TRUE(fuente->esperar([&](const QList<QByteArray>&, int l) { return l > antes; }));
      pty.enviar(trama.mid(10), baudios);  // "2.50kg\r\n"
      ASSERT_TRUE(fuente->esperar([&](const QList<QByteArray>& r, int) { return r.size() > renglones; }));
    }

    for (const QByteArray& r : fuente->renglones()) {
      SCOPED_TRACE(r.toStdString());
      auto l = interpretar(r);
      ASSERT_TRUE(l.has_value());
      EXPECT_DOUBLE_EQ(l->kg, 12.5);
      EXPECT_TRUE(l->estable);
    }
    EstadoLector e = lector->estado();
    ASSERT_TRUE(e.ultima_estable);
    EXPECT_DOUBLE_EQ(e.ultima_estable->kg, 12.5);
    lector->detener();
  }
}

// Lo que la báscula marca inestable no se asienta por repetirse; la misma trama marcada ST sí.
TEST(BasculaSerial, MarcadoInestableNuncaSeAsienta) {
  BasculaPty pty;
  pty.transmitir(QByteArray("US,GS,+0012.50kg\r\n"), 20ms);
  auto [fuente, lector] = lector_anotado(pty.ruta(), 9600);
  lector->iniciar();
  ASSERT_TRUE(fuente->esperar([](const QList<QByteArray>& r, int) { return r.size() >= 20; }));
  EstadoLector e = lector->estado();
  ASSERT_TRUE(e.ultima);
  EXPECT_DOUBLE_EQ(e.ultima->kg, 12.5);
  EXPECT_FALSE(e.ultima->estable);
  EXPECT_FALSE(e.ultima_estable);

  pty.transmitir(QByteArray("ST,GS,+0012.50kg\r\n"), 20ms);
  ASSERT_TRUE(esperar([&] { return lector->ultima_estable().has_value(); }));
  lector->detener();
}

// Una báscula que manda 100 renglones por segundo: el lector se pone al día en cada vuelta y
// el peso nuevo aparece en menos de medio segundo, no cuando acabe de leer lo atrasado.
TEST(BasculaSerial, AvalanchaDeRenglonesMuestraElPesoNuevoPronto) {
  BasculaPty pty;
  std::atomic<bool> cambio{false};
  pty.transmitir([&cambio] { return QByteArray(cambio ? "ST,GS,+0020.00kg\r\n" : "ST,GS,+0010.00kg\r\n"); }, false,
                 10ms);
  auto [fuente, lector] = lector_anotado(pty.ruta(), 19200);
  lector->iniciar();
  ASSERT_TRUE(lector->en_marcha());
  ASSERT_TRUE(esperar([&] { return pty.enviadas() >= 200 && lector->ultima().has_value(); }));
  const auto inicio = std::chrono::steady_clock::now();
  cambio = true;
  ASSERT_TRUE(esperar([&] { return lector->ultima() && lector->ultima()->kg == 20.0; }));
  const auto tardo = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - inicio);
  EXPECT_LT(tardo.count(), 500);
  lector->detener();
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
