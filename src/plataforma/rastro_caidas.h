#pragma once

// Lo último que hace el programa cuando muere: una señal fatal (Linux) o una excepción que nadie
// atrapó (Windows) deja en la bitácora un renglón con la hora, la versión y la pila, y una marca
// para que el siguiente arranque lo diga una vez. En Windows la pila va en un minivolcado (.dmp)
// junto a la bitácora.
//
// Todo lo que el manejador necesita (rutas, descriptores, la zona horaria) se prepara al instalarlo:
// al morir solo se usan llamadas seguras dentro de una señal.

#include <optional>

#include <QString>

namespace bruvela::plataforma {

// Una vez, al arrancar, ya elegida la carpeta de la bitácora.
void instalar_rastro_de_caidas(const QString& version);

// Si la corrida anterior murió: la ruta de la bitácora donde quedó su rastro. Quita la marca, así
// que solo la primera llamada lo cuenta.
std::optional<QString> caida_anterior();

// El archivo de la marca, junto a la bitácora.
QString ruta_marca_de_caida();

}  // namespace bruvela::plataforma
