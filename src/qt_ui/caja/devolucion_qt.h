#pragma once

// Devoluciones de mercancía ya cobrada: se busca la venta por su ticket, se eligen las piezas y el
// almacén repone el stock y anota la salida de caja del reembolso.

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include <QString>

#include "nucleo/fila.h"
#include "nucleo/registros.h"
#include "qt_ui/kit/pantalla_qt.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;

namespace bruvela {

class Database;
class ModeloTabla;
class OrdenPython;
class TablaProporcional;

// Número de venta escrito en un ticket: sin espacios ni "#" al frente y solo con dígitos del 0 al 9.
// nullopt si no son solo dígitos; un número que no cabe da -1, que ninguna venta tiene.
std::optional<std::int64_t> leer_numero_ticket(const QString& texto);

// "Jabón (Chico / Fresa)"; sin nombre, "—".
QString nombre_de_renglon(const Fila& renglon);

// Un renglón de mercancía de la venta, con lo que queda por devolver.
struct RenglonDevolvible {
  std::int64_t variante_id = 0;
  QString nombre_producto;
  std::optional<QString> variante_desc;
  double precio_unitario = 0;  // precio de lista del renglón vendido
  double vendido = 0;
  double devuelto = 0;
  double disponible() const { return vendido - devuelto; }
};

class DialogoDevolucion : public DialogoQueCabe {
  Q_OBJECT
 public:
  using ObtenerEmpleado = std::function<std::optional<QString>()>;

  DialogoDevolucion(QWidget* parent, Database& db, ObtenerEmpleado empleado_getter = {});

  bool registrada() const { return registrada_; }
  const std::vector<RenglonDevolvible>& devolvibles() const { return devolvibles_; }
  const std::vector<RenglonDevolucion>& devolucion() const { return devolucion_; }
  double reembolso() const { return reparto_.reembolso; }
  // Cómo se reparte lo devuelto entre la caja y el saldo de la orden, según el almacén.
  const ReembolsoDevolucion& reparto() const { return reparto_; }

  // ----- Acciones (los botones llaman a estas) -----
  void buscar();
  void agregar();
  void quitar();
  void registrar();

  // ----- Lo que se ve, para quien maneja el diálogo -----
  QLineEdit* campo_ticket = nullptr;
  QLabel* linea_venta = nullptr;
  TablaProporcional* tabla_venta = nullptr;
  OrdenPython* proxy_venta = nullptr;
  ModeloTabla* modelo_venta = nullptr;
  QSpinBox* campo_cantidad = nullptr;
  TablaProporcional* tabla_devolucion = nullptr;
  OrdenPython* proxy_devolucion = nullptr;
  ModeloTabla* modelo_devolucion = nullptr;
  QLabel* etiqueta_reembolso = nullptr;
  QLabel* linea_saldo = nullptr;  // solo cuando la devolución baja el saldo de una orden
  QLineEdit* campo_motivo = nullptr;
  QPushButton* boton_registrar = nullptr;

 private:
  void mostrar_devolucion();
  std::optional<std::size_t> elegido(TablaProporcional* tabla, OrdenPython* proxy) const;
  const RenglonDevolvible* devolvible_de(std::int64_t variante_id) const;

  Database& db_;
  ObtenerEmpleado empleado_getter_;
  std::optional<std::int64_t> venta_id_;
  std::vector<RenglonDevolvible> devolvibles_;
  std::vector<RenglonDevolucion> devolucion_;
  ReembolsoDevolucion reparto_;
  bool registrando_ = false;
  bool registrada_ = false;
};

// Para la caja: abre las devoluciones; true si se registró una.
bool abrir_devoluciones(QWidget* padre, Database& db, const DialogoDevolucion::ObtenerEmpleado& empleado_getter);

}  // namespace bruvela
