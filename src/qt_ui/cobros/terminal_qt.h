#pragma once

// Los ajustes de la terminal de cobro (Mercado Pago Point o Stripe Terminal) y la forma para crear
// una ubicación de Stripe.

#include <optional>
#include <vector>

#include <QDialog>
#include <QString>

#include "nucleo/json.h"
#include "qt_ui/cobros/integraciones_qt.h"
#include "servicios/terminal_comun.h"

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace bruvela {

class Database;

struct ProveedorTerminal {
  QString clave, nombre;
};
const std::vector<ProveedorTerminal>& PROVEEDORES_TERMINAL();

class DialogoCrearLocationStripe : public QDialog {
  Q_OBJECT
 public:
  DialogoCrearLocationStripe(QWidget* padre, const QString& secret_key, terminal::Destino destino);

  // Después de aceptar: el id de la ubicación creada.
  std::optional<QString> resultado_id;

  // En el orden de CAMPOS_LOCATION: nombre, calle, ciudad, estado, código postal.
  std::vector<QLineEdit*> campos;
  QPushButton* boton_crear = nullptr;

  void crear();

 private:
  QString secret_key_;
  terminal::Destino destino_;
};

class DialogoTerminal : public DialogoBase {
  Q_OBJECT
 public:
  DialogoTerminal(QWidget* padre, Database& db);

  // Lo capturado, cada texto sin blancos a los lados (los secretos en claro).
  Json config_actual() const;

  void probar() override;
  void guardar() override;
  void buscar_terminales();
  void crear_location();
  void registrar_lector();

  QComboBox* caja_proveedor = nullptr;
  QGroupBox* grupo_mercadopago = nullptr;
  QLineEdit* campo_mp_token = nullptr;
  QLineEdit* campo_mp_terminal = nullptr;
  QLineEdit* campo_mp_store = nullptr;
  QLineEdit* campo_mp_pos = nullptr;
  QGroupBox* grupo_stripe = nullptr;
  QLineEdit* campo_stripe_clave = nullptr;
  QLineEdit* campo_stripe_location = nullptr;
  QLineEdit* campo_stripe_reader = nullptr;
  QLineEdit* campo_codigo = nullptr;
  QPushButton* boton_crear_location = nullptr;
  QPushButton* boton_registrar = nullptr;
  QPushButton* boton_probar_conexion = nullptr;
  QPushButton* boton_buscar = nullptr;
  QLabel* etiqueta_estado = nullptr;

 protected:
  void showEvent(QShowEvent* e) override;

 private:
  QString proveedor() const;
  void mostrar_grupo();
  void poner_estado(const QString& texto);
  // La credencial del proveedor elegido; vacía avisa y nada sigue.
  std::optional<QString> credencial();

  Database& db_;
};

}  // namespace bruvela
