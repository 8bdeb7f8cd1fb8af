/*
 * Draws each image on its own PDF page with one writer and one painter, asking for the next image
 * once the current one is drawn. The first image is requested before the writer exists, because
 * its size sets the first page.
 */
#include "dispositivos/pdf_paginas.h"

#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <stdexcept>

namespace bruvela {

namespace {

QPageSize tamano_de(const QImage& imagen) {
  // ExactMatch keeps Qt from swapping the size for a similar standard one.
  return QPageSize(QSizeF(imagen.width(), imagen.height()), QPageSize::Point, QString(), QPageSize::ExactMatch);
}

QImage pedir(const PaginaImpresa& pagina, int indice) {
  QImage hoja = pagina(indice);
  if (hoja.isNull())
    throw std::runtime_error(indice == 0 ? "El reporte no tiene imagen." : "Una página del reporte salió vacía.");
  return hoja;
}

}  // namespace

void escribir_pdf_paginas(int paginas, const PaginaImpresa& pagina, QIODevice& destino) {
  if (paginas < 1) throw std::runtime_error("El reporte no tiene imagen.");
  QImage hoja = pedir(pagina, 0);
  QPdfWriter pdf(&destino);
  pdf.setResolution(72);  // un pixel de la imagen, un punto de la página
  pdf.setPageSize(tamano_de(hoja));
  pdf.setPageMargins(QMarginsF(0, 0, 0, 0));
  pdf.setCreator(QStringLiteral("Bruvela"));
  QPainter pintor;
  if (!pintor.begin(&pdf)) throw std::runtime_error("No se pudo empezar a escribir el PDF.");
  for (int i = 0;;) {
    // Sin esto Qt guarda la imagen como JPEG y las letras chicas se ensucian.
    pintor.setRenderHint(QPainter::LosslessImageRendering);
    const QImage rgb = hoja.convertToFormat(QImage::Format_RGB888);
    pintor.drawImage(QRect(0, 0, rgb.width(), rgb.height()), rgb);
    if (++i >= paginas) break;
    hoja = pedir(pagina, i);
    // The new size applies to the page that newPage opens, so it is set first.
    pdf.setPageSize(tamano_de(hoja));
    if (!pdf.newPage()) throw std::runtime_error("No se pudo agregar una página al PDF.");
  }
  // Ended by hand because the painter's destructor could not report a failure.
  if (!pintor.end()) throw std::runtime_error("No se pudo terminar el PDF.");
}

}  // namespace bruvela
