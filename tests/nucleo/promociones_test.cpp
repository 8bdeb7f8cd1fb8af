// Alta, baja, vencimiento y días de las promociones.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "soporte/base_temporal.h"

using bruvela::pruebas::error_de;

namespace bruvela {
namespace {

using pruebas::BaseTemporal;
using pruebas::contar_filas;

std::int64_t producto(Database& db, const QString& nombre = QStringLiteral("Jabón A")) {
  DatosProducto p;
  p.nombre = nombre;
  p.categoria = QStringLiteral("Jabones");
  p.precio_venta = 10;
  return db.agregar_producto_con_variantes(p, {DatosVariante{}});
}

// Reads the newest audit row, so it has to be called right after the action being checked; a later
// audited action would take its place.
QString ultimo_detalle(Database& db) {
  return db.conn().escalar("SELECT detalle FROM auditoria ORDER BY id DESC LIMIT 1").texto();
}

// Writing and reading follow different rules: saving rejects the whole list over one bad day,
// while reading drops the bad entries and keeps the rest. Days run from 0, Monday, to 6, Sunday.
TEST(DiasSemana, TextoGuardadoYTextoEnEspanol) {
  // Saved sorted and without repeats, so 3, 1, 3 becomes "1,3".
  EXPECT_EQ(Database::dias_a_texto({3, 1, 3}), QStringLiteral("1,3"));
  // No days gives null, not an empty text.
  EXPECT_EQ(Database::dias_a_texto({}), std::nullopt);
  for (int malo : {7, -1}) {
    SCOPED_TRACE(malo);
    EXPECT_EQ(error_de([&] { Database::dias_a_texto({1, malo}); }), QStringLiteral("Día de la semana inválido."));
  }
  // Spaces are trimmed, and "x", the gap between commas and -2 are dropped, leaving 1, 3 and 5.
  EXPECT_EQ(Database::dias_de_texto(QStringLiteral(" 1, x,3,,-2, 5 ")), (std::vector<int>{1, 3, 5}));
  EXPECT_TRUE(Database::dias_de_texto(std::nullopt).empty());

  struct Caso {
    std::optional<QString> guardado;
    QString texto;
  };
  // Null, an empty text, the seven days together and a list with no valid day ("7,12") read the
  // same. The last case holds a number too big for an integer: it is skipped and the 3 after it
  // still gives "jueves".
  const std::vector<Caso> casos = {
      {std::nullopt, "todos los días"},
      {"", "todos los días"},
      {"0,1,2,3,4,5,6", "todos los días"},
      {"6", "domingo"},
      {"0,2", "lunes y miércoles"},
      {"0,1,2", "lunes, martes y miércoles"},
      // Números guardados fuera de 0–6 no son días: nunca se usan para buscar un nombre.
      {"4,9", "viernes"},
      {"7,12", "todos los días"},
      {"99999999999999999999,3", "jueves"},
  };
  for (const Caso& c : casos) {
    // Shows "null" in the trace so that a failing null case can be told from the empty-text one.
    SCOPED_TRACE(c.guardado.value_or("null").toStdString());
    EXPECT_EQ(Database::texto_de_dias(c.guardado), c.texto);
  }
}

// A promotion runs when the date falls between start and end, both included, and the weekday is on
// its list. A missing start, end or list sets no limit. The database only serves here to build
// rows.
TEST(DiasSemana, CorreHoyPorDiaYFechas) {
  BaseTemporal base;
  struct Caso {
    const char* nombre;
    QString fecha;  // 2026-08-25 es martes
    // Kept as optional text because null and empty text are separate inputs; the last case passes
    // three empty texts.
    std::optional<QString> dias, inicio, fin;
    bool corre;
  };
  const std::vector<Caso> casos = {
      {"sin datos corre siempre", "2026-08-25", std::nullopt, std::nullopt, std::nullopt, true},
      {"vence hoy: todavía corre", "2026-08-25", std::nullopt, std::nullopt, "2026-08-25", true},
      {"venció ayer", "2026-08-25", std::nullopt, std::nullopt, "2026-08-24", false},
      {"empieza mañana", "2026-08-25", std::nullopt, "2026-08-26", std::nullopt, false},
      {"empieza hoy", "2026-08-25", std::nullopt, "2026-08-25", std::nullopt, true},
      {"viernes y sábado: viernes", "2026-08-28", "4,5", std::nullopt, std::nullopt, true},
      {"viernes y sábado: sábado", "2026-08-29", "4,5", std::nullopt, std::nullopt, true},
      {"viernes y sábado: domingo", "2026-08-30", "4,5", std::nullopt, std::nullopt, false},
      {"día guardado inválido se ignora: martes", "2026-08-25", "1,9", std::nullopt, std::nullopt, true},
      {"día guardado inválido se ignora: miércoles", "2026-08-26", "1,9", std::nullopt, std::nullopt, false},
      {"lista vacía corre siempre", "2026-08-26", "", "", "", true},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    // Selecting bound values gives a row with the three column names without storing a promotion.
    // That allows contents such as "1,9" that creating one would refuse. The values must follow
    // the order of the column names.
    auto fila = base->conn().consultar_uno("SELECT ? AS dias_semana, ? AS fecha_inicio, ? AS fecha_fin",
                                           {c.dias, c.inicio, c.fin});
    EXPECT_EQ(Database::corre_hoy(*fila, leer_momento(c.fecha + QStringLiteral(" 10:00:00"))), c.corre);
  }
  // Una fila sin esas columnas cuenta como sin días ni fechas.
  auto sin_columnas = base->conn().consultar_uno("SELECT 1 AS id");
  // This call passes no moment, unlike the one in the loop, and the row lacks the three columns
  // altogether instead of having them null.
  EXPECT_TRUE(base->corre_hoy(*sin_columnas));
}

// The cases share one database, so the two counts at the end cover them together: a rejected call
// leaves neither a promotion nor an audit row. Option errors use a valid product, so that each
// case has a single thing wrong.
TEST(PromocionProducto, RechazosNoEscribenNada) {
  BaseTemporal base;
  std::int64_t id = producto(base.db());
  std::int64_t retirado = producto(base.db(), QStringLiteral("Viejo"));
  // Retired by SQL, so the row still exists with activo = 0. The last case expects the same
  // message for it as for an id that was never created.
  base->conn().ejecutar("UPDATE productos SET activo = 0 WHERE id = ?", {retirado});
  struct Caso {
    std::int64_t producto;
    const char* tipo;
    OpcionesPromocionProducto op;
    QString mensaje;
  };
  // NaN counts as a missing price and gets "Escribe el precio nuevo.", while 0 is a written price
  // that is too low and gets its own message. PORCENTAJE_DIA is refused because that type belongs
  // to the day's discounts, not to a product's promotions.
  const std::vector<Caso> casos = {
      {id, "4X3", {}, "Tipo de promoción inválido."},
      {id, "PORCENTAJE_DIA", {.porcentaje = 10}, "Tipo de promoción inválido."},
      {id, "PRECIO_ESPECIAL", {}, "Escribe el precio nuevo."},
      {id, "PRECIO_ESPECIAL", {.precio_especial = std::nan("")}, "Escribe el precio nuevo."},
      {id, "PRECIO_ESPECIAL", {.precio_especial = 0}, "El precio nuevo tiene que ser mayor que cero."},
      {id, "PORCENTAJE_PRODUCTO", {.porcentaje = 12}, "El porcentaje debe ser 10, 15, 20, 25, 30, 40, 50, 60."},
      {id, "PORCENTAJE_PRODUCTO", {}, "El porcentaje debe ser 10, 15, 20, 25, 30, 40, 50, 60."},
      {id, "2X1", {.dias_duracion = 5}, "Duración de promoción inválida."},
      {id, "2X1", {.dias_semana = {{1, 7}}}, "Día de la semana inválido."},
      {999, "2X1", {}, "El producto seleccionado no existe."},
      {retirado, "2X1", {}, "El producto seleccionado no existe."},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.mensaje.toStdString());
    EXPECT_EQ(error_de([&] { base->agregar_promocion_producto(c.producto, c.tipo, c.op); }), c.mensaje);
  }
  EXPECT_EQ(contar_filas(base.db(), "promociones"), 0);
  EXPECT_EQ(contar_filas(base.db(), "auditoria"), 0);
}

// Two promotions of one product may coexist only if they share no weekday. One without days runs
// daily, so it clashes with whatever the product already has.
TEST(PromocionProducto, ConflictosPorDias) {
  BaseTemporal base;
  std::int64_t id = producto(base.db());
  base->agregar_promocion_producto(id, "2X1", {.dias_semana = {{0}}});
  // The new one has no days, so it meets the existing one on Monday. The message leaves out "esos
  // días", which appears below when the new promotion brings its own list.
  EXPECT_EQ(error_de([&] { base->agregar_promocion_producto(id, "3X2"); }),
            QStringLiteral("Ese producto ya tiene una promoción activa."));

  BaseTemporal otra;
  std::int64_t p = producto(otra.db());
  otra->agregar_promocion_producto(p, "2X1", {.dias_semana = {{1}}});
  // Days 0 and 1 against an existing 1: sharing Tuesday is enough to reject the whole promotion,
  // although Monday is free.
  EXPECT_EQ(error_de([&] {
              otra->agregar_promocion_producto(p, "3X2", {.dias_semana = {{0, 1}}});
            }),
            QStringLiteral("Ese producto ya tiene una promoción activa esos días."));
  // Wednesday alone doesn't meet Tuesday, so the product ends up with two active promotions.
  EXPECT_NO_THROW(otra->agregar_promocion_producto(p, "3X2", {.dias_semana = {{2}}}));
  // Un descuento del día sobre el producto no estorba a las del producto.
  BaseTemporal tercera;
  std::int64_t q = producto(tercera.db());
  // Although its scope is a single product, this is a discount of the day and stays out of the
  // overlap check. When pricing, the two compete instead of blocking each other.
  tercera->agregar_promocion_dia({.porcentaje = 10, .alcance = "PRODUCTO", .producto_id = q, .dias_duracion = 3});
  EXPECT_NO_THROW(tercera->agregar_promocion_producto(q, "2X1"));
}

// The cases share one database and the final count shows that none of them saved a row.
TEST(PromocionDia, Rechazos) {
  BaseTemporal base;
  struct Caso {
    OpcionesPromocionDia op;
    QString mensaje;
  };
  // A 2X1 or 3X2 of the day is refused both for the whole shop and with scope PRODUCTO. In the 3X2
  // case product 1 doesn't exist, yet the complaint is about the scope, so that check comes before
  // looking up the product. A category made only of spaces counts as not chosen.
  const std::vector<Caso> casos = {
      {{.porcentaje = 10, .alcance = "MARCA", .dias_duracion = 3}, "Alcance de descuento inválido."},
      {{.porcentaje = 10, .dias_duracion = 3, .tipo = "PRECIO_ESPECIAL"}, "Tipo de promoción inválido."},
      {{.dias_duracion = 3, .tipo = "2X1"},
       "Un 2x1 va sobre una categoría o sobre un producto, no sobre todo el negocio."},
      {{.alcance = "PRODUCTO", .producto_id = 1, .dias_duracion = 3, .tipo = "3X2"},
       "Un 3x2 va sobre una categoría o sobre un producto, no sobre todo el negocio."},
      {{.porcentaje = 5, .dias_duracion = 3}, "El porcentaje debe ser 10, 15, 20, 25, 30, 40, 50, 60."},
      {{.porcentaje = 10, .dias_duracion = 4}, "Duración de promoción inválida."},
      {{.porcentaje = 10, .dia_semana = 8, .dias_duracion = 3}, "Día de la semana inválido."},
      {{.porcentaje = 10, .alcance = "CATEGORIA", .alcance_categoria = "  ", .dias_duracion = 3},
       "Elige una categoría para este descuento."},
      {{.porcentaje = 10, .alcance = "PRODUCTO", .dias_duracion = 3}, "Elige un producto para este descuento."},
      {{.porcentaje = 10, .alcance = "PRODUCTO", .producto_id = 999, .dias_duracion = 3},
       "El producto seleccionado no existe."},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.mensaje.toStdString());
    EXPECT_EQ(error_de([&] { base->agregar_promocion_dia(c.op); }), c.mensaje);
  }
  EXPECT_EQ(contar_filas(base.db(), "promociones"), 0);
}

// Leaving out the duration stores a null end date, and `corre_hoy` takes that null as having no
// end. The audit text is read before other writes, so it is the one from this creation.
TEST(PromocionDia, SinDuracionNoVence) {
  BaseTemporal base;
  std::int64_t id =
      base->agregar_promocion_dia({.porcentaje = 10, .alcance = "CATEGORIA", .alcance_categoria = "Jabones"});
  auto fila = base->conn().consultar_uno("SELECT * FROM promociones WHERE id = ?", {id});
  EXPECT_TRUE(fila->es_nulo("fecha_fin"));
  EXPECT_TRUE(base->corre_hoy(*fila));
  // Sin fecha de fin la auditoría no dice "vence".
  EXPECT_FALSE(ultimo_detalle(base.db()).contains(QStringLiteral("vence")));
}

// The row has two day columns: `dia_semana` for a single day and `dias_semana` for the list. If a
// list is given, even an empty one, the single day is ignored; otherwise the single day is written
// to both columns.
TEST(PromocionDia, ConListaNoSeLlenaElDiaViejo) {
  BaseTemporal base;  // martes
  // Lista vacía (todos los días) junto con un día suelto: manda la lista.
  std::int64_t todos =
      base->agregar_promocion_dia({.porcentaje = 10, .dia_semana = 3, .dias_semana = {{}}, .dias_duracion = 7});
  std::int64_t solo = base->agregar_promocion_dia({.porcentaje = 15, .dia_semana = 1, .dias_duracion = 7});
  // Asks `base` for its connection on each call and returns a copy of the row, so it can still be
  // used after the database is reopened.
  auto leer = [&](std::int64_t id) {
    return *base->conn().consultar_uno("SELECT * FROM promociones WHERE id = ?", {id});
  };
  // The 3 passed along with the empty list is gone from both columns. Had it stayed, this
  // promotion would run on Thursdays only.
  EXPECT_TRUE(leer(todos).es_nulo("dia_semana"));
  EXPECT_TRUE(leer(todos).es_nulo("dias_semana"));
  EXPECT_EQ(leer(solo).entero("dia_semana"), 1);
  EXPECT_EQ(leer(solo).texto("dias_semana"), QStringLiteral("1"));

  // Al reabrir el archivo la de todos los días sigue corriendo el miércoles; la del martes, no.
  base.fijar_hora("2026-08-26 09:00:00");
  // Reopening comes after moving the clock to Wednesday, so the checks below read the rows as the
  // file keeps them, on a day that is neither the dropped 3 nor the Tuesday of the other
  // promotion.
  base.reabrir();
  EXPECT_TRUE(base->corre_hoy(leer(todos)));
  EXPECT_FALSE(base->corre_hoy(leer(solo)));
}

// The end date in the texts is the creation date plus the duration: from 2026-08-25, 7 days give
// 2026-09-01 and 30 give 2026-09-24. Each detail is compared right after its action because only
// the newest audit row is read.
TEST(Promociones, TextosDeAuditoriaAlAgregarYQuitar) {
  BaseTemporal base;
  std::int64_t a = producto(base.db());
  std::int64_t b = producto(base.db(), QStringLiteral("Suavizante"));
  std::int64_t c = producto(base.db(), QStringLiteral("Ganchos"));

  // The days go in as 2, 0 and come out as "lunes y miércoles", in week order.
  std::int64_t pct = base->agregar_promocion_producto(
      a, "PORCENTAJE_PRODUCTO",
      {.porcentaje = 20, .dias_duracion = 7, .empleado_usuario = "ana", .dias_semana = {{2, 0}}});
  EXPECT_EQ(ultimo_detalle(base.db()),
            QStringLiteral("Promoción 20% en 'Jabón A', vence 2026-09-01, lunes y miércoles"));
  auto audit = base->conn().consultar_uno("SELECT * FROM auditoria ORDER BY id DESC LIMIT 1");
  EXPECT_EQ(audit->texto("accion"), QStringLiteral("AGREGAR_PROMOCION"));
  EXPECT_EQ(audit->texto("entidad"), QStringLiteral("promocion"));
  // The audit row points to the promotion through the same id the creation returned.
  EXPECT_EQ(audit->entero("entidad_id"), pct);
  EXPECT_EQ(audit->texto("empleado_usuario"), QStringLiteral("ana"));

  // Without a duration the text has no "vence" part, and the price is written with a thousands
  // comma and two decimals. Another product is used because the first one already has a promotion
  // on Mondays and Wednesdays.
  base->agregar_promocion_producto(b, "PRECIO_ESPECIAL", {.precio_especial = 1234.5});
  EXPECT_EQ(ultimo_detalle(base.db()), QStringLiteral("Promoción precio $1,234.50 en 'Suavizante'"));
  base->agregar_promocion_producto(c, "2X1", {.dias_duracion = 3});
  EXPECT_EQ(ultimo_detalle(base.db()), QStringLiteral("Promoción 2X1 en 'Ganchos', vence 2026-08-28"));

  std::int64_t dia = base->agregar_promocion_dia({.porcentaje = 15, .dias_duracion = 3});
  EXPECT_EQ(ultimo_detalle(base.db()),
            QStringLiteral("Descuento 15% (todos los días) en todos los productos, vence 2026-08-28"));
  std::int64_t cat = base->agregar_promocion_dia({.alcance = "CATEGORIA",
                                                  .alcance_categoria = "Jabones",
                                                  .dias_semana = {{4}},
                                                  .dias_duracion = 30,
                                                  .tipo = "2X1"});
  EXPECT_EQ(ultimo_detalle(base.db()), QStringLiteral("2x1 (viernes) en categoría 'Jabones', vence 2026-09-24"));
  // Goes on a product that already has its own promotion, and the single day 1 is written as
  // "martes".
  base->agregar_promocion_dia(
      {.porcentaje = 10, .dia_semana = 1, .alcance = "PRODUCTO", .producto_id = a, .dias_duracion = 15});
  EXPECT_EQ(ultimo_detalle(base.db()), QStringLiteral("Descuento 10% (martes) en 'Jabón A', vence 2026-09-09"));

  struct Baja {
    std::int64_t id;
    QString texto;
  };
  for (const Baja& q : std::vector<Baja>{{dia, "Quitó descuento 15% (todos los días)"},
                                         {pct, "Quitó promoción de 'Jabón A'"},
                                         {cat, "Quitó promoción 2x1 en categoría 'Jabones'"}}) {
    SCOPED_TRACE(q.texto.toStdString());
    base->eliminar_promocion(q.id, QStringLiteral("ana"));
    EXPECT_EQ(ultimo_detalle(base.db()), q.texto);
    // Removing deletes the row, unlike expiry, which keeps it with activo = 0. The audit text
    // therefore has to name the product or category itself.
    EXPECT_EQ(base->conn().escalar("SELECT COUNT(*) FROM promociones WHERE id = ?", {q.id}).entero(), 0);
  }
}

// Listing also writes: it sets activo = 0 on the promotions whose end date has passed and leaves
// them out of the result. The general list keeps those that run on other days, while the list for
// today drops them.
TEST(Promociones, VencidasSeRetiranAlListar) {
  BaseTemporal base;  // martes 2026-08-25
  std::int64_t a = producto(base.db());
  std::int64_t b = producto(base.db(), QStringLiteral("Otro"));
  std::int64_t vence_hoy = base->agregar_promocion_dia({.porcentaje = 10, .dias_duracion = 3});
  std::int64_t vencida = base->agregar_promocion_dia({.porcentaje = 20, .dias_duracion = 3});
  std::int64_t lunes = base->agregar_promocion_producto(a, "2X1", {.dias_semana = {{0}}});
  // The end dates are set by SQL because creation takes a duration, not a date. One ends today and
  // must survive; the other ended yesterday and must be retired.
  base->conn().ejecutar("UPDATE promociones SET fecha_fin = '2026-08-25' WHERE id = ?", {vence_hoy});
  base->conn().ejecutar("UPDATE promociones SET fecha_fin = '2026-08-24' WHERE id = ?", {vencida});

  auto ids = [](const std::vector<Fila>& filas) {
    std::vector<std::int64_t> v;
    for (const Fila& f : filas) v.push_back(f.entero("id"));
    return v;
  };
  // Orden por tipo y luego id: "2X1" antes de "PORCENTAJE_DIA".
  EXPECT_EQ(ids(base->listar_promociones()), (std::vector<std::int64_t>{lunes, vence_hoy}));
  EXPECT_EQ(base->conn().escalar("SELECT activo FROM promociones WHERE id = ?", {vencida}).entero(), 0);
  // The 2x1 runs on Mondays and the clock is on Tuesday, so it is listed above but missing here.
  EXPECT_EQ(ids(base->promociones_activas_hoy()), (std::vector<std::int64_t>{vence_hoy}));

  // La creación de una del producto retira las vencidas aunque luego falle.
  base->conn().ejecutar("UPDATE promociones SET activo = 1 WHERE id = ?", {vencida});
  // 11 is not an accepted percentage, and that check comes before the cleanup, so the expired
  // promotion is still active afterwards.
  EXPECT_THROW(base->agregar_promocion_producto(b, "PORCENTAJE_PRODUCTO", {.porcentaje = 11}), ErrorValidacion);
  EXPECT_EQ(base->conn().escalar("SELECT activo FROM promociones WHERE id = ?", {vencida}).entero(), 1);
  // Here the options are valid and the call gets as far as the cleanup before failing on the
  // missing product. The retirement stays saved although the call throws.
  EXPECT_THROW(base->agregar_promocion_producto(999, "2X1"), ErrorValidacion);
  EXPECT_EQ(base->conn().escalar("SELECT activo FROM promociones WHERE id = ?", {vencida}).entero(), 0);
}

}  // namespace
}  // namespace bruvela
