// Clientes y productos que llegan del teléfono: lo que ya existe se usa, las ediciones se fusionan
// contra lo que el teléfono vio, y los permisos del dueño del teléfono cuentan.
#include <gtest/gtest.h>

#include "bandeja_apoyo.h"
#include "soporte/sentencias.h"

using namespace bruvela;
using namespace bruvela::movil;
using namespace bruvela::pruebas;

namespace {

// Each case starts by putting clients or products in the database, sends operations as the phone
// would with aplicar_una or aplicar, and then compares two things: the receipt that comes back
// (resultado, mensaje, id, texto) and the rows that were left. A receipt that reads well is not
// enough, so keep both halves when adding a case.
class BandejaCatalogo : public BaseBandeja {
 protected:
  // The ids that articulo() returns, and that the phone sends as its product, are variant ids.
  // Setting activo or calling eliminar_producto needs the id of the product that owns the variant,
  // so the tests convert it here first. The variant has to exist, because the optional is
  // dereferenced without a check.
  std::int64_t producto_de(std::int64_t variante_id) {
    return db().obtener_variante(variante_id)->entero("producto_id");
  }
};

// The phone number decides whether a client is already known, and the name does not. «(55)
// 1234-5678» is reduced to its digits, 5512345678, and matches the stored record even though the
// name sent is different.
TEST_F(BandejaCatalogo, UnClienteNuevoConElTelefonoDeOtroUsaEsaFicha) {
  const std::int64_t marta = cliente(QStringLiteral("Marta Ruiz"), QStringLiteral("5512345678"));
  const Json a = aplicar_una(op("cli-00001", "cliente_nuevo", {{"nombre", "Martita"}, {"telefono", "(55) 1234-5678"}}));
  EXPECT_EQ(s(a.at("resultado")), "con_aviso");
  EXPECT_EQ(a.at("id"), marta);
  EXPECT_EQ(s(a.at("mensaje")), "Ya estaba en la computadora como «Marta Ruiz» (5512345678): se usó esa ficha.");
  // texto describes a change that was made. Here nothing was created or edited, so the receipt
  // must not carry the key at all.
  EXPECT_FALSE(a.contains("texto"));
  EXPECT_EQ(contar_filas(db(), "clientes"), 1);

  // Sin teléfono siempre se crea, aunque se llame igual.
  const Json b = aplicar_una(
      op("cli-00002", "cliente_nuevo", {{"nombre", "Marta Ruiz"}, {"correo", " marta@correo.mx "}, {"direccion", ""}}));
  // The same name as an existing client, but no phone to compare, so a second record is created.
  // The e-mail is stored without its surrounding spaces and the empty address is stored as null,
  // not as an empty string.
  EXPECT_EQ(s(b.at("resultado")), "aplicada");
  EXPECT_NE(b.at("id"), marta);
  const auto nueva = db().obtener_cliente(b.at("id").get<std::int64_t>());
  EXPECT_EQ(nueva->texto("correo"), QStringLiteral("marta@correo.mx"));
  EXPECT_TRUE(nueva->es_nulo("direccion"));
}

// Qué ficha se usa según el teléfono, buscado por su índice y no leyendo a todos los clientes.
TEST_F(BandejaCatalogo, UnClienteNuevoSeBuscaPorSuTelefonoEntreLosActivos) {
  const std::int64_t marta = cliente(QStringLiteral("Marta Ruiz"), QStringLiteral("5512345678"));
  const std::int64_t pedro = cliente(QStringLiteral("Pedro Baja"), QStringLiteral("5599990000"));
  // Removing a client takes it out of the phone lookup but does not block its number: the case
  // that sends 5599990000 must create a new client and not bring this one back.
  db().eliminar_cliente(pedro);
  // Cuatro con el mismo teléfono: Abel está de baja; de los demás va primero el nombre sin importar
  // mayúsculas, y entre «beto» y «Beto» el de id menor.
  const std::int64_t abel = cliente(QStringLiteral("Abel"), QStringLiteral("5577770000"));
  // Removed on purpose: its name sorts before the others, so if inactive clients were considered
  // it would win over beto and the expected id would change.
  db().eliminar_cliente(abel);
  cliente(QStringLiteral("zoe"), QStringLiteral("5577770000"));
  // The winner of the shared number. Ignoring case, beto and Beto tie ahead of zoe, and this one
  // was inserted before the other, so it has the lower id.
  const std::int64_t beto = cliente(QStringLiteral("beto"), QStringLiteral("5577770000"));
  cliente(QStringLiteral("Beto"), QStringLiteral("5577770000"));
  cliente(QStringLiteral("Sin Teléfono"));

  // One row per way of sending the phone. usa holds the id of the record expected to be reused,
  // and 0 means a new one; guardado is compared just for new records, which is why the reuse rows
  // leave it empty.
  struct Caso {
    const char* nombre;
    Json telefono;     // null: no lo manda
    std::int64_t usa;  // 0: da de alta uno nuevo
    std::string mensaje;
    QString guardado;  // el teléfono del nuevo
  };
  const Caso casos[] = {
      {"con adornos, de una activa",
       "(55) 1234-5678",
       marta,
       "Ya estaba en la computadora como «Marta Ruiz» (5512345678): se usó esa ficha.",
       {}},
      {"como número",
       5512345678LL,
       marta,
       "Ya estaba en la computadora como «Marta Ruiz» (5512345678): se usó esa ficha.",
       {}},
      {"solo de una dada de baja", "5599990000", 0, "", QStringLiteral("5599990000")},
      {"de varias activas",
       "55 7777 0000",
       beto,
       "Ya estaba en la computadora como «beto» (5577770000): se usó esa ficha.",
       {}},
      {"sin teléfono", nullptr, 0, "", QString()},
      {"sin un solo dígito", "no tiene", 0, "", QString()},
  };
  // Numbers the operations so that each one carries its own uuid within the test: tel-00001,
  // tel-00002 and so on.
  int n = 0;
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    Json datos = {{"nombre", "Nueva"}};
    // A null in the table means that the key is left out of the operation, not that a null is
    // sent.
    if (!c.telefono.is_null()) datos["telefono"] = c.telefono;
    // Counted before the recorder below exists. Counting reads the whole table, and if it were
    // recorded it could be taken for the full read that the test forbids.
    const long long antes = contar_filas(db(), "clientes");
    Json a;
    {
      // The recorder lives just inside this block, so it notes the statements of the one operation
      // and none of the checks that follow. The receipt is declared outside because it is needed
      // after the block closes.
      AnotarSentencias anotadas(db());
      a = aplicar_una(op("tel-0000" + std::to_string(++n), "cliente_nuevo", datos));
      // recorridos must come back empty: none of the recorded statements may go through the whole
      // clientes table. A change that finds the right client by reading them all would pass the
      // other checks and fail here.
      EXPECT_EQ(recorridos(db(), anotadas.sentencias(), QStringLiteral("clientes")), "");
    }
    EXPECT_EQ(s(a.at("mensaje")), c.mensaje);
    if (c.usa != 0) {
      EXPECT_EQ(s(a.at("resultado")), "con_aviso");
      EXPECT_EQ(a.at("id"), c.usa);
      // Reusing a record must leave the number of rows as it was; a matching id alone would not
      // reveal an extra client created on the side.
      EXPECT_EQ(contar_filas(db(), "clientes"), antes);
      continue;
    }
    EXPECT_EQ(s(a.at("resultado")), "aplicada");
    EXPECT_EQ(contar_filas(db(), "clientes"), antes + 1);
    const auto nueva = db().obtener_cliente(a.at("id").get<std::int64_t>());
    ASSERT_TRUE(nueva);
    EXPECT_EQ(nueva->texto("nombre"), QStringLiteral("Nueva"));
    // With no phone, or with text that has no digits such as «no tiene», nothing is kept as the
    // number. Text without digits does not reject the client either.
    EXPECT_EQ(nueva->texto("telefono"), c.guardado);
    EXPECT_TRUE(nueva->bandera("activo"));
  }
}

// The phone sends just the fields it handles. The record is filled here with discount, card, tax
// data and credit limit, so that an edit which rewrote the row from the phone's data alone would
// blank them and be noticed.
TEST_F(BandejaCatalogo, EditarUnClienteConservaLoQueElTelefonoNoManeja) {
  DatosCliente d;
  d.nombre = QStringLiteral("Marta Ruiz");
  d.telefono = QStringLiteral("5512345678");
  d.descuento = 12.5;
  d.tiene_tarjeta = true;
  d.numero_tarjeta = QStringLiteral("TARJ-77");
  d.rfc = QStringLiteral("RUMM800101AB1");
  d.uso_cfdi = QStringLiteral("G03");
  d.regimen_fiscal = QStringLiteral("612");
  d.codigo_postal_fiscal = QStringLiteral("06600");
  d.limite_credito = 800;
  const std::int64_t id = db().agregar_cliente(d);
  // antes is what the phone had seen before editing. The old phone matches the stored one, and an
  // empty address matches a client saved without one, so neither field is in conflict and both new
  // values go in. The new number is also stored as digits: «55 8765 4321» becomes 5587654321.
  const Json a =
      aplicar_una(op("edi-00001", "cliente_modificado", {{"telefono", "55 8765 4321"}, {"direccion", "Calle 5"}},
                     {{"cliente", por_id(id)}, {"antes", {{"telefono", "5512345678"}, {"direccion", ""}}}}));
  EXPECT_EQ(s(a.at("resultado")), "aplicada") << s(a.at("mensaje"));
  EXPECT_EQ(s(a.at("texto")), "corrigió al cliente Marta Ruiz");
  const auto c = db().obtener_cliente(id);
  EXPECT_EQ(c->texto("telefono"), QStringLiteral("5587654321"));
  EXPECT_EQ(c->texto("direccion"), QStringLiteral("Calle 5"));
  // From here on, the values the operation never mentioned. They must come out exactly as they
  // were saved.
  EXPECT_DOUBLE_EQ(c->real("descuento"), 12.5);
  EXPECT_TRUE(c->bandera("tiene_tarjeta"));
  EXPECT_EQ(c->texto("numero_tarjeta"), QStringLiteral("TARJ-77"));
  EXPECT_EQ(c->texto("rfc"), QStringLiteral("RUMM800101AB1"));
  EXPECT_EQ(c->texto("uso_cfdi"), QStringLiteral("G03"));
  EXPECT_EQ(c->texto("regimen_fiscal"), QStringLiteral("612"));
  EXPECT_EQ(c->texto("codigo_postal_fiscal"), QStringLiteral("06600"));
  EXPECT_DOUBLE_EQ(c->real("limite_credito"), 800);

  // An edit to a removed client is answered with a message; it does not revive the record.
  db().eliminar_cliente(id);
  EXPECT_EQ(
      s(aplicar_una(op("edi-00002", "cliente_modificado", {{"nombre", "X"}}, {{"cliente", por_id(id)}})).at("mensaje")),
      "Ese cliente ya no está en la computadora.");
}

// El teléfono cambió A por B; si la computadora ya tenía C, se queda C y se avisa.
TEST_F(BandejaCatalogo, LaFusionDejaLoQueCambioEnLaComputadora) {
  // Each row sends an edit with the values the phone saw and states which name and e-mail must
  // remain. aviso is the full notice: its list of fields changes with the number of conflicts, «el
  // nombre», «el nombre y el teléfono» or «el nombre, el teléfono y la dirección».
  struct Caso {
    const char* nombre;
    Json datos;
    Json antes;
    std::string nombre_queda;
    std::string correo_queda;
    std::string aviso;
  };
  // The merge goes field by field. In the row with two conflicts, name and phone keep the
  // computer's values, but the e-mail goes in, because a null in antes equals a client with no
  // e-mail. Spaces around a seen value do not count as a difference: « Marta Ruiz » still matches.
  const Caso casos[] = {
      {"sin antes gana el teléfono", {{"nombre", "Marta R."}}, nullptr, "Marta R.", "", ""},
      {"antes igual a la computadora", {{"nombre", "Marta R."}}, {{"nombre", " Marta Ruiz "}}, "Marta R.", "", ""},
      {"antes distinto",
       {{"nombre", "Marta R."}},
       {{"nombre", "Marta"}},
       "Marta Ruiz",
       "",
       "En la computadora cambiaron el nombre mientras tanto; se quedó lo de la computadora."},
      {"dos en conflicto y uno que pasa",
       {{"nombre", "M"}, {"telefono", "5500000000"}, {"correo", "m@x.mx"}},
       {{"nombre", "Marta"}, {"telefono", "5599999999"}, {"correo", nullptr}},
       "Marta Ruiz",
       "m@x.mx",
       "En la computadora cambiaron el nombre y el teléfono mientras tanto; se quedó lo de la computadora."},
      {"tres en conflicto",
       {{"nombre", "M"}, {"telefono", "5500000000"}, {"direccion", "Otra"}},
       {{"nombre", "Marta"}, {"telefono", "5599999999"}, {"direccion", "Vieja"}},
       "Marta Ruiz",
       "",
       "En la computadora cambiaron el nombre, el teléfono y la dirección mientras tanto; se quedó lo de la "
       "computadora."},
      {"antes que no es objeto cuenta vacío", {{"nombre", "Marta R."}}, "nada", "Marta R.", "", ""},
  };
  int n = 0;
  for (const Caso& c : casos) {
    // A fresh client for each row, because several rows change the name and the next one needs the
    // starting values again.
    const std::int64_t id = cliente(QStringLiteral("Marta Ruiz"), QStringLiteral("5512345678"));
    Json extra = {{"cliente", por_id(id)}};
    // Without antes there is nothing to compare against and the phone's value wins, so the key has
    // to be truly absent for that row.
    if (!c.antes.is_null()) extra["antes"] = c.antes;
    const Json a = aplicar_una(op("fus-0000" + std::to_string(++n), "cliente_modificado", c.datos, extra));
    const auto guardado = db().obtener_cliente(id);
    EXPECT_EQ(s(guardado->texto("nombre")), c.nombre_queda) << c.nombre;
    EXPECT_EQ(s(guardado->texto("correo")), c.correo_queda) << c.nombre;
    EXPECT_EQ(s(a.at("mensaje")), c.aviso) << c.nombre;
  }
}

// The code identifies the product. If an active one has it, that one is used and the receipt
// returns its id; if a retired one has it, the operation is rejected with a null id, so the code
// is never given to a second product.
TEST_F(BandejaCatalogo, UnProductoNuevoConUnCodigoQueYaExisteUsaEse) {
  const std::int64_t jabon = articulo(QStringLiteral("Jabón"), 30, 4, QStringLiteral("750100"));
  const std::int64_t viejo = articulo(QStringLiteral("Cloro viejo"), 20, 0, QStringLiteral("750200"));
  // Only the activo flag is lowered, so the product and its code stay in the database.
  // eliminar_producto would set up a different situation, in which the product is reported as no
  // longer there.
  db().conn().ejecutar("UPDATE productos SET activo = 0 WHERE id = ?", {producto_de(viejo)});
  struct Caso {
    std::string codigo;
    std::string resultado;
    std::string mensaje;
    Json id;
  };
  const Caso casos[] = {
      {"750100", "con_aviso",
       "Ya había un producto con el código 750100 en la computadora: «Jabón». Se usó ése y su existencia se quedó "
       "como estaba allá.",
       jabon},
      {"750200", "rechazada", "El código 750200 es de un producto dado de baja en la computadora.", nullptr},
  };
  int n = 0;
  for (const Caso& c : casos) {
    const Json a = aplicar_una(op("pro-0000" + std::to_string(++n), "producto_nuevo",
                                  {{"nombre", "Otro"}, {"codigo", c.codigo}, {"precio_venta", 5}, {"stock", 9}}));
    EXPECT_EQ(s(a.at("resultado")), c.resultado);
    EXPECT_EQ(s(a.at("mensaje")), c.mensaje);
    EXPECT_EQ(a.at("id"), c.id);
  }
  // The phone sent 9 pieces with the repeated code. They are not added to the 4 already counted,
  // nor do they replace them.
  EXPECT_EQ(stock(jabon), 4);
  EXPECT_EQ(contar_filas(db(), "productos"), 2);
}

// Creates products with different sets of fields and follows each one to its stored variant. The
// minimum stock switches the alert on: with 2 alerta_stock is true, without one it is false.
TEST_F(BandejaCatalogo, UnProductoNuevoSeDaDeAltaConSuExistenciaYCategoria) {
  struct Caso {
    const char* nombre;
    Json datos;
    long long stock;
    bool controla, alerta;
    std::string categoria;
    std::string texto;
  };
  // Categories match without regard to case, so «insumos» ends up as «Insumos»; with none sent the
  // product goes to «Otros»; an unknown one is created without its surrounding spaces. In the row
  // that does not track stock, the 7 pieces and the minimum of 3 are discarded: stock stays at 0
  // and the alert off.
  const Caso casos[] = {
      {"con existencia",
       {{"nombre", "Suavizante"},
        {"codigo", "7501"},
        {"precio_venta", 45},
        {"precio_costo", 20},
        {"stock", 6},
        {"stock_minimo", 2},
        {"categoria", "insumos"}},
       6,
       true,
       true,
       "Insumos",
       "dio de alta el producto Suavizante (código 7501, 6 en existencia)"},
      {"sin llevar existencia",
       {{"nombre", "Bolsa"}, {"precio_venta", 2}, {"controla_stock", false}, {"stock", 7}, {"stock_minimo", 3}},
       0,
       false,
       false,
       "Otros",
       "dio de alta el producto Bolsa (sin código, sin llevarle existencia)"},
      {"categoría nueva",
       {{"nombre", "Vela"}, {"precio_venta", 15}, {"categoria", " Aromas "}, {"talla", "Grande"}},
       0,
       true,
       false,
       "Aromas",
       "dio de alta el producto Vela (sin código, 0 en existencia)"},
  };
  int n = 0;
  for (const Caso& c : casos) {
    const Json a = aplicar_una(op("alt-0000" + std::to_string(++n), "producto_nuevo", c.datos));
    // This must stop the test and not merely note the failure, because a rejected operation brings
    // a null id and the conversion below would throw.
    ASSERT_EQ(s(a.at("resultado")), "aplicada") << c.nombre << " " << s(a.at("mensaje"));
    EXPECT_EQ(s(a.at("texto")), c.texto) << c.nombre;
    const auto v = db().obtener_variante(a.at("id").get<std::int64_t>());
    ASSERT_TRUE(v);
    EXPECT_EQ(v->entero("stock"), c.stock) << c.nombre;
    EXPECT_EQ(v->bandera("controla_stock"), c.controla) << c.nombre;
    EXPECT_EQ(v->bandera("alerta_stock"), c.alerta) << c.nombre;
    EXPECT_EQ(s(v->texto("categoria")), c.categoria) << c.nombre;
  }
  // Just the category that did not exist was added to the shop's own list. «Insumos» and «Otros»
  // must not show up there as if they were new.
  EXPECT_EQ(db().listar_categorias_propias(), QStringList{QStringLiteral("Aromas")});
  // A name made of spaces counts as missing. In the next check the price is missing, and it is
  // rejected instead of being taken as zero.
  EXPECT_EQ(s(aplicar_una(op("alt-00009", "producto_nuevo", {{"nombre", " "}, {"precio_venta", 1}})).at("mensaje")),
            "El nombre del producto es obligatorio.");
  EXPECT_EQ(s(aplicar_una(op("alt-00010", "producto_nuevo", {{"nombre", "Sin precio"}})).at("mensaje")),
            "Falta el precio de venta.");
}

// The rows run in order against the same products, so stock is the running figure and not the
// effect of one row alone. For jabon: 4 + 3 = 7, the boxes are rejected and it stays at 7, one
// more piece makes 8, and the zero is rejected and leaves 8. Reordering the rows means working the
// figures out again.
TEST_F(BandejaCatalogo, LasEntradasSeSumanEnPiezasAunqueEsteDadoDeBaja) {
  const std::int64_t jabon = articulo(QStringLiteral("Jabón"), 30, 4);
  const std::int64_t retirado = articulo(QStringLiteral("Cloro"), 20, 1);
  const std::int64_t sin_stock = articulo(QStringLiteral("Bolsa"), 2, 0, {}, 1, false);
  // Retired but still in the database, so its entry is added with a notice: 1 + 2 = 3. The pieces
  // did arrive, and the receipt says so without refusing them.
  db().conn().ejecutar("UPDATE productos SET activo = 0 WHERE id = ?", {producto_de(retirado)});
  struct Caso {
    std::int64_t variante;
    Json datos;
    std::string resultado;
    std::string mensaje;
    long long stock;
  };
  // empaques rejects the entry only when it is above zero. With 2 nothing is added, not even the
  // loose piece sent with it; with 0 it is as if the field had not come.
  const Caso casos[] = {
      {jabon, {{"cantidad", 3}, {"motivo", "Proveedor Lupita"}}, "aplicada", "", 7},
      {retirado,
       {{"cantidad", 2}},
       "con_aviso",
       "Cloro está dado de baja en la computadora; la entrada se sumó igual.",
       3},
      {sin_stock,
       {{"cantidad", 2}},
       "rechazada",
       "A Bolsa no se le lleva existencia en la computadora («Omitir stock»): no se le suman entradas.",
       0},
      {jabon,
       {{"cantidad", 1}, {"empaques", 2}},
       "rechazada",
       "En la lavandería no se reciben cajas: súmalo en piezas.",
       7},
      {jabon, {{"cantidad", 1}, {"empaques", 0}}, "aplicada", "", 8},
      {jabon, {{"cantidad", 0}}, "rechazada", "La cantidad tiene que ser mayor que cero.", 8},
  };
  int n = 0;
  for (const Caso& c : casos) {
    const Json a = aplicar_una(
        op("ent-0000" + std::to_string(++n), "producto_entrada", c.datos, {{"producto", por_id(c.variante)}}));
    EXPECT_EQ(s(a.at("resultado")), c.resultado) << n;
    EXPECT_EQ(s(a.at("mensaje")), c.mensaje) << n;
    EXPECT_EQ(stock(c.variante), c.stock) << n;
  }
  // The expected reason belongs to the first entry, although two more were accepted after it. The
  // list therefore runs from newest to oldest, and back() is the oldest movement.
  const auto movimientos = db().listar_movimientos_inventario();
  ASSERT_FALSE(movimientos.empty());
  // The saved reason joins three parts: where the entry came from, the name of the phone, and what
  // the person wrote. The movement is also charged to the phone's user.
  EXPECT_EQ(movimientos.back().texto("motivo"),
            QStringLiteral("Entrada desde Bruvela Móvil (Moto de Ana): Proveedor Lupita"));
  EXPECT_EQ(movimientos.back().texto("empleado_usuario"), QStringLiteral("jefe"));
}

// A variant may have its own price or take the product's, and an edit has to write to the place
// the price comes from. Writing to the wrong one would change the price of the other size or
// detach this one from the product.
TEST_F(BandejaCatalogo, CadaPrecioVaDondeVive) {
  // Un producto con dos tamaños: el chico con precio propio, el grande con el del producto.
  DatosProducto p{.nombre = QStringLiteral("Detergente"),
                  .categoria = QStringLiteral("Insumos"),
                  .precio_costo = 30,
                  .precio_venta = 60,
                  .proveedor = QStringLiteral("Don Beto"),
                  .tipo_producto = QStringLiteral("x"),
                  .clave_prod_serv = QStringLiteral("47131800")};
  const std::int64_t pid =
      db().agregar_producto_con_variantes(p, {DatosVariante{.tamano = QStringLiteral("Chico"),
                                                            .codigo = QStringLiteral("111"),
                                                            .stock = 5,
                                                            .precio_venta = 35.0,
                                                            .precio_costo = 15.0},
                                              DatosVariante{.tamano = QStringLiteral("Grande"), .stock = 8}});
  std::int64_t chico = 0, grande = 0;
  // The variants are told apart by size, not by their position in the list. The conditional picks
  // which of the two variables receives the id.
  for (const Fila& v : db().listar_variantes_producto(pid))
    (v.texto("tamano") == QLatin1String("Chico") ? chico : grande) = v.entero("id");

  // The seen price, 35, is the variant's own and not the product's 60, so there is no conflict. No
  // earlier cost is sent and the cost is applied anyway; the text shows the price as old → new and
  // the cost as the new figure alone.
  const Json a = aplicar_una(op("mod-00001", "producto_modificado", {{"precio_venta", 40}, {"precio_costo", 18}},
                                {{"producto", por_id(chico)}, {"antes", {{"precio_venta", 35.0}}}}));
  EXPECT_EQ(s(a.at("resultado")), "aplicada") << s(a.at("mensaje"));
  EXPECT_EQ(s(a.at("texto")), "corrigió el producto Detergente (Chico) (precio $35.00 → $40.00, costo $18.00)");
  auto v = db().obtener_variante(chico);
  auto prod = db().obtener_producto(pid);
  EXPECT_DOUBLE_EQ(v->real("precio_venta"), 40);
  EXPECT_DOUBLE_EQ(v->real("precio_costo"), 18);
  // The product keeps its 60 and 30. If the edit had gone there, the other size would have changed
  // price too.
  EXPECT_DOUBLE_EQ(prod->real("precio_venta"), 60);
  EXPECT_DOUBLE_EQ(prod->real("precio_costo"), 30);
  // Lo demás de lo guardado pasa igual.
  EXPECT_EQ(v->texto("codigo"), QStringLiteral("111"));
  EXPECT_EQ(v->entero("stock"), 5);
  EXPECT_EQ(prod->texto("proveedor"), QStringLiteral("Don Beto"));
  EXPECT_EQ(prod->texto("clave_prod_serv"), QStringLiteral("47131800"));
  EXPECT_EQ(prod->texto("categoria"), QStringLiteral("Insumos"));

  // El grande no tiene precio propio: el nuevo va al producto y el grande lo sigue sin tenerlo.
  const Json b =
      aplicar_una(op("mod-00002", "producto_modificado", {{"precio_venta", 65}}, {{"producto", por_id(grande)}}));
  EXPECT_EQ(s(b.at("resultado")), "aplicada");
  EXPECT_DOUBLE_EQ(db().obtener_producto(pid)->real("precio_venta"), 65);
  // Null must stay null. Copying the 65 into the variant would give the same price today, but the
  // variant would stop following the product's next change.
  EXPECT_TRUE(db().obtener_variante(grande)->es_nulo("precio_venta"));
  EXPECT_DOUBLE_EQ(db().obtener_variante(chico)->real("precio_venta"), 40);
}

// The rows share one product and each starts from what the previous one left: the price goes 30,
// 32, 32 and the cost 10, 12. The expected values hold only in this order.
TEST_F(BandejaCatalogo, UnaEdicionFusionaNombreYPrecioYElCostoSeAplicaSiempre) {
  const std::int64_t jabon = articulo(QStringLiteral("Jabón"), 30, 4, {}, 10);
  struct Caso {
    const char* nombre;
    Json datos;
    Json antes;
    std::string nombre_queda;
    double precio_queda;
    double costo_queda;
    std::string aviso;
  };
  // Names are compared with their accents, so «Jabon» does not match «Jabón». Prices are compared
  // as numbers, 30.0 equal to 30, but the text "32" does not equal the number 32 and counts as a
  // conflict. The cost skips the comparison: the phone claims to have seen 99, the computer has
  // 10, and 12 is written all the same.
  const Caso casos[] = {
      {"nombre visto distinto",
       {{"nombre", "Jabón Zote"}},
       {{"nombre", "Jabon"}},
       "Jabón",
       30,
       10,
       "En la computadora cambiaron el nombre mientras tanto; se quedó lo de la computadora."},
      {"5 es 5.0", {{"precio_venta", 32}}, {{"precio_venta", 30.0}}, "Jabón", 32, 10, ""},
      {"el texto \"32\" no es el número 32",
       {{"precio_venta", 34}},
       {{"precio_venta", "32"}},
       "Jabón",
       32,
       10,
       "En la computadora cambiaron el precio mientras tanto; se quedó lo de la computadora."},
      {"el costo no se fusiona", {{"precio_costo", 12}}, {{"precio_costo", 99}}, "Jabón", 32, 12, ""},
      {"un costo vacío no cambia nada",
       {{"precio_costo", ""}, {"stock_minimo", "2"}},
       Json::object(),
       "Jabón",
       32,
       12,
       ""},
  };
  int n = 0;
  for (const Caso& c : casos) {
    const Json a = aplicar_una(op("edp-0000" + std::to_string(++n), "producto_modificado", c.datos,
                                  {{"producto", por_id(jabon)}, {"antes", c.antes}}));
    // Conflicts end with a notice and the rest without one, so here it is enough that the
    // operation was not rejected. The notice text below tells the two apart.
    EXPECT_NE(s(a.at("resultado")), "rechazada") << c.nombre << " " << s(a.at("mensaje"));
    const auto v = db().obtener_variante(jabon);
    EXPECT_EQ(s(v->texto("nombre_producto")), c.nombre_queda) << c.nombre;
    EXPECT_DOUBLE_EQ(v->real("precio_venta_efectivo"), c.precio_queda) << c.nombre;
    EXPECT_DOUBLE_EQ(v->real("precio_costo_efectivo"), c.costo_queda) << c.nombre;
    EXPECT_EQ(s(a.at("mensaje")), c.aviso) << c.nombre;
  }
  const auto v = db().obtener_variante(jabon);
  // The minimum arrived as the text "2", is stored as a number and switches on the alert. It came
  // next to an empty cost, which was ignored without dropping the other field. No edit touched the
  // stock of 4.
  EXPECT_EQ(v->entero("stock_minimo"), 2);
  EXPECT_TRUE(v->bandera("alerta_stock"));
  EXPECT_EQ(v->entero("stock"), 4);

  db().eliminar_producto(producto_de(jabon));
  EXPECT_EQ(s(aplicar_una(op("edp-00099", "producto_modificado", {{"nombre", "X"}}, {{"producto", por_id(jabon)}}))
                  .at("mensaje")),
            "Ese producto ya no está en la computadora.");
}

// El teléfono de una cajera sigue los permisos de la cajera: sin el de precios no cambia precios,
// sin el de productos no da de alta productos; lo demás de la entrega sigue.
TEST_F(BandejaCatalogo, LosPermisosDelDuenoDelTelefonoCuentan) {
  const std::int64_t jabon = articulo(QStringLiteral("Jabón"), 30, 4, {}, 10);
  const std::int64_t luis =
      db().crear_empleado(QStringLiteral("luis"), QStringLiteral("secreta123"), QStringLiteral("Luis Cajero"), false);
  // luis is granted both permissions by name and ana gets none here, so the same operation can be
  // tried from each side.
  db().set_permisos_empleado(luis,
                             {{QStringLiteral("agregar_producto"), true}, {QStringLiteral("editar_precios"), true}});
  const std::string precios =
      "Quien tiene este teléfono no tiene permiso para editar precios de costo o venta: el "
      "producto se quedó como estaba.";
  const std::string altas =
      "Quien tiene este teléfono no tiene permiso para agregar productos nuevos al inventario: "
      "el producto no se dio de alta.";
  struct Caso {
    std::string usuario;
    std::string tipo;
    Json datos;
    std::string mensaje;  // vacío: se aplica
  };
  // The permission counts when the price really changes. ana sends price 30 and cost 10, the
  // current ones, together with a new name, and the edit goes through. That row must come before
  // those of luis and jefe, since after them 30 would be a change. A user that does not exist is
  // treated as having no permission.
  const Caso casos[] = {
      {"ana", "producto_modificado", {{"precio_venta", 35}}, precios},
      {"ana", "producto_modificado", {{"precio_costo", 11}}, precios},
      {"ana", "producto_modificado", {{"nombre", "Jabón Zote"}, {"precio_venta", 30}, {"precio_costo", 10}}, ""},
      {"ana", "producto_nuevo", {{"nombre", "Vela"}, {"precio_venta", 15}}, altas},
      {"luis", "producto_modificado", {{"precio_venta", 36}}, ""},
      {"luis", "producto_nuevo", {{"nombre", "Vela"}, {"precio_venta", 15}}, ""},
      {"jefe", "producto_modificado", {{"precio_venta", 37}}, ""},
      {"nadie", "producto_modificado", {{"precio_venta", 38}}, precios},
  };
  int n = 0;
  for (const Caso& c : casos) {
    const double precio_antes = db().obtener_variante(jabon)->real("precio_venta_efectivo");
    // Each row travels with a new client in the same delivery, to see that a rejection does not
    // hold up what comes after. Braced lists are evaluated from left to right, so ++n has already
    // happened when the second uuid reads n.
    const Json r =
        aplicar(Json::array({op("per-0000" + std::to_string(++n), c.tipo, c.datos, {{"producto", por_id(jabon)}}),
                             op("per-cli-" + std::to_string(n), "cliente_nuevo", {{"nombre", "Otro"}})}),
                c.usuario);
    const Json& a = r.at("procesadas").at(0);
    EXPECT_EQ(s(a.at("resultado")), c.mensaje.empty() ? "aplicada" : "rechazada") << c.usuario << " " << n;
    EXPECT_EQ(s(a.at("mensaje")), c.mensaje) << c.usuario << " " << n;
    EXPECT_EQ(s(r.at("procesadas").at(1).at("resultado")), "aplicada") << "la entrega sigue";
    // A rejected operation must leave the price as it was just before this row, whatever the
    // earlier rows had set it to.
    if (!c.mensaje.empty()) {
      EXPECT_DOUBLE_EQ(db().obtener_variante(jabon)->real("precio_venta_efectivo"), precio_antes) << n;
    }
  }
  // The final state sums up the table: the name came from the edit by ana, and the 37 from jefe,
  // the last accepted price, because the 38 that followed was rejected.
  EXPECT_EQ(db().obtener_variante(jabon)->texto("nombre_producto"), QStringLiteral("Jabón Zote"));
  EXPECT_DOUBLE_EQ(db().obtener_variante(jabon)->real("precio_venta_efectivo"), 37);
  // La misma cajera con el permiso concedido para todos los cajeros ya puede.
  db().set_config(CLAVE_PERMISOS_CAJERO, QStringLiteral("{\"editar_precios\": true}"));
  // ana was refused a price change above and still has no permission of her own; what lets the 39
  // through is the setting shared by all cashiers.
  EXPECT_EQ(s(aplicar_una(op("per-00099", "producto_modificado", {{"precio_venta", 39}}, {{"producto", por_id(jabon)}}),
                          "ana")
                  .at("resultado")),
            "aplicada");
}

}  // namespace
