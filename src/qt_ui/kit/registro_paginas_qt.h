#pragma once

// El registro de páginas: cada página anota en su propio archivo su identificador, su lugar en el
// riel, quién la ve y cómo se construye. La ventana principal arma el riel y la pila solo desde aquí.

#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include <QString>

#include "nucleo/registros.h"

class QWidget;

namespace bruvela {

class Database;
namespace movil {
class ServidorMovil;
}

// Con qué se construye cada página: nunca la ventana, solo lo que la página necesita de ella.
struct ContextoPagina {
  Database& db;
  std::function<QString()> empleado_getter;  // el `usuario` que el almacén anota como actor
  bool oscuro = false;
  bool es_admin = false;
  PermisosCajero permisos;  // los del cajero; a un administrador no se le consultan
  // Algo del catálogo cambió: las páginas que ofrecen existencias vuelven a buscar.
  std::function<void()> al_cambiar_catalogo;
  // Vuelve a leer los contadores de la barra superior.
  std::function<void()> actualizar_contadores;
  // Vuelve a pintar el botón de turno de la barra superior.
  std::function<void()> pintar_turno;
  // El único servidor del teléfono, el de la ventana (la página lo comparte: puede vivir más que ella).
  std::shared_ptr<movil::ServidorMovil> servidor_movil;

  // Un administrador puede todo; un cajero, lo que su mapa diga.
  bool puede(const QString& permiso) const;
  // El mismo `empleado_getter` en la forma de las páginas de lista: sin getter, nadie.
  std::function<std::optional<QString>()> empleado_opcional() const;
};

using FabricaPagina = std::function<QWidget*(const ContextoPagina&)>;

// Un grupo del riel (título con su icono y el color de sus botones).
struct GrupoRail {
  QString ident, titulo, icono, color;
};

// Los cuatro grupos, en su orden.
const std::vector<GrupoRail>& GRUPOS();

struct EntradaPagina {
  QString ident;
  QString etiqueta;  // el texto del botón del riel, con su emoji al frente
  // El identificador de uno de GRUPOS(); vacío: una entrada fija, arriba de los grupos (la Caja).
  QString grupo;
  // Lugar dentro de su grupo (o entre las fijas): de menor a mayor.
  int orden = 0;
  std::optional<QString> permiso;  // nullopt: todos; "admin": solo administradores; otro: ese permiso
  QString ayuda;                   // el tooltip del botón con el riel desplegado
  // Nula: la página todavía no existe y en su lugar queda PantallaPendiente.
  FabricaPagina fabrica;
  // Fondo y texto del botón de una entrada fija; las de un grupo llevan el color del grupo.
  std::function<std::pair<QString, QString>(Database&)> colores;
};

// Anota una página; una segunda con el mismo identificador reemplaza a la primera.
void registrar_pagina(EntradaPagina entrada);
// Quita una página del registro y la devuelve (nada si no estaba).
std::optional<EntradaPagina> quitar_pagina(const QString& ident);
// La entrada de un identificador, o nada.
const EntradaPagina* pagina_registrada(const QString& ident);
// Todas en el orden del riel: las fijas primero, luego cada grupo en el orden de GRUPOS().
std::vector<const EntradaPagina*> paginas_en_orden();

bool puede_ver(const std::optional<QString>& permiso, bool es_admin, const PermisosCajero& permisos);

// Para anotar una página desde su archivo con una variable estática:
//   const RegistroDePagina registro{{.ident = ..., .fabrica = ...}};
// bruvela_qt_ui se enlaza entera, así que estas variables nunca se quedan fuera.
struct RegistroDePagina {
  explicit RegistroDePagina(EntradaPagina entrada) { registrar_pagina(std::move(entrada)); }
};

}  // namespace bruvela
