// Órdenes de lavado: abonos, cambios de estado y los listados del tablero, el historial y el teléfono.

#include <algorithm>
#include <cmath>
#include <map>

#include "nucleo/database.h"
#include "nucleo/database/comun.h"
#include "nucleo/limites.h"
#include "nucleo/utilidades.h"

namespace bruvela {

namespace {

bool debe(double saldo) { return saldo > TOLERANCIA_MONTO; }

}  // namespace

double Database::registrar_abono(std::int64_t venta_id, double monto, const std::optional<QString>& empleado_usuario) {
  // El candado se toma antes de leer el saldo: dos abonos simultáneos no pasan contra el mismo saldo.
  Escritura w(*conn_);
  auto venta = conn_->consultar_uno("SELECT saldo_pendiente FROM ventas WHERE id = ?", {venta_id});
  if (!venta) throw ErrorValidacion(QStringLiteral("La venta no existe."));
  double saldo = venta->real("saldo_pendiente");
  if (!debe(saldo)) throw ErrorValidacion(QStringLiteral("Esta venta ya no tiene saldo pendiente."));
  if (!std::isfinite(monto) || monto <= 0)
    throw ErrorValidacion(QStringLiteral("El monto del abono debe ser mayor a cero."));
  limites::exigir_monto(monto, QStringLiteral("El monto del abono"));
  if (monto > saldo + 0.01)
    throw ErrorValidacion(QStringLiteral("El abono (%1) no puede ser mayor al saldo pendiente (%2).")
                              .arg(formato_moneda(monto), formato_moneda(saldo)));
  double nuevo = std::max(0.0, redondear_centavos(saldo - monto));
  conn_->ejecutar("INSERT INTO abonos (venta_id, fecha, monto, empleado_usuario) VALUES (?, ?, ?, ?)",
                  {venta_id, ahora_texto(), monto, empleado_usuario});
  conn_->ejecutar(
      "UPDATE ventas SET saldo_pendiente = ?, recibido = COALESCE(recibido, 0) + ?, "
      "cambio = COALESCE(cambio, 0) + ? WHERE id = ?",
      {nuevo, monto, monto, venta_id});
  w.confirmar();
  return nuevo;
}

void Database::actualizar_estado_pedido(std::int64_t venta_id, const QString& nuevo_estado,
                                        const std::optional<QString>& empleado_usuario, bool aun_con_saldo) {
  if (!ESTADOS_PEDIDO.contains(nuevo_estado))
    throw ErrorValidacion(QStringLiteral("Estado de pedido inválido: %1").arg(nuevo_estado));
  Escritura w(*conn_);
  auto venta =
      conn_->consultar_uno("SELECT metodo_pago, estado_pedido, saldo_pendiente FROM ventas WHERE id = ?", {venta_id});
  if (!venta) throw ErrorValidacion(QStringLiteral("Ese pedido ya no existe."));
  if (venta->texto("metodo_pago") != METODO_PEDIDO)
    throw ErrorValidacion(QStringLiteral("Esa venta no es un pedido especial."));
  double saldo = venta->real("saldo_pendiente");
  bool entrega_con_saldo = nuevo_estado == ESTADOS_PEDIDO.last() && debe(saldo);
  if (entrega_con_saldo && !aun_con_saldo)
    throw SaldoPendienteError(
        QStringLiteral(
            "Esta orden debe %1. Cobra el resto antes de entregar la ropa, o marca que se entrega con saldo.")
            .arg(formato_moneda(saldo)));
  conn_->ejecutar("UPDATE ventas SET estado_pedido = ? WHERE id = ?", {nuevo_estado, venta_id});
  QString anterior = venta->texto("estado_pedido");
  if (venta->es_nulo("estado_pedido") || anterior.isEmpty()) anterior = QStringLiteral("(sin estado)");
  QString detalle = QStringLiteral("Pedido especial %1: %2 -> %3").arg(formato_folio(venta_id), anterior, nuevo_estado);
  if (entrega_con_saldo) detalle += QStringLiteral(" — ENTREGADA CON SALDO DE %1").arg(formato_moneda(saldo));
  registrar_auditoria_en(empleado_usuario, QStringLiteral("ACTUALIZAR_ESTADO_PEDIDO"), QStringLiteral("venta"),
                         venta_id, detalle);
  w.confirmar();
}

std::vector<Fila> Database::listar_ventas_con_saldo_pendiente(std::optional<std::int64_t> cliente_id) {
  // Dos textos: con «?2 IS NULL OR …» SQLite no usa el índice del cliente y recorre todas las ventas.
  if (!cliente_id)
    return conn_->consultar("SELECT * FROM ventas WHERE saldo_pendiente > ? ORDER BY fecha, id", {TOLERANCIA_MONTO});
  return conn_->consultar("SELECT * FROM ventas WHERE cliente_id = ? AND saldo_pendiente > ? ORDER BY fecha, id",
                          {static_cast<long long>(*cliente_id), TOLERANCIA_MONTO});
}

std::optional<Fila> Database::venta_con_saldo_pendiente(std::int64_t venta_id) {
  return conn_->consultar_uno("SELECT * FROM ventas WHERE id = ? AND saldo_pendiente > ?",
                              {venta_id, TOLERANCIA_MONTO});
}

std::vector<Fila> Database::listar_pedidos_especiales(const std::optional<QString>& estado,
                                                      const std::optional<QString>& fecha_inicio,
                                                      const std::optional<QString>& fecha_fin, bool solo_con_saldo) {
  Valor e = (estado && !estado->isEmpty()) ? Valor(*estado) : Valor();
  const FiltroPeriodo p = filtro_periodo("fecha_entrega", fecha_inicio, fecha_fin);
  std::string sql = "SELECT * FROM ventas WHERE metodo_pago = ?1 AND (?2 IS NULL OR estado_pedido = ?2)";
  std::vector<Valor> valores{METODO_PEDIDO, e};
  if (solo_con_saldo) {
    sql += " AND saldo_pendiente > ?3";
    valores.push_back(TOLERANCIA_MONTO);
  }
  return conn_->consultar(sql + p.sql + " ORDER BY fecha_entrega, fecha, id", unir(std::move(valores), p.valores));
}

int Database::contar_pedidos_abiertos() {
  // Literales iguales a los del índice parcial idx_ventas_pedidos_abiertos (METODO_PEDIDO y el último
  // de ESTADOS_PEDIDO): con ellos la cuenta recorre solo las órdenes abiertas.
  return static_cast<int>(
      conn_->escalar("SELECT COUNT(*) FROM ventas WHERE metodo_pago = 'Apartado' AND estado_pedido IS NOT 'Entregado'")
          .entero());
}

std::vector<PedidoVigente> Database::pedidos_vigentes(const QString& entregados_desde) {
  // Las órdenes, sus renglones y sus abonos salen de una misma foto del archivo: ninguna orden llega sin
  // sus renglones aunque la otra conexión escriba entre una consulta y otra.
  static const std::string condicion =
      "metodo_pago = ?1 AND (estado_pedido IS NULL OR estado_pedido <> ?2 OR saldo_pendiente > ?3 "
      "OR fecha_entrega >= ?4)";
  // Desde el día dado en adelante: comparar el texto contra el día deja trabajar al índice.
  // Sin día válido no entra ninguna entregada (NULL no compara).
  const auto desde = solo_fecha(entregados_desde);
  std::vector<Valor> params{METODO_PEDIDO, ESTADOS_PEDIDO.last(), TOLERANCIA_MONTO, desde ? Valor(*desde) : Valor()};
  LecturaConsistente lectura(*conn_);
  std::vector<Fila> ventas =
      conn_->consultar("SELECT * FROM ventas WHERE " + condicion + " ORDER BY fecha_entrega, fecha, id", params);
  std::vector<Fila> renglones = conn_->consultar(
      "SELECT * FROM venta_detalle WHERE venta_id IN (SELECT id FROM ventas WHERE " + condicion + ") ORDER BY id",
      params);
  std::vector<Fila> abonos = conn_->consultar(
      "SELECT id, venta_id, fecha, monto, empleado_usuario FROM abonos "
      "WHERE venta_id IN (SELECT id FROM ventas WHERE " +
          condicion + ") ORDER BY fecha, id",
      params);

  std::vector<PedidoVigente> pedidos;
  pedidos.reserve(ventas.size());
  std::map<std::int64_t, std::size_t> posicion;
  for (Fila& v : ventas) {
    posicion[v.entero("id")] = pedidos.size();
    pedidos.push_back(PedidoVigente{std::move(v), {}, {}});
  }
  for (Fila& r : renglones) {
    auto it = posicion.find(r.entero("venta_id"));
    if (it != posicion.end()) pedidos[it->second].renglones.push_back(std::move(r));
  }
  for (Fila& a : abonos) {
    auto it = posicion.find(a.entero("venta_id"));
    if (it != posicion.end()) pedidos[it->second].abonos.push_back(std::move(a));
  }
  return pedidos;
}

std::vector<Fila> Database::listar_abonos_venta(std::int64_t venta_id) {
  return conn_->consultar("SELECT * FROM abonos WHERE venta_id = ? ORDER BY fecha, id", {venta_id});
}

std::vector<PagoDePedido> Database::historial_abonos(const std::optional<QString>& fecha_inicio,
                                                     const std::optional<QString>& fecha_fin) {
  // El pago inicial es el anticipo tal como quedó aplicado a la orden: lo que ya no debe menos los
  // abonos y menos lo que una devolución quitó del saldo (eso nadie lo pagó). Lo que resta tras cada
  // pago se suma sobre todos los pagos de la orden (el inicial primero y luego por fecha) antes de
  // filtrar por periodo, sin lo que las devoluciones quitaron: la lista sale de la más nueva a la más vieja.
  const FiltroPeriodo p = filtro_periodo("fecha", fecha_inicio, fecha_fin);
  // Solo las órdenes con algo en el periodo (su venta o un abono), por los índices de fecha; de ellas
  // se leen todos sus pagos, para que lo que resta salga bien aunque el periodo corte la orden.
  std::string con_algo;
  std::vector<Valor> valores_con_algo;
  if (!p.sql.empty()) {
    con_algo = " AND v.id IN (SELECT id FROM ventas WHERE 1 = 1" + p.sql +
               " UNION SELECT venta_id FROM abonos WHERE 1 = 1" + p.sql + ")";
    valores_con_algo = unir(p.valores, p.valores);
  }
  std::vector<Fila> filas = conn_->consultar(
      "SELECT * FROM ("
      " SELECT p.*, p.venta_total - p.descontado - SUM(p.monto) OVER (PARTITION BY p.venta_id"
      "  ORDER BY p.orden <> 0, p.fecha, p.orden ROWS UNBOUNDED PRECEDING) AS resta"
      " FROM ("
      " SELECT v.id AS venta_id, v.fecha AS fecha, v.cliente AS cliente, v.metodo_pago AS metodo_pago,"
      "  v.total - v.saldo_pendiente - COALESCE((SELECT SUM(a.monto) FROM abonos a WHERE a.venta_id = v.id), 0)"
      "   - COALESCE((SELECT SUM(d.saldo_descontado) FROM devoluciones d WHERE d.venta_id = v.id), 0) AS monto,"
      "  'Pago inicial' AS origen, v.empleado_usuario AS empleado_usuario, v.total AS venta_total,"
      "  v.saldo_pendiente AS saldo_pendiente, 0 AS orden,"
      "  COALESCE((SELECT SUM(d.saldo_descontado) FROM devoluciones d WHERE d.venta_id = v.id), 0) AS descontado"
      " FROM ventas v WHERE v.metodo_pago = ?" +
          con_algo +
          " UNION ALL"
          " SELECT a.venta_id, a.fecha, v.cliente, v.metodo_pago, a.monto, 'Abono', a.empleado_usuario, v.total,"
          "  v.saldo_pendiente, a.id,"
          "  COALESCE((SELECT SUM(d.saldo_descontado) FROM devoluciones d WHERE d.venta_id = v.id), 0)"
          " FROM abonos a JOIN ventas v ON v.id = a.venta_id WHERE 1 = 1" +
          con_algo +
          " ) p"
          ") WHERE monto > ?" +
          p.sql + " ORDER BY fecha DESC, orden DESC",
      unir(unir(unir(unir({METODO_PEDIDO}, valores_con_algo), valores_con_algo), {TOLERANCIA_MONTO}), p.valores));
  std::vector<PagoDePedido> pagos;
  pagos.reserve(filas.size());
  for (const Fila& f : filas) {
    pagos.push_back(PagoDePedido{
        .venta_id = f.entero("venta_id"),
        .fecha = f.texto("fecha"),
        .cliente = f.texto_opt("cliente"),
        .metodo_pago = f.texto("metodo_pago"),
        .monto = f.real("monto"),
        .origen = f.texto("origen"),
        .empleado_usuario = f.texto_opt("empleado_usuario"),
        .venta_total = f.real("venta_total"),
        .saldo_pendiente = f.real("saldo_pendiente"),
        .orden = f.entero("orden"),
        .resta = f.real("resta"),
    });
  }
  return pagos;
}

namespace {

// Lo que el pago inicial aplicó a la orden (ver historial_abonos), sobre la venta `v`.
const std::string MONTO_INICIAL =
    "(v.total - v.saldo_pendiente - COALESCE((SELECT SUM(a.monto) FROM abonos a WHERE a.venta_id = v.id), 0)"
    " - COALESCE((SELECT SUM(d.saldo_descontado) FROM devoluciones d WHERE d.venta_id = v.id), 0))";

// Los dos brazos de la lista, cada uno por su índice de fecha. Lo que resta tras un pago es el saldo
// de ahora más lo abonado después de él: la misma cuenta que el total menos lo pagado hasta ahí, pero
// sin recorrer la orden entera por cada renglón. El literal 'Apartado' es el del índice parcial.
struct Brazos {
  std::string iniciales;
  std::vector<Valor> valores_iniciales;
  std::string abonos;
  std::vector<Valor> valores_abonos;
};

Brazos brazos_de_pagos(const std::optional<QString>& inicio, const std::optional<QString>& fin,
                       const QString& cliente) {
  Brazos b;
  const FiltroPeriodo pv = filtro_periodo("v.fecha", inicio, fin);
  const FiltroPeriodo pa = filtro_periodo("a.fecha", inicio, fin);
  b.iniciales = "SELECT v.id AS venta_id, v.fecha AS fecha, v.cliente AS cliente, v.metodo_pago AS metodo_pago, " +
                MONTO_INICIAL +
                " AS monto, 'Pago inicial' AS origen, v.empleado_usuario AS empleado_usuario, v.total AS venta_total,"
                " v.saldo_pendiente AS saldo_pendiente, 0 AS orden,"
                " v.saldo_pendiente + COALESCE((SELECT SUM(a.monto) FROM abonos a WHERE a.venta_id = v.id), 0) AS resta"
                " FROM ventas v WHERE v.metodo_pago = 'Apartado' AND " +
                MONTO_INICIAL + " > ?" + pv.sql;
  b.valores_iniciales = unir({TOLERANCIA_MONTO}, pv.valores);
  b.abonos =
      "SELECT a.venta_id AS venta_id, a.fecha AS fecha, v.cliente AS cliente, v.metodo_pago AS metodo_pago,"
      " a.monto AS monto, 'Abono' AS origen, a.empleado_usuario AS empleado_usuario, v.total AS venta_total,"
      " v.saldo_pendiente AS saldo_pendiente, a.id AS orden,"
      " v.saldo_pendiente + COALESCE((SELECT SUM(b.monto) FROM abonos b WHERE b.venta_id = a.venta_id"
      "  AND (b.fecha > a.fecha OR (b.fecha = a.fecha AND b.id > a.id))), 0) AS resta"
      " FROM abonos a JOIN ventas v ON v.id = a.venta_id WHERE a.monto > ?" +
      pa.sql;
  b.valores_abonos = unir({TOLERANCIA_MONTO}, pa.valores);
  const QString t = cliente.trimmed();
  if (!t.isEmpty()) {
    const QString patron = patron_like(plegar_busqueda(t));
    b.iniciales += " AND plegar(v.cliente) LIKE ? ESCAPE '\\'";
    b.valores_iniciales.push_back(patron);
    b.abonos += " AND plegar(v.cliente) LIKE ? ESCAPE '\\'";
    b.valores_abonos.push_back(patron);
  }
  return b;
}

// El orden de la lista: el más nuevo primero; a la misma hora, el abono antes que el pago inicial.
bool va_antes(const Fila& x, const Fila& y) {
  const QString fx = x.texto(QStringLiteral("fecha")), fy = y.texto(QStringLiteral("fecha"));
  if (fx != fy) return fx > fy;
  const auto ox = x.entero(QStringLiteral("orden")), oy = y.entero(QStringLiteral("orden"));
  if (ox != oy) return ox > oy;
  return x.entero(QStringLiteral("venta_id")) > y.entero(QStringLiteral("venta_id"));
}

}  // namespace

std::vector<Fila> Database::historial_abonos_tramo(const std::optional<QString>& fecha_inicio,
                                                   const std::optional<QString>& fecha_fin, const QString& cliente,
                                                   const std::optional<CursorPagos>& despues_de, long long limite) {
  limite = std::max(0LL, limite);
  Brazos b = brazos_de_pagos(fecha_inicio, fecha_fin, cliente);
  if (despues_de) {
    // La fecha sola va primero para que el índice empiece ahí.
    b.iniciales += " AND v.fecha <= ? AND (v.fecha, 0, v.id) < (?, ?, ?)";
    b.valores_iniciales.insert(b.valores_iniciales.end(),
                               {despues_de->fecha, despues_de->fecha, despues_de->orden, despues_de->venta_id});
    b.abonos += " AND a.fecha <= ? AND (a.fecha, a.id, a.venta_id) < (?, ?, ?)";
    b.valores_abonos.insert(b.valores_abonos.end(),
                            {despues_de->fecha, despues_de->fecha, despues_de->orden, despues_de->venta_id});
  }
  b.iniciales += " ORDER BY v.fecha DESC, v.id DESC LIMIT ?";
  b.valores_iniciales.push_back(limite);
  b.abonos += " ORDER BY a.fecha DESC, a.id DESC LIMIT ?";
  b.valores_abonos.push_back(limite);
  LecturaConsistente lectura(*conn_);
  std::vector<Fila> x = conn_->consultar(b.iniciales, b.valores_iniciales);
  std::vector<Fila> y = conn_->consultar(b.abonos, b.valores_abonos);
  std::vector<Fila> r;
  r.reserve(static_cast<std::size_t>(limite));
  std::size_t i = 0, j = 0;
  while (static_cast<long long>(r.size()) < limite && (i < x.size() || j < y.size())) {
    if (j == y.size() || (i < x.size() && va_antes(x[i], y[j])))
      r.push_back(std::move(x[i++]));
    else
      r.push_back(std::move(y[j++]));
  }
  return r;
}

TotalesHistorialAbonos Database::totales_historial_abonos(const std::optional<QString>& fecha_inicio,
                                                          const std::optional<QString>& fecha_fin,
                                                          const QString& cliente) {
  const Brazos b = brazos_de_pagos(fecha_inicio, fecha_fin, cliente);
  const auto f = conn_->consultar_uno(
      "WITH p AS (" + b.iniciales + " UNION ALL " + b.abonos +
          ") SELECT COUNT(*) AS n, COALESCE(SUM(monto), 0) AS cobrado,"
          " COALESCE((SELECT SUM(s) FROM (SELECT MAX(saldo_pendiente) AS s FROM p GROUP BY venta_id)), 0) AS adeudo"
          " FROM p",
      unir(b.valores_iniciales, b.valores_abonos));
  return {f->entero(QStringLiteral("n")), f->real(QStringLiteral("cobrado")), f->real(QStringLiteral("adeudo"))};
}

}  // namespace bruvela
