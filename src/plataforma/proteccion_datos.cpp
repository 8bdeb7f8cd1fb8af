/*
 * Encrypts small pieces of data for storage and decrypts them again, tied to the current user. On
 * Windows the system's data protection does the work and holds the keys. Elsewhere the data is
 * sealed with AES-256-GCM under a random key kept in a private file, which the first encryption
 * creates. Decrypting only reads that key, so the folder in force must be the same one used when
 * the data was protected.
 */
#include "plataforma/proteccion_datos.h"

#include <QDir>
#include <QStandardPaths>

#ifdef Q_OS_WIN
// windows.h primero: dpapi.h usa sus tipos y macros sin incluirla.
#include <windows.h>

#include <dpapi.h>
#else
#include <fcntl.h>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#endif

namespace bruvela::plataforma {

namespace {

// Empty means that no folder was chosen and the default location applies.
QString& carpeta_elegida() {
  static QString c;
  return c;
}

void poner_error(QString* error, const QString& texto) {
  if (error) *error = texto;
}

}  // namespace

// A chosen folder wins, then XDG_DATA_HOME, then .local/share under the home directory. Only the
// last two get "bruvela" appended; a chosen folder is used exactly as given.
QString carpeta_claves() {
  if (!carpeta_elegida().isEmpty()) return carpeta_elegida();
  QString datos = qEnvironmentVariable("XDG_DATA_HOME");
  if (datos.isEmpty()) datos = QDir::home().filePath(QStringLiteral(".local/share"));
  return QDir(datos).filePath(QStringLiteral("bruvela"));
}

// Outside Windows, switching folders also switches keys: blobs made under the previous folder will
// not open until it is set back.
void establecer_carpeta_claves(const QString& carpeta) { carpeta_elegida() = carpeta; }

#ifdef Q_OS_WIN

// No description, extra entropy or flags are given, so unprotecting depends only on the Windows
// user's own credentials. The const_cast is there because DATA_BLOB has no const form; the input
// is only read.
std::optional<QByteArray> proteger_datos(const QByteArray& claro, QString* error) {
  DATA_BLOB entrada{static_cast<DWORD>(claro.size()), reinterpret_cast<BYTE*>(const_cast<char*>(claro.constData()))};
  DATA_BLOB salida{0, nullptr};
  if (!CryptProtectData(&entrada, nullptr, nullptr, nullptr, nullptr, 0, &salida)) {
    poner_error(error, QStringLiteral("Windows no pudo proteger el dato (código %1).").arg(GetLastError()));
    return std::nullopt;
  }
  // The bytes are copied into the QByteArray before the buffer that Windows allocated is released.
  QByteArray blob(reinterpret_cast<const char*>(salida.pbData), static_cast<qsizetype>(salida.cbData));
  LocalFree(salida.pbData);
  return blob;
}

// Looks only at the first bytes, so a true result does not promise that the blob will open.
bool parece_protegido(const QByteArray& blob) {
  // Cabecera de todo blob de la protección de datos: versión 1 y el proveedor de DPAPI.
  static const unsigned char cabecera[] = {0x01, 0x00, 0x00, 0x00, 0xd0, 0x8c, 0x9d, 0xdf, 0x01, 0x15,
                                           0xd1, 0x11, 0x8c, 0x7a, 0x00, 0xc0, 0x4f, 0xc2, 0x97, 0xeb};
  return blob.startsWith(QByteArray(reinterpret_cast<const char*>(cabecera), sizeof cabecera));
}

std::optional<QByteArray> desproteger_datos(const QByteArray& blob) {
  DATA_BLOB entrada{static_cast<DWORD>(blob.size()), reinterpret_cast<BYTE*>(const_cast<char*>(blob.constData()))};
  DATA_BLOB salida{0, nullptr};
  // Fails for data that was altered or that belongs to another user; both cases come back as
  // nullopt.
  if (!CryptUnprotectData(&entrada, nullptr, nullptr, nullptr, nullptr, 0, &salida)) return std::nullopt;
  QByteArray claro(reinterpret_cast<const char*>(salida.pbData), static_cast<qsizetype>(salida.cbData));
  LocalFree(salida.pbData);
  return claro;
}

#else

namespace {

// Sizes for AES-256-GCM: a 32-byte key, a 12-byte nonce and a 16-byte tag. The blob is header,
// nonce, ciphertext, tag, so 5 bytes of data become 4 + 12 + 5 + 16 = 37. Changing any of them
// makes stored blobs unreadable.
constexpr int kLargoClave = 32;
constexpr int kLargoNonce = 12;
constexpr int kLargoEtiqueta = 16;
// Cabecera del blob: "BRV" y la versión del formato. Va también como dato asociado del cifrado.
constexpr char kCabecera[4] = {'B', 'R', 'V', 1};

QString ruta_clave() { return QDir(carpeta_claves()).filePath(QStringLiteral("clave_secretos")); }

// Lee la clave si el archivo es nuestro, regular, privado y del tamaño justo.
std::optional<QByteArray> leer_clave(const QByteArray& ruta) {
  // O_NOFOLLOW refuses a symbolic link in the last path component. The checks that follow use the
  // open descriptor, so the file examined is the very one that is read.
  int fd = ::open(ruta.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  struct stat st {};
  std::optional<QByteArray> clave;
  // The mask 077 covers the group and other bits: mode 0600 leaves 0 and passes, while 0644 leaves
  // 044 and is rejected.
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid() && (st.st_mode & 077) == 0 &&
      st.st_size == kLargoClave) {
    QByteArray b(kLargoClave, '\0');
    ssize_t n = ::read(fd, b.data(), kLargoClave);
    if (n == kLargoClave) clave = b;
  }
  ::close(fd);
  return clave;
}

bool crear_carpeta_privada(const QString& carpeta) {
  // mkpath also succeeds when the folder is already there, so the chmod that follows tightens an
  // existing folder as well.
  if (!QDir().mkpath(carpeta)) return false;
  QByteArray c = QFile::encodeName(carpeta);
  ::chmod(c.constData(), 0700);
  return true;
}

// Crea la clave sin carreras: se escribe en un temporal y se enlaza con link(), que falla si
// otro proceso la creó primero; en ese caso vale la del otro.
std::optional<QByteArray> obtener_o_crear_clave(QString* error) {
  QByteArray ruta = QFile::encodeName(ruta_clave());
  if (auto c = leer_clave(ruta)) return c;
  // The file exists but leer_clave refused it. It is reported and left in place, because replacing
  // it would lose the data encrypted with that key.
  if (::access(ruta.constData(), F_OK) == 0) {
    poner_error(error, QStringLiteral("El archivo de clave no es privado o está dañado: %1").arg(ruta_clave()));
    return std::nullopt;
  }
  if (!crear_carpeta_privada(carpeta_claves())) {
    poner_error(error, QStringLiteral("No se pudo crear la carpeta de la clave: %1").arg(carpeta_claves()));
    return std::nullopt;
  }
  // The temporary file sits beside the final one because link() cannot cross file systems.
  QByteArray plantilla = ruta + ".XXXXXX";
  int fd = ::mkstemp(plantilla.data());
  if (fd < 0) {
    poner_error(
        error,
        QStringLiteral("No se pudo crear el archivo de clave: %1").arg(QString::fromLocal8Bit(std::strerror(errno))));
    return std::nullopt;
  }
  ::fchmod(fd, 0600);
  unsigned char clave[kLargoClave];
  // fsync comes before link(), so the final name does not appear until the key's bytes have been
  // flushed.
  bool ok = RAND_bytes(clave, kLargoClave) == 1 && ::write(fd, clave, kLargoClave) == kLargoClave && ::fsync(fd) == 0;
  ::close(fd);
  // Wipes the key from the stack whether or not the write succeeded; a plain memset could be
  // optimized away.
  OPENSSL_cleanse(clave, sizeof clave);
  if (ok && ::link(plantilla.constData(), ruta.constData()) != 0 && errno != EEXIST) ok = false;
  ::unlink(plantilla.constData());
  if (!ok) {
    poner_error(error, QStringLiteral("No se pudo guardar el archivo de clave."));
    return std::nullopt;
  }
  // Reads the file back instead of returning the bytes just generated: if another process won the
  // race, both end up using its key.
  auto c = leer_clave(ruta);
  if (!c) poner_error(error, QStringLiteral("El archivo de clave no es privado o está dañado: %1").arg(ruta_clave()));
  return c;
}

// Frees the context on every way out. The allocation may give null, so users test c before the
// first call; freeing null is harmless.
struct Contexto {
  EVP_CIPHER_CTX* c = EVP_CIPHER_CTX_new();
  ~Contexto() { EVP_CIPHER_CTX_free(c); }
};

}  // namespace

std::optional<QByteArray> proteger_datos(const QByteArray& claro, QString* error) {
  auto clave = obtener_o_crear_clave(error);
  if (!clave) return std::nullopt;
  QByteArray blob(kCabecera, sizeof kCabecera);
  // A fresh nonce for each call is essential, since repeating one under the same key breaks GCM.
  // It also makes equal inputs give different blobs.
  QByteArray nonce(kLargoNonce, '\0');
  if (RAND_bytes(reinterpret_cast<unsigned char*>(nonce.data()), kLargoNonce) != 1) {
    poner_error(error, QStringLiteral("No hay bytes aleatorios disponibles."));
    return std::nullopt;
  }
  blob += nonce;
  Contexto ctx;
  QByteArray cifrado(claro.size() + 16, '\0');
  int n = 0, fin = 0;
  auto* k = reinterpret_cast<const unsigned char*>(clave->constData());
  auto* iv = reinterpret_cast<const unsigned char*>(nonce.constData());
  // The order matters: key and nonce, then the header with a null output so it is authenticated
  // but not encrypted, then the data. The second update overwrites n, which therefore counts only
  // ciphertext.
  bool ok =
      ctx.c && EVP_EncryptInit_ex(ctx.c, EVP_aes_256_gcm(), nullptr, k, iv) == 1 &&
      EVP_EncryptUpdate(ctx.c, nullptr, &n, reinterpret_cast<const unsigned char*>(kCabecera), sizeof kCabecera) == 1 &&
      EVP_EncryptUpdate(ctx.c, reinterpret_cast<unsigned char*>(cifrado.data()), &n,
                        reinterpret_cast<const unsigned char*>(claro.constData()),
                        static_cast<int>(claro.size())) == 1 &&
      EVP_EncryptFinal_ex(ctx.c, reinterpret_cast<unsigned char*>(cifrado.data()) + n, &fin) == 1;
  QByteArray etiqueta(kLargoEtiqueta, '\0');
  // The tag exists only after EncryptFinal has run, so it is requested last.
  ok = ok && EVP_CIPHER_CTX_ctrl(ctx.c, EVP_CTRL_GCM_GET_TAG, kLargoEtiqueta, etiqueta.data()) == 1;
  if (!ok) {
    poner_error(error, QStringLiteral("Falló el cifrado del dato."));
    return std::nullopt;
  }
  cifrado.resize(n + fin);
  blob += cifrado;
  blob += etiqueta;
  return blob;
}

// The minimum is 4 + 12 + 16 = 32 bytes, which is exactly what an empty input produces.
bool parece_protegido(const QByteArray& blob) {
  return blob.size() >= static_cast<qsizetype>(sizeof kCabecera) + kLargoNonce + kLargoEtiqueta &&
         blob.startsWith(QByteArray(kCabecera, sizeof kCabecera));
}

std::optional<QByteArray> desproteger_datos(const QByteArray& blob) {
  if (blob.size() < static_cast<qsizetype>(sizeof kCabecera) + kLargoNonce + kLargoEtiqueta) return std::nullopt;
  if (!blob.startsWith(QByteArray(kCabecera, sizeof kCabecera))) return std::nullopt;
  // Uses leer_clave and not the creating variant: a newly made key could not open an existing
  // blob.
  auto clave = leer_clave(QFile::encodeName(ruta_clave()));
  if (!clave) return std::nullopt;
  const qsizetype ini = sizeof kCabecera;
  QByteArray nonce = blob.mid(ini, kLargoNonce);
  // What lies between nonce and tag. In a 37-byte blob the nonce is bytes 4 to 15, the ciphertext
  // 16 to 20 and the tag the last 16.
  QByteArray cifrado = blob.mid(ini + kLargoNonce, blob.size() - ini - kLargoNonce - kLargoEtiqueta);
  QByteArray etiqueta = blob.right(kLargoEtiqueta);
  Contexto ctx;
  QByteArray claro(cifrado.size() + 16, '\0');
  int n = 0, fin = 0;
  // The header must be fed in exactly as when encrypting, and the tag set before DecryptFinal,
  // which is the step that verifies it. Until that succeeds, claro holds unverified bytes.
  bool ok =
      ctx.c &&
      EVP_DecryptInit_ex(ctx.c, EVP_aes_256_gcm(), nullptr, reinterpret_cast<const unsigned char*>(clave->constData()),
                         reinterpret_cast<const unsigned char*>(nonce.constData())) == 1 &&
      EVP_DecryptUpdate(ctx.c, nullptr, &n, reinterpret_cast<const unsigned char*>(kCabecera), sizeof kCabecera) == 1 &&
      EVP_DecryptUpdate(ctx.c, reinterpret_cast<unsigned char*>(claro.data()), &n,
                        reinterpret_cast<const unsigned char*>(cifrado.constData()),
                        static_cast<int>(cifrado.size())) == 1 &&
      EVP_CIPHER_CTX_ctrl(ctx.c, EVP_CTRL_GCM_SET_TAG, kLargoEtiqueta, etiqueta.data()) == 1 &&
      EVP_DecryptFinal_ex(ctx.c, reinterpret_cast<unsigned char*>(claro.data()) + n, &fin) == 1;
  // A wrong key, a changed byte or a cipher error all end here, without returning any of the
  // decrypted bytes.
  if (!ok) return std::nullopt;
  claro.resize(n + fin);
  return claro;
}

#endif

}  // namespace bruvela::plataforma
