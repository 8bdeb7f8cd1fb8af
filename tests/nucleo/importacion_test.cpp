// Un archivo importado aporta sus datos, nunca sus definiciones: lo que de él queda en el lugar de la
// base tiene el esquema que el propio programa arma, sea cual sea la forma en que llegó.

#include "nucleo/importacion.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <functional>

#include <sys/stat.h>

#include "nucleo/conexion.h"
#include "nucleo/database.h"
#include "nucleo/esquema.h"
#include "soporte/base_temporal.h"

using namespace bruvela;

namespace {

// Cada objeto del archivo con su definición guardada, los espacios reducidos: lo que se compara.
QStringList definiciones(const QString& ruta) {
  // A bare connection reads the file as it stands; opening it with Database could complete the
  // schema and hide the very differences being looked for.
  Conexion c(ruta);
  QStringList r;
  for (const Fila& f : c.consultar("SELECT type, name, tbl_name, sql FROM sqlite_master "
                                   "WHERE name NOT LIKE 'sqlite_%' ORDER BY type, name")) {
    // Runs of whitespace become one space, so line breaks and indentation do not count. Any other
    // difference in the stored SQL, including column order or an extra constraint, does.
    QString sql = f.texto("sql");
    sql.replace(QRegularExpression(QStringLiteral("\\s+")), QStringLiteral(" "));
    r << f.texto("type") + QLatin1Char('|') + f.texto("name") + QLatin1Char('|') + f.texto("tbl_name") +
             QLatin1Char('|') + sql.trimmed();
  }
  return r;
}

// The counts follow the order of esquema::tablas(), so two vectors match position by position.
// Each of those tables has to exist in the file, or its query fails.
std::vector<long long> conteos(const QString& ruta) {
  Conexion c(ruta);
  std::vector<long long> r;
  for (const char* t : esquema::tablas())
    r.push_back(c.escalar(QByteArray("SELECT COUNT(*) FROM ").append(t).constData()).entero());
  return r;
}

// Vuelve a crear `tabla` con la definición que da `cambiar` a partir de la guardada, con sus datos:
// así llega un archivo que alguien rehízo a mano.
void rehacer_tabla(Conexion& c, const QString& tabla, const std::function<QString(QString)>& cambiar) {
  // ALTER TABLE cannot add a CHECK or UNIQUE to an existing column, so a second table is created,
  // filled and renamed. The new definition must keep the number and order of columns, because
  // INSERT ... SELECT * pairs them by position.
  QString sql = c.escalar("SELECT sql FROM sqlite_master WHERE type = 'table' AND name = ?", {tabla}).texto();
  sql = cambiar(sql);
  const QString nueva = tabla + QStringLiteral("_nueva");
  // The optional quotes also match a stored name that SQLite has quoted, as it does after a
  // rename.
  sql.replace(QRegularExpression(QStringLiteral("^CREATE TABLE \"?%1\"?").arg(tabla)),
              QStringLiteral("CREATE TABLE %1").arg(nueva));
  // Dropping a table counts as deleting its rows, which active foreign keys would refuse when
  // others point to them. The setting lasts for this connection.
  c.ejecutar_guion("PRAGMA foreign_keys = OFF");
  c.ejecutar_guion(sql.toUtf8().constData());
  // DROP TABLE also removes the indexes and triggers of the table and they are not made again
  // here, so the rebuilt file lacks them as well.
  c.ejecutar_guion(QStringLiteral("INSERT INTO %1 SELECT * FROM %2; DROP TABLE %2; ALTER TABLE %1 RENAME TO %2;")
                       .arg(nueva, tabla)
                       .toUtf8()
                       .constData());
}

// Each test starts with its own folder holding two closed databases: origen, with an employee, a
// business name, a client and three sales, and fresca, with nothing beyond what the program
// creates. The destination does not exist until copiar writes it.
class Importacion : public ::testing::Test {
 protected:
  QTemporaryDir dir;
  QString origen() const { return dir.filePath(QStringLiteral("sucursal.db")); }
  QString destino() const { return dir.filePath(QStringLiteral("bruvela.db.importando")); }
  QString fresca() const { return dir.filePath(QStringLiteral("fresca.db")); }
  // Id of the last sale made in SetUp; the CHECK case uses it as its limit.
  std::int64_t ultima_venta = 0;

  void SetUp() override {
    Database d(origen());
    d.crear_empleado(QStringLiteral("zoe"), QStringLiteral("clave9"), QStringLiteral("Zoe Ruiz Paz"), true);
    d.set_config(CLAVE_NOMBRE_NEGOCIO, QStringLiteral("Lavandería Importada"));
    d.agregar_cliente({.nombre = QStringLiteral("Lupita Gómez"), .telefono = QStringLiteral("5512345678")});
    const Fila base = *d.servicio_base();
    for (int i = 0; i < 3; ++i)
      ultima_venta = d.registrar_venta({{.servicio_id = base.entero("id"),
                                         .nombre = base.texto("nombre"),
                                         .cantidad = 3,
                                         .precio_unitario = 20,
                                         .costo_unitario = 8}},
                                       QStringLiteral("Efectivo"), std::nullopt, 100.0, QStringLiteral("zoe"));
    // Opening is enough to create the file with the program's schema, which then serves as the
    // model for comparing definitions.
    Database f(fresca());
  }

  // Una venta nueva en el archivo ya importado, como la haría la caja.
  static std::int64_t vender(Database& d) {
    // Needs the base service, and the sale is signed by the employee created in SetUp, so it
    // exercises the imported data and not just the empty structure.
    const Fila base = *d.servicio_base();
    return d.registrar_venta({{.servicio_id = base.entero("id"),
                               .nombre = base.texto("nombre"),
                               .cantidad = 1,
                               .precio_unitario = 45,
                               .costo_unitario = 10}},
                             QStringLiteral("Efectivo"), std::nullopt, 50.0, QStringLiteral("zoe"));
  }
};

// Each case damages a fresh copy of the source, imports it, and compares the result twice:
// definitions against fresca and row counts against the damaged file. Then it opens the result and
// runs its own check, which usually does what the damage would have prevented.
TEST_F(Importacion, DelArchivoHostilSoloLleganLosDatos) {
  struct Caso {
    const char* nombre;
    std::function<void(Conexion&, std::int64_t ultima)> danar;
    std::function<void(Database&, const importacion::Informe&)> revisar;
  };
  const Caso casos[] = {
      {"CHECK que frena las ventas nuevas",
       [](Conexion& c, std::int64_t ultima) {
         // The existing rows satisfy the constraint, so the rebuild itself works. With three sales
         // the limit is 3, and the next one, with id 4, would fail if the CHECK had come along.
         rehacer_tabla(c, "ventas", [&](QString sql) {
           // Cutting at the last parenthesis removes the one that closes the column list; the
           // added text ends with two, one for the CHECK and one to close the table again.
           return sql.left(sql.lastIndexOf(')')) + QStringLiteral(", CHECK (id <= %1))").arg(ultima);
         });
       },
       [](Database& d, const importacion::Informe& i) {
         // An altered definition is not reported, because no data was lost or left pointing
         // nowhere.
         EXPECT_TRUE(i.limpio()) << i.texto().toStdString();
         EXPECT_GT(vender(d), 0);
       }},
      {"UNIQUE de más en el teléfono de los clientes",
       [](Conexion& c, std::int64_t) {
         rehacer_tabla(c, "clientes", [](QString sql) {
           return sql.replace(QStringLiteral("telefono TEXT NOT NULL"),
                              QStringLiteral("telefono TEXT NOT NULL UNIQUE"));
         });
       },
       [](Database& d, const importacion::Informe&) {
         // Same telephone as the client from SetUp, so an inherited UNIQUE would reject it.
         EXPECT_GT(d.agregar_cliente(
                       {.nombre = QStringLiteral("Lupita Gómez Hija"), .telefono = QStringLiteral("5512345678")}),
                   0);
       }},
      {"DEFAULT cambiado",
       [](Conexion& c, std::int64_t) {
         rehacer_tabla(c, "productos", [](QString sql) {
           return sql.replace(QStringLiteral("activo INTEGER NOT NULL DEFAULT 1"),
                              QStringLiteral("activo INTEGER NOT NULL DEFAULT 0"));
         });
       },
       [](Database& d, const importacion::Informe&) {
         // activo is omitted so that the column's default decides its value: 1 in the program's
         // schema, 0 in the damaged file.
         d.conn().ejecutar("INSERT INTO productos (nombre) VALUES ('Suavizante')");
         EXPECT_EQ(d.conn().escalar("SELECT activo FROM productos WHERE nombre = 'Suavizante'").entero(), 1);
       }},
      {"referencias rotas",
       [](Conexion& c, std::int64_t) {
         // Enforcement is turned off on this connection so that a detail of sale 999, which does
         // not exist, can be stored.
         c.ejecutar_guion(
             "PRAGMA foreign_keys = OFF; "
             "INSERT INTO venta_detalle (venta_id, nombre_producto, cantidad, precio_unitario, costo_unitario, "
             "subtotal) VALUES (999, 'Planchado', 1, 30, 5, 30);");
       },
       [](Database&, const importacion::Informe& i) {
         ASSERT_EQ(i.referencias_rotas.size(), 1);
         EXPECT_TRUE(i.referencias_rotas[0].contains(QStringLiteral("venta_detalle")));
         EXPECT_TRUE(i.referencias_rotas[0].contains(QStringLiteral("«venta_id»")));
         EXPECT_TRUE(i.referencias_rotas[0].endsWith(QStringLiteral(" no está en ventas.")));
         EXPECT_TRUE(i.texto().startsWith(QStringLiteral("Registros que apuntan a otros")));
       }},
      {"muchas referencias rotas",
       [](Conexion& c, std::int64_t) {
         c.ejecutar_guion("PRAGMA foreign_keys = OFF");
         for (int i = 0; i < 15; ++i)
           c.ejecutar("INSERT INTO abonos (venta_id, fecha, monto) VALUES (?, '2026-08-01 10:00:00', 5)", {500 + i});
       },
       [](Database&, const importacion::Informe& i) {
         // Fifteen payments point to sales 500 to 514. The report lists six and sums up the rest
         // in a seventh line: 6 + 9 = 15.
         ASSERT_EQ(i.referencias_rotas.size(), 7);
         EXPECT_EQ(i.referencias_rotas.back(), QStringLiteral("… y 9 más"));
       }},
      {"columna de más",
       [](Conexion& c, std::int64_t) {
         c.ejecutar_guion("ALTER TABLE clientes ADD COLUMN apodo TEXT; UPDATE clientes SET apodo = 'La güera';");
       },
       [](Database& d, const importacion::Informe& i) {
         // The foreign column is announced and left out, while the rest of the client's row
         // arrives.
         EXPECT_EQ(i.columnas_ajenas, QStringList{"· clientes: «apodo» no se trae."});
         EXPECT_EQ(d.conn().escalar("SELECT nombre FROM clientes").texto(), QStringLiteral("Lupita Gómez"));
       }},
      {"índice que falta",
       [](Conexion& c, std::int64_t) { c.ejecutar_guion("DROP INDEX idx_ventas_fecha; DROP INDEX idx_abonos_fecha;"); },
       [](Database& d, const importacion::Informe& i) {
         EXPECT_TRUE(i.limpio());
         EXPECT_EQ(d.conn().escalar("SELECT COUNT(*) FROM sqlite_master WHERE name = 'idx_ventas_fecha'").entero(), 1);
       }},
      {"contador de ids en el tope",
       [](Conexion& c, std::int64_t) {
         // This is the largest 64-bit signed integer. With AUTOINCREMENT there is no id after it,
         // so a counter copied as it is would make the next sale fail.
         c.ejecutar_guion("UPDATE sqlite_sequence SET seq = 9223372036854775807 WHERE name = 'ventas'");
       },
       [](Database& d, const importacion::Informe&) { EXPECT_GT(vender(d), 0); }},
  };
  // Read before the cases run. If the file could not be opened this is empty, and the comparison
  // at the end fails instead of passing unnoticed.
  const QByteArray intacto = [&] {
    QFile f(origen());
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }();
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    const QString hostil = dir.filePath(QStringLiteral("hostil.db"));
    // QFile::copy does not overwrite, so the copy from the previous case has to go first.
    QFile::remove(hostil);
    ASSERT_TRUE(QFile::copy(origen(), hostil));
    {
      // The scope closes the connection, and with it the damage is complete before copiar reads
      // the file.
      Conexion con(hostil);
      c.danar(con, ultima_venta);
    }
    importacion::Informe informe;
    ASSERT_NO_THROW(informe = importacion::copiar(hostil, destino()));
    EXPECT_FALSE(QFile::exists(destino() + QStringLiteral(".fuente")));
    // La forma es la del programa, definición por definición.
    EXPECT_EQ(definiciones(destino()), definiciones(fresca()));
    // Llegan todas las filas, también las que apuntan a lo que no está: se dicen, no se tiran.
    EXPECT_EQ(conteos(destino()), conteos(hostil));
    {
      // Closed at the end of this block, before the destination is removed to make room for the
      // next case.
      Database d(destino());
      EXPECT_TRUE(d.advertencias().isEmpty()) << d.advertencias().join('\n').toStdString();
      EXPECT_EQ(d.nombre_negocio(), QStringLiteral("Lavandería Importada"));
      EXPECT_TRUE(d.autenticar(QStringLiteral("zoe"), QStringLiteral("clave9")));
      EXPECT_EQ(d.listar_servicios().size(), 1u);
      c.revisar(d, informe);
    }
    QFile::remove(destino());
  }
  QFile f(origen());
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_EQ(f.readAll(), intacto);
}

// Here the damage is in the data: a sale without a date, possible in the source once NOT NULL is
// gone, does not fit the program's table. The whole import is rejected instead of dropping or
// inventing that value.
TEST_F(Importacion, DatosQueElEsquemaDelProgramaNoAceptaSeRechazan) {
  {
    Conexion c(origen());
    rehacer_tabla(c, "ventas", [](QString sql) {
      return sql.replace(QStringLiteral("fecha TEXT NOT NULL"), QStringLiteral("fecha TEXT"));
    });
    c.ejecutar_guion("UPDATE ventas SET fecha = NULL WHERE id = 1");
  }
  try {
    importacion::copiar(origen(), destino());
    // Ends the test if copiar returns normally. A try block is used instead of EXPECT_THROW in
    // order to inspect the message, which must name the table.
    FAIL() << "debió rechazarse";
  } catch (const importacion::ErrorArchivoNoValido& e) {
    EXPECT_TRUE(e.mensaje().startsWith(QStringLiteral("Los datos de «ventas» no caben en la forma que usa el sistema")))
        << e.mensaje().toStdString();
  }
  // A rejected import leaves neither a half-filled destination nor its working copy behind.
  EXPECT_FALSE(QFile::exists(destino()));
  EXPECT_FALSE(QFile::exists(destino() + QStringLiteral(".fuente")));
}

TEST_F(Importacion, UnArchivoViejoGanaLasColumnasDeLaMigracion) {
  // Un archivo de antes de los descuentos y los límites de crédito: llega con la forma de hoy.
  {
    Conexion c(origen());
    c.ejecutar_guion("PRAGMA foreign_keys = OFF");
    c.ejecutar_guion(
        "ALTER TABLE clientes DROP COLUMN limite_credito; ALTER TABLE ventas DROP COLUMN saldo_pendiente; "
        "DROP TABLE cfdis;");
  }
  importacion::Informe informe = importacion::copiar(origen(), destino());
  EXPECT_TRUE(informe.limpio()) << informe.texto().toStdString();
  // Equality includes the order of the columns. The result is therefore not the old table with
  // additions at the end, as happens when Database opens an old file directly.
  EXPECT_EQ(definiciones(destino()), definiciones(fresca()));
  Database d(destino());
  EXPECT_EQ(d.conn().escalar("SELECT limite_credito FROM clientes").real(), 0.0);
  EXPECT_EQ(d.conn().escalar("SELECT COUNT(*) FROM ventas").entero(), 3);
}

TEST_F(Importacion, CarpetasYTuberiasDicenLoQueSon) {
  struct Caso {
    const char* nombre;
    QString ruta;
    QString dice;
  };
  const QString carpeta = dir.filePath(QStringLiteral("una_carpeta.db"));
  ASSERT_TRUE(QDir().mkpath(carpeta));
  const QString tuberia = dir.filePath(QStringLiteral("tuberia.db"));
  // Opening a pipe for reading waits until someone writes, and here nobody does. The kind of file
  // has to be found out before opening it, or the test would hang instead of failing.
  ASSERT_EQ(::mkfifo(QFile::encodeName(tuberia).constData(), 0600), 0);
  const Caso casos[] = {
      {"carpeta", carpeta, QStringLiteral("es una carpeta")},
      {"tubería", tuberia, QStringLiteral("es una tubería (FIFO)")},
      {"no existe", dir.filePath(QStringLiteral("nada.db")), QStringLiteral("No se encontró el archivo.")},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    // Both entry points must give the same explanation, since either can be the first to receive
    // the path.
    EXPECT_TRUE(pruebas::error_de([&] { importacion::revisar(c.ruta); }).contains(c.dice));
    EXPECT_TRUE(pruebas::error_de([&] { importacion::copiar(c.ruta, destino()); }).contains(c.dice));
  }
  // Abrirlos como la base del programa tampoco se queda esperando ni dice otra cosa.
  EXPECT_TRUE(pruebas::error_de([&] { Database d(carpeta); }).contains(QStringLiteral("es una carpeta")));
  EXPECT_TRUE(pruebas::error_de([&] { Database d(tuberia); }).contains(QStringLiteral("es una tubería")));
}

}  // namespace
