#pragma once

// Entradas y salidas: el dinero que entra y sale sin ser venta, y los ajustes de existencias a mano.
// Nada de lo anotado se edita ni se borra: un error se corrige con un movimiento contrario.

#include <cstdint>
#include <functional>
#include <map>
#include <optional>

#include <QWidget>

#include "qt_ui/kit/lista_paginada_qt.h"
#include "qt_ui/kit/pagina_qt.h"

class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;

namespace bruvela {

class Database;

inline const QString COLOR_ENTRADA = QStringLiteral("#2e7d32");
inline const QString COLOR_SALIDA = QStringLiteral("#c62828");

class TabMovimientos : public QWidget, public Pagina {
  Q_OBJECT
 public:
  // `on_cambio_inventario`: tras anotar un movimiento de inventario (la Caja vuelve a buscar).
  TabMovimientos(Database& db, std::function<QString()> empleado_getter = {}, bool oscuro = false,
                 std::function<void()> on_cambio_inventario = {}, QWidget* parent = nullptr);

  void refrescar() override;
  void poner_oscuro(bool v) override;

  void registrar_caja();
  void registrar_inventario();
  // La variante elegida: solo si el texto de la caja es exactamente el de su entrada.
  std::optional<std::int64_t> variante_elegida() const;

  QComboBox* tipo_caja = nullptr;
  QDoubleSpinBox* monto = nullptr;
  QLineEdit* concepto = nullptr;
  QPushButton* boton_caja = nullptr;
  QLabel* saldo = nullptr;
  ModeloPaginado* modelo_caja = nullptr;
  TablaProporcional* tabla_caja = nullptr;

  QComboBox* tipo_inventario = nullptr;
  QComboBox* producto = nullptr;
  QSpinBox* cantidad = nullptr;
  QLineEdit* motivo = nullptr;
  QPushButton* boton_inventario = nullptr;
  ModeloPaginado* modelo_inventario = nullptr;
  TablaProporcional* tabla_inventario = nullptr;

 private:
  void llenar_productos();
  Database& db_;
  std::function<QString()> empleado_getter_;
  bool oscuro_ = false;
  std::function<void()> on_cambio_inventario_;
  std::map<std::int64_t, bool> controla_stock_;
};

}  // namespace bruvela
