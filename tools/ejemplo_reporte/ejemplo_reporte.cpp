// Uso: ejemplo_reporte [carpeta] [logo]
// Arma una base temporal con el catálogo de ejemplo y un mes de movimientos (agosto de 2026: ventas,
// órdenes de lavado con abonos, turnos con faltantes, compras, una lista de compra) y escribe como PNG
// el reporte de ventas y balance del mes y los siete reportes de tabla.
#include <QDir>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <cstdio>
#include <functional>
#include <memory>
#include <random>

#include "nucleo/database.h"
#include "reportes/reporte_balance.h"
#include "reportes/reporte_tablas.h"

using namespace bruvela;

namespace {

// Simulates a month of shop activity in a throwaway database, then renders each report from what
// was stored. sembrar_mes does this by moving the database's fixed clock forward through each day
// before it records shifts, sales and payments, so the order of its calls decides the dates. main
// then runs a list of deferred generators against that same database and saves every page they
// return. One failed report does not stop the others.
const QString NEGOCIO = QStringLiteral("Lavandería Bruvela");
const QDate PRIMER_DIA(2026, 8, 1);
const QDate ULTIMO_DIA(2026, 8, 31);

// Replaces the clock of `db` with one stopped at the given minute, which stays in force until the
// next call. Hour and minute are padded to two digits: 9 and 7 end the text with " 09:07:00".
void a_la_hora(Database& db, const QDate& dia, int hora, int minuto = 0) {
  db.set_reloj(
      reloj_fijo(texto_fecha(dia) +
                 QStringLiteral(" %1:%2:00").arg(hora, 2, 10, QLatin1Char('0')).arg(minuto, 2, 10, QLatin1Char('0'))));
}

// Builds a cart line from a variant row, which must carry the product name and the two "_efectivo"
// prices read here. servicio_id is left at its default; servicio below does the reverse and leaves
// the variant and product ids alone.
RenglonCarrito renglon(const Fila& v, double cantidad) {
  return {.variante_id = v.entero("id"),
          .producto_id = v.entero("producto_id"),
          .nombre = v.texto("nombre_producto"),
          .variante_desc = Database::formatear_variante_desc(v.texto_opt("tamano"), v.texto_opt("sabor")),
          .cantidad = cantidad,
          .precio_unitario = v.real("precio_venta_efectivo"),
          .costo_unitario = v.real("precio_costo_efectivo")};
}

RenglonCarrito servicio(const Fila& s, double cantidad) {
  return {.servicio_id = s.entero("id"),
          .nombre = s.texto("nombre"),
          .cantidad = cantidad,
          .precio_unitario = s.real("costo"),
          .costo_unitario = s.real("costo_estimado")};
}

// Needs at least three active services and four variants, because they are picked by fixed
// positions further down. A client is added if there is none.
void sembrar_mes(Database& db) {
  // The fixed seed repeats the same month on each run of one build. Adding, removing or reordering
  // a call to `entre` shifts every later draw and so changes the month. Both ends of its range are
  // included.
  std::mt19937 azar(20260801);
  auto entre = [&](int a, int b) { return std::uniform_int_distribution<int>(a, b)(azar); };
  const std::vector<VarianteConProducto> variantes = db.buscar_variantes();
  const std::vector<Fila> servicios = db.conn().consultar("SELECT * FROM servicios WHERE activo = 1 ORDER BY id");
  std::vector<Fila> clientes = db.listar_clientes();
  if (clientes.empty()) {
    DatosCliente nuevo;
    nuevo.nombre = QStringLiteral("María Fernanda Ruiz");
    db.agregar_cliente(nuevo);
    clientes = db.listar_clientes();
  }
  // Returns a reference into `clientes`, so the vector must not be empty or change from here on.
  auto algun_cliente = [&]() -> const Fila& {
    return clientes[static_cast<std::size_t>(entre(0, static_cast<int>(clientes.size()) - 1))];
  };
  // Each order's id with the day it was placed, kept to find the ones due for payment three days
  // later.
  std::vector<std::pair<std::int64_t, QDate>> ordenes;
  for (QDate dia = PRIMER_DIA; dia <= ULTIMO_DIA; dia = dia.addDays(1)) {
    a_la_hora(db, dia, 8);
    const auto turno = db.abrir_turno(QStringLiteral("caja1"), 500);
    // Sundays get two sales, other days four to ten. With at most ten, the last falls between
    // 18:00 and 18:59, still before the 19:00 payments.
    const int ventas = dia.dayOfWeek() == 7 ? 2 : entre(4, 10);
    for (int k = 0; k < ventas; ++k) {
      a_la_hora(db, dia, 9 + k, entre(0, 59));
      std::vector<RenglonCarrito> carrito{servicio(servicios[static_cast<std::size_t>(entre(0, 2))], entre(3, 9))};
      if (entre(0, 2) == 0)
        carrito.push_back(
            renglon(variantes[static_cast<std::size_t>(entre(0, static_cast<int>(variantes.size()) - 1))], 1));
      // The first sale of days 1, 5, 9 and so on up to 29 becomes an order, eight in the month,
      // with delivery two days later at 18:00.
      if (k == 0 && dia.day() % 4 == 1) {
        const Fila& c = algun_cliente();
        const auto id = db.registrar_venta(
            carrito, METODO_PEDIDO, c.texto("nombre"), 50, QStringLiteral("caja1"),
            {.cliente_id = c.entero("id"),
             .fecha_entrega = texto_fecha(dia.addDays(2)) + QStringLiteral(" 18:00"),
             .instrucciones = QStringLiteral("Sin suavizante; la ropa blanca aparte y la camisa en gancho.")});
        ordenes.push_back({id, dia});
      } else {
        db.registrar_venta(carrito, QStringLiteral("Efectivo"), algun_cliente().texto("nombre"), 2000,
                           QStringLiteral("caja1"));
      }
    }
    // An order matches on one day only: that of day 1 on day 4. The one from day 29 would match on
    // day 32, past the loop, so it keeps its balance.
    for (auto& [id, desde] : ordenes)
      if (desde.daysTo(dia) == 3) {
        a_la_hora(db, dia, 19);
        // The balance is read back from the database because the cart totals are random. Less than
        // half a cent counts as paid.
        const double saldo = db.conn().escalar("SELECT saldo_pendiente FROM ventas WHERE id = ?", {id}).real();
        // On days 8, 16 and 24 only half is paid, and since no second payment follows, those
        // orders stay partly owed.
        if (saldo > 0.005) db.registrar_abono(id, dia.day() % 8 == 0 ? saldo / 2 : saldo, QStringLiteral("caja2"));
      }
    // Recorded before the expected amount is calculated below. It sets no time of its own: on days
    // 12 and 24 the clock is at 19:00 from a payment, on the others at the last sale.
    if (dia.day() % 6 == 0) db.registrar_movimiento_caja("SALIDA", 120, QStringLiteral("Gas"), QStringLiteral("caja1"));
    a_la_hora(db, dia, 21, 30);
    const double esperado = db.calcular_corte_caja(turno).monto_esperado;
    // Days 9, 18 and 27 close 35.50 short of the expected amount; the rest close exact.
    db.cerrar_turno(turno, dia.day() % 9 == 0 ? esperado - 35.5 : esperado);
  }
  // The clock goes back into the month once every shift is closed. It then stays at this time,
  // also for the shopping list that main saves later.
  a_la_hora(db, QDate(2026, 8, 20), 11);
  const auto proveedores = db.listar_proveedores();
  const std::int64_t proveedor = proveedores.empty() ? 0 : proveedores.front().entero("id");
  if (proveedor != 0) {
    const Fila& v = variantes.front();
    db.registrar_compra(proveedor,
                        {{v.entero("id"), v.entero("producto_id"), v.texto("nombre_producto"), {}, 12, 38.5}},
                        QStringLiteral("admin"), QStringLiteral("Factura A-1021, pago a 15 días"));
  }
  // Dos variantes quedan bajo su mínimo para que el reporte tenga alertas.
  db.conn().ejecutar("UPDATE variantes SET stock = stock_minimo - 1 WHERE id IN (?, ?)",
                     {variantes[1].entero("id"), variantes[3].entero("id")});
  DatosProducto p{.nombre = variantes.back().texto("nombre_producto"), .precio_costo = 40, .precio_venta = 75};
  db.editar_producto(variantes.back().entero("producto_id"), p, QStringLiteral("admin"));
}

}  // namespace

int main(int argc, char** argv) {
  // Must be set before QGuiApplication is built, which is when Qt picks its platform. A value
  // already given in the environment wins.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  const QStringList args = app.arguments();
  QDir carpeta(args.size() > 1 ? args[1] : QDir::currentPath());
  OpcionesReporte op;
  if (args.size() > 2 && !args[2].isEmpty()) op.logo_path = args[2];
  op.generado = QDateTime(ULTIMO_DIA, QTime(21, 45));

  // Declared before `db` so that it is destroyed after it, and the folder outlives the database
  // that uses it.
  QTemporaryDir dir;
  // The clock starts the day before PRIMER_DIA, ahead of the reported period.
  Database db(dir.filePath(QStringLiteral("ejemplo.db")), reloj_fijo(QStringLiteral("2026-07-31 09:00:00")));
  try {
    db.cargar_bd_ejemplo();
    sembrar_mes(db);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "No se pudo sembrar la base de ejemplo: %s\n", e.what());
    return 1;
  }
  const QString desde = texto_fecha(PRIMER_DIA), hasta = texto_fecha(ULTIMO_DIA);
  const QString periodo = QStringLiteral("Del %1 al %2").arg(desde, hasta);

  struct Salida {
    const char* archivo;
    // Deferred so that each report runs inside the loop's own try. The lambdas capture main's
    // locals by reference, so they must not outlive them.
    std::function<std::shared_ptr<DocumentoReporte>()> generar;
  };
  const std::vector<Salida> salidas{
      {"reporte_balance.png",
       [&] {
         // Wraps the single image as a document so the loop below can treat it like the paged
         // reports.
         return std::make_shared<ImagenUnica>(
             generar_reporte_imagen(NEGOCIO, periodo, leer_datos_balance(db, desde, hasta, 500), op));
       }},
      {"reporte_inventario.png",
       [&] {
         return generar_inventario_imagen(NEGOCIO, QStringLiteral("Todos los productos activos"), db.buscar_variantes(),
                                          op);
       }},
      {"reporte_auditoria.png",
       [&] {
         return generar_auditoria_imagen(NEGOCIO, periodo, db.listar_auditoria(desde, hasta),
                                         {{QStringLiteral("EDITAR_PRODUCTO"), QStringLiteral("Editó un producto")},
                                          {QStringLiteral("FALTANTE_CAJA"), QStringLiteral("Faltante de caja")}},
                                         op);
       }},
      {"reporte_compras.png",
       [&] { return generar_compras_imagen(NEGOCIO, periodo, db.listar_compras(desde, hasta), op); }},
      {"reporte_lista_compra.png",
       [&] {
         const auto proveedores = db.listar_proveedores();
         std::vector<RenglonListaCompra> renglones = db.sugerencia_lista_compra();
         // A line with no variant or product id, next to the suggested ones: 4 at 85.50, 342 in
         // all.
         renglones.push_back({.nombre_producto = QStringLiteral("Etiquetas térmicas para talón (rollo de 500)"),
                              .cantidad = 4,
                              .costo_estimado = 85.5});
         // This generator writes to the database, so running it twice would save two lists.
         const auto id = db.guardar_lista_compra(
             QStringLiteral("Reposición de fin de mes"), renglones,
             {.proveedor_id = proveedores.empty() ? std::nullopt : std::optional(proveedores.front().entero("id")),
              .notas = QStringLiteral("Pedir factura a nombre del negocio.")});
         const ListaCompraConDetalle l = db.obtener_lista_compra(id);
         return generar_lista_compra_imagen(NEGOCIO, *l.lista, l.renglones, op);
       }},
      {"reporte_pagos.png",
       [&] { return generar_historial_abonos_imagen(NEGOCIO, periodo, db.historial_abonos(desde, hasta), op); }},
      {"reporte_ventas.png",
       [&] { return generar_historial_ventas_imagen(NEGOCIO, periodo, db.historial_ventas(desde, hasta), op); }},
      {"reporte_pedidos.png",
       [&] {
         return generar_pedidos_especiales_imagen(NEGOCIO, QStringLiteral("Todas las órdenes"),
                                                  db.listar_pedidos_especiales(), op);
       }},
  };
  int estado = 0;
  for (const Salida& s : salidas) {
    const QString ruta = carpeta.filePath(QString::fromUtf8(s.archivo));
    try {
      const std::shared_ptr<DocumentoReporte> doc = s.generar();
      // Una imagen por página: la segunda y las que siguen llevan su número.
      for (int i = 0; i < doc->paginas(); ++i) {
        // Page 0 keeps the plain name and page 1 of reporte_ventas.png becomes
        // reporte_ventas_p2.png. The copy is needed because replace changes the string it is
        // called on.
        const QString nombre =
            i == 0 ? ruta : QString(ruta).replace(QStringLiteral(".png"), QStringLiteral("_p%1.png").arg(i + 1));
        const QImage img = doc->pagina(i);
        // save reports failure by returning false, for example when the folder does not exist.
        // Throwing sends it to the same handler as a failed query; pages already written remain.
        if (!img.save(nombre, "PNG")) throw std::runtime_error("no se pudo escribir el archivo");
        std::printf("%s (%dx%d)\n", qPrintable(QDir::toNativeSeparators(nombre)), img.width(), img.height());
      }
    } catch (const std::exception& e) {
      std::fprintf(stderr, "%s: %s\n", qPrintable(ruta), e.what());
      estado = 1;
    }
  }
  return estado;
}
