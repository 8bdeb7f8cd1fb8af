/*
 * Builds the modal login window and checks the typed password against the database. The
 * constructor fills the list with active employees and wires Entrar to entrar() and Cancelar to
 * reject(). A successful check leaves the employee's record in empleado and closes the dialog with
 * accept(); a failed one writes to the error line and keeps it open. The caller should read
 * empleado once the dialog has closed, since cancelling empties it.
 */
#include "qt_ui/ventana/login_qt.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "nucleo/database.h"
#include "nucleo/errores.h"
#include "qt_ui/kit/dialogos_qt.h"
#include "qt_ui/kit/estilos_qt.h"
#include "qt_ui/kit/iconos_qt.h"
#include "qt_ui/ventana/sistema_qt.h"

namespace bruvela {

namespace {

const QString USUARIO_O_PASSWORD = QStringLiteral("Usuario o contraseña incorrectos.");

}  // namespace

VentanaLogin::VentanaLogin(Database& db, QWidget* padre, bool oscuro) : QDialog(padre), db_(db) {
  setWindowTitle(QStringLiteral("Iniciar sesión"));
  poner_icono_ventana(this, QStringLiteral("🔐"));
  setMinimumWidth(460);
  setModal(true);
  auto* raiz = new QVBoxLayout(this);
  raiz->setContentsMargins(0, 0, 0, 0);
  raiz->setSpacing(0);
  raiz->addWidget(crear_encabezado(QStringLiteral("🔐"), QStringLiteral("Iniciar sesión"), this));
  auto* cuerpo = new QVBoxLayout;
  cuerpo->setContentsMargins(30, 24, 30, 24);
  cuerpo->setSpacing(6);
  raiz->addLayout(cuerpo);
  // With no logo label to show, the spacing is skipped too, so the user field moves up.
  if (QLabel* logo = etiqueta_de_logo(db, LADO_LOGO, QString(), oscuro, this)) {
    cuerpo->addWidget(logo, 0, Qt::AlignHCenter);
    cuerpo->addSpacing(14);
  }

  auto* e_usuario = new QLabel(QStringLiteral("Usuario"), this);
  e_usuario->setObjectName(QStringLiteral("etiqueta"));
  cuerpo->addWidget(e_usuario);
  usuarios_ = new QComboBox(this);
  usuarios_->setObjectName(QStringLiteral("usuarios"));
  // Declared outside the try so that a failed read leaves an empty list and the window still gets
  // built; the combo box then has index -1, which entrar() checks.
  std::vector<Fila> activos;
  try {
    activos = db.listar_empleados_activos();
  } catch (const std::runtime_error& e) {
    anotar_falla(QStringLiteral("entrada"), e, QStringLiteral("No se pudieron leer los empleados"));
    // Sin lista no entra nadie; "Entrar" lo dice.
  }
  // The visible text and the stored data differ: Ana Ruiz with user ana is shown as "Ana Ruiz
  // (ana)", but entrar() passes just "ana" to autenticar().
  for (const Fila& f : activos)
    usuarios_->addItem(QStringLiteral("%1 (%2)").arg(f.texto("nombre_completo"), f.texto("usuario")),
                       f.texto("usuario"));
  cuerpo->addWidget(usuarios_);
  cuerpo->addSpacing(8);

  auto* e_password = new QLabel(QStringLiteral("Contraseña"), this);
  e_password->setObjectName(QStringLiteral("etiqueta"));
  cuerpo->addWidget(e_password);
  password_ = new QLineEdit(this);
  password_->setObjectName(QStringLiteral("password"));
  password_->setEchoMode(QLineEdit::Password);
  cuerpo->addWidget(password_);
  error_ = new QLabel(this);
  error_->setObjectName(QStringLiteral("aviso"));
  error_->setWordWrap(true);
  cuerpo->addWidget(error_);

  cuerpo->addSpacing(18);
  auto* fila = new QHBoxLayout;
  fila->addStretch(1);
  auto* entrar_b = crear_boton(QStringLiteral("Entrar"), PRIMARIO(), QStringLiteral("white"), this,
                               {.alto = 38, .hover = PRIMARIO_OSCURO()});
  auto* cancelar = crear_boton(QStringLiteral("Cancelar"), FONDO_ALT, TEXTO_NEUTRO, this,
                               {.alto = 38, .hover = QStringLiteral("#dcdcdc")});
  // Intro en la contraseña lo atiende el botón por omisión.
  entrar_b->setDefault(true);
  // Without this, Cancelar would take over as the default button when focused, and Enter there
  // would cancel instead of logging in.
  cancelar->setAutoDefault(false);
  fila->addWidget(entrar_b);
  fila->addWidget(cancelar);
  cuerpo->addLayout(fila);
  connect(entrar_b, &QPushButton::clicked, this, [this] { entrar(); });
  connect(cancelar, &QPushButton::clicked, this, [this] { reject(); });
  password_->setFocus();
  setStyleSheet(hoja(oscuro));
}

void VentanaLogin::entrar() {
  if (usuarios_->currentIndex() < 0) {
    error_->setText(QStringLiteral("Selecciona un usuario."));
    return;
  }
  std::optional<Fila> registro;
  try {
    // An exception means the check could not be made; an empty result means the credentials were
    // rejected. Each gets its own message, and only the rejection clears the password.
    registro = db_.autenticar(usuarios_->currentData().toString(), password_->text());
  } catch (const std::runtime_error& e) {
    error_->setText(QStringLiteral("No se pudo revisar la contraseña: %1").arg(mensaje_de(e)));
    return;
  }
  if (!registro) {
    // Solo se vacía la contraseña: quien se equivocó de tecla no vuelve a elegirse en la lista.
    error_->setText(USUARIO_O_PASSWORD);
    password_->clear();
    password_->setFocus();
    return;
  }
  // registro is moved from here, so the lines below must read empleado.
  empleado = std::move(registro);
  // Lo que el almacén no pudo dejar listo al abrir el archivo lo ve, una vez, el administrador que entra.
  if (empleado->bandera(QStringLiteral("es_admin"))) {
    const QStringList avisos = db_.tomar_advertencias();
    if (!avisos.isEmpty()) showwarning(QStringLiteral("Datos por revisar"), avisos.join(QStringLiteral("\n\n")), this);
  }
  accept();
}

// Escape and the window's close button also arrive here through QDialog, so no way of cancelling
// leaves a record behind.
void VentanaLogin::reject() {
  empleado.reset();
  QDialog::reject();
}

}  // namespace bruvela
