// Los ajustes de la terminal de cobro y la bitácora de cobros que abre el menú, anotados en su registro.

#include "qt_ui/cobros/cobros_terminal_qt.h"
#include "qt_ui/cobros/terminal_qt.h"
#include "qt_ui/kit/dialogos_qt.h"
#include "qt_ui/kit/registro_dialogos_qt.h"

namespace bruvela {

namespace {

const RegistroDeDialogo terminal{QStringLiteral("terminal"), [](const ContextoDialogo& ctx) {
                                   DialogoTerminal d(ctx.padre, ctx.db);
                                   ejecutar(d);
                                   return d.guardado;
                                 }};

const RegistroDeDialogo cobros_terminal{QStringLiteral("cobros_terminal"), [](const ContextoDialogo& ctx) {
                                          DialogoCobrosTerminal d(ctx.padre, ctx.db);
                                          ejecutar(d);
                                          return false;
                                        }};

}  // namespace

}  // namespace bruvela
