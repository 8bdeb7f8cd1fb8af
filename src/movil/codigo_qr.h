#pragma once

// El código QR de la vinculación, dibujado con libqrencode: negro sobre blanco.

#include <QImage>
#include <QString>

namespace bruvela::movil {

inline constexpr int ESCALA_QR = 6;  // píxeles por módulo
inline constexpr int MARGEN_QR = 2;  // módulos de zona quieta

// El código de `texto` con corrección de errores M (o más, si cabe en el mismo tamaño). Nula si el
// texto no cabe en un código.
QImage imagen_qr(const QString& texto, int escala = ESCALA_QR, int margen = MARGEN_QR);

}  // namespace bruvela::movil
