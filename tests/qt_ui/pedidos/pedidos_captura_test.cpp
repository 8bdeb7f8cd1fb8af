// Deja en la carpeta de capturas el tablero de órdenes con una orden en cada estado (y con cada
// color de fila), y los dos diálogos del cobro, para que una persona los mire. Lo medible se revisa aquí.

#include <gtest/gtest.h>

#include "soporte/qt/impresion_qt.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QPushButton>

#include "pedidos_siembra.h"
#include "qt_ui/kit/dialogos_qt.h"
#include "qt_ui/kit/estilos_qt.h"
#include "qt_ui/pedidos/historial_pagos_qt.h"
#include "qt_ui/pedidos/pedidos_qt.h"
#include "soporte/base_temporal.h"
#include "soporte/qt/arranque_qt.h"
#include "soporte/qt/recortes_qt.h"

namespace bruvela {
namespace {

using pruebas::sembrar_orden;

int pixeles_de(const QImage& img, const QString& color) {
  const QRgb c = QColor(color).rgb();
  int n = 0;
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x)
      if (img.pixel(x, y) == c) ++n;
  return n;
}

QImage guardar(QWidget& w, const QString& nombre) {
  const QString ruta = QDir(pruebas::carpeta_de_capturas()).filePath(nombre);
  QImage img = w.grab().toImage().convertToFormat(QImage::Format_RGB32);
  EXPECT_TRUE(img.save(ruta)) << ruta.toStdString();
  return img;
}

// La pantalla sin monitor es chica: después del primer ajuste el tamaño lo pone quien usa el diálogo.
void mostrar_en(QDialog& d, int ancho, int alto) {
  d.show();
  QApplication::processEvents();
  d.setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
  d.resize(ancho, alto);
  QApplication::processEvents();
}

TEST(CapturasPedidos, TableroConCadaEstado) {
  pruebas::BaseTemporal base("2026-08-25 18:00:00");
  sembrar_orden(base.db(), {.cliente = "Ana López Ruiz",
                            .total = 180,
                            .anticipo = 50,
                            .entrega = "2026-08-25 20:30",
                            .instrucciones = "Camisas con gancho"});
  sembrar_orden(base.db(), {.cliente = "Bruno Díaz Peña",
                            .total = 420,
                            .anticipo = 100,
                            .entrega = "2026-08-24 12:00",
                            .estado = "En proceso",
                            .instrucciones = "Edredón, sin suavizante"});
  sembrar_orden(
      base.db(),
      {.cliente = "Carla Méndez Soto", .total = 95, .anticipo = 95, .entrega = "2026-08-27 18:00", .estado = "Listo"});
  sembrar_orden(base.db(), {.cliente = "María Guadalupe Hernández Olvera",
                            .total = 1250,
                            .anticipo = 1000,
                            .entrega = "2026-08-20 10:00",
                            .estado = "Entregado",
                            .instrucciones = "Entregada con saldo"});
  sembrar_orden(
      base.db(),
      {.cliente = "Elena Fuentes Mora", .total = 60, .anticipo = 20, .entrega = std::nullopt, .estado = "Listo"});
  const auto elegida = sembrar_orden(base.db(), {.cliente = "Fernando Gil Arce",
                                                 .total = 150,
                                                 .anticipo = 150,
                                                 .entrega = "2026-08-26 09:00",
                                                 .estado = "En proceso"});

  DialogoPedidosEspeciales d(nullptr, base.db());
  d.elegir_estado("Listo");
  d.elegir_estado("Listo");  // de vuelta a todas, como quien acaba de quitar el filtro
  mostrar_en(d, 1366, 700);
  ASSERT_TRUE(d.elegir_orden(elegida));
  QApplication::processEvents();
  const QImage img = guardar(d, "tablero_pedidos.png");
  ASSERT_FALSE(img.isNull());
  EXPECT_EQ(img.size(), QSize(1366, 700) * img.devicePixelRatio());
  EXPECT_EQ(d.modelo->rowCount(), 6);
  EXPECT_GT(pixeles_de(img, COLOR_FILA_VENCIDA), 5000);  // la orden atrasada
  EXPECT_GT(pixeles_de(img, COLOR_FILA_URGENTE), 5000);  // la que vence en menos de 4 h
  EXPECT_GT(pixeles_de(img, PRIMARIO()), 5000);          // la banda y la fila elegida
  for (const auto& [estado, c] : COLORES_ESTADO()) EXPECT_GT(pixeles_de(img, c.palido), 500) << estado.toStdString();
  EXPECT_EQ(d.por_cobrar->text(), QStringLiteral("Por cobrar: 4 órdenes deben $740.00"));
  // A 1366 px se leen enteros los encabezados y los nombres de los clientes.
  EXPECT_EQ(pruebas::encabezados_recortados(*d.tabla), QStringList());
  EXPECT_EQ(pruebas::etiquetas_recortadas(d), QStringList());
  // Todo menos las instrucciones (texto libre, que puede ser largo) se lee entero en su columna.
  const QFontMetrics letra(d.tabla->font());
  for (int r = 0; r < d.tabla->model()->rowCount(); ++r)
    for (int c = 0; c < d.tabla->model()->columnCount(); ++c) {
      if (c == 4) continue;
      const QString texto = d.tabla->model()->index(r, c).data().toString();
      EXPECT_LE(letra.horizontalAdvance(texto) + 8, d.tabla->columnWidth(c)) << texto.toStdString();
    }
}

TEST(CapturasPedidos, DialogosDelCobro) {
  pruebas::BaseTemporal base;
  const auto id = sembrar_orden(base.db(), {.cliente = "Bruno Díaz Peña", .total = 420, .anticipo = 100});
  const Fila orden = base->obtener_venta(id).venta;

  DialogoRegistrarAbono abono(nullptr, orden.texto("cliente"), 320);
  abono.show();
  QApplication::processEvents();
  EXPECT_GT(pixeles_de(guardar(abono, "registrar_abono.png"), EXITO), 500);
  abono.reject();

  Silenciar s;
  s.con_dialogo([](QDialog& dl) {
    dl.show();
    QApplication::processEvents();
    const QImage img = guardar(dl, "entregar_con_saldo.png");
    EXPECT_GT(pixeles_de(img, EXITO), 500);
    EXPECT_GT(pixeles_de(img, PELIGRO), 500);
    dl.hide();
    return int(QDialog::Rejected);
  });
  DialogoEntregarConSaldo e(nullptr, orden, 320);
  EXPECT_EQ(e.eleccion, std::nullopt);
}

TEST(CapturasPedidos, HistorialDePagos) {
  pruebas::BaseTemporal base("2026-08-20 10:00:00");
  const auto ana = sembrar_orden(base.db(), {.cliente = "Ana López Ruiz", .total = 300, .anticipo = 100});
  base.fijar_hora("2026-08-21 11:00:00");
  sembrar_orden(base.db(), {.cliente = "Bruno Díaz Peña", .total = 200, .anticipo = 80});
  base.fijar_hora("2026-08-22 12:00:00");
  base->registrar_abono(ana, 50, QStringLiteral("caja2"));
  base.fijar_hora("2026-08-25 18:00:00");
  base->registrar_abono(ana, 150, QStringLiteral("caja1"));

  DialogoHistorialPagosGlobal d(nullptr, base.db());
  mostrar_en(d, 1280, 620);
  const QImage img = guardar(d, "historial_pagos.png");
  EXPECT_EQ(img.size(), QSize(1280, 620) * img.devicePixelRatio());
  EXPECT_EQ(d.pie->text(), QStringLiteral("4 pago(s) · Cobrado: $380.00 · Resta de adeudo: $120.00"));
}

}  // namespace
}  // namespace bruvela
