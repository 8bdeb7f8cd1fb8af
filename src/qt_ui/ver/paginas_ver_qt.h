#pragma once

// Las páginas de una sola imagen del menú Ver (quiénes somos y la compatibilidad), en la vista
// previa de los reportes sin sus acciones.

#include <memory>

class QWidget;

namespace bruvela {

class Database;
class DialogoReporte;

// Arman la página (std::runtime_error si no se puede dibujar) y el diálogo; el menú lo ejecuta.
std::unique_ptr<DialogoReporte> abrir_nosotros(QWidget* padre, Database& db);
std::unique_ptr<DialogoReporte> abrir_compatibilidad(QWidget* padre, Database& db);

}  // namespace bruvela
