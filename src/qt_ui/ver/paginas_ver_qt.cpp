/*
 * Draws the "about us" page and the compatibility page as single images and hands each one to a
 * report preview dialog along with a suggested PDF name. The image is finished before the dialog
 * exists, so a drawing failure leaves no half-built window. The menu reaches both through the
 * registrations at the end.
 */
#include "qt_ui/ver/paginas_ver_qt.h"

#include <stdexcept>

#include "nucleo/errores.h"
#include "qt_ui/kit/dialogos_qt.h"
#include "qt_ui/kit/registro_dialogos_qt.h"
#include "qt_ui/reportes/reporte_salida_qt.h"
#include "reportes/compatibilidad.h"
#include "reportes/paginas_ver.h"

namespace bruvela {

std::unique_ptr<DialogoReporte> abrir_nosotros(QWidget* padre, Database& db) {
  const QImage pagina = generar_nosotros_imagen(NOSOTROS(), nombre_negocio(db));
  return std::make_unique<DialogoReporte>(padre, db, pagina, QStringLiteral("nosotros.pdf"), false);
}

std::unique_ptr<DialogoReporte> abrir_compatibilidad(QWidget* padre, Database& db) {
  const QImage pagina = generar_compatibilidad_imagen(nombre_negocio(db), diagnostico_equipo());
  return std::make_unique<DialogoReporte>(padre, db, pagina, QStringLiteral("compatibilidad.pdf"), false);
}

namespace {

// Takes the opener as a plain function pointer so that both pages share the same error handling. A
// runtime_error from drawing or from the dialog becomes a message over the parent window.
bool abrir_pagina(const ContextoDialogo& ctx, std::unique_ptr<DialogoReporte> (*abrir)(QWidget*, Database&)) {
  try {
    auto d = abrir(ctx.padre, ctx.db);
    ejecutar(*d);
  } catch (const std::runtime_error& e) {
    showerror(QStringLiteral("No se pudo armar el reporte"), mensaje_de(e), ctx.padre);
  }
  return false;
}

const RegistroDeDialogo registro_nosotros{QStringLiteral("nosotros"),
                                          [](const ContextoDialogo& ctx) { return abrir_pagina(ctx, abrir_nosotros); }};
const RegistroDeDialogo registro_compatibilidad{QStringLiteral("compatibilidad"), [](const ContextoDialogo& ctx) {
                                                  return abrir_pagina(ctx, abrir_compatibilidad);
                                                }};

}  // namespace

}  // namespace bruvela
