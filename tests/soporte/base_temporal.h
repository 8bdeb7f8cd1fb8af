#pragma once

#include <functional>
#include <memory>
#include <string>

#include <QTemporaryDir>

#include "nucleo/database.h"

namespace bruvela::pruebas {

// Un archivo de base nuevo en una carpeta temporal, con el reloj fijo en `ahora`.
class BaseTemporal {
 public:
  explicit BaseTemporal(const QString& ahora = QStringLiteral("2026-08-25 18:00:00"));
  Database& db() { return *db_; }
  Database* operator->() { return db_.get(); }
  const QString& ruta() const { return ruta_; }
  QString carpeta() const { return dir_.path(); }
  // Mueve el reloj de la base (y de las que se abran después con abrir_otra()).
  void fijar_hora(const QString& ahora);
  // Una segunda conexión al mismo archivo, con el mismo reloj.
  std::unique_ptr<Database> abrir_otra() const;
  // Cierra y vuelve a abrir el archivo.
  void reabrir();

 private:
  QTemporaryDir dir_;
  QString ruta_;
  QString ahora_;
  std::unique_ptr<Database> db_;
};

// Raíz del repositorio (para pruebas que revisan el código fuente) y la carpeta de datos de las
// pruebas dentro de él (tests/datos): nada que una prueba lea queda fuera del repositorio.
QString raiz_fuentes();
QString carpeta_datos();

// El mensaje de la ErrorValidacion que lanza `f`, o "(sin error)" si no lanza.
QString error_de(const std::function<void()>& f);
inline std::string mensaje_validacion(const std::function<void()>& f) { return error_de(f).toStdString(); }

// Cuenta filas de una tabla de la lista compilada del esquema.
long long contar_filas(Database& db, const char* tabla);

}  // namespace bruvela::pruebas
