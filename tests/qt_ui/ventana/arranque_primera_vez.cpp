// La primera vez: la bienvenida con su nombre y su logo, el primer administrador y cuándo no hay
// primera vez.

#include <gtest/gtest.h>

#include "soporte/qt/impresion_qt.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include "nucleo/database.h"
#include "qt_ui/kit/dialogos_qt.h"
#include "qt_ui/ventana/app_qt.h"
#include "qt_ui/ventana/primer_arranque_qt.h"
#include "soporte/base_temporal.h"
#include "soporte/qt/guion_qt.h"

using namespace bruvela;

namespace {

using pruebas::BaseTemporal;
using pruebas::boton;
using pruebas::clic;
using pruebas::contar_filas;

// Plays the first-start dialogs from a script and checks what remains in a temporary database.
// Handlers queued in Silenciar fill the fields and press the buttons while estrenar or
// pedir_nombre_y_logo runs; other tests build a dialog and work it directly. The name is stored
// before the administrator is created, and the sample products appear only once both steps are
// done. A missing employee, not a missing name, is what makes the first time come round again.
QLineEdit* campo(QWidget& w, const char* nombre) { return w.findChild<QLineEdit*>(QString::fromLatin1(nombre)); }

// Manejadores de guion para los dos diálogos de la primera vez.
Silenciar::Manejador escribir_nombre(const QString& nombre) {
  // Captures the name by value because the handler runs later, when the dialog opens and this
  // function has already returned. It hands back the result that the click left in the dialog.
  return [nombre](QDialog& d) {
    campo(d, "nombre_negocio")->setText(nombre);
    clic(d, QStringLiteral("Comenzar"));
    return d.result();
  };
}

// Fills the four fields exactly as given, spaces included, so that the dialog does the trimming
// and the tests can see it.
Silenciar::Manejador llenar_admin(const QString& nombre, const QString& usuario, const QString& password,
                                  const QString& confirmacion) {
  return [=](QDialog& d) {
    campo(d, "nombre")->setText(nombre);
    campo(d, "usuario")->setText(usuario);
    campo(d, "password")->setText(password);
    campo(d, "confirmacion")->setText(confirmacion);
    clic(d, QStringLiteral("Crear administrador"));
    return d.result();
  };
}

// gtest builds a new fixture for each test, so each one begins with its own base and no employees.
// Images go to a separate temporary folder, as if the user had picked them from elsewhere.
class PrimeraVez : public ::testing::Test {
 protected:
  BaseTemporal base;
  QTemporaryDir fuera;
  QString png(const QString& nombre) {
    // Twice as wide as tall, and its 100 pixels of height are what the preview test compares after
    // scaling.
    QImage img(200, 100, QImage::Format_RGB32);
    img.fill(Qt::blue);
    const QString ruta = QDir(fuera.path()).filePath(nombre);
    EXPECT_TRUE(img.save(ruta));
    return ruta;
  }
};

TEST_F(PrimeraVez, ConCualquierEmpleadoNoHayPrimeraVez) {
  base->crear_empleado(QStringLiteral("ana"), QStringLiteral("clave1"), QStringLiteral("Ana López Ruiz"), true);
  // The only employee is left inactive. It still counts: what matters is that an employee exists,
  // not that one can log in.
  base.db().conn().ejecutar("UPDATE empleados SET activo = 0");
  Silenciar s;
  EXPECT_FALSE(hace_falta_estrenar(base.db()));
  EXPECT_TRUE(estrenar(base.db()));
  // estrenar returned true without asking anything, so it can be called on a base already in use.
  EXPECT_TRUE(s.dialogos().isEmpty());
}

TEST_F(PrimeraVez, CompletaGuardaElNombreCreaElAdministradorYCargaElEjemplo) {
  ASSERT_TRUE(hace_falta_estrenar(base.db()));
  Silenciar s;
  // The handlers are used in the order they are queued, one per dialog: first the welcome, then
  // the administrator.
  s.con_dialogo(escribir_nombre(QStringLiteral("  Lavandería Sol  ")))
      .con_dialogo(llenar_admin(QStringLiteral("  Ana   López  Ruiz "), QStringLiteral(" ana "),
                                QStringLiteral("clave 1"), QStringLiteral("clave 1")));
  EXPECT_TRUE(estrenar(base.db()));
  EXPECT_EQ(s.dialogos(), (QStringList{"Bienvenido", QStringLiteral("Bienvenido - Crear cuenta de administrador")}));
  EXPECT_TRUE(s.mensajes().empty());
  EXPECT_EQ(base->get_config(QStringLiteral("nombre_farmacia")), QStringLiteral("Lavandería Sol"));
  // With no logo chosen the setting is absent, not stored as an empty text.
  EXPECT_FALSE(base->get_config_opt(QStringLiteral("logo_path")));
  // The user was typed as " ana " and logs in as "ana", so the outer spaces were removed before
  // saving. The space inside "clave 1" is part of the password.
  auto admin = base->autenticar(QStringLiteral("ana"), QStringLiteral("clave 1"));
  ASSERT_TRUE(admin);
  EXPECT_TRUE(admin->bandera("es_admin"));
  // Only the outer spaces go; the runs of spaces between the words are stored as typed.
  EXPECT_EQ(admin->texto("nombre_completo"), QStringLiteral("Ana   López  Ruiz"));
  EXPECT_GT(contar_filas(base.db(), "productos"), 0);
}

TEST_F(PrimeraVez, DejadaEnElAdministradorGuardaElNombreYSeRepite) {
  Silenciar s;  // el segundo diálogo vuelve sin cuenta
  // Only the welcome has a handler, so the administrator dialog ends without an account and
  // estrenar returns false.
  s.con_dialogo(escribir_nombre(QStringLiteral("Lavandería Sol")));
  EXPECT_FALSE(estrenar(base.db()));
  EXPECT_EQ(base->get_config(QStringLiteral("nombre_farmacia")), QStringLiteral("Lavandería Sol"));
  // The stored name does not count as a finished first time: with no employee the next start asks
  // again.
  EXPECT_TRUE(hace_falta_estrenar(base.db()));
  EXPECT_EQ(contar_filas(base.db(), "productos"), 0);
}

TEST_F(PrimeraVez, BienvenidaCerradaUsaElNombrePorOmisionYTiraElLogo) {
  const QString logo = png(QStringLiteral("sol.png"));
  int guardados = 0;
  Silenciar s;
  // The handler picks a logo but never presses Comenzar, and returns Rejected, as when the window
  // is closed.
  s.elegir_archivo(logo).con_dialogo([](QDialog& d) {
    clic(d, QStringLiteral("Elegir logo…"));
    return int(QDialog::Rejected);  // la ventana se cierra con su botón
  });
  // The second argument is the function that saves the image. It is counted here to prove that a
  // logo chosen in a dialog that was not accepted never reaches it.
  auto [nombre, guardado] = pedir_nombre_y_logo(nullptr, [&](const QString&) {
    ++guardados;
    return QStringLiteral("logo.png");
  });
  EXPECT_EQ(nombre, QStringLiteral("Mi Lavandería"));
  EXPECT_FALSE(guardado);
  EXPECT_EQ(guardados, 0);
}

TEST_F(PrimeraVez, ElLogoSeGuardaSoloAlAceptarYSuFallaNoDetieneNada) {
  const QString logo = png(QStringLiteral("sol.png"));
  // Queues the file choice and the dialog handler on the Silenciar it receives, so both blocks
  // below go through the same steps and differ only in whether saving works.
  auto con_logo = [&](Silenciar& s) {
    s.elegir_archivo(logo).con_dialogo([logo](QDialog& d) {
      clic(d, QStringLiteral("Elegir logo…"));
      // The cast to a reference throws if another dialog opened, so the wrong window cannot pass
      // unnoticed.
      EXPECT_EQ(dynamic_cast<DialogoBienvenida&>(d).logo_elegido, logo);
      EXPECT_FALSE(d.findChild<QLabel*>(QStringLiteral("previa_logo"))->pixmap().isNull());
      EXPECT_EQ(d.findChild<QLabel*>(QStringLiteral("previa_logo"))->pixmap().height(), ALTO_PREVIA_LOGO);
      QTest::keyClicks(campo(d, "nombre_negocio"), QStringLiteral("Sol"));
      // Return in the name field has to accept the dialog just as the button does.
      QTest::keyClick(campo(d, "nombre_negocio"), Qt::Key_Return);
      return d.result();
    });
  };
  {
    Silenciar s;
    con_logo(s);
    QString recibido;
    auto [nombre, guardado] = pedir_nombre_y_logo(nullptr, [&](const QString& ruta) {
      recibido = ruta;
      return QStringLiteral("logo.png");
    });
    EXPECT_EQ(nombre, QStringLiteral("Sol"));
    EXPECT_EQ(guardado, QStringLiteral("logo.png"));
    // The saving function receives the path of the chosen file, while guardado carries the name
    // that the function returned.
    EXPECT_EQ(recibido, logo);
    EXPECT_TRUE(s.mensajes().empty());
  }
  {
    Silenciar s;
    con_logo(s);
    auto [nombre, guardado] =
        pedir_nombre_y_logo(nullptr, [](const QString&) -> QString { throw std::runtime_error("disco lleno"); });
    EXPECT_EQ(nombre, QStringLiteral("Sol"));
    // A failed save leaves guardado empty but keeps the name, and the text of the exception ends
    // up inside the message.
    EXPECT_FALSE(guardado);
    ASSERT_EQ(s.mensajes().size(), 1u);
    EXPECT_EQ(
        s.mensajes()[0],
        (MensajeRegistrado{TIPO_ERROR, "No se pudo guardar el logo",
                           QStringLiteral("El nombre del negocio sí se guardó, pero la imagen no:\ndisco lleno\n\n"
                                          "Lo puedes intentar después en Configuración > Mi Sistema > Cambiar "
                                          "logo.")}));
  }
}

TEST_F(PrimeraVez, BienvenidaPideNombreYRechazaLoQueNoEsImagen) {
  // The name ends in .png but the content is text, so the refusal has to come from trying to read
  // the image and not from the extension.
  QFile texto(QDir(fuera.path()).filePath(QStringLiteral("no_es.png")));
  ASSERT_TRUE(texto.open(QIODevice::WriteOnly));
  texto.write("hola");
  texto.close();
  Silenciar s;
  // Each call to elegir_logo takes the next file in the queue: the first gets the false image, the
  // second the good one.
  s.elegir_archivo(texto.fileName()).elegir_archivo(png(QStringLiteral("bien.png")));
  DialogoBienvenida d;
  QPushButton* comenzar = boton(d, QStringLiteral("Comenzar"));
  QPushButton* quitar = boton(d, QStringLiteral("Quitar logo"));
  auto* error = d.findChild<QLabel*>(QStringLiteral("error"));
  EXPECT_FALSE(comenzar->isEnabled());
  EXPECT_FALSE(quitar->isEnabled());

  // Three spaces are the same as nothing: the button stays disabled.
  campo(d, "nombre_negocio")->setText(QStringLiteral("   "));
  EXPECT_FALSE(comenzar->isEnabled());
  // Called directly because the disabled button cannot be clicked; the method has to repeat the
  // check by itself.
  d.comenzar();  // Intro con el campo en blanco
  EXPECT_EQ(error->text(), QStringLiteral("Escribe el nombre de tu negocio para continuar."));
  EXPECT_FALSE(d.resultado);
  campo(d, "nombre_negocio")->setText(QStringLiteral("x"));
  EXPECT_TRUE(comenzar->isEnabled());
  // Changing the text to a valid name also clears the earlier error.
  EXPECT_TRUE(error->text().isEmpty());

  d.elegir_logo();
  EXPECT_EQ(
      s.mensajes(),
      (std::vector<MensajeRegistrado>{{TIPO_ERROR, "No se pudo leer la imagen",
                                       "Ese archivo no se pudo abrir como imagen. Intenta con un PNG o un JPG."}}));
  // A rejected file leaves no logo chosen, so there is still nothing to remove.
  EXPECT_FALSE(d.logo_elegido);
  EXPECT_FALSE(quitar->isEnabled());
  d.elegir_logo();
  EXPECT_TRUE(d.logo_elegido);
  EXPECT_TRUE(quitar->isEnabled());
  d.quitar_logo();
  EXPECT_FALSE(d.logo_elegido);
  EXPECT_EQ(d.findChild<QLabel*>(QStringLiteral("previa_logo"))->text(), QStringLiteral("Sin logo todavía"));
}

TEST_F(PrimeraVez, LasRevisionesDelAdministradorEnOrden) {
  struct Caso {
    const char* nombre;
    const char* usuario;
    const char* password;
    const char* confirmacion;
    const char* error;  // nullptr: se crea
  };
  // The first four rows break one rule each: two words instead of three, a confirmation with an
  // extra space at the end, three characters where four are needed, and a user made only of
  // spaces. The last passes in spite of its loose spaces.
  const Caso casos[] = {
      {"Ana López", "ana", "clave", "clave",
       "Escribe el nombre completo: nombre y los dos apellidos (mínimo 3 palabras)."},
      {"Ana López Ruiz", "ana", "clave", "clave ", "Las contraseñas no coinciden."},
      {"Ana López Ruiz", "ana", "abc", "abc", "La contraseña debe tener al menos 4 caracteres."},
      {"Ana López Ruiz", "   ", "clave", "clave", "El usuario es obligatorio."},
      {"  Ana  López Ruiz  ", "ana", "clave", "clave", nullptr},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nombre);
    Silenciar s;
    // Dialog and Silenciar are new on each turn, but the base is shared, so a row that wrongly
    // created an account would show up in the final count.
    DialogoPrimerAdmin d(base.db());
    campo(d, "nombre")->setText(QString::fromUtf8(c.nombre));
    campo(d, "usuario")->setText(QString::fromUtf8(c.usuario));
    campo(d, "password")->setText(QString::fromUtf8(c.password));
    campo(d, "confirmacion")->setText(QString::fromUtf8(c.confirmacion));
    QTest::keyClick(campo(d, "confirmacion"), Qt::Key_Return);  // Intro en la confirmación también crea
    if (c.error) {
      EXPECT_EQ(s.mensajes(), (std::vector<MensajeRegistrado>{{TIPO_ERROR, "Error", QString::fromUtf8(c.error)}}));
      EXPECT_FALSE(d.creado);
      EXPECT_EQ(campo(d, "nombre")->text(), QString::fromUtf8(c.nombre));  // lo escrito se queda
    } else {
      EXPECT_TRUE(s.mensajes().empty());
      EXPECT_TRUE(d.creado);
      EXPECT_EQ(d.result(), QDialog::Accepted);
    }
  }
  // Five attempts leave a single employee, the one from the last row, with its outer spaces
  // removed and the double space inside kept.
  EXPECT_EQ(base->listar_empleados().size(), 1u);
  EXPECT_EQ(base->listar_empleados()[0].texto("nombre_completo"), QStringLiteral("Ana  López Ruiz"));
}

TEST_F(PrimeraVez, SalirDelAdministradorSePregunta) {
  DialogoPrimerAdmin d(base.db());
  {
    // Here the question is answered no: Escape only asks, and the dialog does not mark that the
    // program should close.
    Silenciar s(false);
    QTest::keyClick(&d, Qt::Key_Escape);
    EXPECT_EQ(
        s.mensajes(),
        (std::vector<MensajeRegistrado>{{TIPO_PREGUNTA, "Salir",
                                         "Sin una cuenta de administrador no se puede usar el programa. ¿Salir del "
                                         "programa?"}}));
    EXPECT_FALSE(d.salir);
  }
  Silenciar s(true);
  // Escape reaches reject() as well, so this is the same path with the answer yes. The dialog ends
  // as Rejected, and salir tells the caller that leaving was confirmed.
  d.reject();
  EXPECT_TRUE(d.salir);
  EXPECT_EQ(d.result(), QDialog::Rejected);
  EXPECT_FALSE(d.creado);
}

}  // namespace
