// Deja en la carpeta de capturas la página de compras con un carrito (dentro de la ventana de
// 1366 × 768 y sola, al ancho que le deja el riel), las listas de compra y el editor de una lista a
// su tamaño en esa pantalla, con el catálogo de ejemplo, para que una persona los mire; y comprueba
// que nada se corta y que el carrito tiene lugar.

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QTabWidget>

#include "nucleo/database.h"
#include "qt_ui/compras/compras_qt.h"
#include "qt_ui/compras/listas_qt.h"
#include "qt_ui/kit/estilos_qt.h"
#include "qt_ui/kit/pantalla_qt.h"
#include "qt_ui/ventana/ventana_comun.h"
#include "soporte/qt/arranque_qt.h"
#include "soporte/qt/recortes_qt.h"

namespace bruvela {
namespace {

// 1366 × 768 menos la barra de tareas.
const QRect PANTALLA_UTIL(0, 0, 1366, 728);
// Lo que la barra superior de la ventana le deja a una página de 1366 × 768.
constexpr int ALTO_PAGINA = 768 - 48;

void guardar(QWidget& w, const QString& nombre) {
  const QString ruta = QDir(pruebas::carpeta_de_capturas()).filePath(nombre);
  EXPECT_TRUE(w.grab().toImage().save(ruta)) << ruta.toStdString();
}

// El diálogo con el tamaño con que abre, encogido como lo encogería una pantalla de 1366 × 768
// (la de las pruebas es más chica).
void mostrar_con_su_tamano(QDialog& d) {
  const QSize propio = d.size();
  d.show();
  QApplication::processEvents();
  d.setMinimumSize(0, 0);
  d.setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
  d.resize(propio);
  encajar_en(&d, PANTALLA_UTIL);
  QApplication::processEvents();
}

int renglones_a_la_vista(QTableView& t) { return t.viewport()->height() / t.verticalHeader()->defaultSectionSize(); }

// Sin encabezados ni etiquetas cortados, en las dos pestañas.
void sin_recortes(TabCompras& t) {
  for (int i = 0; i < t.pestanas->count(); ++i) {
    t.pestanas->setCurrentIndex(i);
    QApplication::processEvents();
    EXPECT_EQ(pruebas::etiquetas_recortadas(t), QStringList()) << i;
  }
  t.pestanas->setCurrentIndex(0);
  QApplication::processEvents();
  EXPECT_EQ(pruebas::encabezados_recortados(*t.tabla_resultados), QStringList());
  EXPECT_EQ(pruebas::encabezados_recortados(*t.tabla_carrito), QStringList());
  for (QPushButton* b : t.findChildren<QPushButton*>())
    if (b->isVisibleTo(&t)) EXPECT_GE(b->width(), b->sizeHint().width()) << b->text().toStdString();
  t.pestanas->setCurrentIndex(1);
  QApplication::processEvents();
  EXPECT_EQ(pruebas::encabezados_recortados(*t.tabla_historial), QStringList());
  t.pestanas->setCurrentIndex(0);
  QApplication::processEvents();
}

class CapturasCompras : public pruebas::ConVentana {
 protected:
  std::int64_t lista_id = 0;

  void SetUp() override {
    ConVentana::SetUp();
    base->cargar_bd_ejemplo();
    const Fila prov = base->listar_proveedores().at(0);
    const auto variantes = base->buscar_variantes(QString(), true);
    ASSERT_GE(variantes.size(), 8u);
    std::vector<RenglonListaCompra> lista;
    for (std::size_t i = 0; i < 8; ++i)
      lista.push_back({.variante_id = variantes[i].entero("id"),
                       .nombre_producto = variantes[i].texto("nombre_producto"),
                       .variante_desc = descripcion_de(variantes[i]),
                       .cantidad = static_cast<std::int64_t>(2 + i),
                       .costo_estimado = i == 1 ? std::optional<double>() : std::optional<double>(25.5 + 10 * i)});
    lista_id = base->guardar_lista_compra("Pedido de la semana", lista,
                                          {.proveedor_id = prov.entero("id"), .notas = "Llamar el lunes"});
    // Dos compras ya hechas para el historial.
    for (int k = 0; k < 2; ++k) {
      const Fila& v = variantes[static_cast<std::size_t>(k)];
      base->registrar_compra(prov.entero("id"),
                             {{.variante_id = v.entero("id"),
                               .producto_id = v.entero("producto_id"),
                               .nombre = v.texto("nombre_producto"),
                               .cantidad = 12,
                               .costo_unitario = 18.5 + k}},
                             QStringLiteral("ana"), QStringLiteral("Factura A-%1").arg(100 + k));
    }
  }

  void llenar(TabCompras& t) {
    const auto detalle = base->obtener_lista_compra(lista_id);
    t.cargar_lista(*detalle.lista, detalle.renglones);
    t.busqueda->setText(QStringLiteral("a"));
  }
};

TEST_F(CapturasCompras, LaPaginaEnLaVentanaDe1366NoSeCortaYElCarritoTieneLugar) {
  VentanaPrincipal w(base.db(), empleado("ana"));
  w.resize(1366, 768);
  w.show();
  w.mostrar(QStringLiteral("compras"));
  QApplication::processEvents();
  auto* t = dynamic_cast<TabCompras*>(w.pagina(QStringLiteral("compras")));
  ASSERT_TRUE(t);
  llenar(*t);
  QApplication::processEvents();
  guardar(w, QStringLiteral("compras_ventana.png"));

  // La página cabe en su marco: ni barra para bajar ni para ir de lado.
  auto* marco = qobject_cast<QScrollArea*>(t->parentWidget()->parentWidget());
  ASSERT_TRUE(marco);
  EXPECT_FALSE(marco->verticalScrollBar()->isVisible());
  EXPECT_FALSE(marco->horizontalScrollBar()->isVisible());
  EXPECT_EQ(t->height(), marco->viewport()->height());
  EXPECT_EQ(t->width(), 1366 - ANCHO_RAIL);
  EXPECT_GE(renglones_a_la_vista(*t->tabla_carrito), 6);
  EXPECT_GE(renglones_a_la_vista(*t->tabla_resultados), 3);
  sin_recortes(*t);
  // El total se ve a su tamaño, no al de la letra de la hoja.
  EXPECT_EQ(t->total->font().pointSize(), 22);
  EXPECT_TRUE(t->total->font().bold());
  EXPECT_GE(t->total->height(), QFontMetrics(t->total->font()).height());
}

TEST_F(CapturasCompras, PaginaListasYEditor) {
  TabCompras t(base.db());
  t.refrescar();
  llenar(t);
  t.resize(1366 - ANCHO_RAIL, ALTO_PAGINA);
  t.show();
  QApplication::processEvents();
  guardar(t, QStringLiteral("compras_pagina.png"));
  EXPECT_GE(renglones_a_la_vista(*t.tabla_carrito), 6);
  sin_recortes(t);
  t.pestanas->setCurrentIndex(1);
  QApplication::processEvents();
  EXPECT_EQ(t.modelo_historial->rowCount(), 2);
  guardar(t, QStringLiteral("compras_historial.png"));
  t.pestanas->setCurrentIndex(0);

  TabCompras oscura(base.db(), {}, true);
  oscura.refrescar();
  llenar(oscura);
  oscura.resize(1366 - ANCHO_RAIL, ALTO_PAGINA);
  oscura.show();
  QApplication::processEvents();
  guardar(oscura, QStringLiteral("compras_pagina_oscura.png"));
  oscura.hide();

  DialogoListasCompra d(&t, base.db());
  mostrar_con_su_tamano(d);
  EXPECT_GE(d.width(), 1020);
  guardar(d, QStringLiteral("compras_listas.png"));
  EXPECT_EQ(pruebas::encabezados_recortados(*d.tabla), QStringList());
  EXPECT_EQ(pruebas::etiquetas_recortadas(d), QStringList());
  // El nombre de la lista y el del proveedor se leen enteros.
  const QFontMetrics letra(d.tabla->font());
  for (int c : {0, 1, 3, 4}) {
    const QString texto = d.tabla->model()->index(0, c).data().toString();
    EXPECT_LE(letra.horizontalAdvance(texto) + 8, d.tabla->columnWidth(c)) << texto.toStdString();
  }

  DialogoEditarLista e(&t, base.db(), lista_id);
  mostrar_con_su_tamano(e);
  EXPECT_GE(e.width(), 1000);
  guardar(e, QStringLiteral("compras_editor.png"));
  EXPECT_EQ(pruebas::encabezados_recortados(*e.tabla_busqueda), QStringList());
  EXPECT_EQ(pruebas::encabezados_recortados(*e.tabla_items), QStringList());
  EXPECT_EQ(pruebas::etiquetas_recortadas(e), QStringList());
  EXPECT_GE(e.proveedor->width(), e.proveedor->sizeHint().width());
  EXPECT_GE(renglones_a_la_vista(*e.tabla_items), 5);
}

}  // namespace
}  // namespace bruvela
