#pragma once

#include <functional>

#include <QDateTime>
#include <QString>

namespace bruvela {

// Hora local "de pared" (sin zona): las pruebas la fijan.
using Reloj = std::function<QDateTime()>;

Reloj reloj_del_sistema();
// Reloj que siempre da el mismo momento ("2026-08-25 18:00:00").
Reloj reloj_fijo(const QString& momento);

// "%Y-%m-%d %H:%M:%S"
QString texto_momento(const QDateTime& t);
// "%Y-%m-%d"
QString texto_fecha(const QDate& d);
// Lee "%Y-%m-%d %H:%M:%S", "%Y-%m-%d %H:%M" o "%Y-%m-%d" (00:00); inválido si no se puede.
QDateTime leer_momento(const QString& texto);

}  // namespace bruvela
