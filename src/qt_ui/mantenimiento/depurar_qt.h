#pragma once

// La limpieza de rutina: compactar el archivo, vaciar las carpetas de respaldos, tickets y reportes,
// y borrar la auditoría vieja.

#include <QDialog>
#include <QString>
#include <QStringList>

#include "qt_ui/mantenimiento/mantenimiento_qt.h"

class QLabel;

namespace bruvela {

class Database;

// Los archivos sueltos de una carpeta (sin subcarpetas); una carpeta que no existe no tiene ninguno.
struct ArchivosDeCarpeta {
  QString nombre;
  QStringList rutas;
  qint64 bytes = 0;
};
ArchivosDeCarpeta archivos_de(const QString& nombre, const QString& carpeta);

class DialogoDepurar : public QDialog {
  Q_OBJECT
 public:
  DialogoDepurar(QWidget* padre, Database& db, ObtenerUsuario empleado_getter = {});

  void optimizar();
  void vaciar_carpetas();
  void eliminar_auditoria();
  // Vuelve a leer las tres líneas.
  void llenar();

  QLabel* linea_base() const { return base_; }
  QLabel* linea_archivos() const { return archivos_; }
  QLabel* linea_auditoria() const { return auditoria_; }

 private:
  Database& db_;
  ObtenerUsuario empleado_getter_;
  QLabel* base_ = nullptr;
  QLabel* archivos_ = nullptr;
  QLabel* auditoria_ = nullptr;
};

}  // namespace bruvela
