#include <gtest/gtest.h>

#include "soporte/qt/impresion_qt.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QStyleOptionViewItem>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <tuple>

#include "nucleo/errores.h"
#include "qt_ui/kit/dialogos_qt.h"
#include "qt_ui/kit/tablas_qt.h"
#include "soporte/base_temporal.h"
#include "soporte/qt/modelos_qt.h"

using namespace bruvela;

namespace {

// Builds a row from name and value pairs. A nullptr value becomes a null field, which es_nulo
// later recognises.
Fila registro(std::initializer_list<std::pair<const char*, Valor>> campos) {
  Fila f;
  for (const auto& [k, v] : campos) f.poner(QString::fromUtf8(k), v);
  return f;
}

using C = ClaveOrden;

TEST(ClaveDeOrden, OrdenTotalConClasesMezcladas) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // En orden ascendente estricto, salvo los pares marcados iguales.
  struct Par {
    C menor, mayor;
    int esperado;
  };
  // The fields are called menor and mayor, but esperado decides: 9007199254740993 is greater than
  // the real 9007199254740992.0. As a double it would round to that same number and look equal.
  // The emoji row needs care too: its first UTF-16 unit is below 0xFFFF, so comparing units would
  // put it first, while its code point is higher. An empty optional gives the same absent key as
  // C().
  const Par pares[] = {
      {C(5), C(10), -1},  // por número, no por texto ("10" < "5")
      {C(5.0), C(10), -1},
      {C(false), C(true), -1},
      {C(true), C(1), 0},  // sí/no vale 0 y 1
      {C(1.5), C(2), -1},
      {C(9007199254740993LL), C(9007199254740992.0), 1},  // entero contra real, sin perder precisión
      {C(-1), C(-0.5), -1},
      {C(3.0), C(3), 0},
      {C(1e300), C(nan), -1},  // NaN va después de todo número, y es igual a sí mismo
      {C(nan), C(nan), 0},
      {C("B"), C("a"), -1},  // por código de carácter
      {C("ab"), C("abc"), -1},
      {C("\uffff"), C("😀"), -1},  // por punto de código, no por unidad UTF-16
      {C::tupla({0, "z"}), C::tupla({1, "a"}), -1},
      {C::tupla({1}), C::tupla({1, 0}), -1},  // la más corta primero
      {C::tupla({1, "a"}), C::tupla({1, "a"}), 0},
      // Clases distintas: ausente < número < texto < tupla.
      {C(), C(-1000000), -1},
      {C(std::optional<int>()), C(false), -1},
      {C(1000000), C(""), -1},
      {C("zzz"), C::tupla({}), -1},
      {C::tupla({0, "x"}), C::tupla({"0", "x"}), -1},
      {C::tupla({C(), 1}), C::tupla({0, 1}), -1},
  };
  for (const auto& p : pares) {
    SCOPED_TRACE(p.menor.texto().toStdString() + " vs " + p.mayor.texto().toStdString());
    EXPECT_EQ(comparar(p.menor, p.mayor), p.esperado);
    // The reversed comparison must give the opposite sign, which catches a comparison that answers
    // -1 both ways.
    EXPECT_EQ(comparar(p.mayor, p.menor), -p.esperado);
  }
}

// Sorting needs a consistent order, or its result is undefined. The test goes through all 15 × 15
// × 15 = 3375 triples, checking that both "not greater" and "equal" carry over from a–b and b–c to
// a–c.
TEST(ClaveDeOrden, LaComparacionEsUnOrdenEstrictoDebil) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // Mixes equal values of different types, such as true and 1.0, with NaN, absent keys and tuples,
  // the places where a comparison most easily stops being transitive.
  const std::vector<C> claves{C(),
                              C(0),
                              C(true),
                              C(1.0),
                              C(-2.5),
                              C(nan),
                              C("10"),
                              C("5"),
                              C(""),
                              C(10),
                              C(5.0),
                              C::tupla({1, C()}),
                              C::tupla({1, 2}),
                              C::tupla({"1"}),
                              C::tupla({})};
  for (const auto& a : claves)
    for (const auto& b : claves)
      for (const auto& c : claves) {
        if (comparar(a, b) <= 0 && comparar(b, c) <= 0) {
          EXPECT_LE(comparar(a, c), 0);
        }
        if (comparar(a, b) == 0 && comparar(b, c) == 0) {
          EXPECT_EQ(comparar(a, c), 0);
        }
      }
  for (const auto& a : claves) EXPECT_EQ(comparar(a, a), 0) << a.texto().toStdString();
}

// The widths are weights that add up to 880, the number the width tests start from. Nombre has no
// ordenar, while Descuento needs one: as text, "10%" would come before "5%".
std::vector<Columna> columnas_de_prueba() {
  return {
      Columna{.etiqueta = "Nombre", .dibujar = [](const Fila& f) { return f.texto("nombre"); }, .ancho = 420},
      Columna{.etiqueta = "Descuento",
              .dibujar = [](const Fila& f) { return QStringLiteral("%1%").arg(f.entero("pct")); },
              .ancho = 120,
              .ordenar = [](const Fila& f) { return C(f.entero("pct")); },
              .centrada = true},
      Columna{.etiqueta = "Entrega",
              .dibujar = [](const Fila& f) { return f.texto("entrega"); },
              .ancho = 160,
              // Sin fecha al final: una bandera de ausencia y luego el valor.
              .ordenar =
                  [](const Fila& f) {
                    // A dated row gives (false, date) and an undated one (true, absent), so
                    // undated rows go last when ascending. The date alone would put them first,
                    // because an absent key sorts before everything else.
                    return C::tupla({f.es_nulo("entrega"), C(f.texto_opt("entrega"))});
                  }},
      Columna{.etiqueta = "Cantidad",
              .dibujar = [](const Fila& f) { return f.texto("cantidad"); },
              .ancho = 180,
              .ordenar = [](const Fila& f) { return C(f.valor("cantidad")); },
              .color = [](const Fila& f) -> std::optional<QString> {
                if (f.real("cantidad") < 0) return QStringLiteral("#c62828");
                return std::nullopt;
              }},
  };
}

// Counting from 0, rows 1 and 3 have no date, row 1 has text where the others have a number, and
// row 2 has the only negative amount. Later tests refer to these positions, so reordering the rows
// breaks them.
std::vector<Fila> filas_de_prueba() {
  return {
      registro({{"id", 1}, {"nombre", "Camisa"}, {"pct", 10}, {"entrega", "2026-08-27"}, {"cantidad", 3}}),
      registro({{"id", 2}, {"nombre", "Edredón"}, {"pct", 5}, {"entrega", nullptr}, {"cantidad", "sin dato"}}),
      registro({{"id", 3}, {"nombre", "Saco"}, {"pct", 25}, {"entrega", "2026-08-26"}, {"cantidad", -2.5}}),
      registro({{"id", 4}, {"nombre", "Vestido"}, {"pct", 0}, {"entrega", nullptr}, {"cantidad", 12}}),
  };
}

// Reads the text through the model it is given: with the proxy it returns the order on screen,
// with the base model the original one.
QStringList columna_mostrada(const QAbstractItemModel& m, int columna) {
  QStringList r;
  for (int i = 0; i < m.rowCount(); ++i) r << m.index(i, columna).data().toString();
  return r;
}

TEST(Tabla, ElProxyOrdenaPorLaClaveCruda) {
  ModeloTabla modelo(columnas_de_prueba(), filas_de_prueba());
  // The checker stays attached for the whole test, so it also watches the sorting and the data
  // changes below.
  auto probador = pruebas::probar_modelo(&modelo);
  auto [vista, proxy] = armar_tabla(&modelo);
  // The view comes without an owner. Being declared after modelo, this pointer is destroyed before
  // it, so the view never outlives its model.
  std::unique_ptr<QWidget> dueno(vista);
  auto probador_proxy = pruebas::probar_modelo(proxy);
  // Sin indicador de orden: primero el orden de origen.
  EXPECT_EQ(columna_mostrada(*proxy, 0), (QStringList{"Camisa", "Edredón", "Saco", "Vestido"}));

  vista->sortByColumn(1, Qt::AscendingOrder);
  EXPECT_EQ(columna_mostrada(*proxy, 1), (QStringList{"0%", "5%", "10%", "25%"}));
  vista->sortByColumn(2, Qt::AscendingOrder);
  EXPECT_EQ(columna_mostrada(*proxy, 2), (QStringList{"2026-08-26", "2026-08-27", "", ""}));
  // Descending order reverses the whole key, flag included, so the undated rows move to the top.
  vista->sortByColumn(2, Qt::DescendingOrder);
  EXPECT_EQ(columna_mostrada(*proxy, 2), (QStringList{"", "", "2026-08-27", "2026-08-26"}));
  // Números y texto en la misma columna: ordena sin fallar, los números primero.
  vista->sortByColumn(3, Qt::AscendingOrder);
  EXPECT_EQ(columna_mostrada(*proxy, 3), (QStringList{"-2.5", "3", "12", "sin dato"}));
  vista->sortByColumn(3, Qt::DescendingOrder);
  EXPECT_EQ(columna_mostrada(*proxy, 3), (QStringList{"sin dato", "12", "3", "-2.5"}));
  // Datos nuevos con el orden puesto: menos renglones, ninguno, otra vez algunos.
  modelo.poner({filas_de_prueba()[1], filas_de_prueba()[3]});
  EXPECT_EQ(columna_mostrada(*proxy, 3), (QStringList{"sin dato", "12"}));
  modelo.poner({});
  EXPECT_EQ(proxy->rowCount(), 0);
  modelo.poner(filas_de_prueba());
  EXPECT_EQ(columna_mostrada(*proxy, 0), (QStringList{"Edredón", "Vestido", "Camisa", "Saco"}));
}

// Un modelo de tabla que da renglones también debajo de cada celda: el rowCount que olvida al padre.
class ModeloQueOlvidaAlPadre : public ModeloTabla {
 public:
  using ModeloTabla::ModeloTabla;
  int rowCount(const QModelIndex&) const override { return static_cast<int>(filas().size()); }
};

// El probador de las pruebas detiene un modelo roto (y deja pasar el sano, arriba).
TEST(ProbadorDeModelosDeathTest, DetieneUnModeloRoto) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");  // el hijo arranca de nuevo, con su propia aplicación
  // The block runs in a child process. Attaching the checker is enough to stop it, and the pattern
  // looks for its message in the error output.
  EXPECT_DEATH(
      {
        ModeloQueOlvidaAlPadre roto(columnas_de_prueba(), filas_de_prueba());
        auto probador = pruebas::probar_modelo(&roto);
      },
      "FAIL! .* returned FALSE .*qabstractitemmodeltester");
}

// Un modelo que avisa "después" sin haber avisado "antes": el probador lo detiene, aviso por aviso.
class ModeloQueAvisaAMedias : public ModeloTabla {
 public:
  using ModeloTabla::ModeloTabla;
  void layout_suelto() { emit layoutChanged(); }
  void reinicio_suelto() { endResetModel(); }
};

TEST(ProbadorDeModelosDeathTest, CadaAvisoDeDespuesTraeElDeAntes) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const std::vector<std::pair<void (ModeloQueAvisaAMedias::*)(), const char*>> casos = {
      // Los dos avisos que dejan al proxy de orden sin sus índices si llegan solos.
      {&ModeloQueAvisaAMedias::layout_suelto, "layoutChanged"},
      {&ModeloQueAvisaAMedias::reinicio_suelto, "modelReset"},
  };
  for (const auto& [avisar, nombre] : casos) {
    SCOPED_TRACE(nombre);
    EXPECT_DEATH(
        {
          ModeloQueAvisaAMedias m(columnas_de_prueba(), filas_de_prueba());
          auto probador = pruebas::probar_modelo(&m);
          (m.*avisar)();
        },
        "FAIL! .*changeInFlight");
  }
}

// Cambiar el tema con una fila elegida y ordenada: solo se repintan los colores, la elección sigue
// donde estaba y se puede volver a leer y a poner datos sin tocar memoria ya liberada.
TEST(Tabla, ColoresCambiadosRepintaSinPerderLaEleccion) {
  ModeloTabla modelo(columnas_de_prueba(), filas_de_prueba());
  auto probador = pruebas::probar_modelo(&modelo);
  auto [vista, proxy] = armar_tabla(&modelo);
  std::unique_ptr<QWidget> dueno(vista);
  auto probador_proxy = pruebas::probar_modelo(proxy);
  vista->sortByColumn(1, Qt::AscendingOrder);
  vista->selectRow(2);
  const QPersistentModelIndex elegida = vista->selectionModel()->selectedRows().value(0);
  ASSERT_TRUE(elegida.isValid());

  std::vector<std::tuple<QModelIndex, QModelIndex, QList<int>>> avisos;
  QObject::connect(
      &modelo, &QAbstractItemModel::dataChanged,
      [&](const QModelIndex& a, const QModelIndex& b, const QList<int>& roles) { avisos.emplace_back(a, b, roles); });
  modelo.colores_cambiados();
  ASSERT_EQ(avisos.size(), 1u);
  EXPECT_EQ(std::get<0>(avisos[0]), modelo.index(0, 0));
  EXPECT_EQ(std::get<1>(avisos[0]), modelo.index(3, 3));
  EXPECT_EQ(std::get<2>(avisos[0]), (QList<int>{Qt::ForegroundRole, Qt::BackgroundRole}));
  EXPECT_TRUE(elegida.isValid());
  EXPECT_EQ(elegida.row(), 2);
  EXPECT_EQ(proxy->mapToSource(elegida).row(), 0);  // la Camisa, con su 10%
  modelo.poner(filas_de_prueba());
  EXPECT_EQ(proxy->rowCount(), 4);

  modelo.poner({});
  avisos.clear();
  modelo.colores_cambiados();  // sin renglones no hay celdas que avisar
  EXPECT_TRUE(avisos.empty());
}

TEST(Tabla, DatosColoresYAlineacion) {
  // The two functions give row colours: the first for the text of every row, the second for the
  // background, which only the row with id 4 receives. An empty optional leaves the role without a
  // value.
  ModeloTabla modelo(
      columnas_de_prueba(), filas_de_prueba(),
      [](const Fila&) { return std::optional<QString>(QStringLiteral("#1565c0")); },
      [](const Fila& f) {
        return f.entero("id") == 4 ? std::optional<QString>(QStringLiteral("#fff8e1")) : std::nullopt;
      });
  EXPECT_EQ(modelo.rowCount(), 4);
  EXPECT_EQ(modelo.columnCount(), 4);
  EXPECT_EQ(modelo.headerData(1, Qt::Horizontal).toString(), QStringLiteral("Descuento"));
  EXPECT_FALSE(modelo.headerData(0, Qt::Vertical).isValid());
  EXPECT_EQ(modelo.data(modelo.index(2, 3), Qt::ForegroundRole).value<QBrush>().color(), QColor("#c62828"));
  // La columna con función de color manda aunque conteste "sin color": el color de fila no entra.
  EXPECT_FALSE(modelo.data(modelo.index(0, 3), Qt::ForegroundRole).isValid());
  EXPECT_EQ(modelo.data(modelo.index(0, 0), Qt::ForegroundRole).value<QBrush>().color(), QColor("#1565c0"));
  EXPECT_EQ(modelo.data(modelo.index(3, 0), Qt::BackgroundRole).value<QBrush>().color(), QColor("#fff8e1"));
  EXPECT_FALSE(modelo.data(modelo.index(0, 0), Qt::BackgroundRole).isValid());
  EXPECT_EQ(modelo.data(modelo.index(0, 1), Qt::TextAlignmentRole).value<Qt::Alignment>(), Qt::AlignCenter);
  EXPECT_EQ(modelo.data(modelo.index(0, 0), Qt::TextAlignmentRole).value<Qt::Alignment>(),
            Qt::AlignLeft | Qt::AlignVCenter);
  // Positions outside the rows give a null pointer, so whoever asks must check before using it.
  EXPECT_EQ(modelo.fila(9), nullptr);
  EXPECT_EQ(modelo.fila(-1), nullptr);
  ASSERT_NE(modelo.fila(1), nullptr);
  EXPECT_EQ(modelo.fila(1)->texto("nombre"), QStringLiteral("Edredón"));
}

// Makes the protected initStyleOption callable from the test, so the options can be inspected
// without painting anything.
class DelegadoVisible : public SinRojoAlSeleccionar {
 public:
  using SinRojoAlSeleccionar::initStyleOption;
};

TEST(Tabla, LaFilaElegidaVaEnBlancoAunqueLaCeldaSeaRoja) {
  ModeloTabla modelo(columnas_de_prueba(), filas_de_prueba());
  DelegadoVisible delegado;
  QStyleOptionViewItem op;
  op.state = QStyle::State_Selected | QStyle::State_Enabled;
  delegado.initStyleOption(&op, modelo.index(2, 3));
  // The delegate normally copies the red of the cell into the text colour. With the row selected,
  // both text colours must be white so that it can be read on the highlight.
  EXPECT_EQ(op.palette.color(QPalette::Text), QColor(Qt::white));
  EXPECT_EQ(op.palette.color(QPalette::HighlightedText), QColor(Qt::white));
  QStyleOptionViewItem sin;
  // The same cell without the selected state keeps its red, so the change applies only to
  // selection.
  sin.state = QStyle::State_Enabled;
  delegado.initStyleOption(&sin, modelo.index(2, 3));
  EXPECT_EQ(sin.palette.brush(QPalette::Text).color(), QColor("#c62828"));
}

TEST(Tabla, RepartoDelAncho) {
  struct Caso {
    std::vector<int> pesos;
    int disponible;
    std::vector<int> anchos;
  };
  // Each width is weight * available / sum of weights, with a minimum of 60. In the third case 420
  // * 200 / 880 = 95.45 gives 95, while 120 and 160 would get 27 and 36 and rise to 60, so the
  // total is 275. With no available width or no columns, the result is empty.
  const Caso casos[] = {
      {{420, 120, 160, 180}, 880, {420, 120, 160, 180}},
      {{420, 120, 160, 180}, 440, {210, 60, 80, 90}},
      {{420, 120, 160, 180}, 200, {95, 60, 60, 60}},  // los mínimos pueden pasarse del ancho
      {{1, 1, 1}, 301, {100, 100, 101}},              // la última toma lo que queda
      {{1, 1, 2}, 250, {62, 62, 126}},                // 62.5 va al par vecino
      {{1, 1}, 0, {}},
      {{}, 500, {}},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.disponible);
    EXPECT_EQ(repartir_anchos(c.pesos, c.disponible), c.anchos);
  }
}

TEST(Tabla, LaVistaRepartePorPesosYAlOcultarUnaColumna) {
  ModeloTabla modelo(columnas_de_prueba(), filas_de_prueba());
  auto [vista, proxy] = armar_tabla(&modelo);
  std::unique_ptr<QWidget> dueno(vista);
  // The frame takes space on both sides. Adding it leaves exactly 880 inside, the sum of the
  // weights, so each column measures its own weight.
  vista->resize(880 + 2 * vista->frameWidth(), 400);
  vista->show();
  // A visible scroll bar would take part of those 880 pixels and change every width below.
  ASSERT_FALSE(vista->verticalScrollBar()->isVisible());
  const std::vector<int> esperados{420, 120, 160, 180};
  for (int c = 0; c < 4; ++c) EXPECT_EQ(vista->columnWidth(c), esperados[static_cast<std::size_t>(c)]);
  vista->setColumnHidden(0, true);
  // 880 entre 120 + 160 + 180 = 460.
  EXPECT_EQ(vista->columnWidth(1), 230);
  EXPECT_EQ(vista->columnWidth(2), 306);
  EXPECT_EQ(vista->columnWidth(3), 344);
  EXPECT_TRUE(vista->horizontalHeader()->sectionsClickable());
  // -1 means that no column is marked as sorted, so the table starts in the order of the data.
  EXPECT_EQ(vista->horizontalHeader()->sortIndicatorSection(), -1);
}

// Una página de lista sobre un vector en memoria; la base la arma al final de su constructor.
class PaginaDePrueba : public PantallaTabla {
 public:
  // construir() calls the overridden methods, and buscar reads datos_. Called from the base
  // constructor, it would not reach these overrides and the data would not exist yet.
  PaginaDePrueba(Database& db, std::vector<Fila> datos) : PantallaTabla(db), datos_(std::move(datos)) { construir(); }
  std::vector<Fila> datos_;
  // Records the hooks in the order they are called, starting with those that run inside the
  // constructor.
  QStringList ganchos;
  bool fallar = false;

 protected:
  QString titulo() const override { return QStringLiteral("👥  Clientes"); }
  QString ayuda_busqueda() const override { return QStringLiteral("Nombre o teléfono"); }
  std::vector<Columna> columnas() override {
    ganchos << "columnas";
    return columnas_de_prueba();
  }
  // Filters by name, ignoring case and surrounding spaces. With an empty search every row passes.
  // The exception simulates a search that fails.
  std::vector<Fila> buscar(const QString& texto) override {
    ganchos << "buscar";
    if (fallar) throw ErrorValidacion(QStringLiteral("La búsqueda falló."));
    std::vector<Fila> r;
    for (const auto& f : datos_)
      if (f.texto("nombre").contains(texto.trimmed(), Qt::CaseInsensitive)) r.push_back(f);
    return r;
  }
  void poner_botones(QHBoxLayout* barra) override {
    ganchos << "poner_botones";
    barra->addWidget(boton(QStringLiteral("🗑 Vaciar"), QStringLiteral("#c62828")));
  }
  QString texto_pie(const std::vector<Fila>& filas) override {
    ganchos << "texto_pie";
    return QStringLiteral("%1 registros").arg(filas.size());
  }
};

TEST(PaginaDeLista, ArmadoYGanchos) {
  pruebas::BaseTemporal base;
  PaginaDePrueba p(base.db(), filas_de_prueba());
  // Armarla no busca nada: la primera búsqueda es el primer refrescar.
  EXPECT_EQ(p.ganchos, (QStringList{"poner_botones", "columnas"}));
  EXPECT_TRUE(p.pie->text().isEmpty());
  p.refrescar();
  EXPECT_EQ(p.ganchos, (QStringList{"poner_botones", "columnas", "buscar", "texto_pie"}));
  EXPECT_EQ(p.pie->text(), QStringLiteral("4 registros"));
  EXPECT_EQ(p.findChild<QLabel*>(QStringLiteral("encabezado"))->text(), QStringLiteral("👥  Clientes"));
  EXPECT_EQ(p.busqueda->maximumWidth(), 320);
  auto* b = p.findChild<QPushButton*>();
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->minimumHeight(), 34);
  EXPECT_EQ(b->cursor().shape(), Qt::PointingHandCursor);
  EXPECT_FALSE(b->toolTip().isEmpty());  // "Vaciar" tiene ayuda
  EXPECT_FALSE(p.fila_elegida());
  EXPECT_FALSE(p.empleado_getter());
  p.busqueda->setText(QStringLiteral("sa"));  // cada tecla vuelve a buscar: Camisa y Saco
  EXPECT_EQ(p.pie->text(), QStringLiteral("2 registros"));
}

TEST(PaginaDeLista, AlRefrescarVuelveAElegirElMismoRegistro) {
  pruebas::BaseTemporal base;
  PaginaDePrueba p(base.db(), filas_de_prueba());
  p.refrescar();
  p.tabla->sortByColumn(1, Qt::AscendingOrder);  // 0%, 5%, 10%, 25%
  p.tabla->selectRow(2);
  ASSERT_TRUE(p.fila_elegida());
  EXPECT_EQ(p.fila_elegida()->entero("id"), 1);  // por el proxy, no por la fila a la vista

  // Cambia el descuento de la Camisa: vuelve a quedar elegida en su nuevo lugar.
  p.datos_[0].poner("pct", 30);
  p.refrescar();
  ASSERT_TRUE(p.fila_elegida());
  EXPECT_EQ(p.fila_elegida()->entero("id"), 1);
  EXPECT_EQ(p.tabla->selectionModel()->selectedRows().first().row(), 3);

  // La búsqueda ya no la trae: nada queda elegido.
  p.busqueda->setText(QStringLiteral("Saco"));
  EXPECT_FALSE(p.fila_elegida());
  EXPECT_FALSE(p.tabla->selectionModel()->currentIndex().isValid());
}

TEST(PaginaDeLista, UnErrorAlBuscarSeMuestraYNoEscapa) {
  pruebas::BaseTemporal base;
  PaginaDePrueba p(base.db(), filas_de_prueba());
  // Collects the messages while it exists, so the error can be read from the list and no dialog
  // waits for an answer.
  Silenciar s;
  // Turned on after construction, because the constructor already makes a search of its own.
  p.fallar = true;
  // Changing the text starts the search, which throws. The page has to catch it, since an
  // exception must not leave through Qt's event handling, and show it as a single error message.
  p.busqueda->setText(QStringLiteral("x"));
  ASSERT_EQ(s.mensajes().size(), 1u);
  EXPECT_EQ(s.mensajes()[0], (MensajeRegistrado{TIPO_ERROR, "Error", "La búsqueda falló."}));
}

}  // namespace
