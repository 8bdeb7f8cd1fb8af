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
  qsizetype punto = nombre.lastIndexOf(QLatin1Char('.'));
  QString base = punto >= inicio ? nombre.left(punto) : nombre;
  QString carpeta = ruta_db.left(ruta_db.size() - nombre.size());
  return carpeta + base + QStringLiteral(".lock");
}

bool adquirir(const QString& ruta_db) {
  return candado().tomar(ruta_del_candado(ruta_db)) != plataforma::ResultadoCandado::ocupado;
}

void soltar() { candado().soltar(); }

}  // namespace bruvela::instancia
