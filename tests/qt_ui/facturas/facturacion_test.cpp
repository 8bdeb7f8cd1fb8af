// Los ajustes de la cuenta del PAC: lo que abre, lo que exige, la prueba de credenciales contra un
// PAC falso (401 y 403 son usuario o contraseña incorrectos), la contraseña guardada protegida y el
// registro para el menú.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QUrl>

#include "qt_ui/facturas/facturacion_qt.h"
#include "qt_ui/facturas/facturas_prueba.h"
#include "qt_ui/kit/dialogos_qt.h"
#include "qt_ui/kit/registro_dialogos_qt.h"
#include "qt_ui/reportes/archivo_reporte_qt.h"

using namespace bruvela;
using pruebas::json;

namespace {

// Exercises the settings dialog for the PAC account with a scripted local server answering in
// place of the PAC. The fixture gives each test its own database and key folder and points both
// service addresses at that server. Tests fill in the dialog's fields and call guardar() or
// probar() with a Silenciar already alive, which records the messages. They then compare those
// messages with the requests the server received and with what the configuration key holds,
// because testing the credentials must leave nothing saved.
class AjustesFacturacion : public pruebas::ConFacturacion {};

// Compares the complete button text, so a partial match or an added shortcut mark does not count.
bool tiene_boton(const QWidget& w, const QString& texto) {
  for (const QPushButton* b : w.findChildren<QPushButton*>())
    if (b->text() == texto) return true;
  return false;
}

TEST_F(AjustesFacturacion, AbreConLoGuardadoOConElSandboxEncendido) {
  DialogoFacturacion nuevo(nullptr, base.db());
  EXPECT_EQ(nuevo.windowTitle(), "Facturación (CFDI)");
  EXPECT_GE(nuevo.minimumWidth(), 620);
  EXPECT_TRUE(nuevo.campo_usuario->text().isEmpty());
  EXPECT_TRUE(nuevo.casilla_sandbox->isChecked());
  EXPECT_EQ(nuevo.campo_contrasena->echoMode(), QLineEdit::Password);
  EXPECT_EQ(nuevo.boton_sitio->text(), "Abrir https://dev.facturama.mx");
  for (const char* b : {"Probar conexión", "Guardar", "Cancelar"})
    EXPECT_TRUE(tiene_boton(nuevo, QString::fromUtf8(b))) << b;

  // The account is stored through guardar_config with its password encrypted, so finding the plain
  // password in the field shows that opening decrypts it.
  configurar(false);
  DialogoFacturacion guardado(nullptr, base.db());
  EXPECT_EQ(guardado.campo_usuario->text(), "caja@lavanderia.mx");
  EXPECT_EQ(guardado.campo_contrasena->text(), "Clave-Del-PAC");
  EXPECT_FALSE(guardado.casilla_sandbox->isChecked());

  base->set_config(CLAVE_CONFIG_FACTURACION, R"({"usuario": "x@y.mx"})");  // sin "sandbox": pruebas
  EXPECT_TRUE(DialogoFacturacion(nullptr, base.db()).casilla_sandbox->isChecked());
}

TEST_F(AjustesFacturacion, GuardaLaContrasenaProtegida) {
  DialogoFacturacion d(nullptr, base.db());
  Silenciar s;
  // Two incomplete accounts, one with a user made only of spaces and one without a password. Each
  // is tried with guardar() and with probar(), which gives the 2 × 2 = 4 messages expected below.
  for (auto [usuario, clave] : {std::pair{"  ", "x"}, std::pair{"caja@lavanderia.mx", ""}}) {
    d.campo_usuario->setText(usuario);
    d.campo_contrasena->setText(clave);
    d.guardar();
    d.probar();
  }
  ASSERT_EQ(s.mensajes().size(), 4u);
  for (const auto& m : s.mensajes())
    EXPECT_EQ(m, (MensajeRegistrado{TIPO_ERROR, "Faltan datos",
                                    "El usuario y la contraseña de Facturama son obligatorios."}));
  EXPECT_FALSE(base->get_config_opt(CLAVE_CONFIG_FACTURACION));
  // The missing data is noticed before any request leaves, so the server's record for this route
  // stays empty.
  EXPECT_TRUE(pac.de("GET /catalogs/FiscalRegimens").empty());

  d.campo_usuario->setText("  caja@lavanderia.mx ");
  // The outer spaces are deliberate: the user is trimmed but the password is kept exactly as
  // typed, since spaces can be part of it.
  d.campo_contrasena->setText(" Clave con espacios ");
  d.casilla_sandbox->setChecked(false);
  d.guardar();
  EXPECT_TRUE(d.guardado);
  EXPECT_EQ(d.result(), QDialog::Accepted);
  const QString crudo = base->get_config(CLAVE_CONFIG_FACTURACION);
  // Looks at the raw stored text, without decrypting it. The read through leer_config that follows
  // proves the password can still be recovered.
  EXPECT_FALSE(crudo.contains("Clave con espacios"));
  const Json leido = leer_config(base.db(), CLAVE_CONFIG_FACTURACION, cfdi::CAMPOS_CIFRADOS_FACTURACION);
  EXPECT_EQ(leido,
            (Json{{"usuario", "caja@lavanderia.mx"}, {"contrasena", " Clave con espacios "}, {"sandbox", false}}));
}

TEST_F(AjustesFacturacion, SiNoSePuedeProtegerNoGuardaNada) {
  // QFile does not create missing folders, so the key folder has to exist before the file is
  // opened.
  QDir().mkpath(carpeta.filePath("claves"));
  QFile f(carpeta.filePath("claves/clave_secretos"));
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(QByteArray(32, 'k'));
  // Closed so the bytes are on disk before the mode becomes 0644, which lets every user of the
  // machine read the key. With the file in that state guardar() must refuse, and must not fall
  // back to storing the password in plain text.
  f.close();
  ::chmod(QFile::encodeName(f.fileName()).constData(), 0644);
  DialogoFacturacion d(nullptr, base.db());
  d.campo_usuario->setText("caja@lavanderia.mx");
  d.campo_contrasena->setText("Clave-Del-PAC");
  Silenciar s;
  d.guardar();
  ASSERT_EQ(s.mensajes().size(), 1u);
  EXPECT_EQ(s.mensajes()[0].titulo, "No se pudo guardar");
  EXPECT_TRUE(s.mensajes()[0].texto.startsWith("No se pudo proteger la contraseña, así que no se guardó nada."));
  EXPECT_FALSE(base->get_config_opt(CLAVE_CONFIG_FACTURACION));
  EXPECT_FALSE(d.guardado);
  // What was typed stays in the form, so the user can try again without entering it a second time.
  EXPECT_EQ(d.campo_contrasena->text(), "Clave-Del-PAC");
}

TEST_F(AjustesFacturacion, ProbarConexion) {
  struct Caso {
    const char* nombre;
    bool sandbox;
    pruebas::ServidorHttp::Respuesta respuesta;
    MensajeRegistrado mensaje;
  };
  // For 401 and 403 the message comes from the status: the 401 body carries its own text, which
  // must not be shown, and the 403 body has none. For 500 the text of the body is what the user
  // sees.
  const Caso casos[] = {
      {"aceptadas",
       true,
       json(200, R"([{"Value": "601", "Name": "General de Ley Personas Morales"}])"),
       {TIPO_INFO, "Conexión correcta", "Facturama aceptó las credenciales."}},
      {"401",
       true,
       json(401, R"({"Message": "Authorization has been denied for this request."})"),
       {TIPO_ERROR, "No se pudo conectar", "Usuario o contraseña incorrectos."}},
      {"403 en producción",
       false,
       json(403, ""),
       {TIPO_ERROR, "No se pudo conectar", "Usuario o contraseña incorrectos."}},
      {"otro error",
       true,
       json(500, R"({"Message": "Servicio en mantenimiento"})"),
       {TIPO_ERROR, "No se pudo conectar", "Servicio en mantenimiento"}},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    // The fixture adds /produccion to the production address, so the path alone tells which of the
    // two was used.
    const std::string ruta = c.sandbox ? "GET /catalogs/FiscalRegimens" : "GET /produccion/catalogs/FiscalRegimens";
    pac.guion(ruta, {c.respuesta});
    // The server lives through all the cases and keeps earlier requests. Three cases share the
    // sandbox route, so only the increase of one is checked, not the total.
    const auto antes = pac.de(ruta).size();
    DialogoFacturacion d(nullptr, base.db());
    d.campo_usuario->setText(" caja@lavanderia.mx ");
    d.campo_contrasena->setText("Clave-Del-PAC");
    d.casilla_sandbox->setChecked(c.sandbox);
    Silenciar s;
    d.probar();
    ASSERT_EQ(s.mensajes().size(), 1u);
    EXPECT_EQ(s.mensajes()[0], c.mensaje);
    ASSERT_EQ(pac.de(ruta).size(), antes + 1);
    // HTTP Basic sends user:password in base64. The user was typed with spaces around it and must
    // arrive trimmed.
    EXPECT_EQ(QByteArray::fromStdString(pac.de(ruta).back().cabecera("Authorization")),
              "Basic " + QByteArray("caja@lavanderia.mx:Clave-Del-PAC").toBase64());
    EXPECT_FALSE(base->get_config_opt(CLAVE_CONFIG_FACTURACION));  // probar no guarda
    EXPECT_NE(d.result(), QDialog::Accepted);
  }
}

TEST_F(AjustesFacturacion, ElSitioSeAbreEnElNavegadorYElMenuLoEncuentra) {
  std::vector<QUrl> abiertos;
  // Replaces the link opener for the whole process and keeps the earlier one. It must be put back
  // before the test ends, because the lambda refers to the local list abiertos.
  const AbridorDeEnlaces anterior = poner_abridor_de_enlaces([&](const QUrl& u) { abiertos.push_back(u); });
  {
    DialogoFacturacion d(nullptr, base.db());
    d.boton_sitio->click();
    base->set_config(CLAVE_SITIO_FACTURAMA_SANDBOX, "javascript:alert(1)");
    // Built after the address changes to a javascript: link. Its click must not reach the opener,
    // so the list below holds a single address.
    DialogoFacturacion inseguro(nullptr, base.db());
    inseguro.boton_sitio->click();
  }
  poner_abridor_de_enlaces(anterior);
  EXPECT_EQ(abiertos, std::vector<QUrl>{QUrl("https://dev.facturama.mx")});

  const AbridorDialogo* abrir = dialogo_registrado(QStringLiteral("facturacion"));
  ASSERT_NE(abrir, nullptr);
  Silenciar s;
  s.con_dialogo([](QDialog& q) {
    auto* d = dynamic_cast<DialogoFacturacion*>(&q);
    EXPECT_NE(d, nullptr);
    // EXPECT_NE does not stop the script, so a dialog of another type leaves here before d is
    // used. The cast makes both returns int, as the lambda's deduced type requires.
    if (!d) return static_cast<int>(QDialog::Rejected);
    d->campo_usuario->setText("caja@lavanderia.mx");
    d->campo_contrasena->setText("Clave-Del-PAC");
    d->guardar();
    return d->result();
  });
  EXPECT_TRUE((*abrir)(ContextoDialogo{.padre = nullptr, .db = base.db(), .empleado_getter = {}}));
  EXPECT_TRUE(base->get_config_opt(CLAVE_CONFIG_FACTURACION));
}

}  // namespace
