#pragma once

#include <memory>
#include <vector>

#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include "nucleo/json.h"

namespace bruvela::pruebas {

// Un servidor SMTP de verdad (aiosmtpd, con el Python de Debian) en 127.0.0.1, arrancado por la prueba
// con una autoridad y un certificado hechos al momento. Cada mensaje recibido vuelve ya leído por el
// paquete email de Python.
class ServidorSmtp {
 public:
  struct Opciones {
    bool starttls = true;
    QString nombres_certificado = QStringLiteral("IP:127.0.0.1");  // "IP:…" o "DNS:…", separados por coma
    bool ofrece_auth = true;
    bool auth_sin_tls = false;  // ofrece AUTH también antes de STARTTLS
    QString usuario = QStringLiteral("lavanderia@ejemplo.mx");
    QString contrasena = QStringLiteral("abcd efgh ijkl mnop ");
  };

  ServidorSmtp();
  explicit ServidorSmtp(Opciones opciones);
  ~ServidorSmtp();
  ServidorSmtp(const ServidorSmtp&) = delete;
  ServidorSmtp& operator=(const ServidorSmtp&) = delete;

  bool listo() const { return puerto_ > 0; }
  int puerto() const { return puerto_; }
  // La autoridad que firmó el certificado del servidor (PEM).
  QString archivo_ca() const;
  const Opciones& opciones() const { return opciones_; }

  // Los mensajes recibidos hasta ahora, en orden.
  std::vector<Json> mensajes() const;
  // Las órdenes que el servidor atendió: "AUTH PLAIN ok tls", "MAIL …", "RCPT …", "DATA".
  QStringList eventos() const;

  // Una cuenta de `config_correo` (contraseña en claro) que apunta a este servidor.
  Json cuenta(const QString& host = QStringLiteral("127.0.0.1")) const;

 private:
  Opciones opciones_;
  QTemporaryDir carpeta_;
  std::unique_ptr<QProcess> proceso_;
  int puerto_ = 0;
};

}  // namespace bruvela::pruebas
