// Las promociones vigentes que el almacén guarda entre ventas: nunca se sirve una vieja, venga el
// cambio de esta conexión, de otra, del reloj o de una transacción que se revirtió.

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <string_view>

#include "soporte/base_temporal.h"

namespace bruvela {
namespace {

using pruebas::BaseTemporal;

std::int64_t producto(Database& db, const QString& nombre) {
  DatosProducto p;
  p.nombre = nombre;
  p.categoria = QStringLiteral("Jabones");
  p.precio_venta = 10;
  return db.agregar_producto_con_variantes(p, {DatosVariante{.stock = 100}});
}

// Lo que paga un renglón de 4 piezas de 10 pesos del producto, con lo que la base tenga guardado.
double precio(Database& db, std::int64_t producto_id) {
  return Database::calcular_subtotal_linea(*db.promociones_vigentes(), producto_id, QStringLiteral("Jabones"), 4, 10)
      .subtotal;
}

// Cuántas veces se leyeron las filas de promociones mientras corría `f`.
int lecturas_de_filas(Database& db, const std::function<void()>& f) {
  int n = 0;
  sqlite3_trace_v2(
      db.conn().crudo(), SQLITE_TRACE_STMT,
      [](unsigned, void* c, void* st, void*) {
        const char* sql = sqlite3_sql(static_cast<sqlite3_stmt*>(st));
        if (sql && std::string_view(sql).find("FROM promociones WHERE") != std::string_view::npos)
          ++*static_cast<int*>(c);
        return 0;
      },
      &n);
  f();
  sqlite3_trace_v2(db.conn().crudo(), 0, nullptr, nullptr);
  return n;
}

TEST(PromocionesVigentes, SinCambiosSeLeenUnaVez) {
  BaseTemporal base;
  const auto p = producto(base.db(), QStringLiteral("Jabón"));
  base->agregar_promocion_dia({.porcentaje = 10});
  EXPECT_EQ(lecturas_de_filas(base.db(), [&] { EXPECT_DOUBLE_EQ(precio(base.db(), p), 36); }), 1);
  // Ventas y otras escrituras no tocan promociones: se sigue usando lo guardado.
  const std::int64_t variante = base->conn().escalar("SELECT id FROM variantes WHERE producto_id = ?", {p}).entero();
  base->registrar_venta({{.variante_id = variante,
                          .producto_id = p,
                          .nombre = QStringLiteral("Jabón"),
                          .cantidad = 1,
                          .precio_unitario = 10,
                          .categoria = QStringLiteral("Jabones")}},
                        QStringLiteral("Efectivo"), std::nullopt, 10.0, std::nullopt);
  EXPECT_EQ(lecturas_de_filas(base.db(), [&] { EXPECT_DOUBLE_EQ(precio(base.db(), p), 36); }), 0);
}

// Cada forma de cambiar las promociones se ve en el siguiente precio.
TEST(PromocionesVigentes, NuncaSeSirveUnaVieja) {
  struct Caso {
    const char* nombre;
    std::function<void(BaseTemporal&, std::int64_t producto, std::int64_t promocion)> cambio;
    double esperado;  // 4 piezas de 10 con un 10% del día corriendo: 36
  };
  const std::vector<Caso> casos = {
      {"alta en esta conexión",
       [](BaseTemporal& b, std::int64_t p, std::int64_t) { b->agregar_promocion_producto(p, QStringLiteral("2X1")); },
       20},
      {"baja en esta conexión", [](BaseTemporal& b, std::int64_t, std::int64_t id) { b->eliminar_promocion(id); }, 40},
      {"edición de la fila",
       [](BaseTemporal& b, std::int64_t, std::int64_t id) {
         b->conn().ejecutar("UPDATE promociones SET porcentaje = 50 WHERE id = ?", {id});
       },
       20},
      {"alta desde otra conexión",
       [](BaseTemporal& b, std::int64_t p, std::int64_t) {
         b.abrir_otra()->agregar_promocion_producto(p, QStringLiteral("2X1"));
       },
       20},
      {"edición desde otra conexión",
       [](BaseTemporal& b, std::int64_t, std::int64_t id) {
         b.abrir_otra()->conn().ejecutar("UPDATE promociones SET porcentaje = 50 WHERE id = ?", {id});
       },
       20},
      {"baja desde otra conexión",
       [](BaseTemporal& b, std::int64_t, std::int64_t id) { b.abrir_otra()->eliminar_promocion(id); }, 40},
      // La promoción dura 7 días desde el 25: el 1 de septiembre todavía corre, el 2 ya no.
      {"el reloj llega al último día",
       [](BaseTemporal& b, std::int64_t, std::int64_t) { b.fijar_hora(QStringLiteral("2026-09-01 23:59:59")); }, 36},
      {"el reloj pasa el fin",
       [](BaseTemporal& b, std::int64_t, std::int64_t) { b.fijar_hora(QStringLiteral("2026-09-02 00:00:00")); }, 40},
      {"una fecha de inicio que llega",
       [](BaseTemporal& b, std::int64_t p, std::int64_t) {
         b->conn().ejecutar(
             "INSERT INTO promociones (tipo, producto_id, nombre_producto, fecha_inicio, activo) "
             "VALUES ('2X1', ?, 'Jabón', '2026-08-26', 1)",
             {p});
         EXPECT_DOUBLE_EQ(precio(b.db(), p), 36);  // todavía no empieza
         b.fijar_hora(QStringLiteral("2026-08-26 08:00:00"));
       },
       20},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    BaseTemporal base;
    const auto p = producto(base.db(), QStringLiteral("Jabón"));
    const auto id = base->agregar_promocion_dia({.porcentaje = 10, .dias_duracion = 7});
    ASSERT_DOUBLE_EQ(precio(base.db(), p), 36);  // queda guardada
    c.cambio(base, p, id);
    EXPECT_DOUBLE_EQ(precio(base.db(), p), c.esperado);
  }
}

// Lo que se lee dentro de una transacción que cambió promociones no se guarda: si se revierte,
// vuelve a valer lo del archivo, aunque después otra transacción deje el contador igual.
TEST(PromocionesVigentes, UnaTransaccionRevertidaNoDejaRastro) {
  BaseTemporal base;
  const auto p = producto(base.db(), QStringLiteral("Jabón"));
  base->agregar_promocion_dia({.porcentaje = 10});
  ASSERT_DOUBLE_EQ(precio(base.db(), p), 36);
  {
    Escritura w(base->conn());
    base->conn().ejecutar("UPDATE promociones SET porcentaje = 50");
    EXPECT_DOUBLE_EQ(precio(base.db(), p), 20);  // dentro de la transacción se ve su cambio
  }
  EXPECT_DOUBLE_EQ(precio(base.db(), p), 36);
  {
    Escritura w(base->conn());
    base->conn().ejecutar("UPDATE promociones SET porcentaje = 20");
    w.confirmar();
  }
  EXPECT_DOUBLE_EQ(precio(base.db(), p), 32);
}

// Sin la fila del contador (un archivo tocado por fuera) no se guarda nada, pero se precia bien.
TEST(PromocionesVigentes, SinContadorSeLeeCadaVez) {
  BaseTemporal base;
  const auto p = producto(base.db(), QStringLiteral("Jabón"));
  base->agregar_promocion_dia({.porcentaje = 10});
  base->conn().ejecutar("DELETE FROM promociones_cambios");
  EXPECT_DOUBLE_EQ(precio(base.db(), p), 36);
  EXPECT_EQ(lecturas_de_filas(base.db(), [&] { EXPECT_DOUBLE_EQ(precio(base.db(), p), 36); }), 1);
  base->conn().ejecutar("UPDATE promociones SET porcentaje = 50");
  EXPECT_DOUBLE_EQ(precio(base.db(), p), 20);
}

// Un archivo de antes del contador lo gana al abrirse, con sus disparadores, y se abre sin quejas.
TEST(PromocionesVigentes, UnArchivoViejoGanaElContador) {
  BaseTemporal base;
  const auto p = producto(base.db(), QStringLiteral("Jabón"));
  base->conn().ejecutar_guion(
      "DROP TRIGGER promociones_cambio_alta; DROP TRIGGER promociones_cambio_edicion; "
      "DROP TRIGGER promociones_cambio_baja; DROP TABLE promociones_cambios;");
  base.reabrir();
  EXPECT_TRUE(base->advertencias().isEmpty());
  EXPECT_EQ(
      base->conn()
          .escalar("SELECT COUNT(*) FROM sqlite_master WHERE type = 'trigger' AND name LIKE 'promociones_cambio_%'")
          .entero(),
      3);
  EXPECT_DOUBLE_EQ(precio(base.db(), p), 40);
  base->agregar_promocion_dia({.porcentaje = 10});
  EXPECT_DOUBLE_EQ(precio(base.db(), p), 36);
}

}  // namespace
}  // namespace bruvela
