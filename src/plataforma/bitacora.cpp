/*
 * Appends dated one-line records to a log file in the user's data folder and keeps one older file
 * when it grows too large. One mutex covers the folder, the size limit and the writing, so threads
 * neither mix lines nor rotate at once. Public functions take the lock and then call the
 * _sin_candado helpers, which expect it to be held.
 */
#include "plataforma/bitacora.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <mutex>

namespace bruvela::plataforma {

namespace {

std::mutex& candado() {
  static std::mutex m;
  return m;
}

// Protegidos por candado().
QString& carpeta_elegida() {
  static QString c;
  return c;
}
qint64& tamano_elegido() {
  static qint64 t = 0;
  return t;
}

// Call with candado() held. Code already holding it must use this and not carpeta_bitacora(),
// because std::mutex is not recursive and would block on itself.
QString carpeta_sin_candado() {
  if (!carpeta_elegida().isEmpty()) return carpeta_elegida();
#ifdef Q_OS_WIN
  // La carpeta de datos por usuario (%LOCALAPPDATA%).
  return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation))
      .filePath(QStringLiteral("bruvela"));
#else
  QString datos = qEnvironmentVariable("XDG_DATA_HOME");
  if (datos.isEmpty()) datos = QDir::home().filePath(QStringLiteral(".local/share"));
  return QDir(datos).filePath(QStringLiteral("bruvela"));
#endif
}

QString ruta_sin_candado() { return QDir(carpeta_sin_candado()).filePath(QStringLiteral("bruvela.log")); }

QString en_un_renglon(QString texto) {
  // The pair goes first; otherwise "\r\n" would leave two separators instead of one.
  texto.replace(QStringLiteral("\r\n"), QStringLiteral(" | "));
  texto.replace(QLatin1Char('\n'), QStringLiteral(" | "));
  texto.replace(QLatin1Char('\r'), QStringLiteral(" | "));
  return texto;
}

}  // namespace

void anotar(const QString& origen, const QString& texto) noexcept {
  // An exception leaving a noexcept function ends the program, so everything that may throw, even
  // building the line, stays inside.
  try {
    // arg receives the three values at once, so a "%1" inside the text is kept and not filled in.
    const QByteArray renglon = QStringLiteral("%1 [%2] %3\n")
                                   .arg(QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")),
                                        en_un_renglon(origen), en_un_renglon(texto))
                                   .toUtf8();
    std::lock_guard l(candado());
    const QString carpeta = carpeta_sin_candado();
    if (!QDir().mkpath(carpeta)) return;
    const QString ruta = ruta_sin_candado();
    const qint64 maximo = tamano_elegido() > 0 ? tamano_elegido() : TAMANO_MAXIMO_BITACORA;
    const QFileInfo info(ruta);
    // The new line counts before it is written: with a limit of 1048576, a file of 1048500 bytes
    // and a line of 100 rotate first. A line longer than the limit is still written whole.
    if (info.exists() && info.size() + renglon.size() > maximo) {
      const QString vieja = ruta + QStringLiteral(".1");
      // QFile::rename does not overwrite, so the previous .1 has to go first.
      QFile::remove(vieja);
      QFile::rename(ruta, vieja);
    }
    QFile f(ruta);
    // Solo su dueño la lee: lleva nombres de clientes y rutas.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Append, QFileDevice::ReadOwner | QFileDevice::WriteOwner)) return;
    f.write(renglon);
  } catch (...) {
    // Anotar es lo último que se hace con una falla: si tampoco se puede, se pierde el renglón.
  }
}

QString carpeta_bitacora() {
  std::lock_guard l(candado());
  return carpeta_sin_candado();
}

QString ruta_bitacora() {
  std::lock_guard l(candado());
  return ruta_sin_candado();
}

void establecer_carpeta_bitacora(const QString& carpeta) {
  std::lock_guard l(candado());
  carpeta_elegida() = carpeta;
}

void establecer_tamano_maximo_bitacora(qint64 bytes) {
  std::lock_guard l(candado());
  // Zero or less brings back TAMANO_MAXIMO_BITACORA, since anotar only honours positive sizes.
  tamano_elegido() = bytes;
}

}  // namespace bruvela::plataforma
