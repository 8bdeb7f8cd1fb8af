#pragma once

// A nombre de quién queda un teléfono: se elige de la lista de empleados, nunca se teclea en él.

#include <optional>
#include <vector>

#include <QDialog>

#include "nucleo/fila.h"

namespace bruvela {

class DialogoElegirDueno : public QDialog {
  Q_OBJECT
 public:
  explicit DialogoElegirDueno(const std::vector<Fila>& empleados, QWidget* parent = nullptr);

  // El empleado elegido; nada si se canceló.
  std::optional<Fila> resultado;
};

// El nombre con que se muestra a un empleado: el completo, o su usuario si no lo tiene.
QString nombre_de_empleado(const Fila& empleado);

}  // namespace bruvela
