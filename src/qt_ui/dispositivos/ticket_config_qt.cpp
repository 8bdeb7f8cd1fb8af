/*
 * Lets the user edit how the ticket is printed and see the result before saving it. The
 * constructor reads the stored configuration, fills the widgets from it with a fallback for each
 * value it cannot use, and only then connects the signals. From there config_actual() turns the
 * widgets and campos_ back into JSON, which previa() draws and guardar() stores, so the preview
 * shows what would be saved. The extra lines live in campos_; the table is a view of it that has
 * to be refilled after each change. Nothing reaches the database until guardar() runs, and
 * guardado tells the caller whether it succeeded.
 */
#include "qt_ui/dispositivos/ticket_config_qt.h"

#include <cmath>
#include <cstdlib>
#include <exception>

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "dispositivos/fuentes_ticket.h"
#include "nucleo/database.h"
#include "nucleo/errores.h"
#include "nucleo/limites.h"
#include "nucleo/logo.h"
#include "qt_ui/dispositivos/ticket_qt.h"
#include "qt_ui/kit/dialogos_qt.h"
#include "qt_ui/kit/estilos_qt.h"
#include "qt_ui/kit/iconos_qt.h"
#include "qt_ui/kit/tablas_qt.h"

namespace bruvela {

namespace {

// Lo guardado puede venir de otra versión o estar dañado: lo que no se entiende toma el valor de fábrica.
std::optional<long long> entero_guardado(const Json& c, const char* clave) {
  // contains() and at() are reached only on an object that has the key, so a null or missing
  // configuration gives nullopt instead of an exception.
  if (!c.is_object() || !c.contains(clave)) return std::nullopt;
  const Json& v = c.at(clave);
  if (v.is_number_integer()) return v.get<long long>();
  if (v.is_number_unsigned())
    return static_cast<long long>(std::min<unsigned long long>(v.get<unsigned long long>(), 1ULL << 53));
  // A decimal is cut towards zero, so 24.9 gives 24. The finite and 9.0e15 checks come first
  // because converting a NaN or an out-of-range double to long long is undefined behaviour.
  if (v.is_number_float()) {
    double d = v.get<double>();
    if (!std::isfinite(d) || std::fabs(d) > 9.0e15) return std::nullopt;
    return static_cast<long long>(std::trunc(d));
  }
  // Strings, booleans, null, arrays and objects end here: a size stored as the text "24" counts as
  // absent and the caller applies its own default.
  return std::nullopt;
}

// Accepts a number as well as a boolean: 0 is false and 1, or another nonzero number, is true.
// Text such as "true" is not interpreted and gives por_omision.
bool bandera_guardada(const Json& c, const char* clave, bool por_omision) {
  if (!c.is_object() || !c.contains(clave)) return por_omision;
  const Json& v = c.at(clave);
  if (v.is_boolean()) return v.get<bool>();
  if (v.is_number()) return v.get<double>() != 0.0;
  return por_omision;
}

// A key that is not in the list comes back unchanged, so the row still shows something in the
// table.
QString etiqueta_posicion(const QString& clave) {
  for (const auto& [valor, texto] : POSICIONES_CAMPO_EXTRA())
    if (valor == clave) return texto;
  return clave;
}

// Column names go through fromLatin1, so they have to stay plain ASCII or Latin-1 literals; the
// values can hold any text.
Fila fila_de(std::initializer_list<std::pair<const char*, Valor>> columnas) {
  Fila f;
  for (const auto& [c, v] : columnas) f.poner(QString::fromLatin1(c), v);
  return f;
}

}  // namespace

// The order matters twice: the index found here is used directly as the combo's index, and being
// ascending makes a tie resolve to the smaller size.
const std::vector<int>& TAMANOS_LETRA() {
  static const std::vector<int> t{20, 22, 24, 26, 28, 30};
  return t;
}

// The amounts agree with each other and with detalle_de_muestra(): 600 received minus a total of
// 550 leaves 50 in change. Change them together or the preview will show a ticket that does not
// add up.
Fila venta_de_muestra() {
  return fila_de({{"id", 1},
                  {"fecha", QStringLiteral("2026-08-30 12:34:56")},
                  {"total", 550.0},
                  {"metodo_pago", METODO_EFECTIVO},
                  {"recibido", 600.0},
                  {"cambio", 50.0},
                  {"cliente", QStringLiteral("Cliente Mostrador")},
                  {"empleado_usuario", QStringLiteral("mostrador")}});
}

// One unit at 420 plus two at 65 (130) add up to the 550 total of venta_de_muestra().
std::vector<Fila> detalle_de_muestra() {
  return {fila_de({{"nombre_producto", QStringLiteral("Jabón líquido concentrado")},
                   {"variante_desc", QStringLiteral("5 L / Lavanda")},
                   {"cantidad", 1},
                   {"precio_unitario", 420.0},
                   {"subtotal", 420.0}}),
          fila_de({{"nombre_producto", QStringLiteral("Ganchos de plástico")},
                   {"variante_desc", QStringLiteral("Paquete de 6")},
                   {"cantidad", 2},
                   {"precio_unitario", 65.0},
                   {"subtotal", 130.0}})};
}

// With the sizes 20 to 30 and a stored 25, both 24 and 26 are at distance 1; the strict comparison
// keeps the first, index 2. A stored 100 gives index 5, the 30. An empty list returns 0, which is
// not a valid index there.
int indice_mas_cercano(const std::vector<int>& opciones, long long guardado) {
  int mejor = 0;
  // A negative distance means no option has been measured yet, so the first one is taken whatever
  // its distance.
  long long distancia = -1;
  for (std::size_t i = 0; i < opciones.size(); ++i) {
    long long d = std::llabs(static_cast<long long>(opciones[i]) - guardado);
    if (distancia < 0 || d < distancia) {
      distancia = d;
      mejor = static_cast<int>(i);
    }
  }
  return mejor;
}

// The business name is resolved once, here, and reused by each preview, so redrawing does not look
// it up again.
DialogoConfigTicket::DialogoConfigTicket(QWidget* padre, Database& db, const std::optional<QString>& nombre_negocio)
    : QDialog(padre), db_(db), nombre_negocio_(nombre_para_ticket(db, nombre_negocio)) {
  setWindowTitle(QStringLiteral("Configuración del ticket"));
  poner_icono_ventana(this, QStringLiteral("🧾"));

  Json guardada;
  // A failed read does not stop the dialog from opening: it is logged and the factory values take
  // its place in memory. The stored configuration stays as it was unless the user presses Guardar.
  try {
    guardada = db_.get_ticket_config();
  } catch (const std::runtime_error& e) {
    anotar_falla(QStringLiteral("ticket"), e, QStringLiteral("Ticket de fábrica"));
    guardada = TICKET_CONFIG_DEFAULT();
  }

  auto* raiz = new QVBoxLayout(this);
  raiz->setContentsMargins(0, 0, 0, 16);
  raiz->addWidget(crear_encabezado(QStringLiteral("🧾"), QStringLiteral("Configuración del ticket"), this));
  auto* columnas = new QHBoxLayout;
  columnas->setContentsMargins(20, 12, 20, 0);
  columnas->setSpacing(16);
  raiz->addLayout(columnas);
  auto* izquierda = new QVBoxLayout;
  izquierda->setSpacing(12);
  columnas->addLayout(izquierda, 1);

  // Los cuatro combos.
  auto* rejilla = new QGridLayout;
  rejilla->setHorizontalSpacing(12);
  familia_ = new QComboBox(this);
  familia_->setObjectName(QStringLiteral("familia"));
  for (const FamiliaTicket& f : FUENTES_TICKET_DISPONIBLES()) familia_->addItem(f.familia);
  // The type is checked before get<std::string>(), which would throw on a number or a null. A
  // family that is no longer offered gives -1 from findText, and the combo stays on its first
  // entry.
  if (guardada.is_object() && guardada.contains("fuente_familia") && guardada.at("fuente_familia").is_string()) {
    int i = familia_->findText(QString::fromStdString(guardada.at("fuente_familia").get<std::string>()));
    if (i >= 0) familia_->setCurrentIndex(i);
  }
  tamano_ = new QComboBox(this);
  tamano_->setObjectName(QStringLiteral("tamano"));
  for (int t : TAMANOS_LETRA()) tamano_->addItem(QString::number(t), t);
  // A stored size that is not offered moves to the nearest one, so opening with 25 shows 24 and
  // saving then writes 24. With no stored size, 20 is used.
  tamano_->setCurrentIndex(
      indice_mas_cercano(TAMANOS_LETRA(), entero_guardado(guardada, "fuente_tamano").value_or(20)));
  papel_ = new QComboBox(this);
  papel_->setObjectName(QStringLiteral("papel"));
  // Filled in the same loop as the combo so that position i means the same paper in both;
  // indice_mas_cercano() returns a position in this vector and it is applied to the combo.
  std::vector<int> anchos;
  for (const auto& [texto, px] : ANCHOS_PAPEL_TICKET()) {
    papel_->addItem(texto, px);
    anchos.push_back(px);
  }
  papel_->setCurrentIndex(indice_mas_cercano(anchos, entero_guardado(guardada, "ancho_papel_px").value_or(576)));
  escala_ = new QComboBox(this);
  escala_->setObjectName(QStringLiteral("escala"));
  // Only the first percent sign belongs to a placeholder; the last one stays as text, so 80 would
  // read "80%".
  for (int e : ESCALAS_CONTENIDO_TICKET()) escala_->addItem(QStringLiteral("%1%").arg(e), e);
  if (auto e = entero_guardado(guardada, "escala_contenido")) {
    // Unlike size and paper, the scale needs an exact match; otherwise the first entry stays
    // selected. The clamp comes before the narrowing to int because a value such as 4294967396
    // would wrap round to 100 and could pass for a real option.
    int i = escala_->findData(static_cast<int>(std::clamp<long long>(*e, -1, 100000)));
    if (i >= 0) escala_->setCurrentIndex(i);
  }
  const std::pair<const char*, QComboBox*> filas[] = {{"Tipo de letra:", familia_},
                                                      {"Tamaño de letra:", tamano_},
                                                      {"Papel (ajustar al ancho):", papel_},
                                                      {"Escala del contenido:", escala_}};
  int r = 0;
  for (const auto& [texto, combo] : filas) {
    rejilla->addWidget(crear_etiqueta(QString::fromUtf8(texto), "etiqueta", this), r, 0);
    rejilla->addWidget(combo, r, 1);
    ++r;
  }
  rejilla->setColumnStretch(1, 1);
  izquierda->addLayout(rejilla);

  logo_ = new QCheckBox(QStringLiteral("Imprimir el logo del negocio"), this);
  logo_->setChecked(bandera_guardada(guardada, "mostrar_logo", true));
  negrita_ = new QCheckBox(QStringLiteral("Negritas"), this);
  negrita_->setChecked(bandera_guardada(guardada, "negrita", false));
  izquierda->addWidget(logo_);
  izquierda->addWidget(negrita_);

  // Los renglones fijos del negocio.
  auto* grupo = new QGroupBox(QStringLiteral("Datos fijos del negocio"), this);
  auto* lg = new QVBoxLayout(grupo);
  auto* ayuda =
      crear_etiqueta(QStringLiteral("Salen en TODOS los tickets: el RFC que le piden para facturar, la dirección, el "
                                    "teléfono, un «Síguenos en Facebook». Cada uno va donde tú digas — junto a los "
                                    "datos de la venta, o hasta abajo del ticket."),
                     "ayuda", grupo);
  ayuda->setWordWrap(true);
  lg->addWidget(ayuda);
  // The text column sorts on its case-folded form, so upper and lower case mix together. The
  // position column shows the label but sorts by the stored key.
  modelo_ = new ModeloTabla(
      {Columna{.etiqueta = QStringLiteral("Texto"),
               .dibujar = [](const Fila& f) { return f.texto(QStringLiteral("texto")); },
               .ancho = 300,
               .ordenar = [](const Fila& f) { return ClaveOrden(f.texto(QStringLiteral("texto")).toCaseFolded()); }},
       Columna{.etiqueta = QStringLiteral("¿Dónde sale?"),
               .dibujar = [](const Fila& f) { return etiqueta_posicion(f.texto(QStringLiteral("posicion"))); },
               .ancho = 200,
               .ordenar = [](const Fila& f) { return ClaveOrden(f.texto(QStringLiteral("posicion"))); }}},
      {}, {}, {}, this);
  // The view goes through a sorting proxy, so a row on screen may not have the same number as in
  // modelo_; quitar_campo() translates it before touching campos_.
  std::tie(tabla_, proxy_) = armar_tabla(modelo_, {}, grupo);
  tabla_->setObjectName(QStringLiteral("campos"));
  tabla_->setMaximumHeight(140);
  lg->addWidget(tabla_);
  auto* agregar_fila = new QHBoxLayout;
  texto_campo_ = new QLineEdit(grupo);
  texto_campo_->setObjectName(QStringLiteral("texto_campo"));
  texto_campo_->setPlaceholderText(QStringLiteral("Ej: RFC ABC123456T1A"));
  texto_campo_->setMinimumWidth(240);
  posicion_ = new QComboBox(grupo);
  posicion_->setObjectName(QStringLiteral("posicion"));
  // The label is what the user sees and the key travels as item data; agregar_campo() stores the
  // key, so labels can be reworded without affecting saved tickets.
  for (const auto& [valor, texto] : POSICIONES_CAMPO_EXTRA()) posicion_->addItem(texto, valor);
  // findData gives -1 if the "final" key is not listed; max turns that into the first entry
  // instead of an empty selection.
  posicion_->setCurrentIndex(std::max(0, posicion_->findData(QStringLiteral("final"))));
  auto* agregar = crear_boton(QStringLiteral("Agregar"), EXITO, QStringLiteral("white"), grupo);
  auto* quitar = crear_boton(QStringLiteral("Quitar"), FONDO_ALT, TEXTO_NEUTRO, grupo);
  agregar_fila->addWidget(texto_campo_, 1);
  agregar_fila->addWidget(posicion_);
  agregar_fila->addWidget(agregar);
  agregar_fila->addWidget(quitar);
  lg->addLayout(agregar_fila);
  izquierda->addWidget(grupo);
  izquierda->addStretch(1);

  auto* botones = new QHBoxLayout;
  auto* guardar_b = crear_boton(QStringLiteral("Guardar"), EXITO, QStringLiteral("white"), this);
  auto* cancelar = crear_boton(QStringLiteral("Cancelar"), FONDO_ALT, TEXTO_NEUTRO, this);
  botones->addStretch(1);
  botones->addWidget(guardar_b);
  botones->addWidget(cancelar);
  izquierda->addLayout(botones);

  // La vista previa.
  auto* previa_g = new QGroupBox(QStringLiteral("Vista previa"), this);
  auto* lp = new QVBoxLayout(previa_g);
  vista_ = new QLabel;
  vista_->setObjectName(QStringLiteral("vista_ticket"));
  caja_ = caja_de_ticket(vista_, previa_g);
  lp->addWidget(caja_);
  columnas->addWidget(previa_g, 0, Qt::AlignTop);

  // A missing list is passed as a null Json. What the call returns becomes the working list, and
  // so also what gets written back on saving.
  campos_ = campos_extra_activos(guardada.is_object() && guardada.contains("campos_extra") ? guardada.at("campos_extra")
                                                                                           : Json());
  poner_campos();

  // Connected after the widgets have their initial values; earlier, each setCurrentIndex or
  // setChecked could start a preview while vista_, caja_ or other widgets were still null.
  for (QComboBox* c : {familia_, tamano_, papel_, escala_})
    connect(c, &QComboBox::currentIndexChanged, this, [this] { previa(); });
  connect(logo_, &QCheckBox::toggled, this, [this] { previa(); });
  connect(negrita_, &QCheckBox::toggled, this, [this] { previa(); });
  connect(agregar, &QPushButton::clicked, this, [this] { agregar_campo(); });
  connect(texto_campo_, &QLineEdit::returnPressed, this, [this] { agregar_campo(); });
  connect(quitar, &QPushButton::clicked, this, [this] { quitar_campo(); });
  connect(guardar_b, &QPushButton::clicked, this, [this] { guardar(); });
  // Leaves through reject(), so guardado stays false and the edits are dropped with the dialog.
  connect(cancelar, &QPushButton::clicked, this, &QDialog::reject);
  // Enter en el cuadro de texto agrega un renglón; no debe guardar ni cerrar.
  for (QPushButton* b : findChildren<QPushButton*>()) b->setAutoDefault(false);

  // The sheet goes before the first preview because ancho_util() reads the frame width of the box,
  // which the style can change.
  setStyleSheet(hoja_de(padre));
  previa();
}

// Reads the widgets at the time of the call and writes the items' data, not their positions, so
// reordering a combo does not change the meaning of a saved configuration.
Json DialogoConfigTicket::config_actual() const {
  // Starting from an explicit array makes an empty list be stored as [] and not as null.
  Json campos = Json::array();
  for (const CampoExtra& c : campos_)
    campos.push_back(Json{{"texto", c.texto.toStdString()}, {"posicion", c.posicion.toStdString()}});
  Json c = Json::object();
  c["fuente_familia"] = familia_->currentText().toStdString();
  c["fuente_tamano"] = tamano_->currentData().toInt();
  c["mostrar_logo"] = logo_->isChecked();
  c["negrita"] = negrita_->isChecked();
  c["campos_extra"] = campos;
  c["ancho_papel_px"] = papel_->currentData().toInt();
  c["escala_contenido"] = escala_->currentData().toInt();
  return c;
}

// Draws the unsaved settings over the sample sale. A failure is shown inside the box, not in a
// message window, because this runs on each change, and an exception must not escape from a slot
// into Qt's event loop.
void DialogoConfigTicket::previa() {
  try {
    QImage img = generar_ticket_imagen(nombre_negocio_, venta_de_muestra(), detalle_de_muestra(), config_actual(),
                                       ruta_del_logo(db_));
    mostrar_en_caja(caja_, vista_, img);
  } catch (const std::runtime_error& e) {
    mostrar_texto_en_caja(caja_, vista_, QStringLiteral("No se pudo generar la vista previa:\n%1").arg(mensaje_de(e)));
  }
}

// Rebuilds all the rows in the order of campos_. quitar_campo() depends on that match: source row
// n has to be campos_[n].
void DialogoConfigTicket::poner_campos() {
  std::vector<Fila> filas;
  filas.reserve(campos_.size());
  for (const CampoExtra& c : campos_) filas.push_back(fila_de({{"texto", c.texto}, {"posicion", c.posicion}}));
  modelo_->poner(std::move(filas));
}

void DialogoConfigTicket::agregar_campo() {
  // Surrounding spaces do not count, and a text made only of spaces is ignored without a message.
  const QString texto = texto_campo_->text().trimmed();
  if (texto.isEmpty()) return;
  // QString::size() counts UTF-16 units, so most emojis use up two of the allowed characters.
  if (texto.size() > limites::LARGO_RENGLON_TICKET) {
    showerror(QStringLiteral("Renglón muy largo"),
              QStringLiteral("Un renglón del ticket no puede pasar de %1 caracteres (tiene %2).")
                  .arg(limites::LARGO_RENGLON_TICKET)
                  .arg(texto.size()),
              this);
    return;
  }
  // Checked before adding, so the list can reach the limit but not go past it. On either error the
  // typed text stays in the box, since it is cleared only after the line is added.
  if (campos_.size() >= static_cast<std::size_t>(limites::RENGLONES_EXTRA_TICKET)) {
    showerror(QStringLiteral("Demasiados renglones"),
              QStringLiteral("El ticket admite hasta %1 renglones extra.").arg(limites::RENGLONES_EXTRA_TICKET), this);
    return;
  }
  campos_.push_back({texto, posicion_->currentData().toString()});
  texto_campo_->clear();
  poner_campos();
  previa();
}

// Removes one line per click: if several rows are selected, only the first in the list goes. With
// none selected it does nothing.
void DialogoConfigTicket::quitar_campo() {
  const QModelIndexList elegidas =
      tabla_->selectionModel() ? tabla_->selectionModel()->selectedRows() : QModelIndexList();
  if (elegidas.isEmpty()) return;
  // If the table is sorted, the first visible row may be, say, the third in campos_; without
  // mapToSource the wrong line would be erased. An index that cannot be mapped gives row -1, which
  // the next check discards.
  const int fila = proxy_->mapToSource(elegidas.first()).row();
  if (fila < 0 || fila >= static_cast<int>(campos_.size())) return;
  campos_.erase(campos_.begin() + fila);
  poner_campos();
  previa();
}

// If writing fails, the dialog stays open with the edits intact so the user can try again.
void DialogoConfigTicket::guardar() {
  try {
    db_.set_ticket_config(config_actual());
  } catch (const std::runtime_error& e) {
    showerror(QStringLiteral("Error"), QStringLiteral("No se pudo guardar el ticket:\n%1").arg(mensaje_de(e)), this);
    return;
  }
  // Set before accept() closes the dialog, because the caller reads it once the dialog has
  // finished.
  guardado = true;
  accept();
}

}  // namespace bruvela
