#pragma once

// El juego de dibujo que comparten todas las imágenes de reporte: letras y medidas, renglones
// partidos y justificados, viñetas, la caja destacada, el logo del negocio, el membrete y el
// lienzo, que se mide, se pide una sola vez, se dibuja de arriba abajo y se corta bajo su última tinta.
// Aquí nada se muestra, imprime ni guarda: cada generador devuelve una QImage RGB de fondo blanco.

#include <QColor>
#include <QDateTime>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QSize>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace bruvela {

inline constexpr int MARGEN_REPORTE = 30;
inline constexpr int ALTO_LOGO_REPORTE = 92;
inline constexpr int ANCHO_MAX_LOGO_REPORTE = 190;
// Altura de la raya negra que cierra el membrete.
inline constexpr int Y_RAYA_MEMBRETE = 138;

// Un texto dibujado, tal como quedó en el lienzo: lo que las pruebas leen de un reporte.
struct TextoDibujado {
  QString texto;
  double x = 0;      // donde empieza su avance
  double y = 0;      // borde de arriba
  double ancho = 0;  // avance
  double alto = 0;   // alto de la línea de la letra
  int tamano = 0;    // pixeles
  bool negrita = false;
  QColor color;
};

// Lo opcional de cualquier generador de reportes.
struct OpcionesReporte {
  std::optional<int> ancho_px{};  // sin él, el ancho de fábrica de cada reporte
  std::optional<QString> logo_path{};
  std::optional<QDateTime> generado{};  // hora de "Generado el"; sin ella, la de ahora
  // Si se da, cada texto dibujado se anota aquí en el orden en que se dibujó.
  std::vector<TextoDibujado>* textos = nullptr;
};

// "%Y-%m-%d %H:%M" de la hora dada, o de la de ahora.
QString sello_reporte(const std::optional<QDateTime>& momento = std::nullopt);

namespace reporte {

// Segoe UI (en negrita: Segoe UI Bold) de `tamano` pixeles; donde no está, su sustituta instalada o la
// letra que trae el programa. Nunca falla. Necesita una QGuiApplication.
QFont fuente(int tamano, bool negrita = false);
// Ancho de la tinta: de la orilla izquierda a la derecha de lo que se pinta.
double ancho(const QString& texto, const QFont& fuente);
// Ancho del avance: lo que el texto recorre, con los espacios y los márgenes de cada letra.
double avance(const QString& texto, const QFont& fuente);

// "$1,234.50"; un negativo conserva su signo después del "$" ("$-20.00").
QString dinero(double monto);
// El texto con a lo más `limite` caracteres (puntos de código): uno más largo queda en sus primeros
// `limite` − 3 y "...".
QString cortar(const QString& texto, int limite);
// El texto que cabe en `ancho_max_px` de avance: entero si cabe, si no cortado con "…".
QString ajustar(const QString& texto, const QFont& fuente, double ancho_max_px);
// Un número tal cual (12, 5.5), sin el ruido de las sumas de punto flotante.
QString numero(double valor);

// El lienzo de un reporte: una imagen blanca del tamaño medido y su pintor.
class Lienzo {
 public:
  // std::runtime_error con un mensaje en español si una imagen de ese tamaño no se puede crear.
  Lienzo(int ancho, long long alto, std::vector<TextoDibujado>* textos = nullptr);
  Lienzo(const Lienzo&) = delete;
  Lienzo& operator=(const Lienzo&) = delete;

  int ancho() const { return imagen_.width(); }
  int alto() const { return imagen_.height(); }
  const QImage& imagen() const { return imagen_; }
  QPainter& pintor() { return pintor_; }

  // Texto con su borde de arriba en `y`.
  void texto(double x, double y, const QString& texto, const QFont& fuente, const QColor& color = Qt::black);
  // Texto cuyo avance termina en `x_derecha`.
  void texto_der(const QString& texto, double x_derecha, double y, const QFont& fuente,
                 const QColor& color = Qt::black);
  // Texto centrado en `x_centro` por su avance.
  void texto_centro(const QString& texto, double x_centro, double y, const QFont& fuente,
                    const QColor& color = Qt::black);
  // Raya de un pixel de (x0, y) a (x1, y), ambos extremos incluidos.
  void raya(double x0, double x1, double y, const QColor& color = Qt::black);
  // Rectángulo relleno de (x0, y0) a (x1, y1), ambas esquinas incluidas.
  void rectangulo(double x0, double y0, double x1, double y1, const QColor& relleno);
  // Contorno de un pixel de (x0, y0) a (x1, y1).
  void contorno(int x0, int y0, int x1, int y1, const QColor& color = Qt::black);

  // Termina de dibujar y devuelve la imagen cortada 2 pixeles debajo de su último renglón con tinta
  // (sin copiar los pixeles: el resultado ve los mismos). El lienzo ya no se puede usar después.
  QImage terminar();
  // Termina de dibujar y devuelve la imagen entera, sin cortarla (las páginas miden todas lo mismo).
  QImage entregar();

 private:
  QImage imagen_;
  QPainter pintor_;
  std::vector<TextoDibujado>* textos_;
};

// El renglón más bajo con un pixel más oscuro que el gris 250 (luma BT.601 de 8 bits), más 1 + `respiro`
// y sin pasar del alto de la imagen; el alto entero si no hay tinta.
int alto_hasta_la_tinta(const QImage& img, int respiro = 2);

// Renglones de palabras, partidos por el avance a lo más `ancho_max_px`. Se parte en cada espacio
// (dos seguidos dejan una palabra vacía); una palabra más ancha queda sola y se sale. Un texto
// vacío da un renglón con una palabra vacía.
std::vector<QStringList> partir_lineas(const QString& texto, const QFont& fuente, double ancho_max_px);

// Renglones justificados a `ancho_max_px`; el último y los de una sola palabra, a la izquierda.
// Devuelve la y debajo del último renglón.
double dibujar_lineas_justificadas(Lienzo& lienzo, const std::vector<QStringList>& lineas, const QFont& fuente,
                                   double x_izq, double ancho_max_px, double y, double alto_linea,
                                   const QColor& color = Qt::black);

// Lista con "•" y cada elemento partido y justificado a x_der − x_izq − indent. Devuelve la y de abajo.
double dibujar_bullets_justificados(Lienzo& lienzo, const QStringList& items, const QFont& fuente, double x_izq,
                                    double x_der, double y, double alto_linea, double indent = 18,
                                    double espacio_entre_items = 10, const QColor& color = QColor(0x33, 0x33, 0x33));

// Alto de una caja destacada con `lineas_cuerpo` renglones: 16 + 26 + alto_linea × renglones + 16.
double alto_caja_destacada(std::size_t lineas_cuerpo, double alto_linea = 20);
// Caja de fondo `color_fondo` con una barra de `color_barra` a la izquierda, su título y el cuerpo
// justificado (partido antes por quien llama a x_der − x_izq − 48). Devuelve la y debajo de la caja.
double dibujar_caja_destacada(Lienzo& lienzo, double x_izq, double x_der, double y, const QString& titulo,
                              const std::vector<QStringList>& lineas_cuerpo, const QFont& f_titulo,
                              const QFont& f_texto, const QColor& color_barra, const QColor& color_fondo,
                              double alto_linea = 20);

// Tamaño al que se pega un logo de `original`: alto `alto_px` y el ancho proporcional (redondeo con
// empates al par); si ese ancho pasa de 190, ancho 190 y el alto proporcional.
QSize medida_logo(const QSize& original, int alto_px = ALTO_LOGO_REPORTE);
// Pega el logo en (x, y) con su transparencia y devuelve su tamaño; (0, 0) sin ruta, sin archivo o con
// un archivo que no se puede leer como imagen. Nunca lanza.
QSize pegar_logo_negocio(Lienzo& lienzo, const std::optional<QString>& logo_path, int x = 30, int y = 22,
                         int alto_px = ALTO_LOGO_REPORTE);

// El texto ajustado a `ancho_max_px` de tinta cortándolo con "…" (el más largo que cabe); igual si
// ya cabe o si el ancho es 0 o menos; vacío si ni "…" cabe.
QString recortar(const QString& texto, const QFont& fuente, double ancho_max_px);

// Las tres líneas bajo el nombre del negocio: título, filtro o periodo, y la de la fecha.
struct Membrete {
  QString nombre_negocio;
  QString titulo;
  QString segunda;
  QString tercera;
  std::optional<QString> logo_path;
};
// Logo, nombre en negrita 30 azul (y 30), las tres líneas centradas en 15 (y 70, 94, 116) y la raya negra
// de margen a margen en y = 138. Una línea más ancha que lo que deja libre el logo se corta con "…".
void dibujar_membrete(Lienzo& lienzo, const Membrete& membrete);

}  // namespace reporte
}  // namespace bruvela
