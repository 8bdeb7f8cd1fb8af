/*
 * Makes a throwaway certificate and its private key in memory and hands both back as PEM text,
 * without touching the disk. A fresh P-256 key goes into a new certificate, which gets its names
 * and extensions and is then signed with that same key. Signing has to stay after every change to
 * the certificate, because the signature covers all of its fields.
 */
#include "certificado_prueba.h"

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <memory>
#include <stdexcept>

namespace bruvela::pruebas {

namespace {

std::string de_bio(BIO* b) {
  char* datos = nullptr;
  // The bytes still belong to the BIO, so they are copied by length before the caller frees it.
  long n = BIO_get_mem_data(b, &datos);
  return std::string(datos, static_cast<std::size_t>(n));
}

void extension(X509* cert, int nid, const char* valor) {
  X509V3_CTX ctx;
  X509V3_set_ctx_nodb(&ctx);
  X509V3_set_ctx(&ctx, cert, cert, nullptr, nullptr, 0);
  X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, valor);
  if (!ext || X509_add_ext(cert, ext, -1) != 1) throw std::runtime_error("extensión de certificado");
  // X509_add_ext stores its own copy, so this one must be freed here.
  X509_EXTENSION_free(ext);
}

}  // namespace

ServidorHttp::Tls hacer_certificado(const std::string& nombres) {
  std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> clave(EVP_EC_gen("P-256"), EVP_PKEY_free);
  std::unique_ptr<X509, decltype(&X509_free)> cert(X509_new(), X509_free);
  if (!clave || !cert) throw std::runtime_error("no se pudo crear el certificado");
  // X.509 counts versions from zero: 2 means v3, the one that admits extensions.
  X509_set_version(cert.get(), 2);
  ASN1_INTEGER_set(X509_get_serialNumber(cert.get()), 1);
  X509_gmtime_adj(X509_getm_notBefore(cert.get()), -60);
  X509_gmtime_adj(X509_getm_notAfter(cert.get()), 3600);
  X509_set_pubkey(cert.get(), clave.get());
  X509_NAME* nombre = X509_get_subject_name(cert.get());
  X509_NAME_add_entry_by_txt(nombre, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("Prueba Bruvela"), -1,
                             -1, 0);
  X509_set_issuer_name(cert.get(), nombre);
  // Marked as a CA so that the same PEM can also serve as the trust file of a client.
  extension(cert.get(), NID_basic_constraints, "critical,CA:TRUE");
  extension(cert.get(), NID_subject_alt_name, nombres.c_str());
  if (X509_sign(cert.get(), clave.get(), EVP_sha256()) == 0) throw std::runtime_error("no se pudo firmar");

  std::unique_ptr<BIO, decltype(&BIO_free)> bc(BIO_new(BIO_s_mem()), BIO_free);
  std::unique_ptr<BIO, decltype(&BIO_free)> bk(BIO_new(BIO_s_mem()), BIO_free);
  PEM_write_bio_X509(bc.get(), cert.get());
  PEM_write_bio_PrivateKey(bk.get(), clave.get(), nullptr, nullptr, 0, nullptr, nullptr);
  return {de_bio(bc.get()), de_bio(bk.get())};
}

}  // namespace bruvela::pruebas
