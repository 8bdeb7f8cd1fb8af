#include "qt_ui/ajustes/apariencia_qt.h"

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

// rol becomes the object name, which is what a Qt style sheet can use to select the label.
QLabel* etiqueta(const QString& texto, const char* rol, QWidget* padre) {
  auto* e = new QLabel(texto, padre);
  e->setObjectName(QString::fromLatin1(rol));
  e->setWordWrap(true);
  return e;
}

template <typename Opciones>
void llenar(QComboBox* combo, const Opciones& opciones, const QString& guardada) {
  // The visible text and the stored key travel together; the key goes in the item data, where
  // findData and elecciones look it up.
  for (const auto& o : opciones) combo->addItem(o.etiqueta, o.clave);
  // findData gives -1 when the saved key is not among the options, for example after an option is
  // removed. The first one is then selected instead of leaving the list blank.
  int i = combo->findData(guardada);
  combo->setCurrentIndex(i >= 0 ? i : 0);
}

// A setting that cannot be read is noted and replaced by its default, so the dialog still opens
// with the others.
QString leer(Database& db, const QString& clave, const QString& por_omision) {
  try {
    return db.get_config(clave, por_omision);
  } catch (const std::runtime_error& e) {
    anotar_falla(QStringLiteral("apariencia"), e, QStringLiteral("Valor por omisión"));
    return por_omision;
  }
}

}  // namespace

DialogoApariencia::DialogoApariencia(QWidget* padre, Database& db) : QDialog(padre), db_(db) {
  setWindowTitle(QStringLiteral("Apariencia"));
  poner_icono_ventana(this, QStringLiteral("🎨"));
  setMinimumWidth(560);

  auto* raiz = new QVBoxLayout(this);
  raiz->setContentsMargins(0, 0, 0, 16);
  raiz->addWidget(crear_encabezado(QStringLiteral("🎨"), QStringLiteral("Apariencia"), this));
  auto* cuerpo = new QVBoxLayout;
  cuerpo->setContentsMargins(20, 12, 20, 0);
  cuerpo->setSpacing(8);
  raiz->addLayout(cuerpo);

  auto* tablas = new QGroupBox(QStringLiteral("Tablas"), this);
  auto* lt = new QVBoxLayout(tablas);
  lt->addWidget(etiqueta(QStringLiteral("El resaltado alternado (zebra) siempre corre por filas: las tablas de este "
                                        "sistema no pueden alternar por columnas."),
                         "ayuda", tablas));
  // Las dos listas lado a lado: el diálogo cabe entero en una pantalla baja (1366 × 768 con escala).
  auto* listas = new QGridLayout;
  listas->setHorizontalSpacing(12);
  listas->addWidget(etiqueta(QStringLiteral("Color de encabezado"), "etiqueta", tablas), 0, 0);
  encabezado_ = new QComboBox(tablas);
  llenar(encabezado_, COLORES_ENCABEZADO(), leer(db, CLAVE_COLOR_ENCABEZADO, COLOR_ENCABEZADO_POR_OMISION));
  listas->addWidget(encabezado_, 1, 0);
  listas->addWidget(etiqueta(QStringLiteral("Estilo de zebra"), "etiqueta", tablas), 0, 1);
  zebra_ = new QComboBox(tablas);
  llenar(zebra_, ESTILOS_ZEBRA(), leer(db, CLAVE_ESTILO_ZEBRA, ESTILO_ZEBRA_POR_OMISION));
  listas->addWidget(zebra_, 1, 1);
  // Bajo una ayuda que se parte en renglones, el acomodo por alto-para-ancho puede dejarles casi nada.
  for (QComboBox* c : {encabezado_, zebra_}) c->setMinimumHeight(c->sizeHint().height());
  lt->addLayout(listas);
  cuerpo->addWidget(tablas);

  auto* letra = new QGroupBox(QStringLiteral("Letra"), this);
  auto* ll = new QVBoxLayout(letra);
  ll->addWidget(etiqueta(QStringLiteral("La tipografía de todo el sistema. El tamaño no se toca aquí: Qt lo ajusta "
                                        "solo según la pantalla."),
                         "ayuda", letra));
  fuente_ = new QComboBox(letra);
  llenar(fuente_, FUENTES(), leer(db, CLAVE_FUENTE, FUENTE_POR_OMISION));
  ll->addWidget(fuente_);
  cuerpo->addWidget(letra);

  auto* caja = new QGroupBox(QStringLiteral("Color de la Caja"), this);
  auto* lc = new QVBoxLayout(caja);
  lc->addWidget(etiqueta(QStringLiteral("Va aparte del color del sistema: es la pantalla que se mira todo el día, y "
                                        "muchos negocios la quieren distinta sin repintar el resto."),
                         "ayuda", caja));
  auto* fila_color = new QHBoxLayout;
  muestra_ = new QLabel(caja);
  muestra_->setMinimumHeight(46);
  fila_color->addWidget(muestra_, 1);
  auto* elegir = crear_boton(QStringLiteral("Elegir color…"), PRIMARIO(), QStringLiteral("white"), caja);
  fila_color->addWidget(elegir);
  lc->addLayout(fila_color);
  cuerpo->addWidget(caja);
  color_caja_ = color_de_la_caja(db);
  pintar_muestra();
  connect(elegir, &QPushButton::clicked, this, [this] {
    if (auto c = elegir_color(this, color_caja_, QStringLiteral("Color de la Caja"))) {
      color_caja_ = *c;
      pintar_muestra();
    }
  });

  auto* botones = new QHBoxLayout;
  auto* fabrica = crear_boton(QStringLiteral("Restaurar lo de fábrica"), FONDO_ALT, TEXTO_NEUTRO, this);
  auto* cancelar = crear_boton(QStringLiteral("Cancelar"), FONDO_ALT, TEXTO_NEUTRO, this);
  auto* guardar_b = crear_boton(QStringLiteral("Guardar"), EXITO, QStringLiteral("white"), this);
  botones->addWidget(fabrica);
  botones->addStretch(1);
  botones->addWidget(cancelar);
  botones->addWidget(guardar_b);
  cuerpo->addLayout(botones);
  connect(fabrica, &QPushButton::clicked, this, [this] { restaurar_de_fabrica(); });
  connect(cancelar, &QPushButton::clicked, this, &QDialog::reject);
  connect(guardar_b, &QPushButton::clicked, this, [this] { guardar(); });

  setStyleSheet(hoja_de(padre));
}

// Returns the keys in the item data, not the visible labels. The values fill the struct by
// position, so their order has to match that of its fields.
DialogoApariencia::Elecciones DialogoApariencia::elecciones() const {
  return {encabezado_->currentData().toString(), zebra_->currentData().toString(), fuente_->currentData().toString(),
          color_caja_};
}

// These keys have to exist in the option lists. If one were missing, findData would give -1, the
// list would be left with no selection and elecciones would return an empty string for it.
void DialogoApariencia::restaurar_de_fabrica() {
  encabezado_->setCurrentIndex(encabezado_->findData(QStringLiteral("gris")));
  zebra_->setCurrentIndex(zebra_->findData(QStringLiteral("gris")));
  fuente_->setCurrentIndex(fuente_->findData(QStringLiteral("segoe")));
  color_caja_ = COLOR_CAJA_DE_FABRICA;
  pintar_muestra();
}

// On a failure the dialog stays open with the choices still on screen, so the user can try again.
// The appearance is reloaded only after the four values have been written.
void DialogoApariencia::guardar() {
  const Elecciones e = elecciones();
  try {
    db_.set_config(CLAVE_COLOR_ENCABEZADO, e.color_encabezado_tabla);
    db_.set_config(CLAVE_ESTILO_ZEBRA, e.estilo_zebra_tabla);
    db_.set_config(CLAVE_FUENTE, e.fuente_sistema);
    db_.set_config(CLAVE_COLOR_CAJA, e.color_ventas_fondo);
  } catch (const std::runtime_error& ex) {
    showerror(QStringLiteral("Error"), QStringLiteral("No se pudo guardar la apariencia:\n%1").arg(mensaje_de(ex)),
              this);
    return;
  }
  cargar_apariencia(db_);
  // Set before accept, so the flag is already right when the dialog finishes.
  guardado = true;
  accept();
}

void DialogoApariencia::pintar_muestra() {
  muestra_->setText(QStringLiteral("  ") + color_caja_);
  // Both values go in a single arg call, which replaces the markers in one pass and does not
  // search the inserted text for more of them.
  muestra_->setStyleSheet(
      QStringLiteral("QLabel { background: %1; color: %2; font-weight: bold; border-radius: 6px; padding: 10px; }")
          .arg(color_caja_, TEXTO_VENTAS));
}

}  // namespace bruvela
