#pragma once

// Un PDF de varias páginas escrito una página a la vez: cada página del tamaño de su imagen (un pixel
// por punto) y la imagen sin pérdida. Lo usan el PDF de los reportes y la impresión por CUPS.

#include <QImage>
#include <functional>

class QIODevice;

namespace bruvela {

using PaginaImpresa = std::function<QImage(int indice)>;

// std::runtime_error si no se puede armar o si una página sale vacía.
void escribir_pdf_paginas(int paginas, const PaginaImpresa& pagina, QIODevice& destino);

}  // namespace bruvela
