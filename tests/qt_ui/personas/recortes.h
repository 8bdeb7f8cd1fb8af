#pragma once

// Lo que una persona tendría que leer y no cabe: etiquetas de una línea, botones y casillas más
// angostos que su texto.

#include <QAbstractButton>
#include <QLabel>
#include <QStringList>
#include <QWidget>

namespace bruvela::pruebas {

inline QStringList textos_recortados(const QWidget& raiz) {
  QStringList r;
  for (QWidget* w : raiz.findChildren<QWidget*>()) {
    if (!w->isVisibleTo(&raiz)) continue;
    QString texto;
    if (auto* l = qobject_cast<QLabel*>(w); l && !l->wordWrap() && !l->inherits("bruvela::EtiquetaQueSeEncoge"))
      texto = l->text();
    else if (auto* b = qobject_cast<QAbstractButton*>(w))
      texto = b->text();
    else
      continue;
    if (!texto.isEmpty() && (w->width() < w->sizeHint().width() || w->height() < w->minimumSizeHint().height()))
      r << texto;
  }
  return r;
}

}  // namespace bruvela::pruebas
