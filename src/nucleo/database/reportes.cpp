// Cifras de los reportes y del balance: solo lectura.

#include <QDate>
#include <algorithm>
#include <map>
#include <string>
#include <unordered_map>

#include "nucleo/database.h"
#include "nucleo/database/comun.h"

namespace bruvela {

namespace {

double real0(const Fila& f, const char* c) { return f.real(QString::fromLatin1(c)); }

// Lo que el resumen del periodo descuenta a las ventas: devoluciones y faltantes de caja. Los
// ingresos y costos de las ventas se suman antes; aquí se restan y se calculan las ganancias.
void descontar_devoluciones_y_faltantes(Conexion& c, const std::optional<QString>& fecha_inicio,
                                        const std::optional<QString>& fecha_fin, double total_ventas,
                                        double costo_ventas, ResumenPeriodo& r) {
  // Lo devuelto cuenta como salió: el dinero que dejó el cajón y, aparte, lo que se quitó del saldo
  // de una orden en lugar de reembolsarlo. Las dos cosas bajan el ingreso.
  const FiltroPeriodo pd = filtro_periodo("d.fecha", fecha_inicio, fecha_fin);
  Fila devoluciones = *c.consultar_uno(
      "SELECT COALESCE(SUM(d.monto_total), 0) AS monto, COALESCE(SUM(d.saldo_descontado), 0) AS saldo "
      "FROM devoluciones d WHERE 1 = 1" +
          pd.sql,
      pd.valores);
  // Cada renglón devuelto cuenta una sola vez. Su costo es el costo unitario de la mercancía
  // vendida de esa variante en esa venta (promedio por cantidad si la venta la trae en varios
  // renglones); un renglón sin variante no regresa mercancía y no descuenta costo. El "+" hace
  // que los renglones se busquen por venta (unos cuantos) y no por variante (miles).
  Valor costo_devuelto = c.escalar(
      "SELECT COALESCE(SUM(dd.cantidad * COALESCE(("
      "  SELECT SUM(vd.cantidad * vd.costo_unitario) / SUM(vd.cantidad) FROM venta_detalle vd "
      "  WHERE vd.venta_id = d.venta_id AND +vd.variante_id = dd.variante_id), 0)), 0) "
      "FROM devoluciones d JOIN devolucion_detalle dd ON dd.devolucion_id = d.id WHERE 1 = 1" +
          pd.sql,
      pd.valores);

  // Solo faltantes: un sobrante es un error de conteo, no un ingreso.
  const FiltroPeriodo pt = filtro_periodo("t.fecha_cierre", fecha_inicio, fecha_fin);
  Fila faltantes = *c.consultar_uno(
      "SELECT COALESCE(SUM(-t.diferencia), 0) AS monto, COUNT(*) AS n FROM turnos_caja t "
      "WHERE t.fecha_cierre IS NOT NULL AND t.diferencia < ?" +
          pt.sql,
      unir({-TOLERANCIA_MONTO}, pt.valores));

  r.devoluciones_monto = real0(devoluciones, "monto");
  r.devoluciones_saldo = real0(devoluciones, "saldo");
  r.ingresos = total_ventas - r.devoluciones_monto - r.devoluciones_saldo;
  r.costos = costo_ventas - costo_devuelto.real();
  r.ganancia_operativa = r.ingresos - r.costos;
  r.faltantes_monto = real0(faltantes, "monto");
  r.faltantes_num = faltantes.entero(QStringLiteral("n"));
  r.ganancia = r.ganancia_operativa - r.faltantes_monto;
}

// La serie por día a partir de los días con ventas (en orden de su texto): un elemento por día del
// periodo, los días sin ventas en cero para que la gráfica muestre el hueco.
std::vector<GananciaDelDia> rellenar_dias(std::vector<GananciaDelDia> agrupados,
                                          const std::optional<QString>& fecha_inicio,
                                          const std::optional<QString>& fecha_fin) {
  std::optional<QString> primero = Database::solo_fecha(fecha_inicio);
  std::optional<QString> ultimo = Database::solo_fecha(fecha_fin);
  if (!primero && !agrupados.empty()) primero = agrupados.front().dia;
  if (!ultimo && !agrupados.empty()) ultimo = agrupados.back().dia;
  if (!primero || !ultimo) return {};
  const QDate desde = QDate::fromString(*primero, QStringLiteral("yyyy-MM-dd"));
  const QDate hasta = QDate::fromString(*ultimo, QStringLiteral("yyyy-MM-dd"));
  if (!desde.isValid() || !hasta.isValid()) return agrupados;

  std::vector<GananciaDelDia> dias;
  std::size_t k = 0;
  for (QDate d = desde; d <= hasta; d = d.addDays(1)) {
    GananciaDelDia g;
    g.dia = texto_fecha(d);
    while (k < agrupados.size() && agrupados[k].dia < g.dia) ++k;
    if (k < agrupados.size() && agrupados[k].dia == g.dia) g = agrupados[k];
    dias.push_back(std::move(g));
  }
  return dias;
}

// Lo cobrado en el periodo por abonos posteriores a la orden, cada uno en su fecha.
double abonos_del_periodo(Conexion& c, const std::optional<QString>& fecha_inicio,
                          const std::optional<QString>& fecha_fin) {
  const FiltroPeriodo pa = filtro_periodo("a.fecha", fecha_inicio, fecha_fin);
  return c.escalar("SELECT COALESCE(SUM(a.monto), 0) FROM abonos a WHERE 1 = 1" + pa.sql, pa.valores).real();
}

// Entradas y salidas de inventario del periodo (los servicios vendidos se cuentan aparte).
void movimientos_de_inventario(Conexion& c, const std::optional<QString>& fecha_inicio,
                               const std::optional<QString>& fecha_fin, ResumenMovimientosServicios& r) {
  const FiltroPeriodo pm = filtro_periodo("m.fecha", fecha_inicio, fecha_fin);
  for (const Fila& f : c.consultar("SELECT m.tipo AS tipo, COUNT(*) AS n, COALESCE(SUM(m.cantidad), 0) AS cantidad "
                                   "FROM movimientos_inventario m WHERE m.tipo IN ('ENTRADA', 'SALIDA')" +
                                       pm.sql + " GROUP BY m.tipo",
                                   pm.valores)) {
    if (f.texto(QStringLiteral("tipo")) == QLatin1String("ENTRADA")) {
      r.entradas_num = f.entero(QStringLiteral("n"));
      r.entradas_cantidad = real0(f, "cantidad");
    } else {
      r.salidas_num = f.entero(QStringLiteral("n"));
      r.salidas_cantidad = real0(f, "cantidad");
    }
  }
}

}  // namespace

Json ResumenPeriodo::a_json() const {
  return Json{{"ingresos", ingresos},
              {"costos", costos},
              {"ganancia_operativa", ganancia_operativa},
              {"ganancia", ganancia},
              {"num_ventas", num_ventas},
              {"devoluciones_monto", devoluciones_monto},
              {"devoluciones_saldo", devoluciones_saldo},
              {"faltantes_monto", faltantes_monto},
              {"faltantes_num", faltantes_num}};
}

Json GananciaDelDia::a_json() const {
  return Json{{"dia", dia.toStdString()},
              {"ingresos", ingresos},
              {"costos", costos},
              {"ganancia", ganancia},
              {"num_ventas", num_ventas}};
}

Json ResumenAbonosPeriodo::a_json() const {
  return Json{{"num_ventas_abono_apartado", num_ventas_abono_apartado},
              {"monto_ventas_abono_apartado", monto_ventas_abono_apartado},
              {"saldo_pendiente_actual", saldo_pendiente_actual},
              {"abonos_cobrados_periodo", abonos_cobrados_periodo}};
}

Json ResumenMovimientosServicios::a_json() const {
  return Json{{"entradas_num", entradas_num},   {"entradas_cantidad", entradas_cantidad},
              {"salidas_num", salidas_num},     {"salidas_cantidad", salidas_cantidad},
              {"servicios_num", servicios_num}, {"servicios_total", servicios_total}};
}

Json ResumenCajaServicios::a_json() const {
  return Json{{"caja_entradas", caja_entradas}, {"caja_salidas", caja_salidas}};
}

Json ValorInventario::a_json() const { return Json{{"costo", costo}, {"venta", venta}}; }

Json ProductoVendido::a_json() const {
  return Json{{"nombre_producto", nombre_producto.toStdString()},
              {"cantidad_total", cantidad_total},
              {"total_vendido", total_vendido}};
}

Json ServicioVendido::a_json() const {
  return Json{{"servicio_id", servicio_id},
              {"nombre", nombre.toStdString()},
              {"unidad", unidad.toStdString()},
              {"cantidad_total", cantidad_total},
              {"total_vendido", total_vendido}};
}

std::optional<QString> Database::solo_fecha(const std::optional<QString>& valor) {
  if (!valor || valor->trimmed().isEmpty()) return std::nullopt;
  return valor->trimmed().left(10);
}

ResumenPeriodo Database::resumen_periodo(const std::optional<QString>& fecha_inicio,
                                         const std::optional<QString>& fecha_fin) {
  LecturaConsistente lectura(*conn_);
  ResumenPeriodo r;
  const FiltroPeriodo pv = filtro_periodo("v.fecha", fecha_inicio, fecha_fin);
  Fila ventas = *conn_->consultar_uno(
      "SELECT COALESCE(SUM(v.total), 0) AS total, COALESCE(SUM(v.costo_total), 0) AS costo, COUNT(*) AS n "
      "FROM ventas v WHERE 1 = 1" +
          pv.sql,
      pv.valores);

  r.num_ventas = ventas.entero(QStringLiteral("n"));
  descontar_devoluciones_y_faltantes(*conn_, fecha_inicio, fecha_fin, real0(ventas, "total"), real0(ventas, "costo"),
                                     r);
  return r;
}

std::vector<GananciaDelDia> Database::ganancia_por_dia(const std::optional<QString>& fecha_inicio,
                                                       const std::optional<QString>& fecha_fin) {
  const FiltroPeriodo p = filtro_periodo("v.fecha", fecha_inicio, fecha_fin);
  std::vector<GananciaDelDia> agrupados;
  for (const Fila& f :
       conn_->consultar("SELECT date(v.fecha) AS dia, COALESCE(SUM(v.total), 0) AS ingresos, "
                        "COALESCE(SUM(v.costo_total), 0) AS costos, COUNT(*) AS n FROM ventas v WHERE 1 = 1" +
                            p.sql + " GROUP BY date(v.fecha) ORDER BY dia",
                        p.valores)) {
    GananciaDelDia g;
    g.dia = f.texto(QStringLiteral("dia"));
    g.ingresos = real0(f, "ingresos");
    g.costos = real0(f, "costos");
    g.ganancia = g.ingresos - g.costos;
    g.num_ventas = f.entero(QStringLiteral("n"));
    agrupados.push_back(std::move(g));
  }

  return rellenar_dias(std::move(agrupados), fecha_inicio, fecha_fin);
}

ResumenAbonosPeriodo Database::resumen_abonos_periodo(const std::optional<QString>& fecha_inicio,
                                                      const std::optional<QString>& fecha_fin) {
  LecturaConsistente lectura(*conn_);
  ResumenAbonosPeriodo r;
  // El primer pago de una orden es lo que ya no debe menos sus abonos posteriores y menos lo que
  // una devolución le quitó del saldo (eso no se pagó); cuenta en la fecha de la orden. Cada abono
  // posterior cuenta en su propia fecha.
  const FiltroPeriodo pv = filtro_periodo("v.fecha", fecha_inicio, fecha_fin);
  Fila ordenes = *conn_->consultar_uno(
      "SELECT COUNT(*) AS n, COALESCE(SUM(v.total), 0) AS monto, COALESCE(SUM(v.saldo_pendiente), 0) AS saldo, "
      "COALESCE(SUM(v.total - v.saldo_pendiente - "
      "  COALESCE((SELECT SUM(a.monto) FROM abonos a WHERE a.venta_id = v.id), 0) - "
      "  COALESCE((SELECT SUM(d.saldo_descontado) FROM devoluciones d WHERE d.venta_id = v.id), 0)), 0) AS primeros "
      "FROM ventas v WHERE v.metodo_pago = ?" +
          pv.sql,
      unir({METODO_PEDIDO}, pv.valores));
  r.num_ventas_abono_apartado = ordenes.entero(QStringLiteral("n"));
  r.monto_ventas_abono_apartado = real0(ordenes, "monto");
  r.saldo_pendiente_actual = real0(ordenes, "saldo");
  r.abonos_cobrados_periodo = real0(ordenes, "primeros") + abonos_del_periodo(*conn_, fecha_inicio, fecha_fin);
  return r;
}

ResumenMovimientosServicios Database::resumen_movimientos_servicios_periodo(const std::optional<QString>& fecha_inicio,
                                                                            const std::optional<QString>& fecha_fin) {
  LecturaConsistente lectura(*conn_);
  ResumenMovimientosServicios r;
  movimientos_de_inventario(*conn_, fecha_inicio, fecha_fin, r);
  // CROSS JOIN fija el orden: primero las ventas del periodo por su índice de fecha, luego sus
  // renglones. El "+" impide que SQLite recorra en su lugar todos los renglones sin variante.
  const FiltroPeriodo pv = filtro_periodo("v.fecha", fecha_inicio, fecha_fin);
  Fila s = *conn_->consultar_uno(
      "SELECT COUNT(*) AS n, COALESCE(SUM(vd.subtotal), 0) AS total "
      "FROM ventas v CROSS JOIN venta_detalle vd ON vd.venta_id = v.id "
      "WHERE +vd.variante_id IS NULL" +
          pv.sql,
      pv.valores);
  r.servicios_num = s.entero(QStringLiteral("n"));
  r.servicios_total = real0(s, "total");
  return r;
}

ResumenCajaServicios Database::resumen_caja_servicios_periodo(const std::optional<QString>& fecha_inicio,
                                                              const std::optional<QString>& fecha_fin) {
  const FiltroPeriodo p = filtro_periodo("m.fecha", fecha_inicio, fecha_fin);
  Fila f = *conn_->consultar_uno(
      "SELECT COALESCE(SUM(CASE WHEN m.tipo = 'ENTRADA' THEN m.monto END), 0) AS entradas, "
      "COALESCE(SUM(CASE WHEN m.tipo = 'SALIDA' THEN m.monto END), 0) AS salidas "
      "FROM movimientos_caja m WHERE 1 = 1" +
          p.sql,
      p.valores);
  ResumenCajaServicios r;
  r.caja_entradas = real0(f, "entradas");
  r.caja_salidas = real0(f, "salidas");
  return r;
}

std::vector<ProductoVendido> Database::productos_mas_vendidos(const std::optional<QString>& fecha_inicio,
                                                              const std::optional<QString>& fecha_fin, int limite) {
  // Agrupa por el nombre copiado en el renglón: variantes del mismo producto se suman, y un
  // producto que cambió de nombre aparece con cada nombre con el que se vendió.
  const FiltroPeriodo p = filtro_periodo("v.fecha", fecha_inicio, fecha_fin);
  std::vector<ProductoVendido> r;
  for (const Fila& f :
       conn_->consultar("SELECT vd.nombre_producto AS nombre_producto, SUM(vd.cantidad) AS cantidad_total, "
                        "SUM(vd.subtotal) AS total_vendido "
                        "FROM ventas v CROSS JOIN venta_detalle vd ON vd.venta_id = v.id "
                        "WHERE +vd.variante_id IS NOT NULL" +
                            p.sql +
                            " GROUP BY vd.nombre_producto "
                            "ORDER BY cantidad_total DESC, vd.nombre_producto COLLATE NOCASE LIMIT ?",
                        unir(p.valores, {limite}))) {
    r.push_back({f.texto(QStringLiteral("nombre_producto")), real0(f, "cantidad_total"), real0(f, "total_vendido")});
  }
  return r;
}

std::vector<ProductoVendido> Database::productos_menos_vendidos(const std::optional<QString>& fecha_inicio,
                                                                const std::optional<QString>& fecha_fin, int limite) {
  // Existe para mostrar lo que no se vende: todo producto activo aparece, con cero si no hubo ventas.
  const FiltroPeriodo p = filtro_periodo("v.fecha", fecha_inicio, fecha_fin);
  std::vector<ProductoVendido> r;
  for (const Fila& f : conn_->consultar(
           "SELECT p.nombre AS nombre_producto, COALESCE(s.cantidad, 0) AS cantidad_total, "
           "COALESCE(s.total, 0) AS total_vendido FROM productos p LEFT JOIN ("
           "  SELECT va.producto_id AS producto_id, SUM(vd.cantidad) AS cantidad, SUM(vd.subtotal) AS total "
           "  FROM ventas v CROSS JOIN venta_detalle vd ON vd.venta_id = v.id "
           "  JOIN variantes va ON va.id = vd.variante_id WHERE 1 = 1" +
               p.sql +
               "  GROUP BY va.producto_id) s ON s.producto_id = p.id "
               "WHERE p.activo = 1 ORDER BY cantidad_total ASC, p.nombre COLLATE NOCASE LIMIT ?",
           unir(p.valores, {limite}))) {
    r.push_back({f.texto(QStringLiteral("nombre_producto")), real0(f, "cantidad_total"), real0(f, "total_vendido")});
  }
  return r;
}

ValorInventario Database::valor_inventario() {
  // Una variante que no cuenta stock no tiene existencias que valer.
  Fila f = *conn_->consultar_uno(
      "SELECT COALESCE(SUM(va.stock * COALESCE(va.precio_costo, p.precio_costo)), 0) AS costo, "
      "COALESCE(SUM(va.stock * COALESCE(va.precio_venta, p.precio_venta)), 0) AS venta "
      "FROM variantes va JOIN productos p ON p.id = va.producto_id "
      "WHERE va.activo = 1 AND p.activo = 1 AND va.controla_stock = 1");
  return {real0(f, "costo"), real0(f, "venta")};
}

std::vector<ServicioVendido> Database::servicios_mas_vendidos(const std::optional<QString>& fecha_inicio,
                                                              const std::optional<QString>& fecha_fin, int limite) {
  const FiltroPeriodo p = filtro_periodo("v.fecha", fecha_inicio, fecha_fin);
  std::vector<ServicioVendido> r;
  for (const Fila& f :
       conn_->consultar("SELECT vd.servicio_id AS servicio_id, s.nombre AS nombre, s.unidad AS unidad, "
                        "SUM(vd.cantidad) AS cantidad_total, SUM(vd.subtotal) AS total_vendido "
                        "FROM ventas v CROSS JOIN venta_detalle vd ON vd.venta_id = v.id "
                        "LEFT JOIN servicios s ON s.id = vd.servicio_id "
                        "WHERE +vd.servicio_id IS NOT NULL" +
                            p.sql + " GROUP BY vd.servicio_id ORDER BY total_vendido DESC, vd.servicio_id LIMIT ?",
                        unir(p.valores, {limite}))) {
    r.push_back({f.entero(QStringLiteral("servicio_id")), f.texto(QStringLiteral("nombre")),
                 f.texto(QStringLiteral("unidad")), real0(f, "cantidad_total"), real0(f, "total_vendido")});
  }
  return r;
}

namespace {

// El orden de COLLATE NOCASE de SQLite: byte por byte, con solo las letras ASCII sin mayúsculas.
int comparar_sin_mayusculas(std::string_view a, std::string_view b) {
  const std::size_t n = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < n; ++i) {
    auto x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
    if (x >= 'A' && x <= 'Z') x = static_cast<unsigned char>(x + 32);
    if (y >= 'A' && y <= 'Z') y = static_cast<unsigned char>(y + 32);
    if (x != y) return x < y ? -1 : 1;
  }
  return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

// Una suma como la de SUM(): los mismos sumandos en el mismo orden dan el mismo resultado.
struct Suma {
  double cantidad = 0;
  double total = 0;
};

// Los primeros `limite` (todos si es negativo, como LIMIT -1).
template <typename T, typename Menor>
void tomar_primeros(std::vector<T>& v, int limite, Menor menor) {
  const std::size_t n = limite < 0 ? v.size() : std::min(v.size(), static_cast<std::size_t>(limite));
  std::partial_sort(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(n), v.end(), menor);
  v.resize(n);
}

QString de_utf8(std::string_view t) { return QString::fromUtf8(t.data(), static_cast<qsizetype>(t.size())); }

struct HashTexto {
  using is_transparent = void;
  std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};

// Lo que SUM(columna) da por venta, para las ventas de ids entre `desde` y `hasta` (los renglones de
// cada venta en el orden del índice por venta, como la subconsulta de cada orden).
std::unordered_map<std::int64_t, double> sumas_por_venta(Conexion& c, const char* tabla, const char* columna,
                                                         std::int64_t desde, std::int64_t hasta) {
  std::unordered_map<std::int64_t, double> sumas;
  Sentencia s = c.preparar(std::string("SELECT venta_id, ") + columna + " FROM " + tabla +
                           " WHERE venta_id BETWEEN ? AND ? AND " + columna + " IS NOT NULL ORDER BY venta_id, id");
  s.enlazar_todos({desde, hasta});
  while (s.paso()) sumas[s.entero(0)] += s.real(1);
  s.reiniciar();
  return sumas;
}

// El día que date() de SQLite da a un momento guardado. La forma que escribe el programa se lee aquí
// sin llamar a SQLite; lo demás (otra forma, un día que no existe, un texto roto) lo resuelve SQLite,
// que vacía lo que no entiende.
class DiaDeMomento {
 public:
  explicit DiaDeMomento(Conexion& c) : fecha_(c.preparar("SELECT date(?)")) {}

  void operator()(std::string_view momento, std::string& dia) {
    if (es_de_la_forma_del_programa(momento)) {
      dia.assign(momento.substr(0, 10));
      return;
    }
    fecha_.reiniciar();
    fecha_.enlazar_todos({de_utf8(momento)});
    fecha_.paso();
    dia.assign(fecha_.texto_utf8(0));
    fecha_.reiniciar();
  }

 private:
  // "aaaa-mm-dd", "aaaa-mm-dd hh:mm" o "aaaa-mm-dd hh:mm:ss" con un día y una hora que existen.
  static bool es_de_la_forma_del_programa(std::string_view m) {
    if (m.size() != 10 && m.size() != 16 && m.size() != 19) return false;
    auto num = [&](std::size_t i, std::size_t n, int& v) {
      v = 0;
      for (std::size_t k = i; k < i + n; ++k) {
        if (m[k] < '0' || m[k] > '9') return false;
        v = v * 10 + (m[k] - '0');
      }
      return true;
    };
    int a, mes, d;
    if (!num(0, 4, a) || m[4] != '-' || !num(5, 2, mes) || m[7] != '-' || !num(8, 2, d)) return false;
    if (mes < 1 || mes > 12 || d < 1) return false;
    static constexpr int DIAS[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool bisiesto = (a % 4 == 0 && a % 100 != 0) || a % 400 == 0;
    if (d > DIAS[mes - 1] + (mes == 2 && bisiesto ? 1 : 0)) return false;
    if (m.size() == 10) return true;
    int h, mi, se = 0;
    if (m[10] != ' ' || !num(11, 2, h) || m[13] != ':' || !num(14, 2, mi) || h > 23 || mi > 59) return false;
    if (m.size() == 16) return true;
    return m[16] == ':' && num(17, 2, se) && se <= 59;
  }

  Sentencia fecha_;
};

}  // namespace

BalancePeriodo Database::balance_periodo(const std::optional<QString>& fecha_inicio,
                                         const std::optional<QString>& fecha_fin, int limite) {
  LecturaConsistente lectura(*conn_);
  BalancePeriodo b;
  const FiltroPeriodo pv = filtro_periodo("v.fecha", fecha_inicio, fecha_fin);

  // Un solo recorrido de las ventas del periodo con sus renglones al lado: el resumen, la serie por
  // día, las órdenes de lavado, los servicios vendidos y las tres listas. Las filas llegan en el
  // orden de los índices de cada consulta suelta (ventas por fecha, renglones por venta), así que
  // cada suma toma sus sumandos en el mismo orden y da lo mismo.
  // Las listas (con límite cero no hay) agrupan los renglones por el nombre copiado en el renglón y
  // por el producto de la variante; una variante que ya no existe no tiene producto. Cada variante
  // guarda la suma de su producto y el último nombre con que se vendió: un renglón encuentra las dos
  // por el id de su variante, sin buscar la variante en SQL ni el nombre en una tabla hash.
  std::unordered_map<std::string, Suma, HashTexto, std::equal_to<>> por_nombre;
  std::unordered_map<std::int64_t, Suma> por_producto;
  struct DeVariante {
    Suma* producto = nullptr;
    std::string nombre;
    Suma* del_nombre = nullptr;
  };
  std::vector<DeVariante> variantes;
  std::vector<std::int32_t> lugar_de_variante;  // por id; -1 sin variante
  if (limite != 0) {
    std::vector<std::pair<std::int64_t, std::int64_t>> leidas;
    Sentencia s = conn_->preparar("SELECT id, producto_id FROM variantes WHERE producto_id IS NOT NULL");
    s.enlazar_todos({});
    while (s.paso()) leidas.emplace_back(s.entero(0), s.entero(1));
    s.reiniciar();
    // Los ids de una tienda son densos; uno disparatado deja esas variantes sin atajo.
    const std::int64_t tope = 4 * static_cast<std::int64_t>(leidas.size()) + 65536;
    variantes.reserve(leidas.size());
    for (const auto& [id, producto] : leidas) {
      if (id < 0 || id > tope) continue;
      if (static_cast<std::size_t>(id) >= lugar_de_variante.size()) lugar_de_variante.resize(id + 1, -1);
      lugar_de_variante[id] = static_cast<std::int32_t>(variantes.size());
      variantes.push_back({&por_producto[producto], {}, nullptr});
    }
  }
  auto de_variante = [&](std::int64_t id) -> DeVariante* {
    if (id < 0 || static_cast<std::size_t>(id) >= lugar_de_variante.size() || lugar_de_variante[id] < 0) return nullptr;
    return &variantes[lugar_de_variante[id]];
  };
  std::map<std::int64_t, Suma> por_servicio;
  {
    double total = 0, costo = 0;
    std::map<std::string, GananciaDelDia, std::less<>> por_dia;
    GananciaDelDia* dia_actual = nullptr;
    std::string momento_actual, dia;
    std::vector<std::pair<std::int64_t, double>> ordenes;  // id y total menos saldo, en su orden
    bool hay_venta = false;
    std::int64_t venta_actual = 0;
    Sentencia s = conn_->preparar(
        "SELECT v.id, v.fecha, v.total, v.costo_total, v.metodo_pago = ?, v.saldo_pendiente, "
        "vd.id, vd.variante_id, vd.servicio_id, vd.nombre_producto, vd.cantidad, vd.subtotal "
        "FROM ventas v LEFT JOIN venta_detalle vd ON vd.venta_id = v.id WHERE 1 = 1" +
        pv.sql);
    s.enlazar_todos(unir({METODO_PEDIDO}, pv.valores));
    DiaDeMomento dia_de(*conn_);
    const CandadoConexion candado(*conn_);
    while (s.paso()) {
      const std::int64_t id = s.entero(0);
      if (!hay_venta || id != venta_actual) {
        hay_venta = true;
        venta_actual = id;
        const double t = s.real(2), c = s.real(3);
        total += t;
        costo += c;
        ++b.resumen.num_ventas;
        // Las ventas llegan por fecha: el momento casi siempre repite el de la venta anterior o
        // cambia dentro del mismo día.
        const std::string_view momento = s.texto_utf8(1);
        if (!dia_actual || momento != momento_actual) {
          momento_actual.assign(momento);
          dia_de(momento, dia);
          auto it = por_dia.find(dia);
          if (it == por_dia.end()) {
            it = por_dia.emplace(dia, GananciaDelDia{}).first;
            it->second.dia = de_utf8(dia);
          }
          dia_actual = &it->second;
        }
        dia_actual->ingresos += t;
        dia_actual->costos += c;
        ++dia_actual->num_ventas;
        if (s.entero(4) != 0) {
          ++b.abonos.num_ventas_abono_apartado;
          b.abonos.monto_ventas_abono_apartado += t;
          b.abonos.saldo_pendiente_actual += s.real(5);
          // El primer pago: lo que ya no se debe, menos los abonos posteriores y lo que una devolución
          // quitó del saldo (sin total o sin saldo no hay cifra, como en SQL); esas dos sumas se leen
          // al final, de una vez, para las órdenes del periodo.
          if (!s.es_nulo(2) && !s.es_nulo(5)) ordenes.emplace_back(id, t - s.real(5));
        }
      }
      if (s.es_nulo(6)) continue;  // una venta sin renglones
      const double cantidad = s.real(10), subtotal = s.real(11);
      if (s.es_nulo(7)) {
        ++b.movimientos.servicios_num;
        b.movimientos.servicios_total += subtotal;
      } else if (limite != 0) {
        const std::string_view nombre = s.texto_utf8(9);
        DeVariante* dv = de_variante(s.entero(7));
        Suma* del_nombre = dv && dv->del_nombre && dv->nombre == nombre ? dv->del_nombre : nullptr;
        if (!del_nombre) {
          auto n = por_nombre.find(nombre);
          if (n == por_nombre.end()) n = por_nombre.emplace(std::string(nombre), Suma{}).first;
          del_nombre = &n->second;
          if (dv) {
            dv->nombre.assign(nombre);
            dv->del_nombre = del_nombre;
          }
        }
        del_nombre->cantidad += cantidad;
        del_nombre->total += subtotal;
        if (dv) {
          dv->producto->cantidad += cantidad;
          dv->producto->total += subtotal;
        }
      }
      if (limite != 0 && !s.es_nulo(8)) {
        Suma& v = por_servicio[s.entero(8)];
        v.cantidad += cantidad;
        v.total += subtotal;
      }
    }
    s.reiniciar();
    double primeros = 0;
    if (!ordenes.empty()) {
      const auto [menor, mayor] = std::minmax_element(ordenes.begin(), ordenes.end());
      const auto abonos = sumas_por_venta(*conn_, "abonos", "monto", menor->first, mayor->first);
      const auto descontado = sumas_por_venta(*conn_, "devoluciones", "saldo_descontado", menor->first, mayor->first);
      for (const auto& [id, pagado] : ordenes) {
        const auto a = abonos.find(id), d = descontado.find(id);
        primeros += pagado - (a == abonos.end() ? 0.0 : a->second) - (d == descontado.end() ? 0.0 : d->second);
      }
    }
    descontar_devoluciones_y_faltantes(*conn_, fecha_inicio, fecha_fin, total, costo, b.resumen);
    std::vector<GananciaDelDia> agrupados;
    agrupados.reserve(por_dia.size());
    for (auto& [texto, g] : por_dia) {
      g.ganancia = g.ingresos - g.costos;
      agrupados.push_back(std::move(g));
    }
    b.ganancia_por_dia = rellenar_dias(std::move(agrupados), fecha_inicio, fecha_fin);
    b.abonos.abonos_cobrados_periodo = primeros + abonos_del_periodo(*conn_, fecha_inicio, fecha_fin);
  }
  movimientos_de_inventario(*conn_, fecha_inicio, fecha_fin, b.movimientos);
  b.caja = resumen_caja_servicios_periodo(fecha_inicio, fecha_fin);

  // Más vendidos: más piezas primero; empate, por nombre sin mayúsculas.
  {
    std::vector<std::pair<std::string_view, const Suma*>> v;
    v.reserve(por_nombre.size());
    for (const auto& [nombre, suma] : por_nombre) v.emplace_back(nombre, &suma);
    tomar_primeros(v, limite, [](const auto& a, const auto& b) {
      if (a.second->cantidad != b.second->cantidad) return a.second->cantidad > b.second->cantidad;
      const int c = comparar_sin_mayusculas(a.first, b.first);
      return c != 0 ? c < 0 : a.first < b.first;
    });
    for (const auto& [nombre, suma] : v) b.mas_vendidos.push_back({de_utf8(nombre), suma->cantidad, suma->total});
  }

  // Menos vendidos: todo producto activo, con cero si no se vendió; menos piezas primero. Con límite
  // cero (solo el resumen) no hace falta leer el catálogo.
  if (limite != 0) {
    struct Candidato {
      std::int64_t id;
      std::string nombre;
      Suma suma;
    };
    std::vector<Candidato> v;
    Sentencia s = conn_->preparar("SELECT id, nombre FROM productos WHERE activo = 1");
    s.enlazar_todos({});
    while (s.paso()) {
      Candidato c{s.entero(0), std::string(s.texto_utf8(1)), {}};
      if (auto it = por_producto.find(c.id); it != por_producto.end()) c.suma = it->second;
      v.push_back(std::move(c));
    }
    s.reiniciar();
    tomar_primeros(v, limite, [](const Candidato& a, const Candidato& b) {
      if (a.suma.cantidad != b.suma.cantidad) return a.suma.cantidad < b.suma.cantidad;
      const int c = comparar_sin_mayusculas(a.nombre, b.nombre);
      return c != 0 ? c < 0 : a.id < b.id;
    });
    for (const Candidato& c : v) b.menos_vendidos.push_back({de_utf8(c.nombre), c.suma.cantidad, c.suma.total});
  }

  // Servicios más vendidos: más dinero primero; empate, por id. El nombre y la unidad son los de
  // hoy (vacíos si el servicio ya no existe).
  {
    std::vector<std::pair<std::int64_t, Suma>> v(por_servicio.begin(), por_servicio.end());
    tomar_primeros(v, limite, [](const auto& a, const auto& b) {
      if (a.second.total != b.second.total) return a.second.total > b.second.total;
      return a.first < b.first;
    });
    for (const auto& [id, suma] : v) {
      auto f = conn_->consultar_uno("SELECT nombre, unidad FROM servicios WHERE id = ?", {id});
      b.servicios_mas_vendidos.push_back({id, f ? f->texto(QStringLiteral("nombre")) : QString(),
                                          f ? f->texto(QStringLiteral("unidad")) : QString(), suma.cantidad,
                                          suma.total});
    }
  }
  return b;
}

}  // namespace bruvela
