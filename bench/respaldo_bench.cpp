// El respaldo periódico de un archivo de 80 MB con la ventana abierta: el mayor hueco entre dos
// tics de un reloj de 5 ms mientras copia, copiando en el hilo de la interfaz (como antes) y con
// el respaldo periódico, que copia en otro hilo. Con BRUVELA_BANCO_RAPIDO=1 el archivo es de 4 MB.

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <functional>

#include "nucleo/database.h"
#include "nucleo/respaldos.h"
#include "nucleo/rutas.h"
#include "qt_ui/ventana/barra_superior_qt.h"

using namespace bruvela;

namespace {

bool rapido() { return qEnvironmentVariableIsSet("BRUVELA_BANCO_RAPIDO"); }

// Milisegundos del mayor hueco entre tics mientras corre `trabajo` y hasta que `listo` diga que sí.
double mayor_hueco(const std::function<void()>& trabajo, const std::function<bool()>& listo) {
  QElapsedTimer reloj;
  reloj.start();
  qint64 ultimo = reloj.nsecsElapsed(), mayor = 0;
  QTimer tic;
  tic.setInterval(5);
  QObject::connect(&tic, &QTimer::timeout, [&] {
    const qint64 ahora = reloj.nsecsElapsed();
    mayor = std::max(mayor, ahora - ultimo);
    ultimo = ahora;
  });
  tic.start();
  QTest::qWait(50);
  ultimo = reloj.nsecsElapsed();
  mayor = 0;
  QTimer::singleShot(0, [&] { trabajo(); });
  QTest::qWaitFor(listo, 60000);
  QTest::qWait(20);
  return static_cast<double>(mayor) / 1e6;
}

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  QTemporaryDir dir;
  rutas::establecer_base(dir.path());
  Database db(dir.filePath(QStringLiteral("grande.db")));
  const int megas = rapido() ? 4 : 80;
  db.conn().ejecutar_guion("CREATE TABLE relleno (datos BLOB)");
  {
    Escritura w(db.conn());
    for (int i = 0; i < megas; ++i) db.conn().ejecutar("INSERT INTO relleno VALUES (randomblob(1048576))");
    w.confirmar();
  }
  QWidget ventana;
  ventana.show();

  bool hecho = false;
  const double en_la_interfaz = mayor_hueco(
      [&] {
        respaldos::crear_respaldo(db);
        hecho = true;
      },
      [&] { return hecho; });
  RespaldoPeriodico periodico(db, [](const QString& t, const QString& x, QWidget*) {
    std::printf("Falla: %s %s\n", t.toUtf8().constData(), x.toUtf8().constData());
  });
  bool empezado = false;
  const double en_otro_hilo = mayor_hueco(
      [&] {
        periodico.correr(&ventana);
        empezado = true;
      },
      [&] { return empezado && !periodico.ocupado(); });

  std::printf("Archivo de %d MB; respaldos hechos: %lld\n", megas,
              static_cast<long long>(respaldos::respaldos_ordenados().size()));
  std::printf("Mayor detención de la ventana copiando en la interfaz (como antes): %.1f ms\n", en_la_interfaz);
  std::printf("Mayor detención de la ventana con el respaldo periódico: %.1f ms (meta ≤ 50 ms)%s\n", en_otro_hilo,
              rapido() ? "" : (en_otro_hilo <= 50 ? "  cumple" : "  NO CUMPLE"));
  return respaldos::respaldos_ordenados().size() >= 1 ? 0 : 1;
}
