/*
 * Runs one job at a time on its own thread and queues the outcome back to the thread where
 * contexto_ lives. The busy flag is set before the thread starts and cleared in that queued call,
 * so the worker itself never touches it.
 */
#include "nucleo/trabajo_aparte.h"

#include "nucleo/database.h"
#include "nucleo/errores.h"

namespace bruvela {

TrabajoAparte::TrabajoAparte(QString ruta) : ruta_(std::move(ruta)), contexto_(std::make_unique<QObject>()) {}

TrabajoAparte::~TrabajoAparte() {
  // The running lambda uses ruta_ and contexto_, so it must end before the members are destroyed.
  if (hilo_.joinable()) hilo_.join();
}

bool TrabajoAparte::pedir(std::function<Entrega(Database&)> trabajo, AlFallar al_fallar, QDateTime ahora) {
  if (ocupado_) return false;
  if (hilo_.joinable()) hilo_.join();  // el anterior ya entregó: solo falta recogerlo
  ocupado_ = true;
  hilo_ = std::thread([this, trabajo = std::move(trabajo), al_fallar = std::move(al_fallar), ahora] {
    Entrega entrega;
    QString falla;
    try {
      Database propia(ruta_, [ahora] { return ahora; });
      entrega = trabajo(propia);
    } catch (const std::exception& e) {  // la cima del hilo es su borde: la falla se entrega en el otro
      falla = mensaje_de(e);
    }
    QMetaObject::invokeMethod(
        contexto_.get(),
        [this, entrega = std::move(entrega), falla, al_fallar] {
          // Cleared before delivering, so the delivery itself can ask for the next job.
          ocupado_ = false;
          try {
            if (entrega)
              entrega();
            else if (al_fallar)
              al_fallar(falla);
          } catch (const std::runtime_error& e) {
            anotar_falla(QStringLiteral("trabajo aparte"), e);
          }
        },
        Qt::QueuedConnection);
  });
  return true;
}

}  // namespace bruvela
