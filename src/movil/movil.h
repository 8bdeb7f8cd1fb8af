#pragma once

// El enlace con la app del teléfono: la clave de vinculación, el texto del código QR y el sobre
// sellado en que viaja todo lo que va y viene. La foto del negocio está en movil/foto.h.

#include <cstdint>
#include <optional>
#include <vector>

#include <QString>

#include "movil/fernet.h"
#include "nucleo/errores.h"
#include "nucleo/json.h"

namespace bruvela {
class Database;
}

namespace bruvela::movil {

// El nombre de la app, también en los mensajes que ve quien la usa.
inline const QString NOMBRE_APP = QStringLiteral("Bruvela Móvil");
// Identificador de la app en el texto del QR.
inline const QString APP = QStringLiteral("bruvela-movil");
inline constexpr int VERSION_PROTOCOLO = 1;
inline constexpr int PUERTO = 45468;
// Cómo sale la llave del sobre de la clave de vinculación (sin estirar: cada sincronización es inmediata).
inline const QString KDF_SESION = QStringLiteral("sha256-directo");

// Tipos de sobre.
inline const QString TIPO_PEDIDO = QStringLiteral("movil_pedido");
inline const QString TIPO_FOTO = QStringLiteral("movil_foto");
inline const QString TIPO_BANDEJA = QStringLiteral("movil_bandeja");
inline const QString TIPO_ACUSE = QStringLiteral("movil_acuse");

// Dirección pública con la que se elige la interfaz de red; no se le manda nada.
inline const QString SONDA_IP_POR_OMISION = QStringLiteral("1.1.1.1");

// Lo que se le contesta a un sobre que ninguna vinculación vigente abre.
inline const QString VOLVER_A_ESCANEAR = QStringLiteral(
    "Este teléfono no está vinculado con esta computadora, o la vinculación se renovó. "
    "Vuelve a escanear el código.");

// Un sobre que no se pudo abrir; lleva la oración que se contesta al teléfono.
class ErrorSobre : public ErrorValidacion {
 public:
  using ErrorValidacion::ErrorValidacion;
};

// ----- Clave de vinculación -----

// 24 bytes del azar del sistema en base64url sin relleno: 32 caracteres.
QString clave_nueva();
// La clave guardada, en claro; si no hay ninguna, hace una y la guarda (renovar_clave_de_vinculacion).
QString clave_de_vinculacion(Database& db);
// Hace una clave nueva, la guarda protegida y la devuelve en claro. Si no se puede proteger lanza
// ErrorProteccion, no guarda nada y sigue valiendo la anterior. Desvincula a todos los teléfonos y
// olvida de quién era cada uno.
QString renovar_clave_de_vinculacion(Database& db);

// ----- Un teléfono por dueño -----
// Cada teléfono se vincula a nombre de un empleado: su QR no lleva la clave de la tienda sino una
// derivada de ella y de la sal de la vinculación de ese empleado. Así el servidor sabe quién selló
// cada petición, y con los permisos de quién actúa, sin fiarse de lo que diga la carga.

struct Vinculacion {
  std::int64_t empleado_id = 0;
  // También el usuario: si la ficha se borra y otra toma su id, el teléfono no pasa a la nueva.
  QString usuario;
  QString sal;
};
// Las vinculaciones guardadas; un valor guardado ilegible cuenta como ninguna.
std::vector<Vinculacion> vinculaciones(Database& db);
// La clave que lleva el QR del teléfono de ese empleado. La primera vez hace su vinculación; después
// da la misma, así que sus demás teléfonos siguen vinculados. ErrorValidacion si el empleado no existe.
QString clave_del_dueno(Database& db, std::int64_t empleado_id);
// La clave de una vinculación: HMAC-SHA256 de su sal con la clave de la tienda, 24 bytes en base64url.
QString clave_de_la_vinculacion(const QString& clave_tienda, const Vinculacion& v);

// ----- Texto del código QR -----

// La dirección IPv4 de esta computadora en su red: la local de un socket de datagramas "conectado" a
// `sonda` (no sale ningún paquete). Cualquier falla da "127.0.0.1".
QString ip_de_la_red(const QString& sonda = SONDA_IP_POR_OMISION);

struct OpcionesVinculacion {
  std::optional<QString> ip{};  // sin ella, ip_de_la_red()
  std::optional<int> puerto{};  // sin él, PUERTO
  QString dueno{};              // nombre completo de quien tendrá el teléfono (vacío: su usuario)
  QString usuario{};
};
// JSON compacto en ASCII puro (lo demás como \uXXXX): app, v, ip, puerto, negocio, clave y, si los
// hay, dueno y usuario, en ese orden.
QString texto_de_vinculacion(const QString& negocio, const QString& clave, const OpcionesVinculacion& opciones = {});

// ----- Sobre sellado -----

// La llave Fernet del sobre: SHA-256 de la clave en base64url con relleno (44 caracteres).
// Una clave vacía lanza ErrorValidacion.
QString llave_de_sesion(const QString& clave);
// {tipo, version, cifrado: {kdf}, carga}: la carga es el token Fernet del JSON canónico de `datos`.
Json envolver_con_llave(const QString& tipo, const Json& datos, const QString& llave,
                        const fernet::Origen& origen = fernet::origen_del_sistema());
// Lo que venía dentro, que siempre es un objeto; ErrorSobre con la oración para el teléfono si no.
// Acepta tokens de cualquier edad.
Json abrir_con_llave(const Json& sobre, const QString& llave);

// Un sobre abierto con la vinculación que lo selló: lo que traía, de quién es el teléfono y la llave
// con que se le contesta.
struct SobreAbierto {
  Json datos;
  Vinculacion vinculacion;
  QString llave;
};
// Prueba la llave de cada vinculación; ErrorSobre (como abrir_con_llave) si ninguna lo abre.
SobreAbierto abrir_sobre(Database& db, const Json& sobre);

}  // namespace bruvela::movil
