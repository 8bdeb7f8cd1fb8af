// Lo vendido en la ventana de un turno, separado por método de pago.

#include <gtest/gtest.h>

#include "soporte/base_temporal.h"

namespace bruvela {
namespace {

using pruebas::BaseTemporal;

void sembrar(Database& db, const char* fecha, double total, std::optional<QString> metodo) {
  db.conn().ejecutar(
      "INSERT INTO ventas (fecha, total, costo_total, metodo_pago, recibido, saldo_pendiente) VALUES (?, ?, 0, ?, 0, "
      "0)",
      {fecha, total, metodo});
}

TEST(CajaVentasPorMetodo, VentanaIncluyeSusExtremosYCadaMetodoVaAparte) {
  BaseTemporal base;
  Database& db = base.db();
  sembrar(db, "2026-08-25 07:59:59", 999, QStringLiteral("Tarjeta"));  // antes de abrir
  sembrar(db, "2026-08-25 08:00:00", 350, QStringLiteral("Efectivo"));
  sembrar(db, "2026-08-25 18:00:00", 120, QStringLiteral("Efectivo"));
  sembrar(db, "2026-08-25 18:00:01", 999, QStringLiteral("Efectivo"));  // después del corte
  sembrar(db, "2026-08-25 12:00:00", 200, QStringLiteral("Tarjeta"));
  sembrar(db, "2026-08-25 12:10:00", -30, QStringLiteral("Tarjeta"));  // una corrección resta, no suma
  sembrar(db, "2026-08-25 12:30:00", 80, QStringLiteral("Transferencia"));
  sembrar(db, "2026-08-25 13:00:00", 150, METODO_PEDIDO);
  sembrar(db, "2026-08-25 13:30:00", 5, std::nullopt);

  const std::map<QString, double> esperado{{QString(), 5},
                                           {QStringLiteral("Efectivo"), 470},
                                           {QStringLiteral("Tarjeta"), 170},
                                           {QStringLiteral("Transferencia"), 80},
                                           {METODO_PEDIDO, 150}};
  EXPECT_EQ(db.ventas_por_metodo_en(QStringLiteral("2026-08-25 08:00:00"), QStringLiteral("2026-08-25 18:00:00")),
            esperado);
  EXPECT_TRUE(
      db.ventas_por_metodo_en(QStringLiteral("2026-08-26 00:00:00"), QStringLiteral("2026-08-26 23:59:59")).empty());
  // Una cota con comillas es solo un texto: no abre la consulta a todas las ventas.
  EXPECT_TRUE(db.ventas_por_metodo_en(QStringLiteral("9' OR '1'='1"), QStringLiteral("9")).empty());
}

}  // namespace
}  // namespace bruvela
