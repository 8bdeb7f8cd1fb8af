#pragma once

// Quién entra: se elige de la lista de empleados activos y se escribe la contraseña.

#include <optional>

#include <QDialog>

#include "nucleo/fila.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;

namespace bruvela {

class Database;
class FrenoDeEntrada;

class VentanaLogin : public QDialog {
  Q_OBJECT
 public:
  // `freno`: el de las contraseñas equivocadas; por omisión el del programa.
  explicit VentanaLogin(Database& db, QWidget* padre = nullptr, bool oscuro = false, FrenoDeEntrada* freno = nullptr);

  // El registro del empleado que entró; nullopt mientras nadie entre, y otra vez tras cancelar.
  std::optional<Fila> empleado;

  QComboBox* lista_usuarios() const { return usuarios_; }
  QLineEdit* campo_password() const { return password_; }
  QLabel* linea_error() const { return error_; }
  QPushButton* boton_entrar() const { return entrar_; }

  void entrar();
  void reject() override;

 private:
  QString cuenta() const;
  // Con espera pendiente para el usuario elegido: "Entrar" apagado y la cuenta regresiva a la vista.
  void mostrar_espera();

  Database& db_;
  FrenoDeEntrada& freno_;
  QPushButton* entrar_ = nullptr;
  QTimer* espera_ = nullptr;
  QComboBox* usuarios_ = nullptr;
  QLineEdit* password_ = nullptr;
  QLabel* error_ = nullptr;
};

}  // namespace bruvela
