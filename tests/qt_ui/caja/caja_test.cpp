// La página de la caja manejada sin pantalla sobre una base temporal: buscar y escanear, el carrito
// con sus botones, servicios pesados en la báscula, ventas en espera, el cobro y las puertas al turno.

#include <gtest/gtest.h>

#include "soporte/qt/impresion_qt.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <string_view>

#include <sqlite3.h>

#include "nucleo/database.h"
#include "qt_ui/caja/caja_qt.h"
#include "qt_ui/kit/dialogos_qt.h"
#include "qt_ui/kit/pantalla_qt.h"
#include "servicio_bascula_prueba.h"
#include "soporte/base_temporal.h"
#include "soporte/esperar.h"
#include "soporte/qt/modelos_qt.h"

using namespace bruvela;
using pruebas::boton_con_texto;

namespace {

// These tests work TabVentas through its own widgets, found by object name or button text, over a
// temporary database, and compare tables, labels and cart afterwards. Silenciar must be in place
// before an action that opens a modal window: it records messages, answers questions and hands
// dialogs to the function given to con_dialogo. Payment, tickets, returns and shifts pass through
// puertas, which a test fills before pressing the button. Setting the search text searches at
// once, while typed keys wait for a pause. This helper creates a product with a single variant and
// returns the variant's id, not the product's.
std::int64_t producto(Database& db, const QString& nombre, double precio, std::optional<long long> stock,
                      const QString& codigo, std::optional<QString> categoria = std::nullopt,
                      std::optional<QString> tamano = std::nullopt) {
  DatosProducto p;
  p.nombre = nombre;
  p.categoria = categoria;
  p.precio_venta = precio;
  p.precio_costo = precio / 2;
  DatosVariante v;
  v.codigo = codigo;
  v.tamano = tamano;
  // No stock value means stock is not controlled, which the table shows as "—". A value of 0 is
  // different: stock is controlled and there is none, so the sale is refused.
  v.controla_stock = stock.has_value();
  v.stock = stock.value_or(0);
  const auto pid = db.agregar_producto_con_variantes(p, {v});
  // The product has just been created with one variant, so the first in the list is the right one.
  return db.listar_variantes_producto(pid).front().entero("id");
}

// Una caja sobre un catálogo chico: Ariel (código 1234) va antes que Suavitel (código 123) por nombre.
struct Caja {
  // Declared first so that it is destroyed last: the page keeps working on this database until its
  // own destructor ends.
  pruebas::BaseTemporal base;
  std::int64_t ariel, suavitel, bolsa;
  std::unique_ptr<TabVentas> pagina;
  // This and the other widget pointers belong to the page. A test that replaces pagina has to look
  // up again the ones it uses.
  QLineEdit* busqueda;
  QTableView* resultados;
  QTableView* carrito;
  QLabel* total;
  std::vector<pruebas::Probador> probadores;  // los modelos de búsqueda y carrito, revisados en cada cambio

  Caja() {
    ariel = producto(base.db(), QStringLiteral("Ariel"), 45.25, 10, "1234", QStringLiteral("Detergentes"));
    suavitel = producto(base.db(), QStringLiteral("Suavitel"), 54.25, 2, "123", QStringLiteral("Suavizantes"),
                        QStringLiteral("1 L"));
    bolsa = producto(base.db(), QStringLiteral("Bolsa"), 1.0, std::nullopt, "999001");
    pagina = std::make_unique<TabVentas>(base.db(), [] { return std::optional<QString>(QStringLiteral("cajero")); });
    pagina->resize(1200, 800);
    pagina->show();
    pagina->activateWindow();
    // The focus checks need an active window, since hasFocus() is false otherwise. EXPECT is used
    // because the ASSERT macros return from the function, which a constructor does not allow.
    EXPECT_TRUE(QTest::qWaitForWindowActive(pagina.get()));
    busqueda = pagina->findChild<QLineEdit*>(QStringLiteral("busqueda"));
    resultados = pagina->findChild<QTableView*>(QStringLiteral("resultados"));
    carrito = pagina->findChild<QTableView*>(QStringLiteral("carrito"));
    total = pagina->findChild<QLabel*>(QStringLiteral("total"));
    probadores = pruebas::probar_modelos(*pagina);
  }

  // The optional is dereferenced directly, so the id has to exist; do not call this for a variant
  // that was deleted.
  Fila variante(std::int64_t id) { return *base->obtener_variante(id); }
  // The text has to be the one on display at that moment, counter included, as in "📋 En espera
  // (1)". When the button is missing, ASSERT leaves only this helper and the test goes on, already
  // marked as failed.
  void pulsar(const QString& texto) {
    auto* b = boton_con_texto<QPushButton>(*pagina, texto);
    ASSERT_TRUE(b) << texto.toStdString();
    b->click();
  }
  // setText replaces whatever was there and searches immediately, so this covers a finished code
  // plus Enter. The tests about typing speed or selected text send real keys instead.
  void escanear(const QString& codigo) {
    busqueda->setText(codigo);
    QTest::keyClick(busqueda, Qt::Key_Return);
  }
  // La fila que se ve en la tabla (con el orden que tenga), columna por columna.
  static QStringList fila(QTableView* t, int r) {
    QStringList l;
    for (int c = 0; c < t->model()->columnCount(); ++c) l << t->model()->index(r, c).data().toString();
    return l;
  }
  // Gives the row in the view, which under sorting is not the index in carrito().renglones(), or
  // -1 when nothing is selected.
  int elegida() const {
    const auto s = carrito->selectionModel()->selectedRows();
    return s.isEmpty() ? -1 : s.first().row();
  }
};

TEST(TabVentas, BuscarListaYAvisaCuandoNoHayNada) {
  Caja c;
  // Seventeen more products on top of the three in Caja make twenty, enough to exceed the limit of
  // 15 rows.
  for (int i = 0; i < 17; ++i)
    producto(c.base.db(), QStringLiteral("Gancho %1").arg(i, 2, 10, QLatin1Char('0')), 2.0, std::nullopt,
             QStringLiteral("G%1").arg(i));
  auto* aviso = c.pagina->findChild<QLabel*>(QStringLiteral("aviso_busqueda"));
  EXPECT_EQ(c.resultados->model()->rowCount(), 0);  // al abrir, sin texto, nada

  c.busqueda->setText(QStringLiteral("   "));  // solo espacios: todo el catálogo, hasta 15
  EXPECT_EQ(c.resultados->model()->rowCount(), 15);
  EXPECT_FALSE(aviso->isVisible());
  // The extra parentheses keep the preprocessor from splitting the braced list at its commas.
  EXPECT_EQ(Caja::fila(c.resultados, 0), (QStringList{"Ariel", "Detergentes", "$45.25", "10"}));
  // Bolsa has neither category nor controlled stock, and both gaps show as a dash, not as an empty
  // cell or a zero.
  EXPECT_EQ(Caja::fila(c.resultados, 1), (QStringList{"Bolsa", "—", "$1.00", "—"}));

  c.busqueda->setText(QStringLiteral("suav"));
  EXPECT_EQ(Caja::fila(c.resultados, 0), (QStringList{"Suavitel (1 L)", "Suavizantes", "$54.25", "2"}));

  // The spaces around the text are dropped before searching, which is why the notice quotes «7501»
  // without them.
  c.busqueda->setText(QStringLiteral(" 7501 "));
  EXPECT_EQ(c.resultados->model()->rowCount(), 0);
  EXPECT_TRUE(aviso->isVisible());
  EXPECT_EQ(aviso->text(), QStringLiteral("Nada con «7501». Si lo escaneaste, ese código todavía no está dado de alta "
                                          "en ningún producto: se le pone al editarlo en el catálogo."));
  // An empty box means no search, so there is nothing to warn about. Only spaces, as above, does
  // count as a search.
  c.busqueda->clear();
  EXPECT_FALSE(aviso->isVisible());
}

TEST(TabVentas, EscanearAgregaLaVarianteDelCodigoExacto) {
  Caja c;
  // 123 is also part of 1234, so both products match and the name order puts the wrong one first.
  c.busqueda->setText(QStringLiteral("123"));
  ASSERT_EQ(c.resultados->model()->rowCount(), 2);
  EXPECT_EQ(Caja::fila(c.resultados, 0)[0], QStringLiteral("Ariel"));  // 1234 sale primero...

  Silenciar s;
  // Focus is moved away first, so finding it in the search box later proves that adding the
  // product brought it back.
  c.resultados->setFocus();
  QTest::keyClick(c.busqueda, Qt::Key_Return);  // ...pero el código 123 es Suavitel
  ASSERT_EQ(c.pagina->carrito().size(), 1u);
  EXPECT_EQ(c.pagina->carrito().renglones()[0].variante_id, c.suavitel);
  EXPECT_EQ(c.busqueda->text(), QString());
  EXPECT_TRUE(c.busqueda->hasFocus());
  EXPECT_EQ(Caja::fila(c.carrito, 0), (QStringList{"Suavitel (1 L)", "1", "$54.25", "$54.25"}));

  c.escanear(QStringLiteral("123"));
  c.escanear(QStringLiteral("123"));  // stock 2: la tercera no entra
  // The whole list is compared, so this also proves that the two additions that fit gave no
  // message.
  EXPECT_EQ(s.mensajes(), (std::vector<MensajeRegistrado>{{TIPO_AVISO, QStringLiteral("Stock insuficiente"),
                                                           QStringLiteral("Solo hay 2 unidades disponibles.")}}));
  EXPECT_EQ(c.busqueda->text(), QStringLiteral("123"));  // lo que no entró se queda en la caja
  EXPECT_EQ(Caja::fila(c.carrito, 0)[1], QStringLiteral("2"));

  // Sin código exacto, Enter toma el primer resultado tal como se ve.
  c.escanear(QStringLiteral("ari"));
  // The refused 123 did not get in the way: escanear replaces the text. "ari" is no product's
  // code, so the first row, Ariel, goes in as a second line.
  ASSERT_EQ(c.pagina->carrito().size(), 2u);
  EXPECT_EQ(c.pagina->carrito().renglones()[1].variante_id, c.ariel);
  // Lines keep their cents, but the total is rounded to whole pesos, so here 153.75 goes up.
  EXPECT_EQ(c.total->text(), QStringLiteral("TOTAL: $154.00"));  // 108.50 + 45.25 = 153.75

  // Enter en la tabla de resultados agrega la fila elegida; un código que no existe no agrega nada.
  c.busqueda->setText(QStringLiteral("bolsa"));
  c.resultados->selectRow(0);
  QTest::keyClick(c.resultados, Qt::Key_Return);
  EXPECT_EQ(c.pagina->carrito().size(), 3u);
  c.escanear(QStringLiteral("7501"));
  // An unknown code adds nothing and opens no message box either; the count below stays at the
  // single stock warning.
  EXPECT_EQ(c.pagina->carrito().size(), 3u);
  EXPECT_EQ(s.mensajes().size(), 1u);
}

// Cuenta las búsquedas de variantes que llegan a la base.
int contar_busquedas(unsigned, void* contexto, void* p, void*) {
  // For SQLITE_TRACE_STMT, p is the statement about to run. sqlite3_sql returns its text with the
  // placeholders still in place, so the searched value does not affect the match.
  const char* sql = sqlite3_sql(static_cast<sqlite3_stmt*>(p));
  // Only the search by name contains this fragment as far as the count is concerned. If that query
  // is reworded, this has to change too, or the counter will stay at zero.
  if (sql && std::string_view(sql).find("plegar(p.nombre) LIKE") != std::string_view::npos)
    ++*static_cast<int*>(contexto);
  return 0;
}

// Un lector de códigos teclea sin pausa: la ráfaga no busca nada y Enter resuelve por el código;
// sin código exacto, Enter busca lo tecleado en ese momento y toma el primer resultado.
TEST(TabVentas, LoTecleadoSeBuscaAlHacerPausaYEnterNoLaEspera) {
  Caja c;
  int busquedas = 0;
  // The callback receives the address of busquedas, so it adds directly to this local counter.
  sqlite3_trace_v2(c.base->conn().crudo(), SQLITE_TRACE_STMT, contar_busquedas, &busquedas);
  c.busqueda->setFocus();
  // keyClicks sends the keys one after another without returning to the event loop for long, so
  // the pause that triggers the search does not elapse between them.
  QTest::keyClicks(c.busqueda, QStringLiteral("1234"));
  EXPECT_EQ(busquedas, 0);
  EXPECT_EQ(c.resultados->model()->rowCount(), 0);
  // QTRY_COMPARE keeps the event loop running while it retries, which is what lets the delayed
  // search happen.
  QTRY_COMPARE(c.resultados->model()->rowCount(), 1);  // tras la pausa, una sola búsqueda
  EXPECT_EQ(busquedas, 1);

  c.busqueda->clear();
  // Enter comes right behind the last digit, before the pause, so the results table still says
  // nothing about 123. The product has to come from a direct lookup of the code.
  QTest::keyClicks(c.busqueda, QStringLiteral("123"));
  QTest::keyClick(c.busqueda, Qt::Key_Return);
  ASSERT_EQ(c.pagina->carrito().size(), 1u);
  EXPECT_EQ(c.pagina->carrito().renglones()[0].variante_id, c.suavitel);
  EXPECT_EQ(c.busqueda->text(), QString());
  EXPECT_EQ(busquedas, 1);  // el código exacto no pasó por la búsqueda

  QTest::keyClicks(c.busqueda, QStringLiteral("ari"));
  QTest::keyClick(c.busqueda, Qt::Key_Return);
  ASSERT_EQ(c.pagina->carrito().size(), 2u);
  EXPECT_EQ(c.pagina->carrito().renglones()[1].variante_id, c.ariel);
  // One more than before: without an exact code, Enter itself had to run the search and did not
  // wait for the pause.
  EXPECT_EQ(busquedas, 2);
  // Tracing is removed while busquedas still exists. The database belongs to c, which was declared
  // earlier and is destroyed later, so a statement run during its teardown would otherwise write
  // to a dead variable.
  sqlite3_trace_v2(c.base->conn().crudo(), 0, nullptr, nullptr);
}

TEST(TabVentas, SinStockYVarianteQueDesaparece) {
  Caja c;
  producto(c.base.db(), QStringLiteral("Cloro"), 15.0, 0, "555");
  Silenciar s;
  c.escanear(QStringLiteral("555"));
  EXPECT_TRUE(c.pagina->carrito().vacio());
  EXPECT_EQ(s.mensajes(), (std::vector<MensajeRegistrado>{{TIPO_AVISO, QStringLiteral("Sin stock"),
                                                           QStringLiteral("'Cloro' no tiene stock disponible.")}}));

  // Entre la búsqueda y el doble clic la variante se borró: no se agrega nada ni truena.
  c.busqueda->setText(QStringLiteral("Bolsa"));
  // The row is deleted behind the page's back, so the results table goes on showing Bolsa with an
  // id that no longer leads anywhere. Enter has to read the variant again and accept that it is
  // gone.
  c.base->conn().ejecutar("DELETE FROM variantes WHERE id = ?", {c.bolsa});
  c.resultados->selectRow(0);
  QTest::keyClick(c.resultados, Qt::Key_Return);
  EXPECT_TRUE(c.pagina->carrito().vacio());
}

// Lo que pide el oficio: un servicio por kilo pesado en la báscula llega al carrito con el peso y el
// importe de la regla de cobro.
TEST(TabVentas, ServicioPesadoEnLaBasculaLlegaAlCarrito) {
  Caja c;
  c.base->agregar_servicio(QStringLiteral("Tintorería"), 18.5, false, QStringLiteral("kilo"), 4.0, 0.0);
  c.base->set_config(QStringLiteral("bascula_activa"), QStringLiteral("1"));
  // The weight is taken to the nearest step of 0.1 kg: the 2.65 sent by the cable becomes 2.70,
  // and 2.7 × 18.50 gives 49.95.
  c.base->set_config(QStringLiteral("bascula_paso_kg"), QStringLiteral("0.1"));
  auto cable = std::make_shared<pruebas::CableBascula>();
  cable->mandar("ST,GS,+0002.65kg");
  // Has to be set before pressing the button, because the dialog opened there gets its scale from
  // this door.
  c.pagina->puertas.bascula = pruebas::fabrica_de_prueba(cable);

  Silenciar s;
  // Nothing runs yet. The function is kept and called when the button press below opens the
  // dialog, standing in for the cashier until the dialog has a result.
  s.con_dialogo([&](QDialog& d) {
    auto* combo = d.findChild<QComboBox*>();
    combo->setCurrentIndex(combo->findText(QStringLiteral("Tintorería — $18.50")));
    auto* usar = boton_con_texto<QPushButton>(d, QStringLiteral("Usar este peso"));
    // The button stays disabled until a weight arrives, so the wait gives the reading up to three
    // seconds. Clicking earlier would do nothing.
    EXPECT_TRUE(QTest::qWaitFor([&] { return usar->isEnabled(); }, 3000));
    EXPECT_EQ(d.findChild<QLabel*>(QStringLiteral("linea_bascula"))->text(), QStringLiteral("2.70 kg   $49.95"));
    usar->click();
    boton_con_texto<QPushButton>(d, QStringLiteral("Agregar a la venta"))->click();
    return d.result();
  });
  c.pulsar(QStringLiteral("✨ Servicio"));
  EXPECT_EQ(s.dialogos(), QStringList{"Agregar servicio"});
  EXPECT_TRUE(s.mensajes().empty());
  EXPECT_FALSE(cable->abierta);  // el diálogo soltó el puerto al aceptar

  ASSERT_EQ(c.pagina->carrito().size(), 1u);
  const RenglonCarrito& r = c.pagina->carrito().renglones()[0];
  EXPECT_EQ(r.nombre, QStringLiteral("Tintorería"));
  EXPECT_EQ(r.unidad, QStringLiteral("kilo"));
  // The comparison is exact, so the cart must hold the already rounded weight and not the 2.65
  // that was read.
  EXPECT_EQ(r.cantidad, 2.7);
  EXPECT_EQ(r.costo_unitario, 4.0);
  // The line keeps 49.95 with its cents; only the total below is taken to whole pesos.
  EXPECT_EQ(Caja::fila(c.carrito, 0), (QStringList{"Tintorería", "2.7", "$18.50", "$49.95"}));
  EXPECT_EQ(c.total->text(), QStringLiteral("TOTAL: $50.00"));

  // El mismo servicio otra vez, tecleado: se suma al mismo renglón.
  s.con_dialogo([&](QDialog& d) {
    auto* combo = d.findChild<QComboBox*>();
    combo->setCurrentIndex(combo->findText(QStringLiteral("Tintorería — $18.50")));
    // This time the quantity is typed and the scale is not used. The line goes from 2.7 to 5.7
    // kilos, and 5.7 × 18.50 is 105.45.
    d.findChild<QLineEdit*>(QStringLiteral("cantidad"))->setText(QStringLiteral("3"));
    boton_con_texto<QPushButton>(d, QStringLiteral("Agregar a la venta"))->click();
    return d.result();
  });
  c.pulsar(QStringLiteral("✨ Servicio"));
  ASSERT_EQ(c.pagina->carrito().size(), 1u);
  EXPECT_EQ(Caja::fila(c.carrito, 0), (QStringList{"Tintorería", "5.7", "$18.50", "$105.45"}));

  // Cancelar no agrega nada.
  s.con_dialogo([](QDialog& d) {
    boton_con_texto<QPushButton>(d, QStringLiteral("Cancelar"))->click();
    return d.result();
  });
  c.pulsar(QStringLiteral("✨ Servicio"));
  // Still 5.7 after cancelling: neither a new line nor a change to the one already there.
  EXPECT_EQ(c.pagina->carrito().renglones()[0].cantidad, 5.7);
}

TEST(TabVentas, SinServiciosNoSeAgregaNada) {
  Caja c;
  // Turns off whatever services the database holds, so the dialog has none to offer and is left
  // through its "Cerrar" button.
  c.base->conn().ejecutar("UPDATE servicios SET activo = 0");
  Silenciar s;
  s.con_dialogo([](QDialog& d) {
    boton_con_texto<QPushButton>(d, QStringLiteral("Cerrar"))->click();
    return d.result();
  });
  c.pulsar(QStringLiteral("✨ Servicio"));
  EXPECT_TRUE(c.pagina->carrito().vacio());
}

// Con el carrito ordenado por cualquier columna, los botones actúan sobre el renglón resaltado.
TEST(TabVentas, BotonesDelCarritoSobreElRenglonElegido) {
  Caja c;
  const auto a = producto(c.base.db(), QStringLiteral("A"), 10.0, 9, "A1");
  const auto b = producto(c.base.db(), QStringLiteral("B"), 30.0, 9, "B1");
  const auto d = producto(c.base.db(), QStringLiteral("D"), 20.0, 9, "D1");
  // agregar_variante returns true only when the variant went in, so a refusal stops the test here.
  // The cart now holds A, B, D in that order, whatever the view shows.
  for (auto id : {a, b, d}) ASSERT_TRUE(c.pagina->agregar_variante(c.variante(id)));
  // Only the view is sorted, so from here on the row on screen and the position in the cart
  // differ. That is the confusion the buttons have to avoid.
  c.carrito->sortByColumn(3, Qt::DescendingOrder);  // Subtotal: B, D, A
  EXPECT_EQ(Caja::fila(c.carrito, 0)[0], QStringLiteral("B"));

  // With false, a question that has no queued answer gets a "No".
  Silenciar s(false);
  // Starts with no line chosen, so that both buttons have to ask for one and leave the cart alone.
  c.carrito->clearSelection();
  c.pulsar(QStringLiteral("+"));
  c.pulsar(QStringLiteral("−"));
  EXPECT_EQ(s.mensajes(), (std::vector<MensajeRegistrado>{
                              {TIPO_INFO, "Aviso", QStringLiteral("Selecciona un producto del carrito primero.")},
                              {TIPO_INFO, "Aviso", QStringLiteral("Selecciona un producto del carrito primero.")}}));

  c.carrito->selectRow(1);  // D
  // The first press takes D from 20 to 40, already above B's 30, so the rows swap. If the
  // selection stayed on row 1, the second press would raise B instead.
  c.pulsar(QStringLiteral("+"));
  c.pulsar(QStringLiteral("+"));  // D sube a 60 y pasa arriba; la selección lo sigue
  EXPECT_EQ(Caja::fila(c.carrito, c.elegida()), (QStringList{"D", "3", "$20.00", "$60.00"}));
  EXPECT_EQ(c.elegida(), 0);

  // The view reads D 60, B 30, A 10, while the cart still holds A, B, D. Removing A, at position
  // 0, moves B into that position, so B is selected, and 60 + 30 leaves 90.
  c.carrito->selectRow(2);  // A, con 1 pieza: "−" lo quita y se elige el que ocupa su lugar en el carrito
  c.pulsar(QStringLiteral("−"));
  ASSERT_EQ(c.pagina->carrito().size(), 2u);
  EXPECT_EQ(Caja::fila(c.carrito, c.elegida())[0], QStringLiteral("B"));
  EXPECT_EQ(c.total->text(), QStringLiteral("TOTAL: $90.00"));

  // "Quitar" y "Vaciar" preguntan; "No" no cambia nada.
  const auto antes = s.mensajes().size();
  // Both questions fall back to the "No" given to the constructor, and the cart keeps its two
  // lines.
  c.pulsar(QStringLiteral("Quitar"));
  c.pulsar(QStringLiteral("Vaciar"));
  EXPECT_EQ(c.pagina->carrito().size(), 2u);
  ASSERT_EQ(s.mensajes().size(), antes + 2);
  EXPECT_EQ(s.mensajes()[antes], (MensajeRegistrado{TIPO_PREGUNTA, "Confirmar", "¿Quitar este producto del carrito?"}));
  EXPECT_EQ(s.mensajes()[antes + 1], (MensajeRegistrado{TIPO_PREGUNTA, "Confirmar", "¿Vaciar el carrito?"}));
  // The answers are queued and used in order: the first "Yes" goes to "Quitar" and the second to
  // "Vaciar".
  s.responder(true).responder(true);
  c.pulsar(QStringLiteral("Quitar"));  // B
  ASSERT_EQ(c.pagina->carrito().size(), 1u);
  EXPECT_EQ(c.pagina->carrito().renglones()[0].nombre, QStringLiteral("D"));
  c.pulsar(QStringLiteral("Vaciar"));
  EXPECT_TRUE(c.pagina->carrito().vacio());
  EXPECT_EQ(c.total->text(), QStringLiteral("TOTAL: $0.00"));
  // The count is taken just before the two presses, so any extra message or question would show up
  // in the comparison.
  const auto ya = s.mensajes().size();
  c.pulsar(QStringLiteral("Vaciar"));  // vacío: ni pregunta
  c.pulsar(QStringLiteral("Quitar"));  // sin renglón elegido: nada
  EXPECT_EQ(s.mensajes().size(), ya);
}

TEST(TabVentas, EtiquetaDePromocionEnElCarrito) {
  Caja c;
  // The promotion hangs from the product, not from the variant, so the product id is read from the
  // variant first.
  c.base->agregar_promocion_producto(c.base->obtener_variante(c.ariel)->entero("producto_id"), QStringLiteral("2X1"));
  c.pagina->agregar_variante(c.variante(c.ariel));
  c.pagina->agregar_variante(c.variante(c.ariel));
  // With 2x1 the unit price is still shown in full and only the subtotal reflects the offer: two
  // pieces at 45.25 cost 45.25.
  EXPECT_EQ(Caja::fila(c.carrito, 0), (QStringList{"Ariel 🏷 Promoción 2x1", "2", "$45.25", "$45.25"}));
  EXPECT_EQ(c.total->text(), QStringLiteral("TOTAL: $45.00"));  // 45.25 a pesos enteros
}

TEST(TabVentas, VentasEnEsperaPrimeroLaMasAntigua) {
  Caja c;
  // The button is looked up once, while it reads (0), and the pointer is kept because its text
  // changes with the count.
  auto* en_espera = boton_con_texto<QPushButton>(*c.pagina, QStringLiteral("📋 En espera (0)"));
  ASSERT_TRUE(en_espera);
  Silenciar s(false);
  // With nothing in the cart and nothing on hold, each action only informs and changes nothing.
  c.pulsar(QStringLiteral("⏸ Venta en espera"));
  c.pagina->ver_en_espera();
  EXPECT_EQ(s.mensajes(),
            (std::vector<MensajeRegistrado>{
                {TIPO_INFO, QStringLiteral("Carrito vacío"),
                 QStringLiteral("No hay ninguna venta en curso para poner en espera.")},
                {TIPO_INFO, QStringLiteral("Ventas en espera"), QStringLiteral("No hay ventas en espera.")}}));

  // The clock is set before each sale is put on hold, so each one carries its own hour and their
  // order can be checked.
  c.base.fijar_hora(QStringLiteral("2026-08-25 10:00:00"));
  c.pagina->agregar_variante(c.variante(c.ariel));
  c.pulsar(QStringLiteral("⏸ Venta en espera"));
  c.base.fijar_hora(QStringLiteral("2026-08-25 10:05:00"));
  c.pagina->agregar_variante(c.variante(c.bolsa));
  // Half-typed text is left in the search box to check that putting the sale on hold clears it
  // too, ready for the next customer.
  c.busqueda->setText(QStringLiteral("algo"));
  c.pulsar(QStringLiteral("⏸ Venta en espera"));
  EXPECT_EQ(c.busqueda->text(), QString());
  EXPECT_EQ(en_espera->text(), QStringLiteral("📋 En espera (2)"));
  EXPECT_EQ(c.total->text(), QStringLiteral("TOTAL: $0.00"));
  ASSERT_EQ(c.pagina->ventas_en_espera().size(), 2u);
  EXPECT_EQ(texto_momento(c.pagina->ventas_en_espera()[0].hora), QStringLiteral("2026-08-25 10:00:00"));

  // Con una venta en curso pregunta; "No" deja todo igual.
  c.pagina->agregar_variante(c.variante(c.suavitel));
  const auto antes = s.mensajes().size();
  en_espera->click();
  // Exactly one question and no other message: the "No" by default ends the action before touching
  // the cart or the queue.
  ASSERT_EQ(s.mensajes().size(), antes + 1);
  EXPECT_EQ(s.mensajes().back().titulo, QStringLiteral("Hay una venta en curso"));
  EXPECT_EQ(c.pagina->carrito().renglones()[0].variante_id, c.suavitel);

  c.base.fijar_hora(QStringLiteral("2026-08-25 10:09:00"));
  // A single "Yes" is queued, enough for the one question the next click asks.
  s.responder(true);
  en_espera->click();  // sale la de las 10:00; la de Suavitel se aparta al final con la hora de ahora
  EXPECT_EQ(c.pagina->carrito().renglones()[0].variante_id, c.ariel);
  // One sale left the queue and another joined it, so there are still two: Bolsa from 10:05 moves
  // to the front and Suavitel goes to the end at 10:09.
  ASSERT_EQ(c.pagina->ventas_en_espera().size(), 2u);
  EXPECT_EQ(c.pagina->ventas_en_espera()[0].carrito[0].variante_id, c.bolsa);
  EXPECT_EQ(texto_momento(c.pagina->ventas_en_espera()[1].hora), QStringLiteral("2026-08-25 10:09:00"));
  EXPECT_EQ(en_espera->text(), QStringLiteral("📋 En espera (2)"));
  EXPECT_EQ(c.total->text(), QStringLiteral("TOTAL: $45.00"));

  // Con el carrito vacío reanuda sin preguntar.
  s.responder(true);
  c.pulsar(QStringLiteral("Vaciar"));
  // Counted after "Vaciar", whose own question must not be mistaken for one asked on resuming.
  const auto ya = s.mensajes().size();
  c.pagina->ver_en_espera();
  EXPECT_EQ(s.mensajes().size(), ya);
  EXPECT_EQ(c.pagina->carrito().renglones()[0].variante_id, c.bolsa);
  EXPECT_EQ(en_espera->text(), QStringLiteral("📋 En espera (1)"));
}

TEST(TabVentas, FinalizarVentaPideTurnoYLuegoCobra) {
  Caja c;
  int cobros = 0;
  std::optional<VentaConDetalle> ticket;
  std::vector<std::optional<std::int64_t>> avisos;
  // Stands in for the payment dialog but registers a real sale, so stock drops and the ticket can
  // be read back. Returning an id means it was paid; nullopt means it was cancelled.
  auto cobrar_de_verdad = [&](QWidget*, Database& db, const std::vector<RenglonCarrito>& carrito,
                              const TabVentas::ObtenerEmpleado& quien) -> std::optional<std::int64_t> {
    ++cobros;
    return db.registrar_venta(carrito, QStringLiteral("Efectivo"), QStringLiteral("Cliente Mostrador"), 500.0, quien());
  };
  // The page is replaced to give it the callback that collects sale notices. The old page and its
  // widgets are destroyed by this assignment, so the pointers used below are looked up again.
  c.pagina = std::make_unique<TabVentas>(
      c.base.db(), [] { return std::optional<QString>(QStringLiteral("cajero")); }, false,
      [&](std::optional<std::int64_t> id) { avisos.push_back(id); });
  c.pagina->show();
  c.carrito = c.pagina->findChild<QTableView*>(QStringLiteral("carrito"));
  c.resultados = c.pagina->findChild<QTableView*>(QStringLiteral("resultados"));
  c.busqueda = c.pagina->findChild<QLineEdit*>(QStringLiteral("busqueda"));
  c.pagina->puertas.cobrar = cobrar_de_verdad;
  c.pagina->puertas.ver_ticket = [&](QWidget*, Database&, const VentaConDetalle& v) { ticket = v; };

  Silenciar s;
  // The cart is empty as well, yet only the missing shift is reported. Once the shift is open, the
  // same button goes on to complain about the cart.
  c.pulsar(QStringLiteral("Finalizar venta"));  // sin turno se niega antes de mirar el carrito
  EXPECT_EQ(s.mensajes(), (std::vector<MensajeRegistrado>{
                              {TIPO_ERROR, QStringLiteral("Sin turno de caja abierto"),
                               QStringLiteral("No hay un turno de caja abierto. Abre un turno antes de cobrar.")}}));
  c.base->abrir_turno(QStringLiteral("cajero"), 500.0);
  c.pulsar(QStringLiteral("Finalizar venta"));
  EXPECT_EQ(s.mensajes().back(), (MensajeRegistrado{TIPO_INFO, QStringLiteral("Carrito vacío"),
                                                    QStringLiteral("Agrega al menos un producto antes de vender.")}));
  EXPECT_EQ(cobros, 0);

  c.pagina->agregar_variante(c.variante(c.suavitel));
  c.pagina->agregar_variante(c.variante(c.suavitel));
  // The search is left on screen with the stock at 2, so that the table can show whether it was
  // refreshed after the sale.
  c.busqueda->setText(QStringLiteral("Suavitel"));
  EXPECT_EQ(Caja::fila(c.resultados, 0)[3], QStringLiteral("2"));
  c.pulsar(QStringLiteral("Finalizar venta"));
  EXPECT_EQ(cobros, 1);
  EXPECT_TRUE(c.pagina->carrito().vacio());
  EXPECT_EQ(Caja::fila(c.resultados, 0)[3], QStringLiteral("0"));  // la búsqueda se volvió a correr
  ASSERT_TRUE(ticket);
  // Two at 54.25 make 108.50, and the sale is stored already rounded to 109, not merely displayed
  // that way.
  EXPECT_EQ(ticket->venta.real("total"), 109.0);
  ASSERT_EQ(ticket->detalle.size(), 1u);
  EXPECT_EQ(ticket->detalle[0].real("cantidad"), 2.0);
  EXPECT_EQ(ticket->venta.texto("empleado_usuario"), QStringLiteral("cajero"));
  // One notice only, carrying the id of the very sale shown on the ticket.
  EXPECT_EQ(avisos, (std::vector<std::optional<std::int64_t>>{ticket->venta.entero("id")}));

  // Un cobro cancelado deja el carrito como estaba.
  c.pagina->puertas.cobrar = [&](QWidget*, Database&, const std::vector<RenglonCarrito>&,
                                 const TabVentas::ObtenerEmpleado&) -> std::optional<std::int64_t> {
    ++cobros;
    return std::nullopt;
  };
  // The cancelled payment does reach the door, since cobros goes up, but the product stays in the
  // cart and no second notice is sent.
  c.pagina->agregar_variante(c.variante(c.bolsa));
  c.pulsar(QStringLiteral("Finalizar venta"));
  EXPECT_EQ(cobros, 2);
  EXPECT_EQ(c.pagina->carrito().size(), 1u);
  EXPECT_EQ(avisos.size(), 1u);
}

TEST(TabVentas, PuertasPorOmisionAvisanQueNoEstanListas) {
  Caja c;
  // The open shift and the product in the cart get past the earlier checks, so "Finalizar venta"
  // reaches the payment door that was left at its default.
  c.base->abrir_turno(QStringLiteral("cajero"), 0.0);
  c.pagina->agregar_variante(c.variante(c.bolsa));
  Silenciar s;
  c.pulsar(QStringLiteral("Finalizar venta"));
  c.pulsar(QStringLiteral("↩ Devolución"));
  c.pagina->turno();
  // One message per action, in the order they were triggered, and the cart intact because nothing
  // was charged.
  ASSERT_EQ(s.mensajes().size(), 3u);
  EXPECT_EQ(s.mensajes()[0].titulo, QStringLiteral("Cobro no disponible"));
  EXPECT_EQ(s.mensajes()[1].titulo, QStringLiteral("Devoluciones"));
  EXPECT_EQ(s.mensajes()[2].titulo, QStringLiteral("Turno de caja"));
  EXPECT_EQ(c.pagina->carrito().size(), 1u);
}

// Q_OBJECT is needed for the method to be found by name at run time. As the class is defined in a
// .cpp, the .moc included at the end has to provide its meta-object code.
class VentanaConTurno : public QWidget {
  Q_OBJECT
 public:
  Q_INVOKABLE void pintar_turno() { ++veces; }
  int veces = 0;
};

TEST(TabVentas, TurnoAbreOCortaYPideRepintar) {
  Caja c;
  std::vector<QString> llamadas;
  int repintadas = 0;
  c.pagina->puertas.pintar_turno = [&] { ++repintadas; };
  // Really opens the shift in the database, because turno() decides between opening and closing by
  // looking there. Returning true reports that the shift changed.
  c.pagina->puertas.abrir_turno = [&](QWidget*, Database& db, const std::optional<QString>& usuario) {
    llamadas.push_back(QStringLiteral("abrir ") + usuario.value_or(QStringLiteral("?")));
    db.abrir_turno(usuario, 300.0);
    return true;
  };
  std::optional<std::int64_t> cortado;
  c.pagina->puertas.corte_de_caja = [&](QWidget*, Database& db, const Fila& turno) {
    llamadas.push_back(QStringLiteral("corte"));
    cortado = turno.entero("id");
    db.cerrar_turno(turno.entero("id"), 300.0);
    return true;
  };
  // Called with no shift open, so neither door may be used.
  c.pagina->cerrar_turno();  // sin turno abierto: nada que cortar
  EXPECT_TRUE(llamadas.empty());
  c.pagina->turno();
  ASSERT_TRUE(c.base->turno_abierto());
  const auto abierto = c.base->turno_abierto()->entero("id");
  // The same call as before now finds a shift open and takes the other path, receiving that
  // shift's row.
  c.pagina->turno();
  EXPECT_EQ(llamadas, (std::vector<QString>{"abrir cajero", "corte"}));
  EXPECT_EQ(cortado, abierto);
  // One repaint for opening and one for closing; the cerrar_turno() call that had nothing to close
  // added none.
  EXPECT_EQ(repintadas, 2);
  EXPECT_FALSE(c.base->turno_abierto());

  // Sin la puerta puesta, la página busca pintar_turno() en su ventana.
  VentanaConTurno ventana;
  // The parent makes ventana the page's window. The door is emptied next, since while it is set
  // the page uses it and does not look for the method.
  c.pagina->setParent(&ventana);
  c.pagina->puertas.pintar_turno = {};
  c.pagina->turno();
  EXPECT_EQ(ventana.veces, 1);
  // refrescar() repaints the shift as well, without opening or closing anything.
  c.pagina->refrescar();
  EXPECT_EQ(ventana.veces, 2);
  // ventana was declared after c and is destroyed first. If the page were still its child, ventana
  // would delete it and the unique_ptr in c would then delete it a second time.
  c.pagina->setParent(nullptr);
}

TEST(TabVentas, DevolucionRegistradaVuelveABuscar) {
  Caja c;
  std::vector<std::optional<std::int64_t>> avisos;
  // The employee getter is passed empty on purpose. The door still receives one that can be
  // called, as checked inside it.
  c.pagina = std::make_unique<TabVentas>(c.base.db(), TabVentas::ObtenerEmpleado{}, false,
                                         [&](std::optional<std::int64_t> id) { avisos.push_back(id); });
  auto* busqueda = c.pagina->findChild<QLineEdit*>(QStringLiteral("busqueda"));
  auto* resultados = c.pagina->findChild<QTableView*>(QStringLiteral("resultados"));
  busqueda->setText(QStringLiteral("Ariel"));
  bool registrar = false;
  c.pagina->puertas.devolucion = [&](QWidget*, Database& db, const TabVentas::ObtenerEmpleado& quien) {
    EXPECT_FALSE(quien());  // sin usuario, el getter da nada
    // Imitates a return putting one piece back, from 10 to 11. The page cannot know about this
    // change unless it searches again.
    if (registrar) db.conn().ejecutar("UPDATE variantes SET stock = 11 WHERE codigo = '1234'");
    return registrar;
  };
  c.pulsar(QStringLiteral("↩ Devolución"));
  // A door that returns false means nothing was registered, so no notice goes out.
  EXPECT_TRUE(avisos.empty());
  registrar = true;
  c.pulsar(QStringLiteral("↩ Devolución"));
  EXPECT_EQ(Caja::fila(resultados, 0)[3], QStringLiteral("11"));
  // A return does send a notice, but without a sale id, unlike a completed payment.
  EXPECT_EQ(avisos, (std::vector<std::optional<std::int64_t>>{std::nullopt}));
}

// The cases cover how the line is put together: each text is trimmed, blank ones are left out with
// their separator, address and town are joined by a comma, and the remaining parts by a dot. With
// nothing filled in, the line is empty.
TEST(TabVentas, RelojYLineaDeSucursal) {
  struct Caso {
    const char *sucursal, *direccion, *localidad, *telefono, *linea;
  };
  const Caso casos[] = {
      {"", "", "", "", ""},
      {"Centro", "", "", "", "Sucursal Centro"},
      {" Centro ", "Av. Juárez 12", "Puebla", "222 123 4567",
       "Sucursal Centro  ·  Av. Juárez 12, Puebla  ·  Tel: 222 123 4567"},
      {"", "", "Puebla", "222 123 4567", "Puebla  ·  Tel: 222 123 4567"},
      {"", "Av. Juárez 12", "  ", "", "Av. Juárez 12"},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.linea);
    // A new database for each case keeps one row's settings from leaking into the next, and the
    // fixed hour lets the clock be compared exactly.
    pruebas::BaseTemporal base(QStringLiteral("2026-08-05 07:03:09"));
    base->set_config(QStringLiteral("sucursal_farmacia"), QString::fromUtf8(caso.sucursal));
    base->set_config(QStringLiteral("direccion_farmacia"), QString::fromUtf8(caso.direccion));
    base->set_config(QStringLiteral("localidad_farmacia"), QString::fromUtf8(caso.localidad));
    base->set_config(QStringLiteral("telefono_farmacia"), QString::fromUtf8(caso.telefono));
    TabVentas p(base.db());
    // This label may shorten what it paints to fit its width, so the full text is compared and not
    // the visible one.
    EXPECT_EQ(p.findChild<EtiquetaQueSeEncoge*>(QStringLiteral("sucursal"))->texto_completo(),
              QString::fromUtf8(caso.linea));
    EXPECT_EQ(p.findChild<QLabel*>(QStringLiteral("reloj"))->text(), QStringLiteral("05/08/2026  07:03:09"));
  }
}

// El lector de códigos escribe donde esté el cursor: cada acción de la caja lo deja en la búsqueda,
// aunque antes estuviera en otro lado.
TEST(TabVentas, CadaAccionDejaElCursorEnLaBusqueda) {
  Caja c;
  EXPECT_TRUE(pruebas::esperar([&] { return c.busqueda->hasFocus(); }));  // en cuanto la página se ve
  c.base->agregar_servicio(QStringLiteral("Planchado"), 15.0, false, QStringLiteral("pieza"));
  c.base->abrir_turno(QStringLiteral("cajero"), 0.0);
  c.pagina->puertas.devolucion = [](QWidget*, Database&, const TabVentas::ObtenerEmpleado&) { return true; };
  c.pagina->puertas.cobrar = [](QWidget*, Database& db, const std::vector<RenglonCarrito>& carrito,
                                const TabVentas::ObtenerEmpleado& quien) -> std::optional<std::int64_t> {
    return db.registrar_venta(carrito, QStringLiteral("Efectivo"), QStringLiteral("Cliente Mostrador"), 500.0, quien());
  };
  int tickets = 0;
  c.pagina->puertas.ver_ticket = [&](QWidget*, Database&, const VentaConDetalle&) { ++tickets; };
  double piezas = 0;
  // Reads the first line each time it is called, so it needs a cart that is not empty.
  auto cantidad = [&] { return c.pagina->carrito().renglones()[0].cantidad; };

  struct Paso {
    const char* accion;
    std::function<void()> antes;
    std::function<bool()> hecho;  // lo que la acción debía cambiar, para saber que sí corrió
  };
  // The order matters, as each step starts from what the last one left: the service enters with 2,
  // goes to 3 and back to 2, is put on hold, resumed and removed. The last steps add what they
  // need beforehand.
  const Paso pasos[] = {
      {"✨ Servicio", {}, [&] { return c.pagina->carrito().size() == 1; }},
      {"+",
       [&] {
         c.carrito->selectRow(0);
         piezas = cantidad();
       },
       [&] { return cantidad() == piezas + 1; }},
      {"−",
       [&] {
         c.carrito->selectRow(0);
         piezas = cantidad();
       },
       [&] { return cantidad() == piezas - 1; }},
      {"⏸ Venta en espera", {}, [&] { return c.pagina->ventas_en_espera().size() == 1; }},
      {"📋 En espera (1)", {}, [&] { return c.pagina->carrito().size() == 1; }},
      {"Quitar", [&] { c.carrito->selectRow(0); }, [&] { return c.pagina->carrito().vacio(); }},
      {"Vaciar", [&] { c.pagina->agregar_variante(c.variante(c.bolsa)); }, [&] { return c.pagina->carrito().vacio(); }},
      {"↩ Devolución", {}, [] { return true; }},
      {"Finalizar venta", [&] { c.pagina->agregar_variante(c.variante(c.ariel)); }, [&] { return tickets == 1; }},
  };
  for (const Paso& p : pasos) {
    SCOPED_TRACE(p.accion);
    if (p.antes) p.antes();
    // Focus is taken away after the preparation, since adding a product there could already move
    // it. The ASSERT then guarantees that finding it back is due to the action itself.
    c.resultados->setFocus();
    ASSERT_FALSE(c.busqueda->hasFocus());
    // Answers "Yes" to whatever "Quitar" and "Vaciar" ask. It is created anew for each step, so no
    // answer or dialog function is carried over.
    Silenciar s(true);
    s.con_dialogo([](QDialog& d) {  // el servicio, con sus piezas
      d.findChild<QLineEdit*>(QStringLiteral("cantidad"))->setText(QStringLiteral("2"));
      boton_con_texto<QPushButton>(d, QStringLiteral("Agregar a la venta"))->click();
      return d.result();
    });
    c.pulsar(QString::fromUtf8(p.accion));
    EXPECT_TRUE(p.hecho());
    // Waits instead of checking at once, because focus may come back only after the event loop has
    // turned.
    EXPECT_TRUE(pruebas::esperar([&] { return c.busqueda->hasFocus(); }));
  }

  // También tras un aviso (stock insuficiente) y tras Enter en la tabla de resultados.
  c.busqueda->setText(QStringLiteral("suav"));
  for (int i = 0; i < 3; ++i) {
    // The first two rounds add a piece and the third only warns; focus has to return in all of
    // them.
    Silenciar s;
    c.resultados->setFocus();
    c.resultados->selectRow(0);
    QTest::keyClick(c.resultados, Qt::Key_Return);
    EXPECT_TRUE(pruebas::esperar([&] { return c.busqueda->hasFocus(); }));
  }
  EXPECT_EQ(c.pagina->carrito().size(), 1u);  // Suavitel tiene 2: la tercera avisó
}

TEST(TabVentas, UnCodigoDesconocidoQuedaElegidoYElSiguienteEscaneoLoReemplaza) {
  Caja c;
  auto* aviso = c.pagina->findChild<QLabel*>(QStringLiteral("aviso_busqueda"));
  auto* apartar = boton_con_texto<QPushButton>(*c.pagina, QStringLiteral("⏸ Venta en espera"));
  // The button's position is noted before any notice exists, to compare it once the notice is
  // visible.
  const QPoint donde = apartar->mapTo(c.pagina.get(), QPoint(0, 0));
  Silenciar s;
  c.busqueda->setFocus();
  // Real keys are needed here: typing replaces selected text, whereas setText would replace it
  // whether selected or not and prove nothing.
  QTest::keyClicks(c.busqueda, QStringLiteral("7509999"));
  QTest::keyClick(c.busqueda, Qt::Key_Return);
  EXPECT_TRUE(pruebas::esperar([&] { return aviso->isVisible(); }));
  EXPECT_TRUE(c.pagina->carrito().vacio());
  EXPECT_TRUE(c.busqueda->hasFocus());
  // The failed code stays in the box but fully selected, so the next key erases it.
  EXPECT_EQ(c.busqueda->selectedText(), QStringLiteral("7509999"));
  // El aviso tiene su lugar apartado: los botones no se mueven bajo el ratón.
  QApplication::processEvents();
  EXPECT_EQ(apartar->mapTo(c.pagina.get(), QPoint(0, 0)), donde);

  // El lector teclea el siguiente código encima del que no existe, y ese sí entra.
  QTest::keyClicks(c.busqueda, QStringLiteral("999001"));
  QTest::keyClick(c.busqueda, Qt::Key_Return);
  // Had the old code not been replaced, the box would hold both run together, which no product
  // has, and the cart would still be empty.
  ASSERT_EQ(c.pagina->carrito().size(), 1u);
  EXPECT_EQ(c.pagina->carrito().renglones()[0].variante_id, c.bolsa);
  EXPECT_EQ(c.busqueda->text(), QString());
  EXPECT_TRUE(pruebas::esperar([&] { return !aviso->isVisible(); }));
  EXPECT_TRUE(s.mensajes().empty());
}

TEST(TabVentas, UnCarritoSinCobrarSeDeclaraPendienteDespuesDeLasVentasEnEspera) {
  Caja c;
  EXPECT_FALSE(c.pagina->pendiente());
  c.pagina->agregar_variante(c.variante(c.ariel));
  // The optional is empty with nothing outstanding and otherwise describes a single pending
  // matter, so when there are several the order of the checks decides which one is told.
  auto p = c.pagina->pendiente();
  ASSERT_TRUE(p);
  EXPECT_EQ(p->titulo, QStringLiteral("Venta en curso"));
  c.pulsar(QStringLiteral("⏸ Venta en espera"));
  c.pagina->agregar_variante(c.variante(c.bolsa));
  // Now both exist, Ariel on hold and Bolsa in the cart, and only the first kind is reported.
  p = c.pagina->pendiente();
  ASSERT_TRUE(p);
  EXPECT_EQ(p->titulo, QStringLiteral("Ventas en espera"));  // la apartada primero
}

}  // namespace

#include "caja_test.moc"
