#pragma once

#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include <QByteArray>
#include <QString>

#include "nucleo/json.h"

namespace bruvela {
class Database;
}

// Lo que comparten los clientes de las terminales de cobro: a dónde se habla, los resultados y
// la única forma de hacer una petición (una sola, con su tiempo máximo y sin reintentos).
namespace bruvela::terminal {

inline constexpr int ESPERA_MS = 20000;
inline const QString ERROR_DESCONOCIDO = QStringLiteral("Error desconocido");

// A dónde y cómo se habla con el proveedor. Las pruebas lo apuntan a 127.0.0.1.
struct Destino {
  QString url_base;           // esquema y servidor (y la versión de la API, si la lleva)
  int espera_ms = ESPERA_MS;  // tiempo máximo de cada petición
  QString archivo_ca;         // certificados de confianza extra (solo pruebas)
};

// La dirección base guardada en `clave` (sin "/" final), o `por_omision` si no hay.
QString url_base_de_config(const Database& db, const QString& clave, const QString& por_omision);

// (true, respuesta del proveedor; objeto vacío si no trajo cuerpo) o (false, {"error": texto para mostrar}).
struct Resultado {
  bool ok = false;
  Json respuesta = Json::object();
  long estado_http = 0;  // el del proveedor cuando contestó; 0 si no hubo respuesta
  // La petición salió y no hubo respuesta que leer (tiempo agotado, conexión cortada, un 2xx
  // ilegible): el proveedor pudo haberla hecho.
  bool incierto = false;
  // El texto de `error`, o "Error desconocido" si no lo hay.
  QString error() const;
  static Resultado exito(Json respuesta);
  static Resultado falla(const QString& mensaje);
};

// (true, lista) o (false, texto del error).
struct ResultadoLista {
  bool ok = false;
  Json lista = Json::array();
  QString error;
};

// (bandera, mensaje para mostrar) de la prueba de credenciales.
struct ResultadoPrueba {
  bool ok = false;
  QString mensaje;
};

// UUID versión 4 en texto (36 caracteres).
QString nueva_clave_idempotencia();

// El monto con exactamente dos decimales ("150.00"), sin depender del idioma del sistema.
QString monto_en_texto(double monto);
// Un monto que se puede cobrar: finito y mayor que cero. Si no, el mensaje para mostrar.
std::optional<QString> monto_invalido(double monto);

// Un pedazo de ruta con todo lo que no sea letra, dígito o "-._~" escapado.
QString segmento(const QString& texto);

// Una petición ya armada para `peticion`.
struct Llamada {
  QString proveedor;  // "Mercado Pago", "Stripe": para los mensajes
  QString metodo;
  QString ruta;  // con su consulta, si la lleva
  std::vector<std::pair<QString, QString>> cabeceras;
  QByteArray cuerpo;
  QString secreto;  // nunca aparece en un mensaje de error
  // El mensaje de un error HTTP cuyo cuerpo es un objeto JSON.
  std::function<QString(const Json&)> mensaje_de_error;
};

// Una petición, sin reintentos. Nunca lanza: toda falla vuelve como (false, {"error": …}).
Resultado peticion(const Destino& destino, const Llamada& llamada);

// El texto de un valor JSON para un mensaje: el texto tal cual, o el JSON escrito.
QString texto_de(const Json& valor);

}  // namespace bruvela::terminal
