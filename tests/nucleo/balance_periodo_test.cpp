// Las ocho cifras del balance en un recorrido dan exactamente lo mismo que cada consulta suelta,
// sobre una historia con las filas que suelen romper cuentas.

#include <gtest/gtest.h>

#include <functional>

#include "nucleo/database.h"
#include "reportes_siembra.h"
#include "soporte/base_temporal.h"
#include "soporte/sentencias.h"

using namespace bruvela;
using bruvela::pruebas::BaseTemporal;
using bruvela::pruebas::Siembra;

namespace {

template <typename T>
Json lista(const std::vector<T>& v) {
  Json j = Json::array();
  for (const T& x : v) j.push_back(x.a_json());
  return j;
}

// Historia de marzo con bordes: ventas a las 00:00:00 y 23:59:59, una orden con abonos y una
// devolución que le quita saldo, una venta devuelta completa, pagos de varios métodos (y uno sin
// método), renglones de servicio, un renglón con variante y servicio, un producto que cambió de
// nombre, nombres que solo difieren en mayúsculas, kilos con decimales, un producto dado de baja,
// un momento que date() no entiende, momentos en otras formas y faltantes de caja.
void sembrar(Database& db) {
  Siembra s{db};
  const auto jabon = s.producto("Jabón", 10, 20);
  const auto cloro = s.producto("cloro", 5, 12);
  const auto cloro_mayus = s.producto("Cloro", 6, 13);
  const auto baja = s.producto("Descontinuado", 3, 9, false);
  const auto sin_ventas = s.producto("Almidón", 4, 8);
  (void)sin_ventas;
  const auto vj = s.variante(jabon, "J1"), vj2 = s.variante(jabon, "J2");
  const auto vc = s.variante(cloro, "C1"), vcm = s.variante(cloro_mayus, "C2"), vb = s.variante(baja, "B1");
  db.conn().ejecutar("INSERT INTO servicios (nombre, costo, unidad) VALUES ('Planchado', 30, 'pieza')");
  const auto planchado = db.conn().ultimo_id();
  db.conn().ejecutar("INSERT INTO servicios (nombre, costo, unidad) VALUES ('Edredón', 80, 'pieza')");
  const auto edredon = db.conn().ultimo_id();
  const auto kilo = db.servicio_base()->entero("id");

  auto v = s.venta("2026-02-28 23:59:59", 40, 20);  // fuera por un segundo
  s.renglon(v, vj, "Jabón", 2, 20, 10);
  v = s.venta("2026-03-01 00:00:00", 61.5, 25.25);
  s.renglon(v, vj, "Jabón", 1, 20, 10);
  s.renglon(v, std::nullopt, "Lavado por kilo", 3.5, 11.857142857142858, 4.36, kilo);
  v = s.venta("2026-03-01 12:30:00", 36.1, 17.3, QStringLiteral("Tarjeta"));
  s.renglon(v, vc, "cloro", 1, 12.1, 5.1);
  s.renglon(v, vcm, "Cloro", 1, 13, 6.1);
  s.renglon(v, vj2, "Jabón grande", 1, 11, 6.1);  // mismo producto, otro nombre en el renglón
  v = s.venta("2026-03-02 09:00:00", 120, 40, METODO_PEDIDO, 30);
  s.renglon(v, std::nullopt, "Edredón", 1, 80, 30, edredon);
  s.renglon(v, std::nullopt, "Planchado", 2, 20, 5, planchado);
  s.abono(v, "2026-03-05 10:00:00", 40);
  s.abono(v, "2026-04-02 10:00:00", 20);  // abono de otro mes
  auto d = s.devolucion(v, "2026-03-06 11:00:00", 0);
  db.conn().ejecutar("UPDATE devoluciones SET saldo_descontado = 10 WHERE id = ?", {d});
  v = s.venta("2026-03-10 18:00:00", 60, 30, QStringLiteral("Transferencia"));  // devuelta completa
  s.renglon(v, vc, "cloro", 5, 12, 6);
  d = s.devolucion(v, "2026-03-10 18:30:00", 60);
  s.renglon_devuelto(d, vc, "cloro", 5, 12);
  v = s.venta("2026-03-15 10:00:00", 47.3, 12.2);
  s.renglon(v, vb, "Descontinuado", 3, 9, 3);
  s.renglon(v, vc, "cloro", 1, 20.3, 3.2, planchado);  // con variante y servicio
  v = s.venta("2026-03-20 08:00:00", 0.1, 0.05);
  db.conn().ejecutar("UPDATE ventas SET metodo_pago = NULL WHERE id = ?", {v});
  s.renglon(v, std::nullopt, "Planchado", 0.5, 0.2, 0.1, planchado);
  v = s.venta("2026-03-2x roto", 7, 1);  // un texto dentro del mes que date() no entiende
  s.renglon(v, vj, "Jabón", 1, 7, 1);
  v = s.venta("2026-03-31 23:59:59", 0.3, 0.1, METODO_PEDIDO, 0.2);
  s.renglon(v, vcm, "Cloro", 1, 0.3, 0.1);
  v = s.venta("2026-04-01 00:00:00", 99, 9);  // fuera
  s.renglon(v, vj, "Jabón", 9, 11, 1);
  // Después del mes, momentos en otras formas que date() lee a su modo (un 31 de abril, la hora 24,
  // la 25 que lo vacía), y ventas sin renglones.
  for (const char* momento : {"2026-04-31 10:00:00", "2026-04-02T09:00:00", "2026-04-03 10:00:00.500",
                              "2026-04-04 24:00:00", "2026-04-05 25:00:00", "2026-04-06 10:00"})
    s.venta(momento, 5, 2);
  s.turno("2026-03-03 08:00:00", "2026-03-03 20:00:00", -12.5);
  s.turno("2026-03-04 08:00:00", "2026-03-04 20:00:00", 3);
  s.movimiento_caja("2026-03-03 12:00:00", "ENTRADA", 100);
  s.movimiento_caja("2026-03-03 13:00:00", "SALIDA", 25.5);
  s.movimiento_inventario("2026-03-03 14:00:00", vj, "ENTRADA", 10);
  s.movimiento_inventario("2026-03-03 15:00:00", vc, "SALIDA", 2);
}

void esperar_cifras_de_consulta_por_consulta(Database& db, const std::optional<QString>& inicio,
                                             const std::optional<QString>& fin, int limite) {
  const BalancePeriodo b = db.balance_periodo(inicio, fin, limite);
  EXPECT_EQ(b.resumen.a_json(), db.resumen_periodo(inicio, fin).a_json());
  EXPECT_EQ(lista(b.ganancia_por_dia), lista(db.ganancia_por_dia(inicio, fin)));
  EXPECT_EQ(b.abonos.a_json(), db.resumen_abonos_periodo(inicio, fin).a_json());
  EXPECT_EQ(b.movimientos.a_json(), db.resumen_movimientos_servicios_periodo(inicio, fin).a_json());
  EXPECT_EQ(b.caja.a_json(), db.resumen_caja_servicios_periodo(inicio, fin).a_json());
  EXPECT_EQ(lista(b.mas_vendidos), lista(db.productos_mas_vendidos(inicio, fin, limite)));
  EXPECT_EQ(lista(b.menos_vendidos), lista(db.productos_menos_vendidos(inicio, fin, limite)));
  EXPECT_EQ(lista(b.servicios_mas_vendidos), lista(db.servicios_mas_vendidos(inicio, fin, limite)));
}

TEST(BalancePeriodo, LasOchoCifrasIgualesAConsultaPorConsulta) {
  BaseTemporal base;
  sembrar(base.db());
  Database& db = base.db();
  struct Periodo {
    const char* nombre;
    std::optional<QString> inicio, fin;
  };
  for (const Periodo& p :
       {Periodo{"el mes", QStringLiteral("2026-03-01"), QStringLiteral("2026-03-31")},
        Periodo{"el primer día", QStringLiteral("2026-03-01"), QStringLiteral("2026-03-01")},
        Periodo{"el último día", QStringLiteral("2026-03-31"), QStringLiteral("2026-03-31")},
        Periodo{"todo", std::nullopt, std::nullopt}, Periodo{"desde marzo", QStringLiteral("2026-03-01"), std::nullopt},
        Periodo{"sin ventas", QStringLiteral("2025-01-01"), QStringLiteral("2025-01-31")}}) {
    for (int limite : {10, 2, 0}) {
      SCOPED_TRACE(std::string(p.nombre) + ", límite " + std::to_string(limite));
      esperar_cifras_de_consulta_por_consulta(db, p.inicio, p.fin, limite);
    }
  }
}

// En una tienda las ventas se guardan en el orden de su fecha y los renglones con su venta: el balance
// lee las dos tablas de corrido. Una fila que rompe ese orden lo hace leer por los índices, y las cifras
// siguen siendo exactamente las de cada consulta suelta.
TEST(BalancePeriodo, FilasFueraDeOrdenDanLasMismasCifras) {
  auto id_de = [](Database& db, const char* fecha) {
    return db.conn().escalar("SELECT id FROM ventas WHERE fecha = ?", {QString::fromUtf8(fecha)}).entero();
  };
  struct Caso {
    const char* nombre;
    std::function<void(Database&, Siembra&)> cambio;
    bool de_corrido;
  };
  const Caso casos[] = {
      {"en orden", [](Database&, Siembra&) {}, true},
      {"una venta capturada después con fecha anterior",
       [](Database&, Siembra& s) {
         const auto v = s.venta("2026-03-05 09:00:00", 10, 4);
         s.renglon(v, std::nullopt, "Planchado", 1, 10, 4);
       },
       false},
      {"un renglón agregado después a una venta vieja",
       [&](Database& db, Siembra& s) {
         s.renglon(id_de(db, "2026-03-02 09:00:00"), std::nullopt, "Planchado", 1, 5, 1);
       },
       false},
      {"una venta de otro año entre las del mes",
       [&](Database& db, Siembra&) {
         db.conn().ejecutar("UPDATE ventas SET fecha = '2025-06-01 10:00:00' WHERE id = ?",
                            {id_de(db, "2026-03-10 18:00:00")});
       },
       false},
      {"una venta del mes con id menor que las demás",
       [&](Database& db, Siembra&) {
         db.conn().ejecutar("UPDATE ventas SET fecha = '2026-03-12 10:00:00' WHERE id = ?",
                            {id_de(db, "2026-02-28 23:59:59")});
       },
       false},
      {"renglones de una venta que ya no está",
       [&](Database& db, Siembra&) {
         db.conn().ejecutar("PRAGMA foreign_keys = OFF");
         db.conn().ejecutar("DELETE FROM ventas WHERE id = ?", {id_de(db, "2026-03-15 10:00:00")});
         db.conn().ejecutar("PRAGMA foreign_keys = ON");
       },
       true},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    BaseTemporal base;
    sembrar(base.db());
    Siembra s{base.db()};
    c.cambio(base.db(), s);
    {
      pruebas::AnotarSentencias log(base.db());
      base->balance_periodo(QStringLiteral("2026-03-01"), QStringLiteral("2026-03-31"));
      EXPECT_EQ(log.sentencias().filter(QStringLiteral("LEFT JOIN venta_detalle")).isEmpty(), c.de_corrido);
    }
    for (int limite : {10, 0})
      esperar_cifras_de_consulta_por_consulta(base.db(), QStringLiteral("2026-03-01"), QStringLiteral("2026-03-31"),
                                              limite);
  }
}

// Unas cifras a mano, para que la igualdad de arriba no sea la de dos cuentas igual de equivocadas.
TEST(BalancePeriodo, CifrasDelMesAMano) {
  BaseTemporal base;
  sembrar(base.db());
  const BalancePeriodo b = base->balance_periodo(QStringLiteral("2026-03-01"), QStringLiteral("2026-03-31"));
  EXPECT_EQ(b.resumen.num_ventas, 8);
  EXPECT_DOUBLE_EQ(b.resumen.devoluciones_monto, 60);
  EXPECT_DOUBLE_EQ(b.resumen.devoluciones_saldo, 10);
  EXPECT_DOUBLE_EQ(b.resumen.faltantes_monto, 12.5);
  EXPECT_EQ(b.abonos.num_ventas_abono_apartado, 2);
  EXPECT_DOUBLE_EQ(b.abonos.abonos_cobrados_periodo, (120 - 30 - 60 - 10) + (0.3 - 0.2) + 40);
  EXPECT_EQ(b.movimientos.servicios_num, 4);
  ASSERT_FALSE(b.mas_vendidos.empty());
  EXPECT_EQ(b.mas_vendidos[0].nombre_producto, QStringLiteral("cloro"));  // 5 + 1 + 1 piezas
  EXPECT_DOUBLE_EQ(b.mas_vendidos[0].cantidad_total, 7);
  ASSERT_FALSE(b.menos_vendidos.empty());
  EXPECT_EQ(b.menos_vendidos[0].nombre_producto, QStringLiteral("Almidón"));
  ASSERT_FALSE(b.servicios_mas_vendidos.empty());
  EXPECT_EQ(b.servicios_mas_vendidos[0].nombre, QStringLiteral("Edredón"));
  EXPECT_EQ(b.ganancia_por_dia.size(), 31u);
}

}  // namespace
