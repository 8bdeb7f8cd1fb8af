// Formato de las contraseñas guardadas: debe coincidir con el que escribe otra copia del programa.

#include <gtest/gtest.h>

#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>

#include "nucleo/contrasenas.h"

using namespace bruvela;

namespace {

const QString PYTHON = QStringLiteral("/usr/bin/python3");

// Pares calculados aparte con hashlib.pbkdf2_hmac('sha256', pw.encode(), sal, 100000, 32).
struct ParConocido {
  const char* password;
  const char* hash;
};
const ParConocido PARES[] = {
    {"lavanderia", "00112233445566778899aabbccddeeff$efcd4a3fbcb0f46f6ee1134f23afeeef5e64a82a1e617132454c3dcdb69878df"},
    {"ñandú 2026", "00112233445566778899aabbccddeeff$c3dfde9e9abc60af42b5ddeabc82530642352995cc9943bbd3b90e6535a64090"},
};

// Corre un guion de Python y devuelve su salida recortada. La contraseña (primer argumento) viaja
// como hexadecimal de sus bytes UTF-8, para no depender de la codificación del entorno.
QString correr_python(const QString& guion, QStringList args) {
  args[0] = QString::fromLatin1(args[0].toUtf8().toHex());
  QProcess p;
  p.start(PYTHON, QStringList{QStringLiteral("-c"), guion} + args);
  if (!p.waitForFinished(60000)) return QStringLiteral("(sin terminar)");
  return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

}  // namespace

TEST(Contrasenas, ParesCalculadosAparteVerificanYSeReproducen) {
  for (const auto& par : PARES) {
    QString pw = QString::fromUtf8(par.password), hash = QString::fromLatin1(par.hash);
    SCOPED_TRACE(par.password);
    EXPECT_TRUE(verificar_password(pw, hash));
    EXPECT_FALSE(verificar_password(pw + QStringLiteral("x"), hash));
    EXPECT_FALSE(verificar_password(pw.toUpper(), hash));
    EXPECT_EQ(hash_password(pw, hash.left(32)).toStdString(), par.hash);
  }
}

TEST(Contrasenas, HashNuevoEsDe97CaracteresConSalDistintaCadaVez) {
  QString a = hash_password(QStringLiteral("abcd")), b = hash_password(QStringLiteral("abcd"));
  static const QRegularExpression forma(QStringLiteral("^[0-9a-f]{32}\\$[0-9a-f]{64}$"));
  for (const QString& h : {a, b}) {
    EXPECT_EQ(h.size(), 97);
    EXPECT_TRUE(forma.match(h).hasMatch()) << h.toStdString();
    EXPECT_TRUE(verificar_password(QStringLiteral("abcd"), h));
    EXPECT_FALSE(verificar_password(QStringLiteral("abcde"), h));
  }
  EXPECT_NE(a, b);
}

TEST(Contrasenas, TextoGuardadoMalFormadoNoVerificaNiFalla) {
  const QString clave = QString::fromLatin1(PARES[0].hash).mid(33);
  const std::optional<QString> casos[] = {
      std::nullopt,
      QString(),
      QStringLiteral("sin-separador"),
      QStringLiteral("00112233445566778899aabbccddeeff$") + clave + QStringLiteral("$extra"),
      QStringLiteral("zz112233445566778899aabbccddeeff$") + clave,  // sal que no es hexadecimal
      QStringLiteral("0011223$") + clave,                           // número impar de dígitos
      QStringLiteral("00112233445566778899aabbccddeeff$") + clave.left(10),
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c ? c->toStdString() : "(nulo)");
    EXPECT_FALSE(verificar_password(QStringLiteral("lavanderia"), c));
  }
}

TEST(Contrasenas, SeEntiendeConPythonEnAmbosSentidos) {
  if (!QFileInfo::exists(PYTHON)) GTEST_SKIP() << "sin /usr/bin/python3";
  const QString pw = QStringLiteral("Contraseña €uro");

  // Lo que escribe este programa lo verifica Python.
  const QString verifica = QStringLiteral(
      "import hashlib, hmac, sys\n"
      "sal, clave = sys.argv[2].split('$')\n"
      "k = hashlib.pbkdf2_hmac('sha256', bytes.fromhex(sys.argv[1]), bytes.fromhex(sal), 100000, 32).hex()\n"
      "print(hmac.compare_digest(k, clave))\n");
  QString propio = hash_password(pw);
  EXPECT_EQ(correr_python(verifica, {pw, propio}), QStringLiteral("True"));
  EXPECT_EQ(correr_python(verifica, {pw + QStringLiteral("!"), propio}), QStringLiteral("False"));

  // Lo que escribe Python, con su propia sal aleatoria, lo verifica este programa.
  const QString genera = QStringLiteral(
      "import hashlib, os, sys\n"
      "sal = os.urandom(16)\n"
      "print(sal.hex() + '$' + hashlib.pbkdf2_hmac('sha256', bytes.fromhex(sys.argv[1]), sal, 100000, 32).hex())\n");
  QString ajeno = correr_python(genera, {pw});
  ASSERT_EQ(ajeno.size(), 97) << ajeno.toStdString();
  EXPECT_TRUE(verificar_password(pw, ajeno));
  EXPECT_FALSE(verificar_password(pw.left(pw.size() - 1), ajeno));
}
