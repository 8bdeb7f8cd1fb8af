/*
 * Runs the one HTTP exchange that the payment clients share and turns its outcome into a
 * Resultado. peticion wraps ejecutar, which checks the base address, sends the request and sorts
 * what came back: not sent, no answer, 2xx or HTTP error. Failures and caught standard exceptions
 * then pass through sin_secreto, which masks the credential in the message. The other functions
 * prepare what goes into a call, such as the base address, path segments and amounts.
 */
#include "servicios/terminal_comun.h"

#include <cmath>

#include <QUrl>
#include <QUuid>

#include "nucleo/database.h"
#include "nucleo/numeros.h"
#include "servicios/http.h"

namespace bruvela::terminal {

namespace {

QString sin_secreto(QString texto, const QString& secreto) {
  // An empty secret is skipped because replacing an empty string would insert the mask between the
  // characters.
  if (!secreto.isEmpty()) texto.replace(secreto, QStringLiteral("****"));
  return texto;
}

QString con_mayuscula(QString t) {
  if (!t.isEmpty()) t[0] = t[0].toUpper();
  return t;
}

Resultado sin_secreto(Resultado r, const QString& secreto) {
  if (!r.ok) r.respuesta["error"] = sin_secreto(r.error(), secreto).toStdString();
  return r;
}

Resultado ejecutar(const Destino& destino, const Llamada& ll) {
  const QString url = destino.url_base + ll.ruta;
  if (!http::url_permitida(destino.url_base))
    return Resultado::falla(
        QStringLiteral("La dirección de %1 no es válida o no es segura (debe empezar con https://): %2")
            .arg(ll.proveedor, destino.url_base));

  http::Peticion p;
  p.metodo = ll.metodo;
  p.url = url;
  p.cabeceras = ll.cabeceras;
  p.cuerpo = ll.cuerpo;
  p.espera_ms = destino.espera_ms > 0 ? destino.espera_ms : ESPERA_MS;
  p.archivo_ca = destino.archivo_ca;
  http::Respuesta r = http::enviar(p);

  const auto con_estado = [&](Resultado res, bool incierto) {
    res.estado_http = r.transporte_ok ? r.estado : 0;
    res.incierto = incierto;
    return res;
  };
  if (!r.transporte_ok) {
    // This case and the next return without con_estado: the request never reached the provider, so
    // incierto stays false and the operation cannot have happened.
    if (r.no_enviada) return Resultado::falla(r.error);
    if (r.sin_conexion)
      return Resultado::falla(
          QStringLiteral("No se pudo conectar con %1: %2").arg(ll.proveedor, http::describir_falla(r)));
    // The server was reached but no full answer came, for example a timeout after sending, so the
    // operation may have been carried out and incierto is set.
    return con_estado(Resultado::falla(con_mayuscula(http::describir_falla(r)) + QLatin1Char('.')), true);
  }

  if (r.exito()) {
    if (r.cuerpo.trimmed().isEmpty()) return con_estado(Resultado::exito(Json::object()), false);
    auto j = leer_json(r.cuerpo.toStdString());
    // A 200 with unreadable text is a failure that keeps its status and counts as uncertain, since
    // the provider may have done the work.
    if (!j)
      return con_estado(
          Resultado::falla(
              QStringLiteral("La respuesta de %1 (%2) no se entiende: no es JSON.").arg(ll.proveedor, r.anfitrion)),
          true);
    return con_estado(Resultado::exito(std::move(*j)), false);
  }

  auto j = leer_json(r.cuerpo.toStdString());
  if (j && j->is_object() && ll.mensaje_de_error) return con_estado(Resultado::falla(ll.mensaje_de_error(*j)), false);
  return con_estado(Resultado::falla(QStringLiteral("Error HTTP %1").arg(r.estado)), false);
}

}  // namespace

QString url_base_de_config(const Database& db, const QString& clave, const QString& por_omision) {
  // Blanks go first, then all the final slashes, so that a ruta starting with "/" joins with a
  // single one. A value made up of slashes alone ends empty and gives por_omision.
  QString s = db.get_config(clave).trimmed();
  while (s.endsWith(QLatin1Char('/'))) s.chop(1);
  return s.isEmpty() ? por_omision : s;
}

QString Resultado::error() const {
  auto e = respuesta.find("error");
  if (e == respuesta.end() || e->is_null()) return ERROR_DESCONOCIDO;
  QString t = texto_de(*e);
  return t.isEmpty() ? ERROR_DESCONOCIDO : t;
}

Resultado Resultado::exito(Json respuesta) { return Resultado{true, std::move(respuesta)}; }

Resultado Resultado::falla(const QString& mensaje) {
  Json j = Json::object();
  j["error"] = mensaje.toStdString();
  return Resultado{false, std::move(j)};
}

QString nueva_clave_idempotencia() { return QUuid::createUuid().toString(QUuid::WithoutBraces); }

QString monto_en_texto(double monto) { return formato_fijo(monto, 2); }

std::optional<QString> monto_invalido(double monto) {
  // The amount is rounded before the comparison, so 0.004 is refused: it would be sent as "0.00".
  if (!std::isfinite(monto) || !(redondear_centavos(monto) > 0))
    return QStringLiteral("El monto a cobrar debe ser mayor que cero.");
  return std::nullopt;
}

QString segmento(const QString& texto) { return QString::fromLatin1(QUrl::toPercentEncoding(texto)); }

QString texto_de(const Json& valor) {
  if (valor.is_string()) return QString::fromStdString(valor.get<std::string>());
  return QString::fromStdString(escribir_json(valor));
}

Resultado peticion(const Destino& destino, const Llamada& llamada) {
  try {
    return sin_secreto(ejecutar(destino, llamada), llamada.secreto);
  } catch (const std::exception& e) {
    return sin_secreto(Resultado::falla(QString::fromUtf8(e.what())), llamada.secreto);
  }
}

}  // namespace bruvela::terminal
