// La foto del negocio para el teléfono.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <algorithm>
#include <latch>
#include <thread>

#include "dispositivos/bascula.h"
#include "movil/foto.h"
#include "soporte/base_temporal.h"

using namespace bruvela;
using namespace bruvela::movil;

namespace {

// Keys come out in the order the object iterates them. The expected lists are not alphabetical, so
// comparing against them checks the order of the fields as well as their names.
std::vector<std::string> claves(const Json& o) {
  std::vector<std::string> r;
  for (auto it = o.begin(); it != o.end(); ++it) r.push_back(it.key());
  return r;
}

std::string s(const Json& j) { return j.get<std::string>(); }

// GoogleTest builds a new fixture object for each test, so data and clock changes don't carry over
// from one test to the next. The expected dates below rest on the base's clock standing at
// 2026-08-25 18:00:00 until a test calls fijar_hora.
class Foto : public ::testing::Test {
 protected:
  Database& db() { return base_.db(); }

  std::int64_t cliente(const QString& nombre = QStringLiteral("Ana López")) {
    DatosCliente d;
    d.nombre = nombre;
    d.telefono = QStringLiteral("5512345678");
    return db().agregar_cliente(d);
  }
  // Una orden de lavado de un renglón de servicio; devuelve su id.
  std::int64_t orden(std::int64_t servicio_id, double kilos, double precio, double anticipo, const QString& entrega,
                     std::optional<std::int64_t> cliente_id = std::nullopt) {
    const std::int64_t c = cliente_id.value_or(cliente());
    // The order's total is kilos by price, and the advance comes off it: 4 at 25 with 30 paid
    // leaves 70 owed.
    RenglonCarrito r{
        .servicio_id = servicio_id, .nombre = QStringLiteral("Lavado"), .cantidad = kilos, .precio_unitario = precio};
    return db().registrar_venta({r}, METODO_PEDIDO, QStringLiteral("Ana López"), anticipo, std::nullopt,
                                {.cliente_id = c, .fecha_entrega = entrega});
  }
  std::int64_t servicio_base() { return db().servicio_base().value().entero("id"); }
  // Looks an order up by id and returns a pointer into the photo passed in, so that photo must
  // outlive it. nullptr means the order was left out, which is how the tests check inclusion;
  // assert it before dereferencing.
  const Json* pedido(const Json& foto, std::int64_t id) {
    for (const Json& p : foto.at("pedidos"))
      if (p.at("id") == id) return &p;
    return nullptr;
  }

  pruebas::BaseTemporal base_;
};

}  // namespace

TEST_F(Foto, LaMuestraTraeLasSeccionesYNadaPrivado) {
  db().cargar_bd_ejemplo();
  // This employee is created, and named as the seller below, so that there is a user name and a
  // full name that could leak into the photo. The search at the end looks for both.
  db().crear_empleado(QStringLiteral("ana.cajera"), QStringLiteral("secreta123"), QStringLiteral("Ana Cajera Ruiz"),
                      false);
  const auto cli = db().listar_clientes().front();
  // 4 kilos at 25 make 100, and the advance of 40 leaves the balance of 60 checked below.
  RenglonCarrito kilo{.servicio_id = servicio_base(),
                      .nombre = QStringLiteral("Lavado por kilo"),
                      .cantidad = 4,
                      .precio_unitario = 25};
  db().registrar_venta({kilo}, METODO_PEDIDO, cli.texto("nombre"), 40, QStringLiteral("ana.cajera"),
                       {.cliente_id = cli.entero("id"), .fecha_entrega = QStringLiteral("2026-08-27 18:00")});

  const Json f = generar_foto(db());
  // A new, removed or moved section breaks this comparison, so the list has to change together
  // with generar_foto.
  EXPECT_EQ(claves(f), (std::vector<std::string>{"version",
                                                 "sistema",
                                                 "negocio",
                                                 "hoy",
                                                 "operaciones_que_acepta",
                                                 "campos_de_variante",
                                                 "lleva_marca",
                                                 "lleva_cajas",
                                                 "telefono_obligatorio",
                                                 "clientes_sin_repetir",
                                                 "caducidades",
                                                 "dias_aviso_caducidad",
                                                 "servicios",
                                                 "unidades",
                                                 "peso",
                                                 "clientes",
                                                 "productos",
                                                 "productos_de_mas",
                                                 "categorias_producto",
                                                 "metodos_pago",
                                                 "cliente_sin_ficha",
                                                 "comprobante",
                                                 "pedidos_especiales",
                                                 "pedidos",
                                                 "pedidos_de_mas",
                                                 "huella",
                                                 "generada"}));
  EXPECT_EQ(f.at("version"), 1);
  EXPECT_EQ(f.at("sistema"), "bruvela");
  EXPECT_EQ(f.at("negocio"), "Mi Lavandería");
  EXPECT_EQ(f.at("hoy"), "2026-08-25");
  EXPECT_EQ(f.at("generada"), "2026-08-25 18:00:00");
  EXPECT_EQ(f.at("operaciones_que_acepta").size(), 9u);
  EXPECT_EQ(f.at("metodos_pago"), Json::parse(R"(["Efectivo","Tarjeta","Transferencia"])"));
  EXPECT_EQ(f.at("unidades"), Json::parse(R"([{"clave":"pieza","nombre":"Pieza","corto":"pz","decimales":0},
                                               {"clave":"kilo","nombre":"Kilo","corto":"kg","decimales":2}])"));
  EXPECT_EQ(f.at("peso"), Json::parse(R"({"paso_kg":1.0,"hacia_arriba":false})"));
  EXPECT_EQ(f.at("pedidos_especiales").at("horas_entrega").size(), 30u);
  EXPECT_EQ(f.at("pedidos_especiales").at("estados"), Json::parse(R"(["Recibido","En proceso","Listo","Entregado"])"));
  // The anchors matter: without them a longer text that merely contains 64 hex digits would match
  // too.
  EXPECT_TRUE(QString::fromStdString(s(f.at("huella"))).contains(QRegularExpression(QStringLiteral("^[0-9a-f]{64}$"))));

  // Cada registro lleva exactamente sus campos: ni costos, ni datos fiscales, ni empleados.
  ASSERT_FALSE(f.at("servicios").empty());
  // The loops below would pass without checking anything on an empty list, and front() on an empty
  // array is undefined, so these are ASSERTs and stop the test.
  ASSERT_FALSE(f.at("clientes").empty());
  ASSERT_FALSE(f.at("productos").empty());
  ASSERT_EQ(f.at("pedidos").size(), 1u);
  EXPECT_EQ(f.at("servicios").front().at("nombre"), "Lavado por kilo");  // el permanente primero
  for (const Json& sv : f.at("servicios"))
    EXPECT_EQ(claves(sv), (std::vector<std::string>{"id", "nombre", "precio", "unidad", "minimo_kg"}));
  for (const Json& c : f.at("clientes"))
    EXPECT_EQ(claves(c), (std::vector<std::string>{"id", "nombre", "telefono", "correo", "direccion"}));
  for (const Json& p : f.at("productos"))
    EXPECT_EQ(claves(p),
              (std::vector<std::string>{"id", "producto_id", "codigo", "nombre", "descripcion", "talla", "color",
                                        "marca", "categoria", "precio", "stock", "stock_minimo", "controla_stock",
                                        "alerta_stock", "unidad", "por_empaque", "caduca"}));
  // Exactly one order was asserted above, so this is the one registered at the start of the test
  // and the example data adds none to the photo.
  const Json& o = f.at("pedidos").front();
  EXPECT_EQ(claves(o), (std::vector<std::string>{"id", "cliente_id", "cliente", "fecha", "entrega", "instrucciones",
                                                 "estado", "total", "saldo", "renglones", "pagos"}));
  EXPECT_EQ(o.at("renglones"), Json::parse(R"([{"nombre":"Lavado por kilo","cantidad":4,"unidad":"kilo",
                                                "precio":25.0,"importe":100.0}])"));
  // The advance isn't a separate field: it shows up as the first payment, with the concept
  // "Anticipo" and the time of the sale.
  EXPECT_EQ(o.at("pagos"), Json::parse(R"([{"fecha":"2026-08-25 18:00:00","concepto":"Anticipo","monto":40.0}])"));
  EXPECT_EQ(o.at("saldo"), 60.0);
  EXPECT_EQ(o.at("estado"), "Recibido");
  // Searching the serialized text reaches keys and values at any depth, and partial matches count,
  // so a field called precio_costo would be caught by "costo". The search is case-sensitive, which
  // is why "tarjeta" doesn't trip over the "Tarjeta" payment method that the photo rightly
  // carries.
  const std::string texto = json_canonico(f);
  for (const char* privado : {"costo", "rfc", "regimen", "ana.cajera", "Ana Cajera", "password", "tarjeta", "limite"})
    EXPECT_EQ(texto.find(privado), std::string::npos) << privado;
}

// Half the maximum in products with two variants each fills the limit exactly, and one more
// product goes one over. The cut counts variants, not products.
TEST_F(Foto, ArticulosDeMasSeCortanEnVeinteMil) {
  {
    // One write scope holds all the inserts; it is confirmed and closed at the end of the block,
    // before the photo is generated.
    Escritura w(db().conn());
    // The number is padded to five digits so that order by name matches order by number. Unpadded,
    // "Jabón 10" would sort before "Jabón 2" and the last name expected below would be different.
    for (int i = 0; i < MAXIMO_DE_ARTICULOS / 2; ++i)
      db().agregar_producto_con_variantes(
          {.nombre = QStringLiteral("Jabón %1").arg(i, 5, 10, QLatin1Char('0')), .precio_venta = 10},
          {{.tamano = QStringLiteral("1 L")}, {.tamano = QStringLiteral("5 L")}});
    // "Zacate" sorts after each "Jabón", so it is the article that falls outside the cut. Its {{}}
    // is a single variant with no size, colour or code.
    db().agregar_producto_con_variantes({.nombre = QStringLiteral("Zacate"), .precio_venta = 5}, {{}});
    w.confirmar();
  }
  const Json f = generar_foto(db());
  ASSERT_EQ(f.at("productos").size(), static_cast<std::size_t>(MAXIMO_DE_ARTICULOS));
  EXPECT_EQ(f.at("productos_de_mas"), 1);
  EXPECT_EQ(f.at("productos").front().at("nombre"), "Jabón 00000");
  EXPECT_EQ(f.at("productos").back().at("nombre"), "Jabón 09999");
  // The last article kept is the second size of the last soap, so the limit fell right after a
  // complete product and the one left over is Zacate.
  EXPECT_EQ(f.at("productos").back().at("talla"), "5 L");
}

// A variant without its own price takes the product's 4.5, while one with a price uses its own
// 6.0. The database's tamano and sabor come out as talla and color, and descripcion joins them
// with " / ".
TEST_F(Foto, ArticuloSinTallaNiColorYPrecioEfectivo) {
  const std::int64_t p = db().agregar_producto_con_variantes(
      {.nombre = QStringLiteral("Ganchos"),
       .categoria = QStringLiteral("Insumos"),
       .precio_costo = 2,
       .precio_venta = 4.5},
      {{.codigo = QStringLiteral("750100"), .stock = 12, .stock_minimo = 3},
       {.tamano = QStringLiteral("Grande"), .sabor = QStringLiteral("Negro"), .precio_venta = 6.0}});
  const Json f = generar_foto(db());
  ASSERT_EQ(f.at("productos").size(), 2u);
  // The checks rely on position: the variant without size or colour comes first.
  const Json& sin = f.at("productos")[0];
  const Json& con = f.at("productos")[1];
  EXPECT_EQ(sin.at("producto_id"), p);
  EXPECT_EQ(sin.at("descripcion"), "");
  EXPECT_EQ(sin.at("talla"), "");
  EXPECT_EQ(sin.at("color"), "");
  EXPECT_EQ(sin.at("codigo"), "750100");
  EXPECT_EQ(sin.at("precio"), 4.5);
  EXPECT_EQ(sin.at("stock"), 12);
  EXPECT_EQ(sin.at("categoria"), "Insumos");
  // Missing texts travel as "", but a missing por_empaque travels as null, so the reader has to
  // handle both forms.
  EXPECT_TRUE(sin.at("por_empaque").is_null());
  EXPECT_EQ(con.at("descripcion"), "Grande / Negro");
  EXPECT_EQ(con.at("precio"), 6.0);
  EXPECT_EQ(con.at("codigo"), "");
}

TEST_F(Foto, OrdenesVigentesYSusPagos) {
  const std::int64_t kilo = servicio_base();
  // Entregada y pagada con entrega justo 30 días antes: entra; un día antes, no.
  const std::int64_t limite = orden(kilo, 3, 25, 75, QStringLiteral("2026-07-26 18:00"));
  // Fully paid like the previous one, 3 at 25 being 75, so the delivery date is the only
  // difference that can decide between them.
  const std::int64_t vieja = orden(kilo, 3, 25, 75, QStringLiteral("2026-07-25 18:00"));
  for (std::int64_t id : {limite, vieja}) db().actualizar_estado_pedido(id, QStringLiteral("Entregado"), std::nullopt);
  // Vieja y entregada pero debe un centavo: entra.
  const std::int64_t debe = orden(kilo, 3, 25, 74.99, QStringLiteral("2026-01-10 18:00"));
  // Delivered and months past the 30-day limit, so only its balance of 75 − 74.99 = 0.01 keeps it
  // in the photo.
  db().actualizar_estado_pedido(debe, QStringLiteral("Entregado"), std::nullopt, true);
  // Con un abono después del anticipo.
  const std::int64_t abonada = orden(kilo, 4, 25, 30, QStringLiteral("2026-08-28 12:00"));
  // 4 at 25 is 100; the advance of 30 and this payment of 20 leave the 50 expected below, with the
  // two payments listed in that order.
  db().registrar_abono(abonada, 20, std::nullopt);
  // Todo lo recibido vino de abonos: sin anticipo.
  const std::int64_t sin_anticipo = orden(kilo, 2, 25, 10, QStringLiteral("2026-08-29"));
  // The order was created with an advance of 10, so the row is rewritten by hand to nothing
  // received and the full 50 owed. This must come before registrar_abono, so that the 15 paid next
  // is the only money on the order and no "Anticipo" line may appear.
  db().conn().ejecutar("UPDATE ventas SET recibido = 0, saldo_pendiente = 50 WHERE id = ?", {sin_anticipo});
  db().registrar_abono(sin_anticipo, 15, std::nullopt);

  const Json f = generar_foto(db());
  EXPECT_TRUE(pedido(f, limite));
  EXPECT_FALSE(pedido(f, vieja));
  // pedido gives nullptr for an order that was left out, so an ASSERT has to come before the
  // dereference in the next check.
  ASSERT_TRUE(pedido(f, debe));
  EXPECT_EQ(pedido(f, debe)->at("saldo"), 0.01);
  EXPECT_EQ(f.at("pedidos").front().at("id"), debe);  // por momento de entrega
  EXPECT_EQ(f.at("pedidos_de_mas"), 0);

  ASSERT_TRUE(pedido(f, abonada));
  EXPECT_EQ(pedido(f, abonada)->at("pagos"),
            Json::parse(R"([{"fecha":"2026-08-25 18:00:00","concepto":"Anticipo","monto":30.0},
                            {"fecha":"2026-08-25 18:00:00","concepto":"Abono","monto":20.0}])"));
  EXPECT_EQ(pedido(f, abonada)->at("saldo"), 50.0);
  ASSERT_TRUE(pedido(f, sin_anticipo));
  EXPECT_EQ(pedido(f, sin_anticipo)->at("pagos"),
            Json::parse(R"([{"fecha":"2026-08-25 18:00:00","concepto":"Abono","monto":15.0}])"));
  // This order was given a delivery day without a time, and the photo passes it on as it is,
  // without making up an hour.
  EXPECT_EQ(pedido(f, sin_anticipo)->at("entrega"), "2026-08-29");
}

TEST_F(Foto, RenglonesConSuUnidadYSuDescripcion) {
  const std::int64_t planchado =
      db().agregar_servicio(QStringLiteral("Planchado"), 15.0, false, QStringLiteral("pieza"));
  const std::int64_t edredon =
      db().agregar_servicio(QStringLiteral("Edredón por kilo"), 40.0, false, QStringLiteral("kilo"), 10.0, 2.0);
  // Two variants of one product, one bare and one with a size, so that both forms of the line name
  // can be compared below.
  const std::int64_t p =
      db().agregar_producto_con_variantes({.nombre = QStringLiteral("Suavizante"), .precio_venta = 30},
                                          {{.stock = 10}, {.tamano = QStringLiteral("1 L"), .stock = 10}});
  const auto variantes = db().listar_variantes_producto(p);
  const std::int64_t c = cliente();
  // The order of these lines is the order in the photo, and the checks on r[0] to r[3] depend on
  // it. The total is 100 + 45 + 30 + 30 = 205.
  std::vector<RenglonCarrito> renglones{
      {.servicio_id = edredon, .nombre = QStringLiteral("Edredón por kilo"), .cantidad = 2.5, .precio_unitario = 40},
      {.servicio_id = planchado, .nombre = QStringLiteral("Planchado"), .cantidad = 3, .precio_unitario = 15},
      {.variante_id = variantes[0].entero("id"),
       .producto_id = p,
       .nombre = QStringLiteral("Suavizante"),
       .cantidad = 1,
       .precio_unitario = 30},
      {.variante_id = variantes[1].entero("id"),
       .producto_id = p,
       .nombre = QStringLiteral("Suavizante"),
       .variante_desc = QStringLiteral("1 L"),
       .cantidad = 1,
       .precio_unitario = 30},
  };
  const std::int64_t id = db().registrar_venta(renglones, METODO_PEDIDO, QString(), 100, std::nullopt,
                                               {.cliente_id = c, .fecha_entrega = QStringLiteral("2026-08-26 10:00")});
  // Un servicio retirado conserva su unidad en las órdenes.
  db().eliminar_servicio(edredon);

  const Json f = generar_foto(db());
  ASSERT_TRUE(pedido(f, id));
  const Json& o = *pedido(f, id);
  // The sale was registered with no customer name, so the general one appears, even though
  // cliente_id still points to a real client.
  EXPECT_EQ(o.at("cliente"), "Cliente Mostrador");
  EXPECT_EQ(o.at("cliente_id"), c);
  const Json& r = o.at("renglones");
  ASSERT_EQ(r.size(), 4u);
  EXPECT_EQ(r[0].at("unidad"), "kilo");
  EXPECT_EQ(r[0].at("cantidad"), 2.5);
  EXPECT_EQ(r[0].at("importe"), 100.0);
  EXPECT_EQ(r[1].at("unidad"), "pieza");
  // The cart holds quantities such as 2.5, yet a whole quantity is written as a JSON integer: 3,
  // not 3.0.
  EXPECT_TRUE(r[1].at("cantidad").is_number_integer());
  EXPECT_EQ(r[2].at("nombre"), "Suavizante");
  EXPECT_EQ(r[2].at("unidad"), "pieza");
  // The variant's description goes in brackets after the product name; the bare variant above
  // keeps the name alone.
  EXPECT_EQ(r[3].at("nombre"), "Suavizante (1 L)");
  // The other half of the retired service: its order line still says "kilo", but the service
  // itself is no longer offered in the list.
  for (const Json& sv : f.at("servicios")) EXPECT_NE(sv.at("nombre"), "Edredón por kilo");
}

TEST_F(Foto, LaHuellaNoCambiaSinCambiosNiPorLaHora) {
  db().cargar_bd_ejemplo();
  const Json a = generar_foto(db());
  // Only the minute changes, not the day, so "generada" differs while "hoy" stays the same.
  base_.fijar_hora(QStringLiteral("2026-08-25 18:01:00"));
  const Json b = generar_foto(db());
  EXPECT_EQ(a.at("huella"), b.at("huella"));
  EXPECT_NE(a.at("generada"), b.at("generada"));
  // Rebuilds the fingerprint from outside: it covers the whole photo except itself and the
  // generation time. A field added after the fingerprint is computed would break this equality.
  Json sin = a;
  sin.erase("huella");
  sin.erase("generada");
  EXPECT_EQ(a.at("huella"), huella(sin).toStdString());

  // The data is the same but the day is not, and "hoy" is part of what the fingerprint covers.
  base_.fijar_hora(QStringLiteral("2026-08-26 08:00:00"));
  EXPECT_NE(generar_foto(db()).at("huella"), a.at("huella"));
  // An explicit date replaces the clock's day, so the earlier fingerprint comes back although the
  // clock already says the 26th.
  EXPECT_EQ(generar_foto(db(), QDate(2026, 8, 25)).at("huella"), a.at("huella"));

  // The date stays pinned to the 25th in the check below, so the new business name is the only
  // thing that can change the fingerprint.
  db().set_config(CLAVE_NOMBRE_NEGOCIO, QStringLiteral("Lavandería Otra"));
  EXPECT_NE(generar_foto(db(), QDate(2026, 8, 25)).at("huella"), a.at("huella"));
}

TEST_F(Foto, PesoYRenglonesDelComprobante) {
  // Both values differ from the 1.0 and false seen with the example data, so the check proves that
  // the saved settings reach the photo.
  ajustes_bascula a;
  a.paso_kg = 0.5;
  a.hacia_arriba = true;
  guardar_ajustes(db(), a);
  Json ticket = db().get_ticket_config();
  // "posicion" decides which list a field goes to, and fields keep their order within it. A text
  // of only spaces is dropped, and a label with a value is joined as "RFC: XAXX010101000".
  ticket["campos_extra"] = Json::parse(R"([{"texto":"Gracias por su visita","posicion":"final"},
                                           {"texto":"Tel. 55 1234 5678","posicion":"arriba"},
                                           {"texto":"  ","posicion":"arriba"},
                                           {"etiqueta":"RFC","valor":"XAXX010101000","posicion":"arriba"}])");
  db().set_ticket_config(ticket);
  const Json f = generar_foto(db());
  EXPECT_EQ(f.at("peso"), Json::parse(R"({"paso_kg":0.5,"hacia_arriba":true})"));
  EXPECT_EQ(f.at("comprobante"), Json::parse(R"({"logo":"","arriba":["Tel. 55 1234 5678","RFC: XAXX010101000"],
                                                 "final":["Gracias por su visita"]})"));
}

// ----- Logo -----

class LogoDeLaFoto : public Foto {
 protected:
  // QImage::save picks the format from the file extension, and saving under a name already used
  // overwrites that file, which the modification-date test relies on. The check is an EXPECT
  // because ASSERT can't be used in a function that returns a value.
  QString imagen(const char* nombre, int ancho, int alto, QColor color = Qt::red) {
    QImage img(ancho, alto, QImage::Format_RGB32);
    img.fill(color);
    const QString ruta = dir_.filePath(QString::fromLatin1(nombre));
    EXPECT_TRUE(img.save(ruta));
    return ruta;
  }
  // Text that doesn't decode gives a null image of size 0x0, so the size checks fail on it without
  // a separate test.
  static QImage decodificar(const QString& base64) {
    return QImage::fromData(QByteArray::fromBase64(base64.toLatin1()), "PNG");
  }
  // A new directory per test, deleted with its contents at the end. It also keeps paths apart:
  // logo_en_base64 remembers its result by path, and several tests use the name logo.png.
  QTemporaryDir dir_;
};

TEST_F(LogoDeLaFoto, SeReduceSinAgrandarYSinDeformar) {
  // The longer side comes down to 256 and the other follows: 1024x512 is divided by 4, and 300x900
  // gives 300 × 256 / 900 = 85.3, so 85. 40x20 already fits and isn't enlarged. 5000x2 would give
  // a height of 0.1, which is held at 1 because an image can't have zero height.
  const struct {
    int ancho, alto, esperado_ancho, esperado_alto;
  } casos[] = {{1024, 512, 256, 128}, {300, 900, 85, 256}, {40, 20, 40, 20}, {256, 256, 256, 256}, {5000, 2, 256, 1}};
  for (const auto& c : casos) {
    // The size is part of the name, so each case has its own path and can't receive the logo
    // remembered from the case before.
    const QString ruta = imagen(qPrintable(QStringLiteral("logo_%1x%2.png").arg(c.ancho).arg(c.alto)), c.ancho, c.alto);
    const QImage img = decodificar(logo_en_base64(ruta));
    EXPECT_EQ(img.size(), QSize(c.esperado_ancho, c.esperado_alto)) << c.ancho << "x" << c.alto;
  }
  const QString jpg = dir_.filePath(QStringLiteral("logo.jpg"));
  QImage(600, 300, QImage::Format_RGB32).save(jpg, "JPG");
  EXPECT_EQ(decodificar(logo_en_base64(jpg)).size(), QSize(256, 128));
}

// The logo needs two things at once: a path passed to generar_foto and the ticket setting switched
// on. Taking either away leaves "", while the field itself stays.
TEST_F(LogoDeLaFoto, EnLaFotoSoloSiElTicketLoMuestra) {
  const QString ruta = imagen("logo.png", 512, 512);
  // nullopt as the date leaves the day to the clock; it is there only to reach the third
  // parameter.
  Json f = generar_foto(db(), std::nullopt, ruta);
  EXPECT_EQ(decodificar(QString::fromStdString(s(f.at("comprobante").at("logo")))).size(), QSize(256, 256));
  EXPECT_EQ(generar_foto(db()).at("comprobante").at("logo"), "");

  Json ticket = db().get_ticket_config();
  ticket["mostrar_logo"] = false;
  db().set_ticket_config(ticket);
  EXPECT_EQ(generar_foto(db(), std::nullopt, ruta).at("comprobante").at("logo"), "");
}

TEST_F(LogoDeLaFoto, UnArchivoIlegibleDejaLaFotoSinLogo) {
  const QString dañado = dir_.filePath(QStringLiteral("logo.png"));
  QFile f(dañado);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("esto no es una imagen");
  f.close();
  // Three ways to fail: a file that isn't an image, a path that doesn't exist and a directory.
  // None of them may throw or spoil the rest of the photo, which is why the version is checked as
  // well.
  for (const QString& ruta : {dañado, dir_.filePath(QStringLiteral("no_existe.png")), dir_.path()}) {
    const Json foto = generar_foto(db(), std::nullopt, ruta);
    EXPECT_EQ(foto.at("comprobante").at("logo"), "") << ruta.toStdString();
    EXPECT_EQ(foto.at("version"), 1);
  }
}

TEST_F(LogoDeLaFoto, SeGuardaPorRutaYFechaDeModificacion) {
  const QString ruta = imagen("logo.png", 300, 300, Qt::red);
  // Read before the first load, so that the same date can be put back after the file is rewritten.
  const QDateTime cuando = QFileInfo(ruta).lastModified();
  const QString rojo = logo_en_base64(ruta);
  ASSERT_FALSE(rojo.isEmpty());

  // Otro contenido con la misma fecha: se devuelve lo guardado sin leer el archivo.
  imagen("logo.png", 300, 300, Qt::blue);
  {
    // Saving the blue image changed the modification date, so it is set back by hand. setFileTime
    // needs an open file, and ReadWrite opens it without emptying it; the block closes it before
    // the logo is requested again.
    QFile f(ruta);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    ASSERT_TRUE(f.setFileTime(cuando, QFileDevice::FileModificationTime));
  }
  // The file is blue by now, so getting the red text back proves that the content wasn't read
  // again.
  EXPECT_EQ(logo_en_base64(ruta), rojo);

  // Con otra fecha se vuelve a leer.
  {
    QFile f(ruta);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    // Five whole seconds, so that the change still shows on file systems that store coarse times.
    ASSERT_TRUE(f.setFileTime(cuando.addSecs(5), QFileDevice::FileModificationTime));
  }
  const QString azul = logo_en_base64(ruta);
  EXPECT_NE(azul, rojo);
  // PNG loses nothing and the image is a single colour, so the pixel can be compared exactly even
  // after reducing 300 to 256.
  EXPECT_EQ(decodificar(azul).pixelColor(10, 10), QColor(Qt::blue));

  // Una sola entrada: otro logo la reemplaza.
  const QString otro = imagen("otro.png", 10, 10, Qt::green);
  EXPECT_EQ(decodificar(logo_en_base64(otro)).pixelColor(0, 0), QColor(Qt::green));
  // Back to the first path, which must give its own image and not the green one requested last.
  EXPECT_EQ(logo_en_base64(ruta), azul);
}

TEST_F(LogoDeLaFoto, DosHilosPidenElMismoLogoALaVez) {
  const QString ruta = imagen("logo.png", 800, 400, Qt::darkGreen);
  // Both threads wait here until the other arrives, so the two calls start as close together as
  // possible instead of one finishing before the other begins.
  std::latch salida(2);
  QString a, b;
  auto pedir = [&](QString& destino) {
    salida.arrive_and_wait();
    destino = logo_en_base64(ruta);
  };
  // std::thread copies its arguments, so std::ref is needed for each thread to write into the
  // QString declared here. Each has its own destination, and they are read only after both joins.
  std::thread h1(pedir, std::ref(a)), h2(pedir, std::ref(b));
  h1.join();
  h2.join();
  // Two empty results would also be equal, so this check is what gives the comparison below its
  // meaning.
  EXPECT_FALSE(a.isEmpty());
  EXPECT_EQ(a, b);
  EXPECT_EQ(decodificar(a).size(), QSize(256, 128));
}
