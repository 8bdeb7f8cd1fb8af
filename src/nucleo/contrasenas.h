#pragma once

#include <QString>
#include <optional>

namespace bruvela {

// Texto guardado de una contraseña: sal de 16 bytes en hexadecimal, "$", y la clave
// PBKDF2-HMAC-SHA256 de 32 bytes (100000 iteraciones) en hexadecimal; 97 caracteres.
// Otras copias del programa leen el mismo archivo, así que este formato no cambia.
inline constexpr int ITERACIONES_PASSWORD = 100000;

// Sin sal toma 16 bytes nuevos del generador criptográfico; con `salt_hex` reutiliza esa sal.
// Una sal que no es hexadecimal es una falla de programación (std::invalid_argument).
QString hash_password(const QString& password, const std::optional<QString>& salt_hex = std::nullopt);
// true si la contraseña corresponde al texto guardado. Un texto mal formado no verifica.
bool verificar_password(const QString& password, const std::optional<QString>& hash_guardado);

}  // namespace bruvela
