// La factura de una venta contra un PAC falso: lo que se propone al abrir, lo que se valida antes
// de mandar nada, el timbrado con sus dos descargas y el PDF guardado, cada intento fallido anotado,
// el botón que se bloquea cuando se timbró pero no se pudo guardar, y la venta ya timbrada que no
// vuelve a ofrecer el formulario. También el botón del historial que abre este diálogo.

#include <gtest/gtest.h>

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>

#include "nucleo/numeros.h"
#include "nucleo/seguridad.h"
#include "qt_ui/facturas/facturas_prueba.h"
#include "qt_ui/facturas/generar_factura_qt.h"
#include "qt_ui/kit/dialogos_qt.h"
#include "qt_ui/kit/registro_paginas_qt.h"
#include "qt_ui/reportes/historial_qt.h"

using namespace bruvela;
using pruebas::json;

namespace {

// Runs the invoice dialog against a scripted local server and checks three sides of each outcome:
// the requests that reached the server, the rows left in cfdis, and the messages and result of the
// dialog. A typical test stores the account with configurar(), inserts a sale and its lines,
// queues the server's answers with guion() under method and path, and then calls timbrar()
// directly. Account, answers and any scripted reply to a question must be in place before that
// call, because timbrar() goes through the whole exchange before it returns. The server keeps what
// it received, so de() also counts requests from earlier turns of a loop.
const QString CAJERO = QStringLiteral("ana");

class Factura : public pruebas::ConFacturacion {
 protected:
  // The dialog takes a function that yields the user, not the name itself; what it returns ends up
  // in empleado_usuario of the row.
  DialogoGenerarFactura::ObtenerEmpleado cajero() const {
    return [] { return std::optional<QString>(CAJERO); };
  }
  // Rows come newest first: after a refusal and a successful retry, index 0 is the stamped one.
  std::vector<Fila> intentos(std::int64_t venta_id) { return base->cfdis_por_venta(venta_id); }
  // A sale without a client already opens with the details for the general public, and the postal
  // code is the one field left blank, so filling it makes the form complete.
  static void llenar_receptor(DialogoGenerarFactura& d, const QString& cp) { d.campo_cp->setText(cp); }
};

TEST_F(Factura, AbrePrellenadoDelClienteOParaElPublicoEnGeneral) {
  struct Caso {
    const char* nombre;
    std::optional<std::int64_t> cliente_id;
    QString rfc, nombre_receptor, regimen, uso, cp;
  };
  // The clients are inserted while this table is being built, before the first sale exists. In the
  // last case the codes 999 and P01 aren't offered by the combos and the dialog opens on 601 and
  // G01; the empty RFC becomes the generic one, but the client's own name stays.
  const Caso casos[] = {
      {"sin cliente", std::nullopt, "XAXX010101000", "PUBLICO EN GENERAL", "616", "S01", ""},
      {"con datos fiscales", cliente("GOAM800101AB1", "612", "G03", "03100"), "GOAM800101AB1", "María Gómez Alvarado",
       "612", "G03", "03100"},
      {"claves que ya no están", cliente("", "999", "P01", ""), "XAXX010101000", "María Gómez Alvarado", "601", "G01",
       ""},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    const auto id = venta(1234.5, c.cliente_id);
    DialogoGenerarFactura d(nullptr, base.db(), id, cajero());
    // The sale number is padded with zeros to six digits: sale 7 reads "#000007".
    EXPECT_EQ(d.windowTitle(), QStringLiteral("Generar factura — venta #%1").arg(id, 6, 10, QLatin1Char('0')));
    EXPECT_GE(d.minimumWidth(), 460);
    EXPECT_FALSE(d.ya_timbrada);
    EXPECT_EQ(d.etiqueta_total->text(), "Total de la venta: $1,234.50");
    EXPECT_EQ(d.campo_rfc->text(), c.rfc);
    EXPECT_EQ(d.campo_nombre->text(), c.nombre_receptor);
    EXPECT_EQ(d.caja_regimen->currentData().toString(), c.regimen);
    EXPECT_EQ(d.caja_uso->currentData().toString(), c.uso);
    EXPECT_EQ(d.campo_cp->text(), c.cp);
  }
  // Built without the function for the user, which is optional; this one only checks the fixed
  // lists and the button.
  DialogoGenerarFactura d(nullptr, base.db(), venta(10));
  EXPECT_EQ(d.caja_regimen->count(), 9);
  EXPECT_EQ(d.caja_regimen->itemText(0), "601 - General de Ley Personas Morales");
  EXPECT_EQ(d.caja_uso->count(), 5);
  EXPECT_EQ(d.boton_timbrar->text(), "Generar y timbrar");
}

// Nada sale hacia el PAC mientras falte algo; cada falta con su mensaje y los datos capturados intactos.
TEST_F(Factura, ValidaAntesDeMandarNada) {
  struct Caso {
    const char* nombre;
    // Runs after the dialog is open and its receiver filled. The cases that damage the
    // configuration therefore show that timbrar() reads it when called and doesn't rely on what
    // was there at opening.
    std::function<void(Database&, DialogoGenerarFactura&)> preparar;
    QString titulo, texto;
  };
  // "64O00" has a letter O among its digits: it is five characters long, so checking the length
  // alone would let it through. The account " {} " is readable JSON without credentials and counts
  // as not configured, while "{roto" can't be parsed and gets its own message.
  const Caso casos[] = {
      {"sin nombre", [](auto&, auto& d) { d.campo_nombre->setText("   "); }, "Faltan datos",
       "Todos los campos marcados con * son obligatorios."},
      {"sin código postal", [](auto&, auto& d) { d.campo_cp->clear(); }, "Faltan datos",
       "Todos los campos marcados con * son obligatorios."},
      {"código de cuatro dígitos", [](auto&, auto& d) { d.campo_cp->setText("6400"); }, "Error",
       "El código postal fiscal debe tener 5 dígitos."},
      {"código con letras", [](auto&, auto& d) { d.campo_cp->setText("64O00"); }, "Error",
       "El código postal fiscal debe tener 5 dígitos."},
      {"sin cuenta del PAC",
       [](auto& f, auto&) { f.conn().ejecutar("DELETE FROM config WHERE clave = 'config_facturacion'", {}); },
       "Falta configuración",
       "Configura primero Configuración > Mi Sistema > Facturación (CFDI) con tus credenciales de Facturama."},
      {"cuenta vacía", [](auto& f, auto&) { f.set_config(CLAVE_CONFIG_FACTURACION, " {} "); }, "Falta configuración",
       "Configura primero Configuración > Mi Sistema > Facturación (CFDI) con tus credenciales de Facturama."},
      {"sin código postal del negocio", [](auto& f, auto&) { f.set_config(CLAVE_CODIGO_POSTAL_NEGOCIO, ""); },
       "Falta configuración",
       "Falta el código postal del establecimiento — captúralo en Configuración > Mi Sistema > Modificar "
       "información de tienda."},
      {"cuenta ilegible", [](auto& f, auto&) { f.set_config(CLAVE_CONFIG_FACTURACION, "{roto"); }, "Error",
       "La configuración de facturación es inválida. Vuelve a configurarla."},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    // Repeated in each turn because the previous case may have deleted or broken the account or
    // emptied the shop's postal code.
    configurar();
    const auto id = venta(100);
    DialogoGenerarFactura d(nullptr, base.db(), id, cajero());
    llenar_receptor(d, "64000");
    c.preparar(base.db(), d);
    // Taken after preparar, so the later comparison is with what the case typed and not with the
    // valid code from before.
    const QString cp = d.campo_cp->text();
    Silenciar s;
    d.timbrar();
    ASSERT_EQ(s.mensajes().size(), 1u);
    EXPECT_EQ(s.mensajes()[0], (MensajeRegistrado{TIPO_ERROR, c.titulo, c.texto}));
    EXPECT_EQ(d.campo_cp->text(), cp);
    EXPECT_TRUE(d.boton_timbrar->isEnabled());
    EXPECT_NE(d.result(), QDialog::Accepted);
    // A form stopped by validation isn't an attempt, so it leaves no row in the log.
    EXPECT_TRUE(intentos(id).empty());
  }
  // One server serves the whole loop, so a single check at the end covers all the cases.
  EXPECT_TRUE(pac.de("POST /3/cfdis").empty());
}

TEST_F(Factura, TimbraBajaLosDocumentosYGuardaElPdf) {
  configurar();
  const auto id = venta(189);
  // This line has no variant, so it must go out with the generic product code; the next one brings
  // its own. The amounts add up to the sale: 3.5 × 28 = 98 and 2 × 45.5 = 91, 189 in total.
  renglon(id, std::nullopt, "Lavado por kilo", 3.5, 28, 98);
  renglon(id, variante_con_clave("47131800"), "Suavizante 1 L", 2, 45.5, 91);
  pac.guion("POST /3/cfdis", {timbre()});
  // The "cfdi-9" in both download paths is the Id that timbre() returns; with another Id the
  // dialog would ask for paths that have no answer queued.
  pac.guion("GET /Cfdi/xml/issued/cfdi-9", {crudo(pruebas::XML_FALSO, "application/xml")});
  pac.guion("GET /Cfdi/pdf/issued/cfdi-9", {envuelto(pruebas::PDF_FALSO)});

  DialogoGenerarFactura d(nullptr, base.db(), id, cajero());
  // Lower case and outer spaces on purpose: both the document and the stored row must carry the
  // RFC trimmed and in capitals.
  d.campo_rfc->setText("  goam800101ab1 ");
  d.campo_nombre->setText(" MARÍA GÓMEZ ALVARADO ");
  d.caja_regimen->setCurrentIndex(d.caja_regimen->findData("612"));
  d.caja_uso->setCurrentIndex(d.caja_uso->findData("G03"));
  llenar_receptor(d, " 03100 ");
  const QString elegido = carpeta.filePath("elegido.pdf");
  Silenciar s;
  // Queues the reply to the save dialog, which opens within timbrar().
  s.elegir_archivo(elegido);
  d.timbrar();

  // Lo que salió: el documento con las claves del producto y la contraseña en claro en la autorización.
  ASSERT_EQ(pac.de("POST /3/cfdis").size(), 1u);
  const auto peticion = pac.de("POST /3/cfdis")[0];
  EXPECT_EQ(QByteArray::fromStdString(peticion.cabecera("Authorization")),
            "Basic " + QByteArray("caja@lavanderia.mx:Clave-Del-PAC").toBase64());
  const Json doc = leer_json(peticion.cuerpo).value_or(Json());
  EXPECT_EQ(doc["ExpeditionPlace"], "64000");
  EXPECT_EQ(doc["Receiver"], (Json{{"Name", "MARÍA GÓMEZ ALVARADO"},
                                   {"CfdiUse", "G03"},
                                   {"Rfc", "GOAM800101AB1"},
                                   {"FiscalRegime", "612"},
                                   {"TaxZipCode", "03100"}}));
  ASSERT_EQ(doc["Items"].size(), 2u);
  // Quantities travel as text, so the comparison is with "3.5" and not with a number.
  EXPECT_EQ(doc["Items"][0]["Quantity"], "3.5");
  EXPECT_EQ(doc["Items"][0]["ProductCode"], "01010101");
  EXPECT_EQ(doc["Items"][1]["ProductCode"], "47131800");
  // The product was created without a unit code, and H87 is what goes out in its place.
  EXPECT_EQ(doc["Items"][1]["UnitCode"], "H87");
  EXPECT_EQ(pac.de("GET /Cfdi/xml/issued/cfdi-9").size(), 1u);
  EXPECT_EQ(pac.de("GET /Cfdi/pdf/issued/cfdi-9").size(), 1u);

  // Lo que quedó: la fila timbrada con el XML en texto y el PDF ya decodificado, y el archivo elegido.
  const auto filas = intentos(id);
  ASSERT_EQ(filas.size(), 1u);
  const Fila& f = filas[0];
  EXPECT_EQ(f.texto("estado"), "timbrada");
  EXPECT_EQ(f.texto("uuid"), "6F1C2A4E-0000-4000-8000-00000000A1B2");
  EXPECT_EQ(f.texto("serie"), "A");
  EXPECT_EQ(f.texto("folio"), "12");
  EXPECT_EQ(f.texto("receptor_rfc"), "GOAM800101AB1");
  EXPECT_EQ(f.texto("receptor_nombre"), "MARÍA GÓMEZ ALVARADO");
  EXPECT_DOUBLE_EQ(f.real("total"), 189);
  EXPECT_EQ(f.texto("empleado_usuario"), CAJERO);
  EXPECT_TRUE(f.texto("xml").startsWith("<?xml"));
  // The server sent this PDF wrapped in base64 inside JSON. Decoding the stored field once has to
  // give the document itself; a wrapper stored by mistake wouldn't start with %PDF.
  const QByteArray pdf = QByteArray::fromBase64(f.texto("pdf_base64").toLatin1());
  EXPECT_TRUE(pdf.startsWith("%PDF"));
  QFile guardado(elegido);
  ASSERT_TRUE(guardado.open(QIODevice::ReadOnly));
  EXPECT_EQ(guardado.readAll(), pruebas::PDF_FALSO.toUtf8());
  // The title of the one save dialog that opened; a second request would make the list longer.
  EXPECT_EQ(s.pedidos(), QStringList{"Guardar factura"});
  EXPECT_TRUE(QDir(rutas::FACTURAS_DIR()).exists());
  // The suggested name pads the sale to six digits, so sale 1 gives factura_venta_000001.pdf in
  // the invoices folder.
  EXPECT_EQ(DialogoGenerarFactura::ruta_sugerida(id),
            QDir(rutas::FACTURAS_DIR()).filePath(QStringLiteral("factura_venta_%1.pdf").arg(id, 6, 10, QChar('0'))));
  ASSERT_EQ(s.mensajes().size(), 1u);
  EXPECT_EQ(s.mensajes()[0], (MensajeRegistrado{TIPO_INFO, "Factura timbrada",
                                                "La factura se timbró correctamente.\n"
                                                "UUID: 6F1C2A4E-0000-4000-8000-00000000A1B2"}));
  EXPECT_EQ(d.result(), QDialog::Accepted);

  // Abierta otra vez: solo la factura que ya tiene, sin formulario.
  DialogoGenerarFactura otra(nullptr, base.db(), id, cajero());
  EXPECT_TRUE(otra.ya_timbrada);
  // The form isn't hidden but never built: its pointers are null, and code that uses them has to
  // look at ya_timbrada first.
  EXPECT_EQ(otra.campo_rfc, nullptr);
  EXPECT_EQ(otra.boton_timbrar, nullptr);
  ASSERT_NE(otra.etiqueta_datos, nullptr);
  EXPECT_EQ(otra.etiqueta_datos->text(),
            "UUID: 6F1C2A4E-0000-4000-8000-00000000A1B2\nFolio: 12\nFecha: 2026-08-25 18:00:00");
  EXPECT_TRUE(otra.etiqueta_datos->textInteractionFlags() & Qt::TextSelectableByMouse);
  ASSERT_NE(otra.boton_cerrar, nullptr);
  // Called directly although there is no button: the method itself must refuse a sale that is
  // already stamped, without touching the null fields, and the number of requests stays at one.
  otra.timbrar();
  EXPECT_EQ(pac.de("POST /3/cfdis").size(), 1u);
}

// El XML envuelto y el PDF crudo también sirven; un PDF que no baja deja la factura sin PDF y sin
// preguntar dónde guardarlo; sin Id no se baja nada y sin UUID se dice "(no disponible)".
TEST_F(Factura, DescargasEnvueltasCrudasOFallidas) {
  using R = pruebas::ServidorHttp::Respuesta;
  struct Caso {
    const char* nombre;
    R timbrado, xml, pdf;
    bool con_xml, con_pdf;
    QString uuid;
  };
  // In the last case TaxStamp is a plain text where an object is expected and there is no Id. The
  // invoice still counts as stamped, but with a null UUID and no downloads, even though answers
  // for both documents are queued.
  const Caso casos[] = {
      {"XML envuelto, PDF crudo", timbre("U-1"), envuelto(pruebas::XML_FALSO),
       crudo(pruebas::PDF_FALSO, "application/pdf"), true, true, "U-1"},
      {"PDF que no baja", timbre("U-2"), crudo(pruebas::XML_FALSO, "application/xml"),
       json(500, R"({"Message": "No disponible"})"), true, false, "U-2"},
      {"sin Id ni UUID", json(201, R"({"Folio": 7, "Complement": {"TaxStamp": "?"}})"), envuelto(pruebas::XML_FALSO),
       envuelto(pruebas::PDF_FALSO), false, false, "(no disponible)"},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    configurar();
    const auto id = venta(50);
    renglon(id, std::nullopt, "Planchado", 1, 50, 50);
    pac.guion("POST /3/cfdis", {c.timbrado});
    pac.guion("GET /Cfdi/xml/issued/cfdi-9", {c.xml});
    pac.guion("GET /Cfdi/pdf/issued/cfdi-9", {c.pdf});
    DialogoGenerarFactura d(nullptr, base.db(), id, cajero());
    llenar_receptor(d, "64000");
    // Each sale has its own file name, so a PDF saved in an earlier turn can't make the existence
    // check pass or fail here.
    const QString elegido = carpeta.filePath(QStringLiteral("venta_%1.pdf").arg(id));
    Silenciar s;
    // A file is queued just for the cases that should ask for one. Together with guion_pendiente()
    // at the end, this catches both a save dialog that shouldn't open and one that never did.
    if (c.con_pdf) s.elegir_archivo(elegido);
    d.timbrar();
    const auto filas = intentos(id);
    ASSERT_EQ(filas.size(), 1u);
    EXPECT_EQ(filas[0].texto("estado"), "timbrada");
    // The text "(no disponible)" belongs to the message alone; the column stays null and doesn't
    // store it.
    EXPECT_EQ(filas[0].es_nulo("uuid"), c.uuid == "(no disponible)");
    EXPECT_EQ(filas[0].es_nulo("xml"), !c.con_xml);
    if (c.con_xml) {
      EXPECT_EQ(filas[0].texto("xml"), pruebas::XML_FALSO);
    }
    EXPECT_EQ(filas[0].es_nulo("pdf_base64"), !c.con_pdf);
    EXPECT_EQ(s.pedidos().size(), c.con_pdf ? 1 : 0);
    EXPECT_EQ(QFile::exists(elegido), c.con_pdf);
    if (c.con_pdf) {
      QFile f(elegido);
      ASSERT_TRUE(f.open(QIODevice::ReadOnly));
      EXPECT_TRUE(f.read(4) == "%PDF");
    }
    ASSERT_FALSE(s.mensajes().empty());
    EXPECT_EQ(s.mensajes().back().texto, "La factura se timbró correctamente.\nUUID: " + c.uuid);
    EXPECT_EQ(d.result(), QDialog::Accepted);
    EXPECT_EQ(s.guion_pendiente(), 0u);
  }
}

// Lo que el PAC rechaza queda anotado como "error" con su mensaje, y se puede corregir y repetir.
TEST_F(Factura, UnRechazoSeAnotaYSePuedeReintentar) {
  configurar();
  const auto id = venta(100);
  renglon(id, std::nullopt, "Tintorería", 1, 100, 100);
  // The two answers are used in order: the first call is refused and the second is stamped.
  pac.guion("POST /3/cfdis",
            {json(400, R"({"Message": "El RFC del receptor no está en la lista del SAT"})"), timbre()});
  pac.guion("GET /Cfdi/xml/issued/cfdi-9", {crudo(pruebas::XML_FALSO, "application/xml")});
  // Without a PDF there is no save dialog, so this test needs no file queued.
  pac.guion("GET /Cfdi/pdf/issued/cfdi-9", {json(404, "{}")});
  DialogoGenerarFactura d(nullptr, base.db(), id, cajero());
  // Twelve characters where the generic RFC has thirteen. The form lets it through, and the
  // refusal comes from the server.
  d.campo_rfc->setText("XAXX01010100");
  llenar_receptor(d, "64000");
  Silenciar s;
  d.timbrar();
  ASSERT_EQ(s.mensajes().size(), 1u);
  EXPECT_EQ(s.mensajes()[0],
            (MensajeRegistrado{TIPO_ERROR, "Error al timbrar", "El RFC del receptor no está en la lista del SAT"}));
  auto filas = intentos(id);
  ASSERT_EQ(filas.size(), 1u);
  EXPECT_EQ(filas[0].texto("estado"), "error");
  EXPECT_EQ(filas[0].texto("error"), "El RFC del receptor no está en la lista del SAT");
  // The row keeps the RFC as it was sent, so the log shows what was refused even after the form is
  // corrected.
  EXPECT_EQ(filas[0].texto("receptor_rfc"), "XAXX01010100");
  EXPECT_EQ(filas[0].texto("empleado_usuario"), CAJERO);
  // Button, caption and status line must all return to their initial state, or the retry below
  // couldn't start from the screen.
  EXPECT_TRUE(d.boton_timbrar->isEnabled());
  EXPECT_EQ(d.boton_timbrar->text(), "Generar y timbrar");
  EXPECT_TRUE(d.etiqueta_estado->text().isEmpty());
  EXPECT_EQ(d.campo_rfc->text(), "XAXX01010100");
  EXPECT_NE(d.result(), QDialog::Accepted);

  d.campo_rfc->setText("XAXX010101000");
  d.timbrar();
  filas = intentos(id);
  // The retry adds a row and leaves the refused one in place: the table is a log of attempts, not
  // the current state of the sale.
  ASSERT_EQ(filas.size(), 2u);
  EXPECT_EQ(filas[0].texto("estado"), "timbrada");
  EXPECT_EQ(d.result(), QDialog::Accepted);
}

// Timbrada con el PAC pero sin poder escribir su fila: el botón queda bloqueado con su aviso y la
// misma venta no se vuelve a mandar desde este diálogo.
TEST_F(Factura, SiNoSeGuardaTrasTimbrarElBotonSeBloquea) {
  configurar();
  const auto id = venta(100);
  renglon(id, std::nullopt, "Tintorería", 1, 100, 100);
  // The trigger aborts just the insert of a row with state 'timbrada', so the failure falls
  // exactly between the server's yes and the local record. Its text, "disco lleno", has to reach
  // the message.
  base->conn().ejecutar(
      "CREATE TRIGGER sin_timbradas BEFORE INSERT ON cfdis WHEN NEW.estado = 'timbrada' "
      "BEGIN SELECT RAISE(ABORT, 'disco lleno'); END",
      {});
  pac.guion("POST /3/cfdis", {timbre("UUID-SIN-GUARDAR")});
  pac.guion("GET /Cfdi/xml/issued/cfdi-9", {crudo(pruebas::XML_FALSO, "application/xml")});
  pac.guion("GET /Cfdi/pdf/issued/cfdi-9", {envuelto(pruebas::PDF_FALSO)});
  DialogoGenerarFactura d(nullptr, base.db(), id, cajero());
  llenar_receptor(d, "64000");
  Silenciar s;
  d.timbrar();
  EXPECT_FALSE(d.boton_timbrar->isEnabled());
  EXPECT_EQ(d.boton_timbrar->text(), "Ya se timbró — no reintentar");
  EXPECT_TRUE(d.etiqueta_estado->text().isEmpty());
  ASSERT_EQ(s.mensajes().size(), 1u);
  EXPECT_EQ(s.mensajes()[0].tipo, TIPO_ERROR);
  EXPECT_EQ(s.mensajes()[0].titulo, "⚠ Se timbró pero no se guardó localmente");
  EXPECT_TRUE(s.mensajes()[0].texto.startsWith(
      "La factura SÍ se timbró correctamente con el PAC (UUID: UUID-SIN-GUARDAR), pero no se pudo guardar el "
      "registro local:\n"))
      << s.mensajes()[0].texto.toStdString();
  EXPECT_TRUE(s.mensajes()[0].texto.contains("disco lleno"));
  EXPECT_TRUE(s.mensajes()[0].texto.endsWith(
      "\n\nNO vuelvas a generar la factura para esta venta — ya existe. Anota este UUID y contacta a soporte."));
  EXPECT_TRUE(s.pedidos().isEmpty());  // no se ofrece guardar el PDF de una factura que no quedó anotada
  EXPECT_NE(d.result(), QDialog::Accepted);

  // First the method and then the click: a disabled button ignores the mouse, so the click alone
  // wouldn't show that timbrar() itself refuses to send the sale again. The count of requests
  // covers both.
  d.timbrar();
  QTest::mouseClick(d.boton_timbrar, Qt::LeftButton);
  EXPECT_EQ(pac.de("POST /3/cfdis").size(), 1u);
}

// La forma de pago sale del método de la venta y el dueño la puede cambiar; una orden que todavía
// debe va "PPD" con la forma "99" fija. El documento suma lo que el cliente pagó, no 16 % más.
TEST_F(Factura, FormaYMetodoDePagoDeLaVenta) {
  struct Caso {
    const char* nombre;
    QString metodo;
    double saldo;
    QString propuesta;
    bool cambiable;
    QString elegida;  // la que deja el dueño
    const char* metodo_sat;
  };
  // The balance decides, not the name of the method: "Apartado" with 80 still owed goes as 99 and
  // PPD, and the same method with nothing owed is proposed as 01 and PUE. The debit card case also
  // changes the proposed 04 to 28, to show that the owner's choice is what gets sent.
  const Caso casos[] = {
      {"efectivo", "Efectivo", 0, "01", true, "01", "PUE"},
      {"transferencia", "Transferencia", 0, "03", true, "03", "PUE"},
      {"tarjeta de débito", "Tarjeta", 0, "04", true, "28", "PUE"},
      {"orden que debe", "Apartado", 80, "99", false, "99", "PPD"},
      {"orden pagada", "Apartado", 0, "01", true, "01", "PUE"},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    configurar();
    const auto id = venta(180, std::nullopt, c.metodo, c.saldo);
    // 6 × 25 = 150 plus 30 of ironing makes 180, the total of the sale that the document must add
    // up to.
    renglon(id, std::nullopt, "Lavado por kilo", 6, 25, 150);
    renglon(id, std::nullopt, "Planchado", 1, 30, 30);
    // The refusal ends the exchange once the document has arrived, so no downloads have to be
    // scripted.
    pac.guion("POST /3/cfdis", {json(400, R"({"Message": "alto"})")});
    DialogoGenerarFactura d(nullptr, base.db(), id, cajero());
    EXPECT_EQ(d.caja_forma_pago->currentData().toString(), c.propuesta);
    EXPECT_EQ(d.caja_forma_pago->isEnabled(), c.cambiable);
    EXPECT_TRUE(d.etiqueta_metodo_pago->text().contains(c.metodo_sat));
    // Skipped when the combo is locked: setting it from code would work even on a disabled combo
    // and would hide what the dialog itself chose.
    if (c.cambiable) d.caja_forma_pago->setCurrentIndex(d.caja_forma_pago->findData(c.elegida));
    llenar_receptor(d, "64000");
    Silenciar s;
    d.timbrar();
    // The last request is this turn's; the server still holds those of the earlier cases.
    const Json doc = leer_json(pac.de("POST /3/cfdis").back().cuerpo).value_or(Json());
    EXPECT_EQ(doc["PaymentForm"], c.elegida.toStdString());
    EXPECT_EQ(doc["PaymentMethod"], c.metodo_sat);
    // The sale's id travels as the folio. The search for a doubtful stamp depends on it, since it
    // is how the invoice is found again.
    EXPECT_EQ(doc["Folio"], QString::number(id).toStdString());
    double suma = 0;
    // Totals arrive as text; one that can't be read adds 0, which leaves the sum short of 180 and
    // fails the check.
    for (const Json& i : doc["Items"]) suma += leer_real(QString::fromStdString(i["Total"])).value_or(0);
    EXPECT_DOUBLE_EQ(redondear_centavos(suma), 180);
  }
}

// El PAC que rechaza dice qué campo y por qué; el mensaje entero llega al dueño y a la bitácora.
TEST_F(Factura, RechazoConLosCamposDelPac) {
  configurar();
  const auto id = venta(100);
  renglon(id, std::nullopt, "Tintorería", 1, 100, 100);
  pac.guion("POST /3/cfdis", {json(400, R"({"Message": "La solicitud no es válida.", "ModelState":
      {"cfdiToCreate.Receiver.TaxZipCode": ["El código postal no corresponde al RFC"]}})")});
  DialogoGenerarFactura d(nullptr, base.db(), id, cajero());
  llenar_receptor(d, "64000");
  Silenciar s;
  d.timbrar();
  // The general message comes first and then one line with the field and its reason, joined with a
  // colon.
  const QString esperado =
      "La solicitud no es válida.\ncfdiToCreate.Receiver.TaxZipCode: El código postal no corresponde al RFC";
  ASSERT_EQ(s.mensajes().size(), 1u);
  EXPECT_EQ(s.mensajes()[0], (MensajeRegistrado{TIPO_ERROR, "Error al timbrar", esperado}));
  EXPECT_EQ(intentos(id)[0].texto("error"), esperado);
}

// Un timbrado que se quedó sin respuesta queda en duda; antes de timbrar otra vez se busca en el PAC
// por el folio y el RFC del primero, y la que aparece se toma sin mandar otra.
TEST_F(Factura, TimbreSinRespuestaSeBuscaAntesDeTimbrarOtra) {
  configurar();
  const auto id = venta(100);
  renglon(id, std::nullopt, "Tintorería", 1, 100, 100);
  // The 1200 here outlasts the 300 set in espera_pac_ms below, so the dialog stops waiting first
  // and can't know whether the invoice exists.
  pac.guion("POST /3/cfdis", {json(201, R"({"Id": "cfdi-9"})", 1200)});
  const std::string folio = std::to_string(id);
  // The invoice found matches the sale in folio, RFC and total, so it can be taken as the one
  // whose answer was lost.
  pac.guion("GET /Cfdi", {json(200, R"([{"Id": "cfdi-9", "Folio": ")" + folio +
                                        R"(", "Rfc": "XAXX010101000", "Total": 100, "Uuid": "UUID-HALLADA"}])")});
  pac.guion("GET /Cfdi/xml/issued/cfdi-9", {crudo(pruebas::XML_FALSO, "application/xml")});
  pac.guion("GET /Cfdi/pdf/issued/cfdi-9", {json(404, "{}")});
  DialogoGenerarFactura d(nullptr, base.db(), id, cajero());
  d.espera_pac_ms = 300;
  llenar_receptor(d, "64000");
  // Hidden while the sale has no doubtful attempt; the same label is checked again after the wait
  // runs out, because it has to appear without reopening the dialog.
  EXPECT_TRUE(d.etiqueta_incierta->isHidden());
  Silenciar s;
  d.timbrar();
  ASSERT_EQ(s.mensajes().size(), 1u);
  EXPECT_EQ(s.mensajes()[0].tipo, TIPO_AVISO);
  EXPECT_EQ(s.mensajes()[0].titulo, "No se sabe si se timbró");
  auto filas = intentos(id);
  ASSERT_EQ(filas.size(), 1u);
  // Doubtful is a state of its own and not "error": it is what makes the next call search before
  // sending.
  EXPECT_EQ(filas[0].texto("estado"), ESTADO_CFDI_INCIERTA);
  EXPECT_FALSE(d.etiqueta_incierta->isHidden());
  // Unlike the case where the row couldn't be saved, the button stays usable, because pressing it
  // again is what starts the search.
  EXPECT_TRUE(d.boton_timbrar->isEnabled());

  // Otra vez, con el RFC cambiado en el formulario: se busca con el del intento que quedó en duda.
  d.espera_pac_ms = 10000;
  // A different RFC from the one already sent. Searching with this one would miss the earlier
  // invoice and could end in a second one for the same sale.
  d.campo_rfc->setText("GOAM800101AB1");
  d.timbrar();
  EXPECT_EQ(pac.de("POST /3/cfdis").size(), 1u);
  ASSERT_EQ(pac.de("GET /Cfdi").size(), 1u);
  // Start and end carry the same folio, so the range covers just this sale.
  EXPECT_EQ(pac.de("GET /Cfdi")[0].ruta,
            "/Cfdi?type=issued&folioStart=" + folio + "&folioEnd=" + folio + "&rfc=XAXX010101000&status=active");
  filas = intentos(id);
  ASSERT_EQ(filas.size(), 2u);
  EXPECT_EQ(filas[0].texto("estado"), "timbrada");
  EXPECT_EQ(filas[0].texto("uuid"), "UUID-HALLADA");
  // The row takes the RFC of the invoice that was found, not the one now in the form.
  EXPECT_EQ(filas[0].texto("receptor_rfc"), "XAXX010101000");
  EXPECT_TRUE(filas[0].texto("xml").startsWith("<?xml"));
  EXPECT_EQ(s.mensajes().back().titulo, "Factura timbrada");
  EXPECT_TRUE(s.mensajes().back().texto.contains("se tomó esa, sin timbrar otra"));
  EXPECT_EQ(d.result(), QDialog::Accepted);
}

// Si el PAC no la muestra (o no se puede buscar), se dice que puede existir y se pregunta.
TEST_F(Factura, TimbreEnDudaQueNoApareceSePregunta) {
  struct Caso {
    const char* nombre;
    pruebas::ServidorHttp::Respuesta busqueda;
    bool timbrar_de_nuevo;
    const char* en_la_pregunta;
  };
  // The first two cases get the same empty search and differ in the answer to the question, so
  // what is sent depends on that answer. In the third the search itself fails, and that must lead
  // to the question too, with the server's reason, not to a silent new stamp.
  const Caso casos[] = {
      {"no aparece y no se timbra", json(200, "[]"), false, "no muestra ninguna factura"},
      {"no aparece y se timbra", json(200, "[]"), true, "Aun así puede existir"},
      {"la búsqueda falla", json(503, R"({"Message": "En mantenimiento"})"), false, "En mantenimiento"},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    configurar();
    const auto id = venta(100);
    renglon(id, std::nullopt, "Tintorería", 1, 100, 100);
    // The doubtful attempt is written straight into the table, which spares a real wait and also
    // shows that the dialog notices it on opening.
    base->conn().ejecutar(
        "INSERT INTO cfdis (venta_id, fecha, estado, receptor_rfc, receptor_nombre, total, error) VALUES "
        "(?, '2026-08-25 10:05:00', 'incierta', 'XAXX010101000', 'PUBLICO EN GENERAL', 100, 'sin respuesta')",
        {id});
    // A new server for each case, so its count of stamps starts at zero. The sandbox address has
    // to point to it before timbrar(), and configurar() leaves the account in sandbox mode.
    pruebas::ProveedorGuionado p;
    base->set_config(CLAVE_URL_FACTURAMA_SANDBOX, p.url());
    p.guion("GET /Cfdi", {c.busqueda});
    p.guion("POST /3/cfdis", {timbre()});
    // With both downloads failing the invoice is still accepted, and no save dialog opens that
    // would need a reply.
    p.guion("GET /Cfdi/xml/issued/cfdi-9", {json(404, "{}")});
    p.guion("GET /Cfdi/pdf/issued/cfdi-9", {json(404, "{}")});
    DialogoGenerarFactura d(nullptr, base.db(), id, cajero());
    EXPECT_FALSE(d.etiqueta_incierta->isHidden());
    llenar_receptor(d, "64000");
    Silenciar s;
    s.responder(c.timbrar_de_nuevo);
    d.timbrar();
    ASSERT_FALSE(s.mensajes().empty());
    EXPECT_EQ(s.mensajes()[0].titulo, "La factura puede existir ya");
    EXPECT_TRUE(s.mensajes()[0].texto.contains(QString::fromUtf8(c.en_la_pregunta)))
        << s.mensajes()[0].texto.toStdString();
    EXPECT_EQ(p.de("POST /3/cfdis").size(), c.timbrar_de_nuevo ? 1u : 0u);
    // Declining the question leaves the dialog open without a result, so the form is still there
    // to try later.
    EXPECT_EQ(d.result() == QDialog::Accepted, c.timbrar_de_nuevo);
  }
}

// La cuenta en producción va a la dirección de producción; una contraseña que ya no se puede leer
// se dice y no sale nada.
TEST_F(Factura, DireccionSegunElModoYContrasenaIlegible) {
  configurar(false);
  const auto id = venta(100);
  // Both addresses lead to the same server and differ in the /produccion prefix. The two refusals
  // have different texts, so the message shown tells which one was used.
  pac.guion("POST /3/cfdis", {json(400, R"({"Message": "solo pruebas"})")});
  pac.guion("POST /produccion/3/cfdis", {json(400, R"({"Message": "producción"})")});
  DialogoGenerarFactura d(nullptr, base.db(), id, cajero());
  llenar_receptor(d, "64000");
  Silenciar s;
  d.timbrar();
  EXPECT_EQ(s.mensajes().back().texto, "producción");
  EXPECT_TRUE(pac.de("POST /3/cfdis").empty());

  // Protegida con otra clave (otra computadora, otro usuario): ya no abre aquí.
  const QString ajena = cifrar_texto(QStringLiteral("Clave-Del-PAC"));
  // The password was encrypted just before, with the old key folder; after the change the stored
  // text belongs to keys that are no longer the ones in use.
  plataforma::establecer_carpeta_claves(carpeta.filePath(QStringLiteral("otras_claves")));
  base->set_config(CLAVE_CONFIG_FACTURACION,
                   QStringLiteral(R"({"usuario": "caja@lavanderia.mx", "contrasena": "%1"})").arg(ajena));
  d.timbrar();
  EXPECT_EQ(s.mensajes().back(), (MensajeRegistrado{TIPO_ERROR, "Error", SECRETO_ILEGIBLE}));
  // Still the one request from before: the unreadable password stops the second call before
  // anything is sent.
  EXPECT_EQ(pac.de("POST /produccion/3/cfdis").size(), 1u);
}

// En la página de tickets el botón se ve y abre la factura de la venta elegida.
TEST_F(Factura, ElHistorialAbreLaFacturaDeLaVentaElegida) {
  const auto id = venta(321);
  // The page is taken from the registry and built through its factory, as the program would, so
  // this also covers its registration.
  const EntradaPagina* e = pagina_registrada(QStringLiteral("tickets"));
  ASSERT_NE(e, nullptr);
  ContextoPagina ctx{.db = base.db(),
                     .empleado_getter = [] { return CAJERO; },
                     .permisos = {},
                     .al_cambiar_catalogo = {},
                     .actualizar_contadores = {},
                     .pintar_turno = {}};
  // The unique_ptr owns the page; t is the same object under its real type and must not outlive w.
  std::unique_ptr<QWidget> w(e->fabrica(ctx));
  auto* t = dynamic_cast<TabHistorial*>(w.get());
  ASSERT_NE(t, nullptr);
  w->show();
  t->refrescar();
  EXPECT_TRUE(t->boton_factura->isVisible());
  // With no row selected there is no sale to invoice, so the button is visible but disabled.
  EXPECT_FALSE(t->boton_factura->isEnabled());
  t->tabla->selectRow(0);
  ASSERT_TRUE(t->boton_factura->isEnabled());
  QString titulo;
  Silenciar s;
  // Registered before the click, because the invoice dialog opens modally inside it and the test
  // doesn't continue until it closes. The checks within use EXPECT, since a gtest ASSERT returns
  // without a value and can't be used in a function that returns int.
  s.con_dialogo([&](QDialog& q) {
    auto* d = dynamic_cast<DialogoGenerarFactura*>(&q);
    EXPECT_NE(d, nullptr);
    titulo = q.windowTitle();
    return static_cast<int>(QDialog::Rejected);
  });
  QTest::mouseClick(t->boton_factura, Qt::LeftButton);
  EXPECT_EQ(titulo, QStringLiteral("Generar factura — venta #%1").arg(id, 6, 10, QLatin1Char('0')));
  // Nothing pending means the scripted step really ran, that is, that the click opened a dialog.
  EXPECT_EQ(s.guion_pendiente(), 0u);
}

}  // namespace
