#pragma once

#include <optional>

#include <QString>
#include <QStringList>

// Qué letra usar cuando la de Windows no está. Solo QtCore: los tickets y los reportes
// (que dibujan sin ventanas) la usan igual que la interfaz.
namespace bruvela::plataforma {

// La familia pedida seguida de sus sustitutas de métricas parecidas, en orden de preferencia
// ("Segoe UI" → Noto Sans, DejaVu Sans; "Arial" → Liberation Sans; ...). Sin tabla: solo ella.
QStringList familias_para(const QString& familia);

// La familia de los íconos de emoji: "Segoe UI Emoji" en Windows, "Noto Color Emoji" en los demás.
QString familia_emoji();

// El archivo TrueType de una familia (o de su sustituta) para dibujar sin ventanas: primero la
// carpeta de fuentes del sistema y luego las sustitutas; al final la fuente que trae el programa
// (si está en los recursos). nullopt cuando no hay ninguna.
std::optional<QString> archivo_de_fuente(const QString& familia, bool negrita = false);

// La fuente que viaja dentro del programa (recurso), o vacío si el binario no la trae.
QString fuente_incluida(bool negrita = false);

// Para pruebas: carpetas donde buscar archivos de fuentes en lugar de las del sistema.
void establecer_carpetas_de_fuentes(const QStringList& carpetas);
// La ruta de un archivo de letra por su nombre ("arial.ttf"), en las carpetas de letras vigentes.
std::optional<QString> buscar_archivo_de_fuente(const QString& nombre_archivo);

}  // namespace bruvela::plataforma
