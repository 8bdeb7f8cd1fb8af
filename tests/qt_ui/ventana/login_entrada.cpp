// La ventana de entrada: a quién lista, qué pasa con una contraseña equivocada, la correcta y cancelar.

#include <gtest/gtest.h>

#include "soporte/qt/impresion_qt.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "nucleo/database.h"
#include "qt_ui/ventana/login_qt.h"
#include "soporte/base_temporal.h"

using namespace bruvela;

namespace {

using pruebas::BaseTemporal;

class Entrada : public ::testing::Test {
 protected:
  BaseTemporal base;
  void SetUp() override {
    base->crear_empleado(QStringLiteral("zoe"), QStringLiteral("zzzz"), QStringLiteral("zoé Ríos Paz"), false);
    base->crear_empleado(QStringLiteral("ana"), QStringLiteral("clave1"), QStringLiteral("Ana López Ruiz"), true);
    auto id =
        base->crear_empleado(QStringLiteral("ex"), QStringLiteral("xxxx"), QStringLiteral("Beto Ex Empleado"), false);
    base.db().conn().ejecutar("UPDATE empleados SET activo = 0 WHERE id = ?", {id});
  }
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
  EXPECT_EQ(vistos, (QStringList{QStringLiteral("Ana López Ruiz (ana)"), QStringLiteral("zoé Ríos Paz (zoe)")}));
  EXPECT_EQ(datos, (QStringList{"ana", "zoe"}));
  EXPECT_FALSE(v.empleado);
}

TEST_F(Entrada, ContrasenaEquivocadaConservaAlUsuarioElegido) {
  VentanaLogin v(base.db());
  v.lista_usuarios()->setCurrentIndex(1);
  QTest::keyClicks(v.campo_password(), QStringLiteral("clave1"));  // la de Ana, no la de Zoé
  QTest::mouseClick(entrar(v), Qt::LeftButton);
  EXPECT_EQ(v.linea_error()->text(), QStringLiteral("Usuario o contraseña incorrectos."));
  EXPECT_TRUE(v.campo_password()->text().isEmpty());
  EXPECT_EQ(v.lista_usuarios()->currentData().toString(), "zoe");
  EXPECT_FALSE(v.empleado);
  EXPECT_NE(v.result(), QDialog::Accepted);

  QTest::keyClicks(v.campo_password(), QStringLiteral("zzzz"));
  v.entrar();
  ASSERT_TRUE(v.empleado);
  EXPECT_EQ(v.empleado->texto("usuario"), "zoe");
  EXPECT_FALSE(v.empleado->bandera("es_admin"));
  EXPECT_EQ(v.result(), QDialog::Accepted);
}

TEST_F(Entrada, CancelarNoDejaANadie) {
  VentanaLogin v(base.db());
  v.lista_usuarios()->setCurrentIndex(0);
  v.campo_password()->setText(QStringLiteral("clave1"));
  v.entrar();
  ASSERT_TRUE(v.empleado);
  v.reject();  // Esc, la cruz o "Cancelar"
  EXPECT_FALSE(v.empleado);
  EXPECT_EQ(v.result(), QDialog::Rejected);
}

TEST(EntradaSinEmpleados, PideElegirUsuario) {
  BaseTemporal base;
  VentanaLogin v(base.db());
  EXPECT_EQ(v.lista_usuarios()->count(), 0);
  v.entrar();
  EXPECT_EQ(v.linea_error()->text(), QStringLiteral("Selecciona un usuario."));
  EXPECT_FALSE(v.empleado);
}

}  // namespace
