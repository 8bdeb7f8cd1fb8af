#include "movil/movil.h"

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/udp.hpp>

#include <QCryptographicHash>
#include <QMessageAuthenticationCode>
#include <stdexcept>
#include <string>

#include "nucleo/claves_config.h"
#include "nucleo/database.h"
#include "nucleo/fila.h"
#include "nucleo/seguridad.h"

namespace bruvela::movil {

namespace {

constexpr int BYTES_DE_CLAVE = 24;
constexpr int BYTES_DE_SAL = 16;
const QString IP_LOCAL = QStringLiteral("127.0.0.1");

QByteArray llave_fernet(const QString& llave) {
  // A malformed key is a mistake of the calling code, not of the phone, so it raises
  // std::invalid_argument and not ErrorSobre.
  auto b = fernet::leer_llave(llave);
  if (!b) throw std::invalid_argument("la llave del sobre no es una llave Fernet");
  return *b;
}

void guardar_vinculaciones(Database& db, const std::vector<Vinculacion>& lista) {
  Json j = Json::array();
  for (const Vinculacion& v : lista)
    j.push_back(
        Json{{"empleado_id", v.empleado_id}, {"usuario", v.usuario.toStdString()}, {"sal", v.sal.toStdString()}});
  db.set_config(CLAVE_VINCULACIONES_MOVIL, QString::fromStdString(escribir_json(j)));
}

ErrorSobre volver_a_escanear() { return ErrorSobre(VOLVER_A_ESCANEAR); }

// La carga del sobre, tras revisar su forma; ErrorSobre con la oración del primer problema.
const std::string& carga_del_sobre(const Json& sobre) {
  if (!sobre.is_object() || !sobre.contains("carga") || !sobre.at("carga").is_string())
    throw ErrorSobre(QStringLiteral("Eso no es un sobre de %1.").arg(NOMBRE_APP));
  std::string kdf;
  if (sobre.contains("cifrado")) {
    const Json& cifrado = sobre.at("cifrado");
    if (cifrado.is_object() && cifrado.contains("kdf") && cifrado.at("kdf").is_string())
      kdf = cifrado.at("kdf").get<std::string>();
  }
  if (QString::fromStdString(kdf) != KDF_SESION)
    throw ErrorSobre(QStringLiteral("Ese sobre no es de esta vinculación."));
  const std::string& carga = sobre.at("carga").get_ref<const std::string&>();
  // Cualquier falla del token dice lo mismo: lo que el teléfono puede hacer es volver a escanear.
  for (char c : carga)
    if (static_cast<unsigned char>(c) >= 0x80) throw volver_a_escanear();
  return carga;
}

// Lo que venía sellado, leído con el tope de anidamiento; un número que no cabe queda marcado y lo
// decide la operación que lo trae.
Json datos_del_claro(const QByteArray& claro) {
  FallaJson falla;
  std::optional<Json> datos = leer_json(std::string(claro.constData(), static_cast<std::size_t>(claro.size())),
                                        NumerosFueraDeRango::marcar, &falla);
  if (!datos) {
    if (falla.demasiado_hondo)
      throw ErrorSobre(QStringLiteral("Lo que llegó no se entiende: tiene demasiados niveles anidados."));
    throw ErrorSobre(QStringLiteral("Lo que llegó no se entiende: el JSON falla en el byte %1.").arg(falla.byte));
  }
  if (!datos->is_object()) throw ErrorSobre(QStringLiteral("Lo que llegó no se entiende."));
  return std::move(*datos);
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
  // Con la clave nueva ninguna vinculación anterior abre nada; se olvidan también sus dueños.
  guardar_vinculaciones(db, {});
  return clave;
}

// ----- Un teléfono por dueño -----

std::vector<Vinculacion> vinculaciones(Database& db) {
  std::vector<Vinculacion> r;
  const std::optional<Json> j = leer_json(db.get_config(CLAVE_VINCULACIONES_MOVIL).toStdString());
  if (!j || !j->is_array()) return r;
  for (const Json& v : *j) {
    if (!v.is_object() || !v.contains("empleado_id") || !v.contains("usuario") || !v.contains("sal")) continue;
    const Json& id = v.at("empleado_id");
    const Json& usuario = v.at("usuario");
    const Json& sal = v.at("sal");
    if (!id.is_number_integer() || !usuario.is_string() || !sal.is_string() ||
        sal.get_ref<const std::string&>().empty())
      continue;
    r.push_back({id.get<std::int64_t>(), QString::fromStdString(usuario.get<std::string>()),
                 QString::fromStdString(sal.get<std::string>())});
  }
  return r;
}

QString clave_del_dueno(Database& db, std::int64_t empleado_id) {
  const std::optional<Fila> empleado = db.obtener_empleado(empleado_id);
  if (!empleado) throw ErrorValidacion(QStringLiteral("Ese empleado ya no está en la computadora."));
  const QString usuario = empleado->texto(QStringLiteral("usuario"));
  const QString tienda = clave_de_vinculacion(db);
  std::vector<Vinculacion> lista = vinculaciones(db);
  for (const Vinculacion& v : lista)
    if (v.empleado_id == empleado_id && v.usuario == usuario) return clave_de_la_vinculacion(tienda, v);
  // La de una ficha anterior con el mismo id ya no es de nadie.
  std::erase_if(lista, [&](const Vinculacion& v) { return v.empleado_id == empleado_id; });
  lista.push_back({empleado_id, usuario, fernet::a_base64url(fernet::bytes_al_azar(BYTES_DE_SAL), false)});
  guardar_vinculaciones(db, lista);
  return clave_de_la_vinculacion(tienda, lista.back());
}

QString clave_de_la_vinculacion(const QString& clave_tienda, const Vinculacion& v) {
  const QByteArray mac = QMessageAuthenticationCode::hash(QStringLiteral("vinculacion:%1").arg(v.sal).toUtf8(),
                                                          clave_tienda.toUtf8(), QCryptographicHash::Sha256);
  return fernet::a_base64url(mac.left(BYTES_DE_CLAVE), false);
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
  const QByteArray llave_bytes = llave_fernet(llave);
  const std::string& carga = carga_del_sobre(sobre);
  auto claro = fernet::abrir(QString::fromLatin1(carga.data(), static_cast<qsizetype>(carga.size())), llave_bytes);
  if (!claro) throw volver_a_escanear();
  return datos_del_claro(*claro);
}

SobreAbierto abrir_sobre(Database& db, const Json& sobre) {
  const std::string& carga = carga_del_sobre(sobre);
  const QString token = QString::fromLatin1(carga.data(), static_cast<qsizetype>(carga.size()));
  const QString tienda = clave_de_vinculacion(db);
  for (const Vinculacion& v : vinculaciones(db)) {
    const QString llave = llave_de_sesion(clave_de_la_vinculacion(tienda, v));
    // La firma se revisa antes de descifrar: probar una llave ajena cuesta solo un HMAC.
    if (auto claro = fernet::abrir(token, llave_fernet(llave))) return {datos_del_claro(*claro), v, llave};
  }
  throw volver_a_escanear();
}

}  // namespace bruvela::movil
