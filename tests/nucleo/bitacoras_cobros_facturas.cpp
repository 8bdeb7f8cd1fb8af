// Bitácoras de cobros con terminal y de facturas.

#include <gtest/gtest.h>

#include "soporte/base_temporal.h"

using namespace bruvela;
using bruvela::pruebas::BaseTemporal;
using bruvela::pruebas::contar_filas;

namespace {

// Exercises the logs of terminal charges and invoices on a temporary database with a controlled
// clock. A charge is recorded first, without a sale, and later updates move its state and link it
// to one; an invoice is recorded against an existing sale and may be cancelled afterwards. The
// helpers supply a minimal sale row, inserted directly, and a charge whose state and amount vary.
// Dates come from the clock at the moment of recording, so tests about order or ranges must move
// it before inserting.
class Cobros : public ::testing::Test {
 protected:
  BaseTemporal base;
  Database& db = base.db();

  std::int64_t venta() {
    db.conn().ejecutar("INSERT INTO ventas (fecha, total, costo_total, metodo_pago) VALUES (?, 100, 40, 'Tarjeta')",
                       {db.ahora_texto()});
    return db.conn().ultimo_id();
  }
  CobroTerminal cobro(const char* estado, double monto = 100.0) {
    return {.estado = QString::fromLatin1(estado),
            .proveedor = QStringLiteral("mercadopago"),
            .monto = monto,
            .order_id = QStringLiteral("ORD-1"),
            .terminal_id = QStringLiteral("PAX-9"),
            .respuesta_raw = QStringLiteral("{\"status\": \"created\"}"),
            .empleado_usuario = QStringLiteral("ana")};
  }
};

}  // namespace

TEST_F(Cobros, AprobadoYLigadoConservaLaUltimaRespuesta) {
  auto v = venta();
  auto id = db.registrar_cobro_terminal(cobro("pendiente"));
  auto f = db.obtener_cobro_terminal(id);
  // The charge is recorded before it belongs to a sale, so an attempt that never ends in one still
  // leaves its row.
  EXPECT_TRUE(f->es_nulo("venta_id"));
  EXPECT_EQ(f->texto("fecha"), QStringLiteral("2026-08-25 18:00:00"));
  EXPECT_EQ(f->texto("terminal_id"), QStringLiteral("PAX-9"));

  db.actualizar_cobro_terminal(id, QStringLiteral("aprobado"), std::nullopt,
                               QStringLiteral("{\"status\": \"processed\"}"));
  // No response is passed this time, and the previous one must survive: an omitted argument means
  // leave as it was, not erase.
  db.actualizar_cobro_terminal(id, QStringLiteral("aprobado"), v);
  f = db.obtener_cobro_terminal(id);
  EXPECT_EQ(f->texto("estado"), QStringLiteral("aprobado"));
  EXPECT_EQ(f->entero("venta_id"), v);
  EXPECT_EQ(f->texto("respuesta_raw"), QStringLiteral("{\"status\": \"processed\"}"));
  EXPECT_TRUE(f->es_nulo("error"));

  // El error se escribe cuando se da y se conserva cuando no; la venta ligada tampoco se pierde.
  db.actualizar_cobro_terminal(id, QStringLiteral("error"), std::nullopt, std::nullopt, QStringLiteral("Sin red"));
  // Neither sale nor error is given here, so the row must keep "Sin red" and the sale linked two
  // updates earlier while its state changes.
  db.actualizar_cobro_terminal(id, QStringLiteral("cancelado"));
  f = db.obtener_cobro_terminal(id);
  EXPECT_EQ(f->texto("estado"), QStringLiteral("cancelado"));
  EXPECT_EQ(f->texto("error"), QStringLiteral("Sin red"));
  EXPECT_EQ(f->entero("venta_id"), v);
  EXPECT_EQ(db.cobros_de_venta(v).size(), 1u);
  // These changes stay in their own log and add no rows to the audit table.
  EXPECT_EQ(contar_filas(db, "auditoria"), 0);
}

TEST_F(Cobros, ActualizarUnCobroQueNoExisteEsError) {
  try {
    db.actualizar_cobro_terminal(77, QStringLiteral("aprobado"));
    // Reached only if the update of a missing row passes silently, which would hide a lost charge.
    FAIL();
  } catch (const ErrorValidacion& e) {
    EXPECT_EQ(e.mensaje(), QStringLiteral("Ese cobro ya no existe."));
  }
}

TEST_F(Cobros, ListarPorFechasYLimite) {
  // The second falls on the last second of its day and the third on the first second of the next,
  // to test the edges of the ranges.
  const char* dias[] = {"2026-08-01 10:00:00", "2026-08-02 23:59:59", "2026-08-03 00:00:00"};
  for (const char* d : dias) {
    base.fijar_hora(QString::fromLatin1(d));
    db.registrar_cobro_terminal(cobro("aprobado"));
  }
  base.fijar_hora(QStringLiteral("2026-08-04 12:00:00"));
  // These 205 share one timestamp, so their order in the list has to be settled by id.
  for (int i = 0; i < 205; ++i) db.registrar_cobro_terminal(cobro("error", i));

  auto todos = db.listar_cobros_terminal();
  // There are 3 + 205 = 208 charges and the default limit is 200. Newest first, that leaves ids
  // 208 down to 9.
  ASSERT_EQ(todos.size(), 200u);
  EXPECT_EQ(todos.front().entero("id"), 208);
  EXPECT_EQ(todos.back().entero("id"), 9);

  auto rango = db.listar_cobros_terminal(QStringLiteral("2026-08-02"), QStringLiteral("2026-08-03 08:00"));
  ASSERT_EQ(rango.size(), 2u);
  EXPECT_EQ(rango[0].entero("id"), 3);
  EXPECT_EQ(rango[1].entero("id"), 2);
  // An end date without a time covers its whole day: the charge at 10:00 on the 1st is included,
  // although as text it sorts after "2026-08-01".
  EXPECT_EQ(db.listar_cobros_terminal(std::nullopt, QStringLiteral("2026-08-01"), 5).size(), 1u);
  EXPECT_EQ(db.listar_cobros_terminal(QStringLiteral("2026-08-04"), std::nullopt, 5).size(), 5u);
}

TEST_F(Cobros, FacturasFallidasYTimbradasPorVenta) {
  auto v = venta();
  auto fallida = db.registrar_cfdi({.venta_id = v,
                                    .estado = QStringLiteral("error"),
                                    .receptor_rfc = QStringLiteral("XAXX010101000"),
                                    .receptor_nombre = QStringLiteral("PUBLICO EN GENERAL"),
                                    .total = 100.0,
                                    .error = QStringLiteral("RFC inválido"),
                                    .empleado_usuario = QStringLiteral("ana")});
  // Five minutes later, so the two invoices of the same sale have distinct dates and newest first
  // can be checked.
  base.fijar_hora(QStringLiteral("2026-08-25 18:05:00"));
  auto timbrada = db.registrar_cfdi({.venta_id = v,
                                     .estado = QStringLiteral("timbrada"),
                                     .receptor_rfc = QStringLiteral("XAXX010101000"),
                                     .receptor_nombre = QStringLiteral("PUBLICO EN GENERAL"),
                                     .total = 100.0,
                                     .uuid = QStringLiteral("6F0C1D2E-0000-4000-8000-000000000001"),
                                     .serie = QStringLiteral("A"),
                                     .folio = QStringLiteral("12"),
                                     .xml = QStringLiteral("<cfdi:Comprobante/>"),
                                     .pdf_base64 = QStringLiteral("JVBERi0=")});
  auto f = db.obtener_cfdi(fallida);
  EXPECT_EQ(f->texto("estado"), QStringLiteral("error"));
  EXPECT_EQ(f->texto("error"), QStringLiteral("RFC inválido"));
  // A failed attempt is kept with its reason but has no uuid, since it was never stamped.
  EXPECT_TRUE(f->es_nulo("uuid"));
  EXPECT_EQ(f->texto("fecha"), QStringLiteral("2026-08-25 18:00:00"));

  auto por_venta = db.cfdis_por_venta(v);
  ASSERT_EQ(por_venta.size(), 2u);
  EXPECT_EQ(por_venta[0].entero("id"), timbrada);
  EXPECT_EQ(por_venta[1].entero("id"), fallida);
  // A sale id without invoices gives an empty list, not an error.
  EXPECT_TRUE(db.cfdis_por_venta(v + 1).empty());

  db.marcar_cfdi_cancelada(timbrada);
  EXPECT_EQ(db.obtener_cfdi(timbrada)->texto("estado"), QStringLiteral("cancelada"));
  EXPECT_THROW(db.marcar_cfdi_cancelada(999), ErrorValidacion);
  // The same day at both ends takes in 18:00 and 18:05, and the list includes failed and cancelled
  // invoices alike.
  EXPECT_EQ(db.listar_cfdis(QStringLiteral("2026-08-25"), QStringLiteral("2026-08-25")).size(), 2u);
  EXPECT_TRUE(db.listar_cfdis(QStringLiteral("2026-08-26")).empty());

  // Una factura sin venta existente es un error de la base, y no queda nada.
  EXPECT_THROW(db.registrar_cfdi({.venta_id = 999,
                                  .estado = QStringLiteral("error"),
                                  .receptor_rfc = QStringLiteral("X"),
                                  .receptor_nombre = QStringLiteral("Y")}),
               ErrorBaseDatos);
  // Still the two from before: the rejected insert left no row behind.
  EXPECT_EQ(contar_filas(db, "cfdis"), 2);
}
