// Abrir el turno (monto, confirmación, rechazo del almacén) y el corte que lo cierra: el desglose,
// lo cobrado fuera del cajón, la línea de diferencia y la pregunta cuando no cuadra.

#include <gtest/gtest.h>

#include "soporte/qt/impresion_qt.h"

#include <QApplication>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "nucleo/database.h"
#include "qt_ui/caja/turno_qt.h"
#include "qt_ui/kit/dialogos_qt.h"
#include "qt_ui/kit/estilos_qt.h"
#include "qt_ui/ventana/avisos_qt.h"
#include "soporte/base_temporal.h"
#include "soporte/qt/guion_qt.h"

using namespace bruvela;

namespace {

using pruebas::BaseTemporal;
using pruebas::boton;
using pruebas::clic;

// Writes the row straight into ventas, so the sale's date is whatever the test passes and not the
// fixed clock. The total is bound twice, as total and as recibido, with saldo_pendiente at 0, so
// each seeded sale counts as fully paid. A negative total is accepted and serves as a correction.
void sembrar_venta(Database& db, const char* fecha, double total, const QString& metodo) {
  db.conn().ejecutar(
      "INSERT INTO ventas (fecha, total, costo_total, metodo_pago, recibido, saldo_pendiente) VALUES (?, ?, 0, ?, ?, "
      "0)",
      {fecha, total, metodo, total});
}

// Los renglones del desglose, "etiqueta | monto" (un renglón vacío queda " | ").
QStringList desglose(DialogoCerrarTurno& d) {
  // The grid is found by its object name. If the dialog renames it, the list comes back empty and
  // the comparison fails instead of the test crashing.
  auto* g = d.findChild<QGridLayout*>(QStringLiteral("desglose"));
  QStringList r;
  if (!g) return r;
  for (int f = 0; f < g->rowCount(); ++f) {
    // An empty cell, or one holding something other than a QLabel, reads as an empty string. That
    // is how a spacer row becomes " | ".
    auto texto = [&](int c) {
      QLayoutItem* it = g->itemAtPosition(f, c);
      auto* l = it ? qobject_cast<QLabel*>(it->widget()) : nullptr;
      return l ? l->text() : QString();
    };
    // Una nota que abarca las dos columnas se cuenta una vez.
    const bool abarca = g->itemAtPosition(f, 0) && g->itemAtPosition(f, 0) == g->itemAtPosition(f, 1);
    // A note spanning both columns is the same layout item at column 0 and column 1, so its text
    // goes on the left and the right side stays blank.
    r << (texto(0) + QStringLiteral(" | ") + (abarca ? QString() : texto(1)));
  }
  return r;
}

// La línea de lo cobrado de órdenes, con el papel de ayuda como la nota de las tarjetas.
QLabel* nota_de_ordenes(QDialog& d) {
  // Several labels may share the name "ayuda", so the opening words pick out the right one. If the
  // dialog's wording changes, change this prefix too: the check that the line is absent depends on
  // it as much as the check that it is present.
  for (QLabel* l : d.findChildren<QLabel*>(QStringLiteral("ayuda")))
    if (l->text().startsWith(QStringLiteral("En el turno también se cobraron"))) return l;
  return nullptr;
}

// ----- Abrir -----

TEST(AbrirTurno, SinUsuarioNoMuestraNada) {
  BaseTemporal base;
  Silenciar s;
  // A missing user and an empty user name are treated alike: abrir_turno returns false before it
  // shows a window or a message.
  EXPECT_FALSE(abrir_turno(nullptr, base.db(), std::nullopt));
  EXPECT_FALSE(abrir_turno(nullptr, base.db(), QString()));
  EXPECT_TRUE(s.dialogos().isEmpty());
  EXPECT_TRUE(s.mensajes().empty());
}

TEST(AbrirTurno, CancelarONoDejanSinTurno) {
  BaseTemporal base;
  {
    Silenciar s;  // el diálogo vuelve cancelado
    EXPECT_FALSE(abrir_turno(nullptr, base.db(), QStringLiteral("ana")));
    EXPECT_EQ(s.dialogos(), QStringList{"Abrir turno de caja"});
    EXPECT_TRUE(s.mensajes().empty());
  }
  {
    Silenciar s(false, true);  // aceptado con $0.00, y "No" a la confirmación
    EXPECT_FALSE(abrir_turno(nullptr, base.db(), QStringLiteral("ana")));
    // The size is asserted, not just expected, because the next line indexes the list and must not
    // run when it is empty.
    ASSERT_EQ(s.mensajes().size(), 1u);
    EXPECT_EQ(s.mensajes()[0], (MensajeRegistrado{TIPO_PREGUNTA, "Confirmar apertura de turno",
                                                  QStringLiteral("¿Abrir turno de caja con $0.00?")}));
  }
  // Both ways out share this database, so the checks cover the cancelled dialog and the refused
  // confirmation together. get_config_opt tells an absent key from a stored zero, which matters
  // here because the amount offered was $0.00.
  EXPECT_FALSE(base->turno_abierto());
  EXPECT_FALSE(base->get_config_opt(CLAVE_MONTO_CAJA_INICIAL));
}

TEST(AbrirTurno, AbreYGuardaElMontoQueSeLeeIgual) {
  BaseTemporal base;
  Silenciar s(true);
  // The callback stands in for the user while the dialog is up, and the result it returns is what
  // abrir_turno sees. Casting to a reference makes a dialog of another type throw instead of being
  // driven by mistake.
  s.con_dialogo([](QDialog& d) {
    auto& dialogo = dynamic_cast<DialogoAbrirTurno&>(d);
    dialogo.campo_monto()->setValue(1234.5);
    QTest::mouseClick(boton(d, QStringLiteral("Abrir turno")), Qt::LeftButton);
    return d.result();
  });
  EXPECT_TRUE(abrir_turno(nullptr, base.db(), QStringLiteral("ana")));
  ASSERT_EQ(s.mensajes().size(), 1u);
  EXPECT_EQ(s.mensajes()[0].texto, QStringLiteral("¿Abrir turno de caja con $1,234.50?"));
  auto turno = base->turno_abierto();
  ASSERT_TRUE(turno);
  EXPECT_EQ(turno->texto("empleado_usuario"), "ana");
  EXPECT_DOUBLE_EQ(turno->real("monto_apertura"), 1234.5);
  // The stored text is the plain number, without the currency sign, thousands separator or padded
  // cents of the question: $1,234.50 is kept as "1234.5". A zero amount is kept as "0.0", as the
  // Enter key test below shows.
  EXPECT_EQ(base->get_config(CLAVE_MONTO_CAJA_INICIAL), "1234.5");
}

TEST(AbrirTurno, ElRechazoDelAlmacenSeMuestraTalCual) {
  BaseTemporal base;
  base->abrir_turno(QStringLiteral("beto"), 100);  // otra conexión lo abrió mientras tanto
  Silenciar s(true, true);
  EXPECT_FALSE(abrir_turno(nullptr, base.db(), QStringLiteral("ana")));
  // The confirmation comes first and the store's refusal second, so the existing shift is detected
  // only when the opening is attempted, after the user has said yes.
  ASSERT_EQ(s.mensajes().size(), 2u);
  EXPECT_EQ(s.mensajes()[1],
            (MensajeRegistrado{TIPO_ERROR, "No se pudo abrir el turno", "Ya hay un turno de caja abierto."}));
  // The refused attempt must leave the earlier shift as it was, still under beto's name.
  EXPECT_EQ(base->turno_abierto()->texto("empleado_usuario"), "beto");
}

// Con las ventanas de verdad: Intro en el monto abre, e Intro en la confirmación es "Sí".
TEST(AbrirTurno, IntroEnCeroYEnLaConfirmacionAbre) {
  BaseTemporal base;
  int pulsadas = 0;
  QTimer reloj;
  reloj.setInterval(50);
  // abrir_turno does not return while its modal windows are open, so the key presses have to come
  // from a timer served by their event loops. It must be started before the call. No Silenciar is
  // created here, which is why real windows appear.
  QObject::connect(&reloj, &QTimer::timeout, [&] {
    QWidget* m = QApplication::activeModalWidget();
    // Ticks that find no modal window are skipped, which covers the gap between the amount dialog
    // and the confirmation. After two presses the timer does nothing more.
    if (!m || pulsadas >= 2) return;
    ++pulsadas;
    // The key goes to the widget that has the focus, as a keyboard would send it, or to the window
    // itself when none has it.
    QWidget* foco = m->focusWidget() ? m->focusWidget() : m;
    QTest::keyClick(foco, Qt::Key_Return);
  });
  reloj.start();
  EXPECT_TRUE(abrir_turno(nullptr, base.db(), QStringLiteral("ana")));
  EXPECT_EQ(pulsadas, 2);
  ASSERT_TRUE(base->turno_abierto());
  EXPECT_DOUBLE_EQ(base->turno_abierto()->real("monto_apertura"), 0);
  EXPECT_EQ(base->get_config(CLAVE_MONTO_CAJA_INICIAL), "0.0");
}

// ----- Corte -----

// El turno del ejemplo: abre con 500 a las 08:00; efectivo 350 y 120, tarjeta 200, transferencia 80,
// una orden de lavado de 150, entrada de 100 y salida de 50; el corte a las 18:00 espera 1,020.00.
Fila turno_de_ejemplo(BaseTemporal& base) {
  // The clock is set before each step because the opening and the cash movements take their time
  // from it, while the sales carry their own dates.
  base.fijar_hora(QStringLiteral("2026-08-25 08:00:00"));
  base->abrir_turno(QStringLiteral("caja1"), 500);
  Database& db = base.db();
  // One second before the opening, so it must stay out. If it were counted, 999 would show up in
  // both the sold total and the card note.
  sembrar_venta(db, "2026-08-25 07:59:59", 999, QStringLiteral("Tarjeta"));
  // This sale falls exactly on the opening and the next one exactly on the cut: both ends of the
  // shift are inclusive. Together they give the 470 in cash, and 500 + 470 + 100 - 50 makes the
  // 1,020 expected.
  sembrar_venta(db, "2026-08-25 08:00:00", 350, QStringLiteral("Efectivo"));
  sembrar_venta(db, "2026-08-25 18:00:00", 120, QStringLiteral("Efectivo"));
  sembrar_venta(db, "2026-08-25 12:00:00", 200, QStringLiteral("Tarjeta"));
  sembrar_venta(db, "2026-08-25 12:30:00", 80, QStringLiteral("Transferencia"));
  // Counts towards what was sold, 350 + 120 + 200 + 80 + 150 = 900, but not towards the cash or
  // the 280 taken by card and transfer.
  sembrar_venta(db, "2026-08-25 13:00:00", 150, METODO_PEDIDO);
  base.fijar_hora(QStringLiteral("2026-08-25 10:00:00"));
  base->registrar_movimiento_caja(QStringLiteral("ENTRADA"), 100, QStringLiteral("cambio"), QStringLiteral("caja1"));
  base.fijar_hora(QStringLiteral("2026-08-25 15:00:00"));
  base->registrar_movimiento_caja(QStringLiteral("SALIDA"), 50, QStringLiteral("garrafón"), QStringLiteral("caja1"));
  // The clock is left at the moment of the cut, so a dialog built next by the caller closes the
  // period at 18:00.
  base.fijar_hora(QStringLiteral("2026-08-25 18:00:00"));
  return *base->turno_abierto();
}

TEST(CorteDeCaja, DesgloseDelEjemplo) {
  BaseTemporal base;
  DialogoCerrarTurno d(nullptr, base.db(), turno_de_ejemplo(base));
  EXPECT_EQ(d.windowTitle(), QStringLiteral("Cerrar turno de caja"));
  // La orden de lavado entra en lo vendido, pero no en lo cobrado fuera del cajón.
  EXPECT_EQ(desglose(d),
            (QStringList{QStringLiteral("Abrió con | $500.00"), QStringLiteral("+ Ventas en efectivo | $470.00"),
                         QStringLiteral("+ Entradas de caja | $100.00"), QStringLiteral("− Salidas de caja | $50.00"),
                         QStringLiteral("Debería haber en caja | $1,020.00"), QStringLiteral(" | "),
                         QStringLiteral("Vendido en el turno (todos los métodos) | $900.00"),
                         QStringLiteral("De eso, $280.00 se cobró con tarjeta o transferencia y no "
                                        "entra al cajón. | ")}));
  // Lo esperado se ve antes de contar nada.
  EXPECT_EQ(d.linea_diferencia()->text(), QStringLiteral("Faltan $1,020.00"));
}

TEST(CorteDeCaja, RenglonesQueSoloSalenCuandoHayAlgo) {
  struct Caso {
    const char* nombre;
    std::vector<std::pair<double, QString>> ventas;
    bool con_movimientos;
    QStringList esperado;
  };
  const QString efectivo = QStringLiteral("Efectivo");
  // The movement rows appear only when there were movements. The sold total and its note depend on
  // the net card and transfer sum, not on the total differing from the cash: an order of 150 alone
  // brings out neither, and 200 - 200 = 0 hides them as well.
  const Caso casos[] = {
      {"solo efectivo, sin movimientos",
       {{300, efectivo}},
       false,
       {"Abrió con | $0.00", "+ Ventas en efectivo | $300.00", "Debería haber en caja | $300.00"}},
      {"una tarjeta de 200",
       {{300, efectivo}, {200, QStringLiteral("Tarjeta")}},
       false,
       {"Abrió con | $0.00", "+ Ventas en efectivo | $300.00", "Debería haber en caja | $300.00", " | ",
        "Vendido en el turno (todos los métodos) | $500.00",
        "De eso, $200.00 se cobró con tarjeta o transferencia y no entra al cajón. | "}},
      // Una orden de lavado no se cobra con tarjeta: no hay nota que diga lo contrario.
      {"solo una orden de lavado",
       {{150, METODO_PEDIDO}},
       false,
       {"Abrió con | $0.00", "+ Ventas en efectivo | $0.00", "Debería haber en caja | $0.00"}},
      // Una devolución con tarjeta que deja la suma en cero no es cobro fuera del cajón.
      {"tarjeta y su corrección",
       {{200, QStringLiteral("Tarjeta")}, {-200, QStringLiteral("Tarjeta")}},
       true,
       {"Abrió con | $0.00", "+ Ventas en efectivo | $0.00", "+ Entradas de caja | $40.00",
        "− Salidas de caja | $10.00", "Debería haber en caja | $30.00"}},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nombre);
    // Each case gets its own database, so sales and movements from one do not add up in the next.
    BaseTemporal base(QStringLiteral("2026-08-25 08:00:00"));
    base->abrir_turno(QStringLiteral("caja1"), 0);
    // The clock moves on before the dialog is built. Otherwise the period would end at 08:00 and
    // leave out the 09:00 sales.
    base.fijar_hora(QStringLiteral("2026-08-25 18:00:00"));
    for (const auto& [total, metodo] : c.ventas) sembrar_venta(base.db(), "2026-08-25 09:00:00", total, metodo);
    if (c.con_movimientos) {
      base->registrar_movimiento_caja(QStringLiteral("ENTRADA"), 40, QString(), QStringLiteral("caja1"));
      base->registrar_movimiento_caja(QStringLiteral("SALIDA"), 10, QString(), QStringLiteral("caja1"));
    }
    DialogoCerrarTurno d(nullptr, base.db(), *base->turno_abierto());
    EXPECT_EQ(desglose(d), c.esperado);
  }
}

// Unlike sembrar_venta, only the deposit is recorded as received and the rest stays as balance:
// 120 with 30 down leaves 90 pending. The id is read right after the insert, before another insert
// on the same connection can replace it, and registrar_abono needs it.
std::int64_t sembrar_orden(Database& db, const char* fecha, double total, double anticipo) {
  db.conn().ejecutar(
      "INSERT INTO ventas (fecha, total, costo_total, metodo_pago, recibido, saldo_pendiente, estado_pedido, "
      "fecha_entrega) VALUES (?, ?, 0, ?, ?, ?, 'Recibido', '2026-08-27 18:00')",
      {fecha, total, METODO_PEDIDO, anticipo, total - anticipo});
  return db.conn().ultimo_id();
}

// El dinero de órdenes de lavado entra al cajón sin estar en lo esperado: una línea bajo el desglose
// lo dice, y lo esperado y la diferencia no cambian.
TEST(CorteDeCaja, LoCobradoDeOrdenesSeDiceAparteDeLoEsperado) {
  BaseTemporal base;
  Fila turno = turno_de_ejemplo(base);  // ya trae una orden de 150 pagada al dejarla
  Database& db = base.db();
  const auto de_ayer = sembrar_orden(db, "2026-08-24 17:00:00", 120, 30);
  const auto nueva = sembrar_orden(db, "2026-08-25 14:00:00", 388, 200);
  // Payments are dated by the clock, so it is moved before each one. This 50 falls inside the
  // shift although the order itself is from the day before.
  base.fijar_hora(QStringLiteral("2026-08-25 09:00:00"));
  db.registrar_abono(de_ayer, 50, QStringLiteral("caja1"));  // su anticipo de ayer no es de este turno
  base.fijar_hora(QStringLiteral("2026-08-25 16:00:00"));
  db.registrar_abono(nueva, 100, QStringLiteral("caja1"));
  base.fijar_hora(QStringLiteral("2026-08-25 18:30:00"));
  db.registrar_abono(nueva, 88, QStringLiteral("caja1"));  // después del corte
  // Back to the cut time before the dialog is built. Left at 18:30, the period would take in the
  // last 88 and the note would say $588.00 instead of $500.00.
  base.fijar_hora(QStringLiteral("2026-08-25 18:00:00"));

  DialogoCerrarTurno d(nullptr, db, turno);
  // The new order adds its full 388 to the sold total, not just what was paid on it: 900 + 388 =
  // 1,288. The other rows match those of the example.
  EXPECT_EQ(desglose(d),
            (QStringList{QStringLiteral("Abrió con | $500.00"), QStringLiteral("+ Ventas en efectivo | $470.00"),
                         QStringLiteral("+ Entradas de caja | $100.00"), QStringLiteral("− Salidas de caja | $50.00"),
                         QStringLiteral("Debería haber en caja | $1,020.00"), QStringLiteral(" | "),
                         QStringLiteral("Vendido en el turno (todos los métodos) | $1,288.00"),
                         QStringLiteral("De eso, $280.00 se cobró con tarjeta o transferencia y no "
                                        "entra al cajón. | ")}));
  auto* nota = nota_de_ordenes(d);
  ASSERT_TRUE(nota);
  // 150 de la orden del ejemplo, 200 de anticipo, 100 y 50 de abonos.
  EXPECT_EQ(nota->text(), QStringLiteral("En el turno también se cobraron $500.00 de órdenes de lavado (anticipos y "
                                         "abonos); no están sumados en «Debería haber en caja»."));
  // 1,520 is the expected 1,020 plus the 500 collected on orders. That money still shows as a
  // surplus, because the note explains it without changing the sum.
  d.campo_contado()->setValue(1520);
  EXPECT_EQ(d.linea_diferencia()->text(), QStringLiteral("Sobran $500.00"));

  // Sin órdenes en el turno no hay línea.
  BaseTemporal otra(QStringLiteral("2026-08-25 08:00:00"));
  otra->abrir_turno(QStringLiteral("caja1"), 0);
  sembrar_venta(otra.db(), "2026-08-25 09:00:00", 300, QStringLiteral("Efectivo"));
  DialogoCerrarTurno sin(nullptr, otra.db(), *otra->turno_abierto());
  EXPECT_FALSE(nota_de_ordenes(sin));
}

TEST(CorteDeCaja, LineaDeDiferencia) {
  BaseTemporal base;
  DialogoCerrarTurno d(nullptr, base.db(), turno_de_ejemplo(base));
  struct Caso {
    double contado;
    const char* texto;
    QString color;
  };
  // With three decimals the field keeps 1019.996, a gap of 0.004 that counts as exact, whereas
  // 1019.99 is a full cent short. Shortages use PELIGRO, surpluses PRIMARIO() and an exact count
  // EXITO.
  const Caso casos[] = {
      {1020, "Cuadra exacto.", EXITO},    {1019.996, "Cuadra exacto.", EXITO},  // medio centavo no es diferencia
      {1019.99, "Faltan $0.01", PELIGRO}, {1020.5, "Sobran $0.50", PRIMARIO()}, {0, "Faltan $1,020.00", PELIGRO},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.contado);
    // El campo guarda dos decimales; lo que se compara es lo que muestra.
    d.campo_contado()->setDecimals(3);
    d.campo_contado()->setValue(c.contado);
    EXPECT_EQ(d.linea_diferencia()->text(), QString::fromUtf8(c.texto));
    // Looks for the colour inside the style sheet, so other properties in it do not break the
    // test.
    EXPECT_TRUE(d.linea_diferencia()->styleSheet().contains(QStringLiteral("color: ") + c.color));
  }
}

TEST(CorteDeCaja, CuadraExactoCierraSinPreguntar) {
  BaseTemporal base(QStringLiteral("2026-08-25 08:00:00"));
  base->abrir_turno(QStringLiteral("caja1"), 1000);
  base.fijar_hora(QStringLiteral("2026-08-25 18:00:00"));
  sembrar_venta(base.db(), "2026-08-25 09:00:00", 234.56, QStringLiteral("Efectivo"));
  Silenciar s;
  DialogoCerrarTurno d(nullptr, base.db(), *base->turno_abierto());
  // 1000 at opening plus 234.56 in cash. The sum is done in floating point, so the stored
  // difference is compared with a tolerance further down.
  d.campo_contado()->setValue(1234.56);
  d.campo_notas()->setText(QStringLiteral("  sin novedad  "));
  EXPECT_EQ(d.linea_diferencia()->text(), QStringLiteral("Cuadra exacto."));
  QTest::mouseClick(boton(d, QStringLiteral("Cerrar turno")), Qt::LeftButton);
  EXPECT_EQ(d.result(), QDialog::Accepted);
  EXPECT_TRUE(s.mensajes().empty());
  EXPECT_FALSE(base->turno_abierto());
  auto cerrado = base->listar_turnos_caja(1).at(0);
  EXPECT_NEAR(cerrado.real("diferencia"), 0, 1e-9);
  // Spaces around the notes are trimmed before saving.
  EXPECT_EQ(cerrado.texto("notas_cierre"), "sin novedad");
}

TEST(CorteDeCaja, UnCentavoMenosPreguntaYNoDejaElTurnoAMedias) {
  BaseTemporal base;
  DialogoCerrarTurno d(nullptr, base.db(), turno_de_ejemplo(base));
  // One cent is the smallest gap that two decimals can show, and it is already enough to bring up
  // the question.
  d.campo_contado()->setValue(1019.99);
  const MensajeRegistrado pregunta{
      TIPO_PREGUNTA, "La caja no cuadra",
      QStringLiteral("Faltan $0.01 respecto a lo que debería haber.\n\nSi cierras el turno así, la diferencia queda "
                     "registrada como faltante a nombre de caja1 y aparece en el balance. El turno no se puede reabrir "
                     "para corregirla.\n\n¿Seguro que quieres cerrarlo?")};
  {
    // Answering "No" must leave the dialog unaccepted and the shift open. The same dialog is then
    // closed again with "Sí", which shows that a refusal does not use it up.
    Silenciar s(false);
    d.cerrar();
    EXPECT_EQ(s.mensajes(), std::vector<MensajeRegistrado>{pregunta});
    EXPECT_NE(d.result(), QDialog::Accepted);
    EXPECT_TRUE(base->turno_abierto());
  }
  {
    Silenciar s(true);
    d.cerrar();
    EXPECT_EQ(d.result(), QDialog::Accepted);
  }
  EXPECT_FALSE(base->turno_abierto());
  // The difference is counted minus expected, so a shortage is stored as negative.
  EXPECT_NEAR(base->listar_turnos_caja(1).at(0).real("diferencia"), -0.01, 1e-9);
}

TEST(CorteDeCaja, SobranteASinNombreYCierreQueElAlmacenRechaza) {
  BaseTemporal base(QStringLiteral("2026-08-25 08:00:00"));
  // Inserted directly in order to have a shift with an empty user name. The question then says
  // "quien abrió" where the name would go.
  base.db().conn().ejecutar(
      "INSERT INTO turnos_caja (empleado_usuario, fecha_apertura, monto_apertura) VALUES ('', ?, 100)",
      {base->ahora_texto()});
  DialogoCerrarTurno d(nullptr, base.db(), *base->turno_abierto());
  d.campo_contado()->setValue(150);
  // Otra conexión lo cierra mientras el diálogo está abierto.
  base.abrir_otra()->cerrar_turno(base->turno_abierto()->entero("id"), 100);
  Silenciar s(true);
  d.cerrar();
  // The dialog works from the row it was given, so it still asks about the surplus, 150 - 100 =
  // 50, and learns that the shift is closed only when the store refuses. The error comes second
  // and the dialog is not accepted.
  ASSERT_EQ(s.mensajes().size(), 2u);
  EXPECT_TRUE(s.mensajes()[0].texto.startsWith(QStringLiteral("Sobran $50.00 respecto")));
  EXPECT_TRUE(s.mensajes()[0].texto.contains(QStringLiteral("como sobrante a nombre de quien abrió y")));
  EXPECT_EQ(s.mensajes()[1], (MensajeRegistrado{TIPO_ERROR, "No se pudo cerrar", "Ese turno ya está cerrado."}));
  EXPECT_NE(d.result(), QDialog::Accepted);
}

TEST(CorteDeCaja, SinTurnoAbiertoNoHayCorte) {
  BaseTemporal base;
  // Set to accept dialogs and answer yes, so the false result comes from the missing shift and not
  // from a cancelled window.
  Silenciar s(true, true);
  EXPECT_FALSE(hacer_corte(nullptr, base.db()));
  EXPECT_TRUE(s.dialogos().isEmpty());
}

// ----- Qué hacer con el turno al cambiar de usuario -----

TEST(TurnoAbiertoAlCambiar, CadaBotonDaSuRespuesta) {
  const std::pair<const char*, std::optional<QString>> casos[] = {
      {"Cambiar y hacer corte de caja", QStringLiteral("corte")},
      {"Solo hacer corte de caja", QStringLiteral("solo_corte")},
      {"Solo cambiar de usuario", QStringLiteral("cambiar")},
      {"Cancelar", std::nullopt},
  };
  for (const auto& [texto, respuesta] : casos) {
    SCOPED_TRACE(texto);
    DialogoTurnoAbierto d;
    QTest::mouseClick(boton(d, QString::fromUtf8(texto)), Qt::LeftButton);
    EXPECT_EQ(d.eleccion, respuesta);
    // The result follows the choice: a button that carries an answer accepts the dialog, while
    // "Cancelar", with no answer, rejects it.
    EXPECT_EQ(d.result(), respuesta ? QDialog::Accepted : QDialog::Rejected);
  }
  DialogoTurnoAbierto d;
  // A choice is set beforehand to prove that reject() clears it. If it survived, a caller reading
  // eleccion after the window was closed would go ahead with the cut.
  d.eleccion = QStringLiteral("corte");
  d.reject();  // el botón de cerrar de la ventana
  EXPECT_FALSE(d.eleccion);
}

}  // namespace
