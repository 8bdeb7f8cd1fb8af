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
class Fila;
struct VentaConDetalle;
}  // namespace bruvela

namespace bruvela::cfdi {

// Los precios del mostrador ya traen el IVA: cada renglón cobrado es su base más este impuesto.
inline constexpr double IVA_TASA = 0.16;
inline const QString RFC_PUBLICO_GENERAL = QStringLiteral("XAXX010101000");
inline const QString NOMBRE_PUBLICO_GENERAL = QStringLiteral("PUBLICO EN GENERAL");
// Las claves del SAT de un renglón que no trae las suyas.
inline const QString CLAVE_PROD_SERV_GENERICA = QStringLiteral("01010101");
inline const QString CLAVE_UNIDAD_GENERICA = QStringLiteral("H87");
inline const QString UNIDAD_GENERICA = QStringLiteral("Pieza");
inline const QString FORMA_PAGO_DEFAULT = QStringLiteral("01");
inline const QString METODO_PAGO_DEFAULT = QStringLiteral("PUE");
// Pago en una sola exhibición, o en parcialidades o diferido (con forma "99").
inline const QString METODO_PUE = QStringLiteral("PUE");
inline const QString METODO_PPD = QStringLiteral("PPD");
inline const QString FORMA_POR_DEFINIR = QStringLiteral("99");

// Las formas de pago del SAT que se le ofrecen al dueño, en su orden.
const std::vector<ClaveSat>& FORMAS_PAGO();
// La forma de pago de una venta pagada con ese método guardado: "Tarjeta" se propone de crédito
// (débito o crédito no lo sabe el programa); un método sin forma propia, "01".
QString forma_pago_de(const QString& metodo_venta);
// El nombre del SAT de una clave de unidad ("KGM" → "Kilogramo"); la clave misma si no se conoce.
QString nombre_unidad(const QString& clave_unidad);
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

// El documento para el PAC. Lo cobrado en cada renglón ya trae el IVA: su base es lo cobrado entre
// 1.16 y su IVA el resto, al centavo. Un renglón cobrado por menos que cantidad × precio (una
// promoción) va con su importe de lista sin IVA y la diferencia como `Discount`. Con
// `total_cobrado`, lo que le falte o sobre a la suma de los renglones (el redondeo a pesos) se
// asienta en el último, para que el documento sume lo que el cliente pagó.
Json construir_cfdi(const Emisor& emisor, const Receptor& receptor, const std::vector<Concepto>& items,
                    const QString& forma_pago = FORMA_PAGO_DEFAULT, const QString& metodo_pago = METODO_PAGO_DEFAULT,
                    const std::optional<QString>& serie = std::nullopt,
                    const std::optional<QString>& folio = std::nullopt,
                    std::optional<double> total_cobrado = std::nullopt);

// Los renglones de la factura de una venta, en su orden: las claves del SAT son las del producto de
// la variante; un servicio, o un producto que ya no está, lleva las genéricas.
std::vector<Concepto> conceptos_de_venta(Database& db, const VentaConDetalle& venta);

// Cómo se pagó la venta a ojos del SAT: una orden que todavía debe, "PPD" con forma "99"; una venta
// pagada, "PUE" con la forma de su método.
struct PagoDeFactura {
  QString forma;
  QString metodo;
};
PagoDeFactura pago_de_venta(const Fila& venta);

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
  // La petición salió pero no hubo respuesta que leer (tiempo agotado, conexión cortada, un 2xx
  // ilegible): el PAC pudo haber timbrado.
  bool incierto = false;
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

// Lo que encontró una búsqueda: (true, la factura o nada) o (false, texto para mostrar).
struct Busqueda {
  bool ok = false;
  std::optional<Json> cfdi;  // `Id`, `Uuid`, `Serie`, `Folio`, … tal como los lista el PAC
  QString error;
};

// GET <base>/Cfdi?type=issued&folioStart=F&folioEnd=F&rfc=R&status=active: la factura vigente con
// ese folio y ese RFC (y ese total, si el PAC lo dice), o nada.
Busqueda buscar_cfdi(const QString& folio, const QString& rfc, double total, const QString& usuario,
                     const QString& password, const Destino& destino);

// GET <base>/catalogs/FiscalRegimens: una lectura que no timbra nada.
Prueba probar_credenciales(const QString& usuario, const QString& password, const Destino& destino);

// El mensaje del PAC en una respuesta de error: su `Message` y, renglón por renglón, cada campo de
// su `ModelState` con su motivo; sin ninguno de los dos, el cuerpo entero; "Error HTTP <estado>"
// si el cuerpo no es un objeto JSON.
QString mensaje_del_pac(long estado, const QByteArray& cuerpo);

// El documento dentro de la respuesta de una descarga: el `Content` en base64 de un objeto JSON
// decodificado, o el cuerpo tal cual. Nada si `Content` no es base64 válido.
std::optional<QByteArray> documento_de_respuesta(const QByteArray& cuerpo);

// Textos de montos como los escribe el documento.
QString importe(double monto);               // dos decimales, al centavo (empates al par)
QString precio_unitario(double precio);      // de dos a seis decimales
QString cantidad_en_texto(double cantidad);  // "3", "3.5"

}  // namespace bruvela::cfdi
