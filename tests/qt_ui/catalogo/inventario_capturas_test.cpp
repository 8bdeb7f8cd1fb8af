// Deja en la carpeta de capturas la página de inventario con el catálogo de ejemplo, la ficha del
// producto (alta y edición) y la entrada de piezas, para que una persona las mire.

#include <gtest/gtest.h>

#include "soporte/qt/impresion_qt.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QTableView>

#include "nucleo/database.h"
#include "qt_ui/catalogo/inventario_qt.h"
#include "qt_ui/catalogo/producto_qt.h"
#include "soporte/base_temporal.h"
#include "soporte/qt/arranque_qt.h"

using namespace bruvela;

namespace {

void guardar(QWidget& w, const QString& nombre) {
  w.show();
  QApplication::processEvents();
  const QString ruta = QDir(pruebas::carpeta_de_capturas()).filePath(nombre);
  EXPECT_TRUE(w.grab().toImage().save(ruta)) << ruta.toStdString();
}

TEST(CapturasInventario, PaginaFichaYEntrada) {
  pruebas::BaseTemporal base;
  base->cargar_bd_ejemplo();
  TabInventario tab(base.db());
  tab.refrescar();
  tab.resize(1366, 768);
  tab.tabla->selectRow(0);
  guardar(tab, QStringLiteral("inventario_1366.png"));
  ASSERT_GT(tab.modelo->rowCount(), 0);

  FormularioProducto nuevo(&tab, base.db());
  guardar(nuevo, QStringLiteral("ficha_producto_nueva.png"));

  const Fila v = tab.modelo->filas().front();
  FormularioProducto edicion(&tab, base.db(), base->obtener_producto(v.entero("producto_id")),
                             base->obtener_variante(v.entero("id")));
  guardar(edicion, QStringLiteral("ficha_producto_edicion.png"));

  DialogoAgregarStock entrada(&tab, base.db(), *base->obtener_variante(v.entero("id")));
  guardar(entrada, QStringLiteral("entrada_de_piezas.png"));
}

}  // namespace
