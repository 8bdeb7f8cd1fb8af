#pragma once

// El correo de salida por SMTP (sobre libvmime): probar una cuenta y mandar un mensaje de texto con un
// PDF adjunto. Nunca lanza: devuelve si salió y un mensaje listo para mostrar.
//
// La cuenta es el objeto de `config_correo` con la contraseña en claro: `host`, `puerto` (587 si
// falta), `usuario` (también el remitente), `remitente` (nombre para mostrar), `contrasena` y
// `usar_tls` (STARTTLS; sí si falta). Sin TLS el inicio de sesión viaja en claro: eso lo elige el
// usuario. Con TLS el certificado del servidor se revisa contra los de confianza y contra `host`.
// Un servidor que no ofrece inicio de sesión se rechaza: sin él una contraseña equivocada pasaría
// por buena.

#include <optional>

#include <QByteArray>
#include <QString>

#include "nucleo/json.h"

namespace bruvela::correo {

inline const QString CAMPO_CONTRASENA = QStringLiteral("contrasena");
inline constexpr int PUERTO_POR_OMISION = 587;
inline constexpr int SEGUNDOS_PRUEBA = 15;
inline constexpr int SEGUNDOS_ENVIO = 20;
inline const QString NOMBRE_ADJUNTO_POR_OMISION = QStringLiteral("reporte.pdf");

struct Resultado {
  bool exito = false;
  QString mensaje;
};

struct Opciones {
  // Certificados de confianza en PEM en lugar de los del sistema (las pruebas); vacío: los del sistema.
  QString archivo_ca;
};

// Entra con la cuenta y sale sin mandar nada.
Resultado probar_conexion(const Json& config, const Opciones& opciones = {});

// Un mensaje con `cuerpo` como texto y, si hay `datos_adjunto`, un PDF llamado `nombre_adjunto`
// ("reporte.pdf" si no se da). Un salto de línea en el destinatario, el asunto o el nombre del
// adjunto se rechaza antes de conectar.
Resultado enviar_correo(const Json& config, const QString& destinatario, const QString& asunto, const QString& cuerpo,
                        const std::optional<QByteArray>& datos_adjunto = std::nullopt,
                        const std::optional<QString>& nombre_adjunto = std::nullopt, const Opciones& opciones = {});

}  // namespace bruvela::correo
