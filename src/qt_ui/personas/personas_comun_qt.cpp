/*
 * Holds what pages about people share: the add, edit, history and delete actions, a table page
 * that uses them, and the base of the purchase history window. The actions know no table or store;
 * they work through virtual hooks such as persona_elegida, abrir_formulario and recargar_personas,
 * which lets pages with different table bases reuse them. After a successful change they reload
 * the list and then notify the outside through on_cambio_. Page and window are both built in two
 * steps, constructor first and armar() afterwards.
 */
#include "qt_ui/personas/personas_comun_qt.h"

#include <utility>

#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "nucleo/errores.h"
#include "qt_ui/kit/dialogos_qt.h"
#include "qt_ui/kit/estilos_qt.h"
#include "qt_ui/kit/iconos_qt.h"

namespace bruvela {

// ----- Acciones -----

AccionesPersonas::AccionesPersonas(QString texto_agregar, bool puede_eliminar, std::function<void()> on_cambio)
    : texto_agregar_(std::move(texto_agregar)), puede_eliminar_(puede_eliminar), on_cambio_(std::move(on_cambio)) {}

// `boton` is supplied by the page, so these actions do not depend on how each kind of page makes
// its buttons. The lambdas hold `this`, so the buttons must not outlive this object.
void AccionesPersonas::poner_botones_personas(QHBoxLayout* b, const HacerBoton& boton) {
  boton_agregar = boton(texto_agregar_, EXITO, QStringLiteral("white"), [this] { agregar(); });
  b->addWidget(boton_agregar);
  boton_editar = boton(QStringLiteral("Editar"), AZUL_SUAVE, PRIMARIO_OSCURO(), [this] { editar(); });
  b->addWidget(boton_editar);
  boton_historial = boton(QStringLiteral("Historial de compras"), FONDO_ALT, TEXTO_NEUTRO, [this] { ver_historial(); });
  b->addWidget(boton_historial);
  // Without permission the button is never created, rather than created and hidden, so
  // boton_eliminar needs a null test wherever it is used.
  if (puede_eliminar_) {
    boton_eliminar = boton(QStringLiteral("Eliminar"), PELIGRO, QStringLiteral("white"), [this] { eliminar(); });
    b->addWidget(boton_eliminar);
  }
}

// Agregar is left out because it needs no chosen person.
void AccionesPersonas::habilitar_botones(bool hay) {
  for (QPushButton* b : {boton_editar, boton_historial, boton_eliminar})
    if (b) b->setEnabled(hay);
}

// Runs after the change is stored. A std::runtime_error from the callback is logged and goes no
// further, so it cannot make a completed save or delete look failed.
void AccionesPersonas::avisar_cambio() {
  if (!on_cambio_) return;
  // Lo guardado ya quedó: si la otra página no pudo volver a leer, se anota y nada más.
  try {
    on_cambio_();
  } catch (const std::runtime_error& e) {
    anotar_falla(QStringLiteral("lista de personas"), e, QStringLiteral("aviso de cambio del catálogo"));
  }
}

// Shared by adding (no row) and editing (with one). A false result from abrir_formulario means
// nothing changed, so there is neither reload nor notice. The notice comes after the reload and is
// skipped if the reload throws.
void AccionesPersonas::formulario(const std::optional<Fila>& fila) {
  try {
    if (!abrir_formulario(fila)) return;
    recargar_personas();
    avisar_cambio();
  } catch (const std::runtime_error& e) {
    showerror(QStringLiteral("No se pudo recargar la lista"), mensaje_de(e), ventana_personas());
  }
}

void AccionesPersonas::agregar() { formulario(std::nullopt); }

void AccionesPersonas::editar() {
  if (const auto fila = persona_elegida()) formulario(fila);
}

void AccionesPersonas::ver_historial() {
  try {
    const auto fila = persona_elegida();
    if (!fila) return;
    abrir_historial(*fila);
  } catch (const std::runtime_error& e) {
    showerror(QStringLiteral("No se pudo abrir el historial"), mensaje_de(e), ventana_personas());
  }
}

// Two separate try blocks keep the outcomes apart: an error in the first means the person is still
// there and everything stops; an error in the second only affects the list on screen.
void AccionesPersonas::eliminar() {
  const auto fila = persona_elegida();
  if (!fila) return;
  if (!askyesno(QStringLiteral("Confirmar"), QStringLiteral("¿Eliminar a '%1'?").arg(fila->texto("nombre")),
                ventana_personas()))
    return;
  try {
    eliminar_en_almacen(fila->entero("id"));
  } catch (const std::runtime_error& e) {
    showerror(QStringLiteral("No se pudo eliminar"), mensaje_de(e), ventana_personas());
    return;
  }
  // Ya quedó dado de baja: si la lista no se puede volver a leer, se dice eso y nada más.
  try {
    // The choice is dropped before reading again, so the page does not hold on to the person just
    // removed.
    olvidar_eleccion();
    recargar_personas();
  } catch (const std::runtime_error& e) {
    showerror(QStringLiteral("No se pudo recargar la lista"), mensaje_de(e), ventana_personas());
  }
  // Sent even when the reload above failed, since the deletion itself did happen and others still
  // have to hear about it.
  avisar_cambio();
}

// ----- Página -----

PantallaPersonas::PantallaPersonas(Database& db, ObtenerEmpleado empleado_getter, bool oscuro, QString texto_agregar,
                                   bool puede_eliminar, std::function<void()> on_cambio, QWidget* parent)
    : PantallaTabla(db, std::move(empleado_getter), oscuro, parent),
      AccionesPersonas(std::move(texto_agregar), puede_eliminar, std::move(on_cambio)) {}

// Not called by this class's constructor: subclasses call it once they are constructed, when their
// overrides can be reached. It must run before refrescar(), because al_cambiar_seleccion() uses
// `pie` and `modelo` without testing them.
void PantallaPersonas::armar() {
  construir();
  connect(tabla->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] { al_cambiar_seleccion(); });
  al_cambiar_seleccion();
}

void PantallaPersonas::poner_botones(QHBoxLayout* b) {
  // Adapts the table page's boton(), which takes an extra optional argument, to the four-argument
  // shape the shared actions expect.
  poner_botones_personas(b, [this](const QString& t, const QString& f, const QString& c, std::function<void()> al) {
    return boton(t, f, c, std::nullopt, std::move(al));
  });
}

void PantallaPersonas::refrescar() {
  PantallaTabla::refrescar();
  // Repeated by hand because a reload can lose the selection without the signal firing.
  al_cambiar_seleccion();
}

void PantallaPersonas::poner_oscuro(bool v) {
  oscuro = v;  // la ventana le pone la hoja nueva
}

void PantallaPersonas::olvidar_eleccion() { tabla->selectionModel()->clearSelection(); }

void PantallaPersonas::al_cambiar_seleccion() {
  habilitar_botones(fila_elegida().has_value());
  pie->setText(texto_pie(modelo->filas()));
}

// ----- Historial de compras -----

DialogoHistorialPersona::DialogoHistorialPersona(QWidget* padre, const Fila& persona, int ancho_minimo)
    : DialogoQueCabe(padre), titulo_(QStringLiteral("Historial de compras — %1").arg(persona.texto("nombre"))) {
  // titulo_ was composed in the initializer list, so for "Ana" it reads "Historial de compras —
  // Ana". It is kept because armar() repeats it in the header.
  setWindowTitle(titulo_);
  poner_icono_ventana(this, QStringLiteral("📜"));
  setMinimumSize(ancho_minimo, 440);
  setModal(true);
}

// Fills the window with rows the subclass has already read. Call it once: a widget accepts a
// single top-level layout, and a second call would try to install another.
void DialogoHistorialPersona::armar(const QString& texto_resumen, std::vector<Columna> columnas,
                                    std::vector<Fila> filas, const QString& texto_vacio) {
  auto* raiz = new QVBoxLayout(this);
  raiz->setContentsMargins(0, 0, 0, 0);
  raiz->setSpacing(0);
  raiz->addWidget(crear_encabezado(QStringLiteral("📜"), titulo_, this));
  auto* cuerpo = new QVBoxLayout;
  cuerpo->setContentsMargins(20, 16, 20, 16);
  cuerpo->setSpacing(8);
  raiz->addLayout(cuerpo, 1);

  resumen = crear_etiqueta(texto_resumen, "etiqueta", this);
  cuerpo->addWidget(resumen);

  modelo = new ModeloTabla(std::move(columnas), std::move(filas), {}, {}, this);
  auto [vista, orden] = armar_tabla(modelo, {}, this);
  tabla = vista;
  cuerpo->addWidget(tabla, 1);

  // Asks the model, because `filas` has been moved into it and can no longer be relied on.
  // sin_compras is created only in this branch, so code that uses it must allow for a history with
  // rows.
  if (modelo->rowCount() == 0) {
    sin_compras = crear_etiqueta(texto_vacio, "ayuda", this);
    sin_compras->setWordWrap(true);
    cuerpo->addWidget(sin_compras);
  }

  cuerpo->addSpacing(12);
  auto* abajo = new QHBoxLayout;
  abajo->addStretch(1);
  QPushButton* cerrar = crear_boton(QStringLiteral("Cerrar"), FONDO_ALT, TEXTO_NEUTRO, this);
  connect(cerrar, &QPushButton::clicked, this, &QDialog::reject);
  abajo->addWidget(cerrar);
  cuerpo->addLayout(abajo);

  setStyleSheet(hoja_de(parentWidget()));
}

}  // namespace bruvela
