#pragma once

// Facturas electrónicas (CFDI 4.0) timbradas por el PAC: el documento en el JSON que espera su API
// y el cliente (timbrar, bajar el XML y el PDF, probar las credenciales). Sin estado: cada
// operación es una petición, sin reintentos; ninguna lanza.

#include <optional>
#include <vector>

#include <QByteArray>
#include <QString>
#include <QStringList>

#include "nucleo/catalogos_sat.h"
#include "nucleo/claves_config.h"
#include "nucleo/json.h"

namespace bruvela {
class Database;
}

namespace bruvela::cfdi {

// El IVA se suma encima de cada renglón.
inline constexpr double IVA_TASA = 0.16;
inline const QString RFC_PUBLICO_GENERAL = QStringLiteral("XAXX010101000");
inline const QString NOMBRE_PUBLICO_GENERAL = QStringLiteral("PUBLICO EN GENERAL");
// Las claves del SAT de un renglón que no trae las suyas.
inline const QString CLAVE_PROD_SERV_GENERICA = QStringLiteral("01010101");
inline const QString CLAVE_UNIDAD_GENERICA = QStringLiteral("H87");
inline const QString UNIDAD_GENERICA = QStringLiteral("Pieza");
inline const QString FORMA_PAGO_DEFAULT = QStringLiteral("01");
inline const QString METODO_PAGO_DEFAULT = QStringLiteral("PUE");
// Las de fábrica; las que se usan salen de los ajustes (destino_de_config).
inline const QString& URL_SANDBOX = URL_FACTURAMA_SANDBOX_POR_OMISION;
inline const QString& URL_PRODUCCION = URL_FACTURAMA_PRODUCCION_POR_OMISION;
// Las tablas de regímenes y usos son las de catalogos_sat: REGIMENES_FISCALES(), USOS_CFDI().

inline constexpr int ESPERA_TIMBRADO_MS = 30000;  // timbrar y descargar
inline constexpr int ESPERA_PRUEBA_MS = 15000;    // probar credenciales

// Los campos de `config_facturacion` que se guardan protegidos.
inline const QStringList CAMPOS_CIFRADOS_FACTURACION{QStringLiteral("contrasena")};

inline const QString CONEXION_EXITOSA = QStringLiteral("Conexión exitosa: las credenciales son válidas.");
inline const QString CREDENCIALES_INCORRECTAS = QStringLiteral("Usuario o contraseña incorrectos.");

// Quien factura: solo su código postal entra al documento (lugar de expedición).
struct Emisor {
  QString codigo_postal;
};

struct Receptor {
  QString rfc;  // en mayúsculas
  QString nombre;
  QString uso_cfdi;        // una clave de USOS_CFDI
  QString regimen_fiscal;  // una clave de REGIMENES_FISCALES
  QString codigo_postal;   // cinco dígitos
};

// Un renglón de la factura, sacado de un renglón de la venta.
struct Concepto {
  QString descripcion;
  double cantidad = 0;
  double precio_unitario = 0;  // de lista
  double subtotal = 0;         // lo cobrado
  std::optional<QString> clave_prod_serv{};
  std::optional<QString> clave_unidad{};
  std::optional<QString> unidad{};
  std::optional<QString> numero_identificacion{};
};

// El documento para el PAC. Un renglón cobrado por menos que cantidad × precio (una promoción) va
// con su importe sin descuento y la diferencia como `Discount`; el IVA, sobre lo cobrado.
Json construir_cfdi(const Emisor& emisor, const Receptor& receptor, const std::vector<Concepto>& items,
                    const QString& forma_pago = FORMA_PAGO_DEFAULT, const QString& metodo_pago = METODO_PAGO_DEFAULT,
                    const std::optional<QString>& serie = std::nullopt,
                    const std::optional<QString>& folio = std::nullopt);

// A dónde se habla con el PAC. Las pruebas lo apuntan a 127.0.0.1.
struct Destino {
  QString url_base;      // sin "/" final
  int espera_ms = 0;     // 0: el tiempo de cada operación
  QString archivo_ca{};  // certificados de confianza extra (solo pruebas)
};

// La dirección de pruebas o la de producción guardada en los ajustes, o la de fábrica.
Destino destino_de_config(const Database& db, bool sandbox);

// (true, respuesta del PAC) o (false, {"error": texto para mostrar}).
struct Resultado {
  bool ok = false;
  Json respuesta = Json::object();
  // El texto de `error`, o "Error desconocido".
  QString error() const;
};

// (true, el documento bajado) o (false, texto para mostrar).
struct Descarga {
  bool ok = false;
  QByteArray contenido;
  QString error;
};

// (bandera, mensaje para mostrar).
struct Prueba {
  bool ok = false;
  QString mensaje;
};

// POST <base>/3/cfdis con el documento.
Resultado timbrar_cfdi(const Json& cfdi, const QString& usuario, const QString& password, const Destino& destino);

// GET <base>/Cfdi/<formato>/<tipo>/<id>, `formato` "xml" o "pdf". El documento tal como es: si el PAC
// lo manda envuelto en un objeto JSON con `Content` en base64, ya decodificado.
Descarga descargar_representacion(const QString& cfdi_id, const QString& formato, const QString& usuario,
                                  const QString& password, const Destino& destino,
                                  const QString& tipo = QStringLiteral("issued"));

// GET <base>/catalogs/FiscalRegimens: una lectura que no timbra nada.
Prueba probar_credenciales(const QString& usuario, const QString& password, const Destino& destino);

// El mensaje del PAC en una respuesta de error: su `Message`, si no su `ModelState`, si no el cuerpo
// entero; "Error HTTP <estado>" si el cuerpo no es un objeto JSON.
QString mensaje_del_pac(long estado, const QByteArray& cuerpo);

// El documento dentro de la respuesta de una descarga: el `Content` en base64 de un objeto JSON
// decodificado, o el cuerpo tal cual. Nada si `Content` no es base64 válido.
std::optional<QByteArray> documento_de_respuesta(const QByteArray& cuerpo);

// Textos de montos como los escribe el documento.
QString importe(double monto);               // dos decimales, al centavo (empates al par)
QString precio_unitario(double precio);      // de dos a seis decimales
QString cantidad_en_texto(double cantidad);  // "3", "3.5"

}  // namespace bruvela::cfdi
