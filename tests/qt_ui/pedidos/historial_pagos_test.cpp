// Historial de pagos de todas las órdenes: filas como las da la tienda, búsqueda por cliente sin
// volver a leer, filtro de fechas y un pie que cuenta el adeudo de cada orden una sola vez.

#include <gtest/gtest.h>

#include "soporte/qt/impresion_qt.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "pedidos_siembra.h"
#include "qt_ui/kit/dialogos_qt.h"
#include "qt_ui/pedidos/historial_pagos_qt.h"
#include "qt_ui/pedidos/pedidos_qt.h"
#include "soporte/base_temporal.h"
#include "soporte/qt/modelos_qt.h"

namespace bruvela {
namespace {

using pruebas::BaseTemporal;
using pruebas::sembrar_orden;
using pruebas::texto_celda;

// Ana: 300 con 100 de anticipo y dos abonos de 50 (debe 100). Bruno: 200 con 80 (debe 120).
struct Historia {
  // The clock starts fixed and is moved before each later operation, so every payment has its own
  // known date and the order of the rows does not depend on when the test runs.
  BaseTemporal base{"2026-08-20 10:00:00"};
  std::int64_t ana = 0, bruno = 0;
  Historia() {
    ana = sembrar_orden(base.db(), {.cliente = "Ana López", .total = 300, .anticipo = 100});
    base.fijar_hora("2026-08-21 11:00:00");
    bruno = sembrar_orden(base.db(), {.cliente = "Bruno Díaz", .total = 200, .anticipo = 80});
    base.fijar_hora("2026-08-22 12:00:00");
    base->registrar_abono(ana, 50, QStringLiteral("caja2"));
    base.fijar_hora("2026-08-24 13:00:00");
    base->registrar_abono(ana, 50, QStringLiteral("caja1"));
    // The clock is left one day after the last payment; the dialog takes its default dates from
    // here.
    base.fijar_hora("2026-08-25 18:00:00");
  }
};

// Joins a whole row in column order, so a failure prints all its cells and not just the one that
// differs.
QStringList renglon(const ModeloTabla& m, int fila) {
  QStringList r;
  for (int c = 0; c < m.columnCount(); ++c) r << texto_celda(m, fila, c);
  return r;
}

TEST(HistorialPagos, PagoInicialYAbonoConElSaldoDeAhora) {
  BaseTemporal base("2026-08-20 10:00:00");
  const auto id = sembrar_orden(base.db(), {.cliente = "Ana López", .total = 180, .anticipo = 50});
  base.fijar_hora("2026-08-23 17:30:00");
  // 180 − 50 leaves 130, and this payment settles it. Both rows must then show $0.00, even the
  // initial payment, made when 130 was still owed: the balance is the order's current one, not the
  // one at each payment.
  base->registrar_abono(id, 130, QStringLiteral("caja2"));
  DialogoHistorialPagosGlobal d(nullptr, base.db());
  // The latest payment comes first, so the later one is row 0 and the initial payment row 1.
  ASSERT_EQ(d.modelo->rowCount(), 2);
  const QString folio = formato_folio(id);
  EXPECT_EQ(renglon(*d.modelo, 0),
            (QStringList{"2026-08-23 17:30:00", "Ana López", folio, "Abono", "$130.00", "$180.00", "$0.00", "caja2"}));
  EXPECT_EQ(renglon(*d.modelo, 1), (QStringList{"2026-08-20 10:00:00", "Ana López", folio, "Pago inicial", "$50.00",
                                                "$180.00", "$0.00", "caja1"}));
  EXPECT_EQ(d.pie->text(), QStringLiteral("2 pago(s) · Cobrado: $180.00 · Resta de adeudo: $0.00"));
}

TEST(HistorialPagos, SinAnticipoNoHayPagoInicial) {
  BaseTemporal base;
  // Created with an advance of 10, which the UPDATE below erases along with the customer.
  const auto id = sembrar_orden(base.db(), {.total = 100, .anticipo = 10});
  // Una orden vieja que se llevó sin dejar nada: todo el total quedó por pagar.
  base->conn().ejecutar("UPDATE ventas SET recibido = 0, saldo_pendiente = 100, cliente = NULL WHERE id = ?", {id});
  // With nothing received there is no row, and the footer adds only the orders that have one: the
  // 100 still owed does not appear.
  DialogoHistorialPagosGlobal vacio(nullptr, base.db());
  EXPECT_EQ(vacio.modelo->rowCount(), 0);
  EXPECT_EQ(vacio.pie->text(), QStringLiteral("0 pago(s) · Cobrado: $0.00 · Resta de adeudo: $0.00"));

  // The payment makes the order show up, with a single row, since no initial payment is invented
  // for it. A new dialog is built because the other one read the data before this.
  base->registrar_abono(id, 40, std::nullopt);
  DialogoHistorialPagosGlobal d(nullptr, base.db());
  ASSERT_EQ(d.modelo->rowCount(), 1);
  EXPECT_EQ(texto_celda(*d.modelo, 0, 3), QStringLiteral("Abono"));
  EXPECT_EQ(texto_celda(*d.modelo, 0, 1), QStringLiteral("—"));  // sin cliente
  EXPECT_EQ(texto_celda(*d.modelo, 0, 7), QStringLiteral("—"));  // sin quién cobró
}

TEST(HistorialPagos, ElPieCuentaElAdeudoDeCadaOrdenUnaVez) {
  Historia h;
  DialogoHistorialPagosGlobal d(nullptr, h.base.db());
  // Two initial payments and two later ones. Collected: 100 + 80 + 50 + 50 = 280; owed: 100 for
  // Ana and 120 for Bruno, 220.
  EXPECT_EQ(d.modelo->rowCount(), 4);
  // Sumar la columna "Le resta" daría 100 × 3 + 120 = 420.
  EXPECT_EQ(d.pie->text(), QStringLiteral("4 pago(s) · Cobrado: $280.00 · Resta de adeudo: $220.00"));

  struct Caso {
    const char* busqueda;
    int filas;
    const char* pie;
  };
  // The search ignores case and outer spaces, and the footer is worked out again from the rows
  // left. Ana's three payments add up to 200, but her debt of 100 counts once. The empty search
  // goes last, to bring back the four rows already read.
  const Caso casos[] = {
      {"ana", 3, "3 pago(s) · Cobrado: $200.00 · Resta de adeudo: $100.00"},
      {"  LÓPEZ ", 3, "3 pago(s) · Cobrado: $200.00 · Resta de adeudo: $100.00"},
      {"díaz", 1, "1 pago(s) · Cobrado: $80.00 · Resta de adeudo: $120.00"},
      {"zoe", 0, "0 pago(s) · Cobrado: $0.00 · Resta de adeudo: $0.00"},
      {"", 4, "4 pago(s) · Cobrado: $280.00 · Resta de adeudo: $220.00"},
  };
  // La búsqueda filtra lo ya leído: un pago nuevo no aparece hasta volver a cargar.
  h.base->registrar_abono(h.bruno, 20, QStringLiteral("caja1"));
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.busqueda);
    d.busqueda->setText(QString::fromUtf8(c.busqueda));
    EXPECT_EQ(d.modelo->rowCount(), c.filas);
    EXPECT_EQ(d.pie->text(), QString::fromUtf8(c.pie));
  }
  // Reading again brings in Bruno's 20: collected goes from 280 to 300 and his debt from 120 to
  // 100, so 200 is owed in total.
  d.cargar();
  EXPECT_EQ(d.modelo->rowCount(), 5);
  EXPECT_EQ(d.pie->text(), QStringLiteral("5 pago(s) · Cobrado: $300.00 · Resta de adeudo: $200.00"));
}

TEST(HistorialPagos, FiltroDeFechasYVerTodo) {
  Historia h;
  DialogoHistorialPagosGlobal d(nullptr, h.base.db());
  auto probadores = pruebas::probar_modelos(d);
  // The filter starts off and its dates disabled, though they already hold a range ready to use.
  EXPECT_FALSE(d.filtrar_por_fecha->isChecked());
  EXPECT_FALSE(d.desde->isEnabled());
  EXPECT_FALSE(d.hasta->isEnabled());
  // Un mes para atrás desde el día del reloj.
  EXPECT_EQ(d.desde->date(), QDate(2026, 7, 25));
  EXPECT_EQ(d.hasta->date(), QDate(2026, 8, 25));
  EXPECT_EQ(d.desde->displayFormat(), QStringLiteral("yyyy-MM-dd"));

  // Turning it on with the default range removes nothing, since the payments from August 20 to 24
  // fall inside it.
  d.filtrar_por_fecha->setChecked(true);
  EXPECT_TRUE(d.desde->isEnabled());
  EXPECT_EQ(d.modelo->rowCount(), 4);
  // Each change of date filters at once. The payment of the 22nd was made at 12:00, so the end
  // limit must cover the whole day and not stop at its midnight.
  d.desde->setDate(QDate(2026, 8, 21));
  d.hasta->setDate(QDate(2026, 8, 22));  // ambos días incluidos
  EXPECT_EQ(d.modelo->rowCount(), 2);
  EXPECT_EQ(texto_celda(*d.modelo, 0, 0), QStringLiteral("2026-08-22 12:00:00"));
  EXPECT_EQ(texto_celda(*d.modelo, 1, 0), QStringLiteral("2026-08-21 11:00:00"));
  // Both filters apply together and leave Ana's payment of the 22nd. Collected counts only that
  // 50, but the debt is still the order's full 100, whatever the dates.
  d.busqueda->setText("ana");
  EXPECT_EQ(d.modelo->rowCount(), 1);
  EXPECT_EQ(d.pie->text(), QStringLiteral("1 pago(s) · Cobrado: $50.00 · Resta de adeudo: $100.00"));

  // One click undoes the search and the date filter, and the four rows return without calling
  // cargar() from here.
  d.boton_ver_todo->click();
  EXPECT_TRUE(d.busqueda->text().isEmpty());
  EXPECT_FALSE(d.filtrar_por_fecha->isChecked());
  EXPECT_FALSE(d.desde->isEnabled());
  EXPECT_EQ(d.modelo->rowCount(), 4);
}

TEST(HistorialPagos, SeAbreDesdeElTablero) {
  Historia h;
  DialogoPedidosEspeciales tablero(nullptr, h.base.db());
  Silenciar s;
  // Starts at −1 to tell a dialog that never opened from one that opened with no rows.
  int filas = -1;
  // The handler is set before the click, because the dialog blocks it; the rows are counted
  // inside, while the dialog is still alive.
  s.con_dialogo([&](QDialog& dl) {
    filas = qobject_cast<DialogoHistorialPagosGlobal*>(&dl)->modelo->rowCount();
    return int(QDialog::Accepted);
  });
  tablero.boton_historial->click();
  EXPECT_EQ(s.dialogos(), QStringList{"Historial de pagos"});
  EXPECT_EQ(filas, 4);
}

}  // namespace
}  // namespace bruvela
