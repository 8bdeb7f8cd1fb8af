// El dinero de la tarjeta no se pierde en una respuesta perdida, por el cobro de verdad de la caja
// contra proveedores que recuerdan cada cobro por su clave: tras un paso fallido o sin respuesta se
// lee el cobro en el proveedor antes de decir nada; una venta tiene un solo cobro (dos pulsaciones,
// doble clic, pulsar tras una respuesta perdida); y un total que cambia tras aprobar pregunta antes.

#include <gtest/gtest.h>

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

#include "nucleo/database.h"
#include "plataforma/proteccion_datos.h"
#include "qt_ui/caja/checkout_datos.h"
#include "qt_ui/caja/checkout_qt.h"
#include "qt_ui/cobros/cobros_prueba.h"
#include "qt_ui/cobros/cobros_terminal_qt.h"
#include "qt_ui/cobros/proveedor_con_estado.h"

using namespace bruvela;

namespace {

const DialogoFinalizarVenta::ObtenerEmpleado CAJERA = [] { return std::optional<QString>(QStringLiteral("ana")); };
// Cada petición espera poco; una respuesta "perdida" llega después de que el cliente se rindió.
constexpr int ESPERA_MS = 1000;
constexpr int PERDIDA_MS = 1300;

class CobroSinPerder : public ::testing::Test {
 protected:
  void SetUp() override {
    plataforma::establecer_carpeta_claves(claves.filePath(QStringLiteral("claves")));
    proveedor.apuntar(base.db());
    catalogo = pruebas::sembrar_catalogo(base.db());
  }
  void TearDown() override { plataforma::establecer_carpeta_claves(QString()); }

  void usar(const Json& config) { guardar_config(base.db(), CLAVE_CONFIG_TERMINAL, config, CAMPOS_CIFRADOS_TERMINAL); }
  std::unique_ptr<DialogoFinalizarVenta> cobro_con_tarjeta() {
    auto d = std::make_unique<DialogoFinalizarVenta>(nullptr, base.db(),
                                                     std::vector{pruebas::renglon_de(base.db(), catalogo.jabon, 1)},
                                                     CAJERA, terminal_de_cobro(base.db(), CAJERA, ESPERA_MS));
    d->caja_metodo->setCurrentIndex(d->caja_metodo->findText(METODO_TARJETA));
    return d;
  }
  QStringList estados() {
    QStringList l;
    for (const Fila& f : base->listar_cobros_terminal()) l.prepend(f.texto("estado"));
    return l;
  }

  QTemporaryDir claves;
  pruebas::BaseTemporal base;
  pruebas::ProveedorConEstado proveedor;
  pruebas::CatalogoChico catalogo;
};

const QString APROBADO = QStringLiteral("✓ Pago aprobado en terminal");

// El cliente paga en el lector mientras la respuesta de la entrega se pierde: se lee el
// PaymentIntent, se aprueba, y la bitácora lo cuenta hasta que la venta se registra.
TEST_F(CobroSinPerder, StripeEntregaPerdidaYElClientePago) {
  usar(pruebas::CONFIG_STRIPE);
  proveedor.cliente_paga_al_llegar();
  proveedor.perder("POST /terminal/readers/tmr_1/process_payment_intent", PERDIDA_MS);
  auto d = cobro_con_tarjeta();
  Silenciar s;
  d->cobrar_en_terminal();
  EXPECT_EQ(d->estado_terminal->text(), APROBADO);
  EXPECT_TRUE(d->cobro_aprobado());
  EXPECT_EQ(proveedor.payment_intents(), 1);
  EXPECT_EQ(estados(), QStringList{"aprobado"});
  {
    DialogoCobrosTerminal bitacora(nullptr, base.db());
    EXPECT_FALSE(bitacora.aviso->isHidden());  // aprobado y todavía sin venta
  }
  d->confirmar();
  ASSERT_TRUE(d->venta_id());
  EXPECT_EQ(base->listar_cobros_terminal().front().entero("venta_id"), *d->venta_id());
  ASSERT_EQ(s.mensajes().size(), 1u);
  EXPECT_EQ(s.mensajes()[0].titulo, QStringLiteral("Confirmar venta"));
}

// Un primer intento sin saber cómo terminó (la entrega perdida y Stripe sin contestar la lectura);
// el cliente pagó. El segundo, con la misma clave, recibe el PaymentIntent ya cobrado: es la
// aprobación, sin volver a entregarlo al lector ni mostrar el texto en inglés.
TEST_F(CobroSinPerder, StripeReintentoRecibeUnPaymentIntentYaCobrado) {
  usar(pruebas::CONFIG_STRIPE);
  proveedor.cliente_paga_al_llegar();
  proveedor.perder("POST /terminal/readers/tmr_1/process_payment_intent", PERDIDA_MS);
  proveedor.fallar("GET /payment_intents/pi_1");
  auto d = cobro_con_tarjeta();
  Silenciar s;
  d->cobrar_en_terminal();
  EXPECT_FALSE(d->cobro_aprobado());
  EXPECT_TRUE(d->estado_terminal->text().startsWith(
      QStringLiteral("✗ No se pudo confirmar con Stripe si el lector recibió el cobro")))
      << d->estado_terminal->text().toStdString();
  ASSERT_TRUE(pruebas::esperar([&] { return proveedor.recibidas("GET /payment_intents/pi_1") == 1; }));

  d->cobrar_en_terminal();
  EXPECT_EQ(d->estado_terminal->text(), APROBADO);
  EXPECT_FALSE(d->estado_terminal->text().contains(QStringLiteral("status is succeeded")));
  EXPECT_EQ(proveedor.payment_intents(), 1);
  EXPECT_EQ(proveedor.recibidas("POST /terminal/readers/tmr_1/process_payment_intent"), 1);
  EXPECT_EQ(estados(), (QStringList{"error", "aprobado"}));
}

// La orden se crea y el cliente paga mientras su respuesta se pierde: la misma clave la devuelve
// pagada y es la aprobación; en el proveedor hay una sola orden.
TEST_F(CobroSinPerder, MercadoPagoOrdenPagadaDuranteUnaRespuestaPerdida) {
  usar(pruebas::CONFIG_MERCADOPAGO);
  proveedor.cliente_paga_al_llegar();
  proveedor.perder("POST /v1/orders", PERDIDA_MS);
  auto d = cobro_con_tarjeta();
  Silenciar s;
  d->cobrar_en_terminal();
  EXPECT_EQ(d->estado_terminal->text(), APROBADO);
  EXPECT_EQ(proveedor.ordenes(), 1);
  EXPECT_EQ(proveedor.recibidas("POST /v1/orders"), 2);
  EXPECT_EQ(estados(), QStringList{"aprobado"});
}

// El cajero cancela justo cuando el cliente ya pagó: la cancelación no se confirma, el cobro se lee
// y es una aprobación, no una "cancelación incierta" que invite a cobrar otra vez.
TEST_F(CobroSinPerder, CancelarDespuesDeQueElClientePagoEsAprobacion) {
  usar(pruebas::CONFIG_MERCADOPAGO);
  auto d = cobro_con_tarjeta();
  Silenciar s;
  s.con_dialogo(pruebas::correr_espera([&](DialogoEsperandoCobro& e) {
    ASSERT_TRUE(pruebas::esperar([&] { return e.consultas() >= 1; }));
    proveedor.cliente_paga();
    e.reject();
  }));
  d->cobrar_en_terminal();
  EXPECT_EQ(proveedor.recibidas("POST /v1/orders/ORD1/cancel"), 1);
  EXPECT_EQ(d->estado_terminal->text(), APROBADO);
  EXPECT_EQ(estados(), QStringList{"aprobado"});
  ASSERT_EQ(s.mensajes().size(), 1u);
  EXPECT_EQ(s.mensajes()[0].titulo, QStringLiteral("El cliente ya pagó"));
}

// Una venta, un cobro: pulsar otra vez tras aprobar, un doble clic, y pulsar tras una respuesta
// perdida dejan una sola orden en el proveedor.
TEST_F(CobroSinPerder, UnSoloCobroPorVenta) {
  enum class Como { DosVeces, DobleClic, TrasRespuestaPerdida };
  for (Como como : {Como::DosVeces, Como::DobleClic, Como::TrasRespuestaPerdida}) {
    SCOPED_TRACE(static_cast<int>(como));
    pruebas::ProveedorConEstado p;
    p.apuntar(base.db());
    usar(pruebas::CONFIG_MERCADOPAGO);
    if (como == Como::TrasRespuestaPerdida) p.perder("POST /v1/orders", PERDIDA_MS, 2);
    auto d = cobro_con_tarjeta();
    Silenciar s;
    const auto pagar_en_la_espera = pruebas::correr_espera([&](DialogoEsperandoCobro& e) {
      ASSERT_TRUE(pruebas::esperar([&] { return e.consultas() >= 1; }));
      p.cliente_paga();
    });
    if (como == Como::TrasRespuestaPerdida) {
      d->cobrar_en_terminal();  // sin respuesta, ni del reintento
      EXPECT_TRUE(d->estado_terminal->text().startsWith(QStringLiteral("✗ No se supo si la orden llegó")))
          << d->estado_terminal->text().toStdString();
      EXPECT_TRUE(d->boton_terminal->isEnabled());
    }
    s.con_dialogo(pagar_en_la_espera);
    QTest::mouseClick(d->boton_terminal, Qt::LeftButton);
    if (como == Como::DobleClic) {
      // El segundo golpe de un doble clic: apretar, doble clic y soltar.
      QTest::mouseDClick(d->boton_terminal, Qt::LeftButton);
      QTest::mouseRelease(d->boton_terminal, Qt::LeftButton);
    }
    EXPECT_EQ(d->estado_terminal->text(), APROBADO);
    EXPECT_FALSE(d->boton_terminal->isEnabled());
    EXPECT_TRUE(d->boton_terminal->toolTip().contains(QStringLiteral("ya se cobró")));
    QTest::mouseClick(d->boton_terminal, Qt::LeftButton);
    d->cobrar_en_terminal();
    EXPECT_EQ(p.ordenes(), 1);
    EXPECT_EQ(s.guion_pendiente(), 0u);
    d->confirmar();
    EXPECT_TRUE(d->venta_id());
  }
}

// Cambia el total después de aprobar: se pregunta antes que nada. Sí devuelve el cobro en el
// proveedor y deja cobrar otra vez; No conserva el cobro y deshace el cambio.
TEST_F(CobroSinPerder, TotalQueCambiaTrasAprobarPreguntaAntes) {
  pruebas::agregar_cliente(base.db(), QStringLiteral("Lucía"), 10);
  for (const bool devolver : {true, false}) {
    SCOPED_TRACE(devolver);
    usar(pruebas::CONFIG_MERCADOPAGO);
    auto d = cobro_con_tarjeta();
    Silenciar s;
    s.con_dialogo(pruebas::correr_espera([&](DialogoEsperandoCobro& e) {
      ASSERT_TRUE(pruebas::esperar([&] { return e.consultas() >= 1; }));
      proveedor.cliente_paga();
    }));
    d->cobrar_en_terminal();
    ASSERT_TRUE(d->cobro_aprobado());
    const int antes = proveedor.devoluciones();
    s.responder(devolver);
    d->caja_cliente->setEditText(QStringLiteral("Lucía"));
    ASSERT_FALSE(s.mensajes().empty());
    EXPECT_EQ(s.mensajes().back().titulo, QStringLiteral("Cobro ya aprobado en terminal"));
    EXPECT_EQ(proveedor.devoluciones(), antes + (devolver ? 1 : 0));
    EXPECT_EQ(d->cobro_aprobado(), !devolver);
    EXPECT_EQ(d->boton_terminal->isEnabled(), devolver);
    EXPECT_DOUBLE_EQ(d->total(), devolver ? 45.0 : 50.0);
    EXPECT_EQ(d->caja_cliente->currentText(), devolver ? QStringLiteral("Lucía") : CLIENTE_MOSTRADOR);
    EXPECT_EQ(base->listar_cobros_terminal().front().texto("estado"),
              devolver ? QStringLiteral("reembolsado") : QStringLiteral("aprobado"));
  }
}

// Cambiar a efectivo tras aprobar también pregunta; conservar el cobro deja la venta con tarjeta.
TEST_F(CobroSinPerder, MetodoQueCambiaTrasAprobarSeDeshaceSiSeConservaElCobro) {
  usar(pruebas::CONFIG_MERCADOPAGO);
  proveedor.cliente_paga_al_llegar();
  auto d = cobro_con_tarjeta();
  Silenciar s(false);
  d->cobrar_en_terminal();
  ASSERT_TRUE(d->cobro_aprobado());
  d->caja_metodo->setCurrentIndex(d->caja_metodo->findText(METODO_EFECTIVO));
  ASSERT_EQ(s.mensajes().size(), 1u);
  EXPECT_EQ(s.mensajes()[0].titulo, QStringLiteral("Cobro ya aprobado en terminal"));
  EXPECT_EQ(d->caja_metodo->currentText(), METODO_TARJETA);
  EXPECT_TRUE(d->campo_monto->isHidden());
  EXPECT_FALSE(d->boton_terminal->isHidden());
  EXPECT_TRUE(d->cobro_aprobado());
  EXPECT_EQ(proveedor.devoluciones(), 0);
}

// Lo que el proveedor dice en inglés llega con su explicación en español delante.
TEST_F(CobroSinPerder, LosTextosDelProveedorLleganEnEspanol) {
  pruebas::ProveedorGuionado p;
  p.apuntar(base.db());
  usar(pruebas::CONFIG_STRIPE);
  p.guion("POST /payment_intents", {pruebas::json(200, R"({"id": "pi_1", "status": "requires_payment_method"})")});
  p.guion("POST /terminal/readers/tmr_1/process_payment_intent",
          {pruebas::json(200, R"({"id": "tmr_1", "action": {"status": "in_progress"}})")});
  p.guion("GET /terminal/readers/tmr_1",
          {pruebas::json(200, R"({"id": "tmr_1", "action": {"status": "failed", "failure_code": "card_declined",
                                  "failure_message": "Your card was declined."}})")});
  auto d = cobro_con_tarjeta();
  Silenciar s;
  s.con_dialogo(pruebas::correr_espera());
  d->cobrar_en_terminal();
  EXPECT_EQ(
      d->estado_terminal->text(),
      QStringLiteral("✗ No se completó el pago (cancelado, rechazado o expiró).\nLa tarjeta fue rechazada. Stripe "
                     "dice: «Your card was declined.»"));
  EXPECT_EQ(base->listar_cobros_terminal().front().texto("estado"), QStringLiteral("Your card was declined."));

  p.guion("POST /payment_intents", {pruebas::json(402, R"({"error": {"message": "Amount too small"}})")});
  d->cobrar_en_terminal();
  EXPECT_EQ(d->estado_terminal->text(), QStringLiteral("✗ Stripe no aceptó el cobro: Amount too small"));
}

// La bitácora dice cada estado en español y entero (que quepa en su columna lo mide la captura).
TEST(EstadosDeCobro, EnEspanolYEnteros) {
  struct Caso {
    const char* estado;
    const char* texto;
  };
  const Caso casos[] = {
      {"aprobado", "Aprobado"},
      {"cancelado_por_usuario", "Cancelado por el cajero"},
      {"cancelacion_incierta", "Cancelación sin confirmar"},
      {"expired", "Expiró sin pago"},
      {"reembolsado", "Devuelto al cliente"},
      {"Your card was declined.", "Rechazado: Your card was declined."},
  };
  pruebas::BaseTemporal base;
  for (const Caso& c : casos) {
    CobroTerminal r;
    r.estado = QString::fromUtf8(c.estado);
    r.proveedor = QStringLiteral("stripe");
    r.monto = 10;
    base->registrar_cobro_terminal(r);
  }
  DialogoCobrosTerminal d(nullptr, base.db());
  ASSERT_EQ(d.modelo->rowCount(), static_cast<int>(std::size(casos)));
  for (int i = 0; i < d.modelo->rowCount(); ++i) {
    const Caso& c = casos[std::size(casos) - 1 - i];  // el más nuevo primero
    EXPECT_EQ(d.modelo->data(d.modelo->index(i, 1)).toString(), QString::fromUtf8(c.texto));
  }
}

}  // namespace
