#pragma once

// Cuántas piezas y a cuánto: la pregunta de la compra y de las listas, y sus textos.

#include <optional>

#include <QDialog>
#include <QString>

#include "nucleo/fila.h"

class QDoubleSpinBox;
class QPushButton;
class QSpinBox;

namespace bruvela {

// "$1,234.50"; un monto ausente cuenta como 0.
QString _pesos(std::optional<double> monto);
// "Producto (Grande / Menta)" para una fila de variante.
QString nombre_de_variante(const Fila& variante);
class DialogoCantidadCosto : public QDialog {
  Q_OBJECT
 public:
  DialogoCantidadCosto(QWidget* padre, const Fila& variante);

  QSpinBox* cantidad = nullptr;
  QDoubleSpinBox* costo = nullptr;
  QPushButton* boton_agregar = nullptr;
  QPushButton* boton_cancelar = nullptr;
};

}  // namespace bruvela
