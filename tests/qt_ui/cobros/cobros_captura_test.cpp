// Deja en la carpeta de capturas la espera del cobro, los ajustes de la terminal con cada proveedor y
// la bitácora con huérfanos, para que una persona los mire; aquí se revisa que quepan y que ningún
// texto quede recortado.

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QTableView>

#include "nucleo/database.h"
#include "nucleo/registros.h"
#include "qt_ui/cobros/cobros_prueba.h"
#include "qt_ui/cobros/cobros_terminal_qt.h"
#include "qt_ui/cobros/terminal_qt.h"
#include "qt_ui/kit/estilos_qt.h"
#include "qt_ui/kit/pantalla_qt.h"
#include "soporte/qt/arranque_qt.h"

using namespace bruvela;

namespace {

// Renders the charge dialogs with fixed data, measures them and saves a PNG of each state. The
// fixture adds a styled parent widget to the temporary database and local provider; each test
// builds its dialog under that parent, sets the state to show and hands it to capturar. That
// helper first shows the widget and runs pending events, because sizes are only settled after
// layout, then compares the visible labels and buttons with the room they got, and finally writes
// the image and reads it back.
void capturar(QWidget& w, const char* nombre) {
  w.show();
  QApplication::processEvents();
  EXPECT_LE(w.width(), 1366) << nombre;
  EXPECT_LE(w.height(), 768 - ALTO_DEL_MARCO) << nombre;
  for (QLabel* l : w.findChildren<QLabel*>()) {
    if (!l->isVisible() || l->text().isEmpty()) continue;
    // A wrapping label adapts to a narrow width, so what can cut it is height: text that needs 48
    // pixels at the label's current width fails if the label got 32. Without wrapping, the width
    // decides.
    if (l->wordWrap())
      EXPECT_GE(l->height(), l->heightForWidth(l->width())) << nombre << ": " << l->text().toStdString();
    else
      EXPECT_LE(l->sizeHint().width(), l->width()) << nombre << ": " << l->text().toStdString();
  }
  for (QPushButton* b : w.findChildren<QPushButton*>())
    if (b->isVisible()) EXPECT_LE(b->sizeHint().width(), b->width()) << nombre << ": " << b->text().toStdString();
  const QString ruta = QDir(pruebas::carpeta_de_capturas()).filePath(QString::fromUtf8(nombre) + ".png");
  // A failed save leaves only capturar; the calling test goes on with its next step.
  ASSERT_TRUE(w.grab().save(ruta)) << ruta.toStdString();
  EXPECT_FALSE(QImage(ruta).isNull());
}

class CapturaCobros : public pruebas::ConTerminal {
 protected:
  QWidget madre;
  void SetUp() override {
    pruebas::ConTerminal::SetUp();
    // Style sheets reach child widgets, so a dialog built with madre as parent is measured and
    // drawn with this one.
    madre.setStyleSheet(hoja(false));
  }
};

TEST_F(CapturaCobros, EsperandoPago) {
  DialogoEsperandoCobro d(&madre, PROVEEDOR_MERCADOPAGO, QStringLiteral("APP_USR-1"), QStringLiteral("ORD1"), 1234.5,
                          terminal::Destino{.url_base = proveedor.url()});
  d.ms_entre_consultas = 600000;  // la captura no consulta
  capturar(d, "cobro_esperando");
  EXPECT_GE(d.width(), 430);
  d.etiqueta_estado->setText(QStringLiteral("El cliente puede pagar ahora en la terminal..."));
  capturar(d, "cobro_esperando_en_terminal");
}

TEST_F(CapturaCobros, AjustesDeCadaProveedor) {
  guardar_terminal(Json{{"proveedor", "mercadopago"},
                        {"mp_access_token", "APP_USR-1234"},
                        {"mp_terminal_id", "PAX_A910__SMARTPOS1234"},
                        {"stripe_secret_key", "sk_test_1"},
                        {"stripe_location_id", "tml_FQ2b"},
                        {"stripe_reader_id", "tmr_Fb7e"}});
  DialogoTerminal d(&madre, base.db());
  d.etiqueta_estado->setText(QStringLiteral("Encontradas: PAX_A910__SMARTPOS1234 (PDV)"));
  capturar(d, "ajustes_terminal_mercadopago");
  EXPECT_GE(d.width(), 680);
  d.caja_proveedor->setCurrentIndex(d.caja_proveedor->findData(PROVEEDOR_STRIPE));
  d.etiqueta_estado->setText(QStringLiteral("Lector registrado: tmr_Fb7e"));
  capturar(d, "ajustes_terminal_stripe");

  DialogoCrearLocationStripe f(&madre, QStringLiteral("sk_test_1"), terminal::Destino{.url_base = proveedor.url()});
  capturar(f, "ajustes_terminal_nueva_ubicacion");
}

TEST_F(CapturaCobros, BitacoraConHuerfanos) {
  const char* estados[] = {"aprobado", "rechazado", "cancelado_por_usuario",
                           "aprobado", "error",     "cancelacion_incierta"};
  double monto = 180;
  for (const char* e : estados) {
    CobroTerminal c;
    c.estado = QString::fromUtf8(e);
    c.proveedor = QStringLiteral("mercadopago");
    c.monto = monto;
    c.empleado_usuario = QStringLiteral("ana");
    base->registrar_cobro_terminal(c);
    // The six rows run from 180 to 180 + 5 × 1050.25 = 5431.25, so the widths are checked with
    // short and longer amounts.
    monto += 1050.25;
  }
  DialogoCobrosTerminal d(&madre, base.db());
  d.show();
  // La pantalla de pruebas mide 800 × 600: el diálogo se encaja como en un monitor de 1366 × 768.
  d.setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
  encajar_en(&d, QRect(0, 0, 1366, 728));
  d.resize(940, 580);
  capturar(d, "cobros_terminal");
  // Showing the dialog again lets its layout run, and a minimum size above 940 × 580 would have
  // enlarged it.
  EXPECT_EQ(d.size(), QSize(940, 580));
  const auto* m = d.modelo;
  for (int fila = 0; fila < m->rowCount(); ++fila)
    for (int col = 0; col < m->columnCount(); ++col) {
      const QString t = m->data(m->index(fila, col)).toString();
      // The margin is 8 pixels: a text 92 wide needs a column of at least 100.
      EXPECT_LE(d.tabla->fontMetrics().horizontalAdvance(t) + 8, d.tabla->columnWidth(col)) << t.toStdString();
    }
  EXPECT_FALSE(d.aviso->isHidden());
}

}  // namespace
