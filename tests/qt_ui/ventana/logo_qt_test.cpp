/*
 * Checks the path of the shop's logo from a picked file to the pixmap and label shown on screen.
 * Images are written to one temporary folder and copied into the database's own folder, from which
 * logo_del_negocio and etiqueta_de_logo load them. The first two tests store the copy with
 * guardar_logo, while the last one drives cambiar_logo with scripted answers to the file dialog
 * and also checks the logo_path setting. The tests look for a logo before storing one, so the
 * empty result is covered too.
 */
#include <gtest/gtest.h>

#include "soporte/qt/impresion_qt.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>

#include "nucleo/logo.h"
#include "qt_ui/kit/dialogos_qt.h"
#include "qt_ui/ventana/sistema_qt.h"
#include "soporte/base_temporal.h"

using namespace bruvela;

namespace {

class LogoEnPantalla : public ::testing::Test {
 protected:
  pruebas::BaseTemporal base;
  QTemporaryDir origen;
  QString fuera(const QString& n) { return QDir(origen.path()).filePath(n); }
  // The extension in the name decides the format that save writes. The check is EXPECT because
  // ASSERT can't be used in a function that returns a value.
  QString imagen(const QString& nombre, int ancho, int alto) {
    QImage img(ancho, alto, QImage::Format_RGB32);
    img.fill(Qt::red);
    QString ruta = fuera(nombre);
    EXPECT_TRUE(img.save(ruta));
    return ruta;
  }
};

TEST_F(LogoEnPantalla, SeAjustaAlCuadradoSinAgrandarDeMas) {
  EXPECT_FALSE(logo_del_negocio(base.db(), LADO_LOGO, base.carpeta()));
  struct Caso {
    int ancho, alto;
    double lado;
    QSize esperado;
  };
  // The expected sizes fit a factor of min(lado/ancho, lado/alto, 2). For 40x20 in 132 that is
  // min(3.3, 6.6, 2) = 2, giving 80x40; for 400x100 it is 0.33, giving 132x33; for 100x400 in 84
  // it is 0.21, giving 21x84.
  const Caso casos[] = {
      {40, 20, 132, {80, 40}},  // el doble, no más
      {400, 100, 132, {132, 33}},
      {100, 400, 84, {21, 84}},  // uno alto sale angosto
      {500, 500, 0.5, {1, 1}},   // el lado es al menos 1
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(testing::Message() << c.ancho << "x" << c.alto);
    // Each turn stores its image over the same folder, so a stale logo from the previous case
    // would show up as a wrong size.
    guardar_logo(imagen(QStringLiteral("logo_%1x%2.png").arg(c.ancho).arg(c.alto), c.ancho, c.alto), base.carpeta());
    auto p = logo_del_negocio(base.db(), c.lado, base.carpeta());
    ASSERT_TRUE(p);
    EXPECT_EQ(p->size(), c.esperado);
  }
}

TEST_F(LogoEnPantalla, ElMarcoTieneTamanoFijo) {
  EXPECT_EQ(etiqueta_de_logo(base.db(), LADO_LOGO_CHICO, base.carpeta()), nullptr);
  // One image is smaller than the frame and the other much larger and wider, yet both must give
  // the same label.
  for (auto [ancho, alto] : {std::pair{40, 20}, std::pair{1000, 300}}) {
    guardar_logo(imagen(QStringLiteral("l.png"), ancho, alto), base.carpeta());
    // The label is created without a parent, so the caller owns it and has to delete it.
    std::unique_ptr<QLabel> e(etiqueta_de_logo(base.db(), LADO_LOGO_CHICO, base.carpeta(), true));
    ASSERT_TRUE(e);
    EXPECT_EQ(e->size(), QSize(100, 100));
    // Equal minimum and maximum sizes keep a layout from stretching or shrinking the frame.
    EXPECT_EQ(e->minimumSize(), QSize(100, 100));
    EXPECT_EQ(e->maximumSize(), QSize(100, 100));
    EXPECT_TRUE(e->styleSheet().contains(QStringLiteral("#4a4a4a")));
  }
}

// El flujo del menú, de punta a punta por la costura: elegir archivo, copiar, anotar y avisar.
TEST_F(LogoEnPantalla, CambiarDesdeElMenu) {
  Silenciar s;
  // nullopt plays the user closing the file dialog: nothing is changed and no message appears,
  // though the request itself is still recorded.
  s.elegir_archivo(std::nullopt);
  EXPECT_FALSE(cambiar_logo(nullptr, base.db(), base.carpeta()));
  EXPECT_TRUE(s.mensajes().empty());
  EXPECT_EQ(s.pedidos(), QStringList{"Elegir logo de la tienda"});

  s.elegir_archivo(imagen(QStringLiteral("Tienda.PNG"), 60, 60));
  EXPECT_TRUE(cambiar_logo(nullptr, base.db(), base.carpeta()));
  // The stored name is fixed and its extension lowercased: "Tienda.PNG" ends up as "logo.png".
  EXPECT_EQ(base->get_config("logo_path"), QStringLiteral("logo.png"));
  ASSERT_EQ(s.mensajes().size(), 1u);
  EXPECT_EQ(s.mensajes()[0], (MensajeRegistrado{TIPO_INFO, "Logo cambiado",
                                                "El logo nuevo sale en el ticket y en la pantalla de inicio."}));
  EXPECT_TRUE(logo_del_negocio(base.db(), LADO_LOGO, base.carpeta()));

  // Un archivo de texto se guarda y se informa; luego ninguna ventana muestra logo.
  QFile txt(fuera("notas.txt"));
  ASSERT_TRUE(txt.open(QIODevice::WriteOnly));
  txt.write("no soy imagen");
  txt.close();
  s.elegir_archivo(fuera("notas.txt"));
  EXPECT_TRUE(cambiar_logo(nullptr, base.db(), base.carpeta()));
  EXPECT_EQ(base->get_config("logo_path"), QStringLiteral("logo.txt"));
  EXPECT_FALSE(logo_del_negocio(base.db(), LADO_LOGO, base.carpeta()));
  EXPECT_EQ(etiqueta_de_logo(base.db(), LADO_LOGO, base.carpeta()), nullptr);

  // This file was never created, so the copy fails. The setting must keep pointing to the previous
  // logo.
  s.elegir_archivo(fuera("borrado.png"));
  EXPECT_FALSE(cambiar_logo(nullptr, base.db(), base.carpeta()));
  // Messages pile up in the same recorder: one for the PNG, one for the text file and now the
  // error, hence index 2.
  ASSERT_EQ(s.mensajes().size(), 3u);
  EXPECT_EQ(s.mensajes()[2].tipo, TIPO_ERROR);
  EXPECT_EQ(s.mensajes()[2].titulo, QStringLiteral("Error"));
  EXPECT_TRUE(s.mensajes()[2].texto.startsWith(QStringLiteral("No se pudo copiar la imagen:\n")));
  EXPECT_EQ(base->get_config("logo_path"), QStringLiteral("logo.txt"));
}

}  // namespace
