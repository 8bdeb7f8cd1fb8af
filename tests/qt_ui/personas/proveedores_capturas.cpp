// Deja en la carpeta de capturas la página de proveedores con el catálogo de ejemplo, su formulario
// y el historial de compras de uno, para que una persona los mire; aquí se mide que todo quepa.

#include <gtest/gtest.h>

#include "soporte/qt/impresion_qt.h"

#include <QApplication>
#include <QDir>
#include <QHBoxLayout>
#include <QImage>

#include "nucleo/database.h"
#include "qt_ui/kit/estilos_qt.h"
#include "qt_ui/personas/proveedores_qt.h"
#include "soporte/base_temporal.h"
#include "soporte/qt/arranque_qt.h"

namespace bruvela {
namespace {

// Records nine purchases from one sample supplier and saves images of the supplier page, its edit
// form and its purchase history. mostrar settles a widget at a chosen size and guardar then writes
// its image; the form skips mostrar so that its natural height can be measured. Purchases go in
// before the history dialog is built, because it is captured without a refresh.
constexpr int ANCHO_PAGINA = 1366 - ANCHO_RAIL;

void guardar(QWidget& w, const QString& nombre) {
  const QString ruta = QDir(pruebas::carpeta_de_capturas()).filePath(nombre);
  EXPECT_TRUE(w.grab().toImage().save(ruta)) << ruta.toStdString();
}

void mostrar(QWidget& w, QSize tam) {
  w.show();
  QApplication::processEvents();
  // A maximum size on the widget would clamp the resize below, so it is lifted first.
  w.setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
  w.resize(tam);
  QApplication::processEvents();
}

TEST(CapturasProveedores, PaginaFormularioEHistorial) {
  pruebas::BaseTemporal base("2026-07-01 10:00:00");
  base->cargar_bd_ejemplo();
  const Fila prov = base->buscar_proveedores().at(0);
  const Fila var = base->buscar_variantes(QString()).at(0);
  for (int i = 0; i < 9; ++i) {
    // Spreads the purchases three days apart: i = 0 gives 2026-07-02 09:40 and i = 8 gives
    // 2026-07-26 09:48. Notes go with i = 0, 3 and 6, so the history shows rows with and without
    // them.
    base.fijar_hora(QStringLiteral("2026-07-%1 09:4%2:00").arg(2 + 3 * i, 2, 10, QLatin1Char('0')).arg(i));
    base->registrar_compra(prov.entero("id"),
                           {{.variante_id = var.entero("id"),
                             .producto_id = var.entero("producto_id"),
                             .nombre = var.texto("nombre_producto"),
                             .cantidad = 6 + i * 2,
                             .costo_unitario = 38.5}},
                           i % 2 ? QStringLiteral("admin") : QStringLiteral("rosa"),
                           i % 3 ? QString() : QStringLiteral("Factura A-%1, pagada en efectivo").arg(1200 + i));
  }

  TabProveedores t(base.db());
  t.refrescar();
  mostrar(t, QSize(1366, 768));
  t.tabla->selectRow(0);
  QApplication::processEvents();
  guardar(t, "proveedores_pagina.png");
  // The page was captured at the full 1366 pixels, so the toolbar is checked against the narrower
  // width left beside the rail.
  EXPECT_LE(t.barra->minimumSize().width() + 40, ANCHO_PAGINA);

  FormularioProveedor f(&t, base.db(), base->obtener_proveedor(prov.entero("id")));
  f.show();
  QApplication::processEvents();
  EXPECT_LE(f.height(), 768 - 40);
  guardar(f, "proveedores_formulario.png");
  f.close();

  DialogoHistorialProveedor h(&t, base.db(), prov);
  mostrar(h, QSize(820, 480));
  guardar(h, "proveedores_historial.png");
  h.close();
}

}  // namespace
}  // namespace bruvela
