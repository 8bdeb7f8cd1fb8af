#pragma once

#include <openssl/types.h>

// Los certificados raíz en los que confía el sistema, para revisar el de un servidor con OpenSSL.
// En Windows, los del almacén "ROOT" del sistema (OpenSSL no sabe leerlo y allí no trae ninguno);
// en los demás sistemas, los lugares de siempre de OpenSSL (que respetan SSL_CERT_FILE y SSL_CERT_DIR).
namespace bruvela::plataforma {

// Pone esas raíces en `almacen`; false si no se pudo leer ninguna.
bool cargar_raices_del_sistema(X509_STORE* almacen);

}  // namespace bruvela::plataforma
