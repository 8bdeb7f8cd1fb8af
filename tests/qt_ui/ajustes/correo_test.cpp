// Los ajustes de correo (lo que se lee, se valida y se guarda protegido), la prueba de la cuenta y el
// botón de correo de la vista previa, contra un servidor SMTP de verdad en 127.0.0.1.

#include <gtest/gtest.h>

#include "soporte/qt/impresion_qt.h"

#include <QApplication>
#include <QCheckBox>
#include <QCryptographicHash>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>

#include "../personas/recortes.h"
#include "nucleo/claves_config.h"
#include "nucleo/database.h"
#include "nucleo/seguridad.h"
#include "qt_ui/ajustes/correo_qt.h"
#include "qt_ui/kit/dialogos_qt.h"
#include "qt_ui/kit/estilos_qt.h"
#include "qt_ui/kit/pantalla_qt.h"
#include "qt_ui/kit/registro_dialogos_qt.h"
#include "qt_ui/reportes/archivo_reporte_qt.h"
#include "qt_ui/reportes/reporte_salida_qt.h"
#include "reportes/reporte_tablas.h"
#include "servicios/cobros_comun.h"
#include "soporte/base_temporal.h"
#include "soporte/qt/arranque_qt.h"
#include "soporte/servidor_smtp.h"

using namespace bruvela;
using bruvela::pruebas::BaseTemporal;
using bruvela::pruebas::ServidorSmtp;

namespace {

// Json::parse throws on text that is not JSON, so this is for use once an account has been saved.
// The protected password comes back still encrypted.
Json guardada(Database& db) { return Json::parse(db.get_config(CLAVE_CONFIG_CORREO).toStdString()); }

// Pone un enviador mientras vive y deja el que había.
struct ConEnviador {
  // Holds whatever sender was installed before, so that nested or later users find it unchanged.
  EnviadorCorreo anterior;
  // poner_enviador_correo installs the new sender and hands back the old one, so a single call in
  // the initializer does both halves of the swap.
  explicit ConEnviador(EnviadorCorreo e) : anterior(poner_enviador_correo(std::move(e))) {}
  // Runs even when an ASSERT leaves the test early. An instance must be declared after everything
  // its sender captures by reference, so that it is destroyed first and the sender is uninstalled
  // while those objects still exist.
  ~ConEnviador() { poner_enviador_correo(std::move(anterior)); }
};

}  // namespace

TEST(DialogoCorreo, SinCuentaOfreceGmailYConCuentaMuestraLoGuardado) {
  BaseTemporal base;
  {
    // Nothing is stored in this new base, so every value checked here is a default of the dialog.
    DialogoCorreo d(nullptr, base.db());
    EXPECT_EQ(d.windowTitle(), QStringLiteral("Configuración de correo"));
    EXPECT_EQ(d.campo_servidor->text(), QStringLiteral("smtp.gmail.com"));
    EXPECT_EQ(d.campo_puerto->value(), 587);
    EXPECT_TRUE(d.casilla_tls->isChecked());
    // isVisibleTo asks whether the label would show if the dialog did. The dialog is not shown in
    // this test, so isVisible would be false with or without TLS and prove nothing.
    EXPECT_FALSE(d.aviso_sin_tls->isVisibleTo(&d));
    EXPECT_EQ(d.campo_contrasena->echoMode(), QLineEdit::Password);
    EXPECT_GE(d.minimumWidth(), 760);
  }
  // Lo que no se puede leer abre con lo de fábrica; un puerto 0 vuelve a 587.
  for (const char* guardado : {"{roto", R"({"host":"smtp.ejemplo.mx","puerto":0})"}) {
    // The two values reach 587 by different routes: "{roto" does not parse at all, while the other
    // is valid JSON whose port 0 is replaced.
    base->set_config(CLAVE_CONFIG_CORREO, QString::fromUtf8(guardado));
    DialogoCorreo d(nullptr, base.db());
    EXPECT_EQ(d.campo_puerto->value(), 587) << guardado;
  }
  // The stored password has to be encrypted because the dialog decrypts it on loading. Port 465
  // and usar_tls false both differ from the defaults (587 and true), so a dialog that ignored the
  // stored account would fail below. The space at the end of "secreta " shows that loading does
  // not trim it.
  base->set_config(CLAVE_CONFIG_CORREO,
                   QStringLiteral(R"({"host":"smtp.ejemplo.mx","puerto":465,"usuario":"caja@ejemplo.mx",)"
                                  R"("remitente":"Caja","contrasena":"%1","usar_tls":false})")
                       .arg(cifrar_texto(QStringLiteral("secreta "))));
  DialogoCorreo d(nullptr, base.db());
  EXPECT_EQ(d.campo_servidor->text(), QStringLiteral("smtp.ejemplo.mx"));
  EXPECT_EQ(d.campo_puerto->value(), 465);
  EXPECT_EQ(d.campo_usuario->text(), QStringLiteral("caja@ejemplo.mx"));
  EXPECT_EQ(d.campo_contrasena->text(), QStringLiteral("secreta "));  // en claro solo en el campo oculto
  EXPECT_FALSE(d.casilla_tls->isChecked());
  EXPECT_TRUE(d.aviso_sin_tls->isVisibleTo(&d));
  // The warning follows the checkbox at once, with no save in between.
  d.casilla_tls->setChecked(true);
  EXPECT_FALSE(d.aviso_sin_tls->isVisibleTo(&d));
}

// Saves twice from one dialog: first without a password, which must store nothing, then complete.
// The stored JSON is then checked for its key order, its trimmed fields and its encrypted
// password.
TEST(DialogoCorreo, GuardaEnOrdenConLaContrasenaProtegidaYTalCual) {
  BaseTemporal base;
  // Server and port are left as the dialog offers them, so the password is the one required field
  // missing at the first click, and smtp.gmail.com with 587 is what gets saved later.
  DialogoCorreo d(nullptr, base.db());
  Silenciar s;
  d.campo_usuario->setText(QStringLiteral("  lavanderia@gmail.com "));
  d.campo_remitente->setText(QStringLiteral(" Lavandería Bruvela "));
  d.boton_guardar->click();  // sin contraseña
  EXPECT_EQ(s.mensajes(), (std::vector<MensajeRegistrado>{
                              {TIPO_ERROR, "Faltan datos", "Servidor, usuario y contraseña son obligatorios."}}));
  // get_config_opt tells a key that was not written from one written empty, so this proves the
  // rejected save did not touch the config.
  EXPECT_FALSE(base->get_config_opt(CLAVE_CONFIG_CORREO));
  EXPECT_FALSE(d.guardado);

  d.campo_contrasena->setText(QStringLiteral("abcd efgh ijkl mnop "));
  d.casilla_tls->setChecked(false);
  d.boton_guardar->click();
  EXPECT_TRUE(d.guardado);
  EXPECT_EQ(d.result(), QDialog::Accepted);
  const QString texto = base->get_config(CLAVE_CONFIG_CORREO);
  EXPECT_FALSE(texto.contains(QStringLiteral("abcd"))) << texto.toStdString();
  Json g = guardada(base.db());
  // The keys are collected in iteration order and the expected list is not alphabetical, so this
  // holds only while Json keeps insertion order and the dialog writes the fields in this sequence.
  std::vector<std::string> claves;
  for (auto it = g.begin(); it != g.end(); ++it) claves.push_back(it.key());
  EXPECT_EQ(claves, (std::vector<std::string>{"host", "puerto", "usuario", "remitente", "contrasena", "usar_tls"}));
  EXPECT_EQ(g.at("host"), "smtp.gmail.com");
  EXPECT_EQ(g.at("puerto"), 587);
  EXPECT_EQ(g.at("usuario"), "lavanderia@gmail.com");
  EXPECT_EQ(g.at("remitente"), "Lavandería Bruvela");
  EXPECT_EQ(g.at("usar_tls"), false);
  EXPECT_EQ(descifrar_texto(QString::fromStdString(g.at("contrasena").get<std::string>())),
            QStringLiteral("abcd efgh ijkl mnop "));
  // Covers the messages of both clicks: none may quote the password.
  for (const MensajeRegistrado& m : s.mensajes()) EXPECT_FALSE(m.texto.contains(QStringLiteral("abcd")));
}

// The same button is pressed twice, once with the loaded account and once with a wrong password
// typed over it. The second answer shows that the test uses what is in the fields, since nothing
// is saved in between.
TEST(DialogoCorreo, ProbarConexionDiceSiElServidorAceptoLasCredenciales) {
  ServidorSmtp servidor;
  ASSERT_TRUE(servidor.listo());
  BaseTemporal base;
  guardar_config(base.db(), CLAVE_CONFIG_CORREO, servidor.cuenta(), {QStringLiteral("contrasena")});
  DialogoCorreo d(nullptr, base.db(), {.archivo_ca = servidor.archivo_ca()});
  Silenciar s;
  d.boton_probar->click();
  d.campo_contrasena->setText(QStringLiteral("equivocada"));
  d.boton_probar->click();
  ASSERT_EQ(s.mensajes().size(), 2u);
  EXPECT_EQ(s.mensajes()[0],
            (MensajeRegistrado{TIPO_INFO, "Conexión correcta", "El servidor aceptó las credenciales."}));
  EXPECT_EQ(s.mensajes()[1],
            (MensajeRegistrado{TIPO_ERROR, "No se pudo conectar",
                               "No se pudo conectar: el servidor rechazó el usuario o la contraseña.\n\nRevisa el "
                               "servidor, el puerto y la contraseña de aplicación."}));
  // Testing the account logs in but delivers no message, and it does not count as saving either.
  EXPECT_TRUE(servidor.mensajes().empty());
  EXPECT_FALSE(d.guardado);
}

// El botón de la vista previa manda el PDF del reporte por el enviador de verdad.
TEST(DialogoCorreo, ElBotonDeLaVistaPreviaMandaElReportePorSmtp) {
  ServidorSmtp servidor;
  ASSERT_TRUE(servidor.listo());
  BaseTemporal base;
  base->cargar_bd_ejemplo();
  guardar_config(base.db(), CLAVE_CONFIG_CORREO, servidor.cuenta(), {QStringLiteral("contrasena")});
  QByteArray mandado;
  // Kept apart from the installed sender so the wrapper below can pass each message on to the SMTP
  // server with that server's CA file.
  const EnviadorCorreo real = enviador_smtp({.archivo_ca = servidor.archivo_ca()});
  // Copies the attachment before forwarding, which gives the test the exact bytes to compare with
  // what the server received.
  ConEnviador con([&](const CorreoSaliente& c) {
    mandado = c.adjunto;
    return real(c);
  });
  const std::shared_ptr<DocumentoReporte> imagen =
      generar_inventario_imagen(QStringLiteral("Lavandería Bruvela"), QString(), base->buscar_variantes());
  DialogoReporte vista(nullptr, base.db(), imagen, QStringLiteral("inventario_20261226_1930.pdf"));
  Silenciar s;
  // The handler has to be registered before the button is clicked, because it drives the dialog
  // that the click opens. The cast to a reference throws if a dialog of another type appears.
  s.con_dialogo([&](QDialog& dlg) -> int {
    auto& d = dynamic_cast<DialogoEnviarCorreo&>(dlg);
    d.destinatario->setText(QStringLiteral("gerencia@ejemplo.mx"));
    // With the subject empty, the message must still arrive with the default one, "Reporte de la
    // lavandería".
    d.asunto->clear();
    d.boton_enviar->click();
    return dlg.result();
  });
  vista.boton_correo->click();
  EXPECT_EQ(s.mensajes(), (std::vector<MensajeRegistrado>{{TIPO_INFO, "Enviado", "Correo enviado correctamente."}}));
  EXPECT_EQ(base->get_config(CLAVE_ULTIMO_CORREO_DESTINATARIO), QStringLiteral("gerencia@ejemplo.mx"));

  const std::vector<Json> llegados = servidor.mensajes();
  ASSERT_EQ(llegados.size(), 1u);
  const Json& m = llegados[0];
  EXPECT_EQ(m.at("asunto"), "Reporte de la lavandería");
  EXPECT_EQ(m.at("de_nombre"), "Lavandería Bruvela");
  EXPECT_EQ(m.at("rcpt_tos"), Json::array({"gerencia@ejemplo.mx"}));
  EXPECT_EQ(m.at("texto"), "Te comparto el reporte adjunto en PDF.");
  EXPECT_TRUE(m.at("tls").get<bool>());
  ASSERT_EQ(m.at("adjuntos").size(), 1u);
  EXPECT_EQ(m.at("adjuntos")[0].at("nombre"), "inventario_20261226_1930.pdf");
  EXPECT_EQ(m.at("adjuntos")[0].at("tipo"), "application/pdf");
  // Stops here if the wrapper captured nothing or something that is not a PDF, so the hash below
  // compares a real document.
  ASSERT_TRUE(mandado.startsWith("%PDF-"));
  // Equal SHA-256 values mean the PDF came through mail encoding and decoding byte for byte.
  EXPECT_EQ(m.at("adjuntos")[0].at("sha256"),
            QCryptographicHash::hash(mandado, QCryptographicHash::Sha256).toHex().toStdString());
}

TEST(DialogoCorreo, ElMenuLoAbrePorSuIdentificador) {
  BaseTemporal base;
  const AbridorDialogo* abrir = dialogo_registrado(QStringLiteral("correo"));
  // The lookup gives a null pointer for an identifier that is not registered, and the pointer is
  // dereferenced below.
  ASSERT_NE(abrir, nullptr);
  Silenciar s;
  // User and password are enough for guardar to accept, because server and port already carry
  // their defaults.
  s.con_dialogo([](QDialog& dlg) -> int {
    auto& d = dynamic_cast<DialogoCorreo&>(dlg);
    d.campo_usuario->setText(QStringLiteral("caja@ejemplo.mx"));
    d.campo_contrasena->setText(QStringLiteral("x"));
    d.guardar();
    return dlg.result();
  });
  EXPECT_TRUE((*abrir)(ContextoDialogo{.padre = nullptr, .db = base.db(), .empleado_getter = {}}));
  EXPECT_EQ(s.dialogos(), QStringList{"Configuración de correo"});
  EXPECT_EQ(guardada(base.db()).at("usuario"), "caja@ejemplo.mx");
}

TEST(DialogoCorreo, AbrirLaPaginaDeGoogleVaALasContrasenasDeAplicacion) {
  BaseTemporal base;
  std::vector<QUrl> abiertos;
  // The replacement records the address instead of opening it. It refers to the local vector, so
  // the earlier opener is put back before the test ends.
  const AbridorDeEnlaces anterior = poner_abridor_de_enlaces([&](const QUrl& u) { abiertos.push_back(u); });
  DialogoCorreo d(nullptr, base.db());
  d.boton_google->click();
  poner_abridor_de_enlaces(anterior);
  EXPECT_EQ(abiertos, std::vector<QUrl>{PAGINA_CONTRASENAS_GOOGLE});
  EXPECT_EQ(PASOS_GMAIL().size(), 5);
  EXPECT_TRUE(PASOS_GMAIL()[2].contains(PAGINA_CONTRASENAS_GOOGLE.toString()));
}

// Deja el diálogo en la carpeta de capturas para que una persona lo mire: con TLS y con su aviso.
TEST(CapturasAjustes, Correo) {
  BaseTemporal base;
  QWidget ventana;
  // The style sheet goes on the parent because Qt passes it down to child widgets, so each dialog
  // is captured and measured with the program's styling.
  ventana.setStyleSheet(hoja(false));
  for (const bool tls : {true, false}) {
    guardar_config(base.db(), CLAVE_CONFIG_CORREO,
                   {{"host", "smtp.gmail.com"},
                    {"puerto", 587},
                    {"usuario", "lavanderia.bruvela@gmail.com"},
                    {"remitente", "Lavandería Bruvela"},
                    {"contrasena", "abcdefghijklmnop"},
                    {"usar_tls", tls}},
                   {QStringLiteral("contrasena")});
    DialogoCorreo d(&ventana, base.db());
    d.show();
    // Lets the pending layout and show events run, since the capture and the measurements below
    // depend on final sizes.
    QApplication::processEvents();
    const QString ruta =
        QDir(pruebas::carpeta_de_capturas())
            .filePath(tls ? QStringLiteral("ajustes_correo.png") : QStringLiteral("ajustes_correo_sin_tls.png"));
    EXPECT_TRUE(d.grab().save(ruta)) << ruta.toStdString();
    EXPECT_LE(d.width(), 1366);
    // The dialog has to fit a 1366x768 screen once the height of the window frame is taken off.
    EXPECT_LE(d.height(), 768 - ALTO_DEL_MARCO);
    EXPECT_EQ(pruebas::textos_recortados(d), QStringList());
    // The two columns must be equally wide, give or take one pixel of rounding.
    EXPECT_NEAR(d.campo_servidor->parentWidget()->width(), d.grupo_pasos->parentWidget()->width(), 1);
  }
}
