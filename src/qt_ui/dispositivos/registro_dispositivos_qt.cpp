// Los diálogos del ticket, las impresoras y la báscula que abre el menú, anotados en su registro.

#include "qt_ui/dispositivos/bascula_qt.h"
#include "qt_ui/dispositivos/impresoras_qt.h"
#include "qt_ui/dispositivos/ticket_config_qt.h"
#include "qt_ui/kit/dialogos_qt.h"
#include "qt_ui/kit/registro_dialogos_qt.h"

namespace bruvela {

namespace {

const RegistroDeDialogo ticket{QStringLiteral("ticket"), [](const ContextoDialogo& ctx) {
                                 DialogoConfigTicket d(ctx.padre, ctx.db);
                                 ejecutar(d);
                                 return d.guardado;
                               }};

// Las impresoras y la báscula se guardan dentro de su diálogo: después no hay nada que repintar.
const RegistroDeDialogo impresoras{QStringLiteral("impresoras"), [](const ContextoDialogo& ctx) {
                                     DialogoImpresoras d(ctx.padre, ctx.db);
                                     ejecutar(d);
                                     return false;
                                   }};

const RegistroDeDialogo bascula{QStringLiteral("bascula"), [](const ContextoDialogo& ctx) {
                                  DialogoBascula d(ctx.padre, ctx.db);
                                  ejecutar(d);
                                  return false;
                                }};

}  // namespace

}  // namespace bruvela
