#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "nucleo/database.h"
#include "nucleo/esquema.h"
#include "soporte/base_temporal.h"

using namespace bruvela;

namespace {

QStringList columnas(Database& db, const char* tabla) {
  QStringList c;
  for (const Fila& f : db.conn().consultar("SELECT name FROM pragma_table_info(?) ORDER BY cid", {tabla}))
    c << f.texto("name");
  return c;
}

QStringList objetos(Database& db, const char* tipo) {
  QStringList n;
  for (const Fila& f : db.conn().consultar("SELECT name FROM sqlite_master WHERE type = ? AND name NOT LIKE 'sqlite_%' "
                                           "AND name NOT LIKE 'variantes_busqueda%' ORDER BY rowid",
                                           {tipo}))
    n << f.texto("name");
  return n;
}

// Todo lo que hay en el archivo: definiciones y contenido de cada tabla.
QString volcado(Database& db) {
  QString s;
  for (const Fila& f : db.conn().consultar("SELECT type, name, sql FROM sqlite_master ORDER BY type, name"))
    s += f.texto("type") + "|" + f.texto("name") + "|" + f.texto("sql") + "\n";
  for (const char* t : esquema::tablas())
    for (const Fila& f : db.conn().consultar(std::string("SELECT * FROM ") + t))
      s += QString::fromStdString(f.a_json().dump()) + "\n";
  return s;
}

const std::vector<std::pair<const char*, const char*>> kColumnas = {
    {"productos",
     "id nombre descripcion categoria tipo_producto precio_costo precio_venta proveedor proveedor_id activo "
     "es_ejemplo clave_prod_serv clave_unidad"},
    {"variantes",
     "id producto_id tamano sabor codigo stock stock_minimo controla_stock alerta_stock precio_venta "
     "precio_costo activo es_ejemplo"},
    {"ventas",
     "id fecha total costo_total metodo_pago cliente cliente_id recibido cambio descuento_porcentaje "
     "descuento_monto saldo_pendiente fecha_entrega instrucciones estado_pedido empleado_usuario"},
    {"abonos", "id venta_id fecha monto empleado_usuario"},
    {"venta_detalle",
     "id venta_id variante_id servicio_id empleado_atendio nombre_producto variante_desc cantidad "
     "precio_unitario costo_unitario subtotal"},
    {"cobros_terminal",
     "id venta_id fecha estado proveedor order_id terminal_id monto respuesta_raw error "
     "empleado_usuario"},
    {"cfdis",
     "id venta_id fecha estado uuid serie folio receptor_rfc receptor_nombre total xml pdf_base64 error "
     "empleado_usuario"},
    {"config", "clave valor"},
    {"empleados", "id usuario password_hash nombre_completo es_admin activo permisos_json"},
    {"impresoras", "id alias nombre_sistema predeterminada"},
    {"clientes",
     "id nombre telefono correo direccion descuento activo tiene_tarjeta numero_tarjeta es_ejemplo rfc "
     "uso_cfdi regimen_fiscal codigo_postal_fiscal limite_credito"},
    {"proveedores", "id nombre contacto telefono correo direccion notas activo es_ejemplo"},
    {"servicios", "id nombre costo unidad costo_estimado minimo_kg permanente activo es_ejemplo"},
    {"promociones",
     "id tipo producto_id nombre_producto porcentaje precio_especial dia_semana dias_semana alcance "
     "alcance_categoria fecha_inicio fecha_fin activo"},
    {"movimientos_caja", "id fecha tipo monto concepto empleado_usuario"},
    {"movimientos_inventario",
     "id fecha variante_id nombre_producto variante_desc tipo cantidad motivo "
     "empleado_usuario"},
    {"devoluciones", "id venta_id fecha motivo monto_total empleado_usuario"},
    {"devolucion_detalle",
     "id devolucion_id variante_id nombre_producto variante_desc cantidad precio_unitario "
     "subtotal"},
    {"compras", "id fecha proveedor_id nombre_proveedor total notas empleado_usuario"},
    {"compra_detalle", "id compra_id variante_id nombre_producto variante_desc cantidad costo_unitario subtotal"},
    {"listas_compra", "id nombre fecha proveedor_id nombre_proveedor notas comprada fecha_comprada empleado_usuario"},
    {"lista_compra_detalle", "id lista_id variante_id nombre_producto variante_desc cantidad costo_estimado"},
    {"turnos_caja",
     "id empleado_usuario fecha_apertura monto_apertura fecha_cierre monto_esperado monto_contado "
     "diferencia notas_cierre"},
    {"auditoria", "id fecha empleado_usuario accion entidad entidad_id detalle"},
    {"movil_operaciones", "uuid tipo resultado entidad_id mensaje telefono procesada"},
};

}  // namespace

TEST(Esquema, ArchivoNuevoTieneLasTablasColumnasEIndices) {
  pruebas::BaseTemporal b;
  QStringList tablas = objetos(b.db(), "table");
  QStringList esperadas;
  for (auto& [t, c] : kColumnas) esperadas << t;
  EXPECT_EQ(tablas, esperadas);
  for (auto& [t, c] : kColumnas) EXPECT_EQ(columnas(b.db(), t).join(' '), QString::fromLatin1(c)) << t;

  QStringList indices = objetos(b.db(), "index");
  QStringList esperados = {"idx_variantes_producto_tamano_sabor",
                           "idx_variantes_producto_id",
                           "idx_abonos_venta_id",
                           "idx_cobros_terminal_venta_id",
                           "idx_cfdis_venta_id",
                           "idx_ventas_fecha",
                           "idx_venta_detalle_venta_id",
                           "idx_venta_detalle_variante_id",
                           "idx_movimientos_caja_fecha",
                           "idx_movimientos_inventario_fecha",
                           "idx_movimientos_inventario_variante_id",
                           "idx_promociones_producto_id",
                           "idx_devoluciones_venta_id",
                           "idx_devolucion_detalle_variante_id",
                           "idx_turnos_caja_fecha_apertura",
                           "idx_auditoria_fecha",
                           "idx_compras_fecha",
                           "idx_compras_proveedor_id",
                           "idx_compra_detalle_compra_id",
                           "idx_compra_detalle_variante_id",
                           "idx_productos_proveedor_id",
                           "idx_ventas_cliente_id",
                           "idx_abonos_fecha",
                           "idx_turnos_caja_fecha_cierre",
                           "idx_devoluciones_fecha",
                           "idx_devolucion_detalle_devolucion_id",
                           "idx_ventas_pedidos_abiertos",
                           "idx_variantes_stock_bajo"};
  EXPECT_EQ(indices, esperados);
  EXPECT_EQ(b->conn().escalar("SELECT COUNT(*) FROM sqlite_master WHERE type = 'trigger'").entero(), 4);
  EXPECT_TRUE(b->advertencias().isEmpty());
}

TEST(Esquema, ClavesForaneasActivasYEsperaDeCincoSegundos) {
  pruebas::BaseTemporal b;
  EXPECT_EQ(b->conn().escalar("PRAGMA foreign_keys").entero(), 1);
  EXPECT_EQ(b->conn().escalar("PRAGMA busy_timeout").entero(), 5000);
  EXPECT_THROW(b->conn().ejecutar("INSERT INTO abonos (venta_id, fecha, monto) VALUES (999, 'x', 1)"), ErrorBaseDatos);
}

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
  f.write(QByteArray(4096, 'x'));
  f.close();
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

void crear_archivo_viejo(const QString& ruta, const char* extra = "") {
  Conexion c(ruta);
  c.ejecutar_guion(kEsquemaViejo);
  c.ejecutar_guion(extra);
}

}  // namespace

TEST(Migracion, ArchivoViejoGanaLasColumnasYConservaSusDatos) {
  QTemporaryDir dir;
  QString ruta = dir.filePath("viejo.db");
  crear_archivo_viejo(ruta);
  Database db(ruta, reloj_fijo("2026-08-25 18:00:00"));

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
  EXPECT_EQ(objetos(db, "table").size(), 25);
  for (const char* i : {"idx_ventas_cliente_id", "idx_abonos_fecha", "idx_turnos_caja_fecha_cierre",
                        "idx_devoluciones_fecha", "idx_variantes_stock_bajo"})
    EXPECT_TRUE(objetos(db, "index").contains(i)) << i;
  // El índice de búsqueda nace lleno: las variantes que ya estaban se encuentran por él.
  EXPECT_EQ(db.conn().escalar("SELECT COUNT(*) FROM variantes_busqueda").entero(),
            db.conn().escalar("SELECT COUNT(*) FROM variantes").entero());
  EXPECT_EQ(db.buscar_variantes(QStringLiteral("750100")).size(), 1u);

  // Los valores por omisión llegan a las filas viejas.
  auto v = db.conn().consultar_uno("SELECT * FROM variantes WHERE codigo = '750100'");
  ASSERT_TRUE(v);
  EXPECT_EQ(v->entero("stock"), 7);
  EXPECT_EQ(v->entero("controla_stock"), 1);
  EXPECT_EQ(db.conn().escalar("SELECT saldo_pendiente FROM ventas").real(), 0.0);

  // El día único pasa a la lista; un número que no es día de la semana no.
  auto promos = db.conn().consultar("SELECT dia_semana, dias_semana, alcance FROM promociones ORDER BY id");
  ASSERT_EQ(promos.size(), 3u);
  EXPECT_EQ(promos[0].texto_opt("dias_semana"), std::optional<QString>("4"));
  EXPECT_FALSE(promos[1].texto_opt("dias_semana").has_value());
  EXPECT_FALSE(promos[2].texto_opt("dias_semana").has_value());
  EXPECT_EQ(promos[0].texto("alcance"), "TODOS");

  // El "Lavado por kilo" que ya existía se vuelve el servicio base en vez de duplicarse.
  auto servicios = db.listar_servicios();
  ASSERT_EQ(servicios.size(), 1u);
  EXPECT_EQ(servicios[0].entero("permanente"), 1);
  EXPECT_EQ(servicios[0].texto("unidad"), "kilo");
  EXPECT_EQ(servicios[0].real("costo"), 22.0);
  EXPECT_EQ(servicios[0].real("minimo_kg"), 3.0);
}

TEST(Migracion, SegundaAperturaDeUnArchivoViejoNoCambiaNada) {
  QTemporaryDir dir;
  QString ruta = dir.filePath("viejo.db");
  crear_archivo_viejo(ruta);
  QString antes;
  {
    Database db(ruta);
    antes = volcado(db);
  }
  Database db(ruta);
  EXPECT_EQ(volcado(db), antes);
}

TEST(Migracion, UnaListaDeDiasExistenteSeConserva) {
  QTemporaryDir dir;
  QString ruta = dir.filePath("viejo.db");
  crear_archivo_viejo(ruta,
                      "ALTER TABLE promociones ADD COLUMN dias_semana TEXT;"
                      "INSERT INTO promociones (tipo, porcentaje, dia_semana, dias_semana) VALUES ('D', 1, 2, '0,2');");
  Database db(ruta);
  EXPECT_EQ(db.conn().escalar("SELECT dias_semana FROM promociones WHERE dia_semana = 2").texto(), "0,2");
}

TEST(Migracion, VariantesRepetidasNoImpidenAbrir) {
  QTemporaryDir dir;
  QString ruta = dir.filePath("viejo.db");
  crear_archivo_viejo(ruta,
                      "INSERT INTO variantes (producto_id, tamano, sabor, stock) VALUES (1, 'Chico', 'Lavanda', 1);"
                      "INSERT INTO variantes (producto_id, tamano, sabor, stock) VALUES (1, 'Chico', 'Lavanda', 2);");
  std::unique_ptr<Database> db;
  ASSERT_NO_THROW(db = std::make_unique<Database>(ruta));
  EXPECT_FALSE(objetos(*db, "index").contains("idx_variantes_producto_tamano_sabor"));
  ASSERT_EQ(db->advertencias().size(), 1);
  EXPECT_TRUE(db->advertencias()[0].contains("idx_variantes_producto_tamano_sabor"));
  EXPECT_EQ(pruebas::contar_filas(*db, "variantes"), 3);
  EXPECT_TRUE(objetos(*db, "index").contains("idx_variantes_producto_id"));
}
