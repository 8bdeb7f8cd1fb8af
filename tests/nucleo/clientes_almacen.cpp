// Clientes: validación, datos fiscales vacíos como nulos, descuento con decimales, búsqueda y baja.

#include <gtest/gtest.h>

#include <functional>

#include "soporte/base_temporal.h"

using bruvela::pruebas::error_de;

namespace bruvela {
namespace {

using pruebas::BaseTemporal;
using pruebas::contar_filas;

// Checks client records by saving them through a temporary database and reading them back, from
// creation and editing to search and removal. The tests start from a valid `DatosCliente` made
// here and change only the fields of interest. Creating and editing share the same validation, and
// a rejected call leaves the table as it was. Removal only marks the client as inactive: lists and
// searches stop showing it, but it can still be fetched by id and each removal is audited.
DatosCliente cliente(const QString& nombre, const QString& telefono = QString()) {
  DatosCliente d;
  d.nombre = nombre;
  d.telefono = telefono;
  return d;
}

TEST(ClientesAlta, TelefonoVacioODiezDigitos) {
  struct Caso {
    QString telefono;
    std::optional<QString> guardado;  // sin valor: se rechaza
  };
  // Spaces around the number are trimmed, but inside it every character must be a digit:
  // "55-1234567" has ten characters and is still rejected. The full-width digits are there because
  // a Unicode-aware test such as `QChar::isDigit` would accept them.
  const std::vector<Caso> casos = {
      {QStringLiteral(""), QStringLiteral("")},
      {QStringLiteral("   "), QStringLiteral("")},
      {QStringLiteral("5512345678"), QStringLiteral("5512345678")},
      {QStringLiteral("  5512345678 "), QStringLiteral("5512345678")},
      {QStringLiteral("551234567"), std::nullopt},
      {QStringLiteral("55123456789"), std::nullopt},
      {QStringLiteral("55-1234567"), std::nullopt},
      {QStringLiteral("55 1234567"), std::nullopt},
      {QStringLiteral("551234567a"), std::nullopt},
      {QString::fromUtf8("５５１２３４５６７８"), std::nullopt},  // dígitos de ancho completo
  };
  // The cases share one database, so the accepted ones also show that a name and a phone number
  // may be repeated between clients.
  BaseTemporal base;
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.telefono.toStdString());
    if (c.guardado) {
      std::int64_t id = base->agregar_cliente(cliente(QStringLiteral("Ana"), c.telefono));
      Fila f = *base->obtener_cliente(id);
      // An empty phone is stored as empty text, not as NULL, unlike the tax fields.
      EXPECT_FALSE(f.es_nulo("telefono"));
      EXPECT_EQ(f.texto("telefono"), *c.guardado);
    } else {
      EXPECT_EQ(error_de([&] { base->agregar_cliente(cliente(QStringLiteral("Ana"), c.telefono)); }),
                "El teléfono debe tener exactamente 10 dígitos, o dejarse vacío.");
    }
  }
}

TEST(ClientesAlta, RechazosEnOrdenYSinEscribir) {
  struct Caso {
    const char* nombre;
    // Spoils a valid client in one way, so the expected error can only come from that change.
    std::function<void(DatosCliente&)> cambiar;
    QString error;
  };
  const std::vector<Caso> casos = {
      {"nombre en blanco", [](DatosCliente& d) { d.nombre = QStringLiteral("   "); },
       QStringLiteral("El nombre del cliente es obligatorio.")},
      {"el nombre va antes que el teléfono",
       [](DatosCliente& d) {
         // Both fields are wrong here, and the name's message must be the one that comes out.
         d.nombre.clear();
         d.telefono = QStringLiteral("12");
       },
       QStringLiteral("El nombre del cliente es obligatorio.")},
      {"tarjeta sin número", [](DatosCliente& d) { d.tiene_tarjeta = true; },
       QStringLiteral("Debes leer la tarjeta del cliente.")},
      {"tarjeta con número en blanco",
       [](DatosCliente& d) {
         // A card number made only of spaces counts as not read.
         d.tiene_tarjeta = true;
         d.numero_tarjeta = QStringLiteral("   ");
       },
       QStringLiteral("Debes leer la tarjeta del cliente.")},
      {"límite negativo", [](DatosCliente& d) { d.limite_credito = -1; },
       QStringLiteral("El límite de crédito no puede ser negativo.")},
      {"descuento arriba de 100", [](DatosCliente& d) { d.descuento = 150; },
       QStringLiteral("El descuento debe estar entre 0 y 100.")},
      {"descuento negativo", [](DatosCliente& d) { d.descuento = -5; },
       QStringLiteral("El descuento debe estar entre 0 y 100.")},
  };
  BaseTemporal base;
  // The edits need an existing client. It also serves as a witness that a rejected edit changes
  // nothing.
  std::int64_t existente = base->agregar_cliente(cliente(QStringLiteral("Beto")));
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    // Rebuilt for each case so that the damage from one does not carry over into the next.
    DatosCliente d = cliente(QStringLiteral("Ana"), QStringLiteral("5512345678"));
    c.cambiar(d);
    EXPECT_EQ(error_de([&] { base->agregar_cliente(d); }), c.error);
    // The same data must fail with the same message when editing, so the two paths cannot drift
    // apart.
    EXPECT_EQ(error_de([&] { base->editar_cliente(existente, d); }), c.error);
  }
  EXPECT_EQ(contar_filas(base.db(), "clientes"), 1);
  EXPECT_EQ(base->obtener_cliente(existente)->texto("nombre"), "Beto");
}

TEST(ClientesAlta, GuardaDescuentoDecimalDatosFiscalesYTarjeta) {
  BaseTemporal base;
  DatosCliente d = cliente(QStringLiteral("  Tintorería Ñandú  "), QStringLiteral("5512345678"));
  d.correo = QStringLiteral("ventas@nandu.mx");
  d.descuento = 12.5;
  d.tiene_tarjeta = true;
  // Expected back as "0012345": the spaces go and the leading zeros stay, so the number has to be
  // handled as text. The same applies to postal code 06600.
  d.numero_tarjeta = QStringLiteral("  0012345  ");
  d.rfc = QStringLiteral("TNA010101AB1");
  d.uso_cfdi = QStringLiteral("G03");
  d.regimen_fiscal = QStringLiteral("601");
  d.codigo_postal_fiscal = QStringLiteral("06600");
  d.limite_credito = 1500;
  d.es_ejemplo = true;
  std::int64_t id = base->agregar_cliente(d);
  Fila f = *base->obtener_cliente(id);
  EXPECT_EQ(f.texto("nombre"), "Tintorería Ñandú");
  EXPECT_DOUBLE_EQ(f.real("descuento"), 12.5);
  EXPECT_TRUE(f.bandera("tiene_tarjeta"));
  EXPECT_EQ(f.texto("numero_tarjeta"), "0012345");
  EXPECT_EQ(f.texto("rfc"), "TNA010101AB1");
  EXPECT_EQ(f.texto("codigo_postal_fiscal"), "06600");
  EXPECT_DOUBLE_EQ(f.real("limite_credito"), 1500);
  EXPECT_TRUE(f.bandera("activo"));
  EXPECT_TRUE(f.bandera("es_ejemplo"));
  // The address was not given, and it is stored as NULL rather than as empty text.
  EXPECT_TRUE(f.es_nulo("direccion"));

  // Editar borra el RFC (queda nulo, no vacío), quita la tarjeta pero conserva su número y deja de ser ejemplo.
  DatosCliente e = d;
  // A field with only spaces and a cleared one, as in the next line, must both end up as NULL.
  e.rfc = QStringLiteral("  ");
  e.uso_cfdi.clear();
  e.tiene_tarjeta = false;
  e.descuento = 7.25;
  e.direccion = QStringLiteral("Av. Juárez 10");
  base->editar_cliente(id, e);
  // Read again because `f` still holds the row as it was before the edit.
  f = *base->obtener_cliente(id);
  EXPECT_TRUE(f.es_nulo("rfc"));
  EXPECT_TRUE(f.es_nulo("uso_cfdi"));
  EXPECT_EQ(f.texto("regimen_fiscal"), "601");
  EXPECT_FALSE(f.bandera("tiene_tarjeta"));
  EXPECT_EQ(f.texto("numero_tarjeta"), "0012345");
  EXPECT_DOUBLE_EQ(f.real("descuento"), 7.25);
  EXPECT_EQ(f.texto("direccion"), "Av. Juárez 10");
  // `e` was copied from `d` with the example mark still on, so it is the edit itself that clears
  // it, whatever the data says.
  EXPECT_FALSE(f.bandera("es_ejemplo"));

  // Un número de tarjeta vacío sin tarjeta se guarda nulo.
  DatosCliente sin = cliente(QStringLiteral("Carla"));
  sin.numero_tarjeta = QString();
  EXPECT_TRUE(base->obtener_cliente(base->agregar_cliente(sin))->es_nulo("numero_tarjeta"));
  // The first client and Carla; a third row would mean the edit had inserted instead of updating.
  EXPECT_EQ(contar_filas(base.db(), "clientes"), 2);
}

TEST(ClientesBusqueda, ActivosPorNombreTelefonoOCorreo) {
  BaseTemporal base;
  // The lower-case initial is deliberate: in a byte-by-byte order "beatriz" would come after
  // "Carlos".
  DatosCliente a = cliente(QStringLiteral("beatriz Ruiz"), QStringLiteral("5598761234"));
  a.correo = QStringLiteral("bea@correo.mx");
  std::int64_t bea = base->agregar_cliente(a);
  std::int64_t ana = base->agregar_cliente(cliente(QStringLiteral("Ana Sol"), QStringLiteral("3311112222")));
  std::int64_t carlos = base->agregar_cliente(cliente(QStringLiteral("Carlos"), QString()));

  auto ids = [](const std::vector<Fila>& filas) {
    std::vector<std::int64_t> v;
    for (const Fila& f : filas) v.push_back(f.entero("id"));
    return v;
  };
  EXPECT_EQ(ids(base->listar_clientes()), (std::vector<std::int64_t>{ana, bea, carlos}));  // sin distinguir mayúsculas
  // The spaces are trimmed and "1234" matches the end of 5598761234, so a part of the phone number
  // is enough.
  EXPECT_EQ(ids(base->buscar_clientes(QStringLiteral(" 1234 "))), (std::vector<std::int64_t>{bea}));
  // Matches the domain of the email address, without regard to case.
  EXPECT_EQ(ids(base->buscar_clientes(QStringLiteral("CORREO"))), (std::vector<std::int64_t>{bea}));
  EXPECT_EQ(ids(base->buscar_clientes(QStringLiteral("sol"))), (std::vector<std::int64_t>{ana}));
  // With no text, the search gives the same clients in the same order as the full list.
  EXPECT_EQ(ids(base->buscar_clientes()), ids(base->listar_clientes()));

  base->eliminar_cliente(bea, QStringLiteral("admin"));
  EXPECT_EQ(ids(base->listar_clientes()), (std::vector<std::int64_t>{ana, carlos}));
  EXPECT_TRUE(base->buscar_clientes(QStringLiteral("1234")).empty());
  auto retirada = base->obtener_cliente(bea);
  // ASSERT stops the test if the row is gone, since the next line dereferences it.
  ASSERT_TRUE(retirada);
  EXPECT_FALSE(retirada->bandera("activo"));
}

TEST(ClientesBaja, RetiraYAudita) {
  BaseTemporal base;
  std::int64_t id = base->agregar_cliente(cliente(QStringLiteral("Ana")));
  base->eliminar_cliente(id, QStringLiteral("admin"));
  // Removing a retired client again is not an error and adds a second audit row, which is why two
  // are expected below.
  base->eliminar_cliente(id);  // otra vez: ya retirado, sigue existiendo
  auto filas = base->conn().consultar("SELECT * FROM auditoria ORDER BY id");
  ASSERT_EQ(filas.size(), 2u);
  EXPECT_EQ(filas[0].texto("accion"), "ELIMINAR_CLIENTE");
  EXPECT_EQ(filas[0].texto("entidad"), "cliente");
  EXPECT_EQ(filas[0].entero("entidad_id"), id);
  EXPECT_EQ(filas[0].texto("empleado_usuario"), "admin");
  EXPECT_EQ(filas[0].texto("detalle"), "Eliminó al cliente 'Ana'");
  // The second removal gave no user, and that is recorded as NULL instead of an empty name.
  EXPECT_TRUE(filas[1].es_nulo("empleado_usuario"));
  EXPECT_EQ(filas[1].texto("detalle"), "Eliminó al cliente 'Ana'");
  // The row remains after both removals, so anything that refers to this client by id can still
  // find it.
  EXPECT_EQ(contar_filas(base.db(), "clientes"), 1);
}

}  // namespace
}  // namespace bruvela
