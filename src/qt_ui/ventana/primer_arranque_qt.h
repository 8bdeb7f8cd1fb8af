#pragma once

// La primera vez: el nombre y el logo del negocio, y la cuenta del primer administrador.

#include <optional>

#include <QDialog>
#include <QString>

class QLabel;
class QLineEdit;
class QPushButton;

namespace bruvela {

class Database;

inline const QString FILTRO_IMAGENES =
    QStringLiteral("Imágenes (*.png *.jpg *.jpeg *.gif *.bmp *.webp);;Todos los archivos (*)");
inline constexpr int ALTO_PREVIA_LOGO = 130;

class DialogoBienvenida : public QDialog {
  Q_OBJECT
 public:
  explicit DialogoBienvenida(QWidget* padre = nullptr);

  // El nombre recortado; nullopt si se cerró sin aceptar.
  std::optional<QString> resultado;
  // La imagen elegida (todavía sin copiar).
  std::optional<QString> logo_elegido;

  void elegir_logo();
  void quitar_logo();
  void comenzar();

 private:
  QLineEdit* nombre_ = nullptr;
  QLabel* error_ = nullptr;
  QLabel* previa_ = nullptr;
  QPushButton* quitar_ = nullptr;
  QPushButton* comenzar_ = nullptr;
};

class DialogoPrimerAdmin : public QDialog {
  Q_OBJECT
 public:
  explicit DialogoPrimerAdmin(Database& db, QWidget* padre = nullptr);

  bool creado = false;
  bool salir = false;

  void crear();
  // Cerrar sin cuenta deja el programa inservible: se pregunta antes.
  void reject() override;

 private:
  Database& db_;
  QLineEdit* nombre_ = nullptr;
  QLineEdit* usuario_ = nullptr;
  QLineEdit* password_ = nullptr;
  QLineEdit* confirmacion_ = nullptr;
};

}  // namespace bruvela
