// Cobros y entregas desde el tablero: el abono con su ticket, el avance de estado, y la orden que
// todavía debe cuando se quiere entregar. Los diálogos se contestan con la costura de pruebas.

#include <gtest/gtest.h>

#include "soporte/qt/impresion_qt.h"

#include <QDoubleSpinBox>
#include <QPushButton>

#include "pedidos_siembra.h"
#include "qt_ui/kit/dialogos_qt.h"
#include "qt_ui/pedidos/pedidos_qt.h"
#include "soporte/base_temporal.h"

namespace bruvela {
namespace {

using pruebas::BaseTemporal;
using pruebas::estado_guardado;
using pruebas::saldo_guardado;
using pruebas::sembrar_orden;

// Lo que el ticket recibió al mostrarse: así se ve si se dibujó antes o después de entregar.
struct TicketVisto {
  std::int64_t id;
  QString estado;
  double saldo;
};

struct Tablero {
  // The constructor body runs once d and tickets both exist, so the replaced handler can fill
  // tickets from the first call. It captures this, so a copied or moved Tablero would keep writing
  // to the old object.
  explicit Tablero(Database& db) : d(nullptr, db, [] { return std::optional<QString>("caja1"); }) {
    d.mostrar_ticket = [this](QWidget*, Database&, const VentaConDetalle& v) {
      // Copies the three values at the moment the ticket is shown, so later changes to the order
      // don't alter what was recorded.
      tickets.push_back({v.venta.entero("id"), v.venta.texto("estado_pedido"), v.venta.real("saldo_pendiente")});
    };
  }
  DialogoPedidosEspeciales d;
  std::vector<TicketVisto> tickets;
};

// Manejadores de la costura para cada diálogo del flujo.
Silenciar::Manejador abonar(std::optional<double> monto) {
  // Plays the cashier in the payment dialog: a value is typed and registered, while nullopt stands
  // for closing the dialog without paying.
  return [monto](QDialog& dl) {
    auto* a = qobject_cast<DialogoRegistrarAbono*>(&dl);
    EXPECT_NE(a, nullptr) << dl.windowTitle().toStdString();
    // EXPECT_NE reports the failure but doesn't stop the handler, so this check is what keeps a
    // wrong dialog from being dereferenced.
    if (!a || !monto) return int(QDialog::Rejected);
    a->campo->setValue(*monto);
    a->boton_registrar->click();
    // If the click didn't close the dialog, result() is still Rejected, the value QDialog starts
    // with, and the board receives that.
    return dl.result();
  };
}
// Presses one of the three buttons of the delivery dialog. Only "cobrar" and "entregar" are
// compared, so any other text, a typo included, ends up pressing cancel.
Silenciar::Manejador elegir(const char* cual) {
  return [cual = QString::fromLatin1(cual)](QDialog& dl) {
    auto* e = qobject_cast<DialogoEntregarConSaldo*>(&dl);
    EXPECT_NE(e, nullptr) << dl.windowTitle().toStdString();
    if (!e) return int(QDialog::Rejected);
    if (cual == "cobrar")
      e->boton_cobrar->click();
    else if (cual == "entregar")
      e->boton_entregar->click();
    else
      e->boton_cancelar->click();
    return dl.result();
  };
}

// Gathers the details of the state changes alone, so payments logged under another action don't
// count. The query has no ORDER BY: compare several rows only after giving it an order.
std::vector<QString> auditoria(Database& db) {
  std::vector<QString> v;
  for (const Fila& f : db.conn().consultar("SELECT detalle FROM auditoria WHERE accion = 'ACTUALIZAR_ESTADO_PEDIDO'"))
    v.push_back(f.texto("detalle"));
  return v;
}

// The order starts owing 250 - 100 = 150, and a payment of 50 leaves 100. That same 100 must
// appear in the database, the ticket, the selected row and the line of what is owed.
TEST(CobrosTablero, AbonoConSuTicketYElDobleClic) {
  BaseTemporal base;
  const auto id = sembrar_orden(base.db(), {.cliente = "Ana López", .total = 250, .anticipo = 100});
  Tablero t(base.db());
  ASSERT_TRUE(t.d.elegir_orden(id));
  {
    Silenciar s;
    s.con_dialogo([](QDialog& dl) {
      auto* a = qobject_cast<DialogoRegistrarAbono*>(&dl);
      // Arranca con el saldo completo y no deja pasar de él.
      EXPECT_DOUBLE_EQ(a->campo->value(), 150.0);
      // setValue clamps to the range of the field, so 999 turns into 150 instead of being rejected
      // later.
      a->campo->setValue(999);
      EXPECT_DOUBLE_EQ(a->campo->value(), 150.0);
      a->campo->setValue(50);
      a->boton_registrar->click();
      return dl.result();
    });
    t.d.boton_abonar->click();
    EXPECT_EQ(s.dialogos(), QStringList{"Registrar abono"});
    EXPECT_TRUE(s.mensajes().empty());
  }
  EXPECT_DOUBLE_EQ(saldo_guardado(base.db(), id), 100.0);
  ASSERT_EQ(t.tickets.size(), 1u);
  EXPECT_DOUBLE_EQ(t.tickets[0].saldo, 100.0);  // el ticket ya lleva el abono
  // Tras recargar, la misma orden sigue elegida y la tabla muestra el saldo nuevo.
  ASSERT_TRUE(t.d.orden_elegida());
  // This also prepares the second half: the double click below uses the current index, which has
  // to point to this order again after the reload.
  EXPECT_DOUBLE_EQ(t.d.orden_elegida()->real("saldo_pendiente"), 100.0);
  EXPECT_EQ(t.d.por_cobrar->text(), QStringLiteral("Por cobrar: 1 orden debe $100.00"));

  // El doble clic cobra igual; cancelar no registra nada ni muestra ticket.
  {
    Silenciar s;
    s.con_dialogo(abonar(std::nullopt));
    // The signal is emitted by hand with the current index, so no mouse position or visible row is
    // needed.
    emit t.d.tabla->doubleClicked(t.d.tabla->currentIndex());
    EXPECT_EQ(s.dialogos(), QStringList{"Registrar abono"});
  }
  EXPECT_DOUBLE_EQ(saldo_guardado(base.db(), id), 100.0);
  // The single ticket is the one from the first payment; the cancelled dialog added none.
  EXPECT_EQ(t.tickets.size(), 1u);
}

// Uses the dialog directly, without Tablero, so mostrar_ticket keeps its default. Only the payment
// dialog has a scripted handler; the ticket must then appear as the second dialog, titled with the
// folio.
TEST(CobrosTablero, ElTicketPorOmisionEsElDeLaVenta) {
  BaseTemporal base;
  const auto id = sembrar_orden(base.db(), {.total = 250, .anticipo = 100});
  DialogoPedidosEspeciales d(nullptr, base.db());
  ASSERT_TRUE(d.elegir_orden(id));
  Silenciar s;
  s.con_dialogo(abonar(150));
  d.registrar_abono();
  EXPECT_EQ(s.dialogos(), (QStringList{"Registrar abono", QStringLiteral("Ticket %1").arg(formato_folio(id))}));
  EXPECT_TRUE(s.mensajes().empty());
}

TEST(CobrosTablero, AbonoRechazado) {
  // Each case starts with a balance of 100 - 20 = 80. Without a payment on the other connection
  // the error must appear with the dialog still open; with one, the error comes after the dialog
  // has accepted.
  struct Caso {
    const char* nombre;
    // Lo que pasa en otra conexión mientras el diálogo está abierto.
    std::optional<double> cobrado_en_el_telefono;
    double monto;
    std::vector<MensajeRegistrado> mensajes;
    double saldo_final;
  };
  const std::vector<Caso> casos = {
      {"cero no es abono y el diálogo sigue abierto",
       std::nullopt,
       0,
       {{TIPO_ERROR, "Error", "El abono debe ser mayor a cero."}},
       80},
      {"medio centavo tampoco", std::nullopt, 0.004, {{TIPO_ERROR, "Error", "El abono debe ser mayor a cero."}}, 80},
      // El saldo bajó mientras tanto: la tienda rechaza el abono mayor al saldo de ahora.
      {"mayor al saldo que quedó",
       30,
       80,
       {{TIPO_ERROR, "Error", "El abono ($80.00) no puede ser mayor al saldo pendiente ($50.00)."}},
       50},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    BaseTemporal base;
    const auto id = sembrar_orden(base.db(), {.total = 100, .anticipo = 20});
    // The second connection is opened beforehand and kept alive, because the handler uses it in
    // the middle of the dialog.
    auto telefono = base.abrir_otra();
    Tablero t(base.db());
    ASSERT_TRUE(t.d.elegir_orden(id));
    Silenciar s;
    bool quedo_abierto = false;
    s.con_dialogo([&](QDialog& dl) {
      auto* a = qobject_cast<DialogoRegistrarAbono*>(&dl);
      // The payment has to happen here, when the dialog has already taken its limit from the old
      // balance. The phone collects 30 and leaves 50, yet the field still admits 80, so the
      // rejection must come from the stored balance.
      if (c.cobrado_en_el_telefono) telefono->registrar_abono(id, *c.cobrado_en_el_telefono, QStringLiteral("movil"));
      a->campo->setValue(c.monto);
      a->boton_registrar->click();
      // Open means that it wasn't accepted and that monto is still empty; checking both catches a
      // dialog that stores an amount it has just refused.
      quedo_abierto = dl.result() != QDialog::Accepted && !a->monto;
      // A dialog that refused the amount is closed through its own cancel button, so the board
      // sees a normal cancellation and registers nothing.
      if (quedo_abierto) a->boton_cancelar->click();
      return dl.result();
    });
    t.d.registrar_abono();
    EXPECT_EQ(s.mensajes(), c.mensajes);
    EXPECT_EQ(quedo_abierto, !c.cobrado_en_el_telefono.has_value());
    EXPECT_DOUBLE_EQ(saldo_guardado(base.db(), id), c.saldo_final);
    // A rejected payment must not print anything, whether the dialog or the store refused it.
    EXPECT_TRUE(t.tickets.empty());
  }
}

TEST(CobrosTablero, OrdenYaPagadaEnOtraConexion) {
  BaseTemporal base;
  const auto id = sembrar_orden(base.db(), {.total = 100, .anticipo = 20});
  Tablero t(base.db());
  ASSERT_TRUE(t.d.elegir_orden(id));
  // Pays the whole balance, 100 - 20 = 80, behind the board's back. The board isn't reloaded, so
  // its row still says that the order owes.
  base.abrir_otra()->registrar_abono(id, 80, QStringLiteral("movil"));
  Silenciar s;
  // The balance is read again before asking for an amount: with nothing owed there is a notice and
  // the payment dialog never opens.
  t.d.registrar_abono();
  EXPECT_TRUE(s.dialogos().isEmpty());
  EXPECT_EQ(s.mensajes(),
            (std::vector<MensajeRegistrado>{{TIPO_INFO, "Aviso", "Esa orden ya no tiene saldo pendiente."}}));
  // Recargó: la tabla ya muestra que no debe.
  EXPECT_EQ(t.d.por_cobrar->text(), QStringLiteral("Sin saldo por cobrar"));
}

// Neither starting state leads to delivery, so the default balance of 150 doesn't matter and a
// plain question is enough. The third case answers no and must leave the state as it was.
TEST(CobrosTablero, AvanzarUnPasoConConfirmacion) {
  struct Caso {
    QString estado;
    bool respuesta;
    QString estado_final;
  };
  const std::vector<Caso> casos = {
      {"Recibido", true, "En proceso"},
      {"En proceso", true, "Listo"},
      {"Recibido", false, "Recibido"},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.estado.toStdString() + (c.respuesta ? " sí" : " no"));
    BaseTemporal base;
    const auto id = sembrar_orden(base.db(), {.estado = c.estado});
    Tablero t(base.db());
    ASSERT_TRUE(t.d.elegir_orden(id));
    Silenciar s;
    s.responder(c.respuesta);
    t.d.boton_avanzar->click();
    // Dereferencing is valid because every state in the table has a successor; a case with
    // "Entregado" would have none.
    const QString siguiente = *estado_siguiente(c.estado);
    EXPECT_EQ(s.mensajes(), (std::vector<MensajeRegistrado>{
                                {TIPO_PREGUNTA, "Confirmar",
                                 QStringLiteral("¿Marcar la orden %1 como '%2'?").arg(formato_folio(id), siguiente)}}));
    EXPECT_EQ(estado_guardado(base.db(), id), c.estado_final);
    // The saved state and the row on the board are checked separately: the first proves the write,
    // the second that the board was refreshed.
    EXPECT_EQ(t.d.orden_elegida()->texto("estado_pedido"), c.estado_final);
    EXPECT_TRUE(t.tickets.empty());
  }
}

TEST(CobrosTablero, EntregadaSoloAvisaYSinEstadoEmpiezaEnRecibido) {
  BaseTemporal base;
  // The deposit equals the default total of 250, so the order owes nothing and the notice is due
  // to its state alone.
  const auto entregada = sembrar_orden(base.db(), {.anticipo = 250, .estado = "Entregado"});
  const auto sin_estado = sembrar_orden(base.db(), {.cliente = "Bruno Díaz"});
  // The NULL is written directly because the seeding helper takes a plain QString and can't
  // express an order without a state.
  base->conn().ejecutar("UPDATE ventas SET estado_pedido = NULL WHERE id = ?", {sin_estado});
  Tablero t(base.db());
  Silenciar s;
  ASSERT_TRUE(t.d.elegir_orden(entregada));
  t.d.avanzar_estado();
  ASSERT_TRUE(t.d.elegir_orden(sin_estado));
  t.d.avanzar_estado();
  EXPECT_EQ(s.mensajes(),
            (std::vector<MensajeRegistrado>{
                {TIPO_INFO, "Aviso", "Esa orden ya está Entregada."},
                {TIPO_PREGUNTA, "Confirmar",
                 QStringLiteral("¿Marcar la orden %1 como 'Recibido'?").arg(formato_folio(sin_estado))}}));
  EXPECT_EQ(estado_guardado(base.db(), sin_estado), QStringLiteral("Recibido"));
  // The only entry belongs to the order without a state. The delivered one changed nothing, and
  // the direct UPDATEs of the seeding leave no entry of this action.
  EXPECT_EQ(auditoria(base.db()).size(), 1u);
}

// Each order owes 100 - 20 = 80. Only paying it in full or choosing to deliver anyway changes the
// state; a partial payment of 30 leaves 50 and the order stays "Listo".
TEST(CobrosTablero, EntregarUnaOrdenQueTodaviaDebe) {
  struct Caso {
    const char* nombre;
    // The handlers are used in order, one per dialog: first the decision about the delivery, then
    // the payment if "cobrar" was chosen.
    std::vector<Silenciar::Manejador> guion;
    QString estado_final;
    double saldo_final;
    std::vector<QString> tickets;  // estado con que se dibujó cada ticket
    QString auditoria;             // "" : sin cambio de estado
  };
  // The table is built before any order exists, so it assumes id 1. Each case opens its own
  // database and asserts that id before relying on the folio.
  const QString folio = formato_folio(1);
  const std::vector<Caso> casos = {
      {"cobrar y entregar, pagado completo",
       {elegir("cobrar"), abonar(80)},
       "Entregado",
       0,
       {"Entregado"},
       QStringLiteral("Pedido especial %1: Listo -> Entregado").arg(folio)},
      {"cobrar y entregar, pago parcial", {elegir("cobrar"), abonar(30)}, "Listo", 50, {"Listo"}, ""},
      {"cobrar y entregar, se cancela el abono", {elegir("cobrar"), abonar(std::nullopt)}, "Listo", 80, {"Listo"}, ""},
      {"entregar así",
       {elegir("entregar")},
       "Entregado",
       80,
       {},
       QStringLiteral("Pedido especial %1: Listo -> Entregado — ENTREGADA CON SALDO DE $80.00").arg(folio)},
      {"cancelar", {elegir("cancelar")}, "Listo", 80, {}, ""},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    BaseTemporal base;
    const auto id = sembrar_orden(base.db(), {.total = 100, .anticipo = 20, .estado = "Listo"});
    ASSERT_EQ(id, 1);
    Tablero t(base.db());
    ASSERT_TRUE(t.d.elegir_orden(id));
    Silenciar s(false);
    for (const auto& m : c.guion) s.con_dialogo(m);
    t.d.boton_avanzar->click();
    // An empty script proves that every expected dialog opened; without this, a payment dialog
    // that never appeared could pass unnoticed in the cancelled case.
    EXPECT_EQ(s.guion_pendiente(), 0u);
    // Ni preguntas ni errores: la decisión la tomó el diálogo de la entrega.
    EXPECT_TRUE(s.mensajes().empty());
    EXPECT_EQ(s.dialogos().first(), QStringLiteral("La orden todavía debe"));
    EXPECT_EQ(estado_guardado(base.db(), id), c.estado_final);
    EXPECT_NEAR(saldo_guardado(base.db(), id), c.saldo_final, 1e-9);
    std::vector<QString> vistos;
    for (const auto& tk : t.tickets) vistos.push_back(tk.estado);
    // After a full payment the ticket must already say "Entregado", so it is drawn after the state
    // change. Choosing to collect shows a ticket even if the payment is then cancelled, still with
    // "Listo".
    EXPECT_EQ(vistos, c.tickets);
    const auto a = auditoria(base.db());
    if (c.auditoria.isEmpty())
      EXPECT_TRUE(a.empty());
    else
      EXPECT_EQ(a, std::vector<QString>{c.auditoria});
  }
}

TEST(CobrosTablero, EntregaConSaldoSeLeeDeLaTienda) {
  // El tablero creía que debía, pero ya se pagó en otra conexión: entrega con la pregunta de siempre.
  BaseTemporal base;
  const auto id = sembrar_orden(base.db(), {.total = 100, .anticipo = 20, .estado = "Listo"});
  Tablero t(base.db());
  ASSERT_TRUE(t.d.elegir_orden(id));
  base.abrir_otra()->registrar_abono(id, 80, QStringLiteral("movil"));
  Silenciar s;
  // The row on the board still shows 80 owed, but the stored balance is 0, so the dialog for
  // orders that owe must not open.
  t.d.avanzar_estado();
  EXPECT_TRUE(s.dialogos().isEmpty());
  EXPECT_EQ(s.mensajes(), (std::vector<MensajeRegistrado>{
                              {TIPO_PREGUNTA, "Confirmar",
                               QStringLiteral("¿Marcar la orden %1 como 'Entregado'?").arg(formato_folio(id))}}));
  EXPECT_EQ(estado_guardado(base.db(), id), QStringLiteral("Entregado"));

  // Y al revés: el tablero la veía pagada pero debe; la tienda no deja entregar sin permiso.
  const auto otra =
      sembrar_orden(base.db(), {.cliente = "Bruno Díaz", .total = 100, .anticipo = 100, .estado = "Listo"});
  // The order was added after the board was loaded, so it can't be selected until a reload brings
  // it in.
  t.d.recargar();
  ASSERT_TRUE(t.d.elegir_orden(otra));
  // The debt is written after the reload on purpose: the board keeps a balance of 0 while the
  // store has 10.
  base->conn().ejecutar("UPDATE ventas SET saldo_pendiente = 10 WHERE id = ?", {otra});
  Silenciar s2;
  s2.con_dialogo(elegir("cancelar"));
  t.d.avanzar_estado();
  EXPECT_EQ(s2.dialogos(), QStringList{"La orden todavía debe"});
  EXPECT_EQ(estado_guardado(base.db(), otra), QStringLiteral("Listo"));
}

TEST(CobrosTablero, DialogoDeEntregaDiceQuienYCuanto) {
  BaseTemporal base;
  const auto id = sembrar_orden(base.db(), {.cliente = "Carla Méndez", .total = 1500, .anticipo = 200});
  Fila orden = base->obtener_venta(id).venta;
  Silenciar s;
  QString texto;
  // The dialog runs inside its own constructor, so this handler must be queued first, and texto is
  // already filled when the constructor returns.
  s.con_dialogo([&](QDialog& dl) {
    for (auto* l : dl.findChildren<QLabel*>())
      if (l->text().startsWith("La orden")) texto = l->text();
    return int(QDialog::Rejected);
  });
  DialogoEntregarConSaldo e(nullptr, orden, 1300);
  EXPECT_EQ(e.eleccion, std::nullopt);
  EXPECT_EQ(texto, QStringLiteral("La orden %1 de Carla Méndez tiene un saldo pendiente de $1,300.00.\n\nUna vez "
                                  "entregada, ese saldo se queda anotado pero la ropa ya salió.")
                       .arg(formato_folio(id)));
  // Sin cliente: "Cliente Mostrador".
  orden.poner("cliente", Valor());
  s.con_dialogo([&](QDialog& dl) {
    for (auto* l : dl.findChildren<QLabel*>())
      if (l->text().startsWith("La orden")) texto = l->text();
    return int(QDialog::Rejected);
  });
  // The row still carries a balance of 1,300, but the text must say $5.00: the amount comes from
  // the argument, not from the row.
  DialogoEntregarConSaldo e2(nullptr, orden, 5);
  EXPECT_TRUE(texto.contains(" de Cliente Mostrador tiene un saldo pendiente de $5.00."));
}

}  // namespace
}  // namespace bruvela
