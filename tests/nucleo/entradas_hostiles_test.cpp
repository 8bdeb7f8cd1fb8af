// Lo que llega de un archivo, de un ajuste guardado o de una descarga no tumba el programa ni
// guarda datos imposibles: JSON demasiado hondo, precios negativos o enormes, stock que desborda,
// comodines de LIKE, medidas del ticket absurdas, disparadores y vistas ajenos.

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <cmath>
#include <limits>

#include "nucleo/database.h"
#include "nucleo/json.h"
#include "nucleo/limites.h"
#include "nucleo/version.h"
#include "soporte/base_temporal.h"

using namespace bruvela;
using bruvela::pruebas::BaseTemporal;
using bruvela::pruebas::contar_filas;
using bruvela::pruebas::error_de;

namespace {

// Builds malformed or out-of-range input, passes it to the JSON functions, the version catalogue
// reader, the store and the opening of a database file, and compares the result with an expected
// message, default or stored value. Nesting comes in two forms: anidado gives text for the
// readers, and valor_anidado gives a value already in memory, so the writers can be tried at
// depths the reader refuses. Tests that need a database create their own BaseTemporal, so no rows
// pass from one test to another. Where a write must be refused, the test then reads the rows back
// to see that nothing changed.
std::string anidado(int niveles, const std::string& centro = "1") {
  return std::string(static_cast<std::size_t>(niveles), '[') + centro +
         std::string(static_cast<std::size_t>(niveles), ']');
}

// valor_anidado(2) gives [[1]]: one list per turn, with the number at the centre. Both moves
// matter: without them each turn would copy the whole nesting built so far, which at 100000 levels
// is quadratic work.
Json valor_anidado(int niveles) {
  Json v = 1;
  for (int i = 0; i < niveles; ++i) {
    Json envoltura = Json::array();
    envoltura.push_back(std::move(v));
    v = std::move(envoltura);
  }
  return v;
}

// Both reach the price checks as ordinary doubles. Comparisons with NaN such as < and > are false,
// so a minimum and maximum check alone would let it through; it needs a test of its own.
const double INF = std::numeric_limits<double>::infinity();
const double NAN_ = std::numeric_limits<double>::quiet_NaN();

}  // namespace

TEST(JsonHondo, SeRechazaAlLeerYAlEscribirSinDesbordarLaPila) {
  EXPECT_TRUE(leer_json(anidado(PROFUNDIDAD_MAXIMA_JSON)));
  EXPECT_FALSE(leer_json(anidado(PROFUNDIDAD_MAXIMA_JSON + 1)));
  EXPECT_FALSE(leer_json(anidado(200000)));
  // The same list as the value of a key: the depth limit must also hold when the outermost level
  // is an object.
  EXPECT_FALSE(leer_json("{\"a\":" + anidado(200000) + "}"));
  // Los corchetes dentro de una cadena (con comillas escapadas) no son niveles.
  auto texto = leer_json("{\"t\":\"\\\"" + std::string(1000, '[') + "\"}");
  // The reader receives {"t":"\"[[[..."}. If the escaped quote were taken for the end of the
  // string, the 1000 brackets would count as levels and the text would be refused.
  ASSERT_TRUE(texto);
  // One quote plus 1000 brackets.
  EXPECT_EQ((*texto)["t"].get<std::string>().size(), 1001u);

  // Each level writes one opening and one closing bracket around the single digit, so n levels
  // take 2n + 1 characters: [[1]] is 5. This also fixes that the output carries no spaces or line
  // breaks.
  EXPECT_EQ(escribir_json(valor_anidado(PROFUNDIDAD_MAXIMA_JSON - 1)).size(), 2u * (PROFUNDIDAD_MAXIMA_JSON - 1) + 1);
  EXPECT_THROW(escribir_json(valor_anidado(100000)), ErrorValidacion);
  EXPECT_THROW(json_canonico(valor_anidado(PROFUNDIDAD_MAXIMA_JSON + 1)), ErrorValidacion);
}

// Un número que no cabe: sin pedirlo, el texto entero no se lee; pidiéndolo, solo ese valor queda marcado.
TEST(JsonNumerosQueNoCaben, SeMarcanSoloDondeEstan) {
  // 300 nines are just under 1e300, which a double can hold but a 64-bit integer can't. The cases
  // below therefore expect the mark for integers outside the integer range, not just for reals
  // above about 1.8e308.
  const std::string cien_cifras(300, '9');
  struct Caso {
    std::string valor;
    bool no_cabe;
  };
  // The cases that fit sit on the edges: 18446744073709551615 is 2^64 - 1 and -9223372036854775808
  // is -2^63. NaN and Infinity aren't JSON, yet with the marking mode they are read and marked
  // like an overflowing number.
  const Caso casos[] = {
      {"1e400", true},
      {"-1e400", true},
      {"1.5E+309", true},
      {"1e99999999999999999999", true},
      {cien_cifras, true},
      {"-" + cien_cifras, true},
      {"NaN", true},
      {"Infinity", true},
      {"-Infinity", true},
      {"18446744073709551615", false},  // cabe sin signo
      {"-9223372036854775808", false},
      {"1e308", false},
      {"1e-400", false},  // tan chico que se lee como cero
      {"0.000", false},
      {"-0", false},
      {"\"1e400\"", false},  // dentro de un texto es texto
  };
  for (const Caso& c : casos) {
    // For 1e400 the text is {"a":[1,{"v":1e400}],"b":"x"}. The value lies two containers down and
    // has a neighbour at each level, so the checks below can tell a mark on that value from one
    // that spreads.
    const std::string texto = R"({"a":[1,{"v":)" + c.valor + R"(}],"b":"x"})";
    const auto marcado = leer_json(texto, NumerosFueraDeRango::marcar);
    ASSERT_TRUE(marcado) << c.valor;
    const Json& v = (*marcado)["a"][1]["v"];
    EXPECT_EQ(es_fuera_de_rango(v), c.no_cabe) << c.valor;
    // es_fuera_de_rango looks at one value, while trae_fuera_de_rango has to find the mark
    // anywhere below the value it is given, here from the root.
    EXPECT_EQ(trae_fuera_de_rango(*marcado), c.no_cabe) << c.valor;
    EXPECT_FALSE(trae_fuera_de_rango((*marcado)["b"])) << c.valor;
    EXPECT_EQ((*marcado)["a"][0], 1) << c.valor;
    if (c.no_cabe) {
      // Al escribirlo no sale nada raro, y sin pedir la marca el texto entero no se lee o lo lee como real.
      EXPECT_EQ(escribir_json(v), "null") << c.valor;
      const auto estricto = leer_json(texto);
      // Two results are accepted because the cases differ: 1e400 has no finite double, but the 300
      // nines can be read as a real close to 1e300.
      EXPECT_TRUE(!estricto || (*estricto)["a"][1]["v"].is_number_float()) << c.valor;
    } else {
      // When nothing overflows, asking for marks must not change the result: both readings give
      // equal documents.
      EXPECT_EQ(leer_json(texto), marcado) << c.valor;
    }
  }
  // Lo que no es JSON sigue sin serlo, y lo hondo sigue rechazándose con la marca.
  FallaJson falla;
  // The text breaks off after the comma. The number that doesn't fit comes earlier and must not
  // hide the syntax error, which is reported with its byte position and without the depth flag.
  EXPECT_FALSE(leer_json("{\"a\": 1e400,", NumerosFueraDeRango::marcar, &falla));
  EXPECT_FALSE(falla.demasiado_hondo);
  EXPECT_GT(falla.byte, 0u);
  // The same falla is passed again, so demasiado_hondo must go from false to true. The overflowing
  // number in front doesn't keep the depth limit from applying to what follows.
  EXPECT_FALSE(leer_json("[1e400, " + anidado(100000) + "]", NumerosFueraDeRango::marcar, &falla));
  EXPECT_TRUE(falla.demasiado_hondo);
  // The marking mode accepts NaN as a complete token, not as the start of a longer word.
  EXPECT_FALSE(leer_json("[NaNa]", NumerosFueraDeRango::marcar));
}

TEST(JsonHondo, AjustesGuardadosHondosDanLosDeFabrica) {
  BaseTemporal base;
  // The text is well-formed JSON and its first key is readable. The expected result is still the
  // full factory configuration, not a mix with the keys that came before the deep part.
  const QString hondo = QString::fromStdString("{\"negrita\": true, \"x\": " + anidado(200000) + "}");
  base->set_config(QStringLiteral("ticket_config"), hondo);
  EXPECT_EQ(base->get_ticket_config(), TICKET_CONFIG_DEFAULT());
  // Here the outermost level is a list, as notes might be stored, but what is wrapped is 200000
  // levels deep. The result falls back to three empty notes.
  base->set_config(QStringLiteral("notas_personalizadas"), QString::fromStdString(anidado(200000, "\"a\"")));
  EXPECT_EQ(base->get_notas_personalizadas(), QStringList({"", "", ""}));
}

TEST(CatalogoDeVersiones, ElTamanoSoloCuentaSiEsUnNumero) {
  // tamano is pasted in as raw JSON, so a caller who wants a string has to include the quotes:
  // "\"12\"" arrives as "12" and counts as text, not as a number.
  auto catalogo = [](const std::string& tamano) {
    return QByteArray::fromStdString(R"({"sistemas":[{"id":"bruvela","descargaVersion":"9.0","descargaTamanoMB":)" +
                                     tamano + "}]}");
  };
  struct Caso {
    std::string tamano;
    bool con_peso;
  };
  // A size of the wrong type costs just the size: the catalogue is still accepted and version 9.0
  // is read. anidado(60) belongs here because 60 levels are still within what the reader takes.
  for (const Caso& c : {Caso{"12.5", true}, Caso{"40", true}, Caso{"\"12\"", false}, Caso{"[1, 2]", false},
                        Caso{"{\"a\": 1}", false}, Caso{"null", false}, Caso{anidado(60), false}}) {
    SCOPED_TRACE(c.tamano.substr(0, 20));
    auto r = version::leer_catalogo(catalogo(c.tamano), version::ID_SISTEMA, QStringLiteral("u"));
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.version, QStringLiteral("9.0"));
    EXPECT_EQ(r.peso_mb.has_value(), c.con_peso);
  }
  // Un catálogo de 200 000 listas anidadas no se entiende, y no tumba a quien lo lee.
  auto r = version::leer_catalogo(catalogo(anidado(200000)), version::ID_SISTEMA, QStringLiteral("u"));
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.error, version::ERROR_NO_SE_ENTIENDE);
}

// GoogleTest builds a new fixture for each test, so each starts with one added product, its single
// variant with 50 pieces, and one added service at 30. The row counts and stock values checked in
// the tests depend on exactly this setup; adding rows here means adjusting them.
class Topes : public ::testing::Test {
 protected:
  void SetUp() override {
    producto = base->agregar_producto_con_variantes({.nombre = "Jabón", .precio_costo = 10, .precio_venta = 20},
                                                    {DatosVariante{.codigo = QStringLiteral("J1"), .stock = 50}});
    // The call above returns the product's id, not the variant's, so the variant is looked up. The
    // query has one answer because the product was created with one variant.
    variante = base->conn().escalar("SELECT id FROM variantes WHERE producto_id = ?", {producto}).entero();
    servicio = base->agregar_servicio(QStringLiteral("Planchado"), 30.0);
  }
  // The line names a service and no variant, so the 50 pieces in stock don't limit its quantity
  // and the tests reach the general maximum.
  RenglonCarrito renglon(double cantidad, double precio) const {
    return RenglonCarrito{.servicio_id = servicio,
                          .nombre = QStringLiteral("Planchado"),
                          .cantidad = cantidad,
                          .precio_unitario = precio};
  }
  std::int64_t venta(double cantidad, double precio, std::optional<double> recibido) {
    return base->registrar_venta({renglon(cantidad, precio)}, QStringLiteral("Efectivo"), std::nullopt, recibido,
                                 QStringLiteral("ana"));
  }
  BaseTemporal base;
  std::int64_t producto = 0, variante = 0, servicio = 0;
};

// Cada escritura con un número imposible se rechaza con su oración y no deja nada guardado.
TEST_F(Topes, NumerosImposiblesSeRechazanEnElAlmacenSeaQuienSeaQuienLlame) {
  base->abrir_turno(QStringLiteral("ana"), 100.0);
  // The id is kept for the case that closes the shift with an excessive amount; that same shift
  // must still be open after the loop.
  const std::int64_t turno = base->turno_abierto()->entero("id");
  std::int64_t proveedor = base->agregar_proveedor({.nombre = QStringLiteral("Químicos")});
  // hacer is stored now and run later inside error_de. The lambdas capture by reference, so turno,
  // proveedor and the fixture must outlive the loop that calls them.
  struct Caso {
    const char* nombre;
    std::function<void()> hacer;
    QString mensaje;
  };
  const QString max_pesos = QStringLiteral("el máximo es $100,000,000.00.");
  const QString max_cantidad = QStringLiteral("el máximo es 10,000.");
  // Some cases break two limits and so fix which one is reported. A sale with price and received
  // amount both at 1e300 names the price. The purchase of 1,000,000,000 pieces at 1 would also
  // exceed 100,000,000 pesos, but names the quantity. The inventory entry of 20,000 is refused by
  // the limit per movement, although 50 + 20,000 is far below the stock maximum.
  const std::vector<Caso> casos = {
      {"precio negativo en la venta", [&] { venta(1, -100, 0); },
       QStringLiteral("El precio de 'Planchado' no puede ser negativo.")},
      {"precio enorme en la venta", [&] { venta(1, 1e300, 1e300); },
       QStringLiteral("El precio de 'Planchado' es demasiado grande: ") + max_pesos},
      {"cantidad enorme en la venta", [&] { venta(1e300, 1, std::nullopt); },
       QStringLiteral("La cantidad de 'Planchado' es demasiado grande: ") + max_cantidad},
      {"recibido enorme", [&] { venta(1, 30, 1e308); },
       QStringLiteral("El monto recibido es demasiado grande: ") + max_pesos},
      {"producto por encima del tope",
       [&] { base->agregar_producto_con_variantes({.nombre = "Caro", .precio_venta = 2e8}, {DatosVariante{}}); },
       QStringLiteral("El precio de venta es demasiado grande: ") + max_pesos},
      {"variante con precio negativo",
       [&] {
         // The product's own price of 5 is valid and just the variant is wrong. The product count
         // checked after the loop shows that no product row stays behind without its variant.
         base->agregar_producto_con_variantes({.nombre = "Otro", .precio_venta = 5},
                                              {DatosVariante{.precio_venta = -1.0}});
       },
       QStringLiteral("El precio de venta de la variante no puede ser negativo.")},
      {"variante con precio infinito",
       [&] { base->editar_variante(variante, DatosVariante{.stock = 50, .stock_minimo = 0, .precio_venta = INF}); },
       QStringLiteral("El precio de venta de la variante no es un número válido.")},
      {"variante con costo NaN",
       [&] { base->editar_variante(variante, DatosVariante{.stock = 50, .stock_minimo = 0, .precio_costo = NAN_}); },
       QStringLiteral("El precio de costo de la variante no es un número válido.")},
      {"variante con stock enorme",
       [&] { base->editar_variante(variante, DatosVariante{.stock = 1LL << 40, .stock_minimo = 0}); },
       QStringLiteral("El stock es demasiado grande: el máximo es 10,000,000 piezas.")},
      {"movimiento de caja enorme",
       [&] { base->registrar_movimiento_caja(QStringLiteral("ENTRADA"), 1e308, QStringLiteral("x"), std::nullopt); },
       QStringLiteral("El monto es demasiado grande: ") + max_pesos},
      {"cierre con monto contado enorme", [&] { base->cerrar_turno(turno, 1e12); },
       QStringLiteral("El monto contado es demasiado grande: ") + max_pesos},
      {"servicio carísimo", [&] { base->agregar_servicio(QStringLiteral("Oro"), 1e300); },
       QStringLiteral("El costo del servicio es demasiado grande: ") + max_pesos},
      {"compra de mil millones de piezas",
       [&] {
         base->registrar_compra(proveedor, {RenglonCompra{.variante_id = variante,
                                                          .producto_id = producto,
                                                          .nombre = QStringLiteral("Jabón"),
                                                          .cantidad = 1000000000,
                                                          .costo_unitario = 1}});
       },
       QStringLiteral("La cantidad de 'Jabón' es demasiado grande: ") + max_cantidad},
      {"entrada de inventario enorme",
       [&] { base->registrar_movimiento_inventario(variante, QStringLiteral("ENTRADA"), 20000, QStringLiteral("x")); },
       QStringLiteral("La cantidad es demasiado grande: ") + max_cantidad},
  };
  // Counted after the setup and before the first case, so the comparison doesn't depend on what
  // opening the shift may have written.
  const long long ventas = contar_filas(base.db(), "ventas"), movimientos = contar_filas(base.db(), "movimientos_caja");
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    EXPECT_EQ(error_de(c.hacer), c.mensaje);
  }
  EXPECT_EQ(contar_filas(base.db(), "ventas"), ventas);
  EXPECT_EQ(contar_filas(base.db(), "movimientos_caja"), movimientos);
  EXPECT_EQ(contar_filas(base.db(), "compras"), 0);
  EXPECT_EQ(contar_filas(base.db(), "productos"), 1);
  // The fixture adds one service and the count is 2, so a new database already brings one. The
  // refused "Oro" would make it 3.
  EXPECT_EQ(contar_filas(base.db(), "servicios"), 2);
  auto v = base->obtener_variante(variante);
  EXPECT_EQ(v->entero("stock"), 50);
  // The variant was created without a price of its own, which is stored as null. A value here
  // would mean that one of the refused edits got through.
  EXPECT_TRUE(v->es_nulo("precio_venta"));
  EXPECT_TRUE(base->turno_abierto());
  // Lo que sí es de una lavandería pasa.
  EXPECT_GT(venta(limites::CANTIDAD_MAXIMA, 30, std::nullopt), 0);
}

TEST_F(Topes, UnStockGuardadoEnElTopeNoDesbordaAlSumar) {
  // Adding 8 to the first value lands exactly on the largest 64-bit integer, and adding 8 to the
  // second gives 10,000,001, one piece over the maximum. Both must give the same message and leave
  // the stored number as it was.
  for (long long guardado : {std::numeric_limits<long long>::max() - 8, limites::STOCK_MAXIMO - 7}) {
    SCOPED_TRACE(guardado);
    // Written with SQL because editar_variante refuses a stock above the maximum, so the store's
    // own methods couldn't produce the first value.
    base->conn().ejecutar("UPDATE variantes SET stock = ? WHERE id = ?", {guardado, variante});
    EXPECT_EQ(error_de([&] {
                base->registrar_movimiento_inventario(variante, QStringLiteral("ENTRADA"), 8, QStringLiteral("x"));
              }),
              QStringLiteral("El stock quedaría demasiado grande: el máximo es 10,000,000 piezas."));
    EXPECT_EQ(base->obtener_variante(variante)->entero("stock"), guardado);
  }
  // The other side of the limit: 9,999,992 + 8 is exactly 10,000,000, which is accepted.
  base->conn().ejecutar("UPDATE variantes SET stock = ? WHERE id = ?", {limites::STOCK_MAXIMO - 8, variante});
  base->registrar_movimiento_inventario(variante, QStringLiteral("ENTRADA"), 8, QStringLiteral("x"));
  EXPECT_EQ(base->obtener_variante(variante)->entero("stock"), limites::STOCK_MAXIMO);
  // One row for the accepted entry. The two refused entries left none, and neither did the initial
  // stock of 50.
  EXPECT_EQ(contar_filas(base.db(), "movimientos_inventario"), 1);
}

// "%" y "_" escritos en una búsqueda son letras, no comodines, en todas las búsquedas.
TEST(BusquedasLike, LosComodinesSeBuscanComoLetras) {
  BaseTemporal base;
  // Each special character appears in one product name and is missing from others such as Cloro.
  // If it acted as a wildcard, the searches below would return extra rows.
  base->agregar_producto_con_variantes({.nombre = "Jabón 100% natural", .precio_venta = 20}, {DatosVariante{}});
  base->agregar_producto_con_variantes({.nombre = "Cloro", .precio_venta = 20}, {DatosVariante{}});
  base->agregar_producto_con_variantes({.nombre = "Cera_dura", .precio_venta = 20}, {DatosVariante{}});
  base->agregar_producto_con_variantes({.nombre = "Cera dura \\ fina", .precio_venta = 20}, {DatosVariante{}});
  for (const char* nombre : {"Ana 50%", "Luis"}) {
    DatosCliente c;
    c.nombre = QString::fromUtf8(nombre);
    base->agregar_cliente(c);
  }
  base->agregar_proveedor({.nombre = QStringLiteral("Todo_Limpio")});
  base->agregar_proveedor({.nombre = QStringLiteral("Otro")});
  base->agregar_servicio(QStringLiteral("Planchado 2x1 al 50%"), 30.0);
  base->conn().ejecutar("INSERT INTO auditoria (fecha, accion, detalle) VALUES ('2026-08-25 10:00:00', 'X', '10%')");
  base->conn().ejecutar("INSERT INTO auditoria (fecha, accion, detalle) VALUES ('2026-08-25 10:00:00', 'Y', 'otro')");

  // Takes one column and keeps the row order, so the comparisons check the sorting as well as the
  // matches.
  auto nombres = [](const std::vector<Fila>& filas, const char* columna) {
    QStringList n;
    for (const Fila& f : filas) n << f.texto(columna);
    return n;
  };
  EXPECT_EQ(nombres(base->buscar_variantes("%"), "nombre_producto"), QStringList{"Jabón 100% natural"});
  EXPECT_EQ(nombres(base->buscar_variantes("%", true, std::nullopt, "nombre"), "nombre_producto"),
            QStringList{"Jabón 100% natural"});
  EXPECT_EQ(nombres(base->buscar_variantes("_"), "nombre_producto"), QStringList{"Cera_dura"});
  EXPECT_EQ(nombres(base->buscar_variantes("\\"), "nombre_producto"), QStringList{"Cera dura \\ fina"});
  // The search ignores case. The space sorts before the underscore, which puts "Cera dura" ahead
  // of "Cera_dura".
  EXPECT_EQ(nombres(base->buscar_variantes("cera"), "nombre_producto"),
            QStringList({"Cera dura \\ fina", "Cera_dura"}));
  EXPECT_EQ(nombres(base->buscar_clientes("%"), "nombre"), QStringList{"Ana 50%"});
  EXPECT_EQ(nombres(base->buscar_proveedores("_"), "nombre"), QStringList{"Todo_Limpio"});
  EXPECT_EQ(nombres(base->buscar_servicios("%"), "nombre"), QStringList{"Planchado 2x1 al 50%"});
  EXPECT_EQ(nombres(base->listar_auditoria(std::nullopt, std::nullopt, QStringLiteral("%")), "detalle"),
            QStringList{"10%"});
  // Just the outer % signs remain wildcards. The backslash must be escaped too: otherwise the one
  // ending the text would turn the closing % into a letter. SQLite's LIKE has no default escape
  // character, so a query using this pattern has to declare it with ESCAPE.
  EXPECT_EQ(patron_like(QStringLiteral("a%b_c\\")), QStringLiteral("%a\\%b\\_c\\\\%"));
}

TEST(AjustesDelTicket, LasMedidasGuardadasSeAcotanCercaDeLoQueSeOfrece) {
  BaseTemporal base;
  struct Caso {
    const char* guardado;
    int fuente, ancho, escala;
  };
  // The first two cases go past each end of the ranges: 8 to 60, 120 to 1200 and 50 to 200. The
  // third reads numbers written as text and cuts 125.7 to 125. The fourth has unusable types and
  // gets 20, 576 and 100. Values like 1e9 or -1e300 have to be limited before becoming an int,
  // since converting a double that doesn't fit is undefined in C++.
  for (const Caso& c : {
           Caso{R"({"fuente_tamano": 5000, "ancho_papel_px": 1e9, "escala_contenido": 100000})", 60, 1200, 200},
           Caso{R"({"fuente_tamano": -3, "ancho_papel_px": 0, "escala_contenido": -1e300})", 8, 120, 50},
           Caso{R"({"fuente_tamano": "26", "ancho_papel_px": "384", "escala_contenido": 125.7})", 26, 384, 125},
           Caso{R"({"fuente_tamano": [1], "ancho_papel_px": null, "escala_contenido": "mucho"})", 20, 576, 100},
           Caso{R"({"fuente_tamano": 24, "ancho_papel_px": 850, "escala_contenido": 75})", 24, 850, 75},
       }) {
    SCOPED_TRACE(c.guardado);
    base->set_config(QStringLiteral("ticket_config"), QString::fromUtf8(c.guardado));
    Json t = base->get_ticket_config();
    EXPECT_EQ(t["fuente_tamano"], c.fuente);
    EXPECT_EQ(t["ancho_papel_px"], c.ancho);
    EXPECT_EQ(t["escala_contenido"], c.escala);
  }
}

// Un archivo ajeno con disparadores o vistas no se abre, y el archivo queda como estaba. Los del índice
// de búsqueda, tal como los crea el programa, no cuentan: cada archivo nuevo los trae.
TEST(AperturaHostil, DisparadoresYVistasAjenosSeRechazanSinEscribir) {
  struct Caso {
    const char* nombre;
    const char* sql;
    const char* en_mensaje;
  };
  for (const Caso& c : {
           Caso{"borra ventas al escribir config",
                "CREATE TRIGGER limpia AFTER INSERT ON config BEGIN DELETE FROM ventas; END", "disparador «limpia»"},
           Caso{"borra renglones en cada venta",
                "CREATE TRIGGER t2 AFTER INSERT ON ventas BEGIN DELETE FROM venta_detalle WHERE venta_id < new.id; END",
                "disparador «t2»"},
           Caso{"vista suelta", "CREATE VIEW resumen AS SELECT 1", "vista «resumen»"},
           // Con el nombre de uno de los del índice de búsqueda, pero otro cuerpo: también es ajeno.
           Caso{"disfrazado de propio",
                "DROP TRIGGER variantes_busqueda_baja; CREATE TRIGGER variantes_busqueda_baja AFTER DELETE ON "
                "variantes BEGIN DELETE FROM ventas; END",
                "disparador «variantes_busqueda_baja»"},
       }) {
    SCOPED_TRACE(c.nombre);
    QString ruta;
    BaseTemporal base;
    ruta = base.ruta();
    base->conn().ejecutar_guion(c.sql);
    // Closed before the file is read, so the bytes compared are those left on disk and the second
    // opening starts from the file alone.
    base->close();
    QFile f(ruta);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray antes = f.readAll();
    f.close();
    QString mensaje = error_de([&] { Database otra(ruta); });
    EXPECT_TRUE(mensaje.contains(QString::fromUtf8(c.en_mensaje))) << mensaje.toStdString();
    EXPECT_TRUE(mensaje.contains(QStringLiteral("así que no se abre"))) << mensaje.toStdString();
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The file was opened again, so reading starts at byte 0. Comparing every byte also catches
    // changes that no query would show, such as a header field touched before the refusal.
    EXPECT_EQ(f.readAll(), antes);
  }
}

TEST(AperturaHostil, LaConexionNoConfiaEnElEsquemaYEsDefensiva) {
  BaseTemporal base;
  sqlite3* db = base->conn().crudo();
  int defensiva = -1, confiable = -1;
  // With -1 SQLite changes nothing and just reports the current setting through the pointer. The
  // variables start at -1 so that a call that wrote nothing couldn't pass for an answer.
  sqlite3_db_config(db, SQLITE_DBCONFIG_DEFENSIVE, -1, &defensiva);
  sqlite3_db_config(db, SQLITE_DBCONFIG_TRUSTED_SCHEMA, -1, &confiable);
  EXPECT_EQ(defensiva, 1);
  EXPECT_EQ(confiable, 0);
  // Con la bandera defensiva el esquema no se reescribe a mano.
  EXPECT_THROW(base->conn().ejecutar_guion(
                   "PRAGMA writable_schema = ON; UPDATE sqlite_master SET sql = 'x' WHERE name = 'config';"),
               ErrorBaseDatos);
}

TEST(AperturaHostil, LosErroresDeAperturaDicenPrimeroQuePasaEnEspanol) {
  BaseTemporal base;
  const QString basura = base.carpeta() + QStringLiteral("/basura.db");
  QFile f(basura);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(QByteArray(8192, 'x'));
  // QFile buffers its writes; closing puts the bytes on disk before Database opens the same path.
  f.close();
  try {
    Database otra(basura);
    ADD_FAILURE() << "abrió";
  } catch (const ErrorBaseDatos& e) {
    EXPECT_EQ(e.codigo_primario(), SQLITE_NOTADB);
    EXPECT_TRUE(e.mensaje().startsWith(QStringLiteral("El archivo no es una base de datos de este programa")))
        << e.mensaje().toStdString();
    // SQLite's own English text is kept, but on a second line after the Spanish explanation.
    EXPECT_TRUE(e.mensaje().contains(QStringLiteral("\nDetalle: file is not a database"))) << e.mensaje().toStdString();
  }
}
