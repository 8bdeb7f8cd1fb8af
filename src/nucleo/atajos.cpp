/*
 * Turns the saved shortcut text into key and destination pairs, and back. leer keeps whatever keys
 * it finds, while escribir writes just those in TECLAS, so a round trip drops the others.
 */
#include "nucleo/atajos.h"

#include "nucleo/json.h"

namespace bruvela::atajos {

const QStringList& TECLAS() {
  static const QStringList t = [] {
    QStringList r;
    for (int i = 1; i <= 12; ++i) r << QStringLiteral("F%1").arg(i);
    return r;
  }();
  return t;
}

std::vector<std::pair<QString, QString>> leer(const QString& valor) {
  if (valor.trimmed().isEmpty()) return {};
  const auto json = leer_json(valor.toStdString());
  if (!json || !json->is_object()) return {};
  std::vector<std::pair<QString, QString>> r;
  for (const auto& [tecla, destino] : json->items()) {
    if (!destino.is_string()) return {};
    r.emplace_back(QString::fromStdString(tecla), QString::fromStdString(destino.get<std::string>()));
  }
  return r;
}

std::optional<QString> pagina_de(const QString& destino) {
  const qsizetype dos_puntos = destino.indexOf(QLatin1Char(':'));
  if (dos_puntos < 0) return destino;
  // Just the first colon splits: "tab:a:b" gives "a:b", and "tab:" gives an empty page rather than
  // nullopt.
  if (destino.left(dos_puntos) != QLatin1String("tab")) return std::nullopt;
  return destino.mid(dos_puntos + 1);
}

QString escribir(const std::map<QString, QString>& asignados) {
  Json objeto = Json::object();
  // Keys are inserted in TECLAS order; walking the map would put F10 before F2.
  for (const QString& tecla : TECLAS())
    if (auto it = asignados.find(tecla); it != asignados.end()) objeto[tecla.toStdString()] = it->second.toStdString();
  return QString::fromStdString(escribir_json(objeto));
}

}  // namespace bruvela::atajos
