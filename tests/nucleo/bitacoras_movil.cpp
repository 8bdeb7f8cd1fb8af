// Bitácora de operaciones del teléfono: una operación repetida se reconoce, y lo que se anota dentro
// de la transacción de la operación queda o se va junto con ella.

#include <gtest/gtest.h>

#include "soporte/base_temporal.h"

using namespace bruvela;
using bruvela::pruebas::BaseTemporal;
using bruvela::pruebas::contar_filas;

namespace {

// Builds a log entry with fixed data, so entries made with the same uuid differ at most in their
// detail. By default the detail is an empty text, and that decides a case: an entry without detail
// is logged but writes no audit row. mensaje is not set here, so it is read back as NULL.
OperacionMovilAplicada operacion(const char* uuid, const char* detalle = "") {
  OperacionMovilAplicada op;
  op.uuid = QString::fromLatin1(uuid);
  op.tipo = QStringLiteral("proveedor_baja");
  op.resultado = QStringLiteral("ok");
  op.entidad = QStringLiteral("proveedor");
  op.entidad_id = 7;
  op.telefono = QStringLiteral("Pixel de Ana");
  // The details carry accents ("teléfono"), so they are read as UTF-8. Read as Latin-1, the two
  // bytes of "é" would become two characters and the audit text would not match.
  op.detalle = QString::fromUtf8(detalle);
  op.empleado_usuario = QStringLiteral("ana");
  return op;
}

// Fixture with its own temporary database and one active supplier. The order of the fields
// matters: db refers to the database inside base, and proveedor is the id returned by an insert
// through db, so base has to be built first.
class BitacoraMovil : public ::testing::Test {
 protected:
  BaseTemporal base;
  Database& db = base.db();
  std::int64_t proveedor = db.agregar_proveedor({.nombre = QStringLiteral("Jabones del Norte")});

  // Una operación del teléfono: su propia transacción, con operaciones del almacén que se unen a ella.
  void operacion_del_telefono(const OperacionMovilAplicada& op, bool confirmar) {
    // The outer transaction is opened before the deletion, so that the two calls below join it
    // instead of committing by themselves. If w is destroyed without confirmar(), because
    // confirmar is false or because a call throws, both writes are undone.
    Escritura w(db.conn());
    db.eliminar_proveedor(proveedor, QStringLiteral("ana"));
    db.anotar_movil_operacion(op);
    if (confirmar) w.confirmar();
  }
  // Works after a deletion too, because the supplier's row stays in the table with activo turned
  // off. The result is dereferenced without a check, so the id must exist.
  bool proveedor_activo() { return db.obtener_proveedor(proveedor)->bandera("activo"); }
};

}  // namespace

TEST_F(BitacoraMovil, AnotarYConsultar) {
  // An unknown uuid gives an empty result and not an error. This is how a new operation is told
  // from a repeated one.
  EXPECT_FALSE(db.movil_operacion(QStringLiteral("u-1")));
  db.anotar_movil_operacion(operacion("u-1"));
  auto f = db.movil_operacion(QStringLiteral("u-1"));
  ASSERT_TRUE(f);
  EXPECT_EQ(f->texto("tipo"), QStringLiteral("proveedor_baja"));
  EXPECT_EQ(f->texto("resultado"), QStringLiteral("ok"));
  EXPECT_EQ(f->entero("entidad_id"), 7);
  EXPECT_TRUE(f->es_nulo("mensaje"));
  EXPECT_EQ(f->texto("telefono"), QStringLiteral("Pixel de Ana"));
  // operacion() sets no time, so this one comes from the database's clock, which the test base
  // keeps fixed.
  EXPECT_EQ(f->texto("procesada"), QStringLiteral("2026-08-25 18:00:00"));
}

TEST_F(BitacoraMovil, ConDetalleEscribeUnaAuditoriaAppMovil) {
  auto sin = operacion("u-1");
  sin.mensaje = QStringLiteral("Listo");
  db.anotar_movil_operacion(sin);
  EXPECT_EQ(db.movil_operacion(QStringLiteral("u-1"))->texto("mensaje"), QStringLiteral("Listo"));
  // A message alone does not cause an audit row; a detail does.
  EXPECT_EQ(contar_filas(db, "auditoria"), 0);

  db.anotar_movil_operacion(operacion("u-2", "Baja desde el teléfono"));
  auto a = db.conn().consultar("SELECT * FROM auditoria");
  ASSERT_EQ(a.size(), 1u);
  EXPECT_EQ(a[0].texto("accion"), QStringLiteral("APP_MOVIL"));
  EXPECT_EQ(a[0].texto("entidad"), QStringLiteral("proveedor"));
  EXPECT_EQ(a[0].entero("entidad_id"), 7);
  EXPECT_EQ(a[0].texto("empleado_usuario"), QStringLiteral("ana"));
  EXPECT_EQ(a[0].texto("detalle"), QStringLiteral("Baja desde el teléfono"));
}

TEST_F(BitacoraMovil, UuidRepetidoFallaSinEscribirOtraAuditoria) {
  db.anotar_movil_operacion(operacion("u-1", "primera"));
  // The error has to leave no half-done work: the second call has a detail too, so an audit row
  // written before the uuid was rejected would make the count below 2.
  EXPECT_THROW(db.anotar_movil_operacion(operacion("u-1", "segunda")), ErrorBaseDatos);
  EXPECT_EQ(contar_filas(db, "movil_operaciones"), 1);
  EXPECT_EQ(contar_filas(db, "auditoria"), 1);
}

TEST_F(BitacoraMovil, OperacionRevertidaNoDejaBitacoraNiAuditoria) {
  operacion_del_telefono(operacion("u-1", "Baja desde el teléfono"), /*confirmar=*/false);
  EXPECT_FALSE(db.conn().en_transaccion());
  EXPECT_FALSE(db.movil_operacion(QStringLiteral("u-1")));
  // Two audit rows are undone here, the one from deleting the supplier and the one from the
  // entry's detail.
  EXPECT_EQ(contar_filas(db, "auditoria"), 0);
  EXPECT_TRUE(proveedor_activo());

  // Desde otra conexión tampoco queda nada.
  auto otra = base.abrir_otra();
  EXPECT_FALSE(otra->movil_operacion(QStringLiteral("u-1")));
  EXPECT_EQ(contar_filas(*otra, "auditoria"), 0);
}

TEST_F(BitacoraMovil, OperacionConfirmadaDejaTodoJunto) {
  operacion_del_telefono(operacion("u-1", "Baja desde el teléfono"), /*confirmar=*/true);
  // Another connection sees just what was committed, so these checks do not depend on the state of
  // the connection that wrote.
  auto otra = base.abrir_otra();
  EXPECT_TRUE(otra->movil_operacion(QStringLiteral("u-1")));
  EXPECT_FALSE(otra->obtener_proveedor(proveedor)->bandera("activo"));
  std::vector<QString> acciones;
  for (const Fila& f : otra->conn().consultar("SELECT accion FROM auditoria ORDER BY id"))
    acciones.push_back(f.texto("accion"));
  // Ordering by id gives the order of writing: first the deletion, then the log entry.
  EXPECT_EQ(acciones, (std::vector<QString>{QStringLiteral("ELIMINAR_PROVEEDOR"), QStringLiteral("APP_MOVIL")}));
}

TEST_F(BitacoraMovil, FallaAlAnotarDeshaceLaOperacionEntera) {
  // This entry has no detail, so it leaves no audit row. The zero counted at the end therefore
  // shows that the deletion's own audit was undone.
  db.anotar_movil_operacion(operacion("u-1"));
  // La misma operación otra vez: la baja ya se hizo dentro de la transacción cuando la anotación falla.
  EXPECT_THROW(operacion_del_telefono(operacion("u-1", "repetida"), /*confirmar=*/true), ErrorBaseDatos);
  EXPECT_FALSE(db.conn().en_transaccion());
  EXPECT_TRUE(proveedor_activo());
  EXPECT_EQ(contar_filas(db, "auditoria"), 0);
  // The row that remains is the first entry, which was saved outside the failed transaction.
  EXPECT_EQ(contar_filas(db, "movil_operaciones"), 1);
}
