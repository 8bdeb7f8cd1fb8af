#pragma once

#include <utility>
#include <vector>

#include <QByteArray>
#include <QString>

// El único cliente HTTP(S) del programa, sobre libcurl: TLS verificado, tiempos siempre puestos,
// cuerpo de respuesta con tope.
namespace bruvela::http {

struct Peticion {
  QString metodo = QStringLiteral("GET");
  QString url;
  std::vector<std::pair<QString, QString>> cabeceras;
  QByteArray cuerpo;
  int espera_segundos = 20;           // tiempo total de la petición
  int espera_ms = 0;                  // si es mayor que 0, manda sobre espera_segundos
  int espera_conexion_segundos = 0;   // 0: el mismo que el total
  bool seguir_redirecciones = false;  // solo hacia https
  qint64 maximo_cuerpo = 8 * 1024 * 1024;
  QString archivo_ca;  // certificados de confianza extra (pruebas); vacío: los del sistema
};

struct Respuesta {
  bool transporte_ok = false;  // hubo respuesta HTTP completa
  long estado = 0;             // código HTTP
  QByteArray cuerpo;
  QString error;  // texto de la falla de transporte
  int codigo_curl = 0;
  bool tiempo_agotado = false;
  bool cuerpo_excedido = false;
  bool no_enviada = false;         // no salió: dirección no permitida o cabecera inválida
  bool sin_conexion = false;       // no se llegó a hablar con el servidor (nombre, conexión, TLS)
  bool certificado_ajeno = false;  // certificado válido pero a nombre de otro servidor
  QString anfitrion;               // el servidor de la URL pedida
  bool exito() const { return transporte_ok && estado >= 200 && estado < 300; }
};

// http:// solo se permite hacia la propia máquina (servidores de prueba); lo demás debe ser https://.
bool url_permitida(const QString& url);

// Bloquea hasta la respuesta o el tiempo máximo. Nunca lanza. Una cabecera con saltos de línea
// no se envía (inyectaría otras cabeceras).
Respuesta enviar(const Peticion& p);

// Por qué falló el transporte, en español y con el servidor que no se alcanzó. Vacío si hubo respuesta.
QString describir_falla(const Respuesta& r);

// "Basic " y el base64 de "usuario:clave".
QString autorizacion_basica(const QString& usuario, const QString& clave);

// Un texto codificado como en un formulario: UTF-8, espacios como "+", lo demás que no sea letra,
// dígito o "-._~" como %XX.
QByteArray codificar_formulario(const QString& texto);
// Pares nombre=valor de formulario, unidos por "&" en su orden.
QByteArray codificar_formulario(const std::vector<std::pair<QString, QString>>& pares);

}  // namespace bruvela::http
