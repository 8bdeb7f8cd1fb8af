#pragma once

// Las teclas F1 a F12: qué página abre cada una. Ninguna viene asignada de fábrica.

#include <map>
#include <utility>
#include <vector>

#include <QDialog>
#include <QString>

class QComboBox;

namespace bruvela {

class Database;
class VentanaPrincipal;

class DialogoAtajos : public QDialog {
  Q_OBJECT
 public:
  // Destino ("tab:" y el identificador de la página) y su etiqueta, en el orden en que se ofrecen.
  using Destinos = std::vector<std::pair<QString, QString>>;
  inline static const QString SIN_ASIGNAR = QStringLiteral("(Sin asignar)");

  DialogoAtajos(QWidget* padre, Database& db, Destinos destinos);

  // Las teclas que no están en "(Sin asignar)", con su destino.
  std::map<QString, QString> atajos() const;
  // La lista de una tecla ("F1" … "F12").
  QComboBox* lista(const QString& tecla) const;
  void guardar();
  void quitar_todos();

  bool guardado = false;

 private:
  Database& db_;
  std::vector<QComboBox*> listas_;  // en el orden de las teclas
};

// Lo que se ofrece en la ventana: cada página de su pila, en orden, con su etiqueta del riel.
DialogoAtajos::Destinos destinos_de(const VentanaPrincipal& ventana);

}  // namespace bruvela
