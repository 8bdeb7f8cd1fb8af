/*
 * Links the phone to this computer and protects what they exchange. The pairing key is kept in the
 * database configuration and handed over inside the QR text; llave_de_sesion hashes it into the
 * Fernet key that envolver_con_llave and abrir_con_llave take. Renewing the pairing key therefore
 * makes envelopes sealed under the previous one fail to open with the new session key.
 */
#include "movil/movil.h"

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/udp.hpp>

#include <QCryptographicHash>
#include <stdexcept>
#include <string>

#include "nucleo/claves_config.h"
#include "nucleo/database.h"
#include "nucleo/seguridad.h"

namespace bruvela::movil {

namespace {

// A multiple of three, so base64url comes out as exactly 32 characters and dropping the padding
// loses nothing.
constexpr int BYTES_DE_CLAVE = 24;
const QString IP_LOCAL = QStringLiteral("127.0.0.1");

QByteArray llave_fernet(const QString& llave) {
  // A malformed key is a mistake of the calling code, not of the phone, so it raises
  // std::invalid_argument and not ErrorSobre.
  auto b = fernet::leer_llave(llave);
  if (!b) throw std::invalid_argument("la llave del sobre no es una llave Fernet");
  return *b;
}

}  // namespace

// ----- Clave de vinculación -----

QString clave_nueva() { return fernet::a_base64url(fernet::bytes_al_azar(BYTES_DE_CLAVE), false); }

QString clave_de_vinculacion(Database& db) {
  // Una clave guardada en claro por una instalación anterior se lee tal cual.
  QString clave = descifrar_texto(db.get_config(CLAVE_VINCULACION_MOVIL));
  // This read can therefore write: with no key stored, asking for it creates and saves one.
  if (clave.isEmpty()) return renovar_clave_de_vinculacion(db);
  return clave;
}

QString renovar_clave_de_vinculacion(Database& db) {
  QString clave = clave_nueva();
  // Si no se puede proteger, la excepción sale antes de guardar: la clave anterior sigue en pie.
  QString protegida = cifrar_texto(clave);
  db.set_config(CLAVE_VINCULACION_MOVIL, protegida);
  return clave;
}

// ----- Texto del código QR -----

QString ip_de_la_red(const QString& sonda) {
  namespace ip = boost::asio::ip;
  // The error_code overloads keep network failures from throwing; each one becomes the loopback
  // address. A sonda that is not a literal IPv4 address ends the same way, since names are not
  // resolved.
  boost::system::error_code ec;
  const ip::address_v4 destino = ip::make_address_v4(sonda.toStdString(), ec);
  if (ec) return IP_LOCAL;
  boost::asio::io_context io;
  ip::udp::socket s(io);
  s.open(ip::udp::v4(), ec);
  if (ec) return IP_LOCAL;
  // Conectar un socket de datagramas solo elige la ruta: no manda nada.
  s.connect(ip::udp::endpoint(destino, 80), ec);
  ip::udp::endpoint local;
  if (!ec) local = s.local_endpoint(ec);
  // Closing gets its own error code so that it does not overwrite the result of connect and
  // local_endpoint, which is checked next.
  boost::system::error_code al_cerrar;
  s.close(al_cerrar);
  if (ec || local.address().is_unspecified()) return IP_LOCAL;
  return QString::fromStdString(local.address().to_string());
}

QString texto_de_vinculacion(const QString& negocio, const QString& clave, const OpcionesVinculacion& opciones) {
  Json j;
  j["app"] = APP.toStdString();
  j["v"] = VERSION_PROTOCOLO;
  j["ip"] = (opciones.ip ? *opciones.ip : ip_de_la_red()).toStdString();
  j["puerto"] = opciones.puerto.value_or(PUERTO);
  j["negocio"] = negocio.toStdString();
  j["clave"] = clave.toStdString();
  const QString usuario = opciones.usuario.trimmed();
  // The owner falls back to the user: a blank dueno with usuario " ana " sends "ana" in both. If
  // both are blank, neither key is written.
  QString dueno = opciones.dueno.trimmed();
  if (dueno.isEmpty()) dueno = usuario;
  if (!dueno.isEmpty()) j["dueno"] = dueno.toStdString();
  if (!usuario.isEmpty()) j["usuario"] = usuario.toStdString();
  // El lector de QR del teléfono no siempre entiende UTF-8: todo lo que no es ASCII va escapado.
  return QString::fromLatin1(escribir_json(j, FormatoJson{true, false, ",", ":"}));
}

// ----- Sobre sellado -----

QString llave_de_sesion(const QString& clave) {
  // SHA-256 also accepts empty input, so without this check a missing pairing key would still give
  // a well-formed session key.
  if (clave.isEmpty()) throw ErrorValidacion(QStringLiteral("Hace falta la clave de la vinculación."));
  return fernet::a_base64url(QCryptographicHash::hash(clave.toUtf8(), QCryptographicHash::Sha256), true);
}

Json envolver_con_llave(const QString& tipo, const Json& datos, const QString& llave, const fernet::Origen& origen) {
  // Only datos goes into the token; tipo, version and cifrado stay readable outside it.
  const std::string claro = json_canonico(datos);
  Json sobre;
  sobre["tipo"] = tipo.toStdString();
  sobre["version"] = VERSION_PROTOCOLO;
  sobre["cifrado"] = Json{{"kdf", KDF_SESION.toStdString()}};
  sobre["carga"] =
      fernet::sellar(QByteArray(claro.data(), static_cast<qsizetype>(claro.size())), llave_fernet(llave), origen)
          .toStdString();
  return sobre;
}

Json abrir_con_llave(const Json& sobre, const QString& llave) {
  // The key is decoded first, so a bad key is reported as such whatever the envelope holds.
  const QByteArray llave_bytes = llave_fernet(llave);
  if (!sobre.is_object() || !sobre.contains("carga") || !sobre.at("carga").is_string())
    throw ErrorSobre(QStringLiteral("Eso no es un sobre de %1.").arg(NOMBRE_APP));

  // A missing or oddly typed kdf leaves this empty, which fails the comparison below like any
  // foreign name.
  std::string kdf;
  if (sobre.contains("cifrado")) {
    const Json& cifrado = sobre.at("cifrado");
    if (cifrado.is_object() && cifrado.contains("kdf") && cifrado.at("kdf").is_string())
      kdf = cifrado.at("kdf").get<std::string>();
  }
  if (QString::fromStdString(kdf) != KDF_SESION)
    throw ErrorSobre(QStringLiteral("Ese sobre no es de esta vinculación."));

  // Cualquier falla del token dice lo mismo: lo que el teléfono puede hacer es volver a escanear.
  const auto volver_a_escanear = [] {
    return ErrorSobre(
        QStringLiteral("Este teléfono no está vinculado con esta computadora, o la vinculación se renovó. "
                       "Vuelve a escanear el código."));
  };
  const std::string& carga = sobre.at("carga").get_ref<const std::string&>();
  // A Fernet token is plain ASCII. Other bytes are refused here because fromLatin1 would turn each
  // one into a character instead of reporting it.
  for (char c : carga)
    if (static_cast<unsigned char>(c) >= 0x80) throw volver_a_escanear();
  auto claro = fernet::abrir(QString::fromLatin1(carga.data(), static_cast<qsizetype>(carga.size())), llave_bytes);
  if (!claro) throw volver_a_escanear();

  Json datos;
  try {
    // The signature has already matched, so a failure from here on is about the content. Scanning
    // again would not help, hence the different message.
    datos = Json::parse(claro->constBegin(), claro->constEnd());
  } catch (const Json::parse_error& e) {
    throw ErrorSobre(QStringLiteral("Lo que llegó no se entiende: el JSON falla en el byte %1.").arg(e.byte));
  }
  // Valid JSON such as [1] or 5 parses but is refused, so callers can look up keys directly.
  if (!datos.is_object()) throw ErrorSobre(QStringLiteral("Lo que llegó no se entiende."));
  return datos;
}

}  // namespace bruvela::movil
