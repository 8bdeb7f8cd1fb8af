#pragma once

#include <optional>

#include <QString>
#include <QStringList>

namespace bruvela {

class Database;

// Extensiones del logo del negocio, en el orden en que se buscan.
const QStringList& EXTENSIONES_LOGO();

// Copia la imagen como logo.<ext> en la carpeta (la del programa por omisión) y borra los
// demás logo.<ext>; nunca toca logo.ico. Devuelve el nombre guardado. Lanza std::runtime_error
// con el texto del error de archivo si la copia falla.
QString guardar_logo(const QString& ruta_origen, const QString& carpeta = QString());

// Ruta completa del logo del negocio, o nullopt. Nunca falla.
std::optional<QString> ruta_del_logo(Database& db, const QString& carpeta = QString());

}  // namespace bruvela
