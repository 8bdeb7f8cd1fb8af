/*
 * Fills a store database with a repeatable year of trade by inserting rows directly through
 * prepared statements. The catalogue and the customers go in first, and the generated variants are
 * also kept in memory. The day loop then draws sales from that list and adds cash, stock and audit
 * rows for the same date. One fixed-seed generator feeds all the draws, so adding, removing or
 * reordering a draw changes all the data drawn after it.
 */
#pragma once

// Una tienda con mucho movimiento, sembrada con INSERT directos en una transacción: 20,000
// variantes, 5,000 clientes y un año con 300,000 ventas (con sus renglones, órdenes, abonos,
// movimientos y auditoría). Sin ventas, el mismo catálogo y los mismos clientes.

#include <QDate>
#include <QString>
#include <random>
#include <vector>

#include "nucleo/database.h"

namespace bruvela::banco {

struct TamanoTienda {
  // Variants come in pairs, one product for two sizes, so an odd number rounds down: 7 gives 3
  // products and 6 variants. With ventas above 0 at least 60 are needed, because each day's audit
  // rows use the first 60.
  int variantes = 20000;
  int clientes = 5000;
  int ventas = 300000;  // en el año 2026
};

// Expects seconds since midnight, 0 to 86399; 3725 gives "01:02:05" after the date.
inline QString momento_del_dia(const QDate& d, int segundos) {
  return texto_fecha(d) + QStringLiteral(" %1:%2:%3")
                              .arg(segundos / 3600, 2, 10, QChar('0'))
                              .arg(segundos / 60 % 60, 2, 10, QChar('0'))
                              .arg(segundos % 60, 2, 10, QChar('0'));
}

inline void sembrar_tienda(Database& db, const TamanoTienda& t) {
  Conexion& c = db.conn();
  std::mt19937 azar(20270105);
  auto entre = [&](int a, int b) { return std::uniform_int_distribution<int>(a, b)(azar); };
  Escritura w(c);
  // What a sale line needs, kept in memory so that no sale has to query the catalogue.
  struct Variante {
    long long id;
    QString nombre;
    double precio, costo;
  };
  std::vector<Variante> variantes;
  const char* tipos[] = {"Detergente", "Suavizante", "Cloro", "Jabón", "Quitamanchas", "Almidón", "Ganchos", "Bolsas"};
  Sentencia producto =
      c.preparar("INSERT INTO productos (nombre, categoria, precio_costo, precio_venta) VALUES (?, 'Insumos', ?, ?)");
  Sentencia variante = c.preparar(
      "INSERT INTO variantes (producto_id, tamano, codigo, stock, stock_minimo) VALUES (?, ?, ?, 100000, 5)");
  for (int i = 0; i < t.variantes / 2; ++i) {
    const QString nombre = QStringLiteral("%1 %2").arg(QString::fromUtf8(tipos[i % 8])).arg(i);
    const double costo = 5 + i % 40, precio = 12.5 + i % 60;
    producto.reiniciar();
    producto.enlazar_todos({nombre, costo, precio});
    producto.ejecutar();
    // Read before the variants go in, since their inserts move the last id on.
    const long long pid = c.ultimo_id();
    for (int k = 0; k < 2; ++k) {
      variante.reiniciar();
      // The running number i * 2 + k keeps codes distinct: i = 3, k = 1 gives 7, padded to
      // "7500000000007".
      variante.enlazar_todos(
          {pid, k == 0 ? "1 L" : "5 L", QStringLiteral("750%1").arg(i * 2 + k, 10, 10, QLatin1Char('0'))});
      variante.ejecutar();
      // The large size doubles both figures. For i = 7 the product costs 12 and sells at 19.5, so
      // "5 L" is kept as 24 and 39.
      variantes.push_back({c.ultimo_id(), nombre, precio * (k + 1), costo * (k + 1)});
    }
  }
  Sentencia cliente = c.preparar("INSERT INTO clientes (nombre, telefono, correo) VALUES (?, ?, ?)");
  for (int i = 0; i < t.clientes; ++i) {
    cliente.reiniciar();
    cliente.enlazar_todos({QStringLiteral("Cliente %1 Pérez").arg(i), QStringLiteral("55%1").arg(i, 8, 10, QChar('0')),
                           QStringLiteral("cliente%1@correo.mx").arg(i)});
    cliente.ejecutar();
  }

  Sentencia venta = c.preparar(
      "INSERT INTO ventas (fecha, total, costo_total, metodo_pago, cliente, recibido, cambio, saldo_pendiente, "
      "fecha_entrega, estado_pedido, empleado_usuario) VALUES (?, ?, ?, ?, ?, ?, 0, ?, ?, ?, 'caja')");
  Sentencia renglon = c.preparar(
      "INSERT INTO venta_detalle (venta_id, variante_id, nombre_producto, cantidad, precio_unitario, costo_unitario, "
      "subtotal) VALUES (?, ?, ?, ?, ?, ?, ?)");
  Sentencia abono =
      c.preparar("INSERT INTO abonos (venta_id, fecha, monto, empleado_usuario) VALUES (?, ?, ?, 'caja')");
  Sentencia caja = c.preparar(
      "INSERT INTO movimientos_caja (fecha, tipo, monto, concepto, empleado_usuario) VALUES (?, ?, ?, 'gasto', "
      "'caja')");
  Sentencia inventario = c.preparar(
      "INSERT INTO movimientos_inventario (fecha, variante_id, nombre_producto, tipo, cantidad, motivo) "
      "VALUES (?, ?, ?, ?, ?, 'ajuste')");
  Sentencia auditoria = c.preparar(
      "INSERT INTO auditoria (fecha, empleado_usuario, accion, entidad, entidad_id, detalle) "
      "VALUES (?, 'ana', 'EDITAR_PRODUCTO', 'producto', ?, 'Cambio de precio')");
  const QDate primero(2026, 1, 1);
  const int dias = 365;
  const QString metodos[] = {QStringLiteral("Efectivo"), QStringLiteral("Tarjeta"), QStringLiteral("Transferencia"),
                             METODO_PEDIDO};
  long long hechas = 0;
  for (int n = 0; n < dias && t.ventas > 0; ++n) {
    const QDate dia = primero.addDays(n);
    // Cumulative target, so the division's remainder spreads over the year and the last day lands
    // exactly on t.ventas. With 300,000 sales, day one ends at 821 and day two at 1643, which is
    // 822 more.
    const long long meta = static_cast<long long>(t.ventas) * (n + 1) / dias;
    std::vector<int> horas;
    while (hechas + static_cast<long long>(horas.size()) < meta) horas.push_back(entre(8 * 3600, 21 * 3600 - 1));
    // Sorted so that sale ids rise with the time of day, as they would at a real till.
    std::sort(horas.begin(), horas.end());
    for (int h : horas) {
      const int lineas = entre(1, 3);
      std::vector<const Variante*> vs;
      double total = 0, costo = 0;
      for (int k = 0; k < lineas; ++k) {
        // Pointers into the vector stay valid because it stops growing once the catalogue is
        // seeded. The same variant may come up twice in one sale and then gets two lines.
        vs.push_back(&variantes[static_cast<std::size_t>(entre(0, static_cast<int>(variantes.size()) - 1))]);
        total += vs.back()->precio;
        costo += vs.back()->costo;
      }
      total = redondear_moneda(total);
      const QString& metodo = metodos[entre(0, 3)];
      const bool orden = metodo == METODO_PEDIDO;
      // About three in ten orders still owe 60%: a total of 100 leaves 60 pending and 40 received,
      // with state "Listo". The draw happens only for orders.
      const double saldo = orden && entre(0, 9) < 3 ? redondear_moneda(total * 0.6) : 0.0;
      venta.reiniciar();
      // The customer is stored by name, built like the seeded ones; std::max keeps the range valid
      // when there are no customers.
      venta.enlazar_todos({momento_del_dia(dia, h), total, costo, metodo,
                           QStringLiteral("Cliente %1 Pérez").arg(entre(0, std::max(0, t.clientes - 1))), total - saldo,
                           saldo, orden ? Valor(texto_fecha(dia.addDays(2))) : Valor(),
                           orden ? Valor(saldo > 0 ? "Listo" : "Entregado") : Valor()});
      venta.ejecutar();
      const long long vid = c.ultimo_id();
      for (const Variante* v : vs) {
        renglon.reiniciar();
        renglon.enlazar_todos({vid, v->id, v->nombre, 1.0, v->precio, v->costo, v->precio});
        renglon.ejecutar();
      }
      // About half of the fully paid orders also get a payment row.
      if (orden && saldo == 0 && entre(0, 1) == 0) {
        abono.reiniciar();
        abono.enlazar_todos({vid, momento_del_dia(dia, 20 * 3600), 1.0});
        abono.ejecutar();
      }
    }
    hechas = meta;
    for (int k = 0; k < 4; ++k) {
      caja.reiniciar();
      caja.enlazar_todos({momento_del_dia(dia, (9 + k) * 3600), k == 0 ? "ENTRADA" : "SALIDA", 50.0 + k * 25});
      caja.ejecutar();
      const Variante& v = variantes[static_cast<std::size_t>(entre(0, static_cast<int>(variantes.size()) - 1))];
      inventario.reiniciar();
      inventario.enlazar_todos(
          {momento_del_dia(dia, (10 + k) * 3600), v.id, v.nombre, k == 0 ? "ENTRADA" : "SALIDA", entre(1, 12)});
      inventario.ejecutar();
    }
    for (int k = 0; k < 60; ++k) {
      auditoria.reiniciar();
      // Uses no draw: variants 0 to 59, one per minute from 08:00 to 08:59.
      auditoria.enlazar_todos({momento_del_dia(dia, 8 * 3600 + k * 60), variantes[static_cast<std::size_t>(k)].id});
      auditoria.ejecutar();
    }
  }
  w.confirmar();
}

}  // namespace bruvela::banco
