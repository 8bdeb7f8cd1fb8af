/*
 * Turns a password into storable text made of salt and derived key, and checks a password against
 * such text. Both paths meet in derivar: hashing hands it a fresh or supplied salt, while
 * verification takes the salt out of the stored text, derives again and compares the two whole
 * texts. Hashing reports failure by throwing; verification answers false to malformed text or a
 * failed derivation.
 */
#include "nucleo/contrasenas.h"

#include "nucleo/errores.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <QByteArray>
#include <QStringList>
#include <stdexcept>

namespace bruvela {

namespace {

constexpr int LARGO_SAL = 16;
constexpr int LARGO_CLAVE = 32;

// Hexadecimal estricto: pares de dígitos, sin espacios ni prefijos.
std::optional<QByteArray> leer_hex(const QString& texto) {
  // Checked by hand because QByteArray::fromHex skips characters that are not hex digits instead
  // of failing, so "zz" would decode to nothing. Empty text passes and gives an empty array, not
  // nullopt.
  if (texto.size() % 2 != 0) return std::nullopt;
  for (QChar c : texto) {
    char16_t u = c.unicode();
    bool ok = (u >= '0' && u <= '9') || (u >= 'a' && u <= 'f') || (u >= 'A' && u <= 'F');
    if (!ok) return std::nullopt;
  }
  return QByteArray::fromHex(texto.toLatin1());
}

QString derivar(const QString& password, const QByteArray& sal) {
  QByteArray clave(LARGO_CLAVE, '\0');
  QByteArray p = password.toUtf8();
  // Un puntero válido aunque la sal o la contraseña estén vacías.
  static const unsigned char vacio = 0;
  const unsigned char* ps = sal.isEmpty() ? &vacio : reinterpret_cast<const unsigned char*>(sal.constData());
  if (PKCS5_PBKDF2_HMAC(p.constData(), static_cast<int>(p.size()), ps, static_cast<int>(sal.size()),
                        ITERACIONES_PASSWORD, EVP_sha256(), LARGO_CLAVE,
                        reinterpret_cast<unsigned char*>(clave.data())) != 1)
    throw std::runtime_error("no se pudo derivar la clave de la contraseña");
  // toHex writes lowercase and verification compares this text byte by byte, so changing the case
  // or the separator here would reject passwords already stored.
  return QString::fromLatin1(sal.toHex()) + QLatin1Char('$') + QString::fromLatin1(clave.toHex());
}

}  // namespace

QString hash_password(const QString& password, const std::optional<QString>& salt_hex) {
  QByteArray sal;
  if (salt_hex) {
    auto leida = leer_hex(*salt_hex);
    if (!leida) throw std::invalid_argument("la sal no es hexadecimal");
    sal = *leida;
  } else {
    sal.resize(LARGO_SAL);
    if (RAND_bytes(reinterpret_cast<unsigned char*>(sal.data()), LARGO_SAL) != 1)
      throw std::runtime_error("no hay bytes aleatorios para la sal");
  }
  return derivar(password, sal);
}

bool verificar_password(const QString& password, const std::optional<QString>& hash_guardado) {
  if (!hash_guardado) return false;
  QStringList partes = hash_guardado->split(QLatin1Char('$'));
  // Exactly one "$" is accepted: "ab$cd$ef" splits into three parts and is refused before any
  // derivation is spent on it.
  if (partes.size() != 2) return false;
  auto sal = leer_hex(partes[0]);
  if (!sal) return false;
  QByteArray formado;
  try {
    formado = derivar(password, *sal).toLatin1();
  } catch (const std::runtime_error& e) {
    anotar_falla(QStringLiteral("contrasenas"), e, QStringLiteral("No se pudo derivar la clave"));
    return false;  // quien inicia sesión ve "contraseña incorrecta", nunca una excepción
  }
  QByteArray guardado = hash_guardado->toUtf8();
  // El largo no es secreto; el contenido se compara en tiempo constante.
  if (formado.size() != guardado.size()) return false;
  return CRYPTO_memcmp(formado.constData(), guardado.constData(), static_cast<std::size_t>(formado.size())) == 0;
}

}  // namespace bruvela
