/*
 * Runs the tests that open windows under one application object, with a timer that watches for
 * modal dialogs left open. When one exceeds the limit, the watcher fails the current test and
 * closes the dialog, so the blocked exec() returns and the run goes on.
 */
#include "soporte/qt/arranque_qt.h"

#include <QApplication>
#include <QDateTime>
#include <QDialog>
#include <QDir>

#include <gtest/gtest.h>

#include "qt_ui/kit/estilos_qt.h"
#include "qt_ui/ventana/app_qt.h"

namespace bruvela::pruebas {

VigilanteModal::VigilanteModal(int limite_ms, QObject* parent) : QObject(parent), limite_ms_(limite_ms) {
  reloj_.setInterval(100);
  connect(&reloj_, &QTimer::timeout, this, &VigilanteModal::revisar);
  reloj_.start();
}

// El temporizador corre también dentro del bucle de un exec(): ahí se da cuenta y lo cierra.
void VigilanteModal::revisar() {
  QWidget* modal = QApplication::activeModalWidget();
  if (!modal) {
    visto_ = nullptr;
    return;
  }
  const qint64 ahora = QDateTime::currentMSecsSinceEpoch();
  // A newly seen dialog starts its own count. `visto_` is a QPointer, so a destroyed dialog
  // becomes null and is not confused with a later one at the same address.
  if (modal != visto_) {
    visto_ = modal;
    desde_ = ahora;
    return;
  }
  if (ahora - desde_ < limite_ms_) return;
  ADD_FAILURE() << "Un diálogo modal quedó abierto sin pasar por la costura de pruebas: \""
                << modal->windowTitle().toStdString() << "\" (" << modal->metaObject()->className() << ")";
  ++cerrados_;
  visto_ = nullptr;
  if (auto* d = qobject_cast<QDialog*>(modal))
    d->reject();
  else
    modal->close();
}

int correr_pruebas_qt(int argc, char** argv) {
  // Must come before the application is built, which is when Qt reads the platform. A value
  // already set in the environment wins.
  qputenv("QT_QPA_PLATFORM",
          qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
  // El mismo borde del bucle de eventos que el programa.
  AplicacionBruvela app(argc, argv);
  preparar_aplicacion(app);
  ::testing::InitGoogleTest(&argc, argv);
  VigilanteModal vigilante;
  return RUN_ALL_TESTS();
}

QString carpeta_de_capturas() {
  QString c = qEnvironmentVariable("BRUVELA_CAPTURAS");
  if (c.isEmpty()) c = QDir::current().filePath(QStringLiteral("capturas"));
  QDir().mkpath(c);
  return QDir(c).absolutePath();
}

}  // namespace bruvela::pruebas
