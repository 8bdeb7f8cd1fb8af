#pragma once

#include <QString>

// Una sola copia del programa por base de datos.
namespace bruvela::instancia {

// El archivo de candado: la ruta de la base con su extensión cambiada por ".lock".
QString ruta_del_candado(const QString& ruta_db);
// true si este proceso tiene ahora el candado, o si no se puede hacer; false solo si otro lo tiene.
bool adquirir(const QString& ruta_db);
void soltar();

}  // namespace bruvela::instancia
