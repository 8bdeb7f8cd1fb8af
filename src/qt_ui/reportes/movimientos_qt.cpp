/*
 * Builds one page with two forms, cash and inventory movements, each above a paged table of what
 * is already recorded. A click on a form's button validates, asks for confirmation, writes through
 * Database, clears the fields and calls refrescar. That method rereads both tables, the net cash
 * balance and the product selector, whatever the form used. The type text links the parts:
 * selectors offer it, Database receives it, and colours and signs are decided by comparing it with
 * ENTRADA. Loading the products also fills controla_stock_, which registrar_inventario checks
 * before it accepts a movement.
 */
#include "qt_ui/reportes/movimientos_qt.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QCompleter>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "nucleo/database.h"
#include "nucleo/errores.h"
#include "nucleo/lista_paginada.h"
#include "nucleo/numeros.h"
#include "qt_ui/kit/dialogos_qt.h"
#include "qt_ui/kit/estilos_qt.h"
#include "qt_ui/kit/registro_paginas_qt.h"

namespace bruvela {

namespace {

// These texts are at once the selector's items, the value sent to Database and the value compared
// with the rows read back. Changing one would leave the rows already stored with the old text out
// of the comparison.
const QString ENTRADA = QStringLiteral("ENTRADA");
const QString SALIDA = QStringLiteral("SALIDA");

// Anything other than ENTRADA, an empty type included, takes the exit colour. The fallback sum in
// refrescar follows the same rule and subtracts it.
std::optional<QString> color_tipo(const Fila& f) {
  return texto_o_vacio(f, "tipo") == ENTRADA ? COLOR_ENTRADA : COLOR_SALIDA;
}

// A centavos, como se capturó: una salida de $12.50 no se anota ni se muestra como $13.00.
QString dinero(double monto) { return QStringLiteral("$") + formato_miles(redondear_centavos(monto)); }

// El elegido se pinta en su color, en negritas, también con la lista cerrada.
QComboBox* selector_tipo(QWidget* padre) {
  auto* c = new QComboBox(padre);
  c->addItem(ENTRADA);
  c->addItem(SALIDA);
  // Indexes 0 and 1 depend on the order of the two addItem calls above. This role colours the
  // entries of the open list; the closed box gets its colour from the style sheet in pintar.
  c->setItemData(0, QColor(COLOR_ENTRADA), Qt::ForegroundRole);
  c->setItemData(1, QColor(COLOR_SALIDA), Qt::ForegroundRole);
  auto pintar = [c] {
    const QString color = c->currentText() == ENTRADA ? COLOR_ENTRADA : COLOR_SALIDA;
    c->setStyleSheet(QStringLiteral("QComboBox { color: %1; font-weight: bold; }").arg(color));
  };
  // The selector is also the context of the connection, so the lambda, which holds a bare pointer
  // to it, is disconnected when it is destroyed.
  QObject::connect(c, &QComboBox::currentIndexChanged, c, pintar);
  // The first addItem already made ENTRADA current, before the connection existed, so the initial
  // colour has to be applied by hand.
  pintar();
  return c;
}

TablaProporcional* vista_paginada(ModeloPaginado* modelo, QWidget* padre) {
  auto* vista = new TablaProporcional(modelo->columnas(), padre);
  // setModel doesn't take ownership: the models are created with the page as parent, and the page
  // deletes them. The same column list feeds the view and its setup, so cells and widths come from
  // one definition.
  vista->setModel(modelo);
  preparar_vista(vista, modelo->columnas());
  return vista;
}

QPushButton* boton_registrar(QWidget* padre) {
  return crear_boton(QStringLiteral("Registrar"), EXITO, QStringLiteral("white"), padre);
}

}  // namespace

// db_ is kept as a reference and used by the page loaders and by each write, so the database must
// outlive the page. Both callbacks may be empty and are tested before each call.
TabMovimientos::TabMovimientos(Database& db, std::function<QString()> empleado_getter, bool oscuro,
                               std::function<void()> on_cambio_inventario, QWidget* parent)
    : QWidget(parent),
      db_(db),
      empleado_getter_(std::move(empleado_getter)),
      oscuro_(oscuro),
      on_cambio_inventario_(std::move(on_cambio_inventario)) {
  auto* raiz = new QVBoxLayout(this);
  raiz->setContentsMargins(0, 0, 0, 0);
  raiz->setSpacing(0);
  raiz->addWidget(crear_encabezado(QStringLiteral("🔄"), QStringLiteral("Entradas y Salidas"), this));
  // Una caja sobre la otra: lado a lado, a 1126 px no caben enteras las fechas, los campos ni los
  // encabezados.
  auto* cuerpo = new QVBoxLayout;
  cuerpo->setContentsMargins(20, 16, 20, 16);
  cuerpo->setSpacing(12);
  raiz->addLayout(cuerpo, 1);

  // ----- Caja -----
  auto* caja = new QGroupBox(QStringLiteral("Movimientos de caja"), this);
  auto* vc = new QVBoxLayout(caja);
  auto* fila_c = new QHBoxLayout;
  tipo_caja = selector_tipo(caja);
  monto = new QDoubleSpinBox(caja);
  // No negative amounts: the direction is given by the type, not by the sign. Zero is allowed in
  // the field because it is the resting value after a movement is recorded; registrar_caja is what
  // rejects it.
  monto->setRange(0, 1000000);
  monto->setDecimals(2);
  monto->setGroupSeparatorShown(true);
  monto->setPrefix(QStringLiteral("$ "));
  concepto = new QLineEdit(caja);
  concepto->setPlaceholderText(QStringLiteral("Concepto (obligatorio)"));
  boton_caja = boton_registrar(caja);
  fila_c->addWidget(tipo_caja);
  fila_c->addWidget(monto);
  fila_c->addWidget(concepto, 1);
  fila_c->addWidget(boton_caja);
  vc->addLayout(fila_c);
  saldo = new QLabel(caja);
  vc->addWidget(saldo);
  modelo_caja = new ModeloPaginado(
      {
          {Columna{.etiqueta = QStringLiteral("Fecha"),
                   .dibujar = [](const Fila& r) { return texto_o_vacio(r, "fecha"); },
                   .ancho = 170,
                   .centrada = true},
           "fecha"},
          {Columna{.etiqueta = QStringLiteral("Tipo"),
                   .dibujar = [](const Fila& r) { return texto_o_vacio(r, "tipo"); },
                   .ancho = 110,
                   .centrada = true,
                   .color = color_tipo},
           "tipo"},
          {Columna{.etiqueta = QStringLiteral("Monto"),
                   .dibujar = [](const Fila& r) { return dinero(real_o_cero(r, "monto")); },
                   .ancho = 130,
                   .centrada = true,
                   .color = color_tipo},
           "monto"},
          {Columna{.etiqueta = QStringLiteral("Concepto"),
                   .dibujar = [](const Fila& r) { return texto_o_raya(r, "concepto"); },
                   .ancho = 260},
           "lower(COALESCE(concepto, ''))"},
          {Columna{.etiqueta = QStringLiteral("Empleado"),
                   .dibujar = [](const Fila& r) { return texto_o_raya(r, "empleado_usuario"); },
                   .ancho = 140,
                   .centrada = true},
           "lower(COALESCE(empleado_usuario, ''))"},
      },
      {"fecha", true},
      [this](const OrdenPagina& orden, const std::optional<CursorPagina>& despues, int cuantas) {
        // Runs when the model asks for rows, not while the page is built, which is why it captures
        // the page and reaches the database through db_.
        return leer_pagina(db_.conn(), LISTA_MOVIMIENTOS_CAJA(), QString(), orden, despues, cuantas);
      },
      {}, this);
  tabla_caja = vista_paginada(modelo_caja, caja);
  alto_elastico(tabla_caja, 3);
  vc->addWidget(tabla_caja, 1);
  // Both boxes are added with stretch 1, so they share the spare height equally.
  cuerpo->addWidget(caja, 1);

  // ----- Inventario -----
  auto* inv = new QGroupBox(QStringLiteral("Movimientos de inventario"), this);
  auto* vi = new QVBoxLayout(inv);
  auto* fila_i = new QHBoxLayout;
  tipo_inventario = selector_tipo(inv);
  producto = new QComboBox(inv);
  producto->setEditable(true);
  // Without NoInsert, pressing Enter would add the typed text as a new entry, one with no variant
  // id behind it.
  producto->setInsertPolicy(QComboBox::NoInsert);
  producto->lineEdit()->setPlaceholderText(QStringLiteral("Escribe para buscar el producto…"));
  producto->setMinimumContentsLength(8);
  // The width follows the minimum of 8 characters instead of the longest product name, which could
  // push the other fields out of the row.
  producto->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  if (QCompleter* c = producto->completer()) {
    // Matches anywhere in the text, not just at the start: typing «500» finds «Agua (500 ml)». A
    // match in the middle can't be completed inside the line itself, hence the popup list.
    c->setFilterMode(Qt::MatchContains);
    c->setCaseSensitivity(Qt::CaseInsensitive);
    c->setCompletionMode(QCompleter::PopupCompletion);
  }
  cantidad = new QSpinBox(inv);
  // Starts at 1, so neither zero nor a negative number can be entered and registrar_inventario
  // needs no check of its own. As with cash, the type gives the direction.
  cantidad->setRange(1, 1000000);
  cantidad->setPrefix(QStringLiteral("× "));
  motivo = new QLineEdit(inv);
  motivo->setPlaceholderText(QStringLiteral("Motivo (obligatorio)"));
  boton_inventario = boton_registrar(inv);
  fila_i->addWidget(tipo_inventario);
  // El producto se lleva más que el motivo: su texto de ayuda es el largo.
  fila_i->addWidget(producto, 3);
  fila_i->addWidget(cantidad);
  fila_i->addWidget(motivo, 2);
  fila_i->addWidget(boton_inventario);
  vi->addLayout(fila_i);
  auto* ayuda = crear_etiqueta(QStringLiteral("También los dejan el surtido, las compras a proveedor y los ajustes. "
                                              "Una venta descuenta el stock sin registrar movimiento."),
                               "ayuda", inv);
  ayuda->setWordWrap(true);
  vi->addWidget(ayuda);
  modelo_inventario = new ModeloPaginado(
      {
          // Pesos para que a 1126 px se lean enteros la fecha con su hora y el producto con su tamaño.
          {Columna{.etiqueta = QStringLiteral("Fecha"),
                   .dibujar = [](const Fila& r) { return texto_o_vacio(r, "fecha"); },
                   .ancho = 190,
                   .centrada = true},
           "fecha"},
          {Columna{.etiqueta = QStringLiteral("Producto"),
                   .dibujar =
                       [](const Fila& r) {
                         // With a variant it reads «Agua (500 ml)»; without one, just «Agua», with
                         // no empty parentheses. Sorting looks at the name alone, so the sizes of
                         // one product stay together but in no order by size.
                         const QString d = texto_o_vacio(r, "variante_desc");
                         const QString n = texto_o_raya(r, "nombre_producto");
                         return d.isEmpty() ? n : QStringLiteral("%1 (%2)").arg(n, d);
                       },
                   .ancho = 280},
           "lower(COALESCE(nombre_producto, ''))"},
          {Columna{.etiqueta = QStringLiteral("Tipo"),
                   .dibujar = [](const Fila& r) { return texto_o_vacio(r, "tipo"); },
                   .ancho = 100,
                   .centrada = true,
                   .color = color_tipo},
           "tipo"},
          {Columna{.etiqueta = QStringLiteral("Cant."),
                   .dibujar = [](const Fila& r) { return texto_o_vacio(r, "cantidad"); },
                   .ancho = 80,
                   .centrada = true,
                   .color = color_tipo},
           "cantidad"},
          {Columna{.etiqueta = QStringLiteral("Motivo"),
                   .dibujar = [](const Fila& r) { return texto_o_raya(r, "motivo"); },
                   .ancho = 250},
           "lower(COALESCE(motivo, ''))"},
          {Columna{.etiqueta = QStringLiteral("Empleado"),
                   .dibujar = [](const Fila& r) { return texto_o_raya(r, "empleado_usuario"); },
                   .ancho = 140,
                   .centrada = true},
           "lower(COALESCE(empleado_usuario, ''))"},
      },
      {"fecha", true},
      [this](const OrdenPagina& orden, const std::optional<CursorPagina>& despues, int cuantas) {
        return leer_pagina(db_.conn(), LISTA_MOVIMIENTOS_INVENTARIO(), QString(), orden, despues, cuantas);
      },
      {}, this);
  tabla_inventario = vista_paginada(modelo_inventario, inv);
  alto_elastico(tabla_inventario, 3);
  vi->addWidget(tabla_inventario, 1);
  cuerpo->addWidget(inv, 1);

  connect(boton_caja, &QPushButton::clicked, this, [this] { registrar_caja(); });
  connect(boton_inventario, &QPushButton::clicked, this, [this] { registrar_inventario(); });

  setStyleSheet(hoja(oscuro_));
  // Las listas se leen al mostrarse la página, no al construirla.
}

void TabMovimientos::poner_oscuro(bool v) {
  oscuro_ = v;
  // Only the page's sheet changes. The type selectors and the balance have sheets of their own,
  // which win over an ancestor's, so their entry and exit colours are the same in both themes.
  setStyleSheet(hoja(oscuro_));
}

// The order matters at the start: the cash table is reloaded before the balance is calculated,
// because if the database can't give the balance, the sum is made from that table's rows.
void TabMovimientos::refrescar() {
  // El saldo neto es de todos los movimientos, sumado en SQL; la tabla trae de a una página.
  modelo_caja->reiniciar();
  double neto = 0;
  try {
    neto = db_.saldo_movimientos_caja().saldo;
  } catch (const std::runtime_error& e) {
    // Sin el saldo del almacén, el de lo que sí se leyó.
    anotar_falla(QStringLiteral("saldo de caja"), e);
    // Covers only the rows loaded in the table, so it may differ from the full balance. An entry
    // of 100.00 and an exit of 30.50 leave 69.50.
    for (const Fila& m : modelo_caja->filas())
      neto += texto_o_vacio(m, "tipo") == ENTRADA ? real_o_cero(m, "monto") : -real_o_cero(m, "monto");
  }
  // Adding doubles leaves residues: 0.30 - 0.10 - 0.20 gives a tiny negative number, not zero.
  // Unrounded, a balance of zero would fail the test below and be painted as an exit.
  neto = redondear_centavos(neto);
  saldo->setText(QStringLiteral("Saldo neto: %1").arg(dinero(neto)));
  // Todo en la hoja: la de la página manda sobre setFont.
  saldo->setStyleSheet(
      QStringLiteral("QLabel { color: %1; font-size: %2pt; font-weight: bold; background: transparent; }")
          .arg(neto >= 0 ? COLOR_ENTRADA : COLOR_SALIDA)
          .arg(PT_MEDIANA));
  modelo_inventario->reiniciar();
  llenar_productos();
}

// Rebuilds the selector and the stock map together, from the same rows, and tries to leave the
// user's choice or half-typed text as it was.
void TabMovimientos::llenar_productos() {
  // Choice and text are saved before clear(), which wipes both.
  const std::optional<std::int64_t> antes = variante_elegida();
  const QString escrito = producto->currentText();
  std::vector<Fila> variantes;
  try {
    variantes = db_.buscar_variantes(QString());
  } catch (const std::runtime_error& e) {
    // The failure is only logged. The list is then empty, so the selector and the map end up empty
    // as well, and a product that was chosen is deselected.
    anotar_falla(QStringLiteral("productos de los movimientos"), e);
  }
  // clear() and the first addItem change the current index; blocked, those intermediate changes
  // aren't announced to anyone connected to the selector.
  producto->blockSignals(true);
  producto->clear();
  controla_stock_.clear();
  int elegir = -1;
  for (const Fila& v : variantes) {
    const std::int64_t id = v.entero("id");
    // A column that isn't in the row counts as no value, so it is asked for before it is read.
    const auto desc = Database::formatear_variante_desc(
        v.contiene(QStringLiteral("tamano")) ? v.texto_opt(QStringLiteral("tamano")) : std::nullopt,
        v.contiene(QStringLiteral("sabor")) ? v.texto_opt(QStringLiteral("sabor")) : std::nullopt);
    const QString nombre = texto_o_vacio(v, "nombre_producto");
    producto->addItem(desc ? QStringLiteral("%1 (%2)").arg(nombre, *desc) : nombre, QVariant::fromValue<qlonglong>(id));
    // Only an explicit false marks a product as not counted. A missing column or a null gives
    // true, so in doubt the movement is allowed.
    controla_stock_[id] = !v.contiene(QStringLiteral("controla_stock")) ||
                          v.es_nulo(QStringLiteral("controla_stock")) || v.bandera(QStringLiteral("controla_stock"));
    // The entry was just added at the end, so its index is count() - 1. The search is by id, so
    // the choice survives a renamed or moved product.
    if (antes && *antes == id) elegir = producto->count() - 1;
  }
  // Needed even with -1: adding to an empty selector makes its first entry current, and a product
  // nobody chose would look selected.
  producto->setCurrentIndex(elegir);
  // Goes after setCurrentIndex, which rewrites the text. If the chosen variant is gone, its name
  // is removed; if nothing was chosen, what the user was typing comes back.
  if (elegir < 0) producto->setEditText(antes ? QString() : escrito);
  producto->blockSignals(false);
}

std::optional<std::int64_t> TabMovimientos::variante_elegida() const {
  const int i = producto->currentIndex();
  // Editing the text doesn't move the current index. With «Agua (500 ml)» chosen and then cut to
  // «Agua (5», the index still points to the old product, and without this comparison the movement
  // would be recorded against it.
  if (i < 0 || producto->currentText() != producto->itemText(i)) return std::nullopt;
  return producto->itemData(i).toLongLong();
}

void TabMovimientos::registrar_caja() {
  try {
    // Rounded once, at the start, so the amount checked, the one confirmed and the one stored are
    // the same.
    const double m = redondear_centavos(monto->value());
    // Trimmed first, so a concept made only of spaces counts as empty.
    const QString c = concepto->text().trimmed();
    const QString tipo = tipo_caja->currentText();
    if (m <= 0) {
      showerror(QStringLiteral("Falta un dato"), QStringLiteral("El monto debe ser mayor a cero."), this);
      return;
    }
    if (c.isEmpty()) {
      showerror(
          QStringLiteral("Falta un dato"),
          QStringLiteral("El concepto es obligatorio: un movimiento sin explicación no se puede cuadrar después."),
          this);
      return;
    }
    // arg with several texts replaces them all in one pass, so a concept that contains «%1» is
    // shown as written and not taken for a placeholder.
    if (!askyesno(QStringLiteral("Confirmar movimiento de caja"),
                  QStringLiteral("Tipo: %1\nMonto: %2\nConcepto: %3\n\n¿Registrarlo?").arg(tipo, dinero(m), c), this,
                  false))
      return;
    try {
      // The employee is asked for at the moment of writing, not when the page is built, so a
      // change of user in between is respected. Without a getter an empty text is sent.
      db_.registrar_movimiento_caja(tipo, m, c, empleado_getter_ ? empleado_getter_() : QString());
    } catch (const ErrorValidacion& e) {
      showerror(QStringLiteral("Error de validación"), e.mensaje(), this);
      return;
    } catch (const std::runtime_error& e) {
      showerror(QStringLiteral("No se pudo registrar"), mensaje_de(e), this);
      // Leaving here keeps the fields as they were, so the user can correct them and try again.
      return;
    }
    // Reached only after a successful write. Emptying the fields keeps a second click from
    // recording the same movement again: the zero amount is rejected.
    monto->setValue(0);
    concepto->clear();
    refrescar();
  } catch (const std::runtime_error& e) {
    // The write has an inner try of its own, so what arrives here after it comes from the reload.
    // The title says so, and the user isn't led to record again a movement that was already
    // stored.
    showerror(QStringLiteral("No se pudo recargar la página"), mensaje_de(e), this);
  }
}

void TabMovimientos::registrar_inventario() {
  try {
    const auto id = variante_elegida();
    if (!id) {
      showerror(QStringLiteral("Falta un dato"),
                QStringLiteral("Escribe parte del nombre y elige el producto de la lista."), this);
      return;
    }
    const QString nombre = producto->currentText();
    // Uses find and not [], which would insert false for an unknown id and make it look like a
    // product without stock. An id that isn't in the map goes through.
    if (const auto it = controla_stock_.find(*id); it != controla_stock_.end() && !it->second) {
      showerror(QStringLiteral("Ese producto no lleva cuenta de piezas"),
                QStringLiteral("«%1» no se descuenta del inventario, así que un movimiento suyo no movería nada.\n\n"
                               "Si sí quieres contarlo, enciende «Se descuenta del inventario al cobrar» en su ficha "
                               "del Inventario.")
                    .arg(nombre),
                this);
      return;
    }
    const QString m = motivo->text().trimmed();
    if (m.isEmpty()) {
      showerror(QStringLiteral("Falta un dato"),
                QStringLiteral("El motivo es obligatorio: «merma», «se echó a perder», «ajuste por conteo»… Sin él, "
                               "el movimiento no explica nada el día que no cuadre el inventario."),
                this);
      return;
    }
    const QString tipo = tipo_inventario->currentText();
    const int n = cantidad->value();
    // Type, product, quantity and reason were read before asking, and the same values are written
    // below, so what is confirmed is what is recorded.
    if (!askyesno(QStringLiteral("Confirmar movimiento de inventario"),
                  QStringLiteral("Tipo: %1\nProducto: %2\nCantidad: %3\nMotivo: %4\n\n¿Registrarlo?")
                      .arg(tipo, nombre, QString::number(n), m),
                  this, false))
      return;
    try {
      db_.registrar_movimiento_inventario(*id, tipo, n, m, empleado_getter_ ? empleado_getter_() : QString());
    } catch (const std::runtime_error& e) {
      showerror(QStringLiteral("No se pudo registrar"), mensaje_de(e), this);
      return;
    }
    cantidad->setValue(1);
    motivo->clear();
    // llenar_productos selects the same variant again by id, so several movements of one product
    // can be recorded in a row.
    refrescar();
    // Called last, with the movement stored and this page up to date, so whoever listens reads the
    // new stock. It isn't called for cash movements.
    if (on_cambio_inventario_) on_cambio_inventario_();
  } catch (const std::runtime_error& e) {
    showerror(QStringLiteral("No se pudo recargar la página"), mensaje_de(e), this);
  }
}

namespace {

const RegistroDePagina registro{{
    .ident = QStringLiteral("movimientos"),
    .etiqueta = QStringLiteral("🔄 Entradas y Salidas"),
    .grupo = QStringLiteral("cobros"),
    .orden = 10,
    .permiso = std::nullopt,
    .ayuda = QStringLiteral("El dinero que entra y sale sin ser una venta: gastos del día, retiros, pagos sueltos."),
    .fabrica = [](const ContextoPagina& ctx) -> QWidget* {
      // The catalogue-change callback of the context is what the page calls after each inventory
      // movement.
      return new TabMovimientos(ctx.db, ctx.empleado_getter, ctx.oscuro, ctx.al_cambiar_catalogo);
    },
}};

}  // namespace

}  // namespace bruvela
