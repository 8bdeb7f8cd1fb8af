// Deja en la carpeta de capturas la página de clientes con el catálogo de ejemplo, el formulario de
// un cliente con datos fiscales, tarjeta y límite, y su historial, para que una persona los mire.
// Aquí se mide lo que se puede: que todo quepa en una pantalla de 1366 × 768.

#include <gtest/gtest.h>

#include "soporte/qt/impresion_qt.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>

#include "nucleo/database.h"
#include "qt_ui/kit/estilos_qt.h"
#include "qt_ui/personas/clientes_qt.h"
#include "soporte/base_temporal.h"
#include "soporte/qt/arranque_qt.h"

namespace bruvela {
namespace {

// Lo que le queda a una página junto al riel desplegado.
constexpr int ANCHO_PAGINA = 1366 - ANCHO_RAIL;

void guardar(QWidget& w, const QString& nombre) {
  const QString ruta = QDir(pruebas::carpeta_de_capturas()).filePath(nombre);
  EXPECT_TRUE(w.grab().toImage().save(ruta)) << ruta.toStdString();
}

void mostrar(QWidget& w, QSize tam) {
  w.show();
  QApplication::processEvents();
  w.setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
  w.resize(tam);
  QApplication::processEvents();
}

TEST(CapturasClientes, PaginaFormularioEHistorial) {
  pruebas::BaseTemporal base("2026-08-01 10:00:00");
  base->cargar_bd_ejemplo();
  const Fila primero = base->buscar_clientes().at(0);
  const auto id = primero.entero("id");
  DatosCliente d;
  d.nombre = primero.texto("nombre");
  d.telefono = primero.texto("telefono");
  d.correo = primero.texto_opt("correo");
  d.direccion = primero.texto_opt("direccion");
  d.descuento = 12.5;
  d.tiene_tarjeta = true;
  d.numero_tarjeta = "0004417";
  d.rfc = "LOMA800101AB1";
  d.regimen_fiscal = "625";
  d.uso_cfdi = "G03";
  d.codigo_postal_fiscal = "06400";
  d.limite_credito = 1500;
  base->editar_cliente(id, d);
  const auto servicio = base->servicio_base()->entero("id");
  const char* metodos[] = {"Efectivo", "Tarjeta", "Transferencia"};
  for (int i = 0; i < 14; ++i) {
    base.fijar_hora(QStringLiteral("2026-08-%1 1%2:15:00").arg(1 + i, 2, 10, QLatin1Char('0')).arg(i % 10));
    RenglonCarrito r{.servicio_id = servicio,
                     .nombre = "Lavado por kilo",
                     .cantidad = 3.5 + i,
                     .precio_unitario = 25,
                     .costo_unitario = 8};
    base->registrar_venta({r}, QString::fromLatin1(metodos[i % 3]), d.nombre, std::nullopt, std::nullopt,
                          {.cliente_id = id});
  }

  TabClientes t(base.db());
  t.refrescar();
  mostrar(t, QSize(1366, 768));
  t.tabla->selectRow(0);
  QApplication::processEvents();
  guardar(t, "clientes_pagina.png");
  // Los botones de arriba caben también junto al riel.
  EXPECT_LE(t.barra->minimumSize().width() + 40, ANCHO_PAGINA);
  EXPECT_EQ(t.pie->text(), d.nombre + "  |  descuento de 12.5% en cada venta");

  FormularioCliente f(&t, base.db(), base->obtener_cliente(id));
  f.show();
  QApplication::processEvents();
  EXPECT_LE(f.width(), 1366);
  EXPECT_LE(f.height(), 768 - 40);
  guardar(f, "clientes_formulario.png");
  // El nombre largo del régimen no cabe cerrado: se lee entero en su ayuda y en la lista abierta.
  EXPECT_EQ(f.regimen_fiscal->toolTip(),
            "625 - Régimen de las Actividades Empresariales con ingresos a través de Plataformas Tecnológicas");
  f.regimen_fiscal->showPopup();
  QApplication::processEvents();
  QWidget* lista = f.regimen_fiscal->view()->window();
  EXPECT_GE(f.regimen_fiscal->view()->width(),
            f.regimen_fiscal->fontMetrics().horizontalAdvance(f.regimen_fiscal->toolTip()));
  guardar(*lista, "clientes_formulario_regimenes.png");
  f.regimen_fiscal->hidePopup();
  f.close();

  FormularioCliente nuevo(&t, base.db());
  nuevo.show();
  QApplication::processEvents();
  guardar(nuevo, "clientes_formulario_alta.png");
  nuevo.close();

  DialogoHistorialCompras h(&t, base.db(), *base->obtener_cliente(id));
  mostrar(h, h.sizeHint().expandedTo(QSize(640, 440)));
  guardar(h, "clientes_historial.png");
  h.close();

  DialogoHistorialCompras vacio(&t, base.db(), base->buscar_clientes().at(1));
  vacio.show();
  QApplication::processEvents();
  EXPECT_GE(vacio.width(), vacio.layout()->minimumSize().width());
  guardar(vacio, "clientes_historial_vacio.png");
  ASSERT_NE(vacio.sin_compras, nullptr);
  EXPECT_GE(vacio.sin_compras->height(), vacio.sin_compras->heightForWidth(vacio.sin_compras->width()));
}

}  // namespace
}  // namespace bruvela
