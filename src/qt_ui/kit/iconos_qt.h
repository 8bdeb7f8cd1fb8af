#pragma once

#include <QIcon>
#include <QString>

class QWidget;

namespace bruvela {

// El emoji dibujado al centro de un lienzo transparente de 128 × 128; se dibuja una vez por emoji.
QIcon icono_para_emoji(const QString& emoji);
// Pone ese ícono a la ventana; si algo falla, la ventana abre sin ícono.
void poner_icono_ventana(QWidget* ventana, const QString& emoji);

}  // namespace bruvela
