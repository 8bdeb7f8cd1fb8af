/*
 * Draws the clients page, with the form that adds or edits a client and the dialog listing that
 * client's purchases. The page asks for rows one page at a time with an order written in SQL, and
 * its footer shows either the stored count or the selected client's discount. The form reads its
 * widgets into a DatosCliente twice, once when built and again on saving; when editing, just the
 * differences go to the database. A new client is sent whole. Building order matters in both: form
 * widgets are filled before that first reading, and the page's selection state is set after
 * construir().
 */
#include "qt_ui/personas/clientes_qt.h"

#include <algorithm>

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "nucleo/catalogos_sat.h"
#include "nucleo/database.h"
#include "nucleo/errores.h"
#include "nucleo/lista_paginada.h"
#include "nucleo/metodos_pago.h"
#include "nucleo/numeros.h"
#include "nucleo/utilidades.h"
#include "qt_ui/kit/campos_qt.h"
#include "qt_ui/kit/dialogos_qt.h"
#include "qt_ui/kit/estilos_qt.h"
#include "qt_ui/kit/iconos_qt.h"
#include "qt_ui/kit/registro_paginas_qt.h"

namespace bruvela {

namespace {

const QString RAYA = QStringLiteral("—");

// A missing discount counts as 0, so the form, the table and the footer treat null and zero alike.
double descuento_de(const Fila& f) { return f.real_opt(QStringLiteral("descuento")).value_or(0); }

// Un campo de texto bajo su leyenda.
QLineEdit* campo_con_leyenda(QGridLayout* rejilla, int renglon, int columna, const QString& leyenda, int maximo,
                             const QString& valor, QWidget* padre) {
  // The label and the field take `padre` as parent; the box only places them in the grid cell.
  auto* caja = new QVBoxLayout;
  caja->setSpacing(4);
  caja->addWidget(crear_etiqueta(leyenda, "etiqueta", padre));
  auto* campo = new QLineEdit(valor, padre);
  // Zero means no limit. With a limit, longer stored text is cut on display: a phone of 12
  // characters shows its first 10. The form's first reading sees the same cut text, so saving
  // without touching the field doesn't overwrite the stored one.
  if (maximo > 0) campo->setMaxLength(maximo);
  campo->setCursorPosition(0);  // un texto largo se lee desde el principio
  caja->addWidget(campo);
  rejilla->addLayout(caja, renglon, columna);
  return campo;
}

// La entrada vacía y luego "clave - nombre" de cada fila; queda elegida la de `clave`, o la vacía.
QComboBox* lista_sat(const std::vector<ClaveSat>& tabla, const QString& clave, QWidget* padre) {
  auto* c = new QComboBox(padre);
  c->addItem(QString(), QString());
  for (const ClaveSat& e : tabla) c->addItem(texto_clave_sat(e), e.clave);
  // findData gives -1 for a key that isn't in the table, and that falls back to row 0, the empty
  // entry. An empty key skips the search and ends there too.
  const int i = clave.isEmpty() ? -1 : c->findData(clave);
  c->setCurrentIndex(i < 0 ? 0 : i);
  // Los nombres largos del SAT no ensanchan el formulario: se leen enteros en la lista desplegada.
  c->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  c->setMinimumContentsLength(16);
  auto poner_ayuda = [c] { c->setToolTip(c->currentText()); };
  QObject::connect(c, &QComboBox::currentIndexChanged, c, poner_ayuda);
  // The first selection was made before the signal was connected, so the tooltip has to be set
  // once by hand.
  poner_ayuda();
  return c;
}

// La lista desplegada, en cambio, sí se abre a lo ancho del nombre más largo (medido ya con la hoja puesta).
void abrir_a_lo_ancho(QComboBox* c) {
  // Combo and list can have different fonts under the style sheet. Both are polished first, so
  // that their metrics are the final ones, and the wider measure of each text counts.
  c->ensurePolished();
  c->view()->ensurePolished();
  int ancho = 0;
  for (int i = 0; i < c->count(); ++i)
    ancho = std::max({ancho, c->fontMetrics().horizontalAdvance(c->itemText(i)),
                      c->view()->fontMetrics().horizontalAdvance(c->itemText(i))});
  c->view()->setMinimumWidth(ancho + 48);
}

}  // namespace

// ----- Formulario -----

FormularioCliente::FormularioCliente(QWidget* padre, Database& db, std::optional<Fila> cliente)
    : QDialog(padre), db_(db), cliente_(std::move(cliente)) {
  const QString titulo = cliente_ ? QStringLiteral("Editar cliente") : QStringLiteral("Agregar cliente");
  setWindowTitle(titulo);
  poner_icono_ventana(this, QStringLiteral("👤"));
  setMinimumWidth(720);
  setModal(true);

  // Gives an empty string for a new client and also for a null column, so the fields need no
  // separate cases.
  auto valor = [this](const char* c) {
    return cliente_ ? cliente_->texto_opt(QString::fromLatin1(c)).value_or(QString()) : QString();
  };

  auto* raiz = new QVBoxLayout(this);
  raiz->setContentsMargins(0, 0, 0, 0);
  raiz->setSpacing(0);
  raiz->addWidget(crear_encabezado(QStringLiteral("👤"), titulo, this));
  auto* cuerpo = new QVBoxLayout;
  cuerpo->setContentsMargins(28, 20, 28, 24);
  cuerpo->setSpacing(8);
  raiz->addLayout(cuerpo);

  auto* rejilla = new QGridLayout;
  rejilla->setHorizontalSpacing(16);
  rejilla->setVerticalSpacing(10);
  rejilla->setColumnStretch(0, 1);
  rejilla->setColumnStretch(1, 1);
  nombre = campo_con_leyenda(rejilla, 0, 0, QStringLiteral("Nombre *"), 0, valor("nombre"), this);
  telefono = campo_con_leyenda(rejilla, 0, 1, QStringLiteral("Teléfono (10 dígitos)"), 10, valor("telefono"), this);
  correo = campo_con_leyenda(rejilla, 1, 0, QStringLiteral("Correo"), 0, valor("correo"), this);
  direccion = campo_con_leyenda(rejilla, 1, 1, QStringLiteral("Dirección"), 0, valor("direccion"), this);
  rfc = campo_con_leyenda(rejilla, 2, 0, QStringLiteral("RFC (para facturar)"), 13, valor("rfc"), this);
  codigo_postal_fiscal = campo_con_leyenda(rejilla, 2, 1, QStringLiteral("Código postal fiscal (para facturar)"), 5,
                                           valor("codigo_postal_fiscal"), this);
  // Las dos listas del SAT van en la misma rejilla, para que sus columnas coincidan con las de arriba.
  regimen_fiscal = lista_sat(REGIMENES_FISCALES(), valor("regimen_fiscal"), this);
  uso_cfdi = lista_sat(USOS_CFDI(), valor("uso_cfdi"), this);
  auto lista_con_leyenda = [&](int columna, const QString& leyenda, QComboBox* lista) {
    auto* caja = new QVBoxLayout;
    caja->setSpacing(4);
    caja->addSpacing(10);
    caja->addWidget(crear_etiqueta(leyenda, "etiqueta", this));
    caja->addWidget(lista);
    rejilla->addLayout(caja, 3, columna);
  };
  lista_con_leyenda(0, QStringLiteral("Régimen fiscal (para facturar)"), regimen_fiscal);
  lista_con_leyenda(1, QStringLiteral("Uso de CFDI (para facturar)"), uso_cfdi);
  cuerpo->addLayout(rejilla);

  cuerpo->addSpacing(10);
  cuerpo->addWidget(crear_etiqueta(QStringLiteral("Descuento en cada venta"), "etiqueta", this));
  descuento = new QDoubleSpinBox(this);
  // Range and decimals go before the value. A spin box starts with a maximum of 99.99, so a
  // discount of 100 set earlier would be clamped to it.
  descuento->setRange(0, 100);
  descuento->setDecimals(2);
  descuento->setSuffix(QStringLiteral(" %"));
  descuento->setValue(cliente_ ? descuento_de(*cliente_) : 0);
  descuento->setMaximumWidth(200);
  cuerpo->addWidget(descuento);

  con_tarjeta = new QCheckBox(QStringLiteral("¿Cuenta con tarjeta de cliente?"), this);
  con_tarjeta->setChecked(cliente_ && cliente_->entero_opt(QStringLiteral("tiene_tarjeta")).value_or(0) != 0);
  cuerpo->addWidget(con_tarjeta);
  numero_tarjeta = new QLineEdit(valor("numero_tarjeta"), this);
  numero_tarjeta->setPlaceholderText(QStringLiteral("Pasa la tarjeta por el lector"));
  cuerpo->addWidget(numero_tarjeta);

  const double limite = cliente_ ? cliente_->real_opt(QStringLiteral("limite_credito")).value_or(0) : 0;
  con_limite = new QCheckBox(QStringLiteral("¿Tiene límite de crédito?"), this);
  // A limit of 0 stands for having none: the box starts unticked for 0 or null and ticked for 500.
  con_limite->setChecked(limite != 0);
  cuerpo->addWidget(con_limite);
  limite_credito = campo_dinero(this);
  limite_credito->setValue(limite);
  limite_credito->setMaximumWidth(240);
  cuerpo->addWidget(limite_credito);

  cuerpo->addSpacing(18);
  auto* botones = new QHBoxLayout;
  botones->addStretch(1);
  QPushButton* guardar_b = crear_boton(QStringLiteral("Guardar"), EXITO, QStringLiteral("white"), this);
  QPushButton* cancelar_b = crear_boton(QStringLiteral("Cancelar"), FONDO_ALT, TEXTO_NEUTRO, this);
  botones->addWidget(guardar_b);
  botones->addWidget(cancelar_b);
  cuerpo->addLayout(botones);

  connect(guardar_b, &QPushButton::clicked, this, [this] { guardar(); });
  connect(cancelar_b, &QPushButton::clicked, this, &QDialog::reject);
  // Connected after both boxes got their initial state, so these signals don't cover it; the
  // fields' first visibility is set at the end of the constructor.
  connect(con_tarjeta, &QCheckBox::toggled, numero_tarjeta, &QWidget::setVisible);
  connect(con_limite, &QCheckBox::toggled, limite_credito, &QWidget::setVisible);

  // The starting point for guardar() is taken through leer(), not from the row, so that trimming,
  // upper case, cut text and rounding apply equally to both sides. A stored name " Ana " reads as
  // "Ana" now and on saving, and isn't taken for a change.
  inicial_ = leer();
  // Una clave del SAT que no está en la tabla se muestra vacía, y al guardar se quita.
  inicial_.regimen_fiscal = valor("regimen_fiscal");
  inicial_.uso_cfdi = valor("uso_cfdi");

  // The style sheet must be set before the lists are measured, or their width would be computed
  // with another font.
  setStyleSheet(hoja_de(padre));
  abrir_a_lo_ancho(regimen_fiscal);
  abrir_a_lo_ancho(uso_cfdi);
  numero_tarjeta->setVisible(con_tarjeta->isChecked());
  limite_credito->setVisible(con_limite->isChecked());
  nombre->setFocus();
}

// Fills the optional fields too, with an empty string when there is no text, and guardar() relies
// on that to dereference them without checking.
DatosCliente FormularioCliente::leer() const {
  DatosCliente d;
  d.nombre = nombre->text().trimmed();
  d.telefono = telefono->text().trimmed();
  d.correo = correo->text().trimmed();
  d.direccion = direccion->text().trimmed();
  d.descuento = descuento->value();
  d.tiene_tarjeta = con_tarjeta->isChecked();
  // El número se manda aunque la casilla no esté marcada: queda guardado para después.
  d.numero_tarjeta = numero_tarjeta->text().trimmed();
  d.rfc = rfc->text().trimmed().toUpper();
  d.uso_cfdi = uso_cfdi->currentData().toString();
  d.regimen_fiscal = regimen_fiscal->currentData().toString();
  d.codigo_postal_fiscal = codigo_postal_fiscal->text().trimmed();
  // Unticking the box sends 0 even though the hidden field keeps its amount: a client with 500 who
  // is unticked goes to 0, and ticking again before saving brings the 500 back.
  d.limite_credito = con_limite->isChecked() ? limite_credito->value() : 0;
  return d;
}

// Checks, writes, and closes only after the write has succeeded. Each failure shows its message
// and returns with the form still open and the typed data intact.
void FormularioCliente::guardar() {
  const DatosCliente d = leer();
  if (d.nombre.isEmpty()) {
    showerror(QStringLiteral("Falta un dato"), QStringLiteral("El nombre del cliente es obligatorio."), this);
    return;
  }
  // The number is required just while the box is ticked; unticked, an empty one is accepted.
  if (d.tiene_tarjeta && d.numero_tarjeta->isEmpty()) {
    showerror(QStringLiteral("Falta un dato"), QStringLiteral("Debes leer la tarjeta del cliente."), this);
    return;
  }
  // leer() returns 0 both for an unticked box and for a ticked one without an amount, so the box
  // itself is consulted. Otherwise a ticked box with 0 would be saved as having no limit.
  if (con_limite->isChecked() && d.limite_credito == 0) {
    showerror(QStringLiteral("Falta un dato"), QStringLiteral("Ingresa el límite de crédito."), this);
    return;
  }
  try {
    if (cliente_) {
      const DatosCliente& a = inicial_;
      CambiosCliente c;
      // A field is assigned in `c` only if it differs from the first reading. Changing just the
      // phone leaves the other fields of `c` unassigned, and with no changes at all `c` goes out
      // empty. Decimals can be compared exactly because both values come from the same spin box.
      auto si_cambio = [](const auto& nuevo, const auto& viejo, auto& destino) {
        if (nuevo != viejo) destino = nuevo;
      };
      si_cambio(d.nombre, a.nombre, c.nombre);
      si_cambio(d.telefono, a.telefono, c.telefono);
      si_cambio(*d.correo, *a.correo, c.correo);
      si_cambio(*d.direccion, *a.direccion, c.direccion);
      si_cambio(d.descuento, a.descuento, c.descuento);
      si_cambio(d.tiene_tarjeta, a.tiene_tarjeta, c.tiene_tarjeta);
      si_cambio(*d.numero_tarjeta, *a.numero_tarjeta, c.numero_tarjeta);
      si_cambio(d.rfc, a.rfc, c.rfc);
      si_cambio(d.uso_cfdi, a.uso_cfdi, c.uso_cfdi);
      si_cambio(d.regimen_fiscal, a.regimen_fiscal, c.regimen_fiscal);
      si_cambio(d.codigo_postal_fiscal, a.codigo_postal_fiscal, c.codigo_postal_fiscal);
      si_cambio(d.limite_credito, a.limite_credito, c.limite_credito);
      db_.editar_cliente_cambios(cliente_->entero("id"), c);
    } else {
      db_.agregar_cliente(d);
    }
  } catch (const ErrorValidacion& e) {
    showerror(QStringLiteral("Error de validación"), e.mensaje(), this);
    return;
  } catch (const std::runtime_error& e) {
    showerror(QStringLiteral("No se pudo guardar"), mensaje_de(e), this);
    return;
  }
  // Set after the database call returned without throwing, so it stays unset on cancel or failure.
  guardado = true;
  accept();
}

// ----- Historial de compras -----

DialogoHistorialCompras::DialogoHistorialCompras(QWidget* padre, Database& db, const Fila& cliente)
    : DialogoHistorialPersona(padre, cliente, 640) {
  HistorialCliente h;
  try {
    h = db.historial_compras_cliente(cliente.entero("id"));
  } catch (const std::runtime_error& e) {
    // Se abre igual, vacío: solo lee y no hay nada que perder.
    anotar_falla(QStringLiteral("historial de compras"), e);
    h = HistorialCliente{};
  }
  // Total is ordered by its number, not by its text, where "100" would come before "9". The
  // payment method is ordered by the stored key, not by the label shown, and a missing one as an
  // empty string.
  std::vector<Columna> columnas{
      Columna{.etiqueta = QStringLiteral("Fecha"),
              .dibujar = [](const Fila& f) { return f.texto("fecha"); },
              .ancho = 200,
              .centrada = true},
      Columna{.etiqueta = QStringLiteral("Total"),
              .dibujar = [](const Fila& f) { return formato_moneda(f.real("total")); },
              .ancho = 150,
              .ordenar = [](const Fila& f) { return ClaveOrden(f.real("total")); },
              .centrada = true},
      Columna{
          .etiqueta = QStringLiteral("Método de pago"),
          .dibujar =
              [](const Fila& f) {
                const QString m = f.texto_opt(QStringLiteral("metodo_pago")).value_or(QString());
                return m.isEmpty() ? RAYA : etiqueta_metodo_pago(m);
              },
          .ancho = 200,
          .ordenar =
              [](const Fila& f) { return ClaveOrden(f.texto_opt(QStringLiteral("metodo_pago")).value_or(QString())); },
          .centrada = true},
  };
  // Only the sales are moved out of `h`; the count and the sum are still read from it in the same
  // call.
  armar(QStringLiteral("%1 compras registradas · $%2 gastados en total")
            .arg(h.num_compras)
            .arg(formato_miles(h.total_gastado)),
        std::move(columnas), std::move(h.ventas),
        QStringLiteral("Este cliente no tiene compras asociadas todavía. Solo se vinculan las "
                       "ventas hechas eligiéndolo por su nombre al momento de cobrar."));
}

// ----- Página -----

TabClientes::TabClientes(Database& db, ObtenerEmpleado empleado_getter, bool oscuro, bool puede_eliminar,
                         QWidget* parent)
    : PantallaPaginada(db, std::move(empleado_getter), oscuro, parent),
      AccionesPersonas(QStringLiteral("+ Agregar cliente"), puede_eliminar, {}) {
  // construir() runs here, once both bases are constructed: a virtual call made from a base
  // constructor wouldn't reach this class's methods. The selection state comes next because it
  // writes to the footer and the buttons.
  construir();
  al_cambiar_seleccion();
}

QString TabClientes::titulo() const { return QStringLiteral("👥  Clientes"); }
QString TabClientes::ayuda_busqueda() const { return QStringLiteral("(nombre, teléfono, correo…)"); }

// Each column carries how it is drawn and the SQL expression it is ordered by. They must agree:
// COALESCE gives null the same place as an empty text or a zero, which the table also shows alike,
// and the card expression reduces any non-zero value to 1, just as the cell shows "Sí".
std::vector<ColumnaPaginada> TabClientes::columnas() {
  return {
      {Columna{.etiqueta = QStringLiteral("Nombre"),
               .dibujar = [](const Fila& f) { return f.texto("nombre"); },
               .ancho = 260},
       "nombre COLLATE NOCASE"},
      {Columna{.etiqueta = QStringLiteral("Teléfono"),
               .dibujar = [](const Fila& f) { return texto_o_raya(f, "telefono"); },
               .ancho = 150,
               .centrada = true},
       "COALESCE(telefono, '')"},
      {Columna{.etiqueta = QStringLiteral("Correo"),
               .dibujar = [](const Fila& f) { return texto_o_raya(f, "correo"); },
               .ancho = 240},
       "lower(COALESCE(correo, ''))"},
      {Columna{.etiqueta = QStringLiteral("Dirección"),
               .dibujar = [](const Fila& f) { return texto_o_raya(f, "direccion"); },
               .ancho = 260},
       "lower(COALESCE(direccion, ''))"},
      {Columna{.etiqueta = QStringLiteral("Descuento"),
               .dibujar =
                   [](const Fila& f) {
                     const double d = descuento_de(f);
                     return d != 0 ? formato_descuento(d) : RAYA;
                   },
               .ancho = 120,
               .centrada = true},
       "COALESCE(descuento, 0)"},
      {Columna{.etiqueta = QStringLiteral("Tarjeta"),
               .dibujar =
                   [](const Fila& f) {
                     return f.entero_opt(QStringLiteral("tiene_tarjeta")).value_or(0) != 0 ? QStringLiteral("Sí")
                                                                                           : RAYA;
                   },
               .ancho = 100,
               .centrada = true},
       "(COALESCE(tiene_tarjeta, 0) <> 0)"},
  };
}

// The same expression as the Nombre column; change both together.
OrdenPagina TabClientes::orden_por_omision() const { return {"nombre COLLATE NOCASE", false}; }

// Uses the same list definition as the count in texto_pie(), so that rows and total answer to one
// search.
std::vector<Fila> TabClientes::leer(const QString& busqueda, const OrdenPagina& orden,
                                    const std::optional<CursorPagina>& despues_de, int cuantas) {
  return leer_pagina(db.conn(), LISTA_CLIENTES(), busqueda, orden, despues_de, cuantas);
}

// AccionesPersonas decides which buttons there are, and the page lends it its own boton() to
// create them.
void TabClientes::poner_botones(QHBoxLayout* b) {
  poner_botones_personas(b, [this](const QString& t, const QString& f, const QString& c, std::function<void()> al) {
    return boton(t, f, c, std::move(al));
  });
}

// Stores the count that pie_actual() reuses on each selection change without querying again. If
// the query fails, it falls back to the rows already loaded, which may be fewer: with 50 loaded
// out of 300 it says 50.
QString TabClientes::texto_pie(const QString& busqueda) {
  try {
    clientes_ = leer_totales(db.conn(), LISTA_CLIENTES(), busqueda).entero(QStringLiteral("n"));
  } catch (const std::runtime_error& e) {
    anotar_falla(QStringLiteral("clientes"), e);
    clientes_ = static_cast<long long>(modelo->filas().size());
  }
  return pie_actual();
}

QString TabClientes::pie_actual() const {
  const auto f = fila_elegida();
  if (!f) return QStringLiteral("%1 cliente(s). Doble clic para editar.").arg(clientes_);
  const double d = descuento_de(*f);
  // Both values go in a single arg() call, which replaces them in one pass; a name containing "%2"
  // isn't taken for a placeholder.
  if (d != 0)
    return QStringLiteral("%1  |  descuento de %2 en cada venta").arg(f->texto("nombre"), formato_descuento(d));
  return QStringLiteral("%1  |  sin descuento").arg(f->texto("nombre"));
}

// After reloading, the selected row may be gone or hold other data, so buttons and footer are
// worked out again.
void TabClientes::refrescar() {
  PantallaPaginada::refrescar();
  al_cambiar_seleccion();
}

void TabClientes::al_cambiar_seleccion() {
  habilitar_botones(fila_elegida().has_value());
  pie->setText(pie_actual());
}

// Clears the selection but leaves the view's current index where it was.
void TabClientes::olvidar_eleccion() { tabla->selectionModel()->clearSelection(); }

// Without a row the form adds a client; with one it edits it. True means the data was written,
// since the form accepts only after saving.
bool TabClientes::abrir_formulario(const std::optional<Fila>& fila) {
  FormularioCliente f(this, db, fila);
  return ejecutar(f) == QDialog::Accepted;
}

void TabClientes::abrir_historial(const Fila& fila) {
  DialogoHistorialCompras d(this, db, fila);
  ejecutar(d);
}

void TabClientes::eliminar_en_almacen(std::int64_t id) {
  // Calling an empty std::function would throw, so without a getter the deletion goes with no
  // employee.
  db.eliminar_cliente(id, empleado_getter ? empleado_getter() : std::nullopt);
}

namespace {

// Registers the page when this object is constructed, during static initialization; nothing else
// here refers to it by name.
const RegistroDePagina registro{{
    .ident = QStringLiteral("clientes"),
    .etiqueta = QStringLiteral("👥 Clientes"),
    .grupo = QStringLiteral("personas"),
    .orden = 10,
    .permiso = std::nullopt,
    .ayuda = QStringLiteral("Quién compra. Guarda su descuento, su saldo pendiente y todo lo que se le ha vendido."),
    .fabrica = [](const ContextoPagina& ctx) -> QWidget* {
      // The page itself asks for no permission; the one for deleting is looked up when the page is
      // created and stays as it was then.
      return new TabClientes(ctx.db, ctx.empleado_opcional(), ctx.oscuro,
                             ctx.puede(QStringLiteral("eliminar_clientes")));
    },
}};

}  // namespace

}  // namespace bruvela
