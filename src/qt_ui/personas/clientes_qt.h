#pragma once

// Los clientes: la página con su lista, el formulario de alta y edición y la ventana de lo que ha comprado.

#include <optional>

#include <QDialog>

#include "nucleo/fila.h"
#include "nucleo/registros.h"
#include "qt_ui/kit/pagina_qt.h"
#include "qt_ui/kit/pantalla_qt.h"
#include "qt_ui/kit/tablas_qt.h"

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace bruvela {

class Database;

class FormularioCliente : public QDialog {
  Q_OBJECT
 public:
  // Con `cliente` edita esa fila; sin ella da de alta.
  FormularioCliente(QWidget* padre, Database& db, std::optional<Fila> cliente = std::nullopt);

  // Revisa, guarda y acepta; si algo falta o el almacén lo rechaza, avisa y deja todo lo capturado.
  void guardar();

  bool guardado = false;

  QLineEdit* nombre = nullptr;
  QLineEdit* telefono = nullptr;
  QLineEdit* correo = nullptr;
  QLineEdit* direccion = nullptr;
  QLineEdit* rfc = nullptr;
  QLineEdit* codigo_postal_fiscal = nullptr;
  QComboBox* regimen_fiscal = nullptr;
  QComboBox* uso_cfdi = nullptr;
  QDoubleSpinBox* descuento = nullptr;
  QCheckBox* con_tarjeta = nullptr;
  QLineEdit* numero_tarjeta = nullptr;
  QCheckBox* con_limite = nullptr;
  QDoubleSpinBox* limite_credito = nullptr;

 private:
  DatosCliente leer() const;
  Database& db_;
  std::optional<Fila> cliente_;
  DatosCliente inicial_;  // lo que el formulario mostró al abrir: solo se escribe lo que difiere
};

// Se ajusta al mostrarse: la banda lleva el nombre del cliente, que puede ser largo.
class DialogoHistorialCompras : public DialogoQueCabe {
  Q_OBJECT
 public:
  DialogoHistorialCompras(QWidget* padre, Database& db, const Fila& cliente);

  QLabel* resumen = nullptr;
  ModeloTabla* modelo = nullptr;
  TablaProporcional* tabla = nullptr;
  QLabel* sin_compras = nullptr;  // nulo cuando hay compras
};

class TabClientes : public PantallaTabla, public Pagina {
  Q_OBJECT
 public:
  TabClientes(Database& db, ObtenerEmpleado empleado_getter = {}, bool oscuro = false, bool puede_eliminar = true,
              QWidget* parent = nullptr);

  void refrescar() override;
  void poner_oscuro(bool v) override;

  void agregar();
  void editar();
  void ver_historial();
  void eliminar();

  QPushButton* boton_agregar = nullptr;
  QPushButton* boton_editar = nullptr;
  QPushButton* boton_historial = nullptr;
  QPushButton* boton_eliminar = nullptr;  // nulo sin permiso de eliminar

 protected:
  QString titulo() const override;
  QString ayuda_busqueda() const override;
  std::vector<Columna> columnas() override;
  std::vector<Fila> buscar(const QString& texto) override;
  void poner_botones(QHBoxLayout* barra) override;
  void al_doble_clic() override { editar(); }
  QString texto_pie(const std::vector<Fila>& filas) override;

 private:
  void al_cambiar_seleccion();
  bool puede_eliminar_;
};

}  // namespace bruvela
