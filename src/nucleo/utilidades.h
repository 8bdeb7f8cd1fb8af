#pragma once

#include <optional>
#include <utility>

#include <QDateTime>
#include <QString>
#include <QStringList>

namespace bruvela {

// Horas de entrega: 07:00 a 21:30 cada media hora.
const QStringList& HORAS_ENTREGA();
inline const QString HORA_ENTREGA_POR_OMISION = QStringLiteral("18:00");

const QStringList& DIAS_EN_PALABRAS();   // "lunes" … "domingo"
const QStringList& MESES_EN_PALABRAS();  // "enero" … "diciembre"

QString unir_fecha_hora(const QString& fecha, const QString& hora);
std::pair<QString, QString> separar_fecha_hora(const QString& valor);

// Horas desde `ahora` hasta el momento de entrega (negativas si ya venció); sin hora cuenta
// como las 23:59 de ese día; nullopt si no hay fecha o no se lee.
std::optional<double> horas_para_entrega(const QString& fecha_hora, const QDateTime& ahora);

struct TextoFaltan {
  QString texto;
  QString color;
  bool operator==(const TextoFaltan&) const = default;
};
TextoFaltan texto_faltan(const QString& fecha_hora, const QDateTime& ahora);

// ("martes 25 de agosto", "18:00")
std::pair<QString, QString> fecha_en_palabras(const QString& fecha_hora);

// "10%", "7.5%"; sin valor o 0 da "0%".
QString formato_descuento(std::optional<double> valor);

// Los atajos viejos se guardaban como el identificador de la página, sin "tab:".
QString normalizar_destino_atajo(const QString& destino);

bool nombre_tiene_al_menos_3_palabras(const QString& nombre);
// Tecla aceptable en un nombre de persona: letras (con acento), espacio, guion y apóstrofo.
bool es_caracter_de_nombre(QChar c);

// Quita acentos y diacríticos (descomposición canónica sin marcas Mn).
QString sin_acentos(const QString& texto);

// La forma en que se comparan las búsquedas de texto: sin acentos ni mayúsculas, pero la "ñ" sigue
// siendo "ñ" ("Jabón", "JABÓN" y "jabon" dan "jabon"; "Peña" da "peña", no "pena").
QString plegar_busqueda(const QString& texto);

}  // namespace bruvela
