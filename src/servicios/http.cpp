/*
 * Runs one blocking HTTP request on libcurl and turns its outcome into flags and a sentence for
 * the user. enviar checks the address and headers first, then sets up a fresh handle, performs the
 * transfer and fills a Respuesta, whose body al_recibir writes directly under a byte cap.
 * describir_falla works later from that Respuesta alone, combining its flags with the stored curl
 * code. The one piece of state shared between calls is the flag guarding libcurl's global setup.
 * The Basic and form helpers are plain text conversions that callers use while building a
 * Peticion.
 */
#include "servicios/http.h"

#include <curl/curl.h>
#include <openssl/x509_vfy.h>

#include <mutex>

#include <QUrl>

namespace bruvela::http {

namespace {

// call_once makes simultaneous first requests wait until the global setup has finished, so no
// handle is created halfway through it.
void iniciar_curl() {
  static std::once_flag una_vez;
  std::call_once(una_vez, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// Links enviar with the libcurl callback. `destino` is borrowed and has to outlive the transfer.
// `excedido` is needed because libcurl reports a callback abort as a plain write error, which
// would not say that the cap was the cause.
struct Acumulador {
  QByteArray* destino;
  qint64 maximo;
  bool excedido = false;
};

// libcurl may call this many times per response. The size is checked before appending, so the body
// stays within the cap: with a cap of 10 and 8 bytes held, a block of 2 fits, while a block of 3
// is dropped whole. Returning a count different from the one delivered is how libcurl is told to
// abort.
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

// CR or LF would end the header line early, and a NUL would cut it short, because the list takes C
// strings.
bool tiene_salto(const QString& t) {
  return t.contains(QLatin1Char('\r')) || t.contains(QLatin1Char('\n')) || t.contains(QChar(0));
}

// Fallas en las que no se llegó a hablar con el servidor.
bool es_falla_de_conexion(CURLcode rc) {
  // A timeout is left out on purpose of this list: it can strike before or after contact, so
  // enviar decides that case from the timings. Certificate failures belong here because they stop
  // the handshake before the HTTP request is sent.
  switch (rc) {
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
    case CURLE_COULDNT_CONNECT:
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
    case CURLE_SSL_INVALIDCERTSTATUS:
      return true;
    default:
      return false;
  }
}

// libcurl deja en el resultado de la verificación X509_V_ERR_UNSPECIFIED (o nada) cuando la cadena
// era válida y lo que falló fue su propia comparación del nombre del servidor.
bool es_nombre_ajeno(long verificacion) {
  // X509_V_OK counts as a foreign name because the caller asks only after verification has failed:
  // a good chain then leaves the name as the cause.
  return verificacion == X509_V_OK || verificacion == X509_V_ERR_UNSPECIFIED ||
         verificacion == X509_V_ERR_HOSTNAME_MISMATCH || verificacion == X509_V_ERR_IP_ADDRESS_MISMATCH;
}

bool es_local(const QString& host) {
  return host == QLatin1String("127.0.0.1") || host == QLatin1String("localhost") || host == QLatin1String("::1");
}

}  // namespace

// The whole host is compared, so one that merely starts with "localhost" does not get plain http.
// A relative address has no host and is refused.
bool url_permitida(const QString& url) {
  QUrl u(url, QUrl::StrictMode);
  if (!u.isValid() || u.host().isEmpty()) return false;
  QString esquema = u.scheme().toLower();
  if (esquema == QLatin1String("https")) return true;
  return esquema == QLatin1String("http") && es_local(u.host());
}

Respuesta enviar(const Peticion& p) {
  Respuesta r;
  // Filled before the checks so that each return path carries the host.
  r.anfitrion = QUrl(p.url).host();
  if (!url_permitida(p.url)) {
    r.no_enviada = true;
    r.error = QStringLiteral("Dirección no permitida: %1").arg(p.url);
    return r;
  }
  for (const auto& [k, v] : p.cabeceras) {
    if (tiene_salto(k) || tiene_salto(v)) {
      r.no_enviada = true;
      r.error = tiene_salto(k) ? QStringLiteral("Una cabecera de la petición tiene caracteres no válidos.")
                               : QStringLiteral("La cabecera %1 tiene caracteres no válidos.").arg(k);
      return r;
    }
  }
  iniciar_curl();
  CURL* c = curl_easy_init();
  if (!c) {
    r.error = QStringLiteral("No se pudo iniciar el cliente HTTP.");
    return r;
  }
  // libcurl copies string options such as the address, but keeps bare pointers to the body, the
  // header list, `error` and `acc`. They must stay alive and unmoved until curl_easy_perform
  // returns.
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
  // Keeps libcurl from using signals for its timeouts, which would disturb a program with several
  // threads.
  curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
  if (!ca.isEmpty()) curl_easy_setopt(c, CURLOPT_CAINFO, ca.constData());
  // With `espera_ms` at 20000, both the total and the connection limit are 20 s and the two fields
  // in seconds are ignored.
  if (p.espera_ms > 0) {
    curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, static_cast<long>(p.espera_ms));
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(p.espera_ms));
  } else {
    curl_easy_setopt(c, CURLOPT_TIMEOUT, static_cast<long>(p.espera_segundos));
    curl_easy_setopt(
        c, CURLOPT_CONNECTTIMEOUT,
        static_cast<long>(p.espera_conexion_segundos > 0 ? p.espera_conexion_segundos : p.espera_segundos));
  }
  if (p.seguir_redirecciones) {
    curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(c, CURLOPT_MAXREDIRS, 5L);
    curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, "https");  // nunca de https a http
  }
  curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, al_recibir);
  curl_easy_setopt(c, CURLOPT_WRITEDATA, &acc);
  if (cabeceras) curl_easy_setopt(c, CURLOPT_HTTPHEADER, cabeceras);
  // Setting the body fields is also what makes libcurl send a POST, so an empty POST needs them
  // too. The explicit size lets the body contain NUL bytes.
  if (metodo == "POST" || metodo == "PUT" || metodo == "PATCH" || !p.cuerpo.isEmpty()) {
    curl_easy_setopt(c, CURLOPT_POSTFIELDS, p.cuerpo.constData());
    curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(p.cuerpo.size()));
  }
  // CUSTOMREQUEST changes just the verb; how the body travels was settled above. A PATCH is
  // therefore a POST transfer under another name.
  if (metodo != "GET" && metodo != "POST")
    curl_easy_setopt(c, CURLOPT_CUSTOMREQUEST, metodo.constData());
  else if (metodo == "GET" && p.cuerpo.isEmpty())
    curl_easy_setopt(c, CURLOPT_HTTPGET, 1L);

  CURLcode rc = curl_easy_perform(c);
  r.codigo_curl = rc;
  r.cuerpo_excedido = acc.excedido;
  // A 404 also lands here: transport success means a complete response, whatever its status.
  if (rc == CURLE_OK) {
    r.transporte_ok = true;
    curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &r.estado);
  } else {
    r.tiempo_agotado = rc == CURLE_OPERATION_TIMEDOUT;
    r.sin_conexion = es_falla_de_conexion(rc);
    if (r.tiempo_agotado) {
      // Sin conexión completa (y su saludo TLS en https) el servidor no llegó a recibir nada.
      curl_off_t conectado = 0, saludo = 0;
      curl_easy_getinfo(c, CURLINFO_CONNECT_TIME_T, &conectado);
      curl_easy_getinfo(c, CURLINFO_APPCONNECT_TIME_T, &saludo);
      bool https = QUrl(p.url).scheme().toLower() == QLatin1String("https");
      // Example over https: connected after 80 ms but the handshake never ended, so `saludo` is 0
      // and the request cannot have left. Once both times are set, the server may have received
      // it, and the flag stays false.
      r.sin_conexion = conectado == 0 || (https && saludo == 0);
    }
    long verificacion = 0;
    if (rc == CURLE_PEER_FAILED_VERIFICATION &&
        curl_easy_getinfo(c, CURLINFO_SSL_VERIFYRESULT, &verificacion) == CURLE_OK)
      r.certificado_ajeno = es_nombre_ajeno(verificacion);
    // The cap is tested first because libcurl's own text would mention just a write error. Its
    // buffer can be empty, hence the generic text as fallback.
    r.error = acc.excedido ? QStringLiteral("La respuesta es demasiado grande.")
                           : QString::fromUtf8(error[0] ? error : curl_easy_strerror(rc));
  }
  curl_slist_free_all(cabeceras);
  curl_easy_cleanup(c);
  return r;
}

// Returns lowercase fragments without a final period, for callers to embed in a sentence; the
// exception is `no_enviada`, whose text is already complete. That case and the cap are tested
// before the curl code, which does not identify them.
QString describir_falla(const Respuesta& r) {
  if (r.transporte_ok) return {};
  const QString& h = r.anfitrion;
  if (r.no_enviada) return r.error;
  if (r.cuerpo_excedido) return QStringLiteral("la respuesta de %1 es demasiado grande").arg(h);
  switch (static_cast<CURLcode>(r.codigo_curl)) {
    case CURLE_COULDNT_RESOLVE_HOST:
      return QStringLiteral("no se encontró el servidor %1 (revisa la conexión a internet)").arg(h);
    case CURLE_COULDNT_CONNECT:
      return QStringLiteral("el servidor %1 no aceptó la conexión").arg(h);
    case CURLE_OPERATION_TIMEDOUT:
      return r.sin_conexion ? QStringLiteral("el servidor %1 no contestó a tiempo al conectar").arg(h)
                            : QStringLiteral("el servidor %1 no terminó de contestar a tiempo").arg(h);
    case CURLE_PEER_FAILED_VERIFICATION:
      return r.certificado_ajeno ? QStringLiteral("el certificado que presentó %1 es de otro servidor").arg(h)
                                 : QStringLiteral("el certificado de %1 no es de confianza").arg(h);
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
    case CURLE_SSL_INVALIDCERTSTATUS:
      return QStringLiteral("falló la conexión segura con %1 (%2)").arg(h, r.error);
    default:
      return QStringLiteral("falló la comunicación con %1 (%2)").arg(h, r.error);
  }
}

// An empty password keeps the colon: "abc" encodes "abc:" and gives "Basic YWJjOg==".
QString autorizacion_basica(const QString& usuario, const QString& clave) {
  return QStringLiteral("Basic ") + QString::fromLatin1((usuario + QLatin1Char(':') + clave).toUtf8().toBase64());
}

// Works on UTF-8 bytes, not characters: "a ñ" becomes "a+%C3%B1". The unsigned cast matters, since
// a negative char would index `hex` out of range.
QByteArray codificar_formulario(const QString& texto) {
  static const char* hex = "0123456789ABCDEF";
  QByteArray salida;
  for (char ch : texto.toUtf8()) {
    auto c = static_cast<unsigned char>(ch);
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
        c == '_' || c == '~') {
      salida += static_cast<char>(c);
    } else if (c == ' ') {
      salida += '+';
    } else {
      salida += '%';
      salida += hex[c >> 4];
      salida += hex[c & 0x0F];
    }
  }
  return salida;
}

// Names are encoded as well, so "address[city]" travels as "address%5Bcity%5D".
QByteArray codificar_formulario(const std::vector<std::pair<QString, QString>>& pares) {
  QByteArray salida;
  for (const auto& [nombre, valor] : pares) {
    if (!salida.isEmpty()) salida += '&';
    salida += codificar_formulario(nombre) + '=' + codificar_formulario(valor);
  }
  return salida;
}

}  // namespace bruvela::http
