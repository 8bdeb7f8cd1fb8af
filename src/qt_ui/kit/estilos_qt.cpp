/*
 * Keeps the colours and font family currently in force and turns them into style sheet text,
 * buttons and labels. One process-wide palette starts at the factory values; aplicar_color and
 * aplicar_apariencia replace its contents, the loading functions feed those two from saved
 * settings, and hoja reads the result. Values are checked before they enter the palette because
 * they are later pasted as text into the sheet. The system colour has to be set before the table
 * header colour is resolved, since one header option borrows it. A sheet is a string built at one
 * moment, so after a palette change it must be built and set again.
 */
#include "qt_ui/kit/estilos_qt.h"

#include <QApplication>
#include <QFont>
#include <QFontDatabase>
#include <QLabel>
#include <QLibraryInfo>
#include <QLocale>
#include <QPushButton>
#include <QRegularExpression>
#include <QStyleFactory>
#include <QTranslator>
#include <QWidget>

#include <cmath>

#include "nucleo/database.h"
#include "nucleo/errores.h"
#include "plataforma/fuentes.h"
#include "qt_ui/kit/ayudas_qt.h"

namespace bruvela {

namespace {

struct Paleta {
  QString primario = PRIMARIO_DE_FABRICA;
  QString primario_oscuro = PRIMARIO_OSCURO_DE_FABRICA;
  QString encabezado = ENCABEZADO_TABLA_DE_FABRICA;
  QString texto_encabezado = TEXTO_ENCABEZADO_TABLA_DE_FABRICA;
  QString zebra = ZEBRA_DE_FABRICA;
  QString familia = FAMILIA_DE_FABRICA;
};

// The palette is built on the first call, from the factory constants, and lives until the process
// ends. The reference is mutable: the two apply functions write through it and the public
// accessors expose it as const.
Paleta& paleta() {
  static Paleta p;
  return p;
}

// Splits "#rrggbb" into three numbers from 0 to 255: "#1565c0" gives 21, 101 and 192. On false the
// array is left unwritten, so callers must test the result before using it. The check up front is
// also why toInt needs no error flag.
bool canales(const QString& color, int rgb[3]) {
  if (!es_color(color)) return false;
  for (int i = 0; i < 3; ++i) rgb[i] = color.mid(1 + 2 * i, 2).toInt(nullptr, 16);
  return true;
}

// Inverse of canales, with lowercase digits. Each channel is padded to two digits, so 8 becomes
// "08"; without that the text would be shorter than seven characters and fail es_color. Channels
// must already be within 0 to 255.
QString texto_color(const int rgb[3]) {
  QString r = QStringLiteral("#");
  for (int i = 0; i < 3; ++i) r += QStringLiteral("%1").arg(rgb[i], 2, 16, QLatin1Char('0'));
  return r;
}

// El texto de los encabezados admite también "white", el único nombre que usan las tablas.
bool es_color_de_texto(const QString& t) { return es_color(t) || t == QLatin1String("white"); }

// Solo letras, números y espacios: el nombre va entre comillas dentro de la hoja.
bool es_familia(const QString& t) {
  // Compiled once and reused. The Unicode classes let accented names through, while quotes,
  // semicolons and braces do not match, so a family name cannot close its quoted value in the
  // sheet. An empty name or one over 64 characters is rejected.
  static const QRegularExpression re(QStringLiteral("^[\\p{L}\\p{N} ]{1,64}$"));
  return re.match(t).hasMatch();
}

}  // namespace

// These accessors return references into the live palette, not snapshots: a reference kept across
// aplicar_color or aplicar_apariencia shows the new value. Copy the string if the old one is still
// needed.
const QString& PRIMARIO() { return paleta().primario; }
const QString& PRIMARIO_OSCURO() { return paleta().primario_oscuro; }
const QString& ENCABEZADO_TABLA() { return paleta().encabezado; }
const QString& TEXTO_ENCABEZADO_TABLA() { return paleta().texto_encabezado; }
const QString& ZEBRA() { return paleta().zebra; }
const QString& FAMILIA() { return paleta().familia; }

// The "azul" entry leaves its background empty because this table is built once, while the system
// colour can change later; color_encabezado fills the gap at lookup time. The "gris" entry repeats
// the factory header colours.
const std::vector<OpcionEncabezado>& COLORES_ENCABEZADO() {
  static const std::vector<OpcionEncabezado> t{
      {"gris", "Gris azulado", "#e3e7ef", "#222222"},
      {"azul", "Azul institucional", "", "white"},
      {"marino", "Marino oscuro", "#2c3e50", "white"},
      {"verde", "Verde bosque", "#2e7d32", "white"},
      {"carbon", QStringLiteral("Gris carbón"), "#37474f", "white"},
      {"rosa", "Rosa pastel", "#f8d7e3", "#4a2733"},
      {"morado", "Morado", "#6a1b9a", "white"},
      {"violeta", "Violeta", "#7e57c2", "white"},
  };
  return t;
}

// "gris" equals the factory stripe colour. "plano" works by making the stripe the same white as
// the light theme's table background, so alternation stays on but cannot be seen.
const std::vector<OpcionZebra>& ESTILOS_ZEBRA() {
  static const std::vector<OpcionZebra> t{
      {"gris", "Gris claro", "#f2f4f8"},
      {"azul", QStringLiteral("Azul pálido"), "#eaf1fb"},
      {"verde", QStringLiteral("Verde pálido"), "#eafaf0"},
      {"amarillo", QStringLiteral("Amarillo pálido"), "#fff8e1"},
      {"rosa", QStringLiteral("Rosa pálido"), "#fdeef3"},
      {"violeta", QStringLiteral("Violeta pálido"), "#f3eefb"},
      {"plano", "Sin zebra (plano)", "#ffffff"},
  };
  return t;
}

// The first field is the key that familia_de looks up and the last is the family name that reaches
// the sheet. A new family must also satisfy es_familia, or aplicar_apariencia will replace it with
// the factory one.
const std::vector<OpcionFuente>& FUENTES() {
  static const std::vector<OpcionFuente> t{
      {"segoe", "Segoe UI (predeterminada)", "Segoe UI"},
      {"calibri", "Calibri", "Calibri"},
      {"arial", "Arial", "Arial"},
      {"verdana", "Verdana", "Verdana"},
      {"tahoma", "Tahoma", "Tahoma"},
      {"trebuchet", "Trebuchet MS", "Trebuchet MS"},
      {"century_gothic", "Century Gothic", "Century Gothic"},
      {"corbel", "Corbel", "Corbel"},
      {"georgia", "Georgia (con serifa)", "Georgia"},
      {"consolas", "Consolas (monoespaciada)", "Consolas"},
  };
  return t;
}

// Both letter cases pass and nothing is normalised. Short forms such as "#fff" and names such as
// "white" do not count as colours here.
bool es_color(const QString& texto) {
  static const QRegularExpression re(QStringLiteral("^#[0-9A-Fa-f]{6}$"));
  return re.match(texto).hasMatch();
}

// Scales each channel towards black and drops the fraction. With 0.75, "#1565c0" goes from 21,
// 101, 192 to 15, 75, 144, which is "#0f4b90". Keep the factor between 0 and 1 so that each
// channel still fits in two digits.
QString oscurecer(const QString& color, double factor) {
  int c[3];
  if (!canales(color, c)) return PRIMARIO_OSCURO_DE_FABRICA;
  for (int& v : c) v = static_cast<int>(v * factor);
  return texto_color(c);
}

// Moves each channel part of the way to 255: factor 0 leaves the colour alone and 1 gives white.
// With 0.55, "#1565c0" becomes 149, 185, 226, which is "#95b9e2". The factor must stay between 0
// and 1.
QString aclarar(const QString& color, double factor) {
  int c[3];
  if (!canales(color, c)) return QStringLiteral("#ffffff");
  for (int& v : c) v = static_cast<int>(v + (255 - v) * factor);
  return texto_color(c);
}

// Returns background and text as copies. For "azul" the background is the system colour at the
// moment of the call, so the lookup has to be repeated after aplicar_color. An unknown or empty
// key gives the factory pair.
std::pair<QString, QString> color_encabezado(const QString& clave) {
  for (const auto& o : COLORES_ENCABEZADO())
    if (o.clave == clave) return {o.fondo.isEmpty() ? PRIMARIO() : o.fondo, o.texto};
  return {ENCABEZADO_TABLA_DE_FABRICA, TEXTO_ENCABEZADO_TABLA_DE_FABRICA};
}

// A key that is not in the table, for instance an outdated saved one, falls back to the factory
// stripe instead of failing. familia_de follows the same rule.
QString color_zebra(const QString& clave) {
  for (const auto& o : ESTILOS_ZEBRA())
    if (o.clave == clave) return o.color;
  return ZEBRA_DE_FABRICA;
}

QString familia_de(const QString& clave) {
  for (const auto& o : FUENTES())
    if (o.clave == clave) return o.familia;
  return FAMILIA_DE_FABRICA;
}

// Sets the system colour and its dark companion together so they cannot drift apart. It works on a
// trimmed copy, so passing PRIMARIO() itself is fine. The table header is not touched: one that
// borrowed the previous system colour keeps it until aplicar_apariencia runs again.
QString aplicar_color(const QString& color) {
  QString c = color.trimmed();
  Paleta& p = paleta();
  // Un ajuste que no es color no entra a la hoja de estilo: vuelve el azul de fábrica.
  if (!es_color(c)) {
    p.primario = PRIMARIO_DE_FABRICA;
    p.primario_oscuro = PRIMARIO_OSCURO_DE_FABRICA;
  } else {
    p.primario = c;
    // The dark tone is derived here but fixed in the fallback branch. Passing "#1565c0" explicitly
    // therefore gives "#0f4b90", while an empty value gives the same blue with "#0d47a1".
    p.primario_oscuro = oscurecer(p.primario);
  }
  return p.primario;
}

// Replaces all four values on each call; it does not merge. To change just the font, pass the
// current header, header text and stripe too, or they return to the factory ones. With no
// arguments it resets the whole table appearance but leaves the system colour as it is.
void aplicar_apariencia(const std::optional<QString>& encabezado, const std::optional<QString>& texto_encabezado,
                        const std::optional<QString>& zebra, const std::optional<QString>& familia) {
  Paleta& p = paleta();
  // The test for presence comes first, so an absent optional is not dereferenced.
  p.encabezado = encabezado && es_color(*encabezado) ? *encabezado : ENCABEZADO_TABLA_DE_FABRICA;
  p.texto_encabezado =
      texto_encabezado && es_color_de_texto(*texto_encabezado) ? *texto_encabezado : TEXTO_ENCABEZADO_TABLA_DE_FABRICA;
  p.zebra = zebra && es_color(*zebra) ? *zebra : ZEBRA_DE_FABRICA;
  p.familia = familia && es_familia(*familia) ? *familia : FAMILIA_DE_FABRICA;
}

void cargar_color_guardado(Database& db) {
  QString guardado;
  try {
    guardado = db.get_config(CLAVE_COLOR_SISTEMA);
  } catch (const std::runtime_error& e) {
    anotar_falla(QStringLiteral("apariencia"), e, QStringLiteral("Color del sistema de fábrica"));
    guardado.clear();
  }
  // Runs after a successful read and after a failed one. A failed read arrives here as empty text,
  // which aplicar_color turns into the factory blues.
  aplicar_color(guardado);
}

// The order matters: the system colour is loaded first because the "azul" header takes its
// background from it. Reversed, the header would get the colour in force before loading.
void cargar_apariencia(Database& db) {
  cargar_color_guardado(db);
  try {
    auto [fondo, texto] = color_encabezado(db.get_config(CLAVE_COLOR_ENCABEZADO, COLOR_ENCABEZADO_POR_OMISION));
    QString zebra = color_zebra(db.get_config(CLAVE_ESTILO_ZEBRA, ESTILO_ZEBRA_POR_OMISION));
    QString familia = familia_de(db.get_config(CLAVE_FUENTE, FUENTE_POR_OMISION));
    // Applied once, after the three settings have been read, so a failure halfway cannot leave a
    // mix of saved and previous values.
    aplicar_apariencia(fondo, texto, zebra, familia);
  } catch (const std::runtime_error& e) {
    anotar_falla(QStringLiteral("apariencia"), e, QStringLiteral("Aspecto de fábrica"));
    // Resets header, stripe and family; the system colour loaded at the start is kept.
    aplicar_apariencia();
  }
}

// Just the text "1" counts as true. A missing or different value, or a failed read that raises a
// runtime_error, comes back as false, so a preference should be phrased so that false is its
// normal state.
bool preferencia_guardada(Database& db, const QString& clave) {
  try {
    return db.get_config(clave) == QLatin1String("1");
  } catch (const std::runtime_error& e) {
    anotar_falla(QStringLiteral("apariencia"), e, QStringLiteral("Preferencia por omisión"));
    return false;
  }
}

// Writes the "1" or "0" that preferencia_guardada compares against. A runtime_error is logged and
// not passed on, and the return type is void, so the caller gets no sign that the value was not
// stored.
void guardar_preferencia(Database& db, const QString& clave, bool valor) {
  try {
    db.set_config(clave, valor ? QStringLiteral("1") : QStringLiteral("0"));
  } catch (const std::runtime_error& e) {
    anotar_falla(QStringLiteral("apariencia"), e, QStringLiteral("No se guardó una preferencia"));
    // Una preferencia cosmética que no se guarda no detiene nada.
  }
}

// Unlike aplicar_color, this lowercases the saved colour. An invalid value and a failed read both
// end at the final return.
QString color_de_la_caja(Database& db) {
  try {
    QString c = db.get_config(CLAVE_COLOR_CAJA).trimmed();
    if (es_color(c)) return c.toLower();
  } catch (const std::runtime_error& e) {
    anotar_falla(QStringLiteral("apariencia"), e, QStringLiteral("Color de la Caja de fábrica"));
  }
  return COLOR_VENTAS;
}

QString color_del_rail(bool oscuro) { return oscuro ? O_PANEL : COLOR_RAIL; }

// In the dark theme the section colour is lightened so it stands out on the dark background; text
// that is not a colour becomes white there, but passes through unchanged in the light theme.
QString color_de_seccion(const QString& color, bool oscuro) { return oscuro ? aclarar(color) : color; }

// Builds the whole sheet as one string from the current palette. In the dark theme the stripe,
// header and header text are fixed constants, so the user's choices for them show in the light
// theme alone; the system colour and the family apply to both.
QString hoja(bool oscuro) {
  const QString fondo = oscuro ? O_FONDO : FONDO;
  const QString panel = oscuro ? O_PANEL : QStringLiteral("#ffffff");
  const QString texto = oscuro ? O_TEXTO : TEXTO;
  const QString tenue = oscuro ? O_TEXTO_TENUE : TEXTO_TENUE;
  const QString borde = oscuro ? O_BORDE : BORDE;
  const QString zebra = oscuro ? O_ZEBRA : ZEBRA();
  const QString encabezado = oscuro ? O_ENCABEZADO : ENCABEZADO_TABLA();
  const QString entrada = oscuro ? O_PANEL : QStringLiteral("#ffffff");
  const QString borde_control = oscuro ? QStringLiteral("#6b7079") : QStringLiteral("#8a9099");
  const QString texto_encabezado = oscuro ? O_TEXTO : TEXTO_ENCABEZADO_TABLA();
  const QString cuenta_fondo = oscuro ? QStringLiteral("#1c3a5e") : AZUL_SUAVE;
  const QString cuenta_texto = oscuro ? QStringLiteral("#bbdefb") : PRIMARIO_OSCURO();
  // The two lists must name the same classes: a control added here but not in the focus list would
  // show no coloured border when it has the focus.
  const QString campos = QStringLiteral("QTextEdit, QLineEdit, QComboBox, QDateEdit, QDoubleSpinBox, QSpinBox");
  const QString campos_foco = QStringLiteral(
      "QTextEdit:focus, QLineEdit:focus, QComboBox:focus, QDateEdit:focus, QDoubleSpinBox:focus, QSpinBox:focus");

  QString h;
  // An arg call with several strings fills its markers in a single pass, and the next call takes
  // the lowest marker left, here %4 for the size. The QWidget selector also matches its
  // subclasses, which is why labels, check boxes and menu items further down ask for a transparent
  // background.
  h += QStringLiteral("QWidget { background: %1; color: %2; font-family: '%3'; font-size: %4pt; }\n")
           .arg(fondo, texto, FAMILIA())
           .arg(PT_BASE);
  h += QStringLiteral(
           "QLabel#encabezado { background: %1; color: white; font-size: %2pt; font-weight: bold; padding: 18px 24px; "
           "}\n")
           .arg(PRIMARIO())
           .arg(PT_MEDIANA);
  h += QStringLiteral("QLabel#etiqueta { color: %1; font-size: %2pt; font-weight: bold; background: transparent; }\n")
           .arg(tenue)
           .arg(PT_CAMPO);
  h += QStringLiteral("QLabel#ayuda { color: %1; font-size: %2pt; background: transparent; }\n")
           .arg(TEXTO_MUY_TENUE)
           .arg(PT_CHICA);
  h += QStringLiteral("QLabel#aviso { color: %1; font-size: %2pt; background: transparent; }\n")
           .arg(PELIGRO)
           .arg(PT_CHICA);
  h += QStringLiteral(
           "QLabel#cuenta { background: %1; color: %2; font-size: %3pt; font-weight: bold; padding: 12px 14px; "
           "border-radius: 6px; }\n")
           .arg(cuenta_fondo, cuenta_texto)
           .arg(PT_MEDIANA);
  // The alternate colour shows up in views that have alternating row colours switched on; the
  // sheet does not turn them on by itself.
  h += QStringLiteral(
           "QTableView { background: %1; alternate-background-color: %2; border: 1px solid %3; border-radius: 6px; "
           "font-size: %4pt; selection-background-color: %5; selection-color: white; gridline-color: transparent; }\n")
           .arg(panel, zebra, borde)
           .arg(PT_CHICA)
           .arg(PRIMARIO());
  h += QStringLiteral(
           "QHeaderView::section { background: %1; color: %2; border: none; padding: 8px; font-size: %3pt; "
           "font-weight: bold; }\n")
           .arg(encabezado, texto_encabezado)
           .arg(PT_CHICA);
  // The first marker receives the selector list itself, so the same box applies to each kind of
  // field. The focus rule that follows changes just the border and inherits the rest from here.
  h += QStringLiteral(
           "%1 { background: %2; color: %3; border: 1px solid %4; border-radius: 6px; padding: 6px 8px; font-size: "
           "%5pt; }\n")
           .arg(campos, entrada, texto, borde)
           .arg(PT_CAMPO);
  h += QStringLiteral("%1 { border: 1px solid %2; }\n").arg(campos_foco, PRIMARIO());
  // Lugar para las flechas (18 px y aire), para que la de arriba reciba el clic.
  h += QStringLiteral("QSpinBox, QDoubleSpinBox { padding-right: 22px; }\n");
  // Con el marco en la hoja, Fusion ya no sabe dónde van las flechas ni la pestaña de la lista: se
  // les da lugar y fondo aquí, y la flecha la sigue dibujando el estilo con el color del texto.
  h += QStringLiteral(
           "QSpinBox::up-button, QDoubleSpinBox::up-button { subcontrol-origin: padding; subcontrol-position: top "
           "right; width: 20px; border-left: 1px solid %1; border-top-right-radius: 6px; background: %2; }\n"
           "QSpinBox::down-button, QDoubleSpinBox::down-button { subcontrol-origin: padding; subcontrol-position: "
           "bottom right; width: 20px; border-left: 1px solid %1; border-bottom-right-radius: 6px; background: %2; "
           "}\n")
           .arg(borde, fondo);
  h += QStringLiteral(
           "QSpinBox::up-button:hover, QDoubleSpinBox::up-button:hover, QSpinBox::down-button:hover, "
           "QDoubleSpinBox::down-button:hover { background: %1; }\n")
           .arg(borde);
  h += QStringLiteral(
           "QComboBox::drop-down, QDateEdit::drop-down { subcontrol-origin: border; subcontrol-position: top right; "
           "width: 24px; border: none; border-left: 1px solid %1; background: transparent; }\n")
           .arg(borde);
  // Las flechas, de los recursos (sin imagen la hoja no dibuja ninguna); una para cada tema.
  const QString tema = oscuro ? QStringLiteral("oscuro") : QStringLiteral("claro");
  // Each marker appears twice under the same number and one arg call fills both, so the dark theme
  // asks for abajo_oscuro.png and arriba_oscuro.png. Both themes need their pair of images in the
  // resources.
  h += QStringLiteral(
           "QComboBox::down-arrow, QDateEdit::down-arrow, QSpinBox::down-arrow, QDoubleSpinBox::down-arrow { image: "
           "url(:/kit/abajo_%1.png); width: 10px; height: 6px; }\n"
           "QSpinBox::up-arrow, QDoubleSpinBox::up-arrow { image: url(:/kit/arriba_%1.png); width: 10px; height: "
           "6px; }\n")
           .arg(tema);
  // The drop-down list is a view of its own inside the combo box, so it needs its own colours for
  // background, stripe and selection.
  h += QStringLiteral(
           "QComboBox QAbstractItemView { background: %1; alternate-background-color: %2; color: %3; "
           "selection-background-color: %4; selection-color: white; }\n")
           .arg(entrada, zebra, texto, PRIMARIO());
  h += QStringLiteral("QSplitter::handle { background: %1; width: 4px; }\n").arg(borde);
  h += QStringLiteral("QRadioButton, QCheckBox { background: transparent; font-size: %1pt; spacing: 8px; }\n")
           .arg(PT_BASE);
  // Tocar las casillas en la hoja apaga su dibujo nativo: la hoja las dibuja completas.
  h += QStringLiteral(
           "QCheckBox::indicator, QRadioButton::indicator { width: 18px; height: 18px; border: 2px solid %1; "
           "background: %2; }\n")
           .arg(borde_control, entrada);
  h += QStringLiteral("QCheckBox::indicator { border-radius: 4px; }\n");
  // The indicator measures 18 px plus a 2 px border on each side, 22 px in total, and half of that
  // makes it a circle. If the size or border changes, this radius has to change too.
  h += QStringLiteral("QRadioButton::indicator { border-radius: 11px; }\n");
  h += QStringLiteral("QCheckBox::indicator:hover, QRadioButton::indicator:hover { border-color: %1; }\n")
           .arg(PRIMARIO());
  // The checked state is shown by filling the indicator with the system colour, as no check image
  // is set.
  h += QStringLiteral(
           "QCheckBox::indicator:checked, QRadioButton::indicator:checked { background: %1; border-color: %1; }\n")
           .arg(PRIMARIO());
  h += QStringLiteral(
           "QCheckBox::indicator:disabled, QRadioButton::indicator:disabled { border-color: %1; background: %2; }\n")
           .arg(borde, fondo);
  h += QStringLiteral("QToolTip { background: %1; color: %2; border: 1px solid %3; padding: 4px; }\n")
           .arg(panel, texto, borde);
  // La barra de menús y sus menús: un panel con borde que se distingue de la ventana, y la entrada
  // bajo el ratón en el color del sistema.
  h += QStringLiteral(
           "QMenuBar { background: %1; border-bottom: 1px solid %2; }\n"
           "QMenuBar::item { background: transparent; padding: 5px 12px; }\n"
           "QMenuBar::item:selected, QMenuBar::item:pressed { background: %3; color: white; }\n"
           "QMenu { background: %1; border: 1px solid %4; padding: 4px 0px; }\n"
           "QMenu::item { background: transparent; padding: 6px 32px 6px 28px; }\n"
           "QMenu::item:selected { background: %3; color: white; }\n"
           "QMenu::item:disabled { color: %5; }\n"
           "QMenu::separator { height: 1px; background: %2; margin: 4px 10px; }\n"
           "QMenu::indicator { width: 14px; height: 14px; left: 8px; border: 2px solid %4; border-radius: 3px; "
           "background: %1; }\n"
           "QMenu::indicator:checked { background: %3; border-color: %3; }\n")
           .arg(panel, borde, PRIMARIO(), borde_control, TEXTO_MUY_TENUE);
  return h;
}

// Looks just at the sheet set on the parent itself; one inherited from a widget further up does
// not count. Without a parent, or with an empty sheet, the result is the light theme.
QString hoja_de(const QWidget* padre) {
  if (padre && !padre->styleSheet().isEmpty()) return padre->styleSheet();
  return hoja();
}

// With a parent, Qt deletes the button along with it; without one, the caller owns it until it is
// placed in a layout or given a parent.
QPushButton* crear_boton(const QString& texto, const QString& fondo, const QString& color_texto, QWidget* padre,
                         const FormaBoton& forma) {
  auto* b = new QPushButton(texto, padre);
  b->setCursor(Qt::PointingHandCursor);
  // The large form takes precedence over the requested height: with grande set, alto is ignored.
  b->setMinimumHeight(forma.grande ? 46 : forma.alto);
  QString hoja_boton = estilo_boton(fondo, color_texto, forma.hover, forma.borde);
  // Appended after the base rules with the same selector, so the later values win: 14 pt and 10px
  // 24px replace 11 pt and 8px 16px, while colours, border and hover remain.
  if (forma.grande)
    hoja_boton += QStringLiteral("QPushButton { font-size: %1pt; padding: 10px 24px; }\n").arg(PT_MEDIANA);
  b->setStyleSheet(hoja_boton);
  if (forma.sin_omision) b->setAutoDefault(false);
  if (forma.con_ayuda) poner_ayuda(b);
  return b;
}

QLabel* crear_encabezado(const QString& emoji, const QString& titulo, QWidget* padre) {
  QLabel* e = crear_etiqueta(emoji.isEmpty() ? titulo : emoji + QStringLiteral("  ") + titulo, "encabezado", padre);
  // Plain text keeps a title containing something like "<b>" literal; by default a QLabel guesses
  // whether its text is rich.
  e->setTextFormat(Qt::PlainText);
  return e;
}

// The object name is what ties the label to rules such as QLabel#ayuda in hoja. A role with no
// rule there gets just the general QWidget look.
QLabel* crear_etiqueta(const QString& texto, const char* rol, QWidget* padre) {
  auto* e = new QLabel(texto, padre);
  e->setObjectName(QString::fromLatin1(rol));
  return e;
}

// Without a hover colour the background repeats, so the button does not change under the pointer.
// Without a border colour the border is "none". The disabled colours are the same for all buttons,
// whatever their background.
QString estilo_boton(const QString& fondo, const QString& color_texto, const std::optional<QString>& hover,
                     const std::optional<QString>& borde) {
  QString b = borde ? QStringLiteral("1px solid %1").arg(*borde) : QStringLiteral("none");
  return QStringLiteral(
             "QPushButton { background: %1; color: %2; border: %3; border-radius: 8px; padding: 8px 16px; "
             "font-size: %4pt; font-weight: bold; }\n"
             "QPushButton:hover { background: %5; }\n"
             "QPushButton:disabled { background: %6; color: %7; }\n")
      .arg(fondo, color_texto, b)
      .arg(PT_CHICA)
      .arg(hover.value_or(fondo), FONDO_ALT, TEXTO_MUY_TENUE);
}

// The application font is taken from the palette at the time of the call, so load the saved
// appearance first if the base font should follow it.
void preparar_aplicacion(QApplication& app) {
  app.setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
  QLocale::setDefault(QLocale(QLocale::Spanish, QLocale::Mexico));
  // Los textos propios de Qt (botones estándar, menús contextuales de los campos) en español.
  static QTranslator traductor;
  // The translator is static because installTranslator does not take ownership and the application
  // keeps using it. Once loaded it is no longer empty, so a second call does not install it again.
  // If the file cannot be loaded, nothing is installed and Qt keeps its built-in texts.
  if (traductor.isEmpty() && traductor.load(QLocale(QLocale::Spanish, QLocale::Mexico), QStringLiteral("qtbase"),
                                            QStringLiteral("_"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
    app.installTranslator(&traductor);

  // Donde no están las letras de Windows, las de métricas parecidas; y la incluida como último recurso.
  for (const char* f : {"Segoe UI", "Arial", "Calibri", "Courier New", "Times New Roman", "Consolas", "Tahoma",
                        "Verdana", "Segoe UI Emoji"}) {
    // The first family returned is dropped and the rest become substitutes, in order of
    // preference. The list must hold at least one entry, because removeFirst requires it.
    QStringList fams = plataforma::familias_para(QString::fromLatin1(f));
    fams.removeFirst();
    QFont::insertSubstitutions(QString::fromLatin1(f), fams);
  }
  for (bool negrita : {false, true}) {
    // Asked once for the regular weight and once for the bold; an empty path means there is no
    // font to register for that weight.
    QString propia = plataforma::fuente_incluida(negrita);
    if (!propia.isEmpty()) QFontDatabase::addApplicationFont(propia);
  }
  QFont base(FAMILIA());
  base.setPointSize(PT_BASE);
  app.setFont(base);
}

}  // namespace bruvela
