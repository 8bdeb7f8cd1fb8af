// El otro extremo de verdad: Python con python3-cryptography abre lo que sella el programa y al revés,
// y recalcula la huella de la foto con json.dumps.
#include <gtest/gtest.h>

#include <QProcess>

#include "apoyo_movil.h"
#include "movil/foto.h"
#include "movil/movil.h"

using namespace bruvela;
using namespace bruvela::movil;

namespace {

// Las pruebas usan el Python de Debian, que trae python3-cryptography.
const QString PYTHON = QStringLiteral("/usr/bin/python3");

// La salida del guion; falla la prueba si Python no termina bien.
QByteArray python(const char* guion, const QByteArray& entrada) {
  // Runs the script with -c, feeds it the input on stdin and blocks until it ends. A failed assert
  // in the script ends Python with a nonzero code, so checks written in Python fail the C++ test
  // too.
  QProcess p;
  p.start(PYTHON, {QStringLiteral("-c"), QString::fromUtf8(guion)});
  // ADD_FAILURE and not ASSERT, because the ASSERT macros return without a value and this function
  // has to return a QByteArray.
  if (!p.waitForStarted(30000)) {
    ADD_FAILURE() << "no arrancó " << PYTHON.toStdString();
    return {};
  }
  p.write(entrada);
  // The scripts read stdin to its end; without closing this channel they would wait for more input
  // until the time limit.
  p.closeWriteChannel();
  if (!p.waitForFinished(120000)) p.kill();
  EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
  // The error output is read only if the check fails, and it carries the Python traceback.
  EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
  return p.readAllStandardOutput();
}

// La llave sale de la clave igual que en el programa: SHA-256 directo, base64url con relleno.
const char* const LLAVE_PY = R"(
import base64, hashlib, json, sys
from cryptography.fernet import Fernet
entrada = json.loads(sys.stdin.buffer.read().decode("utf-8"))
f = Fernet(base64.urlsafe_b64encode(hashlib.sha256(entrada["clave"].encode("utf-8")).digest()))
def canonico(d):
    return json.dumps(d, sort_keys=True, separators=(",", ":"), ensure_ascii=False).encode("utf-8")
)";

// Puts the shared preamble first, so the body can use entrada, f and canonico. Callers pass
// c_str() of the returned temporary, which lives until the whole call to python() has finished.
std::string guion(const char* cuerpo) { return std::string(LLAVE_PY) + cuerpo; }

QByteArray entrada(const Json& j) { return QByteArray::fromStdString(json_canonico(j)); }

}  // namespace

TEST(Interoperabilidad, PythonAbreLoQueSellaElPrograma) {
  const QString clave = clave_nueva();
  // The keys are out of order on purpose and there are accents, a symbol, an integer and a
  // fraction: the points where two canonical JSON writers could differ. The expected text below
  // has them as cliente, nota, piezas, total.
  const Json datos = Json::parse(R"({"cliente":"Señora Ñúñez","total":57.5,"piezas":3,"nota":"Listo ✓"})");
  const Json sobre = envolver_con_llave(TIPO_FOTO, datos, llave_de_sesion(clave));
  const QByteArray salida = python(guion(R"(
claro = f.decrypt(entrada["carga"].encode("ascii"))
datos = json.loads(claro.decode("utf-8"))
assert claro == canonico(datos), claro
sys.stdout.buffer.write(claro)
)")
                                       .c_str(),
                                   entrada({{"clave", clave.toStdString()}, {"carga", sobre.at("carga")}}));
  EXPECT_EQ(QString::fromUtf8(salida),
            QStringLiteral(R"({"cliente":"Señora Ñúñez","nota":"Listo ✓","piezas":3,"total":57.5})"));
}

TEST(Interoperabilidad, ElProgramaAbreLoQueSellaPython) {
  const QString clave = clave_nueva();
  const Json datos = Json::parse(R"({"huella":"","telefono":"Teléfono de Ana","ops":[{"monto":12.25}]})");
  // The second token carries time 0, the start of 1970. Both have to open, so abrir_con_llave must
  // not reject a token for its age.
  const QByteArray salida = python(guion(R"(
claro = canonico(entrada["datos"])
print(f.encrypt(claro).decode("ascii"))
print(f.encrypt_at_time(claro, 0).decode("ascii"))
)")
                                       .c_str(),
                                   entrada({{"clave", clave.toStdString()}, {"datos", datos}}));
  // Each print ends in a newline; without trimmed() the split would give a third, empty piece.
  const QList<QByteArray> tokens = salida.trimmed().split('\n');
  ASSERT_EQ(tokens.size(), 2);
  for (const QByteArray& t : tokens) {
    // The envelope is put together by hand, so this direction does not lean on envolver_con_llave.
    Json sobre{
        {"tipo", "movil_pedido"}, {"version", 1}, {"cifrado", {{"kdf", "sha256-directo"}}}, {"carga", t.toStdString()}};
    EXPECT_EQ(json_canonico(abrir_con_llave(sobre, llave_de_sesion(clave))), json_canonico(datos)) << t.toStdString();
  }
}

using HuellaEnPython = pruebas::BaseConClaves;

TEST_F(HuellaEnPython, PythonRecalculaLaHuellaDeLaFotoSellada) {
  db().cargar_bd_ejemplo();
  db().set_config(CLAVE_NOMBRE_NEGOCIO, QStringLiteral("Lavandería «La Peña»"));
  // Una orden con kilos y centavos, para que viajen reales que no son enteros.
  const auto cliente = db().listar_clientes().front();
  const auto servicio = db().servicio_base().value();
  // 3.5 at 33.33 gives 116.655, a product that is not even a whole number of cents.
  RenglonCarrito kilo{.servicio_id = servicio.entero("id"),
                      .nombre = servicio.texto("nombre"),
                      .cantidad = 3.5,
                      .precio_unitario = 33.33};
  db().registrar_venta({kilo}, METODO_PEDIDO, cliente.texto("nombre"), 50.1, std::nullopt,
                       {.cliente_id = cliente.entero("id"), .fecha_entrega = QStringLiteral("2026-08-26 18:00")});

  const QString clave = clave_de_vinculacion(db());
  const Json foto = generar_foto(db());
  const Json sobre = envolver_con_llave(TIPO_FOTO, foto, llave_de_sesion(clave));
  // The fingerprint cannot cover itself, and generada is left out as well. Python removes both,
  // writes the rest in canonical form and hashes it; any other key added to the photo enters the
  // hash.
  const QByteArray salida = python(guion(R"(
claro = f.decrypt(entrada["carga"].encode("ascii"))
foto = json.loads(claro.decode("utf-8"))
assert claro == canonico(foto), "el JSON canónico no es el de json.dumps"
huella = foto.pop("huella")
foto.pop("generada")
print(huella)
print(hashlib.sha256(canonico(foto)).hexdigest())
)")
                                       .c_str(),
                                   entrada({{"clave", clave.toStdString()}, {"carga", sobre.at("carga")}}));
  const QList<QByteArray> lineas = salida.trimmed().split('\n');
  ASSERT_EQ(lineas.size(), 2) << salida.toStdString();
  // The first line is the fingerprint that travelled inside the sealed photo, the second the one
  // Python worked out. The next check ties both to the photo in memory.
  EXPECT_EQ(lineas[0], lineas[1]);
  EXPECT_EQ(QString::fromLatin1(lineas[1]), QString::fromStdString(foto.at("huella").get<std::string>()));
}

// The script gets the QR text raw, without the key preamble. Accents must come escaped: toLatin1
// would turn a bare ñ into a byte above 127, which the script rejects, and a bare ✓ into a
// question mark, which the last comparison catches. The order of the keys is checked too.
TEST(Interoperabilidad, ElLectorDelQrRecuperaLosAcentos) {
  const QString t = texto_de_vinculacion(QStringLiteral("Lavandería «Peña» ✓"), clave_nueva(),
                                         {.ip = QStringLiteral("192.168.0.7"), .dueno = QStringLiteral("Ñoño")});
  const QByteArray salida = python(R"(
import json, sys
crudo = sys.stdin.buffer.read()
assert max(crudo) < 128
qr = json.loads(crudo.decode("ascii"))
assert list(qr) == ["app", "v", "ip", "puerto", "negocio", "clave", "dueno"], list(qr)
sys.stdout.buffer.write((qr["negocio"] + "|" + qr["dueno"]).encode("utf-8"))
)",
                                   t.toLatin1());
  EXPECT_EQ(QString::fromUtf8(salida), QStringLiteral("Lavandería «Peña» ✓|Ñoño"));
}
