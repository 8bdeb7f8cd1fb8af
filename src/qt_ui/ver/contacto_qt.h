#pragma once

// Cómo contactar al fabricante: su sitio, su correo (se copia y se abre el programa de correo) y
// su página de Facebook. Las direcciones son ajustes; sin ellas, cada botón dice que no hay qué abrir.

#include <QDialog>
#include <QString>

class QLabel;
class QMovie;
class QPushButton;
class QWidget;

namespace bruvela {

class Database;

inline const QString AZUL_FACEBOOK = QStringLiteral("#1877F2");
inline const QString ARCHIVO_VIDEO = QStringLiteral("contacto_video.gif");
inline constexpr int ANCHO_VIDEO = 260;

class DialogoContacto : public QDialog {
  Q_OBJECT
 public:
  DialogoContacto(QWidget* padre, Database& db);
  ~DialogoContacto() override;

  void done(int resultado) override;

  void abrir_sitio();
  void copiar_correo();
  void abrir_facebook();

  QLabel* video = nullptr;  // nulo si no hay animación
  QMovie* animacion = nullptr;
  QPushButton* boton_sitio = nullptr;
  QPushButton* boton_correo = nullptr;
  QLabel* copiado = nullptr;
  QPushButton* boton_facebook = nullptr;
  QLabel* sin_datos = nullptr;  // a la vista solo si no hay ningún canal que ofrecer
  QPushButton* boton_cerrar = nullptr;

 private:
  void detener_animacion();

  QString sitio_;
  QString correo_;
  QString facebook_;
};

}  // namespace bruvela
