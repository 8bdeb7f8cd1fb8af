// El trabajo aparte corre en otro hilo con la ventana ocupada y su bucle de eventos vivo; una
// segunda petición mientras corre se rechaza y lo que el trabajo lanza llega con su tipo.

#include <gtest/gtest.h>

#include <QTimer>
#include <QWidget>

#include <atomic>
#include <thread>

#include "nucleo/errores.h"
#include "qt_ui/kit/aparte_qt.h"
#include "soporte/esperar.h"

namespace bruvela {
namespace {

TEST(CorrerAparte, CorreEnOtroHiloConElBucleVivoYUnaSegundaPeticionSeRechaza) {
  QWidget ventana;
  ventana.show();
  std::atomic<int> tics{0};
  QTimer reloj;
  QObject::connect(&reloj, &QTimer::timeout, [&] { ++tics; });
  reloj.start(5);

  int corridas = 0;
  std::thread::id hilo_del_trabajo;
  bool ocupada_durante = false;
  QString rechazo;
  // Desde el bucle, mientras el primero corre, alguien vuelve a pedirlo.
  QTimer::singleShot(20, [&] {
    ocupada_durante = !ventana.isEnabled() && hay_trabajo_aparte();
    try {
      correr_aparte(&ventana, [&] { ++corridas; });
    } catch (const ErrorValidacion& e) {
      rechazo = mensaje_de(e);
    }
  });
  correr_aparte(&ventana, [&] {
    ++corridas;
    hilo_del_trabajo = std::this_thread::get_id();
    // Solo termina cuando el bucle de la interfaz ya atendió varios tics y la segunda petición.
    while (tics < 8) std::this_thread::yield();
  });
  EXPECT_EQ(corridas, 1);
  EXPECT_NE(hilo_del_trabajo, std::this_thread::get_id());
  EXPECT_TRUE(ocupada_durante);
  EXPECT_FALSE(rechazo.isEmpty());
  EXPECT_TRUE(ventana.isEnabled());
  EXPECT_FALSE(hay_trabajo_aparte());
}

TEST(CorrerAparte, LoQueElTrabajoLanzaLlegaConSuTipo) {
  struct Ajena : std::runtime_error {
    using std::runtime_error::runtime_error;
  };
  QWidget ventana;
  EXPECT_THROW(correr_aparte(&ventana, [] { throw Ajena("ajena"); }), Ajena);
  try {
    correr_aparte(&ventana, [] { throw ErrorValidacion(QStringLiteral("No se pudo leer el archivo.")); });
    ADD_FAILURE() << "no lanzó";
  } catch (const ErrorValidacion& e) {
    EXPECT_EQ(mensaje_de(e), QStringLiteral("No se pudo leer el archivo."));
  }
  // Tras una falla todo queda como antes: el siguiente corre.
  int corridas = 0;
  correr_aparte(&ventana, [&] { ++corridas; });
  EXPECT_EQ(corridas, 1);
  EXPECT_TRUE(ventana.isEnabled());
}

}  // namespace
}  // namespace bruvela
