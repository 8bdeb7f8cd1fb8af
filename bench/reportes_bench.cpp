// Tiempos de las consultas de reportes sobre tres años de historia (300,000 ventas con sus
// renglones, abonos, devoluciones, turnos y movimientos), para un día, un mes y un año.
// También los contadores de la barra superior (como se contaban antes y como se cuentan ahora), la
// historia de un mes y el balance de un año con sus ocho cifras (consulta por consulta, como antes,
// y en un recorrido con balance_periodo, que debe dar lo mismo). Al final revisa con EXPLAIN QUERY
// PLAN que toda consulta de periodo, de un mes y de un año, llegue a cada tabla de historia por un
// índice y no recorriéndola completa; si alguna la recorre o las cifras difieren, termina con 1.
// Con BRUVELA_BANCO_RAPIDO=1 siembra poca historia: los planes se revisan igual.

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QDate>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <functional>
#include <random>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "nucleo/database.h"

using namespace bruvela;

namespace {

// Only the presence of the variable counts: set to 0 or to nothing, it still selects the quick
// mode.
bool rapido() { return qEnvironmentVariableIsSet("BRUVELA_BANCO_RAPIDO"); }
// Spread over the 1096 days of history, this is about 273 sales a day, or about 18 in quick mode.
// It is set before main runs, so the variable has to be in the environment when the process
// starts.
const int VENTAS = rapido() ? 20000 : 300000;
const QDate PRIMER_DIA(2023, 9, 1);
const QDate ULTIMO_DIA(2026, 8, 31);

// Both ends belong to the period: a single day is written as the same date twice.
struct Periodo {
  const char* nombre;
  QString inicio;
  QString fin;
};
// The order matters: medir_pantallas and revisar_planes take the month as index 1 and the year as
// index 2. The registered benchmarks keep references to these elements, so the array must outlive
// them.
const Periodo PERIODOS[] = {
    {"dia", "2026-03-16", "2026-03-16"},
    {"mes", "2026-03-01", "2026-03-31"},
    {"anio", "2025-01-01", "2025-12-31"},
};

// One entry per variant, not per product, with the price and cost of that size already worked out.
struct Producto {
  long long variante;
  QString nombre;
  double precio;
  double costo;
};

// Takes seconds since midnight and pads each part to two digits: 77400 gives " 21:30:00". It does
// not carry into the next day, so the value must stay below 86400.
QString momento(const QDate& d, int segundos_del_dia) {
  return texto_fecha(d) + QStringLiteral(" %1:%2:%3")
                              .arg(segundos_del_dia / 3600, 2, 10, QChar('0'))
                              .arg(segundos_del_dia / 60 % 60, 2, 10, QChar('0'))
                              .arg(segundos_del_dia % 60, 2, 10, QChar('0'));
}

// Reuses a prepared statement. The reset comes first because SQLite refuses new bindings on a
// statement that has run and has not been reset. The values must follow the order of the question
// marks in its SQL.
void ejecutar(Sentencia& s, const std::vector<Valor>& v) {
  s.reiniciar();
  s.enlazar_todos(v);
  s.ejecutar();
}

// Siembra la historia con INSERT directos, en una transacción.
void sembrar(Database& db) {
  Conexion& c = db.conn();
  // A fixed seed repeats the same history on each run with the same standard library, so timings
  // can be compared. Adding or moving a draw changes everything drawn after it.
  std::mt19937 azar(20260825);
  // Both ends are included: entre(1, 3) can give 1, 2 or 3.
  auto entre = [&](int a, int b) { return std::uniform_int_distribution<int>(a, b)(azar); };
  auto probable = [&](double p) { return std::uniform_real_distribution<double>(0, 1)(azar) < p; };

  Escritura w(c);
  std::vector<Producto> productos;
  for (int i = 0; i < 60; ++i) {
    // Costs go from 10 to 66 and repeat every 17 products.
    double costo = 10 + i % 17 * 3.5;
    QString nombre = QStringLiteral("Producto %1").arg(i, 2, 10, QChar('0'));
    c.ejecutar("INSERT INTO productos (nombre, categoria, precio_costo, precio_venta) VALUES (?, 'Insumos', ?, ?)",
               {nombre, costo, costo * 1.7});
    // Read before the variants are inserted, since each of those inserts changes the last id.
    long long pid = c.ultimo_id();
    for (int k = 0; k < 2; ++k) {
      c.ejecutar("INSERT INTO variantes (producto_id, tamano, codigo, stock) VALUES (?, ?, ?, 50)",
                 {pid, k == 0 ? "Chico" : "Grande", QStringLiteral("P%1-%2").arg(i).arg(k)});
      // The large size costs and sells for double. For i = 1 the cost is 13.5 and the price 22.95,
      // so the large one gets 27 and 45.90.
      productos.push_back({c.ultimo_id(), nombre, costo * 1.7 * (k + 1), costo * (k + 1)});
    }
  }
  // Holds the id and the price charged, which the service lines below use as their unit price.
  std::vector<std::pair<long long, double>> servicios;
  for (int i = 0; i < 12; ++i) {
    c.ejecutar("INSERT INTO servicios (nombre, costo, unidad, costo_estimado) VALUES (?, ?, ?, ?)",
               {QStringLiteral("Servicio %1").arg(i), 20.0 + i * 15, i < 3 ? "kilo" : "pieza", 8.0 + i * 5});
    servicios.push_back({c.ultimo_id(), 20.0 + i * 15});
  }

  // These statements are prepared once and run again for each row, which saves parsing the same
  // SQL hundreds of thousands of times.
  Sentencia venta = c.preparar(
      "INSERT INTO ventas (fecha, total, costo_total, metodo_pago, cliente, recibido, cambio, saldo_pendiente, "
      "fecha_entrega, estado_pedido, empleado_usuario) VALUES (?, ?, ?, ?, 'Cliente', ?, ?, ?, ?, ?, 'caja')");
  Sentencia renglon = c.preparar(
      "INSERT INTO venta_detalle (venta_id, variante_id, servicio_id, nombre_producto, cantidad, precio_unitario, "
      "costo_unitario, subtotal) VALUES (?, ?, ?, ?, ?, ?, ?, ?)");
  Sentencia abono =
      c.preparar("INSERT INTO abonos (venta_id, fecha, monto, empleado_usuario) VALUES (?, ?, ?, 'caja')");
  Sentencia devolucion = c.preparar(
      "INSERT INTO devoluciones (venta_id, fecha, motivo, monto_total, empleado_usuario) VALUES (?, ?, 'defecto', ?, "
      "'caja')");
  Sentencia devuelto = c.preparar(
      "INSERT INTO devolucion_detalle (devolucion_id, variante_id, nombre_producto, cantidad, precio_unitario, "
      "subtotal) "
      "VALUES (?, ?, ?, ?, ?, ?)");
  Sentencia caja = c.preparar(
      "INSERT INTO movimientos_caja (fecha, tipo, monto, concepto, empleado_usuario) VALUES (?, ?, ?, ?, 'caja')");
  Sentencia inventario = c.preparar(
      "INSERT INTO movimientos_inventario (fecha, variante_id, nombre_producto, tipo, cantidad, motivo) "
      "VALUES (?, ?, ?, ?, ?, 'ajuste')");
  Sentencia turno = c.preparar(
      "INSERT INTO turnos_caja (empleado_usuario, fecha_apertura, monto_apertura, fecha_cierre, monto_esperado, "
      "monto_contado, diferencia) VALUES ('caja', ?, 500, ?, ?, ?, ?)");

  // daysTo leaves out the starting day, so one is added to count both ends.
  const long long dias = PRIMER_DIA.daysTo(ULTIMO_DIA) + 1;
  long long hechas = 0;
  // The final payment of a settled order, kept until the loop reaches its day, so that payments
  // are inserted in date order.
  struct Pendiente {
    long long venta;
    QDate dia;
    double monto;
  };
  std::vector<Pendiente> abonos_pendientes;
  for (long long n = 0; n < dias; ++n) {
    const QDate dia = PRIMER_DIA.addDays(n);
    // Running total of sales due by the end of this day, not a daily quota, so the division
    // remainder is not lost. With 300,000 sales the first day reaches 273 and the second 547, that
    // is 274 more, and the last day lands exactly on VENTAS.
    const long long meta = VENTAS * (n + 1) / dias;
    std::vector<int> horas;
    while (hechas + static_cast<long long>(horas.size()) < meta) horas.push_back(entre(8 * 3600, 21 * 3600 - 1));
    // Sorted so that sale ids grow along with their dates, both within a day and from one day to
    // the next.
    std::sort(horas.begin(), horas.end());
    for (int h : horas) {
      const QString fecha = momento(dia, h);
      // A line is either a product or a service: exactly one of the two ids is set and the other
      // stays empty.
      struct R {
        std::optional<long long> variante, servicio;
        QString nombre;
        double cantidad, precio, costo;
      };
      std::vector<R> rs;
      int lineas = entre(1, 3);
      for (int k = 0; k < lineas; ++k) {
        if (probable(0.45)) {
          const auto& sv = servicios[static_cast<std::size_t>(entre(0, static_cast<int>(servicios.size()) - 1))];
          // Quantities go from 2.5 to 6 in steps of one half, so the reports also add up
          // fractions. The unit cost is 35 % of the price and does not come from the
          // costo_estimado stored with the service.
          rs.push_back(
              {std::nullopt, sv.first, QStringLiteral("Servicio"), entre(1, 8) * 0.5 + 2, sv.second, sv.second * 0.35});
        } else {
          const auto& p = productos[static_cast<std::size_t>(entre(0, static_cast<int>(productos.size()) - 1))];
          rs.push_back({p.variante, std::nullopt, p.nombre, static_cast<double>(entre(1, 3)), p.precio, p.costo});
        }
      }
      double total = 0, costo = 0;
      for (const R& r : rs) {
        total += r.cantidad * r.precio;
        costo += r.cantidad * r.costo;
      }
      // Only the total is rounded. The cost and the line subtotals are stored as computed, so the
      // subtotals may not add up to the total to the last digit.
      total = redondear_moneda(total);
      const bool orden = probable(0.25);
      // A quarter of the sales are orders with a 40 % deposit, and 70 % of those are later
      // settled. For an order of 100 the deposit is 40 and cambio is stored as -60. If it is
      // settled, saldo is 0 and a payment of 60 follows; if not, saldo is 60. A direct sale is
      // paid in full and leaves both at 0.
      const double anticipo = orden ? redondear_moneda(total * 0.4) : total;
      const bool liquidada = orden && probable(0.7);
      const double saldo = orden && !liquidada ? total - anticipo : 0;
      // Delivery date and order status stay null in direct sales. The orders left as "Listo" are
      // the ones the open-order counters have to find.
      ejecutar(venta, {fecha, total, costo, orden ? METODO_PEDIDO : QStringLiteral("Efectivo"), anticipo,
                       orden ? anticipo - total : 0.0, saldo, orden ? Valor(texto_fecha(dia.addDays(2))) : Valor(),
                       orden ? Valor(liquidada ? "Entregado" : "Listo") : Valor()});
      // Kept in a variable because inserting the lines changes the last id, while the lines, the
      // payment and the return all need the sale's own.
      const long long vid = c.ultimo_id();
      for (const R& r : rs)
        ejecutar(renglon,
                 {vid, r.variante, r.servicio, r.nombre, r.cantidad, r.precio, r.costo, r.cantidad * r.precio});
      if (liquidada) abonos_pendientes.push_back({vid, dia.addDays(entre(1, 4)), total - anticipo});
      // Returns one unit of the first product line, whatever quantity was sold. A sale made up
      // only of services gets no return, so the real share is below 1.5 %.
      if (probable(0.015)) {
        for (const R& r : rs) {
          if (!r.variante) continue;
          ejecutar(devolucion, {vid, momento(dia.addDays(entre(0, 10)), 12 * 3600), r.precio});
          // The last id is read while the argument list is built, when the latest insert is still
          // the return header. Nothing may be inserted between these two calls.
          ejecutar(devuelto, {c.ultimo_id(), *r.variante, r.nombre, 1, r.precio, r.precio});
          break;
        }
      }
    }
    hechas = meta;
    // Pays what has fallen due. Orders from today are due tomorrow at the earliest, so they stay
    // in the list for a later pass. erase returns the next element, which is why the iterator
    // advances only in the other branch.
    for (auto it = abonos_pendientes.begin(); it != abonos_pendientes.end();) {
      if (it->dia <= dia) {
        ejecutar(abono, {it->venta, momento(it->dia, 13 * 3600), it->monto});
        it = abonos_pendientes.erase(it);
      } else {
        ++it;
      }
    }
    // Each day has one cash entry of 50 and two withdrawals, of 75 and 100.
    for (int k = 0; k < 3; ++k)
      ejecutar(caja, {momento(dia, entre(9, 20) * 3600), k == 0 ? "ENTRADA" : "SALIDA", 50.0 + k * 25, "gasto"});
    for (int k = 0; k < 2; ++k) {
      const auto& p = productos[static_cast<std::size_t>(entre(0, static_cast<int>(productos.size()) - 1))];
      ejecutar(inventario,
               {momento(dia, 10 * 3600), p.variante, p.nombre, k == 0 ? "ENTRADA" : "SALIDA", entre(1, 12)});
    }
    // About one day in ten the till comes up short by 1 to 40, never over, which gives the
    // shortage listings something to find. The expected amount is a fixed 2000 and is not derived
    // from the day's sales. The shift runs from 7:00 to 21:30, so it covers all selling hours.
    const double diferencia = probable(0.1) ? -entre(1, 40) : 0.0;
    ejecutar(turno,
             {momento(dia, 7 * 3600), momento(dia, 21 * 3600 + 30 * 60), 2000.0, 2000.0 + diferencia, diferencia});
  }
  w.confirmar();
}

using Consulta = std::function<void(Database&, const QString&, const QString&)>;

// The same eight figures that balance_periodo gathers. This list feeds the benchmarks, the yearly
// comparison and the plan check; comparar_balance names its queries separately, so a new figure
// has to be added there too.
std::vector<std::pair<const char*, Consulta>> consultas() {
  return {
      {"resumen_periodo", [](Database& db, const QString& a, const QString& b) { db.resumen_periodo(a, b); }},
      {"ganancia_por_dia", [](Database& db, const QString& a, const QString& b) { db.ganancia_por_dia(a, b); }},
      {"resumen_abonos_periodo",
       [](Database& db, const QString& a, const QString& b) { db.resumen_abonos_periodo(a, b); }},
      {"resumen_movimientos_servicios_periodo",
       [](Database& db, const QString& a, const QString& b) { db.resumen_movimientos_servicios_periodo(a, b); }},
      {"resumen_caja_servicios_periodo",
       [](Database& db, const QString& a, const QString& b) { db.resumen_caja_servicios_periodo(a, b); }},
      {"productos_mas_vendidos",
       [](Database& db, const QString& a, const QString& b) { db.productos_mas_vendidos(a, b); }},
      {"productos_menos_vendidos",
       [](Database& db, const QString& a, const QString& b) { db.productos_menos_vendidos(a, b); }},
      {"servicios_mas_vendidos",
       [](Database& db, const QString& a, const QString& b) { db.servicios_mas_vendidos(a, b); }},
  };
}

// Los listados con periodo, además de los reportes: sus planes también se revisan.
std::vector<std::pair<const char*, Consulta>> listados() {
  return {
      {"historial_ventas", [](Database& db, const QString& a, const QString& b) { db.historial_ventas(a, b); }},
      {"historial_abonos", [](Database& db, const QString& a, const QString& b) { db.historial_abonos(a, b); }},
      {"listar_movimientos_caja",
       [](Database& db, const QString& a, const QString& b) { db.listar_movimientos_caja(a, b); }},
      {"listar_movimientos_inventario",
       [](Database& db, const QString& a, const QString& b) { db.listar_movimientos_inventario(a, b); }},
      {"listar_faltantes_caja",
       [](Database& db, const QString& a, const QString& b) { db.listar_faltantes_caja(a, b); }},
      {"resumen_faltantes_caja",
       [](Database& db, const QString& a, const QString& b) { db.resumen_faltantes_caja(a, b); }},
      {"listar_compras", [](Database& db, const QString& a, const QString& b) { db.listar_compras(a, b); }},
      {"listar_auditoria", [](Database& db, const QString& a, const QString& b) { db.listar_auditoria(a, b); }},
  };
}

// Gives the median, so that one slow round does not distort the result: with 15 rounds it takes
// the eighth shortest. With an even number it takes the upper of the two middle ones. At least one
// round is required, since an empty list has no middle.
double ms_de(const std::function<void()>& f, int veces) {
  std::vector<double> t;
  for (int i = 0; i < veces; ++i) {
    auto a = std::chrono::steady_clock::now();
    f();
    t.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - a).count());
  }
  std::sort(t.begin(), t.end());
  return t[t.size() / 2];
}

// The verdict is left out in quick mode, where the small history says nothing about the target.
// Missing a target is only printed and does not change the exit code.
void imprimir(const char* que, double ms, double meta) {
  std::printf("  %-52s %9.3f ms (meta ≤ %g ms)%s\n", que, ms, meta,
              rapido() ? "" : (ms <= meta ? "  cumple" : "  NO CUMPLE"));
}

// Contadores de la barra, la historia de un mes y el balance de un año (las ocho cifras seguidas).
void medir_pantallas(Database& db) {
  const int veces = rapido() ? 3 : 15;
  std::printf("\nPantallas (medianas de %d vueltas):\n", veces);
  const double antes_pedidos = ms_de(
      [&] {
        int n = 0;
        for (const Fila& p : db.listar_pedidos_especiales())
          if (p.texto(QStringLiteral("estado_pedido")) != QLatin1String("Entregado")) ++n;
        // Keeps the compiler from dropping the count, whose result nobody else uses.
        benchmark::DoNotOptimize(n);
      },
      veces);
  std::printf("  %-52s %9.3f ms\n", "órdenes abiertas contadas en C++ (como antes)", antes_pedidos);
  imprimir("órdenes abiertas, COUNT", ms_de([&] { benchmark::DoNotOptimize(db.contar_pedidos_abiertos()); }, veces), 5);
  std::printf("  %-52s %9.3f ms\n", "stock bajo contado en C++ (como antes)",
              ms_de([&] { benchmark::DoNotOptimize(db.productos_stock_bajo().size()); }, veces));
  imprimir("stock bajo, COUNT", ms_de([&] { benchmark::DoNotOptimize(db.contar_stock_bajo()); }, veces), 5);
  imprimir("historial_ventas de un mes",
           ms_de([&] { db.historial_ventas(PERIODOS[1].inicio, PERIODOS[1].fin); }, veces), 10);
  // El balance de un año: las ocho consultas sueltas (como antes) y las ocho cifras en un recorrido,
  // alternadas par por par.
  std::vector<double> sueltas, juntas, razones;
  // Each round times both ways back to back, so a change in machine load tends to affect the two
  // alike. With a single repetition ms_de returns that one time as it is.
  for (int i = 0; i < (rapido() ? 1 : 7); ++i) {
    sueltas.push_back(ms_de(
        [&] {
          for (const auto& [nombre, consulta] : consultas()) consulta(db, PERIODOS[2].inicio, PERIODOS[2].fin);
        },
        1));
    juntas.push_back(ms_de([&] { db.balance_periodo(PERIODOS[2].inicio, PERIODOS[2].fin); }, 1));
    // Taken before sorting, while both times still belong to the same round. Below 1,
    // balance_periodo is the faster one.
    razones.push_back(juntas.back() / sueltas.back());
  }
  // Each list is sorted on its own, so the median ratio need not match the ratio of the medians.
  // With separate times 100, 200, 300 and joint times 50, 60, 240, the ratios are 0.5, 0.3 and
  // 0.8: their median is 0.5, while the medians give 60 / 200 = 0.3.
  for (auto* v : {&sueltas, &juntas, &razones}) std::sort(v->begin(), v->end());
  std::printf("  %-52s %9.3f ms\n", "balance de un año, ocho consultas (como antes)", sueltas[sueltas.size() / 2]);
  imprimir("balance de un año, las ocho cifras (balance_periodo)", juntas[juntas.size() / 2], 250);
  std::printf("  %-52s %9.2f\n", "razón balance_periodo / ocho consultas (mediana)", razones[razones.size() / 2]);
}

// Iguales salvo por lo que sumar en otro orden cambia en los últimos dígitos de un real.
bool casi_iguales(const Json& a, const Json& b) {
  // One real is enough to compare with tolerance, so 5 and 5.0 count as equal. The margin is
  // relative above 1 and fixed below it: 0.002 for 2,000,000, but 1e-9 for 0.3.
  if (a.is_number_float() || b.is_number_float())
    return a.is_number() && b.is_number() &&
           std::abs(a.get<double>() - b.get<double>()) <= 1e-9 * std::max(1.0, std::abs(b.get<double>()));
  // Text, integers, booleans and nulls must match exactly.
  if (!a.is_structured()) return a == b;
  // The size check also protects the steps below: std::equal would read past the end of a shorter
  // b, and the loop over the keys of a would not notice extra keys in b.
  if (a.type() != b.type() || a.size() != b.size()) return false;
  if (a.is_array()) return std::equal(a.begin(), a.end(), b.begin(), casi_iguales);
  for (auto it = a.begin(); it != a.end(); ++it)
    if (!b.contains(it.key()) || !casi_iguales(*it, b.at(it.key()))) return false;
  return true;
}

// Las ocho cifras de balance_periodo contra las de cada consulta suelta, en día, mes y año: deben
// salir iguales (con muchas ventas el balance suma por tramos, y en los reales solo pueden cambiar los
// últimos dígitos). Devuelve cuántas difieren.
int comparar_balance(Database& db) {
  int distintas = 0;
  // Counts the mismatch and carries on, so one run shows all the figures that differ. Each side is
  // cut at 400 bytes to keep the output readable.
  auto revisar = [&](const char* que, const Json& antes, const Json& ahora) {
    if (casi_iguales(antes, ahora)) return;
    ++distintas;
    std::printf("  !! %s distinta\n     antes: %s\n     ahora: %s\n", que, antes.dump().substr(0, 400).c_str(),
                ahora.dump().substr(0, 400).c_str());
  };
  // Works for any list whose elements have a_json. The order is kept, so rankings must agree
  // position by position, ties included.
  auto lista = [](const auto& v) {
    Json j = Json::array();
    for (const auto& x : v) j.push_back(x.a_json());
    return j;
  };
  for (const Periodo& p : PERIODOS) {
    const BalancePeriodo b = db.balance_periodo(p.inicio, p.fin);
    revisar("resumen", db.resumen_periodo(p.inicio, p.fin).a_json(), b.resumen.a_json());
    revisar("ganancia por día", lista(db.ganancia_por_dia(p.inicio, p.fin)), lista(b.ganancia_por_dia));
    revisar("órdenes", db.resumen_abonos_periodo(p.inicio, p.fin).a_json(), b.abonos.a_json());
    revisar("movimientos", db.resumen_movimientos_servicios_periodo(p.inicio, p.fin).a_json(), b.movimientos.a_json());
    revisar("caja", db.resumen_caja_servicios_periodo(p.inicio, p.fin).a_json(), b.caja.a_json());
    revisar("más vendidos", lista(db.productos_mas_vendidos(p.inicio, p.fin)), lista(b.mas_vendidos));
    revisar("menos vendidos", lista(db.productos_menos_vendidos(p.inicio, p.fin)), lista(b.menos_vendidos));
    revisar("servicios", lista(db.servicios_mas_vendidos(p.inicio, p.fin)), lista(b.servicios_mas_vendidos));
  }
  std::printf("\nbalance_periodo contra las consultas sueltas (día, mes y año): %s\n",
              distintas == 0 ? "iguales" : "DISTINTAS");
  return distintas;
}

// SQLite calls this as each statement starts, with the statement in p and the caller's list in
// contexto. The expanded text carries the bound values, so it can be explained later without
// binding anything. It may come back null if memory runs out, and it must be released with
// sqlite3_free.
int traza(unsigned, void* contexto, void* p, void*) {
  auto* sentencias = static_cast<std::vector<std::string>*>(contexto);
  char* sql = sqlite3_expanded_sql(static_cast<sqlite3_stmt*>(p));
  if (sql) {
    std::string s(sql);
    // Keeps only text that begins exactly with SELECT in capitals. A query that starts with WITH
    // or with a space is not collected, and its plan is not checked.
    if (s.rfind("SELECT", 0) == 0) sentencias->push_back(s);
    sqlite3_free(sql);
  }
  return 0;
}

// Planes de las consultas de periodo, de un mes y de un año; cuenta los pasos que recorren completa
// una tabla de historia (por su nombre o por el alias que le dan las consultas).
int revisar_planes(Database& db) {
  // Matches the start of a plan step such as "SCAN ventas" or "SCAN v", including a scan that
  // walks a whole index; SEARCH steps pass. The final word boundary keeps the alias v from
  // matching "SCAN variantes". A new history table, or a new alias for one, has to be added here
  // or its scans go unnoticed.
  const std::regex recorrido(
      R"(^SCAN (ventas|venta_detalle|abonos|devoluciones|devolucion_detalle|turnos_caja|movimientos_caja|)"
      R"(movimientos_inventario|compras|compra_detalle|auditoria|v|vd|a|d|dd|r|m|t)\b)");
  int recorridos = 0;
  auto todas = consultas();
  todas.push_back(
      {"balance_periodo", [](Database& db, const QString& a, const QString& b) { db.balance_periodo(a, b); }});
  for (auto& l : listados()) todas.push_back(l);
  for (const Periodo* periodo : {&PERIODOS[1], &PERIODOS[2]}) {
    std::printf("\nPlanes de las consultas de %s (%s a %s):\n", periodo->nombre, periodo->inicio.toUtf8().constData(),
                periodo->fin.toUtf8().constData());
    for (const auto& [nombre, consulta] : todas) {
      std::vector<std::string> sentencias;
      // Tracing is on only while the query runs. That keeps the EXPLAIN statements below out of
      // the list, and leaves SQLite without a pointer to a vector that dies at the end of this
      // round.
      sqlite3_trace_v2(db.conn().crudo(), SQLITE_TRACE_STMT, traza, &sentencias);
      consulta(db, periodo->inicio, periodo->fin);
      sqlite3_trace_v2(db.conn().crudo(), 0, nullptr, nullptr);
      std::printf("\n%s\n", nombre);
      std::set<std::string> vistas;
      for (const std::string& sql : sentencias) {
        // Skips statements repeated with the same values; the same SQL with other values is
        // explained again.
        if (!vistas.insert(sql).second) continue;
        // This asks SQLite for the plan without running the query, and each row describes one step
        // in its "detail" column.
        for (const Fila& f : db.conn().consultar("EXPLAIN QUERY PLAN " + sql)) {
          const std::string paso = f.texto("detail").toStdString();
          const bool malo = std::regex_search(paso, recorrido);
          // Counts steps, not queries: one query can add several, and a scan seen for both the
          // month and the year adds two.
          recorridos += malo ? 1 : 0;
          std::printf("  %s %s\n", malo ? "!!" : "  ", paso.c_str());
        }
      }
    }
  }
  if (recorridos == 0)
    std::printf("\nNinguna consulta de periodo recorre completa una tabla de historia.\n");
  else
    std::printf("\n%d paso(s) recorren completa una tabla de historia.\n", recorridos);
  return recorridos;
}

}  // namespace

int main(int argc, char** argv) {
  // Takes the library's own options out of argv before anything else runs.
  benchmark::Initialize(&argc, argv);
  // Declared before the database so that it is destroyed after it: the file is closed first and
  // then the folder is deleted.
  QTemporaryDir dir;
  Database db(dir.filePath(QStringLiteral("bench.db")));
  auto inicio = std::chrono::steady_clock::now();
  sembrar(db);
  auto fin = std::chrono::steady_clock::now();
  std::printf("Historia sembrada en %.1f s: %lld ventas, %lld renglones, %lld abonos, %lld devoluciones, %lld turnos\n",
              std::chrono::duration<double>(fin - inicio).count(),
              static_cast<long long>(db.conn().escalar("SELECT COUNT(*) FROM ventas").entero()),
              static_cast<long long>(db.conn().escalar("SELECT COUNT(*) FROM venta_detalle").entero()),
              static_cast<long long>(db.conn().escalar("SELECT COUNT(*) FROM abonos").entero()),
              static_cast<long long>(db.conn().escalar("SELECT COUNT(*) FROM devoluciones").entero()),
              static_cast<long long>(db.conn().escalar("SELECT COUNT(*) FROM turnos_caja").entero()));
  // Shows the seeding summary before the long measurements start, even when the output goes to a
  // file or a pipe.
  std::fflush(stdout);

  for (const auto& [nombre, consulta] : consultas()) {
    for (const Periodo& p : PERIODOS) {
      // The query is copied into the lambda because the list returned by consultas() is gone by
      // the time the benchmarks run. The database and the period are captured by reference, as
      // both outlive that run. Names come out like "resumen_periodo/mes".
      benchmark::RegisterBenchmark((std::string(nombre) + "/" + p.nombre).c_str(), [&db, consulta = consulta,
                                                                                    &p](benchmark::State& st) {
        for (auto _ : st) consulta(db, p.inicio, p.fin);
      })->Unit(benchmark::kMillisecond);
    }
  }
  benchmark::RegisterBenchmark("valor_inventario", [&db](benchmark::State& st) {
    for (auto _ : st) benchmark::DoNotOptimize(db.valor_inventario());
  })->Unit(benchmark::kMillisecond);
  // A benchmark filter on the command line narrows only this part; the screens, the balance
  // comparison and the plans run regardless.
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();

  medir_pantallas(db);
  const int distintas = comparar_balance(db);
  // revisar_planes goes first in the condition so that the plans are printed even when the figures
  // differ; with the operands swapped, a mismatch would skip them.
  return revisar_planes(db) == 0 && distintas == 0 ? 0 : 1;
}
