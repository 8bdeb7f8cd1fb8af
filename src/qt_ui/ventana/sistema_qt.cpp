/*
 * Finds the shop's logo file, scales it to fit a square and puts it in a label of fixed size; it
 * also lets the user swap the logo. etiqueta_de_logo relies on logo_del_negocio and passes a
 * missing image on as nullptr, so callers must test for it. cambiar_logo stores the choice but
 * does not touch labels already on screen.
 */
#include "qt_ui/ventana/sistema_qt.h"

#include <QImageReader>
#include <QLabel>

#include <algorithm>
#include <cmath>

#include "nucleo/database.h"
#include "nucleo/errores.h"
#include "nucleo/logo.h"
#include "qt_ui/kit/dialogos_qt.h"

namespace bruvela {

std::optional<QPixmap> logo_del_negocio(Database& db, double alto, const QString& carpeta) {
  auto ruta = ruta_del_logo(db, carpeta);
  if (!ruta) return std::nullopt;
  QImageReader lector(*ruta);
  // The format is worked out from the bytes and not from the extension, so a PNG saved as .jpg
  // still opens.
  lector.setDecideFormatFromContent(true);
  QImage imagen = lector.read();
  if (imagen.isNull()) return std::nullopt;
  int lado = std::max(1, static_cast<int>(alto));
  const int mayor = std::max(imagen.width(), imagen.height());
  // With alto 132, an image of 40 × 20 has mayor 40, and 80 < 132, so the square drops to 80 and
  // the result is 80 × 40; one of 300 × 100 keeps 132 and comes out 132 × 44.
  if (mayor * MAXIMO_AGRANDAR < lado) lado = static_cast<int>(mayor * MAXIMO_AGRANDAR);
  lado = std::max(1, lado);
  return QPixmap::fromImage(imagen.scaled(lado, lado, Qt::KeepAspectRatio, Qt::SmoothTransformation));
}

QLabel* etiqueta_de_logo(Database& db, int lado, const QString& carpeta, bool oscuro, QWidget* parent) {
  auto logo = logo_del_negocio(db, lado, carpeta);
  if (!logo) return nullptr;
  auto* e = new QLabel(parent);
  e->setPixmap(*logo);
  e->setAlignment(Qt::AlignCenter);
  // El marco no depende de la imagen: las ventanas guardan su alto con cualquier logo.
  e->setFixedSize(lado + 2 * AIRE_LOGO, lado + 2 * AIRE_LOGO);
  e->setStyleSheet(QStringLiteral("QLabel { background: #ffffff; border: 1px solid %1; border-radius: 10px; }")
                       .arg(oscuro ? QStringLiteral("#4a4a4a") : QStringLiteral("#d8dce3")));
  return e;
}

bool cambiar_logo(QWidget* padre, Database& db, const QString& carpeta) {
  auto elegido = elegir_archivo_para_abrir(
      padre, QStringLiteral("Elegir logo de la tienda"), QString(),
      QStringLiteral("Imágenes (*.png *.jpg *.jpeg *.gif *.bmp *.webp);;Todos los archivos (*.*)"));
  if (!elegido) return false;
  QString nombre;
  try {
    // The copy comes before the setting: if it fails, CLAVE_LOGO is left alone.
    nombre = guardar_logo(*elegido, carpeta);
  } catch (const std::runtime_error& e) {
    showerror(QStringLiteral("Error"), QStringLiteral("No se pudo copiar la imagen:\n%1").arg(mensaje_de(e)), padre);
    return false;
  }
  try {
    db.set_config(CLAVE_LOGO, nombre);
  } catch (const std::runtime_error& e) {
    showerror(QStringLiteral("Error"), QStringLiteral("No se pudo guardar el logo:\n%1").arg(mensaje_de(e)), padre);
    return false;
  }
  showinfo(QStringLiteral("Logo cambiado"),
           QStringLiteral("El logo nuevo sale en el ticket y en la pantalla de inicio."), padre);
  return true;
}

}  // namespace bruvela
