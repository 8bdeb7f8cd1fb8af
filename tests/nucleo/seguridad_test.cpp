/*
 * Exercises the encryption of stored texts together with the key file it depends on: round trips,
 * altered data, and keys that are damaged, gone, readable by others or from another folder. The
 * fixture points the key folder at a temporary directory through a free function, so that setting
 * is shared state: a test that switches it to play another user has to switch it back before going
 * on with the first key. The last test does not encrypt; it scans two source files for long
 * literals that look like keys.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "nucleo/errores.h"
#include "nucleo/seguridad.h"
#include "plataforma/proteccion_datos.h"
#include "soporte/base_temporal.h"

using namespace bruvela;

namespace {

// The "claves" subfolder does not exist when SetUp names it, so the first cifrar_texto has to
// create both the folder and the key.
class Secretos : public ::testing::Test {
 protected:
  void SetUp() override { plataforma::establecer_carpeta_claves(carpeta_.filePath("claves")); }
  // carpeta_ deletes its directory when the fixture is destroyed, after TearDown, so the setting
  // must stop pointing there first.
  void TearDown() override { plataforma::establecer_carpeta_claves(QString()); }
  QString ruta_clave() const { return carpeta_.filePath("claves/clave_secretos"); }
  QTemporaryDir carpeta_;
};

}  // namespace

TEST_F(Secretos, IdaYVueltaConAcentos) {
  const QString secreto = QStringLiteral("contraseña ñandú €42");
  QString guardado = cifrar_texto(secreto);
  EXPECT_NE(guardado, secreto);
  EXPECT_FALSE(guardado.contains(secreto));
  // Rules out a value that was merely encoded as base64. The next check uses an unaccented prefix,
  // so it would also notice plain text whose accents came out differently.
  EXPECT_FALSE(guardado.contains(QString::fromLatin1(secreto.toUtf8().toBase64())));
  EXPECT_FALSE(guardado.contains(QStringLiteral("contrase")));
  EXPECT_EQ(descifrar_texto(guardado), secreto);
  // Cada protección usa su propio nonce.
  EXPECT_NE(cifrar_texto(secreto), guardado);
}

TEST_F(Secretos, LaClaveEsPrivadaYNoEsFija) {
  cifrar_texto("x");
  struct stat st {};
  ASSERT_EQ(::stat(QFile::encodeName(ruta_clave()).constData(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_EQ(st.st_size, 32);
  QFile f(ruta_clave());
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  QByteArray primera = f.readAll();

  // An empty second folder forces another key to be generated; equal contents would mean that the
  // key is a constant.
  QTemporaryDir otra;
  plataforma::establecer_carpeta_claves(otra.path());
  cifrar_texto("x");
  QFile g(otra.filePath("clave_secretos"));
  ASSERT_TRUE(g.open(QIODevice::ReadOnly));
  EXPECT_NE(g.readAll(), primera);
}

TEST_F(Secretos, UnDatoProtegidoQueNoAbreEsUnErrorNuncaUnValor) {
  const QString guardado = cifrar_texto(QStringLiteral("token-secreto"));
  QByteArray blob = QByteArray::fromBase64(guardado.toLatin1());
  // Flips one bit in the middle and encodes again, so the text is still well-formed base64 and the
  // failure has to come from opening the data.
  blob[blob.size() / 2] = static_cast<char>(blob[blob.size() / 2] ^ 0x01);
  const QString alterado = QString::fromLatin1(blob.toBase64());
  // Reaching ADD_FAILURE means that a value came back instead of an error. An exception of another
  // type is not caught here and fails the test as well.
  auto no_abre = [](const QString& valor) {
    try {
      QString v = descifrar_texto(valor);
      ADD_FAILURE() << "devolvió " << v.toStdString();
    } catch (const ErrorProteccion& e) {
      EXPECT_EQ(e.mensaje(), SECRETO_ILEGIBLE);
      EXPECT_TRUE(e.mensaje().contains(QStringLiteral("Vuelve a configurarla")));
    }
  };
  {
    SCOPED_TRACE("un byte cambiado");
    no_abre(alterado);
  }
  QTemporaryDir otra;
  plataforma::establecer_carpeta_claves(otra.path());
  {
    SCOPED_TRACE("otra carpeta de claves (otro usuario)");
    no_abre(guardado);
  }
  plataforma::establecer_carpeta_claves(carpeta_.filePath("claves"));

  // Una clave dañada: el dato no abre, y proteger otro no hace una clave nueva encima de ella.
  QFile f(ruta_clave());
  ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
  f.write(QByteArray(7, 'z'));
  f.close();
  {
    SCOPED_TRACE("clave dañada");
    no_abre(guardado);
  }
  // Replacing the 7 damaged bytes with a new key would leave earlier data with no chance of being
  // opened, so encrypting has to fail and leave the file as it was.
  EXPECT_THROW(cifrar_texto(QStringLiteral("nuevo")), ErrorProteccion);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_EQ(f.readAll(), QByteArray(7, 'z'));
  f.close();

  ASSERT_TRUE(QFile::remove(ruta_clave()));
  {
    SCOPED_TRACE("sin archivo de clave");
    no_abre(guardado);
  }
}

TEST_F(Secretos, ValoresViejosEnClaroSiguenSirviendo) {
  // Some of these are valid base64, so being decodable is not enough for a value to be taken as
  // encrypted.
  for (const char* viejo : {"miPassword", "QUJDRA==", "abcd", "no base64!", "YWJj\n", ""})
    EXPECT_EQ(descifrar_texto(QString::fromUtf8(viejo)), QString::fromUtf8(viejo)) << viejo;
  EXPECT_EQ(cifrar_texto(QString()), QString());
}

TEST_F(Secretos, UnArchivoDeClaveAjenoNoSeUsa) {
  QDir().mkpath(carpeta_.filePath("claves"));
  QFile f(ruta_clave());
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  // The length is the 32 bytes of a normal key, which leaves the 0644 mode as the reason for the
  // rejection.
  f.write(QByteArray(32, 'k'));
  f.close();
  ::chmod(QFile::encodeName(ruta_clave()).constData(), 0644);  // legible por otros: no es privada
  EXPECT_THROW(cifrar_texto("x"), ErrorProteccion);
}

TEST(SecretosFuente, NingunaClaveEscritaEnElCodigo) {
  // Una clave fija se vería como una cadena larga de hexadecimal o base64 en la capa de protección.
  QString raiz = pruebas::raiz_fuentes() + "/src";
  // Matches a quoted literal made up entirely of 32 or more hexadecimal digits, or of 40 or more
  // base64 characters.
  QRegularExpression sospechosa(R"("[0-9A-Fa-f]{32,}"|"[A-Za-z0-9+/]{40,}={0,2}")");
  int revisados = 0;
  for (const char* archivo : {"plataforma/proteccion_datos.cpp", "nucleo/seguridad.cpp"}) {
    QFile f(raiz + "/" + archivo);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << archivo;
    EXPECT_FALSE(sospechosa.match(QString::fromUtf8(f.readAll())).hasMatch()) << archivo;
    ++revisados;
  }
  EXPECT_EQ(revisados, 2);
}
