/*
 * Runs each version query on a detached thread and brings the answer back to the object's own
 * thread through a queued call. The first, periodic and retry timers all end in buscar(), which
 * numbers the query; al_llegar() acts only on the latest number. The mutex in the shared block
 * guards that number and the back pointer, and the block outlives the object as long as a thread
 * holds it.
 */
#include "servicios/buscador_actualizaciones.h"

#include <thread>

#include "nucleo/errores.h"
#include "plataforma/bitacora.h"

namespace bruvela {

namespace version {

ResultadoVersion consultar_a_salvo(const std::function<ResultadoVersion()>& consulta) {
  ResultadoVersion r;
  try {
    r = consulta();
  } catch (const std::runtime_error& e) {
    // The result is reset before the error is set. A std::runtime_error counts as an ordinary
    // failure and goes back unlogged, while the other two handlers also log.
    r = {};
    r.error = mensaje_de(e);
  } catch (const std::exception& e) {
    anotar_falla(QStringLiteral("version"), e, QStringLiteral("Falla inesperada al buscar la versión"));
    r = {};
    r.error = QString::fromUtf8(e.what());
  } catch (...) {
    plataforma::anotar(QStringLiteral("version"), QStringLiteral("Falla desconocida al buscar la versión"));
    r = {};
    r.error = QStringLiteral("Falla desconocida al buscar la versión.");
  }
  return r;
}

}  // namespace version

BuscadorDeActualizaciones::BuscadorDeActualizaciones(QObject* padre, Consulta consultar, const QString& instalada)
    : QObject(padre),
      consultar_(std::move(consultar)),
      instalada_(instalada),
      compartido_(std::make_shared<Compartido>()) {
  compartido_->buscador = this;
  qRegisterMetaType<version::ResultadoVersion>();
  primera_.setSingleShot(true);
  reintento_.setSingleShot(true);
  connect(&primera_, &QTimer::timeout, this, &BuscadorDeActualizaciones::buscar);
  connect(&periodica_, &QTimer::timeout, this, &BuscadorDeActualizaciones::buscar);
  connect(&reintento_, &QTimer::timeout, this, &BuscadorDeActualizaciones::buscar);
}

BuscadorDeActualizaciones::~BuscadorDeActualizaciones() {
  detener();
  // Once this lock is held, a thread has either already posted its call, which Qt drops when the
  // QObject dies, or will find the null pointer. detener() must release the same mutex first, as
  // it is not recursive.
  std::lock_guard<std::mutex> l(compartido_->mutex);
  compartido_->buscador = nullptr;
}

void BuscadorDeActualizaciones::iniciar(int primera_ms, int cada_ms) {
  primera_.start(primera_ms);
  periodica_.start(cada_ms);
}

void BuscadorDeActualizaciones::detener() {
  primera_.stop();
  periodica_.stop();
  reintento_.stop();
  std::lock_guard<std::mutex> l(compartido_->mutex);
  ++compartido_->trabajo;  // lo que siga corriendo ya no cuenta
}

void BuscadorDeActualizaciones::buscar() {
  long numero;
  {
    std::lock_guard<std::mutex> l(compartido_->mutex);
    // Taking a new number supersedes the query in flight: if 4 is running and 5 starts, the answer
    // to 4 is dropped even if it arrives last.
    numero = ++compartido_->trabajo;
  }
  // Un hilo suelto: no retiene al proceso si el programa se cierra mientras consulta.
  std::thread([compartido = compartido_, consulta = consultar_, numero] {
    const version::ResultadoVersion r = version::consultar_a_salvo(consulta);
    std::lock_guard<std::mutex> l(compartido->mutex);
    if (auto* b = compartido->buscador)
      QMetaObject::invokeMethod(
          b, [b, r, numero] { b->al_llegar(r, numero); }, Qt::QueuedConnection);
  }).detach();
}

void BuscadorDeActualizaciones::al_llegar(const version::ResultadoVersion& datos, long trabajo) {
  ++llegadas_;
  {
    std::lock_guard<std::mutex> l(compartido_->mutex);
    if (trabajo != compartido_->trabajo) return;
  }
  if (!datos.ok) {
    // A failure starts the short retry without touching the periodic timer; a later good answer
    // cancels it.
    reintento_.start(reintento_ms_);
    return;
  }
  reintento_.stop();
  if (!version::hay_version_nueva(instalada_, datos.version)) return;
  // Periodic checks keep finding the same version, so it is announced once until a different one
  // appears.
  if (avisada_ && *avisada_ == datos.version) return;
  avisada_ = datos.version;
  emit nueva(datos);
}

}  // namespace bruvela
