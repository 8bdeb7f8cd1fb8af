#pragma once

// La barra de menús de la ventana principal: "Configuración", solo para administradores, con los
// ajustes y las herramientas de la base de datos, y "Ver", para todos. Cada entrada abre su diálogo
// desde el registro de diálogos; la que nadie anotó aún se ve apagada.

#include <functional>

#include <QString>

class QMenuBar;

namespace bruvela {

class Database;
class VentanaPrincipal;

// La ayuda de una entrada cuyo diálogo todavía no está en el programa.
inline const QString TODAVIA_NO_DISPONIBLE = QStringLiteral("Todavía no está disponible.");

// Llena la barra de menús de la ventana (la crea si no tiene) y la devuelve. Se llama una vez, al
// construir la ventana.
QMenuBar* armar_menu(VentanaPrincipal& ventana, Database& db, bool es_admin,
                     const std::function<QString()>& empleado_getter);

}  // namespace bruvela
