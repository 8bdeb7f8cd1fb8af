/*
 * Saves a report as a PDF at the path the user picks, and opens links. An image is wrapped in an
 * ImagenUnica first, so both guardar_pdf overloads end in the same writing code. That code reports
 * the failures it catches in a message box and then returns nothing, so callers only need to test
 * the result. The link opener is a single replaceable function shared by the whole program; while
 * it is empty, links go to the desktop.
 */
#include "qt_ui/reportes/archivo_reporte_qt.h"

#include <QDateTime>
#include <QDesktopServices>
#include <QDir>
#include <QSaveFile>
#include <stdexcept>

#include "nucleo/database.h"
#include "nucleo/errores.h"
#include "nucleo/logo.h"
#include "nucleo/rutas.h"
#include "qt_ui/kit/dialogos_qt.h"

namespace bruvela {

namespace {

AbridorDeEnlaces& abridor() {
  static AbridorDeEnlaces a;
  return a;
}

}  // namespace

QString sello_de_tiempo() { return QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd_HHmm")); }

QString nombre_negocio(Database& db) { return db.nombre_negocio(); }

std::optional<QString> logo_del_reporte(Database& db) { return ruta_del_logo(db); }

// Comparing with '0' to '9' instead of calling QChar::isDigit leaves out the digits of other
// scripts; "+52 (55) 12" gives "525512".
QString normalizar_numero_whatsapp(const QString& numero) {
  QString digitos;
  for (QChar c : numero)
    if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) digitos += c;
  return digitos;
}

QByteArray pdf_de_imagen(const QImage& imagen) {
  ImagenUnica una(imagen);
  return pdf_en_memoria(una);
}

std::optional<QString> guardar_pdf(const QImage& imagen, QWidget* padre, const QString& nombre_sugerido) {
  ImagenUnica una(imagen);
  return guardar_pdf(una, padre, nombre_sugerido);
}

std::optional<QString> guardar_pdf(DocumentoReporte& documento, QWidget* padre, const QString& nombre_sugerido) {
  const QString carpeta = rutas::REPORTES_DIR();
  QDir().mkpath(carpeta);
  std::optional<QString> elegida = elegir_archivo_para_guardar(padre, QStringLiteral("Guardar reporte"),
                                                               QDir(carpeta).filePath(nombre_sugerido), FILTRO_PDF);
  if (!elegida || elegida->trimmed().isEmpty()) return std::nullopt;
  QString ruta = *elegida;
  if (!ruta.endsWith(QStringLiteral(".pdf"), Qt::CaseInsensitive)) ruta += QStringLiteral(".pdf");

  // Null means that nothing failed, and the check after the try relies on it. A text that is empty
  // but not null still counts as a failure and is shown as "error desconocido".
  QString detalle;
  try {
    // Se escribe al lado y se cambia de nombre al final: nunca queda un PDF a medias.
    QSaveFile archivo(ruta);
    if (!archivo.open(QIODevice::WriteOnly)) {
      detalle = archivo.errorString();
    } else {
      // If this throws, archivo is destroyed without commit(), so a file that already existed at
      // ruta keeps its content.
      escribir_pdf(documento, archivo);
      if (!archivo.commit()) detalle = archivo.errorString();
    }
  } catch (const std::runtime_error& e) {
    detalle = mensaje_de(e);
  }
  if (!detalle.isNull()) {
    showerror(QStringLiteral("No se pudo guardar"),
              QStringLiteral("No se pudo guardar el PDF en:\n%1\n\nVerifica que el archivo no esté abierto en otro "
                             "programa y que la carpeta sea accesible.\n\nDetalle: %2")
                  .arg(ruta, detalle.isEmpty() ? QStringLiteral("error desconocido") : detalle),
              padre);
    return std::nullopt;
  }
  return ruta;
}

AbridorDeEnlaces poner_abridor_de_enlaces(AbridorDeEnlaces nuevo) {
  // A moved-from std::function is left in an unspecified state, so the next line has to assign it
  // before anyone calls it.
  AbridorDeEnlaces anterior = std::move(abridor());
  abridor() = std::move(nuevo);
  return anterior;
}

void abrir_enlace(const QUrl& url) {
  if (abridor())
    abridor()(url);
  else
    QDesktopServices::openUrl(url);
}

}  // namespace bruvela
