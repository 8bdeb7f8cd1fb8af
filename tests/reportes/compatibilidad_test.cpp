// La calificación del equipo con hechos inyectados, sus fronteras, la pantalla escalada (en un
// proceso hijo con QT_SCALE_FACTOR) y lo que la página dibuja.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include "reportes/compatibilidad.h"
#include "reportes/paleta.h"

namespace bruvela {
namespace {

const QString VERDE = QStringLiteral("#2e7d32");
const QString AMBAR = QStringLiteral("#f59e0b");
const QString ROJO = QStringLiteral("#c62828");

// A nullopt means the fact could not be measured, which is not the same as low: unknown RAM scores
// 15, while 3.9 GB scores 0.
plataforma::HechosEquipo hechos(std::optional<int> build, std::optional<double> ram, std::optional<double> disco) {
  return {build, ram, disco};
}

// One row: injected facts and screen, then what calificar_equipo must return. Both arrays follow
// the order of partes: system, RAM, disk, screen.
struct Caso {
  const char* nombre;
  plataforma::HechosEquipo hechos;
  MedidasPantalla pantalla;
  std::array<int, 4> puntos;
  std::array<const char*, 4> detectado;
};

// RAM steps at 8 and 4 GB, and Windows 11 begins at build 22000. Points come from the raw number,
// not the printed one: 7.99 GB shows as 8.0 GB yet earns 15, and 0.19 GB shows as 0.2 GB yet earns
// 0.
TEST(Compatibilidad, TablaDePuntos) {
  // The screen points in these rows fit size plus scale: 20 for 1920 x 1080, 12 for 1366 x 768, 0
  // below, and 5 more at 100%. So 1366 x 768 gives 17 at 100% and 12 at 125%, and 1920 x 1079
  // drops to 17 because both sides must reach the step.
  const std::vector<Caso> casos{
      {"equipo ideal",
       hechos(22631, 16, 50),
       {1920, 1080, 100},
       {35, 25, 15, 25},
       {"Windows 11 (build 22631), 64 bits", "16.0 GB", "50.0 GB libres", "1920 x 1080 px, escala de Windows al 100%"}},
      {"equipo mediano",
       hechos(19045, 8, 0.5),
       {1366, 768, 125},
       {20, 25, 8, 12},
       {"Windows 10 (build 19045), 64 bits", "8.0 GB", "0.5 GB libres", "1366 x 768 px, escala de Windows al 125%"}},
      {"escala 150",
       hechos(22000, 7.99, 1.0),
       {1920, 1080, 150},
       {35, 15, 15, 20},
       {"Windows 11 (build 22000), 64 bits", "8.0 GB", "1.0 GB libres", "1920 x 1080 px, escala de Windows al 150%"}},
      {"fronteras de abajo",
       hechos(21999, 3.9, 0.19),
       {1365, 768, 100},
       {20, 0, 0, 5},
       {"Windows 10 (build 21999), 64 bits", "3.9 GB", "0.2 GB libres", "1365 x 768 px, escala de Windows al 100%"}},
      {"fronteras justas",
       hechos(22000, 4.0, 0.2),
       {1366, 768, 100},
       {35, 15, 8, 17},
       {"Windows 11 (build 22000), 64 bits", "4.0 GB", "0.2 GB libres", "1366 x 768 px, escala de Windows al 100%"}},
      {"ancho sin alto",
       hechos(19045, 8, 2),
       {1920, 1079, 100},
       {20, 25, 15, 17},
       {"Windows 10 (build 19045), 64 bits", "8.0 GB", "2.0 GB libres", "1920 x 1079 px, escala de Windows al 100%"}},
      {"nada se pudo medir",
       hechos(std::nullopt, std::nullopt, std::nullopt),
       {800, 600, 175},
       {20, 15, 8, 0},
       {"No se pudo detectar", "No se pudo detectar", "No se pudo detectar",
        "800 x 600 px, escala de Windows al 175%"}},
  };
  const std::array<const char*, 4> etiquetas{"Sistema operativo", "Memoria RAM", "Espacio en disco libre", "Pantalla"};
  const std::array<int, 4> maximos{35, 25, 15, 25};
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    const Diagnostico d = calificar_equipo(c.hechos, c.pantalla);
    ASSERT_EQ(d.partes.size(), 4u);
    int suma = 0;
    for (std::size_t i = 0; i < 4; ++i) {
      EXPECT_EQ(d.partes[i].etiqueta, QString::fromUtf8(etiquetas[i]));
      EXPECT_EQ(d.partes[i].detectado, QString::fromUtf8(c.detectado[i]));
      EXPECT_EQ(d.partes[i].puntos, c.puntos[i]);
      EXPECT_EQ(d.partes[i].maximo, maximos[i]);
      // Added from the expected points, not from d, so puntaje is checked against the table: the
      // second row must give 20 + 25 + 8 + 12 = 65.
      suma += c.puntos[i];
    }
    EXPECT_EQ(d.puntaje, suma);
    EXPECT_EQ(d.veredicto, veredicto_de(suma));
  }
}

TEST(Compatibilidad, VeredictosYColores) {
  // Each limit is tried from both sides: 90, 75, 50 and 25 are the lowest scores of their
  // verdicts.
  const std::vector<std::pair<int, const char*>> fronteras{{100, "Excelente"},
                                                           {90, "Excelente"},
                                                           {89, "Bueno"},
                                                           {75, "Bueno"},
                                                           {74, "Aceptable"},
                                                           {50, "Aceptable"},
                                                           {49, "Limitado"},
                                                           {25, "Limitado"},
                                                           {24, "Este equipo no cumple"},
                                                           {20, "Este equipo no cumple"}};
  for (const auto& [puntaje, inicio] : fronteras)
    EXPECT_TRUE(veredicto_de(puntaje).startsWith(QString::fromUtf8(inicio)))
        << puntaje << " " << veredicto_de(puntaje).toStdString();
  EXPECT_EQ(veredicto_de(90), QStringLiteral("Excelente: este equipo supera los requisitos recomendados."));
  EXPECT_EQ(veredicto_de(24), QStringLiteral("Este equipo no cumple los requisitos mínimos."));
  // Solo un 100 completo es verde; 95 ya es ámbar.
  EXPECT_EQ(color_por_puntaje(100, 100), VERDE);
  EXPECT_EQ(color_por_puntaje(95, 100), AMBAR);
  // Zero points out of a positive maximum is red, but 0 out of 0 counts as complete and is green,
  // so the full-score case has to win over the zero case.
  EXPECT_EQ(color_por_puntaje(0, 25), ROJO);
  EXPECT_EQ(color_por_puntaje(0, 0), VERDE);
  EXPECT_EQ(fondo_por_color(VERDE), QStringLiteral("#f0fdf4"));
  EXPECT_EQ(fondo_por_color(AMBAR), QStringLiteral("#fffbeb"));
  EXPECT_EQ(fondo_por_color(ROJO), QStringLiteral("#fef2f2"));
}

TEST(Compatibilidad, LasMedidasDadasSeUsanSoloSiVienenLasTres) {
  const auto h = hechos(22631, 16, 50);
  EXPECT_EQ(diagnostico_equipo(1920, 1080, 100, h).puntaje, 100);
  EXPECT_EQ(diagnostico_equipo(1366, 768, 125, h).partes[3].puntos, 12);
  // Con solo una, se mide la pantalla de verdad (la de offscreen, no 1920 de ancho).
  const MedidasPantalla real = medidas_de_pantalla();
  const Diagnostico parcial = diagnostico_equipo(1920, std::nullopt, std::nullopt, h);
  EXPECT_EQ(parcial.partes[3].detectado,
            QStringLiteral("%1 x %2 px, escala de Windows al %3%").arg(real.ancho).arg(real.alto).arg(real.escala));
}

TEST(Compatibilidad, SinWindowsElSistemaNoSeDetectaYLoDemasSeMide) {
  // No facts are passed, so the function measures the machine that runs the test, which must be
  // one where no Windows build can be read. RAM and disk vary with the machine, so just the unit
  // at the end is checked.
  const Diagnostico d = diagnostico_equipo(1920, 1080, 100);
  EXPECT_EQ(d.partes[0].detectado, NO_SE_PUDO_DETECTAR);
  EXPECT_EQ(d.partes[0].puntos, 20);
  EXPECT_TRUE(d.partes[1].detectado.endsWith(QStringLiteral(" GB"))) << d.partes[1].detectado.toStdString();
  EXPECT_TRUE(d.partes[2].detectado.endsWith(QStringLiteral(" GB libres"))) << d.partes[2].detectado.toStdString();
}

// Corre solo como hijo de la prueba de abajo, con la pantalla y la escala que ella le pone.
TEST(PantallaEscalada, HijoMide) {
  // The variable marks the child process. In a normal run it is unset and the test skips, since
  // the screen in use need not match the expected text.
  const QByteArray esperado = qgetenv("BRUVELA_PANTALLA_ESPERADA");
  if (esperado.isEmpty()) GTEST_SKIP() << "solo corre como proceso hijo";
  const MedidasPantalla m = medidas_de_pantalla();
  EXPECT_EQ(QStringLiteral("%1x%2@%3").arg(m.ancho).arg(m.alto).arg(m.escala), QString::fromLatin1(esperado));
  // The facts are injected so that the screen is the one measured part: 35 + 25 + 15 + 20 = 95,
  // with 5 points lost to the 150% scale.
  const Diagnostico d = diagnostico_equipo(std::nullopt, std::nullopt, std::nullopt, hechos(22631, 16, 50));
  EXPECT_EQ(d.partes[3].detectado, QStringLiteral("1920 x 1080 px, escala de Windows al 150%"));
  EXPECT_EQ(d.partes[3].puntos, 20);
  EXPECT_EQ(d.puntaje, 95);
}

// Qt reads the platform and the scale factor when the application starts, so this test launches
// its own executable again with another environment. With a factor of 1.5 Qt reports this screen
// as 1280 x 720 logical units; medidas_de_pantalla has to get back to 1920 x 1080 and 150%.
TEST(PantallaEscalada, UnaPantallaDe1920Al150SeLeeComoTal) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString config = dir.filePath(QStringLiteral("pantalla.json"));
  QFile f(config);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  // Equal logicalDpi and logicalBaseDpi, with dpr 1, add no scaling of their own, so the 150%
  // comes from QT_SCALE_FACTOR alone.
  f.write(R"({"screens": [{"name": "principal", "x": 0, "y": 0, "width": 1920, "height": 1080,
             "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})");
  f.close();
  QProcess hijo;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen:configfile=") + config);
  env.insert(QStringLiteral("QT_SCALE_FACTOR"), QStringLiteral("1.5"));
  env.insert(QStringLiteral("BRUVELA_PANTALLA_ESPERADA"), QStringLiteral("1920x1080@150"));
  hijo.setProcessEnvironment(env);
  hijo.setProcessChannelMode(QProcess::MergedChannels);
  // The filter keeps the child to one test; without it, the child would run this test too and
  // start children of its own.
  hijo.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=PantallaEscalada.HijoMide")});
  ASSERT_TRUE(hijo.waitForFinished(120000));
  const QString salida = QString::fromUtf8(hijo.readAll());
  EXPECT_EQ(hijo.exitCode(), 0) << salida.toStdString();
  // The exit code is not enough: GoogleTest also returns 0 when the test skips or the filter
  // matches nothing. The count in this line proves that HijoMide really ran and passed.
  EXPECT_TRUE(salida.contains(QStringLiteral("[  PASSED  ] 1 test"))) << salida.toStdString();
}

// ----- La página -----

std::optional<TextoDibujado> primero(const std::vector<TextoDibujado>& textos, const QString& t) {
  // Compares the whole text and returns a copy of the first match in drawing order; nullopt means
  // it was not drawn.
  for (const auto& d : textos)
    if (d.texto == t) return d;
  return std::nullopt;
}

TEST(PaginaCompatibilidad, PuntosCajaYTextosDentroDeLaPagina) {
  const Diagnostico d = calificar_equipo(hechos(19045, 8, 0.5), {1366, 768, 125});  // 65
  std::vector<TextoDibujado> textos;
  const QImage img = generar_compatibilidad_imagen(QStringLiteral("Lavandería La Espuma"), d, {.textos = &textos});
  EXPECT_EQ(img.width(), 900);
  ASSERT_TRUE(primero(textos, QStringLiteral("Tu equipo")));
  const auto titulo = primero(textos, QStringLiteral("Puntaje de compatibilidad: 65/100"));
  ASSERT_TRUE(titulo);
  EXPECT_EQ(titulo->color, QColor(AMBAR));
  // La caja del puntaje: fondo ámbar claro junto a su barra.
  EXPECT_EQ(img.pixelColor(40, static_cast<int>(titulo->y) - 8), QColor(QStringLiteral("#fffbeb")));
  // Un punto por parte, del color de sus puntos, a la izquierda de su renglón.
  const std::array<const char*, 4> inicios{"Sistema", "Memoria", "Espacio", "Pantalla:"};
  // System 20 of 35, RAM 25 of 25, disk 8 of 15, screen 12 of 25: complete is green and partial is
  // amber.
  const std::array<QString, 4> colores{AMBAR, VERDE, AMBAR, AMBAR};
  for (std::size_t i = 0; i < 4; ++i) {
    std::optional<TextoDibujado> t;
    // Position is part of the search: x near 52 keeps to the column of the parts, and y below the
    // score title skips what is drawn above it. The first match wins.
    for (const auto& x : textos)
      if (x.x >= 51 && x.x <= 53 && x.texto.startsWith(QString::fromUtf8(inicios[i])) && x.y > titulo->y) {
        t = x;
        break;
      }
    ASSERT_TRUE(t) << inicios[i];
    EXPECT_EQ(img.pixelColor(37, static_cast<int>(t->y) + 11), QColor(colores[i])) << inicios[i];
  }
  for (const auto& t : textos) EXPECT_LE(t.x + t.ancho, 871) << t.texto.toStdString();
  EXPECT_LT(img.height(), 3000);
}

TEST(PaginaCompatibilidad, SinDiagnosticoSoloLosRequisitos) {
  std::vector<TextoDibujado> textos;
  const QImage img = generar_compatibilidad_imagen(QStringLiteral("Mi Lavandería"), std::nullopt, {.textos = &textos});
  EXPECT_TRUE(primero(textos, QStringLiteral("Requisitos mínimos")));
  EXPECT_TRUE(primero(textos, QStringLiteral("Requisitos recomendados")));
  EXPECT_TRUE(primero(textos, TITULO_LIMITACION));
  EXPECT_FALSE(primero(textos, QStringLiteral("Tu equipo")));
  EXPECT_EQ(REQUISITOS_MINIMOS().size(), 8);
  EXPECT_EQ(REQUISITOS_RECOMENDADOS().size(), 7);
  // Cortada bajo su última tinta: el recuadro de la limitación es lo último.
  const auto limite = primero(textos, TITULO_LIMITACION);
  // The 400 pixels leave room for the box under its title while still catching a page with a long
  // blank tail.
  EXPECT_LT(img.height(), limite->y + 400);
}

}  // namespace
}  // namespace bruvela
