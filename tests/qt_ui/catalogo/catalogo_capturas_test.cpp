// Deja en la carpeta de capturas las páginas de servicios y de promociones con datos de muestra, y sus
// dos formularios, para que una persona los mire. Lo medible se revisa aquí.

#include <gtest/gtest.h>

#include "soporte/qt/impresion_qt.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFontMetrics>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>

#include "nucleo/database.h"
#include "qt_ui/catalogo/promociones_qt.h"
#include "qt_ui/catalogo/servicios_qt.h"
#include "qt_ui/kit/pantalla_qt.h"
#include "qt_ui/kit/tablas_qt.h"
#include "qt_ui/ventana/ventana_comun.h"
#include "soporte/base_temporal.h"
#include "soporte/qt/arranque_qt.h"

using namespace bruvela;

namespace {

// Renders the widget to an image, saves it in the captures folder and returns it so the caller can
// measure it. The grab happens at once, so callers must have resized the widget, shown it and
// processed events first. RGB32 drops the alpha channel. A failed save is reported with EXPECT, so
// the remaining captures are still made.
QImage guardar(QWidget& w, const QString& nombre) {
  const QString ruta = QDir(pruebas::carpeta_de_capturas()).filePath(nombre);
  QImage img = w.grab().toImage().convertToFormat(QImage::Format_RGB32);
  EXPECT_TRUE(img.save(ruta)) << ruta.toStdString();
  return img;
}

// Cada celda de la tabla se lee entera en el ancho que le toca.
void celdas_enteras(QTableView& t) {
  // Uses the table's own font and asks for 12 pixels beyond the text: a text 80 pixels wide needs
  // a column of at least 92. Only rows already in the model are measured, so the caller refreshes
  // the page first.
  const QFontMetrics fm(t.font());
  for (int r = 0; r < t.model()->rowCount(); ++r)
    for (int c = 0; c < t.model()->columnCount(); ++c) {
      const QString texto = t.model()->index(r, c).data().toString();
      EXPECT_LE(fm.horizontalAdvance(texto) + 12, t.columnWidth(c)) << texto.toStdString();
    }
}

// Todo lo que se ve cabe dentro de su ventana y ningún texto queda recortado a lo ancho.
void todo_adentro(QWidget& w) {
  const QRect marco = w.rect();
  for (QWidget* h : w.findChildren<QWidget*>()) {
    // Asks whether the child would be seen with its window shown. Pages or blocks hidden on
    // purpose are skipped, as their geometry says nothing about the visible layout.
    if (!h->isVisibleTo(&w)) continue;
    // A child's position is relative to its direct parent, so nested widgets are mapped to the
    // window's coordinates before they are compared with its frame.
    const QRect r(h->mapTo(&w, QPoint(0, 0)), h->size());
    EXPECT_TRUE(marco.contains(r)) << h->metaObject()->className() << " " << h->objectName().toStdString();
    if (auto* l = qobject_cast<QLabel*>(h); l && !l->wordWrap() && !l->text().isEmpty()) {
      // A label on one line loses letters when it is too narrow, so its width is compared with the
      // hint.
      EXPECT_GE(l->width(), l->sizeHint().width()) << l->text().toStdString();
    }
    if (auto* l = qobject_cast<QLabel*>(h); l && l->wordWrap() && !l->text().isEmpty()) {
      // A wrapped label adapts to any width and loses whole lines instead, so what counts is the
      // height its text needs at the width it was given.
      EXPECT_GE(l->height(), l->heightForWidth(l->width())) << l->text().toStdString();
    }
    if (auto* b = qobject_cast<QPushButton*>(h)) {
      EXPECT_GE(b->width(), b->sizeHint().width()) << b->text().toStdString();
    }
  }
}

// Prices run from 15 to 1250 to give the columns short and long numbers. The per-kilo row is the
// only one with a non-zero last argument, and the form test finds it by the word "delicado" in its
// name.
void muestra(Database& db) {
  db.agregar_servicio(QStringLiteral("Tintorería: traje completo"), 180.0, false, QStringLiteral("pieza"), 95.0, 0.0);
  db.agregar_servicio(QStringLiteral("Planchado por prenda"), 15.0, false, QStringLiteral("pieza"), 4.5, 0.0);
  db.agregar_servicio(QStringLiteral("Edredón matrimonial"), 1250.0, false, QStringLiteral("pieza"), 0.0, 0.0);
  db.agregar_servicio(QStringLiteral("Lavado delicado por kilo"), 38.5, false, QStringLiteral("kilo"), 14.0, 2.5);
  db.agregar_servicio(QStringLiteral("Lavado de tenis"), 90.0, false, QStringLiteral("pieza"), 110.0, 0.0);
}

// Creates a product with one variant that does not count pieces, so no stock has to be set up. The
// cost is 60 % of the price: 350 gives 210. The returned id is what the promotions are attached
// to.
std::int64_t producto(Database& db, const QString& nombre, double precio, const QString& categoria) {
  DatosProducto p;
  p.nombre = nombre;
  p.categoria = categoria;
  p.precio_venta = precio;
  p.precio_costo = precio * 0.6;
  DatosVariante v;
  v.controla_stock = false;
  return db.agregar_producto_con_variantes(p, {v});
}

TEST(CapturasCatalogo, PaginaYFormularioDeServicios) {
  pruebas::BaseTemporal base;
  muestra(base.db());
  TabServicios tab(base.db());
  tab.refrescar();
  for (const QSize tam : {QSize(1366, 768), QSize(1126, 660)}) {
    tab.resize(tam);
    tab.show();
    // Showing and resizing leave layout and paint events pending. They are processed here so the
    // row is selected on a settled page, and again after selecting so the image and the
    // measurements include that change.
    QApplication::processEvents();
    tab.tabla->selectRow(2);
    QApplication::processEvents();
    const QImage img = guardar(tab, QStringLiteral("servicios_%1.png").arg(tam.width()));
    // The image is in device pixels: with a ratio of 2, the 1126 × 660 page must give 2252 × 1320.
    // A page whose minimum size is larger than requested would fail here.
    EXPECT_EQ(img.size(), tam * img.devicePixelRatio());
    todo_adentro(tab);
    celdas_enteras(*tab.tabla);
  }
  // The sample adds five services, so the sixth is one the temporary database already brings.
  EXPECT_EQ(tab.pie->text(), QStringLiteral("6 servicio(s). Doble clic para editar."));

  const Fila delicado = base->buscar_servicios(QStringLiteral("delicado")).front();
  FormularioServicio f(&tab, base.db(), delicado);
  f.show();
  QApplication::processEvents();
  guardar(f, QStringLiteral("formulario_servicio_kilo.png"));
  todo_adentro(f);
  const int alto_kilo = f.height();
  // The unit is looked up by its stored data and not by the visible text, so rewording the option
  // does not affect this step. The height was taken before this change, while the per-kilo layout
  // was still showing.
  f.unidad->setCurrentIndex(f.unidad->findData(QStringLiteral("pieza")));
  QApplication::processEvents();
  guardar(f, QStringLiteral("formulario_servicio_pieza.png"));
  todo_adentro(f);
  EXPECT_LT(f.height(), alto_kilo);  // sin el bloque del mínimo, el diálogo se encoge
  // The per-kilo form is the taller of the two, so if it fits a screen 768 high less the window
  // frame, the per-piece one fits too.
  EXPECT_LE(alto_kilo, 768 - ALTO_DEL_MARCO);
}

TEST(CapturasCatalogo, PaginaDePromocionesYCambioDePrecio) {
  pruebas::BaseTemporal base;
  const auto pastel = producto(base.db(), QStringLiteral("Pastel tres leches"), 350, QStringLiteral("Pasteles"));
  const auto zote = producto(base.db(), QStringLiteral("Jabón Zote 400 g"), 32.5, QStringLiteral("Insumos"));
  base->agregar_promocion_producto(pastel, QStringLiteral("2X1"), {.dias_semana = {{4, 5}}});
  base->agregar_promocion_producto(zote, QStringLiteral("PRECIO_ESPECIAL"),
                                   {.dias_duracion = 7, .precio_especial = 1250});
  base->agregar_promocion_dia({.alcance = QStringLiteral("CATEGORIA"),
                               .alcance_categoria = QStringLiteral("Postres individuales"),
                               .dias_semana = {{0, 1, 2}},
                               .dias_duracion = 15,
                               .tipo = QStringLiteral("3X2")});
  base->agregar_promocion_dia({.porcentaje = 10, .dias_duracion = 30});

  TabPromociones tab(base.db());
  tab.refrescar();
  tab.buscar_producto->setText(QStringLiteral("pastel"));
  for (const QSize tam : {QSize(1366, 768), QSize(1126, 660)}) {
    tab.resize(tam);
    tab.show();
    QApplication::processEvents();
    tab.tabla->selectRow(1);
    QApplication::processEvents();
    guardar(tab, QStringLiteral("promociones_%1.png").arg(tam.width()));
    todo_adentro(tab);
    celdas_enteras(*tab.tabla);
    // Four rows of 30 pixels plus 30 for the header: 150 in total.
    EXPECT_GE(tab.tabla->height(), 4 * 30 + 30);  // las cuatro filas y el encabezado se leen
  }
  EXPECT_EQ(tab.pie->text(), QStringLiteral("4 promoción(es) · 3 corren hoy"));
  // The page still has the narrow 1126 width from the last turn of the loop, so the category scope
  // is checked at the tighter of the two sizes.
  tab.alcance->setCurrentIndex(tab.alcance->findData(QStringLiteral("CATEGORIA")));
  QApplication::processEvents();
  guardar(tab, QStringLiteral("promociones_categoria.png"));
  todo_adentro(tab);

  DialogoCambioDePrecio d(&tab, QStringLiteral("Pastel tres leches de cajeta con nuez, tamaño familiar"), 350.0, 210.0);
  // The dialog repeats the cake's figures, 350 and its cost of 350 × 0.6 = 210. A new price of 199
  // falls below that cost, and the long product name puts pressure on the width.
  d.precio_nuevo->setValue(199.0);
  d.show();
  QApplication::processEvents();
  guardar(d, QStringLiteral("cambio_de_precio.png"));
  todo_adentro(d);
}

// Las dos páginas dentro de la ventana, con el riel abierto, en un monitor de 1366 × 768.
class CapturasCatalogoEnLaVentana : public pruebas::ConVentana {};

TEST_F(CapturasCatalogoEnLaVentana, AmbasPaginasCabenJuntoAlRiel) {
  muestra(base.db());
  const auto pastel = producto(base.db(), QStringLiteral("Pastel tres leches"), 350, QStringLiteral("Pasteles"));
  base->agregar_promocion_producto(pastel, QStringLiteral("PRECIO_ESPECIAL"), {.precio_especial = 1250});
  base->agregar_promocion_dia({.porcentaje = 15, .dias_semana = {{5, 6}}, .dias_duracion = 30});
  VentanaPrincipal w(base.db(), empleado("ana"));
  // The frame is taken off the height because resize() sets only the inside of the window.
  w.resize(1366, 768 - ALTO_DEL_MARCO);
  w.show();
  for (const char* ident : {"servicios", "promociones"}) {
    w.mostrar(QString::fromLatin1(ident));
    QApplication::processEvents();
    guardar(w, QStringLiteral("ventana_%1.png").arg(QString::fromLatin1(ident)));
    // The search returns tables from the whole window, including pages that are not showing. Only
    // visible ones are measured.
    for (QTableView* t : w.findChildren<QTableView*>())
      if (t->isVisible()) celdas_enteras(*t);
  }
  // Promotions is the last page shown by the loop, so its layout is current when it is measured.
  // ASSERT stops the test before a null pointer is used.
  auto* promos = w.findChild<TabPromociones*>();
  ASSERT_NE(promos, nullptr);
  todo_adentro(*promos);
  EXPECT_GE(promos->tabla->height(), 3 * 30);  // el encabezado y las dos filas
}

}  // namespace
