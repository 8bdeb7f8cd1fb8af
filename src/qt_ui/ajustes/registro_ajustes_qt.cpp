// Los diálogos de ajustes que abre el menú, anotados en su registro.

#include <optional>

#include "qt_ui/ajustes/apariencia_qt.h"
#include "qt_ui/ajustes/color_qt.h"
#include "qt_ui/ajustes/negocio_qt.h"
#include "qt_ui/ajustes/permisos_qt.h"
#include "qt_ui/kit/dialogos_qt.h"
#include "qt_ui/kit/registro_dialogos_qt.h"

namespace bruvela {

namespace {

// Nothing else here uses this constant: building it at start-up is what ties the key to the
// function. The dialog lives on the stack, so its result has to be read after it closes and before
// the function returns.
const RegistroDeDialogo negocio{QStringLiteral("negocio"), [](const ContextoDialogo& ctx) {
                                  DialogoInfoNegocio d(ctx.padre, ctx.db);
                                  ejecutar(d);
                                  return d.guardado;
                                }};

const RegistroDeDialogo permisos{QStringLiteral("permisos"), [](const ContextoDialogo& ctx) {
                                   const auto getter = ctx.empleado_getter;
                                   // The wrapper itself is never an empty function, so the
                                   // dialog's own check for a missing getter can't catch this
                                   // case; the test has to be made in here.
                                   DialogoPermisosCajero d(ctx.padre, ctx.db, [getter]() -> std::optional<QString> {
                                     if (!getter) return std::nullopt;
                                     return getter();
                                   });
                                   ejecutar(d);
                                   return d.guardado;
                                 }};

// The key is the text by which the dialog is asked for, so it must match the one used by the
// caller.
const RegistroDeDialogo color{QStringLiteral("color"), [](const ContextoDialogo& ctx) {
                                DialogoColorSistema d(ctx.padre, ctx.db);
                                ejecutar(d);
                                return d.guardado;
                              }};

// Returns false when the user leaves without saving.
const RegistroDeDialogo apariencia{QStringLiteral("apariencia"), [](const ContextoDialogo& ctx) {
                                     DialogoApariencia d(ctx.padre, ctx.db);
                                     ejecutar(d);
                                     return d.guardado;
                                   }};

}  // namespace

}  // namespace bruvela
