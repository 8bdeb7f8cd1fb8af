// Lo que piden las herramientas de mantenimiento: el archivo abierto, los datos de ejemplo que
// quedan y cuántas facturas timbradas hay.

#include <sqlite3.h>

#include <QFile>
#include <algorithm>

#include "nucleo/database.h"
#include "nucleo/esquema.h"
#include "nucleo/rutas.h"

namespace bruvela {

QString Database::ruta_archivo() const {
  if (!conn_->abierta()) throw ErrorBaseCerrada();
  const char* archivo = sqlite3_db_filename(conn_->crudo(), "main");
  if (archivo && *archivo) return QFile::decodeName(archivo);
  return rutas::DB_PATH();
}

std::vector<ConteoTabla> Database::contar_ejemplo() {
  // Los nombres salen del esquema compilado, nunca del archivo; las columnas se preguntan enlazadas.
  std::vector<QString> tablas;
  for (const char* t : esquema::tablas()) {
    bool ejemplo = false, activo = false;
    for (const Fila& f : conn_->consultar("SELECT name FROM pragma_table_info(?)", {QString::fromLatin1(t)})) {
      ejemplo = ejemplo || f.texto("name") == QLatin1String("es_ejemplo");
      activo = activo || f.texto("name") == QLatin1String("activo");
    }
    if (ejemplo && activo) tablas.push_back(QString::fromLatin1(t));
  }
  std::sort(tablas.begin(), tablas.end());
  LecturaConsistente lectura(*conn_);
  std::vector<ConteoTabla> r;
  for (const QString& t : tablas)
    r.push_back(
        {t,
         conn_->escalar("SELECT COUNT(*) FROM " + t.toStdString() + " WHERE es_ejemplo = 1 AND activo = 1").entero()});
  return r;
}

long long Database::contar_cfdis_timbrados() {
  return conn_->escalar("SELECT COUNT(*) FROM cfdis WHERE estado = 'timbrada'").entero();
}

}  // namespace bruvela
