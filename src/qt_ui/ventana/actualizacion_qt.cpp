/*
 * Keeps an update button hidden until mostrar() receives release data, then reveals it with a
 * tooltip built from that data; a click hands the opener the page fixed at construction.
 */
#include "qt_ui/ventana/actualizacion_qt.h"

#include <QDesktopServices>
#include <QUrl>

#include "nucleo/numeros.h"
#include "qt_ui/kit/ayudas_qt.h"
#include "qt_ui/kit/estilos_qt.h"

namespace bruvela {

QString tooltip_actualizacion(const version::ResultadoVersion& datos) {
  QString peso;
  if (datos.peso_mb && !datos.peso_mb->is_null()) {
    const Json& p = *datos.peso_mb;
    // A string weight passes through unchanged, so "48" gives " (48 MB)"; other non-numeric JSON
    // is dumped as text.
    QString n = p.is_number()
                    ? texto_real(p.get<double>())
                    : (p.is_string() ? QString::fromStdString(p.get<std::string>()) : QString::fromStdString(p.dump()));
    peso = QStringLiteral(" (%1 MB)").arg(n);
  }
  // One arg call with three values substitutes in a single pass, so a "%3" inside the version text
  // stays literal.
  return QStringLiteral(
             "Ya salió la versión %1%2. Tienes la %3.\nClic para ir a la página del sistema y ver lo que trae.")
      .arg(datos.version, peso, version::VERSION);
}

BotonActualizacion::BotonActualizacion(QWidget* padre, QString pagina, AbrirPagina abrir_pagina)
    : QPushButton(TEXTO_ACTUALIZACION, padre), pagina_(std::move(pagina)), abrir_(std::move(abrir_pagina)) {
  setObjectName(QStringLiteral("actualizacion"));
  setCursor(Qt::PointingHandCursor);
  setFocusPolicy(Qt::NoFocus);  // un lector de códigos que teclea en la caja nunca cae aquí
  setStyleSheet(estilo_boton(ACTUALIZAR, ACTUALIZAR_TEXTO, ACTUALIZAR_CLARO, ACTUALIZAR));
  // Calling an empty std::function throws, so a default opener is set here; it ignores an empty
  // page.
  if (!abrir_)
    abrir_ = [](const QString& url) {
      if (!url.isEmpty()) QDesktopServices::openUrl(QUrl(url));
    };
  connect(this, &QPushButton::clicked, this, [this] { abrir_(pagina_); });
  // An explicit hide keeps the button hidden even when its parent is shown.
  hide();
}

void BotonActualizacion::mostrar(const version::ResultadoVersion& datos) {
  publicada_ = datos.version;
  // Los textos del catálogo vienen de fuera: el tooltip va como texto llano.
  poner_tooltip(this, tooltip_actualizacion(datos));
  show();
}

}  // namespace bruvela
