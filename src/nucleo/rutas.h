#pragma once

#include <QString>

namespace bruvela::rutas {

// Carpeta del programa (la del ejecutable) y lo que vive dentro de ella.
QString BASE_DIR();
QString DB_PATH();
QString TICKETS_DIR();
QString REPORTES_DIR();
QString RESPALDOS_DIR();
QString FACTURAS_DIR();
QString ICONOS_VENTANAS_DIR();
QString LOCK_PATH();

// Para pruebas y herramientas: otra carpeta base.
void establecer_base(const QString& carpeta);

}  // namespace bruvela::rutas
