// Las ocho cifras del balance en un recorrido dan exactamente lo mismo que cada consulta suelta,
// sobre una historia con las filas que suelen romper cuentas.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <functional>
#include <thread>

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

// Un mes con muchas ventas (las suficientes para que el balance lo lea en tramos a la vez), en el
// orden en que las guarda una tienda, con renglones de productos, de servicios y órdenes con saldo.
void sembrar_mes_grande(Database& db) {
  Siembra s{db};
  std::vector<std::int64_t> variantes;
  for (int i = 0; i < 40; ++i) {
    const auto p = s.producto(QStringLiteral("Producto %1").arg(i), 3 + i, 10 + i);
    variantes.push_back(s.variante(p, QStringLiteral("P%1").arg(i)));
  }
  std::vector<std::int64_t> servicios;
  for (int i = 0; i < 5; ++i) {
    db.conn().ejecutar("INSERT INTO servicios (nombre, costo, unidad) VALUES (?, ?, 'pieza')",
                       {QStringLiteral("Servicio %1").arg(i), 17.0 + 13 * i});
    servicios.push_back(db.conn().ultimo_id());
  }
  Escritura w(db.conn());
  Sentencia venta = db.conn().preparar(
      "INSERT INTO ventas (fecha, total, costo_total, metodo_pago, saldo_pendiente) VALUES (?, ?, ?, ?, ?)");
  Sentencia renglon = db.conn().preparar(
      "INSERT INTO venta_detalle (venta_id, variante_id, servicio_id, nombre_producto, cantidad, precio_unitario, "
      "costo_unitario, subtotal) VALUES (?, ?, ?, ?, ?, ?, ?, ?)");
  const int ventas = 24000;
  for (int i = 0; i < ventas; ++i) {
    const int segundo = 8 * 3600 + i * (13 * 3600) / ventas;
    const QString fecha = QStringLiteral("2026-03-%1 %2:%3:%4")
                              .arg(1 + i * 31 / ventas, 2, 10, QChar('0'))
                              .arg(segundo / 3600, 2, 10, QChar('0'))
                              .arg(segundo / 60 % 60, 2, 10, QChar('0'))
                              .arg(segundo % 60, 2, 10, QChar('0'));
    const bool orden = i % 7 == 0;
    const int k = (i * 7919) % 40, j = i % 5;
    const double precio = 10 + k + 0.35, servicio = 17.0 + 13 * j + 0.1;
    venta.reiniciar();
    venta.enlazar_todos(
        {fecha, precio * 2 + servicio, 3.0 + k, orden ? Valor(METODO_PEDIDO) : Valor("Efectivo"), orden ? 12.5 : 0.0});
    venta.ejecutar();
    const std::int64_t v = db.conn().ultimo_id();
    renglon.reiniciar();
    renglon.enlazar_todos(
        {v, variantes[k], Valor(), QStringLiteral("Producto %1").arg(k), 2, precio, 3.0 + k, precio * 2});
    renglon.ejecutar();
    renglon.reiniciar();
    renglon.enlazar_todos({v, Valor(), servicios[j], QStringLiteral("Servicio %1").arg(j), 1, servicio, 5, servicio});
    renglon.ejecutar();
  }
  w.confirmar();
}

// Dos JSON iguales salvo por lo que una suma en otro orden cambia en los últimos dígitos de un real.
void esperar_casi_igual(const Json& a, const Json& b, const std::string& donde = {}) {
  if (a.is_number_float() || b.is_number_float()) {
    ASSERT_TRUE(a.is_number() && b.is_number()) << donde;
    const double x = a.get<double>(), y = b.get<double>();
    EXPECT_NEAR(x, y, 1e-9 * std::max(1.0, std::abs(y))) << donde;
  } else if (a.is_structured()) {
    ASSERT_EQ(a.size(), b.size()) << donde;
    for (auto it = a.begin(); it != a.end(); ++it) {
      const std::string clave = a.is_object() ? it.key() : std::to_string(std::distance(a.begin(), it));
      esperar_casi_igual(*it, a.is_object() ? b.at(it.key()) : b.at(std::distance(a.begin(), it)), donde + "/" + clave);
    }
  } else {
    EXPECT_EQ(a, b) << donde;
  }
}

// Con muchas ventas el balance lee tramos en otros hilos, cada uno con su conexión, y suma lo de cada
// tramo: las cifras son las de cada consulta suelta hasta el último centavo (las sumas en otro orden
// solo difieren en los últimos dígitos), los conteos y los nombres de las listas son los mismos, y dos
// veces dan exactamente lo mismo.
TEST(BalancePeriodo, MuchasVentasEnTramosDanLasCifrasDeCadaConsulta) {
  BaseTemporal base;
  sembrar_mes_grande(base.db());
  Database& db = base.db();
  const QString inicio = QStringLiteral("2026-03-01"), fin = QStringLiteral("2026-03-31");
  std::optional<BalancePeriodo> leido;
  {
    // Esta conexión lee un solo tramo: los otros tres los leyeron otras.
    pruebas::AnotarSentencias log(db);
    leido = db.balance_periodo(inicio, fin, 10);
    EXPECT_EQ(log.sentencias().filter(QStringLiteral("FROM ventas v NOT INDEXED")).size(), 1);
    EXPECT_TRUE(log.sentencias().filter(QStringLiteral("LEFT JOIN venta_detalle")).isEmpty());
  }
  const BalancePeriodo& b = *leido;
  esperar_casi_igual(b.resumen.a_json(), db.resumen_periodo(inicio, fin).a_json(), "resumen");
  esperar_casi_igual(lista(b.ganancia_por_dia), lista(db.ganancia_por_dia(inicio, fin)), "dias");
  esperar_casi_igual(b.abonos.a_json(), db.resumen_abonos_periodo(inicio, fin).a_json(), "abonos");
  esperar_casi_igual(b.movimientos.a_json(), db.resumen_movimientos_servicios_periodo(inicio, fin).a_json(), "mov");
  esperar_casi_igual(lista(b.mas_vendidos), lista(db.productos_mas_vendidos(inicio, fin, 10)), "mas");
  esperar_casi_igual(lista(b.menos_vendidos), lista(db.productos_menos_vendidos(inicio, fin, 10)), "menos");
  esperar_casi_igual(lista(b.servicios_mas_vendidos), lista(db.servicios_mas_vendidos(inicio, fin, 10)), "serv");
  EXPECT_EQ(b.resumen.num_ventas, 24000);
  EXPECT_EQ(b.ganancia_por_dia.size(), 31u);
  const BalancePeriodo otra = db.balance_periodo(inicio, fin, 10);
  EXPECT_EQ(otra.resumen.a_json(), b.resumen.a_json());
  EXPECT_EQ(lista(otra.mas_vendidos), lista(b.mas_vendidos));
  EXPECT_EQ(lista(otra.ganancia_por_dia), lista(b.ganancia_por_dia));
}

// Los otros hilos leen lo guardado en el archivo: dentro de una transacción que aún no se confirma,
// o con una fila fuera de orden, el balance lo lee todo con su conexión y da lo de SQL exacto.
TEST(BalancePeriodo, MuchasVentasDentroDeUnaTransaccionOFueraDeOrden) {
  BaseTemporal base;
  sembrar_mes_grande(base.db());
  Database& db = base.db();
  Siembra s{db};
  const QString inicio = QStringLiteral("2026-03-01"), fin = QStringLiteral("2026-03-31");
  {
    Escritura w(db.conn());
    const auto v = s.venta("2026-03-31 20:59:59", 1000, 1);
    s.renglon(v, std::nullopt, "Servicio 0", 1, 1000, 1);
    pruebas::AnotarSentencias log(db);
    EXPECT_EQ(db.balance_periodo(inicio, fin, 10).resumen.num_ventas, 24001);
    EXPECT_EQ(log.sentencias().filter(QStringLiteral("FROM ventas v NOT INDEXED")).size(), 1);
    esperar_cifras_de_consulta_por_consulta(db, inicio, fin, 10);
  }
  const auto v = s.venta("2026-03-02 09:00:00", 10, 4);  // capturada después con fecha anterior
  s.renglon(v, std::nullopt, "Servicio 1", 1, 10, 4);
  pruebas::AnotarSentencias log(db);
  EXPECT_EQ(db.balance_periodo(inicio, fin, 10).resumen.num_ventas, 24001);
  EXPECT_FALSE(log.sentencias().filter(QStringLiteral("LEFT JOIN venta_detalle")).isEmpty());
  esperar_cifras_de_consulta_por_consulta(db, inicio, fin, 10);
}

// Mientras el balance lee en tramos, la caja sigue guardando ventas desde otra conexión: ninguna
// se pierde ni falla por la espera, y cada balance cuenta las del mes como una sola foto del archivo.
TEST(BalancePeriodo, LaCajaGuardaMientrasElBalanceLeeEnTramos) {
  BaseTemporal base;
  sembrar_mes_grande(base.db());
  const std::int64_t kilo = base->servicio_base()->entero("id");
  std::atomic<bool> parar{false};
  std::atomic<int> guardadas{0};
  std::string error;
  std::thread caja([&] {
    try {
      auto otra = base.abrir_otra();
      otra->abrir_turno(QStringLiteral("caja"), 0);
      while (!parar.load() && guardadas.load() < 400) {
        RenglonCarrito r;
        r.servicio_id = kilo;
        r.nombre = QStringLiteral("Lavado");
        r.cantidad = 1;
        r.precio_unitario = 30;
        otra->registrar_venta({r}, QStringLiteral("Efectivo"), std::nullopt, 30.0, QStringLiteral("caja"));
        ++guardadas;
      }
    } catch (const std::exception& e) {
      error = e.what();
    }
  });
  Database& db = base.db();
  const QString inicio = QStringLiteral("2026-03-01"), fin = QStringLiteral("2026-03-31");
  for (int i = 0; i < 5; ++i) {
    const BalancePeriodo b = db.balance_periodo(inicio, fin, 10);
    EXPECT_EQ(b.resumen.num_ventas, 24000);  // las de la caja son de otro día
    std::int64_t por_dia = 0;
    for (const GananciaDelDia& g : b.ganancia_por_dia) por_dia += g.num_ventas;
    EXPECT_EQ(por_dia, b.resumen.num_ventas);
  }
  parar = true;
  caja.join();
  EXPECT_EQ(error, "");
  EXPECT_EQ(db.conn().escalar("SELECT COUNT(*) FROM ventas").entero(), 24000 + guardadas.load());
}

}  // namespace
