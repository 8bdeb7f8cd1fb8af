/*
 * Provides the two dialogs of a first run: one asks for the business name and an optional logo,
 * the other creates the first administrator account. The first writes nothing to storage; it
 * leaves the trimmed name and the path of the image in public fields for its caller. The second
 * creates the employee in the database itself and reports through two flags whether the account
 * was created or the user chose to leave. In both, the results are set before the dialog closes,
 * and a rejected entry keeps it open for correction.
 */
#include "qt_ui/ventana/primer_arranque_qt.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "nucleo/database.h"
#include "nucleo/errores.h"
#include "nucleo/limites.h"
#include "nucleo/utilidades.h"
#include "qt_ui/kit/dialogos_qt.h"
#include "qt_ui/kit/estilos_qt.h"
#include "qt_ui/kit/iconos_qt.h"

namespace bruvela {

namespace {

// Used for the initial preview and again by quitar_logo(), so both states look the same.
const QString SIN_LOGO = QStringLiteral("Sin logo todavía");

// Los botones no son "por omisión": Intro lo atiende cada campo, no el primer botón que encuentre.
QLabel* centrada(const QString& texto, const QString& estilo, QWidget* padre) {
  auto* e = new QLabel(texto, padre);
  e->setAlignment(Qt::AlignCenter);
  // With an empty style no sheet is set on the label, and its look comes from the sheets of its
  // ancestors.
  if (!estilo.isEmpty()) e->setStyleSheet(estilo);
  return e;
}

}  // namespace

// ----- Bienvenida -----

DialogoBienvenida::DialogoBienvenida(QWidget* padre) : QDialog(padre) {
  setWindowTitle(QStringLiteral("Bienvenido"));
  poner_icono_ventana(this, QStringLiteral("✨"));
  setMinimumWidth(620);
  auto* raiz = new QVBoxLayout(this);
  raiz->setContentsMargins(0, 0, 0, 0);
  raiz->setSpacing(0);

  auto* banda = new QWidget(this);
  banda->setObjectName(QStringLiteral("banda"));
  banda->setAttribute(Qt::WA_StyledBackground, true);
  // The background rule is tied to the object name, so it paints only the band. The labels inside
  // get their white colour from the second rule, since their own styles set just the font.
  banda->setStyleSheet(
      QStringLiteral("QWidget#banda { background: %1; } QLabel { color: white; background: transparent; }")
          .arg(PRIMARIO()));
  auto* lb = new QVBoxLayout(banda);
  lb->setContentsMargins(24, 18, 24, 14);
  lb->addWidget(centrada(QStringLiteral("✨  Bienvenido a tu Sistema de Bruvela"),
                         QStringLiteral("font-size: 16pt; font-weight: 600;"), banda));
  lb->addWidget(centrada(QStringLiteral("Quorvex"), QStringLiteral("font-weight: 600;"), banda));
  raiz->addWidget(banda);

  auto* cuerpo = new QVBoxLayout;
  cuerpo->setContentsMargins(48, 28, 48, 32);
  cuerpo->setSpacing(6);
  raiz->addLayout(cuerpo);
  cuerpo->addWidget(centrada(QStringLiteral("¿Cómo se llama tu negocio?"),
                             QStringLiteral("font-size: 20pt; font-weight: 600; color: %1;").arg(PRIMARIO_OSCURO()),
                             this));
  auto* ayuda = centrada(QStringLiteral("Es el nombre que va a aparecer en los tickets, en los reportes\n"
                                        "y en la pantalla principal. Lo puedes cambiar después."),
                         QString(), this);
  ayuda->setObjectName(QStringLiteral("ayuda"));
  cuerpo->addWidget(ayuda);
  cuerpo->addSpacing(18);
  nombre_ = new QLineEdit(this);
  // Limits the text before trimming, so surrounding spaces use up part of the allowance.
  nombre_->setMaxLength(limites::LARGO_NOMBRE_NEGOCIO);
  nombre_->setObjectName(QStringLiteral("nombre_negocio"));
  nombre_->setAlignment(Qt::AlignCenter);
  nombre_->setStyleSheet(QStringLiteral("font-size: 20pt; padding: 8px;"));
  cuerpo->addWidget(nombre_);
  error_ = centrada(QString(), QStringLiteral("color: %1;").arg(PELIGRO), this);
  error_->setObjectName(QStringLiteral("error"));
  cuerpo->addWidget(error_);
  cuerpo->addSpacing(14);
  previa_ = centrada(SIN_LOGO, QString(), this);
  previa_->setObjectName(QStringLiteral("previa_logo"));
  // Reserves the height a chosen logo is scaled to, so the controls below do not move when one is
  // picked or removed.
  previa_->setMinimumHeight(ALTO_PREVIA_LOGO);
  cuerpo->addWidget(previa_);
  auto* fila = new QHBoxLayout;
  fila->addStretch(1);
  auto* elegir = crear_boton(QStringLiteral("Elegir logo…"), FONDO_ALT, TEXTO_NEUTRO, this, {.sin_omision = true});
  quitar_ = crear_boton(QStringLiteral("Quitar logo"), FONDO_ALT, TEXTO_NEUTRO, this, {.sin_omision = true});
  quitar_->setEnabled(false);
  fila->addWidget(elegir);
  fila->addWidget(quitar_);
  fila->addStretch(1);
  cuerpo->addLayout(fila);
  cuerpo->addSpacing(18);
  comenzar_ = crear_boton(QStringLiteral("Comenzar"), EXITO, QStringLiteral("white"), this, {.sin_omision = true});
  // Starts disabled because the name is empty; the textChanged handler enables it once there is
  // something other than spaces.
  comenzar_->setEnabled(false);
  cuerpo->addWidget(comenzar_);

  connect(nombre_, &QLineEdit::textChanged, this, [this](const QString& t) {
    const bool hay = !t.trimmed().isEmpty();
    comenzar_->setEnabled(hay);
    // The error goes away only when the name becomes usable; typing just spaces leaves it visible.
    if (hay) error_->clear();
  });
  // Return reaches comenzar() even while the button is disabled, which is why that method checks
  // the name again.
  connect(nombre_, &QLineEdit::returnPressed, this, [this] { comenzar(); });
  connect(comenzar_, &QPushButton::clicked, this, [this] { comenzar(); });
  connect(elegir, &QPushButton::clicked, this, [this] { elegir_logo(); });
  connect(quitar_, &QPushButton::clicked, this, [this] { quitar_logo(); });
  nombre_->setFocus();
  setStyleSheet(hoja());
}

void DialogoBienvenida::elegir_logo() {
  auto ruta =
      elegir_archivo_para_abrir(this, QStringLiteral("Elegir el logo de tu negocio"), QString(), FILTRO_IMAGENES);
  // Cancelling the file picker keeps any logo chosen earlier, along with its preview.
  if (!ruta) return;
  QImageReader lector(*ruta);
  // The format is recognised from the file's data, so a JPG renamed to .png can still be read.
  lector.setDecideFormatFromContent(true);
  const QImage imagen = lector.read();
  // An unreadable file changes nothing: the previous choice and its preview remain.
  if (imagen.isNull()) {
    showerror(QStringLiteral("No se pudo leer la imagen"),
              QStringLiteral("Ese archivo no se pudo abrir como imagen. Intenta con un PNG o un JPG."), this);
    return;
  }
  // Scaling keeps the proportions and also enlarges small images: at a height of 130, a 400x200
  // image becomes 260x130 and a 50x26 one becomes 250x130.
  previa_->setPixmap(QPixmap::fromImage(imagen.scaledToHeight(ALTO_PREVIA_LOGO, Qt::SmoothTransformation)));
  quitar_->setEnabled(true);
  // Recorded only after the image has been decoded. Just the path is kept, not the pixels, so the
  // file must still be there when the caller uses it.
  logo_elegido = *ruta;
}

void DialogoBienvenida::quitar_logo() {
  previa_->clear();
  previa_->setText(SIN_LOGO);
  quitar_->setEnabled(false);
  // Preview, button and stored path change together here, as they do in elegir_logo(); a new way
  // of changing the logo has to update all three.
  logo_elegido.reset();
}

void DialogoBienvenida::comenzar() {
  // A name of only spaces trims to empty and is refused, while inner spaces are preserved.
  const QString nombre = nombre_->text().trimmed();
  if (nombre.isEmpty()) {
    error_->setText(QStringLiteral("Escribe el nombre de tu negocio para continuar."));
    return;
  }
  // Set before accept() so it is ready when the caller resumes. Closing the dialog another way
  // leaves it empty even if a logo was chosen, so callers should look at this field first.
  resultado = nombre;
  accept();
}

// ----- Primer administrador -----

DialogoPrimerAdmin::DialogoPrimerAdmin(Database& db, QWidget* padre) : QDialog(padre), db_(db) {
  setWindowTitle(QStringLiteral("Bienvenido - Crear cuenta de administrador"));
  poner_icono_ventana(this, QStringLiteral("👤"));
  setMinimumWidth(520);
  auto* raiz = new QVBoxLayout(this);
  raiz->setContentsMargins(0, 0, 0, 0);
  raiz->addWidget(crear_encabezado(QStringLiteral("👤"), QStringLiteral("Crear cuenta de administrador"), this));
  auto* cuerpo = new QVBoxLayout;
  cuerpo->setContentsMargins(28, 20, 28, 24);
  cuerpo->setSpacing(10);
  raiz->addLayout(cuerpo);
  auto* ayuda = centrada(QStringLiteral("Antes de comenzar, crea la cuenta del\nadministrador principal del sistema."),
                         QString(), this);
  ayuda->setObjectName(QStringLiteral("ayuda"));
  cuerpo->addWidget(ayuda);

  auto* rejilla = new QGridLayout;
  rejilla->setColumnStretch(1, 1);
  // Adds one labelled row to the grid and returns its field, so the caller can keep the pointer.
  // It captures locals by reference and is valid only inside this constructor.
  auto campo = [&](int fila, const QString& etiqueta, const char* nombre, bool oculto) {
    rejilla->addWidget(new QLabel(etiqueta, this), fila, 0);
    auto* c = new QLineEdit(this);
    c->setObjectName(QString::fromLatin1(nombre));
    if (oculto) c->setEchoMode(QLineEdit::Password);
    rejilla->addWidget(c, fila, 1);
    return c;
  };
  nombre_ = campo(0, QStringLiteral("Nombre completo:"), "nombre", false);
  nombre_->setMaxLength(limites::LARGO_NOMBRE_PERSONA);
  usuario_ = campo(1, QStringLiteral("Usuario:"), "usuario", false);
  // The minimum is only announced in this label; crear() makes no length check of its own and
  // shows whatever refusal crear_empleado raises.
  password_ = campo(2, QStringLiteral("Contraseña (mín. 4 caracteres):"), "password", true);
  confirmacion_ = campo(3, QStringLiteral("Confirmar contraseña:"), "confirmacion", true);
  cuerpo->addLayout(rejilla);
  cuerpo->addSpacing(8);
  auto* crear_b =
      crear_boton(QStringLiteral("Crear administrador"), EXITO, QStringLiteral("white"), this, {.sin_omision = true});
  cuerpo->addWidget(crear_b, 0, Qt::AlignHCenter);
  connect(crear_b, &QPushButton::clicked, this, [this] { crear(); });
  // Return submits only from this last field; in the others it does not, because the button is not
  // a default one.
  connect(confirmacion_, &QLineEdit::returnPressed, this, [this] { crear(); });
  nombre_->setFocus();
  setStyleSheet(hoja());
}

void DialogoPrimerAdmin::crear() {
  const QString nombre = nombre_->text().trimmed();
  // Checks run in order and stop at the first failure, with the typed fields left intact. A
  // two-word name is stopped here, before the passwords are compared.
  if (!nombre_tiene_al_menos_3_palabras(nombre)) {
    showerror(QStringLiteral("Error"),
              QStringLiteral("Escribe el nombre completo: nombre y los dos apellidos (mínimo 3 palabras)."), this);
    return;
  }
  // Passwords are compared and stored as typed, without trimming, so a trailing space counts; the
  // name and user are trimmed.
  if (password_->text() != confirmacion_->text()) {
    showerror(QStringLiteral("Error"), QStringLiteral("Las contraseñas no coinciden."), this);
    return;
  }
  try {
    db_.crear_empleado(usuario_->text().trimmed(), password_->text(), nombre, true);
  } catch (const ErrorValidacion& e) {
    // Validation refusals are shown in their own words, while other failures get a prefix. Either
    // way the dialog stays open with creado still false, so the user can try again.
    showerror(QStringLiteral("Error"), e.mensaje(), this);
    return;
  } catch (const std::runtime_error& e) {
    showerror(QStringLiteral("Error"), QStringLiteral("No se pudo crear: ") + mensaje_de(e), this);
    return;
  }
  // Reached only when crear_empleado returned without throwing, so the flag means the account
  // exists.
  creado = true;
  accept();
}

void DialogoPrimerAdmin::reject() {
  // Escape and closing the window also arrive here. Answering no returns without calling the base
  // method, which keeps the dialog open with its fields as they were.
  if (!askyesno(QStringLiteral("Salir"),
                QStringLiteral("Sin una cuenta de administrador no se puede usar el programa. ¿Salir del programa?"),
                this))
    return;
  // Marks a confirmed exit for the caller; a successful crear() goes through accept() and leaves
  // it false.
  salir = true;
  QDialog::reject();
}

}  // namespace bruvela
