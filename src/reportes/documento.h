#pragma once

// Un reporte como una sucesión de páginas que se dibujan una a la vez, y su PDF escrito página por
// página: de un reporte de cualquier largo nunca hay más que una página de pixeles en memoria.
// Nada de aquí toca ventanas: sirve igual en un hilo de trabajo.

#include <QByteArray>
#include <QImage>

class QIODevice;

namespace bruvela {

class DocumentoReporte {
 public:
  virtual ~DocumentoReporte() = default;
  virtual int paginas() = 0;
  // La página `indice` (desde 0), dibujada al pedirla.
  virtual QImage pagina(int indice) = 0;
};

// Un reporte de una sola imagen (el balance, las páginas de Ver).
class ImagenUnica final : public DocumentoReporte {
 public:
  explicit ImagenUnica(QImage imagen) : imagen_(std::move(imagen)) {}
  int paginas() override { return 1; }
  QImage pagina(int) override { return imagen_; }

 private:
  QImage imagen_;
};

// El PDF del reporte en `destino`, cada página del tamaño de su imagen (un pixel por punto) y la imagen
// sin pérdida. std::runtime_error si no se puede armar.
void escribir_pdf(DocumentoReporte& documento, QIODevice& destino);
QByteArray pdf_en_memoria(DocumentoReporte& documento);

}  // namespace bruvela
