#pragma once

// Arranque de las pruebas con ventanas: QApplication sin pantalla, el aspecto del programa y un
// vigilante que reprueba la prueba que se quede dentro de un bucle modal.

#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QWidget>

namespace bruvela::pruebas {

class VigilanteModal : public QObject {
  Q_OBJECT
 public:
  // `limite_ms`: cuánto puede seguir abierto el mismo diálogo modal antes de reprobar.
  explicit VigilanteModal(int limite_ms = 3000, QObject* parent = nullptr);
  int cerrados() const { return cerrados_; }

 private:
  void revisar();
  QTimer reloj_;
  QPointer<QWidget> visto_;
  qint64 desde_ = 0;
  int limite_ms_;
  int cerrados_ = 0;
};

// Crea la aplicación, instala el vigilante y corre todas las pruebas.
int correr_pruebas_qt(int argc, char** argv);

// Carpeta donde las pruebas dejan imágenes para que una persona las mire.
QString carpeta_de_capturas();

}  // namespace bruvela::pruebas
