// Devoluciones manejadas sin pantalla: buscar el ticket, lo que queda por devolver, lo que se
// reembolsa y lo que el almacén escribe (stock y salida de caja).

#include <gtest/gtest.h>

#include "soporte/qt/impresion_qt.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QTest>

#include "checkout_datos.h"
#include "qt_ui/caja/devolucion_qt.h"
#include "qt_ui/kit/dialogos_qt.h"
#include "qt_ui/kit/estilos_qt.h"
#include "qt_ui/kit/pantalla_qt.h"
#include "qt_ui/kit/tablas_qt.h"
#include "soporte/base_temporal.h"
#include "soporte/qt/arranque_qt.h"
#include "soporte/qt/guion_qt.h"
#include "soporte/qt/modelos_qt.h"

using namespace bruvela;
using pruebas::BaseTemporal;

namespace {

// The explicit return type makes the lambda give an optional user rather than a bare QString. The
// dialogs in these tests receive it as their source for the current user, and the "caja1" it
// returns is what a later test expects to find on the cash movement.
const auto CAJERA = [] { return std::optional<QString>(QStringLiteral("caja1")); };

// Two failures are kept apart: nullopt means the text is not a ticket number, while -1 means it is
// all digits but does not fit in 64 bits. The dialog turns the first into "debe ser numérico" and
// the second into "no hay ninguna venta". Outer spaces and leading # signs are dropped, so "  ##42
// " gives 42, but "# 12" fails because the space comes after the #.
TEST(NumeroDeTicket, SoloDigitosDelCeroAlNueve) {
  struct Caso {
    const char* texto;
    std::optional<std::int64_t> numero;
  };
  const Caso casos[] = {
      {"123", 123},
      {"#000123", 123},
      {"  ##42 ", 42},
      {"0", 0},
      {"9223372036854775807", 9223372036854775807LL},
      {"9223372036854775808", -1},  // no cabe: ninguna venta lo tiene
      {"99999999999999999999999999", -1},
      {"12a", std::nullopt},
      {"-5", std::nullopt},
      {"+5", std::nullopt},
      {"1 2", std::nullopt},
      {"# 12", std::nullopt},
      {"١٢٣", std::nullopt},     // dígitos arábigo-índicos
      {"１２３", std::nullopt},  // dígitos de ancho completo
      {"", std::nullopt},
      {"###", std::nullopt},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.texto);
    // The table holds digits outside ASCII, so the text has to be decoded as UTF-8. Those digits
    // must be refused even though Unicode classes them as decimal digits.
    EXPECT_EQ(leer_numero_ticket(QString::fromUtf8(c.texto)), c.numero);
  }
}

// GoogleTest builds a new fixture for each test, so a test starts with its own database and stock.
// That is why the tests can count rows, and why one of them can rely on its first sale being
// ticket 1.
class Devolucion : public ::testing::Test {
 protected:
  Devolucion() : cat(pruebas::sembrar_catalogo(base.db())) {}

  // Tres jabones ($150) y 4 kg de lavado ($100): total $250, en efectivo.
  std::int64_t vender(double descuento = 0, std::optional<std::int64_t> cliente_id = std::nullopt) {
    // Three soaps at $50 plus four kilos at $25 make $250, and the customer hands over $300. The
    // discount and the customer are optional, so most tests get a plain counter sale.
    return base->registrar_venta(
        {pruebas::renglon_de(base.db(), cat.jabon, 3), pruebas::renglon_servicio(base.db(), cat.lavado, 4)},
        QStringLiteral("Efectivo"), QStringLiteral("Cliente Mostrador"), 300.0, QStringLiteral("caja1"),
        OpcionesVenta{.descuento_porcentaje = descuento, .cliente_id = cliente_id});
  }

  // Pressing Return in the field, instead of calling a search method, also covers the connection
  // between the field and the search.
  void buscar(DialogoDevolucion& d, const QString& ticket) {
    d.campo_ticket->setText(ticket);
    QTest::keyClick(d.campo_ticket, Qt::Key_Return);
  }

  void elegir(TablaProporcional* tabla, int fila) {
    // Clearing first leaves the requested row as the whole selection, whatever an earlier call had
    // chosen.
    tabla->selectionModel()->clearSelection();
    tabla->selectRow(fila);
  }

  // The row is chosen before the quantity is set, so nothing that choosing a row might do to the
  // quantity field can replace the value the test wants. d.agregar() comes last because it works
  // from both.
  void agregar(DialogoDevolucion& d, int fila, int cantidad) {
    elegir(d.tabla_venta, fila);
    d.campo_cantidad->setValue(cantidad);
    d.agregar();
  }

  QString celda(ModeloTabla* m, int fila, int col) { return m->index(fila, col).data().toString(); }

  // Keeps the order in which the store lists the movements. The tests read the first element as
  // the latest withdrawal, so they depend on that list running from newest to oldest.
  std::vector<Fila> salidas() {
    std::vector<Fila> r;
    for (const Fila& m : base->listar_movimientos_caja())
      if (m.texto("tipo") == QStringLiteral("SALIDA")) r.push_back(m);
    return r;
  }

  // Must stay declared before cat: members are built in declaration order, and the constructor
  // seeds cat through base.db().
  BaseTemporal base;
  pruebas::CatalogoChico cat;
};

TEST_F(Devolucion, BuscarElTicket) {
  // This is the first sale in a new database, so its id is 1. The "#000001" and " 1 " cases below
  // depend on that.
  const auto id = vender();
  struct Caso {
    const char* ticket;
    // When set, the search must fail with exactly this one message; when empty, the search must
    // load the sale without a message.
    std::optional<MensajeRegistrado> mensaje;
  };
  // Shared by three cases: a ticket that was not sold, zero, and a number too long for 64 bits.
  // The cashier sees the same answer for all three.
  const MensajeRegistrado no_hay{TIPO_ERROR, "No se encontró", QStringLiteral("No hay ninguna venta con ese número.")};
  const MensajeRegistrado no_numerico{TIPO_ERROR, "Error", QStringLiteral("El número de ticket debe ser numérico.")};
  const Caso casos[] = {
      {"", MensajeRegistrado{TIPO_INFO, "Aviso", QStringLiteral("Ingresa un número de ticket.")}},
      {"  ## ", MensajeRegistrado{TIPO_INFO, "Aviso", QStringLiteral("Ingresa un número de ticket.")}},
      {"12a", no_numerico},
      {"١", no_numerico},
      {"999", no_hay},
      {"0", no_hay},
      {"99999999999999999999999", no_hay},
      {"#000001", std::nullopt},
      {" 1 ", std::nullopt},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.ticket);
    // A new dialog per case, so that a sale loaded by one case cannot hide a failed search in the
    // next.
    DialogoDevolucion d(nullptr, base.db(), CAJERA);
    Silenciar s;
    buscar(d, QString::fromUtf8(c.ticket));
    if (c.mensaje) {
      EXPECT_EQ(s.mensajes(), std::vector<MensajeRegistrado>{*c.mensaje});
      // A failed search must leave the prompt in place; otherwise the cashier could take an empty
      // grid for a sale with nothing to return.
      EXPECT_EQ(d.linea_venta->text(), QStringLiteral("Busca un ticket para ver sus productos."));
      continue;
    }
    EXPECT_TRUE(s.mensajes().empty());
    // The id is padded with zeros to six digits, so sale 1 reads "#000001", which the search also
    // accepts when typed back.
    EXPECT_EQ(d.linea_venta->text(), QStringLiteral("Venta #%1 · 2026-08-25 18:00:00 · $250.00 · Cliente Mostrador")
                                         .arg(id, 6, 10, QLatin1Char('0')));
    // El lavado no se devuelve aquí: solo el jabón.
    ASSERT_EQ(d.modelo_venta->rowCount(), 1);
    EXPECT_EQ(celda(d.modelo_venta, 0, 0), QStringLiteral("Jabón Roma (Grande)"));
    EXPECT_EQ(celda(d.modelo_venta, 0, 1), QStringLiteral("3"));
    EXPECT_EQ(celda(d.modelo_venta, 0, 2), QStringLiteral("0"));
    // The columns are product, sold, already returned and still returnable: 3 - 0 = 3. The next
    // test checks the same columns after an earlier return.
    EXPECT_EQ(celda(d.modelo_venta, 0, 3), QStringLiteral("3"));
  }
}

TEST_F(Devolucion, DevolucionConStockYSalidaDeCaja) {
  const auto id = vender();
  // Una pieza ya se había devuelto antes.
  base->registrar_devolucion(
      id, {RenglonDevolucion{cat.jabon, QStringLiteral("Jabón Roma"), QStringLiteral("Grande"), 1, 50}},
      QStringLiteral("Golpeado"), QStringLiteral("caja1"));
  // Stock starts at 10: the sale takes 3 and leaves 7, and the earlier return puts 1 back. Checked
  // here so that the final figure can be credited to the dialog alone.
  ASSERT_EQ(pruebas::stock_de(base.db(), cat.jabon), 8);

  DialogoDevolucion d(nullptr, base.db(), CAJERA);
  auto probadores = pruebas::probar_modelos(d);
  Silenciar s;
  buscar(d, QStringLiteral("%1").arg(id));
  EXPECT_EQ(celda(d.modelo_venta, 0, 1), QStringLiteral("3"));
  EXPECT_EQ(celda(d.modelo_venta, 0, 2), QStringLiteral("1"));
  EXPECT_EQ(celda(d.modelo_venta, 0, 3), QStringLiteral("2"));

  // Three calls and two messages. The first has no row chosen, the second takes the 2 pieces left
  // and is silent, and the third asks for 1 more when 2 of 2 are already in the return.
  d.agregar();  // sin elegir renglón
  agregar(d, 0, 2);
  agregar(d, 0, 1);  // ya no queda
  EXPECT_EQ(s.mensajes(),
            (std::vector<MensajeRegistrado>{
                {TIPO_INFO, "Aviso", QStringLiteral("Elige un producto de la venta.")},
                {TIPO_AVISO, "No se puede devolver tanto",
                 QStringLiteral("De 'Jabón Roma (Grande)' quedan 2 por devolver y ya llevas 2 en esta devolución.")}}));
  // The refused call must not change the line: it stays at 2 pieces, worth 2 x $50 = $100, and no
  // second line appears.
  ASSERT_EQ(d.devolucion().size(), 1u);
  EXPECT_EQ(d.devolucion()[0].cantidad, 2);
  EXPECT_EQ(celda(d.modelo_devolucion, 0, 1), QStringLiteral("2"));
  EXPECT_EQ(celda(d.modelo_devolucion, 0, 2), QStringLiteral("$100.00"));
  EXPECT_EQ(d.etiqueta_reembolso->text(), QStringLiteral("A REEMBOLSAR: $100.00"));

  // A second recorder starts an empty list for the registration step. The first is still alive, so
  // the messages must go to the newest one.
  Silenciar s2;
  // Without a reason there is an error and no confirmation, and the pending return survives for
  // the second attempt. The three messages are therefore one error from this call, then a question
  // and a notice from the next.
  d.registrar();  // sin motivo
  // The outer spaces are deliberate: the stored reason is compared without them at the end of the
  // test.
  d.campo_motivo->setText(QStringLiteral("  No era el aroma  "));
  d.registrar();
  ASSERT_EQ(s2.mensajes().size(), 3u);
  EXPECT_EQ(s2.mensajes()[0],
            (MensajeRegistrado{TIPO_ERROR, "Falta el motivo", QStringLiteral("Escribe por qué se devuelve.")}));
  EXPECT_EQ(s2.mensajes()[1].titulo, QStringLiteral("Confirmar devolución"));
  // "1 producto(s)" counts lines of the return, not pieces: the two soaps share one line.
  EXPECT_EQ(s2.mensajes()[1].texto,
            QStringLiteral("Se van a devolver 1 producto(s) de la venta #%1.\n\nSe reembolsan $100.00, se repone el "
                           "stock y queda registrada una SALIDA DE CAJA por ese monto.\n\n¿Continuar?")
                .arg(id, 6, 10, QLatin1Char('0')));
  EXPECT_EQ(s2.mensajes()[2], (MensajeRegistrado{TIPO_INFO, "Devolución registrada",
                                                 QStringLiteral("El stock ya se repuso y la salida de caja quedó "
                                                                "anotada.")}));
  EXPECT_TRUE(d.registrada());
  EXPECT_EQ(d.result(), QDialog::Accepted);

  // The 8 pieces from before plus the 2 returned now.
  EXPECT_EQ(pruebas::stock_de(base.db(), cat.jabon), 10);
  const auto sal = salidas();
  // One withdrawal is the $50 of the earlier return and the other is the $100 of this one. The
  // newest comes first, so index 0 belongs to the dialog.
  ASSERT_EQ(sal.size(), 2u);
  EXPECT_DOUBLE_EQ(sal[0].real("monto"), 100);
  EXPECT_EQ(sal[0].texto("concepto"), QStringLiteral("Devolución venta #%1").arg(id, 6, 10, QLatin1Char('0')));
  EXPECT_EQ(sal[0].texto("empleado_usuario"), QStringLiteral("caja1"));
  // Two returns exist by now, so the highest id is needed to reach the one the dialog wrote.
  const auto ultima = base->conn().consultar_uno("SELECT motivo FROM devoluciones ORDER BY id DESC LIMIT 1");
  EXPECT_EQ(ultima->texto("motivo"), QStringLiteral("No era el aroma"));
}

// Se reembolsa lo que se cobró por pieza, nunca más de lo que la venta recibió.
TEST_F(Devolucion, ReembolsaLoQueSeCobro) {
  const auto carla = pruebas::agregar_cliente(base.db(), QStringLiteral("Carla Méndez"), 10);
  // Ten percent off $50 leaves $45 a piece, so two pieces refund $90. Using the list price would
  // pay back $100, more than was charged.
  const auto con_descuento = vender(10, carla);  // jabón cobrado a $45
  const auto orden = base->registrar_venta(
      {pruebas::renglon_de(base.db(), cat.jabon, 2)}, METODO_PEDIDO, QStringLiteral("Carla Méndez"), 30.0,
      QStringLiteral("caja1"),
      OpcionesVenta{.cliente_id = carla, .fecha_entrega = QStringLiteral("2026-08-26 18:00")});  // abonó $30 de $100
  struct Caso {
    std::int64_t venta;
    int piezas;
    // The amount on the line is the cash to be refunded, not the value of the goods: for the order
    // it is $30 although the two soaps are worth $100.
    const char* renglon;
    const char* total;
    double salida;
    const char* saldo;  // "" : la devolución no toca ningún saldo
  };
  const Caso casos[] = {
      {con_descuento, 2, "$90.00", "A REEMBOLSAR: $90.00", 90, ""},
      // De los $100 devueltos solo $30 se habían pagado; los otros $70 se quitan de lo que debía.
      {orden, 2, "$30.00", "A REEMBOLSAR: $30.00", 30,
       "Además se descuentan $70.00 del saldo de la orden: debía $70.00 y queda debiendo $0.00."},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.venta);
    DialogoDevolucion d(nullptr, base.db(), CAJERA);
    Silenciar s;
    buscar(d, QString::number(c.venta));
    agregar(d, 0, c.piezas);
    EXPECT_EQ(celda(d.modelo_devolucion, 0, 2), QString::fromUtf8(c.renglon));
    EXPECT_EQ(d.etiqueta_reembolso->text(), QString::fromUtf8(c.total));
    // The dialog is not shown in this test, so isVisible() would be false in both cases.
    // isVisibleTo() tells whether the label would appear once its dialog does.
    EXPECT_EQ(d.linea_saldo->isVisibleTo(&d), *c.saldo != '\0');
    if (*c.saldo) EXPECT_EQ(d.linea_saldo->text(), QString::fromUtf8(c.saldo));
    d.campo_motivo->setText(QStringLiteral("Cambio de opinión"));
    d.registrar();
    ASSERT_TRUE(d.registrada());
    // Both cases write to the same database. By the second one the $90 withdrawal is already
    // there, so the check needs the newest movement at the front.
    EXPECT_DOUBLE_EQ(salidas().front().real("monto"), c.salida);
  }
}

// Una orden de $200 ($100 de dos jabones y $100 de lavado) con $50 de anticipo: la devolución de los
// dos jabones saca $50 de caja y baja el saldo a $100, y el diálogo lo dice antes y después. Si los
// $50 ya se reembolsaron, nada sale de caja y todo baja el saldo.
TEST_F(Devolucion, OrdenQueDebeDiceCuantoSaleYCuantoBajaElSaldo) {
  const auto carla = pruebas::agregar_cliente(base.db(), QStringLiteral("Carla Méndez"));
  // Both cases end alike, with $50 out of the till and $100 owed, but by different routes. In the
  // first a single return does both. In the second the earlier piece takes the $50 in cash and
  // leaves the debt at $150, so the dialog's piece can only lower the debt.
  struct Caso {
    const char* nombre;
    int ya_devueltas;  // piezas que se devolvieron antes por la tienda
    int piezas;
    const char* renglon;
    const char* total;
    const char* saldo;
    const char* confirmacion;
    const char* hecho;
    // Cash out over the whole case, including the return made before the dialog opens. In the
    // second case that is $50 + $0.
    double salidas;
  };
  const Caso casos[] = {
      {"las dos piezas", 0, 2, "$50.00", "A REEMBOLSAR: $50.00",
       "Además se descuentan $50.00 del saldo de la orden: debía $150.00 y queda debiendo $100.00.",
       "Se reembolsan $50.00 y se descuentan $50.00 del saldo de la orden, que queda en $100.00. Se repone el stock "
       "y queda registrada una SALIDA DE CAJA por $50.00.",
       "El stock ya se repuso, la salida de caja quedó anotada y el saldo de la orden quedó en $100.00.", 50},
      {"la segunda, con el anticipo ya reembolsado", 1, 1, "$0.00", "A REEMBOLSAR: $0.00",
       "Además se descuentan $50.00 del saldo de la orden: debía $150.00 y queda debiendo $100.00.",
       "No sale dinero de la caja: se descuentan $50.00 del saldo de la orden, que queda en $100.00, y se repone el "
       "stock.",
       "El stock ya se repuso y el saldo de la orden quedó en $100.00.", 50},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    // A new order for each case, since the returns and the final payment use the order up.
    const auto orden = base->registrar_venta(
        {pruebas::renglon_de(base.db(), cat.jabon, 2), pruebas::renglon_servicio(base.db(), cat.lavado, 4)},
        METODO_PEDIDO, QStringLiteral("Carla Méndez"), 50.0, QStringLiteral("caja1"),
        OpcionesVenta{.cliente_id = carla, .fecha_entrega = QStringLiteral("2026-08-26 18:00")});
    ASSERT_DOUBLE_EQ(base->obtener_venta(orden).venta.real("total"), 200);
    // Read before the earlier return, so that its cash is counted. A baseline is needed because
    // withdrawals from the previous case remain in the database.
    const double salidas_antes = base->saldo_movimientos_caja().salidas;
    if (c.ya_devueltas > 0)
      base->registrar_devolucion(
          orden,
          {RenglonDevolucion{cat.jabon, QStringLiteral("Jabón Roma"), QStringLiteral("Grande"), c.ya_devueltas, 50}},
          QStringLiteral("Rota"), QStringLiteral("caja1"));

    DialogoDevolucion d(nullptr, base.db(), CAJERA);
    Silenciar s;
    buscar(d, QString::number(orden));
    agregar(d, 0, c.piezas);
    EXPECT_EQ(celda(d.modelo_devolucion, 0, 2), QString::fromUtf8(c.renglon));
    EXPECT_EQ(d.etiqueta_reembolso->text(), QString::fromUtf8(c.total));
    EXPECT_TRUE(d.linea_saldo->isVisibleTo(&d));
    EXPECT_EQ(d.linea_saldo->text(), QString::fromUtf8(c.saldo));
    d.campo_motivo->setText(QStringLiteral("No las quiso"));
    d.registrar();
    ASSERT_TRUE(d.registrada());
    ASSERT_EQ(s.mensajes().size(), 2u);
    // An order is named by its folio, where a counter sale shows "#" and six digits. Both strings
    // go into one arg() call, which fills the two places in a single pass and does not search the
    // inserted text for more markers.
    EXPECT_EQ(s.mensajes()[0].texto,
              QStringLiteral("Se van a devolver 1 producto(s) de la venta %1.\n\n%2\n\n¿Continuar?")
                  .arg(formato_folio(orden), QString::fromUtf8(c.confirmacion)));
    EXPECT_EQ(s.mensajes()[1], (MensajeRegistrado{TIPO_INFO, "Devolución registrada", QString::fromUtf8(c.hecho)}));

    EXPECT_DOUBLE_EQ(base->saldo_movimientos_caja().salidas - salidas_antes, c.salidas);
    // What the customer keeps is worth $200 - $100 = $100, and the $50 deposit has been paid back
    // in full, so the whole $100 is still owed.
    EXPECT_DOUBLE_EQ(base->obtener_venta(orden).venta.real("saldo_pendiente"), 100);
    // Al pagar lo que queda la orden se salda: el cliente pagó justo los $100 del lavado.
    EXPECT_DOUBLE_EQ(base->registrar_abono(orden, 100, QStringLiteral("caja1")), 0);
    // The sum covers all returns of the order, so the second case adds the earlier $50 to the $0
    // of the dialog. Received money is then $50 + $100 = $150, and $150 - $50 leaves the $100 of
    // the washing.
    const double reembolsado =
        base->conn().escalar("SELECT SUM(monto_total) FROM devoluciones WHERE venta_id = ?", {orden}).real();
    EXPECT_DOUBLE_EQ(base->obtener_venta(orden).venta.real("recibido") - reembolsado, 100);
  }
}

TEST_F(Devolucion, QuitarCerrarYVentaSoloDeServicios) {
  const auto id = vender();
  // Services are not listed for return, so this sale loads with an empty grid. It serves below to
  // show what a second search clears.
  const auto servicios =
      base->registrar_venta({pruebas::renglon_servicio(base.db(), cat.lavado, 5)}, QStringLiteral("Efectivo"),
                            QStringLiteral("Cliente Mostrador"), 125.0, QStringLiteral("caja1"));
  DialogoDevolucion d(nullptr, base.db(), CAJERA);
  Silenciar s;
  // Nothing has been searched, added or written as a reason. The empty return is what gets
  // reported, not the missing reason.
  d.registrar();
  EXPECT_EQ(s.mensajes().back(),
            (MensajeRegistrado{TIPO_INFO, "Devolución vacía", QStringLiteral("Agrega al menos un producto.")}));
  buscar(d, QString::number(id));
  agregar(d, 0, 1);
  d.quitar();  // nada elegido en la devolución: no pasa nada
  EXPECT_EQ(d.devolucion().size(), 1u);
  // quitar() goes by the selection in the return table. The row still selected in the sale table
  // does not count, which is why the previous call removed nothing.
  elegir(d.tabla_devolucion, 0);
  d.quitar();
  EXPECT_TRUE(d.devolucion().empty());
  EXPECT_EQ(d.etiqueta_reembolso->text(), QStringLiteral("A REEMBOLSAR: $0.00"));

  // Otra búsqueda cambia la venta y vacía la devolución.
  agregar(d, 0, 1);
  buscar(d, QString::number(servicios));
  EXPECT_EQ(d.modelo_venta->rowCount(), 0);
  EXPECT_TRUE(d.devolucion().empty());

  // Shown first so that isVisible() being false afterwards proves that the button closed it.
  d.show();
  pruebas::clic(d, QStringLiteral("Cerrar"));
  EXPECT_FALSE(d.isVisible());
  EXPECT_FALSE(d.registrada());
  // Lines were added twice in this test, yet nothing reaches the database until a return is
  // registered.
  EXPECT_EQ(pruebas::contar_filas(base.db(), "devoluciones"), 0);
}

// Lo que cambió por otra conexión mientras el diálogo estaba abierto lo rechaza el almacén.
TEST_F(Devolucion, ElAlmacenVuelveARevisar) {
  const auto id = vender();
  DialogoDevolucion d(nullptr, base.db(), CAJERA);
  Silenciar s;
  buscar(d, QString::number(id));
  // At this point all 3 pieces are free, so the dialog accepts them. The conflict has to appear
  // later, when the return is written.
  agregar(d, 0, 3);
  auto otra = base.abrir_otra();
  // Takes 2 of the 3 pieces through another connection. The dialog still holds the figures from
  // its search, so only the check made on writing can see that 1 is left.
  otra->registrar_devolucion(id, {RenglonDevolucion{cat.jabon, QStringLiteral("Jabón Roma"), std::nullopt, 2, 50}},
                             QStringLiteral("Desde el teléfono"), QStringLiteral("otra"));
  d.campo_motivo->setText(QStringLiteral("Dañado"));
  d.registrar();
  EXPECT_EQ(s.mensajes().back(),
            (MensajeRegistrado{TIPO_ERROR, "No se pudo registrar",
                               QStringLiteral("No puedes devolver 3 de 'Jabón Roma'. Disponible para devolución: 1")}));
  EXPECT_FALSE(d.registrada());
  // The one row is the other connection's return; the refused attempt must leave none behind.
  EXPECT_EQ(pruebas::contar_filas(base.db(), "devoluciones"), 1);
}

TEST_F(Devolucion, AbrirDevolucionesDiceSiSeRegistro) {
  const auto id = vender();
  Silenciar s;
  // The function takes the place of the user while the dialog is open, and the value it returns
  // becomes the dialog's result. Setting another one later replaces it.
  s.con_dialogo([](QDialog&) { return int(QDialog::Rejected); });
  EXPECT_FALSE(abrir_devoluciones(nullptr, base.db(), CAJERA));
  s.con_dialogo([&](QDialog& dlg) {
    // The cast is not checked at run time. It holds because abrir_devoluciones is the call that
    // opens this dialog; a different dialog here would be undefined behaviour.
    auto& d = static_cast<DialogoDevolucion&>(dlg);
    buscar(d, QString::number(id));
    agregar(d, 0, 1);
    d.campo_motivo->setText(QStringLiteral("Dañado"));
    d.registrar();
    // Passes on the result that registrar() left instead of a fixed Accepted, so the true expected
    // below depends on the return having been registered.
    return d.result();
  });
  EXPECT_TRUE(abrir_devoluciones(nullptr, base.db(), CAJERA));
  EXPECT_EQ(pruebas::stock_de(base.db(), cat.jabon), 8);
}

TEST_F(Devolucion, CapturaDeLaDevolucion) {
  const auto id = vender();
  QWidget padre;
  // Qt applies a parent's style sheet to its children, so the dialog is drawn with the
  // application's look without changing the global style.
  padre.setStyleSheet(hoja(false));
  DialogoDevolucion d(&padre, base.db(), CAJERA);
  Silenciar s;
  buscar(d, QStringLiteral("#%1").arg(id));
  agregar(d, 0, 2);
  d.campo_motivo->setText(QStringLiteral("Envase roto"));
  d.show();
  // Lets the pending show and layout events run; before that the width may not be the final one.
  QApplication::processEvents();
  // Se ajustó a la pantalla sin monitor (800 px); la captura se toma a su tamaño de diseño.
  EXPECT_LE(d.width(), area_disponible(&d)->width());
  // The limits go first because resize() is held between the minimum and maximum size. With the
  // old maximum in place the capture could come out smaller than 1000 x 680.
  d.setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
  d.setMinimumSize(900, 640);
  d.resize(1000, 680);
  QApplication::processEvents();
  const QImage img = d.grab().toImage();
  const QString ruta = QDir(pruebas::carpeta_de_capturas()).filePath(QStringLiteral("devolucion.png"));
  ASSERT_TRUE(img.save(ruta));
  EXPECT_GT(img.width(), 0);
  d.hide();
}

// El renglón del saldo cabe entre el total y el motivo, a la medida mínima y a pantalla completa.
TEST_F(Devolucion, CapturaDeUnaOrdenQueDebe) {
  // Same figures as the earlier order: $200 in total and $50 paid. Returning both soaps moves cash
  // and debt at once, which makes the balance line appear with its longer text.
  const auto carla = pruebas::agregar_cliente(base.db(), QStringLiteral("Carla Méndez"));
  const auto orden = base->registrar_venta(
      {pruebas::renglon_de(base.db(), cat.jabon, 2), pruebas::renglon_servicio(base.db(), cat.lavado, 4)},
      METODO_PEDIDO, QStringLiteral("Carla Méndez"), 50.0, QStringLiteral("caja1"),
      OpcionesVenta{.cliente_id = carla, .fecha_entrega = QStringLiteral("2026-08-26 18:00")});
  QWidget padre;
  padre.setStyleSheet(hoja(false));
  DialogoDevolucion d(&padre, base.db(), CAJERA);
  Silenciar s;
  buscar(d, QString::number(orden));
  agregar(d, 0, 2);
  d.campo_motivo->setText(QStringLiteral("No las quiso"));
  d.show();
  d.setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
  for (const QSize tam : {QSize(900, 640), QSize(1366, 768)}) {
    SCOPED_TRACE(tam.width());
    d.resize(tam);
    QApplication::processEvents();
    // Translates a widget's rectangle into dialog coordinates. The widgets may sit in different
    // containers, and rectangles can be compared only within one coordinate system.
    const auto caja = [&](QWidget* w) { return QRect(w->mapTo(&d, QPoint(0, 0)), w->size()); };
    const QRect saldo = caja(d.linea_saldo);
    EXPECT_TRUE(d.rect().contains(saldo));
    EXPECT_FALSE(saldo.intersects(caja(d.etiqueta_reembolso)));
    EXPECT_FALSE(saldo.intersects(caja(d.campo_motivo)));
    // El texto entero cabe en el ancho que tiene (con salto de línea si hace falta).
    EXPECT_GE(saldo.height(), d.linea_saldo->heightForWidth(saldo.width()));
    // The width is part of the name so that the second size does not overwrite the first capture.
    const QString ruta =
        QDir(pruebas::carpeta_de_capturas()).filePath(QStringLiteral("devolucion_orden_%1.png").arg(tam.width()));
    ASSERT_TRUE(d.grab().toImage().save(ruta));
  }
  d.hide();
}

}  // namespace
