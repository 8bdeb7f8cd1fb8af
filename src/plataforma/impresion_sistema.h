#pragma once

#include <QByteArray>
#include <QIODevice>
#include <QSize>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

// Lo que cambia según el sistema al imprimir: la cola de impresión y GDI en Windows, los
// comandos de CUPS (`lp`, `lpstat`) en los demás.
namespace bruvela::plataforma {

struct ResultadoImpresion {
  bool exito = false;
  QString mensaje;  // listo para mostrar, en los dos casos
};

// Lo que se dice cuando no se nombró impresora y el sistema tampoco tiene una predeterminada.
extern const QString SIN_IMPRESORA_ELEGIDA;

// Una imagen en las dos formas que piden los sistemas: PNG para CUPS, y pixeles BGR de 24 bits
// (renglones de arriba abajo, cada uno alineado a 4 bytes) para dibujar directo en Windows.
struct ImagenImpresion {
  int ancho = 0;
  int alto = 0;
  int bytes_por_renglon = 0;
  QByteArray bgr;
  QByteArray png;
};

// Sin nombre, la impresora predeterminada del sistema. Nunca lanza.
ResultadoImpresion imprimir_imagen_sistema(const ImagenImpresion& imagen, const std::optional<QString>& impresora);

// Un trabajo de varias páginas, una hoja por página, todas a la escala de la primera. Cada sistema pide
// las páginas como le sirven, una a la vez: en pixeles para dibujarlas directo (Windows), o escritas
// como un PDF para mandarlo de una vez (CUPS). Lo que lancen se vuelve un fracaso con su mensaje.
struct PaginasImpresion {
  int paginas = 0;
  std::function<ImagenImpresion(int)> pagina;
  std::function<void(QIODevice&)> pdf;
};
ResultadoImpresion imprimir_paginas_sistema(const PaginasImpresion& trabajo, const std::optional<QString>& impresora);

// Los nombres que da el sistema, en su orden; vacío con la causa en `motivo` si la consulta falló.
QStringList detectar_impresoras_sistema(QString* motivo);

// El tamaño con que la imagen cabe entera en una página, agrandada o achicada sin deformarla.
QSize tamano_en_pagina(QSize imagen, QSize area_imprimible);

// Límites de espera de los comandos, en milisegundos; las pruebas los acortan.
struct LimitesImpresion {
  int lp_ms = 30000;
  int lpstat_ms = 10000;
  int powershell_ms = 30000;
};
LimitesImpresion limites_impresion();
void establecer_limites_impresion(const LimitesImpresion& limites);

}  // namespace bruvela::plataforma
