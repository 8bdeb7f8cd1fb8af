// El ticket de una venta registrada: se dibuja al abrir, se imprime en la impresora que toca
// (con un lp falso) y la falla de impresión se dice sin dar el ticket por enviado.

#include <gtest/gtest.h>

#include "soporte/qt/impresion_qt.h"

#include <QLabel>
#include <QPushButton>
#include <QScrollArea>

#include "impresoras_comandos_falsos.h"
#include "nucleo/database.h"
#include "qt_ui/dispositivos/ticket_qt.h"
#include "qt_ui/kit/dialogos_qt.h"
#include "soporte/base_temporal.h"
#include "soporte/qt/guion_qt.h"

using namespace bruvela;
using pruebas::boton;

namespace {

VentaConDetalle venta_registrada(Database& db) {
  const auto servicio = db.conn().escalar("SELECT id FROM servicios ORDER BY id LIMIT 1").entero();
  RenglonCarrito r;
  r.servicio_id = servicio;
  r.nombre = QStringLiteral("Lavado por kilo");
  r.cantidad = 4;
  r.precio_unitario = 25;
  return db.obtener_venta(db.registrar_venta({r}, "Efectivo", QStringLiteral("Mostrador"), 200.0, std::nullopt));
}

const QString PISTA = QStringLiteral(
    "\n\nSi sigue pasando, avisa a un administrador: las impresoras se revisan en Configuración → Implementación → "
    "Impresoras.");

TEST(DialogoTicket, DibujaAlAbrirYCierraAceptado) {
  pruebas::BaseTemporal base;
  const VentaConDetalle v = venta_registrada(base.db());
  Fila venta = v.venta;
  venta.poner("id", 42);
  DialogoTicket d(nullptr, base.db(), venta, v.detalle);
  EXPECT_EQ(d.windowTitle(), QStringLiteral("Ticket #000042"));
  ASSERT_FALSE(d.imagen().isNull());
  EXPECT_EQ(d.imagen().width(), 576);  // el papel guardado por omisión
  auto* caja = d.findChild<QScrollArea*>();
  auto* vista = d.findChild<QLabel*>("vista_ticket");
  ASSERT_TRUE(caja && vista);
  EXPECT_EQ(caja->size(), QSize(ANCHO_PREVIA, ALTO_PREVIA));
  EXPECT_EQ(vista->pixmap().width(), ancho_util(caja));

  // Cambiar los ajustes después no vuelve a dibujar el que ya está abierto.
  const QImage antes = d.imagen();
  base->set_ticket_config(Json::parse(R"({"ancho_papel_px": 384})"));
  EXPECT_EQ(d.imagen(), antes);

  Silenciar s;
  s.con_dialogo([](QDialog& dlg) {
    boton(dlg, "Cerrar")->click();
    return dlg.result();
  });
  EXPECT_EQ(ejecutar(d), QDialog::Accepted);
  EXPECT_TRUE(s.mensajes().empty());
}

TEST(DialogoTicket, ImprimeEnLaImpresoraQueToca) {
  struct Caso {
    const char* nombre;
    std::vector<std::tuple<const char*, const char*, bool>> impresoras;  // alias, sistema, predeterminada
    QByteArray fin_de_lp;
    QStringList opciones;  // lo que lp recibe antes del archivo
    MensajeRegistrado mensaje;
  };
  const Caso casos[] = {
      {"sin impresoras guardadas va a la del sistema",
       {},
       "exit 0",
       {},
       {TIPO_INFO, QStringLiteral("Enviado"), QStringLiteral("El ticket se mandó a la impresora.")}},
      {"la marcada como predeterminada",
       {{"Bodega", "Bodega_58", false}, {"Caja", "Caja_80", true}},
       "exit 0",
       {"-d", "Caja_80"},
       {TIPO_INFO, QStringLiteral("Enviado"), QStringLiteral("El ticket se mandó a la impresora.")}},
      {"guardadas pero ninguna marcada",
       {{"Bodega", "Bodega_58", false}},
       "exit 0",
       {},
       {TIPO_INFO, QStringLiteral("Enviado"), QStringLiteral("El ticket se mandó a la impresora.")}},
      {"una impresora que la cola ya no tiene",
       {{"Caja", "Caja_vieja", true}},
       "echo 'lp: The printer or class does not exist.' >&2; exit 1",
       {"-d", "Caja_vieja"},
       {TIPO_ERROR, QStringLiteral("No se pudo imprimir"),
        QStringLiteral("lp: The printer or class does not exist.") + PISTA}},
      // El cajero no puede abrir Configuración: se le dice quién elige la impresora, sin el texto de lp.
      {"ninguna guardada y el sistema sin predeterminada",
       {},
       "echo 'lp: Error - No default destination.' >&2; exit 1",
       {},
       {TIPO_ERROR, QStringLiteral("No se pudo imprimir"),
        QStringLiteral("No hay ninguna impresora elegida para imprimir. Un administrador la elige en Configuración → "
                       "Implementación → Impresoras.")}},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    pruebas::BaseTemporal base;
    for (const auto& [alias, sistema, pred] : c.impresoras) base->agregar_impresora(alias, sistema, pred);
    pruebas::ComandosDeImpresion cmd;
    cmd.lp_que_anota(c.fin_de_lp);
    DialogoTicket d(nullptr, base.db(), venta_registrada(base.db()));
    Silenciar s;
    boton(d, "🖨 Imprimir")->click();
    EXPECT_EQ(s.mensajes(), std::vector<MensajeRegistrado>{c.mensaje});
    QStringList args = cmd.argumentos_de_lp();
    ASSERT_FALSE(args.isEmpty());
    EXPECT_TRUE(args.last().endsWith(QLatin1String(".png")));
    args.removeLast();
    EXPECT_EQ(args, c.opciones);
    EXPECT_NE(d.result(), QDialog::Accepted) << "imprimir no cierra: se puede volver a imprimir";
  }
}

TEST(DialogoTicket, SinTicketDibujadoNoHayQueImprimir) {
  pruebas::BaseTemporal base;
  // Una configuración guardada que no es JSON: el almacén la ignora y el ticket sale igual.
  base->set_config("ticket_config", QStringLiteral("{roto"));
  const VentaConDetalle v = venta_registrada(base.db());
  DialogoTicket bien(nullptr, base.db(), v);
  EXPECT_FALSE(bien.imagen().isNull());

  // Sin la tabla de ajustes el dibujo falla: la caja lo dice y el botón no hace nada.
  base->conn().ejecutar("DROP TABLE config");
  DialogoTicket d(nullptr, base.db(), v);
  EXPECT_TRUE(d.imagen().isNull());
  auto* vista = d.findChild<QLabel*>("vista_ticket");
  ASSERT_TRUE(vista);
  EXPECT_TRUE(vista->text().startsWith(QStringLiteral("No se pudo generar el ticket:\n")))
      << vista->text().toStdString();
  pruebas::ComandosDeImpresion cmd;
  cmd.lp_que_anota("exit 0");
  Silenciar s;
  d.imprimir();
  EXPECT_TRUE(s.mensajes().empty());
  EXPECT_TRUE(cmd.argumentos_de_lp().isEmpty());
}

}  // namespace
