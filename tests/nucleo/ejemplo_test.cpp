/*
 * Loads the sample catalogue into a temporary database and checks what goes in and what comes out.
 * The es_ejemplo mark links both halves: loading sets it, an edit by the user clears it, and
 * removal acts on rows that still have it. Removal deletes a product without history, deactivates
 * one that has been sold, and either completes or changes nothing. The tests start from a loaded
 * base, which the fixture prepares, and look at the tables with direct SQL.
 */
#include <gtest/gtest.h>

#include "nucleo/database.h"
#include "nucleo/datos_ejemplo.h"
#include "reportes_siembra.h"
#include "soporte/base_temporal.h"

using namespace bruvela;
using bruvela::pruebas::BaseTemporal;
using bruvela::pruebas::contar_filas;
using bruvela::pruebas::Siembra;

namespace {

// Reads one integer, whether a COUNT or a single column such as activo. For a column, the query
// must pick out one row.
long long cuenta(Database& db, const std::string& sql, const std::vector<Valor>& p = {}) {
  return db.conn().escalar(sql, p).entero();
}

// The codes are the stable handle of the sample variants: tests look up ids by code instead of
// assuming the insertion order.
std::int64_t id_de_codigo(Database& db, const char* codigo) {
  return db.conn().escalar("SELECT id FROM variantes WHERE codigo = ?", {codigo}).entero();
}

std::int64_t producto_de_codigo(Database& db, const char* codigo) {
  return db.conn().escalar("SELECT producto_id FROM variantes WHERE codigo = ?", {codigo}).entero();
}

// GoogleTest builds a new fixture object per TEST_F, so each test has its own database and may
// break it freely. The load is in SetUp, when base is already constructed.
class Ejemplo : public ::testing::Test {
 protected:
  void SetUp() override { base->cargar_bd_ejemplo(); }
  BaseTemporal base;
};

TEST_F(Ejemplo, PrimeraCargaEnBaseNueva) {
  Database& db = base.db();
  EXPECT_EQ(cuenta(db, "SELECT COUNT(*) FROM proveedores WHERE es_ejemplo = 1 AND activo = 1"), 4);
  EXPECT_EQ(cuenta(db, "SELECT COUNT(*) FROM productos WHERE es_ejemplo = 1 AND activo = 1"), 8);
  // The NULL prices matter: a sample variant has no price of its own and takes the one of its
  // product, which is checked further down with GAN-12.
  EXPECT_EQ(cuenta(db,
                   "SELECT COUNT(*) FROM variantes WHERE es_ejemplo = 1 AND activo = 1 AND tamano IS NULL "
                   "AND sabor IS NULL AND precio_venta IS NULL AND precio_costo IS NULL "
                   "AND controla_stock = 1 AND alerta_stock = 1"),
            8);
  EXPECT_EQ(cuenta(db,
                   "SELECT COUNT(*) FROM clientes WHERE es_ejemplo = 1 AND activo = 1 AND tiene_tarjeta = 0 "
                   "AND numero_tarjeta IS NULL"),
            5);
  EXPECT_EQ(cuenta(db, "SELECT COUNT(*) FROM servicios WHERE es_ejemplo = 1 AND activo = 1"), 11);
  // El servicio base no se repite: queda uno, el permanente, que no es de ejemplo.
  EXPECT_EQ(cuenta(db, "SELECT COUNT(*) FROM servicios WHERE nombre = 'Lavado por kilo'"), 1);
  EXPECT_EQ(cuenta(db, "SELECT es_ejemplo FROM servicios WHERE nombre = 'Lavado por kilo'"), 0);
  EXPECT_EQ(contar_filas(db, "empleados"), 0);

  // Cada producto apunta a su proveedor de ejemplo y hereda su precio.
  auto f = db.conn().consultar_uno(
      "SELECT p.precio_costo, p.precio_venta, p.tipo_producto, p.proveedor, v.stock, v.stock_minimo, pr.nombre AS prov "
      "FROM variantes v JOIN productos p ON p.id = v.producto_id JOIN proveedores pr ON pr.id = p.proveedor_id "
      "WHERE v.codigo = 'GAN-12'");
  // Both joins are inner, so a missing product or supplier would also leave this empty. It must
  // stop here, before f is dereferenced.
  ASSERT_TRUE(f);
  EXPECT_DOUBLE_EQ(f->real("precio_costo"), 40.0);
  EXPECT_DOUBLE_EQ(f->real("precio_venta"), 70.0);
  EXPECT_EQ(f->texto("tipo_producto"), "");
  EXPECT_EQ(f->texto("proveedor"), "");
  EXPECT_EQ(f->entero("stock"), 16);
  EXPECT_EQ(f->entero("stock_minimo"), 5);
  EXPECT_EQ(f->texto("prov"), datos_ejemplo::PROVEEDORES_EJEMPLO()[1].nombre);
  EXPECT_EQ(cuenta(db, "SELECT COUNT(*) FROM productos WHERE proveedor_id IS NULL"), 0);

  // The subquery sorts by id so the discounts are joined in the order the clients were loaded.
  auto descuentos =
      db.conn().escalar("SELECT group_concat(descuento, ',') FROM (SELECT descuento FROM clientes ORDER BY id)");
  EXPECT_EQ(descuentos.texto(), "0,0,5,10,0");
}

TEST_F(Ejemplo, CargarDeNuevoFallaSinCambiarNada) {
  Database& db = base.db();
  auto antes = std::vector<long long>{contar_filas(db, "proveedores"), contar_filas(db, "productos"),
                                      contar_filas(db, "clientes"), contar_filas(db, "servicios")};
  // A try block instead of EXPECT_THROW because the message is examined too: it must name the
  // repeated code, so the user knows what clashed.
  try {
    db.cargar_bd_ejemplo();
    FAIL() << "debió rechazar la segunda carga";
  } catch (const ErrorValidacion& e) {
    EXPECT_TRUE(e.mensaje().contains("DET-POL-1K")) << e.mensaje().toStdString();
  }
  auto despues = std::vector<long long>{contar_filas(db, "proveedores"), contar_filas(db, "productos"),
                                        contar_filas(db, "clientes"), contar_filas(db, "servicios")};
  // Comparing the four tables shows that the rejected load left nothing half done, not even in
  // those it may fill before reaching the repeated code.
  EXPECT_EQ(antes, despues);
}

TEST_F(Ejemplo, QuitarBorraLoIntactoYDesactivaLoQueTieneHistoria) {
  Database& db = base.db();
  Siembra s{db};
  // Una venta del cloro: su producto tiene historia y solo se desactiva.
  auto v = s.venta("2026-08-20 10:00:00", 32, 18);
  // This line in the sale is what gives the bleach its history; the sale header alone does not
  // refer to any product.
  s.renglon(v, id_de_codigo(db, "CLO-950"), "Cloro 950 ml", 1, 32, 18);
  // Una línea de lista de compra de la funda, que no tiene historia.
  db.conn().ejecutar("INSERT INTO listas_compra (nombre, fecha) VALUES ('semana', '2026-08-20')");
  // lista_id 1 relies on the list just inserted being the first of this new database.
  db.conn().ejecutar(
      "INSERT INTO lista_compra_detalle (lista_id, variante_id, nombre_producto, cantidad) VALUES (1, ?, 'Funda', 3)",
      {id_de_codigo(db, "FUN-TRA")});
  // Un cliente del negocio con el mismo nombre que uno de ejemplo nunca se toca.
  db.conn().ejecutar("INSERT INTO clientes (nombre, telefono) VALUES (?, '5500000000')",
                     {datos_ejemplo::CLIENTES_EJEMPLO()[0].nombre});

  // Looked up before the removal, because it is needed afterwards for the product and its audit
  // entry.
  auto cloro = producto_de_codigo(db, "CLO-950");
  EjemploEliminado r = db.eliminar_bd_ejemplo(QStringLiteral("admin"));
  // The count includes the bleach: 7 deleted and 1 deactivated make 8.
  EXPECT_EQ(r.productos, 8);
  EXPECT_EQ(r.clientes, 5);
  EXPECT_EQ(r.servicios, 11);
  EXPECT_EQ(r.proveedores, 4);

  EXPECT_EQ(cuenta(db, "SELECT activo FROM productos WHERE id = ?", {cloro}), 0);
  EXPECT_EQ(cuenta(db, "SELECT activo FROM variantes WHERE codigo = 'CLO-950'"), 0);
  // Only the bleach is left in the table, inactive, so its sale still has something to point to.
  EXPECT_EQ(contar_filas(db, "productos"), 1);
  EXPECT_EQ(contar_filas(db, "variantes"), 1);
  // The shopping list keeps its line and its written name; only the link to the deleted variant
  // becomes NULL.
  EXPECT_EQ(
      cuenta(db, "SELECT COUNT(*) FROM lista_compra_detalle WHERE variante_id IS NULL AND nombre_producto = 'Funda'"),
      1);
  // The one left is the client of the business: the match is by mark and not by name.
  EXPECT_EQ(cuenta(db, "SELECT COUNT(*) FROM clientes WHERE activo = 1"), 1);
  EXPECT_EQ(cuenta(db, "SELECT COUNT(*) FROM proveedores WHERE activo = 1"), 0);
  EXPECT_EQ(cuenta(db, "SELECT COUNT(*) FROM servicios WHERE activo = 1"), 1);  // el servicio base

  // Auditado con quien actuó: productos, clientes y proveedores; los servicios no.
  EXPECT_EQ(
      cuenta(db, "SELECT COUNT(*) FROM auditoria WHERE accion = 'ELIMINAR_PRODUCTO' AND empleado_usuario = 'admin'"),
      8);
  EXPECT_EQ(cuenta(db, "SELECT COUNT(*) FROM auditoria WHERE accion = 'ELIMINAR_CLIENTE'"), 5);
  EXPECT_EQ(cuenta(db, "SELECT COUNT(*) FROM auditoria WHERE accion = 'ELIMINAR_PROVEEDOR'"), 4);
  // The doubled quotes are SQL escapes: the stored text is Eliminó 'Cloro 950 ml'. A product that
  // is only deactivated is audited as removed too.
  EXPECT_EQ(cuenta(db, "SELECT COUNT(*) FROM auditoria WHERE detalle = 'Eliminó ''Cloro 950 ml''' AND entidad_id = ?",
                   {cloro}),
            1);

  // Una segunda vez no encuentra nada.
  EjemploEliminado otra = db.eliminar_bd_ejemplo();
  // The bleach is still in the table with its history, but already inactive, and must not be
  // counted again.
  EXPECT_EQ(otra.productos + otra.clientes + otra.servicios + otra.proveedores, 0);
}

TEST_F(Ejemplo, QuitarQueFallaALaMitadNoQuitaNada) {
  Database& db = base.db();
  // The audit is counted along with the data: entries for removals that were undone must disappear
  // as well.
  const auto contar = [&] {
    return std::vector<long long>{
        cuenta(db, "SELECT COUNT(*) FROM productos WHERE activo = 1"),
        cuenta(db, "SELECT COUNT(*) FROM clientes WHERE activo = 1"),
        cuenta(db, "SELECT COUNT(*) FROM servicios WHERE activo = 1"),
        cuenta(db, "SELECT COUNT(*) FROM auditoria"),
    };
  };
  const auto antes = contar();
  // Los proveedores van al final: cuando fallan, productos, clientes y servicios ya se quitaron.
  db.conn().ejecutar_guion(
      "CREATE TEMP TRIGGER falla_proveedor BEFORE UPDATE ON main.proveedores "
      "BEGIN SELECT RAISE(ABORT, 'disco lleno'); END");
  EXPECT_THROW(db.eliminar_bd_ejemplo(QStringLiteral("admin")), std::runtime_error);
  EXPECT_EQ(contar(), antes);
  // With the obstacle gone the removal works and finds the 4 suppliers, so the failed attempt left
  // the marks and the connection usable.
  db.conn().ejecutar_guion("DROP TRIGGER temp.falla_proveedor");
  EXPECT_EQ(db.eliminar_bd_ejemplo(QStringLiteral("admin")).proveedores, 4);
}

TEST_F(Ejemplo, LoQueElUsuarioTocoSeQueda) {
  Database& db = base.db();
  struct Caso {
    const char* que;
    const char* sql;
  };
  // Cada edición del almacén deja la marca en 0; una variante nueva nace sin marca.
  const Caso casos[] = {
      {"producto editado",
       "UPDATE productos SET es_ejemplo = 0, precio_venta = 70 WHERE nombre = 'Detergente en polvo 1 kg'"},
      {"variante editada", "UPDATE variantes SET es_ejemplo = 0, stock = 50 WHERE codigo = 'SUA-1L'"},
      {"variante agregada",
       "INSERT INTO variantes (producto_id, tamano, codigo) SELECT producto_id, 'Grande', 'BOL-20' FROM variantes "
       "WHERE codigo = 'BOL-10'"},
      {"cliente editado", "UPDATE clientes SET es_ejemplo = 0 WHERE id = 2"},
      {"servicio editado", "UPDATE servicios SET es_ejemplo = 0 WHERE nombre = 'Lavado de tenis'"},
  };
  // The edits are made with plain SQL and clear the mark themselves, so what is tested is the
  // removal and not the editing methods.
  for (const Caso& c : casos) db.conn().ejecutar(c.sql);

  EjemploEliminado r = db.eliminar_bd_ejemplo();
  // Three products are kept, for three different reasons: 8 − 3 = 5. One client and one service
  // were edited: 5 − 1 = 4 and 11 − 1 = 10.
  EXPECT_EQ(r.productos, 5);
  EXPECT_EQ(r.clientes, 4);
  EXPECT_EQ(r.servicios, 10);

  // A product goes only if it and its variants are all still marked. DET-POL-1K stays because of
  // its product, SUA-1L because of its own edit, and BOL-10, itself untouched, because the user
  // added BOL-20 next to it.
  for (const char* codigo : {"DET-POL-1K", "SUA-1L", "BOL-10", "BOL-20"}) {
    SCOPED_TRACE(codigo);
    auto f = db.conn().consultar_uno(
        "SELECT v.activo AS va, p.activo AS pa FROM variantes v JOIN productos p ON p.id = v.producto_id "
        "WHERE v.codigo = ?",
        {codigo});
    ASSERT_TRUE(f);
    EXPECT_EQ(f->entero("va"), 1);
    EXPECT_EQ(f->entero("pa"), 1);
  }
  EXPECT_EQ(cuenta(db, "SELECT activo FROM clientes WHERE id = 2"), 1);
  EXPECT_EQ(cuenta(db, "SELECT activo FROM servicios WHERE nombre = 'Lavado de tenis'"), 1);
  // The contrast: nobody touched or sold the bleach here, so it is really deleted and not just
  // deactivated.
  EXPECT_EQ(cuenta(db, "SELECT COUNT(*) FROM variantes WHERE codigo = 'CLO-950'"), 0);
}

}  // namespace
