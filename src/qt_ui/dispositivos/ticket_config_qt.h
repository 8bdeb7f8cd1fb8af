#pragma once

// Letra, tamaño, papel, escala, logo, negritas y los renglones fijos del negocio del ticket,
// con una vista previa que se vuelve a dibujar con cada cambio.

#include <optional>
#include <vector>

#include <QDialog>
#include <QString>

#include "dispositivos/ticket.h"
#include "nucleo/fila.h"
#include "nucleo/json.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QScrollArea;

namespace bruvela {

class Database;
class ModeloTabla;
class OrdenPython;
class TablaProporcional;

const std::vector<int>& TAMANOS_LETRA();

// La venta de muestra de la vista previa; nunca se guarda.
Fila venta_de_muestra();
std::vector<Fila> detalle_de_muestra();

// El índice de la opción más cercana a `guardado`; en un empate, la que va primero.
int indice_mas_cercano(const std::vector<int>& opciones, long long guardado);

class DialogoConfigTicket : public QDialog {
  Q_OBJECT
 public:
  DialogoConfigTicket(QWidget* padre, Database& db, const std::optional<QString>& nombre_negocio = std::nullopt);

  // Las siete claves de `ticket_config` según lo elegido ahora.
  Json config_actual() const;
  void previa();
  void agregar_campo();
  void quitar_campo();
  void guardar();

  bool guardado = false;

 private:
  void poner_campos();

  Database& db_;
  QString nombre_negocio_;
  std::vector<CampoExtra> campos_;
  QComboBox* familia_ = nullptr;
  QComboBox* tamano_ = nullptr;
  QComboBox* papel_ = nullptr;
  QComboBox* escala_ = nullptr;
  QCheckBox* logo_ = nullptr;
  QCheckBox* negrita_ = nullptr;
  ModeloTabla* modelo_ = nullptr;
  TablaProporcional* tabla_ = nullptr;
  OrdenPython* proxy_ = nullptr;
  QLineEdit* texto_campo_ = nullptr;
  QComboBox* posicion_ = nullptr;
  QScrollArea* caja_ = nullptr;
  QLabel* vista_ = nullptr;
};

}  // namespace bruvela
