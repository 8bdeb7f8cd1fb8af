/*
 * Hands a report's pages to the PDF writer one at a time through a callback, into a given device
 * or a buffer in memory.
 */
#include "reportes/documento.h"

#include <QBuffer>

#include "dispositivos/pdf_paginas.h"

namespace bruvela {

void escribir_pdf(DocumentoReporte& documento, QIODevice& destino) {
  escribir_pdf_paginas(
      documento.paginas(), [&documento](int i) { return documento.pagina(i); }, destino);
}

QByteArray pdf_en_memoria(DocumentoReporte& documento) {
  QByteArray bytes;
  QBuffer destino(&bytes);
  destino.open(QIODevice::WriteOnly);
  escribir_pdf(documento, destino);
  return bytes;
}

}  // namespace bruvela
