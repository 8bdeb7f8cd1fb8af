// El tablero de órdenes: cuenta regresiva y colores con la hora fija, filtros, la línea de lo que se
// debe y la orden elegida que sobrevive a cada recarga.

#include <gtest/gtest.h>

#include "soporte/qt/impresion_qt.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>

#include "pedidos_siembra.h"
#include "qt_ui/kit/dialogos_qt.h"
#include "qt_ui/kit/estilos_qt.h"
#include "qt_ui/pedidos/pedidos_qt.h"
#include "soporte/base_temporal.h"
#include "soporte/qt/modelos_qt.h"

namespace bruvela {
namespace {

using pruebas::BaseTemporal;
using pruebas::Orden;
using pruebas::sembrar_orden;

// The values count from 0 and must follow the column order of the model; inserting or moving a
// column there means changing this list too.
enum { C_ENTREGA, C_FALTAN, C_CLIENTE, C_ORDEN, C_INSTRUCCIONES, C_ESTADO, C_PAGADO, C_SALDO };

// With the clock at 18:00, each delivery date gives a known distance. The text, its color and the
// row background are checked apart, since they change at different points: 30 minutes and 3 hours
// share a background but not a text color.
TEST(TableroPedidos, CuentaRegresivaYFondoConLaHoraFija) {
  BaseTemporal base("2026-08-25 18:00:00");
  struct Caso {
    const char* nombre;
    std::optional<QString> entrega;
    QString estado;
    QString faltan;
    QString color_texto;  // "" : el de la tabla
    QString fondo;        // "" : sin fondo
  };
  // The urgent background depends on the exact time, not on the rounded text: 21:59 is 239 minutes
  // away and 22:00 is 240, both read "faltan 4 h", and only the first is urgent. A bare date of
  // today gives 5 h 59 min, shown as 6 h; yesterday's gives 18 h 1 min late, shown as 18 h.
  const std::vector<Caso> casos = {
      {"vence en 3 horas", "2026-08-25 21:00", "Recibido", "faltan 3 h", "#ef6c00", "#ffe0b2"},
      {"vence en media hora", "2026-08-25 18:30", "Listo", "faltan 30 min", "#c62828", "#ffe0b2"},
      {"justo a 4 horas ya no es urgente", "2026-08-25 22:00", "En proceso", "faltan 4 h", "#2e7d32", ""},
      {"un minuto antes de las 4 horas sí", "2026-08-25 21:59", "En proceso", "faltan 4 h", "#ef6c00", "#ffe0b2"},
      {"venció ayer", "2026-08-24 18:00", "En proceso", "⚠ vencida hace 1 d", "#c62828", "#ffcdd2"},
      {"venció hace 2 horas", "2026-08-25 16:00", "Listo", "⚠ vencida hace 2 h", "#c62828", "#ffcdd2"},
      {"entregada con días de atraso", "2026-08-20 10:00", "Entregado", "entregada", "", ""},
      // Sin hora cuenta como las 23:59: todavía no vence.
      {"fecha sola de hoy", "2026-08-25", "Recibido", "faltan 6 h", "#2e7d32", ""},
      {"fecha sola de ayer", "2026-08-24", "Recibido", "⚠ vencida hace 18 h", "#c62828", "#ffcdd2"},
      {"sin fecha de entrega", std::nullopt, "Recibido", "—", "", ""},
      {"en tres días", "2026-08-28 18:00", "Recibido", "faltan 3 d", "#2e7d32", ""},
  };
  // Kept parallel to casos, index by index, because the rows of the model needn't follow the order
  // in which they were seeded.
  std::vector<std::int64_t> ids;
  for (const Caso& c : casos)
    ids.push_back(
        sembrar_orden(base.db(), {.cliente = QString::fromUtf8(c.nombre), .entrega = c.entrega, .estado = c.estado}));

  DialogoPedidosEspeciales d(nullptr, base.db());
  const ModeloTabla& m = *d.modelo;
  // Stops here if an order is missing or extra, before the cases are looked up one by one.
  ASSERT_EQ(m.rowCount(), static_cast<int>(casos.size()));
  for (std::size_t i = 0; i < casos.size(); ++i) {
    const Caso& c = casos[i];
    SCOPED_TRACE(c.nombre);
    const int f = pruebas::fila_de(m, ids[i]);
    ASSERT_GE(f, 0);
    EXPECT_EQ(pruebas::texto_celda(m, f, C_FALTAN), c.faltan);
    EXPECT_EQ(pruebas::color_celda(m, f, C_FALTAN, Qt::ForegroundRole), c.color_texto);
    // Three columns spread across the table stand for the whole row, since the background belongs
    // to the row and not only to the countdown cell.
    for (int col : {C_ENTREGA, C_CLIENTE, C_SALDO})
      EXPECT_EQ(pruebas::color_celda(m, f, col, Qt::BackgroundRole), c.fondo);
    // The date is shown as it was stored, so a bare date doesn't gain the 23:59 used for the
    // countdown.
    EXPECT_EQ(pruebas::texto_celda(m, f, C_ENTREGA), c.entrega.value_or(QStringLiteral("—")));
  }
}

TEST(TableroPedidos, ColumnasDeDineroYOrdenPorTiempoQueFalta) {
  BaseTemporal base("2026-08-25 18:00:00");
  // Seeded first so that creation order can't pass for the expected one, where this order goes
  // last.
  const auto sin_fecha = sembrar_orden(base.db(), {.cliente = "Bruno Díaz", .entrega = std::nullopt});
  const auto lejos = sembrar_orden(base.db(), {.cliente = "Carla Méndez",
                                               .total = 1500,
                                               .anticipo = 200,
                                               .entrega = "2026-08-30 18:00",
                                               .instrucciones = "Sin suavizante"});
  const auto cerca = sembrar_orden(base.db(), {.cliente = "Ana López", .entrega = "2026-08-25 19:00"});
  const auto vencida = sembrar_orden(base.db(), {.cliente = "Elena Fuentes", .entrega = "2026-08-25 10:00"});

  DialogoPedidosEspeciales d(nullptr, base.db());
  const ModeloTabla& m = *d.modelo;
  // This order owes 1500 - 200 = 1300, which also exercises the thousands separator.
  const int f = pruebas::fila_de(m, lejos);
  EXPECT_EQ(pruebas::texto_celda(m, f, C_ORDEN), formato_folio(lejos));
  EXPECT_EQ(pruebas::texto_celda(m, f, C_PAGADO), QStringLiteral("$200.00"));
  EXPECT_EQ(pruebas::texto_celda(m, f, C_SALDO), QStringLiteral("$1,300.00"));
  EXPECT_EQ(pruebas::texto_celda(m, f, C_INSTRUCCIONES), QStringLiteral("Sin suavizante"));
  EXPECT_EQ(pruebas::texto_celda(m, pruebas::fila_de(m, cerca), C_INSTRUCCIONES), QStringLiteral("—"));

  // Por las horas que faltan, la vencida primero y la que no tiene fecha al final; por el texto
  // ("⚠ vencida…", "—", "faltan…") saldrían en otro orden.
  d.proxy->sort(C_FALTAN, Qt::AscendingOrder);
  // Goes from the visible row to the source row, because m.fila counts in the order of the model
  // and ignores the sorting of the proxy.
  auto id_en = [&](int fila_vista) {
    return m.fila(d.proxy->mapToSource(d.proxy->index(fila_vista, 0)).row())->entero("id");
  };
  EXPECT_EQ(id_en(0), vencida);
  EXPECT_EQ(id_en(1), cerca);
  EXPECT_EQ(id_en(2), lejos);
  EXPECT_EQ(id_en(3), sin_fecha);
}

// The state buttons work as a switch: pressing the chosen one again removes the filter, and
// pressing another replaces it.
TEST(TableroPedidos, FiltroPorEstadoYAyuda) {
  BaseTemporal base;
  sembrar_orden(base.db(), {.cliente = "Ana López", .estado = "Recibido"});
  const auto listo = sembrar_orden(base.db(), {.cliente = "Bruno Díaz", .estado = "Listo"});
  sembrar_orden(base.db(), {.cliente = "Carla Méndez", .estado = "Entregado"});

  DialogoPedidosEspeciales d(nullptr, base.db());
  EXPECT_EQ(d.modelo->rowCount(), 3);
  EXPECT_EQ(d.ayuda_estado->text(), QStringLiteral("(se muestran todos)"));

  d.botones_estado.at("Listo")->click();
  EXPECT_EQ(d.estado_elegido(), QStringLiteral("Listo"));
  // ASSERT rather than EXPECT, because the next line reads row 0 and needs it to exist.
  ASSERT_EQ(d.modelo->rowCount(), 1);
  EXPECT_EQ(d.modelo->fila(0)->entero("id"), listo);
  EXPECT_EQ(d.ayuda_estado->text(), QStringLiteral("clic otra vez para ver todos"));
  // El elegido va en su color fuerte, los demás en el pálido, todos con letra negra.
  EXPECT_TRUE(d.botones_estado.at("Listo")->styleSheet().contains("background: #fdd835"));
  EXPECT_TRUE(d.botones_estado.at("Recibido")->styleSheet().contains("background: #ffe0b2"));
  EXPECT_TRUE(d.botones_estado.at("Recibido")->styleSheet().contains("color: #000000"));

  d.botones_estado.at("Listo")->click();  // otra vez: todas
  EXPECT_EQ(d.estado_elegido(), std::nullopt);
  EXPECT_EQ(d.modelo->rowCount(), 3);
  EXPECT_EQ(d.ayuda_estado->text(), QStringLiteral("(se muestran todos)"));
  EXPECT_TRUE(d.botones_estado.at("Listo")->styleSheet().contains("background: #fff59d"));

  // No order is in this state. The three seeded ones owe 150 each, and even so the line says that
  // nothing is owed, because it adds up only the orders that pass the state filter.
  d.botones_estado.at("En proceso")->click();
  EXPECT_EQ(d.modelo->rowCount(), 0);
  EXPECT_EQ(d.por_cobrar->text(), QStringLiteral("Sin saldo por cobrar"));
}

TEST(TableroPedidos, SoloLosQueDebenYLineaPorCobrar) {
  BaseTemporal base;
  const auto casi = sembrar_orden(base.db(), {.cliente = "Ana López", .total = 100, .anticipo = 50});
  // Written directly to leave less than half a cent, a remainder that must not count as debt.
  base->conn().ejecutar("UPDATE ventas SET saldo_pendiente = 0.004 WHERE id = ?", {casi});
  sembrar_orden(base.db(), {.cliente = "Bruno Díaz", .total = 100, .anticipo = 50});
  const auto treinta = sembrar_orden(base.db(), {.cliente = "Carla Méndez", .total = 100, .anticipo = 70});
  sembrar_orden(base.db(), {.cliente = "Daniel Ortega", .total = 100, .anticipo = 100});

  // The last argument opens the board with the debtors' box already checked.
  DialogoPedidosEspeciales d(nullptr, base.db(), {}, true);
  EXPECT_TRUE(d.solo_los_que_deben->isChecked());
  EXPECT_EQ(d.modelo->rowCount(), 2);  // $0.004 ya no cuenta como deuda
  EXPECT_EQ(pruebas::fila_de(*d.modelo, casi), -1);
  // Adds 50 from Bruno and 30 from Carla; neither the $0.004 nor the paid order enters the amount
  // or the count.
  EXPECT_EQ(d.por_cobrar->text(), QStringLiteral("Por cobrar: 2 órdenes deben $80.00"));
  EXPECT_TRUE(d.por_cobrar->styleSheet().contains(PELIGRO));

  d.solo_los_que_deben->setChecked(false);
  EXPECT_EQ(d.modelo->rowCount(), 4);
  // Unchecking the box brings back the two orders without real debt, so the rows go from 2 to 4
  // but the line stays the same.
  EXPECT_EQ(d.por_cobrar->text(), QStringLiteral("Por cobrar: 2 órdenes deben $80.00"));

  // Only Bruno still has exactly 50: the other order with that deposit was changed to 0.004 above.
  // This leaves one debtor and tests the singular wording.
  base->conn().ejecutar("UPDATE ventas SET saldo_pendiente = 0 WHERE saldo_pendiente = 50");
  d.recargar();
  EXPECT_EQ(d.por_cobrar->text(), QStringLiteral("Por cobrar: 1 orden debe $30.00"));
  base->conn().ejecutar("UPDATE ventas SET saldo_pendiente = 0 WHERE id = ?", {treinta});
  // The board doesn't notice changes made straight in the database, so each one needs a reload.
  // The 0.004 is still stored, and the line must still say that nothing is owed.
  d.recargar();
  EXPECT_EQ(d.por_cobrar->text(), QStringLiteral("Sin saldo por cobrar"));
  EXPECT_TRUE(d.por_cobrar->styleSheet().contains(EXITO));
}

// The selection has to follow the id and not the row number. In descending order by client Bruno
// starts in the first row, and when Zoe arrives he moves to the second.
TEST(TableroPedidos, LaOrdenElegidaSigueElegidaTrasRecargarEnSuNuevoLugar) {
  BaseTemporal base;
  sembrar_orden(base.db(), {.cliente = "Ana López", .entrega = "2026-08-26 10:00"});
  const auto bruno = sembrar_orden(base.db(), {.cliente = "Bruno Díaz", .entrega = "2026-08-27 10:00"});
  DialogoPedidosEspeciales d(nullptr, base.db());
  // The result is kept in a variable so that it lives through the sorting and the reloads below.
  auto probadores = pruebas::probar_modelos(d);
  d.proxy->sort(C_CLIENTE, Qt::DescendingOrder);
  ASSERT_TRUE(d.elegir_orden(bruno));

  // Otra orden que queda antes en la vista mueve a Bruno de lugar.
  sembrar_orden(base.db(), {.cliente = "Zoe Ruiz", .entrega = "2026-08-28 10:00"});
  d.recargar();
  ASSERT_TRUE(d.orden_elegida());
  EXPECT_EQ(d.orden_elegida()->entero("id"), bruno);
  // Checks the current index of the table as well, translated to the model, since orden_elegida
  // alone wouldn't show that the highlighted row moved with the order.
  EXPECT_EQ(d.proxy->mapToSource(d.tabla->currentIndex()).row(), pruebas::fila_de(*d.modelo, bruno));

  // Con un filtro que la deja fuera, no queda ninguna elegida.
  d.elegir_estado("Listo");
  EXPECT_FALSE(d.orden_elegida());
  // The second press removes the filter and Bruno is visible again, but the lost selection doesn't
  // come back by itself.
  d.elegir_estado("Listo");
  EXPECT_FALSE(d.orden_elegida());
}

TEST(TableroPedidos, SinOrdenElegidaSoloAvisa) {
  BaseTemporal base;
  // With an order on the board, the notice can only be due to nothing being selected, not to an
  // empty table.
  sembrar_orden(base.db(), {});
  DialogoPedidosEspeciales d(nullptr, base.db());
  Silenciar s;
  d.boton_avanzar->click();
  d.boton_abonar->click();
  // One notice per button, in the order of the clicks; neither reaches a question or the payment
  // dialog.
  const std::vector<MensajeRegistrado> esperados{{TIPO_INFO, "Aviso", "Elige una orden primero."},
                                                 {TIPO_INFO, "Aviso", "Elige una orden primero."}};
  EXPECT_EQ(s.mensajes(), esperados);
  EXPECT_TRUE(s.dialogos().isEmpty());
}

TEST(TableroPedidos, EstadoSiguiente) {
  EXPECT_EQ(estado_siguiente(QStringLiteral("Recibido")), QStringLiteral("En proceso"));
  EXPECT_EQ(estado_siguiente(QStringLiteral("En proceso")), QStringLiteral("Listo"));
  EXPECT_EQ(estado_siguiente(QStringLiteral("Listo")), QStringLiteral("Entregado"));
  // The last state has no successor, and that empty value is different from starting over.
  EXPECT_EQ(estado_siguiente(QStringLiteral("Entregado")), std::nullopt);
  EXPECT_EQ(estado_siguiente(std::nullopt), QStringLiteral("Recibido"));
  // An unknown state is treated like a missing one: the order goes back to the first step instead
  // of getting stuck.
  EXPECT_EQ(estado_siguiente(QStringLiteral("Perdido")), QStringLiteral("Recibido"));
}

}  // namespace
}  // namespace bruvela
