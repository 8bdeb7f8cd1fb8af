// Catálogo de ejemplo: carga de una sola vez y retiro de lo que siga marcado.

#include <set>

#include "nucleo/database.h"
#include "nucleo/datos_ejemplo.h"

namespace bruvela {

namespace {

// Retira o borra un producto con todas sus variantes: si algo del historial lo señala, solo se
// desactiva; si no, se borra (las listas de compra conservan el nombre copiado).
void retirar_producto(Database& db, std::int64_t producto_id, const std::optional<QString>& empleado_usuario) {
  Conexion& c = db.conn();
  // When eliminar_bd_ejemplo calls this, its own Escritura is already open, so this one is nested
  // inside it.
  Escritura w(c);
  // The name is read up front because the audit text needs it after the row may have been deleted.
  auto producto = c.consultar_uno("SELECT nombre FROM productos WHERE id = ?", {producto_id});
  const Valor id{static_cast<long long>(producto_id)};
  // One bound value fills both uses of ?1. Promotions point at the product itself, while sales,
  // stock movements, returns and purchases point at its variants, so a single used variant is
  // enough to keep the whole product.
  bool con_historial = c.escalar(
                            "SELECT EXISTS (SELECT 1 FROM promociones WHERE producto_id = ?1) "
                            "OR EXISTS (SELECT 1 FROM variantes va WHERE va.producto_id = ?1 AND ("
                            "EXISTS (SELECT 1 FROM venta_detalle WHERE variante_id = va.id) "
                            "OR EXISTS (SELECT 1 FROM movimientos_inventario WHERE variante_id = va.id) "
                            "OR EXISTS (SELECT 1 FROM devolucion_detalle WHERE variante_id = va.id) "
                            "OR EXISTS (SELECT 1 FROM compra_detalle WHERE variante_id = va.id)))",
                            {id})
                           .entero() != 0;
  if (con_historial) {
    c.ejecutar("UPDATE productos SET activo = 0 WHERE id = ?", {id});
    c.ejecutar("UPDATE variantes SET activo = 0 WHERE producto_id = ?", {id});
  } else {
    // This has to run while the variants still exist, because the subquery finds the list lines
    // through them. After that the rows go from child to parent: variants first, then the product.
    c.ejecutar(
        "UPDATE lista_compra_detalle SET variante_id = NULL "
        "WHERE variante_id IN (SELECT id FROM variantes WHERE producto_id = ?)",
        {id});
    c.ejecutar("DELETE FROM variantes WHERE producto_id = ?", {id});
    c.ejecutar("DELETE FROM productos WHERE id = ?", {id});
  }
  QString nombre = producto ? producto->texto("nombre") : QStringLiteral("id %1").arg(producto_id);
  // The same action and wording are recorded whether the product was deactivated or deleted.
  db.registrar_auditoria_en(empleado_usuario, QStringLiteral("ELIMINAR_PRODUCTO"), QStringLiteral("producto"),
                            producto_id, QStringLiteral("Eliminó '%1'").arg(nombre));
  w.confirmar();
}

// Clientes y proveedores nunca se borran: se desactivan y queda la auditoría.
void desactivar_persona(Database& db, const char* tabla, std::int64_t id, const std::optional<QString>& usuario) {
  // The table name is joined into the SQL because an identifier cannot be bound with "?", so it
  // must be a literal from the code. Anything other than "clientes" is audited as a supplier.
  Conexion& c = db.conn();
  const bool es_cliente = std::string(tabla) == "clientes";
  Escritura w(c);
  auto fila =
      c.consultar_uno(std::string("SELECT nombre FROM ") + tabla + " WHERE id = ?", {static_cast<long long>(id)});
  c.ejecutar(std::string("UPDATE ") + tabla + " SET activo = 0 WHERE id = ?", {static_cast<long long>(id)});
  QString nombre = fila ? fila->texto("nombre") : QStringLiteral("id %1").arg(id);
  if (es_cliente)
    db.registrar_auditoria_en(usuario, QStringLiteral("ELIMINAR_CLIENTE"), QStringLiteral("cliente"), id,
                              QStringLiteral("Eliminó al cliente '%1'").arg(nombre));
  else
    db.registrar_auditoria_en(usuario, QStringLiteral("ELIMINAR_PROVEEDOR"), QStringLiteral("proveedor"), id,
                              QStringLiteral("Eliminó al proveedor '%1'").arg(nombre));
  w.confirmar();
}

// The ids are collected in full before the caller starts its loop, so rows changed or deleted
// along the way do not alter the list being walked. The query must return a column called id.
std::vector<std::int64_t> ids(Conexion& c, const std::string& sql) {
  std::vector<std::int64_t> v;
  for (const Fila& f : c.consultar(sql)) v.push_back(f.entero("id"));
  return v;
}

}  // namespace

// Suppliers go in before products, and each product before its variant, because each step needs
// the id created by the one before. The es_ejemplo = 1 mark written here is what
// eliminar_bd_ejemplo later searches for.
void Database::cargar_bd_ejemplo() {
  using namespace datos_ejemplo;
  Escritura w(*conn_);
  std::map<QString, std::int64_t> proveedor_por_nombre;
  for (const auto& p : PROVEEDORES_EJEMPLO()) {
    conn_->ejecutar(
        "INSERT INTO proveedores (nombre, contacto, telefono, correo, direccion, notas, activo, es_ejemplo) "
        "VALUES (?, ?, ?, ?, ?, ?, 1, 1)",
        {p.nombre, p.contacto, p.telefono, p.correo, p.direccion, p.notas});
    // If two sample suppliers shared a name, the later id would replace the earlier one in the
    // map.
    proveedor_por_nombre[p.nombre] = conn_->ultimo_id();
  }
  for (const auto& p : PRODUCTOS_EJEMPLO()) {
    auto prov = proveedor_por_nombre.find(p.proveedor);
    // The supplier is linked through proveedor_id and the text column stays empty. A supplier name
    // that is not in the map stores a null id instead of failing.
    conn_->ejecutar(
        "INSERT INTO productos (nombre, descripcion, categoria, tipo_producto, precio_costo, precio_venta, proveedor, "
        "proveedor_id, activo, es_ejemplo) VALUES (?, ?, ?, '', ?, ?, '', ?, 1, 1)",
        {p.nombre, p.descripcion, p.categoria, p.precio_costo, p.precio_venta,
         prov != proveedor_por_nombre.end() ? Valor(static_cast<long long>(prov->second)) : Valor()});
    // Taken before the variant is inserted, since that insert changes the last id.
    const std::int64_t producto_id = conn_->ultimo_id();
    try {
      conn_->ejecutar(
          "INSERT INTO variantes (producto_id, tamano, sabor, codigo, stock, stock_minimo, activo, es_ejemplo) "
          "VALUES (?, NULL, NULL, ?, ?, ?, 1, 1)",
          {static_cast<long long>(producto_id), p.codigo, p.stock, p.stock_minimo});
    } catch (const ErrorBaseDatos& e) {
      // Only a uniqueness clash becomes a message for the user; any other database error goes on
      // unchanged. Either way the exception leaves before confirmar(), so the load is not
      // confirmed.
      if (!e.es_unique()) throw;
      throw ErrorValidacion(
          QStringLiteral("No se cargaron los datos de ejemplo: ya existe un producto con el código %1.").arg(p.codigo));
    }
  }
  for (const auto& c : CLIENTES_EJEMPLO()) {
    conn_->ejecutar(
        "INSERT INTO clientes (nombre, telefono, correo, direccion, descuento, activo, tiene_tarjeta, numero_tarjeta, "
        "es_ejemplo) VALUES (?, ?, ?, ?, ?, 1, 0, NULL, 1)",
        {c.nombre, c.telefono, c.correo, c.direccion, c.descuento});
  }
  // El servicio base ya existe en una instalación nueva: no se repite.
  std::set<QString> existentes;
  // Names are compared trimmed and in lower case, so " Corte " and "corte" count as the same
  // service. Inactive services are not looked at and do not block a sample one.
  for (const Fila& f : conn_->consultar("SELECT nombre FROM servicios WHERE activo = 1"))
    existentes.insert(f.texto("nombre").trimmed().toLower());
  for (const auto& s : SERVICIOS_EJEMPLO()) {
    // insert() reports false when the name was already there, which also skips a name repeated
    // within the sample list itself.
    if (!existentes.insert(s.nombre.trimmed().toLower()).second) continue;
    agregar_servicio(s.nombre, s.costo, true, s.unidad, s.costo_estimado, 0.0);
  }
  w.confirmar();
}

// The result counts the entries handled in each group, and a product that was only deactivated
// counts the same as a deleted one. Each query asks for activo = 1, so entries deactivated by an
// earlier run are neither audited nor counted again.
EjemploEliminado Database::eliminar_bd_ejemplo(const std::optional<QString>& empleado_usuario) {
  EjemploEliminado r;
  // Todo o nada: una falla a la mitad no deja el ejemplo quitado a medias.
  Escritura w(*conn_);
  // Un producto con alguna variante editada o agregada por el usuario ya es del negocio.
  for (std::int64_t id : ids(*conn_,
                             "SELECT id FROM productos p WHERE es_ejemplo = 1 AND activo = 1 AND NOT EXISTS ("
                             "SELECT 1 FROM variantes va WHERE va.producto_id = p.id AND va.es_ejemplo = 0) "
                             "ORDER BY id")) {
    retirar_producto(*this, id, empleado_usuario);
    ++r.productos;
  }
  for (std::int64_t id : ids(*conn_, "SELECT id FROM clientes WHERE es_ejemplo = 1 AND activo = 1 ORDER BY id")) {
    desactivar_persona(*this, "clientes", id, empleado_usuario);
    ++r.clientes;
  }
  for (std::int64_t id : ids(*conn_, "SELECT id FROM servicios WHERE es_ejemplo = 1 AND activo = 1 ORDER BY id")) {
    // Unlike the other three groups, this call does not receive the user who asked for the
    // removal.
    eliminar_servicio(id);
    ++r.servicios;
  }
  for (std::int64_t id : ids(*conn_, "SELECT id FROM proveedores WHERE es_ejemplo = 1 AND activo = 1 ORDER BY id")) {
    desactivar_persona(*this, "proveedores", id, empleado_usuario);
    ++r.proveedores;
  }
  w.confirmar();
  return r;
}

}  // namespace bruvela
