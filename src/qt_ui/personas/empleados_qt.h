#pragma once

// Quién entra al sistema: la lista de empleados (activos y dados de baja), su formulario y la
// ventana de los dados de baja, donde se borran para siempre.

#include <optional>
#include <vector>

#include <QDialog>
#include <QString>

#include "nucleo/fila.h"
#include "qt_ui/kit/pagina_qt.h"
#include "qt_ui/kit/tablas_qt.h"

class QCheckBox;
class QLineEdit;
class QPushButton;

namespace bruvela {

class Database;

// Fondo de la fila de un empleado dado de baja.
inline const QString FONDO_INACTIVO = QStringLiteral("#eeeeee");
inline const QString FONDO_INACTIVO_OSCURO = QStringLiteral("#3a3a3a");

class TabEmpleados : public PantallaTabla, public Pagina {
  Q_OBJECT
 public:
  TabEmpleados(Database& db, ObtenerEmpleado empleado_getter = {}, bool oscuro = false, QWidget* parent = nullptr);

  void refrescar() override;
  void poner_oscuro(bool o) override { oscuro = o; }

  void agregar();
  void editar();
  void eliminar();
  void ver_inactivos();

 protected:
  QString titulo() const override { return QStringLiteral("👤  Empleados"); }
  QString ayuda_busqueda() const override { return QStringLiteral("(usuario o nombre)"); }
  std::optional<QString> fondo_fila(const Fila& f) const override;
  std::vector<Columna> columnas() override;
  std::vector<Fila> buscar(const QString& texto) override;
  void poner_botones(QHBoxLayout* barra) override;
  void al_doble_clic() override { editar(); }
  QString texto_pie(const std::vector<Fila>& filas) override;

 private:
  void tras_elegir();

  QPushButton* agregar_ = nullptr;
  QPushButton* editar_ = nullptr;
  QPushButton* eliminar_ = nullptr;
  QPushButton* inactivos_ = nullptr;
};

// Alta (sin fila) o edición (con la fila del empleado) de una cuenta.
class FormularioEmpleado : public QDialog {
  Q_OBJECT
 public:
  FormularioEmpleado(QWidget* padre, Database& db, std::optional<Fila> empleado = std::nullopt,
                     PantallaTabla::ObtenerEmpleado empleado_getter = {});

  void guardar();

  bool guardado = false;

 private:
  void al_marcar_admin(bool marcado);

  Database& db_;
  std::optional<Fila> empleado_;
  PantallaTabla::ObtenerEmpleado empleado_getter_;
  QLineEdit* nombre_ = nullptr;
  QLineEdit* usuario_ = nullptr;
  QLineEdit* password_ = nullptr;
  QLineEdit* confirmacion_ = nullptr;
  QCheckBox* es_admin_ = nullptr;
  QCheckBox* activo_ = nullptr;
};

// Los dados de baja; de aquí se borran para siempre.
class DialogoEmpleadosInactivos : public QDialog {
  Q_OBJECT
 public:
  DialogoEmpleadosInactivos(QWidget* padre, Database& db, PantallaTabla::ObtenerEmpleado empleado_getter = {});

  void eliminar_para_siempre();
  void recargar();
  ModeloTabla* modelo() const { return modelo_; }
  TablaProporcional* tabla() const { return tabla_; }

 private:
  std::optional<Fila> elegido() const;

  Database& db_;
  PantallaTabla::ObtenerEmpleado empleado_getter_;
  ModeloTabla* modelo_ = nullptr;
  TablaProporcional* tabla_ = nullptr;
  OrdenPython* proxy_ = nullptr;
};

}  // namespace bruvela
