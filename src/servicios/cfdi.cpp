/*
 * Turns a sale into the JSON of an invoice, sends it to the PAC over HTTP and turns what comes
 * back into result structs. conceptos_de_venta and pago_de_venta read the sale, construir_cfdi
 * builds the document from them, and timbrar_cfdi posts it. Stamping, downloading, searching and
 * the credentials test share one path: llamar makes the request, a transport failure ends there,
 * and mensaje_de_error words an HTTP error. Runtime and JSON exceptions inside those four
 * operations come back as failed results. No state is kept between calls apart from constant
 * tables.
 */
#include "servicios/cfdi.h"

#include <cmath>

#include <QStringList>
#include <QUrl>

#include "nucleo/database.h"
#include "nucleo/fila.h"
#include "nucleo/metodos_pago.h"
#include "nucleo/numeros.h"
#include "nucleo/registros.h"
#include "servicios/http.h"

namespace bruvela::cfdi {

namespace {

const QString ERROR_DESCONOCIDO = QStringLiteral("Error desconocido");
const QString SIN_CONEXION = QStringLiteral("No se pudo conectar con el PAC: %1");

// The result is UTF-8, which is what the JSON layer takes; accents in names and descriptions
// survive the trip.
std::string t(const QString& s) { return s.toStdString(); }

// Only null and empty fall back to the generic value. A text of spaces would pass, which is why
// conceptos_de_venta drops blank keys earlier.
QString o_generica(const std::optional<QString>& valor, const QString& generica) {
  return valor && !valor->isEmpty() ? *valor : generica;
}

// A JSON string comes out without its quotes; anything else is written as JSON, so the number 12
// gives 12 and an object gives its whole text.
QString texto_de(const Json& valor) {
  if (valor.is_string()) return QString::fromStdString(valor.get<std::string>());
  return QString::fromStdString(escribir_json(valor, FormatoJson{.solo_ascii = false}));
}

// Numbers and booleans never count as empty, not even 0 or false.
bool vacio(const Json& v) {
  if (v.is_null()) return true;
  if (v.is_string()) return v.get_ref<const std::string&>().empty();
  return (v.is_object() || v.is_array()) && v.empty();
}

// The empty check comes first because s[0] may not be used on an empty QString.
QString con_mayuscula(QString s) {
  if (!s.isEmpty()) s[0] = s[0].toUpper();
  return s;
}

bool mismos_centavos(double a, double b) { return std::fabs(a - b) < 0.001; }

// Un renglón cuyo `cobrado` (ya al centavo) trae el IVA dentro.
Json item(const Concepto& c, double cobrado) {
  // The tax is taken out of the price and then obtained by subtraction, so base and tax add up to
  // what was charged. At a rate of 0.16, 100.00 gives 86.21 and 13.79; rounding each on its own
  // could miss by a centavo.
  const double base = redondear_centavos(cobrado / (1 + IVA_TASA));
  const double iva = redondear_centavos(cobrado - base);
  const double unitario_lista = redondear_decimales(c.precio_unitario / (1 + IVA_TASA), 6);
  double unitario = unitario_lista;
  double importe_bruto = base;
  std::optional<double> descuento;
  if (c.cantidad > 0 && c.cantidad * c.precio_unitario > cobrado + TOLERANCIA_MONTO) {
    // Una promoción: el PAC exige cantidad × precio = importe, así que lo rebajado va como descuento.
    const double lista = redondear_centavos(c.cantidad * unitario_lista);
    // Three pieces at 116 charged as two: cobrado is 232, base 200 and the list amount 3 × 100 =
    // 300. The line goes out with Subtotal 300, Discount 100, tax 32 and Total 232.
    if (lista > base + TOLERANCIA_MONTO) {
      importe_bruto = lista;
      descuento = redondear_centavos(lista - base);
    }
  }
  // Half a unit at 116 charged at a minimum of 116: base is 100 but 0.5 × 100 is 50, so the unit
  // price becomes 100 / 0.5 = 200. A line with a discount skips this, since its list price already
  // matches its gross amount. The check on cantidad also prevents a division by zero.
  if (!descuento && c.cantidad > 0 && !mismos_centavos(redondear_centavos(c.cantidad * unitario), base)) {
    // Cobrado por otro precio que el de lista (un mínimo del servicio, el redondeo del total): el
    // precio es el que de veras se cobró.
    unitario = redondear_decimales(base / c.cantidad, 6);
  }

  Json impuesto = Json::object();
  impuesto["Name"] = "IVA";
  impuesto["Rate"] = "0.16";
  impuesto["Total"] = t(importe(iva));
  // The tax base is the amount after the discount, not importe_bruto: 200 and not 300 in the
  // promotion above.
  impuesto["Base"] = t(importe(base));
  impuesto["IsRetention"] = "false";
  impuesto["IsFederalTax"] = "true";

  const QString clave_unidad = o_generica(c.clave_unidad, CLAVE_UNIDAD_GENERICA);
  Json j = Json::object();
  j["Quantity"] = t(cantidad_en_texto(c.cantidad));
  j["ProductCode"] = t(o_generica(c.clave_prod_serv, CLAVE_PROD_SERV_GENERICA));
  j["UnitCode"] = t(clave_unidad);
  // The fallback name is looked up from the key actually sent, so a line without its own unit gets
  // a generic key and a name that agree.
  j["Unit"] = t(o_generica(c.unidad, nombre_unidad(clave_unidad)));
  j["Description"] = t(c.descripcion);
  j["IdentificationNumber"] = t(c.numero_identificacion.value_or(QString()));
  j["UnitPrice"] = t(precio_unitario(unitario));
  j["Subtotal"] = t(importe(importe_bruto));
  if (descuento) j["Discount"] = t(importe(*descuento));
  j["TaxObject"] = "02";
  j["Taxes"] = Json::array({impuesto});
  j["Total"] = t(importe(base + iva));
  return j;
}

// Lo cobrado en cada renglón, al centavo, con la diferencia contra el total asentada en el último
// que la aguanta (un renglón no puede quedar en cero o menos).
std::vector<double> cobrados(const std::vector<Concepto>& items, std::optional<double> total) {
  // The result has one amount per concept, in the same order; construir_cfdi pairs them by index.
  std::vector<double> c;
  c.reserve(items.size());
  double suma = 0;
  for (const Concepto& i : items) {
    c.push_back(redondear_centavos(i.subtotal));
    suma += c.back();
  }
  if (!total) return c;
  // Lines of 50.00 and 0.01 with a total of 49.50 leave a difference of -0.51. The last line
  // cannot take it, so the walk goes back to the first, which becomes 49.49.
  const double diferencia = redondear_centavos(*total - suma);
  if (mismos_centavos(diferencia, 0)) return c;
  for (auto it = c.rbegin(); it != c.rend(); ++it) {
    if (*it + diferencia > TOLERANCIA_MONTO) {
      *it = redondear_centavos(*it + diferencia);
      break;
    }
  }
  return c;
}

// The defaults describe a plain GET without a body; each operation changes only what differs.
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
  // Salió hacia el PAC y pudo llegar: una falla de aquí en adelante no dice si se hizo o no.
  bool pudo_llegar = false;
};

// Ningún texto que venga de fuera lleva la contraseña ni la autorización. Una contraseña de menos de
// cuatro letras no se busca: taparía pedazos de cualquier palabra.
QString sin_secretos(QString texto, const QString& password, const QString& autorizacion) {
  // The authorization goes first: if the password happened to appear inside it, replacing the
  // password earlier would alter the header text and it would no longer be found.
  texto.replace(autorizacion, QStringLiteral("****"));
  if (password.size() >= 4) texto.replace(password, QStringLiteral("****"));
  return texto;
}

Intento llamar(const Destino& destino, const Llamada& ll, const QString& usuario, const QString& password) {
  Intento i;
  // The address is checked before the credentials are put into a request, so nothing is sent to a
  // rejected one and pudo_llegar stays false.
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
  // A positive wait in the destination overrides the one of the operation, including the one set
  // by probar_credenciales.
  p.espera_ms = destino.espera_ms > 0 ? destino.espera_ms : ll.espera_ms;
  p.archivo_ca = destino.archivo_ca;
  i.respuesta = http::enviar(p);
  const http::Respuesta& r = i.respuesta;
  // Also true when a reply was received. Only a request that was not sent or found no connection
  // is known not to have reached the PAC; a cut halfway through counts as possible.
  i.pudo_llegar = !r.no_enviada && !r.sin_conexion;
  if (!r.transporte_ok) {
    QString m;
    if (r.no_enviada)
      m = r.error;
    else if (r.sin_conexion)
      m = SIN_CONEXION.arg(http::describir_falla(r));
    else
      m = con_mayuscula(http::describir_falla(r)) + QLatin1Char('.');
    // The transport's own text may quote parts of the request, so it is masked before leaving this
    // function.
    i.falla = sin_secretos(m, password, autorizacion);
  }
  return i;
}

// The password comes before the user here, the reverse of llamar. Both are QString, so a swapped
// call would compile and mask the wrong text.
QString mensaje_de_error(const http::Respuesta& r, const QString& password, const QString& usuario) {
  return sin_secretos(mensaje_del_pac(r.estado, r.cuerpo), password, http::autorizacion_basica(usuario, password));
}

// The message is stored under the same "error" key that Resultado::error() reads.
Resultado falla(const QString& mensaje) {
  Resultado r;
  r.respuesta["error"] = t(mensaje);
  return r;
}

}  // namespace

const std::vector<ClaveSat>& FORMAS_PAGO() {
  // Built on the first call, once even with several threads, so FORMA_POR_DEFINIR is read then and
  // not while globals are still being initialised.
  static const std::vector<ClaveSat> tabla{
      {QStringLiteral("01"), QStringLiteral("Efectivo")},
      {QStringLiteral("03"), QStringLiteral("Transferencia electrónica de fondos")},
      {QStringLiteral("04"), QStringLiteral("Tarjeta de crédito")},
      {QStringLiteral("28"), QStringLiteral("Tarjeta de débito")},
      {FORMA_POR_DEFINIR, QStringLiteral("Por definir")},
  };
  return tabla;
}

// Any method other than transfer or card, unknown ones included, ends in FORMA_PAGO_DEFAULT.
QString forma_pago_de(const QString& metodo_venta) {
  if (metodo_venta == METODO_TRANSFERENCIA) return QStringLiteral("03");
  if (metodo_venta == METODO_TARJETA) return QStringLiteral("04");
  return FORMA_PAGO_DEFAULT;
}

QString nombre_unidad(const QString& clave_unidad) {
  static const std::vector<ClaveSat> tabla{
      {QStringLiteral("H87"), QStringLiteral("Pieza")},
      {QStringLiteral("KGM"), QStringLiteral("Kilogramo")},
      {QStringLiteral("E48"), QStringLiteral("Unidad de servicio")},
      {QStringLiteral("ACT"), QStringLiteral("Actividad")},
      {QStringLiteral("GRM"), QStringLiteral("Gramo")},
      {QStringLiteral("LTR"), QStringLiteral("Litro")},
      {QStringLiteral("MLT"), QStringLiteral("Mililitro")},
      {QStringLiteral("MTR"), QStringLiteral("Metro")},
      {QStringLiteral("XBX"), QStringLiteral("Caja")},
      {QStringLiteral("XPK"), QStringLiteral("Paquete")},
      {QStringLiteral("XUN"), QStringLiteral("Unidad")},
  };
  // The search ignores outer spaces and case, so " kgm " finds Kilogramo. An unknown key is
  // returned exactly as it came.
  const auto e = buscar_clave_sat(tabla, clave_unidad.trimmed().toUpper());
  return e ? e->nombre : clave_unidad;
}

QString importe(double monto) { return formato_fijo(redondear_centavos(monto), 2); }

// Keeps up to six decimals but at least two: 8.620690 becomes 8.62069 and 100.000000 becomes
// 100.00.
QString precio_unitario(double precio) {
  QString s = formato_fijo(redondear_decimales(precio, 6), 6);
  const int punto = static_cast<int>(s.indexOf(QLatin1Char('.')));
  while (s.size() > punto + 3 && s.endsWith(QLatin1Char('0'))) s.chop(1);
  return s;
}

QString cantidad_en_texto(double cantidad) {
  const QString s = texto_real(cantidad);
  if (!s.contains(QLatin1Char('e'))) return s;
  // Sin notación científica: el PAC espera un decimal simple.
  QString f = formato_fijo(cantidad, 6);
  while (f.endsWith(QLatin1Char('0'))) f.chop(1);
  // The trimming of zeros stops at the point, so the zeros of the whole part stay: 100000.000000
  // is left as "100000." and this removes the point.
  if (f.endsWith(QLatin1Char('.'))) f.chop(1);
  return f;
}

Json construir_cfdi(const Emisor& emisor, const Receptor& receptor, const std::vector<Concepto>& items,
                    const QString& forma_pago, const QString& metodo_pago, const std::optional<QString>& serie,
                    const std::optional<QString>& folio, std::optional<double> total_cobrado) {
  Json r = Json::object();
  r["Name"] = t(receptor.nombre);
  r["CfdiUse"] = t(receptor.uso_cfdi);
  r["Rfc"] = t(receptor.rfc);
  r["FiscalRegime"] = t(receptor.regimen_fiscal);
  r["TaxZipCode"] = t(receptor.codigo_postal);

  Json renglones = Json::array();
  // The amounts are settled for all lines together before any is built, because a difference
  // against the total can land on any one of them.
  const std::vector<double> montos = cobrados(items, total_cobrado);
  for (std::size_t i = 0; i < items.size(); ++i) renglones.push_back(item(items[i], montos[i]));

  Json doc = Json::object();
  doc["Receiver"] = std::move(r);
  doc["CfdiType"] = "I";
  doc["ExpeditionPlace"] = t(emisor.codigo_postal);
  // Without a series or folio the member is still present, with a null value, rather than left
  // out.
  doc["Serie"] = serie ? Json(t(*serie)) : Json(nullptr);
  doc["Folio"] = folio ? Json(t(*folio)) : Json(nullptr);
  doc["PaymentForm"] = t(forma_pago);
  doc["PaymentMethod"] = t(metodo_pago);
  doc["Exportation"] = "01";
  doc["Items"] = std::move(renglones);
  return doc;
}

std::vector<Concepto> conceptos_de_venta(Database& db, const VentaConDetalle& venta) {
  const auto no_vacio = [](const Fila& f, const char* columna) -> std::optional<QString> {
    const QString c = QString::fromLatin1(columna);
    // The column is looked for before it is read, so a row without it simply yields no key.
    if (!f.contiene(c)) return std::nullopt;
    auto t = f.texto_opt(c);
    if (t && t->trimmed().isEmpty()) return std::nullopt;
    return t;
  };
  std::vector<Concepto> items;
  for (const Fila& d : venta.detalle) {
    Concepto c{.descripcion = d.texto(QStringLiteral("nombre_producto")),
               .cantidad = d.real(QStringLiteral("cantidad")),
               .precio_unitario = d.real(QStringLiteral("precio_unitario")),
               .subtotal = d.real(QStringLiteral("subtotal"))};
    // The tax keys belong to the product, reached through the variant. If any link is missing the
    // line is still invoiced, with empty keys that item() replaces by the generic ones.
    if (auto variante_id = d.entero_opt(QStringLiteral("variante_id"))) {
      if (auto v = db.obtener_variante(*variante_id)) {
        if (auto producto_id = v->entero_opt(QStringLiteral("producto_id"))) {
          if (auto p = db.obtener_producto(*producto_id)) {
            c.clave_prod_serv = no_vacio(*p, "clave_prod_serv");
            c.clave_unidad = no_vacio(*p, "clave_unidad");
          }
        }
      }
    }
    items.push_back(std::move(c));
  }
  return items;
}

PagoDeFactura pago_de_venta(const Fila& venta) {
  // A missing column or a null balance counts as nothing owed. With 50 pending the sale goes as
  // FORMA_POR_DEFINIR and METODO_PPD, whatever method it was recorded with.
  const auto saldo = venta.contiene(QStringLiteral("saldo_pendiente"))
                         ? venta.real_opt(QStringLiteral("saldo_pendiente"))
                         : std::optional<double>();
  if (saldo && *saldo > TOLERANCIA_MONTO) return {FORMA_POR_DEFINIR, METODO_PPD};
  return {forma_pago_de(venta.texto(QStringLiteral("metodo_pago"))), METODO_PUE};
}

Destino destino_de_config(const Database& db, bool sandbox) {
  const QString clave = sandbox ? CLAVE_URL_FACTURAMA_SANDBOX : CLAVE_URL_FACTURAMA_PRODUCCION;
  QString base = db.get_config(clave).trimmed();
  while (base.endsWith(QLatin1Char('/'))) base.chop(1);
  Destino d;
  // The routes start with a slash, so the final ones were cut from the base to avoid doubling
  // them. A setting made only of spaces or slashes ends up empty and takes the built-in address.
  // Whether the address is acceptable is decided later, in llamar.
  d.url_base = base.isEmpty() ? (sandbox ? URL_SANDBOX : URL_PRODUCCION) : base;
  return d;
}

QString Resultado::error() const {
  auto e = respuesta.find("error");
  // Meant for failed results: a successful reply normally has no such member and would also give
  // the unknown-error text.
  if (e == respuesta.end() || vacio(*e)) return ERROR_DESCONOCIDO;
  return texto_de(*e);
}

QString mensaje_del_pac(long estado, const QByteArray& cuerpo) {
  const std::optional<Json> j = leer_json(cuerpo.toStdString());
  // A body that is not a JSON object, such as an HTML error page, is not shown; only the status
  // is.
  if (!j || !j->is_object()) return QStringLiteral("Error HTTP %1").arg(estado);
  QStringList renglones;
  auto m = j->find("Message");
  if (m != j->end() && !vacio(*m)) renglones << texto_de(*m);
  auto ms = j->find("ModelState");
  if (ms != j->end() && !vacio(*ms)) {
    // Cada campo con su motivo, para que el dueño sepa qué corregir.
    const auto motivos = [](const Json& v) {
      // {"Message": "X", "ModelState": {"Rfc": ["a", "b"]}} produces two lines, "X" and "Rfc: a;
      // b".
      if (!v.is_array()) return texto_de(v);
      QStringList l;
      for (const Json& x : v)
        if (!vacio(x)) l << texto_de(x);
      return l.join(QStringLiteral("; "));
    };
    if (ms->is_object()) {
      for (const auto& [campo, v] : ms->items()) {
        const QString motivo = motivos(v);
        if (campo.empty())
          renglones << motivo;
        else
          renglones << QStringLiteral("%1: %2").arg(QString::fromStdString(campo), motivo);
      }
    } else {
      renglones << motivos(*ms);
    }
  }
  // An object with neither member filled in is returned raw, so that the PAC's explanation is not
  // lost.
  if (renglones.isEmpty()) return QString::fromUtf8(cuerpo);
  return renglones.join(QLatin1Char('\n'));
}

std::optional<QByteArray> documento_de_respuesta(const QByteArray& cuerpo) {
  const std::optional<Json> j = leer_json(cuerpo.toStdString());
  // A body that is not the JSON envelope is taken to be the document itself and passes untouched;
  // nullopt is kept for an envelope whose Content does not decode.
  if (!j || !j->is_object()) return cuerpo;
  auto c = j->find("Content");
  if (c == j->end() || !c->is_string()) return cuerpo;
  // By default Qt skips invalid base64 characters and returns whatever is left; with the abort
  // flag a damaged document is reported instead of being saved.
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
    if (i.falla) {
      Resultado f = falla(*i.falla);
      // An uncertain failure means the invoice may already exist at the PAC. An HTTP error reply,
      // below, is a definite refusal and leaves the mark unset.
      f.incierto = i.pudo_llegar;
      return f;
    }
    const http::Respuesta& r = i.respuesta;
    if (!r.exito()) return falla(mensaje_de_error(r, password, usuario));
    std::optional<Json> j = leer_json(r.cuerpo.toStdString());
    if (!j || !j->is_object()) {
      Resultado f = falla(QStringLiteral("La respuesta del PAC no se entiende: no es JSON."));
      // The status was a success, so the invoice may have been stamped even though its data cannot
      // be read.
      f.incierto = true;
      return f;
    }
    return Resultado{true, std::move(*j)};
  } catch (const std::runtime_error& e) {
    return falla(QString::fromUtf8(e.what()));
  } catch (const Json::exception& e) {
    // Needs its own handler: the JSON library's exceptions do not derive from std::runtime_error.
    return falla(QString::fromUtf8(e.what()));
  }
}

Descarga descargar_representacion(const QString& cfdi_id, const QString& formato, const QString& usuario,
                                  const QString& password, const Destino& destino, const QString& tipo) {
  // Slashes are encoded too, so an identifier cannot add segments to the path.
  const auto segmento = [](const QString& s) { return QString::fromLatin1(QUrl::toPercentEncoding(s)); };
  try {
    Llamada ll;
    // The three values go in a single arg() call because encoded text contains sequences like %20,
    // which chained calls could take for placeholders. The path order is format, type, identifier,
    // unlike the parameters.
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

Busqueda buscar_cfdi(const QString& folio, const QString& rfc, double total, const QString& usuario,
                     const QString& password, const Destino& destino) {
  // Reads a member as trimmed text whether it came as a string or a number; missing and null give
  // an empty text.
  const auto texto = [](const Json& o, const char* miembro) {
    auto it = o.find(miembro);
    if (it == o.end() || it->is_null()) return QString();
    return texto_de(*it).trimmed();
  };
  try {
    std::vector<std::pair<QString, QString>> consulta{{QStringLiteral("type"), QStringLiteral("issued")},
                                                      {QStringLiteral("folioStart"), folio},
                                                      {QStringLiteral("folioEnd"), folio},
                                                      {QStringLiteral("rfc"), rfc},
                                                      {QStringLiteral("status"), QStringLiteral("active")}};
    Llamada ll;
    ll.ruta = QStringLiteral("/Cfdi?") + QString::fromLatin1(http::codificar_formulario(consulta));
    const Intento i = llamar(destino, ll, usuario, password);
    if (i.falla) return Busqueda{false, std::nullopt, *i.falla};
    const http::Respuesta& r = i.respuesta;
    if (!r.exito()) return Busqueda{false, std::nullopt, mensaje_de_error(r, password, usuario)};
    const std::optional<Json> j = leer_json(r.cuerpo.toStdString());
    if (!j || !j->is_array())
      return Busqueda{false, std::nullopt, QStringLiteral("La respuesta del PAC no se entiende: no es una lista.")};
    for (const Json& c : *j) {
      // An entry without an Id is passed over even if the rest matches.
      if (!c.is_object() || texto(c, "Id").isEmpty()) continue;
      // El PAC filtra por folio y RFC; se vuelve a mirar aquí, y el total, para no tomar una ajena.
      if (texto(c, "Folio") != folio || texto(c, "Rfc").compare(rfc, Qt::CaseInsensitive) != 0) continue;
      // A total rules out an entry only when it can be read and differs; a missing or unreadable
      // one leaves the decision to folio and RFC.
      if (const auto t = leer_real(texto(c, "Total")); t && !montos_iguales(*t, total)) continue;
      return Busqueda{true, c, {}};
    }
    // The search worked and found nothing, which callers must tell apart from a search that
    // failed: the flag is true here and false there.
    return Busqueda{true, std::nullopt, {}};
  } catch (const std::runtime_error& e) {
    return Busqueda{false, std::nullopt, QString::fromUtf8(e.what())};
  } catch (const Json::exception& e) {
    return Busqueda{false, std::nullopt, QString::fromUtf8(e.what())};
  }
}

Prueba probar_credenciales(const QString& usuario, const QString& password, const Destino& destino) {
  try {
    Llamada ll;
    // Reading a catalogue needs the credentials but creates nothing at the PAC.
    ll.ruta = QStringLiteral("/catalogs/FiscalRegimens");
    ll.espera_ms = ESPERA_PRUEBA_MS;
    const Intento i = llamar(destino, ll, usuario, password);
    if (i.falla) return Prueba{false, *i.falla};
    const http::Respuesta& r = i.respuesta;
    // Checked before the general error so that a rejected login gets its own fixed message instead
    // of the PAC's text.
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
