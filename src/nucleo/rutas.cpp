/*
 * Resolves the database, the lock file and the program's folders to paths under one base folder.
 * The base sits in a function-local static and paths are built on each call, so changing it
 * affects later calls but not strings already handed out.
 */
#include "nucleo/rutas.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace bruvela::rutas {

namespace {

QString& base_elegida() {
  static QString b;
  return b;
}

QString carpeta_del_ejecutable() {
  // applicationDirPath needs a live application object; before one exists, the base comes from the
  // process link or the current folder.
  if (QCoreApplication::instance()) return QCoreApplication::applicationDirPath();
#ifdef Q_OS_WIN
  return QDir::currentPath();
#else
  QFileInfo exe(QStringLiteral("/proc/self/exe"));
  QString destino = exe.symLinkTarget();
  return destino.isEmpty() ? QDir::currentPath() : QFileInfo(destino).absolutePath();
#endif
}

QString dentro(const char* nombre) { return QDir(BASE_DIR()).filePath(QString::fromUtf8(nombre)); }

}  // namespace

QString BASE_DIR() {
  // An empty base means not chosen yet; the first call fixes it.
  if (base_elegida().isEmpty()) base_elegida() = carpeta_del_ejecutable();
  return base_elegida();
}

void establecer_base(const QString& carpeta) { base_elegida() = QDir(carpeta).absolutePath(); }

QString DB_PATH() { return dentro("bruvela.db"); }
QString TICKETS_DIR() { return dentro("tickets"); }
QString REPORTES_DIR() { return dentro("reportes"); }
QString RESPALDOS_DIR() { return dentro("respaldos"); }
QString FACTURAS_DIR() { return dentro("facturas"); }
QString ICONOS_VENTANAS_DIR() { return dentro("iconos_ventanas"); }
QString LOCK_PATH() { return dentro("bruvela.lock"); }

}  // namespace bruvela::rutas
