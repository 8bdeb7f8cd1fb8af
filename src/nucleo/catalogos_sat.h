#pragma once

// Los catálogos del SAT que se ofrecen al capturar datos fiscales: regímenes y usos de CFDI.
// Los comparten el formulario del cliente, la factura y los datos del negocio.

#include <optional>
#include <vector>

#include <QString>

namespace bruvela {

struct ClaveSat {
  QString clave;
  QString nombre;
};

// En el orden en que se ofrecen.
const std::vector<ClaveSat>& REGIMENES_FISCALES();
const std::vector<ClaveSat>& USOS_CFDI();

// "601 - General de Ley Personas Morales".
QString texto_clave_sat(const ClaveSat& entrada);
// La entrada de esa clave en la tabla, o nada (una clave vieja o mal escrita no está).
std::optional<ClaveSat> buscar_clave_sat(const std::vector<ClaveSat>& tabla, const QString& clave);

}  // namespace bruvela
