#pragma once

#include <QString>

// Una sola copia del programa por base de datos.
namespace bruvela::instancia {

// El archivo de candado: la ruta de la base con su extensión cambiada por ".lock".
QString ruta_del_candado(const QString& ruta_db);
enum class Acceso {
  propio,       // este proceso tiene la base (o no hay candados en este sistema)
  ya_abierto,   // otra copia del programa la tiene
  sin_permiso,  // la carpeta de la base no se deja escribir
};
Acceso tomar(const QString& ruta_db);
// true si este proceso tiene ahora el candado, o si no se puede hacer; false si otro lo tiene o
// la carpeta no se deja escribir.
bool adquirir(const QString& ruta_db);
void soltar();

}  // namespace bruvela::instancia
