#pragma once

// Los textos de las páginas del menú Ver, en un solo lugar para que todas las pantallas digan lo
// mismo: quiénes somos, los consejos y los lineamientos. Cada consejo cuenta una regla de verdad
// del sistema; si una regla cambia, su consejo cambia con ella.

#include <vector>

#include <QString>
#include <QStringList>

namespace bruvela {

struct TextosNosotros {
  QString marca;
  QString subtitulo_marca;
  QStringList parrafos;
  QString mision_titulo;
  QString mision_texto;
  QString cierre;
};

// Un consejo o un lineamiento: una tarjeta.
struct Tarjeta {
  QString titulo;
  QString icono;  // una clave de ICONOS_CONSEJOS()
  QString texto;
};

const TextosNosotros& NOSOTROS();
const std::vector<Tarjeta>& CONSEJOS_SISTEMA();
const std::vector<Tarjeta>& LINEAMIENTOS_SISTEMA();
// Las trece claves de ícono que se saben dibujar.
const QStringList& ICONOS_CONSEJOS();

}  // namespace bruvela
