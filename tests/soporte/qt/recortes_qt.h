#pragma once

// Lo que una persona no alcanzaría a leer en una ventana: etiquetas cuyo texto no cabe en su ancho
// (o, si se parten en renglones, en su alto) y encabezados de tabla más anchos que su columna.

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStringList>
#include <QTabBar>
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

// Lo que una persona ve de un control, para nombrarlo en un mensaje.
inline QString nombre_de_control(QWidget* w) {
  QString t;
  if (auto* l = qobject_cast<QLabel*>(w))
    t = l->text();
  else if (auto* b = qobject_cast<QAbstractButton*>(w))
    t = b->text();
  else if (auto* e = qobject_cast<QLineEdit*>(w))
    t = e->placeholderText();
  else if (auto* c = qobject_cast<QComboBox*>(w))
    t = c->currentText();
  if (t.size() > 40) t = t.left(40) + QStringLiteral("…");
  return QStringLiteral("%1 «%2» %3x%4")
      .arg(QString::fromLatin1(w->metaObject()->className()), t)
      .arg(w->width())
      .arg(w->height());
}

// Qué no se alcanza a leer o a pulsar, medido en la geometría de los widgets: un control (etiqueta,
// botón, campo, desplegable) que se sale de su padre, que quedó más chico que lo mínimo que pide,
// que se encima con un hermano, o dos botones hermanos pegados. Dentro de un área con barras el
// contenido puede ser más grande que lo que se ve: ahí cuenta solo dentro del contenido.
inline QStringList problemas_de_acomodo(QWidget& raiz) {
  auto es_control = [](QWidget* w) {
    return qobject_cast<QLabel*>(w) || qobject_cast<QAbstractButton*>(w) || qobject_cast<QLineEdit*>(w) ||
           qobject_cast<QComboBox*>(w) || qobject_cast<QAbstractSpinBox*>(w);
  };
  // Las piezas internas de otros controles (el campo de un desplegable, los botones de una barra de
  // pestañas, lo que vive dentro de una tabla) se acomodan solas.
  auto interno = [](QWidget* w) {
    for (QWidget* p = w->parentWidget(); p; p = p->parentWidget()) {
      if (qobject_cast<QComboBox*>(p) || qobject_cast<QAbstractSpinBox*>(p) || qobject_cast<QTabBar*>(p) ||
          qobject_cast<QAbstractItemView*>(p))
        return true;
      if (p->isWindow()) break;
    }
    return false;
  };
  auto en_un_area_con_barras = [](QWidget* w) {
    QWidget* p = w->parentWidget();
    return p && p->parentWidget() && qobject_cast<QAbstractScrollArea*>(p->parentWidget()) &&
           qobject_cast<QAbstractScrollArea*>(p->parentWidget())->viewport() == p;
  };
  QStringList r;
  QList<QWidget*> todos = raiz.findChildren<QWidget*>();
  for (QWidget* w : todos) {
    if (!w->isVisibleTo(&raiz) || w->isWindow() || interno(w) || qobject_cast<QAbstractScrollArea*>(w->parentWidget()))
      continue;
    QWidget* p = w->parentWidget();
    if (!p || en_un_area_con_barras(w)) continue;
    if (!p->rect().contains(w->geometry()))
      r << QStringLiteral("se sale de su padre: %1 en %2").arg(nombre_de_control(w), nombre_de_control(p));
    if (!es_control(w)) continue;
    if (auto* l = qobject_cast<QLabel*>(w)) {
      if (l->text().isEmpty() || l->inherits("bruvela::EtiquetaQueSeEncoge") || !l->pixmap().isNull()) continue;
      const bool cortada = l->wordWrap() ? l->heightForWidth(l->width()) > l->height() + 1
                                         : l->minimumSizeHint().width() > l->width() + 1 ||
                                               l->minimumSizeHint().height() > l->height() + 1;
      if (cortada) r << QStringLiteral("cortada: %1").arg(nombre_de_control(w));
      continue;
    }
    const QSize minimo = w->minimumSizeHint();
    if (w->height() + 1 < minimo.height() || w->width() + 1 < minimo.width())
      r << QStringLiteral("aplastado (pide %1x%2): %3")
               .arg(minimo.width())
               .arg(minimo.height())
               .arg(nombre_de_control(w));
  }
  todos.prepend(&raiz);
  for (QWidget* p : todos) {
    if (!p->isVisibleTo(&raiz) || interno(p) || qobject_cast<QAbstractItemView*>(p)) continue;
    QList<QWidget*> hijos;
    for (QObject* o : p->children())
      if (auto* h = qobject_cast<QWidget*>(o); h && !h->isWindow() && h->isVisibleTo(&raiz) && es_control(h))
        hijos << h;
    for (qsizetype i = 0; i < hijos.size(); ++i)
      for (qsizetype j = i + 1; j < hijos.size(); ++j) {
        const QRect a = hijos[i]->geometry(), b = hijos[j]->geometry();
        const bool botones = qobject_cast<QPushButton*>(hijos[i]) && qobject_cast<QPushButton*>(hijos[j]);
        if (a.intersects(b) || (botones && a.adjusted(-1, -1, 1, 1).intersects(b)))
          r << QStringLiteral("%1: %2 y %3")
                   .arg(a.intersects(b) ? QStringLiteral("encimados") : QStringLiteral("pegados"),
                        nombre_de_control(hijos[i]), nombre_de_control(hijos[j]));
      }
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
