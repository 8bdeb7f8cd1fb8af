/*
 * Runs the purchase page: searching a supplier's products, collecting lines in a cart, registering
 * the purchase and listing past ones. carrito_ holds the purchase in progress; after a change to
 * it, dibujar_carrito copies it into the table model and the total label. The supplier combo
 * drives buscar and registrar, while a separate filter combo drives cargar_historial and exportar.
 * registrar hands the cart to the database and, on success, empties it, reloads the tables and
 * calls on_cambio_. Suppliers and history stay empty until refrescar runs.
 */
#include "qt_ui/compras/compras_qt.h"

#include <cmath>

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

#include "nucleo/carrito.h"
#include "nucleo/database.h"
#include "nucleo/errores.h"
#include "nucleo/numeros.h"
#include "qt_ui/compras/listas_qt.h"
#include "qt_ui/kit/campos_qt.h"
#include "qt_ui/kit/dialogos_qt.h"
#include "qt_ui/kit/estilos_qt.h"
#include "qt_ui/kit/iconos_qt.h"
#include "qt_ui/kit/registro_paginas_qt.h"
#include "qt_ui/reportes/archivo_reporte_qt.h"
#include "qt_ui/reportes/reporte_salida_qt.h"
#include "reportes/reporte_tablas.h"

namespace bruvela {

namespace {

// Used twice in buscar, as the query limit and to cut the result, so the table never gets more
// than 30 rows.
constexpr int MAXIMO_RESULTADOS_COMPRA = 30;

// Money is added as whole cents because sums of doubles drift. llround is needed, not a cast:
// 19.99 * 100.0 comes out just under 1999 and truncation would lose a cent. listas_qt.cpp has its
// own copy, so a change to the rounding belongs in both.
std::int64_t a_centavos(double monto) { return std::llround(redondear_centavos(monto) * 100.0); }

QString o_raya(const std::optional<QString>& t) { return (t && !t->isEmpty()) ? *t : QStringLiteral("—"); }

// Sort key that ignores case; a missing value sorts as empty text. The column name goes through
// fromLatin1, so it must stay within Latin-1.
ClaveOrden minusculas(const Fila& f, const char* c) {
  return ClaveOrden(f.texto_opt(QString::fromLatin1(c)).value_or(QString()).toLower());
}

// Numbers are drawn as text but sorted by value, since as text a stock of 10 would come before 9.
// C++ requires these designated initialisers in the order in which Columna declares its fields.
std::vector<Columna> columnas_resultados() {
  return {
      Columna{.etiqueta = QStringLiteral("Código"),
              .dibujar = [](const Fila& f) { return o_raya(f.texto_opt(QStringLiteral("codigo"))); },
              .ancho = 120,
              .ordenar =
                  [](const Fila& f) { return ClaveOrden(f.texto_opt(QStringLiteral("codigo")).value_or(QString())); },
              .centrada = true},
      Columna{.etiqueta = QStringLiteral("Producto"),
              .dibujar = [](const Fila& f) { return nombre_de_variante(f); },
              .ancho = 320,
              .ordenar = [](const Fila& f) { return minusculas(f, "nombre_producto"); }},
      Columna{.etiqueta = QStringLiteral("Costo actual"),
              .dibujar = [](const Fila& f) { return _pesos(f.real_opt(QStringLiteral("precio_costo_efectivo"))); },
              .ancho = 150,
              .ordenar = [](const Fila& f) { return ClaveOrden(f.real_opt(QStringLiteral("precio_costo_efectivo"))); },
              .centrada = true},
      Columna{.etiqueta = QStringLiteral("Stock"),
              .dibujar = [](const Fila& f) { return f.texto(QStringLiteral("stock")); },
              .ancho = 100,
              .ordenar = [](const Fila& f) { return ClaveOrden(f.entero_opt(QStringLiteral("stock"))); },
              .centrada = true},
  };
}

// Reads the keys fila_de_renglon writes, so rename them in both places. The product is drawn with
// its variant but sorted by nombre alone, so two variants of one product tie.
std::vector<Columna> columnas_carrito() {
  return {
      Columna{.etiqueta = QStringLiteral("Producto"),
              .dibujar = [](const Fila& f) { return f.texto(QStringLiteral("mostrado")); },
              .ancho = 380,
              .ordenar = [](const Fila& f) { return minusculas(f, "nombre"); }},
      Columna{
          .etiqueta = QStringLiteral("Cant."),
          .dibujar = [](const Fila& f) { return f.texto(QStringLiteral("cantidad")); },
          .ancho = 110,
          .ordenar =
              [](const Fila& f) { return ClaveOrden(static_cast<long long>(f.entero(QStringLiteral("cantidad")))); },
          .centrada = true},
      Columna{.etiqueta = QStringLiteral("Costo unit."),
              .dibujar = [](const Fila& f) { return _pesos(f.real(QStringLiteral("costo_unitario"))); },
              .ancho = 150,
              .ordenar = [](const Fila& f) { return ClaveOrden(f.real(QStringLiteral("costo_unitario"))); },
              .centrada = true},
      Columna{.etiqueta = QStringLiteral("Subtotal"),
              .dibujar = [](const Fila& f) { return _pesos(f.real(QStringLiteral("subtotal"))); },
              .ancho = 150,
              .ordenar = [](const Fila& f) { return ClaveOrden(f.real(QStringLiteral("subtotal"))); },
              .centrada = true},
  };
}

// The date is sorted as text, so it follows time only while that text puts the year first, then
// month, then day.
std::vector<Columna> columnas_historial() {
  return {
      Columna{
          .etiqueta = QStringLiteral("Fecha"),
          .dibujar = [](const Fila& f) { return f.texto_opt(QStringLiteral("fecha")).value_or(QString()); },
          .ancho = 170,
          .ordenar = [](const Fila& f) { return ClaveOrden(f.texto_opt(QStringLiteral("fecha")).value_or(QString())); },
          .centrada = true},
      Columna{.etiqueta = QStringLiteral("Proveedor"),
              .dibujar = [](const Fila& f) { return o_raya(f.texto_opt(QStringLiteral("nombre_proveedor"))); },
              .ancho = 230,
              .ordenar = [](const Fila& f) { return minusculas(f, "nombre_proveedor"); }},
      Columna{.etiqueta = QStringLiteral("Total"),
              .dibujar = [](const Fila& f) { return _pesos(f.real_opt(QStringLiteral("total"))); },
              .ancho = 130,
              .ordenar = [](const Fila& f) { return ClaveOrden(f.real_opt(QStringLiteral("total"))); },
              .centrada = true},
      Columna{.etiqueta = QStringLiteral("Registró"),
              .dibujar = [](const Fila& f) { return o_raya(f.texto_opt(QStringLiteral("empleado_usuario"))); },
              .ancho = 130,
              .ordenar = [](const Fila& f) { return minusculas(f, "empleado_usuario"); },
              .centrada = true},
      Columna{.etiqueta = QStringLiteral("Notas"),
              .dibujar = [](const Fila& f) { return f.texto_opt(QStringLiteral("notas")).value_or(QString()); },
              .ancho = 280,
              .ordenar = [](const Fila& f) { return minusculas(f, "notas"); }},
  };
}

// Turns a cart line into the generic row the table model takes. The subtotal uses the same cents
// formula as total_en_centavos, so the rows add up to the total shown: 3 units at 12.35 give 1235
// * 3 = 3705, then 37.05.
Fila fila_de_renglon(const RenglonCompra& r) {
  Fila f;
  f.poner(QStringLiteral("variante_id"), static_cast<long long>(r.variante_id));
  f.poner(QStringLiteral("nombre"), r.nombre);
  f.poner(QStringLiteral("mostrado"), nombre_con_variante(r));
  f.poner(QStringLiteral("cantidad"), static_cast<long long>(r.cantidad));
  f.poner(QStringLiteral("costo_unitario"), r.costo_unitario);
  f.poner(QStringLiteral("subtotal"), static_cast<double>(a_centavos(r.costo_unitario) * r.cantidad) / 100.0);
  return f;
}

// Las pestañas como un renglón de títulos: la elegida subrayada en el color del programa.
QString hoja_pestanas(bool oscuro) {
  // %1 is the border, %2 the resting text, %3 the accent of the chosen tab, used twice, and %4 the
  // hover text. Tabs at rest keep a transparent 3px border so that the text does not move when the
  // coloured one replaces it.
  return QStringLiteral(
             "QTabWidget::pane { border: none; border-top: 1px solid %1; }\n"
             "QTabBar::tab { background: transparent; color: %2; border: none; border-bottom: 3px solid transparent; "
             "padding: 8px 18px; font-weight: bold; }\n"
             "QTabBar::tab:selected { color: %3; border-bottom: 3px solid %3; }\n"
             "QTabBar::tab:hover { color: %4; }\n")
      .arg(oscuro ? O_BORDE : BORDE, oscuro ? O_TEXTO_TENUE : TEXTO_TENUE,
           oscuro ? aclarar(PRIMARIO(), 0.4) : PRIMARIO(), oscuro ? O_TEXTO : TEXTO);
}

QString texto_centavos(std::int64_t centavos) { return formato_miles(static_cast<double>(centavos) / 100.0); }

}  // namespace

// One arg call replaces %1 and %2 in a single pass; with chained calls, a product name containing
// %1 would itself be filled in with the variant.
QString nombre_con_variante(const RenglonCompra& r) {
  return (r.variante_desc && !r.variante_desc->isEmpty()) ? QStringLiteral("%1 (%2)").arg(r.nombre, *r.variante_desc)
                                                          : r.nombre;
}

// Rounds each unit cost to cents before multiplying. Lines of 3 at 12.35 and 2 at 5.50 give 3705 +
// 1100 = 4805; an empty cart gives 0.
std::int64_t total_en_centavos(const std::vector<RenglonCompra>& carrito) {
  std::int64_t suma = 0;
  for (const RenglonCompra& r : carrito) suma += a_centavos(r.costo_unitario) * r.cantidad;
  return suma;
}

// ----- TabCompras -----

TabCompras::TabCompras(Database& db, ObtenerEmpleado empleado_getter, bool oscuro, std::function<void()> on_cambio,
                       QWidget* parent)
    : QWidget(parent), db_(db), empleado_getter_(std::move(empleado_getter)), on_cambio_(std::move(on_cambio)) {
  // Builds the widgets first and connects the signals at the end, because the slots use members
  // from across the page: buscar alone needs proveedor, busqueda, sin_productos and the results
  // table. db_ is a reference, so the database must outlive the page.
  setStyleSheet(hoja(oscuro));
  auto* raiz = new QVBoxLayout(this);
  raiz->setContentsMargins(0, 0, 0, 0);
  raiz->setSpacing(0);
  raiz->addWidget(crear_encabezado(QStringLiteral("📥"), QStringLiteral("Compras"), this));
  auto* cuerpo = new QVBoxLayout;
  cuerpo->setContentsMargins(20, 16, 20, 16);
  cuerpo->setSpacing(8);
  raiz->addLayout(cuerpo, 1);

  auto* ayuda =
      crear_etiqueta(QStringLiteral("Elige el proveedor, busca los productos que llegaron y captura cuántos y a "
                                    "cuánto. Al registrar se suma el stock y se actualiza el precio de costo."),
                     "ayuda", this);
  ayuda->setWordWrap(true);
  cuerpo->addWidget(ayuda);

  // Tres tablas una sobre otra no caben en una pantalla de 768: el historial va en su propia
  // pestaña y la compra en curso se queda con todo el alto.
  pestanas = new QTabWidget(this);
  pestanas->setDocumentMode(true);
  pestanas->setStyleSheet(hoja_pestanas(oscuro));
  // The pane's top border in the style sheet already draws the line under the tabs; the bar's own
  // base would add a second one.
  pestanas->tabBar()->setDrawBase(false);
  cuerpo->addWidget(pestanas, 1);
  auto* hoja_compra = new QWidget(pestanas);
  auto* compra = new QVBoxLayout(hoja_compra);
  compra->setContentsMargins(0, 10, 0, 0);
  compra->setSpacing(8);
  pestanas->addTab(hoja_compra, QStringLiteral("Compra en curso"));

  auto* linea = new QHBoxLayout;
  linea->addWidget(crear_etiqueta(QStringLiteral("Proveedor *"), "etiqueta", hoja_compra));
  proveedor = new QComboBox(hoja_compra);
  proveedor->setMinimumWidth(240);
  linea->addWidget(proveedor);
  linea->addSpacing(12);
  linea->addWidget(crear_etiqueta(QStringLiteral("Buscar producto"), "etiqueta", hoja_compra));
  busqueda = new QLineEdit(hoja_compra);
  busqueda->setMinimumWidth(280);
  linea->addWidget(busqueda, 1);
  compra->addLayout(linea);
  // Los productos nuevos nacen sin proveedor: con uno recién dado de alta no sale nada y se dice por qué.
  sin_productos =
      crear_etiqueta(QStringLiteral("Ningún producto tiene a este proveedor: asígnalo en el formulario del producto."),
                     "aviso", hoja_compra);
  sin_productos->hide();
  compra->addWidget(sin_productos);

  modelo_resultados = new ModeloTabla(columnas_resultados(), {}, {}, {}, this);
  // The view and its proxy are both kept, because a selected row must go through the proxy's
  // mapToSource before it can index the model. The callback takes the same path as the add button.
  std::tie(tabla_resultados, proxy_resultados) = armar_tabla(
      modelo_resultados, [this] { agregar(); }, hoja_compra);
  alto_elastico(tabla_resultados, 3);
  compra->addWidget(tabla_resultados, 1);

  auto* captura = new QHBoxLayout;
  captura->addWidget(crear_etiqueta(QStringLiteral("Cantidad"), "etiqueta", hoja_compra));
  cantidad = new QSpinBox(hoja_compra);
  // The minimum of 1 is why agregar does not check the quantity. Quantities from a saved list do
  // not pass through this field.
  cantidad->setRange(1, 100000);
  captura->addWidget(cantidad);
  captura->addSpacing(12);
  captura->addWidget(crear_etiqueta(QStringLiteral("Costo unitario"), "etiqueta", hoja_compra));
  costo = campo_dinero(hoja_compra);
  captura->addWidget(costo);
  captura->addSpacing(12);
  boton_agregar = crear_boton(QStringLiteral("Agregar a la compra"), PRIMARIO(), QStringLiteral("white"), hoja_compra);
  captura->addWidget(boton_agregar);
  captura->addStretch(1);
  // Una lista guardada llena este carrito: su puerta va junto a él.
  boton_listas = crear_boton(QStringLiteral("📝 Listas de compra"), FONDO_ALT, TEXTO_NEUTRO, hoja_compra);
  captura->addWidget(boton_listas);
  compra->addLayout(captura);

  modelo_carrito = new ModeloTabla(columnas_carrito(), {}, {}, {}, this);
  std::tie(tabla_carrito, proxy_carrito) = armar_tabla(modelo_carrito, {}, hoja_compra);
  alto_elastico(tabla_carrito, 4);
  compra->addWidget(tabla_carrito, 3);

  auto* pie = new QHBoxLayout;
  total = new QLabel(hoja_compra);
  // En la hoja: la de la página manda sobre setFont y lo dejaría en la letra de siempre.
  total->setStyleSheet(QStringLiteral("QLabel { font-size: 22pt; font-weight: bold; background: transparent; }"));
  pie->addWidget(total);
  pie->addStretch(1);
  pie->addWidget(crear_etiqueta(QStringLiteral("Notas"), "etiqueta", hoja_compra));
  notas = new QLineEdit(hoja_compra);
  notas->setPlaceholderText(QStringLiteral("Folio de la factura, remisión…"));
  notas->setMinimumWidth(220);
  pie->addWidget(notas);
  boton_quitar = crear_boton(QStringLiteral("Quitar"), FONDO_ALT, TEXTO_NEUTRO, hoja_compra);
  boton_vaciar = crear_boton(QStringLiteral("Vaciar"), FONDO_ALT, TEXTO_NEUTRO, hoja_compra);
  boton_registrar = crear_boton(QStringLiteral("Registrar compra"), EXITO, QStringLiteral("white"), hoja_compra);
  pie->addWidget(boton_quitar);
  pie->addWidget(boton_vaciar);
  pie->addWidget(boton_registrar);
  compra->addLayout(pie);

  auto* hoja_historial = new QWidget(pestanas);
  auto* caja = new QVBoxLayout(hoja_historial);
  caja->setContentsMargins(0, 10, 0, 0);
  caja->setSpacing(8);
  pestanas->addTab(hoja_historial, QStringLiteral("Historial de compras"));
  auto* barra = new QHBoxLayout;
  barra->addWidget(crear_etiqueta(QStringLiteral("Proveedor:"), "etiqueta", hoja_historial));
  filtro = new QComboBox(hoja_historial);
  filtro->setMinimumWidth(240);
  barra->addWidget(filtro);
  barra->addStretch(1);
  boton_exportar = crear_boton(QStringLiteral("📄 Exportar"), PRIMARIO(), QStringLiteral("white"), hoja_historial);
  barra->addWidget(boton_exportar);
  caja->addLayout(barra);
  modelo_historial = new ModeloTabla(columnas_historial(), {}, {}, {}, this);
  std::tie(tabla_historial, proxy_historial) = armar_tabla(modelo_historial, {}, hoja_historial);
  alto_elastico(tabla_historial, 4);
  caja->addWidget(tabla_historial, 1);

  // currentIndexChanged also fires when code moves the index. llenar_proveedores blocks that while
  // it refills the combos, and cargar_lista depends on it to refresh the results after choosing
  // the list's supplier.
  connect(busqueda, &QLineEdit::textChanged, this, [this] { buscar(); });
  connect(busqueda, &QLineEdit::returnPressed, this, [this] { agregar(); });
  connect(proveedor, &QComboBox::currentIndexChanged, this, [this] { buscar(); });
  connect(filtro, &QComboBox::currentIndexChanged, this, [this] { cargar_historial(); });
  connect(boton_agregar, &QPushButton::clicked, this, [this] { agregar(); });
  connect(boton_quitar, &QPushButton::clicked, this, [this] { quitar(); });
  connect(boton_vaciar, &QPushButton::clicked, this, [this] { vaciar(); });
  connect(boton_registrar, &QPushButton::clicked, this, [this] { registrar(); });
  connect(boton_exportar, &QPushButton::clicked, this, [this] { exportar(); });
  connect(boton_listas, &QPushButton::clicked, this, [this] { abrir_listas(); });

  dibujar_carrito();
  // Proveedores e historial se leen al mostrarse la página, no al construirla.
}

// An empty combo gives an invalid QVariant. It becomes nullopt because toLongLong on it would
// return 0, which looks like an id.
std::optional<std::int64_t> TabCompras::proveedor_elegido() const {
  const QVariant v = proveedor->currentData();
  if (!v.isValid() || v.isNull()) return std::nullopt;
  return v.toLongLong();
}

void TabCompras::llenar_proveedores() {
  std::vector<Fila> proveedores;
  try {
    proveedores = db_.listar_proveedores();
  } catch (const std::runtime_error& e) {
    anotar_falla(QStringLiteral("compras"), e, QStringLiteral("No se pudieron leer los proveedores"));
  }
  // Both choices must be read before clear(), which discards the items that hold the ids.
  const auto antes = proveedor_elegido();
  const QVariant filtro_antes = filtro->currentData();
  {
    // Without the blockers, each step of the refill could fire currentIndexChanged and run queries
    // against half-filled combos. They are released at the end of this inner block.
    const QSignalBlocker b1(proveedor);
    const QSignalBlocker b2(filtro);
    proveedor->clear();
    filtro->clear();
    filtro->addItem(QStringLiteral("Todos"), QVariant());
    for (const Fila& p : proveedores) {
      const auto id = static_cast<qlonglong>(p.entero(QStringLiteral("id")));
      proveedor->addItem(p.texto(QStringLiteral("nombre")), id);
      filtro->addItem(p.texto(QStringLiteral("nombre")), id);
    }
    // Ids are stored and looked up as qlonglong. With suppliers 4, 7 and 9 and 7 chosen before, i
    // is 1; if 7 is gone, findData gives -1 and the first supplier is taken. With no suppliers the
    // index stays -1.
    const int i = antes ? proveedor->findData(static_cast<qlonglong>(*antes)) : -1;
    proveedor->setCurrentIndex(i >= 0 ? i : (proveedor->count() > 0 ? 0 : -1));
    const int j = filtro_antes.isValid() ? filtro->findData(filtro_antes) : -1;
    filtro->setCurrentIndex(j >= 0 ? j : 0);
  }
}

// Suppliers go first because the other two read the combos, and both are called by hand because
// the refill kept the signals blocked.
void TabCompras::refrescar() {
  llenar_proveedores();
  cargar_historial();
  buscar();
}

// Searches within the chosen supplier. No text, no supplier or a failed query empties the table,
// so rows from an earlier search do not linger.
void TabCompras::buscar() {
  std::vector<Fila> filas;
  const QString texto = busqueda->text();
  bool proveedor_sin_productos = false;
  if (!texto.isEmpty()) {
    try {
      if (const auto id = proveedor_elegido()) {
        filas = db_.buscar_variantes(texto, true, *id, QStringLiteral("todo"), MAXIMO_RESULTADOS_COMPRA);
        // When the search finds nothing, a second query with empty text and a limit of 1 tells a
        // supplier without products from a text that matches none. If either query throws, the
        // flag stays false.
        proveedor_sin_productos =
            filas.empty() && db_.buscar_variantes(QString(), true, *id, QStringLiteral("todo"), 1).empty();
      }
    } catch (const std::runtime_error& e) {
      anotar_falla(QStringLiteral("compras"), e, QStringLiteral("No se pudieron buscar productos"));
      filas.clear();
    }
  }
  sin_productos->setVisible(proveedor_sin_productos);
  if (filas.size() > MAXIMO_RESULTADOS_COMPRA) filas.resize(MAXIMO_RESULTADOS_COMPRA);
  modelo_resultados->poner(std::move(filas));
  // Selecting the top row lets Enter in the search box add it without touching the table.
  if (modelo_resultados->rowCount() > 0) tabla_resultados->selectRow(0);
}

void TabCompras::cargar_historial() {
  std::vector<Fila> filas;
  try {
    const QVariant v = filtro->currentData();
    std::optional<std::int64_t> id;
    if (v.isValid() && !v.isNull()) id = v.toLongLong();
    filas = db_.listar_compras(std::nullopt, std::nullopt, id);
  } catch (const std::runtime_error& e) {
    anotar_falla(QStringLiteral("compras"), e, QStringLiteral("No se pudo leer el historial de compras"));
    filas.clear();
  }
  modelo_historial->poner(std::move(filas));
}

// Must run after a change to carrito_, because the table holds copies. indice stores each line's
// position in the vector: the table can be sorted, so the row on screen does not tell quitar which
// line to erase.
void TabCompras::dibujar_carrito() {
  std::vector<Fila> filas;
  filas.reserve(carrito_.size());
  for (std::size_t i = 0; i < carrito_.size(); ++i) {
    Fila f = fila_de_renglon(carrito_[i]);
    f.poner(QStringLiteral("indice"), static_cast<long long>(i));
    filas.push_back(std::move(f));
  }
  modelo_carrito->poner(std::move(filas));
  total->setText(QStringLiteral("TOTAL: $%1").arg(texto_centavos(total_en_centavos(carrito_))));
}

// Reads the variant again from the database instead of trusting the search row. No selection, a
// variant that is not found and a failed read all leave variante empty and end in the same notice.
void TabCompras::agregar() {
  std::optional<Fila> variante;
  const auto filas = tabla_resultados->selectionModel()->selectedRows();
  if (!filas.isEmpty()) {
    const Fila* f = modelo_resultados->fila(proxy_resultados->mapToSource(filas.first()).row());
    if (f) {
      try {
        variante = db_.obtener_variante(f->entero(QStringLiteral("id")));
      } catch (const std::runtime_error& e) {
        anotar_falla(QStringLiteral("compras"), e, QStringLiteral("No se pudo leer el producto"));
      }
    }
  }
  if (!variante) {
    showinfo(QStringLiteral("Aviso"), QStringLiteral("Elige un producto de la lista primero."), this);
    return;
  }
  // Compared in cents, so an amount that rounds to nothing counts as missing: 0.004 gives 0 and is
  // refused, 0.01 gives 1 and passes.
  if (a_centavos(costo->value()) <= 0) {
    showerror(QStringLiteral("Falta el costo"), QStringLiteral("Captura a cuánto te lo vendió el proveedor."), this);
    return;
  }
  RenglonCompra r;
  r.variante_id = variante->entero(QStringLiteral("id"));
  r.producto_id = variante->entero(QStringLiteral("producto_id"));
  r.nombre = variante->texto(QStringLiteral("nombre_producto"));
  r.variante_desc = descripcion_de_variante(*variante);
  r.cantidad = cantidad->value();
  r.costo_unitario = redondear_centavos(costo->value());
  // Lines are not merged: adding the same variant twice leaves two lines, each with its own
  // quantity and cost.
  carrito_.push_back(std::move(r));
  dibujar_carrito();
  cantidad->setValue(1);
  costo->setValue(0);
}

// Goes from view row to model row to indice to vector position. With lines A, B and C, removing
// indice 1 erases B, and the redraw then gives C indice 1.
void TabCompras::quitar() {
  const auto filas = tabla_carrito->selectionModel()->selectedRows();
  if (filas.isEmpty()) return;
  const Fila* f = modelo_carrito->fila(proxy_carrito->mapToSource(filas.first()).row());
  if (!f) return;
  const auto i = static_cast<std::size_t>(f->entero(QStringLiteral("indice")));
  if (i < carrito_.size()) carrito_.erase(carrito_.begin() + static_cast<std::ptrdiff_t>(i));
  dibujar_carrito();
}

void TabCompras::vaciar() {
  if (carrito_.empty()) return;
  if (!askyesno(QStringLiteral("Confirmar"), QStringLiteral("¿Vaciar la compra actual?"), this)) return;
  carrito_.clear();
  dibujar_carrito();
}

// Checks, asks, saves and only then clears: until registrar_compra returns, carrito_ is untouched,
// so a No or an error leaves the purchase as it was.
void TabCompras::registrar() {
  const auto id = proveedor_elegido();
  if (!id) {
    showinfo(QStringLiteral("Aviso"), QStringLiteral("Elige un proveedor primero."), this);
    return;
  }
  if (carrito_.empty()) {
    showinfo(QStringLiteral("Compra vacía"), QStringLiteral("Agrega al menos un producto antes de registrar."), this);
    return;
  }
  const QString mensaje = QStringLiteral(
                              "¿Registrar la compra a '%1' por $%2?\n\nSe suma el stock y se actualiza el "
                              "precio de costo de cada producto.")
                              .arg(proveedor->currentText(), texto_centavos(total_en_centavos(carrito_)));
  if (!askyesno(QStringLiteral("Confirmar compra"), mensaje, this)) return;
  try {
    // Calling an empty std::function throws bad_function_call, which the catch below does not
    // cover, hence the test before the call.
    db_.registrar_compra(*id, carrito_, empleado_getter_ ? empleado_getter_() : std::nullopt, notas->text().trimmed());
  } catch (const std::runtime_error& e) {
    // Una negativa de la tienda deja el carrito para corregirlo.
    showerror(QStringLiteral("Error"), mensaje_de(e), this);
    return;
  }
  // The purchase is saved by now. The cart is emptied first so that the same lines are not
  // registered twice. buscar runs because the results show the stock and cost that the purchase
  // changed, and cargar_historial brings in the new entry. on_cambio_ comes last and may be empty.
  carrito_.clear();
  notas->clear();
  dibujar_carrito();
  buscar();
  cargar_historial();
  showinfo(QStringLiteral("Compra registrada"), QStringLiteral("Se registró y el stock ya está actualizado."), this);
  if (on_cambio_) on_cambio_();
}

// Uses the rows already loaded in modelo_historial, not a new query, under a heading that names
// the current filter. If building the report fails, the error is shown and nothing opens.
void TabCompras::exportar() {
  std::shared_ptr<DocumentoReporte> imagen;
  try {
    imagen = generar_compras_imagen(nombre_negocio(db_), QStringLiteral("Proveedor: %1").arg(filtro->currentText()),
                                    modelo_historial->filas(), OpcionesReporte{.logo_path = logo_del_reporte(db_)});
  } catch (const std::runtime_error& e) {
    showerror(QStringLiteral("No se pudo armar el reporte"), mensaje_de(e), this);
    return;
  }
  mostrar_reporte(this, db_, imagen, QStringLiteral("compras_%1.pdf").arg(sello_de_tiempo()));
}

// The dialog lives on the stack, so its callbacks to this page end with the call. The second one
// lets it ask, when a list is passed, whether the cart has lines to lose.
void TabCompras::abrir_listas() {
  DialogoListasCompra dialogo(
      this, db_, empleado_getter_,
      [this](const Fila& lista, const std::vector<Fila>& detalle) { cargar_lista(lista, detalle); },
      [this] { return !carrito_.empty(); });
  ejecutar(dialogo);
}

// Replaces the cart without asking; a caller that must not lose lines has to confirm first, as
// DialogoListasCompra does.
void TabCompras::cargar_lista(const Fila& lista, const std::vector<Fila>& detalle) {
  if (const auto pid = lista.entero_opt(QStringLiteral("proveedor_id"))) {
    const int i = proveedor->findData(static_cast<qlonglong>(*pid));
    if (i >= 0) proveedor->setCurrentIndex(i);
  }
  std::vector<RenglonCompra> nuevo;
  for (const Fila& d : detalle) {
    // A cart line needs a variant and its product, so a line without variante_id, or whose variant
    // is not found or cannot be read, is skipped and the rest continue.
    const auto vid = d.entero_opt(QStringLiteral("variante_id"));
    if (!vid) continue;
    std::optional<Fila> variante;
    try {
      variante = db_.obtener_variante(*vid);
    } catch (const std::runtime_error& e) {
      anotar_falla(QStringLiteral("compras"), e, QStringLiteral("No se pudo leer un producto de la lista"));
    }
    if (!variante) continue;
    RenglonCompra r;
    r.variante_id = *vid;
    r.producto_id = variante->entero(QStringLiteral("producto_id"));
    r.nombre = d.texto_opt(QStringLiteral("nombre_producto")).value_or(QString());
    r.variante_desc = d.texto_opt(QStringLiteral("variante_desc"));
    // A missing quantity becomes 1 and a missing cost 0.00; pasar_a_compra warns about such costs
    // before the list gets here.
    r.cantidad = d.entero_opt(QStringLiteral("cantidad")).value_or(1);
    r.costo_unitario = redondear_centavos(d.real_opt(QStringLiteral("costo_estimado")).value_or(0.0));
    nuevo.push_back(std::move(r));
  }
  carrito_ = std::move(nuevo);
  const QString n = lista.texto_opt(QStringLiteral("notas")).value_or(QString());
  if (!n.isEmpty()) notas->setText(n);
  dibujar_carrito();
}

namespace {

// Built during static initialisation, so it should not depend on other globals being ready. The
// page itself is created later, when fabrica is called.
const RegistroDePagina registro{{
    .ident = QStringLiteral("compras"),
    .etiqueta = QStringLiteral("📥 Compras"),
    .grupo = QStringLiteral("catalogo"),
    .orden = 30,
    .permiso = QStringLiteral("admin"),
    .ayuda = QStringLiteral("Meter mercancía: sube la existencia y guarda el costo con el que se calcula la ganancia."),
    .fabrica = [](const ContextoPagina& ctx) -> QWidget* {
      // Copied because the lambdas below are stored in the page and may outlive ctx, which is just
      // a reference.
      auto getter = ctx.empleado_getter;
      auto catalogo = ctx.al_cambiar_catalogo;
      return new TabCompras(
          ctx.db,
          [getter]() -> std::optional<QString> { return getter ? std::optional<QString>(getter()) : std::nullopt; },
          ctx.oscuro,
          [catalogo] {
            if (catalogo) catalogo();
          });
    },
    .colores = {},
}};

}  // namespace

}  // namespace bruvela
