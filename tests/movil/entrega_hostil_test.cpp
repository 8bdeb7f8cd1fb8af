// Lo que un teléfono vinculado (o quien tenga su clave) puede mandar dentro del sobre: anidamientos
// hondos, números que no caben y un usuario ajeno. El programa sigue sirviendo, lo válido entra una
// sola vez y nada se aplica a nombre de otro.
#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QTemporaryDir>

#include "bandeja_apoyo.h"
#include "movil/movil.h"
#include "movil/servidor_movil.h"
#include "nucleo/claves_config.h"
#include "plataforma/proteccion_datos.h"
#include "servidor_apoyo.h"

using namespace bruvela;
using namespace bruvela::movil;
using namespace bruvela::pruebas;

namespace {

const std::string NO_CABE =
    "La operación trae un número que la computadora no puede guardar (demasiado grande, o no es un número). Hay que "
    "corregirla en el teléfono.";

class EntregaHostil : public BaseBandeja {
 protected:
  void SetUp() override {
    plataforma::establecer_carpeta_claves(claves_.path());
    BaseBandeja::SetUp();
    servidor_ = std::make_unique<ServidorMovil>(
        db(), OpcionesServidor{.puerto = 0, .reloj = reloj_fijo(QStringLiteral("2026-08-25 18:00:00"))});
    servidor_->encender();
  }
  void TearDown() override {
    servidor_.reset();
    plataforma::establecer_carpeta_claves(QString());
  }

  // El sobre de una carga escrita a mano (un número como 1e400 no cabe en un Json), sellado como lo
  // sella el teléfono de `empleado`.
  std::string sellado(const std::string& carga, std::int64_t empleado) {
    const QString llave = llave_de_sesion(clave_del_dueno(db(), empleado));
    Json sobre = {{"tipo", "movil_bandeja"}, {"version", 1}, {"cifrado", {{"kdf", "sha256-directo"}}}};
    sobre["carga"] = fernet::sellar(QByteArray::fromStdString(carga), fernet::leer_llave(llave).value()).toStdString();
    return json_canonico(sobre);
  }
  // Manda la carga por la red y abre el acuse; el código queda en `codigo`.
  Json mandar(const std::string& carga, std::int64_t empleado, int& codigo) {
    const auto r = pedir(servidor_->puerto(), post("/movil/bandeja", sellado(carga, empleado)));
    if (!r) {
      codigo = 0;
      return nullptr;
    }
    codigo = r->codigo;
    const auto cuerpo = leer_json(r->cuerpo);
    if (!cuerpo) return nullptr;
    if (codigo != 200) return *cuerpo;
    return abrir_con_llave(*cuerpo, llave_de_sesion(clave_del_dueno(db(), empleado)));
  }
  std::string venta_valida(const std::string& uuid) {
    return op(uuid, "venta", {{"metodo_pago", "Efectivo"}, {"renglones", {renglon_servicio(servicio_kilo(), 25, 2)}}})
        .dump();
  }
  long long ventas_con_uuid(const std::string& uuid) {
    auto f = db().movil_operacion(QString::fromStdString(uuid));
    return f ? 1 : 0;
  }

  QTemporaryDir claves_;
  std::unique_ptr<ServidorMovil> servidor_;
};

std::string hondo(int niveles, char abre = '[', char cierra = ']') {
  return std::string(static_cast<std::size_t>(niveles), abre) + std::string(static_cast<std::size_t>(niveles), cierra);
}
std::string objeto_hondo(int niveles) {
  std::string t;
  for (int i = 0; i < niveles; ++i) t += "{\"a\":";
  t += "1";
  t += std::string(static_cast<std::size_t>(niveles), '}');
  return t;
}

TEST_F(EntregaHostil, LoHondoYLosNumerosQueNoCabenNoTumbanNadaYLaVentaBuenaEntraUnaVez) {
  abrir_caja();
  const std::string cifras(300, '9');
  const std::int64_t servicio = servicio_kilo();
  // La operación mala: una venta con `campo` en sus datos (o en su renglón, con `en_renglon`).
  const auto mala = [&](const std::string& uuid, const std::string& campo, const std::string& valor,
                        bool en_renglon = false) {
    const std::string renglon = R"({"tipo":"servicio","nombre":"Lavado","cantidad":1,"servicio_id":)" +
                                std::to_string(servicio) + "," + (en_renglon ? campo + ":" + valor : "\"precio\":25") +
                                "}";
    return R"({"uuid":")" + uuid + R"(","tipo":"venta","datos":{"metodo_pago":"Efectivo",)" +
           (en_renglon ? "" : campo + ":" + valor + ",") + R"("renglones":[)" + renglon + "]}}";
  };
  struct Caso {
    const char* nombre;
    std::string campo, valor;
    bool en_renglon;
    int codigo;             // de toda la entrega
    std::string resultado;  // de la operación mala ("" si la entrega no se lee)
    std::string mensaje;    // "" si no se revisa
  };
  const Caso casos[] = {
      {"precio 1e400", "\"precio\"", "1e400", true, 200, "invalida", NO_CABE},
      {"total -1e400", "\"total\"", "-1e400", false, 200, "invalida", NO_CABE},
      {"cantidad NaN", "\"cantidad\"", "NaN", true, 200, "invalida", NO_CABE},
      {"total de 300 cifras", "\"total\"", cifras, false, 200, "invalida", NO_CABE},
      {"300 cifras donde nadie lee", "\"nota\"", "[" + cifras + "]", false, 200, "invalida", NO_CABE},
      {"precio \"NaN\" en texto", "\"precio\"", "\"NaN\"", true, 200, "rechazada",
       "El precio de «lavado» no es un número."},
      {"precio de 300 cifras en texto", "\"precio\"", "\"" + cifras + "\"", true, 200, "rechazada",
       "El precio de «lavado» es demasiado grande: el máximo es $100,000,000.00."},
      {"un poco hondo donde nadie lee", "\"nota\"", hondo(50), false, 200, "aplicada", ""},
      {"lista honda donde nadie lee", "\"nota\"", hondo(100000), false, 403, "", ""},
      {"objeto hondo donde nadie lee", "\"nota\"", objeto_hondo(100000), false, 403, "", ""},
      {"lista honda en lo que se lee", "\"precio\"", hondo(100), true, 403, "", ""},
  };
  int n = 0;
  for (const Caso& c : casos) {
    const std::string buena = "buena-" + std::to_string(++n) + "-000", otra = "mala-" + std::to_string(n) + "-000";
    const std::string carga = R"({"telefono":"Moto de Ana","operaciones":[)" +
                              mala(otra, c.campo, c.valor, c.en_renglon) + "," + venta_valida(buena) + "]}";
    const long long ventas_antes = contar_filas(db(), "ventas");
    int codigo = 0;
    const Json r = mandar(carga, jefe_id_, codigo);
    ASSERT_EQ(codigo, c.codigo) << c.nombre << " " << r.dump();
    if (c.codigo != 200) {
      // La entrega entera no se lee: nada entra, y el servidor sigue contestando.
      EXPECT_EQ(contar_filas(db(), "ventas"), ventas_antes) << c.nombre;
      EXPECT_TRUE(s(r.at("error")).starts_with("Lo que llegó no se entiende")) << c.nombre << " " << r.dump();
      const auto quien = pedir(servidor_->puerto(), "GET /quien HTTP/1.0\r\n\r\n");
      ASSERT_TRUE(quien) << c.nombre;
      EXPECT_EQ(quien->codigo, 200) << c.nombre;
      // Ya sin lo hondo, la venta buena entra.
      const Json sola = mandar(R"({"operaciones":[)" + venta_valida(buena) + "]}", jefe_id_, codigo);
      ASSERT_EQ(codigo, 200) << c.nombre;
      EXPECT_EQ(s(sola.at("procesadas").at(0).at("resultado")), "aplicada") << c.nombre;
      EXPECT_EQ(contar_filas(db(), "ventas"), ventas_antes + 1) << c.nombre;
      continue;
    }
    const Json& a_mala = r.at("procesadas").at(0);
    const Json& a_buena = r.at("procesadas").at(1);
    EXPECT_EQ(s(a_mala.at("resultado")), c.resultado) << c.nombre;
    EXPECT_EQ(s(a_mala.at("uuid")), otra) << c.nombre;
    if (!c.mensaje.empty()) {
      EXPECT_EQ(s(a_mala.at("mensaje")), c.mensaje) << c.nombre;
    }
    EXPECT_EQ(s(a_buena.at("resultado")), "aplicada") << c.nombre;
    // El acuse nunca repite el texto crudo de un número enorme.
    EXPECT_EQ(r.dump().find("99999999999"), std::string::npos) << c.nombre;
    // La mala queda anotada (se contesta igual cada vez) y la buena no se aplica dos veces.
    EXPECT_EQ(ventas_con_uuid(otra), 1) << c.nombre;
    const Json otra_vez = mandar(carga, jefe_id_, codigo);
    ASSERT_EQ(codigo, 200) << c.nombre;
    EXPECT_EQ(otra_vez.at("procesadas").at(0).at("repetida"), true) << c.nombre;
    EXPECT_EQ(s(otra_vez.at("procesadas").at(0).at("resultado")), c.resultado) << c.nombre;
    EXPECT_EQ(otra_vez.at("procesadas").at(1).at("repetida"), true) << c.nombre;
    EXPECT_EQ(contar_filas(db(), "ventas"), ventas_antes + (c.resultado == "aplicada" ? 2 : 1)) << c.nombre;
  }
}

TEST_F(EntregaHostil, UnNumeroQueNoCabeFueraDeLasOperacionesSeIgnora) {
  abrir_caja();
  int codigo = 0;
  const Json r = mandar(R"({"telefono":1e400,"usuario":-1e400,"operaciones":[)" + venta_valida("venta-0001") + "]}",
                        jefe_id_, codigo);
  ASSERT_EQ(codigo, 200) << r.dump();
  EXPECT_EQ(s(r.at("procesadas").at(0).at("resultado")), "aplicada");
  EXPECT_EQ(s(db().listar_auditoria().front().texto("detalle")).rfind("Desde un teléfono: ", 0), 0u);
}

// Los permisos y el nombre de la auditoría salen de la vinculación: el teléfono de la cajera que dice
// ser de la jefa no hace nada, y sin decirlo actúa como la cajera.
TEST_F(EntregaHostil, UnaCargaANombreDeOtroSeRechazaEnteraYQuedaEnLaBitacora) {
  abrir_caja();
  const std::string alta = op("alta-0001", "producto_nuevo", {{"nombre", "Suavizante"}, {"precio_venta", 40}}).dump();
  const std::string ops = R"("operaciones":[)" + alta + "," + venta_valida("venta-0001") + "]";
  servidor_->recoger_bitacora();
  const long long auditoria = contar_filas(db(), "auditoria"), ventas = contar_filas(db(), "ventas");

  int codigo = 0;
  Json r = mandar(R"({"telefono":"Moto de Ana","usuario":"jefe",)" + ops + "}", ana_id_, codigo);
  EXPECT_EQ(codigo, 403);
  EXPECT_EQ(s(r.at("error")),
            "Este teléfono está vinculado a nombre de Ana Cajera y lo que mandó viene a nombre de "
            "otra persona: no se aplicó nada.");
  EXPECT_EQ(contar_filas(db(), "productos"), 0);
  EXPECT_EQ(contar_filas(db(), "ventas"), ventas);
  EXPECT_EQ(contar_filas(db(), "movil_operaciones"), 0);
  EXPECT_EQ(contar_filas(db(), "auditoria"), auditoria);
  const QStringList bitacora = servidor_->recoger_bitacora();
  ASSERT_EQ(bitacora.size(), 1) << s(bitacora.join("\n"));
  EXPECT_EQ(s(bitacora[0]),
            "18:00  Moto de Ana, vinculado a nombre de Ana Cajera, mandó una entrega a nombre de "
            "«jefe»: no se aplicó nada.");

  // Con su propio nombre (o sin nombre) vale lo de la cajera: la venta entra a su nombre y el alta no.
  for (const std::string usuario : {R"("usuario":"ana",)", ""}) {
    r = mandar("{" + usuario + ops + "}", ana_id_, codigo);
    ASSERT_EQ(codigo, 200) << r.dump();
  }
  EXPECT_EQ(s(r.at("procesadas").at(0).at("resultado")), "rechazada");
  EXPECT_EQ(contar_filas(db(), "productos"), 0);
  EXPECT_EQ(contar_filas(db(), "ventas"), ventas + 1);
  const auto venta = db().movil_operacion(QStringLiteral("venta-0001"));
  ASSERT_TRUE(venta);
  EXPECT_EQ(db().obtener_venta(venta->entero("entidad_id")).venta.texto("empleado_usuario"), QStringLiteral("ana"));

  // El teléfono de la jefa, con otra clave, sí da de alta, y la auditoría dice que fue ella.
  r = mandar(R"({"operaciones":[)" +
                 op("alta-0002", "producto_nuevo", {{"nombre", "Jabón"}, {"precio_venta", 30}}).dump() + "]}",
             jefe_id_, codigo);
  ASSERT_EQ(codigo, 200) << r.dump();
  EXPECT_EQ(s(r.at("procesadas").at(0).at("resultado")), "aplicada");
  EXPECT_EQ(db().listar_auditoria().front().texto("empleado_usuario"), QStringLiteral("jefe"));
}

TEST_F(EntregaHostil, CadaDuenoTieneSuClaveYRenovarLasDesvinculaATodas) {
  const QString de_ana = clave_del_dueno(db(), ana_id_), de_jefe = clave_del_dueno(db(), jefe_id_);
  EXPECT_NE(de_ana, de_jefe);
  EXPECT_NE(de_ana, clave_de_vinculacion(db()));
  // La misma persona con otro teléfono recibe la misma clave: su primer teléfono sigue vinculado.
  EXPECT_EQ(clave_del_dueno(db(), ana_id_), de_ana);
  EXPECT_EQ(vinculaciones(db()).size(), 2u);
  EXPECT_TRUE(QRegularExpression(QStringLiteral("^[A-Za-z0-9_-]{32}$")).match(de_ana).hasMatch());

  const std::string carga = R"({"operaciones":[]})";
  const auto codigo_de = [&](const std::string& sobre) {
    const auto r = pedir(servidor_->puerto(), post("/movil/bandeja", sobre));
    return r ? r->codigo : 0;
  };
  const std::string de_ana_antes = sellado(carga, ana_id_), de_jefe_antes = sellado(carga, jefe_id_);
  EXPECT_EQ(codigo_de(de_ana_antes), 200);
  EXPECT_EQ(codigo_de(de_jefe_antes), 200);
  // La clave de la tienda sola ya no abre nada: con ella no se sabría de quién es el teléfono.
  const std::string con_la_de_la_tienda = json_canonico(envolver_con_llave(
      TIPO_BANDEJA, Json{{"operaciones", Json::array()}}, llave_de_sesion(clave_de_vinculacion(db()))));
  const auto r = pedir(servidor_->puerto(), post("/movil/bandeja", con_la_de_la_tienda));
  ASSERT_TRUE(r);
  EXPECT_EQ(r->codigo, 403);
  EXPECT_EQ(s(leer_json(r->cuerpo)->at("error")), s(VOLVER_A_ESCANEAR));

  // Un dueño borrado de veras deja a su teléfono sin vinculación.
  const std::int64_t luis =
      db().crear_empleado(QStringLiteral("luis"), QStringLiteral("secreta123"), QStringLiteral("Luis"), false);
  const std::string de_luis = sellado(carga, luis);
  EXPECT_EQ(codigo_de(de_luis), 200);
  db().eliminar_empleado(luis);
  db().eliminar_empleado_permanente(luis);
  EXPECT_EQ(codigo_de(de_luis), 403);
  // Ni aunque otra ficha reciba el mismo id: el teléfono de Luis no pasa a ser de Pepe.
  db().crear_empleado(QStringLiteral("pepe"), QStringLiteral("secreta123"), QStringLiteral("Pepe"), true);
  EXPECT_EQ(codigo_de(de_luis), 403);
  EXPECT_EQ(codigo_de(de_jefe_antes), 200);

  renovar_clave_de_vinculacion(db());
  EXPECT_TRUE(vinculaciones(db()).empty());
  EXPECT_EQ(codigo_de(de_ana_antes), 403);
  // Al volver a vincularla, con el código nuevo, entrega otra vez.
  EXPECT_NE(clave_del_dueno(db(), ana_id_), de_ana);
  EXPECT_EQ(codigo_de(sellado(carga, ana_id_)), 200);
}

}  // namespace
