// Un teléfono de verdad por la red: Python con http.client y python3-cryptography pregunta quién es,
// pide la foto sellada, la vuelve a pedir con su huella y entrega una venta y un abono dos veces.
#include <gtest/gtest.h>

#include <QProcess>

#include "apoyo_movil.h"
#include "bandeja_apoyo.h"
#include "movil/movil.h"
#include "movil/servidor_movil.h"
#include "nucleo/claves_config.h"

using namespace bruvela;
using namespace bruvela::movil;
using namespace bruvela::pruebas;

namespace {

// Plays the phone from a separate Python process, so the server is checked against an independent
// Fernet, JSON and HTTP implementation. The script reads the key, port and delivery from stdin,
// makes its requests in order and writes one JSON object with the results to stdout. Its own
// asserts check the HTTP version, headers, envelope and canonical form; a failure there ends the
// process with a nonzero exit code. The C++ test prepares the shop, runs the script, and then
// compares the reported results with the database and the server's log.
const char* const TELEFONO_PY = R"(
import base64, hashlib, http.client, json, sys
from cryptography.fernet import Fernet
e = json.loads(sys.stdin.buffer.read().decode("utf-8"))
f = Fernet(base64.urlsafe_b64encode(hashlib.sha256(e["clave"].encode("utf-8")).digest()))

def canonico(d):
    return json.dumps(d, sort_keys=True, separators=(",", ":"), ensure_ascii=False).encode("utf-8")

def pedir(metodo, ruta, cuerpo=None):
    c = http.client.HTTPConnection("127.0.0.1", e["puerto"], timeout=60)
    c.request(metodo, ruta, body=cuerpo, headers={"Content-Type": "application/json"} if cuerpo else {})
    r = c.getresponse()
    datos = r.read()
    c.close()
    assert r.version == 10, r.version
    assert r.getheader("Connection") == "close"
    assert int(r.getheader("Content-Length")) == len(datos)
    return r.status, json.loads(datos.decode("utf-8"))

def sellado(tipo, datos):
    sobre = {"tipo": tipo, "version": 1, "cifrado": {"kdf": "sha256-directo"},
             "carga": f.encrypt(canonico(datos)).decode("ascii")}
    return json.dumps(sobre).encode("utf-8")

def abrir(sobre, tipo):
    assert sobre["tipo"] == tipo and sobre["cifrado"] == {"kdf": "sha256-directo"}, sobre
    claro = f.decrypt(sobre["carga"].encode("ascii"))
    datos = json.loads(claro.decode("utf-8"))
    assert claro == canonico(datos)
    return datos

salida = {}
salida["quien"] = pedir("GET", "/quien")
st, s = pedir("POST", "/movil/foto", sellado("movil_pedido", {"huella": ""}))
foto = abrir(s, "movil_foto")
salida["foto"] = [st, foto["huella"], sorted(foto)]
st, s = pedir("POST", "/movil/foto", sellado("movil_pedido", {"huella": foto["huella"]}))
salida["sin_cambios"] = [st, list(abrir(s, "movil_foto").items())]
for vez in ("acuse", "reenvio"):
    st, s = pedir("POST", "/movil/bandeja", sellado("movil_bandeja", e["entrega"]))
    salida[vez] = [st, abrir(s, "movil_acuse")]
sys.stdout.buffer.write(json.dumps(salida, ensure_ascii=False).encode("utf-8"))
)";

class TelefonoDePython : public BaseBandeja {
 protected:
  void SetUp() override {
    // Set before the base SetUp, so whatever the base does with keys already uses this test's own
    // folder.
    plataforma::establecer_carpeta_claves(claves_.path());
    BaseBandeja::SetUp();
  }
  void TearDown() override { plataforma::establecer_carpeta_claves(QString()); }
  // As a member it outlives SetUp and TearDown; the folder is deleted when the fixture is
  // destroyed.
  QTemporaryDir claves_;
};

TEST_F(TelefonoDePython, SincronizaYEntregaUnaSolaVez) {
  db().set_config(CLAVE_NOMBRE_NEGOCIO, QStringLiteral("Lavandería «La Peña»"));
  abrir_caja();
  // 300 in total with 100 paid leaves 200 owed; the phone's payment of 50 must bring that to 150.
  const std::int64_t orden_id = orden(cliente(QStringLiteral("Luis Pérez")), 300, 100);
  // Two operations with fixed ids, which is how the second sending can be recognised as a repeat.
  // The sale is 25 x 3 = 75, and the payment points at the order by its database id.
  const Json entrega = {
      {"telefono", "Moto de Ana"},
      {"usuario", "ana"},
      {"operaciones",
       {op("venta-tel-0001", "venta",
           {{"metodo_pago", "Efectivo"}, {"renglones", {renglon_servicio(servicio_kilo(), 25, 3, "kilo")}}}),
        op("abono-tel-0001", "pedido_abono", {{"monto", 50}}, {{"pedido", por_id(orden_id)}})}}};
  // Counted after the order is created, so the later +1 can only be the phone's sale.
  const long long ventas_antes = contar_filas(db(), "ventas");

  // Port 0 lets the system pick a free one, read back below with puerto(). The fixed clock is what
  // makes the 18:00 in the log predictable.
  ServidorMovil servidor(db(), {.puerto = 0, .reloj = reloj_fijo(QStringLiteral("2026-08-25 18:00:00"))});
  servidor.encender();
  const Json entrada = {
      {"clave", clave_del_dueno(db(), ana_id_).toStdString()}, {"puerto", servidor.puerto()}, {"entrega", entrega}};
  QProcess p;
  // The script travels in -c, which leaves stdin free for the input data.
  p.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QString::fromUtf8(TELEFONO_PY)});
  ASSERT_TRUE(p.waitForStarted(30000));
  p.write(QByteArray::fromStdString(json_canonico(entrada)));
  // The script reads stdin up to its end; without this close it would wait there and the test
  // would run into the timeout.
  p.closeWriteChannel();
  // This blocks the test's thread while the script makes its requests, so the server has to answer
  // without help from this thread's event loop.
  ASSERT_TRUE(p.waitForFinished(120000));
  // The Python traceback goes to stderr, so a failed assert in the script shows up in this
  // message.
  ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
  const auto salida = leer_json(p.readAllStandardOutput().toStdString());
  ASSERT_TRUE(salida);
  const Json& r = *salida;

  EXPECT_EQ(r["quien"],
            Json::parse(R"([200, {"tipo": "bruvela_movil", "version": 1, "negocio": "Lavandería «La Peña»"}])"));
  ASSERT_EQ(r["foto"][0], 200);
  const Json huella = r["foto"][1];
  // The fingerprint is 64 characters long; the script sends it back as received to get the short
  // reply.
  EXPECT_EQ(huella.get<std::string>().size(), 64u);
  // La misma huella: solo esas dos claves, en su orden canónico.
  EXPECT_EQ(r["sin_cambios"],
            Json::array({200, Json::array({Json::array({"huella", huella}), Json::array({"sin_cambios", true})})}));

  ASSERT_EQ(r["acuse"][0], 200);
  const Json& procesadas = r["acuse"][1]["procesadas"];
  ASSERT_EQ(procesadas.size(), 2u) << r.dump();
  for (const Json& a : procesadas) EXPECT_EQ(a["resultado"], "aplicada") << a.dump();
  // Results come in the order of the operations sent: 0 is the sale, 1 the payment.
  const std::int64_t venta_id = procesadas[0]["id"].get<std::int64_t>();
  const auto venta = db().obtener_venta(venta_id);
  EXPECT_DOUBLE_EQ(venta.venta.real("total"), 75);
  EXPECT_EQ(venta.detalle.size(), 1u);
  EXPECT_DOUBLE_EQ(db().obtener_venta(orden_id).venta.real("saldo_pendiente"), 150);
  EXPECT_EQ(db().listar_abonos_venta(orden_id).size(), 1u);  // el del teléfono
  EXPECT_EQ(contar_filas(db(), "ventas"), ventas_antes + 1);

  // Reenviada: las mismas dos, repetidas con sus ids, y nada cambia en la tienda.
  ASSERT_EQ(r["reenvio"][0], 200);
  const Json& repetidas = r["reenvio"][1]["procesadas"];
  ASSERT_EQ(repetidas.size(), 2u);
  for (std::size_t i = 0; i < 2; ++i) {
    EXPECT_EQ(repetidas[i]["repetida"], true);
    // A repeat answers with the id given the first time, so a phone that lost the first
    // acknowledgement still learns it.
    EXPECT_EQ(repetidas[i]["id"], procesadas[i]["id"]);
  }
  EXPECT_EQ(contar_filas(db(), "ventas"), ventas_antes + 1);
  EXPECT_EQ(db().listar_abonos_venta(orden_id).size(), 1u);
  EXPECT_DOUBLE_EQ(db().obtener_venta(orden_id).venta.real("saldo_pendiente"), 150);
  // Two operations in one delivery count as one change, and the resent delivery adds none.
  EXPECT_EQ(servidor.cambios(), 1);
  // La bitácora lo cuenta una vez, con el nombre del teléfono.
  const QStringList bitacora = servidor.recoger_bitacora();
  // At least one line for each of the two operations; the loop then ties every line to the clock
  // and the phone's name.
  ASSERT_GE(bitacora.size(), 2) << bitacora.join(QLatin1Char('\n')).toStdString();
  for (const QString& l : bitacora) EXPECT_TRUE(l.startsWith(QStringLiteral("18:00  Moto de Ana "))) << l.toStdString();
  servidor.apagar();
}

}  // namespace
