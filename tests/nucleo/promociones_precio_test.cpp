// El precio de un renglón: cada forma de promoción, los empates y el descuento del cliente.

#include <gtest/gtest.h>

#include <functional>

#include "soporte/base_temporal.h"

namespace bruvela {
namespace {

using pruebas::BaseTemporal;

// Productos de la prueba: a y b de la categoría "Jabones", c de "jabones".
struct Ids {
  std::int64_t a = 0, b = 0, c = 0;
};

// Gives each product one variant with 100 pieces and list price 10. The calculation under test
// takes its price as an argument, so a case that changes `precio` does not need another product.
std::int64_t producto(Database& db, const QString& nombre, const QString& categoria) {
  DatosProducto p;
  p.nombre = nombre;
  p.categoria = categoria;
  p.precio_venta = 10;
  return db.agregar_producto_con_variantes(p, {DatosVariante{.stock = 100}});
}

// The optional arguments go by position: percentage, special price, days. A special price
// therefore needs `std::nullopt` in the percentage slot first. Days count from Monday as 0, so
// `{{1}}` means Tuesday, and leaving them out means the promotion has no day limit.
void de_producto(Database& db, std::int64_t id, const char* tipo, std::optional<double> porcentaje = std::nullopt,
                 std::optional<double> precio = std::nullopt, std::optional<std::vector<int>> dias = std::nullopt) {
  db.agregar_promocion_producto(id, QString::fromLatin1(tipo),
                                {.porcentaje = porcentaje, .dias_semana = dias, .precio_especial = precio});
}

// Takes the options by value so the duration can be set here without touching the caller's copy.
// It overwrites whatever duration came in. With the clock fixed on the day of creation, 7 days
// keep the promotion from having expired when the line is priced.
void del_dia(Database& db, OpcionesPromocionDia op) {
  op.dias_duracion = 7;
  db.agregar_promocion_dia(op);
}

OpcionesPromocionDia todos(double p) { return {.porcentaje = p}; }
// The category is fixed to "Jabones", which covers products a and b but not c, whose category
// starts in lower case. The percentage stays empty for types such as 2X1 that don't use one.
OpcionesPromocionDia categoria(const char* tipo, std::optional<double> p = std::nullopt) {
  return {.porcentaje = p, .alcance = "CATEGORIA", .alcance_categoria = "Jabones", .tipo = QString::fromLatin1(tipo)};
}

struct CasoPrecio {
  const char* nombre;
  std::function<void(Database&, const Ids&)> promociones;
  // The value 0 is the character code zero, not '0', so it tests as false below and leaves product
  // and category empty.
  char producto;  // 'a', 'b', 'c'; 0 = renglón de servicio
  double cantidad;
  double precio;
  double descuento_cliente;
  double esperado;
  std::optional<QString> etiqueta;
};

// Walks a table of cases, each priced in its own database. Amount and label are both checked,
// because in the tie cases the competing offers give the same amount and only the label tells
// which one won.
TEST(PrecioRenglon, CadaCasoConRelojFijo) {
  auto nada = [](Database&, const Ids&) {};
  const std::vector<CasoPrecio> casos = {
      {"sin promociones rige la lista", nada, 'a', 3, 10, 0, 30, std::nullopt},
      {"2x1 paga 3 de 5", [](Database& db, const Ids& i) { de_producto(db, i.a, "2X1"); }, 'a', 5, 10, 0, 30,
       "Promoción 2x1"},
      {"3x2 paga 5 de 7", [](Database& db, const Ids& i) { de_producto(db, i.a, "3X2"); }, 'a', 7, 10, 0, 50,
       "Promoción 3x2"},
      {"precio especial más alto que la lista",
       [](Database& db, const Ids& i) { de_producto(db, i.a, "PRECIO_ESPECIAL", std::nullopt, 12.0); }, 'a', 3, 10, 0,
       36, "Precio especial"},
      {"el del día se calcula sobre el precio especial",
       [](Database& db, const Ids& i) {
         // Special price first: 3 × 12 = 36. The day's 10% then comes off that, giving 32.4; taken
         // from the list price it would give 27.
         de_producto(db, i.a, "PRECIO_ESPECIAL", std::nullopt, 12.0);
         del_dia(db, todos(10));
       },
       'a', 3, 10, 0, 32.4, "Promoción del día (10%)"},
      {"el del cliente se quita del precio especial",
       [](Database& db, const Ids& i) { de_producto(db, i.a, "PRECIO_ESPECIAL", std::nullopt, 8.0); }, 'a', 3, 10, 10,
       21.6, "Descuento cliente (10%)"},
      {"empate producto y categoría: gana el del producto",
       [](Database& db, const Ids& i) {
         // Both offers turn 2 × 10 into 16, so the label is what proves that the product's
         // promotion wins the tie.
         de_producto(db, i.a, "PORCENTAJE_PRODUCTO", 20.0);
         del_dia(db, categoria("PORCENTAJE_DIA", 20));
       },
       'a', 2, 10, 0, 16, "Promoción producto (20%)"},
      {"el cliente con el mismo porcentaje también empata y pierde",
       [](Database& db, const Ids& i) {
         // Three 20% offers compete and the line still costs 16. One is chosen and they don't pile
         // up: two in a row would give 12.8.
         de_producto(db, i.a, "PORCENTAJE_PRODUCTO", 20.0);
         del_dia(db, categoria("PORCENTAJE_DIA", 20));
       },
       'a', 2, 10, 20, 16, "Promoción producto (20%)"},
      {"el cliente gana a un 2x1 de una sola pieza", [](Database& db, const Ids& i) { de_producto(db, i.a, "2X1"); },
       'a', 1, 10, 10, 9, "Descuento cliente (10%)"},
      {"descuento de cliente con decimales", nada, 'a', 2, 10, 12.5, 17.5, "Descuento cliente (12.5%)"},
      {"un servicio no toma el del día", [](Database& db, const Ids&) { del_dia(db, todos(20)); }, 0, 3.5, 25, 0, 87.5,
       std::nullopt},
      {"un servicio solo toma el del cliente", [](Database& db, const Ids&) { del_dia(db, todos(20)); }, 0, 2, 25, 10,
       45, "Descuento cliente (10%)"},
      {"la categoría se compara exacta", [](Database& db, const Ids&) { del_dia(db, categoria("PORCENTAJE_DIA", 30)); },
       'c', 1, 10, 0, 10, std::nullopt},
      {"la categoría igual sí aplica", [](Database& db, const Ids&) { del_dia(db, categoria("PORCENTAJE_DIA", 30)); },
       'b', 1, 10, 0, 7, "Promoción del día (30%)"},
      {"un 2x1 de categoría no junta piezas sueltas", [](Database& db, const Ids&) { del_dia(db, categoria("2X1")); },
       'a', 1, 10, 0, 10, std::nullopt},
      {"un 2x1 de categoría dentro de un renglón", [](Database& db, const Ids&) { del_dia(db, categoria("2X1")); }, 'a',
       2, 10, 0, 10, "Promoción 2x1"},
      {"el del producto gana a un del día menor",
       [](Database& db, const Ids& i) {
         // Of 4 pieces the 2x1 charges 2, which is 20; 40% off 40 leaves 24. The lower amount
         // wins.
         de_producto(db, i.a, "2X1");
         del_dia(db, todos(40));
       },
       'a', 4, 10, 0, 20, "Promoción 2x1"},
      {"un del día mayor gana al del producto",
       [](Database& db, const Ids& i) {
         // Same line as the case before, but 60% off 40 leaves 16, now below the 20 of the 2x1.
         de_producto(db, i.a, "2X1");
         del_dia(db, todos(60));
       },
       'a', 4, 10, 0, 16, "Promoción del día (60%)"},
      {"entre varias del día gana la menor",
       [](Database& db, const Ids&) {
         // One piece costs 9 with the 10% and 7.5 with the 25%. The percentages aren't added,
         // which would give 6.5.
         del_dia(db, todos(10));
         del_dia(db, categoria("PORCENTAJE_DIA", 25));
       },
       'a', 1, 10, 0, 7.5, "Promoción del día (25%)"},
      {"empate entre del día: la de id menor (2x1 primero)",
       [](Database& db, const Ids&) {
         // Creation order matters here because it decides the ids. Two pieces cost 10 under either
         // offer, and the next case swaps the order to show that the label follows the lower id.
         del_dia(db, categoria("2X1"));
         del_dia(db, todos(50));
       },
       'a', 2, 10, 0, 10, "Promoción 2x1"},
      {"empate entre del día: la de id menor (50% primero)",
       [](Database& db, const Ids&) {
         del_dia(db, todos(50));
         del_dia(db, categoria("2X1"));
       },
       'a', 2, 10, 0, 10, "Promoción del día (50%)"},
      {"la del producto de otro día no aplica",
       [](Database& db, const Ids& i) { de_producto(db, i.a, "PORCENTAJE_PRODUCTO", 50.0, std::nullopt, {{0}}); }, 'a',
       1, 10, 0, 10, std::nullopt},
      {"rige la primera del producto que corre hoy",
       [](Database& db, const Ids& i) {
         // The Monday promotion has the lower id and the bigger discount, yet it is skipped on a
         // Tuesday, so the 10% one applies: 9 instead of 5. Both can exist on one product because
         // their days don't overlap.
         de_producto(db, i.a, "PORCENTAJE_PRODUCTO", 50.0, std::nullopt, {{0}});
         de_producto(db, i.a, "PORCENTAJE_PRODUCTO", 10.0, std::nullopt, {{1}});
       },
       'a', 1, 10, 0, 9, "Promoción producto (10%)"},
      {"precio especial de otro día no aplica",
       [](Database& db, const Ids& i) { de_producto(db, i.a, "PRECIO_ESPECIAL", std::nullopt, 5.0, {{3}}); }, 'a', 1,
       10, 0, 10, std::nullopt},
      {"del día de otro día no aplica",
       [](Database& db, const Ids&) {
         // Days 3 and 4 are Thursday and Friday.
         del_dia(db, {.porcentaje = 50, .dias_semana = {{3, 4}}});
       },
       'a', 1, 10, 0, 10, std::nullopt},
      {"alcance de producto: aplica a su producto",
       [](Database& db, const Ids& i) { del_dia(db, {.porcentaje = 30, .alcance = "PRODUCTO", .producto_id = i.b}); },
       'b', 1, 10, 0, 7, "Promoción del día (30%)"},
      {"alcance de producto: no aplica a otro",
       [](Database& db, const Ids& i) { del_dia(db, {.porcentaje = 30, .alcance = "PRODUCTO", .producto_id = i.b}); },
       'a', 1, 10, 0, 10, std::nullopt},
  };

  for (const CasoPrecio& caso : casos) {
    SCOPED_TRACE(caso.nombre);
    BaseTemporal base;  // martes 2026-08-25
    // Qt numbers Monday as 1, so Tuesday is 2 here but 1 in the promotions' day lists. If the
    // fixed date moved, the day cases would lose their meaning, so the assertion ends the whole
    // test.
    ASSERT_EQ(base->ahora().date().dayOfWeek(), 2);
    Ids ids{producto(base.db(), "Jabón A", "Jabones"), producto(base.db(), "Jabón B", "Jabones"),
            producto(base.db(), "Jabón C", "jabones")};
    caso.promociones(base.db(), ids);
    // Both stay empty for a service line; that is how the calculation is told there is no product
    // behind it.
    std::optional<std::int64_t> pid;
    std::optional<QString> cat;
    if (caso.producto) {
      pid = caso.producto == 'a' ? ids.a : caso.producto == 'b' ? ids.b : ids.c;
      // This text has to match the category the product was created with above, because it is the
      // value handed to the calculation.
      cat = caso.producto == 'c' ? QStringLiteral("jabones") : QStringLiteral("Jabones");
    }
    PrecioRenglon r = base->calcular_subtotal_linea(pid, cat, caso.cantidad, caso.precio, caso.descuento_cliente);
    // Compared with a tolerance because amounts such as 32.4 have no exact binary form.
    EXPECT_NEAR(r.subtotal, caso.esperado, 1e-9);
    // An empty optional means that no discount was applied, which is different from an empty
    // label.
    EXPECT_EQ(r.etiqueta, caso.etiqueta);
  }
}

}  // namespace
}  // namespace bruvela
