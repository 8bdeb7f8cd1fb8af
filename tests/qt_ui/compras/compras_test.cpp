// La página de compras y las listas de compra: el registro que sube stock y costo, el costo en cero
// que no entra, el carrito que sobrevive a recargar y las listas que llenan el carrito.

#include <gtest/gtest.h>

#include <functional>

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>

#include "nucleo/database.h"
#include "qt_ui/compras/compras_qt.h"
#include "qt_ui/compras/listas_qt.h"
#include "qt_ui/kit/dialogos_qt.h"
#include "qt_ui/reportes/reporte_salida_qt.h"
#include "soporte/base_temporal.h"

namespace bruvela {
namespace {

using pruebas::BaseTemporal;

// Ids of the seeded rows, 0 until sembrar fills them. Variant and product ids are kept apart
// because the tests read stock from the variant and cost from the product.
struct Surtido {
  std::int64_t roma = 0, bajio = 0;
  std::int64_t jabon = 0, suavizante = 0;      // variantes de Bolsas Roma
  std::int64_t jabon_p = 0, suavizante_p = 0;  // sus productos
};

// Both products belong to Bolsas Roma and Químicos del Bajío starts with none, which the supplier
// filter tests rely on. Both variants also start below their minimum (4 of 5 and 1 of 3), and the
// suggestion test expects exactly those gaps, so changing a stock or minimum here changes its
// results.
Surtido sembrar(Database& db) {
  Surtido s;
  s.roma = db.agregar_proveedor({.nombre = "Bolsas Roma"});
  s.bajio = db.agregar_proveedor({.nombre = "Químicos del Bajío"});
  s.jabon_p = db.agregar_producto_con_variantes({.nombre = "Jabón líquido",
                                                 .precio_costo = 10,
                                                 .precio_venta = 30,
                                                 .tipo_producto = "producto",
                                                 .proveedor_id = s.roma},
                                                {{.tamano = "1 L", .codigo = "J1", .stock = 4, .stock_minimo = 5}});
  s.suavizante_p = db.agregar_producto_con_variantes({.nombre = "Suavizante",
                                                      .precio_costo = 20,
                                                      .precio_venta = 55,
                                                      .tipo_producto = "producto",
                                                      .proveedor_id = s.roma},
                                                     {{.codigo = "S1", .stock = 1, .stock_minimo = 3}});
  // The variant ids are looked up by code because the calls above return only the product id. The
  // codes must stay unique, as the first match is taken.
  s.jabon = db.buscar_variantes("J1").at(0).entero("id");
  s.suavizante = db.buscar_variantes("S1").at(0).entero("id");
  return s;
}

// Looks through the proxy rather than the source model, so the row found is the one the table
// shows even if sorting moves it. A missing code records a failure but does not stop the caller.
void elegir_resultado(TabCompras& t, const QString& codigo) {
  for (int r = 0; r < t.proxy_resultados->rowCount(); ++r)
    if (t.proxy_resultados->index(r, 0).data().toString() == codigo) {
      t.tabla_resultados->selectRow(r);
      return;
    }
  ADD_FAILURE() << "sin resultado " << codigo.toStdString();
}

// The order matters: typing the code fills the results, and only then is there a row to select.
// Quantity and cost go last, so t.agregar() reads the test's values whatever the selection did to
// those fields.
void agregar(TabCompras& t, const QString& codigo, int cantidad, double costo) {
  t.busqueda->setText(codigo);
  elegir_resultado(t, codigo);
  t.cantidad->setValue(cantidad);
  t.costo->setValue(costo);
  t.agregar();
}

TEST(TabCompras, RegistraLaCompraConSuTotalYSubeStockCostoYMovimientos) {
  BaseTemporal base;
  const Surtido s = sembrar(base.db());
  int cambios = 0;
  // The first callback supplies the user name that later appears in the history row; the last one
  // counts the change notices.
  TabCompras t(
      base.db(), [] { return std::optional<QString>("admin"); }, false, [&] { ++cambios; });
  t.refrescar();
  ASSERT_EQ(t.proveedor->currentText(), "Bolsas Roma");
  // 3 × 12.50 = 37.50 plus 2 × 40 = 80 gives the 117.50 expected in the total, the question and
  // the history.
  agregar(t, "J1", 3, 12.50);
  agregar(t, "S1", 2, 40);
  ASSERT_EQ(t.carrito().size(), 2u);
  EXPECT_EQ(t.total->text(), "TOTAL: $117.50");
  t.notas->setText("  Factura A-17 ");
  const auto movimientos_antes = pruebas::contar_filas(base.db(), "movimientos_inventario");

  // Must exist before registrar(): it collects the messages and, by default, answers yes to the
  // confirmation, so the purchase goes ahead with nobody at the screen.
  Silenciar silencio;
  t.registrar();
  ASSERT_GE(silencio.mensajes().size(), 2u);
  EXPECT_EQ(silencio.mensajes()[0].titulo, "Confirmar compra");
  EXPECT_TRUE(silencio.mensajes()[0].texto.startsWith("¿Registrar la compra a 'Bolsas Roma' por $117.50?"));
  EXPECT_EQ(silencio.mensajes().back().titulo, "Compra registrada");
  // One notice for the whole purchase, not one for each cart line.
  EXPECT_EQ(cambios, 1);
  EXPECT_TRUE(t.carrito().empty());
  EXPECT_EQ(t.total->text(), "TOTAL: $0.00");
  EXPECT_TRUE(t.notas->text().isEmpty());

  const auto jabon = *base->obtener_variante(s.jabon);
  const auto suavizante = *base->obtener_variante(s.suavizante);
  // Bought units are added to the seeded stock: 4 + 3 = 7 and 1 + 2 = 3.
  EXPECT_EQ(jabon.entero("stock"), 7);
  EXPECT_EQ(suavizante.entero("stock"), 3);
  // The new cost replaces the old one and is not averaged with the stock on hand; a weighted
  // average would give about 11.07 here instead of 12.5.
  EXPECT_DOUBLE_EQ(base->obtener_producto(s.jabon_p)->real("precio_costo"), 12.5);
  EXPECT_DOUBLE_EQ(base->obtener_producto(s.suavizante_p)->real("precio_costo"), 40.0);
  // Each of the two cart lines leaves its own inventory movement.
  EXPECT_EQ(pruebas::contar_filas(base.db(), "movimientos_inventario"), movimientos_antes + 2);
  ASSERT_EQ(t.modelo_historial->rowCount(), 1);
  // The note was typed with spaces around it and is stored trimmed.
  EXPECT_EQ(t.modelo_historial->fila(0)->texto("notas"), "Factura A-17");
  EXPECT_EQ(t.proxy_historial->index(0, 2).data().toString(), "$117.50");
  EXPECT_EQ(t.proxy_historial->index(0, 3).data().toString(), "admin");
}

TEST(TabCompras, CostoEnCeroNoEntraYElCarritoSobreviveARecargar) {
  BaseTemporal base;
  sembrar(base.db());
  TabCompras t(base.db());
  t.refrescar();
  Silenciar silencio;
  agregar(t, "J1", 2, 0);
  EXPECT_TRUE(t.carrito().empty());
  ASSERT_EQ(silencio.mensajes().size(), 1u);
  EXPECT_EQ(silencio.mensajes()[0].texto, "Captura a cuánto te lo vendió el proveedor.");

  agregar(t, "J1", 2, 15);
  agregar(t, "J1", 1, 15);
  EXPECT_EQ(t.carrito().size(), 2u);  // la misma variante dos veces: dos renglones
  // Adding a line resets quantity to 1 and cost to 0, so the next product cannot inherit the
  // previous price: with cost at zero it would be refused.
  EXPECT_EQ(t.cantidad->value(), 1);
  EXPECT_EQ(t.costo->value(), 0.0);
  t.notas->setText("remisión 9");
  t.refrescar();
  EXPECT_EQ(t.carrito().size(), 2u);
  EXPECT_EQ(t.notas->text(), "remisión 9");
  // 2 × 15 + 1 × 15 = 45: both lines still count after the reload.
  EXPECT_EQ(t.total->text(), "TOTAL: $45.00");

  // Vaciar con el carrito vacío no pregunta.
  t.vaciar();
  EXPECT_TRUE(t.carrito().empty());
  // Counted after the first vaciar(), which had a full cart and may have asked; the second call
  // must add nothing to this number.
  const auto preguntas = silencio.mensajes().size();
  t.vaciar();
  EXPECT_EQ(silencio.mensajes().size(), preguntas);
}

TEST(TabCompras, SinTextoNoHayResultadosYSoloSalenLosDelProveedor) {
  BaseTemporal base;
  const Surtido s = sembrar(base.db());
  // This name also contains "Jabón", so in the search below only the supplier can tell the two
  // soaps apart.
  base->agregar_producto_con_variantes({.nombre = "Jabón en polvo",
                                        .precio_costo = 8,
                                        .precio_venta = 20,
                                        .tipo_producto = "producto",
                                        .proveedor_id = s.bajio},
                                       {{.codigo = "JP", .stock = 2}});
  TabCompras t(base.db());
  t.refrescar();
  EXPECT_EQ(t.modelo_resultados->rowCount(), 0);
  t.busqueda->setText("Jabón");
  ASSERT_EQ(t.modelo_resultados->rowCount(), 1);
  EXPECT_EQ(t.modelo_resultados->fila(0)->texto("codigo"), "J1");
  // Changing the supplier must repeat the search by itself; the text is not typed again.
  t.proveedor->setCurrentIndex(t.proveedor->findText("Químicos del Bajío"));
  ASSERT_EQ(t.modelo_resultados->rowCount(), 1);
  EXPECT_EQ(t.modelo_resultados->fila(0)->texto("codigo"), "JP");
}

// Un proveedor recién dado de alta no tiene productos: la búsqueda vacía dice por qué, en un renglón;
// con productos suyos una búsqueda sin resultado no lo dice.
TEST(TabCompras, UnProveedorSinProductosLoDiceAlNoHallarNada) {
  BaseTemporal base;
  const Surtido s = sembrar(base.db());
  base->agregar_proveedor({.nombre = "Ganchos Nuevos"});
  TabCompras t(base.db());
  t.refrescar();
  struct Caso {
    const char* proveedor;
    const char* texto;
    bool aviso;
  };
  // The notice needs both a typed text and a supplier without products. "nada de esto" finds
  // nothing either, but Bolsas Roma has products, so the notice stays hidden.
  for (const Caso& c : {Caso{"Ganchos Nuevos", "jabon", true}, Caso{"Ganchos Nuevos", "", false},
                        Caso{"Bolsas Roma", "nada de esto", false}, Caso{"Bolsas Roma", "jabon", false},
                        Caso{"Químicos del Bajío", "suavizante", true}}) {
    SCOPED_TRACE(std::string(c.proveedor) + " / " + c.texto);
    t.proveedor->setCurrentIndex(t.proveedor->findText(QString::fromUtf8(c.proveedor)));
    t.busqueda->setText(QString::fromUtf8(c.texto));
    // Uses isHidden() because the page is never shown: isVisible() would be false for every child,
    // whatever the page decided.
    EXPECT_EQ(!t.sin_productos->isHidden(), c.aviso);
  }
  EXPECT_EQ(t.sin_productos->text(),
            QStringLiteral("Ningún producto tiene a este proveedor: asígnalo en el formulario del producto."));
  (void)s;
}

TEST(DialogoEditarLista, SumarJuntaLaMismaVarianteYSugerirDosVecesDobla) {
  BaseTemporal base;
  const Surtido s = sembrar(base.db());
  DialogoEditarLista e(nullptr, base.db());
  e.sumar_item({.variante_id = s.jabon, .nombre_producto = "Jabón líquido", .cantidad = 3, .costo_estimado = 10.0});
  // The second line arrives with cost 0.0, which must not overwrite the known 10.0: the merged
  // line is 3 + 2 = 5 units at 10, or $50.00.
  e.sumar_item({.variante_id = s.jabon, .nombre_producto = "Jabón líquido", .cantidad = 2, .costo_estimado = 0.0});
  ASSERT_EQ(e.renglones().size(), 1u);
  EXPECT_EQ(e.renglones()[0].cantidad, 5);
  EXPECT_DOUBLE_EQ(*e.renglones()[0].costo_estimado, 10.0);
  EXPECT_EQ(e.estimado->text(), "Estimado: $50.00");

  // Emptied first so the 5 units above do not mix with the suggested amounts.
  e.vaciar();
  Silenciar silencio;
  e.sugerir();
  std::map<std::int64_t, std::int64_t> primera;
  for (const auto& r : e.renglones()) primera[*r.variante_id] = r.cantidad;
  ASSERT_EQ(primera.size(), 2u);
  // The suggestion is what is missing to reach the minimum: 5 − 4 = 1 for the soap and 3 − 1 = 2
  // for the softener.
  EXPECT_EQ(primera[s.jabon], 1);
  EXPECT_EQ(primera[s.suavizante], 2);
  e.sugerir();
  // A second suggestion adds to the lines already there, giving 2 and 4. A variant absent from the
  // first round would read as 0 in the map and fail the comparison.
  for (const auto& r : e.renglones()) EXPECT_EQ(r.cantidad, 2 * primera[*r.variante_id]);
  EXPECT_EQ(silencio.mensajes().back().titulo, "Listo");
}

TEST(DialogoEditarLista, UnaListaQueYaNoExisteSeAbreComoNuevaYSeGuarda) {
  BaseTemporal base;
  const Surtido s = sembrar(base.db());
  const auto id = base->guardar_lista_compra("Semana", {{.variante_id = s.jabon, .nombre_producto = "Jabón líquido"}});
  base->eliminar_lista_compra(id);
  DialogoEditarLista e(nullptr, base.db(), id);
  // The id of a deleted list is dropped on opening, so guardar() creates a new list instead of
  // updating a row that is gone.
  EXPECT_FALSE(e.lista_id.has_value());
  e.nombre->setText("Semana otra vez");
  e.sumar_item({.variante_id = s.jabon, .nombre_producto = "Jabón líquido", .cantidad = 2});
  Silenciar silencio;
  e.guardar();
  ASSERT_TRUE(e.guardado);
  EXPECT_EQ(silencio.mensajes().at(0).titulo, "Lista guardada");
  EXPECT_EQ(base->listar_listas_compra().size(), 1u);
}

TEST(DialogoListasCompra, FaltanCostosCuentaYLaListaLlenaElCarrito) {
  BaseTemporal base;
  const Surtido s = sembrar(base.db());
  // The second line has no cost on purpose; it is the one product the "Faltan costos" question
  // counts.
  base->guardar_lista_compra("Semana",
                             {{.variante_id = s.jabon,
                               .nombre_producto = "Jabón líquido",
                               .variante_desc = "1 L",
                               .cantidad = 3,
                               .costo_estimado = 11.0},
                              {.variante_id = s.suavizante, .nombre_producto = "Suavizante", .cantidad = 2}},
                             {.proveedor_id = s.roma, .notas = "pedir el lunes"});
  TabCompras t(base.db());
  t.refrescar();
  // Another supplier is chosen first, so finding Bolsas Roma at the end proves that the list set
  // it.
  t.proveedor->setCurrentIndex(t.proveedor->findText("Químicos del Bajío"));
  // The dialog knows the page only through these callbacks: one hands over the list and its lines,
  // the other tells whether a cart would be lost.
  DialogoListasCompra d(
      nullptr, base.db(), {}, [&](const Fila& l, const std::vector<Fila>& r) { t.cargar_lista(l, r); },
      [&] { return !t.carrito().empty(); });
  d.tabla->selectRow(0);
  {
    // Answers no to every question. The cart is empty, so the missing cost is the only thing
    // asked, and refusing must leave the cart untouched.
    Silenciar no(false);
    d.pasar_a_compra();
    ASSERT_EQ(no.mensajes().size(), 1u);
    EXPECT_EQ(no.mensajes()[0].titulo, "Faltan costos");
    EXPECT_TRUE(no.mensajes()[0].texto.startsWith("1 producto(s) de la lista no traen costo."));
    EXPECT_TRUE(t.carrito().empty());
  }
  Silenciar si;
  d.pasar_a_compra();
  ASSERT_EQ(t.carrito().size(), 2u);
  EXPECT_EQ(t.carrito()[0].cantidad, 3);
  EXPECT_EQ(t.carrito()[0].costo_unitario, 11.0);
  // A missing cost enters the cart as 0, although adding a product by hand at zero is refused. It
  // adds nothing to the total: 3 × 11 + 2 × 0 = 33.
  EXPECT_EQ(t.carrito()[1].costo_unitario, 0.0);
  EXPECT_EQ(t.proveedor->currentText(), "Bolsas Roma");
  EXPECT_EQ(t.notas->text(), "pedir el lunes");
  EXPECT_EQ(t.total->text(), "TOTAL: $33.00");
  EXPECT_EQ(si.mensajes().back().titulo, "Lista cargada");
  // Loading a list into the cart does not mark it as bought.
  EXPECT_EQ(base->listar_listas_compra().at(0).bandera("comprada"), false);
}

TEST(TabCompras, UnaListaDeProveedorRetiradoDejaElProveedorActualYPreguntaSiHayCarrito) {
  BaseTemporal base;
  const Surtido s = sembrar(base.db());
  const auto lista = base->guardar_lista_compra(
      "Vieja", {{.variante_id = s.jabon, .nombre_producto = "Jabón líquido", .cantidad = 1, .costo_estimado = 9.0}},
      {.proveedor_id = s.bajio});
  // Retired before the page loads its suppliers, so the list points to one the page can no longer
  // select.
  base->eliminar_proveedor(s.bajio);
  TabCompras t(base.db());
  t.refrescar();
  agregar(t, "S1", 1, 20);
  DialogoListasCompra d(
      nullptr, base.db(), {}, [&](const Fila& l, const std::vector<Fila>& r) { t.cargar_lista(l, r); },
      [&] { return !t.carrito().empty(); });
  d.tabla->selectRow(0);
  {
    // The list's only line has a cost, so replacing the cart is the single question; after a no,
    // the softener must still be there.
    Silenciar no(false);
    d.pasar_a_compra();
    ASSERT_EQ(no.mensajes().size(), 1u);
    EXPECT_EQ(no.mensajes()[0].titulo, "Reemplazar la compra");
    EXPECT_EQ(t.carrito().at(0).variante_id, s.suavizante);
  }
  const auto detalle = base->obtener_lista_compra(lista);
  // Called directly, without the dialog, so nothing is asked: the cart is replaced, not extended,
  // and the supplier stays as it was because the list's own is gone.
  t.cargar_lista(*detalle.lista, detalle.renglones);
  EXPECT_EQ(t.proveedor->currentText(), "Bolsas Roma");
  ASSERT_EQ(t.carrito().size(), 1u);
  EXPECT_EQ(t.carrito()[0].variante_id, s.jabon);
}

// Con la tabla de renglones perdida, cada acción de la ventana de listas avisa "No se pudo …" y la
// ventana sigue abierta; nada cruza el bucle de eventos.
TEST(DialogoListasCompra, UnaLecturaOBorradoQueFallaSeAvisaYNoTumbaLaVentana) {
  BaseTemporal base;
  const Surtido s = sembrar(base.db());
  base->guardar_lista_compra("Semana", {{.variante_id = s.jabon, .nombre_producto = "Jabón líquido", .cantidad = 1}});
  int pasadas = 0;
  DialogoListasCompra d(nullptr, base.db(), {}, [&](const Fila&, const std::vector<Fila>&) { ++pasadas; });
  d.tabla->selectRow(0);
  // Dropped only after the dialog has loaded and a row is selected, so the failures come from the
  // actions and not from opening the window.
  base.db().conn().ejecutar("DROP TABLE lista_compra_detalle");

  struct Caso {
    const char* accion;
    std::function<void()> hacer;
    QString titulo;
  };
  const std::vector<Caso> casos{
      {"leer", [&] { d.cargar(); }, "No se pudieron leer las listas"},
      {"imprimir", [&] { d.imprimir(); }, "No se pudo imprimir la lista"},
      {"pasar", [&] { d.pasar_a_compra(); }, "No se pudo leer la lista"},
      {"editar", [&] { d.editar(); }, "No se pudo abrir la lista"},
      {"eliminar", [&] { d.eliminar(); }, "No se pudo eliminar la lista"},
  };
  for (const Caso& c : casos) {
    // A new collector for each action, so an error reported by an earlier one cannot pass for this
    // one's.
    Silenciar silencio;
    // Selected again each time because an earlier action may have changed the selection, and
    // without a list the action might never reach the database.
    d.tabla->selectRow(0);
    ASSERT_NO_THROW(c.hacer()) << c.accion;
    bool avisado = false;
    // Searches all the messages instead of checking the first, since an action may ask for
    // confirmation before it fails.
    for (const auto& m : silencio.mensajes())
      if (m.tipo == TIPO_ERROR && m.titulo == c.titulo && !m.texto.isEmpty()) avisado = true;
    EXPECT_TRUE(avisado) << c.accion;
    EXPECT_TRUE(silencio.dialogos().isEmpty()) << c.accion;  // ni vista previa ni editor a medias
  }
  // A list whose lines could not be read must never reach the purchase page, not even empty.
  EXPECT_EQ(pasadas, 0);
}

// Exportar abre la vista previa con el nombre de las compras; sin proveedor elegido dice "Todos".
TEST(TabCompras, ExportarAbreLaVistaPrevia) {
  BaseTemporal base;
  sembrar(base.db());
  TabCompras t(base.db());
  t.refrescar();
  EXPECT_EQ(t.filtro->currentText(), "Todos");
  QString nombre;
  Silenciar silencio;
  // Inspects the preview while it is open, then rejects it so that exportar() can return. If no
  // report dialog opens, nombre stays empty and the name check below fails.
  silencio.con_dialogo([&](QDialog& d) {
    if (auto* r = dynamic_cast<DialogoReporte*>(&d)) {
      nombre = r->nombre_sugerido();
      EXPECT_FALSE(r->imagen().isNull());
    }
    return int(QDialog::Rejected);
  });
  t.exportar();
  EXPECT_TRUE(nombre.startsWith("compras_") && nombre.endsWith(".pdf")) << nombre.toStdString();
  EXPECT_TRUE(silencio.mensajes().empty());
}

}  // namespace
}  // namespace bruvela
