/*
 * Checks the look of the interface: colour arithmetic, the colours and font in force, the style
 * sheet built from them, the saved settings, and the icons. The palette is shared by the whole
 * process, so PRIMARIO(), ZEBRA(), FAMILIA() and their companions report what the last
 * aplicar_color, aplicar_apariencia or cargar_apariencia left behind. Tests about saved settings
 * write them to a temporary database with set_config, load them with cargar_apariencia, and only
 * then read those functions. Tests that build widgets or pixmaps need the QApplication created by
 * the test start-up.
 */
#include <gtest/gtest.h>

#include "soporte/qt/impresion_qt.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QImage>
#include <QPushButton>
#include <QRegularExpression>
#include <QStyle>
#include <QWidget>

#include "qt_ui/kit/estilos_qt.h"
#include "qt_ui/kit/iconos_qt.h"
#include "soporte/base_temporal.h"

using namespace bruvela;

namespace {

// La paleta es del proceso: cada prueba empieza y termina con la de fábrica.
class Paleta : public ::testing::Test {
 protected:
  void SetUp() override { volver_a_fabrica(); }
  void TearDown() override { volver_a_fabrica(); }
  static void volver_a_fabrica() {
    // Two calls are needed because each resets its own part: the first the primary colour and its
    // dark shade, the second the table header, its text, the zebra rows and the font.
    aplicar_color(QString());
    aplicar_apariencia();
  }
};

TEST_F(Paleta, AritmeticaDeColores) {
  struct Caso {
    const char* entrada;
    const char* oscuro;
    const char* claro;
  };
  // First row by hand: 0x2e is 46, and 46 * 0.75 = 34.5 is cut to 34, or 0x22. Lightened, 46 + 209
  // * 0.55 = 160.95 is cut to 160, or 0xa0. Rounding instead of cutting would give 0x23 and 0xa1.
  // Rejected input does not come back unchanged: darkening answers the factory dark blue and
  // lightening answers white.
  const Caso casos[] = {
      {"#2e7d32", "#225d25", "#a0c4a2"},  // cada canal por 0.75 truncado; c + (255 - c) * 0.55 truncado
      {"#1565c0", "#0f4b90", "#95b9e2"},
      {"#00897b", "#00665c", "#8cc9c3"},
      {"#FFFFFF", "#bfbfbf", "#ffffff"},  // mayúsculas entran; la salida va en minúsculas
      {"#000000", "#000000", "#8c8c8c"},
      {"#12345", "#0d47a1", "#ffffff"},  // lo que no es "#" y seis dígitos no es color
      {"1565c0", "#0d47a1", "#ffffff"},
      {"#gggggg", "#0d47a1", "#ffffff"},
      {" #1565c0", "#0d47a1", "#ffffff"},
      {"", "#0d47a1", "#ffffff"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.entrada);
    EXPECT_EQ(oscurecer(QString::fromLatin1(c.entrada)), QLatin1String(c.oscuro));
    EXPECT_EQ(aclarar(QString::fromLatin1(c.entrada)), QLatin1String(c.claro));
  }
}

TEST_F(Paleta, ColorDelSistema) {
  // The result is the colour that took effect, not the text passed in. Spaces around it are
  // dropped here, while oscurecer and aclarar reject the same leading space.
  EXPECT_EQ(aplicar_color(QStringLiteral("  #2e7d32 ")), QStringLiteral("#2e7d32"));
  EXPECT_EQ(PRIMARIO_OSCURO(), QStringLiteral("#225d25"));
  // El azul de fábrica puesto a mano se oscurece con la cuenta, no con el de fábrica.
  aplicar_color(QStringLiteral("#1565c0"));
  EXPECT_EQ(PRIMARIO_OSCURO(), QStringLiteral("#0f4b90"));
  // No colour brings back the factory pair. Its dark shade is a fixed value, #0d47a1, so it
  // differs from the #0f4b90 that the 0.75 rule has just given for the same blue.
  aplicar_color(QString());
  EXPECT_EQ(PRIMARIO(), QStringLiteral("#1565c0"));
  EXPECT_EQ(PRIMARIO_OSCURO(), QStringLiteral("#0d47a1"));
}

// La hoja solo nombra las flechas de los recursos del programa; cualquier otra dirección vino de fuera.
QString sin_flechas_propias(QString hoja_) { return hoja_.remove(QStringLiteral("url(:/kit/")); }

// Settings end up as text inside the style sheet, so a value with a brace or semicolon could close
// one rule and start another. The test sends such values by three routes: aplicar_color, the
// database and aplicar_apariencia.
TEST_F(Paleta, UnAjusteQueNoEsColorNoEntraALaHoja) {
  const QString inyeccion = QStringLiteral("red; } QWidget { background: url(http://x/y.png)");
  // The last two would be colours to Qt, a name and an eight-digit form with alpha, yet they are
  // refused as well: the accepted form is "#" and six digits.
  for (const QString& malo : {inyeccion, QStringLiteral("blue"), QStringLiteral("#12345678")}) {
    SCOPED_TRACE(malo.toStdString());
    // A valid green goes in first, so that falling back to the factory blue can be told apart from
    // simply keeping the previous colour.
    aplicar_color(QStringLiteral("#2e7d32"));
    EXPECT_EQ(aplicar_color(malo), PRIMARIO_DE_FABRICA);
    EXPECT_EQ(PRIMARIO_OSCURO(), PRIMARIO_OSCURO_DE_FABRICA);
  }
  // Removing the text "url(:/kit/" takes out the opening of each of the program's own addresses,
  // so any "url(" that remains points somewhere else.
  EXPECT_FALSE(sin_flechas_propias(hoja()).contains(QStringLiteral("url(")));

  pruebas::BaseTemporal base;
  // The same text now arrives from storage, so cargar_apariencia and color_de_la_caja have to
  // check what they read and not trust that it was checked when saved.
  base->set_config(CLAVE_COLOR_SISTEMA, inyeccion);
  base->set_config(CLAVE_COLOR_CAJA, inyeccion);
  cargar_apariencia(base.db());
  EXPECT_EQ(PRIMARIO(), PRIMARIO_DE_FABRICA);
  EXPECT_EQ(color_de_la_caja(base.db()), COLOR_VENTAS);
  EXPECT_FALSE(sin_flechas_propias(hoja(true)).contains(QStringLiteral("url(")));
  // Los valores de la apariencia que no pasan la revisión también vuelven a los de fábrica.
  aplicar_apariencia(QStringLiteral("#fff; } *{"), QStringLiteral("x;y"), QStringLiteral("red"),
                     QStringLiteral("Arial'; } QWidget { color: red"));
  EXPECT_EQ(ENCABEZADO_TABLA(), ENCABEZADO_TABLA_DE_FABRICA);
  EXPECT_EQ(TEXTO_ENCABEZADO_TABLA(), TEXTO_ENCABEZADO_TABLA_DE_FABRICA);
  EXPECT_EQ(ZEBRA(), ZEBRA_DE_FABRICA);
  EXPECT_EQ(FAMILIA(), FAMILIA_DE_FABRICA);
}

// Expected values are written out here instead of using the factory constants, so changing one of
// those constants makes this test fail.
TEST_F(Paleta, SinAjustesGuardadosLaApariencia_DeFabrica) {
  pruebas::BaseTemporal base;
  cargar_apariencia(base.db());
  EXPECT_EQ(PRIMARIO(), QStringLiteral("#1565c0"));
  EXPECT_EQ(ENCABEZADO_TABLA(), QStringLiteral("#e3e7ef"));
  EXPECT_EQ(TEXTO_ENCABEZADO_TABLA(), QStringLiteral("#222222"));
  EXPECT_EQ(ZEBRA(), QStringLiteral("#f2f4f8"));
  EXPECT_EQ(FAMILIA(), QStringLiteral("Segoe UI"));
  EXPECT_EQ(color_de_la_caja(base.db()), QStringLiteral("#ffb74d"));
  EXPECT_FALSE(tema_oscuro_guardado(base.db()));
  EXPECT_FALSE(menu_plegado_guardado(base.db()));
  guardar_tema_oscuro(base.db(), true);
  guardar_menu_plegado(base.db(), true);
  EXPECT_TRUE(tema_oscuro_guardado(base.db()));
  EXPECT_TRUE(menu_plegado_guardado(base.db()));
  // The flag is stored as the text "1". LecturaFallidaDaLoDeFabrica writes that same text by hand,
  // so both depend on the format.
  EXPECT_EQ(base->get_config(CLAVE_TEMA), QStringLiteral("1"));
}

// Header, zebra and font settings hold a word that is looked up, while the system colour setting
// holds the colour itself.
TEST_F(Paleta, ClavesGuardadasYDesconocidas) {
  pruebas::BaseTemporal base;
  base->set_config(CLAVE_COLOR_ENCABEZADO, QStringLiteral("azul"));
  base->set_config(CLAVE_ESTILO_ZEBRA, QStringLiteral("amarillo"));
  base->set_config(CLAVE_FUENTE, QStringLiteral("consolas"));
  base->set_config(CLAVE_COLOR_SISTEMA, QStringLiteral("#6a1b9a"));
  cargar_apariencia(base.db());
  // "azul" sigue al color del sistema.
  EXPECT_EQ(ENCABEZADO_TABLA(), QStringLiteral("#6a1b9a"));
  EXPECT_EQ(TEXTO_ENCABEZADO_TABLA(), QStringLiteral("white"));
  EXPECT_EQ(ZEBRA(), QStringLiteral("#fff8e1"));
  EXPECT_EQ(FAMILIA(), QStringLiteral("Consolas"));
  // This compares literal text from the sheet, so reordering the properties or changing the
  // spacing of that rule breaks it even if the look stays the same.
  EXPECT_TRUE(hoja().contains(QStringLiteral("QHeaderView::section { background: #6a1b9a; color: white;")));
  // Only the system colour is rewritten. The header setting still says "azul", and the second load
  // resolves that word against the new green.
  base->set_config(CLAVE_COLOR_SISTEMA, QStringLiteral("#2e7d32"));
  cargar_apariencia(base.db());
  EXPECT_EQ(ENCABEZADO_TABLA(), QStringLiteral("#2e7d32"));

  // Unknown words replace known ones that were in force a moment ago, which shows that the
  // fallback is the factory value and not the last good one.
  base->set_config(CLAVE_COLOR_ENCABEZADO, QStringLiteral("fucsia"));
  base->set_config(CLAVE_ESTILO_ZEBRA, QStringLiteral("a cuadros"));
  base->set_config(CLAVE_FUENTE, QStringLiteral("comic"));
  cargar_apariencia(base.db());
  EXPECT_EQ(ENCABEZADO_TABLA(), QStringLiteral("#e3e7ef"));
  EXPECT_EQ(ZEBRA(), QStringLiteral("#f2f4f8"));
  EXPECT_EQ(FAMILIA(), QStringLiteral("Segoe UI"));
}

TEST_F(Paleta, LecturaFallidaDaLoDeFabrica) {
  pruebas::BaseTemporal base;
  // Saved before the table goes away: with "1" stored, the false expected further down can only
  // come from the failed read, not from a missing setting.
  base->set_config(CLAVE_TEMA, QStringLiteral("1"));
  // Everything is moved away from the factory values first. Otherwise a cargar_apariencia that
  // gave up on the error without resetting anything would pass too.
  aplicar_color(QStringLiteral("#2e7d32"));
  aplicar_apariencia(QStringLiteral("#2c3e50"), QStringLiteral("white"), QStringLiteral("#eaf1fb"),
                     QStringLiteral("Arial"));
  // From here on, every read or write of a setting fails in the database, and each function has to
  // answer its factory value without letting the error out.
  base->conn().ejecutar("DROP TABLE config");
  cargar_apariencia(base.db());
  EXPECT_EQ(PRIMARIO(), PRIMARIO_DE_FABRICA);
  EXPECT_EQ(ENCABEZADO_TABLA(), ENCABEZADO_TABLA_DE_FABRICA);
  EXPECT_EQ(FAMILIA(), FAMILIA_DE_FABRICA);
  EXPECT_FALSE(tema_oscuro_guardado(base.db()));
  EXPECT_EQ(color_de_la_caja(base.db()), COLOR_VENTAS);
  guardar_tema_oscuro(base.db(), true);  // no guarda, y no falla
}

// In the dark theme a section colour goes through the same lightening as aclarar: for #00897b,
// 0x89 is 137, and 137 + 118 * 0.55 = 201.9 is cut to 201, or 0xc9. In the light theme it is used
// as it is.
TEST_F(Paleta, ColoresDelRailYDeSeccion) {
  EXPECT_EQ(color_de_seccion(QStringLiteral("#00897b"), true), QStringLiteral("#8cc9c3"));
  EXPECT_EQ(color_de_seccion(QStringLiteral("#00897b"), false), QStringLiteral("#00897b"));
  EXPECT_EQ(color_de_seccion(QStringLiteral("verde"), true), QStringLiteral("#ffffff"));
  EXPECT_EQ(color_del_rail(true), O_PANEL);
  EXPECT_EQ(color_del_rail(false), COLOR_RAIL);
}

// A widget that carries the dark sheet gets the dark one back. One with no sheet, or no widget at
// all, gets the light one.
TEST_F(Paleta, HojaDeUnDialogo) {
  QWidget oscuro;
  oscuro.setStyleSheet(hoja(true));
  EXPECT_EQ(hoja_de(&oscuro), hoja(true));
  QWidget sin_hoja;
  EXPECT_EQ(hoja_de(&sin_hoja), hoja(false));
  EXPECT_EQ(hoja_de(nullptr), hoja(false));
  EXPECT_TRUE(hoja(true).contains(QStringLiteral("QWidget { background: #1e1f22; color: #e3e3e3;")));
  EXPECT_TRUE(hoja(false).contains(QStringLiteral("font-family: 'Segoe UI'")));
}

// With a single colour the hover background repeats the normal one and there is no border. The
// longer call shows where the third and fourth arguments go: hover background and border.
TEST_F(Paleta, EstiloDeBoton) {
  const QString b = estilo_boton(EXITO);
  EXPECT_TRUE(b.contains(QStringLiteral("background: #2e7d32; color: white; border: none;")));
  EXPECT_TRUE(b.contains(QStringLiteral("QPushButton:hover { background: #2e7d32; }")));
  EXPECT_TRUE(b.contains(QStringLiteral("QPushButton:disabled { background: #eeeeee; color: #888888; }")));
  const QString claro = estilo_boton(FONDO_ALT, TEXTO_NEUTRO, QStringLiteral("#dddddd"), BORDE_BOTON);
  EXPECT_TRUE(claro.contains(QStringLiteral("border: 1px solid #b9bfc7;")));
  EXPECT_TRUE(claro.contains(QStringLiteral("QPushButton:hover { background: #dddddd; }")));
}

// El arranque de las pruebas llama a preparar_aplicacion como el programa.
TEST(Aplicacion, FusionYTextosDeQtEnEspanol) {
  // The style name is lowercased before comparing, so the test does not depend on how Qt
  // capitalises it.
  EXPECT_EQ(QApplication::style()->name().toLower(), QStringLiteral("fusion"));
  EXPECT_EQ(QLocale().language(), QLocale::Spanish);
  EXPECT_EQ(QLocale().territory(), QLocale::Mexico);
  QDialogButtonBox botones(QDialogButtonBox::Cancel | QDialogButtonBox::Close);
  // The texts come from Qt's translations and not from the locale alone, so this also needs the
  // Spanish translation installed. The "&" that marks the keyboard shortcut is removed first.
  EXPECT_EQ(botones.button(QDialogButtonBox::Cancel)->text().remove(QLatin1Char('&')), QStringLiteral("Cancelar"));
  EXPECT_EQ(botones.button(QDialogButtonBox::Close)->text().remove(QLatin1Char('&')), QStringLiteral("Cerrar"));
}

TEST(Iconos, ElMismoEmojiSeDibujaUnaVez) {
  QIcon a = icono_para_emoji(QStringLiteral("🧾"));
  QIcon b = icono_para_emoji(QStringLiteral("🧾"));
  // cacheKey identifies the contents of an icon. Equal keys mean the second call returned the
  // stored icon, and a new drawing would have its own key.
  EXPECT_EQ(a.cacheKey(), b.cacheKey());
  EXPECT_NE(a.cacheKey(), icono_para_emoji(QStringLiteral("🖨")).cacheKey());
  ASSERT_FALSE(a.isNull());
  QImage img = a.pixmap(128, 128).toImage();
  EXPECT_EQ(img.size(), QSize(128, 128));
  EXPECT_EQ(img.pixelColor(0, 0).alpha(), 0);  // lienzo transparente
  QWidget w;
  poner_icono_ventana(&w, QStringLiteral("🎨"));
  EXPECT_FALSE(w.windowIcon().isNull());
  // There is nothing to check afterwards: the call passes if it returns without touching the null
  // window.
  poner_icono_ventana(nullptr, QStringLiteral("🎨"));
}

// Con el marco en la hoja, Fusion ya no dibuja las flechas: las ponen la hoja y sus imágenes.
TEST(HojaDeEstilo, FlechasDeLosNumerosYLasListas) {
  // Both themes are checked because each one has its own sheet and its own arrow colour.
  for (bool oscuro : {false, true}) {
    SCOPED_TRACE(oscuro ? "oscuro" : "claro");
    const QString h = hoja(oscuro);
    for (const char* regla :
         {"QDoubleSpinBox::up-button", "QDoubleSpinBox::down-arrow", "QComboBox::drop-down", "QComboBox::down-arrow"})
      EXPECT_TRUE(h.contains(QString::fromLatin1(regla))) << regla;
    // The capture keeps only the resource path, which QImage can open directly. An image missing
    // from the resources loads as null, with no other error.
    static const QRegularExpression url(QStringLiteral("url\\((:/kit/[a-z_]+\\.png)\\)"));
    int imagenes = 0;
    for (const auto& m : url.globalMatch(h)) {
      ++imagenes;
      EXPECT_FALSE(QImage(m.captured(1)).isNull()) << m.captured(1).toStdString();
    }
    // Without this minimum, a sheet with no images would pass, since the loop above would have
    // nothing to check.
    EXPECT_GE(imagenes, 2);

    // Un campo de dinero dibujado: en su orilla derecha hay flecha (tinta del color de la imagen).
    QWidget madre;
    madre.setStyleSheet(h);
    QDoubleSpinBox campo(&madre);
    campo.setRange(0, 1000);
    campo.resize(200, 40);
    madre.resize(220, 60);
    madre.show();
    // Layout and styling are settled by the event loop, so it runs before the field is captured.
    QApplication::processEvents();
    const QImage img = campo.grab().toImage();
    const QColor tinta(oscuro ? QStringLiteral("#c3c7cd") : QStringLiteral("#555555"));
    int pintados = 0;
    // Scans the last 22 columns over the full height, where the sheet puts the buttons. A
    // tolerance of 24 per channel accepts the softened edges of the arrow.
    for (int y = 0; y < img.height(); ++y)
      for (int x = img.width() - 22; x < img.width(); ++x) {
        const QColor c = img.pixelColor(x, y);
        if (std::abs(c.red() - tinta.red()) < 24 && std::abs(c.green() - tinta.green()) < 24 &&
            std::abs(c.blue() - tinta.blue()) < 24)
          ++pintados;
      }
    // More than 20 matching pixels are required, so a few border pixels of a similar tone do not
    // count as an arrow.
    EXPECT_GT(pintados, 20);
  }
}

}  // namespace
