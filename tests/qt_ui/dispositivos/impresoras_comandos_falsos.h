#pragma once

// `lp` y `lpstat` falsos: una carpeta propia pasa a ser el PATH (más /bin para el intérprete).

#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

#include "plataforma/impresion_sistema.h"

namespace bruvela::pruebas {

class ComandosDeImpresion {
 public:
  ComandosDeImpresion() : path_(qgetenv("PATH")), tmp_(qgetenv("TMPDIR")), limites_(plataforma::limites_impresion()) {
    qputenv("PATH", QFile::encodeName(dir_.path()) + ":/usr/bin:/bin");
    // Temporales propios: otras pruebas imprimen a la vez.
    qputenv("TMPDIR", QFile::encodeName(temporales_.path()));
    plataforma::establecer_limites_impresion({10000, 10000, 10000});
  }
  ~ComandosDeImpresion() {
    qputenv("PATH", path_);
    if (tmp_.isNull())
      qunsetenv("TMPDIR");
    else
      qputenv("TMPDIR", tmp_);
    plataforma::establecer_limites_impresion(limites_);
  }

  void poner(const QString& nombre, const QByteArray& cuerpo) {
    QFile f(dir_.filePath(nombre));
    f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    f.write("#!/bin/sh\n" + cuerpo + "\n");
    f.close();
    f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  }
  void quitar(const QString& nombre) { QFile::remove(dir_.filePath(nombre)); }

  // Un lpstat que lista esas impresoras.
  void lpstat_con(const QStringList& nombres) {
    QByteArray cuerpo;
    for (const QString& n : nombres) cuerpo += "echo 'printer " + n.toUtf8() + " is idle.  enabled since hoy'\n";
    poner(QStringLiteral("lpstat"), cuerpo + "exit 0");
  }
  // Un lp que anota sus argumentos (uno por renglón) y termina con `fin`.
  void lp_que_anota(const QByteArray& fin) {
    poner(QStringLiteral("lp"), "for a in \"$@\"; do echo \"$a\"; done > '" +
                                    QFile::encodeName(dir_.filePath(QStringLiteral("args"))) + "'\n" + fin);
  }
  QStringList argumentos_de_lp() const {
    QFile f(dir_.filePath(QStringLiteral("args")));
    if (!f.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
  }

 private:
  QTemporaryDir dir_;
  QTemporaryDir temporales_;
  QByteArray path_, tmp_;
  plataforma::LimitesImpresion limites_;
};

}  // namespace bruvela::pruebas
