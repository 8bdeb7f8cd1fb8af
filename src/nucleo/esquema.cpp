/*
 * Supplies the SQL text that defines the SQLite database, without running any of it. The base
 * tables and their indexes come from one list and further indexes from another, while separate
 * functions give the full-text search table, its queue of changed variants and a change counter
 * for promotions. Triggers feed the queue and the counter, so both tables, and the counter's
 * single row, have to exist before data changes are recorded. The same trigger texts later serve
 * as the reference for recognising a trigger read back from a database.
 */
#include "nucleo/esquema.h"

#include <QRegularExpression>

namespace bruvela::esquema {

// The list is built on the first call and shared by reference from then on. The flag in each entry
// is true for an index and false for a table. Every index comes after the table it covers, because
// SQLite refuses to index a missing table; foreign keys may name a later table, as `productos`
// does with `proveedores`. `IF NOT EXISTS` leaves an existing table untouched, so a column added
// here reaches only databases where that table is still to be created.
const std::vector<Objeto>& objetos() {
  // Declared types in SQLite are affinities, not strict types: `venta_detalle.cantidad` is
  // INTEGER, yet 2.5 kilos is kept as a real, while 2.0 is stored as the integer 2. Unique indexes
  // treat NULLs as different from each other, so two variants of one product with a NULL `tamano`
  // do not collide, but two with the same non-null `tamano` and `sabor` do. The same holds for
  // `codigo`: many variants may have NULL, but only one may have an empty text. AUTOINCREMENT
  // keeps the id of a deleted row from being reused.
  static const std::vector<Objeto> o = {
      {"productos",
       "CREATE TABLE IF NOT EXISTS productos ("
       "id INTEGER PRIMARY KEY AUTOINCREMENT, nombre TEXT NOT NULL, descripcion TEXT, categoria TEXT, "
       "tipo_producto TEXT, precio_costo REAL NOT NULL DEFAULT 0, precio_venta REAL NOT NULL DEFAULT 0, "
       "proveedor TEXT, proveedor_id INTEGER REFERENCES proveedores(id), activo INTEGER NOT NULL DEFAULT 1, "
       "es_ejemplo INTEGER NOT NULL DEFAULT 0, clave_prod_serv TEXT, clave_unidad TEXT)",
       false},
      {"variantes",
       "CREATE TABLE IF NOT EXISTS variantes ("
       "id INTEGER PRIMARY KEY AUTOINCREMENT, producto_id INTEGER NOT NULL REFERENCES productos(id), "
       "tamano TEXT, sabor TEXT, codigo TEXT UNIQUE, stock INTEGER NOT NULL DEFAULT 0, "
       "stock_minimo INTEGER NOT NULL DEFAULT 5, controla_stock INTEGER NOT NULL DEFAULT 1, "
       "alerta_stock INTEGER NOT NULL DEFAULT 1, precio_venta REAL, precio_costo REAL, "
       "activo INTEGER NOT NULL DEFAULT 1, es_ejemplo INTEGER NOT NULL DEFAULT 0)",
       false},
      {"idx_variantes_producto_tamano_sabor",
       "CREATE UNIQUE INDEX IF NOT EXISTS idx_variantes_producto_tamano_sabor ON variantes(producto_id, tamano, sabor)",
       true},
      {"idx_variantes_producto_id", "CREATE INDEX IF NOT EXISTS idx_variantes_producto_id ON variantes(producto_id)",
       true},
      {"ventas",
       "CREATE TABLE IF NOT EXISTS ventas ("
       "id INTEGER PRIMARY KEY AUTOINCREMENT, fecha TEXT NOT NULL, total REAL NOT NULL, costo_total REAL NOT NULL, "
       "metodo_pago TEXT, cliente TEXT, cliente_id INTEGER REFERENCES clientes(id), recibido REAL, cambio REAL, "
       "descuento_porcentaje INTEGER NOT NULL DEFAULT 0, descuento_monto REAL NOT NULL DEFAULT 0, "
       "saldo_pendiente REAL NOT NULL DEFAULT 0, fecha_entrega TEXT, instrucciones TEXT, estado_pedido TEXT)",
       false},
      {"abonos",
       "CREATE TABLE IF NOT EXISTS abonos ("
       "id INTEGER PRIMARY KEY AUTOINCREMENT, venta_id INTEGER NOT NULL REFERENCES ventas(id), "
       "fecha TEXT NOT NULL, monto REAL NOT NULL, empleado_usuario TEXT)",
       false},
      {"idx_abonos_venta_id", "CREATE INDEX IF NOT EXISTS idx_abonos_venta_id ON abonos(venta_id)", true},
      {"venta_detalle",
       "CREATE TABLE IF NOT EXISTS venta_detalle ("
       "id INTEGER PRIMARY KEY AUTOINCREMENT, venta_id INTEGER NOT NULL REFERENCES ventas(id), "
       "variante_id INTEGER REFERENCES variantes(id), servicio_id INTEGER REFERENCES servicios(id), "
       "empleado_atendio TEXT, nombre_producto TEXT NOT NULL, variante_desc TEXT, cantidad INTEGER NOT NULL, "
       "precio_unitario REAL NOT NULL, costo_unitario REAL NOT NULL, subtotal REAL NOT NULL, "
       "stock_descontado INTEGER)",
       false},
      {"cobros_terminal",
       "CREATE TABLE IF NOT EXISTS cobros_terminal ("
       "id INTEGER PRIMARY KEY AUTOINCREMENT, venta_id INTEGER REFERENCES ventas(id), fecha TEXT NOT NULL, "
       "estado TEXT NOT NULL, proveedor TEXT NOT NULL, order_id TEXT, terminal_id TEXT, monto REAL NOT NULL, "
       "respuesta_raw TEXT, error TEXT, empleado_usuario TEXT)",
       false},
      {"idx_cobros_terminal_venta_id",
       "CREATE INDEX IF NOT EXISTS idx_cobros_terminal_venta_id ON cobros_terminal(venta_id)", true},
      {"cfdis",
       "CREATE TABLE IF NOT EXISTS cfdis ("
       "id INTEGER PRIMARY KEY AUTOINCREMENT, venta_id INTEGER NOT NULL REFERENCES ventas(id), "
       "fecha TEXT NOT NULL, estado TEXT NOT NULL, uuid TEXT, serie TEXT, folio TEXT, receptor_rfc TEXT NOT NULL, "
       "receptor_nombre TEXT NOT NULL, total REAL NOT NULL, xml TEXT, pdf_base64 TEXT, error TEXT, "
       "empleado_usuario TEXT)",
       false},
      {"idx_cfdis_venta_id", "CREATE INDEX IF NOT EXISTS idx_cfdis_venta_id ON cfdis(venta_id)", true},
      {"config", "CREATE TABLE IF NOT EXISTS config (clave TEXT PRIMARY KEY, valor TEXT)", false},
      {"empleados",
       "CREATE TABLE IF NOT EXISTS empleados ("
       "id INTEGER PRIMARY KEY AUTOINCREMENT, usuario TEXT UNIQUE NOT NULL, password_hash TEXT NOT NULL, "
       "nombre_completo TEXT NOT NULL, es_admin INTEGER NOT NULL DEFAULT 0, activo INTEGER NOT NULL DEFAULT 1, "
       "permisos_json TEXT)",
       false},
      {"impresoras",
       "CREATE TABLE IF NOT EXISTS impresoras ("
       "id INTEGER PRIMARY KEY AUTOINCREMENT, alias TEXT NOT NULL, nombre_sistema TEXT NOT NULL, "
       "predeterminada INTEGER NOT NULL DEFAULT 0)",
       false},
      {"clientes",
       "CREATE TABLE IF NOT EXISTS clientes ("
       "id INTEGER PRIMARY KEY AUTOINCREMENT, nombre TEXT NOT NULL, telefono TEXT NOT NULL, correo TEXT, "
       "direccion TEXT, descuento INTEGER NOT NULL DEFAULT 0, activo INTEGER NOT NULL DEFAULT 1, "
       "tiene_tarjeta INTEGER NOT NULL DEFAULT 0, numero_tarjeta TEXT, es_ejemplo INTEGER NOT NULL DEFAULT 0, "
       "rfc TEXT, uso_cfdi TEXT, regimen_fiscal TEXT, codigo_postal_fiscal TEXT, "
       "limite_credito REAL NOT NULL DEFAULT 0)",
       false},
      {"proveedores",
       "CREATE TABLE IF NOT EXISTS proveedores ("
       "id INTEGER PRIMARY KEY AUTOINCREMENT, nombre TEXT NOT NULL, contacto TEXT, telefono TEXT, correo TEXT, "
       "direccion TEXT, notas TEXT, activo INTEGER NOT NULL DEFAULT 1, es_ejemplo INTEGER NOT NULL DEFAULT 0)",
       false},
      {"servicios",
       "CREATE TABLE IF NOT EXISTS servicios ("
       "id INTEGER PRIMARY KEY AUTOINCREMENT, nombre TEXT NOT NULL, costo REAL NOT NULL, "
       "unidad TEXT NOT NULL DEFAULT 'pieza', costo_estimado REAL NOT NULL DEFAULT 0, "
       "minimo_kg REAL NOT NULL DEFAULT 0, permanente INTEGER NOT NULL DEFAULT 0, "
       "activo INTEGER NOT NULL DEFAULT 1, es_ejemplo INTEGER NOT NULL DEFAULT 0)",
       false},
      {"promociones",
       "CREATE TABLE IF NOT EXISTS promociones ("
       "id INTEGER PRIMARY KEY AUTOINCREMENT, tipo TEXT NOT NULL, producto_id INTEGER REFERENCES productos(id), "
       "nombre_producto TEXT, porcentaje REAL, precio_especial REAL, dia_semana INTEGER, dias_semana TEXT, "
       "alcance TEXT NOT NULL DEFAULT 'TODOS', alcance_categoria TEXT, fecha_inicio TEXT, fecha_fin TEXT, "
       "activo INTEGER NOT NULL DEFAULT 1)",
       false},
      {"movimientos_caja",
       "CREATE TABLE IF NOT EXISTS movimientos_caja ("
       "id INTEGER PRIMARY KEY AUTOINCREMENT, fecha TEXT NOT NULL, tipo TEXT NOT NULL, monto REAL NOT NULL, "
       "concepto TEXT, empleado_usuario TEXT)",
       false},
      {"movimientos_inventario",
       "CREATE TABLE IF NOT EXISTS movimientos_inventario ("
       "id INTEGER PRIMARY KEY AUTOINCREMENT, fecha TEXT NOT NULL, "
       "variante_id INTEGER NOT NULL REFERENCES variantes(id), nombre_producto TEXT NOT NULL, variante_desc TEXT, "
       "tipo TEXT NOT NULL, cantidad INTEGER NOT NULL, motivo TEXT, empleado_usuario TEXT)",
       false},
      {"devoluciones",
       "CREATE TABLE IF NOT EXISTS devoluciones ("
       "id INTEGER PRIMARY KEY AUTOINCREMENT, venta_id INTEGER NOT NULL REFERENCES ventas(id), "
       "fecha TEXT NOT NULL, motivo TEXT, monto_total REAL NOT NULL, empleado_usuario TEXT, "
       "saldo_descontado REAL NOT NULL DEFAULT 0)",
       false},
      {"devolucion_detalle",
       "CREATE TABLE IF NOT EXISTS devolucion_detalle ("
       "id INTEGER PRIMARY KEY AUTOINCREMENT, devolucion_id INTEGER NOT NULL REFERENCES devoluciones(id), "
       "variante_id INTEGER REFERENCES variantes(id), nombre_producto TEXT NOT NULL, variante_desc TEXT, "
       "cantidad INTEGER NOT NULL, precio_unitario REAL NOT NULL, subtotal REAL NOT NULL)",
       false},
      {"compras",
       "CREATE TABLE IF NOT EXISTS compras ("
       "id INTEGER PRIMARY KEY AUTOINCREMENT, fecha TEXT NOT NULL, "
       "proveedor_id INTEGER NOT NULL REFERENCES proveedores(id), nombre_proveedor TEXT NOT NULL, "
       "total REAL NOT NULL, notas TEXT, empleado_usuario TEXT)",
       false},
      {"compra_detalle",
       "CREATE TABLE IF NOT EXISTS compra_detalle ("
       "id INTEGER PRIMARY KEY AUTOINCREMENT, compra_id INTEGER NOT NULL REFERENCES compras(id), "
       "variante_id INTEGER REFERENCES variantes(id), nombre_producto TEXT NOT NULL, variante_desc TEXT, "
       "cantidad INTEGER NOT NULL, costo_unitario REAL NOT NULL, subtotal REAL NOT NULL)",
       false},
      {"listas_compra",
       "CREATE TABLE IF NOT EXISTS listas_compra ("
       "id INTEGER PRIMARY KEY AUTOINCREMENT, nombre TEXT NOT NULL, fecha TEXT NOT NULL, "
       "proveedor_id INTEGER REFERENCES proveedores(id), nombre_proveedor TEXT, notas TEXT, "
       "comprada INTEGER NOT NULL DEFAULT 0, fecha_comprada TEXT, empleado_usuario TEXT)",
       false},
      {"lista_compra_detalle",
       "CREATE TABLE IF NOT EXISTS lista_compra_detalle ("
       "id INTEGER PRIMARY KEY AUTOINCREMENT, lista_id INTEGER NOT NULL REFERENCES listas_compra(id), "
       "variante_id INTEGER REFERENCES variantes(id), nombre_producto TEXT NOT NULL, variante_desc TEXT, "
       "cantidad INTEGER NOT NULL, costo_estimado REAL)",
       false},
      {"turnos_caja",
       "CREATE TABLE IF NOT EXISTS turnos_caja ("
       "id INTEGER PRIMARY KEY AUTOINCREMENT, empleado_usuario TEXT NOT NULL, fecha_apertura TEXT NOT NULL, "
       "monto_apertura REAL NOT NULL, fecha_cierre TEXT, monto_esperado REAL, monto_contado REAL, "
       "diferencia REAL, notas_cierre TEXT)",
       false},
      {"auditoria",
       "CREATE TABLE IF NOT EXISTS auditoria ("
       "id INTEGER PRIMARY KEY AUTOINCREMENT, fecha TEXT NOT NULL, empleado_usuario TEXT, accion TEXT NOT NULL, "
       "entidad TEXT, entidad_id INTEGER, detalle TEXT)",
       false},
      {"idx_ventas_fecha", "CREATE INDEX IF NOT EXISTS idx_ventas_fecha ON ventas(fecha)", true},
      {"idx_venta_detalle_venta_id", "CREATE INDEX IF NOT EXISTS idx_venta_detalle_venta_id ON venta_detalle(venta_id)",
       true},
      {"idx_venta_detalle_variante_id",
       "CREATE INDEX IF NOT EXISTS idx_venta_detalle_variante_id ON venta_detalle(variante_id)", true},
      {"idx_movimientos_caja_fecha", "CREATE INDEX IF NOT EXISTS idx_movimientos_caja_fecha ON movimientos_caja(fecha)",
       true},
      {"idx_movimientos_inventario_fecha",
       "CREATE INDEX IF NOT EXISTS idx_movimientos_inventario_fecha ON movimientos_inventario(fecha)", true},
      {"idx_movimientos_inventario_variante_id",
       "CREATE INDEX IF NOT EXISTS idx_movimientos_inventario_variante_id ON movimientos_inventario(variante_id)",
       true},
      {"idx_promociones_producto_id",
       "CREATE INDEX IF NOT EXISTS idx_promociones_producto_id ON promociones(producto_id)", true},
      {"idx_devoluciones_venta_id", "CREATE INDEX IF NOT EXISTS idx_devoluciones_venta_id ON devoluciones(venta_id)",
       true},
      {"idx_devolucion_detalle_variante_id",
       "CREATE INDEX IF NOT EXISTS idx_devolucion_detalle_variante_id ON devolucion_detalle(variante_id)", true},
      {"idx_turnos_caja_fecha_apertura",
       "CREATE INDEX IF NOT EXISTS idx_turnos_caja_fecha_apertura ON turnos_caja(fecha_apertura)", true},
      {"idx_auditoria_fecha", "CREATE INDEX IF NOT EXISTS idx_auditoria_fecha ON auditoria(fecha)", true},
      {"idx_compras_fecha", "CREATE INDEX IF NOT EXISTS idx_compras_fecha ON compras(fecha)", true},
      {"idx_compras_proveedor_id", "CREATE INDEX IF NOT EXISTS idx_compras_proveedor_id ON compras(proveedor_id)",
       true},
      {"idx_compra_detalle_compra_id",
       "CREATE INDEX IF NOT EXISTS idx_compra_detalle_compra_id ON compra_detalle(compra_id)", true},
      {"idx_compra_detalle_variante_id",
       "CREATE INDEX IF NOT EXISTS idx_compra_detalle_variante_id ON compra_detalle(variante_id)", true},
      {"movil_operaciones",
       "CREATE TABLE IF NOT EXISTS movil_operaciones ("
       "uuid TEXT PRIMARY KEY, tipo TEXT NOT NULL, resultado TEXT NOT NULL, entidad_id INTEGER, mensaje TEXT, "
       "telefono TEXT, procesada TEXT NOT NULL)",
       false},
  };
  return o;
}

// These entries carry no table flag, since all of them are indexes, and their tables must already
// exist. The partial ones hold only the rows that meet their WHERE, which keeps them small.
// `estado_pedido IS NOT 'Entregado'` also keeps orders whose state is NULL; with `<>` those rows
// would drop out. The NOCASE collation on the client name matters too: a comparison or sort by
// name can use that index only under the same collation.
const std::vector<IndiceAgregado>& indices_agregados() {
  // Los literales de los parciales son los del código ('Apartado', 'Entregado'): una consulta los usa
  // solo si repite esa misma condición.
  static const std::vector<IndiceAgregado> i = {
      {"idx_abonos_fecha", "CREATE INDEX IF NOT EXISTS idx_abonos_fecha ON abonos(fecha)"},
      {"idx_clientes_nombre",
       "CREATE INDEX IF NOT EXISTS idx_clientes_nombre ON clientes(nombre COLLATE NOCASE) WHERE activo = 1"},
      {"idx_clientes_telefono",
       "CREATE INDEX IF NOT EXISTS idx_clientes_telefono ON clientes(telefono) WHERE activo = 1"},
      {"idx_ventas_pedidos_fecha",
       "CREATE INDEX IF NOT EXISTS idx_ventas_pedidos_fecha ON ventas(fecha) WHERE metodo_pago = 'Apartado'"},
      {"idx_turnos_caja_fecha_cierre",
       "CREATE INDEX IF NOT EXISTS idx_turnos_caja_fecha_cierre ON turnos_caja(fecha_cierre)"},
      {"idx_devoluciones_fecha", "CREATE INDEX IF NOT EXISTS idx_devoluciones_fecha ON devoluciones(fecha)"},
      {"idx_devolucion_detalle_devolucion_id",
       "CREATE INDEX IF NOT EXISTS idx_devolucion_detalle_devolucion_id ON devolucion_detalle(devolucion_id)"},
      {"idx_ventas_pedidos_abiertos",
       "CREATE INDEX IF NOT EXISTS idx_ventas_pedidos_abiertos ON ventas(fecha_entrega) "
       "WHERE metodo_pago = 'Apartado' AND estado_pedido IS NOT 'Entregado'"},
      {"idx_variantes_stock_bajo",
       "CREATE INDEX IF NOT EXISTS idx_variantes_stock_bajo ON variantes(stock) "
       "WHERE activo = 1 AND controla_stock = 1 AND alerta_stock = 1 AND stock <= stock_minimo"},
  };
  // SQLite moves rows in and out of the partial indexes as their columns change. With a
  // `stock_minimo` of 5, an active variant that counts stock and has its alert on enters
  // `idx_variantes_stock_bajo` when its stock drops to 5 and leaves it at 6.
  return i;
}

// The `plegado` tokenizer is not part of FTS5, so it must be registered on the connection before
// this table is created or used. The table keeps its own copy of the text instead of reading it
// from `variantes` and `productos`, which is why later changes there have to be carried over.
const char* sql_tabla_busqueda() {
  return "CREATE VIRTUAL TABLE IF NOT EXISTS variantes_busqueda USING fts5("
         "nombre, codigo, categoria, tamano, sabor, tokenize = 'plegado')";
}

// The rowid of each entry is the variant id, which lets a match lead straight back to its row in
// `variantes`. This fills an empty index: a rowid already present makes the INSERT fail. Inactive
// variants and products are loaded as well, so a search that wants only active ones has to filter
// them itself.
const char* sql_llenar_busqueda() {
  return "INSERT INTO variantes_busqueda (rowid, nombre, codigo, categoria, tamano, sabor) "
         "SELECT v.id, p.nombre, v.codigo, p.categoria, v.tamano, v.sabor "
         "FROM variantes v JOIN productos p ON p.id = v.producto_id";
}

// Only ids are queued, so the text is read when the index is refreshed, not when the change
// happens. The primary key keeps one row per variant however many times it changes. There is no
// foreign key, because the id of a deleted variant must be able to wait here too.
const char* sql_tabla_pendientes() {
  return "CREATE TABLE IF NOT EXISTS variantes_busqueda_pendientes (variante_id INTEGER PRIMARY KEY)";
}

// Los disparadores solo anotan qué variantes cambiaron, en una tabla común: una conexión que no confía
// en el esquema no deja que un disparador escriba en una tabla virtual. La búsqueda pone al día el
// índice antes de usarlo.
const std::vector<const char*>& disparadores_busqueda() {
  // `UPDATE OF` limits the work to columns that are indexed or decide which product is shown: a
  // sale that only lowers `stock` queues nothing. Renaming a product queues each of its variants,
  // so one with variants 7, 8 and 9 adds three ids. A new product needs no trigger, since its
  // variants are queued when they are inserted. OR IGNORE lets a variant already waiting be
  // changed again without an error. A column added to the search table has to be added to these
  // lists as well.
  static const std::vector<const char*> d = {
      "CREATE TRIGGER IF NOT EXISTS variantes_busqueda_alta AFTER INSERT ON variantes BEGIN "
      "INSERT OR IGNORE INTO variantes_busqueda_pendientes (variante_id) VALUES (new.id); END",
      "CREATE TRIGGER IF NOT EXISTS variantes_busqueda_cambio "
      "AFTER UPDATE OF producto_id, codigo, tamano, sabor ON variantes BEGIN "
      "INSERT OR IGNORE INTO variantes_busqueda_pendientes (variante_id) VALUES (new.id); END",
      "CREATE TRIGGER IF NOT EXISTS variantes_busqueda_baja AFTER DELETE ON variantes BEGIN "
      "INSERT OR IGNORE INTO variantes_busqueda_pendientes (variante_id) VALUES (old.id); END",
      "CREATE TRIGGER IF NOT EXISTS productos_busqueda_cambio AFTER UPDATE OF nombre, categoria ON productos BEGIN "
      "INSERT OR IGNORE INTO variantes_busqueda_pendientes (variante_id) "
      "SELECT id FROM variantes WHERE producto_id = new.id; END",
  };
  return d;
}

// The CHECK on the primary key allows a single row, so there is one counter for the whole
// database. Comparing it with a value kept earlier shows whether promotions have changed in
// between.
const char* sql_tabla_cambios_promociones() {
  return "CREATE TABLE IF NOT EXISTS promociones_cambios ("
         "id INTEGER PRIMARY KEY CHECK (id = 1), contador INTEGER NOT NULL)";
}

// The triggers only UPDATE this row, and without it they would count nothing and raise no error.
// OR IGNORE makes repeated runs harmless to the count: a counter at 12 stays at 12 instead of
// going back to 0.
const char* sql_fila_cambios_promociones() {
  return "INSERT OR IGNORE INTO promociones_cambios (id, contador) VALUES (1, 0)";
}

// SQLite triggers fire once per row, so an UPDATE that touches three promotions raises the counter
// by 3, even if the values end up the same. Only the fact that it differs has meaning, not by how
// much. The increase belongs to the same transaction as the change and is undone with it.
const std::vector<const char*>& disparadores_promociones() {
  static const std::vector<const char*> d = {
      "CREATE TRIGGER IF NOT EXISTS promociones_cambio_alta AFTER INSERT ON promociones BEGIN "
      "UPDATE promociones_cambios SET contador = contador + 1 WHERE id = 1; END",
      "CREATE TRIGGER IF NOT EXISTS promociones_cambio_edicion AFTER UPDATE ON promociones BEGIN "
      "UPDATE promociones_cambios SET contador = contador + 1 WHERE id = 1; END",
      "CREATE TRIGGER IF NOT EXISTS promociones_cambio_baja AFTER DELETE ON promociones BEGIN "
      "UPDATE promociones_cambios SET contador = contador + 1 WHERE id = 1; END",
  };
  return d;
}

namespace {

// Brings a trigger's text to a form that can be compared. SQLite stores the statement without `IF
// NOT EXISTS`, so the constant and its saved copy would otherwise never be equal. Both end up
// starting with, for example, `CREATE TRIGGER variantes_busqueda_alta AFTER INSERT`.
QString sin_adornos(QString sql) {
  // This has to come first: the next pattern expects exactly one space between words.
  sql.replace(QRegularExpression(QStringLiteral("\\s+")), QStringLiteral(" "));
  sql.replace(
      QRegularExpression(QStringLiteral("^CREATE TRIGGER IF NOT EXISTS "), QRegularExpression::CaseInsensitiveOption),
      QStringLiteral("CREATE TRIGGER "));
  return sql.trimmed();
}

}  // namespace

// The whole statement is compared, not just the name, so a trigger with a known name and a
// different body gives false. Letter case counts outside the opening keywords. Changing the
// wording of a trigger above therefore means that copies already saved in a database stop
// matching, and `IF NOT EXISTS` does not replace them.
bool es_disparador_propio(const QString& sql_guardado) {
  const QString guardado = sin_adornos(sql_guardado);
  // Pointers to the two static lists avoid copying them. A new family of triggers must be added
  // here to be recognised.
  for (const auto* lista : {&disparadores_busqueda(), &disparadores_promociones()})
    for (const char* d : *lista)
      if (sin_adornos(QString::fromUtf8(d)) == guardado) return true;
  return false;
}

// Names the same tables as `objetos()`, in the same order, and is kept by hand: a table added
// there must be added here too. The search table, its queue and the promotions counter are left
// out. The order does not follow the foreign keys, since `ventas` comes before the `clientes` it
// refers to, so it cannot be taken as a parent-first order for inserting rows.
const std::vector<const char*>& tablas() {
  static const std::vector<const char*> t = {"productos",
                                             "variantes",
                                             "ventas",
                                             "abonos",
                                             "venta_detalle",
                                             "cobros_terminal",
                                             "cfdis",
                                             "config",
                                             "empleados",
                                             "impresoras",
                                             "clientes",
                                             "proveedores",
                                             "servicios",
                                             "promociones",
                                             "movimientos_caja",
                                             "movimientos_inventario",
                                             "devoluciones",
                                             "devolucion_detalle",
                                             "compras",
                                             "compra_detalle",
                                             "listas_compra",
                                             "lista_compra_detalle",
                                             "turnos_caja",
                                             "auditoria",
                                             "movil_operaciones"};
  return t;
}

}  // namespace bruvela::esquema
