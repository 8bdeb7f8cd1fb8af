#pragma once

// Empezar de cero: borra todo el movimiento del negocio (ventas, turnos, auditoría…) y deja los
// catálogos, después de escribir la palabra de confirmación y guardar un respaldo.

#include <utility>
#include <vector>

#include <QDialog>
#include <QString>

#include "qt_ui/mantenimiento/mantenimiento_qt.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace bruvela {

class Database;

inline const QString PALABRA_CONFIRMACION = QStringLiteral("BORRAR");

// Tabla del historial y su renglón en la cuenta, en el orden en que se muestran. Los abonos llevan
// el suyo para que los renglones sumen el TOTAL.
const std::vector<std::pair<QString, QString>>& ETIQUETAS_HISTORIAL();

class DialogoBorrarHistorial : public QDialog {
  Q_OBJECT
 public:
  DialogoBorrarHistorial(QWidget* padre, Database& db, ObtenerUsuario empleado_getter = {});

  // Vuelve a decidir si el botón de borrar está vivo (con cada tecla).
  void revisar_boton();
  void borrar();

  long long total() const { return total_; }
  QLabel* conteo() const { return conteo_; }
  QLabel* avisos() const { return avisos_; }
  QLineEdit* confirmacion() const { return confirmacion_; }
  QCheckBox* restaurar_stock() const { return restaurar_; }
  QPushButton* boton_borrar() const { return borrar_; }

  // Verdadero después de un borrado completo.
  bool borrado = false;

 private:
  bool hay_turno_abierto();

  Database& db_;
  ObtenerUsuario empleado_getter_;
  long long total_ = 0;
  QLabel* conteo_ = nullptr;
  QLabel* avisos_ = nullptr;
  QLineEdit* confirmacion_ = nullptr;
  QCheckBox* restaurar_ = nullptr;
  QPushButton* borrar_ = nullptr;
};

}  // namespace bruvela
