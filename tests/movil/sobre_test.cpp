// La clave de vinculación, el texto del QR y el sobre sellado.
#include <gtest/gtest.h>

#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <QRegularExpression>

#include "apoyo_movil.h"
#include "movil/movil.h"
#include "nucleo/seguridad.h"

using namespace bruvela;
using namespace bruvela::movil;

namespace {

// Turns the outcome of opening an envelope into text, so one equality check covers both results:
// the message of the ErrorSobre, or the fixed text "(se abrió)" when nothing is thrown. Exceptions
// of other types are not caught here and make the calling test fail.
QString error_del_sobre(const Json& sobre, const QString& llave) {
  try {
    abrir_con_llave(sobre, llave);
  } catch (const ErrorSobre& e) {
    return e.mensaje();
  }
  return QStringLiteral("(se abrió)");
}

// The type, version and kdf are the ones a good envelope carries, so a rejection can only come
// from the token placed in "carga".
Json sobre_con(const QString& carga) {
  Json s = Json::parse(R"({"tipo":"movil_pedido","version":1,"cifrado":{"kdf":"sha256-directo"}})");
  s["carga"] = carga.toStdString();
  return s;
}

// Un token armado a mano con su firma recalculada: lo que lo rechace tiene que ser otra cosa que la firma.
QString token_firmado(const QByteArray& cuerpo, const QString& llave) {
  // Fernet signs with the first 16 bytes of the 32-byte key and encrypts with the other 16, hence
  // the 16 passed to HMAC. Signing with all 32 would make every hand-built token fail on its
  // signature and hide the defect it is meant to show.
  const QByteArray k = fernet::leer_llave(llave).value();
  unsigned char mac[32];
  unsigned int n = 0;
  HMAC(EVP_sha256(), k.constData(), 16, reinterpret_cast<const unsigned char*>(cuerpo.constData()),
       static_cast<std::size_t>(cuerpo.size()), mac, &n);
  return fernet::a_base64url(cuerpo + QByteArray(reinterpret_cast<const char*>(mac), 32));
}

}  // namespace

TEST(Sobre, LlaveDeSesionEsElSha256DeLaClave) {
  EXPECT_EQ(llave_de_sesion(QStringLiteral("abc")), QStringLiteral("ungWv48Bz-pBQUDeXa4iI7ADYaOWF3qctBD_YfIAFa0="));
  // The ñ pins how the text becomes bytes before hashing: another encoding would give a different
  // digest, and so a different key on each side.
  EXPECT_EQ(llave_de_sesion(QStringLiteral("clave-ñ")), QStringLiteral("2YpjVqz55GPDNeRIcW4DpdAibQD4ZzLUeR-IgkgAfkU="));
  EXPECT_EQ(pruebas::error_de([] { llave_de_sesion(QString()); }),
            QStringLiteral("Hace falta la clave de la vinculación."));
}

TEST(Sobre, IdaYVueltaConElJsonCanonicoDentro) {
  const QString llave = llave_de_sesion(clave_nueva());
  const Json datos = Json::parse(R"({"z":1,"a":"Peña ñandú","precio":25.0,"n":[1,2.5,null,true]})");
  const Json sobre = envolver_con_llave(TIPO_FOTO, datos, llave);
  std::vector<std::string> claves;
  for (auto it = sobre.begin(); it != sobre.end(); ++it) claves.push_back(it.key());
  // This also fixes the order of the keys, which is not alphabetical: sorted, "carga" would come
  // first.
  EXPECT_EQ(claves, (std::vector<std::string>{"tipo", "version", "cifrado", "carga"}));
  EXPECT_EQ(sobre.at("tipo"), "movil_foto");
  EXPECT_EQ(sobre.at("version"), 1);
  EXPECT_EQ(sobre.at("cifrado"), Json::parse(R"({"kdf":"sha256-directo"})"));
  EXPECT_EQ(json_canonico(abrir_con_llave(sobre, llave)), json_canonico(datos));

  // Opening the token directly with fernet shows the exact bytes that were sealed, which a round
  // trip through our own functions would not. The keys given as z, a, precio, n come out as a, n,
  // precio, z, without spaces, with ñ unescaped and 25.0 keeping its decimal.
  auto claro =
      fernet::abrir(QString::fromStdString(sobre.at("carga").get<std::string>()), fernet::leer_llave(llave).value());
  ASSERT_TRUE(claro);
  EXPECT_EQ(QString::fromUtf8(*claro),
            QStringLiteral(R"({"a":"Peña ñandú","n":[1,2.5,null,true],"precio":25.0,"z":1})"));
}

TEST(Sobre, ConOrigenFijoElTokenSeRepite) {
  const QString llave = llave_de_sesion(QStringLiteral("fija"));
  // A Fernet token carries its time and a 16-byte initial vector. With both fixed, the same data
  // and key give the same token; with the default origin, two tokens differ even when made within
  // the same second.
  const fernet::Origen fijo{[] { return std::int64_t{1700000000}; }, [] { return QByteArray(16, '\x07'); }};
  const Json datos{{"a", 1}};
  EXPECT_EQ(envolver_con_llave(TIPO_ACUSE, datos, llave, fijo), envolver_con_llave(TIPO_ACUSE, datos, llave, fijo));
  EXPECT_NE(envolver_con_llave(TIPO_ACUSE, datos, llave).at("carga"),
            envolver_con_llave(TIPO_ACUSE, datos, llave).at("carga"));
}

TEST(Sobre, TokensInvalidosPidenVolverAEscanear) {
  const QString llave = llave_de_sesion(QStringLiteral("la-buena"));
  // Dos bloques de cifrado: el primero solo no trae un relleno válido.
  const Json datos{{"huella", "una huella bastante larga"}};
  // The JSON is 38 bytes, padded to 48 when encrypted, so the token is 25 + 48 + 32 = 105 bytes.
  // That is a multiple of three, which gives 140 base64 characters with no '=' at the end.
  const QString bueno =
      QString::fromStdString(envolver_con_llave(TIPO_PEDIDO, datos, llave).at("carga").get<std::string>());
  const QByteArray crudo = fernet::de_base64url(bueno).value();
  const QByteArray cabeza = crudo.left(25);  // versión, momento, vector inicial
  // The last 32 bytes are the signature; they are left out because token_firmado computes a new
  // one over whatever body it gets.
  const QByteArray cifrado = crudo.mid(25, crudo.size() - 25 - 32);

  QByteArray firma_volteada = crudo;
  firma_volteada[firma_volteada.size() - 1] = static_cast<char>(firma_volteada.back() ^ 1);
  QByteArray otra_version = cabeza + cifrado;
  // Fernet's version byte is 0x80. The signature is recalculated for this body, so the version is
  // all that is left to reject.
  otra_version[0] = static_cast<char>(0x81);
  QString con_enie = bueno;
  con_enie[10] = QChar(0x00F1);
  // Un solo bloque: 89 bytes, que en base64 llevan relleno.
  const QString con_relleno = fernet::sellar("{}", fernet::leer_llave(llave).value());
  // "{}" fills one 16-byte block: 25 + 16 + 32 = 73 bytes, one over a multiple of three, so the
  // text ends in "==". The "sin relleno" case needs a token like this, since removing '=' from one
  // that has none would change nothing.
  ASSERT_TRUE(con_relleno.endsWith(QLatin1Char('=')));
  ASSERT_EQ(error_del_sobre(sobre_con(con_relleno), llave), QStringLiteral("(se abrió)"));
  QString con_signo = bueno;
  con_signo[10] = QLatin1Char('%');

  // Each entry breaks one thing. In "relleno dañado" the first block decrypts to {"huella":"una h,
  // whose last byte is 'h' (104); padding bytes must be between 1 and 16, so it is refused
  // although the signature matches.
  const struct {
    const char* caso;
    QString token;
  } casos[] = {
      {"firma volteada", fernet::a_base64url(firma_volteada)},
      {"versión 0x81 con firma recalculada", token_firmado(otra_version, llave)},
      {"cortado", bueno.left(bueno.size() - 4)},
      {"cortado a la mitad", bueno.left(bueno.size() / 2)},
      {"no es base64", con_signo},
      {"base64 estándar",
       QString(bueno).replace(QLatin1Char('-'), QLatin1Char('+')).replace(QLatin1Char('_'), QLatin1Char('/'))},
      {"sin relleno", QString(con_relleno).remove(QLatin1Char('='))},
      {"relleno de más", bueno + QStringLiteral("====")},
      {"no es ASCII", con_enie},
      {"cifrado de 15 bytes con firma recalculada", token_firmado(cabeza + cifrado.left(15), llave)},
      {"sin cifrado con firma recalculada", token_firmado(cabeza, llave)},
      {"relleno dañado con firma recalculada", token_firmado(cabeza + cifrado.left(16), llave)},
      {"otra llave",
       QString::fromStdString(envolver_con_llave(TIPO_PEDIDO, Json::object(), llave_de_sesion(QStringLiteral("otra")))
                                  .at("carga")
                                  .get<std::string>())},
      {"vacío", QString()},
  };
  // All the cases must give the same message, so the text alone does not tell which check failed;
  // c.caso names the entry when one does not match.
  for (const auto& c : casos)
    EXPECT_EQ(error_del_sobre(sobre_con(c.token), llave).toStdString(), VOLVER_A_ESCANEAR.toStdString()) << c.caso;
  // The untouched token still opens, which shows that the rejections come from the alterations and
  // not from the key.
  EXPECT_EQ(error_del_sobre(sobre_con(bueno), llave), QStringLiteral("(se abrió)"));
}

TEST(Sobre, CadaRevisionDelSobreConSuMensaje) {
  const QString llave = llave_de_sesion(QStringLiteral("k"));
  const QString no_es_sobre = QStringLiteral("Eso no es un sobre de Bruvela Móvil.");
  const QString otra_vinculacion = QStringLiteral("Ese sobre no es de esta vinculación.");
  const Json bueno = envolver_con_llave(TIPO_BANDEJA, Json{{"ops", Json::array()}}, llave);
  // Works on a copy, so each check starts from a good envelope with just one key replaced.
  auto con = [&](const char* clave, const Json& valor) {
    Json s = bueno;
    s[clave] = valor;
    return s;
  };
  Json sin_cifrado = bueno;
  sin_cifrado.erase("cifrado");

  EXPECT_EQ(error_del_sobre(Json::array({1, 2}), llave), no_es_sobre);
  EXPECT_EQ(error_del_sobre(Json("texto"), llave), no_es_sobre);
  EXPECT_EQ(error_del_sobre(con("carga", 12), llave), no_es_sobre);
  // An empty object lacks both "carga" and "cifrado" and gets the first message, so the payload is
  // checked before the encryption header.
  EXPECT_EQ(error_del_sobre(Json::object(), llave), no_es_sobre);
  // The token inside would open with this key; the header alone causes the rejection.
  EXPECT_EQ(error_del_sobre(sin_cifrado, llave), otra_vinculacion);
  EXPECT_EQ(error_del_sobre(con("cifrado", nullptr), llave), otra_vinculacion);
  EXPECT_EQ(error_del_sobre(con("cifrado", Json{{"kdf", "pbkdf2"}}), llave), otra_vinculacion);
  EXPECT_EQ(error_del_sobre(con("cifrado", "sha256-directo"), llave), otra_vinculacion);

  // Sellados con la llave buena pero con algo que no es un objeto JSON dentro.
  auto sellado = [&](const QByteArray& claro) {
    // The seal is good here, so these failures come after decryption. Valid JSON that is not an
    // object gives the plain message, while text that cannot be parsed adds a detail after a
    // colon, hence startsWith below. The byte 0xFF never appears in valid UTF-8.
    return sobre_con(fernet::sellar(claro, fernet::leer_llave(llave).value()));
  };
  EXPECT_EQ(error_del_sobre(sellado("[1,2]"), llave), QStringLiteral("Lo que llegó no se entiende."));
  EXPECT_EQ(error_del_sobre(sellado("\"hola\""), llave), QStringLiteral("Lo que llegó no se entiende."));
  EXPECT_TRUE(error_del_sobre(sellado("{\"a\":"), llave).startsWith(QStringLiteral("Lo que llegó no se entiende: ")));
  EXPECT_TRUE(
      error_del_sobre(sellado("{\"a\":\"\xff\"}"), llave).startsWith(QStringLiteral("Lo que llegó no se entiende: ")));
  // El tipo y la versión no se revisan: los dos tipos de petición son lo que escribe el teléfono.
  EXPECT_EQ(abrir_con_llave(con("tipo", "otro"), llave), (Json{{"ops", Json::array()}}));
}

// ----- Clave de vinculación -----

using ClaveDeVinculacion = pruebas::BaseConClaves;

TEST_F(ClaveDeVinculacion, ClaveNuevaDe32CaracteresUrl) {
  const QRegularExpression forma(QStringLiteral("^[A-Za-z0-9_-]{32}$"));
  const QString a = clave_nueva(), b = clave_nueva();
  EXPECT_TRUE(forma.match(a).hasMatch()) << a.toStdString();
  EXPECT_TRUE(forma.match(b).hasMatch()) << b.toStdString();
  EXPECT_NE(a, b);
}

TEST_F(ClaveDeVinculacion, SeHaceUnaVezYSeGuardaProtegida) {
  // Los archivos ya vinculados la guardan con este nombre.
  EXPECT_EQ(CLAVE_VINCULACION_MOVIL, QStringLiteral("clave_vinculacion_movil"));
  // Has to be checked before the first call to clave_de_vinculacion, because that call creates and
  // stores the key.
  EXPECT_FALSE(db().get_config_opt(CLAVE_VINCULACION_MOVIL));
  const QString clave = clave_de_vinculacion(db());
  const QString guardada = db().get_config(CLAVE_VINCULACION_MOVIL);
  EXPECT_NE(guardada, clave);
  EXPECT_FALSE(guardada.contains(clave));
  EXPECT_EQ(descifrar_texto(guardada), clave);
  EXPECT_EQ(clave_de_vinculacion(db()), clave);
  // A second connection gets the same key, so it comes from the database and not from something
  // remembered by the first one.
  EXPECT_EQ(clave_de_vinculacion(*base_.abrir_otra()), clave);
}

TEST_F(ClaveDeVinculacion, RenovarDesvinculaLosSobresViejos) {
  const QString vieja = clave_de_vinculacion(db());
  const Json sobre = envolver_con_llave(TIPO_PEDIDO, Json{{"huella", ""}}, llave_de_sesion(vieja));
  const QString nueva = renovar_clave_de_vinculacion(db());
  EXPECT_NE(nueva, vieja);
  EXPECT_EQ(clave_de_vinculacion(db()), nueva);
  EXPECT_NE(db().get_config(CLAVE_VINCULACION_MOVIL), nueva);
  // The envelope carries nothing that identifies its key, so an old one passes the header checks
  // and fails only when its token is opened.
  EXPECT_EQ(error_del_sobre(sobre, llave_de_sesion(nueva)), VOLVER_A_ESCANEAR);
}

TEST_F(ClaveDeVinculacion, UnaClaveViejaEnClaroSigueSirviendo) {
  const QString vieja = QStringLiteral("ClaveViejaGuardadaEnClaro_12345a");
  // Written straight to the configuration to skip the protection. The key must come back as it is,
  // or phones already linked with it would stop being understood.
  db().set_config(CLAVE_VINCULACION_MOVIL, vieja);
  EXPECT_EQ(clave_de_vinculacion(db()), vieja);
  const Json sobre = envolver_con_llave(TIPO_PEDIDO, Json{{"huella", "x"}}, llave_de_sesion(vieja));
  EXPECT_EQ(abrir_con_llave(sobre, llave_de_sesion(clave_de_vinculacion(db()))), (Json{{"huella", "x"}}));
  // Al renovarla queda protegida.
  const QString nueva = renovar_clave_de_vinculacion(db());
  EXPECT_NE(db().get_config(CLAVE_VINCULACION_MOVIL), nueva);
  EXPECT_EQ(descifrar_texto(db().get_config(CLAVE_VINCULACION_MOVIL)), nueva);
}

TEST_F(ClaveDeVinculacion, SinProteccionNoSeGuardaNadaYSigueLaAnterior) {
  const QString vieja = clave_de_vinculacion(db());
  // Taken before the protection is broken, to prove that a failed renewal leaves the stored text
  // identical.
  const QString guardada = db().get_config(CLAVE_VINCULACION_MOVIL);
  estropear_proteccion(true);
  EXPECT_THROW(renovar_clave_de_vinculacion(db()), ErrorProteccion);
  EXPECT_EQ(db().get_config(CLAVE_VINCULACION_MOVIL), guardada);
  // The stored key is protected, so the protection has to work again before it can be read back.
  estropear_proteccion(false);
  EXPECT_EQ(clave_de_vinculacion(db()), vieja);
}

TEST_F(ClaveDeVinculacion, LaPrimeraSinProteccionTampocoSeGuarda) {
  // Called for its side effect, and the result is discarded: the protection must already have its
  // key file when it is broken on the next line.
  cifrar_texto(QStringLiteral("crea el archivo de clave"));
  estropear_proteccion(true);
  EXPECT_THROW(clave_de_vinculacion(db()), ErrorProteccion);
  // No row is left behind, so a later call still finds the key missing and can create it.
  EXPECT_FALSE(db().get_config_opt(CLAVE_VINCULACION_MOVIL));
}

// ----- Texto del QR -----

TEST(TextoDeVinculacion, AsciiPuroConLasClavesEnOrden) {
  const QString clave = QStringLiteral("AbCdEfGhIjKlMnOpQrStUvWxYz012-_9");
  const QString t = texto_de_vinculacion(
      QStringLiteral("Lavandería Peña"), clave,
      {.ip = QStringLiteral("192.168.1.20"), .dueno = QStringLiteral("José Núñez"), .usuario = QStringLiteral("jose")});
  EXPECT_EQ(t, QStringLiteral(R"({"app":"bruvela-movil","v":1,"ip":"192.168.1.20","puerto":45468,)"
                              R"("negocio":"Lavander\u00eda Pe\u00f1a","clave":"AbCdEfGhIjKlMnOpQrStUvWxYz012-_9",)"
                              R"("dueno":"Jos\u00e9 N\u00fa\u00f1ez","usuario":"jose"})"));
  for (QChar c : t) EXPECT_LT(c.unicode(), 128);

  // With no owner or user given, both keys are left out instead of being written empty.
  EXPECT_EQ(
      texto_de_vinculacion(QStringLiteral("Mi Lavandería"), clave, {.ip = QStringLiteral("10.0.0.5"), .puerto = 8080}),
      QStringLiteral(R"({"app":"bruvela-movil","v":1,"ip":"10.0.0.5","puerto":8080,)"
                     R"("negocio":"Mi Lavander\u00eda","clave":"AbCdEfGhIjKlMnOpQrStUvWxYz012-_9"})"));
  // Sin nombre completo, el dueño es su usuario.
  EXPECT_TRUE(texto_de_vinculacion(
                  QStringLiteral("X"), clave,
                  {.ip = QStringLiteral("10.0.0.5"), .dueno = QStringLiteral("  "), .usuario = QStringLiteral("caja1")})
                  .endsWith(QStringLiteral(R"("dueno":"caja1","usuario":"caja1"})")));
}

TEST(IpDeLaRed, LaSondaSeInyectaYCualquierFallaDaLaLocal) {
  EXPECT_EQ(ip_de_la_red(QStringLiteral("127.0.0.1")), QStringLiteral("127.0.0.1"));
  EXPECT_EQ(ip_de_la_red(QStringLiteral("127.0.0.9")), QStringLiteral("127.0.0.1"));
  for (const char* mala : {"", "no es ip", "::1", "300.1.1.1"})
    EXPECT_EQ(ip_de_la_red(QString::fromLatin1(mala)), QStringLiteral("127.0.0.1")) << mala;
}
