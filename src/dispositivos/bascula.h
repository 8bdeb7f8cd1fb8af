#pragma once

// Báscula en un puerto serie: interpretación de renglones, juez de estabilidad, fuentes de
// renglones y el lector de fondo que deja la última lectura donde la pantalla la mira.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <thread>
#include <utility>
#include <vector>

#include "plataforma/puerto_serie.h"

namespace bruvela {

class Database;

// Todo lo que impidió un peso confiable; el texto se muestra tal cual.
class BasculaError : public std::runtime_error {
 public:
  explicit BasculaError(const QString& mensaje) : std::runtime_error(mensaje.toStdString()), mensaje_(mensaje) {}
  const QString& mensaje() const noexcept { return mensaje_; }

 private:
  QString mensaje_;
};
class SinRespuesta : public BasculaError {
 public:
  using BasculaError::BasculaError;
};
class PesoInestable : public BasculaError {
 public:
  using BasculaError::BasculaError;
};
class FueraDeRango : public BasculaError {
 public:
  using BasculaError::BasculaError;
};

inline constexpr double CAPACIDAD_MAXIMA_KG = 500.0;
inline constexpr int LECTURAS_IGUALES_PARA_ESTABLE = 3;
inline const QByteArray COMANDO_PEDIR_PESO = QByteArrayLiteral("P");

struct Lectura {
  double kg = 0.0;
  bool estable = false;
  QString crudo;
  // La báscula misma dijo si estaba quieta (ST) o no (US); sin marca, lo juzga el Estabilizador.
  bool marcada = false;

  bool operator==(const Lectura& o) const;
  // "12.500 kg estable"
  QString texto() const;
};

// Factor de la unidad a kilogramos; una unidad vacía o desconocida cuenta como kilogramos.
double factor_a_kg(const QString& unidad);

// Un renglón crudo a una lectura; nullopt si no trae peso. FueraDeRango si marca sobrecarga.
std::optional<Lectura> interpretar(const QByteArray& linea);
std::optional<Lectura> interpretar(const QString& linea);

class Estabilizador {
 public:
  explicit Estabilizador(int iguales = LECTURAS_IGUALES_PARA_ESTABLE,
                         std::optional<double> capacidad_kg = std::nullopt);
  void reiniciar();
  // La lectura asentada, o nullopt. FueraDeRango por encima de la capacidad.
  std::optional<Lectura> alimentar(const std::optional<Lectura>& lectura);

 private:
  int iguales_;
  std::optional<double> capacidad_kg_;
  std::optional<Lectura> ultima_;
  int repeticiones_ = 0;
};

// De dónde salen los renglones de una báscula.
class Fuente {
 public:
  virtual ~Fuente() = default;
  virtual void abrir() {}
  virtual void escribir(const QByteArray& datos) { (void)datos; }
  // Un renglón entero en bytes; vacío si no llegó nada.
  virtual QByteArray leer_linea() = 0;
  // Un renglón entero que ya esté esperando, sin esperar a nada; vacío si no hay.
  virtual QByteArray leer_linea_esperando() { return {}; }
  // Lo que llegue antes del primer fin de línea puede ser la cola de una trama: se tira.
  virtual void descartar_renglon_a_medias() {}
  virtual void cerrar() {}
};

class FuenteSerial : public Fuente {
 public:
  explicit FuenteSerial(QString puerto, int baudios = 9600, int bits = 8, QChar paridad = QLatin1Char('N'),
                        int parada = 1, double tiempo_espera = 0.4);
  void abrir() override;
  void escribir(const QByteArray& datos) override;
  QByteArray leer_linea() override;
  QByteArray leer_linea_esperando() override;
  void descartar_renglon_a_medias() override { puerto_serie_.descartar_hasta_fin_de_linea(); }
  void cerrar() override;

  const QString& puerto() const { return puerto_; }
  int baudios() const { return baudios_; }
  bool abierta() const { return puerto_serie_.abierto(); }

 private:
  QString puerto_;
  int baudios_;
  int bits_;
  QChar paridad_;
  int parada_;
  double tiempo_espera_;
  plataforma::PuertoSerie puerto_serie_;
};

// Una báscula de mentira que repite renglones guardados.
class FuenteSimulada : public Fuente {
 public:
  explicit FuenteSimulada(std::vector<QByteArray> lineas, bool en_bucle = false, bool solo_tras_pedido = false);
  void abrir() override { abierta_ = true; }
  void escribir(const QByteArray& datos) override;
  QByteArray leer_linea() override;
  void cerrar() override { abierta_ = false; }

  bool abierta() const { return abierta_; }
  const std::vector<QByteArray>& escrito() const { return escrito_; }

 private:
  std::vector<QByteArray> lineas_;
  bool en_bucle_;
  bool solo_tras_pedido_;
  std::size_t siguiente_ = 0;
  int pedidos_ = 0;
  bool abierta_ = false;
  std::vector<QByteArray> escrito_;
};

// Los puertos serie de la máquina: (nombre del dispositivo, descripción). Nunca falla.
std::vector<std::pair<QString, QString>> puertos_disponibles();

class Bascula {
 public:
  explicit Bascula(std::unique_ptr<Fuente> fuente, bool por_pregunta = false, QByteArray comando = COMANDO_PEDIR_PESO,
                   double capacidad_kg = CAPACIDAD_MAXIMA_KG, int iguales_para_estable = LECTURAS_IGUALES_PARA_ESTABLE);

  void abrir();
  void cerrar() { fuente_->cerrar(); }
  Estabilizador estabilizador() const { return Estabilizador(iguales_para_estable_, capacidad_kg_); }
  std::optional<Lectura> leer();
  // Una vuelta del lector: el renglón que llegue en el plazo y los que ya esperaban tras él, en
  // orden de llegada (una báscula que manda más rápido de lo que se lee no se queda atrás).
  std::vector<QByteArray> leer_renglones();
  // Espera bloqueante hasta una lectura asentada; ninguna pantalla la usa.
  Lectura pesar(double espera_s = 6.0);

  // Abre al construirse y cierra al destruirse.
  class Sesion {
   public:
    explicit Sesion(Bascula& b) : b_(b) { b_.abrir(); }
    ~Sesion() { b_.cerrar(); }
    Sesion(const Sesion&) = delete;
    Sesion& operator=(const Sesion&) = delete;

   private:
    Bascula& b_;
  };

  Fuente& fuente() { return *fuente_; }
  bool por_pregunta() const { return por_pregunta_; }
  const QByteArray& comando() const { return comando_; }
  double capacidad_kg() const { return capacidad_kg_; }
  // Segundos de un reloj monótono; las pruebas lo cambian.
  void set_reloj(std::function<double()> reloj) { reloj_ = std::move(reloj); }

 private:
  std::unique_ptr<Fuente> fuente_;
  bool por_pregunta_;
  QByteArray comando_;
  double capacidad_kg_;
  int iguales_para_estable_;
  std::function<double()> reloj_;
};

// Lo que la pantalla copia de una vez.
struct EstadoLector {
  std::optional<Lectura> ultima;
  std::optional<Lectura> ultima_estable;
  std::optional<QString> error;
};

// Lee la báscula en su propio hilo. El hilo de la interfaz abre el puerto (iniciar) y lo cierra
// (detener, ya terminado el hilo); mientras el hilo corre, solo él toca el puerto.
class LectorContinuo {
 public:
  explicit LectorContinuo(std::unique_ptr<Bascula> bascula, double pausa = 0.02);
  ~LectorContinuo();
  LectorContinuo(const LectorContinuo&) = delete;
  LectorContinuo& operator=(const LectorContinuo&) = delete;

  void iniciar();
  void detener(double espera = 2.0);
  bool en_marcha() const;

  EstadoLector estado() const;
  std::optional<Lectura> ultima() const { return estado().ultima; }
  std::optional<Lectura> ultima_estable() const { return estado().ultima_estable; }
  std::optional<QString> error() const { return estado().error; }

  Bascula& bascula() { return *bascula_; }

 private:
  void bucle();

  std::unique_ptr<Bascula> bascula_;
  double pausa_;
  std::thread hilo_;

  mutable std::mutex candado_;  // guarda estado_, parar_ y terminado_
  std::condition_variable senal_;
  EstadoLector estado_;
  bool parar_ = false;
  bool terminado_ = true;
};

// ----- Ajustes de la báscula -----

struct ajustes_bascula {
  bool activa = false;
  QString puerto;
  int baudios = 9600;
  bool por_pregunta = false;
  QString comando = QStringLiteral("P");
  double capacidad_kg = 150.0;
  double paso_kg = 1.0;
  bool hacia_arriba = false;
};

// Las ocho claves de `config`, en orden, con su valor guardado por omisión.
const std::vector<std::pair<QString, QString>>& AJUSTES();

// Nunca falla: un valor dañado no debe impedir que abra la caja.
ajustes_bascula ajustes_de(Database& db);
// Guarda los ocho en una transacción: una báscula a medio configurar cobraría mal.
void guardar_ajustes(Database& db, const ajustes_bascula& a);
// La báscula configurada, o nullptr si no hay (el caso normal de quien teclea el peso).
std::unique_ptr<Bascula> desde_config(Database& db);

}  // namespace bruvela
