#include "qt_ui/kit/campos_qt.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QDoubleSpinBox>
#include <QEvent>
#include <QLineEdit>
#include <QPointer>
#include <QTimer>

namespace bruvela {

namespace {

QAbstractSpinBox* campo_de(QObject* objeto) {
  auto editable = [](QObject* o) -> QAbstractSpinBox* {
    auto* s = qobject_cast<QAbstractSpinBox*>(o);
    return s && !s->isReadOnly() ? s : nullptr;
  };
  if (!objeto) return nullptr;
  if (auto* s = editable(objeto)) return s;
  // Los clics llegan a la línea de texto que el campo lleva dentro.
  return editable(objeto->parent());
}

QLineEdit* linea_de(QAbstractSpinBox* campo) { return campo->findChild<QLineEdit*>(); }

}  // namespace

bool SeleccionarAlEnfocar::eventFilter(QObject* objeto, QEvent* evento) {
  const auto tipo = evento->type();
  if (tipo != QEvent::FocusIn && tipo != QEvent::MouseButtonRelease) return false;
  QAbstractSpinBox* campo = campo_de(objeto);
  if (!campo) return false;
  QPointer<QAbstractSpinBox> vigilado(campo);
  // Con demora cero: el soltar del clic pondría el cursor y desharía la selección.
  if (tipo == QEvent::FocusIn) {
    QTimer::singleShot(0, campo, [vigilado] {
      if (vigilado && vigilado->hasFocus()) vigilado->selectAll();
    });
  } else {
    QTimer::singleShot(0, campo, [vigilado] {
      if (!vigilado || !vigilado->hasFocus()) return;
      QLineEdit* linea = linea_de(vigilado);
      // Un tramo que la persona arrastró se respeta; un clic que solo puso el cursor se corrige.
      if (linea && linea->hasSelectedText()) return;
      vigilado->selectAll();
    });
  }
  return false;
}

SeleccionarAlEnfocar* que_las_cantidades_se_reemplacen(QApplication& app) {
  static QPointer<SeleccionarAlEnfocar> filtro;
  if (!filtro) {
    filtro = new SeleccionarAlEnfocar(&app);
    app.installEventFilter(filtro);
  }
  return filtro;
}

QDoubleSpinBox* campo_dinero(QWidget* parent) {
  auto* c = new QDoubleSpinBox(parent);
  c->setRange(0.0, 1000000.0);
  c->setDecimals(2);
  c->setGroupSeparatorShown(true);
  c->setPrefix(QStringLiteral("$ "));
  return c;
}

}  // namespace bruvela
