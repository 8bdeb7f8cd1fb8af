#pragma once

// Los reportes de tabla: lo que una pantalla muestra, impreso en el orden dado bajo el membrete, con
// su pie de totales. Los siete comparten un solo esqueleto y cada uno es una descripción (título,
// columnas, reglas de celda, texto de tabla vacía, pie y holgura).

#include <QColor>
#include <QImage>
#include <QString>
#include <functional>
#include <map>
#include <vector>

#include "nucleo/fila.h"
#include "nucleo/registros.h"
#include "reportes/reporte.h"

namespace bruvela {

inline constexpr int ANCHO_REPORTE_TABLA = 1150;
inline constexpr int ANCHO_REPORTE_LISTA_COMPRA = 1000;
inline const QString FONDO_STOCK_BAJO_REPORTE = QStringLiteral("#ffe0e0");

// Una columna: de dónde sale el texto de cada celda (ya cortado) y cómo se alinea.
struct ColumnaReporte {
  QString clave;
  QString titulo;
  int ancho = 0;
  bool derecha = false;
  std::function<QString(const Fila&)> celda{};
  // En lugar de texto, un dibujo propio en (inicio de la columna, y del renglón): la casilla de la lista.
  std::function<void(reporte::Lienzo&, double, double)> dibujo{};
};

struct LineaPie {
  QString texto;
  int tamano = 15;
};

// Todo lo que distingue a un reporte de tabla de otro.
struct DescriptorTabla {
  QString titulo;  // primera línea del membrete
  std::vector<ColumnaReporte> columnas;
  QString texto_vacio;
  std::function<std::vector<LineaPie>(const std::vector<Fila>&)> pie;
  int holgura_pie = 0;  // lo que el pie pide de más al medir el lienzo
  int alto_renglon = 26;
  int ancho_px = ANCHO_REPORTE_TABLA;
  // Renglones que llevan la banda rosa del stock bajo.
  std::function<bool(const Fila&)> resaltar{};
};

// El esqueleto: membrete (título del descriptor, `segunda` y `tercera`), encabezados, renglones y pie.
// std::logic_error si a un renglón le falta una columna que se lee; std::runtime_error si el lienzo no cabe.
QImage dibujar_tabla(const DescriptorTabla& d, const QString& nombre_negocio, const QString& segunda,
                     const QString& tercera, const std::vector<Fila>& filas, const OpcionesReporte& opciones = {});

// Las descripciones de los siete reportes (las columnas del inventario son COLUMNAS_INVENTARIO).
const DescriptorTabla& descriptor_inventario();
DescriptorTabla descriptor_auditoria(const std::map<QString, QString>& etiquetas_acciones);
const DescriptorTabla& descriptor_compras();
DescriptorTabla descriptor_lista_compra(const Fila& lista);
const DescriptorTabla& descriptor_historial_abonos();
const DescriptorTabla& descriptor_historial_ventas();
const DescriptorTabla& descriptor_pedidos_especiales();

// Los generadores, cada uno con las filas que su pantalla muestra y el texto del filtro aplicado.
QImage generar_inventario_imagen(const QString& nombre_farmacia, const QString& filtro_texto,
                                 const std::vector<VarianteConProducto>& productos,
                                 const OpcionesReporte& opciones = {});
QImage generar_auditoria_imagen(const QString& nombre_farmacia, const QString& filtro_texto,
                                const std::vector<Fila>& registros,
                                const std::map<QString, QString>& etiquetas_acciones,
                                const OpcionesReporte& opciones = {});
QImage generar_compras_imagen(const QString& nombre_farmacia, const QString& filtro_texto,
                              const std::vector<Fila>& compras, const OpcionesReporte& opciones = {});
// `lista`: la fila de listas_compra con `nombre`, `nombre_proveedor`, `fecha` y `notas`.
QImage generar_lista_compra_imagen(const QString& nombre_farmacia, const Fila& lista, const std::vector<Fila>& detalle,
                                   const OpcionesReporte& opciones = {});
QImage generar_historial_abonos_imagen(const QString& nombre_tienda, const QString& filtro_texto,
                                       const std::vector<PagoDePedido>& pagos, const OpcionesReporte& opciones = {});
QImage generar_historial_ventas_imagen(const QString& nombre_tienda, const QString& filtro_texto,
                                       const std::vector<Fila>& ventas, const OpcionesReporte& opciones = {});
QImage generar_pedidos_especiales_imagen(const QString& nombre_tienda, const QString& filtro_texto,
                                         const std::vector<Fila>& pedidos, const OpcionesReporte& opciones = {});

// Un pago del historial como fila de tabla, de la pantalla o del reporte (sus campos por nombre).
Fila fila_de_pago_reporte(const PagoDePedido& pago);

}  // namespace bruvela
