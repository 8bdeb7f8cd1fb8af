/*
 * Checks settings stored as JSON text in config, namely the ticket format and the personal notes,
 * and the table of printers. The tests write raw text with set_config to imitate incomplete or
 * broken values and read it through the specific getters, which fill in or fall back to defaults
 * instead of failing. For printers they follow the default flag as rows are added, chosen and
 * deleted.
 */
#include <gtest/gtest.h>

#include "nucleo/database.h"
#include "soporte/base_temporal.h"

using namespace bruvela;

TEST(AjustesTicket, ValoresDeFabricaYMezcla) {
  pruebas::BaseTemporal b;
  EXPECT_EQ(b->get_ticket_config(), TICKET_CONFIG_DEFAULT());
  // Compares the serialized text, so key order, spacing and number format are fixed too.
  EXPECT_EQ(
      escribir_json(TICKET_CONFIG_DEFAULT()),
      R"({"fuente_familia": "Courier New", "fuente_tamano": 20, "mostrar_logo": true, "negrita": false, "campos_extra": [], "ancho_papel_px": 576, "escala_contenido": 100})");

  // The stored object is laid over the defaults: negrita changes, fuente_tamano keeps its 20 and
  // the unknown key survives.
  b->set_config("ticket_config", R"({"negrita": true, "propia": "x"})");
  Json c = b->get_ticket_config();
  EXPECT_EQ(c["negrita"], true);
  EXPECT_EQ(c["fuente_tamano"], 20);
  EXPECT_EQ(c["propia"], "x");

  // The last two values are valid JSON but not objects, and they fall back to the defaults just
  // like text that cannot be parsed.
  for (const char* malo : {"", "no es json", "[1, 2]", "7"}) {
    b->set_config("ticket_config", malo);
    EXPECT_EQ(b->get_ticket_config(), TICKET_CONFIG_DEFAULT()) << malo;
  }

  Json nuevo = TICKET_CONFIG_DEFAULT();
  nuevo["campos_extra"] = Json::array({{{"texto", "Gracias por su preferencia"}, {"posicion", "final"}}});
  b->set_ticket_config(nuevo);
  EXPECT_EQ(b->get_ticket_config(), nuevo);
}

TEST(NotasPersonal, SiempreTres) {
  pruebas::BaseTemporal b;
  EXPECT_EQ(b->get_notas_personalizadas(), QStringList({"", "", ""}));
  // Reading cuts five notes to the first three, and further down pads a single one with empty
  // notes.
  b->set_config("notas_personalizadas", R"(["a", "b", "c", "d", "e"])");
  EXPECT_EQ(b->get_notas_personalizadas(), QStringList({"a", "b", "c"}));
  b->set_config("notas_personalizadas", R"(["sólo una"])");
  EXPECT_EQ(b->get_notas_personalizadas(), QStringList({"sólo una", "", ""}));
  b->set_config("notas_personalizadas", "{roto");
  EXPECT_EQ(b->get_notas_personalizadas(), QStringList({"", "", ""}));
  // The empty note in the middle keeps its place; dropping it would shift the third note.
  b->set_notas_personalizadas({"Llamar a Ana", "", "Comprar jabón", "sobra"});
  EXPECT_EQ(b->get_notas_personalizadas(), QStringList({"Llamar a Ana", "", "Comprar jabón"}));
}

TEST(Impresoras, UnaSolaPredeterminada) {
  pruebas::BaseTemporal b;
  auto a = b->agregar_impresora(" Caja ", " EPSON_TM ", true);
  // Adding a second default takes the flag away from the first, so the count below is 1 and not 2.
  auto c = b->agregar_impresora("bodega", "HP", true);
  auto d = b->agregar_impresora("Almacén", "Brother");
  EXPECT_EQ(b->conn().escalar("SELECT COUNT(*) FROM impresoras WHERE predeterminada = 1").entero(), 1);
  EXPECT_EQ(b->obtener_impresora_predeterminada()->entero("id"), c);

  auto lista = b->listar_impresoras();
  ASSERT_EQ(lista.size(), 3u);
  // The order ignores case: comparing bytes would put "bodega" after "Caja".
  EXPECT_EQ(lista[0].texto("alias"), "Almacén");
  EXPECT_EQ(lista[1].texto("alias"), "bodega");
  EXPECT_EQ(lista[2].texto("alias"), "Caja");
  EXPECT_EQ(lista[2].texto("nombre_sistema"), "EPSON_TM");

  b->establecer_impresora_predeterminada(a);
  EXPECT_EQ(b->obtener_impresora_predeterminada()->entero("id"), a);
  EXPECT_EQ(b->conn().escalar("SELECT COUNT(*) FROM impresoras WHERE predeterminada = 1").entero(), 1);
  b->eliminar_impresora(a);
  // Deleting the default does not promote another printer, although two remain.
  EXPECT_FALSE(b->obtener_impresora_predeterminada());
  (void)d;
}

TEST(Impresoras, TextosObligatorios) {
  pruebas::BaseTemporal b;
  try {
    b->agregar_impresora("   ", "x");
    // Reached when nothing was thrown; without it a missing validation would go unnoticed here.
    FAIL();
  } catch (const ErrorValidacion& e) {
    EXPECT_EQ(e.mensaje(), "El alias de la impresora es obligatorio.");
  }
  try {
    b->agregar_impresora("Caja", " ");
    FAIL();
  } catch (const ErrorValidacion& e) {
    EXPECT_EQ(e.mensaje(), "El nombre de la impresora en el sistema es obligatorio.");
  }
  EXPECT_EQ(pruebas::contar_filas(b.db(), "impresoras"), 0);
}
