/*
 * Seals and opens Fernet tokens: AES-128-CBC for secrecy and HMAC-SHA256 for integrity, written as
 * URL-safe base64. sellar and abrir share one byte layout, which is version, big-endian time,
 * initial vector, ciphertext and signature, so a change to one has to be matched in the other.
 * Errors in the token come back as nullopt, while a key of the wrong size or a failing crypto
 * library throws. Time and initial vector are passed in by the caller, and origen_del_sistema
 * supplies the real ones.
 */
#include "movil/fernet.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>

#include <QDateTime>
#include <array>
#include <memory>
#include <stdexcept>

namespace bruvela::fernet {

namespace {

constexpr unsigned char VERSION = 0x80;
constexpr int LARGO_MOMENTO = 8;
constexpr int LARGO_FIRMA = 32;
// Both the AES block size and the length of each half of the key: the first 16 bytes sign, the
// last 16 encrypt.
constexpr int BLOQUE = 16;
// versión + momento + vector inicial
constexpr int LARGO_CABEZA = 1 + LARGO_MOMENTO + LARGO_IV;

const unsigned char* u(const QByteArray& b) { return reinterpret_cast<const unsigned char*>(b.constData()); }
unsigned char* u(QByteArray& b) { return reinterpret_cast<unsigned char*>(b.data()); }

QByteArray firma(const QByteArray& llave, const char* datos, qsizetype largo) {
  QByteArray mac(LARGO_FIRMA, '\0');
  unsigned int escrito = 0;
  if (!HMAC(EVP_sha256(), llave.constData(), BLOQUE, reinterpret_cast<const unsigned char*>(datos),
            static_cast<std::size_t>(largo), u(mac), &escrito) ||
      escrito != LARGO_FIRMA)
    throw std::runtime_error("No se pudo firmar el sobre.");
  return mac;
}

using Contexto = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

Contexto contexto() {
  Contexto c(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
  if (!c) throw std::runtime_error("No se pudo preparar el cifrado.");
  return c;
}

// Takes the whole UTF-16 unit, so characters outside ASCII give -1 instead of being narrowed into
// valid ones. The standard alphabet's "+" and "/" are refused too.
int valor_base64url(ushort c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '-') return 62;
  if (c == '_') return 63;
  return -1;
}

}  // namespace

const Origen& origen_del_sistema() {
  static const Origen o{[] { return QDateTime::currentSecsSinceEpoch(); }, [] { return bytes_al_azar(LARGO_IV); }};
  return o;
}

QByteArray bytes_al_azar(int n) {
  QByteArray b(n, '\0');
  // Throws on failure, because returning the zero-filled buffer would pass for random data.
  if (n > 0 && RAND_bytes(u(b), n) != 1) throw std::runtime_error("El sistema no dio números al azar.");
  return b;
}

QString a_base64url(const QByteArray& bytes, bool con_relleno) {
  QByteArray::Base64Options opciones = QByteArray::Base64UrlEncoding;
  if (!con_relleno) opciones |= QByteArray::OmitTrailingEquals;
  return QString::fromLatin1(bytes.toBase64(opciones));
}

std::optional<QByteArray> de_base64url(const QString& texto) {
  const qsizetype n = texto.size();
  // Padding is mandatory here, so text from a_base64url without con_relleno is refused unless its
  // length happens to be a multiple of 4. Empty text gives an empty array, not nullopt.
  if (n % 4 != 0) return std::nullopt;
  qsizetype relleno = 0;
  while (relleno < 2 && relleno < n && texto[n - 1 - relleno] == QLatin1Char('=')) ++relleno;
  QByteArray r;
  r.reserve(n / 4 * 3);
  std::uint32_t acumulado = 0;
  int bits = 0;
  for (qsizetype i = 0; i < n - relleno; ++i) {
    int v = valor_base64url(texto[i].unicode());
    if (v < 0) return std::nullopt;  // también un "=" fuera de su lugar o un tercero
    // Old bits fall off the top of the 32-bit value harmlessly, since at most 12 bits are pending
    // at once.
    acumulado = (acumulado << 6) | static_cast<std::uint32_t>(v);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      r.append(static_cast<char>((acumulado >> bits) & 0xFF));
    }
  }
  // Lo que sobra del último grupo tiene que ser cero: un mismo token se escribe de una sola forma.
  if (bits > 0 && (acumulado & ((1u << bits) - 1)) != 0) return std::nullopt;
  return r;
}

std::optional<QByteArray> leer_llave(const QString& llave) {
  auto b = de_base64url(llave);
  if (!b || b->size() != LARGO_LLAVE) return std::nullopt;
  return b;
}

// The initial vector should be fresh and unpredictable for each token under the same key, as CBC
// requires.
QString sellar(const QByteArray& claro, const QByteArray& llave, std::int64_t segundos, const QByteArray& iv) {
  if (llave.size() != LARGO_LLAVE) throw std::invalid_argument("la llave de Fernet mide 32 bytes");
  if (iv.size() != LARGO_IV) throw std::invalid_argument("el vector inicial de Fernet mide 16 bytes");
  if (segundos < 0) throw std::invalid_argument("el momento de un token no puede ser negativo");

  QByteArray token;
  token.reserve(LARGO_CABEZA + claro.size() + BLOQUE + LARGO_FIRMA);
  token.append(static_cast<char>(VERSION));
  for (int i = LARGO_MOMENTO - 1; i >= 0; --i)
    token.append(static_cast<char>((static_cast<std::uint64_t>(segundos) >> (8 * i)) & 0xFF));
  token.append(iv);

  Contexto c = contexto();
  // The padding adds 1 to 16 bytes, so 16 clear bytes become 32; the extra block leaves room for
  // it.
  QByteArray cifrado(claro.size() + BLOQUE, '\0');
  int largo = 0, final = 0;
  if (EVP_EncryptInit_ex(c.get(), EVP_aes_128_cbc(), nullptr, u(llave) + BLOQUE, u(iv)) != 1 ||
      EVP_EncryptUpdate(c.get(), u(cifrado), &largo, u(claro), static_cast<int>(claro.size())) != 1 ||
      EVP_EncryptFinal_ex(c.get(), u(cifrado) + largo, &final) != 1)
    throw std::runtime_error("No se pudo cifrar el sobre.");
  cifrado.truncate(largo + final);
  token.append(cifrado);
  // Signs everything before it, header included, so it has to come last.
  token.append(firma(llave, token.constData(), token.size()));
  return a_base64url(token);
}

std::optional<QByteArray> abrir(const QString& token, const QByteArray& llave, std::optional<Vigencia> vigencia) {
  if (llave.size() != LARGO_LLAVE) throw std::invalid_argument("la llave de Fernet mide 32 bytes");
  auto datos = de_base64url(token);
  if (!datos) return std::nullopt;
  const qsizetype n = datos->size();
  const qsizetype largo_cifrado = n - LARGO_CABEZA - LARGO_FIRMA;
  // Padding guarantees at least one whole block, even for an empty message. This also rejects
  // tokens too short for the header and signature reads below.
  if (largo_cifrado < BLOQUE || largo_cifrado % BLOQUE != 0) return std::nullopt;
  if (static_cast<unsigned char>(datos->at(0)) != VERSION) return std::nullopt;

  const char* base = datos->constData();
  QByteArray esperada = firma(llave, base, n - LARGO_FIRMA);
  // Runs before the time is read or anything is decrypted, so altered bytes go no further.
  // CRYPTO_memcmp takes the same time wherever the bytes differ.
  if (CRYPTO_memcmp(esperada.constData(), base + n - LARGO_FIRMA, LARGO_FIRMA) != 0) return std::nullopt;

  if (vigencia) {
    std::uint64_t momento = 0;
    for (int i = 1; i <= LARGO_MOMENTO; ++i) momento = (momento << 8) | static_cast<unsigned char>(base[i]);
    // Sin desbordes: un momento fuera de int64 ya queda en el futuro de cualquier reloj.
    if (momento > static_cast<std::uint64_t>(INT64_MAX)) return std::nullopt;
    const auto m = static_cast<std::int64_t>(momento);
    // Both limits are inclusive: with ahora 1000 and segundos 60, moments from 940 to 1000 +
    // DESFASE_MAXIMO pass. Without a vigencia the age is not checked.
    if (m < vigencia->ahora - vigencia->segundos) return std::nullopt;
    if (m > vigencia->ahora + DESFASE_MAXIMO) return std::nullopt;
  }

  Contexto c = contexto();
  QByteArray claro(largo_cifrado, '\0');
  int largo = 0, final = 0;
  const auto* iv = reinterpret_cast<const unsigned char*>(base) + 1 + LARGO_MOMENTO;
  const auto* cifrado = reinterpret_cast<const unsigned char*>(base) + LARGO_CABEZA;
  if (EVP_DecryptInit_ex(c.get(), EVP_aes_128_cbc(), nullptr, u(llave) + BLOQUE, iv) != 1 ||
      EVP_DecryptUpdate(c.get(), u(claro), &largo, cifrado, static_cast<int>(largo_cifrado)) != 1 ||
      EVP_DecryptFinal_ex(c.get(), u(claro) + largo, &final) != 1)
    return std::nullopt;  // relleno dañado
  claro.truncate(largo + final);
  return claro;
}

}  // namespace bruvela::fernet
