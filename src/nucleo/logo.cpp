#include "nucleo/logo.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <stdexcept>

#include "nucleo/database.h"
#include "nucleo/errores.h"
#include "nucleo/rutas.h"

namespace bruvela {

const QStringList& EXTENSIONES_LOGO() {
  static const QStringList e{QStringLiteral(".png"), QStringLiteral(".jpg"), QStringLiteral(".jpeg"),
                             QStringLiteral(".gif"), QStringLiteral(".bmp"), QStringLiteral(".webp")};
  return e;
}

namespace {
QString carpeta_o_base(const QString& carpeta) { return carpeta.isEmpty() ? rutas::BASE_DIR() : carpeta; }
}  // namespace

QString guardar_logo(const QString& ruta_origen, const QString& carpeta) {
  QDir dir(carpeta_o_base(carpeta));
  QString nombre_origen = QFileInfo(ruta_origen).fileName();
  qsizetype punto = nombre_origen.lastIndexOf(QLatin1Char('.'));
  QString ext = punto >= 0 ? nombre_origen.mid(punto).toLower() : QString();
  // Windows quita los puntos y espacios del final de un nombre: "logo.ico." sería "logo.ico".
  while (!ext.isEmpty() && (ext.endsWith(QLatin1Char('.')) || ext.endsWith(QLatin1Char(' ')))) ext.chop(1);
  QString nombre = QStringLiteral("logo") + ext;
  // El ícono del programa no es un logo: nunca se escribe encima de él.
  if (ext == QLatin1String(".ico")) nombre = QStringLiteral("logo_negocio.ico");
  QString destino = dir.filePath(nombre);

  bool mismo = QFileInfo::exists(destino) &&
               QFileInfo(ruta_origen).canonicalFilePath() == QFileInfo(destino).canonicalFilePath();
  if (!mismo) {
    QFile origen(ruta_origen);
    if (!origen.open(QIODevice::ReadOnly)) throw std::runtime_error(origen.errorString().toStdString());
    // Se copia a un temporal y se renombra encima: el logo anterior no se pierde si algo falla.
    QSaveFile salida(destino);
    if (!salida.open(QIODevice::WriteOnly)) throw std::runtime_error(salida.errorString().toStdString());
    while (!origen.atEnd()) {
      QByteArray trozo = origen.read(1 << 16);
      if (trozo.isEmpty() && origen.error() != QFile::NoError)
        throw std::runtime_error(origen.errorString().toStdString());
      if (salida.write(trozo) != trozo.size()) throw std::runtime_error(salida.errorString().toStdString());
    }
    if (!salida.commit()) throw std::runtime_error(salida.errorString().toStdString());
  }
  for (const QString& e : EXTENSIONES_LOGO()) {
    QString otro = QStringLiteral("logo") + e;
    if (otro != nombre) QFile::remove(dir.filePath(otro));
  }
  return nombre;
}

std::optional<QString> ruta_del_logo(Database& db, const QString& carpeta) {
  QDir dir(carpeta_o_base(carpeta));
  QString guardado;
  try {
    guardado = db.get_config(CLAVE_LOGO).trimmed();
  } catch (const std::runtime_error& e) {
    anotar_falla(QStringLiteral("logo"), e, QStringLiteral("Logo del programa"));
    guardado.clear();
  }
  if (!guardado.isEmpty()) {
    QString ruta = dir.filePath(guardado);  // una ruta absoluta vieja se respeta tal cual
    if (QFileInfo(ruta).isFile()) return ruta;
  }
  for (const QString& e : EXTENSIONES_LOGO()) {
    QString ruta = dir.filePath(QStringLiteral("logo") + e);
    if (QFileInfo(ruta).isFile()) return ruta;
  }
  return std::nullopt;
}

}  // namespace bruvela
