#pragma once

// Los proveedores: la página con su lista, el formulario (que también abre la ficha del producto para
// dar de alta uno en el momento) y la ventana de lo que se le ha comprado a cada uno.

#include <cstdint>
#include <functional>
#include <optional>

#include <QDialog>

#include "nucleo/fila.h"
#include "qt_ui/personas/personas_comun_qt.h"

class QLineEdit;

namespace bruvela {

class Database;

class FormularioProveedor : public QDialog {
  Q_OBJECT
 public:
  // Con `proveedor` edita esa fila; sin ella da de alta.
  FormularioProveedor(QWidget* padre, Database& db, std::optional<Fila> proveedor = std::nullopt);

  // Revisa, guarda y acepta; si falta el nombre o el almacén lo rechaza, avisa y deja todo lo capturado.
  void guardar();

  bool guardado = false;
  // El id del proveedor guardado (el nuevo en un alta), para que quien abrió el formulario lo elija.
  std::optional<std::int64_t> id_guardado;

  QLineEdit* nombre = nullptr;
  QLineEdit* contacto = nullptr;
  QLineEdit* telefono = nullptr;
  QLineEdit* correo = nullptr;
  QLineEdit* direccion = nullptr;
  QLineEdit* notas = nullptr;

 private:
  Database& db_;
  std::optional<Fila> proveedor_;
};

class DialogoHistorialProveedor : public DialogoHistorialPersona {
  Q_OBJECT
 public:
  DialogoHistorialProveedor(QWidget* padre, Database& db, const Fila& proveedor);
};

class TabProveedores : public PantallaPersonas {
  Q_OBJECT
 public:
  // `on_cambio`: tras cada alta, edición o baja, ya recargada la página (la Caja vuelve a buscar).
  TabProveedores(Database& db, ObtenerEmpleado empleado_getter = {}, bool oscuro = false,
                 std::function<void()> on_cambio = {}, QWidget* parent = nullptr);

 protected:
  QString titulo() const override;
  QString ayuda_busqueda() const override;
  // Con la ayuda de la búsqueda y cuatro botones, el renglón no cabe en 1366: los botones van abajo.
  bool botones_aparte() const override { return true; }
  std::vector<Columna> columnas() override;
  std::vector<Fila> buscar(const QString& texto) override;
  QString texto_pie(const std::vector<Fila>& filas) override;
  bool abrir_formulario(const std::optional<Fila>& fila) override;
  void abrir_historial(const Fila& fila) override;
  void eliminar_en_almacen(std::int64_t id) override;
};

}  // namespace bruvela
