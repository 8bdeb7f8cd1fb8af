#pragma once

// Los seis permisos de cada cajero, uno a la vez.

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include <QDialog>
#include <QString>

class QCheckBox;
class QComboBox;

namespace bruvela {

class Database;

class DialogoPermisosCajero : public QDialog {
  Q_OBJECT
 public:
  using ObtenerEmpleado = std::function<std::optional<QString>()>;
  DialogoPermisosCajero(QWidget* padre, Database& db, ObtenerEmpleado empleado_getter = {});

  void guardar();
  // El id del cajero elegido, o nada si no hay cajeros.
  std::optional<std::int64_t> elegido() const;

  bool guardado = false;

 private:
  void mostrar_permisos();

  Database& db_;
  ObtenerEmpleado empleado_getter_;
  QComboBox* empleado_ = nullptr;
  std::vector<QCheckBox*> casillas_;  // en el orden de PERMISOS_CAJERO_ETIQUETAS
};

}  // namespace bruvela
