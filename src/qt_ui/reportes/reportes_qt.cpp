/*
 * Builds the reports page and keeps it filled: a date filter on top, then the period's figures,
 * two rankings, low stock, a paged list of sales and the cash shifts. Changes to the filter end in
 * refrescar, which hands leer_reportes to trabajo_ through pedir_lectura; the result comes back to
 * aplicar, which fills labels and models. One reading runs at a time, with one more period waiting
 * in pendiente_. The sales list reads its pages from db_ on demand, for the period that aplicar
 * left in periodo_ventas_. Both exports read the database again for the range in the filter and
 * finish in mostrar_reporte.
 */
#include "qt_ui/reportes/reportes_qt.h"

#include <cmath>
#include <stdexcept>
#include <vector>

#include <QCheckBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include "nucleo/claves_config.h"
#include "nucleo/database.h"
#include "nucleo/errores.h"
#include "nucleo/lista_paginada.h"
#include "nucleo/metodos_pago.h"
#include "nucleo/numeros.h"
#include "qt_ui/kit/dialogos_qt.h"
#include "qt_ui/kit/estilos_qt.h"
#include "qt_ui/kit/pantalla_qt.h"
#include "qt_ui/kit/registro_paginas_qt.h"
#include "qt_ui/reportes/reporte_salida_qt.h"
#include "reportes/reporte_balance.h"
#include "reportes/reporte_tablas.h"

namespace bruvela {

namespace {

// Serves the date fields and the text sent to the database alike. With the year first and zeros
// filled in, text order is date order: "2024-03-09" comes before "2024-03-10". The width sample in
// showEvent has this same shape, so the two change together.
const QString FORMATO_DIA = QStringLiteral("yyyy-MM-dd");
// Stands in each figure until the first reading arrives, so that an unread figure cannot be taken
// for a real zero.
const QString SIN_LEER = QStringLiteral("—");
const QString TEXTO_CALCULANDO = QStringLiteral("⏳ Calculando las cifras del periodo…");

// The key links a figure to its label in etiquetas, to its value in cifras_ and to the literals in
// aplicar; renaming it in one place leaves the label without its value.
struct Cifra {
  const char* clave;
  const char* etiqueta;
  bool negrita = false;
};

// El grupo del balance, renglón por renglón en tres columnas, y el de las órdenes.
const std::vector<Cifra>& CIFRAS_BALANCE() {
  // Built once and kept until the program ends, so the returned reference stays valid. The order
  // here is the order on screen, and the constructor spreads it over three columns.
  static const std::vector<Cifra> c{
      {"ingresos", "Ingresos"},
      {"costos", "Costos"},
      {"ganancia_operativa", "Ganancia operativa", true},
      {"num_ventas", "No. de ventas"},
      {"devoluciones", "Devoluciones"},
      {"faltantes", "Faltantes de caja"},
      {"ganancia", "Ganancia final", true},
      {"inventario", "Valor inventario (costo)"},
      {"turno", "Turnos abiertos"},
  };
  return c;
}

const std::vector<Cifra>& CIFRAS_ENCARGOS() {
  // These go in a single column, top to bottom. Their keys share the etiquetas map with those of
  // the balance, so a key repeated in both lists would overwrite the other label's entry.
  static const std::vector<Cifra> c{
      {"num_encargos", "Encargos del periodo"},
      {"monto_encargos", "Vendido en encargos"},
      {"cobrado_encargos", "Abonado en el periodo"},
      {"saldo_encargos", "Saldo pendiente hoy", true},
  };
  return c;
}

// "Etiqueta: valor"; en una pantalla angosta solo se parte después de los dos puntos.
QString texto_cifra(const Cifra& c, const QString& valor) {
  // The spaces inside the label become no-break spaces (U+00A0), while the one after the colon
  // stays ordinary. "Saldo pendiente hoy" therefore holds together and word wrap can still drop
  // the amount to the next line.
  QString etiqueta = QString::fromUtf8(c.etiqueta);
  etiqueta.replace(QLatin1Char(' '), QChar(0x00A0));
  return QStringLiteral("%1: %2").arg(etiqueta, valor);
}

// A missing amount is written as zero. Where missing means something else, as with a shift not yet
// counted, the column checks for it itself instead of coming here.
QString dinero(const std::optional<double>& monto) { return formato_moneda(monto.value_or(0.0)); }

// Null and empty text both give the dash; text made of blanks is returned as it is, since nothing
// is trimmed here.
QString o_raya(const std::optional<QString>& texto) {
  return texto && !texto->isEmpty() ? *texto : QStringLiteral("—");
}

// Turns a ranking entry into the generic row the table model takes. The column names written here
// are the ones columnas_ranking reads back, so they must match letter by letter.
Fila fila_de_vendido(const ProductoVendido& p) {
  Fila f;
  f.poner(QStringLiteral("nombre_producto"), p.nombre_producto);
  f.poner(QStringLiteral("cantidad_total"), p.cantidad_total);
  f.poner(QStringLiteral("total_vendido"), p.total_vendido);
  return f;
}

// Each column draws text but sorts by a separate key. Quantities and totals sort as numbers, so 9
// goes before 10, which as text would be the other way round; names sort in lower case so capitals
// do not split the list.
std::vector<Columna> columnas_ranking() {
  return {
      Columna{.etiqueta = QStringLiteral("Producto"),
              .dibujar = [](const Fila& f) { return o_raya(f.texto_opt("nombre_producto")); },
              .ancho = 240,
              .ordenar = [](const Fila& f) { return ClaveOrden(f.texto("nombre_producto").toLower()); }},
      Columna{.etiqueta = QStringLiteral("Cantidad"),
              .dibujar = [](const Fila& f) { return formato_general(f.real("cantidad_total"), 15); },
              .ancho = 100,
              .ordenar = [](const Fila& f) { return ClaveOrden(f.real("cantidad_total")); },
              .centrada = true},
      Columna{.etiqueta = QStringLiteral("Total"),
              .dibujar = [](const Fila& f) { return formato_moneda(f.real("total_vendido")); },
              .ancho = 120,
              .ordenar = [](const Fila& f) { return ClaveOrden(f.real("total_vendido")); },
              .centrada = true},
  };
}

// The helpers take a column name and return the function that draws it or sorts by it. Both read a
// missing number as 0, so a row sorts in the place its visible figure suggests.
std::vector<Columna> columnas_stock() {
  auto numero = [](const char* c) {
    return [c = QString::fromLatin1(c)](const Fila& f) { return formato_general(f.real_opt(c).value_or(0), 15); };
  };
  auto clave = [](const char* c) {
    return [c = QString::fromLatin1(c)](const Fila& f) { return ClaveOrden(f.real_opt(c).value_or(0)); };
  };
  return {
      Columna{.etiqueta = QStringLiteral("Producto"), .dibujar = nombre_con_variante, .ancho = 150},
      Columna{.etiqueta = QStringLiteral("Stock"),
              .dibujar = numero("stock"),
              .ancho = 75,
              .ordenar = clave("stock"),
              .centrada = true},
      Columna{.etiqueta = QStringLiteral("Mínimo"),
              .dibujar = numero("stock_minimo"),
              .ancho = 85,
              .ordenar = clave("stock_minimo"),
              .centrada = true},
  };
}

// A sale of 100 that cost 60 leaves 40. The Ganancia column of columnas_ventas draws this result
// but sorts with the same subtraction written in SQL, so a change to the formula has to reach
// both.
double ganancia_de_venta(const Fila& f) {
  return f.real_opt("total").value_or(0) - f.real_opt("costo_total").value_or(0);
}

// Se ordenan en SQL sobre todas las ventas del periodo, no sobre las que ya se trajeron.
std::vector<ColumnaPaginada> columnas_ventas() {
  // The payment text is produced here for the eye and again in the CASE below for the database,
  // dash for empty included. If a label changes on one side alone, the column stops looking
  // sorted.
  auto pago = [](const Fila& f) { return o_raya(etiqueta_metodo_pago(f.texto_opt("metodo_pago"))); };
  // Each column is paired with the SQL expression that orders it. The number is padded to six
  // digits, so 42 shows as 000042 and a longer one is not cut, while the sort uses the plain id.
  return {
      {Columna{
           .etiqueta = QStringLiteral("No."),
           .dibujar = [](const Fila& f) { return QStringLiteral("%1").arg(f.entero("id"), 6, 10, QLatin1Char('0')); },
           .ancho = 90,
           .centrada = true},
       "id"},
      {Columna{.etiqueta = QStringLiteral("Fecha"),
               .dibujar = [](const Fila& f) { return f.texto_opt("fecha").value_or(QString()); },
               .ancho = 170,
               .centrada = true},
       "fecha"},
      {Columna{.etiqueta = QStringLiteral("Cliente"),
               .dibujar = [](const Fila& f) { return o_raya(f.texto_opt("cliente")); },
               .ancho = 190},
       "lower(COALESCE(cliente, ''))"},
      // Por la etiqueta que se ve: una orden de lavado se ordena como "Orden de lavado".
      {Columna{.etiqueta = QStringLiteral("Pago"), .dibujar = pago, .ancho = 140, .centrada = true},
       "CASE WHEN metodo_pago = 'Apartado' THEN 'Orden de lavado' ELSE COALESCE(NULLIF(metodo_pago, ''), '—') END"},
      {Columna{.etiqueta = QStringLiteral("Total"),
               .dibujar = [](const Fila& f) { return dinero(f.real_opt("total")); },
               .ancho = 130,
               .centrada = true},
       "total"},
      {Columna{.etiqueta = QStringLiteral("Ganancia"),
               .dibujar = [](const Fila& f) { return formato_moneda(ganancia_de_venta(f)); },
               .ancho = 130,
               .centrada = true},
       "(total - costo_total)"},
  };
}

// La diferencia del corte, o nada mientras el turno no se cuenta.
std::optional<double> diferencia_turno(const Fila& t) {
  // Having no count is kept apart from a difference of 0: the first means the shift is still to be
  // counted, the second that it matched.
  const std::optional<double> contado = t.real_opt("monto_contado");
  if (!contado) return std::nullopt;
  // Negative means money is missing: 480 counted against 500 expected gives -20. A missing
  // expected amount counts as 0.
  return *contado - t.real_opt("monto_esperado").value_or(0);
}

// Most cells go through dinero, but closing time, counted amount and difference have their own
// text for a shift that has not been closed or counted.
std::vector<Columna> columnas_turnos() {
  auto monto = [](const char* c) {
    return [c = QString::fromLatin1(c)](const Fila& f) { return dinero(f.real_opt(c)); };
  };
  // A missing amount sorts as 0, so shifts not yet counted fall next to those counted at zero,
  // although the cell shows a dash.
  auto clave_monto = [](const char* c) {
    return [c = QString::fromLatin1(c)](const Fila& f) { return ClaveOrden(f.real_opt(c).value_or(0)); };
  };
  return {
      Columna{
          .etiqueta = QStringLiteral("Empleado"),
          .dibujar = [](const Fila& f) { return o_raya(f.texto_opt("empleado_usuario")); },
          .ancho = 150,
          .ordenar =
              [](const Fila& f) { return ClaveOrden(f.texto_opt("empleado_usuario").value_or(QString()).toLower()); },
          .centrada = true},
      Columna{.etiqueta = QStringLiteral("Apertura"),
              .dibujar = [](const Fila& f) { return o_raya(f.texto_opt("fecha_apertura")); },
              .ancho = 170,
              .ordenar = [](const Fila& f) { return ClaveOrden(f.texto_opt("fecha_apertura").value_or(QString())); },
              .centrada = true},
      Columna{.etiqueta = QStringLiteral("Abrió con"),
              .dibujar = monto("monto_apertura"),
              .ancho = 130,
              .ordenar = clave_monto("monto_apertura"),
              .centrada = true},
      Columna{.etiqueta = QStringLiteral("Cierre"),
              .dibujar =
                  [](const Fila& f) {
                    // A null and an empty closing date both read as an open shift. Their sort key
                    // is the empty text, not the word "abierto", so open shifts stay together.
                    const auto c = f.texto_opt("fecha_cierre");
                    return c && !c->isEmpty() ? *c : QStringLiteral("abierto");
                  },
              .ancho = 170,
              .ordenar = [](const Fila& f) { return ClaveOrden(f.texto_opt("fecha_cierre").value_or(QString())); },
              .centrada = true},
      Columna{.etiqueta = QStringLiteral("Esperado"),
              .dibujar = monto("monto_esperado"),
              .ancho = 130,
              .ordenar = clave_monto("monto_esperado"),
              .centrada = true},
      Columna{.etiqueta = QStringLiteral("Contado"),
              .dibujar =
                  [](const Fila& f) {
                    // This does not use dinero because a zero here would claim that the drawer was
                    // counted and found empty.
                    const auto c = f.real_opt("monto_contado");
                    return c ? formato_moneda(*c) : QStringLiteral("—");
                  },
              .ancho = 130,
              .ordenar = clave_monto("monto_contado"),
              .centrada = true},
      Columna{.etiqueta = QStringLiteral("Diferencia"),
              .dibujar = texto_diferencia_turno,
              .ancho = 150,
              .ordenar = [](const Fila& f) { return ClaveOrden(diferencia_turno(f).value_or(0)); },
              .centrada = true},
  };
}

QGroupBox* grupo(const QString& titulo, QWidget* padre) {
  auto* g = new QGroupBox(titulo, padre);
  return g;
}

// The date goes in through the constructor, before the page connects dateChanged, so creating the
// field asks for no reading.
QDateEdit* campo_dia(const QDate& dia, QWidget* padre) {
  auto* c = new QDateEdit(dia, padre);
  c->setCalendarPopup(true);
  c->setDisplayFormat(FORMATO_DIA);
  return c;
}

}  // namespace

// Adds size and flavour in brackets when there are any: "Agua" with "Grande" and "Limón" gives
// "Agua (Grande / Limón)", with size alone "Agua (Grande)", and with neither just "Agua". Each
// column is looked up with contiene first, so rows that lack these columns can be drawn too.
QString nombre_con_variante(const Fila& fila) {
  const QString nombre =
      o_raya(fila.contiene(QStringLiteral("nombre_producto")) ? fila.texto_opt("nombre_producto") : std::nullopt);
  QStringList partes;
  for (const char* c : {"tamano", "sabor"}) {
    const QString col = QString::fromLatin1(c);
    if (!fila.contiene(col)) continue;
    // Trimmed before the test, so a value made only of blanks does not leave empty brackets behind
    // the name.
    const QString v = fila.texto_opt(col).value_or(QString()).trimmed();
    if (!v.isEmpty()) partes << v;
  }
  return partes.isEmpty() ? nombre : QStringLiteral("%1 (%2)").arg(nombre, partes.join(QStringLiteral(" / ")));
}

QString texto_diferencia_turno(const Fila& turno) {
  const std::optional<double> d = diferencia_turno(turno);
  if (!d) return QStringLiteral("—");
  // Differences under TOLERANCIA count as a match, which absorbs the tiny remainders of
  // subtracting doubles. The row colour in modelo_turnos uses this same test; keep them equal or a
  // row could say "cuadró" and still be painted.
  if (std::abs(*d) < TOLERANCIA) return QStringLiteral("cuadró");
  // The word carries the sign, so the amount is written without it: -20 becomes "faltaron"
  // followed by 20 as money.
  return (*d < 0 ? QStringLiteral("faltaron %1") : QStringLiteral("sobraron %1")).arg(formato_moneda(std::abs(*d)));
}

// Creates the page from top to bottom without reading any figures. Qt's parent and child ownership
// frees the widgets and models along with the page. trabajo_ receives the database name because
// its readings use the Database it passes to them, not db_.
TabReportes::TabReportes(Database& db, std::function<QString()> /*empleado_getter*/, bool oscuro, QWidget* parent)
    : QWidget(parent), db_(db), oscuro_(oscuro), trabajo_(db.db_name()) {
  auto* raiz = new QVBoxLayout(this);
  raiz->setContentsMargins(0, 0, 0, 0);
  raiz->setSpacing(0);
  raiz->addWidget(crear_encabezado(QStringLiteral("📊"), QStringLiteral("Reportes / Balance"), this));
  // En una pantalla baja el cuerpo se desplaza: ninguna tabla queda de un solo renglón.
  auto* interior = new QWidget;
  interior->setObjectName(QStringLiteral("cuerpo_reportes"));
  auto* cuerpo = new QVBoxLayout(interior);
  cuerpo->setContentsMargins(16, 12, 16, 12);
  cuerpo->setSpacing(8);
  raiz->addWidget(area_con_barras(interior, false), 1);

  // Filtro.
  const QDate hoy = db_.ahora().date();
  auto* fila_filtro = new QHBoxLayout;
  fila_filtro->setSpacing(4);
  filtrar = new QCheckBox(QStringLiteral("Filtrar por fecha"), this);
  // The filter starts on and both dates start on the day given by db_.ahora(), so the first period
  // is that single day.
  filtrar->setChecked(true);
  desde = campo_dia(hoy, this);
  hasta = campo_dia(hoy, this);
  boton_ver_todo = crear_boton(QStringLiteral("Ver todo"), FONDO_ALT, TEXTO_NEUTRO, this);
  boton_exportar_balance = crear_boton(QStringLiteral("📄 Exportar balance"), PRIMARIO(), QStringLiteral("white"), this);
  boton_exportar_ventas = crear_boton(QStringLiteral("📄 Exportar ventas"), FONDO_ALT, TEXTO_NEUTRO, this);
  // The minimum is the width the text asks for, so a narrow window cannot squeeze the buttons
  // until their labels are cut.
  for (QPushButton* b : {boton_ver_todo, boton_exportar_balance, boton_exportar_ventas})
    b->setMinimumWidth(b->sizeHint().width());
  fila_filtro->addWidget(filtrar);
  fila_filtro->addWidget(new QLabel(QStringLiteral("Desde:"), this));
  fila_filtro->addWidget(desde);
  fila_filtro->addWidget(new QLabel(QStringLiteral("Hasta:"), this));
  fila_filtro->addWidget(hasta);
  fila_filtro->addWidget(boton_ver_todo);
  fila_filtro->addStretch(1);
  cuerpo->addLayout(fila_filtro);
  // El aviso y las exportaciones van en su propio renglón, siempre con su alto: con las fechas
  // enteras la fila del filtro ya llena los 1366 px, y nada se mueve cuando el aviso aparece.
  auto* fila_aviso = new QHBoxLayout;
  fila_aviso->setSpacing(4);
  aviso_calculando = new QLabel(this);
  aviso_calculando->setObjectName(QStringLiteral("ayuda"));
  aviso_calculando->setMinimumHeight(aviso_calculando->fontMetrics().height() + 4);
  fila_aviso->addWidget(aviso_calculando, 1);
  fila_aviso->addWidget(boton_exportar_balance);
  fila_aviso->addWidget(boton_exportar_ventas);
  cuerpo->addLayout(fila_aviso);

  // Cifras.
  auto etiqueta_cifra = [this](const Cifra& c) {
    auto* e = new QLabel(texto_cifra(c, SIN_LEER), this);
    e->setWordWrap(true);
    e->setObjectName(QString::fromLatin1(c.clave));
    // The "ganancia" label gets a new style sheet in aplicar that replaces this one whole; size
    // and background are repeated there, so a change here must be carried over.
    e->setStyleSheet(QStringLiteral("QLabel { font-size: %1pt; background: transparent; %2 }")
                         .arg(PT_MEDIANA)
                         .arg(c.negrita ? QStringLiteral("font-weight: bold;") : QString()));
    // Registering the label is what lets poner_cifra find it later. aplicar also looks up
    // "ganancia" with at(), which throws if the key is not there.
    etiquetas[QString::fromLatin1(c.clave)] = e;
    return e;
  };
  auto* fila_cifras = new QHBoxLayout;
  fila_cifras->setSpacing(12);
  QGroupBox* balance = grupo(QStringLiteral("Balance del periodo"), this);
  auto* rejilla = new QGridLayout(balance);
  rejilla->setHorizontalSpacing(24);
  rejilla->setVerticalSpacing(6);
  // Quotient and remainder by 3 give row and column: the seventh figure has i = 6 and lands in row
  // 2, column 0.
  for (std::size_t i = 0; i < CIFRAS_BALANCE().size(); ++i)
    rejilla->addWidget(etiqueta_cifra(CIFRAS_BALANCE()[i]), static_cast<int>(i / 3), static_cast<int>(i % 3));
  fila_cifras->addWidget(balance, 3);
  QGroupBox* encargos = grupo(QStringLiteral("Encargos"), this);
  auto* columna = new QVBoxLayout(encargos);
  columna->setSpacing(6);
  for (const Cifra& c : CIFRAS_ENCARGOS()) columna->addWidget(etiqueta_cifra(c));
  fila_cifras->addWidget(encargos, 1);
  cuerpo->addLayout(fila_cifras);

  // Rankings y stock bajo.
  modelo_mas = new ModeloTabla(columnas_ranking(), {}, {}, {}, this);
  modelo_menos = new ModeloTabla(columnas_ranking(), {}, {}, {}, this);
  modelo_stock = new ModeloTabla(columnas_stock(), {}, {}, {}, this);
  rejilla_tablas_ = new QGridLayout;
  // This gap is counted again in the 2 * 12 added to ancho_tres_tablas_ below, one for each space
  // between three boxes.
  rejilla_tablas_->setSpacing(12);
  // Cada caja pide el ancho de sus columnas, su barra y su marco.
  constexpr int MARCO_CAJA = 44;
  // Builds a box with its table and returns it with the width it needs. It also adds that width to
  // ancho_tres_tablas_ as a side effect, so calling it twice for one box would count it twice.
  auto caja_con = [&](const QString& titulo, ModeloTabla* m, const QString& leyenda) {
    QGroupBox* g = grupo(titulo, this);
    auto* l = new QVBoxLayout(g);
    if (!leyenda.isEmpty()) l->addWidget(crear_etiqueta(leyenda, "etiqueta", g));
    auto [vista, orden] = armar_tabla(m, {}, g);
    vista->setMinimumHeight(150);
    vista->setMaximumHeight(200);
    l->addWidget(vista);
    int ancho = 0;
    for (const Columna& c : m->columnas()) ancho += c.ancho;
    ancho_tres_tablas_ += ancho + MARCO_CAJA;
    return std::pair{g, ancho + MARCO_CAJA};
  };
  auto [mas, ancho_mas] = caja_con(QStringLiteral("Lo que más se vende"), modelo_mas, QString());
  auto [menos, ancho_menos] = caja_con(QStringLiteral("Lo que menos se vende"), modelo_menos, QString());
  caja_stock_ = caja_con(QStringLiteral("Alertas de inventario"), modelo_stock, QStringLiteral("Stock bajo:")).first;
  // Rankings need 240 + 100 + 120 + 44 = 504 each and stock 150 + 75 + 85 + 44 = 354. With the two
  // gaps, this constructor adds 1386 in total, the figure acomodar_tablas compares against. A
  // change to a column's ancho moves it by itself.
  ancho_tres_tablas_ += 2 * 12;
  mas->setMinimumWidth(ancho_mas);
  menos->setMinimumWidth(ancho_menos);
  rejilla_tablas_->addWidget(mas, 0, 0);
  rejilla_tablas_->addWidget(menos, 0, 1);
  rejilla_tablas_->addWidget(caja_stock_, 0, 2);
  for (int c = 0; c < 3; ++c) rejilla_tablas_->setColumnStretch(c, 1);
  cuerpo->addLayout(rejilla_tablas_, 1);

  // Ventas del periodo.
  modelo_ventas = new ModeloPaginado(
      columnas_ventas(), orden_ventas_por_omision(),
      [this](const OrdenPagina& orden, const std::optional<CursorPagina>& despues, int cuantas) {
        // Las del periodo de las cifras que se ven; antes de la primera lectura, ninguna.
        if (!periodo_ventas_) return std::vector<Fila>{};
        // The period is looked up at each call, so aplicar can change it without rebuilding the
        // model. Either end may be empty when the whole history is shown, and despues marks where
        // the previous page stopped.
        return pagina_de_ventas_del_periodo(db_, periodo_ventas_->first, periodo_ventas_->second, orden, despues,
                                            cuantas);
      },
      {}, this);
  QGroupBox* ventas = grupo(QStringLiteral("Historial de ventas del periodo"), this);
  auto* lv = new QVBoxLayout(ventas);
  tabla_ventas = new TablaProporcional(modelo_ventas->columnas(), ventas);
  tabla_ventas->setModel(modelo_ventas);
  preparar_vista(tabla_ventas, modelo_ventas->columnas());
  tabla_ventas->setMinimumHeight(220);
  lv->addWidget(tabla_ventas);
  cuerpo->addWidget(ventas, 1);

  // Turnos.
  modelo_turnos = new ModeloTabla(
      columnas_turnos(), {}, {},
      [this](const Fila& t) -> std::optional<QString> {
        // Returning nothing leaves the row with its usual background. oscuro_ is read when the row
        // asks for its colour, not when the model is created.
        const std::optional<double> d = diferencia_turno(t);
        if (!d || std::abs(*d) < TOLERANCIA) return std::nullopt;
        return oscuro_ ? FONDO_DESCUADRE_OSCURO : FONDO_DESCUADRE;
      },
      this);
  QGroupBox* turnos = grupo(QStringLiteral("Turnos de caja (últimos 20)"), this);
  auto* lt = new QVBoxLayout(turnos);
  auto [vista_turnos, orden_turnos] = armar_tabla(modelo_turnos, {}, turnos);
  tabla_turnos = vista_turnos;
  tabla_turnos->setMinimumHeight(150);
  tabla_turnos->setMaximumHeight(180);
  lt->addWidget(tabla_turnos);
  cuerpo->addWidget(turnos);

  // Connected last on purpose: the initial check mark and dates set above would otherwise already
  // call refrescar during construction.
  connect(filtrar, &QCheckBox::toggled, this, [this] { refrescar(); });
  connect(desde, &QDateEdit::dateChanged, this, [this] { al_cambiar_fecha(); });
  connect(hasta, &QDateEdit::dateChanged, this, [this] { al_cambiar_fecha(); });
  connect(boton_ver_todo, &QPushButton::clicked, this, [this] { ver_todo(); });
  connect(boton_exportar_balance, &QPushButton::clicked, this, [this] { exportar_balance(); });
  connect(boton_exportar_ventas, &QPushButton::clicked, this, [this] { exportar_ventas(); });
  // Las cifras se leen al mostrarse la página, no al construirla.
}

// The date width is measured here and not in the constructor because it depends on the font that
// the style sheet has given the field by the time it is shown.
void TabReportes::showEvent(QShowEvent* e) {
  QWidget::showEvent(e);
  // Lo justo para la fecha y su flecha, con la letra que la hoja ya le puso: así la fila del filtro
  // cabe junto al riel en una pantalla de 1366 px.
  for (QDateEdit* c : {desde, hasta}) {
    // La letra del editor de adentro, más su borde y relleno (1 + 8 por lado), la flecha de 24 y los
    // márgenes del editor: con menos se corta el último dígito.
    const int fecha = c->findChild<QLineEdit*>()->fontMetrics().horizontalAdvance(QStringLiteral("8888-88-88"));
    // Beyond the text this leaves 18 for border and padding, 24 for the arrow and 7 for the inner
    // margins, 49 px in all: a date 80 px wide gives a field of 129.
    c->setFixedWidth(fecha + 2 * 9 + 24 + 7);
  }
  acomodar_tablas();
}

void TabReportes::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  acomodar_tablas();
}

void TabReportes::acomodar_tablas() {
  // Los rankings muestran el nombre a todo su ancho: si las tres cajas no caben en un renglón, el
  // stock bajo baja a uno propio bajo los dos rankings.
  if (!rejilla_tablas_) return;
  // The 2 * 16 are the side margins of cuerpo. With 1386 needed, the three boxes share a row from
  // a page width of 1418; at 1366 there are 1334 left and the stock box goes below.
  const bool en_fila = width() - 2 * 16 >= ancho_tres_tablas_;
  // Resizing calls this many times, so nothing is touched unless the arrangement changes.
  // stock_en_fila_ has to tell where the box really is, or this return would leave it in the wrong
  // place.
  if (en_fila == stock_en_fila_) return;
  stock_en_fila_ = en_fila;
  // removeWidget takes the box out of the layout without deleting it or changing its parent, so it
  // can be added again in its new cell.
  rejilla_tablas_->removeWidget(caja_stock_);
  if (en_fila)
    rejilla_tablas_->addWidget(caja_stock_, 0, 2);
  else
    rejilla_tablas_->addWidget(caja_stock_, 1, 0, 1, 2);
  // Once the stock box has left the third column, that column must give up its stretch, or it
  // could keep taking width from the two rankings while empty.
  rejilla_tablas_->setColumnStretch(2, en_fila ? 1 : 0);
}

void TabReportes::poner_oscuro(bool oscuro) {
  // El fondo de los turnos que no cuadran sale de aquí en la siguiente lectura: la ventana vuelve a
  // leer tras repintar la página que ya se vio, y la que no se ha visto lee al mostrarse.
  oscuro_ = oscuro;
}

// Both ends come filled or both come empty, and empty means no date limit. periodo_texto relies on
// this when it checks only the first.
std::pair<std::optional<QString>, std::optional<QString>> TabReportes::rango() const {
  if (!filtrar->isChecked()) return {std::nullopt, std::nullopt};
  return {desde->date().toString(FORMATO_DIA), hasta->date().toString(FORMATO_DIA)};
}

QString TabReportes::periodo_texto() const {
  const auto [d, h] = rango();
  if (!d) return QStringLiteral("Todo el historial");
  return QStringLiteral("Del %1 al %2").arg(*d, *h);
}

// Exactly one reading is asked for either way. setChecked emits toggled when the state changes,
// and that signal already calls refrescar, so calling it here too would ask twice.
void TabReportes::al_cambiar_fecha() {
  if (filtrar->isChecked())
    refrescar();
  else
    filtrar->setChecked(true);  // su aviso de cambio refresca
}

// The mirror of al_cambiar_fecha: removing the check refreshes through its signal, and if it was
// already off, no signal would come, so the reading is asked for directly.
void TabReportes::ver_todo() {
  if (filtrar->isChecked())
    filtrar->setChecked(false);
  else
    refrescar();
}

// Nothing stored means 0, but stored text that is not a finite number throws instead of passing as
// 0, which would slip a wrong amount into the balance. Callers must be ready for the
// runtime_error; exportar_balance turns it into a message.
double TabReportes::caja_inicial() {
  const QString texto = db_.get_config(CLAVE_MONTO_CAJA_INICIAL).trimmed();
  if (texto.isEmpty()) return 0;
  const std::optional<double> n = leer_decimal_finito(texto);
  if (!n)
    throw std::runtime_error(QStringLiteral("La caja inicial guardada (%1) no es un número.").arg(texto).toStdString());
  return *n;
}

// caja_inicial is evaluated before the call, so a bad stored value throws before the balance is
// read.
ResumenBalance TabReportes::datos_del_balance(const std::optional<QString>& d, const std::optional<QString>& h) {
  return leer_resumen_balance(db_, d, h, caja_inicial());
}

void TabReportes::poner_cifra(const QString& clave, const QString& valor) {
  // The value is kept even when no label carries that key; only the text on screen is skipped.
  cifras_[clave] = valor;
  auto it = etiquetas.find(clave);
  if (it == etiquetas.end()) return;
  for (const auto* lista : {&CIFRAS_BALANCE(), &CIFRAS_ENCARGOS()})
    for (const Cifra& c : *lista)
      if (clave == QLatin1String(c.clave)) it->second->setText(texto_cifra(c, valor));
}

// Works only with the db it receives and touches no widget or member of the page, which is what
// lets trabajo_ run it with its own Database. Keep it that way when adding data: read here, show
// in aplicar.
LecturaReportes leer_reportes(Database& db, const std::optional<QString>& d, const std::optional<QString>& h) {
  LecturaReportes l;
  // Las cifras del periodo y los dos rankings salen de un solo recorrido de ventas y renglones.
  BalancePeriodo balance = db.balance_periodo(d, h, 10);
  l.periodo = balance.resumen;
  l.abonos = balance.abonos;
  l.mas = std::move(balance.mas_vendidos);
  l.menos = std::move(balance.menos_vendidos);
  // From here on the period plays no part: inventory, open shift, low stock and the latest shifts
  // are taken as they stand at the time of reading, whatever dates are chosen.
  l.inventario = db.valor_inventario();
  l.hay_turno = db.turno_abierto().has_value();
  l.stock = db.productos_stock_bajo();
  // The 20 is also written in the title of the shifts box; change both together.
  l.turnos = db.listar_turnos_caja(20);
  return l;
}

void TabReportes::refrescar() { pedir_lectura(rango()); }

// Keeps readings from piling up. If A is being read and B and then C are chosen, C replaces B in
// pendiente_, and when A has been applied only C is read.
void TabReportes::pedir_lectura(const Periodo& periodo) {
  if (trabajo_.ocupado()) {
    // El mismo periodo ya se está leyendo; otro espera su turno (solo el último que se pidió).
    if (en_curso_ != periodo) pendiente_ = periodo;
    return;
  }
  // periodo is captured by value because refrescar passes a temporary that is gone once this
  // method returns, while the reading may come later.
  const bool pedido = trabajo_.pedir<LecturaReportes>(
      [periodo](Database& db) { return leer_reportes(db, periodo.first, periodo.second); },
      [this](LecturaReportes& l) {
        // Must go before the next request: aplicar takes en_curso_ as the period of these figures,
        // and pedir_lectura overwrites it.
        aplicar(l);
        poner_ocupada(false);
        // exchange empties pendiente_ before asking, so the waiting period is served once and
        // whatever is chosen during the new reading finds the place free.
        if (auto siguiente = std::exchange(pendiente_, std::nullopt)) pedir_lectura(*siguiente);
      },
      [this](const QString& falla) {
        // Si algo falla, queda lo que ya se veía.
        poner_ocupada(false);
        // The waiting period is dropped too, so a failure shows one message and does not start
        // another reading straight away.
        pendiente_.reset();
        showerror(QStringLiteral("No se pudo leer el balance"), falla, this);
      },
      db_.ahora());
  // If the request is not accepted, the page stays as it was: no notice, and en_curso_ still names
  // the earlier period.
  if (!pedido) return;
  ++lecturas_pedidas_;
  // Set after pedir has returned, so aplicar counts on the result being delivered later and not
  // from inside pedir.
  en_curso_ = periodo;
  poner_ocupada(true);
}

// The exports are off while reading because the filter may already show a period whose figures are
// not on screen yet.
void TabReportes::poner_ocupada(bool ocupada) {
  if (aviso_calculando) aviso_calculando->setText(ocupada ? TEXTO_CALCULANDO : QString());
  for (QPushButton* b : {boton_exportar_balance, boton_exportar_ventas})
    if (b) b->setEnabled(!ocupada);
}

// Moves a finished reading onto the page in one go, so figures, rankings, stock and shifts come
// from the same reading.
void TabReportes::aplicar(const LecturaReportes& l) {
  const ResumenPeriodo& periodo = l.periodo;
  const ResumenAbonosPeriodo& abonos = l.abonos;
  const ValorInventario& inventario = l.inventario;
  const bool hay_turno = l.hay_turno;
  poner_cifra(QStringLiteral("ingresos"), formato_moneda(periodo.ingresos));
  poner_cifra(QStringLiteral("costos"), formato_moneda(periodo.costos));
  poner_cifra(QStringLiteral("ganancia_operativa"), formato_moneda(periodo.ganancia_operativa));
  poner_cifra(QStringLiteral("num_ventas"), QString::number(periodo.num_ventas));
  poner_cifra(QStringLiteral("devoluciones"), formato_moneda(periodo.devoluciones_monto));
  poner_cifra(QStringLiteral("faltantes"), formato_moneda(periodo.faltantes_monto));
  poner_cifra(QStringLiteral("ganancia"), formato_moneda(periodo.ganancia));
  poner_cifra(QStringLiteral("inventario"), formato_moneda(inventario.costo));
  poner_cifra(QStringLiteral("turno"), hay_turno ? QStringLiteral("sí") : QStringLiteral("no"));
  poner_cifra(QStringLiteral("num_encargos"), QString::number(abonos.num_ventas_abono_apartado));
  poner_cifra(QStringLiteral("monto_encargos"), formato_moneda(abonos.monto_ventas_abono_apartado));
  poner_cifra(QStringLiteral("cobrado_encargos"), formato_moneda(abonos.abonos_cobrados_periodo));
  poner_cifra(QStringLiteral("saldo_encargos"), formato_moneda(abonos.saldo_pendiente_actual));
  // A final profit of exactly 0 still takes the EXITO colour; PELIGRO starts below zero.
  etiquetas.at(QStringLiteral("ganancia"))
      ->setStyleSheet(QStringLiteral("QLabel { font-size: %1pt; background: transparent; font-weight: bold; "
                                     "color: %2; }")
                          .arg(PT_MEDIANA)
                          .arg(periodo.ganancia >= 0 ? EXITO : PELIGRO));

  std::vector<Fila> filas_mas, filas_menos;
  for (const auto& p : l.mas) filas_mas.push_back(fila_de_vendido(p));
  for (const auto& p : l.menos) filas_menos.push_back(fila_de_vendido(p));
  modelo_mas->poner(std::move(filas_mas));
  modelo_menos->poner(std::move(filas_menos));
  modelo_stock->poner(l.stock);
  // Set before reiniciar so that the pages requested from then on belong to the same period as the
  // figures just written.
  periodo_ventas_ = en_curso_;
  modelo_ventas->reiniciar();
  modelo_turnos->poner(l.turnos);
}

// Reads the balance anew instead of reusing the figures on screen, so the report can include sales
// made since the last reading. Reading and drawing share the try: if either throws, the message is
// shown and no preview opens.
void TabReportes::exportar_balance() {
  const auto [d, h] = rango();
  QImage imagen;
  try {
    const DatosReporteBalance datos = leer_datos_balance(db_, d, h, caja_inicial());
    imagen = generar_reporte_imagen(nombre_negocio(db_), periodo_texto(), datos,
                                    OpcionesReporte{.logo_path = logo_del_reporte(db_)});
  } catch (const std::runtime_error& e) {
    showerror(QStringLiteral("No se pudo armar el reporte"), mensaje_de(e), this);
    return;
  }
  mostrar_reporte(this, db_, imagen, QStringLiteral("reporte_%1.pdf").arg(sello_de_tiempo()));
}

void TabReportes::exportar_ventas() {
  const auto [d, h] = rango();
  // Despite its name this holds a document with pages, not a QImage, so the call below picks the
  // mostrar_reporte overload that can turn pages.
  std::shared_ptr<DocumentoReporte> imagen;
  try {
    // Las ventas se leen del almacén página por página: un año entero no se junta en memoria.
    imagen = generar_historial_ventas_imagen(nombre_negocio(db_), periodo_texto(),
                                             std::make_unique<VentasDelPeriodo>(db_, d, h),
                                             OpcionesReporte{.logo_path = logo_del_reporte(db_)});
  } catch (const std::runtime_error& e) {
    showerror(QStringLiteral("No se pudo armar el historial"), mensaje_de(e), this);
    return;
  }
  mostrar_reporte(this, db_, imagen, QStringLiteral("historial_ventas_%1.pdf").arg(sello_de_tiempo()));
}

namespace {

// A constant at namespace scope: its constructor runs at program start, with no call from this
// code, and that is how the page gets registered.
const RegistroDePagina registro{{
    .ident = QStringLiteral("reportes"),
    .etiqueta = QStringLiteral("📊 Reportes / Balance"),
    .grupo = QStringLiteral("administracion"),
    .orden = 20,
    .permiso = QStringLiteral("ver_reportes"),
    .ayuda = QStringLiteral("Cuánto entró, cuánto se ganó y en qué se fue: el balance del día o del periodo que se "
                            "pida."),
    .fabrica = [](const ContextoPagina& ctx) -> QWidget* {
      // No parent is passed, so whoever calls fabrica receives the page and has to place it in a
      // parent or delete it.
      return new TabReportes(ctx.db, ctx.empleado_getter, ctx.oscuro);
    },
}};

}  // namespace

}  // namespace bruvela
