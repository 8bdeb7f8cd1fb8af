/*
 * Runs the board of orders: it lists them by state and debt, takes payments and moves each order
 * to its next state. The free functions compute balances, countdowns and colours from one row, and
 * the board's columns and footer use them. Actions start from the selected row but read the
 * balance again from the store before charging or delivering, write, and then call recargar, which
 * rebuilds the table and restores the selection. The two small dialogs only collect an amount or a
 * choice; cobrar and avanzar_estado do the writing.
 */
#include "qt_ui/pedidos/pedidos_qt.h"

#include <algorithm>

#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "nucleo/database.h"
#include "nucleo/errores.h"
#include "nucleo/numeros.h"
#include "nucleo/utilidades.h"
#include "qt_ui/dispositivos/ticket_qt.h"
#include "qt_ui/kit/campos_qt.h"
#include "qt_ui/kit/dialogos_qt.h"
#include "qt_ui/kit/estilos_qt.h"
#include "qt_ui/kit/iconos_qt.h"
#include "qt_ui/pedidos/historial_pagos_qt.h"
#include "qt_ui/reportes/reporte_salida_qt.h"
#include "reportes/reporte_tablas.h"

namespace bruvela {

namespace {

// The final state is whichever comes last in ESTADOS_PEDIDO, so reordering that list changes what
// counts as delivered. It is looked up on each call, which avoids depending on the list being
// initialised before this file's own constants.
const QString& ENTREGADO() { return Database::ESTADOS_PEDIDO.last(); }
const QString CLIENTE_MOSTRADOR = QStringLiteral("Cliente Mostrador");

// Only missing or empty text becomes the dash; text made of spaces is shown as it is, unlike in
// cliente_o_mostrador.
QString o_raya(const std::optional<QString>& texto) {
  return (texto && !texto->isEmpty()) ? *texto : QStringLiteral("—");
}

// Trimming serves only for the test: a name of spaces falls back to the counter client, while a
// real name is returned with its spaces untouched.
QString cliente_o_mostrador(const std::optional<QString>& cliente) {
  return (cliente && !cliente->trimmed().isEmpty()) ? *cliente : CLIENTE_MOSTRADOR;
}

// An order with no state compares unequal to the final one, so it counts as not delivered.
bool entregada(const Fila& orden) { return orden.texto_opt(QStringLiteral("estado_pedido")) == ENTREGADO(); }

}  // namespace

// The board looks colours up with at(), which throws when the key is absent. Each state in
// ESTADOS_PEDIDO therefore needs an entry here with exactly the same text, or the dialog cannot be
// built.
const std::map<QString, ColoresEstado>& COLORES_ESTADO() {
  static const std::map<QString, ColoresEstado> c{
      {QStringLiteral("Recibido"), {QStringLiteral("#ff9800"), QStringLiteral("#ffe0b2")}},
      {QStringLiteral("En proceso"), {QStringLiteral("#42a5f5"), QStringLiteral("#bbdefb")}},
      {QStringLiteral("Listo"), {QStringLiteral("#fdd835"), QStringLiteral("#fff59d")}},
      {QStringLiteral("Entregado"), {QStringLiteral("#66bb6a"), QStringLiteral("#c8e6c9")}},
  };
  return c;
}

// ----- Cálculos del tablero -----

double saldo_de(const Fila& orden) { return orden.real_opt(QStringLiteral("saldo_pendiente")).value_or(0.0); }

// Derived rather than read: a total of 500 with 120 pending gives 380 paid. A missing balance
// counts as 0, so the whole total appears as paid.
double pagado_de(const Fila& orden) { return orden.real_opt(QStringLiteral("total")).value_or(0.0) - saldo_de(orden); }

// The comparison is strict, so a remainder of exactly CENTAVO or less, such as one left by
// floating-point arithmetic, counts as settled. Charging and delivering use the same limit.
bool orden_debe(const Fila& orden) { return saldo_de(orden) > CENTAVO; }

// A delivered order stops here before its date is looked at, so it never shows as late. The colour
// is empty in the two cases with no countdown.
CuentaRegresiva cuenta_regresiva(const Fila& orden, const QDateTime& ahora) {
  if (entregada(orden)) return {QStringLiteral("entregada"), std::nullopt};
  const QString entrega = orden.texto_opt(QStringLiteral("fecha_entrega")).value_or(QString());
  TextoFaltan f = texto_faltan(entrega, ahora);
  // Sin momento legible no hay cuenta que mostrar.
  if (f.texto.isEmpty()) return {QStringLiteral("—"), std::nullopt};
  return {f.texto, f.color};
}

// Negative hours mean the delivery time has passed. Zero hours is not yet overdue and goes on to
// the urgent test, and exactly HORAS_ENTREGA_URGENTE hours already gets no colour. Delivered
// orders and unreadable dates keep the normal background.
std::optional<QString> fondo_de_orden(const Fila& orden, const QDateTime& ahora) {
  if (entregada(orden)) return std::nullopt;
  auto h = horas_para_entrega(orden.texto_opt(QStringLiteral("fecha_entrega")).value_or(QString()), ahora);
  if (!h) return std::nullopt;
  if (*h < 0) return COLOR_FILA_VENCIDA;
  if (*h < HORAS_ENTREGA_URGENTE) return COLOR_FILA_URGENTE;
  return std::nullopt;
}

// Settled orders are left out of both the count and the sum. Balances of 100, 0 and 50 give two
// orders and 150; the wording changes between singular and plural at n > 1.
LineaPorCobrar linea_por_cobrar(const std::vector<Fila>& ordenes) {
  int n = 0;
  double suma = 0;
  for (const Fila& o : ordenes) {
    if (!orden_debe(o)) continue;
    ++n;
    suma += saldo_de(o);
  }
  if (n == 0) return {QStringLiteral("Sin saldo por cobrar"), EXITO};
  return {QStringLiteral("Por cobrar: %1 %2 %3")
              .arg(n)
              .arg(n > 1 ? QStringLiteral("órdenes deben") : QStringLiteral("orden debe"), formato_moneda(suma)),
          PELIGRO};
}

// A missing or unknown state gives index -1 and restarts at the first state, so such an order can
// still move forward. In a list of four, index 2 leads to index 3, and index 3 has no successor
// and returns nothing.
std::optional<QString> estado_siguiente(const std::optional<QString>& estado) {
  const QStringList& estados = Database::ESTADOS_PEDIDO;
  const qsizetype i = estado ? estados.indexOf(*estado) : -1;
  if (i < 0) return estados.first();
  if (i + 1 >= estados.size()) return std::nullopt;
  return estados[i + 1];
}

// ----- DialogoRegistrarAbono -----

DialogoRegistrarAbono::DialogoRegistrarAbono(QWidget* parent, const std::optional<QString>& cliente, double saldo)
    : QDialog(parent) {
  setWindowTitle(QStringLiteral("Registrar abono"));
  poner_icono_ventana(this, QStringLiteral("💵"));
  setMinimumWidth(460);

  auto* raiz = new QVBoxLayout(this);
  raiz->setContentsMargins(0, 0, 0, 0);
  raiz->setSpacing(0);
  raiz->addWidget(crear_encabezado(QStringLiteral("💵"), QStringLiteral("Registrar abono"), this));
  auto* cuerpo = new QVBoxLayout;
  cuerpo->setContentsMargins(28, 20, 28, 24);
  cuerpo->setSpacing(6);
  raiz->addLayout(cuerpo);

  auto* nombre = new QLabel(cliente_o_mostrador(cliente), this);
  nombre->setStyleSheet(QStringLiteral("font-size: %1pt; font-weight: bold;").arg(PT_MEDIANA));
  nombre->setWordWrap(true);
  cuerpo->addWidget(nombre);
  cuerpo->addWidget(crear_etiqueta(QStringLiteral("Saldo pendiente: %1").arg(formato_moneda(saldo)), "etiqueta", this));
  cuerpo->addSpacing(12);
  cuerpo->addWidget(crear_etiqueta(QStringLiteral("¿Cuánto abona?"), "etiqueta", this));

  campo = campo_dinero(this);
  // El campo no deja pasar del saldo; la tienda vuelve a revisarlo al registrar.
  campo->setRange(0.0, std::max(0.0, saldo));
  // The range has to be set first, because a spin box clamps setValue to the limits it has at that
  // moment. A negative balance leaves the range at 0 to 0.
  campo->setValue(saldo);
  cuerpo->addWidget(campo);
  auto* ayuda =
      crear_etiqueta(QStringLiteral("Arranca con el saldo completo, que es lo que más se cobra: quien viene por "
                                    "su ropa suele liquidarla."),
                     "ayuda", this);
  ayuda->setWordWrap(true);
  cuerpo->addWidget(ayuda);

  cuerpo->addSpacing(18);
  auto* botones = new QHBoxLayout;
  botones->addStretch(1);
  boton_registrar = crear_boton(QStringLiteral("Registrar"), EXITO, QStringLiteral("white"), this);
  boton_cancelar = crear_boton(QStringLiteral("Cancelar"), FONDO_ALT, TEXTO_NEUTRO, this);
  boton_registrar->setDefault(true);
  botones->addWidget(boton_registrar);
  botones->addWidget(boton_cancelar);
  cuerpo->addLayout(botones);
  connect(boton_registrar, &QPushButton::clicked, this, &DialogoRegistrarAbono::registrar);
  connect(boton_cancelar, &QPushButton::clicked, this, &QDialog::reject);

  setStyleSheet(hoja_de(parent));
  // With the amount focused and selected, typing replaces the full balance and Enter accepts it
  // through the default button.
  campo->setFocus();
  campo->selectAll();
}

// Written as a negation so that a value that is not a number is rejected too. On rejection the
// dialog stays open and monto stays empty; it is filled only just before accepting, which is how
// cobrar knows there is an amount.
void DialogoRegistrarAbono::registrar() {
  const double v = campo->value();
  if (!(v > CENTAVO)) {
    showerror(QStringLiteral("Error"), QStringLiteral("El abono debe ser mayor a cero."), this);
    return;
  }
  monto = v;
  accept();
}

// ----- DialogoEntregarConSaldo -----

DialogoEntregarConSaldo::DialogoEntregarConSaldo(QWidget* parent, const Fila& orden, double saldo) : QDialog(parent) {
  setWindowTitle(QStringLiteral("La orden todavía debe"));
  poner_icono_ventana(this, QStringLiteral("💰"));
  setMinimumWidth(520);

  auto* raiz = new QVBoxLayout(this);
  raiz->setContentsMargins(0, 0, 0, 0);
  raiz->setSpacing(0);
  raiz->addWidget(crear_encabezado(QStringLiteral("💰"), QStringLiteral("La orden todavía debe"), this));
  auto* cuerpo = new QVBoxLayout;
  cuerpo->setContentsMargins(24, 20, 24, 24);
  cuerpo->setSpacing(0);
  raiz->addLayout(cuerpo);

  auto* texto = new QLabel(
      QStringLiteral("La orden %1 de %2 tiene un saldo pendiente de %3.\n\nUna vez entregada, ese saldo se queda "
                     "anotado pero la ropa ya salió.")
          .arg(formato_folio(orden.entero(QStringLiteral("id"))),
               cliente_o_mostrador(orden.texto_opt(QStringLiteral("cliente"))), formato_moneda(saldo)),
      this);
  texto->setWordWrap(true);
  // Plain text stops QLabel from guessing the format, so a client name containing something like
  // "<b>" is shown literally.
  texto->setTextFormat(Qt::PlainText);
  cuerpo->addWidget(texto);
  cuerpo->addSpacing(14);

  auto* rejilla = new QGridLayout;
  rejilla->setSpacing(8);
  rejilla->setColumnStretch(0, 1);
  rejilla->setColumnStretch(1, 1);
  boton_cobrar = crear_boton(QStringLiteral("Cobrar y entregar"), EXITO, QStringLiteral("white"), this);
  boton_entregar = crear_boton(QStringLiteral("Entregar así"), PELIGRO, QStringLiteral("white"), this);
  boton_cancelar = crear_boton(QStringLiteral("Cancelar"), FONDO_ALT, TEXTO_NEUTRO, this);
  rejilla->addWidget(boton_cobrar, 0, 0);
  rejilla->addWidget(boton_entregar, 0, 1);
  rejilla->addWidget(boton_cancelar, 1, 0);
  cuerpo->addLayout(rejilla);
  // These two words are the contract with avanzar_estado, which compares against "entregar" and
  // treats any other choice as charging. Cancelling leaves eleccion empty.
  connect(boton_cobrar, &QPushButton::clicked, this, [this] { elegir(QStringLiteral("cobrar")); });
  connect(boton_entregar, &QPushButton::clicked, this, [this] { elegir(QStringLiteral("entregar")); });
  connect(boton_cancelar, &QPushButton::clicked, this, &QDialog::reject);

  setStyleSheet(hoja_de(parent));
  boton_cobrar->setFocus();
  // The dialog runs inside its own constructor, so the caller gets the object back once it has
  // closed and only has to read eleccion. Anything the window needs must be set before this point.
  ejecutar(*this);
}

// The choice is stored before accept() ends the run started in the constructor.
void DialogoEntregarConSaldo::elegir(const QString& e) {
  eleccion = e;
  accept();
}

// ----- DialogoPedidosEspeciales -----

DialogoPedidosEspeciales::DialogoPedidosEspeciales(QWidget* parent, Database& db, ObtenerEmpleado empleado_getter,
                                                   bool solo_con_saldo)
    : DialogoQueCabe(parent), db_(db), empleado_getter_(std::move(empleado_getter)) {
  setWindowTitle(ETIQUETA_PEDIDO_PLURAL);
  poner_icono_ventana(this, QStringLiteral("🧺"));
  setMinimumSize(1100, 620);
  // Default way of showing a ticket, kept as a replaceable function; ver_ticket does nothing when
  // it is empty. The ticket is a local object that lives until its run ends.
  mostrar_ticket = [](QWidget* padre, Database& base, const VentaConDetalle& venta) {
    DialogoTicket ticket(padre, base, venta);
    ejecutar(ticket);
  };

  auto* raiz = new QVBoxLayout(this);
  raiz->setContentsMargins(0, 0, 0, 0);
  raiz->setSpacing(0);
  raiz->addWidget(crear_encabezado(QStringLiteral("🧺"), ETIQUETA_PEDIDO_PLURAL, this));
  auto* cuerpo = new QVBoxLayout;
  cuerpo->setContentsMargins(20, 16, 20, 16);
  cuerpo->setSpacing(0);
  raiz->addLayout(cuerpo, 1);

  auto* fila_estados = new QHBoxLayout;
  fila_estados->setSpacing(8);
  fila_estados->addWidget(crear_etiqueta(QStringLiteral("Estado:"), "etiqueta", this));
  for (const QString& e : Database::ESTADOS_PEDIDO) {
    // Su color lo pone pintar_estados, según cuál esté elegido.
    QPushButton* b = crear_boton(e, COLORES_ESTADO().at(e).palido, TEXTO_ESTADO, this);
    // e is captured by value, so the button keeps its own copy of the state name, the same text
    // used as its key in botones_estado.
    connect(b, &QPushButton::clicked, this, [this, e] { elegir_estado(e); });
    botones_estado[e] = b;
    fila_estados->addWidget(b);
  }
  ayuda_estado = crear_etiqueta(QString(), "ayuda", this);
  fila_estados->addWidget(ayuda_estado);
  fila_estados->addStretch(1);
  solo_los_que_deben = new QCheckBox(QStringLiteral("Solo los que deben"), this);
  // The initial mark is set before connecting; otherwise opening with solo_con_saldo would call
  // recargar before the table exists.
  solo_los_que_deben->setChecked(solo_con_saldo);
  connect(solo_los_que_deben, &QCheckBox::toggled, this, [this] { recargar(); });
  fila_estados->addWidget(solo_los_que_deben);
  cuerpo->addLayout(fila_estados);
  cuerpo->addSpacing(8);

  modelo = new ModeloTabla(
      columnas(), {}, {}, [this](const Fila& f) { return fondo_de_orden(f, ahora_); }, this);
  auto [vista, orden] = armar_tabla(
      modelo, [this] { registrar_abono(); }, this);
  tabla = vista;
  proxy = orden;
  cuerpo->addWidget(tabla, 1);

  por_cobrar = new QLabel(this);
  cuerpo->addSpacing(8);
  cuerpo->addWidget(por_cobrar);

  cuerpo->addSpacing(12);
  auto* botones = new QHBoxLayout;
  botones->setSpacing(8);
  boton_avanzar = crear_boton(QStringLiteral("Avanzar estado"), PRIMARIO(), QStringLiteral("white"), this);
  boton_abonar = crear_boton(QStringLiteral("Registrar abono"), EXITO, QStringLiteral("white"), this);
  boton_historial = crear_boton(QStringLiteral("Historial de pagos"), AZUL_SUAVE, PRIMARIO_OSCURO(), this);
  boton_exportar = crear_boton(QStringLiteral("📄 Exportar"), PRIMARIO(), QStringLiteral("white"), this);
  boton_cerrar = crear_boton(QStringLiteral("Cerrar"), FONDO_ALT, TEXTO_NEUTRO, this);
  botones->addWidget(boton_avanzar);
  botones->addWidget(boton_abonar);
  botones->addWidget(boton_historial);
  botones->addWidget(boton_exportar);
  botones->addStretch(1);
  botones->addWidget(boton_cerrar);
  cuerpo->addLayout(botones);
  connect(boton_avanzar, &QPushButton::clicked, this, [this] { avanzar_estado(); });
  connect(boton_abonar, &QPushButton::clicked, this, [this] { registrar_abono(); });
  connect(boton_historial, &QPushButton::clicked, this, [this] { abrir_historial(); });
  connect(boton_exportar, &QPushButton::clicked, this, [this] { exportar(); });
  connect(boton_cerrar, &QPushButton::clicked, this, &QDialog::accept);

  pintar_estados();
  // First load, once the table, the debt label and the checkbox exist, since recargar uses all
  // three.
  recargar();
  setStyleSheet(hoja_de(parent));
  // Lo que pide de entrada es un monitor común del mostrador; al mostrarse se ajusta a la pantalla.
  resize(1366, 700);
}

// Los pesos reparten una pantalla de 1366 px: el nombre del cliente y los montos se leen enteros; las
// instrucciones, que pueden ser largas, ceden primero.
std::vector<Columna> DialogoPedidosEspeciales::columnas() {
  // texto draws a dash for missing values, while minusculas sorts on the stored text in lower
  // case, so missing values sort as empty rather than as a dash.
  auto texto = [](const char* c) {
    return [c = QString::fromLatin1(c)](const Fila& f) { return o_raya(f.texto_opt(c)); };
  };
  auto minusculas = [](const char* c) {
    return [c = QString::fromLatin1(c)](const Fila& f) {
      return ClaveOrden(f.texto_opt(c).value_or(QString()).toLower());
    };
  };
  return {
      Columna{.etiqueta = QStringLiteral("Fecha de entrega"),
              .dibujar = texto("fecha_entrega"),
              .ancho = 160,
              .ordenar = [](const Fila& f) { return ClaveOrden(f.texto_opt("fecha_entrega").value_or(QString())); },
              .centrada = true},
      Columna{.etiqueta = QStringLiteral("Faltan"),
              .dibujar = [this](const Fila& f) { return cuenta_regresiva(f, ahora_).texto; },
              .ancho = 180,
              .ordenar =
                  [this](const Fila& f) {
                    // Sorts by the hours left instead of the visible text. The first element tells
                    // whether the hours are missing, so an order without a readable date, (true,
                    // 0), is kept apart from one due right now, (false, 0).
                    auto h = horas_para_entrega(f.texto_opt("fecha_entrega").value_or(QString()), ahora_);
                    return ClaveOrden::tupla({!h.has_value(), ClaveOrden(h.value_or(0.0))});
                  },
              .centrada = true,
              .color = [this](const Fila& f) { return cuenta_regresiva(f, ahora_).color; }},
      Columna{.etiqueta = QStringLiteral("Cliente"),
              .dibujar = texto("cliente"),
              .ancho = 265,
              .ordenar = minusculas("cliente")},
      Columna{.etiqueta = QStringLiteral("Orden"),
              .dibujar = [](const Fila& f) { return formato_folio(f.entero("id")); },
              .ancho = 95,
              .ordenar = [](const Fila& f) { return ClaveOrden(static_cast<long long>(f.entero("id"))); },
              .centrada = true},
      Columna{.etiqueta = QStringLiteral("Instrucciones"),
              .dibujar = texto("instrucciones"),
              .ancho = 160,
              .ordenar = minusculas("instrucciones")},
      Columna{.etiqueta = QStringLiteral("Estado"),
              .dibujar = texto("estado_pedido"),
              .ancho = 125,
              .ordenar = [](const Fila& f) { return ClaveOrden(f.texto_opt("estado_pedido").value_or(QString())); },
              .centrada = true},
      Columna{.etiqueta = QStringLiteral("Pagado"),
              .dibujar = [](const Fila& f) { return formato_moneda(pagado_de(f)); },
              .ancho = 115,
              .ordenar = [](const Fila& f) { return ClaveOrden(pagado_de(f)); },
              .centrada = true},
      Columna{.etiqueta = QStringLiteral("Saldo pendiente"),
              .dibujar = [](const Fila& f) { return formato_moneda(saldo_de(f)); },
              .ancho = 170,
              .ordenar = [](const Fila& f) { return ClaveOrden(saldo_de(f)); },
              .centrada = true},
  };
}

// estado_ holds the active filter, and an empty one equals no state, so with no filter all the
// buttons are pale.
void DialogoPedidosEspeciales::pintar_estados() {
  for (auto& [estado, b] : botones_estado) {
    const ColoresEstado& c = COLORES_ESTADO().at(estado);
    b->setStyleSheet(estilo_boton(estado_ == estado ? c.fuerte : c.palido, TEXTO_ESTADO));
  }
  ayuda_estado->setText(estado_ ? QStringLiteral("clic otra vez para ver todos")
                                : QStringLiteral("(se muestran todos)"));
}

// The buttons act as a toggle: pressing "Listo" filters by it, and pressing it again clears the
// filter and shows all the orders.
void DialogoPedidosEspeciales::elegir_estado(const QString& estado) {
  if (estado_ == estado || estado == TODOS_LOS_ESTADOS)
    estado_.reset();
  else
    estado_ = estado;
  pintar_estados();
  recargar();
}

// The table shows the rows through the sorting proxy, so the selected position must be mapped back
// to the model before reading the row; without that, sorting a column would make actions hit
// another order. It returns a copy, which stays valid after recargar replaces the model's rows.
std::optional<Fila> DialogoPedidosEspeciales::orden_elegida() const {
  const QModelIndexList elegidas = tabla->selectionModel()->selectedRows();
  if (elegidas.isEmpty()) return std::nullopt;
  const Fila* f = modelo->fila(proxy->mapToSource(elegidas.first()).row());
  if (!f) return std::nullopt;
  return *f;
}

// Searches the model by id and maps the match to its place in the sorted view. When the order is
// no longer listed, for instance because it was paid while only debtors are shown, it clears both
// the selection and the current cell, so the next action asks for a choice.
bool DialogoPedidosEspeciales::elegir_orden(std::int64_t id) {
  const auto& filas = modelo->filas();
  for (std::size_t i = 0; i < filas.size(); ++i) {
    if (filas[i].entero(QStringLiteral("id")) != id) continue;
    const QModelIndex en_vista = proxy->mapFromSource(modelo->index(static_cast<int>(i), 0));
    tabla->selectRow(en_vista.row());
    return true;
  }
  tabla->clearSelection();
  tabla->setCurrentIndex(QModelIndex());
  return false;
}

void DialogoPedidosEspeciales::recargar() {
  // The id is remembered before the rows are replaced, because row positions can change with the
  // reload.
  std::optional<std::int64_t> recordada;
  if (auto f = orden_elegida()) recordada = f->entero(QStringLiteral("id"));

  // One instant for the whole board: the countdown, its sort key and the row colour all use
  // ahora_, so they agree with each other. It is renewed before the new rows go in.
  ahora_ = db_.ahora();
  std::vector<Fila> filas;
  try {
    filas = db_.listar_pedidos_especiales(estado_, std::nullopt, std::nullopt, solo_los_que_deben->isChecked());
  } catch (const std::runtime_error& e) {
    // Una lectura fallida deja el tablero vacío, y lo dice: nunca una lista vieja como si fuera la de hoy.
    anotar_falla(QStringLiteral("pedidos"), e, QStringLiteral("No se pudieron leer los pedidos"));
    filas.clear();
    showerror(QStringLiteral("No se pudieron leer los pedidos"),
              QStringLiteral("El tablero queda vacío hasta que se puedan leer.\n\n%1").arg(mensaje_de(e)), this);
  }

  // The total has to be computed before the rows are moved into the model further down, since
  // filas must not be relied on after that.
  const LineaPorCobrar linea = linea_por_cobrar(filas);
  por_cobrar->setText(linea.texto);
  por_cobrar->setStyleSheet(
      QStringLiteral("QLabel { color: %1; font-weight: bold; background: transparent; }").arg(linea.color));
  modelo->poner(std::move(filas));

  if (recordada)
    elegir_orden(*recordada);
  else
    tabla->setCurrentIndex(QModelIndex());
}

// Without a getter there is no user, and the payment or state change is sent with an empty one.
std::optional<QString> DialogoPedidosEspeciales::usuario() const {
  return empleado_getter_ ? empleado_getter_() : std::nullopt;
}

// Reads the sale again, so the ticket reflects what has just been written. A sale that does not
// exist shows nothing, and a failure here is only reported: the payment or state change made
// earlier stands.
void DialogoPedidosEspeciales::ver_ticket(std::int64_t id) {
  try {
    VentaConDetalle v = db_.obtener_venta(id);
    if (v.existe() && mostrar_ticket) mostrar_ticket(this, db_, v);
  } catch (const std::runtime_error& e) {
    showerror(QStringLiteral("Error"), mensaje_de(e), this);
  }
}

// Returns true only when the payment was recorded; cancelling, a settled order or a failure gives
// false. con_ticket lets avanzar_estado leave the ticket for later, once it knows whether the
// order is delivered.
bool DialogoPedidosEspeciales::cobrar(std::int64_t id, bool con_ticket) {
  // El saldo se lee otra vez de la tienda: el teléfono pudo cobrar mientras tanto.
  std::optional<Fila> venta;
  try {
    venta = db_.venta_con_saldo_pendiente(id);
  } catch (const std::runtime_error& e) {
    showerror(QStringLiteral("Error"), mensaje_de(e), this);
    return false;
  }
  if (!venta) {
    showinfo(QStringLiteral("Aviso"), QStringLiteral("Esa orden ya no tiene saldo pendiente."), this);
    // The board still listed a debt that no longer exists, so it is reloaded to show the current
    // state.
    recargar();
    return false;
  }

  // The limit and the starting amount come from the balance just read, not from the row on the
  // board.
  DialogoRegistrarAbono dialogo(this, venta->texto_opt(QStringLiteral("cliente")), saldo_de(*venta));
  if (ejecutar(dialogo) != QDialog::Accepted || !dialogo.monto) return false;
  try {
    db_.registrar_abono(id, *dialogo.monto, usuario());
  } catch (const std::runtime_error& e) {
    showerror(QStringLiteral("Error"), mensaje_de(e), this);
    return false;
  }
  // Reloading comes before the ticket, so the board is already up to date behind it.
  recargar();
  if (con_ticket) ver_ticket(id);
  return true;
}

void DialogoPedidosEspeciales::registrar_abono() {
  auto orden = orden_elegida();
  if (!orden) {
    showinfo(QStringLiteral("Aviso"), QStringLiteral("Elige una orden primero."), this);
    return;
  }
  cobrar(orden->entero(QStringLiteral("id")), true);
}

namespace {

// Lo que debe la venta según la tienda; una venta que no está o no se lee cuenta como 0.
double saldo_guardado(Database& db, std::int64_t id) {
  try {
    VentaConDetalle v = db.obtener_venta(id);
    // saldo_de works here because the stored sale is also a row with its pending balance.
    return v.existe() ? saldo_de(v.venta) : 0.0;
  } catch (const std::runtime_error& e) {
    anotar_falla(QStringLiteral("pedidos"), e, QStringLiteral("Saldo en cero: no se pudo leer la venta"));
    return 0.0;
  }
}

}  // namespace

// Moves the selected order one state forward. Most steps only ask for confirmation; delivering an
// order that owes goes through DialogoEntregarConSaldo. For a balance of 120, paying 120 delivers
// the order and shows its ticket, while paying 50 leaves 70, shows the ticket and keeps the state.
// Choosing "entregar" delivers it with the debt and no ticket.
void DialogoPedidosEspeciales::avanzar_estado() {
  auto orden = orden_elegida();
  if (!orden) {
    showinfo(QStringLiteral("Aviso"), QStringLiteral("Elige una orden primero."), this);
    return;
  }
  const std::int64_t id = orden->entero(QStringLiteral("id"));
  const auto siguiente = estado_siguiente(orden->texto_opt(QStringLiteral("estado_pedido")));
  if (!siguiente) {
    showinfo(QStringLiteral("Aviso"), QStringLiteral("Esa orden ya está Entregada."), this);
    return;
  }

  // Returns true only after the store accepted the change and the board was reloaded, so the
  // ticket is shown only for a change that took place. The reload does not affect id or orden,
  // which are local copies.
  auto cambiar = [&](const QString& estado, bool aun_con_saldo) {
    try {
      db_.actualizar_estado_pedido(id, estado, usuario(), aun_con_saldo);
    } catch (const std::runtime_error& e) {
      showerror(QStringLiteral("Error"), mensaje_de(e), this);
      return false;
    }
    recargar();
    return true;
  };

  if (*siguiente == ENTREGADO()) {
    // The balance is read from the store, because the row on the board may predate a payment made
    // elsewhere.
    const double saldo = saldo_guardado(db_, id);
    if (saldo > CENTAVO) {
      DialogoEntregarConSaldo eleccion(this, *orden, saldo);
      // The constructor has already shown the dialog and waited; an empty choice means it was
      // cancelled and nothing changes.
      if (!eleccion.eleccion) return;
      if (*eleccion.eleccion == QStringLiteral("entregar")) {
        // The only call that passes true, since here the person has explicitly accepted delivering
        // with a debt.
        cambiar(ENTREGADO(), true);
        return;
      }
      // The result is ignored on purpose: what decides is the balance read again below, which
      // covers a partial payment, a cancelled one and an order already settled elsewhere. No
      // ticket is asked for, so only one appears at the end.
      cobrar(id, false);
      // Un abono parcial (o cancelado) no entrega: la ropa se queda hasta que se liquide.
      if (saldo_guardado(db_, id) > CENTAVO) {
        ver_ticket(id);
        return;
      }
      // El ticket se dibuja ya con la orden entregada.
      if (cambiar(ENTREGADO(), false)) ver_ticket(id);
      return;
    }
  }

  // Reached by the intermediate states and by a delivery with nothing pending.
  if (!askyesno(QStringLiteral("Confirmar"),
                QStringLiteral("¿Marcar la orden %1 como '%2'?").arg(formato_folio(id), *siguiente), this))
    return;
  cambiar(*siguiente, false);
}

// The history has its own filters and starts with all the payments, whatever order is selected
// here.
void DialogoPedidosEspeciales::abrir_historial() {
  DialogoHistorialPagosGlobal historial(this, db_);
  ejecutar(historial);
}

// The report describes the board as last loaded. The filter line matches its rows because changing
// the state or the checkbox reloads them at once; with both set it reads, for example, "Listo  ·
// solo los que deben".
void DialogoPedidosEspeciales::exportar() {
  QStringList filtro{estado_.value_or(QStringLiteral("Todos los estados"))};
  if (solo_los_que_deben->isChecked()) filtro << QStringLiteral("solo los que deben");
  std::shared_ptr<DocumentoReporte> imagen;
  try {
    // Las filas en el orden en que se leyeron, no en el de la columna elegida en pantalla.
    imagen = generar_pedidos_especiales_imagen(nombre_negocio(db_), filtro.join(QStringLiteral("  ·  ")),
                                               modelo->filas(), OpcionesReporte{.logo_path = logo_del_reporte(db_)});
  } catch (const std::runtime_error& e) {
    showerror(QStringLiteral("No se pudo armar el reporte"), mensaje_de(e), this);
    return;
  }
  mostrar_reporte(this, db_, imagen, QStringLiteral("pedidos_%1.pdf").arg(sello_de_tiempo()));
}

}  // namespace bruvela
