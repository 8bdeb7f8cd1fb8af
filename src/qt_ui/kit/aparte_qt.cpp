#include "qt_ui/kit/aparte_qt.h"

#include <QApplication>
#include <QCursor>
#include <QEventLoop>
#include <QPointer>
#include <QWidget>

#include <exception>
#include <thread>

#include "nucleo/errores.h"

namespace bruvela {

namespace {
bool en_curso = false;  // solo lo toca el hilo de la interfaz
}  // namespace

bool hay_trabajo_aparte() { return en_curso; }

void correr_aparte(QWidget* padre, const std::function<void()>& trabajo) {
  if (en_curso) throw ErrorValidacion(QStringLiteral("Ya hay una copia o revisión en curso; espera a que termine."));
  en_curso = true;
  QPointer<QWidget> ventana(padre ? padre->window() : nullptr);
  const bool estaba_habilitada = ventana && ventana->isEnabled();
  if (ventana) ventana->setEnabled(false);
  QApplication::setOverrideCursor(Qt::WaitCursor);

  QEventLoop bucle;
  std::exception_ptr falla;
  std::thread hilo([&] {
    try {
      trabajo();
    } catch (...) {  // la cima del hilo es su borde: la falla cruza al hilo de la interfaz
      falla = std::current_exception();
    }
    QMetaObject::invokeMethod(
        &bucle, [&bucle] { bucle.quit(); }, Qt::QueuedConnection);
  });
  bucle.exec();
  hilo.join();

  QApplication::restoreOverrideCursor();
  if (ventana && estaba_habilitada) ventana->setEnabled(true);
  en_curso = false;
  if (falla) std::rethrow_exception(falla);
}

}  // namespace bruvela
