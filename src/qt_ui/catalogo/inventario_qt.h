/*
 * Declares the inventory screen as a paged list plus a dialog for adding pieces to one variant.
 * TabInventario feeds PantallaPaginada through overrides: the columns, the default order, the row
 * background, and a leer that receives the search text, the order, an optional cursor and how many
 * rows to bring. The page and the dialog each receive the database by reference and a function
 * that yields the employee.
 */
#pragma once

// La página de inventario (una fila por tamaño/sabor, lo que hay que surtir primero y en rojo) y la
// ventanita para meter piezas.

#include <functional>
#include <optional>

#include <QDialog>

#include "nucleo/registros.h"
#include "qt_ui/kit/lista_paginada_qt.h"
#include "qt_ui/kit/pagina_qt.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;

namespace bruvela {

class Database;

// Being inline, each colour is one object shared by whatever includes this header, not a copy per
// translation unit.
inline const QString FONDO_STOCK_BAJO = QStringLiteral("#ffe0e0");
inline const QString FONDO_STOCK_BAJO_OSCURO = QStringLiteral("#5a2a2a");

// Se cuentan sus piezas y ya no pasan del mínimo.
bool stock_bajo(const Fila& variante);
// "Jabón (Chico / Fresa)", o el nombre solo.
QString nombre_completo(const Fila& variante);

class DialogoAgregarStock : public QDialog {
  Q_OBJECT
 public:
  DialogoAgregarStock(QWidget* padre, Database& db, VarianteConProducto variante,
                      PantallaPaginada::ObtenerEmpleado empleado_getter = {});

  void agregar();

  bool guardado = false;
  QLabel* actual = nullptr;
  QSpinBox* cantidad = nullptr;
  QLabel* queda = nullptr;
  QLineEdit* nota = nullptr;

 private:
  // Held by reference, so the database must outlive the dialog, while variante_ is held by value.
  Database& db_;
  VarianteConProducto variante_;
  PantallaPaginada::ObtenerEmpleado empleado_getter_;
};

class TabInventario : public PantallaPaginada, public Pagina {
  Q_OBJECT
 public:
  // The three permissions default to true: a caller that wants to restrict someone has to pass
  // false explicitly.
  TabInventario(Database& db, ObtenerEmpleado empleado_getter = {}, bool oscuro = false,
                bool puede_agregar_producto = true, bool puede_editar_precios = true,
                bool puede_eliminar_producto = true, std::function<void()> on_cambio = {}, QWidget* parent = nullptr);

  void refrescar() override;
  void poner_oscuro(bool v) override;

  void agregar_producto();
  void agregar_cantidad();
  void editar();
  void exportar();
  void eliminar();

  QPushButton* boton_agregar = nullptr;
  QPushButton* boton_cantidad = nullptr;
  QPushButton* boton_editar = nullptr;
  QPushButton* boton_exportar = nullptr;
  QPushButton* boton_eliminar = nullptr;

 protected:
  QString titulo() const override;
  QString ayuda_busqueda() const override;
  std::optional<QString> fondo_fila(const Fila& f) const override;
  std::vector<ColumnaPaginada> columnas() override;
  OrdenPagina orden_por_omision() const override;
  std::vector<Fila> leer(const QString& busqueda, const OrdenPagina& orden,
                         const std::optional<CursorPagina>& despues_de, int cuantas) override;
  void poner_botones(QHBoxLayout* barra) override;
  bool botones_aparte() const override { return true; }
  void al_doble_clic() override { editar(); }
  QString texto_pie(const QString& busqueda) override;
  void al_cambiar_seleccion() override;

 private:
  void avisar_cambio();
  void recargar();
  bool puede_agregar_, puede_editar_precios_, puede_eliminar_;
  // Empty by default, and calling an empty std::function throws std::bad_function_call, so it has
  // to be tested before use.
  std::function<void()> on_cambio_;
};

}  // namespace bruvela
