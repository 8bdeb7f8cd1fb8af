#pragma once

// Los ajustes de los servicios de fuera (terminal, facturación, correo) como los lee quien cobra:
// un objeto JSON guardado en `config`, con sus secretos ya en claro.

#include <initializer_list>

#include <QString>
#include <QStringList>

#include "nucleo/json.h"

namespace bruvela {

class Database;

inline const QString PROVEEDOR_MERCADOPAGO = QStringLiteral("mercadopago");
inline const QString PROVEEDOR_STRIPE = QStringLiteral("stripe");

// Los campos de `config_terminal` que se guardan protegidos.
inline const QStringList CAMPOS_CIFRADOS_TERMINAL{QStringLiteral("mp_access_token"),
                                                  QStringLiteral("stripe_secret_key")};

// El objeto guardado como JSON en `clave`; vacío si no hay, no se lee o no es un objeto. Cada campo
// de `campos_cifrados` con valor vuelve en claro (uno viejo guardado en claro vuelve igual).
Json leer_config(const Database& db, const QString& clave, const QStringList& campos_cifrados = {});

// Guarda `config` como JSON en `clave` con cada campo de `campos_cifrados` protegido. Si un
// secreto no se puede proteger lanza ErrorProteccion y no guarda nada.
void guardar_config(Database& db, const QString& clave, Json config, const QStringList& campos_cifrados = {});

// Un texto del objeto: el valor si es texto, si no vacío.
QString texto_de_config(const Json& config, const char* campo);

// El proveedor elegido: "stripe", o "mercadopago" para cualquier otro valor o ninguno.
QString proveedor_de(const Json& config);

// Si el proveedor elegido tiene todo lo que necesita para cobrar.
bool terminal_configurada(const Json& config);

// `config_terminal` con el token y la clave en claro.
Json cargar_config_terminal(const Database& db);

// El estado de un cobro de la bitácora como lo lee el cajero: "cancelado_por_usuario" es
// "Cancelado por el cajero"; el motivo de un lector que falló va tras "Rechazado: ".
QString texto_estado_cobro(const QString& estado);

}  // namespace bruvela
