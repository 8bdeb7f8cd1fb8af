// El documento de la factura contra casos dorados (una carpeta por caso: entrada y documento
// esperado), los mensajes de error del PAC y el cliente contra un PAC falso en 127.0.0.1.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "certificado_prueba.h"
#include "nucleo/database.h"
#include "proveedor_falso.h"
#include "servicios/cfdi.h"
#include "servicios/http.h"
#include "soporte/base_temporal.h"

using namespace bruvela;
using pruebas::ProveedorFalso;

namespace {

// Checks how invoice documents are built and sent, comparing them with expected texts and driving
// the client over real local HTTP. The document tests turn an input into a cfdi::Concepto, pass it
// through construir_cfdi and read the resulting JSON back. The client tests script an answer with
// contestar, call one cfdi function against that server, and then look at both the result and the
// request the server recorded. That order matters, because ultima and cuantas describe what has
// already arrived. These two credentials are shared by the client tests, and the non-ASCII letter
// in the second makes its encoding part of what is checked.
const QString USUARIO = QStringLiteral("lavanderia@ejemplo.mx");
const QString PASSWORD = QStringLiteral("contraseña-Secreta9");

// Reports problems with non-fatal checks because it returns a value, and GoogleTest's ASSERT
// macros only work in functions returning void. On a file that won't open or parse, the test is
// already marked as failed and the caller receives an empty object.
Json leer(const QString& ruta) {
  QFile f(ruta);
  if (!f.open(QIODevice::ReadOnly)) {
    ADD_FAILURE() << "no se abre " << ruta.toStdString();
    return Json::object();
  }
  auto j = leer_json(f.readAll().toStdString());
  EXPECT_TRUE(j.has_value()) << ruta.toStdString();
  return j.value_or(Json::object());
}

// An absent member, a null and a non-string value all come back as nullopt, so a number written
// where text belongs is treated as missing rather than converted.
std::optional<QString> opcional(const Json& j, const char* campo) {
  auto it = j.find(campo);
  if (it == j.end() || !it->is_string()) return std::nullopt;
  return QString::fromStdString(it->get<std::string>());
}

// Use this where absent and empty mean the same; where construir_cfdi must see that a value is
// missing, use opcional.
QString texto(const Json& j, const char* campo) { return opcional(j, campo).value_or(QString()); }

// Translates one entrada.json into the arguments of construir_cfdi. The input is const, so
// indexing can't create members: receptor, items and emisor have to be present in the file.
Json documento_de(const Json& entrada) {
  const Json& r = entrada["receptor"];
  cfdi::Receptor receptor{texto(r, "rfc"), texto(r, "nombre"), texto(r, "uso_cfdi"), texto(r, "regimen_fiscal"),
                          texto(r, "codigo_postal")};
  // The optional texts of an item stay nullopt when the file omits them, which leaves the choice
  // of key and unit name to construir_cfdi instead of handing it empty strings.
  std::vector<cfdi::Concepto> items;
  for (const Json& i : entrada["items"])
    items.push_back(cfdi::Concepto{.descripcion = texto(i, "descripcion"),
                                   .cantidad = i["cantidad"].get<double>(),
                                   .precio_unitario = i["precio_unitario"].get<double>(),
                                   .subtotal = i["subtotal"].get<double>(),
                                   .clave_prod_serv = opcional(i, "clave_prod_serv"),
                                   .clave_unidad = opcional(i, "clave_unidad"),
                                   .unidad = opcional(i, "unidad"),
                                   .numero_identificacion = opcional(i, "numero_identificacion")});
  // Payment form and method get their defaults here, while serie, folio and total are passed on as
  // missing. Without a total the document has only the item subtotals to go by.
  return cfdi::construir_cfdi(
      cfdi::Emisor{texto(entrada["emisor"], "codigo_postal")}, receptor, items,
      opcional(entrada, "forma_pago").value_or(cfdi::FORMA_PAGO_DEFAULT),
      opcional(entrada, "metodo_pago").value_or(cfdi::METODO_PAGO_DEFAULT), opcional(entrada, "serie"),
      opcional(entrada, "folio"),
      entrada.contains("total") ? std::optional<double>(entrada["total"].get<double>()) : std::nullopt);
}

// Leaves the product key, unit key and unit name unset, so tests built on it exercise the defaults
// unless they fill those fields in afterwards.
cfdi::Concepto renglon(double cantidad, double precio, double subtotal) {
  return cfdi::Concepto{
      .descripcion = QStringLiteral("x"), .cantidad = cantidad, .precio_unitario = precio, .subtotal = subtotal};
}

// Returns by value on purpose: the element belongs to a temporary document that dies with this
// statement, so a reference to it would dangle.
Json un_item(const cfdi::Concepto& c) { return cfdi::construir_cfdi({QStringLiteral("64000")}, {}, {c})["Items"][0]; }

// The base address comes from the running server, so it carries the port and the scheme that
// server uses. Tests about slow answers pass a short espera_ms.
cfdi::Destino destino_de(ProveedorFalso& p, int espera_ms = 0) {
  return cfdi::Destino{.url_base = QString::fromStdString(p.servidor().url("")), .espera_ms = espera_ms};
}

// Includes bytes that are not valid UTF-8, so a download that passed through a text conversion
// would come out changed. It has no zero byte, which lets a QByteArray be built from the bare
// pointer.
const char* PDF = "%PDF-1.4\n%\xe2\xe3\xcf\xd3\n1 0 obj\n<<>>\nendobj\n%%EOF\n";
// The literal is split before the last letter of the name because a hexadecimal escape takes in
// every hex digit that follows, and that letter is one.
const char* XML =
    "<?xml version=\"1.0\" encoding=\"utf-8\"?><cfdi:Comprobante Version=\"4.0\" Nombre=\"Mar\xc3\xad"
    "a\"/>";

}  // namespace

// Cada carpeta de casos_cfdi: el documento que sale de entrada.json es esperado.json, con sus
// miembros en el mismo orden y los mismos tipos (textos, no números; null donde no hay serie).
TEST(CfdiDocumento, CasosDorados) {
  const QDir raiz(pruebas::raiz_fuentes() + QStringLiteral("/tests/servicios/casos_cfdi"));
  const QStringList casos = raiz.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
  // Naming the folders keeps the loop from passing with nothing to compare when the path is wrong
  // or a case is lost. A new case folder has to be added here too, in name order.
  EXPECT_EQ(casos, (QStringList{"cliente_con_datos", "promocion_2x1", "publico_general"}));
  for (const QString& caso : casos) {
    SCOPED_TRACE(caso.toStdString());
    const Json doc = documento_de(leer(raiz.filePath(caso + "/entrada.json")));
    const Json esperado = leer(raiz.filePath(caso + "/esperado.json"));
    // Comparing the dumped text makes member order count, as well as the difference between 3 and
    // "3".
    EXPECT_EQ(doc.dump(2), esperado.dump(2));
  }
}

// Cantidad × precio contra lo cobrado, con el IVA dentro de lo cobrado: igual (hasta medio centavo)
// va sin descuento; cobrado por menos, con el importe de lista y el descuento; cobrado por más (un
// mínimo), con el precio cobrado. Siempre base + IVA = lo cobrado.
TEST(CfdiDocumento, RenglonesConYSinDescuento) {
  // The amounts are kept as text because the document carries them as text, so the number of
  // decimals is checked along with the value.
  struct Caso {
    const char* nombre;
    cfdi::Concepto c;
    const char* cantidad;
    const char* precio;
    const char* subtotal;
    const char* descuento;  // nullptr: sin el miembro
    const char* base;
    const char* iva;
    const char* total;
  };
  // In "2x1", 2 × 50 is 100 at list price but 50 was charged. Without tax that is 86.21 and 43.10,
  // so the discount is 43.11. In "minimo", 2.5 × 20 is 50 but 60 was charged, so the price is
  // recomputed as 51.72 / 2.5 = 20.688. In "medio centavo", the difference is 0.0047 and there is
  // no discount, yet 0.3349 / 1.16 × 3 would round to 0.87, so the price becomes 0.86 / 3 =
  // 0.286667.
  const Caso casos[] = {
      {"kilos", renglon(3.5, 20, 70), "3.5", "17.241379", "60.34", nullptr, "60.34", "9.66", "70.00"},
      {"precio con seis decimales", renglon(3, 33.333333, 100), "3", "28.735632", "86.21", nullptr, "86.21", "13.79",
       "100.00"},
      {"un centavo de diferencia", renglon(1, 10.01, 10), "1", "8.62931", "8.63", "0.01", "8.62", "1.38", "10.00"},
      {"medio centavo no cuenta", renglon(3, 0.3349, 1.00), "3", "0.286667", "0.86", nullptr, "0.86", "0.14", "1.00"},
      {"minimo del servicio", renglon(2.5, 20, 60), "2.5", "20.688", "51.72", nullptr, "51.72", "8.28", "60.00"},
      {"2x1", renglon(2, 50, 50), "2", "43.103448", "86.21", "43.11", "43.10", "6.90", "50.00"},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    const Json i = un_item(c.c);
    EXPECT_EQ(i["Quantity"], c.cantidad);
    EXPECT_EQ(i["UnitPrice"], c.precio);
    EXPECT_EQ(i["Subtotal"], c.subtotal);
    // Reading with a fallback turns a missing Discount into a plain mismatch against the expected
    // text.
    if (c.descuento)
      EXPECT_EQ(i.value("Discount", ""), c.descuento);
    else
      EXPECT_FALSE(i.contains("Discount"));
    EXPECT_EQ(i["Taxes"][0]["Base"], c.base);
    // The tax is what remains of the charged amount after the base, not the base times the rate.
    // For 70.00 the base is 60.34 and 16 % of it would round to 9.65, leaving the line one cent
    // short; the expected 9.66 closes it.
    EXPECT_EQ(i["Taxes"][0]["Total"], c.iva);
    EXPECT_EQ(i["Total"], c.total);
  }
  // Los textos de montos: centavos con empates al par, precio de dos a seis decimales.
  EXPECT_EQ(cfdi::importe(0.125), "0.12");
  // Together with 0.125 this shows the tie rule: both values are exact in binary, so they are true
  // ties, and each goes to the even cent, 0.12 down and 0.38 up.
  EXPECT_EQ(cfdi::importe(0.375), "0.38");
  EXPECT_EQ(cfdi::importe(0.1 + 0.2), "0.30");
  // At least two decimals are written even when one would do, and the next check shows the seventh
  // decimal being rounded away.
  EXPECT_EQ(cfdi::precio_unitario(12.5), "12.50");
  EXPECT_EQ(cfdi::precio_unitario(0.1234564), "0.123456");
  // Very small quantities must stay in plain decimal notation; a general-purpose number format
  // would switch to an exponent here.
  EXPECT_EQ(cfdi::cantidad_en_texto(0.00001), "0.00001");
}

// The message is picked in steps. A body that isn't a UTF-8 JSON object gives just the HTTP
// status. Otherwise Message and the ModelState reasons are joined by line breaks, skipping
// whatever is empty, and if nothing remains the body itself is shown.
TEST(CfdiErrores, MensajeDelPac) {
  struct Caso {
    const char* nombre;
    long estado;
    QByteArray cuerpo;
    QString esperado;
  };
  // Several reasons for one field are joined with "; ", and a field with an empty name contributes
  // its reason without a prefix. ModelState may also be plain text. The status number appears only
  // when the body can't be used.
  const Caso casos[] = {
      {"Message solo", 400, R"({"Message": "El RFC del receptor no existe"})", "El RFC del receptor no existe"},
      {"Message y cada campo con su motivo", 400,
       R"({"Message": "La solicitud no es válida.", "ModelState": {"Receiver.Rfc": ["El RFC no es válido",
          "Falta el RFC"], "Items[0].UnitPrice": ["No coincide con el importe"], "": ["Revisa el documento"]}})",
       "La solicitud no es válida.\nReceiver.Rfc: El RFC no es válido; Falta el RFC\nItems[0].UnitPrice: No coincide "
       "con el importe\nRevisa el documento"},
      {"Message vacío: los campos", 400, R"({"Message": "", "ModelState": {"Receiver.Rfc": ["El RFC no es válido"]}})",
       "Receiver.Rfc: El RFC no es válido"},
      {"ModelState en texto", 400, R"({"Message": null, "ModelState": "Código postal inválido"})",
       "Código postal inválido"},
      {"ni uno ni otro: el cuerpo", 500, R"({"Message": "", "ModelState": {}, "Detalle": 3})",
       R"({"Message": "", "ModelState": {}, "Detalle": 3})"},
      {"no es JSON", 502, "<html>Bad Gateway</html>", "Error HTTP 502"},
      {"lista JSON", 400, R"(["uno"])", "Error HTTP 400"},
      {"vacío", 401, "", "Error HTTP 401"},
      {"no es UTF-8", 400,
       "{\"Message\": \"Ca\xf1"
       "ada\"}",
       "Error HTTP 400"},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    EXPECT_EQ(cfdi::mensaje_del_pac(c.estado, c.cuerpo), c.esperado);
  }
}

// Follows a successful stamping from both ends: the parsed answer reaches the caller, and the
// recorded request has the expected method, path, headers and body.
TEST(CfdiCliente, TimbrarMandaElDocumentoConAutorizacionBasica) {
  ProveedorFalso pac;
  pac.contestar(201, R"({"Id": "cfdi-77", "Folio": "12", "Complement": {"TaxStamp": {"Uuid": "AAAA-1"}}})");
  const Json doc = documento_de(
      leer(pruebas::raiz_fuentes() + QStringLiteral("/tests/servicios/casos_cfdi/cliente_con_datos/entrada.json")));
  const cfdi::Resultado r = cfdi::timbrar_cfdi(doc, USUARIO, PASSWORD, destino_de(pac));
  ASSERT_TRUE(r.ok) << r.error().toStdString();
  EXPECT_EQ(r.respuesta["Id"], "cfdi-77");
  const auto p = pac.ultima();
  EXPECT_EQ(p.metodo, "POST");
  EXPECT_EQ(p.ruta, "/3/cfdis");
  EXPECT_EQ(p.cabecera("Content-Type"), "application/json");
  // The credentials are joined and converted to UTF-8 before Base64. With a non-ASCII letter in
  // them, another encoding would produce a different header.
  EXPECT_EQ(QByteArray::fromStdString(p.cabecera("Authorization")),
            "Basic " + (USUARIO + ":" + PASSWORD).toUtf8().toBase64());
  // UTF-8 tal cual, y el mismo documento.
  EXPECT_NE(p.cuerpo.find("MARÍA GÓMEZ ALVARADO"), std::string::npos);
  // Parsing treats raw and escaped letters alike, so this proves the content is equal while the
  // text search above proves the letters travel unescaped. An unparsable body becomes null and
  // fails the comparison.
  EXPECT_EQ(leer_json(p.cuerpo).value_or(Json()), doc);
}

TEST(CfdiCliente, FallasDelTimbrado) {
  struct Caso {
    const char* nombre;
    int estado;
    std::string cuerpo;
    QString error;
    // True when the document may have been stamped although no usable answer came back. The rows
    // that don't set it expect a definite refusal.
    bool incierto = false;
  };
  const Caso casos[] = {
      {"Message", 400, R"({"Message": "La solicitud no es válida."})", "La solicitud no es válida."},
      {"ModelState", 400,
       R"({"Message": "La solicitud no es válida.", "ModelState": {"Items[0].UnitPrice": ["No coincide"]}})",
       "La solicitud no es válida.\nItems[0].UnitPrice: No coincide"},
      {"cuerpo sin JSON", 500, "Internal Server Error", "Error HTTP 500"},
      {"éxito que no es JSON: pudo timbrarse", 200, "ok", "La respuesta del PAC no se entiende: no es JSON.", true},
  };
  ProveedorFalso pac;
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    pac.contestar(c.estado, c.cuerpo);
    const cfdi::Resultado r = cfdi::timbrar_cfdi(Json::object(), USUARIO, PASSWORD, destino_de(pac));
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.error(), c.error);
    // An error status counts as a definite failure, even a 500 with an unreadable body. A 200 that
    // can't be parsed is different: the PAC accepted the request, so the stamp may exist.
    EXPECT_EQ(r.incierto, c.incierto);
  }
}

// Sin respuesta que leer tras mandar la solicitud, el timbre queda en duda; sin haber llegado, no.
TEST(CfdiCliente, TimbreEnDuda) {
  ProveedorFalso lento;
  // The server takes 1500 ms and the client waits 300 ms, so the request has been delivered by the
  // time the client gives up.
  lento.contestar(201, R"({"Id": "cfdi-1"})", "application/json", 1500);
  auto r = cfdi::timbrar_cfdi(Json::object(), USUARIO, PASSWORD, destino_de(lento, 300));
  EXPECT_FALSE(r.ok);
  EXPECT_TRUE(r.incierto);
  // Exactly one request: repeating it automatically after a timeout could stamp the same invoice
  // twice.
  EXPECT_EQ(lento.cuantas(), 1u);

  // The address is copied out before the server is destroyed at the end of the block, which leaves
  // a well-formed local address where nothing listens.
  QString cerrado;
  {
    pruebas::ServidorHttp s([](const pruebas::ServidorHttp::Peticion&) { return pruebas::ServidorHttp::Respuesta{}; });
    cerrado = QString::fromStdString(s.url(""));
  }
  r = cfdi::timbrar_cfdi(Json::object(), USUARIO, PASSWORD, cfdi::Destino{.url_base = cerrado});
  EXPECT_FALSE(r.incierto);
  // Refused for its address: plain HTTP is accepted for the local test server but not towards
  // another host. Nothing was sent, so there is no doubt about the stamp.
  r = cfdi::timbrar_cfdi(Json::object(), USUARIO, PASSWORD, cfdi::Destino{.url_base = "http://pac.ejemplo.mx"});
  EXPECT_FALSE(r.incierto);
}

// The server's list is not taken at face value. The client compares folio, RFC and total again
// before accepting an entry, so an invoice that merely resembles the one sought isn't mistaken for
// it.
TEST(CfdiCliente, BuscarPorFolioYRfc) {
  ProveedorFalso pac;
  struct Caso {
    const char* nombre;
    std::string lista;
    std::optional<std::string> id;  // el que se toma
  };
  // The total may arrive as a number or as text, and the RFC in either case. Folio "420" doesn't
  // match "42", so the comparison is of the whole folio and not its beginning.
  const Caso casos[] = {
      {"la suya", R"([{"Id": "a1", "Folio": "42", "Rfc": "XAXX010101000", "Total": 180.0, "Uuid": "U-1"}])", "a1"},
      {"total en texto y RFC en minúsculas",
       R"([{"Id": "a2", "Folio": "42", "Rfc": "xaxx010101000", "Total": "180.00"}])", "a2"},
      {"otra con el mismo folio pero otro total",
       R"([{"Id": "b", "Folio": "42", "Rfc": "XAXX010101000", "Total": 99}])", std::nullopt},
      {"otro folio", R"([{"Id": "c", "Folio": "420", "Rfc": "XAXX010101000", "Total": 180}])", std::nullopt},
      {"ninguna", "[]", std::nullopt},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    pac.contestar(200, c.lista);
    const cfdi::Busqueda b = cfdi::buscar_cfdi("42", "XAXX010101000", 180, USUARIO, PASSWORD, destino_de(pac));
    // ok means the search was answered, and an empty cfdi means nothing matched. Both can be true
    // together, unlike the failed search at the end of this test.
    ASSERT_TRUE(b.ok) << b.error.toStdString();
    EXPECT_EQ(b.cfdi.has_value(), c.id.has_value());
    if (b.cfdi && c.id) EXPECT_EQ((*b.cfdi)["Id"], *c.id);
  }
  const auto p = pac.ultima();
  EXPECT_EQ(p.metodo, "GET");
  // The folio is sent as both ends of the range to ask for a single number, and the status filter
  // restricts the search to active invoices.
  EXPECT_EQ(p.ruta, "/Cfdi?type=issued&folioStart=42&folioEnd=42&rfc=XAXX010101000&status=active");
  EXPECT_EQ(QByteArray::fromStdString(p.cabecera("Authorization")),
            "Basic " + (USUARIO + ":" + PASSWORD).toUtf8().toBase64());

  pac.contestar(500, R"({"Message": "Servicio en mantenimiento"})");
  const cfdi::Busqueda b = cfdi::buscar_cfdi("42", "XAXX010101000", 180, USUARIO, PASSWORD, destino_de(pac));
  EXPECT_FALSE(b.ok);
  EXPECT_EQ(b.error, "Servicio en mantenimiento");
}

// La unidad lleva el nombre del SAT de su clave, salvo que el renglón traiga la suya.
TEST(CfdiDocumento, NombreDeLaUnidad) {
  struct Caso {
    std::optional<QString> clave, unidad;
    const char* esperado;
  };
  // With neither key nor name the unit falls back to "Pieza". A key without a known name is used
  // as the name itself, as "ZZZ" shows.
  const Caso casos[] = {
      {QStringLiteral("KGM"), std::nullopt, "Kilogramo"},
      {QStringLiteral("H87"), std::nullopt, "Pieza"},
      {QStringLiteral("E48"), std::nullopt, "Unidad de servicio"},
      {std::nullopt, std::nullopt, "Pieza"},
      {QStringLiteral("ZZZ"), std::nullopt, "ZZZ"},
      {QStringLiteral("E48"), QStringLiteral("Servicio"), "Servicio"},
  };
  for (const Caso& c : casos) {
    cfdi::Concepto k = renglon(1, 10, 10);
    k.clave_unidad = c.clave;
    k.unidad = c.unidad;
    EXPECT_EQ(un_item(k)["Unit"], c.esperado) << c.clave.value_or("-").toStdString();
  }
}

// Un servidor que no escucha, una dirección sin TLS hacia fuera, uno que no termina de contestar y
// uno que repite la contraseña: ningún mensaje la lleva.
TEST(CfdiCliente, TransporteYSecretos) {
  QString cerrado;
  {
    pruebas::ServidorHttp s([](const pruebas::ServidorHttp::Peticion&) { return pruebas::ServidorHttp::Respuesta{}; });
    cerrado = QString::fromStdString(s.url(""));
  }
  auto r = cfdi::timbrar_cfdi(Json::object(), USUARIO, PASSWORD, cfdi::Destino{.url_base = cerrado});
  EXPECT_FALSE(r.ok);
  // Only the beginning is compared, leaving room for further detail after the reason.
  EXPECT_TRUE(r.error().startsWith("No se pudo conectar con el PAC: el servidor 127.0.0.1 no aceptó la conexión"))
      << r.error().toStdString();

  r = cfdi::timbrar_cfdi(Json::object(), USUARIO, PASSWORD, cfdi::Destino{.url_base = "http://pac.ejemplo.mx"});
  EXPECT_EQ(r.error(),
            "La dirección del PAC no es válida o no es segura (debe empezar con https://): "
            "http://pac.ejemplo.mx");

  ProveedorFalso lento;
  lento.contestar(200, "{}", "application/json", 1500);
  const auto d = cfdi::descargar_representacion("x", "pdf", USUARIO, PASSWORD, destino_de(lento, 300));
  EXPECT_FALSE(d.ok);
  EXPECT_EQ(d.error, "El servidor 127.0.0.1 no terminó de contestar a tiempo.");

  // This server repeats the credentials in its error text. The client has to replace the password
  // with asterisks before the message reaches the caller; the user name stays.
  ProveedorFalso eco;
  eco.contestar(400, R"({"Message": "Usuario lavanderia@ejemplo.mx con clave contraseña-Secreta9 no autorizado"})");
  r = cfdi::timbrar_cfdi(Json::object(), USUARIO, PASSWORD, destino_de(eco));
  EXPECT_EQ(r.error(), "Usuario lavanderia@ejemplo.mx con clave **** no autorizado");
  // The connection test builds its message by its own route, so it is checked separately.
  const auto p = cfdi::probar_credenciales(USUARIO, PASSWORD, destino_de(eco));
  EXPECT_FALSE(p.mensaje.contains(PASSWORD));
}

// The content is recognised from the body, not from the format asked for: the loop requests "pdf"
// even for the XML rows. A JSON body without Content is returned byte for byte.
TEST(CfdiCliente, DescargaEnvueltaOCruda) {
  struct Caso {
    const char* nombre;
    std::string cuerpo;
    std::string tipo;
    QByteArray esperado;
  };
  const QByteArray pdf(PDF);
  const QByteArray xml(XML);
  const Caso casos[] = {
      {"PDF envuelto",
       R"({"ContentEncoding": "base64", "ContentType": "pdf", "Content": ")" + pdf.toBase64().toStdString() + R"("})",
       "application/json", pdf},
      {"XML envuelto", R"({"ContentType": "xml", "Content": ")" + xml.toBase64().toStdString() + R"("})",
       "application/json", xml},
      {"PDF crudo", pdf.toStdString(), "application/pdf", pdf},
      {"XML crudo", xml.toStdString(), "application/xml", xml},
      {"JSON sin Content", R"({"otra": 1})", "application/json", R"({"otra": 1})"},
  };
  ProveedorFalso pac;
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    pac.contestar(200, c.cuerpo, c.tipo);
    // The slash in the id is deliberate. Unencoded, it would add a path segment and ask for
    // something else, which the recorded path below checks.
    const auto d = cfdi::descargar_representacion("id/77", "pdf", USUARIO, PASSWORD, destino_de(pac));
    ASSERT_TRUE(d.ok) << d.error.toStdString();
    EXPECT_EQ(d.contenido, c.esperado);
  }
  const auto p = pac.ultima();
  EXPECT_EQ(p.metodo, "GET");
  EXPECT_EQ(p.ruta, "/Cfdi/pdf/issued/id%2F77");  // el id del PAC no cambia la ruta
  EXPECT_EQ(QByteArray::fromStdString(p.cabecera("Authorization")),
            "Basic " + (USUARIO + ":" + PASSWORD).toUtf8().toBase64());

  // A 200 isn't enough: when Content can't be decoded the download fails and the message names the
  // requested format.
  pac.contestar(200, R"({"Content": "no es base64 ***"})");
  auto d = cfdi::descargar_representacion("7", "xml", USUARIO, PASSWORD, destino_de(pac));
  EXPECT_FALSE(d.ok);
  EXPECT_EQ(d.error, "El PAC mandó el documento xml dañado (no es base64).");
  pac.contestar(404, R"({"Message": "No se encontró el CFDI"})");
  d = cfdi::descargar_representacion("7", "xml", USUARIO, PASSWORD, destino_de(pac));
  EXPECT_FALSE(d.ok);
  EXPECT_EQ(d.error, "No se encontró el CFDI");
  EXPECT_EQ(pac.ultima().ruta, "/Cfdi/xml/issued/7");
}

TEST(CfdiCliente, ProbarCredenciales) {
  struct Caso {
    int estado;
    std::string cuerpo;
    bool ok;
    QString mensaje;
  };
  // For 401 and 403 a fixed text replaces whatever the PAC says, so its English message doesn't
  // reach the user. Other failures show the PAC's own message, or the status when there is none.
  const Caso casos[] = {
      {200, R"([{"Value": "601"}])", true, "Conexión exitosa: las credenciales son válidas."},
      {401, R"({"Message": "Authorization has been denied"})", false, "Usuario o contraseña incorrectos."},
      {403, "", false, "Usuario o contraseña incorrectos."},
      {500, R"({"Message": "Servicio en mantenimiento"})", false, "Servicio en mantenimiento"},
      {503, "", false, "Error HTTP 503"},
  };
  ProveedorFalso pac;
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.estado);
    pac.contestar(c.estado, c.cuerpo);
    const cfdi::Prueba p = cfdi::probar_credenciales(USUARIO, PASSWORD, destino_de(pac));
    EXPECT_EQ(p.ok, c.ok);
    EXPECT_EQ(p.mensaje, c.mensaje);
    EXPECT_EQ(pac.ultima().metodo, "GET");
    // The credentials are tried by reading a catalogue, which creates no invoice.
    EXPECT_EQ(pac.ultima().ruta, "/catalogs/FiscalRegimens");
  }
}

TEST(CfdiCliente, LaDireccionSaleDeLosAjustes) {
  pruebas::BaseTemporal base;
  EXPECT_EQ(cfdi::destino_de_config(base.db(), true).url_base, cfdi::URL_SANDBOX);
  EXPECT_EQ(cfdi::destino_de_config(base.db(), false).url_base, cfdi::URL_PRODUCCION);
  // Surrounding spaces and all trailing slashes are removed. The request paths start with a slash,
  // so keeping one here would double it. The setting affects the sandbox address alone, as the
  // production check below confirms.
  base->set_config(CLAVE_URL_FACTURAMA_SANDBOX, QStringLiteral(" http://127.0.0.1:5000// "));
  EXPECT_EQ(cfdi::destino_de_config(base.db(), true).url_base, "http://127.0.0.1:5000");
  EXPECT_EQ(cfdi::destino_de_config(base.db(), false).url_base, cfdi::URL_PRODUCCION);
  EXPECT_TRUE(cfdi::URL_SANDBOX.startsWith("https://"));
  EXPECT_TRUE(cfdi::URL_PRODUCCION.startsWith("https://"));
}

// Por HTTPS el certificado se verifica: sin confianza la contraseña no llega a salir.
TEST(CfdiCliente, HttpsVerificado) {
  QTemporaryDir dir;
  // The certificate is self-signed, so the same PEM can serve as the server's certificate and as
  // the authority the client is told to trust.
  const auto tls = pruebas::hacer_certificado("IP:127.0.0.1");
  const QString ca = dir.filePath("ca.pem");
  {
    // The inner block closes the file, which flushes it to disk before the client reads it.
    QFile f(ca);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(tls.certificado_pem.data(), static_cast<qint64>(tls.certificado_pem.size()));
  }
  ProveedorFalso pac({}, tls);
  pac.contestar(201, R"({"Id": "cfdi-1"})");
  cfdi::Destino d = destino_de(pac);
  ASSERT_TRUE(d.url_base.startsWith("https://127.0.0.1:"));

  auto r = cfdi::timbrar_cfdi(Json::object(), USUARIO, PASSWORD, d);
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.error(), "No se pudo conectar con el PAC: el certificado de 127.0.0.1 no es de confianza");
  // The handshake fails before any HTTP is sent, so the server has no request on record and the
  // Authorization header never left the client.
  EXPECT_EQ(pac.cuantas(), 0u);

  // The sole change from the failed attempt is the trusted authority, so the success that follows
  // is due to it.
  d.archivo_ca = ca;
  r = cfdi::timbrar_cfdi(Json::object(), USUARIO, PASSWORD, d);
  ASSERT_TRUE(r.ok) << r.error().toStdString();
  EXPECT_EQ(r.respuesta["Id"], "cfdi-1");
  EXPECT_EQ(pac.cuantas(), 1u);
}
