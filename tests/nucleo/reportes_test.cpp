/*
 * Checks the database's report queries by seeding a temporary base with dated rows and comparing
 * the results with sums worked out by hand. The usual path is that the seeder writes sales, lines,
 * returns, shifts, payments or movements, and the report then reads them back through the same
 * database. Parents must be seeded before their children: product, then variant, then sale, then
 * line or return. Period limits are whole days with both ends included, so many tests also seed
 * rows just outside them to prove that they are left out.
 */
#include <gtest/gtest.h>

#include "nucleo/database.h"
#include "reportes_siembra.h"
#include "soporte/base_temporal.h"

using namespace bruvela;
using bruvela::pruebas::BaseTemporal;
using bruvela::pruebas::Siembra;

namespace {

// Converts byte by byte as Latin-1, which suits the ASCII dates passed here; accented UTF-8 text
// would come out garbled.
std::optional<QString> f(const char* s) { return QString::fromLatin1(s); }
// An absent limit, which is a different value from f(""); the reports must treat both as having no
// limit.
const std::optional<QString> nada;

// gtest builds a new fixture for each test, so rows seeded in one are not seen by the next.
class Reportes : public ::testing::Test {
 protected:
  // Must stay declared before the seeder: members are initialised in declaration order, and the
  // seeder takes its database from here.
  BaseTemporal base;
  Siembra s{base.db()};
};

// ---------- Resumen del periodo ----------

TEST_F(Reportes, DevolucionYFaltanteSeDescuentanDelPeriodo) {
  auto p = s.producto("Jabón");
  auto va = s.variante(p, "J1");
  auto v = s.venta("2026-03-10 11:00:00", 300, 120);
  s.renglon(v, va, "Jabón", 3, 100, 40);
  auto d = s.devolucion(v, "2026-03-12 09:00:00", 100);
  s.renglon_devuelto(d, va, "Jabón", 1, 100);
  s.turno("2026-03-12 08:00:00", "2026-03-12 20:00:00", -15);

  // Income is 300 - 100 = 200 and cost is 120 - 40 = 80, which leaves 120 of operating profit. The
  // 15 short in the till comes off only after that, giving 105.
  ResumenPeriodo r = base->resumen_periodo(f("2026-03-01"), f("2026-03-31"));
  EXPECT_DOUBLE_EQ(r.ingresos, 200);
  EXPECT_DOUBLE_EQ(r.costos, 80);
  EXPECT_DOUBLE_EQ(r.ganancia_operativa, 120);
  EXPECT_DOUBLE_EQ(r.ganancia, 105);
  // The returned sale still counts as a sale; a return lowers the amounts, not the number of
  // sales.
  EXPECT_EQ(r.num_ventas, 1);
  EXPECT_DOUBLE_EQ(r.devoluciones_monto, 100);
  EXPECT_DOUBLE_EQ(r.faltantes_monto, 15);
  EXPECT_EQ(r.faltantes_num, 1);
}

TEST_F(Reportes, VentaConDosRenglonesDeLaMismaVarianteCuentaSuDevolucionUnaVez) {
  // Las ventas del teléfono pueden traer la misma variante en dos renglones.
  auto p = s.producto("Suavizante");
  auto va = s.variante(p, "S1");
  auto v = s.venta("2026-03-10 11:00:00", 300, 120);
  s.renglon(v, va, "Suavizante", 2, 100, 40);
  // With two lines for one variant, matching the return to sale lines by variant finds two rows.
  // Counting both would double the refund to 200 and take 80 off the cost instead of 40.
  s.renglon(v, va, "Suavizante", 1, 100, 40);
  auto d = s.devolucion(v, "2026-03-10 12:00:00", 100);
  s.renglon_devuelto(d, va, "Suavizante", 1, 100);

  ResumenPeriodo r = base->resumen_periodo(nada, nada);
  EXPECT_DOUBLE_EQ(r.devoluciones_monto, 100);
  EXPECT_DOUBLE_EQ(r.ingresos, 200);
  EXPECT_DOUBLE_EQ(r.costos, 80);
}

TEST_F(Reportes, CostoDevueltoUsaElCostoDeLaVentaOriginal) {
  // Dos ventas de la misma variante con costos distintos: cada devolución toma el de su venta.
  auto p = s.producto("Cloro");
  auto va = s.variante(p, "C1");
  auto v1 = s.venta("2026-03-01 10:00:00", 100, 30);
  s.renglon(v1, va, "Cloro", 2, 50, 15);
  auto v2 = s.venta("2026-03-02 10:00:00", 100, 50);
  s.renglon(v2, va, "Cloro", 2, 50, 25);
  // The return points to the second sale, where the unit cost 25. Using the first sale's 15 would
  // leave a cost of 65, and an average of 20 would leave 60; the right figure is 55.
  auto d = s.devolucion(v2, "2026-03-03 10:00:00", 50);
  s.renglon_devuelto(d, va, "Cloro", 1, 50);

  ResumenPeriodo r = base->resumen_periodo(nada, nada);
  EXPECT_DOUBLE_EQ(r.costos, 80 - 25);
}

TEST_F(Reportes, DevolucionCuentaEnSuPropiaFecha) {
  auto p = s.producto("Ganchos");
  auto va = s.variante(p, "G1");
  auto v = s.venta("2026-02-27 18:00:00", 70, 40);
  s.renglon(v, va, "Ganchos", 1, 70, 40);
  auto d = s.devolucion(v, "2026-03-02 10:00:00", 70);
  s.renglon_devuelto(d, va, "Ganchos", 1, 70);

  // February keeps its full 70 even though the sale was returned later, so a past month's figures
  // do not change afterwards.
  ResumenPeriodo feb = base->resumen_periodo(f("2026-02-01"), f("2026-02-28"));
  EXPECT_DOUBLE_EQ(feb.ingresos, 70);
  EXPECT_DOUBLE_EQ(feb.devoluciones_monto, 0);
  ResumenPeriodo mar = base->resumen_periodo(f("2026-03-01"), f("2026-03-31"));
  EXPECT_EQ(mar.num_ventas, 0);
  // With no sales in March, the return alone makes income and cost negative. Neither is clamped to
  // zero.
  EXPECT_DOUBLE_EQ(mar.ingresos, -70);
  EXPECT_DOUBLE_EQ(mar.costos, -40);
}

TEST_F(Reportes, DevolucionDeUnServicioBajaElIngresoPeroNoElCosto) {
  auto v = s.venta("2026-03-10 11:00:00", 180, 70);
  // A line without a variant stands for a service: returning it gives back the 180 charged, but
  // the 70 spent on doing the work stays as a cost.
  s.renglon(v, std::nullopt, "Tintorería - Saco", 1, 180, 70);
  auto d = s.devolucion(v, "2026-03-10 12:00:00", 180);
  s.renglon_devuelto(d, std::nullopt, "Tintorería - Saco", 1, 180);

  ResumenPeriodo r = base->resumen_periodo(nada, nada);
  EXPECT_DOUBLE_EQ(r.devoluciones_monto, 180);
  EXPECT_DOUBLE_EQ(r.ingresos, 0);
  EXPECT_DOUBLE_EQ(r.costos, 70);
}

TEST_F(Reportes, SoloFaltantesFueraDeTolerancia) {
  // Together with the -0.01 shift below, this places the tolerance between 0.004 and 0.01: the
  // first is ignored and the second counts.
  s.turno("2026-03-01 08:00:00", "2026-03-01 20:00:00", -0.004);  // dentro de la tolerancia
  s.turno("2026-03-02 08:00:00", "2026-03-02 20:00:00", 50);      // sobrante: no cuenta
  s.turno("2026-03-03 08:00:00", "2026-03-03 20:00:00", -0.01);
  s.turno("2026-02-28 08:00:00", "2026-03-04 01:00:00", -5);  // se cuenta por su cierre
  s.turno("2026-03-31 08:00:00", "2026-04-01 01:00:00", -7);  // cerró fuera del periodo
  s.turno("2026-03-05 08:00:00", std::nullopt);               // abierto

  ResumenPeriodo r = base->resumen_periodo(f("2026-03-01"), f("2026-03-31"));
  // The two that count are -0.01 and -5. The second shift opened in February but closed on 4
  // March, so the closing time decides the period.
  EXPECT_EQ(r.faltantes_num, 2);
  EXPECT_NEAR(r.faltantes_monto, 5.01, 1e-9);
  EXPECT_NEAR(r.ganancia, -5.01, 1e-9);
}

TEST_F(Reportes, ExtremosDelPeriodo) {
  // The amounts are powers of two, so each total tells exactly which sales were included: 7 can
  // only be 1 + 2 + 4, and 19 can only be 1 + 2 + 16.
  s.venta("2026-03-01 00:00:00", 1, 0);
  s.venta("2026-03-01 23:59:59", 2, 0);
  s.venta("2026-03-02 12:00:00", 4, 0);
  s.venta("2026-03-03 00:00:00", 8, 0);
  s.venta("2026-02-28 23:59:59", 16, 0);

  struct Caso {
    std::optional<QString> inicio, fin;
    double ingresos;
  };
  // The last row has its limits reversed: it must give zero, not swap them or fail.
  const Caso casos[] = {
      {f("2026-03-01"), f("2026-03-01"), 3},
      {f("2026-03-01 18:30"), f("2026-03-02 08:00:00"), 7},  // con hora: cuenta el día entero
      {f("2026-03-02"), nada, 12},
      {nada, f("2026-03-01"), 19},
      {nada, nada, 31},
      {f(""), f(""), 31},  // vacío es sin límite
      {f("2026-03-03"), f("2026-03-01"), 0},
  };
  for (const Caso& c : casos) {
    // Prints a dash for an absent limit and nothing for an empty one, so a failure shows which of
    // the two was used.
    SCOPED_TRACE((c.inicio.value_or("-") + " .. " + c.fin.value_or("-")).toStdString());
    EXPECT_DOUBLE_EQ(base->resumen_periodo(c.inicio, c.fin).ingresos, c.ingresos);
  }
}

TEST_F(Reportes, SoloFechaTomaLosPrimerosDiez) {
  EXPECT_EQ(Database::solo_fecha(f("2026-09-02 18:30")), f("2026-09-02"));
  // Empty text becomes an absent limit here, in line with the empty-limits case above that adds up
  // every sale.
  EXPECT_EQ(Database::solo_fecha(f("")), nada);
  EXPECT_EQ(Database::solo_fecha(nada), nada);
}

// ---------- Ganancia por día ----------

TEST_F(Reportes, GananciaPorDiaRellenaLosDiasSinVentas) {
  s.venta("2026-03-02 10:00:00", 100, 40);
  s.venta("2026-03-02 17:00:00", 50, 10);
  s.venta("2026-03-05 10:00:00", 80, 30);

  auto dias = base->ganancia_por_dia(f("2026-03-01"), f("2026-03-07"));
  // Both end days count, so 1 to 7 March is seven entries. This must be an ASSERT because the
  // fixed indexes below would read past the end of a shorter result.
  ASSERT_EQ(dias.size(), 7u);
  int ceros = 0;
  for (const auto& d : dias) ceros += d.num_ventas == 0 ? 1 : 0;
  EXPECT_EQ(ceros, 5);
  EXPECT_EQ(dias[0].dia, "2026-03-01");
  EXPECT_EQ(dias[1].dia, "2026-03-02");
  EXPECT_DOUBLE_EQ(dias[1].ingresos, 150);
  EXPECT_DOUBLE_EQ(dias[1].costos, 50);
  EXPECT_DOUBLE_EQ(dias[1].ganancia, 100);
  EXPECT_EQ(dias[1].num_ventas, 2);
  // Index 4 is 5 March: 80 - 30 = 50.
  EXPECT_DOUBLE_EQ(dias[4].ganancia, 50);
  EXPECT_EQ(dias[6].dia, "2026-03-07");
  EXPECT_DOUBLE_EQ(dias[6].ingresos, 0);
}

TEST_F(Reportes, GananciaPorDiaNoDescuentaDevoluciones) {
  auto v = s.venta("2026-03-02 10:00:00", 100, 40);
  auto d = s.devolucion(v, "2026-03-02 11:00:00", 100);
  // The same return would bring the period summary's income down to 0, but the daily series must
  // still show 100.
  s.renglon_devuelto(d, std::nullopt, "x", 1, 100);
  auto dias = base->ganancia_por_dia(f("2026-03-02"), f("2026-03-02"));
  ASSERT_EQ(dias.size(), 1u);
  EXPECT_DOUBLE_EQ(dias[0].ingresos, 100);
}

TEST_F(Reportes, GananciaPorDiaSinLimites) {
  struct Caso {
    const char* nombre;
    bool con_ventas;
    std::optional<QString> inicio, fin;
    std::size_t dias;
    const char* primero;
  };
  // Sales fall on 3 and 9 May and a missing limit is taken from them: no limits gives 3 to 9,
  // seven days; a start on the 1st gives nine; an end on the 10th gives eight.
  const Caso casos[] = {
      {"sin límites: del primer al último día con ventas", true, nada, nada, 7, "2026-05-03"},
      {"solo inicio: hasta el último día con ventas", true, f("2026-05-01"), nada, 9, "2026-05-01"},
      {"solo fin: desde el primer día con ventas", true, nada, f("2026-05-10"), 8, "2026-05-03"},
      {"sin límites y sin ventas: vacío", false, nada, nada, 0, ""},
      {"límites sin ventas: todos en cero", false, f("2026-05-01"), f("2026-05-04"), 4, "2026-05-01"},
      {"inicio después del fin: vacío", true, f("2026-05-09"), f("2026-05-03"), 0, ""},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    // Each case needs its own base, because sales left by an earlier case would break the ones
    // that expect none.
    BaseTemporal b;
    Siembra sb{b.db()};
    if (c.con_ventas) {
      sb.venta("2026-05-03 09:00:00", 10, 1);
      sb.venta("2026-05-09 19:00:00", 20, 2);
    }
    auto dias = b->ganancia_por_dia(c.inicio, c.fin);
    // A failure here ends the whole test, so the later cases do not run.
    ASSERT_EQ(dias.size(), c.dias);
    if (!dias.empty()) {
      EXPECT_EQ(dias.front().dia, QString::fromUtf8(c.primero));
    }
  }
}

TEST_F(Reportes, GananciaPorDiaConUnLimiteQueNoEsFecha) {
  // The sales leave 4 May empty on purpose: two entries in the result mean the gap was not filled,
  // while three would mean it was.
  s.venta("2026-05-03 09:00:00", 10, 1);
  s.venta("2026-05-05 09:00:00", 20, 2);
  // Sin fecha válida no hay días que rellenar: se devuelven los agrupados tal cual.
  auto dias = base->ganancia_por_dia(nada, f("2026-05-99"));
  ASSERT_EQ(dias.size(), 2u);
  EXPECT_EQ(dias[1].dia, "2026-05-05");
  EXPECT_DOUBLE_EQ(dias[1].ganancia, 18);
}

// ---------- Órdenes de lavado ----------

TEST_F(Reportes, AbonosCuentanEnSuFecha) {
  // Orden de 500 con 200 de anticipo, después 100 y 200: ya no debe nada.
  auto o = s.venta("2026-04-01 10:00:00", 500, 100, METODO_PEDIDO, 0);
  s.abono(o, "2026-04-03 12:00:00", 100);
  s.abono(o, "2026-04-06 12:00:00", 200);
  s.venta("2026-04-01 11:00:00", 90, 10);  // venta normal, no es orden

  struct Caso {
    const char* inicio;
    const char* fin;
    long long ordenes;
    double cobrado;
  };
  // The deposit counts on the day of the order and each payment on its own day, so the last row
  // adds 200 + 100 + 200 = 500. An order is counted only in the period in which it was made.
  const Caso casos[] = {
      {"2026-04-01", "2026-04-01", 1, 200},
      {"2026-04-02", "2026-04-03", 0, 100},
      {"2026-04-06", "2026-04-30", 0, 200},
      {"2026-04-01", "2026-04-30", 1, 500},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.inicio);
    auto r = base->resumen_abonos_periodo(f(c.inicio), f(c.fin));
    EXPECT_EQ(r.num_ventas_abono_apartado, c.ordenes);
    EXPECT_DOUBLE_EQ(r.abonos_cobrados_periodo, c.cobrado);
    // Zero even for 1 April alone, when 300 was still to be paid: the balance is today's, not the
    // one at the end of the period.
    EXPECT_DOUBLE_EQ(r.saldo_pendiente_actual, 0);
  }
  auto todo = base->resumen_abonos_periodo();
  // The ordinary sale of 90 is not part of this total.
  EXPECT_DOUBLE_EQ(todo.monto_ventas_abono_apartado, 500);
}

TEST_F(Reportes, SaldoPendienteActualDeLasOrdenesDelPeriodo) {
  auto o1 = s.venta("2026-04-01 10:00:00", 300, 0, METODO_PEDIDO, 200);
  s.abono(o1, "2026-04-02 10:00:00", 50);  // anticipo 50, abono 50, debe 200
  // Its deposit is 250 - 150 = 100, the last term of the collected sum below.
  s.venta("2026-04-02 10:00:00", 250, 0, METODO_PEDIDO, 150);
  s.venta("2026-05-01 10:00:00", 100, 0, METODO_PEDIDO, 100);

  auto r = base->resumen_abonos_periodo(f("2026-04-01"), f("2026-04-30"));
  EXPECT_EQ(r.num_ventas_abono_apartado, 2);
  EXPECT_DOUBLE_EQ(r.monto_ventas_abono_apartado, 550);
  // 200 + 150; the order made in May still owes 100 but falls outside the period.
  EXPECT_DOUBLE_EQ(r.saldo_pendiente_actual, 350);
  EXPECT_DOUBLE_EQ(r.abonos_cobrados_periodo, 50 + 50 + 100);
}

// ---------- Movimientos, servicios y caja ----------

TEST_F(Reportes, MovimientosServiciosYCajaDelPeriodo) {
  auto p = s.producto("Bolsa");
  auto va = s.variante(p, "B1");
  s.movimiento_inventario("2026-04-01 10:00:00", va, "ENTRADA", 10);
  s.movimiento_inventario("2026-04-02 10:00:00", va, "ENTRADA", 5);
  s.movimiento_inventario("2026-04-02 11:00:00", va, "SALIDA", 3);
  s.movimiento_inventario("2026-05-01 10:00:00", va, "SALIDA", 99);
  auto v = s.venta("2026-04-02 10:00:00", 200, 0);
  // The final 1 links the line to a service. Quantities may be fractional: 3.5 at 25 gives the
  // 87.5 expected below, while the count goes up by one line, not by 3.5.
  s.renglon(v, std::nullopt, "Lavado por kilo", 3.5, 25, 8, 1);
  s.renglon(v, va, "Bolsa", 2, 45, 25);
  auto w = s.venta("2026-05-02 10:00:00", 100, 0);
  s.renglon(w, std::nullopt, "Lavado por kilo", 4, 25, 8, 1);
  s.movimiento_caja("2026-04-01 10:00:00", "ENTRADA", 100);
  s.movimiento_caja("2026-04-01 11:00:00", "SALIDA", 30);
  s.movimiento_caja("2026-04-03 11:00:00", "SALIDA", 20);
  s.movimiento_caja("2026-05-03 11:00:00", "ENTRADA", 999);

  auto m = base->resumen_movimientos_servicios_periodo(f("2026-04-01"), f("2026-04-30"));
  EXPECT_EQ(m.entradas_num, 2);
  EXPECT_DOUBLE_EQ(m.entradas_cantidad, 15);
  EXPECT_EQ(m.salidas_num, 1);
  EXPECT_DOUBLE_EQ(m.salidas_cantidad, 3);
  EXPECT_EQ(m.servicios_num, 1);
  EXPECT_DOUBLE_EQ(m.servicios_total, 87.5);

  auto c = base->resumen_caja_servicios_periodo(f("2026-04-01"), f("2026-04-30"));
  EXPECT_DOUBLE_EQ(c.caja_entradas, 100);
  EXPECT_DOUBLE_EQ(c.caja_salidas, 50);

  // A period with no rows must give zeros.
  auto vacio = base->resumen_caja_servicios_periodo(f("2027-01-01"), f("2027-01-31"));
  EXPECT_DOUBLE_EQ(vacio.caja_entradas, 0);
  EXPECT_DOUBLE_EQ(vacio.caja_salidas, 0);
}

// ---------- Más y menos vendidos ----------

TEST_F(Reportes, MasVendidosPorNombreDelRenglon) {
  auto p = s.producto("Detergente");
  auto chico = s.variante(p, "D1");
  auto grande = s.variante(p, "D2");
  auto q = s.producto("Cloro");
  auto cloro = s.variante(q, "C1");
  // The sale's own totals are zero because the rankings add up the lines: 2 x 30 + 1 x 60 gives
  // Detergente its 120.
  auto v = s.venta("2026-04-02 10:00:00", 0, 0);
  s.renglon(v, chico, "Detergente", 2, 30, 10);
  s.renglon(v, grande, "Detergente", 1, 60, 20);
  s.renglon(v, cloro, "Cloro", 1, 20, 10);
  // Same variant as the line above, yet it ranks as a separate product because grouping goes by
  // the name stored on the line.
  s.renglon(v, cloro, "Cloro viejo", 5, 20, 10);  // se vendió con otro nombre
  // With 50 units it would lead the list, so a result of three entries shows that services are
  // left out.
  s.renglon(v, std::nullopt, "Lavado por kilo", 50, 25, 8, 1);
  auto fuera = s.venta("2026-06-02 10:00:00", 0, 0);
  s.renglon(fuera, cloro, "Cloro", 100, 20, 10);

  auto top = base->productos_mas_vendidos(f("2026-04-01"), f("2026-04-30"));
  ASSERT_EQ(top.size(), 3u);
  EXPECT_EQ(top[0].nombre_producto, "Cloro viejo");
  EXPECT_DOUBLE_EQ(top[0].cantidad_total, 5);
  EXPECT_EQ(top[1].nombre_producto, "Detergente");
  EXPECT_DOUBLE_EQ(top[1].cantidad_total, 3);
  EXPECT_DOUBLE_EQ(top[1].total_vendido, 120);
  EXPECT_EQ(top[2].nombre_producto, "Cloro");

  EXPECT_EQ(base->productos_mas_vendidos(f("2026-04-01"), f("2026-04-30"), 1).size(), 1u);
}

TEST_F(Reportes, MenosVendidosIncluyeLosQueNuncaSeVendieron) {
  auto a = s.producto("Ámbar");
  auto va = s.variante(a, "A1");
  auto b = s.producto("bolsa");
  s.variante(b, "B1");
  auto c = s.producto("Cepillo");
  // Retiring the variant does not hide its product, and its sale still counts.
  auto vc = s.variante(c, "C1", 0, true, std::nullopt, std::nullopt, false);  // variante retirada
  // An inactive product is left out even though it sold a unit, so four of the five products are
  // listed.
  auto r = s.producto("Retirado", 1, 2, false);
  auto vr = s.variante(r, "R1");
  s.producto("Zapato");
  auto v = s.venta("2026-04-02 10:00:00", 0, 0);
  s.renglon(v, va, "Ámbar", 4, 10, 5);
  s.renglon(v, vc, "Cepillo", 1, 10, 5);
  s.renglon(v, vr, "Retirado", 1, 10, 5);
  auto fuera = s.venta("2026-06-02 10:00:00", 0, 0);
  s.renglon(fuera, va, "Ámbar", 1, 10, 5);

  auto menos = base->productos_menos_vendidos(f("2026-04-01"), f("2026-04-30"));
  ASSERT_EQ(menos.size(), 4u);
  // Empates en cero por nombre sin distinguir mayúsculas.
  EXPECT_EQ(menos[0].nombre_producto, "bolsa");
  // Plain byte order would put the capital Z of Zapato before the lowercase b of bolsa, so this
  // tie shows that case is ignored.
  EXPECT_DOUBLE_EQ(menos[0].cantidad_total, 0);
  EXPECT_DOUBLE_EQ(menos[0].total_vendido, 0);
  EXPECT_EQ(menos[1].nombre_producto, "Zapato");
  EXPECT_EQ(menos[2].nombre_producto, "Cepillo");
  EXPECT_DOUBLE_EQ(menos[2].cantidad_total, 1);
  EXPECT_EQ(menos[3].nombre_producto, "Ámbar");
  EXPECT_DOUBLE_EQ(menos[3].cantidad_total, 4);
  EXPECT_DOUBLE_EQ(menos[3].total_vendido, 40);
}

TEST_F(Reportes, ServiciosMasVendidosConSuNombreActual) {
  // Holds the id of the Planchado service, despite the variable's name.
  auto kilo = base->agregar_servicio("Planchado", 18, false, "pieza", 5);
  auto v = s.venta("2026-04-02 10:00:00", 0, 0);
  s.renglon(v, std::nullopt, "Planchado viejo", 10, 18, 5, kilo);
  s.renglon(v, std::nullopt, "Planchado", 2, 18, 5, kilo);
  s.renglon(v, std::nullopt, "Lavado por kilo", 3, 25, 8, base->servicio_base()->entero("id"));
  // Its 100 units would put it first, so its absence shows that lines without a service id are
  // skipped.
  s.renglon(v, std::nullopt, "Sin servicio", 100, 100, 1);  // renglón sin servicio_id

  auto r = base->servicios_mas_vendidos();
  ASSERT_EQ(r.size(), 2u);
  EXPECT_EQ(r[0].servicio_id, kilo);
  EXPECT_EQ(r[0].nombre, "Planchado");
  EXPECT_EQ(r[0].unidad, "pieza");
  // Both lines share one id and are added together, 10 + 2 = 12 units and 12 x 18 = 216, under the
  // service's current name instead of the one on the older line.
  EXPECT_DOUBLE_EQ(r[0].cantidad_total, 12);
  EXPECT_DOUBLE_EQ(r[0].total_vendido, 216);
  EXPECT_EQ(r[1].nombre, "Lavado por kilo");
}

// ---------- Valor del inventario ----------

TEST_F(Reportes, ValorInventarioConPrecioEfectivo) {
  auto p = s.producto("Detergente", 10, 20);
  s.variante(p, "D1", 3);                                           // hereda 10 / 20
  s.variante(p, "D2", 2, true, 15.0, 30.0);                         // precio propio
  s.variante(p, "D3", 7, false);                                    // no cuenta stock
  s.variante(p, "D4", 9, true, std::nullopt, std::nullopt, false);  // retirada
  auto r = s.producto("Retirado", 100, 200, false);
  // The variant itself is active, but its product is retired; counting it would add 500 to the
  // cost and 1000 to the sale value.
  s.variante(r, "R1", 5);

  ValorInventario v = base->valor_inventario();
  // Each variant uses its own price if it has one and the product's otherwise, giving 30 + 30 = 60
  // at cost and 60 + 60 = 120 at sale price.
  EXPECT_DOUBLE_EQ(v.costo, 3 * 10 + 2 * 15);
  EXPECT_DOUBLE_EQ(v.venta, 3 * 20 + 2 * 30);
}

}  // namespace
