/*
 * Talks to Stripe with form-encoded requests and reads its JSON answers. The operations describe
 * their fields as a Json object; pedir flattens it with aplanar_formulario and places it in the
 * query of a GET or in the body of a POST, then calls terminal::peticion. To charge, a reader must
 * be registered to a location, crear_payment_intent fixes the amount, and enviar_cobro_a_reader
 * gives that intent to the reader. Progress is then read from the reader or from the intent. The
 * client keeps no state besides its destination, so the ids must be carried by the caller.
 */
#include "servicios/terminal_stripe.h"

#include <QStringList>

#include "nucleo/numeros.h"
#include "servicios/http.h"

namespace bruvela::stripe {

namespace {

const QString PROVEEDOR = QStringLiteral("Stripe");

// El `message` del objeto `error`, si no ese objeto como texto.
QString mensaje_de_error(const Json& cuerpo) {
  // {"error": {"message": "No such reader"}} gives "No such reader". If error is plain text, that
  // text is used; if there is no error field, the whole body is shown.
  auto e = cuerpo.find("error");
  if (e == cuerpo.end()) return terminal::texto_de(cuerpo);
  if (e->is_object()) {
    auto m = e->find("message");
    if (m != e->end() && !m->is_null()) {
      QString t = terminal::texto_de(*m);
      if (!t.isEmpty()) return t;
    }
  }
  return terminal::texto_de(*e);
}

// Writes one form value. Integers and texts go through texto_de, so an amount of 15000 becomes
// "15000" and a text gets no quotes.
QString texto_de_campo(const Json& v) {
  if (v.is_boolean()) return v.get<bool>() ? QStringLiteral("true") : QStringLiteral("false");
  if (v.is_number_float()) return texto_real(v.get<double>());
  return terminal::texto_de(v);
}

// Walks the object and adds one pair per value, with nested names in brackets: {"address":
// {"city": "León"}} gives address[city]=León. At the root nombre is empty, so the key stands
// alone. Nulls are left out, while an empty text is kept as a field with an empty value.
void aplanar(const QString& nombre, const Json& valor, std::vector<std::pair<QString, QString>>& pares) {
  if (valor.is_null()) return;
  if (valor.is_object()) {
    for (const auto& [k, v] : valor.items()) {
      QString interno = QString::fromStdString(k);
      aplanar(nombre.isEmpty() ? interno : nombre + QLatin1Char('[') + interno + QLatin1Char(']'), v, pares);
    }
  } else if (valor.is_array()) {
    // List items share one name, as in payment_method_types[]=card_present. They are not walked
    // further: an object inside a list would be written as JSON text.
    for (const Json& v : valor)
      if (!v.is_null()) pares.emplace_back(nombre + QStringLiteral("[]"), texto_de_campo(v));
  } else {
    pares.emplace_back(nombre, texto_de_campo(valor));
  }
}

Json campos_vacios() { return Json::object(); }

}  // namespace

terminal::Destino destino_de_config(const Database& db) {
  terminal::Destino d;
  d.url_base = terminal::url_base_de_config(db, CLAVE_URL_BASE_STRIPE, URL_BASE);
  return d;
}

// Anything but an object gives no pairs, and so an empty form.
std::vector<std::pair<QString, QString>> aplanar_formulario(const Json& campos) {
  std::vector<std::pair<QString, QString>> pares;
  if (campos.is_object()) aplanar(QString(), campos, pares);
  return pares;
}

// 0.29 becomes "0.29", then "029", and is read in base ten as 29; 150 becomes "150.00" and then
// 15000. Text that cannot be read as a number gives 0, so callers should check the amount first,
// as crear_payment_intent does.
long long centavos(double monto) {
  // Del texto con dos decimales, no de monto × 100: 0.29 × 100 da 28.999…
  return terminal::monto_en_texto(monto).remove(QLatin1Char('.')).toLongLong();
}

Cliente::Cliente() { destino_.url_base = URL_BASE; }

Cliente::Cliente(terminal::Destino destino) : destino_(std::move(destino)) {}

// The secret key is the user name of the Basic header, with an empty password. It is also passed
// as secreto, so that it is masked if an error message repeats it.
terminal::Resultado Cliente::pedir(const QString& secret_key, const QString& metodo, const QString& ruta,
                                   const Json& campos, const std::optional<QString>& clave) const {
  terminal::Llamada ll;
  ll.proveedor = PROVEEDOR;
  ll.metodo = metodo;
  ll.cabeceras = {{QStringLiteral("Authorization"), http::autorizacion_basica(secret_key, QString())}};
  if (clave) ll.cabeceras.emplace_back(QStringLiteral("Idempotency-Key"), *clave);
  QByteArray formulario = http::codificar_formulario(aplanar_formulario(campos));
  ll.ruta = ruta;
  if (metodo == QLatin1String("GET")) {
    // With no fields the path is left alone, without a trailing "?". The form is already
    // percent-encoded ASCII, so reading it as Latin-1 loses nothing.
    if (!formulario.isEmpty()) ll.ruta += QLatin1Char('?') + QString::fromLatin1(formulario);
  } else {
    ll.cabeceras.emplace_back(QStringLiteral("Content-Type"), QStringLiteral("application/x-www-form-urlencoded"));
    ll.cuerpo = formulario;
  }
  ll.secreto = secret_key;
  ll.mensaje_de_error = mensaje_de_error;
  return terminal::peticion(destino_, ll);
}

// Shared by the two listings. A successful answer whose data is missing or not an array gives ok
// with an empty list, not an error.
terminal::ResultadoLista Cliente::listar(const QString& secret_key, const QString& ruta, const Json& campos) const {
  auto r = pedir(secret_key, QStringLiteral("GET"), ruta, campos);
  terminal::ResultadoLista l;
  if (!r.ok) {
    l.error = r.error();
    return l;
  }
  l.ok = true;
  if (r.respuesta.is_object()) {
    auto d = r.respuesta.find("data");
    if (d != r.respuesta.end() && d->is_array()) l.lista = *d;
  }
  return l;
}

// The address is a nested object, so its parts are sent as address[line1], address[city] and so
// on. The id in the answer is what registrar_reader expects as location_id.
terminal::Resultado Cliente::crear_location(const QString& secret_key, const QString& nombre, const QString& calle,
                                            const QString& ciudad, const QString& estado, const QString& codigo_postal,
                                            const QString& pais) const {
  Json direccion = Json::object();
  direccion["line1"] = calle.toStdString();
  direccion["city"] = ciudad.toStdString();
  direccion["state"] = estado.toStdString();
  direccion["postal_code"] = codigo_postal.toStdString();
  direccion["country"] = pais.toStdString();
  Json campos = Json::object();
  campos["display_name"] = nombre.toStdString();
  campos["address"] = direccion;
  return pedir(secret_key, QStringLiteral("POST"), QStringLiteral("/terminal/locations"), campos);
}

terminal::ResultadoLista Cliente::listar_locations(const QString& secret_key) const {
  return listar(secret_key, QStringLiteral("/terminal/locations"), campos_vacios());
}

terminal::Resultado Cliente::registrar_reader(const QString& secret_key, const QString& registration_code,
                                              const QString& location_id,
                                              const std::optional<QString>& etiqueta) const {
  Json campos = Json::object();
  campos["registration_code"] = registration_code.toStdString();
  campos["location"] = location_id.toStdString();
  campos["label"] = etiqueta.value_or(ETIQUETA_DEFAULT).toStdString();
  return pedir(secret_key, QStringLiteral("POST"), QStringLiteral("/terminal/readers"), campos);
}

terminal::ResultadoLista Cliente::listar_readers(const QString& secret_key,
                                                 const std::optional<QString>& location_id) const {
  Json campos = Json::object();
  // An empty id means no filter, the same as none at all; sending it would add an empty location
  // field to the query.
  if (location_id && !location_id->isEmpty()) campos["location"] = location_id->toStdString();
  return listar(secret_key, QStringLiteral("/terminal/readers"), campos);
}

// Creates the intent but does not touch a reader; that is the job of enviar_cobro_a_reader. The
// amount is checked before sending and goes as a whole number of centavos. No idempotency key is
// generated when the caller gives none, so a repeated call is then a separate request to create an
// intent.
terminal::Resultado Cliente::crear_payment_intent(const QString& secret_key, double monto, const QString& moneda,
                                                  const std::optional<QString>& descripcion,
                                                  const std::optional<QString>& idempotency_key) const {
  if (auto e = terminal::monto_invalido(monto)) return terminal::Resultado::falla(*e);
  Json campos = Json::object();
  campos["amount"] = centavos(monto);
  campos["currency"] = moneda.toStdString();
  campos["payment_method_types"] = Json::array({"card_present"});
  campos["capture_method"] = "automatic";
  campos["description"] = descripcion.value_or(DESCRIPCION_DEFAULT).toStdString();
  return pedir(secret_key, QStringLiteral("POST"), QStringLiteral("/payment_intents"), campos, idempotency_key);
}

// The request names the intent and carries no amount, because that was fixed when the intent was
// created. The reader id is escaped, since it forms part of the path.
terminal::Resultado Cliente::enviar_cobro_a_reader(const QString& secret_key, const QString& reader_id,
                                                   const QString& payment_intent_id) const {
  Json campos = Json::object();
  campos["payment_intent"] = payment_intent_id.toStdString();
  return pedir(
      secret_key, QStringLiteral("POST"),
      QStringLiteral("/terminal/readers/") + terminal::segmento(reader_id) + QStringLiteral("/process_payment_intent"),
      campos);
}

terminal::Resultado Cliente::consultar_reader(const QString& secret_key, const QString& reader_id) const {
  return pedir(secret_key, QStringLiteral("GET"), QStringLiteral("/terminal/readers/") + terminal::segmento(reader_id),
               campos_vacios());
}

// Acts on the reader, not on the intent, whose id is not sent.
terminal::Resultado Cliente::cancelar_accion_reader(const QString& secret_key, const QString& reader_id) const {
  return pedir(secret_key, QStringLiteral("POST"),
               QStringLiteral("/terminal/readers/") + terminal::segmento(reader_id) + QStringLiteral("/cancel_action"),
               campos_vacios());
}

terminal::ResultadoPrueba Cliente::probar_credenciales(const QString& secret_key) const {
  auto l = listar_locations(secret_key);
  if (!l.ok) return {false, QStringLiteral("No se pudo conectar: ") + l.error};
  if (l.lista.empty())
    return {true, QStringLiteral("Conexión exitosa, pero no hay ningún Location creado todavía — crea uno antes "
                                 "de registrar un lector.")};
  QStringList nombres;
  for (const Json& loc : l.lista) {
    // The order of the tests matters: on a const Json, reading a missing key with [] is undefined,
    // so contains must come first. A location without a usable name is listed as "?".
    bool tiene = loc.is_object() && loc.contains("display_name") && !loc["display_name"].is_null();
    nombres << (tiene ? terminal::texto_de(loc["display_name"]) : QStringLiteral("?"));
  }
  return {true, QStringLiteral("Conexión exitosa. Locations encontrados: ") + nombres.join(QStringLiteral(", "))};
}

// No amount is sent, which Stripe takes as a refund of all that remains of the charge. The key is
// required, so that a caller repeating the call after an uncertain result can send the same one.
terminal::Resultado Cliente::reembolsar_payment_intent(const QString& secret_key, const QString& payment_intent_id,
                                                       const QString& idempotency_key) const {
  Json campos = Json::object();
  campos["payment_intent"] = payment_intent_id.toStdString();
  return pedir(secret_key, QStringLiteral("POST"), QStringLiteral("/refunds"), campos, idempotency_key);
}

// Reads the payment itself, whereas consultar_reader reads the device, so it needs no reader id.
terminal::Resultado Cliente::consultar_payment_intent(const QString& secret_key,
                                                      const QString& payment_intent_id) const {
  return pedir(secret_key, QStringLiteral("GET"),
               QStringLiteral("/payment_intents/") + terminal::segmento(payment_intent_id), campos_vacios());
}

}  // namespace bruvela::stripe
