/*
 * Turns optional texts and dates into SQL values and conditions, so that queries can append a
 * period filter and join its values in the same order as their marks.
 */
#include "nucleo/database/comun.h"

#include <QDate>

#include "nucleo/database.h"
#include "nucleo/reloj.h"

namespace bruvela {

// Blank text becomes null even when recortar is false; that flag only decides whether kept text is
// trimmed.
std::optional<QString> nulo_si_vacio(const std::optional<QString>& texto, bool recortar) {
  if (!texto || texto->trimmed().isEmpty()) return std::nullopt;
  return recortar ? texto->trimmed() : *texto;
}

FiltroPeriodo filtro_periodo(std::string_view columna, const std::optional<QString>& inicio,
                             const std::optional<QString>& fin) {
  FiltroPeriodo f;
  const std::string col(columna);
  if (auto desde = Database::solo_fecha(inicio)) {
    f.sql += " AND " + col + " >= ?";
    f.valores.emplace_back(*desde);
  }
  if (auto hasta = Database::solo_fecha(fin)) {
    // Todo momento del último día empieza con su fecha y queda antes de la del día siguiente.
    const QDate dia = QDate::fromString(*hasta, QStringLiteral("yyyy-MM-dd"));
    // A limit of 2024-01-31 becomes < 2024-02-01. If the date does not parse, '~' sorts after
    // digits and keeps that prefix included.
    f.sql += " AND " + col + " < ?";
    f.valores.emplace_back(dia.isValid() ? texto_fecha(dia.addDays(1)) : *hasta + QLatin1Char('~'));
  }
  return f;
}

std::vector<Valor> unir(std::vector<Valor> a, const std::vector<Valor>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

}  // namespace bruvela
