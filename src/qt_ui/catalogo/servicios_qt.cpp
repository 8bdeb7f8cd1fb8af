/*
 * Shows the list of services with its add, edit and delete actions, and the dialog that creates or
 * changes one. A list action opens the dialog or deletes through the database; once the change is
 * stored, tras_cambio reloads the list and calls the optional callback. The dialog writes to the
 * database itself, so its caller only looks at the Accepted result. Table cells and sort keys are
 * computed from each Fila by small functions, and the margin shares one calculation for both.
 * Errors from the database are caught inside the click handlers and shown, which leaves the dialog
 * or the list open.
 */
#include "qt_ui/catalogo/servicios_qt.h"

#include <algorithm>
#include <stdexcept>

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include "nucleo/database.h"
#include "nucleo/numeros.h"
#include "qt_ui/kit/campos_qt.h"
#include "qt_ui/kit/dialogos_qt.h"
#include "qt_ui/kit/estilos_qt.h"
#include "qt_ui/kit/iconos_qt.h"
#include "qt_ui/kit/registro_paginas_qt.h"

namespace bruvela {

// Each pair is (stored value, visible text): the combo keeps the first as item data and shows the
// second. The table is a local static, built on the first call, so the returned reference stays
// valid and does not depend on the initialization order of other files.
const std::vector<std::pair<QString, QString>>& UNIDADES_VISIBLES() {
  static const std::vector<std::pair<QString, QString>> u{
      {QStringLiteral("kilo"), QStringLiteral("Kilo — se pesa la ropa")},
      {QStringLiteral("pieza"), QStringLiteral("Pieza — se cuentan las prendas")},
  };
  return u;
}

// The extern declaration in the header is what makes this constant visible to other files; a const
// at namespace scope would otherwise be private to this one.
const QString EJEMPLOS =
    QStringLiteral("Ej: Lavado en seco, Planchado por prenda, Edredón matrimonial, Lavado de tenis, Servicio express…");

namespace {

const QString AYUDA_BASE = QStringLiteral(
    "Es el servicio principal: sale primero en la lista, así que es el que queda elegido al abrir la venta. Se "
    "puede cambiar todo, igual que cualquier otro.");
// The list treats the same zero differently from the report this text mentions: margen_de shows a
// dash instead of 100%.
const QString AYUDA_COSTO = QStringLiteral(
    "Lo que te cuesta a ti darlo: jabón, agua, gas, o lo que le pagas a quien lo subcontratas. Si lo dejas en "
    "cero, el reporte de ganancias dirá que este servicio deja el 100%.");

bool es_cero(double monto) { return montos_iguales(monto, 0.0); }

// La proporción del margen, o nada cuando falta el precio o el costo estimado.
std::optional<double> proporcion_margen(const Fila& s) {
  // The selling price is stored under "costo"; what the service costs to provide is under
  // "costo_estimado".
  const double costo = s.real(QStringLiteral("costo"));
  const double estimado = s.real(QStringLiteral("costo_estimado"));
  // A zero price would be a division by zero, and a zero estimate counts as not filled in. Both
  // give nothing rather than a margin of 0% or 100%.
  if (es_cero(costo) || es_cero(estimado)) return std::nullopt;
  // Relative to the price: price 100 and cost 75 give 0.25; price 100 and cost 120 give -0.2, a
  // loss.
  return (costo - estimado) / costo;
}

// Wrapped text makes the label's height depend on its width, which is why aplicar_unidad asks the
// layout for its height at a given width.
QLabel* ayuda(const QString& texto, QWidget* padre) {
  QLabel* a = crear_etiqueta(texto, "ayuda", padre);
  a->setWordWrap(true);
  return a;
}

}  // namespace

// Rounds only for display: 0.25 becomes "25%". The column sorts by the unrounded proportion.
QString margen_de(const Fila& servicio) {
  const auto p = proporcion_margen(servicio);
  if (!p) return QStringLiteral("—");
  return formato_fijo(*p * 100.0, 0) + QStringLiteral("%");
}

QString minimo_de(const Fila& servicio) {
  const double m = servicio.real(QStringLiteral("minimo_kg"));
  // The unit is checked as well as the number, so a minimum left in a row charged by piece is not
  // shown.
  if (servicio.texto(QStringLiteral("unidad")) != QLatin1String("kilo") || m == 0.0) return QStringLiteral("—");
  return formato_general(m) + QStringLiteral(" kg");
}

// ----- FormularioServicio -----

FormularioServicio::FormularioServicio(QWidget* padre, Database& db, std::optional<Fila> servicio)
    : QDialog(padre), db_(db), servicio_(std::move(servicio)) {
  const QString t = servicio_ ? QStringLiteral("Editar servicio") : QStringLiteral("Agregar servicio");
  setWindowTitle(t);
  poner_icono_ventana(this, QStringLiteral("✨"));
  setMinimumWidth(480);

  auto* raiz = new QVBoxLayout(this);
  raiz->setContentsMargins(0, 0, 0, 0);
  raiz->setSpacing(0);
  raiz->addWidget(crear_encabezado(QStringLiteral("✨"), t, this));
  auto* cuerpo = new QVBoxLayout;
  cuerpo->setContentsMargins(28, 20, 28, 24);
  cuerpo->setSpacing(6);
  raiz->addLayout(cuerpo);

  // The permanent mark only changes the help under the name here; every field stays editable.
  const bool base = servicio_ && servicio_->bandera(QStringLiteral("permanente"));
  cuerpo->addWidget(crear_etiqueta(QStringLiteral("Nombre del servicio *"), "etiqueta", this));
  nombre = new QLineEdit(servicio_ ? servicio_->texto(QStringLiteral("nombre")) : QString(), this);
  nombre->setObjectName(QStringLiteral("nombre"));
  cuerpo->addWidget(nombre);
  cuerpo->addWidget(ayuda(base ? AYUDA_BASE : EJEMPLOS, this));

  cuerpo->addSpacing(6);
  cuerpo->addWidget(crear_etiqueta(QStringLiteral("Se cobra por *"), "etiqueta", this));
  unidad = new QComboBox(this);
  unidad->setObjectName(QStringLiteral("unidad"));
  for (const auto& [guardada, texto] : UNIDADES_VISIBLES()) unidad->addItem(texto, guardada);
  const QString inicial = servicio_ ? servicio_->texto(QStringLiteral("unidad")) : QStringLiteral("pieza");
  // findData gives -1 for a stored unit that is not in the list, and max turns that into index 0,
  // "kilo". A new service starts at "pieza".
  unidad->setCurrentIndex(std::max(0, unidad->findData(inicial)));
  cuerpo->addWidget(unidad);

  cuerpo->addSpacing(6);
  etiqueta_precio = crear_etiqueta(QString(), "etiqueta", this);
  cuerpo->addWidget(etiqueta_precio);
  precio = campo_dinero(this);
  precio->setObjectName(QStringLiteral("precio"));
  precio->setValue(servicio_ ? servicio_->real(QStringLiteral("costo")) : 0.0);
  cuerpo->addWidget(precio);

  cuerpo->addSpacing(6);
  cuerpo->addWidget(crear_etiqueta(QStringLiteral("Costo estimado"), "etiqueta", this));
  costo_estimado = campo_dinero(this);
  costo_estimado->setObjectName(QStringLiteral("costo_estimado"));
  costo_estimado->setValue(servicio_ ? servicio_->real(QStringLiteral("costo_estimado")) : 0.0);
  cuerpo->addWidget(costo_estimado);
  cuerpo->addWidget(ayuda(AYUDA_COSTO, this));

  bloque_minimo = new QWidget(this);
  auto* bm = new QVBoxLayout(bloque_minimo);
  bm->setContentsMargins(0, 6, 0, 0);
  bm->setSpacing(6);
  bm->addWidget(crear_etiqueta(QStringLiteral("Mínimo de kilos *"), "etiqueta", bloque_minimo));
  minimo = new QDoubleSpinBox(bloque_minimo);
  minimo->setObjectName(QStringLiteral("minimo"));
  minimo->setRange(0.0, 1000.0);
  minimo->setDecimals(2);
  minimo->setSuffix(QStringLiteral(" kg"));
  minimo->setValue(servicio_ ? servicio_->real(QStringLiteral("minimo_kg")) : 0.0);
  bm->addWidget(minimo);
  bm->addWidget(ayuda(QStringLiteral("Menos de esto se cobra como si fuera esto. 0 = sin mínimo."), bloque_minimo));
  cuerpo->addWidget(bloque_minimo);

  cuerpo->addSpacing(18);
  auto* botones = new QHBoxLayout;
  botones->addStretch(1);
  boton_guardar = crear_boton(QStringLiteral("Guardar"), EXITO, QStringLiteral("white"), this);
  boton_cancelar = crear_boton(QStringLiteral("Cancelar"), FONDO_ALT, TEXTO_NEUTRO, this);
  boton_guardar->setDefault(true);
  botones->addWidget(boton_guardar);
  botones->addWidget(boton_cancelar);
  cuerpo->addLayout(botones);

  // Connected after the initial selection, so setting the unit above does not trigger
  // aplicar_unidad before the layout is complete; the explicit call at the end does the first
  // pass.
  connect(unidad, &QComboBox::currentIndexChanged, this, [this] { aplicar_unidad(); });
  connect(boton_guardar, &QPushButton::clicked, this, [this] {
    // guardar deals with validation errors itself. Other runtime errors stop here because an
    // exception must not travel through Qt's event loop; accept() was not reached, so the dialog
    // stays open with what was typed.
    try {
      guardar();
    } catch (const std::runtime_error& e) {
      showerror(QStringLiteral("Error"), QStringLiteral("No se pudo guardar el servicio: %1").arg(mensaje_de(e)), this);
    }
  });
  connect(boton_cancelar, &QPushButton::clicked, this, &QDialog::reject);

  setStyleSheet(hoja_de(padre));
  aplicar_unidad();  // con la hoja puesta: las letras de la hoja deciden el alto de cada renglón
  nombre->setFocus();
}

QString FormularioServicio::unidad_elegida() const {
  const QString u = unidad->currentData().toString();
  return u.isEmpty() ? QStringLiteral("pieza") : u;
}

void FormularioServicio::aplicar_unidad() {
  const bool kilo = unidad_elegida() == QLatin1String("kilo");
  etiqueta_precio->setText(kilo ? QStringLiteral("Precio por kilo *") : QStringLiteral("Costo *"));
  bloque_minimo->setVisible(kilo);
  // El diálogo crece o se encoge con el bloque del mínimo; el ancho se queda y el alto sigue a los
  // renglones que se parten a ese ancho.
  ensurePolished();
  layout()->activate();
  // The minimum width counts too, because before the first show width() may not yet reflect it.
  const int ancho = std::max(width(), minimumWidth());
  resize(ancho, layout()->totalHeightForWidth(ancho));
}

// Checks the name, asks about a loss, then writes. Each early return keeps the dialog open with
// its fields intact, and accept() is reached only after the database call has returned.
void FormularioServicio::guardar() {
  const QString n = nombre->text().trimmed();
  if (n.isEmpty()) {
    showerror(QStringLiteral("Falta un dato"), QStringLiteral("El nombre del servicio es obligatorio."), this);
    return;
  }
  const double p = precio->value();
  const double ce = costo_estimado->value();
  // The second test keeps two amounts that montos_iguales takes as equal from raising the question
  // over a rounding difference. Price 50 and cost 60 ask for confirmation; 50 and 50 do not.
  if (ce > p && !montos_iguales(ce, p)) {
    const QString pregunta = QStringLiteral(
                                 "El costo estimado ($%1) es MAYOR que el precio ($%2).\n\n"
                                 "Este servicio se estaría dando a pérdida. ¿Es correcto?")
                                 .arg(formato_miles(ce), formato_miles(p));
    if (!askyesno(QStringLiteral("Confirmar"), pregunta, this)) return;
  }
  const QString u = unidad_elegida();
  // Lo que quede en el campo escondido no cuenta: por pieza no hay mínimo.
  const double m = u == QLatin1String("kilo") ? minimo->value() : 0.0;
  try {
    // The two calls differ in their arguments: adding takes an extra flag between the price and
    // the unit, editing takes the id first. The rest keeps the same order.
    if (servicio_)
      db_.editar_servicio(servicio_->entero(QStringLiteral("id")), n, p, u, ce, m);
    else
      db_.agregar_servicio(n, p, false, u, ce, m);
  } catch (const ErrorValidacion& e) {
    showerror(QStringLiteral("Error de validación"), e.mensaje(), this);
    return;
  }
  guardado = true;
  accept();
}

// ----- TabServicios -----

TabServicios::TabServicios(Database& db, ObtenerEmpleado empleado_getter, bool oscuro_, std::function<void()> on_cambio,
                           QWidget* parent)
    : PantallaTabla(db, std::move(empleado_getter), oscuro_, parent), on_cambio_(std::move(on_cambio)) {
  // Called from this constructor because overrides such as columnas() and poner_botones() cannot
  // be reached while the base class is still being constructed. It must also come before the next
  // line, which uses the table's selection model.
  construir();
  connect(tabla->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] { actualizar_botones(); });
  actualizar_botones();
}

std::vector<Columna> TabServicios::columnas() {
  // The inner lambdas keep the bare pointer, not a copy of the text, so the field name must
  // outlive the columns. String literals do.
  auto real = [](const char* c) { return [c](const Fila& f) { return ClaveOrden(f.real(QString::fromLatin1(c))); }; };
  auto dinero = [](const char* c) {
    return [c](const Fila& f) { return formato_moneda(f.real(QString::fromLatin1(c))); };
  };
  // Formatted columns sort by the raw number instead of the text, so 100 does not land before 20.
  // In the margin column a row without a margin takes -1, which puts it below services with a gain
  // and below moderate losses such as -0.2.
  return {
      {.etiqueta = QStringLiteral("ID"),
       .dibujar = [](const Fila& f) { return f.texto(QStringLiteral("id")); },
       .ancho = 60,
       .ordenar = [](const Fila& f) { return ClaveOrden(f.entero(QStringLiteral("id"))); },
       .centrada = true},
      {.etiqueta = QStringLiteral("Nombre"),
       .dibujar =
           [](const Fila& f) {
             const QString n = f.texto(QStringLiteral("nombre"));
             // The star is added only to the drawn text; the sort key uses the plain lowercase
             // name, so marked services keep their alphabetical place.
             return f.bandera(QStringLiteral("permanente")) ? QStringLiteral("★ ") + n : n;
           },
       .ancho = 300,
       .ordenar = [](const Fila& f) { return ClaveOrden(f.texto(QStringLiteral("nombre")).toLower()); }},
      {.etiqueta = QStringLiteral("Se cobra por"),
       .dibujar = [](const Fila& f) { return f.texto(QStringLiteral("unidad")); },
       .ancho = 130,
       .centrada = true},
      {.etiqueta = QStringLiteral("Precio"),
       .dibujar = dinero("costo"),
       .ancho = 120,
       .ordenar = real("costo"),
       .centrada = true},
      {.etiqueta = QStringLiteral("Te cuesta"),
       .dibujar = dinero("costo_estimado"),
       .ancho = 120,
       .ordenar = real("costo_estimado"),
       .centrada = true},
      {.etiqueta = QStringLiteral("Margen"),
       .dibujar = margen_de,
       .ancho = 100,
       .ordenar = [](const Fila& f) { return ClaveOrden(proporcion_margen(f).value_or(-1.0)); },
       .centrada = true},
      {.etiqueta = QStringLiteral("Mínimo"),
       .dibujar = minimo_de,
       .ancho = 100,
       .ordenar = real("minimo_kg"),
       .centrada = true},
  };
}

std::vector<Fila> TabServicios::buscar(const QString& texto) { return db.buscar_servicios(texto); }

QString TabServicios::texto_pie(const std::vector<Fila>& filas) {
  return QStringLiteral("%1 servicio(s). Doble clic para editar.").arg(filas.size());
}

void TabServicios::poner_botones(QHBoxLayout* b) {
  boton_agregar =
      boton(QStringLiteral("+ Agregar servicio"), EXITO, QStringLiteral("white"), std::nullopt, [this] { agregar(); });
  boton_editar = boton(QStringLiteral("Editar"), AZUL_SUAVE, PRIMARIO_OSCURO(), std::nullopt, [this] { editar(); });
  boton_eliminar =
      boton(QStringLiteral("Eliminar"), PELIGRO, QStringLiteral("white"), std::nullopt, [this] { eliminar(); });
  b->addWidget(boton_agregar);
  b->addWidget(boton_editar);
  b->addWidget(boton_eliminar);
}

void TabServicios::refrescar() {
  // If the reload resets the model, Qt drops the selection without emitting selectionChanged, so
  // the buttons have to be brought up to date by hand afterwards.
  PantallaTabla::refrescar();
  actualizar_botones();
}

void TabServicios::actualizar_botones() {
  // boton_editar is null until poner_botones runs, and a refresh may come earlier. Checking one
  // button is enough because boton_eliminar is created right after it in the same method.
  if (!boton_editar || !tabla) return;
  const bool hay = tabla->selectionModel() && tabla->selectionModel()->hasSelection();
  boton_editar->setEnabled(hay);
  boton_eliminar->setEnabled(hay);
}

void TabServicios::tras_cambio() {
  // The change is already stored at this point, so a failed reload is only reported and on_cambio_
  // is still called.
  try {
    refrescar();
  } catch (const std::runtime_error& e) {
    showerror(QStringLiteral("Error"), QStringLiteral("No se pudo volver a leer los servicios: %1").arg(mensaje_de(e)),
              this);
  }
  if (on_cambio_) on_cambio_();
}

void TabServicios::agregar() {
  FormularioServicio f(this, db);
  if (ejecutar(f) == QDialog::Accepted) tras_cambio();
}

void TabServicios::editar() {
  // The row is a copy held by value, so the form works on its own data whatever happens to the
  // table meanwhile.
  std::optional<Fila> s = fila_elegida();
  if (!s) return;
  FormularioServicio f(this, db, *s);
  if (ejecutar(f) == QDialog::Accepted) tras_cambio();
}

void TabServicios::eliminar() {
  std::optional<Fila> s = fila_elegida();
  if (!s) return;
  if (!askyesno(QStringLiteral("Confirmar"), QStringLiteral("¿Eliminar '%1'?").arg(s->texto(QStringLiteral("nombre"))),
                this))
    return;
  try {
    db.eliminar_servicio(s->entero(QStringLiteral("id")));
  } catch (const std::runtime_error& e) {
    showerror(QStringLiteral("No se pudo eliminar"), mensaje_de(e), this);
    // Leaves without touching the selection or notifying, since the service is still there.
    return;
  }
  // Drops both the selection and the current index before reloading, so they do not pass to the
  // row that takes the deleted one's place. NoUpdate moves the current index without selecting
  // anything.
  tabla->selectionModel()->clearSelection();
  tabla->selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
  tras_cambio();
}

namespace {

// A namespace-scope object, so it is built during the program's static initialization; the factory
// lambda runs only when it is called with a context.
const RegistroDePagina registro{{
    .ident = QStringLiteral("servicios"),
    .etiqueta = QStringLiteral("✨ Servicios"),
    .grupo = QStringLiteral("cobros"),
    .orden = 20,
    .permiso = std::nullopt,
    .ayuda = QStringLiteral("Lo que se cobra sin ser un producto del inventario: mano de obra, arreglos, extras."),
    .fabrica = [](const ContextoPagina& ctx) -> QWidget* {
      // Neither on_cambio nor a parent is passed: tras_cambio will skip its callback for this
      // page, and whoever calls the factory must take ownership of the widget.
      return new TabServicios(ctx.db, ctx.empleado_opcional(), ctx.oscuro);
    },
    .colores = {},
}};

}  // namespace

}  // namespace bruvela
