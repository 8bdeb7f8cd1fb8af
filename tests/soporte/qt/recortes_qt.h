#pragma once

// Lo que una persona no alcanzaría a leer en una ventana: etiquetas cuyo texto no cabe en su ancho
// (o, si se parten en renglones, en su alto) y encabezados de tabla más anchos que su columna.

#include <QApplication>
#include <QDialog>
#include <QHeaderView>
#include <QLabel>
#include <QStringList>
#include <QTableView>
#include <QWidget>

#include "qt_ui/kit/estilos_qt.h"

namespace bruvela::pruebas {

// Las etiquetas visibles con texto que se ve cortado.
inline QStringList etiquetas_recortadas(QWidget& raiz) {
  QStringList r;
  for (QLabel* l : raiz.findChildren<QLabel*>()) {
    if (!l->isVisibleTo(&raiz) || l->text().isEmpty() || l->width() <= 0) continue;
    if (l->inherits("bruvela::EtiquetaQueSeEncoge")) continue;  // recorta con "…" a propósito
    const bool cortada =
        l->wordWrap() ? l->heightForWidth(l->width()) > l->height() : l->sizeHint().width() > l->width() + 1;
    if (cortada) r << l->text();
  }
  return r;
}

// Los encabezados de columna cuyo texto no cabe en la columna.
inline QStringList encabezados_recortados(QTableView& t) {
  QStringList r;
  QHeaderView* h = t.horizontalHeader();
  for (int c = 0; c < t.model()->columnCount(); ++c) {
    if (t.isColumnHidden(c)) continue;
    const QString texto = t.model()->headerData(c, Qt::Horizontal).toString();
    // La hoja pone los encabezados a letra chica en negrita (la letra de la vista es la base).
    QFont f = h->font();
    f.setPointSize(PT_CHICA);
    f.setBold(true);
    // 8 px de relleno por lado (la hoja) y un poco de aire.
    if (QFontMetrics(f).horizontalAdvance(texto) + 16 + 4 > h->sectionSize(c)) r << texto;
  }
  return r;
}

// Muestra un diálogo con el tamaño que tomaría en una pantalla de 1366 × 768 (menos la barra de
// tareas): la pantalla sin monitor de las pruebas es más chica y lo encogería.
inline void mostrar_en_1366(QWidget& w) {
  w.show();
  QApplication::processEvents();
  w.setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
  QSize s = w.sizeHint().expandedTo(w.minimumSize()).expandedTo(w.minimumSizeHint());
  w.resize(s.boundedTo(QSize(1366, 728)));
  QApplication::processEvents();
}

}  // namespace bruvela::pruebas
