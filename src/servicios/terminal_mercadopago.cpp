/*
 * Builds Mercado Pago Point requests and reads their answers. The operations put together a path
 * and, where needed, a JSON body, and go through pedir, which adds the headers and hands the call
 * to terminal::peticion. The client holds nothing but its destination, so the token and the order
 * id must be passed in again on each call. A charge starts with crear_cobro; the order id in its
 * answer is what consulting, cancelling and refunding need.
 */
#include "servicios/terminal_mercadopago.h"

#include <QStringList>

#include "servicios/http.h"

namespace bruvela::mercadopago {

namespace {

const QString PROVEEDOR = QStringLiteral("Mercado Pago");

// `message`, si no `error`, si no el objeto entero.
QString mensaje_de_error(const Json& cuerpo) {
  // An empty or null value does not end the search: {"message": "", "error": "bad_request"} gives
  // "bad_request". The body is known to be an object here, because ejecutar checks that before
  // calling.
  for (const char* clave : {"message", "error"}) {
    auto v = cuerpo.find(clave);
    if (v != cuerpo.end() && !v->is_null()) {
      QString t = terminal::texto_de(*v);
      if (!t.isEmpty()) return t;
    }
  }
  return terminal::texto_de(cuerpo);
}

}  // namespace

// Just the address comes from the configuration; the time limit and the certificates keep the
// defaults of Destino.
terminal::Destino destino_de_config(const Database& db) {
  terminal::Destino d;
  d.url_base = terminal::url_base_de_config(db, CLAVE_URL_BASE_MERCADOPAGO, URL_BASE);
  return d;
}

Cliente::Cliente() { destino_.url_base = URL_BASE; }

Cliente::Cliente(terminal::Destino destino) : destino_(std::move(destino)) {}

// Common path of all the operations. Without cuerpo the request body stays empty, though the JSON
// content type is still sent. The token travels in the header and is also given as secreto, so
// that peticion can mask it in error texts.
terminal::Resultado Cliente::pedir(const QString& access_token, const QString& metodo, const QString& ruta,
                                   const std::optional<Json>& cuerpo, const std::optional<QString>& clave) const {
  terminal::Llamada ll;
  ll.proveedor = PROVEEDOR;
  ll.metodo = metodo;
  ll.ruta = ruta;
  ll.cabeceras = {{QStringLiteral("Content-Type"), QStringLiteral("application/json")},
                  {QStringLiteral("Authorization"), QStringLiteral("Bearer ") + access_token}};
  if (clave) ll.cabeceras.emplace_back(QStringLiteral("X-Idempotency-Key"), *clave);
  // Lo que no es ASCII va escapado: el cuerpo es ASCII puro.
  if (cuerpo) ll.cuerpo = QByteArray::fromStdString(escribir_json(*cuerpo));
  ll.secreto = access_token;
  ll.mensaje_de_error = mensaje_de_error;
  return terminal::peticion(destino_, ll);
}

// Makes a single request for up to 50 terminals from offset 0. A filter that is present but empty
// is treated as absent, so it is not sent as "store_id=".
terminal::ResultadoLista Cliente::listar_terminales(const QString& access_token, const std::optional<QString>& store_id,
                                                    const std::optional<QString>& pos_id) const {
  std::vector<std::pair<QString, QString>> consulta = {{QStringLiteral("limit"), QStringLiteral("50")},
                                                       {QStringLiteral("offset"), QStringLiteral("0")}};
  if (store_id && !store_id->isEmpty()) consulta.emplace_back(QStringLiteral("store_id"), *store_id);
  if (pos_id && !pos_id->isEmpty()) consulta.emplace_back(QStringLiteral("pos_id"), *pos_id);
  QString ruta = QStringLiteral("/terminals/v1/list?") + QString::fromLatin1(http::codificar_formulario(consulta));
  auto r = pedir(access_token, QStringLiteral("GET"), ruta, std::nullopt, std::nullopt);
  terminal::ResultadoLista l;
  if (!r.ok) {
    l.error = r.error();
    return l;
  }
  l.ok = true;
  const Json& datos = r.respuesta;
  // An answer without data.terminals, or with another shape, is not an error: ok stays true and
  // the list empty, which probar_credenciales reports as an account without terminals.
  if (datos.is_object()) {
    auto d = datos.find("data");
    if (d != datos.end() && d->is_object()) {
      auto t = d->find("terminals");
      if (t != d->end() && t->is_array()) l.lista = *t;
    }
  }
  return l;
}

terminal::Resultado Cliente::crear_cobro(const QString& access_token, const QString& terminal_id, double monto,
                                         const std::optional<QString>& referencia_externa,
                                         const std::optional<QString>& descripcion,
                                         const std::optional<QString>& idempotency_key) const {
  // A bad amount is refused here, before anything is sent.
  if (auto e = terminal::monto_invalido(monto)) return terminal::Resultado::falla(*e);
  Json pago = Json::object();
  pago["amount"] = terminal::monto_en_texto(monto).toStdString();
  Json punto = Json::object();
  punto["terminal_id"] = terminal_id.toStdString();
  punto["print_on_terminal"] = "no_ticket";
  Json orden = Json::object();
  orden["type"] = "point";
  // The reference and the idempotency key are separate values, each generated when missing. To
  // repeat the same charge after an uncertain result, the caller has to pass both again; otherwise
  // the second request carries new ones. An empty text counts as given and is sent as it is.
  orden["external_reference"] = referencia_externa.value_or(terminal::nueva_clave_idempotencia()).toStdString();
  orden["expiration_time"] = EXPIRACION_DEFAULT.toStdString();
  // The double braces make an object, not a list: {"payments": [{"amount": "150.00"}]}. The amount
  // is text with two decimals, not a JSON number.
  orden["transactions"] = {{"payments", Json::array({pago})}};
  orden["config"] = {{"point", punto}};
  orden["description"] = descripcion.value_or(DESCRIPCION_DEFAULT).toStdString();
  return pedir(access_token, QStringLiteral("POST"), QStringLiteral("/v1/orders"), orden,
               idempotency_key.value_or(terminal::nueva_clave_idempotencia()));
}

terminal::Resultado Cliente::consultar_cobro(const QString& access_token, const QString& order_id) const {
  return pedir(access_token, QStringLiteral("GET"), QStringLiteral("/v1/orders/") + terminal::segmento(order_id),
               std::nullopt, std::nullopt);
}

terminal::Resultado Cliente::cancelar_cobro(const QString& access_token, const QString& order_id,
                                            const std::optional<QString>& idempotency_key) const {
  return pedir(access_token, QStringLiteral("POST"),
               QStringLiteral("/v1/orders/") + terminal::segmento(order_id) + QStringLiteral("/cancel"), std::nullopt,
               idempotency_key.value_or(terminal::nueva_clave_idempotencia()));
}

// Unlike cancelar_cobro, no key is generated here: the caller must supply it, and reusing it is
// what marks a second call as the same refund.
terminal::Resultado Cliente::reembolsar_cobro(const QString& access_token, const QString& order_id,
                                              const QString& idempotency_key) const {
  return pedir(access_token, QStringLiteral("POST"),
               QStringLiteral("/v1/orders/") + terminal::segmento(order_id) + QStringLiteral("/refund"), std::nullopt,
               idempotency_key);
}

terminal::ResultadoPrueba Cliente::probar_credenciales(const QString& access_token) const {
  auto l = listar_terminales(access_token);
  if (!l.ok) return {false, QStringLiteral("No se pudo conectar: ") + l.error};
  // An empty list still counts as success, because the provider accepted the token.
  if (l.lista.empty())
    return {true,
            QStringLiteral("Conexión exitosa, pero no se encontró ninguna terminal Point asociada a esta cuenta.")};
  QStringList ids;
  for (const Json& t : l.lista) {
    auto id = t.is_object() ? t.find("id") : t.end();
    // An entry without a usable id is shown as "?" instead of being dropped, so the text has one
    // item per terminal: [{"id": "A1"}, {}] gives "A1, ?".
    ids << (t.is_object() && id != t.end() && !id->is_null() ? terminal::texto_de(*id) : QStringLiteral("?"));
  }
  return {true, QStringLiteral("Conexión exitosa. Terminales encontradas: ") + ids.join(QStringLiteral(", "))};
}

terminal::Resultado Cliente::poner_terminal_en_modo_pdv(const QString& access_token, const QString& terminal_id) const {
  Json t = Json::object();
  t["id"] = terminal_id.toStdString();
  t["operating_mode"] = "PDV";
  Json cuerpo = Json::object();
  cuerpo["terminals"] = Json::array({t});
  return pedir(access_token, QStringLiteral("PATCH"), QStringLiteral("/terminals/v1/setup"), cuerpo, std::nullopt);
}

}  // namespace bruvela::mercadopago
