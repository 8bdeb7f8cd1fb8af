// Deja en la carpeta de capturas la página de balance con los datos de ejemplo y unas ventas, la
// vista previa del reporte de balance y el diálogo de WhatsApp, para que una persona los mire.

#include <gtest/gtest.h>

#include <QApplication>
#include <QDateEdit>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTableView>

#include "nucleo/database.h"
#include "nucleo/metodos_pago.h"
#include "qt_ui/kit/dialogos_qt.h"
#include "qt_ui/kit/estilos_qt.h"
#include "qt_ui/reportes/envio_reporte_qt.h"
#include "qt_ui/reportes/reporte_salida_qt.h"
#include "qt_ui/reportes/reportes_qt.h"
#include "reportes/reporte_balance.h"
#include "soporte/base_temporal.h"
#include "soporte/esperar.h"
#include "soporte/qt/arranque_qt.h"
#include "soporte/qt/guion_qt.h"

namespace bruvela {
namespace {

// El ejemplo de fábrica, una semana de ventas de sus productos, dos órdenes y tres turnos.
void sembrar(pruebas::BaseTemporal& base) {
  Database& db = base.db();
  db.cargar_bd_ejemplo();
  const std::vector<Fila> variantes = db.conn().consultar(
      "SELECT v.id AS vid, p.id AS pid, p.nombre AS nombre, p.precio_venta AS precio, p.precio_costo AS costo "
      "FROM variantes v JOIN productos p ON p.id = v.producto_id ORDER BY p.id LIMIT 8");
  const QStringList metodos{METODO_EFECTIVO, METODO_TARJETA, METODO_TRANSFERENCIA};
  int n = 0;
  for (int dia = 19; dia <= 25; ++dia) {
    for (int k = 0; k < 3; ++k, ++n) {
      base.fijar_hora(QStringLiteral("2026-08-%1 %2:15:00").arg(dia).arg(9 + 3 * k));
      const Fila& v = variantes[static_cast<std::size_t>(n * 5 % variantes.size())];
      RenglonCarrito r{.variante_id = v.entero("vid"),
                       .producto_id = v.entero("pid"),
                       .nombre = v.texto("nombre"),
                       .cantidad = static_cast<double>(1 + n % 3),
                       .precio_unitario = v.real("precio"),
                       .costo_unitario = v.real("costo")};
      db.registrar_venta({r}, metodos[n % 3], std::nullopt, r.precio_unitario * r.cantidad * 2,
                         QStringLiteral("caja1"));
    }
  }
  db.conn().ejecutar(
      "INSERT INTO turnos_caja (empleado_usuario, fecha_apertura, monto_apertura, fecha_cierre, monto_esperado, "
      "monto_contado) VALUES ('caja1', '2026-08-23 08:00:00', 500, '2026-08-23 20:00:00', 1830.5, 1830.5), "
      "('ana', '2026-08-24 08:00:00', 500, '2026-08-24 20:00:00', 2140, 2120), "
      "('caja1', '2026-08-25 08:00:00', 500, NULL, NULL, NULL)");
  base.fijar_hora(QStringLiteral("2026-08-25 18:00:00"));
}

int pixeles_de(const QImage& img, const QColor& c) {
  int n = 0;
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x)
      if (img.pixelColor(x, y).rgb() == c.rgb()) ++n;
  return n;
}

QImage guardar(QWidget& w, const char* nombre) {
  const QString ruta = QDir(pruebas::carpeta_de_capturas()).filePath(QString::fromLatin1(nombre));
  EXPECT_TRUE(w.grab().save(ruta)) << ruta.toStdString();
  return QImage(ruta);
}

// En la ventana de 1366 × 768 la página tiene el ancho que deja el riel y el alto bajo la barra superior.
constexpr int ANCHO_PAGINA = 1366 - ANCHO_RAIL;
constexpr int ALTO_PAGINA = 768 - 70;

TEST(CapturaReportes, PaginaDeBalanceConDatosDeEjemplo) {
  pruebas::BaseTemporal base;
  sembrar(base);
  QWidget madre;
  madre.setStyleSheet(hoja(false));
  auto* p = new TabReportes(base.db(), {}, false, &madre);
  p->ver_todo();
  madre.resize(ANCHO_PAGINA, ALTO_PAGINA);
  p->resize(ANCHO_PAGINA, ALTO_PAGINA);
  madre.show();
  EXPECT_TRUE(pruebas::esperar([&] { return !p->calculando(); }, 20000));
  QApplication::processEvents();
  EXPECT_GT(p->modelo_ventas->rowCount(), 20);
  EXPECT_GT(p->modelo_mas->rowCount(), 0);
  EXPECT_EQ(p->modelo_turnos->rowCount(), 3);
  // Ninguna cifra se corta: la que no cabe a lo ancho se parte tras sus dos puntos y tiene el alto de sus renglones.
  for (const auto& [clave, e] : p->etiquetas) {
    EXPECT_GE(e->height(), e->heightForWidth(e->width())) << clave.toStdString();
    EXPECT_GE(e->width(), e->minimumSizeHint().width()) << clave.toStdString();
  }
  EXPECT_GE(p->tabla_ventas->height(), 220);
  // Las fechas se leen enteras: el editor de adentro es más ancho que el texto.
  for (QDateEdit* c : {p->desde, p->hasta}) {
    const QLineEdit* editor = c->findChild<QLineEdit*>();
    ASSERT_NE(editor, nullptr);
    EXPECT_GE(editor->width(), editor->fontMetrics().horizontalAdvance(c->text()) + 4) << c->width();
  }
  // Los rankings dan al nombre del producto sus 240 pixeles.
  for (const QTableView* t : p->findChildren<QTableView*>())
    if (t->model() && t->model()->columnCount() == 3 &&
        t->model()->headerData(1, Qt::Horizontal).toString() == QStringLiteral("Cantidad"))
      EXPECT_GE(t->columnWidth(0), 240);
  // Todo el cuerpo, también lo que queda abajo del desplazamiento.
  auto* cuerpo = p->findChild<QWidget*>(QStringLiteral("cuerpo_reportes"));
  ASSERT_NE(cuerpo, nullptr);
  const QImage entera = guardar(*cuerpo, "reportes_balance_entera.png");
  EXPECT_GT(pixeles_de(entera, QColor(FONDO_DESCUADRE)), 500);  // el turno que no cuadró
  // Nada queda a la derecha fuera de la vista: el cuerpo cabe en el ancho de la página.
  EXPECT_LE(cuerpo->width(), ANCHO_PAGINA) << cuerpo->minimumSizeHint().width();
  EXPECT_LE(cuerpo->minimumSizeHint().width(), cuerpo->width());
  const QImage img = guardar(*p, "reportes_balance.png");
  EXPECT_EQ(img.size(), QSize(ANCHO_PAGINA, ALTO_PAGINA) * img.devicePixelRatio());
}

TEST(CapturaReportes, VistaPreviaDelBalance) {
  pruebas::BaseTemporal base;
  sembrar(base);
  TabReportes p(base.db());
  p.ver_todo();
  Silenciar s;
  bool visto = false;
  s.con_dialogo([&](QDialog& d) {
    auto& vista = dynamic_cast<DialogoReporte&>(d);
    vista.show();
    QApplication::processEvents();
    EXPECT_EQ(vista.width(), ANCHO_REPORTE_BALANCE + 60);
    EXPECT_EQ(vista.lamina->pixmap().width(), ANCHO_REPORTE_BALANCE);
    EXPECT_EQ(vista.area->horizontalScrollBar()->maximum(), 0);  // el reporte entero a lo ancho
    const QImage img = guardar(vista, "reporte_vista_previa.png");
    EXPECT_GT(pixeles_de(img, QColor(VERDE_WHATSAPP)), 500);
    visto = true;
    return int(QDialog::Rejected);
  });
  p.exportar_balance();
  EXPECT_TRUE(s.mensajes().empty());
  EXPECT_TRUE(visto);
}

// El historial de ventas de muchas ventas: la vista previa va por páginas, con su cuenta.
TEST(CapturaReportes, VistaPreviaDeVentasEnPaginas) {
  pruebas::BaseTemporal base;
  sembrar(base);
  for (int i = 0; i < 4; ++i)
    base->conn().ejecutar(
        "INSERT INTO ventas (fecha, total, costo_total, metodo_pago, cliente) "
        "SELECT fecha, total, costo_total, metodo_pago, 'Cliente con un nombre bastante largo' "
        "FROM ventas");
  TabReportes p(base.db());
  p.ver_todo();
  Silenciar s;
  bool visto = false;
  s.con_dialogo([&](QDialog& d) {
    auto& vista = dynamic_cast<DialogoReporte&>(d);
    vista.resize(1300, 700);
    vista.show();
    QApplication::processEvents();
    EXPECT_GT(vista.documento().paginas(), 2);
    EXPECT_EQ(vista.etiqueta_pagina->text(), QStringLiteral("Página 1 de %1").arg(vista.documento().paginas()));
    vista.boton_siguiente->click();
    QApplication::processEvents();
    guardar(vista, "reporte_vista_previa_paginas.png");
    visto = true;
    return int(QDialog::Rejected);
  });
  p.exportar_ventas();
  EXPECT_TRUE(s.mensajes().empty());
  EXPECT_TRUE(visto);
}

TEST(CapturaReportes, DialogoDeWhatsapp) {
  pruebas::BaseTemporal base;
  base->set_config(QStringLiteral("ultimo_whatsapp_numero"), QStringLiteral("+52 (222) 555-0142"));
  QWidget madre;
  madre.setStyleSheet(hoja(false));
  QImage img(200, 100, QImage::Format_RGB32);
  img.fill(Qt::white);
  DialogoEnviarWhatsapp d(&madre, base.db(), img, QStringLiteral("reporte_20260825_1742.pdf"));
  d.show();
  QApplication::processEvents();
  EXPECT_GE(d.width(), 470);
  EXPECT_LE(d.width(), 1366);
  EXPECT_LE(d.height(), 768);
  const QImage captura = guardar(d, "reporte_whatsapp.png");
  EXPECT_GT(pixeles_de(captura, QColor(VERDE_WHATSAPP)), 2000);  // la banda de arriba
}

}  // namespace
}  // namespace bruvela
