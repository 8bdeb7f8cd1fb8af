/*
 * Checks the balance report from its numbers to its pixels: grouping daily profits into bars,
 * drawing the chart, composing the summary lines, and building the full image from hand-made or
 * stored data. The drawing tests give the canvas or the generator a list where each drawn text is
 * noted with its position, width and colour, then look texts up there and read bars from the image
 * by colour. Helpers build the daily series and a base summary that the tests alter. That list
 * must be cleared between drawings, or a text from an earlier image would pass for a new one.
 */
#include "reportes/reporte_balance.h"

#include <gtest/gtest.h>

#include <QDate>
#include <functional>

#include "nucleo/database.h"
#include "nucleo/reportes_siembra.h"
#include "soporte/base_temporal.h"

namespace bruvela {
namespace {

using reporte::Lienzo;

// Consecutive days from 1 January 2026. The first two amounts differ by exactly the profit, and
// each day counts one sale, so the sales of a bar tell how many days it groups.
std::vector<GananciaDelDia> serie(
    int dias, const std::function<double(int)>& ganancia = [](int) { return 10.0; }) {
  std::vector<GananciaDelDia> s;
  const QDate inicio(2026, 1, 1);
  for (int i = 0; i < dias; ++i) {
    const double g = ganancia(i);
    s.push_back({texto_fecha(inicio.addDays(i)), g + 5, 5, g, 1});
  }
  return s;
}

std::vector<QString> textos_de(const std::vector<TextoDibujado>& textos) {
  std::vector<QString> r;
  for (const auto& t : textos) r.push_back(t.texto);
  return r;
}

// Compares the whole text, not a part of it: a name that was cut short does not match its full
// form.
bool dibujo(const std::vector<TextoDibujado>& textos, const QString& t) {
  return std::any_of(textos.begin(), textos.end(), [&](const TextoDibujado& d) { return d.texto == t; });
}

// Gives the first match in drawing order, or null. The pointer belongs to the list and stops being
// valid when the list is cleared or grows.
const TextoDibujado* buscar(const std::vector<TextoDibujado>& textos, const QString& t) {
  for (const auto& d : textos)
    if (d.texto == t) return &d;
  return nullptr;
}

// The amounts agree with each other: 1500 minus 600 is 900. The optional groups and the cash
// shortages are left unset, so the balance has six lines.
ResumenBalance resumen_basico() {
  ResumenBalance r;
  r.periodo.ingresos = 1500;
  r.periodo.costos = 600;
  r.periodo.ganancia = 900;
  r.periodo.num_ventas = 12;
  r.valor_inventario = 4200.5;
  r.caja_inicial = 500;
  return r;
}

// Up to 31 days there is a bar per day; up to 217, which is 31 weeks, one per week; beyond that
// one per 30 days. So 218 days give 7 bars of 30 and a last one of 8, and 100 days give 14 full
// weeks and a last bar of 2.
TEST(GraficaGanancia, AgrupacionPorDiaSemanaYMes) {
  struct Caso {
    int dias;
    std::size_t barras;
    QString unidad;
    long long ventas_ultima;  // días en la última barra
  };
  const std::vector<Caso> casos{
      {1, 1, "día", 1},       {31, 31, "día", 1}, {32, 5, "semana", 4}, {100, 15, "semana", 2},
      {217, 31, "semana", 7}, {218, 8, "mes", 8}, {365, 13, "mes", 5},
  };
  for (const Caso& c : casos) {
    const auto s = serie(c.dias);
    const SerieAgrupada g = agrupar_serie(s);
    ASSERT_EQ(g.barras.size(), c.barras) << c.dias;
    EXPECT_EQ(g.unidad, c.unidad) << c.dias;
    EXPECT_EQ(g.barras.back().num_ventas, c.ventas_ultima) << c.dias;
    // Cada barra lleva el primer día de su tramo y las sumas del tramo.
    EXPECT_EQ(g.barras[0].dia, QStringLiteral("2026-01-01"));
    // The minimum covers a series shorter than one stretch, where the first bar adds up just the
    // days there are.
    EXPECT_DOUBLE_EQ(g.barras[0].ganancia, 10.0 * std::min(g.paso, c.dias));
    // With a single bar there is no second date to compare.
    if (c.barras > 1) {
      EXPECT_EQ(g.barras[1].dia, texto_fecha(QDate(2026, 1, 1).addDays(g.paso)));
    }
  }
  EXPECT_TRUE(agrupar_serie({}).barras.empty());
}

// The stretch grows only until the bars fit. With months of 30 days, 3650 days are 122 bars by
// month, 61 by two months, 41 by quarter and 21 by half-year. With room for 21 the half-year is
// enough; with room for 20 it has to be the year.
TEST(GraficaGanancia, AniosDeHistoriaAlarganElTramoHastaQueCaben) {
  struct Caso {
    int dias;
    std::size_t caben;
    QString unidad;
  };
  for (const Caso& c : std::vector<Caso>{{365, 13, "mes"},
                                         {3650, 79, "bimestre"},
                                         {3650, 45, "trimestre"},
                                         {3650, 21, "semestre"},
                                         {3650, 20, "año"},
                                         {46000, 47, "3 años"}}) {
    const SerieAgrupada g = agrupar_serie(serie(c.dias), c.caben);
    EXPECT_EQ(g.unidad, c.unidad) << c.dias << " en " << c.caben;
    EXPECT_LE(g.barras.size(), c.caben);
  }
}

TEST(GraficaGanancia, RotulosYMontosCortos) {
  EXPECT_EQ(rotulo_dia(QStringLiteral("2026-09-02"), QStringLiteral("día")), QStringLiteral("02/09"));
  EXPECT_EQ(rotulo_dia(QStringLiteral("2026-09-02"), QStringLiteral("mes")), QStringLiteral("02/09"));
  // The two-digit year is added only when the bars stand for years; a text that is not a date
  // comes back unchanged.
  EXPECT_EQ(rotulo_dia(QStringLiteral("2026-09-02"), QStringLiteral("año")), QStringLiteral("02/09/26"));
  EXPECT_EQ(rotulo_dia(QStringLiteral("sin fecha"), QStringLiteral("día")), QStringLiteral("sin fecha"));
  struct Caso {
    double valor;
    const char* texto;
  };
  // From 1000 up, ignoring the sign, the amount is given in thousands with one decimal; below that
  // it is rounded to a whole number. Halves go to the even neighbour, so 0.5 gives 0 while both
  // 1.5 and 2.5 give 2. The minus goes after the currency sign.
  for (const Caso& c : std::vector<Caso>{{1500, "$1.5k"},
                                         {-1500, "$-1.5k"},
                                         {1000, "$1.0k"},
                                         {415, "$415"},
                                         {-20, "$-20"},
                                         {0, "$0"},
                                         {0.5, "$0"},
                                         {1.5, "$2"},
                                         {2.5, "$2"},
                                         {999.4, "$999"}})
    EXPECT_EQ(monto_corto(c.valor), QString::fromUtf8(c.texto)) << c.valor;
}

TEST(GraficaGanancia, UnDiaEsUnaBarraDe46Centrada) {
  std::vector<TextoDibujado> textos;
  Lienzo l(850, 260, &textos);
  const QFont f = reporte::fuente(14);
  // The call returns the height it used. The plot area starts 62 pixels inside the given x (300 +
  // 62 = 362) and 26 below the given y (10 + 26 = 36).
  EXPECT_EQ(dibujar_grafica_ganancias(l, serie(1), 300, 10, 500, 210, f, reporte::fuente(14, true)), 210);
  // Área: de x 362 a 800, de y 36 a 202.
  const QImage& img = l.imagen();
  int izquierda = -1, derecha = -1;
  // One row is enough: the only bar reaches the top of the scale, so it crosses y 150. The first
  // and last green columns give its width and its centre.
  for (int x = 0; x < img.width(); ++x)
    if (img.pixelColor(x, 150) == QColor(VERDE_GANANCIA)) {
      if (izquierda < 0) izquierda = x;
      derecha = x;
    }
  ASSERT_GE(izquierda, 0);
  EXPECT_NEAR(derecha - izquierda + 1, 46, 1);
  // The middle of the area is 362 + 219 = 581.
  EXPECT_NEAR((izquierda + derecha) / 2.0, 362 + 438 / 2.0, 2.5);
  EXPECT_TRUE(dibujo(textos, QStringLiteral("Ganancia por día")));
  EXPECT_TRUE(dibujo(textos, QStringLiteral("01/01")));
  // Escala: 0, la mitad y el tope.
  EXPECT_TRUE(dibujo(textos, QStringLiteral("$0")));
  EXPECT_TRUE(dibujo(textos, QStringLiteral("$5")));
  // The only profit is 10, so it is also the top of the scale, and its half is 5.
  EXPECT_TRUE(dibujo(textos, QStringLiteral("$10")));
}

TEST(GraficaGanancia, RotulosDeDiaSinChoquesNiFueraDeLasOrillas) {
  std::vector<TextoDibujado> textos;
  Lienzo l(850, 260, &textos);
  const QFont f = reporte::fuente(14);
  dibujar_grafica_ganancias(l, serie(31), 300, 10, 500, 210, f, reporte::fuente(14, true));
  std::vector<TextoDibujado> rotulos;
  // The day labels are told apart from the other texts by their height: 4 pixels under the bottom
  // of the area, at y 206.
  for (const auto& t : textos)
    if (t.y == 36 + 166 + 4) rotulos.push_back(t);
  ASSERT_GE(rotulos.size(), 3u);
  // The labels of both ends are drawn first, the first day and then the last, so that the ones in
  // between have to give way to them.
  EXPECT_EQ(rotulos[0].texto, QStringLiteral("01/01"));
  EXPECT_EQ(rotulos[1].texto, QStringLiteral("31/01"));
  // Ni el primero se mete bajo el $0 de la escala ni el último pasa del margen.
  EXPECT_GE(rotulos[0].x, 362);
  // The tiny margin absorbs floating-point error in a label that ends right at the edge.
  EXPECT_LE(rotulos[1].x + rotulos[1].ancho, 800 + 1e-9);
  // Drawing order is not left to right, so the labels are sorted by x before each one is compared
  // with its neighbour.
  std::sort(rotulos.begin(), rotulos.end(), [](const auto& a, const auto& b) { return a.x < b.x; });
  for (std::size_t i = 1; i < rotulos.size(); ++i) EXPECT_GT(rotulos[i].x, rotulos[i - 1].x + rotulos[i - 1].ancho);
}

TEST(GraficaGanancia, TodoPerdidaCuelgaDelTopeEnRojo) {
  std::vector<TextoDibujado> textos;
  Lienzo l(850, 260, &textos);
  // Losses grow from -100 to -190, so the last bar is the deepest and sets the bottom of the
  // scale.
  const auto s = serie(10, [](int i) { return -100.0 - 10 * i; });
  dibujar_grafica_ganancias(l, s, 300, 10, 500, 210, reporte::fuente(14), reporte::fuente(14, true));
  const QImage& img = l.imagen();
  // La línea del cero va arriba del área, y el cero es la marca de arriba de la escala.
  EXPECT_EQ(img.pixelColor(400, 36), QColor(0x55, 0x55, 0x55));
  const TextoDibujado* cero = buscar(textos, QStringLiteral("$0"));
  ASSERT_NE(cero, nullptr);
  // The label sits 7 pixels above its line and ends 6 to the left of the area, at x 356.
  EXPECT_DOUBLE_EQ(cero->y, 36 - 7);
  EXPECT_NEAR(cero->x + cero->ancho, 362 - 6, 1e-9);
  EXPECT_NE(buscar(textos, QStringLiteral("$-190")), nullptr);
  int rojos = 0, verdes = 0;
  // Goes over the whole image: no red pixel may appear above the zero line and no green one
  // anywhere.
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x) {
      const QColor c = img.pixelColor(x, y);
      if (c == QColor(ROJO_PERDIDA)) {
        ++rojos;
        EXPECT_GE(y, 36);
      }
      if (c == QColor(VERDE_GANANCIA)) ++verdes;
    }
  EXPECT_GT(rojos, 0);
  EXPECT_EQ(verdes, 0);
  // La barra más honda llega al fondo del área.
  EXPECT_EQ(img.pixelColor(362 + 438 - 20, 200).name(), QColor(ROJO_PERDIDA).name());
}

TEST(GraficaGanancia, MuchasBarrasNuncaSalenDelArea) {
  std::vector<TextoDibujado> textos;
  Lienzo l(850, 260, &textos);
  // Gains and losses alternate every 45 days. That 90-day cycle does not match the two-month bars,
  // so their sums come out with both signs and the chart has bars above and below zero.
  const auto s = serie(3650, [](int i) { return (i % 90 < 45 ? 1.0 : -1.0) * (50 + i % 7); });
  dibujar_grafica_ganancias(l, s, 300, 10, 500, 210, reporte::fuente(14), reporte::fuente(14, true));
  EXPECT_TRUE(dibujo(textos, QStringLiteral("Ganancia por bimestre")));
  const QImage& img = l.imagen();
  int barras = 0;
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x) {
      const QColor c = img.pixelColor(x, y);
      // Only pixels of the exact bar colours count; the text, the lines and the background are
      // skipped.
      if (c != QColor(VERDE_GANANCIA) && c != QColor(ROJO_PERDIDA)) continue;
      ++barras;
      EXPECT_TRUE(x >= 362 && x < 800 && y >= 36 && y <= 202) << x << "," << y;
    }
  // Without this the test would also pass if no bar had been drawn.
  EXPECT_GT(barras, 0);
}

TEST(GraficaGanancia, SinVentasSoloElAviso) {
  std::vector<TextoDibujado> textos;
  Lienzo l(850, 260, &textos);
  const QFont f = reporte::fuente(14);
  // A series with days but no profit or loss still takes 52 pixels, for the title and the notice,
  // with no scale or day labels.
  EXPECT_EQ(dibujar_grafica_ganancias(l, serie(7, [](int) { return 0.0; }), 300, 10, 500, 52, f, f), 52);
  EXPECT_EQ(textos_de(textos), (std::vector<QString>{"Ganancia por día", "Sin ventas en el periodo."}));
  EXPECT_EQ(textos[1].color, QColor(GRIS_ROTULO));
  EXPECT_DOUBLE_EQ(textos[1].y, 36);
  // Nothing is drawn, and 0 is returned, for an empty series or for a width under 300: 299 is
  // already too little.
  EXPECT_EQ(dibujar_grafica_ganancias(l, {}, 300, 10, 500, 210, f, f), 0);
  EXPECT_EQ(dibujar_grafica_ganancias(l, serie(3), 300, 10, 299, 210, f, f), 0);
}

TEST(GraficaGanancia, SitioParaLaGrafica) {
  const QFont f = reporte::fuente(14);
  const QStringList lineas = lineas_balance(resumen_basico());
  double mas_ancha = 0;
  for (const QString& l : lineas) mas_ancha = std::max(mas_ancha, reporte::ancho(l, f));
  // The chart starts after the left margin of 30, an indent of 10, the widest line of the summary
  // and a gap of 30. The x is measured with the same font the lines use, so longer amounts push
  // the chart to the right.
  const double x = 30 + 10 + mas_ancha + 30;
  struct Caso {
    double x_der;
    std::vector<GananciaDelDia> serie;
    bool hay;
    int alto;
  };
  // The cases stand half a pixel on either side of the 300 minimum. With room enough, the height
  // depends on the series: 210 with profits, 52 when they are all zero, and no place at all when
  // it is empty.
  for (const Caso& c : std::vector<Caso>{{x + 299.5, serie(5), false, 0},
                                         {x + 300.5, serie(5), true, 210},
                                         {x + 300.5, serie(5, [](int) { return 0.0; }), true, 52},
                                         {x + 300.5, {}, false, 0}}) {
    const SitioGrafica s = sitio_para_la_grafica(lineas, f, 30, c.x_der, c.serie);
    EXPECT_EQ(s.x.has_value(), c.hay) << c.x_der - x;
    EXPECT_EQ(s.alto, c.alto) << c.x_der - x;
    // The position is optional and is read only when the chart has a place.
    if (s.x) {
      EXPECT_DOUBLE_EQ(*s.x, x);
    }
  }
}

TEST(ReporteBalance, LineasDelBalance) {
  ResumenBalance r = resumen_basico();
  // A negative profit shows where the sign goes: after the currency sign here, but before it in
  // the shortage lines below.
  r.periodo.ganancia = -20;
  EXPECT_EQ(lineas_balance(r),
            (QStringList{"Ingresos: $1,500.00", "Costos: $600.00", "Ganancia: $-20.00", "No. de ventas: 12",
                         "Valor inventario (costo): $4,200.50", "Caja inicial: $500.00"}));
  struct Caso {
    double monto;
    long long cortes;
    QString linea;
  };
  for (const Caso& c : std::vector<Caso>{{0, 0, QString()},
                                         {15, 1, "Faltantes de caja: -$15.00 (1 corte sin cuadrar)"},
                                         {30.5, 2, "Faltantes de caja: -$30.50 (2 cortes sin cuadrar)"}}) {
    r.periodo.faltantes_monto = c.monto;
    r.periodo.faltantes_num = c.cortes;
    const QStringList l = lineas_balance(r);
    if (c.linea.isEmpty()) {
      EXPECT_EQ(l.size(), 6);
      EXPECT_FALSE(l.join('\n').contains(QStringLiteral("Faltantes")));
    } else {
      ASSERT_EQ(l.size(), 7);
      // The shortage line goes between the costs and the profit, so the profit moves from index 2
      // to index 3.
      EXPECT_EQ(l[2], c.linea);
      EXPECT_EQ(l[3], QStringLiteral("Ganancia: $-20.00"));
    }
  }

  // The number of unbalanced closings is still 2 from the last case; the zero amount alone is
  // enough to remove the line.
  r.periodo.faltantes_monto = 0;
  r.abonos = ResumenAbonosPeriodo{2, 430, 100, 250};
  r.movimientos = ResumenMovimientosServicios{3, 24, 1, 2, 7, 315.5};
  r.caja = ResumenCajaServicios{150, 80.25};
  // Skips the six basic lines to compare just the optional groups, in their fixed order.
  EXPECT_EQ(lineas_balance(r).mid(6),
            (QStringList{"Órdenes de lavado: 2 ($430.00)", "Abonos cobrados en el periodo: $250.00",
                         "Saldo pendiente (esas ventas): $100.00", "Entradas de inventario: 3 (24 unidades)",
                         "Salidas de inventario: 1 (2 unidades)", "Servicios realizados: 7 ($315.50)",
                         "Entradas de caja: $150.00", "Salidas de caja: $80.25"}));
  // Sin el grupo de movimientos, la caja sube justo debajo de las órdenes.
  r.movimientos.reset();
  // Index 9 comes right after six basic lines and three about orders.
  EXPECT_EQ(lineas_balance(r)[9], QStringLiteral("Entradas de caja: $150.00"));
}

TEST(ReporteBalance, SeccionesNombresYFaltantes) {
  DatosReporteBalance d;
  d.resumen = resumen_basico();
  const QString n45 = QString(45, QLatin1Char('N'));
  // 46 characters, one over the limit. The name of 45 is printed whole, while this one keeps its
  // first 42 and gets three dots, which makes 45 again.
  const QString n46 = QStringLiteral("Jabón ") + QString(40, QLatin1Char('m'));
  d.top_vendidos = {{n45, 12, 240}, {n46, 3.5, 70}};
  Fila bajo;
  bajo.poner(QStringLiteral("nombre_producto"), QStringLiteral("Suavizante"));
  bajo.poner(QStringLiteral("tamano"), QStringLiteral("1 L"));
  // The column is present but empty, so the name shows only the size in brackets. An absent column
  // is another matter and makes the report fail, as the end of this test checks.
  bajo.poner(QStringLiteral("sabor"), Valor());
  bajo.poner(QStringLiteral("stock"), 2);
  d.stock_bajo = {bajo};

  // Takes the data by reference, so each call draws whatever the test has changed since the last
  // one. The fixed date keeps the header text from depending on the clock.
  auto generar = [&](std::vector<TextoDibujado>& textos) {
    return generar_reporte_imagen(QStringLiteral("Lavandería Bruvela"), QStringLiteral("Del 2026-08-01 al 2026-08-31"),
                                  d, {.generado = QDateTime(QDate(2026, 8, 31), QTime(20, 15)), .textos = &textos});
  };
  std::vector<TextoDibujado> textos;
  QImage img = generar(textos);
  EXPECT_EQ(img.width(), 850);
  EXPECT_TRUE(dibujo(textos, QStringLiteral("Reporte de Ventas y Balance")));
  EXPECT_TRUE(dibujo(textos, QStringLiteral("Generado el 2026-08-31 20:15")));
  EXPECT_TRUE(dibujo(textos, QStringLiteral("1. ") + n45));
  EXPECT_TRUE(dibujo(textos, QStringLiteral("2. ") + n46.left(42) + QStringLiteral("...")));
  // La cantidad termina en la orilla de la columna (x 583) y el total en la orilla derecha.
  const TextoDibujado* cantidad = buscar(textos, QStringLiteral("3.5"));
  ASSERT_NE(cantidad, nullptr);
  // Numbers are aligned by their right edge, so x plus width is checked and not x alone.
  EXPECT_NEAR(cantidad->x + cantidad->ancho, 583, 1e-9);
  const TextoDibujado* total = buscar(textos, QStringLiteral("$70.00"));
  ASSERT_NE(total, nullptr);
  EXPECT_NEAR(total->x + total->ancho, 820, 1e-9);
  EXPECT_TRUE(dibujo(textos, QStringLiteral("No hay productos activos para mostrar.")));
  EXPECT_TRUE(dibujo(textos, QStringLiteral("Suavizante (1 L)")));
  EXPECT_FALSE(dibujo(textos, QStringLiteral("Faltantes de caja del periodo")));
  // Sin serie no hay gráfica.
  EXPECT_FALSE(dibujo(textos, QStringLiteral("Ganancia por día")));

  // Un corte que no cuadró agrega su sección en rojo.
  Fila corte;
  corte.poner(QStringLiteral("fecha_cierre"), QStringLiteral("2026-08-20 21:30:00"));
  corte.poner(QStringLiteral("empleado_usuario"), QStringLiteral("caja1"));
  corte.poner(QStringLiteral("diferencia"), -15.0);
  d.faltantes_caja = {corte};
  textos.clear();
  const QImage con_corte = generar(textos);
  // The section with one closing adds 90 pixels in all, with a margin of 2 for rounding.
  EXPECT_NEAR(con_corte.height(), img.height() + 46 + 22 + 22, 2);
  const TextoDibujado* falto = buscar(textos, QStringLiteral("-$15.00"));
  ASSERT_NE(falto, nullptr);
  EXPECT_EQ(falto->color, QColor(0xc6, 0x28, 0x28));
  EXPECT_EQ(buscar(textos, QStringLiteral("Faltantes de caja del periodo"))->color, QColor(0xc6, 0x28, 0x28));

  // Cada variante con stock bajo agrega un renglón: la imagen crece.
  d.faltantes_caja.clear();
  d.stock_bajo.assign(40, bajo);
  textos.clear();
  // The first image already had one low-stock line, so 40 lines add 39 of 22 pixels, 858 more.
  EXPECT_EQ(generar(textos).height(), img.height() + 39 * 22);

  // Un renglón sin una columna que se dibuja hace fallar el reporte.
  Fila incompleta;
  incompleta.poner(QStringLiteral("nombre_producto"), QStringLiteral("Cloro"));
  d.stock_bajo = {incompleta};
  EXPECT_THROW(generar(textos), std::logic_error);
}

TEST(ReporteBalance, LaGraficaSeQuitaSiNoCabe) {
  DatosReporteBalance d;
  d.resumen = resumen_basico();
  d.ganancia_diaria = serie(30);
  std::vector<TextoDibujado> textos;
  const QImage con = generar_reporte_imagen(QStringLiteral("Bruvela"), QStringLiteral("Mes"), d, {.textos = &textos});
  EXPECT_TRUE(dibujo(textos, QStringLiteral("Ganancia por día")));
  const TextoDibujado* titulo = buscar(textos, QStringLiteral("Ganancia por día"));
  // The title sits 26 pixels below y 154.
  EXPECT_DOUBLE_EQ(titulo->y, 154 + 26);

  // Un valor de inventario enorme empuja la gráfica a la derecha hasta que no caben 300 pixeles.
  d.resumen.valor_inventario = 123456789012345.0;
  textos.clear();
  const QImage sin =
      generar_reporte_imagen(QStringLiteral("Bruvela"), QStringLiteral("Mes"), d, {.ancho_px = 700, .textos = &textos});
  EXPECT_FALSE(dibujo(textos, QStringLiteral("Ganancia por día")));
  EXPECT_TRUE(dibujo(textos, QStringLiteral("Valor inventario (costo): $123,456,789,012,345.00")));
  // Sin gráfica el bloque del balance mide lo de sus seis líneas.
  EXPECT_LT(sin.height(), con.height());
}

TEST(ReporteBalance, DesdeElAlmacenConSusGrupos) {
  pruebas::BaseTemporal base;
  pruebas::Siembra s{base.db()};
  const auto p = s.producto(QStringLiteral("Detergente"), 30, 55);
  const auto v = s.variante(p, QStringLiteral("DET-1"), 50);
  for (int dia = 1; dia <= 30; ++dia) {
    const QString fecha = texto_fecha(QDate(2026, 8, dia)) + QStringLiteral(" 11:00:00");
    const auto id = s.venta(fecha, 110, 60);
    // Two units at 55 make the 110 of the sale, and two at 30 make its cost of 60, so the line
    // agrees with its sale.
    s.renglon(id, v, QStringLiteral("Detergente"), 2, 55, 30);
  }
  const auto orden = s.venta(QStringLiteral("2026-08-10 12:00:00"), 180, 40, METODO_PEDIDO, 0);
  s.abono(orden, QStringLiteral("2026-08-12 09:00:00"), 130);
  s.turno(QStringLiteral("2026-08-20 08:00:00"), QStringLiteral("2026-08-20 21:00:00"), -15);

  const DatosReporteBalance d =
      leer_datos_balance(base.db(), QStringLiteral("2026-08-01"), QStringLiteral("2026-08-31"), 500);
  // There are 31 entries although no sale was seeded on the last day of August: days without sales
  // are kept in the series.
  ASSERT_EQ(d.ganancia_diaria.size(), 31u);
  std::vector<TextoDibujado> textos;
  const QImage img = generar_reporte_imagen(QStringLiteral("Lavandería Bruvela"),
                                            QStringLiteral("Del 2026-08-01 al 2026-08-31"), d, {.textos = &textos});
  EXPECT_FALSE(img.isNull());
  // Income is 30 sales of 110 plus the 180 of the order, 3,480 in all, and the order also makes
  // the count of sales 31. No services or cash movements were seeded, yet their lines appear with
  // zeros. The shortage shows up twice, in the summary and as an amount of its own.
  for (const char* linea :
       {"Ingresos: $3,480.00", "Faltantes de caja: -$15.00 (1 corte sin cuadrar)", "No. de ventas: 31",
        "Caja inicial: $500.00", "Órdenes de lavado: 1 ($180.00)", "Abonos cobrados en el periodo: $180.00",
        "Servicios realizados: 0 ($0.00)", "Entradas de caja: $0.00", "Ganancia por día", "1. Detergente", "-$15.00"})
    EXPECT_TRUE(dibujo(textos, QString::fromUtf8(linea))) << linea;
}

}  // namespace
}  // namespace bruvela
