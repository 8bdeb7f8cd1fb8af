/*
 * Edits the settings of the outgoing mail account, tests them against the server and stores them.
 * The constructor fills the form from the saved configuration, with defaults for what is absent.
 * config_actual turns the form back into the same keys, and both probar and guardar use it after
 * validar, so what is tested is what would be saved. enviador_smtp is separate from the form: it
 * wraps the send options in a function that sends a message with the account the message carries.
 */
#include "qt_ui/ajustes/correo_qt.h"

#include <QApplication>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>
#include <stdexcept>

#include "nucleo/claves_config.h"
#include "nucleo/database.h"
#include "nucleo/errores.h"
#include "qt_ui/kit/dialogos_qt.h"
#include "qt_ui/kit/estilos_qt.h"
#include "qt_ui/kit/registro_dialogos_qt.h"
#include "qt_ui/reportes/archivo_reporte_qt.h"
#include "servicios/cobros_comun.h"

namespace bruvela {

namespace {

const QString NARANJA = QStringLiteral("#f59e0b");
// The same list goes to leer_config and guardar_config. Both have to name the same fields, or a
// value written one way would be read back another.
const QStringList CAMPOS_CIFRADOS_CORREO{correo::CAMPO_CONTRASENA};

// The dialog lives only during this call. The answer comes from guardado and not from how the
// window was closed.
const RegistroDeDialogo registro{QStringLiteral("correo"), [](const ContextoDialogo& ctx) {
                                   DialogoCorreo d(ctx.padre, ctx.db);
                                   ejecutar(d);
                                   return d.guardado;
                                 }};

// El cursor de espera mientras la prueba bloquea la ventana.
struct CursorOcupado {
  // The override cursor is a stack in Qt, so each set needs its restore. Leaving that to the
  // destructor covers an exception during the test as well.
  CursorOcupado() { QApplication::setOverrideCursor(Qt::WaitCursor); }
  ~CursorOcupado() { QApplication::restoreOverrideCursor(); }
};

}  // namespace

const QStringList& PASOS_GMAIL() {
  static const QStringList pasos{
      QStringLiteral("Entra a tu cuenta de Google desde el navegador."),
      QStringLiteral("Activa la verificación en dos pasos si no la tienes (Google la exige para el siguiente paso)."),
      QStringLiteral("Abre la página de contraseñas de aplicación: %1 (o el botón de abajo).")
          .arg(PAGINA_CONTRASENAS_GOOGLE.toString()),
      QStringLiteral("Crea una nueva, ponle un nombre como «Lavandería» y dale «Crear»."),
      QStringLiteral("Copia la clave de 16 caracteres que te muestra Google (sin espacios) y pégala aquí en "
                     "«Contraseña» — NO tu contraseña normal de Gmail."),
  };
  return pasos;
}

// The options are moved into the returned function, which therefore owns them and can be called
// long after this one has returned.
EnviadorCorreo enviador_smtp(correo::Opciones opciones) {
  return [opciones = std::move(opciones)](const CorreoSaliente& c) -> ResultadoEnvioCorreo {
    // An empty attachment is passed as "no attachment" instead of as a file of zero bytes.
    const std::optional<QByteArray> adjunto = c.adjunto.isEmpty() ? std::nullopt : std::optional(c.adjunto);
    const correo::Resultado r =
        correo::enviar_correo(c.cuenta, c.destinatario, c.asunto, c.cuerpo, adjunto, c.nombre_adjunto, opciones);
    return {r.exito, r.mensaje};
  };
}

DialogoCorreo::DialogoCorreo(QWidget* padre, Database& db, correo::Opciones opciones)
    : DialogoBase(padre, QStringLiteral("Configuración de correo"), QStringLiteral("✉")),
      db_(db),
      opciones_(std::move(opciones)) {
  // Más que lo mínimo de 760: así el título de los pasos y un correo largo se leen enteros.
  setMinimumWidth(920);
  // Starts as an empty object so that, if reading fails, the form still opens with its defaults
  // instead of stopping the user from entering the data again.
  Json config = Json::object();
  try {
    config = leer_config(db_, CLAVE_CONFIG_CORREO, CAMPOS_CIFRADOS_CORREO);
  } catch (const std::runtime_error& e) {
    anotar_falla(QStringLiteral("ajustes"), e, QStringLiteral("No se pudieron leer los ajustes de correo"));
  }
  const auto valor = [&](const char* c) { return texto_de_config(config, c); };

  // Dos columnas del mismo ancho: el tamaño lo reparten las proporciones, no lo que pide cada una.
  auto* columnas = new QHBoxLayout();
  columnas->setSpacing(20);
  auto* izquierda = new QWidget(this);
  auto* derecha = new QWidget(this);
  for (QWidget* c : {izquierda, derecha}) {
    c->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    // Two columns of 420 plus the 20 between them make 860, which fits in the minimum width of 920
    // and leaves 60 for margins.
    c->setMinimumWidth(420);
    columnas->addWidget(c, 1);
  }
  cuerpo()->addLayout(columnas);

  auto* izq = new QVBoxLayout(izquierda);
  izq->setContentsMargins(0, 0, 0, 0);
  izq->addWidget(etiqueta(QStringLiteral("Si usas Gmail: el servidor es %1 y el puerto 587. En «Contraseña» no va la "
                                         "de tu cuenta sino una contraseña de aplicación («contraseña de aplicación»); "
                                         "a la derecha están los pasos para sacarla.")
                              .arg(SERVIDOR_GMAIL),
                          true));

  auto* rejilla = new QGridLayout();
  rejilla->setContentsMargins(0, 12, 0, 0);
  rejilla->setColumnStretch(1, 1);
  const QString host = valor("host");
  // The Gmail server is suggested only when no host is saved, so another provider's server is not
  // replaced.
  campo_servidor = new QLineEdit(host.isEmpty() ? SERVIDOR_GMAIL : host, this);
  campo_puerto = new QSpinBox(this);
  campo_puerto->setRange(1, 65535);
  int puerto = correo::PUERTO_POR_OMISION;
  // A port that is missing, not an integer or out of range leaves the default. It is read as long
  // long so the range is checked before narrowing: 4294967883 cast straight to a 32-bit int would
  // usually come out as 587 and look valid.
  if (auto it = config.find("puerto"); it != config.end() && it->is_number_integer()) {
    const auto p = it->get<long long>();
    if (p >= 1 && p <= 65535) puerto = static_cast<int>(p);
  }
  campo_puerto->setValue(puerto);
  campo_usuario = new QLineEdit(valor("usuario"), this);
  campo_usuario->setPlaceholderText(QStringLiteral("tucorreo@gmail.com"));
  campo_contrasena = new QLineEdit(valor("contrasena"), this);
  campo_contrasena->setEchoMode(QLineEdit::Password);
  campo_remitente = new QLineEdit(valor("remitente"), this);
  campo_remitente->setPlaceholderText(QStringLiteral("p. ej. Lavandería Bruvela"));
  const std::pair<const char*, QWidget*> filas[] = {{"Servidor SMTP *", campo_servidor},
                                                    {"Puerto *", campo_puerto},
                                                    {"Usuario (correo) *", campo_usuario},
                                                    {"Contraseña *", campo_contrasena},
                                                    {"Nombre de remitente", campo_remitente}};
  // Lo guardado se lee desde el principio, no desde el final.
  for (QLineEdit* c : {campo_servidor, campo_usuario, campo_remitente}) c->setCursorPosition(0);
  int fila = 0;
  // Label and field share a row, and fila advances only after the second one is placed. The order
  // of the table above is the order on screen.
  for (const auto& [texto, campo] : filas) {
    rejilla->addWidget(etiqueta(QString::fromUtf8(texto)), fila, 0);
    rejilla->addWidget(campo, fila++, 1);
  }
  izq->addLayout(rejilla);

  casilla_tls = new QCheckBox(QStringLiteral("Usar TLS (recomendado)"), this);
  const auto tls = config.find("usar_tls");
  // TLS is turned off only by an explicit false. A missing key, or a value of another type such as
  // the text "false", leaves it on, so damaged settings do not silently remove the encryption.
  casilla_tls->setChecked(!(tls != config.end() && tls->is_boolean() && !tls->get<bool>()));
  izq->addSpacing(6);
  izq->addWidget(casilla_tls);
  aviso_sin_tls = crear_etiqueta(QStringLiteral("Sin TLS la contraseña y los correos viajan sin cifrar: cualquiera en "
                                                "la red podría leerlos. Quítalo solo si tu proveedor no acepta TLS."),
                                 "aviso", this);
  aviso_sin_tls->setWordWrap(true);
  aviso_sin_tls->setTextFormat(Qt::PlainText);
  izq->addWidget(aviso_sin_tls);
  izq->addStretch(1);

  auto* der = new QVBoxLayout(derecha);
  der->setContentsMargins(0, 0, 0, 0);
  grupo_pasos = new QGroupBox(QStringLiteral("Cómo sacar la contraseña de aplicación (Gmail)"), derecha);
  auto* pasos = new QVBoxLayout(grupo_pasos);
  for (int i = 0; i < PASOS_GMAIL().size(); ++i)
    pasos->addWidget(etiqueta(QStringLiteral("%1.  %2").arg(i + 1).arg(PASOS_GMAIL()[i]), true));
  boton_google = crear_boton(QStringLiteral("Abrir la página de Google"), NARANJA, QStringLiteral("white"), this,
                             FormaBoton{.alto = 36, .sin_omision = true});
  connect(boton_google, &QPushButton::clicked, this, [] { abrir_enlace(PAGINA_CONTRASENAS_GOOGLE); });
  pasos->addSpacing(4);
  pasos->addWidget(boton_google, 0, Qt::AlignLeft);
  pasos->addWidget(etiqueta(QStringLiteral("¿Usas otro proveedor (Outlook, Yahoo…)? Busca «contraseña de aplicación» "
                                           "en su ayuda: el procedimiento es parecido."),
                            true));
  der->addWidget(grupo_pasos);
  der->addStretch(1);

  botonera(true);
  connect(casilla_tls, &QCheckBox::toggled, this, [this] { mostrar_aviso_tls(); });
  // toggled fires only on a change, so the initial state of the notice has to be set by hand.
  mostrar_aviso_tls();
  setStyleSheet(hoja_de(padre));
}

void DialogoCorreo::mostrar_aviso_tls() {
  aviso_sin_tls->setVisible(!casilla_tls->isChecked());
  // The notice takes up space, so the height is adjusted when it appears or goes. During
  // construction the window is not visible yet and there is nothing to adjust.
  if (isVisible()) ajustar_alto();
}

// Server, user and sender lose the spaces around them, which often come along when pasting. The
// password is kept exactly as typed, since a space may be part of it.
Json DialogoCorreo::config_actual() const {
  Json c = Json::object();
  c["host"] = campo_servidor->text().trimmed().toStdString();
  c["puerto"] = campo_puerto->value();
  c["usuario"] = campo_usuario->text().trimmed().toStdString();
  c["remitente"] = campo_remitente->text().trimmed().toStdString();
  c["contrasena"] = campo_contrasena->text().toStdString();
  c["usar_tls"] = casilla_tls->isChecked();
  return c;
}

// Checks only that the data is there, not that it works; that is what probar is for. The port
// needs no check because its field admits only 1 to 65535, and the sender's name is optional. A
// server or user made only of spaces counts as empty.
bool DialogoCorreo::validar() {
  if (campo_servidor->text().trimmed().isEmpty() || campo_usuario->text().trimmed().isEmpty() ||
      campo_contrasena->text().isEmpty()) {
    showerror(QStringLiteral("Faltan datos"), QStringLiteral("Servidor, usuario y contraseña son obligatorios."), this);
    return false;
  }
  return true;
}

// Tests what is on screen, even if it has not been saved, and stores nothing.
void DialogoCorreo::probar() {
  if (!validar()) return;
  correo::Resultado r;
  {
    // The inner block ends before the result is shown, so the message does not appear with the
    // wait cursor still on.
    CursorOcupado ocupado;
    r = correo::probar_conexion(config_actual(), opciones_);
  }
  if (r.exito)
    showinfo(QStringLiteral("Conexión correcta"), QStringLiteral("El servidor aceptó las credenciales."), this);
  else
    showerror(QStringLiteral("No se pudo conectar"),
              QStringLiteral("%1\n\nRevisa el servidor, el puerto y la contraseña de aplicación.").arg(r.mensaje),
              this);
}

void DialogoCorreo::guardar() {
  if (!validar()) return;
  try {
    // Both handlers return without setting guardado and leave the dialog open, so what was typed
    // is not lost.
    guardar_config(db_, CLAVE_CONFIG_CORREO, config_actual(), CAMPOS_CIFRADOS_CORREO);
  } catch (const ErrorProteccion& e) {
    // This failure has its own message so the user knows that it was the password protection, and
    // not the form, that prevented saving.
    showerror(QStringLiteral("No se pudo guardar"),
              QStringLiteral("No se pudo proteger la contraseña, así que no se guardó nada.\n\n%1").arg(e.mensaje()),
              this);
    return;
  } catch (const std::runtime_error& e) {
    showerror(QStringLiteral("Error"), QStringLiteral("No se pudo guardar:\n%1").arg(mensaje_de(e)), this);
    return;
  }
  guardado = true;
  accept();
}

}  // namespace bruvela
