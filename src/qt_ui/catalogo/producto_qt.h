#pragma once

// La ficha de un producto con su única variante: alta o edición completa.

#include <cstdint>
#include <functional>
#include <optional>

#include <QDialog>
#include <QString>

#include "nucleo/carrito.h"
#include "nucleo/fila.h"
#include "nucleo/registros.h"

class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QSpinBox;
class QWidget;

namespace bruvela {

class Database;

// Lo que la elección de "Stock mínimo" guarda en la variante (las banderas, el stock y el mínimo).
struct ModoStock {
  bool controla_stock = true;
  bool alerta_stock = true;
  long long stock = 0;
  long long stock_minimo = 0;
};
ModoStock modo_de_eleccion(const QString& eleccion, long long stock_capturado);

// La elección que corresponde a una variante guardada (un mínimo vacío o 0 se muestra como "1").
QString eleccion_de_variante(const Fila& variante);

class FormularioProducto : public QDialog {
  Q_OBJECT
 public:
  using ObtenerEmpleado = std::function<std::optional<QString>()>;
  FormularioProducto(QWidget* padre, Database& db, std::optional<Fila> producto = std::nullopt,
                     std::optional<VarianteConProducto> variante = std::nullopt, bool puede_editar_precios = true,
                     bool confirmar_antes_guardar = false, ObtenerEmpleado empleado_getter = {});

  void guardar();

  bool guardado = false;

  QLineEdit* codigo = nullptr;
  QLineEdit* nombre = nullptr;
  QLineEdit* descripcion = nullptr;
  QComboBox* categoria = nullptr;
  QComboBox* proveedor = nullptr;
  QDoubleSpinBox* precio_costo = nullptr;
  QDoubleSpinBox* precio_venta = nullptr;
  QSpinBox* stock = nullptr;
  QComboBox* stock_minimo = nullptr;
  QWidget* bloque_variante = nullptr;
  QLineEdit* tamano = nullptr;
  QLineEdit* sabor = nullptr;
  QLabel* aviso = nullptr;

 private:
  void cargar_proveedores(std::optional<std::int64_t> elegir);
  void al_elegir_proveedor();
  void aplicar_modo_stock();
  void juzgar_bloque_variante();
  void guardar_sin_guardia();

  Database& db_;
  std::optional<Fila> producto_;
  std::optional<VarianteConProducto> variante_;
  bool puede_editar_precios_;
  bool confirmar_;
  ObtenerEmpleado empleado_getter_;
  std::optional<std::int64_t> ultimo_proveedor_;
  bool cargando_proveedores_ = false;
  long long stock_cargado_ = 0;
};

}  // namespace bruvela
