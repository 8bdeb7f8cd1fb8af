// Ventas, órdenes, abonos y estados que llegan del teléfono: lo cobrado allá se registra y se avisa.
#include <gtest/gtest.h>

#include "bandeja_apoyo.h"
#include "soporte/sentencias.h"

using namespace bruvela;
using namespace bruvela::movil;
using namespace bruvela::pruebas;

namespace {

// El texto esperado con el número de la orden en lugar de "%1".
std::string con_folio(std::string texto, const QString& folio) {
  // Replaces just the first mark. Text without one, including the empty text of a case that
  // expects no message, comes back unchanged, so the tables can pass all their messages through
  // here.
  if (auto i = texto.find("%1"); i != std::string::npos) texto.replace(i, 2, folio.toStdString());
  return texto;
}

// Sales, orders and payments that reach the computer after the money has changed hands. The
// helpers build operations that are valid as they stand, so that a case writes only what it
// changes, and venta_guardada goes from the receipt back to the stored row.
class BandejaDinero : public BaseBandeja {
 protected:
  // The till is opened before each test and after the base has done its own preparation, so that
  // the money operations find it open.
  void SetUp() override {
    BaseBandeja::SetUp();
    abrir_caja();
  }
  // extra_datos is written over the defaults, so sending metodo_pago replaces «Efectivo». extra
  // does not go into the sale's data but beside it in the operation, where the client reference
  // and the creation date travel.
  Json venta(const std::string& uuid, Json renglones, Json extra_datos = Json::object(), Json extra = Json::object()) {
    Json d = {{"metodo_pago", "Efectivo"}, {"renglones", std::move(renglones)}};
    for (auto it = extra_datos.begin(); it != extra_datos.end(); ++it) d[it.key()] = it.value();
    return op(uuid, "venta", std::move(d), std::move(extra));
  }
  // The default order is 3 kilos at 100 with 100 paid in advance: total 300, balance 200. Many
  // expected figures below come from these numbers, so changing a default means revising them.
  Json pedido(const std::string& uuid, Json datos, Json extra = Json::object()) {
    Json d = {{"renglones", {renglon_servicio(servicio_kilo(), 100, 3, "kilo")}},
              {"entrega", "2026-08-27 18:00"},
              {"anticipo", 100}};
    // An empty {} passed as datos becomes a null Json, which has nothing to go through, and the
    // defaults stay. A key that does come replaces the whole value: an empty renglones leaves the
    // order with no lines.
    for (auto it = datos.begin(); it != datos.end(); ++it) d[it.key()] = it.value();
    return op(uuid, "pedido_nuevo", std::move(d), std::move(extra));
  }
  // Only for operations that were accepted. A rejected one has a null id and the conversion to a
  // number throws.
  Fila venta_guardada(const Json& acuse) { return db().obtener_venta(acuse.at("id").get<std::int64_t>()).venta; }
};

// The sale is 3 × 25 = 75. In cash, a received amount that is missing, unreadable or below the
// total is raised to 75, while 100 is kept because it is above it. By card the 500 is not read and
// the total is stored.
TEST_F(BandejaDinero, LoRecibidoEnEfectivoNuncaEsMenosQueElTotal) {
  struct Caso {
    const char* nombre;
    Json datos;
    double recibido;
  };
  const Caso casos[] = {
      {"sin recibido", Json::object(), 75},
      {"recibido menor", {{"recibido", 50}}, 75},
      {"recibido ilegible", {{"recibido", "mucho"}}, 75},
      {"recibido mayor", {{"recibido", 100}}, 100},
      {"con tarjeta no se lee lo recibido", {{"metodo_pago", "Tarjeta"}, {"recibido", 500}}, 75},
  };
  int n = 0;
  for (const Caso& c : casos) {
    const Json a = aplicar_una(
        venta("ven-0000" + std::to_string(++n), {renglon_servicio(servicio_kilo(), 25, 3, "kilo")}, c.datos));
    // Stops at the first sale that was not accepted, since without an id there is no row to read.
    ASSERT_EQ(s(a.at("resultado")), "aplicada") << c.nombre << " " << s(a.at("mensaje"));
    const Fila v = venta_guardada(a);
    EXPECT_DOUBLE_EQ(v.real("total"), 75) << c.nombre;
    EXPECT_DOUBLE_EQ(v.real("recibido"), c.recibido) << c.nombre;
  }
}

// El total se suma en centavos y se redondea a pesos, mitades hacia arriba; se guarda lo de los renglones.
TEST_F(BandejaDinero, ElTotalEsElDeLosRenglonesEnPesosEnteros) {
  // del_telefono is the total the phone says it charged, guardado the one that must be stored, and
  // aviso is empty when there is nothing to point out.
  struct Caso {
    std::vector<double> precios;
    Json del_telefono;
    double guardado;
    std::string aviso;
  };
  // 100.00 + 49.40 = 149.40 goes down to 149, and the 150 charged is reported. 100.10 + 49.40 =
  // 149.50 goes up to 150, and one cent less goes down to 149. Adding 0.10 + 0.20 + 149.20 as
  // cents gives exactly 14950, with no decimal error pulling the half below. A total that arrives
  // as text, "150", raises no notice even though 149 is stored.
  const Caso casos[] = {
      {{100.00, 49.40},
       150,
       149,
       "El teléfono cobró $150.00 y los renglones suman $149.00: se guardó lo de los renglones."},
      {{100.10, 49.40}, 150, 150, ""},
      {{100.10, 49.39}, 149, 149, ""},
      {{0.10, 0.20, 149.20}, 150, 150, ""},
      {{33.33, 33.33, 33.33}, 100, 100, ""},
      {{149.49}, "150", 149, ""},
  };
  int n = 0;
  for (const Caso& c : casos) {
    Json renglones = Json::array();
    // The quantity is 1, so the price of each line is also its amount and the sum can be read
    // straight from the table.
    for (double p : c.precios) renglones.push_back(renglon_servicio(servicio_kilo(), p, 1, "", "Planchado"));
    const Json a = aplicar_una(venta("tot-0000" + std::to_string(++n), renglones, {{"total", c.del_telefono}}));
    EXPECT_DOUBLE_EQ(venta_guardada(a).real("total"), c.guardado) << n;
    EXPECT_EQ(s(a.at("mensaje")), c.aviso) << n;
    EXPECT_EQ(s(a.at("resultado")), c.aviso.empty() ? "aplicada" : "con_aviso") << n;
  }
}

// The sale has already been charged on the phone, so missing stock or an unknown product cannot
// stop it. It is recorded in full and each problem goes into the message.
TEST_F(BandejaDinero, LoQueYaNoEstaONoAlcanzaSeCobraIgualYSeAvisa) {
  const std::int64_t jabon = articulo(QStringLiteral("Jabón"), 30, 3);
  const std::int64_t borrado = articulo(QStringLiteral("Cloro"), 20, 5);
  db().eliminar_producto(db().obtener_variante(borrado)->entero("producto_id"));
  // Three situations in one sale: a product with too little stock, one deleted on the computer,
  // and one created on the phone that has not arrived yet, referred to by uuid.
  const Json a = aplicar_una(
      venta("ven-00001", {renglon_producto(por_id(jabon), 30, 5), renglon_producto(por_id(borrado), 20, 1, "Cloro"),
                          renglon_producto(por_uuid("pro-nunca"), 10, 1, "Suavizante")}));
  EXPECT_EQ(s(a.at("resultado")), "con_aviso");
  // The notices are joined into one text. The one about short stock comes last even though its
  // line is the first of the sale.
  EXPECT_EQ(s(a.at("mensaje")),
            "«Cloro» ya no está en el inventario de la computadora. Se cobró sin descontarlo del inventario. "
            "El producto todavía no llega a la computadora. Se cobró sin descontarlo del inventario. "
            "De Jabón se vendieron 5 y en la computadora había 3: la existencia quedó en 0. Conviene contarlo.");
  // 3 − 5 would be −2; stock stops at 0 and the notice gives both figures so that someone can
  // count the shelf.
  EXPECT_EQ(stock(jabon), 0);
  const VentaConDetalle v = db().obtener_venta(a.at("id").get<std::int64_t>());
  ASSERT_EQ(v.detalle.size(), 3u);
  EXPECT_EQ(v.detalle[0].entero("variante_id"), jabon);
  // The deleted product's line is kept without a link to a variant but with the name the phone
  // sent, so the sale can still say what was sold.
  EXPECT_TRUE(v.detalle[1].es_nulo("variante_id"));
  EXPECT_EQ(v.detalle[1].texto("nombre_producto"), QStringLiteral("Cloro"));
  // 5 × 30 + 20 + 10 = 180: the lines that could not be tied to stock are charged too.
  EXPECT_DOUBLE_EQ(v.venta.real("total"), 180);
}

// Each row sends a sale with a single line. cantidad is compared just for accepted sales, so the 0
// in the rejected rows is filler.
TEST_F(BandejaDinero, LasCantidadesSeLeenComoSeCobraron) {
  struct Caso {
    Json renglon;
    std::string resultado;
    std::string mensaje;
    double cantidad;
  };
  const std::int64_t jabon = articulo(QStringLiteral("Jabón"), 30, 10);
  // A decimal comma is accepted, "3,5" is 3.5, and kilos are rounded to three decimals, 2.3456 to
  // 2.346. Products go in whole pieces and 1.5 is refused, not rounded. One bad line rejects the
  // sale, and the message names the line that caused it.
  const Caso casos[] = {
      {renglon_servicio(servicio_kilo(), 25, "3,5", "kilo"), "aplicada", "", 3.5},
      {renglon_servicio(servicio_kilo(), 25, 2.3456), "aplicada", "", 2.346},  // el servicio base es por kilo
      {renglon_servicio(servicio_kilo(), 25, 0), "rechazada",
       "La cantidad de «lavado por kilo» tiene que ser mayor que cero.", 0},
      {renglon_producto(por_id(jabon), 30, 1.5), "rechazada", "La cantidad de «jabón» va en piezas enteras.", 0},
      {renglon_producto(por_id(jabon), 30, "dos"), "rechazada", "La cantidad de «jabón» tiene que ser un número.", 0},
      {renglon_producto(por_id(jabon), -1, 1), "rechazada", "El precio de «jabón» no puede ser negativo.", 0},
      {{{"tipo", "regalo"}, {"precio", 1}}, "rechazada", "Un renglón de la venta no se entiende («regalo»).", 0},
  };
  int n = 0;
  for (const Caso& c : casos) {
    const Json a = aplicar_una(venta("can-0000" + std::to_string(++n), {c.renglon}));
    EXPECT_EQ(s(a.at("resultado")), c.resultado) << n;
    EXPECT_EQ(s(a.at("mensaje")), c.mensaje) << n;
    if (c.resultado == "aplicada") {
      EXPECT_DOUBLE_EQ(db().obtener_venta(a.at("id").get<std::int64_t>()).detalle.at(0).real("cantidad"), c.cantidad);
    }
  }
}

// A client who cannot be linked does not hold back a sale: it is stored with no client_id under
// «Cliente Mostrador». The message separates a client who was removed from one who has not arrived
// yet.
TEST_F(BandejaDinero, LaVentaSeLigaAlClienteSoloSiSigueActivo) {
  const std::int64_t marta = cliente(QStringLiteral("Marta Ruiz"));
  const std::int64_t ido = cliente(QStringLiteral("Pedro Ido"));
  db().eliminar_cliente(ido);
  struct Caso {
    Json referencia;
    std::optional<std::int64_t> ligado;
    std::string cliente;
    std::string mensaje;
  };
  const Caso casos[] = {
      {por_id(marta), marta, "Marta Ruiz", ""},
      {por_id(ido), std::nullopt, "Cliente Mostrador",
       "El cliente ya no está en la computadora: la venta se guardó sin ligarla."},
      {por_uuid("cli-nunca"), std::nullopt, "Cliente Mostrador",
       "El cliente todavía no llega a la computadora. La venta se guardó sin ligarla al cliente."},
  };
  int n = 0;
  for (const Caso& c : casos) {
    // The reference goes in extra, beside the sale's data. The {} before it adds nothing to those
    // data.
    const Json a =
        aplicar_una(venta("lig-0000" + std::to_string(++n), {renglon_servicio(servicio_kilo(), 25, 3, "kilo")}, {},
                          {{"cliente", c.referencia}}));
    const Fila v = venta_guardada(a);
    // entero_opt tells a null column from a number, so a sale without a client is compared with
    // nullopt and not with 0.
    EXPECT_EQ(v.entero_opt("cliente_id"), c.ligado) << n;
    EXPECT_EQ(s(v.texto("cliente")), c.cliente) << n;
    EXPECT_EQ(s(a.at("mensaje")), c.mensaje) << n;
  }
}

TEST_F(BandejaDinero, ElDetalleDiceQueSeCobroYConQueComprobante) {
  // 4 × 25 = 100. The receipt number loses its surrounding spaces and the date is the one on which
  // the phone charged, written without seconds.
  const Json a = aplicar_una(venta("ven-00001", {renglon_servicio(servicio_kilo(), 25, 4, "kilo")},
                                   {{"metodo_pago", "Transferencia"}, {"nombre_cliente", "Luis"}, {"folio", " T-17 "}},
                                   {{"creada", "2026-08-25 09:05:33"}}));
  const std::string id = std::to_string(a.at("id").get<std::int64_t>());
  EXPECT_EQ(s(a.at("texto")),
            "cobró $100.00 (transferencia) a Luis; venta #" + id + ", comprobante T-17 del 25/08/2026 09:05");
  // Una fecha del teléfono en el futuro se toma como ahora.
  const Json b = aplicar_una(venta("ven-00002", {renglon_servicio(servicio_kilo(), 25, 4, "kilo")}, {{"folio", "T-18"}},
                                   {{"creada", "2031-01-01 00:00:00"}}));
  EXPECT_NE(s(b.at("texto")).find("comprobante T-18 del 25/08/2026 18:00"), std::string::npos) << s(b.at("texto"));
  // There are no lines either, yet the answer is about the payment method: the method is checked
  // before the content. The next check uses an accepted method and so reaches the message about
  // the empty sale.
  EXPECT_EQ(s(aplicar_una(op("ven-00003", "venta", {{"metodo_pago", "Apartado"}, {"renglones", Json::array()}}))
                  .at("mensaje")),
            "Desde el teléfono no se cobra con «Apartado»: las órdenes de lavado se reciben en Órdenes.");
  EXPECT_EQ(s(aplicar_una(op("ven-00004", "venta", {{"metodo_pago", "Efectivo"}, {"renglones", Json::array()}}))
                  .at("mensaje")),
            "La venta llegó sin nada que cobrar.");
}

// Each row changes the default order just enough to touch one rule. saldo and entrega are read
// only if the order was accepted.
TEST_F(BandejaDinero, UnaOrdenSeRegistraConSuAnticipoSuEntregaYSuCliente) {
  const std::int64_t marta = cliente(QStringLiteral("Marta Ruiz"));
  struct Caso {
    const char* nombre;
    Json datos;
    Json extra;
    std::string resultado;
    std::string mensaje;
    double saldo;
    std::string entrega;
  };
  // An advance above the total does not leave a negative balance: 500 against 300 ends at 0 with a
  // notice. A date written without zeros is completed, «2026-8-5 7:5» to «2026-08-05 07:05», and
  // one without a time stays without it. A well-written date that is not in the calendar, 30
  // February, is rejected like unreadable text.
  const Caso casos[] = {
      {"normal", {{"total", 300}}, {{"cliente", por_id(marta)}}, "aplicada", "", 200, "2026-08-27 18:00"},
      {"anticipo mayor al total",
       {{"anticipo", 500}, {"entrega", "2026-8-5 7:5"}},
       {{"cliente", por_id(marta)}},
       "con_aviso",
       "El anticipo ($500.00) era más que el total ($300.00): la orden quedó pagada por completo.",
       0,
       "2026-08-05 07:05"},
      {"solo fecha", {{"entrega", "2026-09-01"}}, {{"cliente", por_id(marta)}}, "aplicada", "", 200, "2026-09-01"},
      {"fecha ilegible",
       {{"entrega", "mañana"}},
       {{"cliente", por_id(marta)}},
       "rechazada",
       "La fecha de entrega de la orden no se entiende.",
       0,
       ""},
      {"día que no existe",
       {{"entrega", "2026-02-30"}},
       {{"cliente", por_id(marta)}},
       "rechazada",
       "La fecha de entrega de la orden no se entiende.",
       0,
       ""},
      {"sin anticipo",
       {{"anticipo", 0}},
       {{"cliente", por_id(marta)}},
       "rechazada",
       "El anticipo de la orden tiene que ser mayor a cero.",
       0,
       ""},
      {"sin renglones",
       {{"renglones", Json::array()}},
       {{"cliente", por_id(marta)}},
       "rechazada",
       "La orden llegó sin lo que se encarga.",
       0,
       ""},
      {"sin cliente", Json::object(), Json::object(), "rechazada", "La orden llegó sin decir de quién es.", 0, ""},
  };
  int n = 0;
  for (const Caso& c : casos) {
    const Json a = aplicar_una(pedido("ord-0000" + std::to_string(++n), c.datos, c.extra));
    EXPECT_EQ(s(a.at("resultado")), c.resultado) << c.nombre;
    EXPECT_EQ(s(a.at("mensaje")), c.mensaje) << c.nombre;
    // A rejected order stored nothing, so there is no row to compare and the id is null.
    if (c.resultado == "rechazada") continue;
    const Fila v = venta_guardada(a);
    EXPECT_EQ(v.texto("metodo_pago"), METODO_PEDIDO);
    EXPECT_EQ(v.texto("estado_pedido"), QStringLiteral("Recibido"));
    EXPECT_EQ(v.entero("cliente_id"), marta);
    EXPECT_DOUBLE_EQ(v.real("saldo_pendiente"), c.saldo) << c.nombre;
    EXPECT_EQ(s(v.texto("fecha_entrega")), c.entrega) << c.nombre;
  }
}

// An order means that clothes were already received, so none of these client problems rejects it:
// an unknown client is created, a credit limit is exceeded with a notice, and a removed client
// keeps the order.
TEST_F(BandejaDinero, LaOrdenDeUnClienteQueNoEstaLoDaDeAltaYAvisaDelCredito) {
  const Json a = aplicar_una(pedido("ord-00001", {{"nombre_cliente", "  Nora Díaz "}, {"folio", "F-9"}},
                                    {{"cliente", por_uuid("cli-nunca")}}));
  EXPECT_EQ(
      s(a.at("mensaje")),
      "El cliente de la orden no estaba en la computadora: se dio de alta a «Nora Díaz» para no perder la orden.");
  const Fila v = venta_guardada(a);
  const auto nora = db().obtener_cliente(v.entero("cliente_id"));
  // Must stop here if the client was not created, because the lines below read its name.
  ASSERT_TRUE(nora);
  EXPECT_EQ(nora->texto("nombre"), QStringLiteral("Nora Díaz"));
  // The order number is the sale's id padded to six digits, so id 7 would be shown as 000007. The
  // name in the text is already the trimmed one.
  EXPECT_EQ(s(a.at("texto")),
            "recibió la orden de lavado #" +
                QStringLiteral("%1").arg(v.entero("id"), 6, 10, QLatin1Char('0')).toStdString() +
                " de Nora Díaz para el 2026-08-27 18:00 ($300.00, anticipo $100.00), comprobante F-9");

  // Con límite de crédito: se registra aunque lo pase (ya se recibió la ropa) y se avisa.
  DatosCliente d;
  d.nombre = QStringLiteral("Lalo Ríos");
  d.limite_credito = 250;
  const std::int64_t lalo = db().agregar_cliente(d);
  orden(lalo, 200, 100);  // ya debe 100
  // 100 already owed plus the 200 left on this order make 300, above the limit of 250. It is
  // recorded all the same.
  const Json b = aplicar_una(pedido("ord-00002", {}, {{"cliente", por_id(lalo)}}));
  EXPECT_EQ(s(b.at("resultado")), "con_aviso");
  EXPECT_EQ(s(b.at("mensaje")), "Con esta orden, Lalo Ríos debe $300.00: más que su límite de crédito ($250.00).");
  // Un cliente dado de baja: la orden queda a su nombre.
  db().eliminar_cliente(lalo);
  // The advance of 300 covers the whole total, so this order adds no debt and the only notice
  // expected is the one about the removed client.
  const Json c = aplicar_una(pedido("ord-00003", {{"anticipo", 300}}, {{"cliente", por_id(lalo)}}));
  EXPECT_EQ(s(c.at("mensaje")),
            "«Lalo Ríos» está dado de baja en la computadora; la orden quedó a su nombre de todos modos.");
  // Unlike a sale to a removed client, which loses the link, the order stays tied to this client's
  // id.
  EXPECT_EQ(venta_guardada(c).entero("cliente_id"), lalo);
}

// Lo que ya debe sale de sus órdenes, por el índice del cliente: no se leen todas las ventas.
TEST_F(BandejaDinero, ElAvisoDeCreditoSumaSoloLoQueDebeEseCliente) {
  // Three orders that tell a correct sum from a wrong one: 100 owed by this client, one paid in
  // full, and another client's debt of 800. The right figure is 100 + 200 = 300; mixing in the
  // other client's would give 1100.
  DatosCliente d;
  d.nombre = QStringLiteral("Lalo Ríos");
  d.limite_credito = 250;
  const std::int64_t lalo = db().agregar_cliente(d);
  orden(lalo, 200, 100);                                     // debe 100
  orden(lalo, 80, 80);                                       // pagada
  orden(cliente(QStringLiteral("Otra Clienta")), 900, 100);  // lo de otra no cuenta
  Json a;
  {
    // The recorder covers just the order under test, not the ones prepared above or the later
    // checks. The receipt is declared outside so that it outlives the block.
    AnotarSentencias anotadas(db());
    a = aplicar_una(pedido("cre-00001", {}, {{"cliente", por_id(lalo)}}));  // le quedan 200
    // An empty result means that no statement went through the whole ventas table. The right debt
    // obtained by reading every sale would fail here.
    EXPECT_EQ(recorridos(db(), anotadas.sentencias(), QStringLiteral("ventas")), "");
  }
  EXPECT_EQ(s(a.at("resultado")), "con_aviso");
  EXPECT_EQ(s(a.at("mensaje")), "Con esta orden, Lalo Ríos debe $300.00: más que su límite de crédito ($250.00).");
}

// A payment never takes off more than is owed. What was charged in excess on the phone is not
// stored as credit; the message says how much to give back.
TEST_F(BandejaDinero, UnAbonoMayorAlSaldoSeRegistraPorElSaldoYSeAvisaDeLaDevolucion) {
  const std::int64_t marta = cliente(QStringLiteral("Marta Ruiz"));
  struct Caso {
    const char* nombre;
    double anticipo;
    Json monto;
    std::string resultado;
    std::string mensaje;
    double saldo_despues;
    std::string texto;
  };
  // The orders are for 250. With 100 in advance 150 is owed: paying 50 leaves 100, paying 150
  // settles it, and paying 200 records 150 and reports 50 left over. With 250 in advance nothing
  // is owed, so there is nothing to record and the whole 80 is to be returned. The rejections for
  // a zero or missing amount leave the balance at 150.
  const Caso casos[] = {
      {"parcial", 100, 50, "aplicada", "", 100,
       "cobró $50.00 a cuenta de la orden de lavado #%1 de Luis Pérez (le resta $100.00)"},
      {"exacto", 100, 150, "aplicada", "", 0,
       "cobró $150.00 a cuenta de la orden de lavado #%1 de Luis Pérez (quedó pagada)"},
      {"de más", 100, 200, "con_aviso",
       "La orden debía $150.00 en la computadora y en el teléfono se cobraron $200.00: se registraron $150.00, y los "
       "$50.00 de más hay que devolvérselos.",
       0, "cobró $150.00 a cuenta de la orden de lavado #%1 de Luis Pérez (quedó pagada)"},
      {"ya pagada", 250, 80, "rechazada",
       "La orden #%1 de Luis Pérez ya estaba pagada en la computadora: los $80.00 cobrados en el teléfono sobran y hay "
       "que devolvérselos.",
       0, ""},
      {"cero", 100, 0, "rechazada", "El abono tiene que ser mayor a cero.", 150, ""},
      {"sin monto", 100, nullptr, "rechazada", "Falta el abono.", 150, ""},
  };
  int n = 0;
  for (const Caso& c : casos) {
    // A new order for each row, since one payment would change the balance the next row starts
    // from.
    const std::int64_t id = orden(marta, 250, c.anticipo);
    // The order number as the messages write it, six digits with zeros in front. It is known only
    // after the order is created, so the table holds %1 and con_folio fills it in.
    const QString folio = QStringLiteral("%1").arg(id, 6, 10, QLatin1Char('0'));
    const Json a = aplicar_una(
        op("abo-0000" + std::to_string(++n), "pedido_abono", {{"monto", c.monto}}, {{"pedido", por_id(id)}}));
    EXPECT_EQ(s(a.at("resultado")), c.resultado) << c.nombre;
    EXPECT_EQ(s(a.at("mensaje")), con_folio(c.mensaje, folio)) << c.nombre;
    // A rejected payment has no texto key, and at() would throw, so its absence is compared as
    // empty text.
    EXPECT_EQ(a.contains("texto") ? s(a.at("texto")) : "", con_folio(c.texto, folio)) << c.nombre;
    EXPECT_DOUBLE_EQ(db().obtener_venta(id).venta.real("saldo_pendiente"), c.saldo_despues) << c.nombre;
  }
  // Lo que no es una orden no se abona.
  const Json v = aplicar_una(
      op("abo-00099", "pedido_abono", {{"monto", 10}},
         {{"pedido", por_id(aplicar_una(venta("ven-00001", {renglon_servicio(servicio_kilo(), 25, 3, "kilo")}))
                                .at("id")
                                .get<std::int64_t>())}}));
  EXPECT_EQ(s(v.at("mensaje")), "Esa orden ya no está en la computadora.");
}

// Solo hacia adelante; entregar desde el teléfono exige que no deba nada.
TEST_F(BandejaDinero, ElEstadoDeUnaOrdenSoloAvanza) {
  const std::int64_t marta = cliente(QStringLiteral("Marta Ruiz"));
  // en_la_computadora is the state the order has when the operation arrives, and queda the one it
  // must have afterwards. When they are equal the operation changed nothing, and the audit check
  // relies on that.
  struct Caso {
    const char* nombre;
    QString en_la_computadora;
    double anticipo;
    std::string nuevo;
    std::string resultado;
    std::string mensaje;
    QString queda;
  };
  // Going back from «Listo» to «En proceso» gives a notice and not a rejection, and repeating the
  // same state is accepted silently. Steps may be skipped: a paid order goes from «Recibido» to
  // «Entregado» at once. With 100 of the 250 paid it still owes 150, and delivery is refused.
  const Caso casos[] = {
      {"atrás", QStringLiteral("Listo"), 100, "En proceso", "con_aviso",
       "En la computadora la orden #%1 de Luis Pérez ya estaba «Listo»; se quedó así.", QStringLiteral("Listo")},
      {"igual", QStringLiteral("Recibido"), 100, "Recibido", "aplicada", "", QStringLiteral("Recibido")},
      {"un paso", QStringLiteral("Recibido"), 100, " En proceso ", "aplicada", "", QStringLiteral("En proceso")},
      {"entregar pagada", QStringLiteral("Recibido"), 250, "Entregado", "aplicada", "", QStringLiteral("Entregado")},
      {"entregar debiendo", QStringLiteral("Listo"), 100, "Entregado", "rechazada",
       "La orden #%1 de Luis Pérez todavía debe $150.00: desde el teléfono no se entrega ropa sin cobrar lo que falta.",
       QStringLiteral("Listo")},
      {"estado raro", QStringLiteral("Recibido"), 100, "Perdida", "rechazada", "«Perdida» no es un estado de orden.",
       QStringLiteral("Recibido")},
  };
  int n = 0;
  for (const Caso& c : casos) {
    const std::int64_t id = orden(marta, 250, c.anticipo);
    // Orders start at «Recibido», so they are moved only when the row asks for another state.
    if (c.en_la_computadora != QLatin1String("Recibido"))
      db().actualizar_estado_pedido(id, c.en_la_computadora, QStringLiteral("ana"));
    // Counted after the order has been created and moved, so that whatever those steps wrote to
    // the audit is not mixed with what the phone's operation writes.
    const long long auditoria = contar_filas(db(), "auditoria");
    const Json a = aplicar_una(
        op("est-0000" + std::to_string(++n), "pedido_estado", {{"estado", c.nuevo}}, {{"pedido", por_id(id)}}));
    const QString folio = QStringLiteral("%1").arg(id, 6, 10, QLatin1Char('0'));
    EXPECT_EQ(s(a.at("resultado")), c.resultado) << c.nombre;
    EXPECT_EQ(s(a.at("mensaje")), con_folio(c.mensaje, folio)) << c.nombre;
    EXPECT_EQ(db().obtener_venta(id).venta.texto("estado_pedido"), c.queda) << c.nombre;
    // Sin cambio no hay auditoría; con cambio, la del almacén y la del teléfono.
    const bool cambio = c.queda != c.en_la_computadora;
    EXPECT_EQ(contar_filas(db(), "auditoria") - auditoria, cambio ? 2 : 0) << c.nombre;
    // The id comes back even when the state was left alone, with notice or without; only a
    // rejection leaves it null. Both branches are wrapped in Json so that the conditional has a
    // single type.
    EXPECT_EQ(a.at("id"), c.resultado == "rechazada" ? Json(nullptr) : Json(id)) << c.nombre;
  }
}

}  // namespace
