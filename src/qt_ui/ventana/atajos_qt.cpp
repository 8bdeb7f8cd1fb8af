/*
 * Lets each function key open a page of the main window, and keeps the choice as a single
 * configuration value. The constructor reads the saved map, fills a drop-down per key from the
 * destinations it receives and preselects what was saved; guardar turns the drop-downs back into a
 * map and writes it. The drop-downs run parallel to the key list, so position i means the same key
 * in both. destinos_de takes the destinations from the live window, and the registration near the
 * top joins it to the dialog.
 */
#include "qt_ui/ventana/atajos_qt.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "nucleo/atajos.h"
#include "nucleo/claves_config.h"
#include "nucleo/database.h"
#include "nucleo/errores.h"
#include "nucleo/utilidades.h"
#include "qt_ui/kit/dialogos_qt.h"
#include "qt_ui/kit/estilos_qt.h"
#include "qt_ui/kit/iconos_qt.h"
#include "qt_ui/kit/registro_dialogos_qt.h"
#include "qt_ui/ventana/ventana_principal_qt.h"

namespace bruvela {

namespace {

// Lo guardado ya normalizado; un valor que no se puede leer deja todas las teclas sin asignar.
std::map<QString, QString> guardados(Database& db) {
  // Declared outside the try so that the guard covers just the database read; anything thrown
  // while parsing below reaches the dialog's constructor.
  QString valor;
  try {
    valor = db.get_config(CLAVE_ATAJOS);
  } catch (const std::runtime_error& e) {
    anotar_falla(QStringLiteral("atajos"), e, QStringLiteral("Atajos sin asignar"));
    return {};
  }
  std::map<QString, QString> r;
  // The constructor finds a destination by comparing it with the item data, so the saved text has
  // to be normalised before that search.
  for (const auto& [tecla, destino] : atajos::leer(valor)) r[tecla] = normalizar_destino_atajo(destino);
  return r;
}

// Being a namespace constant, it registers itself during static initialisation, without an
// explicit call. The page list can only be built from a VentanaPrincipal; with another parent the
// destinations are empty and the keys offer just the unassigned entry. The result is true only if
// the user saved.
const RegistroDeDialogo registro{QStringLiteral("atajos"), [](const ContextoDialogo& ctx) {
                                   const auto* v = qobject_cast<const VentanaPrincipal*>(ctx.padre);
                                   DialogoAtajos d(ctx.padre, ctx.db, v ? destinos_de(*v) : DialogoAtajos::Destinos{});
                                   ejecutar(d);
                                   return d.guardado;
                                 }};

}  // namespace

DialogoAtajos::DialogoAtajos(QWidget* padre, Database& db, Destinos destinos) : QDialog(padre), db_(db) {
  setWindowTitle(QStringLiteral("Atajos de teclado"));
  poner_icono_ventana(this, QStringLiteral("⌨"));
  // Dos listas por renglón: cada una deja leer entera la etiqueta más larga del riel.
  setMinimumWidth(700);

  auto* raiz = new QVBoxLayout(this);
  raiz->setContentsMargins(0, 0, 0, 0);
  raiz->setSpacing(0);
  raiz->addWidget(crear_encabezado(QStringLiteral("⌨"), QStringLiteral("Atajos de teclado"), this));
  auto* cuerpo = new QVBoxLayout;
  cuerpo->setContentsMargins(24, 16, 24, 20);
  cuerpo->setSpacing(12);
  raiz->addLayout(cuerpo);

  auto* ayuda =
      crear_etiqueta(QStringLiteral("Asigna una pantalla a las teclas F1–F12 que quieras. Es opcional: ninguna viene "
                                    "asignada de fábrica. Una misma pantalla se puede asignar a varias teclas, y "
                                    "siempre se puede volver a cambiar."),
                     "ayuda", this);
  ayuda->setWordWrap(true);
  cuerpo->addWidget(ayuda);

  const std::map<QString, QString> actuales = guardados(db);
  auto* rejilla = new QGridLayout;
  rejilla->setHorizontalSpacing(12);
  rejilla->setVerticalSpacing(8);
  rejilla->setColumnStretch(1, 1);
  rejilla->setColumnStretch(3, 1);
  const QStringList& teclas = atajos::TECLAS();
  for (int i = 0; i < teclas.size(); ++i) {
    const QString& tecla = teclas[i];
    auto* lista = new QComboBox(this);
    lista->setObjectName(tecla);
    // The unassigned entry must stay at index 0: atajos() skips that index and quitar_todos()
    // selects it.
    lista->addItem(SIN_ASIGNAR, QString());
    for (const auto& [destino, etiqueta] : destinos) lista->addItem(etiqueta, destino);
    // Un destino que ya no se ofrece ("accion:…", una página que este empleado no ve) queda sin asignar.
    if (auto it = actuales.find(tecla); it != actuales.end()) {
      // findData gives -1 for a destination that is not in the list, and that falls back to 0. The
      // third destination offered gives j = 3, because entry 0 is the unassigned one.
      const int j = lista->findData(it->second);
      lista->setCurrentIndex(j > 0 ? j : 0);
    }
    listas_.push_back(lista);
    // Two keys share a row and each takes two columns, name and drop-down. The sixth key, i = 5,
    // lands in row 2, columns 2 and 3.
    const int fila = i / 2;
    const int columna = (i % 2) * 2;
    rejilla->addWidget(crear_etiqueta(tecla, "etiqueta", this), fila, columna);
    rejilla->addWidget(lista, fila, columna + 1);
  }
  cuerpo->addLayout(rejilla);

  auto* botones = new QHBoxLayout;
  auto* quitar = crear_boton(QStringLiteral("Quitar todos"), FONDO_ALT, TEXTO_NEUTRO, this);
  auto* guardar_b = crear_boton(QStringLiteral("Guardar"), EXITO, QStringLiteral("white"), this);
  auto* cancelar = crear_boton(QStringLiteral("Cancelar"), FONDO_ALT, TEXTO_NEUTRO, this);
  botones->addWidget(quitar);
  botones->addStretch(1);
  botones->addWidget(guardar_b);
  botones->addWidget(cancelar);
  cuerpo->addLayout(botones);
  connect(quitar, &QPushButton::clicked, this, [this] { quitar_todos(); });
  connect(guardar_b, &QPushButton::clicked, this, [this] { guardar(); });
  connect(cancelar, &QPushButton::clicked, this, &QDialog::reject);
  // Lo que sobre de alto queda abajo, no en la banda.
  raiz->addStretch(1);

  setStyleSheet(hoja_de(padre));
}

// The constructor adds one drop-down per key in key order, so the index found in TECLAS() is valid
// for listas_. An unknown key gives null.
QComboBox* DialogoAtajos::lista(const QString& tecla) const {
  const qsizetype i = atajos::TECLAS().indexOf(tecla);
  return i < 0 ? nullptr : listas_[static_cast<std::size_t>(i)];
}

// An unassigned key is left out of the map rather than paired with an empty destination.
std::map<QString, QString> DialogoAtajos::atajos() const {
  std::map<QString, QString> r;
  for (std::size_t i = 0; i < listas_.size(); ++i)
    if (listas_[i]->currentIndex() > 0)
      r[atajos::TECLAS()[static_cast<qsizetype>(i)]] = listas_[i]->currentData().toString();
  return r;
}

// Changes the drop-downs only; the stored keys stay as they were until guardar runs, so Cancelar
// still undoes this.
void DialogoAtajos::quitar_todos() {
  for (QComboBox* l : listas_) l->setCurrentIndex(0);
}

// If the write fails the dialog stays open with the choices intact and guardado still false, so
// the user can try again.
void DialogoAtajos::guardar() {
  try {
    db_.set_config(CLAVE_ATAJOS, atajos::escribir(atajos()));
  } catch (const std::runtime_error& e) {
    showerror(QStringLiteral("No se pudo guardar"),
              QStringLiteral("No se pudieron guardar los atajos:\n%1").arg(mensaje_de(e)), this);
    return;
  }
  guardado = true;
  accept();
}

DialogoAtajos::Destinos destinos_de(const VentanaPrincipal& ventana) {
  DialogoAtajos::Destinos r;
  QStackedWidget* pila = ventana.paginas();
  for (int i = 0; i < pila->count(); ++i) {
    // A page without the id_pantalla property yields an empty text here and is not offered.
    const QString ident = pila->widget(i)->property("id_pantalla").toString();
    if (!ident.isEmpty()) r.emplace_back(QStringLiteral("tab:") + ident, VentanaPrincipal::etiqueta_de(ident));
  }
  return r;
}

}  // namespace bruvela
