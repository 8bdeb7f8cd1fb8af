#pragma once

// Los ajustes de la cuenta de correo con la que salen los reportes (`config_correo`, la contraseña
// guardada protegida), con la ayuda para sacar una contraseña de aplicación de Gmail, y el enviador
// de verdad que usa la vista previa de los reportes.

#include <QString>
#include <QStringList>
#include <QUrl>

#include "nucleo/json.h"
#include "qt_ui/cobros/integraciones_qt.h"
#include "qt_ui/reportes/envio_reporte_qt.h"
#include "servicios/correo.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QSpinBox;

namespace bruvela {

class Database;

inline const QString SERVIDOR_GMAIL = QStringLiteral("smtp.gmail.com");
inline const QUrl PAGINA_CONTRASENAS_GOOGLE{QStringLiteral("https://myaccount.google.com/apppasswords")};
const QStringList& PASOS_GMAIL();

// Manda por SMTP con la cuenta que trae cada correo. `opciones`: las pruebas ponen su autoridad.
EnviadorCorreo enviador_smtp(correo::Opciones opciones = {});

class DialogoCorreo : public DialogoBase {
  Q_OBJECT
 public:
  DialogoCorreo(QWidget* padre, Database& db, correo::Opciones opciones = {});

  // Lo capturado: servidor, usuario y remitente sin blancos a los lados; la contraseña tal cual.
  Json config_actual() const;

  void probar() override;
  void guardar() override;

  QLineEdit* campo_servidor = nullptr;
  QSpinBox* campo_puerto = nullptr;
  QLineEdit* campo_usuario = nullptr;
  QLineEdit* campo_contrasena = nullptr;
  QLineEdit* campo_remitente = nullptr;
  QCheckBox* casilla_tls = nullptr;
  QLabel* aviso_sin_tls = nullptr;
  QGroupBox* grupo_pasos = nullptr;
  QPushButton* boton_google = nullptr;

 private:
  bool validar();
  void mostrar_aviso_tls();

  Database& db_;
  correo::Opciones opciones_;
};

}  // namespace bruvela
