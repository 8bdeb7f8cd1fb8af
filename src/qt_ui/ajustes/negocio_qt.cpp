/*
 * Builds and saves the form with the shop's own data. One list of fields drives both halves: the
 * constructor walks it to create a text box per entry, filled from the stored configuration, and
 * the save walks it again to pair each key with its box by position. The tax regime is kept apart
 * in a combo, because it is picked from a catalogue and not typed. Nothing is written until the
 * user saves; then all the values go to the database in one call, and the dialog closes only if
 * that call did not fail.
 */
#include "qt_ui/ajustes/negocio_qt.h"

#include <utility>

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "nucleo/catalogos_sat.h"
#include "nucleo/claves_config.h"
#include "nucleo/database.h"
#include "nucleo/errores.h"
#include "qt_ui/kit/dialogos_qt.h"
#include "qt_ui/kit/estilos_qt.h"
#include "qt_ui/kit/iconos_qt.h"

namespace bruvela {

namespace {

// Los botones de los diálogos de configuración son un poco más altos.
FormaBoton forma_ajustes() {
  // Only the height departs from the defaults of the button shape, so both buttons of the row stay
  // level with each other.
  FormaBoton f;
  f.alto = 36;
  return f;
}

// A setting that can't be read is logged along with its key and comes back as empty text, so one
// bad read doesn't stop the dialog from opening.
QString leer(Database& db, const QString& clave) {
  try {
    return db.get_config(clave);
  } catch (const std::runtime_error& e) {
    anotar_falla(QStringLiteral("datos del negocio"), e, QStringLiteral("Leer %1").arg(clave));
    return {};
  }
}

}  // namespace

// Built on the first call and shared from then on. The order matters twice: it sets the place in
// the grid, and the first entry must stay the shop name, because saving checks the first box as
// the mandatory one. The optional third value caps the characters.
const std::vector<CampoNegocio>& CAMPOS_NEGOCIO() {
  static const std::vector<CampoNegocio> c{
      {CLAVE_NOMBRE_NEGOCIO, QStringLiteral("Nombre *")},
      {CLAVE_RAZON_SOCIAL_NEGOCIO, QStringLiteral("Razón social")},
      {CLAVE_SUCURSAL_NEGOCIO, QStringLiteral("Sucursal")},
      {CLAVE_DIRECCION_NEGOCIO, QStringLiteral("Dirección")},
      {CLAVE_LOCALIDAD_NEGOCIO, QStringLiteral("Localidad")},
      {CLAVE_TELEFONO_NEGOCIO, QStringLiteral("Teléfono"), 10},
      {CLAVE_RFC_NEGOCIO, QStringLiteral("RFC")},
      {CLAVE_CODIGO_POSTAL_NEGOCIO, QStringLiteral("Código postal del establecimiento (para facturar CFDI)"), 5},
      {CLAVE_CORREO_NEGOCIO, QStringLiteral("Correo electrónico (solo Gmail, opcional)")},
  };
  return c;
}

DialogoInfoNegocio::DialogoInfoNegocio(QWidget* padre, Database& db) : QDialog(padre), db_(db) {
  setWindowTitle(QStringLiteral("Información de la tienda"));
  poner_icono_ventana(this, QStringLiteral("🏥"));
  setMinimumWidth(900);

  auto* raiz = new QVBoxLayout(this);
  raiz->setContentsMargins(0, 0, 0, 0);
  raiz->setSpacing(0);
  raiz->addWidget(crear_encabezado(QStringLiteral("🏪"), QStringLiteral("Información de la tienda"), this));
  auto* cuerpo = new QVBoxLayout;
  cuerpo->setContentsMargins(24, 18, 24, 20);
  cuerpo->setSpacing(12);
  raiz->addLayout(cuerpo);

  auto* rejilla = new QGridLayout;
  rejilla->setHorizontalSpacing(16);
  rejilla->setVerticalSpacing(4);
  const auto& campos = CAMPOS_NEGOCIO();
  for (std::size_t n = 0; n < campos.size(); ++n) {
    // Two fields go side by side, and each pair takes two grid rows, label above box. For n = 3:
    // column 1, label in row 2 and box in row 3.
    const int columna = int(n % 2), renglon = 2 * int(n / 2);
    auto* e = crear_etiqueta(campos[n].etiqueta, "etiqueta", this);
    e->setWordWrap(true);  // los textos largos bajan de renglón en vez de ensanchar el diálogo
    rejilla->addWidget(e, renglon, columna, Qt::AlignBottom);
    auto* caja = new QLineEdit(this);
    caja->setObjectName(campos[n].clave);
    // Zero leaves the line edit with its own default limit.
    if (campos[n].largo > 0) caja->setMaxLength(campos[n].largo);
    caja->setText(leer(db, campos[n].clave));
    rejilla->addWidget(caja, renglon + 1, columna);
    cajas_.push_back(caja);
  }
  // First free row under the pairs, rounding up for an odd count: nine fields give 2 * (10 / 2) =
  // 10, just below the last box, which sits in row 9.
  const int abajo = 2 * int((campos.size() + 1) / 2);
  rejilla->addWidget(crear_etiqueta(QStringLiteral("Régimen Fiscal (para facturar CFDI)"), "etiqueta", this), abajo, 0);
  regimen_ = new QComboBox(this);
  regimen_->setObjectName(CLAVE_REGIMEN_FISCAL_NEGOCIO);
  // The blank entry at index 0 stands for no regime chosen; its data is empty text, and that is
  // what gets saved.
  regimen_->addItem(QString(), QString());
  for (const ClaveSat& r : REGIMENES_FISCALES()) regimen_->addItem(texto_clave_sat(r), r.clave);
  const int i = regimen_->findData(leer(db, CLAVE_REGIMEN_FISCAL_NEGOCIO));
  // A code that isn't in the catalogue gives -1 and falls back to the blank entry.
  regimen_->setCurrentIndex(i > 0 ? i : 0);
  // Los nombres de régimen son largos: la lista ocupa las dos columnas para leerse entera.
  regimen_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  // With this policy the width hint comes from 30 characters and not from the longest name, which
  // would otherwise widen the whole dialog.
  regimen_->setMinimumContentsLength(30);
  rejilla->addWidget(regimen_, abajo + 1, 0, 1, 2);
  rejilla->setColumnStretch(0, 1);
  rejilla->setColumnStretch(1, 1);
  cuerpo->addLayout(rejilla);

  auto* fila = new QHBoxLayout;
  fila->addStretch(1);
  auto* guardar_b = crear_boton(QStringLiteral("Guardar"), EXITO, QStringLiteral("white"), this, forma_ajustes());
  auto* cancelar = crear_boton(QStringLiteral("Cancelar"), FONDO_ALT, TEXTO_NEUTRO, this, forma_ajustes());
  fila->addWidget(guardar_b);
  fila->addWidget(cancelar);
  cuerpo->addSpacing(6);
  cuerpo->addLayout(fila);
  connect(guardar_b, &QPushButton::clicked, this, [this] { guardar(); });
  connect(cancelar, &QPushButton::clicked, this, &QDialog::reject);

  setStyleSheet(hoja_de(padre));
  ensurePolished();  // que el tamaño al abrir se mida ya con las letras de la hoja
  cajas_.front()->setFocus();
}

// The name is checked before anything is collected. Texts are trimmed on the way out, and a box
// left blank is sent as empty text, not as an absent value.
void DialogoInfoNegocio::guardar() {
  if (cajas_.front()->text().trimmed().isEmpty()) {
    showerror(QStringLiteral("Falta un dato"), QStringLiteral("El nombre de la tienda es obligatorio."), this);
    return;
  }
  std::vector<std::pair<QString, std::optional<QString>>> valores;
  const auto& campos = CAMPOS_NEGOCIO();
  for (std::size_t n = 0; n < campos.size(); ++n) valores.emplace_back(campos[n].clave, cajas_[n]->text().trimmed());
  valores.emplace_back(CLAVE_REGIMEN_FISCAL_NEGOCIO, regimen_->currentData().toString());
  // Todo en una transacción: un nombre nuevo con la dirección vieja no sale en ningún ticket.
  try {
    db_.set_config_varias(valores);
  } catch (const std::runtime_error& e) {
    // The dialog stays open with what was typed, so the user can try again or cancel.
    showerror(QStringLiteral("No se pudo guardar"), mensaje_de(e), this);
    return;
  }
  // Set only after the write went through: whoever opened the dialog reads it to tell a save from
  // a cancel.
  guardado = true;
  accept();
}

}  // namespace bruvela
