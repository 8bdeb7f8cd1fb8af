// Deja en la carpeta de capturas la depuración y el borrado del historial con datos de muestra, para
// que una persona los mire; aquí se revisa que quepan en 1366 × 768 y que nada se recorte.

#include <gtest/gtest.h>

#include "soporte/qt/impresion_qt.h"

#include <QApplication>
#include <QLineEdit>

#include "../personas/recortes.h"
#include "mantenimiento_comun.h"
#include "nucleo/conexion.h"
#include "qt_ui/kit/dialogos_qt.h"
#include "qt_ui/kit/estilos_qt.h"
#include "qt_ui/kit/pantalla_qt.h"
#include "qt_ui/mantenimiento/borrar_historial_qt.h"
#include "qt_ui/mantenimiento/depurar_qt.h"
#include "qt_ui/mantenimiento/mantenimiento_qt.h"
#include "soporte/archivos_danados.h"
#include "soporte/qt/arranque_qt.h"
#include "soporte/qt/recortes_qt.h"

using namespace bruvela;

namespace {

// Renders the maintenance dialogs and the two import questions to PNG files, failing when a window
// is wider than 1366, taller than 768 minus ALTO_DEL_MARCO, or has clipped text. All pictures go
// through guardar, which shows the widget first so that the grab and the measurements come from
// the same laid-out window. The first test keeps adding rows to one database between dialogs, so
// the order of inserts and captures decides what each picture shows. The second records the
// questions of a real import and redraws them as message boxes.
void guardar(QWidget& w, const char* nombre) {
  pruebas::mostrar_en_1366(w);
  const QString ruta = QDir(pruebas::carpeta_de_capturas()).filePath(QString::fromLatin1(nombre));
  EXPECT_TRUE(w.grab().save(ruta)) << ruta.toStdString();
  EXPECT_LE(w.width(), 1366);
  EXPECT_LE(w.height(), 768 - ALTO_DEL_MARCO);
  EXPECT_EQ(pruebas::textos_recortados(w), QStringList()) << nombre;
  EXPECT_EQ(pruebas::etiquetas_recortadas(w), QStringList()) << nombre;
}

class CapturasMantenimiento : public pruebas::ConCarpetaDelPrograma {};

TEST_F(CapturasMantenimiento, DepurarYEmpezarDeCero) {
  base->cargar_bd_ejemplo();
  pruebas::llenar_auditoria(base.ruta(), 300);
  // The folders must exist before the writes below: opening a file with QFile doesn't create its
  // directory, and escribir asserts that the open works.
  for (const QString& c : {rutas::RESPALDOS_DIR(), rutas::TICKETS_DIR(), rutas::REPORTES_DIR()}) QDir().mkpath(c);
  for (int i = 0; i < 6; ++i)
    pruebas::escribir(
        QDir(rutas::RESPALDOS_DIR()).filePath(QStringLiteral("bruvela_respaldo_2026080%1_090000.db").arg(i)),
        QByteArray(700000, 'r'));
  // The number is padded to six digits, so the names run from ticket_000000.png to
  // ticket_000013.png, 560,000 bytes in total.
  for (int i = 0; i < 14; ++i)
    pruebas::escribir(
        QDir(rutas::TICKETS_DIR()).filePath(QStringLiteral("ticket_%1.png").arg(i, 6, 10, QLatin1Char('0'))),
        QByteArray(40000, 't'));
  pruebas::escribir(QDir(rutas::REPORTES_DIR()).filePath(QStringLiteral("reporte_ventas.pdf")), QByteArray(90000, 'p'));

  QWidget ventana;
  // Qt style sheets cascade to children, so the dialogs get the light theme by having this widget
  // as parent.
  ventana.setStyleSheet(hoja(false));
  DialogoDepurar depurar(&ventana, base.db());
  guardar(depurar, "mantenimiento_depurar.png");

  for (int i = 0; i < 12; ++i) {
    base->conn().ejecutar(
        "INSERT INTO ventas (fecha, total, costo_total, metodo_pago) VALUES ('2026-08-20 10:00:00', 80, 30, "
        "'Efectivo')");
    // ultimo_id is evaluated before this insert runs, so it still holds the id of the sale just
    // added.
    base->conn().ejecutar(
        "INSERT INTO venta_detalle (venta_id, nombre_producto, cantidad, precio_unitario, costo_unitario, subtotal) "
        "VALUES (?, 'Lavado por kilo', 1, 80, 30, 80)",
        {static_cast<long long>(base->conn().ultimo_id())});
  }
  base->conn().ejecutar("INSERT INTO abonos (venta_id, fecha, monto) VALUES (1, '2026-08-21 10:00:00', 40)");
  base->conn().ejecutar(
      "INSERT INTO cfdis (venta_id, fecha, estado, receptor_rfc, receptor_nombre, total) VALUES "
      "(1, '2026-08-20 10:00:00', 'timbrada', 'XAXX010101000', 'Público', 80)");
  {
    // The block destroys this dialog before the shift is opened. The word is only typed and no
    // button is pressed, so the rows stay for the next picture.
    DialogoBorrarHistorial sin_turno(&ventana, base.db());
    sin_turno.confirmacion()->setText(QStringLiteral("BORRAR"));
    guardar(sin_turno, "mantenimiento_borrar_historial.png");
  }
  base->abrir_turno(QStringLiteral("admin"), 500);
  DialogoBorrarHistorial con_turno(&ventana, base.db());
  guardar(con_turno, "mantenimiento_borrar_historial_turno_abierto.png");

  pruebas::BaseTemporal vacia;
  DialogoBorrarHistorial en_cero(&ventana, vacia.db());
  guardar(en_cero, "mantenimiento_borrar_historial_en_cero.png");
}

// Las dos preguntas de una importación con referencias rotas, como se verían.
TEST_F(CapturasMantenimiento, LasPreguntasDeImportar) {
  const QString elegido = base.carpeta() + QStringLiteral("/sucursal.db");
  {
    // The block closes this database before the raw connection below opens the same file.
    Database otra(elegido);
    otra.crear_empleado(QStringLiteral("zoe"), QStringLiteral("clave9"), QStringLiteral("Zoe Ruiz Paz"), true);
  }
  {
    Conexion c(elegido);
    c.ejecutar_guion("PRAGMA foreign_keys = OFF; ALTER TABLE clientes ADD COLUMN apodo TEXT;");
    for (int i = 0; i < 14; ++i)
      c.ejecutar("INSERT INTO abonos (venta_id, fecha, monto) VALUES (?, '2026-08-01 10:00:00', 50)", {900 + i});
  }
  std::vector<MensajeRegistrado> preguntas;
  {
    Silenciar s(false);
    s.elegir_archivo(elegido);
    // Yes to the first question and no to the second, so the import stops there and returns false.
    s.responder(true).responder(false);
    EXPECT_FALSE(importar_bd(nullptr, base.db()));
    for (const MensajeRegistrado& m : s.mensajes())
      if (m.tipo == TIPO_PREGUNTA) preguntas.push_back(m);
  }
  // It has to be an assertion that stops the test: the loop below indexes nombres, which has two
  // entries.
  ASSERT_EQ(preguntas.size(), 2u);
  QWidget ventana;
  ventana.setStyleSheet(hoja(false));
  const char* nombres[] = {"mantenimiento_importar_confirmar.png", "mantenimiento_importar_revisar.png"};
  for (std::size_t i = 0; i < preguntas.size(); ++i) {
    auto caja = armar_caja(TIPO_PREGUNTA, preguntas[i].titulo, preguntas[i].texto, &ventana,
                           QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
    guardar(*caja, nombres[i]);
  }
}

}  // namespace
