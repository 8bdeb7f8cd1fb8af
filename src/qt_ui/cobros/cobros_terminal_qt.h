#pragma once

// La bitácora de los cobros con terminal, que existe para encontrar los huérfanos: cobros que el
// proveedor aprobó (el cliente pagó) pero que no quedaron ligados a ninguna venta.

#include <vector>

#include "nucleo/fila.h"
#include "qt_ui/kit/pantalla_qt.h"
#include "qt_ui/kit/tablas_qt.h"

class QLabel;
class QPushButton;
class QTableView;

namespace bruvela {

class Database;

const std::vector<Columna>& COLUMNAS_COBROS();

// Aprobado y sin venta.
bool es_huerfano(const Fila& cobro);

class DialogoCobrosTerminal : public DialogoQueCabe {
  Q_OBJECT
 public:
  DialogoCobrosTerminal(QWidget* padre, Database& db);

  void refrescar();

  QLabel* aviso = nullptr;
  ModeloTabla* modelo = nullptr;
  QTableView* tabla = nullptr;
  QPushButton* boton_actualizar = nullptr;
  QPushButton* boton_cerrar = nullptr;

 private:
  Database& db_;
};

}  // namespace bruvela
