/*
 * Declares a dialog that pages through a fixed, non-empty list of cards and two functions that
 * build it already filled. The caller owns the returned dialog and has to run it.
 */
#pragma once

// Los consejos y los lineamientos del menú Ver: una tarjeta ilustrada a la vez, con anterior y
// siguiente que dan la vuelta.

#include <memory>
#include <vector>

#include <QDialog>
#include <QImage>
#include <QString>

#include "reportes/contenido_ver.h"

class QLabel;
class QPushButton;
class QWidget;

namespace bruvela {

class Database;

class DialogoPaginado : public QDialog {
  Q_OBJECT
 public:
  DialogoPaginado(QWidget* padre, Database& db, const QString& titulo, const QString& emoji,
                  std::vector<Tarjeta> tarjetas, const QString& etiqueta, const QString& texto_siguiente);

  void siguiente();
  void anterior();

  int posicion() const { return posicion_; }
  int total() const { return static_cast<int>(tarjetas_.size()); }
  const QImage& imagen() const { return imagen_; }

  QLabel* lamina = nullptr;
  QPushButton* boton_anterior = nullptr;
  QPushButton* boton_siguiente = nullptr;
  QPushButton* boton_cerrar = nullptr;

 private:
  QImage tarjeta(int i) const;
  void mostrar();

  // Never empty once the constructor has finished, and not modified afterwards, so total() is
  // constant.
  std::vector<Tarjeta> tarjetas_;
  QString nombre_negocio_;
  QString categoria_;
  QString etiqueta_;
  // Starts at 0 and stays between 0 and total() - 1, since both moves apply the modulus.
  int posicion_ = 0;
  QImage imagen_;
};

std::unique_ptr<DialogoPaginado> abrir_consejos(QWidget* padre, Database& db);
std::unique_ptr<DialogoPaginado> abrir_lineamientos(QWidget* padre, Database& db);

}  // namespace bruvela
