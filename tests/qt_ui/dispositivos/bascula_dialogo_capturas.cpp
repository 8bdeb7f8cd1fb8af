// Deja en la carpeta de capturas el diálogo de la báscula mostrando un peso estable leído de una
// pseudo-terminal, para que una persona lo mire; aquí se revisa lo que se puede medir.

#include <gtest/gtest.h>

#include "soporte/qt/impresion_qt.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include "nucleo/database.h"
#include "qt_ui/dispositivos/bascula_qt.h"
#include "qt_ui/kit/estilos_qt.h"
#include "soporte/bascula_pty.h"
#include "soporte/base_temporal.h"
#include "soporte/qt/arranque_qt.h"

using namespace bruvela;

namespace {

TEST(CapturasDialogos, BasculaConPesoEstable) {
  pruebas::BaseTemporal base;
  pruebas::BasculaPty pty;
  pty.transmitir("ST,GS,    4.350kg\r\n");
  base->set_config("bascula_activa", "1");
  base->set_config("bascula_puerto", pty.ruta());
  base->set_config("bascula_paso_kg", "0.5");
  base->set_config("bascula_redondeo_arriba", "1");
  AccesoBascula a;
  a.puertos = [&pty] { return std::vector<std::pair<QString, QString>>{{pty.ruta(), QStringLiteral("Báscula")}}; };
  QWidget ventana;
  ventana.setStyleSheet(hoja(false));
  DialogoBascula d(&ventana, base.db(), a);
  d.show();
  QApplication::processEvents();
  d.iniciar_prueba();
  auto* peso = d.findChild<QLabel*>(QStringLiteral("peso"));
  ASSERT_TRUE(peso);
  ASSERT_TRUE(QTest::qWaitFor([&] { return peso->text() == QStringLiteral("4.350 kg  ✓ estable"); }, 5000))
      << peso->text().toStdString();
  QApplication::processEvents();
  const QString ruta = QDir(pruebas::carpeta_de_capturas()).filePath(QStringLiteral("bascula_estable.png"));
  ASSERT_TRUE(d.grab().save(ruta)) << ruta.toStdString();
  d.detener_prueba();

  QImage img(ruta);
  ASSERT_FALSE(img.isNull());
  // El peso estable va en verde.
  const qreal r = img.devicePixelRatio();
  const QRect caja(peso->mapTo(&d, QPoint(0, 0)), peso->size());
  int verdes = 0;
  for (int y = caja.top(); y < caja.bottom(); ++y)
    for (int x = caja.left(); x < caja.right(); ++x)
      if (img.pixelColor(int(x * r), int(y * r)).rgb() == QColor(EXITO).rgb()) ++verdes;
  EXPECT_GT(verdes, 30);
  d.hide();
}

}  // namespace
