/*
 * Turns a period's figures into one tall report image. The leer_ functions collect the figures
 * from the database, and generar_reporte_imagen adds up the height, asks for the canvas and draws
 * from top to bottom: letterhead, summary lines with the profit chart beside them when it fits,
 * then the product and cash sections. Measuring and drawing are separate passes that repeat the
 * same pixel steps, so a change of spacing in one has to be made in the other. The sections share
 * a running y that moves down as they draw. The chart first groups days into bars until they fit
 * its width.
 */
#include "reportes/reporte_balance.h"

#include <algorithm>
#include <cmath>

#include "nucleo/database.h"
#include "nucleo/numeros.h"
#include "reportes/paleta.h"

namespace bruvela {

using reporte::ajustar;
using reporte::avance;
using reporte::cortar;
using reporte::dinero;
using reporte::fuente;
using reporte::Lienzo;
using reporte::numero;

namespace {

const QColor GRIS_VACIO(0x88, 0x88, 0x88);
const QColor GRIS_RAYA(0xcc, 0xcc, 0xcc);
const QColor GRIS_CERO(0x55, 0x55, 0x55);

constexpr int ALTO_LINEA_BALANCE = 24;
// Used both by the drawing methods and by the height sum in generar_reporte_imagen, which keeps
// the two in step.
constexpr int ALTO_RENGLON = 22;
constexpr int LARGO_NOMBRE = 45;
constexpr int HUECO_BARRAS = 3;

// Tramos más largos que el mes, para historias de años que por mes no caben.
struct Tramo {
  // Length in days, that is, in entries of the daily series.
  int paso;
  const char* unidad;
};
// Must stay in ascending order: agrupar_serie takes the first stretch that fits, which is then the
// most detailed of these.
constexpr Tramo TRAMOS_LARGOS[] = {{60, "bimestre"}, {90, "trimestre"}, {180, "semestre"}, {365, "año"}};

// Adds up each run of `paso` consecutive entries into a bar dated by its first day. The last bar
// may cover fewer: 10 days with paso 7 give bars of 7 and 3 days. Runs are counted from the start
// of the series, not from calendar weeks or months. `paso` must be at least 1, since it is a
// divisor and the loop's step.
SerieAgrupada agrupar_de(const std::vector<GananciaDelDia>& serie, int paso, const QString& unidad) {
  SerieAgrupada r{{}, unidad, paso};
  const std::size_t p = static_cast<std::size_t>(paso);
  r.barras.reserve((serie.size() + p - 1) / p);
  for (std::size_t i = 0; i < serie.size(); i += p) {
    GananciaDelDia barra{serie[i].dia, 0, 0, 0, 0};
    for (std::size_t k = i; k < std::min(serie.size(), i + p); ++k) {
      barra.ingresos += serie[k].ingresos;
      barra.costos += serie[k].costos;
      barra.ganancia += serie[k].ganancia;
      barra.num_ventas += serie[k].num_ventas;
    }
    r.barras.push_back(barra);
  }
  return r;
}

// Division rounded up, so it foretells how many bars agrupar_de makes without building them: 100
// days by 30 are (100 + 29) / 30 = 4.
std::size_t barras_con_paso(std::size_t dias, int paso) {
  return (dias + static_cast<std::size_t>(paso) - 1) / static_cast<std::size_t>(paso);
}

// Compares with the exact literals agrupar_serie hands out; a unit renamed there and not here
// would start showing the year in its labels.
bool abarca_anios(const QString& unidad) { return unidad != "día" && unidad != "semana" && unidad != "mes"; }

QString nombre_con_variante(const Fila& f) {
  const QString nombre = f.texto(QStringLiteral("nombre_producto"));
  const auto desc =
      Database::formatear_variante_desc(f.texto_opt(QStringLiteral("tamano")), f.texto_opt(QStringLiteral("sabor")));
  return desc ? nombre + QStringLiteral(" (") + *desc + QStringLiteral(")") : nombre;
}

// Las secciones de abajo: título, encabezados y renglones de 22 pixeles.
class Secciones {
 public:
  Secciones(Lienzo& l, double x_izq, double x_der, double x_cant)
      : l_(l), x_izq_(x_izq), x_der_(x_der), x_cant_(x_cant) {}

  // Top of the next thing to draw. The caller sets it before the first section, and each method
  // leaves it below what it drew.
  double y = 0;

  void separar() {
    y += 10;
    l_.raya(x_izq_, x_der_, y, GRIS_RAYA);
    y += 10;
  }

  void titulo(const QString& t, const QColor& color = Qt::black) {
    l_.texto(x_izq_, y, t, f17b_, color);
    y += 26;
  }

  // Takes 26 for the title, 22 for the headings and 22 per row. An empty list still takes one row
  // for its notice, which is why the height sum counts at least one row per list.
  void productos(const QString& t, const std::vector<ProductoVendido>& filas, const QString& vacio) {
    titulo(t);
    l_.texto(x_izq_ + 10, y, QStringLiteral("Producto"), f14b_);
    l_.texto_der(QStringLiteral("Cant."), x_cant_, y, f14b_);
    l_.texto_der(QStringLiteral("Total"), x_der_, y, f14b_);
    y += ALTO_RENGLON;
    if (filas.empty()) {
      l_.texto(x_izq_ + 10, y, vacio, f14_, GRIS_VACIO);
      y += ALTO_RENGLON;
    }
    int puesto = 1;
    for (const ProductoVendido& p : filas) {
      const QString cantidad = numero(p.cantidad_total);
      // Each row is fitted from right to left: the total gets the space between the two right-hand
      // columns less 10 pixels, and the name gets what the quantity leaves. On a sheet 800 wide,
      // x_cant is 548 and x_der 770, so the total has 212 pixels.
      const QString total = ajustar(dinero(p.total_vendido), f14_, x_der_ - x_cant_ - 10);
      const double x_cantidad = x_cant_ - avance(cantidad, f14_);
      // Two cuts apply: first by characters (a name of 50 keeps 42 and "..."), then by pixels in
      // the next step, because 45 wide letters can still reach the quantity.
      const QString nombre = QStringLiteral("%1. %2").arg(puesto++).arg(cortar(p.nombre_producto, LARGO_NOMBRE));
      l_.texto(x_izq_ + 10, y, ajustar(nombre, f14_, x_cantidad - 10 - (x_izq_ + 10)), f14_);
      l_.texto_der(cantidad, x_cant_, y, f14_);
      l_.texto_der(total, x_der_, y, f14_);
      y += ALTO_RENGLON;
    }
  }

  void stock_bajo(const std::vector<Fila>& filas) {
    titulo(QStringLiteral("Alerta: stock bajo"));
    l_.texto(x_izq_ + 10, y, QStringLiteral("Producto"), f14b_);
    l_.texto_der(QStringLiteral("Stock"), x_der_, y, f14b_);
    y += ALTO_RENGLON;
    if (filas.empty()) {
      l_.texto(x_izq_ + 10, y, QStringLiteral("Sin productos con stock bajo."), f14_, GRIS_VACIO);
      y += ALTO_RENGLON;
    }
    for (const Fila& f : filas) {
      // La cifra del stock siempre se lee: es el nombre el que se acorta.
      const QString stock = numero(f.real(QStringLiteral("stock")));
      const double x_stock = x_der_ - avance(stock, f14_);
      l_.texto(x_izq_ + 10, y, ajustar(nombre_con_variante(f), f14_, x_stock - 10 - (x_izq_ + 10)), f14_);
      l_.texto_der(stock, x_der_, y, f14_);
      y += ALTO_RENGLON;
    }
  }

  // Has no notice for an empty list, unlike the other sections; generar_reporte_imagen calls it,
  // and reserves its height, when there are rows.
  void faltantes(const std::vector<Fila>& filas) {
    const QColor peligro(COLOR_PELIGRO);
    titulo(QStringLiteral("Faltantes de caja del periodo"), peligro);
    l_.texto(x_izq_ + 10, y, QStringLiteral("Cierre"), f14b_);
    l_.texto(x_cant_ - 120, y, QStringLiteral("Cajero"), f14b_);
    l_.texto_der(QStringLiteral("Faltó"), x_der_, y, f14b_);
    y += ALTO_RENGLON;
    for (const Fila& f : filas) {
      const QString cierre = f.texto(QStringLiteral("fecha_cierre"));
      // The sign goes before the "$" here, whereas dinero puts it after. The absolute value keeps
      // a stored -20 from printing two signs.
      const QString falto = QStringLiteral("-$") + formato_miles(std::abs(f.real(QStringLiteral("diferencia"))));
      const double x_falto = x_der_ - avance(falto, f14_);
      // The closing date starts at x_izq + 10 and is fitted to end 20 pixels before the cashier
      // column, at x_cant - 120.
      l_.texto(x_izq_ + 10, y,
               ajustar(cierre.isEmpty() ? QStringLiteral("—") : cierre, f14_, x_cant_ - 130 - x_izq_ - 20), f14_);
      l_.texto(x_cant_ - 120, y,
               ajustar(f.texto(QStringLiteral("empleado_usuario")), f14_, x_falto - 10 - (x_cant_ - 120)), f14_);
      l_.texto_der(falto, x_der_, y, f14_, peligro);
      y += ALTO_RENGLON;
    }
  }

 private:
  // Held by reference: the canvas must outlive this object, and nothing may be drawn through it
  // after terminar().
  Lienzo& l_;
  double x_izq_, x_der_, x_cant_;
  QFont f14_ = fuente(14);
  QFont f14b_ = fuente(14, true);
  QFont f17b_ = fuente(17, true);
};

}  // namespace

// ----- Gráfica -----

bool hay_algo_que_graficar(const std::vector<GananciaDelDia>& serie) {
  // Looks at each day and not at the sum: days of +50 and -50 count as something to draw, even if
  // grouping later joins them into a bar of zero.
  return std::any_of(serie.begin(), serie.end(), [](const GananciaDelDia& d) { return d.ganancia != 0; });
}

// Picks the stretch by the length of the series alone, up to MAX_BARRAS bars for days and weeks.
// Months have no upper limit here; the overload with max_barras handles what does not fit.
SerieAgrupada agrupar_serie(const std::vector<GananciaDelDia>& serie) {
  if (serie.size() <= static_cast<std::size_t>(MAX_BARRAS)) return agrupar_de(serie, 1, QStringLiteral("día"));
  if (serie.size() <= static_cast<std::size_t>(MAX_BARRAS) * 7) return agrupar_de(serie, 7, QStringLiteral("semana"));
  return agrupar_de(serie, 30, QStringLiteral("mes"));
}

// Starts from the usual grouping and lengthens the stretch when it gives more than `max_barras`. A
// limit of 0 means no limit, and also keeps the division below from dividing by zero.
SerieAgrupada agrupar_serie(const std::vector<GananciaDelDia>& serie, std::size_t max_barras) {
  SerieAgrupada r = agrupar_serie(serie);
  if (r.barras.size() <= max_barras || max_barras == 0) return r;
  for (const Tramo& t : TRAMOS_LARGOS)
    if (t.paso > r.paso && barras_con_paso(serie.size(), t.paso) <= max_barras)
      return agrupar_de(serie, t.paso, QString::fromUtf8(t.unidad));
  // Más años por barra hasta que quepan.
  const std::size_t anios = (barras_con_paso(serie.size(), 365) + max_barras - 1) / max_barras;
  // Reached when even one bar per year is too many, so `anios` is at least 2 and the plural holds.
  // With 8000 days and 10 bars: 22 yearly bars, (22 + 9) / 10 = 3 years per bar, which leaves 8
  // bars.
  return agrupar_de(serie, static_cast<int>(anios) * 365, QStringLiteral("%1 años").arg(anios));
}

// Expects year-month-day: "2024-03-05" becomes "05/03", or "05/03/24" for the long units. Text
// that does not split into three parts comes back unchanged.
QString rotulo_dia(const QString& dia, const QString& unidad) {
  const QStringList partes = dia.split(QLatin1Char('-'));
  if (partes.size() != 3) return dia;
  QString r = partes[2] + QLatin1Char('/') + partes[1];
  // En una historia de años el día y el mes solos no dicen de cuándo es la barra.
  if (abarca_anios(unidad)) r += QLatin1Char('/') + partes[0].right(2);
  return r;
}

// Short form for the narrow scale column: 12500 gives "$12.5k" and -340 gives "$-340", with the
// sign after the "$" as in dinero.
QString monto_corto(double valor) {
  const QString signo = valor < 0 ? QStringLiteral("-") : QString();
  const double a = std::abs(valor);
  if (a >= 1000) return QStringLiteral("$") + signo + formato_fijo(a / 1000, 1) + QStringLiteral("k");
  return QStringLiteral("$") + signo + formato_fijo(redondear_decimales(a, 0), 0);
}

// The chart goes to the right of the widest summary line, so `f` must be the font those lines are
// drawn with. With x_izq 30 and a widest line of 300, it starts at 30 + 10 + 300 + 30 = 370. An
// empty result means no chart, for lack of days or of width.
SitioGrafica sitio_para_la_grafica(const QStringList& lineas_resumen, const QFont& f, double x_izq, double x_der,
                                   const std::vector<GananciaDelDia>& serie) {
  if (serie.empty()) return {};
  double mas_ancha = 0;
  for (const QString& l : lineas_resumen) mas_ancha = std::max(mas_ancha, reporte::ancho(l, f));
  const double x = x_izq + 10 + mas_ancha + 30;
  if (x_der - x < ANCHO_MINIMO_GRAFICA) return {};
  // Uses the same test as dibujar_grafica_ganancias, so the reserved height matches what gets
  // drawn: the full chart or just the notice.
  return {x, hay_algo_que_graficar(serie) ? ALTO_GRAFICA : ALTO_AVISO_SIN_VENTAS};
}

// Returns the height taken: 0 if nothing was drawn, the notice's height if no day has profit or
// loss, otherwise `alto`.
int dibujar_grafica_ganancias(Lienzo& l, const std::vector<GananciaDelDia>& serie, double x, double y, double ancho,
                              double alto, const QFont& f, const QFont& f_titulo) {
  if (serie.empty() || ancho < ANCHO_MINIMO_GRAFICA) return 0;
  // The plot area leaves 62 pixels at the left for the scale amounts, 26 above for the title and
  // 18 below for the day labels.
  const double area_x = x + 62;
  const double area_y = y + 26;
  const double area_ancho = ancho - 62;
  const double area_alto = alto - 26 - 18;
  // La barra más angosta mide 2 y el hueco 3: con más barras de las que caben se alarga el tramo.
  const auto cabe = static_cast<std::size_t>(std::max(1.0, std::floor(area_ancho / (2 + HUECO_BARRAS))));
  // A chart 500 wide has an area of 438, and 438 / 5 allows 87 bars. `cabe` is at least 1 because
  // agrupar_serie reads 0 as no limit.
  const SerieAgrupada g = agrupar_serie(serie, cabe);
  l.texto(x, y, QStringLiteral("Ganancia por %1").arg(g.unidad), f_titulo);
  if (!hay_algo_que_graficar(serie)) {
    l.texto(x, y + 26, QStringLiteral("Sin ventas en el periodo."), f, QColor(GRIS_ROTULO));
    return ALTO_AVISO_SIN_VENTAS;
  }

  double mayor = g.barras.front().ganancia;
  double menor = mayor;
  for (const GananciaDelDia& b : g.barras) {
    mayor = std::max(mayor, b.ganancia);
    menor = std::min(menor, b.ganancia);
  }
  // Zero is always inside the scale, so bars grow from a visible base even when all are gains or
  // all are losses. If grouping cancels everything out, the range would be 0 and is taken as 1 to
  // avoid dividing by it.
  const double tope = mayor < 0 ? 0 : mayor;
  const double piso = menor >= 0 ? 0 : menor;
  const double rango = tope - piso == 0 ? 1 : tope - piso;
  // With a best bar of 300 and a worst of -100, the range is 400 and zero falls at 300 / 400 = 75
  // % of the way down the area.
  const double y_cero = area_y + area_alto * tope / rango;

  const QColor gris_rotulo(GRIS_ROTULO);
  // Scale lines at the bottom, middle and top; for that same range they read $-100, $100 and $300.
  for (double fraccion : {0.0, 0.5, 1.0}) {
    const double yy = area_y + area_alto * (1 - fraccion);
    l.pintor().fillRect(QRectF(area_x, yy, area_ancho, 1), QColor(GRIS_EJE));
    l.texto_der(monto_corto(piso + rango * fraccion), area_x - 6, yy - 7, f, gris_rotulo);
  }

  const double n = static_cast<double>(g.barras.size());
  // Shares the area out after taking one gap per bar: 438 pixels and 30 bars give (438 - 90) / 30
  // = 11.6, before the cap. When the cap applies, x0 centres the group in the space left over.
  const double ancho_barra = std::min<double>(ANCHO_MAX_BARRA, std::max(2.0, (area_ancho - HUECO_BARRAS * n) / n));
  const double paso = ancho_barra + HUECO_BARRAS;
  const double x0 = area_x + std::max(0.0, (area_ancho - paso * n) / 2);
  const QRectF area(area_x, area_y, area_ancho, area_alto);
  const QColor verde(VERDE_GANANCIA), rojo(ROJO_PERDIDA);
  for (std::size_t i = 0; i < g.barras.size(); ++i) {
    const double v = g.barras[i].ganancia;
    // A bar of zero is not painted but keeps its place, since positions come from the index.
    if (v == 0) continue;
    double largo = std::abs(v) / rango * area_alto;
    // A tiny gain or loss still shows as one pixel; the intersection with the area below trims
    // that pixel if it would stick out.
    if (largo < 1) largo = 1;
    const double bx = x0 + static_cast<double>(i) * paso;
    const QRectF barra =
        v > 0 ? QRectF(bx, y_cero - largo, ancho_barra, largo) : QRectF(bx, y_cero, ancho_barra, largo);
    l.pintor().fillRect(barra.intersected(area), v > 0 ? verde : rojo);
  }
  // Painted after the bars so that they do not cover the zero line.
  l.pintor().fillRect(QRectF(area_x, y_cero, area_ancho, 1), GRIS_CERO);

  // Rótulos: el primero y el último siempre; los de en medio solo si no chocan (por la mitad de su tinta).
  // El primero y el último no pasan de las orillas del área: a la izquierda está el $0 de la escala y a la
  // derecha el margen de la hoja.
  const double y_rotulo = area_y + area_alto + 4;
  auto centro = [&](std::size_t i) { return x0 + static_cast<double>(i) * paso + ancho_barra / 2; };
  auto rotulo = [&](std::size_t i) { return rotulo_dia(g.barras[i].dia, g.unidad); };
  // Moves a label's centre inwards until its whole advance fits inside the area.
  auto dentro = [&](double c, const QString& t) {
    const double medio = reporte::avance(t, f) / 2;
    return std::max(area_x + medio, std::min(c, area_x + area_ancho - medio));
  };
  const QString primero = rotulo(0);
  const double centro_primero = dentro(centro(0), primero);
  l.texto_centro(primero, centro_primero, y_rotulo, f, gris_rotulo);
  double derecha_previa = centro_primero + reporte::ancho(primero, f) / 2;
  double izquierda_ultimo = area_x + area_ancho + AIRE_ROTULO;
  // The series is not empty at this point, so there is at least one bar and the subtraction cannot
  // wrap around. With a single bar, the last label and the loop are skipped.
  const std::size_t ultimo = g.barras.size() - 1;
  if (ultimo > 0) {
    const QString t = rotulo(ultimo);
    const double c = dentro(centro(ultimo), t);
    l.texto_centro(t, c, y_rotulo, f, gris_rotulo);
    izquierda_ultimo = c - reporte::ancho(t, f) / 2;
  }
  for (std::size_t i = 1; i < ultimo; ++i) {
    const QString t = rotulo(i);
    const double medio = reporte::ancho(t, f) / 2;
    // Goes from left to right, and each label drawn moves the limit for the next. If the previous
    // one ends at 100 and this one is 30 wide, its centre must be at 115 + AIRE_ROTULO or beyond.
    if (centro(i) - medio >= derecha_previa + AIRE_ROTULO && centro(i) + medio <= izquierda_ultimo - AIRE_ROTULO) {
      l.texto_centro(t, centro(i), y_rotulo, f, gris_rotulo);
      derecha_previa = centro(i) + medio;
    }
  }
  return static_cast<int>(alto);
}

// ----- Reporte -----

QStringList lineas_balance(const ResumenBalance& r) {
  const ResumenPeriodo& p = r.periodo;
  // Gives 6 lines at least and 15 with the shortages and the three optional blocks. Their number
  // sets the height of the summary, and the widest one sets where the chart starts.
  QStringList l;
  l << QStringLiteral("Ingresos: ") + dinero(p.ingresos) << QStringLiteral("Costos: ") + dinero(p.costos);
  if (p.faltantes_monto != 0)
    l << QStringLiteral("Faltantes de caja: -%1 (%2 corte%3 sin cuadrar)")
             .arg(dinero(p.faltantes_monto))
             .arg(p.faltantes_num)
             .arg(p.faltantes_num == 1 ? QString() : QStringLiteral("s"));
  l << QStringLiteral("Ganancia: ") + dinero(p.ganancia) << QStringLiteral("No. de ventas: %1").arg(p.num_ventas)
    << QStringLiteral("Valor inventario (costo): ") + dinero(r.valor_inventario)
    << QStringLiteral("Caja inicial: ") + dinero(r.caja_inicial);
  // An absent block leaves out its lines entirely, while one that is present prints its zeros.
  if (const auto& a = r.abonos)
    l << QStringLiteral("Órdenes de lavado: %1 (%2)")
             .arg(a->num_ventas_abono_apartado)
             .arg(dinero(a->monto_ventas_abono_apartado))
      << QStringLiteral("Abonos cobrados en el periodo: ") + dinero(a->abonos_cobrados_periodo)
      << QStringLiteral("Saldo pendiente (esas ventas): ") + dinero(a->saldo_pendiente_actual);
  if (const auto& m = r.movimientos)
    l << QStringLiteral("Entradas de inventario: %1 (%2 unidades)")
             .arg(m->entradas_num)
             .arg(numero(m->entradas_cantidad))
      << QStringLiteral("Salidas de inventario: %1 (%2 unidades)").arg(m->salidas_num).arg(numero(m->salidas_cantidad))
      << QStringLiteral("Servicios realizados: %1 (%2)").arg(m->servicios_num).arg(dinero(m->servicios_total));
  if (const auto& c = r.caja)
    l << QStringLiteral("Entradas de caja: ") + dinero(c->caja_entradas)
      << QStringLiteral("Salidas de caja: ") + dinero(c->caja_salidas);
  return l;
}

QImage generar_reporte_imagen(const QString& nombre_farmacia, const QString& periodo_texto,
                              const DatosReporteBalance& d, const OpcionesReporte& op) {
  const int ancho = op.ancho_px.value_or(ANCHO_REPORTE_BALANCE);
  const double x_izq = MARGEN_REPORTE;
  const double x_der = ancho - MARGEN_REPORTE;
  const double x_cant = x_izq + (x_der - x_izq) * 0.7;
  const QFont f14 = fuente(14);
  const QFont f14b = fuente(14, true);

  const QStringList lineas = lineas_balance(d.resumen);
  const SitioGrafica sitio = sitio_para_la_grafica(lineas, f14, x_izq, x_der, d.ganancia_diaria);
  // Lines and chart share this strip side by side, so the taller of the two sets its height.
  const long long bloque = std::max<long long>(ALTO_LINEA_BALANCE * lineas.size(), sitio.alto);
  auto renglones = [](std::size_t n) { return ALTO_RENGLON * std::max<long long>(1, static_cast<long long>(n)); };
  // Mirrors the drawing below term by term: 26 per title, 22 for headings, 20 per separar(). With
  // 6 lines, no chart and empty lists it is 154 + 190 + 90 + 90 + 70 + 30 = 624. Too much is
  // harmless because terminar() cuts the blank bottom; too little would lose the last rows.
  long long alto = 30 + 124 + (26 + bloque + 20) + (26 + 22 + renglones(d.top_vendidos.size()) + 20) +
                   (26 + 22 + renglones(d.menos_vendidos.size()) + 20) + (26 + 22 + renglones(d.stock_bajo.size()));
  if (!d.faltantes_caja.empty()) alto += 46 + 22 + ALTO_RENGLON * static_cast<long long>(d.faltantes_caja.size());
  alto += 30;

  Lienzo l(ancho, alto, op.textos);
  reporte::dibujar_membrete(l, {nombre_farmacia, QStringLiteral("Reporte de Ventas y Balance"), periodo_texto,
                                QStringLiteral("Generado el ") + sello_reporte(op.generado), op.logo_path});
  Secciones s(l, x_izq, x_der, x_cant);
  // The same 30 + 124 that opens the height sum, 16 pixels below the letterhead's line.
  s.y = 154;
  s.titulo(QStringLiteral("Balance del periodo"));
  // Does not move s.y, because the chart has to start at the same height as the first line.
  for (int i = 0; i < lineas.size(); ++i) l.texto(x_izq + 10, s.y + ALTO_LINEA_BALANCE * i, lineas[i], f14);
  if (sitio.x) dibujar_grafica_ganancias(l, d.ganancia_diaria, *sitio.x, s.y, x_der - *sitio.x, sitio.alto, f14, f14b);
  s.y += static_cast<double>(bloque);

  s.separar();
  s.productos(QStringLiteral("Top 10 productos más vendidos"), d.top_vendidos,
              QStringLiteral("Sin ventas registradas en este periodo."));
  s.separar();
  s.productos(QStringLiteral("Top 10 que casi no se venden"), d.menos_vendidos,
              QStringLiteral("No hay productos activos para mostrar."));
  s.separar();
  s.stock_bajo(d.stock_bajo);
  if (!d.faltantes_caja.empty()) {
    s.separar();
    s.faltantes(d.faltantes_caja);
  }
  return l.terminar();
}

// ----- Datos del almacén -----

namespace {

// Copies what it needs from `b` and leaves it intact, so leer_datos_balance can move the lists out
// afterwards. The inventory value is asked for separately, without the period's dates.
ResumenBalance resumen_de(const BalancePeriodo& b, Database& db, double caja_inicial) {
  ResumenBalance r;
  r.periodo = b.resumen;
  r.valor_inventario = db.valor_inventario().costo;
  r.caja_inicial = caja_inicial;
  r.abonos = b.abonos;
  r.movimientos = b.movimientos;
  r.caja = b.caja;
  return r;
}

}  // namespace

// For whoever needs the figures without the image; it drops the product lists and the daily
// series.
ResumenBalance leer_resumen_balance(Database& db, const std::optional<QString>& desde,
                                    const std::optional<QString>& hasta, double caja_inicial) {
  return resumen_de(db.balance_periodo(desde, hasta, 0), db, caja_inicial);
}

DatosReporteBalance leer_datos_balance(Database& db, const std::optional<QString>& desde,
                                       const std::optional<QString>& hasta, double caja_inicial) {
  // Las cifras de las ventas en un solo recorrido del periodo, no en uno por cifra.
  BalancePeriodo b = db.balance_periodo(desde, hasta, 10);
  DatosReporteBalance d;
  // Must come before the moves below, which empty parts of `b`; each move takes a list that is not
  // read again.
  d.resumen = resumen_de(b, db, caja_inicial);
  d.top_vendidos = std::move(b.mas_vendidos);
  d.stock_bajo = db.productos_stock_bajo();
  d.menos_vendidos = std::move(b.menos_vendidos);
  d.faltantes_caja = db.listar_faltantes_caja(desde, hasta);
  d.ganancia_diaria = std::move(b.ganancia_por_dia);
  return d;
}

}  // namespace bruvela
