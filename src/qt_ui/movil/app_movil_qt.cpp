/*
 * Shows the page that links phones to this computer and lists what they send. Its look comes from
 * two facts, whether the server is on and whether the code is on screen, and pintar turns them
 * into texts and buttons. alternar_codigo switches the server on if needed, asks whose phone it is
 * and has mostrar_qr draw the code; ocultar_qr clears the picture, its text and the owner
 * together. refrescar loads the full log and starts the timer, vigilar then appends new lines, and
 * hiding the page stops the timer and removes the code.
 */
#include "qt_ui/movil/app_movil_qt.h"

#include <algorithm>

#include <QGroupBox>
#include <QHBoxLayout>
#include <QHideEvent>
#include <QLabel>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTextCursor>
#include <QVBoxLayout>

#include "movil/codigo_qr.h"
#include "movil/foto.h"
#include "movil/movil.h"
#include "movil/servidor_movil.h"
#include "nucleo/database.h"
#include "nucleo/errores.h"
#include "nucleo/version.h"
#include "qt_ui/kit/dialogos_qt.h"
#include "qt_ui/kit/estilos_qt.h"
#include "qt_ui/kit/registro_paginas_qt.h"
#include "qt_ui/movil/dueno_qt.h"

namespace bruvela {

namespace {

QLabel* ayuda(const QString& texto, QWidget* padre) {
  auto* l = new QLabel(texto, padre);
  l->setObjectName(QStringLiteral("ayuda"));
  l->setWordWrap(true);
  return l;
}

// Returns an empty string when the address cannot be worked out. The failure is logged, and the
// constructor leaves out the download sentence.
QString pagina_de_descargas(Database& db) {
  QString sitio;
  try {
    sitio = version::en_el_sitio(version::sitio_del_fabricante(db), version::RUTA_PAGINA_DESCARGAS);
  } catch (const std::runtime_error& e) {
    anotar_falla(QStringLiteral("movil"), e, QStringLiteral("Sin la dirección de descarga de la app"));
  }
  return sitio;
}

}  // namespace

// The server pointer must not be null, since it is dereferenced here. servidor_ refers to the
// object held by servidor_ptr_, so the shared pointer has to be declared first in the class; the
// parameter itself is already moved from.
TabAppMovil::TabAppMovil(Database& db, std::shared_ptr<movil::ServidorMovil> servidor, bool oscuro, QWidget* parent)
    : QWidget(parent), db_(db), servidor_ptr_(std::move(servidor)), servidor_(*servidor_ptr_), oscuro_(oscuro) {
  auto* raiz = new QVBoxLayout(this);
  raiz->setContentsMargins(20, 16, 20, 18);
  raiz->setSpacing(16);
  raiz->addWidget(crear_encabezado(QStringLiteral("📱"), movil::NOMBRE_APP, this));
  auto* columnas = new QHBoxLayout;
  columnas->setSpacing(16);
  raiz->addLayout(columnas, 1);

  auto* izquierda = new QVBoxLayout;
  izquierda->setSpacing(16);
  columnas->addLayout(izquierda, 1);
  auto* vinculados = new QGroupBox(QStringLiteral("Teléfonos vinculados"), this);
  auto* lv = new QVBoxLayout(vinculados);
  qr_ = new QLabel(vinculados);
  qr_->setObjectName(QStringLiteral("codigo_qr"));
  qr_->setAlignment(Qt::AlignCenter);
  // Hidden explicitly from the start, because the rest of the class uses qr_->isHidden() as its
  // record of whether a code is being shown.
  qr_->hide();
  lv->addWidget(qr_, 0, Qt::AlignHCenter);
  estado_ = new QLabel(vinculados);
  estado_->setObjectName(QStringLiteral("estado_movil"));
  estado_->setWordWrap(true);
  lv->addWidget(estado_);
  principal_ = crear_boton(QStringLiteral("Vincular un teléfono…"), PRIMARIO(), QStringLiteral("white"), vinculados);
  // One button serves for turning on, showing and hiding; alternar_codigo decides by the current
  // state, and pintar changes the label to match.
  connect(principal_, &QPushButton::clicked, this, [this] { alternar_codigo(); });
  lv->addWidget(principal_);
  desvincular_ = crear_boton(QStringLiteral("Desvincular todos los teléfonos…"), FONDO_ALT, TEXTO_NEUTRO, vinculados);
  connect(desvincular_, &QPushButton::clicked, this, [this] { desvincular_todos(); });
  lv->addWidget(desvincular_);
  izquierda->addWidget(vinculados);

  auto* la_app = new QGroupBox(QStringLiteral("La app «%1»").arg(movil::NOMBRE_APP), this);
  auto* la = new QVBoxLayout(la_app);
  la->setSpacing(8);
  la->addWidget(ayuda(
      QStringLiteral("En el teléfono de la lavandería: se ven las existencias, se le suma a cada producto lo que "
                     "llegó del proveedor, se dan de alta y se corrigen productos, y se registran clientes. También "
                     "sin WiFi: lo que se captura se guarda en el teléfono y entra a esta computadora en cuanto "
                     "vuelve a la red."),
      la_app));
  la->addWidget(ayuda(
      QStringLiteral("También cobra, con un comprobante que se manda al cliente por WhatsApp. La venta entra al turno "
                     "de caja abierto a nombre de quien cobró, con los precios del teléfono y sin promociones; sin "
                     "turno abierto, espera en el teléfono. Lo que se cobra por kilo se pesa con el mismo mínimo y el "
                     "mismo redondeo de aquí."),
      la_app));
  la->addWidget(ayuda(
      QStringLiteral("Y las órdenes de lavado: se ven por fecha de entrega con lo que deben, se reciben con su "
                     "anticipo, se abonan y se marcan en proceso, listas o entregadas, igual que en Órdenes de lavado "
                     "de aquí. Desde el teléfono no se entrega ropa que se debe: primero se cobra."),
      la_app));
  // Sin dirección no hay de dónde bajarla: la frase espera a que exista.
  if (const QString descargas = pagina_de_descargas(db_); !descargas.isEmpty())
    la->addWidget(ayuda(QStringLiteral("Se baja gratis para Android desde %1.").arg(descargas), la_app));
  izquierda->addWidget(la_app);
  izquierda->addStretch(1);

  auto* llegado = new QGroupBox(QStringLiteral("Lo que llegó de los teléfonos"), this);
  auto* ll = new QVBoxLayout(llegado);
  ll->addWidget(ayuda(QStringLiteral("Cada entrada, alta, corrección, cliente y cobro que llega de la app, con el "
                                     "nombre del teléfono. Queda también en la Auditoría y en los movimientos del "
                                     "inventario."),
                      llegado));
  bitacora_ = new QPlainTextEdit(llegado);
  bitacora_->setObjectName(QStringLiteral("bitacora_movil"));
  bitacora_->setReadOnly(true);
  bitacora_->setMinimumHeight(220);
  ll->addWidget(bitacora_, 1);
  columnas->addWidget(llegado, 1);

  // This connects the timer without starting it; refrescar and encender do that, once the server
  // is on.
  connect(&reloj_, &QTimer::timeout, this, [this] { vigilar(); });
  pintar();
}

// With the server off, it repaints the state and leaves the log and the timer as they are.
void TabAppMovil::refrescar() {
  pintar();
  if (!servidor_.encendido()) return;
  // El historial ya trae lo pendiente: se tira para no repetirlo.
  const QStringList historial = servidor_.historial();
  servidor_.recoger_bitacora();
  // Replaces the whole text, so opening the page repeatedly does not duplicate lines.
  bitacora_->setPlainText(historial.join(QLatin1Char('\n')));
  ir_al_final_de_la_bitacora();
  // Starting a timer that is already running just restarts its interval, so repeated calls do no
  // harm.
  reloj_.start(MS_ENTRE_VIGILANCIAS);
}

QString TabAppMovil::texto_del_codigo() {
  // Sin dueño no hay código: la clave de cada teléfono es la de la vinculación de su dueño.
  if (!dueno_) return {};
  // The key is looked up by the owner's id. Errors from here are not caught in this method;
  // mostrar_qr shows them.
  const QString clave = movil::clave_del_dueno(db_, dueno_->entero(QStringLiteral("id")));
  movil::OpcionesVinculacion o{.puerto = servidor_.puerto()};
  o.dueno = nombre_de_empleado(*dueno_);
  o.usuario = dueno_->texto(QStringLiteral("usuario"));
  return movil::texto_de_vinculacion(db_.nombre_negocio(), clave, o);
}

void TabAppMovil::hideEvent(QHideEvent* evento) {
  QWidget::hideEvent(evento);
  // El código lleva la clave del teléfono de su dueño: no se queda a la vista de quien pase.
  reloj_.stop();
  // Both conditions are needed: dueno_ is set before the picture appears, so an owner can be
  // present while qr_ is still hidden.
  if (!qr_->isHidden() || dueno_) ocultar_qr();
}

void TabAppMovil::pintar() {
  // isHidden() tells whether the label itself was hidden, not whether it can be seen now, so the
  // answer holds even while the page is in the background.
  const bool mostrado = !qr_->isHidden();
  if (!servidor_.encendido()) {
    estado_->setText(
        QStringLiteral("La computadora no está escuchando a los teléfonos. Lo normal es que se encienda sola al abrir "
                       "el sistema; si no lo hizo, el puerto está ocupado —quizá el sistema está abierto dos veces—."));
    principal_->setText(QStringLiteral("Encender y mostrar el código…"));
    principal_->setStyleSheet(estilo_boton(PRIMARIO(), QStringLiteral("white")));
    // With the server off, unlinking is disabled and the method ends here, before the texts that
    // need a running server.
    desvincular_->setEnabled(false);
    return;
  }
  desvincular_->setEnabled(true);
  if (mostrado) {
    // Covers the case of a visible code without a known owner, so the sentence still reads well.
    const QString quien = dueno_ ? nombre_de_empleado(*dueno_) : QStringLiteral("quien lo vaya a usar");
    estado_->setText(QStringLiteral("Abre %1 en el teléfono de %2 y escanea este código, una sola vez. Después, cada "
                                    "vez que esté en el WiFi de la tienda, lo que capture entra aquí solo.")
                         .arg(movil::NOMBRE_APP, quien));
    principal_->setText(QStringLiteral("Ocultar el código"));
    principal_->setStyleSheet(estilo_boton(FONDO_ALT, TEXTO_NEUTRO));
  } else {
    estado_->setText(QStringLiteral("Escuchando en %1. Los teléfonos ya vinculados entregan lo que capturaron en "
                                    "cuanto están en este WiFi.")
                         .arg(servidor_.direccion()));
    principal_->setText(QStringLiteral("Vincular un teléfono…"));
    principal_->setStyleSheet(estilo_boton(PRIMARIO(), QStringLiteral("white")));
  }
}

void TabAppMovil::alternar_codigo() {
  // Pressing the button while a code is shown just hides it, with no further questions.
  if (!qr_->isHidden()) return ocultar_qr();
  // encender() is called only when the server is off, and it has already shown its own message if
  // it fails.
  if (!servidor_.encendido() && !encender()) return;
  std::optional<Fila> quien = preguntar_de_quien();
  // Choosing nobody leaves the page as it was, but a server that was just switched on stays on.
  if (!quien) return;
  // The owner must be in place before mostrar_qr, because texto_del_codigo reads it and returns an
  // empty text without one. If drawing fails, it is cleared again so no owner remains without a
  // code.
  dueno_ = std::move(quien);
  if (!mostrar_qr()) dueno_.reset();
  pintar();
}

bool TabAppMovil::mostrar_qr() {
  QString texto;
  try {
    // Se dibuja cada vez: la dirección de la red puede haber cambiado y el dueño es otro.
    texto = texto_del_codigo();
  } catch (const std::runtime_error& e) {
    showerror(QStringLiteral("No se pudo mostrar el código"), mensaje_de(e), this);
    return false;
  }
  // A null image means the text could not be turned into a code. Nothing on the page has been
  // changed yet, so returning false is enough.
  const QImage imagen = movil::imagen_qr(texto);
  if (imagen.isNull()) {
    showerror(QStringLiteral("No se pudo mostrar el código"),
              QStringLiteral("El nombre del negocio es demasiado largo para el código."), this);
    return false;
  }
  qr_->setPixmap(QPixmap::fromImage(imagen));
  // The label takes the exact size of the image, so the layout neither stretches nor cuts the
  // code.
  qr_->setFixedSize(imagen.size());
  qr_->show();
  // Stored after the picture is in place, so this text is the one encoded in the code on screen.
  texto_mostrado_ = texto;
  return true;
}

void TabAppMovil::ocultar_qr() {
  qr_->hide();
  // Hiding alone would leave the picture in the label; clear() drops it, so the key does not
  // linger there.
  qr_->clear();
  texto_mostrado_.clear();
  dueno_.reset();
  // Last, because pintar reads the visibility of qr_ and would otherwise paint the old state.
  pintar();
}

bool TabAppMovil::encender() {
  try {
    servidor_.encender();
  } catch (const movil::ErrorEncender& e) {
    showerror(QStringLiteral("No se pudo encender"),
              QStringLiteral("No se pudo abrir la conexión con los teléfonos. Lo más probable es que el sistema ya "
                             "esté abierto en otra ventana.\n\nDetalle: %1")
                  .arg(QString::fromUtf8(e.what())),
              this);
    return false;
  }
  pintar();
  // refrescar returns before starting the timer if the server was off when the page opened, so it
  // has to be started here.
  reloj_.start(MS_ENTRE_VIGILANCIAS);
  return true;
}

// Returns nullopt when the list cannot be read, when it is empty and when the dialog ends without
// a choice; alternar_codigo stops in all three cases.
std::optional<Fila> TabAppMovil::preguntar_de_quien() {
  std::vector<Fila> empleados;
  try {
    empleados = db_.listar_empleados_activos();
  } catch (const std::runtime_error& e) {
    showerror(QStringLiteral("Error"), QStringLiteral("No se pudo leer la lista de empleados: %1").arg(mensaje_de(e)),
              this);
    return std::nullopt;
  }
  if (empleados.empty()) return std::nullopt;
  // Ignores case, so "ana" comes before "Beto"; a plain comparison would put capitals first. The
  // strict < 0 is required by std::sort, which needs equal names to compare false both ways.
  std::sort(empleados.begin(), empleados.end(), [](const Fila& a, const Fila& b) {
    return nombre_de_empleado(a).compare(nombre_de_empleado(b), Qt::CaseInsensitive) < 0;
  });
  DialogoElegirDueno dialogo(empleados, this);
  ejecutar(dialogo);
  // The result is copied out before the dialog, a local object, is destroyed.
  return dialogo.resultado;
}

void TabAppMovil::desvincular_todos() {
  if (!askyesno(QStringLiteral("Desvincular todos los teléfonos"),
                QStringLiteral("Se estrena la clave de la tienda. TODOS los teléfonos que ya estaban vinculados dejan "
                               "de poder entregar lo que capturen hasta que vuelvan a escanear el código. Lo que "
                               "tengan pendiente se queda guardado en cada teléfono.\n\n¿Continuar?"),
                this))
    return;
  try {
    movil::renovar_clave_de_vinculacion(db_);
  } catch (const std::runtime_error& e) {
    // La clave anterior sigue valiendo: nada que anotar.
    showerror(QStringLiteral("No se pudo desvincular"), mensaje_de(e), this);
    // Leaves before the code is hidden or a note is written, so the page still matches the key in
    // force.
    return;
  }
  // A code on screen would carry the previous key, so it is taken down as soon as the new one
  // exists.
  ocultar_qr();
  servidor_.anotar(QStringLiteral("Se desvincularon todos los teléfonos: clave nueva."));
  // Collects the note just written at once, without waiting for the next tick of the timer.
  vigilar();
  showinfo(QStringLiteral("Listo"), QStringLiteral("Clave nueva. Vuelve a vincular cada teléfono con su código."),
           this);
}

void TabAppMovil::vigilar() {
  if (!servidor_.encendido()) {
    // The timer stops itself when it finds the server off; refrescar or encender starts it again.
    reloj_.stop();
    return;
  }
  // Collecting also empties the pending list, so each line arrives once and can simply be
  // appended.
  const QStringList nuevos = servidor_.recoger_bitacora();
  for (const QString& renglon : nuevos) bitacora_->appendPlainText(renglon);
  // Scrolls only when something arrived; otherwise each tick would pull down a user who is reading
  // older lines.
  if (!nuevos.isEmpty()) ir_al_final_de_la_bitacora();
}

void TabAppMovil::ir_al_final_de_la_bitacora() {
  bitacora_->moveCursor(QTextCursor::End);
  // The bar belongs to bitacora_, which is also the context of the delayed call below. If the log
  // is destroyed first, Qt drops the call and the captured pointer is not used.
  QScrollBar* barra = bitacora_->verticalScrollBar();
  barra->setValue(barra->maximum());
  // El máximo de la barra se pone al día cuando el texto termina de acomodarse, ya en el bucle.
  QTimer::singleShot(0, bitacora_, [barra] { barra->setValue(barra->maximum()); });
}

// ----- Registro -----

namespace {

// Built at static initialisation with the page's menu data and a factory, so the page itself is
// not created until the factory is called.
const RegistroDePagina registro{{
    .ident = QStringLiteral("app_movil"),
    .etiqueta = QStringLiteral("📱 Bruvela Móvil"),
    .grupo = QStringLiteral("administracion"),
    .orden = 40,
    .permiso = QStringLiteral("admin"),
    .ayuda = QStringLiteral("El teléfono de la lavandería: con la app se reciben órdenes de lavado pesando la ropa, se "
                            "ven las existencias, se dan de alta productos y clientes, y se cobra."),
    .fabrica = [](const ContextoPagina& ctx) -> QWidget* {
      // Without a server there is no page; this check is what protects the constructor's
      // dereference.
      if (!ctx.servidor_movil) return nullptr;
      // Created without a parent, so whoever calls the factory has to take ownership of the
      // widget.
      return new TabAppMovil(ctx.db, ctx.servidor_movil, ctx.oscuro);
    },
}};

}  // namespace

}  // namespace bruvela
