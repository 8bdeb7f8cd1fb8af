/*
 * Lists past sales page by page with search and sorting, and lets the selected one be reopened as
 * a ticket or handed to an invoicing callback. PantallaPaginada drives the screen; the overrides
 * here give it columns, order, rows, buttons and footer text. Both row actions start from the
 * selected row's id, so the buttons follow the selection and are re-evaluated after a reload. The
 * registration at the end builds the page from its context and supplies the callback that opens
 * the invoice dialog.
 */
#include "qt_ui/reportes/historial_qt.h"

#include "nucleo/utilidades.h"

#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPushButton>

#include "nucleo/database.h"
#include "nucleo/errores.h"
#include "nucleo/lista_paginada.h"
#include "nucleo/metodos_pago.h"
#include "nucleo/numeros.h"
#include "qt_ui/dispositivos/ticket_qt.h"
#include "qt_ui/facturas/generar_factura_qt.h"
#include "qt_ui/kit/dialogos_qt.h"
#include "qt_ui/kit/estilos_qt.h"
#include "qt_ui/kit/registro_paginas_qt.h"

namespace bruvela {

namespace {

const QString RAYA = QStringLiteral("—");

// Con centavos: la de una venta de $40.00 con $22.50 de costo es $17.50, como en los reportes.
double ganancia(const Fila& f) { return real_o_cero(f, "total") - real_o_cero(f, "costo_total"); }

}  // namespace

TabHistorial::TabHistorial(Database& db, ObtenerEmpleado empleado_getter, bool oscuro,
                           std::function<void(QWidget*, std::int64_t)> facturar, QWidget* parent)
    : PantallaPaginada(db, std::move(empleado_getter), oscuro, parent), facturar_(std::move(facturar)) {
  // Virtual calls reach this class's overrides only after the base constructor has ended, and
  // poner_botones reads facturar_, so building starts here in the body.
  construir();
  al_cambiar_seleccion();
}

QString TabHistorial::titulo() const { return QStringLiteral("🧾  Tickets"); }
QString TabHistorial::ayuda_busqueda() const { return QStringLiteral("(cliente, empleado, método de pago…)"); }

// The string that closes each entry is the SQL expression used for sorting, apart from what is
// drawn. Text columns are lowered and take null as '', so capital letters don't split the names
// and rows without a value sort together. The number is padded to six digits but not cut: 42 is
// drawn as #000042 and 1234567 as #1234567.
std::vector<ColumnaPaginada> TabHistorial::columnas() {
  return {
      {Columna{
           .etiqueta = QStringLiteral("No."),
           .dibujar = [](const Fila& f) { return QStringLiteral("#%1").arg(f.entero("id"), 6, 10, QLatin1Char('0')); },
           .ancho = 90,
           .centrada = true},
       "id"},
      {Columna{.etiqueta = QStringLiteral("Fecha"),
               .dibujar = [](const Fila& f) { return texto_o_vacio(f, "fecha"); },
               .ancho = 180,
               .centrada = true},
       "fecha"},
      {Columna{.etiqueta = QStringLiteral("Cliente"),
               .dibujar = [](const Fila& f) { return texto_o_raya(f, "cliente"); },
               .ancho = 270},  // los nombres completos son largos: que se lean a 1126 px
       "lower(COALESCE(cliente, ''))"},
      {Columna{.etiqueta = QStringLiteral("Atendió"),
               .dibujar = [](const Fila& f) { return texto_o_raya(f, "empleado_usuario"); },
               .ancho = 120,
               .centrada = true},
       "lower(COALESCE(empleado_usuario, ''))"},
      {Columna{.etiqueta = QStringLiteral("Método"),
               .dibujar =
                   [](const Fila& f) {
                     const QString m = texto_o_vacio(f, "metodo_pago");
                     // An empty method gets the dash here, so etiqueta_metodo_pago only receives a
                     // real text.
                     return m.isEmpty() ? RAYA : etiqueta_metodo_pago(m);
                   },
               .ancho = 160,
               .centrada = true},
       "COALESCE(metodo_pago, '')"},
      {Columna{.etiqueta = QStringLiteral("Total"),
               .dibujar = [](const Fila& f) { return QStringLiteral("$") + formato_miles(real_o_cero(f, "total")); },
               .ancho = 130,
               .centrada = true},
       "total"},
      // Se ordena por la diferencia exacta, no por la que se muestra redondeada.
      {Columna{.etiqueta = QStringLiteral("Ganancia"),
               .dibujar = [](const Fila& f) { return QStringLiteral("$") + formato_miles(ganancia(f)); },
               .ancho = 130,
               .centrada = true},
       "(total - costo_total)"},
  };
}

OrdenPagina TabHistorial::orden_por_omision() const { return orden_ventas_por_omision(); }

std::vector<Fila> TabHistorial::leer(const QString& busqueda, const OrdenPagina& orden,
                                     const std::optional<CursorPagina>& despues_de, int cuantas) {
  return pagina_de_ventas(db, busqueda, orden, despues_de, cuantas);
}

void TabHistorial::poner_botones(QHBoxLayout* b) {
  boton_ticket =
      boton(QStringLiteral("Ver / Reimprimir ticket"), PRIMARIO(), QStringLiteral("white"), [this] { ver_ticket(); });
  b->addWidget(boton_ticket);
  boton_factura = boton(QStringLiteral("🧾 Generar factura"), PRIMARIO_OSCURO(), QStringLiteral("white"),
                        [this] { generar_factura(); });
  b->addWidget(boton_factura);
  // Hidden rather than left out: boton_factura still exists, and al_cambiar_seleccion can enable
  // or disable it without asking whether invoicing is available.
  boton_factura->setVisible(static_cast<bool>(facturar_));
}

QString TabHistorial::texto_pie(const QString& busqueda) {
  try {
    // Count and sum come from a query over the search, not from the rows loaded so far, so they
    // don't change as more pages are read.
    const Fila t = totales_de_ventas(db, busqueda);
    return QStringLiteral("%1 venta(s) · $%2")
        .arg(t.entero(QStringLiteral("n")))
        .arg(formato_miles(redondear_centavos(t.real(QStringLiteral("suma")))));
  } catch (const std::runtime_error& e) {
    // A failed total is logged and leaves the footer blank; no dialog interrupts the use of the
    // list.
    anotar_falla(QStringLiteral("historial de ventas"), e);
    return {};
  }
}

void TabHistorial::refrescar() {
  PantallaPaginada::refrescar();
  // In Qt a model reset clears the selection without emitting selectionChanged, so the buttons are
  // recomputed by hand; otherwise they could stay enabled with no row behind them.
  al_cambiar_seleccion();
}

void TabHistorial::al_cambiar_seleccion() {
  const bool hay = fila_elegida().has_value();
  // The pointers start as null, and this may run before poner_botones has created the buttons.
  for (QPushButton* b : {boton_ticket, boton_factura})
    if (b) b->setEnabled(hay);
}

void TabHistorial::ver_ticket() {
  try {
    const auto fila = fila_elegida();
    // A double click also ends up here, so the method can't rely on the disabled button to
    // guarantee a row.
    if (!fila) return;
    // The sale is read again by id: the row on screen may be older than the database, and the
    // ticket needs the detail too.
    const VentaConDetalle venta = db.obtener_venta(fila->entero("id"));
    if (!venta.existe()) {
      showerror(QStringLiteral("No se pudo abrir el ticket"), QStringLiteral("Esa venta ya no existe."), this);
      return;
    }
    DialogoTicket d(this, db, venta);
    ejecutar(d);
  } catch (const std::runtime_error& e) {
    showerror(QStringLiteral("No se pudo abrir el ticket"), mensaje_de(e), this);
  }
}

void TabHistorial::generar_factura() {
  // Calling an empty std::function throws bad_function_call, which isn't a runtime_error and would
  // get past the catch below.
  if (!facturar_) return;
  try {
    const auto fila = fila_elegida();
    if (!fila) return;
    facturar_(this, fila->entero("id"));
    // The callback returns nothing, so the list is reread whether or not an invoice came out of
    // it.
    refrescar();
  } catch (const std::runtime_error& e) {
    showerror(QStringLiteral("No se pudo generar la factura"), mensaje_de(e), this);
  }
}

namespace {

const RegistroDePagina registro{{
    .ident = QStringLiteral("tickets"),
    .etiqueta = QStringLiteral("🧾 Tickets"),
    .grupo = QStringLiteral("administracion"),
    .orden = 10,
    .permiso = std::nullopt,
    .ayuda = QStringLiteral("Las ventas ya hechas: buscar una, volver a imprimirla o hacer una devolución."),
    .fabrica = [](const ContextoPagina& ctx) -> QWidget* {
      // The getter is copied because the lambdas outlive this call and must not refer to ctx. An
      // empty getter becomes nullopt instead of being called.
      auto getter = ctx.empleado_getter;
      TabHistorial::ObtenerEmpleado empleado = [getter]() -> std::optional<QString> {
        return getter ? std::optional<QString>(getter()) : std::nullopt;
      };
      // Only the address is captured, so the database must outlive the page.
      Database* db = &ctx.db;
      auto facturar = [db, empleado](QWidget* padre, std::int64_t venta_id) {
        DialogoGenerarFactura d(padre, *db, venta_id, empleado);
        ejecutar(d);
      };
      return new TabHistorial(ctx.db, empleado, ctx.oscuro, facturar);
    },
}};

}  // namespace

}  // namespace bruvela
