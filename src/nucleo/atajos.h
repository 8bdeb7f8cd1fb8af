#pragma once

// Las teclas de función guardadas en `atajos_teclado`: un objeto JSON de la tecla ("F1" a "F12") a la
// página que abre ("tab:" y su identificador). Lo lee la ventana al armar sus atajos y lo escribe el
// diálogo de atajos: los dos pasan por aquí para entenderlo igual.

#include <map>
#include <optional>
#include <utility>
#include <vector>

#include <QString>
#include <QStringList>

namespace bruvela::atajos {

// "F1" … "F12", en orden numérico.
const QStringList& TECLAS();

// Lo guardado, miembro por miembro y tal como viene (tecla, destino). Vacío sin nada guardado, y
// también cuando no se entiende: un texto que no es un objeto JSON, o algún destino que no es texto.
std::vector<std::pair<QString, QString>> leer(const QString& valor);

// La página a la que lleva un destino: "tab:clientes" y el viejo "clientes" a secas dan "clientes";
// "accion:…" (u otro prefijo) no lleva a ninguna.
std::optional<QString> pagina_de(const QString& destino);

// El texto para guardar: solo las doce teclas, de F1 a F12, como lo escribe json.dumps (", " tras cada
// coma y ": " tras cada dos puntos, lo que no es ASCII escapado); sin ninguna, "{}".
QString escribir(const std::map<QString, QString>& asignados);

}  // namespace bruvela::atajos
