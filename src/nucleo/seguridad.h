#pragma once

#include <QString>

namespace bruvela {

// Protege un secreto (contraseña, token, clave de enlace) como texto base64 ligado al usuario del
// sistema. Un texto vacío vuelve igual. Si no se puede proteger lanza ErrorProteccion: nunca
// devuelve el secreto en claro.
QString cifrar_texto(const QString& texto);
inline const QString SECRETO_ILEGIBLE = QStringLiteral(
    "La contraseña o clave guardada ya no se puede leer en esta computadora (falta la clave de este usuario o "
    "está dañada). Vuelve a configurarla.");

// Recupera el secreto. Lo que no tiene la forma de un dato protegido vuelve sin cambios (un valor
// viejo guardado en claro sigue sirviendo); uno protegido que no abre con la clave de este usuario
// lanza ErrorProteccion con SECRETO_ILEGIBLE: nunca se devuelve el blob como si fuera el secreto.
QString descifrar_texto(const QString& texto_guardado);

}  // namespace bruvela
