#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <QDir>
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

// Una carpeta sin permiso de escritura no es "otra copia abierta". Como root los permisos no
// cuentan: la prueba corre en un proceso hijo con un usuario sin privilegios.
TEST(Instancia, UnaCarpetaSinPermisoNoSeConfundeConOtraCopia) {
  QTemporaryDir dir;
  const QString carpeta = dir.filePath("solo_lectura");
  ASSERT_TRUE(QDir().mkpath(carpeta));
  ASSERT_EQ(::chmod(QFile::encodeName(dir.path()).constData(), 0755), 0);
  ASSERT_EQ(::chmod(QFile::encodeName(carpeta).constData(), 0555), 0);
  const QByteArray db = QFile::encodeName(carpeta + "/bruvela.db");
  pid_t hijo = ::fork();
  ASSERT_GE(hijo, 0);
  if (hijo == 0) {
    if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(3);
    instancia::Acceso a = instancia::tomar(QString::fromLocal8Bit(db));
    ::_exit(a == instancia::Acceso::sin_permiso ? 0 : a == instancia::Acceso::ya_abierto ? 1 : 2);
  }
  int estado = 0;
  ASSERT_EQ(::waitpid(hijo, &estado, 0), hijo);
  ASSERT_TRUE(WIFEXITED(estado));
  EXPECT_EQ(WEXITSTATUS(estado), 0) << "1: otra copia; 2: propio; 3: sin cambiar de usuario";
  EXPECT_FALSE(QFile::exists(carpeta + "/bruvela.lock"));
}
