/*
 * Provides the two dialogs that send a report out of the program, by e-mail or through WhatsApp.
 * The e-mail dialog receives the PDF already made as bytes, decrypts the account password into a
 * local copy and hands everything to the one sender shared by the program. The WhatsApp dialog
 * keeps the document itself and writes the PDF only when the user confirms, then opens a link with
 * the message filled in. Both start from the last recipient stored in the configuration, store the
 * new one only once their main step has gone through, and stay open after a failure so that
 * nothing typed is lost.
 */
#include "qt_ui/reportes/envio_reporte_qt.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <stdexcept>

#include "nucleo/claves_config.h"
#include "nucleo/database.h"
#include "nucleo/errores.h"
#include "nucleo/seguridad.h"
#include "qt_ui/kit/dialogos_qt.h"
#include "qt_ui/kit/estilos_qt.h"
#include "qt_ui/kit/iconos_qt.h"
#include "qt_ui/reportes/archivo_reporte_qt.h"

namespace bruvela {

namespace {

// Starts out empty, and enviar_correo() tests for that before calling it. Being a local static, it
// is ready even if another static object sets it during start-up.
EnviadorCorreo& enviador() {
  static EnviadorCorreo e;
  return e;
}

QPushButton* boton_de_dialogo(const QString& texto, const QString& fondo, const QString& color, QWidget* padre) {
  QPushButton* b = crear_boton(texto, fondo, color, padre, FormaBoton{.alto = 36});
  b->setMinimumWidth(130);
  return b;
}

QLabel* rotulo(const QString& texto, const char* rol, QWidget* padre) {
  QLabel* e = crear_etiqueta(texto, rol, padre);
  e->setWordWrap(true);
  return e;
}

// Encabezado, cuerpo con sus márgenes; devuelve el cuerpo.
QVBoxLayout* armar_marco(QDialog& d, const QString& emoji, const QString& titulo,
                         const std::optional<QString>& banda = std::nullopt) {
  // The outer layout has no margins, so the heading band reaches the edges of the window; the
  // inner one adds the padding for the fields. The dialog owns the outer layout, which in turn
  // owns the one returned, so callers must not delete it.
  auto* raiz = new QVBoxLayout(&d);
  raiz->setContentsMargins(0, 0, 0, 0);
  raiz->setSpacing(0);
  QLabel* encabezado = crear_encabezado(emoji, titulo, &d);
  // The colour is set on the label itself because a widget's own style sheet wins over the one its
  // dialog sets later.
  if (banda)
    encabezado->setStyleSheet(QStringLiteral("QLabel { background: %1; color: white; font-size: 14pt; "
                                             "font-weight: 600; padding: 18px 24px; }")
                                  .arg(*banda));
  raiz->addWidget(encabezado);
  auto* cuerpo = new QVBoxLayout;
  cuerpo->setContentsMargins(24, 18, 24, 20);
  cuerpo->setSpacing(6);
  raiz->addLayout(cuerpo);
  return cuerpo;
}

}  // namespace

EnviadorCorreo poner_enviador_correo(EnviadorCorreo nuevo) {
  // The old sender is moved out and the slot refilled right away, since a moved-from std::function
  // must not be called before it is assigned again.
  EnviadorCorreo anterior = std::move(enviador());
  enviador() = std::move(nuevo);
  return anterior;
}

ResultadoEnvioCorreo enviar_correo(const CorreoSaliente& correo) {
  if (!enviador()) return {false, QStringLiteral("El envío de correo no está disponible en este equipo.")};
  return enviador()(correo);
}

QString asunto_sugerido(const QString& nombre_sugerido) {
  // completeBaseName drops any folder and cuts only at the last dot, so "ventas_1.5_enero.pdf"
  // gives "ventas 1.5 enero" once the underscores are replaced.
  QString base = QFileInfo(nombre_sugerido).completeBaseName();
  base.replace(QLatin1Char('_'), QLatin1Char(' '));
  return QStringLiteral("Lavandería — %1").arg(base);
}

QUrl enlace_whatsapp(const QString& digitos, const QString& mensaje) {
  // El texto se codifica aquí una sola vez; QUrl::fromEncoded estricto no lo vuelve a tocar.
  const QByteArray texto = QUrl::toPercentEncoding(mensaje, QByteArrayLiteral("/"));
  // Expects digitos to hold plain digits, as normalizar_numero_whatsapp leaves them, because they
  // go into the address without encoding. The message is encoded except for "/": "A & B/C" becomes
  // "A%20%26%20B/C", and without the "%26" the text would end at the ampersand.
  return QUrl::fromEncoded("https://wa.me/" + digitos.toLatin1() + "?text=" + texto, QUrl::StrictMode);
}

// ----- Correo -----

DialogoEnviarCorreo::DialogoEnviarCorreo(QWidget* padre, Database& db, const QByteArray& datos_pdf,
                                         const QString& nombre_sugerido)
    : QDialog(padre), db_(db), datos_pdf_(datos_pdf), nombre_sugerido_(nombre_sugerido) {
  setWindowTitle(QStringLiteral("Enviar por correo"));
  poner_icono_ventana(this, QStringLiteral("📧"));
  setModal(true);
  setMinimumWidth(480);
  QVBoxLayout* cuerpo = armar_marco(*this, QStringLiteral("✉"), QStringLiteral("Enviar por correo"));

  cuerpo->addWidget(rotulo(QStringLiteral("Para (correo del destinatario) *"), "etiqueta", this));
  destinatario = new QLineEdit(db_.get_config(CLAVE_ULTIMO_CORREO_DESTINATARIO), this);
  destinatario->setObjectName(QStringLiteral("destinatario"));
  cuerpo->addWidget(destinatario);
  // The button exists only when the shop has an address, so boton_correo_tienda stays null
  // otherwise and has to be checked before use.
  const QString de_la_tienda = db_.get_config(CLAVE_CORREO_NEGOCIO).trimmed();
  if (!de_la_tienda.isEmpty()) {
    boton_correo_tienda = crear_boton(QStringLiteral("📩 Usar el correo de la tienda (%1)").arg(de_la_tienda), FONDO_ALT,
                                      TEXTO_TENUE, this, FormaBoton{.alto = 36});
    // The address is captured by value because the local variable is gone by the time the button
    // is clicked.
    connect(boton_correo_tienda, &QPushButton::clicked, this,
            [this, de_la_tienda] { destinatario->setText(de_la_tienda); });
    cuerpo->addWidget(boton_correo_tienda, 0, Qt::AlignLeft);
  }
  cuerpo->addWidget(rotulo(QStringLiteral("Asunto"), "etiqueta", this));
  asunto = new QLineEdit(asunto_sugerido(nombre_sugerido_), this);
  asunto->setObjectName(QStringLiteral("asunto"));
  cuerpo->addWidget(asunto);
  cuerpo->addWidget(rotulo(QStringLiteral("Mensaje"), "etiqueta", this));
  mensaje = new QPlainTextEdit(QStringLiteral("Te comparto el reporte adjunto en PDF."), this);
  mensaje->setObjectName(QStringLiteral("mensaje"));
  mensaje->setFixedHeight(110);
  cuerpo->addWidget(mensaje);
  cuerpo->addSpacing(12);

  auto* botones = new QHBoxLayout;
  botones->setSpacing(8);
  botones->addStretch(1);
  boton_enviar = boton_de_dialogo(QStringLiteral("Enviar"), EXITO, QStringLiteral("white"), this);
  boton_cancelar = boton_de_dialogo(QStringLiteral("Cancelar"), FONDO_ALT, TEXTO_NEUTRO, this);
  botones->addWidget(boton_enviar);
  botones->addWidget(boton_cancelar);
  cuerpo->addLayout(botones);
  connect(boton_enviar, &QPushButton::clicked, this, [this] { enviar(); });
  connect(boton_cancelar, &QPushButton::clicked, this, &QDialog::reject);

  setStyleSheet(hoja_de(padre));
}

// Checks the recipient, then the account, and only then sends; each check that fails explains why
// and returns with the dialog still open. The outer catch covers the steps around the sending,
// such as reading the configuration or decrypting the password.
void DialogoEnviarCorreo::enviar() {
  try {
    const QString para = destinatario->text().trimmed();
    // Only an empty text or one without "@" is turned down here: "ventas" stops, "ventas@tienda"
    // goes on.
    if (para.isEmpty() || !para.contains(QLatin1Char('@'))) {
      showerror(QStringLiteral("Error"), QStringLiteral("Ingresa un correo de destinatario válido."), this);
      return;
    }
    std::optional<Json> cuenta = leer_json(db_.get_config(CLAVE_CONFIG_CORREO).toStdString());
    // Text that yields no JSON, or JSON that is not an object, such as a list, stops here because
    // the code below looks up a key by name.
    if (!cuenta || !cuenta->is_object()) {
      showerror(QStringLiteral("Error"),
                QStringLiteral("La configuración de correo es inválida. Vuelve a configurarla en Configuración > "
                               "Mi Sistema > Correo…"),
                this);
      return;
    }
    // La contraseña en claro solo vive en esta copia.
    if (auto it = cuenta->find("contrasena"); it != cuenta->end() && it->is_string()) {
      const QString guardada = QString::fromStdString(it->get<std::string>());
      // An account whose password is absent, empty or not a string goes on unchanged, without any
      // attempt to decrypt it.
      if (!guardada.isEmpty()) *it = descifrar_texto(guardada).toStdString();
    }
    const QString asunto_final = asunto->text().trimmed();
    // The account is moved, not copied, so no second copy of the plain password is left behind in
    // cuenta; do not read cuenta after this point.
    CorreoSaliente correo{.cuenta = std::move(*cuenta),
                          .destinatario = para,
                          .asunto = asunto_final.isEmpty() ? ASUNTO_POR_OMISION : asunto_final,
                          .cuerpo = mensaje->toPlainText().trimmed(),
                          .adjunto = datos_pdf_,
                          .nombre_adjunto = nombre_sugerido_};

    boton_enviar->setEnabled(false);
    boton_enviar->setText(QStringLiteral("Enviando..."));
    boton_enviar->repaint();  // el envío bloquea la ventana: que se vea antes de empezar
    ResultadoEnvioCorreo r;
    // An exception from the sender is turned into a failed result, so that the button is restored
    // and the error shown by the same lines that handle an ordinary refusal.
    try {
      r = enviar_correo(correo);
    } catch (const std::runtime_error& e) {
      r = {false, mensaje_de(e)};
    }
    boton_enviar->setText(QStringLiteral("Enviar"));
    boton_enviar->setEnabled(true);

    if (!r.exito) {
      showerror(QStringLiteral("Error al enviar"), r.mensaje, this);
      return;
    }
    // Stored only after a successful send, so an address that failed is not offered the next time.
    db_.set_config(CLAVE_ULTIMO_CORREO_DESTINATARIO, para);
    showinfo(QStringLiteral("Enviado"), r.mensaje, this);
    accept();
  } catch (const std::runtime_error& e) {
    // The exception may come from before or after the button was changed, so its text and state
    // are put back in either case.
    boton_enviar->setText(QStringLiteral("Enviar"));
    boton_enviar->setEnabled(true);
    showerror(QStringLiteral("No se pudo enviar el correo"), mensaje_de(e), this);
  }
}

// ----- WhatsApp -----

DialogoEnviarWhatsapp::DialogoEnviarWhatsapp(QWidget* padre, Database& db, const QImage& imagen,
                                             const QString& nombre_sugerido)
    : DialogoEnviarWhatsapp(padre, db, std::make_shared<ImagenUnica>(imagen), nombre_sugerido) {}

// The document must not be null, since enviar() dereferences it. Sharing its ownership keeps it
// alive while the dialog is open, as the PDF is not written until the user confirms.
DialogoEnviarWhatsapp::DialogoEnviarWhatsapp(QWidget* padre, Database& db, std::shared_ptr<DocumentoReporte> documento,
                                             const QString& nombre_sugerido)
    : QDialog(padre), db_(db), documento_(std::move(documento)), nombre_sugerido_(nombre_sugerido) {
  setWindowTitle(QStringLiteral("Enviar por WhatsApp"));
  poner_icono_ventana(this, QStringLiteral("📱"));
  setModal(true);
  setMinimumWidth(470);
  QVBoxLayout* cuerpo = armar_marco(*this, QStringLiteral("💬"), QStringLiteral("Enviar por WhatsApp"), VERDE_WHATSAPP);

  cuerpo->addWidget(rotulo(
      QStringLiteral("WhatsApp no deja adjuntar archivos automáticamente desde otros programas: primero se guarda el "
                     "PDF en tu computadora, luego se abre WhatsApp con el mensaje ya escrito, y solo falta que "
                     "adjuntes ese archivo manualmente en el chat y le des enviar."),
      "ayuda", this));
  cuerpo->addSpacing(10);
  cuerpo->addWidget(rotulo(QStringLiteral("Número (con código de país) *"), "etiqueta", this));
  numero = new QLineEdit(db_.get_config(CLAVE_ULTIMO_WHATSAPP_NUMERO), this);
  numero->setObjectName(QStringLiteral("numero"));
  cuerpo->addWidget(numero);
  cuerpo->addWidget(
      rotulo(QStringLiteral("Ejemplo: 521XXXXXXXXXX (México, con lada y código de país)"), "ayuda", this));
  cuerpo->addWidget(rotulo(QStringLiteral("Mensaje"), "etiqueta", this));
  mensaje = new QPlainTextEdit(
      QStringLiteral("Te comparto el reporte \"%1\" — adjunto el PDF a continuación.").arg(nombre_sugerido_), this);
  mensaje->setObjectName(QStringLiteral("mensaje"));
  mensaje->setFixedHeight(95);
  cuerpo->addWidget(mensaje);
  cuerpo->addSpacing(12);

  auto* botones = new QHBoxLayout;
  botones->setSpacing(8);
  botones->addStretch(1);
  boton_enviar = boton_de_dialogo(QStringLiteral("Guardar PDF y abrir WhatsApp"), EXITO, QStringLiteral("white"), this);
  boton_cancelar = boton_de_dialogo(QStringLiteral("Cancelar"), FONDO_ALT, TEXTO_NEUTRO, this);
  botones->addWidget(boton_enviar);
  botones->addWidget(boton_cancelar);
  cuerpo->addLayout(botones);
  connect(boton_enviar, &QPushButton::clicked, this, [this] { enviar(); });
  connect(boton_cancelar, &QPushButton::clicked, this, &QDialog::reject);

  setStyleSheet(hoja_de(padre));
}

// The order matters: the PDF is saved first because the user has to attach it by hand once
// WhatsApp opens.
void DialogoEnviarWhatsapp::enviar() {
  try {
    const QString digitos = normalizar_numero_whatsapp(numero->text());
    // The length is measured on the digits alone, so spaces and signs do not count: "+52 55-1234"
    // has 8 digits and is refused.
    if (digitos.size() < MINIMO_DIGITOS_WHATSAPP) {
      showerror(QStringLiteral("Error"),
                QStringLiteral("Ingresa un número válido, con código de país (mínimo 10 dígitos)."), this);
      return;
    }
    const std::optional<QString> ruta = guardar_pdf(*documento_, this, nombre_sugerido_);
    // Covers both a cancelled file dialog and a failed save, which guardar_pdf has already
    // explained, so no second message is shown. The number is not stored and no link is opened.
    if (!ruta) return;
    // Stores the number as it was typed, not the bare digits, so the field shows it the next time
    // with its spaces and signs.
    db_.set_config(CLAVE_ULTIMO_WHATSAPP_NUMERO, numero->text().trimmed());
    // Going through abrir_enlace lets a replacement opener receive the link instead of the
    // desktop.
    abrir_enlace(enlace_whatsapp(digitos, mensaje->toPlainText().trimmed()));
    showinfo(QStringLiteral("Listo"),
             QStringLiteral("El PDF se guardó en:\n%1\n\nSe abrió WhatsApp con el mensaje listo — solo falta que "
                            "adjuntes ese archivo en el chat y le des enviar.")
                 .arg(*ruta),
             this);
    accept();
  } catch (const std::runtime_error& e) {
    showerror(QStringLiteral("No se pudo abrir WhatsApp"), mensaje_de(e), this);
  }
}

}  // namespace bruvela
