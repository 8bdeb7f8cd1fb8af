// La página de proveedores, su formulario y el historial de compras: el pie que muestra las notas o
// el nombre, el nombre en blanco que no llega al almacén, la baja que avisa del cambio y el historial
// que muestra las 100 más recientes pero cuenta todas.

#include <gtest/gtest.h>

#include "soporte/qt/impresion_qt.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "nucleo/database.h"
#include "qt_ui/kit/dialogos_qt.h"
#include "qt_ui/personas/proveedores_qt.h"
#include "soporte/base_temporal.h"
#include "soporte/qt/modelos_qt.h"

namespace bruvela {
namespace {

using pruebas::BaseTemporal;

// Exercises the supplier page, its form and the purchase history against a temporary database,
// comparing what the widgets show with what was stored. Suppliers and purchases are seeded through
// small helpers, and rows are picked by name through the page's proxy. Dialogs opened by a click
// are driven by handlers registered on Silenciar beforehand, which also records the messages.
// Pages need refrescar before their rows are read, while the history dialog is filled on
// construction.
QString celda(const QAbstractItemModel& m, int fila, int columna) {
  return m.data(m.index(fila, columna), Qt::DisplayRole).toString();
}

// Searches the proxy, not the source model, because selectRow takes a row number in view order. A
// missing name marks the test as failed but does not stop it, so the checks that follow still run
// with the earlier selection.
void elegir(TabProveedores& t, const QString& nombre) {
  for (int r = 0; r < t.proxy->rowCount(); ++r)
    if (celda(*t.proxy, r, 0) == nombre) {
      t.tabla->selectRow(r);
      return;
    }
  ADD_FAILURE() << "sin renglón " << nombre.toStdString();
}

// Returns the new supplier's id. The phone is the same for all, so a test can expect it in
// whichever row it looks at.
std::int64_t proveedor(Database& db, const QString& nombre, const QString& notas = {}) {
  return db.agregar_proveedor({.nombre = nombre, .telefono = "5550001111", .notas = notas});
}

TEST(TabProveedores, ElPieMuestraLasNotasOElNombreYLosBotonesSiguenLaSeleccion) {
  BaseTemporal base;
  proveedor(base.db(), "Químicos del Bajío", "Entrega martes y viernes");
  proveedor(base.db(), "Bolsas Roma");
  TabProveedores t(base.db());
  t.refrescar();
  auto probadores = pruebas::probar_modelos(t);
  EXPECT_EQ(t.pie->text(), "2 proveedor(es). Doble clic para editar.");
  for (QPushButton* b : {t.boton_editar, t.boton_historial, t.boton_eliminar}) EXPECT_FALSE(b->isEnabled());
  // Bolsas Roma was added second yet comes first, so the list does not follow the order of
  // insertion. It has no contact, which the next column shows as a dash.
  EXPECT_EQ(celda(*t.modelo, 0, 0), "Bolsas Roma");
  EXPECT_EQ(celda(*t.modelo, 0, 1), "—");
  EXPECT_EQ(celda(*t.modelo, 0, 2), "5550001111");

  elegir(t, "Químicos del Bajío");
  EXPECT_EQ(t.pie->text(), "Entrega martes y viernes");
  for (QPushButton* b : {t.boton_editar, t.boton_historial, t.boton_eliminar}) EXPECT_TRUE(b->isEnabled());
  elegir(t, "Bolsas Roma");
  // Without notes the footer falls back to the name, and the notes of the supplier chosen before
  // must not linger.
  EXPECT_EQ(t.pie->text(), "Bolsas Roma");
}

TEST(FormularioProveedor, NombreEnBlancoNoLlegaAlAlmacenYElAltaDevuelveSuId) {
  BaseTemporal base;
  Silenciar s;
  FormularioProveedor f(nullptr, base.db());
  f.nombre->setText("   ");
  f.contacto->setText("Marta");
  f.guardar();
  EXPECT_EQ(s.mensajes(),
            (std::vector<MensajeRegistrado>{{TIPO_ERROR, "Falta un dato", "El nombre del proveedor es obligatorio."}}));
  EXPECT_FALSE(f.guardado);
  // A rejected save leaves the form as it was typed. The second attempt below reuses it without
  // filling in the contact again, and still stores "Marta".
  EXPECT_EQ(f.contacto->text(), "Marta");
  EXPECT_EQ(pruebas::contar_filas(base.db(), "proveedores"), 0);

  f.nombre->setText("  Bolsas Roma ");
  f.correo->setText(" ventas@roma.mx ");
  f.guardar();
  ASSERT_TRUE(f.guardado);
  // Both assertions stop the test here on failure, since the next line dereferences the optional
  // id.
  ASSERT_TRUE(f.id_guardado.has_value());
  const Fila p = *base->obtener_proveedor(*f.id_guardado);
  EXPECT_EQ(p.texto("nombre"), "Bolsas Roma");
  EXPECT_EQ(p.texto("contacto"), "Marta");
  EXPECT_EQ(p.texto("correo"), "ventas@roma.mx");
  EXPECT_EQ(p.entero("es_ejemplo"), 0);
}

TEST(TabProveedores, EditarYEliminarRecarganYAvisanDelCambio) {
  BaseTemporal base;
  const auto id = proveedor(base.db(), "Bolsas Roma");
  proveedor(base.db(), "Químicos del Bajío");
  // Declared before the page because the page's callback holds a reference to it.
  int cambios = 0;
  TabProveedores t(
      base.db(), [] { return std::optional<QString>("admin"); }, false, [&] { ++cambios; });
  t.refrescar();
  elegir(t, "Bolsas Roma");

  Silenciar s(true);
  // The handler has to be registered before the click, as the form is opened and answered inside
  // that click.
  s.con_dialogo([](QDialog& d) {
    auto& f = dynamic_cast<FormularioProveedor&>(d);
    EXPECT_EQ(f.nombre->text(), "Bolsas Roma");
    f.notas->setText("Pedir con dos días");
    f.guardar();
    return f.result();
  });
  QTest::mouseClick(t.boton_editar, Qt::LeftButton);
  EXPECT_EQ(cambios, 1);
  EXPECT_EQ(t.pie->text(), "Pedir con dos días");  // recargada, con el mismo renglón elegido

  // Cancelar no avisa.
  s.con_dialogo([](QDialog&) { return int(QDialog::Rejected); });
  QTest::mouseClick(t.boton_editar, Qt::LeftButton);
  EXPECT_EQ(cambios, 1);

  // This click relies on the supplier still being selected after the reload and the cancelled
  // edit; with no selection the button is disabled and the click would do nothing.
  QTest::mouseClick(t.boton_eliminar, Qt::LeftButton);
  EXPECT_EQ(s.mensajes().back().texto, "¿Eliminar a 'Bolsas Roma'?");
  EXPECT_EQ(cambios, 2);
  EXPECT_EQ(t.modelo->rowCount(), 1);
  EXPECT_FALSE(t.fila_elegida().has_value());
  // Removal keeps the record and clears activo: it can still be fetched by id, while the page and
  // the listing are left with one supplier.
  EXPECT_EQ(base->obtener_proveedor(id)->entero("activo"), 0);
  EXPECT_TRUE(base->listar_proveedores().size() == 1);
}

// Database with a single product and variant, ready for purchases. The unit cost is fixed at 10,
// so a purchase's total is ten times its pieces. Passing std::nullopt as quien records a purchase
// with no employee.
struct ConCompras {
  BaseTemporal base{"2026-07-01 09:00:00"};
  std::int64_t producto = 0, variante = 0;
  ConCompras() {
    DatosProducto p;
    p.nombre = QStringLiteral("Detergente");
    p.categoria = QStringLiteral("Insumos");
    p.precio_costo = 30;
    p.precio_venta = 45;
    producto = base->agregar_producto_con_variantes(p, {{.tamano = "5 L", .stock = 0}});
    variante = base->listar_variantes_producto(producto).front().entero("id");
  }
  void comprar(std::int64_t proveedor_id, std::int64_t piezas, const QString& notas = {},
               std::optional<QString> quien = QStringLiteral("admin")) {
    base->registrar_compra(proveedor_id,
                           {{.variante_id = variante,
                             .producto_id = producto,
                             .nombre = "Detergente",
                             .cantidad = piezas,
                             .costo_unitario = 10}},
                           quien, notas);
  }
};

TEST(DialogoHistorialProveedor, CientoVeinteComprasMuestraLasCienMasRecientesYCuentaTodas) {
  ConCompras c;
  const auto id = proveedor(c.base.db(), "Bolsas Roma");
  const auto otro = proveedor(c.base.db(), "Químicos del Bajío");
  for (int i = 0; i < 120; ++i) {
    // Ten purchases a day, hourly from 08:30 to 17:30, give each one a distinct time and make the
    // order predictable: i = 0 falls on 2026-07-01 08:30 and i = 119 on 2026-07-12 17:30.
    c.base.fijar_hora(QStringLiteral("2026-07-%1 %2:30:00")
                          .arg(1 + i / 10, 2, 10, QLatin1Char('0'))
                          .arg(8 + i % 10, 2, 10, QLatin1Char('0')));
    c.comprar(id, 1 + i, i == 119 ? QStringLiteral("Factura 88") : QString(),
              i == 119 ? std::nullopt : std::optional<QString>("admin"));
  }
  // If this one leaked in, the summary would read 121 purchases and $77,600.00.
  c.comprar(otro, 500);  // de otro proveedor: no cuenta
  DialogoHistorialProveedor d(nullptr, c.base.db(), *c.base->obtener_proveedor(id));
  auto probadores = pruebas::probar_modelos(d);
  EXPECT_EQ(d.windowTitle(), "Historial de compras — Bolsas Roma");
  EXPECT_EQ(d.modelo->rowCount(), 100);
  // 10 × (1 + … + 120) = 72,600
  EXPECT_EQ(d.resumen->text(), "120 compra(s) registradas · $72,600.00 comprados en total");
  // The top row is i = 119: 120 pieces at 10 make $1,200.00, with no employee and the one note
  // given. Row 99 is then i = 20, the first purchase of the third day.
  EXPECT_EQ(celda(*d.modelo, 0, 0), "2026-07-12 17:30:00");
  EXPECT_EQ(celda(*d.modelo, 0, 1), "$1,200.00");
  EXPECT_EQ(celda(*d.modelo, 0, 2), "—");
  EXPECT_EQ(celda(*d.modelo, 0, 3), "Factura 88");
  EXPECT_EQ(celda(*d.modelo, 99, 0), "2026-07-03 08:30:00");  // las 20 más viejas quedan fuera
  // The notice label exists just when there are no purchases; otherwise the pointer stays null, so
  // it has to be checked before use.
  EXPECT_EQ(d.sin_compras, nullptr);
}

TEST(DialogoHistorialProveedor, SinComprasDiceDondeSeCapturan) {
  BaseTemporal base;
  const auto id = proveedor(base.db(), "Bolsas Roma");
  DialogoHistorialProveedor d(nullptr, base.db(), *base->obtener_proveedor(id));
  EXPECT_EQ(d.resumen->text(), "0 compra(s) registradas · $0.00 comprados en total");
  ASSERT_NE(d.sin_compras, nullptr);
  EXPECT_TRUE(d.sin_compras->text().startsWith("A este proveedor no se le ha registrado ninguna compra todavía."));
}

}  // namespace
}  // namespace bruvela
