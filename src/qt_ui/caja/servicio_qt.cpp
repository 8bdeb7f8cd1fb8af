/*
 * Lets the cashier pick a service and type its kilos or pieces, or take the kilos from a scale.
 * Choosing a service starts or stops the scale reader and redraws the charge; typing redraws only
 * the charge. While the reader runs, a timer polls it, and the last chargeable weight can be
 * copied into the quantity field, where it follows the same path as a typed one. Accepting
 * validates the quantity, fills the two public results and closes. The reader is stopped whenever
 * the dialog closes, the service stops being sold by kilo or the object is destroyed.
 */
#include "qt_ui/caja/servicio_qt.h"

#include <cmath>

#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "nucleo/database.h"
#include "nucleo/errores.h"
#include "nucleo/numeros.h"
#include "qt_ui/kit/dialogos_qt.h"
#include "qt_ui/kit/estilos_qt.h"
#include "qt_ui/kit/iconos_qt.h"

namespace bruvela {

namespace {

// Slack for comparing doubles: 3.0000000001 pieces differs from 3 by 1e-10, so it still counts as
// a whole number.
constexpr double CASI_CERO = 1e-9;
// Lo que la línea de la báscula muestra como 0.00 kg.
constexpr double PLATO_VACIO_KG = 0.005;
// Amber marks scale states that offer no weight to use: waiting, settling, empty plate, or a
// weight charged as 0 kg.
const QString AMBAR = QStringLiteral("#a06000");

// A service without a minimum reads as 0, which redibujar_cobro takes as "no minimum to mention".
double minimo_de(const Fila& s) { return s.real_opt(QStringLiteral("minimo_kg")).value_or(0.0); }

// Replaces the label's whole style sheet on each call, so a colour from an earlier state cannot
// linger.
void pintar(QLabel* l, const QString& texto, const QString& color, bool negrita = true) {
  l->setText(texto);
  l->setStyleSheet(QStringLiteral("QLabel { color: %1; font-weight: %2; background: transparent; }")
                       .arg(color, negrita ? QStringLiteral("bold") : QStringLiteral("normal")));
}

// Una línea que se parte en renglones no agranda sola la ventana: su alto mínimo es el que pide a su
// ancho, y la ventana crece con él.
void crecer_a_lo_alto(QLabel* linea) {
  // Before the first layout the width is not the final one, and a height computed from it would be
  // wrong. The scale line is redrawn on each timer tick, so the height is settled once the dialog
  // is on screen.
  if (!linea->isVisible() || linea->width() <= 0) return;
  const int alto = linea->heightForWidth(linea->width());
  // The minimum also shrinks back when a two-row error gives way to a short text; setting it only
  // on a change avoids a new layout on each tick.
  if (alto > 0 && alto != linea->minimumHeight()) linea->setMinimumHeight(alto);
}

}  // namespace

DialogoElegirServicio::DialogoElegirServicio(QWidget* parent, Database& db, FabricaBascula fabrica)
    : QDialog(parent), db_(db), fabrica_(std::move(fabrica)), ajustes_(ajustes_de(db)) {
  // An empty std::function throws when called, so the default factory is put in place before
  // al_cambiar_servicio can use it.
  if (!fabrica_) fabrica_ = [](Database& d) { return desde_config(d); };
  setWindowTitle(QStringLiteral("Agregar servicio"));
  poner_icono_ventana(this, QStringLiteral("✨"));
  setMinimumWidth(480);
  // A failed read ends up as an empty list, so the dialog still opens, with just the notice and a
  // close button.
  try {
    servicios_ = db_.listar_servicios();
  } catch (const std::runtime_error& e) {
    anotar_falla(QStringLiteral("servicios"), e, QStringLiteral("No se pudieron leer los servicios"));
    servicios_.clear();  // sin servicios que ofrecer: el aviso lo dice
  }

  auto* raiz = new QVBoxLayout(this);
  raiz->setContentsMargins(0, 0, 0, 0);
  raiz->setSpacing(0);
  raiz->addWidget(crear_encabezado(QStringLiteral("✨"), QStringLiteral("Agregar servicio"), this));
  auto* cuerpo = new QVBoxLayout;
  cuerpo->setContentsMargins(28, 20, 28, 24);
  cuerpo->setSpacing(4);
  raiz->addLayout(cuerpo);

  if (servicios_.empty()) {
    auto* aviso = new QLabel(QStringLiteral("No hay servicios registrados. Agrega uno en la pantalla «Servicios» "
                                            "antes de continuar."),
                             this);
    aviso->setWordWrap(true);
    aviso->setStyleSheet(QStringLiteral("QLabel { color: %1; background: transparent; }").arg(PELIGRO));
    cuerpo->addWidget(aviso);
    cuerpo->addSpacing(18);
    auto* fila = new QHBoxLayout;
    fila->addStretch(1);
    auto* cerrar = crear_boton(QStringLiteral("Cerrar"), FONDO_ALT, TEXTO_NEUTRO, this, {.con_ayuda = true});
    fila->addWidget(cerrar);
    cuerpo->addLayout(fila);
    connect(cerrar, &QPushButton::clicked, this, &QDialog::reject);
    setStyleSheet(hoja_de(parent));
    // Leaving here keeps combo_, entrada_, cobro_ and usar_ null. That is why elegido,
    // cantidad_tecleada, keyPressEvent and detener_bascula test their pointers first.
    return;
  }

  cuerpo->addWidget(crear_etiqueta(QStringLiteral("Selecciona el servicio:"), "etiqueta", this));
  combo_ = new QComboBox(this);
  for (std::size_t i = 0; i < servicios_.size(); ++i) {
    const Fila& s = servicios_[i];
    // The item data is the position in servicios_, which elegido turns back into a row; the vector
    // must therefore not be reordered or refilled while the combo is in use.
    combo_->addItem(QStringLiteral("%1 — $%2").arg(s.texto("nombre"), formato_miles(s.real("costo"))), int(i));
  }
  cuerpo->addWidget(combo_);

  cuerpo->addSpacing(8);
  etiqueta_cantidad_ = crear_etiqueta(QString(), "etiqueta", this);
  cuerpo->addWidget(etiqueta_cantidad_);
  entrada_ = new QLineEdit(QStringLiteral("1"), this);
  entrada_->setObjectName(QStringLiteral("cantidad"));
  cuerpo->addWidget(entrada_);
  ayuda_ = crear_etiqueta(QString(), "ayuda", this);
  cuerpo->addWidget(ayuda_);
  cobro_ = new QLabel(this);
  cobro_->setObjectName(QStringLiteral("cobro"));
  cobro_->setWordWrap(true);
  cuerpo->addWidget(cobro_);

  cuerpo->addSpacing(6);
  marco_bascula_ = new QFrame(this);
  marco_bascula_->setObjectName(QStringLiteral("marco_bascula"));
  marco_bascula_->setStyleSheet(
      QStringLiteral("QFrame#marco_bascula { background: %1; border-radius: 6px; }").arg(FONDO_ALT));
  auto* lb = new QHBoxLayout(marco_bascula_);
  lb->setContentsMargins(12, 10, 12, 10);
  linea_bascula_ = new QLabel(QStringLiteral("—"), marco_bascula_);
  linea_bascula_->setObjectName(QStringLiteral("linea_bascula"));
  linea_bascula_->setWordWrap(true);
  linea_bascula_->setStyleSheet(
      QStringLiteral("QLabel { font-weight: bold; font-size: %1pt; background: transparent; }").arg(PT_MEDIANA));
  lb->addWidget(linea_bascula_, 1);
  usar_ = crear_boton(QStringLiteral("Usar este peso"), PRIMARIO(), QStringLiteral("white"), marco_bascula_,
                      {.con_ayuda = true});
  usar_->setEnabled(false);
  lb->addWidget(usar_);
  cuerpo->addWidget(marco_bascula_);

  cuerpo->addSpacing(6);
  auto* botones = new QHBoxLayout;
  botones->setContentsMargins(0, 12, 0, 0);
  botones->addStretch(1);
  auto* agregar_b =
      crear_boton(QStringLiteral("Agregar a la venta"), EXITO, QStringLiteral("white"), this, {.con_ayuda = true});
  auto* cancelar = crear_boton(QStringLiteral("Cancelar"), FONDO_ALT, TEXTO_NEUTRO, this, {.con_ayuda = true});
  botones->addWidget(agregar_b);
  botones->addWidget(cancelar);
  cuerpo->addLayout(botones);

  // Connected only after the combo is filled: adding the first item already changes the current
  // index, and at that moment the labels and scale widgets that al_cambiar_servicio touches did
  // not exist yet.
  connect(combo_, &QComboBox::currentIndexChanged, this, [this] { al_cambiar_servicio(); });
  connect(entrada_, &QLineEdit::textChanged, this, [this] { redibujar_cobro(); });
  connect(entrada_, &QLineEdit::returnPressed, this, [this] { agregar(); });
  connect(usar_, &QPushButton::clicked, this, [this] { usar_peso(); });
  connect(agregar_b, &QPushButton::clicked, this, [this] { agregar(); });
  connect(cancelar, &QPushButton::clicked, this, &QDialog::reject);

  // Enter ya agrega desde la cantidad; ningún botón debe repetirlo como botón por omisión.
  for (auto* b : findChildren<QPushButton*>()) b->setAutoDefault(false);

  combo_->setCurrentIndex(0);
  // Index 0 is already current, so setCurrentIndex emits nothing and the first service has to be
  // set up by hand.
  al_cambiar_servicio();
  // With the initial "1" selected, the first key typed replaces it instead of being added to it.
  entrada_->selectAll();
  entrada_->setFocus();
  setStyleSheet(hoja_de(parent));
}

// Covers a dialog destroyed without going through done().
DialogoElegirServicio::~DialogoElegirServicio() { detener_bascula(); }

void DialogoElegirServicio::keyPressEvent(QKeyEvent* e) {
  // Con la lista desplegada, Enter solo elige (lo atiende la lista); cerrada, agrega.
  const bool enter = e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter;
  // Enter on the numeric keypad carries KeypadModifier, so that bit is masked out before requiring
  // no modifiers. Ctrl+Enter and the like go on to QDialog.
  if (enter && combo_ && focusWidget() == combo_ && !(e->modifiers() & ~Qt::KeypadModifier)) {
    agregar();
    return;
  }
  QDialog::keyPressEvent(e);
}

// Points into servicios_, so it is valid while the dialog lives; null when there is no combo or no
// selection.
const Fila* DialogoElegirServicio::elegido() const {
  if (!combo_ || combo_->currentIndex() < 0) return nullptr;
  const int i = combo_->currentData().toInt();
  if (i < 0 || std::size_t(i) >= servicios_.size()) return nullptr;
  return &servicios_[std::size_t(i)];
}

bool DialogoElegirServicio::por_kilo() const {
  const Fila* s = elegido();
  return s && s->texto(QStringLiteral("unidad")) == QLatin1String("kilo");
}

// The one place where the rounding step, the minimum and the price meet, so the typed preview, the
// scale line and the final quantity all follow the same rule.
std::optional<CobroPorPeso> DialogoElegirServicio::cobro_de(double kg) const {
  if (!por_kilo()) return std::nullopt;
  const Fila& s = *elegido();
  return cobro_por_peso(kg, s.real("costo"), ajustes_.paso_kg, minimo_de(s), ajustes_.hacia_arriba);
}

// Coma o punto decimal; nada de "inf", "nan" ni exponentes: solo un decimal finito escrito a mano.
std::optional<double> DialogoElegirServicio::cantidad_tecleada() const {
  if (!entrada_) return std::nullopt;
  QString t = entrada_->text().trimmed();
  // A comma is taken as a decimal mark and not as a thousands separator: "1,234" reads as 1.234.
  t.replace(QLatin1Char(','), QLatin1Char('.'));
  return leer_decimal_finito(t);
}

void DialogoElegirServicio::al_cambiar_servicio() {
  if (por_kilo()) {
    etiqueta_cantidad_->setText(QStringLiteral("Peso (kg) *"));
    ayuda_->setText(QStringLiteral("Se puede usar decimal: 3.5"));
  } else {
    etiqueta_cantidad_->setText(QStringLiteral("Cantidad (piezas) *"));
    ayuda_->setText(QStringLiteral("Piezas enteras"));
  }
  redibujar_cobro();

  // Pieces never need the scale, and with it turned off in the settings kilos are only typed.
  if (!por_kilo() || !ajustes_.activa) {
    detener_bascula();
    marco_bascula_->hide();
    return;
  }
  marco_bascula_->show();
  // Going from one service by kilo to another keeps the open reader; the next tick recalculates
  // the charge with the new price and minimum.
  if (lector_) return;
  std::unique_ptr<Bascula> bascula;
  try {
    bascula = fabrica_(db_);
  } catch (const std::runtime_error& e) {
    anotar_falla(QStringLiteral("bascula"), e, QStringLiteral("No se pudo preparar la báscula"));
    bascula.reset();
  }
  // A factory that returns null and one that throws end the same way. lector_ stays null, so
  // choosing another service by kilo tries again.
  if (!bascula) {
    pintar(linea_bascula_, QStringLiteral("Báscula sin configurar"), TEXTO_TENUE, false);
    usar_->setEnabled(false);
    return;
  }
  // The reader takes ownership of the scale, so dropping lector_ in detener_bascula releases both.
  lector_ = std::make_unique<LectorContinuo>(std::move(bascula));
  lector_->iniciar();
  reloj_ = new QTimer(this);
  reloj_->setInterval(MS_ENTRE_PESADAS);
  connect(reloj_, &QTimer::timeout, this, [this] { redibujar_bascula(); });
  reloj_->start();
  // Draws at once instead of leaving the old text until the first tick, MS_ENTRE_PESADAS later.
  redibujar_bascula();
}

void DialogoElegirServicio::redibujar_cobro() {
  if (!cobro_) return;
  const auto q = cantidad_tecleada();
  // Empty, unreadable, zero or negative input shows no charge here; the error message waits until
  // agregar.
  const auto c = q && *q > 0 ? cobro_de(*q) : std::nullopt;
  if (!c) {
    cobro_->clear();
    return;
  }
  // A charge exists only for a chosen service by kilo, so elegido() cannot be null here.
  const double minimo = minimo_de(*elegido());
  QString nota;
  QString color = EXITO;
  // Tells a charge raised to the minimum from plain rounding. With a minimum of 3, typing 2.2 and
  // being charged 3 names the minimum; 2.333 charged as 2.35 says rounded; typing exactly 3 adds
  // no note and stays in the normal colour.
  if (minimo > 0 && c->peso_cobrado > *q && std::abs(c->peso_cobrado - minimo) <= CASI_CERO) {
    nota = QStringLiteral("  (mínimo de %1 kg)").arg(texto_real(minimo));
    color = PELIGRO;
  } else if (std::abs(c->peso_cobrado - *q) > CASI_CERO) {
    nota = QStringLiteral("  (redondeado)");
    color = PELIGRO;
  }
  pintar(cobro_,
         QStringLiteral("Se cobra: %1 kg · $%2%3").arg(texto_real(c->peso_cobrado), formato_miles(c->importe), nota),
         color);
}

void DialogoElegirServicio::redibujar_bascula() {
  if (!lector_) return;
  const EstadoLector e = lector_->estado();
  // Cleared first, so only the branch that finds a chargeable weight sets it again; in the others
  // the button ends up disabled.
  peso_estable_.reset();
  if (e.error) {
    // Entero, aunque ocupe dos renglones: cortado no dice qué revisar.
    pintar(linea_bascula_, QStringLiteral("⚠ ") + *e.error, PELIGRO);
  } else if (e.ultima_estable) {
    // Un plato vacío (un cero quieto) no es un peso: con mínimo se cobraría el mínimo por nada.
    const double kg = e.ultima_estable->kg;
    // A reading of 0.004 kg counts as an empty plate and never reaches the charging rule, where a
    // minimum would turn it into a sale.
    const auto c = kg >= PLATO_VACIO_KG ? cobro_de(kg) : std::nullopt;
    if (c && c->peso_cobrado > CASI_CERO) {
      peso_estable_ = c->peso_cobrado;
      pintar(linea_bascula_,
             QStringLiteral("%1 kg   $%2").arg(formato_fijo(c->peso_cobrado, 2), formato_miles(c->importe)), EXITO);
    } else if (kg < PLATO_VACIO_KG) {
      pintar(linea_bascula_, QStringLiteral("%1 kg — sin ropa").arg(formato_fijo(kg, 2)), AMBAR);
    } else {
      // Sin mínimo, un peso chico redondea a cero: no hay renglón que vender.
      pintar(linea_bascula_, QStringLiteral("%1 kg — se cobra 0 kg").arg(formato_fijo(kg, 2)), AMBAR);
    }
  } else if (e.ultima) {
    pintar(linea_bascula_, QStringLiteral("%1 kg — acomodando…").arg(formato_fijo(e.ultima->kg, 2)), AMBAR);
  } else {
    pintar(linea_bascula_, QStringLiteral("Esperando la báscula…"), AMBAR);
  }
  usar_->setEnabled(peso_estable_.has_value());
  crecer_a_lo_alto(linea_bascula_);
}

// El peso cobrado se escribe en su forma exacta más corta: al aplicarle la regla otra vez da el
// mismo peso (con "%.2f", un paso de 0 cobraría 2.33 por 2.333).
void DialogoElegirServicio::usar_peso() {
  if (!peso_estable_) return;
  // Setting the text fires textChanged, which redraws the charge; nothing is added until the user
  // confirms.
  entrada_->setText(texto_real(*peso_estable_));
}

// Can be called repeatedly and with nothing running, since each piece is tested and then set to
// null. The timer goes first, so no tick finds the reader half closed.
void DialogoElegirServicio::detener_bascula() {
  if (reloj_) {
    reloj_->stop();
    delete reloj_;
    reloj_ = nullptr;
  }
  if (lector_) {
    lector_->detener();
    lector_.reset();
  }
  peso_estable_.reset();
  if (usar_) usar_->setEnabled(false);
}

void DialogoElegirServicio::agregar() {
  const Fila* s = elegido();
  if (!s) {
    showerror(QStringLiteral("Error"), QStringLiteral("Selecciona un servicio."), this);
    return;
  }
  auto q = cantidad_tecleada();
  if (!q) {
    showerror(QStringLiteral("Error"), QStringLiteral("Ingresa una cantidad numérica válida."), this);
    return;
  }
  if (*q <= 0) {
    showerror(QStringLiteral("Error"), QStringLiteral("La cantidad debe ser mayor a cero."), this);
    return;
  }
  double final = *q;
  if (por_kilo()) {
    // The optional can be read without a test because cobro_de is empty only for services not sold
    // by kilo, ruled out just above.
    final = cobro_de(*q)->peso_cobrado;
    // Sin mínimo, un peso chico puede redondear a cero: un renglón de 0 kg no se puede vender.
    if (final <= 0) {
      showerror(QStringLiteral("Error"),
                QStringLiteral("Con el redondeo, %1 kg se cobra como 0 kg. Ingresa un peso mayor.").arg(texto_real(*q)),
                this);
      return;
    }
  } else {
    const double entero = std::round(*q);
    // 2.5 pieces is rejected, while 2.0000000001 is accepted and stored as exactly 2.
    if (std::abs(*q - entero) > CASI_CERO) {
      showerror(QStringLiteral("Error"),
                QStringLiteral("«%1» se cobra por pieza: la cantidad tiene que ser entera.").arg(s->texto("nombre")),
                this);
      return;
    }
    final = entero;
  }
  // The results are filled only once every check has passed, so a caller that finds them empty
  // knows nothing was added. The row is copied because s points into this dialog's own list.
  servicio = *s;
  cantidad = final;
  detener_bascula();
  accept();
}

// accept(), reject(), Esc and the window's close button all end up in done(), so the reader is
// stopped here for each of them.
void DialogoElegirServicio::done(int resultado) {
  detener_bascula();
  QDialog::done(resultado);
}

}  // namespace bruvela
