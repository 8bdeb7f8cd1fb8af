/*
 * Edits the account used to stamp invoices, tests it and saves it. The constructor fills the
 * fields from the stored settings; probar() and guardar() both work from what is on screen and
 * first pass through completos(), so neither goes on without a user and a password. The registry
 * entry at the end opens the dialog by key and reports whether something was saved.
 */
#include "qt_ui/facturas/facturacion_qt.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

#include "nucleo/claves_config.h"
#include "nucleo/database.h"
#include "nucleo/errores.h"
#include "qt_ui/kit/dialogos_qt.h"
#include "qt_ui/kit/estilos_qt.h"
#include "qt_ui/kit/registro_dialogos_qt.h"
#include "qt_ui/reportes/archivo_reporte_qt.h"
#include "servicios/cfdi.h"
#include "servicios/cobros_comun.h"

namespace bruvela {

DialogoFacturacion::DialogoFacturacion(QWidget* padre, Database& db)
    : DialogoBase(padre, QStringLiteral("Facturación (CFDI)"), QStringLiteral("🧾")), db_(db) {
  setMinimumWidth(620);
  // Starting from an empty object means that a failed read leaves the user and password blank and
  // the sandbox on, and the dialog can still be used to enter them again.
  Json config = Json::object();
  try {
    config = leer_config(db_, CLAVE_CONFIG_FACTURACION, cfdi::CAMPOS_CIFRADOS_FACTURACION);
  } catch (const std::runtime_error& e) {
    // Una contraseña que ya no se puede leer: se vuelve a capturar.
    anotar_falla(QStringLiteral("ajustes"), e, QStringLiteral("No se pudieron leer los ajustes de facturación"));
  }
  // A setting that is missing or holds just spaces falls back to the default address. The value is
  // kept in sitio_ for both the button's text and abrir_sitio().
  sitio_ = db_.get_config(CLAVE_SITIO_FACTURAMA_SANDBOX).trimmed();
  if (sitio_.isEmpty()) sitio_ = SITIO_FACTURAMA_SANDBOX_POR_OMISION;

  cuerpo()->addWidget(etiqueta(
      QStringLiteral("Credenciales de tu cuenta en Facturama, el PAC que timbra las facturas. Si todavía no tienes "
                     "cuenta, crea una gratis en modo sandbox (pruebas): no cuesta nada y no timbra facturas reales."),
      true));

  cuerpo()->addWidget(etiqueta(QStringLiteral("Usuario (correo de Facturama) *")));
  campo_usuario = new QLineEdit(texto_de_config(config, "usuario"), this);
  cuerpo()->addWidget(campo_usuario);
  cuerpo()->addWidget(
      etiqueta(QStringLiteral("El correo con el que te registraste en Facturama, NO tu correo personal."), true));

  cuerpo()->addWidget(etiqueta(QStringLiteral("Contraseña *")));
  campo_contrasena = new QLineEdit(texto_de_config(config, "contrasena"), this);
  campo_contrasena->setEchoMode(QLineEdit::Password);
  cuerpo()->addWidget(campo_contrasena);

  casilla_sandbox = new QCheckBox(QStringLiteral("Modo sandbox (pruebas, no timbra facturas reales)"), this);
  // The box is unchecked solely by a stored boolean false. A missing key, or a value of another
  // type such as the text "false" or the number 0, leaves the sandbox on, so damaged settings do
  // not lead to real invoices.
  auto s = config.find("sandbox");
  casilla_sandbox->setChecked(s == config.end() || !s->is_boolean() || s->get<bool>());
  cuerpo()->addWidget(casilla_sandbox);
  cuerpo()->addWidget(
      etiqueta(QStringLiteral("Nadie debería estrenar la facturación con un CFDI de verdad: deja el sandbox encendido "
                              "hasta que hayas timbrado una de prueba y la hayas revisado."),
               true));

  boton_sitio = crear_boton(QStringLiteral("Abrir ") + sitio_, FONDO_ALT, TEXTO_NEUTRO, this,
                            FormaBoton{.alto = 36, .sin_omision = true});
  connect(boton_sitio, &QPushButton::clicked, this, [this] { abrir_sitio(); });
  auto* fila = new QHBoxLayout();
  fila->addWidget(boton_sitio);
  fila->addStretch(1);
  cuerpo()->addLayout(fila);

  botonera(true);
}

// The user is trimmed before the check but the password is not, because spaces can be part of it.
// The same treatment is repeated when testing and saving.
bool DialogoFacturacion::completos() {
  if (campo_usuario->text().trimmed().isEmpty() || campo_contrasena->text().isEmpty()) {
    showerror(QStringLiteral("Faltan datos"),
              QStringLiteral("El usuario y la contraseña de Facturama son obligatorios."), this);
    return false;
  }
  return true;
}

void DialogoFacturacion::abrir_sitio() {
  // Solo una dirección segura: el valor sale de los ajustes.
  const QUrl url(sitio_, QUrl::StrictMode);
  // An address that is malformed or uses another scheme, such as http, is ignored without a
  // message.
  if (url.isValid() && url.scheme() == QLatin1String("https")) abrir_enlace(url);
}

void DialogoFacturacion::probar() {
  if (!completos()) return;
  try {
    // Uses the typed values and the current state of the checkbox, so an account can be tried
    // before it is saved. Nothing is written here.
    const cfdi::Prueba p = cfdi::probar_credenciales(campo_usuario->text().trimmed(), campo_contrasena->text(),
                                                     cfdi::destino_de_config(db_, casilla_sandbox->isChecked()));
    if (p.ok)
      showinfo(QStringLiteral("Conexión correcta"), QStringLiteral("Facturama aceptó las credenciales."), this);
    else
      showerror(QStringLiteral("No se pudo conectar"), p.mensaje, this);
  } catch (const std::runtime_error& e) {
    showerror(QStringLiteral("No se pudo conectar"), mensaje_de(e), this);
  }
}

void DialogoFacturacion::guardar() {
  if (!completos()) return;
  // The object is built anew with these three keys instead of editing what was read, so an earlier
  // failed read has no effect on it.
  Json c = Json::object();
  c["usuario"] = campo_usuario->text().trimmed().toStdString();
  c["contrasena"] = campo_contrasena->text().toStdString();
  c["sandbox"] = casilla_sandbox->isChecked();
  try {
    // The list of protected fields must be the same one the constructor passes to leer_config(),
    // or the password would not be read back as it was written.
    guardar_config(db_, CLAVE_CONFIG_FACTURACION, c, cfdi::CAMPOS_CIFRADOS_FACTURACION);
  } catch (const ErrorProteccion& e) {
    showerror(QStringLiteral("No se pudo guardar"),
              QStringLiteral("No se pudo proteger la contraseña, así que no se guardó nada.\n\n%1").arg(e.mensaje()),
              this);
    // Returning here leaves the dialog open with the typed values and `guardado` still false.
    return;
  } catch (const std::runtime_error& e) {
    showerror(QStringLiteral("Error"), QStringLiteral("No se pudo guardar:\n%1").arg(mensaje_de(e)), this);
    return;
  }
  // Set before closing, because the registry entry reads it once the dialog has ended; cancelling
  // leaves it false.
  guardado = true;
  accept();
}

namespace {

// Built during static initialisation, so the dialog is registered without an explicit call. The
// dialog lives on the stack of the function, and its result is read before it is destroyed.
const RegistroDeDialogo registro{QStringLiteral("facturacion"), [](const ContextoDialogo& ctx) {
                                   DialogoFacturacion d(ctx.padre, ctx.db);
                                   ejecutar(d);
                                   return d.guardado;
                                 }};

}  // namespace

}  // namespace bruvela
