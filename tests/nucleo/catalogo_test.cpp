// Productos, variantes y sus modos de stock, búsquedas, movimientos y categorías.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "nucleo/catalogo_comun.h"
#include "nucleo/utilidades.h"
#include "soporte/base_temporal.h"

using bruvela::pruebas::error_de;

namespace bruvela {
namespace {

using pruebas::BaseTemporal;
using pruebas::contar_filas;

// Builds a valid product, so each test changes just the field it is about. The fixed category
// matters as well: in the search test, the term "insumos" finds products made here through their
// category alone.
DatosProducto datos(const QString& nombre, double costo = 5, double venta = 10) {
  DatosProducto p;
  p.nombre = nombre;
  p.categoria = QStringLiteral("Insumos");
  p.precio_costo = costo;
  p.precio_venta = venta;
  return p;
}

// Passes false so that retired variants are listed too. The product must have at least one
// variant, because front() on an empty vector is undefined behaviour.
std::int64_t primera_variante(Database& db, std::int64_t producto_id) {
  return db.listar_variantes_producto(producto_id, false).front().entero("id");
}

// Takes the audit row with the highest id, so it has to be called right after the operation being
// checked. Another audited operation in between would replace the answer.
QString ultimo_detalle(Database& db) {
  return db.conn().escalar("SELECT detalle FROM auditoria ORDER BY id DESC LIMIT 1").texto();
}

TEST(Productos, AltaNormalizaModosDeStock) {
  BaseTemporal base;
  DatosProducto p = datos(QStringLiteral("  Detergente  "));
  p.clave_prod_serv = QStringLiteral(" ");
  p.clave_unidad = QStringLiteral("H87");
  // The three variants take different paths: one gives quantities but doesn't count stock, one
  // counts stock with its alert off and has blank text fields, and one gives nothing but a padded
  // size.
  std::int64_t id = base->agregar_producto_con_variantes(
      p, {{.tamano = "1 kg", .stock = 12, .stock_minimo = 3, .controla_stock = false},
          {.tamano = "2 kg", .sabor = " ", .codigo = "", .stock = 4, .stock_minimo = 2, .alerta_stock = false},
          {.tamano = "  5 kg "}});
  auto prod = base->obtener_producto(id);
  EXPECT_EQ(prod->texto("nombre"), QStringLiteral("Detergente"));
  EXPECT_TRUE(prod->es_nulo("clave_prod_serv"));
  EXPECT_EQ(prod->texto("clave_unidad"), QStringLiteral("H87"));
  EXPECT_EQ(prod->entero("es_ejemplo"), 0);

  auto vs = base->listar_variantes_producto(id);
  // Stops the test here if the count is wrong, because the checks below index vs[0] to vs[2] and
  // would read past the end.
  ASSERT_EQ(vs.size(), 3u);
  // Sin contar stock: cantidades y alerta en cero aunque se hayan dado.
  EXPECT_EQ(vs[0].texto("tamano"), QStringLiteral("1 kg"));
  EXPECT_EQ(vs[0].entero("stock"), 0);
  EXPECT_EQ(vs[0].entero("stock_minimo"), 0);
  EXPECT_EQ(vs[0].entero("controla_stock"), 0);
  EXPECT_EQ(vs[0].entero("alerta_stock"), 0);
  // Contada sin alertas conserva su mínimo; vacíos como NULL.
  EXPECT_EQ(vs[1].entero("stock_minimo"), 2);
  EXPECT_EQ(vs[1].entero("alerta_stock"), 0);
  EXPECT_TRUE(vs[1].es_nulo("sabor"));
  EXPECT_TRUE(vs[1].es_nulo("codigo"));
  EXPECT_EQ(vs[2].texto("tamano"), QStringLiteral("5 kg"));
  // A new variant with no stock given starts at 0. Editing is stricter: there a missing stock is
  // rejected.
  EXPECT_EQ(vs[2].entero("stock"), 0);
}

// Runs every rejected input against one shared database, so the final row count covers all of them
// together.
TEST(Productos, RechazosDelAlta) {
  BaseTemporal base;
  struct Caso {
    DatosProducto p;
    std::vector<DatosVariante> vs;
    QString mensaje;
  };
  // In the variants column, {{}} is a list holding one default variant, while {} is an empty list,
  // which is an error in itself. The NaN price needs care in the validation, since NaN < 0 is
  // false and a plain "less than zero" test would let it through. The repeated pairs become equal
  // only after trimming: " " counts as no size, and "Menta " as "Menta".
  const std::vector<Caso> casos = {
      {datos("   "), {{}}, "El nombre del producto es obligatorio."},
      {datos("X", -1, 10), {{}}, "Los precios no pueden ser negativos."},
      {datos("X", 1, -0.5), {{}}, "Los precios no pueden ser negativos."},
      {datos("X", std::nan(""), 1), {{}}, "Los precios no pueden ser negativos."},
      {datos("X"), {}, "Agrega al menos un tamaño/sabor."},
      {datos("X"), {{.stock = -1}}, "El stock no puede ser negativo."},
      {datos("X"), {{.stock = 1, .stock_minimo = -2}}, "El stock no puede ser negativo."},
      {datos("X"), {{}, {.tamano = " "}}, "Hay dos tamaños/sabores repetidos en la lista."},
      {datos("X"),
       {{.tamano = "Chico", .sabor = "Menta"}, {.tamano = "Chico", .sabor = "Menta "}},
       "Hay dos tamaños/sabores repetidos en la lista."},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.mensaje.toStdString());
    // The call is wrapped in a lambda so that it throws inside error_de, which hands back the
    // message for an exact comparison.
    EXPECT_EQ(error_de([&] { base->agregar_producto_con_variantes(c.p, c.vs); }), c.mensaje);
  }
  // No rejected product may leave a row behind, whichever check stopped it.
  EXPECT_EQ(contar_filas(base.db(), "productos"), 0);
}

TEST(Productos, CodigoRepetidoDeshaceTodoElAlta) {
  BaseTemporal base;
  base->agregar_producto_con_variantes(datos("A"), {{.codigo = "750100"}});
  try {
    // The first variant's code, 750200, is free and the clash comes with the second, 750100. The
    // failure therefore arrives when part of the product could already be written, which is what
    // makes the rollback observable.
    base->agregar_producto_con_variantes(datos("B"),
                                         {{.tamano = "1", .codigo = "750200"}, {.tamano = "2", .codigo = "750100"}});
    FAIL() << "debió fallar";
  } catch (const ErrorBaseDatos& e) {
    // The caller must be able to tell a repeated code from any other database error, so the
    // exception type and its unique flag are both checked.
    EXPECT_TRUE(e.es_unique());
  }
  // One product and one variant remain, both from "A". A count of two variants would mean that
  // 750200 survived the failed insert.
  EXPECT_EQ(contar_filas(base.db(), "productos"), 1);
  EXPECT_EQ(contar_filas(base.db(), "variantes"), 1);
}

TEST(Productos, EditarAuditaYQuitaMarcaDeEjemplo) {
  BaseTemporal base;
  std::int64_t id = base->agregar_producto_con_variantes(datos("Jabón"), {{}});
  // Sets the mark directly in the table, so the 0 expected after the edit can only come from
  // editar_producto clearing it.
  base->conn().ejecutar("UPDATE productos SET es_ejemplo = 1 WHERE id = ?", {id});
  base->editar_producto(id, datos(" Jabón rosa ", 1200, 1500.5), QStringLiteral("ana"));
  auto p = base->obtener_producto(id);
  EXPECT_EQ(p->texto("nombre"), QStringLiteral("Jabón rosa"));
  EXPECT_EQ(p->entero("es_ejemplo"), 0);
  // The audit text uses the new name already trimmed, and amounts with a thousands separator and
  // two decimals: 1200 becomes $1,200.00 and 1500.5 becomes $1,500.50.
  EXPECT_EQ(ultimo_detalle(base.db()), QStringLiteral("Editó 'Jabón rosa' (costo $1,200.00, venta $1,500.50)"));

  // Both the name and the cost are invalid here, and the price message wins. This fixes the order
  // of the checks: prices first, then the name.
  EXPECT_EQ(error_de([&] { base->editar_producto(id, datos("", -1)); }),
            QStringLiteral("Los precios no pueden ser negativos."));
  EXPECT_EQ(error_de([&] { base->editar_producto(id, datos(" ")); }),
            QStringLiteral("El nombre del producto es obligatorio."));
  // Un id sin producto es un error y no deja auditoría de algo que no pasó.
  const long long auditadas = contar_filas(base.db(), "auditoria");
  EXPECT_EQ(error_de([&] { base->editar_producto(999, datos("Fantasma")); }),
            QStringLiteral("Ese producto ya no existe."));
  EXPECT_EQ(contar_filas(base.db(), "auditoria"), auditadas);
}

TEST(Variantes, EditarRevisaRepetidasYPrecios) {
  BaseTemporal base;
  // The first variant has no size, flavour or prices of its own, while the second has all but the
  // flavour. Later edits strip the second one down until it collides with the first, then until it
  // falls back to the product's prices of 5 and 20.
  std::int64_t id = base->agregar_producto_con_variantes(
      datos("Suavizante", 5, 20),
      {{.stock = 1}, {.tamano = "Grande", .stock = 1, .precio_venta = 30, .precio_costo = 9}});
  auto vs = base->listar_variantes_producto(id);  // NULL primero
  // Both ids depend on the listing order, with the variant that has no size coming first. If that
  // order changed, the two names would be swapped and the checks below would test the wrong rows.
  std::int64_t sin_tamano = vs[0].entero("id");
  std::int64_t grande = vs[1].entero("id");

  // Dos variantes sin tamaño ni sabor: el índice único no lo ve, la regla sí.
  EXPECT_EQ(error_de([&] { base->editar_variante(grande, {.stock = 1, .stock_minimo = 1}); }),
            QStringLiteral("Ya existe una variante con ese tamaño/sabor para este producto."));
  // The clash is found after trimming, so " Grande " equals the stored "Grande".
  EXPECT_EQ(error_de([&] { base->editar_variante(sin_tamano, {.tamano = " Grande ", .stock = 1, .stock_minimo = 1}); }),
            QStringLiteral("Ya existe una variante con ese tamaño/sabor para este producto."));
  // Retirada no cuenta como repetida.
  base->conn().ejecutar("UPDATE variantes SET activo = 0 WHERE id = ?", {sin_tamano});
  // This is the same change that was refused above, and it passes now because the other variant
  // without a size is inactive. Leaving out the prices also removes the variant's own 30 and 9.
  base->editar_variante(grande, {.stock = 7, .stock_minimo = 2}, QStringLiteral("ana"));
  EXPECT_EQ(ultimo_detalle(base.db()), QStringLiteral("Editó variante (sin tamaño/sabor, stock 7)"));
  // Sin precios propios vale el del producto.
  auto v = base->obtener_variante(grande);
  // The variant's own price stays NULL and the fallback is worked out on reading, so the effective
  // columns give the product's 20 and 5 without copying them into the variant.
  EXPECT_TRUE(v->es_nulo("precio_venta"));
  EXPECT_DOUBLE_EQ(v->real("precio_venta_efectivo"), 20);
  EXPECT_DOUBLE_EQ(v->real("precio_costo_efectivo"), 5);
  EXPECT_EQ(v->texto("nombre_producto"), QStringLiteral("Suavizante"));

  base->editar_variante(grande,
                        {.tamano = "Grande", .sabor = "Menta", .stock = 3, .stock_minimo = 0, .precio_venta = 25});
  EXPECT_EQ(ultimo_detalle(base.db()), QStringLiteral("Editó variante (Grande / Menta, stock 3)"));
  EXPECT_DOUBLE_EQ(base->obtener_variante(grande)->real("precio_venta_efectivo"), 25);
  // Sin contar stock se guarda en cero lo que se dé.
  base->editar_variante(grande, {.stock = 50, .stock_minimo = 4, .controla_stock = false});
  v = base->obtener_variante(grande);
  EXPECT_EQ(v->entero("stock"), 0);
  // The alert ends up off although the edit didn't ask for it: a variant that doesn't count stock
  // can't keep an active alert.
  EXPECT_EQ(v->entero("alerta_stock"), 0);

  struct Caso {
    std::int64_t id;
    DatosVariante d;
    QString mensaje;
  };
  // Stock and minimum are optional, and leaving either out fails with the same message as a
  // negative value instead of being read as zero. The 999 case carries valid quantities, so only
  // the unknown id can cause its error.
  for (const Caso& c :
       std::vector<Caso>{{grande, {.stock_minimo = 1}, "El stock no puede ser negativo."},
                         {grande, {.stock = -1, .stock_minimo = 1}, "El stock no puede ser negativo."},
                         {grande, {.stock = 1}, "El stock mínimo no puede ser negativo."},
                         {grande, {.stock = 1, .stock_minimo = -1}, "El stock mínimo no puede ser negativo."},
                         {999, {.stock = 1, .stock_minimo = 1}, "Esa variante ya no existe."}}) {
    SCOPED_TRACE(c.mensaje.toStdString());
    EXPECT_EQ(error_de([&] { base->editar_variante(c.id, c.d); }), c.mensaje);
  }
}

// Un proveedor, una compra y una lista de compra para colgarles renglones.
struct Historial {
  // Held by reference, so the database has to outlive this helper. The tests ensure it by
  // declaring their BaseTemporal first.
  Database& db;
  std::int64_t compra = 0, lista = 0;
  // Each ultimo_id() is read straight after its own insert, since the next insert would replace
  // the value. The supplier comes first because the purchase row refers to it.
  explicit Historial(Database& d) : db(d) {
    db.conn().ejecutar("INSERT INTO proveedores (nombre) VALUES ('Proveedor')");
    std::int64_t prov = db.conn().ultimo_id();
    db.conn().ejecutar(
        "INSERT INTO compras (fecha, proveedor_id, nombre_proveedor, total) VALUES ('2026-08-01 10:00:00', ?, 'P', 0)",
        {prov});
    compra = db.conn().ultimo_id();
    db.conn().ejecutar("INSERT INTO listas_compra (nombre, fecha) VALUES ('Semana', '2026-08-01')");
    lista = db.conn().ultimo_id();
  }
  // A purchase line is the history that makes eliminar_variante retire a variant instead of
  // deleting its row.
  void comprada(std::int64_t variante) {
    db.conn().ejecutar(
        "INSERT INTO compra_detalle (compra_id, variante_id, nombre_producto, cantidad, costo_unitario, subtotal) "
        "VALUES (?, ?, 'X', 1, 1, 1)",
        {compra, variante});
  }
  // Being on a shopping list doesn't count as history. The name is always 'Texto', so a test can
  // check that the line keeps its text once the variant link is gone.
  void en_lista(std::int64_t variante) {
    db.conn().ejecutar(
        "INSERT INTO lista_compra_detalle (lista_id, variante_id, nombre_producto, cantidad) VALUES (?, ?, 'Texto', 2)",
        {lista, variante});
  }
  // Returns the newest line and dereferences the result directly, so at least one line must exist.
  Fila linea_de_lista() {
    return *db.conn().consultar_uno("SELECT * FROM lista_compra_detalle ORDER BY id DESC LIMIT 1");
  }
};

TEST(Variantes, EliminarBorraORetiraSegunHistorial) {
  BaseTemporal base;
  Historial h(base.db());
  std::int64_t id = base->agregar_producto_con_variantes(datos("Ganchos"),
                                                         {{.tamano = "Chico"}, {.tamano = "Grande", .sabor = "Negro"}});
  auto vs = base->listar_variantes_producto(id);
  // Relies on the listing giving "Chico" before "Grande". Both variants go on the shopping list
  // and just the second is purchased, so the purchase alone explains their different outcomes.
  std::int64_t nueva = vs[0].entero("id"), comprada = vs[1].entero("id");
  h.comprada(comprada);
  h.en_lista(nueva);
  h.en_lista(comprada);

  base->eliminar_variante(nueva, QStringLiteral("ana"));
  EXPECT_FALSE(base->obtener_variante(nueva));
  EXPECT_EQ(ultimo_detalle(base.db()), QStringLiteral("Eliminó variante (Chico) de 'Ganchos'"));
  base->eliminar_variante(comprada);
  // The purchased variant can still be read, now with activo at 0, so the purchase line keeps a
  // valid variant to point to. The audit text is worded the same for a deletion and a retirement.
  EXPECT_EQ(base->obtener_variante(comprada)->entero("activo"), 0);
  EXPECT_EQ(ultimo_detalle(base.db()), QStringLiteral("Eliminó variante (Grande / Negro) de 'Ganchos'"));
  // En ambos casos la lista de compra pierde el enlace y guarda su texto.
  EXPECT_EQ(
      base->conn()
          .escalar("SELECT COUNT(*) FROM lista_compra_detalle WHERE variante_id IS NULL AND nombre_producto = 'Texto'")
          .entero(),
      2);
  // El producto queda aunque se quede sin variantes activas.
  EXPECT_TRUE(base->obtener_producto(id));
  EXPECT_EQ(error_de([&] { base->eliminar_variante(nueva); }), QStringLiteral("Esa variante ya no existe."));
}

TEST(Productos, EliminarBorraORetiraSegunHistorial) {
  BaseTemporal base;
  Historial h(base.db());
  // Con una promoción ya vencida y sin ventas: se retira.
  std::int64_t con_promo = base->agregar_producto_con_variantes(datos("Jabón"), {{}});
  base->agregar_promocion_producto(con_promo, "2X1");
  // There is no WHERE, which works because this database holds a single promotion at this point.
  // Even expired and inactive, the promotion is enough for the product to be retired and not
  // deleted.
  base->conn().ejecutar("UPDATE promociones SET fecha_fin = '2026-01-01', activo = 0");
  base->eliminar_producto(con_promo, QStringLiteral("ana"));
  EXPECT_EQ(base->obtener_producto(con_promo)->entero("activo"), 0);
  // Retiring the product also retires its variants. The false argument is needed to see them, as
  // the default listing leaves inactive ones out.
  EXPECT_EQ(base->listar_variantes_producto(con_promo, false).front().entero("activo"), 0);
  EXPECT_EQ(ultimo_detalle(base.db()), QStringLiteral("Eliminó 'Jabón'"));

  // Un producto de ejemplo que solo está en una lista de compra se borra y la línea queda sin variante.
  std::int64_t ejemplo = base->agregar_producto_con_variantes(datos("Muestra"), {{}});
  h.en_lista(primera_variante(base.db(), ejemplo));
  base->eliminar_producto(ejemplo);
  // With no purchases or promotions behind it, the product is really deleted and its variant goes
  // too. The shopping list line outlives both, with a NULL link.
  EXPECT_FALSE(base->obtener_producto(ejemplo));
  EXPECT_TRUE(base->listar_variantes_producto(ejemplo, false).empty());
  EXPECT_TRUE(h.linea_de_lista().es_nulo("variante_id"));
}

TEST(Inventario, MovimientosManuales) {
  BaseTemporal base;
  std::int64_t id = base->agregar_producto_con_variantes(datos("Cloro"), {{.tamano = "1 L", .stock = 4}});
  std::int64_t v = primera_variante(base.db(), id);
  struct Caso {
    QString tipo;
    std::optional<long long> cantidad;
    std::int64_t variante;
    QString mensaje;
  };
  // A missing quantity, zero and a negative number share one message. The last case asks for 5
  // with 4 in stock, and writing SALIDA in capitals shows that it got past the type check and
  // failed on stock.
  for (const Caso& c : std::vector<Caso>{{"AJUSTE", 1, v, "Tipo de movimiento inválido."},
                                         {"entrada", std::nullopt, v, "La cantidad debe ser mayor a cero."},
                                         {"entrada", 0, v, "La cantidad debe ser mayor a cero."},
                                         {"salida", -3, v, "La cantidad debe ser mayor a cero."},
                                         {"entrada", 1, 999, "El producto no existe."},
                                         {"SALIDA", 5, v, "Stock insuficiente. Disponible: 4, solicitado: 5"}}) {
    SCOPED_TRACE(c.mensaje.toStdString());
    EXPECT_EQ(error_de([&] { base->registrar_movimiento_inventario(c.variante, c.tipo, c.cantidad, "x"); }), c.mensaje);
  }
  // A rejected movement must not be recorded, or the movement log would stop matching the stock.
  EXPECT_EQ(contar_filas(base.db(), "movimientos_inventario"), 0);

  // Taking out exactly what is left is allowed: 4 - 4 = 0. The type is accepted with spaces and in
  // any case, and is stored as SALIDA; the reason is trimmed.
  base->registrar_movimiento_inventario(v, " salida ", 4, "  merma ", QStringLiteral("ana"));
  EXPECT_EQ(base->obtener_variante(v)->entero("stock"), 0);
  // Entrada sobre una variante retirada: se acepta.
  base->conn().ejecutar("UPDATE variantes SET activo = 0 WHERE id = ?", {v});
  // Moves the clock two days on from 2026-08-25 18:00:00, the time the first movement was recorded
  // with. The two movements then fall on different days, which the ordering and date filters below
  // need.
  base.fijar_hora("2026-08-27 09:00:00");
  std::int64_t mov = base->registrar_movimiento_inventario(v, "Entrada", 6, "");
  EXPECT_EQ(base->obtener_variante(v)->entero("stock"), 6);

  auto todos = base->listar_movimientos_inventario();
  ASSERT_EQ(todos.size(), 2u);
  EXPECT_EQ(todos[0].entero("id"), mov);  // el más reciente primero
  EXPECT_EQ(todos[1].texto("tipo"), QStringLiteral("SALIDA"));
  EXPECT_EQ(todos[1].texto("motivo"), QStringLiteral("merma"));
  EXPECT_EQ(todos[1].texto("nombre_producto"), QStringLiteral("Cloro"));
  EXPECT_EQ(todos[1].texto("variante_desc"), QStringLiteral("1 L"));
  EXPECT_EQ(todos[1].texto("fecha"), QStringLiteral("2026-08-25 18:00:00"));
  // The end date covers its whole day. The movement is stored as "2026-08-25 18:00:00", which as
  // text sorts after the bare "2026-08-25", so a direct comparison with that bound would lose it.
  EXPECT_EQ(base->listar_movimientos_inventario("2026-08-25", "2026-08-25").size(), 1u);
  // With just a start date the range has no end, so the movement of the 27th is found and the one
  // of the 25th is not. The next line leaves the start open instead.
  EXPECT_EQ(base->listar_movimientos_inventario("2026-08-26").size(), 1u);
  EXPECT_EQ(base->listar_movimientos_inventario(std::nullopt, "2026-08-27").size(), 2u);
}

TEST(Inventario, StockBajo) {
  BaseTemporal base;
  // The alert fires when stock is at or below the minimum. "justo" (3 of 3) and "cero" (1 of 2)
  // qualify, and "arriba" (4 of 3) doesn't. The rest are low or uncounted, but each has a reason
  // to be left out: alert off, retired, or stock not counted.
  std::int64_t p = base->agregar_producto_con_variantes(
      datos("Bolsas"), {{.tamano = "justo", .stock = 3, .stock_minimo = 3},
                        {.tamano = "arriba", .stock = 4, .stock_minimo = 3},
                        {.tamano = "sin alerta", .stock = 0, .stock_minimo = 3, .alerta_stock = false},
                        {.tamano = "retirada", .stock = 0, .stock_minimo = 3},
                        {.tamano = "cero", .stock = 1, .stock_minimo = 2},
                        {.tamano = "sin contar", .controla_stock = false}});
  base->conn().ejecutar("UPDATE variantes SET activo = 0 WHERE tamano = 'retirada'");
  // Archivo viejo: una variante sin contar stock con la alerta de fábrica encendida.
  base->conn().ejecutar("UPDATE variantes SET alerta_stock = 1 WHERE tamano = 'sin contar'");
  QStringList tamanos;
  for (const Fila& f : base->productos_stock_bajo()) {
    tamanos << f.texto("tamano");
    EXPECT_EQ(f.texto("nombre_producto"), QStringLiteral("Bolsas"));
    // The low stock rows must not carry the sale price column that obtener_variante and the search
    // results do have.
    EXPECT_FALSE(f.contiene("precio_venta_efectivo"));
  }
  // "cero" comes first although "justo" was inserted earlier, so the listing sorts its rows
  // instead of returning them in insertion order.
  EXPECT_EQ(tamanos, (QStringList{"cero", "justo"}));
  // The counter has to apply the same conditions as the list, so both are checked on the same
  // data.
  EXPECT_EQ(base->contar_stock_bajo(), 2);
  base->conn().ejecutar("UPDATE productos SET activo = 0 WHERE id = ?", {p});
  EXPECT_EQ(base->contar_stock_bajo(), 0);  // un producto retirado no alerta
}

TEST(Busqueda, PorTextoCodigoYProveedor) {
  BaseTemporal base;
  base->conn().ejecutar("INSERT INTO proveedores (nombre) VALUES ('Químicos del Norte')");
  std::int64_t prov = base->conn().ultimo_id();
  DatosProducto det = datos("Detergente líquido");
  det.proveedor_id = prov;
  base->agregar_producto_con_variantes(
      det, {{.tamano = "1 L", .codigo = "DET-001"}, {.tamano = "5 L", .codigo = "DET-005"}});
  // Here "det" appears in the code and not in the name. That separates the general search, which
  // finds this product, from the search limited to names, which doesn't.
  base->agregar_producto_con_variantes(datos("Bolsa"), {{.codigo = "7501det"}});
  std::int64_t ret = base->agregar_producto_con_variantes(datos("Detergente viejo"), {{.codigo = "OLD-1"}});
  base->conn().ejecutar("UPDATE productos SET activo = 0 WHERE id = ?", {ret});
  base->agregar_producto_con_variantes(datos("Suavizante"), {{.sabor = "Lavanda"}});

  // Joins name and size so that one list checks both the matches and their order. A variant with
  // no size shows as "Bolsa|".
  auto nombres = [](const std::vector<Fila>& filas) {
    QStringList l;
    for (const Fila& f : filas) l << f.texto("nombre_producto") + "|" + f.texto("tamano");
    return l;
  };
  EXPECT_EQ(nombres(base->buscar_variantes("  det ")),
            (QStringList{"Bolsa|", "Detergente líquido|1 L", "Detergente líquido|5 L"}));
  EXPECT_EQ(nombres(base->buscar_variantes("det", true, std::nullopt, "nombre")),
            (QStringList{"Detergente líquido|1 L", "Detergente líquido|5 L"}));
  // Passing false adds the retired product: three active matches plus "Detergente viejo" make
  // four.
  EXPECT_EQ(base->buscar_variantes("det", false).size(), 4u);
  EXPECT_EQ(nombres(base->buscar_variantes("lavanda")), (QStringList{"Suavizante|"}));
  EXPECT_EQ(nombres(base->buscar_variantes("insumos")).size(), 4);  // por categoría
  // An empty text doesn't filter, so the supplier alone decides and both sizes of its product come
  // back.
  EXPECT_EQ(nombres(base->buscar_variantes("", true, prov)).size(), 2);
  EXPECT_EQ(nombres(base->buscar_variantes("5 L", true, prov)), (QStringList{"Detergente líquido|5 L"}));
  EXPECT_EQ(base->buscar_variantes().size(), 4u);
  auto una = base->buscar_variantes("DET-005").front();
  EXPECT_EQ(una.entero("proveedor_id"), prov);
  EXPECT_DOUBLE_EQ(una.real("precio_venta_efectivo"), 10);

  EXPECT_EQ(base->variante_por_codigo("DET-005")->texto("tamano"), QStringLiteral("5 L"));
  // Lookup by code is exact and case sensitive, unlike the text search. It also skips "OLD-1"
  // because its product is retired; variante_por_codigo_cualquiera is the one that still finds it.
  EXPECT_FALSE(base->variante_por_codigo("det-005"));
  EXPECT_FALSE(base->variante_por_codigo("OLD-1"));
  EXPECT_TRUE(base->variante_por_codigo_cualquiera("OLD-1"));
  EXPECT_FALSE(base->variante_por_codigo_cualquiera("nada"));
}

// El índice de texto solo propone candidatos: lo que decide es el LIKE de siempre, y tiene que
// seguir a las altas, los cambios y las bajas dentro de la misma transacción.
TEST(Busqueda, ElIndiceDaLoMismoQueElLikeYSigueALosCambios) {
  BaseTemporal base;
  std::int64_t jabon = base->agregar_producto_con_variantes(
      DatosProducto{.nombre = "Jabón Zote", .categoria = "Insumos", .precio_venta = 20},
      {{.tamano = "Barra 400 g", .codigo = "7501000123456"}, {.tamano = "Barra 200 g", .codigo = "7501000123463"}});
  base->agregar_producto_con_variantes(DatosProducto{.nombre = "Cloro \"Ultra\" 50%", .precio_venta = 30},
                                       {{.sabor = "Limón", .codigo = "CLO_1"}});
  base->agregar_producto_con_variantes(DatosProducto{.nombre = "Suavizante", .categoria = "Insumos"},
                                       {{.tamano = "1 L"}});
  base->agregar_producto_con_variantes(DatosProducto{.nombre = "Ganchos Peña", .categoria = "Ganchos y bolsas"},
                                       {{.codigo = "GAN-1"}});
  // Referencia: el LIKE sobre los textos plegados, sin índice de texto; % y _ del usuario son letras.
  auto referencia = [&](const QString& t) {
    QString patron = plegar_busqueda(t.trimmed());
    // The backslash has to be escaped first; done last, it would double the ones just added for %
    // and _. With this, "50%" becomes "50\%" and the final pattern is "%50\%%", where the middle
    // percent sign is a plain character.
    patron.replace(QStringLiteral("\\"), QStringLiteral("\\\\"))
        .replace(QStringLiteral("%"), QStringLiteral("\\%"))
        .replace(QStringLiteral("_"), QStringLiteral("\\_"));
    patron = QLatin1Char('%') + patron + QLatin1Char('%');
    QStringList l;
    // The repeated ?1 is a single parameter, so one bound value serves all five columns. The ORDER
    // BY matters as much as the filter, because the id lists are compared position by position.
    for (const Fila& f :
         base->conn().consultar("SELECT v.id FROM variantes v JOIN productos p ON p.id = v.producto_id WHERE "
                                "(plegar(p.nombre) LIKE ?1 ESCAPE '\\' OR plegar(v.codigo) LIKE ?1 ESCAPE '\\' "
                                "OR plegar(p.categoria) LIKE ?1 ESCAPE '\\' OR plegar(v.tamano) LIKE ?1 ESCAPE '\\' "
                                "OR plegar(v.sabor) LIKE ?1 ESCAPE '\\') AND v.activo = 1 AND p.activo = 1 "
                                "ORDER BY p.nombre COLLATE NOCASE, v.tamano, v.sabor",
                                {patron}))
      l << f.texto("id");
    return l;
  };
  auto ids = [](const std::vector<Fila>& filas) {
    QStringList l;
    for (const Fila& f : filas) l << f.texto("id");
    return l;
  };
  // Mixes accents, capitals, quotes, LIKE wildcards and the middle of a code. "z", "ab", "%" and
  // "ÑA" have under three characters, too few for a trigram index to match, so the search has to
  // resolve them some other way.
  const QStringList textos = {"zote",          "ZOTE",    "jabón",   "JABÓN",        "jabon", "JABON", "abon",
                              "7501000123456", "0001234", "400 g",   "\"ultra\"",    "50%",   "o_1",   "%",
                              "limón",         "limon",   "insumos", "nada de esto", "z",     "ab",    "peña",
                              "PEÑA",          "pena",    "ÑA"};
  auto comparar = [&] {
    for (const QString& t : textos) {
      EXPECT_EQ(ids(base->buscar_variantes(t)), referencia(t)) << t.toStdString();
      // With a limit of 1 the result must be the first row of the full ordered list, so the limit
      // can't be applied to candidates before filtering and sorting. If nothing matches, mid(0, 1)
      // of an empty list is empty too and the comparison still holds.
      EXPECT_EQ(ids(base->buscar_variantes(t, true, std::nullopt, "todo", 1)), referencia(t).mid(0, 1))
          << t.toStdString();
    }
  };
  comparar();
  EXPECT_EQ(base->buscar_variantes("7501000123456").size(), 1u);
  // Sin acentos ni mayúsculas, pero la ñ es otra letra.
  struct Caso {
    const char* texto;
    std::size_t hallados;
  };
  // "jabon" gives 2 because the product has two sizes. "gancho" gives 1 although it appears in
  // both name and category, since a variant matching in several columns is returned once.
  for (const Caso& c : {Caso{"jabon", 2}, Caso{"JABÓN", 2}, Caso{"Jabón", 2}, Caso{"JaBoN zOtE", 2}, Caso{"limon", 1},
                        Caso{"peña", 1}, Caso{"PEÑA", 1}, Caso{"pena", 0}, Caso{"gancho", 1}})
    EXPECT_EQ(base->buscar_variantes(QString::fromUtf8(c.texto)).size(), c.hallados) << c.texto;
  EXPECT_EQ(base->buscar_variantes("jabon").front().texto("nombre_producto"), QStringLiteral("Jabón Zote"));

  // Cambios de nombre, de código y bajas: el índice los sigue, y lo de una transacción deshecha no queda.
  base->editar_producto(jabon, DatosProducto{.nombre = "Jabón Roma", .categoria = "Insumos", .precio_venta = 20});
  // Finds the variant by its old code and gives it a new one. Size and quantities are passed again
  // because the edit replaces the whole set of fields, not just the code.
  base->editar_variante(base->variante_por_codigo("7501000123463")->entero("id"),
                        {.tamano = "Barra 200 g", .codigo = "7509999", .stock = 1, .stock_minimo = 0});
  {
    // The insert runs inside this outer transaction, and leaving the block without confirming
    // undoes it. "Zote fantasma" must then be missing from both the table and the text index.
    Escritura w(base->conn());
    base->agregar_producto_con_variantes(DatosProducto{.nombre = "Zote fantasma"}, {{}});
  }  // sin confirmar
  base->eliminar_variante(base->variante_por_codigo("CLO_1")->entero("id"));
  comparar();
  EXPECT_TRUE(base->buscar_variantes("zote").empty());
  // Only the product's name was edited, yet both variants must be found by it. The name is indexed
  // once per variant, so renaming a product has to refresh all of its rows.
  EXPECT_EQ(base->buscar_variantes("roma").size(), 2u);
  EXPECT_EQ(base->buscar_variantes("7509999").size(), 1u);
  EXPECT_TRUE(base->buscar_variantes("ultra").empty());
  // The index holds one row per variant. A difference here would mean that a deletion or the
  // undone insert left it out of step, even if the searches happened to agree.
  EXPECT_EQ(base->conn().escalar("SELECT COUNT(*) FROM variantes_busqueda").entero(),
            base->conn().escalar("SELECT COUNT(*) FROM variantes").entero());
}

// Un archivo de antes trae el índice sin plegar: al abrirlo se vuelve a hacer, y lo guardado no cambia.
TEST(Busqueda, UnIndiceDeAntesSeRehaceAlAbrir) {
  BaseTemporal base;
  base->agregar_producto_con_variantes(DatosProducto{.nombre = "Jabón Zote", .categoria = "Insumos"},
                                       {{.codigo = "7501000123456"}});
  // Recreates the index with a tokenizer that keeps accents, and fills it from the current rows
  // using the variant id as rowid. The product and variant tables are left untouched.
  base->conn().ejecutar_guion(
      "DROP TABLE variantes_busqueda; "
      "CREATE VIRTUAL TABLE variantes_busqueda USING fts5(nombre, codigo, categoria, tamano, sabor, "
      "tokenize = 'trigram'); "
      "INSERT INTO variantes_busqueda (rowid, nombre, codigo, categoria, tamano, sabor) "
      "SELECT v.id, p.nombre, v.codigo, p.categoria, v.tamano, v.sabor FROM variantes v "
      "JOIN productos p ON p.id = v.producto_id");
  // Confirms the starting point: "jabon" doesn't match "Jabón" in this index. Without this check,
  // the 1 expected after reopening would prove nothing.
  ASSERT_EQ(
      base->conn().escalar("SELECT COUNT(*) FROM variantes_busqueda WHERE variantes_busqueda MATCH 'jabon'").entero(),
      0);
  base.reabrir();
  EXPECT_EQ(
      base->conn().escalar("SELECT COUNT(*) FROM variantes_busqueda WHERE variantes_busqueda MATCH 'jabon'").entero(),
      1);
  EXPECT_EQ(base->buscar_variantes("JABON").size(), 1u);
  EXPECT_EQ(base->conn().escalar("SELECT nombre FROM productos").texto(), QStringLiteral("Jabón Zote"));
  // The rebuilt index matches without accents but still returns the text with them, so the folding
  // affects matching and not the stored content.
  EXPECT_EQ(base->conn().escalar("SELECT nombre FROM variantes_busqueda").texto(), QStringLiteral("Jabón Zote"));
  base.reabrir();  // ya al día: no se vuelve a hacer
  EXPECT_EQ(base->conn().escalar("SELECT COUNT(*) FROM variantes_busqueda").entero(), 1);
}

// Clientes, proveedores, servicios y auditoría buscan igual: sin acentos ni mayúsculas, la ñ aparte.
TEST(Busqueda, LasDemasListasPlieganIgual) {
  BaseTemporal base;
  base->agregar_servicio(QStringLiteral("Planchado de camisa"), 20);
  base->agregar_servicio(QStringLiteral("Tintorería de edredón"), 150);
  base->conn().ejecutar(
      "INSERT INTO clientes (nombre, telefono) VALUES ('María Peña Ortíz', '5512345678'), ('Mario Pena', '55')");
  base->conn().ejecutar("INSERT INTO proveedores (nombre, contacto) VALUES ('Químicos del Bajío', 'Óscar')");
  struct Caso {
    const char* texto;
    int clientes, proveedores, servicios;
  };
  // "pena" and "peña" each find one client, and not the same one, because ñ is never folded to n.
  // "ar" finds both clients, María and Mario, and reaches the supplier through its contact, Óscar.
  for (const Caso& c :
       {Caso{"maria", 1, 0, 0}, Caso{"MARÍA PEÑA", 1, 0, 0}, Caso{"pena", 1, 0, 0}, Caso{"peña", 1, 0, 0},
        Caso{"quimicos", 0, 1, 0}, Caso{"oscar", 0, 1, 0}, Caso{"bajio", 0, 1, 0}, Caso{"EDREDON", 0, 0, 1},
        Caso{"tintoreria", 0, 0, 1}, Caso{"ar", 2, 1, 0}}) {
    SCOPED_TRACE(c.texto);
    const QString t = QString::fromUtf8(c.texto);
    EXPECT_EQ(base->buscar_clientes(t).size(), static_cast<std::size_t>(c.clientes));
    EXPECT_EQ(base->buscar_proveedores(t).size(), static_cast<std::size_t>(c.proveedores));
    EXPECT_EQ(base->buscar_servicios(t).size(), static_cast<std::size_t>(c.servicios));
  }
  EXPECT_EQ(plegar_busqueda(QStringLiteral("ÁÉÍÓÚ Üñ Ñ ç")), QStringLiteral("aeiou uñ ñ c"));
  // The two code points have to be joined into one ñ before accents are removed. Stripping the
  // loose tilde first would leave a plain n.
  EXPECT_EQ(plegar_busqueda(QStringLiteral("n\u0303")), QStringLiteral("ñ"));  // ñ en dos puntos de código
}

TEST(Categorias, ListaDisponibleYAltaDePropias) {
  BaseTemporal base;
  EXPECT_EQ(base->agregar_categoria_propia(" Tintes ", OPCIONES_CATEGORIA), QStringLiteral("Tintes"));
  base->agregar_categoria_propia("Aromas", OPCIONES_CATEGORIA);
  std::int64_t z = base->agregar_producto_con_variantes(DatosProducto{.nombre = "Botas", .categoria = "Zapatos"}, {{}});
  // Retiring the product doesn't remove its category from the list: "Zapatos" is still expected
  // below.
  base->conn().ejecutar("UPDATE productos SET activo = 0 WHERE id = ?", {z});
  base->agregar_producto_con_variantes(DatosProducto{.nombre = "Otro", .categoria = "Tintes"}, {{}});
  // A blank category must not add an empty entry to the list.
  base->agregar_producto_con_variantes(DatosProducto{.nombre = "Sin", .categoria = "  "}, {{}});

  QStringList esperada = OPCIONES_CATEGORIA;
  // The order is the built-in categories, then the user's own in the order they were added, then
  // those found only on products. "Tintes" is both added and used by a product, but appears once.
  esperada << "Tintes"
           << "Aromas"
           << "Zapatos";
  EXPECT_EQ(categorias_disponibles(base.db()), esperada);

  struct Caso {
    QString nombre;
    QString mensaje;
  };
  // Duplicates are found ignoring case and outer spaces, among both built-in and added categories,
  // and the message quotes the existing spelling and not the one typed. The 31 letters are one
  // over the limit of 30.
  for (const Caso& c : std::vector<Caso>{
           {"tintes", "La categoría «Tintes» ya existe."},
           {"Insumos ", "La categoría «Insumos» ya existe."},
           {"GANCHOS Y BOLSAS", "La categoría «Ganchos y bolsas» ya existe."},
           {"   ", "Escribe el nombre de la categoría."},
           {QString(31, QLatin1Char('x')), "El nombre de la categoría es demasiado largo (máximo 30 caracteres)."}}) {
    SCOPED_TRACE(c.mensaje.toStdString());
    EXPECT_EQ(error_de([&] { base->agregar_categoria_propia(c.nombre, OPCIONES_CATEGORIA); }), c.mensaje);
  }
  // 30 letras con acento caben; se guardan sin escapar.
  base->agregar_categoria_propia(QString(30, QChar(u'ñ')), OPCIONES_CATEGORIA);
  EXPECT_TRUE(base->get_config(CLAVE_CATEGORIAS_PROPIAS).contains(QString(30, QChar(u'ñ'))));
  // The three are "Tintes", "Aromas" and the one with 30 letters, so none of the rejected names
  // was saved.
  EXPECT_EQ(base->listar_categorias_propias().size(), 3);

  // Covers text that isn't JSON, JSON that isn't an array, and an array with unusable entries.
  // None may make the listing fail: in the last one, the number, the blank text and the null are
  // dropped and "Bien" stays.
  for (const char* dañado : {"no es json", "{\"a\": 1}", "[\"Bien\", 3, \"  \", null]"}) {
    base->set_config(CLAVE_CATEGORIAS_PROPIAS, QString::fromUtf8(dañado));
    SCOPED_TRACE(dañado);
    EXPECT_LE(base->listar_categorias_propias().size(), 1);
  }
  // Depends on the last value of the loop still being the one stored, so the mixed array must stay
  // at the end.
  EXPECT_EQ(base->listar_categorias_propias(), QStringList{"Bien"});
}

TEST(Categorias, Equivalente) {
  QStringList disponibles = OPCIONES_CATEGORIA;
  disponibles << "Tintes"
              << "Tintorería";
  struct Caso {
    QString escrito;
    std::optional<QString> esperado;
  };
  // The result is the spelling in the list, not the one typed. The whole name has to match:
  // "Tinto" is just the start of "Tintorería" and gives no result, and neither does a blank text.
  for (const Caso& c : std::vector<Caso>{{"tintoreria", "Tintorería"},
                                         {"TINTORERÍA", "Tintorería"},
                                         {"  Tintorería  ", "Tintorería"},
                                         {"tintes", "Tintes"},
                                         {"detergentes", "Detergentes"},
                                         {"Tinto", std::nullopt},
                                         {"   ", std::nullopt}}) {
    SCOPED_TRACE(c.escrito.toStdString());
    EXPECT_EQ(categoria_equivalente(c.escrito, disponibles), c.esperado);
  }
}

}  // namespace
}  // namespace bruvela
