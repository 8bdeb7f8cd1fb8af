#pragma once

// Lo que comparten las pruebas del mantenimiento: la carpeta del programa en la de la base temporal
// (ahí van los respaldos, tickets y reportes) y la lectura de un archivo entero.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "nucleo/database.h"
#include "nucleo/rutas.h"
#include "soporte/base_temporal.h"

namespace bruvela::pruebas {

class ConCarpetaDelPrograma : public ::testing::Test {
 protected:
  BaseTemporal base;
  QString base_anterior;
  void SetUp() override {
    base_anterior = rutas::BASE_DIR();
    rutas::establecer_base(base.carpeta());
  }
  void TearDown() override { rutas::establecer_base(base_anterior); }
};

inline QByteArray contenido(const QString& ruta) {
  QFile f(ruta);
  if (!f.open(QIODevice::ReadOnly)) return {};
  return f.readAll();
}

inline void escribir(const QString& ruta, const QByteArray& datos) {
  QFile f(ruta);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << ruta.toStdString();
  f.write(datos);
}

// Los nombres de la carpeta (también los ocultos), ordenados.
inline QStringList nombres_en(const QString& carpeta) {
  return QDir(carpeta).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

}  // namespace bruvela::pruebas
