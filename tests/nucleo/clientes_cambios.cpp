// Editar un cliente campo por campo: lo no dado queda como esté guardado al escribir, y lo que
// resulta pasa por las mismas reglas que una edición completa.

#include <gtest/gtest.h>

#include "nucleo/database.h"
#include "soporte/base_temporal.h"

namespace bruvela {
namespace {

using pruebas::BaseTemporal;
using pruebas::mensaje_validacion;

TEST(ClientesCambios, SoloLoDadoSeEscribeSobreLoGuardadoYSeValidaLoQueResulta) {
  BaseTemporal base;
  DatosCliente d;
  d.nombre = "Ana López";
  d.telefono = "5511112222";
  d.correo = "ana@correo.mx";
  d.tiene_tarjeta = true;
  d.numero_tarjeta = "123";
  d.rfc = "LOMA800101AB1";
  d.descuento = 12.5;
  d.es_ejemplo = true;
  const auto id = base->agregar_cliente(d);

  base->editar_cliente_cambios(id, {.correo = QString(), .rfc = QString(), .limite_credito = 800});
  Fila c = *base->obtener_cliente(id);
  EXPECT_EQ(c.texto("telefono"), "5511112222");
  EXPECT_EQ(c.texto("correo"), "");
  EXPECT_TRUE(c.es_nulo("rfc"));
  EXPECT_DOUBLE_EQ(c.real("descuento"), 12.5);
  EXPECT_EQ(c.texto("numero_tarjeta"), "123");
  EXPECT_DOUBLE_EQ(c.real("limite_credito"), 800);
  EXPECT_EQ(c.entero("es_ejemplo"), 0);

  // Quitar el número con la tarjeta guardada como marcada es el mismo rechazo de siempre.
  EXPECT_EQ(mensaje_validacion([&] { base->editar_cliente_cambios(id, {.numero_tarjeta = QString()}); }),
            "Debes leer la tarjeta del cliente.");
  EXPECT_EQ(mensaje_validacion([&] { base->editar_cliente_cambios(id, {.telefono = "55-1111-2222"}); }),
            "El teléfono debe tener exactamente 10 dígitos, o dejarse vacío.");
  EXPECT_EQ(base->obtener_cliente(id)->texto("telefono"), "5511112222");
  EXPECT_EQ(mensaje_validacion([&] { base->editar_cliente_cambios(9999, {.nombre = "Nadie"}); }),
            "Ese cliente ya no existe.");
}

}  // namespace
}  // namespace bruvela
