// Los textos guardados que se dibujan tienen tope: en la captura se rechaza lo que pasa de él con una
// oración en español, y lo que llega más largo en un archivo se lee cortado y queda anotado.

#include <gtest/gtest.h>

#include <QFile>

#include "nucleo/claves_config.h"
#include "nucleo/database.h"
#include "nucleo/limites.h"
#include "plataforma/bitacora.h"
#include "soporte/base_temporal.h"

using namespace bruvela;
using pruebas::BaseTemporal;

namespace {

QString bitacora() {
  QFile f(plataforma::ruta_bitacora());
  return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

TEST(Largos, LosDatosDelNegocioSeRechazanAlGuardarYSeCortanAlLeer) {
  struct Caso {
    QString clave;
    int maximo;
    QString que;
  };
  const Caso casos[] = {
      {CLAVE_NOMBRE_NEGOCIO, limites::LARGO_NOMBRE_NEGOCIO, "El nombre de la tienda"},
      {CLAVE_DIRECCION_NEGOCIO, limites::LARGO_DATO_NEGOCIO, "La dirección"},
      {CLAVE_RAZON_SOCIAL_NEGOCIO, limites::LARGO_DATO_NEGOCIO, "La razón social"},
      {CLAVE_TELEFONO_NEGOCIO, limites::LARGO_DATO_CORTO, "El teléfono de la tienda"},
      {CLAVE_CODIGO_POSTAL_NEGOCIO, limites::LARGO_DATO_CORTO, "El código postal de la tienda"},
  };
  BaseTemporal base;
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.clave.toStdString());
    const QString justo(c.maximo, QChar(u'ñ'));
    base->set_config(c.clave, justo);
    EXPECT_EQ(base->get_config(c.clave), justo);
    EXPECT_EQ(
        pruebas::error_de([&] { base->set_config(c.clave, justo + QStringLiteral("x")); }),
        QStringLiteral("%1 no puede pasar de %2 caracteres (tiene %3).").arg(c.que).arg(c.maximo).arg(c.maximo + 1));
    EXPECT_EQ(base->get_config(c.clave), justo);

    // Lo que llega por un archivo (aquí, escrito por fuera del almacén) se lee cortado.
    base->conn().ejecutar("UPDATE config SET valor = ? WHERE clave = ?", {QString(5000, QChar('A')), c.clave});
    EXPECT_EQ(base->get_config(c.clave), QString(c.maximo, QChar('A')));
    EXPECT_EQ(base->get_config_opt(c.clave), QString(c.maximo, QChar('A')));
    EXPECT_TRUE(bitacora().contains(QStringLiteral("%1 guardado tiene 5000 caracteres").arg(c.que)));
  }
  // Un ajuste sin tope se guarda y se lee entero.
  base->set_config(QStringLiteral("otra_cosa"), QString(5000, QChar('z')));
  EXPECT_EQ(base->get_config(QStringLiteral("otra_cosa")).size(), 5000);
  // El nombre del negocio de la ventana y del ticket sale cortado.
  base->conn().ejecutar("UPDATE config SET valor = ? WHERE clave = ?",
                        {QString(5000, QChar('N')), CLAVE_NOMBRE_NEGOCIO});
  EXPECT_EQ(base->nombre_negocio().size(), limites::LARGO_NOMBRE_NEGOCIO);
}

TEST(Largos, UnCorteNoParteUnCaracter) {
  // "😀" son dos unidades: si el tope cae entre ellas se deja fuera entero.
  const QString texto = QStringLiteral("ab😀cd");
  EXPECT_EQ(limites::recortar_leido(texto, 3, QStringLiteral("Prueba de corte")), QStringLiteral("ab"));
  EXPECT_EQ(limites::recortar_leido(texto, 4, QStringLiteral("Prueba de corte")), QStringLiteral("ab😀"));
  EXPECT_EQ(limites::recortar_leido(texto, 40, QStringLiteral("Prueba de corte")), texto);
}

TEST(Largos, NombresDeEmpleadosYClientes) {
  BaseTemporal base;
  const QString justo(limites::LARGO_NOMBRE_PERSONA, QChar('a'));
  const QString largo = justo + QStringLiteral("a");
  const QString de_mas = QStringLiteral("(tiene %1).").arg(limites::LARGO_NOMBRE_PERSONA + 1);
  EXPECT_TRUE(pruebas::error_de([&] {
                base->crear_empleado("ana", "clave1", largo, true);
              }).startsWith(QStringLiteral("El nombre completo no puede pasar de 100 caracteres")));
  const auto ana = base->crear_empleado("ana", "clave1", justo, true);
  EXPECT_TRUE(pruebas::error_de([&] { base->editar_empleado(ana, largo, true, true); }).endsWith(de_mas));
  EXPECT_TRUE(pruebas::error_de([&] {
                base->agregar_cliente({.nombre = largo, .telefono = ""});
              }).startsWith(QStringLiteral("El nombre del cliente no puede pasar de 100 caracteres")));
  EXPECT_GT(base->agregar_cliente({.nombre = justo, .telefono = ""}), 0);

  // En el ticket, lo que llegó larguísimo en un archivo sale cortado.
  const Fila servicio = *base->servicio_base();
  const auto venta =
      base->registrar_venta({{.servicio_id = servicio.entero("id"),
                              .nombre = servicio.texto("nombre"),
                              .cantidad = 1,
                              .precio_unitario = 40,
                              .costo_unitario = 10}},
                            QStringLiteral("Efectivo"), QStringLiteral("Lupita"), 50.0, QStringLiteral("ana"));
  base->conn().ejecutar("UPDATE empleados SET nombre_completo = ?", {QString(5000, QChar('E'))});
  base->conn().ejecutar("UPDATE ventas SET cliente = ?", {QString(5000, QChar('C'))});
  const VentaConDetalle v = base->obtener_venta(venta);
  EXPECT_EQ(v.venta.texto("empleado_nombre_completo"), QString(limites::LARGO_NOMBRE_PERSONA, QChar('E')));
  EXPECT_EQ(v.venta.texto("cliente"), QString(limites::LARGO_NOMBRE_PERSONA, QChar('C')));
}

}  // namespace
