// Las páginas que miran hacia atrás: el historial de ventas con su búsqueda por el método guardado,
// la auditoría con su tope de 500 y los movimientos de caja e inventario que se anotan a mano.

#include <gtest/gtest.h>

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>

#include "nucleo/database.h"
#include "qt_ui/kit/dialogos_qt.h"
#include "qt_ui/reportes/auditoria_qt.h"
#include "qt_ui/reportes/historial_qt.h"
#include "qt_ui/reportes/movimientos_qt.h"
#include "qt_ui/reportes/reporte_salida_qt.h"
#include "soporte/base_temporal.h"
#include "soporte/qt/modelos_qt.h"

namespace bruvela {
namespace {

using pruebas::BaseTemporal;

// Reads through QAbstractItemModel, as a view does, so the tests compare the text on display (such
// as "$150.00") and not the number kept in the row.
QString celda(const QAbstractItemModel& m, int fila, int columna, int rol = Qt::DisplayRole) {
  return m.data(m.index(fila, columna), rol).toString();
}

// Every sale gets the same fecha, so a newest-first listing is decided by the id alone: inserting
// Ana, Beto and Carla lists Carla, Beto, Ana.
void venta(Database& db, double total, double costo, const QString& metodo, const QString& cliente) {
  db.conn().ejecutar(
      "INSERT INTO ventas (fecha, total, costo_total, metodo_pago, cliente) VALUES "
      "('2026-08-25 10:00:00', ?, ?, ?, ?)",
      {total, costo, metodo, cliente});
}

// An absent stock and a stock of 0 are different cases: nullopt turns controla_stock off and
// merely stores 0, while an explicit 0 would still be counted. The returned id is that of the
// first variant listed, which is unambiguous because the product is created with exactly one.
std::int64_t variante(Database& db, const QString& nombre, std::optional<long long> stock,
                      std::optional<QString> tamano = std::nullopt) {
  DatosProducto p;
  p.nombre = nombre;
  p.precio_venta = 50;
  p.precio_costo = 20;
  DatosVariante v;
  v.tamano = tamano;
  v.controla_stock = stock.has_value();
  v.stock = stock.value_or(0);
  const auto pid = db.agregar_producto_con_variantes(p, {v});
  return db.listar_variantes_producto(pid).front().entero("id");
}

// Solo los avisos de error: las preguntas de confirmación también quedan anotadas.
std::vector<MensajeRegistrado> errores(const Silenciar& s) {
  // Builds a new list on each call from everything the Silenciar has recorded so far. Within a
  // test the count therefore accumulates, and a size that stays the same proves that the last
  // action raised no error.
  std::vector<MensajeRegistrado> r;
  for (const auto& m : s.mensajes())
    if (m.tipo == TIPO_ERROR) r.push_back(m);
  return r;
}

// Reads the stock from the database and not from the page, so it shows what was really stored. The
// id must exist, since the result is dereferenced unchecked.
long long stock_de(Database& db, std::int64_t id) { return db.obtener_variante(id)->entero("stock"); }

TEST(TabHistorial, BuscaPorElMetodoGuardadoYLosBotonesSiguenLaSeleccion) {
  BaseTemporal base;
  // The totals add up to the footer, 100 + 250 + 40 = 390, and they are all different, so sorting
  // by total leaves no ties.
  venta(base.db(), 100, 60, "Efectivo", "Ana");
  venta(base.db(), 250, 100, METODO_PEDIDO, "Beto");
  venta(base.db(), 40, 10, "Tarjeta", "Carla");
  TabHistorial t(base.db());
  auto probadores = pruebas::probar_modelos(t);
  t.refrescar();
  EXPECT_EQ(t.pie->text(), "3 venta(s) · $390.00");
  EXPECT_FALSE(t.boton_ticket->isEnabled());
  EXPECT_FALSE(t.boton_factura->isVisible());

  struct Caso {
    const char* texto;
    std::vector<QString> clientes;
  };
  // The search compares the stored method, not its label: "apartado" finds Beto, whose cell reads
  // "Orden de lavado", while typing that label finds nothing. Surrounding spaces and capitals make
  // no difference, and an empty search brings back all three sales.
  for (const Caso& c : {Caso{"apartado", {"Beto"}}, Caso{"  EFECTIVO ", {"Ana"}}, Caso{"orden de lavado", {}},
                        Caso{"", {"Carla", "Beto", "Ana"}}}) {
    t.busqueda->setText(QString::fromUtf8(c.texto));
    // Reloading by hand applies the new text at once, without waiting for the typing pause to run
    // out.
    t.refrescar();
    std::vector<QString> vistos;
    for (int r = 0; r < t.modelo->rowCount(); ++r) vistos.push_back(celda(*t.modelo, r, 2));
    EXPECT_EQ(vistos, c.clientes) << c.texto;
  }

  t.busqueda->setText("apartado");
  t.refrescar();
  EXPECT_EQ(celda(*t.modelo, 0, 4), "Orden de lavado");
  // Profit is total minus cost: 250 - 100 = 150.
  EXPECT_EQ(celda(*t.modelo, 0, 6), "$150.00");

  // Ordenada por total en SQL: el renglón elegido es el de la vista.
  t.busqueda->clear();
  t.refrescar();
  // Ascending totals are 40, 100 and 250, so row 0 is Carla and row 1 is Ana, whose profit is 100
  // - 60 = 40. Before sorting, row 1 was Beto, so a selection resolved against the old order would
  // give the wrong client.
  t.tabla->sortByColumn(5, Qt::AscendingOrder);
  t.tabla->selectRow(0);
  ASSERT_TRUE(t.fila_elegida().has_value());
  EXPECT_EQ(t.fila_elegida()->texto("cliente"), "Carla");
  EXPECT_TRUE(t.boton_ticket->isEnabled());
  EXPECT_EQ(t.pie->text(), "3 venta(s) · $390.00");
  t.tabla->selectRow(1);
  EXPECT_EQ(t.fila_elegida()->texto("cliente"), "Ana");
  EXPECT_EQ(celda(*t.modelo, 1, 6), "$40.00");
}

// El ticket que se abre es el del renglón elegido en la vista ordenada, por el botón y por doble
// clic, y sigue siéndolo si se vuelve a ordenar con el renglón elegido.
TEST(TabHistorial, ElTicketQueAbreEsElDelRenglonElegidoEnLaVistaOrdenada) {
  BaseTemporal base;
  venta(base.db(), 100, 60, "Efectivo", "Ana");
  venta(base.db(), 250, 100, METODO_PEDIDO, "Beto");
  venta(base.db(), 40, 10, "Tarjeta", "Carla");
  TabHistorial t(base.db());
  t.refrescar();
  t.tabla->sortByColumn(5, Qt::AscendingOrder);  // por total: Carla (#3), Ana (#1), Beto (#2)

  struct Caso {
    int renglon;
    Qt::SortOrder reordenar;
    bool doble_clic;
    const char* ticket;
  };
  for (const Caso& c :
       {Caso{0, Qt::AscendingOrder, false, "Ticket #000003"}, Caso{1, Qt::AscendingOrder, true, "Ticket #000001"},
        Caso{2, Qt::AscendingOrder, false, "Ticket #000002"},
        // Elegido Carla y ordenado al revés, la elección la sigue hasta abajo.
        Caso{0, Qt::DescendingOrder, false, "Ticket #000003"}}) {
    // Each round goes back to ascending order before selecting, because renglon is a position in
    // that order. The second sort then happens with the row already selected: in the last case
    // Carla moves from row 0 to row 2 and must still open ticket 3.
    t.tabla->sortByColumn(5, Qt::AscendingOrder);
    t.tabla->selectRow(c.renglon);
    t.tabla->sortByColumn(5, c.reordenar);
    // A new Silenciar per round keeps the dialog list down to the one title this round opened.
    Silenciar silencio;
    if (c.doble_clic)
      emit t.tabla->doubleClicked(t.tabla->selectionModel()->selectedRows().at(0));
    else
      t.boton_ticket->click();
    EXPECT_EQ(silencio.dialogos(), QStringList{QString::fromLatin1(c.ticket)}) << c.renglon;
    EXPECT_TRUE(silencio.mensajes().empty());
  }

  // Sin elección, ni el botón ni ver_ticket abren nada.
  t.tabla->clearSelection();
  EXPECT_FALSE(t.boton_ticket->isEnabled());
  Silenciar silencio;
  // Called directly because click() on a disabled button does nothing in Qt, so the method's own
  // handling of an empty selection would go untested.
  t.ver_ticket();
  EXPECT_TRUE(silencio.dialogos().isEmpty());
}

TEST(TabAuditoria, EtiquetasYElPieDeLos500) {
  BaseTemporal base;
  base->registrar_auditoria("ana", "FALTANTE_CAJA", std::nullopt, std::nullopt, "faltaron $20");
  base->registrar_auditoria("beto", "ALGO_NUEVO", std::nullopt, std::nullopt, std::nullopt);
  TabAuditoria t(base.db());
  auto probadores = pruebas::probar_modelos(t);
  t.refrescar();
  EXPECT_EQ(t.pie->text(), "2 movimiento(s) registrado(s).");
  std::map<QString, QString> accion_de;
  // Keyed by user, so the check does not depend on the order in which the two movements are
  // listed. An action code without a label is shown as it is, like ALGO_NUEVO.
  for (int r = 0; r < t.modelo->rowCount(); ++r) accion_de[celda(*t.modelo, r, 1)] = celda(*t.modelo, r, 2);
  EXPECT_EQ(accion_de["ana"], "Faltante en el corte de caja");
  EXPECT_EQ(accion_de["beto"], "ALGO_NUEVO");
  EXPECT_EQ(etiqueta_accion(""), "—");

  t.busqueda->setText(" faltaron ");
  t.refrescar();
  EXPECT_EQ(t.modelo->rowCount(), 1);
  EXPECT_EQ(t.texto_filtro(), "Búsqueda: \"faltaron\"");

  // With the two movements above, 498 more make exactly 500. Reaching the limit is enough to
  // switch the footer to its "most recent" wording, even though nothing has been left out yet.
  for (int i = 0; i < 498; ++i)
    base->registrar_auditoria("carla", "OPTIMIZAR_BD", std::nullopt, std::nullopt, QString::number(i));
  t.busqueda->clear();
  t.refrescar();
  EXPECT_EQ(t.modelo->rowCount(), 500);
  EXPECT_EQ(t.pie->text(), "Se muestran los 500 movimientos más recientes. Usa la búsqueda para acotar.");
  EXPECT_EQ(t.texto_filtro(), "Todo el historial");
}

// Exportar abre la vista previa del reporte con su nombre; nada se queda sin avisar.
TEST(TabAuditoria, ExportarAbreLaVistaPreviaDelReporte) {
  BaseTemporal base;
  base->registrar_auditoria("ana", "FALTANTE_CAJA", std::nullopt, std::nullopt, "faltaron $20");
  base->registrar_auditoria("beto", "OPTIMIZAR_BD", std::nullopt, std::nullopt, std::nullopt);
  TabAuditoria t(base.db());
  t.busqueda->setText("faltaron");
  t.refrescar();
  QString nombre;
  QImage imagen;
  Silenciar silencio;
  // The reply has to be registered before the click, since the dialog opens during it. If some
  // other kind of dialog appeared, the cast would give null, nombre and imagen would stay empty,
  // and the checks below would fail.
  silencio.con_dialogo([&](QDialog& d) {
    if (auto* r = dynamic_cast<DialogoReporte*>(&d)) {
      nombre = r->nombre_sugerido();
      imagen = r->imagen();
    }
    return int(QDialog::Rejected);
  });
  t.boton_exportar->click();
  EXPECT_EQ(silencio.dialogos(), QStringList{"Vista previa del reporte"});
  EXPECT_TRUE(nombre.startsWith("auditoria_") && nombre.endsWith(".pdf")) << nombre.toStdString();
  EXPECT_FALSE(imagen.isNull());
  EXPECT_TRUE(silencio.mensajes().empty());
  EXPECT_EQ(silencio.guion_pendiente(), 0u);
}

// Member order matters: the database and both products must exist before the page is built on
// them, and avisos before the callback that increments it. Destruction runs the other way, so the
// page goes before its database. The callback holds this, so the object must stay where it was
// created.
struct Movimientos {
  BaseTemporal base;
  std::int64_t jabon = variante(base.db(), "Jabón", 3, QStringLiteral("1 kg"));
  std::int64_t lavado = variante(base.db(), "Lavado por kilo", std::nullopt);
  int avisos = 0;
  TabMovimientos t{base.db(), [] { return QStringLiteral("ana"); }, false, [this] { ++avisos; }};
  Movimientos() { t.refrescar(); }

  // findText matches the whole text by default, so the size has to be included, as in "Jabón (1
  // kg)". A failed ASSERT leaves just this function; the calling test goes on.
  void elegir(const QString& texto) {
    const int i = t.producto->findText(texto);
    ASSERT_GE(i, 0) << texto.toStdString();
    t.producto->setCurrentIndex(i);
  }
};

TEST(TabMovimientos, InventarioRechazaLoQueNoCuadraYLaEntradaSumaYAvisa) {
  Movimientos m;
  Silenciar s;
  // A medio escribir no elige nada.
  m.t.producto->setEditText("Jab");
  m.t.motivo->setText("conteo");
  m.t.registrar_inventario();
  ASSERT_EQ(errores(s).size(), 1u);
  EXPECT_EQ(errores(s).back().texto, "Escribe parte del nombre y elige el producto de la lista.");

  m.elegir("Lavado por kilo");
  m.t.registrar_inventario();
  ASSERT_EQ(errores(s).size(), 2u);
  EXPECT_EQ(errores(s).back().titulo, "Ese producto no lleva cuenta de piezas");

  // Una salida mayor que la existencia: la frase del almacén, nada anotado.
  m.elegir("Jabón (1 kg)");
  m.t.tipo_inventario->setCurrentText("SALIDA");
  m.t.cantidad->setValue(5);
  // Accepting the confirmation lets the attempt get past the question, so the rejection comes from
  // the stock itself: 5 pieces out of 3.
  s.responder(true);
  m.t.registrar_inventario();
  ASSERT_EQ(errores(s).size(), 3u);
  EXPECT_EQ(errores(s).back().titulo, "No se pudo registrar");
  EXPECT_FALSE(errores(s).back().texto.isEmpty());
  EXPECT_EQ(stock_de(m.base.db(), m.jabon), 3);
  EXPECT_EQ(m.t.modelo_inventario->rowCount(), 0);
  EXPECT_EQ(m.avisos, 0);
  EXPECT_EQ(m.t.motivo->text(), "conteo");

  // Just the type changes here. The product, the quantity of 5 and the reason survive the failed
  // attempt, so the entry gives 3 + 5 = 8; after this success the quantity returns to 1 and the
  // reason is cleared.
  m.t.tipo_inventario->setCurrentText("ENTRADA");
  s.responder(true);
  m.t.registrar_inventario();
  EXPECT_EQ(errores(s).size(), 3u);
  EXPECT_EQ(stock_de(m.base.db(), m.jabon), 8);
  EXPECT_EQ(m.avisos, 1);
  EXPECT_EQ(m.t.cantidad->value(), 1);
  EXPECT_TRUE(m.t.motivo->text().isEmpty());
  ASSERT_EQ(m.t.modelo_inventario->rowCount(), 1);
  EXPECT_EQ(celda(*m.t.modelo_inventario, 0, 1), "Jabón (1 kg)");
  EXPECT_EQ(celda(*m.t.modelo_inventario, 0, 3), "5");
  // Tras recargar sigue elegido el mismo.
  EXPECT_EQ(m.t.variante_elegida(), m.jabon);
}

TEST(TabMovimientos, CajaPideDatosYElNetoNegativoVaEnRojo) {
  Movimientos m;
  Silenciar s;
  EXPECT_EQ(m.t.saldo->text(), "Saldo neto: $0.00");
  m.t.tipo_caja->setCurrentText("SALIDA");
  m.t.concepto->setText("Gas");
  m.t.registrar_caja();
  ASSERT_EQ(errores(s).size(), 1u);
  EXPECT_EQ(errores(s).back().texto, "El monto debe ser mayor a cero.");

  m.t.monto->setValue(200);
  // Declining records nothing but keeps the form filled in, which is why the next attempt can
  // register without typing the amount or concept again.
  s.responder(false);
  m.t.registrar_caja();
  EXPECT_EQ(m.t.modelo_caja->rowCount(), 0);

  s.responder(true);
  m.t.registrar_caja();
  // Still the one error from the zero amount: neither declining nor registering added another.
  EXPECT_EQ(errores(s).size(), 1u);
  ASSERT_EQ(m.t.modelo_caja->rowCount(), 1);
  EXPECT_EQ(m.t.saldo->text(), "Saldo neto: $-200.00");
  EXPECT_TRUE(m.t.saldo->styleSheet().contains(COLOR_SALIDA));
  // The row shows the amount without a sign; the direction of the movement shows up in the net
  // balance, 0 - 200 = -200.
  EXPECT_EQ(celda(*m.t.modelo_caja, 0, 2), "$200.00");
  EXPECT_EQ(m.t.monto->value(), 0);
  EXPECT_TRUE(m.t.concepto->text().isEmpty());
}

// Un monto con centavos se anota y se muestra tal cual se capturó, sin redondear a pesos.
TEST(TabMovimientos, UnMontoConCentavosSeAnotaTalCual) {
  Movimientos m;
  Silenciar s;
  m.t.tipo_caja->setCurrentText("SALIDA");
  m.t.monto->setValue(12.5);
  m.t.concepto->setText("Garrafón");
  m.t.registrar_caja();
  ASSERT_FALSE(s.mensajes().empty());
  // Index 0 is the confirmation question, which mensajes() includes and errores() would filter
  // out. No answer is scripted in this test, so the row expected below relies on Silenciar
  // accepting by default.
  EXPECT_EQ(s.mensajes()[0].texto, "Tipo: SALIDA\nMonto: $12.50\nConcepto: Garrafón\n\n¿Registrarlo?");
  ASSERT_EQ(m.t.modelo_caja->rowCount(), 1);
  // Checks the stored number apart from its formatted text, so rounding in either one would be
  // noticed.
  EXPECT_DOUBLE_EQ(m.t.modelo_caja->fila(0)->real("monto"), 12.5);
  EXPECT_EQ(celda(*m.t.modelo_caja, 0, 2), "$12.50");
  EXPECT_EQ(m.t.saldo->text(), "Saldo neto: $-12.50");
}

}  // namespace
}  // namespace bruvela
