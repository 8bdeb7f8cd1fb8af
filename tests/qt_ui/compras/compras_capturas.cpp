// Deja en la carpeta de capturas la página de compras con un carrito, las listas de compra y el
// editor de una lista, con el catálogo de ejemplo, para que una persona los mire.

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QSpinBox>

#include "nucleo/database.h"
#include "qt_ui/compras/compras_qt.h"
#include "qt_ui/compras/listas_qt.h"
#include "qt_ui/kit/estilos_qt.h"
#include "soporte/base_temporal.h"
#include "soporte/qt/arranque_qt.h"

namespace bruvela {
namespace {

void guardar(QWidget& w, const QString& nombre) {
  const QString ruta = QDir(pruebas::carpeta_de_capturas()).filePath(nombre);
  EXPECT_TRUE(w.grab().toImage().save(ruta)) << ruta.toStdString();
}

void mostrar(QWidget& w, QSize tam) {
  w.show();
  QApplication::processEvents();
  w.resize(tam);
  QApplication::processEvents();
}

TEST(CapturasCompras, PaginaListasYEditor) {
  pruebas::BaseTemporal base("2026-07-01 10:00:00");
  base->cargar_bd_ejemplo();
  const Fila prov = base->listar_proveedores().at(0);
  const auto variantes = base->buscar_variantes(QString(), true, prov.entero("id"));
  ASSERT_FALSE(variantes.empty());
  std::vector<RenglonListaCompra> lista;
  for (std::size_t i = 0; i < variantes.size() && i < 3; ++i)
    lista.push_back({.variante_id = variantes[i].entero("id"),
                     .nombre_producto = variantes[i].texto("nombre_producto"),
                     .cantidad = static_cast<std::int64_t>(2 + i),
                     .costo_estimado = i == 1 ? std::optional<double>() : std::optional<double>(25.5 + i)});
  const auto id = base->guardar_lista_compra("Pedido de la semana", lista,
                                             {.proveedor_id = prov.entero("id"), .notas = "Llamar el lunes"});

  TabCompras t(base.db());
  const auto detalle = base->obtener_lista_compra(id);
  t.cargar_lista(*detalle.lista, detalle.renglones);
  t.busqueda->setText(variantes[0].texto("nombre_producto").left(3));
  mostrar(t, QSize(1366 - ANCHO_RAIL, 768 - 60));
  guardar(t, "compras_pagina.png");

  DialogoListasCompra d(&t, base.db());
  mostrar(d, QSize(1020, 600));
  guardar(d, "compras_listas.png");

  DialogoEditarLista e(&t, base.db(), id);
  mostrar(e, QSize(1000, 720));
  guardar(e, "compras_editor.png");
}

}  // namespace
}  // namespace bruvela
