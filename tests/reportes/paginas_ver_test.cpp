// Las tarjetas de consejos y lineamientos, sus íconos y la página de quiénes somos.

#include <gtest/gtest.h>

#include <QFile>
#include <QPainter>
#include <QTemporaryDir>

#include "reportes/contenido_ver.h"
#include "reportes/paginas_ver.h"
#include "reportes/paleta.h"

namespace bruvela {
namespace {

// Returns a copy of the first entry whose text is exactly `t`, so the result stays usable after
// the list is cleared. A sentence split over two drawn entries is not found; join the list with
// `unir` for that.
std::optional<TextoDibujado> primero(const std::vector<TextoDibujado>& textos, const QString& t) {
  for (const auto& d : textos)
    if (d.texto == t) return d;
  return std::nullopt;
}

// Joining with a space lets a phrase be found even when word wrapping put its words in two
// consecutive entries.
QString unir(const std::vector<TextoDibujado>& textos) {
  QStringList r;
  for (const auto& t : textos) r << t.texto;
  return r.join(QLatin1Char(' '));
}

TEST(ContenidoVer, TarjetasEnOrdenConIconosConocidos) {
  // The sizes are asserted, not just expected, because the checks below index positions 31 and 5
  // directly; a shorter list has to end the test here.
  ASSERT_EQ(CONSEJOS_SISTEMA().size(), 32u);
  ASSERT_EQ(LINEAMIENTOS_SISTEMA().size(), 6u);
  EXPECT_EQ(ICONOS_CONSEJOS().size(), 13);
  EXPECT_EQ(CONSEJOS_SISTEMA()[0].titulo, QStringLiteral("Busca productos sin tocar el mouse"));
  EXPECT_EQ(CONSEJOS_SISTEMA()[31].titulo, QStringLiteral("El teléfono se abre con PIN, y lo que viaja va cifrado"));
  EXPECT_EQ(LINEAMIENTOS_SISTEMA()[5].titulo, QStringLiteral("Stripe Terminal: solo funciona con ciertos lectores"));
  // Positions count from 0, so these are the 1st, 14th and 18th cards.
  for (int i : {0, 13, 17}) EXPECT_EQ(CONSEJOS_SISTEMA()[static_cast<std::size_t>(i)].icono, QStringLiteral("ventas"));
  // Cada texto es un párrafo del largo de una tarjeta.
  auto palabras = [](const QString& t) { return t.split(QLatin1Char(' '), Qt::SkipEmptyParts).size(); };
  for (const Tarjeta& t : CONSEJOS_SISTEMA()) {
    EXPECT_TRUE(icono_conocido(t.icono)) << t.titulo.toStdString();
    // Both limits are inclusive, and double spaces do not inflate the count because empty parts
    // are skipped.
    EXPECT_GE(palabras(t.texto), 25) << t.titulo.toStdString();
    EXPECT_LE(palabras(t.texto), 60) << t.titulo.toStdString();
  }
  for (const Tarjeta& t : LINEAMIENTOS_SISTEMA()) {
    EXPECT_TRUE(icono_conocido(t.icono)) << t.titulo.toStdString();
    EXPECT_GE(palabras(t.texto), 47) << t.titulo.toStdString();
    EXPECT_LE(palabras(t.texto), 99) << t.titulo.toStdString();
  }
  for (const QString& k : ICONOS_CONSEJOS()) EXPECT_TRUE(icono_conocido(k)) << k.toStdString();
}

TEST(TarjetaConsejo, ContadorCategoriaYNadaFueraDeLaTarjeta) {
  std::vector<TextoDibujado> textos;
  // Index 1 is the card numbered 2: the generator is given the number and the total separately and
  // does not look the card up.
  const Tarjeta& t2 = CONSEJOS_SISTEMA()[1];
  const QImage img =
      generar_consejo_imagen(QStringLiteral("Mi Lavandería"), 2, 32, t2.titulo, t2.texto, t2.icono,
                             QStringLiteral("Consejos del sistema"), QStringLiteral("Consejo"), {.textos = &textos});
  EXPECT_EQ(img.width(), 640);
  ASSERT_FALSE(textos.empty());
  // The counter is expected to be the last text drawn, so anything drawn after it would break this
  // check and the one for the guidelines.
  EXPECT_EQ(textos.back().texto, QStringLiteral("Consejo 2 de 32"));
  EXPECT_EQ(textos.back().color, QColor(0x99, 0x99, 0x99));
  ASSERT_TRUE(primero(textos, QStringLiteral("Consejos del sistema")));

  textos.clear();
  const Tarjeta& l3 = LINEAMIENTOS_SISTEMA()[2];
  generar_consejo_imagen(QStringLiteral("Mi Lavandería"), 3, 6, l3.titulo, l3.texto, l3.icono,
                         QStringLiteral("Lineamientos"), QStringLiteral("Lineamiento"), {.textos = &textos});
  EXPECT_EQ(textos.back().texto, QStringLiteral("Lineamiento 3 de 6"));
  const auto categoria = primero(textos, QStringLiteral("Lineamientos"));
  ASSERT_TRUE(categoria);
  EXPECT_EQ(categoria->y, 58);

  // Ningún texto de ninguna tarjeta se sale de los márgenes, ni los títulos largos.
  std::vector<Tarjeta> todas = CONSEJOS_SISTEMA();
  // `begin()` and `end()` come from two separate calls, which is valid only while the function
  // returns the same vector both times.
  todas.insert(todas.end(), LINEAMIENTOS_SISTEMA().begin(), LINEAMIENTOS_SISTEMA().end());
  for (const Tarjeta& t : todas) {
    textos.clear();
    const QImage c =
        generar_consejo_imagen(QStringLiteral("Lavandería La Burbuja Feliz"), 12, 32, t.titulo, t.texto, t.icono,
                               QStringLiteral("Consejos del sistema"), QStringLiteral("Consejo"), {.textos = &textos});
    for (const auto& d : textos) {
      // The body starts at x = 30 on a canvas 640 wide, so the text area runs from 30 to 610. The
      // limits 29 and 611 leave one pixel of tolerance per side.
      EXPECT_GE(d.x, 29) << t.titulo.toStdString() << ": " << d.texto.toStdString();
      EXPECT_LE(d.x + d.ancho, 611) << t.titulo.toStdString() << ": " << d.texto.toStdString();
    }
    EXPECT_LE(c.height(), 640) << t.titulo.toStdString();
  }
}

TEST(TarjetaConsejo, CuerpoDeUnRenglonALaIzquierda) {
  std::vector<TextoDibujado> textos;
  generar_consejo_imagen(QStringLiteral("Mi Lavandería"), 1, 1, QStringLiteral("Corto"),
                         QStringLiteral("Un cuerpo corto"), QStringLiteral("ventas"),
                         QStringLiteral("Consejos del sistema"), QStringLiteral("Consejo"), {.textos = &textos});
  const auto cuerpo = primero(textos, QStringLiteral("Un cuerpo corto"));
  ASSERT_TRUE(cuerpo);
  EXPECT_EQ(cuerpo->x, 30);
  EXPECT_EQ(cuerpo->y, 250);
}

TEST(IconosConsejo, UnaClaveDesconocidaDibujaLaAlerta) {
  // Everything except the icon key is fixed, so any difference between two of these images comes
  // from the icon.
  auto tarjeta = [](const QString& clave) {
    return generar_consejo_imagen(QStringLiteral("Mi Lavandería"), 1, 32, QStringLiteral("Título"),
                                  QStringLiteral("Texto de la tarjeta."), clave);
  };
  const QImage alerta = tarjeta(QStringLiteral("alertas"));
  // QImage equality compares the contents, so an unknown key and a null one must both give the
  // very same card as "alertas".
  EXPECT_EQ(tarjeta(QStringLiteral("no_existe")), alerta);
  EXPECT_EQ(tarjeta(QString()), alerta);
  // Cada uno de los trece dibuja algo distinto dentro del disco.
  std::vector<QImage> discos;
  for (const QString& k : ICONOS_CONSEJOS()) {
    // The crop is centred on x = 320, half of the 640 width, and spans 274 to 365 across and 102
    // to 193 down. The title and body stay out of the comparison.
    const QImage disco = tarjeta(k).copy(320 - 46, 102, 92, 92);
    for (const QImage& otro : discos) EXPECT_NE(disco, otro) << k.toStdString();
    discos.push_back(disco);
    // Being different from the others is not enough, since one empty disc would also pass. This
    // counts bluish pixels, with high blue and low red, and requires more than 30.
    int tinta = 0;
    for (int y = 0; y < disco.height(); ++y)
      for (int x = 0; x < disco.width(); ++x)
        if (disco.pixelColor(x, y).blue() > 150 && disco.pixelColor(x, y).red() < 90) ++tinta;
    EXPECT_GT(tinta, 30) << k.toStdString();
  }
}

TEST(Nosotros, SinLogoLaBandaAzulConElNombreDibujado) {
  std::vector<TextoDibujado> textos;
  const QImage img = generar_nosotros_imagen(NOSOTROS(), QStringLiteral("Mi Lavandería"),
                                             QStringLiteral("/no/existe.png"), {.textos = &textos});
  EXPECT_EQ(img.width(), 900);
  EXPECT_EQ(img.pixelColor(3, 3), QColor(COLOR_PRIMARIO));
  // The band without a logo is 130 tall: y = 129 is still blue and y = 131 is already white.
  EXPECT_EQ(img.pixelColor(3, 129), QColor(COLOR_PRIMARIO));
  EXPECT_EQ(img.pixelColor(3, 131), QColor(Qt::white));
  const auto marca = primero(textos, QStringLiteral("Quorvex"));
  ASSERT_TRUE(marca);
  EXPECT_EQ(marca->y, 22);
  EXPECT_EQ(marca->color, QColor(Qt::white));
  EXPECT_TRUE(primero(textos, QStringLiteral("Creadores de software")));
  const auto linea = primero(textos, QStringLiteral("Nosotros — Mi Lavandería"));
  ASSERT_TRUE(linea);
  // The line starts 20 below the band: 130 + 20 = 150. With the logo the same rule gives 290 + 20
  // = 310.
  EXPECT_EQ(linea->y, 150);
  EXPECT_TRUE(primero(textos, QStringLiteral("Nuestra misión")));
  // Searched in the joined text because the paragraph may wrap between the two words.
  EXPECT_TRUE(unir(textos).contains(QStringLiteral("inteligencia artificial")));
  for (const auto& t : textos) EXPECT_LE(t.x + t.ancho, 871) << t.texto.toStdString();
}

TEST(Nosotros, ConLogoLaBandaEsSuAltoMas40YLoTransparenteQuedaBlanco) {
  QTemporaryDir dir;
  const QString ruta = dir.filePath(QStringLiteral("logo_quorvex.png"));
  QImage logo(500, 250, QImage::Format_ARGB32);
  logo.fill(Qt::transparent);
  // The temporary painter is destroyed at the end of this statement, so painting has finished
  // before the image is saved. The red square covers 200 to 299 by 75 to 174, which includes the
  // centre of the logo.
  QPainter(&logo).fillRect(200, 75, 100, 100, QColor(0xd0, 0x10, 0x10));
  ASSERT_TRUE(logo.save(ruta));

  const auto cargado = cargar_logo_quorvex(250, ruta);
  ASSERT_TRUE(cargado);
  // The file is already 250 tall, the same figure given to the loader, so its size must come back
  // unchanged.
  EXPECT_EQ(cargado->size(), QSize(500, 250));
  EXPECT_FALSE(cargado->hasAlphaChannel());
  EXPECT_EQ(cargado->pixelColor(10, 10), QColor(Qt::white));

  std::vector<TextoDibujado> textos;
  const QImage img = generar_nosotros_imagen(NOSOTROS(), QStringLiteral("Mi Lavandería"), ruta, {.textos = &textos});
  // The logo is centred: (900 - 500) / 2 = 200 from the left, and 20 from the top. Its 250 of
  // height plus 20 above and below make the band of 290.
  EXPECT_EQ(img.pixelColor(200 + 10, 20 + 10), QColor(Qt::white));  // el fondo transparente del logo
  EXPECT_EQ(img.pixelColor(200 + 250, 20 + 125), QColor(0xd0, 0x10, 0x10));
  EXPECT_EQ(img.pixelColor(5, 290), QColor(0xdd, 0xdd, 0xdd));  // la raya bajo la banda de 290
  // Ni el nombre dibujado ni su subtítulo: el logo los reemplaza.
  for (const auto& t : textos) EXPECT_GT(t.y, 290) << t.texto.toStdString();
  EXPECT_FALSE(primero(textos, QStringLiteral("Creadores de software")));
  const auto linea = primero(textos, QStringLiteral("Nosotros — Mi Lavandería"));
  ASSERT_TRUE(linea);
  EXPECT_EQ(linea->y, 310);

  // Un archivo que no es imagen es como no tener logo.
  const QString malo = dir.filePath(QStringLiteral("malo.png"));
  QFile f(malo);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("no soy una imagen");
  // Closing flushes the bytes to disk, so the loader finds a file that exists but cannot be
  // decoded, a different case from the missing path in the previous test.
  f.close();
  EXPECT_FALSE(cargar_logo_quorvex(250, malo));
  EXPECT_EQ(generar_nosotros_imagen(NOSOTROS(), QStringLiteral("Mi Lavandería"), malo).pixelColor(3, 3),
            QColor(COLOR_PRIMARIO));
}

}  // namespace
}  // namespace bruvela
