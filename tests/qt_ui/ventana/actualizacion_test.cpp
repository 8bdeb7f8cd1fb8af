// La búsqueda de versiones contra un servidor local, hasta el botón de la barra.

#include <gtest/gtest.h>

#include "soporte/qt/impresion_qt.h"

#include "qt_ui/ventana/actualizacion_qt.h"
#include "servicios/buscador_actualizaciones.h"
#include "servicios/catalogo_versiones.h"
#include "soporte/esperar.h"
#include "soporte/servidor_http.h"

using namespace bruvela;
using pruebas::esperar;
using pruebas::ServidorHttp;

// Follows a published version from the reply of a local HTTP server, through the searcher and its
// nueva signal, to the button that shows it. A second search that brings the same version must
// arrive without being announced again. With an empty address nothing is announced: the searcher
// arms its retry and the button stays hidden.
TEST(Actualizacion, ElBotonSeMuestraUnaVezPorVersion) {
  std::string publicada = "2.3.2";
  ServidorHttp servidor([&](const ServidorHttp::Peticion&) {
    ServidorHttp::Respuesta r;
    r.cuerpo =
        R"({"sistemas": [{"id": "bruvela", "descargaVersion": ")" + publicada + R"(", "descargaTamanoMB": 90}]})";
    return r;
  });
  QString url = QString::fromStdString(servidor.url("/assets/data/sistemas.json"));
  BotonActualizacion boton(nullptr, "https://x/sistema/bruvela", [](const QString&) {});
  BuscadorDeActualizaciones buscador(nullptr, [url] { return version::consultar_ultima_version(url); });
  int mostrados = 0;
  QObject::connect(&buscador, &BuscadorDeActualizaciones::nueva, &boton, [&](const version::ResultadoVersion& d) {
    ++mostrados;
    boton.mostrar(d);
  });
  buscador.buscar();
  EXPECT_TRUE(esperar([&] { return mostrados == 1; }, 8000));
  EXPECT_FALSE(boton.isHidden());
  EXPECT_EQ(boton.publicada(), QString("2.3.2"));
  buscador.buscar();
  // Waits on arrivals because mostrados is already 1 and would end the wait at once. Only with the
  // second reply in does the count below prove that the repeat was ignored.
  EXPECT_TRUE(esperar([&] { return buscador.llegadas() == 2; }, 8000));
  EXPECT_EQ(servidor.recibidas().size(), 2u);
  EXPECT_EQ(mostrados, 1);  // la misma versión no se anuncia dos veces
}

TEST(Actualizacion, SinSitioNoSeMuestraNada) {
  BotonActualizacion boton(nullptr);
  BuscadorDeActualizaciones buscador(nullptr, [] { return version::consultar_ultima_version(QString()); });
  // With a minute of delay the retry is still pending when the wait looks for it, instead of
  // firing and searching again.
  buscador.set_reintento_ms(60000);
  QObject::connect(&buscador, &BuscadorDeActualizaciones::nueva, &boton, &BotonActualizacion::mostrar);
  buscador.buscar();
  EXPECT_TRUE(esperar([&] { return buscador.reintento_activo(); }));
  EXPECT_TRUE(boton.isHidden());
}
