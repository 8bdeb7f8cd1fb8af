#pragma once

// Los métodos de pago tal como se guardan en `ventas.metodo_pago`, y cómo se muestran.
// Las pantallas muestran la etiqueta y guardan el método.

#include <optional>

#include <QString>
#include <QStringList>

namespace bruvela {

inline const QString METODO_EFECTIVO = QStringLiteral("Efectivo");
inline const QString METODO_TARJETA = QStringLiteral("Tarjeta");
inline const QString METODO_TRANSFERENCIA = QStringLiteral("Transferencia");
// Una orden de lavado se guarda como "Apartado" y se muestra como "Orden de lavado".
inline const QString METODO_PEDIDO = QStringLiteral("Apartado");
inline const QString ETIQUETA_PEDIDO = QStringLiteral("Orden de lavado");
inline const QString ETIQUETA_PEDIDO_PLURAL = QStringLiteral("Órdenes de lavado");

// Los que se cobran completos, en el orden en que el cobro los ofrece.
inline const QStringList METODOS_PAGO{METODO_EFECTIVO, METODO_TARJETA, METODO_TRANSFERENCIA};
// Los que pueden dejar saldo pendiente.
inline const QStringList METODOS_PAGO_SALDO_PENDIENTE{METODO_PEDIDO};
// Lo cobrado así no entra al cajón.
inline const QStringList METODOS_FUERA_DEL_CAJON{METODO_TARJETA, METODO_TRANSFERENCIA};

// "Orden de lavado" para "Apartado"; cualquier otro valor igual (nullopt sigue nullopt).
QString etiqueta_metodo_pago(const QString& valor);
std::optional<QString> etiqueta_metodo_pago(const std::optional<QString>& valor);
// Lo contrario: sin esto una orden se guardaría con su etiqueta y no saldría en ninguna lista.
QString metodo_pago_guardado(const QString& etiqueta);

}  // namespace bruvela
