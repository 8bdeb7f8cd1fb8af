/*
 * Checks how windows are fitted to the screen, how a long label is shortened, and how money fields
 * select their contents. Several size tests pass a made-up monitor rectangle, so their numbers do
 * not depend on the real screen. The label and money tests show real windows and run the event
 * loop before looking, because resizing and selection settle there. CampoDeDinero prepares a form
 * with a plain field ahead of the money field, so that focus can come in by click or by Tab.
 */
#include <gtest/gtest.h>

#include "soporte/qt/impresion_qt.h"

#include <QApplication>
#include <QDoubleSpinBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>

#include "qt_ui/kit/campos_qt.h"
#include "qt_ui/kit/pantalla_qt.h"

using namespace bruvela;

namespace {

TEST(Pantalla, TamanoQueCabe) {
  const QRect monitor(0, 0, 1366, 728);  // 1366 × 768 sin la barra de tareas
  // The full width may be used, but 40 pixels of height are held back: 728 - 40 = 688.
  EXPECT_EQ(tamano_que_cabe_en(monitor, 1600, 900), std::make_pair(1366, 688));
  EXPECT_EQ(tamano_que_cabe_en(monitor, 800, 600), std::make_pair(800, 600));
  // Here 230 - 40 = 190 falls under the minimum height, so 200 is returned.
  EXPECT_EQ(tamano_que_cabe_en(QRect(0, 0, 1366, 230), 1600, 900).second, 200);
  auto [ancho, alto] = tamano_que_cabe(nullptr, 100, 100);  // la pantalla de pruebas es mayor
  EXPECT_EQ(ancho, 100);
  EXPECT_EQ(alto, 100);
}

TEST(Pantalla, UnDialogoQuePideDeMasCabe) {
  QDialog d;
  auto* grande = new QWidget(&d);
  // Through the layout, this child would force the dialog to at least 1755 × 933, larger than the
  // monitor. encajar_en has to overcome that minimum as well as the requested size.
  grande->setMinimumSize(1755, 933);
  auto* l = new QVBoxLayout(&d);
  l->addWidget(grande);
  d.resize(1800, 1000);
  encajar_en(&d, QRect(0, 0, 1366, 728));
  EXPECT_LE(d.width(), 1366);
  EXPECT_LE(d.height(), 688);
  EXPECT_EQ(d.maximumSize(), QSize(1366, 688));
  // Se puede hacer más chico.
  EXPECT_LE(d.minimumWidth(), 1366);
  // If the minimum stayed above the maximum, the dialog could not shrink to the size it was given.
  EXPECT_LE(d.minimumHeight(), 688);
  // Los pisos: aun en una pantalla diminuta, 320 × 240.
  QDialog chico;
  encajar_en(&chico, QRect(0, 0, 200, 100));
  EXPECT_EQ(chico.maximumSize(), QSize(320, 240));
}

TEST(Pantalla, DialogoQueCabeSeAjustaSoloLaPrimeraVez) {
  auto util = area_disponible();
  // The expectations are computed from the real screen, so without one the test stops here.
  ASSERT_TRUE(util);
  DialogoQueCabe d;
  d.resize(util->width() + 500, util->height() + 500);
  d.show();
  EXPECT_LE(d.width(), std::max(320, util->width()));
  EXPECT_LE(d.height(), std::max(240, util->height() - ALTO_DEL_MARCO));
  d.hide();
  // The first show may have left a maximum size. It is lifted so that the wider resize is not
  // clipped and the second show is what gets tested.
  d.setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
  d.resize(util->width() + 300, 300);
  d.show();
  EXPECT_EQ(d.width(), util->width() + 300);  // después manda el usuario
}

TEST(Pantalla, AreaConBarras) {
  // Created without a parent: the scroll area takes ownership of it, so deleting the area deletes
  // it too.
  auto* interior = new QWidget;
  std::unique_ptr<QScrollArea> a(area_con_barras(interior, false));
  EXPECT_EQ(a->widget(), interior);
  EXPECT_TRUE(a->widgetResizable());
  EXPECT_EQ(a->frameShape(), QFrame::NoFrame);
  EXPECT_EQ(a->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
  EXPECT_EQ(a->verticalScrollBarPolicy(), Qt::ScrollBarAsNeeded);
}

TEST(EtiquetaQueSeEncoge, RecortaConPuntosSuspensivos) {
  QWidget ventana;
  auto* fila = new QHBoxLayout(&ventana);
  // The tags are deliberate: as rich text they would vanish and turn into bold, while as plain
  // text they are shown and count towards the width.
  const QString nombre = QStringLiteral("Lavandería y Tintorería <b>La Burbuja Feliz</b> de la Colonia Centro");
  auto* e = new EtiquetaQueSeEncoge(nombre);
  fila->addWidget(e);
  ventana.resize(200, 40);
  ventana.show();
  EXPECT_EQ(e->textFormat(), Qt::PlainText);
  EXPECT_EQ(e->texto_completo(), nombre);
  EXPECT_TRUE(e->text().endsWith(QStringLiteral("…")));
  EXPECT_LT(e->text().size(), nombre.size());
  EXPECT_FALSE(e->toolTip().isEmpty());
  // The small minimum lets the layout squeeze the label. The preferred width is measured on the
  // full name plus 6 pixels, not on the shortened text, so the label can grow back when there is
  // room.
  EXPECT_EQ(e->minimumSizeHint().width(), 24);
  EXPECT_EQ(e->sizeHint().width(), e->fontMetrics().horizontalAdvance(nombre) + 6);
  const qsizetype angosto = e->text().size();
  ventana.resize(600, 40);
  QApplication::processEvents();
  EXPECT_GT(e->text().size(), angosto);  // al ensanchar se ve más
  // The extra 40 pixels leave room for the layout margins around the label, so the whole name
  // fits.
  ventana.resize(e->sizeHint().width() + 40, 40);
  QApplication::processEvents();
  EXPECT_EQ(e->text(), nombre);
  e->hide();
  e->setText(QStringLiteral("Otro nombre"));
  EXPECT_EQ(e->text(), QStringLiteral("Otro nombre"));  // oculta guarda el texto entero
}

// El campo de dinero en una ventana activa, con el filtro de seleccionar al enfocar.
class CampoDeDinero : public ::testing::Test {
 protected:
  void SetUp() override {
    // Called again before each test on the same application object, so it has to tolerate
    // repetition.
    que_las_cantidades_se_reemplacen(*qApp);
    auto* l = new QVBoxLayout(&ventana);
    otro = new QLineEdit(&ventana);
    campo = campo_dinero(&ventana);
    l->addWidget(otro);
    l->addWidget(campo);
    campo->setValue(1050);
    ventana.show();
    ventana.activateWindow();
    // An inactive window does not receive keyboard focus, and the tests depend on it. A failure
    // here skips the test body.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&ventana));
    // Focus starts outside the money field, so that entering it is part of each test.
    otro->setFocus();
  }
  // The spin box edits through an inner QLineEdit. Clicks, keys and the selection are looked at
  // there, not on the spin box itself.
  QLineEdit* linea() { return campo->findChild<QLineEdit*>(); }
  QWidget ventana;
  QLineEdit* otro = nullptr;
  QDoubleSpinBox* campo = nullptr;
};

// El campo deja la selección para la siguiente vuelta del bucle de eventos: se atiende una vez, sin
// esperar un tiempo.
void atender_lo_pendiente() { QCoreApplication::processEvents(); }

TEST_F(CampoDeDinero, UnClicYTeclearReemplaza) {
  EXPECT_EQ(campo->text(), QStringLiteral("$ 1,050.00"));
  // Clicking in the middle would normally just place the cursor there, and "110" would be inserted
  // into 1,050.00 instead of replacing it.
  QTest::mouseClick(linea(), Qt::LeftButton, {}, QPoint(linea()->width() / 2, linea()->height() / 2));
  atender_lo_pendiente();
  QTest::keyClicks(linea(), QStringLiteral("110"));
  EXPECT_DOUBLE_EQ(campo->value(), 110.0);
  // Otro clic con el foco ya adentro también selecciona todo.
  QTest::mouseClick(linea(), Qt::LeftButton, {}, QPoint(5, linea()->height() / 2));
  atender_lo_pendiente();
  QTest::keyClicks(linea(), QStringLiteral("7"));
  EXPECT_DOUBLE_EQ(campo->value(), 7.0);
}

TEST_F(CampoDeDinero, TabSeleccionaTodoYUnTramoArrastradoSeRespeta) {
  QTest::keyClick(otro, Qt::Key_Tab);
  atender_lo_pendiente();
  ASSERT_TRUE(campo->hasFocus());
  EXPECT_EQ(linea()->selectedText(), QStringLiteral("1,050.00"));  // todo menos el prefijo
  // "$ 1,050.00": la persona eligió solo los centavos y los reemplaza.
  linea()->setSelection(8, 2);
  // Only the release is sent, as at the end of a drag. The partial selection already there must
  // survive it.
  QTest::mouseRelease(linea(), Qt::LeftButton, {}, QPoint(5, 5));
  atender_lo_pendiente();
  EXPECT_EQ(linea()->selectedText(), QStringLiteral("00"));
  QTest::keyClicks(linea(), QStringLiteral("25"));
  EXPECT_DOUBLE_EQ(campo->value(), 1050.25);
}

TEST_F(CampoDeDinero, UnCampoDeSoloLecturaNoSeToca) {
  campo->setReadOnly(true);
  QTest::mouseClick(linea(), Qt::LeftButton, {}, QPoint(5, 5));
  atender_lo_pendiente();
  EXPECT_TRUE(linea()->selectedText().isEmpty());
  // Asking twice for the same application gives the same answer, which SetUp relies on.
  EXPECT_EQ(que_las_cantidades_se_reemplacen(*qApp), que_las_cantidades_se_reemplacen(*qApp));
}

}  // namespace
