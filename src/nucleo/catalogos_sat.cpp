/*
 * Holds two fixed tables of SAT codes with their names, plus helpers that format an entry for
 * display and find one by its code.
 */
#include "nucleo/catalogos_sat.h"

namespace bruvela {

const std::vector<ClaveSat>& REGIMENES_FISCALES() {
  // Built on the first call and kept until the program ends, so callers share one table and may
  // hold on to the returned reference; simultaneous first calls still build it once.
  static const std::vector<ClaveSat> tabla{
      {QStringLiteral("601"), QStringLiteral("General de Ley Personas Morales")},
      {QStringLiteral("603"), QStringLiteral("Personas Morales con Fines no Lucrativos")},
      {QStringLiteral("606"), QStringLiteral("Arrendamiento")},
      {QStringLiteral("608"), QStringLiteral("Demás ingresos")},
      {QStringLiteral("612"), QStringLiteral("Personas Físicas con Actividades Empresariales y Profesionales")},
      {QStringLiteral("616"), QStringLiteral("Sin obligaciones fiscales")},
      {QStringLiteral("621"), QStringLiteral("Incorporación Fiscal")},
      {QStringLiteral("625"),
       QStringLiteral("Régimen de las Actividades Empresariales con ingresos a través de Plataformas Tecnológicas")},
      {QStringLiteral("626"), QStringLiteral("Régimen Simplificado de Confianza (RESICO)")},
  };
  return tabla;
}

const std::vector<ClaveSat>& USOS_CFDI() {
  static const std::vector<ClaveSat> tabla{
      {QStringLiteral("G01"), QStringLiteral("Adquisición de mercancías")},
      {QStringLiteral("G03"), QStringLiteral("Gastos en general")},
      {QStringLiteral("D01"), QStringLiteral("Honorarios médicos, dentales y gastos hospitalarios")},
      {QStringLiteral("S01"), QStringLiteral("Sin efectos fiscales")},
      {QStringLiteral("CP01"), QStringLiteral("Pagos")},
  };
  return tabla;
}

QString texto_clave_sat(const ClaveSat& entrada) { return entrada.clave + QStringLiteral(" - ") + entrada.nombre; }

// Codes are compared exactly, so "g03" or "G03 " finds nothing. The result is a copy of the entry,
// independent of the table passed in.
std::optional<ClaveSat> buscar_clave_sat(const std::vector<ClaveSat>& tabla, const QString& clave) {
  for (const ClaveSat& e : tabla)
    if (e.clave == clave) return e;
  return std::nullopt;
}

}  // namespace bruvela
