#pragma once

// Las páginas del menú Ver dibujadas como imagen: la tarjeta de un consejo o lineamiento, con su
// ícono dibujado, y la página de quiénes somos con el logo del fabricante o su nombre dibujado.

#include <optional>

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QString>

#include "reportes/contenido_ver.h"
#include "reportes/reporte.h"

namespace bruvela {

inline const QString ARCHIVO_LOGO_QUORVEX = QStringLiteral("logo_quorvex.png");
// El logo del fabricante en la carpeta del programa.
QString ruta_logo_quorvex();

// El logo escalado a `alto_px` de alto y aplanado sobre blanco (lo transparente queda blanco);
// nada si el archivo falta o no es una imagen.
std::optional<QImage> cargar_logo_quorvex(int alto_px, const QString& ruta);

bool icono_conocido(const QString& clave);
// El ícono de la clave con centro (cx, cy) y tamaño r; una clave desconocida dibuja el de alerta.
void dibujar_icono(QPainter& pintor, const QString& clave, double cx, double cy, double r, const QColor& color);

// El nombre del fabricante dibujado: lo que va antes del primer guion en `principal` y el resto en
// `acento`, centrado en x_centro, con una onda de 13 puntos debajo.
void dibujar_logo_quorvex(reporte::Lienzo& lienzo, double x_centro, double y, const QString& texto, const QFont& fuente,
                          const QColor& principal = Qt::white, const QColor& acento = QColor(0x90, 0xca, 0xf9));

QImage generar_consejo_imagen(const QString& nombre_negocio, int numero, int total, const QString& titulo,
                              const QString& texto, const QString& icono_clave,
                              const QString& categoria = QStringLiteral("Consejos del sistema"),
                              const QString& etiqueta = QStringLiteral("Consejo"),
                              const OpcionesReporte& opciones = {});

// Sin `logo_fabricante` se busca el de la carpeta del programa.
QImage generar_nosotros_imagen(const TextosNosotros& textos, const QString& nombre_negocio,
                               const std::optional<QString>& logo_fabricante = std::nullopt,
                               const OpcionesReporte& opciones = {});

}  // namespace bruvela
