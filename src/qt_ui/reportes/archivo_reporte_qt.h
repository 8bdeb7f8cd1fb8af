#pragma once

// Lo que cada botón de exportar usa para armar y guardar su reporte: membrete, nombre del archivo,
// el PDF de una imagen y la salida al navegador.

#include <functional>
#include <optional>

#include "reportes/documento.h"

#include <QByteArray>
#include <QImage>
#include <QString>
#include <QUrl>

class QWidget;

namespace bruvela {

class Database;

inline const QString VERDE_WHATSAPP = QStringLiteral("#25D366");
inline const QString FILTRO_PDF = QStringLiteral("PDF (*.pdf)");
inline constexpr int MINIMO_DIGITOS_WHATSAPP = 10;

// La hora de ahora como "yyyyMMdd_HHmm", para el nombre sugerido de cada archivo.
QString sello_de_tiempo();
// El nombre del negocio para el membrete ("Mi Lavandería" si no hay).
QString nombre_negocio(Database& db);
// La ruta del logo del negocio, o nada.
std::optional<QString> logo_del_reporte(Database& db);
// Solo los dígitos del número; vacío si no hay.
QString normalizar_numero_whatsapp(const QString& numero);
// El PDF de una página del tamaño de la imagen (un pixel por punto), con la imagen sin pérdida.
// std::runtime_error si no se puede armar.
QByteArray pdf_de_imagen(const QImage& imagen);
// Pide dónde guardar el PDF y lo escribe entero o nada, página por página. La ruta guardada; nada si se
// canceló o si falló (la falla ya se le explicó al usuario).
std::optional<QString> guardar_pdf(DocumentoReporte& documento, QWidget* padre, const QString& nombre_sugerido);
std::optional<QString> guardar_pdf(const QImage& imagen, QWidget* padre, const QString& nombre_sugerido);

// Abrir un enlace en el navegador pasa por aquí, para que las pruebas lo anoten en lugar de abrirlo.
using AbridorDeEnlaces = std::function<void(const QUrl&)>;
// Pone otro abridor (vacío: el del sistema) y devuelve el que había.
AbridorDeEnlaces poner_abridor_de_enlaces(AbridorDeEnlaces abridor);
void abrir_enlace(const QUrl& url);

}  // namespace bruvela
