// Los seis permisos del cajero: valores de fábrica, la base heredada de config y los propios.

#include <gtest/gtest.h>

#include "soporte/base_temporal.h"

using namespace bruvela;
using bruvela::pruebas::BaseTemporal;

namespace {

// Checks how a cashier's permissions are resolved and saved. Reading goes key by key through three
// layers: the account's own JSON, then the permisos_cajero setting, then the factory table
// PERMISOS_CAJERO_DEFAULT. The fixture creates luis with no permissions of his own; poner_propios
// writes raw JSON into his row, past the normal saving path, and concedidos reduces the resolved
// set to a short text that the tests compare. Saving goes through set_permisos_empleado, checked
// by its exact stored text and its audit rows.
class Permisos : public ::testing::Test {
 protected:
  BaseTemporal base;
  Database& db = base.db();
  std::int64_t luis = db.crear_empleado(QStringLiteral("luis"), QStringLiteral("1234"), QStringLiteral("Luis"), false);

  void poner_propios(const char* texto) {
    db.conn().ejecutar("UPDATE empleados SET permisos_json = ? WHERE id = ?", {texto, luis});
  }
  // Los permisos concedidos, en el orden de la tabla.
  std::string concedidos(std::int64_t id) {
    PermisosCajero p = db.get_permisos_empleado(id);
    EXPECT_EQ(p.size(), 6u);
    std::string s;
    // Walks the factory table and not the map p, so the text keeps the table's order; at throws if
    // a key is missing.
    for (const auto& [clave, _] : PERMISOS_CAJERO_DEFAULT)
      if (p.at(clave)) s += (s.empty() ? "" : ",") + clave.toStdString();
    return s;
  }
};

}  // namespace

TEST_F(Permisos, TresCapasClavePorClave) {
  EXPECT_EQ(concedidos(luis), "gestionar_promociones,eliminar_clientes");

  db.set_config(QStringLiteral("permisos_cajero"),
                QStringLiteral("{\"ver_reportes\": true, \"eliminar_clientes\": false}"));
  auto ana = db.crear_empleado(QStringLiteral("ana"), QStringLiteral("1234"), QStringLiteral("Ana"), false);
  // The factory table grants promotions and clients; the setting adds ver_reportes, takes
  // eliminar_clientes away and says nothing of promotions, so that one survives.
  EXPECT_EQ(concedidos(ana), "ver_reportes,gestionar_promociones");

  // Lo propio gana sobre la base heredada; lo que no trae, se hereda.
  poner_propios("{\"ver_reportes\": false, \"agregar_producto\": true, \"otra_cosa\": true}");
  // His own false beats the setting's true for ver_reportes, eliminar_clientes still comes from
  // the setting, and otra_cosa is not one of the six keys, so the size check in concedidos holds.
  EXPECT_EQ(concedidos(luis), "agregar_producto,gestionar_promociones");
  EXPECT_EQ(concedidos(ana), "ver_reportes,gestionar_promociones");
  // Una cuenta que no existe recibe la base heredada.
  EXPECT_EQ(concedidos(999), "ver_reportes,gestionar_promociones");
}

TEST_F(Permisos, PermisosIlegiblesSeIgnoranEnteros) {
  db.set_config(QStringLiteral("permisos_cajero"), QStringLiteral("{\"ver_reportes\": 1}"));
  for (const char* malo : {"[true, true]", "7", "no es json", "{\"ver_reportes\": ", "\"texto\"", ""}) {
    SCOPED_TRACE(malo);
    poner_propios(malo);
    // A value that is not a readable JSON object counts as absent, so luis falls back to the
    // setting, where 1 counts as true.
    EXPECT_EQ(concedidos(luis), "ver_reportes,gestionar_promociones,eliminar_clientes");
  }
  db.set_config(QStringLiteral("permisos_cajero"), QStringLiteral("[1]"));
  // Now the setting is not an object either, and just the factory table remains.
  EXPECT_EQ(concedidos(luis), "gestionar_promociones,eliminar_clientes");
}

TEST_F(Permisos, VerdadDeCadaValorJson) {
  struct Caso {
    const char* valor;
    bool verdadero;
  } casos[] = {
      {"false", false}, {"null", false},     {"0", false},    {"0.0", false}, {"\"\"", false},
      {"[]", false},    {"{}", false},       {"true", true},  {"1", true},    {"-2", true},
      {"0.5", true},    {"\"false\"", true}, {"\"0\"", true}, {"[0]", true},  {"{\"a\": 0}", true},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.valor);
    poner_propios((std::string("{\"ver_reportes\": ") + c.valor + "}").c_str());
    // Zero, null and empty text, lists or objects are false; the other values listed are true,
    // even the text "false" or a list holding a 0.
    EXPECT_EQ(db.get_permisos_empleado(luis).at(QStringLiteral("ver_reportes")), c.verdadero);
  }
}

TEST_F(Permisos, GuardarEscribeLasSeisClavesConSuTextoExacto) {
  PermisosCajero todos;
  // Starts from everything granted so that the next save can show the difference: agregar_producto
  // is missing there and drops to its factory false instead of keeping true.
  for (const auto& [clave, _] : PERMISOS_CAJERO_DEFAULT) todos[clave] = true;
  db.set_permisos_empleado(luis, todos, QStringLiteral("jefa"));

  // Lo que falta toma el valor de fábrica, no el que tenía; claves ajenas no se guardan.
  db.set_permisos_empleado(luis, {{QStringLiteral("editar_precios"), true}, {QStringLiteral("inventada"), true}},
                           QStringLiteral("jefa"));
  EXPECT_EQ(db.obtener_empleado(luis)->texto("permisos_json").toStdString(),
            "{\"agregar_producto\": false, \"editar_precios\": true, \"eliminar_producto\": false, "
            "\"ver_reportes\": false, \"gestionar_promociones\": true, \"eliminar_clientes\": true}");
  EXPECT_EQ(concedidos(luis), "editar_precios,gestionar_promociones,eliminar_clientes");

  PermisosCajero ninguno;
  for (const auto& [clave, _] : PERMISOS_CAJERO_DEFAULT) ninguno[clave] = false;
  db.set_permisos_empleado(luis, ninguno, QStringLiteral("jefa"));
  EXPECT_EQ(db.obtener_empleado(luis)->texto("permisos_json").toStdString(),
            "{\"agregar_producto\": false, \"editar_precios\": false, \"eliminar_producto\": false, "
            "\"ver_reportes\": false, \"gestionar_promociones\": false, \"eliminar_clientes\": false}");
  EXPECT_EQ(concedidos(luis), "");

  std::vector<std::string> detalles;
  for (const Fila& f : db.conn().consultar("SELECT * FROM auditoria ORDER BY id")) {
    EXPECT_EQ(f.texto("accion"), QStringLiteral("EDITAR_PERMISOS"));
    EXPECT_EQ(f.texto("entidad"), QStringLiteral("empleado"));
    EXPECT_EQ(f.entero("entidad_id"), luis);
    EXPECT_EQ(f.texto("empleado_usuario"), QStringLiteral("jefa"));
    detalles.push_back(f.texto("detalle").toStdString());
  }
  // Each detail lists by label what is granted after saving, not what changed, in table order;
  // with nothing granted it reads 'ninguno'.
  EXPECT_EQ(
      detalles,
      (std::vector<std::string>{
          "Permisos de 'luis' actualizados: Agregar productos nuevos al inventario, Editar precios de costo/venta "
          "de productos, Eliminar productos del inventario, Ver la pestaña Reportes / Balance, Crear y eliminar "
          "promociones, Eliminar clientes",
          "Permisos de 'luis' actualizados: Editar precios de costo/venta de productos, Crear y eliminar "
          "promociones, Eliminar clientes",
          "Permisos de 'luis' actualizados: ninguno",
      }));
}

TEST_F(Permisos, GuardarParaCuentaInexistenteEsError) {
  try {
    // Reading the permissions of id 999 gives the inherited ones, but saving has no row to write
    // to and must fail without an audit row.
    db.set_permisos_empleado(999, {});
    FAIL();
  } catch (const ErrorValidacion& e) {
    EXPECT_EQ(e.mensaje(), QStringLiteral("Ese empleado no existe."));
  }
  EXPECT_EQ(bruvela::pruebas::contar_filas(db, "auditoria"), 0);
}
