// Deja en la carpeta de capturas la caja con un carrito de artículos y un servicio por kilo, en claro
// y en oscuro, para que una persona la mire; aquí se revisa lo que se puede medir.

#include <gtest/gtest.h>

#include "soporte/qt/impresion_qt.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>

#include "nucleo/database.h"
#include "qt_ui/caja/caja_qt.h"
#include "qt_ui/caja/servicio_qt.h"
#include "qt_ui/kit/dialogos_qt.h"
#include "qt_ui/kit/estilos_qt.h"
#include "servicio_bascula_prueba.h"
#include "soporte/base_temporal.h"
#include "soporte/qt/arranque_qt.h"

using namespace bruvela;

namespace {

// The tests fill a temporary database, put a scripted scale behind the screen and draw the till
// and the service dialog into PNG files. The till goes through scans, a promotion and a weighed
// service before its total is checked, once per theme. The saved image is then read back and
// pixels of exact theme colours are counted, to confirm that the main areas were painted. The
// scale's reading arrives while events are being processed, so the tests wait for the button or
// the text to change before going on. This helper adds a product with a single variant.
void articulo(Database& db, const QString& nombre, const QString& categoria, double precio, long long stock,
              const QString& codigo, std::optional<QString> tamano = std::nullopt,
              std::optional<QString> sabor = std::nullopt) {
  DatosProducto p;
  p.nombre = nombre;
  p.categoria = categoria;
  p.precio_venta = precio;
  p.precio_costo = precio * 0.6;
  DatosVariante v;
  v.codigo = codigo;
  v.stock = stock;
  v.tamano = tamano;
  v.sabor = sabor;
  db.agregar_producto_con_variantes(p, {v});
}

// Only exact matches count, so the blended pixels at the edges of letters and rounded corners are
// left out. That is why the callers ask for a minimum and not for an exact number.
int pixeles_de(const QImage& img, const QColor& c) {
  int n = 0;
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x)
      if (img.pixelColor(x, y).rgb() == c.rgb()) ++n;
  return n;
}

TEST(CapturaCaja, CarritoDeArticulosYServicioPorKilo) {
  for (bool oscuro : {false, true}) {
    SCOPED_TRACE(oscuro ? "oscuro" : "claro");
    // With the hour fixed, anything dated on the screen comes out the same in each run.
    pruebas::BaseTemporal base(QStringLiteral("2026-08-25 17:42:05"));
    base->set_config(QStringLiteral("sucursal_farmacia"), QStringLiteral("Centro"));
    base->set_config(QStringLiteral("direccion_farmacia"), QStringLiteral("Av. Reforma 210"));
    base->set_config(QStringLiteral("localidad_farmacia"), QStringLiteral("Puebla"));
    base->set_config(QStringLiteral("telefono_farmacia"), QStringLiteral("222 555 0142"));
    base->set_config(QStringLiteral("bascula_activa"), QStringLiteral("1"));
    articulo(base.db(), QStringLiteral("Detergente Ariel"), QStringLiteral("Detergentes"), 45.5, 24, "7501001",
             QStringLiteral("1 kg"));
    articulo(base.db(), QStringLiteral("Suavizante Suavitel"), QStringLiteral("Suavizantes"), 38.0, 12, "7501002",
             QStringLiteral("850 ml"), QStringLiteral("Primavera"));
    articulo(base.db(), QStringLiteral("Ganchos de plástico"), QStringLiteral("Accesorios"), 3.5, 200, "7501003");
    articulo(base.db(), QStringLiteral("Detergente Roma"), QStringLiteral("Detergentes"), 32.0, 3, "7501004",
             QStringLiteral("1 kg"));
    // The promotion hangs from the product, while the barcode belongs to the variant, so the
    // product's id has to be looked up first.
    const auto pid = base->variante_por_codigo(QStringLiteral("7501003"))->entero("producto_id");
    base->agregar_promocion_producto(pid, QStringLiteral("3X2"));

    // The cable is shared: the test keeps it to send readings and the factory hands it to the
    // dialog's scale. The line is sent before the page exists, so it is waiting when the dialog
    // opens.
    auto cable = std::make_shared<pruebas::CableBascula>();
    cable->mandar("ST,GS,+0004.35kg");
    TabVentas pagina(
        base.db(), [] { return std::optional<QString>(QStringLiteral("ana")); }, oscuro);
    // It has to be set before the service button is clicked, since that click opens the dialog
    // that uses the scale.
    pagina.puertas.bascula = pruebas::fabrica_de_prueba(cable);
    pagina.resize(1280, 760);
    pagina.show();
    QApplication::processEvents();

    auto* busqueda = pagina.findChild<QLineEdit*>(QStringLiteral("busqueda"));
    // Repeated codes add to the line they already have: six scans leave three lines, with
    // quantities 2, 1 and 3. The service then becomes the fourth, at index 3.
    for (const char* codigo : {"7501001", "7501001", "7501002", "7501003", "7501003", "7501003"}) {
      busqueda->setText(QString::fromLatin1(codigo));
      QTest::keyClick(busqueda, Qt::Key_Return);
    }
    {
      // The handler is registered before the click because it takes the place of the person while
      // the dialog is open. The block limits it to this one dialog.
      Silenciar s;
      s.con_dialogo([](QDialog& d) {
        auto* usar = pruebas::boton_con_texto<QPushButton>(d, QStringLiteral("Usar este peso"));
        // The button stays off until a usable weight arrives, so clicking straight away would do
        // nothing. The wait ends as soon as it turns on, or after three seconds.
        EXPECT_TRUE(QTest::qWaitFor([&] { return usar->isEnabled(); }, 3000));
        usar->click();
        pruebas::boton_con_texto<QPushButton>(d, QStringLiteral("Agregar a la venta"))->click();
        return d.result();
      });
      pruebas::boton_con_texto<QPushButton>(pagina, QStringLiteral("✨ Servicio"))->click();
      EXPECT_TRUE(s.mensajes().empty());
    }
    // This text is left without Return: it shows the search box in use and adds nothing to the
    // cart.
    busqueda->setText(QStringLiteral("deter"));
    pagina.findChild<QTableView*>(QStringLiteral("carrito"))->selectRow(3);
    QApplication::processEvents();

    // A failed count stops the test here, before index 3 is read from a cart that may be shorter.
    ASSERT_EQ(pagina.carrito().size(), 4u);
    EXPECT_EQ(pagina.carrito().renglones()[3].cantidad, 4.0);  // 4.35 kg al kilo más cercano
    // 2 × 45.50 + 38.00 + 3 ganchos a 3x2 (7.00) + 4 kg × 25.00 = 236.00
    EXPECT_EQ(pagina.findChild<QLabel*>(QStringLiteral("total"))->text(), QStringLiteral("TOTAL: $236.00"));

    // Each theme has its own name, so the second pass does not overwrite the first capture.
    const QString ruta = QDir(pruebas::carpeta_de_capturas()).filePath(oscuro ? "caja_oscuro.png" : "caja_claro.png");
    ASSERT_TRUE(pagina.grab().save(ruta)) << ruta.toStdString();
    // The checks use the file as saved and not the screen, so they speak of the same image that a
    // person will look at.
    QImage img(ruta);
    ASSERT_FALSE(img.isNull());
    EXPECT_EQ(img.size(), QSize(1280, 760) * img.devicePixelRatio());
    EXPECT_GT(pixeles_de(img, QColor(PRIMARIO())), 2000);    // banda del encabezado y renglón elegido
    EXPECT_GT(pixeles_de(img, QColor(COLOR_VENTAS)), 2000);  // "Finalizar venta"
    EXPECT_GT(pixeles_de(img, QColor(VIOLETA)), 500);        // "✨ Servicio"
    // The background depends on the theme: a dark page painted with the light palette would fail
    // here.
    EXPECT_GT(pixeles_de(img, QColor(oscuro ? O_FONDO : FONDO)), 10000);
  }
}

TEST(CapturaCaja, DialogoDeServicioConLaBascula) {
  pruebas::BaseTemporal base;
  base->set_config(QStringLiteral("bascula_activa"), QStringLiteral("1"));
  base->agregar_servicio(QStringLiteral("Planchado"), 15.0, false, QStringLiteral("pieza"));
  auto cable = std::make_shared<pruebas::CableBascula>();
  cable->mandar("ST,GS,+0002.20kg");
  QWidget madre;
  // The dialog takes its style from its parent; without this sheet the colours counted below would
  // not be there.
  madre.setStyleSheet(hoja(false));
  DialogoElegirServicio d(&madre, base.db(), pruebas::fabrica_de_prueba(cable));
  // 2.2 is below the minimum of the selected service, which brings out the red note counted
  // further down.
  d.findChild<QLineEdit*>(QStringLiteral("cantidad"))->setText(QStringLiteral("2.2"));
  // It is shown without blocking, so the test can keep sending readings and taking captures while
  // the dialog is open.
  d.show();
  auto* usar = pruebas::boton_con_texto<QPushButton>(d, QStringLiteral("Usar este peso"));
  ASSERT_TRUE(QTest::qWaitFor([&] { return usar->isEnabled(); }, 3000));
  QApplication::processEvents();
  const QString ruta = QDir(pruebas::carpeta_de_capturas()).filePath("servicio_bascula.png");
  ASSERT_TRUE(d.grab().save(ruta)) << ruta.toStdString();
  QImage img(ruta);
  ASSERT_FALSE(img.isNull());
  EXPECT_GE(img.width(), 480);
  EXPECT_GT(pixeles_de(img, QColor(PELIGRO)), 50);  // la nota del mínimo
  EXPECT_GT(pixeles_de(img, QColor(EXITO)), 500);   // "Agregar a la venta" y el peso asentado

  // Se bajó la ropa: la línea lo dice entera y el botón queda apagado.
  cable->mandar("ST,GS,+0000.00kg");
  auto* linea = d.findChild<QLabel*>(QStringLiteral("linea_bascula"));
  // The text is awaited first because the new reading takes a moment to arrive; looking at the
  // button before that would still find the state of the 2.20 kg.
  ASSERT_TRUE(QTest::qWaitFor([&] { return linea->text().contains(QStringLiteral("sin ropa")); }, 3000));
  QApplication::processEvents();
  EXPECT_FALSE(usar->isEnabled());
  // The text's natural width must fit in the label, or its end would be cut off. The next check
  // keeps the label from running under the button; both positions are relative to the parent, so
  // the two widgets must share it.
  EXPECT_LE(linea->sizeHint().width(), linea->width());
  EXPECT_LE(linea->geometry().right(), usar->geometry().left());
  const QString vacia = QDir(pruebas::carpeta_de_capturas()).filePath("servicio_bascula_vacia.png");
  ASSERT_TRUE(d.grab().save(vacia)) << vacia.toStdString();
}

}  // namespace
