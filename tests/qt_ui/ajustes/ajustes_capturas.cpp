// Deja en la carpeta de capturas los diálogos de datos del negocio, permisos de cajero y color del
// sistema, para que una persona los mire; aquí se revisa que quepan en 1366 × 768 y nada se recorte.

#include <gtest/gtest.h>

#include "soporte/qt/impresion_qt.h"

#include <QApplication>
#include <QDir>

#include "../personas/recortes.h"
#include "nucleo/database.h"
#include "qt_ui/ajustes/color_qt.h"
#include "qt_ui/ajustes/negocio_qt.h"
#include "qt_ui/ajustes/permisos_qt.h"
#include "qt_ui/kit/estilos_qt.h"
#include "qt_ui/kit/pantalla_qt.h"
#include "soporte/base_temporal.h"
#include "soporte/qt/arranque_qt.h"

using namespace bruvela;

namespace {

// Shows the dialog, saves its picture and then measures it. The checks are EXPECT, not ASSERT, so
// one dialog that fails does not stop the captures after it.
void guardar(QWidget& w, const char* nombre) {
  w.show();
  // Lets pending layout and paint events run before the picture is taken and the sizes are read.
  QApplication::processEvents();
  const QString ruta = QDir(pruebas::carpeta_de_capturas()).filePath(QString::fromLatin1(nombre));
  EXPECT_TRUE(w.grab().save(ruta)) << ruta.toStdString();
  EXPECT_LE(w.width(), 1366);
  // height() leaves out the window frame, so the frame's height is taken off the 768 available.
  EXPECT_LE(w.height(), 768 - ALTO_DEL_MARCO);
  EXPECT_EQ(pruebas::textos_recortados(w), QStringList()) << nombre;
}

TEST(CapturasAjustes, NegocioPermisosYColor) {
  pruebas::BaseTemporal base;
  base->cargar_bd_ejemplo();
  base->set_config_varias({{CLAVE_NOMBRE_NEGOCIO, QStringLiteral("Lavandería Bruvela")},
                           {CLAVE_SUCURSAL_NEGOCIO, QStringLiteral("Sucursal Centro")},
                           {CLAVE_DIRECCION_NEGOCIO, QStringLiteral("Av. Juárez 120, Col. Centro")},
                           {CLAVE_LOCALIDAD_NEGOCIO, QStringLiteral("Guadalajara, Jalisco")},
                           {CLAVE_TELEFONO_NEGOCIO, QStringLiteral("3312345678")},
                           {CLAVE_RFC_NEGOCIO, QStringLiteral("LBR260830AB1")},
                           {CLAVE_CODIGO_POSTAL_NEGOCIO, QStringLiteral("44100")},
                           {CLAVE_REGIMEN_FISCAL_NEGOCIO, QStringLiteral("626")}});
  base->crear_empleado(QStringLiteral("admin"), QStringLiteral("clave"), QStringLiteral("Mariana Téllez"), true);
  // The id is kept to give this cashier a permission of her own; the other cashier gets none here,
  // so the capture includes both cases.
  auto lupita = base->crear_empleado(QStringLiteral("lupita"), QStringLiteral("clave"),
                                     QStringLiteral("Guadalupe Ramírez"), false);
  base->crear_empleado(QStringLiteral("toño"), QStringLiteral("clave"), QStringLiteral("Antonio Hernández"), false);
  base->set_permisos_empleado(lupita, {{QStringLiteral("ver_reportes"), true}});

  QWidget ventana;
  // The dialogs take this style sheet through their parent, which is itself not shown.
  ventana.setStyleSheet(hoja(false));
  DialogoInfoNegocio negocio(&ventana, base.db());
  guardar(negocio, "ajustes_negocio.png");
  DialogoPermisosCajero permisos(&ventana, base.db());
  guardar(permisos, "ajustes_permisos.png");
  // Stored before the colour dialog is built, so that it can open with this colour instead of the
  // default.
  base->set_config(CLAVE_COLOR_SISTEMA, QStringLiteral("#6A1B9A"));
  DialogoColorSistema color(&ventana, base.db());
  guardar(color, "ajustes_color.png");

  // A second database in which this test creates no employees, used to capture the permissions
  // dialog with nobody to list.
  pruebas::BaseTemporal vacia;
  DialogoPermisosCajero sin_cajeros(&ventana, vacia.db());
  guardar(sin_cajeros, "ajustes_permisos_sin_cajeros.png");
}

}  // namespace
