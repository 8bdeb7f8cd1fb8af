/*
 * Maps a database path to its lock file and takes or releases that lock through one process-wide
 * Candado. tomar reports the outcome, adquirir reduces it to yes or no, and soltar acts on the
 * same object.
 */
#include "nucleo/instancia.h"

#include <QFileInfo>

#include "plataforma/candado.h"

namespace bruvela::instancia {

namespace {
plataforma::Candado& candado() {
  static plataforma::Candado c;
  return c;
}
}  // namespace

QString ruta_del_candado(const QString& ruta_db) {
  QFileInfo info(ruta_db);
  QString nombre = info.fileName();
  // Los puntos al principio del nombre no marcan extensión (".bruvela" no tiene).
  qsizetype inicio = 0;
  while (inicio < nombre.size() && nombre[inicio] == QLatin1Char('.')) ++inicio;
  // Only a dot after the leading ones starts an extension: "datos.db" gives "datos.lock", while
  // ".bruvela" has its last dot at 0, before inicio 1, and gives ".bruvela.lock".
  qsizetype punto = nombre.lastIndexOf(QLatin1Char('.'));
  QString base = punto >= inicio ? nombre.left(punto) : nombre;
  QString carpeta = ruta_db.left(ruta_db.size() - nombre.size());
  return carpeta + base + QStringLiteral(".lock");
}

Acceso tomar(const QString& ruta_db) {
  switch (candado().tomar(ruta_del_candado(ruta_db))) {
    case plataforma::ResultadoCandado::ocupado:
      return Acceso::ya_abierto;
    case plataforma::ResultadoCandado::sin_permiso:
      return Acceso::sin_permiso;
    default:
      return Acceso::propio;
  }
}

bool adquirir(const QString& ruta_db) { return tomar(ruta_db) == Acceso::propio; }

void soltar() { candado().soltar(); }

}  // namespace bruvela::instancia
