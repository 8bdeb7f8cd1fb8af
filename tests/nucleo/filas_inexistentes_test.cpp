// Editar o quitar una fila que ya no existe (la borró o la retiró otra conexión, o el id nunca
// existió) es un error con su frase, en cualquier área, y no deja auditoría de algo que no pasó.

#include <gtest/gtest.h>

#include <functional>

#include "soporte/base_temporal.h"

namespace bruvela {
namespace {

using pruebas::BaseTemporal;
using pruebas::contar_filas;
using pruebas::error_de;

// Runs a table of edits and deletions, each aimed at an id with no row in a new database, and
// compares the text of the error raised with the expected sentence. The cases share one database,
// so the audit count taken after each is cumulative: a row left by an early case makes the later
// ones fail too. The lambdas hold the database and the id by reference and run inside the loop,
// while both are still alive.
TEST(FilasInexistentes, ErrorConSuFraseYSinAuditoria) {
  BaseTemporal base;
  Database& db = base.db();
  const std::int64_t no_hay = 999;
  struct Caso {
    const char* que;
    std::function<void()> hacer;
    QString error;
  };
  const std::vector<Caso> casos = {
      {"quitar producto", [&] { db.eliminar_producto(no_hay, QStringLiteral("ana")); },
       QStringLiteral("Ese producto ya no existe.")},
      {"editar variante", [&] { db.editar_variante(no_hay, {.stock = 1, .stock_minimo = 1}, QStringLiteral("ana")); },
       QStringLiteral("Esa variante ya no existe.")},
      {"quitar variante", [&] { db.eliminar_variante(no_hay, QStringLiteral("ana")); },
       QStringLiteral("Esa variante ya no existe.")},
      {"editar cliente", [&] { db.editar_cliente(no_hay, DatosCliente{.nombre = QStringLiteral("Nadie")}); },
       QStringLiteral("Ese cliente ya no existe.")},
      {"quitar cliente", [&] { db.eliminar_cliente(no_hay, QStringLiteral("ana")); },
       QStringLiteral("Ese cliente ya no existe.")},
      {"quitar promoción", [&] { db.eliminar_promocion(no_hay, QStringLiteral("ana")); },
       QStringLiteral("Esa promoción ya no existe.")},
      {"editar proveedor", [&] { db.editar_proveedor(no_hay, {.nombre = QStringLiteral("Nadie")}); },
       QStringLiteral("Ese proveedor ya no existe.")},
      {"quitar proveedor", [&] { db.eliminar_proveedor(no_hay, QStringLiteral("ana")); },
       QStringLiteral("Ese proveedor ya no existe.")},
      {"quitar lista de compra", [&] { db.eliminar_lista_compra(no_hay, QStringLiteral("ana")); },
       QStringLiteral("Esa lista ya no existe.")},
      {"editar empleado",
       [&] { db.editar_empleado(no_hay, QStringLiteral("Nadie"), false, true, std::nullopt, QStringLiteral("ana")); },
       QStringLiteral("Ese empleado ya no existe.")},
      {"quitar empleado", [&] { db.eliminar_empleado(no_hay, QStringLiteral("ana")); },
       QStringLiteral("Ese empleado ya no existe.")},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.que);
    // The whole sentence is compared, so its wording and its gender (Ese producto, Esa variante)
    // are part of what callers can rely on.
    EXPECT_EQ(error_de(c.hacer), c.error);
    EXPECT_EQ(contar_filas(db, "auditoria"), 0);
    // The rejected call must also end its own transaction: one left open would be joined by the
    // next case instead of that case starting its own.
    EXPECT_FALSE(db.conn().en_transaccion());
  }
  // Looking up a missing id is not an error: the result is empty and tests as false.
  EXPECT_FALSE(db.obtener_cliente(no_hay));
}

}  // namespace
}  // namespace bruvela
