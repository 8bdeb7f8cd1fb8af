// El cobro con la terminal contra proveedores falsos: la espera que consulta y reintenta, el cancelar
// (con y sin confirmación del proveedor), la clave de idempotencia de cada intento y el cobro
// aprobado ligado a su venta.

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include "nucleo/database.h"
#include "qt_ui/caja/checkout_datos.h"
#include "qt_ui/caja/checkout_qt.h"
#include "qt_ui/cobros/cobros_prueba.h"

using namespace bruvela;
using pruebas::json;

namespace {

// The user every charge in these tests is made by; it reappears in the empleado_usuario column of
// the charge row.
const DialogoFinalizarVenta::ObtenerEmpleado CAJERA = [] { return std::optional<QString>(QStringLiteral("ana")); };

// A failed ASSERT here leaves only this function, not the test that called it. findText gives -1
// when the method is not offered, and the check keeps that from becoming an empty selection.
void elegir_tarjeta(DialogoFinalizarVenta& d) {
  const int i = d.caja_metodo->findText(METODO_TARJETA);
  ASSERT_GE(i, 0);
  d.caja_metodo->setCurrentIndex(i);
}

class CobroEnTerminalReal : public pruebas::ConTerminal {
 protected:
  // Seeds the catalogue as well as building the cart, so each test calls it once. Two units at 50
  // make the total of 100 that is checked in the charge row.
  std::vector<RenglonCarrito> dos_jabones() {
    const auto c = pruebas::sembrar_catalogo(base.db());
    return {pruebas::renglon_de(base.db(), c.jabon, 2)};
  }
  // The list comes newest first, so front() is the latest attempt. At least one charge must have
  // been recorded, since front() on an empty list is undefined.
  Fila ultimo_cobro() { return base->listar_cobros_terminal().front(); }
};

TEST_F(CobroEnTerminalReal, TresLecturasFallidasYLuegoProcesadoQuedaAprobadoYLigadoALaVenta) {
  // Saved before terminal_de_cobro() is called, because the till takes its terminal from the
  // stored configuration.
  guardar_terminal(pruebas::CONFIG_MERCADOPAGO);
  proveedor.guion("POST /v1/orders", {json(201, R"({"id": "ORD1", "status": "created"})")});
  // The answers are given out in order: three server errors and then the processed order, which
  // accounts for the four readings counted below.
  proveedor.guion("GET /v1/orders/ORD1", {json(500, "{}"), json(502, "{}"), json(503, "{}"),
                                          json(200, R"({"id": "ORD1", "status": "processed"})")});
  DialogoFinalizarVenta d(nullptr, base.db(), dos_jabones(), CAJERA, terminal_de_cobro(base.db(), CAJERA));
  // The terminal button appears only once card is the chosen method, hence the check before and
  // after elegir_tarjeta().
  EXPECT_TRUE(d.boton_terminal->isHidden());
  elegir_tarjeta(d);
  EXPECT_FALSE(d.boton_terminal->isHidden());

  Silenciar s;
  QStringList estados;
  // This runs while the waiting dialog is open inside cobrar_en_terminal(). The status text is
  // copied out because the dialog can't be read once that call returns.
  s.con_dialogo(pruebas::correr_espera([&](DialogoEsperandoCobro& e) {
    EXPECT_EQ(e.windowTitle(), QStringLiteral("Esperando pago en terminal"));
    EXPECT_TRUE(pruebas::esperar([&] { return e.consultas() >= 2; }));
    estados << e.etiqueta_estado->text();
  }));
  d.cobrar_en_terminal();
  EXPECT_EQ(d.estado_terminal->text(), QStringLiteral("✓ Pago aprobado en terminal"));
  EXPECT_EQ(estados, QStringList{QStringLiteral("Error al consultar, reintentando...")});
  // Three failures plus the approved reading: a failed reading doesn't end the wait, and an
  // approved one isn't followed by another.
  EXPECT_EQ(proveedor.de("GET /v1/orders/ORD1").size(), 4u);
  const auto alta = proveedor.de("POST /v1/orders");
  ASSERT_EQ(alta.size(), 1u);
  EXPECT_EQ(alta[0].cabecera("Authorization"), "Bearer APP_USR-123");  // el token guardado, ya en claro

  Fila cobro = ultimo_cobro();
  EXPECT_EQ(cobro.texto("estado"), QStringLiteral("aprobado"));
  EXPECT_EQ(cobro.texto("order_id"), QStringLiteral("ORD1"));
  EXPECT_EQ(cobro.texto("terminal_id"), QStringLiteral("TERM_1"));
  EXPECT_EQ(cobro.texto("empleado_usuario"), QStringLiteral("ana"));
  EXPECT_TRUE(cobro.texto("respuesta_raw").contains(QStringLiteral("processed")));
  // Between approval and confirmation the charge exists without a sale; confirmar() is what fills
  // in venta_id.
  EXPECT_TRUE(cobro.es_nulo("venta_id"));

  d.confirmar();
  ASSERT_TRUE(d.venta_id());
  cobro = ultimo_cobro();
  EXPECT_EQ(cobro.entero("venta_id"), *d.venta_id());
  // Linking the sale keeps the provider's answer, and the single row counted next shows that the
  // existing charge was updated rather than a second one added.
  EXPECT_TRUE(cobro.texto("respuesta_raw").contains(QStringLiteral("processed")));
  EXPECT_EQ(base->listar_cobros_terminal().size(), 1u);
}

// Esc, la ✕ de la ventana y el botón piden cancelar al proveedor; nada cierra la espera sin eso.
TEST_F(CobroEnTerminalReal, CancelarSiemprePasaPorElProveedor) {
  // The three ways a cashier can leave the wait. They must end in the same request to the
  // provider, so each case differs only in the gesture and in the routes expected.
  enum class Como { Esc, Cerrar, Boton };
  struct Caso {
    const char* nombre;
    const Json& config;
    const char* consulta;
    const char* cancelar;
    Como como;
  };
  const Caso casos[] = {
      {"Esc, Mercado Pago", pruebas::CONFIG_MERCADOPAGO, "GET /v1/orders/ORD1", "POST /v1/orders/ORD1/cancel",
       Como::Esc},
      {"✕, Mercado Pago", pruebas::CONFIG_MERCADOPAGO, "GET /v1/orders/ORD1", "POST /v1/orders/ORD1/cancel",
       Como::Cerrar},
      {"botón, Stripe", pruebas::CONFIG_STRIPE, "GET /terminal/readers/tmr_1",
       "POST /terminal/readers/tmr_1/cancel_action", Como::Boton},
      {"Esc, Stripe", pruebas::CONFIG_STRIPE, "GET /terminal/readers/tmr_1",
       "POST /terminal/readers/tmr_1/cancel_action", Como::Esc},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    // A new provider for each case, so that request counts start from zero. The database is shared
    // by the whole loop and is pointed at the new provider each time.
    pruebas::ProveedorGuionado p;
    p.apuntar(base.db());
    // The routes of both providers are scripted in every case; the configuration of the case
    // decides which of them are used.
    p.guion("POST /v1/orders", {json(201, R"({"id": "ORD1", "status": "created"})")});
    p.guion("GET /v1/orders/ORD1", {json(200, R"({"id": "ORD1", "status": "at_terminal"})")});
    p.guion("POST /v1/orders/ORD1/cancel", {json(200, R"({"id": "ORD1", "status": "canceled"})")});
    p.guion("POST /payment_intents", {json(200, R"({"id": "pi_1"})")});
    p.guion("POST /terminal/readers/tmr_1/process_payment_intent",
            {json(200, R"({"id": "tmr_1", "action": {"status": "in_progress"}})")});
    p.guion("GET /terminal/readers/tmr_1", {json(200, R"({"id": "tmr_1", "action": {"status": "in_progress"}})")});
    p.guion("POST /terminal/readers/tmr_1/cancel_action", {json(200, R"({"id": "tmr_1", "action": null})")});

    // Built directly from the configuration of the case, without the till dialog or the saved
    // settings.
    CobradorTerminal cobrador(base.db(), c.config, CAJERA);
    Silenciar s;
    QString estado_visto;
    s.con_dialogo(pruebas::correr_espera([&](DialogoEsperandoCobro& e) {
      // Waits until the dialog has counted a reading and the provider has received it, so that the
      // cancel falls in the middle of a running wait and not before it starts.
      ASSERT_TRUE(pruebas::esperar([&] { return e.consultas() >= 1 && !p.de(c.consulta).empty(); }));
      estado_visto = e.etiqueta_estado->text();
      if (c.como == Como::Esc) QTest::keyClick(&e, Qt::Key_Escape);
      if (c.como == Como::Cerrar) e.close();
      if (c.como == Como::Boton) QTest::mouseClick(e.boton_cancelar, Qt::LeftButton);
    }));
    // Blocks until the waiting dialog ends, so the queued function has already run when the
    // results are checked.
    const CobroEnTerminal r = cobrar_con_terminal(cobrador, nullptr, 100, QStringLiteral("Venta de 1 producto(s)"));
    EXPECT_EQ(r.fin, CobroEnTerminal::Fin::NoPagado);
    // Exactly one request: closing the dialog after a cancel must not send a second one.
    EXPECT_EQ(p.de(c.cancelar).size(), 1u);
    EXPECT_FALSE(estado_visto.isEmpty());
    // A cancellation confirmed by the provider needs no notice; the unconfirmed one in the next
    // test does show a warning.
    EXPECT_TRUE(s.mensajes().empty());
    EXPECT_EQ(ultimo_cobro().texto("estado"), QStringLiteral("cancelado_por_usuario"));
  }
}

TEST_F(CobroEnTerminalReal, CancelacionQueElProveedorNoConfirmaQuedaIncierta) {
  guardar_terminal(pruebas::CONFIG_MERCADOPAGO);
  proveedor.guion("POST /v1/orders", {json(201, R"({"id": "ORD1", "status": "created"})")});
  proveedor.guion("GET /v1/orders/ORD1", {json(200, R"({"id": "ORD1", "status": "action_required"})")});
  // The provider refuses the cancel while the order still reads action_required. That is neither
  // cancelled nor paid, so the outcome has to stay open.
  proveedor.guion("POST /v1/orders/ORD1/cancel", {json(409, R"({"message": "order already processed"})")});
  DialogoFinalizarVenta d(nullptr, base.db(), dos_jabones(), CAJERA, terminal_de_cobro(base.db(), CAJERA));
  elegir_tarjeta(d);
  Silenciar s;
  s.con_dialogo(pruebas::correr_espera([&](DialogoEsperandoCobro& e) {
    ASSERT_TRUE(pruebas::esperar([&] { return e.consultas() >= 1; }));
    EXPECT_EQ(e.etiqueta_estado->text(), QStringLiteral("Esperando confirmación en la terminal..."));
    QTest::keyClick(&e, Qt::Key_Escape);
  }));
  d.cobrar_en_terminal();
  ASSERT_EQ(s.mensajes().size(), 1u);
  EXPECT_EQ(s.mensajes()[0].tipo, TIPO_AVISO);
  EXPECT_EQ(s.mensajes()[0].titulo, QStringLiteral("No se pudo confirmar la cancelación"));
  EXPECT_EQ(ultimo_cobro().texto("estado"), QStringLiteral("cancelacion_incierta"));
  // The order's reading is kept in the row, so the state it was in can be consulted later.
  EXPECT_TRUE(ultimo_cobro().texto("respuesta_raw").contains(QStringLiteral("action_required")));
  // An uncertain ending must not count as a payment, or the sale could be closed without money
  // behind it.
  EXPECT_FALSE(d.cobro_aprobado());
  EXPECT_EQ(
      d.estado_terminal->text(),
      QStringLiteral("⚠ No se pudo confirmar la cancelación — revísalo con el proveedor antes de volver a cobrar."));
}

// La clave es de un intento: un final sin pago y sin duda la suelta; un final incierto o aprobado la
// conserva para que el proveedor reconozca el reintento en lugar de cobrar dos veces.
TEST_F(CobroEnTerminalReal, ClaveDeIdempotenciaPorIntento) {
  enum class Primero { TiempoAgotado, ErrorAlIniciar, Rechazado, Expirado, Cancelado, Incierto, Aprobado, OtroMonto };
  struct Caso {
    const char* nombre;
    Primero primero;
    const char* estado;  // el renglón del primer intento
    // Whether the second attempt is expected to send the same key as the first.
    bool misma_clave;
  };
  const Caso casos[] = {
      {"tiempo agotado al iniciar", Primero::TiempoAgotado, "error", true},
      {"error al iniciar", Primero::ErrorAlIniciar, "error", true},
      {"rechazado", Primero::Rechazado, "failed", false},
      {"expirado", Primero::Expirado, "expired", false},
      {"cancelado con confirmación", Primero::Cancelado, "cancelado_por_usuario", false},
      {"cancelación incierta", Primero::Incierto, "cancelacion_incierta", true},
      {"aprobado: la clave es de la venta hasta que se registre", Primero::Aprobado, "aprobado", true},
      {"error al iniciar y otro monto", Primero::OtroMonto, "error", false},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    pruebas::ProveedorGuionado p;
    // The client gives up after 300 ms, while the slow answer below takes 1500 ms, so that case
    // ends in a timeout although the provider did receive the order.
    terminal::Destino destino{.url_base = p.url(), .espera_ms = 300};
    // A function rather than a stored copy, because the requests have to be read again after the
    // second attempt.
    const auto alta = [&] { return p.de("POST /v1/orders"); };
    // The cases that cancel need an order that stays pending, so everything without a final state
    // of its own reads at_terminal.
    const char* estado_final = c.primero == Primero::Rechazado  ? "failed"
                               : c.primero == Primero::Expirado ? "expired"
                               : c.primero == Primero::Aprobado ? "processed"
                                                                : "at_terminal";
    if (c.primero == Primero::TiempoAgotado)
      p.guion("POST /v1/orders", {json(201, R"({"id": "ORD1"})", 1500)});
    else if (c.primero == Primero::ErrorAlIniciar || c.primero == Primero::OtroMonto)
      p.guion("POST /v1/orders", {json(500, R"({"message": "caído"})")});
    else
      p.guion("POST /v1/orders", {json(201, R"({"id": "ORD1", "status": "created"})")});
    // The status is spliced into the JSON: for Rechazado the body becomes {"id": "ORD1", "status":
    // "failed"}.
    p.guion("GET /v1/orders/ORD1", {json(200, std::string(R"({"id": "ORD1", "status": ")") + estado_final + "\"}")});
    p.guion("POST /v1/orders/ORD1/cancel",
            {c.primero == Primero::Incierto ? json(500, "{}") : json(200, R"({"status": "canceled"})")});

    CobradorTerminal cobrador(base.db(), pruebas::CONFIG_MERCADOPAGO, CAJERA, destino);
    const bool cancela = c.primero == Primero::Cancelado || c.primero == Primero::Incierto;
    Silenciar s;
    // In the cases that don't cancel it returns at once and lets the dialog end by itself with the
    // status it reads.
    s.con_dialogo(pruebas::correr_espera([&](DialogoEsperandoCobro& e) {
      if (!cancela) return;
      ASSERT_TRUE(pruebas::esperar([&] { return e.consultas() >= 1; }));
      e.reject();
    }));
    const QString desc = QStringLiteral("Venta de 1 producto(s)");
    cobrar_con_terminal(cobrador, nullptr, 100, desc);
    // Checked before the second attempt, which adds a newer row and would take its place at the
    // front.
    EXPECT_EQ(base->listar_cobros_terminal().front().texto("estado"), QString::fromUtf8(c.estado));

    // El siguiente intento: del mismo monto, salvo en el último caso.
    if (c.primero != Primero::TiempoAgotado) p.guion("POST /v1/orders", {json(500, R"({"message": "caído"})")});
    // Charging 120 after a failed 100 is a different charge: reusing the key could make the
    // provider answer with the order for the old amount.
    cobrar_con_terminal(cobrador, nullptr, c.primero == Primero::OtroMonto ? 120 : 100, desc);
    // Waits for the provider to have recorded both requests, since the two headers are read by
    // index right after.
    ASSERT_TRUE(pruebas::esperar([&] { return alta().size() == 2; }));
    const std::string k1 = alta()[0].cabecera("X-Idempotency-Key"), k2 = alta()[1].cabecera("X-Idempotency-Key");
    // Besides the format, this rules out two missing headers, which would be equal and pass as the
    // same key.
    EXPECT_EQ(k1.size(), 36u) << k1;
    EXPECT_EQ(k1 == k2, c.misma_clave) << k1 << " / " << k2;
  }
}

// The PaymentIntent is created and then the reader refuses it. Its id must still reach the charge
// row, because that is what allows the charge to be looked up at Stripe later.
TEST_F(CobroEnTerminalReal, StripeConElLectorQueNoAceptaAnotaElPaymentIntent) {
  proveedor.guion("POST /payment_intents", {json(200, R"({"id": "pi_9"})")});
  proveedor.guion("POST /terminal/readers/tmr_1/process_payment_intent",
                  {json(400, R"({"error": {"message": "Reader is offline"}})")});
  CobradorTerminal cobrador(base.db(), pruebas::CONFIG_STRIPE, CAJERA);
  EXPECT_EQ(cobrador.terminal_id(), QStringLiteral("tmr_1"));
  // Calls iniciar() alone, with no waiting dialog, so the failure is read from the object and not
  // from a message.
  EXPECT_FALSE(cobrador.iniciar(80, QStringLiteral("Venta de 1 producto(s)")));
  ASSERT_TRUE(cobrador.ultimo_error());
  EXPECT_TRUE(cobrador.ultimo_error()->contains(QStringLiteral("Reader is offline")))
      << cobrador.ultimo_error()->toStdString();
  const Fila cobro = ultimo_cobro();
  EXPECT_EQ(cobro.texto("estado"), QStringLiteral("error"));
  EXPECT_EQ(cobro.texto("order_id"), QStringLiteral("pi_9"));
  EXPECT_EQ(cobro.texto("proveedor"), QStringLiteral("stripe"));
  // With Stripe the wait follows the reader, not the PaymentIntent: asked about pi_9, it answers
  // with the key and tmr_1, the id used in the polling route.
  EXPECT_EQ(cobrador.credencial_y_seguimiento(QStringLiteral("pi_9")),
            std::make_pair(QStringLiteral("sk_test_abc"), QStringLiteral("tmr_1")));
}

TEST_F(CobroEnTerminalReal, StripeLectorQueFallaTerminaConSuMensaje) {
  proveedor.guion("POST /payment_intents", {json(200, R"({"id": "pi_1"})")});
  proveedor.guion("POST /terminal/readers/tmr_1/process_payment_intent",
                  {json(200, R"({"id": "tmr_1", "action": {"status": "in_progress"}})")});
  proveedor.guion(
      "GET /terminal/readers/tmr_1",
      {json(200, R"({"id": "tmr_1", "action": {"status": "failed", "failure_message": "Tarjeta rechazada"}})")});
  CobradorTerminal cobrador(base.db(), pruebas::CONFIG_STRIPE, CAJERA);
  Silenciar s;
  // No function is given, so nobody touches the dialog: the failed reading alone has to close it.
  s.con_dialogo(pruebas::correr_espera());
  EXPECT_EQ(cobrar_con_terminal(cobrador, nullptr, 80, QStringLiteral("x")).fin, CobroEnTerminal::Fin::NoPagado);
  // The row keeps the reader's own failure message instead of the bare "failed".
  EXPECT_EQ(ultimo_cobro().texto("estado"), QStringLiteral("Tarjeta rechazada"));
  // The reader has already finished with the charge, so no cancel is sent.
  EXPECT_TRUE(proveedor.de("POST /terminal/readers/tmr_1/cancel_action").empty());
}

// De la caja al ticket con la terminal de Mercado Pago: una venta y un cobro aprobado ligado a ella,
// aunque el botón de confirmar se pulse dos veces.
TEST_F(CobroEnTerminalReal, VentaConTarjetaDesdeLaCajaConfirmadaDosVeces) {
  guardar_terminal(pruebas::CONFIG_MERCADOPAGO);
  proveedor.guion("POST /v1/orders", {json(201, R"({"id": "ORD7", "status": "created"})")});
  proveedor.guion("GET /v1/orders/ORD7", {json(200, R"({"id": "ORD7", "status": "at_terminal"})"),
                                          json(200, R"({"id": "ORD7", "status": "processed"})")});
  const auto carrito = dos_jabones();
  Silenciar s;
  // Two functions are queued in the order in which the dialogs open: this one handles the
  // checkout, and the one below handles the wait that opens inside it when the terminal button is
  // pressed.
  s.con_dialogo([&](QDialog& q) {
    auto* d = dynamic_cast<DialogoFinalizarVenta*>(&q);
    // EXPECT and an explicit return are used because ASSERT can't be used in a function that
    // returns a value.
    EXPECT_NE(d, nullptr);
    if (!d) return static_cast<int>(QDialog::Rejected);
    elegir_tarjeta(*d);
    EXPECT_FALSE(d->boton_terminal->isHidden());
    // The click returns only after the nested wait has ended, so the status text can be checked on
    // the next line.
    QTest::mouseClick(d->boton_terminal, Qt::LeftButton);
    EXPECT_EQ(d->estado_terminal->text(), QStringLiteral("✓ Pago aprobado en terminal"));
    QTest::mouseClick(d->boton_confirmar, Qt::LeftButton);
    QTest::mouseClick(d->boton_confirmar, Qt::LeftButton);
    // A third confirmation, made without the button: disabling the button would not stop it, so
    // confirmar() itself has to withstand being repeated.
    d->confirmar();
    return d->result();
  });
  s.con_dialogo(pruebas::correr_espera());
  const std::optional<std::int64_t> venta = cobrar_carrito(nullptr, base.db(), carrito, CAJERA);
  ASSERT_TRUE(venta);
  EXPECT_EQ(pruebas::contar_filas(base.db(), "ventas"), 1);
  const auto cobros = base->listar_cobros_terminal();
  ASSERT_EQ(cobros.size(), 1u);
  EXPECT_EQ(cobros[0].texto("estado"), QStringLiteral("aprobado"));
  EXPECT_EQ(cobros[0].entero("venta_id"), *venta);
  EXPECT_EQ(cobros[0].real("monto"), 100.0);
  EXPECT_EQ(proveedor.de("POST /v1/orders").size(), 1u);
  // Both queued functions were used, so the checkout and the wait really did open.
  EXPECT_EQ(s.guion_pendiente(), 0u);
}

TEST_F(CobroEnTerminalReal, SinTerminalConfiguradaLaCajaNoOfreceElBoton) {
  // The stored text is not valid JSON. The till must still open and sell, just without offering
  // the terminal.
  base->set_config(CLAVE_CONFIG_TERMINAL, QStringLiteral("{no es json"));
  DialogoFinalizarVenta d(nullptr, base.db(), dos_jabones(), CAJERA, terminal_de_cobro(base.db(), CAJERA));
  // Card has to be chosen first: with another method the button is hidden anyway and the check
  // would prove nothing.
  elegir_tarjeta(d);
  EXPECT_TRUE(d.boton_terminal->isHidden());
}

}  // namespace
