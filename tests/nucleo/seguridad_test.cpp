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

class Secretos : public ::testing::Test {
 protected:
  void SetUp() override { plataforma::establecer_carpeta_claves(carpeta_.filePath("claves")); }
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

  QTemporaryDir otra;
  plataforma::establecer_carpeta_claves(otra.path());
  cifrar_texto("x");
  QFile g(otra.filePath("clave_secretos"));
  ASSERT_TRUE(g.open(QIODevice::ReadOnly));
  EXPECT_NE(g.readAll(), primera);
}

TEST_F(Secretos, LoQueNoAbreVuelveSinCambios) {
  QString guardado = cifrar_texto(QStringLiteral("token-secreto"));

  // Un byte cambiado.
  QByteArray blob = QByteArray::fromBase64(guardado.toLatin1());
  blob[blob.size() / 2] = static_cast<char>(blob[blob.size() / 2] ^ 0x01);
  QString alterado = QString::fromLatin1(blob.toBase64());
  EXPECT_EQ(descifrar_texto(alterado), alterado);

  // Otra carpeta de claves (otro usuario).
  QTemporaryDir otra;
  plataforma::establecer_carpeta_claves(otra.path());
  EXPECT_EQ(descifrar_texto(guardado), guardado);

  // Sin archivo de clave.
  plataforma::establecer_carpeta_claves(carpeta_.filePath("claves"));
  ASSERT_TRUE(QFile::remove(ruta_clave()));
  EXPECT_EQ(descifrar_texto(guardado), guardado);
}

TEST_F(Secretos, ValoresViejosEnClaroSiguenSirviendo) {
  for (const char* viejo : {"miPassword", "QUJDRA==", "abcd", "no base64!", "YWJj\n", ""})
    EXPECT_EQ(descifrar_texto(QString::fromUtf8(viejo)), QString::fromUtf8(viejo)) << viejo;
  EXPECT_EQ(cifrar_texto(QString()), QString());
}

TEST_F(Secretos, UnArchivoDeClaveAjenoNoSeUsa) {
  QDir().mkpath(carpeta_.filePath("claves"));
  QFile f(ruta_clave());
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(QByteArray(32, 'k'));
  f.close();
  ::chmod(QFile::encodeName(ruta_clave()).constData(), 0644);  // legible por otros: no es privada
  EXPECT_THROW(cifrar_texto("x"), ErrorProteccion);
}

TEST(SecretosFuente, NingunaClaveEscritaEnElCodigo) {
  // Una clave fija se vería como una cadena larga de hexadecimal o base64 en la capa de protección.
  QString raiz = pruebas::raiz_fuentes() + "/src";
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
