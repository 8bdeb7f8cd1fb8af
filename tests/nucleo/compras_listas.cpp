// Listas de compra: guardar, reemplazar, listar, borrar y la propuesta desde el stock bajo.

#include <gtest/gtest.h>

#include <functional>

#include "soporte/base_temporal.h"

using bruvela::pruebas::mensaje_validacion;

using namespace bruvela;
using bruvela::pruebas::BaseTemporal;
using bruvela::pruebas::contar_filas;

namespace {

// Tests purchase lists end to end: rows go in through Database, then come back through
// obtener_lista_compra, the listing calls or raw SQL counts. This helper builds one item, leaving
// cost and variant empty unless given, while the fixture inserts products and variants straight
// into their tables. The dates that the tests expect come from a clock that the temporary database
// controls, so fijar_hora has to run before the save it should affect. The rejection and failure
// tests read the stored list again afterwards, because an error must leave the earlier state
// whole.
RenglonListaCompra renglon(const char* nombre, std::int64_t cantidad, std::optional<double> costo = std::nullopt,
                           std::optional<std::int64_t> variante_id = std::nullopt) {
  RenglonListaCompra r;
  r.variante_id = variante_id;
  r.nombre_producto = QString::fromUtf8(nombre);
  r.cantidad = cantidad;
  r.costo_estimado = costo;
  return r;
}

// Googletest builds a new fixture object for each TEST_F. Its members initialise in declaration
// order, so base has to come before db, and db before proveedor, which already writes through it.
class Listas : public ::testing::Test {
 protected:
  BaseTemporal base;
  Database& db = base.db();
  // Adding this supplier leaves no row in auditoria; the deletion test depends on that when it
  // expects exactly one audit row.
  std::int64_t proveedor = db.agregar_proveedor({.nombre = QStringLiteral("Jabones del Norte")});

  // Cost 8 and price 15 are fixed because these tests never check them. The new id comes from the
  // connection's last insert, so it has to be read before anything else is inserted.
  std::int64_t producto(const char* nombre, bool activo = true) {
    db.conn().ejecutar("INSERT INTO productos (nombre, precio_costo, precio_venta, activo) VALUES (?, 8, 15, ?)",
                       {nombre, activo});
    return db.conn().ultimo_id();
  }
  // The defaults describe a variant that the low stock proposal would pick: stock 0 against a
  // minimum of 5, with counting, alerts and active all on. A test overrides just the fields that
  // matter to it. Designated initialisers must follow the declaration order, so moving a field
  // here can break the callers.
  struct Var {
    const char* tamano = nullptr;
    const char* sabor = nullptr;
    int stock = 0;
    int minimo = 5;
    bool controla = true;
    bool alerta = true;
    bool activa = true;
    // Left empty, the variant has no cost of its own.
    std::optional<double> costo{};
  };
  // A null pointer and an empty string take different paths: the first is passed as an empty
  // Valor, the second as a text. The proposal test uses both, to show that neither adds a piece to
  // the description.
  std::int64_t variante(std::int64_t producto_id, const Var& v) {
    db.conn().ejecutar(
        "INSERT INTO variantes (producto_id, tamano, sabor, stock, stock_minimo, controla_stock, alerta_stock, activo, "
        "precio_costo) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)",
        {producto_id, v.tamano ? Valor(v.tamano) : Valor(), v.sabor ? Valor(v.sabor) : Valor(), v.stock, v.minimo,
         v.controla, v.alerta, v.activa, v.costo});
    return db.conn().ultimo_id();
  }
};

}  // namespace

TEST_F(Listas, GuardarNuevaCopiaElProveedorYRespetaElOrden) {
  auto v = variante(producto("Detergente"), {.tamano = "1 kg", .stock = 0, .minimo = 5});
  // The name carries spaces on both sides to show that it is trimmed. Zeta goes before Alfa on
  // purpose: sorting the items by name would swap them and fail the checks below.
  auto id = db.guardar_lista_compra(
      QStringLiteral("  Lunes  "), {renglon("Zeta", 2, 10.0, v), renglon("Alfa", 3)},
      {.proveedor_id = proveedor, .notas = QString(), .empleado_usuario = QStringLiteral("ana")});
  auto l = db.obtener_lista_compra(id);
  ASSERT_TRUE(l.lista);
  EXPECT_EQ(l.lista->texto("nombre"), QStringLiteral("Lunes"));
  // No test step has set the clock here, so this is the hour the temporary database starts with.
  EXPECT_EQ(l.lista->texto("fecha"), QStringLiteral("2026-08-25 18:00:00"));
  EXPECT_EQ(l.lista->entero("proveedor_id"), proveedor);
  EXPECT_EQ(l.lista->texto("nombre_proveedor"), QStringLiteral("Jabones del Norte"));
  // The notes were passed as a null QString and are read back as NULL, not as an empty text.
  EXPECT_TRUE(l.lista->es_nulo("notas"));
  EXPECT_EQ(l.lista->entero("comprada"), 0);
  EXPECT_EQ(l.lista->texto("empleado_usuario"), QStringLiteral("ana"));
  ASSERT_EQ(l.renglones.size(), 2u);
  EXPECT_EQ(l.renglones[0].texto("nombre_producto"), QStringLiteral("Zeta"));
  EXPECT_EQ(l.renglones[0].entero("variante_id"), v);
  EXPECT_EQ(l.renglones[1].texto("nombre_producto"), QStringLiteral("Alfa"));
  EXPECT_TRUE(l.renglones[1].es_nulo("costo_estimado"));
  EXPECT_TRUE(l.renglones[1].es_nulo("variante_id"));
}

TEST_F(Listas, ProveedorOVarianteInexistentesSeGuardanSinEllos) {
  // Neither variant 777 nor supplier 555 exists. The save goes ahead and clears both references
  // instead of rejecting the list, and the item can still be recognised by its own name.
  auto id = db.guardar_lista_compra(QStringLiteral("Sin proveedor"), {renglon("Fantasma", 1, 2.0, 777)},
                                    {.proveedor_id = 555, .notas = QStringLiteral("ojo")});
  auto l = db.obtener_lista_compra(id);
  ASSERT_TRUE(l.lista);
  EXPECT_TRUE(l.lista->es_nulo("proveedor_id"));
  EXPECT_TRUE(l.lista->es_nulo("nombre_proveedor"));
  EXPECT_EQ(l.lista->texto("notas"), QStringLiteral("ojo"));
  ASSERT_EQ(l.renglones.size(), 1u);
  EXPECT_TRUE(l.renglones[0].es_nulo("variante_id"));
  EXPECT_EQ(l.renglones[0].texto("nombre_producto"), QStringLiteral("Fantasma"));

  // Un proveedor retirado sigue siendo un proveedor: se copia su nombre.
  db.eliminar_proveedor(proveedor);
  // Retiring a supplier only switches off its activo flag, so the lookup made while saving must
  // not filter on that flag.
  auto otra = db.guardar_lista_compra(QStringLiteral("Retirado"), {renglon("X", 1)}, {.proveedor_id = proveedor});
  EXPECT_EQ(db.obtener_lista_compra(otra).lista->texto("nombre_proveedor"), QStringLiteral("Jabones del Norte"));
}

TEST_F(Listas, RechazosDeGuardar) {
  // This list must come through all the rejections below unchanged.
  auto id = db.guardar_lista_compra(QStringLiteral("Vieja"), {renglon("Uno", 1)});
  // An empty lista_id asks for a new list, a value asks to edit that one. Cloro comes after a
  // valid item, so checking only the first would miss it. A blank product name is shown as '?' in
  // the message.
  struct Caso {
    const char* nombre;
    std::vector<RenglonListaCompra> items;
    std::optional<std::int64_t> lista_id;
    std::string mensaje;
  } casos[] = {
      {"   ", {renglon("Uno", 1)}, std::nullopt, "La lista necesita un nombre para poder encontrarla después."},
      {"L", {}, std::nullopt, "La lista está vacía: agrégale al menos un producto."},
      {"L", {renglon("Uno", 1), renglon("Cloro", 0)}, std::nullopt, "La cantidad de 'Cloro' debe ser mayor a cero."},
      {"L", {renglon(" ", -1)}, std::nullopt, "La cantidad de '?' debe ser mayor a cero."},
      {"L", {renglon("Uno", 2)}, 9999, "Esa lista ya no existe."},
      {"L", {renglon("Dos", 0)}, id, "La cantidad de 'Dos' debe ser mayor a cero."},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.mensaje);
    EXPECT_EQ(mensaje_validacion(
                  [&] { db.guardar_lista_compra(QString::fromUtf8(c.nombre), c.items, {.lista_id = c.lista_id}); }),
              c.mensaje);
  }
  // One row means that none of the rejected new lists was left behind.
  EXPECT_EQ(contar_filas(db, "listas_compra"), 1);
  // The last case tried to edit this very list with a quantity of 0. Its old name and item are
  // still there, so a rejected edit must not cost the list its contents.
  auto l = db.obtener_lista_compra(id);
  EXPECT_EQ(l.lista->texto("nombre"), QStringLiteral("Vieja"));
  ASSERT_EQ(l.renglones.size(), 1u);
  EXPECT_EQ(l.renglones[0].texto("nombre_producto"), QStringLiteral("Uno"));
}

TEST_F(Listas, EditarReemplazaRenglonesYConservaCreacion) {
  // Three items are later replaced by one, so any leftover shows up in the final count.
  auto id = db.guardar_lista_compra(QStringLiteral("Semana"), {renglon("A", 1), renglon("B", 2), renglon("C", 3)},
                                    {.proveedor_id = proveedor, .empleado_usuario = QStringLiteral("ana")});
  // Marked before the edit, to show that editing does not return the list to pending.
  db.marcar_lista_comprada(id);
  // The clock moves forward two days. If the edit rewrote the creation date, it would read the
  // 27th instead of the 25th.
  base.fijar_hora(QStringLiteral("2026-08-27 09:00:00"));
  // The edit gives no supplier, and that clears the stored one: both its id and its name end up
  // null. The user is different: luis edits, but ana stays as the creator.
  EXPECT_EQ(db.guardar_lista_compra(
                QStringLiteral("Semana 2"), {renglon("D", 4)},
                {.notas = QStringLiteral("n"), .empleado_usuario = QStringLiteral("luis"), .lista_id = id}),
            id);
  auto l = db.obtener_lista_compra(id);
  EXPECT_EQ(l.lista->texto("nombre"), QStringLiteral("Semana 2"));
  EXPECT_EQ(l.lista->texto("fecha"), QStringLiteral("2026-08-25 18:00:00"));
  EXPECT_EQ(l.lista->texto("empleado_usuario"), QStringLiteral("ana"));
  EXPECT_EQ(l.lista->entero("comprada"), 1);
  EXPECT_TRUE(l.lista->es_nulo("proveedor_id"));
  EXPECT_TRUE(l.lista->es_nulo("nombre_proveedor"));
  ASSERT_EQ(l.renglones.size(), 1u);
  EXPECT_EQ(l.renglones[0].texto("nombre_producto"), QStringLiteral("D"));
  // This counts the whole table: 1 if the items were replaced, 4 if the new one had been added to
  // the old three.
  EXPECT_EQ(contar_filas(db, "lista_compra_detalle"), 1);
}

TEST_F(Listas, EdicionQueFallaConservaLosRenglonesViejos) {
  auto id = db.guardar_lista_compra(QStringLiteral("Semana"), {renglon("A", 1), renglon("B", 2)});
  // RAISE(ABORT) undoes only the statement that failed and leaves an open transaction open.
  // Undoing the rest of the edit is therefore up to the save itself.
  db.conn().ejecutar_guion(
      "CREATE TRIGGER falla_renglon BEFORE INSERT ON lista_compra_detalle WHEN NEW.nombre_producto = 'Falla' "
      "BEGIN SELECT RAISE(ABORT, 'disco lleno'); END");
  // Falla is the second item, after a valid one. Renaming the list, removing A and B and inserting
  // the new items have to succeed or fail together.
  EXPECT_THROW(
      db.guardar_lista_compra(QStringLiteral("Otra"), {renglon("C", 1), renglon("Falla", 1)}, {.lista_id = id}),
      ErrorBaseDatos);
  auto l = db.obtener_lista_compra(id);
  EXPECT_EQ(l.lista->texto("nombre"), QStringLiteral("Semana"));
  ASSERT_EQ(l.renglones.size(), 2u);
  EXPECT_EQ(l.renglones[0].texto("nombre_producto"), QStringLiteral("A"));
  EXPECT_EQ(l.renglones[1].texto("nombre_producto"), QStringLiteral("B"));
}

TEST_F(Listas, ListarConRenglonesYTotalEstimado) {
  base.fijar_hora(QStringLiteral("2026-08-20 10:00:00"));
  // Item A adds 2 x 10.0 = 20.0 to the estimate; B has no cost and adds nothing.
  auto vieja = db.guardar_lista_compra(QStringLiteral("Vieja"), {renglon("A", 2, 10.0), renglon("B", 3)});
  base.fijar_hora(QStringLiteral("2026-08-22 10:00:00"));
  auto comprada = db.guardar_lista_compra(QStringLiteral("Comprada"), {renglon("C", 1, 1.5)});
  db.marcar_lista_comprada(comprada);
  // Saved at the same hour as the bought list, so the date cannot decide which of the two goes
  // first.
  auto nueva = db.guardar_lista_compra(QStringLiteral("Nueva"), {renglon("D", 1)});

  auto todas = db.listar_listas_compra();
  ASSERT_EQ(todas.size(), 3u);
  // Pending lists go before bought ones, and the newest first among the pending. By date alone,
  // the list from the 20th would come last; here the bought one from the 22nd does.
  EXPECT_EQ(todas[0].entero("id"), nueva);
  EXPECT_EQ(todas[1].entero("id"), vieja);
  EXPECT_EQ(todas[2].entero("id"), comprada);
  EXPECT_EQ(todas[1].entero("renglones"), 2);
  EXPECT_DOUBLE_EQ(todas[1].real("total_estimado"), 20.0);
  // With no priced item the total is 0.0, not null.
  EXPECT_DOUBLE_EQ(todas[0].real("total_estimado"), 0.0);
  EXPECT_EQ(todas[2].texto("fecha_comprada"), QStringLiteral("2026-08-22 10:00:00"));

  // Passing false leaves the bought lists out.
  auto pendientes = db.listar_listas_compra(false);
  ASSERT_EQ(pendientes.size(), 2u);
  EXPECT_EQ(pendientes[0].entero("id"), nueva);
  EXPECT_EQ(pendientes[1].entero("id"), vieja);

  // Unmarking also clears the date of purchase, so a pending list does not keep an old one.
  db.marcar_lista_comprada(comprada, false);
  auto f = db.obtener_lista_compra(comprada).lista;
  EXPECT_EQ(f->entero("comprada"), 0);
  EXPECT_TRUE(f->es_nulo("fecha_comprada"));
  EXPECT_EQ(mensaje_validacion([&] { db.marcar_lista_comprada(999); }), "Esa lista ya no existe.");
}

TEST_F(Listas, EliminarBorraRenglonesYAudita) {
  auto id = db.guardar_lista_compra(QStringLiteral("Borrar"), {renglon("A", 1), renglon("B", 1)});
  auto queda = db.guardar_lista_compra(QStringLiteral("Queda"), {renglon("C", 1)});
  db.eliminar_lista_compra(id, QStringLiteral("jefa"));
  EXPECT_FALSE(db.obtener_lista_compra(id).lista);
  // Three items existed across both lists; only the one belonging to the other list remains.
  EXPECT_EQ(contar_filas(db, "lista_compra_detalle"), 1);
  EXPECT_EQ(db.obtener_lista_compra(queda).renglones.size(), 1u);
  auto a = db.conn().consultar_uno("SELECT * FROM auditoria");
  ASSERT_TRUE(a);
  EXPECT_EQ(a->texto("accion"), QStringLiteral("ELIMINAR_LISTA_COMPRA"));
  EXPECT_EQ(a->texto("entidad"), QStringLiteral("listas_compra"));
  EXPECT_EQ(a->entero("entidad_id"), id);
  EXPECT_EQ(a->texto("detalle"), QStringLiteral("Se eliminó la lista de compra 'Borrar'."));
  // Deleting again is an error and must not audit a second time, which is why the count below is
  // still 1.
  EXPECT_EQ(mensaje_validacion([&] { db.eliminar_lista_compra(id); }), "Esa lista ya no existe.");
  EXPECT_EQ(contar_filas(db, "auditoria"), 1);
}

TEST_F(Listas, SugerenciaDesdeElStockBajo) {
  auto jabon = producto("Jabón");
  auto cloro = producto("Cloro");
  auto retirado = producto("Retirado", false);
  // Stock at or below the minimum qualifies: 2 against 5 here, then 5 against 5, then -1 against
  // 0.
  auto a = variante(jabon, {.tamano = "Grande", .sabor = "Menta", .stock = 2, .minimo = 5, .costo = 12.5});
  auto b = variante(cloro, {.stock = 5, .minimo = 5});
  auto c = variante(cloro, {.tamano = "", .sabor = "Limón", .stock = -1, .minimo = 0});
  // Nada de esto se propone: arriba del mínimo, sin alertas, sin contar, retirada, producto retirado.
  variante(jabon, {.tamano = "Chico", .stock = 6, .minimo = 5});
  variante(jabon, {.tamano = "Mediano", .stock = 0, .minimo = 5, .alerta = false});
  // Stock 0 equals its minimum of 0, so the level alone would qualify; the flags are what keep it
  // out.
  variante(jabon, {.tamano = "Granel", .stock = 0, .minimo = 0, .controla = false, .alerta = false});
  variante(jabon, {.tamano = "Viejo", .stock = 0, .minimo = 5, .activa = false});
  variante(retirado, {.stock = 0, .minimo = 5});

  auto s = db.sugerencia_lista_compra();
  ASSERT_EQ(s.size(), 3u);
  // The order matches ascending stock: -1, 2, 5. Sorting by units missing would put the soap
  // first, since it lacks 3 and this one lacks 1.
  EXPECT_EQ(s[0].variante_id, c);
  EXPECT_EQ(s[0].cantidad, 1);  // el mínimo menos el stock, al menos 1
  EXPECT_EQ(s[0].variante_desc, QStringLiteral("Limón"));
  EXPECT_EQ(s[1].variante_id, a);
  EXPECT_EQ(s[1].nombre_producto, QStringLiteral("Jabón"));
  EXPECT_EQ(s[1].variante_desc, QStringLiteral("Grande / Menta"));
  EXPECT_EQ(s[1].cantidad, 3);
  EXPECT_EQ(s[1].stock, 2);
  EXPECT_EQ(s[1].stock_minimo, 5);
  EXPECT_EQ(s[1].costo_estimado, 12.5);
  EXPECT_EQ(s[2].variante_id, b);
  // Stock equals the minimum, so the difference is 5 - 5 = 0 and the floor raises it to 1. A
  // quantity of 0 would be rejected when saving the proposal.
  EXPECT_EQ(s[2].cantidad, 1);
  // With neither size nor flavour there is no description at all, rather than an empty one.
  EXPECT_FALSE(s[2].variante_desc);
  EXPECT_FALSE(s[2].costo_estimado);  // toma el costo del producto: la propuesta no lo inventa

  // La propuesta se guarda tal cual.
  auto id = db.guardar_lista_compra(QStringLiteral("Propuesta"), s);
  EXPECT_EQ(db.obtener_lista_compra(id).renglones.size(), 3u);
}
