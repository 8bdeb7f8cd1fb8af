// Deja en la carpeta de capturas la ventana con sus menús abiertos y el diálogo de atajos, a 1366 × 768,
// para que una persona los mire.

#include <gtest/gtest.h>

#include "soporte/qt/impresion_qt.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>

#include "../personas/recortes.h"
#include "qt_ui/kit/pantalla_qt.h"
#include "qt_ui/ventana/atajos_qt.h"
#include "soporte/qt/arranque_qt.h"
#include "soporte/qt/recortes_qt.h"
#include "ventana_comun.h"

using namespace bruvela;

namespace {

// Compares the whole text, ellipsis included. A miss is recorded as a test failure and returns
// nullptr, so callers can't use the result without an entry.
QAction* accion(const QWidget& w, const QString& texto) {
  for (QAction* a : w.actions())
    if (a->text() == texto) return a;
  ADD_FAILURE() << "sin entrada " << texto.toStdString();
  return nullptr;
}

// Abre el menú de `a` debajo o al lado de su entrada, como al pasar el ratón.
QMenu* abrir(QMenuBar* barra, QAction* a) {
  QMenu* m = a->menu();
  // popup returns at once, while exec would block until the menu closed. The entry's geometry is
  // relative to the bar and popup wants screen coordinates, hence mapToGlobal.
  m->popup(barra->mapToGlobal(barra->actionGeometry(a).bottomLeft()));
  QApplication::processEvents();
  return m;
}
QMenu* abrir(QMenu* padre, QAction* a) {
  QMenu* m = a->menu();
  // Marks the entry as current in the parent menu, so the capture shows which one the submenu
  // belongs to.
  padre->setActiveAction(a);
  m->popup(padre->mapToGlobal(padre->actionGeometry(a).topRight()));
  QApplication::processEvents();
  return m;
}

// La ventana con sus menús abiertos encima (cada menú es su propia ventana).
void guardar(VentanaPrincipal& w, const std::vector<QMenu*>& abiertos, const char* nombre) {
  QImage imagen = w.grab().toImage();
  QPainter p(&imagen);
  // Menus are painted in list order, so a parent has to come before its submenu for the submenu to
  // end up on top.
  for (QMenu* m : abiertos) {
    EXPECT_TRUE(m->isVisible());
    // A menu's position is in screen coordinates; it is converted to the window's to know where to
    // paint it and whether it fits.
    const QRect donde(w.mapFromGlobal(m->pos()), m->size());
    // Cabe entero en la ventana.
    EXPECT_TRUE(QRect(QPoint(0, 0), w.size()).contains(donde)) << nombre;
    p.drawPixmap(donde.topLeft(), m->grab());
  }
  // The painter has to let go of the image before it is saved.
  p.end();
  const QString ruta = QDir(pruebas::carpeta_de_capturas()).filePath(QString::fromLatin1(nombre));
  EXPECT_TRUE(imagen.save(ruta)) << ruta.toStdString();
  // Leaves the window without menus for the next capture. A caller that needs the parent menu
  // again has to reopen it.
  for (QMenu* m : abiertos) m->hide();
}

class CapturasMenu : public pruebas::ConVentana {};

TEST_F(CapturasMenu, MenusAbiertos) {
  base->cargar_bd_ejemplo();
  base->set_config(CLAVE_NOMBRE_NEGOCIO, QStringLiteral("Lavandería Bruvela"));
  VentanaPrincipal w(base.db(), empleado("ana"));
  // The frame's height is taken off so that the window with its title bar still fits a 768-pixel
  // screen.
  w.resize(1366, 768 - ALTO_DEL_MARCO);
  w.show();
  QApplication::processEvents();
  auto* barra = w.findChild<QMenuBar*>(QStringLiteral("barra_menu"));
  ASSERT_TRUE(barra);
  // For the administrator, entry 0 is the configuration menu and entry 1 is "Ver"; the cashier's
  // bar has "Ver" at 0, as used further down.
  QAction* conf = barra->actions()[0];
  QMenu* configuracion = abrir(barra, conf);
  const std::pair<const char*, const char*> submenus[] = {{"Mi Sistema", "menu_configuracion_mi_sistema.png"},
                                                          {"Implementación", "menu_configuracion_implementacion.png"},
                                                          {"Visualización", "menu_configuracion_visualizacion.png"},
                                                          {"BD", "menu_configuracion_bd.png"}};
  for (const auto& [sub, archivo] : submenus) {
    // Labels go through fromUtf8 because of their accents; the file names are plain ASCII, so
    // guardar can use fromLatin1.
    QMenu* s = abrir(configuracion, accion(*configuracion, QString::fromUtf8(sub)));
    guardar(w, {configuracion, s}, archivo);
    // guardar has just hidden this menu too, so it is reopened where it was; the next submenu is
    // placed relative to it.
    configuracion->popup(configuracion->pos());
    QApplication::processEvents();
  }
  configuracion->hide();
  guardar(w, {abrir(barra, barra->actions()[1])}, "menu_ver.png");

  // A second window for the cashier, opened in dark mode by the last argument.
  VentanaPrincipal cajero(base.db(), empleado("beto"), true);
  cajero.resize(1366, 768 - ALTO_DEL_MARCO);
  cajero.show();
  QApplication::processEvents();
  auto* barra_cajero = cajero.findChild<QMenuBar*>(QStringLiteral("barra_menu"));
  guardar(cajero, {abrir(barra_cajero, barra_cajero->actions()[0])}, "menu_ver_cajero_oscuro.png");
}

TEST_F(CapturasMenu, DialogoDeAtajos) {
  // Stored before the dialog is built so that its lists open with keys assigned; "reportes" is in
  // the old form without the "tab:" prefix.
  base->set_config(CLAVE_ATAJOS, QStringLiteral(R"({"F1": "tab:ventas", "F5": "tab:clientes", "F9": "reportes"})"));
  VentanaPrincipal w(base.db(), empleado("ana"));
  DialogoAtajos d(&w, base.db(), destinos_de(w));
  pruebas::mostrar_en_1366(d);
  QApplication::processEvents();
  // The dialog has to fit a 1366 x 768 screen once the window frame is discounted, with no text
  // cut off.
  EXPECT_LE(d.width(), 1366);
  EXPECT_LE(d.height(), 768 - ALTO_DEL_MARCO);
  EXPECT_EQ(pruebas::textos_recortados(d), QStringList());
  // Cada lista deja leer entera la etiqueta más larga que ofrece (relleno de la hoja y la pestaña de 24 px).
  for (QComboBox* c : d.findChildren<QComboBox*>())
    for (int i = 0; i < c->count(); ++i)
      EXPECT_LE(QFontMetrics(c->font()).horizontalAdvance(c->itemText(i)) + 2 * 8 + 24 + 4, c->width())
          << c->itemText(i).toStdString();
  const QString ruta = QDir(pruebas::carpeta_de_capturas()).filePath(QStringLiteral("dialogo_atajos.png"));
  EXPECT_TRUE(d.grab().save(ruta));
}

}  // namespace
