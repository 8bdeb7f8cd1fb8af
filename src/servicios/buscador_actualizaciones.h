#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <optional>

#include <QObject>
#include <QTimer>

#include "nucleo/version.h"

namespace bruvela {

namespace version {
// Corre la consulta en la cima de un hilo de fondo: nada sale de aquí; lo que no se esperaba queda
// anotado y vuelve como una falla con su texto.
ResultadoVersion consultar_a_salvo(const std::function<ResultadoVersion()>& consulta);
}  // namespace version

// Busca versiones nuevas en segundo plano, sin estorbar en el mostrador: cada consulta corre en
// un hilo corto y su respuesta vuelve por una señal en cola; una respuesta vieja (de una consulta
// ya superada, o llegada después de detener()) se descarta.
class BuscadorDeActualizaciones : public QObject {
  Q_OBJECT
 public:
  using Consulta = std::function<version::ResultadoVersion()>;

  static constexpr int PRIMERA_CONSULTA_MS = 5000;
  static constexpr int ENTRE_CONSULTAS_MS = 21600000;
  static constexpr int REINTENTO_MS = 300000;

  explicit BuscadorDeActualizaciones(QObject* padre, Consulta consultar, const QString& instalada = version::VERSION);
  ~BuscadorDeActualizaciones() override;

  void iniciar(int primera_ms = PRIMERA_CONSULTA_MS, int cada_ms = ENTRE_CONSULTAS_MS);
  void detener();
  void buscar();

  // Para pruebas: cambia la espera del reintento.
  void set_reintento_ms(int ms) { reintento_ms_ = ms; }
  bool reintento_activo() const { return reintento_.isActive(); }
  const std::optional<QString>& avisada() const { return avisada_; }
  // Para pruebas: cuántas respuestas volvieron al buscador, contadas o descartadas.
  int llegadas() const { return llegadas_; }

 signals:
  void nueva(const bruvela::version::ResultadoVersion& datos);

 private:
  void al_llegar(const version::ResultadoVersion& datos, long trabajo);

  // Lo que comparten el buscador y sus hilos: el número de trabajo y un puntero que el
  // destructor borra, para que un hilo tardío no toque un buscador que ya no existe.
  struct Compartido {
    std::mutex mutex;
    long trabajo = 0;
    BuscadorDeActualizaciones* buscador = nullptr;
  };
  Consulta consultar_;
  QString instalada_;
  std::shared_ptr<Compartido> compartido_;
  QTimer primera_, periodica_, reintento_;
  int reintento_ms_ = REINTENTO_MS;
  std::optional<QString> avisada_;
  int llegadas_ = 0;
};

}  // namespace bruvela

Q_DECLARE_METATYPE(bruvela::version::ResultadoVersion)
