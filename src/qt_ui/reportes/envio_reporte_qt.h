#pragma once

// Mandar un reporte fuera del programa: por correo, con el PDF adjunto, o a WhatsApp, donde el
// usuario adjunta a mano el PDF ya guardado.

#include <functional>
#include <memory>

#include <QByteArray>
#include <QDialog>
#include <QImage>
#include <QString>
#include <QUrl>

#include "nucleo/json.h"
#include "reportes/documento.h"

class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QWidget;

namespace bruvela {

class Database;

inline const QString ASUNTO_POR_OMISION = QStringLiteral("Reporte de la lavandería");

// Un correo listo para salir. `cuenta` es la de `config_correo` con la contraseña ya en claro: vive
// solo en memoria y nunca se anota ni se muestra.
struct CorreoSaliente {
  Json cuenta;
  QString destinatario;
  QString asunto;
  QString cuerpo;
  QByteArray adjunto;
  QString nombre_adjunto;
};

struct ResultadoEnvioCorreo {
  bool exito = false;
  QString mensaje;  // listo para mostrar, en los dos casos
};

// Quien de verdad manda el correo; el programa lo pone una vez al arrancar y las pruebas ponen uno falso.
using EnviadorCorreo = std::function<ResultadoEnvioCorreo(const CorreoSaliente&)>;
// Pone otro (vacío: ninguno) y devuelve el que había.
EnviadorCorreo poner_enviador_correo(EnviadorCorreo enviador);
// Manda con el enviador puesto; sin él, un fracaso que lo dice.
ResultadoEnvioCorreo enviar_correo(const CorreoSaliente& correo);

// "Lavandería — reporte 20260825 1742" a partir de "reporte_20260825_1742.pdf".
QString asunto_sugerido(const QString& nombre_sugerido);
// El enlace de WhatsApp con el mensaje en UTF-8 codificado una sola vez.
QUrl enlace_whatsapp(const QString& digitos, const QString& mensaje);

class DialogoEnviarCorreo : public QDialog {
  Q_OBJECT
 public:
  DialogoEnviarCorreo(QWidget* padre, Database& db, const QByteArray& datos_pdf, const QString& nombre_sugerido);

  void enviar();

  QLineEdit* destinatario = nullptr;
  QPushButton* boton_correo_tienda = nullptr;  // solo si la tienda tiene correo
  QLineEdit* asunto = nullptr;
  QPlainTextEdit* mensaje = nullptr;
  QPushButton* boton_enviar = nullptr;
  QPushButton* boton_cancelar = nullptr;

 private:
  Database& db_;
  QByteArray datos_pdf_;
  QString nombre_sugerido_;
};

class DialogoEnviarWhatsapp : public QDialog {
  Q_OBJECT
 public:
  DialogoEnviarWhatsapp(QWidget* padre, Database& db, std::shared_ptr<DocumentoReporte> documento,
                        const QString& nombre_sugerido);
  DialogoEnviarWhatsapp(QWidget* padre, Database& db, const QImage& imagen, const QString& nombre_sugerido);

  void enviar();

  QLineEdit* numero = nullptr;
  QPlainTextEdit* mensaje = nullptr;
  QPushButton* boton_enviar = nullptr;
  QPushButton* boton_cancelar = nullptr;

 private:
  Database& db_;
  std::shared_ptr<DocumentoReporte> documento_;
  QString nombre_sugerido_;
};

}  // namespace bruvela
