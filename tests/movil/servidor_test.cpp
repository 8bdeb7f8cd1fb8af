// El servidor del teléfono por la red de verdad, con un cliente crudo en 127.0.0.1: cada petición
// con su código, los límites a quien no se ha identificado, encender y apagar.
#include <gtest/gtest.h>

#include "apoyo_movil.h"
#include "movil/bandeja.h"
#include "movil/foto.h"
#include "movil/movil.h"
#include "movil/servidor_movil.h"
#include "nucleo/claves_config.h"
#include "nucleo/seguridad.h"
#include "servidor_apoyo.h"
#include "soporte/esperar.h"

using namespace bruvela;
using namespace bruvela::movil;
using namespace bruvela::pruebas;
using namespace std::chrono_literals;

namespace {

// Límites cortos: lo que en la tienda son segundos aquí son décimas.
LimitesServidor limites_rapidos() {
  // The limit for the whole request is five times the one for a single read, so a test can tell by
  // the elapsed time which of the two cut a client.
  LimitesServidor l;
  l.por_lectura = 300ms;
  l.por_peticion = 1500ms;
  l.entre_miradas = 50ms;
  l.desague = 300ms;
  return l;
}

// A running server over a test database, with one employee whose key stands for the linked phone.
// Tests go through the network with puerto(), or call atender directly when the socket does not
// matter.
class Servidor : public BaseConClaves {
 protected:
  void SetUp() override {
    BaseConClaves::SetUp();
    db().set_config(CLAVE_NOMBRE_NEGOCIO, QStringLiteral("Lavandería Peña"));
    // The owner must exist before llave() is used, since the key is derived for this employee id.
    jefe_ =
        db().crear_empleado(QStringLiteral("jefe"), QStringLiteral("secreta123"), QStringLiteral("Rosa Jefa"), true);
    // Port 0 takes a free port, so tests do not clash over a fixed number; puerto() gives the real
    // one once the server is on.
    servidor_ = std::make_unique<ServidorMovil>(
        db(), OpcionesServidor{.puerto = 0, .limites = limites_rapidos(), .reloj = reloj_fijo("2026-08-25 18:00:00")});
    servidor_->encender();
  }
  void TearDown() override {
    // The server was built on db(), so it is destroyed before the base takes its own things down.
    servidor_.reset();
    BaseConClaves::TearDown();
  }
  int puerto() const { return servidor_->puerto(); }
  // La llave del teléfono vinculado a nombre de la jefa.
  QString llave() { return llave_de_sesion(clave_del_dueno(db(), jefe_)); }
  // Derives the key anew on each call, so an envelope made after a renewal carries the new key.
  // The type is TIPO_PEDIDO whichever route it is sent to.
  std::string sobre(const Json& datos) { return json_canonico(envolver_con_llave(TIPO_PEDIDO, datos, llave())); }
  // Returns a fixed text when the body is not JSON or has no error, so a comparison fails with
  // something readable instead of throwing.
  static std::string error(const RespuestaHttp& r) {
    const auto j = leer_json(r.cuerpo);
    return j && j->contains("error") ? j->at("error").get<std::string>() : "(sin error)";
  }

  std::int64_t jefe_ = 0;
  std::unique_ptr<ServidorMovil> servidor_;
};

std::string s(const QString& t) { return t.toStdString(); }

TEST_F(Servidor, CadaPeticionConSuCodigo) {
  struct Caso {
    const char* nombre;
    std::string peticion;
    int codigo;
    std::string error;  // vacío: no se revisa
  };
  // One byte over 64 KiB: as a photo request that size gets 413, but the inbox accepts it and only
  // then finds that it is not JSON.
  const std::string sesenta_y_cinco_k(65537, 'x');
  // Brackets are balanced, so this is valid JSON 200 levels deep; only a depth limit can reject
  // it.
  const std::string anidado = std::string(200, '[') + std::string(200, ']');
  const Caso casos[] = {
      {"quién con consulta", "GET /quien?x=1 HTTP/1.0\r\n\r\n", 404, s(NO_EXISTE)},
      {"otra ruta GET", "GET /movil/foto HTTP/1.0\r\n\r\n", 404, s(NO_EXISTE)},
      {"otro método", "PUT /quien HTTP/1.0\r\nContent-Length: 2\r\n\r\n{}", 501, ""},
      {"HEAD", "HEAD /quien HTTP/1.0\r\n\r\n", 501, ""},
      {"sin largo", "POST /movil/foto HTTP/1.0\r\n\r\n{}", 400, s(SIN_TAMANO)},
      {"largo vacío", "POST /movil/foto HTTP/1.0\r\nContent-Length: \r\n\r\n{}", 400, s(SIN_TAMANO)},
      {"largo abc", "POST /movil/bandeja HTTP/1.0\r\nContent-Length: abc\r\n\r\n{}", 400, s(SIN_TAMANO)},
      {"largo cero", "POST /movil/foto HTTP/1.0\r\nContent-Length: 0\r\n\r\n", 400, s(SIN_TAMANO)},
      {"por pedazos", "POST /movil/bandeja HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n2\r\n{}\r\n0\r\n\r\n", 400,
       s(SIN_TAMANO)},
      {"pedazos y largo", "POST /movil/foto HTTP/1.1\r\nContent-Length: 2\r\nTransfer-Encoding: chunked\r\n\r\n{}", 400,
       s(SIN_TAMANO)},
      // Solo el encabezado: si esperara el cuerpo, cerraría sin contestar.
      {"foto de más", "POST /movil/foto HTTP/1.0\r\nContent-Length: 65537\r\n\r\n", 413, s(DEMASIADO_GRANDE)},
      {"bandeja de más", "POST /movil/bandeja HTTP/1.0\r\nContent-Length: 5242881\r\n\r\n", 413, s(DEMASIADO_GRANDE)},
      {"bandeja de 65537 sí se lee", post("/movil/bandeja", sesenta_y_cinco_k), 400, s(NO_SE_ENTIENDE)},
      {"otra ruta con cuerpo", post("/movil/otra", "0123456789"), 404, s(NO_EXISTE)},
      {"otra ruta grande sin leer", "POST /otra HTTP/1.0\r\nContent-Length: 70000\r\n\r\n", 404, s(NO_EXISTE)},
      {"JSON roto", post("/movil/foto", "{\"carga\":"), 400, s(NO_SE_ENTIENDE)},
      {"no UTF-8", post("/movil/foto", "{\"carga\":\"\xff\xfe\"}"), 400, s(NO_SE_ENTIENDE)},
      {"demasiado anidado", post("/movil/foto", anidado), 400, s(NO_SE_ENTIENDE)},
      {"una lista", post("/movil/foto", "[1,2]"), 403, "Eso no es un sobre de Bruvela Móvil."},
      {"sin kdf", post("/movil/bandeja", R"({"carga":"abc"})"), 403, "Ese sobre no es de esta vinculación."},
      {"renglón que no es HTTP", "HOLA\r\n\r\n", 400, s(NO_SE_ENTIENDE)},
  };
  // Each case opens its own connection, because the server closes after every reply.
  for (const Caso& c : casos) {
    auto r = pedir(puerto(), c.peticion);
    ASSERT_TRUE(r) << c.nombre << ": cerró sin contestar";
    EXPECT_EQ(r->codigo, c.codigo) << c.nombre << " " << r->cuerpo;
    if (!c.error.empty()) {
      EXPECT_EQ(error(*r), c.error) << c.nombre;
    }
    // Toda respuesta: HTTP/1.0, se cierra, dice su tamaño y es JSON.
    EXPECT_EQ(r->linea.substr(0, 9), "HTTP/1.0 ") << c.nombre;
    // A missing header makes operator[] insert an empty string, so the check fails here without
    // throwing.
    EXPECT_EQ(r->campos["connection"], "close") << c.nombre;
    EXPECT_EQ(r->campos["content-length"], std::to_string(r->cuerpo.size())) << c.nombre;
    EXPECT_EQ(r->campos["content-type"], "application/json; charset=utf-8") << c.nombre;
    EXPECT_TRUE(leer_json(r->cuerpo)) << c.nombre;
  }
}

TEST_F(Servidor, QuienContestaEnClaroConElNombreDelNegocio) {
  // Asked as HTTP/1.1 on purpose: the answer has to come, and the connection close, without the
  // client asking for it.
  const auto r = pedir(puerto(), "GET /quien HTTP/1.1\r\nHost: x\r\n\r\n");
  ASSERT_TRUE(r);
  EXPECT_EQ(r->codigo, 200);
  // Compared as text, which also fixes the key order, the spaces after colons and commas, and the
  // accents left unescaped.
  EXPECT_EQ(r->cuerpo, R"({"tipo": "bruvela_movil", "version": 1, "negocio": "Lavandería Peña"})");
}

TEST_F(Servidor, LasRutasSelladasContestanSelladoYUnaClaveRenovadaSeRechaza) {
  const auto foto = pedir(puerto(), post("/movil/foto", sobre({{"huella", ""}})));
  ASSERT_TRUE(foto);
  ASSERT_EQ(foto->codigo, 200) << foto->cuerpo;
  // Opening the reply with the phone's own key shows it was sealed with that key and not sent in
  // clear.
  const Json datos = abrir_con_llave(*leer_json(foto->cuerpo), llave());
  EXPECT_EQ(datos.value("huella", "").size(), 64u);
  EXPECT_FALSE(datos.contains("sin_cambios"));

  // Must be sealed before the renewal on the next line; built afterwards it would use the new key
  // and be accepted.
  const std::string viejo = sobre({{"huella", ""}});
  renovar_clave_de_vinculacion(db());
  const auto r = pedir(puerto(), post("/movil/foto", viejo));
  ASSERT_TRUE(r);
  EXPECT_EQ(r->codigo, 403);
  // This error is read as plain JSON: the phone no longer holds a key that could open a sealed
  // one.
  EXPECT_EQ(error(*r),
            "Este teléfono no está vinculado con esta computadora, o la vinculación se renovó. Vuelve a escanear el "
            "código.");
}

TEST_F(Servidor, LaCabeceraTieneSusTopes) {
  std::string muchos = "GET /quien HTTP/1.0\r\n";
  // 101 headers against the 100 below: one more than the limit gives 431, exactly the limit gives
  // 200.
  for (int i = 0; i < 101; ++i) muchos += "X-" + std::to_string(i) + ": 1\r\n";
  std::string cien = "GET /quien HTTP/1.0\r\n";
  for (int i = 0; i < 100; ++i) cien += "X-" + std::to_string(i) + ": 1\r\n";
  // A single header, so the count is fine and it is the size of the whole header block that must
  // be refused.
  const std::string enorme = "GET /quien HTTP/1.0\r\nX-Relleno: " + std::string(70000, 'a') + "\r\n\r\n";
  auto r = pedir(puerto(), muchos + "\r\n");
  ASSERT_TRUE(r);
  EXPECT_EQ(r->codigo, 431);
  r = pedir(puerto(), cien + "\r\n");
  ASSERT_TRUE(r);
  EXPECT_EQ(r->codigo, 200);
  r = pedir(puerto(), enorme);
  ASSERT_TRUE(r);
  EXPECT_EQ(r->codigo, 431);
}

// El teléfono manda todo antes de leer: la respuesta le llega aunque su cuerpo se quede sin leer.
TEST_F(Servidor, UnCuerpoDeMasNoSeLeePeroLaRespuestaLlega) {
  // One body over the photo limit and one for a route that does not exist: both are answered from
  // the header alone, with 413 and 404.
  for (const std::string& peticion :
       {post("/movil/foto", std::string(300000, 'x')), post("/no/existe", std::string(300000, 'x'))}) {
    ClienteCrudo c(puerto());
    // Sends all 300000 bytes before reading anything. If the server closed with bytes still
    // unread, TCP could reset the connection and the reply would be lost on the way.
    ASSERT_TRUE(c.mandar(peticion));
    const auto leido = c.leer_hasta_el_cierre();
    ASSERT_TRUE(leido);
    const auto r = desarmar(*leido);
    ASSERT_TRUE(r) << "sin respuesta; reinicio: " << c.cerrado_con_reinicio();
    EXPECT_EQ(r->codigo, peticion.starts_with("POST /movil") ? 413 : 404);
  }
}

TEST_F(Servidor, UnCuerpoCortadoSeTiraSinRespuesta) {
  ClienteCrudo c(puerto());
  // Announces 100 bytes and sends 8.
  ASSERT_TRUE(c.mandar("POST /movil/foto HTTP/1.0\r\nContent-Length: 100\r\n\r\n{\"carga\""));
  // Closes only the sending half: the server sees the end of the data, while this side can still
  // read whatever it answers.
  c.cerrar_envio();
  const auto leido = c.leer_hasta_el_cierre();
  ASSERT_TRUE(leido) << "no cerró";
  // Empty text means closed without a reply; the nullopt ruled out above would mean it never
  // closed.
  EXPECT_EQ(*leido, "");
}

// Quien anuncia un cuerpo y se calla se corta al límite de lectura; mientras, los demás esperan a lo
// más ese límite.
TEST_F(Servidor, UnClienteCalladoSeCortaYNoDetieneALosDemas) {
  ClienteCrudo callado(puerto());
  ASSERT_TRUE(callado.mandar("POST /movil/bandeja HTTP/1.0\r\nContent-Length: 100\r\n\r\n{\"carga\""));
  ClienteCrudo mudo(puerto());  // ni siquiera manda el encabezado
  // Time runs from after both silent clients are connected, so they are ahead of the request being
  // measured.
  const auto inicio = std::chrono::steady_clock::now();
  const auto r = pedir(puerto(), "GET /quien HTTP/1.0\r\n\r\n");
  ASSERT_TRUE(r);
  EXPECT_EQ(r->codigo, 200);
  // Dos lecturas calladas de 300 ms antes que él, y nada más.
  EXPECT_LT(std::chrono::steady_clock::now() - inicio, 3s);
  // Both must end with no bytes at all: a client that never completed its request gets no error
  // reply, only the close.
  for (ClienteCrudo* c : {&callado, &mudo}) {
    const auto leido = c->leer_hasta_el_cierre();
    ASSERT_TRUE(leido) << "no lo cortó";
    EXPECT_EQ(*leido, "");
  }
}

// Un byte cada poco nunca agota el límite de lectura, pero sí el de la petición entera.
TEST_F(Servidor, QuienMandaGotaAGotaSeCortaAlLimiteDeLaPeticion) {
  ClienteCrudo c(puerto());
  ASSERT_TRUE(c.mandar("GET /quien HTTP/1.0\r\n"));
  const auto inicio = std::chrono::steady_clock::now();
  // Each round looks for the close first and then sends one more byte. The X's never end the line,
  // so the header stays unfinished and only a time limit can end it.
  const bool cortado = esperar(
      [&] {
        if (c.ya_cerro()) return true;
        // The result is ignored: if the server has just closed, the next round notices.
        c.mandar("X");
        return false;
      },
      10000);
  EXPECT_TRUE(cortado);
  // More than three times the 300 ms read limit and below the 1500 ms request limit, so a cut by
  // the read limit would fail here.
  EXPECT_GE(std::chrono::steady_clock::now() - inicio, 1000ms);
}

TEST_F(Servidor, ApagarDosVecesYVolverAEncenderEnElMismoPuerto) {
  // Saved while the server is on, because the second server has to open this same number.
  const int p = puerto();
  ASSERT_TRUE(pedir(p, "GET /quien HTTP/1.0\r\n\r\n"));
  servidor_->apagar();
  EXPECT_FALSE(servidor_->encendido());
  // A second apagar must do nothing, and so must one on a server that was never turned on, tried
  // below.
  servidor_->apagar();
  EXPECT_FALSE(ClienteCrudo(p).conectado());

  ServidorMovil sin_encender(db());
  sin_encender.apagar();
  EXPECT_FALSE(sin_encender.encendido());

  // Tras una conexión recién cerrada el mismo puerto se vuelve a abrir (el cambio de usuario lo hace).
  ServidorMovil otro(db(), {.puerto = p, .limites = limites_rapidos()});
  otro.encender();
  // Turning on twice must leave the same server running, not fail because its own port is taken.
  otro.encender();
  EXPECT_TRUE(otro.encendido());
  const auto r = pedir(p, "GET /quien HTTP/1.0\r\n\r\n");
  ASSERT_TRUE(r);
  EXPECT_EQ(r->codigo, 200);
}

TEST_F(Servidor, ApagarNoEsperaAUnClienteCallado) {
  ServidorMovil lento(db(), {.puerto = 0});  // con los límites de la tienda: diez segundos por lectura
  lento.encender();
  ClienteCrudo callado(lento.puerto());
  // Half a request line, so the server is left waiting for the rest when it is told to stop.
  ASSERT_TRUE(callado.mandar("GET /qu"));
  const auto inicio = std::chrono::steady_clock::now();
  lento.apagar();
  // Two seconds is well under the ten-second read limit, so apagar has to interrupt the wait
  // rather than sit it out.
  EXPECT_LT(std::chrono::steady_clock::now() - inicio, 2s);
  EXPECT_FALSE(lento.encendido());
}

TEST_F(Servidor, ConElPuertoOcupadoNoEnciende) {
  // Asks for the exact port that the fixture's server already holds.
  ServidorMovil segundo(db(), {.puerto = puerto()});
  try {
    segundo.encender();
    FAIL() << "encendió en un puerto ocupado";
  } catch (const ErrorEncender& e) {
    // The message must name the port, so whoever reads it knows which one is taken.
    EXPECT_NE(std::string(e.what()).find(std::to_string(puerto())), std::string::npos) << e.what();
  }
  EXPECT_FALSE(segundo.encendido());
  // El primero sigue sirviendo.
  const auto r = pedir(puerto(), "GET /quien HTTP/1.0\r\n\r\n");
  ASSERT_TRUE(r);
  EXPECT_EQ(r->codigo, 200);
}

// Quien calla o gotea bytes no retiene a nadie: con ellos conectados (y con plazos de lectura largos),
// /quien y una entrega se contestan y ellos siguen ahí. Al tope de conexiones se va la más vieja.
TEST_F(Servidor, LosQueCallanOGoteanNoDetienenAlTelefono) {
  LimitesServidor largos = limites_rapidos();
  // With five-minute limits nothing expires during the test, so a connection found closed was
  // closed by the connection cap.
  largos.por_lectura = std::chrono::minutes(5);
  largos.por_peticion = std::chrono::minutes(5);
  largos.conexiones = 24;
  ServidorMovil paciente(db(), {.puerto = 0, .limites = largos});
  paciente.encender();
  std::vector<std::unique_ptr<ClienteCrudo>> callados, goteros;
  // Twenty connections in alternating order; the first silent one is the oldest, which matters for
  // the eviction at the end.
  for (int i = 0; i < 10; ++i) {
    callados.push_back(std::make_unique<ClienteCrudo>(paciente.puerto()));
    goteros.push_back(std::make_unique<ClienteCrudo>(paciente.puerto()));
    ASSERT_TRUE(goteros.back()->mandar("POST /movil/bandeja HTTP/1.0\r\nContent-Le"));
  }
  const auto quien = pedir(paciente.puerto(), "GET /quien HTTP/1.0\r\n\r\n", 60000);
  ASSERT_TRUE(quien);
  EXPECT_EQ(quien->codigo, 200);
  // One more byte of the unfinished header: Content-Le becomes Content-Len, so these clients stay
  // active without ever completing a request.
  for (auto& g : goteros) ASSERT_TRUE(g->mandar("n"));
  const auto entrega =
      pedir(paciente.puerto(),
            post("/movil/bandeja",
                 sobre({{"operaciones",
                         {{{"uuid", "cliente-0001"}, {"tipo", "cliente_nuevo"}, {"datos", {{"nombre", "Marta"}}}}}}})),
            60000);
  ASSERT_TRUE(entrega);
  EXPECT_EQ(entrega->codigo, 200) << entrega->cuerpo;
  // The delivery was not just answered: the operation is recorded in the database under its uuid.
  EXPECT_TRUE(db().movil_operacion(QStringLiteral("cliente-0001")));
  // Serving the other two requests must not have cost any of the waiting clients its connection.
  for (auto& c : callados) EXPECT_FALSE(c->ya_cerro());
  for (auto& g : goteros) EXPECT_FALSE(g->ya_cerro());

  // Con 20 abiertas y tope de 24, cuatro más lo llenan; la siguiente desaloja a la más vieja (un callado).
  std::vector<std::unique_ptr<ClienteCrudo>> mas;
  for (int i = 0; i < 4; ++i) mas.push_back(std::make_unique<ClienteCrudo>(paciente.puerto()));
  // The 25th connection. The two earlier requests have already finished, so the count is 20 + 4 +
  // this one.
  const auto otra = pedir(paciente.puerto(), "GET /quien HTTP/1.0\r\n\r\n", 60000);
  ASSERT_TRUE(otra);
  EXPECT_EQ(otra->codigo, 200);
  // Waits for the close instead of checking once, because it may reach this side a little after
  // the reply.
  EXPECT_TRUE(esperar([&] { return callados.front()->ya_cerro(); }));
  for (auto& m : mas) EXPECT_FALSE(m->ya_cerro());
}

// ----- atender, sin socket -----

TEST_F(Servidor, LaBitacoraDiceLoQueLlegoUnaVezPorOperacionEnEspera) {
  // The this-> is needed: the local variable hides the method of the same name from its own
  // initializer on.
  const QString llave = this->llave();
  const std::int64_t servicio = db().servicio_base().value().entero("id");
  // Takes the uuid as an argument because it identifies the operation; the same uuid sent again is
  // the same sale.
  const auto venta = [servicio](const std::string& uuid) {
    return Json{{"uuid", uuid},
                {"tipo", "venta"},
                {"datos",
                 {{"metodo_pago", "Efectivo"},
                  {"renglones",
                   {{{"tipo", "servicio"},
                     {"nombre", "Lavado"},
                     {"precio", 25},
                     {"cantidad", 2},
                     {"servicio_id", servicio}}}}}}};
  };
  const Json entrega = {{"operaciones", {venta("venta-0001")}}, {"telefono", "Moto de Ana"}, {"usuario", "jefe"}};
  // Sin turno abierto la venta espera: tres entregas, un solo renglón.
  for (int i = 0; i < 3; ++i) {
    // Calls the handler directly, with no socket. A sale that has to wait still answers 200: the
    // delivery was received, even if it is not applied yet.
    const auto [codigo, r] = servidor_->atender(RUTA_BANDEJA, envolver_con_llave(TIPO_BANDEJA, entrega, llave));
    ASSERT_EQ(codigo, 200) << r.dump();
  }
  // A waiting sale changes nothing in the shop, so the counter stays at zero.
  EXPECT_EQ(servidor_->cambios(), 0);
  QStringList renglones = servidor_->recoger_bitacora();
  ASSERT_EQ(renglones.size(), 1) << s(renglones.join("\n"));
  EXPECT_EQ(s(renglones[0]),
            "18:00  Moto de Ana tiene una venta esperando: no hay turno de caja abierto. Entra en cuanto lo abran.");

  // Opening the shift does not bring the sale in by itself here; it enters when the phone sends
  // the delivery again.
  db().abrir_turno(QStringLiteral("jefe"), 100);
  auto [codigo, r] = servidor_->atender(RUTA_BANDEJA, envolver_con_llave(TIPO_BANDEJA, entrega, llave));
  ASSERT_EQ(codigo, 200);
  EXPECT_EQ(servidor_->cambios(), 1);
  // Reenviada: todo repetido, nada anotado, el contador no sube.
  std::tie(codigo, r) = servidor_->atender(RUTA_BANDEJA, envolver_con_llave(TIPO_BANDEJA, entrega, llave));
  EXPECT_EQ(servidor_->cambios(), 1);
  renglones = servidor_->recoger_bitacora();
  // One line for two deliveries: the one that applied the sale wrote it, the repeat wrote nothing.
  ASSERT_EQ(renglones.size(), 1) << s(renglones.join("\n"));
  EXPECT_TRUE(renglones[0].startsWith(QStringLiteral("18:00  Moto de Ana "))) << s(renglones[0]);
  // Collecting empties the pending lines, while the history keeps them: one for the wait and one
  // for the sale.
  EXPECT_TRUE(servidor_->recoger_bitacora().isEmpty());
  EXPECT_EQ(servidor_->historial().size(), 2);

  // Lo que no es bandeja: 400 sin sellar.
  std::tie(codigo, r) = servidor_->atender(RUTA_BANDEJA, envolver_con_llave(TIPO_BANDEJA, Json{{"x", 1}}, llave));
  EXPECT_EQ(codigo, 400);
  EXPECT_TRUE(r.contains("error"));
}

TEST_F(Servidor, ElHistorialGuardaLosUltimosDoscientos) {
  // Numbers 0 to 204 make 205 lines; the history drops the five oldest, 0 to 4, and so starts at
  // 5.
  for (int i = 0; i < 205; ++i) servidor_->anotar(QStringLiteral("renglón %1").arg(i));
  const QStringList h = servidor_->historial();
  ASSERT_EQ(h.size(), 200);
  EXPECT_EQ(s(h.front()), "18:00  renglón 5");
  EXPECT_EQ(s(h.back()), "18:00  renglón 204");
  // The limit of 200 applies only to the history; lines not yet collected are all handed over.
  EXPECT_EQ(servidor_->recoger_bitacora().size(), 205);
}

TEST_F(Servidor, UnaClaveQueNoSePuedeProtegerContesta500) {
  // Done while protection still works, so the secrets key exists before the next line breaks it.
  cifrar_texto(QStringLiteral("para que exista la clave de los secretos"));
  estropear_proteccion(true);
  const Json cualquiera = {{"tipo", "movil_pedido"}, {"cifrado", {{"kdf", "sha256-directo"}}}, {"carga", "x"}};
  // The envelope's content could not be opened anyway, but the answer is 500 and not 403: the
  // failure to obtain the key comes before any judgement of the envelope.
  const auto [codigo, r] = servidor_->atender(RUTA_FOTO, cualquiera);
  EXPECT_EQ(codigo, 500);
  EXPECT_TRUE(r.at("error").get<std::string>().starts_with("La computadora no pudo con eso: ")) << r.dump();
  // The checks above are EXPECT, not ASSERT: a failed one goes on to this line, where an early
  // return would leave protection broken.
  estropear_proteccion(false);
  // The failed request must not leave a half-made linking key saved in the configuration.
  EXPECT_EQ(db().get_config(CLAVE_VINCULACION_MOVIL), QString());
}

}  // namespace
