/*
 * Declares the appearance dialog, whose widgets hold the choices until guardar stores them.
 */
#pragma once

#include <QDialog>
#include <QString>

class QComboBox;
class QLabel;

namespace bruvela {

class Database;

// Color de encabezado, zebra, letra y color de la Caja.
class DialogoApariencia : public QDialog {
  Q_OBJECT
 public:
  DialogoApariencia(QWidget* padre, Database& db);

  struct Elecciones {
    QString color_encabezado_tabla;
    QString estilo_zebra_tabla;
    QString fuente_sistema;
    QString color_ventas_fondo;
  };
  Elecciones elecciones() const;
  void restaurar_de_fabrica();
  void guardar();

  // Becomes true only once guardar has written everything; cancelling leaves it false.
  bool guardado = false;

 private:
  void pintar_muestra();

  Database& db_;
  QComboBox* encabezado_ = nullptr;
  QComboBox* zebra_ = nullptr;
  QComboBox* fuente_ = nullptr;
  QLabel* muestra_ = nullptr;
  // Kept apart because this colour comes from a picker, not a list.
  QString color_caja_;
};

}  // namespace bruvela
