// Deja en la carpeta de capturas las páginas de tickets, auditoría y entradas y salidas con datos de
// muestra, al tamaño de una pantalla de mostrador, para que una persona las mire.

#include <gtest/gtest.h>

#include "soporte/qt/impresion_qt.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QPushButton>

#include "nucleo/database.h"
#include "qt_ui/kit/estilos_qt.h"
#include "qt_ui/reportes/auditoria_qt.h"
#include "qt_ui/reportes/historial_qt.h"
#include "qt_ui/reportes/movimientos_qt.h"
#include "soporte/base_temporal.h"
#include "soporte/qt/arranque_qt.h"

using namespace bruvela;

namespace {

void capturar(QWidget& w, const QString& nombre) {
  // El riel ocupa su parte de los 1366: la página tiene lo demás.
  w.setStyleSheet(hoja(false));
  w.resize(1126, 700);
  w.show();
  QApplication::processEvents();
  const QString ruta = QDir(pruebas::carpeta_de_capturas()).filePath(nombre);
  EXPECT_TRUE(w.grab().toImage().save(ruta)) << ruta.toStdString();
  // Ningún botón queda más angosto que su texto.
  for (QPushButton* b : w.findChildren<QPushButton*>())
    if (b->isVisibleTo(&w)) EXPECT_GE(b->width(), b->sizeHint().width()) << b->text().toStdString();
}

}  // namespace

TEST(CapturasHistorial, TicketsAuditoriaYMovimientosConDatosDeMuestra) {
  pruebas::BaseTemporal base;
  base->cargar_bd_ejemplo();
  base->registrar_movimiento_caja(QStringLiteral("SALIDA"), 200, QStringLiteral("Compra de garrafones"),
                                  QStringLiteral("admin"));
  TabHistorial historial(base.db());
  historial.refrescar();
  capturar(historial, QStringLiteral("pagina_tickets.png"));
  TabAuditoria auditoria(base.db());
  auditoria.refrescar();
  capturar(auditoria, QStringLiteral("pagina_auditoria.png"));
  TabMovimientos movimientos(base.db());
  movimientos.refrescar();
  capturar(movimientos, QStringLiteral("pagina_movimientos.png"));
}
