// Archivos hostiles en la línea de órdenes: cada uno tiene su mensaje y su estado de salida, y el
// archivo queda byte por byte como estaba. Y una base dañada que sí abre se avisa al verse la ventana.

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

#include "nucleo/conexion.h"
#include "nucleo/database.h"
#include "nucleo/rutas.h"
#include "qt_ui/kit/dialogos_qt.h"
#include "qt_ui/ventana/app_qt.h"
#include "soporte/archivos_danados.h"

using namespace bruvela;

namespace {

// Starts the program inside the test process on damaged or altered databases and compares its exit
// status, the messages and dialogs caught by Silenciar, and the bytes left on disk. The table from
// casos() pairs a function that builds each file with the expected outcome, and one loop runs them
// all. The read-only folder needs an unprivileged user, so that test launches this same binary
// again and passes the path in an environment variable. The last test skips the start and calls
// the background integrity check directly.
int arrancar(const QString& ruta) {
  // Both arrays are named locals because argv points into their buffers, which must live until
  // main returns. The closing nullptr is not counted in the 2.
  QByteArray programa("bruvela"), base = QFile::encodeName(ruta);
  char* argv[] = {programa.data(), base.data(), nullptr};
  return bruvela::main(2, argv);
}

QByteArray leer(const QString& ruta) {
  QFile f(ruta);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Returns void because ASSERT_TRUE needs it. A failed assertion leaves only this function, so
// whoever calls it has to look at HasFatalFailure to stop.
void escribir(const QString& ruta, const QByteArray& contenido) {
  QFile f(ruta);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
  f.write(contenido);
}

// Una base buena con una cuenta (así el arranque llega a la entrada sin escribir nada) y datos.
void base_buena(const QString& ruta) {
  {
    // The inner block closes this connection before llenar_auditoria opens the same file by its
    // path.
    Database db(ruta);
    db.crear_empleado(QStringLiteral("ana"), QStringLiteral("clave1"), QStringLiteral("Ana López Ruiz"), true);
  }
  pruebas::llenar_auditoria(ruta);
}

// Alters a good base through a plain Conexion instead of Database. The connection closes on
// return, so the caller reads the file with the script already applied.
void con_sql(const QString& ruta, const char* sql) {
  base_buena(ruta);
  Conexion c(ruta);
  c.ejecutar_guion(sql);
}

struct Caso {
  const char* nombre;
  std::function<void(const QString& ruta)> armar;
  int estado;
  QString titulo;  // del único mensaje; vacío: ningún mensaje y se llega a la entrada
  // Fragment that the message text must contain; it is not looked at when titulo is empty.
  QString en_texto;
};

const QString NO_ABRE = QStringLiteral("No se pudo abrir la base de datos");

std::vector<Caso> casos() {
  return {
      {"no es SQLite", [](const QString& r) { escribir(r, "Esto es una lista del súper, no una base.\n"); },
       SALIDA_SIN_ALMACEN, NO_ABRE, QStringLiteral("El archivo no es una base de datos de este programa")},
      {"truncado a la mitad",
       [](const QString& r) {
         base_buena(r);
         QFile f(r);
         // The SQLite header at the front survives the cut, so the file is still recognised as a
         // database and the expected message speaks of damage, unlike the text file and the zeros.
         ASSERT_TRUE(f.resize(f.size() / 2));
       },
       SALIDA_SIN_ALMACEN, NO_ABRE, QStringLiteral("El archivo de datos está dañado")},
      {"solo ceros", [](const QString& r) { escribir(r, QByteArray(64 * 1024, '\0')); }, SALIDA_SIN_ALMACEN, NO_ABRE,
       QStringLiteral("El archivo no es una base de datos de este programa")},
      {"una vista en lugar de la tabla de ventas",
       [](const QString& r) {
         // The tables that hang from ventas go first, with foreign keys off, so that ventas can be
         // dropped. The view then takes over its name and answers queries with one row of id 1, so
         // merely finding something called ventas is not enough to accept the file.
         con_sql(
             r,
             "PRAGMA foreign_keys = OFF; DROP TABLE venta_detalle; DROP TABLE abonos; DROP TABLE devolucion_detalle;"
             "DROP TABLE devoluciones; DROP TABLE ventas; CREATE VIEW ventas AS SELECT 1 AS id;");
       },
       SALIDA_SIN_ALMACEN, NO_ABRE, QStringLiteral("vista «ventas»")},
      {"disparador que borra las ventas al escribir un ajuste",
       [](const QString& r) {
         // A single insert into config would empty ventas, so the start has to refuse the file
         // before it saves any setting.
         con_sql(r, "CREATE TRIGGER al_ajustar AFTER INSERT ON config BEGIN DELETE FROM ventas; END;");
       },
       SALIDA_SIN_ALMACEN, NO_ABRE, QStringLiteral("disparador «al_ajustar»")},
      {"disparador que borra renglones viejos en cada venta",
       [](const QString& r) {
         // Inserting sale 10 would delete the lines of sales 1 to 9 while the new sale itself
         // looked right.
         con_sql(r,
                 "CREATE TRIGGER al_vender AFTER INSERT ON ventas BEGIN "
                 "DELETE FROM venta_detalle WHERE venta_id < new.id; END;");
       },
       SALIDA_SIN_ALMACEN, NO_ABRE, QStringLiteral("disparador «al_vender»")},
      {"disparador antes de cambiar un empleado",
       [](const QString& r) {
         // The UPDATE has no WHERE, so changing one employee would make all of them
         // administrators.
         con_sql(r, "CREATE TRIGGER t BEFORE UPDATE ON empleados BEGIN UPDATE empleados SET es_admin = 1; END;");
       },
       SALIDA_SIN_ALMACEN, NO_ABRE, QStringLiteral("disparador «t»")},
      {"página del esquema dañada",
       [](const QString& r) {
         base_buena(r);
         QByteArray b = leer(r);
         // In SQLite the first 100 bytes are the file header and the schema page's own header
         // follows. Overwriting 100 to 399 keeps the file recognisable but makes its schema
         // unreadable.
         for (int i = 100; i < 400; ++i) b[i] = '\xA5';
         escribir(r, b);
       },
       SALIDA_SIN_ALMACEN, NO_ABRE, QStringLiteral("El archivo de datos está dañado")},
      {"de una versión futura con columnas y tablas de más",
       [](const QString& r) {
         // Additions alone must not block the start: this case shows no message and reaches the
         // login. SQLite requires the DEFAULT to add a NOT NULL column to a table that has rows.
         con_sql(r,
                 "ALTER TABLE ventas ADD COLUMN moneda TEXT NOT NULL DEFAULT 'MXN';"
                 "ALTER TABLE config ADD COLUMN actualizado TEXT;"
                 "CREATE TABLE sucursales (id INTEGER PRIMARY KEY, nombre TEXT);");
       },
       SALIDA_ABANDONO, QString(), QString()},
  };
}

class ArchivosHostiles : public ::testing::Test {
 protected:
  void SetUp() override {
    // The base folder outlives the test, so it is kept here and put back in TearDown, before dir
    // is deleted along with its contents.
    base_anterior = rutas::BASE_DIR();
    rutas::establecer_base(dir.path());
  }
  void TearDown() override { rutas::establecer_base(base_anterior); }
  QTemporaryDir dir;
  QString base_anterior;
};

TEST_F(ArchivosHostiles, CadaUnoConSuMensajeYSuEstadoSinCambiarElArchivo) {
  int n = 0;
  for (const Caso& c : casos()) {
    SCOPED_TRACE(c.nombre);
    // A folder per case ("1", "2"...) keeps the file listings below free of what other cases leave
    // behind.
    const QString carpeta = dir.filePath(QString::number(++n));
    ASSERT_TRUE(QDir().mkpath(carpeta));
    const QString ruta = carpeta + QStringLiteral("/bruvela.db");
    c.armar(ruta);
    // A fatal assertion inside armar only leaves armar. Without this line the start would run on a
    // half-built file.
    if (::testing::Test::HasFatalFailure()) return;
    const QByteArray antes = leer(ruta);
    const QStringList archivos_antes = QDir(carpeta).entryList(QDir::Files | QDir::Hidden);

    // A new one on each turn, so the messages and dialogs counted belong to this start alone.
    Silenciar s(false, false);
    EXPECT_EQ(arrancar(ruta), c.estado);
    if (c.titulo.isEmpty()) {
      EXPECT_TRUE(s.mensajes().empty());
      // value(0) gives an empty string when no dialog was opened, so the comparison fails instead
      // of reading past the list.
      EXPECT_EQ(s.dialogos().value(0), QStringLiteral("Iniciar sesión"));
    } else {
      // Fatal on purpose: the lines below index the first message.
      ASSERT_EQ(s.mensajes().size(), 1u);
      EXPECT_EQ(s.mensajes()[0].tipo, TIPO_ERROR);
      EXPECT_EQ(s.mensajes()[0].titulo, c.titulo);
      EXPECT_TRUE(s.mensajes()[0].texto.contains(c.en_texto)) << s.mensajes()[0].texto.toStdString();
      EXPECT_TRUE(s.dialogos().isEmpty());
    }
    EXPECT_TRUE(leer(ruta) == antes) << "el archivo cambió";
    // Solo aparece el candado; ni diario ni archivos nuevos.
    QStringList despues = QDir(carpeta).entryList(QDir::Files | QDir::Hidden);
    // removeAll accepts the listing with or without the lock.
    despues.removeAll(QStringLiteral("bruvela.lock"));
    EXPECT_EQ(despues, archivos_antes);
  }
}

// El arranque de este proceso como otro usuario sin privilegios (ver la prueba de abajo).
TEST(ArranqueComoOtroUsuario, DISABLED_ArrancaYSaleConSuEstado) {
  // The DISABLED_ prefix keeps this out of normal runs; the test below enables it in a child
  // process. Each message is printed as title|text for the parent to search, and the start's
  // status becomes the exit code of the process.
  Silenciar s(false, false);
  const int estado = arrancar(qEnvironmentVariable("BRUVELA_BASE_HOSTIL"));
  for (const MensajeRegistrado& m : s.mensajes())
    std::fprintf(stdout, "%s|%s\n", m.titulo.toUtf8().constData(), m.texto.toUtf8().constData());
  // _exit does not flush the stdio buffers, so without this the parent could lose the printed
  // messages.
  std::fflush(stdout);
  ::_exit(estado);
}

TEST_F(ArchivosHostiles, UnaCarpetaDeSoloLecturaDiceQueNoSePuedeEscribirYComoArreglarlo) {
  // QTemporaryDir creates its folder for the owner only; nobody needs permission to pass through
  // it to reach the base.
  ASSERT_EQ(::chmod(QFile::encodeName(dir.path()).constData(), 0755), 0);
  const QString carpeta = dir.filePath(QStringLiteral("compartida"));
  ASSERT_TRUE(QDir().mkpath(carpeta));
  const QString ruta = carpeta + QStringLiteral("/bruvela.db");
  base_buena(ruta);
  ::chmod(QFile::encodeName(ruta).constData(), 0644);
  // Comes after the base is built, since from here on no file can be created in the folder,
  // neither lock nor journal. Reading and entering it are still allowed.
  ASSERT_EQ(::chmod(QFile::encodeName(carpeta).constData(), 0555), 0);
  const QByteArray antes = leer(ruta);

  // Como root los permisos no cuentan: el arranque corre en otro proceso con el usuario nobody.
  QProcess p;
  QProcessEnvironment entorno = QProcessEnvironment::systemEnvironment();
  entorno.insert(QStringLiteral("BRUVELA_BASE_HOSTIL"), ruta);
  entorno.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
  entorno.insert(QStringLiteral("HOME"), dir.path());
  p.setProcessEnvironment(entorno);
  // Both are needed: the flag lets the disabled test run, and the filter leaves out the rest, this
  // test included, so the child does not launch another child.
  QStringList argumentos{QStringLiteral("--gtest_also_run_disabled_tests"),
                         QStringLiteral("--gtest_filter=ArranqueComoOtroUsuario.*")};
  if (::geteuid() == 0) {
    // The binary goes ahead of its gtest options and the setpriv options ahead of both, so setpriv
    // changes user first and then runs the binary with what is left.
    argumentos.prepend(QCoreApplication::applicationFilePath());
    argumentos = QStringList{QStringLiteral("--reuid=65534"), QStringLiteral("--regid=65534"),
                             QStringLiteral("--clear-groups")} +
                 argumentos;
    p.start(QStringLiteral("setpriv"), argumentos);
  } else {
    p.start(QCoreApplication::applicationFilePath(), argumentos);
  }
  ASSERT_TRUE(p.waitForFinished(120000));
  const QString salida = QString::fromUtf8(p.readAllStandardOutput());
  EXPECT_EQ(p.exitCode(), SALIDA_SIN_ALMACEN) << salida.toStdString() << p.readAllStandardError().toStdString();
  // The bar ties the match to the end of the title, as the child prints title|text.
  EXPECT_TRUE(salida.contains(QStringLiteral("No se puede escribir en la carpeta|"))) << salida.toStdString();
  EXPECT_TRUE(salida.contains(QStringLiteral("permiso de escritura"))) << salida.toStdString();
  // A lock that cannot be created for lack of permission must not be mistaken for one held by
  // another running copy.
  EXPECT_FALSE(salida.contains(QStringLiteral("El sistema ya está abierto"))) << salida.toStdString();
  EXPECT_TRUE(leer(ruta) == antes);
  EXPECT_EQ(QDir(carpeta).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("bruvela.db")});
  ::chmod(QFile::encodeName(carpeta).constData(), 0755);
}

// Una base con una hoja dañada abre (el esquema está sano), pero al verse la ventana se revisa en
// otro hilo y se avisa.
TEST_F(ArchivosHostiles, UnaBaseDanadaQueAbreSeAvisaAlVerseLaVentana) {
  const QString ruta = dir.filePath(QStringLiteral("danada.db"));
  base_buena(ruta);
  // The damage falls at the end of the file, away from the schema page at the start, so the
  // Database opened next still succeeds.
  pruebas::danar_ultima_pagina(ruta);
  { Database abre(ruta); }
  QWidget ventana;
  Silenciar s;
  revisar_integridad_en_segundo_plano(ruta, &ventana);
  // Keeps the event loop turning for up to 30 seconds, so that the result from the other thread
  // can reach the window and become a message.
  QTRY_COMPARE_WITH_TIMEOUT(s.mensajes().size(), std::size_t{1}, 30000);
  EXPECT_EQ(s.mensajes()[0].tipo, TIPO_AVISO);
  EXPECT_EQ(s.mensajes()[0].titulo, QStringLiteral("La base de datos tiene daños"));
  EXPECT_TRUE(s.mensajes()[0].texto.contains(QStringLiteral("\n\nDetalle: "))) << s.mensajes()[0].texto.toStdString();
}

}  // namespace
