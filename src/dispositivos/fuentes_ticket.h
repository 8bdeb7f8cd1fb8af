#pragma once

// Las familias de letra que el ticket ofrece y de dónde sale cada una: el archivo de Windows
// si está, si no una letra instalada de métricas compatibles, y al final la letra incluida en
// el programa.

#include <QFont>
#include <QString>
#include <QStringList>
#include <vector>

namespace bruvela {

struct FamiliaTicket {
  QString familia;
  QString archivo;  // nombre del archivo en la carpeta de letras de Windows
  QString archivo_negrita;
};

// En el orden de la lista del diálogo de ajustes del ticket.
const std::vector<FamiliaTicket>& FUENTES_TICKET_DISPONIBLES();
// Carpeta de letras de Windows (%WINDIR%\Fonts).
QString WINDOWS_FONTS_DIR();
// Familia de la letra incluida en el programa, la que se usa si no se encuentra ningún archivo.
QString familia_incluida();

// La letra de una familia del ticket (una desconocida cuenta como Courier New), del tamaño en
// pixeles dado. Necesita una QGuiApplication.
QFont fuente_ticket(const QString& familia, bool negrita, int pixeles);

// Carpetas donde se buscan los archivos de letra; una lista vacía vuelve a las del sistema.
void establecer_carpetas_fuentes_ticket(const QStringList& carpetas);

}  // namespace bruvela
