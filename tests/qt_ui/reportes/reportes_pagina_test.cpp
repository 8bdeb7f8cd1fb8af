// La página de reportes y balance: el periodo de hoy al abrir, "Ver todo", una fecha que vuelve a
// poner el filtro, los turnos que cuadran o no, una lectura fallida que deja lo de antes y sus
// dos reportes.

#include <gtest/gtest.h>

#include "soporte/qt/impresion_qt.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>

#include "../pedidos/pedidos_siembra.h"
#include "nucleo/claves_config.h"
#include "nucleo/database.h"
#include "nucleo/metodos_pago.h"
#include "qt_ui/kit/dialogos_qt.h"
#include "qt_ui/kit/estilos_qt.h"
#include "qt_ui/kit/registro_paginas_qt.h"
#include "qt_ui/pedidos/historial_pagos_qt.h"
#include "qt_ui/pedidos/pedidos_qt.h"
#include "qt_ui/reportes/reporte_salida_qt.h"
#include "qt_ui/reportes/reportes_qt.h"
#include "reportes/reporte_balance.h"
#include "reportes/reporte_tablas.h"
#include "soporte/base_temporal.h"
#include "soporte/esperar.h"
#include "soporte/qt/guion_qt.h"
#include "soporte/qt/modelos_qt.h"

namespace bruvela {
namespace {

using pruebas::BaseTemporal;
using pruebas::boton;
using pruebas::texto_celda;

// Quantity is one, so the line's price and cost are also the sale's: vender(db, 43, 20) leaves 43
// of income against 20 of cost. The same amount is passed again after the line as the sale's own
// total, so both have to change together.
std::int64_t vender(Database& db, double total, double costo, const QString& metodo = METODO_EFECTIVO,
                    const QString& nombre = QStringLiteral("Lavado")) {
  RenglonCarrito r{.nombre = nombre, .cantidad = 1, .precio_unitario = total, .costo_unitario = costo};
  return db.registrar_venta({r}, metodo, std::nullopt, total, QStringLiteral("caja1"),
                            OpcionesVenta{.precios_fijos = true});
}

// Writes the row straight into the table so a test can choose its dates and amounts, without going
// through an opening and a closing. A missing optional is stored as NULL, and a NULL closing date
// is what the page shows as an open shift.
void turno(Database& db, const QString& abre, std::optional<double> esperado, std::optional<double> contado,
           const std::optional<QString>& cierre) {
  // The bound values follow the column order: opening, closing, expected, counted. The user and
  // the opening amount of 500 are the same for every row.
  db.conn().ejecutar(
      "INSERT INTO turnos_caja (empleado_usuario, fecha_apertura, monto_apertura, fecha_cierre, monto_esperado, "
      "monto_contado) VALUES ('caja1', ?, 500, ?, ?, ?)",
      {abre, cierre ? Valor(*cierre) : Valor(), esperado ? Valor(*esperado) : Valor(),
       contado ? Valor(*contado) : Valor()});
}

// Las cifras llegan del trabajador: se espera a que termine de calcular.
void al_dia(TabReportes& p) {
  // Call it after each refresh, click or date change, because until the worker finishes the labels
  // and rows may still be the earlier ones. Running out of the 20 seconds is reported as a failure
  // but does not stop the test, so the checks that follow still run.
  EXPECT_TRUE(pruebas::esperar([&] { return !p.calculando(); }, 20000));
}

// El texto de la cifra tal como se lee (sus espacios que no parten, como espacios).
QString cifra(const TabReportes& p, const char* clave) {
  // at() throws on a key the page does not have, so a renamed figure fails loudly instead of being
  // compared as blank text.
  return p.etiquetas.at(QString::fromLatin1(clave))->text().replace(QChar(0x00A0), QLatin1Char(' '));
}

// Three sales over two days tell the ranges apart: today holds the 420 sale and the order of 100,
// the previous day holds the 43 sale. The counts therefore go 2, then 3 with everything, 3 from
// the 24th, and 0 with the dates reversed.
TEST(PaginaReportes, AlAbrirMuestraHoyYVerTodoMuestraTodo) {
  BaseTemporal base("2026-08-24 12:00:00");
  vender(base.db(), 43, 20);
  // The clock moves between the two sales, so each is dated on its own day. The page is built
  // after this, which is why it opens on the 25th.
  base.fijar_hora("2026-08-25 10:00:00");
  vender(base.db(), 420, 300, METODO_TARJETA);
  pruebas::sembrar_orden(base.db(), {.total = 100, .anticipo = 50});

  TabReportes p(base.db());
  const auto probadores = pruebas::probar_modelos(p);
  p.refrescar();
  al_dia(p);
  EXPECT_TRUE(p.filtrar->isChecked());
  EXPECT_EQ(p.desde->date(), QDate(2026, 8, 25));
  EXPECT_EQ(p.hasta->date(), QDate(2026, 8, 25));
  // The range is a pair of ISO dates with both ends included, so a single day has the same date
  // twice.
  EXPECT_EQ(p.rango(), (std::pair<std::optional<QString>, std::optional<QString>>{"2026-08-25", "2026-08-25"}));
  EXPECT_EQ(p.periodo_texto(), "Del 2026-08-25 al 2026-08-25");
  EXPECT_EQ(cifra(p, "num_ventas"), "No. de ventas: 2");
  EXPECT_EQ(p.modelo_ventas->rowCount(), 2);
  EXPECT_EQ(cifra(p, "turno"), "Turnos abiertos: no");
  // La orden de lavado se lee con su nombre de pantalla.
  QStringList pagos;
  // Column 3 is the payment method. The rows are gathered into a list so the check does not depend
  // on their order.
  for (int i = 0; i < p.modelo_ventas->rowCount(); ++i) pagos << p.modelo_ventas->index(i, 3).data().toString();
  EXPECT_TRUE(pagos.contains("Orden de lavado")) << pagos.join(", ").toStdString();

  boton(p, "Ver todo")->click();
  al_dia(p);
  EXPECT_FALSE(p.filtrar->isChecked());
  EXPECT_EQ(p.periodo_texto(), "Todo el historial");
  // With the filter off both ends are empty optionals, not some very early and very late date.
  EXPECT_EQ(p.rango(), (std::pair<std::optional<QString>, std::optional<QString>>{}));
  EXPECT_EQ(cifra(p, "num_ventas"), "No. de ventas: 3");
  // This one stops the test, because the reads below ask for rows 0 to 2.
  ASSERT_EQ(p.modelo_ventas->rowCount(), 3);

  // Por "Total", $43.00 antes que $420.00: el orden es el del número.
  p.tabla_ventas->sortByColumn(4, Qt::AscendingOrder);
  // Sorted as text these would come out as $100.00, $420.00, $43.00, since "1" and "4" are
  // compared before the length counts. Only a numeric order gives 43, 100, 420.
  QStringList totales;
  for (int i = 0; i < 3; ++i) totales << p.modelo_ventas->index(i, 4).data().toString();
  EXPECT_EQ(totales, (QStringList{"$43.00", "$100.00", "$420.00"}));

  // Cambiar una fecha vuelve a poner el filtro.
  p.desde->setDate(QDate(2026, 8, 24));
  al_dia(p);
  EXPECT_TRUE(p.filtrar->isChecked());
  EXPECT_EQ(p.periodo_texto(), "Del 2026-08-24 al 2026-08-25");
  EXPECT_EQ(cifra(p, "num_ventas"), "No. de ventas: 3");
  p.desde->setDate(QDate(2026, 8, 26));  // "desde" después de "hasta": periodo vacío
  al_dia(p);
  EXPECT_EQ(cifra(p, "num_ventas"), "No. de ventas: 0");
  EXPECT_EQ(p.modelo_ventas->rowCount(), 0);
}

// Five shifts cover the outcomes: exact, short, a difference under a cent, over, and still open.
// They are inserted oldest first and expected newest first, so the row order is checked as well.
TEST(PaginaReportes, TurnosQueCuadranYQueNo) {
  BaseTemporal base;
  turno(base.db(), "2026-08-21 08:00:00", 1000, 1000, "2026-08-21 20:00:00");
  turno(base.db(), "2026-08-22 08:00:00", 1000, 980, "2026-08-22 20:00:00");
  // The difference is 0.004, less than half a cent. It has to read as balanced and show $1,000.00,
  // so a plain comparison of the two doubles would break this row.
  turno(base.db(), "2026-08-23 08:00:00", 1000, 999.996, "2026-08-23 20:00:00");
  turno(base.db(), "2026-08-24 08:00:00", 1000, 1012.5, "2026-08-24 20:00:00");
  // No closing, expected or counted amount: this is the row that turns the figure to "Turnos
  // abiertos: sí" and shows dashes instead of amounts.
  turno(base.db(), "2026-08-25 08:00:00", std::nullopt, std::nullopt, std::nullopt);
  for (bool oscuro : {false, true}) {
    SCOPED_TRACE(oscuro ? "oscuro" : "claro");
    // The theme is given when the page is built, so each pass creates its own page over the same
    // shifts.
    TabReportes p(base.db(), {}, oscuro);
    p.refrescar();
    al_dia(p);
    EXPECT_EQ(cifra(p, "turno"), "Turnos abiertos: sí");
    const ModeloTabla& m = *p.modelo_turnos;
    ASSERT_EQ(m.rowCount(), 5);
    struct Esperado {
      QString apertura, cierre, contado, diferencia, fondo;
    };
    // The highlight has one value per theme. It is expected on the shifts that ended over or
    // short, not on the balanced ones or the open one.
    const QString rosa = oscuro ? FONDO_DESCUADRE_OSCURO : FONDO_DESCUADRE;
    const std::vector<Esperado> esperados{
        {"2026-08-25 08:00:00", "abierto", "—", "—", ""},
        {"2026-08-24 08:00:00", "2026-08-24 20:00:00", "$1,012.50", "sobraron $12.50", rosa},
        {"2026-08-23 08:00:00", "2026-08-23 20:00:00", "$1,000.00", "cuadró", ""},
        {"2026-08-22 08:00:00", "2026-08-22 20:00:00", "$980.00", "faltaron $20.00", rosa},
        {"2026-08-21 08:00:00", "2026-08-21 20:00:00", "$1,000.00", "cuadró", ""},
    };
    // Columns 1, 3, 5 and 6 are opening, closing, counted and difference. The background is looked
    // at in column 0 only, and the expected colour is lowered because the comparison is between
    // strings.
    for (int i = 0; i < 5; ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(texto_celda(m, i, 1), esperados[i].apertura);
      EXPECT_EQ(texto_celda(m, i, 3), esperados[i].cierre);
      EXPECT_EQ(texto_celda(m, i, 5), esperados[i].contado);
      EXPECT_EQ(texto_celda(m, i, 6), esperados[i].diferencia);
      EXPECT_EQ(pruebas::color_celda(m, i, 0, Qt::BackgroundRole), esperados[i].fondo.toLower());
    }
  }
}

// Checks that a reading is applied whole or not at all. The shift table is replaced by a view
// without its columns, the refresh fails, and then the table is put back to see that the page
// recovers.
TEST(PaginaReportes, UnaLecturaQueFallaDejaLoQueSeVeia) {
  BaseTemporal base;
  vender(base.db(), 150, 100);
  TabReportes p(base.db());
  p.refrescar();
  al_dia(p);
  ASSERT_EQ(cifra(p, "ingresos"), "Ingresos: $150.00");
  ASSERT_EQ(p.modelo_ventas->rowCount(), 1);

  // This sale is added before the breakage on purpose. If the page applied the part that could
  // still be read, it would show $200.00 and two rows instead of $150.00 and one.
  vender(base.db(), 50, 10);
  // La última lectura falla: ni las cifras ya leídas ni las tablas cambian.
  // En su lugar queda algo que no es la tabla de turnos (la conexión del trabajador no la vuelve a crear).
  base->conn().ejecutar_guion(
      "ALTER TABLE turnos_caja RENAME TO turnos_guardados; CREATE VIEW turnos_caja AS SELECT 1 AS x");
  // Captures the error dialog so the test can inspect it. It is created after the first good
  // reading, so its message list holds what comes from the failed one.
  Silenciar s;
  p.refrescar();
  al_dia(p);
  ASSERT_EQ(s.mensajes().size(), 1u);
  EXPECT_EQ(s.mensajes()[0].tipo, TIPO_ERROR);
  EXPECT_EQ(s.mensajes()[0].titulo, "No se pudo leer el balance");
  EXPECT_FALSE(s.mensajes()[0].texto.isEmpty());
  EXPECT_EQ(cifra(p, "ingresos"), "Ingresos: $150.00");
  // The stored figures are checked besides the label, since a page could keep the old text and
  // still have replaced the values behind it.
  EXPECT_EQ(p.cifras().at("num_ventas"), "1");
  EXPECT_EQ(p.modelo_ventas->rowCount(), 1);

  // The view has to go first, because the table cannot take its name back while the view holds it.
  base->conn().ejecutar_guion("DROP VIEW turnos_caja; ALTER TABLE turnos_guardados RENAME TO turnos_caja");
  p.refrescar();
  al_dia(p);
  EXPECT_EQ(cifra(p, "ingresos"), "Ingresos: $200.00");
  EXPECT_EQ(p.modelo_ventas->rowCount(), 2);
}

// The three cases give profits of 0, -30 and 60. Zero counts as good, so the limit is "below zero"
// and not "zero or less".
TEST(PaginaReportes, GananciaFinalVerdeDesdeCeroYRojaBajoCero) {
  struct Caso {
    double total, costo;
    QString color;
  };
  for (const Caso& c : {Caso{100, 100, EXITO}, Caso{100, 130, PELIGRO}, Caso{100, 40, EXITO}}) {
    // A new database for each case, because with a shared one the profits would add up and the
    // second case would no longer stand alone.
    BaseTemporal base;
    vender(base.db(), c.total, c.costo);
    TabReportes p(base.db());
    p.refrescar();
    al_dia(p);
    EXPECT_TRUE(p.etiquetas.at("ganancia")->styleSheet().contains("color: " + c.color))
        << c.costo << " " << p.etiquetas.at("ganancia")->styleSheet().toStdString();
  }
}

TEST(PaginaReportes, NombreConVariante) {
  // An empty optional becomes a NULL value, which lets the cases tell a NULL column from one with
  // blank text.
  auto fila = [](std::optional<QString> nombre, std::optional<QString> tamano, std::optional<QString> sabor) {
    Fila f;
    f.poner("nombre_producto", nombre ? Valor(*nombre) : Valor());
    f.poner("tamano", tamano ? Valor(*tamano) : Valor());
    f.poner("sabor", sabor ? Valor(*sabor) : Valor());
    return f;
  };
  EXPECT_EQ(nombre_con_variante(fila("Suavitel", "850 ml", "Primavera")), "Suavitel (850 ml / Primavera)");
  EXPECT_EQ(nombre_con_variante(fila("Suavitel", std::nullopt, "Primavera")), "Suavitel (Primavera)");
  // Blank size and NULL flavour both count as absent, so no empty parentheses are left after the
  // name.
  EXPECT_EQ(nombre_con_variante(fila("Ariel", "", std::nullopt)), "Ariel");
  EXPECT_EQ(nombre_con_variante(fila(std::nullopt, "1 kg", std::nullopt)), "— (1 kg)");
}

// Lo que la vista previa recibió.
struct Vista {
  // Filled in by anotar_vista while the preview is open, and read by the test once the dialog has
  // closed.
  QString nombre;
  QImage imagen;
};
// The handler keeps a reference to v, so the Vista has to outlive the Silenciar that holds the
// handler. The tests declare Vista first, and locals are destroyed in reverse order.
Silenciar::Manejador anotar_vista(Vista& v) {
  return [&v](QDialog& d) {
    // The cast is to a reference, so any other kind of dialog throws std::bad_cast instead of
    // passing unnoticed.
    auto& r = dynamic_cast<DialogoReporte&>(d);
    v.nombre = r.nombre_sugerido();
    v.imagen = r.imagen();
    return int(QDialog::Rejected);
  };
}

// The test never calls refrescar(), so the exports have to work without a reading being asked for
// first. Each export runs in its own block with its own Silenciar, which keeps their messages and
// handlers apart.
TEST(PaginaReportes, ExportarBalanceYVentas) {
  BaseTemporal base;
  vender(base.db(), 150, 100);
  pruebas::sembrar_orden(base.db(), {.total = 250, .anticipo = 100});
  TabReportes p(base.db());
  {
    Vista v;
    Silenciar s;
    s.con_dialogo(anotar_vista(v));
    boton(p, "📄 Exportar balance")->click();
    EXPECT_TRUE(s.mensajes().empty());
    // The name carries a date and a time, as in reporte_20260825_1742.pdf. Matching eight and four
    // digits avoids tying the test to a given minute.
    EXPECT_TRUE(QRegularExpression(R"(^reporte_\d{8}_\d{4}\.pdf$)").match(v.nombre).hasMatch())
        << v.nombre.toStdString();
    EXPECT_EQ(v.imagen.width(), ANCHO_REPORTE_BALANCE);
  }
  {
    Vista v;
    Silenciar s;
    s.con_dialogo(anotar_vista(v));
    boton(p, "📄 Exportar ventas")->click();
    EXPECT_TRUE(s.mensajes().empty());
    EXPECT_TRUE(QRegularExpression(R"(^historial_ventas_\d{8}_\d{4}\.pdf$)").match(v.nombre).hasMatch());
    EXPECT_EQ(v.imagen.width(), ANCHO_REPORTE_TABLA);
  }
  // Una caja inicial que no es número no arma el balance ni abre la vista previa.
  base->set_config(CLAVE_MONTO_CAJA_INICIAL, "quinientos");
  // No handler is set here, as no preview is expected. The message must quote the bad text so the
  // user can find which setting to correct.
  Silenciar s;
  boton(p, "📄 Exportar balance")->click();
  EXPECT_TRUE(s.dialogos().isEmpty());
  ASSERT_EQ(s.mensajes().size(), 1u);
  EXPECT_EQ(s.mensajes()[0].titulo, "No se pudo armar el reporte");
  EXPECT_TRUE(s.mensajes()[0].texto.contains("quinientos"));
}

TEST(PaginaReportes, SeAnotaEnElRiel) {
  const EntradaPagina* e = pagina_registrada("reportes");
  // Stops the test when the page is not registered, since the pointer is dereferenced right after.
  ASSERT_NE(e, nullptr);
  EXPECT_TRUE(e->fabrica);
  EXPECT_EQ(e->etiqueta, "📊 Reportes / Balance");
  EXPECT_EQ(e->grupo, "administracion");
  EXPECT_EQ(e->permiso, std::optional<QString>("ver_reportes"));
}

// ----- Los botones de exportar de las órdenes -----

TEST(ExportarOrdenes, TableroYHistorialAbrenLaVistaPreviaConSuNombre) {
  BaseTemporal base;
  pruebas::sembrar_orden(base.db(), {.cliente = "Ana López", .total = 250, .anticipo = 100});
  pruebas::sembrar_orden(base.db(), {.cliente = "Bruno Díaz", .total = 80, .anticipo = 80});
  {
    DialogoPedidosEspeciales tablero(nullptr, base.db());
    Vista v;
    Silenciar s;
    s.con_dialogo(anotar_vista(v));
    boton(tablero, "📄 Exportar")->click();
    EXPECT_TRUE(s.mensajes().empty());
    EXPECT_TRUE(QRegularExpression(R"(^pedidos_\d{8}_\d{4}\.pdf$)").match(v.nombre).hasMatch());
    EXPECT_EQ(v.imagen.width(), ANCHO_REPORTE_TABLA);
  }
  {
    DialogoHistorialPagosGlobal historial(nullptr, base.db());
    Vista v;
    Silenciar s;
    s.con_dialogo(anotar_vista(v));
    boton(historial, "📄 Exportar")->click();
    EXPECT_TRUE(s.mensajes().empty());
    EXPECT_TRUE(QRegularExpression(R"(^historial_pagos_\d{8}_\d{4}\.pdf$)").match(v.nombre).hasMatch());
    EXPECT_FALSE(v.imagen.isNull());
  }
}

}  // namespace
}  // namespace bruvela

namespace bruvela {
namespace {

// The first half repeats the same request during a reading and expects one reading in total. The
// second half changes the period during a reading and expects just one more, for the last period
// chosen.
TEST(PaginaReportes, PedirloDosVecesMientrasCalculaLoCalculaUnaVez) {
  BaseTemporal base;
  vender(base.db(), 150, 100);
  TabReportes p(base.db());
  p.refrescar();
  // Ocupada al instante, sin esperar a nada.
  EXPECT_TRUE(p.calculando());
  // Checked right after refrescar() without running the event loop, so the busy state has to be
  // set inside the call itself. The export buttons depend on it.
  EXPECT_FALSE(p.aviso_calculando->text().isEmpty());
  EXPECT_FALSE(boton(p, "📄 Exportar balance")->isEnabled());
  p.refrescar();
  p.refrescar();
  al_dia(p);
  EXPECT_EQ(p.lecturas_pedidas(), 1);
  EXPECT_TRUE(p.aviso_calculando->text().isEmpty());
  EXPECT_TRUE(boton(p, "📄 Exportar balance")->isEnabled());
  EXPECT_EQ(cifra(p, "ingresos"), "Ingresos: $150.00");

  // Otros periodos mientras calcula: solo el último se calcula después, una vez.
  p.refrescar();
  // The count stands at 1 and the refresh makes it 2. August 1st is replaced by July 1st while
  // that reading runs, so the total ends at 3, and a 4 would mean the middle period was also
  // calculated.
  p.desde->setDate(QDate(2026, 8, 1));
  p.desde->setDate(QDate(2026, 7, 1));
  // Both conditions are needed: being idle alone could be true between the second reading and the
  // third.
  EXPECT_TRUE(pruebas::esperar([&] { return !p.calculando() && p.lecturas_pedidas() == 3; }, 20000));
  al_dia(p);
  EXPECT_EQ(p.lecturas_pedidas(), 3);
  EXPECT_EQ(p.periodo_texto(), "Del 2026-07-01 al 2026-08-25");
  EXPECT_EQ(cifra(p, "num_ventas"), "No. de ventas: 1");
}

// Runs the same reading on this thread and through TrabajoAparte, then compares the results piece
// by piece for no range, a range inside the sales and a later day.
TEST(PaginaReportes, LasCifrasDelTrabajadorSonLasDelHiloDeLaInterfaz) {
  BaseTemporal base("2026-08-20 12:00:00");
  for (int i = 0; i < 12; ++i) {
    // The days run from the 14th to the 23rd, and the last two sales fall again on the 14th and
    // 15th. With i % 4 there are four products of three sales each, so the rankings have amounts
    // to add up.
    base.fijar_hora(QStringLiteral("2026-08-%1 12:00:00").arg(14 + i % 10));
    vender(base.db(), 40 + i * 7, 22.5 + i, i % 3 ? METODO_EFECTIVO : METODO_TARJETA,
           QStringLiteral("Producto %1").arg(i % 4));
  }
  pruebas::sembrar_orden(base.db(), {.total = 300, .anticipo = 120});
  turno(base.db(), "2026-08-22 08:00:00", 1000, 980, "2026-08-22 20:00:00");
  struct Caso {
    std::optional<QString> desde, hasta;
  };
  for (const Caso& c : {Caso{}, Caso{"2026-08-15", "2026-08-20"}, Caso{"2026-08-25", "2026-08-25"}}) {
    SCOPED_TRACE(c.desde.value_or("todo").toStdString());
    const LecturaReportes aqui = leer_reportes(base.db(), c.desde, c.hasta);
    TrabajoAparte trabajo(base.db().db_name());
    std::optional<LecturaReportes> alla;
    // The first function runs in the worker, so it takes its own copy of c and uses the connection
    // it is handed. The result is moved into alla by the second one, and the clock of the test
    // base is passed along.
    ASSERT_TRUE(trabajo.pedir<LecturaReportes>(
        [c](Database& db) { return leer_reportes(db, c.desde, c.hasta); }, [&](LecturaReportes& l) { alla = l; },
        [](const QString& falla) { ADD_FAILURE() << falla.toStdString(); }, base->ahora()));
    // Waiting is what lets the result arrive, and the test stops here if it does not, because alla
    // is dereferenced below.
    ASSERT_TRUE(pruebas::esperar([&] { return alla.has_value(); }, 20000));
    EXPECT_EQ(alla->periodo.a_json(), aqui.periodo.a_json());
    EXPECT_EQ(alla->abonos.a_json(), aqui.abonos.a_json());
    EXPECT_EQ(alla->inventario.costo, aqui.inventario.costo);
    EXPECT_EQ(alla->hay_turno, aqui.hay_turno);
    // The ASSERT leaves just this lambda when sizes differ, which is enough to keep the loop from
    // indexing past the shorter list. The other lists are still compared.
    auto iguales = [](const auto& a, const auto& b) {
      ASSERT_EQ(a.size(), b.size());
      for (std::size_t k = 0; k < b.size(); ++k) EXPECT_EQ(a[k].a_json(), b[k].a_json());
    };
    iguales(alla->mas, aqui.mas);
    iguales(alla->menos, aqui.menos);
    iguales(alla->turnos, aqui.turnos);
    iguales(alla->stock, aqui.stock);
  }
}

}  // namespace
}  // namespace bruvela

namespace bruvela {
namespace {

// Las ventas del periodo se traen de a una página; ordenar por una columna ordena todas en SQL.
TEST(PaginaReportes, LasVentasDelPeriodoLleganPorPaginas) {
  BaseTemporal base;
  {
    // All the inserts go in one write, closed by confirmar() once the last row is in.
    Escritura w(base->conn());
    for (int i = 0; i < ModeloPaginado::FILAS_POR_PAGINA + 50; ++i)
      base->conn().ejecutar(
          "INSERT INTO ventas (fecha, total, costo_total, metodo_pago) VALUES ('2026-08-25 10:00:00', ?, 1, "
          "'Efectivo')",
          {10.0 + (i * 37) % 500});
    // One sale on the previous day, outside the period the page opens with. It accounts for the 51
    // instead of 50 when the whole history is shown.
    base->conn().ejecutar(
        "INSERT INTO ventas (fecha, total, costo_total, metodo_pago) VALUES ('2026-08-24 10:00:00', 1, 0, 'Efectivo')");
    w.confirmar();
  }
  TabReportes p(base.db());
  const auto probadores = pruebas::probar_modelos(p);
  p.refrescar();
  al_dia(p);
  // The count covers the whole period even though the model has loaded just one page of rows.
  EXPECT_EQ(cifra(p, "num_ventas"), QStringLiteral("No. de ventas: %1").arg(ModeloPaginado::FILAS_POR_PAGINA + 50));
  EXPECT_EQ(p.modelo_ventas->rowCount(), ModeloPaginado::FILAS_POR_PAGINA);
  EXPECT_TRUE(p.modelo_ventas->canFetchMore({}));
  p.tabla_ventas->sortByColumn(4, Qt::DescendingOrder);
  // The top total comes from i = 27: 27 * 37 = 999, 999 % 500 = 499, plus 10 is 509. It has to be
  // first before the remaining rows are fetched.
  EXPECT_EQ(p.modelo_ventas->index(0, 4).data().toString(), QStringLiteral("$509.00"));
  while (p.modelo_ventas->canFetchMore({})) p.modelo_ventas->fetchMore({});
  EXPECT_EQ(p.modelo_ventas->rowCount(), ModeloPaginado::FILAS_POR_PAGINA + 50);

  // Con todo el historial entra también la del día anterior.
  boton(p, "Ver todo")->click();
  al_dia(p);
  while (p.modelo_ventas->canFetchMore({})) p.modelo_ventas->fetchMore({});
  EXPECT_EQ(p.modelo_ventas->rowCount(), ModeloPaginado::FILAS_POR_PAGINA + 51);
}

}  // namespace
}  // namespace bruvela
