/*
 * Shows the stored promotions in a sortable table and, for whoever may manage them, adds a box to
 * create one and a button to remove one. The constructor only builds widgets; refrescar brings the
 * data. In the box, aplicar_reglas keeps the fields in step with the chosen scope and type, and
 * crear turns them into a product promotion or a scope-wide one. Both crear and quitar end in
 * tras_cambio, which rereads the list and tells the owner of the page. The price dialog saves
 * nothing itself: it hands a number back to crear.
 */
#include "qt_ui/catalogo/promociones_qt.h"

#include <set>
#include <stdexcept>

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QVBoxLayout>

#include "nucleo/catalogo_comun.h"
#include "nucleo/database.h"
#include "nucleo/numeros.h"
#include "qt_ui/kit/campos_qt.h"
#include "qt_ui/kit/dialogos_qt.h"
#include "qt_ui/kit/estilos_qt.h"
#include "qt_ui/kit/iconos_qt.h"
#include "qt_ui/kit/registro_paginas_qt.h"
#include "qt_ui/kit/tablas_qt.h"

namespace bruvela {

namespace {

// These three codes travel as item data in the scope combo, and crear passes the chosen one to
// agregar_promocion_dia as it stands, so changing a value here changes what the database receives.
const QString PRODUCTO = QStringLiteral("PRODUCTO");
const QString CATEGORIA = QStringLiteral("CATEGORIA");
const QString TODOS = QStringLiteral("TODOS");

const QString T_2X1 = QStringLiteral("2X1");
const QString T_3X2 = QStringLiteral("3X2");
const QString T_PORCENTAJE = QStringLiteral("PORCENTAJE_PRODUCTO");  // "Porcentaje" en la caja
// Not offered in the box: crear swaps it in for T_PORCENTAJE when the percentage is for a category
// or the whole business.
const QString T_PORCENTAJE_DIA = QStringLiteral("PORCENTAJE_DIA");
const QString T_PRECIO = QStringLiteral("PRECIO_ESPECIAL");

// Los tipos que ofrece la caja, en su orden.
const std::vector<std::pair<QString, QString>>& TIPOS() {
  // The first entry is also the fallback: aplicar_reglas selects index 0 when a price change stops
  // being valid, so 2x1 has to stay at the top.
  static const std::vector<std::pair<QString, QString>> t{{QStringLiteral("2x1"), T_2X1},
                                                          {QStringLiteral("3x2"), T_3X2},
                                                          {QStringLiteral("Porcentaje"), T_PORCENTAJE},
                                                          {QStringLiteral("Cambio de precio"), T_PRECIO}};
  return t;
}

QString con_mayuscula(QString t) {
  // Indexing an empty QString is out of range, hence the test.
  if (!t.isEmpty()) t[0] = t[0].toUpper();
  return t;
}

QString vence(const Fila& p) {
  // A date made only of spaces counts as no date and reads as without expiry.
  const QString f = p.texto(QStringLiteral("fecha_fin")).trimmed();
  return f.isEmpty() ? QStringLiteral("Sin vencimiento") : f;
}

}  // namespace

// Both percentage codes read the same in the table. The last return takes whatever did not match,
// so a new type needs its own branch above it or it will be shown as 3x2.
QString texto_tipo_promocion(const Fila& p) {
  const QString t = p.texto(QStringLiteral("tipo"));
  if (t == T_PORCENTAJE || t == T_PORCENTAJE_DIA)
    return formato_fijo(p.real(QStringLiteral("porcentaje")), 0) + QStringLiteral("% de descuento");
  if (t == T_PRECIO)
    return QStringLiteral("Cambio de precio ($%1)").arg(formato_miles(p.real(QStringLiteral("precio_especial"))));
  if (t == T_2X1) return QStringLiteral("2x1");
  return QStringLiteral("3x2");
}

QString texto_alcance_promocion(const Fila& p) {
  // The product id decides, not the scope column: with an id the row shows the product's name, or
  // a dash if the name is empty. Only rows without an id get the scope text.
  if (!p.es_nulo(QStringLiteral("producto_id"))) {
    const QString n = p.texto(QStringLiteral("nombre_producto"));
    return n.isEmpty() ? QStringLiteral("—") : n;
  }
  return con_mayuscula(Database::texto_alcance_promocion_dia(p.texto(QStringLiteral("alcance")),
                                                             p.texto_opt(QStringLiteral("alcance_categoria")),
                                                             p.texto_opt(QStringLiteral("nombre_producto"))));
}

QString texto_dias_promocion(const Fila& p) {
  return con_mayuscula(Database::texto_de_dias(p.texto_opt(QStringLiteral("dias_semana"))));
}

// The day is an index into DIAS_SEMANA. The box calls this with 0 to 6, the same numbers crear
// later saves as the days of the promotion.
QString abreviatura_dia(int dia) {
  // Compuesto primero: "Mié" con su acento separado perdería la é al cortar.
  return Database::DIAS_SEMANA.at(dia).normalized(QString::NormalizationForm_C).left(3);
}

// ----- DialogoCambioDePrecio -----

DialogoCambioDePrecio::DialogoCambioDePrecio(QWidget* padre, const QString& nombre, std::optional<double> precio_actual,
                                             std::optional<double> costo)
    : QDialog(padre), actual_(precio_actual.value_or(0.0)), costo_(costo) {
  // A missing current price was already turned into 0, but the cost stays optional: without one
  // there is neither a cost label nor a below-cost warning.
  setWindowTitle(QStringLiteral("Cambio de precio"));
  poner_icono_ventana(this, QStringLiteral("🏷️"));
  setMinimumWidth(460);

  auto* raiz = new QVBoxLayout(this);
  raiz->setContentsMargins(0, 0, 0, 0);
  raiz->setSpacing(0);
  raiz->addWidget(crear_encabezado(QStringLiteral("🏷️"), QStringLiteral("Cambio de precio"), this));
  auto* cuerpo = new QVBoxLayout;
  cuerpo->setContentsMargins(28, 20, 28, 24);
  cuerpo->setSpacing(6);
  raiz->addLayout(cuerpo);

  auto* n = new QLabel(nombre, this);
  // QLabel guesses rich text by default, so a product name containing something like a tag would
  // be drawn as markup instead of as written.
  n->setTextFormat(Qt::PlainText);
  n->setStyleSheet(QStringLiteral("font-size: %1pt; font-weight: bold;").arg(PT_MEDIANA));
  n->setWordWrap(true);
  cuerpo->addWidget(n);

  cuerpo->addSpacing(10);
  auto* linea = new QHBoxLayout;
  auto* izquierda = new QVBoxLayout;
  izquierda->setSpacing(4);
  izquierda->addWidget(crear_etiqueta(QStringLiteral("Precio de ahora"), "etiqueta", this));
  auto* ahora = new QLabel(formato_moneda(actual_), this);
  ahora->setStyleSheet(QStringLiteral("font-size: %1pt; font-weight: bold;").arg(PT_MEDIANA));
  izquierda->addWidget(ahora);
  if (costo_) izquierda->addWidget(crear_etiqueta(QStringLiteral("Costo: ") + formato_moneda(*costo_), "ayuda", this));
  izquierda->addStretch(1);
  linea->addLayout(izquierda);
  linea->addSpacing(28);
  auto* derecha = new QVBoxLayout;
  derecha->setSpacing(4);
  derecha->addWidget(crear_etiqueta(QStringLiteral("Precio de la promoción *"), "etiqueta", this));
  precio_nuevo = campo_dinero(this);
  precio_nuevo->setObjectName(QStringLiteral("precio_nuevo"));
  // Filled in before valueChanged is connected, because pintar_aviso writes to aviso, which is
  // only created further down.
  precio_nuevo->setValue(actual_);
  derecha->addWidget(precio_nuevo);
  derecha->addStretch(1);
  linea->addLayout(derecha, 1);
  cuerpo->addLayout(linea);
  cuerpo->addSpacing(6);

  aviso = crear_etiqueta(QString(), "ayuda", this);
  aviso->setWordWrap(true);
  cuerpo->addWidget(aviso);

  cuerpo->addSpacing(16);
  auto* botones = new QHBoxLayout;
  botones->addStretch(1);
  boton_usar = crear_boton(QStringLiteral("Usar este precio"), EXITO, QStringLiteral("white"), this);
  boton_cancelar = crear_boton(QStringLiteral("Cancelar"), FONDO_ALT, TEXTO_NEUTRO, this);
  boton_usar->setDefault(true);
  botones->addWidget(boton_usar);
  botones->addWidget(boton_cancelar);
  cuerpo->addLayout(botones);

  connect(precio_nuevo, &QDoubleSpinBox::valueChanged, this, [this] { pintar_aviso(); });
  connect(boton_usar, &QPushButton::clicked, this, [this] { usar(); });
  connect(boton_cancelar, &QPushButton::clicked, this, &QDialog::reject);

  setStyleSheet(hoja_de(padre));
  // The starting value was set before the connection existed, so the first notice has to be
  // painted by hand.
  pintar_aviso();
  precio_nuevo->setFocus();
  // With the old price selected, the first digit typed replaces it.
  precio_nuevo->selectAll();
}

// The order of the branches is the priority. With a current price of 50 and a cost of 30: 25 warns
// of losing 5 per piece, 60 says it is dearer, 50 says nothing changes and 40 says it drops 10. If
// the current price were 20, a new price of 25 would be both dearer and below cost, and the cost
// warning wins.
void DialogoCambioDePrecio::pintar_aviso() {
  const double nuevo = precio_nuevo->value();
  // Zero is kept out of the cost warning: it is a price not yet written, and usar refuses it.
  const bool sobre_cero = nuevo > 0.0 && !montos_iguales(nuevo, 0.0);
  if (costo_ && sobre_cero && nuevo < *costo_ && !montos_iguales(nuevo, *costo_)) {
    aviso->setText(QStringLiteral("⚠ Queda por DEBAJO del costo (%1): cada uno que vendas pierde %2.")
                       .arg(formato_moneda(*costo_), formato_moneda(redondear_centavos(*costo_ - nuevo))));
  } else if (nuevo > actual_ && !montos_iguales(nuevo, actual_)) {
    aviso->setText(
        QStringLiteral("⚠ Es MÁS CARO que el precio de ahora. Se va a cobrar así mientras corra la promoción."));
  } else if (montos_iguales(nuevo, actual_)) {
    aviso->setText(QStringLiteral("Es el mismo precio de ahora: no cambiaría nada."));
  } else {
    aviso->setText(QStringLiteral("Baja %1 por pieza.").arg(formato_moneda(redondear_centavos(actual_ - nuevo))));
  }
}

void DialogoCambioDePrecio::usar() {
  const double nuevo = precio_nuevo->value();
  // Only zero is refused. A price that is dearer, equal or below cost goes through, since
  // pintar_aviso has already shown its notice for it.
  if (montos_iguales(nuevo, 0.0)) {
    showinfo(QStringLiteral("Aviso"), QStringLiteral("Escribe el precio nuevo."), this);
    return;
  }
  // Set before closing and nowhere else in this class's methods: crear looks at resultado, not at
  // the dialog's return code, to know whether a price was accepted.
  resultado = nuevo;
  accept();
}

// ----- TabPromociones -----

const std::vector<std::pair<QString, QString>>& TabPromociones::ALCANCES() {
  static const std::vector<std::pair<QString, QString>> a{{QStringLiteral("Un producto"), PRODUCTO},
                                                          {QStringLiteral("Una categoría"), CATEGORIA},
                                                          {QStringLiteral("Todo el negocio"), TODOS}};
  return a;
}

QString TabPromociones::AYUDAS(const QString& alcance) {
  if (alcance == PRODUCTO)
    return QStringLiteral(
        "Aplica a todos sus tamaños y aromas: un 2x1 en el suavizante vale para el de 1 L y el de 5 L.");
  if (alcance == CATEGORIA)
    return QStringLiteral(
        "Sobre todo lo de esa categoría, incluso lo que se dé de alta después. El 2x1 empareja piezas del MISMO "
        "renglón: dos conchas pagan una.");
  return QStringLiteral(
      "Un porcentaje sobre el catálogo entero. Conviene ponerle vencimiento: si no, sigue corriendo hasta que "
      "alguien lo quite.");
}

TabPromociones::TabPromociones(Database& db, ObtenerEmpleado empleado_getter, bool oscuro_, bool puede_gestionar_,
                               std::function<void()> on_cambio, QWidget* parent)
    : QWidget(parent),
      oscuro(oscuro_),
      puede_gestionar(puede_gestionar_),
      db_(db),
      empleado_getter_(std::move(empleado_getter)),
      on_cambio_(std::move(on_cambio)) {
  if (!empleado_getter_) empleado_getter_ = [] { return std::optional<QString>(); };

  auto* raiz = new QVBoxLayout(this);
  raiz->setContentsMargins(0, 0, 0, 0);
  raiz->setSpacing(0);
  raiz->addWidget(crear_encabezado(QStringLiteral("🏷"), QStringLiteral("Promociones"), this));
  auto* cuerpo = new QVBoxLayout;
  cuerpo->setContentsMargins(20, 16, 20, 16);
  cuerpo->setSpacing(10);
  raiz->addLayout(cuerpo, 1);

  // Without permission the box is never built, so other methods must test caja_nueva, or the combo
  // they need, before touching it. The same goes for boton_quitar below.
  if (puede_gestionar) {
    armar_caja();
    cuerpo->addWidget(caja_nueva);
  }

  // The type column sorts by the stored code, not by the text shown. That keeps all the product
  // percentages together whatever their number, and apart from the PORCENTAJE_DIA ones, even
  // though both read as a discount.
  modelo = new ModeloTabla(
      {
          {.etiqueta = QStringLiteral("Tipo"),
           .dibujar = texto_tipo_promocion,
           .ancho = 250,  // "Cambio de precio ($1,250.00)" se lee entero también con el riel abierto
           .ordenar = [](const Fila& p) { return ClaveOrden(p.texto(QStringLiteral("tipo"))); },
           .centrada = true},
          {.etiqueta = QStringLiteral("Aplica a"), .dibujar = texto_alcance_promocion, .ancho = 470},
          {.etiqueta = QStringLiteral("Días"), .dibujar = texto_dias_promocion, .ancho = 240},
          {.etiqueta = QStringLiteral("Vence"), .dibujar = vence, .ancho = 180, .centrada = true},
      },
      {}, {}, {}, this);
  // The view works on the proxy, not on the model, so a row number from one is not valid in the
  // other once the table is sorted. promo_elegida and refrescar convert between them.
  auto [vista, orden] = armar_tabla(modelo, {}, this);
  tabla = vista;
  proxy = orden;
  tabla->setMinimumHeight(150);
  cuerpo->addWidget(tabla, 1);

  auto* fila_pie = new QHBoxLayout;
  pie = crear_etiqueta(QString(), "etiqueta", this);
  pie->setTextFormat(Qt::PlainText);
  fila_pie->addWidget(pie);
  fila_pie->addStretch(1);
  if (puede_gestionar) {
    boton_quitar = crear_boton(QStringLiteral("Quitar promoción"), PELIGRO, QStringLiteral("white"), this);
    connect(boton_quitar, &QPushButton::clicked, this, [this] {
      // quitar handles a failed deletion itself; this catches what is thrown outside that part,
      // because an exception must not escape from a slot into Qt's event loop.
      try {
        quitar();
      } catch (const std::runtime_error& e) {
        showerror(QStringLiteral("No se pudo quitar"), mensaje_de(e), this);
      }
    });
    fila_pie->addWidget(boton_quitar);
  }
  cuerpo->addLayout(fila_pie);
  // It hangs from the current selection model, so it has to come after the table has its model; a
  // later setModel would bring a new selection model without this connection.
  connect(tabla->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] { actualizar_boton_quitar(); });

  setStyleSheet(hoja(oscuro));
  // Las promociones y las categorías se leen al mostrarse la página, no al construirla.
  actualizar_boton_quitar();
}

void TabPromociones::armar_caja() {
  caja_nueva = new QGroupBox(QStringLiteral("Nueva promoción"), this);
  auto* v = new QVBoxLayout(caja_nueva);
  v->setContentsMargins(14, 10, 14, 12);
  v->setSpacing(8);

  auto* f1 = new QHBoxLayout;
  f1->addWidget(crear_etiqueta(QStringLiteral("Aplica a:"), "etiqueta", caja_nueva));
  alcance = new QComboBox(caja_nueva);
  for (const auto& [texto, valor] : ALCANCES()) alcance->addItem(texto, valor);
  f1->addWidget(alcance);
  f1->addStretch(1);
  v->addLayout(f1);

  ayuda_alcance = crear_etiqueta(QString(), "ayuda", caja_nueva);
  ayuda_alcance->setWordWrap(true);
  v->addWidget(ayuda_alcance);

  buscar_producto = new QLineEdit(caja_nueva);
  buscar_producto->setPlaceholderText(QStringLiteral("Buscar producto…"));
  buscar_producto->setMaximumWidth(420);
  v->addWidget(buscar_producto);
  producto = new QComboBox(caja_nueva);
  producto->view()->setAlternatingRowColors(true);
  producto->setMinimumWidth(320);
  producto->setMaximumWidth(420);
  v->addWidget(producto);

  categoria = new QComboBox(caja_nueva);
  categoria->setMinimumWidth(320);
  categoria->setMaximumWidth(420);
  v->addWidget(categoria);

  auto* f5 = new QHBoxLayout;
  tipo = new QComboBox(caja_nueva);
  for (const auto& [texto, valor] : TIPOS()) tipo->addItem(texto, valor);
  porcentaje = new QComboBox(caja_nueva);
  for (int p : Database::PORCENTAJES_DESCUENTO) porcentaje->addItem(QStringLiteral("%1%").arg(p), p);
  duracion = new QComboBox(caja_nueva);
  // An invalid QVariant is the mark for no expiry: crear tests isValid and then leaves the
  // duration unset.
  duracion->addItem(QStringLiteral("Sin vencimiento"), QVariant());  // sin vencimiento
  for (int d : Database::DURACIONES_PROMOCION_DIAS) duracion->addItem(QStringLiteral("%1 días").arg(d), d);
  f5->addWidget(tipo);
  f5->addWidget(porcentaje);
  f5->addWidget(duracion);
  f5->addStretch(1);
  v->addLayout(f5);

  auto* f6 = new QHBoxLayout;
  f6->addWidget(crear_etiqueta(QStringLiteral("Días:"), "etiqueta", caja_nueva));
  // The position in the array is the day number. Ticking the first and third boxes makes crear
  // send {0, 2}; ticking none sends an empty list, which the label explains as every day.
  for (int d = 0; d < 7; ++d) {
    dias[d] = new QCheckBox(abreviatura_dia(d), caja_nueva);
    f6->addWidget(dias[d]);
  }
  f6->addWidget(crear_etiqueta(QStringLiteral("(ninguno = todos)"), "ayuda", caja_nueva));
  f6->addStretch(1);
  boton_crear = crear_boton(QStringLiteral("Crear promoción"), EXITO, QStringLiteral("white"), caja_nueva);
  f6->addWidget(boton_crear);
  v->addLayout(f6);

  // Connected only after the combos are filled: the first addItem moves the index from -1 to 0 and
  // emits the signal, and aplicar_reglas would then run over widgets that do not exist yet.
  connect(alcance, &QComboBox::currentIndexChanged, this, [this] { al_cambiar_alcance(); });
  connect(tipo, &QComboBox::currentIndexChanged, this, [this] { aplicar_reglas(); });
  connect(buscar_producto, &QLineEdit::textChanged, this, [this] { buscar_productos(); });
  connect(boton_crear, &QPushButton::clicked, this, [this] {
    try {
      crear();
    } catch (const std::runtime_error& e) {
      showerror(QStringLiteral("No se pudo crear"), mensaje_de(e), this);
    }
  });
  // Sets the starting visibility and help text, since filling the combos triggered nothing.
  aplicar_reglas();
}

// With no box there is no combo to read, so this and tipo_elegido answer with the pair that is
// valid together: whole business and percentage.
QString TabPromociones::alcance_elegido() const { return alcance ? alcance->currentData().toString() : TODOS; }

QString TabPromociones::tipo_elegido() const { return tipo ? tipo->currentData().toString() : T_PORCENTAJE; }

void TabPromociones::al_cambiar_alcance() {
  // Solo el cambio de precio deja de valer fuera de un producto (aplicar_reglas lo devuelve al 2x1);
  // el porcentaje y los demás tipos siguen elegidos.
  aplicar_reglas();
}

// The single place that decides what is visible and selectable, run on every change of scope or
// type. It can be repeated without harm, as it derives everything from the two combos.
void TabPromociones::aplicar_reglas() {
  const QString a = alcance_elegido();
  ayuda_alcance->setText(AYUDAS(a));
  buscar_producto->setVisible(a == PRODUCTO);
  producto->setVisible(a == PRODUCTO);
  categoria->setVisible(a == CATEGORIA);
  // Single entries can be disabled only through the item model, which is what a QComboBox uses by
  // default. If the entry is not found, findData gives -1, item returns null and nothing is
  // touched.
  if (auto* m = qobject_cast<QStandardItemModel*>(tipo->model()))
    if (QStandardItem* precio = m->item(tipo->findData(T_PRECIO))) precio->setEnabled(a == PRODUCTO);
  // Going from a product with a price change to a category lands here and selects 2x1. That emits
  // the signal and runs this method again inside the call, but the type is no longer a price
  // change, so it goes no deeper.
  if (a != PRODUCTO && tipo_elegido() == T_PRECIO) tipo->setCurrentIndex(0);
  // For the whole business the type combo is hidden but keeps its old choice, so crear must not
  // trust it in that case.
  tipo->setVisible(a != TODOS);
  // Computed after the fallback above, so that it sees the type that finally stays.
  porcentaje->setVisible(a == TODOS || tipo_elegido() == T_PORCENTAJE);
}

void TabPromociones::buscar_productos() {
  // Emptied before anything else, so a blank text or a failed search leaves no earlier product
  // that could be chosen by mistake.
  producto->clear();
  const QString texto = buscar_producto->text().trimmed();
  if (texto.isEmpty()) return;
  std::vector<Fila> hallados;
  try {
    hallados = db_.buscar_variantes(texto);
  } catch (const std::runtime_error& e) {
    // This runs with every change of the text, so a failure is logged rather than shown in a
    // window that would reappear with each key.
    anotar_falla(QStringLiteral("promociones"), e, QStringLiteral("La búsqueda de productos queda vacía"));
    return;
  }
  // The search returns variants, but the promotion is for the product. Three sizes of product 7
  // and one of product 9 give two entries, each at the place of its first hit.
  std::set<std::int64_t> vistos;
  // The limit counts variants before repeats are dropped, so the combo may end up with fewer than
  // 40 products even when more were found.
  const std::size_t tope = std::min<std::size_t>(hallados.size(), 40);
  for (std::size_t i = 0; i < tope; ++i) {
    const std::int64_t id = hallados[i].entero(QStringLiteral("producto_id"));
    if (!vistos.insert(id).second) continue;
    producto->addItem(hallados[i].texto(QStringLiteral("nombre_producto")), QVariant::fromValue<qlonglong>(id));
  }
  if (producto->count() > 0) producto->setCurrentIndex(0);
}

void TabPromociones::cargar_categorias() {
  // Read before clear, which would lose it.
  const QString antes = categoria->currentData().toString();
  QStringList lista;
  try {
    lista = categorias_disponibles(db_);
  } catch (const std::runtime_error& e) {
    anotar_falla(QStringLiteral("promociones"), e, QStringLiteral("Sin categorías para elegir"));
  }
  categoria->clear();
  for (const QString& c : lista) categoria->addItem(c, c);
  const int i = categoria->findData(antes);
  // Keeps the earlier category if it is still there, otherwise takes the first. With an empty list
  // it stays at -1, and crear then asks for a category instead of saving.
  categoria->setCurrentIndex(i >= 0 ? i : (categoria->count() > 0 ? 0 : -1));
}

void TabPromociones::crear() {
  const QString a = alcance_elegido();
  // Whole business always means percentage, whatever the hidden type combo still holds from
  // before.
  const QString t = a == TODOS ? T_PORCENTAJE : tipo_elegido();
  const bool es_porcentaje = t == T_PORCENTAJE;
  // Stays unset for 2x1, 3x2 and price changes, so a percentage left in the hidden combo is not
  // saved with them.
  std::optional<double> pct;
  if (es_porcentaje) pct = porcentaje->currentData().toInt();
  std::vector<int> ds;
  for (int d = 0; d < 7; ++d)
    if (dias[d]->isChecked()) ds.push_back(d);
  std::optional<int> largo;
  if (duracion->currentData().isValid()) largo = duracion->currentData().toInt();
  // Gives nothing when the search has no results, so that each use can stop with a notice instead
  // of saving id 0.
  const auto producto_id = [this]() -> std::optional<std::int64_t> {
    if (producto->count() == 0 || !producto->currentData().isValid()) return std::nullopt;
    return producto->currentData().toLongLong();
  };
  auto sin_producto = [this] {
    showinfo(QStringLiteral("Aviso"), QStringLiteral("Busca y elige un producto primero."), this);
  };

  std::optional<double> precio_especial;
  // The price is asked before anything is saved, so cancelling leaves no trace. Errors from
  // reading the product here are outside the try below and reach the handler of the create button.
  if (t == T_PRECIO) {
    const auto id = producto_id();
    if (!id) return sin_producto();
    // Se lee de nuevo: pudo cambiar de precio o desaparecer desde la búsqueda.
    const std::optional<Fila> p = db_.obtener_producto(*id);
    if (!p) {
      showerror(QStringLiteral("No se encontró"), QStringLiteral("Ese producto ya no está."), this);
      return;
    }
    DialogoCambioDePrecio d(this, p->texto(QStringLiteral("nombre")), p->real_opt(QStringLiteral("precio_venta")),
                            p->real_opt(QStringLiteral("precio_costo")));
    ejecutar(d);
    if (!d.resultado) return;
    precio_especial = d.resultado;
  }

  try {
    if (a == PRODUCTO) {
      // Checked here as well because the types other than price change skip the block above.
      const auto id = producto_id();
      if (!id) return sin_producto();
      db_.agregar_promocion_producto(*id, t,
                                     {.porcentaje = pct,
                                      .dias_duracion = largo,
                                      .empleado_usuario = empleado_getter_(),
                                      .dias_semana = ds,
                                      .precio_especial = precio_especial});
    } else {
      // Stays unset for the whole business; only the category scope fills it in.
      std::optional<QString> cat;
      if (a == CATEGORIA) {
        if (categoria->count() == 0) {
          showinfo(QStringLiteral("Aviso"), QStringLiteral("Elige una categoría."), this);
          return;
        }
        cat = categoria->currentData().toString();
      }
      // Only the percentage changes its code on this path: a 2x1 for a category is still saved as
      // 2X1. A price change does not get this far, since aplicar_reglas drops it outside a
      // product.
      db_.agregar_promocion_dia({.porcentaje = pct,
                                 .alcance = a,
                                 .alcance_categoria = cat,
                                 .empleado_usuario = empleado_getter_(),
                                 .dias_semana = ds,
                                 .dias_duracion = largo,
                                 .tipo = es_porcentaje ? T_PORCENTAJE_DIA : t});
    }
  } catch (const ErrorValidacion& e) {
    showerror(QStringLiteral("No se pudo crear"), e.mensaje(), this);
    return;
  } catch (const std::runtime_error& e) {
    showerror(QStringLiteral("No se pudo crear"), mensaje_de(e), this);
    return;
  }
  // Reached only after a successful save; every earlier exit leaves the list and the counters as
  // they were.
  tras_cambio();
}

void TabPromociones::quitar() {
  const std::optional<Fila> p = promo_elegida();
  if (!p) return;
  // Both texts go in a single arg call, which replaces them at once. Chained calls would search
  // the first text again, and a product name containing %2 would be altered.
  const QString pregunta = QStringLiteral(
                               "¿Quitar esta promoción?\n\n%1 — %2\n\nLas ventas que ya se cobraron con "
                               "ella no cambian.")
                               .arg(texto_tipo_promocion(*p), texto_alcance_promocion(*p));
  if (!askyesno(QStringLiteral("Confirmar"), pregunta, this)) return;
  try {
    db_.eliminar_promocion(p->entero(QStringLiteral("id")), empleado_getter_());
  } catch (const std::runtime_error& e) {
    showerror(QStringLiteral("No se pudo quitar"), mensaje_de(e), this);
    return;
  }
  // Selection and current row are separate in Qt, so both are cleared. With nothing selected,
  // refrescar has no id to look for and the remove button ends up disabled.
  tabla->selectionModel()->clearSelection();
  tabla->selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
  tras_cambio();
}

// The change is already stored when this runs. A failure while rereading therefore gets its own
// message and does not prevent on_cambio_ from being called.
void TabPromociones::tras_cambio() {
  try {
    refrescar();
  } catch (const std::runtime_error& e) {
    showerror(QStringLiteral("Error"),
              QStringLiteral("No se pudieron volver a leer las promociones: %1").arg(mensaje_de(e)), this);
  }
  if (caja_nueva) cargar_categorias();
  if (on_cambio_) on_cambio_();
}

std::optional<Fila> TabPromociones::promo_elegida() const {
  const QModelIndexList elegidas = tabla->selectionModel()->selectedRows();
  if (elegidas.isEmpty()) return std::nullopt;
  // The selected row belongs to the proxy: with the table sorted, the first row seen may be the
  // sixth in the model.
  const Fila* f = modelo->fila(proxy->mapToSource(elegidas.first()).row());
  if (!f) return std::nullopt;
  // Returned as a copy, because refrescar replaces the model's rows and a pointer to one of them
  // could be left dangling.
  return *f;
}

void TabPromociones::refrescar() {
  if (caja_nueva) cargar_categorias();
  // Remembers the id and not the row, since after reading again the same promotion may be in
  // another position.
  std::optional<std::int64_t> antes;
  if (auto p = promo_elegida()) antes = p->entero(QStringLiteral("id"));
  std::vector<Fila> filas;
  std::size_t hoy = 0;
  try {
    filas = db_.listar_promociones();
    // With no promotions the second query is skipped and the count stays at 0.
    if (!filas.empty()) hoy = db_.promociones_activas_hoy().size();
  } catch (const std::runtime_error&) {
    // Nada de una lista vieja: la tabla queda vacía, el pie en cero, y quien pidió leer se entera.
    modelo->poner({});
    pie->setText(QStringLiteral("0 promoción(es) · 0 corren hoy"));
    actualizar_boton_quitar();
    // The screen is already consistent by this point, so the error can go up; tras_cambio turns it
    // into a message.
    throw;
  }
  // Counted before the move, after which the contents of filas can no longer be relied on.
  const std::size_t cuantas = filas.size();
  modelo->poner(std::move(filas));
  pie->setText(QStringLiteral("%1 promoción(es) · %2 corren hoy").arg(cuantas).arg(hoy));
  bool elegida = false;
  if (antes) {
    const auto& nuevas = modelo->filas();
    for (std::size_t r = 0; r < nuevas.size() && !elegida; ++r)
      if (nuevas[r].entero(QStringLiteral("id")) == *antes) {
        // selectRow expects a row of the view, so the model's row is converted the opposite way
        // from promo_elegida.
        tabla->selectRow(proxy->mapFromSource(modelo->index(static_cast<int>(r), 0)).row());
        elegida = true;
      }
  }
  // If the earlier promotion is gone, or there was none, nothing stays marked, so quitar cannot
  // act on a row the user did not choose.
  if (!elegida) {
    tabla->selectionModel()->clearSelection();
    tabla->selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
  }
  actualizar_boton_quitar();
}

void TabPromociones::actualizar_boton_quitar() {
  // The button does not exist for those who may not manage promotions, though the selection signal
  // still arrives here.
  if (boton_quitar) boton_quitar->setEnabled(tabla->selectionModel()->hasSelection());
}

namespace {

// Built when the program loads, and nothing else here refers to it by name. The factory passes no
// parent to the page, so whoever calls it has to give it one or delete it.
const RegistroDePagina registro{{
    .ident = QStringLiteral("promociones"),
    .etiqueta = QStringLiteral("🏷 Promociones"),
    .grupo = QStringLiteral("cobros"),
    .orden = 30,
    .permiso = std::nullopt,
    .ayuda = QStringLiteral("2x1, 3x2, descuentos y cambios de precio, cada uno con sus días y su vigencia."),
    .fabrica = [](const ContextoPagina& ctx) -> QWidget* {
      // Copied out of the context so that the page's callback, which runs much later, does not
      // depend on ctx still existing.
      auto contadores = ctx.actualizar_contadores;
      return new TabPromociones(ctx.db, ctx.empleado_opcional(), ctx.oscuro,
                                ctx.puede(QStringLiteral("gestionar_promociones")), [contadores] {
                                  if (contadores) contadores();
                                });
    },
    .colores = {},
}};

}  // namespace

}  // namespace bruvela
