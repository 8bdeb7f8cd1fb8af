// Proveedores: alta, búsqueda, edición, baja e historial de compras.

#include <gtest/gtest.h>

#include <functional>

#include "soporte/base_temporal.h"

using bruvela::pruebas::mensaje_validacion;

using namespace bruvela;
using bruvela::pruebas::BaseTemporal;
using bruvela::pruebas::contar_filas;

namespace {

// Tests suppliers through Database, reading the results back with its own queries and with direct
// SQL. This helper reduces the rows to their names, so one comparison checks which suppliers came
// back and in what order. Removing a supplier only retires it: the row stays readable by id but
// drops out of lists and searches. The audit table is checked alongside, because a removal is
// recorded there while edits and failed operations are not.
std::vector<std::string> nombres(const std::vector<Fila>& filas) {
  std::vector<std::string> v;
  for (const auto& f : filas) v.push_back(f.texto("nombre").toStdString());
  return v;
}

// base is declared before db because db is a reference obtained from it during construction.
class Proveedores : public ::testing::Test {
 protected:
  BaseTemporal base;
  Database& db = base.db();
};

}  // namespace

TEST_F(Proveedores, AltaListaYBusqueda) {
  // A name made only of spaces counts as empty. Had it been stored anyway, it would appear in the
  // full listing below.
  EXPECT_EQ(mensaje_validacion([&] { db.agregar_proveedor({.nombre = QStringLiteral("  ")}); }),
            "El nombre del proveedor es obligatorio.");
  db.agregar_proveedor({.nombre = QStringLiteral("  zeta Químicos "), .contacto = QStringLiteral("Rosa")});
  db.agregar_proveedor({.nombre = QStringLiteral("Ácido"), .telefono = QStringLiteral("555-0101")});
  db.agregar_proveedor({.nombre = QStringLiteral("bolsas del Centro"), .correo = QStringLiteral("ventas@BOLSAS.mx")});
  // Its name contains Rosa, so the search for that word would find it if retired suppliers were
  // not filtered out.
  auto retirado = db.agregar_proveedor({.nombre = QStringLiteral("Antiguo Rosa")});
  db.eliminar_proveedor(retirado);

  // Ácido goes last because Á has a higher character code than z; this is not Spanish alphabetical
  // order.
  EXPECT_EQ(nombres(db.listar_proveedores()),
            (std::vector<std::string>{"bolsas del Centro", "zeta Químicos", "Ácido"}));
  // Empty text returns all the active suppliers, and outer spaces are ignored. Letter case does
  // not count on either side: bolsas.MX finds the address written as BOLSAS.mx.
  struct Caso {
    const char* texto;
    std::vector<std::string> esperado;
  } casos[] = {
      {"", {"bolsas del Centro", "zeta Químicos", "Ácido"}},
      {"  rosa ", {"zeta Químicos"}},  // por contacto, sin el retirado
      {"0101", {"Ácido"}},             // por teléfono
      {"bolsas.MX", {"bolsas del Centro"}},
      {"CENTRO", {"bolsas del Centro"}},
      {"nada", {}},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.texto);
    EXPECT_EQ(nombres(db.buscar_proveedores(QString::fromUtf8(c.texto))), c.esperado);
  }
}

TEST_F(Proveedores, EditarSobrescribeYDejaDeSerEjemplo) {
  auto id = db.agregar_proveedor({.nombre = QStringLiteral("Muestra"), .notas = QStringLiteral("vieja")}, true);
  EXPECT_TRUE(db.obtener_proveedor(id)->bandera("es_ejemplo"));
  // The notes are not given here, and this edit overwrites the whole record, so the old text is
  // lost instead of kept.
  db.editar_proveedor(id, {.nombre = QStringLiteral(" Nuevo "), .direccion = QStringLiteral("Calle 5")});
  auto f = db.obtener_proveedor(id);
  EXPECT_EQ(f->texto("nombre"), QStringLiteral("Nuevo"));
  EXPECT_EQ(f->texto("direccion"), QStringLiteral("Calle 5"));
  // Qt treats a null and an empty QString as equal, so this check accepts either.
  EXPECT_EQ(f->texto("notas"), QString());
  EXPECT_FALSE(f->bandera("es_ejemplo"));
  EXPECT_EQ(mensaje_validacion([&] { db.editar_proveedor(id, {.nombre = QString()}); }),
            "El nombre del proveedor es obligatorio.");
  EXPECT_EQ(contar_filas(db, "auditoria"), 0);
}

TEST_F(Proveedores, ProveedorQueNoExisteEsErrorSinAuditoria) {
  // An UPDATE on a missing id succeeds in SQL while touching no rows, so the missing supplier has
  // to be detected explicitly.
  EXPECT_EQ(mensaje_validacion([&] { db.editar_proveedor(42, {.nombre = QStringLiteral("X")}); }),
            "Ese proveedor ya no existe.");
  EXPECT_EQ(mensaje_validacion([&] { db.eliminar_proveedor(42, QStringLiteral("jefa")); }),
            "Ese proveedor ya no existe.");
  EXPECT_EQ(contar_filas(db, "proveedores"), 0);
  EXPECT_EQ(contar_filas(db, "auditoria"), 0);
}

TEST_F(Proveedores, BajaRetiraYAudita) {
  auto id = db.agregar_proveedor({.nombre = QStringLiteral("Jabones del Norte")});
  db.eliminar_proveedor(id, QStringLiteral("jefa"));
  EXPECT_FALSE(db.obtener_proveedor(id)->bandera("activo"));
  auto a = db.conn().consultar_uno("SELECT * FROM auditoria");
  ASSERT_TRUE(a);
  EXPECT_EQ(a->texto("accion"), QStringLiteral("ELIMINAR_PROVEEDOR"));
  // The entity is the singular word here, while deleting a purchase list records the table name
  // listas_compra. Anything filtering the audit has to use each exact text.
  EXPECT_EQ(a->texto("entidad"), QStringLiteral("proveedor"));
  EXPECT_EQ(a->entero("entidad_id"), id);
  EXPECT_EQ(a->texto("empleado_usuario"), QStringLiteral("jefa"));
  EXPECT_EQ(a->texto("detalle"), QStringLiteral("Eliminó al proveedor 'Jabones del Norte'"));
}

TEST_F(Proveedores, HistorialCuentaTodoYLimitaLaLista) {
  auto p = db.agregar_proveedor({.nombre = QStringLiteral("P")});
  auto otro = db.agregar_proveedor({.nombre = QStringLiteral("Otro")});
  // SUM over no rows gives NULL in SQL; the history must still report 0.0.
  auto vacio = db.historial_compras_proveedor(p);
  EXPECT_TRUE(vacio.compras.empty());
  EXPECT_EQ(vacio.num_compras, 0);
  EXPECT_DOUBLE_EQ(vacio.total_comprado, 0.0);

  // The dates are out of order, so returning the rows as inserted would fail.
  const char* fechas[] = {"2026-08-01 10:00:00", "2026-08-03 10:00:00", "2026-08-02 10:00:00"};
  double total = 10.0;
  for (const char* f : fechas) {
    db.conn().ejecutar(
        "INSERT INTO compras (fecha, proveedor_id, nombre_proveedor, total, notas) VALUES (?, ?, 'P', ?, '')",
        {f, p, total});
    total += 10.0;
  }
  // This purchase is the newest and belongs to another supplier. If it leaked in, it would head
  // the list and raise the total from 60 to 159.
  db.conn().ejecutar(
      "INSERT INTO compras (fecha, proveedor_id, nombre_proveedor, total) VALUES ('2026-08-05', ?, 'O', 99)", {otro});
  // The limit cuts the list but not the figures. The two purchases returned add up to 20 + 30 =
  // 50, while the total covers all three: 10 + 20 + 30 = 60.
  auto h = db.historial_compras_proveedor(p, 2);
  ASSERT_EQ(h.compras.size(), 2u);
  EXPECT_EQ(h.compras[0].texto("fecha"), QStringLiteral("2026-08-03 10:00:00"));
  EXPECT_EQ(h.compras[1].texto("fecha"), QStringLiteral("2026-08-02 10:00:00"));
  EXPECT_EQ(h.num_compras, 3);
  EXPECT_DOUBLE_EQ(h.total_comprado, 60.0);
}
