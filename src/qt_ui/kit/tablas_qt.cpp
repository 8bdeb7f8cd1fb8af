/*
 * Builds the list pages: rows of Fila come from a query, pass through a table model and a sorting
 * proxy, and end up in a view whose columns share the width by weight. The model hands out text
 * for drawing and a ClaveOrden for sorting, so the proxy compares raw keys with one total order
 * across types. PantallaTabla ties the pieces together: construir() creates the widgets once, and
 * refrescar() queries again, replaces the model's rows and puts the selection back by id. Row
 * numbers in the view are proxy rows and must be mapped before they index the model's rows.
 */
#include "qt_ui/kit/tablas_qt.h"

#include <QBrush>
#include <QColor>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>

#include <cmath>
#include <limits>

#include "nucleo/errores.h"
#include "qt_ui/kit/ayudas_qt.h"
#include "qt_ui/kit/dialogos_qt.h"
#include "qt_ui/kit/estilos_qt.h"

namespace bruvela {

// The presence check comes before the read, so a missing column and a null value both end as an
// empty string.
QString texto_o_vacio(const Fila& f, const char* columna) {
  const QString c = QString::fromLatin1(columna);
  return f.contiene(c) ? f.texto_opt(c).value_or(QString()) : QString();
}

double real_o_cero(const Fila& f, const char* columna) {
  const QString c = QString::fromLatin1(columna);
  return f.contiene(c) ? f.real_opt(c).value_or(0.0) : 0.0;
}

QString texto_o_raya(const Fila& f, const char* columna) {
  const QString t = texto_o_vacio(f, columna);
  return t.isEmpty() ? QStringLiteral("—") : t;
}

// The returned function keeps the pointer, not a copy of the name, so `columna` must outlive it; a
// string literal does.
std::function<ClaveOrden(const Fila&)> orden_en_minusculas(const char* columna) {
  return [columna](const Fila& f) { return ClaveOrden(texto_o_vacio(f, columna).toLower()); };
}

// ----- ClaveOrden -----

ClaveOrden::ClaveOrden(const Valor& v) {
  // A Valor that is neither integer, real nor text leaves the variant in its initial state, the
  // absent key, which sorts before everything else.
  if (v.es_entero())
    v_ = v.entero();
  else if (v.es_real())
    v_ = v.real();
  else if (v.es_texto())
    v_ = v.texto();
}

// Texts go in single quotes without escaping, and tuples recurse: the tuple of 1 and "a" gives (1,
// 'a'). Seventeen significant digits are enough to tell any two different doubles apart.
QString ClaveOrden::texto() const {
  struct Visitante {
    QString operator()(std::monostate) const { return QStringLiteral("None"); }
    QString operator()(bool b) const { return b ? QStringLiteral("True") : QStringLiteral("False"); }
    QString operator()(std::int64_t i) const { return QString::number(i); }
    QString operator()(double d) const { return QString::number(d, 'g', 17); }
    QString operator()(const QString& s) const { return QLatin1Char('\'') + s + QLatin1Char('\''); }
    QString operator()(const ClaveOrden::Tupla& t) const {
      QStringList partes;
      for (const auto& e : t) partes << e.texto();
      return QLatin1Char('(') + partes.join(QStringLiteral(", ")) + QLatin1Char(')');
    }
  };
  return std::visit(Visitante{}, v_);
}

namespace {

int signo(auto a, auto b) { return a < b ? -1 : (b < a ? 1 : 0); }

// Entero contra real sin pasar por double: 2^53 + 1 y 2^53 no son iguales.
int comparar_entero_real(std::int64_t i, double d) {
  if (std::isnan(d)) return -1;                     // NaN va después de todos los números
  constexpr double limite = 9223372036854775808.0;  // 2^63
  // Both limits are checked before the cast below, because converting a double outside the int64
  // range is undefined. The lower test is strict since -2^63 itself still fits.
  if (d >= limite) return -1;
  if (d < -limite) return 1;
  // Truncation goes toward zero, so when the whole parts match the sign of the remainder decides.
  // For 2 against 2.5 the remainder is 0.5 and the result is -1; for -2 against -2.5 it is -0.5
  // and the result is 1.
  double entera = std::trunc(d);
  auto e = static_cast<std::int64_t>(entera);
  if (i != e) return signo(i, e);
  return signo(0.0, d - entera);
}

int comparar_reales(double a, double b) {
  bool na = std::isnan(a), nb = std::isnan(b);
  // Two NaN count as equal and a single one goes last. Plain `<` would make NaN look equal to
  // every number and break the consistency that sorting relies on.
  if (na || nb) return na == nb ? 0 : (na ? 1 : -1);
  return signo(a, b);
}

// Por punto de código, como Python (no por unidad UTF-16).
int comparar_textos(const QString& a, const QString& b) {
  const qsizetype n = std::min(a.size(), b.size());
  for (qsizetype k = 0; k < n; ++k) {
    char16_t x = a[k].unicode(), y = b[k].unicode();
    if (x == y) continue;
    // Surrogates stand for code points above U+FFFF but have smaller unit values than E000–FFFF,
    // so the two ranges swap places. U+FF5E becomes F75E, while the first unit of U+1F600, D83D,
    // becomes F83D and correctly sorts after it.
    auto ajustar = [](char16_t u) -> int {
      if (u >= 0xE000) return u - 0x800;
      if (u >= 0xD800) return u + 0x2000;
      return u;
    };
    return signo(ajustar(x), ajustar(y));
  }
  // With a common prefix the shorter text goes first: "ab" before "abc".
  return signo(a.size(), b.size());
}

}  // namespace

// Ranks each key by class first and looks at values only inside the same class. All numeric
// alternatives share one class, so a bool, an integer and a real compare by value; tuples call
// this function again for each pair of elements.
int comparar(const ClaveOrden& a, const ClaveOrden& b) {
  auto clase = [](const ClaveOrden& c) {
    switch (c.v_.index()) {
      case 0:
        return 0;
      case 1:
      case 2:
      case 3:
        return 1;
      case 4:
        return 2;
      default:
        return 3;
    }
  };
  const int ca = clase(a), cb = clase(b);
  // The value plays no part across classes: the number 100 goes before the text "2".
  if (ca != cb) return signo(ca, cb);
  switch (ca) {
    case 0:
      return 0;
    case 2:
      return comparar_textos(std::get<QString>(a.v_), std::get<QString>(b.v_));
    case 3: {
      const auto& ta = std::get<ClaveOrden::Tupla>(a.v_);
      const auto& tb = std::get<ClaveOrden::Tupla>(b.v_);
      // The first differing element decides; if one tuple is a prefix of the other, the shorter
      // goes first, so (1, 2) comes before (1, 2, 0).
      for (std::size_t k = 0; k < std::min(ta.size(), tb.size()); ++k)
        if (int c = comparar(ta[k], tb[k])) return c;
      return signo(ta.size(), tb.size());
    }
    default:
      break;
  }
  // Números: sí/no cuenta como 0 y 1.
  auto como_entero = [](const ClaveOrden& c, std::int64_t& i) {
    // The comma expression stores the converted value in `i` and then returns true.
    if (auto* b = std::get_if<bool>(&c.v_)) return i = *b ? 1 : 0, true;
    if (auto* e = std::get_if<std::int64_t>(&c.v_)) return i = *e, true;
    return false;
  };
  std::int64_t ia = 0, ib = 0;
  const bool ea = como_entero(a, ia), eb = como_entero(b, ib);
  if (ea && eb) return signo(ia, ib);
  // Both keys are numeric here, so the one that is not an integer must hold a double and std::get
  // cannot fail.
  if (ea) return comparar_entero_real(ia, std::get<double>(b.v_));
  // The helper takes the integer first, so the operands are swapped and the sign is turned back.
  if (eb) return -comparar_entero_real(ib, std::get<double>(a.v_));
  return comparar_reales(std::get<double>(a.v_), std::get<double>(b.v_));
}

// ----- ModeloTabla -----

namespace {
// An absent, empty or unparseable color gives an invalid QVariant, which leaves the view with its
// default color for that cell.
QVariant pincel(const std::optional<QString>& color) {
  if (!color || color->isEmpty()) return {};
  QColor c(*color);
  if (!c.isValid()) return {};
  return QBrush(c);
}
}  // namespace

ModeloTabla::ModeloTabla(std::vector<Columna> columnas, std::vector<Fila> filas, ColorDeFila color_fila,
                         ColorDeFila fondo_fila, QObject* parent)
    : QAbstractTableModel(parent),
      columnas_(std::move(columnas)),
      filas_(std::move(filas)),
      color_fila_(std::move(color_fila)),
      fondo_fila_(std::move(fondo_fila)) {}

// A full reset makes attached views drop their selection and invalidates pointers obtained from
// fila(). Whoever wants to keep the selection must note it beforehand, as refrescar() does.
void ModeloTabla::poner(std::vector<Fila> filas) {
  beginResetModel();
  filas_ = std::move(filas);
  endResetModel();
}

void ModeloTabla::colores_cambiados() {
  // With no rows or no columns there is no valid corner index to announce.
  if (filas_.empty() || columnas_.empty()) return;
  emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1), {Qt::ForegroundRole, Qt::BackgroundRole});
}

// `n` is a row of the model, not of the sorted view. Out of range gives null; otherwise the
// pointer refers into filas_ and lasts until the next poner().
const Fila* ModeloTabla::fila(int n) const {
  if (n < 0 || static_cast<std::size_t>(n) >= filas_.size()) return nullptr;
  return &filas_[static_cast<std::size_t>(n)];
}

int ModeloTabla::rowCount(const QModelIndex& parent) const {
  // Qt asks for children with a valid parent; a flat table must answer zero there.
  return parent.isValid() ? 0 : static_cast<int>(filas_.size());
}

int ModeloTabla::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(columnas_.size());
}

QVariant ModeloTabla::data(const QModelIndex& index, int role) const {
  const Fila* f = index.isValid() ? fila(index.row()) : nullptr;
  if (!f || index.column() < 0 || index.column() >= columnCount()) return {};
  const Columna& c = columnas_[static_cast<std::size_t>(index.column())];
  switch (role) {
    case Qt::DisplayRole:
      return c.dibujar ? c.dibujar(*f) : QString();
    case Qt::EditRole: {
      // This is the role the proxy sorts by. Without `ordenar` the drawn text becomes the key, so
      // a drawn "10" goes before "9"; numeric columns need their own key.
      ClaveOrden clave = c.ordenar ? c.ordenar(*f) : ClaveOrden(c.dibujar ? c.dibujar(*f) : QString());
      return QVariant::fromValue(clave);
    }
    case Qt::ForegroundRole:
      // Con función propia de color la columna manda, aunque conteste "sin color".
      if (c.color) return pincel(c.color(*f));
      // The row's color is consulted only for columns without a color function.
      if (color_fila_) return pincel(color_fila_(*f));
      return {};
    case Qt::BackgroundRole:
      return fondo_fila_ ? pincel(fondo_fila_(*f)) : QVariant();
    case Qt::TextAlignmentRole:
      return QVariant::fromValue(c.centrada ? Qt::Alignment(Qt::AlignCenter) : (Qt::AlignLeft | Qt::AlignVCenter));
    default:
      return {};
  }
}

QVariant ModeloTabla::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || section < 0 || section >= columnCount()) return {};
  const Columna& c = columnas_[static_cast<std::size_t>(section)];
  if (role == Qt::DisplayRole) return c.etiqueta;
  if (role == Qt::TextAlignmentRole)
    return QVariant::fromValue(c.centrada ? Qt::Alignment(Qt::AlignCenter) : (Qt::AlignLeft | Qt::AlignVCenter));
  return {};
}

// ----- OrdenPython -----

namespace {
ClaveOrden clave_de(const QVariant& v) {
  // The exact type is required, so a value that could merely be converted to ClaveOrden does not
  // enter here.
  if (v.canConvert<ClaveOrden>() && v.metaType() == QMetaType::fromType<ClaveOrden>()) return v.value<ClaveOrden>();
  // Invalid and null values become the absent key, first in ascending order.
  if (!v.isValid() || v.isNull()) return {};
  switch (v.metaType().id()) {
    case QMetaType::Bool:
      return v.toBool();
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::Long:
      return static_cast<long long>(v.toLongLong());
    case QMetaType::Double:
    case QMetaType::Float:
      return v.toDouble();
    default:
      return v.toString();
  }
}
}  // namespace

// The default sort role is the displayed text; EditRole makes the model deliver its ClaveOrden
// instead.
OrdenPython::OrdenPython(QObject* parent) : QSortFilterProxyModel(parent) { setSortRole(Qt::EditRole); }

bool OrdenPython::lessThan(const QModelIndex& izquierda, const QModelIndex& derecha) const {
  const QAbstractItemModel* m = sourceModel();
  // Read from the source model, because the indexes Qt passes here belong to it and not to the
  // proxy.
  return comparar(clave_de(m->data(izquierda, sortRole())), clave_de(m->data(derecha, sortRole()))) < 0;
}

// ----- SinRojoAlSeleccionar -----

void SinRojoAlSeleccionar::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const {
  // The base call goes first: it fills the palette from the cell's ForegroundRole, and the white
  // set below has to overwrite that.
  QStyledItemDelegate::initStyleOption(option, index);
  if (option->state & QStyle::State_Selected) {
    option->palette.setColor(QPalette::Text, Qt::white);
    option->palette.setColor(QPalette::HighlightedText, Qt::white);
  }
}

// ----- TablaProporcional -----

std::vector<int> repartir_anchos(const std::vector<int>& pesos, int disponible) {
  // Each column but the last gets its rounded share and the last takes what remains, so rounding
  // leaves no gap: weights 1, 1, 1 over 500 give 167, 167 and 166.
  long long suma = 0;
  for (int p : pesos) suma += p;
  // An empty result means there is nothing to distribute, and repartir() then leaves the widths as
  // they are.
  if (disponible <= 0 || suma == 0 || pesos.empty()) return {};
  std::vector<int> anchos;
  int usado = 0;
  for (std::size_t k = 0; k + 1 < pesos.size(); ++k) {
    // Mitades al par vecino, como round() de Python.
    int a = static_cast<int>(std::nearbyint(static_cast<double>(disponible) * pesos[k] / static_cast<double>(suma)));
    // The minimum can push the total past the available width: five equal columns over 200 would
    // get 40 each, end at 60 and add up to 300.
    a = std::max(ANCHO_MINIMO, a);
    anchos.push_back(a);
    usado += a;
  }
  anchos.push_back(std::max(ANCHO_MINIMO, disponible - usado));
  return anchos;
}

TablaProporcional::TablaProporcional(const std::vector<Columna>& columnas, QWidget* parent) : QTableView(parent) {
  // The declared width doubles as the weight. Raising it to at least 1 keeps the sum above zero
  // whenever a column is visible.
  for (const auto& c : columnas) pesos_.push_back(std::max(1, c.ancho));
}

// The QTableView method is not virtual, so a call through a QTableView pointer hides the column
// without redistributing.
void TablaProporcional::setColumnHidden(int columna, bool oculta) {
  QTableView::setColumnHidden(columna, oculta);
  repartir();
}

void TablaProporcional::repartir() {
  // Changing widths can cause another resize and bring control back here; the flag cuts that
  // recursion. Resize events may also arrive before a model is set.
  if (repartiendo_ || !model()) return;
  repartiendo_ = true;
  // Del ancho propio de la vista: el del viewport no está al día hasta el primer pintado.
  int disponible = width() - 2 * frameWidth();
  if (verticalScrollBar()->isVisible()) disponible -= verticalScrollBar()->width();
  std::vector<int> visibles, pesos;
  // Takes the smaller count so that a model with more columns than declared weights never reads
  // past pesos_.
  const int n = std::min<int>(model()->columnCount(), static_cast<int>(pesos_.size()));
  for (int c = 0; c < n; ++c) {
    if (isColumnHidden(c)) continue;
    visibles.push_back(c);
    pesos.push_back(pesos_[static_cast<std::size_t>(c)]);
  }
  std::vector<int> anchos = repartir_anchos(pesos, disponible);
  // `visibles` and `pesos` were filled in step, so position k names the same column in both.
  for (std::size_t k = 0; k < anchos.size(); ++k) setColumnWidth(visibles[k], anchos[k]);
  repartiendo_ = false;
}

void TablaProporcional::resizeEvent(QResizeEvent* e) {
  QTableView::resizeEvent(e);
  repartir();
}

void TablaProporcional::showEvent(QShowEvent* e) {
  QTableView::showEvent(e);
  // The scroll bar does not count as visible until the view is shown, so the widths are worked out
  // again here.
  repartir();
}

void alto_elastico(QTableView* tabla, int renglones) {
  QSizePolicy p = tabla->sizePolicy();
  // Ignored makes the layout disregard the table's size hint, leaving the minimum below as its
  // only demand: 5 rows ask for 40 + 5 × 30 + 2 = 192 pixels.
  p.setVerticalPolicy(QSizePolicy::Ignored);
  tabla->setSizePolicy(p);
  tabla->setMinimumHeight(ALTO_ENCABEZADO_TABLA + renglones * ALTO_RENGLON_TABLA + 2);
}

// The proxy belongs to the view, but the model keeps its own owner and must stay alive while the
// view uses it. With a null parent the caller owns the view.
std::pair<TablaProporcional*, OrdenPython*> armar_tabla(ModeloTabla* modelo, std::function<void()> al_doble_clic,
                                                        QWidget* parent) {
  auto* vista = new TablaProporcional(modelo->columnas(), parent);
  auto* proxy = new OrdenPython(vista);
  proxy->setSourceModel(modelo);
  vista->setModel(proxy);
  // Goes after setModel: column widths can only be set on columns the header already knows.
  preparar_vista(vista, modelo->columnas(), std::move(al_doble_clic));
  return {vista, proxy};
}

void preparar_vista(TablaProporcional* vista, const std::vector<Columna>& cols, std::function<void()> al_doble_clic) {
  // Sin indicador (antes de activar el orden, que si no ordena por la primera columna):
  // las filas salen primero en el orden de origen.
  vista->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
  vista->setSortingEnabled(true);
  // A view does not take ownership of its delegate; having the view as parent is what frees it.
  vista->setItemDelegate(new SinRojoAlSeleccionar(vista));
  vista->setSelectionBehavior(QAbstractItemView::SelectRows);
  vista->setSelectionMode(QAbstractItemView::SingleSelection);
  vista->setAlternatingRowColors(true);
  vista->setShowGrid(false);
  vista->verticalHeader()->hide();
  vista->verticalHeader()->setDefaultSectionSize(ALTO_RENGLON_TABLA);
  // Fixed rows keep the height that alto_elastico() counts on.
  vista->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  // Interactive lets setColumnWidth take effect and the user drag the edges; a dragged width lasts
  // until the next repartir().
  vista->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
  vista->horizontalHeader()->setStretchLastSection(false);
  for (std::size_t k = 0; k < cols.size(); ++k) vista->setColumnWidth(static_cast<int>(k), cols[k].ancho);
  if (al_doble_clic)
    QObject::connect(vista, &QAbstractItemView::doubleClicked, vista,
                     [al_doble_clic](const QModelIndex&) { al_doble_clic(); });
}

// `barra` must arrive without a parent layout, since both branches add it to `cuerpo`. The
// callback receives either that same bar or a new row, and the stretch added after it keeps the
// buttons to the left.
void poner_barra_y_botones(QVBoxLayout* cuerpo, QHBoxLayout* barra, bool aparte,
                           const std::function<void(QHBoxLayout*)>& poner_botones) {
  if (aparte) {
    barra->addStretch(1);
    cuerpo->addLayout(barra);
    auto* botones = new QHBoxLayout;
    poner_botones(botones);
    botones->addStretch(1);
    cuerpo->addLayout(botones);
  } else {
    barra->addSpacing(10);
    poner_botones(barra);
    barra->addStretch(1);
    cuerpo->addLayout(barra);
  }
}

// ----- PantallaTabla -----

PantallaTabla::PantallaTabla(Database& db_, ObtenerEmpleado getter, bool oscuro_, QWidget* parent)
    : QWidget(parent), oscuro(oscuro_), db(db_), empleado_getter(std::move(getter)) {
  // Calling an empty std::function throws, so a getter that answers "nobody" takes its place and
  // callers need no check.
  if (!empleado_getter) empleado_getter = [] { return std::optional<QString>(); };
}

// Runs from the derived constructor because it calls virtual methods, which would not yet reach
// the derived class from the base constructor.
void PantallaTabla::construir() {
  auto* raiz = new QVBoxLayout(this);
  raiz->setContentsMargins(0, 0, 0, 0);
  raiz->setSpacing(0);
  const QString t = titulo();
  if (!t.isEmpty()) {
    raiz->addWidget(crear_encabezado(QString(), t, this));  // el título ya trae su emoji
  }
  auto* cuerpo = new QVBoxLayout;
  cuerpo->setContentsMargins(20, 16, 20, 16);
  cuerpo->setSpacing(10);
  raiz->addLayout(cuerpo, 1);

  barra = new QHBoxLayout;
  auto* buscar_etiqueta = new QLabel(QStringLiteral("Buscar:"), this);
  buscar_etiqueta->setObjectName(QStringLiteral("etiqueta"));
  barra->addWidget(buscar_etiqueta);
  busqueda = new QLineEdit(this);
  busqueda->setMaximumWidth(320);
  barra->addWidget(busqueda);
  const QString ayuda = ayuda_busqueda();
  if (!ayuda.isEmpty()) {
    auto* a = new QLabel(ayuda, this);
    a->setObjectName(QStringLiteral("ayuda"));
    barra->addWidget(a);
  }
  // At this point `barra` and `busqueda` exist, but `modelo`, `tabla`, `proxy` and `pie` are still
  // null. A poner_botones() override may use them inside click handlers, not directly.
  poner_barra_y_botones(cuerpo, barra, botones_aparte(), [this](QHBoxLayout* b) { poner_botones(b); });

  // columnas() is read once here, so later changes in what it returns do not reach the table.
  modelo = new ModeloTabla(
      columnas(), {}, [this](const Fila& f) { return color_fila(f); }, [this](const Fila& f) { return fondo_fila(f); },
      this);
  auto [vista, orden] = armar_tabla(
      modelo, [this] { al_doble_clic(); }, this);
  tabla = vista;
  proxy = orden;
  cuerpo->addWidget(tabla, 1);
  pie = new QLabel(this);
  pie->setObjectName(QStringLiteral("etiqueta"));
  // Keeps characters such as < in the footer from being read as markup.
  pie->setTextFormat(Qt::PlainText);
  cuerpo->addWidget(pie);

  // Cada tecla vuelve a buscar; un error del almacén se muestra y no cruza el bucle de eventos.
  connect(busqueda, &QLineEdit::textChanged, this, [this] {
    try {
      // textChanged also fires on setText(), so filling the box from code searches too.
      refrescar();
    } catch (const std::runtime_error& e) {
      showerror(QStringLiteral("Error"), mensaje_de(e), this);
    }
  });
  setStyleSheet(hoja(oscuro));
  // Nada se lee aquí: la primera lectura es el primer refrescar(), al mostrarse la página.
  busqueda->setFocus();
}

// The chosen id is read before the model reset erases the selection. If buscar() or texto_pie()
// throws, the previous rows and footer are still in place.
void PantallaTabla::refrescar() {
  std::optional<Valor> id;
  if (auto f = fila_elegida(); f && f->contiene(QStringLiteral("id"))) id = f->valor(QStringLiteral("id"));
  std::vector<Fila> filas = buscar(busqueda->text());
  // Computed before the rows are moved into the model, while `filas` still holds them.
  const QString texto = texto_pie(filas);
  modelo->poner(std::move(filas));
  pie->setText(texto);
  if (id) {
    const auto& nuevas = modelo->filas();
    for (std::size_t r = 0; r < nuevas.size(); ++r) {
      if (nuevas[r].contiene(QStringLiteral("id")) && nuevas[r].valor(QStringLiteral("id")) == *id) {
        // The match is found in source order, but selectRow() expects the row as currently sorted.
        QModelIndex i = proxy->mapFromSource(modelo->index(static_cast<int>(r), 0));
        tabla->selectRow(i.row());
        return;
      }
    }
  }
  // Reached when nothing was chosen or the chosen id is no longer among the results; the current
  // index is cleared too, so no other row is left marked.
  tabla->selectionModel()->clearSelection();
  tabla->selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
}

// Returns a copy, so the row stays usable after a later refrescar(). Before construir(), or with
// nothing selected, it returns nothing.
std::optional<Fila> PantallaTabla::fila_elegida() const {
  if (!tabla || !tabla->selectionModel()) return std::nullopt;
  const QModelIndexList elegidas = tabla->selectionModel()->selectedRows();
  if (elegidas.isEmpty()) return std::nullopt;
  const Fila* f = modelo->fila(proxy->mapToSource(elegidas.first()).row());
  if (!f) return std::nullopt;
  return *f;
}

// The page is the button's parent, but placing it in a layout is up to the caller. Without
// `al_pulsar` nothing is connected, and a std::runtime_error from the action is shown as a message
// instead of leaving the click handler.
QPushButton* PantallaTabla::boton(const QString& texto, const QString& fondo, const QString& color_texto,
                                  const std::optional<QString>& hover, std::function<void()> al_pulsar) {
  QPushButton* b = crear_boton(texto, fondo, color_texto, this, {.con_ayuda = true, .hover = hover});
  if (al_pulsar)
    connect(b, &QPushButton::clicked, this, [this, al_pulsar] {
      try {
        al_pulsar();
      } catch (const std::runtime_error& e) {
        showerror(QStringLiteral("Error"), mensaje_de(e), this);
      }
    });
  return b;
}

}  // namespace bruvela
