/*
 * Keeps page entries in one map keyed by identifier and works out their order and who may see
 * them. Static variables in other files fill the map, and lookups lend out pointers into it
 * instead of copies. Such a pointer survives later registrations, because map nodes stay in place,
 * but not the removal of its own entry.
 */
#include "qt_ui/kit/registro_paginas_qt.h"

#include <algorithm>
#include <map>

namespace bruvela {

namespace {

// Se hace al primer uso: las páginas se anotan desde variables estáticas de otros archivos.
std::map<QString, EntradaPagina>& registro() {
  static std::map<QString, EntradaPagina> r;
  return r;
}

}  // namespace

bool ContextoPagina::puede(const QString& permiso) const {
  if (es_admin) return true;
  auto it = permisos.find(permiso);
  return it != permisos.end() && it->second;
}

// The lambda copies the getter, so it can outlive this context. An empty getter yields nullopt
// instead of being called.
std::function<std::optional<QString>()> ContextoPagina::empleado_opcional() const {
  return [getter = empleado_getter]() -> std::optional<QString> {
    return getter ? std::optional<QString>(getter()) : std::nullopt;
  };
}

const std::vector<GrupoRail>& GRUPOS() {
  static const std::vector<GrupoRail> g{
      {QStringLiteral("catalogo"), QStringLiteral("Catálogo"), QStringLiteral("📦"), QStringLiteral("#1565c0")},
      {QStringLiteral("personas"), QStringLiteral("Personas"), QStringLiteral("👥"), QStringLiteral("#00897b")},
      {QStringLiteral("cobros"), QStringLiteral("Cobros y servicios"), QStringLiteral("💳"), QStringLiteral("#6a4c93")},
      {QStringLiteral("administracion"), QStringLiteral("Administración"), QStringLiteral("📊"),
       QStringLiteral("#8d6e63")},
  };
  return g;
}

void registrar_pagina(EntradaPagina entrada) {
  // The key is copied out first because entrada is moved from in the same call.
  const QString ident = entrada.ident;
  registro().insert_or_assign(ident, std::move(entrada));
}

std::optional<EntradaPagina> quitar_pagina(const QString& ident) {
  auto it = registro().find(ident);
  if (it == registro().end()) return std::nullopt;
  EntradaPagina e = std::move(it->second);
  registro().erase(it);
  return e;
}

const EntradaPagina* pagina_registrada(const QString& ident) {
  auto it = registro().find(ident);
  return it == registro().end() ? nullptr : &it->second;
}

std::vector<const EntradaPagina*> paginas_en_orden() {
  // Ranks a group by its position in GRUPOS(): an empty group gives -1, "catalogo" gives 0, and an
  // unknown one gives 4, after the known groups.
  auto lugar_del_grupo = [](const QString& grupo) -> int {
    if (grupo.isEmpty()) return -1;
    const auto& g = GRUPOS();
    for (std::size_t i = 0; i < g.size(); ++i)
      if (g[i].ident == grupo) return static_cast<int>(i);
    return static_cast<int>(g.size());
  };
  std::vector<const EntradaPagina*> r;
  for (const auto& [ident, e] : registro()) r.push_back(&e);
  std::stable_sort(r.begin(), r.end(), [&](const EntradaPagina* a, const EntradaPagina* b) {
    const int ga = lugar_del_grupo(a->grupo), gb = lugar_del_grupo(b->grupo);
    if (ga != gb) return ga < gb;
    if (a->orden != b->orden) return a->orden < b->orden;
    // Identifiers break the remaining ties, so the order doesn't depend on which file registered
    // first.
    return a->ident < b->ident;
  });
  return r;
}

bool puede_ver(const std::optional<QString>& permiso, bool es_admin, const PermisosCajero& permisos) {
  if (!permiso || es_admin) return true;
  // Rejected before the map is consulted, so a cashier's map holding an "admin" key grants
  // nothing. A permission absent from the map counts as denied.
  if (*permiso == QLatin1String("admin")) return false;
  auto it = permisos.find(*permiso);
  return it != permisos.end() && it->second;
}

}  // namespace bruvela
