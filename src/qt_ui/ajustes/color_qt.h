#pragma once

// El color del negocio, que reemplaza al azul de fábrica en todas las pantallas.

#include <QDialog>
#include <QString>

class QLabel;

namespace bruvela {

class Database;

class DialogoColorSistema : public QDialog {
  Q_OBJECT
 public:
  DialogoColorSistema(QWidget* padre, Database& db);

  // Siempre "#" y seis dígitos hexadecimales en minúsculas.
  const QString& color() const { return color_; }
  void elegir();
  void guardar();

  bool guardado = false;

 private:
  void pintar_muestra();

  Database& db_;
  QString color_;
  QLabel* muestra_ = nullptr;
};

}  // namespace bruvela
