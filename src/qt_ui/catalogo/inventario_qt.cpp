/*
 * Shows the inventory as a paged, searchable list with one row per variant, and lets the user add,
 * edit, restock, delete and export. The base page asks this class for its columns, default order,
 * rows, buttons and footer text, and the actions work on the selected row. Editing and restocking
 * read the record again before opening their dialog, because the list may be out of date. After a
 * successful change, recargar rereads the list and then tells the rest of the program. At the end
 * the page is described to the page registry, with a factory that builds it.
 */
#include "qt_ui/catalogo/inventario_qt.h"

#include <algorithm>

#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "nucleo/carrito.h"
#include "nucleo/database.h"
#include "nucleo/errores.h"
#include "nucleo/numeros.h"
#include "qt_ui/catalogo/producto_qt.h"
#include "qt_ui/kit/dialogos_qt.h"
#include "qt_ui/kit/estilos_qt.h"
#include "qt_ui/kit/iconos_qt.h"
#include "qt_ui/kit/registro_paginas_qt.h"
#include "qt_ui/reportes/archivo_reporte_qt.h"
#include "qt_ui/reportes/reporte_salida_qt.h"
#include "reportes/reporte_tablas.h"

namespace bruvela {

namespace {

// Stands for "does not apply", as opposed to a real zero.
const QString RAYA = QStringLiteral("—");

// A product whose stock is not tracked shows the dash even if a number is stored; a tracked one
// with no number shows 0.
QString texto_stock(const Fila& f) {
  if (!f.bandera(QStringLiteral("controla_stock"))) return RAYA;
  return QString::number(f.entero_opt(QStringLiteral("stock")).value_or(0));
}

// Tracking is checked before alerts: with neither active the cell says that stock is skipped,
// since a minimum means nothing without stock.
QString texto_minimo(const Fila& f) {
  if (!f.bandera(QStringLiteral("controla_stock"))) return QStringLiteral("Omitir stock");
  if (!f.bandera(QStringLiteral("alerta_stock"))) return QStringLiteral("Omitir alertas");
  return QString::number(f.entero_opt(QStringLiteral("stock_minimo")).value_or(0));
}

}  // namespace

// Reaching the minimum already counts as low: 5 in stock with a minimum of 5 is low, 6 is not.
// Missing numbers count as 0, so a tracked variant with neither value is low too.
bool stock_bajo(const Fila& f) {
  return f.bandera(QStringLiteral("controla_stock")) &&
         f.entero_opt(QStringLiteral("stock")).value_or(0) <= f.entero_opt(QStringLiteral("stock_minimo")).value_or(0);
}

// Shared by the restock dialog, the footer and the delete question, so a variant is named the same
// way in all three.
QString nombre_completo(const Fila& f) {
  return nombre_con_variante(texto_o_vacio(f, "nombre_producto"), descripcion_de_variante(f));
}

// ----- Entrada de piezas -----

DialogoAgregarStock::DialogoAgregarStock(QWidget* padre, Database& db, VarianteConProducto variante,
                                         PantallaPaginada::ObtenerEmpleado empleado_getter)
    : QDialog(padre), db_(db), variante_(std::move(variante)), empleado_getter_(std::move(empleado_getter)) {
  const QString titulo = QStringLiteral("Agregar cantidad al inventario");
  setWindowTitle(titulo);
  poner_icono_ventana(this, QStringLiteral("📦"));
  setMinimumWidth(480);
  setModal(true);

  auto* raiz = new QVBoxLayout(this);
  raiz->setContentsMargins(0, 0, 0, 0);
  raiz->setSpacing(0);
  raiz->addWidget(crear_encabezado(QStringLiteral("📦"), titulo, this));
  auto* cuerpo = new QVBoxLayout;
  cuerpo->setContentsMargins(28, 20, 28, 24);
  cuerpo->setSpacing(4);
  raiz->addLayout(cuerpo);

  auto* nombre = new QLabel(nombre_completo(variante_), this);
  QFont f = nombre->font();
  f.setBold(true);
  f.setPointSize(PT_MEDIANA);
  nombre->setFont(f);
  nombre->setWordWrap(true);
  cuerpo->addWidget(nombre);

  // Stock as it was read just before the dialog opened. It feeds only the two labels; agregar
  // sends the quantity that comes in, not the resulting total.
  const long long guardado_stock = variante_.entero_opt(QStringLiteral("stock")).value_or(0);
  actual = crear_etiqueta(QStringLiteral("Stock actual: %1").arg(guardado_stock), "etiqueta", this);
  cuerpo->addWidget(actual);
  cuerpo->addSpacing(12);

  cuerpo->addWidget(crear_etiqueta(QStringLiteral("¿Cuántas piezas entran?"), "etiqueta", this));
  cantidad = new QSpinBox(this);
  // Starting at 1 rules out an entry of zero or negative pieces, so agregar has no need to check
  // the number.
  cantidad->setRange(1, 100000);
  cantidad->setValue(1);
  cuerpo->addWidget(cantidad);
  queda = crear_etiqueta(QString(), "ayuda", this);
  cuerpo->addWidget(queda);
  // The stock is captured by value because the lambda keeps running after the constructor's locals
  // are gone. With 12 in stock and 5 coming in it shows 17.
  auto poner_queda = [this, guardado_stock] {
    queda->setText(QStringLiteral("Queda en: %1").arg(guardado_stock + cantidad->value()));
  };
  // Called once by hand: the value was set before the signal was connected, so the label would
  // stay empty until the first change.
  poner_queda();
  connect(cantidad, &QSpinBox::valueChanged, this, poner_queda);
  cuerpo->addSpacing(8);

  cuerpo->addWidget(crear_etiqueta(QStringLiteral("Nota (opcional: factura, remisión…)"), "etiqueta", this));
  nota = new QLineEdit(this);
  cuerpo->addWidget(nota);

  cuerpo->addSpacing(18);
  auto* botones = new QHBoxLayout;
  botones->addStretch(1);
  QPushButton* agregar_b = crear_boton(QStringLiteral("Agregar"), EXITO, QStringLiteral("white"), this);
  QPushButton* cancelar_b = crear_boton(QStringLiteral("Cancelar"), FONDO_ALT, TEXTO_NEUTRO, this);
  botones->addWidget(agregar_b);
  botones->addWidget(cancelar_b);
  cuerpo->addLayout(botones);
  connect(agregar_b, &QPushButton::clicked, this, [this] { agregar(); });
  connect(cancelar_b, &QPushButton::clicked, this, &QDialog::reject);

  setStyleSheet(hoja_de(padre));
  cantidad->setFocus();
  cantidad->selectAll();
}

void DialogoAgregarStock::agregar() {
  const QString n = nota->text().trimmed();
  // The movement always carries a reason: a note left blank or with only spaces is recorded under
  // the general text.
  const QString motivo = n.isEmpty() ? QStringLiteral("Entrada de inventario") : n;
  try {
    // The employee is asked for at the moment of saving, not when the dialog opens. Without a
    // getter the movement is recorded with no employee, since calling an empty std::function would
    // throw.
    db_.registrar_movimiento_inventario(variante_.entero("id"), QStringLiteral("ENTRADA"), cantidad->value(), motivo,
                                        empleado_getter_ ? empleado_getter_() : std::nullopt);
  } catch (const std::runtime_error& e) {
    showerror(QStringLiteral("No se pudo agregar"), mensaje_de(e), this);
    // The dialog stays open with the quantity and note as typed, so the user can try again.
    return;
  }
  // Set only after the database accepted the movement, so it is never true for a failed or
  // cancelled entry.
  guardado = true;
  accept();
}

// ----- Página -----

TabInventario::TabInventario(Database& db, ObtenerEmpleado empleado_getter, bool oscuro, bool puede_agregar_producto,
                             bool puede_editar_precios, bool puede_eliminar_producto, std::function<void()> on_cambio,
                             QWidget* parent)
    : PantallaPaginada(db, std::move(empleado_getter), oscuro, parent),
      puede_agregar_(puede_agregar_producto),
      puede_editar_precios_(puede_editar_precios),
      puede_eliminar_(puede_eliminar_producto),
      on_cambio_(std::move(on_cambio)) {
  // Called from this constructor because virtual calls made while the base is being constructed
  // would not reach the overrides below. The selection update comes after it, as it needs the
  // buttons, the footer and the search box.
  construir();
  al_cambiar_seleccion();
}

QString TabInventario::titulo() const { return QStringLiteral("📦  Inventario"); }
QString TabInventario::ayuda_busqueda() const { return QStringLiteral("(código, nombre, tamaño, sabor, categoría…)"); }

// No value means no special background. The theme is looked at on each call, so nothing has to be
// stored per row.
std::optional<QString> TabInventario::fondo_fila(const Fila& f) const {
  if (!stock_bajo(f)) return std::nullopt;
  return oscuro ? FONDO_STOCK_BAJO_OSCURO : FONDO_STOCK_BAJO;
}

// Each column pairs a function that draws the cell with the SQL expression that sorts it. The two
// must be changed together, or the list will look out of order. Untracked stock shows a dash but
// still sorts by its stored number, and prices fall back to the product's when the variant has
// none of its own.
std::vector<ColumnaPaginada> TabInventario::columnas() {
  auto centrada = [](const char* etiqueta, int ancho, std::function<QString(const Fila&)> dibujar, const char* sql) {
    return ColumnaPaginada{
        Columna{
            .etiqueta = QString::fromUtf8(etiqueta), .dibujar = std::move(dibujar), .ancho = ancho, .centrada = true},
        sql};
  };
  // The lambda keeps only the pointer to the column name, so it must be given a string literal,
  // which outlives the function.
  auto dinero = [](const char* c) {
    return [c](const Fila& f) { return formato_miles(f.real_opt(QString::fromLatin1(c)).value_or(0)); };
  };
  // Cada clave ordena como el texto que se ve pero en minúsculas, o por el número; ninguna da NULL.
  return {
      // 165: un código de barras de 13 cifras, entero
      centrada(
          "Código", 165, [](const Fila& f) { return texto_o_vacio(f, "codigo"); }, "COALESCE(v.codigo, '')"),
      {Columna{.etiqueta = QStringLiteral("Nombre"),
               .dibujar = [](const Fila& f) { return texto_o_vacio(f, "nombre_producto"); },
               .ancho = 280},
       "minusculas(p.nombre)"},
      centrada(
          "Tamaño/Sabor", 150, [](const Fila& f) { return descripcion_de_variante(f).value_or(RAYA); },
          "minusculas(COALESCE(v.tamano, '') || CASE WHEN v.tamano IS NOT NULL AND v.sabor IS NOT NULL THEN ' / ' "
          "ELSE '' END || COALESCE(v.sabor, ''))"),
      centrada(
          "Categoría", 140, [](const Fila& f) { return texto_o_vacio(f, "categoria"); },
          "minusculas(COALESCE(p.categoria, ''))"),
      centrada(
          "Tipo", 70, [](const Fila& f) { return texto_o_vacio(f, "tipo_producto"); },
          "minusculas(COALESCE(p.tipo_producto, ''))"),
      centrada("Costo", 90, dinero("precio_costo_efectivo"), "COALESCE(v.precio_costo, p.precio_costo, 0)"),
      centrada("P. Venta", 90, dinero("precio_venta_efectivo"), "COALESCE(v.precio_venta, p.precio_venta, 0)"),
      centrada("Stock", 80, texto_stock, "COALESCE(v.stock, 0)"),
      centrada("Mínimo", 120, texto_minimo, "COALESCE(v.stock_minimo, 0)"),
  };
}

OrdenPagina TabInventario::orden_por_omision() const { return orden_inventario_por_omision(); }

std::vector<Fila> TabInventario::leer(const QString& texto, const OrdenPagina& orden,
                                      const std::optional<CursorPagina>& despues_de, int cuantas) {
  return pagina_de_inventario(db, texto, orden, despues_de, cuantas);
}

// Buttons the user has no permission for are not created at all, so their pointers stay null and
// later code has to test them.
void TabInventario::poner_botones(QHBoxLayout* b) {
  if (puede_agregar_) {
    boton_agregar =
        boton(QStringLiteral("+ Agregar producto"), EXITO, QStringLiteral("white"), [this] { agregar_producto(); });
    b->addWidget(boton_agregar);
  }
  boton_cantidad =
      boton(QStringLiteral("+ Agregar cantidad"), AZUL, QStringLiteral("white"), [this] { agregar_cantidad(); });
  b->addWidget(boton_cantidad);
  boton_editar = boton(QStringLiteral("Editar producto completo"), AZUL_SUAVE, PRIMARIO_OSCURO(), [this] { editar(); });
  b->addWidget(boton_editar);
  boton_exportar = boton(QStringLiteral("📄 Exportar"), PRIMARIO(), QStringLiteral("white"), [this] { exportar(); });
  b->addWidget(boton_exportar);
  if (puede_eliminar_) {
    boton_eliminar =
        boton(QStringLiteral("Eliminar tamaño/sabor"), PELIGRO, QStringLiteral("white"), [this] { eliminar(); });
    b->addWidget(boton_eliminar);
  }
}

// The search text is ignored: the footer depends only on the selected row.
QString TabInventario::texto_pie(const QString&) {
  const auto f = fila_elegida();
  if (!f) return QStringLiteral("Elige un producto de la lista (doble clic para editarlo).");
  return nombre_completo(*f) + QStringLiteral("  |  Stock actual: ") + texto_stock(*f);
}

// Rereading can leave nothing selected, so the buttons and the footer are brought up to date each
// time.
void TabInventario::refrescar() {
  PantallaPaginada::refrescar();
  al_cambiar_seleccion();
}

void TabInventario::poner_oscuro(bool v) {
  // Must be set before the model is told, because fondo_fila reads this flag when the rows are
  // painted again.
  oscuro = v;
  modelo->colores_cambiados();  // el rojo de las filas bajas cambia con el tema
}

void TabInventario::al_cambiar_seleccion() {
  const bool hay = fila_elegida().has_value();
  // Only the actions that need a row are switched. The null test covers the delete button, which
  // exists only with its permission; adding a product and exporting stay enabled without a
  // selection.
  for (QPushButton* b : {boton_cantidad, boton_editar, boton_eliminar})
    if (b) b->setEnabled(hay);
  pie->setText(texto_pie(busqueda->text()));
}

void TabInventario::avisar_cambio() {
  if (!on_cambio_) return;
  // Lo guardado ya quedó: si la otra página no pudo volver a leer, se anota y nada más.
  try {
    on_cambio_();
  } catch (const std::runtime_error& e) {
    anotar_falla(QStringLiteral("inventario"), e, QStringLiteral("aviso de cambio del catálogo"));
  }
}

// Runs after a change that is already stored. That is why a failed reread is shown but does not
// stop the notice to the other pages, whose data is out of date either way.
void TabInventario::recargar() {
  try {
    refrescar();
  } catch (const std::runtime_error& e) {
    showerror(QStringLiteral("No se pudo recargar la lista"), mensaje_de(e), this);
  }
  avisar_cambio();
}

void TabInventario::agregar_producto() {
  try {
    // Built inside the try so that an error thrown while constructing the form is shown as well.
    // No product and no variant are passed, as this is a new one.
    FormularioProducto f(this, db, std::nullopt, std::nullopt, puede_editar_precios_, false, empleado_getter);
    if (ejecutar(f) != QDialog::Accepted) return;
  } catch (const std::runtime_error& e) {
    showerror(QStringLiteral("No se pudo abrir"), mensaje_de(e), this);
    return;
  }
  // Outside the try, because recargar reports its own failures; here they would appear as a form
  // that could not be opened.
  recargar();
}

void TabInventario::editar() {
  try {
    const auto fila = fila_elegida();
    if (!fila) return;
    // The row only supplies the ids. The product and variant are read again, so the form starts
    // from what is stored now and not from what the list showed when it was loaded.
    auto producto = db.obtener_producto(fila->entero("producto_id"));
    auto variante = db.obtener_variante(fila->entero("id"));
    if (!producto || !variante) {
      showerror(QStringLiteral("No se pudo abrir"), QStringLiteral("El producto no existe."), this);
      // The row no longer matches the database, so the list is reread to drop it. If that fails
      // too, the catch below shows the error.
      refrescar();
      return;
    }
    FormularioProducto f(this, db, producto, variante, puede_editar_precios_, true, empleado_getter);
    if (ejecutar(f) != QDialog::Accepted) return;
  } catch (const std::runtime_error& e) {
    showerror(QStringLiteral("No se pudo abrir"), mensaje_de(e), this);
    return;
  }
  recargar();
}

void TabInventario::agregar_cantidad() {
  try {
    const auto fila = fila_elegida();
    if (!fila) return;
    // Read again so that the dialog's current stock and its preview start from the stored number,
    // not from the one in the list.
    auto variante = db.obtener_variante(fila->entero("id"));
    if (!variante) {
      showerror(QStringLiteral("No se pudo agregar"), QStringLiteral("El producto no existe."), this);
      refrescar();
      return;
    }
    DialogoAgregarStock d(this, db, *variante, empleado_getter);
    // A cancelled dialog changed nothing, so neither the reread nor the notice to other pages is
    // needed.
    if (ejecutar(d) != QDialog::Accepted) return;
  } catch (const std::runtime_error& e) {
    showerror(QStringLiteral("No se pudo abrir"), mensaje_de(e), this);
    return;
  }
  recargar();
}

void TabInventario::exportar() {
  try {
    // The trimmed text is used both for the heading and for choosing the rows, so the report
    // states the same filter it was made with. A search of only spaces counts as the whole
    // inventory.
    const QString t = busqueda->text().trimmed();
    const QString filtro =
        t.isEmpty() ? QStringLiteral("Todo el inventario") : QStringLiteral("Búsqueda: \"%1\"").arg(t);
    std::shared_ptr<DocumentoReporte> imagen;
    // The inner try gives a failure while building the report its own title; the outer one covers
    // the steps around it, such as showing or saving it.
    try {
      OpcionesReporte op;
      op.logo_path = logo_del_reporte(db);
      // Del almacén y en el orden de la página: la vista solo tiene las páginas que ya se vieron.
      imagen = generar_inventario_imagen(nombre_negocio(db), filtro, std::make_unique<InventarioDelFiltro>(db, t), op);
    } catch (const std::runtime_error& e) {
      showerror(QStringLiteral("No se pudo armar el reporte"), mensaje_de(e), this);
      return;
    }
    // The time stamp in the suggested name keeps one export from taking the name of an earlier
    // one.
    mostrar_reporte(this, db, imagen, QStringLiteral("inventario_%1.pdf").arg(sello_de_tiempo()));
  } catch (const std::runtime_error& e) {
    showerror(QStringLiteral("No se pudo exportar"), mensaje_de(e), this);
  }
}

void TabInventario::eliminar() {
  const auto fila = fila_elegida();
  if (!fila) return;
  // The question names the variant, since only that size or flavour is passed to the delete call.
  if (!askyesno(QStringLiteral("Confirmar"), QStringLiteral("¿Eliminar '%1'?").arg(nombre_completo(*fila)), this))
    return;
  try {
    db.eliminar_variante(fila->entero("id"), empleado_getter());
  } catch (const std::runtime_error& e) {
    showerror(QStringLiteral("No se pudo eliminar"), mensaje_de(e), this);
    return;
  }
  // The selected row has just been deleted. Clearing the selection before the reread keeps the
  // buttons and footer from pointing at it.
  tabla->selectionModel()->clearSelection();
  recargar();
}

namespace {

// A namespace-scope object, so it is constructed at program start, when there may be no
// QApplication yet. For that reason it holds only texts and a factory, and no widget is created
// until the factory is called.
const RegistroDePagina registro{{
    .ident = QStringLiteral("inventario"),
    .etiqueta = QStringLiteral("📦 Inventario"),
    .grupo = QStringLiteral("catalogo"),
    .orden = 10,
    .permiso = std::nullopt,
    .ayuda = QStringLiteral("El catálogo: altas y bajas, precios, existencias y las presentaciones de cada producto."),
    .fabrica = [](const ContextoPagina& ctx) -> QWidget* {
      // Permissions and theme are read once, when the page is built; a later change of permissions
      // needs a new page, while the theme can be switched with poner_oscuro. No parent is passed,
      // so whoever calls the factory must take ownership of the widget.
      return new TabInventario(ctx.db, ctx.empleado_opcional(), ctx.oscuro,
                               ctx.puede(QStringLiteral("agregar_producto")),
                               ctx.puede(QStringLiteral("editar_precios")),
                               ctx.puede(QStringLiteral("eliminar_producto")), ctx.al_cambiar_catalogo);
    },
}};

}  // namespace

}  // namespace bruvela
