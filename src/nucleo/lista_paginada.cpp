/*
 * Builds and runs the SQL for lists read page by page, and for their totals. A ListaPaginada gives
 * the fixed pieces; donde joins its condition, the extra filter and the search into one WHERE
 * shared by leer_pagina and leer_totales, so pages and totals cover the same rows. To go on, the
 * caller turns the last row into a cursor with cursor_de and passes it back with the same order,
 * search and filter. Values are bound by position, so each one must be added in the order its "?"
 * appears in the text.
 */
#include "nucleo/lista_paginada.h"

#include "nucleo/conexion.h"
#include "nucleo/database.h"
#include "nucleo/database/comun.h"
#include "nucleo/utilidades.h"

namespace bruvela {

namespace {

// WHERE del filtro fijo y de la búsqueda, con sus valores.
std::string donde(const ListaPaginada& lista, const QString& busqueda, const FiltroLista& filtro,
                  std::vector<Valor>& valores) {
  // Always true, so that each later piece, including the cursor condition of leer_pagina, can
  // start with " AND ".
  std::string sql = " WHERE 1 = 1";
  // The parentheses keep an OR inside the condition from mixing with the filters that follow.
  if (!lista.condicion.empty()) sql += " AND (" + lista.condicion + ")";
  sql += filtro.sql;
  valores.insert(valores.end(), filtro.valores.begin(), filtro.valores.end());
  const QString t = busqueda.trimmed();
  // A blank search adds no condition, and a list without search columns ignores the typed text.
  if (!t.isEmpty() && !lista.buscar_en.empty()) {
    // Sin acentos ni mayúsculas, como las demás búsquedas (la ñ queda aparte).
    const QString patron = patron_like(plegar_busqueda(t));
    sql += " AND (";
    for (std::size_t k = 0; k < lista.buscar_en.size(); ++k) {
      if (k) sql += " OR ";
      sql += "plegar(" + lista.buscar_en[k] + ") LIKE ? ESCAPE '\\'";
      // The same pattern is added once per column: the three columns of LISTA_VENTAS give three
      // "?" and three values.
      valores.push_back(patron);
    }
    sql += ")";
  }
  return sql;
}

}  // namespace

std::vector<Fila> leer_pagina(Conexion& c, const ListaPaginada& lista, const QString& busqueda,
                              const OrdenPagina& orden, const std::optional<CursorPagina>& despues_de, int cuantas,
                              const FiltroLista& filtro) {
  std::vector<Valor> valores;
  // donde fills `valores` here, before the cursor and the limit are added, so the selection, key
  // and FROM texts must not carry any "?" of their own.
  std::string sql = "SELECT " + lista.seleccion + ", " + orden.clave + " AS " + COLUMNA_CLAVE + ", " + lista.llave +
                    " AS " + COLUMNA_LLAVE + " FROM " + lista.desde + donde(lista, busqueda, filtro, valores);
  const char* sentido = orden.descendente ? " DESC" : " ASC";
  if (despues_de) {
    // Compares as a pair: descending after (F, 7), it goes on with the rows of F whose key is
    // below 7, then with those before F. Comparing F alone would skip or repeat tied rows. Both
    // columns must therefore sort in the same direction.
    sql += " AND (" + orden.clave + ", " + lista.llave + (orden.descendente ? ") < (?, ?)" : ") > (?, ?)");
    valores.push_back(despues_de->clave);
    valores.push_back(despues_de->llave);
  }
  sql += " ORDER BY " + orden.clave + sentido + ", " + lista.llave + sentido + " LIMIT ?";
  valores.push_back(cuantas);
  return c.consultar(sql, valores);
}

// Works only on rows that carry the two extra columns added by leer_pagina.
CursorPagina cursor_de(const Fila& f) {
  return {f.valor(QString::fromLatin1(COLUMNA_CLAVE)), f.valor(QString::fromLatin1(COLUMNA_LLAVE))};
}

Fila leer_totales(Conexion& c, const ListaPaginada& lista, const QString& busqueda, const FiltroLista& filtro) {
  std::vector<Valor> valores;
  // `totales` must not be empty here, or the SELECT would have no columns.
  const std::string sql = "SELECT " + lista.totales + " FROM " + lista.desde + donde(lista, busqueda, filtro, valores);
  return c.consultar_uno(sql, valores).value_or(Fila{});
}

const ListaPaginada& LISTA_VENTAS() {
  // SUM gives NULL when no row matches; COALESCE turns it into 0.
  static const ListaPaginada lista{
      .desde = "ventas",
      .seleccion = "id, fecha, cliente, empleado_usuario, metodo_pago, total, costo_total",
      .llave = "id",
      .condicion = {},
      .buscar_en = {"cliente", "empleado_usuario", "metodo_pago"},
      .totales = "COUNT(*) AS n, COALESCE(SUM(total), 0) AS suma",
  };
  return lista;
}

const ListaPaginada& LISTA_MOVIMIENTOS_CAJA() {
  // With no search columns or totals, this list is for leer_pagina only.
  static const ListaPaginada lista{.desde = "movimientos_caja", .seleccion = "*", .llave = "id"};
  return lista;
}

const ListaPaginada& LISTA_MOVIMIENTOS_INVENTARIO() {
  static const ListaPaginada lista{.desde = "movimientos_inventario", .seleccion = "*", .llave = "id"};
  return lista;
}

const ListaPaginada& LISTA_INVENTARIO() {
  // Both joined tables have an id, hence the prefix in `v.id`.
  static const ListaPaginada lista{
      .desde = "variantes v JOIN productos p ON p.id = v.producto_id",
      .seleccion = std::string(COLUMNAS_VARIANTE_CON_PRODUCTO) +
                   ", p.tipo_producto AS tipo_producto, p.proveedor AS proveedor, p.proveedor_id AS proveedor_id",
      .llave = "v.id",
      .condicion = "v.activo = 1 AND p.activo = 1",
      .buscar_en = {},  // la del catálogo, con su índice: filtro_busqueda_variantes
      .totales = "COUNT(*) AS n",
  };
  return lista;
}

const ListaPaginada& LISTA_CLIENTES() {
  // La condición repite la del índice parcial, así el orden por nombre lo recorre sin ordenar.
  static const ListaPaginada lista{
      .desde = "clientes",
      .seleccion = "*",
      .llave = "id",
      .condicion = "activo = 1",
      .buscar_en = {"nombre", "telefono", "correo"},
      .totales = "COUNT(*) AS n",
  };
  return lista;
}

// A stock of 5 with a minimum of 5 gets '0' and comes first; a variant whose stock is not
// controlled gets '1'. The separator puts the name "sol" with size "z" before the name "sola";
// joined directly, "solz" would come after. COALESCE matters because joining a NULL would make the
// whole key NULL.
OrdenPagina orden_inventario_por_omision() {
  // Una sola clave de texto para seguir la página: la marca de bajo, el nombre, el tamaño y el sabor,
  // separados por un carácter que queda antes que cualquier letra.
  return {
      "(CASE WHEN v.controla_stock = 1 AND v.stock <= v.stock_minimo THEN '0' ELSE '1' END)"
      " || minusculas(p.nombre) || char(1) || COALESCE(v.tamano, '') || char(1) || COALESCE(v.sabor, '')",
      false};
}

std::vector<Fila> pagina_de_inventario(Database& db, const QString& busqueda, const OrdenPagina& orden,
                                       const std::optional<CursorPagina>& despues_de, int cuantas) {
  // The search text goes empty because the database filter already carries it; contar_inventario
  // uses the same filter, so its count matches the pages.
  return leer_pagina(db.conn(), LISTA_INVENTARIO(), QString(), orden, despues_de, cuantas,
                     db.filtro_busqueda_variantes(busqueda));
}

long long contar_inventario(Database& db, const QString& busqueda) {
  return leer_totales(db.conn(), LISTA_INVENTARIO(), QString(), db.filtro_busqueda_variantes(busqueda)).entero("n");
}

// Sales with the same date are ordered by id, also descending, through the list's key.
OrdenPagina orden_ventas_por_omision() { return {"fecha", true}; }

std::vector<Fila> pagina_de_ventas(Database& db, const QString& busqueda, const OrdenPagina& orden,
                                   const std::optional<CursorPagina>& despues_de, int cuantas) {
  return leer_pagina(db.conn(), LISTA_VENTAS(), busqueda, orden, despues_de, cuantas);
}

std::vector<Fila> pagina_de_ventas_del_periodo(Database& db, const std::optional<QString>& desde,
                                               const std::optional<QString>& hasta, const OrdenPagina& orden,
                                               const std::optional<CursorPagina>& despues_de, int cuantas) {
  FiltroPeriodo p = filtro_periodo("fecha", desde, hasta);
  // The SQL and its values move together, since each "?" of the period needs its value.
  return leer_pagina(db.conn(), LISTA_VENTAS(), QString(), orden, despues_de, cuantas,
                     {std::move(p.sql), std::move(p.valores)});
}

Fila totales_de_ventas(Database& db, const QString& busqueda) {
  return leer_totales(db.conn(), LISTA_VENTAS(), busqueda);
}

}  // namespace bruvela
