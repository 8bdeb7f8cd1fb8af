// Proveedores, compras (entrada de mercancía) y listas de compra.

#include <cmath>

#include "nucleo/database.h"
#include "nucleo/database/comun.h"
#include "nucleo/limites.h"
#include "nucleo/utilidades.h"

namespace bruvela {

namespace {

// Keeps suppliers, the purchases made from them and the shopping lists that precede a purchase.
// Recording a purchase is the central path: under one write it checks the supplier and every line,
// stores header and details, raises stock, optionally updates product costs and logs an inventory
// movement per line. Shopping lists touch neither stock nor costs; they can be built by hand or
// proposed from low-stock variants. Suppliers are only deactivated, whereas lists are really
// deleted. Reads that need two queries run inside a consistent read so that their parts agree.
const QString PROVEEDOR_NO_EXISTE = QStringLiteral("Ese proveedor ya no existe.");
const QString LISTA_NO_EXISTE = QStringLiteral("Esa lista ya no existe.");

// Checks a trimmed copy and leaves d unchanged, so both callers trim the name again when they bind
// it.
void validar_nombre_proveedor(const DatosProveedor& d) {
  if (d.nombre.trimmed().isEmpty()) throw ErrorValidacion(QStringLiteral("El nombre del proveedor es obligatorio."));
}

}  // namespace

// ---- Proveedores ----

std::vector<Fila> Database::listar_proveedores() {
  return conn_->consultar("SELECT * FROM proveedores WHERE activo = 1 ORDER BY nombre COLLATE NOCASE, id");
}

// One folded pattern, bound as ?1, is tried against name, contact, phone and email. Blank text
// falls back to the whole active list instead of matching through an empty pattern.
std::vector<Fila> Database::buscar_proveedores(const QString& texto) {
  QString t = texto.trimmed();
  if (t.isEmpty()) return listar_proveedores();
  return conn_->consultar(
      "SELECT * FROM proveedores WHERE activo = 1 AND ("
      "plegar(nombre) LIKE ?1 ESCAPE '\\' OR plegar(contacto) LIKE ?1 ESCAPE '\\' OR "
      "telefono LIKE ?1 ESCAPE '\\' OR plegar(correo) LIKE ?1 ESCAPE '\\') "
      "ORDER BY nombre COLLATE NOCASE, id",
      {patron_like(plegar_busqueda(t))});
}

std::int64_t Database::agregar_proveedor(const DatosProveedor& d, bool es_ejemplo) {
  validar_nombre_proveedor(d);
  Escritura w(*conn_);
  conn_->ejecutar(
      "INSERT INTO proveedores (nombre, contacto, telefono, correo, direccion, notas, activo, es_ejemplo) "
      "VALUES (?, ?, ?, ?, ?, ?, 1, ?)",
      {d.nombre.trimmed(), d.contacto, d.telefono, d.correo, d.direccion, d.notas, es_ejemplo});
  std::int64_t id = conn_->ultimo_id();
  w.confirmar();
  return id;
}

void Database::editar_proveedor(std::int64_t proveedor_id, const DatosProveedor& d) {
  validar_nombre_proveedor(d);
  Escritura w(*conn_);
  // Editado, un proveedor de ejemplo pasa a ser del negocio.
  int cambiadas = conn_->ejecutar(
      "UPDATE proveedores SET nombre = ?, contacto = ?, telefono = ?, correo = ?, direccion = ?, notas = ?, "
      "es_ejemplo = 0 WHERE id = ?",
      {d.nombre.trimmed(), d.contacto, d.telefono, d.correo, d.direccion, d.notas, proveedor_id});
  if (cambiadas == 0) throw ErrorValidacion(PROVEEDOR_NO_EXISTE);
  w.confirmar();
}

// Only activo changes, so the supplier's purchases keep a valid proveedor_id. The name is fetched
// beforehand for the audit entry, which is written before the same confirmation as the update.
void Database::eliminar_proveedor(std::int64_t proveedor_id, const std::optional<QString>& empleado_usuario) {
  Escritura w(*conn_);
  auto p = obtener_proveedor(proveedor_id);
  if (!p) throw ErrorValidacion(PROVEEDOR_NO_EXISTE);
  conn_->ejecutar("UPDATE proveedores SET activo = 0 WHERE id = ?", {proveedor_id});
  registrar_auditoria_en(empleado_usuario, QStringLiteral("ELIMINAR_PROVEEDOR"), QStringLiteral("proveedor"),
                         proveedor_id, QStringLiteral("Eliminó al proveedor '%1'").arg(p->texto("nombre")));
  w.confirmar();
}

// limite cuts only the list of purchases; the count and the sum cover all of them. With 25
// purchases and a limite of 10, h.compras holds the 10 newest while num_compras is 25.
HistorialComprasProveedor Database::historial_compras_proveedor(std::int64_t proveedor_id, int limite) {
  LecturaConsistente l(*conn_);
  HistorialComprasProveedor h;
  h.compras = conn_->consultar("SELECT * FROM compras WHERE proveedor_id = ? ORDER BY fecha DESC, id DESC LIMIT ?",
                               {proveedor_id, limite});
  // An aggregate without GROUP BY yields one row even when nothing matches, so t can be
  // dereferenced; COALESCE turns the null sum of an unknown supplier into 0.0.
  auto t = conn_->consultar_uno(
      "SELECT COUNT(*) AS n, COALESCE(SUM(total), 0.0) AS total FROM compras WHERE proveedor_id = ?", {proveedor_id});
  h.num_compras = t->entero("n");
  h.total_comprado = t->real("total");
  return h;
}

// Does not filter on activo, so deactivated suppliers are returned too. Callers that need an
// active one must check the flag themselves, as registrar_compra does.
std::optional<Fila> Database::obtener_proveedor(std::int64_t proveedor_id) {
  return conn_->consultar_uno("SELECT * FROM proveedores WHERE id = ?", {proveedor_id});
}

// ---- Compras ----

std::int64_t Database::registrar_compra(std::int64_t proveedor_id, const std::vector<RenglonCompra>& items,
                                        const std::optional<QString>& empleado_usuario, const QString& notas,
                                        bool actualizar_costo) {
  // El candado va antes de revisar al proveedor: la otra conexión no puede darlo de baja en medio.
  Escritura w(*conn_);
  auto proveedor = obtener_proveedor(proveedor_id);
  // Missing and deactivated suppliers get the same message, since neither can receive a new
  // purchase.
  if (!proveedor || !proveedor->bandera("activo"))
    throw ErrorValidacion(QStringLiteral("El proveedor seleccionado no existe."));
  if (items.empty()) throw ErrorValidacion(QStringLiteral("Agrega al menos un producto a la compra."));
  double total = 0.0;
  // Every line is checked before the first insert, and the total is built along the way from the
  // same product later stored as each subtotal: 3 at 12.50 plus 2 at 8.00 gives 53.50.
  for (const RenglonCompra& r : items) {
    if (r.cantidad <= 0)
      throw ErrorValidacion(QStringLiteral("La cantidad de '%1' debe ser mayor a cero.").arg(r.nombre));
    // A cost of 0 is allowed, for instance for free goods; NaN and infinity are caught by
    // isfinite, since NaN would pass the "< 0" test.
    if (!std::isfinite(r.costo_unitario) || r.costo_unitario < 0)
      throw ErrorValidacion(QStringLiteral("El costo de '%1' no puede ser negativo.").arg(r.nombre));
    limites::exigir_cantidad(static_cast<double>(r.cantidad), QStringLiteral("La cantidad de '%1'").arg(r.nombre));
    limites::exigir_precio(r.costo_unitario, QStringLiteral("El costo de '%1'").arg(r.nombre));
    total += static_cast<double>(r.cantidad) * r.costo_unitario;
  }
  // Una variante borrada mientras se armaba la compra daría un error crudo de clave foránea.
  std::vector<Fila> variantes;
  // Fills variantes in the same order as items, one entry per line, because the write loop below
  // pairs them by index. Skipping a line here would shift stock and cost onto the wrong variant.
  for (const RenglonCompra& r : items) {
    auto v =
        conn_->consultar_uno("SELECT id, producto_id, controla_stock FROM variantes WHERE id = ?", {r.variante_id});
    if (!v) throw ErrorValidacion(QStringLiteral("'%1' ya no existe en el inventario.").arg(r.nombre));
    variantes.push_back(*v);
  }

  // The date and supplier name are copied into the purchase row, so renaming the supplier later
  // does not change past purchases.
  QString fecha = ahora_texto(), nombre_proveedor = proveedor->texto("nombre");
  conn_->ejecutar(
      "INSERT INTO compras (fecha, proveedor_id, nombre_proveedor, total, notas, empleado_usuario) "
      "VALUES (?, ?, ?, ?, ?, ?)",
      {fecha, proveedor_id, nombre_proveedor, total, notas.trimmed(), empleado_usuario});
  std::int64_t compra_id = conn_->ultimo_id();
  // Both values go into a single arg call, which replaces the markers in one pass; chained calls
  // would let a supplier name containing "%2" swallow the folio number.
  QString motivo = QStringLiteral("Compra a '%1' (folio #%2)").arg(nombre_proveedor, QString::number(compra_id));
  for (std::size_t i = 0; i < items.size(); ++i) {
    // A variant may appear on several lines: stock is added relative to its current value, so 4
    // and 6 raise it by 10. With actualizar_costo, each line overwrites the product's cost, so for
    // two lines of one product at 10 and 12 the last one, 12, remains.
    const RenglonCompra& r = items[i];
    const Fila& v = variantes[i];
    conn_->ejecutar(
        "INSERT INTO compra_detalle (compra_id, variante_id, nombre_producto, variante_desc, cantidad, costo_unitario, "
        "subtotal) VALUES (?, ?, ?, ?, ?, ?, ?)",
        {compra_id, r.variante_id, r.nombre, r.variante_desc, r.cantidad, r.costo_unitario,
         static_cast<double>(r.cantidad) * r.costo_unitario});
    // Variants that do not track stock keep their stock value, yet their line still updates the
    // cost when asked and still leaves an ENTRADA movement.
    if (v.bandera("controla_stock"))
      conn_->ejecutar("UPDATE variantes SET stock = stock + ? WHERE id = ?", {r.cantidad, r.variante_id});
    // El costo propio de una variante no se toca: la compra actualiza el del producto.
    // Se usa el producto guardado de la variante, aunque el renglón diga otro.
    if (actualizar_costo)
      conn_->ejecutar("UPDATE productos SET precio_costo = ? WHERE id = ?",
                      {r.costo_unitario, v.entero("producto_id")});
    insertar_movimiento_inventario_en(r.variante_id, r.nombre, r.variante_desc, QStringLiteral("ENTRADA"), r.cantidad,
                                      motivo, empleado_usuario);
  }
  w.confirmar();
  return compra_id;
}

std::vector<Fila> Database::listar_compras(const std::optional<QString>& fecha_inicio,
                                           const std::optional<QString>& fecha_fin,
                                           std::optional<std::int64_t> proveedor_id) {
  // The fragment starts with " AND", so it must follow an existing condition; with no dates given
  // it adds no limit.
  const FiltroPeriodo p = filtro_periodo("fecha", fecha_inicio, fecha_fin);
  // SQLite numbers each plain "?" one above the highest used so far, so the date placeholders
  // become ?2 and ?3. That is why unir must put proveedor_id first, even when it is null and the
  // first condition accepts every supplier.
  return conn_->consultar(
      "SELECT * FROM compras WHERE (?1 IS NULL OR proveedor_id = ?1)" + p.sql + " ORDER BY fecha DESC, id DESC",
      unir({proveedor_id}, p.valores));
}

// An unknown id gives an empty compra and no detalle, not an exception; callers must test compra
// first.
CompraConDetalle Database::obtener_compra(std::int64_t compra_id) {
  LecturaConsistente l(*conn_);
  CompraConDetalle c;
  c.compra = conn_->consultar_uno("SELECT * FROM compras WHERE id = ?", {compra_id});
  if (c.compra)
    c.detalle = conn_->consultar("SELECT * FROM compra_detalle WHERE compra_id = ? ORDER BY id", {compra_id});
  return c;
}

// ---- Listas de compra ----

std::int64_t Database::guardar_lista_compra(const QString& nombre, const std::vector<RenglonListaCompra>& items,
                                            const OpcionesListaCompra& o) {
  // All the input checks run before the write opens, so a rejected list never takes the lock.
  QString n = nombre.trimmed();
  if (n.isEmpty()) throw ErrorValidacion(QStringLiteral("La lista necesita un nombre para poder encontrarla después."));
  if (items.empty()) throw ErrorValidacion(QStringLiteral("La lista está vacía: agrégale al menos un producto."));
  for (const RenglonListaCompra& r : items)
    if (r.cantidad < 1) {
      // A blank product name would leave empty quotes in the message, so "?" stands in for it.
      QString nombre_renglon = r.nombre_producto.trimmed().isEmpty() ? QStringLiteral("?") : r.nombre_producto;
      throw ErrorValidacion(QStringLiteral("La cantidad de '%1' debe ser mayor a cero.").arg(nombre_renglon));
    }

  Escritura w(*conn_);
  // Un proveedor que ya no existe deja la lista sin proveedor; se guarda igual.
  std::optional<std::int64_t> proveedor_id;
  std::optional<QString> nombre_proveedor;
  if (o.proveedor_id) {
    // obtener_proveedor also returns deactivated suppliers, so a list keeps its link to one of
    // those; only a row that is gone clears both the id and the name.
    if (auto p = obtener_proveedor(*o.proveedor_id)) {
      proveedor_id = o.proveedor_id;
      nombre_proveedor = p->texto("nombre");
    }
  }
  std::optional<QString> notas;
  if (!o.notas.isEmpty()) notas = o.notas;

  std::int64_t lista_id;
  // Without lista_id a new list is created. With one, only name, supplier and notes are updated:
  // the original date, employee and purchased state stay as they were.
  if (!o.lista_id) {
    conn_->ejecutar(
        "INSERT INTO listas_compra (nombre, fecha, proveedor_id, nombre_proveedor, notas, empleado_usuario) "
        "VALUES (?, ?, ?, ?, ?, ?)",
        {n, ahora_texto(), proveedor_id, nombre_proveedor, notas, o.empleado_usuario});
    lista_id = conn_->ultimo_id();
  } else {
    lista_id = *o.lista_id;
    int cambiadas = conn_->ejecutar(
        "UPDATE listas_compra SET nombre = ?, proveedor_id = ?, nombre_proveedor = ?, notas = ? WHERE id = ?",
        {n, proveedor_id, nombre_proveedor, notas, lista_id});
    // Checked before the old lines are deleted and new ones inserted, so an unknown id never
    // reaches the detail table.
    if (cambiadas == 0) throw ErrorValidacion(LISTA_NO_EXISTE);
    // Saving replaces all lines instead of comparing them, so their ids change on every save and
    // must not be kept elsewhere.
    conn_->ejecutar("DELETE FROM lista_compra_detalle WHERE lista_id = ?", {lista_id});
  }
  // Insertion order matters: obtener_lista_compra sorts by id, which brings the lines back in the
  // order given here.
  for (const RenglonListaCompra& r : items) {
    // Una variante borrada del catálogo queda como renglón sin variante, igual que al borrarla después.
    std::optional<std::int64_t> variante_id;
    if (r.variante_id &&
        conn_->escalar("SELECT EXISTS (SELECT 1 FROM variantes WHERE id = ?)", {*r.variante_id}).entero() != 0)
      variante_id = r.variante_id;
    conn_->ejecutar(
        "INSERT INTO lista_compra_detalle (lista_id, variante_id, nombre_producto, variante_desc, cantidad, "
        "costo_estimado) VALUES (?, ?, ?, ?, ?, ?)",
        {lista_id, variante_id, r.nombre_producto, r.variante_desc, r.cantidad, r.costo_estimado});
  }
  w.confirmar();
  return lista_id;
}

// Pending lists come first because comprada sorts 0 before 1. In total_estimado a line without an
// estimated cost counts as 0, so 3 at 10.00 plus 2 with no cost shows 30.00.
std::vector<Fila> Database::listar_listas_compra(bool incluir_compradas) {
  return conn_->consultar(
      "SELECT l.*, "
      "(SELECT COUNT(*) FROM lista_compra_detalle d WHERE d.lista_id = l.id) AS renglones, "
      "(SELECT COALESCE(SUM(d.cantidad * COALESCE(d.costo_estimado, 0)), 0.0) FROM lista_compra_detalle d "
      " WHERE d.lista_id = l.id) AS total_estimado "
      "FROM listas_compra l WHERE (?1 OR l.comprada = 0) "
      "ORDER BY l.comprada, l.fecha DESC, l.id DESC",
      {incluir_compradas});
}

ListaCompraConDetalle Database::obtener_lista_compra(std::int64_t lista_id) {
  LecturaConsistente l(*conn_);
  ListaCompraConDetalle r;
  r.lista = conn_->consultar_uno("SELECT * FROM listas_compra WHERE id = ?", {lista_id});
  if (r.lista)
    r.renglones = conn_->consultar("SELECT * FROM lista_compra_detalle WHERE lista_id = ? ORDER BY id", {lista_id});
  return r;
}

// Unlike suppliers, the list is physically removed, lines before header so that no line is left
// pointing at a missing list. The name is read first, as only the audit text keeps it.
void Database::eliminar_lista_compra(std::int64_t lista_id, const std::optional<QString>& empleado_usuario) {
  Escritura w(*conn_);
  auto lista = conn_->consultar_uno("SELECT nombre FROM listas_compra WHERE id = ?", {lista_id});
  if (!lista) throw ErrorValidacion(LISTA_NO_EXISTE);
  conn_->ejecutar("DELETE FROM lista_compra_detalle WHERE lista_id = ?", {lista_id});
  conn_->ejecutar("DELETE FROM listas_compra WHERE id = ?", {lista_id});
  registrar_auditoria_en(empleado_usuario, QStringLiteral("ELIMINAR_LISTA_COMPRA"), QStringLiteral("listas_compra"),
                         lista_id, QStringLiteral("Se eliminó la lista de compra '%1'.").arg(lista->texto("nombre")));
  w.confirmar();
}

void Database::marcar_lista_comprada(std::int64_t lista_id, bool comprada) {
  Escritura w(*conn_);
  // The flag and its date move together: unmarking stores a null date, and marking again replaces
  // the earlier date with the current time.
  int cambiadas = conn_->ejecutar("UPDATE listas_compra SET comprada = ?, fecha_comprada = ? WHERE id = ?",
                                  {comprada, comprada ? Valor(ahora_texto()) : Valor(), lista_id});
  if (cambiadas == 0) throw ErrorValidacion(LISTA_NO_EXISTE);
  w.confirmar();
}

std::vector<RenglonListaCompra> Database::sugerencia_lista_compra() {
  // Mismo criterio que la lista de stock bajo del catálogo: activas, contadas, con alerta, en o bajo el mínimo.
  std::vector<RenglonListaCompra> propuesta;
  // The lowest stock comes first, then name and id settle ties. The nombre_producto alias exposes
  // the product's name beside the variant's own columns from v.*.
  for (const Fila& v : conn_->consultar(
           "SELECT v.*, p.nombre AS nombre_producto FROM variantes v JOIN productos p ON p.id = v.producto_id "
           "WHERE v.activo = 1 AND p.activo = 1 AND v.controla_stock = 1 AND v.alerta_stock = 1 "
           "AND v.stock <= v.stock_minimo ORDER BY v.stock, p.nombre COLLATE NOCASE, v.id")) {
    RenglonListaCompra r;
    r.variante_id = v.entero("id");
    r.nombre_producto = v.texto("nombre_producto");
    r.variante_desc =
        formatear_variante_desc(v.texto_opt(QStringLiteral("tamano")), v.texto_opt(QStringLiteral("sabor")));
    r.stock = v.entero("stock");
    r.stock_minimo = v.entero("stock_minimo");
    // Orders what is missing to reach the minimum, but at least 1, which guardar_lista_compra
    // requires. Stock 2 with minimum 10 gives 8; stock 5 with minimum 5 passes the filter with a
    // difference of 0 and gives 1; stock -3 with minimum 4 gives 7.
    r.cantidad = std::max<std::int64_t>(1, *r.stock_minimo - *r.stock);
    r.costo_estimado = v.real_opt("precio_costo");  // sin costo propio la variante toma el del producto: no se adivina
    propuesta.push_back(std::move(r));
  }
  return propuesta;
}

}  // namespace bruvela
