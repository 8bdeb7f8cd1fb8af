// Deja en la carpeta de capturas la página de empleados, su formulario y la ventana de los dados de
// baja a 1366 × 768, para que una persona las mire; aquí se revisa que nada quede recortado.

#include <gtest/gtest.h>

#include "soporte/qt/impresion_qt.h"

#include <QApplication>
#include <QDir>
#include <QTableView>

#include "nucleo/database.h"
#include "qt_ui/kit/estilos_qt.h"
#include "qt_ui/kit/pantalla_qt.h"
#include "qt_ui/personas/empleados_qt.h"
#include "recortes.h"
#include "soporte/base_temporal.h"
#include "soporte/qt/arranque_qt.h"

using namespace bruvela;

namespace {

// Fills a temporary database with six accounts, then saves screenshots of the employee page in
// light and dark, the form for a new and an existing account, and the window of inactive accounts.
// guardar shows, grabs and measures whichever widget it is given, so all the captures meet the
// same size and clipping checks. The accounts must exist before the page refreshes and the dialogs
// are built.
void sembrar(Database& db) {
  db.cargar_bd_ejemplo();
  struct E {
    const char *usuario, *nombre;
    bool admin, activo;
  };
  for (const E& e :
       {E{"admin", "Mariana Téllez Olvera", true, true}, E{"lupita", "Guadalupe Ramírez Soto", false, true},
        E{"toño", "Antonio Hernández Ruiz", false, true}, E{"sofi", "Sofía Castañeda Luna", true, true},
        E{"memo", "Guillermo Ortiz Peña", false, false}, E{"rosy", "Rosario Díaz Méndez", false, false}}) {
    auto id =
        db.crear_empleado(QString::fromUtf8(e.usuario), QStringLiteral("clave"), QString::fromUtf8(e.nombre), e.admin);
    // An account is created active and then removed in the name of admin, the first one in the
    // list. memo and rosy take this path, which is why the inactive window must end with 2 rows.
    if (!e.activo) db.eliminar_empleado(id, QStringLiteral("admin"));
  }
}

QString guardar(QWidget& w, const char* nombre) {
  w.show();
  // Lets pending layout and paint events run, so the image and the sizes measured below are
  // settled.
  QApplication::processEvents();
  const QString ruta = QDir(pruebas::carpeta_de_capturas()).filePath(QString::fromLatin1(nombre));
  EXPECT_TRUE(w.grab().save(ruta)) << ruta.toStdString();
  EXPECT_LE(w.width(), 1366);
  EXPECT_LE(w.height(), 768 - ALTO_DEL_MARCO);
  EXPECT_EQ(pruebas::textos_recortados(w), QStringList()) << nombre;
  return ruta;
}

TEST(CapturasEmpleados, PaginaFormularioEInactivos) {
  pruebas::BaseTemporal base;
  sembrar(base.db());
  QWidget ventana;
  ventana.setStyleSheet(hoja(false));
  ventana.resize(1366, 768);

  for (bool oscuro : {false, true}) {
    TabEmpleados p(
        base.db(), [] { return std::optional<QString>(QStringLiteral("admin")); }, oscuro);
    p.refrescar();
    p.resize(1366, 768 - ALTO_DEL_MARCO);
    p.show();
    QApplication::processEvents();
    p.tabla->selectRow(1);
    guardar(p, oscuro ? "empleados_pagina_oscuro.png" : "empleados_pagina.png");
    // Las cuatro columnas se ven enteras en el ancho de la página.
    int ancho = 0;
    for (int c = 0; c < 4; ++c) ancho += p.tabla->columnWidth(c);
    EXPECT_LE(ancho, p.tabla->viewport()->width() + 2);
  }

  // ventana is never shown; as parent it passes its light style sheet down to the dialogs.
  FormularioEmpleado alta(&ventana, base.db());
  guardar(alta, "empleados_formulario_alta.png");
  FormularioEmpleado edicion(&ventana, base.db(), base->listar_empleados().front());
  guardar(edicion, "empleados_formulario_edicion.png");
  DialogoEmpleadosInactivos inactivos(&ventana, base.db());
  guardar(inactivos, "empleados_inactivos.png");
  EXPECT_EQ(inactivos.modelo()->rowCount(), 2);
}

}  // namespace
