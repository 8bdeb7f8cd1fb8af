/*
 * Builds the JSON of an invoice, sends it to the PAC to be stamped, downloads its representations
 * and tests the account's credentials. The three network operations describe their request in a
 * Llamada and pass it to llamar(), which checks the address, adds the authorization and sends.
 * Failures come back as text in the result, masked when they stem from the transport or a PAC
 * reply. Nothing is kept between calls, so the destination and credentials travel in the
 * arguments.
 */
#include "servicios/cfdi.h"

#include <cmath>

#include <QUrl>

#include "nucleo/database.h"
#include "nucleo/numeros.h"
#include "servicios/http.h"

namespace bruvela::cfdi {

namespace {

const QString ERROR_DESCONOCIDO = QStringLiteral("Error desconocido");
const QString SIN_CONEXION = QStringLiteral("No se pudo conectar con el PAC: %1");

std::string t(const QString& s) { return s.toStdString(); }

QString o_generica(const std::optional<QString>& valor, const QString& generica) {
  return valor && !valor->isEmpty() ? *valor : generica;
}

// Strings come out without JSON quotes; objects, arrays and numbers are written as JSON text, so a
// structured error is still readable.
QString texto_de(const Json& valor) {
  if (valor.is_string()) return QString::fromStdString(valor.get<std::string>());
  return QString::fromStdString(escribir_json(valor, FormatoJson{.solo_ascii = false}));
}

// Null, "", {} and [] count as empty. A number or a boolean does not, not even 0 or false.
bool vacio(const Json& v) {
  if (v.is_null()) return true;
  if (v.is_string()) return v.get_ref<const std::string&>().empty();
  return (v.is_object() || v.is_array()) && v.empty();
}

QString con_mayuscula(QString s) {
  if (!s.isEmpty()) s[0] = s[0].toUpper();
  return s;
}

// Turns a sale line into a PAC item. The charged subtotal rules: tax and total come from it, and
// the unit price or the discount is adjusted so that quantity, price and amount agree. Tax is
// rounded per line, before it is added to the total.
Json item(const Concepto& c) {
  const double s = redondear_centavos(c.subtotal);
  const double v = redondear_centavos(s * IVA_TASA);
  double unitario = redondear_decimales(c.precio_unitario, 6);
  double importe_bruto = s;
  std::optional<double> descuento;
  const double lista = c.cantidad * unitario;
  if (!montos_iguales(lista, s)) {
    // With 3 pieces at 10.00 charged at 25.00, the list amount is 30.00: Subtotal goes out as
    // 30.00 and Discount as 5.00, while the tax base stays at 25.00. At a rate of 0.16 the tax is
    // 4.00 and Total is 29.00.
    if (lista > s) {
      // Una promoción: el PAC exige cantidad × precio = importe, así que lo rebajado va como descuento.
      importe_bruto = redondear_centavos(lista);
      descuento = redondear_centavos(importe_bruto - s);
    } else if (c.cantidad > 0) {
      // Cobrado por encima de la lista (un mínimo del servicio): el precio es el que de veras se cobró.
      unitario = redondear_decimales(s / c.cantidad, 6);
    }
  }

  Json impuesto = Json::object();
  impuesto["Name"] = "IVA";
  impuesto["Rate"] = "0.16";
  impuesto["Total"] = t(importe(v));
  // The base is the amount after the discount, not the Subtotal sent below, which is before it.
  impuesto["Base"] = t(importe(s));
  impuesto["IsRetention"] = "false";
  impuesto["IsFederalTax"] = "true";

  Json j = Json::object();
  j["Quantity"] = t(cantidad_en_texto(c.cantidad));
  j["ProductCode"] = t(o_generica(c.clave_prod_serv, CLAVE_PROD_SERV_GENERICA));
  j["UnitCode"] = t(o_generica(c.clave_unidad, CLAVE_UNIDAD_GENERICA));
  j["Unit"] = t(o_generica(c.unidad, UNIDAD_GENERICA));
  j["Description"] = t(c.descripcion);
  j["IdentificationNumber"] = t(c.numero_identificacion.value_or(QString()));
  j["UnitPrice"] = t(precio_unitario(unitario));
  j["Subtotal"] = t(importe(importe_bruto));
  if (descuento) j["Discount"] = t(importe(*descuento));
  j["TaxObject"] = "02";
  j["Taxes"] = Json::array({impuesto});
  j["Total"] = t(importe(s + v));
  return j;
}

struct Llamada {
  QString metodo = QStringLiteral("GET");
  QString ruta;
  QByteArray cuerpo;
  int espera_ms = ESPERA_TIMBRADO_MS;
};

// Lo que no salió de aquí: dirección insegura o falla del transporte. Nada si hubo respuesta HTTP.
struct Intento {
  http::Respuesta respuesta;
  std::optional<QString> falla;
};

// Ningún texto que venga de fuera lleva la contraseña ni la autorización. Una contraseña de menos de
// cuatro letras no se busca: taparía pedazos de cualquier palabra.
QString sin_secretos(QString texto, const QString& password, const QString& autorizacion) {
  // The authorization goes first: if the password happened to appear inside it, masking the
  // password first would break the match and leave the rest of the header visible.
  texto.replace(autorizacion, QStringLiteral("****"));
  if (password.size() >= 4) texto.replace(password, QStringLiteral("****"));
  return texto;
}

Intento llamar(const Destino& destino, const Llamada& ll, const QString& usuario, const QString& password) {
  Intento i;
  // The address is checked before the credentials are encoded, so a rejected one ends here with no
  // request sent.
  if (!http::url_permitida(destino.url_base)) {
    i.falla = QStringLiteral("La dirección del PAC no es válida o no es segura (debe empezar con https://): %1")
                  .arg(destino.url_base);
    return i;
  }
  const QString autorizacion = http::autorizacion_basica(usuario, password);
  http::Peticion p;
  p.metodo = ll.metodo;
  p.url = destino.url_base + ll.ruta;
  if (!ll.cuerpo.isEmpty())
    p.cabeceras.emplace_back(QStringLiteral("Content-Type"), QStringLiteral("application/json"));
  p.cabeceras.emplace_back(QStringLiteral("Authorization"), autorizacion);
  p.cuerpo = ll.cuerpo;
  // A positive wait in the destination overrides the one of the call, including the shorter or
  // longer one a particular operation asked for.
  p.espera_ms = destino.espera_ms > 0 ? destino.espera_ms : ll.espera_ms;
  p.archivo_ca = destino.archivo_ca;
  i.respuesta = http::enviar(p);
  const http::Respuesta& r = i.respuesta;
  // Only transport failures fill `falla`. An HTTP reply with an error status leaves it empty, so
  // callers must check `falla` first and then the status.
  if (!r.transporte_ok) {
    QString m;
    if (r.no_enviada)
      m = r.error;
    else if (r.sin_conexion)
      m = SIN_CONEXION.arg(http::describir_falla(r));
    else
      m = con_mayuscula(http::describir_falla(r)) + QLatin1Char('.');
    i.falla = sin_secretos(m, password, autorizacion);
  }
  return i;
}

QString mensaje_de_error(const http::Respuesta& r, const QString& password, const QString& usuario) {
  return sin_secretos(mensaje_del_pac(r.estado, r.cuerpo), password, http::autorizacion_basica(usuario, password));
}

Resultado falla(const QString& mensaje) {
  Resultado r;
  // The message goes under the key that Resultado::error() reads, so local failures and PAC
  // replies are read the same way.
  r.respuesta["error"] = t(mensaje);
  return r;
}

}  // namespace

QString importe(double monto) { return formato_fijo(redondear_centavos(monto), 2); }

// Rounds to six decimals and drops trailing zeros, but keeps at least two decimals: 12.5 gives
// "12.50" and 12.345 gives "12.345".
QString precio_unitario(double precio) {
  QString s = formato_fijo(redondear_decimales(precio, 6), 6);
  const int punto = static_cast<int>(s.indexOf(QLatin1Char('.')));
  while (s.size() > punto + 3 && s.endsWith(QLatin1Char('0'))) s.chop(1);
  return s;
}

QString cantidad_en_texto(double cantidad) {
  const QString s = texto_real(cantidad);
  // Only text with an exponent is rewritten: "1e-05" becomes "0.000010" and then "0.00001". The
  // point is removed last, when no decimals remain, and it also stops the loop from eating the
  // zeros of the integer part.
  if (!s.contains(QLatin1Char('e'))) return s;
  // Sin notación científica: el PAC espera un decimal simple.
  QString f = formato_fijo(cantidad, 6);
  while (f.endsWith(QLatin1Char('0'))) f.chop(1);
  if (f.endsWith(QLatin1Char('.'))) f.chop(1);
  return f;
}

Json construir_cfdi(const Emisor& emisor, const Receptor& receptor, const std::vector<Concepto>& items,
                    const QString& forma_pago, const QString& metodo_pago, const std::optional<QString>& serie,
                    const std::optional<QString>& folio) {
  Json r = Json::object();
  r["Name"] = t(receptor.nombre);
  r["CfdiUse"] = t(receptor.uso_cfdi);
  r["Rfc"] = t(receptor.rfc);
  r["FiscalRegime"] = t(receptor.regimen_fiscal);
  r["TaxZipCode"] = t(receptor.codigo_postal);

  Json renglones = Json::array();
  for (const Concepto& c : items) renglones.push_back(item(c));

  Json doc = Json::object();
  doc["Receiver"] = std::move(r);
  doc["CfdiType"] = "I";
  doc["ExpeditionPlace"] = t(emisor.codigo_postal);
  // A missing series or folio is sent as an explicit null, so the key is present either way.
  doc["Serie"] = serie ? Json(t(*serie)) : Json(nullptr);
  doc["Folio"] = folio ? Json(t(*folio)) : Json(nullptr);
  doc["PaymentForm"] = t(forma_pago);
  doc["PaymentMethod"] = t(metodo_pago);
  doc["Exportation"] = "01";
  doc["Items"] = std::move(renglones);
  return doc;
}

Destino destino_de_config(const Database& db, bool sandbox) {
  const QString clave = sandbox ? CLAVE_URL_FACTURAMA_SANDBOX : CLAVE_URL_FACTURAMA_PRODUCCION;
  // Trailing slashes are removed because each route begins with one. A setting that is blank or
  // only slashes ends up empty and falls back to the default address of the chosen environment.
  QString base = db.get_config(clave).trimmed();
  while (base.endsWith(QLatin1Char('/'))) base.chop(1);
  Destino d;
  d.url_base = base.isEmpty() ? (sandbox ? URL_SANDBOX : URL_PRODUCCION) : base;
  return d;
}

QString Resultado::error() const {
  auto e = respuesta.find("error");
  // A reply without a usable "error" gives the generic text, and that includes a successful one,
  // so this is meaningful only after a failure.
  if (e == respuesta.end() || vacio(*e)) return ERROR_DESCONOCIDO;
  return texto_de(*e);
}

QString mensaje_del_pac(long estado, const QByteArray& cuerpo) {
  const std::optional<Json> j = leer_json(cuerpo.toStdString());
  // A body that is not a JSON object, such as an HTML page, is reduced to its status: "Error HTTP
  // 502". For an object, the first non-empty of the two members wins, and with neither the whole
  // body is returned.
  if (!j || !j->is_object()) return QStringLiteral("Error HTTP %1").arg(estado);
  for (const char* miembro : {"Message", "ModelState"}) {
    auto v = j->find(miembro);
    if (v != j->end() && !vacio(*v)) return texto_de(*v);
  }
  return QString::fromUtf8(cuerpo);
}

// Accepts two forms of reply: a JSON object with the file as base64 in "Content", or the file
// itself, returned untouched. Only a "Content" that fails to decode gives nullopt; the strict flag
// makes stray characters an error where they would otherwise be skipped.
std::optional<QByteArray> documento_de_respuesta(const QByteArray& cuerpo) {
  const std::optional<Json> j = leer_json(cuerpo.toStdString());
  if (!j || !j->is_object()) return cuerpo;
  auto c = j->find("Content");
  if (c == j->end() || !c->is_string()) return cuerpo;
  const auto decodificado =
      QByteArray::fromBase64Encoding(QByteArray::fromStdString(c->get<std::string>()),
                                     QByteArray::Base64Encoding | QByteArray::AbortOnBase64DecodingErrors);
  if (!decodificado) return std::nullopt;
  return *decodificado;
}

Resultado timbrar_cfdi(const Json& cfdi, const QString& usuario, const QString& password, const Destino& destino) {
  try {
    Llamada ll;
    ll.metodo = QStringLiteral("POST");
    ll.ruta = QStringLiteral("/3/cfdis");
    ll.cuerpo = QByteArray::fromStdString(escribir_json(cfdi, FormatoJson{.solo_ascii = false}));
    const Intento i = llamar(destino, ll, usuario, password);
    if (i.falla) return falla(*i.falla);
    const http::Respuesta& r = i.respuesta;
    if (!r.exito()) return falla(mensaje_de_error(r, password, usuario));
    std::optional<Json> j = leer_json(r.cuerpo.toStdString());
    // A success status is not enough: the caller receives this JSON as the stamped result, so
    // anything but an object is reported as a failure.
    if (!j || !j->is_object()) return falla(QStringLiteral("La respuesta del PAC no se entiende: no es JSON."));
    return Resultado{true, std::move(*j)};
  } catch (const std::runtime_error& e) {
    return falla(QString::fromUtf8(e.what()));
  } catch (const Json::exception& e) {
    return falla(QString::fromUtf8(e.what()));
  }
}

Descarga descargar_representacion(const QString& cfdi_id, const QString& formato, const QString& usuario,
                                  const QString& password, const Destino& destino, const QString& tipo) {
  const auto segmento = [](const QString& s) { return QString::fromLatin1(QUrl::toPercentEncoding(s)); };
  try {
    Llamada ll;
    // Each segment is percent-encoded so that a slash in a value cannot add a path level. The
    // three go in a single arg() call because encoded text contains sequences such as "%2F", which
    // a chained arg() could take for a placeholder.
    ll.ruta = QStringLiteral("/Cfdi/%1/%2/%3").arg(segmento(formato), segmento(tipo), segmento(cfdi_id));
    const Intento i = llamar(destino, ll, usuario, password);
    if (i.falla) return Descarga{false, {}, *i.falla};
    const http::Respuesta& r = i.respuesta;
    if (!r.exito()) return Descarga{false, {}, mensaje_de_error(r, password, usuario)};
    std::optional<QByteArray> doc = documento_de_respuesta(r.cuerpo);
    if (!doc)
      return Descarga{false, {}, QStringLiteral("El PAC mandó el documento %1 dañado (no es base64).").arg(formato)};
    return Descarga{true, std::move(*doc), {}};
  } catch (const std::runtime_error& e) {
    return Descarga{false, {}, QString::fromUtf8(e.what())};
  } catch (const Json::exception& e) {
    return Descarga{false, {}, QString::fromUtf8(e.what())};
  }
}

Prueba probar_credenciales(const QString& usuario, const QString& password, const Destino& destino) {
  try {
    Llamada ll;
    ll.ruta = QStringLiteral("/catalogs/FiscalRegimens");
    ll.espera_ms = ESPERA_PRUEBA_MS;
    const Intento i = llamar(destino, ll, usuario, password);
    if (i.falla) return Prueba{false, *i.falla};
    const http::Respuesta& r = i.respuesta;
    // Handled before the general failure so that rejected credentials give the fixed message,
    // whatever the PAC wrote in the body. Any other failing status shows the PAC's own text.
    if (r.estado == 401 || r.estado == 403) return Prueba{false, CREDENCIALES_INCORRECTAS};
    if (!r.exito()) return Prueba{false, mensaje_de_error(r, password, usuario)};
    return Prueba{true, CONEXION_EXITOSA};
  } catch (const std::runtime_error& e) {
    return Prueba{false, QString::fromUtf8(e.what())};
  } catch (const Json::exception& e) {
    return Prueba{false, QString::fromUtf8(e.what())};
  }
}

}  // namespace bruvela::cfdi
