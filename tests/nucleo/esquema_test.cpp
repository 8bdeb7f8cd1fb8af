/*
 * Opens databases on temporary files and compares what SQLite's own catalog says about them with
 * the declarations and indexes written out here. The helpers turn catalog queries into lists of
 * strings, so a whole schema is compared as text and a failure reads as a line-by-line difference.
 * kDeclaraciones and kIndices serve twice: a new file must match them in creation order, and a
 * migrated one must match them once sorted. The Migracion tests write an old-shaped file through a
 * bare Conexion, let it close, and then open it with Database, whose constructor does the
 * migrating. Dumps taken around a second opening show that it changes nothing.
 */
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <map>

#include "nucleo/database.h"
#include "nucleo/esquema.h"
#include "soporte/base_temporal.h"

using namespace bruvela;

namespace {

// Names come in cid order, which is the order of the columns in the table. That matters for
// migrated files, where an added column goes to the end. A table that does not exist gives an
// empty list, not an error.
QStringList columnas(Database& db, const char* tabla) {
  QStringList c;
  for (const Fila& f : db.conn().consultar("SELECT name FROM pragma_table_info(?) ORDER BY cid", {tabla}))
    c << f.texto("name");
  return c;
}

// Objects of one type in rowid order of the catalog, which for a newly built file is the order in
// which they were created. The test on a new file compares against that order.
QStringList objetos(Database& db, const char* tipo) {
  QStringList n;
  // The first filter drops what SQLite creates by itself, such as sqlite_sequence and the
  // automatic indexes behind UNIQUE. The second drops the search table together with its
  // supporting tables, which share its prefix.
  for (const Fila& f : db.conn().consultar("SELECT name FROM sqlite_master WHERE type = ? AND name NOT LIKE 'sqlite_%' "
                                           "AND name NOT LIKE 'variantes_busqueda%' ORDER BY rowid",
                                           {tipo}))
    n << f.texto("name");
  return n;
}

// Cada columna con todo lo que la declara: "nombre TIPO NOT NULL DEFAULT x PK -> tabla(columna)".
QStringList declaraciones(Database& db, const char* tabla) {
  // Maps a column to the suffix that describes its foreign key; the loop over the columns further
  // down looks it up by name.
  std::map<QString, QString> foraneas;
  // "from", "table" and "to" are SQL keywords, so they are quoted and given aliases. The target
  // column is NULL when REFERENCES names just the table, and then it is written as id.
  for (const Fila& f : db.conn().consultar("SELECT \"from\" AS de, \"table\" AS t, \"to\" AS a "
                                           "FROM pragma_foreign_key_list(?)",
                                           {tabla}))
    foraneas[f.texto("de")] = QStringLiteral(" -> %1(%2)").arg(f.texto("t"), f.texto_opt("a").value_or("id"));
  QStringList unicas;  // UNIQUE en la declaración de una sola columna
  // Origin 'u' picks the indexes that come from a UNIQUE constraint. A unique index made with
  // CREATE INDEX has origin 'c' and is left to indices_con_columnas.
  for (const Fila& i : db.conn().consultar("SELECT name FROM pragma_index_list(?) WHERE origin = 'u'", {tabla})) {
    auto cols = db.conn().consultar("SELECT name FROM pragma_index_info(?)", {i.texto("name")});
    // A constraint over several columns does not make any one of them unique, so it must not mark
    // them. The size check also guards the access to cols[0].
    if (cols.size() == 1) unicas << cols[0].texto("name");
  }
  QStringList c;
  for (const Fila& f : db.conn().consultar(
           "SELECT name, type, \"notnull\" AS nn, dflt_value, pk FROM pragma_table_info(?) ORDER BY cid", {tabla})) {
    // The pieces are appended in a fixed order, whatever order the SQL used. The old file says
    // "usuario TEXT UNIQUE NOT NULL", yet it yields "usuario TEXT NOT NULL UNIQUE", the same text
    // as a new file.
    QString d = f.texto("name") + " " + f.texto("type");
    if (f.bandera("nn")) d += " NOT NULL";
    // SQLite returns the default as SQL text, so a string keeps its quotes: unidad gives DEFAULT
    // 'pieza'. NULL here means that no default was declared, which differs from a default of 0.
    if (auto omision = f.texto_opt("dflt_value")) d += " DEFAULT " + *omision;
    // pk is 0 outside the primary key and a position counted from 1 inside it, so it works as a
    // flag.
    if (f.bandera("pk")) d += " PK";
    if (unicas.contains(f.texto("name"))) d += " UNIQUE";
    // For a column without a foreign key, operator[] inserts an empty string and returns it, so
    // nothing is appended.
    d += foraneas[f.texto("name")];
    c << d;
  }
  return c;
}

// Cada índice con su tabla, sus columnas en orden y si es único.
QStringList indices_con_columnas(Database& db) {
  QStringList r;
  // The automatic indexes of UNIQUE columns are skipped because declaraciones already reports them
  // as part of the column.
  for (const Fila& i : db.conn().consultar("SELECT name, tbl_name FROM sqlite_master WHERE type = 'index' AND name NOT "
                                           "LIKE 'sqlite_%' ORDER BY rowid")) {
    QStringList cols;
    // The order by seqno is part of what is checked: the same columns in another order make an
    // index that serves other queries.
    for (const Fila& c : db.conn().consultar("SELECT name FROM pragma_index_info(?) ORDER BY seqno", {i.texto("name")}))
      cols << c.texto("name");
    // The catalog row does not say whether an index is unique, so it is asked of the list of
    // indexes of its table, filtered by name.
    const bool unico = db.conn()
                           .escalar("SELECT \"unique\" FROM pragma_index_list(?) WHERE name = ?",
                                    {i.texto("tbl_name"), i.texto("name")})
                           .entero() != 0;
    // Gives, for instance, "idx_abonos_fecha abonos(fecha)", with " UNIQUE" at the end when it
    // applies. Entries in kIndices must follow this format exactly, including the comma and space
    // between columns.
    r << QStringLiteral("%1 %2(%3)%4")
             .arg(i.texto("name"), i.texto("tbl_name"), cols.join(", "), unico ? " UNIQUE" : "");
  }
  return r;
}

// Todo lo que hay en el archivo: definiciones y contenido de cada tabla.
QString volcado(Database& db) {
  QString s;
  // Sorting by type and name keeps the dump independent of the order in which the catalog stores
  // its entries. The definitions include the search tables, indexes and triggers, not just the
  // data tables.
  for (const Fila& f : db.conn().consultar("SELECT type, name, sql FROM sqlite_master ORDER BY type, name"))
    s += f.texto("type") + "|" + f.texto("name") + "|" + f.texto("sql") + "\n";
  // A table name cannot be a bound parameter, so it is joined to the SQL; it comes from the
  // program's own list. Each row becomes a line of JSON, so a changed value, an added row or a
  // lost one alters the text.
  for (const char* t : esquema::tablas())
    for (const Fila& f : db.conn().consultar(std::string("SELECT * FROM ") + t))
      s += QString::fromStdString(f.a_json().dump()) + "\n";
  return s;
}

// Cada tabla con la declaración completa de sus columnas, en orden: tipo, NOT NULL, valor por
// omisión, llave primaria, UNIQUE y clave foránea.
const std::vector<std::pair<const char*, std::vector<const char*>>> kDeclaraciones = {
    {"productos",
     {"id INTEGER PK", "nombre TEXT NOT NULL", "descripcion TEXT", "categoria TEXT", "tipo_producto TEXT",
      "precio_costo REAL NOT NULL DEFAULT 0", "precio_venta REAL NOT NULL DEFAULT 0", "proveedor TEXT",
      "proveedor_id INTEGER -> proveedores(id)", "activo INTEGER NOT NULL DEFAULT 1",
      "es_ejemplo INTEGER NOT NULL DEFAULT 0", "clave_prod_serv TEXT", "clave_unidad TEXT"}},
    {"variantes",
     {"id INTEGER PK", "producto_id INTEGER NOT NULL -> productos(id)", "tamano TEXT", "sabor TEXT",
      "codigo TEXT UNIQUE", "stock INTEGER NOT NULL DEFAULT 0", "stock_minimo INTEGER NOT NULL DEFAULT 5",
      "controla_stock INTEGER NOT NULL DEFAULT 1", "alerta_stock INTEGER NOT NULL DEFAULT 1", "precio_venta REAL",
      "precio_costo REAL", "activo INTEGER NOT NULL DEFAULT 1", "es_ejemplo INTEGER NOT NULL DEFAULT 0"}},
    {"ventas",
     {"id INTEGER PK", "fecha TEXT NOT NULL", "total REAL NOT NULL", "costo_total REAL NOT NULL", "metodo_pago TEXT",
      "cliente TEXT", "cliente_id INTEGER -> clientes(id)", "recibido REAL", "cambio REAL",
      "descuento_porcentaje INTEGER NOT NULL DEFAULT 0", "descuento_monto REAL NOT NULL DEFAULT 0",
      "saldo_pendiente REAL NOT NULL DEFAULT 0", "fecha_entrega TEXT", "instrucciones TEXT", "estado_pedido TEXT",
      "empleado_usuario TEXT"}},
    {"abonos",
     {"id INTEGER PK", "venta_id INTEGER NOT NULL -> ventas(id)", "fecha TEXT NOT NULL", "monto REAL NOT NULL",
      "empleado_usuario TEXT"}},
    {"venta_detalle",
     {"id INTEGER PK", "venta_id INTEGER NOT NULL -> ventas(id)", "variante_id INTEGER -> variantes(id)",
      "servicio_id INTEGER -> servicios(id)", "empleado_atendio TEXT", "nombre_producto TEXT NOT NULL",
      "variante_desc TEXT", "cantidad INTEGER NOT NULL", "precio_unitario REAL NOT NULL",
      "costo_unitario REAL NOT NULL", "subtotal REAL NOT NULL", "stock_descontado INTEGER"}},
    {"cobros_terminal",
     {"id INTEGER PK", "venta_id INTEGER -> ventas(id)", "fecha TEXT NOT NULL", "estado TEXT NOT NULL",
      "proveedor TEXT NOT NULL", "order_id TEXT", "terminal_id TEXT", "monto REAL NOT NULL", "respuesta_raw TEXT",
      "error TEXT", "empleado_usuario TEXT"}},
    {"cfdis",
     {"id INTEGER PK", "venta_id INTEGER NOT NULL -> ventas(id)", "fecha TEXT NOT NULL", "estado TEXT NOT NULL",
      "uuid TEXT", "serie TEXT", "folio TEXT", "receptor_rfc TEXT NOT NULL", "receptor_nombre TEXT NOT NULL",
      "total REAL NOT NULL", "xml TEXT", "pdf_base64 TEXT", "error TEXT", "empleado_usuario TEXT"}},
    {"config", {"clave TEXT PK", "valor TEXT"}},
    {"empleados",
     {"id INTEGER PK", "usuario TEXT NOT NULL UNIQUE", "password_hash TEXT NOT NULL", "nombre_completo TEXT NOT NULL",
      "es_admin INTEGER NOT NULL DEFAULT 0", "activo INTEGER NOT NULL DEFAULT 1", "permisos_json TEXT"}},
    {"impresoras",
     {"id INTEGER PK", "alias TEXT NOT NULL", "nombre_sistema TEXT NOT NULL",
      "predeterminada INTEGER NOT NULL DEFAULT 0"}},
    {"clientes",
     {"id INTEGER PK", "nombre TEXT NOT NULL", "telefono TEXT NOT NULL", "correo TEXT", "direccion TEXT",
      "descuento INTEGER NOT NULL DEFAULT 0", "activo INTEGER NOT NULL DEFAULT 1",
      "tiene_tarjeta INTEGER NOT NULL DEFAULT 0", "numero_tarjeta TEXT", "es_ejemplo INTEGER NOT NULL DEFAULT 0",
      "rfc TEXT", "uso_cfdi TEXT", "regimen_fiscal TEXT", "codigo_postal_fiscal TEXT",
      "limite_credito REAL NOT NULL DEFAULT 0"}},
    {"proveedores",
     {"id INTEGER PK", "nombre TEXT NOT NULL", "contacto TEXT", "telefono TEXT", "correo TEXT", "direccion TEXT",
      "notas TEXT", "activo INTEGER NOT NULL DEFAULT 1", "es_ejemplo INTEGER NOT NULL DEFAULT 0"}},
    {"servicios",
     {"id INTEGER PK", "nombre TEXT NOT NULL", "costo REAL NOT NULL", "unidad TEXT NOT NULL DEFAULT 'pieza'",
      "costo_estimado REAL NOT NULL DEFAULT 0", "minimo_kg REAL NOT NULL DEFAULT 0",
      "permanente INTEGER NOT NULL DEFAULT 0", "activo INTEGER NOT NULL DEFAULT 1",
      "es_ejemplo INTEGER NOT NULL DEFAULT 0"}},
    {"promociones",
     {"id INTEGER PK", "tipo TEXT NOT NULL", "producto_id INTEGER -> productos(id)", "nombre_producto TEXT",
      "porcentaje REAL", "precio_especial REAL", "dia_semana INTEGER", "dias_semana TEXT",
      "alcance TEXT NOT NULL DEFAULT 'TODOS'", "alcance_categoria TEXT", "fecha_inicio TEXT", "fecha_fin TEXT",
      "activo INTEGER NOT NULL DEFAULT 1"}},
    {"movimientos_caja",
     {"id INTEGER PK", "fecha TEXT NOT NULL", "tipo TEXT NOT NULL", "monto REAL NOT NULL", "concepto TEXT",
      "empleado_usuario TEXT"}},
    {"movimientos_inventario",
     {"id INTEGER PK", "fecha TEXT NOT NULL", "variante_id INTEGER NOT NULL -> variantes(id)",
      "nombre_producto TEXT NOT NULL", "variante_desc TEXT", "tipo TEXT NOT NULL", "cantidad INTEGER NOT NULL",
      "motivo TEXT", "empleado_usuario TEXT"}},
    {"devoluciones",
     {"id INTEGER PK", "venta_id INTEGER NOT NULL -> ventas(id)", "fecha TEXT NOT NULL", "motivo TEXT",
      "monto_total REAL NOT NULL", "empleado_usuario TEXT", "saldo_descontado REAL NOT NULL DEFAULT 0"}},
    {"devolucion_detalle",
     {"id INTEGER PK", "devolucion_id INTEGER NOT NULL -> devoluciones(id)", "variante_id INTEGER -> variantes(id)",
      "nombre_producto TEXT NOT NULL", "variante_desc TEXT", "cantidad INTEGER NOT NULL",
      "precio_unitario REAL NOT NULL", "subtotal REAL NOT NULL"}},
    {"compras",
     {"id INTEGER PK", "fecha TEXT NOT NULL", "proveedor_id INTEGER NOT NULL -> proveedores(id)",
      "nombre_proveedor TEXT NOT NULL", "total REAL NOT NULL", "notas TEXT", "empleado_usuario TEXT"}},
    {"compra_detalle",
     {"id INTEGER PK", "compra_id INTEGER NOT NULL -> compras(id)", "variante_id INTEGER -> variantes(id)",
      "nombre_producto TEXT NOT NULL", "variante_desc TEXT", "cantidad INTEGER NOT NULL",
      "costo_unitario REAL NOT NULL", "subtotal REAL NOT NULL"}},
    {"listas_compra",
     {"id INTEGER PK", "nombre TEXT NOT NULL", "fecha TEXT NOT NULL", "proveedor_id INTEGER -> proveedores(id)",
      "nombre_proveedor TEXT", "notas TEXT", "comprada INTEGER NOT NULL DEFAULT 0", "fecha_comprada TEXT",
      "empleado_usuario TEXT"}},
    {"lista_compra_detalle",
     {"id INTEGER PK", "lista_id INTEGER NOT NULL -> listas_compra(id)", "variante_id INTEGER -> variantes(id)",
      "nombre_producto TEXT NOT NULL", "variante_desc TEXT", "cantidad INTEGER NOT NULL", "costo_estimado REAL"}},
    {"turnos_caja",
     {"id INTEGER PK", "empleado_usuario TEXT NOT NULL", "fecha_apertura TEXT NOT NULL", "monto_apertura REAL NOT NULL",
      "fecha_cierre TEXT", "monto_esperado REAL", "monto_contado REAL", "diferencia REAL", "notas_cierre TEXT"}},
    {"auditoria",
     {"id INTEGER PK", "fecha TEXT NOT NULL", "empleado_usuario TEXT", "accion TEXT NOT NULL", "entidad TEXT",
      "entidad_id INTEGER", "detalle TEXT"}},
    {"movil_operaciones",
     {"uuid TEXT PK", "tipo TEXT NOT NULL", "resultado TEXT NOT NULL", "entidad_id INTEGER", "mensaje TEXT",
      "telefono TEXT", "procesada TEXT NOT NULL"}},
};

// Cada índice con su tabla y sus columnas, en el orden de creación.
const QStringList kIndices = {
    "idx_variantes_producto_tamano_sabor variantes(producto_id, tamano, sabor) UNIQUE",
    "idx_variantes_producto_id variantes(producto_id)",
    "idx_abonos_venta_id abonos(venta_id)",
    "idx_cobros_terminal_venta_id cobros_terminal(venta_id)",
    "idx_cfdis_venta_id cfdis(venta_id)",
    "idx_ventas_fecha ventas(fecha)",
    "idx_venta_detalle_venta_id venta_detalle(venta_id)",
    "idx_venta_detalle_variante_id venta_detalle(variante_id)",
    "idx_movimientos_caja_fecha movimientos_caja(fecha)",
    "idx_movimientos_inventario_fecha movimientos_inventario(fecha)",
    "idx_movimientos_inventario_variante_id movimientos_inventario(variante_id)",
    "idx_promociones_producto_id promociones(producto_id)",
    "idx_devoluciones_venta_id devoluciones(venta_id)",
    "idx_devolucion_detalle_variante_id devolucion_detalle(variante_id)",
    "idx_turnos_caja_fecha_apertura turnos_caja(fecha_apertura)",
    "idx_auditoria_fecha auditoria(fecha)",
    "idx_compras_fecha compras(fecha)",
    "idx_compras_proveedor_id compras(proveedor_id)",
    "idx_compra_detalle_compra_id compra_detalle(compra_id)",
    "idx_compra_detalle_variante_id compra_detalle(variante_id)",
    "idx_productos_proveedor_id productos(proveedor_id)",
    "idx_ventas_cliente_id ventas(cliente_id)",
    "idx_abonos_fecha abonos(fecha)",
    "idx_clientes_nombre clientes(nombre)",
    "idx_clientes_telefono clientes(telefono)",
    "idx_ventas_pedidos_fecha ventas(fecha)",
    "idx_turnos_caja_fecha_cierre turnos_caja(fecha_cierre)",
    "idx_devoluciones_fecha devoluciones(fecha)",
    "idx_devolucion_detalle_devolucion_id devolucion_detalle(devolucion_id)",
    "idx_ventas_pedidos_abiertos ventas(fecha_entrega)",
    "idx_variantes_stock_bajo variantes(stock)",
};

// Texto de una lista para comparar y leer la diferencia cuando falla.
std::string texto(const QStringList& l) { return l.join('\n').toStdString(); }

// The literals hold UTF-8, so they are decoded explicitly before being compared with text from the
// database.
QStringList lista(const std::vector<const char*>& v) {
  QStringList l;
  for (const char* x : v) l << QString::fromUtf8(x);
  return l;
}

}  // namespace

// Creation order counts here. A new table has to enter kDeclaraciones at the position where the
// schema creates it, and a new index likewise in kIndices; appending them elsewhere fails even if
// the content is right.
TEST(Esquema, ArchivoNuevoTieneLasTablasColumnasEIndices) {
  pruebas::BaseTemporal b;
  QStringList esperadas;
  for (const auto& [t, c] : kDeclaraciones) esperadas << t;
  // El índice de búsqueda de texto es una tabla virtual con sus tablas de apoyo: no es de los datos.
  QStringList tablas = objetos(b.db(), "table");
  // Tampoco el contador de cambios de promociones, que mantienen disparadores.
  tablas.removeIf([](const QString& t) {
    return t.startsWith(QLatin1String("variantes_busqueda")) || t == QLatin1String("promociones_cambios");
  });
  EXPECT_EQ(texto(tablas), texto(esperadas));
  // The table name is attached to the message because the compared text holds just the columns,
  // and many tables begin alike.
  for (const auto& [t, c] : kDeclaraciones) EXPECT_EQ(texto(declaraciones(b.db(), t)), texto(lista(c))) << t;
  EXPECT_EQ(texto(indices_con_columnas(b.db())), texto(kIndices));
  // Triggers are checked by number alone, so adding or removing one in the schema means changing
  // this figure.
  EXPECT_EQ(b->conn().escalar("SELECT COUNT(*) FROM sqlite_master WHERE type = 'trigger'").entero(), 7);
  EXPECT_TRUE(b->advertencias().isEmpty());
}

// SQLite keeps both settings per connection, not in the file, so they are read through the
// connection that Database itself opened.
TEST(Esquema, ClavesForaneasActivasYEsperaDeCincoSegundos) {
  pruebas::BaseTemporal b;
  EXPECT_EQ(b->conn().escalar("PRAGMA foreign_keys").entero(), 1);
  EXPECT_EQ(b->conn().escalar("PRAGMA busy_timeout").entero(), 5000);
  // The row supplies each NOT NULL column of abonos that has no automatic value, so what is left
  // to reject it is venta_id 999, which names no sale. This shows the foreign keys at work and not
  // merely switched on.
  EXPECT_THROW(b->conn().ejecutar("INSERT INTO abonos (venta_id, fecha, monto) VALUES (999, 'x', 1)"), ErrorBaseDatos);
}

// Opening runs the schema preparation again over a file that already has it. Comparing rows as
// well as definitions also catches initial data being inserted a second time.
TEST(Esquema, SegundaAperturaNoCambiaNada) {
  pruebas::BaseTemporal b;
  QString antes = volcado(b.db());
  b.reabrir();
  EXPECT_EQ(volcado(b.db()), antes);
}

TEST(Esquema, ArchivoQueNoEsBaseFallaAlAbrir) {
  QTemporaryDir dir;
  QString ruta = dir.filePath("no_es_base.db");
  QFile f(ruta);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  // The bytes must be something other than a SQLite header: an empty file would be accepted as a
  // new database and the test would prove nothing.
  f.write(QByteArray(4096, 'x'));
  // Closing flushes QFile's buffer, so the content is on disk before Database reads it.
  f.close();
  // The object needs a name: Database(ruta); as a statement would declare a variable called ruta
  // instead of opening the file.
  EXPECT_THROW(Database db(ruta), ErrorBaseDatos);
}

namespace {

// Un archivo de una versión vieja: solo las columnas originales de las tablas que luego crecieron.
const char* kEsquemaViejo = R"SQL(
CREATE TABLE productos (id INTEGER PRIMARY KEY AUTOINCREMENT, nombre TEXT NOT NULL, descripcion TEXT, categoria TEXT,
  precio_costo REAL NOT NULL DEFAULT 0, precio_venta REAL NOT NULL DEFAULT 0, proveedor TEXT,
  activo INTEGER NOT NULL DEFAULT 1);
CREATE TABLE variantes (id INTEGER PRIMARY KEY AUTOINCREMENT, producto_id INTEGER NOT NULL REFERENCES productos(id),
  tamano TEXT, sabor TEXT, codigo TEXT UNIQUE, stock INTEGER NOT NULL DEFAULT 0, stock_minimo INTEGER NOT NULL DEFAULT 5,
  precio_venta REAL, precio_costo REAL, activo INTEGER NOT NULL DEFAULT 1, es_ejemplo INTEGER NOT NULL DEFAULT 0);
CREATE TABLE ventas (id INTEGER PRIMARY KEY AUTOINCREMENT, fecha TEXT NOT NULL, total REAL NOT NULL,
  costo_total REAL NOT NULL, metodo_pago TEXT, cliente TEXT, recibido REAL, cambio REAL, fecha_entrega TEXT,
  instrucciones TEXT, estado_pedido TEXT);
CREATE TABLE empleados (id INTEGER PRIMARY KEY AUTOINCREMENT, usuario TEXT UNIQUE NOT NULL, password_hash TEXT NOT NULL,
  nombre_completo TEXT NOT NULL, es_admin INTEGER NOT NULL DEFAULT 0, activo INTEGER NOT NULL DEFAULT 1);
CREATE TABLE clientes (id INTEGER PRIMARY KEY AUTOINCREMENT, nombre TEXT NOT NULL, telefono TEXT NOT NULL, correo TEXT,
  direccion TEXT, activo INTEGER NOT NULL DEFAULT 1);
CREATE TABLE proveedores (id INTEGER PRIMARY KEY AUTOINCREMENT, nombre TEXT NOT NULL, contacto TEXT, telefono TEXT,
  correo TEXT, direccion TEXT, notas TEXT, activo INTEGER NOT NULL DEFAULT 1);
CREATE TABLE servicios (id INTEGER PRIMARY KEY AUTOINCREMENT, nombre TEXT NOT NULL, costo REAL NOT NULL,
  unidad TEXT NOT NULL DEFAULT 'pieza', costo_estimado REAL NOT NULL DEFAULT 0, activo INTEGER NOT NULL DEFAULT 1);
CREATE TABLE promociones (id INTEGER PRIMARY KEY AUTOINCREMENT, tipo TEXT NOT NULL,
  producto_id INTEGER REFERENCES productos(id), nombre_producto TEXT, porcentaje REAL, dia_semana INTEGER,
  activo INTEGER NOT NULL DEFAULT 1);
INSERT INTO productos (nombre, precio_costo, precio_venta) VALUES ('Jabón', 10, 15);
INSERT INTO variantes (producto_id, tamano, codigo, stock) VALUES (1, '1 kg', '750100', 7);
INSERT INTO ventas (fecha, total, costo_total, metodo_pago) VALUES ('2024-01-02 10:00:00', 30, 20, 'Efectivo');
INSERT INTO servicios (nombre, costo, unidad) VALUES ('Lavado por kilo', 22, 'pieza');
INSERT INTO promociones (tipo, porcentaje, dia_semana) VALUES ('DESCUENTO', 10, 4);
INSERT INTO promociones (tipo, porcentaje, dia_semana) VALUES ('DESCUENTO', 10, 9);
INSERT INTO promociones (tipo, porcentaje) VALUES ('DESCUENTO', 5);
)SQL";

// A bare Conexion is used because opening with Database would already bring the file up to date.
// It closes on return, before the caller opens the file. The extra script runs second because it
// relies on the tables and on product 1 from the base script.
void crear_archivo_viejo(const QString& ruta, const char* extra = "") {
  Conexion c(ruta);
  c.ejecutar_guion(kEsquemaViejo);
  c.ejecutar_guion(extra);
}

}  // namespace

// A single opening must complete the structure and keep the rows. The checks go from column order
// to full declarations, then indexes, and finally the values carried over or converted.
TEST(Migracion, ArchivoViejoGanaLasColumnasYConservaSusDatos) {
  QTemporaryDir dir;
  QString ruta = dir.filePath("viejo.db");
  crear_archivo_viejo(ruta);
  Database db(ruta, reloj_fijo("2026-08-25 18:00:00"));

  // ALTER TABLE ADD COLUMN appends, so the eleven original names come first and the five added
  // ones follow in the order the migration adds them. This differs from a new file, which is why
  // columns must be read by name and not by position.
  EXPECT_EQ(columnas(db, "ventas").join(' '),
            "id fecha total costo_total metodo_pago cliente recibido cambio fecha_entrega instrucciones estado_pedido "
            "empleado_usuario descuento_porcentaje descuento_monto cliente_id saldo_pendiente");
  EXPECT_EQ(columnas(db, "promociones").join(' '),
            "id tipo producto_id nombre_producto porcentaje dia_semana activo precio_especial alcance "
            "alcance_categoria fecha_fin fecha_inicio dias_semana");
  EXPECT_EQ(columnas(db, "servicios").join(' '),
            "id nombre costo unidad costo_estimado activo es_ejemplo minimo_kg permanente");
  EXPECT_EQ(columnas(db, "clientes").join(' '),
            "id nombre telefono correo direccion activo descuento tiene_tarjeta numero_tarjeta es_ejemplo rfc "
            "uso_cfdi regimen_fiscal codigo_postal_fiscal limite_credito");
  EXPECT_TRUE(columnas(db, "variantes").contains("controla_stock"));
  EXPECT_TRUE(columnas(db, "empleados").contains("permisos_json"));
  EXPECT_TRUE(columnas(db, "proveedores").contains("es_ejemplo"));
  // The 25 tables in kDeclaraciones plus promociones_cambios. The old script creates eight of
  // them, so the remainder must come from the opening.
  EXPECT_EQ(objetos(db, "table").size(), 26);  // con el contador de cambios de promociones
  EXPECT_TRUE(objetos(db, "table").contains("promociones_cambios"));
  EXPECT_TRUE(objetos(db, "index").contains("idx_ventas_cliente_id"));
  // Cada columna agregada lleva la misma declaración que en un archivo nuevo (tipo, NOT NULL y valor
  // por omisión); solo las dos claves foráneas agregadas quedan como enteros simples.
  for (const auto& [t, c] : kDeclaraciones) {
    QStringList esperadas = lista(c);
    // The suffix is removed from both lists so that this one permitted difference does not count:
    // "cliente_id INTEGER -> clientes(id)" becomes "cliente_id INTEGER". replaceInStrings edits
    // the list in place and returns it, which allows the chaining.
    esperadas.replaceInStrings(" -> proveedores(id)", "").replaceInStrings(" -> clientes(id)", "");
    QStringList actuales = declaraciones(db, t);
    actuales.replaceInStrings(" -> proveedores(id)", "").replaceInStrings(" -> clientes(id)", "");
    // Sorted because the added columns sit at the end in the old file and in the middle in a new
    // one.
    esperadas.sort();
    actuales.sort();
    EXPECT_EQ(texto(actuales), texto(esperadas)) << t;
  }
  // The replacement above hides those two references in every table, so they are pinned here. A
  // table created whole, like listas_compra, keeps its key, while the columns added to productos
  // and ventas do not have it. The list's contains compares entire elements, so "cliente_id
  // INTEGER" would not match a string with the suffix.
  EXPECT_TRUE(declaraciones(db, "listas_compra").contains("proveedor_id INTEGER -> proveedores(id)"));
  EXPECT_TRUE(declaraciones(db, "productos").contains("proveedor_id INTEGER"));
  EXPECT_TRUE(declaraciones(db, "ventas").contains("cliente_id INTEGER"));
  // Both lists are sorted because indexes on an old file need not be created in the same sequence
  // as on a new one.
  QStringList indices_viejos = indices_con_columnas(db);
  QStringList indices_nuevos = kIndices;
  indices_viejos.sort();
  indices_nuevos.sort();
  EXPECT_EQ(texto(indices_viejos), texto(indices_nuevos));
  for (const char* i :
       {"idx_abonos_fecha", "idx_turnos_caja_fecha_cierre", "idx_devoluciones_fecha", "idx_variantes_stock_bajo"})
    EXPECT_TRUE(objetos(db, "index").contains(i)) << i;
  // El índice de búsqueda nace lleno: las variantes que ya estaban se encuentran por él.
  EXPECT_EQ(db.conn().escalar("SELECT COUNT(*) FROM variantes_busqueda").entero(),
            db.conn().escalar("SELECT COUNT(*) FROM variantes").entero());
  // Equal counts say that there is a row per variant; finding the code 750100 shows that its text
  // can be searched too.
  EXPECT_EQ(db.buscar_variantes(QStringLiteral("750100")).size(), 1u);

  // Los valores por omisión llegan a las filas viejas.
  auto v = db.conn().consultar_uno("SELECT * FROM variantes WHERE codigo = '750100'");
  // Fatal on purpose: the following lines dereference v.
  ASSERT_TRUE(v);
  EXPECT_EQ(v->entero("stock"), 7);
  EXPECT_EQ(v->entero("controla_stock"), 1);
  EXPECT_EQ(db.conn().escalar("SELECT saldo_pendiente FROM ventas").real(), 0.0);

  // El día único pasa a la lista; un número que no es día de la semana no.
  auto promos = db.conn().consultar("SELECT dia_semana, dias_semana, alcance FROM promociones ORDER BY id");
  // Fatal as well, because the three elements are accessed by index below.
  ASSERT_EQ(promos.size(), 3u);
  // The first promotion has day 4 and gets the text "4". The second has 9 and the third has no
  // day, so both lists stay NULL.
  EXPECT_EQ(promos[0].texto_opt("dias_semana"), std::optional<QString>("4"));
  EXPECT_FALSE(promos[1].texto_opt("dias_semana").has_value());
  EXPECT_FALSE(promos[2].texto_opt("dias_semana").has_value());
  EXPECT_EQ(promos[0].texto("alcance"), "TODOS");

  // El "Lavado por kilo" que ya existía se vuelve el servicio base en vez de duplicarse.
  auto servicios = db.listar_servicios();
  // Inserting the base service without recognising the existing one would give two here.
  ASSERT_EQ(servicios.size(), 1u);
  // These values tell conversion from plain defaults: permanente and minimo_kg default to 0 but
  // must be 1 and 3, and unidad changes from 'pieza' to 'kilo'. The cost of 22 belongs to the
  // business and is left as it was.
  EXPECT_EQ(servicios[0].entero("permanente"), 1);
  EXPECT_EQ(servicios[0].texto("unidad"), "kilo");
  EXPECT_EQ(servicios[0].real("costo"), 22.0);
  EXPECT_EQ(servicios[0].real("minimo_kg"), 3.0);
}

// The reference dump is taken after the first opening, since that one does change the file. From
// then on, neither the conversion of days nor that of the service may act again.
TEST(Migracion, SegundaAperturaDeUnArchivoViejoNoCambiaNada) {
  QTemporaryDir dir;
  QString ruta = dir.filePath("viejo.db");
  crear_archivo_viejo(ruta);
  QString antes;
  {
    // The inner scope closes the first Database before the second opens the same file.
    Database db(ruta);
    antes = volcado(db);
  }
  Database db(ruta);
  EXPECT_EQ(volcado(db), antes);
}

// Here the column is already present and filled. The migration must neither add it again nor
// replace '0,2' with the "2" that dia_semana would give.
TEST(Migracion, UnaListaDeDiasExistenteSeConserva) {
  QTemporaryDir dir;
  QString ruta = dir.filePath("viejo.db");
  crear_archivo_viejo(ruta,
                      "ALTER TABLE promociones ADD COLUMN dias_semana TEXT;"
                      "INSERT INTO promociones (tipo, porcentaje, dia_semana, dias_semana) VALUES ('D', 1, 2, '0,2');");
  Database db(ruta);
  // The filter finds one row: the promotions in the base script have day 4, day 9 and none.
  EXPECT_EQ(db.conn().escalar("SELECT dias_semana FROM promociones WHERE dia_semana = 2").texto(), "0,2");
}

// The unique index over product, size and flavour cannot be built while two rows share all three
// values. Opening must go on without it and leave a warning, so that the business can still get in
// and correct the data.
TEST(Migracion, VariantesRepetidasNoImpidenAbrir) {
  QTemporaryDir dir;
  QString ruta = dir.filePath("viejo.db");
  crear_archivo_viejo(ruta,
                      "INSERT INTO variantes (producto_id, tamano, sabor, codigo, stock) "
                      "VALUES (1, 'Chico', 'Lavanda', '750300', 1);"
                      "INSERT INTO variantes (producto_id, tamano, sabor, stock, activo) "
                      "VALUES (1, 'Chico', 'Lavanda', 2, 0);");
  // A pointer lets the construction happen inside ASSERT_NO_THROW while the database stays alive
  // after the macro.
  std::unique_ptr<Database> db;
  ASSERT_NO_THROW(db = std::make_unique<Database>(ruta));
  EXPECT_FALSE(objetos(*db, "index").contains("idx_variantes_producto_tamano_sabor"));
  // El aviso dice en español qué filas chocan y qué hacer; quien lo muestra se lo lleva.
  ASSERT_EQ(db->advertencias().size(), 1);
  // Copied because tomar_advertencias empties the list, and the text is compared again afterwards.
  const QString aviso = db->advertencias()[0];
  // The first repeated row has code 750300; the second has none and activo 0, hence "sin código,
  // dada de baja". The variant of 1 kg from the base script does not enter the group.
  EXPECT_TRUE(
      aviso.startsWith("En el inventario hay productos con el mismo tamaño y sabor repetido:\n"
                       "• Jabón (Chico / Lavanda): 2 variantes (código 750300; sin código, dada de baja)\n\n"))
      << aviso.toStdString();
  EXPECT_TRUE(aviso.contains("cambia el tamaño o el sabor de las repetidas")) << aviso.toStdString();
  EXPECT_EQ(db->tomar_advertencias(), QStringList{aviso});
  EXPECT_TRUE(db->advertencias().isEmpty());
  // One variant from the base script and the two repeated ones: the conflict is reported without
  // deleting or merging rows.
  EXPECT_EQ(pruebas::contar_filas(*db, "variantes"), 3);
  // The failure of one index does not stop the others from being created.
  EXPECT_TRUE(objetos(*db, "index").contains("idx_variantes_producto_id"));
}
