#pragma once

// Archivos que guardan los datos del negocio (la base, sus respaldos y copias): en Linux nacen
// legibles solo por su dueño, porque traen las claves de los empleados. En Windows heredan los
// permisos de su carpeta, como siempre.

#include <QString>

namespace bruvela::plataforma {

// Crea `ruta` vacía y solo para el dueño si no existe; si ya existe no la toca. SQLite la toma
// como base nueva y sus diarios copian esos permisos. Las fallas se ignoran: quien abre después
// dice lo que pasó.
void crear_archivo_privado(const QString& ruta);

// Describe lo que hay en `ruta` cuando existe pero no es un archivo común (una carpeta, una tubería,
// un dispositivo); vacío si es un archivo o si no existe.
QString que_es_si_no_es_archivo(const QString& ruta);

}  // namespace bruvela::plataforma
