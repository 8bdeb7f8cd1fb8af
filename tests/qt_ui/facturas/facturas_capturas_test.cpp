// Deja en la carpeta de capturas la factura por timbrar, la ya timbrada y los ajustes del PAC, para
// que una persona los mire; aquí se revisa que quepan y que ningún texto quede recortado.

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QPushButton>

#include "qt_ui/facturas/facturacion_qt.h"
#include "qt_ui/facturas/facturas_prueba.h"
#include "qt_ui/facturas/generar_factura_qt.h"
#include "qt_ui/kit/estilos_qt.h"
#include "qt_ui/kit/pantalla_qt.h"
#include "soporte/qt/arranque_qt.h"

using namespace bruvela;

namespace {

void capturar(QWidget& w, const char* nombre) {
  // La pantalla de pruebas mide 800 × 600 y Qt no abre una ventana de más de dos tercios de ella; en
  // un monitor de 1366 × 768 el diálogo abre a su medida, hasta 910 de ancho.
  const QSize medida = w.sizeHint().expandedTo(w.minimumSizeHint());
  EXPECT_LE(medida.width(), 1366 * 2 / 3) << nombre;
  w.resize(medida);
  w.show();
  QApplication::processEvents();
  EXPECT_LE(w.width(), 1366) << nombre;
  EXPECT_LE(w.height(), 768 - ALTO_DEL_MARCO) << nombre;
  for (QLabel* l : w.findChildren<QLabel*>()) {
    if (!l->isVisible() || l->text().isEmpty()) continue;
    if (l->wordWrap())
      EXPECT_GE(l->height(), l->heightForWidth(l->width())) << nombre << ": " << l->text().toStdString();
    else
      EXPECT_LE(l->sizeHint().width(), l->width()) << nombre << ": " << l->text().toStdString();
  }
  for (QPushButton* b : w.findChildren<QPushButton*>()) {
    if (b->isVisible()) {
      EXPECT_LE(b->sizeHint().width(), b->width()) << nombre << ": " << b->text().toStdString();
    }
  }
  const QString ruta = QDir(pruebas::carpeta_de_capturas()).filePath(QString::fromUtf8(nombre) + ".png");
  ASSERT_TRUE(w.grab().save(ruta)) << ruta.toStdString();
  EXPECT_FALSE(QImage(ruta).isNull());
}

class CapturaFacturas : public pruebas::ConFacturacion {
 protected:
  QWidget madre;
  void SetUp() override {
    pruebas::ConFacturacion::SetUp();
    madre.setStyleSheet(hoja(false));
  }
};

TEST_F(CapturaFacturas, FacturaPorTimbrarYYaTimbrada) {
  const auto id = venta(1234.5, cliente("GOAM800101AB1", "625", "G03", "03100"));
  DialogoGenerarFactura d(&madre, base.db(), id);
  d.etiqueta_estado->setText(QStringLiteral("Enviando al PAC, un momento..."));
  capturar(d, "factura_por_timbrar");

  RegistroCfdi r;
  r.venta_id = id;
  r.estado = QStringLiteral("timbrada");
  r.receptor_rfc = QStringLiteral("GOAM800101AB1");
  r.receptor_nombre = QStringLiteral("MARÍA GÓMEZ ALVARADO");
  r.total = 1234.5;
  r.uuid = QStringLiteral("6F1C2A4E-3B7D-4C1A-9E2F-0A1B2C3D4E5F");
  r.folio = QStringLiteral("120");
  base->registrar_cfdi(r);
  DialogoGenerarFactura t(&madre, base.db(), id);
  ASSERT_TRUE(t.ya_timbrada);
  capturar(t, "factura_ya_timbrada");
}

// Una orden que todavía debe (forma por definir) con un intento anterior que quedó en duda.
TEST_F(CapturaFacturas, OrdenQueDebeConUnTimbreEnDuda) {
  const auto id = venta(1234.5, cliente("GOAM800101AB1", "625", "G03", "03100"), QStringLiteral("Apartado"), 734.5);
  RegistroCfdi r;
  r.venta_id = id;
  r.estado = ESTADO_CFDI_INCIERTA;
  r.receptor_rfc = QStringLiteral("GOAM800101AB1");
  r.total = 1234.5;
  r.error = QStringLiteral("El servidor 127.0.0.1 no terminó de contestar a tiempo.");
  base->registrar_cfdi(r);
  DialogoGenerarFactura d(&madre, base.db(), id);
  EXPECT_FALSE(d.etiqueta_incierta->isHidden());
  EXPECT_FALSE(d.caja_forma_pago->isEnabled());
  capturar(d, "factura_orden_en_duda");
}

TEST_F(CapturaFacturas, AjustesDelPac) {
  configurar();
  DialogoFacturacion d(&madre, base.db());
  capturar(d, "ajustes_facturacion");
}

}  // namespace
