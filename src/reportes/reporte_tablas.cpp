/*
 * Paints seven list reports with a single table routine. A descriptor states what sets a report
 * apart: title, columns with the function that makes their text, notice for an empty list, footer
 * and, in one of them, which rows to highlight. The generators at the end pair a descriptor with
 * its rows and heading texts and hand them to dibujar_tabla, which computes the height, creates
 * the canvas and paints from top to bottom. Rows are read by column name, so a descriptor and the
 * source of its rows must use the same names. Descriptors that depend on nothing are built once;
 * those of the audit and the shopping list are made for each call.
 */
#include "reportes/reporte_tablas.h"

#include <algorithm>
#include <set>

#include "nucleo/database.h"
#include "nucleo/numeros.h"
#include "nucleo/utilidades.h"

namespace bruvela {

using reporte::cortar;
using reporte::dinero;
using reporte::fuente;
using reporte::Lienzo;
using reporte::numero;

namespace {

const QString RAYA = QStringLiteral("—");
const QString SEPARADOR = QStringLiteral("   |   ");

using Celda = std::function<QString(const Fila&)>;

// Titles carry accents, so the bytes are read as UTF-8.
QString clave(const char* c) { return QString::fromUtf8(c); }

// El texto de la columna; vacío si es NULL.
Celda texto(const char* c) {
  // The name is converted once, when the column is built, and the function keeps its own copy;
  // nothing is converted again per row.
  return [k = clave(c)](const Fila& f) { return f.texto(k); };
}

// El texto o "—" cuando falta, cortado a `limite` caracteres (0: sin corte).
QString o_raya(const QString& t, int limite = 0) {
  if (t.isEmpty()) return RAYA;
  return limite > 0 ? cortar(t, limite) : t;
}
// For columns that may be blank: a dash tells the reader that the value is missing, where texto
// would leave a hole.
Celda texto_o_raya(const char* c, int limite = 0) {
  return [k = clave(c), limite](const Fila& f) { return o_raya(f.texto(k), limite); };
}
Celda dinero_de(const char* c) {
  return [k = clave(c)](const Fila& f) { return dinero(f.real(k)); };
}
Celda numero_de(const char* c) {
  return [k = clave(c)](const Fila& f) { return numero(f.real(k)); };
}
Celda folio_de(const char* c) {
  return [k = clave(c)](const Fila& f) { return formato_folio(f.entero(k)); };
}
// The dash is decided on the label, after the stored code has been translated, so it appears
// whenever the label comes out empty.
QString metodo(const Fila& f) { return o_raya(etiqueta_metodo_pago(f.texto(QStringLiteral("metodo_pago")))); }

// k identifies the column in the report and need not be the name of the data it reads: "venta" may
// read "id" or "venta_id", according to celda. The final empty braces mean the column has no
// drawing of its own.
ColumnaReporte col(const char* k, const char* titulo, int ancho, Celda celda, bool derecha = false) {
  return {clave(k), clave(titulo), ancho, derecha, std::move(celda), {}};
}

// Adds the raw values, not the texts shown in the rows, so the footer does not gather their
// rounding.
double suma(const std::vector<Fila>& filas, const QString& k) {
  double s = 0;
  for (const Fila& f : filas) s += f.real(k);
  return s;
}

std::vector<LineaPie> una_linea(const QString& texto) { return {LineaPie{texto}}; }

// El costo estimado de un renglón de lista, si lo tiene y no es cero.
std::optional<double> costo_estimado(const Fila& f) {
  const QString k = QStringLiteral("costo_estimado");
  // The order matters: the value is read only once the column is known to exist and not to be
  // null. A zero counts as "no estimate", so the list shows a dash instead of a free product.
  if (!f.contiene(k) || f.es_nulo(k) || f.real(k) == 0) return std::nullopt;
  return f.real(k);
}

double subtotal_estimado(const Fila& f) {
  const auto c = costo_estimado(f);
  // 12.50 by 4 units gives 50. Without an estimate it gives 0, which lets the footer add up all
  // rows without asking which ones have a cost.
  return c ? *c * f.real(QStringLiteral("cantidad")) : 0;
}

}  // namespace

// ----- Esqueleto -----

QImage dibujar_tabla(const DescriptorTabla& d, const QString& nombre_negocio, const QString& segunda,
                     const QString& tercera, const std::vector<Fila>& filas, const OpcionesReporte& op) {
  const int ancho = op.ancho_px.value_or(d.ancho_px);
  // An empty list still takes one row, the one with its notice.
  const long long renglones = std::max<long long>(1, static_cast<long long>(filas.size()));
  // The canvas gets its size before anything is painted, so the footer must fit in the last 30
  // plus holgura_pie. It uses 8 pixels and 22 per line: the two lines of the purchases report need
  // 52 and have 30 + 30 = 60. A descriptor that gains footer lines has to raise its holgura_pie.
  const long long alto = ALTO_MEMBRETE_TABLAS + 30 + d.alto_renglon * renglones + 30 + d.holgura_pie;
  Lienzo l(ancho, alto, op.textos);
  reporte::dibujar_membrete(l, {nombre_negocio, d.titulo, segunda, tercera, op.logo_path});

  const QFont f_encabezado = fuente(13, true);
  const QFont f_celda = fuente(13);
  // Left edge of each column, shared by headings and cells so that they stay aligned. With widths
  // 90 and 240, the third column starts 330 pixels after the first.
  std::vector<double> inicio;
  double x = MARGEN_REPORTE + 10;
  for (const ColumnaReporte& c : d.columnas) {
    inicio.push_back(x);
    x += c.ancho;
  }

  double y = Y_RAYA_MEMBRETE + 10;
  for (std::size_t i = 0; i < d.columnas.size(); ++i) {
    const ColumnaReporte& c = d.columnas[i];
    // Right-aligned text ends 10 pixels before the next column, so a long amount does not touch
    // the text that follows. The cells below repeat this same calculation.
    if (c.derecha)
      l.texto_der(c.titulo, inicio[i] + c.ancho - 10, y, f_encabezado);
    else
      l.texto(inicio[i], y, c.titulo, f_encabezado);
  }
  y += 30;
  // Passes 4 pixels above the first row, clear of the highlight band, which starts 2 above it.
  l.raya(MARGEN_REPORTE, ancho - MARGEN_REPORTE, y - 4);

  if (filas.empty()) {
    l.texto(MARGEN_REPORTE + 10, y, d.texto_vacio, f_celda, QColor(0x88, 0x88, 0x88));
    y += d.alto_renglon;
  }
  const QColor banda(FONDO_STOCK_BAJO_REPORTE);
  for (const Fila& f : filas) {
    // Goes before the cells so the text stays on top of the band. Reports without a highlight
    // leave the function empty, and calling it unchecked would throw std::bad_function_call.
    if (d.resaltar && d.resaltar(f)) l.rectangulo(MARGEN_REPORTE, y - 2, ancho - MARGEN_REPORTE, y + 22, banda);
    for (std::size_t i = 0; i < d.columnas.size(); ++i) {
      const ColumnaReporte& c = d.columnas[i];
      // A column with its own drawing has no text function, so it must skip the rest of the loop
      // body. The drawing gets a position but not the row, so it comes out the same in all of
      // them.
      if (c.dibujo) {
        c.dibujo(l, inicio[i], y);
        continue;
      }
      const QString t = c.celda(f);
      if (c.derecha)
        l.texto_der(t, inicio[i] + c.ancho - 10, y, f_celda);
      else
        l.texto(inicio[i], y, t, f_celda);
    }
    y += d.alto_renglon;
  }

  l.raya(MARGEN_REPORTE, ancho - MARGEN_REPORTE, y, QColor(0xcc, 0xcc, 0xcc));
  y += 8;
  // The footer is computed from the full rows, not from what was painted, so texts cut to fit
  // their column do not affect the totals. It also runs with an empty list, where counts and sums
  // give zero.
  for (const LineaPie& p : d.pie(filas)) {
    l.texto(MARGEN_REPORTE + 10, y, p.texto, fuente(p.tamano));
    y += 22;
  }
  return l.terminar();
}

// ----- Los siete reportes -----

const DescriptorTabla& descriptor_inventario() {
  // Built on the first call and shared afterwards; callers get a const reference to an object that
  // lives until the program ends.
  static const DescriptorTabla d{
      .titulo = QStringLiteral("Inventario de productos"),
      .columnas =
          {
              col("codigo", "Código", 90, texto("codigo")),
              col("nombre", "Nombre", 240,
                  [](const Fila& f) { return cortar(f.texto(QStringLiteral("nombre_producto")), 40); }),
              col("tamano_sabor", "Tamaño/Sabor", 110,
                  [](const Fila& f) {
                    // Size and flavour are passed as optionals so that a missing one can be told
                    // apart from a text; with no description to show, the cell gets a dash.
                    return Database::formatear_variante_desc(f.texto_opt(QStringLiteral("tamano")),
                                                             f.texto_opt(QStringLiteral("sabor")))
                        .value_or(RAYA);
                  }),
              col("categoria", "Categoría", 140, texto("categoria")),
              col("tipo", "Tipo", 100, texto("tipo_producto")),
              col("costo", "Costo", 90, dinero_de("precio_costo_efectivo"), true),
              col("venta", "P. Venta", 90, dinero_de("precio_venta_efectivo"), true),
              col("stock", "Stock", 70, numero_de("stock"), true),
              col("min", "Mín.", 70, numero_de("stock_minimo"), true),
          },
      .texto_vacio = QStringLiteral("No hay productos que coincidan con el filtro aplicado."),
      .pie =
          [](const std::vector<Fila>& filas) {
            return una_linea(QStringLiteral("Total de productos listados: %1").arg(filas.size()));
          },
      .resaltar =
          [](const Fila& f) { return f.real(QStringLiteral("stock")) <= f.real(QStringLiteral("stock_minimo")); },
  };
  return d;
}

// Returned by value because it depends on the labels received. The action column keeps a copy of
// the map, so the descriptor goes on working after the caller's map is gone.
DescriptorTabla descriptor_auditoria(const std::map<QString, QString>& etiquetas) {
  return {
      .titulo = QStringLiteral("Auditoría — quién hizo qué"),
      .columnas =
          {
              col("fecha", "Fecha", 150, texto("fecha")),
              col("empleado", "Empleado", 140, texto_o_raya("empleado_usuario")),
              col("accion", "Acción", 170,
                  [etiquetas](const Fila& f) {
                    const QString codigo = f.texto(QStringLiteral("accion"));
                    auto it = etiquetas.find(codigo);
                    // An action without a label shows its code, so a new kind of movement still
                    // appears in the report before somebody names it.
                    return it == etiquetas.end() ? codigo : it->second;
                  }),
              col("detalle", "Detalle", 620, texto_o_raya("detalle", 95)),
          },
      .texto_vacio = QStringLiteral("No hay movimientos de auditoría en el filtro aplicado."),
      .pie =
          [](const std::vector<Fila>& filas) {
            return una_linea(QStringLiteral("Total de movimientos listados: %1").arg(filas.size()));
          },
  };
}

const DescriptorTabla& descriptor_compras() {
  static const DescriptorTabla d{
      .titulo = QStringLiteral("Historial de compras a proveedores"),
      .columnas =
          {
              col("fecha", "Fecha", 150, texto("fecha")),
              col("proveedor", "Proveedor", 250, texto("nombre_proveedor")),
              col("total", "Total", 110, dinero_de("total")),
              col("notas", "Notas", 350, texto_o_raya("notas", 55)),
              col("empleado", "Registró", 220, texto_o_raya("empleado_usuario")),
          },
      .texto_vacio = QStringLiteral("No hay compras registradas en el filtro aplicado."),
      .pie =
          [](const std::vector<Fila>& filas) {
            // The total adds the same "total" column that the rows show; the two lines are what
            // holgura_pie below makes room for.
            return std::vector<LineaPie>{
                {QStringLiteral("Total de compras listadas: %1").arg(filas.size())},
                {QStringLiteral("Total comprado: %1").arg(dinero(suma(filas, QStringLiteral("total"))))}};
          },
      .holgura_pie = 30,
  };
  return d;
}

DescriptorTabla descriptor_lista_compra(const Fila& lista) {
  // The column may be absent from the row, so it is asked for before being read. The footer keeps
  // its own copy of this text, since it runs later, when the table is being painted.
  const QString notas = lista.contiene(QStringLiteral("notas")) ? lista.texto(QStringLiteral("notas")) : QString();
  // Built by hand because col() leaves the drawing empty. It is an empty box of 15 by 15 pixels,
  // starting 2 below the top of the row, to be ticked on paper; its text function is empty and
  // dibujar_tabla does not call it.
  ColumnaReporte casilla{QStringLiteral("check"), QString(), 40, false, {}, [](Lienzo& l, double x, double y) {
                           l.contorno(static_cast<int>(x), static_cast<int>(y) + 2, static_cast<int>(x) + 15,
                                      static_cast<int>(y) + 17);
                         }};
  return {
      .titulo = QStringLiteral("Lista de compra: %1").arg(lista.texto(QStringLiteral("nombre"))),
      .columnas =
          {
              casilla,
              col("producto", "Producto", 420,
                  [](const Fila& f) {
                    QString t = f.texto(QStringLiteral("nombre_producto"));
                    // The variant description is optional in two ways: the column may not come at
                    // all, or may come empty. In both cases the product name stands alone, without
                    // empty brackets.
                    const QString desc = f.contiene(QStringLiteral("variante_desc"))
                                             ? f.texto(QStringLiteral("variante_desc"))
                                             : QString();
                    if (!desc.isEmpty()) t += QStringLiteral(" (") + desc + QStringLiteral(")");
                    // The cut applies to name and variant together, so with a long name it is the
                    // variant that gets shortened first.
                    return cortar(t, 52);
                  }),
              col("cantidad", "Cantidad", 120, numero_de("cantidad")),
              col("costo", "Costo estimado", 170,
                  [](const Fila& f) {
                    const auto c = costo_estimado(f);
                    // The dash depends on the cost, not on the amount, and the subtotal column
                    // asks the same question: a row with a cost and quantity 0 shows a zero
                    // amount, while one without a cost shows a dash in both columns.
                    return c ? dinero(*c) : RAYA;
                  }),
              col("subtotal", "Subtotal", 150,
                  [](const Fila& f) { return costo_estimado(f) ? dinero(subtotal_estimado(f)) : RAYA; }),
          },
      .texto_vacio = QStringLiteral("La lista está vacía."),
      .pie =
          [notas](const std::vector<Fila>& filas) {
            // Rows without an estimate add nothing: with subtotals of 50 and 30 and a third row
            // showing a dash, the total is 80. It is therefore the sum of what is known, not of
            // the whole list.
            double total = 0;
            for (const Fila& f : filas) total += subtotal_estimado(f);
            std::vector<LineaPie> p{{QStringLiteral("Renglones: %1").arg(filas.size())},
                                    {QStringLiteral("Costo estimado total: %1").arg(dinero(total))}};
            // A third line, present only when there are notes. With it the footer takes 8 + 3 * 22
            // = 74 pixels, inside the 30 + 60 reserved for this report.
            if (!notas.isEmpty()) p.push_back({QStringLiteral("Notas: %1").arg(notas), 13});
            return p;
          },
      .holgura_pie = 60,
      .alto_renglon = 30,
      .ancho_px = ANCHO_REPORTE_LISTA_COMPRA,
  };
}

const DescriptorTabla& descriptor_historial_abonos() {
  // The column names read here are the ones fila_de_pago_reporte writes; renaming one means
  // changing both places.
  static const DescriptorTabla d{
      .titulo = QStringLiteral("Historial de pagos de órdenes"),
      .columnas =
          {
              col("fecha", "Fecha", 130, texto("fecha")),
              col("cliente", "Cliente", 170, texto_o_raya("cliente", 22)),
              col("venta", "Venta", 80, folio_de("venta_id")),
              col("metodo", "Método", 100, metodo),
              col("origen", "Origen", 100, texto("origen")),
              col("monto", "Monto", 90, dinero_de("monto")),
              col("debe", "Debe (total)", 110, dinero_de("venta_total")),
              col("resta", "Resta", 90, dinero_de("resta")),
              col("registro", "Registró", 120, texto_o_raya("empleado_usuario")),
          },
      .texto_vacio = QStringLiteral("No hay pagos registrados en el filtro aplicado."),
      .pie =
          [](const std::vector<Fila>& filas) {
            // Cada pago trae el saldo de ahora de su orden: se cuenta una vez por orden.
            double adeudo = 0;
            // insert tells through second whether the order was new. If order 7 has two payments
            // in the list and owes 200, the first row adds 200 and the second adds nothing; a
            // plain sum would say 400.
            std::set<std::int64_t> vistas;
            for (const Fila& f : filas)
              if (vistas.insert(f.entero(QStringLiteral("venta_id"))).second)
                adeudo += f.real(QStringLiteral("saldo_pendiente"));
            // The amount collected does add up all payments, since each one is separate money;
            // only the debt is counted by order.
            return std::vector<LineaPie>{
                {QStringLiteral("Total de pagos listados: %1").arg(filas.size()) + SEPARADOR +
                 QStringLiteral("Total cobrado: %1").arg(dinero(suma(filas, QStringLiteral("monto"))))},
                {QStringLiteral("Total que resta de adeudo: %1").arg(dinero(adeudo))}};
          },
      .holgura_pie = 62,
  };
  return d;
}

const DescriptorTabla& descriptor_historial_ventas() {
  static const DescriptorTabla d{
      .titulo = QStringLiteral("Historial de ventas"),
      .columnas =
          {
              col("venta", "Venta", 90, folio_de("id")),
              col("fecha", "Fecha", 150, texto("fecha")),
              col("cliente", "Cliente", 190, texto_o_raya("cliente", 20)),
              col("empleado", "Atendió", 130,
                  [](const Fila& f) {
                    // Not all sources of these rows bring this column, so its absence is treated
                    // like an empty name and gives a dash.
                    const QString k = QStringLiteral("empleado_usuario");
                    return f.contiene(k) ? o_raya(f.texto(k), 20) : RAYA;
                  }),
              col("metodo", "Pago", 110, metodo),
              col("total", "Total", 110, dinero_de("total")),
              col("costo", "Costo", 110, dinero_de("costo_total")),
              col("ganancia", "Ganancia", 110,
                  [](const Fila& f) {
                    // Worked out from the two columns beside it instead of being read: a sale of
                    // 100 with a cost of 60 shows 40, and one sold below cost comes out negative.
                    return dinero(f.real(QStringLiteral("total")) - f.real(QStringLiteral("costo_total")));
                  }),
          },
      .texto_vacio = QStringLiteral("No hay ventas en el periodo seleccionado."),
      .pie =
          [](const std::vector<Fila>& filas) {
            // Both sums are kept because the profit in the footer is their difference, the same
            // subtraction the rows make, so it matches the sum of the Ganancia column before
            // rounding.
            const double total = suma(filas, QStringLiteral("total"));
            const double costo = suma(filas, QStringLiteral("costo_total"));
            return std::vector<LineaPie>{{QStringLiteral("Ventas listadas: %1").arg(filas.size()) + SEPARADOR +
                                          QStringLiteral("Total vendido: %1").arg(dinero(total))},
                                         {QStringLiteral("Costo: %1").arg(dinero(costo)) + SEPARADOR +
                                          QStringLiteral("Ganancia: %1").arg(dinero(total - costo))}};
          },
      .holgura_pie = 62,
  };
  return d;
}

const DescriptorTabla& descriptor_pedidos_especiales() {
  // Here the row is the order itself, so the folio comes from "id"; in the payments report it
  // comes from "venta_id", because a row there is a payment.
  static const DescriptorTabla d{
      .titulo = QStringLiteral("Pedidos especiales"),
      .columnas =
          {
              col("entrega", "Entrega", 100, texto_o_raya("fecha_entrega")),
              col("cliente", "Cliente", 160, texto_o_raya("cliente", 20)),
              col("venta", "Venta", 70, folio_de("id")),
              col("instrucciones", "Instrucciones", 380, texto_o_raya("instrucciones", 60)),
              col("estado", "Estado", 140, texto_o_raya("estado_pedido")),
              col("saldo", "Saldo", 90, dinero_de("saldo_pendiente")),
          },
      .texto_vacio = QStringLiteral("No hay órdenes en el filtro aplicado."),
      .pie =
          [](const std::vector<Fila>& filas) {
            // Gives just the count; the Saldo column is not added up in this report.
            return una_linea(QStringLiteral("Total de pedidos listados: %1").arg(filas.size()));
          },
      .holgura_pie = 40,
  };
  return d;
}

// ----- Generadores -----

namespace {

// Third heading line of the reports that show the moment they were made, taken from the options
// and not from the clock here, so the caller decides it.
QString generado_el(const OpcionesReporte& op) { return QStringLiteral("Generado el ") + sello_reporte(op.generado); }

}  // namespace

QImage generar_inventario_imagen(const QString& nombre, const QString& filtro,
                                 const std::vector<VarianteConProducto>& productos, const OpcionesReporte& op) {
  return dibujar_tabla(descriptor_inventario(), nombre, filtro, generado_el(op), productos, op);
}

QImage generar_auditoria_imagen(const QString& nombre, const QString& filtro, const std::vector<Fila>& registros,
                                const std::map<QString, QString>& etiquetas, const OpcionesReporte& op) {
  // The descriptor is a temporary that lives until the whole call ends, so passing it by reference
  // to dibujar_tabla is valid as long as nothing keeps that reference.
  return dibujar_tabla(descriptor_auditoria(etiquetas), nombre, filtro, generado_el(op), registros, op);
}

QImage generar_compras_imagen(const QString& nombre, const QString& filtro, const std::vector<Fila>& compras,
                              const OpcionesReporte& op) {
  return dibujar_tabla(descriptor_compras(), nombre, filtro, generado_el(op), compras, op);
}

QImage generar_lista_compra_imagen(const QString& nombre, const Fila& lista, const std::vector<Fila>& detalle,
                                   const OpcionesReporte& op) {
  // An empty supplier is replaced by "Sin definir" in the heading, so that the line does not end
  // after the colon.
  const QString proveedor = lista.texto(QStringLiteral("nombre_proveedor"));
  // Differs from the other generators in its heading: it shows the supplier instead of a filter,
  // and the date stored with the list instead of the moment of the image.
  return dibujar_tabla(
      descriptor_lista_compra(lista), nombre,
      QStringLiteral("Proveedor: %1").arg(proveedor.isEmpty() ? QStringLiteral("Sin definir") : proveedor),
      QStringLiteral("Generada el %1").arg(lista.texto(QStringLiteral("fecha"))), detalle, op);
}

QImage generar_historial_abonos_imagen(const QString& nombre, const QString& filtro,
                                       const std::vector<PagoDePedido>& pagos, const OpcionesReporte& op) {
  // Payments come as structures, while the table reads rows by column name, so they are converted
  // first. The order is kept, and the rows live in this function until the image is finished.
  std::vector<Fila> filas;
  filas.reserve(pagos.size());
  for (const PagoDePedido& p : pagos) filas.push_back(fila_de_pago_reporte(p));
  return dibujar_tabla(descriptor_historial_abonos(), nombre, filtro, generado_el(op), filas, op);
}

QImage generar_historial_ventas_imagen(const QString& nombre, const QString& filtro, const std::vector<Fila>& ventas,
                                       const OpcionesReporte& op) {
  return dibujar_tabla(descriptor_historial_ventas(), nombre, filtro, generado_el(op), ventas, op);
}

QImage generar_pedidos_especiales_imagen(const QString& nombre, const QString& filtro, const std::vector<Fila>& pedidos,
                                         const OpcionesReporte& op) {
  return dibujar_tabla(descriptor_pedidos_especiales(), nombre, filtro, generado_el(op), pedidos, op);
}

// Turns a payment into the row that descriptor_historial_abonos expects. A missing name here would
// not be noticed when compiling, since columns are looked up by text while painting.
Fila fila_de_pago_reporte(const PagoDePedido& p) {
  Fila f;
  // Stored as an integer because it is read with entero twice: for the folio and to count each
  // order's debt once.
  f.poner(QStringLiteral("venta_id"), static_cast<long long>(p.venta_id));
  f.poner(QStringLiteral("fecha"), p.fecha);
  f.poner(QStringLiteral("cliente"), p.cliente);
  f.poner(QStringLiteral("metodo_pago"), p.metodo_pago);
  f.poner(QStringLiteral("monto"), p.monto);
  f.poner(QStringLiteral("origen"), p.origen);
  f.poner(QStringLiteral("empleado_usuario"), p.empleado_usuario);
  f.poner(QStringLiteral("venta_total"), p.venta_total);
  // Feeds the footer, while "resta" below feeds the column of the same name; the two are separate
  // values and neither replaces the other.
  f.poner(QStringLiteral("saldo_pendiente"), p.saldo_pendiente);
  f.poner(QStringLiteral("resta"), p.resta);
  f.poner(QStringLiteral("orden"), static_cast<long long>(p.orden));
  return f;
}

}  // namespace bruvela
