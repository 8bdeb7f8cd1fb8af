/*
 * Takes the payment for a cart and records it as a sale, with a small side dialog to register a
 * customer without leaving the checkout. A change of customer or method leads to recalcular_total,
 * which prices the cart again and then refreshes the change or balance through recalcular_cambio.
 * An approved terminal charge ties the form to one method and one total, so a change to either has
 * to pass through dejar_cobro_aprobado, which refunds, releases or keeps it. Confirming runs
 * checks, a summary question and the database write in that order. venta_id_ gets its value only
 * after that write succeeds, and callers read it to learn whether a sale exists.
 */
#include "qt_ui/caja/checkout_qt.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <set>

#include "nucleo/database.h"
#include "nucleo/errores.h"
#include "nucleo/numeros.h"
#include "nucleo/utilidades.h"
#include "qt_ui/cobros/cobrador_qt.h"
#include "qt_ui/kit/ayudas_qt.h"
#include "qt_ui/kit/campos_qt.h"
#include "qt_ui/kit/dialogos_qt.h"
#include "qt_ui/kit/estilos_qt.h"
#include "qt_ui/kit/iconos_qt.h"
#include "qt_ui/kit/pantalla_qt.h"
#include "qt_ui/ventana/sistema_qt.h"

namespace bruvela {

namespace {

constexpr int ANCHO_MINIMO_COBRO = 880;
constexpr int ANCHO_CAPTURA = 260;
const QString ORDEN = ETIQUETA_PEDIDO.toLower();
// Enter confirma la venta y nada más: ningún otro botón se vuelve el de omisión por tener el foco.
const FormaBoton BOTON{.sin_omision = true, .con_ayuda = true};
const FormaBoton BOTON_GRANDE{.grande = true, .sin_omision = true, .con_ayuda = true};

// The object name matters beyond styling: the DialogoFinalizarVenta constructor finds these labels
// by it to give them one common width. A caption built without it would fall out of the column.
QLabel* captura(const QString& texto, QWidget* parent) {
  auto* e = new QLabel(texto, parent);
  e->setObjectName(QStringLiteral("etiqueta"));
  e->setMinimumWidth(ANCHO_CAPTURA);
  return e;
}

// Cuerpo con sus márgenes bajo la banda del encabezado.
QVBoxLayout* armar_marco(QDialog* d, const QString& emoji, const QString& titulo, int izq, int arriba, int der,
                         int abajo) {
  // The outer layout has no margins so that the header band reaches the dialog's edges. The
  // margins passed in apply just to the inner layout, which takes the remaining height and is the
  // one callers fill.
  auto* raiz = new QVBoxLayout(d);
  raiz->setContentsMargins(0, 0, 0, 0);
  raiz->setSpacing(0);
  raiz->addWidget(crear_encabezado(emoji, titulo, d));
  auto* cuerpo = new QVBoxLayout();
  cuerpo->setContentsMargins(izq, arriba, der, abajo);
  raiz->addLayout(cuerpo, 1);
  return cuerpo;
}

// Vuelve a dejar libre el botón al salir, pase lo que pase en medio.
struct Ocupado {
  // Held by reference, so the flag must outlive the guard. Guards on the same flag must not be
  // nested, because the inner one would clear it while the outer one still runs; confirmar tests
  // guardando_ before it creates one.
  bool& bandera;
  explicit Ocupado(bool& b) : bandera(b) { bandera = true; }
  ~Ocupado() { bandera = false; }
};

}  // namespace

// ===== Cliente nuevo =====

DialogoClienteRapido::DialogoClienteRapido(QWidget* parent, Database& db, const QString& sugerido)
    : QDialog(parent), db_(db) {
  setWindowTitle(QStringLiteral("Cliente nuevo"));
  poner_icono_ventana(this, QStringLiteral("👤"));
  setMinimumWidth(440);
  QVBoxLayout* cuerpo = armar_marco(this, QStringLiteral("👤"), QStringLiteral("Cliente nuevo"), 28, 20, 28, 24);

  // Takes the member pointer by reference, so one call both builds the label with its input and
  // stores the input in the public field that guardar reads later.
  auto campo = [&](const QString& titulo, QLineEdit*& destino) {
    auto* e = new QLabel(titulo, this);
    e->setObjectName(QStringLiteral("etiqueta"));
    cuerpo->addWidget(e);
    destino = new QLineEdit(this);
    cuerpo->addWidget(destino);
    cuerpo->addSpacing(6);
  };
  campo(QStringLiteral("Nombre *"), campo_nombre);
  campo(QStringLiteral("Teléfono"), campo_telefono);
  campo(QStringLiteral("Correo"), campo_correo);
  campo_nombre->setText(sugerido);

  auto* botones = new QHBoxLayout();
  botones->setSpacing(8);  // el cuerpo no separa: sin esto los botones se tocan
  botones->addStretch(1);
  boton_guardar = crear_boton(QStringLiteral("Guardar"), EXITO, QStringLiteral("white"), this, BOTON);
  // BOTON turns off default behaviour for its buttons, so the one that Enter should press has to
  // be marked explicitly.
  boton_guardar->setDefault(true);
  auto* cancelar = crear_boton(QStringLiteral("Cancelar"), FONDO_ALT, TEXTO_NEUTRO, this, BOTON);
  botones->addWidget(boton_guardar);
  botones->addWidget(cancelar);
  cuerpo->addSpacing(8);
  cuerpo->addLayout(botones);
  connect(boton_guardar, &QPushButton::clicked, this, &DialogoClienteRapido::guardar);
  connect(cancelar, &QPushButton::clicked, this, &QDialog::reject);

  campo_nombre->setFocus();
  setStyleSheet(hoja_de(parent));
}

// Closes the dialog only once the customer has been stored. On an empty name or a database error
// it shows the message and returns, leaving the typed data in place and id_ without a value, which
// nuevo_cliente takes as nothing created.
void DialogoClienteRapido::guardar() {
  // Trimming first makes a name of blanks count as empty. The same trimmed text becomes
  // nombre_creado_, which the checkout puts in its customer box and compares with the stored
  // names.
  const QString nombre = campo_nombre->text().trimmed();
  if (nombre.isEmpty()) {
    showerror(QStringLiteral("Error"), QStringLiteral("El nombre es obligatorio."), this);
    return;
  }
  try {
    DatosCliente datos;
    datos.nombre = nombre;
    datos.telefono = campo_telefono->text().trimmed();
    datos.correo = campo_correo->text().trimmed();
    datos.direccion = QString();
    id_ = db_.agregar_cliente(datos);
  } catch (const ErrorValidacion& e) {
    showerror(QStringLiteral("Error"), e.mensaje(), this);
    return;
  } catch (const std::runtime_error& e) {
    showerror(QStringLiteral("Error"), mensaje_de(e), this);
    return;
  }
  nombre_creado_ = nombre;
  accept();
}

// ===== Finalizar venta =====

DialogoFinalizarVenta::DialogoFinalizarVenta(QWidget* parent, Database& db, std::vector<RenglonCarrito> carrito,
                                             ObtenerEmpleado empleado_getter, TerminalDeCobro terminal)
    : QDialog(parent),
      db_(db),
      carrito_(std::move(carrito)),
      empleado_getter_(std::move(empleado_getter)),
      terminal_(std::move(terminal)) {
  setWindowTitle(QStringLiteral("Finalizar venta"));
  poner_icono_ventana(this, QStringLiteral("💰"));
  setMinimumWidth(ANCHO_MINIMO_COBRO);
  // List-price sum, worked out once because carrito_ does not change while the dialog lives. For
  // example, 2 pieces at 50 and 1 at 30 give 130. recalcular_total measures the savings against it
  // and falls back to it when promotions cannot be read.
  for (const RenglonCarrito& r : carrito_) subtotal_ += r.cantidad * r.precio_unitario;

  QVBoxLayout* cuerpo = armar_marco(this, QStringLiteral("💰"), QStringLiteral("Finalizar venta"), 24, 14, 24, 16);

  // Total al centro aunque haya logo: del otro lado queda un hueco del mismo ancho.
  auto* fila_total = new QHBoxLayout();
  QLabel* logo = etiqueta_de_logo(db_, LADO_LOGO, QString(), false, this);
  if (logo) {
    fila_total->addWidget(logo, 0, Qt::AlignVCenter);
    fila_total->addSpacing(16);
  }
  auto* columna_total = new QVBoxLayout();
  etiqueta_total = new QLabel(this);
  etiqueta_total->setAlignment(Qt::AlignCenter);
  etiqueta_total->setStyleSheet(QStringLiteral("font-size: 30pt; font-weight: bold;"));
  // Con logo y descuento, "Total: $x → $y" puede no caber a 30 pt: baja de renglón antes que cortarse.
  etiqueta_total->setWordWrap(true);
  etiqueta_ahorro = new QLabel(this);
  etiqueta_ahorro->setAlignment(Qt::AlignCenter);
  etiqueta_ahorro->setWordWrap(true);
  etiqueta_ahorro->setStyleSheet(QStringLiteral("color: %1;").arg(EXITO));
  columna_total->addWidget(etiqueta_total);
  columna_total->addWidget(etiqueta_ahorro);
  fila_total->addLayout(columna_total, 1);
  if (logo) fila_total->addSpacing(logo->width() + 16);
  cuerpo->addLayout(fila_total);
  cuerpo->addSpacing(8);

  auto* rejilla = new QGridLayout();
  rejilla->setHorizontalSpacing(10);
  rejilla->setVerticalSpacing(8);
  etiqueta_cliente = captura(QStringLiteral("Cliente (opcional)"), this);
  caja_cliente = new QComboBox(this);
  caja_cliente->setEditable(true);
  // The box accepts free text, and without this policy pressing Enter in it would add the typed
  // text to the list as if it were a registered customer.
  caja_cliente->setInsertPolicy(QComboBox::NoInsert);
  auto* boton_nuevo = crear_boton(QStringLiteral("+ Nuevo"), PRIMARIO(), QStringLiteral("white"), this, BOTON);
  rejilla->addWidget(etiqueta_cliente, 0, 0);
  rejilla->addWidget(caja_cliente, 0, 1);
  rejilla->addWidget(boton_nuevo, 0, 2);

  caja_metodo = new QComboBox(this);
  // The items carry just their visible label. metodo_guardado turns that label back into the
  // stored value, so each label must be unique and convertible by metodo_pago_guardado.
  for (const QString& m : METODOS_PAGO) caja_metodo->addItem(etiqueta_metodo_pago(m));
  for (const QString& m : METODOS_PAGO_SALDO_PENDIENTE) caja_metodo->addItem(etiqueta_metodo_pago(m));
  boton_terminal =
      crear_boton(QStringLiteral("💳 Cobrar en terminal"), PRIMARIO(), QStringLiteral("white"), this, BOTON);
  rejilla->addWidget(captura(QStringLiteral("Método de pago"), this), 1, 0);
  rejilla->addWidget(caja_metodo, 1, 1);
  rejilla->addWidget(boton_terminal, 1, 2);

  estado_terminal = new QLabel(this);
  estado_terminal->setWordWrap(true);
  rejilla->addWidget(estado_terminal, 2, 0, 1, 3);

  etiqueta_monto = captura(QStringLiteral("Monto con el que paga *"), this);
  campo_monto = campo_dinero(this);
  rejilla->addWidget(etiqueta_monto, 3, 0);
  rejilla->addWidget(campo_monto, 3, 1);
  rejilla->setColumnStretch(1, 1);
  cuerpo->addLayout(rejilla);

  // The delivery and instruction fields share one container so that cambiar_metodo can show or
  // hide the whole block with a single call.
  marco_orden = new QWidget(this);
  auto* rejilla_orden = new QGridLayout(marco_orden);
  rejilla_orden->setContentsMargins(0, 8, 0, 0);
  rejilla_orden->setHorizontalSpacing(10);
  rejilla_orden->setVerticalSpacing(8);
  campo_fecha = new QDateEdit(marco_orden);
  campo_fecha->setCalendarPopup(true);
  campo_fecha->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
  // Today comes from the database clock, the same one recalcular_faltan compares with, so the
  // earliest selectable day and the time-left text agree.
  const QDate hoy = db_.ahora().date();
  campo_fecha->setMinimumDate(hoy);
  campo_fecha->setDate(hoy);
  caja_hora = new QComboBox(marco_orden);
  caja_hora->addItems(HORAS_ENTREGA());
  caja_hora->setCurrentText(HORA_ENTREGA_POR_OMISION);
  etiqueta_faltan = new QLabel(marco_orden);
  auto* fila_entrega = new QHBoxLayout();
  fila_entrega->addWidget(campo_fecha);
  fila_entrega->addWidget(caja_hora);
  fila_entrega->addWidget(etiqueta_faltan, 1);
  rejilla_orden->addWidget(captura(QStringLiteral("Fecha y hora de entrega *"), marco_orden), 0, 0);
  rejilla_orden->addLayout(fila_entrega, 0, 1);
  auto* etiqueta_instr =
      captura(QStringLiteral("Instrucciones especiales\n(manchas, prendas delicadas, planchado…)"), marco_orden);
  etiqueta_instr->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  campo_instrucciones = new QPlainTextEdit(marco_orden);
  campo_instrucciones->setFixedHeight(72);
  rejilla_orden->addWidget(etiqueta_instr, 1, 0, Qt::AlignTop);
  rejilla_orden->addWidget(campo_instrucciones, 1, 1);
  rejilla_orden->setColumnStretch(1, 1);
  cuerpo->addWidget(marco_orden);

  etiqueta_cambio = new QLabel(this);
  etiqueta_cambio->setAlignment(Qt::AlignCenter);
  etiqueta_cambio->setWordWrap(true);
  etiqueta_cambio->setStyleSheet(QStringLiteral("font-size: 26pt; font-weight: bold; color: %1;").arg(PELIGRO));
  cuerpo->addSpacing(8);
  cuerpo->addWidget(etiqueta_cambio);

  auto* botones = new QHBoxLayout();
  botones->addStretch(1);
  boton_confirmar = crear_boton(QStringLiteral("Confirmar venta"), EXITO, QStringLiteral("white"), this, BOTON_GRANDE);
  // BOTON_GRANDE also switches default behaviour off, so both properties are set back here for the
  // one button that Enter must trigger.
  boton_confirmar->setAutoDefault(true);
  boton_confirmar->setDefault(true);
  boton_cancelar = crear_boton(QStringLiteral("Cancelar"), FONDO_ALT, TEXTO_NEUTRO, this, BOTON_GRANDE);
  botones->addWidget(boton_confirmar);
  botones->addWidget(boton_cancelar);
  cuerpo->addSpacing(16);
  cuerpo->addLayout(botones);

  // Filling the list and choosing the walk-in entry happen before the signals are connected, so no
  // handler runs on a half-built form. The call to cambiar_metodo further down makes the first
  // full calculation.
  llenar_clientes();
  caja_cliente->setCurrentIndex(0);

  // In an editable combo box this signal covers both typing and picking from the list, so the
  // customer's discount is applied either way.
  connect(caja_cliente, &QComboBox::editTextChanged, this, [this] { recalcular_total(); });
  connect(boton_nuevo, &QPushButton::clicked, this, [this] { nuevo_cliente(); });
  connect(caja_metodo, &QComboBox::currentIndexChanged, this, [this] { cambiar_metodo(); });
  connect(boton_terminal, &QPushButton::clicked, this, &DialogoFinalizarVenta::cobrar_en_terminal);
  connect(campo_monto, &QDoubleSpinBox::valueChanged, this, [this] { recalcular_cambio(); });
  connect(campo_fecha, &QDateEdit::dateChanged, this, [this] { recalcular_faltan(); });
  connect(caja_hora, &QComboBox::currentIndexChanged, this, [this] { recalcular_faltan(); });
  connect(boton_confirmar, &QPushButton::clicked, this, &DialogoFinalizarVenta::confirmar);
  connect(boton_cancelar, &QPushButton::clicked, this, &DialogoFinalizarVenta::reject);

  // A combo box already selects its first item when it is filled, so this call emits no signal.
  // That is why cambiar_metodo is called by hand next; without it the total would stay blank and
  // the order block would remain visible.
  caja_metodo->setCurrentIndex(0);
  cambiar_metodo();
  campo_monto->setFocus();

  setStyleSheet(hoja_de(parent));
  // Las capturas de arriba y las del marco de la orden, en una sola columna del mismo ancho.
  const QString texto_cliente = etiqueta_cliente->text();
  // The longer of this label's two captions is put in while measuring, so the column does not
  // shift when the method later changes to an order. The caption that fits the current method is
  // restored after the loop.
  etiqueta_cliente->setText(QStringLiteral("Cliente (obligatorio para %1)").arg(ORDEN));
  int ancho_captura = ANCHO_CAPTURA;
  // The search is recursive, so it also reaches the captions inside marco_orden, which sit in a
  // separate grid and would otherwise line up on their own.
  const QList<QLabel*> capturas = findChildren<QLabel*>(QStringLiteral("etiqueta"));
  for (QLabel* e : capturas) {
    // Applies the style sheet to the label before measuring. Without it sizeHint could still use
    // the unstyled font, so this loop has to come after setStyleSheet.
    e->ensurePolished();
    ancho_captura = std::max(ancho_captura, e->sizeHint().width());
  }
  for (QLabel* e : capturas) e->setMinimumWidth(ancho_captura);
  etiqueta_cliente->setText(texto_cliente);
  // La fecha entera, además del relleno y la pestaña del calendario que pone la hoja.
  campo_fecha->ensurePolished();
  // The sample text has as many characters as the yyyy-MM-dd display format; the extra 64 pixels
  // leave room for padding and the calendar drop-down.
  campo_fecha->setMinimumWidth(campo_fecha->fontMetrics().horizontalAdvance(QStringLiteral("0000-00-00")) + 64);

  int ancho = ANCHO_MINIMO_COBRO;
  // Takes 62 % of the parent window, but not less than the minimum. A 1600 px window gives 992,
  // while a 1200 px one gives 744 and so the dialog stays at 880.
  if (parent) ancho = std::max(ancho, static_cast<int>(parent->window()->width() * 0.62));
  resize(ancho, sizeHint().height());
  encajar_en_la_pantalla(this);
}

// Whether this is an order follows from the chosen method alone. No separate flag is kept, so the
// visible fields, the checks and the saved data cannot disagree about it.
bool DialogoFinalizarVenta::es_orden() const { return METODOS_PAGO_SALDO_PENDIENTE.contains(metodo_guardado()); }

QString DialogoFinalizarVenta::metodo_guardado() const { return metodo_pago_guardado(caja_metodo->currentText()); }

// Cash needs an amount to work out the change, and an order needs one as its first payment. For
// the other methods the field is hidden and registrar takes the total as the amount paid.
bool DialogoFinalizarVenta::pide_monto() const { return metodo_guardado() == METODO_EFECTIVO || es_orden(); }

QString DialogoFinalizarVenta::momento_entrega() const {
  return unir_fecha_hora(campo_fecha->date().toString(QStringLiteral("yyyy-MM-dd")), caja_hora->currentText());
}

std::optional<QString> DialogoFinalizarVenta::usuario() const {
  // Calling an empty std::function throws, hence the test. The employee is asked for when the sale
  // is saved, so the answer is the one valid at that moment and not when the dialog opened.
  if (!empleado_getter_) return std::nullopt;
  return empleado_getter_();
}

// Finds the customer by exact, case-sensitive comparison of the box's text with the loaded names.
// Text that matches nobody gives no value, and the sale then carries the typed name without a
// customer id or discount.
std::optional<Fila> DialogoFinalizarVenta::cliente_elegido() const {
  const QString nombre = caja_cliente->currentText().trimmed();
  std::optional<Fila> elegido;
  // Con dos clientes del mismo nombre cuenta el último en el orden del almacén.
  for (const Fila& c : clientes_)
    if (c.texto("nombre") == nombre) elegido = c;
  return elegido;
}

void DialogoFinalizarVenta::llenar_clientes() {
  try {
    // A read failure is logged and leaves the list empty, so the walk-in entry is still offered
    // and a sale can go ahead without registered customers.
    clientes_ = db_.listar_clientes();
  } catch (const std::runtime_error& e) {
    anotar_falla(QStringLiteral("cobro"), e, QStringLiteral("No se pudieron leer los clientes"));
    clientes_.clear();
  }
  QStringList nombres{CLIENTE_MOSTRADOR};
  std::set<QString> vistos;
  for (const Fila& c : clientes_) {
    const QString n = c.texto("nombre");
    // insert reports whether the name was new, so two customers called Ana appear once in the box
    // while clientes_ keeps both rows.
    if (vistos.insert(n).second) nombres << n;
  }
  // Emptying and refilling the box passes through temporary texts. Unblocked, each would trigger
  // recalcular_total, which could even ask about an approved charge that nobody meant to change.
  // The caller therefore has to set the text and recalculate afterwards.
  const QSignalBlocker bloqueo(caja_cliente);
  caja_cliente->clear();
  caja_cliente->addItems(nombres);
}

// Reshapes the form for the selected method and recalculates everything that depends on it. The
// approved charge is settled first, because refusing the change must leave the other fields as
// they were.
void DialogoFinalizarVenta::cambiar_metodo() {
  // Un cobro aprobado en la terminal solo vale para una venta con tarjeta: nunca se liga a otra. Si
  // se conserva, el método vuelve a "Tarjeta" antes de tocar nada más.
  if (aprobado_ && metodo_guardado() != METODO_TARJETA && !dejar_cobro_aprobado(QStringLiteral("el método de pago"))) {
    // Going back to card is an undo, not a new choice. Without the block it would call this method
    // again and clear the form state it is trying to keep.
    const QSignalBlocker bloqueo(caja_metodo);
    caja_metodo->setCurrentIndex(caja_metodo->findText(etiqueta_metodo_pago(METODO_TARJETA)));
    return;
  }
  const bool orden = es_orden();
  etiqueta_cliente->setText(orden ? QStringLiteral("Cliente (obligatorio para %1)").arg(ORDEN)
                                  : QStringLiteral("Cliente (opcional)"));
  const bool pide = pide_monto();
  etiqueta_monto->setText(orden ? QStringLiteral("Monto de la %1 *").arg(ORDEN)
                                : QStringLiteral("Monto con el que paga *"));
  etiqueta_monto->setVisible(pide);
  campo_monto->setVisible(pide);
  etiqueta_cambio->setVisible(pide);
  marco_orden->setVisible(orden);

  const bool tarjeta = metodo_guardado() == METODO_TARJETA;
  bool con_terminal = false;
  // The terminal is consulted just for card payments and when both callbacks exist. If the query
  // fails, the button stays hidden and the card sale can still be confirmed without it.
  if (tarjeta && terminal_.configurada && terminal_.cobrar) {
    try {
      con_terminal = terminal_.configurada();
    } catch (const std::runtime_error& e) {
      anotar_falla(QStringLiteral("cobro"), e, QStringLiteral("Terminal no disponible"));
      con_terminal = false;
    }
  }
  boton_terminal->setVisible(con_terminal);
  estado_terminal->setVisible(con_terminal);
  if (!con_terminal) estado_terminal->clear();
  pintar_boton_terminal();

  // An amount typed for one method means something else in another: cash handed over must not
  // carry over as the first payment of an order. The reset comes before recalcular_total, which
  // then fills in the total for card and transfer.
  if (pide) campo_monto->setValue(0);
  recalcular_total();
  if (orden) recalcular_faltan();
  // Deferred to the next turn of the event loop so that the layout has taken in the rows just
  // shown or hidden and sizeHint is current. The visibility test skips it if the dialog is not on
  // screen.
  QTimer::singleShot(0, this, [this] {
    if (isVisible()) resize(width(), sizeHint().height());
  });
}

// Prices the cart again line by line with the current customer's discount and the promotions in
// force, then updates the labels and the change. The approved charge is checked last, since it
// needs the new total_ to compare with.
void DialogoFinalizarVenta::recalcular_total() {
  const std::optional<Fila> cliente = cliente_elegido();
  // Kept in a member because registrar passes this same percentage to the database, so the sale is
  // recorded with the discount shown on screen.
  descuento_ = cliente ? cliente->real("descuento") : 0.0;
  double suma = 0;
  try {
    const PromocionesVigentes vigentes = db_.promociones_para_preciar();
    for (const RenglonCarrito& r : carrito_)
      suma += Database::calcular_subtotal_linea(vigentes, r.producto_id, r.categoria, r.cantidad, r.precio_unitario,
                                                descuento_)
                  .subtotal;
  } catch (const std::runtime_error& e) {
    anotar_falla(QStringLiteral("cobro"), e, QStringLiteral("Total a precio de lista"));
    // Sin poder leer las promociones se cobra a precio de lista; el registro vuelve a calcular todo.
    suma = subtotal_;
  }
  total_ = redondear_moneda(suma);
  // With a subtotal of 200 and priced lines adding up to 180, the saving is 20. A sum above the
  // list price gives 0 instead of a negative saving.
  ahorro_ = std::max(0.0, subtotal_ - suma);

  // The tolerance keeps tiny differences left by floating-point sums from being announced as a
  // discount.
  if (ahorro_ > TOLERANCIA_MONTO) {
    etiqueta_total->setText(QStringLiteral("Total: %1  →  %2").arg(formato_moneda(subtotal_), formato_moneda(total_)));
    etiqueta_ahorro->setText(descuento_ > 0
                                 ? QStringLiteral("Descuento cliente (%1): ahorras %2")
                                       .arg(formato_descuento(descuento_), formato_moneda(ahorro_))
                                 : QStringLiteral("Promoción aplicada: ahorras %1").arg(formato_moneda(ahorro_)));
  } else {
    etiqueta_total->setText(QStringLiteral("Total a pagar: %1").arg(formato_moneda(total_)));
    etiqueta_ahorro->clear();
  }

  const QString metodo = metodo_guardado();
  // These methods pay the exact total, so the hidden amount follows it and the change does not
  // keep a figure from an earlier total.
  if (metodo == METODO_TARJETA || metodo == METODO_TRANSFERENCIA) campo_monto->setValue(total_);
  recalcular_cambio();

  // Compared with a margin of one cent because both are floating-point amounts. A charge of 180
  // against a new total of 200 asks what to do; a difference of a fraction of a cent does not.
  if (aprobado_ && std::fabs(total_ - monto_cobrado_) > 0.01) {
    if (!dejar_cobro_aprobado(QStringLiteral("el total"))) {
      // Se conserva el cobro: vuelve el cliente con el que se cobró, y con él su total.
      {
        const QSignalBlocker bloqueo(caja_cliente);
        caja_cliente->setEditText(cliente_cobrado_);
      }
      // descuento_, total_ and the labels still belong to the customer just undone, so they are
      // worked out again for the restored one.
      recalcular_total();
      return;
    }
  }
  pintar_boton_terminal();
}

// Asks the cashier, then either refunds the charge through the terminal or, where that is not
// possible, releases it without refunding. A refund that fails counts as keeping the charge, so
// the caller undoes the change just as it does after a No.
bool DialogoFinalizarVenta::dejar_cobro_aprobado(const QString& cambio) {
  const bool puede_devolver = static_cast<bool>(terminal_.devolver);
  const QString texto =
      QStringLiteral("Ya se cobraron %1 con la terminal y cambiaste %2.\n\n")
          .arg(formato_moneda(monto_cobrado_), cambio) +
      (puede_devolver ? QStringLiteral("¿Devolverle ese cobro al cliente en la terminal? Con «No» se conserva el "
                                       "cobro y el cambio se deshace.")
                      : QStringLiteral("¿Dejar ese cobro sin venta? Tendrás que devolverlo desde tu cuenta del "
                                       "proveedor. Con «No» se conserva el cobro y el cambio se deshace."));
  if (!askyesno(QStringLiteral("Cobro ya aprobado en terminal"), texto, this)) return false;
  if (puede_devolver) {
    std::optional<QString> error;
    try {
      // The callback returns an error text, or no value when the refund went through. An exception
      // is turned into such a text, so both kinds of failure end in the same message.
      error = terminal_.devolver(cobro_aprobado_);
    } catch (const std::runtime_error& e) {
      error = mensaje_de(e);
    }
    if (error) {
      showerror(QStringLiteral("No se pudo devolver el cobro"),
                QStringLiteral("%1\n\nEl cobro se conserva para esta venta.").arg(*error), this);
      return false;
    }
  } else if (terminal_.soltar) {
    terminal_.soltar();
  }
  // Reached only after the refund succeeded or the cashier agreed to leave the charge without a
  // sale. Clearing it sooner would lose the data needed to keep it for this sale.
  olvidar_cobro();
  poner_estado(puede_devolver ? QStringLiteral("↩ Se devolvió el cobro al cliente: vuelve a cobrar en la terminal.")
                              : QStringLiteral("⚠ El total cambió: vuelve a cobrar en la terminal."),
               PELIGRO);
  pintar_boton_terminal();
  return true;
}

// Aprobado un cobro, es el de esta venta: no se vuelve a cobrar mientras no cambie el método o el total.
void DialogoFinalizarVenta::pintar_boton_terminal() {
  // The state comes from aprobado_ and cobrando_, so this method has to be called after either one
  // changes; Qt does not refresh the button by itself.
  boton_terminal->setEnabled(!aprobado_ && !cobrando_);
  poner_tooltip(boton_terminal,
                aprobado_ ? QStringLiteral("Esta venta ya se cobró con la terminal. Para cobrar otra vez cambia el "
                                           "método de pago o el total (se te pregunta qué hacer con el cobro).")
                          : QStringLiteral("Manda el total a la terminal bancaria y espera a que el cliente pague."));
}

void DialogoFinalizarVenta::recalcular_cambio() {
  // With a total of 180, paying 200 gives 20 of change. Paying 100 gives -80, shown as 80 missing
  // or, for an order, as 80 of pending balance.
  const double cambio = campo_monto->value() - total_;
  if (cambio < 0)
    etiqueta_cambio->setText((es_orden() ? QStringLiteral("Saldo pendiente: %1") : QStringLiteral("Falta: %1"))
                                 .arg(formato_moneda(-cambio)));
  else
    etiqueta_cambio->setText(QStringLiteral("Cambio a entregar: %1").arg(formato_moneda(cambio)));
}

void DialogoFinalizarVenta::recalcular_faltan() {
  // Measured against the database clock at the moment of the call. It runs when the date, the time
  // or the method changes, so the text does not advance while the dialog sits idle.
  const TextoFaltan f = texto_faltan(momento_entrega(), db_.ahora());
  etiqueta_faltan->setText(f.texto);
  etiqueta_faltan->setStyleSheet(QStringLiteral("color: %1; font-weight: bold;").arg(f.color));
}

void DialogoFinalizarVenta::poner_estado(const QString& texto, const QString& color) {
  estado_terminal->setText(texto);
  estado_terminal->setStyleSheet(QStringLiteral("color: %1;").arg(color));
}

// La fila del cobro se queda como está en la bitácora; solo deja de contar para esta venta.
void DialogoFinalizarVenta::olvidar_cobro() {
  // These four fields describe one charge and are cleared together. cliente_cobrado_ can keep its
  // old text because it is read only while aprobado_ is true.
  aprobado_ = false;
  cobro_id_.reset();
  monto_cobrado_ = 0;
  cobro_aprobado_ = {};
}

void DialogoFinalizarVenta::nuevo_cliente() {
  const QString texto = caja_cliente->currentText().trimmed();
  // The walk-in label is the box's placeholder choice, not a person's name, so it is not offered
  // as the name of the new customer. Any other typed text is passed on to save typing it twice.
  const QString sugerido = texto == CLIENTE_MOSTRADOR ? QString() : texto;
  DialogoClienteRapido d(this, db_, sugerido);
  if (ejecutar(d) != QDialog::Accepted || !d.id()) return;
  // The list is reloaded before the name is set because cliente_elegido searches clientes_; with
  // the old list the new customer would not be found and the sale would lose the customer id.
  llenar_clientes();
  caja_cliente->setEditText(d.nombre());
  recalcular_total();
}

void DialogoFinalizarVenta::cobrar_en_terminal() {
  if (total_ <= 0) {
    showerror(QStringLiteral("Error"), QStringLiteral("El total debe ser mayor a cero."), this);
    return;
  }
  // Un doble clic o una segunda pulsación tras aprobar no mandan otro cobro.
  if (!terminal_.cobrar || aprobado_ || cobrando_) return;
  // Raised before the call so that the button is disabled and a second request returns early for
  // as long as the terminal is working.
  cobrando_ = true;
  pintar_boton_terminal();
  poner_estado(QStringLiteral("Enviando a la terminal…"), TEXTO_TENUE);
  // repaint draws at once, whereas a normal update would wait for the event loop and the message
  // might not show before the terminal call takes over.
  estado_terminal->repaint();
  // A copy of the total as it was sent. It is also what gets stored as charged, so a later change
  // of total_ is compared with the real amount.
  const double monto = total_;
  CobroEnTerminal r;
  try {
    r = terminal_.cobrar(this, monto,
                         QStringLiteral("Venta de %1 producto(s)").arg(static_cast<qulonglong>(carrito_.size())));
  } catch (const std::runtime_error& e) {
    // An exception is reported as a charge that did not start, with its message as the error, so
    // the switch below handles it like any other result.
    r = CobroEnTerminal{CobroEnTerminal::Fin::SinIniciar, std::nullopt, mensaje_de(e)};
  }
  cobrando_ = false;
  // Approval is the one result that stores a charge. The others set a message and leave aprobado_
  // false, so the final repaint enables the button again.
  switch (r.fin) {
    case CobroEnTerminal::Fin::SinIniciar:
      poner_estado(QStringLiteral("✗ %1").arg(r.error), PELIGRO);
      break;
    case CobroEnTerminal::Fin::Aprobado:
      aprobado_ = true;
      cobro_id_ = r.cobro_id;
      monto_cobrado_ = monto;
      cobro_aprobado_ = r;
      // Stored exactly as typed, without trimming, so that recalcular_total can put back the same
      // text if a later change of customer is undone.
      cliente_cobrado_ = caja_cliente->currentText();
      poner_estado(QStringLiteral("✓ Pago aprobado en terminal"), EXITO);
      break;
    case CobroEnTerminal::Fin::CancelacionIncierta:
      poner_estado(
          QStringLiteral("⚠ No se pudo confirmar la cancelación — revísalo con el proveedor antes de volver a cobrar."),
          PELIGRO);
      break;
    case CobroEnTerminal::Fin::NoPagado:
      poner_estado(QStringLiteral("✗ No se completó el pago (cancelado, rechazado o expiró).") +
                       (r.motivo.isEmpty() ? QString() : QLatin1Char('\n') + r.motivo),
                   PELIGRO);
      break;
  }
  pintar_boton_terminal();
}

// Builds the text the cashier accepts before saving. It has three forms: an order with delivery
// and balance, cash with change, and the rest with just the total and the method.
QString DialogoFinalizarVenta::resumen() const {
  QStringList l;
  if (ahorro_ > TOLERANCIA_MONTO)
    l << (descuento_ > 0 ? QStringLiteral("Descuento cliente (%1): -%2")
                               .arg(formato_descuento(descuento_), formato_moneda(ahorro_))
                         : QStringLiteral("Promoción aplicada: -%1").arg(formato_moneda(ahorro_)));
  const double monto = campo_monto->value();
  const QString metodo = metodo_guardado();
  if (es_orden()) {
    // registrar makes sure there is a customer before asking for an order's summary; the dash
    // covers a lookup that finds none. The balance shown stops at zero: a total of 180 with 100
    // paid leaves 80, and with 200 paid leaves 0.
    const std::optional<Fila> cliente = cliente_elegido();
    const QString momento = momento_entrega();
    const QString faltan = texto_faltan(momento, db_.ahora()).texto;
    l << QStringLiteral("Cliente: %1").arg(cliente ? cliente->texto("nombre") : QStringLiteral("—"))
      << QStringLiteral("Total a pagar: %1").arg(formato_moneda(total_))
      << QStringLiteral("Método de pago: %1").arg(etiqueta_metodo_pago(metodo))
      << QStringLiteral("Entrega: %1%2")
             .arg(momento, faltan.isEmpty() ? QString() : QStringLiteral("  (%1)").arg(faltan))
      << QStringLiteral("Abona ahora: %1").arg(formato_moneda(monto))
      << QStringLiteral("Saldo pendiente: %1").arg(formato_moneda(std::max(0.0, total_ - monto)));
  } else if (metodo == METODO_EFECTIVO) {
    l << QStringLiteral("Total a pagar: %1").arg(formato_moneda(total_))
      << QStringLiteral("Monto con el que paga: %1").arg(formato_moneda(monto))
      << QStringLiteral("Cambio a entregar: %1").arg(formato_moneda(monto - total_));
  } else {
    l << QStringLiteral("Total a pagar: %1").arg(formato_moneda(total_))
      << QStringLiteral("Método de pago: %1").arg(etiqueta_metodo_pago(metodo));
  }
  return l.join(QLatin1Char('\n'));
}

void DialogoFinalizarVenta::confirmar() {
  // Un doble clic o Enter sostenido llegan aquí otra vez mientras se pregunta y se guarda.
  if (guardando_ || venta_id_) return;
  Ocupado ocupado(guardando_);
  // Disabling the button shows that the request is in progress, while guardando_ also makes reject
  // return early. The button comes back only if no sale was recorded; once there is one, the test
  // at the top stops a second attempt.
  boton_confirmar->setEnabled(false);
  registrar();
  if (!venta_id_) boton_confirmar->setEnabled(true);
}

// Runs the checks, the final question and the write in sequence. Each return before the write
// leaves venta_id_ empty, which is how confirmar knows that the cashier may try again.
void DialogoFinalizarVenta::registrar() {
  const bool orden = es_orden();
  if (orden && !cliente_elegido()) {
    if (!askyesno(QStringLiteral("Falta el cliente"),
                  QStringLiteral("Un %1 necesita saber de quién es.\n\n¿Registrar al cliente ahora?").arg(ORDEN), this))
      return;
    nuevo_cliente();
    // Checked again because the quick dialog may have been cancelled or its insertion may have
    // failed.
    if (!cliente_elegido()) return;
  }

  // Read after the customer step, since registering one recalculates the total, and for methods
  // without an amount field the total is the amount paid.
  const double monto = pide_monto() ? campo_monto->value() : total_;
  if (orden && monto <= 0) {
    showerror(QStringLiteral("Error"), QStringLiteral("El monto que abona debe ser mayor a cero."), this);
    return;
  }
  // A sale that is not an order must be paid in full, with the tolerance absorbing rounding
  // differences. An order just needs a first payment above zero; the rest stays as its balance.
  if (!orden && monto + TOLERANCIA_MONTO < total_) {
    showerror(QStringLiteral("Error"), QStringLiteral("El monto recibido es menor al total."), this);
    return;
  }
  if (!askyesno(QStringLiteral("Confirmar venta"), resumen(), this)) return;

  const std::optional<Fila> cliente = cliente_elegido();
  OpcionesVenta opciones;
  opciones.descuento_porcentaje = descuento_;
  if (cliente) opciones.cliente_id = cliente->entero("id");
  // The delivery fields keep their contents when the block is hidden, so they are copied only for
  // orders. Otherwise a cash sale could carry a date and instructions left over from an earlier
  // choice of method.
  if (orden) {
    opciones.fecha_entrega = momento_entrega();
    opciones.instrucciones = campo_instrucciones->toPlainText().trimmed();
  }
  std::int64_t id = 0;
  try {
    // A failure here returns with the dialog open and any approved charge still held, so the sale
    // can be tried again without charging the card a second time.
    id = db_.registrar_venta(carrito_, metodo_guardado(), caja_cliente->currentText().trimmed(), monto, usuario(),
                             opciones);
  } catch (const ErrorValidacion& e) {
    showerror(QStringLiteral("Error"), e.mensaje(), this);
    return;
  } catch (const std::runtime_error& e) {
    showerror(QStringLiteral("Error"), QStringLiteral("No se pudo registrar la venta:\n%1").arg(mensaje_de(e)), this);
    return;
  }
  // Set before the charge is linked because the sale already exists from here on. A problem in the
  // steps below must not make it look unsaved, or confirming again would record it twice.
  venta_id_ = id;

  // Con su venta registrada el intento termina: la clave ya no sirve para otro cobro.
  if (aprobado_ && terminal_.soltar) terminal_.soltar();
  // Linking comes after the sale because it needs the new sale id. If it fails, the cashier gets a
  // warning and the dialog still closes as accepted.
  if (aprobado_ && cobro_id_) {
    try {
      db_.actualizar_cobro_terminal(*cobro_id_, QStringLiteral("aprobado"), id);
    } catch (const std::runtime_error& e) {
      showwarning(QStringLiteral("Aviso"),
                  QStringLiteral("La venta quedó registrada, pero no se pudo ligar el cobro de la terminal:\n%1")
                      .arg(mensaje_de(e)),
                  this);
    }
  }
  accept();
}

void DialogoFinalizarVenta::reject() {
  // Escape and closing the window also arrive here in a QDialog, so this keeps the form from
  // disappearing while a sale is being confirmed or written.
  if (guardando_) return;
  if (aprobado_ &&
      !askyesno(QStringLiteral("Cobro ya aprobado en terminal"),
                QStringLiteral("Ya se cobró esta venta con la terminal (el cliente ya pagó), pero la venta todavía no "
                               "se ha guardado.\n\n¿Seguro que quieres cancelar? El cobro va a quedar pendiente de "
                               "asociar a una venta — revísalo después en Configuración → Mi Sistema → Cobros con "
                               "terminal."),
                this))
    return;
  // Releases the terminal attempt once the cashier has agreed to leave. This path does not call
  // devolver, so the customer's payment stands.
  if (aprobado_ && terminal_.soltar) terminal_.soltar();
  QDialog::reject();
}

std::optional<std::int64_t> cobrar_carrito(QWidget* padre, Database& db, const std::vector<RenglonCarrito>& carrito,
                                           const DialogoFinalizarVenta::ObtenerEmpleado& empleado_getter) {
  DialogoFinalizarVenta d(padre, db, carrito, empleado_getter, terminal_de_cobro(db, empleado_getter));
  ejecutar(d);
  // The result of ejecutar is not needed: venta_id has a value exactly when the sale was recorded
  // and is empty after a cancellation. The dialog works on its own copy of the cart, so the
  // caller's stays unchanged.
  return d.venta_id();
}

}  // namespace bruvela
