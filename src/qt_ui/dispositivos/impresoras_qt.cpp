/*
 * Lets the user manage the printers the program knows, through a table backed by the database. The
 * constructor builds the table and buttons and ends by loading the rows. Each action then works
 * straight on the database and calls refrescar, so the table shows what is stored and not what the
 * dialog assumes. Actions on one printer first go through elegida, which turns the selected row
 * into a copy of its data or asks the user to pick one. Closing saves nothing, because each change
 * is already written.
 */
#include "qt_ui/dispositivos/impresoras_qt.h"

#include <exception>
#include <set>
#include <tuple>

#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "dispositivos/impresora.h"
#include "nucleo/database.h"
#include "nucleo/errores.h"
#include "qt_ui/kit/dialogos_qt.h"
#include "qt_ui/kit/estilos_qt.h"
#include "qt_ui/kit/iconos_qt.h"
#include "qt_ui/kit/tablas_qt.h"

namespace bruvela {

DialogoImpresoras::DialogoImpresoras(QWidget* padre, Database& db) : QDialog(padre), db_(db) {
  setWindowTitle(QStringLiteral("Impresoras"));
  poner_icono_ventana(this, QStringLiteral("🖨"));
  setMinimumWidth(820);

  auto* raiz = new QVBoxLayout(this);
  raiz->setContentsMargins(0, 0, 0, 16);
  raiz->addWidget(crear_encabezado(QStringLiteral("🖨"), QStringLiteral("Impresoras"), this));
  auto* cuerpo = new QVBoxLayout;
  cuerpo->setContentsMargins(20, 12, 20, 0);
  cuerpo->setSpacing(12);
  raiz->addLayout(cuerpo, 1);

  auto* arriba = new QHBoxLayout;
  auto* detectar_b =
      crear_boton(QStringLiteral("+ Detectar impresoras del sistema"), PRIMARIO(), QStringLiteral("white"), this);
  arriba->addWidget(detectar_b);
  arriba->addStretch(1);
  cuerpo->addLayout(arriba);

  // Both text columns sort on case-folded text, so "caja" and "Caja" sort together while the cells
  // keep the stored spelling.
  modelo_ = new ModeloTabla(
      {Columna{.etiqueta = QStringLiteral("Alias"),
               .dibujar = [](const Fila& f) { return f.texto(QStringLiteral("alias")); },
               .ancho = 260,
               .ordenar = [](const Fila& f) { return ClaveOrden(f.texto(QStringLiteral("alias")).toCaseFolded()); }},
       Columna{.etiqueta = QStringLiteral("Nombre en el sistema"),
               .dibujar = [](const Fila& f) { return f.texto(QStringLiteral("nombre_sistema")); },
               .ancho = 400,
               .ordenar =
                   [](const Fila& f) { return ClaveOrden(f.texto(QStringLiteral("nombre_sistema")).toCaseFolded()); }},
       Columna{.etiqueta = QStringLiteral("Predeterminada"),
               .dibujar =
                   [](const Fila& f) {
                     return f.bandera(QStringLiteral("predeterminada")) ? QStringLiteral("Sí") : QString();
                   },
               .ancho = 180,
               .ordenar = [](const Fila& f) { return ClaveOrden(f.bandera(QStringLiteral("predeterminada"))); },
               .centrada = true}},
      {}, {}, {}, this);
  // armar_tabla gives back the view and the sorting proxy placed over modelo_. Both are kept
  // because a row number taken from the view has to pass through proxy_ before it means anything
  // in modelo_.
  std::tie(tabla_, proxy_) = armar_tabla(modelo_, {}, this);
  // Al achicar la ventana se encoge la tabla; los botones siguen a la vista.
  tabla_->setMinimumHeight(90);
  cuerpo->addWidget(tabla_, 1);

  auto* abajo = new QHBoxLayout;
  auto* predeterminada = crear_boton(QStringLiteral("Usar como predeterminada"), FONDO_ALT, TEXTO_NEUTRO, this);
  auto* eliminar_b = crear_boton(QStringLiteral("Eliminar"), PELIGRO, QStringLiteral("white"), this);
  auto* cerrar = crear_boton(QStringLiteral("Cerrar"), FONDO_ALT, TEXTO_NEUTRO, this);
  abajo->addWidget(predeterminada);
  abajo->addWidget(eliminar_b);
  abajo->addStretch(1);
  abajo->addWidget(cerrar);
  cuerpo->addLayout(abajo);

  connect(detectar_b, &QPushButton::clicked, this, [this] { detectar(); });
  connect(predeterminada, &QPushButton::clicked, this, [this] { usar_como_predeterminada(); });
  connect(eliminar_b, &QPushButton::clicked, this, [this] { eliminar(); });
  connect(cerrar, &QPushButton::clicked, this, &QDialog::accept);

  // Has to come after modelo_ is created, since refrescar writes into it both when the read works
  // and when it fails.
  refrescar();
  setStyleSheet(hoja_de(padre));
}

void DialogoImpresoras::refrescar() {
  try {
    modelo_->poner(db_.listar_impresoras());
  } catch (const std::runtime_error& e) {
    // Emptied on failure so that old rows, whose ids may no longer match the database, cannot be
    // chosen for the other actions.
    modelo_->poner({});
    showerror(QStringLiteral("Error"), mensaje_de(e), this);
  }
}

// Returns a copy of the row, not a pointer into the model, so the caller can keep using it after
// refrescar replaces the rows. With nothing selected it tells the user itself, and callers just
// return on nullopt.
std::optional<Fila> DialogoImpresoras::elegida() {
  const QModelIndexList filas = tabla_->selectionModel() ? tabla_->selectionModel()->selectedRows() : QModelIndexList();
  // The view may be sorted, so its first row can be, say, row 3 of the model. mapToSource undoes
  // that; without it the action would hit another printer.
  if (!filas.isEmpty())
    if (const Fila* f = modelo_->fila(proxy_->mapToSource(filas.first()).row())) return *f;
  showinfo(QStringLiteral("Aviso"), QStringLiteral("Selecciona una impresora primero."), this);
  return std::nullopt;
}

// Adds the system printers that are not stored yet and leaves the stored ones as they are. One
// rejected name does not stop the run, but any other runtime_error ends it.
void DialogoImpresoras::detectar() {
  const QStringList nombres = detectar_impresoras_sistema();
  if (nombres.isEmpty()) {
    // An empty list has two meanings: detection could not be done, in which case there is a reason
    // to show, or it ran and found nothing.
    const QString motivo = motivo_de_no_detectar();
    if (!motivo.isEmpty())
      showinfo(QStringLiteral("No se pueden detectar"), motivo, this);
    else
      showinfo(QStringLiteral("Sin impresoras"), QStringLiteral("Windows no reportó ninguna impresora instalada."),
               this);
    return;
  }
  int agregadas = 0;
  try {
    // Read afresh from the database and not from the table, which is empty if the last refrescar
    // failed.
    const std::vector<Fila> guardadas = db_.listar_impresoras();
    std::set<QString> conocidas;
    for (const Fila& f : guardadas) conocidas.insert(f.texto(QStringLiteral("nombre_sistema")));
    const bool no_habia_ninguna = guardadas.empty();
    for (const QString& nombre : nombres) {
      // The comparison is exact, case included. New names join the set as they are stored, so a
      // name that appears twice in the list is added once.
      if (conocidas.count(nombre)) continue;
      try {
        // The system name doubles as the starting alias. The last argument is true only when
        // nothing was stored before and nothing has been added yet. With A, B and C found and A
        // rejected, agregadas is still 0 at B, so B gets true and C gets false.
        db_.agregar_impresora(nombre, nombre, no_habia_ninguna && agregadas == 0);
      } catch (const ErrorValidacion& rechazo) {
        // Un nombre que el almacén no acepta se salta; las demás impresoras sí se agregan.
        anotar_falla(QStringLiteral("impresoras"), rechazo, QStringLiteral("Se saltó «%1»").arg(nombre));
        continue;
      }
      conocidas.insert(nombre);
      ++agregadas;
    }
  } catch (const std::runtime_error& e) {
    // Printers added before the failure may already be stored, so the table is reloaded before the
    // error is shown.
    refrescar();
    showerror(QStringLiteral("Error"), mensaje_de(e), this);
    return;
  }
  refrescar();
  showinfo(QStringLiteral("Detección terminada"),
           agregadas > 0 ? QStringLiteral("Se agregaron %1 impresora(s) nueva(s).").arg(agregadas)
                         : QStringLiteral("No había ninguna impresora nueva que agregar."),
           this);
}

void DialogoImpresoras::usar_como_predeterminada() {
  auto f = elegida();
  if (!f) return;
  try {
    db_.establecer_impresora_predeterminada(f->entero(QStringLiteral("id")));
  } catch (const std::runtime_error& e) {
    showerror(QStringLiteral("Error"), mensaje_de(e), this);
  }
  // Runs after a failure too, so the table goes back to what the database holds.
  refrescar();
}

void DialogoImpresoras::eliminar() {
  auto f = elegida();
  if (!f) return;
  // The question shows the alias the user knows, while the deletion goes by id, so two printers
  // with the same alias are not confused.
  if (!askyesno(QStringLiteral("Confirmar"),
                QStringLiteral("¿Eliminar la impresora '%1'?").arg(f->texto(QStringLiteral("alias"))), this))
    return;
  try {
    db_.eliminar_impresora(f->entero(QStringLiteral("id")));
  } catch (const std::runtime_error& e) {
    showerror(QStringLiteral("Error"), mensaje_de(e), this);
  }
  refrescar();
}

}  // namespace bruvela
