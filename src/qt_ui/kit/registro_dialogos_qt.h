#pragma once

// El registro de diálogos del menú: cada diálogo que el menú abre se anota en su propio archivo con
// un identificador fijo. El menú arma sus entradas en su orden y abre cada una desde aquí, así que no
// necesita conocer cada diálogo.

#include <functional>
#include <utility>

#include <QString>
#include <QStringList>

class QWidget;

namespace bruvela {

class Database;

// Con qué se abre un diálogo del menú: la ventana como padre, el almacén y quién está en la caja.
struct ContextoDialogo {
  QWidget* padre = nullptr;
  Database& db;
  std::function<QString()> empleado_getter;
  // Lo que la ventana suelta antes de que se cierre la base (sus relojes, el servidor del teléfono):
  // lo llama quien va a reemplazar el archivo.
  std::function<void()> antes_de_cerrar_base = {};
};

// Abre el diálogo (modal) y devuelve su `guardado`: true cuando guardó algo.
using AbridorDialogo = std::function<bool(const ContextoDialogo&)>;

// Anota un diálogo; un segundo con el mismo identificador reemplaza al primero.
void registrar_dialogo(const QString& ident, AbridorDialogo abrir);
// El abridor de un identificador, o nulo si nadie lo anotó.
const AbridorDialogo* dialogo_registrado(const QString& ident);
// Los identificadores anotados, en orden alfabético.
QStringList dialogos_registrados();

// Para anotar un diálogo desde su archivo con una variable estática:
//   const RegistroDeDialogo registro{"correo", [](const ContextoDialogo& ctx) { ... }};
struct RegistroDeDialogo {
  RegistroDeDialogo(const QString& ident, AbridorDialogo abrir) { registrar_dialogo(ident, std::move(abrir)); }
};

}  // namespace bruvela
