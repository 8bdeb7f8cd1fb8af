// Datos del negocio, permisos de cajero y color del sistema, por la costura de los diálogos.

#include <gtest/gtest.h>

#include "soporte/qt/impresion_qt.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "nucleo/database.h"
#include "qt_ui/ajustes/color_qt.h"
#include "qt_ui/ajustes/negocio_qt.h"
#include "qt_ui/ajustes/permisos_qt.h"
#include "qt_ui/kit/dialogos_qt.h"
#include "qt_ui/kit/estilos_qt.h"
#include "soporte/base_temporal.h"

using namespace bruvela;

namespace {

using pruebas::BaseTemporal;

// Searches all descendants and returns the first button whose text matches exactly, so "Elegir
// color…" needs its ellipsis character. Gives nullptr when there is none.
QPushButton* boton_de(const QWidget& w, const QString& texto) {
  for (auto* b : w.findChildren<QPushButton*>())
    if (b->text() == texto) return b;
  return nullptr;
}

// A failed ASSERT returns from this helper alone: the test that called it goes on, so it still has
// to check the effect of the click.
void pulsar(const QWidget& w, const QString& texto) {
  QPushButton* b = boton_de(w, texto);
  ASSERT_NE(b, nullptr) << texto.toStdString();
  b->click();
}

// Fields are found by object name, which is the config key they edit. It uses EXPECT because
// ASSERT cannot be used in a function that returns a value; the failure names the missing key.
QLineEdit* caja(const QWidget& w, const QString& clave) {
  auto* c = w.findChild<QLineEdit*>(clave);
  EXPECT_NE(c, nullptr) << clave.toStdString();
  return c;
}

// ----- Datos del negocio -----

TEST(InfoNegocio, GuardaLasDiezClavesRecortadas) {
  // The values are stored before the dialog is built because it reads them on opening.
  BaseTemporal base;
  base->set_config(CLAVE_NOMBRE_NEGOCIO, QStringLiteral("Lavandería Vieja"));
  base->set_config(CLAVE_DIRECCION_NEGOCIO, QStringLiteral("Calle 1"));
  base->set_config(CLAVE_REGIMEN_FISCAL_NEGOCIO, QStringLiteral("999"));  // no está en la lista
  DialogoInfoNegocio d(nullptr, base.db());
  EXPECT_EQ(caja(d, CLAVE_NOMBRE_NEGOCIO)->text(), QStringLiteral("Lavandería Vieja"));
  EXPECT_EQ(caja(d, CLAVE_DIRECCION_NEGOCIO)->text(), QStringLiteral("Calle 1"));
  auto* regimen = d.findChild<QComboBox*>(CLAVE_REGIMEN_FISCAL_NEGOCIO);
  ASSERT_NE(regimen, nullptr);
  // The unknown code "999" falls back to entry 0, which stands for no regime and is saved as empty
  // text further down.
  EXPECT_EQ(regimen->currentIndex(), 0);
  EXPECT_EQ(regimen->count(), 10);
  EXPECT_EQ(regimen->itemText(9), QStringLiteral("626 - Régimen Simplificado de Confianza (RESICO)"));

  // Lo que no cabe no se escribe.
  QTest::keyClicks(caja(d, CLAVE_TELEFONO_NEGOCIO), QStringLiteral("551234567890"));
  // Keys are sent one by one, as a person would type them, so the limit acts during typing:
  // "0600012" stops at the fifth character and leaves "06000", and the twelve digits of the phone
  // stop at ten.
  QTest::keyClicks(caja(d, CLAVE_CODIGO_POSTAL_NEGOCIO), QStringLiteral("0600012"));
  EXPECT_EQ(caja(d, CLAVE_TELEFONO_NEGOCIO)->text(), QStringLiteral("5512345678"));
  EXPECT_EQ(caja(d, CLAVE_CODIGO_POSTAL_NEGOCIO)->text(), QStringLiteral("06000"));

  Silenciar s;
  // Three spaces trim down to nothing, so they count as a missing name.
  caja(d, CLAVE_NOMBRE_NEGOCIO)->setText(QStringLiteral("   "));
  pulsar(d, "Guardar");
  ASSERT_EQ(s.mensajes().size(), 1u);
  EXPECT_EQ(s.mensajes()[0],
            (MensajeRegistrado{TIPO_ERROR, "Falta un dato", "El nombre de la tienda es obligatorio."}));
  EXPECT_FALSE(d.guardado);
  EXPECT_EQ(base->get_config(CLAVE_NOMBRE_NEGOCIO), QStringLiteral("Lavandería Vieja"));

  caja(d, CLAVE_NOMBRE_NEGOCIO)->setText(QStringLiteral("  Lavandería Bruvela "));
  // "Calle 1" was stored at the start; emptying the field must overwrite it, not skip the key.
  caja(d, CLAVE_DIRECCION_NEGOCIO)->clear();
  pulsar(d, "Guardar");
  EXPECT_TRUE(d.guardado);
  EXPECT_EQ(d.result(), QDialog::Accepted);
  EXPECT_EQ(base->nombre_negocio(), QStringLiteral("Lavandería Bruvela"));
  EXPECT_EQ(base->get_config(CLAVE_TELEFONO_NEGOCIO), QStringLiteral("5512345678"));
  // Las vacías se guardan vacías (no se quedan con lo anterior), y el régimen desconocido se va.
  for (const QString& clave :
       {CLAVE_DIRECCION_NEGOCIO, CLAVE_RFC_NEGOCIO, CLAVE_CORREO_NEGOCIO, CLAVE_REGIMEN_FISCAL_NEGOCIO}) {
    // An optional holding empty text is not the same as no value: each key must exist and be
    // empty.
    EXPECT_EQ(base->get_config_opt(clave), std::optional<QString>(QString())) << clave.toStdString();
  }

  // A second dialog starts from what the first one saved. The regime is picked by its item data,
  // "626", and that bare code is what gets stored, not the long visible text.
  DialogoInfoNegocio otra(nullptr, base.db());
  auto* r2 = otra.findChild<QComboBox*>(CLAVE_REGIMEN_FISCAL_NEGOCIO);
  r2->setCurrentIndex(r2->findData(QStringLiteral("626")));
  pulsar(otra, "Guardar");
  EXPECT_EQ(base->get_config(CLAVE_REGIMEN_FISCAL_NEGOCIO), QStringLiteral("626"));
}

// Si una de las claves no se puede escribir, no se guarda ninguna.
TEST(InfoNegocio, UnaFallaNoDejaNadaAMedias) {
  BaseTemporal base;
  base->set_config(CLAVE_NOMBRE_NEGOCIO, QStringLiteral("Lavandería Vieja"));
  base->set_config(CLAVE_SUCURSAL_NEGOCIO, QStringLiteral("Centro"));
  // Makes a single key fail in the middle of the save while the others could still be written. The
  // name in the trigger must equal the text behind CLAVE_CORREO_NEGOCIO, or it would not fire. It
  // is created after the setup writes and, being temporary, belongs to this connection, the one
  // the dialog saves through.
  base->conn().ejecutar_guion(
      "CREATE TEMP TRIGGER correo_roto BEFORE INSERT ON main.config WHEN NEW.clave = 'correo_farmacia' "
      "BEGIN SELECT RAISE(ABORT, 'disco lleno'); END");
  DialogoInfoNegocio d(nullptr, base.db());
  caja(d, CLAVE_NOMBRE_NEGOCIO)->setText(QStringLiteral("Lavandería Nueva"));
  caja(d, CLAVE_SUCURSAL_NEGOCIO)->setText(QStringLiteral("Norte"));
  caja(d, CLAVE_CORREO_NEGOCIO)->setText(QStringLiteral("lava@gmail.com"));
  Silenciar s;
  pulsar(d, "Guardar");
  ASSERT_EQ(s.mensajes().size(), 1u);
  EXPECT_EQ(s.mensajes()[0].tipo, TIPO_ERROR);
  EXPECT_EQ(s.mensajes()[0].titulo, QStringLiteral("No se pudo guardar"));
  // The database's own reason has to reach the person who pressed the button.
  EXPECT_TRUE(s.mensajes()[0].texto.contains(QStringLiteral("disco lleno")));
  EXPECT_FALSE(d.guardado);
  EXPECT_NE(d.result(), QDialog::Accepted);
  EXPECT_EQ(caja(d, CLAVE_NOMBRE_NEGOCIO)->text(), QStringLiteral("Lavandería Nueva"));  // lo escrito se queda
  // The failed save must close its transaction, or later writes on this connection would fall
  // inside it.
  EXPECT_FALSE(base->conn().en_transaccion());
  EXPECT_EQ(base->get_config(CLAVE_NOMBRE_NEGOCIO), QStringLiteral("Lavandería Vieja"));
  EXPECT_EQ(base->get_config(CLAVE_SUCURSAL_NEGOCIO), QStringLiteral("Centro"));
  // These keys did not exist before. A successful save writes even the empty ones, so finding them
  // absent shows that the whole group was undone.
  EXPECT_FALSE(base->get_config_opt(CLAVE_RAZON_SOCIAL_NEGOCIO));
  EXPECT_FALSE(base->get_config_opt(CLAVE_REGIMEN_FISCAL_NEGOCIO));
}

// Un dato más largo de lo que cabe en un ticket se rechaza con su oración y nada se guarda.
TEST(InfoNegocio, UnDatoDemasiadoLargoSeRechaza) {
  BaseTemporal base;
  base->set_config(CLAVE_NOMBRE_NEGOCIO, QStringLiteral("Lavandería Vieja"));
  DialogoInfoNegocio d(nullptr, base.db());
  // 81 is one past the limit of 80. The field itself accepts the text, unlike the phone and postal
  // code fields, so the length is judged on saving.
  caja(d, CLAVE_NOMBRE_NEGOCIO)->setText(QString(81, QChar('L')));
  caja(d, CLAVE_SUCURSAL_NEGOCIO)->setText(QStringLiteral("Norte"));
  Silenciar s;
  pulsar(d, "Guardar");
  ASSERT_EQ(s.mensajes().size(), 1u);
  EXPECT_EQ(s.mensajes()[0], (MensajeRegistrado{TIPO_ERROR, "No se pudo guardar",
                                                "El nombre de la tienda no puede pasar de 80 caracteres (tiene 81)."}));
  EXPECT_FALSE(d.guardado);
  EXPECT_EQ(caja(d, CLAVE_NOMBRE_NEGOCIO)->text().size(), 81);
  EXPECT_EQ(base->nombre_negocio(), QStringLiteral("Lavandería Vieja"));
  // "Norte" is valid by itself, but one rejected field holds back all the others.
  EXPECT_FALSE(base->get_config_opt(CLAVE_SUCURSAL_NEGOCIO));
}

// ----- Permisos de cajero -----

struct Cajeros {
  // One administrator and two cashiers, created anew for each test. The ids are kept because
  // permissions and audit rows refer to employees by id.
  BaseTemporal base;
  std::int64_t ana, beto, carla;
  Cajeros() {
    ana = base->crear_empleado(QStringLiteral("ana"), QStringLiteral("clave"), QStringLiteral("Ana Admin"), true);
    beto = base->crear_empleado(QStringLiteral("beto"), QStringLiteral("clave"), QStringLiteral("Beto"), false);
    carla = base->crear_empleado(QStringLiteral("carla"), QStringLiteral("clave"), QStringLiteral("Carla"), false);
  }
};

TEST(PermisosCajero, CadaCajeroLosSuyosYLoNoGuardadoSePierdeAlCambiar) {
  Cajeros c;
  // Gives Carla a permission that Beto lacks, so switching between them shows whose values are
  // loaded. This call also leaves the first of the two audit rows counted at the end.
  c.base->set_permisos_empleado(c.carla, {{QStringLiteral("ver_reportes"), true}}, QStringLiteral("ana"));
  // The getter supplies the user name that the audit row must carry.
  DialogoPermisosCajero d(nullptr, c.base.db(), [] { return std::optional<QString>(QStringLiteral("ana")); });
  auto* combo = d.findChild<QComboBox*>("empleado");
  ASSERT_NE(combo, nullptr);
  ASSERT_EQ(combo->count(), 2);  // la administradora no se ofrece
  EXPECT_EQ(combo->itemText(0), QStringLiteral("Beto"));
  EXPECT_EQ(combo->itemText(1), QStringLiteral("Carla"));
  // Each checkbox has its permission key as object name.
  auto casilla = [&](const char* clave) { return d.findChild<QCheckBox*>(QString::fromLatin1(clave)); };
  ASSERT_EQ(d.findChildren<QCheckBox*>().size(), 6);
  EXPECT_EQ(casilla("agregar_producto")->text(), QStringLiteral("Agregar productos nuevos al inventario"));
  EXPECT_FALSE(casilla("ver_reportes")->isChecked());
  EXPECT_TRUE(casilla("eliminar_clientes")->isChecked());  // de fábrica

  // Beto is selected, and the mark lives in the checkbox alone. Moving to Carla and back reloads
  // the stored values, which discards it.
  casilla("ver_reportes")->click();  // marca sin guardar
  combo->setCurrentIndex(1);
  EXPECT_TRUE(casilla("ver_reportes")->isChecked());  // lo guardado de Carla
  combo->setCurrentIndex(0);
  EXPECT_FALSE(casilla("ver_reportes")->isChecked());  // la marca no guardada de Beto se perdió

  // Carla starts with ver_reportes on because it was stored, editar_precios off and
  // eliminar_clientes on by default. The two clicks invert the last two, so the save must leave
  // on, on and off.
  combo->setCurrentIndex(1);
  casilla("editar_precios")->click();
  casilla("eliminar_clientes")->click();
  pulsar(d, "Guardar");
  EXPECT_TRUE(d.guardado);
  EXPECT_EQ(d.result(), QDialog::Accepted);
  const PermisosCajero carla = c.base->get_permisos_empleado(c.carla);
  EXPECT_TRUE(carla.at("ver_reportes"));
  EXPECT_TRUE(carla.at("editar_precios"));
  EXPECT_FALSE(carla.at("eliminar_clientes"));
  EXPECT_FALSE(c.base->get_permisos_empleado(c.beto).at("ver_reportes"));  // un guardado, un cajero
  auto auditoria = c.base->conn().consultar(
      "SELECT empleado_usuario, entidad_id FROM auditoria WHERE accion = 'EDITAR_PERMISOS' ORDER BY id");
  // Row 0 comes from the setup and row 1 from the dialog, since they are ordered by id. Exactly
  // two also means that switching cashiers records nothing.
  ASSERT_EQ(auditoria.size(), 2u);
  EXPECT_EQ(auditoria[1].texto("empleado_usuario"), QStringLiteral("ana"));
  EXPECT_EQ(auditoria[1].entero("entidad_id"), c.carla);
}

TEST(PermisosCajero, SiElCajeroYaNoExisteNoSeCierra) {
  Cajeros c;
  // The dialog is built while Beto exists, so he stays in its list, selected as the first entry,
  // after being deleted below.
  DialogoPermisosCajero d(nullptr, c.base.db());
  c.base->eliminar_empleado(c.beto);
  c.base->eliminar_empleado_permanente(c.beto);
  Silenciar s;
  // The save is for an id that is gone. It must be reported, and the dialog must stay open instead
  // of passing for accepted.
  pulsar(d, "Guardar");
  ASSERT_EQ(s.mensajes().size(), 1u);
  EXPECT_EQ(s.mensajes()[0], (MensajeRegistrado{TIPO_ERROR, "No se pudo guardar", "Ese empleado no existe."}));
  EXPECT_FALSE(d.guardado);
  EXPECT_NE(d.result(), QDialog::Accepted);
}

TEST(PermisosCajero, SoloAdministradoresSoloCerrar) {
  BaseTemporal base;
  base->crear_empleado(QStringLiteral("ana"), QStringLiteral("clave"), QStringLiteral("Ana"), true);
  const std::int64_t beto =
      base->crear_empleado(QStringLiteral("beto"), QStringLiteral("clave"), QStringLiteral("Beto"), false);
  base->eliminar_empleado(beto);  // dado de baja: no cuenta como cajero
  DialogoPermisosCajero d(nullptr, base.db());
  // With nobody to edit, the dialog leaves out the selector and the checkboxes altogether, not
  // merely disabled.
  EXPECT_EQ(d.findChild<QComboBox*>(), nullptr);
  EXPECT_TRUE(d.findChildren<QCheckBox*>().isEmpty());
  QStringList botones;
  for (auto* b : d.findChildren<QPushButton*>()) botones << b->text();
  EXPECT_EQ(botones, QStringList{"Cerrar"});
  bool hay_aviso = false;
  for (auto* l : d.findChildren<QLabel*>())
    hay_aviso |= l->text() == QStringLiteral("No hay empleados (no administradores) registrados todavía.");
  EXPECT_TRUE(hay_aviso);
  pulsar(d, "Cerrar");
  EXPECT_FALSE(d.guardado);
  EXPECT_EQ(pruebas::contar_filas(base.db(), "auditoria"), 1);  // solo la baja
}

// ----- Color del sistema -----

class ColorSistema : public ::testing::Test {
 protected:
  // The applied color is shared by the whole process, so it goes back to the factory one after
  // each test, even if an ASSERT cut it short; otherwise it would leak into the tests that follow.
  void TearDown() override { aplicar_color(QString()); }
};

// Each case opens the dialog and saves without picking a color, so what is stored is exactly what
// the dialog settled on: "#ABCDEF" becomes "#abcdef", and "rojo" is replaced by "#1565c0".
TEST_F(ColorSistema, AbreConUnColorValidoYLoGuardaEnMinusculas) {
  struct Caso {
    // nullopt leaves the key unwritten, while "" stores it empty; the dialog must cope with both.
    std::optional<const char*> guardado;
    const char* vigente;  // el color del sistema aplicado al abrir
    const char* esperado;
  };
  const Caso casos[] = {
      {std::nullopt, "", "#1565c0"},  // sin guardar: el de fábrica vigente
      {std::nullopt, "#2e7d32", "#2e7d32"},
      {"", "", "#1565c0"},
      {"#ABCDEF", "", "#abcdef"},
      {"rojo", "", "#1565c0"},  // lo guardado que no es color: el de fábrica
      {"#12345", "", "#1565c0"},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.guardado.value_or("(nada)"));
    BaseTemporal base;
    if (c.guardado) base->set_config(CLAVE_COLOR_SISTEMA, QString::fromUtf8(*c.guardado));
    // Must come before the dialog is built, because with nothing stored the dialog starts from the
    // color applied at that moment.
    aplicar_color(QString::fromUtf8(c.vigente));
    DialogoColorSistema d(nullptr, base.db());
    EXPECT_EQ(d.color(), QString::fromUtf8(c.esperado));
    auto* muestra = d.findChild<QLabel*>("muestra");
    ASSERT_NE(muestra, nullptr);
    EXPECT_EQ(muestra->text(), QStringLiteral("  ") + QString::fromUtf8(c.esperado));
    pulsar(d, "Guardar");
    EXPECT_TRUE(d.guardado);
    EXPECT_EQ(d.result(), QDialog::Accepted);
    EXPECT_EQ(base->get_config(CLAVE_COLOR_SISTEMA), QString::fromUtf8(c.esperado));
    EXPECT_EQ(PRIMARIO(), QString::fromUtf8(c.esperado));  // aplicado en cuanto se guarda
    aplicar_color(QString());
  }
}

TEST_F(ColorSistema, ElegirCambiaLaMuestraYCancelarNoToca) {
  BaseTemporal base;
  DialogoColorSistema d(nullptr, base.db());
  Silenciar s;
  // Answers for the color picker, used in order: the first click gets a cancelled picker and keeps
  // "#1565c0", the second gets "#FF8800", which is held in lowercase.
  s.elegir_color(std::nullopt).elegir_color(QStringLiteral("#FF8800"));
  pulsar(d, "Elegir color…");
  EXPECT_EQ(d.color(), QStringLiteral("#1565c0"));
  pulsar(d, "Elegir color…");
  EXPECT_EQ(d.color(), QStringLiteral("#ff8800"));
  EXPECT_EQ(s.pedidos(), (QStringList{"Color del sistema", "Color del sistema"}));
  EXPECT_TRUE(d.findChild<QLabel*>("muestra")->styleSheet().contains(QStringLiteral("#ff8800")));

  DialogoColorSistema otra(nullptr, base.db());
  pulsar(otra, "Cancelar");
  EXPECT_FALSE(otra.guardado);
  // The first dialog chose a color but did not save it, and the second was cancelled, so no key
  // may exist and the applied color is still the factory one.
  EXPECT_FALSE(base->get_config_opt(CLAVE_COLOR_SISTEMA));
  EXPECT_EQ(PRIMARIO(), PRIMARIO_DE_FABRICA);
}

}  // namespace
