#pragma once

// Apoyo de las pruebas del enlace: una base temporal con su propia carpeta de claves protegidas.

#include <QFile>
#include <QTemporaryDir>

#include <sys/stat.h>

#include "plataforma/proteccion_datos.h"
#include "soporte/base_temporal.h"

namespace bruvela::pruebas {

class BaseConClaves : public ::testing::Test {
 protected:
  void SetUp() override { plataforma::establecer_carpeta_claves(claves_.path()); }
  void TearDown() override { plataforma::establecer_carpeta_claves(QString()); }
  // Con el archivo de clave legible por otros, proteger un secreto falla.
  void estropear_proteccion(bool estropeada) {
    ::chmod(QFile::encodeName(claves_.filePath(QStringLiteral("clave_secretos"))).constData(),
            estropeada ? 0644 : 0600);
  }
  Database& db() { return base_.db(); }

  QTemporaryDir claves_;
  BaseTemporal base_;
};

}  // namespace bruvela::pruebas
