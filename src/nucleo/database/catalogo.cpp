// Productos, variantes y sus modos de stock, categorías propias y movimientos de inventario.

#include <algorithm>
#include <cmath>
#include <set>
#include <span>
#include <string>
#include <utility>

#include "nucleo/database.h"
#include "nucleo/database/comun.h"
#include "nucleo/limites.h"
#include "nucleo/lista_paginada.h"
#include "nucleo/utilidades.h"

namespace bruvela {

// Keeps the product catalogue: products, their variants, stock movements, a search over variants
// and the shop's own category list. Methods that change data first clean and check their input,
// then open an Escritura, do their reads and writes under it, and finish with confirmar as the
// last database step. Edits and deletions add their audit row before that confirmation, so the
// change and its trace are kept together. Variant reads share one column list, which relies on the
// aliases v and p and resolves the price that applies. Deleting is conditional: rows with history
// are only marked inactive, which is why many queries filter on activo.
const char* const COLUMNAS_VARIANTE_CON_PRODUCTO =
    "v.*, p.nombre AS nombre_producto, p.categoria AS categoria, "
    "COALESCE(v.precio_venta, p.precio_venta) AS precio_venta_efectivo, "
    "COALESCE(v.precio_costo, p.precio_costo) AS precio_costo_efectivo";

namespace {

const QString PRODUCTO_NO_EXISTE = QStringLiteral("Ese producto ya no existe.");

// Turns missing and blank text into the same null, so "   " and an absent value later compare as
// equal. Other text is trimmed: " 500 g " becomes "500 g". Duplicate detection for size and
// flavour depends on this having run first.
std::optional<QString> recortado_o_nulo(const std::optional<QString>& t) {
  if (!t) return std::nullopt;
  QString r = t->trimmed();
  if (r.isEmpty()) return std::nullopt;
  return r;
}

// The isfinite test is needed because NaN < 0 is false, so a NaN price would pass a plain sign
// check. Zero is accepted.
bool precio_invalido(double p) { return !std::isfinite(p) || p < 0; }

// Rejects non-finite and negative prices first, then hands each price to limites with the label to
// use for it. Both adding and editing a product call this before opening a write.
void exigir_precios_producto(const DatosProducto& p) {
  if (precio_invalido(p.precio_costo) || precio_invalido(p.precio_venta))
    throw ErrorValidacion(QStringLiteral("Los precios no pueden ser negativos."));
  limites::exigir_precio(p.precio_costo, QStringLiteral("El precio de costo"));
  limites::exigir_precio(p.precio_venta, QStringLiteral("El precio de venta"));
}

// Los precios propios de una variante son opcionales (sin ellos hereda los del producto).
void exigir_variante(const DatosVariante& v) {
  // An absent price is skipped rather than treated as zero, because null means the product's price
  // applies, whereas 0 is a price of the variant's own.
  if (v.precio_venta) limites::exigir_precio(*v.precio_venta, QStringLiteral("El precio de venta de la variante"));
  if (v.precio_costo) limites::exigir_precio(*v.precio_costo, QStringLiteral("El precio de costo de la variante"));
  // Callers reject negative stock themselves before reaching this point.
  if (v.stock) limites::exigir_stock(*v.stock, QStringLiteral("El stock"));
  if (v.stock_minimo) limites::exigir_stock(*v.stock_minimo, QStringLiteral("El stock mínimo"));
}

// Deja solo las tres combinaciones válidas: sin contar stock no hay alertas ni cantidades.
void normalizar_modo(DatosVariante& v) {
  // With controla_stock off, whatever the caller sent for the alert and both quantities is
  // overwritten: stock 8, minimum 2 and alert on become 0, 0 and off. With it on, nothing changes,
  // so alert on and alert off both remain possible.
  if (!v.controla_stock) {
    v.alerta_stock = false;
    v.stock = 0;
    v.stock_minimo = 0;
  }
}

// Gives the audit text something readable when formatear_variante_desc returns null because the
// variant has neither size nor flavour.
QString desc_para_auditoria(const std::optional<QString>& desc) {
  return desc ? *desc : QStringLiteral("sin tamaño/sabor");
}

// Filas de historial que obligan a retirar una variante en vez de borrarla.
bool variante_tiene_historial(Conexion& c, std::int64_t variante_id) {
  // The numbered parameter ?1 lets a single bound id serve the four subqueries. One matching row
  // in any of the four tables is enough for true. A new table that must keep pointing at variants
  // would have to be added here, or its variants could be deleted.
  return c.escalar(
              "SELECT EXISTS (SELECT 1 FROM venta_detalle WHERE variante_id = ?1) "
              "OR EXISTS (SELECT 1 FROM movimientos_inventario WHERE variante_id = ?1) "
              "OR EXISTS (SELECT 1 FROM devolucion_detalle WHERE variante_id = ?1) "
              "OR EXISTS (SELECT 1 FROM compra_detalle WHERE variante_id = ?1)",
              {variante_id})
             .entero() != 0;
}

// Ends in a space so callers can append their FROM directly. That FROM must name variantes as v
// and productos as p.
const std::string SELECT_VARIANTE_CON_PRODUCTO = std::string("SELECT ") + COLUMNAS_VARIANTE_CON_PRODUCTO + " ";

// Key for comparing category names, never for storing them: surrounding spaces, accents and case
// stop counting, so " Café" and "cafe" yield the same key.
QString plegar(const QString& t) { return sin_acentos(t.trimmed()).toLower(); }

}  // namespace

// Inserts a product together with its first variants and returns the product's id. The whole list
// is validated into a cleaned copy before the transaction opens, so one bad variant means nothing
// is written, not even the product.
std::int64_t Database::agregar_producto_con_variantes(const DatosProducto& producto,
                                                      const std::vector<DatosVariante>& variantes) {
  QString nombre = producto.nombre.trimmed();
  if (nombre.isEmpty()) throw ErrorValidacion(QStringLiteral("El nombre del producto es obligatorio."));
  exigir_precios_producto(producto);
  if (variantes.empty()) throw ErrorValidacion(QStringLiteral("Agrega al menos un tamaño/sabor."));

  std::vector<DatosVariante> limpias;
  std::set<std::pair<std::optional<QString>, std::optional<QString>>> vistas;
  // Taken by value on purpose: the cleaning below changes the copy and leaves the caller's list
  // untouched.
  for (DatosVariante v : variantes) {
    v.tamano = recortado_o_nulo(v.tamano);
    v.sabor = recortado_o_nulo(v.sabor);
    normalizar_modo(v);
    // On creation a missing quantity counts as zero, unlike editar_variante, which rejects it.
    // Filling both in here is also what makes the dereferences below and in the INSERT valid.
    if (!v.stock) v.stock = 0;
    if (!v.stock_minimo) v.stock_minimo = 0;
    if (*v.stock < 0 || *v.stock_minimo < 0) throw ErrorValidacion(QStringLiteral("El stock no puede ser negativo."));
    exigir_variante(v);
    // The set treats two null values as equal, so two variants with neither size nor flavour count
    // as repeated, which SQL uniqueness would not catch. The comparison is case-sensitive: "Fresa"
    // and "fresa" are both accepted.
    if (!vistas.emplace(v.tamano, v.sabor).second)
      throw ErrorValidacion(QStringLiteral("Hay dos tamaños/sabores repetidos en la lista."));
    v.codigo = recortado_o_nulo(v.codigo);
    limpias.push_back(std::move(v));
  }

  Escritura w(*conn_);
  conn_->ejecutar(
      "INSERT INTO productos (nombre, descripcion, categoria, tipo_producto, precio_costo, precio_venta, proveedor, "
      "proveedor_id, activo, es_ejemplo, clave_prod_serv, clave_unidad) VALUES (?, ?, ?, ?, ?, ?, ?, ?, 1, 0, ?, ?)",
      {nombre, producto.descripcion, producto.categoria, producto.tipo_producto, producto.precio_costo,
       producto.precio_venta, producto.proveedor, producto.proveedor_id, nulo_si_vacio(producto.clave_prod_serv),
       nulo_si_vacio(producto.clave_unidad)});
  // Must be read before the loop, since each variant inserted below changes the last inserted id.
  std::int64_t id = conn_->ultimo_id();
  for (const DatosVariante& v : limpias) {
    conn_->ejecutar(
        "INSERT INTO variantes (producto_id, tamano, sabor, codigo, stock, stock_minimo, controla_stock, "
        "alerta_stock, precio_venta, precio_costo, activo, es_ejemplo) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 1, 0)",
        {id, v.tamano, v.sabor, v.codigo, *v.stock, *v.stock_minimo, v.controla_stock, v.alerta_stock, v.precio_venta,
         v.precio_costo});
  }
  w.confirmar();
  return id;
}

// Overwrites all the editable fields of a product; the variants are not touched, though those
// without a price of their own follow the new one. Editing also clears es_ejemplo, so a sample
// product stops being marked as one.
void Database::editar_producto(std::int64_t producto_id, const DatosProducto& producto,
                               const std::optional<QString>& empleado_usuario) {
  exigir_precios_producto(producto);
  QString nombre = producto.nombre.trimmed();
  if (nombre.isEmpty()) throw ErrorValidacion(QStringLiteral("El nombre del producto es obligatorio."));
  Escritura w(*conn_);
  int cambiadas = conn_->ejecutar(
      "UPDATE productos SET nombre = ?, descripcion = ?, categoria = ?, precio_costo = ?, precio_venta = ?, "
      "proveedor = ?, tipo_producto = ?, proveedor_id = ?, clave_prod_serv = ?, clave_unidad = ?, es_ejemplo = 0 "
      "WHERE id = ?",
      {nombre, producto.descripcion, producto.categoria, producto.precio_costo, producto.precio_venta,
       producto.proveedor, producto.tipo_producto, producto.proveedor_id, nulo_si_vacio(producto.clave_prod_serv),
       nulo_si_vacio(producto.clave_unidad), producto_id});
  // Sin producto no hay edición que anotar.
  if (cambiadas == 0) throw ErrorValidacion(PRODUCTO_NO_EXISTE);
  // Written inside the same transaction as the UPDATE, with the trimmed name and the new prices;
  // the previous values are not recorded.
  registrar_auditoria_en(
      empleado_usuario, QStringLiteral("EDITAR_PRODUCTO"), QStringLiteral("producto"), producto_id,
      QStringLiteral("Editó '%1' (costo %2, venta %3)")
          .arg(nombre, formato_moneda(producto.precio_costo), formato_moneda(producto.precio_venta)));
  w.confirmar();
}

// Removes a product and all its variants, or retires them as a group if anything refers to them. A
// single variant with history is enough to keep the entire product: with three variants of which
// one was sold, all three are marked inactive and none is deleted.
void Database::eliminar_producto(std::int64_t producto_id, const std::optional<QString>& empleado_usuario) {
  Escritura w(*conn_);
  auto p = conn_->consultar_uno("SELECT nombre FROM productos WHERE id = ?", {producto_id});
  if (!p) throw ErrorValidacion(PRODUCTO_NO_EXISTE);
  // Read now because the row may be gone by the time the audit text is built.
  const QString nombre = p->texto(QStringLiteral("nombre"));
  std::vector<std::int64_t> ids;
  for (const Fila& f : conn_->consultar("SELECT id FROM variantes WHERE producto_id = ?", {producto_id}))
    ids.push_back(f.entero(QStringLiteral("id")));

  // Promotions refer to the product itself, not to a variant, so they are checked separately from
  // the per-variant history.
  bool historial =
      conn_->escalar("SELECT EXISTS (SELECT 1 FROM promociones WHERE producto_id = ?)", {producto_id}).entero() != 0;
  // Stops at the first variant with history, and does not run at all if a promotion already
  // settled the matter.
  for (std::size_t i = 0; i < ids.size() && !historial; ++i) historial = variante_tiene_historial(*conn_, ids[i]);

  if (historial) {
    conn_->ejecutar("UPDATE productos SET activo = 0 WHERE id = ?", {producto_id});
    conn_->ejecutar("UPDATE variantes SET activo = 0 WHERE producto_id = ?", {producto_id});
  } else {
    // Shopping list lines survive the deletion but lose their link. This has to happen while the
    // variants still exist, because the subquery finds them through the product.
    conn_->ejecutar(
        "UPDATE lista_compra_detalle SET variante_id = NULL "
        "WHERE variante_id IN (SELECT id FROM variantes WHERE producto_id = ?)",
        {producto_id});
    // Variants go before the product so that no variant is left pointing at a missing product.
    conn_->ejecutar("DELETE FROM variantes WHERE producto_id = ?", {producto_id});
    conn_->ejecutar("DELETE FROM productos WHERE id = ?", {producto_id});
  }
  registrar_auditoria_en(empleado_usuario, QStringLiteral("ELIMINAR_PRODUCTO"), QStringLiteral("producto"), producto_id,
                         QStringLiteral("Eliminó '%1'").arg(nombre));
  w.confirmar();
}

std::optional<Fila> Database::obtener_producto(std::int64_t producto_id) {
  return conn_->consultar_uno("SELECT * FROM productos WHERE id = ?", {producto_id});
}

// Replaces a variant's data after repeating the cleaning done on creation. With conservar_stock
// the stored quantity stays as it is, so an edit to the name or price cannot overwrite stock that
// changed while the form was open.
void Database::editar_variante(std::int64_t variante_id, const DatosVariante& datos,
                               const std::optional<QString>& empleado_usuario) {
  DatosVariante v = datos;
  v.tamano = recortado_o_nulo(v.tamano);
  v.sabor = recortado_o_nulo(v.sabor);
  v.codigo = recortado_o_nulo(v.codigo);
  normalizar_modo(v);
  // This must come before the next line: otherwise a variant that stops counting stock would keep
  // its old quantity instead of being set to 0.
  if (!v.controla_stock) v.conservar_stock = false;  // sin cuenta de piezas el stock es 0
  if (v.conservar_stock) v.stock = 0;                // solo para las revisiones; el guardado no se toca
  // Here a missing quantity is an error, not a zero, so an empty field cannot silently wipe the
  // stock.
  if (!v.stock || *v.stock < 0) throw ErrorValidacion(QStringLiteral("El stock no puede ser negativo."));
  if (!v.stock_minimo || *v.stock_minimo < 0)
    throw ErrorValidacion(QStringLiteral("El stock mínimo no puede ser negativo."));
  exigir_variante(v);

  Escritura w(*conn_);
  // The product id comes from the stored row, not from the caller, and the duplicate check below
  // needs it.
  auto actual = conn_->consultar_uno("SELECT producto_id FROM variantes WHERE id = ?", {variante_id});
  if (!actual) throw ErrorValidacion(QStringLiteral("Esa variante ya no existe."));
  // El índice único no ve repetidos con tamaño y sabor vacíos (NULL es distinto de NULL): se revisa aquí.
  bool repetida = conn_
                      ->escalar(
                          "SELECT EXISTS (SELECT 1 FROM variantes WHERE producto_id = ? AND id <> ? AND activo = 1 "
                          "AND tamano IS ? AND sabor IS ?)",
                          {actual->entero(QStringLiteral("producto_id")), variante_id, v.tamano, v.sabor})
                      .entero() != 0;
  // The query uses IS so that null matches null, and excludes the variant itself so that saving it
  // unchanged works. Only active variants count, so a retired one with the same size and flavour
  // does not trigger this message.
  if (repetida)
    throw ErrorValidacion(QStringLiteral("Ya existe una variante con ese tamaño/sabor para este producto."));
  conn_->ejecutar(
      "UPDATE variantes SET tamano = ?, sabor = ?, codigo = ?, stock = CASE WHEN ? THEN stock ELSE ? END, "
      "stock_minimo = ?, controla_stock = ?, alerta_stock = ?, precio_venta = ?, precio_costo = ?, es_ejemplo = 0 "
      "WHERE id = ?",
      {v.tamano, v.sabor, v.codigo, v.conservar_stock, *v.stock, *v.stock_minimo, v.controla_stock, v.alerta_stock,
       v.precio_venta, v.precio_costo, variante_id});
  // Until now v.stock held the placeholder 0. The real quantity is read back so the audit text
  // shows what is actually stored.
  if (v.conservar_stock) v.stock = conn_->escalar("SELECT stock FROM variantes WHERE id = ?", {variante_id}).entero();
  registrar_auditoria_en(empleado_usuario, QStringLiteral("EDITAR_VARIANTE"), QStringLiteral("variante"), variante_id,
                         QStringLiteral("Editó variante (%1, stock %2)")
                             .arg(desc_para_auditoria(formatear_variante_desc(v.tamano, v.sabor)))
                             .arg(*v.stock));
  w.confirmar();
}

// Deletes one variant, or marks it inactive if it has history; its product stays even if this was
// the last variant. Shopping list lines are unlinked in both cases.
void Database::eliminar_variante(std::int64_t variante_id, const std::optional<QString>& empleado_usuario) {
  Escritura w(*conn_);
  // Size, flavour and product name are fetched before the deletion because the audit text needs
  // them afterwards.
  auto v = conn_->consultar_uno(
      "SELECT v.tamano, v.sabor, p.nombre AS nombre_producto FROM variantes v "
      "JOIN productos p ON p.id = v.producto_id WHERE v.id = ?",
      {variante_id});
  if (!v) throw ErrorValidacion(QStringLiteral("Esa variante ya no existe."));
  conn_->ejecutar("UPDATE lista_compra_detalle SET variante_id = NULL WHERE variante_id = ?", {variante_id});
  if (variante_tiene_historial(*conn_, variante_id))
    conn_->ejecutar("UPDATE variantes SET activo = 0 WHERE id = ?", {variante_id});
  else
    conn_->ejecutar("DELETE FROM variantes WHERE id = ?", {variante_id});
  auto desc = formatear_variante_desc(v->texto_opt(QStringLiteral("tamano")), v->texto_opt(QStringLiteral("sabor")));
  registrar_auditoria_en(empleado_usuario, QStringLiteral("ELIMINAR_VARIANTE"), QStringLiteral("variante"), variante_id,
                         QStringLiteral("Eliminó variante (%1) de '%2'")
                             .arg(desc_para_auditoria(desc), v->texto(QStringLiteral("nombre_producto"))));
  w.confirmar();
}

// Does not filter on activo, so retired variants are returned too. Returns null when the id does
// not exist.
std::optional<VarianteConProducto> Database::obtener_variante(std::int64_t variante_id) {
  return conn_->consultar_uno(std::string(SELECT_VARIANTE_CON_PRODUCTO) +
                                  "FROM variantes v JOIN productos p ON p.id = v.producto_id WHERE v.id = ?",
                              {variante_id});
}

std::vector<Fila> Database::listar_variantes_producto(std::int64_t producto_id, bool solo_activas) {
  if (solo_activas)
    return conn_->consultar("SELECT * FROM variantes WHERE producto_id = ? AND activo = 1 ORDER BY tamano, sabor",
                            {producto_id});
  return conn_->consultar("SELECT * FROM variantes WHERE producto_id = ? ORDER BY tamano, sabor", {producto_id});
}

// Returns true only when the search index reflects all noted changes, and false when the caller
// must search without it. It never throws a database error to the caller: a failure is logged and
// turned into false.
bool Database::poner_al_dia_busqueda() {
  // Lo que los disparadores anotaron se pasa al índice aquí, fuera de un disparador. Si no se puede
  // (otra conexión escribe, o hay una lectura abierta), se busca sin índice: igual de correcto.
  try {
    // The usual case: nothing pending, so no write transaction is opened for a search.
    if (conn_->escalar("SELECT EXISTS (SELECT 1 FROM variantes_busqueda_pendientes)").entero() == 0) return true;
    // Dentro de la transacción de otro no se escribe: una falla aquí desharía la suya.
    if (conn_->en_transaccion()) return false;
    Escritura w(*conn_);
    // Old entries are removed first and rebuilt below from the current tables. A variant that was
    // deleted finds no row in the join, so it simply disappears from the index.
    conn_->ejecutar(
        "DELETE FROM variantes_busqueda WHERE rowid IN (SELECT variante_id FROM variantes_busqueda_pendientes)");
    conn_->ejecutar(
        "INSERT INTO variantes_busqueda (rowid, nombre, codigo, categoria, tamano, sabor) "
        "SELECT v.id, p.nombre, v.codigo, p.categoria, v.tamano, v.sabor "
        "FROM variantes v JOIN productos p ON p.id = v.producto_id "
        "WHERE v.id IN (SELECT variante_id FROM variantes_busqueda_pendientes)");
    // Cleared in the same transaction as the rebuild, so if any step fails the pending notes
    // remain for the next attempt.
    conn_->ejecutar("DELETE FROM variantes_busqueda_pendientes");
    w.confirmar();
    return true;
  } catch (const ErrorBaseDatos& e) {
    anotar_falla(QStringLiteral("busqueda"), e, QStringLiteral("Búsqueda sin índice esta vez"));
    return false;
  }
}

// Builds the SQL fragment and its bound values for a text search; blank text gives an empty filter
// that matches everything. The order of f.valores must follow the order of the question marks in
// f.sql.
FiltroLista Database::filtro_busqueda_variantes(const QString& texto, const QString& campo) {
  FiltroLista f;
  const QString t = plegar_busqueda(texto.trimmed());
  if (t.isEmpty()) return f;
  // Any other value of campo, including an unknown one, searches all five columns.
  const bool solo_nombre = campo == QLatin1String("nombre");
  // Con tres letras o más el índice de trigramas da los candidatos; el LIKE de siempre decide, así el
  // resultado es el mismo con índice o sin él (un % o _ del usuario es una letra más en los dos).
  if (busqueda_indexada_ && t.toUcs4().size() >= 3 && poner_al_dia_busqueda()) {
    // Quoting makes the index read the text as one literal phrase instead of query operators, and
    // inner quotes are doubled: a"b becomes "a""b". The copy is needed because replace changes the
    // string in place and t is used again below.
    QString frase = QLatin1Char('"') + QString(t).replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
    // Limits the phrase to the nombre column of the index, matching the single column that the
    // LIKE will check.
    if (solo_nombre) frase = QStringLiteral("nombre : ") + frase;
    f.sql += " AND v.id IN (SELECT rowid FROM variantes_busqueda WHERE variantes_busqueda MATCH ?)";
    f.valores.push_back(frase);
  }
  const QString patron = patron_like(t);
  static const char* const solo_el_nombre[] = {"p.nombre"};
  static const char* const todas[] = {"p.nombre", "v.codigo", "p.categoria", "v.tamano", "v.sabor"};
  const auto columnas =
      solo_nombre ? std::span<const char* const>(solo_el_nombre) : std::span<const char* const>(todas);
  // The parentheses keep the OR terms together; without them, conditions appended later with AND
  // would bind only to the last column.
  f.sql += " AND (";
  for (std::size_t k = 0; k < columnas.size(); ++k) {
    if (k) f.sql += " OR ";
    f.sql += std::string("plegar(") + columnas[k] + ") LIKE ? ESCAPE '\\'";
    // The same pattern is added once per column because each column has its own question mark:
    // five values for a full search, one for the name alone.
    f.valores.push_back(patron);
  }
  f.sql += ")";
  return f;
}

// Lists variants that match the text, with optional filters by activity, supplier and count.
// Parameters are appended in the order their clauses are: search, supplier, limit; a new clause
// must keep that order.
std::vector<VarianteConProducto> Database::buscar_variantes(const QString& texto, bool solo_activos,
                                                            std::optional<std::int64_t> proveedor_id,
                                                            const QString& campo, std::optional<int> limite) {
  // El texto SQL se arma solo con trozos fijos; los valores van enlazados.
  FiltroLista f = filtro_busqueda_variantes(texto, campo);
  std::string sql = std::string(SELECT_VARIANTE_CON_PRODUCTO) +
                    ", p.tipo_producto AS tipo_producto, p.proveedor AS proveedor, p.proveedor_id AS proveedor_id "
                    "FROM variantes v JOIN productos p ON p.id = v.producto_id WHERE 1 = 1" +
                    f.sql;
  std::vector<Valor> params = std::move(f.valores);
  // Both flags are required, since a variant can be active while its product is not, or the
  // reverse.
  if (solo_activos) sql += " AND v.activo = 1 AND p.activo = 1";
  if (proveedor_id) {
    sql += " AND p.proveedor_id = ?";
    params.push_back(*proveedor_id);
  }
  sql += " ORDER BY p.nombre COLLATE NOCASE, v.tamano, v.sabor";
  if (limite) {
    sql += " LIMIT ?";
    // SQLite reads a negative LIMIT as no limit, so it is raised to 0: a limit of -5 returns no
    // rows instead of the whole catalogue.
    params.push_back(static_cast<long long>(std::max(0, *limite)));
  }
  return conn_->consultar(sql, params);
}

// Finds what a code can sell right now: the match is on the text as given, without trimming, and
// both variant and product must be active.
std::optional<VarianteConProducto> Database::variante_por_codigo(const QString& codigo) {
  return conn_->consultar_uno(std::string(SELECT_VARIANTE_CON_PRODUCTO) +
                                  "FROM variantes v JOIN productos p ON p.id = v.producto_id "
                                  "WHERE v.codigo = ? AND v.activo = 1 AND p.activo = 1",
                              {codigo});
}

// Ignores activo, so it also finds codes held by retired variants. It returns the plain variant
// row, without product name or effective prices.
std::optional<Fila> Database::variante_por_codigo_cualquiera(const QString& codigo) {
  return conn_->consultar_uno("SELECT * FROM variantes WHERE codigo = ?", {codigo});
}

std::vector<Fila> Database::productos_stock_bajo() {
  // controla_stock también se pide: archivos viejos tienen variantes sin contar con la alerta de fábrica en 1.
  return conn_->consultar(
      "SELECT v.*, p.nombre AS nombre_producto, p.categoria AS categoria FROM variantes v "
      "JOIN productos p ON p.id = v.producto_id "
      "WHERE v.activo = 1 AND p.activo = 1 AND v.controla_stock = 1 AND v.alerta_stock = 1 "
      "AND v.stock <= v.stock_minimo ORDER BY v.stock, p.nombre COLLATE NOCASE, v.id");
}

// Its conditions must stay equal to those of productos_stock_bajo, or the count would not match
// the list.
int Database::contar_stock_bajo() {
  // La misma condición que el índice parcial idx_variantes_stock_bajo: así lo usa.
  return static_cast<int>(
      conn_
          ->escalar("SELECT COUNT(*) FROM variantes v JOIN productos p ON p.id = v.producto_id "
                    "WHERE v.activo = 1 AND v.controla_stock = 1 AND v.alerta_stock = 1 AND v.stock <= v.stock_minimo "
                    "AND p.activo = 1")
          .entero());
}

// Joins what is present: "500 g" and "Fresa" give "500 g / Fresa", and only one of them gives just
// that text. Blank parts are skipped, and with none left the result is null, not an empty string.
std::optional<QString> Database::formatear_variante_desc(const std::optional<QString>& tamano,
                                                         const std::optional<QString>& sabor) {
  QStringList partes;
  if (tamano && !tamano->trimmed().isEmpty()) partes << *tamano;
  if (sabor && !sabor->trimmed().isEmpty()) partes << *sabor;
  if (partes.isEmpty()) return std::nullopt;
  return partes.join(QStringLiteral(" / "));
}

// Applies a manual stock entry or exit and records it, in one transaction, so the quantity and its
// history change together. Returns the id of the movement.
std::int64_t Database::registrar_movimiento_inventario(std::int64_t variante_id, const QString& tipo,
                                                       std::optional<long long> cantidad, const QString& motivo,
                                                       const std::optional<QString>& empleado_usuario) {
  // Normalised before comparing, so " entrada " is accepted and stored as ENTRADA.
  QString t = tipo.trimmed().toUpper();
  if (t != QLatin1String("ENTRADA") && t != QLatin1String("SALIDA"))
    throw ErrorValidacion(QStringLiteral("Tipo de movimiento inválido."));
  if (!cantidad || *cantidad <= 0) throw ErrorValidacion(QStringLiteral("La cantidad debe ser mayor a cero."));
  limites::exigir_cantidad(static_cast<double>(*cantidad), QStringLiteral("La cantidad"));

  // El candado se toma antes de leer el stock: el que se compara es el que se escribe.
  Escritura w(*conn_);
  auto v = conn_->consultar_uno(
      "SELECT v.stock, v.tamano, v.sabor, p.nombre AS nombre_producto FROM variantes v "
      "JOIN productos p ON p.id = v.producto_id WHERE v.id = ?",
      {variante_id});
  if (!v) throw ErrorValidacion(QStringLiteral("El producto no existe."));
  long long stock = v->entero(QStringLiteral("stock"));
  // Taking out exactly what is left is allowed: with 12 in stock, an exit of 12 leaves 0 and one
  // of 13 is rejected.
  if (t == QLatin1String("SALIDA") && *cantidad > stock)
    throw ErrorValidacion(
        QStringLiteral("Stock insuficiente. Disponible: %1, solicitado: %2").arg(stock).arg(*cantidad));
  // Se compara antes de sumar: un stock guardado fuera de rango (archivo ajeno) no desborda.
  if (t == QLatin1String("ENTRADA") && stock > limites::STOCK_MAXIMO - *cantidad)
    throw ErrorValidacion(QStringLiteral("El stock quedaría demasiado grande: el máximo es %1 piezas.")
                              .arg(formato_miles(static_cast<double>(limites::STOCK_MAXIMO), 0)));
  long long nuevo = t == QLatin1String("ENTRADA") ? stock + *cantidad : stock - *cantidad;
  conn_->ejecutar("UPDATE variantes SET stock = ? WHERE id = ?", {nuevo, variante_id});
  // The product name and description are saved as text in the movement, so the history keeps
  // showing what they were then, even after a rename.
  std::int64_t id = insertar_movimiento_inventario_en(
      variante_id, v->texto(QStringLiteral("nombre_producto")),
      formatear_variante_desc(v->texto_opt(QStringLiteral("tamano")), v->texto_opt(QStringLiteral("sabor"))), t,
      *cantidad, motivo, empleado_usuario);
  w.confirmar();
  return id;
}

// Opens no transaction of its own and does not touch the stock: the caller must hold the write and
// update the quantity. The amount is stored as received, and tipo tells the direction.
std::int64_t Database::insertar_movimiento_inventario_en(std::int64_t variante_id, const QString& nombre_producto,
                                                         const std::optional<QString>& variante_desc,
                                                         const QString& tipo, long long cantidad, const QString& motivo,
                                                         const std::optional<QString>& empleado_usuario) {
  conn_->ejecutar(
      "INSERT INTO movimientos_inventario (fecha, variante_id, nombre_producto, variante_desc, tipo, cantidad, motivo, "
      "empleado_usuario) VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
      {ahora_texto(), variante_id, nombre_producto, variante_desc, tipo, cantidad, motivo.trimmed(), empleado_usuario});
  return conn_->ultimo_id();
}

// Newest first; the id breaks ties between movements that share the same fecha.
std::vector<Fila> Database::listar_movimientos_inventario(const std::optional<QString>& fecha_inicio,
                                                          const std::optional<QString>& fecha_fin) {
  const FiltroPeriodo p = filtro_periodo("fecha", fecha_inicio, fecha_fin);
  return conn_->consultar("SELECT * FROM movimientos_inventario WHERE 1 = 1" + p.sql + " ORDER BY fecha DESC, id DESC",
                          p.valores);
}

// Reads the categories from a JSON array kept in the configuration. Missing or unreadable content,
// or JSON that is not an array, gives an empty list, and entries that are not text or are blank
// are skipped one by one.
QStringList Database::listar_categorias_propias() {
  QStringList lista;
  auto j = leer_json(get_config(CLAVE_CATEGORIAS_PROPIAS).toStdString());
  if (!j || !j->is_array()) return lista;
  for (const auto& e : *j) {
    if (!e.is_string()) continue;
    QString t = QString::fromStdString(e.get<std::string>());
    if (!t.trimmed().isEmpty()) lista << t;
  }
  return lista;
}

// Adds a category after comparing it with both the caller's list and the saved one, and returns
// the trimmed name.
QString Database::agregar_categoria_propia(const QString& nombre, const QStringList& existentes) {
  QString n = nombre.trimmed();
  if (n.isEmpty()) throw ErrorValidacion(QStringLiteral("Escribe el nombre de la categoría."));
  // Counts code points, so accented letters typed as one character count once: 30 pass and 31 do
  // not.
  if (n.toUcs4().size() > 30)
    throw ErrorValidacion(QStringLiteral("El nombre de la categoría es demasiado largo (máximo 30 caracteres)."));
  Escritura w(*conn_);
  // Read after the write has begun, so the list being checked is the one that is extended and
  // saved back.
  QStringList propias = listar_categorias_propias();
  QString plegado = plegar(n);
  for (const QStringList* lista : std::initializer_list<const QStringList*>{&existentes, &propias})
    for (const QString& ya : *lista)
      if (plegar(ya) == plegado) throw ErrorValidacion(QStringLiteral("La categoría «%1» ya existe.").arg(ya));
  propias << n;
  Json arreglo = Json::array();
  for (const QString& c : propias) arreglo.push_back(c.toStdString());
  // The full array is rewritten, not just the new entry, so anything the reading skipped as
  // invalid is dropped here.
  set_config(CLAVE_CATEGORIAS_PROPIAS,
             QString::fromStdString(escribir_json(arreglo, FormatoJson{.solo_ascii = false})));
  w.confirmar();
  return n;
}

QStringList Database::categorias_de_productos() {
  QStringList lista;
  // There is no filter on activo, so a category used only by retired products is still listed.
  for (const Fila& f : conn_->consultar(
           "SELECT DISTINCT categoria FROM productos WHERE categoria IS NOT NULL AND TRIM(categoria) <> '' "
           "ORDER BY categoria COLLATE NOCASE"))
    lista << f.texto(QStringLiteral("categoria"));
  return lista;
}

}  // namespace bruvela
