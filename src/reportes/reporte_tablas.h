#pragma once

// Los reportes de tabla: lo que una pantalla muestra, impreso en el orden dado bajo el membrete, en
// páginas del mismo alto y con su pie de totales al final. Los siete comparten un solo esqueleto y cada
// uno es una descripción (título, columnas, reglas de celda, texto de tabla vacía y pie).

#include <QColor>
#include <QImage>
#include <QString>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <vector>

#include "nucleo/database.h"
#include "nucleo/fila.h"
#include "nucleo/lista_paginada.h"
#include "nucleo/registros.h"
#include "reportes/documento.h"
#include "reportes/reporte.h"

namespace bruvela {

class Database;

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

// Lo que el pie de totales necesita de todos los renglones, juntado uno por uno.
struct AcumuladoPie {
  long long filas = 0;
  double suma = 0;                  // el primer total del reporte
  double suma2 = 0;                 // el segundo
  std::set<std::int64_t> contadas;  // órdenes cuyo saldo ya se sumó
};

// Todo lo que distingue a un reporte de tabla de otro.
struct DescriptorTabla {
  QString titulo;  // primera línea del membrete
  std::vector<ColumnaReporte> columnas;
  QString texto_vacio;
  std::function<void(AcumuladoPie&, const Fila&)> acumular{};  // sin él, solo se cuentan
  std::function<std::vector<LineaPie>(const AcumuladoPie&)> pie;
  int alto_renglon = 26;
  int ancho_px = ANCHO_REPORTE_TABLA;
  // Renglones que llevan la banda rosa del stock bajo.
  std::function<bool(const Fila&)> resaltar{};
};

// De dónde salen los renglones de un reporte, en su orden y por tramos: el reporte nunca los tiene
// todos a la vez.
class FuenteFilas {
 public:
  virtual ~FuenteFilas() = default;
  virtual long long total() = 0;
  // Los renglones [desde, desde + cuantos), o menos al final.
  virtual std::vector<Fila> leer(long long desde, long long cuantos) = 0;
  // Los totales del pie ya sumados por el almacén, si esta fuente los sabe; si no, se suman al leer.
  virtual std::optional<AcumuladoPie> acumulado() { return std::nullopt; }
};

// Los renglones que una pantalla ya tiene.
class FilasEnMemoria final : public FuenteFilas {
 public:
  explicit FilasEnMemoria(std::vector<Fila> filas) : filas_(std::move(filas)) {}
  long long total() override { return static_cast<long long>(filas_.size()); }
  std::vector<Fila> leer(long long desde, long long cuantos) override;

 private:
  std::vector<Fila> filas_;
};

// Las ventas de un periodo leídas del almacén por tramos, la más reciente primero, con sus totales
// sumados por el almacén. Lee de la base que se le da: la de quien la usa, en su hilo.
class VentasDelPeriodo final : public FuenteFilas {
 public:
  VentasDelPeriodo(Database& db, std::optional<QString> desde, std::optional<QString> hasta);
  long long total() override;
  std::vector<Fila> leer(long long desde, long long cuantos) override;
  std::optional<AcumuladoPie> acumulado() override;

 private:
  Database& db_;
  std::optional<QString> desde_, hasta_;
  std::optional<AcumuladoPie> totales_;
  // Dónde quedó la última lectura, para seguir de ahí sin volver a recorrer lo anterior.
  long long siguiente_ = -1;
  std::optional<CursorVentas> cursor_;
};

// El inventario que deja una búsqueda, leído del almacén por tramos en el orden de la página (lo que
// hay que surtir primero), sea cual sea la columna por la que se ordene en pantalla.
class InventarioDelFiltro final : public FuenteFilas {
 public:
  InventarioDelFiltro(Database& db, QString busqueda);
  long long total() override;
  std::vector<Fila> leer(long long desde, long long cuantos) override;
  std::optional<AcumuladoPie> acumulado() override;

 private:
  Database& db_;
  QString busqueda_;
  std::optional<long long> total_;
  // Dónde empieza cada tramo ya leído: volver a una página anterior no recorre lo de antes.
  std::map<long long, std::optional<CursorPagina>> cursores_;
};

// Los pagos de las órdenes de un periodo (y de los clientes que contengan `cliente`), leídos del
// almacén por tramos en el orden de la lista, con sus totales sumados por el almacén.
class PagosDelPeriodo final : public FuenteFilas {
 public:
  PagosDelPeriodo(Database& db, std::optional<QString> desde, std::optional<QString> hasta, QString cliente = {});
  long long total() override;
  std::vector<Fila> leer(long long desde, long long cuantos) override;
  std::optional<AcumuladoPie> acumulado() override;

 private:
  Database& db_;
  std::optional<QString> desde_, hasta_;
  QString cliente_;
  std::optional<AcumuladoPie> totales_;
  // Dónde empieza cada tramo ya leído: volver a una página no recorre todo desde el principio.
  std::map<long long, std::optional<CursorPagos>> marcas_{{0, std::nullopt}};
};

// Un reporte de tabla en páginas del mismo alto: membrete y encabezados en cada una, "Página N de M"
// al pie y los totales en la última. Cada página se dibuja al pedirla, con sus renglones leídos de la
// fuente en ese momento.
class DocumentoTabla final : public DocumentoReporte {
 public:
  // Dibuja ya la primera página: un renglón al que le falta una columna falla aquí (std::logic_error),
  // y un lienzo que no se puede crear también (std::runtime_error).
  DocumentoTabla(DescriptorTabla d, reporte::Membrete membrete, std::unique_ptr<FuenteFilas> fuente,
                 const OpcionesReporte& opciones = {});

  int paginas() override { return paginas_; }
  QImage pagina(int indice) override { return indice == en_cache_ ? cache_ : pagina(indice, opciones_.textos); }
  // La página dibujada de nuevo, anotando lo dibujado en `textos` (si se da).
  QImage pagina(int indice, std::vector<TextoDibujado>* textos);

  long long filas() const { return filas_; }
  int renglones_por_pagina() const { return por_pagina_; }

 private:
  const AcumuladoPie& totales();
  void acumular(const std::vector<Fila>& filas);

  DescriptorTabla d_;
  reporte::Membrete membrete_;
  std::unique_ptr<FuenteFilas> fuente_;
  OpcionesReporte opciones_;
  int ancho_ = 0;
  int alto_pagina_ = 0;
  int por_pagina_ = 1;
  long long filas_ = 0;
  int paginas_ = 1;
  AcumuladoPie acumulado_;
  long long sumadas_ = 0;  // renglones ya pasados por el acumulado
  bool completo_ = false;
  // La última página dibujada: la vista previa y el PDF piden la misma dos veces seguidas.
  int en_cache_ = -1;
  QImage cache_;
};

// El alto de cada página de un reporte de tabla de ese ancho: la proporción de una hoja carta.
int alto_pagina_tabla(int ancho);

// Las descripciones de los siete reportes (las columnas del inventario son COLUMNAS_INVENTARIO).
const DescriptorTabla& descriptor_inventario();
DescriptorTabla descriptor_auditoria(const std::map<QString, QString>& etiquetas_acciones);
const DescriptorTabla& descriptor_compras();
DescriptorTabla descriptor_lista_compra(const Fila& lista);
const DescriptorTabla& descriptor_historial_abonos();
const DescriptorTabla& descriptor_historial_ventas();
const DescriptorTabla& descriptor_pedidos_especiales();

// Los generadores, cada uno con las filas que su pantalla muestra y el texto del filtro aplicado.
using ReporteTabla = std::unique_ptr<DocumentoTabla>;
ReporteTabla generar_inventario_imagen(const QString& nombre_farmacia, const QString& filtro_texto,
                                       const std::vector<VarianteConProducto>& productos,
                                       const OpcionesReporte& opciones = {});
ReporteTabla generar_inventario_imagen(const QString& nombre_farmacia, const QString& filtro_texto,
                                       std::unique_ptr<FuenteFilas> productos, const OpcionesReporte& opciones = {});
ReporteTabla generar_auditoria_imagen(const QString& nombre_farmacia, const QString& filtro_texto,
                                      const std::vector<Fila>& registros,
                                      const std::map<QString, QString>& etiquetas_acciones,
                                      const OpcionesReporte& opciones = {});
ReporteTabla generar_compras_imagen(const QString& nombre_farmacia, const QString& filtro_texto,
                                    const std::vector<Fila>& compras, const OpcionesReporte& opciones = {});
// `lista`: la fila de listas_compra con `nombre`, `nombre_proveedor`, `fecha` y `notas`.
ReporteTabla generar_lista_compra_imagen(const QString& nombre_farmacia, const Fila& lista,
                                         const std::vector<Fila>& detalle, const OpcionesReporte& opciones = {});
ReporteTabla generar_historial_abonos_imagen(const QString& nombre_tienda, const QString& filtro_texto,
                                             const std::vector<PagoDePedido>& pagos,
                                             const OpcionesReporte& opciones = {});
ReporteTabla generar_historial_abonos_imagen(const QString& nombre_tienda, const QString& filtro_texto,
                                             std::unique_ptr<FuenteFilas> pagos, const OpcionesReporte& opciones = {});
ReporteTabla generar_historial_ventas_imagen(const QString& nombre_tienda, const QString& filtro_texto,
                                             const std::vector<Fila>& ventas, const OpcionesReporte& opciones = {});
ReporteTabla generar_historial_ventas_imagen(const QString& nombre_tienda, const QString& filtro_texto,
                                             std::unique_ptr<FuenteFilas> ventas, const OpcionesReporte& opciones = {});
ReporteTabla generar_pedidos_especiales_imagen(const QString& nombre_tienda, const QString& filtro_texto,
                                               const std::vector<Fila>& pedidos, const OpcionesReporte& opciones = {});

// Un pago del historial como fila de tabla, de la pantalla o del reporte (sus campos por nombre).
Fila fila_de_pago_reporte(const PagoDePedido& pago);

}  // namespace bruvela
