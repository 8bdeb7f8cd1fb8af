// La Caja en el riel: la primera entrada, fuera de los grupos, para todos, con el color de la Caja.

#include "nucleo/database.h"
#include "qt_ui/caja/caja_qt.h"
#include "qt_ui/caja/checkout_qt.h"
#include "qt_ui/caja/devolucion_qt.h"
#include "qt_ui/caja/turno_qt.h"
#include "qt_ui/dispositivos/ticket_qt.h"
#include "qt_ui/kit/dialogos_qt.h"
#include "qt_ui/kit/estilos_qt.h"
#include "qt_ui/kit/registro_paginas_qt.h"

namespace bruvela {

namespace {

// Builds the till page and plugs the dialogs into its puertas, so TabVentas reaches shifts, cuts,
// charging, returns and tickets through these callables rather than calling them itself.
QWidget* pagina_caja(const ContextoPagina& ctx) {
  // Copied out of ctx because the lambda outlives this call; capturing ctx by reference would
  // leave it dangling. An empty std::function throws when called, hence the check inside.
  // pintar_turno below follows the same pattern.
  auto contadores = ctx.actualizar_contadores;
  auto* caja = new TabVentas(ctx.db, ctx.empleado_opcional(), ctx.oscuro, [contadores](std::optional<std::int64_t>) {
    if (contadores) contadores();
  });
  caja->puertas.abrir_turno = [](QWidget* padre, Database& db, const std::optional<QString>& usuario) {
    return abrir_turno(padre, db, usuario);
  };
  // The shift row handed over here is ignored on purpose of the signature only: hacer_corte asks
  // the database for the open shift again, so the cut starts from what is stored at that moment.
  caja->puertas.corte_de_caja = [](QWidget* padre, Database& db, const Fila&) { return hacer_corte(padre, db); };
  caja->puertas.cobrar = cobrar_carrito;
  caja->puertas.devolucion = abrir_devoluciones;
  caja->puertas.ver_ticket = [](QWidget* padre, Database& db, const VentaConDetalle& venta) {
    DialogoTicket d(padre, db, venta);
    ejecutar(d);
  };
  auto pintar_turno = ctx.pintar_turno;
  caja->puertas.pintar_turno = [pintar_turno] {
    if (pintar_turno) pintar_turno();
  };
  return caja;
}

const RegistroDePagina registro{{
    .ident = QStringLiteral("ventas"),
    .etiqueta = QStringLiteral("🛒 Caja"),
    .grupo = QString(),
    .orden = 0,
    .permiso = std::nullopt,
    .ayuda = QStringLiteral("Cobrar: se busca el producto, se arma el ticket y se cierra la venta con su método de "
                            "pago y su cambio."),
    .fabrica = pagina_caja,
    .colores =
        [](Database& db) {
          return std::pair<QString, QString>{color_de_la_caja(db), TEXTO_VENTAS};
        },
}};

}  // namespace

}  // namespace bruvela
