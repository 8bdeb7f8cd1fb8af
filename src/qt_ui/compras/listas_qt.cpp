/*
 * Manages saved shopping lists, which record what to order without buying it or moving stock.
 * DialogoListasCompra shows the lists and opens DialogoEditarLista for a new or existing one, then
 * reloads its table. The editor keeps its lines in renglones_, redraws its table from them after a
 * change and writes them to the database in guardar. A list reaches a purchase through
 * pasar_a_compra, which reads it afresh, asks for confirmation where needed and hands the rows to
 * a callback given by the caller.
 */
#include "qt_ui/compras/listas_qt.h"

#include <algorithm>
#include <cmath>

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "nucleo/carrito.h"
#include "nucleo/database.h"
#include "nucleo/errores.h"
#include "nucleo/numeros.h"
#include "qt_ui/compras/cantidad_costo_qt.h"
#include "qt_ui/kit/dialogos_qt.h"
#include "qt_ui/kit/estilos_qt.h"
#include "qt_ui/kit/iconos_qt.h"
#include "qt_ui/reportes/archivo_reporte_qt.h"
#include "qt_ui/reportes/reporte_salida_qt.h"
#include "reportes/reporte_tablas.h"

namespace bruvela {

namespace {

// Rounding is needed because 0.29 * 100.0 falls just under 29 and a plain cast would give 28. The
// purchase page has the same formula in its own unnamed namespace; keep both equal so that a list
// and the cart made from it agree.
std::int64_t a_centavos(double monto) { return std::llround(redondear_centavos(monto) * 100.0); }

// A cost that rounds to zero counts as unknown, like a missing one: 0.004 gives a dash, 0.01 gives
// an amount.
QString pesos_o_raya(std::optional<double> monto) {
  return (monto && a_centavos(*monto) != 0) ? formato_moneda(*monto) : QStringLiteral("—");
}

// The count and the estimate sort by value, not by the text drawn. The date keeps its first 16
// characters, so a text in the form yyyy-mm-dd hh:mm:ss loses its seconds.
std::vector<Columna> columnas_listas() {
  return {
      Columna{.etiqueta = QStringLiteral("Lista"),
              .dibujar = [](const Fila& f) { return f.texto(QStringLiteral("nombre")); },
              .ancho = 175},
      Columna{.etiqueta = QStringLiteral("Proveedor"),
              .dibujar =
                  [](const Fila& f) {
                    const auto t = f.texto_opt(QStringLiteral("nombre_proveedor"));
                    return (t && !t->isEmpty()) ? *t : QStringLiteral("—");
                  },
              // Los nombres de proveedor son largos ("Empaques y Ganchos Hernández"): que se lean.
              .ancho = 250},
      Columna{.etiqueta = QStringLiteral("Productos"),
              .dibujar = [](const Fila& f) { return f.texto(QStringLiteral("renglones")); },
              .ancho = 100,
              .ordenar = [](const Fila& f) { return ClaveOrden(f.entero_opt(QStringLiteral("renglones"))); },
              .centrada = true},
      Columna{
          .etiqueta = QStringLiteral("Costo estimado"),
          .dibujar =
              [](const Fila& f) { return formato_moneda(f.real_opt(QStringLiteral("total_estimado")).value_or(0.0)); },
          .ancho = 150,
          .ordenar = [](const Fila& f) { return ClaveOrden(f.real_opt(QStringLiteral("total_estimado"))); },
          .centrada = true},
      Columna{
          .etiqueta = QStringLiteral("Creada"),
          .dibujar = [](const Fila& f) { return f.texto_opt(QStringLiteral("fecha")).value_or(QString()).left(16); },
          .ancho = 135,
          .centrada = true},
      Columna{.etiqueta = QStringLiteral("Estado"),
              .dibujar =
                  [](const Fila& f) {
                    // A missing comprada counts as 0, so the list shows as pending.
                    return f.entero_opt(QStringLiteral("comprada")).value_or(0) ? QStringLiteral("Comprada")
                                                                                : QStringLiteral("Pendiente");
                  },
              .ancho = 100,
              .centrada = true},
  };
}

std::vector<Columna> columnas_busqueda() {
  return {
      Columna{.etiqueta = QStringLiteral("Producto"),
              .dibujar = [](const Fila& f) { return nombre_de_variante(f); },
              .ancho = 420},
      Columna{.etiqueta = QStringLiteral("Stock"),
              .dibujar = [](const Fila& f) { return f.texto(QStringLiteral("stock")); },
              .ancho = 100,
              .ordenar = [](const Fila& f) { return ClaveOrden(f.entero_opt(QStringLiteral("stock"))); },
              .centrada = true},
      Columna{.etiqueta = QStringLiteral("Mínimo"),
              .dibujar = [](const Fila& f) { return f.texto(QStringLiteral("stock_minimo")); },
              .ancho = 100,
              .ordenar = [](const Fila& f) { return ClaveOrden(f.entero_opt(QStringLiteral("stock_minimo"))); },
              .centrada = true},
  };
}

// Reads the keys that DialogoEditarLista::dibujar writes, so the names must match in both places.
std::vector<Columna> columnas_items() {
  return {
      Columna{.etiqueta = QStringLiteral("Producto"),
              .dibujar = [](const Fila& f) { return f.texto(QStringLiteral("mostrado")); },
              .ancho = 340},
      Columna{.etiqueta = QStringLiteral("Cantidad"),
              .dibujar = [](const Fila& f) { return f.texto(QStringLiteral("cantidad")); },
              .ancho = 110,
              .ordenar = [](const Fila& f) { return ClaveOrden(f.entero_opt(QStringLiteral("cantidad"))); },
              .centrada = true},
      Columna{.etiqueta = QStringLiteral("Costo estimado"),
              .dibujar = [](const Fila& f) { return pesos_o_raya(f.real_opt(QStringLiteral("costo_estimado"))); },
              .ancho = 150,
              .ordenar =
                  [](const Fila& f) { return ClaveOrden(f.real_opt(QStringLiteral("costo_estimado")).value_or(0.0)); },
              .centrada = true},
      Columna{.etiqueta = QStringLiteral("Subtotal"),
              .dibujar =
                  [](const Fila& f) {
                    // Without a cost the subtotal is a dash too, because $0.00 would read as a
                    // real price. The && makes sure a cost exists before real() reads it.
                    return f.real_opt(QStringLiteral("costo_estimado")) &&
                                   a_centavos(f.real(QStringLiteral("costo_estimado"))) != 0
                               ? formato_moneda(f.real(QStringLiteral("subtotal")))
                               : QStringLiteral("—");
                  },
              .ancho = 130,
              .ordenar = [](const Fila& f) { return ClaveOrden(f.real(QStringLiteral("subtotal"))); },
              .centrada = true},
  };
}

// Typed line from a database row, used by the editor and by the cost check in pasar_a_compra. A
// missing quantity becomes 1, but a missing cost stays empty, so it can still be told from a
// captured one.
RenglonListaCompra renglon_de_fila(const Fila& d) {
  RenglonListaCompra r;
  r.variante_id = d.entero_opt(QStringLiteral("variante_id"));
  r.nombre_producto = d.texto_opt(QStringLiteral("nombre_producto")).value_or(QString());
  r.variante_desc = d.texto_opt(QStringLiteral("variante_desc"));
  r.cantidad = d.entero_opt(QStringLiteral("cantidad")).value_or(1);
  r.costo_estimado = d.real_opt(QStringLiteral("costo_estimado"));
  return r;
}

}  // namespace

std::optional<QString> descripcion_de(const Fila& variante) { return descripcion_de_variante(variante); }

// Overload for list lines; the argument type picks between this and the one for cart lines. One
// arg call fills both places, so a name containing %1 is not substituted again.
QString nombre_con_variante(const RenglonListaCompra& r) {
  return (r.variante_desc && !r.variante_desc->isEmpty())
             ? QStringLiteral("%1 (%2)").arg(r.nombre_producto, *r.variante_desc)
             : r.nombre_producto;
}

// Lines without a cost add 0, so the estimate covers just the priced ones: 2 at 10.25 plus 5
// without a cost give 1025 * 2 + 0 = 2050.
std::int64_t total_estimado_centavos(const std::vector<RenglonListaCompra>& renglones) {
  std::int64_t suma = 0;
  for (const auto& r : renglones) suma += a_centavos(r.costo_estimado.value_or(0.0)) * r.cantidad;
  return suma;
}

double total_estimado(const std::vector<RenglonListaCompra>& renglones) {
  return static_cast<double>(total_estimado_centavos(renglones)) / 100.0;
}

// Applies the same rule as pesos_o_raya, so these are the lines whose cost is drawn as a dash.
// Returns copies, in the order received.
std::vector<RenglonListaCompra> renglones_sin_costo(const std::vector<RenglonListaCompra>& renglones) {
  std::vector<RenglonListaCompra> r;
  for (const auto& x : renglones)
    if (!x.costo_estimado || a_centavos(*x.costo_estimado) == 0) r.push_back(x);
  return r;
}

// ----- DialogoEditarLista -----

DialogoEditarLista::DialogoEditarLista(QWidget* padre, Database& db, std::optional<std::int64_t> id,
                                       ObtenerEmpleado empleado_getter)
    : DialogoQueCabe(padre), lista_id(id), db_(db), empleado_getter_(std::move(empleado_getter)) {
  // No id means a new list. The supplier read below and cargar may throw and neither is caught
  // here: the exception leaves the constructor and abrir_editor reports it.
  setWindowTitle(id ? QStringLiteral("Editar lista de compra") : QStringLiteral("Nueva lista de compra"));
  poner_icono_ventana(this, QStringLiteral("📝"));
  auto* raiz = new QVBoxLayout(this);
  raiz->setContentsMargins(0, 0, 0, 0);
  raiz->setSpacing(0);
  raiz->addWidget(crear_encabezado(QStringLiteral("📝"), QStringLiteral("Lista de compra"), this));
  auto* cuerpo = new QVBoxLayout;
  cuerpo->setContentsMargins(20, 16, 20, 16);
  cuerpo->setSpacing(6);
  raiz->addLayout(cuerpo, 1);

  auto* l1 = new QHBoxLayout;
  l1->addWidget(crear_etiqueta(QStringLiteral("Nombre de la lista:"), "etiqueta", this));
  nombre = new QLineEdit(this);
  nombre->setMinimumWidth(260);  // que el nombre se lea aunque la ventana se encoja a la pantalla
  l1->addWidget(nombre, 1);
  l1->addSpacing(12);
  l1->addWidget(crear_etiqueta(QStringLiteral("Proveedor:"), "etiqueta", this));
  proveedor = new QComboBox(this);
  proveedor->setMinimumWidth(220);
  // The invalid QVariant is how guardar recognises a list without a supplier; the entries added
  // after it carry an id.
  proveedor->addItem(SIN_PROVEEDOR, QVariant());
  for (const Fila& p : db_.listar_proveedores())
    proveedor->addItem(p.texto(QStringLiteral("nombre")), static_cast<qlonglong>(p.entero(QStringLiteral("id"))));
  l1->addWidget(proveedor);
  cuerpo->addLayout(l1);

  cuerpo->addSpacing(8);
  auto* l2 = new QHBoxLayout;
  l2->addWidget(crear_etiqueta(QStringLiteral("Buscar producto:"), "etiqueta", this));
  busqueda = new QLineEdit(this);
  l2->addWidget(busqueda, 1);
  boton_sugerir = crear_boton(QStringLiteral("Sugerir lo que está bajo mínimo"), EXITO, QStringLiteral("white"), this);
  l2->addWidget(boton_sugerir);
  cuerpo->addLayout(l2);

  modelo_busqueda = new ModeloTabla(columnas_busqueda(), {}, {}, {}, this);
  std::tie(tabla_busqueda, proxy_busqueda) = armar_tabla(
      modelo_busqueda, [this] { agregar(); }, this);
  tabla_busqueda->setMaximumHeight(170);
  cuerpo->addWidget(tabla_busqueda);

  auto* l3 = new QHBoxLayout;
  boton_agregar = crear_boton(QStringLiteral("Agregar a la lista ▼"), PRIMARIO(), QStringLiteral("white"), this);
  boton_quitar = crear_boton(QStringLiteral("Quitar de la lista"), FONDO_ALT, TEXTO_NEUTRO, this);
  boton_vaciar = crear_boton(QStringLiteral("Vaciar"), FONDO_ALT, TEXTO_NEUTRO, this);
  l3->addWidget(boton_agregar);
  l3->addWidget(boton_quitar);
  l3->addWidget(boton_vaciar);
  l3->addStretch(1);
  cuerpo->addLayout(l3);

  modelo_items = new ModeloTabla(columnas_items(), {}, {}, {}, this);
  std::tie(tabla_items, proxy_items) = armar_tabla(modelo_items, {}, this);
  cuerpo->addWidget(tabla_items, 1);

  auto* l4 = new QHBoxLayout;
  l4->addWidget(crear_etiqueta(QStringLiteral("Notas:"), "etiqueta", this));
  notas = new QLineEdit(this);
  l4->addWidget(notas, 1);
  estimado = crear_etiqueta(QString(), "subtitulo", this);
  l4->addWidget(estimado);
  cuerpo->addLayout(l4);

  cuerpo->addSpacing(10);
  auto* l5 = new QHBoxLayout;
  l5->addStretch(1);
  boton_guardar = crear_boton(QStringLiteral("Guardar la lista"), EXITO, QStringLiteral("white"), this);
  boton_cancelar = crear_boton(QStringLiteral("Cancelar"), FONDO_ALT, TEXTO_NEUTRO, this);
  l5->addWidget(boton_guardar);
  l5->addWidget(boton_cancelar);
  cuerpo->addLayout(l5);

  // The supplier combo has no connection here: it is a value saved with the list and does not
  // narrow the search.
  connect(busqueda, &QLineEdit::textChanged, this, [this] { buscar(); });
  connect(boton_sugerir, &QPushButton::clicked, this, [this] { sugerir(); });
  connect(boton_agregar, &QPushButton::clicked, this, [this] { agregar(); });
  connect(boton_quitar, &QPushButton::clicked, this, [this] { quitar(); });
  connect(boton_vaciar, &QPushButton::clicked, this, [this] { vaciar(); });
  connect(boton_guardar, &QPushButton::clicked, this, [this] { guardar(); });
  connect(boton_cancelar, &QPushButton::clicked, this, &QDialog::reject);

  setStyleSheet(hoja_de(padre));
  // cargar fills renglones_, so it goes before dibujar. buscar is called by hand because no text
  // has changed yet, and dibujar also runs for a new list to give the estimate its first text.
  cargar();
  buscar();
  dibujar();
  busqueda->setFocus();
  resize(1000, 720);
}

// Fills the form from the saved list and returns at once for a new one. It does not redraw; the
// constructor does that afterwards.
void DialogoEditarLista::cargar() {
  if (!lista_id) return;
  const ListaCompraConDetalle l = db_.obtener_lista_compra(*lista_id);
  if (!l.lista) {
    // Se borró mientras tanto: se trata como nueva, para que guardarla no choque con el id viejo.
    lista_id.reset();
    setWindowTitle(QStringLiteral("Nueva lista de compra"));
    return;
  }
  nombre->setText(l.lista->texto(QStringLiteral("nombre")));
  notas->setText(l.lista->texto_opt(QStringLiteral("notas")).value_or(QString()));
  if (const auto pid = l.lista->entero_opt(QStringLiteral("proveedor_id"))) {
    const int i = proveedor->findData(static_cast<qlonglong>(*pid));
    // A supplier that is not in the combo leaves the first entry, the one without a supplier,
    // selected.
    if (i >= 0) proveedor->setCurrentIndex(i);
  }
  renglones_.clear();
  for (const Fila& d : l.renglones) renglones_.push_back(renglon_de_fila(d));
}

// Passes nullopt as the supplier, whatever the combo says. An empty text is sent too, unlike on
// the purchase page, where it clears the results. A failure empties the table so that old rows are
// not taken for matches.
void DialogoEditarLista::buscar() {
  try {
    modelo_busqueda->poner(
        db_.buscar_variantes(busqueda->text(), true, std::nullopt, QStringLiteral("todo"), MAXIMO_RESULTADOS));
  } catch (const std::runtime_error& e) {
    anotar_falla(QStringLiteral("compras"), e, QStringLiteral("No se pudieron buscar productos"));
    modelo_busqueda->poner({});
  }
}

// Has to follow a change to renglones_, because the table and the estimate are copies. indice
// keeps the position in the vector, which quitar needs when the table is sorted in another order.
void DialogoEditarLista::dibujar() {
  std::vector<Fila> filas;
  for (std::size_t i = 0; i < renglones_.size(); ++i) {
    const auto& r = renglones_[i];
    Fila f;
    f.poner(QStringLiteral("indice"), static_cast<long long>(i));
    f.poner(QStringLiteral("mostrado"), nombre_con_variante(r));
    f.poner(QStringLiteral("cantidad"), static_cast<long long>(r.cantidad));
    f.poner(QStringLiteral("costo_estimado"), r.costo_estimado);
    f.poner(QStringLiteral("subtotal"),
            static_cast<double>(a_centavos(r.costo_estimado.value_or(0.0)) * r.cantidad) / 100.0);
    filas.push_back(std::move(f));
  }
  modelo_items->poner(std::move(filas));
  estimado->setText(QStringLiteral("Estimado: $%1").arg(formato_miles(total_estimado(renglones_))));
}

// Adds a line for agregar and sugerir. A variant already on the list has its quantity raised
// instead of getting a second line: 3 units at 10.00 plus 2 without a cost give 5 at 10.00. A new
// cost replaces the old one only if it is not zero in cents.
void DialogoEditarLista::sumar_item(const RenglonListaCompra& nuevo) {
  auto it = std::find_if(renglones_.begin(), renglones_.end(), [&](const RenglonListaCompra& r) {
    // The first test matters: two empty optionals compare equal, so without it lines with no
    // variante_id would be merged with one another. With it they are appended.
    return nuevo.variante_id && r.variante_id == nuevo.variante_id;
  });
  if (it != renglones_.end()) {
    it->cantidad += nuevo.cantidad;
    if (nuevo.costo_estimado && a_centavos(*nuevo.costo_estimado) != 0) it->costo_estimado = nuevo.costo_estimado;
  } else {
    renglones_.push_back(nuevo);
  }
  dibujar();
}

// The search row supplies just the id; the names come from a fresh read. The list stays as it is
// if no row is selected, the variant cannot be read or the prompt is cancelled.
void DialogoEditarLista::agregar() {
  const auto filas = tabla_busqueda->selectionModel()->selectedRows();
  if (filas.isEmpty()) return;
  const Fila* f = modelo_busqueda->fila(proxy_busqueda->mapToSource(filas.first()).row());
  if (!f) return;
  std::optional<Fila> variante;
  try {
    variante = db_.obtener_variante(f->entero(QStringLiteral("id")));
  } catch (const std::runtime_error& e) {
    showerror(QStringLiteral("No se pudo leer el producto"), mensaje_de(e), this);
    return;
  }
  if (!variante) return;
  DialogoCantidadCosto prompt(this, *variante);
  if (ejecutar(prompt) != QDialog::Accepted) return;
  RenglonListaCompra r;
  r.variante_id = variante->entero(QStringLiteral("id"));
  r.nombre_producto = variante->texto(QStringLiteral("nombre_producto"));
  r.variante_desc = descripcion_de(*variante);
  // The prompt has closed but is still in scope, so its fields can be read. A cost of 0 is stored
  // as 0.0 and later treated as missing.
  r.cantidad = prompt.cantidad->value();
  r.costo_estimado = redondear_centavos(prompt.costo->value());
  sumar_item(r);
}

// Adds the proposal on top of the current lines. A failed read or an empty proposal leaves the
// list untouched and tells the user.
void DialogoEditarLista::sugerir() {
  std::vector<RenglonListaCompra> propuesta;
  try {
    propuesta = db_.sugerencia_lista_compra();
  } catch (const std::runtime_error& e) {
    showerror(QStringLiteral("No se pudo armar la sugerencia"), mensaje_de(e), this);
    return;
  }
  if (propuesta.empty()) {
    showinfo(QStringLiteral("Todo surtido"), QStringLiteral("Ningún producto está en o por debajo de su mínimo."),
             this);
    return;
  }
  // Going through sumar_item means that a product already on the list gets the proposed quantity
  // added to its own.
  for (const auto& r : propuesta) sumar_item(r);
  showinfo(QStringLiteral("Listo"),
           QStringLiteral("Se agregaron %1 producto(s) que están bajo su mínimo.\nRevisa las cantidades: se propone lo "
                          "que falta para llegar al mínimo.")
               .arg(propuesta.size()),
           this);
}

// The model row's indice gives the position to erase, whatever the sort order. The redraw
// renumbers the remaining lines, so an indice must not be kept across it.
void DialogoEditarLista::quitar() {
  const auto filas = tabla_items->selectionModel()->selectedRows();
  if (filas.isEmpty()) return;
  const Fila* f = modelo_items->fila(proxy_items->mapToSource(filas.first()).row());
  if (!f) return;
  const auto i = static_cast<std::size_t>(f->entero(QStringLiteral("indice")));
  if (i < renglones_.size()) renglones_.erase(renglones_.begin() + static_cast<std::ptrdiff_t>(i));
  dibujar();
}

// Asks nothing because it changes just the lines in memory: a saved list keeps its own until
// guardar, and Cancelar drops the change.
void DialogoEditarLista::vaciar() {
  renglones_.clear();
  dibujar();
}

// Passes the name and lines as they stand. An error is shown and the dialog stays open with what
// was typed, so the user can correct it and save again.
void DialogoEditarLista::guardar() {
  OpcionesListaCompra op;
  const QVariant v = proveedor->currentData();
  if (v.isValid() && !v.isNull()) op.proveedor_id = v.toLongLong();
  op.notas = notas->text();
  op.empleado_usuario = empleado_getter_ ? empleado_getter_() : std::nullopt;
  op.lista_id = lista_id;
  try {
    // If the call throws, the assignment does not happen and lista_id keeps its earlier value, so
    // a retry refers to the same list.
    lista_id = db_.guardar_lista_compra(nombre->text(), renglones_, op);
  } catch (const std::runtime_error& e) {
    showerror(QStringLiteral("No se pudo guardar"), mensaje_de(e), this);
    return;
  }
  // Set after the save has succeeded, so a refused or cancelled edit does not count as saved.
  guardado = true;
  showinfo(
      QStringLiteral("Lista guardada"),
      QStringLiteral("Quedó guardada. No se compró nada ni se movió el stock: eso pasa hasta que registres la compra."),
      this);
  accept();
}

// ----- DialogoListasCompra -----

DialogoListasCompra::DialogoListasCompra(QWidget* padre, Database& db, ObtenerEmpleado empleado_getter,
                                         PasarACompra on_pasar_a_compra, std::function<bool()> carrito_con_renglones)
    : DialogoQueCabe(padre),
      db_(db),
      empleado_getter_(std::move(empleado_getter)),
      on_pasar_a_compra_(std::move(on_pasar_a_compra)),
      carrito_con_renglones_(std::move(carrito_con_renglones)) {
  // The three functions received may be empty and are tested before use. db_ is a reference, so
  // the database must outlive the dialog.
  setWindowTitle(QStringLiteral("Listas de compra"));
  poner_icono_ventana(this, QStringLiteral("📝"));
  auto* raiz = new QVBoxLayout(this);
  raiz->setContentsMargins(0, 0, 0, 0);
  raiz->setSpacing(0);
  raiz->addWidget(crear_encabezado(QStringLiteral("📝"), QStringLiteral("Listas de compra"), this));
  auto* cuerpo = new QVBoxLayout;
  cuerpo->setContentsMargins(20, 16, 20, 16);
  cuerpo->setSpacing(0);
  raiz->addLayout(cuerpo, 1);
  auto* intro =
      crear_etiqueta(QStringLiteral("Apunta aquí lo que te hace falta pedir. Guardar una lista no compra nada "
                                    "ni mueve el stock: la compra se registra cuando tú decidas."),
                     "etiqueta", this);
  intro->setWordWrap(true);
  cuerpo->addWidget(intro);
  cuerpo->addSpacing(8);
  auto* botones = new QHBoxLayout;
  botones->setSpacing(8);  // el cuerpo no deja espacio entre renglones: sin esto los botones se tocan
  boton_nueva = crear_boton(QStringLiteral("Nueva lista…"), EXITO, QStringLiteral("white"), this);
  boton_editar = crear_boton(QStringLiteral("Abrir / editar"), PRIMARIO(), QStringLiteral("white"), this);
  boton_pasar = crear_boton(QStringLiteral("Pasarla a la compra"), PRIMARIO(), QStringLiteral("white"), this);
  boton_imprimir = crear_boton(QStringLiteral("🖨 Imprimir / PDF"), PRIMARIO(), QStringLiteral("white"), this);
  boton_eliminar = crear_boton(QStringLiteral("Eliminar"), PELIGRO, QStringLiteral("white"), this);
  for (QPushButton* b : {boton_nueva, boton_editar, boton_pasar, boton_imprimir, boton_eliminar}) botones->addWidget(b);
  botones->addStretch(1);
  cuerpo->addLayout(botones);
  cuerpo->addSpacing(8);
  modelo = new ModeloTabla(columnas_listas(), {}, {}, {}, this);
  std::tie(tabla, proxy) = armar_tabla(
      modelo, [this] { editar(); }, this);
  cuerpo->addWidget(tabla, 1);
  cuerpo->addSpacing(8);
  auto* pie = new QHBoxLayout;
  pie->addStretch(1);
  boton_cerrar = crear_boton(QStringLiteral("Cerrar"), FONDO_ALT, TEXTO_NEUTRO, this);
  pie->addWidget(boton_cerrar);
  cuerpo->addLayout(pie);

  connect(boton_nueva, &QPushButton::clicked, this, [this] { nueva(); });
  connect(boton_editar, &QPushButton::clicked, this, [this] { editar(); });
  connect(boton_pasar, &QPushButton::clicked, this, [this] { pasar_a_compra(); });
  connect(boton_imprimir, &QPushButton::clicked, this, [this] { imprimir(); });
  connect(boton_eliminar, &QPushButton::clicked, this, [this] { eliminar(); });
  connect(boton_cerrar, &QPushButton::clicked, this, &QDialog::accept);

  setStyleSheet(hoja_de(padre));
  // cargar handles its own read errors, so after a failure the window still opens, with an empty
  // table.
  cargar();
  // En pantallas chicas se encoge.
  resize(1020, 600);
}

// If the read throws, poner is never reached, so the rows shown before stay in place.
void DialogoListasCompra::cargar() {
  try {
    modelo->poner(db_.listar_listas_compra(true));
  } catch (const std::runtime_error& e) {
    showerror(QStringLiteral("No se pudieron leer las listas"), mensaje_de(e), this);
  }
}

// Shows the notice itself, so callers just stop on nullopt. The row is returned as a copy because
// f points into the model, whose rows cargar replaces while a caller may still hold the result.
std::optional<Fila> DialogoListasCompra::elegida() {
  const auto filas = tabla->selectionModel()->selectedRows();
  // An empty selection becomes nullptr because first() must not be called on an empty list.
  const Fila* f = filas.isEmpty() ? nullptr : modelo->fila(proxy->mapToSource(filas.first()).row());
  if (!f) {
    showinfo(QStringLiteral("Aviso"), QStringLiteral("Elige una lista primero."), this);
    return std::nullopt;
  }
  return *f;
}

// Building the editor sits inside the try because its constructor reads the database and may
// throw. The table is reloaded whether the edit was saved, cancelled or failed.
void DialogoListasCompra::abrir_editor(std::optional<std::int64_t> id) {
  try {
    DialogoEditarLista editor(this, db_, id, empleado_getter_);
    ejecutar(editor);
  } catch (const std::runtime_error& e) {
    showerror(QStringLiteral("No se pudo abrir la lista"), mensaje_de(e), this);
  }
  cargar();
}

void DialogoListasCompra::nueva() { abrir_editor(std::nullopt); }

void DialogoListasCompra::editar() {
  if (const auto f = elegida()) abrir_editor(f->entero(QStringLiteral("id")));
}

// The table is reloaded even after a failed deletion, so it shows what the database still holds.
void DialogoListasCompra::eliminar() {
  const auto f = elegida();
  if (!f) return;
  if (!askyesno(QStringLiteral("Eliminar lista"),
                QStringLiteral("¿Eliminar la lista '%1'?\nEsto no se puede deshacer.")
                    .arg(f->texto(QStringLiteral("nombre"))),
                this))
    return;
  try {
    db_.eliminar_lista_compra(f->entero(QStringLiteral("id")), empleado_getter_ ? empleado_getter_() : std::nullopt);
  } catch (const std::runtime_error& e) {
    showerror(QStringLiteral("No se pudo eliminar la lista"), mensaje_de(e), this);
  }
  cargar();
}

// Reads the list again by id, because the row in this table is a summary without the product
// lines. mostrar_reporte is reached only once the document has been built.
void DialogoListasCompra::imprimir() {
  const auto f = elegida();
  if (!f) return;
  std::shared_ptr<DocumentoReporte> imagen;
  try {
    const ListaCompraConDetalle l = db_.obtener_lista_compra(f->entero(QStringLiteral("id")));
    // The list may have been deleted since the table was loaded; reloading then removes its row
    // from view.
    if (!l.lista) {
      showerror(QStringLiteral("No se pudo imprimir la lista"), QStringLiteral("Esa lista ya no existe."), this);
      cargar();
      return;
    }
    imagen = generar_lista_compra_imagen(nombre_negocio(db_), *l.lista, l.renglones,
                                         OpcionesReporte{.logo_path = logo_del_reporte(db_)});
  } catch (const std::runtime_error& e) {
    showerror(QStringLiteral("No se pudo imprimir la lista"), mensaje_de(e), this);
    return;
  }
  mostrar_reporte(this, db_, imagen, QStringLiteral("lista_compra_%1.pdf").arg(sello_de_tiempo()));
}

// Hands a list to the purchase cart after at most two questions. Without a callback there is
// nowhere to send it, so it returns at once. The saved list is not modified here.
void DialogoListasCompra::pasar_a_compra() {
  if (!on_pasar_a_compra_) return;
  const auto f = elegida();
  if (!f) return;
  ListaCompraConDetalle l;
  try {
    l = db_.obtener_lista_compra(f->entero(QStringLiteral("id")));
  } catch (const std::runtime_error& e) {
    showerror(QStringLiteral("No se pudo leer la lista"), mensaje_de(e), this);
    return;
  }
  if (!l.lista) {
    showerror(QStringLiteral("No se pudo leer la lista"), QStringLiteral("Esa lista ya no existe."), this);
    cargar();
    return;
  }
  // Converted just to count the lines without a cost; the callback receives the original rows.
  // With costs of 12.50, none and 0.00 the count is 2.
  std::vector<RenglonListaCompra> renglones;
  for (const Fila& d : l.renglones) renglones.push_back(renglon_de_fila(d));
  const auto sin_costo = renglones_sin_costo(renglones).size();
  if (sin_costo > 0 &&
      !askyesno(QStringLiteral("Faltan costos"),
                QStringLiteral("%1 producto(s) de la lista no traen costo. Van a entrar en $0.00 y hay que corregirlos "
                               "antes de registrar la compra.\n\n¿Pasarla de todos modos?")
                    .arg(sin_costo),
                this))
    return;
  // Asked only when there are cart lines to lose. The callback is consulted now, not when the
  // dialog opened, so the answer reflects the current cart.
  if (carrito_con_renglones_ && carrito_con_renglones_() &&
      !askyesno(QStringLiteral("Reemplazar la compra"),
                QStringLiteral("La compra actual ya tiene productos y la lista los va a reemplazar.\n\n¿Pasarla de "
                               "todos modos?"),
                this))
    return;
  // Nothing has touched the cart until this call, so a No to either question leaves it intact. The
  // cart is replaced while the dialog is still open, and accept then returns control to the page.
  on_pasar_a_compra_(*l.lista, l.renglones);
  showinfo(QStringLiteral("Lista cargada"),
           QStringLiteral("La lista quedó en el carrito de Compras. Revisa las cantidades y los costos, y ahí mismo "
                          "registra la compra cuando estés listo."),
           this);
  accept();
}

}  // namespace bruvela
