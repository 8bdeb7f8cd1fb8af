/*
 * Finds out whether a newer version is published. The site address comes from the settings and is
 * joined to fixed routes, a catalogue already downloaded is parsed for one system's entry, and
 * version numbers are compared piece by piece. Nothing here uses the network. A bad catalogue is
 * reported through the result's error field.
 */
#include "nucleo/version.h"

#include <QStringDecoder>

#include "nucleo/database.h"
#include "nucleo/errores.h"

namespace bruvela::version {

QString sitio_del_fabricante(Database& db) {
  try {
    QString s = db.get_config(CLAVE_SITIO).trimmed();
    while (s.endsWith(QLatin1Char('/'))) s.chop(1);
    return s;
  } catch (const std::runtime_error& e) {
    // A setting that fails to be read counts as no site, which en_el_sitio then turns into an
    // empty address.
    anotar_falla(QStringLiteral("version"), e, QStringLiteral("Sin sitio del fabricante"));
    return {};
  }
}

QString en_el_sitio(const QString& sitio, const QString& ruta) {
  // Without this test an empty site would yield the bare route, which looks like an address but
  // leads nowhere.
  if (sitio.trimmed().isEmpty()) return {};
  QString s = sitio.trimmed();
  while (s.endsWith(QLatin1Char('/'))) s.chop(1);
  return s + ruta;
}

std::vector<long long> numeros(const QString& v) {
  std::vector<long long> r;
  for (const QString& pieza : v.split(QLatin1Char('.'))) {
    long long n = 0;
    bool hay = false;
    for (QChar c : pieza)
      if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) {
        hay = true;
        // Once n reaches 10^12 further digits are ignored, so it stays below 10^13 and cannot
        // overflow.
        if (n < 1000000000000LL) n = n * 10 + (c.unicode() - '0');
      }
    // A piece without digits still takes its place as 0, keeping later pieces aligned.
    r.push_back(hay ? n : 0);
  }
  return r;
}

bool hay_version_nueva(const QString& instalada, const QString& publicada) {
  if (publicada.isEmpty()) return false;
  auto a = numeros(instalada), b = numeros(publicada);
  for (std::size_t i = 0; i < a.size() && i < b.size(); ++i)
    if (a[i] != b[i]) return b[i] > a[i];
  return b.size() > a.size();
}

ResultadoVersion leer_catalogo(const QByteArray& cuerpo, const QString& id_sistema, const QString& url_descargas) {
  ResultadoVersion r;
  QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  // Assigning to a QString runs the decoding here; hasError() means something only afterwards.
  QString texto = utf8(cuerpo);
  if (utf8.hasError()) {
    r.error = ERROR_NO_SE_ENTIENDE;
    return r;
  }
  auto doc = leer_json(texto.toStdString());
  if (!doc) {
    r.error = ERROR_NO_SE_ENTIENDE;
    return r;
  }
  if (!doc->is_object() || !doc->contains("sistemas") || !(*doc)["sistemas"].is_array()) {
    r.error = ERROR_FORMATO;
    return r;
  }
  const std::string id = id_sistema.toStdString();
  for (const auto& e : (*doc)["sistemas"]) {
    // The type tests come before get, so only strings are read as such. The first entry with the
    // id wins.
    if (!e.is_object() || !e.contains("id") || !e["id"].is_string() || e["id"].get<std::string>() != id) continue;
    r.ok = true;
    auto texto_de = [&](const char* clave) -> QString {
      if (!e.contains(clave) || !e[clave].is_string()) return {};
      return QString::fromStdString(e[clave].get<std::string>());
    };
    r.version = texto_de("descargaVersion");
    r.url = texto_de("descargaUrl");
    // The entry is still ok without its own link or version; an empty version makes
    // hay_version_nueva answer false.
    if (r.url.isEmpty()) r.url = url_descargas;
    // Solo un número: cualquier otra cosa (una lista, un objeto) no es un tamaño y no se copia.
    if (e.contains("descargaTamanoMB") && e["descargaTamanoMB"].is_number()) r.peso_mb = e["descargaTamanoMB"];
    return r;
  }
  r.error = ERROR_NO_PUBLICADO;
  return r;
}

}  // namespace bruvela::version
