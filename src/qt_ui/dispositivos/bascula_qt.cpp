/*
 * Builds the scale settings dialog and runs its live test. The constructor fills the widgets from
 * the stored settings, and nothing goes back to the database until guardar has validated the
 * fields. A test works on the values on screen, saved or not: iniciar_prueba hands a Bascula to a
 * LectorContinuo, a timer calls mirar to paint the reader's latest state, and detener_prueba
 * releases the reader. Port listing and port opening come in through acceso_, and either function
 * may be empty. The reader must be gone before the dialog closes, so closing, saving and unticking
 * the main checkbox all lead to detener_prueba.
 */
#include "qt_ui/dispositivos/bascula_qt.h"

#include <cmath>
#include <exception>

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include "nucleo/database.h"
#include "nucleo/errores.h"
#include "nucleo/numeros.h"
#include "qt_ui/kit/ayudas_qt.h"
#include "qt_ui/kit/dialogos_qt.h"
#include "qt_ui/kit/estilos_qt.h"
#include "qt_ui/kit/iconos_qt.h"
#include "qt_ui/kit/pantalla_qt.h"

namespace bruvela {

namespace {

// Shared by the title of each row built with renglon, so the fields line up in one column.
constexpr int ANCHO_ETIQUETA = 170;

const QString TITULO = QStringLiteral("Báscula");
const QString TEXTO_PROBAR = QStringLiteral("▶ Probar la báscula");
const QString TEXTO_DETENER = QStringLiteral("■ Detener");
const QString SIN_PUERTOS = QStringLiteral(
    "No se encontró ningún puerto serie en esta computadora.\nSi la báscula es USB, puede faltar su driver: al "
    "instalarlo\naparece como COM3, COM4, etc.");

// The role becomes the object name, which style sheets can select on. Labels with the "ayuda" role
// also wrap, and that makes the height of the body depend on its width; the constructor allows for
// this when it sizes the window.
QLabel* etiqueta(const QString& texto, const char* rol, QWidget* padre) {
  auto* e = new QLabel(texto, padre);
  e->setObjectName(QString::fromLatin1(rol));
  if (QLatin1String(rol) == QLatin1String("ayuda")) e->setWordWrap(true);
  return e;
}

// Returns a layout with no parent yet: the caller appends its widgets and then passes it to
// addLayout, which takes ownership.
QHBoxLayout* renglon(const QString& titulo, QWidget* padre) {
  auto* r = new QHBoxLayout;
  r->setSpacing(10);
  auto* e = etiqueta(titulo, "etiqueta", padre);
  e->setFixedWidth(ANCHO_ETIQUETA);
  // Con letras grandes el título no cabe en una línea: se parte en vez de cortarse.
  e->setWordWrap(true);
  r->addWidget(e);
  return r;
}

QFrame* raya(QWidget* padre) {
  auto* f = new QFrame(padre);
  f->setFixedHeight(1);
  f->setStyleSheet(QStringLiteral("QFrame { background: %1; border: none; }").arg(BORDE));
  return f;
}

// Solo ASCII llega a la báscula; sin nada que mandar, la P de siempre.
QByteArray comando_en_bytes(const QString& comando) {
  // Characters from 128 up are dropped one by one, not replaced: "ñP" sends the single byte P,
  // while "ñ" alone leaves nothing and falls back to COMANDO_PEDIR_PESO.
  QByteArray r;
  for (QChar c : comando)
    if (c.unicode() < 128) r.append(static_cast<char>(c.unicode()));
  return r.isEmpty() ? COMANDO_PEDIR_PESO : r;
}

// Sin color, el del texto del tema.
void pintar_peso(QLabel* peso, const QString& texto, const QString& color = QString()) {
  // The whole sheet is rewritten on each call, so a colour from an earlier state does not linger
  // when the next one passes none.
  peso->setText(texto);
  const QString tinta = color.isEmpty() ? QString() : QStringLiteral("color: %1; ").arg(color);
  peso->setStyleSheet(QStringLiteral("QLabel { %1font-weight: bold; font-size: %2pt; background: transparent; }")
                          .arg(tinta)
                          .arg(PT_MEDIANA));
}

}  // namespace

// Kept as text because the combo box is searched by text; the number is recovered with toInt when
// testing or saving.
const QStringList& BAUDIOS_COMUNES() {
  static const QStringList b{"1200", "2400", "4800", "9600", "19200", "38400", "57600", "115200"};
  return b;
}

// The first value is the step in kilos and travels as the item's data, so a label can be reworded
// without touching what gets saved. 0.0 stands for no rounding. The order here is the order on
// screen.
const std::vector<std::pair<double, QString>>& PASOS_REDONDEO() {
  static const std::vector<std::pair<double, QString>> p{
      {0.01, QStringLiteral("Al gramo (0.01 kg)")}, {0.1, QStringLiteral("A cien gramos (0.1 kg)")},
      {0.25, QStringLiteral("A cuartos de kilo")},  {0.5, QStringLiteral("A medios kilos")},
      {1.0, QStringLiteral("A kilos enteros")},     {0.0, QStringLiteral("Sin redondear")},
  };
  return p;
}

// The bool is the value of hacia_arriba and is stored as the item's data.
const std::vector<std::pair<bool, QString>>& DIRECCIONES() {
  static const std::vector<std::pair<bool, QString>> d{
      {false, QStringLiteral("Al más cercano")},
      {true, QStringLiteral("Siempre hacia arriba")},
  };
  return d;
}

// Accepts a decimal comma: "7,5" is read as 7.5. An empty result means the text was not a usable
// number, and callers differ on it: guardar refuses to save, iniciar_prueba carries on with a
// default.
std::optional<double> leer_capacidad(const QString& texto) {
  QString t = texto;
  t.replace(QLatin1Char(','), QLatin1Char('.'));
  return leer_decimal_finito(t);
}

DialogoBascula::DialogoBascula(QWidget* padre, Database& db, AccesoBascula acceso)
    : QDialog(padre), db_(db), acceso_(std::move(acceso)) {
  setWindowTitle(TITULO);
  poner_icono_ventana(this, QStringLiteral("⚖"));
  setMinimumWidth(620);
  // Read once; later edits live only in the widgets, so cancelling needs no undo.
  const ajustes_bascula a = ajustes_de(db_);

  auto* raiz = new QVBoxLayout(this);
  raiz->setContentsMargins(0, 0, 0, 16);
  raiz->addWidget(crear_encabezado(QStringLiteral("⚖"), QStringLiteral("Báscula"), this));

  // El cuerpo se desplaza si la pantalla es chica; el encabezado y los botones quedan a la vista.
  auto* interior = new QWidget;
  interior->setObjectName(QStringLiteral("interior"));
  auto* cuerpo = new QVBoxLayout(interior);
  cuerpo->setContentsMargins(20, 12, 20, 4);
  cuerpo->setSpacing(8);
  area_ = area_con_barras(interior, false);
  raiz->addWidget(area_, 1);

  cuerpo->addWidget(
      etiqueta(QStringLiteral(
                   "Solo funciona con básculas que tengan salida de datos (puerto RS-232 de 9 pines, o USB de datos). "
                   "Muchas básculas no la traen: pesan y muestran el número en su pantalla, y de ésas no hay nada que "
                   "leer. Sin báscula, el peso se sigue tecleando a mano."),
               "ayuda", interior));

  activa_ = new QCheckBox(QStringLiteral("Usar la báscula conectada"), interior);
  activa_->setChecked(a.activa);
  cuerpo->addWidget(activa_);

  auto* r_puerto = renglon(QStringLiteral("Puerto:"), interior);
  puerto_ = new QComboBox(interior);
  puerto_->setObjectName(QStringLiteral("puerto"));
  // Editable so that a port missing from the list can still be typed. NoInsert keeps typed text
  // from becoming a list entry.
  puerto_->setEditable(true);
  puerto_->setInsertPolicy(QComboBox::NoInsert);
  puerto_->setMinimumWidth(220);
  // Must come before the buscar_puertos call further down, which reads this text back and
  // preserves it while filling the list.
  puerto_->setEditText(a.puerto);
  buscar_ =
      crear_boton(QStringLiteral("🔄 Buscar"), FONDO_ALT, TEXTO_NEUTRO, interior, {.alto = 36, .sin_omision = true});
  r_puerto->addWidget(puerto_);
  r_puerto->addWidget(buscar_);
  r_puerto->addStretch(1);
  cuerpo->addLayout(r_puerto);

  auto* r_baudios = renglon(QStringLiteral("Velocidad (baudios):"), interior);
  baudios_ = new QComboBox(interior);
  baudios_->setObjectName(QStringLiteral("baudios"));
  baudios_->addItems(BAUDIOS_COMUNES());
  // findText gives -1 when the stored speed is not in the list; the default speed is selected
  // then, so the box does not end up blank.
  const int i_baudios = baudios_->findText(QString::number(a.baudios));
  baudios_->setCurrentIndex(i_baudios >= 0 ? i_baudios : baudios_->findText(BASCULA_BAUDIOS_POR_OMISION));
  r_baudios->addWidget(baudios_);
  r_baudios->addWidget(
      etiqueta(QStringLiteral("Viene en el manual de la báscula. 9600 es lo más común."), "ayuda", interior), 1);
  cuerpo->addLayout(r_baudios);

  por_pregunta_ = new QCheckBox(QStringLiteral("La báscula solo contesta cuando se le pide el peso"), interior);
  por_pregunta_->setChecked(a.por_pregunta);
  cuerpo->addWidget(por_pregunta_);

  auto* r_comando = renglon(QStringLiteral("Letra que se le manda:"), interior);
  comando_ = new QLineEdit(a.comando, interior);
  comando_->setObjectName(QStringLiteral("comando"));
  comando_->setMaximumWidth(70);
  r_comando->addWidget(comando_);
  r_comando->addWidget(
      etiqueta(QStringLiteral("En las Torrey EQ es la P. Solo aplica a la casilla de arriba."), "ayuda", interior), 1);
  cuerpo->addLayout(r_comando);

  auto* r_capacidad = renglon(QStringLiteral("Capacidad (kg):"), interior);
  capacidad_ = new QLineEdit(QString::fromStdString(repr_python(a.capacidad_kg)), interior);
  capacidad_->setObjectName(QStringLiteral("capacidad"));
  capacidad_->setMaximumWidth(110);
  r_capacidad->addWidget(capacidad_);
  r_capacidad->addWidget(
      etiqueta(QStringLiteral("Un peso mayor a esto se rechaza en vez de cobrarse."), "ayuda", interior), 1);
  cuerpo->addLayout(r_capacidad);

  cuerpo->addWidget(raya(interior));
  cuerpo->addWidget(etiqueta(QStringLiteral("Cómo se cobra el peso"), "etiqueta", interior));
  cuerpo->addWidget(etiqueta(QStringLiteral("Vale igual si el peso sale de la báscula o se teclea a mano, y se aplica "
                                            "en cada orden: conviene pensarlo una vez."),
                             "ayuda", interior));

  auto* r_paso = renglon(QStringLiteral("Redondear el peso:"), interior);
  paso_ = new QComboBox(interior);
  paso_->setObjectName(QStringLiteral("paso"));
  int i_paso = -1;
  for (const auto& [paso, texto] : PASOS_REDONDEO()) {
    // count() is read before addItem, so it is the index this entry is about to get: a stored 0.25
    // matches the third entry when count() is 2. The tolerance absorbs tiny floating point
    // differences in the stored step.
    if (i_paso < 0 && std::fabs(paso - a.paso_kg) < 1e-9) i_paso = paso_->count();
    paso_->addItem(texto, paso);
  }
  // A step that matches no entry, such as 0.3, shows as whole kilos.
  paso_->setCurrentIndex(i_paso >= 0 ? i_paso : paso_->findData(1.0));
  r_paso->addWidget(paso_);
  r_paso->addStretch(1);
  cuerpo->addLayout(r_paso);

  auto* r_direccion = renglon(QStringLiteral("Al redondear:"), interior);
  direccion_ = new QComboBox(interior);
  direccion_->setObjectName(QStringLiteral("direccion"));
  for (const auto& [arriba, texto] : DIRECCIONES()) direccion_->addItem(texto, arriba);
  direccion_->setCurrentIndex(direccion_->findData(a.hacia_arriba));
  r_direccion->addWidget(direccion_);
  r_direccion->addWidget(etiqueta(QStringLiteral("Cobrando por kilos enteros: «al más cercano» cobra 3 si pesó 3.4; "
                                                 "«siempre hacia arriba» cobra 4 si pesó 3.1."),
                                  "ayuda", interior),
                         1);
  cuerpo->addLayout(r_direccion);

  auto* r_minimo = renglon(QStringLiteral("Cobro mínimo:"), interior);
  r_minimo->addWidget(etiqueta(QStringLiteral("Se ajusta en Cobros y servicios, junto al precio por kilo, porque es de "
                                              "cada servicio y no de la báscula."),
                               "ayuda", interior),
                      1);
  cuerpo->addLayout(r_minimo);

  cuerpo->addWidget(raya(interior));
  auto* r_prueba = new QHBoxLayout;
  r_prueba->setSpacing(16);
  probar_ = crear_boton(TEXTO_PROBAR, PRIMARIO(), QStringLiteral("white"), interior, {.alto = 36, .sin_omision = true});
  peso_ = new QLabel(interior);
  peso_->setObjectName(QStringLiteral("peso"));
  pintar_peso(peso_, QStringLiteral("—"));
  r_prueba->addWidget(probar_);
  r_prueba->addWidget(peso_, 1);
  cuerpo->addLayout(r_prueba);

  cuerpo->addWidget(etiqueta(QStringLiteral("Lo que manda la báscula, tal cual:"), "ayuda", interior));
  crudo_ = new QPlainTextEdit(interior);
  crudo_->setObjectName(QStringLiteral("crudo"));
  crudo_->setReadOnly(true);
  crudo_->setFixedHeight(120);
  // La hoja general fija la letra de todo QWidget: la del cuadro va en su propia hoja.
  crudo_->setStyleSheet(QStringLiteral("QPlainTextEdit { font-family: 'Consolas'; font-size: 9pt; }"));
  cuerpo->addWidget(crudo_);

  auto* botones = new QHBoxLayout;
  botones->setContentsMargins(20, 8, 20, 0);
  auto* guardar_b =
      crear_boton(QStringLiteral("Guardar"), EXITO, QStringLiteral("white"), this, {.alto = 36, .sin_omision = true});
  auto* cancelar =
      crear_boton(QStringLiteral("Cancelar"), FONDO_ALT, TEXTO_NEUTRO, this, {.alto = 36, .sin_omision = true});
  botones->addStretch(1);
  botones->addWidget(guardar_b);
  botones->addWidget(cancelar);
  raiz->addLayout(botones);

  // Only sets the pace; the timer starts in iniciar_prueba.
  reloj_.setInterval(MS_ENTRE_LECTURAS);
  connect(&reloj_, &QTimer::timeout, this, [this] { mirar(); });
  // Connected after the stored values were set, so the toggles made while building do not call
  // poner_habilitados before the widgets it touches exist. That is why it is called by hand below.
  connect(activa_, &QCheckBox::toggled, this, [this] { poner_habilitados(); });
  connect(por_pregunta_, &QCheckBox::toggled, this, [this] { poner_habilitados(); });
  connect(buscar_, &QPushButton::clicked, this, [this] { buscar_puertos(); });
  connect(probar_, &QPushButton::clicked, this, [this] { alternar_prueba(); });
  connect(guardar_b, &QPushButton::clicked, this, [this] { guardar(); });
  connect(cancelar, &QPushButton::clicked, this, &QDialog::reject);

  // Needs both puerto_ and crudo_ built, since an empty port list is reported in the raw data box.
  buscar_puertos();
  poner_habilitados();

  setStyleSheet(hoja_de(padre));
  // El área desplazable pide poco por su cuenta: se abre del tamaño de su contenido y luego se
  // ajusta a la pantalla. Medido ya con la hoja puesta, que agranda las letras.
  // Las ayudas se parten en renglones: la altura sale del ancho que de verdad tendrán.
  ensurePolished();
  const QSize hint = sizeHint();
  const int ancho = std::max(620, std::max(hint.width(), interior->sizeHint().width() + 4));
  // The width of the scroll bar is taken off before measuring, so the help texts are wrapped as if
  // the bar were showing and the computed height is enough in either case.
  const int ancho_interior = ancho - area_->verticalScrollBar()->sizeHint().width();
  QLayout* acomodo = interior->layout();
  const int alto_interior =
      acomodo->hasHeightForWidth() ? acomodo->totalHeightForWidth(ancho_interior) : interior->sizeHint().height();
  // Swaps the scroll area's own modest height for the real height of its contents. With a hint of
  // 400, of which the area asks for 200, and contents of 700, the window asks for 400 - 200 + 700
  // + 4 = 904 before being fitted to the screen.
  resize(ancho, hint.height() - area_->sizeHint().height() + alto_interior + 4);
  encajar_en_la_pantalla(this);
}

// Covers a dialog destroyed without passing through done. The child widgets are still alive at
// this point, because QWidget deletes them after this body runs, so detener_prueba can still touch
// the button.
DialogoBascula::~DialogoBascula() { detener_prueba(); }

// accept and reject both end here, so the test stops whichever way the dialog is closed, and
// before the result is delivered.
void DialogoBascula::done(int resultado) {
  detener_prueba();
  QDialog::done(resultado);
}

// The command field needs both checkboxes, since it only matters when the scale has to be asked.
// The rounding boxes are left out on purpose of the list: rounding also applies to weights typed
// by hand.
void DialogoBascula::poner_habilitados() {
  const bool a = activa_->isChecked();
  for (QWidget* w : std::initializer_list<QWidget*>{puerto_, buscar_, baudios_, por_pregunta_, capacidad_, probar_})
    w->setEnabled(a);
  comando_->setEnabled(a && por_pregunta_->isChecked());
  // Con el botón apagado no habría cómo detenerla: la prueba termina aquí.
  if (!a) detener_prueba();
}

// Refills the list without losing the chosen port. A listing failure is logged and then treated
// like an empty list, so the dialog stays usable with a typed name.
void DialogoBascula::buscar_puertos() {
  std::vector<std::pair<QString, QString>> puertos;
  try {
    if (acceso_.puertos) puertos = acceso_.puertos();
  } catch (const std::runtime_error& e) {
    anotar_falla(QStringLiteral("bascula"), e, QStringLiteral("No se pudieron listar los puertos"));
    puertos.clear();
  }
  // Taken before clear(), which also empties the edit text.
  const QString actual = puerto_->currentText().trimmed();
  puerto_->clear();
  for (const auto& [nombre, descripcion] : puertos) {
    puerto_->addItem(nombre);
    puerto_->setItemData(puerto_->count() - 1, tooltip_llano(descripcion), Qt::ToolTipRole);
  }
  // Adding the first item to an empty combo box selects it, so the earlier name has to be put
  // back. It is kept even if the port is not listed now: with COM3 stored and only COM4 present,
  // the field still says COM3. The first port is offered only when there was no name.
  if (!actual.isEmpty()) {
    const int i = puerto_->findText(actual);
    if (i >= 0) puerto_->setCurrentIndex(i);
    puerto_->setEditText(actual);
  } else if (!puertos.empty()) {
    puerto_->setCurrentIndex(0);
  }
  if (puertos.empty()) crudo_->setPlainText(SIN_PUERTOS);
}

void DialogoBascula::alternar_prueba() {
  if (probando())
    detener_prueba();
  else
    iniciar_prueba();
}

void DialogoBascula::iniciar_prueba() {
  if (probando()) return;
  const QString puerto = puerto_->currentText().trimmed();
  if (puerto.isEmpty()) {
    showerror(TITULO, QStringLiteral("Elige primero un puerto."), this);
    return;
  }
  // Unlike guardar, an unreadable capacity does not block a test; the general maximum is used
  // instead.
  const double capacidad = leer_capacidad(capacidad_->text()).value_or(CAPACIDAD_MAXIMA_KG);
  const QString comando = comando_->text().trimmed();
  try {
    // Thrown so that a missing opener ends in the same message as a failure while building the
    // reader.
    if (!acceso_.fuente) throw std::runtime_error("no hay cómo abrir el puerto");
    auto bascula = std::make_unique<Bascula>(acceso_.fuente(puerto, baudios_->currentText().toInt()),
                                             por_pregunta_->isChecked(), comando_en_bytes(comando), capacidad);
    // Ownership runs in a chain: the Bascula gets the source, the reader gets the Bascula, and
    // lector_ holds the reader, so resetting lector_ lets go of all of it.
    lector_ = std::make_unique<LectorContinuo>(std::move(bascula));
  } catch (const std::runtime_error& e) {
    lector_.reset();
    showerror(TITULO, QStringLiteral("No se pudo abrir el puerto:\n%1").arg(mensaje_de(e)), this);
    return;
  }
  // Si el puerto no abre, el lector lo deja en su error y la etiqueta lo muestra.
  lector_->iniciar();
  probar_->setText(TEXTO_DETENER);
  crudo_->clear();
  // Cleared together with the box; otherwise a first reading equal to the last one of the previous
  // test would count as a repeat and not be shown.
  ultimo_crudo_.clear();
  reloj_.start();
  // En una pantalla chica el cuerpo se desplaza: que se vea lo que manda la báscula.
  area_->ensureWidgetVisible(crudo_, 0, 0);
  // Done after the raw data box so that the weight wins when both do not fit.
  area_->ensureWidgetVisible(peso_, 0, 0);
  // Paints at once instead of leaving the old weight on screen until the first tick.
  mirar();
}

// Harmless with no test running, which matters because several paths call it and saving reaches it
// twice, once directly and again through done. The last weight and the raw data stay on screen.
void DialogoBascula::detener_prueba() {
  reloj_.stop();
  if (lector_) {
    lector_->detener();
    // Si el hilo no alcanzó a terminar, el destructor lo espera y cierra el puerto.
    lector_.reset();
  }
  if (probar_) probar_->setText(TEXTO_PROBAR);
}

void DialogoBascula::mirar() {
  if (!lector_) return;
  // One snapshot is used for the whole pass, so the weight and the raw text painted together come
  // from the same moment. The order below is the priority: error, stable weight, moving weight,
  // waiting.
  const EstadoLector e = lector_->estado();
  if (e.error)
    pintar_peso(peso_, QStringLiteral("⚠ ") + e.error->left(60), PELIGRO);
  else if (e.ultima_estable)
    pintar_peso(peso_, formato_fijo(e.ultima_estable->kg, 3) + QStringLiteral(" kg  ✓ estable"), EXITO);
  else if (e.ultima)
    pintar_peso(peso_, formato_fijo(e.ultima->kg, 3) + QStringLiteral(" kg  (moviéndose)"), QStringLiteral("#a06000"));
  else
    pintar_peso(peso_, QStringLiteral("esperando…"), TEXTO_MUY_TENUE);
  if (e.ultima) {
    const QString t = e.ultima->crudo.trimmed();
    // Only a change adds a line: readings A, A, B, A leave A, B, A. Since the state is sampled
    // once per tick, a reading replaced between two ticks does not appear.
    if (!t.isEmpty() && t != ultimo_crudo_) {
      crudo_->appendPlainText(t);
      ultimo_crudo_ = t;
    }
  }
}

// Everything is validated before anything is written, and each rejection leaves the dialog open
// with the fields as they were. The capacity is checked even with the scale turned off.
void DialogoBascula::guardar() {
  const std::optional<double> capacidad = leer_capacidad(capacidad_->text());
  if (!capacidad) {
    showerror(TITULO, QStringLiteral("La capacidad tiene que ser un número."), this);
    return;
  }
  if (*capacidad <= 0) {
    showerror(TITULO, QStringLiteral("La capacidad tiene que ser mayor a cero."), this);
    return;
  }
  const QString puerto = puerto_->currentText().trimmed();
  // A blank port is accepted while the scale is off, so the rounding can be saved by someone who
  // only types weights.
  if (activa_->isChecked() && puerto.isEmpty()) {
    showerror(TITULO, QStringLiteral("Elige el puerto de la báscula, o desmarca «Usar la báscula conectada»."), this);
    return;
  }
  ajustes_bascula a;
  a.activa = activa_->isChecked();
  a.puerto = puerto;
  a.baudios = baudios_->currentText().toInt();
  a.por_pregunta = por_pregunta_->isChecked();
  a.comando = comando_->text();
  a.capacidad_kg = *capacidad;
  // Both rounding values come from the item's data, not from the visible label.
  a.paso_kg = paso_->currentData().toDouble();
  a.hacia_arriba = direccion_->currentData().toBool();
  try {
    // If writing fails, the dialog stays open with the edits intact and a running test goes on, so
    // the user can try again.
    guardar_ajustes(db_, a);
  } catch (const std::runtime_error& e) {
    showerror(TITULO, QStringLiteral("No se pudieron guardar los ajustes:\n%1").arg(mensaje_de(e)), this);
    return;
  }
  detener_prueba();
  accept();
}

}  // namespace bruvela
