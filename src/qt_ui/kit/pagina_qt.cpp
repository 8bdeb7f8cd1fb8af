/*
 * Turns a positive count of waiting sales into a notice whose callback captures this, so the
 * notice must not be resolved after the page is destroyed.
 */
#include "qt_ui/kit/pagina_qt.h"

namespace bruvela {

std::optional<PendienteDePagina> PaginaCaja::pendiente() {
  if (cuantas_en_espera() <= 0) return std::nullopt;
  return PendienteDePagina{
      QStringLiteral("Ventas en espera"),
      QStringLiteral("Hay una venta pendiente. Finalízala o elimínala antes de cerrar el sistema."),
      QStringLiteral("Hay una venta pendiente. Finalízala o elimínala antes de cambiar de usuario."),
      [this] { ver_en_espera(); }};
}

}  // namespace bruvela
