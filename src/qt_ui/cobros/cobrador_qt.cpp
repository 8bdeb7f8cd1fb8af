/*
 * Takes a card payment on a bank terminal through Mercado Pago or Stripe, from creating the charge
 * to logging how it ended. The full run starts the charge under an idempotency key, saves a
 * pending row, polls the provider from a modal dialog and writes the final state to that row. The
 * key is the state that ties attempts together: while it is kept, a retry is the same charge, and
 * once it is released the next one is new. After an approval it stays, so the caller has to
 * release it when the sale is settled or dropped.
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

// A missing name or a value that is not an object gives a null Json, so lookups can be chained
// without checking each level, as pi_del_lector does.
Json miembro(const Json& objeto, const char* nombre) {
  if (!objeto.is_object()) return Json();
  auto it = objeto.find(nombre);
  return it == objeto.end() ? Json() : *it;
}

// The three ways a Mercado Pago order ends unpaid. "processed" is the paid end, and other states
// count as still in progress.
bool mp_termino_sin_pago(const QString& estado) {
  return estado == QLatin1String("failed") || estado == QLatin1String("expired") || estado == QLatin1String("canceled");
}

// El PaymentIntent que el lector está cobrando, si su acción es esa.
QString pi_del_lector(const Json& lector) {
  return campo(miembro(miembro(lector, "action"), "process_payment_intent"), "payment_intent");
}

// Un texto del proveedor nunca llega solo en inglés: primero lo que pasó, en español.
QString con_entrada(const terminal::Resultado& r, const QString& entrada) {
  if (r.estado_http == 0 || r.incierto) return r.error();  // ya es un mensaje nuestro
  // `entrada` must carry a %1, where the provider's text goes: "Stripe no aceptó el cobro: %1"
  // with "No such reader" reads "Stripe no aceptó el cobro: No such reader".
  return entrada.arg(r.error());
}

// A state outside these three gives an empty text, meaning there is no reason to show.
QString motivo_mercadopago(const QString& estado) {
  if (estado == QLatin1String("failed")) return QStringLiteral("La terminal rechazó el pago.");
  if (estado == QLatin1String("expired")) return QStringLiteral("La orden expiró en la terminal sin pago.");
  if (estado == QLatin1String("canceled")) return QStringLiteral("La orden se canceló en la terminal.");
  return {};
}

QString motivo_stripe(const Json& accion) {
  const QString codigo = campo(accion, "failure_code");
  const QString texto = campo(accion, "failure_message");
  // This sentence stays when the code is absent or not in the list. Code "expired_card" with
  // message "Card expired" ends as "La tarjeta está vencida. Stripe dice: «Card expired»".
  QString frase = QStringLiteral("El lector no completó el cobro.");
  if (codigo == QLatin1String("card_declined")) frase = QStringLiteral("La tarjeta fue rechazada.");
  if (codigo == QLatin1String("expired_card")) frase = QStringLiteral("La tarjeta está vencida.");
  if (codigo == QLatin1String("incorrect_pin")) frase = QStringLiteral("El NIP de la tarjeta es incorrecto.");
  if (codigo == QLatin1String("insufficient_funds")) frase = QStringLiteral("La tarjeta no tiene fondos suficientes.");
  if (codigo == QLatin1String("processing_error")) frase = QStringLiteral("Hubo un error al procesar la tarjeta.");
  // Both texts go in one arg call, so a "%1" inside Stripe's message is not taken for a
  // placeholder.
  return texto.isEmpty() ? frase : QStringLiteral("%1 Stripe dice: «%2»").arg(frase, texto);
}

}  // namespace

// The dialog must not have a layout yet, because the outer one is installed on it here. Callers
// add their widgets to the returned inner layout.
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
  // The stretch of 1 gives the spare height to the body, so the header does not grow with the
  // window.
  raiz->addLayout(cuerpo, 1);
  return cuerpo;
}

// ----- CobradorTerminal -----

CobradorTerminal::CobradorTerminal(Database& db, Json config, ObtenerEmpleado empleado_getter,
                                   std::optional<terminal::Destino> destino)
    : db_(db), config_(std::move(config)), empleado_getter_(std::move(empleado_getter)), destino_(std::move(destino)) {
  // Settings that are null or of another type become an empty object, so the later reads find no
  // fields instead of the wrong type.
  if (!config_.is_object()) config_ = Json::object();
}

QString CobradorTerminal::proveedor() const { return proveedor_de(config_); }

// As in the rest of the code, a provider other than Stripe is handled as Mercado Pago.
QString CobradorTerminal::terminal_id() const {
  return proveedor() == PROVEEDOR_STRIPE ? campo(config_, "stripe_reader_id") : campo(config_, "mp_terminal_id");
}

QString CobradorTerminal::clave_idempotencia(double monto, const QString& descripcion) {
  // The tolerance absorbs rounding noise in the double without merging prices: 150.00 and 150.0004
  // share a key, while 150.00 and 150.01 differ by a cent and get different ones.
  if (!clave_ || std::fabs(monto - monto_clave_) > 0.001 || descripcion != descripcion_clave_) {
    // Key, amount and description change together. If one were left behind, the next call would
    // compare against another sale and could reuse its key.
    clave_ = terminal::nueva_clave_idempotencia();
    monto_clave_ = monto;
    descripcion_clave_ = descripcion;
  }
  return *clave_;
}

// The saved amount and description can stay, since without a key they are not compared.
void CobradorTerminal::cerrar_intento() { clave_.reset(); }

terminal::Destino CobradorTerminal::destino() const {
  // A destination given to the constructor is used untouched; `espera_ms` applies only to the one
  // read from the settings.
  if (destino_) return *destino_;
  terminal::Destino d =
      proveedor() == PROVEEDOR_STRIPE ? stripe::destino_de_config(db_) : mercadopago::destino_de_config(db_);
  if (espera_ms > 0) d.espera_ms = espera_ms;
  return d;
}

void CobradorTerminal::anotar_error(double monto, const QString& mensaje, const std::optional<QString>& order_id) {
  // Set before the database is touched, so the message reaches the cashier even when the row
  // cannot be saved.
  ultimo_error_ = mensaje;
  CobroTerminal c;
  c.estado = QStringLiteral("error");
  c.proveedor = proveedor();
  c.monto = monto;
  c.order_id = order_id;
  c.terminal_id = terminal_id();
  c.error = mensaje;
  // Calling an empty std::function throws, hence the check; without a getter the row has no
  // employee.
  c.empleado_usuario = empleado_getter_ ? empleado_getter_() : std::nullopt;
  try {
    db_.registrar_cobro_terminal(c);
  } catch (const std::runtime_error& e) {
    anotar_falla(QStringLiteral("cobro"), e, QStringLiteral("No se pudo anotar el cobro fallido"));
  }
}

std::optional<CobradorTerminal::Inicio> CobradorTerminal::iniciar(double monto, const QString& descripcion) {
  std::optional<Inicio> r =
      proveedor() == PROVEEDOR_STRIPE ? iniciar_stripe(monto, descripcion) : iniciar_mercadopago(monto, descripcion);
  // Only a started charge clears the old message. The failing paths of both providers go through
  // anotar_error, so after an empty result `ultimo_error` belongs to this attempt.
  if (r) ultimo_error_.reset();
  return r;
}

std::optional<CobradorTerminal::Inicio> CobradorTerminal::iniciar_mercadopago(double monto,
                                                                              const QString& descripcion) {
  const mercadopago::Cliente cliente(destino());
  const QString token = campo(config_, "mp_access_token");
  // The key is requested inside the lambda, on every call. Repeating it sends the same key;
  // calling it after cerrar_intento sends a new one. Taking the key out of the lambda would break
  // the second case.
  const auto crear = [&] {
    return cliente.crear_cobro(token, terminal_id(), monto, std::nullopt, descripcion,
                               clave_idempotencia(monto, descripcion));
  };
  terminal::Resultado orden = crear();
  // Sin respuesta la orden pudo quedar ya en la terminal: la misma clave la devuelve como está.
  if (!orden.ok && orden.incierto) orden = crear();
  if (orden.ok && mp_termino_sin_pago(campo(orden.respuesta, "status"))) {
    // La clave era de un intento que ya terminó sin pago: este cobro es otro.
    cerrar_intento();
    // Not repeated again: whatever this creation returns is judged below, so one start makes at
    // most three requests.
    orden = crear();
  }
  // The key is not released here, so a retry with the same amount and description names the same
  // order. The row has no order id because no usable answer brought one.
  if (!orden.ok) {
    anotar_error(monto,
                 orden.incierto ? QStringLiteral("No se supo si la orden llegó a la terminal (%1). Revisa la terminal "
                                                 "antes de volver a cobrar: el reintento es la misma orden, no otra.")
                                      .arg(orden.error())
                                : con_entrada(orden, QStringLiteral("Mercado Pago no aceptó el cobro: %1")),
                 std::nullopt);
    return std::nullopt;
  }
  // "processed" can appear already at creation when the key belongs to an earlier attempt that was
  // paid; the caller then skips the waiting dialog.
  return Inicio{campo(orden.respuesta, "id"), orden.respuesta,
                campo(orden.respuesta, "status") == QLatin1String("processed")};
}

std::optional<CobradorTerminal::Inicio> CobradorTerminal::iniciar_stripe(double monto, const QString& descripcion) {
  const QString secreto = campo(config_, "stripe_secret_key");
  const stripe::Cliente cliente(destino());
  const auto crear = [&] {
    return cliente.crear_payment_intent(secreto, monto, QStringLiteral("mxn"), descripcion,
                                        clave_idempotencia(monto, descripcion));
  };
  terminal::Resultado pi = crear();
  // A canceled PaymentIntent cannot be charged any more, and the same key would keep returning it,
  // so the key is replaced and the creation done once more.
  if (pi.ok && campo(pi.respuesta, "status") == QLatin1String("canceled")) {
    cerrar_intento();
    pi = crear();
  }
  if (!pi.ok) {
    anotar_error(monto, con_entrada(pi, QStringLiteral("Stripe no aceptó el cobro: %1")), std::nullopt);
    return std::nullopt;
  }
  const QString pi_id = campo(pi.respuesta, "id");
  // La misma clave devuelve el PaymentIntent de un intento cuya respuesta se perdió: ya cobrado.
  if (campo(pi.respuesta, "status") == QLatin1String("succeeded")) return Inicio{pi_id, pi.respuesta, true};

  // Stripe needs two steps: the PaymentIntent exists by now, but the customer cannot pay until the
  // reader receives it.
  const terminal::Resultado lector = cliente.enviar_cobro_a_reader(secreto, terminal_id(), pi_id);
  if (lector.ok) return Inicio{pi_id, lector.respuesta, false};

  // La entrega al lector falló o se quedó sin respuesta: antes de decir nada se mira el cobro.
  const terminal::Resultado leido = cliente.consultar_payment_intent(secreto, pi_id);
  if (leido.ok) {
    // The order matters. "succeeded" is already paid; "processing" is under way and the dialog
    // follows it. In other states the reader is asked what it is charging: if it names this
    // PaymentIntent, the delivery did arrive and only its answer was lost.
    const QString estado = campo(leido.respuesta, "status");
    if (estado == QLatin1String("succeeded")) return Inicio{pi_id, leido.respuesta, true};
    if (estado == QLatin1String("processing")) return Inicio{pi_id, leido.respuesta, false};
    const terminal::Resultado ahora = cliente.consultar_reader(secreto, terminal_id());
    if (ahora.ok && pi_del_lector(ahora.respuesta) == pi_id) return Inicio{pi_id, ahora.respuesta, false};
    // The row keeps the PaymentIntent id, which exists at Stripe although the reader did not take
    // it.
    anotar_error(monto, con_entrada(lector, QStringLiteral("El lector no aceptó el cobro: %1")), pi_id);
    return std::nullopt;
  }
  // The PaymentIntent could not be read either, so the message speaks of doubt, not rejection. The
  // key stays open, which is what makes the retry the same charge.
  anotar_error(monto,
               lector.incierto || !leido.ok
                   ? QStringLiteral("No se pudo confirmar con Stripe si el lector recibió el cobro (%1). Revisa el "
                                    "lector antes de volver a cobrar: el reintento es el mismo cobro, no otro.")
                         .arg(lector.error())
                   : con_entrada(lector, QStringLiteral("El lector no aceptó el cobro: %1")),
               pi_id);
  return std::nullopt;
}

std::optional<QString> CobradorTerminal::devolver(const QString& identificador, std::optional<std::int64_t> cobro_id) {
  const QString clave = terminal::nueva_clave_idempotencia();
  const terminal::Resultado r =
      proveedor() == PROVEEDOR_STRIPE
          ? stripe::Cliente(destino()).reembolsar_payment_intent(campo(config_, "stripe_secret_key"), identificador,
                                                                 clave)
          : mercadopago::Cliente(destino()).reembolsar_cobro(campo(config_, "mp_access_token"), identificador, clave);
  if (!r.ok) return con_entrada(r, QStringLiteral("El proveedor no aceptó la devolución: %1"));
  // Without a row id, as when the pending row could not be saved, the refund is still made and
  // just not logged.
  if (cobro_id) {
    try {
      db_.actualizar_cobro_terminal(*cobro_id, QStringLiteral("reembolsado"), std::nullopt, texto_json(r.respuesta));
    } catch (const std::runtime_error& e) {
      // A logging failure is not returned as an error: the provider already accepted the refund,
      // and an error message would suggest repeating it.
      anotar_falla(QStringLiteral("cobro"), e, QStringLiteral("No se pudo anotar la devolución"));
    }
  }
  // With the old key, a new sale of the same amount and description would get back the order
  // already paid, and then refunded, instead of a new charge.
  cerrar_intento();
  return std::nullopt;
}

// Database errors leave this method; cobrar_con_terminal catches them and goes on without a row
// id.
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

std::pair<QString, QString> CobradorTerminal::credencial_y_seguimiento(const QString& identificador) const {
  // Here `identificador` is not used, so the dialog receives the PaymentIntent separately, through
  // its `payment_intent` field.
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
  // The label can show a state sent by the provider, and plain text keeps any markup in it from
  // being interpreted.
  etiqueta_estado->setTextFormat(Qt::PlainText);
  cuerpo->addWidget(etiqueta_estado);
  cuerpo->addSpacing(8);

  boton_cancelar =
      crear_boton(QStringLiteral("Cancelar cobro"), PELIGRO, QStringLiteral("white"), this, {.sin_omision = true});
  cuerpo->addWidget(boton_cancelar);
  connect(boton_cancelar, &QPushButton::clicked, this, &DialogoEsperandoCobro::reject);

  temporizador_ = new QTimer(this);
  // Single shot, because each query arms the next one after its own answer. A slow request
  // therefore does not pile up others behind it.
  temporizador_->setSingleShot(true);
  connect(temporizador_, &QTimer::timeout, this, &DialogoEsperandoCobro::consultar);
}

void DialogoEsperandoCobro::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  // A dialog can be shown more than once, for instance after being minimised, and that must not
  // restart the wait. The first query comes after one full interval, not on opening.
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
  // A failed query says nothing about the payment, so the dialog keeps trying with no limit; only
  // a final state or the cashier ends the wait.
  if (!r.ok) {
    etiqueta_estado->setText(QStringLiteral("Error al consultar, reintentando..."));
    temporizador_->start(ms_tras_error);
    return;
  }
  // Saved before the state is judged, so the closing row in the log gets the answer that decided
  // it.
  respuesta_final = r.respuesta;
  const QString estado = campo(r.respuesta, "status");
  // The final states return without arming the timer again.
  if (estado == QLatin1String("processed")) return terminar(true, std::nullopt);
  if (mp_termino_sin_pago(estado)) return terminar(false, estado, motivo_mercadopago(estado));
  // These texts only inform the cashier. A state not listed is shown as it came and polling goes
  // on.
  if (estado == QLatin1String("created"))
    etiqueta_estado->setText(QStringLiteral("Enviado a la terminal, esperando..."));
  else if (estado == QLatin1String("at_terminal"))
    etiqueta_estado->setText(QStringLiteral("El cliente puede pagar ahora en la terminal..."));
  else if (estado == QLatin1String("action_required"))
    etiqueta_estado->setText(QStringLiteral("Esperando confirmación en la terminal..."));
  else
    etiqueta_estado->setText(QStringLiteral("Estado: %1").arg(estado));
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
  const Json accion = miembro(r.respuesta, "action");
  const QString del_lector = pi_del_lector(r.respuesta);
  // The reader may have moved on to another charge. If "pi_A" is expected, an action on "pi_A" or
  // one with no id counts as ours, while "pi_B" does not, and its success or failure must not
  // close this sale.
  const bool es_este = payment_intent.isEmpty() || del_lector.isEmpty() || del_lector == payment_intent;
  const QString estado = campo(accion, "status");
  if (es_este && estado == QLatin1String("succeeded")) return terminar(true, std::nullopt);
  if (es_este && estado == QLatin1String("failed")) {
    const QString texto = campo(accion, "failure_message");
    return terminar(false, texto.isEmpty() ? QStringLiteral("failed") : texto, motivo_stripe(accion));
  }
  // El lector ya no muestra este cobro (terminó, o lo quitaron): lo dice el PaymentIntent.
  if (!payment_intent.isEmpty() && (!accion.is_object() || !es_este)) {
    // When the PaymentIntent has no final state yet or cannot be read, the wait continues below.
    if (const auto fin = leer_cobro()) return terminar(fin->first, fin->second);
  }
  etiqueta_estado->setText(QStringLiteral("El cliente puede pagar ahora en el lector..."));
  temporizador_->start(ms_entre_consultas);
}

std::optional<std::pair<bool, QString>> DialogoEsperandoCobro::leer_cobro() {
  if (proveedor_ == PROVEEDOR_STRIPE) {
    if (payment_intent.isEmpty()) return std::nullopt;
    const terminal::Resultado r = stripe::Cliente(destino_).consultar_payment_intent(credencial_, payment_intent);
    if (!r.ok) return std::nullopt;
    const QString estado = campo(r.respuesta, "status");
    if (estado == QLatin1String("succeeded")) {
      respuesta_final = r.respuesta;
      return std::make_pair(true, QString());
    }
    if (estado == QLatin1String("canceled")) {
      respuesta_final = r.respuesta;
      return std::make_pair(false, QStringLiteral("canceled"));
    }
    // Other states, such as one still waiting for a card, are not an end. `respuesta_final` is
    // left alone then, as it is after a failed read.
    return std::nullopt;
  }
  const terminal::Resultado r = mercadopago::Cliente(destino_).consultar_cobro(credencial_, identificador_);
  if (!r.ok) return std::nullopt;
  const QString estado = campo(r.respuesta, "status");
  if (estado == QLatin1String("processed") || mp_termino_sin_pago(estado)) {
    respuesta_final = r.respuesta;
    // For Mercado Pago the state travels even when paid; terminar discards it in that case.
    return std::make_pair(estado == QLatin1String("processed"), estado);
  }
  return std::nullopt;
}

void DialogoEsperandoCobro::reject() {
  if (terminado_) return;
  // Stopped first, so that no query fires and closes the dialog while a message box below is open.
  temporizador_->stop();
  // In Stripe the cancellation goes to the reader, since `identificador_` holds the reader there
  // and not the PaymentIntent.
  const terminal::Resultado r = proveedor_ == PROVEEDOR_STRIPE
                                    ? stripe::Cliente(destino_).cancelar_accion_reader(credencial_, identificador_)
                                    : mercadopago::Cliente(destino_).cancelar_cobro(credencial_, identificador_);
  if (r.ok) return terminar(false, QStringLiteral("cancelado_por_usuario"), QStringLiteral("Se canceló el cobro."));
  // Una cancelación sin confirmar no prueba nada: lo que diga el cobro en el proveedor, sí.
  if (const auto fin = leer_cobro()) {
    // A payment wins over the cancellation: the dialog closes as approved, so the sale goes on
    // instead of being charged twice.
    if (fin->first) {
      showinfo(QStringLiteral("El cliente ya pagó"),
               QStringLiteral("No se pudo cancelar: el cobro ya estaba aprobado en la terminal."), this);
      return terminar(true, std::nullopt);
    }
    // Already canceled at the provider is what the cashier asked for, so it is logged like a
    // confirmed cancellation.
    if (fin->second == QLatin1String("canceled"))
      return terminar(false, QStringLiteral("cancelado_por_usuario"), QStringLiteral("Se canceló el cobro."));
    // Only Mercado Pago's "failed" and "expired" get here, because for Stripe leer_cobro reports
    // just paid or "canceled".
    return terminar(false, fin->second, motivo_mercadopago(fin->second));
  }
  showwarning(QStringLiteral("No se pudo confirmar la cancelación"),
              QStringLiteral("Se intentó cancelar el cobro, pero no se pudo confirmar con el proveedor. Es posible que "
                             "el cliente ya haya pagado justo antes de cancelar — verifica el estado real en tu cuenta "
                             "de Mercado Pago/Stripe antes de volver a cobrar."),
              this);
  // cobrar_con_terminal compares this exact text to keep the idempotency key, so both places must
  // change together.
  terminar(false, QStringLiteral("cancelacion_incierta"));
}

void DialogoEsperandoCobro::terminar(bool pagado, const std::optional<QString>& estado, const QString& motivo_) {
  // Raised before closing, so a late query or a second reject does nothing.
  terminado_ = true;
  temporizador_->stop();
  resultado = pagado;
  detalle_error = pagado ? std::nullopt : estado;
  motivo = pagado ? QString() : motivo_;
  // Calls the base class directly; going through reject would ask the provider to cancel again.
  QDialog::done(pagado ? QDialog::Accepted : QDialog::Rejected);
}

// ----- El cobro completo -----

CobroEnTerminal cobrar_con_terminal(CobradorTerminal& cobrador, QWidget* padre, double monto,
                                    const QString& descripcion) {
  const auto inicio = cobrador.iniciar(monto, descripcion);
  if (!inicio)
    return {CobroEnTerminal::Fin::SinIniciar, std::nullopt,
            cobrador.ultimo_error().value_or(terminal::ERROR_DESCONOCIDO)};
  Database& db = cobrador.db();
  // El cobro ya corre en la terminal: aunque la bitácora falle hay que esperarlo (y poder cancelarlo).
  std::optional<std::int64_t> cobro_id;
  try {
    cobro_id = cobrador.anotar_pendiente(monto, inicio->identificador, inicio->respuesta);
  } catch (const std::runtime_error& e) {
    anotar_falla(QStringLiteral("cobro"), e, QStringLiteral("No se pudo anotar el cobro pendiente"));
  }
  const auto anotar_final = [&](const QString& estado, const Json& respuesta) {
    // Without a pending row there is nothing to update, and the charge result is returned all the
    // same.
    if (!cobro_id) return;
    try {
      db.actualizar_cobro_terminal(*cobro_id, estado, std::nullopt, texto_json(respuesta));
    } catch (const std::runtime_error& e) {
      anotar_falla(QStringLiteral("cobro"), e, QStringLiteral("No se pudo anotar el final del cobro"));
    }
  };
  // Un intento anterior ya quedó pagado: es la aprobación de este cobro, sin mandar otro.
  if (inicio->pagado) {
    anotar_final(QStringLiteral("aprobado"), inicio->respuesta);
    return {CobroEnTerminal::Fin::Aprobado, cobro_id, {}, {}, inicio->identificador};
  }
  const auto [credencial, seguido] = cobrador.credencial_y_seguimiento(inicio->identificador);
  DialogoEsperandoCobro d(padre, cobrador.proveedor(), credencial, seguido, monto, cobrador.destino());
  // Must be set before the dialog opens: with it empty, any action on the reader would pass for
  // this charge and the PaymentIntent could not be consulted.
  if (cobrador.proveedor() == PROVEEDOR_STRIPE) d.payment_intent = inicio->identificador;
  ejecutar(d);
  // The provider's state goes to the log as it is: a paid charge gives "aprobado", an expired
  // order "expired", and "rechazado" is used only if no detail was left.
  const QString estado =
      d.resultado ? QStringLiteral("aprobado") : d.detalle_error.value_or(QStringLiteral("rechazado"));
  // If no query was ever answered, for example when canceled before the first one, an empty object
  // is logged.
  anotar_final(estado, d.respuesta_final.value_or(Json::object()));
  // Aprobado, la clave vive hasta que su venta quede registrada o se deje; incierto, también.
  if (d.resultado) return {CobroEnTerminal::Fin::Aprobado, cobro_id, {}, {}, inicio->identificador};
  if (estado == QLatin1String("cancelacion_incierta"))
    return {CobroEnTerminal::Fin::CancelacionIncierta, cobro_id, {}, {}, inicio->identificador};
  // Here it is certain that nobody paid, so the next attempt must be a new charge and not the one
  // that just ended.
  cobrador.cerrar_intento();
  return {CobroEnTerminal::Fin::NoPagado, cobro_id, {}, d.motivo, inicio->identificador};
}

TerminalDeCobro terminal_de_cobro(Database& db, CobradorTerminal::ObtenerEmpleado empleado_getter, int espera_ms) {
  Json config = Json::object();
  try {
    config = cargar_config_terminal(db);
  } catch (const std::runtime_error& e) {
    // Unreadable settings do not stop the sale: the config stays empty and is judged like any
    // other below.
    anotar_falla(QStringLiteral("cobro"), e, QStringLiteral("No se pudieron leer los ajustes de la terminal"));
  }
  // Worked out before the config is moved into the cobrador on the next line, and kept as a plain
  // bool from then on.
  const bool configurada = terminal_configurada(config);
  // Shared by the three lambdas that charge, refund and release, so they work on the same key. It
  // lives as long as one of them does, but `db` is held by reference and must outlive them.
  auto cobrador = std::make_shared<CobradorTerminal>(db, std::move(config), std::move(empleado_getter));
  cobrador->espera_ms = espera_ms;
  return TerminalDeCobro{
      .configurada = [configurada] { return configurada; },
      .cobrar = [cobrador](
                    QWidget* padre, double monto,
                    const QString& descripcion) { return cobrar_con_terminal(*cobrador, padre, monto, descripcion); },
      .devolver = [cobrador](const CobroEnTerminal& c) { return cobrador->devolver(c.identificador, c.cobro_id); },
      .soltar = [cobrador] { cobrador->cerrar_intento(); }};
}

}  // namespace bruvela
