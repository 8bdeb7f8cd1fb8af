// Deja en la carpeta de capturas el diálogo de ajustes del ticket con su vista previa, para que
// una persona lo mire; aquí se revisa lo que se puede medir.

#include <gtest/gtest.h>

#include "soporte/qt/impresion_qt.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>

#include "nucleo/database.h"
#include "qt_ui/dispositivos/ticket_config_qt.h"
#include "qt_ui/kit/estilos_qt.h"
#include "soporte/base_temporal.h"
#include "soporte/qt/arranque_qt.h"

using namespace bruvela;

namespace {

// Draws a white letter on a blue disc with transparent corners, saves it as PNG in the given
// folder and returns its path. The blue matters: #1565c0 is red 21, green 101, blue 192, which the
// pixel count at the end of the test recognises.
QString logo_de_muestra(const QString& carpeta) {
  QImage img(240, 240, QImage::Format_ARGB32);
  img.fill(Qt::transparent);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  p.setBrush(QColor("#1565c0"));
  p.setPen(Qt::NoPen);
  p.drawEllipse(10, 10, 220, 220);
  p.setPen(Qt::white);
  QFont f = p.font();
  f.setPixelSize(150);
  f.setBold(true);
  p.setFont(f);
  p.drawText(img.rect(), Qt::AlignCenter, QStringLiteral("B"));
  // Painting has to be finished before the image is saved.
  p.end();
  const QString ruta = QDir(carpeta).filePath(QStringLiteral("logo.png"));
  img.save(ruta);
  return ruta;
}

TEST(CapturasDialogos, AjustesDelTicketConVistaPrevia) {
  pruebas::BaseTemporal base;
  base->set_config("nombre_farmacia", QStringLiteral("Lavandería Bruvela"));
  base->set_config("logo_path", logo_de_muestra(base.carpeta()));
  base->set_config("ticket_config", QStringLiteral(R"({"campos_extra": [
      {"texto": "RFC LBR260830AB1", "posicion": "arriba"},
      {"texto": "Av. Juárez 120, Centro", "posicion": "final"},
      {"texto": "Síguenos en Facebook", "posicion": "final"}]})"));
  // Declared before the dialog so that it is destroyed after it; a parent destroyed first would
  // try to delete a child living on the stack. The dialog also takes its style sheet from here.
  QWidget ventana;
  ventana.setStyleSheet(hoja(false));
  DialogoConfigTicket d(&ventana, base.db());
  d.show();
  // Lets pending layout and paint events run before the capture.
  QApplication::processEvents();
  const QString ruta = QDir(pruebas::carpeta_de_capturas()).filePath(QStringLiteral("ajustes_ticket.png"));
  ASSERT_TRUE(d.grab().save(ruta)) << ruta.toStdString();

  QImage img(ruta);
  ASSERT_FALSE(img.isNull());
  const qreal r = img.devicePixelRatio();
  auto* caja = d.findChild<QScrollArea*>();
  auto* vista = d.findChild<QLabel*>("vista_ticket");
  ASSERT_TRUE(caja && vista && !vista->pixmap().isNull());
  // La caja mide lo fijado y adentro hay papel blanco con tinta.
  EXPECT_EQ(caja->size(), QSize(430, 520));
  const QRect papel(vista->mapTo(&d, QPoint(0, 0)), vista->size());
  int blancos = 0, tinta = 0;
  // The label can be taller than the scroll area, so the loop stops at the visible bottom edge.
  // Steps of 2 both ways sample one pixel in four.
  for (int y = papel.top(); y < std::min(papel.bottom(), caja->mapTo(&d, QPoint(0, 520)).y()); y += 2)
    for (int x = papel.left(); x < papel.right(); x += 2) {
      const QColor c = img.pixelColor(int(x * r), int(y * r));
      // Intermediate greys, such as smoothed letter edges, count as neither paper nor ink.
      if (c.lightness() > 250) ++blancos;
      if (c.lightness() < 80) ++tinta;
    }
  EXPECT_GT(blancos, 10000);
  EXPECT_GT(tinta, 200);
  // El logo azul del negocio sale arriba del ticket.
  int azules = 0;
  // Looks at every pixel of the top 160 rows. White paper fails on red (255) and black ink on blue
  // (0), so neither adds to the count.
  for (int y = papel.top(); y < papel.top() + 160; ++y)
    for (int x = papel.left(); x < papel.right(); ++x)
      if (img.pixelColor(int(x * r), int(y * r)).blue() > 150 && img.pixelColor(int(x * r), int(y * r)).red() < 80)
        ++azules;
  EXPECT_GT(azules, 500);
  d.hide();
}

}  // namespace
