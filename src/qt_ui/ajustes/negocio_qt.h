#pragma once

// Los datos del negocio: los que salen en el ticket, en el título de la ventana, en la Caja y en
// las facturas.

#include <vector>

#include <QDialog>
#include <QString>

class QComboBox;
class QLineEdit;

namespace bruvela {

class Database;

struct CampoNegocio {
  QString clave;
  QString etiqueta;
  int largo = 0;  // caracteres que admite la caja; 0: sin límite
};

// Los nueve datos, en el orden en que se acomodan (de izquierda a derecha, de arriba abajo).
const std::vector<CampoNegocio>& CAMPOS_NEGOCIO();

class DialogoInfoNegocio : public QDialog {
  Q_OBJECT
 public:
  DialogoInfoNegocio(QWidget* padre, Database& db);

  void guardar();

  bool guardado = false;

 private:
  Database& db_;
  std::vector<QLineEdit*> cajas_;  // en el orden de CAMPOS_NEGOCIO
  QComboBox* regimen_ = nullptr;
};

}  // namespace bruvela
