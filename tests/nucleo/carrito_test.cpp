// El carrito sin ventanas: un renglón por variante y por servicio, stock, botones de cantidad,
// total a pesos enteros y ventas en espera en orden de llegada.

#include <gtest/gtest.h>

#include "soporte/impresion_cadenas.h"

#include <sqlite3.h>

#include <string_view>

#include "nucleo/carrito.h"
#include "nucleo/database.h"
#include "soporte/base_temporal.h"

using namespace bruvela;

namespace {

// Una variante nueva (con su producto), leída como la lee la caja.
Fila nueva_variante(Database& db, const QString& nombre, double precio, DatosVariante v = {},
                    std::optional<QString> categoria = QStringLiteral("Jabones")) {
  DatosProducto p;
  p.nombre = nombre;
  p.categoria = categoria;
  p.precio_venta = precio;
  // The cost is half the price, so tests can work it out: a product sold at 10 costs 5.
  p.precio_costo = precio / 2;
  const auto pid = db.agregar_producto_con_variantes(p, {v});
  // The product was created with a single variant, so the first of the list is the one wanted.
  const auto vid = db.listar_variantes_producto(pid).front().entero("id");
  return *db.obtener_variante(vid);
}

// Fills in just the stock. Without a price or cost of its own, the variant takes those of its
// product.
DatosVariante con_stock(long long stock) {
  DatosVariante v;
  v.stock = stock;
  return v;
}

// With stock control off, the cart receives no limit for this variant.
DatosVariante sin_control() {
  DatosVariante v;
  v.controla_stock = false;
  return v;
}

Fila servicio(Database& db, const QString& nombre, double precio, const QString& unidad, double costo = 0) {
  const auto id = db.agregar_servicio(nombre, precio, false, unidad, costo, 0.0);
  return *db.obtener_servicio(id);
}

TEST(NombreConVariante, SoloLasPartesQueExisten) {
  struct Caso {
    std::optional<QString> tamano, sabor, desc;
    QString nombre;
  };
  // A null QString and a missing value are treated alike: neither leaves a loose " / " or empty
  // brackets. With no part at all the description itself is empty, and the name stays "Jabón".
  const Caso casos[] = {
      {QStringLiteral("Chico"), QStringLiteral("Fresa"), QStringLiteral("Chico / Fresa"), "Jabón (Chico / Fresa)"},
      {QStringLiteral("1 L"), std::nullopt, QStringLiteral("1 L"), "Jabón (1 L)"},
      {QString(), QStringLiteral("Lavanda"), QStringLiteral("Lavanda"), "Jabón (Lavanda)"},
      {QString(), QString(), std::nullopt, "Jabón"},
      {std::nullopt, std::nullopt, std::nullopt, "Jabón"},
  };
  for (const auto& c : casos) {
    Fila v;
    v.poner("tamano", c.tamano);
    v.poner("sabor", c.sabor);
    EXPECT_EQ(descripcion_de_variante(v), c.desc);
    EXPECT_EQ(nombre_con_variante(QStringLiteral("Jabón"), descripcion_de_variante(v)), c.nombre);
  }
}

TEST(Carrito, RenglonesDeVarianteYDeServicio) {
  pruebas::BaseTemporal base;
  DatosVariante chico = con_stock(5);
  chico.tamano = QStringLiteral("Chico");
  chico.sabor = QStringLiteral("Fresa");
  // Different from the product's 10.0 on purpose, so the test can tell which of the two prices
  // reaches the cart.
  chico.precio_venta = 12.5;
  const Fila jabon = nueva_variante(base.db(), QStringLiteral("Jabón Roma"), 10.0, chico);
  const Fila ganchos = nueva_variante(base.db(), QStringLiteral("Ganchos"), 3.0, sin_control(), std::nullopt);
  const Fila kilo = servicio(base.db(), QStringLiteral("Lavado fino"), 30.0, QStringLiteral("kilo"), 9.5);

  Carrito c;
  EXPECT_FALSE(c.agregar_variante(jabon));
  EXPECT_FALSE(c.agregar_variante(ganchos));
  c.agregar_servicio(kilo, 3);
  ASSERT_EQ(c.size(), 3u);

  const RenglonCarrito& r = c.renglones()[0];
  EXPECT_EQ(r.variante_id, jabon.entero("id"));
  EXPECT_EQ(r.producto_id, jabon.entero("producto_id"));
  // A line carries either the variant and product ids or the service id; the other side stays
  // empty.
  EXPECT_FALSE(r.servicio_id);
  EXPECT_EQ(r.nombre, QStringLiteral("Jabón Roma"));
  EXPECT_EQ(r.variante_desc, QStringLiteral("Chico / Fresa"));
  EXPECT_EQ(r.cantidad, 1);
  EXPECT_EQ(r.precio_unitario, 12.5);  // el precio propio de la variante
  EXPECT_EQ(r.costo_unitario, 5.0);    // sin costo propio: el del producto
  EXPECT_EQ(r.categoria, QStringLiteral("Jabones"));
  EXPECT_EQ(r.stock_disponible, 5);

  EXPECT_FALSE(c.renglones()[1].stock_disponible);  // sin control de stock: sin límite
  EXPECT_FALSE(c.renglones()[1].categoria);

  const RenglonCarrito& s = c.renglones()[2];
  EXPECT_FALSE(s.variante_id);
  EXPECT_FALSE(s.producto_id);
  EXPECT_EQ(s.servicio_id, kilo.entero("id"));
  EXPECT_EQ(s.nombre, QStringLiteral("Lavado fino"));
  EXPECT_EQ(s.unidad, QStringLiteral("kilo"));
  EXPECT_FALSE(s.variante_desc);
  EXPECT_EQ(s.precio_unitario, 30.0);
  EXPECT_EQ(s.costo_unitario, 9.5);
  EXPECT_FALSE(s.stock_disponible);
  EXPECT_FALSE(s.categoria);
}

TEST(Carrito, LaMismaVarianteOServicioSeJuntaEnUnRenglon) {
  pruebas::BaseTemporal base;
  const Fila jabon = nueva_variante(base.db(), QStringLiteral("Jabón"), 10.0, con_stock(10));
  const Fila kilo = servicio(base.db(), QStringLiteral("Lavado fino"), 30.0, QStringLiteral("kilo"));
  const Fila planchado = servicio(base.db(), QStringLiteral("Planchado"), 15.0, QStringLiteral("pieza"));

  Carrito c;
  // The additions are interleaved on purpose: a repeated item has to find its line even when
  // others came in between, and lines keep the place of their first addition.
  c.agregar_servicio(kilo, 3);
  c.agregar_variante(jabon);
  c.agregar_servicio(planchado, 2);
  c.agregar_servicio(kilo, 4.5);
  c.agregar_variante(jabon);
  c.agregar_servicio(planchado, 5);
  ASSERT_EQ(c.size(), 3u);
  // 3 + 4.5. The amount given is added to the line, it does not replace it.
  EXPECT_EQ(c.renglones()[0].cantidad, 7.5);
  EXPECT_EQ(c.renglones()[1].cantidad, 2);
  EXPECT_EQ(c.renglones()[2].cantidad, 7);

  // Kilos con decimales que en binario dejarían cola (2.7 + 1.4 = 4.1000000000000005).
  Carrito k;
  k.agregar_servicio(kilo, 2.7);
  k.agregar_servicio(kilo, 1.4);
  // Compared exactly, not with a tolerance: the cart has to round the sum, or the tail would reach
  // the quantity shown and charged.
  EXPECT_EQ(k.renglones()[0].cantidad, 4.1);
}

TEST(Carrito, StockAlAgregarYAlSumar) {
  pruebas::BaseTemporal base;
  DatosVariante chico = con_stock(0);
  chico.tamano = QStringLiteral("Chico");
  const Fila agotado = nueva_variante(base.db(), QStringLiteral("Suavitel"), 20.0, chico);
  const Fila dos = nueva_variante(base.db(), QStringLiteral("Cloro"), 15.0, con_stock(2));
  const Fila libre = nueva_variante(base.db(), QStringLiteral("Bolsa"), 1.0, sin_control());

  Carrito c;
  // A refused addition returns the notice to show, and an accepted one returns nothing. That is
  // why success is checked with EXPECT_FALSE.
  auto aviso = c.agregar_variante(agotado);
  ASSERT_TRUE(aviso);
  EXPECT_EQ(aviso->titulo, QStringLiteral("Sin stock"));
  EXPECT_EQ(aviso->texto, QStringLiteral("'Suavitel (Chico)' no tiene stock disponible."));
  EXPECT_TRUE(c.vacio());

  EXPECT_FALSE(c.agregar_variante(dos));
  EXPECT_FALSE(c.agregar_variante(dos));
  // The third unit would exceed the stock of 2, so the notice comes back and the line stays at 2.
  aviso = c.agregar_variante(dos);
  ASSERT_TRUE(aviso);
  EXPECT_EQ(aviso->titulo, QStringLiteral("Stock insuficiente"));
  EXPECT_EQ(aviso->texto, QStringLiteral("Solo hay 2 unidades disponibles."));
  EXPECT_EQ(c.renglones()[0].cantidad, 2);

  // "＋" compara con el stock que se vio al agregar, aunque el almacén tenga más ahora.
  aviso = c.sumar_uno(0);
  ASSERT_TRUE(aviso);
  EXPECT_EQ(aviso->titulo, QStringLiteral("Stock insuficiente"));
  EXPECT_EQ(aviso->texto, QStringLiteral("Solo hay 2 unidades disponibles de 'Cloro'."));
  EXPECT_EQ(c.renglones()[0].cantidad, 2);

  for (int i = 0; i < 50; ++i) EXPECT_FALSE(c.agregar_variante(libre));
  // The line is number 1 because the sold-out product never entered: "Cloro" is 0 and "Bolsa" is
  // 1. Fifty additions and fifty presses make 100 with no notice.
  for (int i = 0; i < 50; ++i) EXPECT_FALSE(c.sumar_uno(1));
  EXPECT_EQ(c.renglones()[1].cantidad, 100);
}

TEST(Carrito, MasYMenosDeAUnaUnidad) {
  pruebas::BaseTemporal base;
  const Fila a = nueva_variante(base.db(), QStringLiteral("A"), 1.0, con_stock(9));
  const Fila b = nueva_variante(base.db(), QStringLiteral("B"), 1.0, con_stock(9));
  const Fila kilo = servicio(base.db(), QStringLiteral("Lavado fino"), 30.0, QStringLiteral("kilo"));

  Carrito c;
  c.agregar_variante(a);
  c.agregar_servicio(kilo, 7.5);
  c.agregar_variante(b);

  EXPECT_FALSE(c.sumar_uno(1));  // un kilo más, sin volver a redondear
  EXPECT_EQ(c.renglones()[1].cantidad, 8.5);
  // restar_uno returns the position of the line that should be selected afterwards; here the line
  // remains, so it is the same one.
  EXPECT_EQ(c.restar_uno(1), 1u);
  EXPECT_EQ(c.renglones()[1].cantidad, 7.5);

  // En 1, "－" quita el renglón y queda elegido el que ahora ocupa su lugar...
  EXPECT_EQ(c.restar_uno(0), 0u);
  ASSERT_EQ(c.size(), 2u);
  EXPECT_EQ(c.renglones()[0].nombre, QStringLiteral("Lavado fino"));
  // ...o el último, si era el último.
  EXPECT_EQ(c.restar_uno(1), 0u);
  // The removed line was the last, so position 1 no longer exists and the selection moves back to
  // 0.
  ASSERT_EQ(c.size(), 1u);

  Carrito medio;
  medio.agregar_servicio(kilo, 0.5);
  // 0.5 - 1 would be -0.5, so the line is removed. With no lines left there is nothing to select,
  // and the result is empty.
  EXPECT_EQ(medio.restar_uno(0), std::nullopt);  // por debajo de cero también se va
  EXPECT_TRUE(medio.vacio());
  EXPECT_EQ(medio.restar_uno(3), std::nullopt);  // fuera de rango: nada
}

TEST(Carrito, TotalAPesosEnterosYPromociones) {
  pruebas::BaseTemporal base;
  const Fila a = nueva_variante(base.db(), QStringLiteral("Detergente"), 45.25, con_stock(10));
  const Fila b =
      nueva_variante(base.db(), QStringLiteral("Suavizante"), 54.25, con_stock(10), QStringLiteral("Suavizantes"));
  Carrito c;
  c.agregar_variante(a);
  c.agregar_variante(b);
  CarritoPreciado p = c.preciar(base.db());
  ASSERT_EQ(p.renglones.size(), 2u);
  // The subtotals keep their cents, 45.25 + 54.25 = 99.5; rounding is applied to the total alone.
  // Rounding each line first would give 45 + 54 = 99.
  EXPECT_DOUBLE_EQ(p.renglones[0].subtotal + p.renglones[1].subtotal, 99.5);
  EXPECT_EQ(p.total, 100.0);  // mitades hacia arriba
  EXPECT_FALSE(p.renglones[0].etiqueta);

  base->agregar_promocion_producto(a.entero("producto_id"), QStringLiteral("2X1"));
  // With the one already in the cart there are 5: two pairs pay for 2 and the odd one pays in
  // full, so 3 x 45.25 = 135.75.
  for (int i = 0; i < 4; ++i) c.agregar_variante(a);  // 5 piezas: se pagan 3
  OpcionesPromocionDia suavizantes;
  suavizantes.porcentaje = 50;
  suavizantes.dias_duracion = 7;
  // The scope limits the discount to one category: the softener drops from 54.25 to 27.125, while
  // the detergent and the service, which has no category, are untouched.
  suavizantes.alcance = QStringLiteral("CATEGORIA");
  suavizantes.alcance_categoria = QStringLiteral("Suavizantes");
  base->agregar_promocion_dia(suavizantes);
  const Fila kilo = servicio(base.db(), QStringLiteral("Lavado fino"), 30.0, QStringLiteral("kilo"));
  c.agregar_servicio(kilo, 2.5);
  // The earlier result does not follow the cart, so it has to be priced again after the additions
  // and the new promotions.
  p = c.preciar(base.db());
  ASSERT_EQ(p.renglones.size(), 3u);
  EXPECT_DOUBLE_EQ(p.renglones[0].subtotal, 3 * 45.25);
  EXPECT_EQ(p.renglones[0].etiqueta, QStringLiteral("Promoción 2x1"));
  EXPECT_DOUBLE_EQ(p.renglones[1].subtotal, 27.125);
  EXPECT_EQ(p.renglones[1].etiqueta, QStringLiteral("Promoción del día (50%)"));
  EXPECT_DOUBLE_EQ(p.renglones[2].subtotal, 75.0);  // kilos con decimales, sin promoción
  EXPECT_FALSE(p.renglones[2].etiqueta);
  EXPECT_EQ(p.total, 238.0);  // 135.75 + 27.125 + 75 = 237.875

  // Las promociones se leen a lo más una vez por pasada, no una por renglón: un carrito largo no se
  // vuelve cuadrático al repreciarse en cada cambio (y sin cambios no se vuelven a leer).
  int lecturas = 0;
  // SQLite calls this function for the statements it runs on this connection. It is a C callback,
  // so the lambda cannot capture anything, and the counter travels as the last argument and comes
  // back as n.
  sqlite3_trace_v2(
      base->conn().crudo(), SQLITE_TRACE_STMT,
      [](unsigned, void* n, void* st, void*) {
        const char* sql = sqlite3_sql(static_cast<sqlite3_stmt*>(st));
        // Looks for a fragment of the query text, so the count depends on how the promotions query
        // is written: if its wording changes, this text must change too or the test will pass
        // without counting anything.
        if (sql && std::string_view(sql).find("FROM promociones WHERE") != std::string_view::npos)
          ++*static_cast<int*>(n);
        return 0;
      },
      &lecturas);
  p = c.preciar(base.db());
  // Turns the trace off before lecturas goes out of scope. Left on, later statements would write
  // through a pointer to a variable that no longer exists.
  sqlite3_trace_v2(base->conn().crudo(), 0, nullptr, nullptr);
  // At most one and not exactly one, because with nothing changed since the last pricing the
  // promotions may not be read at all.
  EXPECT_LE(lecturas, 1);
  EXPECT_EQ(p.total, 238.0);
}

TEST(Carrito, VentasEnEsperaEnOrdenDeLlegada) {
  pruebas::BaseTemporal base;
  const Fila a = nueva_variante(base.db(), QStringLiteral("A"), 1.0, con_stock(9));
  const Fila b = nueva_variante(base.db(), QStringLiteral("B"), 1.0, con_stock(9));
  const Fila d = nueva_variante(base.db(), QStringLiteral("D"), 1.0, con_stock(9));
  // The times are passed in by the test, so the cart needs no clock, and each waiting sale can be
  // recognised by its time.
  const QDateTime t1 = leer_momento(QStringLiteral("2026-08-25 10:00:00"));
  const QDateTime t2 = t1.addSecs(60), t3 = t1.addSecs(120), t4 = t1.addSecs(180);

  Carrito c;
  // An empty cart is not set aside, and with nothing waiting there is nothing to resume; both
  // calls report it with false and change nothing.
  EXPECT_FALSE(c.poner_en_espera(t1));  // nada que apartar
  EXPECT_TRUE(c.ventas_en_espera().empty());
  EXPECT_FALSE(c.reanudar(t1));

  c.agregar_variante(a);
  EXPECT_TRUE(c.poner_en_espera(t1));
  EXPECT_TRUE(c.vacio());
  c.agregar_variante(b);
  c.agregar_variante(b);
  EXPECT_TRUE(c.poner_en_espera(t2));
  ASSERT_EQ(c.ventas_en_espera().size(), 2u);

  // Lo que pase en el carrito nuevo no toca lo apartado.
  c.agregar_variante(b);
  // The waiting sale has its own copy of the lines: the B just added starts a new line in the
  // current cart, and the two set aside remain two.
  EXPECT_EQ(c.ventas_en_espera()[1].carrito[0].cantidad, 2);

  // Reanudar con una venta en curso: sale la más antigua y la de ahora se aparta al final.
  EXPECT_TRUE(c.reanudar(t3));
  // Before resuming, A (t1) and two B (t2) were waiting, with one B in the cart. Now A is in the
  // cart, and two B (t2) and one B (t3) are waiting.
  ASSERT_EQ(c.size(), 1u);
  EXPECT_EQ(c.renglones()[0].nombre, QStringLiteral("A"));
  ASSERT_EQ(c.ventas_en_espera().size(), 2u);
  EXPECT_EQ(c.ventas_en_espera()[0].hora, t2);
  EXPECT_EQ(c.ventas_en_espera()[1].hora, t3);
  EXPECT_EQ(c.ventas_en_espera()[1].carrito[0].cantidad, 1);

  // Con el carrito vacío no se aparta nada nuevo.
  c.vaciar();
  EXPECT_TRUE(c.reanudar(t4));
  // The two B of t2 come out, as the oldest, and the single B of t3 stays waiting.
  EXPECT_EQ(c.renglones()[0].cantidad, 2);
  ASSERT_EQ(c.ventas_en_espera().size(), 1u);
  EXPECT_EQ(c.ventas_en_espera()[0].hora, t3);

  c.agregar_variante(d);
  // The cart holds two B and one D. The B of t3 comes out and those two lines take its place as a
  // single sale, with the time of this call.
  EXPECT_TRUE(c.reanudar(t4));
  ASSERT_EQ(c.ventas_en_espera().size(), 1u);
  EXPECT_EQ(c.ventas_en_espera()[0].carrito.size(), 2u);  // B y D siguen juntas
  EXPECT_EQ(c.ventas_en_espera()[0].hora, t4);
}

}  // namespace
