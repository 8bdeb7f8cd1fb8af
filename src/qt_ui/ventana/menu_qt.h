#pragma once

// La barra de menús de la ventana principal: "Configuración", solo para administradores, con los
// ajustes y las herramientas de la base de datos, y "Ver", para todos. Cada entrada abre su diálogo
// desde el registro de diálogos; la que nadie anotó aún se ve apagada.

#include <functional>

#include <QString>

class QMenuBar;
class QWidget;

namespace bruvela {

class Database;

// La ayuda de una entrada cuyo diálogo todavía no está en el programa.
inline const QString TODAVIA_NO_DISPONIBLE = QStringLiteral("Todavía no está disponible.");
// El nombre de la entrada "Tema oscuro", para que la ventana la guarde.
inline const QString ACCION_TEMA = QStringLiteral("#tema");

// Lo que la ventana hace para que se vea enseguida lo que un diálogo cambió.
struct GanchosMenu {
  std::function<bool()> oscuro;
  std::function<void(bool)> cambiar_tema;
  std::function<void()> repintar;
  std::function<void()> tras_configurar;
  std::function<void()> aplicar_atajos;
  std::function<void()> refrescar_paginas;
  // Antes de cerrar la base para reemplazar su archivo: la ventana detiene sus relojes y apaga el
  // servidor del teléfono.
  std::function<void()> soltar_base;
};

// Llena la barra de menús de la ventana (la crea si no tiene) y la devuelve. Se llama una vez, al
// construir la ventana. Tras importar otra base (la conexión queda cerrada) cierra la ventana.
QMenuBar* armar_menu(QWidget& ventana, Database& db, bool es_admin, const std::function<QString()>& empleado_getter,
                     GanchosMenu ganchos);

}  // namespace bruvela
