#pragma once

// Que todo quepa en la pantalla donde corre (un monitor de 1366 × 768 es común en el mostrador).

#include <optional>
#include <utility>

#include <QDialog>
#include <QLabel>
#include <QRect>
#include <QString>

class QScrollArea;
class QWidget;

namespace bruvela {

inline constexpr int ALTO_DEL_MARCO = 40;  // lo que ocupa la barra de título de una ventana

// El rectángulo útil (sin la barra de tareas) de la pantalla del widget, o de la principal.
std::optional<QRect> area_disponible(const QWidget* widget = nullptr);
std::pair<int, int> tamano_que_cabe(const QWidget* widget, int ancho, int alto);
// Los mismos cálculos sobre un rectángulo útil dado.
std::pair<int, int> tamano_que_cabe_en(const QRect& util, int ancho, int alto);

// Un marco sin borde ni fondo propio cuyas barras salen solo cuando el contenido no cabe.
QScrollArea* area_con_barras(QWidget* interior, bool horizontal = true);

void encajar_en_la_pantalla(QWidget* ventana, int margen = 0);
void encajar_en(QWidget* ventana, const QRect& util, int margen = 0);

// Etiqueta que recorta su texto con "…" en lugar de ensanchar el acomodo; el tooltip lleva el texto entero.
class EtiquetaQueSeEncoge : public QLabel {
  Q_OBJECT
 public:
  explicit EtiquetaQueSeEncoge(const QString& texto = QString(), QWidget* parent = nullptr);
  void setText(const QString& texto);
  QString texto_completo() const { return completo_; }
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void resizeEvent(QResizeEvent* e) override;
  void showEvent(QShowEvent* e) override;

 private:
  void recortar();
  QString completo_;
};

// Diálogo que se ajusta a la pantalla la primera vez que se muestra; después manda quien lo usa.
class DialogoQueCabe : public QDialog {
  Q_OBJECT
 public:
  using QDialog::QDialog;

 protected:
  void showEvent(QShowEvent* e) override;

 private:
  bool encajado_ = false;
};

}  // namespace bruvela
