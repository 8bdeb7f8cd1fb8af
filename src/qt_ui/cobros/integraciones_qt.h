#pragma once

// El marco de los diálogos que guardan credenciales de servicios de fuera (terminal de cobro,
// facturación, correo): encabezado, cuerpo, etiquetas y la fila de botones. Cada diálogo pone sus
// campos en `cuerpo()` y da su `probar()` y su `guardar()`.

#include <QDialog>
#include <QString>

class QHBoxLayout;
class QLabel;
class QPushButton;
class QVBoxLayout;

namespace bruvela {

class DialogoBase : public QDialog {
  Q_OBJECT
 public:
  DialogoBase(QWidget* padre, const QString& titulo, const QString& emoji);

  // Falso hasta que el diálogo guardó sus ajustes (lo lee el menú).
  bool guardado = false;

  QVBoxLayout* cuerpo() const { return cuerpo_; }
  // Etiqueta con el estilo de nombre de campo (en una línea) o, con `ayuda`, el de ayuda (con saltos).
  QLabel* etiqueta(const QString& texto, bool ayuda = false);
  // Agrega al cuerpo la fila de botones, a la derecha: "Probar conexión" (solo `con_prueba`),
  // "Guardar" y "Cancelar" (cierra sin guardar).
  QHBoxLayout* botonera(bool con_prueba = true);

  QPushButton* boton_probar = nullptr;
  QPushButton* boton_guardar = nullptr;
  QPushButton* boton_cancelar = nullptr;

  // Probar la conexión con el servicio; validar y guardar. Cada diálogo da los suyos.
  virtual void probar() {}
  virtual void guardar() {}

  // Alto para el ancho actual, contando las líneas de las ayudas largas (una ventana de primer nivel
  // no lo calcula sola). Se llama al mostrarse y cuando el diálogo cambia lo que enseña.
  void ajustar_alto();

 protected:
  void showEvent(QShowEvent* e) override;

 private:
  QVBoxLayout* cuerpo_ = nullptr;
};

}  // namespace bruvela
