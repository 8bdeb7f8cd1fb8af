// Los límites de periodo significan lo mismo en todas las áreas del almacén: fecha de calendario,
// los dos inclusive, y un límite ausente, vacío o en blanco no limita.

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>

#include "nucleo/database.h"
#include "reportes_siembra.h"
#include "soporte/base_temporal.h"

using namespace bruvela;
using bruvela::pruebas::BaseTemporal;
using bruvela::pruebas::Siembra;

namespace {

using Limite = std::optional<QString>;

// Un momento por borde: el último segundo del 24, el primero y el último del 25, el primero del 26.
const char* const MOMENTOS[] = {"2026-08-24 23:59:59", "2026-08-25 00:00:00", "2026-08-25 23:59:59",
                                "2026-08-26 00:00:00"};

// Cada área cuenta lo que su listado o su suma deja pasar.
struct Area {
  const char* nombre;
  // Turns the result of each area into the number of seeded moments it let through, so that very
  // different methods can share one table of expected counts.
  std::function<long long(Database&, const Limite&, const Limite&)> contar;
};

// The list is built once, on first use. Each entry relies on SetUp leaving exactly one matching
// row per moment, so a new area needs its own row there.
const std::vector<Area>& areas() {
  static const std::vector<Area> a = {
      {"historial_ventas", [](Database& db, const Limite& i,
                              const Limite& f) { return static_cast<long long>(db.historial_ventas(i, f).size()); }},
      {"listar_pedidos_especiales (entrega)",
       [](Database& db, const Limite& i, const Limite& f) {
         // The first argument is the state, left open here; the limits apply to the delivery date,
         // which SetUp makes equal to the sale date.
         return static_cast<long long>(db.listar_pedidos_especiales(std::nullopt, i, f).size());
       }},
      {"historial_abonos", [](Database& db, const Limite& i,
                              const Limite& f) { return static_cast<long long>(db.historial_abonos(i, f).size()); }},
      {"listar_movimientos_caja",
       [](Database& db, const Limite& i, const Limite& f) {
         return static_cast<long long>(db.listar_movimientos_caja(i, f).size());
       }},
      {"saldo_movimientos_caja",
       [](Database& db, const Limite& i, const Limite& f) {
         // Each moment brings in 10, so a sum of 20 means two moments.
         return static_cast<long long>(db.saldo_movimientos_caja(i, f).entradas / 10);
       }},
      {"listar_faltantes_caja",
       [](Database& db, const Limite& i, const Limite& f) {
         return static_cast<long long>(db.listar_faltantes_caja(i, f).size());
       }},
      {"resumen_faltantes_caja",
       [](Database& db, const Limite& i, const Limite& f) { return db.resumen_faltantes_caja(i, f).faltantes_num; }},
      {"listar_movimientos_inventario",
       [](Database& db, const Limite& i, const Limite& f) {
         return static_cast<long long>(db.listar_movimientos_inventario(i, f).size());
       }},
      {"listar_compras", [](Database& db, const Limite& i,
                            const Limite& f) { return static_cast<long long>(db.listar_compras(i, f).size()); }},
      {"listar_auditoria", [](Database& db, const Limite& i,
                              const Limite& f) { return static_cast<long long>(db.listar_auditoria(i, f).size()); }},
      {"listar_cobros_terminal",
       [](Database& db, const Limite& i, const Limite& f) {
         return static_cast<long long>(db.listar_cobros_terminal(i, f).size());
       }},
      {"listar_cfdis", [](Database& db, const Limite& i,
                          const Limite& f) { return static_cast<long long>(db.listar_cfdis(i, f).size()); }},
      {"resumen_periodo",
       [](Database& db, const Limite& i, const Limite& f) { return db.resumen_periodo(i, f).num_ventas; }},
      {"resumen_abonos_periodo",
       [](Database& db, const Limite& i, const Limite& f) {
         return db.resumen_abonos_periodo(i, f).num_ventas_abono_apartado;
       }},
      {"resumen_movimientos_servicios_periodo",
       [](Database& db, const Limite& i, const Limite& f) {
         return db.resumen_movimientos_servicios_periodo(i, f).entradas_num;
       }},
      {"resumen_caja_servicios_periodo",
       [](Database& db, const Limite& i, const Limite& f) {
         // The same conversion as for the cash balance: 10 of cash income per moment.
         return static_cast<long long>(db.resumen_caja_servicios_periodo(i, f).caja_entradas / 10);
       }},
      {"productos_mas_vendidos",
       [](Database& db, const Limite& i, const Limite& f) {
         // All the sales are of one product, one unit each, so the quantity of the first row
         // equals the number of sales. A period without sales gives no rows, and front() on an
         // empty list is undefined.
         auto r = db.productos_mas_vendidos(i, f);
         return r.empty() ? 0LL : static_cast<long long>(r.front().cantidad_total);
       }},
  };
  return a;
}

// Seeds the same four moments in every table that the areas read. Each test gets a new fixture,
// and the database member is already built when SetUp runs.
class Periodos : public ::testing::Test {
 protected:
  void SetUp() override {
    Siembra s{base.db()};
    const auto producto = s.producto(QStringLiteral("Cloro"));
    // One product and one variant serve all the sales and stock movements, which keeps the
    // best-seller result to a single row.
    const auto variante = s.variante(producto, QStringLiteral("750"));
    base->conn().ejecutar("INSERT INTO clientes (nombre, telefono) VALUES ('Rosa', '')");
    const auto cliente = base->conn().ultimo_id();
    base->conn().ejecutar("INSERT INTO proveedores (nombre) VALUES ('Químicos del Norte')");
    const auto proveedor = base->conn().ultimo_id();
    // One pass per moment, with every row dated at that same instant. A limit that works
    // differently in one area then shows up as a different count.
    for (const char* m : MOMENTOS) {
      const QString momento = QString::fromLatin1(m);
      // Una orden de lavado con anticipo, fechada y por entregar en el mismo momento.
      const auto venta = s.venta(momento, 100, 40, METODO_PEDIDO, 30);
      // The delivery date is set to the sale's moment so that the listing by delivery and the
      // listings by sale date expect the same counts.
      base->conn().ejecutar("UPDATE ventas SET fecha_entrega = ?, cliente_id = ? WHERE id = ?",
                            {momento, cliente, venta});
      s.renglon(venta, variante, QStringLiteral("Cloro"), 1, 100, 40);
      s.movimiento_caja(momento, QStringLiteral("ENTRADA"), 10);
      // The negative difference is what makes the shift count as a shortage in the two areas that
      // look for them.
      s.turno(momento, momento, -5);
      s.movimiento_inventario(momento, variante, QStringLiteral("ENTRADA"), 2);
      base->conn().ejecutar(
          "INSERT INTO compras (fecha, proveedor_id, nombre_proveedor, total) VALUES (?, ?, 'Químicos del Norte', 50)",
          {momento, proveedor});
      base->conn().ejecutar("INSERT INTO auditoria (fecha, accion) VALUES (?, 'EDITAR_PRODUCTO')", {momento});
      base->conn().ejecutar(
          "INSERT INTO cobros_terminal (venta_id, fecha, estado, proveedor, monto) VALUES (?, ?, 'aprobado', 'mp', 70)",
          {venta, momento});
      base->conn().ejecutar(
          "INSERT INTO cfdis (venta_id, fecha, estado, receptor_rfc, receptor_nombre, total) "
          "VALUES (?, ?, 'timbrada', 'XAXX010101000', 'Rosa', 100)",
          {venta, momento});
    }
  }

  // The clock stands after the last seeded moment, so none of the rows lies in the future.
  BaseTemporal base{QStringLiteral("2026-08-27 12:00:00")};
};

TEST_F(Periodos, LosLimitesSignificanLoMismoEnCadaArea) {
  struct Caso {
    const char* nombre;
    Limite inicio, fin;
    long long esperados;
  };
  // Counts follow from the four moments: from the 25th to the 25th takes in 00:00:00 and 23:59:59,
  // so 2. The case with hours would give 0 if they counted, as 12:00 is later than 08:00; cut to
  // the date, it also gives 2. A start later than the end gives an empty result, not an error.
  const Caso casos[] = {
      {"sin límites", std::nullopt, std::nullopt, 4},
      {"límites vacíos", QString(""), QString(""), 4},
      {"límites en blanco", QStringLiteral("   "), QStringLiteral(" "), 4},
      {"un solo día, ambos extremos incluidos", QStringLiteral("2026-08-25"), QStringLiteral("2026-08-25"), 2},
      {"solo desde", QStringLiteral("2026-08-25"), std::nullopt, 3},
      {"desde, con fin vacío", QStringLiteral("2026-08-25"), QString(""), 3},
      {"solo hasta", std::nullopt, QStringLiteral("2026-08-25"), 3},
      {"hasta, con inicio vacío", QString(""), QStringLiteral("2026-08-24"), 1},
      {"la hora del límite no cuenta", QStringLiteral("2026-08-25 12:00:00"), QStringLiteral("2026-08-25 08:00"), 2},
      {"espacios alrededor", QStringLiteral(" 2026-08-26 "), std::nullopt, 1},
      {"inicio después del fin", QStringLiteral("2026-08-26"), QStringLiteral("2026-08-24"), 0},
      {"fuera de todo", QStringLiteral("2026-09-01"), std::nullopt, 0},
      // Un fin que no es un día real se compara como texto: todo agosto.
      {"fin en un día que no existe", std::nullopt, QStringLiteral("2026-08-99"), 4},
  };
  // The areas are only read here, so a single seeding serves all the combinations.
  for (const Area& a : areas()) {
    for (const Caso& c : casos) {
      // Names the area and the case in any failure, since the assertion itself shows only two
      // numbers.
      SCOPED_TRACE(std::string(a.nombre) + ": " + c.nombre);
      EXPECT_EQ(a.contar(base.db(), c.inicio, c.fin), c.esperados);
    }
  }
}

TEST_F(Periodos, GananciaPorDiaLlenaElPeriodoDado) {
  // Los límites dan también los días de la gráfica; vacíos, los días con ventas.
  auto dias = [&](const Limite& i, const Limite& f) {
    QStringList r;
    // Joins the day and its number of sales in one text, so a single comparison checks the days,
    // their order and their counts.
    for (const auto& g : base->ganancia_por_dia(i, f)) r << g.dia + QLatin1Char('=') + QString::number(g.num_ventas);
    return r;
  };
  // The 27th has no sales but lies inside the given period, so it appears with 0 instead of being
  // left out.
  EXPECT_EQ(dias(QStringLiteral("2026-08-25"), QStringLiteral("2026-08-27")),
            (QStringList{"2026-08-25=2", "2026-08-26=1", "2026-08-27=0"}));
  // With empty limits there is no period to fill, and the list runs from the first day with sales
  // to the last.
  EXPECT_EQ(dias(QString(""), QString("")), (QStringList{"2026-08-24=1", "2026-08-25=2", "2026-08-26=1"}));
}

}  // namespace
