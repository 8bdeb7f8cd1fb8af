/*
 * Sends mail, optionally with a PDF attached, and tests an SMTP account through libvmime. Both
 * public functions go through conversar, which validates the stored JSON into a Cuenta, prepares a
 * Conexion, runs the step it is given, closes, and turns failures into a text for the user. The
 * step must call conectar before it sends, since preparar only configures. The certificate
 * verifier and the authenticator are shared with the transport and remember what happened during
 * the connection, so that describir can name the real cause after an exception. Nothing is kept
 * between calls except the one-time setup of libvmime.
 */
#include "servicios/correo.h"

#include <openssl/x509.h>
#include <openssl/x509_vfy.h>
#include <openssl/x509v3.h>
#include <QRegularExpression>
#include <QStringList>

#include <chrono>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

#include <vmime/net/smtp/SMTPConnection.hpp>
#include <vmime/net/smtp/SMTPTransport.hpp>
#include <vmime/vmime.hpp>
#if VMIME_PLATFORM_IS_WINDOWS
#include <vmime/platforms/windows/windowsHandler.hpp>
#else
#include <vmime/platforms/posix/posixHandler.hpp>
#endif

#include "plataforma/certificados.h"

namespace bruvela::correo {

namespace {

using vmime::make_shared;
using vmime::shared_ptr;

const QString INICIO_PRUEBA = QStringLiteral("No se pudo conectar: ");
const QString INICIO_ENVIO = QStringLiteral("No se pudo enviar el correo: ");

// Una falla ya dicha en español; lo que la corta antes de hablar con el servidor o después.
struct Falla : std::runtime_error {
  // The text is kept twice: what() serves generic handlers, while mensaje is what conversar
  // appends to its prefix without converting it back from UTF-8.
  explicit Falla(const QString& m) : std::runtime_error(m.toStdString()), mensaje(m) {}
  QString mensaje;
};

// libvmime needs a platform handler before it can use sockets or the clock, and that handler is
// global to the process. call_once lets several threads send mail while the handler is installed a
// single time.
void preparar_vmime() {
  static std::once_flag una_vez;
  std::call_once(una_vez, [] {
#if VMIME_PLATFORM_IS_WINDOWS
    vmime::platform::setHandler<vmime::platforms::windows::windowsHandler>();
#else
    vmime::platform::setHandler<vmime::platforms::posix::posixHandler>();
#endif
  });
}

// ----- Cuenta -----

struct Cuenta {
  QString host;
  int puerto = PUERTO_POR_OMISION;
  QString usuario;
  QString remitente;
  QString contrasena;
  bool usar_tls = true;
};

// A missing field and one of another type both read as empty, so cuenta_de reports them with the
// same "falta…" message.
QString texto(const Json& j, const char* campo) {
  auto it = j.find(campo);
  return it != j.end() && it->is_string() ? QString::fromStdString(it->get<std::string>()) : QString();
}

bool tiene_salto(const QString& t) { return t.contains(QLatin1Char('\r')) || t.contains(QLatin1Char('\n')); }

// Turns the stored JSON into an account that is ready to use, or throws Falla with the first
// problem found. Since this runs before any connection, a bad setting never reaches the network.
Cuenta cuenta_de(const Json& config) {
  if (!config.is_object()) throw Falla(QStringLiteral("la configuración de correo no es válida."));
  Cuenta c;
  c.host = texto(config, "host").trimmed();
  c.usuario = texto(config, "usuario").trimmed();
  c.remitente = texto(config, "remitente").trimmed();
  c.contrasena = texto(config, CAMPO_CONTRASENA.toUtf8().constData());  // tal cual: un espacio al final cuenta
  // Only a JSON integer replaces the default port: 465 is taken, while the text "465" is ignored
  // and leaves PUERTO_POR_OMISION. It is read as long long so that the range is checked before
  // narrowing: 70000 is refused instead of being cut down to some other port.
  if (auto it = config.find("puerto"); it != config.end() && it->is_number_integer()) {
    const auto p = it->get<long long>();
    if (p < 1 || p > 65535) throw Falla(QStringLiteral("el puerto debe ir de 1 a 65535."));
    c.puerto = static_cast<int>(p);
  }
  // Without a boolean here the account keeps TLS on; turning it off takes an explicit false.
  if (auto it = config.find("usar_tls"); it != config.end() && it->is_boolean()) c.usar_tls = it->get<bool>();
  if (c.host.isEmpty()) throw Falla(QStringLiteral("falta el servidor SMTP."));
  if (c.usuario.isEmpty()) throw Falla(QStringLiteral("falta el usuario (correo)."));
  if (c.contrasena.isEmpty()) throw Falla(QStringLiteral("falta la contraseña."));
  // Nada de lo que va a una línea del protocolo o a una cabecera puede traer un salto (la contraseña
  // viaja en base64).
  for (const QString* t : {&c.host, &c.usuario, &c.remitente})
    if (tiene_salto(*t)) throw Falla(QStringLiteral("la configuración de correo trae saltos de línea."));
  return c;
}

// ----- Certificado del servidor -----

// La cadena que manda el servidor se revisa con OpenSSL, firma por firma, contra los certificados de
// confianza y contra el nombre que el usuario escribió (la revisión que trae libvmime compara solo
// nombres de emisor entre eslabones).
class Verificador : public vmime::security::cert::certificateVerifier {
 public:
  Verificador(QString host, QString archivo_ca) : host_(std::move(host)), archivo_ca_(std::move(archivo_ca)) {}

  // The host name libvmime passes is ignored in favour of host_, the one from the settings. The
  // exception carries no explanation of its own, so the reason is stored first and describir picks
  // it up later.
  void verify(shared_ptr<vmime::security::cert::certificateChain> cadena, const vmime::string&) override {
    QString motivo = revisar(cadena);
    if (!motivo.isEmpty()) {
      motivo_ = motivo;
      throw vmime::security::cert::certificateNotTrustedException();
    }
  }

  // Por qué se rechazó el certificado; vacío si no se rechazó.
  const QString& motivo() const { return motivo_; }

 private:
  using Cert = std::unique_ptr<X509, decltype(&X509_free)>;

  static bool es_ip(const QByteArray& nombre) {
    ASN1_OCTET_STRING* ip = a2i_IPADDRESS(nombre.constData());
    ASN1_OCTET_STRING_free(ip);
    return ip != nullptr;
  }

  static Cert a_x509(const vmime::security::cert::certificate& c) {
    const vmime::byteArray der = c.getEncoded();
    // d2i_X509 moves the pointer it receives, so it gets a separate one and not the buffer's own.
    // On unreadable data it returns null, which revisar checks after each conversion.
    const unsigned char* p = der.data();
    return Cert(d2i_X509(nullptr, &p, static_cast<long>(der.size())), X509_free);
  }

  // Returns an empty text when the chain is accepted, otherwise the reason in Spanish. Each early
  // return is a rejection, so a lack of memory or of root certificates never counts as acceptance.
  QString revisar(const shared_ptr<vmime::security::cert::certificateChain>& cadena) const {
    const QString no_confiable = QStringLiteral("el certificado del servidor no es de confianza");
    if (!cadena || cadena->getCount() == 0) return no_confiable + QStringLiteral(" (no mandó ninguno).");
    std::vector<Cert> certs;
    for (size_t i = 0; i < cadena->getCount(); ++i) {
      certs.push_back(a_x509(*cadena->getAt(i)));
      if (!certs.back()) return no_confiable + QStringLiteral(" (no se pudo leer).");
    }
    std::unique_ptr<X509_STORE, decltype(&X509_STORE_free)> almacen(X509_STORE_new(), X509_STORE_free);
    // The stack only borrows the certificates, which belong to certs, so its deleter frees the
    // stack alone; freeing the elements too would release them twice. The declaration order
    // matters as well: ctx is destroyed first, then the stack and the store it points to, and
    // certs last.
    std::unique_ptr<STACK_OF(X509), void (*)(STACK_OF(X509)*)> intermedios(sk_X509_new_null(),
                                                                           [](STACK_OF(X509) * s) { sk_X509_free(s); });
    std::unique_ptr<X509_STORE_CTX, decltype(&X509_STORE_CTX_free)> ctx(X509_STORE_CTX_new(), X509_STORE_CTX_free);
    if (!almacen || !intermedios || !ctx) return no_confiable + QStringLiteral(" (sin memoria).");
    // A given CA file replaces the system roots and is not added to them: with one set, a server
    // signed by a public authority is accepted only if that file vouches for it.
    const bool cargados = archivo_ca_.isEmpty()
                              ? plataforma::cargar_raices_del_sistema(almacen.get())
                              : X509_STORE_load_file(almacen.get(), archivo_ca_.toLocal8Bit().constData()) == 1;
    if (!cargados) return no_confiable + QStringLiteral(" (no se leyeron los certificados de confianza).");
    // Position 0 is the server's own certificate, the one being verified. The rest are only
    // material for building the path: being sent by the server does not make them trusted, and the
    // path must still end in the store.
    for (size_t i = 1; i < certs.size(); ++i) sk_X509_push(intermedios.get(), certs[i].get());
    if (X509_STORE_CTX_init(ctx.get(), almacen.get(), certs[0].get(), intermedios.get()) != 1)
      return no_confiable + QStringLiteral(".");
    // Demands a certificate fit for a TLS server; one issued only for another use, such as client
    // authentication, is rejected even if its signatures are right.
    X509_STORE_CTX_set_purpose(ctx.get(), X509_PURPOSE_SSL_SERVER);
    X509_VERIFY_PARAM* param = X509_STORE_CTX_get0_param(ctx.get());
    const QByteArray nombre = host_.toUtf8();
    // Certificates list IP addresses and DNS names as different kinds of entry, so each has its
    // own check. An address passed as a host name would not match its IP entry. Either setting
    // makes X509_verify_cert compare the identity along with the signatures.
    if (es_ip(nombre))
      X509_VERIFY_PARAM_set1_ip_asc(param, nombre.constData());
    else
      X509_VERIFY_PARAM_set1_host(param, nombre.constData(), static_cast<size_t>(nombre.size()));
    if (X509_verify_cert(ctx.get()) == 1) return {};
    const int error = X509_STORE_CTX_get_error(ctx.get());
    // The frequent causes get a text the user can act on; the others keep OpenSSL's own
    // description in parentheses.
    switch (error) {
      case X509_V_ERR_HOSTNAME_MISMATCH:
      case X509_V_ERR_IP_ADDRESS_MISMATCH:
        return QStringLiteral("el certificado del servidor no es de «%1», así que no se le mandó la contraseña.")
            .arg(host_);
      case X509_V_ERR_CERT_HAS_EXPIRED:
        return QStringLiteral("el certificado del servidor ya venció.");
      case X509_V_ERR_CERT_NOT_YET_VALID:
        return QStringLiteral("el certificado del servidor todavía no es válido (revisa la fecha de la computadora).");
      default:
        return QStringLiteral("%1 (%2).").arg(no_confiable, QString::fromUtf8(X509_verify_cert_error_string(error)));
    }
  }

  QString host_;
  QString archivo_ca_;
  QString motivo_;
};

// ----- Tiempo -----

class Plazo : public vmime::net::timeoutHandler {
 public:
  explicit Plazo(int segundos) : segundos_(segundos) { resetTimeOut(); }
  bool isTimeOut() override { return std::chrono::steady_clock::now() >= limite_; }
  // The limit counts from the last reset and not from the start of the conversation, so a long
  // exchange can last more than segundos_ in total. steady_clock keeps a change of the computer's
  // time from cutting or stretching the wait.
  void resetTimeOut() override { limite_ = std::chrono::steady_clock::now() + std::chrono::seconds(segundos_); }
  // Returning false tells libvmime to give up; it then throws operation_timed_out, which describir
  // translates.
  bool handleTimeOut() override { return false; }  // se corta

 private:
  int segundos_;
  std::chrono::steady_clock::time_point limite_;
};

class FabricaPlazos : public vmime::net::timeoutHandlerFactory {
 public:
  explicit FabricaPlazos(int segundos) : segundos_(segundos) {}
  shared_ptr<vmime::net::timeoutHandler> create() override { return make_shared<Plazo>(segundos_); }

 private:
  int segundos_;
};

// ----- Inicio de sesión -----

// Anota si el servidor ofreció algún mecanismo de inicio de sesión que se pueda usar: sin él una
// falla de autenticación es "no ofrece inicio de sesión", no "contraseña equivocada".
class Autenticador : public vmime::security::sasl::defaultSASLAuthenticator {
 public:
  const std::vector<shared_ptr<vmime::security::sasl::SASLMechanism>> getAcceptableMechanisms(
      const std::vector<shared_ptr<vmime::security::sasl::SASLMechanism>>& disponibles,
      shared_ptr<vmime::security::sasl::SASLMechanism> sugerido) const override {
    // Only takes note; the choice of mechanism stays with the base class. The method is const in
    // libvmime, hence the mutable flag.
    ofrecio_mecanismos = !disponibles.empty();
    return defaultSASLAuthenticator::getAcceptableMechanisms(disponibles, sugerido);
  }
  mutable bool ofrecio_mecanismos = false;
};

const QString SIN_AUTH = QStringLiteral(
    "el servidor no ofrece iniciar sesión (AUTH), así que no se puede comprobar la contraseña; no se "
    "mandó nada. Revisa el servidor y el puerto.");

// Keeps its own pointers to the verifier and the authenticator, which the transport also uses, so
// their notes can still be read after a failure. In a default-constructed one they are null, as
// happens when cuenta_de throws.
struct Conexion {
  shared_ptr<vmime::net::session> sesion;
  shared_ptr<vmime::net::transport> transporte;
  shared_ptr<Verificador> verificador;
  shared_ptr<Autenticador> autenticador;
  Cuenta cuenta;
};

// Builds session and transport without touching the network. The verifier, the timeouts and the
// properties must be in place before connect(), which is when they are used.
Conexion preparar(const Cuenta& cuenta, int segundos, const Opciones& opciones) {
  preparar_vmime();
  Conexion c;
  c.cuenta = cuenta;
  c.sesion = vmime::net::session::create();
  c.autenticador = make_shared<Autenticador>();
  c.transporte = c.sesion->getTransport("smtp", c.autenticador);
  c.verificador = make_shared<Verificador>(cuenta.host, opciones.archivo_ca);
  c.transporte->setCertificateVerifier(c.verificador);
  c.transporte->setTimeoutHandlerFactory(make_shared<FabricaPlazos>(segundos));
  vmime::net::transport& t = *c.transporte;
  t.setProperty("server.address", cuenta.host.toStdString());
  t.setProperty("server.port", static_cast<vmime::port_t>(cuenta.puerto));
  t.setProperty("connection.tls", cuenta.usar_tls);
  // With TLS on it is also required: if STARTTLS fails, libvmime stops instead of going on in
  // clear.
  t.setProperty("connection.tls.required", cuenta.usar_tls);
  // Siempre con inicio de sesión, y sin otro camino si el servidor no lo ofrece.
  t.setProperty("options.need-authentication", true);
  t.setProperty("options.sasl", true);
  t.setProperty("options.sasl.fallback", false);
  t.setProperty("auth.username", cuenta.usuario.toStdString());
  t.setProperty("auth.password", cuenta.contrasena.toStdString());
  return c;
}

// Conecta y deja la sesión iniciada; comprueba también lo que libvmime pudo haber saltado.
void conectar(Conexion& c) {
  c.transporte->connect();
  auto smtp = vmime::dynamicCast<vmime::net::smtp::SMTPTransport>(c.transporte);
  std::vector<vmime::string> mecanismos;
  // mecanismos receives the parameters of the AUTH extension, for example "PLAIN" and "LOGIN". A
  // server that does not announce AUTH, or announces it without mechanisms, counts as a failure,
  // because a connection without login would prove nothing about the password.
  if (!smtp || !smtp->getConnection() || !smtp->getConnection()->hasExtension("AUTH", &mecanismos) ||
      mecanismos.empty())
    throw Falla(SIN_AUTH);
  if (c.cuenta.usar_tls && !c.transporte->isSecuredConnection())
    throw Falla(QStringLiteral("el servidor no cambió a una conexión cifrada (STARTTLS)."));
}

// Called after success and after failure alike, so it accepts a transport that was never created
// or never connected.
void cerrar(Conexion& c) {
  try {
    if (c.transporte && c.transporte->isConnected()) c.transporte->disconnect();
  } catch (const vmime::exception&) {
    // Ya se hizo lo que importaba; el cierre no cambia el resultado.
  }
}

QString de_vmime(const std::string& t) { return QString::fromUtf8(t.data(), static_cast<qsizetype>(t.size())); }

QString respuesta_de(const vmime::exceptions::command_error& e) {
  // simplified() joins a reply of several lines into one, fit for a message. If the server gave no
  // text, libvmime's own is used.
  QString r = de_vmime(e.response()).simplified();
  return r.isEmpty() ? de_vmime(e.what()).simplified() : r;
}

// La falla de una conversación con el servidor, en español.
QString describir(const vmime::exception& e, const Conexion& c) {
  const QString donde = QStringLiteral("%1:%2").arg(c.cuenta.host).arg(c.cuenta.puerto);
  // The verifier's reason goes first because the exception that reaches here only says that the
  // certificate is not trusted. From here on the order goes from specific to general:
  // net_exception, near the end, is a base of several of the earlier types and would swallow them
  // if tested first.
  if (c.verificador && !c.verificador->motivo().isEmpty()) return c.verificador->motivo();
  if (dynamic_cast<const vmime::exceptions::operation_timed_out*>(&e))
    return QStringLiteral("el servidor %1 tardó demasiado en responder.").arg(donde);
  if (auto* ce = dynamic_cast<const vmime::exceptions::command_error*>(&e)) {
    const std::string orden = ce->command();
    if (orden == "AUTH") return SIN_AUTH;
    if (orden == "STARTTLS")
      return QStringLiteral("el servidor no acepta STARTTLS (respondió: %1).").arg(respuesta_de(*ce));
    // rfind with position 0 means "starts with", so a command recorded as "RCPT TO" matches too.
    if (orden.rfind("RCPT", 0) == 0)
      return QStringLiteral("el servidor no aceptó al destinatario (respondió: %1).").arg(respuesta_de(*ce));
    if (orden.rfind("MAIL", 0) == 0)
      return QStringLiteral("el servidor no aceptó al remitente (respondió: %1).").arg(respuesta_de(*ce));
    return QStringLiteral("el servidor respondió: %1").arg(respuesta_de(*ce));
  }
  if (dynamic_cast<const vmime::exceptions::authentication_error*>(&e) ||
      dynamic_cast<const vmime::exceptions::authentication_exception*>(&e) ||
      dynamic_cast<const vmime::exceptions::sasl_exception*>(&e)) {
    // With no mechanism on offer the password was never judged, so blaming it would send the user
    // to correct the wrong thing.
    if (!c.autenticador || !c.autenticador->ofrecio_mecanismos) return SIN_AUTH;
    return QStringLiteral("el servidor rechazó el usuario o la contraseña.");
  }
  if (dynamic_cast<const vmime::exceptions::connection_greeting_error*>(&e))
    return QStringLiteral("el servidor %1 no respondió como servidor de correo.").arg(donde);
  if (dynamic_cast<const vmime::exceptions::tls_exception*>(&e) ||
      dynamic_cast<const vmime::security::cert::certificateException*>(&e))
    return QStringLiteral("no se pudo establecer la conexión cifrada con %1 (%2).").arg(donde, de_vmime(e.what()));
  if (dynamic_cast<const vmime::exceptions::socket_exception*>(&e) ||
      dynamic_cast<const vmime::exceptions::connection_error*>(&e) ||
      dynamic_cast<const vmime::exceptions::net_exception*>(&e))
    return QStringLiteral("no se pudo hablar con %1 (%2).").arg(donde, de_vmime(e.what()).simplified());
  return de_vmime(e.what()).simplified();
}

// Corre `paso` con la conexión ya preparada; toda falla vuelve como texto tras `inicio`.
template <typename Paso>
Resultado conversar(const Json& config, int segundos, const Opciones& opciones, const QString& inicio,
                    const QString& exito, Paso paso) {
  // Declared outside the try so that the handlers can close it and describe its failure.
  // std::exception is caught last because Falla and vmime::exception both derive from it; the text
  // from describir would otherwise be lost.
  Conexion c;
  try {
    c = preparar(cuenta_de(config), segundos, opciones);
    paso(c);
    cerrar(c);
    return {true, exito};
  } catch (const Falla& f) {
    cerrar(c);
    return {false, inicio + f.mensaje};
  } catch (const vmime::exception& e) {
    cerrar(c);
    return {false, inicio + describir(e, c)};
  } catch (const std::exception& e) {
    cerrar(c);
    return {false, inicio + QString::fromUtf8(e.what())};
  }
}

// ----- Mensaje -----

vmime::string utf8(const QString& t) { return t.toStdString(); }

QString dominio_de(const QString& direccion) {
  const qsizetype arroba = direccion.lastIndexOf(QLatin1Char('@'));
  const QString d = arroba >= 0 ? direccion.mid(arroba + 1) : QString();
  return d.isEmpty() ? QStringLiteral("localhost") : d;
}

// "a@b.mx, c@d.mx; e@f.mx" → cada dirección; vacío con `error` dicho si alguna no sirve. Se admite
// solo la forma simple nombre@dominio: nada que el servidor pudiera leer como otra cosa.
QStringList separar_destinatarios(const QString& texto, QString& error) {
  static const QRegularExpression separador(QStringLiteral("[,;]"));
  static const QRegularExpression simple(QStringLiteral("^[^@\\s<>()\\[\\]\\\\\",:;]+@[^@\\s<>()\\[\\]\\\\\",:;]+$"));
  QStringList r;
  for (const QString& parte : texto.split(separador)) {
    const QString d = parte.trimmed();
    if (d.isEmpty()) continue;
    if (!simple.match(d).hasMatch()) {
      // One bad address discards the whole list, so the mail never goes out to just some of the
      // people.
      error = QStringLiteral("el destinatario «%1» no es un correo válido.").arg(d);
      return {};
    }
    if (!r.contains(d, Qt::CaseInsensitive)) r << d;
  }
  // Reached with nothing collected when the text was empty or held only separators and spaces,
  // such as " ; ,".
  if (r.isEmpty()) error = QStringLiteral("el destinatario no es un correo válido.");
  return r;
}

shared_ptr<vmime::message> armar_mensaje(const Cuenta& cuenta, const QStringList& destinatarios, const QString& asunto,
                                         const QString& cuerpo, const std::optional<QByteArray>& datos_adjunto,
                                         const QString& nombre_adjunto) {
  vmime::messageBuilder mb;
  // The sender's address is the account's user; remitente only adds the visible name in front of
  // it.
  const vmime::emailAddress de(utf8(cuenta.usuario));
  if (cuenta.remitente.isEmpty())
    mb.setExpeditor(vmime::mailbox(de));
  else
    mb.setExpeditor(vmime::mailbox(vmime::text(utf8(cuenta.remitente), vmime::charsets::UTF_8), de));
  for (const QString& d : destinatarios)
    mb.getRecipients().appendAddress(make_shared<vmime::mailbox>(vmime::emailAddress(utf8(d))));
  mb.setSubject(vmime::text(utf8(asunto), vmime::charsets::UTF_8));
  mb.getTextPart()->setCharset(vmime::charsets::UTF_8);
  mb.getTextPart()->setText(make_shared<vmime::stringContentHandler>(utf8(cuerpo)));
  // It is the presence of the value that decides, not its size: an empty QByteArray is still
  // attached.
  if (datos_adjunto) {
    auto datos = make_shared<vmime::stringContentHandler>(datos_adjunto->toStdString());
    mb.appendAttachment(
        make_shared<vmime::defaultAttachment>(datos, vmime::mediaType("application/pdf"), vmime::text(),
                                              vmime::word(utf8(nombre_adjunto), vmime::charsets::UTF_8)));
  }
  shared_ptr<vmime::message> m = mb.construct();
  m->getHeader()->Date()->setValue(vmime::datetime::now());
  // Keeps the unique left part libvmime generates and replaces the right part with the domain of
  // the account.
  m->getHeader()->MessageId()->setValue(
      vmime::messageId(vmime::messageId::generateId().getLeft(), utf8(dominio_de(cuenta.usuario))));
  return m;
}

}  // namespace

// Logs in and closes without sending a message, through the same conectar that a real delivery
// uses.
Resultado probar_conexion(const Json& config, const Opciones& opciones) {
  return conversar(config, SEGUNDOS_PRUEBA, opciones, INICIO_PRUEBA,
                   QStringLiteral("Conexión exitosa: las credenciales son válidas."), [](Conexion& c) { conectar(c); });
}

Resultado enviar_correo(const Json& config, const QString& destinatario, const QString& asunto, const QString& cuerpo,
                        const std::optional<QByteArray>& datos_adjunto, const std::optional<QString>& nombre_adjunto,
                        const Opciones& opciones) {
  // An absent name and an empty one both fall back to the default.
  const QString nombre = nombre_adjunto && !nombre_adjunto->isEmpty() ? *nombre_adjunto : NOMBRE_ADJUNTO_POR_OMISION;
  // Un salto de línea abriría otra cabecera u otra orden del protocolo.
  if (tiene_salto(destinatario))
    return {false, INICIO_ENVIO + QStringLiteral("el destinatario trae un salto de línea.")};
  if (tiene_salto(asunto)) return {false, INICIO_ENVIO + QStringLiteral("el asunto trae un salto de línea.")};
  if (datos_adjunto && tiene_salto(nombre))
    return {false, INICIO_ENVIO + QStringLiteral("el nombre del adjunto trae un salto de línea.")};
  QString error;
  // The address list is settled before conversar, so a typing error is reported without connecting
  // and even before the account is checked.
  const QStringList para = separar_destinatarios(destinatario, error);
  if (para.isEmpty()) return {false, INICIO_ENVIO + error};
  return conversar(config, SEGUNDOS_ENVIO, opciones, INICIO_ENVIO, QStringLiteral("Correo enviado correctamente."),
                   [&](Conexion& c) {
                     // The message is built before connecting: if that fails, the server has not
                     // been contacted. The lambda captures by reference, which holds because
                     // conversar runs it before returning.
                     shared_ptr<vmime::message> m =
                         armar_mensaje(c.cuenta, para, asunto, cuerpo, datos_adjunto, nombre);
                     conectar(c);
                     // send() takes the sender and the recipients of the envelope from the
                     // message's own headers, which is why armar_mensaje must fill in both.
                     c.transporte->send(m);
                   });
}

}  // namespace bruvela::correo
