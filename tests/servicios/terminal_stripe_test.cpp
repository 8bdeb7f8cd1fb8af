/*
 * Checks the Stripe client from both ends: what it puts on the wire and how it reads what comes
 * back. Tests using the fixture talk to a local fake provider: `contestar` sets the reply, a
 * client call triggers it, and `ultima` gives the request as it arrived. A reply stays in force
 * for later calls until another replaces it, so it must be set before the call that needs it. The
 * last test uses no fake provider and looks at where the base address comes from.
 */
#include <gtest/gtest.h>

#include "proveedor_falso.h"
#include "servicios/terminal_stripe.h"
#include "soporte/base_temporal.h"

using namespace bruvela;
using pruebas::ProveedorFalso;

namespace {

const QString CLAVE = QStringLiteral("sk_test_51Abc");
const char* AUTORIZACION = "Basic c2tfdGVzdF81MUFiYzo=";  // base64 de "sk_test_51Abc:"
const char* FORMULARIO = "application/x-www-form-urlencoded";

struct Stripe : ::testing::Test {
  // Must stay declared before `cliente`, whose initializer asks it for the destination. The "/v1"
  // given here is the prefix seen in the recorded paths.
  ProveedorFalso proveedor{"/v1"};
  stripe::Cliente cliente{proveedor.destino()};
};

}  // namespace

TEST_F(Stripe, ElPaymentIntentVaConSuFormularioExacto) {
  proveedor.contestar(200, R"({"id": "pi_1", "status": "requires_payment_method"})");
  auto r = cliente.crear_payment_intent(CLAVE, 149.99, QStringLiteral("mxn"), QStringLiteral("Venta de 3 producto(s)"),
                                        QStringLiteral("clave-1"));
  ASSERT_TRUE(r.ok) << r.error().toStdString();
  EXPECT_EQ(r.respuesta["id"], "pi_1");
  auto p = proveedor.ultima();
  EXPECT_EQ(p.metodo, "POST");
  EXPECT_EQ(p.ruta, "/v1/payment_intents");
  // The whole body is compared as text, so field order and escaping count too: 149.99 becomes
  // 14999, spaces become "+", and brackets and parentheses are percent-encoded.
  EXPECT_EQ(p.cuerpo,
            "amount=14999&currency=mxn&payment_method_types%5B%5D=card_present&capture_method=automatic"
            "&description=Venta+de+3+producto%28s%29");
  EXPECT_EQ(p.cabecera("Authorization"), AUTORIZACION);
  EXPECT_EQ(p.cabecera("Idempotency-Key"), "clave-1");
  EXPECT_EQ(p.cabecera("Content-Type"), FORMULARIO);

  // Sin clave no va la cabecera; sin descripción, la de fábrica.
  ASSERT_TRUE(cliente.crear_payment_intent(CLAVE, 50).ok);
  // `p` still holds the previous request until it is read again here.
  p = proveedor.ultima();
  EXPECT_FALSE(p.tiene_cabecera("Idempotency-Key"));
  EXPECT_EQ(p.cuerpo,
            "amount=5000&currency=mxn&payment_method_types%5B%5D=card_present&capture_method=automatic"
            "&description=Venta+Sistema+de+Bruvela");
}

TEST_F(Stripe, CentavosDelValorExacto) {
  struct Caso {
    double monto;
    long long centavos;
  };
  // 0.29 × 100 y 1.13 × 100 quedan un pelo abajo del entero: truncar daría un centavo menos.
  const Caso casos[] = {{149.99, 14999}, {50, 5000}, {0.29, 29}, {1.13, 113}, {19.999, 2000}, {1234567.89, 123456789}};
  // Each amount is checked in the conversion function and again in the request, so the two cannot
  // drift apart. 19.999 covers rounding up: 1999.9 becomes 2000.
  for (const auto& c : casos) {
    EXPECT_EQ(stripe::centavos(c.monto), c.centavos) << c.monto;
    ASSERT_TRUE(cliente.crear_payment_intent(CLAVE, c.monto).ok);
    // `rfind` starting at 0 can only match at the beginning of the body, so 0 means "starts with".
    // The closing "&" keeps 29 from also accepting 290.
    EXPECT_EQ(proveedor.ultima().cuerpo.rfind("amount=" + std::to_string(c.centavos) + "&", 0), 0u) << c.monto;
  }
  // Zero comes back as a failed result with its own message, not as an exception.
  auto r = cliente.crear_payment_intent(CLAVE, 0);
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.error(), "El monto a cobrar debe ser mayor que cero.");
}

TEST_F(Stripe, AplanarFormulario) {
  Json campos = Json::parse(
      R"({"a": "x y", "nulo": null, "obj": {"b": 1, "c": {"d": true}, "e": null}, "lista": ["p", "q"], "f": 2.5})");
  // Nulls disappear at both levels, nested objects become bracketed keys, and a list repeats its
  // key once per element. Order matters in this comparison: "f" comes last as in the input, so
  // fields must not be sorted by name.
  std::vector<std::pair<QString, QString>> esperado = {{"a", "x y"},     {"obj[b]", "1"},  {"obj[c][d]", "true"},
                                                       {"lista[]", "p"}, {"lista[]", "q"}, {"f", "2.5"}};
  EXPECT_EQ(stripe::aplanar_formulario(campos), esperado);
}

TEST_F(Stripe, UbicacionYLector) {
  ASSERT_TRUE(cliente
                  .crear_location(CLAVE, QStringLiteral("Lavandería Centro"), QStringLiteral("Av. Reforma 123"),
                                  QStringLiteral("Ciudad de México"), QStringLiteral("CDMX"), QStringLiteral("06600"))
                  .ok);
  auto p = proveedor.ultima();
  EXPECT_EQ(p.ruta, "/v1/terminal/locations");
  // Accented letters travel as UTF-8 bytes, so "í" is %C3%AD. The country is not an argument of
  // this call; the client adds it.
  EXPECT_EQ(p.cuerpo,
            "display_name=Lavander%C3%ADa+Centro&address%5Bline1%5D=Av.+Reforma+123"
            "&address%5Bcity%5D=Ciudad+de+M%C3%A9xico&address%5Bstate%5D=CDMX&address%5Bpostal_code%5D=06600"
            "&address%5Bcountry%5D=MX");

  ASSERT_TRUE(cliente.registrar_reader(CLAVE, QStringLiteral("sepia-cerulean-aardvark"), QStringLiteral("tml_1")).ok);
  EXPECT_EQ(proveedor.ultima().ruta, "/v1/terminal/readers");
  // "Caja" is the label used when the caller gives none.
  EXPECT_EQ(proveedor.ultima().cuerpo, "registration_code=sepia-cerulean-aardvark&location=tml_1&label=Caja");
  ASSERT_TRUE(
      cliente.registrar_reader(CLAVE, QStringLiteral("c"), QStringLiteral("tml_1"), QStringLiteral("Caja 2")).ok);
  EXPECT_EQ(proveedor.ultima().cuerpo, "registration_code=c&location=tml_1&label=Caja+2");
}

TEST_F(Stripe, CobroEnElLectorConsultaYCancelacion) {
  // This reply also answers the later calls in this test, so the cancellation, lookup and refund
  // below are judged by their requests, not by their contents.
  proveedor.contestar(200, R"({"id": "tmr_1", "action": {"status": "in_progress"}})");
  ASSERT_TRUE(cliente.enviar_cobro_a_reader(CLAVE, QStringLiteral("tmr_1"), QStringLiteral("pi_1")).ok);
  auto p = proveedor.ultima();
  EXPECT_EQ(p.metodo, "POST");
  EXPECT_EQ(p.ruta, "/v1/terminal/readers/tmr_1/process_payment_intent");
  EXPECT_EQ(p.cuerpo, "payment_intent=pi_1");
  EXPECT_FALSE(p.tiene_cabecera("Idempotency-Key"));

  auto r = cliente.consultar_reader(CLAVE, QStringLiteral("tmr_1"));
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(r.respuesta["action"]["status"], "in_progress");
  p = proveedor.ultima();
  EXPECT_EQ(p.metodo, "GET");
  EXPECT_EQ(p.ruta, "/v1/terminal/readers/tmr_1");
  // A GET carries no body and so announces no form type, unlike the cancellation below, which
  // keeps the header even with an empty body.
  EXPECT_FALSE(p.tiene_cabecera("Content-Type"));
  EXPECT_EQ(p.cabecera("Authorization"), AUTORIZACION);

  ASSERT_TRUE(cliente.cancelar_accion_reader(CLAVE, QStringLiteral("tmr_1")).ok);
  p = proveedor.ultima();
  EXPECT_EQ(p.metodo, "POST");
  EXPECT_EQ(p.ruta, "/v1/terminal/readers/tmr_1/cancel_action");
  EXPECT_EQ(p.cuerpo, "");
  EXPECT_EQ(p.cabecera("Content-Type"), FORMULARIO);
  EXPECT_FALSE(p.tiene_cabecera("Idempotency-Key"));

  ASSERT_TRUE(cliente.consultar_payment_intent(CLAVE, QStringLiteral("pi 1/x")).ok);
  // The identifier is escaped as a single path segment: the space becomes %20 and the slash %2F,
  // so it cannot change which resource is addressed.
  EXPECT_EQ(proveedor.ultima().ruta, "/v1/payment_intents/pi%201%2Fx");

  ASSERT_TRUE(cliente.reembolsar_payment_intent(CLAVE, QStringLiteral("pi_1"), QStringLiteral("clave-1")).ok);
  p = proveedor.ultima();
  EXPECT_EQ(p.metodo, "POST");
  EXPECT_EQ(p.ruta, "/v1/refunds");
  EXPECT_EQ(p.cuerpo, "payment_intent=pi_1");
  EXPECT_EQ(p.cabecera("Idempotency-Key"), "clave-1");
}

TEST_F(Stripe, ListadosConYSinUbicacion) {
  struct Caso {
    std::optional<QString> ubicacion;
    const char* ruta;
  };
  // A missing location and a null string must both leave the filter out, rather than send an empty
  // "location=".
  const Caso casos[] = {{std::nullopt, "/v1/terminal/readers"},
                        {QString(), "/v1/terminal/readers"},
                        {QStringLiteral("tml_1"), "/v1/terminal/readers?location=tml_1"}};
  proveedor.contestar(200, R"({"object": "list", "data": [{"id": "tmr_1", "label": "Caja"}]})");
  for (const auto& c : casos) {
    auto l = cliente.listar_readers(CLAVE, c.ubicacion);
    ASSERT_TRUE(l.ok);
    ASSERT_EQ(l.lista.size(), 1u);
    auto p = proveedor.ultima();
    EXPECT_EQ(p.metodo, "GET");
    EXPECT_EQ(p.ruta, c.ruta);
    EXPECT_EQ(p.cuerpo, "");
  }
  // An empty body with status 200 counts as a successful, empty list.
  proveedor.contestar(200, "");
  auto vacia = cliente.listar_locations(CLAVE);
  EXPECT_TRUE(vacia.ok);
  EXPECT_TRUE(vacia.lista.empty());
  EXPECT_EQ(proveedor.ultima().ruta, "/v1/terminal/locations");
}

TEST_F(Stripe, ProbarCredenciales) {
  struct Caso {
    int estado;
    std::string cuerpo;
    bool ok;
    QString mensaje;
  };
  // A location without a display name is shown as "?". In the rejected case the provider echoes
  // the key, and the message must show it masked.
  const Caso casos[] = {
      {200, R"({"data": []})", true,
       "Conexión exitosa, pero no hay ningún Location creado todavía — crea uno antes de registrar un lector."},
      {200, R"({"data": [{"id": "tml_1", "display_name": "Centro"}, {"id": "tml_2"}]})", true,
       "Conexión exitosa. Locations encontrados: Centro, ?"},
      {401, R"({"error": {"message": "Invalid API Key provided: sk_test_51Abc"}})", false,
       "No se pudo conectar: Invalid API Key provided: ****"},
  };
  for (const auto& c : casos) {
    proveedor.contestar(c.estado, c.cuerpo);
    auto r = cliente.probar_credenciales(CLAVE);
    EXPECT_EQ(r.ok, c.ok) << c.cuerpo;
    EXPECT_EQ(r.mensaje.toStdString(), c.mensaje.toStdString());
  }
}

TEST_F(Stripe, RespuestasDelProveedor) {
  struct Caso {
    int estado;
    std::string cuerpo, tipo;
    bool ok;
    QString error;
  };
  // The error text falls back in steps: the provider's message, then the error object, then the
  // whole JSON body, and for a body that is not JSON just the status. A 200 that is not JSON still
  // fails, while an empty one succeeds.
  const Caso casos[] = {
      {200, "", "application/json", true, {}},
      {204, "", "application/json", true, {}},
      {400, R"({"error": {"type": "invalid_request_error", "message": "Missing required param: amount."}})",
       "application/json", false, "Missing required param: amount."},
      {400, R"({"error": {"type": "invalid_request_error"}})", "application/json", false,
       R"({"type": "invalid_request_error"})"},
      {401, R"({"error": {"message": "Invalid API Key"}})", "application/json", false, "Invalid API Key"},
      {401, "<html>401</html>", "text/html", false, "Error HTTP 401"},
      {402, R"({"error": {"code": "card_declined", "message": "Your card was declined."}})", "application/json", false,
       "Your card was declined."},
      {402, "<!DOCTYPE html><html><body>Payment Required</body></html>", "text/html", false, "Error HTTP 402"},
      {500, R"({"otro": 1})", "application/json", false, R"({"otro": 1})"},
      {200, "no es json", "text/plain", false, "La respuesta de Stripe (127.0.0.1) no se entiende: no es JSON."},
  };
  for (const auto& c : casos) {
    proveedor.contestar(c.estado, c.cuerpo, c.tipo);
    auto r = cliente.consultar_reader(CLAVE, QStringLiteral("tmr_1"));
    EXPECT_EQ(r.ok, c.ok) << c.estado << " " << c.cuerpo;
    // The successful cases here all have empty bodies, which read as an empty object; a new
    // successful case with content would need its own expected value.
    if (c.ok)
      EXPECT_EQ(r.respuesta, Json::object());
    else
      EXPECT_EQ(r.error().toStdString(), c.error.toStdString()) << c.estado << " " << c.cuerpo;
  }
}

TEST_F(Stripe, UnaRespuestaLentaSeCortaSinReintentar) {
  // The limit of 300 is far below the 5000 delay of the reply, so the client must give up first.
  stripe::Cliente apurado{proveedor.destino(300)};
  proveedor.contestar(200, R"({"id": "pi_1"})", "application/json", 5000);
  auto r = apurado.crear_payment_intent(CLAVE, 10, QStringLiteral("mxn"), std::nullopt, QStringLiteral("k"));
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.error(), "El servidor 127.0.0.1 no terminó de contestar a tiempo.");
  // One recorded request shows the timeout did not lead to a second attempt, even with an
  // idempotency key present.
  EXPECT_EQ(proveedor.cuantas(), 1u);
}

TEST(StripeSinServidor, LaDireccionBaseSaleDeLaConfiguracion) {
  pruebas::BaseTemporal b;
  EXPECT_EQ(stripe::destino_de_config(b.db()).url_base, "https://api.stripe.com/v1");
  b->set_config(CLAVE_URL_BASE_STRIPE, "http://ejemplo.mx/v1");
  // The destination is computed again because the earlier one was built before the setting
  // changed. Building it with an http address does not fail; the refusal shows up in the result of
  // the call.
  auto d = stripe::destino_de_config(b.db());
  auto r = stripe::Cliente(d).listar_locations(CLAVE);
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.error,
            "La dirección de Stripe no es válida o no es segura (debe empezar con https://): http://ejemplo.mx/v1");
}
