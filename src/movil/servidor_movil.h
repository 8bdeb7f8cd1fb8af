#pragma once

// La puerta por la que entra la app del teléfono: un servidor HTTP/1.0 pequeño, de un solo hilo y
// una petición por conexión, con tres rutas. Las conexiones se leen a la vez (quien calla no detiene
// a nadie), pero lo que toca la base se hace en ese mismo hilo, una petición entera tras otra: una
// entrega de la bandeja nunca se aplica dos veces al mismo tiempo.

#include <atomic>
#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <stdexcept>
#include <thread>
#include <utility>

#include <QString>
#include <QStringList>

#include "movil/movil.h"
#include "nucleo/json.h"
#include "nucleo/reloj.h"

namespace bruvela {
class Database;
}

namespace bruvela::movil {

inline const QString RESPUESTA = QStringLiteral("bruvela_movil");  // `tipo` de la respuesta de /quien
inline const QString RUTA_QUIEN = QStringLiteral("/quien");
inline const QString RUTA_FOTO = QStringLiteral("/movil/foto");
inline const QString RUTA_BANDEJA = QStringLiteral("/movil/bandeja");
inline constexpr std::size_t MAX_BYTES_PEDIDO = 65536;      // cuerpo de /movil/foto y de lo que se tira
inline constexpr std::size_t MAX_BYTES_BANDEJA = 5242880;   // cuerpo de /movil/bandeja
inline constexpr std::size_t RENGLONES_DE_HISTORIAL = 200;  // lo que recuerda la bitácora

inline const QString NO_EXISTE = QStringLiteral("No existe esa dirección.");
inline const QString SIN_TAMANO = QStringLiteral("La petición llegó sin decir su tamaño. Actualiza la app.");
inline const QString DEMASIADO_GRANDE = QStringLiteral("Lo que mandaste es demasiado grande.");
inline const QString NO_SE_ENTIENDE = QStringLiteral("Lo que llegó no se entiende.");

// Lo que se le tolera a quien todavía no demostró ser un teléfono vinculado. Las pruebas los achican.
struct LimitesServidor {
  std::chrono::milliseconds por_lectura{10000};    // cada espera de bytes del cliente
  std::chrono::milliseconds por_peticion{120000};  // la petición entera, desde que se aceptó
  std::chrono::milliseconds entre_miradas{200};    // cada cuánto el hilo revisa si debe parar
  // Tras contestar sin haber leído el cuerpo: cuánto se lee y se tira, para que el teléfono alcance
  // a leer la respuesta antes del cierre.
  std::chrono::milliseconds desague{2000};
  std::size_t bytes_desague = 1048576;
  std::size_t bytes_encabezado = 65536;
  int campos_encabezado = 100;
  int conexiones = 64;  // abiertas a la vez; al tope se va la más vieja que no termina su encabezado
};

struct OpcionesServidor {
  int puerto = PUERTO;  // 0: cualquiera libre
  // Dónde está el logo del negocio, o nada; se le pregunta en cada foto.
  std::function<std::optional<QString>(Database&)> ruta_del_logo{};
  LimitesServidor limites{};
  Reloj reloj = reloj_del_sistema();  // el de las conexiones propias y la hora de la bitácora
};

// El puerto no se pudo abrir; lleva el texto del sistema operativo.
class ErrorEncender : public std::runtime_error {
 public:
  explicit ErrorEncender(const QString& mensaje) : std::runtime_error(mensaje.toStdString()) {}
};

class ServidorMovil {
 public:
  // Solo toma la ruta del archivo de `db`: el servidor abre sus propias conexiones y nunca usa esa.
  explicit ServidorMovil(Database& db, OpcionesServidor opciones = {});
  ~ServidorMovil();
  ServidorMovil(const ServidorMovil&) = delete;
  ServidorMovil& operator=(const ServidorMovil&) = delete;

  bool encendido() const { return servicio_ != nullptr; }
  // El pedido antes de encender; después, el que de veras quedó abierto.
  int puerto() const { return puerto_; }
  // "ip:puerto" con la dirección de esta computadora en su red.
  QString direccion() const;
  QString nombre_negocio();

  // Abre el puerto en todas las interfaces IPv4 y arranca el hilo; nada si ya está encendido.
  // ErrorEncender si el puerto no se puede abrir (otra copia del programa lo tiene, por ejemplo).
  void encender();
  // Para el hilo y espera a que termine (con él se cierra su conexión a la base). Se puede llamar
  // las veces que sea.
  void apagar();

  // Lo que hacen las dos rutas selladas, sin socket: (código HTTP, objeto de la respuesta).
  std::pair<int, Json> atender(const QString& ruta, const Json& sobre);

  // Sube cada vez que una entrega aplicó algo nuevo; la ventana lo mira sin candado.
  long long cambios() const { return cambios_.load(); }

  // ----- Bitácora -----
  void anotar(const QString& texto);
  // Los últimos renglones, del más viejo al más nuevo.
  QStringList historial() const;
  // Lo anotado desde la vez anterior; lo olvida.
  QStringList recoger_bitacora();

 private:
  struct Servicio;
  struct Conexion;
  friend struct Servicio;
  friend struct Conexion;

  std::unique_ptr<Database> abrir_conexion() const;
  std::pair<int, Json> atender_con(Database& db, const QString& ruta, const Json& sobre);
  void anotar_acuse(const Json& entrega, const Json& acuse);
  void servir(Servicio& s);

  QString ruta_db_;
  OpcionesServidor opciones_;
  int puerto_;
  std::unique_ptr<Servicio> servicio_;
  std::thread hilo_;
  std::atomic<long long> cambios_{0};

  mutable std::mutex candado_;  // guarda las dos listas de la bitácora y los uuids en espera
  QStringList pendientes_;
  QStringList historial_;
  std::set<QString> en_espera_anotados_;
};

}  // namespace bruvela::movil
