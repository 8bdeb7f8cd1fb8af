#pragma once

// Todos los pagos de las órdenes de lavado, de todos los clientes: cuánto deben en total y cuándo
// pagó cada quien.

#include <vector>

#include <QString>

#include "nucleo/fila.h"
#include "nucleo/registros.h"
#include "qt_ui/kit/pantalla_qt.h"
#include "qt_ui/kit/tablas_qt.h"

class QCheckBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;

namespace bruvela {

class Database;

// Los pagos cuyo cliente contiene el texto (sin distinguir mayúsculas); texto vacío: todos.
std::vector<PagoDePedido> pagos_del_cliente(const std::vector<PagoDePedido>& pagos, const QString& texto);
// "%d pago(s) · Cobrado: $… · Resta de adeudo: $…"; el adeudo cuenta cada orden una sola vez.
QString pie_de_pagos(const std::vector<PagoDePedido>& pagos);

class DialogoHistorialPagosGlobal : public DialogoQueCabe {
  Q_OBJECT
 public:
  DialogoHistorialPagosGlobal(QWidget* parent, Database& db);

  // Vuelve a leer de la tienda (con las fechas si el filtro está puesto) y dibuja.
  void cargar();
  // Filtra lo ya leído por el texto de búsqueda, sin volver a la tienda.
  void dibujar();
  void ver_todo();
  void exportar();
  // Los pagos que se ven ahora, en el orden de la tienda.
  const std::vector<PagoDePedido>& mostrados() const { return mostrados_; }

  QLineEdit* busqueda = nullptr;
  QCheckBox* filtrar_por_fecha = nullptr;
  QDateEdit* desde = nullptr;
  QDateEdit* hasta = nullptr;
  QPushButton* boton_ver_todo = nullptr;
  ModeloTabla* modelo = nullptr;
  TablaProporcional* tabla = nullptr;
  OrdenPython* proxy = nullptr;
  QLabel* pie = nullptr;
  QPushButton* boton_exportar = nullptr;
  QPushButton* boton_cerrar = nullptr;

 private:
  Database& db_;
  std::vector<PagoDePedido> leidos_;
  std::vector<PagoDePedido> mostrados_;
};

}  // namespace bruvela
