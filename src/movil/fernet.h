#pragma once

// El formato de token Fernet (versión 0x80, momento, vector inicial, AES-128-CBC, HMAC-SHA256, todo
// en base64url con relleno) sobre OpenSSL. Solo bytes: lo que va dentro lo decide quien llama.

#include <cstdint>
#include <functional>
#include <optional>

#include <QByteArray>
#include <QString>

namespace bruvela::fernet {

inline constexpr int LARGO_LLAVE = 32;  // 16 para firmar, 16 para cifrar
inline constexpr int LARGO_IV = 16;

// Lo que cambia de un token a otro. Las pruebas lo fijan para reproducir tokens publicados.
struct Origen {
  std::function<std::int64_t()> segundos;      // tiempo Unix del token
  std::function<QByteArray()> vector_inicial;  // LARGO_IV bytes
};
// El reloj del sistema y el azar criptográfico del sistema operativo.
const Origen& origen_del_sistema();

// `n` bytes del azar criptográfico del sistema; std::runtime_error si no los da.
QByteArray bytes_al_azar(int n);

QString a_base64url(const QByteArray& bytes, bool con_relleno = true);
// Base64url estricto: solo su alfabeto, relleno completo y bits sobrantes en cero; nullopt si no.
std::optional<QByteArray> de_base64url(const QString& texto);

// La llave escrita como la da Fernet (32 bytes en base64url con relleno); nullopt si no lo es.
std::optional<QByteArray> leer_llave(const QString& llave);

// El token de `claro`. std::invalid_argument si la llave, el momento o el vector inicial no sirven.
QString sellar(const QByteArray& claro, const QByteArray& llave, std::int64_t segundos, const QByteArray& iv);
inline QString sellar(const QByteArray& claro, const QByteArray& llave, const Origen& origen = origen_del_sistema()) {
  return sellar(claro, llave, origen.segundos(), origen.vector_inicial());
}

// Edad máxima de un token, contada desde `ahora`. Quien no la pide acepta tokens de cualquier edad.
struct Vigencia {
  std::int64_t segundos = 0;
  std::int64_t ahora = 0;
};
// Tolerancia de un reloj adelantado cuando se pide vigencia.
inline constexpr std::int64_t DESFASE_MAXIMO = 60;

// Los bytes sellados, o nullopt si el token no es uno válido bajo esta llave. La firma se
// comprueba (en tiempo constante) antes de descifrar nada.
std::optional<QByteArray> abrir(const QString& token, const QByteArray& llave,
                                std::optional<Vigencia> vigencia = std::nullopt);

}  // namespace bruvela::fernet
