// La página de Tickets con más ventas de las que caben en una página: trae de a una página conforme
// la vista pide más, en el mismo orden que SQL, con el pie sacado de SQL sobre toda la búsqueda y la
// ganancia con centavos, ordenada por su valor exacto.

#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include "soporte/esperar.h"

#include "nucleo/database.h"
#include "qt_ui/reportes/historial_qt.h"
#include "soporte/base_temporal.h"
#include "soporte/qt/modelos_qt.h"

namespace bruvela {
namespace {

using pruebas::BaseTemporal;

constexpr int VENTAS = 2 * ModeloPaginado::FILAS_POR_PAGINA + 57;

class TicketsPorPaginas : public ::testing::Test {
 protected:
  BaseTemporal base;

  void SetUp() override {
    Escritura w(base->conn());
    const char* metodos[] = {"Efectivo", "Tarjeta", "Transferencia", "Apartado"};
    for (int i = 0; i < VENTAS; ++i) {
      // Muchas comparten fecha (el desempate es el número) y algunas ganancias quedan en centavos.
      const double total = 20 + (i * 37) % 300;
      const double costo = (i * 53) % 200 + (i % 4) * 0.25;
      base->conn().ejecutar(
          "INSERT INTO ventas (fecha, total, costo_total, metodo_pago, cliente, empleado_usuario) "
          "VALUES (?, ?, ?, ?, ?, ?)",
          {QStringLiteral("2026-08-%1 10:00:00").arg(1 + i % 20, 2, 10, QChar('0')), total, costo, metodos[i % 4],
           QStringLiteral("Cliente %1").arg(i % 7), i % 2 ? "ana" : "beto"});
    }
    base->conn().ejecutar(
        "INSERT INTO ventas (fecha, total, costo_total, metodo_pago, cliente) "
        "VALUES ('2026-08-21 09:00:00', 40, 22.5, 'Efectivo', 'La de centavos')");
    w.confirmar();
  }

  std::vector<std::int64_t> ids_de_sql(const std::string& donde_y_orden, const std::vector<Valor>& v = {}) {
    std::vector<std::int64_t> r;
    for (const Fila& f : base->conn().consultar("SELECT id FROM ventas " + donde_y_orden, v))
      r.push_back(f.entero("id"));
    return r;
  }

  // Baja hasta el final como lo haría la vista, contando cuántas páginas pidió.
  static std::vector<std::int64_t> leer_todas(TabHistorial& t, int& paginas) {
    paginas = 1;
    while (t.modelo->canFetchMore({})) {
      const int antes = t.modelo->rowCount();
      t.modelo->fetchMore({});
      EXPECT_LE(t.modelo->rowCount() - antes, ModeloPaginado::FILAS_POR_PAGINA);
      ++paginas;
    }
    std::vector<std::int64_t> r;
    for (const Fila& f : t.modelo->filas()) r.push_back(f.entero("id"));
    return r;
  }
};

TEST_F(TicketsPorPaginas, TraeDeAUnaPaginaEnElOrdenDeSqlConElPieDeTodaLaBusqueda) {
  TabHistorial t(base.db());
  auto probadores = pruebas::probar_modelos(t);
  t.refrescar();
  EXPECT_EQ(t.modelo->rowCount(), ModeloPaginado::FILAS_POR_PAGINA);
  EXPECT_TRUE(t.modelo->canFetchMore({}));
  // El pie es de todas, no de las 200 que se ven.
  const Fila todas = *base->conn().consultar_uno("SELECT COUNT(*) AS n, SUM(total) AS s FROM ventas");
  EXPECT_EQ(t.pie->text(), QStringLiteral("%1 venta(s) · $%2")
                               .arg(todas.entero("n"))
                               .arg(formato_miles(redondear_centavos(todas.real("s")))));

  int paginas = 0;
  EXPECT_EQ(leer_todas(t, paginas), ids_de_sql("ORDER BY fecha DESC, id DESC"));
  EXPECT_EQ(paginas, 3);

  // La búsqueda va en SQL y el pie también.
  t.busqueda->setText(QStringLiteral(" tarjeta "));
  t.refrescar();
  const auto tarjeta = ids_de_sql("WHERE metodo_pago LIKE '%tarjeta%' ORDER BY fecha DESC, id DESC");
  EXPECT_EQ(leer_todas(t, paginas), tarjeta);
  EXPECT_TRUE(t.pie->text().startsWith(QStringLiteral("%1 venta(s)").arg(tarjeta.size())));
}

// Bajar mientras se teclea otra búsqueda (antes de la pausa) sigue con la búsqueda ya leída: el cursor
// de la página anterior no sirve para el filtro nuevo.
TEST_F(TicketsPorPaginas, BajarAntesDeLaPausaSigueConLaBusquedaLeida) {
  TabHistorial t(base.db());
  auto probadores = pruebas::probar_modelos(t);
  t.refrescar();
  t.busqueda->setText(QStringLiteral("tarjeta"));
  ASSERT_TRUE(t.pausa_busqueda.isActive());
  int paginas = 0;
  EXPECT_EQ(leer_todas(t, paginas), ids_de_sql("ORDER BY fecha DESC, id DESC"));
  EXPECT_EQ(paginas, 3);
  t.refrescar();
  EXPECT_EQ(leer_todas(t, paginas), ids_de_sql("WHERE metodo_pago LIKE '%tarjeta%' ORDER BY fecha DESC, id DESC"));
}

TEST_F(TicketsPorPaginas, OrdenarPorUnaColumnaOrdenaEnSqlSobreTodas) {
  TabHistorial t(base.db());
  auto probadores = pruebas::probar_modelos(t);
  t.refrescar();
  struct Caso {
    int columna;
    Qt::SortOrder sentido;
    std::string orden;
  };
  for (const Caso& c : {
           Caso{0, Qt::AscendingOrder, "ORDER BY id ASC"},
           Caso{5, Qt::DescendingOrder, "ORDER BY total DESC, id DESC"},
           Caso{6, Qt::AscendingOrder, "ORDER BY total - costo_total ASC, id ASC"},
           Caso{6, Qt::DescendingOrder, "ORDER BY total - costo_total DESC, id DESC"},
           Caso{2, Qt::AscendingOrder, "ORDER BY lower(COALESCE(cliente, '')) ASC, id ASC"},
       }) {
    t.tabla->sortByColumn(c.columna, c.sentido);
    int paginas = 0;
    EXPECT_EQ(leer_todas(t, paginas), ids_de_sql(c.orden)) << c.orden;
  }
}

TEST_F(TicketsPorPaginas, LaGananciaLlevaCentavosYSeOrdenaPorSuValorExacto) {
  TabHistorial t(base.db());
  t.busqueda->setText(QStringLiteral("de centavos"));
  t.refrescar();
  ASSERT_EQ(t.modelo->rowCount(), 1);
  const QAbstractItemModel& m = *t.modelo;
  EXPECT_EQ(m.data(m.index(0, 5)).toString(), QStringLiteral("$40.00"));
  EXPECT_EQ(m.data(m.index(0, 6)).toString(), QStringLiteral("$17.50"));

  // $17.50 va después de $17.25 y antes de $17.75, que redondeadas a pesos serían iguales.
  t.busqueda->clear();
  base->conn().ejecutar(
      "INSERT INTO ventas (fecha, total, costo_total, metodo_pago, cliente) VALUES "
      "('2026-08-22 09:00:00', 40, 22.75, 'Efectivo', 'Menos'), ('2026-08-22 09:00:00', 40, 22.25, 'Efectivo', 'Más')");
  t.refrescar();
  t.tabla->sortByColumn(6, Qt::AscendingOrder);
  while (t.modelo->canFetchMore({})) t.modelo->fetchMore({});
  std::vector<QString> alrededor;
  for (const Fila& f : t.modelo->filas()) {
    const double g = f.real("total") - f.real("costo_total");
    if (g > 17 && g < 18) alrededor.push_back(f.texto("cliente"));
  }
  EXPECT_EQ(alrededor, (std::vector<QString>{"Menos", "La de centavos", "Más"}));
}

TEST_F(TicketsPorPaginas, LaBusquedaEsperaAQueSeDejeDeTeclear) {
  TabHistorial t(base.db());
  t.refrescar();
  QTest::keyClicks(t.busqueda, QStringLiteral("centavos"));
  // Cada tecla solo vuelve a empezar la espera: todavía nada se buscó.
  EXPECT_EQ(t.modelo->rowCount(), ModeloPaginado::FILAS_POR_PAGINA);
  EXPECT_TRUE(pruebas::esperar([&] { return t.modelo->rowCount() == 1; }));
  EXPECT_EQ(t.pie->text(), QStringLiteral("1 venta(s) · $40.00"));
}

}  // namespace
}  // namespace bruvela
