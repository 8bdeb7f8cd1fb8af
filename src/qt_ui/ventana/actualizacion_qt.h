#pragma once

#include <functional>
#include <optional>

#include <QPushButton>

#include "nucleo/version.h"

namespace bruvela {

inline const QString TEXTO_ACTUALIZACION = QStringLiteral("Nueva Actualización Disponible");
inline const QString ACTUALIZAR = QStringLiteral("#1ccfd4");
inline const QString ACTUALIZAR_TEXTO = QStringLiteral("#1f1f1c");
inline const QString ACTUALIZAR_CLARO = QStringLiteral("#7be6e9");

// Botón oculto de la barra superior que aparece cuando se publica una versión más nueva.
class BotonActualizacion : public QPushButton {
  Q_OBJECT
 public:
  using AbrirPagina = std::function<void(const QString& url)>;
  // `pagina`: la página del sistema en el sitio del fabricante (nunca la descarga directa).
  explicit BotonActualizacion(QWidget* padre = nullptr, QString pagina = QString(), AbrirPagina abrir_pagina = {});
  void mostrar(const version::ResultadoVersion& datos);
  const std::optional<QString>& publicada() const { return publicada_; }

 private:
  QString pagina_;
  AbrirPagina abrir_;
  std::optional<QString> publicada_;
};

// Texto del tooltip del botón para los datos del catálogo.
QString tooltip_actualizacion(const version::ResultadoVersion& datos);

}  // namespace bruvela
