/*
 * Checks how the published version is looked up, from parsing the catalogue to fetching it over
 * HTTP, and which addresses may be fetched at all. Parsing is tested on literal bytes; fetching
 * goes to a local server whose handler picks a reply by path, so each failure has its own path and
 * expected error. The last test covers how the catalogue address is built from the site stored in
 * the database.
 */
#include <gtest/gtest.h>

#include "nucleo/version.h"
#include "servicios/catalogo_versiones.h"
#include "servicios/http.h"
#include "soporte/base_temporal.h"
#include "soporte/servidor_http.h"

using namespace bruvela;
using pruebas::ServidorHttp;

TEST(Version, LeerCatalogo) {
  const QString desc = "https://sitio/sistemas.html#bruvela";
  // The first entry has another id and no version, so the result shows that the entry is chosen by
  // id and not by position.
  auto r = version::leer_catalogo(
      R"({"sistemas": [{"id": "otro"}, {"id": "bruvela", "descargaVersion": "2.4.0", "descargaTamanoMB": 85.5}]})",
      "bruvela", desc);
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(r.version, "2.4.0");
  EXPECT_EQ(r.url, desc);  // sin descargaUrl: la página de descargas
  ASSERT_TRUE(r.peso_mb);
  EXPECT_EQ(*r.peso_mb, 85.5);

  struct Caso {
    QByteArray cuerpo;
    QString error;
  };
  // Three kinds of failure are kept apart: bytes that do not parse (including invalid UTF-8),
  // valid JSON of the wrong shape, and a well-formed list without the wanted entry. The bare
  // string "bruvela" in the last case does not count as an entry, since an object with that id is
  // needed.
  const Caso casos[] = {
      {"no es json", version::ERROR_NO_SE_ENTIENDE},
      {"{\"sistemas\": [\"\xff\xfe\"]}", version::ERROR_NO_SE_ENTIENDE},
      {R"({"sistemas": {"id": "bruvela"}})", version::ERROR_FORMATO},
      {R"([1, 2])", version::ERROR_FORMATO},
      {R"({"sistemas": [{"id": "otro"}, "bruvela"]})", version::ERROR_NO_PUBLICADO},
  };
  for (const auto& c : casos) {
    auto e = version::leer_catalogo(c.cuerpo, "bruvela", desc);
    EXPECT_FALSE(e.ok);
    EXPECT_EQ(e.error, c.error) << c.cuerpo.toStdString();
  }
}

TEST(Version, ConsultaContraUnServidorLocal) {
  ServidorHttp servidor([](const ServidorHttp::Peticion& p) {
    ServidorHttp::Respuesta r;
    if (p.ruta == "/bien")
      r.cuerpo = R"({"sistemas": [{"id": "bruvela", "descargaVersion": "9.0.0", "descargaUrl": "https://x/d"}]})";
    else if (p.ruta == "/404")
      r.estado = 404;
    else if (p.ruta == "/500")
      r.estado = 500;
    else if (p.ruta == "/utf8")
      r.cuerpo = "\xc3\x28";
    else if (p.ruta == "/texto")
      r.cuerpo = "<html>hola</html>";
    else if (p.ruta == "/falta")
      r.cuerpo = R"({"sistemas": []})";
    else if (p.ruta == "/lento") {
      // The server handles one connection at a time, so the case after this one waits until the
      // 9.5 seconds have run out. A longer delay here also eats into the time the next request
      // has.
      r.demora_ms = 9500;
      r.cuerpo = "{}";
    } else if (p.ruta == "/grande")
      r.cuerpo = std::string(2 * 1024 * 1024, ' ');
    else if (p.ruta == "/a_http") {
      // The target is port 1 on this machine, not the server's own /bien, so following the
      // redirect cannot reach the good catalogue.
      r.estado = 302;
      r.ubicacion = "http://127.0.0.1:1/bien";
    }
    return r;
  });
  auto bien = version::consultar_ultima_version(QString::fromStdString(servidor.url("/bien")));
  ASSERT_TRUE(bien.ok) << bien.error.toStdString();
  EXPECT_EQ(bien.version, "9.0.0");
  EXPECT_EQ(bien.url, "https://x/d");
  // front() is the request for /bien, the first one made. The search is for a substring, so more
  // text may follow the name in the header.
  EXPECT_NE(servidor.recibidas().front().cabeceras.find("User-Agent: Quorvex"), std::string::npos);

  struct Caso {
    const char* ruta;
    QString error;
  };
  const Caso casos[] = {{"/404", version::ERROR_CONEXION},        {"/500", version::ERROR_CONEXION},
                        {"/utf8", version::ERROR_NO_SE_ENTIENDE}, {"/texto", version::ERROR_NO_SE_ENTIENDE},
                        {"/falta", version::ERROR_NO_PUBLICADO},  {"/lento", version::ERROR_CONEXION},
                        {"/a_http", version::ERROR_CONEXION}};
  for (const auto& c : casos) {
    auto r = version::consultar_ultima_version(QString::fromStdString(servidor.url(c.ruta)));
    EXPECT_FALSE(r.ok) << c.ruta;
    EXPECT_EQ(r.error, c.error) << c.ruta;
  }
  // 2 MiB of blanks, 2,097,152 bytes. The test asks for a failure with some message but does not
  // fix which one.
  auto grande = version::consultar_ultima_version(QString::fromStdString(servidor.url("/grande")));
  EXPECT_FALSE(grande.ok);
  EXPECT_FALSE(grande.error.isEmpty());

  // Sin sitio configurado no se sale a la red.
  auto vacio = version::consultar_ultima_version(QString());
  EXPECT_FALSE(vacio.ok);
  EXPECT_EQ(vacio.error, version::ERROR_CONEXION);
}

TEST(Http, SoloHttpsSalvoLaPropiaMaquina) {
  EXPECT_TRUE(http::url_permitida("https://ejemplo.mx/x"));
  EXPECT_TRUE(http::url_permitida("http://127.0.0.1:8080/x"));
  EXPECT_TRUE(http::url_permitida("http://localhost/x"));
  EXPECT_FALSE(http::url_permitida("http://ejemplo.mx/x"));
  EXPECT_FALSE(http::url_permitida("file:///etc/passwd"));
  EXPECT_FALSE(http::url_permitida("ftp://ejemplo.mx"));
  EXPECT_FALSE(http::url_permitida("no es url"));
  // The sending function has to apply the rule by itself: a refused address comes back as a failed
  // transport, without the caller asking url_permitida first.
  http::Peticion p;
  p.url = "file:///etc/passwd";
  auto r = http::enviar(p);
  EXPECT_FALSE(r.transporte_ok);
}

TEST(Version, SitioDelFabricante) {
  pruebas::BaseTemporal b;
  // With no site configured the empty string passes through both functions, and that is the value
  // for which the lookup above reports a connection error.
  EXPECT_EQ(version::sitio_del_fabricante(b.db()), "");
  EXPECT_EQ(version::en_el_sitio("", version::RUTA_CATALOGO), "");
  // The blanks and the final slash must be gone from the joined address, or it would contain a
  // space or a double slash before "assets".
  b->set_config(version::CLAVE_SITIO, " https://fabricante.mx/ ");
  EXPECT_EQ(version::en_el_sitio(version::sitio_del_fabricante(b.db()), version::RUTA_CATALOGO),
            "https://fabricante.mx/assets/data/sistemas.json");
}
