#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "nucleo/instancia.h"
#include "plataforma/candado.h"

using namespace bruvela;

TEST(Instancia, RutaDelCandado) {
  struct Caso {
    const char* db;
    const char* candado;
  };
  const Caso casos[] = {{"/x/bruvela.db", "/x/bruvela.lock"},
                        {"bruvela.db", "bruvela.lock"},
                        {"/x/datos", "/x/datos.lock"},
                        {"/x/a.b.db", "/x/a.b.lock"},
                        {"/x/.oculta", "/x/.oculta.lock"},
                        {"/x.d/datos", "/x.d/datos.lock"},
                        {"C:/Tienda/bruvela.sqlite", "C:/Tienda/bruvela.lock"}};
  for (const auto& c : casos) EXPECT_EQ(instancia::ruta_del_candado(c.db), c.candado) << c.db;
}

TEST(Instancia, UnaSolaCopiaPorBaseYOtraBaseNoSeBloquea) {
  QTemporaryDir dir;
  QString db = dir.filePath("bruvela.db");
  ASSERT_TRUE(instancia::adquirir(db));
  QFile f(dir.filePath("bruvela.lock"));
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_EQ(f.readAll(), "x");

  // Otra apertura, aun dentro del mismo proceso, choca.
  plataforma::Candado otro;
  EXPECT_EQ(otro.tomar(dir.filePath("bruvela.lock")), plataforma::ResultadoCandado::ocupado);
  EXPECT_EQ(otro.tomar(dir.filePath("otra.lock")), plataforma::ResultadoCandado::tomado);
  instancia::soltar();
  EXPECT_EQ(otro.tomar(dir.filePath("bruvela.lock")), plataforma::ResultadoCandado::tomado);
}

TEST(Instancia, SinPoderCrearElArchivoSigueAdelante) {
  // Una carpeta que no existe: el candado no se puede hacer y no impide abrir.
  EXPECT_TRUE(instancia::adquirir("/no/existe/esta/carpeta/bruvela.db"));
}
