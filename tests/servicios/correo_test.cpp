// El correo de salida contra un servidor SMTP de verdad (aiosmtpd) en 127.0.0.1, con STARTTLS y un
// certificado hecho al momento: lo que llega se lee con el paquete email de Python.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "servicios/correo.h"
#include "soporte/servidor_smtp.h"

using namespace bruvela;
using bruvela::pruebas::ServidorSmtp;

namespace {

// Failure texts are built as prefix plus reason, so one reason can be expected under both
// operations: this prefix goes with probar_conexion and the next one with enviar_correo.
const QString FALLA_PRUEBA = QStringLiteral("No se pudo conectar: ");
const QString FALLA_ENVIO = QStringLiteral("No se pudo enviar el correo: ");
const QString SIN_AUTH = QStringLiteral(
    "el servidor no ofrece iniciar sesión (AUTH), así que no se puede comprobar la contraseña; no se "
    "mandó nada. Revisa el servidor y el puerto.");

// Un PDF de mentira con todos los valores de byte, para ver que el adjunto llega intacto.
QByteArray pdf_de_prueba() {
  // The size is fixed: 9 bytes of header, 40 × 256 = 10240 of body and 7 of ending, 10256 in all.
  // This is not a format string, so both percent signs before EOF stay in the data.
  QByteArray b("%PDF-1.4\n");
  // Each round includes NUL, CR, LF and the bytes above 127, which would be damaged if the
  // attachment were handled as text or cut at the first zero. Appending one char at a time also
  // stores the zero byte.
  for (int vuelta = 0; vuelta < 40; ++vuelta)
    for (int i = 0; i < 256; ++i) b.append(static_cast<char>(i));
  b.append("\n%%EOF\n");
  return b;
}

// The digest comes out in lowercase hex because it is compared as text with the one the server
// reports for the attachment it received.
std::string sha256(const QByteArray& b) {
  return QCryptographicHash::hash(b, QCryptographicHash::Sha256).toHex().toStdString();
}

// The authority belongs to this one server instance. Passing the options of another instance would
// make the certificate check fail, even though both run on the same machine.
correo::Opciones de_confianza(const ServidorSmtp& s) { return {.archivo_ca = s.archivo_ca()}; }

// A null or non-string field reads as "", but a field that does not exist makes at() throw. A
// misspelled field name therefore breaks the test instead of passing as an empty value.
std::string texto(const Json& j, const char* campo) {
  return j.at(campo).is_string() ? j.at(campo).get<std::string>() : "";
}

}  // namespace

TEST(Correo, UnReporteLlegaConAsuntoRemitenteTextoYAdjunto) {
  ServidorSmtp servidor;
  ASSERT_TRUE(servidor.listo());
  const QByteArray pdf = pdf_de_prueba();
  // The recipient carries spaces on both sides on purpose. The envelope check further down expects
  // the bare address, so trimming is part of what is tested here.
  const correo::Resultado r = correo::enviar_correo(
      servidor.cuenta(), QStringLiteral("  gerencia@ejemplo.mx "), QStringLiteral("Reporte de la lavandería"),
      QStringLiteral("Te comparto el reporte adjunto en PDF.\nSaludos, Ñoño."), pdf,
      QStringLiteral("reporte_20261226_1930.pdf"), de_confianza(servidor));
  ASSERT_TRUE(r.exito) << r.mensaje.toStdString();
  EXPECT_EQ(r.mensaje.toStdString(), QString(QStringLiteral("Correo enviado correctamente.")).toStdString());

  const std::vector<Json> llegados = servidor.mensajes();
  // This has to be an ASSERT: with no message, the llegados[0] below would read outside the
  // vector.
  ASSERT_EQ(llegados.size(), 1u);
  const Json& m = llegados[0];
  EXPECT_EQ(texto(m, "asunto"), "Reporte de la lavandería");
  EXPECT_EQ(texto(m, "de_nombre"), "Lavandería Bruvela");
  EXPECT_EQ(texto(m, "de_direccion"), "lavanderia@ejemplo.mx");
  // The From header and the envelope sender travel separately in SMTP and could differ, so both
  // are checked against the account address.
  EXPECT_EQ(texto(m, "mail_from"), "lavanderia@ejemplo.mx");
  EXPECT_EQ(m.at("rcpt_tos"), Json::array({"gerencia@ejemplo.mx"}));
  EXPECT_EQ(texto(m, "texto"), "Te comparto el reporte adjunto en PDF.\nSaludos, Ñoño.");
  ASSERT_EQ(m.at("adjuntos").size(), 1u);
  const Json& a = m.at("adjuntos")[0];
  EXPECT_EQ(texto(a, "nombre"), "reporte_20261226_1930.pdf");
  EXPECT_EQ(texto(a, "tipo"), "application/pdf");
  EXPECT_EQ(texto(a, "sha256"), sha256(pdf));
  // Llegó cifrado, tras iniciar sesión, con fecha e identificador, y todo lo no ASCII codificado.
  EXPECT_TRUE(m.at("tls").get<bool>());
  EXPECT_EQ(texto(m, "usuario"), "lavanderia@ejemplo.mx");
  EXPECT_TRUE(m.at("fecha").get<bool>());
  // The identifier must end in the domain of the sending address, here ejemplo.mx, and not in the
  // name of the machine that runs the program.
  EXPECT_TRUE(QString::fromStdString(texto(m, "message_id")).endsWith(QStringLiteral("@ejemplo.mx>")))
      << texto(m, "message_id");
  EXPECT_TRUE(m.at("crudo_ascii").get<bool>());
}

// Varias direcciones separadas por comas o puntos y comas: el mensaje llega a todas, una vez a cada una.
TEST(Correo, VariosDestinatariosRecibenTodos) {
  ServidorSmtp servidor;
  ASSERT_TRUE(servidor.listo());
  struct Caso {
    QString destinatario;
    Json esperados;
  };
  // The second list ends in a separator, which leaves a blank piece that must be dropped. In the
  // third, the addresses differ only in one capital letter: they count as the same one, and the
  // first spelling is kept.
  const std::vector<Caso> casos{
      {"gerencia@ejemplo.mx, socia@ejemplo.mx", Json::array({"gerencia@ejemplo.mx", "socia@ejemplo.mx"})},
      {" gerencia@ejemplo.mx;socia@ejemplo.mx ; ", Json::array({"gerencia@ejemplo.mx", "socia@ejemplo.mx"})},
      {"gerencia@ejemplo.mx, Gerencia@ejemplo.mx", Json::array({"gerencia@ejemplo.mx"})},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.destinatario.toStdString());
    // All cases share one server and its messages pile up, so the count is relative. The second
    // case starts with 1 message and must end with 2, which also shows that two recipients do not
    // turn into two messages.
    const std::size_t antes = servidor.mensajes().size();
    const correo::Resultado r =
        correo::enviar_correo(servidor.cuenta(), c.destinatario, QStringLiteral("Reporte"), QStringLiteral("Hola"),
                              std::nullopt, std::nullopt, de_confianza(servidor));
    ASSERT_TRUE(r.exito) << r.mensaje.toStdString();
    const std::vector<Json> llegados = servidor.mensajes();
    ASSERT_EQ(llegados.size(), antes + 1);
    EXPECT_EQ(llegados.back().at("rcpt_tos"), c.esperados);
  }
}

// Lo que cambia con el remitente y el adjunto: cada caso es un mensaje al mismo servidor.
TEST(Correo, RemitenteYAdjuntoSegunLoQueSeDa) {
  ServidorSmtp servidor;
  ASSERT_TRUE(servidor.listo());
  struct Caso {
    const char* que;
    QString remitente;
    std::optional<QByteArray> datos;
    std::optional<QString> nombre;
    std::string de_cabecera;                  // From tal como lo lee Python
    std::optional<std::string> nombre_leido;  // nada: sin adjunto
  };
  const QByteArray pdf = pdf_de_prueba();
  // The last two cases cover half-given attachments. Data without a name goes out as reporte.pdf,
  // while a name without data adds nothing, so "ignorado.pdf" must not appear anywhere in the
  // result.
  const std::vector<Caso> casos{
      {"sin nombre de remitente", QString(), pdf, QStringLiteral("r.pdf"), "lavanderia@ejemplo.mx", "r.pdf"},
      {"remitente con acento y archivo con acentos", QStringLiteral("José Ñúñez"), pdf,
       QStringLiteral("Reporte de la lavandería — diciembre.pdf"), "José Ñúñez <lavanderia@ejemplo.mx>",
       "Reporte de la lavandería — diciembre.pdf"},
      {"adjunto sin nombre", QStringLiteral("Caja 1"), pdf, std::nullopt, "Caja 1 <lavanderia@ejemplo.mx>",
       "reporte.pdf"},
      {"sin adjunto", QStringLiteral("Caja 1"), std::nullopt, QStringLiteral("ignorado.pdf"),
       "Caja 1 <lavanderia@ejemplo.mx>", std::nullopt},
  };
  for (const Caso& c : casos) {
    // The account is copied afresh in each round, so the sender name is the only account setting
    // that changes from case to case.
    Json cuenta = servidor.cuenta();
    cuenta["remitente"] = c.remitente.toStdString();
    const correo::Resultado r =
        correo::enviar_correo(cuenta, QStringLiteral("ana@ejemplo.mx"), QStringLiteral("Corte del día"),
                              QStringLiteral("Hola"), c.datos, c.nombre, de_confianza(servidor));
    ASSERT_TRUE(r.exito) << c.que << ": " << r.mensaje.toStdString();
  }
  // Messages are read once, after the loop. Sends run one after another, so message i belongs to
  // case i; the size check must come first because the next loop indexes both lists together.
  const std::vector<Json> llegados = servidor.mensajes();
  ASSERT_EQ(llegados.size(), casos.size());
  for (size_t i = 0; i < casos.size(); ++i) {
    const Caso& c = casos[i];
    const Json& m = llegados[i];
    EXPECT_EQ(texto(m, "de_cabecera"), c.de_cabecera) << c.que;
    EXPECT_TRUE(m.at("crudo_ascii").get<bool>()) << c.que;
    if (c.nombre_leido) {
      ASSERT_EQ(m.at("adjuntos").size(), 1u) << c.que;
      EXPECT_EQ(texto(m.at("adjuntos")[0], "nombre"), *c.nombre_leido) << c.que;
      EXPECT_EQ(texto(m.at("adjuntos")[0], "sha256"), sha256(pdf)) << c.que;
    } else {
      // With no data the message has to be a single plain text part. Looking only for a missing
      // attachment would not notice an empty extra part.
      EXPECT_EQ(m.at("partes"), Json::array({"text/plain"})) << c.que;
    }
  }
  // Lo no ASCII va en palabras codificadas (RFC 2047) y el nombre del archivo como parámetro
  // extendido (RFC 2231).
  const auto crudas = [](const Json& lista) {
    QStringList l;
    for (const Json& c : lista) l << QString::fromStdString(c.get<std::string>());
    return l.join(QLatin1Char('\n'));
  };
  // Index 1 is the case with accents in both the sender and the file name, the one that needs both
  // kinds of encoding.
  const QString cabeceras = crudas(llegados[1].at("cabeceras_crudas"));
  EXPECT_TRUE(cabeceras.contains(QStringLiteral("From: =?utf-8?"), Qt::CaseInsensitive)) << cabeceras.toStdString();
  // Only the word that needs it is encoded: "Corte del " stays readable and the encoded word
  // starts at "día".
  EXPECT_TRUE(cabeceras.contains(QStringLiteral("Subject: Corte del =?utf-8?"), Qt::CaseInsensitive))
      << cabeceras.toStdString();
  const QString del_adjunto = crudas(llegados[1].at("adjuntos")[0].at("cabeceras_crudas"));
  // RFC 2231 lets a long value be split into numbered pieces, so the pattern takes both filename*=
  // and filename*0*=. Spaces appear as %20 and "í" as its two UTF-8 bytes, %C3%AD. The pattern
  // stops at "lavandería" because a later piece may begin after it.
  EXPECT_TRUE(del_adjunto.contains(
      QRegularExpression(QStringLiteral("filename\\*(0\\*)?=utf-8''Reporte%20de%20la%20lavander%C3%ADa"),
                         QRegularExpression::CaseInsensitiveOption)))
      << del_adjunto.toStdString();
}

TEST(Correo, ProbarConexionEntraYSaleSinMandarNada) {
  ServidorSmtp servidor;
  ASSERT_TRUE(servidor.listo());
  const correo::Resultado r = correo::probar_conexion(servidor.cuenta(), de_confianza(servidor));
  EXPECT_TRUE(r.exito) << r.mensaje.toStdString();
  EXPECT_EQ(r.mensaje.toStdString(),
            QString(QStringLiteral("Conexión exitosa: las credenciales son válidas.")).toStdString());
  const QStringList eventos = servidor.eventos();
  // Exactly one event is allowed: the login, accepted and under TLS. A MAIL event would mean that
  // the connection test had begun to send something.
  ASSERT_EQ(eventos.size(), 1) << eventos.join(" | ").toStdString();
  EXPECT_TRUE(eventos[0].startsWith("AUTH ") && eventos[0].endsWith(" ok tls")) << eventos[0].toStdString();
  EXPECT_TRUE(servidor.mensajes().empty());
}

TEST(Correo, UnaContrasenaEquivocadaNuncaPasaPorBuena) {
  ServidorSmtp servidor;
  ASSERT_TRUE(servidor.listo());
  // Each wrong password goes through both the connection test and a real send. The reason must be
  // the same in both, with only the prefix changing.
  for (const QString& mala : {QStringLiteral("otra"), QStringLiteral("abcd efgh ijkl mnop")}) {  // sin el espacio final
    Json cuenta = servidor.cuenta();
    cuenta["contrasena"] = mala.toStdString();
    const correo::Resultado p = correo::probar_conexion(cuenta, de_confianza(servidor));
    EXPECT_FALSE(p.exito);
    EXPECT_EQ(p.mensaje.toStdString(),
              QString(FALLA_PRUEBA + QStringLiteral("el servidor rechazó el usuario o la contraseña.")).toStdString());
    const correo::Resultado e =
        correo::enviar_correo(cuenta, QStringLiteral("ana@ejemplo.mx"), QStringLiteral("x"), QStringLiteral("y"),
                              pdf_de_prueba(), std::nullopt, de_confianza(servidor));
    EXPECT_FALSE(e.exito);
    EXPECT_EQ(e.mensaje.toStdString(),
              QString(FALLA_ENVIO + QStringLiteral("el servidor rechazó el usuario o la contraseña.")).toStdString());
  }
  // A refused login may leave its own event, so the log is not required to be empty. What must not
  // appear is a MAIL, which would show the client going on after the refusal.
  for (const QString& ev : servidor.eventos()) EXPECT_FALSE(ev.startsWith("MAIL")) << ev.toStdString();
  EXPECT_TRUE(servidor.mensajes().empty());
}

// Sin AUTH libvmime podría seguir sin iniciar sesión: la contraseña quedaría "válida" sin haberse
// probado y el correo saldría por un servidor que no es la cuenta.
TEST(Correo, UnServidorQueNoOfreceInicioDeSesionSeRechaza) {
  // The refusal must not depend on encryption. With tls set to false the expected reason is still
  // the missing AUTH, not the missing STARTTLS.
  for (const bool tls : {true, false}) {
    ServidorSmtp::Opciones o;
    o.ofrece_auth = false;
    o.starttls = tls;
    ServidorSmtp servidor(o);
    ASSERT_TRUE(servidor.listo());
    const correo::Resultado p = correo::probar_conexion(servidor.cuenta(), de_confianza(servidor));
    EXPECT_FALSE(p.exito) << "tls " << tls;
    EXPECT_EQ(p.mensaje.toStdString(), QString(FALLA_PRUEBA + SIN_AUTH).toStdString()) << "tls " << tls;
    const correo::Resultado e =
        correo::enviar_correo(servidor.cuenta(), QStringLiteral("ana@ejemplo.mx"), QStringLiteral("x"),
                              QStringLiteral("y"), pdf_de_prueba(), std::nullopt, de_confianza(servidor));
    EXPECT_FALSE(e.exito) << "tls " << tls;
    EXPECT_EQ(e.mensaje.toStdString(), QString(FALLA_ENVIO + SIN_AUTH).toStdString()) << "tls " << tls;
    // An empty log means that no login was tried and no message was begun, in either operation.
    EXPECT_TRUE(servidor.eventos().isEmpty()) << servidor.eventos().join(" | ").toStdString();
    EXPECT_TRUE(servidor.mensajes().empty());
  }
}

// Un certificado que no es del servidor escrito, o de una autoridad que no es de confianza, corta
// antes de mandar la contraseña.
TEST(Correo, ElCertificadoSeRevisaContraElServidorYLaConfianza) {
  // What the certificate claims (nombres), what the account asks for (host) and whether the
  // authority is known (con_ca) vary separately, so each case breaks one condition and gets its
  // own reason.
  struct Caso {
    const char* que;
    QString nombres;
    QString host;
    bool con_ca;
    QString motivo;
  };
  const std::vector<Caso> casos{
      {"a nombre de otro", "DNS:otro.ejemplo.mx", "127.0.0.1", true,
       "el certificado del servidor no es de «127.0.0.1», así que no se le mandó la contraseña."},
      {"solo para la IP, pedido por nombre", "IP:127.0.0.1", "localhost", true,
       "el certificado del servidor no es de «localhost», así que no se le mandó la contraseña."},
      {"autoridad desconocida", "IP:127.0.0.1", "127.0.0.1", false,
       "el certificado del servidor no es de confianza (unable to get local issuer certificate)."},
  };
  for (const Caso& c : casos) {
    ServidorSmtp::Opciones o;
    o.nombres_certificado = c.nombres;
    // The certificate is made from the options given at construction, so each case needs a server
    // of its own.
    ServidorSmtp servidor(o);
    ASSERT_TRUE(servidor.listo()) << c.que;
    const correo::Opciones opciones = c.con_ca ? de_confianza(servidor) : correo::Opciones{};
    const correo::Resultado p = correo::probar_conexion(servidor.cuenta(c.host), opciones);
    EXPECT_FALSE(p.exito) << c.que;
    EXPECT_EQ(p.mensaje.toStdString(), QString(FALLA_PRUEBA + c.motivo).toStdString()) << c.que;
    const correo::Resultado e =
        correo::enviar_correo(servidor.cuenta(c.host), QStringLiteral("ana@ejemplo.mx"), QStringLiteral("x"),
                              QStringLiteral("y"), std::nullopt, std::nullopt, opciones);
    EXPECT_FALSE(e.exito) << c.que;
    EXPECT_EQ(e.mensaje.toStdString(), QString(FALLA_ENVIO + c.motivo).toStdString()) << c.que;
    // No AUTH event may appear: the certificate is judged before the login, so the password stays
    // on this side.
    EXPECT_TRUE(servidor.eventos().isEmpty()) << c.que << ": " << servidor.eventos().join(" | ").toStdString();
  }
}

// Sin autoridad propia manda la confianza del sistema: en Linux, los lugares de OpenSSL, que aquí se
// apuntan con SSL_CERT_FILE y SSL_CERT_DIR a la autoridad del servidor o a la de otro.
class VariablesDeEntorno {
 public:
  // Sets the variables for as long as the object lives and puts the earlier values back on
  // destruction. The environment belongs to the whole process, so without the restore one test
  // would change the trust of those that run later. Each name should appear once in the list,
  // because values are restored in the order they were saved.
  explicit VariablesDeEntorno(std::initializer_list<std::pair<const char*, QByteArray>> valores) {
    for (const auto& [nombre, valor] : valores) {
      // The old state must be saved before qputenv overwrites it. Whether the variable existed is
      // kept apart because qgetenv returns an empty array both for an unset variable and for an
      // empty one.
      antes_.push_back({nombre, qEnvironmentVariableIsSet(nombre), qgetenv(nombre)});
      qputenv(nombre, valor);
    }
  }
  ~VariablesDeEntorno() {
    // A variable that did not exist is removed rather than left empty, since a program can tell
    // the two states apart.
    for (const auto& a : antes_) a.habia ? (void)qputenv(a.nombre, a.valor) : (void)qunsetenv(a.nombre);
  }

 private:
  struct Antes {
    // Only the pointer is kept, so the name must outlive the object; the string literals used by
    // the test do.
    const char* nombre;
    bool habia;
    QByteArray valor;
  };
  std::vector<Antes> antes_;
};

TEST(Correo, SinAutoridadPropiaElCertificadoSeRevisaContraLasRaicesDelSistema) {
  ServidorSmtp servidor;
  // This second server is never contacted. It only supplies an authority that did not sign the
  // certificate of the first.
  ServidorSmtp otro;
  ASSERT_TRUE(servidor.listo());
  ASSERT_TRUE(otro.listo());
  // An empty directory for SSL_CERT_DIR keeps the certificates installed on the machine out of the
  // check, so the result depends only on the file of each case.
  QTemporaryDir vacia;
  ASSERT_TRUE(vacia.isValid());
  const QString no_confiable = QStringLiteral("el certificado del servidor no es de confianza ");
  struct Caso {
    const char* que;
    QString raices;
    QString motivo;  // vacío: entra y manda
  };
  // The two failures differ for a reason. An authority with the same name is found as issuer, but
  // its key does not match the signature; with no root at all the issuer is not even found. The
  // file in the last case does not exist.
  const std::vector<Caso> casos{
      {"su autoridad entre las del sistema", servidor.archivo_ca(), {}},
      {"otra autoridad con el mismo nombre", otro.archivo_ca(),
       no_confiable + QStringLiteral("(certificate signature failure).")},
      {"ninguna raíz", QDir(vacia.path()).filePath(QStringLiteral("no_existe.pem")),
       no_confiable + QStringLiteral("(unable to get local issuer certificate).")},
  };
  for (const Caso& c : casos) {
    // The object needs a name to last until the end of the round. An unnamed temporary would
    // restore the variables at the end of this statement, before the connections below.
    const VariablesDeEntorno entorno{{"SSL_CERT_FILE", QFile::encodeName(c.raices)},
                                     {"SSL_CERT_DIR", QFile::encodeName(vacia.path())}};
    const correo::Resultado p = correo::probar_conexion(servidor.cuenta());
    const correo::Resultado e = correo::enviar_correo(servidor.cuenta(), QStringLiteral("ana@ejemplo.mx"),
                                                      QStringLiteral("x"), QStringLiteral("y"));
    // An empty motivo stands for success, so the same field decides the expected result and
    // whether there are texts to compare.
    EXPECT_EQ(p.exito, c.motivo.isEmpty()) << c.que << ": " << p.mensaje.toStdString();
    EXPECT_EQ(e.exito, c.motivo.isEmpty()) << c.que << ": " << e.mensaje.toStdString();
    if (!c.motivo.isEmpty()) {
      EXPECT_EQ(p.mensaje.toStdString(), QString(FALLA_PRUEBA + c.motivo).toStdString()) << c.que;
      EXPECT_EQ(e.mensaje.toStdString(), QString(FALLA_ENVIO + c.motivo).toStdString()) << c.que;
    }
  }
  // Solo el caso de confianza entró y mandó; los otros cortaron antes de la contraseña.
  const QStringList eventos = servidor.eventos();
  // The two logins come from the first case: one from probar_conexion and one from enviar_correo.
  // Only the second leaves a message, hence the 1 below.
  EXPECT_EQ(eventos.filter(QStringLiteral("AUTH ")).size(), 2) << eventos.join(" | ").toStdString();
  EXPECT_EQ(servidor.mensajes().size(), 1u);
}

TEST(Correo, ConTlsPedidoUnServidorSinStarttlsNoRecibeLaContrasena) {
  // This server takes logins without encryption, so the missing STARTTLS is the only obstacle. A
  // client that quietly fell back to plain text would get in and leave an AUTH event.
  ServidorSmtp::Opciones o;
  o.starttls = false;
  o.auth_sin_tls = true;
  ServidorSmtp servidor(o);
  ASSERT_TRUE(servidor.listo());
  Json cuenta = servidor.cuenta();
  cuenta["usar_tls"] = true;
  const correo::Resultado p = correo::probar_conexion(cuenta, de_confianza(servidor));
  EXPECT_FALSE(p.exito);
  EXPECT_TRUE(p.mensaje.startsWith(FALLA_PRUEBA + QStringLiteral("el servidor no acepta STARTTLS")))
      << p.mensaje.toStdString();
  EXPECT_TRUE(servidor.eventos().isEmpty()) << servidor.eventos().join(" | ").toStdString();

  // Sin TLS, por elección del usuario, la sesión y el mensaje van por la conexión en claro.
  cuenta["usar_tls"] = false;
  // No authority is passed because without TLS there is no certificate to check. It is the same
  // server as before, so the single message counted below can only come from this send.
  const correo::Resultado e = correo::enviar_correo(cuenta, QStringLiteral("ana@ejemplo.mx"), QStringLiteral("x"),
                                                    QStringLiteral("y"), std::nullopt, std::nullopt);
  ASSERT_TRUE(e.exito) << e.mensaje.toStdString();
  ASSERT_EQ(servidor.mensajes().size(), 1u);
  EXPECT_FALSE(servidor.mensajes()[0].at("tls").get<bool>());
  EXPECT_EQ(texto(servidor.mensajes()[0], "usuario"), "lavanderia@ejemplo.mx");
}

TEST(Correo, UnSaltoDeLineaEnDestinatarioAsuntoOAdjuntoNoSaleNiConecta) {
  ServidorSmtp servidor;
  ASSERT_TRUE(servidor.listo());
  struct Caso {
    QString destinatario, asunto, nombre, motivo;
  };
  // A line break ends an SMTP command or a header, and what follows would be read as a new one.
  // The other cases are malformed addresses: one bad address refuses the whole list, even when the
  // first is good, and a list with only separators has no text to quote, so its message names
  // none.
  const std::vector<Caso> casos{
      {"ana@ejemplo.mx\r\nRCPT TO:<otro@ejemplo.mx>", "Reporte", "r.pdf", "el destinatario trae un salto de línea."},
      {"ana@ejemplo.mx", "Reporte\nBcc: otro@ejemplo.mx", "r.pdf", "el asunto trae un salto de línea."},
      {"ana@ejemplo.mx", "Reporte", "r.pdf\r\nContent-Type: text/html",
       "el nombre del adjunto trae un salto de línea."},
      {"sin arroba", "Reporte", "r.pdf", "el destinatario «sin arroba» no es un correo válido."},
      {"ana@ejemplo.mx, sin arroba", "Reporte", "r.pdf", "el destinatario «sin arroba» no es un correo válido."},
      {"ana@ejemplo.mx c@d.mx", "Reporte", "r.pdf", "el destinatario «ana@ejemplo.mx c@d.mx» no es un correo válido."},
      {"Ana <ana@ejemplo.mx>", "Reporte", "r.pdf", "el destinatario «Ana <ana@ejemplo.mx>» no es un correo válido."},
      {" , ;", "Reporte", "r.pdf", "el destinatario no es un correo válido."},
  };
  for (const Caso& c : casos) {
    const correo::Resultado r =
        correo::enviar_correo(servidor.cuenta(), c.destinatario, c.asunto, QStringLiteral("Hola"), pdf_de_prueba(),
                              c.nombre, de_confianza(servidor));
    EXPECT_FALSE(r.exito);
    EXPECT_EQ(r.mensaje.toStdString(), QString(FALLA_ENVIO + c.motivo).toStdString());
  }
  // The server was ready and the account valid, so an empty log shows that the text was refused
  // before any login.
  EXPECT_TRUE(servidor.eventos().isEmpty());
  EXPECT_TRUE(servidor.mensajes().empty());
}

TEST(Correo, UnaCuentaIncompletaOSinServidorFallaConSuMotivo) {
  struct Caso {
    Json cuenta;
    QString motivo;
  };
  // Each account has one defect. The third has no port either, yet the reason names only the
  // password, so a missing port is not an error. In the fourth, \r\n is a JSON escape inside a raw
  // string: the parser turns it into a real line break.
  const std::vector<Caso> casos{
      {Json::parse(R"({"usuario":"a@b.mx","contrasena":"x"})"), "falta el servidor SMTP."},
      {Json::parse(R"({"host":"127.0.0.1","puerto":70000,"usuario":"a@b.mx","contrasena":"x"})"),
       "el puerto debe ir de 1 a 65535."},
      {Json::parse(R"({"host":"127.0.0.1","usuario":"a@b.mx","contrasena":""})"), "falta la contraseña."},
      {Json::parse(R"({"host":"127.0.0.1","usuario":"a@b.mx","remitente":"Caja\r\nBcc: x@y.mx","contrasena":"x"})"),
       "la configuración de correo trae saltos de línea."},
  };
  for (const Caso& c : casos) {
    const correo::Resultado r = correo::probar_conexion(c.cuenta);
    EXPECT_FALSE(r.exito);
    EXPECT_EQ(r.mensaje.toStdString(), QString(FALLA_PRUEBA + c.motivo).toStdString());
  }
  // Un puerto donde nadie escucha: la falla dice a dónde no se llegó.
  const correo::Resultado r =
      correo::probar_conexion(Json::parse(R"({"host":"127.0.0.1","puerto":1,"usuario":"a@b.mx","contrasena":"x"})"));
  EXPECT_FALSE(r.exito);
  // Only the beginning is compared: the host and port must be named, and the test leaves the rest
  // of the text open.
  EXPECT_TRUE(r.mensaje.startsWith(FALLA_PRUEBA + QStringLiteral("no se pudo hablar con 127.0.0.1:1")))
      << r.mensaje.toStdString();
}

// Un servidor que acepta la conexión y nunca saluda no deja la ventana colgada: se corta a los 15 s.
TEST(Correo, UnServidorMudoSeCortaConSuPlazo) {
  // The system completes the connection for a listening socket even if accept is never called. The
  // client therefore connects and then waits for a greeting that does not come, which is different
  // from a refused connection.
  const int escucha = ::socket(AF_INET, SOCK_STREAM, 0);
  ASSERT_GE(escucha, 0);
  // Zeroing the structure leaves the port at 0, which asks the system for a free one. The real
  // number is known only after bind, so getsockname has to come later.
  sockaddr_in dir{};
  dir.sin_family = AF_INET;
  dir.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t largo = sizeof dir;
  ASSERT_EQ(::bind(escucha, reinterpret_cast<sockaddr*>(&dir), sizeof dir), 0);
  ASSERT_EQ(::listen(escucha, 4), 0);  // la conexión queda en la cola: nadie contesta
  ASSERT_EQ(::getsockname(escucha, reinterpret_cast<sockaddr*>(&dir), &largo), 0);
  const int puerto = ntohs(dir.sin_port);
  // A steady clock is used because a change of the system time during the wait would distort the
  // measure.
  const auto inicio = std::chrono::steady_clock::now();
  const correo::Resultado r = correo::probar_conexion(
      Json{{"host", "127.0.0.1"}, {"puerto", puerto}, {"usuario", "a@b.mx"}, {"contrasena", "x"}});
  const auto segundos =
      std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - inicio).count();
  ::close(escucha);
  EXPECT_FALSE(r.exito);
  EXPECT_EQ(r.mensaje.toStdString(),
            QStringLiteral("No se pudo conectar: el servidor 127.0.0.1:%1 tardó demasiado en responder.")
                .arg(puerto)
                .toStdString());
  // The cast drops fractions, so a wait of 14.9 s counts as 14; that is the reason for the -1.
  // With a limit of 15 s, results from 14 to 25 pass, which leaves room for a slow machine.
  EXPECT_GE(segundos, correo::SEGUNDOS_PRUEBA - 1);
  EXPECT_LE(segundos, correo::SEGUNDOS_PRUEBA + 10);
}
