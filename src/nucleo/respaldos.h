#pragma once

// Respaldos automáticos de la base en la carpeta `respaldos` y el recordatorio de copiarlos fuera.
// No muestra nada: las fallas llegan a quien llama.

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <optional>

#include "nucleo/errores.h"

namespace bruvela {

class Conexion;
class Database;

namespace respaldos {

inline constexpr int INTERVALO_RESPALDO_PERIODICO_MS = 1200000;
inline constexpr int MAXIMO_RESPALDOS = 20;
inline const QString PREFIJO = QStringLiteral("bruvela_respaldo_");
inline constexpr int DIAS_ENTRE_AVISOS_EXTERNOS = 30;
// Tope de la espera cuando otra conexión tiene ocupada la base.
inline constexpr int ESPERA_MAXIMA_MS = 5000;

// "bruvela_respaldo_20260302_090507.db"
QString nombre_de_respaldo(const std::optional<QDateTime>& ahora = std::nullopt);

// Respaldo en la carpeta `respaldos` con la hora del reloj de `db`; luego rota. Devuelve la ruta.
QString crear_respaldo(Database& db, int maximo = MAXIMO_RESPALDOS);

// Lo mismo leyendo por `origen`, una conexión propia (otro hilo puede correrlo): la carpeta y la hora
// se toman antes, en el hilo de quien llama.
QString crear_respaldo_en(Conexion& origen, const QString& carpeta, const QDateTime& ahora,
                          int maximo = MAXIMO_RESPALDOS);

// Respaldos automáticos presentes, del más viejo al más nuevo.
QStringList respaldos_ordenados();

// Borra todos menos los `maximo` más nuevos; los que no se pueden borrar se dejan.
void limpiar_respaldos_antiguos(int maximo = MAXIMO_RESPALDOS);

// true cuando toca recordar que se copien los respaldos fuera del equipo (y anota la fecha).
bool toca_avisar_del_respaldo_externo(Database& db, const std::optional<QDateTime>& ahora = std::nullopt);

// La copia recién hecha no pasó la revisión rápida: la base viva está dañada. La copia se borró y
// los respaldos buenos se quedan como estaban.
class ErrorRespaldoDanado : public ErrorValidacion {
 public:
  using ErrorValidacion::ErrorValidacion;
};

// PRAGMA quick_check del archivo, abierto solo para leer: nullopt si está sano (o si otra conexión
// lo tuvo ocupado todo el rato); si no, lo que encontró SQLite o por qué no se pudo abrir.
std::optional<QString> problema_de_integridad(const QString& ruta);

// Copia consistente (respaldo en línea de SQLite) de la base abierta en `origen` al archivo
// `destino`: se escribe con otro nombre junto al destino, se revisa con quick_check y se renombra
// solo si salió sana (si no, lanza ErrorRespaldoDanado).
// Rechaza copiar sobre el propio archivo abierto.
void copiar_base(Conexion& origen, const QString& destino);

// copiar_base para una copia que pide una persona (exportar, antes de importar o de borrar): antes
// borra de la carpeta del destino las copias ocultas a medias que dejó otra que se interrumpió.
void exportar_base(Conexion& origen, const QString& destino);

}  // namespace respaldos
}  // namespace bruvela
