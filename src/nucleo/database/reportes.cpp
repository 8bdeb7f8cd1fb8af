// Cifras de los reportes y del balance: solo lectura.

#include <QDate>
#include <QFileInfo>
#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <system_error>
#include <thread>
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

// Lo que el recorrido de las ventas del periodo y sus renglones va sumando. Se alimenta venta por
// venta (en el orden del índice por fecha) y, tras cada una, sus renglones en el orden del índice por
// venta: así cada suma toma sus sumandos en el orden de las consultas sueltas.
// Las listas (con límite cero no hay) agrupan los renglones por el nombre copiado en el renglón y
// por el producto de la variante; una variante que ya no existe no tiene producto. Cada variante
// guarda la suma de su producto y el último nombre con que se vendió: un renglón encuentra las dos
// por el id de su variante, sin buscar la variante en SQL ni el nombre en una tabla hash.
class Recorrido {
 public:
  Recorrido(Conexion& c, int limite) : limite_(limite), dia_de_(c) {
    if (limite == 0) return;
    std::vector<std::pair<std::int64_t, std::int64_t>> leidas;
    Sentencia s = c.preparar("SELECT id, producto_id FROM variantes WHERE producto_id IS NOT NULL");
    s.enlazar_todos({});
    while (s.paso()) leidas.emplace_back(s.entero(0), s.entero(1));
    s.reiniciar();
    // Los ids de una tienda son densos; uno disparatado deja esas variantes sin atajo.
    const std::int64_t tope = 4 * static_cast<std::int64_t>(leidas.size()) + 65536;
    for (const auto& [id, producto] : leidas) {
      if (id < 0 || id > tope) continue;
      if (static_cast<std::size_t>(id) >= variantes_.size()) variantes_.resize(id + 1);
      variantes_[id].producto = &por_producto[producto];
    }
  }
  Recorrido(const Recorrido&) = delete;
  Recorrido& operator=(const Recorrido&) = delete;
  Recorrido(Recorrido&&) = default;

  // Suma las cifras de un tramo posterior. Lo que lleva cada variante (su último nombre) no hace falta:
  // después de sumar no se leen más renglones.
  void sumar(const Recorrido& o) {
    total += o.total;
    costo += o.costo;
    num_ventas += o.num_ventas;
    for (const auto& [texto, g] : o.por_dia) {
      auto [it, nuevo] = por_dia.try_emplace(texto, g);
      if (nuevo) continue;
      it->second.ingresos += g.ingresos;
      it->second.costos += g.costos;
      it->second.num_ventas += g.num_ventas;
    }
    num_ordenes += o.num_ordenes;
    monto_ordenes += o.monto_ordenes;
    saldo_ordenes += o.saldo_ordenes;
    ordenes.insert(ordenes.end(), o.ordenes.begin(), o.ordenes.end());
    servicios_num += o.servicios_num;
    servicios_total += o.servicios_total;
    for (const auto& [nombre, suma] : o.por_nombre) {
      Suma& x = por_nombre[nombre];
      x.cantidad += suma.cantidad;
      x.total += suma.total;
    }
    for (const auto& [id, suma] : o.por_producto) {
      Suma& x = por_producto[id];
      x.cantidad += suma.cantidad;
      x.total += suma.total;
    }
    for (const auto& [id, suma] : o.por_servicio) {
      Suma& x = por_servicio[id];
      x.cantidad += suma.cantidad;
      x.total += suma.total;
    }
    dia_actual_ = nullptr;
  }

  // Columnas desde `k`: id, fecha, total, costo_total, si es orden, saldo_pendiente.
  struct Venta {
    std::int64_t id;
    std::string_view momento;
    Sentencia::Celda total, costo, es_orden, saldo;
    Venta(const Sentencia& s, int k)
        : id(s.celda(k).entero()),
          momento(s.celda(k + 1).texto_utf8()),
          total(s.celda(k + 2)),
          costo(s.celda(k + 3)),
          es_orden(s.celda(k + 4)),
          saldo(s.celda(k + 5)) {}
  };
  void venta(const Venta& v) {
    const double t = v.total.real(), c = v.costo.real();
    total += t;
    costo += c;
    ++num_ventas;
    // Las ventas llegan por fecha: el momento casi siempre cae en el mismo día que el anterior.
    dia_de_(v.momento, dia_);
    if (!dia_actual_ || dia_ != dia_actual_texto_) {
      auto it = por_dia.find(dia_);
      if (it == por_dia.end()) {
        it = por_dia.emplace(dia_, GananciaDelDia{}).first;
        it->second.dia = de_utf8(dia_);
      }
      dia_actual_ = &it->second;
      dia_actual_texto_ = dia_;
    }
    dia_actual_->ingresos += t;
    dia_actual_->costos += c;
    ++dia_actual_->num_ventas;
    if (v.es_orden.entero() != 0) {
      const double saldo = v.saldo.real();
      ++num_ordenes;
      monto_ordenes += t;
      saldo_ordenes += saldo;
      // El primer pago: lo que ya no se debe, menos los abonos posteriores y lo que una devolución
      // quitó del saldo (sin total o sin saldo no hay cifra, como en SQL); esas dos sumas se leen
      // al final, de una vez, para las órdenes del periodo.
      if (!v.total.es_nulo() && !v.saldo.es_nulo()) ordenes.emplace_back(v.id, t - saldo);
    }
  }

  // Columnas desde `k`: variante_id, servicio_id, nombre_producto, cantidad, subtotal.
  void renglon(const Sentencia& s, int k) {
    const Sentencia::Celda variante = s.celda(k), servicio = s.celda(k + 1);
    const double cantidad = s.celda(k + 3).real(), subtotal = s.celda(k + 4).real();
    if (variante.es_nulo()) {
      ++servicios_num;
      servicios_total += subtotal;
    } else if (limite_ != 0) {
      const std::string_view nombre = s.celda(k + 2).texto_utf8();
      DeVariante* dv = de_variante(variante.entero());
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
    if (limite_ != 0 && !servicio.es_nulo()) {
      Suma& v = por_servicio[servicio.entero()];
      v.cantidad += cantidad;
      v.total += subtotal;
    }
  }

  double total = 0, costo = 0;
  std::int64_t num_ventas = 0;
  std::map<std::string, GananciaDelDia, std::less<>> por_dia;
  std::int64_t num_ordenes = 0;
  double monto_ordenes = 0, saldo_ordenes = 0;
  std::vector<std::pair<std::int64_t, double>> ordenes;  // id y total menos saldo, en su orden
  std::int64_t servicios_num = 0;
  double servicios_total = 0;
  std::unordered_map<std::string, Suma, HashTexto, std::equal_to<>> por_nombre;
  std::unordered_map<std::int64_t, Suma> por_producto;
  std::map<std::int64_t, Suma> por_servicio;

 private:
  struct DeVariante {
    Suma* producto = nullptr;
    std::string nombre;
    Suma* del_nombre = nullptr;
  };
  DeVariante* de_variante(std::int64_t id) {
    if (id < 0 || static_cast<std::size_t>(id) >= variantes_.size() || !variantes_[id].producto) return nullptr;
    return &variantes_[id];
  }

  int limite_;
  DiaDeMomento dia_de_;
  std::string dia_, dia_actual_texto_;
  GananciaDelDia* dia_actual_ = nullptr;
  std::vector<DeVariante> variantes_;  // por id; sin producto, la variante no existe
};

const char* const COLUMNAS_VENTA = "v.id, v.fecha, v.total, v.costo_total, v.metodo_pago = ?, v.saldo_pendiente";
const char* const COLUMNAS_RENGLON = "vd.variante_id, vd.servicio_id, vd.nombre_producto, vd.cantidad, vd.subtotal";

// Las ventas del periodo por su índice de fecha, cada una con sus renglones por el índice por venta.
void recorrer_por_union(Conexion& c, const FiltroPeriodo& pv, Recorrido& r) {
  Sentencia s = c.preparar(std::string("SELECT ") + COLUMNAS_VENTA + ", vd.id, " + COLUMNAS_RENGLON +
                           " FROM ventas v LEFT JOIN venta_detalle vd ON vd.venta_id = v.id WHERE 1 = 1" + pv.sql);
  s.enlazar_todos(unir({METODO_PEDIDO}, pv.valores));
  bool hay_venta = false;
  std::int64_t venta_actual = 0;
  while (s.paso()) {
    const std::int64_t id = s.celda(0).entero();
    if (!hay_venta || id != venta_actual) {
      hay_venta = true;
      venta_actual = id;
      r.venta(Recorrido::Venta(s, 0));
    }
    if (!s.celda(6).es_nulo()) r.renglon(s, 7);  // sin renglón: una venta sin renglones
  }
  s.reiniciar();
}

// Un tramo de ids de venta del periodo leído de corrido, con la conexión que lo leyó si fue otra.
struct Tramo {
  std::int64_t desde = 0, hasta = 0;
  std::unique_ptr<Conexion> propia;  // vive más que lo leído con ella
  std::optional<Recorrido> r;
  std::int64_t ventas_vistas = 0;
  std::string primera_fecha, ultima_fecha;
  bool leido = false, en_orden = false;
};

// Las ventas del tramo por id y sus renglones por id, de corrido. False si una fila rompe el orden
// de los índices (una venta capturada después con fecha anterior, un renglón agregado a una venta
// vieja, una venta de otro periodo entre las del tramo). El conteo por índice asegura que ningún
// renglón de esas ventas quedó fuera de lo leído.
bool leer_tramo(Conexion& c, const FiltroPeriodo& pv, int limite, Tramo& t) {
  const CandadoConexion candado(c);
  t.r.emplace(c, limite);
  Recorrido& r = *t.r;
  const std::int64_t n_renglones =
      c.escalar("SELECT COUNT(*) FROM venta_detalle WHERE venta_id BETWEEN ? AND ?", {t.desde, t.hasta}).entero();
  // Cada venta del tramo debe ser del periodo y venir en orden de fecha (el índice ordena los empates
  // por id, como el recorrido).
  Sentencia ventas = c.preparar(std::string("SELECT ") + COLUMNAS_VENTA + ", (1" + pv.sql +
                                ") FROM ventas v NOT INDEXED WHERE v.id BETWEEN ? AND ?");
  ventas.enlazar_todos(unir(unir({METODO_PEDIDO}, pv.valores), {t.desde, t.hasta}));
  std::optional<Sentencia> renglones;
  bool hay_renglon = false;
  if (n_renglones > 0) {
    const Valor desde =
        c.escalar("SELECT id FROM venta_detalle WHERE venta_id BETWEEN ? AND ? ORDER BY venta_id, id LIMIT 1",
                  {t.desde, t.hasta});
    const Valor hasta =
        c.escalar("SELECT id FROM venta_detalle WHERE venta_id BETWEEN ? AND ? ORDER BY venta_id DESC, id DESC LIMIT 1",
                  {t.desde, t.hasta});
    renglones.emplace(c.preparar(std::string("SELECT vd.venta_id, ") + COLUMNAS_RENGLON +
                                 " FROM venta_detalle vd NOT INDEXED WHERE vd.id BETWEEN ? AND ?"));
    renglones->enlazar_todos({desde, hasta});
    hay_renglon = renglones->paso();
  }
  const int en_periodo = 6;
  std::int64_t renglones_vistos = 0, venta_del_renglon = t.desde;
  // Los renglones hasta la venta `hasta` (incluida): los de `venta` se suman; los de un id sin venta
  // (un renglón huérfano) la unión tampoco los ve.
  auto renglones_hasta = [&](std::int64_t hasta, std::int64_t venta) {
    while (hay_renglon) {
      const std::int64_t v = renglones->celda(0).entero();
      if (v < venta_del_renglon || v > t.hasta) return false;
      if (v > hasta) return true;
      venta_del_renglon = v;
      ++renglones_vistos;
      if (v == venta) r.renglon(*renglones, 1);
      hay_renglon = renglones->paso();
    }
    return true;
  };
  while (ventas.paso()) {
    if (ventas.celda(en_periodo).entero() == 0) return false;
    const Recorrido::Venta v(ventas, 0);
    if (t.ventas_vistas == 0) {
      t.primera_fecha.assign(v.momento);
    } else if (v.momento < t.ultima_fecha) {
      return false;
    }
    t.ultima_fecha.assign(v.momento);
    ++t.ventas_vistas;
    r.venta(v);
    if (!renglones_hasta(v.id, v.id)) return false;
  }
  ventas.reiniciar();
  if (!renglones_hasta(t.hasta, -1)) return false;
  if (renglones) renglones->reiniciar();
  return renglones_vistos == n_renglones;
}

// Con tantas ventas el periodo se parte en tramos que leen otros hilos, cada uno con su conexión.
constexpr std::int64_t VENTAS_PARA_PARTIR = 20000;
constexpr int TRAMOS = 4;

// Lo mismo que la unión leyendo las dos tablas de corrido por tramos de id, cuando el orden de los
// ids coincide con el de los índices: en una tienda las ventas se guardan en el orden de su fecha y
// los renglones junto con su venta. Con muchas ventas, los tramos se leen a la vez y se suman en su
// orden. False, sin dar nada por bueno, si una fila rompe ese orden: entonces hay que ir por la unión.
// `r` queda con las cifras (las del primer tramo más las de los siguientes).
bool recorrer_por_tramos(Conexion& c, const FiltroPeriodo& pv, int limite, bool a_la_vez, std::optional<Recorrido>& r) {
  const std::int64_t n_ventas = c.escalar("SELECT COUNT(*) FROM ventas v WHERE 1 = 1" + pv.sql, pv.valores).entero();
  if (n_ventas == 0) {
    r.emplace(c, limite);
    return true;
  }
  const std::int64_t primera =
      c.escalar("SELECT v.id FROM ventas v WHERE 1 = 1" + pv.sql + " ORDER BY v.fecha, v.id LIMIT 1", pv.valores)
          .entero();
  const std::int64_t ultima =
      c.escalar("SELECT v.id FROM ventas v WHERE 1 = 1" + pv.sql + " ORDER BY v.fecha DESC, v.id DESC LIMIT 1",
                pv.valores)
          .entero();
  if (primera > ultima) return false;

  // Otra conexión ve lo mismo que esta solo si nadie puede guardar mientras esta lee: con el diario de
  // siempre, la lectura abierta aquí detiene toda escritura hasta que termine. En WAL no es así.
  const bool partir = a_la_vez && n_ventas >= VENTAS_PARA_PARTIR && primera > 0 && ultima - primera < (1LL << 40) &&
                      c.escalar("PRAGMA journal_mode").texto().compare(QLatin1String("wal"), Qt::CaseInsensitive) != 0;
  const int n = partir ? TRAMOS : 1;
  std::vector<Tramo> tramos(static_cast<std::size_t>(n));
  for (int k = 0; k < n; ++k) {
    tramos[k].desde = primera + (ultima - primera + 1) * k / n;
    tramos[k].hasta = primera + (ultima - primera + 1) * (k + 1) / n - 1;
  }
  {
    std::vector<std::thread> hilos;
    // Si la lectura de aquí falla, los otros hilos terminan antes de que se suelte lo que leen.
    struct Esperar {
      std::vector<std::thread>& hilos;
      ~Esperar() {
        for (std::thread& h : hilos)
          if (h.joinable()) h.join();
      }
    } esperar{hilos};
    auto leer_aparte = [&c, &pv, limite](Tramo& t) {
      try {
        t.propia = std::make_unique<Conexion>(c.ruta());
        // Sin esperar: si alguien ya está por guardar, este tramo lo lee la conexión principal.
        t.propia->ejecutar_guion("PRAGMA busy_timeout = 0");
        LecturaConsistente lectura(*t.propia);
        t.en_orden = leer_tramo(*t.propia, pv, limite, t);
        t.leido = true;
      } catch (const std::exception&) {
        t.leido = false;
      }
    };
    for (std::size_t k = 1; k < tramos.size(); ++k) {
      try {
        hilos.emplace_back(leer_aparte, std::ref(tramos[k]));
      } catch (const std::system_error&) {
        // Sin otro hilo, este tramo también lo lee la conexión principal.
      }
    }
    tramos[0].en_orden = leer_tramo(c, pv, limite, tramos[0]);
    tramos[0].leido = true;
  }
  for (Tramo& t : tramos) {
    if (!t.leido) {
      t.r.reset();
      t.propia.reset();
      t.ventas_vistas = 0;
      t.en_orden = leer_tramo(c, pv, limite, t);
    }
    if (!t.en_orden) return false;
  }
  std::int64_t vistas = 0;
  const std::string* fecha_anterior = nullptr;
  for (const Tramo& t : tramos) {
    vistas += t.ventas_vistas;
    if (t.ventas_vistas == 0) continue;
    if (fecha_anterior && t.primera_fecha < *fecha_anterior) return false;
    fecha_anterior = &t.ultima_fecha;
  }
  if (vistas != n_ventas) return false;
  r.emplace(std::move(*tramos[0].r));
  for (std::size_t k = 1; k < tramos.size(); ++k) r->sumar(*tramos[k].r);
  return true;
}

}  // namespace

BalancePeriodo Database::balance_periodo(const std::optional<QString>& fecha_inicio,
                                         const std::optional<QString>& fecha_fin, int limite) {
  // Dentro de una transacción abierta por fuera, otra conexión no vería lo que esta lleva guardado.
  const bool a_la_vez = !conn_->en_transaccion() && QFileInfo(conn_->ruta()).isFile();
  LecturaConsistente lectura(*conn_);
  BalancePeriodo b;
  const FiltroPeriodo pv = filtro_periodo("v.fecha", fecha_inicio, fecha_fin);

  // Un solo recorrido de las ventas del periodo con sus renglones al lado: el resumen, la serie por
  // día, las órdenes de lavado, los servicios vendidos y las tres listas. Las filas llegan en el
  // orden de los índices de cada consulta suelta (ventas por fecha, renglones por venta), así que
  // cada suma toma sus sumandos en el mismo orden y da lo mismo.
  std::optional<Recorrido> r;
  {
    const CandadoConexion candado(*conn_);
    if (!recorrer_por_tramos(*conn_, pv, limite, a_la_vez, r)) {
      r.emplace(*conn_, limite);
      recorrer_por_union(*conn_, pv, *r);
    }
  }
  b.resumen.num_ventas = r->num_ventas;
  b.abonos.num_ventas_abono_apartado = r->num_ordenes;
  b.abonos.monto_ventas_abono_apartado = r->monto_ordenes;
  b.abonos.saldo_pendiente_actual = r->saldo_ordenes;
  b.movimientos.servicios_num = r->servicios_num;
  b.movimientos.servicios_total = r->servicios_total;
  {
    double primeros = 0;
    const auto& ordenes = r->ordenes;
    if (!ordenes.empty()) {
      const auto [menor, mayor] = std::minmax_element(ordenes.begin(), ordenes.end());
      const auto abonos = sumas_por_venta(*conn_, "abonos", "monto", menor->first, mayor->first);
      const auto descontado = sumas_por_venta(*conn_, "devoluciones", "saldo_descontado", menor->first, mayor->first);
      for (const auto& [id, pagado] : ordenes) {
        const auto a = abonos.find(id), d = descontado.find(id);
        primeros += pagado - (a == abonos.end() ? 0.0 : a->second) - (d == descontado.end() ? 0.0 : d->second);
      }
    }
    descontar_devoluciones_y_faltantes(*conn_, fecha_inicio, fecha_fin, r->total, r->costo, b.resumen);
    std::vector<GananciaDelDia> agrupados;
    agrupados.reserve(r->por_dia.size());
    for (auto& [texto, g] : r->por_dia) {
      g.ganancia = g.ingresos - g.costos;
      agrupados.push_back(std::move(g));
    }
    b.ganancia_por_dia = rellenar_dias(std::move(agrupados), fecha_inicio, fecha_fin);
    b.abonos.abonos_cobrados_periodo = primeros + abonos_del_periodo(*conn_, fecha_inicio, fecha_fin);
  }
  const auto& por_nombre = r->por_nombre;
  const auto& por_producto = r->por_producto;
  const auto& por_servicio = r->por_servicio;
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
