/*
 * Translates between the stored payment method and its on-screen label; only the order pair
 * changes, and other text passes through as is.
 */
#include "nucleo/metodos_pago.h"

namespace bruvela {

QString etiqueta_metodo_pago(const QString& valor) { return valor == METODO_PEDIDO ? ETIQUETA_PEDIDO : valor; }

std::optional<QString> etiqueta_metodo_pago(const std::optional<QString>& valor) {
  if (!valor) return std::nullopt;
  return etiqueta_metodo_pago(*valor);
}

QString metodo_pago_guardado(const QString& etiqueta) { return etiqueta == ETIQUETA_PEDIDO ? METODO_PEDIDO : etiqueta; }

}  // namespace bruvela
