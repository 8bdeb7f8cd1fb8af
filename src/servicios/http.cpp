#include "servicios/http.h"

#include <curl/curl.h>

#include <mutex>

#include <QUrl>

namespace bruvela::http {

namespace {

void iniciar_curl() {
  static std::once_flag una_vez;
  std::call_once(una_vez, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct Acumulador {
  QByteArray* destino;
  qint64 maximo;
  bool excedido = false;
};

size_t al_recibir(char* datos, size_t tam, size_t n, void* usuario) {
  auto* a = static_cast<Acumulador*>(usuario);
  size_t total = tam * n;
  if (a->destino->size() + static_cast<qint64>(total) > a->maximo) {
    a->excedido = true;
    return 0;  // corta la transferencia
  }
  a->destino->append(datos, static_cast<qsizetype>(total));
  return total;
}

bool es_local(const QString& host) {
  return host == QLatin1String("127.0.0.1") || host == QLatin1String("localhost") || host == QLatin1String("::1");
}

}  // namespace

bool url_permitida(const QString& url) {
  QUrl u(url, QUrl::StrictMode);
  if (!u.isValid() || u.host().isEmpty()) return false;
  QString esquema = u.scheme().toLower();
  if (esquema == QLatin1String("https")) return true;
  return esquema == QLatin1String("http") && es_local(u.host());
}

Respuesta enviar(const Peticion& p) {
  Respuesta r;
  if (!url_permitida(p.url)) {
    r.error = QStringLiteral("Dirección no permitida: %1").arg(p.url);
    return r;
  }
  iniciar_curl();
  CURL* c = curl_easy_init();
  if (!c) {
    r.error = QStringLiteral("No se pudo iniciar el cliente HTTP.");
    return r;
  }
  QByteArray url = p.url.toUtf8();
  QByteArray metodo = p.metodo.toUpper().toLatin1();
  QByteArray ca = p.archivo_ca.toLocal8Bit();
  char error[CURL_ERROR_SIZE] = {0};
  Acumulador acc{&r.cuerpo, p.maximo_cuerpo};
  curl_slist* cabeceras = nullptr;
  for (const auto& [k, v] : p.cabeceras)
    cabeceras = curl_slist_append(cabeceras, (k + QStringLiteral(": ") + v).toUtf8().constData());

  curl_easy_setopt(c, CURLOPT_URL, url.constData());
  curl_easy_setopt(c, CURLOPT_ERRORBUFFER, error);
  curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
  if (!ca.isEmpty()) curl_easy_setopt(c, CURLOPT_CAINFO, ca.constData());
  curl_easy_setopt(c, CURLOPT_TIMEOUT, static_cast<long>(p.espera_segundos));
  curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT,
                   static_cast<long>(p.espera_conexion_segundos > 0 ? p.espera_conexion_segundos : p.espera_segundos));
  if (p.seguir_redirecciones) {
    curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(c, CURLOPT_MAXREDIRS, 5L);
    curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, "https");  // nunca de https a http
  }
  curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, al_recibir);
  curl_easy_setopt(c, CURLOPT_WRITEDATA, &acc);
  if (cabeceras) curl_easy_setopt(c, CURLOPT_HTTPHEADER, cabeceras);
  if (metodo == "POST" || metodo == "PUT" || metodo == "PATCH" || !p.cuerpo.isEmpty()) {
    curl_easy_setopt(c, CURLOPT_POSTFIELDS, p.cuerpo.constData());
    curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(p.cuerpo.size()));
  }
  if (metodo != "GET" && metodo != "POST")
    curl_easy_setopt(c, CURLOPT_CUSTOMREQUEST, metodo.constData());
  else if (metodo == "GET" && p.cuerpo.isEmpty())
    curl_easy_setopt(c, CURLOPT_HTTPGET, 1L);

  CURLcode rc = curl_easy_perform(c);
  r.codigo_curl = rc;
  r.cuerpo_excedido = acc.excedido;
  if (rc == CURLE_OK) {
    r.transporte_ok = true;
    curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &r.estado);
  } else {
    r.tiempo_agotado = rc == CURLE_OPERATION_TIMEDOUT;
    r.error = acc.excedido ? QStringLiteral("La respuesta es demasiado grande.")
                           : QString::fromUtf8(error[0] ? error : curl_easy_strerror(rc));
  }
  curl_slist_free_all(cabeceras);
  curl_easy_cleanup(c);
  return r;
}

}  // namespace bruvela::http
