// Los ajustes de la terminal: qué grupo se ve, qué se valida antes de guardar o de llamar al
// proveedor, cómo se guardan los secretos y lo que escriben solos la búsqueda y el registro.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "nucleo/database.h"
#include "nucleo/seguridad.h"
#include "qt_ui/cobros/cobros_prueba.h"
#include "qt_ui/cobros/terminal_qt.h"
#include "soporte/qt/guion_qt.h"
#include "soporte/qt/recortes_qt.h"

using namespace bruvela;
using pruebas::json;

namespace {

// Drives the terminal settings dialog through its public fields and slots, without running it
// modally, and checks three places: the widgets, the stored configuration and the requests that
// reached the local provider. Tests that talk to the provider script its replies first, then fill
// fields and call the action. Silenciar has to exist before an action that may raise a message or
// open a dialog, since the tests read the messages from it and it runs the handler for the nested
// dialog. The database and key folder come from the base fixture, fresh for each test.
class AjustesTerminal : public pruebas::ConTerminal {
 protected:
  // Selects by the stored key, not by position or visible text, so reordering or renaming the
  // entries does not matter. An unknown key makes findData return -1, which leaves the combo with
  // no selection.
  static void elegir(DialogoTerminal& d, const QString& clave) {
    d.caja_proveedor->setCurrentIndex(d.caja_proveedor->findData(clave));
  }
};

TEST_F(AjustesTerminal, AbreConStripeGuardadoYSoloSuGrupo) {
  guardar_terminal(pruebas::CONFIG_STRIPE);
  DialogoTerminal d(nullptr, base.db());
  EXPECT_EQ(d.caja_proveedor->currentText(), QStringLiteral("Stripe Terminal"));
  // The dialog is never shown here, so isVisible would be false for both groups; isHidden tells
  // which one was explicitly hidden.
  EXPECT_FALSE(d.grupo_stripe->isHidden());
  EXPECT_TRUE(d.grupo_mercadopago->isHidden());
  EXPECT_EQ(d.campo_stripe_clave->text(), QStringLiteral("sk_test_abc"));
  EXPECT_EQ(d.campo_stripe_clave->echoMode(), QLineEdit::Password);
  elegir(d, PROVEEDOR_MERCADOPAGO);
  EXPECT_TRUE(d.grupo_stripe->isHidden());
  EXPECT_FALSE(d.grupo_mercadopago->isHidden());

  // Truncated JSON in the stored setting must not stop the dialog from opening: it falls back to
  // Mercado Pago with empty fields.
  base->set_config(CLAVE_CONFIG_TERMINAL, QStringLiteral("{roto"));
  DialogoTerminal vacio(nullptr, base.db());
  EXPECT_EQ(vacio.caja_proveedor->currentData().toString(), PROVEEDOR_MERCADOPAGO);
  EXPECT_TRUE(vacio.campo_mp_token->text().isEmpty());
}

TEST_F(AjustesTerminal, GuardarValidaYProtegeLosSecretos) {
  DialogoTerminal d(nullptr, base.db());
  // The surrounding spaces are deliberate: the value read back at the end is compared without
  // them.
  d.campo_mp_token->setText(QStringLiteral("  APP_USR-77  "));
  Silenciar s;
  d.guardar();
  ASSERT_EQ(s.mensajes().size(), 1u);
  EXPECT_EQ(s.mensajes()[0].texto, QStringLiteral("El Access Token y la terminal a usar son obligatorios."));
  EXPECT_FALSE(base->get_config_opt(CLAVE_CONFIG_TERMINAL));
  EXPECT_FALSE(d.guardado);

  elegir(d, PROVEEDOR_STRIPE);
  // This key stays in its field after switching back to the other provider, and the last
  // assertions expect it to be stored too.
  d.campo_stripe_clave->setText(QStringLiteral("sk_live_1"));
  d.guardar();
  EXPECT_EQ(s.mensajes().back().texto, QStringLiteral("La Secret Key, la ubicación y el lector son obligatorios."));
  EXPECT_FALSE(base->get_config_opt(CLAVE_CONFIG_TERMINAL));

  // Only the selected provider's fields are required: the Stripe location and reader are still
  // empty, yet this save goes through.
  elegir(d, PROVEEDOR_MERCADOPAGO);
  d.campo_mp_terminal->setText(QStringLiteral("TERM_9"));
  d.guardar();
  EXPECT_TRUE(d.guardado);
  EXPECT_EQ(d.result(), QDialog::Accepted);
  // The raw setting is read here to see that neither secret appears in plain text;
  // cargar_config_terminal then returns them readable.
  const QString guardado = base->get_config(CLAVE_CONFIG_TERMINAL);
  EXPECT_FALSE(guardado.contains(QStringLiteral("APP_USR-77")));
  EXPECT_FALSE(guardado.contains(QStringLiteral("sk_live_1")));
  const Json leido = cargar_config_terminal(base.db());
  EXPECT_EQ(leido["mp_access_token"], "APP_USR-77");
  EXPECT_EQ(leido["stripe_secret_key"], "sk_live_1");  // lo del otro proveedor también se guarda
  EXPECT_TRUE(terminal_configurada(leido));
}

TEST_F(AjustesTerminal, SiNoSePuedeProtegerNoGuardaNadaYLoDice) {
  // The same folder SetUp registered, created by hand so that the key file is already there when
  // the dialog saves.
  QDir().mkpath(claves.filePath(QStringLiteral("claves")));
  QFile f(claves.filePath(QStringLiteral("claves/clave_secretos")));
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(QByteArray(32, 'k'));
  // Closing flushes the 32 bytes before the mode changes to 0644, which lets group and others read
  // the key file; saving is expected to refuse under that condition.
  f.close();
  ::chmod(QFile::encodeName(f.fileName()).constData(), 0644);
  DialogoTerminal d(nullptr, base.db());
  d.campo_mp_token->setText(QStringLiteral("APP_USR-1"));
  d.campo_mp_terminal->setText(QStringLiteral("T1"));
  Silenciar s;
  d.guardar();
  ASSERT_EQ(s.mensajes().size(), 1u);
  EXPECT_EQ(s.mensajes()[0].tipo, TIPO_ERROR);
  EXPECT_TRUE(s.mensajes()[0].texto.contains(QStringLiteral("no se guardó nada")));
  EXPECT_FALSE(base->get_config_opt(CLAVE_CONFIG_TERMINAL));
  EXPECT_FALSE(d.guardado);
  // The typed token survives the failure, so the user can retry without entering it again.
  EXPECT_EQ(d.campo_mp_token->text(), QStringLiteral("APP_USR-1"));
}

TEST_F(AjustesTerminal, BuscarTerminalesEscribeLaPrimeraYListaTodas) {
  proveedor.guion("GET /terminals/v1/list",
                  {json(200, R"({"data": {"terminals": [{"id": "PAX_A910__1", "operating_mode": "PDV"},
                                                         {"id": "PAX_A910__2", "operating_mode": "STANDALONE"}]}})")});
  DialogoTerminal d(nullptr, base.db());
  Silenciar s;
  d.buscar_terminales();
  EXPECT_EQ(s.mensajes().back().titulo, QStringLiteral("Falta el Access Token"));
  // Without a token the search stops at the message, before any request goes out.
  EXPECT_TRUE(proveedor.de("GET /terminals/v1/list").empty());

  d.campo_mp_token->setText(QStringLiteral("APP_USR-1"));
  d.campo_mp_store->setText(QStringLiteral("S1"));
  d.buscar_terminales();
  EXPECT_EQ(d.campo_mp_terminal->text(), QStringLiteral("PAX_A910__1"));
  EXPECT_EQ(d.etiqueta_estado->text(), QStringLiteral("Encontradas: PAX_A910__1 (PDV), PAX_A910__2 (STANDALONE)"));
  ASSERT_EQ(proveedor.de("GET /terminals/v1/list").size(), 1u);
  // de() matches routes with the query cut off, but the stored request keeps it, so the store
  // filter can be looked up there.
  EXPECT_NE(proveedor.de("GET /terminals/v1/list")[0].ruta.find("store_id=S1"), std::string::npos);
}

// Con la lista de terminales en el renglón de estado, la ayuda del Access Token sigue entera.
TEST_F(AjustesTerminal, ElEstadoLargoNoApretaLasAyudas) {
  std::string terminales;
  // The comma goes before every entry except the first, which keeps the twelve objects a valid
  // JSON array.
  for (int i = 1; i <= 12; ++i)
    terminales += (i > 1 ? "," : "") + std::string(R"({"id": "PAX_A910__)") + std::to_string(i) +
                  R"(", "operating_mode": "PDV"})";
  proveedor.guion("GET /terminals/v1/list", {json(200, R"({"data": {"terminals": [)" + terminales + "]}}")});
  DialogoTerminal d(nullptr, base.db());
  // Shown before the search, so the long status text arrives in a dialog that already has its
  // layout.
  pruebas::mostrar_en_1366(d);
  d.campo_mp_token->setText(QStringLiteral("APP_USR-1"));
  Silenciar s;
  d.buscar_terminales();
  // The new text only changes the geometry once the pending layout events have run; measuring
  // earlier would see the old sizes.
  QApplication::processEvents();
  ASSERT_TRUE(d.etiqueta_estado->text().startsWith(QStringLiteral("Encontradas: PAX_A910__1 (PDV)")));
  EXPECT_EQ(pruebas::problemas_de_acomodo(d), QStringList());
}

TEST_F(AjustesTerminal, StripeRegistrarYCrearUbicacion) {
  proveedor.guion("POST /terminal/readers", {json(200, R"({"id": "tmr_nuevo", "label": "Caja"})")});
  // Replies are used in order: the first attempt gets the 400, the second gets the 200, which then
  // stays as the reply for later calls.
  proveedor.guion("POST /terminal/locations",
                  {json(400, R"({"error": {"message": "Invalid postal code"}})"), json(200, R"({"id": "tml_nueva"})")});
  DialogoTerminal d(nullptr, base.db());
  elegir(d, PROVEEDOR_STRIPE);
  d.campo_stripe_clave->setText(QStringLiteral("sk_test_1"));
  d.campo_codigo->setText(QStringLiteral("7M3C-HX5R-2PDV"));
  Silenciar s;
  d.registrar_lector();
  EXPECT_EQ(s.mensajes().back().titulo, QStringLiteral("Falta la ubicación"));
  EXPECT_TRUE(proveedor.de("POST /terminal/readers").empty());

  const auto llenar_y_crear = [](QDialog& q) {
    auto* f = dynamic_cast<DialogoCrearLocationStripe*>(&q);
    EXPECT_NE(f, nullptr);
    if (!f) return static_cast<int>(QDialog::Rejected);
    const char* valores[] = {"Lavandería Sol", "Calle 5 #12", "Mérida", "Yucatán", "97000"};
    // Values are paired with fields by position, so valores needs at least as many entries as
    // campos, in the same order.
    for (std::size_t i = 0; i < f->campos.size(); ++i) f->campos[i]->setText(QString::fromUtf8(valores[i]));
    f->crear();
    if (f->result() != QDialog::Accepted) f->crear();  // el primero lo rechaza el proveedor
    return f->result();
  };
  // Registered before crear_location, because the handler runs while that call is waiting for its
  // dialog.
  s.con_dialogo(llenar_y_crear);
  d.crear_location();
  // The rejection is still the last message after the second attempt, so success is reported in
  // the status label and not in a message.
  EXPECT_EQ(s.mensajes().back().texto, QStringLiteral("No se pudo crear: Invalid postal code"));
  EXPECT_EQ(d.campo_stripe_location->text(), QStringLiteral("tml_nueva"));
  EXPECT_EQ(d.etiqueta_estado->text(), QStringLiteral("Ubicación creada: tml_nueva"));

  // The same call that was stopped earlier now goes through, because crear_location filled in the
  // ubicación; the pairing code is cleared once used.
  d.registrar_lector();
  EXPECT_EQ(d.campo_stripe_reader->text(), QStringLiteral("tmr_nuevo"));
  EXPECT_TRUE(d.campo_codigo->text().isEmpty());
  EXPECT_EQ(d.etiqueta_estado->text(), QStringLiteral("Lector registrado: tmr_nuevo"));
}

}  // namespace
