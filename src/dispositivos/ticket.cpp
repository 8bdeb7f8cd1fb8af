/*
 * Turns a sale into a ticket image in two stages. disenar_ticket reads the sale, its detail rows
 * and the settings, and places each piece through an Acomodo, which moves a vertical cursor down
 * the paper and collects strokes with their box and font. generar_ticket_imagen then paints those
 * strokes on a white canvas and trims the blank tail. Since each text stroke carries the font it
 * was measured with, painting does not decide any position again. DisenoTicket::renglones reads
 * the same strokes back as plain text rows.
 */
#include "dispositivos/ticket.h"

#include <QFileInfo>
#include <QFontMetricsF>
#include <QImageReader>
#include <QPainter>
#include <QRegularExpression>
#include <algorithm>
#include <cmath>
#include <map>
#include <stdexcept>

#include "dispositivos/fuentes_ticket.h"
#include "nucleo/limites.h"
#include "nucleo/metodos_pago.h"
#include "nucleo/numeros.h"
#include "nucleo/utilidades.h"

namespace bruvela {

namespace {

// El último estado de una orden de lavado.
const QString ESTADO_ENTREGADO = QStringLiteral("Entregado");

// ----- Lectura tolerante de la venta y de los ajustes -----

QString texto_de(const Fila& f, const QString& campo) { return f.contiene(campo) ? f.texto(campo) : QString(); }

// A missing or null field gives nullopt instead of zero, so a caller can tell them apart:
// disenar_ticket omits the payment rows without "recibido" but prints them when it is 0.
std::optional<double> real_de(const Fila& f, const QString& campo) {
  if (!f.contiene(campo) || f.es_nulo(campo)) return std::nullopt;
  const Valor& v = f.valor(campo);
  if (v.es_numero()) return v.real();
  return leer_real(v.texto());
}

// Numbers keep their JSON spelling, so 12 becomes "12". Booleans, nulls, lists and objects give an
// empty string, which callers treat as no text.
QString texto_json(const Json& j) {
  if (j.is_string()) return QString::fromStdString(j.get<std::string>());
  if (j.is_number()) return QString::fromStdString(j.dump());
  return {};
}

std::optional<double> numero_json(const Json& config, const char* clave) {
  if (!config.is_object() || !config.contains(clave)) return std::nullopt;
  const Json& j = config.at(clave);
  if (j.is_boolean()) return j.get<bool>() ? 1.0 : 0.0;
  if (j.is_number()) return j.get<double>();
  if (j.is_string()) return leer_real(QString::fromStdString(j.get<std::string>()));
  return std::nullopt;
}

int entero_json(const Json& config, const char* clave, int por_omision) {
  auto v = numero_json(config, clave);
  // The range is checked before the cast because converting a double that does not fit in an int
  // is undefined. A value beyond a million falls back to the default instead of being clamped;
  // 576.9 is cut to 576.
  if (!v || !std::isfinite(*v) || std::fabs(*v) > 1e6) return por_omision;
  return static_cast<int>(std::trunc(*v));
}

// Truth depends on content: a number other than zero, or a string, list or object that is not
// empty, turns the flag on. Null or a missing key leaves it off.
bool bandera_json(const Json& config, const char* clave) {
  if (!config.is_object() || !config.contains(clave)) return false;
  const Json& j = config.at(clave);
  if (j.is_boolean()) return j.get<bool>();
  if (j.is_number()) return j.get<double>() != 0.0;
  if (j.is_string()) return !j.get<std::string>().empty();
  return !j.is_null() && !j.empty();
}

// Redondeo al entero con las mitades al par.
int redondear_par(double x) { return static_cast<int>(std::nearbyint(x)); }

QString cantidad_texto(double c) {
  // Whole amounts lose their decimals, so 3.0 prints as "3". Below 1e15 a double holds every
  // integer exactly and the cast to qint64 cannot overflow.
  if (std::isfinite(c) && c == std::trunc(c) && std::fabs(c) < 1e15) return QString::number(static_cast<qint64>(c));
  return texto_real(c);
}

QString porcentaje_texto(const Fila& venta) {
  if (!venta.contiene(QStringLiteral("descuento_porcentaje"))) return {};
  const Valor& v = venta.valor(QStringLiteral("descuento_porcentaje"));
  if (v.es_entero()) return QString::number(v.entero());
  return cantidad_texto(v.real());
}

// ----- Acomodo -----

class Acomodo {
 public:
  Acomodo(int ancho, int margen, int alto_renglon) : ancho_(ancho), margen_(margen), lh_(alto_renglon), y_(margen) {}

  int izquierda() const { return margen_; }
  int derecha() const { return ancho_ - margen_; }
  int util() const { return derecha() - izquierda(); }
  int y() const { return y_; }
  int alto_renglon() const { return lh_; }
  std::vector<TrazoTicket>& trazos() { return trazos_; }

  void bajar(int pixeles) { y_ += pixeles; }
  void siguiente() { y_ += lh_; }

  // Un texto en la posición dada (sin pasar de renglón).
  void poner(const QString& texto, const QFont& f, double x) {
    // The cursor stays where it is, which lets several texts share a row; the caller moves down
    // with siguiente. The left edge is rounded down and the width up, so the box is whole pixels
    // while the measurements are fractional.
    QFontMetricsF m(f);
    TrazoTicket t;
    t.tipo = TrazoTicket::Tipo::Texto;
    t.texto = texto;
    t.fuente = f;
    t.caja = QRect(static_cast<int>(std::floor(x)), y_, static_cast<int>(std::ceil(m.horizontalAdvance(texto))),
                   std::max(lh_, static_cast<int>(std::ceil(m.height()))));
    trazos_.push_back(std::move(t));
  }
  void poner_derecha(const QString& texto, const QFont& f, double x_derecha) {
    poner(texto, f, x_derecha - QFontMetricsF(f).horizontalAdvance(texto));
  }

  // Renglones de texto alineados; un texto más ancho que el papel se parte en varios en vez
  // de salirse por la orilla.
  void texto_izquierda(const QString& texto, const QFont& f) {
    for (const QString& r : partir(texto, f)) {
      poner(r, f, izquierda());
      siguiente();
    }
  }
  void texto_centro(const QString& texto, const QFont& f) {
    for (const QString& r : partir(texto, f)) {
      poner(r, f, (ancho_ - QFontMetricsF(f).horizontalAdvance(r)) / 2.0);
      siguiente();
    }
  }
  // Etiqueta a la izquierda y monto a la derecha; si no caben con su hueco en un renglón, el monto
  // baja al siguiente.
  void par(const QString& etiqueta, const QString& monto, const QFont& f, double hueco) {
    QFontMetricsF m(f);
    // When the label takes its own rows, texto_izquierda leaves the cursor below them and the
    // amount lands on a fresh row. Otherwise the cursor has not moved and both share one.
    if (m.horizontalAdvance(etiqueta) + hueco + m.horizontalAdvance(monto) > util()) {
      texto_izquierda(etiqueta, f);
    } else {
      poner(etiqueta, f, izquierda());
    }
    poner_derecha(monto, f, derecha());
    siguiente();
  }
  void regla() {
    TrazoTicket t;
    t.tipo = TrazoTicket::Tipo::Regla;
    int yy = y_ + lh_ / 4;
    // QRect::right() is left + width - 1, so the extra pixel makes the line end exactly at
    // derecha().
    t.caja = QRect(izquierda(), yy, util() + 1, 1);
    trazos_.push_back(std::move(t));
    siguiente();
  }
  void logo(const QImage& img) {
    TrazoTicket t;
    t.tipo = TrazoTicket::Tipo::Logo;
    t.logo = img;
    t.caja = QRect((ancho_ - img.width()) / 2, y_, img.width(), img.height());
    trazos_.push_back(std::move(t));
    y_ += img.height() + 10;
  }

  // Greedy wrapping by measured width. Text that fits comes back untouched, and that includes an
  // empty string, which yields one blank row; lineas_de_entrega relies on this for its leading
  // space. Text that has to be wrapped loses repeated blanks between words.
  QStringList partir(const QString& texto, const QFont& f) const {
    QFontMetricsF m(f);
    if (m.horizontalAdvance(texto) <= util()) return {texto};
    QStringList renglones;
    QString actual;
    // Conserva los blancos del principio (el talón los usa para centrar).
    qsizetype inicio = 0;
    while (inicio < texto.size() && texto.at(inicio) == QLatin1Char(' ')) ++inicio;
    QString sangria = texto.left(inicio);
    for (const QString& palabra : texto.mid(inicio).split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
      // La sangría cede antes que la palabra: "ENTREGA" no se parte por centrarla.
      if (actual.isEmpty() && m.horizontalAdvance(sangria + palabra) > util()) sangria.clear();
      QString prueba = actual.isEmpty() ? sangria + palabra : actual + QLatin1Char(' ') + palabra;
      // With actual empty the word is accepted even if it is too wide; the loop below then cuts
      // it. Without that case an empty row would be emitted first.
      if (m.horizontalAdvance(prueba) <= util() || actual.isEmpty()) {
        actual = prueba;
      } else {
        renglones << actual;
        actual = palabra;
      }
      // Una sola palabra más ancha que el papel se corta por letras.
      while (m.horizontalAdvance(actual) > util() && actual.size() > 1) {
        // Looks for the longest prefix that fits, but never less than one letter, so each pass
        // shortens actual and the loop ends even on absurdly narrow paper. The remainder stays in
        // actual, where the next word can join it.
        qsizetype n = actual.size() - 1;
        while (n > 1 && m.horizontalAdvance(actual.left(n)) > util()) --n;
        renglones << actual.left(n);
        actual = actual.mid(n);
      }
    }
    if (!actual.isEmpty()) renglones << actual;
    return renglones;
  }

 private:
  int ancho_;
  int margen_;
  int lh_;
  int y_;
  std::vector<TrazoTicket> trazos_;
};

// Returns nullopt for a path that is not a file or an image that cannot be read, and the ticket is
// then laid out without a logo. The height follows the proportions: a 300 × 150 image at width 160
// becomes 80 high. The minimum of 1 protects very flat images, whose height would round to zero.
std::optional<QImage> cargar_logo(const QString& ruta, int ancho) {
  if (!QFileInfo(ruta).isFile()) return std::nullopt;
  QImageReader lector(ruta);
  QImage img = lector.read();
  if (img.isNull() || img.width() <= 0 || img.height() <= 0) return std::nullopt;
  int alto = std::max(1, static_cast<int>(std::lround(static_cast<double>(img.height()) * ancho / img.width())));
  QImage chica =
      img.convertToFormat(QImage::Format_ARGB32).scaled(ancho, alto, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  if (chica.isNull()) return std::nullopt;
  return chica;
}

}  // namespace

const std::vector<std::pair<QString, int>>& ANCHOS_PAPEL_TICKET() {
  static const std::vector<std::pair<QString, int>> a{
      {QStringLiteral("58mm (térmico angosto)"), 384},
      {QStringLiteral("80mm (térmico estándar)"), 576},
      {QStringLiteral("Carta / A4 (impresora normal)"), 850},
  };
  return a;
}

// These are the choices on offer; disenar_ticket accepts anything from 50 to 200, so a stored 80
// is honoured although it is not listed.
const std::vector<int>& ESCALAS_CONTENIDO_TICKET() {
  static const std::vector<int> e{75, 90, 100, 110, 125, 150};
  return e;
}

// The first of each pair is the key that campos_extra_activos returns and disenar_ticket compares;
// the second is text for display. Changing a key here means changing it in both functions.
const std::vector<std::pair<QString, QString>>& POSICIONES_CAMPO_EXTRA() {
  static const std::vector<std::pair<QString, QString>> p{
      {QStringLiteral("arriba"), QStringLiteral("Debajo de «Atendido por»")},
      {QStringLiteral("final"), QStringLiteral("Al final del ticket")},
  };
  return p;
}

std::vector<CampoExtra> campos_extra_activos(const Json& campos_extra) {
  std::vector<CampoExtra> r;
  if (!campos_extra.is_array()) return r;
  for (const Json& c : campos_extra) {
    if (!c.is_object()) continue;
    auto campo = [&c](const char* clave) { return c.contains(clave) ? texto_json(c.at(clave)).trimmed() : QString(); };
    QString texto = campo("texto");
    // "texto" wins when present. Otherwise label and value are joined as "etiqueta: valor", a
    // value alone stands by itself, and a label alone leaves texto empty and is skipped. Skipped
    // entries do not count towards the limit on rows.
    if (texto.isEmpty()) {
      QString etiqueta = campo("etiqueta"), valor = campo("valor");
      texto = !etiqueta.isEmpty() && !valor.isEmpty() ? etiqueta + QStringLiteral(": ") + valor : valor;
    }
    if (texto.isEmpty()) continue;
    // Lo guardado puede venir de un archivo importado: cada renglón y su cuenta tienen tope.
    if (r.size() >= static_cast<std::size_t>(limites::RENGLONES_EXTRA_TICKET)) break;
    texto =
        limites::recortar_leido(texto, limites::LARGO_RENGLON_TICKET, QStringLiteral("Un renglón extra del ticket"));
    // Anything other than the exact string "arriba", including a missing or non-text position,
    // sends the row to the end of the ticket.
    bool arriba =
        c.contains("posicion") && c.at("posicion").is_string() && c.at("posicion").get<std::string>() == "arriba";
    r.push_back({texto, arriba ? QStringLiteral("arriba") : QStringLiteral("final")});
  }
  return r;
}

// Scans from the bottom up and stops at the first row with a pixel darker than 250, so near-white
// smudges count as paper. If the last ink is at y = 699 and respiro is 20, the result is 720 high,
// or the original height if that is smaller. A completely white image comes back whole.
QImage recortar_al_contenido(const QImage& img, int respiro) {
  if (img.isNull()) return img;
  QImage rgb = img.convertToFormat(QImage::Format_RGB32);
  for (int y = rgb.height() - 1; y >= 0; --y) {
    const QRgb* fila = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
    for (int x = 0; x < rgb.width(); ++x) {
      QRgb p = fila[x];
      // Luma BT.601 en enteros, como la conversión a gris de 8 bits.
      int gris = (qRed(p) * 19595 + qGreen(p) * 38470 + qBlue(p) * 7471 + 0x8000) >> 16;
      if (gris < 250) return img.copy(0, 0, img.width(), std::min(img.height(), y + 1 + respiro));
    }
  }
  return img;
}

bool ya_se_entrego(const Fila& venta) { return texto_de(venta, QStringLiteral("estado_pedido")) == ESTADO_ENTREGADO; }

// An empty list means the sale has no pickup date, and disenar_ticket chooses its closing phrase
// by that. Here ancho counts characters, not pixels.
QStringList lineas_de_entrega(const Fila& venta, int ancho) {
  QString entrega = texto_de(venta, QStringLiteral("fecha_entrega"));
  if (entrega.trimmed().isEmpty()) return {};
  auto [dia, hora] = fecha_en_palabras(entrega);
  QStringList r;
  r << QString();
  QString titulo = QStringLiteral("ENTREGA");
  // With ancho 32 the title leaves 25 blanks: 12 go before it and 13 after. Acomodo::partir drops
  // the leading ones if the centred title would not fit.
  int relleno = std::max(0, ancho - static_cast<int>(titulo.size()));
  r << QString(relleno / 2, QLatin1Char(' ')) + titulo + QString(relleno - relleno / 2, QLatin1Char(' '));
  r << QStringLiteral("Recoger el ") + dia;
  if (!hora.isEmpty()) r << QStringLiteral("a partir de las ") + hora;

  QString nota = texto_de(venta, QStringLiteral("instrucciones")).trimmed();
  if (!nota.isEmpty()) {
    r << QStringLiteral("Nota:");
    // Two characters are reserved for the indent added to each row. With ancho 32 the limit is 30,
    // so a row of 20 still takes a word of 9 (20 + 1 + 9). A longer single word stays on its own
    // row and is cut later by measured width.
    const int maximo = ancho - 2;
    QString actual;
    for (const QString& palabra : nota.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts)) {
      if (!actual.isEmpty() && actual.size() + 1 + palabra.size() > maximo) {
        r << QStringLiteral("  ") + actual;
        actual = palabra;
      } else {
        actual = actual.isEmpty() ? palabra : actual + QLatin1Char(' ') + palabra;
      }
    }
    if (!actual.isEmpty()) r << QStringLiteral("  ") + actual;
  }
  return r;
}

QStringList DisenoTicket::renglones() const {
  QStringList r;
  // Texts with the same top coordinate belong to one row and are joined in the order they were
  // placed, as in "Jabón | 2 | 15.00 | 30.00". orden remembers when each row first appeared,
  // because the map sorts by coordinate.
  std::map<int, QStringList> por_y;
  std::vector<int> orden;
  for (const TrazoTicket& t : trazos) {
    if (t.tipo != TrazoTicket::Tipo::Texto) continue;
    if (!por_y.count(t.caja.y())) orden.push_back(t.caja.y());
    por_y[t.caja.y()] << t.texto;
  }
  for (int y : orden) r << por_y[y].join(QStringLiteral(" | "));
  return r;
}

// Each call on the Acomodo advances its cursor, so the order of the statements is the order on
// paper. Moving a block here moves it on the ticket.
DisenoTicket disenar_ticket(const QString& nombre_farmacia, const Fila& venta, const std::vector<Fila>& detalle,
                            const Json& config, const std::optional<QString>& logo_path) {
  // Medidas.
  double escala = std::clamp(entero_json(config, "escala_contenido", 100), 50, 200) / 100.0;
  int ancho = std::max(120, entero_json(config, "ancho_papel_px", 576));
  // Font and margin follow the scale, while the paper width does not. At 125 % a size of 20
  // becomes 25, the small font 21, the row height 35 and the margin 20. The minimums keep the text
  // legible when both size and scale are low.
  int tam = std::max(8, redondear_par(entero_json(config, "fuente_tamano", 20) * escala));
  int tam_chica = std::max(8, tam - 4);
  int lh = static_cast<int>(tam * 1.4);
  int margen = std::max(4, redondear_par(16 * escala));

  QString familia = config.is_object() && config.contains("fuente_familia") ? texto_json(config.at("fuente_familia"))
                                                                            : QStringLiteral("Courier New");
  bool negrita = bandera_json(config, "negrita");
  QFont normal = fuente_ticket(familia, false, tam);
  QFont chica = fuente_ticket(familia, false, tam_chica);
  // Without the bold setting these are the normal fonts, so the code below uses the heavy ones for
  // titles without asking again.
  QFont gruesa = negrita ? fuente_ticket(familia, true, tam) : normal;
  QFont chica_gruesa = negrita ? fuente_ticket(familia, true, tam_chica) : chica;

  Acomodo a(ancho, margen, lh);
  const int izq = a.izquierda(), der = a.derecha();
  QFontMetricsF medida_chica(chica);
  QFontMetricsF medida_titulo(chica_gruesa);
  // Entre dos textos de un renglón, dos blancos (y nunca menos de 8 pixeles): con uno solo, dos
  // importes seguidos se leen casi como uno.
  const double hueco = std::max(8.0, std::ceil(2 * medida_chica.horizontalAdvance(QLatin1Char(' '))));
  // Logo.
  if (bandera_json(config, "mostrar_logo") && logo_path && !logo_path->isEmpty()) {
    int ancho_logo = std::max(40, redondear_par(160 * escala));
    if (auto logo = cargar_logo(*logo_path, ancho_logo)) a.logo(*logo);
  }

  // Encabezado.
  a.texto_centro(nombre_farmacia, gruesa);
  a.regla();
  std::vector<CampoExtra> extra =
      campos_extra_activos(config.is_object() && config.contains("campos_extra") ? config.at("campos_extra") : Json());
  // The number is padded to six digits: 42 prints as 000042, and a sale without an id as 000000.
  a.texto_izquierda(
      QStringLiteral("Ticket No: %1")
          .arg(venta.contiene(QStringLiteral("id")) ? venta.entero(QStringLiteral("id")) : 0, 6, 10, QLatin1Char('0')),
      chica);
  a.texto_izquierda(QStringLiteral("Fecha: ") + texto_de(venta, QStringLiteral("fecha")), chica);
  QString cliente = texto_de(venta, QStringLiteral("cliente"));
  if (!cliente.trimmed().isEmpty()) a.texto_izquierda(QStringLiteral("Cliente: ") + cliente, chica);
  QString atendio = texto_de(venta, QStringLiteral("empleado_nombre_completo"));
  // The user name stands in when the full name is missing or blank; with neither, the row is left
  // out.
  if (atendio.trimmed().isEmpty()) atendio = texto_de(venta, QStringLiteral("empleado_usuario"));
  if (!atendio.trimmed().isEmpty()) a.texto_izquierda(QStringLiteral("Atendido por: ") + atendio, chica);
  for (const CampoExtra& c : extra)
    if (c.posicion == QLatin1String("arriba")) a.texto_izquierda(c.texto, chica);
  a.regla();

  // Renglones de la venta. Cada columna mide lo que su título y su valor más ancho; las de
  // valores se cargan a la derecha y el nombre ocupa lo que sobra antes de la cantidad.
  struct Renglon {
    QString nombre, cantidad, precio, subtotal;
  };
  // The rows are formatted before anything is placed, because the widest value of each column
  // decides the layout and the positions.
  std::vector<Renglon> renglones;
  const QString t_producto = QStringLiteral("Producto"), t_cant = QStringLiteral("Cant"),
                t_punit = QStringLiteral("P.Unit"), t_subt = QStringLiteral("Subt.");
  double w_cant = medida_titulo.horizontalAdvance(t_cant);
  double w_punit = medida_titulo.horizontalAdvance(t_punit);
  double w_subt = medida_titulo.horizontalAdvance(t_subt);
  for (const Fila& d : detalle) {
    Renglon r;
    r.nombre = texto_de(d, QStringLiteral("nombre_producto"));
    QString variante = texto_de(d, QStringLiteral("variante_desc"));
    if (!variante.isEmpty()) r.nombre += QStringLiteral(" (") + variante + QLatin1Char(')');
    r.cantidad = cantidad_texto(real_de(d, QStringLiteral("cantidad")).value_or(0));
    r.precio = formato_miles(real_de(d, QStringLiteral("precio_unitario")).value_or(0));
    r.subtotal = formato_miles(real_de(d, QStringLiteral("subtotal")).value_or(0));
    w_cant = std::max(w_cant, medida_chica.horizontalAdvance(r.cantidad));
    w_punit = std::max(w_punit, medida_chica.horizontalAdvance(r.precio));
    w_subt = std::max(w_subt, medida_chica.horizontalAdvance(r.subtotal));
    renglones.push_back(std::move(r));
  }
  // The name is left out of the sum because it can take rows of its own above the values; the
  // three value columns and their two gaps must fit side by side.
  if (w_cant + w_punit + w_subt + 2 * hueco <= a.util()) {
    // En columnas: donde siempre (a 0.55 y 0.75 del ancho útil) si los valores caben ahí, si no
    // recorridas a la izquierda lo justo.
    const double x_punit = std::min(izq + 0.75 * a.util(), der - w_subt - hueco);
    // Both x values are right edges, worked out from right to left. With izq 16, a usable width of
    // 544, a gap of 20 and columns of 40, 70 and 80, x_punit is min(424, 460) = 424 and x_cant is
    // min(315.2, 334) = 315.2. That leaves 239.2 for the name. A subtotal 130 wide would pull
    // x_punit to 410.
    const double x_cant = std::min(izq + 0.55 * a.util(), x_punit - w_punit - hueco);
    const double ancho_producto = x_cant - w_cant - hueco - izq;
    auto valores = [&](const QString& c, const QString& p, const QString& st, const QFont& f) {
      a.poner_derecha(c, f, x_cant);
      a.poner_derecha(p, f, x_punit);
      a.poner_derecha(st, f, der);
      a.siguiente();
    };
    a.poner(t_producto, chica_gruesa, izq);
    // Moves down so that the column titles do not run over a long product title; the rows below do
    // the same for long names, since texto_izquierda leaves the cursor under the last piece.
    if (medida_titulo.horizontalAdvance(t_producto) > ancho_producto) a.siguiente();
    valores(t_cant, t_punit, t_subt, chica_gruesa);
    for (const Renglon& r : renglones) {
      if (medida_chica.horizontalAdvance(r.nombre) <= ancho_producto)
        a.poner(r.nombre, chica, izq);
      else
        a.texto_izquierda(r.nombre, chica);
      valores(r.cantidad, r.precio, r.subtotal, chica);
    }
  } else {
    // Papel angosto con letra grande: los tres valores no caben lado a lado. Cada venta en
    // renglones: el nombre, "cantidad x precio" y el subtotal a la derecha.
    a.texto_izquierda(t_producto, chica_gruesa);
    a.par(t_cant + QStringLiteral(" x ") + t_punit, t_subt, chica_gruesa, hueco);
    for (const Renglon& r : renglones) {
      a.texto_izquierda(r.nombre, chica);
      a.par(r.cantidad + QStringLiteral(" x ") + r.precio, r.subtotal, chica, hueco);
    }
  }
  a.regla();

  // Total y pie.
  const QString total = formato_miles(real_de(venta, QStringLiteral("total")).value_or(0));
  if (QFontMetricsF(gruesa).horizontalAdvance(QStringLiteral("TOTAL: ") + total) <= a.util()) {
    a.poner_derecha(QStringLiteral("TOTAL: ") + total, gruesa, der);
    a.siguiente();
  } else {
    a.par(QStringLiteral("TOTAL:"), total, gruesa, hueco);
  }
  // Solo más allá de medio centavo: un residuo binario de la resta no es un redondeo.
  double descuento = real_de(venta, QStringLiteral("descuento_monto")).value_or(0);
  // A negative discount means the total was rounded up, so its sign is flipped: -0.30 prints as a
  // rounding of 0.30. Amounts within the tolerance on either side print nothing.
  if (descuento < -TOLERANCIA_MONTO) {
    a.par(QStringLiteral("Redondeo:"), formato_miles(-descuento), chica, hueco);
  } else if (descuento > TOLERANCIA_MONTO) {
    QString pct = porcentaje_texto(venta);
    // A missing or zero percentage with a real discount is labelled as a promotion; a 10 gives
    // "Ahorraste (10%):".
    bool con_pct = !pct.isEmpty() && real_de(venta, QStringLiteral("descuento_porcentaje")).value_or(0) != 0;
    a.par(con_pct ? QStringLiteral("Ahorraste (") + pct + QStringLiteral("%):")
                  : QStringLiteral("Ahorraste (promoción):"),
          formato_miles(descuento), chica, hueco);
  }
  QString metodo = texto_de(venta, QStringLiteral("metodo_pago"));
  if (!metodo.isEmpty()) a.texto_izquierda(QStringLiteral("Pago: ") + etiqueta_metodo_pago(metodo), chica);
  if (auto recibido = real_de(venta, QStringLiteral("recibido"))) {
    a.par(QStringLiteral("Recibido:"), formato_miles(*recibido), chica, hueco);
    // Balance and change exclude each other: while something is still owed, the change is not
    // printed.
    double saldo = real_de(venta, QStringLiteral("saldo_pendiente")).value_or(0);
    if (saldo > TOLERANCIA_MONTO)
      a.par(QStringLiteral("Saldo pendiente:"), formato_miles(saldo), chica, hueco);
    else
      a.par(QStringLiteral("Cambio:"), formato_miles(real_de(venta, QStringLiteral("cambio")).value_or(0)), chica,
            hueco);
  }
  double ancho_m = medida_chica.horizontalAdvance(QLatin1Char('M'));
  // Guards the division below against a font that reports no width for the letter.
  if (ancho_m <= 0) ancho_m = 6;
  // lineas_de_entrega counts characters, so the usable width is converted using a wide letter: 544
  // pixels at 10 each give 54. Rows that still turn out too wide are wrapped by texto_izquierda.
  int caracteres = std::max(24, static_cast<int>(a.util() / ancho_m));
  QStringList talon = lineas_de_entrega(venta, caracteres);
  for (const QString& l : talon) a.texto_izquierda(l, chica);
  a.regla();
  a.texto_centro(QStringLiteral("¡Gracias por su compra!"), chica);
  // The slip is asked for only when there is a pickup date and the order has not been delivered; a
  // reprint after delivery gets the ordinary phrase.
  a.texto_centro(!talon.isEmpty() && !ya_se_entrego(venta) ? QStringLiteral("Presente este talón para recoger")
                                                           : QStringLiteral("Conserve su ticket"),
                 chica);
  for (const CampoExtra& c : extra)
    if (c.posicion != QLatin1String("arriba")) a.texto_centro(c.texto, chica);

  DisenoTicket d;
  d.ancho = ancho;
  // The cursor already sits below the last row, so adding the margin leaves the same space at the
  // bottom as at the top.
  d.alto = a.y() + margen;
  d.trazos = std::move(a.trazos());
  return d;
}

QImage generar_ticket_imagen(const QString& nombre_farmacia, const Fila& venta, const std::vector<Fila>& detalle,
                             const Json& config, const std::optional<QString>& logo_path) {
  DisenoTicket d = disenar_ticket(nombre_farmacia, venta, detalle, config, logo_path);
  QImage lienzo(d.ancho, d.alto, QImage::Format_RGB32);
  // QImage signals a failed allocation or an invalid size with a null image, and painting on it
  // would draw nothing.
  if (lienzo.isNull()) throw std::runtime_error("No hay memoria para dibujar el ticket.");
  lienzo.fill(Qt::white);
  {
    // The inner block destroys the painter before lienzo is read, since an image should not be
    // used while a painter is still active on it.
    QPainter p(&lienzo);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setPen(Qt::black);
    for (const TrazoTicket& t : d.trazos) {
      switch (t.tipo) {
        case TrazoTicket::Tipo::Logo:
          p.drawImage(t.caja.topLeft(), t.logo);
          break;
        case TrazoTicket::Tipo::Regla:
          p.drawLine(t.caja.left(), t.caja.top(), t.caja.right(), t.caja.top());
          break;
        case TrazoTicket::Tipo::Texto:
          p.setFont(t.fuente);
          // drawText takes the baseline, while the box stores the top of the row; adding the
          // ascent converts one into the other.
          p.drawText(QPointF(t.caja.left(), t.caja.top() + QFontMetricsF(t.fuente).ascent()), t.texto);
          break;
      }
    }
  }
  return recortar_al_contenido(lienzo);
}

QImage generar_ticket_imagen(const QString& nombre_farmacia, const VentaConDetalle& venta, const Json& config,
                             const std::optional<QString>& logo_path) {
  return generar_ticket_imagen(nombre_farmacia, venta.venta, venta.detalle, config, logo_path);
}

}  // namespace bruvela
