#pragma once

// Quién entra: se elige de la lista de empleados activos y se escribe la contraseña.

#include <optional>

#include <QDialog>

#include "nucleo/fila.h"

class QComboBox;
class QLabel;
class QLineEdit;

namespace bruvela {

class Database;

class VentanaLogin : public QDialog {
  Q_OBJECT
 public:
  explicit VentanaLogin(Database& db, QWidget* padre = nullptr, bool oscuro = false);

  // El registro del empleado que entró; nullopt mientras nadie entre, y otra vez tras cancelar.
  std::optional<Fila> empleado;

  QComboBox* lista_usuarios() const { return usuarios_; }
  QLineEdit* campo_password() const { return password_; }
  QLabel* linea_error() const { return error_; }

  void entrar();
  void reject() override;

 private:
  Database& db_;
  QComboBox* usuarios_ = nullptr;
  QLineEdit* password_ = nullptr;
  QLabel* error_ = nullptr;
};

}  // namespace bruvela
