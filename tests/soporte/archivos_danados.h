#pragma once

#include <QString>

namespace bruvela::pruebas {

// Llena la auditoría de `db_ruta` con filas suficientes para ocupar varias páginas propias.
void llenar_auditoria(const QString& db_ruta, int filas = 400);
// Escribe basura sobre la última página del archivo (una hoja de la auditoría tras llenar_auditoria):
// el archivo sigue abriendo, pero quick_check lo ve dañado.
void danar_ultima_pagina(const QString& db_ruta);

}  // namespace bruvela::pruebas
