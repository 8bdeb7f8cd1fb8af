// Los diálogos del mostrador a 1366 × 768, una pantalla común de caja: el cobro con un cliente con
// descuento, el corte con dinero de órdenes, el servicio con la báscula desconectada y una
// devolución. Quedan en la carpeta de capturas para mirarlas; aquí se revisa que ningún texto que el
// cajero tiene que leer quede cortado.

#include <gtest/gtest.h>

#include "soporte/qt/impresion_qt.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "checkout_datos.h"
#include "nucleo/database.h"
#include "qt_ui/caja/checkout_qt.h"
#include "qt_ui/caja/devolucion_qt.h"
#include "qt_ui/caja/servicio_qt.h"
#include "qt_ui/caja/turno_qt.h"
#include "qt_ui/kit/dialogos_qt.h"
#include "qt_ui/kit/estilos_qt.h"
#include "qt_ui/kit/tablas_qt.h"
#include "servicio_bascula_prueba.h"
#include "soporte/base_temporal.h"
#include "soporte/esperar.h"
#include "soporte/qt/arranque_qt.h"
#include "soporte/qt/recortes_qt.h"

using namespace bruvela;

namespace {

// Each test here seeds a temporary database, builds one counter dialog over a 1366 × 728 parent,
// drives it into the state to be pictured, checks that no label is clipped and saves a PNG. Order
// matters: pending events have to run before measuring or grabbing, because text and size changes
// only reach the geometry once the layout has been processed. This helper writes the image into
// the captures folder and marks the test as failed, without stopping it, when the file cannot be
// saved.
void guardar(QWidget& w, const char* nombre) {
  const QString ruta = QDir(pruebas::carpeta_de_capturas()).filePath(QString::fromLatin1(nombre));
  EXPECT_TRUE(w.grab().save(ruta)) << ruta.toStdString();
}

// La línea de lo cobrado de órdenes, con el papel de ayuda como la nota de las tarjetas.
QLabel* nota_de_ordenes(QDialog& d) {
  // Labels can share the object name "ayuda", so the opening words of the text pick the right one.
  // The result is null when the note is absent, which the caller has to check.
  for (QLabel* l : d.findChildren<QLabel*>(QStringLiteral("ayuda")))
    if (l->text().startsWith(QStringLiteral("En el turno también se cobraron"))) return l;
  return nullptr;
}

// La ventana principal sobre la que abren, con su hoja.
struct Ventana {
  // Each test declares this before its dialog, so the dialog is destroyed first. In the other
  // order the parent would try to delete a child that lives on the stack.
  QWidget w;
  Ventana() {
    w.setStyleSheet(hoja(false));
    w.resize(1366, 728);
  }
};

TEST(CapturasMostrador, CobroConClienteConDescuento) {
  pruebas::BaseTemporal base;
  const auto cat = pruebas::sembrar_catalogo(base.db());
  pruebas::agregar_cliente(base.db(), QStringLiteral("María Guadalupe Hernández Olvera"), 5);
  Ventana v;
  // Two products by the piece and a service with a fractional quantity, so the cobro has whole and
  // decimal amounts to lay out.
  std::vector<RenglonCarrito> carrito{pruebas::renglon_de(base.db(), cat.jabon, 6),
                                      pruebas::renglon_de(base.db(), cat.ganchos, 4),
                                      pruebas::renglon_servicio(base.db(), cat.lavado, 2.4)};
  DialogoFinalizarVenta d(&v.w, base.db(), carrito, [] { return std::optional<QString>(QStringLiteral("ana")); });
  // The name is typed into the editable combo, not picked from it, so it has to match the client
  // registered above with 5 for the discount to appear.
  d.caja_cliente->setEditText(QStringLiteral("María Guadalupe Hernández Olvera"));
  pruebas::mostrar_en_1366(d);
  // The arrow shows that the total already displays its before and after amounts. Grabbing sooner
  // could picture the plain total, and the events processed next let the layout absorb the longer
  // text.
  EXPECT_TRUE(pruebas::esperar([&] { return d.etiqueta_total->text().contains(QStringLiteral("→")); }));
  QApplication::processEvents();
  EXPECT_LE(d.width(), 1366);
  EXPECT_EQ(pruebas::etiquetas_recortadas(d), QStringList());
  guardar(d, "mostrador_cobro_descuento.png");

  // La orden de lavado suma su marco de entrega: tampoco se corta.
  d.caja_metodo->setCurrentIndex(d.caja_metodo->count() - 1);
  // The method was chosen by position, the last in the combo, so reordering the methods changes
  // what is pictured. Events run once so the new frame counts in the size hint, and again after
  // adjustSize so the new size is applied.
  QApplication::processEvents();
  d.adjustSize();
  QApplication::processEvents();
  EXPECT_EQ(pruebas::etiquetas_recortadas(d), QStringList());
  guardar(d, "mostrador_cobro_orden.png");
}

// La tarjeta rechazada con el motivo del proveedor, y luego aprobada con el botón apagado.
TEST(CapturasMostrador, CobroConTerminal) {
  pruebas::BaseTemporal base;
  const auto cat = pruebas::sembrar_catalogo(base.db());
  Ventana v;
  // The fake terminal captures this variable by reference, so assigning to it later changes the
  // outcome of the next charge. It must outlive the dialog that keeps using it.
  CobroEnTerminal siguiente{CobroEnTerminal::Fin::NoPagado,
                            std::nullopt,
                            {},
                            QStringLiteral("La tarjeta fue rechazada. Stripe dice: «Your card was declined.»")};
  TerminalDeCobro t{.configurada = [] { return true; },
                    .cobrar = [&](QWidget*, double, const QString&) { return siguiente; }};
  DialogoFinalizarVenta d(
      &v.w, base.db(), {pruebas::renglon_de(base.db(), cat.jabon, 2)},
      [] { return std::optional<QString>(QStringLiteral("ana")); }, t);
  d.caja_metodo->setCurrentIndex(d.caja_metodo->findText(METODO_TARJETA));
  // The charge runs before the dialog is shown, so the long rejection text is already there at the
  // first layout.
  d.cobrar_en_terminal();
  pruebas::mostrar_en_1366(d);
  d.adjustSize();
  QApplication::processEvents();
  EXPECT_EQ(pruebas::etiquetas_recortadas(d), QStringList());
  guardar(d, "mostrador_cobro_tarjeta_rechazada.png");

  // Same dialog, second attempt: the rejection text has to give way to the approval without
  // leaving anything clipped.
  siguiente = CobroEnTerminal{CobroEnTerminal::Fin::Aprobado, std::nullopt};
  d.cobrar_en_terminal();
  d.adjustSize();
  QApplication::processEvents();
  EXPECT_FALSE(d.boton_terminal->isEnabled());
  EXPECT_EQ(pruebas::etiquetas_recortadas(d), QStringList());
  guardar(d, "mostrador_cobro_tarjeta_aprobada.png");
}

TEST(CapturasMostrador, CorteConTarjetasYOrdenes) {
  // The clock is fixed so that the shift opens at 08:00, the sales fall between 09:00 and 13:00,
  // and the corte happens at 18:00.
  pruebas::BaseTemporal base(QStringLiteral("2026-08-25 08:00:00"));
  Database& db = base.db();
  base->abrir_turno(QStringLiteral("caja1"), 500);
  // Rows go straight into ventas to control date and method. What was received is total minus
  // saldo: the order of 388 with 188 pending counts as 200 received.
  auto venta = [&](const char* fecha, double total, const QString& metodo, double saldo = 0) {
    db.conn().ejecutar(
        "INSERT INTO ventas (fecha, total, costo_total, metodo_pago, recibido, saldo_pendiente) "
        "VALUES (?, ?, 0, ?, ?, ?)",
        {fecha, total, metodo, total - saldo, saldo});
  };
  venta("2026-08-25 09:00:00", 350, QStringLiteral("Efectivo"));
  venta("2026-08-25 12:00:00", 200, QStringLiteral("Tarjeta"));
  venta("2026-08-25 12:30:00", 80, QStringLiteral("Transferencia"));
  venta("2026-08-25 13:00:00", 388, METODO_PEDIDO, 188);
  base.fijar_hora(QStringLiteral("2026-08-25 18:00:00"));
  Ventana v;
  DialogoCerrarTurno d(&v.w, db, *base->turno_abierto());
  pruebas::mostrar_en_1366(d);
  // The counted cash matches the opening 500 plus 350 in Efectivo plus the 200 received for the
  // order: 1050.
  d.campo_contado()->setValue(1050);
  QApplication::processEvents();
  ASSERT_TRUE(nota_de_ordenes(d));
  EXPECT_EQ(pruebas::etiquetas_recortadas(d), QStringList());
  EXPECT_LE(d.height(), 728);
  guardar(d, "mostrador_corte.png");
}

TEST(CapturasMostrador, ServicioConLaBasculaDesconectada) {
  pruebas::BaseTemporal base;
  base->set_config(QStringLiteral("bascula_activa"), QStringLiteral("1"));
  base->agregar_servicio(QStringLiteral("Lavado y secado"), 25.0, false, QStringLiteral("kilo"), 3.0);
  auto cable = std::make_shared<pruebas::CableBascula>();
  // The failure is loaded before the dialog exists, so its first attempt to read already meets it.
  cable->fallar(
      QStringLiteral("Se perdió la conexión con la báscula en /dev/ttyUSB0: el dispositivo ya no "
                     "responde."));
  Ventana v;
  DialogoElegirServicio d(&v.w, base.db(), pruebas::fabrica_de_prueba(cable));
  pruebas::mostrar_en_1366(d);
  auto* linea = d.findChild<QLabel*>(QStringLiteral("linea_bascula"));
  // The reading arrives asynchronously, so the test waits for a word near the end of the message
  // before checking how it finishes.
  EXPECT_TRUE(pruebas::esperar([&] { return linea->text().contains(QStringLiteral("responde")); }));
  QApplication::processEvents();
  EXPECT_TRUE(linea->text().endsWith(QStringLiteral("el dispositivo ya no responde.")));  // entera
  // La ventana crece para que la línea se lea en sus renglones.
  EXPECT_TRUE(pruebas::esperar([&] { return d.height() >= d.minimumSizeHint().height(); }));
  QApplication::processEvents();
  // The bottom of the line is translated to dialog coordinates, while geometry() uses those of the
  // frame's parent. The comparison therefore relies on the frame being a direct child of the
  // dialog.
  EXPECT_LE(linea->mapTo(&d, QPoint(0, linea->height())).y(),
            d.findChild<QFrame*>(QStringLiteral("marco_bascula"))->geometry().bottom());
  EXPECT_EQ(pruebas::etiquetas_recortadas(d), QStringList());
  guardar(d, "mostrador_servicio_bascula_error.png");
}

TEST(CapturasMostrador, DevolucionDeUnTicket) {
  pruebas::BaseTemporal base;
  const auto cat = pruebas::sembrar_catalogo(base.db());
  base->abrir_turno(QStringLiteral("ana"), 0);
  const auto id = base->registrar_venta(
      {pruebas::renglon_de(base.db(), cat.jabon, 3), pruebas::renglon_de(base.db(), cat.ganchos, 10)},
      QStringLiteral("Efectivo"), QStringLiteral("María Guadalupe Hernández Olvera"), 500.0, QStringLiteral("ana"));
  Ventana v;
  DialogoDevolucion d(&v.w, base.db());
  pruebas::mostrar_en_1366(d);
  // The steps depend on each other: the ticket number feeds the search, the search fills the
  // table, and agregar needs a selected row there.
  d.campo_ticket->setText(QString::number(id));
  d.buscar();
  d.tabla_venta->selectRow(0);
  d.agregar();
  QApplication::processEvents();
  EXPECT_EQ(pruebas::etiquetas_recortadas(d), QStringList());
  // Table headers are checked apart from the labels, in both tables, once each has a row to size
  // itself by.
  EXPECT_EQ(pruebas::encabezados_recortados(*d.tabla_venta), QStringList());
  EXPECT_EQ(pruebas::encabezados_recortados(*d.tabla_devolucion), QStringList());
  guardar(d, "mostrador_devolucion.png");
}

}  // namespace
