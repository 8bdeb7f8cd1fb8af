/*
 * Hands images to the platform's print functions and turns a std::runtime_error into a message for
 * the caller. A single image travels twice, as raw BGR pixels and as PNG bytes; a job of several
 * pages travels as callbacks that yield one page's pixels or write the whole job as a PDF. Printer
 * detection keeps its failure text in one static string, so motivo_de_no_detectar speaks of the
 * latest call to detectar_impresoras_sistema.
 */
#include "dispositivos/impresora.h"

#include <QBuffer>
#include <stdexcept>

#include "nucleo/errores.h"

namespace bruvela {

namespace {

QString& ultimo_motivo() {
  static QString m;
  return m;
}

plataforma::ImagenImpresion en_pixeles(const QImage& imagen) {
  plataforma::ImagenImpresion datos;
  QImage bgr = imagen.convertToFormat(QImage::Format_BGR888);
  datos.ancho = bgr.width();
  datos.alto = bgr.height();
  // QImage pads each row to a multiple of four bytes: 3 pixels hold 9 bytes of colour but occupy
  // 12. A reader of the bytes has to step by this value, not by ancho × 3.
  datos.bytes_por_renglon = static_cast<int>(bgr.bytesPerLine());
  // QByteArray copies the bytes here, so datos stays valid after bgr is destroyed.
  datos.bgr = QByteArray(reinterpret_cast<const char*>(bgr.constBits()), bgr.sizeInBytes());
  return datos;
}

}  // namespace

ResultadoImpresion imprimir_imagen(const QImage& imagen, const std::optional<QString>& nombre_impresora) {
  try {
    if (imagen.isNull()) return {false, QStringLiteral("Error al imprimir: la imagen está vacía")};
    plataforma::ImagenImpresion datos = en_pixeles(imagen);
    QBuffer buffer(&datos.png);
    buffer.open(QIODevice::WriteOnly);
    if (!imagen.convertToFormat(QImage::Format_RGB32).save(&buffer, "PNG"))
      return {false, QStringLiteral("Error al imprimir: no se pudo preparar la imagen")};
    return plataforma::imprimir_imagen_sistema(datos, nombre_impresora);
  } catch (const std::runtime_error& e) {
    anotar_falla(QStringLiteral("impresora"), e, QStringLiteral("Error al imprimir"));
    return {false, QStringLiteral("Error al imprimir: %1").arg(QString::fromLocal8Bit(e.what()))};
  }
}

ResultadoImpresion imprimir_paginas(int paginas, const PaginaImpresa& pagina,
                                    const std::optional<QString>& nombre_impresora) {
  try {
    if (paginas == 1) return imprimir_imagen(pagina(0), nombre_impresora);
    // Both callbacks hold pagina by reference, so they are valid only until this function returns.
    plataforma::PaginasImpresion trabajo{
        .paginas = paginas,
        .pagina = [&pagina](int i) { return en_pixeles(pagina(i)); },
        .pdf = [paginas, &pagina](QIODevice& destino) { escribir_pdf_paginas(paginas, pagina, destino); },
    };
    return plataforma::imprimir_paginas_sistema(trabajo, nombre_impresora);
  } catch (const std::runtime_error& e) {
    anotar_falla(QStringLiteral("impresora"), e, QStringLiteral("Error al imprimir"));
    return {false, QStringLiteral("Error al imprimir: %1").arg(QString::fromLocal8Bit(e.what()))};
  }
}

QStringList detectar_impresoras_sistema() {
  // Cleared before the query, so a failure from an earlier detection does not outlive a good one.
  ultimo_motivo().clear();
  try {
    return plataforma::detectar_impresoras_sistema(&ultimo_motivo());
  } catch (const std::runtime_error& e) {
    anotar_falla(QStringLiteral("impresora"), e, QStringLiteral("No se pudo consultar el sistema de impresión"));
    ultimo_motivo() =
        QStringLiteral("No se pudo consultar el sistema de impresión (%1).").arg(QString::fromLocal8Bit(e.what()));
    return {};
  }
}

QString motivo_de_no_detectar() { return ultimo_motivo(); }

const QStringList& IMPRESORAS_VIRTUALES() {
  static const QStringList v{QStringLiteral("adobe pdf"),
                             QStringLiteral("microsoft print to pdf"),
                             QStringLiteral("microsoft xps document writer"),
                             QStringLiteral("onenote"),
                             QStringLiteral("fax"),
                             QStringLiteral("pdfcreator"),
                             QStringLiteral("cutepdf"),
                             QStringLiteral("foxit reader pdf"),
                             QStringLiteral("print to pdf"),
                             QStringLiteral("guardar como pdf")};
  return v;
}

bool es_virtual(const QString& nombre) {
  // The fragments are in lower case, so the name is lowered before comparing; "Microsoft Print to
  // PDF (2)" matches wherever the fragment falls.
  QString n = nombre.trimmed().toLower();
  for (const QString& f : IMPRESORAS_VIRTUALES())
    if (n.contains(f)) return true;
  return false;
}

}  // namespace bruvela
