#pragma once

// El ticket de una venta dibujado como imagen; para una orden de lavado, el talón con el que
// el cliente recoge.

#include <QFont>
#include <QImage>
#include <QRect>
#include <QString>
#include <QStringList>
#include <optional>
#include <utility>
#include <vector>

#include "nucleo/fila.h"
#include "nucleo/json.h"
#include "nucleo/registros.h"

namespace bruvela {

// (etiqueta del diálogo, ancho en pixeles)
const std::vector<std::pair<QString, int>>& ANCHOS_PAPEL_TICKET();
const std::vector<int>& ESCALAS_CONTENIDO_TICKET();  // por ciento
// (valor guardado, etiqueta del diálogo)
const std::vector<std::pair<QString, QString>>& POSICIONES_CAMPO_EXTRA();

struct CampoExtra {
  QString texto;
  QString posicion;  // "arriba" o "final"
  bool operator==(const CampoExtra&) const = default;
};

// Los renglones fijos del negocio que de verdad se imprimen, en su orden guardado.
std::vector<CampoExtra> campos_extra_activos(const Json& campos_extra);

// La imagen cortada justo debajo de su último renglón con tinta, con `respiro` pixeles de blanco.
QImage recortar_al_contenido(const QImage& img, int respiro = 2);

// Los renglones del talón de una orden de lavado para `ancho` caracteres; vacío sin fecha de entrega.
QStringList lineas_de_entrega(const Fila& venta, int ancho = 40);
bool ya_se_entrego(const Fila& venta);

// Un trazo del ticket: el logo, un texto o una raya, con la caja que ocupa en el lienzo.
struct TrazoTicket {
  enum class Tipo { Logo, Texto, Regla };
  Tipo tipo = Tipo::Texto;
  QString texto;
  QFont fuente;
  QRect caja;
  QImage logo;
};

// El acomodo completo: el lienzo sale de la misma pasada que coloca cada trazo.
struct DisenoTicket {
  int ancho = 0;
  int alto = 0;
  std::vector<TrazoTicket> trazos;
  // Los textos de cada renglón, unidos por " | " cuando comparten renglón, de arriba abajo.
  QStringList renglones() const;
};

DisenoTicket disenar_ticket(const QString& nombre_farmacia, const Fila& venta, const std::vector<Fila>& detalle,
                            const Json& config, const std::optional<QString>& logo_path = std::nullopt);

// RGB, fondo blanco, tinta negra, ya recortado. std::runtime_error si no se pudo dibujar.
QImage generar_ticket_imagen(const QString& nombre_farmacia, const Fila& venta, const std::vector<Fila>& detalle,
                             const Json& config, const std::optional<QString>& logo_path = std::nullopt);
QImage generar_ticket_imagen(const QString& nombre_farmacia, const VentaConDetalle& venta, const Json& config,
                             const std::optional<QString>& logo_path = std::nullopt);

}  // namespace bruvela
