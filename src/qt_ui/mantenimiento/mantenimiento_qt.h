#pragma once

// Las herramientas del menú "BD" que pueden costarle al negocio su información, cada una con su
// resguardo: exportar una copia, importar otra base en lugar de la abierta y quitar los datos de
// ejemplo. La depuración y el borrado del historial tienen su propio diálogo.

#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include <QString>
#include <QStringList>

class QPushButton;
class QWidget;

namespace bruvela {

class Database;

using ObtenerUsuario = std::function<QString()>;

inline const QString FILTRO_BD = QStringLiteral("Base de datos SQLite (*.db);;Todos los archivos (*.*)");

// El archivo de la base abierta (no el de fábrica): sobre él actúan la importación y la depuración.
QString ruta_de(Database& db);

// Las tablas de la base abierta con datos de ejemplo, por nombre ("clientes", "productos", ...).
QStringList tablas_con_ejemplo(Database& db);

// Copia de la base a un archivo que elige el usuario; true cuando quedó escrita.
// Copia consistente del archivo abierto a `destino`, hecha en otro hilo con su propia conexión
// mientras la ventana espera ocupada.
void copiar_aparte(QWidget* padre, Database& db, const QString& destino);
bool exportar_bd(QWidget* padre, Database& db);

// Pone otra base en lugar de la abierta; true cuando el archivo se reemplazó. `antes_de_cerrar_base`
// corre justo antes de cerrar la conexión (la ventana detiene sus relojes y apaga el servidor del
// teléfono). Desde que se cierra la conexión, salga bien o mal el reemplazo, la ventana debe cerrarse.
bool importar_bd(QWidget* padre, Database& db, const std::function<void()>& antes_de_cerrar_base = {});

// Quita los datos de ejemplo que el usuario no tocó; true cuando quitó algo.
bool eliminar_bd_ejemplo(QWidget* padre, Database& db, const ObtenerUsuario& empleado_getter = {});

// El usuario para la auditoría, o nada sin quien preguntar.
std::optional<QString> usuario_de(const ObtenerUsuario& empleado_getter);

// Botón de los diálogos de mantenimiento (36 px de alto).
QPushButton* boton_mantenimiento(const QString& texto, const QString& fondo, QWidget* padre,
                                 const QString& color_texto = QStringLiteral("white"));

}  // namespace bruvela
