// Las páginas del riel que todavía no se construyen: cada una tiene aquí su lugar, quién la ve y su
// ayuda, y en su pantalla queda PantallaPendiente. Cuando una página llega, su archivo la anota con
// su fábrica y su renglón sale de aquí.

#include <vector>

#include "qt_ui/kit/registro_paginas_qt.h"

namespace bruvela {

namespace {

[[maybe_unused]] const QString ADMIN = QStringLiteral("admin");

[[maybe_unused]] EntradaPagina pendiente(const char* ident, const char* etiqueta, const char* grupo, int orden,
                                         std::optional<QString> permiso, const char* ayuda) {
  EntradaPagina e;
  e.ident = QString::fromUtf8(ident);
  e.etiqueta = QString::fromUtf8(etiqueta);
  e.grupo = QString::fromUtf8(grupo);
  e.orden = orden;
  e.permiso = std::move(permiso);
  e.ayuda = QString::fromUtf8(ayuda);
  return e;
}

const bool anotadas = [] {
  // Ya no queda ninguna; la lista se queda para la próxima página que falte.
  for (EntradaPagina e : std::vector<EntradaPagina>{})
    // La página de verdad gana aunque su archivo se haya anotado antes que este.
    if (!pagina_registrada(e.ident)) registrar_pagina(std::move(e));
  return true;
}();

}  // namespace

}  // namespace bruvela
