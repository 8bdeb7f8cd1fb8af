#pragma once

// El reporte de ventas y balance: las líneas del balance del periodo con la gráfica de ganancia por
// día a su lado, los diez productos que más y que menos se venden, el stock bajo y, si hubo, los
// cortes de caja que no cuadraron.

#include <QFont>
#include <QImage>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

#include "nucleo/fila.h"
#include "nucleo/registros.h"
#include "reportes/reporte.h"

namespace bruvela {

class Database;

inline const QString VERDE_GANANCIA = QStringLiteral("#2e7d32");
inline const QString ROJO_PERDIDA = QStringLiteral("#c62828");
inline const QString GRIS_EJE = QStringLiteral("#bbbbbb");
inline const QString GRIS_ROTULO = QStringLiteral("#777777");
inline constexpr int ALTO_GRAFICA = 210;
inline constexpr int ANCHO_MAX_BARRA = 46;
inline constexpr int AIRE_ROTULO = 8;
inline constexpr int ANCHO_MINIMO_GRAFICA = 300;
inline constexpr int MAX_BARRAS = 31;
inline constexpr int ALTO_AVISO_SIN_VENTAS = 52;
inline constexpr int ANCHO_REPORTE_BALANCE = 850;

// Todo lo que dibuja el reporte. Las listas vacías cuentan como "sin renglones"; sin serie no hay gráfica.
struct DatosReporteBalance {
  ResumenBalance resumen{};
  std::vector<ProductoVendido> top_vendidos{};
  std::vector<Fila> stock_bajo{};  // nombre_producto, tamano, sabor, stock
  std::vector<ProductoVendido> menos_vendidos{};
  std::vector<Fila> faltantes_caja{};  // fecha_cierre, empleado_usuario, diferencia (negativa)
  std::vector<GananciaDelDia> ganancia_diaria{};
};

// El reporte terminado y cortado (850 pixeles de ancho si no se pide otro).
// std::logic_error si a un renglón le falta una columna que se dibuja; std::runtime_error si el
// lienzo no cabe en memoria.
QImage generar_reporte_imagen(const QString& nombre_farmacia, const QString& periodo_texto,
                              const DatosReporteBalance& datos, const OpcionesReporte& opciones = {});

// Las líneas del bloque "Balance del periodo", en su orden; los grupos ausentes no dan líneas.
QStringList lineas_balance(const ResumenBalance& resumen);

// Dónde va la gráfica: su x y su alto, o sin x (y alto 0) cuando no se dibuja.
struct SitioGrafica {
  std::optional<double> x;
  int alto = 0;
};
SitioGrafica sitio_para_la_grafica(const QStringList& lineas_resumen, const QFont& fuente, double x_izq, double x_der,
                                   const std::vector<GananciaDelDia>& serie);

// Algún día con ganancia distinta de cero.
bool hay_algo_que_graficar(const std::vector<GananciaDelDia>& serie);

// Las barras de la gráfica: cada una lleva el primer día de su tramo y las sumas del tramo.
struct SerieAgrupada {
  std::vector<GananciaDelDia> barras;
  QString unidad;  // "día", "semana", "mes"; más largos cuando ni por mes caben
  int paso = 1;    // días de la serie por barra (la última puede tener menos)
};
// Hasta 31 días, uno por barra; hasta 217, de 7 en 7; más, de 30 en 30; contados desde el primero.
SerieAgrupada agrupar_serie(const std::vector<GananciaDelDia>& serie);
// Lo mismo, alargando el tramo (bimestre, trimestre, semestre, año, varios años) hasta que queden a
// lo más `max_barras` barras.
SerieAgrupada agrupar_serie(const std::vector<GananciaDelDia>& serie, std::size_t max_barras);
// "2026-09-02" da "02/09" (con el año, "02/09/26", en tramos de más de un mes); otro texto, igual.
QString rotulo_dia(const QString& dia, const QString& unidad);
// "$1.5k", "$-1.5k", "$415", "$-20", "$0".
QString monto_corto(double valor);

// Dibuja la gráfica en (x, y) con ancho y alto dados; devuelve el alto usado (0 si no dibujó nada).
int dibujar_grafica_ganancias(reporte::Lienzo& lienzo, const std::vector<GananciaDelDia>& serie, double x, double y,
                              double ancho, double alto, const QFont& fuente, const QFont& fuente_titulo);

// Lee del almacén el balance de un periodo (límites "yyyy-MM-dd" o ausentes): resumen, inventario a
// costo, órdenes, movimientos y caja. `caja_inicial` es la del último turno abierto (un ajuste).
ResumenBalance leer_resumen_balance(Database& db, const std::optional<QString>& desde,
                                    const std::optional<QString>& hasta, double caja_inicial);
// Todo lo del reporte: el balance, los diez más y menos vendidos, todo el stock bajo, los faltantes de
// caja y la ganancia por día del periodo.
DatosReporteBalance leer_datos_balance(Database& db, const std::optional<QString>& desde,
                                       const std::optional<QString>& hasta, double caja_inicial);

}  // namespace bruvela
