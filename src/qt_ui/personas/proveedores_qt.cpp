/*
 * Lets the user list, edit and delete suppliers and see what was bought from each one. The page
 * inherits its flow from PantallaPersonas and fills in the steps particular to suppliers: the
 * search, the footer, the two dialogs and the deletion. The form writes to the database itself and
 * reports success through its dialog result, which the page uses to decide whether to reload. The
 * history window reads its purchases before building its widgets, so a failed read still gives an
 * empty window. The object at the end registers the page, with a factory that builds it from the
 * context it receives.
 */
#include "qt_ui/personas/proveedores_qt.h"

#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "nucleo/database.h"
#include "nucleo/errores.h"
#include "nucleo/numeros.h"
#include "nucleo/registros.h"
#include "qt_ui/kit/dialogos_qt.h"
#include "qt_ui/kit/estilos_qt.h"
#include "qt_ui/kit/iconos_qt.h"
#include "qt_ui/kit/registro_paginas_qt.h"

namespace bruvela {

// ----- Formulario -----

FormularioProveedor::FormularioProveedor(QWidget* padre, Database& db, std::optional<Fila> proveedor)
    : QDialog(padre), db_(db), proveedor_(std::move(proveedor)) {
  const QString titulo = proveedor_ ? QStringLiteral("Editar proveedor") : QStringLiteral("Agregar proveedor");
  setWindowTitle(titulo);
  poner_icono_ventana(this, QStringLiteral("🚚"));
  setMinimumWidth(560);
  setModal(true);

  auto* raiz = new QVBoxLayout(this);
  raiz->setContentsMargins(0, 0, 0, 0);
  raiz->setSpacing(0);
  raiz->addWidget(crear_encabezado(QStringLiteral("🚚"), titulo, this));
  auto* cuerpo = new QVBoxLayout;
  cuerpo->setContentsMargins(28, 20, 28, 24);
  cuerpo->setSpacing(4);
  raiz->addLayout(cuerpo);

  // Adds a caption and its text box to the body, and returns the box so the caller can keep it for
  // guardar. In a new record every box starts empty; in an edit it starts with the row's value for
  // that column.
  auto campo = [&](const QString& leyenda, const char* columna) {
    cuerpo->addWidget(crear_etiqueta(leyenda, "etiqueta", this));
    auto* c = new QLineEdit(proveedor_ ? texto_o_vacio(*proveedor_, columna) : QString(), this);
    c->setCursorPosition(0);  // un texto largo se lee desde el principio
    cuerpo->addWidget(c);
    cuerpo->addSpacing(6);
    return c;
  };
  nombre = campo(QStringLiteral("Nombre *"), "nombre");
  contacto = campo(QStringLiteral("Persona de contacto"), "contacto");
  telefono = campo(QStringLiteral("Teléfono"), "telefono");
  correo = campo(QStringLiteral("Correo"), "correo");
  direccion = campo(QStringLiteral("Dirección"), "direccion");
  notas = campo(QStringLiteral("Notas"), "notas");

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

  setStyleSheet(hoja_de(padre));
  nombre->setFocus();
}

// Works on trimmed copies, so a name of only spaces becomes empty and is refused. Each failure
// returns before accept(), which keeps the form open with the typed text untouched.
void FormularioProveedor::guardar() {
  const DatosProveedor d{.nombre = nombre->text().trimmed(),
                         .contacto = contacto->text().trimmed(),
                         .telefono = telefono->text().trimmed(),
                         .correo = correo->text().trimmed(),
                         .direccion = direccion->text().trimmed(),
                         .notas = notas->text().trimmed()};
  if (d.nombre.isEmpty()) {
    showerror(QStringLiteral("Falta un dato"), QStringLiteral("El nombre del proveedor es obligatorio."), this);
    return;
  }
  try {
    // The presence of the original row decides between update and insert. An edit keeps the row's
    // id, while an insert takes the id returned by the database; id_guardado is assigned only
    // after the call succeeds, so a rejected save leaves it as it was.
    if (proveedor_) {
      const std::int64_t id = proveedor_->entero("id");
      db_.editar_proveedor(id, d);
      id_guardado = id;
    } else {
      id_guardado = db_.agregar_proveedor(d);
    }
  } catch (const ErrorValidacion& e) {
    showerror(QStringLiteral("Error de validación"), e.mensaje(), this);
    return;
  } catch (const std::runtime_error& e) {
    showerror(QStringLiteral("No se pudo guardar"), mensaje_de(e), this);
    return;
  }
  // Set before accept(), so code reacting to the dialog's closing already sees the flag as true.
  guardado = true;
  accept();
}

// ----- Historial de compras -----

DialogoHistorialProveedor::DialogoHistorialProveedor(QWidget* padre, Database& db, const Fila& proveedor)
    : DialogoHistorialPersona(padre, proveedor, 720) {
  HistorialComprasProveedor h;
  try {
    h = db.historial_compras_proveedor(proveedor.entero("id"));
  } catch (const std::runtime_error& e) {
    // Se abre igual, vacío: solo lee y no hay nada que perder.
    anotar_falla(QStringLiteral("historial del proveedor"), e);
    // Resets the summary together with the rows, so a failed read can't leave a count or total
    // beside an empty table. The window then shows the same explanation as for a supplier without
    // purchases.
    h = HistorialComprasProveedor{};
  }
  // Total is sorted by its number and not by its formatted text: compared as text, 1000 would come
  // before 200. The two columns using orden_en_minusculas take their sort key from the field
  // itself, separately from what dibujar shows.
  std::vector<Columna> columnas{
      Columna{.etiqueta = QStringLiteral("Fecha"),
              .dibujar = [](const Fila& f) { return f.texto("fecha"); },
              .ancho = 190,
              .centrada = true},
      Columna{.etiqueta = QStringLiteral("Total"),
              .dibujar = [](const Fila& f) { return formato_moneda(f.real("total")); },
              .ancho = 140,
              .ordenar = [](const Fila& f) { return ClaveOrden(f.real("total")); },
              .centrada = true},
      Columna{.etiqueta = QStringLiteral("Registró"),
              .dibujar = [](const Fila& f) { return texto_o_raya(f, "empleado_usuario"); },
              .ancho = 150,
              .ordenar = orden_en_minusculas("empleado_usuario"),
              .centrada = true},
      Columna{.etiqueta = QStringLiteral("Notas"),
              .dibujar = [](const Fila& f) { return texto_o_vacio(f, "notas"); },
              .ancho = 260,
              .ordenar = orden_en_minusculas("notas")},
  };
  // The rows are moved because h isn't used again. The count and the total are separate members,
  // so moving the purchases doesn't alter the summary, whatever order the arguments are evaluated
  // in.
  armar(QStringLiteral("%1 compra(s) registradas · $%2 comprados en total")
            .arg(h.num_compras)
            .arg(formato_miles(h.total_comprado)),
        std::move(columnas), std::move(h.compras),
        QStringLiteral("A este proveedor no se le ha registrado ninguna compra todavía. Solo "
                       "cuentan las capturadas en la pantalla de Compras eligiéndolo a él."));
}

// ----- Página -----

TabProveedores::TabProveedores(Database& db, ObtenerEmpleado empleado_getter, bool oscuro,
                               std::function<void()> on_cambio, QWidget* parent)
    : PantallaPersonas(db, std::move(empleado_getter), oscuro, QStringLiteral("+ Agregar proveedor"), true,
                       std::move(on_cambio), parent) {
  // Must stay in this constructor's body: by then the overrides below are in effect, so the
  // columns, search and footer used are the supplier ones.
  armar();
}

QString TabProveedores::titulo() const { return QStringLiteral("🚚  Proveedores"); }
QString TabProveedores::ayuda_busqueda() const { return QStringLiteral("(nombre, contacto, teléfono…)"); }

// What is drawn and what is sorted are separate. A phone is drawn with texto_o_raya but sorted
// with texto_o_vacio, so the placeholder for a missing value doesn't take part in the order.
// Phones compare as text, not as numbers, so "10" goes before "9".
std::vector<Columna> TabProveedores::columnas() {
  return {
      Columna{.etiqueta = QStringLiteral("Nombre"),
              .dibujar = [](const Fila& f) { return f.texto("nombre"); },
              .ancho = 260,
              .ordenar = orden_en_minusculas("nombre")},
      Columna{.etiqueta = QStringLiteral("Contacto"),
              .dibujar = [](const Fila& f) { return texto_o_raya(f, "contacto"); },
              .ancho = 220,
              .ordenar = orden_en_minusculas("contacto")},
      Columna{.etiqueta = QStringLiteral("Teléfono"),
              .dibujar = [](const Fila& f) { return texto_o_raya(f, "telefono"); },
              .ancho = 160,
              .ordenar = [](const Fila& f) { return ClaveOrden(texto_o_vacio(f, "telefono")); },
              .centrada = true},
      Columna{.etiqueta = QStringLiteral("Correo"),
              .dibujar = [](const Fila& f) { return texto_o_raya(f, "correo"); },
              .ancho = 240,
              .ordenar = orden_en_minusculas("correo")},
      Columna{.etiqueta = QStringLiteral("Dirección"),
              .dibujar = [](const Fila& f) { return texto_o_raya(f, "direccion"); },
              .ancho = 260,
              .ordenar = orden_en_minusculas("direccion")},
  };
}

std::vector<Fila> TabProveedores::buscar(const QString& texto) { return db.buscar_proveedores(texto); }

// Called again on each selection change. With 12 rows and none chosen it shows the count, "12
// proveedor(es)", and the hint; with a row chosen it shows the notes, which have no column in this
// list, or the name when there are none.
QString TabProveedores::texto_pie(const std::vector<Fila>& filas) {
  const auto f = fila_elegida();
  if (!f) return QStringLiteral("%1 proveedor(es). Doble clic para editar.").arg(filas.size());
  const QString n = texto_o_vacio(*f, "notas");
  return n.isEmpty() ? f->texto("nombre") : n;
}

// The dialog lives on the stack and is gone on return. Only Accepted counts as saved, which
// guardar reaches after a successful write; Cancelar rejects, so the page doesn't reload.
bool TabProveedores::abrir_formulario(const std::optional<Fila>& fila) {
  FormularioProveedor f(this, db, fila);
  return ejecutar(f) == QDialog::Accepted;
}

void TabProveedores::abrir_historial(const Fila& fila) {
  DialogoHistorialProveedor d(this, db, fila);
  ejecutar(d);
}

// The employee is asked for at the moment of deletion, not remembered from when the page was
// built.
void TabProveedores::eliminar_en_almacen(std::int64_t id) { db.eliminar_proveedor(id, empleado_getter()); }

namespace {

// Built during static initialisation, so the page is registered without an explicit call from
// elsewhere. The factory passes no parent, so whoever calls it must take ownership of the widget.
// The catalogue callback becomes on_cambio, which runs after changes made on this page.
const RegistroDePagina registro{{
    .ident = QStringLiteral("proveedores"),
    .etiqueta = QStringLiteral("🚚 Proveedores"),
    .grupo = QStringLiteral("catalogo"),
    .orden = 20,
    .permiso = QStringLiteral("admin"),
    .ayuda = QStringLiteral("A quién se le compra. De aquí salen los costos y las listas de compra."),
    .fabrica = [](const ContextoPagina& ctx) -> QWidget* {
      return new TabProveedores(ctx.db, ctx.empleado_opcional(), ctx.oscuro, ctx.al_cambiar_catalogo);
    },
}};

}  // namespace

}  // namespace bruvela
