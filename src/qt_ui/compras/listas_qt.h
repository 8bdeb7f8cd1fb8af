/*
 * Declares the editor for one shopping list and the window that manages the saved ones, with the
 * helpers they share for names and totals. The editor works on its own vector of lines and reports
 * its outcome through two public fields, while the window passes a list to the purchase through a
 * callback and so does not depend on the purchase page. Both hold the database by reference, and
 * it must outlive them.
 */
#pragma once

// Las listas de compra: lo que hay que pedir, apuntado antes de comprar. Guardarlas no mueve stock.

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include <QString>

#include "nucleo/fila.h"
#include "nucleo/registros.h"
#include "qt_ui/kit/pantalla_qt.h"
#include "qt_ui/kit/tablas_qt.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace bruvela {

class Database;

// Text of the combo entry for a list without a supplier. It is just a label: the code recognises
// the entry by its empty data.
inline const QString SIN_PROVEEDOR = QStringLiteral("Sin definir");
// Upper limit passed to the product search, which is repeated at each change of the text.
inline constexpr int MAXIMO_RESULTADOS = 30;

std::optional<QString> descripcion_de(const Fila& variante);
QString nombre_con_variante(const RenglonListaCompra& renglon);
// Cantidad × costo esperado, en centavos; un renglón sin costo suma 0.
std::int64_t total_estimado_centavos(const std::vector<RenglonListaCompra>& renglones);
double total_estimado(const std::vector<RenglonListaCompra>& renglones);
// Returns copies, so the result stays valid if the original list changes.
std::vector<RenglonListaCompra> renglones_sin_costo(const std::vector<RenglonListaCompra>& renglones);

// Add lines through sumar_item, which merges repeated variants and redraws the table.
class DialogoEditarLista : public DialogoQueCabe {
  Q_OBJECT
 public:
  using ObtenerEmpleado = std::function<std::optional<QString>()>;
  DialogoEditarLista(QWidget* padre, Database& db, std::optional<std::int64_t> lista_id = std::nullopt,
                     ObtenerEmpleado empleado_getter = {});

  void sumar_item(const RenglonListaCompra& renglon);
  void buscar();
  void agregar();
  void sugerir();
  void quitar();
  void vaciar();
  void guardar();
  const std::vector<RenglonListaCompra>& renglones() const { return renglones_; }

  // Stays false when the dialog is cancelled or saving fails.
  bool guardado = false;
  // Empty means a new list. It is also emptied when the given list no longer exists, and filled
  // with the id once guardar succeeds.
  std::optional<std::int64_t> lista_id;

  QLineEdit* nombre = nullptr;
  QComboBox* proveedor = nullptr;
  QLineEdit* busqueda = nullptr;
  QPushButton* boton_sugerir = nullptr;
  ModeloTabla* modelo_busqueda = nullptr;
  TablaProporcional* tabla_busqueda = nullptr;
  OrdenPython* proxy_busqueda = nullptr;
  QPushButton* boton_agregar = nullptr;
  QPushButton* boton_quitar = nullptr;
  QPushButton* boton_vaciar = nullptr;
  ModeloTabla* modelo_items = nullptr;
  TablaProporcional* tabla_items = nullptr;
  OrdenPython* proxy_items = nullptr;
  QLineEdit* notas = nullptr;
  QLabel* estimado = nullptr;
  QPushButton* boton_guardar = nullptr;
  QPushButton* boton_cancelar = nullptr;

 private:
  // Must follow any change to renglones_, because the rows carry positions in that vector.
  void dibujar();
  void cargar();

  Database& db_;
  ObtenerEmpleado empleado_getter_;
  // The list being edited; the table and the estimate are worked out from it.
  std::vector<RenglonListaCompra> renglones_;
};

// Neither window registers a purchase: this one hands over the header row and the detail rows, and
// the receiver does the rest.
class DialogoListasCompra : public DialogoQueCabe {
  Q_OBJECT
 public:
  using ObtenerEmpleado = std::function<std::optional<QString>()>;
  using PasarACompra = std::function<void(const Fila& lista, const std::vector<Fila>& detalle)>;
  // `carrito_con_renglones`: si la compra ya tiene renglones, se pregunta antes de reemplazarlos.
  DialogoListasCompra(QWidget* padre, Database& db, ObtenerEmpleado empleado_getter = {},
                      PasarACompra on_pasar_a_compra = {}, std::function<bool()> carrito_con_renglones = {});

  void cargar();
  void nueva();
  void editar();
  void eliminar();
  void imprimir();
  void pasar_a_compra();

  ModeloTabla* modelo = nullptr;
  TablaProporcional* tabla = nullptr;
  OrdenPython* proxy = nullptr;
  QPushButton* boton_nueva = nullptr;
  QPushButton* boton_editar = nullptr;
  QPushButton* boton_pasar = nullptr;
  QPushButton* boton_imprimir = nullptr;
  QPushButton* boton_eliminar = nullptr;
  QPushButton* boton_cerrar = nullptr;

 private:
  // Shows the notice itself when nothing is selected, so the caller needs no message of its own.
  std::optional<Fila> elegida();
  // Abre el editor; al cerrarlo se vuelven a leer las listas.
  void abrir_editor(std::optional<std::int64_t> id);

  Database& db_;
  ObtenerEmpleado empleado_getter_;
  PasarACompra on_pasar_a_compra_;
  std::function<bool()> carrito_con_renglones_;
};

}  // namespace bruvela
