/*
 * Prepares damaged SQLite files: one function adds bulk to a database, the other overwrites its
 * last page in place, leaving the header intact.
 */
#include "soporte/archivos_danados.h"

#include <QFile>
#include <stdexcept>

#include "nucleo/conexion.h"

namespace bruvela::pruebas {

void llenar_auditoria(const QString& db_ruta, int filas) {
  Conexion c(db_ruta);
  c.comenzar();
  for (int i = 0; i < filas; ++i)
    c.ejecutar("INSERT INTO auditoria (fecha, accion, detalle) VALUES ('2026-01-01 00:00:00', 'PRUEBA', ?)",
               {QString(200, QLatin1Char('a' + i % 26))});
  c.commit();
}

void danar_ultima_pagina(const QString& db_ruta) {
  QFile f(db_ruta);
  if (!f.open(QIODevice::ReadWrite)) throw std::runtime_error("no abre el archivo a dañar");
  const QByteArray cabecera = f.read(100);
  // The page size is big-endian at offset 16: bytes 0x10 0x00 give 4096. The value 1 stands for
  // 65536, which does not fit in two bytes.
  int pagina = (static_cast<unsigned char>(cabecera[16]) << 8) | static_cast<unsigned char>(cabecera[17]);
  if (pagina == 1) pagina = 65536;
  if (f.size() < 3 * pagina) throw std::runtime_error("archivo demasiado chico para dañar una hoja");
  f.seek(f.size() - pagina);
  f.write(QByteArray(pagina, '\xA5'));
}

}  // namespace bruvela::pruebas
