/*
 * Gives the reports their drawing base: fonts, measuring and shortening of text, a white canvas,
 * justified paragraphs, the logo and the letterhead. Text is measured with a font from fuente,
 * fitted to its width and painted through Lienzo, which can also record each piece it draws. A
 * canvas is handed over once, by terminar, which crops below the last ink, or by entregar, which
 * keeps the full height; both close the painter and move the image out, so nothing can be drawn
 * afterwards. Paragraph and box helpers return the y where the next block can start.
 */
#include "reportes/reporte.h"

#include <QFileInfo>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QImageReader>
#include <QMutex>
#include <QMutexLocker>
#include <QPainterPath>
#include <algorithm>
#include <climits>
#include <cmath>
#include <map>
#include <stdexcept>

#include "nucleo/numeros.h"
#include "nucleo/reloj.h"
#include "plataforma/fuentes.h"
#include "reportes/paleta.h"

namespace bruvela {

QString sello_reporte(const std::optional<QDateTime>& momento) {
  return texto_momento(momento.value_or(QDateTime::currentDateTime())).left(16);
}

namespace reporte {

namespace {

// Más alto que esto el pintor ya no ubica bien las letras (coordenadas de punto fijo).
constexpr long long ALTO_MAXIMO_LIENZO = 16'000'000;

// Familia registrada de un archivo de letra; vacía si no carga. Cada archivo se registra una vez.
QString familia_de_archivo(const QString& ruta) {
  static QMutex candado;
  static std::map<QString, QString> cargadas;
  // The lock also covers the registration, so two threads asking for the same file cannot register
  // it twice.
  QMutexLocker l(&candado);
  if (auto it = cargadas.find(ruta); it != cargadas.end()) return it->second;
  QString familia;
  const int id = QFontDatabase::addApplicationFont(ruta);
  if (id >= 0) {
    const QStringList familias = QFontDatabase::applicationFontFamilies(id);
    if (!familias.isEmpty()) familia = familias.first();
  }
  // A failure is stored too, as an empty family, so a file that does not load is not tried again.
  cargadas.emplace(ruta, familia);
  return familia;
}

// Índice UTF-16 tras los primeros `n` puntos de código, o -1 si el texto tiene menos.
qsizetype tras_puntos(const QString& t, qsizetype n) {
  // An emoji takes two UTF-16 units but counts as one point: in "a😀b", n = 2 gives index 3.
  // Cutting at this index never splits a pair. QString::left treats the -1 as "the whole text".
  qsizetype i = 0;
  for (qsizetype k = 0; k < n; ++k) {
    if (i >= t.size()) return -1;
    i += (t[i].isHighSurrogate() && i + 1 < t.size() && t[i + 1].isLowSurrogate()) ? 2 : 1;
  }
  return i;
}

// Must count pairs by the same rule as tras_puntos, because callers pass counts from here to it.
qsizetype puntos_de_codigo(const QString& t) {
  qsizetype n = 0;
  for (qsizetype i = 0; i < t.size(); ++n)
    i += (t[i].isHighSurrogate() && i + 1 < t.size() && t[i + 1].isLowSurrogate()) ? 2 : 1;
  return n;
}

// Los anchos de las columnas de los reportes están pensados para Segoe UI. Donde no está, Liberation Sans
// (métricas de Arial) es la instalada que más se le parece en ancho; con DejaVu Sans las fechas y los
// métodos de pago se montan en la columna de al lado.
std::optional<QString> archivo_de_letra(bool negrita) {
  static const QStringList normal{QStringLiteral("segoeui.ttf"), QStringLiteral("LiberationSans-Regular.ttf")};
  static const QStringList gruesa{QStringLiteral("segoeuib.ttf"), QStringLiteral("LiberationSans-Bold.ttf")};
  for (const QString& archivo : negrita ? gruesa : normal)
    if (auto ruta = plataforma::buscar_archivo_de_fuente(archivo)) return ruta;
  return plataforma::archivo_de_fuente(QStringLiteral("Segoe UI"), negrita);
}

}  // namespace

// If no font file can be loaded, the application's default font is used. The size is in pixels, so
// the layout does not depend on screen density, and is at least 1 because Qt does not accept 0 or
// less.
QFont fuente(int tamano, bool negrita) {
  QFont f;
  if (auto ruta = archivo_de_letra(negrita)) {
    const QString familia = familia_de_archivo(*ruta);
    if (!familia.isEmpty()) f = QFont(familia);
  }
  f.setPixelSize(std::max(1, tamano));
  f.setBold(negrita);
  return f;
}

// Width of the ink only: a text of just spaces measures 0 here, while avance gives the room those
// spaces take. Use avance to place one text after another.
double ancho(const QString& texto, const QFont& fuente) {
  if (texto.isEmpty()) return 0;
  // El contorno de las letras: las métricas de la letra cuentan parte de los espacios como tinta.
  QPainterPath contorno;
  contorno.addText(QPointF(0, 0), fuente, texto);
  return contorno.boundingRect().width();
}

double avance(const QString& texto, const QFont& fuente) { return QFontMetricsF(fuente).horizontalAdvance(texto); }

QString dinero(double monto) { return formato_moneda(monto); }

// The limit includes the three dots: with 10, a text of 12 characters keeps 7 and adds "...".
// Below 3, only the dots remain.
QString cortar(const QString& texto, int limite) {
  if (puntos_de_codigo(texto) <= limite) return texto;
  const qsizetype fin = tras_puntos(texto, std::max(0, limite - 3));
  return texto.left(fin) + QStringLiteral("...");
}

// Fits by advance width, unlike recortar, which measures ink. A negative width is treated as 0.
QString ajustar(const QString& texto, const QFont& fuente, double ancho_max_px) {
  const QFontMetricsF medidas(fuente);
  if (medidas.horizontalAdvance(texto) <= ancho_max_px) return texto;
  return medidas.elidedText(texto, Qt::ElideRight, std::max(0.0, ancho_max_px));
}

QString numero(double valor) {
  if (!std::isfinite(valor)) return texto_real(valor);
  const double r = redondear_decimales(valor, 6);
  // -0.0000001 rounds to negative zero, which equals 0; replacing it keeps a minus sign from
  // showing before the zero.
  return texto_real(r == 0 ? 0.0 : r);
}

// ----- Lienzo -----

Lienzo::Lienzo(int ancho, long long alto, std::vector<TextoDibujado>* textos) : textos_(textos) {
  const QString medida = QStringLiteral("%1 × %2").arg(formato_miles(ancho, 0), formato_miles(double(alto), 0));
  if (ancho <= 0 || alto <= 0)
    throw std::runtime_error(
        QStringLiteral("El reporte no tiene un tamaño válido (%1 pixeles).").arg(medida).toStdString());
  // A height over the limit leaves the image null and so ends in the same error as a failed
  // allocation. The comparison comes before the cast, so the height fits in an int.
  if (alto <= ALTO_MAXIMO_LIENZO) imagen_ = QImage(ancho, static_cast<int>(alto), QImage::Format_RGB32);
  if (imagen_.isNull())
    throw std::runtime_error(QStringLiteral("El reporte es demasiado grande para armarlo en memoria (%1 pixeles). "
                                            "Aplique un filtro que deje menos renglones.")
                                 .arg(medida)
                                 .toStdString());
  // A new QImage holds undefined pixels. White is also what alto_hasta_la_tinta takes as empty
  // when cropping.
  imagen_.fill(Qt::white);
  if (!pintor_.begin(&imagen_))
    throw std::runtime_error(QStringLiteral("No se pudo dibujar el reporte (%1 pixeles).").arg(medida).toStdString());
  pintor_.setRenderHint(QPainter::Antialiasing, false);
  pintor_.setRenderHint(QPainter::TextAntialiasing, true);
  pintor_.setRenderHint(QPainter::SmoothPixmapTransform, true);
}

// `y` is the top of the line, while drawText expects the baseline, so the ascent is added. Empty
// text is neither drawn nor recorded.
void Lienzo::texto(double x, double y, const QString& texto, const QFont& fuente, const QColor& color) {
  if (texto.isEmpty()) return;
  pintor_.setFont(fuente);
  pintor_.setPen(color);
  const QFontMetricsF medidas(fuente);
  pintor_.drawText(QPointF(x, y + medidas.ascent()), texto);
  if (textos_)
    textos_->push_back(
        {texto, x, y, medidas.horizontalAdvance(texto), medidas.height(), fuente.pixelSize(), fuente.bold(), color});
}

// Uses the advance and not the ink width, so figures in the same font line up in a column by their
// advance.
void Lienzo::texto_der(const QString& t, double x_derecha, double y, const QFont& fuente, const QColor& color) {
  texto(x_derecha - avance(t, fuente), y, t, fuente, color);
}

void Lienzo::texto_centro(const QString& t, double x_centro, double y, const QFont& fuente, const QColor& color) {
  texto(x_centro - avance(t, fuente) / 2, y, t, fuente, color);
}

void Lienzo::raya(double x0, double x1, double y, const QColor& color) { rectangulo(x0, y, x1, y, color); }

// Both corners are included: from x 10 to 19 it fills 10 pixels, hence the + 1. That is why raya,
// with equal y values, comes out one pixel thick.
void Lienzo::rectangulo(double x0, double y0, double x1, double y1, const QColor& relleno) {
  pintor_.fillRect(QRectF(QPointF(x0, y0), QPointF(x1 + 1, y1 + 1)), relleno);
}

void Lienzo::contorno(int x0, int y0, int x1, int y1, const QColor& color) {
  // Width 0 is Qt's cosmetic pen, one pixel at any scale. The line falls on x1 and y1 as well,
  // matching the inclusive corners of rectangulo.
  pintor_.setPen(QPen(color, 0));
  pintor_.setBrush(Qt::NoBrush);
  pintor_.drawRect(QRect(x0, y0, x1 - x0, y1 - y0));
}

QImage Lienzo::terminar() {
  // The painter must be closed before its image is moved out from under it.
  if (pintor_.isActive()) pintor_.end();
  const int alto = alto_hasta_la_tinta(imagen_);
  if (alto >= imagen_.height()) return std::move(imagen_);
  // Un reporte puede medir decenas de miles de pixeles: el corte es una vista sobre los mismos datos,
  // que se liberan con la última copia de la imagen.
  uchar* datos = imagen_.bits();
  // These values are read before the move leaves imagen_ empty. The move hands over the same pixel
  // buffer, so `datos` still points to it.
  const qsizetype por_renglon = imagen_.bytesPerLine();
  const int ancho = imagen_.width();
  const QImage::Format formato = imagen_.format();
  auto* duenio = new QImage(std::move(imagen_));
  return QImage(
      datos, ancho, alto, por_renglon, formato, [](void* p) { delete static_cast<QImage*>(p); }, duenio);
}

QImage Lienzo::entregar() {
  if (pintor_.isActive()) pintor_.end();
  return std::move(imagen_);
}

// Goes up from the bottom to the first row with ink and adds the margin, without exceeding the
// image: ink in row 499 and a margin of 20 give 520.
int alto_hasta_la_tinta(const QImage& img, int respiro) {
  if (img.isNull()) return 0;
  // The loop reads whole 32-bit pixels, so other formats are converted first.
  const bool directo = img.format() == QImage::Format_RGB32 || img.format() == QImage::Format_ARGB32;
  const QImage rgb = directo ? img : img.convertToFormat(QImage::Format_RGB32);
  for (int y = rgb.height() - 1; y >= 0; --y) {
    const QRgb* fila = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
    for (int x = 0; x < rgb.width(); ++x) {
      const QRgb p = fila[x];
      // Luma BT.601 en enteros, como la conversión a gris de 8 bits.
      const int gris = (qRed(p) * 19595 + qGreen(p) * 38470 + qBlue(p) * 7471 + 0x8000) >> 16;
      // The weights add up to 65536, so a neutral grey keeps its value: 245 counts as ink and 250
      // or lighter as paper.
      if (gris < 250) return std::min(img.height(), y + 1 + respiro);
    }
  }
  // With no ink at all the full height is returned, so a blank canvas is not cropped to nothing.
  return img.height();
}

// ----- Texto partido y justificado -----

std::vector<QStringList> partir_lineas(const QString& texto, const QFont& fuente, double ancho_max_px) {
  std::vector<QStringList> lineas;
  QStringList actual;
  for (const QString& palabra : texto.split(QLatin1Char(' '))) {
    // Fills each line with as many words as fit. The isEmpty() test gives a word wider than the
    // limit its own line, where it sticks out, instead of leaving an empty line before it. An
    // empty text yields one line.
    if (actual.isEmpty() || avance((actual + QStringList{palabra}).join(QLatin1Char(' ')), fuente) <= ancho_max_px) {
      actual << palabra;
    } else {
      lineas.push_back(actual);
      actual = QStringList{palabra};
    }
  }
  lineas.push_back(actual);
  return lineas;
}

double dibujar_lineas_justificadas(Lienzo& lienzo, const std::vector<QStringList>& lineas, const QFont& fuente,
                                   double x_izq, double ancho_max_px, double y, double alto_linea,
                                   const QColor& color) {
  for (std::size_t i = 0; i < lineas.size(); ++i) {
    const QStringList& palabras = lineas[i];
    // The last line stays ragged, as in any justified paragraph. A line of one word has no gaps,
    // and the division below would be by zero.
    if (i + 1 == lineas.size() || palabras.size() < 2) {
      lienzo.texto(x_izq, y, palabras.join(QLatin1Char(' ')), fuente, color);
    } else {
      double suma = 0;
      for (const QString& p : palabras) suma += avance(p, fuente);
      // With 300 pixels available and four words adding up to 240, each of the three gaps gets 20.
      const double hueco = (ancho_max_px - suma) / static_cast<double>(palabras.size() - 1);
      double x = x_izq;
      for (const QString& p : palabras) {
        lienzo.texto(x, y, p, fuente, color);
        x += avance(p, fuente) + hueco;
      }
    }
    y += alto_linea;
  }
  return y;
}

double dibujar_bullets_justificados(Lienzo& lienzo, const QStringList& items, const QFont& fuente, double x_izq,
                                    double x_der, double y, double alto_linea, double indent,
                                    double espacio_entre_items, const QColor& color) {
  // Lines are split and justified to this same width, so wrapped lines align under the text and
  // not under the bullet.
  const double ancho_texto = x_der - x_izq - indent;
  for (const QString& item : items) {
    const auto lineas = partir_lineas(item, fuente, ancho_texto);
    lienzo.texto(x_izq, y, QStringLiteral("•"), fuente, color);
    y = dibujar_lineas_justificadas(lienzo, lineas, fuente, x_izq + indent, ancho_texto, y, alto_linea, color);
    y += espacio_entre_items;
  }
  return y;
}

// Padding, title row, body and padding: three lines of 20 give 118. The 16 and 26 must match the
// offsets used in dibujar_caja_destacada, where the title starts at 16 and the body at 42.
double alto_caja_destacada(std::size_t lineas_cuerpo, double alto_linea) {
  return 16 + 26 + alto_linea * static_cast<double>(lineas_cuerpo) + 16;
}

double dibujar_caja_destacada(Lienzo& lienzo, double x_izq, double x_der, double y, const QString& titulo,
                              const std::vector<QStringList>& lineas_cuerpo, const QFont& f_titulo,
                              const QFont& f_texto, const QColor& color_barra, const QColor& color_fondo,
                              double alto_linea) {
  const double alto = alto_caja_destacada(lineas_cuerpo.size(), alto_linea);
  lienzo.rectangulo(x_izq, y, x_der, y + alto, color_fondo);
  // Painted over the background, so it must come after it.
  lienzo.rectangulo(x_izq, y, x_izq + 5, y + alto, color_barra);
  lienzo.texto(x_izq + 24, y + 16, titulo, f_titulo, color_barra);
  // The 48 is the indent of 24 on both sides. The caller has to split the body to this same width,
  // or the gaps between words come out wrong.
  dibujar_lineas_justificadas(lienzo, lineas_cuerpo, f_texto, x_izq + 24, x_der - x_izq - 48, y + 42, alto_linea,
                              QColor(0x33, 0x33, 0x33));
  return y + alto;
}

// ----- Logo -----

QSize medida_logo(const QSize& original, int alto_px) {
  if (original.width() <= 0 || original.height() <= 0) return {0, 0};
  const double w = original.width();
  const double h = original.height();
  // Width follows from the height: 400 × 200 at a height of 80 gives 160 × 80. If that exceeds the
  // maximum, the width is fixed there and the height recomputed, so the proportion holds. The
  // minimum of 1 keeps very thin logos from vanishing.
  const int ancho = std::max(1, static_cast<int>(redondear_decimales(w * alto_px / h, 0)));
  if (ancho <= ANCHO_MAX_LOGO_REPORTE) return {ancho, alto_px};
  return {ANCHO_MAX_LOGO_REPORTE,
          std::max(1, static_cast<int>(redondear_decimales(h * ANCHO_MAX_LOGO_REPORTE / w, 0)))};
}

// Returns the size actually drawn, or {0, 0} if nothing was, which dibujar_membrete uses to
// reserve room.
QSize pegar_logo_negocio(Lienzo& lienzo, const std::optional<QString>& logo_path, int x, int y, int alto_px) {
  try {
    if (!logo_path || logo_path->isEmpty() || !QFileInfo(*logo_path).isFile()) return {0, 0};
    QImageReader lector(*logo_path);
    const QImage original = lector.read();
    if (original.isNull()) return {0, 0};
    const QSize medida = medida_logo(original.size(), alto_px);
    if (medida.isEmpty()) return {0, 0};
    // ARGB32 keeps transparency, so the canvas shows through. The aspect ratio can be ignored
    // because `medida` already respects it.
    const QImage logo =
        original.convertToFormat(QImage::Format_ARGB32).scaled(medida, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    if (logo.isNull()) return {0, 0};
    lienzo.pintor().drawImage(x, y, logo);
    return medida;
  } catch (const std::exception&) {
    // Un logo dañado o borrado nunca detiene un reporte.
    return {0, 0};
  }
}

QString recortar(const QString& texto, const QFont& fuente, double ancho_max_px) {
  // A width of 0 or less means no limit here, and the text comes back whole.
  if (ancho_max_px <= 0 || ancho(texto, fuente) <= ancho_max_px) return texto;
  const QString puntos = QStringLiteral("…");
  if (ancho(puntos, fuente) > ancho_max_px) return QString();
  qsizetype bajo = 0;  // siempre cabe
  qsizetype alto = puntos_de_codigo(texto);
  while (bajo < alto) {
    // Rounds up so the search always advances: with bajo 4 and alto 5 it tries 5, while rounding
    // down would try 4 forever.
    const qsizetype medio = (bajo + alto + 1) / 2;
    if (ancho(texto.left(tras_puntos(texto, medio)) + puntos, fuente) <= ancho_max_px)
      bajo = medio;
    else
      alto = medio - 1;
  }
  return texto.left(tras_puntos(texto, bajo)) + puntos;
}

// ----- Membrete -----

void dibujar_membrete(Lienzo& lienzo, const Membrete& m) {
  // The logo goes first because its width decides how much room the four centred lines have.
  const QSize logo = m.logo_path ? pegar_logo_negocio(lienzo, m.logo_path, 30, 22) : QSize(0, 0);
  const double centro = lienzo.ancho() / 2.0;
  // Centradas: lo que ocupa el logo a la izquierda se aparta también a la derecha.
  const double orilla = logo.width() > 0 ? 30.0 + logo.width() + 10 : MARGEN_REPORTE;
  // On a canvas 900 wide, a logo of 160 makes each edge 200 and leaves 500 for the text.
  const double libre = lienzo.ancho() - 2 * orilla;
  const QFont f30 = fuente(30, true);
  lienzo.texto_centro(ajustar(m.nombre_negocio, f30, libre), centro, 30, f30, QColor(COLOR_PRIMARIO));
  const QFont f15 = fuente(15);
  lienzo.texto_centro(ajustar(m.titulo, f15, libre), centro, 70, f15);
  lienzo.texto_centro(ajustar(m.segunda, f15, libre), centro, 94, f15);
  lienzo.texto_centro(ajustar(m.tercera, f15, libre), centro, 116, f15);
  lienzo.raya(MARGEN_REPORTE, lienzo.ancho() - MARGEN_REPORTE, Y_RAYA_MEMBRETE);
}

}  // namespace reporte
}  // namespace bruvela
