/*
 * Shows long lists one page at a time: the model asks a reader function for up to 200 rows after
 * the last one it holds, and the screen puts a search box, a table and a footer around that model.
 * A refrescar() or a change of sort order empties the model and reads the first page again, while
 * fetchMore() appends the following ones. The search text is frozen at each refrescar(), so later
 * pages continue the same query. Flags on both sides hold back page requests and selection
 * tracking during a reset. A derived page supplies columns, reader and buttons through virtual
 * methods that construir() wires together.
 */
#include "qt_ui/kit/lista_paginada_qt.h"

#include <QBrush>
#include <QColor>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "nucleo/errores.h"
#include "qt_ui/kit/ayudas_qt.h"
#include "qt_ui/kit/dialogos_qt.h"
#include "qt_ui/kit/estilos_qt.h"

namespace bruvela {

namespace {

// Absent, empty or unparsable colours all give an empty QVariant, which leaves the cell with the
// view's own colours.
QVariant pincel_de(const std::optional<QString>& color) {
  if (!color || color->isEmpty()) return {};
  const QColor c(*color);
  return c.isValid() ? QVariant(QBrush(c)) : QVariant();
}

QVariant alineacion(const Columna& c) {
  return QVariant::fromValue(c.centrada ? Qt::Alignment(Qt::AlignCenter) : (Qt::AlignLeft | Qt::AlignVCenter));
}

}  // namespace

// ----- ModeloPaginado -----

ModeloPaginado::ModeloPaginado(std::vector<ColumnaPaginada> columnas, OrdenPagina por_omision, LeerPagina leer,
                               ColorDeFila fondo_fila, QObject* parent)
    : QAbstractTableModel(parent),
      por_omision_(std::move(por_omision)),
      orden_(por_omision_),
      leer_(std::move(leer)),
      fondo_fila_(std::move(fondo_fila)) {
  // Both vectors share positions: sort() uses the clicked column number directly as an index into
  // claves_.
  for (ColumnaPaginada& c : columnas) {
    columnas_.push_back(std::move(c.columna));
    claves_.push_back(std::move(c.clave_sql));
  }
}

// Continues after the last row held, or from the start when filas_ is empty, so a restart must
// clear filas_ before calling this.
std::vector<Fila> ModeloPaginado::leer_siguiente() {
  std::optional<CursorPagina> despues;
  if (!filas_.empty()) despues = cursor_de(filas_.back());
  try {
    std::vector<Fila> nuevas = leer_(orden_, despues, FILAS_POR_PAGINA);
    // A short page means the end: 137 rows stop further requests. With exactly 400 rows in total,
    // the second page is still full, so a third read returns nothing and sets the flag.
    agotada_ = nuevas.size() < static_cast<std::size_t>(FILAS_POR_PAGINA);
    return nuevas;
  } catch (const std::runtime_error& e) {
    // Solo lee: la lista se queda con lo que ya trajo, y la vista no vuelve a pedir.
    anotar_falla(QStringLiteral("lista"), e);
    agotada_ = true;
    return {};
  }
}

void ModeloPaginado::reiniciar() {
  // Quien atiende el aviso del reinicio (una vista) no puede pedir más filas hasta que termine.
  cambiando_ = true;
  beginResetModel();
  filas_.clear();
  // A failed read here leaves an empty list, because the old rows are already gone; the next
  // reiniciar() tries again.
  filas_ = leer_siguiente();
  endResetModel();
  cambiando_ = false;
}

void ModeloPaginado::colores_cambiados() {
  // With no rows or columns the bottom-right index would be invalid.
  if (filas_.empty() || columnas_.empty()) return;
  emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1), {Qt::ForegroundRole, Qt::BackgroundRole});
}

// The pointer goes into filas_, so it must not be kept across a reset or the arrival of another
// page.
const Fila* ModeloPaginado::fila(int n) const {
  if (n < 0 || static_cast<std::size_t>(n) >= filas_.size()) return nullptr;
  return &filas_[static_cast<std::size_t>(n)];
}

int ModeloPaginado::rowCount(const QModelIndex& parent) const {
  // A table is flat: a valid parent is a cell, and cells have no children.
  return parent.isValid() ? 0 : static_cast<int>(filas_.size());
}

int ModeloPaginado::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(columnas_.size());
}

QVariant ModeloPaginado::data(const QModelIndex& index, int role) const {
  const Fila* f = index.isValid() ? fila(index.row()) : nullptr;
  if (!f || index.column() < 0 || index.column() >= columnCount()) return {};
  const Columna& c = columnas_[static_cast<std::size_t>(index.column())];
  switch (role) {
    case Qt::DisplayRole:
      return c.dibujar ? c.dibujar(*f) : QString();
    case Qt::ForegroundRole:
      return c.color ? pincel_de(c.color(*f)) : QVariant();
    case Qt::BackgroundRole:
      return fondo_fila_ ? pincel_de(fondo_fila_(*f)) : QVariant();
    case Qt::TextAlignmentRole:
      return alineacion(c);
    default:
      return {};
  }
}

QVariant ModeloPaginado::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || section < 0 || section >= columnCount()) return {};
  const Columna& c = columnas_[static_cast<std::size_t>(section)];
  if (role == Qt::DisplayRole) return c.etiqueta;
  if (role == Qt::TextAlignmentRole) return alineacion(c);
  return {};
}

bool ModeloPaginado::canFetchMore(const QModelIndex& parent) const {
  return !parent.isValid() && !agotada_ && !cambiando_;
}

void ModeloPaginado::fetchMore(const QModelIndex& parent) {
  if (!canFetchMore(parent)) return;
  // Read before announcing the insertion, because beginInsertRows needs the exact number of rows,
  // and an empty page must announce none.
  std::vector<Fila> nuevas = leer_siguiente();
  if (nuevas.empty()) return;
  const int primera = rowCount();
  // Quien atiende el aviso de las filas nuevas tampoco puede pedir otra página a la mitad.
  cambiando_ = true;
  // Both ends are inclusive: with 200 rows held and 50 new ones, the range is 200 to 249.
  beginInsertRows(QModelIndex(), primera, primera + static_cast<int>(nuevas.size()) - 1);
  for (Fila& f : nuevas) filas_.push_back(std::move(f));
  endInsertRows();
  cambiando_ = false;
}

void ModeloPaginado::sort(int column, Qt::SortOrder order) {
  OrdenPagina nuevo = por_omision_;
  if (column >= 0 && column < columnCount() && !claves_[static_cast<std::size_t>(column)].empty())
    nuevo = {claves_[static_cast<std::size_t>(column)], order == Qt::DescendingOrder};
  // Asking for the order already in force costs no new read and keeps the pages loaded so far.
  if (nuevo.clave == orden_.clave && nuevo.descendente == orden_.descendente) return;
  orden_ = std::move(nuevo);
  // A cursor only makes sense within its own order, so the pages already loaded cannot be
  // continued under the new one.
  reiniciar();
}

// ----- PantallaPaginada -----

PantallaPaginada::PantallaPaginada(Database& db_, ObtenerEmpleado getter, bool oscuro_, QWidget* parent)
    : QWidget(parent), oscuro(oscuro_), db(db_), empleado_getter(std::move(getter)) {
  if (!empleado_getter) empleado_getter = [] { return std::optional<QString>(); };
}

// Has to be called from the derived constructor: it uses virtual methods, some of them pure, whose
// overrides are not yet in place while the base constructor runs.
void PantallaPaginada::construir() {
  auto* raiz = new QVBoxLayout(this);
  raiz->setContentsMargins(0, 0, 0, 0);
  raiz->setSpacing(0);
  if (const QString t = titulo(); !t.isEmpty()) raiz->addWidget(crear_encabezado(QString(), t, this));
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
  if (const QString ayuda = ayuda_busqueda(); !ayuda.isEmpty()) {
    auto* a = new QLabel(ayuda, this);
    a->setObjectName(QStringLiteral("ayuda"));
    barra->addWidget(a);
  }
  poner_barra_y_botones(cuerpo, barra, botones_aparte(), [this](QHBoxLayout* b) { poner_botones(b); });

  modelo = new ModeloPaginado(
      columnas(), orden_por_omision(),
      [this](const OrdenPagina& orden, const std::optional<CursorPagina>& despues, int cuantas) {
        return leer(busqueda_leida_, orden, despues, cuantas);
      },
      [this](const Fila& f) { return fondo_fila(f); }, this);
  tabla = new TablaProporcional(modelo->columnas(), this);
  tabla->setModel(modelo);
  preparar_vista(tabla, modelo->columnas(), [this] { al_doble_clic(); });
  cuerpo->addWidget(tabla, 1);
  pie = new QLabel(this);
  pie->setObjectName(QStringLiteral("etiqueta"));
  // Markup characters in the footer text are shown literally instead of being interpreted.
  pie->setTextFormat(Qt::PlainText);
  cuerpo->addWidget(pie);

  // Releer o reordenar reinicia el modelo: la fila elegida sigue elegida si quedó entre lo leído. Su
  // id se anota al elegirla (durante el reinicio el modelo no se consulta).
  connect(tabla->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
    // Selection changes caused by the reset itself must not erase the id that volver_a_elegir() is
    // about to look for.
    if (reiniciando_) return;
    elegida_antes_.reset();
    if (auto f = fila_elegida(); f && f->contiene(QStringLiteral("id")))
      elegida_antes_ = f->valor(QStringLiteral("id"));
    al_cambiar_seleccion();
  });
  connect(modelo, &QAbstractItemModel::modelAboutToBeReset, this, [this] { reiniciando_ = true; });
  connect(modelo, &QAbstractItemModel::modelReset, this, [this] {
    // Lowered before reselecting, so that the selectRow() below records its id through the handler
    // above.
    reiniciando_ = false;
    volver_a_elegir();
    al_cambiar_seleccion();
  });
  // Una búsqueda en SQL por cada tecla recorrería la historia otra vez: se busca tras la pausa.
  pausa_busqueda.setSingleShot(true);
  pausa_busqueda.setInterval(MS_PAUSA_BUSQUEDA);
  connect(&pausa_busqueda, &QTimer::timeout, this, [this] {
    try {
      refrescar();
    } catch (const std::runtime_error& e) {
      showerror(QStringLiteral("Error"), mensaje_de(e), this);
    }
  });
  // start() restarts a running timer: keys at 0, 100 and 200 ms give one search, at about 450 ms.
  connect(busqueda, &QLineEdit::textChanged, this, [this] { pausa_busqueda.start(); });
  setStyleSheet(hoja(oscuro));
  busqueda->setFocus();
}

void PantallaPaginada::refrescar() {
  // Cancels a search still waiting, which would only repeat this read.
  pausa_busqueda.stop();
  leida_ = true;
  // Set before reiniciar(), whose reader takes its filter from here; the footer then describes
  // that same search.
  busqueda_leida_ = busqueda->text();
  modelo->reiniciar();
  pie->setText(texto_pie(busqueda_leida_));
}

void PantallaPaginada::volver_a_elegir() {
  // A copy, since selecting a row fires the handler that rewrites elegida_antes_.
  const std::optional<Valor> id = elegida_antes_;
  if (id) {
    const auto& filas = modelo->filas();
    // Only loaded rows are searched, and after a reset that is the first page at most: a row that
    // was at position 250 loses its selection unless it now falls among the first 200.
    for (std::size_t r = 0; r < filas.size(); ++r) {
      if (filas[r].contiene(QStringLiteral("id")) && filas[r].valor(QStringLiteral("id")) == *id) {
        tabla->selectRow(static_cast<int>(r));
        return;
      }
    }
  }
  tabla->selectionModel()->clearSelection();
  // Clearing the selection leaves the current cell alone, so it is dropped separately.
  tabla->selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
}

// Returns a copy, which stays valid after the model reloads; nullopt before construir() or with
// nothing selected.
std::optional<Fila> PantallaPaginada::fila_elegida() const {
  if (!tabla || !tabla->selectionModel()) return std::nullopt;
  const QModelIndexList elegidas = tabla->selectionModel()->selectedRows();
  if (elegidas.isEmpty()) return std::nullopt;
  const Fila* f = modelo->fila(elegidas.first().row());
  return f ? std::optional<Fila>(*f) : std::nullopt;
}

QPushButton* PantallaPaginada::boton(const QString& texto, const QString& fondo, const QString& color_texto,
                                     std::function<void()> al_pulsar) {
  QPushButton* b = crear_boton(texto, fondo, color_texto, this, {.con_ayuda = true});
  // Without an action the button comes back unconnected, for the caller to wire. With one, a
  // runtime_error is shown here, because exceptions must not escape into Qt's event loop.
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
