#pragma once

// Trabajo que crece con la tienda (cifras de reportes, copias de archivos) fuera del hilo de la
// interfaz: corre en su propio hilo con su propia conexión al mismo archivo (una conexión por hilo) y
// su resultado vuelve al hilo del que se pidió. Uno a la vez: mientras uno corre, otro se rechaza.

#include <functional>
#include <memory>
#include <thread>

#include <QDateTime>
#include <QObject>
#include <QString>

namespace bruvela {

class Database;

class TrabajoAparte {
 public:
  // Lo que vuelve al hilo que pidió el trabajo.
  using Entrega = std::function<void()>;
  using AlFallar = std::function<void(const QString& mensaje)>;

  // `ruta`: el archivo de la base.
  explicit TrabajoAparte(QString ruta);
  ~TrabajoAparte();  // espera al que corre; lo que iba a entregar se descarta
  TrabajoAparte(const TrabajoAparte&) = delete;
  TrabajoAparte& operator=(const TrabajoAparte&) = delete;

  bool ocupado() const { return ocupado_; }

  // Corre `trabajo` en otro hilo, con una conexión cuyo reloj marca `ahora`; lo que devuelve se llama
  // después en este. Una falla del trabajo
  // llega a `al_fallar` con su mensaje. false (y nada corre) si ya hay uno en curso.
  bool pedir(std::function<Entrega(Database&)> trabajo, AlFallar al_fallar, QDateTime ahora);

  // Lo mismo con un resultado: `al_terminar` lo recibe en este hilo.
  template <typename R>
  bool pedir(std::function<R(Database&)> trabajo, std::function<void(R&)> al_terminar, AlFallar al_fallar,
             QDateTime ahora) {
    return pedir(
        [trabajo = std::move(trabajo), al_terminar = std::move(al_terminar)](Database& db) -> Entrega {
          auto r = std::make_shared<R>(trabajo(db));
          return [al_terminar, r] { al_terminar(*r); };
        },
        std::move(al_fallar), std::move(ahora));
  }

 private:
  QString ruta_;
  bool ocupado_ = false;
  std::thread hilo_;
  std::unique_ptr<QObject> contexto_;  // recibe el fin del hilo; al destruirse, lo pendiente se descarta
};

}  // namespace bruvela
