// Empezar de cero: lo que cuenta, cuándo deja borrar y lo que queda después (y si el respaldo falla).

#include <gtest/gtest.h>

#include <QTest>

#include "soporte/qt/impresion_qt.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "mantenimiento_comun.h"
#include "nucleo/respaldos.h"
#include "qt_ui/kit/dialogos_qt.h"
#include "qt_ui/kit/estilos_qt.h"
#include "qt_ui/mantenimiento/borrar_historial_qt.h"

using namespace bruvela;

namespace {

using pruebas::contar_filas;
using pruebas::escribir;
using pruebas::nombres_en;

// Tests in this fixture start from a database with no movements and add the rows they need through
// the two helpers below. The helpers insert with plain SQL, so the counts depend only on the rows
// written here.
class BorrarHistorial : public pruebas::ConCarpetaDelPrograma {
 protected:
  // Cinco ventas de contado con nueve renglones en total, y nada más.
  void cinco_ventas() {
    for (int i = 0; i < 5; ++i) {
      base->conn().ejecutar(
          "INSERT INTO ventas (fecha, total, costo_total, metodo_pago) VALUES ('2026-08-20 10:00:00', 50, 20, "
          "'Efectivo')");
      // Taken before the detail rows go in, so every line of a sale carries the sale's id and not
      // the id of a previously inserted line.
      const auto venta = base->conn().ultimo_id();
      // The first four sales get two lines and the last gets one: 4 × 2 + 1 = 9. With the 5 sales
      // that makes the 14 records the tests expect.
      for (int r = 0; r < (i < 4 ? 2 : 1); ++r)
        base->conn().ejecutar(
            "INSERT INTO venta_detalle (venta_id, nombre_producto, cantidad, precio_unitario, costo_unitario, "
            "subtotal) VALUES (?, 'Jabón', 1, 25, 10, 25)",
            {static_cast<long long>(venta)});
    }
  }
  // Adds stamped invoices first and failed ones after them, so facturas(0, 2) writes two 'error'
  // rows. They all hang from the sale with the lowest id, so cinco_ventas() has to run first or
  // that subquery yields NULL.
  void facturas(int timbradas, int fallidas) {
    for (int i = 0; i < timbradas + fallidas; ++i)
      base->conn().ejecutar(
          "INSERT INTO cfdis (venta_id, fecha, estado, receptor_rfc, receptor_nombre, total) VALUES "
          "((SELECT MIN(id) FROM ventas), '2026-08-20 10:00:00', ?, 'XAXX010101000', 'Público', 50)",
          {i < timbradas ? QStringLiteral("timbrada") : QStringLiteral("error")});
  }
};

TEST_F(BorrarHistorial, CuentaCadaTablaConSuRenglonYElTotalSuma) {
  cinco_ventas();
  {
    DialogoBorrarHistorial d(nullptr, base.db());
    // Only tables that have rows get a line: payments and returns are empty here and do not
    // appear. Labels fill the left side and numbers are right-aligned, with the rule and the total
    // below them.
    EXPECT_EQ(d.conteo()->text(), QStringLiteral("Ventas                          5\n"
                                                 "Renglones de venta              9\n"
                                                 "                           ——————\n"
                                                 "TOTAL                          14"));
    EXPECT_EQ(d.total(), 14);
    EXPECT_FALSE(d.avisos()->parentWidget()->isVisibleTo(&d));  // sin turno ni facturas, sin avisos
  }
  // Con abonos y un acento en la etiqueta: cada renglón mide lo mismo en caracteres y suman el TOTAL.
  base->conn().ejecutar(
      "INSERT INTO abonos (venta_id, fecha, monto) VALUES ((SELECT MIN(id) FROM ventas), '2026-08-21 10:00:00', 10)");
  base->conn().ejecutar(
      "INSERT INTO devoluciones (venta_id, fecha, motivo, monto_total) VALUES ((SELECT MIN(id) FROM ventas), "
      "'2026-08-21 10:00:00', 'Roto', 25)");
  base->conn().ejecutar(
      "INSERT INTO devolucion_detalle (devolucion_id, nombre_producto, cantidad, precio_unitario, subtotal) "
      "VALUES ((SELECT MIN(id) FROM devoluciones), 'Jabón', 1, 25, 25)");
  // One payment, one return and one return line were added, so the total goes from 14 to 17. A new
  // dialog is built to count them.
  DialogoBorrarHistorial d(nullptr, base.db());
  const QStringList renglones = d.conteo()->text().split(QLatin1Char('\n'));
  long long suma = 0;
  for (const QString& r : renglones) {
    // QString::size() counts the "ó" of "devolución" as one unit, while UTF-8 uses two bytes for
    // it. Padding computed in bytes would leave that line one character short and break the
    // column.
    EXPECT_EQ(r.size(), 33) << r.toStdString();
    // The total and the rule above it are skipped, otherwise the sum would count everything twice.
    // The number sits in the last 6 of the 33 characters, which is why the text is cut at 27.
    if (!r.startsWith(QStringLiteral("TOTAL")) && !r.endsWith(QStringLiteral("——————")))
      suma += r.mid(27).trimmed().toLongLong();
  }
  EXPECT_TRUE(renglones.contains(QStringLiteral("Abonos de órdenes               1")));
  EXPECT_TRUE(renglones.contains(QStringLiteral("Renglones de devolución         1")));
  EXPECT_EQ(suma, d.total());
  EXPECT_EQ(renglones.last(), QStringLiteral("TOTAL                          17"));
}

// Three conditions must hold together for the button to be enabled: the right word, at least one
// record to delete and no open shift. Each part of the test breaks one of them while keeping the
// other two.
TEST_F(BorrarHistorial, ElBotonPideLaPalabraAlgoQueBorrarYNingunTurnoAbierto) {
  struct Caso {
    const char* tecleado;
    bool vivo;
  };
  // Case and surrounding spaces do not matter, but the whole text must be the word: a missing
  // letter or an extra word keeps the button off.
  const Caso casos[] = {{"BORRAR", true}, {"  borrar  ", true}, {"Borrar", true},
                        {"BORRA", false}, {"BORRAR YA", false}, {"", false}};
  {
    DialogoBorrarHistorial vacio(nullptr, base.db());
    EXPECT_EQ(vacio.conteo()->text(),
              QStringLiteral("No hay ningún movimiento registrado: el sistema ya está en cero."));
    // The word is correct and no shift is open, so only the zero count can be keeping the button
    // disabled.
    vacio.confirmacion()->setText(QStringLiteral("BORRAR"));
    EXPECT_FALSE(vacio.boton_borrar()->isEnabled());
  }
  cinco_ventas();
  DialogoBorrarHistorial d(nullptr, base.db());
  // Al abrir, lo que se teclea va a la palabra, no a la casilla del stock.
  d.show();
  EXPECT_EQ(d.focusWidget(), d.confirmacion());
  // The keys go to whichever widget has the focus, as they would for a user, instead of being set
  // directly on the field.
  QTest::keyClicks(d.focusWidget(), QStringLiteral("BORRAR"));
  EXPECT_TRUE(d.boton_borrar()->isEnabled());
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.tecleado);
    d.confirmacion()->setText(QString::fromUtf8(c.tecleado));
    EXPECT_EQ(d.boton_borrar()->isEnabled(), c.vivo);
    // The danger style comes and goes with the enabled state, so a disabled button never looks
    // ready to delete.
    EXPECT_EQ(d.boton_borrar()->styleSheet().contains(PELIGRO), c.vivo);
  }
  // Un turno abierto mientras el diálogo está abierto lo apaga en la tecla siguiente, escriba lo que escriba.
  const auto turno = base->abrir_turno(QStringLiteral("ana"), 0);
  // The trailing space is deliberate: the word still counts as valid, so the open shift is the
  // only reason for the button to be off. It also makes the next setText a real change, since
  // QLineEdit emits textChanged only when the text differs.
  d.confirmacion()->setText(QStringLiteral("BORRAR "));
  EXPECT_FALSE(d.boton_borrar()->isEnabled());
  base->cerrar_turno(turno, 0);
  d.confirmacion()->setText(QStringLiteral("BORRAR"));
  EXPECT_TRUE(d.boton_borrar()->isEnabled());
}

TEST_F(BorrarHistorial, AvisaDelTurnoYSoloDeLasFacturasTimbradas) {
  cinco_ventas();
  facturas(0, 2);
  {
    DialogoBorrarHistorial d(nullptr, base.db());
    // Failed invoices alone raise no warning. isVisibleTo answers whether the box would be seen if
    // the dialog were shown, so the test needs no show().
    EXPECT_FALSE(d.avisos()->parentWidget()->isVisibleTo(&d));
  }
  // There are now five invoices, three stamped and two failed, and the warning below must say 3.
  facturas(3, 0);
  base->abrir_turno(QStringLiteral("ana"), 0);
  DialogoBorrarHistorial d(nullptr, base.db());
  EXPECT_TRUE(d.avisos()->parentWidget()->isVisibleTo(&d));
  const QStringList avisos = d.avisos()->text().split(QLatin1Char('\n'));
  // One warning per line, the shift first and the invoices second.
  ASSERT_EQ(avisos.size(), 2);
  EXPECT_EQ(avisos[0], QStringLiteral("· Hay un turno de caja abierto. Ciérralo antes de borrar."));
  EXPECT_TRUE(avisos[1].startsWith(QStringLiteral("· Hay 3 factura(s) timbrada(s). Borrarlas aquí NO las cancela")));
  d.confirmacion()->setText(QStringLiteral("BORRAR"));
  EXPECT_FALSE(d.boton_borrar()->isEnabled());
}

TEST_F(BorrarHistorial, BorraTrasRespaldarYElRespaldoSobreviveALaRotacion) {
  cinco_ventas();
  // The callable tells the dialog who is deleting, and the audit check further down looks for that
  // name.
  DialogoBorrarHistorial d(nullptr, base.db(), [] { return QStringLiteral("ana"); });
  d.confirmacion()->setText(QStringLiteral("borrar"));
  {
    // Answers "No" to the confirmation: nothing is deleted and the same dialog can be used again
    // for the second attempt.
    Silenciar no(false);
    d.borrar();
    EXPECT_EQ(contar_filas(base.db(), "ventas"), 5);
    EXPECT_FALSE(d.borrado);
  }
  Silenciar s(true);
  d.borrar();
  EXPECT_TRUE(d.borrado);
  EXPECT_EQ(d.result(), QDialog::Accepted);
  EXPECT_EQ(contar_filas(base.db(), "ventas"), 0);
  EXPECT_EQ(contar_filas(base.db(), "venta_detalle"), 0);
  // The name carries the fixture's fixed clock, 2026-08-25 18:00:00, so it can be written out in
  // full.
  const QString respaldo =
      QDir(rutas::RESPALDOS_DIR()).filePath(QStringLiteral("antes_de_borrar_historial_20260825_180000.db"));
  ASSERT_EQ(s.mensajes().size(), 2u);  // la última confirmación y el aviso
  EXPECT_EQ(s.mensajes()[0].titulo, QStringLiteral("Última confirmación"));
  EXPECT_EQ(s.mensajes()[0].texto,
            QStringLiteral("Se van a borrar 14 registro(s) de movimiento.\n\nEsto no se puede deshacer. ¿Continuar?"));
  EXPECT_EQ(s.mensajes()[1].titulo, QStringLiteral("Historial borrado"));
  EXPECT_EQ(s.mensajes()[1].texto, QStringLiteral("El sistema quedó en cero.\n\nSe guardó un respaldo previo en:\n") +
                                       QDir::toNativeSeparators(respaldo));
  // The backup still holds the five sales, which proves it was made before the deletion. The
  // temporary Database lives until the end of this statement, long enough for the count.
  EXPECT_EQ(contar_filas(*std::make_unique<Database>(respaldo), "ventas"), 5);
  EXPECT_EQ(base->listar_auditoria()[0].texto("empleado_usuario"), QStringLiteral("ana"));
  // La rotación de los automáticos no lo toca.
  for (const char* hora : {"2026-08-25 19:00:00", "2026-08-25 20:00:00"}) {
    base.fijar_hora(QString::fromLatin1(hora));
    // Keeps a single automatic backup, so the 20:00 one pushes out the 19:00 one. The one made
    // before deleting has another prefix and is not counted in that rotation.
    respaldos::crear_respaldo(base.db(), 1);
  }
  EXPECT_EQ(nombres_en(rutas::RESPALDOS_DIR()),
            (QStringList{"antes_de_borrar_historial_20260825_180000.db", "bruvela_respaldo_20260825_200000.db"}));
}

TEST_F(BorrarHistorial, SinRespaldoNoSeBorraNada) {
  cinco_ventas();
  // Un archivo donde iría la carpeta de respaldos: no se puede crear.
  escribir(rutas::RESPALDOS_DIR(), "no soy carpeta");
  DialogoBorrarHistorial d(nullptr, base.db());
  d.confirmacion()->setText(QStringLiteral("BORRAR"));
  Silenciar s(true);
  d.borrar();
  // The confirmation comes first and the backup is attempted only after the "Yes", so the failure
  // is the second message. It stops the operation before any row is touched.
  ASSERT_EQ(s.mensajes().size(), 2u);
  EXPECT_EQ(s.mensajes()[1].titulo, QStringLiteral("No se pudo respaldar"));
  EXPECT_TRUE(s.mensajes()[1].texto.startsWith(
      QStringLiteral("No se pudo guardar el respaldo previo, así que no se borró nada:\n")));
  EXPECT_FALSE(d.borrado);
  EXPECT_EQ(contar_filas(base.db(), "ventas"), 5);
}

}  // namespace
