// wincrypt.h define X509_NAME y otros nombres de OpenSSL como macros: entra antes que OpenSSL (también
// antes que el propio encabezado, que lo incluye), y OpenSSL las quita al entrar. Aquí aún no hay
// Q_OS_WIN: ningún encabezado de Qt entró todavía.
#ifdef _WIN32
#include <windows.h>

#include <wincrypt.h>
#endif

#include "plataforma/certificados.h"

#include <openssl/x509.h>
#include <openssl/x509_vfy.h>

#include <QtGlobal>

namespace bruvela::plataforma {

#ifdef Q_OS_WIN

bool cargar_raices_del_sistema(X509_STORE* almacen) {
  HCERTSTORE sistema = CertOpenSystemStoreW(0, L"ROOT");
  if (!sistema) return false;
  int cargados = 0;
  // Cada vuelta suelta el certificado anterior; al terminar no queda ninguno tomado.
  for (PCCERT_CONTEXT c = CertEnumCertificatesInStore(sistema, nullptr); c;
       c = CertEnumCertificatesInStore(sistema, c)) {
    if ((c->dwCertEncodingType & X509_ASN_ENCODING) == 0) continue;
    const unsigned char* der = c->pbCertEncoded;
    X509* x = d2i_X509(nullptr, &der, static_cast<long>(c->cbCertEncoded));
    // Uno que OpenSSL no lee no echa a perder los demás.
    if (!x) continue;
    if (X509_STORE_add_cert(almacen, x) == 1) ++cargados;
    X509_free(x);
  }
  CertCloseStore(sistema, 0);
  return cargados > 0;
}

#else

bool cargar_raices_del_sistema(X509_STORE* almacen) { return X509_STORE_set_default_paths(almacen) == 1; }

#endif

}  // namespace bruvela::plataforma
