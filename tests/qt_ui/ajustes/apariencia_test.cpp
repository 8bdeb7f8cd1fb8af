/*
 * Drives the appearance dialog as a user would, then checks what was stored and what was applied.
 * Silenciar stands in for the user: it supplies the colour and runs a function on the dialog when
 * ejecutar opens it. A second test shows the dialog at screen size and looks for clipped text.
 */
#include <gtest/gtest.h>

#include "soporte/qt/impresion_qt.h"

#include <QComboBox>
#include <QDir>
#include <QPushButton>

#include "qt_ui/ajustes/apariencia_qt.h"
#include "qt_ui/kit/dialogos_qt.h"
#include "qt_ui/kit/estilos_qt.h"
#include "soporte/base_temporal.h"
#include "soporte/qt/arranque_qt.h"
#include "soporte/qt/recortes_qt.h"

using namespace bruvela;

namespace {

// Un diálogo del kit de punta a punta por la costura: elegir colores, guardar y aplicar.
TEST(Apariencia, FlujoCompletoPorLaCostura) {
  pruebas::BaseTemporal base;
  // A stored key that matches no font makes the dialog fall back to its first choice, and saving
  // then replaces the bad key with "segoe".
  base->set_config("fuente_sistema", QStringLiteral("no-existe"));
  DialogoApariencia d(nullptr, base.db());
  Silenciar s;
  // Prepared before the dialog runs. The colour goes in as #FF8800 and is stored in lower case as
  // #ff8800.
  s.elegir_color(QStringLiteral("#FF8800"));
  // Nothing in this function runs here; it waits until ejecutar opens the dialog, and its return
  // value becomes the dialog's result.
  s.con_dialogo([](QDialog& dlg) {
    auto* a = static_cast<DialogoApariencia*>(&dlg);
    auto combos = dlg.findChildren<QComboBox*>();
    EXPECT_EQ(combos.size(), 3);
    EXPECT_EQ(a->elecciones().fuente_sistema, QStringLiteral("segoe"));  // clave desconocida: la primera
    // The lists are told apart by position: 0 is the table header and 1 the row striping, so
    // reordering them in the dialog breaks these lines.
    combos[0]->setCurrentIndex(combos[0]->findData(QStringLiteral("marino")));
    combos[1]->setCurrentIndex(combos[1]->findData(QStringLiteral("plano")));
    for (auto* b : dlg.findChildren<QPushButton*>())
      if (b->text() == QStringLiteral("Elegir color…")) b->click();
    for (auto* b : dlg.findChildren<QPushButton*>())
      if (b->text() == QStringLiteral("Guardar")) b->click();
    return dlg.result();
  });
  EXPECT_EQ(ejecutar(d), QDialog::Accepted);
  EXPECT_TRUE(d.guardado);
  EXPECT_EQ(s.pedidos(), QStringList{"Color de la Caja"});
  EXPECT_EQ(base->get_config("color_encabezado_tabla"), QStringLiteral("marino"));
  EXPECT_EQ(base->get_config("estilo_zebra_tabla"), QStringLiteral("plano"));
  EXPECT_EQ(base->get_config("fuente_sistema"), QStringLiteral("segoe"));
  EXPECT_EQ(base->get_config("color_ventas_fondo"), QStringLiteral("#ff8800"));
  // These functions receive neither dialog nor database, so they read shared state that saving has
  // already updated.
  EXPECT_EQ(ENCABEZADO_TABLA(), QStringLiteral("#2c3e50"));  // aplicado al guardar
  EXPECT_EQ(ZEBRA(), QStringLiteral("#ffffff"));

  DialogoApariencia otra(nullptr, base.db());
  // Restoring changes only the choices held by this dialog; the database keeps #ff8800 until
  // something saves.
  otra.restaurar_de_fabrica();
  EXPECT_EQ(otra.elecciones().color_encabezado_tabla, QStringLiteral("gris"));
  EXPECT_EQ(otra.elecciones().color_ventas_fondo, QStringLiteral("#ffb74d"));
  EXPECT_EQ(base->get_config("color_ventas_fondo"), QStringLiteral("#ff8800"));  // sin guardar
  aplicar_apariencia();
}

}  // namespace

// Como se ve en una pantalla de 1366 × 768: las listas con su alto y su flecha, las ayudas enteras.
TEST(Apariencia, CapturaSinTextosCortados) {
  pruebas::BaseTemporal base;
  QWidget ventana;
  ventana.setStyleSheet(hoja(false));
  DialogoApariencia d(&ventana, base.db());
  pruebas::mostrar_en_1366(d);
  EXPECT_EQ(pruebas::etiquetas_recortadas(d), QStringList());
  for (auto* c : d.findChildren<QComboBox*>()) {
    EXPECT_GE(c->height(), c->sizeHint().height());
    EXPECT_GE(c->height(), 30);
  }
  const QString ruta = QDir(pruebas::carpeta_de_capturas()).filePath(QStringLiteral("apariencia.png"));
  EXPECT_TRUE(d.grab().save(ruta)) << ruta.toStdString();
}
