// El cobro manejado sin pantalla: efectivo con cambio, transferencia y tarjeta, la orden de lavado
// con anticipo y entrega, el límite de crédito, el cliente nuevo, la terminal y el cancelar.

#include <gtest/gtest.h>

#include "soporte/qt/impresion_qt.h"

#include <functional>

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QDoubleSpinBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSet>
#include <QTest>
#include <QTimer>

#include "checkout_datos.h"
#include "nucleo/logo.h"
#include "nucleo/rutas.h"
#include "qt_ui/caja/checkout_qt.h"
#include "qt_ui/kit/dialogos_qt.h"
#include "qt_ui/kit/estilos_qt.h"
#include "qt_ui/kit/pantalla_qt.h"
#include "soporte/base_temporal.h"
#include "soporte/qt/arranque_qt.h"

using namespace bruvela;
using pruebas::BaseTemporal;

namespace {

// Each dialog of this file receives this callable instead of a fixed name. The user it returns
// ends up in the empleado_usuario of the sale, which the cash test checks as "caja1".
const auto CAJERA = [] { return std::optional<QString>(QStringLiteral("caja1")); };

// GoogleTest builds a new fixture for each TEST_F, so every test starts with its own database and
// catalogue and can check absolute figures such as zero sales. Inside one test the database is
// shared by all the dialogs it opens, which is why the loops compare against a count or stock read
// beforehand, or keep a running total.
class Cobro : public ::testing::Test {
 protected:
  Cobro() : cat(pruebas::sembrar_catalogo(base.db())) {}

  // Dos jabones: $100 justos, sin promoción.
  std::vector<RenglonCarrito> dos_jabones() { return {pruebas::renglon_de(base.db(), cat.jabon, 2)}; }
  // 7.2 kg de lavado: $180.
  std::vector<RenglonCarrito> lavado_180() { return {pruebas::renglon_servicio(base.db(), cat.lavado, 7.2)}; }

  // Counts rows straight from the table, so a sale saved by mistake is noticed even when the
  // dialog reports no venta_id.
  long long ventas() { return pruebas::contar_filas(base.db(), "ventas"); }
  Fila venta(std::int64_t id) { return base->obtener_venta(id).venta; }

  // Picks the method by its visible label, as the cashier does, and lets the dialog react to the
  // change of index. The ASSERT only leaves this helper: if the label is missing, the calling test
  // goes on with the method it already had.
  static void elegir_metodo(DialogoFinalizarVenta& d, const QString& etiqueta) {
    const int i = d.caja_metodo->findText(etiqueta);
    ASSERT_GE(i, 0) << etiqueta.toStdString();
    d.caja_metodo->setCurrentIndex(i);
  }

  // The order of these two members matters. C++ builds them as declared, and the constructor seeds
  // cat through base.db(), so base has to exist first.
  BaseTemporal base;
  pruebas::CatalogoChico cat;
};

TEST_F(Cobro, MetodosEnOrdenYArranqueEnEfectivo) {
  DialogoFinalizarVenta d(nullptr, base.db(), dos_jabones(), CAJERA);
  QStringList metodos;
  for (int i = 0; i < d.caja_metodo->count(); ++i) metodos << d.caja_metodo->itemText(i);
  EXPECT_EQ(metodos, (QStringList{"Efectivo", "Tarjeta", "Transferencia", "Orden de lavado"}));
  EXPECT_EQ(d.caja_metodo->currentText(), QStringLiteral("Efectivo"));
  EXPECT_EQ(d.caja_cliente->itemText(0), CLIENTE_MOSTRADOR);
  EXPECT_EQ(d.caja_cliente->currentText(), CLIENTE_MOSTRADOR);
  EXPECT_EQ(d.etiqueta_total->text(), QStringLiteral("Total a pagar: $100.00"));
  EXPECT_EQ(d.etiqueta_cambio->text(), QStringLiteral("Falta: $100.00"));
  // The dialog is not shown in this test, so isVisible() would be false for every widget.
  // isHidden() tells apart the widgets that were hidden explicitly, which is what has to be
  // checked here.
  EXPECT_TRUE(d.marco_orden->isHidden());
  EXPECT_TRUE(d.boton_terminal->isHidden());  // sin terminal configurada
  // 880 px de ancho mínimo, salvo que la pantalla sea más angosta.
  EXPECT_EQ(d.minimumWidth(), std::min(880, area_disponible(&d)->width()));
  // As the default button, it is also what Enter presses. The double click and held Enter test
  // further down depends on this.
  EXPECT_TRUE(d.boton_confirmar->isDefault());
}

// Con cuánto paga, qué dice la línea del cambio y si se registra.
TEST_F(Cobro, EfectivoConCambioYMontoCorto) {
  struct Caso {
    double paga;
    const char* linea;
    bool registra;
  };
  // For a total of $100, paying 150 leaves 50 of change, 100 is the exact limit and is accepted
  // with zero change, and 99.99 is refused for one missing cent.
  const Caso casos[] = {
      {150, "Cambio a entregar: $50.00", true},
      {100, "Cambio a entregar: $0.00", true},
      {99.99, "Falta: $0.01", false},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.paga);
    // Both figures are read again on each pass because the accepted cases leave their mark: with
    // 10 soaps seeded, the first case leaves 8 and the second leaves 6.
    const long long antes = ventas();
    const long long stock = pruebas::stock_de(base.db(), cat.jabon);
    DialogoFinalizarVenta d(nullptr, base.db(), dos_jabones(), CAJERA);
    d.campo_monto->setValue(c.paga);
    EXPECT_EQ(d.etiqueta_cambio->text(), QString::fromUtf8(c.linea));
    // From here on messages are recorded instead of shown, and questions are answered yes, so
    // confirmar() runs to its end without blocking on a message box.
    Silenciar s;
    d.confirmar();
    if (!c.registra) {
      // The error is the only message, which proves that the amount is checked before the
      // confirmation is asked. The button must stay enabled so that the cashier can correct the
      // amount and try again.
      EXPECT_EQ(s.mensajes(), (std::vector<MensajeRegistrado>{
                                  {TIPO_ERROR, "Error", QStringLiteral("El monto recibido es menor al total.")}}));
      EXPECT_FALSE(d.venta_id());
      EXPECT_EQ(ventas(), antes);
      EXPECT_TRUE(d.boton_confirmar->isEnabled());
      continue;
    }
    ASSERT_TRUE(d.venta_id());
    EXPECT_EQ(d.result(), QDialog::Accepted);
    ASSERT_EQ(s.mensajes().size(), 1u);
    EXPECT_EQ(s.mensajes()[0].titulo, QStringLiteral("Confirmar venta"));
    // The expected text is built from the case: paying 150 gives "$150.00" and a change of
    // "$50.00". The exact payment still has to show its "$0.00" line.
    EXPECT_EQ(s.mensajes()[0].texto, QStringLiteral("Total a pagar: $100.00\nMonto con el que paga: %1\nCambio a "
                                                    "entregar: %2")
                                         .arg(formato_moneda(c.paga), formato_moneda(c.paga - 100)));
    const Fila v = venta(*d.venta_id());
    EXPECT_EQ(v.texto("metodo_pago"), QStringLiteral("Efectivo"));
    EXPECT_DOUBLE_EQ(v.real("recibido"), c.paga);
    EXPECT_DOUBLE_EQ(v.real("cambio"), c.paga - 100);
    EXPECT_EQ(v.texto("cliente"), CLIENTE_MOSTRADOR);
    // The counter customer is stored by name only. With no customer row behind it, cliente_id
    // stays null, and as this is not a laundry order there is no delivery date either.
    EXPECT_TRUE(v.es_nulo("cliente_id"));
    EXPECT_TRUE(v.es_nulo("fecha_entrega"));
    EXPECT_EQ(v.texto("empleado_usuario"), QStringLiteral("caja1"));
    EXPECT_EQ(pruebas::stock_de(base.db(), cat.jabon), stock - 2);
  }
}

TEST_F(Cobro, TransferenciaYTarjetaSinTerminalCobranElTotal) {
  for (const QString metodo : {QStringLiteral("Transferencia"), QStringLiteral("Tarjeta")}) {
    SCOPED_TRACE(metodo.toStdString());
    DialogoFinalizarVenta d(nullptr, base.db(), dos_jabones(), CAJERA);
    // The 30 is typed while the method is still cash. Changing the method must replace it with the
    // full 100, otherwise a hidden field would leave a short amount in the sale.
    d.campo_monto->setValue(30);
    elegir_metodo(d, metodo);
    EXPECT_TRUE(d.campo_monto->isHidden());
    EXPECT_TRUE(d.etiqueta_monto->isHidden());
    EXPECT_TRUE(d.etiqueta_cambio->isHidden());
    EXPECT_TRUE(d.boton_terminal->isHidden());
    EXPECT_DOUBLE_EQ(d.campo_monto->value(), 100);
    Silenciar s;
    d.confirmar();
    ASSERT_TRUE(d.venta_id());
    // With no cash involved the confirmation names the method and drops the lines about the amount
    // paid and the change.
    EXPECT_EQ(s.mensajes().at(0).texto, QStringLiteral("Total a pagar: $100.00\nMétodo de pago: %1").arg(metodo));
    const Fila v = venta(*d.venta_id());
    EXPECT_EQ(v.texto("metodo_pago"), metodo);
    EXPECT_DOUBLE_EQ(v.real("recibido"), 100);
    EXPECT_DOUBLE_EQ(v.real("cambio"), 0);
  }
  // De vuelta a efectivo, el monto empieza otra vez en cero.
  DialogoFinalizarVenta d(nullptr, base.db(), dos_jabones(), CAJERA);
  // Going through Transferencia fills the amount with the total. Returning to cash has to clear
  // it, so that the $100 is not taken as money the customer handed over.
  elegir_metodo(d, QStringLiteral("Transferencia"));
  elegir_metodo(d, QStringLiteral("Efectivo"));
  EXPECT_FALSE(d.campo_monto->isHidden());
  EXPECT_DOUBLE_EQ(d.campo_monto->value(), 0);
}

TEST_F(Cobro, OrdenDeLavadoConAnticipoEntregaEInstrucciones) {
  // The clock is fixed before the dialog is built, because the initial date and the remaining time
  // both come from it. From 10:00 to the proposed 18:00 of the same day there are 8 hours.
  base.fijar_hora(QStringLiteral("2026-08-25 10:00:00"));
  const auto ana = pruebas::agregar_cliente(base.db(), QStringLiteral("Ana López"));
  DialogoFinalizarVenta d(nullptr, base.db(), lavado_180(), CAJERA);
  elegir_metodo(d, QStringLiteral("Orden de lavado"));
  EXPECT_EQ(d.etiqueta_cliente->text(), QStringLiteral("Cliente (obligatorio para orden de lavado)"));
  EXPECT_EQ(d.etiqueta_monto->text(), QStringLiteral("Monto de la orden de lavado *"));
  EXPECT_FALSE(d.marco_orden->isHidden());
  // La fecha empieza hoy y no va hacia atrás; las horas van de 07:00 a 21:30.
  EXPECT_EQ(d.campo_fecha->date(), QDate(2026, 8, 25));
  // An earlier day is not accepted: the field stays on the 25th, so an order cannot be promised
  // for a day already past.
  d.campo_fecha->setDate(QDate(2026, 8, 20));
  EXPECT_EQ(d.campo_fecha->date(), QDate(2026, 8, 25));
  EXPECT_EQ(d.caja_hora->itemText(0), QStringLiteral("07:00"));
  EXPECT_EQ(d.caja_hora->itemText(d.caja_hora->count() - 1), QStringLiteral("21:30"));
  EXPECT_EQ(d.caja_hora->currentText(), QStringLiteral("18:00"));
  EXPECT_EQ(d.momento_entrega(), QStringLiteral("2026-08-25 18:00"));
  EXPECT_EQ(d.etiqueta_faltan->text(), QStringLiteral("faltan 8 h"));

  // The typed name carries spaces on both sides on purpose. It must still match the registered
  // customer, and the confirmation and the sale show it trimmed.
  d.caja_cliente->setEditText(QStringLiteral("  Ana López "));
  d.campo_monto->setValue(50);
  EXPECT_EQ(d.etiqueta_cambio->text(), QStringLiteral("Saldo pendiente: $130.00"));
  // From the 25th at 10:00 to the 27th at 10:30 there are 48 and a half hours, and the label gives
  // only the whole days: "faltan 2 d".
  d.campo_fecha->setDate(QDate(2026, 8, 27));
  d.caja_hora->setCurrentText(QStringLiteral("10:30"));
  EXPECT_EQ(d.etiqueta_faltan->text(), QStringLiteral("faltan 2 d"));
  d.campo_instrucciones->setPlainText(QStringLiteral("  Sin suavizante; la blusa blanca aparte  "));

  Silenciar s;
  d.confirmar();
  ASSERT_TRUE(d.venta_id());
  ASSERT_EQ(s.mensajes().size(), 1u);
  EXPECT_EQ(s.mensajes()[0].texto, QStringLiteral("Cliente: Ana López\nTotal a pagar: $180.00\nMétodo de pago: Orden "
                                                  "de lavado\nEntrega: 2026-08-27 10:30  (faltan 2 d)\nAbona ahora: "
                                                  "$50.00\nSaldo pendiente: $130.00"));
  // For an order, recibido holds the deposit and not the total: 180 - 50 leaves 130 as
  // saldo_pendiente. The stored method is METODO_PEDIDO, the delivery keeps the date and time
  // chosen, and the instructions lose their outer spaces.
  const Fila v = venta(*d.venta_id());
  EXPECT_EQ(v.texto("metodo_pago"), METODO_PEDIDO);
  EXPECT_EQ(v.entero("cliente_id"), ana);
  EXPECT_EQ(v.texto("cliente"), QStringLiteral("Ana López"));
  EXPECT_DOUBLE_EQ(v.real("recibido"), 50);
  EXPECT_DOUBLE_EQ(v.real("saldo_pendiente"), 130);
  EXPECT_EQ(v.texto("fecha_entrega"), QStringLiteral("2026-08-27 10:30"));
  EXPECT_EQ(v.texto("instrucciones"), QStringLiteral("Sin suavizante; la blusa blanca aparte"));
  EXPECT_EQ(v.texto("estado_pedido"), QStringLiteral("Recibido"));
}

TEST_F(Cobro, OrdenSinAnticipoONoEsDeNadie) {
  pruebas::agregar_cliente(base.db(), QStringLiteral("Ana López"));
  {
    // The customer is registered and chosen, so the only thing wrong is the deposit, left at zero.
    // The single message shows that the refusal comes before any confirmation.
    DialogoFinalizarVenta d(nullptr, base.db(), lavado_180(), CAJERA);
    elegir_metodo(d, QStringLiteral("Orden de lavado"));
    d.caja_cliente->setEditText(QStringLiteral("Ana López"));
    Silenciar s;
    d.confirmar();
    EXPECT_EQ(s.mensajes(), (std::vector<MensajeRegistrado>{
                                {TIPO_ERROR, "Error", QStringLiteral("El monto que abona debe ser mayor a cero.")}}));
  }
  // En el mostrador no hay de quién sea: se ofrece registrar al cliente; "No" o cancelar el alta no registran nada.
  for (bool registrar : {false, true}) {
    DialogoFinalizarVenta d(nullptr, base.db(), lavado_180(), CAJERA);
    elegir_metodo(d, QStringLiteral("Orden de lavado"));
    d.campo_monto->setValue(50);
    Silenciar s;
    // With false the question is declined and no dialog opens. With true the new customer dialog
    // opens, but no step was scripted for it, so it ends without a customer. Both ways stop before
    // the confirmation, hence the single message.
    s.responder(registrar);
    d.confirmar();
    ASSERT_GE(s.mensajes().size(), 1u);
    EXPECT_EQ(s.mensajes()[0], (MensajeRegistrado{TIPO_PREGUNTA, "Falta el cliente",
                                                  QStringLiteral("Un orden de lavado necesita saber de quién es.\n\n"
                                                                 "¿Registrar al cliente ahora?")}));
    EXPECT_EQ(s.dialogos(), registrar ? QStringList{"Cliente nuevo"} : QStringList{});
    EXPECT_EQ(s.mensajes().size(), 1u);
    EXPECT_FALSE(d.venta_id());
  }
  EXPECT_EQ(ventas(), 0);
}

TEST_F(Cobro, ClienteNuevoDesdeLaOrden) {
  DialogoFinalizarVenta d(nullptr, base.db(), lavado_180(), CAJERA);
  elegir_metodo(d, QStringLiteral("Orden de lavado"));
  d.caja_cliente->setEditText(QStringLiteral("Beto Ruiz"));  // tecleado, todavía no registrado
  d.campo_monto->setValue(100);
  Silenciar s;
  // The scripted step receives the dialog that confirmar() opens and its return value acts as the
  // result of that dialog. The static_cast holds only because the customer dialog is the first one
  // opened after the script is set.
  s.con_dialogo([](QDialog& dlg) {
    auto& c = static_cast<DialogoClienteRapido&>(dlg);
    EXPECT_EQ(c.campo_nombre->text(), QStringLiteral("Beto Ruiz"));  // sugerido
    c.campo_telefono->setText(QStringLiteral("123"));
    c.guardar();  // el almacén lo rechaza y el diálogo sigue abierto
    // A result of 0 is what a dialog has before it is accepted, so the rejected phone number did
    // not close it. The same dialog is then corrected and saved, and the spaces around the phone
    // and the email are removed.
    EXPECT_EQ(c.result(), 0);
    c.campo_telefono->setText(QStringLiteral(" 5512345678 "));
    c.campo_correo->setText(QStringLiteral(" beto@correo.mx "));
    c.guardar();
    return c.result();
  });
  // One call does the whole path: it finds no registered customer, asks, opens the dialog, takes
  // the customer just created and goes on to confirm and register the sale. The cashier does not
  // have to press confirm twice.
  d.confirmar();
  ASSERT_TRUE(d.venta_id());
  const auto clientes = base->listar_clientes();
  ASSERT_EQ(clientes.size(), 1u);
  EXPECT_EQ(clientes[0].texto("telefono"), QStringLiteral("5512345678"));
  EXPECT_EQ(clientes[0].texto("correo"), QStringLiteral("beto@correo.mx"));
  EXPECT_DOUBLE_EQ(clientes[0].real("limite_credito"), 0);
  EXPECT_EQ(venta(*d.venta_id()).entero("cliente_id"), clientes[0].entero("id"));
  // The list has to take in the new customer without moving the counter customer from the first
  // place, so Beto Ruiz may appear from index 1 onwards.
  EXPECT_EQ(d.caja_cliente->itemText(0), CLIENTE_MOSTRADOR);
  EXPECT_GE(d.caja_cliente->findText(QStringLiteral("Beto Ruiz")), 1);
  // Pregunta, error del teléfono, confirmación.
  ASSERT_EQ(s.mensajes().size(), 3u);
  EXPECT_EQ(s.mensajes()[1],
            (MensajeRegistrado{TIPO_ERROR, "Error",
                               QStringLiteral("El teléfono debe tener exactamente 10 dígitos, o dejarse vacío.")}));
}

TEST_F(Cobro, ClienteRapidoSinNombreYSugerencia) {
  struct Caso {
    const char* texto_cliente;
    const char* sugerido;
  };
  // The counter customer and an empty field are not names worth suggesting, so both give an empty
  // proposal. Any other text is offered as the name, trimmed of its outer spaces.
  const Caso casos[] = {{"Cliente Mostrador", ""}, {"", ""}, {"  Carla Méndez  ", "Carla Méndez"}};
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.texto_cliente);
    DialogoFinalizarVenta d(nullptr, base.db(), dos_jabones(), CAJERA);
    d.caja_cliente->setEditText(QString::fromUtf8(c.texto_cliente));
    Silenciar s;
    QString visto;
    s.con_dialogo([&](QDialog& dlg) {
      auto& r = static_cast<DialogoClienteRapido&>(dlg);
      visto = r.campo_nombre->text();
      // A name made only of spaces counts as empty. As nothing was saved, the customer field of
      // the checkout must keep its text exactly as typed, including the spaces of the third case.
      r.campo_nombre->setText(QStringLiteral("   "));
      r.guardar();
      return r.result();
    });
    d.nuevo_cliente();
    EXPECT_EQ(visto, QString::fromUtf8(c.sugerido));
    EXPECT_EQ(s.mensajes(),
              (std::vector<MensajeRegistrado>{{TIPO_ERROR, "Error", QStringLiteral("El nombre es obligatorio.")}}));
    EXPECT_EQ(d.caja_cliente->currentText(), QString::fromUtf8(c.texto_cliente));
  }
  EXPECT_TRUE(base->listar_clientes().empty());
}

TEST_F(Cobro, DescuentoDelClienteEnElTotal) {
  // On $180, 10% takes off 18 and leaves 162. With 12.5% the discount is 22.50 and leaves 157.50,
  // which is charged as 158, while the savings line still shows the 22.50 from before rounding.
  pruebas::agregar_cliente(base.db(), QStringLiteral("Carla Méndez"), 10);
  pruebas::agregar_cliente(base.db(), QStringLiteral("Dora Paz"), 12.5);
  DialogoFinalizarVenta d(nullptr, base.db(), lavado_180(), CAJERA);
  d.caja_cliente->setEditText(QStringLiteral("Carla Méndez"));
  EXPECT_EQ(d.etiqueta_total->text(), QStringLiteral("Total: $180.00  →  $162.00"));
  EXPECT_EQ(d.etiqueta_ahorro->text(), QStringLiteral("Descuento cliente (10%): ahorras $18.00"));
  d.caja_cliente->setEditText(QStringLiteral("Dora Paz"));
  EXPECT_EQ(d.etiqueta_ahorro->text(), QStringLiteral("Descuento cliente (12.5%): ahorras $22.50"));
  EXPECT_DOUBLE_EQ(d.total(), 158);  // 157.50 sube a pesos enteros
  // Going back to the counter customer must remove the discount and empty the savings line, so
  // that nothing of the previous customer remains in the total.
  d.caja_cliente->setEditText(CLIENTE_MOSTRADOR);
  EXPECT_EQ(d.etiqueta_total->text(), QStringLiteral("Total a pagar: $180.00"));
  EXPECT_TRUE(d.etiqueta_ahorro->text().isEmpty());

  d.caja_cliente->setEditText(QStringLiteral("Carla Méndez"));
  // The change is worked out on the discounted total: 200 - 162 gives the 38 checked below.
  d.campo_monto->setValue(200);
  Silenciar s;
  d.confirmar();
  ASSERT_TRUE(d.venta_id());
  EXPECT_TRUE(
      s.mensajes().at(0).texto.startsWith(QStringLiteral("Descuento cliente (10%): -$18.00\nTotal a pagar: "
                                                         "$162.00\n")));
  const Fila v = venta(*d.venta_id());
  EXPECT_DOUBLE_EQ(v.real("total"), 162);
  EXPECT_DOUBLE_EQ(v.real("descuento_porcentaje"), 10);
  EXPECT_DOUBLE_EQ(v.real("cambio"), 38);
}

TEST_F(Cobro, OrdenPorArribaDelLimiteDeCredito) {
  // The last two arguments are the discount, zero here, and the credit limit of $500.
  const auto ana = pruebas::agregar_cliente(base.db(), QStringLiteral("Ana López"), 0, 500);
  // Ya debe $400 de una orden anterior.
  RenglonCarrito viejo = pruebas::renglon_servicio(base.db(), cat.lavado, 20);  // $500
  // This order is registered directly in the store, without the dialog: 20 kg cost $500 and the
  // deposit is $100, so the customer starts with $400 of debt and $100 of credit left.
  base->registrar_venta({viejo}, METODO_PEDIDO, QStringLiteral("Ana López"), 100.0, QStringLiteral("caja1"),
                        OpcionesVenta{.cliente_id = ana, .fecha_entrega = QStringLiteral("2026-08-26 18:00")});
  const long long antes = ventas();

  DialogoFinalizarVenta d(nullptr, base.db(), lavado_180(), CAJERA);
  elegir_metodo(d, QStringLiteral("Orden de lavado"));
  d.caja_cliente->setEditText(QStringLiteral("Ana López"));
  // A deposit of 30 leaves 150 unpaid, and 400 + 150 = 550 goes over the limit of 500.
  d.campo_monto->setValue(30);  // quedaría debiendo 150
  {
    Silenciar s;
    d.confirmar();
    // There are two messages because the limit is applied when the sale is registered, after the
    // cashier has already accepted the confirmation.
    ASSERT_EQ(s.mensajes().size(), 2u);
    EXPECT_EQ(
        s.mensajes()[1],
        (MensajeRegistrado{TIPO_ERROR, "Error",
                           QStringLiteral("Esta venta dejaría al cliente debiendo $550.00, por arriba de su límite "
                                          "de crédito ($500.00). Ya debe $400.00; le quedan $100.00 disponibles de "
                                          "crédito.")}));
  }
  EXPECT_FALSE(d.venta_id());
  EXPECT_EQ(ventas(), antes);
  // Lo capturado sigue ahí y el botón vuelve a servir.
  EXPECT_DOUBLE_EQ(d.campo_monto->value(), 30);
  EXPECT_EQ(d.caja_cliente->currentText(), QStringLiteral("Ana López"));
  EXPECT_TRUE(d.boton_confirmar->isEnabled());

  // A deposit of 80 leaves 100 unpaid and brings the debt to exactly 500. The limit is inclusive,
  // so the same dialog now registers the order without being reopened.
  d.campo_monto->setValue(80);  // debería 500: dentro del límite
  Silenciar s;
  d.confirmar();
  ASSERT_TRUE(d.venta_id());
  EXPECT_DOUBLE_EQ(venta(*d.venta_id()).real("saldo_pendiente"), 100);
}

TEST_F(Cobro, StockInsuficienteYFallaDelAlmacen) {
  DialogoFinalizarVenta d(nullptr, base.db(), {pruebas::renglon_de(base.db(), cat.jabon, 12)}, CAJERA);
  // The amount is more than enough, so the sale gets past the payment check and fails on the
  // stock: 12 requested against 10 available.
  d.campo_monto->setValue(1000);
  Silenciar s;
  d.confirmar();
  EXPECT_EQ(
      s.mensajes().back(),
      (MensajeRegistrado{TIPO_ERROR, "Error",
                         QStringLiteral("Stock insuficiente para 'Jabón Roma'. Disponible: 10, solicitado: 12")}));
  EXPECT_FALSE(d.venta_id());

  // Una falla que no es de las reglas se muestra con su texto y no se registra nada.
  base->conn().ejecutar(
      "CREATE TRIGGER sin_ventas BEFORE INSERT ON ventas BEGIN SELECT RAISE(ABORT, 'disco lleno'); END");
  // The trigger makes each insert into ventas fail, which stands for a database failure rather
  // than a business rule. The message then has to carry a heading of its own followed by the text
  // of the failure.
  DialogoFinalizarVenta otra(nullptr, base.db(), dos_jabones(), CAJERA);
  otra.campo_monto->setValue(100);
  Silenciar s2;
  otra.confirmar();
  ASSERT_EQ(s2.mensajes().size(), 2u);
  EXPECT_EQ(s2.mensajes()[1].titulo, QStringLiteral("Error"));
  EXPECT_TRUE(s2.mensajes()[1].texto.startsWith(QStringLiteral("No se pudo registrar la venta:\n")));
  EXPECT_TRUE(s2.mensajes()[1].texto.contains(QStringLiteral("disco lleno")));
  EXPECT_EQ(ventas(), 0);
  // The stock still at 10 shows that neither failed attempt left a partial sale behind, with the
  // goods discounted and no sale to account for them.
  EXPECT_EQ(pruebas::stock_de(base.db(), cat.jabon), 10);
}

TEST_F(Cobro, DecirQueNoALaConfirmacionNoRegistra) {
  DialogoFinalizarVenta d(nullptr, base.db(), dos_jabones(), CAJERA);
  d.campo_monto->setValue(100);
  // The false makes every question be answered no. The amount is valid, so the refusal of the
  // confirmation is the only thing that prevents the sale.
  Silenciar s(false);
  d.confirmar();
  EXPECT_FALSE(d.venta_id());
  EXPECT_EQ(ventas(), 0);
  EXPECT_TRUE(d.boton_confirmar->isEnabled());
}

// ----- Una sola venta por cobro -----

TEST_F(Cobro, DobleClicYEnterSostenidoRegistranUnaVenta) {
  // Enter en el monto confirma, como el botón; ningún otro botón se vuelve el de omisión.
  const std::function<void(DialogoFinalizarVenta&)> pulsaciones[] = {
      // Lo que manda el sistema en un doble clic: presionar, soltar, el doble clic y soltar.
      [](DialogoFinalizarVenta& d) {
        QTest::mouseClick(d.boton_confirmar, Qt::LeftButton);
        QTest::mouseDClick(d.boton_confirmar, Qt::LeftButton);
        QTest::mouseRelease(d.boton_confirmar, Qt::LeftButton);
      },
      [](DialogoFinalizarVenta& d) {
        // Enter on the amount field reaches the default button. The first of the five registers
        // the sale and the other four must find nothing left to do.
        for (int i = 0; i < 5; ++i) QTest::keyClick(d.campo_monto, Qt::Key_Return);
      },
  };
  long long esperadas = 0;
  for (const auto& pulsar : pulsaciones) {
    DialogoFinalizarVenta d(nullptr, base.db(), dos_jabones(), CAJERA);
    // The dialog is shown and focused because this test sends mouse and key events, while most of
    // the others call confirmar() directly.
    d.show();
    d.campo_monto->setFocus();
    d.campo_monto->setValue(100);
    Silenciar s;
    pulsar(d);
    // Handles whatever is still queued before counting, so that a second sale started late would
    // also be seen.
    QApplication::processEvents();
    EXPECT_TRUE(d.venta_id());
    // The expected count goes up by one per way of pressing, since both share the database. Two
    // sales of two soaps take the stock from 10 to 6.
    EXPECT_EQ(ventas(), ++esperadas);
    EXPECT_EQ(s.mensajes().size(), 1u);   // una sola confirmación
    EXPECT_TRUE(s.dialogos().isEmpty());  // "+ Nuevo" no se abrió
  }
  EXPECT_EQ(pruebas::stock_de(base.db(), cat.jabon), 6);
}

// Con las preguntas de verdad: mientras la confirmación está abierta, otro clic, otro Enter y otra
// llamada llegan al diálogo y no hacen nada.
TEST_F(Cobro, MientrasSeConfirmaNadaMasRegistra) {
  // There is no Silenciar here: the confirmation is a real QMessageBox and confirmar() waits
  // inside its event loop. The timer runs in that loop and is what answers it.
  DialogoFinalizarVenta d(nullptr, base.db(), dos_jabones(), CAJERA);
  d.show();
  d.campo_monto->setValue(100);
  // Remembers the boxes already handled, so each one is answered once. Its final size is also the
  // number of confirmations that appeared.
  QSet<QWidget*> vistas;
  QTimer contestar;
  contestar.setInterval(10);
  QObject::connect(&contestar, &QTimer::timeout, [&] {
    auto* caja = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!caja || vistas.contains(caja)) return;
    vistas.insert(caja);
    // The three attempts are made only on the first box and before it is answered, while the first
    // confirmar() is still waiting. The direct call matters because it does not depend on any
    // widget being enabled: the method itself has to refuse to start again.
    if (vistas.size() == 1) {
      QTest::mouseClick(d.boton_confirmar, Qt::LeftButton);
      QTest::keyClick(&d, Qt::Key_Return);
      d.confirmar();
    }
    caja->button(QMessageBox::Yes)->click();
  });
  contestar.start();
  // Does not return until the timer presses Yes, so the timer has to be running already.
  d.confirmar();
  contestar.stop();
  EXPECT_EQ(vistas.size(), 1);
  EXPECT_EQ(ventas(), 1);
  EXPECT_TRUE(d.venta_id());
}

// ----- Terminal de cobro (una de prueba) -----

struct TerminalDePrueba {
  Database& db;
  int cobros = 0;
  // The callback keeps a pointer to this object, so the object must outlive the dialog that uses
  // the terminal. The tests ensure it by declaring it before the dialog, since locals are
  // destroyed in reverse order.
  TerminalDeCobro como_terminal() {
    return TerminalDeCobro{
        .configurada = [] { return true; },
        .cobrar =
            [this](QWidget*, double monto, const QString&) {
              ++cobros;
              CobroTerminal c;
              c.estado = QStringLiteral("aprobado");
              c.proveedor = QStringLiteral("mercadopago");
              c.monto = monto;
              // The charge is saved in the real database and its id travels in the result. That is
              // what later lets the sale be linked to an existing row.
              return CobroEnTerminal{CobroEnTerminal::Fin::Aprobado, db.registrar_cobro_terminal(c), {}};
            }};
  }
};

TEST_F(Cobro, CobroAprobadoSeLigaSoloAUnaVentaConTarjeta) {
  pruebas::agregar_cliente(base.db(), QStringLiteral("Carla Méndez"), 10);
  enum class Luego { Confirmar, CambiarAEfectivo, IrYVolver, ClienteConDescuento };
  struct Caso {
    Luego luego;
    bool ligado;
    const char* estado;
  };
  // The approved charge belongs to one method and one total. It is linked only when neither
  // changes: leaving Tarjeta drops it even if the cashier comes back, and a customer with 10%
  // moves the total from 180 to 162, which no longer matches what was charged.
  const Caso casos[] = {
      {Luego::Confirmar, true, "✓ Pago aprobado en terminal"},
      {Luego::CambiarAEfectivo, false, ""},
      {Luego::IrYVolver, false, ""},
      {Luego::ClienteConDescuento, false, "⚠ El total cambió: vuelve a cobrar en la terminal."},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(static_cast<int>(c.luego));
    TerminalDePrueba t{base.db()};
    DialogoFinalizarVenta d(nullptr, base.db(), lavado_180(), CAJERA, t.como_terminal());
    EXPECT_TRUE(d.boton_terminal->isHidden());
    elegir_metodo(d, QStringLiteral("Tarjeta"));
    EXPECT_FALSE(d.boton_terminal->isHidden());
    d.cobrar_en_terminal();
    ASSERT_TRUE(d.cobro_aprobado());
    // The earlier cases left their charges in the same database, so this relies on the list
    // starting with the newest one. The id is kept now because the dialog may drop the charge
    // afterwards.
    const auto cobro_id = base->listar_cobros_terminal().front().entero("id");
    // Cambiar el método o el total con el cobro aprobado pregunta antes; aquí se deja el cobro.
    Silenciar s;
    switch (c.luego) {
      case Luego::Confirmar:
        break;
      case Luego::CambiarAEfectivo:
        elegir_metodo(d, QStringLiteral("Efectivo"));
        // Changing to cash resets the amount to zero, so it has to be entered again to cover the
        // $180 and let the sale through.
        d.campo_monto->setValue(200);
        break;
      case Luego::IrYVolver:
        elegir_metodo(d, QStringLiteral("Transferencia"));
        // The return to Tarjeta asks nothing, because the charge was already dropped on the way
        // out. That is why this case also counts one message.
        elegir_metodo(d, QStringLiteral("Tarjeta"));
        break;
      case Luego::ClienteConDescuento:
        d.caja_cliente->setEditText(QStringLiteral("Carla Méndez"));
        break;
    }
    EXPECT_EQ(d.cobro_aprobado(), c.ligado);
    EXPECT_EQ(d.estado_terminal->text(), QString::fromUtf8(c.estado));
    EXPECT_EQ(s.mensajes().size(), c.ligado ? 0u : 1u);
    // The sale is registered in all four cases, also with Tarjeta and no linked charge. The
    // dropped charge is not erased or cancelled: it keeps its "aprobado" state with a null
    // venta_id.
    d.confirmar();
    ASSERT_TRUE(d.venta_id());
    const Fila cobro = *base->obtener_cobro_terminal(cobro_id);
    EXPECT_EQ(cobro.texto("estado"), QStringLiteral("aprobado"));
    if (c.ligado)
      EXPECT_EQ(cobro.entero("venta_id"), *d.venta_id());
    else
      EXPECT_TRUE(cobro.es_nulo("venta_id"));
  }
}

TEST_F(Cobro, EstadosDeLaTerminalQueNoCobran) {
  struct Caso {
    CobroEnTerminal resultado;
    const char* estado;
  };
  // Only the result that never started brings its own text, which is shown after the cross. The
  // other two use fixed texts, and the uncertain cancellation has a different one because the
  // customer may have paid.
  const Caso casos[] = {
      {{CobroEnTerminal::Fin::SinIniciar, std::nullopt, QStringLiteral("Sin conexión")}, "✗ Sin conexión"},
      {{CobroEnTerminal::Fin::NoPagado, 7, {}}, "✗ No se completó el pago (cancelado, rechazado o expiró)."},
      {{CobroEnTerminal::Fin::CancelacionIncierta, 8, {}},
       "⚠ No se pudo confirmar la cancelación — revísalo con el proveedor antes de volver a cobrar."},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.estado);
    QString descripcion;
    TerminalDeCobro t{.configurada = [] { return true; },
                      .cobrar =
                          [&](QWidget*, double, const QString& desc) {
                            descripcion = desc;
                            return c.resultado;
                          }};
    DialogoFinalizarVenta d(nullptr, base.db(), lavado_180(), CAJERA, t);
    elegir_metodo(d, QStringLiteral("Tarjeta"));
    d.cobrar_en_terminal();
    // The description counts lines of the cart and not quantity: 7.2 kg of one service is one
    // product.
    EXPECT_EQ(descripcion, QStringLiteral("Venta de 1 producto(s)"));
    EXPECT_EQ(d.estado_terminal->text(), QString::fromUtf8(c.estado));
    EXPECT_FALSE(d.cobro_aprobado());
    // None of these endings blocks the terminal button, so the charge can be tried again from the
    // same dialog.
    EXPECT_TRUE(d.boton_terminal->isEnabled());
  }
}

TEST_F(Cobro, CancelarPreguntaSoloConUnCobroAprobado) {
  {
    DialogoFinalizarVenta d(nullptr, base.db(), dos_jabones(), CAJERA);
    // It has to be visible first, or the isVisible() check after Escape would pass without proving
    // anything.
    d.show();
    Silenciar s;
    QTest::keyClick(&d, Qt::Key_Escape);
    EXPECT_FALSE(d.isVisible());
    EXPECT_TRUE(s.mensajes().empty());
  }
  for (bool seguro : {false, true}) {
    TerminalDePrueba t{base.db()};
    DialogoFinalizarVenta d(nullptr, base.db(), dos_jabones(), CAJERA, t.como_terminal());
    elegir_metodo(d, QStringLiteral("Tarjeta"));
    d.cobrar_en_terminal();
    d.show();
    // The value is the answer to the question about cancelling: with no, the dialog stays open and
    // keeps the approved charge at hand; with yes, it closes without a sale.
    Silenciar s(seguro);
    QTest::mouseClick(d.boton_cancelar, Qt::LeftButton);
    ASSERT_EQ(s.mensajes().size(), 1u);
    EXPECT_EQ(s.mensajes()[0].titulo, QStringLiteral("Cobro ya aprobado en terminal"));
    EXPECT_TRUE(s.mensajes()[0].texto.startsWith(
        QStringLiteral("Ya se cobró esta venta con la terminal (el cliente ya pagó), pero la venta todavía no se ha "
                       "guardado.\n\n¿Seguro que quieres cancelar?")));
    EXPECT_EQ(d.isVisible(), !seguro);
    EXPECT_FALSE(d.venta_id());
    // When the answer was no the dialog is still open. Hiding it takes it off the screen without
    // going through the cancel question again.
    d.hide();
  }
  EXPECT_EQ(ventas(), 0);
}

TEST_F(Cobro, ClientesRepetidosSeListanUnaVez) {
  pruebas::agregar_cliente(base.db(), QStringLiteral("Ana López"), 0);
  const auto segunda = pruebas::agregar_cliente(base.db(), QStringLiteral("Ana López"), 10);
  DialogoFinalizarVenta d(nullptr, base.db(), dos_jabones(), CAJERA);
  // The two entries are the counter customer and a single Ana López, although two customers have
  // that name. Choosing it gives the second one registered, and with it her 10% discount.
  EXPECT_EQ(d.caja_cliente->count(), 2);
  d.caja_cliente->setEditText(QStringLiteral("Ana López"));
  ASSERT_TRUE(d.cliente_elegido());
  EXPECT_EQ(d.cliente_elegido()->entero("id"), segunda);
  EXPECT_DOUBLE_EQ(d.descuento_porcentaje(), 10);
}

TEST_F(Cobro, CobrarCarritoDevuelveLaVentaONada) {
  Silenciar s;
  // The first step closes the checkout without confirming, so cobrar_carrito returns an empty
  // optional. The next step is added only afterwards, because each opened dialog consumes one.
  s.con_dialogo([](QDialog&) { return int(QDialog::Rejected); });
  EXPECT_FALSE(cobrar_carrito(nullptr, base.db(), dos_jabones(), CAJERA));
  s.con_dialogo([](QDialog& dlg) {
    auto& d = static_cast<DialogoFinalizarVenta&>(dlg);
    d.campo_monto->setValue(100);
    d.confirmar();
    return d.result();
  });
  const auto id = cobrar_carrito(nullptr, base.db(), dos_jabones(), CAJERA);
  ASSERT_TRUE(id);
  // The two soaps are one line of the cart with quantity 2, so the sale has a single detail row.
  EXPECT_EQ(base->obtener_venta(*id).detalle.size(), 1u);
}

TEST_F(Cobro, CapturaDelCobro) {
  // Un logo para que se vea la fila del total completa.
  QImage logo(120, 120, QImage::Format_RGB32);
  logo.fill(QColor(PRIMARIO_DE_FABRICA));
  const QString ruta_logo = QDir(base.carpeta()).filePath(QStringLiteral("logo_fuente.png"));
  ASSERT_TRUE(logo.save(ruta_logo));
  const QString base_anterior = rutas::BASE_DIR();
  // The base folder is shared by the whole process. It points to the temporary folder before the
  // logo is stored, and the previous value is put back at the end so that other tests do not
  // inherit it.
  rutas::establecer_base(base.carpeta());
  base->set_config(QStringLiteral("logo_path"), guardar_logo(ruta_logo));
  pruebas::agregar_cliente(base.db(), QStringLiteral("Carla Méndez"), 10);

  QWidget padre;
  // The style sheet is set on the parent because child widgets inherit it, so the dialog is drawn
  // as it is inside the main window.
  padre.setStyleSheet(hoja(false));
  padre.resize(1300, 760);
  std::vector<RenglonCarrito> carrito = lavado_180();
  carrito.push_back(pruebas::renglon_de(base.db(), cat.jabon, 1));
  // The parent is 1300 px wide and 62% of that is 806, below the minimum, so 880 applies unless
  // the screen is narrower.
  DialogoFinalizarVenta d(&padre, base.db(), carrito, CAJERA);
  // El 62 % de la ventana de abajo, sin bajar de 880 px ni pasar de la pantalla.
  EXPECT_EQ(d.width(), std::min(std::max(880, int(1300 * 0.62)), area_disponible(&d)->width()));
  elegir_metodo(d, QStringLiteral("Orden de lavado"));
  d.caja_cliente->setEditText(QStringLiteral("Carla Méndez"));
  d.campo_monto->setValue(100);
  d.campo_instrucciones->setPlainText(QStringLiteral("Planchar camisas; mancha de vino en el mantel"));
  // La pantalla sin monitor mide 800 px: la captura se toma como en un monitor de mostrador.
  d.setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
  d.setMinimumWidth(880);
  d.resize(1000, d.sizeHint().height());
  d.show();
  // Lets the pending layout and paint events run before the image is taken.
  QApplication::processEvents();
  QApplication::processEvents();
  const QString ruta = QDir(pruebas::carpeta_de_capturas()).filePath(QStringLiteral("cobro_orden.png"));
  const QImage img = d.grab().toImage();
  ASSERT_TRUE(img.save(ruta));
  // grab() returns device pixels, so on a screen with scaling the image is wider than the 1000 px
  // of the dialog by that factor.
  EXPECT_EQ(img.width(), 1000 * img.devicePixelRatio());
  // The cart holds $180 of laundry and one $50 soap. The 10% of 230 is 23, which leaves 207.
  EXPECT_EQ(d.etiqueta_total->text(), QStringLiteral("Total: $230.00  →  $207.00"));
  d.hide();
  rutas::establecer_base(base_anterior);
}

}  // namespace
