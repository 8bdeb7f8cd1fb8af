#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "certificado_prueba.h"
#include "proveedor_falso.h"
#include "servicios/terminal_mercadopago.h"
#include "servicios/terminal_stripe.h"
#include "soporte/esperar.h"

using namespace bruvela;
using pruebas::ProveedorFalso;

namespace {

// Returns an empty path if the file cannot be opened. The file lives inside `dir`, so `dir` must
// outlive any call that reads it; the QFile destructor flushes the text on return.
QString guardar(const QTemporaryDir& dir, const std::string& pem) {
  QString ruta = dir.filePath(QStringLiteral("ca.pem"));
  QFile f(ruta);
  if (!f.open(QIODevice::WriteOnly)) return {};
  f.write(pem.data(), static_cast<qint64>(pem.size()));
  return ruta;
}

}  // namespace

// El certificado se verifica siempre, también el nombre del servidor: sin confianza no sale nada.
TEST(TerminalTls, CertificadoYNombreDelServidor) {
  struct Caso {
    const char* nombre;
    std::string nombres_del_certificado;
    bool con_ca;  // confiar en el certificado de prueba
    bool ok;
    QString error;
  };
  const Caso casos[] = {
      {"confiable", "IP:127.0.0.1", true, true, {}},
      {"de otro servidor", "DNS:otro.ejemplo.mx", true, false,
       "No se pudo conectar con Mercado Pago: el certificado que presentó 127.0.0.1 es de otro servidor"},
      {"sin confianza", "IP:127.0.0.1", false, false,
       "No se pudo conectar con Mercado Pago: el certificado de 127.0.0.1 no es de confianza"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nombre);
    QTemporaryDir dir;
    auto tls = pruebas::hacer_certificado(c.nombres_del_certificado);
    ProveedorFalso proveedor({}, tls);
    proveedor.contestar(200, R"({"id": "ORD1", "status": "processed"})");
    auto destino = proveedor.destino();
    ASSERT_TRUE(destino.url_base.startsWith("https://127.0.0.1:"));
    if (c.con_ca) destino.archivo_ca = guardar(dir, tls.certificado_pem);
    auto r = mercadopago::Cliente(destino).consultar_cobro(QStringLiteral("TEST-secreto"), QStringLiteral("ORD1"));
    EXPECT_EQ(r.ok, c.ok);
    if (c.ok) {
      EXPECT_EQ(r.respuesta["status"], "processed");
      ASSERT_EQ(proveedor.cuantas(), 1u);
      EXPECT_EQ(proveedor.ultima().cabecera("Authorization"), "Bearer TEST-secreto");
    } else {
      EXPECT_EQ(r.error().toStdString(), c.error.toStdString());
      EXPECT_EQ(proveedor.cuantas(), 0u);  // el token no llegó a salir
      auto& s = proveedor.servidor();
      // The server's thread counts the dropped connection in its own time, so this waits for it.
      // It may end as a failed handshake or as a connection without a request, hence the sum.
      EXPECT_TRUE(pruebas::esperar([&] { return s.saludos_fallidos() + s.sin_peticion() == 1; }));
    }
  }
}

// The certificate is handed over as trusted, so only the wrong server name can cause the refusal.
// No reply is queued because no request should arrive.
TEST(TerminalTls, StripeTambienVerifica) {
  QTemporaryDir dir;
  auto tls = pruebas::hacer_certificado("DNS:otro.ejemplo.mx");
  ProveedorFalso proveedor("/v1", tls);
  auto destino = proveedor.destino();
  destino.archivo_ca = guardar(dir, tls.certificado_pem);
  auto r = stripe::Cliente(destino).listar_locations(QStringLiteral("sk_test_x"));
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.error.toStdString(),
            "No se pudo conectar con Stripe: el certificado que presentó 127.0.0.1 es de otro servidor");
  EXPECT_EQ(proveedor.cuantas(), 0u);
}
