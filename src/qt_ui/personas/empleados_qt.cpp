/*
 * Shows the staff list, the form that adds or edits an account and the window that erases
 * deactivated ones, and declares the page's entry in the rail. The list reads its rows through the
 * Database, filters them in memory, and recomputes its footer and button states when the selection
 * or the rows change. Its buttons open the dialogs on that same Database; the list reloads after
 * an accepted form and whenever the inactive window closes. Dialogs work on copies of a Fila, so
 * they keep the values the row had when it was chosen.
 */
#include "qt_ui/personas/empleados_qt.h"

#include "nucleo/utilidades.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "nucleo/database.h"
#include "nucleo/errores.h"
#include "qt_ui/kit/dialogos_qt.h"
#include "qt_ui/kit/estilos_qt.h"
#include "qt_ui/kit/iconos_qt.h"
#include "qt_ui/kit/registro_paginas_qt.h"

namespace bruvela {

namespace {

// An account with no full name shows a dash here. Its sort key is still the empty text, so the
// dash plays no part in the ordering.
QString nombre_o_raya(const Fila& f) {
  const QString n = f.texto(QStringLiteral("nombre_completo"));
  return n.isEmpty() ? QStringLiteral("—") : n;
}

// Sort key that ignores case: "Ana" and "ana" both become "ana" and tie. The column name is
// widened with fromLatin1, so it has to be plain Latin-1 text.
ClaveOrden en_minusculas(const Fila& f, const char* campo) {
  return ClaveOrden(f.texto(QString::fromLatin1(campo)).toLower());
}

// Un manejador de botón nunca deja escapar una falla al bucle de eventos.
template <typename F>
void protegido(QWidget* w, F&& f) {
  // A std::runtime_error, subclasses included, ends here as a message over `w`, so the dialog
  // stays open with everything already typed.
  try {
    f();
  } catch (const std::runtime_error& e) {
    showerror(QStringLiteral("Error"), mensaje_de(e), w);
  }
}

}  // namespace

// ----- Página -----

TabEmpleados::TabEmpleados(Database& db_, ObtenerEmpleado getter, bool oscuro_, QWidget* parent)
    : PantallaTabla(db_, std::move(getter), oscuro_, parent) {
  // Built from this constructor's body because virtual calls made while a base class is being
  // constructed do not reach the overrides declared here, such as columnas() and poner_botones().
  construir();
  // The connection comes after the table has been built: a Qt view replaces its selection model
  // when it receives a data model, and a connection made to an earlier one would hear nothing.
  connect(tabla->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] { tras_elegir(); });
  // No signal has fired yet, so the initial state is set by hand: with nothing chosen, Editar and
  // Eliminar start disabled.
  tras_elegir();
}

// No value means the row keeps its normal background, which is the case for active accounts. The
// shade for the rest is picked from `oscuro` on each call, so nothing is cached when the theme
// changes.
std::optional<QString> TabEmpleados::fondo_fila(const Fila& f) const {
  if (f.bandera(QStringLiteral("activo"))) return std::nullopt;
  return oscuro ? FONDO_INACTIVO_OSCURO : FONDO_INACTIVO;
}

// Rol and Estado display words but sort by the flag behind them, so rewording a label leaves the
// order alone. The two text columns sort by lowercase keys.
std::vector<Columna> TabEmpleados::columnas() {
  return {
      Columna{.etiqueta = QStringLiteral("Usuario"),
              .dibujar = [](const Fila& f) { return f.texto(QStringLiteral("usuario")); },
              .ancho = 200,
              .ordenar = [](const Fila& f) { return en_minusculas(f, "usuario"); }},
      Columna{.etiqueta = QStringLiteral("Nombre completo"),
              .dibujar = nombre_o_raya,
              .ancho = 320,
              .ordenar = [](const Fila& f) { return en_minusculas(f, "nombre_completo"); }},
      Columna{.etiqueta = QStringLiteral("Rol"),
              .dibujar =
                  [](const Fila& f) {
                    return f.bandera(QStringLiteral("es_admin")) ? QStringLiteral("Administrador")
                                                                 : QStringLiteral("Cajero");
                  },
              .ancho = 180,
              .ordenar = [](const Fila& f) { return ClaveOrden(f.bandera(QStringLiteral("es_admin"))); },
              .centrada = true},
      Columna{.etiqueta = QStringLiteral("Estado"),
              .dibujar =
                  [](const Fila& f) {
                    return f.bandera(QStringLiteral("activo")) ? QStringLiteral("Activo") : QStringLiteral("Inactivo");
                  },
              .ancho = 140,
              .ordenar = [](const Fila& f) { return ClaveOrden(f.bandera(QStringLiteral("activo"))); },
              .centrada = true},
  };
}

// Filters in memory over the full list, active and inactive alike. Query and fields go through the
// same folding before they are compared, so both sides must keep using plegar_busqueda. A query of
// only blanks trims to empty and matches everyone; " ana " looks for "ana" anywhere in the user
// name or the full name.
std::vector<Fila> TabEmpleados::buscar(const QString& texto) {
  const QString t = plegar_busqueda(texto.trimmed());
  std::vector<Fila> r;
  for (Fila& f : db.listar_empleados())
    if (t.isEmpty() || plegar_busqueda(f.texto(QStringLiteral("usuario"))).contains(t) ||
        plegar_busqueda(f.texto(QStringLiteral("nombre_completo"))).contains(t))
      r.push_back(std::move(f));
  return r;
}

// Counts only the rows it is given, so during a search the footer describes the matches and not
// the whole staff. With 5 rows of which 3 are active it reads "3 con acceso, 2 dados de baja."
QString TabEmpleados::texto_pie(const std::vector<Fila>& filas) {
  int activos = 0;
  for (const Fila& f : filas) activos += f.bandera(QStringLiteral("activo")) ? 1 : 0;
  return QStringLiteral("%1 con acceso, %2 dados de baja.").arg(activos).arg(int(filas.size()) - activos);
}

void TabEmpleados::poner_botones(QHBoxLayout* b) {
  agregar_ =
      boton(QStringLiteral("+ Agregar empleado"), EXITO, QStringLiteral("white"), std::nullopt, [this] { agregar(); });
  editar_ = boton(QStringLiteral("Editar"), AZUL_SUAVE, PRIMARIO_OSCURO(), std::nullopt, [this] { editar(); });
  eliminar_ = boton(QStringLiteral("Eliminar"), PELIGRO, QStringLiteral("white"), std::nullopt, [this] { eliminar(); });
  inactivos_ =
      boton(QStringLiteral("🗑 Inactivos"), FONDO_ALT, TEXTO_NEUTRO, std::nullopt, [this] { ver_inactivos(); });
  for (QPushButton* x : {agregar_, editar_, eliminar_, inactivos_}) b->addWidget(x);
}

// The selection state is recomputed by hand after the reload because Qt drops a selection without
// emitting selectionChanged when a model is reset; the connection alone could leave the buttons
// enabled with no row chosen.
void TabEmpleados::refrescar() {
  PantallaTabla::refrescar();
  tras_elegir();
}

// Single place where buttons and footer are brought in line with the selection. The button
// pointers start out null, hence the tests. Agregar and Inactivos need no chosen row and are left
// alone.
void TabEmpleados::tras_elegir() {
  const bool hay = fila_elegida().has_value();
  if (editar_) editar_->setEnabled(hay);
  if (eliminar_) eliminar_->setEnabled(hay);
  if (pie && modelo) pie->setText(texto_pie(modelo->filas()));
}

void TabEmpleados::agregar() {
  FormularioEmpleado f(this, db, std::nullopt, empleado_getter);
  if (ejecutar(f) == QDialog::Accepted) refrescar();
}

// Also runs on a double click, where the button's disabled state gives no protection, so it checks
// for a chosen row itself.
void TabEmpleados::editar() {
  auto fila = fila_elegida();
  if (!fila) return;
  FormularioEmpleado f(this, db, *fila, empleado_getter);
  if (ejecutar(f) == QDialog::Accepted) refrescar();
}

// Order matters: first the check against one's own account, then the question, then the store.
// Whether the account is erased or only deactivated is settled behind db.eliminar_empleado; this
// method treats both outcomes the same and just reloads.
void TabEmpleados::eliminar() {
  auto fila = fila_elegida();
  if (!fila) return;
  const QString usuario = fila->texto(QStringLiteral("usuario"));
  const std::optional<QString> yo = empleado_getter();
  // With no current user known, `yo` is empty and this comparison is skipped. Otherwise the row of
  // the person at work is refused before any question is asked.
  if (yo && *yo == usuario) {
    showerror(QStringLiteral("No se puede"),
              QStringLiteral("No puedes eliminar el usuario con el que estás trabajando."), this);
    return;
  }
  if (!askyesno(QStringLiteral("Confirmar"),
                QStringLiteral("¿Eliminar a '%1'?\n\nSi ya trabajó, se da de baja en vez de borrarse: su nombre está "
                               "en las ventas y los cortes.")
                    .arg(usuario),
                this))
    return;
  // On failure the method leaves before touching the selection, so the same row is still chosen
  // and the person can try again.
  try {
    db.eliminar_empleado(fila->entero(QStringLiteral("id")), yo);
  } catch (const std::runtime_error& e) {
    showerror(QStringLiteral("No se pudo eliminar"), mensaje_de(e), this);
    return;
  }
  // Cleared before the reload so that a selection made on the old rows does not carry over to
  // whatever row takes that place.
  tabla->selectionModel()->clearSelection();
  refrescar();
}

void TabEmpleados::ver_inactivos() {
  DialogoEmpleadosInactivos d(this, db, empleado_getter);
  ejecutar(d);
  // Reloads whatever the dialog returned: its Cerrar button is wired to reject, so the result code
  // cannot tell whether an account was erased.
  refrescar();
}

// ----- Formulario -----

FormularioEmpleado::FormularioEmpleado(QWidget* padre, Database& db, std::optional<Fila> empleado,
                                       PantallaTabla::ObtenerEmpleado empleado_getter)
    : QDialog(padre), db_(db), empleado_(std::move(empleado)), empleado_getter_(std::move(empleado_getter)) {
  // Calling an empty std::function throws, so a missing getter is replaced by one that answers
  // "nobody known". guardar() can then call it without testing.
  if (!empleado_getter_) empleado_getter_ = [] { return std::optional<QString>(); };
  // Read from the member, since the constructor's parameter has already been moved from. Having a
  // row is what separates editing from adding, here and again in guardar().
  const bool editando = empleado_.has_value();
  const QString titulo = editando ? QStringLiteral("Editar empleado") : QStringLiteral("Agregar empleado");
  setWindowTitle(titulo);
  poner_icono_ventana(this, QStringLiteral("👤"));
  setMinimumWidth(520);

  auto* raiz = new QVBoxLayout(this);
  raiz->setContentsMargins(0, 0, 0, 0);
  raiz->setSpacing(0);
  raiz->addWidget(crear_encabezado(QStringLiteral("👤"), titulo, this));
  auto* cuerpo = new QVBoxLayout;
  cuerpo->setContentsMargins(28, 20, 28, 24);
  cuerpo->setSpacing(6);
  raiz->addLayout(cuerpo);

  // Adds a caption with its text box below and returns the box. The object name lets style sheets
  // and findChild locate the field. The dialog is the parent, so Qt frees both widgets with it.
  auto campo = [&](const QString& caption, const char* nombre) {
    auto* e = crear_etiqueta(caption, "etiqueta", this);
    e->setWordWrap(true);
    cuerpo->addWidget(e);
    auto* c = new QLineEdit(this);
    c->setObjectName(QString::fromLatin1(nombre));
    cuerpo->addWidget(c);
    return c;
  };
  nombre_ = campo(QStringLiteral("Nombre completo *"), "nombre");
  usuario_ = campo(QStringLiteral("Usuario *"), "usuario");
  password_ = campo(editando ? QStringLiteral("Contraseña nueva (déjala en blanco para no cambiarla)")
                             : QStringLiteral("Contraseña *"),
                    "password");
  confirmacion_ = campo(QStringLiteral("Repite la contraseña"), "confirmacion");
  // Ni se ve ni se copia lo que se escribe.
  password_->setEchoMode(QLineEdit::Password);
  confirmacion_->setEchoMode(QLineEdit::Password);

  cuerpo->addSpacing(8);
  es_admin_ = new QCheckBox(QStringLiteral("Es administrador"), this);
  es_admin_->setObjectName(QStringLiteral("es_admin"));
  activo_ = new QCheckBox(QStringLiteral("Tiene acceso al sistema"), this);
  activo_->setObjectName(QStringLiteral("activo"));
  cuerpo->addWidget(es_admin_);
  cuerpo->addWidget(activo_);
  if (editando) {
    // The password boxes are left blank on purpose when editing: guardar() reads blank as "keep
    // the current one".
    nombre_->setText(empleado_->texto(QStringLiteral("nombre_completo")));
    usuario_->setText(empleado_->texto(QStringLiteral("usuario")));
    usuario_->setReadOnly(true);  // el usuario queda escrito en el historial: nunca cambia
    es_admin_->setChecked(empleado_->bandera(QStringLiteral("es_admin")));
    activo_->setChecked(empleado_->bandera(QStringLiteral("activo")));
  } else {
    // Toda cuenta nueva nace con acceso: la casilla solo tiene sentido al editar.
    activo_->setChecked(true);
    activo_->setVisible(false);
  }
  // `clicked` solo lo da la persona: marcar la casilla al cargar no pregunta nada.
  connect(es_admin_, &QCheckBox::clicked, this, [this](bool marcado) { al_marcar_admin(marcado); });

  cuerpo->addSpacing(18);
  auto* fila = new QHBoxLayout;
  fila->addStretch(1);
  auto* guardar_b = crear_boton(QStringLiteral("Guardar"), EXITO, QStringLiteral("white"), this);
  auto* cancelar = crear_boton(QStringLiteral("Cancelar"), FONDO_ALT, TEXTO_NEUTRO, this);
  fila->addWidget(guardar_b);
  fila->addWidget(cancelar);
  cuerpo->addLayout(fila);
  connect(guardar_b, &QPushButton::clicked, this, [this] { protegido(this, [this] { guardar(); }); });
  connect(cancelar, &QPushButton::clicked, this, &QDialog::reject);

  // Set once all the child widgets exist and before the size is measured.
  setStyleSheet(hoja_de(padre));
  ensurePolished();  // que el tamaño al abrir se mida ya con las letras de la hoja
  nombre_->setFocus();
}

// The box is already ticked when this runs, so answering no has to untick it. Removing the role
// asks nothing. Nothing is stored until guardar().
void FormularioEmpleado::al_marcar_admin(bool marcado) {
  if (!marcado) return;
  if (!askyesno(QStringLiteral("Confirmar administrador"),
                QStringLiteral("Un administrador puede ver todos los reportes, cambiar precios, exportar la base y "
                               "borrar historial.\n\n¿Seguro?"),
                this))
    es_admin_->setChecked(false);
}

// Checks run from cheapest to dearest and each one returns with the dialog open. The store is
// reached only when name, user and passwords have passed, and the dialog is accepted only when the
// store has not thrown.
void FormularioEmpleado::guardar() {
  const QString nombre = nombre_->text().trimmed();
  const QString usuario = usuario_->text().trimmed();
  // Los blancos de una contraseña cuentan: se usa tal cual se escribió.
  const QString password = password_->text();
  if (nombre.isEmpty() || usuario.isEmpty()) {
    showerror(QStringLiteral("Falta un dato"), QStringLiteral("El nombre y el usuario son obligatorios."), this);
    return;
  }
  // Only a new account must have a password. Since the text is not trimmed, three spaces count as
  // a password here.
  if (!empleado_ && password.isEmpty()) {
    showerror(QStringLiteral("Falta un dato"), QStringLiteral("La contraseña es obligatoria."), this);
    return;
  }
  // Also covers editing: two blank boxes are equal and pass, while a blank password with a filled
  // confirmation is stopped here instead of being taken as "no change".
  if (password != confirmacion_->text()) {
    showerror(QStringLiteral("Error"), QStringLiteral("Las contraseñas no coinciden."), this);
    return;
  }
  // Editing sends no user name, and an empty password box travels as nullopt rather than as an
  // empty string. Adding sends no access flag, because the hidden box is always ticked.
  try {
    if (empleado_)
      db_.editar_empleado(empleado_->entero(QStringLiteral("id")), nombre, es_admin_->isChecked(), activo_->isChecked(),
                          password.isEmpty() ? std::nullopt : std::optional<QString>(password), empleado_getter_());
    else
      db_.crear_empleado(usuario, password, nombre, es_admin_->isChecked());
  } catch (const ErrorValidacion& e) {
    // Handlers are tried from top to bottom, so the specific error types have to stay above
    // std::runtime_error to keep their own messages.
    showerror(QStringLiteral("Error de validación"), e.mensaje(), this);
    return;
  } catch (const ErrorBaseDatos& e) {
    // A duplicate user is recognised either by the error's own flag or by the word UNIQUE in its
    // text, and gets a message the person can act on. Other database errors show their text.
    if (e.es_unique() || e.mensaje().contains(QStringLiteral("UNIQUE")))
      showerror(QStringLiteral("Error"), QStringLiteral("Ya existe un empleado con ese usuario."), this);
    else
      showerror(QStringLiteral("Error"), QStringLiteral("No se pudo guardar: %1").arg(e.mensaje()), this);
    return;
  } catch (const std::runtime_error& e) {
    showerror(QStringLiteral("Error"), QStringLiteral("No se pudo guardar: %1").arg(mensaje_de(e)), this);
    return;
  }
  // Set before accept() so that code reacting to the dialog's closing already finds the flag true.
  // Cancelling or failing leaves it false.
  guardado = true;
  accept();
}

// ----- Dados de baja -----

DialogoEmpleadosInactivos::DialogoEmpleadosInactivos(QWidget* padre, Database& db,
                                                     PantallaTabla::ObtenerEmpleado empleado_getter)
    : QDialog(padre), db_(db), empleado_getter_(std::move(empleado_getter)) {
  if (!empleado_getter_) empleado_getter_ = [] { return std::optional<QString>(); };
  setWindowTitle(QStringLiteral("Empleados inactivos"));
  poner_icono_ventana(this, QStringLiteral("🗑"));
  setMinimumSize(680, 420);

  auto* raiz = new QVBoxLayout(this);
  raiz->setContentsMargins(0, 0, 0, 0);
  raiz->setSpacing(0);
  raiz->addWidget(crear_encabezado(QStringLiteral("🗑"), QStringLiteral("Empleados inactivos"), this));
  auto* cuerpo = new QVBoxLayout;
  cuerpo->setContentsMargins(24, 18, 24, 20);
  cuerpo->setSpacing(10);
  raiz->addLayout(cuerpo, 1);

  auto* ayuda = crear_etiqueta(QStringLiteral("Dados de baja. Su usuario sigue apareciendo en las ventas y los cortes "
                                              "que ya registraron —eso no se toca—, pero se les puede sacar del "
                                              "sistema."),
                               "ayuda", this);
  ayuda->setWordWrap(true);
  cuerpo->addWidget(ayuda);

  modelo_ = new ModeloTabla(
      {
          Columna{.etiqueta = QStringLiteral("Usuario"),
                  .dibujar = [](const Fila& f) { return f.texto(QStringLiteral("usuario")); },
                  .ancho = 200,
                  .ordenar = [](const Fila& f) { return en_minusculas(f, "usuario"); }},
          Columna{.etiqueta = QStringLiteral("Nombre"),
                  .dibujar = [](const Fila& f) { return f.texto(QStringLiteral("nombre_completo")); },
                  .ancho = 300,
                  .ordenar = [](const Fila& f) { return en_minusculas(f, "nombre_completo"); }},
          Columna{.etiqueta = QStringLiteral("Administrador"),
                  .dibujar =
                      [](const Fila& f) {
                        return f.bandera(QStringLiteral("es_admin")) ? QStringLiteral("Sí") : QStringLiteral("No");
                      },
                  .ancho = 140,
                  .ordenar = [](const Fila& f) { return ClaveOrden(f.bandera(QStringLiteral("es_admin"))); },
                  .centrada = true},
      },
      {}, {}, {}, this);
  // `vista` is the table and `orden` the sorting layer between it and the model. Both are kept,
  // because a row number seen in the table has to be translated through the layer to find its
  // Fila.
  auto [vista, orden] = armar_tabla(modelo_, {}, this);
  tabla_ = vista;
  proxy_ = orden;
  cuerpo->addWidget(tabla_, 1);

  auto* fila = new QHBoxLayout;
  fila->addStretch(1);
  auto* borrar = crear_boton(QStringLiteral("Eliminar para siempre"), PELIGRO, QStringLiteral("white"), this);
  auto* cerrar = crear_boton(QStringLiteral("Cerrar"), FONDO_ALT, TEXTO_NEUTRO, this);
  fila->addWidget(borrar);
  fila->addWidget(cerrar);
  cuerpo->addLayout(fila);
  connect(borrar, &QPushButton::clicked, this, [this] { protegido(this, [this] { eliminar_para_siempre(); }); });
  connect(cerrar, &QPushButton::clicked, this, &QDialog::reject);

  // Needs modelo_ in place, so it comes after the table is assembled.
  recargar();
  setStyleSheet(hoja_de(padre));
  ensurePolished();  // que el tamaño al abrir se mida ya con las letras de la hoja
}

// Reads the full staff and keeps those without access. It runs on opening and after each erasure,
// replacing the model's rows as a whole.
void DialogoEmpleadosInactivos::recargar() {
  std::vector<Fila> inactivos;
  try {
    for (Fila& f : db_.listar_empleados())
      if (!f.bandera(QStringLiteral("activo"))) inactivos.push_back(std::move(f));
  } catch (const std::runtime_error& e) {
    // La ventana abre igual, vacía.
    anotar_falla(QStringLiteral("empleados"), e, QStringLiteral("Leer los empleados inactivos"));
    // A failure halfway through could leave some rows collected; they are dropped so that a
    // partial list is not taken for the complete one.
    inactivos.clear();
  }
  modelo_->poner(std::move(inactivos));
}

// Returns a copy, so the caller's row survives a later recargar().
std::optional<Fila> DialogoEmpleadosInactivos::elegido() const {
  const QModelIndexList filas = tabla_->selectionModel()->selectedRows();
  if (filas.isEmpty()) return std::nullopt;
  // The table's row numbers follow the sorting on screen. If the first visible row is the fourth
  // one in the model, mapToSource turns 0 into 3; using 0 directly would pick another employee.
  const Fila* f = modelo_->fila(proxy_->mapToSource(filas.first()).row());
  return f ? std::optional<Fila>(*f) : std::nullopt;
}

// Unlike the list page, the button here stays enabled with nothing chosen, so that case gets a
// warning. The two-value form of arg() fills both places in one pass, so a name that contains "%2"
// is not expanded again.
void DialogoEmpleadosInactivos::eliminar_para_siempre() {
  auto fila = elegido();
  if (!fila) {
    showwarning(QStringLiteral("Aviso"), QStringLiteral("Elige un empleado de la lista."), this);
    return;
  }
  if (!askyesno(QStringLiteral("Eliminar permanentemente"),
                QStringLiteral("¿Eliminar PARA SIEMPRE a '%1' (%2)?\n\nEsto no se puede deshacer. Su usuario va a "
                               "seguir viéndose, como texto, en las ventas, la auditoría y los cortes de caja que ya "
                               "registró —eso no se pierde—, pero el empleado como tal desaparece del sistema.")
                    .arg(fila->texto(QStringLiteral("nombre_completo")), fila->texto(QStringLiteral("usuario"))),
                this))
    return;
  try {
    db_.eliminar_empleado_permanente(fila->entero(QStringLiteral("id")), empleado_getter_());
  } catch (const std::runtime_error& e) {
    showerror(QStringLiteral("No se pudo eliminar"), mensaje_de(e), this);
    return;
  }
  // Reached only when the store did not throw; after an error the list and its selection stay as
  // they were.
  recargar();
}

// ----- Lugar en el riel -----

namespace {

// Namespace-scope object, constructed during program start-up; the page itself is not created
// until the factory runs.
const RegistroDePagina registro{{
    .ident = QStringLiteral("empleados"),
    .etiqueta = QStringLiteral("👤 Empleados"),
    .grupo = QStringLiteral("personas"),
    .orden = 20,
    .permiso = QStringLiteral("admin"),
    .ayuda = QStringLiteral("Quién entra al sistema, con qué contraseña y qué puede hacer cada uno."),
    .fabrica = [](const ContextoPagina& ctx) -> QWidget* {
      // Created without a parent, so whoever calls the factory has to place the widget in a parent
      // or delete it.
      return new TabEmpleados(ctx.db, ctx.empleado_opcional(), ctx.oscuro);
    },
    .colores = {},
}};

}  // namespace

}  // namespace bruvela
