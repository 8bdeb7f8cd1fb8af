// La página de Bruvela Móvil con un servidor de verdad en un puerto libre: encender, elegir dueño,
// mostrar y ocultar el código, desvincular y la bitácora.
#include <gtest/gtest.h>

#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <sys/stat.h>

#include <QScrollBar>
#include "movil/movil.h"
#include "movil/servidor_movil.h"
#include "nucleo/claves_config.h"
#include "nucleo/database.h"
#include "nucleo/seguridad.h"

#include "nucleo/version.h"
#include "plataforma/proteccion_datos.h"
#include "qt_ui/kit/dialogos_qt.h"
#include "qt_ui/movil/app_movil_qt.h"
#include "qt_ui/movil/dueno_qt.h"
#include "soporte/base_temporal.h"
#include "soporte/esperar.h"
#include "soporte/qt/guion_qt.h"

using namespace bruvela;
using namespace bruvela::pruebas;
using namespace std::chrono_literals;

namespace {

// Drives the phone-pairing page through its own buttons and checks what a user would see: button
// texts, the code, the log and the message boxes. The fixture shares one temporary database and
// one real server between test and page, and builds the page on the first call to pagina(), so a
// test can turn on or replace the server before that. Dialogs open during a click, so their
// answers are queued in a Silenciar beforehand. The last test uses the owner dialog alone, without
// page or server.
const QString VINCULAR = QStringLiteral("Vincular un teléfono…");
const QString ENCENDER = QStringLiteral("Encender y mostrar el código…");
const QString OCULTAR = QStringLiteral("Ocultar el código");

// Shortens two of the server's waits and leaves the other limits at their defaults. Both values
// sit far below the 5000 ms that the tests give esperar.
movil::LimitesServidor limites_rapidos() {
  movil::LimitesServidor l;
  l.por_lectura = 300ms;
  l.entre_miradas = 50ms;
  return l;
}

// Elige en el diálogo del dueño el botón cuyo texto empieza con `nombre`.
Silenciar::Manejador elegir(const QString& nombre) {
  // The name is captured by value because the handler runs later, when the dialog appears, and the
  // string passed in is usually a temporary. Matching by prefix lets "Rosa Jefa" find the button
  // "Rosa Jefa  ·  administrador".
  return [nombre](QDialog& d) {
    for (auto* b : d.findChildren<QPushButton*>())
      if (b->text().startsWith(nombre)) {
        // click() runs the connected slots before returning, so the result read next already
        // reflects the choice.
        b->click();
        return d.result();
      }
    // A missing button is recorded as a failure and the dialog is reported as rejected, so the
    // test goes on instead of waiting for an answer.
    ADD_FAILURE() << "sin botón para " << nombre.toStdString();
    return int(QDialog::Rejected);
  };
}

// "beto", un cajero que quedó sin nombre completo (de una instalación anterior): se le ve su usuario.
void sin_nombre_completo(Database& db) {
  // The name given here is blanked by the SQL that follows. That is why tests look for the button
  // "beto", the user name, and not "Beto".
  db.crear_empleado(QStringLiteral("beto"), QStringLiteral("secreta2"), QStringLiteral("Beto"), false);
  db.conn().ejecutar("UPDATE empleados SET nombre_completo = '' WHERE usuario = ?", {Valor(QStringLiteral("beto"))});
}

// Each test gets its own key folder, database and server, with two employees: rosa, an
// administrator, and beto, a cashier. The server is created but left off, so tests that need it
// listening call encender themselves.
class PaginaMovil : public ::testing::Test {
 protected:
  void SetUp() override {
    // This comes before the server and any pairing key, so the secrets of a test stay in its
    // temporary folder.
    plataforma::establecer_carpeta_claves(claves_.path());
    base_->set_config(CLAVE_NOMBRE_NEGOCIO, QStringLiteral("Lavandería Peña"));
    base_->crear_empleado(QStringLiteral("rosa"), QStringLiteral("secreta1"), QStringLiteral("Rosa Jefa"), true);
    sin_nombre_completo(base_.db());
    // Port 0 asks the system for a free port, so tests don't compete for a fixed one. The real
    // number has to be read from servidor_->puerto() once it is on.
    servidor_ = std::make_shared<movil::ServidorMovil>(
        base_.db(), movil::OpcionesServidor{.puerto = 0, .limites = limites_rapidos()});
  }
  void TearDown() override {
    // The page was handed the shared server pointer, so it goes first. The server is then released
    // while the database and the key folder still exist.
    pagina_.reset();
    servidor_.reset();
    plataforma::establecer_carpeta_claves(QString());
  }
  TabAppMovil& pagina() {
    // Building on demand matters for tests that swap servidor_: the page receives whichever server
    // is there at the first call, and a later swap wouldn't reach it. It is also shown, since
    // isVisible() on its children is false while the window is hidden.
    if (!pagina_) {
      pagina_ = std::make_unique<TabAppMovil>(base_.db(), servidor_);
      pagina_->resize(1100, 700);
      pagina_->show();
    }
    return *pagina_;
  }
  // Makes the secrets key readable by other users (0644) or private again (0600); tests use the
  // first mode to make key protection fail. The file must already exist, because chmod doesn't
  // create it.
  void estropear_proteccion(bool estropeada) {
    ::chmod(QFile::encodeName(claves_.filePath(QStringLiteral("clave_secretos"))).constData(),
            estropeada ? 0644 : 0600);
  }

  // Members are destroyed in reverse order, so the page and the server go before the database and
  // the folder they work with.
  QTemporaryDir claves_;
  BaseTemporal base_;
  std::shared_ptr<movil::ServidorMovil> servidor_;
  std::unique_ptr<TabAppMovil> pagina_;
};

TEST_F(PaginaMovil, CadaEstadoConSuTextoYSusBotones) {
  TabAppMovil& p = pagina();
  EXPECT_EQ(p.boton_principal()->text(), ENCENDER);
  EXPECT_FALSE(p.boton_desvincular()->isEnabled());
  EXPECT_TRUE(p.estado()->text().startsWith(QStringLiteral("La computadora no está escuchando")));

  Silenciar s;
  s.con_dialogo(elegir(QStringLiteral("Rosa Jefa")));
  // With the server off, this single click both turns it on and, once the owner is chosen, shows
  // the code.
  p.boton_principal()->click();
  ASSERT_TRUE(servidor_->encendido());
  EXPECT_TRUE(p.vigilando());
  EXPECT_EQ(p.boton_principal()->text(), OCULTAR);
  EXPECT_TRUE(p.boton_desvincular()->isEnabled());
  EXPECT_TRUE(p.codigo()->isVisible());
  EXPECT_EQ(p.estado()->text(),
            QStringLiteral("Abre Bruvela Móvil en el teléfono de Rosa Jefa y escanea este código, una sola vez. "
                           "Después, cada vez que esté en el WiFi de la tienda, lo que capture entra aquí solo."));
  EXPECT_EQ(s.dialogos(), QStringList{QStringLiteral("¿De quién es este teléfono?")});

  // The second click only hides the code and forgets the owner. The server keeps listening, so the
  // button now offers VINCULAR and not ENCENDER.
  p.boton_principal()->click();
  EXPECT_FALSE(p.codigo()->isVisible());
  EXPECT_FALSE(p.dueno());
  EXPECT_EQ(p.boton_principal()->text(), VINCULAR);
  EXPECT_EQ(p.estado()->text(), QStringLiteral("Escuchando en %1. Los teléfonos ya vinculados entregan lo que "
                                               "capturaron en cuanto están en este WiFi.")
                                    .arg(servidor_->direccion()));
  EXPECT_TRUE(s.mensajes().empty());
}

TEST_F(PaginaMovil, ElCodigoLlevaLaClaveYElDuenoYSeLeeConUnLectorDeQr) {
  servidor_->encender();
  TabAppMovil& p = pagina();
  p.refrescar();
  Silenciar s;
  s.con_dialogo(elegir(QStringLiteral("beto")));  // sin nombre completo: su usuario
  p.boton_principal()->click();
  ASSERT_TRUE(p.codigo()->isVisible());
  const auto qr = leer_json(p.texto_mostrado().toStdString());
  ASSERT_TRUE(qr);
  EXPECT_EQ((*qr)["dueno"], "beto");
  EXPECT_EQ((*qr)["usuario"], "beto");
  // The code must carry the port the system assigned, not the 0 that was requested.
  EXPECT_EQ((*qr)["puerto"], servidor_->puerto());
  // La clave es la de la vinculación de beto, no la de la tienda.
  const std::int64_t beto = p.dueno()->entero("id");
  EXPECT_EQ(QString::fromStdString((*qr)["clave"].get<std::string>()), movil::clave_del_dueno(base_.db(), beto));
  EXPECT_NE(QString::fromStdString((*qr)["clave"].get<std::string>()), movil::clave_de_vinculacion(base_.db()));
  EXPECT_EQ((*qr)["negocio"], "Lavandería Peña");

  const QString zbarimg = QStandardPaths::findExecutable(QStringLiteral("zbarimg"));
  // The skip leaves the test here, but the checks on the JSON above have already run and their
  // failures still count.
  if (zbarimg.isEmpty()) GTEST_SKIP() << "sin zbarimg (zbar-tools) no se puede leer el código";
  QTemporaryDir dir;
  const QString png = dir.filePath(QStringLiteral("codigo.png"));
  ASSERT_TRUE(p.codigo()->grab().save(png));
  QProcess z;
  // --raw drops the symbology prefix and -q the summary, so the output is the decoded text plus a
  // line break, which trimmed() removes before comparing.
  z.start(zbarimg, {QStringLiteral("--raw"), QStringLiteral("-q"), png});
  ASSERT_TRUE(z.waitForFinished(60000));
  EXPECT_EQ(z.exitCode(), 0) << z.readAllStandardError().toStdString();
  EXPECT_EQ(QString::fromLatin1(z.readAllStandardOutput()).trimmed(), p.texto_mostrado());
}

TEST_F(PaginaMovil, CancelarDejaElCodigoOculto) {
  servidor_->encender();
  TabAppMovil& p = pagina();
  {
    Silenciar s;
    s.con_dialogo([](QDialog& d) {
      if (QPushButton* b = boton(d, QStringLiteral("Cancelar"))) b->click();
      return d.result();
    });
    p.boton_principal()->click();
    EXPECT_FALSE(p.codigo()->isVisible());
    EXPECT_EQ(p.boton_principal()->text(), VINCULAR);
    // Proves that the dialog really opened and used up its script. Without this, a button that did
    // nothing would pass the checks above.
    EXPECT_EQ(s.guion_pendiente(), 0u);
  }
}

// Doesn't use the fixture because that one creates employees. With nobody to choose as owner, the
// click must open neither the dialog nor a message.
TEST(PaginaMovilSinEmpleados, ElBotonNoHaceNada) {
  QTemporaryDir claves;
  plataforma::establecer_carpeta_claves(claves.path());
  BaseTemporal base;
  auto servidor = std::make_shared<movil::ServidorMovil>(base.db(), movil::OpcionesServidor{.puerto = 0});
  servidor->encender();
  TabAppMovil p(base.db(), servidor);
  Silenciar s;
  p.boton_principal()->click();
  EXPECT_TRUE(s.dialogos().isEmpty());
  EXPECT_TRUE(s.mensajes().empty());
  // This page is never shown, so isVisible() would be false whatever the state of the code;
  // isHidden() tells whether the widget itself was hidden.
  EXPECT_TRUE(p.codigo()->isHidden());
  EXPECT_EQ(p.boton_principal()->text(), VINCULAR);
  plataforma::establecer_carpeta_claves(QString());
}

TEST_F(PaginaMovil, AlDejarLaPaginaElCodigoSeOcultaYAlVolverDiceVincular) {
  servidor_->encender();
  TabAppMovil& p = pagina();
  p.refrescar();
  Silenciar s;
  s.con_dialogo(elegir(QStringLiteral("Rosa")));
  p.boton_principal()->click();
  ASSERT_TRUE(p.codigo()->isVisible());
  // Hiding the page must clear the owner and the text as well as stop the watch, so a code left on
  // screen doesn't reappear on return. The server stays on, which is why VINCULAR is expected
  // afterwards.
  p.hide();
  EXPECT_FALSE(p.vigilando());
  EXPECT_FALSE(p.dueno());
  EXPECT_TRUE(p.texto_mostrado().isEmpty());
  p.show();
  p.refrescar();
  EXPECT_FALSE(p.codigo()->isVisible());
  EXPECT_EQ(p.boton_principal()->text(), VINCULAR);
  EXPECT_TRUE(p.vigilando());
}

TEST_F(PaginaMovil, ConElPuertoOcupadoAvisaYNoDibujaElCodigo) {
  // This server takes a free port and holds it for the whole test. The one given to the page asks
  // for that same number, so turning it on fails.
  movil::ServidorMovil dueno_del_puerto(base_.db(), {.puerto = 0, .limites = limites_rapidos()});
  dueno_del_puerto.encender();
  servidor_ = std::make_shared<movil::ServidorMovil>(
      base_.db(), movil::OpcionesServidor{.puerto = dueno_del_puerto.puerto(), .limites = limites_rapidos()});
  TabAppMovil& p = pagina();
  Silenciar s;
  p.boton_principal()->click();
  ASSERT_EQ(s.mensajes().size(), 1u);
  EXPECT_EQ(s.mensajes()[0].titulo, QStringLiteral("No se pudo encender"));
  // Only the beginning is compared, because the detail after it depends on the error that the
  // attempt produced.
  EXPECT_TRUE(s.mensajes()[0].texto.startsWith(
      QStringLiteral("No se pudo abrir la conexión con los teléfonos. Lo más probable es que el sistema ya esté "
                     "abierto en otra ventana.\n\nDetalle: ")));
  // The failure comes before the owner is asked for, so no dialog may have opened.
  EXPECT_TRUE(s.dialogos().isEmpty());
  EXPECT_FALSE(p.codigo()->isVisible());
  EXPECT_EQ(p.boton_principal()->text(), ENCENDER);
}

TEST_F(PaginaMovil, DesvincularEstrenaClaveYLoDiceEnLaBitacora) {
  servidor_->encender();
  TabAppMovil& p = pagina();
  p.refrescar();
  const QString vieja = movil::clave_de_vinculacion(base_.db());
  {
    Silenciar s(false);  // "No"
    p.boton_desvincular()->click();
    EXPECT_EQ(movil::clave_de_vinculacion(base_.db()), vieja);
  }
  // A new recorder that accepts questions by default. It starts empty, so the refused attempt
  // above doesn't count among the two messages expected below: the question and the final notice.
  Silenciar s;
  s.con_dialogo(elegir(QStringLiteral("Rosa")));
  p.boton_principal()->click();
  ASSERT_TRUE(p.codigo()->isVisible());
  // The code is on screen at this point on purpose: it carries a key that stops being valid, so
  // unlinking must hide it too.
  p.boton_desvincular()->click();
  EXPECT_NE(movil::clave_de_vinculacion(base_.db()), vieja);
  EXPECT_FALSE(p.codigo()->isVisible());
  EXPECT_TRUE(
      p.bitacora()->toPlainText().endsWith(QStringLiteral("Se desvincularon todos los teléfonos: clave nueva.")));
  ASSERT_EQ(s.mensajes().size(), 2u);
  EXPECT_EQ(s.mensajes()[0].titulo, QStringLiteral("Desvincular todos los teléfonos"));
  EXPECT_EQ(s.mensajes()[1],
            (MensajeRegistrado{TIPO_INFO, QStringLiteral("Listo"),
                               QStringLiteral("Clave nueva. Vuelve a vincular cada teléfono con su código.")}));
}

TEST_F(PaginaMovil, SiLaClaveNuevaNoSePuedeProtegerSigueLaVieja) {
  servidor_->encender();
  TabAppMovil& p = pagina();
  p.refrescar();
  const QString vieja = movil::clave_de_vinculacion(base_.db());
  // The old key is read before the protection is broken, and the permissions are restored before
  // it is read again, so the comparison shows what is stored and not a failed read.
  estropear_proteccion(true);
  Silenciar s;
  p.boton_desvincular()->click();
  estropear_proteccion(false);
  EXPECT_EQ(movil::clave_de_vinculacion(base_.db()), vieja);
  // The first message is the confirmation, the second the error. Neither the page's log nor the
  // server's history may mention an unlinking that didn't happen.
  ASSERT_EQ(s.mensajes().size(), 2u);
  EXPECT_EQ(s.mensajes()[1].tipo, TIPO_ERROR);
  EXPECT_TRUE(p.bitacora()->toPlainText().isEmpty());
  EXPECT_TRUE(servidor_->historial().isEmpty());
}

TEST_F(PaginaMovil, UnaClaveQueNoSePuedeHacerDejaElCodigoOculto) {
  servidor_->encender();
  // Encrypting something creates the key file, so the chmod that follows has a file to act on.
  cifrar_texto(QStringLiteral("para que exista la clave de los secretos"));
  estropear_proteccion(true);
  TabAppMovil& p = pagina();
  Silenciar s;
  s.con_dialogo(elegir(QStringLiteral("Rosa")));
  p.boton_principal()->click();
  estropear_proteccion(false);
  EXPECT_FALSE(p.codigo()->isVisible());
  // The owner was already chosen when the key failed, so the page has to drop that choice and not
  // just leave the code hidden.
  EXPECT_FALSE(p.dueno());
  ASSERT_EQ(s.mensajes().size(), 1u);
  EXPECT_EQ(s.mensajes()[0].tipo, TIPO_ERROR);
  EXPECT_EQ(p.boton_principal()->text(), VINCULAR);
}

// De dónde se baja la app solo se dice cuando hay una dirección que dar.
TEST_F(PaginaMovil, LaFraseDeDescargaSoloConDireccion) {
  auto frases = [](QWidget& w) {
    QStringList r;
    for (QLabel* l : w.findChildren<QLabel*>())
      if (l->text().contains(QStringLiteral("Se baja gratis"))) r << l->text();
    return r;
  };
  EXPECT_TRUE(frases(pagina()).isEmpty());
  base_->set_config(version::CLAVE_SITIO, QStringLiteral("https://bruvela.example"));
  // A second page is built after the address is saved; the first one was created without it and
  // showed no download sentence.
  TabAppMovil con_sitio(base_.db(), servidor_);
  EXPECT_EQ(frases(con_sitio), QStringList{QStringLiteral("Se baja gratis para Android desde "
                                                          "https://bruvela.example/sistemas.html#bruvela.")});
}

TEST_F(PaginaMovil, LaBitacoraMuestraElHistorialSinRepetirYLuegoLoNuevo) {
  servidor_->encender();
  for (int i = 1; i <= 3; ++i) servidor_->anotar(QStringLiteral("llegó %1").arg(i));
  TabAppMovil& p = pagina();
  // The three notes predate the page, so they come from the server's history. The second refresh
  // must not add them again: the count stays at 3, not 6.
  p.refrescar();
  p.refrescar();
  EXPECT_EQ(p.bitacora()->toPlainText().count(QStringLiteral("llegó")), 3);
  servidor_->anotar(QStringLiteral("llegó 4"));
  // No refresh is requested here; the page has to pick up the new line by its own watch.
  EXPECT_TRUE(esperar([&] { return p.bitacora()->toPlainText().contains(QStringLiteral("llegó 4")); }, 5000));
  EXPECT_EQ(p.bitacora()->toPlainText().count(QStringLiteral("llegó")), 4);
  // Con más renglones de los que caben, a la vista queda el último, al abrir y al llegar otro.
  for (int i = 5; i <= 60; ++i) servidor_->anotar(QStringLiteral("llegó %1").arg(i));
  p.refrescar();
  QScrollBar* barra = p.bitacora()->verticalScrollBar();
  // Requiring a maximum above 0 matters: with nothing to scroll, value and maximum would both be 0
  // and the check would pass without proving anything.
  EXPECT_TRUE(esperar([&] { return barra->maximum() > 0 && barra->value() == barra->maximum(); }, 5000))
      << barra->value() << " de " << barra->maximum();
  barra->setValue(0);  // alguien subió a leer
  servidor_->anotar(QStringLiteral("llegó 61"));
  // Waits for the text first and the scroll bar second, because the bar's range only grows once
  // the line has been added.
  EXPECT_TRUE(esperar([&] { return p.bitacora()->toPlainText().endsWith(QStringLiteral("llegó 61")); }, 5000));
  EXPECT_TRUE(esperar([&] { return barra->value() == barra->maximum(); }, 5000))
      << barra->value() << " de " << barra->maximum();
  // Con el servidor apagado la vigilancia se detiene.
  servidor_->apagar();
  EXPECT_TRUE(esperar([&] { return !p.vigilando(); }, 5000));
}

TEST(DialogoDueno, UnBotonPorEmpleadoEnSuOrdenYCancelar) {
  BaseTemporal base;
  base->crear_empleado(QStringLiteral("rosa"), QStringLiteral("secreta1"), QStringLiteral("Rosa Jefa"), true);
  sin_nombre_completo(base.db());
  const std::vector<Fila> empleados = base->listar_empleados_activos();
  DialogoElegirDueno d(empleados);
  QStringList textos;
  for (auto* b : d.findChildren<QPushButton*>()) textos << b->text();
  QStringList esperados;
  // The expected texts follow the same list given to the dialog, so this checks order as well as
  // wording.
  for (const Fila& e : empleados)
    esperados << (e.bandera("es_admin") ? nombre_de_empleado(e) + QStringLiteral("  ·  administrador")
                                        : nombre_de_empleado(e));
  esperados << QStringLiteral("Cancelar");
  EXPECT_EQ(textos, esperados);
  // These two literals pin the wording down, since the list above uses nombre_de_empleado and
  // would follow any change in it.
  EXPECT_TRUE(esperados.contains(QStringLiteral("beto")));
  EXPECT_TRUE(esperados.contains(QStringLiteral("Rosa Jefa  ·  administrador")));
  // Dice en un renglón que el teléfono no puede más que su dueño.
  QStringList ayudas;
  for (auto* l : d.findChildren<QLabel*>()) ayudas << l->text();
  EXPECT_TRUE(ayudas.contains(QStringLiteral("El teléfono actúa con los permisos de esa persona.")))
      << ayudas.join(QLatin1Char('|')).toStdString();
  // The picture is saved only when this variable names a folder; an ordinary run doesn't show the
  // dialog.
  if (qEnvironmentVariableIsSet("BRUVELA_CAPTURAS")) {
    d.show();
    d.grab().save(qEnvironmentVariable("BRUVELA_CAPTURAS") + QStringLiteral("/dueno_movil.png"));
  }
  // The dialog is never executed: the click alone fills resultado with the employee's row.
  boton(d, QStringLiteral("beto"))->click();
  ASSERT_TRUE(d.resultado);
  EXPECT_EQ(d.resultado->texto(QStringLiteral("usuario")), QStringLiteral("beto"));
  // A fresh dialog is needed because the first one already holds a result. Cancelling must leave
  // resultado empty.
  DialogoElegirDueno otro(empleados);
  boton(otro, QStringLiteral("Cancelar"))->click();
  EXPECT_FALSE(otro.resultado);
  EXPECT_EQ(otro.result(), QDialog::Rejected);
}

}  // namespace
