/*
 * Fits windows, dialogs and labels into the usable area of a screen. The sizing functions look up
 * that area and clamp against it; without a screen they leave sizes as they were. The label stores
 * its whole text apart from the shortened one on display and recomputes the latter when the text
 * changes, on resize and on show.
 */
#include "qt_ui/kit/pantalla_qt.h"

#include <QGuiApplication>
#include <QResizeEvent>
#include <QScreen>
#include <QScrollArea>
#include <QWidget>

#include <algorithm>

#include "qt_ui/kit/ayudas_qt.h"

namespace bruvela {

std::optional<QRect> area_disponible(const QWidget* widget) {
  QScreen* pantalla = widget ? widget->screen() : nullptr;
  if (!pantalla) pantalla = QGuiApplication::primaryScreen();
  if (!pantalla) return std::nullopt;
  return pantalla->availableGeometry();
}

std::pair<int, int> tamano_que_cabe_en(const QRect& util, int ancho, int alto) {
  // On a 1366 × 728 area, a request for 1500 × 900 gives 1366 × 688, since 40 pixels go to the
  // title bar. The height limit stays at 200 or more even on a shorter area.
  return {std::min(ancho, util.width()), std::min(alto, std::max(200, util.height() - ALTO_DEL_MARCO))};
}

std::pair<int, int> tamano_que_cabe(const QWidget* widget, int ancho, int alto) {
  auto util = area_disponible(widget);
  if (!util) return {ancho, alto};
  return tamano_que_cabe_en(*util, ancho, alto);
}

QScrollArea* area_con_barras(QWidget* interior, bool horizontal) {
  auto* area = new QScrollArea;
  area->setWidget(interior);
  area->setWidgetResizable(true);
  area->setFrameShape(QFrame::NoFrame);
  area->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; border: 0; }"));
  area->viewport()->setAutoFillBackground(false);
  area->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  area->setHorizontalScrollBarPolicy(horizontal ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
  return area;
}

void encajar_en(QWidget* ventana, const QRect& util, int margen) {
  if (!ventana) return;
  const int max_ancho = std::max(320, util.width() - margen);
  const int max_alto = std::max(240, util.height() - ALTO_DEL_MARCO - margen);
  ventana->setMaximumSize(max_ancho, max_alto);
  // A minimum left above the new maximum would contradict it, so it comes down to the same value.
  if (ventana->minimumWidth() > max_ancho) ventana->setMinimumWidth(max_ancho);
  if (ventana->minimumHeight() > max_alto) ventana->setMinimumHeight(max_alto);
  const QSize pista = ventana->minimumSizeHint();
  // Cuts the current width to the maximum, but grows it to the layout's hint, itself capped. With
  // a maximum of 800, a window 300 wide that hints 450 ends at 450.
  const int ancho = std::max(std::min(ventana->width(), max_ancho), std::min(pista.width(), max_ancho));
  const int alto = std::max(std::min(ventana->height(), max_alto), std::min(pista.height(), max_alto));
  ventana->resize(ancho, alto);
}

void encajar_en_la_pantalla(QWidget* ventana, int margen) {
  if (!ventana) return;
  if (auto util = area_disponible(ventana)) encajar_en(ventana, *util, margen);
}

// ----- EtiquetaQueSeEncoge -----

EtiquetaQueSeEncoge::EtiquetaQueSeEncoge(const QString& texto, QWidget* parent) : QLabel(parent) {
  // Lleva nombres que teclea la gente: siempre texto llano.
  setTextFormat(Qt::PlainText);
  setText(texto);
}

// QLabel::setText is not virtual: a call through a QLabel pointer skips this one and leaves
// completo_ and the tooltip unchanged.
void EtiquetaQueSeEncoge::setText(const QString& texto) {
  completo_ = texto;
  poner_tooltip(this, texto);
  recortar();
  updateGeometry();
}

QSize EtiquetaQueSeEncoge::sizeHint() const {
  // Measures the full text rather than the shortened one; otherwise a label once cut would not ask
  // for its room back.
  return {fontMetrics().horizontalAdvance(completo_) + 6, QLabel::sizeHint().height()};
}

QSize EtiquetaQueSeEncoge::minimumSizeHint() const { return {24, QLabel::minimumSizeHint().height()}; }

void EtiquetaQueSeEncoge::resizeEvent(QResizeEvent* e) {
  QLabel::resizeEvent(e);
  recortar();
}

void EtiquetaQueSeEncoge::showEvent(QShowEvent* e) {
  QLabel::showEvent(e);
  recortar();
}

void EtiquetaQueSeEncoge::recortar() {
  // Before the label is visible its width may not be settled, so the full text goes in and
  // showEvent cuts it later. The base setText is called by name because this class's own would
  // overwrite completo_ and recurse.
  if (!isVisible()) {
    QLabel::setText(completo_);
    return;
  }
  QLabel::setText(fontMetrics().elidedText(completo_, Qt::ElideRight, std::max(0, width())));
}

// ----- DialogoQueCabe -----

void DialogoQueCabe::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  if (encajado_) return;
  encajado_ = true;
  encajar_en_la_pantalla(this);
}

}  // namespace bruvela
