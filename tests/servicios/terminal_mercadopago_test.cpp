/*
 * Checks the Mercado Pago client against a fake provider that runs locally, keeps each request and
 * answers what the test has told it to. A test usually sets the reply with contestar, calls the
 * client, and then looks at both sides: the result returned and the request as it arrived. The
 * reply stays in force until another is set, and requests accumulate in order of arrival. The last
 * two tests do without the fixture, because they cover failures before contact with the provider
 * and the reading of the address from the configuration.
 */
#include <gtest/gtest.h>

#include <chrono>

#include "proveedor_falso.h"
#include "servicios/terminal_mercadopago.h"
#include "soporte/base_temporal.h"

using namespace bruvela;
using pruebas::ProveedorFalso;

namespace {

const QString TOKEN = QStringLiteral("TEST-1234-secreto");
const QString TERMINAL = QStringLiteral("PAX_A910__SMARTPOS1234");

// Each test gets a new provider and client, so no replies or requests carry over. The order of the
// members matters: cliente is built from proveedor.destino(), so proveedor must be declared first.
struct MercadoPago : ::testing::Test {
  ProveedorFalso proveedor;
  mercadopago::Cliente cliente{proveedor.destino()};
};

}  // namespace

TEST_F(MercadoPago, LaOrdenVaConSusBytesYCabecerasExactos) {
  proveedor.contestar(201, R"({"id": "ORD01", "status": "created"})");
  auto r = cliente.crear_cobro(TOKEN, TERMINAL, 150, QStringLiteral("ref-1"), QStringLiteral("Venta de 2 producto(s)"),
                               QStringLiteral("clave-1"));
  ASSERT_TRUE(r.ok) << r.error().toStdString();
  EXPECT_EQ(r.respuesta["id"], "ORD01");
  auto p = proveedor.ultima();
  EXPECT_EQ(p.metodo, "POST");
  EXPECT_EQ(p.ruta, "/v1/orders");
  // The body is compared as text, so key order and spacing count too, which a comparison of parsed
  // JSON would ignore. The amount goes as a string with two decimals. The last piece uses the
  // delimiter j because "producto(s)" followed by a quote would close an ordinary raw string.
  EXPECT_EQ(p.cuerpo,
            R"({"type": "point", "external_reference": "ref-1", "expiration_time": "PT16M", )"
            R"("transactions": {"payments": [{"amount": "150.00"}]}, )"
            R"("config": {"point": {"terminal_id": "PAX_A910__SMARTPOS1234", "print_on_terminal": "no_ticket"}}, )"
            R"j("description": "Venta de 2 producto(s)"})j");
  EXPECT_EQ(p.cabecera("Authorization"), "Bearer TEST-1234-secreto");
  EXPECT_EQ(p.cabecera("X-Idempotency-Key"), "clave-1");
  EXPECT_EQ(p.cabecera("Content-Type"), "application/json");
}

TEST_F(MercadoPago, ElMontoSiempreConDosDecimalesYElTextoEnAscii) {
  struct Caso {
    double monto;
    const char* texto;
  };
  // 0.1 + 0.2 is slightly more than 0.3 in binary and must still go out as "0.30". The amounts 150
  // and 99.5 check that missing decimals are filled with zeros.
  const Caso casos[] = {{150, "150.00"}, {99.5, "99.50"}, {0.1 + 0.2, "0.30"}, {1234.5, "1234.50"}, {0.01, "0.01"}};
  for (const auto& c : casos) {
    ASSERT_TRUE(cliente.crear_cobro(TOKEN, TERMINAL, c.monto).ok);
    auto cuerpo = proveedor.ultima().cuerpo;
    EXPECT_NE(cuerpo.find(std::string(R"("amount": ")") + c.texto + "\""), std::string::npos) << c.texto << cuerpo;
  }
  ASSERT_TRUE(cliente.crear_cobro(TOKEN, TERMINAL, 10, std::nullopt, QStringLiteral("Edredón ñ")).ok);
  EXPECT_NE(proveedor.ultima().cuerpo.find(R"("description": "Edred\u00f3n \u00f1")"), std::string::npos);
}

TEST_F(MercadoPago, MontosQueNoSeCobranNoSalen) {
  // 0.004 is above zero but would be charged as 0.00, so the limit applies to the rounded amount.
  // NaN makes every ordering comparison false and infinity is greater than zero, so a plain "less
  // than or equal to zero" check would let both through.
  for (double monto :
       {0.0, -5.0, 0.004, std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()}) {
    auto r = cliente.crear_cobro(TOKEN, TERMINAL, monto);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.error(), "El monto a cobrar debe ser mayor que cero.");
  }
  EXPECT_EQ(proveedor.cuantas(), 0u);
}

TEST_F(MercadoPago, LaMismaClaveEnReintentosConReferenciaNuevaCadaVez) {
  ASSERT_TRUE(cliente.crear_cobro(TOKEN, TERMINAL, 80, std::nullopt, std::nullopt, QStringLiteral("clave-x")).ok);
  ASSERT_TRUE(cliente.crear_cobro(TOKEN, TERMINAL, 80, std::nullopt, std::nullopt, QStringLiteral("clave-x")).ok);
  auto r = proveedor.servidor().recibidas();
  ASSERT_EQ(r.size(), 2u);
  EXPECT_EQ(r[0].cabecera("X-Idempotency-Key"), "clave-x");
  EXPECT_EQ(r[1].cabecera("X-Idempotency-Key"), "clave-x");
  auto referencia = [](const std::string& cuerpo) { return nlohmann::json::parse(cuerpo)["external_reference"]; };
  // The key is what marks both calls as the same charge. The reference is generated on each call
  // when none is given, so it cannot be used to recognise a retry.
  EXPECT_NE(referencia(r[0].cuerpo), referencia(r[1].cuerpo));
  EXPECT_TRUE(pruebas::es_uuid4(referencia(r[0].cuerpo)));
  // Sin clave ni descripción: una clave nueva y la descripción de fábrica.
  ASSERT_TRUE(cliente.crear_cobro(TOKEN, TERMINAL, 80).ok);
  auto p = proveedor.ultima();
  EXPECT_TRUE(pruebas::es_uuid4(p.cabecera("X-Idempotency-Key"))) << p.cabecera("X-Idempotency-Key");
  EXPECT_EQ(nlohmann::json::parse(p.cuerpo)["description"], "Venta Sistema de Bruvela");
}

TEST_F(MercadoPago, ConsultarYCancelar) {
  proveedor.contestar(200, R"({"id": "ORD/1", "status": "at_terminal"})");
  auto r = cliente.consultar_cobro(TOKEN, QStringLiteral("ORD/1"));
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(r.respuesta["status"], "at_terminal");
  auto p = proveedor.ultima();
  EXPECT_EQ(p.metodo, "GET");
  EXPECT_EQ(p.ruta, "/v1/orders/ORD%2F1");  // el identificador no cambia la ruta
  EXPECT_EQ(p.cabecera("Authorization"), "Bearer TEST-1234-secreto");
  EXPECT_FALSE(p.tiene_cabecera("X-Idempotency-Key"));
  EXPECT_EQ(p.cuerpo, "");

  // Mercado Pago exige clave de idempotencia también al cancelar: cada cancelación lleva la suya.
  proveedor.contestar(200, R"({"id": "ORD1", "status": "canceled"})");
  ASSERT_TRUE(cliente.cancelar_cobro(TOKEN, QStringLiteral("ORD1")).ok);
  ASSERT_TRUE(cliente.cancelar_cobro(TOKEN, QStringLiteral("ORD1")).ok);
  // The history includes the earlier query: index 0 is the GET and the two cancellations are at 1
  // and 2, which is why the loop starts at 1.
  auto todas = proveedor.servidor().recibidas();
  ASSERT_EQ(todas.size(), 3u);
  for (std::size_t i : {1u, 2u}) {
    EXPECT_EQ(todas[i].metodo, "POST");
    EXPECT_EQ(todas[i].ruta, "/v1/orders/ORD1/cancel");
    EXPECT_EQ(todas[i].cuerpo, "");
    // A POST without a body still has to declare its length, so the header must be present with a
    // zero.
    EXPECT_EQ(todas[i].cabecera("Content-Length"), "0");
    EXPECT_TRUE(pruebas::es_uuid4(todas[i].cabecera("X-Idempotency-Key")));
  }
  EXPECT_NE(todas[1].cabecera("X-Idempotency-Key"), todas[2].cabecera("X-Idempotency-Key"));
  ASSERT_TRUE(cliente.cancelar_cobro(TOKEN, QStringLiteral("ORD1"), QStringLiteral("cancela-1")).ok);
  EXPECT_EQ(proveedor.ultima().cabecera("X-Idempotency-Key"), "cancela-1");
}

TEST_F(MercadoPago, ListarTerminalesConSuConsulta) {
  struct Caso {
    std::optional<QString> tienda, caja;
    const char* ruta;
  };
  // Values are encoded for a query: a space becomes +, and the & in "P/2&x" becomes %26 so that it
  // does not start another parameter. An empty text counts as not given, so the last case sends no
  // store_id.
  const Caso casos[] = {
      {std::nullopt, std::nullopt, "/terminals/v1/list?limit=50&offset=0"},
      {QStringLiteral("tienda 1"), std::nullopt, "/terminals/v1/list?limit=50&offset=0&store_id=tienda+1"},
      {QStringLiteral("S1"), QStringLiteral("P/2&x"),
       "/terminals/v1/list?limit=50&offset=0&store_id=S1&pos_id=P%2F2%26x"},
      {QString(), QStringLiteral("P3"), "/terminals/v1/list?limit=50&offset=0&pos_id=P3"},
  };
  proveedor.contestar(200, R"({"data": {"terminals": [{"id": "A__1", "operating_mode": "PDV"}]}})");
  for (const auto& c : casos) {
    auto l = cliente.listar_terminales(TOKEN, c.tienda, c.caja);
    ASSERT_TRUE(l.ok) << l.error.toStdString();
    ASSERT_EQ(l.lista.size(), 1u);
    EXPECT_EQ(l.lista[0]["operating_mode"], "PDV");
    EXPECT_EQ(proveedor.ultima().metodo, "GET");
    EXPECT_EQ(proveedor.ultima().ruta, c.ruta);
  }
  // A valid reply without the data key is a success with an empty list, not an error. The 500
  // below is what has to be reported as a failure.
  proveedor.contestar(200, R"({"paging": {}})");
  auto vacia = cliente.listar_terminales(TOKEN);
  EXPECT_TRUE(vacia.ok);
  EXPECT_TRUE(vacia.lista.empty());
  proveedor.contestar(500, "");
  auto mal = cliente.listar_terminales(TOKEN);
  EXPECT_FALSE(mal.ok);
  EXPECT_EQ(mal.error, "Error HTTP 500");
}

TEST_F(MercadoPago, ProbarCredenciales) {
  struct Caso {
    int estado;
    std::string cuerpo;
    bool ok;
    QString mensaje;
  };
  // Success depends on the provider accepting the token, not on finding terminals, so an empty
  // body also passes. A terminal with a missing or null id is still listed, as "?", and the count
  // stays right: three entries give "PAX__1, ?, ?".
  const Caso casos[] = {
      {200, "", true, "Conexión exitosa, pero no se encontró ninguna terminal Point asociada a esta cuenta."},
      {200, R"({"data": {"terminals": []}})", true,
       "Conexión exitosa, pero no se encontró ninguna terminal Point asociada a esta cuenta."},
      {200, R"({"data": {"terminals": [{"id": "PAX__1"}, {"operating_mode": "PDV"}, {"id": null}]}})", true,
       "Conexión exitosa. Terminales encontradas: PAX__1, ?, ?"},
      {401, R"({"message": "invalid access token"})", false, "No se pudo conectar: invalid access token"},
  };
  for (const auto& c : casos) {
    proveedor.contestar(c.estado, c.cuerpo);
    auto r = cliente.probar_credenciales(TOKEN);
    EXPECT_EQ(r.ok, c.ok) << c.cuerpo;
    EXPECT_EQ(r.mensaje.toStdString(), c.mensaje.toStdString());
  }
}

TEST_F(MercadoPago, ModoPdv) {
  ASSERT_TRUE(cliente.poner_terminal_en_modo_pdv(TOKEN, QStringLiteral("PAX__9")).ok);
  auto p = proveedor.ultima();
  EXPECT_EQ(p.metodo, "PATCH");
  EXPECT_EQ(p.ruta, "/terminals/v1/setup");
  EXPECT_EQ(p.cuerpo, R"({"terminals": [{"id": "PAX__9", "operating_mode": "PDV"}]})");
  EXPECT_FALSE(p.tiene_cabecera("X-Idempotency-Key"));
}

TEST_F(MercadoPago, RespuestasDelProveedor) {
  struct Caso {
    int estado;
    std::string cuerpo, tipo;
    bool ok;
    QString error;          // vacío si ok
    bool incierto = false;  // contestó, pero no se sabe qué
  };
  // The error text is chosen in steps: message, then error, then the whole object if it has
  // neither. A body that is not an object, such as [1, 2] or HTML, gives "Error HTTP" and the
  // status. A 200 that is not JSON is a failure marked incierto, because the provider may have
  // carried out the request.
  const Caso casos[] = {
      {200, "", "application/json", true, {}},
      {201, "", "application/json", true, {}},
      {204, "", "application/json", true, {}},
      {400, R"({"message": "amount must be positive", "error": "bad_request"})", "application/json", false,
       "amount must be positive"},
      {400, R"({"error": "bad_request"})", "application/json", false, "bad_request"},
      {400, R"({"status": 400})", "application/json", false, R"({"status": 400})"},
      {401, R"({"message": "invalid_token"})", "application/json", false, "invalid_token"},
      {401, "<html><body>Unauthorized</body></html>", "text/html", false, "Error HTTP 401"},
      {402, R"({"message": "payment required"})", "application/json", false, "payment required"},
      {402, "<html>402</html>", "text/html", false, "Error HTTP 402"},
      {500, "[1, 2]", "application/json", false, "Error HTTP 500"},
      {200, "<html>ok</html>", "text/html", false,
       "La respuesta de Mercado Pago (127.0.0.1) no se entiende: no es JSON.", true},
      // El proveedor repite el token: nunca llega al mensaje.
      {401, R"({"message": "token TEST-1234-secreto no vale"})", "application/json", false, "token **** no vale"},
  };
  for (const auto& c : casos) {
    proveedor.contestar(c.estado, c.cuerpo, c.tipo);
    auto r = cliente.consultar_cobro(TOKEN, QStringLiteral("ORD1"));
    EXPECT_EQ(r.ok, c.ok) << c.estado << " " << c.cuerpo;
    EXPECT_EQ(r.estado_http, c.estado);
    EXPECT_EQ(r.incierto, c.incierto) << c.estado << " " << c.cuerpo;
    if (c.ok) {
      // An empty body on success becomes an empty object, so the caller can look up fields without
      // first checking for null.
      EXPECT_EQ(r.respuesta, Json::object());
    } else {
      EXPECT_EQ(r.error().toStdString(), c.error.toStdString()) << c.estado << " " << c.cuerpo;
      // A failure keeps one entry only. The first 400 case arrives with both message and error,
      // and still one remains.
      EXPECT_EQ(r.respuesta.size(), 1u);
    }
  }
}

TEST_F(MercadoPago, UnaRespuestaLentaSeCortaSinReintentar) {
  // This client waits 300 ms and the reply takes 5000, so the cut has to come from the client. The
  // limit of 3000 below lies between the two: a call that waited for the reply could not pass it.
  mercadopago::Cliente apurado{proveedor.destino(300)};
  proveedor.contestar(200, R"({"id": "ORD1"})", "application/json", 5000);
  auto inicio = std::chrono::steady_clock::now();
  auto r = apurado.crear_cobro(TOKEN, TERMINAL, 100, std::nullopt, std::nullopt, QStringLiteral("k"));
  auto tardo = std::chrono::steady_clock::now() - inicio;
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.error(), "El servidor 127.0.0.1 no terminó de contestar a tiempo.");
  EXPECT_LT(tardo, std::chrono::milliseconds(3000));
  EXPECT_EQ(proveedor.cuantas(), 1u);  // una sola petición
  // Salió y no se supo cómo terminó: la orden pudo quedar en la terminal.
  EXPECT_TRUE(r.incierto);
  // A status of 0 means that no reply was received, which separates this from an uncertain result
  // that does have a status.
  EXPECT_EQ(r.estado_http, 0);
}

TEST_F(MercadoPago, DevolverLaOrdenEntera) {
  proveedor.contestar(201, R"({"id": "ORD1", "status": "refunded"})");
  const auto r = cliente.reembolsar_cobro(TOKEN, QStringLiteral("ORD/1"), QStringLiteral("clave-1"));
  ASSERT_TRUE(r.ok) << r.error().toStdString();
  const auto p = proveedor.ultima();
  EXPECT_EQ(p.metodo, "POST");
  EXPECT_EQ(p.ruta, "/v1/orders/ORD%2F1/refund");
  EXPECT_EQ(p.cabecera("X-Idempotency-Key"), "clave-1");
  // A refund of the whole order sends no amount, so the body has to be empty.
  EXPECT_TRUE(p.cuerpo.empty());
}

TEST(MercadoPagoSinServidor, FallasAntesDeHablarConElProveedor) {
  // Un puerto que nadie escucha: el de un servidor ya cerrado.
  std::string cerrado;
  {
    // The block ends the life of the server before the address is used. The text was copied out
    // first, and by then nobody listens on that port.
    ProveedorFalso p;
    cerrado = p.servidor().url("");
  }
  struct Caso {
    QString base, token, error;
  };
  // The outside address with http is refused for not being encrypted. The last case points to the
  // closed port, yet its error is about the header and not the connection, which shows that
  // headers are checked before connecting.
  const Caso casos[] = {
      {QString::fromStdString(cerrado), TOKEN,
       "No se pudo conectar con Mercado Pago: el servidor 127.0.0.1 no aceptó la conexión"},
      {"http://api.mercadopago.com", TOKEN,
       "La dirección de Mercado Pago no es válida o no es segura (debe empezar con https://): "
       "http://api.mercadopago.com"},
      {"ftp://127.0.0.1", TOKEN,
       "La dirección de Mercado Pago no es válida o no es segura (debe empezar con https://): ftp://127.0.0.1"},
      // Un token con salto de línea metería otra cabecera: no sale, y el mensaje no lo repite.
      {QString::fromStdString(cerrado), "TOKEN\r\nX-Otra: 1", "La cabecera Authorization tiene caracteres no válidos."},
  };
  for (const auto& c : casos) {
    terminal::Destino d;
    d.url_base = c.base;
    auto r = mercadopago::Cliente(d).consultar_cobro(c.token, QStringLiteral("ORD1"));
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.error().toStdString(), c.error.toStdString());
    EXPECT_FALSE(r.incierto);  // nunca llegó
  }
}

TEST(MercadoPagoSinServidor, LaDireccionBaseSaleDeLaConfiguracion) {
  pruebas::BaseTemporal b;
  EXPECT_EQ(mercadopago::destino_de_config(b.db()).url_base, "https://api.mercadopago.com");
  EXPECT_EQ(mercadopago::destino_de_config(b.db()).espera_ms, 20000);
  // The spaces and the final slash must go: the routes begin with a slash of their own, and
  // keeping both would give "//v1/orders".
  b->set_config(CLAVE_URL_BASE_MERCADOPAGO, " http://127.0.0.1:8123/ ");
  EXPECT_EQ(mercadopago::destino_de_config(b.db()).url_base, "http://127.0.0.1:8123");
}
