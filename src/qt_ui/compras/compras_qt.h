/*
 * Declares the purchase page and two helpers for its cart lines. The page owns the cart: other
 * code reads it through carrito() and changes it through methods such as agregar, cargar_lista and
 * registrar. refrescar has to run before suppliers and history appear, since the constructor reads
 * neither.
 */
#pragma once

// Meter mercancía de un proveedor: el carrito de compra, su registro y el historial.

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include <QDialog>
#include <QString>
#include <QWidget>

#include "nucleo/fila.h"
#include "nucleo/registros.h"
#include "qt_ui/compras/cantidad_costo_qt.h"
#include "qt_ui/kit/pagina_qt.h"
#include "qt_ui/kit/tablas_qt.h"

class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTabWidget;

namespace bruvela {

class Database;

// "Producto (Grande / Menta)" para un renglón del carrito.
QString nombre_con_variante(const RenglonCompra& renglon);
// Cantidad × costo de cada renglón, sumado en centavos.
std::int64_t total_en_centavos(const std::vector<RenglonCompra>& carrito);

class TabCompras : public QWidget, public Pagina {
  Q_OBJECT
 public:
  using ObtenerEmpleado = std::function<std::optional<QString>()>;
  // db must outlive the page. Both functions may be empty: purchases are then registered without
  // an employee, and nobody is told of the change.
  TabCompras(Database& db, ObtenerEmpleado empleado_getter = {}, bool oscuro = false,
             std::function<void()> on_cambio = {}, QWidget* parent = nullptr);

  void refrescar() override;
  // The results show names, costs and stock, so a catalogue change repeats the search; the cart
  // lines stay as captured.
  void tras_cambio_del_catalogo() override { buscar(); }
  void cargar_lista(const Fila& lista, const std::vector<Fila>& detalle);

  void buscar();
  void agregar();
  void quitar();
  void vaciar();
  void registrar();
  void cargar_historial();
  void exportar();
  void abrir_listas();

  const std::vector<RenglonCompra>& carrito() const { return carrito_; }
  std::optional<std::int64_t> proveedor_elegido() const;

  // Null until the constructor fills them. The widgets belong to their Qt parents, so other code
  // must not delete them.
  QTabWidget* pestanas = nullptr;
  QComboBox* proveedor = nullptr;
  QLineEdit* busqueda = nullptr;
  QLabel* sin_productos = nullptr;  // el aviso de un proveedor que todavía no tiene productos
  ModeloTabla* modelo_resultados = nullptr;
  TablaProporcional* tabla_resultados = nullptr;
  OrdenPython* proxy_resultados = nullptr;
  QSpinBox* cantidad = nullptr;
  QDoubleSpinBox* costo = nullptr;
  QPushButton* boton_agregar = nullptr;
  ModeloTabla* modelo_carrito = nullptr;
  TablaProporcional* tabla_carrito = nullptr;
  OrdenPython* proxy_carrito = nullptr;
  QLabel* total = nullptr;
  QLineEdit* notas = nullptr;
  QPushButton* boton_quitar = nullptr;
  QPushButton* boton_vaciar = nullptr;
  QPushButton* boton_registrar = nullptr;
  QComboBox* filtro = nullptr;
  QPushButton* boton_exportar = nullptr;
  QPushButton* boton_listas = nullptr;
  ModeloTabla* modelo_historial = nullptr;
  TablaProporcional* tabla_historial = nullptr;
  OrdenPython* proxy_historial = nullptr;

 private:
  void dibujar_carrito();
  void llenar_proveedores();

  Database& db_;
  ObtenerEmpleado empleado_getter_;
  std::function<void()> on_cambio_;
  // The purchase in progress; the cart table just holds copies made by dibujar_carrito.
  std::vector<RenglonCompra> carrito_;
};

}  // namespace bruvela
