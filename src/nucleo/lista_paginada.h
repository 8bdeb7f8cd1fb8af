#pragma once

// Listas que crecen con la tienda, leídas de a una página: cada página sigue a la última fila leída
// (su clave de orden y su llave única) en lugar de saltarse filas con OFFSET, así que la página mil
// cuesta lo mismo que la primera cuando el orden tiene índice. Los conteos y las sumas salen de SQL
// sobre todo el filtro, no de las filas que ya se leyeron.

#include <optional>
#include <string>
#include <vector>

#include <QString>

#include "nucleo/fila.h"

namespace bruvela {

class Conexion;
class Database;

// Una lista: todo texto SQL aquí viene compilado en el programa, nunca de lo que se teclea.
struct ListaPaginada {
  std::string desde;                   // lo que va tras FROM
  std::string seleccion;               // lo que va tras SELECT
  std::string llave;                   // única por fila: desempata el orden
  std::string condicion;               // filtro fijo, o vacío
  std::vector<std::string> buscar_en;  // columnas que la búsqueda recorre como subcadena
  std::string totales;                 // agregados sobre todo el filtro (COUNT, SUM...)
};

// Por qué se ordena: una expresión compilada que nunca da NULL (un NULL no se compara con nada y
// cortaría la página siguiente).
struct OrdenPagina {
  std::string clave;
  bool descendente = false;
};

// Dónde quedó la página anterior: la clave y la llave de su última fila.
struct CursorPagina {
  Valor clave;
  Valor llave;
};

// Un filtro más, con sus valores en el orden de sus "?" (el periodo de una lista de ventas).
struct FiltroLista {
  std::string sql;  // empieza con " AND ", o vacío
  std::vector<Valor> valores;
};

// Nombres de las dos columnas que cada fila trae de más para seguir la página.
inline constexpr const char* COLUMNA_CLAVE = "_clave_orden";
inline constexpr const char* COLUMNA_LLAVE = "_llave";

// Las siguientes `cuantas` filas después de `despues_de` (sin él, las primeras).
std::vector<Fila> leer_pagina(Conexion& c, const ListaPaginada& lista, const QString& busqueda,
                              const OrdenPagina& orden, const std::optional<CursorPagina>& despues_de, int cuantas,
                              const FiltroLista& filtro = {});
// El cursor que sigue a una fila leída por leer_pagina.
CursorPagina cursor_de(const Fila& f);
// Los agregados de `totales` sobre todo lo que la búsqueda deja.
Fila leer_totales(Conexion& c, const ListaPaginada& lista, const QString& busqueda, const FiltroLista& filtro = {});

// La historia de ventas: todas, la más reciente primero por el índice de fecha; la búsqueda va en el
// cliente, el usuario que vendió y el método guardado (las órdenes de lavado salen con "apartado").
const ListaPaginada& LISTA_VENTAS();
// Su orden de siempre.
OrdenPagina orden_ventas_por_omision();

// Los movimientos de caja y de inventario, los más recientes primero por su índice de fecha.
const ListaPaginada& LISTA_MOVIMIENTOS_CAJA();
const ListaPaginada& LISTA_MOVIMIENTOS_INVENTARIO();

// El inventario: variantes activas de productos activos con los datos de su producto, como las da
// buscar_variantes; la búsqueda es la suya (nombre, código, categoría, tamaño, sabor, sin acentos).
const ListaPaginada& LISTA_INVENTARIO();
// Las que hay que surtir primero (se cuentan y no pasan del mínimo), luego por nombre sin mayúsculas,
// tamaño y sabor.
OrdenPagina orden_inventario_por_omision();
std::vector<Fila> pagina_de_inventario(Database& db, const QString& busqueda, const OrdenPagina& orden,
                                       const std::optional<CursorPagina>& despues_de, int cuantas);
long long contar_inventario(Database& db, const QString& busqueda);
// Los clientes activos, por nombre sin importar mayúsculas (el índice parcial de nombre); la búsqueda
// va en el nombre, el teléfono y el correo.
const ListaPaginada& LISTA_CLIENTES();

std::vector<Fila> pagina_de_ventas(Database& db, const QString& busqueda, const OrdenPagina& orden,
                                   const std::optional<CursorPagina>& despues_de, int cuantas);
// Las ventas de un periodo (fechas "yyyy-MM-dd", ambas incluidas; sin ellas, todas), sin búsqueda.
std::vector<Fila> pagina_de_ventas_del_periodo(Database& db, const std::optional<QString>& desde,
                                               const std::optional<QString>& hasta, const OrdenPagina& orden,
                                               const std::optional<CursorPagina>& despues_de, int cuantas);
// `n` ventas y `suma` de sus totales, sobre todo lo que la búsqueda deja.
Fila totales_de_ventas(Database& db, const QString& busqueda);

}  // namespace bruvela
