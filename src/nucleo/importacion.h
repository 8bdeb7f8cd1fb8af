#pragma once

// Traer otra base de datos en lugar de la abierta. El archivo que se elige viene de fuera y no se le
// cree nada: se abre solo para leer, debe pasar la revisión de integridad, no puede traer
// disparadores ni vistas ajenos y debe tener las tablas del sistema; de él se toman los datos, nunca
// sus definiciones. Ningún nombre leído del archivo entra en una sentencia SQL. No muestra nada: las
// fallas llegan a quien llama, en español.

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

// Lo que quien importa debe ver antes de reemplazar nada: registros que apuntan a otros que no están
// (lo que dice PRAGMA foreign_key_check en la copia) y columnas del archivo que el sistema no tiene
// y que no se traen. Cada renglón ya es una oración para la pantalla.
struct Informe {
  QStringList referencias_rotas;
  QStringList columnas_ajenas;
  bool limpio() const { return referencias_rotas.isEmpty() && columnas_ajenas.isEmpty(); }
  QString texto() const;
};

// Arma en `destino` un archivo nuevo con el esquema y la migración del propio programa y le pasa los
// datos del archivo elegido, tabla por tabla y columna por columna (las del programa). Del archivo
// solo llegan datos: ni sus restricciones, ni sus valores por omisión, ni sus índices. Se lee de una
// copia hecha con el respaldo en línea de SQLite (así llega también lo que tenga en su diario "-wal").
// Si algo falla (p. ej. datos que el esquema del programa no acepta) lanza y no deja la copia.
// Usa sus propias conexiones: se puede llamar desde cualquier hilo.
Informe copiar(const QString& origen, const QString& destino);

// Pone la copia en lugar de la base, ya cerrada, de un solo golpe (renombrándola encima). Si quedó
// un diario de la base, alguien la tiene a medias y no se toca nada. Si falla lanza, y la base
// sigue como estaba.
void reemplazar(const QString& copia, const QString& base);

}  // namespace bruvela::importacion
