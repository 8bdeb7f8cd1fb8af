/*
 * Charges an amount on a Stripe or Mercado Pago card terminal and records how it ended.
 * CobradorTerminal holds the settings and the idempotency key, and sends the charge; the waiting
 * dialog then polls the provider until there is a final status or the user cancels.
 * cobrar_con_terminal joins both: start, record as pending, wait, record the outcome, and close
 * the attempt unless the cancellation is uncertain. The key must survive failed starts and
 * uncertain endings, so the same CobradorTerminal has to serve the retries.
 */
#include "qt_ui/cobros/cobrador_qt.h"

#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>
#include <memory>

#include "nucleo/database.h"
#include "nucleo/errores.h"
#include "nucleo/numeros.h"
#include "nucleo/registros.h"
#include "qt_ui/kit/dialogos_qt.h"
#include "qt_ui/kit/estilos_qt.h"
#include "qt_ui/kit/iconos_qt.h"
#include "servicios/cobros_comun.h"
#include "servicios/terminal_mercadopago.h"
#include "servicios/terminal_stripe.h"

namespace bruvela {

namespace {

QString texto_json(const Json& j) { return QString::fromStdString(escribir_json(j)); }

QString campo(const Json& objeto, const char* nombre) { return texto_de_config(objeto, nombre); }

}  // namespace

// Returns the inner layout, where the caller adds its own widgets below the header. The dialog
// must not have a layout yet, since the outer one is installed on it here.
QVBoxLayout* armar_encabezado(QDialog* dialogo, const QString& emoji, const QString& titulo) {
  dialogo->setWindowTitle(titulo);
  poner_icono_ventana(dialogo, emoji);
  dialogo->setModal(true);
  auto* raiz = new QVBoxLayout(dialogo);
  raiz->setContentsMargins(0, 0, 0, 0);
  raiz->setSpacing(0);
  raiz->addWidget(crear_encabezado(emoji, titulo, dialogo));
  auto* cuerpo = new QVBoxLayout();
  cuerpo->setContentsMargins(24, 18, 24, 20);
  cuerpo->setSpacing(10);
  raiz->addLayout(cuerpo, 1);
  return cuerpo;
}

// ----- CobradorTerminal -----

CobradorTerminal::CobradorTerminal(Database& db, Json config, ObtenerEmpleado empleado_getter,
                                   std::optional<terminal::Destino> destino)
    : db_(db), config_(std::move(config)), empleado_getter_(std::move(empleado_getter)), destino_(std::move(destino)) {
  // Settings that are not a JSON object are replaced by an empty one, so the field lookups work on
  // an object.
  if (!config_.is_object()) config_ = Json::object();
}

QString CobradorTerminal::proveedor() const { return proveedor_de(config_); }

QString CobradorTerminal::terminal_id() const {
  return proveedor() == PROVEEDOR_STRIPE ? campo(config_, "stripe_reader_id") : campo(config_, "mp_terminal_id");
}

// Repeating the same charge returns the same key, which lets the provider recognise a retry
// instead of charging twice. 150.00 tried again with the same description keeps its key; 150.50,
// or another description, gets a new one. The 0.001 margin absorbs floating-point noise and is
// smaller than a cent.
QString CobradorTerminal::clave_idempotencia(double monto, const QString& descripcion) {
  if (!clave_ || std::fabs(monto - monto_clave_) > 0.001 || descripcion != descripcion_clave_) {
    clave_ = terminal::nueva_clave_idempotencia();
    monto_clave_ = monto;
    descripcion_clave_ = descripcion;
  }
  return *clave_;
}

// Without this, a second sale with the same amount and description would reuse the key of the
// first one and could be taken for a repeat of it.
void CobradorTerminal::cerrar_intento() { clave_.reset(); }

terminal::Destino CobradorTerminal::destino() const {
  // A destination given to the constructor wins; otherwise it is read from the settings in the
  // database on each call.
  if (destino_) return *destino_;
  return proveedor() == PROVEEDOR_STRIPE ? stripe::destino_de_config(db_) : mercadopago::destino_de_config(db_);
}

void CobradorTerminal::anotar_error(double monto, const QString& mensaje, const std::optional<QString>& order_id) {
  // Stored before the database is touched, so ultimo_error() has the message even if the record
  // cannot be written. That failure is only logged: the caller is already reporting the charge's
  // own error.
  ultimo_error_ = mensaje;
  CobroTerminal c;
  c.estado = QStringLiteral("error");
  c.proveedor = proveedor();
  c.monto = monto;
  c.order_id = order_id;
  c.terminal_id = terminal_id();
  c.error = mensaje;
  c.empleado_usuario = empleado_getter_ ? empleado_getter_() : std::nullopt;
  try {
    db_.registrar_cobro_terminal(c);
  } catch (const std::runtime_error& e) {
    anotar_falla(QStringLiteral("cobro"), e, QStringLiteral("No se pudo anotar el cobro fallido"));
  }
}

// Sends the charge and returns its identifier with the provider's answer, or nothing after noting
// the error. A failure does not clear the key, so trying the same charge again repeats it. Any
// provider other than Stripe takes the Mercado Pago path.
std::optional<std::pair<QString, Json>> CobradorTerminal::iniciar(double monto, const QString& descripcion) {
  const QString clave = clave_idempotencia(monto, descripcion);
  const terminal::Destino d = destino();
  const auto id_de = [](const Json& r) { return campo(r, "id"); };
  if (proveedor() == PROVEEDOR_STRIPE) {
    const QString secreto = campo(config_, "stripe_secret_key");
    const stripe::Cliente cliente(d);
    // Stripe needs two steps: create the payment intent, then hand it to the reader. The
    // idempotency key goes only with the first.
    const terminal::Resultado pi =
        cliente.crear_payment_intent(secreto, monto, QStringLiteral("mxn"), descripcion, clave);
    if (!pi.ok) {
      anotar_error(monto, pi.error(), std::nullopt);
      return std::nullopt;
    }
    const QString pi_id = id_de(pi.respuesta);
    const terminal::Resultado lector = cliente.enviar_cobro_a_reader(secreto, terminal_id(), pi_id);
    if (!lector.ok) {
      // The intent already exists at this point, so its id is kept in the error record to be able
      // to trace it.
      anotar_error(monto, lector.error(), pi_id);
      return std::nullopt;
    }
    ultimo_error_.reset();
    return std::make_pair(pi_id, lector.respuesta);
  }
  const mercadopago::Cliente cliente(d);
  const terminal::Resultado orden =
      cliente.crear_cobro(campo(config_, "mp_access_token"), terminal_id(), monto, std::nullopt, descripcion, clave);
  if (!orden.ok) {
    anotar_error(monto, orden.error(), std::nullopt);
    return std::nullopt;
  }
  ultimo_error_.reset();
  return std::make_pair(id_de(orden.respuesta), orden.respuesta);
}

// Unlike anotar_error, this lets database errors out; cobrar_con_terminal catches them and goes on
// waiting. The returned id is what later updates this same record with the outcome.
std::int64_t CobradorTerminal::anotar_pendiente(double monto, const QString& identificador, const Json& respuesta) {
  CobroTerminal c;
  c.estado = QStringLiteral("pendiente");
  c.proveedor = proveedor();
  c.monto = monto;
  c.order_id = identificador;
  c.terminal_id = terminal_id();
  c.respuesta_raw = texto_json(respuesta);
  c.empleado_usuario = empleado_getter_ ? empleado_getter_() : std::nullopt;
  return db_.registrar_cobro_terminal(c);
}

// What is polled differs: for Stripe the reader, whose current action carries the status; for
// Mercado Pago the order itself. The dialog therefore receives a reader id or an order id in the
// same parameter.
std::pair<QString, QString> CobradorTerminal::credencial_y_seguimiento(const QString& identificador) const {
  if (proveedor() == PROVEEDOR_STRIPE) return {campo(config_, "stripe_secret_key"), terminal_id()};
  return {campo(config_, "mp_access_token"), identificador};
}

// ----- DialogoEsperandoCobro -----

DialogoEsperandoCobro::DialogoEsperandoCobro(QWidget* padre, const QString& proveedor, const QString& credencial,
                                             const QString& identificador, double monto, terminal::Destino destino)
    : QDialog(padre),
      proveedor_(proveedor),
      credencial_(credencial),
      identificador_(identificador),
      destino_(std::move(destino)) {
  QVBoxLayout* cuerpo = armar_encabezado(this, QStringLiteral("💳"), QStringLiteral("Esperando pago en terminal"));
  setMinimumWidth(430);

  auto* subtitulo =
      crear_etiqueta(QStringLiteral("Cobrando %1 en la terminal").arg(formato_moneda(monto)), "etiqueta", this);
  subtitulo->setAlignment(Qt::AlignCenter);
  cuerpo->addWidget(subtitulo);

  etiqueta_estado = new QLabel(QStringLiteral("Enviado a la terminal, esperando..."), this);
  etiqueta_estado->setAlignment(Qt::AlignCenter);
  etiqueta_estado->setWordWrap(true);
  // An unrecognised provider status is shown as it comes, so the label must not interpret it as
  // rich text.
  etiqueta_estado->setTextFormat(Qt::PlainText);
  cuerpo->addWidget(etiqueta_estado);
  cuerpo->addSpacing(8);

  boton_cancelar =
      crear_boton(QStringLiteral("Cancelar cobro"), PELIGRO, QStringLiteral("white"), this, {.sin_omision = true});
  cuerpo->addWidget(boton_cancelar);
  // Same slot as Escape and closing the window, which QDialog also sends to reject(): all three
  // try to cancel with the provider.
  connect(boton_cancelar, &QPushButton::clicked, this, &DialogoEsperandoCobro::reject);

  temporizador_ = new QTimer(this);
  // Each query schedules the next one only after its answer has been handled, so slow answers do
  // not pile up.
  temporizador_->setSingleShot(true);
  connect(temporizador_, &QTimer::timeout, this, &DialogoEsperandoCobro::consultar);
}

void DialogoEsperandoCobro::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  // A window can receive several show events, for example when restored after being minimized;
  // only the first one starts the polling. The first query comes one interval later, not at once.
  if (iniciado_) return;
  iniciado_ = true;
  temporizador_->start(ms_entre_consultas);
}

void DialogoEsperandoCobro::consultar() {
  if (terminado_) return;
  ++consultas_;
  if (proveedor_ == PROVEEDOR_STRIPE)
    consultar_stripe();
  else
    consultar_mercadopago();
}

void DialogoEsperandoCobro::consultar_mercadopago() {
  const terminal::Resultado r = mercadopago::Cliente(destino_).consultar_cobro(credencial_, identificador_);
  // Failing to ask says nothing about the charge, which may still be running on the terminal, so
  // it keeps retrying after ms_tras_error instead of ending.
  if (!r.ok) {
    etiqueta_estado->setText(QStringLiteral("Error al consultar, reintentando..."));
    temporizador_->start(ms_tras_error);
    return;
  }
  // Kept before looking at the status, so the last good answer is what ends up in the record,
  // whatever the ending.
  respuesta_final = r.respuesta;
  const QString estado = campo(r.respuesta, "status");
  if (estado == QLatin1String("processed")) return terminar(true, std::nullopt);
  // These statuses are final without payment. The status itself becomes the reason and, later, the
  // state written in the record.
  if (estado == QLatin1String("failed") || estado == QLatin1String("expired") || estado == QLatin1String("canceled"))
    return terminar(false, estado);
  if (estado == QLatin1String("created"))
    etiqueta_estado->setText(QStringLiteral("Enviado a la terminal, esperando..."));
  else if (estado == QLatin1String("at_terminal"))
    etiqueta_estado->setText(QStringLiteral("El cliente puede pagar ahora en la terminal..."));
  else if (estado == QLatin1String("action_required"))
    etiqueta_estado->setText(QStringLiteral("Esperando confirmación en la terminal..."));
  else
    etiqueta_estado->setText(QStringLiteral("Estado: %1").arg(estado));
  // Statuses not listed above also get here: they are shown and the wait goes on.
  temporizador_->start(ms_entre_consultas);
}

void DialogoEsperandoCobro::consultar_stripe() {
  const terminal::Resultado r = stripe::Cliente(destino_).consultar_reader(credencial_, identificador_);
  if (!r.ok) {
    etiqueta_estado->setText(QStringLiteral("Error al consultar, reintentando..."));
    temporizador_->start(ms_tras_error);
    return;
  }
  respuesta_final = r.respuesta;
  // An answer without an action gives a null value here, so only an explicit "succeeded" or
  // "failed" in the action ends the wait.
  const Json accion = r.respuesta.is_object() && r.respuesta.contains("action") ? r.respuesta["action"] : Json();
  const QString estado = campo(accion, "status");
  if (estado == QLatin1String("succeeded")) return terminar(true, std::nullopt);
  if (estado == QLatin1String("failed")) {
    const QString motivo = campo(accion, "failure_message");
    // The reader's own message is preferred as the reason; "failed" stands in when it is empty.
    return terminar(false, motivo.isEmpty() ? QStringLiteral("failed") : motivo);
  }
  etiqueta_estado->setText(QStringLiteral("El cliente puede pagar ahora en el lector..."));
  temporizador_->start(ms_entre_consultas);
}

void DialogoEsperandoCobro::reject() {
  if (terminado_) return;
  // The warning below runs its own event loop; with the timer still active, a query could finish
  // the dialog underneath it.
  temporizador_->stop();
  const terminal::Resultado r = proveedor_ == PROVEEDOR_STRIPE
                                    ? stripe::Cliente(destino_).cancelar_accion_reader(credencial_, identificador_)
                                    : mercadopago::Cliente(destino_).cancelar_cobro(credencial_, identificador_);
  if (r.ok) return terminar(false, QStringLiteral("cancelado_por_usuario"));
  showwarning(QStringLiteral("No se pudo confirmar la cancelación"),
              QStringLiteral("Se intentó cancelar el cobro, pero no se pudo confirmar con el proveedor. Es posible que "
                             "el cliente ya haya pagado justo antes de cancelar — verifica el estado real en tu cuenta "
                             "de Mercado Pago/Stripe antes de volver a cobrar."),
              this);
  // Kept apart from a confirmed cancellation because the customer may have paid:
  // cobrar_con_terminal looks for this exact text to leave the attempt open.
  terminar(false, QStringLiteral("cancelacion_incierta"));
}

void DialogoEsperandoCobro::terminar(bool pagado, const std::optional<QString>& motivo) {
  // Set first, so a later reject() or query returns at once and the outcome is decided a single
  // time.
  terminado_ = true;
  temporizador_->stop();
  resultado = pagado;
  detalle_error = pagado ? std::nullopt : motivo;
  QDialog::done(pagado ? QDialog::Accepted : QDialog::Rejected);
}

// ----- El cobro completo -----

CobroEnTerminal cobrar_con_terminal(CobradorTerminal& cobrador, QWidget* padre, double monto,
                                    const QString& descripcion) {
  // Nothing is waiting on the terminal if this fails, so the result carries the error text and no
  // record id.
  const auto inicio = cobrador.iniciar(monto, descripcion);
  if (!inicio)
    return {CobroEnTerminal::Fin::SinIniciar, std::nullopt,
            cobrador.ultimo_error().value_or(terminal::ERROR_DESCONOCIDO)};
  Database& db = cobrador.db();
  // El cobro ya corre en la terminal: aunque la bitácora falle hay que esperarlo (y poder cancelarlo).
  std::optional<std::int64_t> cobro_id;
  try {
    cobro_id = cobrador.anotar_pendiente(monto, inicio->first, inicio->second);
  } catch (const std::runtime_error& e) {
    anotar_falla(QStringLiteral("cobro"), e, QStringLiteral("No se pudo anotar el cobro pendiente"));
  }
  const auto [credencial, seguido] = cobrador.credencial_y_seguimiento(inicio->first);
  DialogoEsperandoCobro d(padre, cobrador.proveedor(), credencial, seguido, monto, cobrador.destino());
  ejecutar(d);
  // If no query succeeded there is no final answer, and an empty object is stored instead.
  const QString respuesta = texto_json(d.respuesta_final.value_or(Json::object()));
  // The reason doubles as the recorded state: a payment gives "aprobado", an expired order
  // "expired", and an ending without a reason "rechazado".
  const QString estado =
      d.resultado ? QStringLiteral("aprobado") : d.detalle_error.value_or(QStringLiteral("rechazado"));
  if (cobro_id) {
    try {
      db.actualizar_cobro_terminal(*cobro_id, estado, std::nullopt, respuesta);
    } catch (const std::runtime_error& e) {
      anotar_falla(QStringLiteral("cobro"), e, QStringLiteral("No se pudo anotar el final del cobro"));
    }
  }
  // Returns before closing the attempt, so charging the same amount and description again reuses
  // the key. Approved, failed and confirmed cancellations go on to close it, and the next charge
  // gets a new one.
  if (estado == QLatin1String("cancelacion_incierta")) return {CobroEnTerminal::Fin::CancelacionIncierta, cobro_id, {}};
  cobrador.cerrar_intento();
  return {d.resultado ? CobroEnTerminal::Fin::Aprobado : CobroEnTerminal::Fin::NoPagado, cobro_id, {}};
}

TerminalDeCobro terminal_de_cobro(Database& db, CobradorTerminal::ObtenerEmpleado empleado_getter) {
  Json config = Json::object();
  // A failure to read the settings is logged and leaves an empty object, so the caller still gets
  // a usable TerminalDeCobro to ask whether it is configured.
  try {
    config = cargar_config_terminal(db);
  } catch (const std::runtime_error& e) {
    anotar_falla(QStringLiteral("cobro"), e, QStringLiteral("No se pudieron leer los ajustes de la terminal"));
  }
  // Worked out before config is moved on the next line. It is a snapshot: later changes to the
  // settings are seen only by calling this function again.
  const bool configurada = terminal_configurada(config);
  // Shared by the copies of the cobrar lambda, so the key is remembered from one attempt to the
  // next. The object refers to db without owning it, so the database must outlive the returned
  // functions.
  auto cobrador = std::make_shared<CobradorTerminal>(db, std::move(config), std::move(empleado_getter));
  return TerminalDeCobro{.configurada = [configurada] { return configurada; },
                         .cobrar =
                             [cobrador](QWidget* padre, double monto, const QString& descripcion) {
                               return cobrar_con_terminal(*cobrador, padre, monto, descripcion);
                             }};
}

}  // namespace bruvela
