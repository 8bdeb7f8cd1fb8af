/*
 * Builds the sign-in dialog: the user is picked from a list of active employees, and the password
 * is checked against the database. Each attempt first consults a brake on wrong passwords, keyed
 * by database file and user; a failure is reported to it, and any wait it imposes disables the
 * button while a timer keeps the countdown current. On success the employee record is stored
 * before the dialog accepts, so the caller reads it afterwards; cancelling empties it.
 */
#include "qt_ui/ventana/login_qt.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "nucleo/database.h"
#include "nucleo/errores.h"
#include "nucleo/freno_entrada.h"
#include "qt_ui/kit/dialogos_qt.h"
#include "qt_ui/kit/estilos_qt.h"
#include "qt_ui/kit/iconos_qt.h"
#include "qt_ui/ventana/sistema_qt.h"

namespace bruvela {

namespace {

// Shared by entrar() on a failed attempt and by mostrar_espera() when a countdown ends, so the old
// waiting text does not linger.
const QString USUARIO_O_PASSWORD = QStringLiteral("Usuario o contraseña incorrectos.");

QString texto_espera(std::int64_t ms) {
  // Rounds up to whole seconds, so a pending wait is never shown as 0: 1 ms gives 1000 / 1000 = 1
  // and 1001 ms gives 2000 / 1000 = 2.
  const std::int64_t s = (ms + 999) / 1000;
  return QStringLiteral("Demasiados intentos con contraseña equivocada. Espera %1 %2 para volver a intentar.")
      .arg(s)
      .arg(s == 1 ? QStringLiteral("segundo") : QStringLiteral("segundos"));
}

}  // namespace

// The brake is held by reference, so one passed in must outlive the dialog; a null pointer selects
// the process-wide one.
VentanaLogin::VentanaLogin(Database& db, QWidget* padre, bool oscuro, FrenoDeEntrada* freno)
    : QDialog(padre), db_(db), freno_(freno ? *freno : FrenoDeEntrada::del_proceso()) {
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
  // The label can come back null, and then neither it nor its spacing is added.
  if (QLabel* logo = etiqueta_de_logo(db, LADO_LOGO, QString(), oscuro, this)) {
    cuerpo->addWidget(logo, 0, Qt::AlignHCenter);
    cuerpo->addSpacing(14);
  }

  auto* e_usuario = new QLabel(QStringLiteral("Usuario"), this);
  e_usuario->setObjectName(QStringLiteral("etiqueta"));
  cuerpo->addWidget(e_usuario);
  usuarios_ = new QComboBox(this);
  usuarios_->setObjectName(QStringLiteral("usuarios"));
  std::vector<Fila> activos;
  try {
    activos = db.listar_empleados_activos();
  } catch (const std::runtime_error& e) {
    anotar_falla(QStringLiteral("entrada"), e, QStringLiteral("No se pudieron leer los empleados"));
    // Sin lista no entra nadie; "Entrar" lo dice.
  }
  // The visible text is only for reading; the user name stored as item data is what cuenta() and
  // entrar() use.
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
  auto* entrar_b = entrar_ = crear_boton(QStringLiteral("Entrar"), PRIMARIO(), QStringLiteral("white"), this,
                                         {.alto = 38, .hover = PRIMARIO_OSCURO()});
  auto* cancelar = crear_boton(QStringLiteral("Cancelar"), FONDO_ALT, TEXTO_NEUTRO, this,
                               {.alto = 38, .hover = QStringLiteral("#dcdcdc")});
  // Intro en la contraseña lo atiende el botón por omisión.
  entrar_b->setDefault(true);
  // An auto-default button becomes the default while it has focus; turning that off leaves
  // "Entrar" in the role.
  cancelar->setAutoDefault(false);
  fila->addWidget(entrar_b);
  fila->addWidget(cancelar);
  cuerpo->addLayout(fila);
  connect(entrar_b, &QPushButton::clicked, this, [this] { entrar(); });
  connect(cancelar, &QPushButton::clicked, this, [this] { reject(); });
  // La espera corre con el reloj, sin detener nada: la ventana sigue respondiendo.
  espera_ = new QTimer(this);
  espera_->setInterval(250);
  connect(espera_, &QTimer::timeout, this, [this] { mostrar_espera(); });
  // Connected after the list is filled, so adding items does not trigger it. Each user has a
  // separate wait, hence the recheck on every change.
  connect(usuarios_, &QComboBox::currentIndexChanged, this, [this] { mostrar_espera(); });
  // Covers the user selected at opening, who may already have a wait pending in a brake that
  // outlives this window. It uses the button, the error label and the timer, so all three must
  // exist by now.
  mostrar_espera();
  password_->setFocus();
  setStyleSheet(hoja(oscuro));
}

QString VentanaLogin::cuenta() const {
  QString archivo;
  try {
    archivo = db_.ruta_archivo();
  } catch (const std::runtime_error&) {
  }
  // The path keeps equal user names in different database files apart. If the path cannot be read,
  // the key still separates users.
  return archivo + QLatin1Char('\n') + usuarios_->currentData().toString();
}

void VentanaLogin::mostrar_espera() {
  // With nobody selected the wait counts as 0, which leaves the button enabled so that entrar()
  // can explain what is missing.
  const std::int64_t ms = usuarios_->currentIndex() < 0 ? 0 : freno_.espera_ms(cuenta());
  entrar_->setEnabled(ms == 0);
  if (ms > 0) {
    error_->setText(texto_espera(ms));
    if (!espera_->isActive()) espera_->start();
    return;
  }
  // Text is replaced only when a countdown was running; otherwise a message just set by entrar()
  // stays in place.
  if (espera_->isActive()) {
    espera_->stop();
    error_->setText(USUARIO_O_PASSWORD);
  }
}

void VentanaLogin::entrar() {
  if (usuarios_->currentIndex() < 0) {
    error_->setText(QStringLiteral("Selecciona un usuario."));
    return;
  }
  // Mientras dure la espera la contraseña ni se revisa: así la espera frena de verdad.
  if (freno_.espera_ms(cuenta()) > 0) {
    mostrar_espera();
    return;
  }
  std::optional<Fila> registro;
  try {
    // An exception here means the check could not be made, so it is not counted as a wrong
    // password and the typed text is kept.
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
    // The failure is recorded before mostrar_espera() runs, so a wait it causes appears at once
    // and replaces the message set above.
    freno_.fallo(cuenta());
    mostrar_espera();
    return;
  }
  freno_.acierto(cuenta());
  empleado = std::move(registro);
  // Lo que el almacén no pudo dejar listo al abrir el archivo lo ve, una vez, el administrador que entra.
  if (empleado->bandera(QStringLiteral("es_admin"))) {
    // Taken only when an administrator enters; other employees sign in without touching the
    // pending warnings.
    const QStringList avisos = db_.tomar_advertencias();
    if (!avisos.isEmpty()) showwarning(QStringLiteral("Datos por revisar"), avisos.join(QStringLiteral("\n\n")), this);
  }
  accept();
}

void VentanaLogin::reject() {
  // Cancel, Escape and closing the window all come through here, so none of them leaves a record
  // behind.
  empleado.reset();
  QDialog::reject();
}

}  // namespace bruvela
