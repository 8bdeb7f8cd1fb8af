/*
 * Builds tabular reports as page images that are drawn on request. A generator function pairs a
 * DescriptorTabla, which holds the columns, empty text, summing rule and closing lines, with a
 * FuenteFilas that supplies rows by position, and armar joins both into a DocumentoTabla. The
 * constructor counts the rows, fixes the number of pages and draws the first one; pagina then asks
 * the source for just the rows of the page wanted. Totals come ready from the source when it can
 * give them, otherwise they are added up as pages are read in order and completed for the last
 * page. The database sources remember cursors from earlier reads, so the order in which pages are
 * visited changes how much they must read again.
 */
#include "reportes/reporte_tablas.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <set>
#include <stdexcept>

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

// Literals reach here as UTF-8 bytes, so titles with accents such as "Código" need fromUtf8 to
// come out whole.
QString clave(const char* c) { return QString::fromUtf8(c); }

// El texto de la columna; vacío si es NULL.
Celda texto(const char* c) {
  // The key is converted once, when the column is built, and kept by value inside the lambda; each
  // row then reuses it.
  return [k = clave(c)](const Fila& f) { return f.texto(k); };
}

// El texto o "—" cuando falta, cortado a `limite` caracteres (0: sin corte).
QString o_raya(const QString& t, int limite = 0) {
  // The dash is chosen before cutting, so an empty text gives "—" whatever the limit.
  if (t.isEmpty()) return RAYA;
  return limite > 0 ? cortar(t, limite) : t;
}
Celda texto_o_raya(const char* c, int limite = 0) {
  // Only the limit and the key are captured; the row arrives on each call, so one Celda serves the
  // whole column.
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
// The dash is decided on the label, not on the stored code: if etiqueta_metodo_pago gives an empty
// text, the cell shows "—".
QString metodo(const Fila& f) { return o_raya(etiqueta_metodo_pago(f.texto(QStringLiteral("metodo_pago")))); }

ColumnaReporte col(const char* k, const char* titulo, int ancho, Celda celda, bool derecha = false) {
  // The last member, the drawing function, stays empty here, which is how pagina knows to draw the
  // text from celda instead.
  return {clave(k), clave(titulo), ancho, derecha, std::move(celda), {}};
}

std::vector<LineaPie> una_linea(const QString& texto) { return {LineaPie{texto}}; }

// El costo estimado de un renglón de lista, si lo tiene y no es cero.
std::optional<double> costo_estimado(const Fila& f) {
  const QString k = QStringLiteral("costo_estimado");
  // The column is checked for presence before its value is read, because a list row may come
  // without it. Zero counts as no estimate, so the cell shows "—" rather than a zero amount.
  if (!f.contiene(k) || f.es_nulo(k) || f.real(k) == 0) return std::nullopt;
  return f.real(k);
}

double subtotal_estimado(const Fila& f) {
  // A row without an estimate gives 0 so that it adds nothing to the total; 4 units at 12.50 give
  // 50. The subtotal column asks costo_estimado itself, since this 0 cannot be told apart from a
  // real amount.
  const auto c = costo_estimado(f);
  return c ? *c * f.real(QStringLiteral("cantidad")) : 0;
}

}  // namespace

// ----- Fuentes de renglones -----

std::vector<Fila> FilasEnMemoria::leer(long long desde, long long cuantos) {
  const long long n = total();
  // Both ends are held inside the list, so a request past the end gives fewer rows or none. With
  // 25 rows, asking for 10 from 20 gives rows 20 to 24, and asking from 40 gives an empty vector.
  desde = std::clamp(desde, 0LL, n);
  const long long hasta = std::clamp(desde + std::max(0LL, cuantos), desde, n);
  return {filas_.begin() + desde, filas_.begin() + hasta};
}

VentasDelPeriodo::VentasDelPeriodo(Database& db, std::optional<QString> desde, std::optional<QString> hasta)
    : db_(db), desde_(std::move(desde)), hasta_(std::move(hasta)) {}

std::optional<AcumuladoPie> VentasDelPeriodo::acumulado() {
  // The totals are queried once and kept, so the row count and the sums stay those of the same
  // moment for the life of this source.
  if (!totales_) {
    const TotalesHistorialVentas t = db_.totales_historial_ventas(desde_, hasta_);
    // suma and suma2 must mean the same as in descriptor_historial_ventas, total sold and cost,
    // because the document uses these figures in place of adding up the rows.
    totales_ = AcumuladoPie{.filas = t.num_ventas, .suma = t.total, .suma2 = t.costo};
  }
  return totales_;
}

// The dereference relies on acumulado always returning a value in this class.
long long VentasDelPeriodo::total() { return acumulado()->filas; }

std::vector<Fila> VentasDelPeriodo::leer(long long desde, long long cuantos) {
  // The cursor is good only when this read starts exactly where the last one ended. After reading
  // rows 0 to 29, siguiente_ is 30: a read from 30 continues by cursor, while a read from 90 or
  // back from 0 goes without it and depends on the position passed in desde.
  const bool sigue = cursor_ && desde == siguiente_;
  std::vector<Fila> filas = db_.historial_ventas_tramo(desde_, hasta_, sigue ? cursor_ : std::nullopt, desde, cuantos);
  // back() on an empty vector is undefined, so the empty case is split off first. It also drops
  // the cursor, and the next read goes by position.
  if (filas.empty()) {
    cursor_.reset();
  } else {
    const Fila& ultima = filas.back();
    // The id goes along with fecha so that several sales with the same fecha still have distinct
    // places to continue from.
    cursor_ = CursorVentas{ultima.texto(QStringLiteral("fecha")), ultima.entero(QStringLiteral("id"))};
    siguiente_ = desde + static_cast<long long>(filas.size());
  }
  return filas;
}

InventarioDelFiltro::InventarioDelFiltro(Database& db, QString busqueda) : db_(db), busqueda_(std::move(busqueda)) {
  // Position 0 with no cursor means the start of the list. leer steps back from upper_bound and
  // needs this entry to exist for any position from 0 up.
  cursores_.emplace(0, std::nullopt);
}

long long InventarioDelFiltro::total() {
  if (!total_) total_ = contar_inventario(db_, busqueda_);
  return *total_;
}

// Only the row count is filled in, which is enough for the inventory's closing line; a descriptor
// that prints sums would get zeros from this source.
std::optional<AcumuladoPie> InventarioDelFiltro::acumulado() { return AcumuladoPie{.filas = total()}; }

std::vector<Fila> InventarioDelFiltro::leer(long long desde, long long cuantos) {
  // A negative position has no entry at or before it in cursores_, so it must leave before the
  // search below.
  if (desde < 0 || cuantos <= 0) return {};
  // A cursor marks a place within one ordering, so the skipped rows and the returned ones must be
  // asked for with this same order.
  const OrdenPagina orden = orden_inventario_por_omision();
  // Takes the greatest known position not beyond desde. With entries at 0, 30 and 60, a read from
  // 45 starts at 30 and skips 15 rows.
  auto it = std::prev(cursores_.upper_bound(desde));
  long long pos = it->first;
  std::optional<CursorPagina> cursor = it->second;
  // Un salto hacia delante se recorre por tramos desde el último comienzo conocido.
  constexpr long long TRAMO = 1000;
  while (pos < desde) {
    // The cap of TRAMO keeps the value well inside int before the cast. A jump from 0 to 2500 goes
    // in steps of 1000, 1000 and 500.
    const int paso = static_cast<int>(std::min(desde - pos, TRAMO));
    const std::vector<Fila> saltadas = pagina_de_inventario(db_, busqueda_, orden, cursor, paso);
    // The list ended before reaching desde, so there is nothing to return; the positions passed on
    // the way stay noted.
    if (saltadas.empty()) return {};
    pos += static_cast<long long>(saltadas.size());
    cursor = cursor_de(saltadas.back());
    // Each stop is remembered, so a later jump to the same area starts from here instead of from
    // the beginning.
    cursores_[pos] = cursor;
  }
  std::vector<Fila> filas;
  while (static_cast<long long>(filas.size()) < cuantos) {
    const int paso = static_cast<int>(std::min(cuantos - static_cast<long long>(filas.size()), TRAMO));
    std::vector<Fila> tramo = pagina_de_inventario(db_, busqueda_, orden, cursor, paso);
    if (tramo.empty()) break;
    // The cursor has to be taken before the rows are moved into filas, since a moved-from row can
    // no longer be relied on for its values.
    cursor = cursor_de(tramo.back());
    // Fewer rows than asked for means the list is finished, which saves one more query that would
    // come back empty.
    const bool ultimo = static_cast<int>(tramo.size()) < paso;
    std::move(tramo.begin(), tramo.end(), std::back_inserter(filas));
    if (ultimo) break;
  }
  // Notes where the next page begins, so reading pages in sequence finds its exact cursor and
  // skips nothing.
  if (!filas.empty()) cursores_[desde + static_cast<long long>(filas.size())] = cursor;
  return filas;
}

PagosDelPeriodo::PagosDelPeriodo(Database& db, std::optional<QString> desde, std::optional<QString> hasta,
                                 QString cliente)
    : db_(db), desde_(std::move(desde)), hasta_(std::move(hasta)), cliente_(std::move(cliente)) {}

std::optional<AcumuladoPie> PagosDelPeriodo::acumulado() {
  if (!totales_) {
    const TotalesHistorialAbonos t = db_.totales_historial_abonos(desde_, hasta_, cliente_);
    // suma is what was collected and suma2 what is still owed, the same meaning
    // descriptor_historial_abonos gives them in its own summing and closing lines.
    totales_ = AcumuladoPie{.filas = t.pagos, .suma = t.cobrado, .suma2 = t.adeudo};
  }
  return totales_;
}

long long PagosDelPeriodo::total() { return acumulado()->filas; }

std::vector<Fila> PagosDelPeriodo::leer(long long desde, long long cuantos) {
  // The search below steps back from upper_bound, so it needs a mark at or before desde; a
  // negative position could not have one.
  if (desde < 0 || cuantos <= 0) return {};
  // Desde la marca más cercana antes de `desde`, de a un tramo, sin guardar lo que se salta.
  auto marca = std::prev(marcas_.upper_bound(desde));
  long long en = marca->first;
  std::optional<CursorPagos> cursor = marca->second;
  for (;;) {
    // While short of desde, the request never goes past it, so a read lands exactly on desde. With
    // only the mark at 0, asking for 40 rows from 100 reads 40, 40 and 20 to skip, then the 40
    // that are returned.
    const long long pide = en < desde ? std::min(cuantos, desde - en) : cuantos;
    std::vector<Fila> filas = db_.historial_abonos_tramo(desde_, hasta_, cliente_, cursor, pide);
    if (filas.empty()) return {};
    const Fila& ultima = filas.back();
    // Three fields make up the place of a payment, so rows that agree in fecha can still be told
    // apart.
    cursor = CursorPagos{ultima.texto(QStringLiteral("fecha")), ultima.entero(QStringLiteral("orden")),
                         ultima.entero(QStringLiteral("venta_id"))};
    en += static_cast<long long>(filas.size());
    // Marks are left both after skipped stretches and after the returned one; in the example of 40
    // rows from 100 they fall at 40, 80, 100 and 140.
    marcas_[en] = cursor;
    // Passing desde can only happen with the read that began at desde, so these are the rows
    // wanted. Landing right on it means the skipping has just ended and one more turn is needed.
    if (en > desde) return filas;
    // A short stretch before reaching desde means the payments ran out, so the position asked for
    // does not exist.
    if (static_cast<long long>(filas.size()) < pide) return {};
  }
}

// ----- Páginas -----

namespace {

constexpr double ALTO_ENCABEZADOS = 30;
// This height and RESPIRO_PIE are used twice, to reserve room when counting pages and to draw the
// closing lines. Both uses must agree or the lines would not match the room kept for them.
constexpr double RENGLON_PIE = 22;
constexpr double RESPIRO_PIE = 8;
// "Página N de M": su borde de arriba, contado desde el final de la página.
constexpr double DESDE_ABAJO_NUMERO = 48;
const QColor GRIS_VACIO(0x88, 0x88, 0x88);
const QColor GRIS_RAYA(0xcc, 0xcc, 0xcc);
const QColor GRIS_NUMERO(0x55, 0x55, 0x55);

// Must give the same height at which pagina starts the rows: 10 below the letterhead line plus the
// column titles. If one changes without the other, por_pagina_ no longer matches what is drawn.
double y_renglones() { return Y_RAYA_MEMBRETE + 10 + ALTO_ENCABEZADOS; }

}  // namespace

// Keeps the proportion of a letter sheet, 8.5 by 11, for any width: 850 pixels wide gives 1100
// high.
int alto_pagina_tabla(int ancho) { return static_cast<int>(std::lround(ancho * 11.0 / 8.5)); }

DocumentoTabla::DocumentoTabla(DescriptorTabla d, reporte::Membrete membrete, std::unique_ptr<FuenteFilas> fuente,
                               const OpcionesReporte& op)
    : d_(std::move(d)), membrete_(std::move(membrete)), fuente_(std::move(fuente)), opciones_(op) {
  // Checked before anything else because the row count below is asked of the source.
  if (!fuente_) throw std::logic_error("reporte de tabla sin fuente de renglones");
  // A width given in the options wins over the descriptor's own; the page height follows from it,
  // and so does the number of rows per page.
  ancho_ = op.ancho_px.value_or(d_.ancho_px);
  alto_pagina_ = alto_pagina_tabla(ancho_);
  // The rows must end 10 pixels above the page number.
  const double abajo = alto_pagina_ - DESDE_ABAJO_NUMERO - 10;
  // At least one row per page, even if the width asked for leaves no room; the page count below
  // divides by this number.
  por_pagina_ = std::max(1, static_cast<int>((abajo - y_renglones()) / d_.alto_renglon));
  // El pie de totales ocupa sus renglones en la última página.
  const double alto_pie = RESPIRO_PIE + RENGLON_PIE * static_cast<double>(d_.pie(AcumuladoPie{}).size());
  // The height of the closing lines is turned into whole rows, rounding up. Two lines take 8 + 2 ×
  // 22 = 52 pixels, which at 30 pixels a row reserve 2 rows.
  const long long renglones_pie = static_cast<long long>(std::ceil(alto_pie / d_.alto_renglon));
  filas_ = std::max(0LL, fuente_->total());
  // An empty report still uses one row, where texto_vacio is written.
  const long long ocupan = std::max(1LL, filas_) + renglones_pie;
  // Division rounding up. With 30 rows a page, 29 rows plus 2 reserved make 31 and give 2 pages;
  // the second one holds only the closing lines.
  paginas_ = static_cast<int>(std::max(1LL, (ocupan + por_pagina_ - 1) / por_pagina_));
  // When the source already knows its totals, completo_ keeps the rows from being added on top of
  // them.
  if (auto ya = fuente_->acumulado()) {
    acumulado_ = std::move(*ya);
    completo_ = true;
  }
  // The first page is drawn here, so op.textos receives the texts of that page only. It has to
  // come last, since pagina uses all the measures set above.
  pagina(0, op.textos);
}

void DocumentoTabla::acumular(const std::vector<Fila>& filas) {
  for (const Fila& f : filas) {
    // Rows are counted here for all descriptors; a descriptor's own acumular adds amounts only and
    // must not count them again. It may be empty when the closing line needs just the count.
    ++acumulado_.filas;
    if (d_.acumular) d_.acumular(acumulado_, f);
  }
  sumadas_ += static_cast<long long>(filas.size());
  // Also covers the report without rows: 0 reaches 0 and the sum is closed on the first page.
  if (sumadas_ >= filas_) completo_ = true;
}

const AcumuladoPie& DocumentoTabla::totales() {
  // Lo que falta por sumar se lee por tramos de una página, sin dibujarlo.
  while (!completo_) {
    // Continues from the first row not yet added, so rows counted while drawing earlier pages are
    // not read again.
    const long long cuantos = std::min<long long>(por_pagina_, filas_ - sumadas_);
    const std::vector<Fila> tramo = cuantos > 0 ? fuente_->leer(sumadas_, cuantos) : std::vector<Fila>{};
    // A source that yields fewer rows than were counted at the start would keep this loop going
    // forever; an empty stretch ends it with what has been added so far.
    if (tramo.empty()) break;
    acumular(tramo);
  }
  completo_ = true;
  return acumulado_;
}

QImage DocumentoTabla::pagina(int indice, std::vector<TextoDibujado>* textos) {
  // Valid indices go from 0 to paginas_ - 1. There is always a page 0, even without rows.
  if (indice < 0 || indice >= paginas_) throw std::out_of_range("página fuera del reporte");
  // On a last page that holds only closing lines, desde can lie beyond filas_; the difference is
  // then negative and is clamped to 0 rows.
  const long long desde = static_cast<long long>(indice) * por_pagina_;
  // Lo contado al armar el reporte manda: una venta que llega mientras se ve no empuja renglones al pie.
  const long long cuantos = std::clamp<long long>(filas_ - desde, 0, por_pagina_);
  const std::vector<Fila> filas = cuantos > 0 ? fuente_->leer(desde, cuantos) : std::vector<Fila>{};
  // A page is added only if it starts where the sum stopped, so none counts twice. With 30 rows a
  // page, after page 0 the sum stands at 30: page 1 is added, while going back to page 0 or
  // jumping to page 3 adds nothing.
  if (!completo_ && desde == sumadas_) acumular(filas);

  Lienzo l(ancho_, alto_pagina_, textos);
  reporte::dibujar_membrete(l, membrete_);
  const QFont f_encabezado = fuente(13, true);
  const QFont f_celda = fuente(13);
  const QFont f_numero = fuente(13);
  l.texto_centro(QStringLiteral("Página %1 de %2").arg(indice + 1).arg(paginas_), ancho_ / 2.0,
                 alto_pagina_ - DESDE_ABAJO_NUMERO, f_numero, GRIS_NUMERO);

  std::vector<double> inicio;
  // Each column starts where the widths before it end. In the inventory, with widths 90 and 240,
  // the first three columns start 10, 100 and 340 pixels from the margin.
  double x = MARGEN_REPORTE + 10;
  for (const ColumnaReporte& c : d_.columnas) {
    inicio.push_back(x);
    x += c.ancho;
  }
  // Cada texto cabe en su columna menos el respiro de 10 con la siguiente: nada se monta en otra.
  auto celda = [&](std::size_t i, const QString& t, double y, const QFont& f) {
    const ColumnaReporte& c = d_.columnas[i];
    const QString cabe = reporte::ajustar(t, f, c.ancho - 10);
    if (c.derecha)
      l.texto_der(cabe, inicio[i] + c.ancho - 10, y, f);
    else
      l.texto(inicio[i], y, cabe, f);
  };

  double y = Y_RAYA_MEMBRETE + 10;
  // Titles go through the same function as the cells, so they are trimmed and aligned exactly like
  // the column beneath them.
  for (std::size_t i = 0; i < d_.columnas.size(); ++i) celda(i, d_.columnas[i].titulo, y, f_encabezado);
  y += ALTO_ENCABEZADOS;
  l.raya(MARGEN_REPORTE, ancho_ - MARGEN_REPORTE, y - 4);

  if (filas_ == 0) {
    l.texto(MARGEN_REPORTE + 10, y, reporte::ajustar(d_.texto_vacio, f_celda, ancho_ - 2 * MARGEN_REPORTE - 10),
            f_celda, GRIS_VACIO);
    y += d_.alto_renglon;
  }
  const QColor banda(FONDO_STOCK_BAJO_REPORTE);
  for (const Fila& f : filas) {
    // The band has to be painted before the cells, otherwise it would cover their text.
    if (d_.resaltar && d_.resaltar(f)) l.rectangulo(MARGEN_REPORTE, y - 2, ancho_ - MARGEN_REPORTE, y + 22, banda);
    for (std::size_t i = 0; i < d_.columnas.size(); ++i) {
      const ColumnaReporte& c = d_.columnas[i];
      // A column that draws itself has no celda, and calling an empty std::function throws, so
      // dibujo is looked at first.
      if (c.dibujo)
        c.dibujo(l, inicio[i], y);
      else
        celda(i, c.celda(f), y, f_celda);
    }
    y += d_.alto_renglon;
  }

  if (indice + 1 == paginas_) {
    // If the last page is reached by a jump, this call reads all the rows still to be added before
    // the closing lines can be written.
    const AcumuladoPie& t = totales();
    l.raya(MARGEN_REPORTE, ancho_ - MARGEN_REPORTE, y, GRIS_RAYA);
    y += RESPIRO_PIE;
    for (const LineaPie& p : d_.pie(t)) {
      const QFont f = fuente(p.tamano);
      l.texto(MARGEN_REPORTE + 10, y, reporte::ajustar(p.texto, f, ancho_ - 2 * MARGEN_REPORTE - 10), f);
      y += RENGLON_PIE;
    }
  }
  QImage hoja = l.entregar();
  // Keeps the last page drawn and its index. QImage shares its pixels between copies, so holding
  // one here and returning another does not duplicate the picture.
  cache_ = hoja;
  en_cache_ = indice;
  return hoja;
}

// ----- Los siete reportes -----

const DescriptorTabla& descriptor_inventario() {
  // Built once, on the first call, and shared from then on; armar takes its descriptor by value
  // and so works on a copy. The low stock band includes equality: 5 units with a minimum of 5 are
  // highlighted.
  static const DescriptorTabla d{
      .titulo = QStringLiteral("Inventario de productos"),
      .columnas =
          {
              col("codigo", "Código", 90, texto("codigo")),
              col("nombre", "Nombre", 240,
                  [](const Fila& f) { return cortar(f.texto(QStringLiteral("nombre_producto")), 40); }),
              col("tamano_sabor", "Tamaño/Sabor", 110,
                  [](const Fila& f) {
                    // A product with no variant description gives no value, and the dash takes its
                    // place.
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
          [](const AcumuladoPie& a) {
            return una_linea(QStringLiteral("Total de productos listados: %1").arg(a.filas));
          },
      .resaltar =
          [](const Fila& f) { return f.real(QStringLiteral("stock")) <= f.real(QStringLiteral("stock_minimo")); },
  };
  return d;
}

DescriptorTabla descriptor_auditoria(const std::map<QString, QString>& etiquetas) {
  // Returned by value because it depends on the labels. The action column keeps its own copy of
  // the map, as cells are drawn on later pages, when the caller's map may be gone.
  return {
      .titulo = QStringLiteral("Auditoría — quién hizo qué"),
      .columnas =
          {
              col("fecha", "Fecha", 150, texto("fecha")),
              col("empleado", "Empleado", 140, texto_o_raya("empleado_usuario")),
              col("accion", "Acción", 170,
                  [etiquetas](const Fila& f) {
                    const QString codigo = f.texto(QStringLiteral("accion"));
                    // An action without a label is shown with its raw code, so the row still tells
                    // what happened.
                    auto it = etiquetas.find(codigo);
                    return it == etiquetas.end() ? codigo : it->second;
                  }),
              col("detalle", "Detalle", 620, texto_o_raya("detalle", 95)),
          },
      .texto_vacio = QStringLiteral("No hay movimientos de auditoría en el filtro aplicado."),
      .pie =
          [](const AcumuladoPie& a) {
            return una_linea(QStringLiteral("Total de movimientos listados: %1").arg(a.filas));
          },
  };
}

const DescriptorTabla& descriptor_compras() {
  // No ready totals are assumed: acumular adds the total of each purchase, and the closing lines
  // print that sum next to the row count.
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
      .acumular = [](AcumuladoPie& a, const Fila& f) { a.suma += f.real(QStringLiteral("total")); },
      .pie =
          [](const AcumuladoPie& a) {
            return std::vector<LineaPie>{{QStringLiteral("Total de compras listadas: %1").arg(a.filas)},
                                         {QStringLiteral("Total comprado: %1").arg(dinero(a.suma))}};
          },
  };
  return d;
}

DescriptorTabla descriptor_lista_compra(const Fila& lista) {
  // Copied into the closing function, which runs again whenever the last page is drawn, after this
  // row may no longer exist.
  const QString notas = lista.contiene(QStringLiteral("notas")) ? lista.texto(QStringLiteral("notas")) : QString();
  // A box of 15 by 15 pixels to tick by hand, set 2 pixels below the top of the row. Its celda is
  // left empty because no row data is needed.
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
                    // The variant is appended in parentheses before cutting, so the limit of 52
                    // applies to both together and a long name can leave the variant out.
                    QString t = f.texto(QStringLiteral("nombre_producto"));
                    const QString desc = f.contiene(QStringLiteral("variante_desc"))
                                             ? f.texto(QStringLiteral("variante_desc"))
                                             : QString();
                    if (!desc.isEmpty()) t += QStringLiteral(" (") + desc + QStringLiteral(")");
                    return cortar(t, 52);
                  }),
              col("cantidad", "Cantidad", 120, numero_de("cantidad")),
              col("costo", "Costo estimado", 170,
                  [](const Fila& f) {
                    // Uses the same rule as the subtotal, so both columns show the dash for the
                    // same rows.
                    const auto c = costo_estimado(f);
                    return c ? dinero(*c) : RAYA;
                  }),
              col("subtotal", "Subtotal", 150,
                  [](const Fila& f) { return costo_estimado(f) ? dinero(subtotal_estimado(f)) : RAYA; }),
          },
      .texto_vacio = QStringLiteral("La lista está vacía."),
      .acumular = [](AcumuladoPie& a, const Fila& f) { a.suma += subtotal_estimado(f); },
      .pie =
          [notas](const AcumuladoPie& a) {
            std::vector<LineaPie> p{{QStringLiteral("Renglones: %1").arg(a.filas)},
                                    {QStringLiteral("Costo estimado total: %1").arg(dinero(a.suma))}};
            // The extra line depends on the list and not on the totals, so the count taken when
            // the pages are laid out stays right.
            if (!notas.isEmpty()) p.push_back({QStringLiteral("Notas: %1").arg(notas), 13});
            return p;
          },
      .alto_renglon = 30,
      .ancho_px = ANCHO_REPORTE_LISTA_COMPRA,
  };
}

const DescriptorTabla& descriptor_historial_abonos() {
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
      .acumular =
          [](AcumuladoPie& a, const Fila& f) {
            // For order 7 with payments of 100 and 50 and a balance of 30, the collected sum is
            // 150 but what is owed grows by 30 only, because the second insert finds the order
            // already there.
            a.suma += f.real(QStringLiteral("monto"));
            // Cada pago trae el saldo de ahora de su orden: se cuenta una vez por orden.
            if (a.contadas.insert(f.entero(QStringLiteral("venta_id"))).second)
              a.suma2 += f.real(QStringLiteral("saldo_pendiente"));
          },
      .pie =
          [](const AcumuladoPie& a) {
            return std::vector<LineaPie>{{QStringLiteral("Total de pagos listados: %1").arg(a.filas) + SEPARADOR +
                                          QStringLiteral("Total cobrado: %1").arg(dinero(a.suma))},
                                         {QStringLiteral("Total que resta de adeudo: %1").arg(dinero(a.suma2))}};
          },
  };
  return d;
}

const DescriptorTabla& descriptor_historial_ventas() {
  // Profit is not read from the row but worked out as total minus cost, per sale and again on the
  // sums: 120 sold at a cost of 80 gives 40.
  static const DescriptorTabla d{
      .titulo = QStringLiteral("Historial de ventas"),
      .columnas =
          {
              col("venta", "Venta", 90, folio_de("id")),
              col("fecha", "Fecha", 150, texto("fecha")),
              col("cliente", "Cliente", 190, texto_o_raya("cliente", 20)),
              col("empleado", "Atendió", 130,
                  [](const Fila& f) {
                    // The column itself may be absent from the rows, not just empty, so its
                    // presence is asked first; both cases end in the dash.
                    const QString k = QStringLiteral("empleado_usuario");
                    return f.contiene(k) ? o_raya(f.texto(k), 20) : RAYA;
                  }),
              col("metodo", "Pago", 110, metodo),
              col("total", "Total", 110, dinero_de("total")),
              col("costo", "Costo", 110, dinero_de("costo_total")),
              col("ganancia", "Ganancia", 110,
                  [](const Fila& f) {
                    return dinero(f.real(QStringLiteral("total")) - f.real(QStringLiteral("costo_total")));
                  }),
          },
      .texto_vacio = QStringLiteral("No hay ventas en el periodo seleccionado."),
      .acumular =
          [](AcumuladoPie& a, const Fila& f) {
            a.suma += f.real(QStringLiteral("total"));
            a.suma2 += f.real(QStringLiteral("costo_total"));
          },
      .pie =
          [](const AcumuladoPie& a) {
            return std::vector<LineaPie>{{QStringLiteral("Ventas listadas: %1").arg(a.filas) + SEPARADOR +
                                          QStringLiteral("Total vendido: %1").arg(dinero(a.suma))},
                                         {QStringLiteral("Costo: %1").arg(dinero(a.suma2)) + SEPARADOR +
                                          QStringLiteral("Ganancia: %1").arg(dinero(a.suma - a.suma2))}};
          },
  };
  return d;
}

const DescriptorTabla& descriptor_pedidos_especiales() {
  // There is no acumular, so the balances appear row by row but are not summed; the closing line
  // only needs the row count.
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
          [](const AcumuladoPie& a) { return una_linea(QStringLiteral("Total de pedidos listados: %1").arg(a.filas)); },
  };
  return d;
}

// ----- Generadores -----

namespace {

QString generado_el(const OpcionesReporte& op) { return QStringLiteral("Generado el ") + sello_reporte(op.generado); }

ReporteTabla armar(DescriptorTabla d, const QString& nombre, const QString& segunda, const QString& tercera,
                   std::unique_ptr<FuenteFilas> fuente, const OpcionesReporte& op) {
  // The letterhead takes the title from d, so it must be built before d is moved into the document
  // on the next line.
  reporte::Membrete m{nombre, d.titulo, segunda, tercera, op.logo_path};
  return std::make_unique<DocumentoTabla>(std::move(d), std::move(m), std::move(fuente), op);
}

ReporteTabla armar(DescriptorTabla d, const QString& nombre, const QString& filtro, std::vector<Fila> filas,
                   const OpcionesReporte& op) {
  // Wraps a list that is already loaded as a source, so both kinds of report follow the same path
  // from here on.
  return armar(std::move(d), nombre, filtro, generado_el(op), std::make_unique<FilasEnMemoria>(std::move(filas)), op);
}

}  // namespace

ReporteTabla generar_inventario_imagen(const QString& nombre, const QString& filtro,
                                       const std::vector<VarianteConProducto>& productos, const OpcionesReporte& op) {
  return armar(descriptor_inventario(), nombre, filtro, productos, op);
}

ReporteTabla generar_inventario_imagen(const QString& nombre, const QString& filtro,
                                       std::unique_ptr<FuenteFilas> productos, const OpcionesReporte& op) {
  // Unlike the version that takes a vector, the rows are not loaded here: the source is handed
  // over and read page by page.
  return armar(descriptor_inventario(), nombre, filtro, generado_el(op), std::move(productos), op);
}

ReporteTabla generar_auditoria_imagen(const QString& nombre, const QString& filtro, const std::vector<Fila>& registros,
                                      const std::map<QString, QString>& etiquetas, const OpcionesReporte& op) {
  return armar(descriptor_auditoria(etiquetas), nombre, filtro, registros, op);
}

ReporteTabla generar_compras_imagen(const QString& nombre, const QString& filtro, const std::vector<Fila>& compras,
                                    const OpcionesReporte& op) {
  return armar(descriptor_compras(), nombre, filtro, compras, op);
}

ReporteTabla generar_lista_compra_imagen(const QString& nombre, const Fila& lista, const std::vector<Fila>& detalle,
                                         const OpcionesReporte& op) {
  // An empty provider is written as "Sin definir". The third line of the letterhead carries the
  // list's own fecha, not the moment the report is generated.
  const QString proveedor = lista.texto(QStringLiteral("nombre_proveedor"));
  return armar(descriptor_lista_compra(lista), nombre,
               QStringLiteral("Proveedor: %1").arg(proveedor.isEmpty() ? QStringLiteral("Sin definir") : proveedor),
               QStringLiteral("Generada el %1").arg(lista.texto(QStringLiteral("fecha"))),
               std::make_unique<FilasEnMemoria>(detalle), op);
}

ReporteTabla generar_historial_abonos_imagen(const QString& nombre, const QString& filtro,
                                             const std::vector<PagoDePedido>& pagos, const OpcionesReporte& op) {
  std::vector<Fila> filas;
  filas.reserve(pagos.size());
  // Payments are turned into rows with the same column names the database source uses, so a single
  // descriptor serves both versions.
  for (const PagoDePedido& p : pagos) filas.push_back(fila_de_pago_reporte(p));
  return armar(descriptor_historial_abonos(), nombre, filtro, std::move(filas), op);
}

ReporteTabla generar_historial_abonos_imagen(const QString& nombre, const QString& filtro,
                                             std::unique_ptr<FuenteFilas> pagos, const OpcionesReporte& op) {
  return armar(descriptor_historial_abonos(), nombre, filtro, generado_el(op), std::move(pagos), op);
}

ReporteTabla generar_historial_ventas_imagen(const QString& nombre, const QString& filtro,
                                             const std::vector<Fila>& ventas, const OpcionesReporte& op) {
  return armar(descriptor_historial_ventas(), nombre, filtro, ventas, op);
}

ReporteTabla generar_historial_ventas_imagen(const QString& nombre, const QString& filtro,
                                             std::unique_ptr<FuenteFilas> ventas, const OpcionesReporte& op) {
  return armar(descriptor_historial_ventas(), nombre, filtro, generado_el(op), std::move(ventas), op);
}

ReporteTabla generar_pedidos_especiales_imagen(const QString& nombre, const QString& filtro,
                                               const std::vector<Fila>& pedidos, const OpcionesReporte& op) {
  return armar(descriptor_pedidos_especiales(), nombre, filtro, pedidos, op);
}

Fila fila_de_pago_reporte(const PagoDePedido& p) {
  // Every column that descriptor_historial_abonos reads, in its cells or in its sums, must be set
  // here under the same name. saldo_pendiente is not a visible column, yet the total owed depends
  // on it.
  Fila f;
  f.poner(QStringLiteral("venta_id"), static_cast<long long>(p.venta_id));
  f.poner(QStringLiteral("fecha"), p.fecha);
  f.poner(QStringLiteral("cliente"), p.cliente);
  f.poner(QStringLiteral("metodo_pago"), p.metodo_pago);
  f.poner(QStringLiteral("monto"), p.monto);
  f.poner(QStringLiteral("origen"), p.origen);
  f.poner(QStringLiteral("empleado_usuario"), p.empleado_usuario);
  f.poner(QStringLiteral("venta_total"), p.venta_total);
  f.poner(QStringLiteral("saldo_pendiente"), p.saldo_pendiente);
  f.poner(QStringLiteral("resta"), p.resta);
  f.poner(QStringLiteral("orden"), static_cast<long long>(p.orden));
  return f;
}

}  // namespace bruvela
