#pragma once

// Los ajustes de la cuenta del PAC que timbra las facturas: usuario, contraseña (guardada
// protegida) y si se usa el modo de pruebas.

#include "qt_ui/cobros/integraciones_qt.h"

class QCheckBox;
class QLineEdit;
class QPushButton;

namespace bruvela {

class Database;

class DialogoFacturacion : public DialogoBase {
  Q_OBJECT
 public:
  DialogoFacturacion(QWidget* padre, Database& db);

  void probar() override;
  void guardar() override;
  void abrir_sitio();

  QLineEdit* campo_usuario = nullptr;
  QLineEdit* campo_contrasena = nullptr;
  QCheckBox* casilla_sandbox = nullptr;
  QPushButton* boton_sitio = nullptr;

 private:
  // Falso (y ya avisado) si falta el usuario o la contraseña.
  bool completos();
  QString sitio_;
  Database& db_;
};

}  // namespace bruvela
