// Registro de ventas y órdenes de lavado, y su lectura: la venta con renglones y los historiales.

#include <algorithm>
#include <cmath>
#include <map>

#include "nucleo/database.h"
#include "nucleo/database/comun.h"
#include "nucleo/limites.h"

namespace bruvela {

namespace {

// Primer estado de una orden de lavado.
const QString ESTADO_PEDIDO_INICIAL = QStringLiteral("Recibido");

// Las cantidades enteras se guardan como enteros; los kilos con decimales, como reales.
Valor valor_cantidad(double c) {
  if (std::nearbyint(c) == c && std::fabs(c) < 9e15) return Valor(static_cast<long long>(c));
  return Valor(c);
}

}  // namespace

std::int64_t Database::registrar_venta(const std::vector<RenglonCarrito>& carrito, const QString& metodo_pago,
                                       const std::optional<QString>& cliente, std::optional<double> recibido,
                                       const std::optional<QString>& empleado_usuario, const OpcionesVenta& op) {
  if (carrito.empty()) throw ErrorValidacion(QStringLiteral("El carrito está vacío."));
  double descuento = op.descuento_porcentaje;
  if (!(descuento >= 0 && descuento <= 100))
    throw ErrorValidacion(QStringLiteral("El porcentaje de descuento debe estar entre 0 y 100."));
  bool es_pedido = METODOS_PAGO_SALDO_PENDIENTE.contains(metodo_pago);
  if (es_pedido && !op.cliente_id)
    throw ErrorValidacion(QStringLiteral("Debes elegir un cliente registrado para una orden de lavado."));
  std::optional<QString> fecha_entrega = nulo_si_vacio(op.fecha_entrega, false);
  if (es_pedido && !fecha_entrega)
    throw ErrorValidacion(QStringLiteral("Una orden de lavado necesita una fecha de entrega."));

  // El candado de escritura se toma antes de leer stock y crédito: otra conexión no puede
  // cambiarlos entre la revisión y la escritura.
  Escritura w(*conn_);

  // Variantes que cuentan stock: lo guardado y lo pedido hasta ahora, sumando todos los renglones.
  struct Existencia {
    long long stock;
    double pedido;
  };
  std::map<std::int64_t, Existencia> contadas;
  // El stock de todas las variantes del carrito, en una consulta (los "?" salen de la cuenta, no de
  // datos). Una búsqueda por id en cada parte del UNION ALL: un IN (...) arma antes una tabla
  // temporal con la lista, y eso cuesta más que las búsquedas.
  struct Guardada {
    long long stock;
    bool controla_stock;
  };
  std::map<std::int64_t, Guardada> guardadas;
  {
    std::vector<Valor> ids;
    for (const RenglonCarrito& r : carrito) {
      if (!r.variante_id) continue;
      Valor id(static_cast<long long>(*r.variante_id));
      if (std::find(ids.begin(), ids.end(), id) == ids.end()) ids.push_back(std::move(id));
    }
    // De cien en cien: SQLite no acepta más de 500 partes en un UNION.
    constexpr std::size_t POR_CONSULTA = 100;
    for (std::size_t desde = 0; desde < ids.size(); desde += POR_CONSULTA) {
      const std::vector<Valor> tanda(
          ids.begin() + static_cast<std::ptrdiff_t>(desde),
          ids.begin() + static_cast<std::ptrdiff_t>(std::min(ids.size(), desde + POR_CONSULTA)));
      std::string sql;
      for (std::size_t i = 0; i < tanda.size(); ++i)
        sql +=
            (i == 0 ? "" : " UNION ALL ") + std::string("SELECT id, stock, controla_stock FROM variantes WHERE id = ?");
      Sentencia s = conn_->preparar(sql);
      s.enlazar_todos(tanda);
      while (s.paso())
        guardadas.emplace(s.columna(0).entero(), Guardada{s.columna(1).entero(), s.columna(2).entero() != 0});
    }
  }
  for (const RenglonCarrito& r : carrito) {
    if (!(r.cantidad > 0) || !std::isfinite(r.cantidad))
      throw ErrorValidacion(QStringLiteral("La cantidad de '%1' debe ser mayor a cero.").arg(r.nombre));
    if (!std::isfinite(r.precio_unitario) || !std::isfinite(r.costo_unitario))
      throw ErrorValidacion(QStringLiteral("El precio de '%1' no es un número válido.").arg(r.nombre));
    if (!limites::cantidad_admisible(r.cantidad))
      limites::exigir_cantidad(r.cantidad, QStringLiteral("La cantidad de '%1'").arg(r.nombre));
    if (!limites::precio_admisible(r.precio_unitario))
      limites::exigir_precio(r.precio_unitario, QStringLiteral("El precio de '%1'").arg(r.nombre));
    if (!limites::precio_admisible(r.costo_unitario))
      limites::exigir_precio(r.costo_unitario, QStringLiteral("El costo de '%1'").arg(r.nombre));
    if (!r.variante_id) continue;
    auto it = contadas.find(*r.variante_id);
    if (it == contadas.end()) {
      auto g = guardadas.find(*r.variante_id);
      if (g == guardadas.end()) throw ErrorValidacion(QStringLiteral("El producto '%1' ya no existe.").arg(r.nombre));
      if (!g->second.controla_stock) continue;
      it = contadas.emplace(*r.variante_id, Existencia{g->second.stock, 0}).first;
    }
    // Un stock contado es de piezas enteras; media pieza lo dejaría con decimales.
    if (std::nearbyint(r.cantidad) != r.cantidad)
      throw ErrorValidacion(QStringLiteral("La cantidad de '%1' debe ser un número entero de piezas.").arg(r.nombre));
    it->second.pedido += r.cantidad;
    if (!op.permitir_sin_stock && it->second.pedido > static_cast<double>(it->second.stock))
      throw ErrorValidacion(QStringLiteral("Stock insuficiente para '%1'. Disponible: %2, solicitado: %3")
                                .arg(r.nombre)
                                .arg(it->second.stock)
                                .arg(texto_real(it->second.pedido)));
  }

  double lista = 0;
  double costo = 0;
  double suma = 0;
  std::vector<double> subtotales;
  subtotales.reserve(carrito.size());
  const std::shared_ptr<const PromocionesVigentes> vigentes =
      op.precios_fijos ? std::make_shared<const PromocionesVigentes>() : promociones_vigentes();
  for (const RenglonCarrito& r : carrito) {
    lista += r.cantidad * r.precio_unitario;
    costo += r.cantidad * r.costo_unitario;
    double s = op.precios_fijos ? redondear_centavos(r.cantidad * r.precio_unitario)
                                : calcular_subtotal_linea(*vigentes, r.producto_id, r.categoria, r.cantidad,
                                                          r.precio_unitario, descuento)
                                      .subtotal;
    subtotales.push_back(s);
    suma += s;
  }
  double total = redondear_moneda(suma);
  double descuento_monto = lista - total;

  bool recibido_valido = recibido && std::isfinite(*recibido);
  if (recibido_valido) limites::exigir_monto(*recibido, QStringLiteral("El monto recibido"));
  if (es_pedido) {
    if (!recibido_valido || *recibido <= 0)
      throw ErrorValidacion(QStringLiteral("El monto que abona debe ser mayor a cero."));
  } else if (recibido && (!recibido_valido || (*recibido < total && !montos_iguales(*recibido, total)))) {
    throw ErrorValidacion(QStringLiteral("El monto recibido es menor al total de la venta."));
  }
  std::optional<double> cambio;
  double saldo = 0;
  if (recibido) {
    cambio = *recibido - total;
    saldo = std::max(0.0, redondear_centavos(total - *recibido));
  }

  if (es_pedido && saldo > TOLERANCIA_MONTO && op.respetar_limite_credito) {
    double limite = conn_->escalar("SELECT limite_credito FROM clientes WHERE id = ?", {*op.cliente_id}).real();
    if (limite > 0) {
      double deuda = conn_
                         ->escalar(
                             "SELECT COALESCE(SUM(saldo_pendiente), 0) FROM ventas "
                             "WHERE cliente_id = ? AND saldo_pendiente > ?",
                             {*op.cliente_id, TOLERANCIA_MONTO})
                         .real();
      if (deuda + saldo > limite + 0.01)
        throw ErrorValidacion(
            QStringLiteral("Esta venta dejaría al cliente debiendo %1, por arriba de su límite de crédito (%2). "
                           "Ya debe %3; le quedan %4 disponibles de crédito.")
                .arg(formato_moneda(deuda + saldo), formato_moneda(limite), formato_moneda(deuda),
                     formato_moneda(std::max(0.0, limite - deuda))));
    }
  }

  conn_->ejecutar(
      "INSERT INTO ventas (fecha, total, costo_total, metodo_pago, cliente, cliente_id, recibido, cambio, "
      "descuento_porcentaje, descuento_monto, saldo_pendiente, fecha_entrega, instrucciones, estado_pedido, "
      "empleado_usuario) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
      {ahora_texto(), total, costo, metodo_pago, cliente, op.cliente_id, recibido, cambio, valor_cantidad(descuento),
       descuento_monto, saldo, fecha_entrega, nulo_si_vacio(op.instrucciones),
       es_pedido ? Valor(ESTADO_PEDIDO_INICIAL) : Valor(), empleado_usuario});
  std::int64_t venta_id = conn_->ultimo_id();

  for (std::size_t i = 0; i < carrito.size(); ++i) {
    const RenglonCarrito& r = carrito[i];
    // Lo que el renglón le quita de verdad al stock: nada si la variante no lo cuenta, y sin
    // pasar de cero en una venta que se acepta sin stock. Borrar el historial devuelve solo eso.
    Valor descontado;
    auto contada = r.variante_id ? contadas.find(*r.variante_id) : contadas.end();
    if (r.variante_id) {
      long long quita = 0;
      if (contada != contadas.end()) {
        quita = static_cast<long long>(r.cantidad);
        if (op.permitir_sin_stock) quita = std::clamp(contada->second.stock, 0LL, quita);
        contada->second.stock -= quita;
      }
      descontado = Valor(quita);
    }
    conn_->ejecutar(
        "INSERT INTO venta_detalle (venta_id, variante_id, servicio_id, empleado_atendio, nombre_producto, "
        "variante_desc, cantidad, precio_unitario, costo_unitario, subtotal, stock_descontado) "
        "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
        {venta_id, r.variante_id, r.servicio_id, r.empleado_atendio, r.nombre, r.variante_desc,
         valor_cantidad(r.cantidad), r.precio_unitario, r.costo_unitario, subtotales[i], descontado});
    if (contada == contadas.end()) continue;
    conn_->ejecutar("UPDATE variantes SET stock = stock - ? WHERE id = ? AND controla_stock = 1",
                    {descontado, *r.variante_id});
  }
  w.confirmar();
  return venta_id;
}

VentaConDetalle Database::obtener_venta(std::int64_t venta_id) {
  LecturaConsistente l(*conn_);
  VentaConDetalle v;
  auto f = conn_->consultar_uno(
      "SELECT v.*, e.nombre_completo AS empleado_nombre_completo FROM ventas v "
      "LEFT JOIN empleados e ON e.usuario = v.empleado_usuario WHERE v.id = ?",
      {venta_id});
  if (!f) return v;
  v.venta = std::move(*f);
  // Los nombres salen en el ticket: uno que llegó larguísimo en un archivo se dibuja cortado.
  for (const auto& [columna, que] : {std::pair{"empleado_nombre_completo", "El nombre de un empleado"},
                                     std::pair{"cliente", "El nombre de un cliente"}}) {
    const QString c = QString::fromLatin1(columna);
    if (!v.venta.es_nulo(c))
      v.venta.poner(c,
                    limites::recortar_leido(v.venta.texto(c), limites::LARGO_NOMBRE_PERSONA, QString::fromUtf8(que)));
  }
  v.detalle = conn_->consultar("SELECT * FROM venta_detalle WHERE venta_id = ? ORDER BY id", {venta_id});
  return v;
}

std::vector<Fila> Database::historial_ventas(const std::optional<QString>& fecha_inicio,
                                             const std::optional<QString>& fecha_fin) {
  const FiltroPeriodo p = filtro_periodo("fecha", fecha_inicio, fecha_fin);
  // Un mes son miles de filas: se cuentan antes (solo el índice de fecha) para reservar de una vez y
  // no mover la lista cada vez que crece.
  LecturaConsistente lectura(*conn_);
  const auto n = conn_->escalar("SELECT COUNT(*) FROM ventas WHERE 1 = 1" + p.sql, p.valores).entero();
  std::vector<Fila> filas;
  filas.reserve(static_cast<std::size_t>(std::max<std::int64_t>(0, n)));
  Sentencia s = conn_->preparar("SELECT * FROM ventas WHERE 1 = 1" + p.sql + " ORDER BY fecha DESC, id DESC");
  s.enlazar_todos(p.valores);
  while (s.paso()) filas.push_back(s.fila());
  return filas;
}

std::vector<Fila> Database::historial_ventas_tramo(const std::optional<QString>& fecha_inicio,
                                                   const std::optional<QString>& fecha_fin,
                                                   const std::optional<CursorVentas>& despues_de, long long saltar,
                                                   long long limite) {
  // Tras una venta del periodo, su fecha ya es el tope: el índice de fecha empieza ahí en vez de recorrer
  // otra vez lo ya leído, y cada tramo cuesta lo mismo vaya donde vaya el recorrido.
  FiltroPeriodo p = filtro_periodo("fecha", fecha_inicio, despues_de ? std::nullopt : fecha_fin);
  std::string sql = "SELECT * FROM ventas WHERE 1 = 1" + p.sql;
  std::vector<Valor> valores = p.valores;
  if (despues_de) {
    sql += " AND fecha <= ? AND (fecha < ? OR id < ?)";
    valores.insert(valores.end(), {despues_de->fecha, despues_de->fecha, despues_de->id});
    saltar = 0;
  }
  sql += " ORDER BY fecha DESC, id DESC LIMIT ? OFFSET ?";
  valores.insert(valores.end(), {std::max(0LL, limite), std::max(0LL, saltar)});
  return conn_->consultar(sql, valores);
}

TotalesHistorialVentas Database::totales_historial_ventas(const std::optional<QString>& fecha_inicio,
                                                          const std::optional<QString>& fecha_fin) {
  const FiltroPeriodo p = filtro_periodo("fecha", fecha_inicio, fecha_fin);
  auto f = conn_->consultar_uno(
      "SELECT COUNT(*) AS n, COALESCE(SUM(total), 0) AS total, COALESCE(SUM(costo_total), 0) AS costo FROM ventas "
      "WHERE 1 = 1" +
          p.sql,
      p.valores);
  return {f->entero(QStringLiteral("n")), f->real(QStringLiteral("total")), f->real(QStringLiteral("costo"))};
}

HistorialCliente Database::historial_compras_cliente(std::int64_t cliente_id, int limite) {
  LecturaConsistente l(*conn_);
  HistorialCliente h;
  h.ventas = conn_->consultar("SELECT * FROM ventas WHERE cliente_id = ? ORDER BY fecha DESC, id DESC LIMIT ?",
                              {cliente_id, limite});
  auto t = conn_->consultar_uno(
      "SELECT COUNT(*) AS n, COALESCE(SUM(total), 0) AS suma FROM ventas WHERE cliente_id = ?", {cliente_id});
  h.num_compras = t->entero(QStringLiteral("n"));
  h.total_gastado = t->real(QStringLiteral("suma"));
  return h;
}

}  // namespace bruvela
