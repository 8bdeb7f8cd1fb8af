#pragma once

#include <optional>

#include <QByteArray>
#include <QString>

// Protección de secretos ligada al usuario del sistema operativo.
// En Windows, la protección de datos por usuario; en los demás sistemas, una clave aleatoria
// de 32 bytes por usuario, en un archivo 0600 de su carpeta de datos, y AES-256-GCM.
namespace bruvela::plataforma {

// El blob protegido, o nullopt con la causa en `error`.
std::optional<QByteArray> proteger_datos(const QByteArray& claro, QString* error = nullptr);
// Los bytes originales, o nullopt si el blob no es nuestro o no abre con la clave de este usuario.
std::optional<QByteArray> desproteger_datos(const QByteArray& blob);

// true si el blob tiene la forma de uno hecho por proteger_datos (aunque ya no abra).
bool parece_protegido(const QByteArray& blob);

// Carpeta de la clave (fuera de la del programa, la base y los respaldos). Las pruebas la cambian.
QString carpeta_claves();
void establecer_carpeta_claves(const QString& carpeta);

}  // namespace bruvela::plataforma
