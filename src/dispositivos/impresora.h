#pragma once

// La única vía a las impresoras: lista las del sistema y manda una imagen (ticket o página de
// reporte) a una de ellas o a la predeterminada, sin abrir ventanas ni otros programas.

#include <QImage>
#include <QString>
#include <QStringList>
#include <optional>

#include "dispositivos/pdf_paginas.h"
#include "plataforma/impresion_sistema.h"

namespace bruvela {

using ResultadoImpresion = plataforma::ResultadoImpresion;

// Sin nombre, en la impresora predeterminada del sistema. Nunca lanza: el mensaje va en el par.
ResultadoImpresion imprimir_imagen(const QImage& imagen, const std::optional<QString>& nombre_impresora = std::nullopt);

// Un reporte de varias páginas: una hoja por página, todas a la escala legible de la primera. Las
// páginas se piden una a la vez. Una sola página se imprime como una imagen. Nunca lanza.
ResultadoImpresion imprimir_paginas(int paginas, const PaginaImpresa& pagina,
                                    const std::optional<QString>& nombre_impresora = std::nullopt);

// Las impresoras instaladas en el sistema, en su orden; nunca falla.
QStringList detectar_impresoras_sistema();
// Por qué la última detección volvió vacía por una falla; vacío si no hubo falla.
QString motivo_de_no_detectar();

// Fragmentos del nombre de impresoras que guardan un archivo en vez de imprimir.
const QStringList& IMPRESORAS_VIRTUALES();
bool es_virtual(const QString& nombre);

}  // namespace bruvela
