#pragma once

// El vocabulario de la bandeja del teléfono que comparten su marco y sus aplicadores.

#include <QString>

namespace bruvela::movil {

// Lo que quedó de cada operación, tal como se guarda en `movil_operaciones.resultado` y se contesta.
inline const QString APLICADA = QStringLiteral("aplicada");
inline const QString CON_AVISO = QStringLiteral("con_aviso");
inline const QString RECHAZADA = QStringLiteral("rechazada");
inline const QString INVALIDA = QStringLiteral("invalida");
inline const QString EN_ESPERA = QStringLiteral("en_espera");

inline const QString MENSAJE_SIN_TURNO = QStringLiteral(
    "No hay turno de caja abierto en la computadora: la venta espera en el teléfono y entra en cuanto abran la "
    "caja.");
inline const QString MENSAJE_PEDIDO_SIN_TURNO = QStringLiteral(
    "No hay turno de caja abierto en la computadora: la orden espera en el teléfono y entra en cuanto abran la "
    "caja.");
inline const QString MENSAJE_PEDIDO_SIN_LLEGAR = QStringLiteral(
    "La orden todavía no llega a la computadora (espera a que abran la caja): esto entra en cuanto llegue.");

}  // namespace bruvela::movil
