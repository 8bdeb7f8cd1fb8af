// Una venta de punta a punta con el programa de verdad sobre una base nueva: la primera vez, la
// entrada, el turno, un producto escaneado, un lavado por kilo pesado en una báscula al otro lado
// de una pseudo-terminal, el cobro en efectivo hasta el ticket y, al final, la devolución de la pieza.

#include <gtest/gtest.h>

#include "soporte/qt/impresion_qt.h"

#include <QApplication>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>

#include "nucleo/database.h"
#include "nucleo/rutas.h"
#include "qt_ui/caja/caja_qt.h"
#include "qt_ui/caja/checkout_qt.h"
#include "qt_ui/caja/devolucion_qt.h"
#include "qt_ui/caja/turno_qt.h"
#include "qt_ui/dispositivos/ticket_qt.h"
#include "qt_ui/kit/dialogos_qt.h"
#include "qt_ui/kit/tablas_qt.h"
#include "qt_ui/ventana/app_qt.h"
#include "qt_ui/ventana/primer_arranque_qt.h"
#include "qt_ui/ventana/ventana_principal_qt.h"
#include "qt_ui/ventana/ventana_viva_prueba.h"
#include "soporte/bascula_pty.h"
#include "soporte/base_temporal.h"
#include "soporte/qt/arranque_qt.h"
#include "soporte/qt/guion_qt.h"

using namespace bruvela;

namespace {

using pruebas::clic;

int arrancar(const QString& ruta) {
  QByteArray programa("bruvela"), base = QFile::encodeName(ruta);
  char* argv[] = {programa.data(), base.data(), nullptr};
  return bruvela::main(2, argv);
}

TEST(VentaDePuntaAPunta, DeLaPrimeraVezAlTicket) {
  QTemporaryDir dir;
  const QString base_anterior = rutas::BASE_DIR();
  rutas::establecer_base(dir.path());
  const QString ruta = QDir(dir.path()).filePath(QStringLiteral("bruvela.db"));

  pruebas::BasculaPty bascula;
  bascula.transmitir("ST,GS,    4.350kg\r\n");

  // Lo que se vio dentro del programa.
  std::optional<Fila> producto;  // la variante escaneada
  long long stock_antes = 0;
  long long stock_tras_venta = 0;
  QString total_en_caja;
  QString total_del_cobro;
  QImage ticket;

  Silenciar s(true);
  s.con_dialogo(pruebas::bienvenida_como(QStringLiteral("Lavandería Sol")))
      .con_dialogo(pruebas::primer_administrador(QStringLiteral("Ana López Ruiz"), QStringLiteral("ana"),
                                                 QStringLiteral("clave1")))
      .con_dialogo(pruebas::entrar_como("ana", "clave1"))
      .con_dialogo([](QDialog& d) {
        dynamic_cast<DialogoAbrirTurno&>(d).campo_monto()->setValue(500);
        clic(d, QStringLiteral("Abrir turno"));
        return d.result();
      })
      // El servicio: el lavado por kilo con el peso asentado de la báscula.
      .con_dialogo([](QDialog& d) {
        auto* combo = d.findChild<QComboBox*>();
        combo->setCurrentIndex(combo->findText(SERVICIO_BASE_NOMBRE, Qt::MatchStartsWith));
        QPushButton* usar = pruebas::boton(d, QStringLiteral("Usar este peso"));
        EXPECT_TRUE(QTest::qWaitFor([&] { return usar && usar->isEnabled(); }, 5000));
        if (usar) usar->click();
        clic(d, QStringLiteral("Agregar a la venta"));
        return d.result();
      })
      // El cobro en efectivo, con el botón de confirmar como lo pulsa la cajera.
      .con_dialogo([&](QDialog& d) {
        auto& cobro = dynamic_cast<DialogoFinalizarVenta&>(d);
        total_del_cobro = cobro.etiqueta_total->text();
        cobro.campo_monto->setValue(500);
        QTest::mouseClick(cobro.boton_confirmar, Qt::LeftButton);
        return d.result();
      })
      .con_dialogo([&](QDialog& d) {
        ticket = dynamic_cast<DialogoTicket&>(d).imagen();
        return int(QDialog::Rejected);
      })
      // Y luego el cliente regresa la pieza con su ticket.
      .con_dialogo([](QDialog& d) {
        auto& dev = dynamic_cast<DialogoDevolucion&>(d);
        dev.campo_ticket->setText(QStringLiteral("#000001"));
        clic(d, QStringLiteral("Buscar"));
        dev.tabla_venta->selectRow(0);
        clic(d, QStringLiteral("Agregar a la devolución"));
        dev.campo_motivo->setText(QStringLiteral("No era la que quería"));
        clic(d, QStringLiteral("Registrar devolución"));
        return d.result();
      });

  QDeadlineTimer limite(60000);
  QTimer reloj;
  reloj.setInterval(20);
  QObject::connect(&reloj, &QTimer::timeout, [&] {
    if (QThread::currentThread()->loopLevel() < 1) return;
    VentanaPrincipal* w = pruebas::ventana_viva();
    if (limite.hasExpired()) {
      reloj.stop();
      QApplication::exit(99);
      return;
    }
    if (!w || !w->isVisible()) return;
    reloj.stop();
    {
      // La báscula se configura como lo haría su diálogo; lo demás se lee del catálogo de ejemplo.
      Database otra(ruta);
      otra.set_config(QStringLiteral("bascula_activa"), QStringLiteral("1"));
      otra.set_config(QStringLiteral("bascula_puerto"), bascula.ruta());
      otra.set_config(QStringLiteral("bascula_paso_kg"), QStringLiteral("0.5"));
      otra.set_config(QStringLiteral("bascula_redondeo_arriba"), QStringLiteral("1"));
      for (const Fila& v : otra.buscar_variantes(QStringLiteral(" ")))
        if (v.entero("controla_stock") == 1 && v.entero("stock") > 0 && !v.texto("codigo").isEmpty()) {
          producto = v;
          break;
        }
    }
    auto* caja = w->findChild<TabVentas*>();
    if (!producto || !caja) {
      ADD_FAILURE() << "sin producto con código o sin caja";
      QApplication::exit(98);
      return;
    }
    stock_antes = producto->entero("stock");
    // El lector de códigos teclea el código y manda Enter.
    auto* busqueda = caja->findChild<QLineEdit*>(QStringLiteral("busqueda"));
    busqueda->setFocus();
    QTest::keyClicks(busqueda, producto->texto("codigo"));
    QTest::keyClick(busqueda, Qt::Key_Return);
    clic(*caja, QStringLiteral("✨ Servicio"));
    total_en_caja = caja->findChild<QLabel*>(QStringLiteral("total"))->text();
    clic(*caja, QStringLiteral("Finalizar venta"));
    stock_tras_venta = Database(ruta).obtener_variante(producto->entero("id"))->entero("stock");
    clic(*caja, QStringLiteral("↩ Devolución"));
    QApplication::exit(0);
  });
  reloj.start();

  EXPECT_EQ(arrancar(ruta), 0);
  bascula.parar();
  rutas::establecer_base(base_anterior);
  EXPECT_EQ(s.guion_pendiente(), 0u);
  for (const MensajeRegistrado& m : s.mensajes()) EXPECT_NE(m.tipo, TIPO_ERROR) << m.texto.toStdString();
  ASSERT_FALSE(s.mensajes().empty());
  EXPECT_EQ(s.mensajes().back().titulo, QStringLiteral("Devolución registrada"));
  EXPECT_EQ(s.dialogos().mid(4),
            (QStringList{"Agregar servicio", "Finalizar venta", "Ticket #000001", QStringLiteral("Devolución")}));
  ASSERT_TRUE(producto);

  // 4.350 kg cobrados como 4.5 kg de lavado a $25 más la pieza escaneada.
  const double precio = producto->real("precio_venta_efectivo");
  const double total = redondear_moneda(4.5 * 25.0 + precio);
  EXPECT_EQ(total_en_caja, QStringLiteral("TOTAL: %1").arg(formato_moneda(total)));
  EXPECT_EQ(total_del_cobro, QStringLiteral("Total a pagar: %1").arg(formato_moneda(total)));

  Database db(ruta);
  const auto ventas = db.historial_ventas();
  ASSERT_EQ(ventas.size(), 1u);
  const VentaConDetalle venta = db.obtener_venta(ventas[0].entero("id"));
  EXPECT_EQ(venta.venta.texto("metodo_pago"), QStringLiteral("Efectivo"));
  EXPECT_DOUBLE_EQ(venta.venta.real("total"), total);
  EXPECT_DOUBLE_EQ(venta.venta.real("recibido"), 500);
  EXPECT_DOUBLE_EQ(venta.venta.real("cambio"), 500 - total);
  EXPECT_EQ(venta.venta.texto("empleado_usuario"), QStringLiteral("ana"));
  EXPECT_EQ(venta.venta.texto("empleado_nombre_completo"), QStringLiteral("Ana López Ruiz"));
  ASSERT_EQ(venta.detalle.size(), 2u);
  EXPECT_EQ(venta.detalle[0].entero("variante_id"), producto->entero("id"));
  EXPECT_DOUBLE_EQ(venta.detalle[0].real("cantidad"), 1);
  EXPECT_TRUE(venta.detalle[1].es_nulo("variante_id"));
  EXPECT_EQ(venta.detalle[1].texto("nombre_producto"), SERVICIO_BASE_NOMBRE);
  EXPECT_DOUBLE_EQ(venta.detalle[1].real("cantidad"), 4.5);
  EXPECT_DOUBLE_EQ(venta.detalle[1].real("subtotal"), 112.5);
  // La venta se llevó la pieza y la devolución la regresó, con su salida de caja.
  EXPECT_EQ(stock_tras_venta, stock_antes - 1);
  EXPECT_EQ(db.obtener_variante(producto->entero("id"))->entero("stock"), stock_antes);
  const auto movimientos = db.listar_movimientos_caja();
  ASSERT_EQ(movimientos.size(), 1u);
  EXPECT_EQ(movimientos[0].texto("tipo"), QStringLiteral("SALIDA"));
  EXPECT_DOUBLE_EQ(movimientos[0].real("monto"), precio);
  EXPECT_EQ(movimientos[0].texto("concepto"), QStringLiteral("Devolución venta #000001"));
  // El corte del turno abierto cuenta el efectivo de la venta menos el reembolso.
  ASSERT_TRUE(db.turno_abierto());
  EXPECT_DOUBLE_EQ(db.calcular_corte_caja(db.turno_abierto()->entero("id")).monto_esperado, 500 + total - precio);

  ASSERT_FALSE(ticket.isNull());
  EXPECT_GT(ticket.height(), ticket.width() / 2);
  EXPECT_TRUE(ticket.save(QDir(pruebas::carpeta_de_capturas()).filePath(QStringLiteral("ticket_punta_a_punta.png"))));
}

}  // namespace
