#pragma once

#include <optional>
#include <vector>

#include <QByteArray>
#include <QString>

#include "nucleo/claves_config.h"
#include "nucleo/json.h"

namespace bruvela {

class Database;

namespace version {

inline const QString VERSION = QStringLiteral("2.3.1");
inline const QString ID_SISTEMA = QStringLiteral("bruvela");
// Rutas dentro del sitio del fabricante; la dirección del sitio es un ajuste.
inline const QString RUTA_CATALOGO = QStringLiteral("/assets/data/sistemas.json");
inline const QString RUTA_PAGINA_DEL_SISTEMA = QStringLiteral("/sistema/bruvela");
inline const QString RUTA_PAGINA_DESCARGAS = QStringLiteral("/sistemas.html#bruvela");
inline constexpr int ESPERA_MAXIMA = 8;
// Ajuste con la dirección del sitio ("https://…", sin barra final). Vacío: no se consulta nada.
inline const QString& CLAVE_SITIO = CLAVE_SITIO_FABRICANTE;

QString sitio_del_fabricante(Database& db);
// La dirección del sitio con la ruta pegada; vacía si no hay sitio.
QString en_el_sitio(const QString& sitio, const QString& ruta);

struct ResultadoVersion {
  bool ok = false;
  QString version;              // la publicada ("" si el catálogo no la dice)
  QString url;                  // la descarga, o la página de descargas
  std::optional<Json> peso_mb;  // tal como viene en el catálogo
  QString error;                // listo para mostrar, cuando !ok
};

// "1.10.2" → 1, 10, 2; "2..1" → 2, 0, 1; "2.3.1-beta" → 2, 3, 1.
std::vector<long long> numeros(const QString& v);
bool hay_version_nueva(const QString& instalada, const QString& publicada);

// Lee el documento del catálogo ya descargado.
ResultadoVersion leer_catalogo(const QByteArray& cuerpo, const QString& id_sistema, const QString& url_descargas);

inline const QString ERROR_CONEXION = QStringLiteral("No se pudo conectar. Revisa tu conexión a internet.");
inline const QString ERROR_NO_SE_ENTIENDE = QStringLiteral("La página contestó algo que no se entiende.");
inline const QString ERROR_FORMATO = QStringLiteral("El catálogo del sitio no tiene el formato esperado.");
inline const QString ERROR_NO_PUBLICADO = QStringLiteral("El sitio todavía no publica este sistema.");

}  // namespace version
}  // namespace bruvela
