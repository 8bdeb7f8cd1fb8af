// La página de clientes, su formulario y el historial: los rechazos del almacén con su oración, las
// casillas de tarjeta y límite, el RFC en mayúsculas, el descuento con decimales, lo que se guarda al
// editar (solo lo que cambió) y el historial que muestra 100 ventas pero cuenta todas.

#include <gtest/gtest.h>

#include "soporte/qt/impresion_qt.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "nucleo/database.h"
#include "qt_ui/kit/dialogos_qt.h"
#include "qt_ui/personas/clientes_qt.h"
#include "soporte/base_temporal.h"
#include "soporte/qt/modelos_qt.h"

namespace bruvela {
namespace {

using pruebas::BaseTemporal;

// Reads the text through the model's display role, so the tests compare what the person sees
// ("12.5%", "—") and not the stored number. It takes the abstract model, which lets the clients
// page and the history dialog share it.
QString celda(const QAbstractItemModel& m, int fila, int columna) {
  return m.data(m.index(fila, columna), Qt::DisplayRole).toString();
}

// Elige en la página el renglón de ese nombre (en el orden que tenga la vista).
void elegir(TabClientes& t, const QString& nombre) {
  // Only rows already loaded into the model are searched, and the first match wins when names
  // repeat. The small catalogs used with this helper fit in the first page.
  for (int r = 0; r < t.modelo->rowCount(); ++r)
    if (celda(*t.modelo, r, 0) == nombre) {
      // The model's row number goes straight to the view, so both must number their rows alike,
      // also after sorting.
      t.tabla->selectRow(r);
      return;
    }
  // This marks the test as failed but does not stop it: the lines after the call still run with
  // whatever selection there was before.
  ADD_FAILURE() << "sin renglón " << nombre.toStdString();
}

// Adds a client straight through the store with just a name and a discount. Other columns stay
// empty, which the table test relies on when it expects a dash.
std::int64_t cliente(Database& db, const QString& nombre, double descuento = 0) {
  DatosCliente d;
  d.nombre = nombre;
  d.descuento = descuento;
  return db.agregar_cliente(d);
}

// One row of the rejection table: llenar fills a fresh form, esperado is the single message that
// saving must produce, and nombre identifies the case if it fails.
struct CasoRechazo {
  const char* nombre;
  std::function<void(FormularioCliente&)> llenar;
  MensajeRegistrado esperado;
};

TEST(FormularioCliente, LoQueFaltaYLoQueElAlmacenRechazaDejaElFormularioAbierto) {
  const QString falta = QStringLiteral("Falta un dato");
  const std::vector<CasoRechazo> casos{
      {"teléfono de 9 dígitos: lo rechaza el almacén con su oración",
       [](FormularioCliente& f) {
         // The name is valid here, so the nine-digit phone is the one thing left to reject.
         f.nombre->setText("Ana López");
         f.telefono->setText("551234567");
       },
       {TIPO_ERROR, "Error de validación", "El teléfono debe tener exactamente 10 dígitos, o dejarse vacío."}},
      {"nombre en blanco",
       [](FormularioCliente& f) {
         // Blanks count as no name at all; the phone has its ten digits so that it cannot cause
         // the rejection.
         f.nombre->setText("   ");
         f.telefono->setText("5512345678");
       },
       {TIPO_ERROR, falta, "El nombre del cliente es obligatorio."}},
      {"tarjeta marcada sin leerla",
       [](FormularioCliente& f) {
         f.nombre->setText("Ana López");
         // Ticking the box is what makes the card number required. Without the tick, the form
         // saves whatever the field holds.
         f.con_tarjeta->setChecked(true);
         f.numero_tarjeta->setText("   ");
       },
       {TIPO_ERROR, falta, "Debes leer la tarjeta del cliente."}},
      {"límite marcado en $0.00",
       [](FormularioCliente& f) {
         f.nombre->setText("Ana López");
         // The amount stays untouched at zero. A ticked limit of zero is refused, while an
         // unticked one is saved as 0.
         f.con_limite->setChecked(true);
       },
       {TIPO_ERROR, falta, "Ingresa el límite de crédito."}},
  };
  // Each case gets its own database, so the final count of zero clients speaks for that case
  // alone.
  for (const CasoRechazo& c : casos) {
    SCOPED_TRACE(c.nombre);
    BaseTemporal base;
    Silenciar s;
    FormularioCliente f(nullptr, base.db());
    c.llenar(f);
    const QString telefono = f.telefono->text();
    f.guardar();
    // Comparing the whole list also catches a second, unexpected message, not just a wrong text.
    EXPECT_EQ(s.mensajes(), std::vector<MensajeRegistrado>{c.esperado});
    EXPECT_FALSE(f.guardado);
    // A QDialog starts with the result Rejected, so this shows that guardar() never accepted the
    // dialog.
    EXPECT_NE(f.result(), QDialog::Accepted);
    EXPECT_EQ(f.telefono->text(), telefono);  // lo capturado se queda
    EXPECT_EQ(pruebas::contar_filas(base.db(), "clientes"), 0);
  }
}

TEST(FormularioCliente, LosLargosMaximosNoDejanTeclearDeMas) {
  BaseTemporal base;
  FormularioCliente f(nullptr, base.db());
  // The keys arrive one by one as if typed, and the surplus one is dropped: eleven digits leave
  // the first ten.
  QTest::keyClicks(f.telefono, "55123456789");
  EXPECT_EQ(f.telefono->text(), "5512345678");
  // Fourteen letters and digits leave thirteen, still in lower case: typing does not change the
  // case, saving does.
  QTest::keyClicks(f.rfc, "loma800101ab12");
  EXPECT_EQ(f.rfc->text(), "loma800101ab1");
  QTest::keyClicks(f.codigo_postal_fiscal, "064001");
  EXPECT_EQ(f.codigo_postal_fiscal->text(), "06400");
}

TEST(FormularioCliente, AltaConRfcEnMayusculasDescuentoDecimalYCasillasSinMarcar) {
  BaseTemporal base;
  Silenciar s;
  FormularioCliente f(nullptr, base.db());
  EXPECT_EQ(f.regimen_fiscal->count(), 10);  // la vacía y los nueve
  EXPECT_EQ(f.uso_cfdi->count(), 6);
  EXPECT_EQ(f.regimen_fiscal->currentIndex(), 0);
  EXPECT_EQ(f.regimen_fiscal->itemText(1), "601 - General de Ley Personas Morales");
  // isHidden() is used because the form is never shown: isVisible() would be false for every
  // field, whereas isHidden() tells which ones the form hid on purpose.
  EXPECT_TRUE(f.numero_tarjeta->isHidden());
  EXPECT_TRUE(f.limite_credito->isHidden());
  f.con_tarjeta->setChecked(true);
  EXPECT_FALSE(f.numero_tarjeta->isHidden());

  // The outer spaces are there to be trimmed; the stored name is compared without them further
  // down.
  f.nombre->setText("  Lavandería Sol  ");
  f.telefono->setText("5512345678");
  f.rfc->setText("lso900101ab3");
  // The entry is found by its key, not by the visible text, which joins key and description. An
  // absent key would give index -1 and leave nothing chosen.
  f.regimen_fiscal->setCurrentIndex(f.regimen_fiscal->findData(QStringLiteral("626")));
  f.uso_cfdi->setCurrentIndex(f.uso_cfdi->findData(QStringLiteral("G03")));
  f.descuento->setValue(12.5);
  f.numero_tarjeta->setText("0004417");
  f.con_tarjeta->setChecked(false);  // desmarcada: el número se guarda para después
  f.guardar();
  EXPECT_EQ(s.mensajes(), std::vector<MensajeRegistrado>{});
  ASSERT_TRUE(f.guardado);
  EXPECT_EQ(f.result(), QDialog::Accepted);

  const Fila c = base->buscar_clientes().at(0);
  EXPECT_EQ(c.texto("nombre"), "Lavandería Sol");
  EXPECT_EQ(c.texto("telefono"), "5512345678");
  EXPECT_EQ(c.texto("rfc"), "LSO900101AB3");
  EXPECT_EQ(c.texto("regimen_fiscal"), "626");
  EXPECT_EQ(c.texto("uso_cfdi"), "G03");
  EXPECT_DOUBLE_EQ(c.real("descuento"), 12.5);
  EXPECT_EQ(c.entero("tiene_tarjeta"), 0);
  // The number survives with its leading zeros because it is kept as text, even though the card
  // flag is 0.
  EXPECT_EQ(c.texto("numero_tarjeta"), "0004417");
  EXPECT_DOUBLE_EQ(c.real("limite_credito"), 0);
  EXPECT_EQ(c.entero("es_ejemplo"), 0);
  // A field left blank is stored as NULL, not as an empty string.
  EXPECT_TRUE(c.es_nulo("codigo_postal_fiscal"));
}

TEST(FormularioCliente, ClaveDelSatDesconocidaSeMuestraVaciaYAlGuardarSeQuita) {
  BaseTemporal base;
  DatosCliente d;
  d.nombre = "Bruno Díaz";
  d.regimen_fiscal = "699";  // ya no está en el catálogo
  d.uso_cfdi = "G03";
  d.tiene_tarjeta = true;
  d.numero_tarjeta = "88001";
  d.limite_credito = 1500;
  const auto id = base->agregar_cliente(d);

  Silenciar s;
  FormularioCliente f(nullptr, base.db(), base->obtener_cliente(id));
  // Index 0 is the empty entry, where the form lands when the stored key has no match in the list.
  EXPECT_EQ(f.regimen_fiscal->currentIndex(), 0);
  EXPECT_EQ(f.uso_cfdi->currentData().toString(), "G03");
  EXPECT_TRUE(f.con_tarjeta->isChecked());
  EXPECT_FALSE(f.numero_tarjeta->isHidden());
  EXPECT_EQ(f.numero_tarjeta->text(), "88001");
  EXPECT_TRUE(f.con_limite->isChecked());
  EXPECT_DOUBLE_EQ(f.limite_credito->value(), 1500);

  // The two boxes behave differently when unticked: the card number stays stored and only its flag
  // drops to 0, while the limit itself goes back to 0.
  f.con_tarjeta->setChecked(false);
  f.con_limite->setChecked(false);
  f.guardar();
  // If saving fails, the first recorded message is printed as the reason; the check for an empty
  // list avoids reading an element that does not exist.
  ASSERT_TRUE(f.guardado) << (s.mensajes().empty() ? "" : s.mensajes()[0].texto.toStdString());
  const Fila c = *base->obtener_cliente(id);
  EXPECT_TRUE(c.es_nulo("regimen_fiscal"));
  EXPECT_EQ(c.texto("uso_cfdi"), "G03");
  EXPECT_EQ(c.entero("tiene_tarjeta"), 0);
  EXPECT_EQ(c.texto("numero_tarjeta"), "88001");
  EXPECT_DOUBLE_EQ(c.real("limite_credito"), 0);
}

// El teléfono llega del celular (otra conexión) mientras el formulario está abierto.
TEST(FormularioCliente, AlEditarSoloSeEscribeLoQueCambioYNoSePisaLoQueLlegoMientras) {
  BaseTemporal base;
  DatosCliente d;
  d.nombre = "Carla Méndez";
  d.telefono = "5511112222";
  d.correo = "carla@viejo.mx";
  d.descuento = 5;
  const auto id = base->agregar_cliente(d);

  Silenciar s;
  // The form must be built before the other connection writes: it loads the phone 5511112222 here
  // and goes on showing it after the stored one has changed.
  FormularioCliente f(nullptr, base.db(), base->obtener_cliente(id));
  {
    auto otra = base.abrir_otra();
    // Starting from the same data makes the phone the one difference that this second writer
    // introduces.
    DatosCliente desde_el_celular = d;
    desde_el_celular.telefono = "5533334444";
    otra->editar_cliente(id, desde_el_celular);
  }
  f.correo->setText("carla@nuevo.mx");
  f.guardar();
  ASSERT_TRUE(f.guardado);
  Fila c = *base->obtener_cliente(id);
  // The form still held the old phone, but nobody touched that field, so saving the new mail
  // leaves 5533334444 in place.
  EXPECT_EQ(c.texto("telefono"), "5533334444");
  EXPECT_EQ(c.texto("correo"), "carla@nuevo.mx");
  EXPECT_DOUBLE_EQ(c.real("descuento"), 5);

  // Lo que la persona sí cambió gana sobre lo guardado.
  FormularioCliente g(nullptr, base.db(), c);
  g.telefono->setText("5599990000");
  g.guardar();
  ASSERT_TRUE(g.guardado);
  EXPECT_EQ(base->obtener_cliente(id)->texto("telefono"), "5599990000");
}

TEST(TabClientes, DescuentoConDecimalesEnLaTablaYElPieYBotonesSegunLaSeleccion) {
  BaseTemporal base;
  cliente(base.db(), "Ana López", 12.5);
  cliente(base.db(), "Bruno Díaz");
  TabClientes t(base.db());
  t.refrescar();
  // Kept in a variable so that the returned object lives until the test ends, through the
  // selections, the refresh and the sort below.
  auto probadores = pruebas::probar_modelos(t);
  ASSERT_EQ(t.modelo->rowCount(), 2);
  EXPECT_EQ(t.pie->text(), "2 cliente(s). Doble clic para editar.");
  EXPECT_FALSE(t.boton_editar->isEnabled());
  EXPECT_FALSE(t.boton_historial->isEnabled());
  EXPECT_FALSE(t.boton_eliminar->isEnabled());
  EXPECT_TRUE(t.boton_agregar->isEnabled());
  EXPECT_EQ(celda(*t.modelo, 0, 4), "12.5%");
  // A discount of zero is shown as a dash, not as "0%".
  EXPECT_EQ(celda(*t.modelo, 1, 4), "—");
  EXPECT_EQ(celda(*t.modelo, 1, 1), "—");

  elegir(t, "Ana López");
  EXPECT_EQ(t.pie->text(), "Ana López  |  descuento de 12.5% en cada venta");
  EXPECT_TRUE(t.boton_editar->isEnabled());
  EXPECT_TRUE(t.boton_eliminar->isEnabled());
  elegir(t, "Bruno Díaz");
  EXPECT_EQ(t.pie->text(), "Bruno Díaz  |  sin descuento");

  // Ordenar por descuento usa el número: 12.5 va después de 5 aunque "1" < "5".
  cliente(base.db(), "Carla Méndez", 5);
  t.refrescar();
  EXPECT_EQ(t.pie->text(), "Bruno Díaz  |  sin descuento");  // la selección se conserva por id
  // The expected order is 0, 5, 12.5, that is Bruno, Carla, Ana. It differs from the alphabetical
  // order of the earlier refresh, so the check fails if the sort does nothing.
  t.tabla->sortByColumn(4, Qt::AscendingOrder);
  EXPECT_EQ(celda(*t.modelo, 0, 0), "Bruno Díaz");
  EXPECT_EQ(celda(*t.modelo, 1, 0), "Carla Méndez");
  EXPECT_EQ(celda(*t.modelo, 2, 0), "Ana López");
}

TEST(TabClientes, SinPermisoNoHayEliminarYEditarDesdeLaPaginaRecargaConLaSeleccion) {
  BaseTemporal base;
  const auto id = cliente(base.db(), "Ana López");
  // With these arguments the delete button is not created at all, so its pointer is null. Code
  // that uses boton_eliminar has to allow for that.
  TabClientes cajero(base.db(), {}, false, false);
  cajero.refrescar();
  EXPECT_EQ(cajero.boton_eliminar, nullptr);
  for (auto* b : cajero.findChildren<QPushButton*>()) EXPECT_NE(b->text(), "Eliminar");

  elegir(cajero, "Ana López");
  Silenciar s;
  // The handler must be registered before the click, because the dialog opens while the click is
  // being processed. It receives the form, edits and saves it, and returns its result.
  s.con_dialogo([](QDialog& d) {
    // Casting to a reference throws if the page opens some other dialog, so the test cannot carry
    // on with the wrong type.
    auto& f = dynamic_cast<FormularioCliente&>(d);
    f.descuento->setValue(7.5);
    f.guardar();
    return f.result();
  });
  QTest::mouseClick(cajero.boton_editar, Qt::LeftButton);
  EXPECT_EQ(s.dialogos(), QStringList{"Editar cliente"});
  EXPECT_DOUBLE_EQ(base->obtener_cliente(id)->real("descuento"), 7.5);
  // The test never calls refrescar() after the click: the page itself reloads the row and keeps it
  // selected once the form is accepted.
  EXPECT_EQ(celda(*cajero.modelo, 0, 4), "7.5%");
  EXPECT_EQ(cajero.pie->text(), "Ana López  |  descuento de 7.5% en cada venta");
}

TEST(TabClientes, EliminarPreguntaYRetiraAlClienteConSuAuditoria) {
  BaseTemporal base;
  const auto id = cliente(base.db(), "Ana López");
  cliente(base.db(), "Bruno Díaz");
  TabClientes t(base.db(), [] { return std::optional<QString>("admin"); });
  t.refrescar();
  elegir(t, "Ana López");
  {
    Silenciar s(false);  // "No"
    t.eliminar();
    EXPECT_EQ(s.mensajes().at(0).texto, "¿Eliminar a 'Ana López'?");
    EXPECT_EQ(t.modelo->rowCount(), 2);
  }
  Silenciar s(true);
  t.eliminar();
  EXPECT_EQ(t.modelo->rowCount(), 1);
  EXPECT_FALSE(t.fila_elegida().has_value());
  EXPECT_EQ(t.pie->text(), "1 cliente(s). Doble clic para editar.");
  // Deleting only turns activo to 0; the client's row stays in the database and can still be read
  // by id.
  EXPECT_EQ(base->obtener_cliente(id)->entero("activo"), 0);
  // Exactly one entry: the attempt answered with "No" left no trace in the audit.
  EXPECT_EQ(pruebas::contar_filas(base.db(), "auditoria"), 1);
}

// Más clientes que una página: lo leído sigue el orden de SQL sin repetir ni saltar a nadie, el pie
// cuenta a todos desde el principio y la búsqueda no distingue acentos ni mayúsculas.
TEST(TabClientes, MilesDeClientesSeLeenPorPaginasEnElOrdenDeSqlYSeBuscanSinAcentos) {
  BaseTemporal base;
  {
    // Rows go in by direct SQL. Multiples of 7 are called "josé pérez", the rest share up to 90
    // names, and rows 49, 99, 149 and so on are inactive, so the list has both ties and clients to
    // leave out.
    Conexion& c = base->conn();
    Escritura w(c);
    // Nombres repetidos en distinta caja: el orden sigue por id y la página siguiente no pierde ninguno.
    for (int i = 0; i < 2 * ModeloPaginado::FILAS_POR_PAGINA + 57; ++i)
      c.ejecutar(
          "INSERT INTO clientes (nombre, telefono, activo) VALUES (?, '', ?)",
          {i % 7 == 0 ? QStringLiteral("josé pérez") : QStringLiteral("Cliente %1").arg(i % 90), i % 50 == 49 ? 0 : 1});
    c.ejecutar("INSERT INTO clientes (nombre, telefono, correo) VALUES ('JOSE PEREZ', '5512345678', NULL)");
    w.confirmar();
  }
  TabClientes t(base.db());
  t.refrescar();
  // The id breaks ties between equal names. Without it the order among them would be undefined and
  // could not be compared row by row.
  const auto esperados =
      base->conn().consultar("SELECT id FROM clientes WHERE activo = 1 ORDER BY nombre COLLATE NOCASE, id");
  EXPECT_EQ(t.modelo->rowCount(), ModeloPaginado::FILAS_POR_PAGINA);
  EXPECT_EQ(t.pie->text(), QStringLiteral("%1 cliente(s). Doble clic para editar.").arg(esperados.size()));
  auto probadores = pruebas::probar_modelos(t);
  while (t.modelo->canFetchMore({})) t.modelo->fetchMore({});
  // The sizes must match before going on, since the loop below dereferences the model's row for
  // each expected client.
  ASSERT_EQ(static_cast<std::size_t>(t.modelo->rowCount()), esperados.size());
  for (std::size_t r = 0; r < esperados.size(); ++r)
    ASSERT_EQ(t.modelo->fila(static_cast<int>(r))->entero("id"), esperados[r].entero("id")) << r;

  // Con y sin acentos, en mayúsculas o no, y por teléfono; la búsqueda espera la pausa.
  struct Caso {
    QString texto;
    // Condition that counts the expected clients directly in the database. It names both
    // spellings, so "JOSE perez" and "pérez" must each find them all; the condition 0 matches
    // nobody.
    const char* sql;
  };
  for (const Caso& caso :
       {Caso{QStringLiteral("JOSE perez"), "nombre IN ('josé pérez', 'JOSE PEREZ')"},
        Caso{QStringLiteral("pérez"), "nombre IN ('josé pérez', 'JOSE PEREZ')"},
        Caso{QStringLiteral("551234"), "telefono = '5512345678'"}, Caso{QStringLiteral("100%"), "0"}}) {
    SCOPED_TRACE(caso.texto.toStdString());
    t.busqueda->setText(caso.texto);
    // Changing the text only starts the pause; calling refrescar() applies the search at once, so
    // the test does not wait for the timer.
    EXPECT_TRUE(t.pausa_busqueda.isActive());
    t.refrescar();
    const auto n =
        base->conn().escalar(std::string("SELECT COUNT(*) FROM clientes WHERE activo = 1 AND ") + caso.sql).entero();
    while (t.modelo->canFetchMore({})) t.modelo->fetchMore({});
    EXPECT_EQ(t.modelo->rowCount(), n);
    EXPECT_EQ(t.pie->text(), QStringLiteral("%1 cliente(s). Doble clic para editar.").arg(n));
  }
  t.busqueda->clear();
  t.refrescar();
  // "Cliente" sorts before "josé" and "Cliente 0" before the other numbers, so this row at the top
  // shows that the whole list is back.
  EXPECT_EQ(t.modelo->fila(0)->texto("nombre"), "Cliente 0");
}

struct ConVentas {
  BaseTemporal base{"2026-08-01 09:00:00"};
  std::int64_t servicio = 0;
  ConVentas() { servicio = base->servicio_base()->entero("id"); }
  // Sells one unit, so the sale's total equals precio. The name is always "Cliente": what ties the
  // sale to a person is cliente_id.
  void vender(std::int64_t cliente_id, double precio, const QString& metodo = QStringLiteral("Efectivo")) {
    RenglonCarrito r{.servicio_id = servicio,
                     .nombre = "Lavado por kilo",
                     .cantidad = 1,
                     .precio_unitario = precio,
                     .costo_unitario = 8};
    base->registrar_venta({r}, metodo, QStringLiteral("Cliente"), std::nullopt, std::nullopt,
                          {.cliente_id = cliente_id});
  }
};

TEST(DialogoHistorialCompras, CientoCincuentaVentasMuestraCienYCuentaTodas) {
  ConVentas v;
  const auto id = cliente(v.base.db(), "Ana López");
  for (int i = 0; i < 150; ++i) {
    // Ten sales a day, from 08:00 to 17:00, each later than the one before: i = 0 falls on day 01
    // at 08:00 and i = 149 on day 15 at 17:00.
    v.base.fijar_hora(QStringLiteral("2026-08-%1 %2:00:00")
                          .arg(1 + i / 10, 2, 10, QLatin1Char('0'))
                          .arg(8 + i % 10, 2, 10, QLatin1Char('0')));
    v.vender(id, 100 + i, i == 149 ? QStringLiteral("Transferencia") : QStringLiteral("Efectivo"));
  }
  DialogoHistorialCompras d(nullptr, v.base.db(), *v.base->obtener_cliente(id));
  auto probadores = pruebas::probar_modelos(d);
  EXPECT_EQ(d.windowTitle(), "Historial de compras — Ana López");
  EXPECT_EQ(d.modelo->rowCount(), 100);
  // 100 + 101 + … + 249 = 26,175
  EXPECT_EQ(d.resumen->text(), "150 compras registradas · $26,175.00 gastados en total");
  // The newest sale comes first: row 0 is i = 149, the only one paid by transfer.
  EXPECT_EQ(celda(*d.modelo, 0, 0), "2026-08-15 17:00:00");
  EXPECT_EQ(celda(*d.modelo, 0, 1), "$249.00");
  EXPECT_EQ(celda(*d.modelo, 0, 2), "Transferencia");
  EXPECT_EQ(d.sin_compras, nullptr);
}

TEST(DialogoHistorialCompras, SinVentasLigadasDiceComoSeLigan) {
  ConVentas v;
  const auto id = cliente(v.base.db(), "Ana López");
  v.base->registrar_venta(
      {RenglonCarrito{
          .servicio_id = v.servicio, .nombre = "Lavado", .cantidad = 1, .precio_unitario = 50, .costo_unitario = 8}},
      "Efectivo", QStringLiteral("Ana López"), std::nullopt, std::nullopt);  // solo el nombre
  DialogoHistorialCompras d(nullptr, v.base.db(), *v.base->obtener_cliente(id));
  // Sharing the name is not enough: a sale registered without cliente_id does not appear in the
  // client's history.
  EXPECT_EQ(d.modelo->rowCount(), 0);
  EXPECT_EQ(d.resumen->text(), "0 compras registradas · $0.00 gastados en total");
  ASSERT_NE(d.sin_compras, nullptr);
  EXPECT_TRUE(d.sin_compras->text().startsWith("Este cliente no tiene compras asociadas todavía."));
}

}  // namespace
}  // namespace bruvela

namespace bruvela {
namespace {

// El almacén falla a media operación: la página lo dice con su razón y no se pierde nada.
TEST(TabClientes, UnaFallaDelAlmacenSeMuestraYNoDejaNadaAMedias) {
  BaseTemporal base;
  const auto id = cliente(base.db(), "Ana López");
  TabClientes t(base.db(), [] { return std::optional<QString>("admin"); });
  t.refrescar();
  elegir(t, "Ana López");
  // With the audit table renamed, the deletion fails when it has to leave its record there, which
  // forces the whole operation to be undone.
  base->conn().ejecutar("ALTER TABLE auditoria RENAME TO auditoria_vieja");
  Silenciar s(true);
  t.eliminar();
  // The first message is the confirmation question and the second the error. The size is asserted
  // because the next lines read position 1.
  ASSERT_EQ(s.mensajes().size(), 2u);
  EXPECT_EQ(s.mensajes()[1].tipo, TIPO_ERROR);
  EXPECT_EQ(s.mensajes()[1].titulo, "No se pudo eliminar");
  EXPECT_FALSE(s.mensajes()[1].texto.isEmpty());
  EXPECT_EQ(base->obtener_cliente(id)->entero("activo"), 1);  // la baja se revirtió entera
  EXPECT_TRUE(t.fila_elegida().has_value());                  // y la selección se queda

  // El historial se abre igual, vacío, aunque no se pueda leer.
  base->conn().ejecutar("ALTER TABLE ventas RENAME TO ventas_viejas");
  // The sales table has also been renamed by now, yet building the dialog must not throw: it ends
  // with no rows and a summary in zeros.
  DialogoHistorialCompras d(&t, base.db(), *base->obtener_cliente(id));
  EXPECT_EQ(d.modelo->rowCount(), 0);
  EXPECT_EQ(d.resumen->text(), "0 compras registradas · $0.00 gastados en total");
}

}  // namespace
}  // namespace bruvela
