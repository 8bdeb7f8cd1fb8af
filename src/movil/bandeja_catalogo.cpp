// Las operaciones del teléfono sobre el catálogo y los clientes. Lo que el teléfono dio de alta sin
// red puede ya existir aquí (el mismo teléfono de cliente, el mismo código de barras): se usa lo que
// hay. Una edición se fusiona campo por campo contra lo que el teléfono vio (`antes`).

#include <cmath>

#include "movil/bandeja_valores.h"
#include "movil/movil.h"
#include "nucleo/database.h"
#include "nucleo/numeros.h"

namespace bruvela::movil::bandeja {

namespace {

// These names go into Resultado next to the id. Products are reported by the id of their variant,
// not of the product row, so the two must not be mixed.
const QString CLIENTES = QStringLiteral("clientes");
const QString VARIANTES = QStringLiteral("variantes");
const QStringList CAMPOS_CLIENTE{QStringLiteral("nombre"), QStringLiteral("telefono"), QStringLiteral("correo"),
                                 QStringLiteral("direccion")};
// The names are the phone's. "talla" and "color" are stored as tamano and sabor, and
// producto_modificado translates in both directions. Cost is absent from the list, so it does not
// go through the merge.
const QStringList CAMPOS_ARTICULO{QStringLiteral("nombre"),       QStringLiteral("categoria"),
                                  QStringLiteral("precio_venta"), QStringLiteral("stock_minimo"),
                                  QStringLiteral("talla"),        QStringLiteral("color")};

const QString PRODUCTO_NO_ESTA = QStringLiteral("Ese producto ya no está en la computadora.");
const QString SIN_NOMBRE = QStringLiteral("El nombre del producto es obligatorio.");
const QString SIN_PERMISO_ALTA = QStringLiteral(
    "Quien tiene este teléfono no tiene permiso para agregar productos nuevos al inventario: el producto no se dio "
    "de alta.");
const QString SIN_PERMISO_PRECIOS = QStringLiteral(
    "Quien tiene este teléfono no tiene permiso para editar precios de costo o venta: el producto se quedó como "
    "estaba.");

std::string s(const QString& t) { return t.toStdString(); }

// Turns empty text into no value, so an optional column receives nothing instead of an empty
// string.
std::optional<QString> vacio_es_nada(const QString& t) {
  if (t.isEmpty()) return std::nullopt;
  return t;
}

Json texto_o_vacio(const Fila& f, const QString& columna) { return s(f.texto(columna)); }

}  // namespace

// When the phone number already belongs to an active customer, that record is returned untouched
// and the other data sent is dropped. The notice makes the result CON_AVISO, and the id lets the
// phone link to the existing record.
Resultado cliente_nuevo(Database& db, const Json& op, const Origen&) {
  const Json& datos = datos_de(op);
  const QString nombre = cortar(texto(campo(datos, "nombre")), 120).trimmed();
  const QString telefono = solo_digitos(campo(datos, "telefono"));
  // Without digits there is nothing to match on, so customers with no phone number are not taken
  // for one another.
  if (!telefono.isEmpty())
    if (const std::optional<Fila> c = db.cliente_activo_por_telefono(telefono))
      return {CLIENTES,
              c->entero(QStringLiteral("id")),
              {},
              {QStringLiteral("Ya estaba en la computadora como «%1» (%2): se usó esa ficha.")
                   .arg(c->texto(QStringLiteral("nombre")), telefono)}};
  DatosCliente d;
  d.nombre = nombre;
  d.telefono = telefono;
  d.correo = vacio_es_nada(texto(campo(datos, "correo")));
  d.direccion = vacio_es_nada(texto(campo(datos, "direccion")));
  const std::int64_t id = db.agregar_cliente(d);
  return {CLIENTES, id, QStringLiteral("dio de alta al cliente %1").arg(nombre), {}};
}

// Merges the four fields the phone handles over the current record and saves the whole record
// again. An inactive customer is refused just like a missing one.
Resultado cliente_modificado(Database& db, const Json& op, const Origen&) {
  const Json& datos = datos_de(op);
  const std::int64_t id = resolver(db, campo(op, "cliente"), QStringLiteral("el cliente"));
  const std::optional<Fila> c = db.obtener_cliente(id);
  if (!c || !c->bandera(QStringLiteral("activo")))
    throw ErrorValidacion(QStringLiteral("Ese cliente ya no está en la computadora."));
  Json actuales = Json::object();
  for (const QString& k : CAMPOS_CLIENTE) actuales[s(k)] = texto_o_vacio(*c, k);
  Fusion f = fusionar(actuales, datos, campo(op, "antes"), CAMPOS_CLIENTE);

  // Lo que el teléfono no maneja (descuento, tarjeta, datos fiscales, crédito) pasa tal como está guardado.
  DatosCliente d;
  d.nombre = texto(f.valores["nombre"]);
  d.telefono = solo_digitos(f.valores["telefono"]);
  d.correo = vacio_es_nada(texto(f.valores["correo"]));
  d.direccion = vacio_es_nada(texto(f.valores["direccion"]));
  // editar_cliente receives a complete DatosCliente, so a field not copied here would go in with
  // the default of the struct instead of its stored value. A new field in that struct needs its
  // own line here.
  d.descuento = c->real(QStringLiteral("descuento"));
  d.tiene_tarjeta = c->bandera(QStringLiteral("tiene_tarjeta"));
  d.numero_tarjeta = c->texto_opt(QStringLiteral("numero_tarjeta"));
  d.rfc = c->texto(QStringLiteral("rfc"));
  d.uso_cfdi = c->texto(QStringLiteral("uso_cfdi"));
  d.regimen_fiscal = c->texto(QStringLiteral("regimen_fiscal"));
  d.codigo_postal_fiscal = c->texto(QStringLiteral("codigo_postal_fiscal"));
  d.limite_credito = c->real_opt(QStringLiteral("limite_credito")).value_or(0.0);
  db.editar_cliente(id, d);

  Resultado r{CLIENTES, id, QStringLiteral("corrigió al cliente %1").arg(d.nombre), {}};
  // A conflict does not stop the edit: the merged values are already saved, and the notice only
  // changes the outcome to CON_AVISO.
  if (!f.conflictos.isEmpty()) r.avisos << aviso_de_conflictos(f.conflictos);
  return r;
}

// Creates a product with a single variant, or returns the existing one when the code is already
// taken. Everything is validated before the first write.
Resultado producto_nuevo(Database& db, const Json& op, const Origen& origen) {
  const Json& datos = datos_de(op);
  const QString nombre = cortar(texto(campo(datos, "nombre")), 150).trimmed();
  if (nombre.isEmpty()) throw ErrorValidacion(SIN_NOMBRE);
  const QString codigo = cortar(texto(campo(datos, "codigo")), 60).trimmed();
  // Two lookups tell the cases apart: the first finds the code in any state, the second fails when
  // the article is withdrawn. Found by the first but not by the second means a rejection. An empty
  // code skips both, so articles without a code are always created anew.
  if (!codigo.isEmpty() && db.variante_por_codigo_cualquiera(codigo)) {
    const std::optional<Fila> v = db.variante_por_codigo(codigo);
    if (!v)
      throw ErrorValidacion(
          QStringLiteral("El código %1 es de un producto dado de baja en la computadora.").arg(codigo));
    // El mismo artículo ya estaba: no se crea otro ni se le suma la existencia del teléfono.
    return {VARIANTES,
            v->entero(QStringLiteral("id")),
            {},
            {QStringLiteral("Ya había un producto con el código %1 en la computadora: «%2». Se usó ése y su existencia "
                            "se quedó como estaba allá.")
                 .arg(codigo, texto_articulo(*v))}};
  }
  // Checked after the code lookup, so pointing at an article that already exists does not need the
  // permission to add products.
  if (!dueno_puede(db, origen.usuario, QStringLiteral("agregar_producto"))) throw ErrorValidacion(SIN_PERMISO_ALTA);

  // A cost that was not sent counts as 0. The sale price has no such default and goes to dinero as
  // it came.
  const double costo =
      dinero(trae(datos, "precio_costo") ? campo(datos, "precio_costo") : Json(0), QStringLiteral("el costo"));
  const double precio = dinero(campo(datos, "precio_venta"), QStringLiteral("el precio de venta"));
  const Json& controla_valor = campo(datos, "controla_stock");
  // Only an explicit false turns stock control off. A missing key, null, 0 or the text "false"
  // leave it on.
  const bool controla = !(controla_valor.is_boolean() && !controla_valor.get<bool>());
  // Without stock control both stay at 0 and the values sent are not even read, so a bad quantity
  // there cannot reject the product.
  long long stock = 0, minimo = 0;
  if (controla) {
    stock = piezas(trae(datos, "stock") ? campo(datos, "stock") : Json(0), QStringLiteral("la existencia"), true);
    minimo =
        piezas(trae(datos, "stock_minimo") ? campo(datos, "stock_minimo") : Json(0), QStringLiteral("el mínimo"), true);
  }
  const QString cat = categoria(db, texto(campo(datos, "categoria")));

  DatosProducto p;
  p.nombre = nombre;
  p.descripcion = QString(QLatin1String(""));
  p.categoria = cat;
  p.precio_costo = costo;
  p.precio_venta = precio;
  p.proveedor = QString(QLatin1String(""));
  DatosVariante v;
  v.tamano = cortar(texto(campo(datos, "talla")), 60).trimmed();
  v.sabor = cortar(texto(campo(datos, "color")), 60).trimmed();
  v.codigo = vacio_es_nada(codigo);
  v.stock = stock;
  v.stock_minimo = minimo;
  v.controla_stock = controla;
  // The alert needs both stock control and a minimum above zero: a minimum of 5 turns it on, a
  // minimum of 0 leaves it off. producto_modificado applies the same rule.
  v.alerta_stock = controla && minimo > 0;
  const std::int64_t producto_id = db.agregar_producto_con_variantes(p, {v});
  // The insert returns the product id, but the result has to carry the variant id, so the variants
  // are read back. One variant was inserted, so the front one is it. If none came back, the
  // exception makes aplicar_una undo the insert.
  const std::vector<Fila> variantes = db.listar_variantes_producto(producto_id);
  if (variantes.empty()) throw ErrorValidacion(PRODUCTO_NO_ESTA);

  QString detalle = QStringLiteral("dio de alta el producto %1 (").arg(nombre);
  detalle += codigo.isEmpty() ? QStringLiteral("sin código, ") : QStringLiteral("código %1, ").arg(codigo);
  detalle += controla ? QStringLiteral("%1 en existencia").arg(stock) : QStringLiteral("sin llevarle existencia");
  detalle += QLatin1Char(')');
  return {VARIANTES, variantes.front().entero(QStringLiteral("id")), detalle, {}};
}

// Adds pieces to what is there instead of setting a total, so an outdated figure on the phone does
// no harm. Applying it twice would add twice; the uuid log in aplicar_una is what prevents that.
Resultado producto_entrada(Database& db, const Json& op, const Origen& origen) {
  const Json& datos = datos_de(op);
  const std::optional<Fila> v = db.obtener_variante(resolver(db, campo(op, "producto"), QStringLiteral("el producto")));
  if (!v) throw ErrorValidacion(PRODUCTO_NO_ESTA);
  const QString articulo = texto_articulo(*v);
  if (!v->bandera(QStringLiteral("controla_stock")))
    throw ErrorValidacion(
        QStringLiteral("A %1 no se le lleva existencia en la computadora («Omitir stock»): no se le suman entradas.")
            .arg(articulo));
  const Json& empaques = campo(datos, "empaques");
  // Null, empty text, 0 and false all mean that no boxes were sent. Anything else is refused,
  // including the text "0", so that boxes are never silently dropped from the count.
  const bool sin_empaques =
      empaques.is_null() || (empaques.is_string() && empaques.get_ref<const std::string&>().empty()) ||
      (empaques.is_number() && empaques.get<double>() == 0) || (empaques.is_boolean() && !empaques.get<bool>());
  if (!sin_empaques) throw ErrorValidacion(QStringLiteral("En la lavandería no se reciben cajas: súmalo en piezas."));
  const long long cantidad = piezas(campo(datos, "cantidad"), QStringLiteral("la cantidad"));

  // The reason grows with what is known: the app, then the phone in parentheses, then the typed
  // text after a colon, as in "… (Caja 2): reposición".
  QString motivo = QStringLiteral("Entrada desde %1").arg(NOMBRE_APP);
  if (origen.telefono) motivo += QStringLiteral(" (%1)").arg(*origen.telefono);
  const QString del_telefono = cortar(texto(campo(datos, "motivo")), 150).trimmed();
  if (!del_telefono.isEmpty()) motivo += QStringLiteral(": ") + del_telefono;
  const std::int64_t id = v->entero(QStringLiteral("id"));
  db.registrar_movimiento_inventario(id, QStringLiteral("ENTRADA"), cantidad, motivo, origen.usuario);

  Resultado r{VARIANTES, id, QStringLiteral("sumó %1 pz a %2").arg(cantidad).arg(articulo), {}};
  // Lo que llegó del proveedor ya está en la tienda: se suma aunque aquí lo hayan dado de baja.
  const std::optional<Fila> p = db.obtener_producto(v->entero(QStringLiteral("producto_id")));
  // Checks the variant and its product separately, since either can be inactive while the other is
  // not.
  if (!v->bandera(QStringLiteral("activo")) || !p || !p->bandera(QStringLiteral("activo")))
    r.avisos << QStringLiteral("%1 está dado de baja en la computadora; la entrada se sumó igual.").arg(articulo);
  return r;
}

// Edits the product row and its variant together. All validation and the permission check come
// before the first write, and both writes share the transaction of aplicar_una, so a failure in
// the second also undoes the first.
Resultado producto_modificado(Database& db, const Json& op, const Origen& origen) {
  const Json& datos = datos_de(op);
  const std::int64_t id = resolver(db, campo(op, "producto"), QStringLiteral("el producto"));
  const std::optional<Fila> v = db.obtener_variante(id);
  const std::optional<Fila> p = v ? db.obtener_producto(v->entero(QStringLiteral("producto_id"))) : std::nullopt;
  if (!v || !p || !v->bandera(QStringLiteral("activo")) || !p->bandera(QStringLiteral("activo")))
    throw ErrorValidacion(PRODUCTO_NO_ESTA);

  // The effective prices are the baseline for the merge, the permission check and the detail text.
  // They are read before editing because afterwards the old amounts would be gone.
  const double precio_antes = v->real(QStringLiteral("precio_venta_efectivo"));
  const double costo_antes = v->real(QStringLiteral("precio_costo_efectivo"));
  Json actuales = Json::object();
  actuales["nombre"] = s(p->texto(QStringLiteral("nombre")));
  actuales["categoria"] = s(p->texto(QStringLiteral("categoria")));
  actuales["precio_venta"] = precio_antes;
  actuales["stock_minimo"] = v->entero_opt(QStringLiteral("stock_minimo")).value_or(0);
  actuales["talla"] = s(v->texto(QStringLiteral("tamano")));
  actuales["color"] = s(v->texto(QStringLiteral("sabor")));
  Fusion f = fusionar(actuales, datos, campo(op, "antes"), CAMPOS_ARTICULO);

  const QString nombre = cortar(texto(f.valores["nombre"]), 150).trimmed();
  if (nombre.isEmpty()) throw ErrorValidacion(SIN_NOMBRE);
  const double precio = dinero(f.valores["precio_venta"], QStringLiteral("el precio de venta"));
  const long long minimo = piezas(f.valores["stock_minimo"], QStringLiteral("el mínimo"), true);
  const QString talla = cortar(texto(f.valores["talla"]), 60).trimmed();
  const QString color = cortar(texto(f.valores["color"]), 60).trimmed();
  std::optional<QString> cat = p->texto_opt(QStringLiteral("categoria"));
  // The category goes through categoria only when the merged text differs from the stored one.
  // Otherwise cat keeps exactly what was read, including a null.
  if (texto(f.valores["categoria"]) != p->texto(QStringLiteral("categoria")).trimmed())
    cat = categoria(db, texto(f.valores["categoria"]));
  // Stays empty when the cost is missing, null or blank, and that means leave it alone. A 0 is a
  // real value and is stored as a cost of zero.
  std::optional<double> costo;
  const Json& costo_valor = campo(datos, "precio_costo");
  if (!costo_valor.is_null() && !(costo_valor.is_string() && texto(costo_valor).isEmpty()))
    costo = dinero(costo_valor, QStringLiteral("el costo"));

  // Permission is asked for only when an amount really changes. Sending back the same price and
  // cost along with a new name passes without it.
  const bool cambia_precio = !montos_iguales(precio, precio_antes);
  if ((cambia_precio || (costo && !montos_iguales(*costo, costo_antes))) &&
      !dueno_puede(db, origen.usuario, QStringLiteral("editar_precios")))
    throw ErrorValidacion(SIN_PERMISO_PRECIOS);

  // Cada precio va donde vive: al tamaño/sabor que tiene el suyo, si no al producto.
  const bool precio_propio = !v->es_nulo(QStringLiteral("precio_venta"));
  const bool costo_propio = !v->es_nulo(QStringLiteral("precio_costo"));
  DatosProducto dp;
  dp.nombre = nombre;
  dp.descripcion = p->texto_opt(QStringLiteral("descripcion"));
  dp.categoria = cat;
  dp.precio_venta = precio_propio ? p->real(QStringLiteral("precio_venta")) : precio;
  // The product cost changes only if a cost was sent and the variant has none of its own;
  // otherwise the stored one is written back unchanged.
  dp.precio_costo = (costo && !costo_propio) ? *costo : p->real(QStringLiteral("precio_costo"));
  dp.proveedor = p->texto_opt(QStringLiteral("proveedor"));
  dp.tipo_producto = p->texto(QStringLiteral("tipo_producto"));
  dp.proveedor_id = p->entero_opt(QStringLiteral("proveedor_id"));
  dp.clave_prod_serv = p->texto(QStringLiteral("clave_prod_serv"));
  dp.clave_unidad = p->texto(QStringLiteral("clave_unidad"));
  db.editar_producto(p->entero(QStringLiteral("id")), dp, origen.usuario);

  const bool controla = v->bandera(QStringLiteral("controla_stock"));
  DatosVariante dv;
  dv.tamano = talla;
  dv.sabor = color;
  dv.codigo = v->texto_opt(QStringLiteral("codigo"));
  // Stock and code are written back as read, whatever the phone says about them. The write lock
  // held by aplicar_una keeps another connection from selling in between, which would make this
  // figure stale.
  dv.stock = v->entero(QStringLiteral("stock"));
  dv.stock_minimo = minimo;
  dv.controla_stock = controla;
  dv.alerta_stock = controla && minimo > 0;
  // Left unset when the variant has no price of its own, so this edit does not give it one and the
  // amount stays on the product. The same goes for the cost below.
  if (precio_propio) dv.precio_venta = precio;
  if (costo_propio) dv.precio_costo = costo ? *costo : v->real(QStringLiteral("precio_costo"));
  db.editar_variante(id, dv, origen.usuario);

  // Read again after both edits so the audit text names the article with its new name, size and
  // color. If the row cannot be read, the merged name stands in.
  const std::optional<Fila> despues = db.obtener_variante(id);
  QStringList cambios;
  if (cambia_precio) cambios << QStringLiteral("precio %1 → %2").arg(pesos(precio_antes), pesos(precio));
  if (costo) cambios << QStringLiteral("costo %1").arg(pesos(*costo));
  QString detalle = QStringLiteral("corrigió el producto %1").arg(despues ? texto_articulo(*despues) : nombre);
  if (!cambios.isEmpty()) detalle += QStringLiteral(" (%1)").arg(cambios.join(QStringLiteral(", ")));
  Resultado r{VARIANTES, id, detalle, {}};
  if (!f.conflictos.isEmpty()) r.avisos << aviso_de_conflictos(f.conflictos);
  return r;
}

}  // namespace bruvela::movil::bandeja
