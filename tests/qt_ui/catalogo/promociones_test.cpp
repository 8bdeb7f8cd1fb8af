// La página de promociones y el diálogo del cambio de precio, sin pantalla sobre una base temporal
// (el reloj fijo cae en martes 25 de agosto de 2026).

#include <gtest/gtest.h>

#include "soporte/qt/impresion_qt.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>

#include "nucleo/catalogo_comun.h"
#include "nucleo/database.h"
#include "qt_ui/caja/caja_qt.h"
#include "qt_ui/catalogo/promociones_qt.h"
#include "qt_ui/kit/dialogos_qt.h"
#include "qt_ui/kit/registro_paginas_qt.h"
#include "qt_ui/kit/tablas_qt.h"
#include "soporte/base_temporal.h"
#include "soporte/qt/modelos_qt.h"

using namespace bruvela;

namespace {

// Un producto con sus tamaños; devuelve el id del producto.
std::int64_t producto(Database& db, const QString& nombre, double precio, double costo, const QString& categoria,
                      const QStringList& tamanos = {QString()}) {
  // Price and cost go on the product, and the variants are left without their own. The default
  // size list holds one null string, so a call without sizes still creates one variant, with its
  // size unset.
  DatosProducto p;
  p.nombre = nombre;
  p.categoria = categoria;
  p.precio_venta = precio;
  p.precio_costo = costo;
  std::vector<DatosVariante> vs;
  for (const QString& t : tamanos) {
    DatosVariante v;
    if (!t.isEmpty()) v.tamano = t;
    // With stock control off, a test can sell these products without loading stock first.
    v.controla_stock = false;
    vs.push_back(v);
  }
  return db.agregar_producto_con_variantes(p, vs);
}

// Fixture that puts the page on a temporary database. Promotions added through base before abrir()
// show up in its first refresh; later changes made behind the page's back need tab->refrescar().
// The helpers drive the combos by their stored codes and read the table as the user sees it.
struct PaginaPromos {
  // Members are destroyed in reverse order, so the model testers go first, then the page, then the
  // database that the page was built on. Keep base declared before tab and tab before probadores.
  pruebas::BaseTemporal base;
  std::unique_ptr<TabPromociones> tab;
  std::vector<pruebas::Probador> probadores;
  // Counts how often the page called its change callback. Tests use it to tell a real creation or
  // removal from a rejected or cancelled one.
  int cambios = 0;

  // The callback captures this, so the fixture must stay where it is while the page lives. Passing
  // false for puede builds the page for a user who may not manage promotions.
  void abrir(bool puede = true) {
    tab = std::make_unique<TabPromociones>(
        base.db(), [] { return std::optional<QString>(QStringLiteral("ana")); }, false, puede, [this] { ++cambios; });
    tab->resize(1100, 700);
    tab->show();
    // The testers are attached before the refresh so that they watch the models while rows are
    // loaded, not just the finished result.
    probadores = pruebas::probar_modelos(*tab);
    tab->refrescar();
  }
  // Reads through the proxy, so r is the row in displayed order and not the position in the source
  // model.
  QStringList fila(int r) const {
    QStringList l;
    for (int c = 0; c < tab->proxy->columnCount(); ++c) l << tab->proxy->index(r, c).data().toString();
    return l;
  }
  int filas() const { return tab->proxy->rowCount(); }
  // findData returns -1 for an unknown code and setCurrentIndex(-1) clears the combo, so a
  // mistyped value shows up later as an empty currentData and not as an error here.
  void alcance(const QString& valor) { tab->alcance->setCurrentIndex(tab->alcance->findData(valor)); }
  void tipo(const QString& valor) { tab->tipo->setCurrentIndex(tab->tipo->findData(valor)); }
  // The price change stays in the list for every scope and is switched off through its item's
  // enabled flag, so the test has to look at the combo's model; finding the entry proves nothing.
  bool precio_elegible() const {
    auto* m = qobject_cast<QStandardItemModel*>(tab->tipo->model());
    return m->item(tab->tipo->findData(QStringLiteral("PRECIO_ESPECIAL")))->isEnabled();
  }
  // isVisibleTo also reports false when a container between the widget and the page is hidden, and
  // it does not depend on the page really being on screen.
  bool se_ve(QWidget* w) const { return w->isVisibleTo(tab.get()); }
};

TEST(TabPromociones, TextosDeCadaFilaYPie) {
  PaginaPromos p;
  const auto pastel = producto(p.base.db(), "Pastel tres leches", 350, 200, "Pasteles");
  const auto jabon = producto(p.base.db(), "Jabón Zote", 1250.5, 900, "Insumos");
  const auto sin_nombre = producto(p.base.db(), "Suavitel", 54, 30, "Insumos");
  p.base->agregar_promocion_producto(pastel, "2X1");
  p.base->agregar_promocion_dia({.alcance = "CATEGORIA",
                                 .alcance_categoria = QStringLiteral("Insumos"),
                                 .dias_semana = {{5, 4}},
                                 .dias_duracion = 7,
                                 .tipo = "3X2"});
  p.base->agregar_promocion_dia({.porcentaje = 15, .dias_duracion = 30});
  p.base->agregar_promocion_producto(jabon, "PRECIO_ESPECIAL", {.precio_especial = 1100.0});
  p.base->agregar_promocion_producto(sin_nombre, "PORCENTAJE_PRODUCTO", {.porcentaje = 20, .dias_semana = {{1}}});
  // Blanks the name stored in the promotion itself, which is what makes the table fall back to the
  // dash expected in row 3.
  p.base->conn().ejecutar("UPDATE promociones SET nombre_producto = '' WHERE producto_id = ?", {Valor(sin_nombre)});
  p.abrir();

  // An assertion that stops the test, because the checks below index rows 0 to 4. Rows do not
  // follow insertion order: the price change was added fourth and comes last, which matches the
  // alphabetical order of the type codes, 2X1, 3X2, PORCENTAJE_DIA, PORCENTAJE_PRODUCTO,
  // PRECIO_ESPECIAL.
  ASSERT_EQ(p.filas(), 5);
  EXPECT_EQ(p.fila(0), (QStringList{"2x1", "Pastel tres leches", "Todos los días", "Sin vencimiento"}));
  // Days count from Monday as 0, so {5, 4} is Saturday and Friday, and the text puts them in week
  // order. Seven days from 25 August give 1 September.
  EXPECT_EQ(p.fila(1), (QStringList{"3x2", "Categoría 'Insumos'", "Viernes y sábado", "2026-09-01"}));
  EXPECT_EQ(p.fila(2), (QStringList{"15% de descuento", "Todos los productos", "Todos los días", "2026-09-24"}));
  EXPECT_EQ(p.fila(3), (QStringList{"20% de descuento", "—", "Martes", "Sin vencimiento"}));
  EXPECT_EQ(p.fila(4),
            (QStringList{"Cambio de precio ($1,100.00)", "Jabón Zote", "Todos los días", "Sin vencimiento"}));
  // El de viernes y sábado no corre este martes.
  EXPECT_EQ(p.tab->pie->text(), QStringLiteral("5 promoción(es) · 4 corren hoy"));
}

// Moves the fixed clock forward and refreshes, to show that expiry and the weekday are judged
// again on each load. The footer's first number counts the promotions listed, the second those
// that run on the current day.
TEST(TabPromociones, LaVencidaSaleAlRecargarYElPieLoCuenta) {
  PaginaPromos p;
  const auto pastel = producto(p.base.db(), "Pastel tres leches", 350, 200, "Pasteles");
  p.base->agregar_promocion_producto(pastel, "2X1", {.dias_duracion = 3});
  p.base->agregar_promocion_dia({.porcentaje = 10, .dias_semana = {{4}}, .dias_duracion = 30});
  p.abrir();
  // Both are listed, but day 4 is Friday and the clock says Tuesday, so just the 2x1 runs.
  EXPECT_EQ(p.tab->pie->text(), QStringLiteral("2 promoción(es) · 1 corren hoy"));
  EXPECT_EQ(p.fila(0)[3], QStringLiteral("2026-08-28"));

  p.base.fijar_hora("2026-08-28 20:00:00");  // el último día todavía corre; el viernes también el 10 %
  p.tab->refrescar();
  EXPECT_EQ(p.tab->pie->text(), QStringLiteral("2 promoción(es) · 2 corren hoy"));
  // Saturday the 29th is one day past the 2x1's end date, so its row goes. The 10% is valid until
  // 24 September but limited to Fridays, hence one listed and none running.
  p.base.fijar_hora("2026-08-29 09:00:00");
  p.tab->refrescar();
  EXPECT_EQ(p.tab->pie->text(), QStringLiteral("1 promoción(es) · 0 corren hoy"));
  ASSERT_EQ(p.filas(), 1);
  EXPECT_EQ(p.fila(0)[0], QStringLiteral("10% de descuento"));

  // Sin ninguna, ambos en cero.
  p.base->eliminar_promocion(p.base->listar_promociones().front().entero("id"));
  p.tab->refrescar();
  EXPECT_EQ(p.tab->pie->text(), QStringLiteral("0 promoción(es) · 0 corren hoy"));
}

// Follows one page through a chain of scope and type changes. Each step starts from the state the
// previous one left, so reordering them changes what is being checked.
TEST(TabPromociones, AlcanceYTipoSeAcomodan) {
  PaginaPromos p;
  p.abrir();
  auto& t = *p.tab;
  // Arranque: un producto, 2x1, 10 %, sin vencimiento, ningún día.
  EXPECT_EQ(t.alcance->currentData().toString(), QStringLiteral("PRODUCTO"));
  EXPECT_EQ(t.tipo->currentText(), QStringLiteral("2x1"));
  EXPECT_EQ(t.porcentaje->currentText(), QStringLiteral("10%"));
  EXPECT_EQ(t.duracion->currentText(), QStringLiteral("Sin vencimiento"));
  EXPECT_EQ(t.categoria->currentText(), OPCIONES_CATEGORIA.first());
  for (QCheckBox* d : t.dias) EXPECT_FALSE(d->isChecked());
  QStringList abreviaturas;
  for (QCheckBox* d : t.dias) abreviaturas << d->text();
  // The position in dias is the day number that gets stored: dias[4] is Vie and is saved as 4.
  EXPECT_EQ(abreviaturas, (QStringList{"Lun", "Mar", "Mié", "Jue", "Vie", "Sáb", "Dom"}));
  EXPECT_EQ(abreviatura_dia(2).size(), 3);  // la é compuesta, un solo carácter
  EXPECT_TRUE(p.se_ve(t.buscar_producto));
  EXPECT_TRUE(p.se_ve(t.producto));
  EXPECT_FALSE(p.se_ve(t.categoria));
  EXPECT_FALSE(p.se_ve(t.porcentaje));
  EXPECT_TRUE(p.precio_elegible());
  EXPECT_EQ(t.ayuda_alcance->text(), TabPromociones::AYUDAS("PRODUCTO"));

  p.tipo("PORCENTAJE_PRODUCTO");
  EXPECT_TRUE(p.se_ve(t.porcentaje));
  p.tipo("PRECIO_ESPECIAL");
  EXPECT_FALSE(p.se_ve(t.porcentaje));

  // A una categoría: el cambio de precio no se puede y el tipo vuelve a 2x1.
  t.duracion->setCurrentIndex(2);
  t.dias[4]->setChecked(true);
  p.alcance("CATEGORIA");
  // The type was PRECIO_ESPECIAL when the scope changed. A price change needs one product's price
  // to start from, so it cannot stay selected for a category.
  EXPECT_EQ(t.tipo->currentData().toString(), QStringLiteral("2X1"));
  EXPECT_FALSE(p.precio_elegible());
  EXPECT_TRUE(p.se_ve(t.categoria));
  EXPECT_FALSE(p.se_ve(t.producto));
  EXPECT_FALSE(p.se_ve(t.buscar_producto));
  EXPECT_EQ(t.ayuda_alcance->text(), TabPromociones::AYUDAS("CATEGORIA"));
  // Duración y días no dependen del alcance.
  EXPECT_EQ(t.duracion->currentIndex(), 2);
  EXPECT_TRUE(t.dias[4]->isChecked());

  p.tipo("PORCENTAJE_PRODUCTO");
  EXPECT_TRUE(p.se_ve(t.porcentaje));
  p.alcance("TODOS");
  // A promotion for the whole business is a percentage, so the type selector is hidden while the
  // percentage box stays.
  EXPECT_FALSE(p.se_ve(t.tipo));
  EXPECT_TRUE(p.se_ve(t.porcentaje));
  EXPECT_FALSE(p.se_ve(t.categoria));
  p.alcance("PRODUCTO");
  EXPECT_EQ(t.tipo->currentData().toString(), QStringLiteral("PORCENTAJE_PRODUCTO"));
  EXPECT_TRUE(p.precio_elegible());
  EXPECT_TRUE(p.se_ve(t.tipo));
}

// Cambiar el alcance solo devuelve al 2x1 el cambio de precio; cualquier otro tipo se queda, y con
// él la caja del porcentaje.
TEST(TabPromociones, ElAlcanceSoloReiniciaElCambioDePrecio) {
  // One transition: select tipo under the scope desde, move to hacia, and expect the type queda.
  // porcentaje_visible is the expected visibility of the percentage box after the move.
  struct Caso {
    const char* tipo;
    const char* desde;
    const char* hacia;
    const char* queda;
    bool porcentaje_visible;
  };
  const Caso casos[] = {
      {"PORCENTAJE_PRODUCTO", "PRODUCTO", "CATEGORIA", "PORCENTAJE_PRODUCTO", true},
      {"PORCENTAJE_PRODUCTO", "CATEGORIA", "PRODUCTO", "PORCENTAJE_PRODUCTO", true},
      {"3X2", "PRODUCTO", "CATEGORIA", "3X2", false},
      {"3X2", "CATEGORIA", "PRODUCTO", "3X2", false},
      {"PORCENTAJE_PRODUCTO", "CATEGORIA", "TODOS", "PORCENTAJE_PRODUCTO", true},
      {"PRECIO_ESPECIAL", "PRODUCTO", "CATEGORIA", "2X1", false},
      {"PRECIO_ESPECIAL", "PRODUCTO", "TODOS", "2X1", true},
  };
  PaginaPromos p;
  p.abrir();
  // The cases share one page, so each begins by setting its own scope and then its type. That
  // order matters: setting the type first would let the scope change reset a price change before
  // the case starts.
  for (const Caso& c : casos) {
    SCOPED_TRACE(std::string(c.tipo) + " de " + c.desde + " a " + c.hacia);
    p.alcance(c.desde);
    p.tipo(c.tipo);
    // Confirms that the starting type was really selected; otherwise a failed selection could look
    // like a reset.
    ASSERT_EQ(p.tab->tipo->currentData().toString(), QString::fromLatin1(c.tipo));
    p.alcance(c.hacia);
    EXPECT_EQ(p.tab->tipo->currentData().toString(), QString::fromLatin1(c.queda));
    EXPECT_EQ(p.se_ve(p.tab->porcentaje), c.porcentaje_visible);
  }

  // Lo que se crea es lo que se ve: un porcentaje sobre la categoría, no un 2x1.
  p.alcance("PRODUCTO");
  p.tipo("PORCENTAJE_PRODUCTO");
  p.tab->porcentaje->setCurrentIndex(p.tab->porcentaje->findData(20));
  p.alcance("CATEGORIA");
  p.tab->crear();
  const auto promos = p.base->listar_promociones();
  ASSERT_EQ(promos.size(), 1u);
  // The selector's PORCENTAJE_PRODUCTO is stored as PORCENTAJE_DIA when the scope is a category,
  // so the code in the combo and the one in the table differ here.
  EXPECT_EQ(promos.front().texto("tipo"), QStringLiteral("PORCENTAJE_DIA"));
  EXPECT_EQ(promos.front().real("porcentaje"), 20.0);
  EXPECT_EQ(promos.front().texto("alcance"), QStringLiteral("CATEGORIA"));
}

TEST(TabPromociones, BuscarProductoLoMuestraUnaVez) {
  PaginaPromos p;
  producto(p.base.db(), "Pastel tres leches", 350, 200, "Pasteles", {"Chico", "Mediano", "Grande"});
  producto(p.base.db(), "Tres gotas", 20, 10, "Insumos");
  p.abrir();
  // The match ignores case and works on any part of the name, so both products are found. The
  // three sizes of the cake must collapse into a single entry.
  p.tab->buscar_producto->setText(QStringLiteral("tres"));
  QStringList vistos;
  for (int i = 0; i < p.tab->producto->count(); ++i) vistos << p.tab->producto->itemText(i);
  EXPECT_EQ(vistos.size(), 2);
  EXPECT_EQ(vistos.count(QStringLiteral("Pastel tres leches")), 1);
  // The first match is selected by itself, which is why other tests can call crear() right after
  // typing a search.
  EXPECT_EQ(p.tab->producto->currentIndex(), 0);
  // A search made of spaces counts as empty and clears the list; it does not match names that
  // contain a space.
  p.tab->buscar_producto->setText(QStringLiteral("   "));
  EXPECT_EQ(p.tab->producto->count(), 0);
}

// Runs several creations on the same page and database, so the row counts and cambios accumulate:
// 1, still 1 after the rejection, then 2 and 3.
TEST(TabPromociones, CrearCadaAlcanceYLosRechazos) {
  PaginaPromos p;
  const auto pastel = producto(p.base.db(), "Pastel tres leches", 350, 200, "Pasteles");
  p.abrir();
  // Captures the messages the page would show, so that no modal box stops the test and the exact
  // wording can be compared.
  Silenciar s;

  // Sin producto elegido: aviso y nada se crea.
  p.tab->crear();
  EXPECT_EQ(s.mensajes().back(), (MensajeRegistrado{TIPO_INFO, "Aviso", "Busca y elige un producto primero."}));
  EXPECT_EQ(p.filas(), 0);

  p.tab->buscar_producto->setText(QStringLiteral("tres leches"));
  p.tab->dias[4]->setChecked(true);
  p.tab->dias[5]->setChecked(true);
  // The duration combo carries days as its data: 30 days from 25 August give the 2026-09-24
  // expected below.
  p.tab->duracion->setCurrentIndex(p.tab->duracion->findData(30));
  p.tab->crear();
  ASSERT_EQ(p.filas(), 1);
  EXPECT_EQ(p.fila(0), (QStringList{"2x1", "Pastel tres leches", "Viernes y sábado", "2026-09-24"}));
  EXPECT_EQ(p.cambios, 1);
  const Fila creada = p.base->listar_promociones().front();
  EXPECT_EQ(creada.entero("producto_id"), pastel);
  EXPECT_EQ(creada.texto("dias_semana"), QStringLiteral("4,5"));

  // Otra el mismo viernes: el almacén la rechaza con su oración y la caja se queda como estaba.
  p.tipo("PORCENTAJE_PRODUCTO");
  // Leaves Friday alone ticked. Sharing a single day with the existing Friday and Saturday
  // promotion is enough for the rejection, even though the type is different.
  p.tab->dias[5]->setChecked(false);
  p.tab->crear();
  EXPECT_EQ(s.mensajes().back(), (MensajeRegistrado{TIPO_ERROR, "No se pudo crear",
                                                    "Ese producto ya tiene una promoción activa esos días."}));
  EXPECT_EQ(p.filas(), 1);
  // A rejected creation must not fire the change callback.
  EXPECT_EQ(p.cambios, 1);
  EXPECT_EQ(p.tab->tipo->currentData().toString(), QStringLiteral("PORCENTAJE_PRODUCTO"));
  EXPECT_EQ(p.tab->producto->currentText(), QStringLiteral("Pastel tres leches"));
  EXPECT_TRUE(p.tab->dias[4]->isChecked());

  // Todo el negocio: un porcentaje del día sobre todos.
  p.alcance("TODOS");
  p.tab->porcentaje->setCurrentIndex(p.tab->porcentaje->findData(25));
  // With no day ticked the promotion applies every day, so this one runs on the fixed Tuesday.
  for (QCheckBox* d : p.tab->dias) d->setChecked(false);
  // "Sin vencimiento" vale también para las del día: no lleva fecha de fin.
  p.tab->duracion->setCurrentIndex(0);
  p.tab->crear();
  // The product already has its own promotion, and that does not block one for the whole business.
  ASSERT_EQ(p.filas(), 2);
  const Fila todos = p.base->listar_promociones().back();
  EXPECT_TRUE(todos.es_nulo("fecha_fin"));
  EXPECT_EQ(todos.texto("tipo"), QStringLiteral("PORCENTAJE_DIA"));
  EXPECT_EQ(todos.texto("alcance"), QStringLiteral("TODOS"));
  EXPECT_EQ(todos.real("porcentaje"), 25.0);
  EXPECT_TRUE(todos.es_nulo("producto_id"));

  // Una categoría, con la categoría elegida conservada tras crear.
  p.alcance("CATEGORIA");
  p.tab->categoria->setCurrentIndex(p.tab->categoria->findData(QStringLiteral("Insumos")));
  p.tipo("3X2");
  p.tab->crear();
  ASSERT_EQ(p.filas(), 3);
  EXPECT_EQ(p.tab->categoria->currentText(), QStringLiteral("Insumos"));
  // Looks for the row by its contents, because the list order does not follow creation. The
  // percentage was set to 25 in an earlier step, and a 3x2 must still be stored with it null.
  bool hay = false;
  for (const Fila& f : p.base->listar_promociones())
    hay |= f.texto("tipo") == "3X2" && f.texto("alcance_categoria") == "Insumos" && f.es_nulo("porcentaje");
  EXPECT_TRUE(hay);
  EXPECT_EQ(p.cambios, 3);
  // The product's 2x1 runs on Friday and Saturday, so on Tuesday it is listed but not counted as
  // running.
  EXPECT_EQ(p.tab->pie->text(), QStringLiteral("3 promoción(es) · 2 corren hoy"));
}

TEST(TabPromociones, CambioDePrecioConLosPreciosDelProducto) {
  PaginaPromos p;
  DatosProducto d;
  d.nombre = QStringLiteral("Pastel tres leches");
  d.precio_venta = 100.0;
  d.precio_costo = 60.0;
  DatosVariante grande;
  grande.tamano = QStringLiteral("Grande");
  grande.precio_venta = 180.0;  // el precio propio de un tamaño no es el del producto
  grande.precio_costo = 110.0;
  grande.controla_stock = false;
  const auto pastel = p.base->agregar_producto_con_variantes(d, {grande});
  p.abrir();
  // The word appears in the size and not in the product name, so this also shows that a search by
  // size leads to its product.
  p.tab->buscar_producto->setText(QStringLiteral("Grande"));
  p.tipo("PRECIO_ESPECIAL");

  Silenciar s;
  // Cancelling the price dialog must leave no promotion behind.
  s.con_dialogo([](QDialog&) { return int(QDialog::Rejected); });
  p.tab->crear();
  EXPECT_EQ(p.filas(), 0);

  double visto = -1;
  // This handler acts in place of the user. The cast to a reference throws if the page opens some
  // other kind of dialog, so a wrong dialog cannot pass unnoticed.
  s.con_dialogo([&](QDialog& dl) {
    auto& c = dynamic_cast<DialogoCambioDePrecio&>(dl);
    // Read before it is overwritten, to capture the price the dialog proposes: the product's 100,
    // not the 180 of the Grande size.
    visto = c.precio_nuevo->value();
    c.precio_nuevo->setValue(80.0);
    c.usar();
    return dl.result();
  });
  p.tab->crear();
  EXPECT_EQ(visto, 100.0);
  ASSERT_EQ(p.filas(), 1);
  EXPECT_EQ(p.fila(0)[0], QStringLiteral("Cambio de precio ($80.00)"));
  EXPECT_EQ(p.base->listar_promociones().front().real("precio_especial"), 80.0);

  // El producto se borra después de buscarlo: se dice, sin abrir el diálogo.
  p.base->eliminar_promocion(p.base->listar_promociones().front().entero("id"));
  p.base->eliminar_producto(pastel);
  // The handler above is still installed and would accept a dialog, so comparing the count before
  // and after is what proves that none was opened.
  const auto dialogos = s.dialogos().size();
  p.tab->crear();
  EXPECT_EQ(s.mensajes().back(), (MensajeRegistrado{TIPO_ERROR, "No se encontró", "Ese producto ya no está."}));
  EXPECT_EQ(s.dialogos().size(), dialogos);
}

TEST(DialogoCambioDePrecio, AvisoSegunElPrecioNuevo) {
  struct Caso {
    // An empty cost means it is not known, and then the warning about selling below cost cannot
    // appear.
    std::optional<double> costo;
    double nuevo;
    const char* aviso;
  };
  // All cases start from a current price of 100. The cost check comes before the comparison with
  // that price: with cost 150 and new price 120 the text speaks of losing 30.00, not of being
  // dearer. Equal to the cost, as in 60 against 60, is not below it.
  const Caso casos[] = {
      {60.0, 50.0, "⚠ Queda por DEBAJO del costo ($60.00): cada uno que vendas pierde $10.00."},
      {60.0, 59.99, "⚠ Queda por DEBAJO del costo ($60.00): cada uno que vendas pierde $0.01."},
      {60.0, 60.0, "Baja $40.00 por pieza."},
      {60.0, 120.0, "⚠ Es MÁS CARO que el precio de ahora. Se va a cobrar así mientras corra la promoción."},
      {60.0, 100.0, "Es el mismo precio de ahora: no cambiaría nada."},
      {60.0, 80.0, "Baja $20.00 por pieza."},
      {60.0, 0.0, "Baja $100.00 por pieza."},  // cero no es "debajo del costo": se rechaza al usarlo
      {std::nullopt, 50.0, "Baja $50.00 por pieza."},
      {150.0, 120.0, "⚠ Queda por DEBAJO del costo ($150.00): cada uno que vendas pierde $30.00."},
  };
  for (const Caso& c : casos) {
    DialogoCambioDePrecio d(nullptr, QStringLiteral("Pastel"), 100.0, c.costo);
    d.precio_nuevo->setValue(c.nuevo);
    EXPECT_EQ(d.aviso->text(), QString::fromUtf8(c.aviso)) << c.nuevo;
  }
  // Al abrir ya dice algo, y el precio vacío cuenta como cero.
  DialogoCambioDePrecio d(nullptr, QStringLiteral("Pastel"), std::nullopt);
  // Without a current price the dialog starts at zero and compares against zero, which is why it
  // reports the same price.
  EXPECT_EQ(d.precio_nuevo->value(), 0.0);
  EXPECT_EQ(d.aviso->text(), QStringLiteral("Es el mismo precio de ahora: no cambiaría nada."));
  Silenciar s;
  // Zero is refused with a notice and the dialog is not closed, so resultado stays empty and
  // result() keeps its initial 0 until a valid price is used.
  d.usar();
  EXPECT_EQ(s.mensajes(), (std::vector<MensajeRegistrado>{{TIPO_INFO, "Aviso", "Escribe el precio nuevo."}}));
  EXPECT_FALSE(d.resultado);
  EXPECT_EQ(d.result(), 0);
  d.precio_nuevo->setValue(1250.5);
  d.usar();
  EXPECT_EQ(d.resultado, 1250.5);
  EXPECT_EQ(d.result(), int(QDialog::Accepted));
}

TEST(TabPromociones, QuitarPreguntaYBorra) {
  PaginaPromos p;
  p.base->agregar_promocion_dia(
      {.alcance = "CATEGORIA", .alcance_categoria = QStringLiteral("Insumos"), .dias_duracion = 3, .tipo = "2X1"});
  p.abrir();
  EXPECT_FALSE(p.tab->boton_quitar->isEnabled());
  Silenciar s;
  // With no row selected it returns before asking, so not even the confirmation question is
  // recorded.
  p.tab->quitar();  // sin elegir: nada
  EXPECT_TRUE(s.mensajes().empty());

  p.tab->tabla->selectRow(0);
  EXPECT_TRUE(p.tab->boton_quitar->isEnabled());
  // Answers no to the next question. The row and its selection must both survive, so the user can
  // try again at once.
  s.responder(false);
  p.tab->quitar();
  EXPECT_EQ(s.mensajes().back(), (MensajeRegistrado{TIPO_PREGUNTA, "Confirmar",
                                                    "¿Quitar esta promoción?\n\n2x1 — Categoría 'Insumos'\n\n"
                                                    "Las ventas que ya se cobraron con ella no cambian."}));
  EXPECT_EQ(p.filas(), 1);
  EXPECT_TRUE(p.tab->promo_elegida().has_value());

  s.responder(true);
  p.tab->quitar();
  EXPECT_EQ(p.filas(), 0);
  // Just the confirmed removal reaches the callback; the earlier no left the counter at zero.
  EXPECT_EQ(p.cambios, 1);
  EXPECT_FALSE(p.tab->boton_quitar->isEnabled());
  EXPECT_FALSE(p.tab->promo_elegida().has_value());
  EXPECT_EQ(pruebas::contar_filas(p.base.db(), "auditoria") > 0, true);
}

TEST(TabPromociones, SinPermisoSoloLaTablaYElPie) {
  PaginaPromos p;
  p.base->agregar_promocion_dia({.porcentaje = 10, .dias_duracion = 7});
  p.abrir(false);
  // Without the permission these controls are never built, so their pointers are null and not
  // merely disabled widgets.
  EXPECT_EQ(p.tab->caja_nueva, nullptr);
  EXPECT_EQ(p.tab->boton_quitar, nullptr);
  // Fails once for each button found and prints its text, so a new button that leaks into the
  // read-only view is named in the report.
  for (QPushButton* b : p.tab->findChildren<QPushButton*>()) ADD_FAILURE() << b->text().toStdString();
  EXPECT_EQ(p.filas(), 1);
  EXPECT_EQ(p.tab->pie->text(), QStringLiteral("1 promoción(es) · 1 corren hoy"));
}

TEST(TabPromociones, ElRielLaDaATodosYElPermisoDecideLaCaja) {
  const EntradaPagina* e = pagina_registrada(QStringLiteral("promociones"));
  ASSERT_NE(e, nullptr);
  ASSERT_TRUE(e->fabrica);
  EXPECT_EQ(e->etiqueta, QStringLiteral("🏷 Promociones"));
  EXPECT_EQ(e->grupo, QStringLiteral("cobros"));
  EXPECT_EQ(e->orden, 30);
  // The registry entry asks for no permission, so the page is offered to everyone. The permission
  // is applied later, when the factory builds the page from the context.
  EXPECT_FALSE(e->permiso.has_value());

  pruebas::BaseTemporal base;
  int contadores = 0;
  ContextoPagina cajero{.db = base.db(),
                        .empleado_getter = [] { return QStringLiteral("caja1"); },
                        .permisos = {{QStringLiteral("gestionar_promociones"), false}},
                        .al_cambiar_catalogo = {},
                        .actualizar_contadores = [&] { ++contadores; },
                        .pintar_turno = {}};
  // The factory hands back a raw pointer, so the test takes ownership. base is declared earlier
  // and therefore outlives both pages.
  std::unique_ptr<QWidget> w(e->fabrica(cajero));
  auto* sin = dynamic_cast<TabPromociones*>(w.get());
  ASSERT_NE(sin, nullptr);
  EXPECT_EQ(sin->caja_nueva, nullptr);

  cajero.permisos[QStringLiteral("gestionar_promociones")] = true;
  std::unique_ptr<QWidget> w2(e->fabrica(cajero));
  auto* con = dynamic_cast<TabPromociones*>(w2.get());
  ASSERT_NE(con->caja_nueva, nullptr);
  // This scope needs no product, so crear() can go ahead without a search.
  con->alcance->setCurrentIndex(con->alcance->findData(QStringLiteral("TODOS")));
  con->duracion->setCurrentIndex(1);
  Silenciar s;
  con->crear();
  EXPECT_EQ(contadores, 1);  // la barra de arriba vuelve a contar
  // El usuario que actuó queda en la auditoría.
  bool anotado = false;
  // The log may hold other entries, so it is scanned for one that has both the action and the user
  // supplied by the context's getter.
  for (const Fila& a : base->listar_auditoria())
    anotado |= a.texto("accion") == "AGREGAR_PROMOCION" && a.texto("empleado_usuario") == "caja1";
  EXPECT_TRUE(anotado);
}

TEST(TabPromociones, SiNoSePuedenLeerLaTablaQuedaVaciaYSeAvisa) {
  PaginaPromos p;
  p.base->agregar_promocion_dia({.porcentaje = 10, .dias_duracion = 7});
  p.abrir();
  p.tab->tabla->selectRow(0);
  ASSERT_EQ(p.filas(), 1);
  // Dropping the table through a second connection makes the page's next read fail while its own
  // connection stays open.
  p.base.abrir_otra()->conn().ejecutar_guion("DROP TABLE promociones;");
  EXPECT_THROW(p.tab->refrescar(), std::runtime_error);  // la ventana lo muestra y lo anota
  // The error still leaves refrescar(), but the old row must already be gone, so the user does not
  // keep seeing promotions that could not be read again. The selection goes with it, which
  // disables the remove button.
  EXPECT_EQ(p.filas(), 0);
  EXPECT_EQ(p.tab->pie->text(), QStringLiteral("0 promoción(es) · 0 corren hoy"));
  EXPECT_FALSE(p.tab->boton_quitar->isEnabled());
}

// Lo que la página crea es lo que la caja cobra.
TEST(TabPromociones, ElDosPorUnoCreadoAquiLoCobraLaCaja) {
  PaginaPromos p;
  const auto pid = producto(p.base.db(), "Ariel 1 kg", 45.25, 30, "Insumos");
  // The product was created without sizes, so the first variant is its only one.
  const auto vid = p.base->listar_variantes_producto(pid).front().entero("id");
  p.abrir();
  Silenciar s;
  p.tab->buscar_producto->setText(QStringLiteral("Ariel"));
  // The page's starting values are enough here: 2x1, no expiry and no day ticked, which means
  // every day.
  p.tab->crear();
  ASSERT_EQ(p.filas(), 1);

  p.base->abrir_turno(QStringLiteral("cajero"), 500.0);
  TabVentas caja(p.base.db(), [] { return std::optional<QString>(QStringLiteral("cajero")); });
  std::optional<VentaConDetalle> ticket;
  // Stands in for the payment dialog: it records the sale directly as cash with 500 paid and
  // returns the sale's id, so finalizar_venta() can go on without a window.
  caja.puertas.cobrar = [](QWidget*, Database& db, const std::vector<RenglonCarrito>& carrito,
                           const TabVentas::ObtenerEmpleado& quien) -> std::optional<std::int64_t> {
    return db.registrar_venta(carrito, QStringLiteral("Efectivo"), QStringLiteral("Cliente Mostrador"), 500.0, quien());
  };
  // Keeps the finished sale in place of showing the ticket, so that its stored amounts can be
  // checked.
  caja.puertas.ver_ticket = [&](QWidget*, Database&, const VentaConDetalle& v) { ticket = v; };
  for (int i = 0; i < 3; ++i) caja.agregar_variante(*p.base->obtener_variante(vid));
  // Three units under 2x1 are charged as two: 2 × 45.25 = 90.50, and the total rounds up to 91.00.
  EXPECT_EQ(caja.findChild<QLabel*>(QStringLiteral("total"))->text(), QStringLiteral("TOTAL: $91.00"));  // 90.50
  caja.finalizar_venta();
  ASSERT_TRUE(ticket);
  EXPECT_EQ(ticket->venta.real("total"), 91.0);
  // The three additions end up as one line of the sale. Its subtotal keeps the exact 90.50, so the
  // rounding belongs to the total and not to the line.
  ASSERT_EQ(ticket->detalle.size(), 1u);
  EXPECT_DOUBLE_EQ(ticket->detalle[0].real("subtotal"), 90.5);
}

}  // namespace
