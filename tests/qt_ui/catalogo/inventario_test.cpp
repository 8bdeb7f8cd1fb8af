// La ficha del producto, la página de inventario y la entrada de piezas, sin pantalla sobre una base temporal.

#include <gtest/gtest.h>

#include "soporte/qt/impresion_qt.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>
#include <QTest>

#include "nucleo/catalogo_comun.h"
#include "nucleo/database.h"
#include "qt_ui/catalogo/inventario_qt.h"
#include "qt_ui/catalogo/producto_qt.h"
#include "qt_ui/kit/dialogos_qt.h"
#include "reportes/reporte_tablas.h"
#include "soporte/base_temporal.h"
#include "soporte/esperar.h"
#include "soporte/qt/modelos_qt.h"

using namespace bruvela;

namespace {

// Returns the product's id, not the variant's; variante_de gets the latter. Cost 10, price 20 and
// the two fixed keys are known values that the tests compare after a save. The variant has no
// price of its own unless the caller sets one.
std::int64_t producto(Database& db, const QString& nombre, DatosVariante v, double venta = 20.0,
                      const QString& tipo = QString()) {
  return db.agregar_producto_con_variantes(DatosProducto{.nombre = nombre,
                                                         .categoria = QStringLiteral("Insumos"),
                                                         .precio_costo = 10.0,
                                                         .precio_venta = venta,
                                                         .tipo_producto = tipo,
                                                         .clave_prod_serv = QStringLiteral("01010101"),
                                                         .clave_unidad = QStringLiteral("H87")},
                                           {v});
}

// Takes the first variant listed, which is enough because the helper above creates exactly one per
// product. The product must have a listed variant, since front() on an empty list is undefined.
std::int64_t variante_de(Database& db, std::int64_t producto_id) {
  return db.listar_variantes_producto(producto_id).front().entero("id");
}

// La ficha abierta para editar, como la abre la página.
std::unique_ptr<FormularioProducto> ficha(Database& db, std::int64_t producto_id, bool precios = true,
                                          bool confirmar = false) {
  // Product and variant are read when the form is opened, so a test that changes the database
  // afterwards works with a form holding earlier values.
  const std::int64_t vid = variante_de(db, producto_id);
  return std::make_unique<FormularioProducto>(nullptr, db, db.obtener_producto(producto_id), db.obtener_variante(vid),
                                              precios, confirmar);
}

// Each choice of minimum stock decides three things at once: whether pieces are counted, whether
// there is an alert and which minimum is stored. "8" with 0 pieces saves counting on, alert on,
// stock 0 and minimum 8, while "Omitir alertas" keeps the 6 pieces but stores minimum 0.
TEST(FormularioProducto, EleccionDeStockMinimoAlGuardar) {
  struct Caso {
    const char* eleccion;
    int stock;
    bool controla, alerta;
    long long stock_guardado, minimo;
  };
  const Caso casos[] = {
      {"1", 4, true, true, 4, 1},
      {"8", 0, true, true, 0, 8},
      {"Omitir alertas", 6, true, false, 6, 0},
      {"Omitir stock", 9, false, false, 0, 0},
  };
  for (const Caso& c : casos) {
    pruebas::BaseTemporal base;
    // Takes the place of message boxes, so guardar() does not wait for a click. Answers are set
    // with responder() and the messages are kept in mensajes().
    Silenciar s;
    FormularioProducto f(nullptr, base.db());
    f.nombre->setText(QStringLiteral("Jabón"));
    f.categoria->setEditText(QStringLiteral("Insumos"));
    f.stock_minimo->setCurrentText(QString::fromUtf8(c.eleccion));
    // setValue() also works on a disabled spin box, so the test checks first, as a person could
    // not type there. With "Omitir stock" the 9 is therefore never entered and 0 is saved.
    if (f.stock->isEnabled()) f.stock->setValue(c.stock);
    f.guardar();
    ASSERT_TRUE(f.guardado) << c.eleccion;
    const auto v = base->buscar_variantes().front();
    EXPECT_EQ(v.bandera("controla_stock"), c.controla) << c.eleccion;
    EXPECT_EQ(v.bandera("alerta_stock"), c.alerta) << c.eleccion;
    EXPECT_EQ(v.entero("stock"), c.stock_guardado) << c.eleccion;
    EXPECT_EQ(v.entero("stock_minimo"), c.minimo) << c.eleccion;
  }
}

TEST(FormularioProducto, NuevoEmpiezaSinContarPiezas) {
  pruebas::BaseTemporal base;
  FormularioProducto f(nullptr, base.db());
  EXPECT_EQ(f.windowTitle(), QStringLiteral("Agregar producto"));
  EXPECT_EQ(f.categoria->currentText(), QString());
  EXPECT_EQ(f.stock_minimo->currentText(), TEXTO_OMITIR_STOCK);
  EXPECT_FALSE(f.stock->isEnabled());
  EXPECT_EQ(f.stock->value(), 0);
  EXPECT_EQ(f.aviso->text(),
            QStringLiteral("Sin cuenta de piezas: se vende siempre y no se descuenta nada al vender."));
  // The two fixed options surround the suppliers: none comes first and creating a new one last,
  // however many there are between them.
  EXPECT_EQ(f.proveedor->itemText(0), QStringLiteral("— sin proveedor —"));
  EXPECT_EQ(f.proveedor->itemText(f.proveedor->count() - 1), TEXTO_NUEVO_PROVEEDOR);
}

// Goes from counting to not counting and back on the same product, reopening the form in between,
// so the second half starts from what was really stored.
TEST(FormularioProducto, OmitirStockYDeRegreso) {
  pruebas::BaseTemporal base;
  const auto pid = producto(base.db(), QStringLiteral("Suavizante"), DatosVariante{.stock = 12, .stock_minimo = 5});
  {
    Silenciar s;
    auto f = ficha(base.db(), pid);
    EXPECT_EQ(f->stock_minimo->currentText(), QStringLiteral("5"));
    f->stock_minimo->setCurrentText(TEXTO_OMITIR_STOCK);
    f->guardar();
    ASSERT_TRUE(f->guardado);
  }
  // Giving up the count clears all four columns together: the stock of 12 and the minimum of 5
  // both become 0, so no old figure stays behind the switched-off flags.
  auto v = *base->obtener_variante(variante_de(base.db(), pid));
  EXPECT_EQ((std::vector<long long>{v.entero("controla_stock"), v.entero("alerta_stock"), v.entero("stock"),
                                    v.entero("stock_minimo")}),
            (std::vector<long long>{0, 0, 0, 0}));
  {
    Silenciar s;
    auto f = ficha(base.db(), pid);
    EXPECT_FALSE(f->stock->isEnabled());
    // Choosing a number turns counting on again and enables the stock field. It starts at 0 and
    // not at the earlier 12, because that figure was erased by the first save.
    f->stock_minimo->setCurrentText(QStringLiteral("3"));
    EXPECT_TRUE(f->stock->isEnabled());
    EXPECT_EQ(f->stock->value(), 0);
    f->guardar();
    ASSERT_TRUE(f->guardado);
  }
  v = *base->obtener_variante(variante_de(base.db(), pid));
  EXPECT_TRUE(v.bandera("controla_stock"));
  EXPECT_TRUE(v.bandera("alerta_stock"));
  EXPECT_EQ(v.entero("stock"), 0);
  EXPECT_EQ(v.entero("stock_minimo"), 3);
}

// The four blocks share one database and depend on their order: the product saved in the first is
// the one counted in the second, and the category refused in the second is created in the third.
TEST(FormularioProducto, Categorias) {
  pruebas::BaseTemporal base;
  {
    // La misma de la lista sin contar mayúsculas ni el espacio: sin preguntar, con su forma guardada.
    Silenciar s;
    FormularioProducto f(nullptr, base.db());
    f.nombre->setText(QStringLiteral("Cloro"));
    f.categoria->setEditText(QStringLiteral("insumos "));
    f.guardar();
    ASSERT_TRUE(f.guardado);
    EXPECT_TRUE(s.mensajes().empty());
    EXPECT_EQ(base->buscar_variantes().front().texto("categoria"), QStringLiteral("Insumos"));
  }
  {
    // Una nueva pregunta; "No" no guarda nada y deja lo capturado.
    Silenciar s;
    s.responder(false);
    FormularioProducto f(nullptr, base.db());
    f.nombre->setText(QStringLiteral("Gelatina"));
    f.categoria->setEditText(QStringLiteral("Gelatinas"));
    f.guardar();
    EXPECT_FALSE(f.guardado);
    ASSERT_EQ(s.mensajes().size(), 1u);
    EXPECT_EQ(s.mensajes()[0],
              (MensajeRegistrado{TIPO_PREGUNTA, "Categoría nueva",
                                 "«Gelatinas» no está en la lista.\n\n¿La agrego para los próximos productos?"}));
    // The only product is still the one from the first block, so refusing the category also
    // stopped the product from being saved.
    EXPECT_EQ(base->buscar_variantes().size(), 1u);
    EXPECT_FALSE(base->listar_categorias_propias().contains(QStringLiteral("Gelatinas")));
    EXPECT_EQ(f.nombre->text(), QStringLiteral("Gelatina"));
  }
  {
    // "Sí" la crea y el producto queda en ella.
    Silenciar s;
    s.responder(true);
    FormularioProducto f(nullptr, base.db());
    f.nombre->setText(QStringLiteral("Gelatina"));
    f.categoria->setEditText(QStringLiteral("Gelatinas"));
    f.guardar();
    ASSERT_TRUE(f.guardado);
    EXPECT_TRUE(base->listar_categorias_propias().contains(QStringLiteral("Gelatinas")));
  }
  {
    // El almacén rechaza una de 31 letras con su frase.
    Silenciar s;
    s.responder(true);
    FormularioProducto f(nullptr, base.db());
    f.nombre->setText(QStringLiteral("Otro"));
    f.categoria->setEditText(QString(31, QChar('x')));
    f.guardar();
    EXPECT_FALSE(f.guardado);
    // Looks at the last message because the question about the new category can come before the
    // error. The answer is yes, so the rejection comes from storing the category and not from the
    // user.
    EXPECT_EQ(s.mensajes().back().tipo, TIPO_ERROR);
    EXPECT_EQ(s.mensajes().back().titulo, QStringLiteral("No se pudo crear"));
  }
}

TEST(FormularioProducto, EditarConservaLoQueNoMuestra) {
  pruebas::BaseTemporal base;
  // The variant's price of 35 differs from the product's 20, the minimum of 10 is not among the
  // options offered, and size, flavour and type are filled in. A save that rebuilt the records
  // from the visible fields alone would lose some of these.
  const auto pid = producto(base.db(), QStringLiteral("Jabón"),
                            DatosVariante{.tamano = QStringLiteral("Chico"),
                                          .sabor = QStringLiteral("Fresa"),
                                          .stock = 7,
                                          .stock_minimo = 10,
                                          .precio_venta = 35.0},
                            20.0, QStringLiteral("Granel"));
  const auto vid = variante_de(base.db(), pid);
  auto f = ficha(base.db(), pid);
  // Se ve el precio con el que se vende (el de la variante) y el mínimo guardado fuera de las opciones.
  EXPECT_DOUBLE_EQ(f->precio_venta->value(), 35.0);
  EXPECT_EQ(f->stock_minimo->currentText(), QStringLiteral("10"));
  EXPECT_EQ(f->stock->value(), 7);

  // Mientras la ficha está abierta se venden 2 desde otra caja.
  auto otra = base.abrir_otra();
  // The database now has 7 − 2 = 5 pieces while the open form still shows 7. As the user does not
  // touch the stock field, the save must leave the stock alone; writing the 7 back would undo the
  // sale.
  otra->registrar_movimiento_inventario(vid, QStringLiteral("SALIDA"), 2, QStringLiteral("venta"));

  f->precio_venta->setValue(38.0);
  Silenciar s;
  f->guardar();
  ASSERT_TRUE(f->guardado) << (s.mensajes().empty() ? std::string() : s.mensajes().back().texto.toStdString());
  const auto v = *base->obtener_variante(vid);
  const auto p = *base->obtener_producto(pid);
  EXPECT_EQ(v.texto("tamano"), QStringLiteral("Chico"));
  EXPECT_EQ(v.texto("sabor"), QStringLiteral("Fresa"));
  EXPECT_EQ(v.entero("stock"), 5);  // la venta no se pierde
  EXPECT_EQ(v.entero("stock_minimo"), 10);
  EXPECT_DOUBLE_EQ(v.real("precio_venta"), 38.0);
  // The edited price belongs to the variant, which goes from 35 to 38. The product keeps its 20,
  // which applies to variants without a price of their own.
  EXPECT_DOUBLE_EQ(p.real("precio_venta"), 20.0);
  EXPECT_EQ(p.texto("tipo_producto"), QStringLiteral("Granel"));
  EXPECT_EQ(p.texto("clave_prod_serv"), QStringLiteral("01010101"));
  EXPECT_EQ(p.texto("clave_unidad"), QStringLiteral("H87"));
}

// The counterpart of the previous test: a stock figure the user did change is written as typed, 30
// in place of 7. The form is opened without permission over prices, so those must come out exactly
// as they were.
TEST(FormularioProducto, StockCambiadoSeEscribeYSinPermisoPreciosIntactos) {
  pruebas::BaseTemporal base;
  const auto pid =
      producto(base.db(), QStringLiteral("Gancho"), DatosVariante{.stock = 7, .stock_minimo = 2, .precio_costo = 4.5});
  const auto vid = variante_de(base.db(), pid);
  auto f = ficha(base.db(), pid, false);
  EXPECT_TRUE(f->precio_venta->isReadOnly());
  EXPECT_TRUE(f->precio_costo->isReadOnly());
  f->stock->setValue(30);
  Silenciar s;
  f->guardar();
  ASSERT_TRUE(f->guardado);
  const auto v = *base->obtener_variante(vid);
  EXPECT_EQ(v.entero("stock"), 30);
  EXPECT_DOUBLE_EQ(v.real("precio_costo"), 4.5);
  // The variant had no price and must still have none. Saving the 20 shown on the form would fix
  // it there, and a later change to the product's price would no longer reach this variant.
  EXPECT_TRUE(v.es_nulo("precio_venta"));
  EXPECT_DOUBLE_EQ(base->obtener_producto(pid)->real("precio_venta"), 20.0);
  EXPECT_DOUBLE_EQ(base->obtener_producto(pid)->real("precio_costo"), 10.0);
}

TEST(FormularioProducto, CodigoRepetidoAunDeUnoRetirado) {
  pruebas::BaseTemporal base;
  const auto viejo = producto(base.db(), QStringLiteral("Viejo"), DatosVariante{.codigo = QStringLiteral("750111")});
  const auto vid = variante_de(base.db(), viejo);
  // The movement gives the variant a history, so removing it retires the row instead of deleting
  // it, and its barcode stays taken.
  base->registrar_movimiento_inventario(vid, QStringLiteral("ENTRADA"), 1, QStringLiteral("x"));
  base->eliminar_variante(vid);  // con historial: queda retirada
  Silenciar s;
  FormularioProducto f(nullptr, base.db());
  f.nombre->setText(QStringLiteral("Nuevo"));
  f.categoria->setEditText(QStringLiteral("Insumos"));
  // The surrounding spaces must not hide the duplicate. The field also has to keep the text as
  // typed after the error, so the user can correct it.
  f.codigo->setText(QStringLiteral(" 750111 "));
  f.guardar();
  EXPECT_FALSE(f.guardado);
  ASSERT_FALSE(s.mensajes().empty());
  EXPECT_EQ(s.mensajes().back(),
            (MensajeRegistrado{TIPO_ERROR, "Error", "Ya existe un producto con ese código de barras."}));
  EXPECT_EQ(f.codigo->text(), QStringLiteral(" 750111 "));
}

// The same form is saved twice. Name is checked before category, so an empty form reports only the
// name, and filling it in brings up the next missing field.
TEST(FormularioProducto, FaltanDatos) {
  pruebas::BaseTemporal base;
  Silenciar s;
  FormularioProducto f(nullptr, base.db());
  f.guardar();
  EXPECT_EQ(s.mensajes().back(),
            (MensajeRegistrado{TIPO_ERROR, "Falta un dato", "El nombre del producto es obligatorio."}));
  f.nombre->setText(QStringLiteral("Algo"));
  f.guardar();
  EXPECT_EQ(s.mensajes().back(), (MensajeRegistrado{TIPO_ERROR, "Falta un dato", "La categoría es obligatoria."}));
  EXPECT_FALSE(f.guardado);
}

// ----- Página -----

struct PaginaInventario {
  // Members are destroyed in reverse order: first the model checkers, then the page, and the
  // database last. The page uses the database and the checkers use the page's models, so this
  // order of declaration must be kept.
  pruebas::BaseTemporal base;
  std::unique_ptr<TabInventario> tab;
  std::vector<pruebas::Probador> probadores;
  int cambios = 0;

  // Call it after inserting the test's products, because the page is read once here. The last
  // callback counts the changes the page reports and captures this object's address, so the struct
  // must stay where it was created.
  void abrir(bool agregar = true, bool eliminar = true) {
    tab = std::make_unique<TabInventario>(
        base.db(), [] { return std::optional<QString>(QStringLiteral("ana")); }, false, agregar, true, eliminar,
        [this] { ++cambios; });
    tab->refrescar();
    tab->resize(1300, 600);
    tab->show();
    probadores = pruebas::probar_modelos(*tab);
  }
  QStringList columna(int c) const {
    QStringList l;
    for (int r = 0; r < tab->modelo->rowCount(); ++r) l << tab->modelo->index(r, c).data().toString();
    return l;
  }
  // Looks the row up by name, so it works in any sort order. An invalid QVariant means the row has
  // no background of its own or the name is not listed.
  QVariant fondo(const QString& nombre) const {
    for (int r = 0; r < tab->modelo->rowCount(); ++r)
      if (tab->modelo->index(r, 1).data().toString() == nombre)
        return tab->modelo->index(r, 1).data(Qt::BackgroundRole);
    return {};
  }
  // Selects through the table, as a click would, so the footer and buttons react. The name has to
  // be among the rows already loaded.
  void elegir(const QString& nombre) { tab->tabla->selectRow(static_cast<int>(columna(1).indexOf(nombre))); }
};

TEST(TabInventario, BajosPrimeroYEnRojoAunOrdenados) {
  PaginaInventario p;
  producto(p.base.db(), QStringLiteral("Aroma"), DatosVariante{.stock = 20, .stock_minimo = 5});
  producto(p.base.db(), QStringLiteral("Zeta bajo"), DatosVariante{.stock = 3, .stock_minimo = 5});
  producto(p.base.db(), QStringLiteral("Bolsa"), DatosVariante{.stock = 0, .controla_stock = false});
  producto(p.base.db(), QStringLiteral("Cero"), DatosVariante{.stock = 0, .stock_minimo = 0, .alerta_stock = false});
  producto(p.base.db(), QStringLiteral("Uno"), DatosVariante{.stock = 1, .stock_minimo = 0, .alerta_stock = false});
  p.abrir();
  // "Zeta bajo" is low with 3 of 5, and "Cero" is low at 0 even with alerts omitted. "Bolsa" also
  // has 0 but does not count pieces, and "Uno" still has 1. The two low ones go first by name,
  // then the other three by name.
  EXPECT_EQ(p.columna(1), (QStringList{"Cero", "Zeta bajo", "Aroma", "Bolsa", "Uno"}));
  EXPECT_EQ(p.columna(7), (QStringList{"0", "3", "20", "—", "1"}));
  EXPECT_EQ(p.columna(8), (QStringList{"Omitir alertas", "5", "5", "Omitir stock", "Omitir alertas"}));
  // None of the variants has its own price, so the column falls back to the product's 20.
  EXPECT_EQ(p.columna(6), (QStringList{"20.00", "20.00", "20.00", "20.00", "20.00"}));

  p.tab->tabla->sortByColumn(1, Qt::AscendingOrder);
  EXPECT_EQ(p.columna(1), (QStringList{"Aroma", "Bolsa", "Cero", "Uno", "Zeta bajo"}));
  // The colour goes with the product and not with its position, so it must survive sorting by
  // another column.
  EXPECT_EQ(p.fondo(QStringLiteral("Zeta bajo")).value<QColor>(), QColor(FONDO_STOCK_BAJO));
  EXPECT_EQ(p.fondo(QStringLiteral("Cero")).value<QColor>(), QColor(FONDO_STOCK_BAJO));
  EXPECT_FALSE(p.fondo(QStringLiteral("Bolsa")).isValid());
  EXPECT_FALSE(p.fondo(QStringLiteral("Uno")).isValid());
  // El reporte va en el orden de la página, no en el de la columna elegida.
  InventarioDelFiltro reporte(p.base.db(), p.tab->busqueda->text());
  EXPECT_EQ(reporte.leer(0, 1).front().texto("nombre_producto"), QStringLiteral("Cero"));
}

TEST(TabInventario, PieBotonesYPermisos) {
  PaginaInventario p;
  producto(p.base.db(), QStringLiteral("Jabón"),
           DatosVariante{.tamano = QStringLiteral("Chico"), .stock = 12, .stock_minimo = 2});
  producto(p.base.db(), QStringLiteral("Bolsa"), DatosVariante{.controla_stock = false});
  p.abrir(false, false);
  // Without permission the buttons are not created at all, so their pointers are null and any code
  // that uses them has to check first.
  EXPECT_EQ(p.tab->boton_agregar, nullptr);
  EXPECT_EQ(p.tab->boton_eliminar, nullptr);
  EXPECT_EQ(p.tab->pie->text(), QStringLiteral("Elige un producto de la lista (doble clic para editarlo)."));
  // Adding pieces and editing need a chosen row, while exporting works on the list and stays
  // available without a selection.
  EXPECT_FALSE(p.tab->boton_cantidad->isEnabled());
  EXPECT_FALSE(p.tab->boton_editar->isEnabled());
  EXPECT_TRUE(p.tab->boton_exportar->isEnabled());
  p.elegir(QStringLiteral("Jabón"));
  EXPECT_EQ(p.tab->pie->text(), QStringLiteral("Jabón (Chico)  |  Stock actual: 12"));
  EXPECT_TRUE(p.tab->boton_cantidad->isEnabled());
  p.elegir(QStringLiteral("Bolsa"));
  EXPECT_EQ(p.tab->pie->text(), QStringLiteral("Bolsa  |  Stock actual: —"));
}

TEST(TabInventario, EntradaDePiezas) {
  PaginaInventario p;
  const auto pid = producto(p.base.db(), QStringLiteral("Cloro"), DatosVariante{.stock = 7, .stock_minimo = 2});
  const auto vid = variante_de(p.base.db(), pid);
  p.abrir();
  p.elegir(QStringLiteral("Cloro"));
  Silenciar s;
  // The function receives the dialog the page opens and its return value serves as the dialog's
  // result. The cast to a reference throws if the page opens another kind of dialog, so a wrong
  // one cannot go unnoticed.
  s.con_dialogo([](QDialog& d) {
    auto& e = dynamic_cast<DialogoAgregarStock&>(d);
    EXPECT_EQ(e.actual->text(), QStringLiteral("Stock actual: 7"));
    // The quantity starts at 1, so the preview reads 7 + 1 = 8 before anything is typed and 7 + 12
    // = 19 afterwards.
    EXPECT_EQ(e.queda->text(), QStringLiteral("Queda en: 8"));
    e.cantidad->setValue(12);
    EXPECT_EQ(e.queda->text(), QStringLiteral("Queda en: 19"));
    e.agregar();
    return e.result();
  });
  p.tab->agregar_cantidad();
  EXPECT_EQ(p.base->obtener_variante(vid)->entero("stock"), 19);
  // The entry must also leave a movement with the 12 pieces added, not the resulting 19, under the
  // user given by the page's first callback.
  const auto m = p.base->conn().consultar_uno(
      "SELECT tipo, cantidad, motivo, empleado_usuario FROM movimientos_inventario WHERE variante_id = ?", {vid});
  ASSERT_TRUE(m);
  EXPECT_EQ(m->texto("tipo"), QStringLiteral("ENTRADA"));
  EXPECT_EQ(m->entero("cantidad"), 12);
  EXPECT_EQ(m->texto("motivo"), QStringLiteral("Entrada de inventario"));
  EXPECT_EQ(m->texto("empleado_usuario"), QStringLiteral("ana"));
  EXPECT_EQ(p.columna(7), QStringList{"19"});
  EXPECT_EQ(p.cambios, 1);
}

TEST(TabInventario, ConfirmacionSoloAlEditarYRetirarLimpiaLaSeleccion) {
  PaginaInventario p;
  producto(p.base.db(), QStringLiteral("Cloro"), DatosVariante{.stock = 7, .stock_minimo = 2});
  p.abrir();
  p.elegir(QStringLiteral("Cloro"));
  {
    Silenciar s;
    // Answers no to the confirmation, so the edit is abandoned and the page must not report a
    // change.
    s.responder(false);
    s.con_dialogo([](QDialog& d) {
      auto& f = dynamic_cast<FormularioProducto&>(d);
      f.guardar();
      return f.result();
    });
    p.tab->editar();
    ASSERT_FALSE(s.mensajes().empty());
    EXPECT_EQ(s.mensajes().back(),
              (MensajeRegistrado{TIPO_PREGUNTA, "Confirmar", "¿Guardar los cambios del producto 'Cloro'?"}));
    EXPECT_EQ(p.cambios, 0);
  }
  {
    Silenciar s;
    // Adding asks nothing, unlike editing. With a category already on the list there is no other
    // question either, so the list of messages must stay empty.
    s.con_dialogo([](QDialog& d) {
      auto& f = dynamic_cast<FormularioProducto&>(d);
      f.nombre->setText(QStringLiteral("Pinzas"));
      f.categoria->setEditText(QStringLiteral("Insumos"));
      f.guardar();
      return f.result();
    });
    p.tab->agregar_producto();
    EXPECT_TRUE(s.mensajes().empty());
    EXPECT_EQ(p.cambios, 1);
  }
  p.elegir(QStringLiteral("Cloro"));
  Silenciar s;
  s.responder(true);
  p.tab->eliminar();
  EXPECT_EQ(s.mensajes().back(), (MensajeRegistrado{TIPO_PREGUNTA, "Confirmar", "¿Eliminar 'Cloro'?"}));
  EXPECT_EQ(p.columna(1), QStringList{"Pinzas"});
  // The removed product was the selected one. Its selection must not pass to the remaining row, or
  // the next click on delete would act on a product nobody chose.
  EXPECT_FALSE(p.tab->boton_editar->isEnabled());
  EXPECT_FALSE(p.tab->boton_eliminar->isEnabled());
  // One change from adding and one from deleting; the refused edit does not count.
  EXPECT_EQ(p.cambios, 2);
}

// ----- Muchas variantes, de a una página -----

class InventarioPorPaginas : public ::testing::Test {
 protected:
  // Enough for two full pages and part of a third. One product in 41 is inactive and never listed,
  // so the 37 extra rows have to outnumber those for the third page to exist.
  static constexpr int VARIANTES = 2 * ModeloPaginado::FILAS_POR_PAGINA + 37;
  pruebas::BaseTemporal base;

  void SetUp() override {
    Conexion& c = base->conn();
    const char* nombres[] = {"Jabón de lavanda", "JABON neutro", "Suavizante", "Piña aroma", "pina colada", "Ácido"};
    Escritura w(c);
    for (int i = 0; i < VARIANTES; ++i) {
      // Names repeat every six rows and categories every two, so each name always falls in the
      // same category: positions 0, 2 and 4 are "Insumos", and 1, 3 and 5 are "Detergentes". The
      // category search further down relies on this.
      c.ejecutar("INSERT INTO productos (nombre, categoria, precio_costo, precio_venta, activo) VALUES (?, ?, ?, ?, ?)",
                 {QString::fromUtf8(nombres[i % 6]), i % 2 ? QStringLiteral("Detergentes") : QStringLiteral("Insumos"),
                  1.0 + i % 17, 10.0 + i % 13, i % 41 == 0 ? 0 : 1});
      // last_insert_rowid() is the product inserted just above, so no other insert may come
      // between the two. Codes are padded to six digits and unique, such as 750000037 for row 37,
      // while stock repeats every 11 rows and so produces many ties.
      c.ejecutar(
          "INSERT INTO variantes (producto_id, codigo, tamano, stock, stock_minimo, controla_stock, activo) "
          "VALUES (last_insert_rowid(), ?, ?, ?, 4, ?, 1)",
          {QStringLiteral("750%1").arg(i, 6, 10, QChar('0')), i % 3 ? Valor(QStringLiteral("T%1").arg(i % 4)) : Valor(),
           i % 11, i % 7 ? 1 : 0});
    }
    w.confirmar();
  }

  // Lo que la página tenía antes de leer por páginas: todo, los bajos primero y luego por nombre.
  std::vector<std::int64_t> como_antes(const QString& texto) {
    std::vector<VarianteConProducto> v = base->buscar_variantes(texto);
    // Names repeat, so a stable sort is needed to keep the search's own order among equals.
    // Lowercasing does not remove accents: "jabon neutro" goes before "jabón de lavanda", and
    // "ácido" ends up after "suavizante".
    std::stable_sort(v.begin(), v.end(), [](const Fila& a, const Fila& b) {
      if (stock_bajo(a) != stock_bajo(b)) return stock_bajo(a);
      return a.texto("nombre_producto").toLower() < b.texto("nombre_producto").toLower();
    });
    std::vector<std::int64_t> r;
    for (const Fila& f : v) r.push_back(f.entero("id"));
    return r;
  }

  // The order is pasted into the query as it comes, so it must be a fixed text from the test's own
  // table. The filter keeps only active variants of active products, the ones the page lists.
  std::vector<std::int64_t> de_sql(const std::string& orden) {
    std::vector<std::int64_t> r;
    for (const Fila& f : base->conn().consultar("SELECT v.id FROM variantes v JOIN productos p ON p.id = v.producto_id "
                                                "WHERE v.activo = 1 AND p.activo = 1 ORDER BY " +
                                                orden))
      r.push_back(f.entero("id"));
    return r;
  }

  // Asks for pages as scrolling would until none is left, then returns the ids in the order of the
  // model. The count starts at 1 because refreshing or sorting has already loaded the first page.
  static std::vector<std::int64_t> leer_todas(TabInventario& t, int& paginas) {
    paginas = 1;
    while (t.modelo->canFetchMore({})) {
      t.modelo->fetchMore({});
      ++paginas;
    }
    std::vector<std::int64_t> r;
    for (const Fila& f : t.modelo->filas()) r.push_back(f.entero("id"));
    return r;
  }
};

TEST_F(InventarioPorPaginas, TraeDeAUnaPaginaEnElOrdenDeSiempreYOrdenaEnSqlSobreTodas) {
  TabInventario t(base.db());
  auto probadores = pruebas::probar_modelos(t);
  EXPECT_EQ(t.modelo->rowCount(), 0);  // nada se lee hasta que se ve
  t.refrescar();
  EXPECT_EQ(t.modelo->rowCount(), ModeloPaginado::FILAS_POR_PAGINA);
  int paginas = 0;
  EXPECT_EQ(leer_todas(t, paginas), como_antes(QString()));
  EXPECT_EQ(paginas, 3);

  struct Caso {
    int columna;
    Qt::SortOrder sentido;
    std::string orden;
  };
  // Stock and price repeat across many rows, so the id settles ties and changes direction with the
  // column. Without it, rows could be repeated or skipped between one page and the next. Sorting
  // only the loaded rows would also fail, since the expected order covers every row.
  for (const Caso& c : {
           Caso{7, Qt::AscendingOrder, "v.stock, v.id"},
           Caso{7, Qt::DescendingOrder, "v.stock DESC, v.id DESC"},
           Caso{0, Qt::AscendingOrder, "v.codigo, v.id"},
           Caso{6, Qt::DescendingOrder, "COALESCE(v.precio_venta, p.precio_venta) DESC, v.id DESC"},
       }) {
    t.tabla->sortByColumn(c.columna, c.sentido);
    EXPECT_EQ(leer_todas(t, paginas), de_sql(c.orden)) << c.orden;
  }
  // Ordenado por nombre, las bajas siguen en rojo donde queden.
  t.tabla->sortByColumn(1, Qt::AscendingOrder);
  for (int r = 0; r < t.modelo->rowCount(); ++r) {
    const Fila& f = *t.modelo->fila(r);
    EXPECT_EQ(t.modelo->index(r, 1).data(Qt::BackgroundRole).isValid(), stock_bajo(f)) << r;
  }
}

TEST_F(InventarioPorPaginas, BuscaEnSqlSinAcentosTrasLaPausaYVuelveAElegirLaMisma) {
  TabInventario t(base.db());
  auto probadores = pruebas::probar_modelos(t);
  t.refrescar();
  int paginas = 0;
  struct Caso {
    const char* texto;
    const char* debe_estar;
    const char* no_debe_estar;
  };
  // The searches ignore case and accents. "detergentes" matches no product name, only a category:
  // "Ácido" sits in an odd position and belongs to it, while "Suavizante" does not.
  for (const Caso& c : {
           Caso{"jabon", "JABON neutro", "Suavizante"}, Caso{"JABÓN", "Jabón de lavanda", "Ácido"},
           Caso{"acido", "Ácido", "Jabón de lavanda"}, Caso{"piña", "Piña aroma", "pina colada"},  // la ñ no es n
           Caso{"detergentes", "Ácido", "Suavizante"},                                             // categoría
       }) {
    t.busqueda->setText(QString::fromUtf8(c.texto));
    t.refrescar();
    // The expected ids come from the database's own search, so a mistake shared by both would go
    // unseen. The names checked below, one that must appear and one that must not, cover that
    // case.
    const std::vector<std::int64_t> esperadas = como_antes(QString::fromUtf8(c.texto));
    ASSERT_FALSE(esperadas.empty()) << c.texto;
    EXPECT_EQ(leer_todas(t, paginas), esperadas) << c.texto;
    QSet<QString> nombres;
    for (const Fila& f : t.modelo->filas()) nombres.insert(f.texto("nombre_producto"));
    EXPECT_TRUE(nombres.contains(QString::fromUtf8(c.debe_estar))) << c.texto;
    EXPECT_FALSE(nombres.contains(QString::fromUtf8(c.no_debe_estar))) << c.texto;
  }

  // El lector de códigos teclea de corrido: una sola búsqueda al final de la pausa.
  t.busqueda->clear();
  t.refrescar();
  // Copied rather than kept as a pointer, because the search replaces the rows of the model and
  // this one is needed afterwards.
  const Fila elegida = *t.modelo->fila(3);
  t.tabla->selectRow(3);
  QTest::keyClicks(t.busqueda, elegida.texto("codigo"));
  // Right after the last key the full page is still there, which shows that no search ran while
  // typing. The wait below then gives the pause time to end and the single match to arrive.
  EXPECT_EQ(t.modelo->rowCount(), ModeloPaginado::FILAS_POR_PAGINA);
  EXPECT_TRUE(pruebas::esperar([&] { return t.modelo->rowCount() == 1; }));
  // The chosen variant was in row 3 and is now the only one, in row 0. The selection has to be
  // restored by id, since the old row number no longer exists.
  EXPECT_EQ(t.fila_elegida()->entero("id"), elegida.entero("id"));
  EXPECT_TRUE(t.pie->text().startsWith(nombre_completo(elegida)));
}

}  // namespace
