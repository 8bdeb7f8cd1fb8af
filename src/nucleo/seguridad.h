#pragma once

#include <QString>

namespace bruvela {

// Protege un secreto (contraseña, token, clave de enlace) como texto base64 ligado al usuario del
// sistema. Un texto vacío vuelve igual. Si no se puede proteger lanza ErrorProteccion: nunca
// devuelve el secreto en claro.
QString cifrar_texto(const QString& texto);
// Recupera el secreto. Lo que no es base64 estricto, no abre con la clave de este usuario o no
// es UTF-8 vuelve sin cambios (un valor viejo guardado en claro sigue sirviendo).
QString descifrar_texto(const QString& texto_guardado);

}  // namespace bruvela
