/*
 * Encodes text as a QR code in two passes, first to find the smallest size and then to raise the
 * error correction within it, and paints the result into an image.
 */
#include "movil/codigo_qr.h"

#include <qrencode.h>

#include <memory>

#include <QPainter>

namespace bruvela::movil {

QImage imagen_qr(const QString& texto, int escala, int margen) {
  const QByteArray bytes = texto.toUtf8();
  using Codigo = std::unique_ptr<QRcode, decltype(&QRcode_free)>;
  const auto codificar = [&bytes](int version, QRecLevel nivel) {
    return Codigo(QRcode_encodeData(static_cast<int>(bytes.size()),
                                    reinterpret_cast<const unsigned char*>(bytes.constData()), version, nivel),
                  &QRcode_free);
  };
  // Version 0 lets libqrencode choose the smallest version that fits.
  Codigo qr = codificar(0, QR_ECLEVEL_M);
  if (!qr) return {};
  // Más corrección si cabe en el mismo tamaño: se lee mejor de una pantalla con reflejos.
  for (QRecLevel nivel : {QR_ECLEVEL_H, QR_ECLEVEL_Q}) {
    Codigo mejor = codificar(qr->version, nivel);
    // The library may grow the version to fit the data, so it must be checked again.
    if (mejor && mejor->version == qr->version) {
      qr = std::move(mejor);
      break;
    }
  }
  const int lado = (qr->width + 2 * margen) * escala;
  QImage img(lado, lado, QImage::Format_RGB32);
  img.fill(Qt::white);
  QPainter p(&img);
  for (int y = 0; y < qr->width; ++y)
    for (int x = 0; x < qr->width; ++x)
      if (qr->data[y * qr->width + x] & 1)
        p.fillRect((x + margen) * escala, (y + margen) * escala, escala, escala, Qt::black);
  return img;
}

}  // namespace bruvela::movil
