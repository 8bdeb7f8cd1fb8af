// Exportar una copia y traer otra base en lugar de la abierta: lo que se rechaza sin tocar nada, lo
// que llega completo y lo que pasa si el reemplazo falla.

#include <gtest/gtest.h>

#include "soporte/qt/impresion_qt.h"

#include <QAction>
#include <QTemporaryDir>
#include <functional>

#include "../ventana/ventana_comun.h"
#include "mantenimiento_comun.h"
#include "nucleo/conexion.h"
#include "nucleo/importacion.h"
#include "qt_ui/kit/dialogos_qt.h"
#include "qt_ui/kit/registro_dialogos_qt.h"
#include "qt_ui/mantenimiento/mantenimiento_qt.h"
#include "soporte/archivos_danados.h"

using namespace bruvela;

namespace {

using pruebas::contenido;
using pruebas::escribir;
using pruebas::nombres_en;

// Una base de este sistema, con algo que la distingue de la abierta.
void base_del_sistema(const QString& ruta) {
  // Opening the path creates the file with its tables when it does not exist. The object closes on
  // return, so callers can then copy, cut or alter the file. The business name and the user zoe
  // are what later checks look for to know that the imported database is the one in place.
  Database d(ruta);
  d.crear_empleado(QStringLiteral("zoe"), QStringLiteral("clave9"), QStringLiteral("Zoe Ruiz Paz"), true);
  d.set_config(CLAVE_NOMBRE_NEGOCIO, QStringLiteral("Lavandería Importada"));
}

// The open database belongs to "Lavandería de Siempre" and has the user ana, while the file to
// import brings another name and another user. Checking either one after an import tells which
// database ended up in use.
class Importar : public pruebas::ConCarpetaDelPrograma {
 protected:
  // Chosen files live outside the program's folder, so a listing of that folder shows only what
  // the import itself left there.
  QTemporaryDir fuera;
  QString elegido() const { return fuera.filePath(QStringLiteral("sucursal.db")); }
  void SetUp() override {
    // The base class goes first because it prepares the database that the next lines fill.
    ConCarpetaDelPrograma::SetUp();
    base->crear_empleado(QStringLiteral("ana"), QStringLiteral("clave1"), QStringLiteral("Ana López Ruiz"), true);
    base->set_config(CLAVE_NOMBRE_NEGOCIO, QStringLiteral("Lavandería de Siempre"));
  }
};

// Every case goes through the same steps: build a bad file, choose it, and check that there was a
// single error and that neither database changed by a byte.
TEST_F(Importar, UnArchivoQueNoSirveSeRechazaSinTocarNada) {
  // hacer builds the faulty file at the path it is given. The message is compared by its beginning
  // because in some cases the rest depends on where SQLite notices the damage.
  struct Caso {
    const char* nombre;
    std::function<void(const QString&)> hacer;
    QString mensaje;      // el principio del mensaje
    QString ademas = {};  // algo más que dice
  };
  // Two kinds of rejection: this one is for files that cannot be read soundly or that carry extra
  // objects, and the next is for sound SQLite files whose tables are not those of this system.
  const QString no_valida = QStringLiteral("El archivo seleccionado no es una base de datos válida:\n");
  const QString ajena = QStringLiteral("El archivo seleccionado no parece ser una base de datos de este sistema.");
  const Caso casos[] = {
      {"texto con extensión .db",
       [](const QString& r) { escribir(r, QByteArray("Lista de precios de marzo\nJabón 25\n").repeated(40)); },
       no_valida + QStringLiteral("No es un archivo de base de datos SQLite.")},
      {"cortado a la mitad",
       [](const QString& r) {
         base_del_sistema(r);
         pruebas::llenar_auditoria(r);
         QFile f(r);
         // The start of the file survives the cut, so it still looks like SQLite. What gives it
         // away is the missing second half.
         ASSERT_TRUE(f.resize(f.size() / 2));
       },
       no_valida, QStringLiteral("dañ")},
      {"no pasa quick_check",
       [](const QString& r) {
         base_del_sistema(r);
         pruebas::llenar_auditoria(r);
         pruebas::danar_ultima_pagina(r);
       },
       // SQLite lo ve dañado al leerlo, o lo encuentra la revisión de integridad.
       no_valida, QStringLiteral("dañ")},
      {"con un disparador",
       [](const QString& r) {
         base_del_sistema(r);
         // Once imported, this trigger would run inside the program's own sales and empty the
         // customers table, so the file is rejected for carrying it.
         Conexion(r).ejecutar_guion("CREATE TRIGGER limpia AFTER INSERT ON ventas BEGIN DELETE FROM clientes; END");
       },
       no_valida + QStringLiteral("Trae objetos que el programa no crea (disparador «limpia»)")},
      {"con una vista",
       [](const QString& r) {
         base_del_sistema(r);
         Conexion(r).ejecutar_guion("CREATE VIEW resumen AS SELECT * FROM ventas");
       },
       no_valida + QStringLiteral("Trae objetos que el programa no crea (vista «resumen»)")},
      {"sin la tabla de empleados",
       [](const QString& r) {
         base_del_sistema(r);
         Conexion(r).ejecutar_guion("DROP TABLE empleados");
       },
       ajena},
      {"con las tablas pero sin sus columnas",
       [](const QString& r) {
         // The three table names exist but lack columns the system uses, so finding the names is
         // not enough to accept the file. It is created with a bare connection because Database
         // would add its own tables.
         Conexion(r).ejecutar_guion(
             "CREATE TABLE ventas (id, fecha, total); CREATE TABLE empleados (id, usuario); "
             "CREATE TABLE productos (id, nombre, precio_venta)");
       },
       ajena},
  };
  const QByteArray antes = contenido(base.ruta());
  // An unreadable file could also come back as empty bytes, and then the comparisons below would
  // prove nothing.
  ASSERT_FALSE(antes.isEmpty());
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    // Each case starts without the previous file, since some builders create tables and would
    // collide with, or open, what the last case damaged.
    QFile::remove(elegido());
    c.hacer(elegido());
    // Read after the file is built and before importing, so any difference later on comes from the
    // import.
    const QByteArray elegido_antes = contenido(elegido());
    Silenciar s;
    s.elegir_archivo(elegido());
    EXPECT_FALSE(importar_bd(nullptr, base.db()));
    // A single message, the error, means that the file was checked before asking for any
    // confirmation.
    ASSERT_EQ(s.mensajes().size(), 1u);
    EXPECT_EQ(s.mensajes()[0].tipo, TIPO_ERROR);
    EXPECT_EQ(s.mensajes()[0].titulo, QStringLiteral("Error"));
    EXPECT_TRUE(s.mensajes()[0].texto.startsWith(c.mensaje)) << s.mensajes()[0].texto.toStdString();
    EXPECT_TRUE(s.mensajes()[0].texto.contains(c.ademas)) << s.mensajes()[0].texto.toStdString();
    // Ni se preguntó, ni cambió nada: la base sigue abierta con lo suyo y el elegido está como llegó.
    EXPECT_EQ(s.guion_pendiente(), 0u);
    EXPECT_TRUE(base->abierta());
    EXPECT_EQ(base->nombre_negocio(), QStringLiteral("Lavandería de Siempre"));
    EXPECT_EQ(contenido(base.ruta()), antes);
    EXPECT_EQ(contenido(elegido()), elegido_antes);
    // The ".importando" file is the working copy placed next to the open database. A rejected
    // import must not leave one behind.
    EXPECT_FALSE(QFile::exists(base.ruta() + QStringLiteral(".importando")));
  }
}

TEST_F(Importar, CancelarLaConfirmacionNoDejaNada) {
  base_del_sistema(elegido());
  // Answers "No" to the confirmation of a file that is perfectly valid.
  Silenciar s(false);
  s.elegir_archivo(elegido());
  EXPECT_FALSE(importar_bd(nullptr, base.db()));
  EXPECT_TRUE(base->abierta());
  // Neither a working copy nor a backup exists yet: both wait until the user has accepted.
  EXPECT_EQ(nombres_en(base.carpeta()), QStringList{"bruvela.db"});
  EXPECT_FALSE(QDir(rutas::RESPALDOS_DIR()).exists());
}

TEST_F(Importar, LoQueEstabaEnElDiarioWalDelArchivoLlegaCompleto) {
  const QString origen = fuera.filePath(QStringLiteral("en_uso.db"));
  base_del_sistema(origen);
  {
    // El otro programa trabaja con diario WAL y no alcanza a pasar sus cambios al archivo principal.
    Conexion escritor(origen);
    // With automatic checkpoints off, committed changes stay in the "-wal" file and the main file
    // does not receive them.
    escritor.ejecutar_guion("PRAGMA journal_mode = WAL; PRAGMA wal_autocheckpoint = 0;");
    escritor.comenzar();
    escritor.ejecutar("INSERT INTO config (clave, valor) VALUES ('marca', 'solo en el diario')");
    for (int i = 0; i < 40; ++i)
      escritor.ejecutar("INSERT INTO clientes (nombre, telefono) VALUES (?, '')",
                        {QStringLiteral("Cliente %1").arg(i)});
    escritor.commit();
    // Lo que queda en la carpeta si ese programa se cae: el archivo y su diario.
    ASSERT_TRUE(QFile::copy(origen, elegido()));
    ASSERT_TRUE(QFile::copy(origen + QStringLiteral("-wal"), elegido() + QStringLiteral("-wal")));
  }
  // Copiar solo el archivo principal, byte por byte, perdería lo del diario.
  const QString solo_principal = fuera.filePath(QStringLiteral("solo_principal.db"));
  ASSERT_TRUE(QFile::copy(elegido(), solo_principal));
  // This control shows that the mark really lives only in the journal. It uses another copy
  // because opening the chosen file for writing could absorb its journal.
  EXPECT_EQ(Database(solo_principal).get_config(QStringLiteral("marca")), QString());
  const QByteArray elegido_antes = contenido(elegido());
  const QByteArray diario_antes = contenido(elegido() + QStringLiteral("-wal"));

  int soltadas = 0;
  Silenciar s(true);
  s.elegir_archivo(elegido());
  // The callback is where the caller lets go of the database before it is closed and replaced. It
  // has to run exactly once.
  EXPECT_TRUE(importar_bd(nullptr, base.db(), [&] { ++soltadas; }));
  EXPECT_EQ(soltadas, 1);
  // A successful import leaves the database closed, so the caller must reopen it before using it
  // again.
  EXPECT_FALSE(base->abierta());
  ASSERT_FALSE(s.mensajes().empty());
  EXPECT_EQ(s.mensajes().back().titulo, QStringLiteral("Importación completa"));
  // El elegido se abrió solo para leer: ni su archivo ni su diario cambiaron.
  EXPECT_EQ(contenido(elegido()), elegido_antes);
  EXPECT_EQ(contenido(elegido() + QStringLiteral("-wal")), diario_antes);

  base.reabrir();
  EXPECT_EQ(base->get_config(QStringLiteral("marca")), QStringLiteral("solo en el diario"));
  EXPECT_EQ(base->nombre_negocio(), QStringLiteral("Lavandería Importada"));
  // The 40 customers written in the same transaction as the mark arrive with it.
  EXPECT_EQ(base->conn().escalar("SELECT COUNT(*) FROM clientes").entero(), 40);
  EXPECT_TRUE(base->autenticar(QStringLiteral("zoe"), QStringLiteral("clave9")));
  // El archivo importado trabaja con el diario de siempre (puede estar en una carpeta compartida).
  EXPECT_EQ(base->conn().escalar("PRAGMA journal_mode").texto(), QStringLiteral("delete"));
  EXPECT_FALSE(QFile::exists(base.ruta() + QStringLiteral(".importando")));
  // Lo que había antes quedó respaldado aparte.
  const QStringList respaldos = nombres_en(rutas::RESPALDOS_DIR());
  // The backup made before importing has its own prefix and the fixed time of 18:00:00, and it is
  // the only file in the folder.
  ASSERT_EQ(respaldos, QStringList{"antes_de_importar_20260825_180000.db"});
  Database previa(QDir(rutas::RESPALDOS_DIR()).filePath(respaldos[0]));
  EXPECT_EQ(previa.nombre_negocio(), QStringLiteral("Lavandería de Siempre"));
}

// Lo que el archivo trae roto se dice antes de reemplazar nada, y con un "No" todo sigue como estaba.
TEST_F(Importar, LasReferenciasRotasSePreguntanAntesDeReemplazar) {
  base_del_sistema(elegido());
  // With foreign keys off, SQLite accepts a payment for sale 77, which does not exist. It is the
  // first row of the table, hence the "id 1" in the message checked below.
  Conexion(elegido()).ejecutar_guion(
      "PRAGMA foreign_keys = OFF; INSERT INTO abonos (venta_id, fecha, monto) VALUES (77, '2026-08-01 10:00:00', 50);");
  const QByteArray antes = contenido(base.ruta());
  // The refusal goes first because it must leave everything as it was, which lets the second round
  // start from the same state. Accepting replaces the database and closes it.
  for (const bool acepta : {false, true}) {
    SCOPED_TRACE(acepta ? "acepta" : "no acepta");
    Silenciar s(true);
    s.elegir_archivo(elegido());
    // The first question, about importing at all, is always accepted. The second, about the broken
    // references, gets the answer of this round.
    s.responder(true).responder(acepta);
    EXPECT_EQ(importar_bd(nullptr, base.db()), acepta);
    std::vector<MensajeRegistrado> preguntas;
    // Only questions are kept, because an accepted import also shows messages of other types.
    for (const MensajeRegistrado& m : s.mensajes())
      if (m.tipo == TIPO_PREGUNTA) preguntas.push_back(m);
    ASSERT_EQ(preguntas.size(), 2u);
    // La primera ya dice que antes se respalda lo de ahora.
    EXPECT_TRUE(preguntas[0].texto.contains(QStringLiteral("Antes se guarda un respaldo de lo que hay ahora")))
        << preguntas[0].texto.toStdString();
    EXPECT_EQ(preguntas[1].titulo, QStringLiteral("Revisar antes de importar"));
    EXPECT_TRUE(preguntas[1].texto.contains(QStringLiteral("· abonos, id 1: su «venta_id» no está en ventas.")))
        << preguntas[1].texto.toStdString();
    EXPECT_FALSE(QFile::exists(base.ruta() + QStringLiteral(".importando")));
    // After accepting, the database has been replaced and closed, so the checks that nothing
    // changed apply only to the refusal.
    if (acepta) break;
    EXPECT_TRUE(base->abierta());
    EXPECT_EQ(contenido(base.ruta()), antes);
    EXPECT_EQ(base->nombre_negocio(), QStringLiteral("Lavandería de Siempre"));
  }
  base.reabrir();
  EXPECT_EQ(base->nombre_negocio(), QStringLiteral("Lavandería Importada"));
}

TEST_F(Importar, LosDisparadoresDelPropioProgramaNoSonAjenos) {
  base_del_sistema(elegido());
  const long long propios =
      Conexion(elegido()).escalar("SELECT COUNT(*) FROM sqlite_master WHERE type = 'trigger'").entero();
  // If the file had no triggers, the check below would pass without testing anything. Rejecting by
  // type alone is not possible: the program's own triggers must get through, and the unknown
  // «limpia» must not.
  ASSERT_GT(propios, 0);  // los del índice de búsqueda
  EXPECT_NO_THROW(importacion::revisar(elegido()));
}

TEST_F(Importar, SiElReemplazoFallaNoSePierdeNada) {
  base_del_sistema(elegido());
  const QByteArray antes = contenido(base.ruta());
  const QString diario = base.ruta() + QStringLiteral("-journal");
  Silenciar s(true);
  s.elegir_archivo(elegido());
  // Justo antes del reemplazo aparece el diario de otra conexión a medias: no se puede poner encima.
  EXPECT_FALSE(importar_bd(nullptr, base.db(), [&] { escribir(diario, "a medias"); }));
  // The database stays closed even though the import failed, so the caller has to reopen it here
  // as well.
  EXPECT_FALSE(base->abierta());
  ASSERT_FALSE(s.mensajes().empty());
  EXPECT_EQ(s.mensajes().back().titulo, QStringLiteral("Error al importar"));
  EXPECT_TRUE(s.mensajes().back().texto.startsWith(QStringLiteral("No se pudo reemplazar la base de datos:\n")));
  EXPECT_TRUE(s.mensajes().back().texto.contains(QStringLiteral("No se perdió nada")));
  // The replacement is all or nothing: on failure the original file keeps the same bytes.
  EXPECT_EQ(contenido(base.ruta()), antes);
  EXPECT_FALSE(QFile::exists(base.ruta() + QStringLiteral(".importando")));
  // The invented journal is removed before reopening, so that SQLite does not find it beside the
  // database and try to make sense of it.
  QFile::remove(diario);
  base.reabrir();
  EXPECT_EQ(base->nombre_negocio(), QStringLiteral("Lavandería de Siempre"));
  EXPECT_TRUE(base->autenticar(QStringLiteral("ana"), QStringLiteral("clave1")));
}

// Desde el menú: después de importar, o de fallar al reemplazar, la ventana se cierra.
class ImportarDesdeElMenu : public pruebas::ConVentana {
 protected:
  QTemporaryDir fuera;
  QString elegido() const { return fuera.filePath(QStringLiteral("sucursal.db")); }
};

TEST_F(ImportarDesdeElMenu, LaVentanaSeCierraTrasImportar) {
  base_del_sistema(elegido());
  VentanaPrincipal w(base.db(), empleado("ana"));
  w.show();
  Silenciar s(true);
  s.elegir_archivo(elegido());
  // The action is found by its object name and triggered as a click on the menu would, so the test
  // covers the whole path from the menu to the closed window.
  w.findChild<QAction*>(QStringLiteral("importar_bd"))->trigger();
  EXPECT_FALSE(base->abierta());
  EXPECT_FALSE(w.isVisible());
  EXPECT_EQ(s.mensajes().back().titulo, QStringLiteral("Importación completa"));
  // Cerró sin las revisiones ni el respaldo de salida: no hay base a quién preguntarle.
  EXPECT_FALSE(QDir(rutas::RESPALDOS_DIR()).entryList(QDir::Files).join(",").contains("bruvela_respaldo_"));
}

TEST_F(ImportarDesdeElMenu, LaVentanaSeCierraAunqueElReemplazoFalle) {
  base_del_sistema(elegido());
  const QString diario = base.ruta() + QStringLiteral("-journal");
  // A copy of the real opener, taken before the next call replaces it under the same name.
  const AbridorDialogo real = *dialogo_registrado(QStringLiteral("importar_bd"));
  // Wraps the import to make it fail from the menu. The lambda holds references to variables of
  // this test, so it must not stay registered after the test ends.
  registrar_dialogo(QStringLiteral("importar_bd"), [&](const ContextoDialogo& ctx) {
    return importar_bd(ctx.padre, ctx.db, [&] {
      // The window's own release step still runs first, as in a normal import, and only then does
      // the blocking journal appear.
      ctx.antes_de_cerrar_base();
      escribir(diario, "a medias");
    });
  });
  {
    // The window lives only inside this block, so it is gone before the database is reopened.
    VentanaPrincipal w(base.db(), empleado("ana"));
    w.show();
    Silenciar s(true);
    s.elegir_archivo(elegido());
    w.findChild<QAction*>(QStringLiteral("importar_bd"))->trigger();
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(s.mensajes().back().titulo, QStringLiteral("Error al importar"));
  }
  // The registry outlives the test, so the real opener goes back for whoever opens the dialog
  // next.
  registrar_dialogo(QStringLiteral("importar_bd"), real);
  QFile::remove(diario);
  base.reabrir();
  // The old user can still log in, so the failed replacement left the previous database in place
  // and usable.
  EXPECT_TRUE(base->autenticar(QStringLiteral("ana"), QStringLiteral("clave1")));
}

class Exportar : public pruebas::ConCarpetaDelPrograma {};

TEST_F(Exportar, EscribeUnaCopiaQueSePuedeImportar) {
  base->crear_empleado(QStringLiteral("ana"), QStringLiteral("clave1"), QStringLiteral("Ana López Ruiz"), true);
  QTemporaryDir destino;
  const QString ruta = destino.filePath(QStringLiteral("copia.db"));
  Silenciar s;
  s.elegir_archivo(ruta);
  EXPECT_TRUE(exportar_bd(nullptr, base.db()));
  ASSERT_EQ(s.mensajes().size(), 1u);
  // Type, title and text are compared at once, including the full path of the copy.
  EXPECT_EQ(s.mensajes()[0], (MensajeRegistrado{TIPO_INFO, QStringLiteral("Exportación completa"),
                                                QStringLiteral("Base de datos exportada a:\n") + ruta}));
  // The copy passes the same check that import applies, so whatever is exported can be brought
  // back in.
  EXPECT_NO_THROW(importacion::revisar(ruta));
  EXPECT_TRUE(Database(ruta).autenticar(QStringLiteral("ana"), QStringLiteral("clave1")));
  // Solo la copia: nada a medias junto a ella.
  EXPECT_EQ(nombres_en(destino.path()), QStringList{"copia.db"});
}

TEST_F(Exportar, NuncaSobreElArchivoAbiertoYSinRutaNoHaceNada) {
  const QByteArray antes = contenido(base.ruta());
  {
    Silenciar s;
    // Choosing the open database as the destination ends in an error, with the file unchanged and
    // the connection still open.
    s.elegir_archivo(base.ruta());
    EXPECT_FALSE(exportar_bd(nullptr, base.db()));
    ASSERT_EQ(s.mensajes().size(), 1u);
    EXPECT_EQ(s.mensajes()[0].titulo, QStringLiteral("Error al exportar"));
    EXPECT_TRUE(s.mensajes()[0].texto.startsWith(QStringLiteral("No se pudo exportar la base de datos:\n")));
    EXPECT_EQ(contenido(base.ruta()), antes);
    EXPECT_TRUE(base->abierta());
  }
  Silenciar s;
  // No path stands for a cancelled file picker: the export returns false without showing any
  // message, because cancelling is not an error.
  s.elegir_archivo(std::nullopt);
  EXPECT_FALSE(exportar_bd(nullptr, base.db()));
  EXPECT_TRUE(s.mensajes().empty());
}

}  // namespace
