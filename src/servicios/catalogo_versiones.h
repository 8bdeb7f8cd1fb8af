#pragma once

#include "nucleo/version.h"

namespace bruvela::version {

// Pide el catálogo de versiones al sitio y busca este sistema. Nunca lanza; bloquea a lo más
// unos ESPERA_MAXIMA segundos: llamar fuera del hilo de la interfaz. Un sitio vacío da un
// error de conexión sin salir a la red.
ResultadoVersion consultar_ultima_version(const QString& url_catalogo, const QString& id_sistema = ID_SISTEMA,
                                          const QString& url_descargas = QString());

}  // namespace bruvela::version
