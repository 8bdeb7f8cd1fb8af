/*
 * Checks the service catalogue in the database: the per-kilo service that comes with a new file,
 * the validation of additions and edits, and the search order. Every test starts from its own
 * BaseTemporal, whose first opening already leaves one service and a mark in config. Calling
 * reabrir() runs the opening again on the same file, which shows whether that service is
 * duplicated, comes back after being removed or is retried after a failure. Rejected calls are
 * compared by message through error_de, and the rows are then read to confirm that nothing
 * changed.
 */
#include <gtest/gtest.h>

#include "nucleo/database.h"
#include "soporte/base_temporal.h"

using bruvela::pruebas::error_de;

using namespace bruvela;

TEST(ServicioBase, UnoSoloEnUnArchivoNuevo) {
  pruebas::BaseTemporal b;
  auto s = b->listar_servicios();
  ASSERT_EQ(s.size(), 1u);
  EXPECT_EQ(s[0].texto("nombre"), "Lavado por kilo");
  EXPECT_EQ(s[0].texto("unidad"), "kilo");
  EXPECT_EQ(s[0].real("costo"), 25.0);
  EXPECT_EQ(s[0].real("costo_estimado"), 8.0);
  EXPECT_EQ(s[0].real("minimo_kg"), 3.0);
  EXPECT_EQ(s[0].entero("permanente"), 1);
  EXPECT_EQ(b->get_config("servicio_base_creado"), "1");
  b.reabrir();
  // The second opening finds the mark and adds nothing, so the count stays at 1.
  EXPECT_EQ(pruebas::contar_filas(b.db(), "servicios"), 1);
}

TEST(ServicioBase, RetiradoNoVuelveANacer) {
  pruebas::BaseTemporal b;
  auto base = b->servicio_base();
  ASSERT_TRUE(base);
  b->agregar_servicio("Tintorería saco", 90);
  b->agregar_servicio("Planchado", 15);
  // Removal retires the row instead of erasing it: the service leaves the lists, but its id still
  // resolves to a unit at the end of the test. The mark in config also stays, so reopening does
  // not create the service again.
  b->eliminar_servicio(base->entero("id"));
  b.reabrir();
  EXPECT_FALSE(b->servicio_base());
  auto s = b->listar_servicios();
  ASSERT_EQ(s.size(), 2u);
  // Planchado was added after Tintorería and is listed before it: the order is by name, not by
  // insertion.
  EXPECT_EQ(s[0].texto("nombre"), "Planchado");
  EXPECT_EQ(b->unidades_de_servicios().at(base->entero("id")), "kilo");  // un retirado sigue en el mapa
}

TEST(ServicioBase, LaMarcaYElServicioVanJuntos) {
  // Si la alta del servicio falla, tampoco queda la marca: la siguiente apertura lo vuelve a intentar.
  pruebas::BaseTemporal b;
  // Without the mark, the next opening believes that the per-kilo service has yet to be created.
  b->conn().ejecutar("DELETE FROM config");
  // Una tabla de servicios que no acepta altas (un archivo con disparadores ni siquiera abre).
  b->conn().ejecutar_guion(
      "PRAGMA foreign_keys = OFF; DROP TABLE servicios; CREATE TABLE servicios (id INTEGER PRIMARY KEY "
      "AUTOINCREMENT, nombre TEXT NOT NULL, costo REAL NOT NULL, unidad TEXT NOT NULL DEFAULT 'pieza', costo_estimado "
      "REAL NOT NULL DEFAULT 0, minimo_kg REAL NOT NULL DEFAULT 0, permanente INTEGER NOT NULL DEFAULT 0, activo "
      "INTEGER NOT NULL DEFAULT 1, es_ejemplo INTEGER NOT NULL DEFAULT 0, CHECK (nombre <> 'Lavado por kilo'));");
  // The CHECK on the name rejects exactly the row that the opening tries to insert, so the failure
  // falls between creating the service and finishing the opening.
  EXPECT_THROW(b.reabrir(), ErrorBaseDatos);
  {
    // A plain Conexion looks at the file without going through the opening that has just failed.
    // The block closes it before the file is reopened.
    Conexion c(b.ruta());
    EXPECT_TRUE(c.escalar("SELECT valor FROM config WHERE clave = 'servicio_base_creado'").es_nulo());
    // The same table without the CHECK, so the retry can succeed.
    c.ejecutar_guion(
        "PRAGMA foreign_keys = OFF; DROP TABLE servicios; CREATE TABLE servicios (id INTEGER PRIMARY KEY "
        "AUTOINCREMENT, nombre TEXT NOT NULL, costo REAL NOT NULL, unidad TEXT NOT NULL DEFAULT 'pieza', "
        "costo_estimado REAL NOT NULL DEFAULT 0, minimo_kg REAL NOT NULL DEFAULT 0, permanente INTEGER NOT NULL "
        "DEFAULT 0, activo INTEGER NOT NULL DEFAULT 1, es_ejemplo INTEGER NOT NULL DEFAULT 0);");
  }
  b.reabrir();
  EXPECT_TRUE(b->servicio_base());
}

TEST(Servicios, AltaConValidaciones) {
  pruebas::BaseTemporal b;
  // Cost and estimate are optional in order to cover a field with no number: a missing cost is
  // rejected like zero, and a missing estimate like a negative one.
  struct Caso {
    QString nombre;
    std::optional<double> costo;
    QString unidad;
    std::optional<double> estimado;
    const char* error;
  };
  const Caso casos[] = {
      {"  ", 10, "pieza", 0, "El nombre del servicio es obligatorio."},
      {"Edredón", 0, "pieza", 0, "El costo del servicio debe ser mayor a cero."},
      {"Edredón", std::nullopt, "pieza", 0, "El costo del servicio debe ser mayor a cero."},
      {"Edredón", 120, "litro", 0, "La unidad debe ser una de pieza, kilo."},
      {"Edredón", 120, "pieza", -1, "El costo estimado no puede ser negativo."},
      {"Edredón", 120, "pieza", std::nullopt, "El costo estimado no puede ser negativo."},
  };
  for (const auto& c : casos)
    EXPECT_EQ(error_de([&] { b->agregar_servicio(c.nombre, c.costo, false, c.unidad, c.estimado); }),
              QString::fromUtf8(c.error))
        << c.error;
  // The one row is the service that came with the file; the six rejected additions left none.
  EXPECT_EQ(pruebas::contar_filas(b.db(), "servicios"), 1);

  // Name and unit are trimmed and the unit is lowercased. A minimum of -1 becomes 0 when adding,
  // whereas editing rejects it with an error.
  auto id = b->agregar_servicio("  Edredón ", 120, false, " Kilo ", 30, -1);
  auto s = b->obtener_servicio(id);
  EXPECT_EQ(s->texto("nombre"), "Edredón");
  EXPECT_EQ(s->texto("unidad"), "kilo");
  EXPECT_EQ(s->real("minimo_kg"), 0.0);
  EXPECT_EQ(s->entero("permanente"), 0);
}

TEST(Servicios, EdicionConservaLoQueNoSeDa) {
  pruebas::BaseTemporal b;
  auto id = b->agregar_servicio("Edredón", 120, true, "kilo", 30, 2);
  // The edit below passes just a name and a cost, so unit, estimate and minimum must keep the
  // values given here.
  b->editar_servicio(id, "Edredón king", 150);
  auto s = b->obtener_servicio(id);
  EXPECT_EQ(s->texto("nombre"), "Edredón king");
  EXPECT_EQ(s->real("costo"), 150.0);
  EXPECT_EQ(s->texto("unidad"), "kilo");
  EXPECT_EQ(s->real("costo_estimado"), 30.0);
  EXPECT_EQ(s->real("minimo_kg"), 2.0);
  EXPECT_EQ(s->entero("es_ejemplo"), 0);

  EXPECT_EQ(error_de([&] { b->editar_servicio(id, "X", 10, std::nullopt, std::nullopt, -1); }),
            "El cobro mínimo no puede ser negativo.");
  EXPECT_EQ(error_de([&] { b->editar_servicio(9999, "X", 10); }), "El servicio no existe.");
  EXPECT_EQ(error_de([&] { b->editar_servicio(id, "X", 10, QString("litro")); }),
            "La unidad debe ser una de pieza, kilo.");
  // Still 150 and not 10: the rejected edits did not write the cost they carried.
  EXPECT_EQ(b->obtener_servicio(id)->real("costo"), 150.0);
}

TEST(Servicios, BusquedaYOrden) {
  pruebas::BaseTemporal b;
  b->agregar_servicio("planchado camisa", 20);
  b->agregar_servicio("Ajuste de bastilla", 60);
  // A blank search does not filter: it returns the two additions and the service that came with
  // the file.
  auto todos = b->buscar_servicios("  ");
  ASSERT_EQ(todos.size(), 3u);
  EXPECT_EQ(todos[0].texto("nombre"), "Lavado por kilo");  // el permanente primero
  EXPECT_EQ(todos[1].texto("nombre"), "Ajuste de bastilla");
  // The search trims the text, ignores case and accepts part of a name.
  auto r = b->buscar_servicios(" PLANCH ");
  ASSERT_EQ(r.size(), 1u);
  EXPECT_EQ(r[0].texto("nombre"), "planchado camisa");
  b->eliminar_servicio(12345);  // un id que no existe no falla
}
