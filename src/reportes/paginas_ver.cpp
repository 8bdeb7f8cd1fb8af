/*
 * Paints two pages into a QImage, one for a tip or guideline and one about the maker, and holds
 * the vector icons and the logo handling they need. Both pages wrap their texts first, add up the
 * height from the row counts, and only then create the canvas and paint downwards with a y cursor.
 * The height sum and the steps of y must therefore change together, or text is cut off or followed
 * by a blank strip. Icons are small functions with one signature, found by key through a map and
 * placed by a centre and a radius r.
 */
#include "reportes/paginas_ver.h"

#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QPainterPath>
#include <QPolygonF>
#include <cmath>
#include <functional>
#include <map>

#include "nucleo/rutas.h"
#include "reportes/paleta.h"

namespace bruvela {

namespace {

using Trazo = std::function<void(QPainter&, double cx, double cy, double r)>;

// Truncation gives the icons whole-pixel sizes: with the r of 25.3 that the tip page passes, 1.9 *
// r is 48.07 and becomes 48. Where an icon then halves such an int, w / 2 is integer division, so
// 45 / 2 is 22.
int entero(double x) { return static_cast<int>(x); }  // la parte entera, como int() de las medidas

// Sets up outline drawing. Clearing the brush matters as much as setting the pen: after relleno
// the old brush would still be active and the next shape would come out solid.
void lapiz(QPainter& p, const QColor& c, double grueso = 3) {
  p.setPen(QPen(c, grueso, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  p.setBrush(Qt::NoBrush);
}
void relleno(QPainter& p, const QColor& c) {
  p.setPen(Qt::NoPen);
  p.setBrush(c);
}
// Takes two opposite corners, unlike the four-number QRectF constructor, which takes a width and a
// height.
QRectF caja(double x0, double y0, double x1, double y1) { return QRectF(QPointF(x0, y0), QPointF(x1, y1)); }

// The basket follows r, while the handle and wheels use fixed pixels. With r = 25.3 the basket
// runs from cx - 22 to cx + 14, so it is 36 wide and the two 14-pixel wheels just meet in the
// middle.
void carrito(QPainter& p, double cx, double cy, double r, const QColor& c) {
  const int w = entero(1.8 * r);
  const double x0 = cx - w / 2, y0 = cy - entero(0.3 * r), x1 = cx + entero(0.32 * w), y1 = cy + entero(0.55 * r);
  lapiz(p, c);
  p.drawLine(QPointF(x0 - 14, y0 - 20), QPointF(x0, y0));
  p.drawRect(caja(x0, y0, x1, y1));
  relleno(p, c);
  p.drawEllipse(caja(x0 + 4, y1 - 2, x0 + 18, y1 + 12));
  p.drawEllipse(caja(x1 - 18, y1 - 2, x1 - 4, y1 + 12));
}

// y grows downwards, so subtracting points a hand up. With r = 25.3, d is 24: the long hand goes
// 14 up, and the short one 10 right and 4 down.
void reloj(QPainter& p, double cx, double cy, double r, const QColor& c) {
  const int d = entero(0.95 * r);
  lapiz(p, c);
  p.drawEllipse(QPointF(cx, cy), d, d);
  p.drawLine(QPointF(cx, cy), QPointF(cx, cy - entero(0.6 * d)));
  p.drawLine(QPointF(cx, cy), QPointF(cx + entero(0.45 * d), cy + entero(0.18 * d)));
}

void teclado(QPainter& p, double cx, double cy, double r, const QColor& c) {
  const int w = entero(1.9 * r), h = entero(1.1 * r);
  const double x0 = cx - w / 2, y0 = cy - h / 2;
  lapiz(p, c);
  p.drawRoundedRect(caja(x0, y0, cx + w / 2, cy + h / 2), 6, 6);
  // 36 is six gaps of 6 pixels across (two edges and four between keys) and 24 is four gaps down.
  // With w = 48 and h = 27 a key measures 2.4 by 1; the max(1.0, ...) below keeps keys visible
  // when the frame leaves less than a pixel for them.
  const double kw = (w - 36) / 5.0, kh = (h - 24) / 3.0;
  relleno(p, c);
  for (int f = 0; f < 3; ++f)
    for (int k = 0; k < 5; ++k) {
      const double x = x0 + 6 + k * (kw + 6), y = y0 + 6 + f * (kh + 6);
      p.drawRect(caja(x, y, x + std::max(1.0, kw), y + std::max(1.0, kh)));
    }
}

void alerta(QPainter& p, double cx, double cy, double r, const QColor& c) {
  const int d = entero(1.1 * r);
  lapiz(p, c);
  p.drawPolygon(QPolygonF{{cx, cy - d}, {cx - d, cy + 0.8 * d}, {cx + d, cy + 0.8 * d}});
  lapiz(p, c, 4);
  p.drawLine(QPointF(cx, cy - 0.2 * d), QPointF(cx, cy + 0.25 * d));
  relleno(p, c);
  p.drawEllipse(caja(cx - 3, cy + 0.5 * d, cx + 3, cy + 0.6 * d));
}

void caja_registradora(QPainter& p, double cx, double cy, double r, const QColor& c) {
  const int w = entero(1.7 * r), h = entero(1.1 * r);
  lapiz(p, c);
  p.drawRoundedRect(caja(cx - w / 2, cy - h / 2, cx + w / 2, cy + h / 2), 6, 6);
  p.drawLine(QPointF(cx - w / 2, cy), QPointF(cx + w / 2, cy));
  p.drawEllipse(QPointF(cx, cy), 10, 10);
}

void disquete(QPainter& p, double cx, double cy, double r, const QColor& c) {
  const int s = entero(1.6 * r);
  const double x0 = cx - s / 2, y0 = cy - s / 2, x1 = cx + s / 2, y1 = cy + s / 2;
  lapiz(p, c);
  p.drawRect(caja(x0, y0, x1, y1));
  p.drawRect(caja(x0 + 0.18 * s, y0 + 0.5 * s, x1 - 0.18 * s, y1 - 0.12 * s));
  relleno(p, c);
  p.drawRect(caja(x0 + 0.55 * s, y0, x1, y0 + 0.3 * s));
}

void escudo(QPainter& p, double cx, double cy, double r, const QColor& c) {
  const int w = entero(1.5 * r), h = entero(1.8 * r);
  lapiz(p, c);
  p.drawPolygon(QPolygonF{{cx - w / 2, cy - h / 2},
                          {cx + w / 2, cy - h / 2},
                          {cx + w / 2, cy + entero(0.08 * h)},
                          {cx, cy + h / 2},
                          {cx - w / 2, cy + entero(0.08 * h)}});
  // A polyline stays open, which a tick needs; drawPolygon would join its end back to its start.
  p.drawPolyline(QPolygonF{{cx - 12, cy}, {cx - 2, cy + 12}, {cx + 16, cy - 10}});
}

void paleta_pintor(QPainter& p, double cx, double cy, double r, const QColor& c) {
  const int d = entero(1.15 * r);
  lapiz(p, c);
  p.drawEllipse(caja(cx - d, cy - 0.75 * d, cx + d, cy + 0.75 * d));
  // Changes the brush but keeps the pen from lapiz, so the thumb hole is filled white and still
  // outlined in the icon colour.
  p.setBrush(Qt::white);
  p.drawEllipse(caja(cx - 0.35 * d, cy + 0.15 * d, cx + 0.35 * d, cy + 0.65 * d));
  relleno(p, c);
  // Offsets are fractions of d from the centre, with negative b above it. The first element spells
  // out std::pair so that the type of the list can be deduced; the others follow it.
  for (auto [a, b] : {std::pair{-0.45, -0.35}, {0.0, -0.55}, {0.45, -0.35}, {0.55, 0.1}})
    p.drawEllipse(QPointF(cx + a * d, cy + b * d), 7, 7);
}

void impresora(QPainter& p, double cx, double cy, double r, const QColor& c) {
  const int w = entero(1.9 * r);
  const double x0 = cx - w / 2, x1 = cx + w / 2;
  lapiz(p, c);
  p.drawRect(caja(x0 + 0.15 * w, cy - r, x1 - 0.15 * w, cy - 0.35 * r));
  p.drawRect(caja(x0, cy - 0.35 * r, x1, cy + 0.45 * r));
  relleno(p, c);
  p.drawRect(caja(x0 + 0.2 * w, cy + 0.1 * r, x1 - 0.2 * w, cy + 0.85 * r));
}

void frasco(QPainter& p, double cx, double cy, double r, const QColor& c) {
  const int n = entero(0.5 * r), b = entero(1.3 * r);
  lapiz(p, c);
  p.drawRect(caja(cx - n / 2, cy - entero(1.1 * r), cx + n / 2, cy - entero(0.5 * r)));
  p.drawRoundedRect(caja(cx - b / 2, cy - entero(0.5 * r), cx + b / 2, cy + entero(1.1 * r)), 10, 10);
  lapiz(p, c, 2);
  p.drawLine(QPointF(cx - b / 2 + 5, cy + 0.2 * r), QPointF(cx + b / 2 - 5, cy + 0.2 * r));
}

void sobre(QPainter& p, double cx, double cy, double r, const QColor& c) {
  const int w = entero(1.9 * r), h = entero(1.3 * r);
  lapiz(p, c);
  p.drawRect(caja(cx - w / 2, cy - h / 2, cx + w / 2, cy + h / 2));
  const QPointF punta(cx, cy + entero(0.12 * h));
  p.drawLine(QPointF(cx - w / 2, cy - h / 2), punta);
  p.drawLine(QPointF(cx + w / 2, cy - h / 2), punta);
}

// Eight corners alternate between tips at distance R on the axes and inner corners at (k, k) on
// the diagonals. With R = 10, k is 2.8; a smaller factor gives thinner rays.
QPolygonF estrella(double x, double y, double R) {
  const double k = 0.28 * R;
  return QPolygonF{{x, y - R}, {x + k, y - k}, {x + R, y}, {x + k, y + k},
                   {x, y + R}, {x - k, y + k}, {x - R, y}, {x - k, y - k}};
}

void destello(QPainter& p, double cx, double cy, double r, const QColor& c) {
  relleno(p, c);
  p.drawPolygon(estrella(cx, cy, entero(1.15 * r)));
  p.drawPolygon(estrella(cx + entero(0.9 * r), cy - entero(0.9 * r), entero(0.4 * r)));
}

void monitor(QPainter& p, double cx, double cy, double r, const QColor& c) {
  const int w = entero(1.9 * r), h = entero(1.3 * r), o = entero(0.15 * r);
  // o lifts the screen to make room for the stand. With r = 25.3, h is 32 and o is 3, so the
  // screen spans cy - 19 to cy + 13 and the foot lies 8 lower, at cy + 21, which keeps the whole
  // icon near the centre.
  const double y1 = cy + h / 2 - o;
  lapiz(p, c);
  p.drawRoundedRect(caja(cx - w / 2, cy - h / 2 - o, cx + w / 2, y1), 6, 6);
  const int pie = entero(0.35 * r);
  p.drawLine(QPointF(cx, y1), QPointF(cx, y1 + pie));
  p.drawLine(QPointF(cx - pie, y1 + pie), QPointF(cx + pie, y1 + pie));
  p.drawPolyline(QPolygonF{{cx - entero(0.18 * w), cy - o},
                           {cx - entero(0.03 * w), cy - o + entero(0.2 * r)},
                           {cx + entero(0.22 * w), cy - o - entero(0.2 * r)}});
}

using Icono = void (*)(QPainter&, double, double, double, const QColor&);
// Plain function pointers are enough, since the painters keep no state. The keys must stay equal
// to those in ICONOS_CONSEJOS().
const std::map<QString, Icono>& ICONOS() {
  static const std::map<QString, Icono> m{
      {QStringLiteral("ventas"), carrito},         {QStringLiteral("espera"), reloj},
      {QStringLiteral("atajos"), teclado},         {QStringLiteral("alertas"), alerta},
      {QStringLiteral("caja"), caja_registradora}, {QStringLiteral("respaldo"), disquete},
      {QStringLiteral("permisos"), escudo},        {QStringLiteral("estilo"), paleta_pintor},
      {QStringLiteral("impresion"), impresora},    {QStringLiteral("ejemplo"), frasco},
      {QStringLiteral("correo"), sobre},           {QStringLiteral("destello"), destello},
      {QStringLiteral("monitor"), monitor}};
  return m;
}

}  // namespace

QString ruta_logo_quorvex() { return QDir(rutas::BASE_DIR()).filePath(ARCHIVO_LOGO_QUORVEX); }

// Gives nullopt when there is no usable file, the image can't be decoded or the height isn't
// positive, so callers need a fallback drawing. On success the result is opaque and exactly
// alto_px high.
std::optional<QImage> cargar_logo_quorvex(int alto_px, const QString& ruta) {
  if (ruta.isEmpty() || !QFileInfo(ruta).isFile() || alto_px <= 0) return std::nullopt;
  QImageReader lector(ruta);
  const QImage original = lector.read();
  if (original.isNull() || original.height() <= 0) return std::nullopt;
  // Keeps the proportions: an 800 × 400 image at a height of 250 becomes 500 wide. The minimum of
  // 1 stops a very narrow image from rounding to zero width.
  const int ancho = std::max(1, static_cast<int>(std::lround(double(original.width()) * alto_px / original.height())));
  const QImage escalada = original.convertToFormat(QImage::Format_ARGB32)
                              .scaled(ancho, alto_px, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  if (escalada.isNull()) return std::nullopt;
  // Lo transparente se aplana sobre el blanco de la página, nunca sobre negro.
  QImage plana(escalada.size(), QImage::Format_RGB32);
  // A new QImage has uninitialised pixels, so the fill must come before the logo is blended over
  // it.
  plana.fill(Qt::white);
  QPainter p(&plana);
  p.drawImage(0, 0, escalada);
  // The painter has to let go of the image before it is handed to the caller.
  p.end();
  return plana;
}

bool icono_conocido(const QString& clave) { return ICONOS().count(clave) > 0; }

void dibujar_icono(QPainter& pintor, const QString& clave, double cx, double cy, double r, const QColor& color) {
  // An unknown key is drawn as the warning triangle instead of leaving a gap. The save and restore
  // around the call keep the icon's pen, brush and antialiasing from leaking into the caller's
  // painting.
  const auto it = ICONOS().find(clave);
  pintor.save();
  pintor.setRenderHint(QPainter::Antialiasing, true);
  (it != ICONOS().end() ? it->second : alerta)(pintor, cx, cy, r, color);
  pintor.restore();
}

// Centres the word on x_centro and switches from principal to acento at the first hyphen, which
// itself takes acento. The width is measured on the whole text, so both parts are centred as one
// word; without a hyphen the word is all principal.
void dibujar_logo_quorvex(reporte::Lienzo& lienzo, double x_centro, double y, const QString& texto, const QFont& fuente,
                          const QColor& principal, const QColor& acento) {
  const qsizetype guion = texto.indexOf(QLatin1Char('-'));
  const QString antes = guion < 0 ? texto : texto.left(guion);
  const QString resto = guion < 0 ? QString() : texto.mid(guion);
  const double ancho = reporte::avance(texto, fuente);
  const double x = x_centro - ancho / 2;
  lienzo.texto(x, y, antes, fuente, principal);
  if (!resto.isEmpty()) lienzo.texto(x + reporte::avance(antes, fuente), y, resto, fuente, acento);
  QPainter& p = lienzo.pintor();
  p.save();
  p.setRenderHint(QPainter::Antialiasing, true);
  p.setPen(Qt::NoPen);
  const double tramo = 0.7 * ancho;
  const double inicio = x_centro - tramo / 2;
  for (int i = 0; i <= 12; ++i) {
    // Thirteen dots swell towards the middle: the radius is 3 at both ends and 5.5 at i = 6.
    // Dividing by 12.0 matters, because integer division would give 0 for every dot but the last.
    const double radio = 3 + 2.5 * std::sin(i / 12.0 * M_PI);
    p.setBrush(i % 2 == 0 ? principal : acento);
    p.drawEllipse(QPointF(inicio + i * (tramo / 12), y + 46), radio, radio);
  }
  p.restore();
}

QImage generar_consejo_imagen(const QString& nombre_negocio, int numero, int total, const QString& titulo,
                              const QString& texto, const QString& icono_clave, const QString& categoria,
                              const QString& etiqueta, const OpcionesReporte& opciones) {
  using namespace reporte;
  const int ancho = opciones.ancho_px.value_or(640);
  const double texto_ancho = ancho - 2 * MARGEN_REPORTE;
  const QFont f_nombre = fuente(22, true), f_chica = fuente(15), f_titulo = fuente(19, true), f_cuerpo = fuente(17);
  constexpr int LINEA = 26;
  const auto cuerpo = partir_lineas(texto, f_cuerpo, texto_ancho);
  // Un título largo baja a otro renglón en lugar de salirse de la tarjeta.
  const auto renglones_titulo = partir_lineas(titulo, f_titulo, texto_ancho);
  // One title row is already in the fixed layout, so just the further rows add height: two rows
  // give 26. This counts on partir_lineas returning at least one row.
  const int extra_titulo = LINEA * static_cast<int>(renglones_titulo.size() - 1);
  // With a two-row title and six body rows this gives 302 + 26 + 156 = 484.
  const long long alto =
      30 + 62 + (92 + 22) + 38 + extra_titulo + LINEA * static_cast<long long>(cuerpo.size()) + 28 + 30;

  Lienzo lienzo(ancho, alto, opciones.textos);
  const double centro = ancho / 2.0;
  const QColor primario(COLOR_PRIMARIO);
  lienzo.texto_centro(nombre_negocio, centro, 30, f_nombre, primario);
  lienzo.texto_centro(categoria, centro, 58, f_chica, QColor(0x66, 0x66, 0x66));
  lienzo.raya(MARGEN_REPORTE, ancho - MARGEN_REPORTE, 78, QColor(0xdd, 0xdd, 0xdd));
  {
    QPainter& p = lienzo.pintor();
    p.save();
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xea, 0xf1, 0xfb));
    p.drawEllipse(QPointF(centro, 148), 46, 46);
    p.restore();
    dibujar_icono(p, icono_clave, centro, 148, 46 * 0.55, primario);
  }
  double y = 216;
  for (const QStringList& r : renglones_titulo) {
    lienzo.texto_centro(r.join(QLatin1Char(' ')), centro, y, f_titulo, QColor(0x22, 0x22, 0x22));
    y += LINEA;
  }
  // Restarts from a fixed point instead of continuing from the title loop. One title row leaves y
  // at 242 and the body starts at 250; two leave it at 268 and the body starts at 276, so the gap
  // stays at 8.
  y = 250 + extra_titulo;
  y = dibujar_lineas_justificadas(lienzo, cuerpo, f_cuerpo, MARGEN_REPORTE, texto_ancho, y, LINEA,
                                  QColor(0x33, 0x33, 0x33));
  lienzo.texto_centro(QStringLiteral("%1 %2 de %3").arg(etiqueta).arg(numero).arg(total), centro, y + 18, f_chica,
                      QColor(0x99, 0x99, 0x99));
  return lienzo.terminar();
}

QImage generar_nosotros_imagen(const TextosNosotros& textos, const QString& nombre_negocio,
                               const std::optional<QString>& logo_fabricante, const OpcionesReporte& opciones) {
  using namespace reporte;
  const int ancho = opciones.ancho_px.value_or(900);
  const int margen = MARGEN_REPORTE;
  const double texto_ancho = ancho - 2 * margen;
  const QFont f_marca = fuente(36, true), f_sub = fuente(15), f_14 = fuente(14), f_mision = fuente(17, true),
              f_cierre = fuente(19, true);
  constexpr int LINEA = 22;

  // The default path is used just when the argument is absent. A path that is given but can't be
  // loaded leads to the drawn wordmark, not to the default logo.
  std::optional<QImage> logo = cargar_logo_quorvex(250, logo_fabricante.value_or(ruta_logo_quorvex()));
  // Un logo más ancho que la página se achica para caber entre los márgenes.
  if (logo && logo->width() > texto_ancho)
    logo = logo->scaledToWidth(static_cast<int>(texto_ancho), Qt::SmoothTransformation);
  // A logo gets 20 pixels above and below, so one 250 high gives a band of 290. The fixed 130
  // leaves room for the wordmark at 22, its dots and the subtitle at 88.
  const int banda = logo ? logo->height() + 40 : 130;

  std::vector<std::vector<QStringList>> parrafos;
  long long alto_parrafos = 0;
  for (const QString& t : textos.parrafos) {
    parrafos.push_back(partir_lineas(t, f_14, texto_ancho));
    alto_parrafos += LINEA * static_cast<long long>(parrafos.back().size()) + 14;
  }
  // Wrapped 48 narrower than the paragraphs because this text goes inside the highlighted box.
  const auto mision = partir_lineas(textos.mision_texto, f_14, texto_ancho - 48);
  const auto cierre = partir_lineas(textos.cierre, f_cierre, texto_ancho);
  // With no logo, two paragraphs of 4 and 3 rows, and 2 rows each for mission and closing,
  // alto_parrafos is 182 and the total is 130 + 20 + 36 + 182 + 10 + 102 + 30 + 52 + 30 = 592.
  const long long alto = banda + 20 + 36 + alto_parrafos + 10 +
                         (42 + LINEA * static_cast<long long>(mision.size()) + 16) + 30 +
                         26 * static_cast<long long>(cierre.size()) + 30;

  Lienzo lienzo(ancho, alto, opciones.textos);
  const double centro = ancho / 2.0;
  const QColor primario(COLOR_PRIMARIO);
  if (logo) {
    // Integer division keeps the logo on a whole pixel, so it isn't smeared across two columns
    // when the spare width is odd.
    lienzo.pintor().drawImage(QPointF((ancho - logo->width()) / 2, 20), *logo);
    lienzo.raya(0, ancho - 1, banda, QColor(0xdd, 0xdd, 0xdd));
  } else {
    lienzo.rectangulo(0, 0, ancho - 1, banda - 1, primario);
    dibujar_logo_quorvex(lienzo, centro, 22, textos.marca, f_marca);
    lienzo.texto_centro(textos.subtitulo_marca, centro, 88, f_sub, QColor(0xe3, 0xf0, 0xfd));
  }
  double y = banda + 20;
  lienzo.texto_centro(QStringLiteral("Nosotros — %1").arg(nombre_negocio), centro, y, f_14, QColor(0x66, 0x66, 0x66));
  y += 20;
  lienzo.raya(margen, ancho - margen, y, QColor(0xdd, 0xdd, 0xdd));
  y += 16;
  for (const auto& lineas : parrafos) {
    y = dibujar_lineas_justificadas(lienzo, lineas, f_14, margen, texto_ancho, y, LINEA);
    y += 14;
  }
  y += 10;
  y = dibujar_caja_destacada(lienzo, margen, ancho - margen, y, textos.mision_titulo, mision, f_mision, f_14, primario,
                             QColor(aclarar_color(COLOR_PRIMARIO, 0.92)), LINEA);
  y += 30;
  for (const QStringList& r : cierre) {
    lienzo.texto_centro(r.join(QLatin1Char(' ')), centro, y, f_cierre, primario);
    // The closing line uses a bigger font, so its rows step by 26 and not by LINEA; the height sum
    // uses the same 26.
    y += 26;
  }
  return lienzo.terminar();
}

}  // namespace bruvela
