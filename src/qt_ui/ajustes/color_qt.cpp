/*
 * Lets the user pick the main colour of the system, shows it in a sample and stores it. color_ is
 * the single source for the sample, the picker's starting point and the saved value. color_inicial
 * gives it its first value and elegir replaces it only with text that passes es_color, in
 * lowercase. Nothing reaches the configuration or the running program until guardar, which writes
 * first and applies afterwards.
 */
#include "qt_ui/ajustes/color_qt.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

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
  FormaBoton f;
  f.alto = 36;
  return f;
}

// El color con el que abre: el guardado si es un color; sin guardar, el vigente; si lo guardado
// no es un color, el de fábrica (no se ofrece guardar basura de vuelta).
QString color_inicial(Database& db) {
  // Stays empty both when nothing is saved and when reading fails, so the two cases end up with
  // the colour now in use.
  std::optional<QString> guardado;
  try {
    guardado = db.get_config_opt(CLAVE_COLOR_SISTEMA);
  } catch (const std::runtime_error& e) {
    anotar_falla(QStringLiteral("color del sistema"), e, QStringLiteral("Leer el color"));
  }
  // Spaces and capitals are evened out: " #1A73E8 " becomes "#1a73e8". Text made only of spaces
  // counts as nothing saved.
  const QString t = guardado.value_or(QString()).trimmed();
  // The colour in use is checked as well, so the dialog does not start from something that is not
  // a colour.
  if (t.isEmpty()) return es_color(PRIMARIO()) ? PRIMARIO().toLower() : PRIMARIO_DE_FABRICA;
  return es_color(t) ? t.toLower() : PRIMARIO_DE_FABRICA;
}

}  // namespace

// color_ is set in the initialiser list because the body already paints the sample with it.
DialogoColorSistema::DialogoColorSistema(QWidget* padre, Database& db)
    : QDialog(padre), db_(db), color_(color_inicial(db)) {
  setWindowTitle(QStringLiteral("Color del sistema"));
  poner_icono_ventana(this, QStringLiteral("🎨"));
  setMinimumWidth(460);

  auto* raiz = new QVBoxLayout(this);
  raiz->setContentsMargins(0, 0, 0, 0);
  raiz->setSpacing(0);
  raiz->addWidget(crear_encabezado(QStringLiteral("🎨"), QStringLiteral("Color del sistema"), this));
  auto* cuerpo = new QVBoxLayout;
  cuerpo->setContentsMargins(24, 18, 24, 20);
  cuerpo->setSpacing(12);
  raiz->addLayout(cuerpo);

  auto* ayuda = crear_etiqueta(
      QStringLiteral("Es el color de los encabezados y los botones principales. Se aplica en cuanto lo guardas."),
      "ayuda", this);
  ayuda->setWordWrap(true);
  cuerpo->addWidget(ayuda);

  muestra_ = new QLabel(this);
  muestra_->setObjectName(QStringLiteral("muestra"));
  muestra_->setMinimumHeight(60);
  cuerpo->addWidget(muestra_);
  // Needs muestra_ to exist already, so it comes after the label is created.
  pintar_muestra();

  auto* elegir_b =
      crear_boton(QStringLiteral("Elegir color…"), PRIMARIO(), QStringLiteral("white"), this, forma_ajustes());
  auto* fila_elegir = new QHBoxLayout;
  fila_elegir->addWidget(elegir_b);
  fila_elegir->addStretch(1);
  cuerpo->addLayout(fila_elegir);

  auto* fila = new QHBoxLayout;
  fila->addStretch(1);
  auto* guardar_b = crear_boton(QStringLiteral("Guardar"), EXITO, QStringLiteral("white"), this, forma_ajustes());
  auto* cancelar = crear_boton(QStringLiteral("Cancelar"), FONDO_ALT, TEXTO_NEUTRO, this, forma_ajustes());
  fila->addWidget(guardar_b);
  fila->addWidget(cancelar);
  cuerpo->addLayout(fila);
  connect(elegir_b, &QPushButton::clicked, this, [this] { elegir(); });
  connect(guardar_b, &QPushButton::clicked, this, [this] { guardar(); });
  connect(cancelar, &QPushButton::clicked, this, &QDialog::reject);

  setStyleSheet(hoja_de(padre));
  ensurePolished();  // que el tamaño al abrir se mida ya con las letras de la hoja
}

// Leaves color_ untouched if the picker returns nothing or a text that is not a colour; the sample
// is repainted only after a real change.
void DialogoColorSistema::elegir() {
  auto c = elegir_color(this, color_, QStringLiteral("Color del sistema"));
  if (!c) return;
  const QString t = c->trimmed().toLower();
  if (!es_color(t)) return;
  color_ = t;
  pintar_muestra();
}

void DialogoColorSistema::guardar() {
  try {
    // If writing fails, the function returns before aplicar_color, so the program does not show a
    // colour that was not stored. The dialog stays open to try again.
    db_.set_config(CLAVE_COLOR_SISTEMA, color_);
  } catch (const std::runtime_error& e) {
    showerror(QStringLiteral("No se pudo guardar"), mensaje_de(e), this);
    return;
  }
  aplicar_color(color_);
  guardado = true;
  accept();
}

void DialogoColorSistema::pintar_muestra() {
  muestra_->setText(QStringLiteral("  ") + color_);
  // Each arg call fills the lowest marker still left: the first puts the colour in %1 and the
  // second the point size in %2.
  muestra_->setStyleSheet(QStringLiteral("QLabel { background: %1; color: white; font-weight: bold; font-size: %2pt; "
                                         "border-radius: 6px; padding: 12px; }")
                              .arg(color_)
                              .arg(PT_MEDIANA));
}

}  // namespace bruvela
