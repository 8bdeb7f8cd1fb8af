/*
 * Downloads the version catalogue over HTTP and hands its body to leer_catalogo(), turning
 * failures into the error text of the result. The call blocks its thread until the request ends.
 */
#include "servicios/catalogo_versiones.h"

#include <stdexcept>

#include "nucleo/errores.h"
#include "nucleo/json.h"
#include "servicios/http.h"

namespace bruvela::version {

ResultadoVersion consultar_ultima_version(const QString& url_catalogo, const QString& id_sistema,
                                          const QString& url_descargas) {
  ResultadoVersion r;
  if (url_catalogo.isEmpty()) {
    r.error = ERROR_CONEXION;
    return r;
  }
  try {
    http::Peticion p;
    p.url = url_catalogo;
    p.cabeceras = {{QStringLiteral("User-Agent"), QStringLiteral("Quorvex")}};
    p.espera_segundos = ESPERA_MAXIMA;
    p.seguir_redirecciones = true;
    p.maximo_cuerpo = 1024 * 1024;
    http::Respuesta resp = http::enviar(p);
    // Tested before the transport state, so an oversized body gets its own message and not the
    // connection error. The limit is 1,048,576 bytes.
    if (resp.cuerpo_excedido) {
      r.error = QStringLiteral("El catálogo del sitio es demasiado grande.");
      return r;
    }
    if (!resp.transporte_ok || resp.estado >= 300 || resp.estado < 200) {
      r.error = ERROR_CONEXION;
      return r;
    }
    return leer_catalogo(resp.cuerpo, id_sistema, url_descargas);
  } catch (const std::runtime_error& e) {
    // nlohmann exceptions derive from std::exception, not from std::runtime_error, so the second
    // handler is needed to keep a malformed catalogue from escaping.
    anotar_falla(QStringLiteral("version"), e, QStringLiteral("No se pudo consultar el catálogo"));
    r.error = mensaje_de(e);
    return r;
  } catch (const nlohmann::json::exception& e) {
    // Un catálogo con la forma equivocada es una respuesta mala del sitio, no un error nuestro.
    anotar_falla(QStringLiteral("version"), e, QStringLiteral("Catálogo con forma inesperada"));
    r.error = QString::fromUtf8(e.what());
    return r;
  }
}

}  // namespace bruvela::version
