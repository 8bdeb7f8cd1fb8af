/*
 * Shows and saves what each cashier may do, one cashier at a time. The constructor lists the
 * active employees who are not administrators and builds one checkbox per known permission;
 * picking another name reloads the boxes from the database. Boxes and permission labels are
 * matched by position, so both must keep the same order. Saving writes the whole set for the
 * chosen cashier, together with who granted it, and closes the dialog. With no cashiers to show,
 * only a notice and a close button are built, and the rest of the methods do nothing.
 */
#include "qt_ui/ajustes/permisos_qt.h"

#include <algorithm>

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "nucleo/database.h"
#include "nucleo/errores.h"
#include "qt_ui/kit/dialogos_qt.h"
#include "qt_ui/kit/estilos_qt.h"
#include "qt_ui/kit/iconos_qt.h"

namespace bruvela {

namespace {

// Los botones de los diálogos de configuración son un poco más altos.
FormaBoton forma_ajustes() {
  // Only the height changes; the other traits of the shape keep their defaults.
  FormaBoton f;
  f.alto = 36;
  return f;
}

}  // namespace

DialogoPermisosCajero::DialogoPermisosCajero(QWidget* padre, Database& db, ObtenerEmpleado empleado_getter)
    : QDialog(padre), db_(db), empleado_getter_(std::move(empleado_getter)) {
  // Calling an empty std::function throws, and saving calls this one without checking. The
  // replacement answers that there is no known employee.
  if (!empleado_getter_) empleado_getter_ = [] { return std::optional<QString>(); };
  setWindowTitle(QStringLiteral("Permisos de Cajero"));
  poner_icono_ventana(this, QStringLiteral("🔑"));
  setMinimumWidth(620);

  auto* raiz = new QVBoxLayout(this);
  raiz->setContentsMargins(0, 0, 0, 0);
  raiz->setSpacing(0);
  raiz->addWidget(crear_encabezado(QStringLiteral("🔑"), QStringLiteral("Permisos de Cajero"), this));
  auto* cuerpo = new QVBoxLayout;
  cuerpo->setContentsMargins(24, 18, 24, 20);
  cuerpo->setSpacing(10);
  raiz->addLayout(cuerpo);

  auto ayuda = [&](const QString& texto) {
    auto* a = crear_etiqueta(texto, "ayuda", this);
    a->setWordWrap(true);
    cuerpo->addWidget(a);
  };
  ayuda(
      QStringLiteral("Se otorgan por empleado, de forma independiente. Empleados, Auditoría y Configuración del "
                     "sistema siempre son exclusivos del administrador — no se pueden delegar."));

  // If reading fails, the list is emptied and the dialog takes the same path as when there are no
  // cashiers: it opens, but with nothing to edit.
  std::vector<Fila> cajeros;
  try {
    for (Fila& f : db.listar_empleados_activos())
      if (!f.bandera(QStringLiteral("es_admin"))) cajeros.push_back(std::move(f));
  } catch (const std::runtime_error& e) {
    anotar_falla(QStringLiteral("permisos"), e, QStringLiteral("Leer los cajeros"));
    cajeros.clear();
  }

  // Created before the branch because both layouts use it: one puts a close button in it, the
  // other save and cancel.
  auto* fila = new QHBoxLayout;
  fila->addStretch(1);
  if (cajeros.empty()) {
    ayuda(QStringLiteral("No hay empleados (no administradores) registrados todavía."));
    auto* cerrar = crear_boton(QStringLiteral("Cerrar"), FONDO_ALT, TEXTO_NEUTRO, this, forma_ajustes());
    fila->addWidget(cerrar);
    cuerpo->addLayout(fila);
    connect(cerrar, &QPushButton::clicked, this, &QDialog::reject);
    setStyleSheet(hoja_de(padre));
    ensurePolished();  // que el tamaño al abrir se mida ya con las letras de la hoja
    // Leaving here keeps the combo null and the list of boxes empty. That is why the chosen id has
    // to be checked before use in the other methods.
    return;
  }

  cuerpo->addWidget(crear_etiqueta(QStringLiteral("Empleado:"), "etiqueta", this));
  empleado_ = new QComboBox(this);
  empleado_->setObjectName(QStringLiteral("empleado"));
  // The id travels as the item's data, so two cashiers with the same name are still told apart.
  for (const Fila& f : cajeros)
    empleado_->addItem(f.texto(QStringLiteral("nombre_completo")),
                       QVariant::fromValue<qlonglong>(f.entero(QStringLiteral("id"))));
  cuerpo->addWidget(empleado_);

  auto* grupo = new QGroupBox(QStringLiteral("Permisos"), this);
  auto* rejilla = new QGridLayout(grupo);
  rejilla->setHorizontalSpacing(16);
  // Two boxes per row, filled left to right: i = 3 lands in row 1, column 1. The object name is
  // the permission key.
  for (std::size_t i = 0; i < PERMISOS_CAJERO_ETIQUETAS.size(); ++i) {
    auto* c = new QCheckBox(PERMISOS_CAJERO_ETIQUETAS[i].second, grupo);
    c->setObjectName(PERMISOS_CAJERO_ETIQUETAS[i].first);
    rejilla->addWidget(c, int(i / 2), int(i % 2));
    casillas_.push_back(c);
  }
  cuerpo->addWidget(grupo);

  auto* guardar_b = crear_boton(QStringLiteral("Guardar"), EXITO, QStringLiteral("white"), this, forma_ajustes());
  auto* cancelar = crear_boton(QStringLiteral("Cancelar"), FONDO_ALT, TEXTO_NEUTRO, this, forma_ajustes());
  fila->addWidget(guardar_b);
  fila->addWidget(cancelar);
  cuerpo->addLayout(fila);
  connect(guardar_b, &QPushButton::clicked, this, [this] { guardar(); });
  connect(cancelar, &QPushButton::clicked, this, &QDialog::reject);
  // Cambiar de cajero descarta las marcas que no se guardaron.
  connect(empleado_, &QComboBox::currentIndexChanged, this, [this] { mostrar_permisos(); });
  // The signal was connected after the combo was filled, so the first cashier's selection went
  // unheard and has to be loaded by hand.
  mostrar_permisos();

  setStyleSheet(hoja_de(padre));
  ensurePolished();  // que el tamaño al abrir se mida ya con las letras de la hoja
  // La ayuda se parte en renglones y con eso Qt abriría el diálogo más angosto que las casillas.
  setMinimumWidth(std::max(minimumWidth(), minimumSizeHint().width()));
}

// Copes with both the missing combo and a combo with nothing selected, whose index is -1.
std::optional<std::int64_t> DialogoPermisosCajero::elegido() const {
  if (!empleado_ || empleado_->currentIndex() < 0) return std::nullopt;
  return empleado_->currentData().toLongLong();
}

// Reads from the database on each change of cashier, so what is shown is what is stored. A
// permission with no entry in the answer is shown unchecked.
void DialogoPermisosCajero::mostrar_permisos() {
  auto id = elegido();
  if (!id) return;
  PermisosCajero p;
  try {
    p = db_.get_permisos_empleado(*id);
  } catch (const std::runtime_error& e) {
    anotar_falla(QStringLiteral("permisos"), e, QStringLiteral("Leer los permisos"));
    // The read failed, so the default permissions are shown in place of the cashier's own.
    for (const auto& [clave, valor] : PERMISOS_CAJERO_DEFAULT) p[clave] = valor;
  }
  for (std::size_t i = 0; i < casillas_.size(); ++i) {
    auto it = p.find(PERMISOS_CAJERO_ETIQUETAS[i].first);
    casillas_[i]->setChecked(it != p.end() && it->second);
  }
}

// Unchecked boxes are sent as false rather than left out, so the set covers all the permissions
// shown. On failure the dialog stays open with the marks as they were.
void DialogoPermisosCajero::guardar() {
  auto id = elegido();
  if (!id) return;
  PermisosCajero p;
  for (std::size_t i = 0; i < casillas_.size(); ++i) p[PERMISOS_CAJERO_ETIQUETAS[i].first] = casillas_[i]->isChecked();
  try {
    db_.set_permisos_empleado(*id, p, empleado_getter_());
  } catch (const std::runtime_error& e) {
    showerror(QStringLiteral("No se pudo guardar"), mensaje_de(e), this);
    return;
  }
  guardado = true;
  accept();
}

}  // namespace bruvela
