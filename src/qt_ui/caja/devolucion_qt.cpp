/*
 * Handles the return of products from an earlier sale: a ticket number is looked up, rows are
 * picked from it into a return list, and the database is asked to record that list with a reason.
 * A search fills venta_id_ and devolvibles_ and empties devolucion_; adding and removing rows
 * change devolucion_ and then redraw through mostrar_devolucion, which also asks the database how
 * the money is split and keeps the answer in reparto_. Registering shows those amounts for
 * confirmation before anything is written, so a search and at least one added row have to come
 * first. Both tables carry each row's vector index in a field named "i", which is how a selected
 * row leads back to its data.
 */
#include "qt_ui/caja/devolucion_qt.h"

#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <cmath>
#include <limits>
#include <map>

#include "nucleo/database.h"
#include "nucleo/errores.h"
#include "nucleo/numeros.h"
#include "qt_ui/kit/dialogos_qt.h"
#include "qt_ui/kit/estilos_qt.h"
#include "qt_ui/kit/iconos_qt.h"
#include "qt_ui/kit/tablas_qt.h"

namespace bruvela {

namespace {

// The object name gives style sheets something to select these captions by.
QLabel* captura(const QString& texto, QWidget* parent) {
  auto* e = new QLabel(texto, parent);
  e->setObjectName(QStringLiteral("etiqueta"));
  return e;
}

QString cantidad_texto(double x) { return formato_general(x); }

// The field name is copied into a QString that both lambdas capture by value, so the column does
// not depend on the caller's pointer later. Sorting uses the number and not its drawn text: as
// text, 10 would come before 9.
Columna numero(const QString& etiqueta, const char* campo, int ancho) {
  const QString c = QString::fromLatin1(campo);
  return Columna{.etiqueta = etiqueta,
                 .dibujar = [c](const Fila& f) { return cantidad_texto(f.real(c)); },
                 .ancho = ancho,
                 .ordenar = [c](const Fila& f) { return ClaveOrden(f.real(c)); },
                 .centrada = true};
}

// Reads "nombre", so rows must have that field filled before they reach the model. The sort key is
// lowercased so that capitals do not split the order.
Columna producto(int ancho) {
  return Columna{.etiqueta = QStringLiteral("Producto"),
                 .dibujar = [](const Fila& f) { return f.texto("nombre"); },
                 .ancho = ancho,
                 .ordenar = [](const Fila& f) { return ClaveOrden(f.texto("nombre").toLower()); }};
}

}  // namespace

std::optional<std::int64_t> leer_numero_ticket(const QString& texto) { return leer_folio(texto); }

// Null and empty text count the same at each step: the product name is tried first, then "nombre",
// then a dash, so a row is never left blank. The variant goes in parentheses after whichever was
// used: "Camisa" with variant "M" gives "Camisa (M)", and without a variant just "Camisa".
QString nombre_de_renglon(const Fila& renglon) {
  QString nombre = renglon.texto_opt("nombre_producto").value_or(QString());
  if (nombre.isEmpty()) nombre = renglon.texto_opt("nombre").value_or(QString());
  if (nombre.isEmpty()) nombre = QStringLiteral("—");
  const QString desc = renglon.texto_opt("variante_desc").value_or(QString());
  if (!desc.isEmpty()) nombre += QStringLiteral(" (%1)").arg(desc);
  return nombre;
}

// Builds the widgets from top to bottom, connects the buttons, and only then draws the empty
// return. The Database is held by reference and has to outlive the dialog.
DialogoDevolucion::DialogoDevolucion(QWidget* parent, Database& db, ObtenerEmpleado empleado_getter)
    : DialogoQueCabe(parent), db_(db), empleado_getter_(std::move(empleado_getter)) {
  setWindowTitle(QStringLiteral("Devolución"));
  poner_icono_ventana(this, QStringLiteral("↩"));
  setMinimumSize(900, 640);

  auto* raiz = new QVBoxLayout(this);
  raiz->setContentsMargins(0, 0, 0, 0);
  raiz->setSpacing(0);
  raiz->addWidget(crear_encabezado(QStringLiteral("↩"), QStringLiteral("Devolución"), this));
  auto* cuerpo = new QVBoxLayout();
  cuerpo->setContentsMargins(24, 18, 24, 20);
  cuerpo->setSpacing(10);
  raiz->addLayout(cuerpo, 1);

  auto* fila_ticket = new QHBoxLayout();
  campo_ticket = new QLineEdit(this);
  campo_ticket->setMaximumWidth(160);
  campo_ticket->setPlaceholderText(QStringLiteral("000123"));
  auto* boton_buscar =
      crear_boton(QStringLiteral("Buscar"), PRIMARIO(), QStringLiteral("white"), this, {.sin_omision = true});
  fila_ticket->addWidget(captura(QStringLiteral("No. de ticket"), this));
  fila_ticket->addWidget(campo_ticket);
  fila_ticket->addWidget(boton_buscar);
  fila_ticket->addStretch(1);
  cuerpo->addLayout(fila_ticket);

  linea_venta = new QLabel(QStringLiteral("Busca un ticket para ver sus productos."), this);
  linea_venta->setObjectName(QStringLiteral("ayuda"));
  cuerpo->addWidget(linea_venta);

  modelo_venta = new ModeloTabla({producto(300), numero(QStringLiteral("Vendido"), "vendido", 110),
                                  numero(QStringLiteral("Ya devuelto"), "devuelto", 140),
                                  numero(QStringLiteral("Se puede devolver"), "disponible", 210)},
                                 {}, {}, {}, this);
  // The table and its sorting proxy are kept as a pair because elegido needs both to turn a
  // selection into a row of data.
  std::tie(tabla_venta, proxy_venta) = armar_tabla(modelo_venta, {}, this);
  cuerpo->addWidget(tabla_venta, 3);

  auto* fila_cantidad = new QHBoxLayout();
  campo_cantidad = new QSpinBox(this);
  // Starting at 1 keeps zero and negative quantities out of agregar. The upper limit is only a
  // bound for the widget; what the sale still allows is checked when the row is added.
  campo_cantidad->setRange(1, 100000);
  auto* boton_agregar = crear_boton(QStringLiteral("Agregar a la devolución"), PRIMARIO(), QStringLiteral("white"),
                                    this, {.sin_omision = true});
  fila_cantidad->addWidget(captura(QStringLiteral("Cantidad a devolver"), this));
  fila_cantidad->addWidget(campo_cantidad);
  fila_cantidad->addWidget(boton_agregar);
  fila_cantidad->addStretch(1);
  cuerpo->addLayout(fila_cantidad);

  modelo_devolucion =
      new ModeloTabla({producto(340), numero(QStringLiteral("Cant."), "cantidad", 110),
                       Columna{.etiqueta = QStringLiteral("Se reembolsa"),
                               .dibujar = [](const Fila& f) { return formato_moneda(f.real("reembolso")); },
                               .ancho = 170,
                               .ordenar = [](const Fila& f) { return ClaveOrden(f.real("reembolso")); },
                               .centrada = true}},
                      {}, {}, {}, this);
  std::tie(tabla_devolucion, proxy_devolucion) = armar_tabla(modelo_devolucion, {}, this);
  cuerpo->addWidget(tabla_devolucion, 2);

  auto* pie = new QHBoxLayout();
  etiqueta_reembolso = new QLabel(this);
  etiqueta_reembolso->setStyleSheet(QStringLiteral("font-size: 22pt; font-weight: bold;"));
  linea_saldo = new QLabel(this);
  linea_saldo->setObjectName(QStringLiteral("aviso"));
  linea_saldo->setWordWrap(true);
  // Stays hidden until mostrar_devolucion finds an amount taken off the order's balance.
  linea_saldo->hide();
  campo_motivo = new QLineEdit(this);
  campo_motivo->setMinimumWidth(260);
  campo_motivo->setPlaceholderText(QStringLiteral("Por qué se devuelve"));
  auto* boton_quitar = crear_boton(QStringLiteral("Quitar"), FONDO_ALT, TEXTO_NEUTRO, this, {.sin_omision = true});
  boton_registrar = crear_boton(QStringLiteral("Registrar devolución"), PELIGRO, QStringLiteral("white"), this,
                                {.sin_omision = true});
  auto* boton_cerrar = crear_boton(QStringLiteral("Cerrar"), FONDO_ALT, TEXTO_NEUTRO, this, {.sin_omision = true});
  // El total va en su propio renglón: en una pantalla angosta no le quita lugar al motivo.
  cuerpo->addWidget(etiqueta_reembolso);
  cuerpo->addWidget(linea_saldo);
  pie->addWidget(captura(QStringLiteral("Motivo *"), this));
  pie->addWidget(campo_motivo, 1);
  pie->addWidget(boton_quitar);
  pie->addWidget(boton_registrar);
  pie->addWidget(boton_cerrar);
  cuerpo->addLayout(pie);

  connect(campo_ticket, &QLineEdit::returnPressed, this, &DialogoDevolucion::buscar);
  connect(boton_buscar, &QPushButton::clicked, this, &DialogoDevolucion::buscar);
  connect(boton_agregar, &QPushButton::clicked, this, &DialogoDevolucion::agregar);
  connect(boton_quitar, &QPushButton::clicked, this, &DialogoDevolucion::quitar);
  connect(boton_registrar, &QPushButton::clicked, this, &DialogoDevolucion::registrar);
  connect(boton_cerrar, &QPushButton::clicked, this, &QDialog::reject);

  // Has to come after the lower model and both total labels exist, since it writes to all of them.
  mostrar_devolucion();
  campo_ticket->setFocus();
  setStyleSheet(hoja_de(parent));
}

// The pointer leads into devolvibles_, so it is good only until the next successful search
// rebuilds that vector. Gives nullptr when the variant is not in the current sale.
const RenglonDevolvible* DialogoDevolucion::devolvible_de(std::int64_t variante_id) const {
  for (const RenglonDevolvible& r : devolvibles_)
    if (r.variante_id == variante_id) return &r;
  return nullptr;
}

// Loads a sale and starts a new return from it. Every early exit happens before the members are
// touched, so a mistyped number or a database error leaves the previous ticket and its list on
// screen as they were.
void DialogoDevolucion::buscar() {
  QString texto = campo_ticket->text().trimmed();
  while (texto.startsWith(QLatin1Char('#'))) texto.remove(0, 1);
  // Checked after the "#" marks are removed, so a lone "#" counts as empty too.
  if (texto.isEmpty()) {
    showinfo(QStringLiteral("Aviso"), QStringLiteral("Ingresa un número de ticket."), this);
    return;
  }
  const std::optional<std::int64_t> numero = leer_numero_ticket(texto);
  if (!numero) {
    showerror(QStringLiteral("Error"), QStringLiteral("El número de ticket debe ser numérico."), this);
    return;
  }
  // Both reads go into locals; if the second one throws, the dialog does not end up with one
  // ticket's sale and another's returned quantities.
  VentaConDetalle venta;
  std::map<std::optional<std::int64_t>, double> devueltas;
  try {
    // Zero and negative numbers skip the query and fall through to the "not found" message.
    if (*numero > 0) venta = db_.obtener_venta(*numero);
    if (venta.existe()) devueltas = db_.cantidades_devueltas(*numero);
  } catch (const std::runtime_error& e) {
    showerror(QStringLiteral("Error"), mensaje_de(e), this);
    return;
  }
  if (!venta.existe()) {
    showerror(QStringLiteral("No se encontró"), QStringLiteral("No hay ninguna venta con ese número."), this);
    return;
  }

  venta_id_ = venta.venta.entero("id");
  // Rows picked from the earlier ticket must not be registered against this one. Searching the
  // same ticket again empties the list as well.
  devolucion_.clear();
  const Fila& v = venta.venta;
  QString cliente = v.texto_opt("cliente").value_or(QString()).trimmed();
  if (cliente.isEmpty()) cliente = QStringLiteral("Cliente Mostrador");
  linea_venta->setText(QStringLiteral("Venta %1 · %2 · %3 · %4")
                           .arg(formato_folio(*venta_id_), v.texto("fecha"), formato_moneda(v.real("total")), cliente));

  // Un renglón por variante, en el orden de la venta: el almacén cuenta lo devuelto por variante.
  devolvibles_.clear();
  for (const Fila& d : venta.detalle) {
    const auto variante = d.entero_opt("variante_id");
    if (!variante) continue;  // los servicios no se devuelven aquí
    // Sale lines with the same variant are added into one row. If variant 7 was sold as 2 and then
    // 3, with 1 already returned, the result is a single row with 5 sold and 1 returned. The
    // returned quantity is set only when the row is created, because the map already holds the
    // total for the variant.
    bool sumado = false;
    for (RenglonDevolvible& r : devolvibles_)
      if (r.variante_id == *variante) {
        r.vendido += d.real("cantidad");
        sumado = true;
      }
    if (sumado) continue;
    RenglonDevolvible r;
    r.variante_id = *variante;
    r.nombre_producto = d.texto_opt("nombre_producto").value_or(QString());
    r.variante_desc = d.texto_opt("variante_desc");
    r.precio_unitario = d.real("precio_unitario");
    r.vendido = d.real("cantidad");
    // A variant missing from the map has had nothing returned yet.
    auto it = devueltas.find(*variante);
    r.devuelto = it == devueltas.end() ? 0.0 : it->second;
    devolvibles_.push_back(r);
  }
  std::vector<Fila> filas;
  for (std::size_t i = 0; i < devolvibles_.size(); ++i) {
    const RenglonDevolvible& r = devolvibles_[i];
    Fila f;
    // Position in devolvibles_, not on screen: it stays right when the user sorts the table.
    f.poner(QStringLiteral("i"), static_cast<long long>(i));
    f.poner(QStringLiteral("nombre_producto"), r.nombre_producto);
    f.poner(QStringLiteral("variante_desc"), r.variante_desc);
    // Goes after the two fields above because nombre_de_renglon reads them from this same row.
    f.poner(QStringLiteral("nombre"), nombre_de_renglon(f));
    f.poner(QStringLiteral("vendido"), r.vendido);
    f.poner(QStringLiteral("devuelto"), r.devuelto);
    f.poner(QStringLiteral("disponible"), r.disponible());
    filas.push_back(std::move(f));
  }
  modelo_venta->poner(std::move(filas));
  // The list was just emptied, so this clears the lower table and the totals left from the
  // previous ticket.
  mostrar_devolucion();
}

// The selection gives a row as sorted on screen; the proxy maps it to the model's row, and the "i"
// stored there is the index into the vector behind the table. If several rows are selected, the
// first one counts. The cast is unchecked, so the proxy must sit on a ModeloTabla. Callers still
// compare the index with their vector's size.
std::optional<std::size_t> DialogoDevolucion::elegido(TablaProporcional* tabla, OrdenPython* proxy) const {
  const QModelIndexList filas = tabla->selectionModel()->selectedRows();
  if (filas.isEmpty()) return std::nullopt;
  const QModelIndex fuente = proxy->mapToSource(filas.first());
  const auto* modelo = static_cast<const ModeloTabla*>(proxy->sourceModel());
  const Fila* f = modelo->fila(fuente.row());
  if (!f) return std::nullopt;
  return static_cast<std::size_t>(f->entero("i"));
}

void DialogoDevolucion::agregar() {
  if (!venta_id_) {
    showinfo(QStringLiteral("Aviso"), QStringLiteral("Busca un ticket primero."), this);
    return;
  }
  const auto i = elegido(tabla_venta, proxy_venta);
  if (!i || *i >= devolvibles_.size()) {
    showinfo(QStringLiteral("Aviso"), QStringLiteral("Elige un producto de la venta."), this);
    return;
  }
  const RenglonDevolvible& r = devolvibles_[*i];
  const long long cantidad = campo_cantidad->value();
  // A product already in the return gets its quantity raised instead of a second row, so
  // devolucion_ holds at most one row per variant.
  RenglonDevolucion* ya = nullptr;
  for (RenglonDevolucion& d : devolucion_)
    if (d.variante_id == r.variante_id) ya = &d;
  const long long listada = ya ? ya->cantidad : 0;
  // What is already listed counts against the limit. With 2 available and 1 listed, adding 1
  // passes (2 against 2) and adding 2 is refused (3 against 2). The small margin keeps rounding in
  // the stored doubles from refusing an exact match.
  if (static_cast<double>(cantidad + listada) > r.disponible() + 1e-9) {
    // A temporary row, built only so the warning names the product exactly as the table does.
    Fila f;
    f.poner(QStringLiteral("nombre_producto"), r.nombre_producto);
    f.poner(QStringLiteral("variante_desc"), r.variante_desc);
    showwarning(QStringLiteral("No se puede devolver tanto"),
                QStringLiteral("De '%1' quedan %2 por devolver%3.")
                    .arg(nombre_de_renglon(f))
                    .arg(std::llround(std::max(0.0, r.disponible())))
                    .arg(listada > 0 ? QStringLiteral(" y ya llevas %1 en esta devolución").arg(listada) : QString()),
                this);
    return;
  }
  if (ya)
    ya->cantidad += cantidad;
  else
    devolucion_.push_back(
        RenglonDevolucion{r.variante_id, r.nombre_producto, r.variante_desc, cantidad, r.precio_unitario});
  mostrar_devolucion();
}

// Takes out the whole row, whatever its quantity; with nothing selected it does nothing. The
// redraw renumbers "i" for the rows that moved up.
void DialogoDevolucion::quitar() {
  const auto i = elegido(tabla_devolucion, proxy_devolucion);
  if (!i || *i >= devolucion_.size()) return;
  devolucion_.erase(devolucion_.begin() + static_cast<std::ptrdiff_t>(*i));
  mostrar_devolucion();
}

// El almacén reparte la devolución: lo que sale de caja, sin pasar de lo que la venta recibió, y
// en una orden que debe, lo que se quita de su saldo. Cada renglón muestra su parte del reembolso.
void DialogoDevolucion::mostrar_devolucion() {
  // Cleared first, so an empty list or a failed calculation shows zero and not the amounts of the
  // previous list.
  reparto_ = {};
  if (venta_id_ && !devolucion_.empty()) {
    try {
      reparto_ = db_.reembolso_devolucion(*venta_id_, devolucion_);
    } catch (const std::runtime_error& e) {
      // The failure is logged without a message box, since this runs after each change to the list
      // and the user can keep editing.
      anotar_falla(QStringLiteral("devoluciones"), e, QStringLiteral("Reembolso en cero hasta registrar"));
      reparto_ = {};  // el registro vuelve a revisar y dice por qué
    }
  }
  std::vector<Fila> filas;
  for (std::size_t i = 0; i < devolucion_.size(); ++i) {
    const RenglonDevolucion& d = devolucion_[i];
    Fila f;
    f.poner(QStringLiteral("i"), static_cast<long long>(i));
    f.poner(QStringLiteral("nombre_producto"), d.nombre_producto);
    f.poner(QStringLiteral("variante_desc"), d.variante_desc);
    f.poner(QStringLiteral("nombre"), nombre_de_renglon(f));
    f.poner(QStringLiteral("cantidad"), d.cantidad);
    // Shares are matched to rows by position; after a failed calculation there are none, and each
    // row shows zero.
    f.poner(QStringLiteral("reembolso"), i < reparto_.renglones.size() ? reparto_.renglones[i] : 0.0);
    filas.push_back(std::move(f));
  }
  modelo_devolucion->poner(std::move(filas));
  etiqueta_reembolso->setText(QStringLiteral("A REEMBOLSAR: %1").arg(formato_moneda(reparto_.reembolso)));
  if (reparto_.saldo_descontado > 0) {
    linea_saldo->setText(QStringLiteral("Además se descuentan %1 del saldo de la orden: debía %2 y queda debiendo %3.")
                             .arg(formato_moneda(reparto_.saldo_descontado), formato_moneda(reparto_.saldo_antes),
                                  formato_moneda(reparto_.saldo_despues)));
    linea_saldo->show();
  } else {
    linea_saldo->hide();
  }
}

// Checks the list and the reason, asks for confirmation, writes the return and closes the dialog.
// If the user declines or the database refuses, the dialog stays open with the list intact for
// another try.
void DialogoDevolucion::registrar() {
  if (registrando_ || registrada_) return;
  if (!venta_id_ || devolucion_.empty()) {
    showinfo(QStringLiteral("Devolución vacía"), QStringLiteral("Agrega al menos un producto."), this);
    return;
  }
  const QString motivo = campo_motivo->text().trimmed();
  if (motivo.isEmpty()) {
    showerror(QStringLiteral("Falta el motivo"), QStringLiteral("Escribe por qué se devuelve."), this);
    return;
  }
  // Raised before the question opens, so a second call arriving while it is on screen returns at
  // once. Declining or failing lowers it again.
  registrando_ = true;
  // A copy, so the question and the closing message speak of the same amounts.
  const ReembolsoDevolucion r = reparto_;
  QString reparto;
  // The wording follows where the money goes. With 100 refunded and nothing off the balance, only
  // the cash outflow is mentioned; with 100 refunded and 50 off the balance, both are; with 0
  // refunded and 50 off the balance, it says no cash leaves the register.
  if (r.saldo_descontado <= 0)
    reparto =
        QStringLiteral("Se reembolsan %1, se repone el stock y queda registrada una SALIDA DE CAJA por ese monto.")
            .arg(formato_moneda(r.reembolso));
  else if (r.reembolso > 0)
    reparto =
        QStringLiteral(
            "Se reembolsan %1 y se descuentan %2 del saldo de la orden, que queda en %3. Se repone el "
            "stock y queda registrada una SALIDA DE CAJA por %1.")
            .arg(formato_moneda(r.reembolso), formato_moneda(r.saldo_descontado), formato_moneda(r.saldo_despues));
  else
    reparto = QStringLiteral(
                  "No sale dinero de la caja: se descuentan %1 del saldo de la orden, que queda en %2, y se "
                  "repone el stock.")
                  .arg(formato_moneda(r.saldo_descontado), formato_moneda(r.saldo_despues));
  // The count is of rows in the list, not units: 3 pieces of one product count as one. The three
  // texts go in through a single arg call, so a percent sign inside one of them is not taken for a
  // placeholder.
  const bool seguir = askyesno(QStringLiteral("Confirmar devolución"),
                               QStringLiteral("Se van a devolver %1 producto(s) de la venta %2.\n\n%3\n\n¿Continuar?")
                                   .arg(QString::number(devolucion_.size()), formato_folio(*venta_id_), reparto),
                               this);
  if (!seguir) {
    registrando_ = false;
    return;
  }
  try {
    // The employee is asked for at the moment of registering, not when the dialog opens. The
    // getter may be empty, and calling an empty std::function would throw an exception that the
    // catch below does not cover.
    db_.registrar_devolucion(*venta_id_, devolucion_, motivo,
                             empleado_getter_ ? empleado_getter_() : std::optional<QString>());
  } catch (const std::runtime_error& e) {
    registrando_ = false;
    // A validation error brings its own text for the user; other failures go through mensaje_de.
    const auto* v = dynamic_cast<const ErrorValidacion*>(&e);
    showerror(QStringLiteral("No se pudo registrar"), v ? v->mensaje() : mensaje_de(e), this);
    return;
  }
  registrando_ = false;
  // Blocks a second registration from this dialog, and is what abrir_devoluciones checks after it
  // closes.
  registrada_ = true;
  QString hecho = QStringLiteral("El stock ya se repuso y la salida de caja quedó anotada.");
  if (r.saldo_descontado > 0)
    hecho = r.reembolso > 0 ? QStringLiteral(
                                  "El stock ya se repuso, la salida de caja quedó anotada y el saldo de la "
                                  "orden quedó en %1.")
                                  .arg(formato_moneda(r.saldo_despues))
                            : QStringLiteral("El stock ya se repuso y el saldo de la orden quedó en %1.")
                                  .arg(formato_moneda(r.saldo_despues));
  showinfo(QStringLiteral("Devolución registrada"), hecho, this);
  accept();
}

// Runs the dialog and returns true only when a return was registered; closing it any other way
// gives false, so the caller can tell whether there is something to refresh.
bool abrir_devoluciones(QWidget* padre, Database& db, const DialogoDevolucion::ObtenerEmpleado& empleado_getter) {
  DialogoDevolucion d(padre, db, empleado_getter);
  return ejecutar(d) == QDialog::Accepted && d.registrada();
}

}  // namespace bruvela
