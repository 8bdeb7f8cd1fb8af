// Las operaciones del teléfono que mueven dinero u órdenes de lavado: venta, orden nueva, abono y
// cambio de estado. Lo cobrado en el teléfono ya lo pagó el cliente: se registra con los precios del
// teléfono y nunca se rechaza por lo que cambió aquí mientras tanto; los avisos dicen qué revisar.

#include <algorithm>
#include <cmath>
#include <vector>

#include "movil/bandeja_valores.h"
#include "movil/foto.h"
#include "nucleo/database.h"
#include "nucleo/numeros.h"
#include "nucleo/utilidades.h"

namespace bruvela::movil::bandeja {

namespace {

// The four operations below use this name: a laundry order is stored as a sale whose payment
// method is METODO_PEDIDO.
const QString VENTAS = QStringLiteral("ventas");

std::optional<Fila> cliente_de(Database& db, std::int64_t id) { return db.obtener_cliente(id); }

// ----- Renglones -----

RenglonCarrito renglon_de_venta(Database& db, const Json& r, QStringList& avisos) {
  // A line with a broken shape, an unknown type or an unreadable price or quantity throws and
  // takes the whole operation with it. A product or service that cannot be found does not: the
  // line stays, without its link.
  if (!r.is_object()) throw ErrorValidacion(QStringLiteral("Un renglón de la venta llegó incompleto."));
  const QString tipo = texto(campo(r, "tipo"));
  if (tipo != QLatin1String("producto") && tipo != QLatin1String("servicio"))
    throw ErrorValidacion(QStringLiteral("Un renglón de la venta no se entiende («%1»).").arg(cortar(tipo, 30)));
  QString nombre = cortar(texto(campo(r, "nombre")), 150).trimmed();
  // Without a name the line is called after its type, "Producto" or "Servicio". This is settled
  // first because the messages about price and quantity quote it.
  if (nombre.isEmpty()) nombre = con_mayuscula(tipo);

  RenglonCarrito l;
  l.nombre = nombre;
  l.cantidad = 1;
  // The price comes from the phone for both types, and nothing further down replaces it with the
  // catalog's.
  l.precio_unitario = dinero(campo(r, "precio"), QStringLiteral("el precio de «%1»").arg(nombre));
  // A missing quantity means one. The reference is bound to the result of the conditional, which
  // C++ keeps alive for as long as the reference.
  const Json& cantidad = trae(r, "cantidad") ? campo(r, "cantidad") : Json(1);
  const QString que_cantidad = QStringLiteral("la cantidad de «%1»").arg(nombre);

  if (tipo == QLatin1String("servicio")) {
    std::optional<Fila> servicio;
    const Json& sid = campo(r, "servicio_id");
    // Null, a boolean and empty text count as having no service, so no lookup is tried.
    if (!sid.is_null() && !sid.is_boolean() && !(sid.is_string() && texto(sid).isEmpty())) {
      try {
        servicio = db.obtener_servicio(entero(sid, QStringLiteral("el servicio")));
      } catch (const ErrorValidacion&) {
        // Un id que no se lee deja el renglón sin ligar al servicio, no rechaza lo cobrado.
      }
    }
    // It is enough that either the phone or the service record says kilo. Then fractions such as
    // 3.5 are read by kilos; otherwise the quantity goes through piezas as a whole count.
    const bool por_peso = texto(campo(r, "unidad")) == QLatin1String("kilo") ||
                          (servicio && servicio->texto(QStringLiteral("unidad")) == QLatin1String("kilo"));
    // El peso ya viene redondeado y con el mínimo del servicio: se guarda tal como se cobró.
    l.cantidad = por_peso ? kilos(cantidad, que_cantidad) : static_cast<double>(piezas(cantidad, que_cantidad));
    // The cost comes from the computer, since the phone's line is not asked for it. Without a
    // service the line keeps its name, price and quantity but carries no service id.
    if (servicio) {
      l.servicio_id = servicio->entero(QStringLiteral("id"));
      l.costo_unitario = servicio->real_opt(QStringLiteral("costo_estimado")).value_or(0.0);
    }
    return l;
  }

  l.cantidad = static_cast<double>(piezas(cantidad, que_cantidad));
  std::optional<Fila> v;
  try {
    // The throw inside the try is deliberate: a reference that does not resolve and a variant that
    // no longer exists end in the same catch, with the same warning and an unlinked line.
    v = db.obtener_variante(resolver(db, campo(r, "producto"), QStringLiteral("el producto")));
    if (!v) throw ErrorValidacion(QStringLiteral("«%1» ya no está en el inventario de la computadora.").arg(nombre));
  } catch (const ErrorValidacion& e) {
    avisos << e.mensaje() + QStringLiteral(" Se cobró sin descontarlo del inventario.");
    // At this point the line has the phone's name, price and quantity but no variant_id, which is
    // why aviso_de_existencias skips it.
    return l;
  }
  l.variante_id = v->entero(QStringLiteral("id"));
  l.producto_id = v->entero(QStringLiteral("producto_id"));
  // Once linked, the name shown is the computer's, while the price is still the one charged on the
  // phone.
  l.nombre = v->texto(QStringLiteral("nombre_producto"));
  l.variante_desc =
      Database::formatear_variante_desc(v->texto_opt(QStringLiteral("tamano")), v->texto_opt(QStringLiteral("sabor")));
  l.costo_unitario = v->real_opt(QStringLiteral("precio_costo_efectivo")).value_or(0.0);
  l.categoria = v->texto_opt(QStringLiteral("categoria"));
  return l;
}

std::vector<RenglonCarrito> carrito_de(Database& db, const Json& renglones, QStringList& avisos) {
  std::vector<RenglonCarrito> c;
  // Lines keep the order in which they came, and so do their warnings. The first line that throws
  // abandons the cart.
  for (const Json& r : renglones) c.push_back(renglon_de_venta(db, r, avisos));
  return c;
}

// Se vende aunque no alcance (el stock queda en 0), pero se avisa para que lo cuenten.
void aviso_de_existencias(Database& db, const std::vector<RenglonCarrito>& carrito, QStringList& avisos) {
  // Quantities are added up per variant before comparing. With 4 in stock, two lines of 3 and 2
  // pieces would each seem to fit, but together they ask for 5 and must give a warning.
  std::vector<std::pair<std::int64_t, double>> sumas;
  for (const RenglonCarrito& r : carrito) {
    if (!r.variante_id) continue;
    auto it = std::find_if(sumas.begin(), sumas.end(), [&](const auto& p) { return p.first == *r.variante_id; });
    if (it == sumas.end())
      sumas.emplace_back(*r.variante_id, r.cantidad);
    else
      it->second += r.cantidad;
  }
  for (const auto& [id, pedido] : sumas) {
    auto v = db.obtener_variante(id);
    // Services and unlinked lines were left out above; here go the variants that have no stock
    // count to compare with.
    if (!v || !v->bandera(QStringLiteral("controla_stock"))) continue;
    const long long stock = v->entero(QStringLiteral("stock"));
    if (static_cast<double>(stock) < pedido)
      avisos << QStringLiteral(
                    "De %1 se vendieron %2 y en la computadora había %3: la existencia quedó en 0. Conviene contarlo.")
                    .arg(texto_articulo(*v))
                    .arg(static_cast<long long>(pedido))
                    .arg(stock);
  }
}

// La suma de los renglones en centavos enteros, redondeada a pesos como la guarda el almacén: así el
// total del teléfono y el guardado no difieren por la suma de reales (149.50 da 150, 149.49 da 149).
double total_de(const std::vector<RenglonCarrito>& carrito, const Json& datos, const QString& verbo,
                QStringList& avisos) {
  // Each line is rounded to cents before adding. Example: 3 × 19.99 gives 5997 and 2.5 × 15.50
  // gives 3875; together 9872 cents, 98.72, which rounds to 99 pesos.
  long long centavos = 0;
  for (const RenglonCarrito& r : carrito)
    centavos += std::llround(redondear_centavos(r.cantidad * r.precio_unitario) * 100);
  const double total = redondear_moneda(static_cast<double>(centavos) / 100.0);
  // The phone's total is used for the warning and never for the result. If it is missing, is not a
  // number or is not finite, the comparison is skipped without a warning.
  const Json& del_telefono = campo(datos, "total");
  if (del_telefono.is_number() && !montos_iguales(del_telefono.get<double>(), total) &&
      std::isfinite(del_telefono.get<double>()))
    avisos << QStringLiteral("El teléfono %1 %2 y los renglones suman %3: se guardó lo de los renglones.")
                  .arg(verbo, pesos(del_telefono.get<double>()), pesos(total));
  return total;
}

// Also covers a missing field, which is not an array. The reference points into the JSON that
// arrived, so it is good only while that JSON lives.
const Json& renglones_de(const Json& datos, const QString& sin_renglones) {
  const Json& r = campo(datos, "renglones");
  if (!r.is_array() || r.empty()) throw ErrorValidacion(sin_renglones);
  return r;
}

// ----- Clientes -----

std::optional<Fila> ligar_cliente(Database& db, const Json& op, QStringList& avisos) {
  // No reference means a sale without a registered client, which is normal and gives no warning. A
  // reference that fails does give one, but the sale goes on.
  const Json& ref = campo(op, "cliente");
  if (ref.is_null()) return std::nullopt;
  std::optional<Fila> c;
  try {
    c = cliente_de(db, resolver(db, ref, QStringLiteral("el cliente")));
  } catch (const ErrorValidacion& e) {
    avisos << e.mensaje() + QStringLiteral(" La venta se guardó sin ligarla al cliente.");
    return std::nullopt;
  }
  // A deactivated client is not linked to a sale. Orders differ: cliente_del_pedido accepts one,
  // because an order has to belong to someone.
  if (!c || !c->bandera(QStringLiteral("activo"))) {
    avisos << QStringLiteral("El cliente ya no está en la computadora: la venta se guardó sin ligarla.");
    return std::nullopt;
  }
  return c;
}

// Una orden siempre es de un cliente registrado: si el del teléfono no está, se da de alta.
Fila cliente_del_pedido(Database& db, const Json& op, const Json& datos, QStringList& avisos) {
  // Tries the reference first and falls back to the name. A reference that does not resolve is
  // swallowed by the empty catch on purpose, so that control reaches the fallback below.
  const Json& ref = campo(op, "cliente");
  if (!ref.is_null()) {
    std::optional<Fila> c;
    try {
      c = cliente_de(db, resolver(db, ref, QStringLiteral("el cliente")));
    } catch (const ErrorValidacion&) {
    }
    if (c) {
      if (!c->bandera(QStringLiteral("activo")))
        avisos << QStringLiteral("«%1» está dado de baja en la computadora; la orden quedó a su nombre de todos modos.")
                      .arg(c->texto(QStringLiteral("nombre")));
      return *c;
    }
  }
  // Used only when the reference gave no client. Without a name there is nobody to register, so
  // the order is refused.
  const QString nombre = cortar(texto(campo(datos, "nombre_cliente")), 120).trimmed();
  if (nombre.isEmpty()) throw ErrorValidacion(QStringLiteral("La orden llegó sin decir de quién es."));
  DatosCliente nuevo;
  nuevo.nombre = nombre;
  // The new record carries just the name, and no search is made for a client already called the
  // same.
  const std::int64_t id = db.agregar_cliente(nuevo);
  avisos << QStringLiteral(
                "El cliente de la orden no estaba en la computadora: se dio de alta a «%1» para no perder la orden.")
                .arg(nombre);
  return *cliente_de(db, id);
}

// Only warns; it does not stop the order. It has to run before the order is registered, because it
// adds the new balance to those already pending, and afterwards the same balance could be counted
// twice.
void aviso_de_credito(Database& db, const Fila& cliente, double saldo, QStringList& avisos) {
  const double limite = cliente.real_opt(QStringLiteral("limite_credito")).value_or(0.0);
  // Nothing to check when the order is fully paid or the client has no limit, whether null, 0 or
  // negative.
  if (saldo <= TOLERANCIA_MONTO || limite <= 0) return;
  long long centavos = 0;
  for (const Fila& v : db.listar_ventas_con_saldo_pendiente(cliente.entero(QStringLiteral("id"))))
    centavos += std::llround(redondear_centavos(v.real(QStringLiteral("saldo_pendiente"))) * 100);
  // Example: pending 300.10 and 150.25 plus a new balance of 100 make 550.35. A limit of 550 gives
  // a warning; one of 550.35 does not, since the comparison leaves a cent of slack.
  const double debe = redondear_centavos(static_cast<double>(centavos) / 100.0 + saldo);
  if (debe > limite + 0.01)
    avisos << QStringLiteral("Con esta orden, %1 debe %2: más que su límite de crédito (%3).")
                  .arg(cliente.texto(QStringLiteral("nombre")), pesos(debe), pesos(limite));
}

// Las partes numéricas de `texto` separadas por `separador`, cada una de `minimo` a `maximo` dígitos.
std::optional<std::vector<int>> partes(const QString& texto, QChar separador, const std::vector<int>& maximos) {
  // The number of pieces must match maximos exactly, and each needs at least one digit. With {4,
  // 2, 2}, "2026-8-5" gives 2026, 8 and 5, while "2026-8" and "2026--5" give nothing.
  const QStringList trozos = texto.split(separador);
  if (trozos.size() != static_cast<qsizetype>(maximos.size())) return std::nullopt;
  std::vector<int> r;
  for (qsizetype i = 0; i < trozos.size(); ++i) {
    const QString& t = trozos[i];
    if (t.isEmpty() || t.size() > maximos[i]) return std::nullopt;
    // Checked by hand because toInt accepts a sign, so "+5" would otherwise pass as a number. The
    // length limits used here also keep the value well within an int.
    for (QChar c : t)
      if (c < QLatin1Char('0') || c > QLatin1Char('9')) return std::nullopt;
    r.push_back(t.toInt());
  }
  return r;
}

// "2026-8-5 7:5" se guarda "2026-08-05 07:05": así las entregas se ordenan bien como texto.
QString fecha_de_entrega(const Json& valor) {
  const ErrorValidacion no_se_entiende(QStringLiteral("La fecha de entrega de la orden no se entiende."));
  const QString t = texto(valor);
  // Everything before the first space is the date and the rest is the time. Without a space the
  // time is empty, which is allowed.
  const qsizetype espacio = t.indexOf(QLatin1Char(' '));
  const QString parte_fecha = espacio < 0 ? t : t.left(espacio);
  const QString parte_hora = espacio < 0 ? QString() : t.mid(espacio + 1).trimmed();
  const auto f = partes(parte_fecha, QLatin1Char('-'), {4, 2, 2});
  // A short year such as "26-8-5" gets through partes, so it is refused here. Years of four digits
  // also keep the text order equal to the date order.
  if (!f || (*f)[0] < 1000) throw no_se_entiende;
  const QDate dia((*f)[0], (*f)[1], (*f)[2]);
  // The digits may be fine and the day still not exist, as in 2026-2-30. The time gets the same
  // test below, where 24:10 is refused.
  if (!dia.isValid()) throw no_se_entiende;
  QString hora;
  if (!parte_hora.isEmpty()) {
    const auto h = partes(parte_hora, QLatin1Char(':'), {2, 2});
    if (!h) throw no_se_entiende;
    const QTime momento((*h)[0], (*h)[1]);
    if (!momento.isValid()) throw no_se_entiende;
    hora = momento.toString(QStringLiteral("HH:mm"));
  }
  return unir_fecha_hora(dia.toString(QStringLiteral("yyyy-MM-dd")), hora);
}

// ----- Órdenes -----

VentaConDetalle pedido_de(Database& db, const Json& op) {
  // Since orders and plain sales are fetched by the same call, the payment method has to be
  // checked too: the id of a plain sale is rejected as if the order did not exist.
  VentaConDetalle v = db.obtener_venta(resolver(db, campo(op, "pedido"), QStringLiteral("la orden")));
  if (!v.existe() || v.venta.texto(QStringLiteral("metodo_pago")) != METODO_PEDIDO)
    throw ErrorValidacion(QStringLiteral("Esa orden ya no está en la computadora."));
  return v;
}

QString nombre_del_pedido(const Fila& venta) {
  const QString n = venta.texto(QStringLiteral("cliente")).trimmed();
  return n.isEmpty() ? CLIENTE_SIN_FICHA : n;
}

double saldo_del_pedido(const Fila& venta) {
  // A null balance reads as 0, so pedido_abono treats such an order as already paid.
  return redondear_centavos(venta.real_opt(QStringLiteral("saldo_pendiente")).value_or(0.0));
}

}  // namespace

// Checks the method and the lines, links the client, builds the cart, works out the total and then
// registers. Warnings pile up in res.avisos along the way; only malformed data stops the sale
// before it is registered.
Resultado venta(Database& db, const Json& op, const Origen& origen) {
  const Json& datos = datos_de(op);
  Resultado res{VENTAS, std::nullopt, {}, {}};
  const QString metodo = texto(campo(datos, "metodo_pago"));
  if (!METODOS_DE_PAGO().contains(metodo))
    throw ErrorValidacion(
        QStringLiteral("Desde el teléfono no se cobra con «%1»: las órdenes de lavado se reciben en Órdenes.")
            .arg(cortar(metodo, 30)));
  const Json& renglones = renglones_de(datos, QStringLiteral("La venta llegó sin nada que cobrar."));
  const std::optional<Fila> cliente = ligar_cliente(db, op, res.avisos);
  const std::vector<RenglonCarrito> carrito = carrito_de(db, renglones, res.avisos);
  // Has to run before registrar_venta: the warning compares what was sold with the stock there was
  // before this sale.
  aviso_de_existencias(db, carrito, res.avisos);
  const double total = total_de(carrito, datos, QStringLiteral("cobró"), res.avisos);

  // Only cash can have more received than charged. For a total of 150, receiving 200 keeps 200,
  // and 100 is raised to 150, so the amount received never falls below the total.
  double recibido = total;
  if (metodo == METODO_EFECTIVO) {
    try {
      recibido = std::max(dinero(campo(datos, "recibido"), QStringLiteral("lo recibido")), total);
    } catch (const ErrorValidacion&) {
      // Sin lo recibido (o ilegible) se da por recibido el total.
    }
  }
  // The name written on the phone wins over the one on record. It is also kept when the client
  // could not be linked, so the sale does not lose it.
  QString nombre = cortar(texto(campo(datos, "nombre_cliente")), 120).trimmed();
  if (nombre.isEmpty() && cliente) nombre = cliente->texto(QStringLiteral("nombre"));

  const std::optional<std::int64_t> cliente_id =
      cliente ? std::optional<std::int64_t>(cliente->entero(QStringLiteral("id"))) : std::nullopt;
  // A placeholder name is stored when there is none, but nombre itself stays empty so that the
  // detail below can leave it out.
  res.id = db.registrar_venta(carrito, metodo, nombre.isEmpty() ? CLIENTE_SIN_FICHA : nombre, recibido, origen.usuario,
                              {.cliente_id = cliente_id, .precios_fijos = true, .permitir_sin_stock = true});

  res.detalle = QStringLiteral("cobró %1 (%2)").arg(pesos(total), metodo.toLower());
  if (!nombre.isEmpty()) res.detalle += QStringLiteral(" a %1").arg(nombre);
  res.detalle += QStringLiteral("; venta #%1").arg(*res.id);
  // The phone's receipt number goes in the detail with the time the operation was created there,
  // next to the sale number given here, which ties the two together.
  const QString folio_telefono = cortar(texto(campo(datos, "folio")), 40).trimmed();
  if (!folio_telefono.isEmpty())
    res.detalle +=
        QStringLiteral(", comprobante %1 del %2")
            .arg(folio_telefono, momento(db, campo(op, "creada")).toString(QStringLiteral("dd/MM/yyyy HH:mm")));
  return res;
}

// Follows the same path as venta, with three differences: a delivery date is required, there has
// to be a client, and the payment may cover just part of the total.
Resultado pedido_nuevo(Database& db, const Json& op, const Origen& origen) {
  const Json& datos = datos_de(op);
  Resultado res{VENTAS, std::nullopt, {}, {}};
  const Json& renglones = renglones_de(datos, QStringLiteral("La orden llegó sin lo que se encarga."));
  const QString entrega = fecha_de_entrega(campo(datos, "entrega"));
  const Fila cliente = cliente_del_pedido(db, op, datos, res.avisos);
  const std::vector<RenglonCarrito> carrito = carrito_de(db, renglones, res.avisos);
  aviso_de_existencias(db, carrito, res.avisos);
  const double total = total_de(carrito, datos, QStringLiteral("calculó"), res.avisos);

  // The deposit has no default, unlike the cash received in venta: if it cannot be read or is not
  // above zero, the order is refused.
  double anticipo = dinero(campo(datos, "anticipo"), QStringLiteral("el anticipo"));
  if (anticipo <= 0) throw ErrorValidacion(QStringLiteral("El anticipo de la orden tiene que ser mayor a cero."));
  // A deposit of 500 on a total of 450 is lowered to 450, which leaves a balance of 0. An excess
  // within the tolerance gives no warning and is not adjusted.
  if (anticipo > total + TOLERANCIA_MONTO) {
    res.avisos << QStringLiteral("El anticipo (%1) era más que el total (%2): la orden quedó pagada por completo.")
                      .arg(pesos(anticipo), pesos(total));
    anticipo = total;
  }
  aviso_de_credito(db, cliente, redondear_centavos(total - anticipo), res.avisos);

  // The order carries the name on record, which for a known client may differ from the one written
  // on the phone.
  const QString nombre = cliente.texto(QStringLiteral("nombre"));
  // The deposit goes in the place where venta passes the cash received. The credit limit is not
  // enforced here, because aviso_de_credito has already reported it as a warning.
  res.id = db.registrar_venta(carrito, METODO_PEDIDO, nombre, anticipo, origen.usuario,
                              {.cliente_id = cliente.entero(QStringLiteral("id")),
                               .fecha_entrega = entrega,
                               .instrucciones = cortar(texto(campo(datos, "instrucciones")), 500).trimmed(),
                               .precios_fijos = true,
                               .permitir_sin_stock = true,
                               .respetar_limite_credito = false});
  res.detalle = QStringLiteral("recibió la orden de lavado %1 de %2 para el %3 (%4, anticipo %5)")
                    .arg(folio(*res.id), nombre, entrega, pesos(total), pesos(anticipo));
  const QString folio_telefono = cortar(texto(campo(datos, "folio")), 40).trimmed();
  if (!folio_telefono.isEmpty()) res.detalle += QStringLiteral(", comprobante %1").arg(folio_telefono);
  return res;
}

// Applies money already collected to an order. What is still owed comes from the computer at this
// moment, so payments made here in the meantime count.
Resultado pedido_abono(Database& db, const Json& op, const Origen& origen) {
  const Json& datos = datos_de(op);
  const VentaConDetalle pedido = pedido_de(db, op);
  const std::int64_t id = pedido.venta.entero(QStringLiteral("id"));
  Resultado res{VENTAS, id, {}, {}};
  double monto = dinero(campo(datos, "monto"), QStringLiteral("el abono"));
  if (monto <= 0) throw ErrorValidacion(QStringLiteral("El abono tiene que ser mayor a cero."));
  const double saldo = saldo_del_pedido(pedido.venta);
  const QString nombre = nombre_del_pedido(pedido.venta);
  // This case must come before the next one. With nothing owed, the excess branch would lower the
  // payment to that balance and go on to register it; here it is rejected and the message gives
  // the amount to return.
  if (saldo <= TOLERANCIA_MONTO)
    throw ErrorValidacion(QStringLiteral("La orden %1 de %2 ya estaba pagada en la computadora: los %3 cobrados en el "
                                         "teléfono sobran y hay que devolvérselos.")
                              .arg(folio(id), nombre, pesos(monto)));
  // Example: the order owes 120 and the phone collected 150. Then 120 is registered and the
  // warning says that 30 must be returned.
  if (monto > saldo + TOLERANCIA_MONTO) {
    res.avisos << QStringLiteral(
                      "La orden debía %1 en la computadora y en el teléfono se cobraron %2: se registraron "
                      "%3, y los %4 de más hay que devolvérselos.")
                      .arg(pesos(saldo), pesos(monto), pesos(saldo), pesos(redondear_centavos(monto - saldo)));
    monto = saldo;
  }
  // The value returned is what is still owed after this payment, and it decides whether the detail
  // says the order is paid or how much remains.
  const double resta = db.registrar_abono(id, monto, origen.usuario);
  res.detalle = QStringLiteral("cobró %1 a cuenta de la orden de lavado %2 de %3 (%4)")
                    .arg(pesos(monto), folio(id), nombre,
                         resta <= TOLERANCIA_MONTO ? QStringLiteral("quedó pagada")
                                                   : QStringLiteral("le resta %1").arg(pesos(resta)));
  return res;
}

// The order of the list in ESTADOS_PEDIDO is the order of progress: moves are decided by comparing
// positions in it, so rearranging the list would change which moves are allowed.
Resultado pedido_estado(Database& db, const Json& op, const Origen& origen) {
  const Json& datos = datos_de(op);
  const VentaConDetalle pedido = pedido_de(db, op);
  const std::int64_t id = pedido.venta.entero(QStringLiteral("id"));
  Resultado res{VENTAS, id, {}, {}};
  const QString nuevo = texto(campo(datos, "estado"));
  const QStringList& estados = Database::ESTADOS_PEDIDO;
  if (!estados.contains(nuevo))
    throw ErrorValidacion(QStringLiteral("«%1» no es un estado de orden.").arg(cortar(nuevo, 40)));
  // An order with no state counts as being in the first one. A stored state that is not in the
  // list gives -1, which is raised to 0 and so has the same effect.
  QString actual = pedido.venta.texto(QStringLiteral("estado_pedido"));
  if (actual.isEmpty()) actual = estados.first();
  const qsizetype desde = std::max<qsizetype>(0, estados.indexOf(actual));
  const QString nombre = nombre_del_pedido(pedido.venta);

  // Solo hacia adelante: lo que la computadora ya movió más lejos se queda como está.
  if (estados.indexOf(nuevo) <= desde) {
    // Asking for the state it already has is no news and gives no warning. Asking for an earlier
    // one does. In both cases the detail stays empty and nothing is written.
    if (nuevo != actual)
      res.avisos << QStringLiteral("En la computadora la orden %1 de %2 ya estaba «%3»; se quedó así.")
                        .arg(folio(id), nombre, actual);
    return res;
  }
  try {
    db.actualizar_estado_pedido(id, nuevo, origen.usuario, false);
  } catch (const SaldoPendienteError&) {
    // The exception for a pending balance becomes a validation error with a message for the user.
    // The amount comes from the order as read at the start.
    throw ErrorValidacion(QStringLiteral("La orden %1 de %2 todavía debe %3: desde el teléfono no se entrega ropa sin "
                                         "cobrar lo que falta.")
                              .arg(folio(id), nombre, pesos(saldo_del_pedido(pedido.venta))));
  }
  res.detalle = QStringLiteral("marcó la orden de lavado %1 de %2 como «%3»").arg(folio(id), nombre, nuevo);
  return res;
}

}  // namespace bruvela::movil::bandeja
