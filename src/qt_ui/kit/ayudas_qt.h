#pragma once

// Ayuda de una línea para los botones cuyo propósito no se adivina por su texto.

#include <optional>
#include <utility>
#include <vector>

#include <QString>

class QAbstractButton;
class QWidget;

namespace bruvela {

// Texto normalizado del botón → ayuda.
const std::vector<std::pair<QString, QString>>& AYUDAS_BOTONES();

// "💳 Por cobrar (2)" → "por cobrar": sin contadores, emoji ni signos; acentos intactos.
QString normalizar_texto_boton(const QString& texto);
std::optional<QString> ayuda_de(const QString& texto);

// Pone la ayuda del botón (según su texto) como tooltip; sin ayuda, no pone nada.
void poner_ayuda(QAbstractButton* boton);
// Tooltip mostrado siempre como texto llano: puede llevar nombres o mensajes de fuera.
void poner_tooltip(QWidget* widget, const QString& texto);
QString tooltip_llano(const QString& texto);

}  // namespace bruvela
