/*
 * Checks the audit log (search, size limit, purge, compaction) and the wipe that empties the
 * operations history. Historial fixes the clock and pairs a temporary database with a Siembra that
 * inserts rows in it; BorrarHistorial adds a small shop with sales, returns and cash movements.
 * Tests seed rows, call one Database operation and read the tables back. The figures in that shop
 * are shared: one more row in its SetUp changes the counts, the total and the summary text that
 * several tests expect.
 */
#include <gtest/gtest.h>

#include "nucleo/database.h"
#include "reportes_siembra.h"
#include "soporte/base_temporal.h"

using namespace bruvela;
using bruvela::pruebas::BaseTemporal;
using bruvela::pruebas::contar_filas;
using bruvela::pruebas::Siembra;

namespace {

// Inserts straight into the table so that the test chooses the date, which registrar_auditoria
// would take from the clock. It opens no transaction, so loops that add many rows wrap it in an
// Escritura.
void auditar(Database& db, const QString& fecha, const QString& usuario, const QString& accion,
             const QString& detalle) {
  db.conn().ejecutar("INSERT INTO auditoria (fecha, empleado_usuario, accion, detalle) VALUES (?, ?, ?, ?)",
                     {fecha, usuario, accion, detalle});
}

// Keeps the order of the rows, so a single list comparison checks both the filter and the sorting.
QStringList acciones(const std::vector<Fila>& filas) {
  QStringList r;
  for (const Fila& f : filas) r << f.texto("accion");
  return r;
}

class Historial : public ::testing::Test {
 protected:
  // The moment that ages are measured from: 365 days back from here is 2025-08-25 18:00:00, the
  // limit used by the purge test.
  BaseTemporal base{QStringLiteral("2026-08-25 18:00:00")};
  // Must stay below base: members are built in the order they are declared, and this one needs
  // base.db() already open.
  Siembra s{base.db()};
};

// ---------- Auditoría ----------

TEST_F(Historial, ListarAuditoriaBuscaYOrdena) {
  auditar(base.db(), "2026-08-01 10:00:00", "ana", "EDITAR_PRODUCTO", "Editó 'Cloro'");
  auditar(base.db(), "2026-08-03 10:00:00", "beto", "ELIMINAR_CLIENTE", "Eliminó al cliente 'Rosa'");
  // Has the same time as the row before it. The expected lists put this one first, so a tie in the
  // date is settled by the most recent insertion.
  auditar(base.db(), "2026-08-03 10:00:00", "ana", "EDITAR_VARIANTE", "Editó variante (sin tamaño/sabor, stock 3)");
  auditar(base.db(), "2026-08-05 23:59:59", "carla", "FALTANTE_CAJA", "Faltante de $5.00 al cerrar el turno");

  struct Caso {
    // An empty optional leaves that bound or that search out.
    std::optional<QString> inicio, fin, texto;
    QStringList esperadas;
  };
  // The end date takes in its whole day: with 2026-08-05 the row of 23:59:59 still appears, and
  // with "2026-08-03 00:00" so does the one at 10:00, so an hour in that bound does not cut the
  // day short. The search text loses its outer spaces before it is compared.
  const Caso casos[] = {
      {{}, {}, {}, {"FALTANTE_CAJA", "EDITAR_VARIANTE", "ELIMINAR_CLIENTE", "EDITAR_PRODUCTO"}},
      {{}, {}, QStringLiteral("  editar "), {"EDITAR_VARIANTE", "EDITAR_PRODUCTO"}},  // sin distinguir mayúsculas
      {{}, {}, QStringLiteral("beto"), {"ELIMINAR_CLIENTE"}},                         // en el usuario
      {{}, {}, QStringLiteral("Rosa"), {"ELIMINAR_CLIENTE"}},                         // en el detalle
      {{}, {}, QStringLiteral("nadie"), {}},
      {QStringLiteral("2026-08-03"),
       QStringLiteral("2026-08-05"),
       {},
       {"FALTANTE_CAJA", "EDITAR_VARIANTE", "ELIMINAR_CLIENTE"}},
      {{}, QStringLiteral("2026-08-03 00:00"), QStringLiteral("ana"), {"EDITAR_VARIANTE", "EDITAR_PRODUCTO"}},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.texto.value_or("-").toStdString());
    EXPECT_EQ(acciones(base->listar_auditoria(c.inicio, c.fin, c.texto)), c.esperadas);
  }
  EXPECT_EQ(base->contar_auditoria(), 4);
}

TEST_F(Historial, ListarAuditoriaTraeLasQuinientasMasNuevas) {
  // One transaction for the 600 insertions, instead of a commit for each.
  Escritura w(base->conn());
  // Row i falls i minutes after midnight, so date and detail grow together. Of 0 to 599, the
  // newest 500 run from 599 down to 100, which are the two ends checked below.
  for (int i = 0; i < 600; ++i)
    auditar(base.db(), texto_momento(leer_momento("2026-01-01 00:00:00").addSecs(i * 60)), "ana", "X",
            QString::number(i));
  w.confirmar();
  auto filas = base->listar_auditoria();
  ASSERT_EQ(filas.size(), 500u);
  EXPECT_EQ(filas.front().texto("detalle"), "599");
  EXPECT_EQ(filas.back().texto("detalle"), "100");
}

TEST_F(Historial, EliminarAuditoriaAntigua) {
  auditar(base.db(), "2025-08-25 18:00:01", "ana", "RECIENTE", "justo dentro del año");
  EXPECT_EQ(base->eliminar_auditoria_antigua(365, QStringLiteral("admin")), 0);
  EXPECT_EQ(base->contar_auditoria(), 1);  // sin nada que borrar no se audita

  Escritura w(base->conn());
  // The day is i % 28 + 1, padded to two digits, so it stays between 01 and 28 and the date is
  // valid: i = 27 gives 28 and i = 28 goes back to 01.
  for (int i = 0; i < 40; ++i)
    auditar(base.db(), QStringLiteral("2024-01-%1 10:00:00").arg(i % 28 + 1, 2, 10, QChar('0')), "ana", "VIEJA", "");
  auditar(base.db(), "2025-08-25 17:59:59", "ana", "VIEJA", "un segundo fuera del año");
  w.confirmar();

  // The 40 rows of January 2024 plus the one at 17:59:59, a second past the limit, make 41. The
  // row at 18:00:01 survives, and the purge then adds a row about itself, which is why two are
  // left.
  EXPECT_EQ(base->eliminar_auditoria_antigua(365, QStringLiteral("admin")), 41);
  auto filas = base->listar_auditoria();
  ASSERT_EQ(filas.size(), 2u);
  EXPECT_EQ(filas[0].texto("accion"), "ELIMINAR_AUDITORIA_ANTIGUA");
  EXPECT_EQ(filas[0].texto("fecha"), "2026-08-25 18:00:00");
  EXPECT_EQ(filas[0].texto("empleado_usuario"), "admin");
  EXPECT_EQ(filas[0].texto("entidad"), "sistema");
  EXPECT_TRUE(filas[0].es_nulo("entidad_id"));
  EXPECT_EQ(filas[0].texto("detalle"), "Se eliminaron 41 registro(s) de auditoría con más de 365 días de antigüedad.");
  EXPECT_EQ(filas[1].texto("accion"), "RECIENTE");

  // A negative age would put the limit later than the present and take in rows just written, so it
  // is rejected as invalid input.
  EXPECT_THROW(base->eliminar_auditoria_antigua(-1), ErrorValidacion);
}

TEST_F(Historial, OptimizarAuditaYNoCambiaDatos) {
  auto p = s.producto("Cloro");
  s.variante(p, "C1", 5);
  base->conn().ejecutar("DELETE FROM productos WHERE id = ?", {p + 1000});
  base->optimizar_bd(QStringLiteral("admin"));
  auto filas = base->listar_auditoria();
  ASSERT_EQ(filas.size(), 1u);
  EXPECT_EQ(filas[0].texto("accion"), "OPTIMIZAR_BD");
  EXPECT_EQ(filas[0].texto("detalle"), "Se optimizó (VACUUM) la base de datos.");
  EXPECT_EQ(base->conn().escalar("SELECT stock FROM variantes WHERE codigo = 'C1'").entero(), 5);
}

TEST_F(Historial, OptimizarConVacuumFallidoDejaLaFilaDeAuditoria) {
  // Una lectura a medias en la misma conexión impide el VACUUM; la fila ya quedó confirmada.
  s.producto("Cloro");
  {
    // After paso() the statement stands on a row and the read stays open until the object is
    // destroyed. The inner block ends it before the database is reopened.
    Sentencia lectura = base->conn().preparar("SELECT * FROM productos");
    ASSERT_TRUE(lectura.paso());
    EXPECT_THROW(base->optimizar_bd(), ErrorBaseDatos);
  }
  EXPECT_EQ(base->contar_auditoria(), 1);
  // Reading the count after reopening shows that the row reached the file; the connection that
  // wrote it would also see it uncommitted.
  base.reabrir();
  EXPECT_EQ(base->contar_auditoria(), 1);
}

// ---------- Empezar de cero ----------

class BorrarHistorial : public Historial {
 protected:
  // Seeds both what the wipe must remove and what it must leave alone. Seeded sales and returns do
  // not move the stock: each variant keeps the number given here (3, 0 and 1), and the expected
  // results are worked out from those numbers.
  void SetUp() override {
    Database& db = base.db();
    auto p = s.producto("Detergente");
    detergente = s.variante(p, "D1", 3);  // vendió 10, devolvieron 2
    auto q = s.producto("Bolsa");
    bolsa = s.variante(q, "B1", 0, false);  // no cuenta stock
    auto r = s.producto("Ámbar");
    ambar = s.variante(r, "A1", 1);  // un ajuste manual dejó más devuelto que vendido

    auto v1 = s.venta("2026-08-01 10:00:00", 600, 200);
    s.renglon(v1, detergente, "Detergente", 6, 100, 30);
    s.renglon(v1, bolsa, "Bolsa", 4, 10, 5);
    // A line with no variant: it counts among the four sale lines but has no stock to give back.
    s.renglon(v1, std::nullopt, "Lavado por kilo", 3.5, 25, 8, 1);
    auto v2 = s.venta("2026-08-02 10:00:00", 400, 120, METODO_PEDIDO, 100);
    s.renglon(v2, detergente, "Detergente", 4, 100, 30);
    s.abono(v2, "2026-08-03 10:00:00", 50);
    auto d = s.devolucion(v1, "2026-08-04 10:00:00", 200);
    s.renglon_devuelto(d, detergente, "Detergente", 2, 100);
    // Three units come back and none were sold, so the net to restore is 0 − 3. Applied to a stock
    // of 1 it would give −2, which exercises the floor at zero.
    auto d2 = s.devolucion(v1, "2026-08-04 11:00:00", 30);
    s.renglon_devuelto(d2, ambar, "Ámbar", 3, 10);
    // It has a closing time because an open shift makes borrar_historial refuse to run.
    s.turno("2026-08-01 08:00:00", "2026-08-01 20:00:00", -5);
    s.movimiento_caja("2026-08-04 10:00:00", "SALIDA", 200);
    s.movimiento_inventario("2026-08-04 10:00:00", detergente, "ENTRADA", 2);
    auditar(db, "2026-08-05 10:00:00", "ana", "EDITAR_PRODUCTO", "");
    db.conn().ejecutar(
        "INSERT INTO cobros_terminal (venta_id, fecha, estado, proveedor, monto) VALUES (?, '2026-08-01', 'ok', 'x', "
        "600)",
        {v1});
    db.conn().ejecutar(
        "INSERT INTO cfdis (venta_id, fecha, estado, receptor_rfc, receptor_nombre, total) "
        "VALUES (?, '2026-08-01', 'timbrado', 'XAXX010101000', 'Público', 600)",
        {v1});
    // Lo que no es historial y debe quedar igual.
    db.conn().ejecutar("INSERT INTO proveedores (nombre) VALUES ('Químicos')");
    // The literal ids 1, here and in compra_detalle, rely on these being the first supplier and
    // the first purchase in a new database.
    db.conn().ejecutar(
        "INSERT INTO compras (fecha, proveedor_id, nombre_proveedor, total) VALUES ('2026-08-01', 1, 'Químicos', 50)");
    db.conn().ejecutar(
        "INSERT INTO compra_detalle (compra_id, variante_id, nombre_producto, cantidad, costo_unitario, subtotal) "
        "VALUES (1, ?, 'Detergente', 1, 50, 50)",
        {detergente});
    db.conn().ejecutar("INSERT INTO listas_compra (nombre, fecha) VALUES ('semana', '2026-08-01')");
    db.conn().ejecutar("INSERT INTO clientes (nombre, telefono) VALUES ('Lupita', '5512345678')");
    db.conn().ejecutar(
        "INSERT INTO empleados (usuario, password_hash, nombre_completo, es_admin) VALUES ('admin', 'x', 'Admin', 1)");
    // Each type gets the same entidad_id, so after the wipe the type alone explains which rows
    // lose it and which keep it.
    for (const char* tipo : {"venta", "pedido_nuevo", "pedido_abono", "pedido_estado", "cliente_nuevo"})
      db.conn().ejecutar(
          "INSERT INTO movil_operaciones (uuid, tipo, resultado, entidad_id, procesada) VALUES (?, ?, 'ok', 7, 'x')",
          {QString::fromLatin1(tipo) + "-uuid", tipo});
  }

  long long stock(std::int64_t variante) {
    return base->conn().escalar("SELECT stock FROM variantes WHERE id = ?", {variante}).entero();
  }

  std::int64_t detergente = 0, bolsa = 0, ambar = 0;
};

TEST_F(BorrarHistorial, ContarHistorialEnOrden) {
  auto conteo = base->contar_historial();
  // Stops the test if the size differs, since the positions 5 and 6 are read further down.
  ASSERT_EQ(conteo.size(), std::size(Database::TABLAS_HISTORIAL));
  QStringList tablas;
  for (const auto& c : conteo) tablas << c.tabla;
  // Detail tables come before the ones they refer to, such as abonos and venta_detalle before
  // ventas. Rows can be deleted in this order without breaking a foreign key, so a new table needs
  // its place among them.
  EXPECT_EQ(tablas,
            (QStringList{"devolucion_detalle", "devoluciones", "cfdis", "cobros_terminal", "abonos", "venta_detalle",
                         "ventas", "movimientos_caja", "turnos_caja", "movimientos_inventario", "auditoria"}));
  EXPECT_EQ(conteo[5].filas, 4);  // renglones de venta
  EXPECT_EQ(conteo[6].filas, 2);  // ventas
}

TEST_F(BorrarHistorial, DevuelveLoVendidoYEmpiezaDeCero) {
  ReporteBorrado r = base->borrar_historial(true, QStringLiteral("admin"));

  EXPECT_EQ(stock(detergente), 11);  // 3 + 10 vendidos − 2 devueltos
  EXPECT_EQ(stock(bolsa), 0);        // no cuenta stock
  EXPECT_EQ(stock(ambar), 0);        // 1 − 3 no baja de cero
  // The bag is missing because it does not count stock. Ámbar is listed although it goes down from
  // 1 to 0: the report covers changes in both directions.
  ASSERT_EQ(r.stock_restaurado.size(), 2u);
  // Orden por nombre de producto.
  EXPECT_EQ(r.stock_restaurado[0].producto, "Detergente");
  EXPECT_EQ(r.stock_restaurado[0].codigo, "D1");
  EXPECT_EQ(r.stock_restaurado[0].antes, 3);
  EXPECT_EQ(r.stock_restaurado[0].despues, 11);
  // Ámbar comes after Detergente because names are compared by character code and not by the
  // Spanish alphabet: Á has a higher code than the letters A to Z.
  EXPECT_EQ(r.stock_restaurado[1].producto, "Ámbar");
  EXPECT_EQ(r.stock_restaurado[1].despues, 0);

  // The addends follow the table order checked in ContarHistorialEnOrden, from two return lines to
  // one audit row, and add up to 17, the figure quoted in the detail text.
  EXPECT_EQ(r.borradas, 2 + 2 + 1 + 1 + 1 + 4 + 2 + 1 + 1 + 1 + 1);
  // The audit table is left out because the wipe records itself there after emptying it, so it
  // ends with one row instead of none.
  for (const char* t : Database::TABLAS_HISTORIAL)
    if (std::string(t) != "auditoria") {
      EXPECT_EQ(contar_filas(base.db(), t), 0) << t;
    }
  EXPECT_EQ(r.detalle,
            "Se borró el historial de operaciones: 17 registro(s) en 11 tablas (ventas: 2, abonos: 1, turnos de caja: "
            "1, registros de auditoría: 1). Se devolvió al stock lo vendido en 2 variante(s).");
  auto audit = base->listar_auditoria();
  ASSERT_EQ(audit.size(), 1u);
  // Id 1 shows that the numbering had already restarted when this row was written.
  EXPECT_EQ(audit[0].entero("id"), 1);
  EXPECT_EQ(audit[0].texto("accion"), "BORRAR_HISTORIAL");
  EXPECT_EQ(audit[0].texto("empleado_usuario"), "admin");
  EXPECT_EQ(audit[0].texto("detalle"), r.detalle);

  // La numeración vuelve a empezar.
  EXPECT_EQ(s.venta("2026-08-25 18:00:00", 10, 1), 1);
  EXPECT_EQ(s.turno("2026-08-25 18:00:00", std::nullopt), 1);

  // Lo que no es historial queda igual.
  for (const char* t : {"productos", "variantes", "clientes", "proveedores", "compras", "compra_detalle",
                        "listas_compra", "empleados", "movil_operaciones"})
    EXPECT_GT(contar_filas(base.db(), t), 0) << t;
  // The four are venta and the three pedido types. Their rows stay but lose the id, because the
  // numbering restarts and an old 7 could end up naming a different sale. Clients are kept, so
  // cliente_nuevo keeps its 7.
  EXPECT_EQ(base->conn().escalar("SELECT COUNT(*) FROM movil_operaciones WHERE entidad_id IS NULL").entero(), 4);
  EXPECT_EQ(base->conn().escalar("SELECT entidad_id FROM movil_operaciones WHERE tipo = 'cliente_nuevo'").entero(), 7);
}

// Una venta aceptada sin stock (las del teléfono) no baja de cero: borrar el historial devuelve solo
// lo que de verdad quitó, y el stock queda como antes de vender.
TEST(BorrarHistorialSinStock, DevuelveSoloLoQueLaVentaQuito) {
  struct Caso {
    const char* nombre;
    long long stock;
    std::vector<double> renglones;
    bool sin_stock;
    long long tras_vender;
  };
  // In the second case 6 units are asked for with 4 in stock: the first line takes 3 and the
  // second just the 1 left. The wipe must give back 4; adding up the quantities sold would leave
  // 6.
  const Caso casos[] = {
      {"1 en stock, se venden 3", 1, {3}, true, 0},
      {"4 en stock, dos renglones de 3", 4, {3, 3}, true, 0},
      {"sin nada en stock", 0, {2}, true, 0},
      {"venta normal", 5, {2, 1}, false, 2},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    // A new database for each case, so that neither the code C1 nor the earlier sales carry over.
    BaseTemporal base;
    std::int64_t p = base->agregar_producto_con_variantes(
        DatosProducto{.nombre = QStringLiteral("Cloro"), .precio_costo = 10, .precio_venta = 20},
        {DatosVariante{.codigo = QStringLiteral("C1"), .stock = c.stock}});
    std::int64_t cloro = base->listar_variantes_producto(p).front().entero("id");
    std::vector<RenglonCarrito> carrito;
    for (double n : c.renglones)
      carrito.push_back(RenglonCarrito{.variante_id = cloro,
                                       .producto_id = p,
                                       .nombre = QStringLiteral("Cloro"),
                                       .cantidad = n,
                                       .precio_unitario = 20,
                                       .costo_unitario = 10});
    // This has to be a real sale: the ones from Siembra leave the stock untouched and could not
    // show how much a sale short of stock takes away.
    base->registrar_venta(carrito, QStringLiteral("Efectivo"), std::nullopt, std::nullopt, std::nullopt,
                          {.permitir_sin_stock = c.sin_stock});
    EXPECT_EQ(base->obtener_variante(cloro)->entero("stock"), c.tras_vender);
    base->borrar_historial(true);
    EXPECT_EQ(base->obtener_variante(cloro)->entero("stock"), c.stock);
  }
}

TEST_F(BorrarHistorial, SinRestaurarElStockQuedaIgual) {
  ReporteBorrado r = base->borrar_historial(false);
  EXPECT_EQ(stock(detergente), 3);
  // Even the variant that a restoring wipe would lower to 0 keeps its 1.
  EXPECT_EQ(stock(ambar), 1);
  EXPECT_TRUE(r.stock_restaurado.empty());
  EXPECT_TRUE(r.detalle.endsWith("El stock no se modificó."));
}

TEST_F(BorrarHistorial, RechazaConTurnoAbiertoSinCambiarNada) {
  s.turno("2026-08-25 08:00:00", std::nullopt);
  // Caught by hand in order to read the message; FAIL() covers the case where nothing is thrown.
  try {
    base->borrar_historial(true);
    FAIL() << "debió rechazar";
  } catch (const ErrorValidacion& e) {
    EXPECT_EQ(e.mensaje(), "Hay un turno de caja abierto. Ciérralo antes de borrar el historial.");
  }
  EXPECT_EQ(contar_filas(base.db(), "ventas"), 2);
  EXPECT_EQ(stock(detergente), 3);
}

TEST_F(BorrarHistorial, UnaFallaDejaTodoComoEstaba) {
  // A media operación falla un borrado: nada se borra y el stock no cambia.
  base->conn().ejecutar_guion(
      "CREATE TRIGGER falla BEFORE DELETE ON movimientos_caja BEGIN SELECT RAISE(ABORT, 'disco lleno'); END");
  // RAISE(ABORT) undoes just the statement that fired it and keeps earlier ones in the
  // transaction, so getting everything back depends on the rollback made by the operation itself.
  EXPECT_THROW(base->borrar_historial(true), ErrorBaseDatos);
  EXPECT_FALSE(base->conn().en_transaccion());
  // The positions used below are those fixed by ContarHistorialEnOrden; a table added in the
  // middle shifts them.
  auto conteo = base->contar_historial();
  EXPECT_EQ(conteo[0].filas, 2);   // devolucion_detalle
  EXPECT_EQ(conteo[6].filas, 2);   // ventas
  EXPECT_EQ(conteo[10].filas, 1);  // auditoría
  EXPECT_EQ(stock(detergente), 3);
  EXPECT_EQ(base->conn().escalar("SELECT COUNT(*) FROM movil_operaciones WHERE entidad_id IS NULL").entero(), 0);
}

}  // namespace
