#pragma once

// Los servicios que se venden (lavado por kilo, tintorería, planchado por pieza): su lista y su formulario.

#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include <QDialog>
#include <QString>

#include "nucleo/fila.h"
#include "qt_ui/kit/pagina_qt.h"
#include "qt_ui/kit/tablas_qt.h"

class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

namespace bruvela {

class Database;

// Unidad guardada → texto del formulario, en este orden.
const std::vector<std::pair<QString, QString>>& UNIDADES_VISIBLES();
extern const QString EJEMPLOS;

// "25%", "-20%"; sin precio o sin costo estimado, "—" (nunca un "0%" que no se calculó).
QString margen_de(const Fila& servicio);
// "3 kg", "2.5 kg" para un servicio por kilo con mínimo; lo demás, "—".
QString minimo_de(const Fila& servicio);

class FormularioServicio : public QDialog {
  Q_OBJECT
 public:
  // Con `servicio`, lo edita; sin él, da de alta uno nuevo.
  FormularioServicio(QWidget* padre, Database& db, std::optional<Fila> servicio = std::nullopt);
  void guardar();

  bool guardado = false;
  QLineEdit* nombre = nullptr;
  QComboBox* unidad = nullptr;
  QLabel* etiqueta_precio = nullptr;
  QDoubleSpinBox* precio = nullptr;
  QDoubleSpinBox* costo_estimado = nullptr;
  QWidget* bloque_minimo = nullptr;
  QDoubleSpinBox* minimo = nullptr;
  QPushButton* boton_guardar = nullptr;
  QPushButton* boton_cancelar = nullptr;

 private:
  void aplicar_unidad();
  QString unidad_elegida() const;

  Database& db_;
  std::optional<Fila> servicio_;
};

class TabServicios : public PantallaTabla, public Pagina {
  Q_OBJECT
 public:
  TabServicios(Database& db, ObtenerEmpleado empleado_getter = {}, bool oscuro = false,
               std::function<void()> on_cambio = {}, QWidget* parent = nullptr);

  void refrescar() override;
  void poner_oscuro(bool o) override { oscuro = o; }
  void agregar();
  void editar();
  void eliminar();

  QPushButton* boton_agregar = nullptr;
  QPushButton* boton_editar = nullptr;
  QPushButton* boton_eliminar = nullptr;

 protected:
  QString titulo() const override { return QStringLiteral("✨  Servicios"); }
  QString ayuda_busqueda() const override { return QStringLiteral("(nombre del servicio)"); }
  std::vector<Columna> columnas() override;
  std::vector<Fila> buscar(const QString& texto) override;
  QString texto_pie(const std::vector<Fila>& filas) override;
  void poner_botones(QHBoxLayout* barra) override;
  void al_doble_clic() override { editar(); }

 private:
  void actualizar_botones();
  void tras_cambio();

  std::function<void()> on_cambio_;
};

}  // namespace bruvela
