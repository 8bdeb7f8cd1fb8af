// La ventana de entrada: a quién lista, qué pasa con una contraseña equivocada, la correcta y cancelar.

#include <gtest/gtest.h>

#include "soporte/qt/impresion_qt.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "nucleo/database.h"
#include "nucleo/freno_entrada.h"
#include "qt_ui/kit/dialogos_qt.h"
#include "qt_ui/ventana/login_qt.h"
#include "soporte/base_temporal.h"
#include "soporte/qt/arranque_qt.h"

using namespace bruvela;

namespace {

using pruebas::BaseTemporal;

// Each test gets its own temporary database with two active employees and one deactivated. Zoé is
// inserted before Ana, so the order the tests rely on (row 0 is Ana, row 1 is Zoé) can't come from
// insertion order.
class Entrada : public ::testing::Test {
 protected:
  BaseTemporal base;
  void SetUp() override {
    base->crear_empleado(QStringLiteral("zoe"), QStringLiteral("zzzz"), QStringLiteral("zoé Ríos Paz"), false);
    base->crear_empleado(QStringLiteral("ana"), QStringLiteral("clave1"), QStringLiteral("Ana López Ruiz"), true);
    auto id =
        base->crear_empleado(QStringLiteral("ex"), QStringLiteral("xxxx"), QStringLiteral("Beto Ex Empleado"), false);
    // The row stays in the table with activo = 0. If the list stopped filtering on that column,
    // "Beto Ex Empleado" would turn up as a third entry.
    base.db().conn().ejecutar("UPDATE empleados SET activo = 0 WHERE id = ?", {id});
  }
  // Matches the exact label, mnemonic ampersand included, so renaming the button makes this return
  // nullptr.
  static QPushButton* entrar(VentanaLogin& v) {
    for (auto* b : v.findChildren<QPushButton*>())
      if (b->text() == QStringLiteral("Entrar")) return b;
    return nullptr;
  }
};

TEST_F(Entrada, ListaSoloActivosConNombreYUsuario) {
  VentanaLogin v(base.db());
  QStringList vistos, datos;
  for (int i = 0; i < v.lista_usuarios()->count(); ++i) {
    vistos << v.lista_usuarios()->itemText(i);
    datos << v.lista_usuarios()->itemData(i).toString();
  }
  // The visible text joins name and user, while the item data carries the bare user name, the
  // value the other tests read back through currentData().
  EXPECT_EQ(vistos, (QStringList{QStringLiteral("Ana López Ruiz (ana)"), QStringLiteral("zoé Ríos Paz (zoe)")}));
  EXPECT_EQ(datos, (QStringList{"ana", "zoe"}));
  EXPECT_FALSE(v.empleado);
}

TEST_F(Entrada, ContrasenaEquivocadaConservaAlUsuarioElegido) {
  VentanaLogin v(base.db());
  // Row 1 is Zoé. The password typed next is valid for another employee, so accepting it would
  // mean the check isn't tied to the chosen user.
  v.lista_usuarios()->setCurrentIndex(1);
  QTest::keyClicks(v.campo_password(), QStringLiteral("clave1"));  // la de Ana, no la de Zoé
  QTest::mouseClick(entrar(v), Qt::LeftButton);
  EXPECT_EQ(v.linea_error()->text(), QStringLiteral("Usuario o contraseña incorrectos."));
  // The field has to be empty for the second attempt: keyClicks adds to what is there, and a
  // leftover would give "clave1zzzz".
  EXPECT_TRUE(v.campo_password()->text().isEmpty());
  EXPECT_EQ(v.lista_usuarios()->currentData().toString(), "zoe");
  EXPECT_FALSE(v.empleado);
  // A QDialog's result starts at 0, which is Rejected, so this holds as long as the failed attempt
  // did not accept the dialog.
  EXPECT_NE(v.result(), QDialog::Accepted);

  QTest::keyClicks(v.campo_password(), QStringLiteral("zzzz"));
  // The first attempt went through the button and this one calls the method directly, so both ways
  // in are covered.
  v.entrar();
  // Fatal on purpose, since the next lines dereference the optional.
  ASSERT_TRUE(v.empleado);
  EXPECT_EQ(v.empleado->texto("usuario"), "zoe");
  EXPECT_FALSE(v.empleado->bandera("es_admin"));
  EXPECT_EQ(v.result(), QDialog::Accepted);
}

// Desde la quinta contraseña equivocada seguida cada intento espera, sin trabar la ventana; la
// correcta, pasada la espera, entra siempre y borra la cuenta. Otro usuario no espera nada.
TEST_F(Entrada, LasEquivocacionesSeguidasFrenanSinDejarFuera) {
  std::int64_t ahora = 0;
  FrenoDeEntrada freno([&] { return ahora; });
  auto equivocarse = [](VentanaLogin& v) {
    v.campo_password()->setText(QStringLiteral("nola"));
    v.entrar();
  };
  {
    VentanaLogin v(base.db(), nullptr, false, &freno);
    v.lista_usuarios()->setCurrentIndex(0);  // ana, la única administradora
    for (int i = 0; i < 4; ++i) {
      equivocarse(v);
      EXPECT_EQ(v.linea_error()->text(), QStringLiteral("Usuario o contraseña incorrectos."));
      EXPECT_TRUE(v.boton_entrar()->isEnabled());
    }
    equivocarse(v);
    EXPECT_EQ(v.linea_error()->text(), QStringLiteral("Demasiados intentos con contraseña equivocada. Espera 1 "
                                                      "segundo para volver a intentar."));
    EXPECT_FALSE(v.boton_entrar()->isEnabled());
    // Durante la espera ni la correcta se revisa.
    v.campo_password()->setText(QStringLiteral("clave1"));
    v.entrar();
    EXPECT_FALSE(v.empleado);
    // Otro usuario no hereda la espera.
    v.lista_usuarios()->setCurrentIndex(1);
    EXPECT_TRUE(v.boton_entrar()->isEnabled());
    v.lista_usuarios()->setCurrentIndex(0);
    EXPECT_FALSE(v.boton_entrar()->isEnabled());
    // La espera la levanta el reloj de la ventana, que sigue atendiendo sus eventos.
    ahora += 1000;
    EXPECT_TRUE(QTest::qWaitFor([&] { return v.boton_entrar()->isEnabled(); }, 5000));
    EXPECT_EQ(v.linea_error()->text(), QStringLiteral("Usuario o contraseña incorrectos."));
    equivocarse(v);
    EXPECT_EQ(v.linea_error()->text(), QStringLiteral("Demasiados intentos con contraseña equivocada. Espera 2 "
                                                      "segundos para volver a intentar."));
  }
  // Otra ventana (cambio de usuario) sigue con la misma cuenta: cerrar la ventana no la borra.
  {
    VentanaLogin v(base.db(), nullptr, false, &freno);
    v.lista_usuarios()->setCurrentIndex(0);
    EXPECT_FALSE(v.boton_entrar()->isEnabled());
    ahora += 2000;
    v.campo_password()->setText(QStringLiteral("clave1"));
    v.entrar();
    ASSERT_TRUE(v.empleado);
  }
  EXPECT_EQ(freno.espera_ms(base.ruta() + QStringLiteral("\nana")), 0);
  VentanaLogin otra(base.db(), nullptr, false, &freno);
  otra.lista_usuarios()->setCurrentIndex(0);
  equivocarse(otra);
  EXPECT_TRUE(otra.boton_entrar()->isEnabled());
}

// La ventana con la espera a la vista, para que una persona la mire: el aviso se lee entero.
TEST_F(Entrada, LaEsperaSeLeeEntera) {
  std::int64_t ahora = 0;
  FrenoDeEntrada freno([&] { return ahora; });
  VentanaLogin v(base.db(), nullptr, false, &freno);
  v.lista_usuarios()->setCurrentIndex(0);
  for (int i = 0; i < 9; ++i) {
    ahora += 60000;  // cada intento, pasada la espera del anterior
    v.campo_password()->setText(QStringLiteral("nola"));
    v.entrar();
  }
  EXPECT_EQ(v.linea_error()->text(), QStringLiteral("Demasiados intentos con contraseña equivocada. Espera 16 "
                                                    "segundos para volver a intentar."));
  v.show();
  QApplication::processEvents();
  EXPECT_LE(v.width(), 1366);
  EXPECT_LE(v.height(), 768);
  EXPECT_GE(v.linea_error()->height(), v.linea_error()->heightForWidth(v.linea_error()->width()));
  EXPECT_TRUE(
      v.grab().toImage().save(QDir(pruebas::carpeta_de_capturas()).filePath(QStringLiteral("entrada_espera.png"))));
}

TEST_F(Entrada, CancelarNoDejaANadie) {
  VentanaLogin v(base.db());
  v.lista_usuarios()->setCurrentIndex(0);
  v.campo_password()->setText(QStringLiteral("clave1"));
  // A successful login comes first so that there is an employee to clear; rejecting an untouched
  // window would prove nothing.
  v.entrar();
  ASSERT_TRUE(v.empleado);
  v.reject();  // Esc, la cruz o "Cancelar"
  EXPECT_FALSE(v.empleado);
  EXPECT_EQ(v.result(), QDialog::Rejected);
}

// Un archivo viejo con tamaños y sabores repetidos abre sin su índice único; el primer administrador
// que entra lo sabe, en español, con qué filas chocan y qué hacer. Un cajero no lo ve.
TEST_F(Entrada, AvisoDeRepetidosUnaVezAlAdministrador) {
  // The index has to go before the inserts, or it would refuse the second variant. That variant
  // copies product, size and flavour from the first, found by its code, and gets no code itself,
  // which is why the message says "sin código".
  base->conn().ejecutar_guion(
      "DROP INDEX idx_variantes_producto_tamano_sabor;"
      "INSERT INTO productos (nombre) VALUES ('Suavizante Brisa');"
      "INSERT INTO variantes (producto_id, tamano, sabor, codigo) VALUES (last_insert_rowid(), '1 L', 'Lavanda', "
      "'750300');"
      "INSERT INTO variantes (producto_id, tamano, sabor) SELECT producto_id, tamano, sabor FROM variantes "
      "WHERE codigo = '750300';");
  // Reopening with the duplicates already stored is what leaves the single warning checked next.
  base.reabrir();
  ASSERT_EQ(base->advertencias().size(), 1);

  // Every call builds a new window and a new Silenciar, so the returned messages belong to that
  // login alone. They are returned by value because the recorder dies with the call.
  auto entrar_como = [&](int fila, const QString& clave) {
    VentanaLogin v(base.db());
    Silenciar s;
    v.lista_usuarios()->setCurrentIndex(fila);
    v.campo_password()->setText(clave);
    v.entrar();
    EXPECT_TRUE(v.empleado);
    return s.mensajes();
  };
  // The cashier goes first on purpose: if her login used up the warning, the administrator's would
  // come back empty and the size check below would fail.
  EXPECT_TRUE(entrar_como(1, QStringLiteral("zzzz")).empty());  // Zoé es cajera
  const auto vistos = entrar_como(0, QStringLiteral("clave1"));
  ASSERT_EQ(vistos.size(), 1u);
  EXPECT_EQ(vistos[0].tipo, TIPO_AVISO);
  EXPECT_EQ(vistos[0].titulo, QStringLiteral("Datos por revisar"));
  EXPECT_EQ(vistos[0].texto,
            QStringLiteral("En el inventario hay productos con el mismo tamaño y sabor repetido:\n"
                           "• Suavizante Brisa (1 L / Lavanda): 2 variantes (código 750300; sin código)\n\n"
                           "Mientras sigan repetidos, el sistema no puede impedir que se capture otro igual. En "
                           "Inventario, cambia el tamaño o el sabor de las repetidas para que cada producto tenga "
                           "una sola de cada combinación; la protección se activa sola la próxima vez que abras "
                           "el programa."));
  // The window is new but the database is still the same open one, so what remembers that the
  // warning was shown has to outlive the window.
  EXPECT_TRUE(entrar_como(0, QStringLiteral("clave1")).empty());  // una sola vez

  // Como lo verá el administrador.
  auto caja = armar_caja(TIPO_AVISO, vistos[0].titulo, vistos[0].texto, nullptr, QMessageBox::Ok, QMessageBox::Ok);
  caja->show();
  QApplication::processEvents();
  const QImage img = caja->grab().toImage();
  EXPECT_LE(caja->width(), 1366);
  EXPECT_LE(caja->height(), 768);
  EXPECT_TRUE(img.save(QDir(pruebas::carpeta_de_capturas()).filePath(QStringLiteral("aviso_repetidos.png"))));
  caja->hide();
}

TEST(EntradaSinEmpleados, PideElegirUsuario) {
  BaseTemporal base;
  VentanaLogin v(base.db());
  EXPECT_EQ(v.lista_usuarios()->count(), 0);
  // With nobody to choose, the window must ask for a user instead of reporting a wrong password.
  v.entrar();
  EXPECT_EQ(v.linea_error()->text(), QStringLiteral("Selecciona un usuario."));
  EXPECT_FALSE(v.empleado);
}

}  // namespace
