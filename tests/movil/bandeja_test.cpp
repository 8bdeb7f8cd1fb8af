// La bandeja: una vez por uuid, espera sin turno, rechazos sin filas a medias, y dos conexiones a la vez.
#include <gtest/gtest.h>

#include <barrier>
#include <set>
#include <thread>

#include "bandeja_apoyo.h"
#include "movil/bandeja.h"

using namespace bruvela;
using namespace bruvela::movil;
using namespace bruvela::pruebas;

namespace {

// Adds nothing to BaseBandeja and exists to give the suite its own name. The tests below count
// whole tables, so each relies on the fixture starting with no clients, sales, audit entries or
// noted operations; anything seeded there would shift the expected numbers.
class Bandeja : public BaseBandeja {};

TEST_F(Bandeja, LoQueNoEsBandejaSeRechazaEnteroYLaVaciaNoHaceNada) {
  // Four ways of not being a tray: a bare list, operaciones that is not a list, no operaciones at
  // all, and a plain number. Each must throw for the whole delivery instead of returning an
  // acknowledgement, and datos.dump() tells which shape failed.
  for (const Json& datos : {Json::array(), Json{{"operaciones", "x"}}, Json{{"telefono", "Moto"}}, Json(3)})
    EXPECT_EQ(error_de([&] { aplicar_bandeja(db(), datos, QStringLiteral("jefe")); }),
              QStringLiteral("Lo que llegó no es una bandeja de Bruvela Móvil."))
        << datos.dump();
  // An empty list is still a valid tray: it returns a normal answer with an empty procesadas,
  // whereas the shapes above throw.
  const Json r = aplicar(Json::array());
  EXPECT_EQ(r.at("procesadas"), Json::array());
  EXPECT_EQ(s(r.at("resumen")), "nada nuevo");
  EXPECT_FALSE(hubo_cambios(r));
}

TEST_F(Bandeja, ElIdentificadorTieneDeOchoASesentaYCuatroCaracteres) {
  struct Caso {
    Json uuid;
    std::string resultado;
    // The uuid expected back in the acknowledgement. A string comes back as it arrived even when
    // its length is wrong; a number or null comes back as an empty string.
    std::string uuid_acuse;
  };
  const std::string de64(64, 'a');
  // Both limits are inclusive, so the cases sit on either side of each: 7 fails and 8 passes, 64
  // passes and 65 fails. The number 12345678 has eight digits but still fails because it is not a
  // string.
  const Caso casos[] = {
      {"1234567", "invalida", "1234567"}, {"12345678", "aplicada", "12345678"},
      {de64, "aplicada", de64},           {std::string(65, 'b'), "invalida", std::string(65, 'b')},
      {12345678, "invalida", ""},         {nullptr, "invalida", ""},
  };
  int n = 0;
  for (const Caso& c : casos) {
    Json o = op("", "cliente_nuevo", {{"nombre", "Cliente " + std::to_string(++n)}});
    // The uuid is set after op() builds the operation so that a case can put a number or null
    // where a string belongs.
    o["uuid"] = c.uuid;
    const Json a = aplicar_una(o);
    EXPECT_EQ(s(a.at("resultado")), c.resultado) << c.uuid.dump();
    EXPECT_EQ(s(a.at("uuid")), c.uuid_acuse);
    if (c.resultado == "invalida") {
      EXPECT_EQ(s(a.at("mensaje")), "La operación llegó sin su identificador.");
    }
  }
  // Solo las dos aplicadas quedaron anotadas: las inválidas sin uuid se deciden otra vez en cada entrega.
  EXPECT_EQ(contar_filas(db(), "movil_operaciones"), 2);
  // Six operations were sent with six different names, so two clients means the four invalid ones
  // created nothing.
  EXPECT_EQ(contar_filas(db(), "clientes"), 2);
  // Lo que ni siquiera es un objeto también se contesta, sin uuid.
  const Json r = aplicar(Json::array({"hola"}));
  EXPECT_EQ(s(r.at("procesadas").at(0).at("resultado")), "invalida");
  EXPECT_EQ(s(r.at("procesadas").at(0).at("uuid")), "");
}

TEST_F(Bandeja, ReenviarLaMismaEntregaSoloDaRepetidasConLosMismosIds) {
  abrir_caja();
  const std::int64_t jabon = articulo(QStringLiteral("Jabón"), 30, 10);
  // One operation per outcome that matters on a resend: three that apply, an unknown type that is
  // invalid and a sale with an unknown payment method that is rejected. The sale names its client
  // by the uuid of the operation just before it, so the order of the list matters.
  const Json ops = Json::array({
      op("cli-00001", "cliente_nuevo", {{"nombre", "Marta Ruiz"}, {"telefono", "55 1234 5678"}}),
      op("ven-00001", "venta",
         {{"metodo_pago", "Efectivo"}, {"renglones", {renglon_producto(por_id(jabon), 30, 2)}}, {"total", 60}},
         {{"cliente", por_uuid("cli-00001")}}),
      op("ent-00001", "producto_entrada", {{"cantidad", 5}}, {{"producto", por_id(jabon)}}),
      op("raro-0001", "teletransporte", {}),
      op("mal-00001", "venta", {{"metodo_pago", "Bitcoin"}, {"renglones", Json::array()}}),
  });
  const Json primera = aplicar(ops);
  EXPECT_TRUE(hubo_cambios(primera));
  EXPECT_EQ(s(primera.at("resumen")), "3 aplicadas, 1 rechazada, 1 inválida");
  const long long ventas = contar_filas(db(), "ventas"), clientes = contar_filas(db(), "clientes");
  const long long auditoria = contar_filas(db(), "auditoria");
  // Starts at 10, the sale takes 2 and the entry adds 5: 13. The same figure after the second
  // delivery shows that neither movement ran twice.
  EXPECT_EQ(stock(jabon), 13);

  const Json segunda = aplicar(ops);
  EXPECT_EQ(s(segunda.at("resumen")), "nada nuevo");
  EXPECT_FALSE(hubo_cambios(segunda));
  ASSERT_EQ(segunda.at("procesadas").size(), ops.size());
  // Answers are matched by position, so procesadas must keep the order of the operations sent, for
  // repeated ones too.
  for (std::size_t i = 0; i < ops.size(); ++i) {
    const Json& a = primera.at("procesadas").at(i);
    const Json& b = segunda.at("procesadas").at(i);
    EXPECT_EQ(b.at("repetida"), true) << i;
    // A first-time answer leaves the key out altogether instead of carrying false, and other tests
    // use its mere presence to tell repeats apart.
    EXPECT_FALSE(a.contains("repetida"));
    // at() throws on a missing key, so this also requires all four keys in every answer, including
    // those of the rejected and invalid operations.
    for (const char* k : {"uuid", "resultado", "id", "mensaje"}) EXPECT_EQ(a.at(k), b.at(k)) << i << " " << k;
    EXPECT_FALSE(b.contains("texto"));
  }
  EXPECT_EQ(contar_filas(db(), "ventas"), ventas);
  EXPECT_EQ(contar_filas(db(), "clientes"), clientes);
  EXPECT_EQ(contar_filas(db(), "auditoria"), auditoria);
  EXPECT_EQ(stock(jabon), 13);
}

TEST_F(Bandeja, UnTipoDesconocidoSeAnotaInvalidoYSeContestaComoRepetido) {
  const Json a = aplicar_una(op("tipo-0001", std::string(50, 'x'), {}));
  // The type sent has 50 characters but only the first 40 reach the message, and the stored row is
  // cut to the same length.
  const std::string m = "La computadora no sabe hacer «" + std::string(40, 'x') + "». Hay que actualizar el sistema.";
  EXPECT_EQ(s(a.at("resultado")), "invalida");
  EXPECT_EQ(s(a.at("mensaje")), m);
  auto fila = db().movil_operacion(QStringLiteral("tipo-0001"));
  ASSERT_TRUE(fila);
  EXPECT_EQ(fila->texto("tipo"), QString(40, QLatin1Char('x')));
  EXPECT_EQ(fila->texto("telefono"), QStringLiteral("Moto de Ana"));
  // Same uuid, but now with a type and data that would be accepted. The earlier decision still
  // stands because an operation is recognised by its uuid and not by its content, so no client is
  // created.
  const Json otra = aplicar_una(op("tipo-0001", "cliente_nuevo", {{"nombre", "Otro"}}));
  EXPECT_EQ(otra.at("repetida"), true);
  EXPECT_EQ(s(otra.at("resultado")), "invalida");
  EXPECT_EQ(contar_filas(db(), "clientes"), 0);
  // Sin tipo se anota con "?".
  aplicar_una(op("tipo-0002", "", {}));
  EXPECT_EQ(db().movil_operacion(QStringLiteral("tipo-0002"))->texto("tipo"), QStringLiteral("?"));
}

TEST_F(Bandeja, LaOrdenYSuAbonoEsperanSinTurnoYEntranAlAbrirLaCaja) {
  const std::int64_t marta = cliente(QStringLiteral("Marta Ruiz"));
  const Json ops = Json::array({
      op("ord-00001", "pedido_nuevo",
         {{"renglones", {renglon_servicio(servicio_kilo(), 25, 4, "kilo")}},
          {"entrega", "2026-08-27 18:00"},
          {"anticipo", 40},
          {"total", 100}},
         {{"cliente", por_id(marta)}}),
      op("abo-00001", "pedido_abono", {{"monto", 30}}, {{"pedido", por_uuid("ord-00001")}}),
      op("ven-00001", "venta",
         {{"metodo_pago", "Tarjeta"}, {"renglones", {renglon_servicio(servicio_kilo(), 25, 3, "kilo")}}}),
  });
  const Json espera = aplicar(ops);
  const Json& p = espera.at("procesadas");
  EXPECT_EQ(s(p.at(0).at("resultado")), "en_espera");
  EXPECT_EQ(s(p.at(0).at("mensaje")), s(MENSAJE_PEDIDO_SIN_TURNO));
  EXPECT_EQ(s(p.at(0).at("texto")), "una orden de lavado");
  EXPECT_EQ(s(p.at(1).at("resultado")), "en_espera");
  // The payment waits for a different reason than the order: it points to the order's uuid, and
  // that order has not been applied yet.
  EXPECT_EQ(s(p.at(1).at("mensaje")), s(MENSAJE_PEDIDO_SIN_LLEGAR));
  EXPECT_EQ(s(p.at(1).at("texto")), "un abono a una orden que todavía no llega");
  EXPECT_EQ(s(p.at(2).at("mensaje")), s(MENSAJE_SIN_TURNO));
  EXPECT_EQ(s(p.at(2).at("texto")), "una venta");
  EXPECT_EQ(s(espera.at("resumen")), "3 en espera");
  EXPECT_FALSE(hubo_cambios(espera));
  // Waiting operations must leave no note. If they did, the resend after opening the till would be
  // answered as repeated and they would never be applied.
  EXPECT_EQ(contar_filas(db(), "movil_operaciones"), 0);
  EXPECT_EQ(contar_filas(db(), "ventas"), 0);

  abrir_caja();
  const Json luego = aplicar(ops);
  EXPECT_EQ(s(luego.at("resumen")), "3 aplicadas");
  const Json& q = luego.at("procesadas");
  const std::int64_t orden_id = q.at(0).at("id").get<std::int64_t>();
  EXPECT_EQ(q.at(1).at("id"), orden_id) << "el abono encontró la orden por el uuid de la operación";
  const VentaConDetalle v = db().obtener_venta(orden_id);
  EXPECT_DOUBLE_EQ(v.venta.real("total"), 100);
  // 25 x 4 is 100; the advance of 40 leaves 60 and the payment of 30 leaves 30. The advance is not
  // listed as a payment, hence the single row expected next.
  EXPECT_DOUBLE_EQ(v.venta.real("saldo_pendiente"), 30);
  EXPECT_EQ(db().listar_abonos_venta(orden_id).size(), 1u);
}

TEST_F(Bandeja, UnaReferenciaAUnRegistroRechazadoOQueNoLlegaSeRechaza) {
  // Three kinds of bad reference follow a client rejected for its three-digit phone: to that
  // rejected client, to a uuid that never came, and a bare name that is no reference at all. Each
  // gets its own message, and none of them is left waiting.
  const Json r = aplicar(Json::array({
      op("cli-00001", "cliente_nuevo", {{"nombre", "Marta"}, {"telefono", "123"}}),
      op("edi-00001", "cliente_modificado", {{"nombre", "Marta Ruiz"}}, {{"cliente", por_uuid("cli-00001")}}),
      op("edi-00002", "cliente_modificado", {{"nombre", "Pedro"}}, {{"cliente", por_uuid("cli-99999")}}),
      op("edi-00003", "cliente_modificado", {{"nombre", "Pedro"}}, {{"cliente", "Pedro"}}),
  }));
  const Json& p = r.at("procesadas");
  EXPECT_EQ(s(p.at(0).at("mensaje")), "El teléfono debe tener exactamente 10 dígitos, o dejarse vacío.");
  EXPECT_EQ(s(p.at(1).at("resultado")), "rechazada");
  EXPECT_EQ(s(p.at(1).at("mensaje")), "El cliente no se pudo registrar, y esto dependía de eso.");
  EXPECT_EQ(s(p.at(2).at("mensaje")), "El cliente todavía no llega a la computadora.");
  EXPECT_EQ(s(p.at(3).at("mensaje")), "Falta decir cuál es el cliente.");
  EXPECT_EQ(s(r.at("resumen")), "4 rechazadas");
  auto fila = db().movil_operacion(QStringLiteral("edi-00001"));
  ASSERT_TRUE(fila);
  EXPECT_EQ(fila->texto("resultado"), QStringLiteral("rechazada"));
  // A rejection is noted so that a resend gets the same answer, but it created no record and so
  // has no id to store.
  EXPECT_TRUE(fila->es_nulo("entidad_id"));
  EXPECT_EQ(contar_filas(db(), "auditoria"), 0) << "un rechazo no va a la auditoría";
}

// Una operación que ya había escrito filas y falla a la mitad no deja ninguna.
TEST_F(Bandeja, LaQueFallaALaMitadNoDejaFilas) {
  abrir_caja();
  const std::int64_t jabon = articulo(QStringLiteral("Jabón"), 30, 10);
  DatosProducto p{
      .nombre = QStringLiteral("Jabón líquido"), .categoria = QStringLiteral("Insumos"), .precio_venta = 50};
  const std::int64_t liquido = db().agregar_producto_con_variantes(
      p, {DatosVariante{.tamano = QStringLiteral("Chico")}, DatosVariante{.tamano = QStringLiteral("Grande")}});
  // The third case needs the id of the Chico variant itself, because renaming its size to Grande
  // is what collides with its sibling.
  std::int64_t chico = 0;
  for (const Fila& v : db().listar_variantes_producto(liquido))
    if (v.texto("tamano") == QLatin1String("Chico")) chico = v.entero("id");
  struct Caso {
    const char* nombre;
    Json operacion;
    std::string mensaje;
  };
  // Each case pairs something that would be written, such as a new client, a new name or a new
  // category, with a fault in another field. Checking only the message would not reveal a leftover
  // row, so the loop also counts the tables.
  const Caso casos[] = {
      {"orden de un cliente nuevo sin anticipo",
       op("ord-00001", "pedido_nuevo",
          {{"renglones", {renglon_servicio(servicio_kilo(), 25, 4, "kilo")}},
           {"entrega", "2026-08-27"},
           {"anticipo", 0},
           {"nombre_cliente", "Cliente Nuevo"}}),
       "El anticipo de la orden tiene que ser mayor a cero."},
      {"orden de un cliente nuevo con media pieza",
       op("ord-00002", "pedido_nuevo",
          {{"renglones", {renglon_producto(por_id(jabon), 30, 1.5)}},
           {"entrega", "2026-08-27"},
           {"anticipo", 10},
           {"nombre_cliente", "Cliente Nuevo"}}),
       "La cantidad de «jabón» va en piezas enteras."},
      {"producto renombrado y con categoría nueva cuyo tamaño choca con otro",
       op("pro-00001", "producto_modificado", {{"nombre", "Jabón Zote"}, {"categoria", "Aromas"}, {"talla", "Grande"}},
          {{"producto", por_id(chico)}}),
       "Ya existe una variante con ese tamaño/sabor para este producto."},
  };
  for (const Caso& c : casos) {
    const Json a = aplicar_una(c.operacion);
    EXPECT_EQ(s(a.at("resultado")), "rechazada") << c.nombre;
    EXPECT_EQ(s(a.at("mensaje")), c.mensaje) << c.nombre;
    EXPECT_EQ(contar_filas(db(), "clientes"), 0) << c.nombre;
    EXPECT_EQ(contar_filas(db(), "ventas"), 0) << c.nombre;
    // The two products are the plain soap and the liquid one created above; the variants do not
    // count as products here.
    EXPECT_EQ(contar_filas(db(), "productos"), 2) << c.nombre;
    EXPECT_EQ(db().obtener_producto(liquido)->texto("nombre"), QStringLiteral("Jabón líquido")) << c.nombre;
    EXPECT_TRUE(db().listar_categorias_propias().isEmpty()) << c.nombre;
    EXPECT_EQ(contar_filas(db(), "auditoria"), 0) << c.nombre;
    // The note of the rejection has to survive even though the operation's own writes are undone.
    EXPECT_EQ(db().movil_operacion(QString::fromStdString(s(c.operacion.at("uuid"))))->texto("resultado"),
              QStringLiteral("rechazada"));
  }
  EXPECT_EQ(stock(jabon), 10);
}

TEST_F(Bandeja, UnaRestriccionDelArchivoDiceQueLoQueNombraYaNoEsta) {
  // RAISE(ABORT) makes SQLite report a constraint failure, the same class of error as a broken
  // foreign key. That class is treated as the operation's own fault, so it is rejected with a
  // general message instead of ending the delivery.
  db().conn().ejecutar_guion(
      "CREATE TRIGGER prueba_sin_clientes BEFORE INSERT ON clientes BEGIN SELECT RAISE(ABORT, 'no'); END");
  const Json a = aplicar_una(op("cli-00001", "cliente_nuevo", {{"nombre", "Marta"}}));
  EXPECT_EQ(s(a.at("resultado")), "rechazada");
  EXPECT_EQ(s(a.at("mensaje")), "Lo que nombra ya no está en la computadora.");
}

TEST_F(Bandeja, SinDatosONoSePuedeLeerLaOperacionSeRechaza) {
  abrir_caja();
  // Null and a list both count as having no data, because data must be an object. The third does
  // have its data, so it gets as far as the sale's lines and fails there with a different message.
  const Json r = aplicar(Json::array({
      op("sin-00001", "venta", nullptr),
      op("sin-00002", "cliente_nuevo", Json::array({1, 2})),
      op("sin-00003", "venta", {{"metodo_pago", "Efectivo"}, {"renglones", {"un renglón"}}}),
  }));
  const Json& p = r.at("procesadas");
  EXPECT_EQ(s(p.at(0).at("mensaje")), "La operación llegó sin sus datos.");
  EXPECT_EQ(s(p.at(1).at("mensaje")), "La operación llegó sin sus datos.");
  EXPECT_EQ(s(p.at(2).at("mensaje")), "Un renglón de la venta llegó incompleto.");
  EXPECT_EQ(s(r.at("resumen")), "3 rechazadas");
}

// Una falla que no es de la operación (aquí el archivo no puede preparar la sentencia) no se anota y
// termina la entrega; lo anterior queda, y el reenvío lo contesta repetido y vuelve a intentar lo demás.
TEST_F(Bandeja, UnaFallaDeOtraClaseTerminaLaEntregaSinAnotarla) {
  // SQLite accepts this trigger because it looks up the missing table only when an insert on
  // productos is prepared. The error is therefore not a constraint failure, unlike the
  // RAISE(ABORT) trigger in the earlier test.
  db().conn().ejecutar_guion(
      "CREATE TRIGGER prueba_rota AFTER INSERT ON productos BEGIN INSERT INTO tabla_que_no_existe VALUES (1); END");
  const Json ops = Json::array({
      op("cli-00001", "cliente_nuevo", {{"nombre", "Marta"}}),
      op("pro-00001", "producto_nuevo", {{"nombre", "Suavizante"}, {"precio_venta", 40}}),
  });
  EXPECT_THROW(aplicar_bandeja(db(), entrega(ops), QStringLiteral("jefe")), ErrorBaseDatos);
  // The first operation stays although the call threw, so operations are saved one by one and not
  // as a single block for the delivery.
  EXPECT_TRUE(db().movil_operacion(QStringLiteral("cli-00001")));
  EXPECT_FALSE(db().movil_operacion(QStringLiteral("pro-00001")));
  EXPECT_EQ(contar_filas(db(), "productos"), 0);

  db().conn().ejecutar_guion("DROP TRIGGER prueba_rota");
  const Json r = aplicar(ops);
  EXPECT_EQ(r.at("procesadas").at(0).at("repetida"), true);
  EXPECT_EQ(s(r.at("procesadas").at(1).at("resultado")), "aplicada");
  // The repeated client is left out of the summary, which counts only what this delivery decided.
  EXPECT_EQ(s(r.at("resumen")), "1 aplicada");
}

TEST_F(Bandeja, LoAplicadoSeFirmaConElTelefonoYQuedaANombreDelDueno) {
  const Json a = aplicar_una(op("cli-00001", "cliente_nuevo", {{"nombre", "Marta Ruiz"}}), "ana");
  EXPECT_EQ(s(a.at("texto")), "dio de alta al cliente Marta Ruiz");
  const auto filas = db().listar_auditoria();
  ASSERT_EQ(filas.size(), 1u);
  EXPECT_EQ(filas[0].texto("accion"), QStringLiteral("APP_MOVIL"));
  EXPECT_EQ(filas[0].texto("empleado_usuario"), QStringLiteral("ana"));
  EXPECT_EQ(filas[0].texto("detalle"),
            QStringLiteral("Desde el teléfono de Moto de Ana: dio de alta al cliente Marta Ruiz"));

  // Un usuario que no es exactamente el de un empleado no firma; sin nombre de teléfono, "un teléfono".
  Json d = {{"operaciones", {op("cli-00002", "cliente_nuevo", {{"nombre", "Pedro"}})}}};
  // The user is compared with exact case: ANA does not match the employee ana. The operation still
  // applies and is audited, only without a signature.
  aplicar_bandeja(db(), d, QStringLiteral("ANA"));
  const auto otra = db().listar_auditoria().front();
  EXPECT_TRUE(otra.es_nulo("empleado_usuario"));
  EXPECT_EQ(otra.texto("detalle"), QStringLiteral("Desde un teléfono: dio de alta al cliente Pedro"));
}

TEST(ResumenBandeja, CuentaLoQueNoEsRepetidoEnSuOrden) {
  auto a = [](const char* r, bool repetida = false) {
    Json j = {{"uuid", "x"}, {"resultado", r}, {"id", nullptr}, {"mensaje", ""}};
    // The key is added only when true, as in real answers, where a first-time operation does not
    // carry it.
    if (repetida) j["repetida"] = true;
    return j;
  };
  struct Caso {
    Json procesadas;
    std::string texto;
    bool cambios;
  };
  // The summary follows a fixed order of outcomes, not the order of arrival: the second case
  // begins with en_espera yet prints it last. Only a new aplicada or con_aviso counts as a change,
  // so the last case has six new answers and still reports none.
  const Caso casos[] = {
      {Json::array(), "nada nuevo", false},
      {{a("en_espera"), a("aplicada"), a("aplicada")}, "2 aplicadas, 1 en espera", true},
      {{a("con_aviso"), a("con_aviso"), a("invalida"), a("rechazada")}, "2 con aviso, 1 rechazada, 1 inválida", true},
      {{a("aplicada", true), a("con_aviso", true)}, "nada nuevo", false},
      {{a("rechazada"), a("rechazada"), a("invalida"), a("invalida"), a("en_espera"), a("en_espera")},
       "2 rechazadas, 2 inválidas, 2 en espera",
       false},
  };
  for (const Caso& c : casos) {
    EXPECT_EQ(s(resumen(c.procesadas)), c.texto);
    // The summary is left empty on purpose to show that the result comes from procesadas and not
    // from the text.
    EXPECT_EQ(hubo_cambios({{"procesadas", c.procesadas}, {"resumen", ""}}), c.cambios) << c.texto;
  }
}

// La misma entrega por dos conexiones a la vez (el teléfono reintenta mientras la primera sigue):
// cada operación se aplica exactamente una vez y la otra conexión la contesta repetida.
TEST_F(Bandeja, LaMismaEntregaEnDosConexionesALaVezSeAplicaUnaVez) {
  abrir_caja();
  const std::int64_t jabon = articulo(QStringLiteral("Jabón"), 30, 1000);
  const std::int64_t marta = cliente(QStringLiteral("Marta Ruiz"));
  // An order of 500 with an advance of 100, which leaves the 400 used in the last check.
  const std::int64_t pedido = orden(marta, 500, 100);
  Json ops = Json::array();
  constexpr int N = 12;
  for (int i = 0; i < N; ++i) {
    // Starting at 10000 keeps every number at five digits, so each uuid has nine characters and
    // passes the minimum of eight.
    const std::string n = std::to_string(10000 + i);
    ops.push_back(op("cli-" + n, "cliente_nuevo", {{"nombre", "Cliente " + n}}));
    ops.push_back(op("ven-" + n, "venta",
                     {{"metodo_pago", "Efectivo"}, {"renglones", {renglon_producto(por_id(jabon), 30, 2)}}}));
    ops.push_back(op("ent-" + n, "producto_entrada", {{"cantidad", 1}}, {{"producto", por_id(jabon)}}));
    ops.push_back(op("abo-" + n, "pedido_abono", {{"monto", 10}}, {{"pedido", por_id(pedido)}}));
  }
  const Json d = entrega(ops);
  auto otra = base_.abrir_otra();
  Json respuestas[2];
  // Holds both threads until the two have arrived, so the deliveries overlap instead of running
  // one after the other.
  std::barrier salida(2);
  auto trabajar = [&](Database& conexion, Json& respuesta) {
    salida.arrive_and_wait();
    respuesta = aplicar_bandeja(conexion, d, QStringLiteral("jefe"));
  };
  // std::thread copies its arguments, so std::ref is needed to pass the real connection and
  // answer. Each thread has its own of both and they share only the constant delivery; the answers
  // are read after both joins.
  std::thread t1(trabajar, std::ref(db()), std::ref(respuestas[0]));
  std::thread t2(trabajar, std::ref(*otra), std::ref(respuestas[1]));
  t1.join();
  t2.join();

  for (std::size_t i = 0; i < ops.size(); ++i) {
    const Json& a = respuestas[0].at("procesadas").at(i);
    const Json& b = respuestas[1].at("procesadas").at(i);
    // Counts the connections that applied the operation themselves. Two would mean it was applied
    // twice, and zero that each one took it as done by the other.
    const int nuevas = (a.contains("repetida") ? 0 : 1) + (b.contains("repetida") ? 0 : 1);
    EXPECT_EQ(nuevas, 1) << s(ops[i].at("uuid"));
    EXPECT_EQ(a.at("id"), b.at("id")) << s(ops[i].at("uuid"));
    // A repeated answer keeps the original result, so this holds on either side and also shows
    // that no operation was refused because the other connection was busy.
    EXPECT_EQ(s(a.at("resultado")), "aplicada") << s(a.at("mensaje"));
  }
  EXPECT_EQ(contar_filas(db(), "movil_operaciones"), 4 * N);
  EXPECT_EQ(contar_filas(db(), "clientes"), 1 + N);
  // The order is stored as a sale, so it adds one to the 12 new sales; the payments add none.
  EXPECT_EQ(contar_filas(db(), "ventas"), 1 + N);
  // Twelve sales of 2 and twelve entries of 1: 1000 - 24 + 12 = 988. A lost or doubled update from
  // either connection would change it.
  EXPECT_EQ(stock(jabon), 1000 - 2 * N + N);
  EXPECT_EQ(db().listar_abonos_venta(pedido).size(), static_cast<std::size_t>(N));
  // 400 less twelve payments of 10 leaves 280.
  EXPECT_DOUBLE_EQ(db().obtener_venta(pedido).venta.real("saldo_pendiente"), 400 - 10 * N);
}

}  // namespace
