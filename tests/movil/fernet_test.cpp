// El token Fernet contra los vectores publicados del formato (copiados en tests/datos/fernet).
#include <gtest/gtest.h>

#include <QDateTime>
#include <QFile>

#include "movil/fernet.h"
#include "nucleo/json.h"
#include "soporte/base_temporal.h"

using namespace bruvela;

namespace {

// Checks the Fernet functions against JSON vector files and a few hand-made cases. The helpers
// turn a vector's fields into what the API takes: text, epoch seconds and a decoded key. With
// those, the vector tests compare sealing byte for byte and opening with and without an age limit.
// The remaining tests cover strict base64url decoding, a fresh initial vector per token, and
// rejected key and vector lengths. A missing file or unreadable date throws, so the test fails
// instead of running on no data.
Json vectores(const char* nombre) {
  QFile f(pruebas::carpeta_datos() + QStringLiteral("/fernet/") + QString::fromLatin1(nombre));
  if (!f.open(QIODevice::ReadOnly)) throw std::runtime_error("no están los vectores de Fernet");
  return Json::parse(f.readAll().toStdString());
}

QString texto(const Json& j, const char* clave) { return QString::fromStdString(j.at(clave).get<std::string>()); }

std::int64_t segundos(const Json& j) {
  QDateTime t = QDateTime::fromString(texto(j, "now"), Qt::ISODate);
  if (!t.isValid()) throw std::runtime_error("fecha de vector ilegible");
  return t.toSecsSinceEpoch();
}

QByteArray llave(const Json& j) { return fernet::leer_llave(texto(j, "secret")).value(); }

}  // namespace

TEST(FernetVectores, GenerarDaElTokenPublicado) {
  for (const Json& v : vectores("generate.json")) {
    QByteArray iv;
    // The file gives the initial vector as a list of numbers; going through int keeps the bit
    // pattern of bytes above 127, e.g. 200 becomes the byte 0xC8.
    for (const Json& b : v.at("iv")) iv.append(static_cast<char>(b.get<int>()));
    // With time and initial vector both fixed, sealing is deterministic, so the whole token can be
    // compared.
    EXPECT_EQ(fernet::sellar(texto(v, "src").toUtf8(), llave(v), segundos(v), iv), texto(v, "token"));
  }
}

TEST(FernetVectores, VerificarAbreConYSinVigencia) {
  for (const Json& v : vectores("verify.json")) {
    const fernet::Vigencia vig{v.at("ttl_sec").get<std::int64_t>(), segundos(v)};
    EXPECT_EQ(fernet::abrir(texto(v, "token"), llave(v), vig), texto(v, "src").toUtf8());
    // Without a Vigencia the token's age is not looked at, so an old one still opens.
    EXPECT_EQ(fernet::abrir(texto(v, "token"), llave(v)), texto(v, "src").toUtf8());
  }
}

TEST(FernetVectores, LosInvalidosNoAbren) {
  const Json todos = vectores("invalid.json");
  // An empty list would let the loop below pass without checking anything.
  ASSERT_FALSE(todos.empty());
  for (const Json& v : todos) {
    const QString desc = texto(v, "desc");
    const fernet::Vigencia vig{v.at("ttl_sec").get<std::int64_t>(), segundos(v)};
    EXPECT_FALSE(fernet::abrir(texto(v, "token"), llave(v), vig)) << desc.toStdString();
    // Sin vigencia (como el sobre del teléfono) solo abren los que fallaban por la edad: su firma es buena.
    const bool por_edad = desc.contains(QStringLiteral("TTL")) || desc.contains(QStringLiteral("clock skew"));
    // Compared in both directions: a bad signature that opens fails here, and so does an expired
    // token that stays shut.
    EXPECT_EQ(fernet::abrir(texto(v, "token"), llave(v)).has_value(), por_edad) << desc.toStdString();
  }
}

TEST(FernetBase64url, SoloLaFormaEstricta) {
  struct Caso {
    const char* texto;
    // An engaged but empty value differs from nullopt: the empty text decodes to zero bytes, while
    // malformed text gives nothing.
    std::optional<QByteArray> bytes;
  };
  const Caso casos[] = {
      {"", QByteArray()},
      {"QUJD", QByteArray("ABC")},
      {"QUI=", QByteArray("AB")},
      {"QQ==", QByteArray("A")},
      {"-_-_", QByteArray("\xfb\xff\xbf", 3)},
      {"QQ", std::nullopt},        // sin relleno
      {"QQ=", std::nullopt},       // relleno incompleto
      {"Q===", std::nullopt},      // demasiado relleno
      {"QQ==QUJD", std::nullopt},  // relleno a medio texto
      {"QR==", std::nullopt},      // bits sobrantes que no son cero
      {"+/+/", std::nullopt},      // alfabeto estándar, no el de URL
      {"QU D", std::nullopt},
      {"QUJD\n", std::nullopt},
  };
  for (const Caso& c : casos) EXPECT_EQ(fernet::de_base64url(QString::fromLatin1(c.texto)), c.bytes) << c.texto;
  // Kept out of the table because its texts go through fromLatin1, and this literal is UTF-16.
  EXPECT_FALSE(fernet::de_base64url(QStringLiteral("QUJñ")));
}

TEST(FernetSellado, CadaTokenLlevaSuPropioVectorInicial) {
  const QByteArray k = fernet::bytes_al_azar(fernet::LARGO_LLAVE);
  const QString a = fernet::sellar("igual", k), b = fernet::sellar("igual", k);
  EXPECT_NE(a, b);
  EXPECT_EQ(fernet::abrir(a, k), QByteArray("igual"));
  EXPECT_EQ(fernet::abrir(b, k), QByteArray("igual"));
  EXPECT_THROW(fernet::sellar("x", k.left(16)), std::invalid_argument);
  // The vector must be 16 bytes, one AES block; 15 has to throw rather than be padded.
  EXPECT_THROW(fernet::sellar("x", k, 0, QByteArray(15, 'i')), std::invalid_argument);
}
