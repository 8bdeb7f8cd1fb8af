/*
 * Exercises the drawing kit for reports: colour arithmetic, text measuring and line breaking,
 * paragraphs, boxes, logo and letterhead, and the final cut of the page. In the drawing tests a
 * Lienzo is created, often with a pointer to a list of drawn texts; the reporte functions draw on
 * it, and the checks read that list for positions and imagen() for pixels. The paragraph and box
 * functions return the y below what they drew, so blocks can be chained. terminar() comes last, as
 * it hands over the image cut below its lowest ink.
 */
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <stdexcept>

#include "reportes/paleta.h"
#include "reportes/reporte.h"

namespace bruvela {
namespace {

using reporte::Lienzo;

// Los textos dibujados que dicen exactamente `t`.
std::vector<TextoDibujado> con_texto(const std::vector<TextoDibujado>& textos, const QString& t) {
  // Matches keep their drawing order, and the list is empty when nothing matches. Callers check
  // the size or use at(0), which throws instead of reading past the end.
  std::vector<TextoDibujado> r;
  for (const auto& d : textos)
    if (d.texto == t) r.push_back(d);
  return r;
}

TEST(Paleta, ColoresYAclarado) {
  EXPECT_EQ(hex_a_rgb(QStringLiteral("#1565c0")), (std::array<int, 3>{0x15, 0x65, 0xc0}));
  EXPECT_EQ(hex_a_rgb(QStringLiteral("C62828")), (std::array<int, 3>{0xc6, 0x28, 0x28}));
  EXPECT_THROW(hex_a_rgb(QStringLiteral("#12345")), std::invalid_argument);
  // Six characters, but with a sign inside: a plain number parser could accept "-1" as a channel,
  // so checking the length alone is not enough.
  EXPECT_THROW(hex_a_rgb(QStringLiteral("#-1ffff")), std::invalid_argument);
  // Empates al par, y fuera de 0-255 se limita.
  EXPECT_EQ(rgb_a_hex({0.5, 1.5, 2.5}), QStringLiteral("#000202"));
  EXPECT_EQ(rgb_a_hex({-4, 300, 254.5}), QStringLiteral("#00fffe"));
  // The factor moves the channels towards 255: red 0x15 is 21, and 21 + 234 x 0.92 = 236.28, which
  // rounds to 236, 0xec. So 0 leaves the colour as it is and 1 gives white.
  EXPECT_EQ(aclarar_color(COLOR_PRIMARIO, 0.92), QStringLiteral("#ecf3fa"));
  EXPECT_EQ(aclarar_color(COLOR_PELIGRO, 0), QStringLiteral("#c62828"));
  EXPECT_EQ(aclarar_color(COLOR_PELIGRO, 1), QStringLiteral("#ffffff"));
}

TEST(KitReporte, TintaContraAvance) {
  const QFont f = reporte::fuente(14);
  // Los espacios avanzan pero no pintan; una letra sola pinta menos de lo que avanza.
  EXPECT_DOUBLE_EQ(reporte::ancho(QStringLiteral("  "), f), 0);
  EXPECT_GT(reporte::avance(QStringLiteral("  "), f), 0);
  EXPECT_LT(reporte::ancho(QStringLiteral(" A "), f), reporte::avance(QStringLiteral(" A "), f));
  EXPECT_NEAR(reporte::ancho(QStringLiteral(" A "), f), reporte::ancho(QStringLiteral("A"), f), 0.01);

  std::vector<TextoDibujado> textos;
  Lienzo l(400, 100, &textos);
  l.texto_der(QStringLiteral("Total"), 370, 10, f);
  l.texto_centro(QStringLiteral("Centro"), 200, 40, f);
  ASSERT_EQ(textos.size(), 2u);
  EXPECT_NEAR(textos[0].x + textos[0].ancho, 370, 1e-9);
  EXPECT_NEAR(textos[1].x + textos[1].ancho / 2, 200, 1e-9);
}

TEST(KitReporte, PartirRenglones) {
  const QFont f = reporte::fuente(14);
  // Exactly the advance of the first two words, so the second case shows that a line that just
  // fits is not broken.
  const double uno = reporte::avance(QStringLiteral("uno dos"), f);
  struct Caso {
    QString texto;
    double ancho;
    std::vector<QStringList> esperado;
  };
  const std::vector<Caso> casos{
      {QString(), 100, {{QString()}}},
      {QStringLiteral("uno dos tres"), uno, {{"uno", "dos"}, {"tres"}}},
      // Dos espacios seguidos dejan una palabra vacía.
      {QStringLiteral("uno  dos"), 1000, {{"uno", "", "dos"}}},
      // La palabra que no cabe queda sola en su renglón; nunca se parte.
      {QStringLiteral("a larguísimapalabra b"), 30, {{"a"}, {"larguísimapalabra"}, {"b"}}},
  };
  for (const Caso& c : casos)
    EXPECT_EQ(reporte::partir_lineas(c.texto, f, c.ancho), c.esperado) << c.texto.toStdString();
}

TEST(KitReporte, JustificadoLlenaElAnchoYElUltimoRenglonNo) {
  const QFont f = reporte::fuente(14);
  std::vector<TextoDibujado> textos;
  Lienzo l(600, 200, &textos);
  const std::vector<QStringList> lineas{{"Lavado", "por", "kilo"}, {"uno", "", "dos"}, {"solo"}, {"fin", "de", "todo"}};
  // Left edge 40, width 300, first line at 10 and 20 per line: the right edge is 340, and four
  // lines end at 10 + 4 x 20 = 90.
  const double y = reporte::dibujar_lineas_justificadas(l, lineas, f, 40, 300, 10, 20);
  EXPECT_DOUBLE_EQ(y, 90);
  // Primer renglón: tres palabras repartidas hasta x = 340.
  ASSERT_GE(textos.size(), 3u);
  EXPECT_DOUBLE_EQ(textos[0].x, 40);
  EXPECT_NEAR(textos[2].x + textos[2].ancho, 340, 1e-6);
  // La palabra vacía cuenta: dos huecos entre "uno" y "dos".
  const auto dos = con_texto(textos, QStringLiteral("dos"));
  ASSERT_EQ(dos.size(), 1u);
  EXPECT_NEAR(dos[0].x + dos[0].ancho, 340, 1e-6);
  EXPECT_DOUBLE_EQ(dos[0].y, 30);
  // Una sola palabra y el último renglón van a la izquierda, sin estirar.
  EXPECT_EQ(con_texto(textos, QStringLiteral("solo")).at(0).x, 40);
  // The last line is recorded as one text, while a stretched line is recorded word by word because
  // its gaps are widened.
  const auto ultimo = con_texto(textos, QStringLiteral("fin de todo"));
  ASSERT_EQ(ultimo.size(), 1u);
  EXPECT_DOUBLE_EQ(ultimo[0].x, 40);
  EXPECT_DOUBLE_EQ(ultimo[0].y, 70);
}

TEST(KitReporte, ViñetasYCajaDestacada) {
  const QFont f = reporte::fuente(14);
  std::vector<TextoDibujado> textos;
  Lienzo l(640, 400, &textos);
  double y = reporte::dibujar_bullets_justificados(l, {QStringLiteral("Primero"), QStringLiteral("Segundo")}, f, 30,
                                                   610, 10, 20);
  // One 20-pixel line plus a gap of 10 for each item, the last one included, so the next block can
  // start at the returned y.
  EXPECT_DOUBLE_EQ(y, 10 + 20 + 10 + 20 + 10);
  const auto vinetas = con_texto(textos, QStringLiteral("•"));
  ASSERT_EQ(vinetas.size(), 2u);
  EXPECT_DOUBLE_EQ(vinetas[1].y, 40);
  EXPECT_DOUBLE_EQ(con_texto(textos, QStringLiteral("Segundo")).at(0).x, 48);

  const QColor barra(0xf5, 0x9e, 0x0b), fondo(0xff, 0xfb, 0xeb);
  // The box spans 30 to 610 with 24 pixels of padding on both sides, so the body has 640 - 60 - 48
  // = 532 pixels. The box receives its lines already broken, so the caller has to use that width.
  const auto cuerpo = reporte::partir_lineas(QStringLiteral("Una línea de aviso"), f, 640 - 60 - 48);
  const double abajo = reporte::dibujar_caja_destacada(l, 30, 610, 100, QStringLiteral("Límite"), cuerpo,
                                                       reporte::fuente(16, true), f, barra, fondo);
  EXPECT_DOUBLE_EQ(abajo, 100 + reporte::alto_caja_destacada(1));
  // Padding 16, title 26, 20 per body line and padding 16; that puts the title at 100 + 16 and the
  // first body line at 142.
  EXPECT_DOUBLE_EQ(reporte::alto_caja_destacada(3), 16 + 26 + 60 + 16);
  const auto titulo = con_texto(textos, QStringLiteral("Límite"));
  ASSERT_EQ(titulo.size(), 1u);
  EXPECT_DOUBLE_EQ(titulo[0].x, 54);
  EXPECT_DOUBLE_EQ(titulo[0].y, 116);
  EXPECT_EQ(titulo[0].color, barra);
  EXPECT_DOUBLE_EQ(con_texto(textos, QStringLiteral("Una línea de aviso")).at(0).y, 142);
  EXPECT_EQ(l.imagen().pixelColor(32, 120), barra);
  EXPECT_EQ(l.imagen().pixelColor(600, 150), fondo);
}

TEST(KitReporte, CorteBajoLaUltimaTinta) {
  // Lo último con tinta queda 2 pixeles arriba del borde nuevo.
  {
    Lienzo l(300, 1000);
    l.raya(30, 270, 100);
    const QImage img = l.terminar();
    // The line inks row 100; rows 101 and 102 stay white below it, so 103 rows remain.
    EXPECT_EQ(img.size(), QSize(300, 103));
    EXPECT_EQ(img.pixelColor(100, 100), QColor(Qt::black));
  }
  // Sin tinta vuelve entero.
  {
    Lienzo l(300, 500);
    EXPECT_EQ(l.terminar().height(), 500);
  }
  // "#fffbeb" tiene luma 250: no cuenta como tinta; la caja destacada sobre ese fondo se conserva entera por
  // su barra.
  {
    Lienzo l(300, 500);
    l.raya(30, 270, 50);
    l.rectangulo(30, 100, 270, 200, QColor(0xff, 0xfb, 0xeb));
    EXPECT_EQ(l.terminar().height(), 53);
  }
  {
    Lienzo l(300, 500);
    reporte::dibujar_caja_destacada(l, 30, 270, 100, QString(), {}, reporte::fuente(16, true), reporte::fuente(14),
                                    QColor(0xf5, 0x9e, 0x0b), QColor(0xff, 0xfb, 0xeb));
    const QImage img = l.terminar();
    // An empty body still takes 16 + 26 + 16 = 58. The bar reaches row 158 inclusive, hence the
    // extra 1 before the 2 white rows.
    EXPECT_EQ(img.height(), 100 + 58 + 1 + 2);
    EXPECT_EQ(img.pixelColor(200, 150), QColor(0xff, 0xfb, 0xeb));
  }
  // Un pixel que casi no es blanco (luma 249) sí es tinta.
  {
    QImage img(10, 50, QImage::Format_RGB32);
    img.fill(Qt::white);
    img.setPixelColor(3, 20, QColor(249, 249, 249));
    EXPECT_EQ(reporte::alto_hasta_la_tinta(img), 23);
  }
}

TEST(KitReporte, ElCorteNoCopiaLaImagen) {
  Lienzo l(1150, 5000);
  l.raya(30, 1120, 4000);
  const uchar* antes = l.imagen().constBits();
  const QImage img = l.terminar();
  EXPECT_EQ(img.height(), 4003);
  // The same pixel address before and after shows that the cut shares the memory of the large
  // image instead of allocating a second one.
  EXPECT_EQ(img.constBits(), antes);
  // La imagen sigue siendo válida aunque el lienzo ya no exista y se puede copiar y modificar.
  QImage otra = img;
  otra.setPixelColor(0, 0, Qt::red);
  EXPECT_EQ(img.pixelColor(0, 0), QColor(Qt::white));
}

TEST(KitReporte, LienzoQueNoCabeEsUnErrorClaro) {
  // The cases differ: a height beyond int, sides that fit in an int but whose area is far too
  // large, and a width of zero. Another exception type would escape the catch and fail the test.
  for (auto [ancho, alto] : std::vector<std::pair<int, long long>>{
           {1150, 40'000'000'000LL}, {100'000'000, 200}, {60'000'000, 10'000'000}, {0, 100}}) {
    try {
      Lienzo l(ancho, alto);
      ADD_FAILURE() << "se creó un lienzo de " << ancho << " x " << alto;
    } catch (const std::runtime_error& e) {
      const QString m = QString::fromUtf8(e.what());
      EXPECT_TRUE(m.startsWith(QStringLiteral("El reporte "))) << e.what();
      EXPECT_TRUE(m.contains(QStringLiteral("pixeles"))) << e.what();
    }
  }
}

TEST(KitReporte, CortesPorPuntosDeCodigo) {
  const QString cuarenta = QString(40, QLatin1Char('a'));
  EXPECT_EQ(reporte::cortar(cuarenta, 40), cuarenta);
  EXPECT_EQ(reporte::cortar(cuarenta + "b", 40), QString(37, QLatin1Char('a')) + "...");
  // Un emoji es un carácter aunque ocupe dos unidades UTF-16; nunca queda partido a la mitad.
  QString emojis;
  for (int i = 0; i < 40; ++i) emojis += QStringLiteral("🧺");
  EXPECT_EQ(reporte::cortar(emojis, 40), emojis);
  const QString cortado = reporte::cortar(emojis + "x", 40);
  EXPECT_EQ(cortado.toUcs4().size(), 40);
  // An emoji takes two UTF-16 units, so the 37 that are kept before the three dots are the first
  // 74 units.
  EXPECT_TRUE(cortado.startsWith(emojis.left(74)));
  EXPECT_TRUE(cortado.endsWith(QStringLiteral("🧺...")));

  const QFont f = reporte::fuente(14);
  const QString largo = QStringLiteral("Detergente líquido concentrado");
  // A width of 0 means no limit; a width too small even for the ellipsis gives an empty text.
  EXPECT_EQ(reporte::recortar(largo, f, 0), largo);
  EXPECT_EQ(reporte::recortar(largo, f, 10000), largo);
  EXPECT_EQ(reporte::recortar(largo, f, 1), QString());
  const QString r = reporte::recortar(largo, f, 120);
  EXPECT_TRUE(r.endsWith(QStringLiteral("…")));
  EXPECT_LE(reporte::ancho(r, f), 120);
  // r holds some letters plus the ellipsis, so taking r.size() letters from largo means one more
  // than was kept. That this no longer fits proves r is the longest cut.
  const QString uno_mas = largo.left(r.size()) + QStringLiteral("…");
  EXPECT_GT(reporte::ancho(uno_mas, f), 120);
}

TEST(KitReporte, MedidaDelLogo) {
  struct Caso {
    QSize original, pegado;
  };
  // The logo is scaled to fit 190 x 92 with its proportions. Halves round to even: 400 x 100
  // scales to a height of 47.5 and becomes 48, 380 x 93 scales to 46.5 and becomes 46. A side that
  // would shrink to zero stays at 1.
  for (const Caso& c : std::vector<Caso>{{{400, 100}, {190, 48}},
                                         {{380, 93}, {190, 46}},
                                         {{100, 400}, {23, 92}},
                                         {{500, 500}, {92, 92}},
                                         {{1, 5000}, {1, 92}},
                                         {{5000, 1}, {190, 1}}})
    EXPECT_EQ(reporte::medida_logo(c.original), c.pegado) << c.original.width() << "x" << c.original.height();
}

TEST(KitReporte, PegarLogoConSuTransparencia) {
  QTemporaryDir dir;
  QImage logo(400, 100, QImage::Format_ARGB32);
  logo.fill(Qt::transparent);
  for (int y = 0; y < 100; ++y)
    for (int x = 0; x < 200; ++x) logo.setPixelColor(x, y, QColor(0x15, 0x65, 0xc0));
  const QString ruta = dir.filePath(QStringLiteral("logo.png"));
  ASSERT_TRUE(logo.save(ruta));
  const QString basura = dir.filePath(QStringLiteral("logo_roto.png"));
  {
    QFile f(basura);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("esto no es una imagen");
  }

  Lienzo l(400, 200);
  EXPECT_EQ(reporte::pegar_logo_negocio(l, ruta), QSize(190, 48));
  EXPECT_EQ(l.imagen().pixelColor(60, 40), QColor(0x15, 0x65, 0xc0));
  // La mitad transparente deja la hoja blanca.
  EXPECT_EQ(l.imagen().pixelColor(200, 40), QColor(Qt::white));
  // A broken file, a missing one and no path at all behave alike: size 0 x 0 and no exception, so
  // a report can go on without a logo.
  EXPECT_EQ(reporte::pegar_logo_negocio(l, basura), QSize(0, 0));
  EXPECT_EQ(reporte::pegar_logo_negocio(l, dir.filePath(QStringLiteral("no_existe.png"))), QSize(0, 0));
  EXPECT_EQ(reporte::pegar_logo_negocio(l, std::nullopt), QSize(0, 0));
}

TEST(KitReporte, Membrete) {
  std::vector<TextoDibujado> textos;
  Lienzo l(1150, 300, &textos);
  reporte::dibujar_membrete(l, {QStringLiteral("Lavandería Bruvela"),
                                QStringLiteral("Título"),
                                QStringLiteral("Filtro"),
                                QStringLiteral("Generado el 2026-08-25 18:00"),
                                {}});
  ASSERT_EQ(textos.size(), 4u);
  const double ys[] = {30, 70, 94, 116};
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_DOUBLE_EQ(textos[i].y, ys[i]);
    EXPECT_NEAR(textos[i].x + textos[i].ancho / 2, 575, 1e-9);
  }
  EXPECT_TRUE(textos[0].negrita);
  EXPECT_EQ(textos[0].tamano, 30);
  EXPECT_EQ(textos[0].color, QColor(COLOR_PRIMARIO));
  EXPECT_EQ(textos[1].tamano, 15);
  EXPECT_EQ(l.imagen().pixelColor(30, 138), QColor(Qt::black));
  EXPECT_EQ(l.imagen().pixelColor(1120, 138), QColor(Qt::black));
  // The line ends at 1120 inclusive, so the first white pixel is 1121.
  EXPECT_EQ(l.imagen().pixelColor(1121, 138), QColor(Qt::white));
  // Seconds are dropped, not rounded: 18:05:59 stays 18:05.
  EXPECT_EQ(sello_reporte(QDateTime(QDate(2026, 8, 25), QTime(18, 5, 59))), QStringLiteral("2026-08-25 18:05"));
}

}  // namespace
}  // namespace bruvela
