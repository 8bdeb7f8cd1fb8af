/*
 * Shows the business name, the counters, the current user and the shift button, and also runs the
 * backups. Clicks either open a dialog or call a hook supplied by the owner. actualizar_contadores
 * recounts from the database and passes the new captions to texto_barra, which keeps the full text
 * apart so that ajustar can fold and unfold the buttons by width. RespaldoPeriodico copies the
 * database on a thread of its own and brings the result back through a queued call, so its state
 * flags need no lock.
 */
#include "qt_ui/ventana/barra_superior_qt.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>
#include <QVariant>

#include "nucleo/conexion.h"
#include "nucleo/database.h"
#include "nucleo/errores.h"
#include "nucleo/respaldos.h"
#include "nucleo/rutas.h"
#include "qt_ui/kit/dialogos_qt.h"
#include "qt_ui/kit/estilos_qt.h"
#include "qt_ui/kit/pantalla_qt.h"
#include "qt_ui/ventana/actualizacion_qt.h"
#include "qt_ui/ventana/avisos_qt.h"

namespace bruvela {

namespace {
// Property holding the full caption of a folding button. text() cannot serve for this, because it
// has only the short form while the bar is folded.
const char* kTextoLargo = "texto_largo";
}

// Keeps the first word and, if the last one opens a bracket, that one too: "🔔 Alertas (3)" becomes
// "🔔 (3)" and "📝 Notas" becomes "📝". A blank text comes back unchanged.
QString texto_corto(const QString& largo) {
  QStringList palabras = largo.split(QLatin1Char(' '), Qt::SkipEmptyParts);
  if (palabras.isEmpty()) return largo;
  QString corto = palabras.first();
  if (palabras.size() > 1 && palabras.last().startsWith(QLatin1Char('('))) corto += QLatin1Char(' ') + palabras.last();
  return corto;
}

// Keeps a reference to the database, which must outlive the bar. Nothing is counted here: the
// zeros and the "Abrir turno" caption are provisional until actualizar_contadores runs.
BarraSuperior::BarraSuperior(Database& db, const Fila& empleado, Ganchos ganchos, QString pagina_sistema,
                             QWidget* padre)
    : QWidget(padre), db_(db), ganchos_(std::move(ganchos)) {
  setObjectName(QStringLiteral("barra_superior"));
  fila_ = new QHBoxLayout(this);
  fila_->setContentsMargins(16, 6, 16, 6);
  fila_->setSpacing(8);

  nombre_ = new EtiquetaQueSeEncoge(db.nombre_negocio());
  nombre_->setObjectName(QStringLiteral("nombre_negocio"));
  // En su propia hoja: la de la ventana le ganaría a un setFont con su tamaño base.
  nombre_->setStyleSheet(
      QStringLiteral("QLabel { font-size: %1pt; font-weight: bold; background: transparent; }").arg(PT_MEDIANA));
  // El nombre toma el espacio libre (y se recorta con "…" cuando no cabe).
  fila_->addWidget(nombre_, 1);

  // Must read the member ganchos_: the parameter ganchos was already moved from in the initialiser
  // list, and its callbacks can no longer be relied on.
  actualizacion_ = new BotonActualizacion(this, pagina_sistema, ganchos_.abrir_pagina);
  fila_->addWidget(actualizacion_);

  // boton_barra also adds the button to the row, so the order of these calls is the order from
  // left to right.
  alertas_ = boton_barra(QStringLiteral("🔔 Alertas (0)"));
  pedidos_ = boton_barra(QStringLiteral("🧺 %1 (0)").arg(ETIQUETA_PEDIDO_PLURAL));
  notas_ = boton_barra(QStringLiteral("📝 Notas"));
  promociones_ = boton_barra(QStringLiteral("🏷 Promociones (0)"));
  fila_->addSpacing(12);

  QString nombre = empleado.contiene(QStringLiteral("nombre_completo"))
                       ? empleado.texto(QStringLiteral("nombre_completo"))
                       : QString();
  // A full name that is missing or made of spaces gives way to the login name.
  if (nombre.trimmed().isEmpty() && empleado.contiene(QStringLiteral("usuario")))
    nombre = empleado.texto(QStringLiteral("usuario"));
  bool admin = empleado.contiene(QStringLiteral("es_admin")) && empleado.bandera(QStringLiteral("es_admin"));
  usuario_ = new EtiquetaQueSeEncoge(
      QStringLiteral("%1 (%2)").arg(nombre, admin ? QStringLiteral("Administrador") : QStringLiteral("Empleado")));
  usuario_->setObjectName(QStringLiteral("ayuda"));
  fila_->addWidget(usuario_);

  // Created without boton_barra, so it is not among the folding buttons and keeps its whole
  // caption at any width.
  turno_ = crear_boton(QStringLiteral("💰 Abrir turno"), EXITO, QStringLiteral("white"), nullptr, {.alto = 0});
  fila_->addWidget(turno_);
  cambiar_ = boton_barra(QStringLiteral("Cambiar de usuario"));

  connect(alertas_, &QPushButton::clicked, this, &BarraSuperior::abrir_alertas);
  // The hook may have changed the orders, so the counters are read again once it returns. A hook
  // that was not supplied is skipped, since calling an empty std::function throws.
  connect(pedidos_, &QPushButton::clicked, this, [this] {
    if (ganchos_.abrir_pedidos) ganchos_.abrir_pedidos();
    actualizar_contadores();
  });
  connect(notas_, &QPushButton::clicked, this, &BarraSuperior::abrir_notas);
  connect(promociones_, &QPushButton::clicked, this, &BarraSuperior::abrir_promociones);
  connect(turno_, &QPushButton::clicked, this, [this] {
    if (ganchos_.accion_turno) ganchos_.accion_turno();
    pintar_turno();
  });
  connect(cambiar_, &QPushButton::clicked, this, [this] {
    if (ganchos_.cambiar_usuario) ganchos_.cambiar_usuario();
  });
}

// For buttons that may fold: it records the full caption and adds the button to plegables_, the
// list that ajustar goes through. Without the property, ajustar would blank the button.
QPushButton* BarraSuperior::boton_barra(const QString& texto) {
  QPushButton* b =
      crear_boton(texto, QStringLiteral("white"), TEXTO_NEUTRO, nullptr, {.alto = 0, .borde = BORDE_BOTON});
  b->setProperty(kTextoLargo, texto);
  fila_->addWidget(b);
  plegables_.push_back(b);
  return b;
}

void BarraSuperior::poner_nombre_negocio(const QString& nombre) {
  nombre_->setText(nombre);
  // Otro largo de nombre puede pedir plegar (o dejar de hacerlo) sin que la ventana cambie de ancho.
  if (ultimo_ancho_ > 0) ajustar(ultimo_ancho_);
}

// Captions of folding buttons must change through here. A plain setText would be undone by the
// next ajustar, which restores the text from the property. It follows the current fold state but
// does not measure again.
void BarraSuperior::texto_barra(QPushButton* boton, const QString& texto) {
  boton->setProperty(kTextoLargo, texto);
  if (plegada_) {
    boton->setText(texto_corto(texto));
    boton->setToolTip(texto);
  } else {
    boton->setText(texto);
    boton->setToolTip(QString());
  }
}

// Unfolds everything before measuring. Measured while folded, the bar would seem to fit, unfold,
// and then fold again on the next call at the same width.
void BarraSuperior::ajustar(int ancho_ventana) {
  ultimo_ancho_ = ancho_ventana;
  plegada_ = false;
  for (auto* b : plegables_) {
    b->setText(b->property(kTextoLargo).toString());
    b->setToolTip(QString());
  }
  // Drops the sizes the layout had cached, so that minimumSize() below sees the full captions just
  // restored.
  fila_->invalidate();
  // Los botones se pliegan antes de que el nombre del negocio o el de quien entró se recorten.
  int necesario = fila_->minimumSize().width();
  // minimumSize() counts both labels at their shrunken width, so what they lack to be read whole
  // is added back: a name that prefers 180 and can shrink to 40 adds 140. ensurePolished applies
  // the style sheet's font first; otherwise the width would be that of another font.
  for (EtiquetaQueSeEncoge* e : {nombre_, usuario_}) {
    e->ensurePolished();
    necesario += std::max(0, e->sizeHint().width() - e->minimumSizeHint().width());
  }
  // Leaves 40 pixels of slack. At a width of 1000 the limit is 960: a bar needing 960 stays
  // unfolded and one needing 961 folds.
  if (necesario > std::max(1, ancho_ventana) - 40) {
    plegada_ = true;
    for (auto* b : plegables_) {
      QString largo = b->property(kTextoLargo).toString();
      b->setText(texto_corto(largo));
      b->setToolTip(largo);
    }
  }
}

// Each source has its own try, so a failure in one still lets the other count: if the stock cannot
// be read and two sales are on hold, the button shows 2.
int BarraSuperior::contar_alertas() {
  int bajos = 0;
  try {
    bajos = db_.contar_stock_bajo();
  } catch (const std::runtime_error& e) {
    anotar_falla(QStringLiteral("barra"), e, QStringLiteral("No se pudo contar el stock bajo"));
    bajos = 0;
  }
  int espera = 0;
  try {
    espera = ganchos_.ventas_en_espera ? ganchos_.ventas_en_espera() : 0;
  } catch (const std::runtime_error& e) {
    anotar_falla(QStringLiteral("barra"), e, QStringLiteral("No se pudieron contar las ventas en espera"));
    espera = 0;
  }
  return bajos + espera;
}

int BarraSuperior::contar_pedidos() {
  try {
    return db_.contar_pedidos_abiertos();
  } catch (const std::runtime_error& e) {
    anotar_falla(QStringLiteral("barra"), e, QStringLiteral("No se pudieron contar los pedidos"));
    return 0;
  }
}

int BarraSuperior::contar_promociones() {
  try {
    return static_cast<int>(db_.promociones_activas_hoy().size());
  } catch (const std::runtime_error& e) {
    anotar_falla(QStringLiteral("barra"), e, QStringLiteral("No se pudieron contar las promociones"));
    return 0;
  }
}

int BarraSuperior::contar_notas() {
  try {
    int n = 0;
    // Blank notes are empty slots, not notes: one written and two blank count as 1.
    for (const QString& t : db_.get_notas_personalizadas())
      if (!t.trimmed().isEmpty()) ++n;
    return n;
  } catch (const std::runtime_error& e) {
    anotar_falla(QStringLiteral("barra"), e, QStringLiteral("No se pudieron contar las notas"));
    return 0;
  }
}

void BarraSuperior::pintar_turno() {
  try {
    // Read before touching the button, so that a failure cannot leave a new caption with the old
    // colour.
    bool abierto = db_.turno_abierto().has_value();
    turno_->setText(abierto ? QStringLiteral("🔒 Cerrar turno") : QStringLiteral("💰 Abrir turno"));
    turno_->setStyleSheet(estilo_boton(abierto ? PELIGRO : EXITO));
  } catch (const std::runtime_error& e) {
    anotar_falla(QStringLiteral("barra"), e, QStringLiteral("No se pudo leer el turno"));
    // Sin poder leer el turno, el botón se queda como estaba.
  }
}

void BarraSuperior::actualizar_contadores() {
  pintar_turno();
  texto_barra(alertas_, QStringLiteral("🔔 Alertas (%1)").arg(contar_alertas()));
  texto_barra(pedidos_, QStringLiteral("🧺 %1 (%2)").arg(ETIQUETA_PEDIDO_PLURAL).arg(contar_pedidos()));
  texto_barra(promociones_, QStringLiteral("🏷 Promociones (%1)").arg(contar_promociones()));
  // With no notes the bracket is left out altogether, so the folded button is just the icon.
  int notas = contar_notas();
  texto_barra(notas_, notas > 0 ? QStringLiteral("📝 Notas (%1)").arg(notas) : QStringLiteral("📝 Notas"));
}

void BarraSuperior::abrir_alertas() {
  // The parent is the top-level window, not this strip, so the dialog belongs to the whole window
  // and takes its style sheet from there.
  DialogoAlertas d(window(), db_, ganchos_.horas_en_espera);
  ejecutar(d);
}

void BarraSuperior::abrir_notas() {
  DialogoNotas d(window(), db_);
  ejecutar(d);
  // Notes can be edited in their dialog, so the count may have changed; the alerts and promotions
  // dialogs only show data and need no recount.
  actualizar_contadores();
}

void BarraSuperior::abrir_promociones() {
  DialogoPromociones d(window(), db_);
  ejecutar(d);
}

// ----- Respaldos -----

RespaldoPeriodico::RespaldoPeriodico(Database& db, Avisar avisar)
    : db_(db), avisar_(std::move(avisar)), contexto_(std::make_unique<QObject>()) {
  // Fills in a default so that terminar can call avisar_ without checking it.
  if (!avisar_)
    avisar_ = [](const QString& titulo, const QString& texto, QWidget* padre) { showerror(titulo, texto, padre); };
}

// Waits for a copy in progress, however long it takes: destroying a std::thread that is still
// joinable ends the program. Joining here also keeps contexto_ alive while the thread may still
// use it; a result left in the queue is discarded along with contexto_.
RespaldoPeriodico::~RespaldoPeriodico() {
  if (hilo_.joinable()) hilo_.join();
}

void RespaldoPeriodico::correr(QWidget* padre) {
  // El aviso modal deja correr el temporizador: el siguiente tic no abre otro encima; y un respaldo
  // que aún copia no se encima con otro.
  if (avisando_ || trabajando_) return;
  // Needed even though the work is over, because assigning a new thread over a joinable one ends
  // the program.
  if (hilo_.joinable()) hilo_.join();  // el anterior ya terminó: solo falta recogerlo
  // What the copy needs from db_ is read here, on the calling thread. The worker gets copies and
  // opens its own connection, so it does not touch db_ while the interface is using it.
  const QString base = db_.db_name();
  const QString carpeta = rutas::RESPALDOS_DIR();
  const QDateTime ahora = db_.ahora();
  // The window may be closed while the copy runs; QPointer then turns null, and terminar receives
  // a null parent instead of a dangling one.
  QPointer<QWidget> destino(padre);
  trabajando_ = true;
  hilo_ = std::thread([this, base, carpeta, ahora, destino] {
    std::optional<QString> falla;
    bool danado = false;
    try {
      Conexion propia(base);
      respaldos::crear_respaldo_en(propia, carpeta, ahora);
    } catch (const std::exception& e) {  // la cima del hilo es su borde: la falla se avisa en la interfaz
      falla = mensaje_de(e);
      // The damaged case is told apart here, while the exception's type is still known; only its
      // message and this flag travel to the other thread.
      danado = dynamic_cast<const respaldos::ErrorRespaldoDanado*>(&e) != nullptr;
    }
    // The queued call runs terminar on the thread where contexto_ lives, so the flags and the
    // notice are not handled from the worker.
    QMetaObject::invokeMethod(
        contexto_.get(), [this, falla, danado, destino] { terminar(falla, danado, destino.data()); },
        Qt::QueuedConnection);
  });
}

void RespaldoPeriodico::terminar(const std::optional<QString>& falla, bool danado, QWidget* padre) {
  // Cleared before anything else, so that success and failure alike let the next backup start.
  trabajando_ = false;
  if (!falla) return;
  if (danado) {
    // Una base dañada se avisa una vez, no cada 20 minutos.
    if (avisado_danado_) return;
    avisado_danado_ = true;
  }
  // Has to be lowered again even if the notice itself fails, which is why that error is logged
  // rather than passed on: left at true, correr would return at once from then on.
  avisando_ = true;
  try {
    avisar_(QStringLiteral("Error al respaldar"),
            QStringLiteral("No se pudo generar el respaldo automático periódico:\n") + *falla, padre);
  } catch (const std::runtime_error& otra) {
    anotar_falla(QStringLiteral("respaldo"), otra, QStringLiteral("No se pudo avisar de la falla del respaldo"));
  }
  avisando_ = false;
}

// Unlike the periodic one, this copy runs on the calling thread and through the caller's own
// database, so the function returns once the attempt is over. A failure is shown and not passed
// on, so closing can continue.
void respaldo_al_salir(Database& db, QWidget* padre) {
  showinfo(QStringLiteral("Cerrando el sistema"),
           QStringLiteral("Se realizará una copia de seguridad de la base de datos antes de salir."), padre);
  try {
    respaldos::crear_respaldo(db);
  } catch (const std::runtime_error& e) {
    showerror(QStringLiteral("Error al respaldar"),
              QStringLiteral("No se pudo generar la copia de seguridad:\n") + mensaje_de(e), padre);
  }
}

// If it cannot be known whether the reminder is due, that is logged and nothing is shown; a mere
// reminder should not interrupt the user with an error.
void avisar_del_respaldo_externo(Database& db, QWidget* padre) {
  bool toca = false;
  try {
    toca = respaldos::toca_avisar_del_respaldo_externo(db);
  } catch (const std::runtime_error& e) {
    anotar_falla(QStringLiteral("respaldo"), e, QStringLiteral("No se pudo saber si toca avisar del respaldo externo"));
    return;
  }
  if (!toca) return;
  showinfo(
      QStringLiteral("Recordatorio de respaldo"),
      QStringLiteral("El sistema hace copias de seguridad automáticas, pero todas quedan guardadas en esta misma "
                     "computadora (carpeta «respaldos»).\n\nDe vez en cuando copia esa carpeta a una memoria USB, a "
                     "un disco externo o a la nube — así no las pierdes si algo le llegara a pasar a este equipo."),
      padre);
}

}  // namespace bruvela
