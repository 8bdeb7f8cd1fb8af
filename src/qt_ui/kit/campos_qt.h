#pragma once

// Que teclear en un campo de número reemplace lo que tenía, se llegue con el teclado o con el ratón.

#include <QObject>

class QApplication;
class QDoubleSpinBox;
class QWidget;

namespace bruvela {

class SeleccionarAlEnfocar : public QObject {
  Q_OBJECT
 public:
  using QObject::QObject;
  bool eventFilter(QObject* objeto, QEvent* evento) override;
};

// Instala el filtro en la aplicación; uno solo por proceso, hecho en la primera llamada.
SeleccionarAlEnfocar* que_las_cantidades_se_reemplacen(QApplication& app);

// Campo de dinero: 0 a 1,000,000 con dos decimales, separador de miles y el prefijo "$ ".
QDoubleSpinBox* campo_dinero(QWidget* parent = nullptr);

}  // namespace bruvela
