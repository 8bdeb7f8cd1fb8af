#pragma once

// Las promociones: se crean y se quitan aquí; nunca se editan (una equivocada se quita y se vuelve a crear).
// Cómo cobra cada una lo decide el almacén; esta página solo las da de alta y las muestra.

#include <array>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include <QDialog>
#include <QString>
#include <QWidget>

#include "nucleo/fila.h"
#include "qt_ui/kit/pagina_qt.h"

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace bruvela {

class Database;
class ModeloTabla;
class OrdenPython;
class TablaProporcional;

// Texto de cada columna de una promoción listada.
QString texto_tipo_promocion(const Fila& promo);
QString texto_alcance_promocion(const Fila& promo);
QString texto_dias_promocion(const Fila& promo);
// "Lun", "Mar", "Mié", … (las tres primeras letras del nombre ya compuesto).
QString abreviatura_dia(int dia);

// El precio que tendrá un producto mientras corra la promoción.
class DialogoCambioDePrecio : public QDialog {
  Q_OBJECT
 public:
  DialogoCambioDePrecio(QWidget* padre, const QString& nombre, std::optional<double> precio_actual,
                        std::optional<double> costo = std::nullopt);
  void usar();
  void pintar_aviso();

  std::optional<double> resultado;  // nada: cancelado
  QDoubleSpinBox* precio_nuevo = nullptr;
  QLabel* aviso = nullptr;
  QPushButton* boton_usar = nullptr;
  QPushButton* boton_cancelar = nullptr;

 private:
  double actual_;
  std::optional<double> costo_;
};

class TabPromociones : public QWidget, public Pagina {
  Q_OBJECT
 public:
  using ObtenerEmpleado = std::function<std::optional<QString>()>;
  // Alcances (texto, valor) y su ayuda.
  static const std::vector<std::pair<QString, QString>>& ALCANCES();
  static QString AYUDAS(const QString& alcance);

  TabPromociones(Database& db, ObtenerEmpleado empleado_getter = {}, bool oscuro = false, bool puede_gestionar = true,
                 std::function<void()> on_cambio = {}, QWidget* parent = nullptr);

  void refrescar() override;
  void poner_oscuro(bool o) override { oscuro = o; }
  std::optional<Fila> promo_elegida() const;
  void crear();
  void quitar();

  bool oscuro = false;
  const bool puede_gestionar;

  // La caja "Nueva promoción" (solo con permiso de gestionarlas).
  QGroupBox* caja_nueva = nullptr;
  QComboBox* alcance = nullptr;
  QLabel* ayuda_alcance = nullptr;
  QLineEdit* buscar_producto = nullptr;
  QComboBox* producto = nullptr;
  QComboBox* categoria = nullptr;
  QComboBox* tipo = nullptr;
  QComboBox* porcentaje = nullptr;
  QComboBox* duracion = nullptr;
  std::array<QCheckBox*, 7> dias{};
  QPushButton* boton_crear = nullptr;

  ModeloTabla* modelo = nullptr;
  TablaProporcional* tabla = nullptr;
  OrdenPython* proxy = nullptr;
  QLabel* pie = nullptr;
  QPushButton* boton_quitar = nullptr;

 private:
  void armar_caja();
  void aplicar_reglas();
  void al_cambiar_alcance();
  void buscar_productos();
  void cargar_categorias();
  void actualizar_boton_quitar();
  void tras_cambio();
  QString alcance_elegido() const;
  QString tipo_elegido() const;

  Database& db_;
  ObtenerEmpleado empleado_getter_;
  std::function<void()> on_cambio_;
};

}  // namespace bruvela
