#pragma once

// Traer otra base de datos en lugar de la abierta. El archivo que se elige viene de fuera y no se le
// cree nada: se abre solo para leer, debe pasar la revisión de integridad, no puede traer
// disparadores ni vistas ajenos y debe tener las tablas del sistema. Ningún nombre leído del archivo
// entra en una sentencia SQL. No muestra nada: las fallas llegan a quien llama, en español.

#include <QString>
#include <QStringList>

#include "nucleo/errores.h"

namespace bruvela::importacion {

// Las tablas que todo archivo de este sistema trae.
inline const QStringList TABLAS_ESPERADAS{QStringLiteral("ventas"), QStringLiteral("empleados"),
                                          QStringLiteral("productos")};

// No se puede leer como base de datos o no pasa la revisión; el mensaje dice por qué.
class ErrorArchivoNoValido : public ErrorValidacion {
 public:
  using ErrorValidacion::ErrorValidacion;
};

// Es una base de datos sana, pero no de este sistema: le faltan sus tablas o sus columnas.
class ErrorArchivoAjeno : public ErrorValidacion {
 public:
  using ErrorValidacion::ErrorValidacion;
};

// Revisa el archivo sin cambiarlo.
void revisar(const QString& ruta);

// Copia el archivo a `destino` con el respaldo en línea de SQLite (así llega también lo que tenga en
// su diario "-wal"), la deja con el diario de siempre del programa y la revisa como al original. Si
// algo falla lanza y no deja la copia.
void copiar(const QString& origen, const QString& destino);

// Pone la copia en lugar de la base, ya cerrada, de un solo golpe (renombrándola encima). Si quedó
// un diario de la base, alguien la tiene a medias y no se toca nada. Si falla lanza, y la base
// sigue como estaba.
void reemplazar(const QString& copia, const QString& base);

}  // namespace bruvela::importacion
