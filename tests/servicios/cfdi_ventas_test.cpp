// La factura de ventas registradas de verdad: el documento suma al centavo lo que el cliente pagó
// (los precios del mostrador ya traen el IVA), cada renglón cuadra cantidad × precio con su importe,
// y la forma y el método de pago salen de cómo se pagó la venta.

#include <gtest/gtest.h>

#include <cmath>

#include "nucleo/database.h"
#include "nucleo/metodos_pago.h"
#include "nucleo/numeros.h"
#include "qt_ui/caja/checkout_datos.h"
#include "servicios/cfdi.h"
#include "soporte/base_temporal.h"

using namespace bruvela;

namespace {

// Registers sales in a temporary database, reads them back and checks the invoice built from the
// stored record. The path is registrar_venta, obtener_venta, then conceptos_de_venta and
// pago_de_venta, whose results feed construir_cfdi. Amounts in the document are text, so they are
// turned into numbers before doing arithmetic with them. Text that isn't a number becomes NAN,
// which fails the comparisons instead of passing as zero.
double numero(const Json& v) { return leer_real(QString::fromStdString(v.get<std::string>())).value_or(NAN); }
// A missing member counts as zero, because a line without a discount carries no Discount at all.
double numero(const Json& o, const char* campo) { return o.contains(campo) ? numero(o[campo]) : 0.0; }

// The defaults describe a cash sale without a client discount, with enough received to cover any
// case below, so a row states only what differs.
struct Venta {
  std::vector<RenglonCarrito> carrito;
  double descuento_cliente = 0;
  QString metodo = METODO_EFECTIVO;
  double recibido = 1000;
};

TEST(CfdiDeVenta, ElDocumentoSumaLoCobradoAlCentavo) {
  pruebas::BaseTemporal base;
  Database& db = base.db();
  const auto c = pruebas::sembrar_catalogo(db);
  // El jabón va 2x1 y los ganchos 3x2; un cliente tiene 10 % de descuento.
  db.agregar_promocion_producto(c.jabon_producto, QStringLiteral("2X1"));
  db.agregar_promocion_producto(c.ganchos_producto, QStringLiteral("3X2"));
  const std::int64_t cliente = pruebas::agregar_cliente(db, QStringLiteral("Lucía"), 10);

  const auto jabon = [&](double n) { return pruebas::renglon_de(db, c.jabon, n); };
  const auto ganchos = [&](double n) { return pruebas::renglon_de(db, c.ganchos, n); };
  const auto lavado = [&](double kg) { return pruebas::renglon_servicio(db, c.lavado, kg); };
  struct Caso {
    const char* nombre;
    Venta venta;
  };
  // The rows mix quantity promotions, a client discount and rounding to whole pesos, since each
  // can separate the list price from the amount charged. For example, 4.35 kg at 108.75 plus
  // hangers at 15 is 123.75, charged as 124.
  const Caso casos[] = {
      {"lavado, jabón y ganchos en efectivo", {{lavado(6), jabon(1), ganchos(1)}}},
      {"$105 con tarjeta", {{lavado(3), ganchos(2)}, 0, METODO_TARJETA}},
      {"2x1 y 3x2", {{jabon(2), ganchos(3)}}},
      {"kilos pesados que redondean a pesos (92.50 → 93)", {{lavado(3.7)}}},
      {"kilos que redondean hacia abajo (108.75 + 15 → 124)", {{lavado(4.35), ganchos(1)}}},
      {"descuento del cliente con promoción y redondeo", {{jabon(3), ganchos(4), lavado(2.9)}, 10}},
      {"un solo centavo de ganchos", {{ganchos(1), lavado(5.01)}, 0, METODO_TRANSFERENCIA}},
  };
  for (const Caso& k : casos) {
    SCOPED_TRACE(k.nombre);
    OpcionesVenta op;
    op.descuento_porcentaje = k.venta.descuento_cliente;
    // The client is attached only to the discounted sale; the others are registered without one.
    if (k.venta.descuento_cliente > 0) op.cliente_id = cliente;
    const std::int64_t id = db.registrar_venta(k.venta.carrito, k.venta.metodo, QStringLiteral("x"), k.venta.recibido,
                                               QStringLiteral("ana"), op);
    const VentaConDetalle v = db.obtener_venta(id);
    const double total = v.venta.real("total");
    const cfdi::PagoDeFactura pago = cfdi::pago_de_venta(v.venta);
    // The charged total is passed along because rounding to pesos happens on the whole sale, not
    // on a line. For 3.7 kg the line is worth 92.50 but the sale is 93, and the document has to
    // add up to 93.
    const Json doc = cfdi::construir_cfdi({QStringLiteral("64000")}, {}, cfdi::conceptos_de_venta(db, v), pago.forma,
                                          pago.metodo, std::nullopt, QString::number(id), total);
    // Stops here if a sale line was dropped or merged, since the sums below would then say little.
    ASSERT_EQ(doc["Items"].size(), v.detalle.size());
    double suma = 0;
    for (const Json& i : doc["Items"]) {
      SCOPED_TRACE(i["Description"].get<std::string>());
      const double importe = numero(i, "Subtotal"), descuento = numero(i, "Discount");
      const Json& iva = i["Taxes"][0];
      // Lo que el PAC comprueba renglón por renglón.
      EXPECT_EQ(redondear_centavos(numero(i, "Quantity") * numero(i, "UnitPrice")), importe);
      EXPECT_EQ(redondear_centavos(importe - descuento), numero(iva, "Base"));
      // The tax is the remainder after rounding the base, so it can stray slightly from the exact
      // rate. On 180 the base is 155.17, whose 16 % is 24.8272, against a written 24.83.
      EXPECT_LE(std::fabs(numero(iva, "Total") - numero(iva, "Base") * cfdi::IVA_TASA), 0.01);
      EXPECT_EQ(redondear_centavos(numero(iva, "Base") + numero(iva, "Total")), numero(i, "Total"));
      EXPECT_GE(descuento, 0);
      suma += numero(i, "Total");
    }
    // The sum is rounded first because adding decimal cents in binary leaves tiny residues.
    EXPECT_EQ(redondear_centavos(suma), total);
    EXPECT_EQ(doc["PaymentMethod"], "PUE");
    EXPECT_EQ(doc["Folio"], QString::number(id).toStdString());
  }
}

// Una venta de $180 y una de $105 se facturan por eso, no por 16 % más.
TEST(CfdiDeVenta, UnRenglonConIvaIncluido) {
  struct Caso {
    double cobrado;
    const char* base;
    const char* iva;
  };
  // The amount is divided by 1.16 and the tax takes the rest: 180 / 1.16 rounds to 155.17, leaving
  // 24.83. At one cent, 0.0086 rounds up to 0.01 and nothing is left for tax.
  const Caso casos[] = {{180, "155.17", "24.83"}, {105, "90.52", "14.48"}, {0.01, "0.01", "0.00"}};
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.cobrado);
    // Held by value, since the document it is taken from is a temporary.
    const Json i = cfdi::construir_cfdi({QStringLiteral("64000")}, {},
                                        {cfdi::Concepto{.descripcion = QStringLiteral("x"),
                                                        .cantidad = 1,
                                                        .precio_unitario = c.cobrado,
                                                        .subtotal = c.cobrado}})["Items"][0];
    EXPECT_EQ(i["Taxes"][0]["Base"], c.base);
    EXPECT_EQ(i["Taxes"][0]["Total"], c.iva);
    EXPECT_EQ(i["Total"], cfdi::importe(c.cobrado).toStdString());
  }
}

TEST(CfdiDeVenta, FormaYMetodoDePago) {
  pruebas::BaseTemporal base;
  Database& db = base.db();
  const auto c = pruebas::sembrar_catalogo(db);
  const std::int64_t cliente = pruebas::agregar_cliente(db, QStringLiteral("Lucía"));
  struct Caso {
    QString metodo;
    double recibido;  // de una orden: el anticipo
    const char* forma;
    const char* metodo_sat;
  };
  // Four kilos cost 100. An order with 40 paid still has a balance, so it gives "99" and "PPD";
  // with 100 paid nothing is owed and it is invoiced like a cash sale.
  const Caso casos[] = {
      {METODO_EFECTIVO, 200, "01", "PUE"}, {METODO_TRANSFERENCIA, 100, "03", "PUE"}, {METODO_TARJETA, 100, "04", "PUE"},
      {METODO_PEDIDO, 40, "99", "PPD"},    {METODO_PEDIDO, 100, "01", "PUE"},  // una orden ya pagada completa
  };
  for (const Caso& k : casos) {
    SCOPED_TRACE(k.metodo.toStdString() + " " + std::to_string(k.recibido));
    OpcionesVenta op;
    op.cliente_id = cliente;
    // Only orders get a delivery date; the immediate sales leave it unset.
    if (k.metodo == METODO_PEDIDO) op.fecha_entrega = QStringLiteral("2030-01-02 18:00");
    const std::int64_t id = db.registrar_venta({pruebas::renglon_servicio(db, c.lavado, 4)}, k.metodo,
                                               QStringLiteral("Lucía"), k.recibido, QStringLiteral("ana"), op);
    // The payment data comes from the stored sale, so this also covers what registrar_venta saved
    // about the advance.
    const cfdi::PagoDeFactura p = cfdi::pago_de_venta(db.obtener_venta(id).venta);
    EXPECT_EQ(p.forma, k.forma);
    EXPECT_EQ(p.metodo, k.metodo_sat);
  }
}

}  // namespace
