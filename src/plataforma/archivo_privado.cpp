#include "plataforma/archivo_privado.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#ifndef Q_OS_WIN
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace bruvela::plataforma {

void crear_archivo_privado(const QString& ruta) {
#ifdef Q_OS_WIN
  Q_UNUSED(ruta);
#else
  // Las bases en memoria y las direcciones URI de SQLite no son archivos que crear.
  if (ruta.isEmpty() || ruta.startsWith(QLatin1Char(':')) || ruta.startsWith(QLatin1String("file:"))) return;
  // O_EXCL: una base que ya existe conserva los permisos que le dio su dueño.
  const int fd = ::open(QFile::encodeName(ruta).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd >= 0) ::close(fd);
#endif
}

QString que_es_si_no_es_archivo(const QString& ruta) {
  const QString nombre = QDir::toNativeSeparators(ruta);
#ifndef Q_OS_WIN
  // stat y no QFileInfo: hay que distinguir una tubería de un dispositivo sin abrirla (abrir una
  // tubería sin nadie del otro lado se queda esperando para siempre).
  struct stat st {};
  if (::stat(QFile::encodeName(ruta).constData(), &st) != 0) return {};
  if (S_ISREG(st.st_mode)) return {};
  if (S_ISDIR(st.st_mode)) return QStringLiteral("«%1» es una carpeta, no un archivo de base de datos.").arg(nombre);
  if (S_ISFIFO(st.st_mode))
    return QStringLiteral("«%1» es una tubería (FIFO), no un archivo de base de datos.").arg(nombre);
  if (S_ISSOCK(st.st_mode)) return QStringLiteral("«%1» es un socket, no un archivo de base de datos.").arg(nombre);
  return QStringLiteral("«%1» es un dispositivo, no un archivo de base de datos.").arg(nombre);
#else
  const QFileInfo info(ruta);
  if (!info.exists() || info.isFile()) return {};
  if (info.isDir()) return QStringLiteral("«%1» es una carpeta, no un archivo de base de datos.").arg(nombre);
  return QStringLiteral("«%1» no es un archivo común de base de datos.").arg(nombre);
#endif
}

}  // namespace bruvela::plataforma
