/*
 * Checks the table reports of the business by drawing them and inspecting both the recorded texts
 * (content, position, size, color) and single pixels of the first page. Small builders make input
 * rows, opciones() fixes the clock and hands the generator a vector to record into, and dibujo(),
 * columna() and ultimos() query that vector afterwards. One test runs the same empty and two-row
 * checks over a table of cases, another does the same for character limits, and the rest cover
 * rules particular to one report. The payments test is the exception on input: it seeds a
 * temporary database and feeds the report what historial_abonos() returns.
 */
#include "reportes/reporte_tablas.h"

#include <gtest/gtest.h>

#include <functional>

#include "nucleo/database.h"
#include "nucleo/reportes_siembra.h"
#include "soporte/base_temporal.h"

namespace bruvela {
namespace {

const QString NEGOCIO = QStringLiteral("Lavandería Bruvela");
const QString FILTRO = QStringLiteral("Filtro: todo");

// The row holds only the columns listed. A column given as Valor() is present but null, which the
// reports treat differently from a column that is absent, so leave a key out only to test absence.
Fila fila(std::initializer_list<std::pair<const char*, Valor>> campos) {
  Fila f;
  for (const auto& [c, v] : campos) f.poner(QString::fromUtf8(c), v);
  return f;
}

// The sale price 1234.5 is there to exercise the thousands separator ("$1,234.50"). stock and
// minimo are parameters because their comparison decides the row's background.
Fila producto(const QString& nombre, long long stock, long long minimo) {
  return fila({{"codigo", "DET-1"},
               {"nombre_producto", nombre},
               {"tamano", "1 L"},
               {"sabor", "Lavanda"},
               {"categoria", "Insumos"},
               {"tipo_producto", "Producto"},
               {"precio_costo_efectivo", 30.0},
               {"precio_venta_efectivo", 1234.5},
               {"stock", stock},
               {"stock_minimo", minimo}});
}
// The default action has an entry in ETIQUETAS; pass another code to reach the branch that prints
// the code itself.
Fila auditoria(const QString& detalle, const QString& accion = QStringLiteral("EDITAR_PRODUCTO")) {
  return fila(
      {{"fecha", "2026-08-20 10:00:00"}, {"empleado_usuario", "admin"}, {"accion", accion}, {"detalle", detalle}});
}
Fila compra(const QString& notas, double total) {
  return fila({{"fecha", "2026-08-20 10:00:00"},
               {"nombre_proveedor", "Químicos del Bajío"},
               {"total", total},
               {"notas", notas},
               {"empleado_usuario", Valor()}});
}
// costo is a Valor rather than a double so that a test can pass null, 0.0 or a real cost.
Fila renglon_lista(const QString& nombre, long long cantidad, Valor costo, const QString& desc = QString()) {
  return fila(
      {{"nombre_producto", nombre}, {"variante_desc", desc}, {"cantidad", cantidad}, {"costo_estimado", costo}});
}
// resta is what was left to pay right after this payment, while saldo is what the whole order owes
// today. Payments sharing the same venta belong to one order and should carry the same saldo.
PagoDePedido pago(const QString& cliente, double monto, std::int64_t venta = 7, double resta = 0, double saldo = 0) {
  return {.venta_id = venta,
          .fecha = QStringLiteral("2026-08-20 10:00:00"),
          .cliente = cliente,
          .metodo_pago = METODO_PEDIDO,
          .monto = monto,
          .origen = QStringLiteral("Abono"),
          .empleado_usuario = std::nullopt,
          .venta_total = 180,
          .saldo_pendiente = saldo,
          .orden = 1,
          .resta = resta};
}
// The profit is not a column: the report works it out from total and costo_total.
Fila venta(const QString& cliente, const QString& empleado, double total, double costo) {
  return fila({{"id", 42},
               {"fecha", "2026-08-20 10:00:00"},
               {"cliente", cliente},
               {"empleado_usuario", empleado},
               {"metodo_pago", "Apartado"},
               {"total", total},
               {"costo_total", costo}});
}
Fila pedido(const QString& cliente, const QString& instrucciones, double saldo) {
  return fila({{"fecha_entrega", "2026-08-22 18:00"},
               {"cliente", cliente},
               {"id", 128},
               {"instrucciones", instrucciones},
               {"estado_pedido", "Recibido"},
               {"saldo_pendiente", saldo}});
}
// The date differs on purpose from the one in opciones(), so a heading shows which of the two was
// printed.
Fila lista(const QString& proveedor, const QString& notas) {
  return fila(
      {{"nombre", "Semanal"}, {"nombre_proveedor", proveedor}, {"fecha", "2026-08-18 09:30:00"}, {"notas", notas}});
}

const std::map<QString, QString> ETIQUETAS{{QStringLiteral("EDITAR_PRODUCTO"), QStringLiteral("Editó un producto")}};

using Textos = std::vector<TextoDibujado>;

// A fixed generation time keeps the heading predictable. The options store only a pointer to t, so
// t must outlive the call that draws.
OpcionesReporte opciones(Textos& t) { return {.generado = QDateTime(QDate(2026, 8, 25), QTime(18, 0)), .textos = &t}; }

// Cada reporte con sus filas de prueba: vacío, dos renglones y uno con un valor dado en el campo que se corta.
struct Caso {
  const char* nombre;
  // Expected page width in pixels. The first test also uses it to pick the row height: 30 when it
  // is 1000, otherwise 26.
  int ancho;
  QString vacio;
  // Footer lines in drawing order, since they are compared with the last texts recorded.
  QStringList pie_vacio;
  QStringList pie_dos;
  // Builds the report with that many rows and records its texts in the second argument. Zero rows
  // must give the empty message.
  std::function<ReporteTabla(int renglones, Textos&)> generar;
};

// Amounts are chosen so that each footer total can be checked by hand from the rows its lambda
// builds.
std::vector<Caso> casos() {
  return {
      {"inventario",
       1150,
       "No hay productos que coincidan con el filtro aplicado.",
       {"Total de productos listados: 0"},
       {"Total de productos listados: 2"},
       [](int n, Textos& t) {
         std::vector<Fila> f;
         for (int i = 0; i < n; ++i) f.push_back(producto(QStringLiteral("Detergente"), 5 + i, 3));
         return generar_inventario_imagen(NEGOCIO, FILTRO, f, opciones(t));
       }},
      {"auditoría",
       1150,
       "No hay movimientos de auditoría en el filtro aplicado.",
       {"Total de movimientos listados: 0"},
       {"Total de movimientos listados: 2"},
       [](int n, Textos& t) {
         std::vector<Fila> f;
         for (int i = 0; i < n; ++i) f.push_back(auditoria(QStringLiteral("Precio de venta")));
         return generar_auditoria_imagen(NEGOCIO, FILTRO, f, ETIQUETAS, opciones(t));
       }},
      {"compras",
       1150,
       "No hay compras registradas en el filtro aplicado.",
       {"Total de compras listadas: 0", "Total comprado: $0.00"},
       {"Total de compras listadas: 2", "Total comprado: $1,350.50"},
       [](int n, Textos& t) {
         std::vector<Fila> f;
         // Two different amounts, 1200 + 150.5 = 1350.50, so a total that repeated one row would
         // show.
         for (int i = 0; i < n; ++i) f.push_back(compra(QString(), i == 0 ? 1200 : 150.5));
         return generar_compras_imagen(NEGOCIO, FILTRO, f, opciones(t));
       }},
      {"lista de compra",
       1000,
       "La lista está vacía.",
       {"Renglones: 0", "Costo estimado total: $0.00", "Notas: Pedir factura"},
       {"Renglones: 2", "Costo estimado total: $75.00", "Notas: Pedir factura"},
       [](int n, Textos& t) {
         std::vector<Fila> f;
         // Each row is 3 × 12.5 = 37.50, and two rows give the 75.00 of the footer.
         for (int i = 0; i < n; ++i) f.push_back(renglon_lista(QStringLiteral("Cloro"), 3, 12.5));
         return generar_lista_compra_imagen(NEGOCIO, lista(QStringLiteral("Químicos"), QStringLiteral("Pedir factura")),
                                            f, opciones(t));
       }},
      {"pagos de órdenes",
       1150,
       "No hay pagos registrados en el filtro aplicado.",
       {"Total de pagos listados: 0   |   Total cobrado: $0.00", "Total que resta de adeudo: $0.00"},
       {"Total de pagos listados: 2   |   Total cobrado: $100.00", "Total que resta de adeudo: $80.00"},
       [](int n, Textos& t) {
         std::vector<PagoDePedido> f;
         // Both payments belong to order 7: the first leaves 80 + 50 = 130 and the second leaves
         // 80. The footer must say $80.00, the balance of the order counted once, and not 160 (two
         // balances) or 210 (the sum of both resta).
         for (int i = 0; i < n; ++i) f.push_back(pago(QStringLiteral("Ana"), 50, 7, 80 + 50 * (1 - i), 80));
         return generar_historial_abonos_imagen(NEGOCIO, FILTRO, f, opciones(t));
       }},
      {"ventas",
       1150,
       "No hay ventas en el periodo seleccionado.",
       {"Ventas listadas: 0   |   Total vendido: $0.00", "Costo: $0.00   |   Ganancia: $0.00"},
       {"Ventas listadas: 2   |   Total vendido: $1,250.00", "Costo: $400.00   |   Ganancia: $850.00"},
       [](int n, Textos& t) {
         std::vector<Fila> f;
         // Two sales of 625 that cost 200 each: 1250 sold, 400 of cost, 850 of profit.
         for (int i = 0; i < n; ++i) f.push_back(venta(QStringLiteral("Ana"), QStringLiteral("caja1"), 625, 200));
         return generar_historial_ventas_imagen(NEGOCIO, FILTRO, f, opciones(t));
       }},
      {"pedidos",
       1150,
       "No hay órdenes en el filtro aplicado.",
       {"Total de pedidos listados: 0"},
       {"Total de pedidos listados: 2"},
       [](int n, Textos& t) {
         std::vector<Fila> f;
         for (int i = 0; i < n; ++i) f.push_back(pedido(QStringLiteral("Ana"), QStringLiteral("Sin suavizante"), 40));
         return generar_pedidos_especiales_imagen(NEGOCIO, FILTRO, f, opciones(t));
       }},
  };
}

// Los últimos `n` textos dibujados: el pie.
QStringList ultimos(const Textos& t, qsizetype n) {
  QStringList r;
  // The subtraction is done in signed numbers and held at 0, because an unsigned size would wrap
  // around. With 2 texts and n = 3 it starts at 0 and returns both, so the comparison fails
  // cleanly instead of reading out of range.
  for (qsizetype i = std::max<qsizetype>(0, static_cast<qsizetype>(t.size()) - n); i < static_cast<qsizetype>(t.size());
       ++i)
    r << t[static_cast<std::size_t>(i)].texto;
  return r;
}

// Compares the whole text, not a fragment, so a shortened cell does not count as its full value.
bool dibujo(const Textos& textos, const QString& t) {
  return std::any_of(textos.begin(), textos.end(), [&](const TextoDibujado& d) { return d.texto == t; });
}

// Los textos de una columna (por la x donde empieza), de arriba abajo, debajo de los encabezados.
QStringList columna(const Textos& textos, double x) {
  // Keeps the order of drawing and does not sort. The x must match exactly, so this serves
  // left-aligned columns; right-aligned cells start at an x that depends on their width. The
  // footer also starts at x = 40 and lies below 160, so the size of 13 is what keeps it out of
  // that column.
  QStringList r;
  for (const auto& d : textos)
    if (d.y > 160 && std::abs(d.x - x) < 1e-9 && d.tamano == 13) r << d.texto;
  return r;
}

TEST(ReportesTabla, VaciosYDosRenglonesConSuPie) {
  for (const Caso& c : casos()) {
    SCOPED_TRACE(c.nombre);
    Textos vacio;
    const QImage img = c.generar(0, vacio)->pagina(0);
    EXPECT_EQ(img.width(), c.ancho);
    // The shopping list prints its own date in the heading; the other reports print the generation
    // time from the options.
    EXPECT_TRUE(dibujo(vacio, QStringLiteral("Generado el 2026-08-25 18:00")) ||
                dibujo(vacio, QStringLiteral("Generada el 2026-08-18 09:30:00")));
    auto gris = std::find_if(vacio.begin(), vacio.end(), [&](const TextoDibujado& d) { return d.texto == c.vacio; });
    // Must stop the test here, since the iterator is dereferenced just below.
    ASSERT_NE(gris, vacio.end());
    EXPECT_EQ(gris->color, QColor(0x88, 0x88, 0x88));
    EXPECT_DOUBLE_EQ(gris->x, 40);
    EXPECT_DOUBLE_EQ(gris->y, 178);
    EXPECT_EQ(ultimos(vacio, c.pie_vacio.size()), c.pie_vacio);
    // Pie: 8 debajo de la raya gris, renglones de 22 a x = 40.
    const int alto_renglon = c.ancho == 1000 ? 30 : 26;
    const TextoDibujado& primero_pie = vacio[vacio.size() - static_cast<std::size_t>(c.pie_vacio.size())];
    EXPECT_DOUBLE_EQ(primero_pie.x, 40);
    // The empty message takes up one row: 178 + 26 + 8 = 212, or 178 + 30 + 8 = 216 in the
    // shopping list.
    EXPECT_DOUBLE_EQ(primero_pie.y, 178 + alto_renglon + 8);
    EXPECT_EQ(img.pixelColor(100, 178 + alto_renglon), QColor(0xcc, 0xcc, 0xcc));

    Textos dos;
    // The returned report is not needed: the texts are already recorded when the generator
    // returns, without asking for a page.
    c.generar(2, dos);
    EXPECT_FALSE(dibujo(dos, c.vacio));
    EXPECT_EQ(ultimos(dos, c.pie_dos.size()), c.pie_dos);
    // With two rows the footer moves down by one more row: 178 + 52 + 8 = 238, or 246 in the
    // shopping list.
    EXPECT_DOUBLE_EQ(dos[dos.size() - static_cast<std::size_t>(c.pie_dos.size())].y, 178 + 2 * alto_renglon + 8);
  }
}

TEST(ReportesTabla, CeldasCortadasEnSuLimite) {
  // limite is the longest text, in characters, that the cell shows, dots included. dibujar draws a
  // one-row report with the given value in the field under test and returns its texts.
  struct Corte {
    const char* reporte;
    int limite;
    std::function<Textos(const QString&)> dibujar;
  };
  // Turns a lambda that draws into a given vector into a function that returns the vector. Each
  // call starts with an empty one, so the texts of the value that fits never mix with those of the
  // value that is cut.
  auto una = [](auto generar) {
    return [generar](const QString& v) {
      Textos t;
      generar(v, t);
      return t;
    };
  };
  const std::vector<Corte> cortes{
      {"inventario", 40, una([](const QString& v, Textos& t) {
         generar_inventario_imagen(NEGOCIO, FILTRO, {producto(v, 5, 1)}, opciones(t));
       })},
      {"auditoría", 95, una([](const QString& v, Textos& t) {
         generar_auditoria_imagen(NEGOCIO, FILTRO, {auditoria(v)}, ETIQUETAS, opciones(t));
       })},
      {"compras", 55,
       una([](const QString& v, Textos& t) { generar_compras_imagen(NEGOCIO, FILTRO, {compra(v, 10)}, opciones(t)); })},
      {"lista de compra", 52, una([](const QString& v, Textos& t) {
         generar_lista_compra_imagen(NEGOCIO, lista(QString(), QString()), {renglon_lista(v, 1, Valor())}, opciones(t));
       })},
      {"pagos: cliente", 22, una([](const QString& v, Textos& t) {
         generar_historial_abonos_imagen(NEGOCIO, FILTRO, {pago(v, 10)}, opciones(t));
       })},
      {"ventas: cliente", 20, una([](const QString& v, Textos& t) {
         generar_historial_ventas_imagen(NEGOCIO, FILTRO, {venta(v, QStringLiteral("caja"), 1, 1)}, opciones(t));
       })},
      {"ventas: atendió", 20, una([](const QString& v, Textos& t) {
         generar_historial_ventas_imagen(NEGOCIO, FILTRO, {venta(QStringLiteral("Ana"), v, 1, 1)}, opciones(t));
       })},
      {"pedidos: cliente", 20, una([](const QString& v, Textos& t) {
         generar_pedidos_especiales_imagen(NEGOCIO, FILTRO, {pedido(v, QStringLiteral("-"), 1)}, opciones(t));
       })},
      {"pedidos: instrucciones", 60, una([](const QString& v, Textos& t) {
         generar_pedidos_especiales_imagen(NEGOCIO, FILTRO, {pedido(QStringLiteral("Ana"), v, 1)}, opciones(t));
       })},
  };
  for (const Corte& c : cortes) {
    SCOPED_TRACE(c.reporte);
    // Con acentos: el corte cuenta caracteres. Letras angostas, para que el ancho de la columna no corte antes.
    const QString justo = QStringLiteral("ñ") + QString(c.limite - 1, QLatin1Char('i'));
    EXPECT_TRUE(dibujo(c.dibujar(justo), justo));
    const QString largo = justo + QStringLiteral("z");
    // With a limit of 40, justo is "ñ" plus 39 "i": 40 characters but 41 bytes in UTF-8, so
    // counting bytes would cut it too early. largo has 41 characters and becomes its first 37 plus
    // "...", which is 40 again.
    const QString cortado = justo.left(c.limite - 3) + QStringLiteral("...");
    const Textos t = c.dibujar(largo);
    EXPECT_TRUE(dibujo(t, cortado));
    EXPECT_FALSE(dibujo(t, largo));
  }
}

TEST(ReportesTabla, InventarioBandaYColumnasALaDerecha) {
  Textos t;
  const QImage img =
      generar_inventario_imagen(NEGOCIO, FILTRO,
                                {producto(QStringLiteral("Cloro"), 3, 3), producto(QStringLiteral("Jabón"), 4, 3)},
                                opciones(t))
          ->pagina(0);
  // El renglón con stock igual al mínimo va en rosa; con uno más, no.
  EXPECT_EQ(img.pixelColor(35, 190), QColor(0xff, 0xe0, 0xe0));
  // Near the right edge and just above the row's text, to see that the band spans the table and
  // not only the first cell.
  EXPECT_EQ(img.pixelColor(1115, 176), QColor(0xff, 0xe0, 0xe0));
  // Falls in the second row, whose texts start at 178 + 26 = 204.
  EXPECT_EQ(img.pixelColor(35, 215), QColor(Qt::white));
  // Costo, P. Venta, Stock y Mín. terminan a 10 pixeles del final de su columna.
  for (auto [texto, fin] : std::vector<std::pair<QString, double>>{
           {"Costo", 800}, {"$30.00", 800}, {"$1,234.50", 890}, {"Stock", 960}, {"4", 960}, {"Mín.", 1030}}) {
    // Takes the first text that matches, so the values must not be ambiguous. The stock looked up
    // is "4" because "3" is both a stock and a minimum here.
    auto it = std::find_if(t.begin(), t.end(), [&](const TextoDibujado& d) { return d.texto == texto; });
    ASSERT_NE(it, t.end()) << texto.toStdString();
    EXPECT_NEAR(it->x + it->ancho, fin, 1e-9) << texto.toStdString();
  }
  EXPECT_EQ(columna(t, 40), (QStringList{"DET-1", "DET-1"}));
  EXPECT_EQ(columna(t, 370), (QStringList{"1 L / Lavanda", "1 L / Lavanda"}));

  // Sin tamaño ni sabor: "—"; a una fila le falta una columna: el reporte falla.
  Fila sin = producto(QStringLiteral("Cloro"), 3, 3);
  // One field is an empty string and the other is null; both count as missing, and the cell shows
  // a single dash without the separator.
  sin.poner(QStringLiteral("tamano"), QString());
  sin.poner(QStringLiteral("sabor"), Valor());
  t.clear();
  generar_inventario_imagen(NEGOCIO, FILTRO, {sin}, opciones(t));
  EXPECT_EQ(columna(t, 370), QStringList{"—"});
  Fila incompleta = fila({{"codigo", "X"}, {"nombre_producto", "Cloro"}});
  EXPECT_THROW(generar_inventario_imagen(NEGOCIO, FILTRO, {incompleta}), std::logic_error);

  // Un lienzo que no se puede crear es un error que dice por qué, no una hoja en blanco.
  try {
    // The element type is written out because the generator is also called with rows of Fila, and
    // bare braces would not say which is meant. The try block replaces EXPECT_THROW so that the
    // message can be checked too.
    generar_inventario_imagen(NEGOCIO, FILTRO, std::vector<VarianteConProducto>{}, {.ancho_px = 100'000'000});
    ADD_FAILURE() << "se dibujó un inventario de 100 millones de pixeles de ancho";
  } catch (const std::runtime_error& e) {
    EXPECT_TRUE(QString::fromUtf8(e.what()).startsWith(QStringLiteral("El reporte es demasiado grande"))) << e.what();
  }
}

TEST(ReportesTabla, ReglasDeCadaReporte) {
  Textos t;
  // Auditoría: la etiqueta de la acción, o el código si el mapa no la trae.
  generar_auditoria_imagen(NEGOCIO, FILTRO,
                           {auditoria(QString()), auditoria(QStringLiteral("x"), QStringLiteral("BORRAR_TODO"))},
                           ETIQUETAS, opciones(t));
  EXPECT_EQ(columna(t, 330), (QStringList{"Editó un producto", "BORRAR_TODO"}));
  EXPECT_EQ(columna(t, 500), (QStringList{"—", "x"}));

  // Ventas: sin la columna de quién atendió, "—"; una ganancia negativa conserva su signo.
  const Fila sin_empleado = fila({{"id", 5},
                                  {"fecha", "2026-08-20"},
                                  {"cliente", Valor()},
                                  {"metodo_pago", Valor()},
                                  {"total", 20.0},
                                  {"costo_total", 32.5}});
  t.clear();
  generar_historial_ventas_imagen(NEGOCIO, FILTRO, {sin_empleado, venta("Ana", "caja1", 100, 40)}, opciones(t));
  // Folios are padded with zeros to six digits: 5 becomes #000005.
  EXPECT_EQ(columna(t, 40), (QStringList{"#000005", "#000042"}));
  EXPECT_EQ(columna(t, 280), (QStringList{"—", "Ana"}));
  EXPECT_EQ(columna(t, 470), (QStringList{"—", "caja1"}));
  // The stored method "Apartado" is shown to the reader as "Orden de lavado".
  EXPECT_EQ(columna(t, 600), (QStringList{"—", "Orden de lavado"}));
  // 20 − 32.5 = −12.50, with the sign after the currency symbol, and 100 − 40 = 60.00.
  EXPECT_EQ(columna(t, 930), (QStringList{"$-12.50", "$60.00"}));

  // Lista de compra: sin proveedor "Sin definir"; sin costo, "—" en costo y subtotal y nada al total.
  t.clear();
  const QImage img =
      generar_lista_compra_imagen(
          NEGOCIO, lista(QString(), QString()),
          {renglon_lista(QStringLiteral("Cloro"), 2, Valor(), QStringLiteral("1 L")),
           renglon_lista(QStringLiteral("Jabón"), 4, 12.5), renglon_lista(QStringLiteral("Bolsas"), 1, 0.0)},
          opciones(t))
          ->pagina(0);
  EXPECT_TRUE(dibujo(t, QStringLiteral("Lista de compra: Semanal")));
  EXPECT_TRUE(dibujo(t, QStringLiteral("Proveedor: Sin definir")));
  EXPECT_TRUE(dibujo(t, QStringLiteral("Generada el 2026-08-18 09:30:00")));
  // The variant goes in parentheses after the name, and an empty one leaves no parentheses.
  EXPECT_EQ(columna(t, 80), (QStringList{"Cloro (1 L)", "Jabón", "Bolsas"}));
  EXPECT_EQ(columna(t, 500), (QStringList{"2", "4", "1"}));
  // A cost of 0 is shown like an unknown one, so "Bolsas" gets a dash too.
  EXPECT_EQ(columna(t, 620), (QStringList{"—", "$12.50", "—"}));
  EXPECT_EQ(columna(t, 790), (QStringList{"—", "$50.00", "—"}));
  // Rows without a cost still count as rows, while the total is only 4 × 12.5 = 50. These two
  // being the last texts also shows that empty notes add no "Notas" line.
  EXPECT_EQ(ultimos(t, 2), (QStringList{"Renglones: 3", "Costo estimado total: $50.00"}));
  // La casilla para palomear: contorno negro de 16 × 16 y blanco por dentro.
  EXPECT_EQ(img.pixelColor(40, 180), QColor(Qt::black));
  // The box runs from 40 to 55 across and 180 to 195 down, both ends included, which makes 16
  // pixels a side.
  EXPECT_EQ(img.pixelColor(55, 195), QColor(Qt::black));
  EXPECT_EQ(img.pixelColor(47, 188), QColor(Qt::white));
  // Rows are 30 tall in this report, so the next box starts at 180 + 30.
  EXPECT_EQ(img.pixelColor(40, 210), QColor(Qt::black));  // la del segundo renglón

  // Pedidos: folio, entrega y estado, o "—".
  t.clear();
  Fila sin_datos = pedido(QString(), QString(), 0);
  sin_datos.poner(QStringLiteral("fecha_entrega"), Valor());
  sin_datos.poner(QStringLiteral("estado_pedido"), Valor());
  generar_pedidos_especiales_imagen(NEGOCIO, FILTRO, {sin_datos}, opciones(t));
  EXPECT_EQ(columna(t, 40), QStringList{"—"});
  EXPECT_EQ(columna(t, 140), QStringList{"—"});
  EXPECT_EQ(columna(t, 300), QStringList{"#000128"});
  EXPECT_EQ(columna(t, 370), QStringList{"—"});
  EXPECT_EQ(columna(t, 750), QStringList{"—"});
}

// Columnas del reporte de pagos: Fecha 40, Cliente 170, Venta 340, Método 420, Origen 520, Monto 620,
// Debe 710, Resta 820, Registró 910.
TEST(ReportesTabla, PagosLoQueRestaSaleDelAlmacen) {
  pruebas::BaseTemporal base;
  pruebas::Siembra s{base.db()};
  // Orden de 180 con anticipo de 50 el día 10 y un abono de 130 el 12.
  const auto orden = s.venta(QStringLiteral("2026-08-10 12:00:00"), 180, 40, METODO_PEDIDO, 0);
  s.abono(orden, QStringLiteral("2026-08-12 09:00:00"), 130);
  // Orden de 200 con dos abonos (100 y 50) y 50 por pagar.
  const auto otra = s.venta(QStringLiteral("2026-08-11 12:00:00"), 200, 40, METODO_PEDIDO, 50);
  s.abono(otra, QStringLiteral("2026-08-13 09:00:00"), 100);
  s.abono(otra, QStringLiteral("2026-08-14 09:00:00"), 50);

  const std::vector<PagoDePedido> pagos = base->historial_abonos();
  ASSERT_EQ(pagos.size(), 4u);  // el anticipo de la segunda es 0 y no se lista
  Textos t;
  generar_historial_abonos_imagen(NEGOCIO, FILTRO, pagos, opciones(t));
  // The history comes newest first: days 14 and 13 for the second order, then 12 and 10 for the
  // first.
  EXPECT_EQ(columna(t, 340), (QStringList{"#000002", "#000002", "#000001", "#000001"}));
  EXPECT_EQ(columna(t, 520), (QStringList{"Abono", "Abono", "Abono", "Pago inicial"}));
  EXPECT_EQ(columna(t, 620), (QStringList{"$50.00", "$100.00", "$130.00", "$50.00"}));
  // What was left after a payment is today's balance plus the payments made later on that order.
  // For the second order that is 50 after the last one and 50 + 50 = 100 after the one before; for
  // the first, 0 and then 0 + 130 = 130.
  EXPECT_EQ(columna(t, 820), (QStringList{"$50.00", "$100.00", "$0.00", "$130.00"}));
  // "Orden de lavado" no cabe en los 100 de "Método": se acorta antes de llegar a "Origen".
  for (const QString& m : columna(t, 420)) {
    EXPECT_TRUE(m.startsWith(QStringLiteral("Orden de")) && m.endsWith(QStringLiteral("…"))) << m.toStdString();
    // The column runs from 420 to 520 and keeps 10 pixels free. This cut goes by drawn width and
    // ends in a single "…" character, unlike the cuts by character count, which end in three dots.
    EXPECT_LE(reporte::avance(m, reporte::fuente(13)), 90);
  }
  // Cada orden cuenta su saldo de hoy una vez: 0 + 50.
  EXPECT_EQ(ultimos(t, 2), (QStringList{"Total de pagos listados: 4   |   Total cobrado: $330.00",
                                        "Total que resta de adeudo: $50.00"}));

  // Dados de lo más viejo a lo más nuevo, cada renglón conserva su cifra.
  t.clear();
  // Reversing the input shows that the report prints the figure each payment carries and does not
  // recompute it from the order of the rows.
  generar_historial_abonos_imagen(NEGOCIO, FILTRO, std::vector<PagoDePedido>(pagos.rbegin(), pagos.rend()),
                                  opciones(t));
  EXPECT_EQ(columna(t, 820), (QStringList{"$130.00", "$0.00", "$100.00", "$50.00"}));

  // Un periodo que deja fuera el anticipo no cambia lo que resta tras el abono.
  const auto del_12 = base->historial_abonos(QStringLiteral("2026-08-12"), QStringLiteral("2026-08-12"));
  ASSERT_EQ(del_12.size(), 1u);
  EXPECT_DOUBLE_EQ(del_12[0].resta, 0);
  // Without a closing date the period stays open, and the opening date itself is included.
  const auto del_14 = base->historial_abonos(QStringLiteral("2026-08-14"), std::nullopt);
  ASSERT_EQ(del_14.size(), 1u);
  EXPECT_DOUBLE_EQ(del_14[0].resta, 50);
}

}  // namespace
}  // namespace bruvela
