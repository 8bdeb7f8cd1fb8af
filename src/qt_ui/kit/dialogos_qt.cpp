/*
 * Shows message boxes, questions, pickers and input dialogs, or answers them from a script.
 * Functions that would open a window first look at silencio_actual(): while a Silenciar is in
 * force, the request is recorded and its answer comes from that object's queues. Otherwise message
 * boxes go through armar_caja and correr, and the colour and input dialogs through aceptado, which
 * both allow for the parent being destroyed during the wait. Cancelling or closing comes back as
 * false or nullopt.
 */
#include "qt_ui/kit/dialogos_qt.h"

#include <QAbstractButton>
#include <QColorDialog>
#include <QDialog>
#include <QFileDialog>
#include <QInputDialog>
#include <QPointer>
#include <QPushButton>
#include <QWidget>

#include <algorithm>
#include <cmath>

#include "qt_ui/kit/estilos_qt.h"

namespace bruvela {

namespace {
// Returns a reference to the pointer itself so that Silenciar can replace and restore it. Null
// means real windows. It does not own the object, and no lock protects it.
Silenciar*& silencio_actual() {
  static Silenciar* s = nullptr;
  return s;
}

// TIPO_INFO has no line of its own: like an unknown type, it takes the information icon.
QMessageBox::Icon icono_de(const QString& tipo) {
  if (tipo == TIPO_AVISO) return QMessageBox::Warning;
  if (tipo == TIPO_ERROR) return QMessageBox::Critical;
  if (tipo == TIPO_PREGUNTA) return QMessageBox::Question;
  return QMessageBox::Information;
}

// Nullopt comes out in two cases, an empty queue or a queued nullopt, and callers treat both as a
// cancelled dialog.
template <typename T>
std::optional<T> sacar(std::deque<std::optional<T>>& cola) {
  if (cola.empty()) return std::nullopt;
  // Moved out before pop_front, which destroys the element that front() refers to.
  std::optional<T> v = std::move(cola.front());
  cola.pop_front();
  return v;
}

QString doblar(const QString& texto) {
  // Decomposing splits "á" into "a" plus a mark, which the loop drops: "Se perderá" ends as "se
  // perdera".
  QString d = texto.normalized(QString::NormalizationForm_D);
  QString r;
  r.reserve(d.size());
  for (QChar c : d)
    if (!c.isMark()) r += c;
  return r.toLower();
}

}  // namespace

// The dialog functions reach the records and queues of the active Silenciar through here alone.
struct AccesoSilencio {
  static void anotar(Silenciar& s, const QString& tipo, const QString& titulo, const QString& texto) {
    s.mensajes_.push_back({tipo, titulo, texto});
  }
  static void pedido(Silenciar& s, const QString& titulo) { s.pedidos_.push_back(titulo); }
  static std::optional<QString> archivo(Silenciar& s) { return sacar(s.archivos_); }
  static std::optional<QString> color(Silenciar& s) { return sacar(s.colores_); }
  static std::optional<double> numero(Silenciar& s) { return sacar(s.numeros_); }
  static std::optional<QString> texto(Silenciar& s) { return sacar(s.textos_); }
  // Stands in for exec(). The result is acepta_dialogos_ unless a handler is queued, whose return
  // value then wins. setResult keeps d.result() in step with the value returned.
  static int dialogo(Silenciar& s, QDialog& d) {
    s.dialogos_.push_back(d.windowTitle());
    int r = s.acepta_dialogos_ ? QDialog::Accepted : QDialog::Rejected;
    if (!s.manejadores_.empty()) {
      // Taken off the queue before it runs, so a handler that calls ejecutar again gets the next
      // handler and not itself.
      Silenciar::Manejador m = std::move(s.manejadores_.front());
      s.manejadores_.pop_front();
      r = m(d);
    }
    d.setResult(r);
    return r;
  }
  // Queued answers are spent in order, then respuesta_ repeats. With respuesta_ false and one
  // responder(true), the first question gets true and the later ones false.
  static bool respuesta(Silenciar& s) {
    if (s.respuestas_.empty()) return s.respuesta_;
    bool r = s.respuestas_.front();
    s.respuestas_.pop_front();
    return r;
  }
};

namespace {

// Si la ventana madre se cierra durante la espera, Qt borra la caja con ella: no se borra dos veces.
bool correr(std::unique_ptr<QMessageBox>& caja) {
  // Becomes null if the box is destroyed inside exec(). On a false return caja is already empty,
  // so the caller must not touch it.
  QPointer<QMessageBox> viva(caja.get());
  caja->exec();
  if (viva) return true;
  (void)caja.release();
  return false;
}

void caja_simple(const QString& tipo, const QString& titulo, const QString& mensaje, QWidget* parent) {
  if (Silenciar* s = silencio_actual()) {
    AccesoSilencio::anotar(*s, tipo, titulo, mensaje);
    return;
  }
  auto caja = armar_caja(tipo, titulo, mensaje, parent, QMessageBox::Ok, QMessageBox::Ok);
  correr(caja);
}

// True only when si was pressed. If the box died with its parent, it answers false before reading
// clickedButton(), as caja is null by then.
bool pregunta(const QString& tipo, const QString& titulo, const QString& mensaje, QWidget* parent,
              QMessageBox::StandardButton si, QMessageBox::StandardButton no, QMessageBox::StandardButton omision) {
  if (Silenciar* s = silencio_actual()) {
    AccesoSilencio::anotar(*s, tipo, titulo, mensaje);
    return AccesoSilencio::respuesta(*s);
  }
  auto caja = armar_caja(tipo, titulo, mensaje, parent, si | no, omision);
  if (!correr(caja)) return false;
  // Cerrar la caja sin elegir cuenta como la respuesta negativa.
  QAbstractButton* pulsado = caja->clickedButton();
  return pulsado && caja->standardButton(pulsado) == si;
}

// The same guard as correr, for other dialogs. Read the chosen value from d only after true; after
// false it may be null.
template <typename D>
bool aceptado(std::unique_ptr<D>& d) {
  QPointer<D> vivo(d.get());
  const int r = d->exec();
  if (!vivo) {
    (void)d.release();
    return false;
  }
  return r == QDialog::Accepted;
}

void preparar_dialogo(QDialog& d, QWidget* padre, const QString& titulo) {
  d.setWindowTitle(titulo);
  d.setStyleSheet(hoja_de(padre));
}

}  // namespace

// These are searched for in text already passed through doblar, so write them in lower case and
// without accents: "se perderá" would never match. They match inside words too, so "eliminar" also
// catches "eliminarlo".
const QStringList& SENAS_DE_DESTRUIR() {
  static const QStringList s{
      QStringLiteral("para siempre"),    QStringLiteral("eliminar"),          QStringLiteral("borrar"),
      QStringLiteral("se perdera"),      QStringLiteral("se perderan"),       QStringLiteral("no se puede deshacer"),
      QStringLiteral("vaciar"),          QStringLiteral("cancelar la orden"), QStringLiteral("cancelar orden"),
      QStringLiteral("se van a perder"), QStringLiteral("irreversible"),      QStringLiteral("definitivamente"),
  };
  return s;
}

// Builds the box without running it. The unique_ptr owns it even when it has a Qt parent, which is
// why it should be run through correr.
std::unique_ptr<QMessageBox> armar_caja(const QString& tipo, const QString& titulo, const QString& mensaje,
                                        QWidget* parent, QMessageBox::StandardButtons botones,
                                        QMessageBox::StandardButton omision) {
  auto caja = std::make_unique<QMessageBox>(parent);
  caja->setWindowModality(Qt::ApplicationModal);
  caja->setWindowTitle(titulo);
  // Llevan mensajes del almacén, nombres que teclea la gente y respuestas de servicios de fuera.
  caja->setTextFormat(Qt::PlainText);
  caja->setText(mensaje);
  caja->setIcon(icono_de(tipo));
  // The buttons must exist before the default is chosen and the texts are set; button() gives null
  // for those not requested, and the loop skips them.
  caja->setStandardButtons(botones);
  caja->setDefaultButton(omision);
  const std::pair<QMessageBox::StandardButton, const char*> textos[] = {
      {QMessageBox::Yes, "Sí"},           {QMessageBox::No, "No"},
      {QMessageBox::Ok, "Aceptar"},       {QMessageBox::Cancel, "Cancelar"},
      {QMessageBox::Retry, "Reintentar"},
  };
  for (const auto& [b, t] : textos)
    if (QAbstractButton* boton = caja->button(b)) boton->setText(QString::fromUtf8(t));
  // Escape and the window's close button must mean the negative answer. A box with Ok alone needs
  // no line here, since Qt uses a single button as the escape.
  if (caja->button(QMessageBox::No))
    caja->setEscapeButton(QMessageBox::No);
  else if (caja->button(QMessageBox::Cancel))
    caja->setEscapeButton(QMessageBox::Cancel);
  caja->setStyleSheet(parent && !parent->styleSheet().isEmpty() ? parent->styleSheet() : hoja());
  // Después de la hoja: su regla de botones taparía los colores.
  pintar_respuestas(*caja, de_las_que_no_se_vuelve(titulo, mensaje));
  return caja;
}

void showinfo(const QString& titulo, const QString& mensaje, QWidget* parent) {
  caja_simple(TIPO_INFO, titulo, mensaje, parent);
}
void showwarning(const QString& titulo, const QString& mensaje, QWidget* parent) {
  caja_simple(TIPO_AVISO, titulo, mensaje, parent);
}
void showerror(const QString& titulo, const QString& mensaje, QWidget* parent) {
  caja_simple(TIPO_ERROR, titulo, mensaje, parent);
}

// si_por_omision only moves the default button, the one Enter presses; Escape still means no.
bool askyesno(const QString& titulo, const QString& mensaje, QWidget* parent, bool si_por_omision) {
  return pregunta(TIPO_PREGUNTA, titulo, mensaje, parent, QMessageBox::Yes, QMessageBox::No,
                  si_por_omision ? QMessageBox::Yes : QMessageBox::No);
}

// True means retry. Cancel is the default, so a stray Enter does not repeat the operation.
bool askretrycancel(const QString& titulo, const QString& mensaje, QWidget* parent) {
  return pregunta(TIPO_AVISO, titulo, mensaje, parent, QMessageBox::Retry, QMessageBox::Cancel, QMessageBox::Cancel);
}

bool de_las_que_no_se_vuelve(const QString& titulo, const QString& mensaje) {
  // The space keeps the title's last word from joining the message's first. A title "¿Vaciar
  // carrito?" is enough to give true, through "vaciar".
  const QString t = doblar(titulo + QLatin1Char(' ') + mensaje);
  return std::any_of(SENAS_DE_DESTRUIR().begin(), SENAS_DE_DESTRUIR().end(),
                     [&](const QString& s) { return t.contains(s); });
}

// A destructive question swaps the colours: Yes takes PELIGRO and No takes EXITO. Boxes without
// those buttons, such as retry/cancel, are left alone.
void pintar_respuestas(QMessageBox& caja, bool destruye) {
  QAbstractButton* si = caja.button(QMessageBox::Yes);
  QAbstractButton* no = caja.button(QMessageBox::No);
  if (si) si->setStyleSheet(estilo_boton(destruye ? PELIGRO : EXITO));
  if (no) no->setStyleSheet(estilo_boton(destruye ? EXITO : PELIGRO));
}

std::optional<QString> elegir_color(QWidget* padre, const QString& actual, const QString& titulo) {
  if (Silenciar* s = silencio_actual()) {
    AccesoSilencio::pedido(*s, titulo);
    auto c = AccesoSilencio::color(*s);
    // A scripted value that es_color rejects counts as a cancelled dialog.
    if (!c || !es_color(*c)) return std::nullopt;
    return c->toLower();
  }
  // El diálogo propio de Qt: el nativo de Windows tarda en abrir.
  auto d = std::make_unique<QColorDialog>(QColor(actual), padre);
  d->setOption(QColorDialog::DontUseNativeDialog);
  preparar_dialogo(*d, padre, titulo);
  if (!aceptado(d)) return std::nullopt;
  QColor c = d->selectedColor();
  if (!c.isValid()) return std::nullopt;
  // HexRgb leaves out the alpha, and lower case matches the scripted path: "#FF8800" returns as
  // "#ff8800".
  return c.name(QColor::HexRgb).toLower();
}

std::optional<QString> elegir_archivo_para_abrir(QWidget* padre, const QString& titulo, const QString& carpeta,
                                                 const QString& filtro) {
  if (Silenciar* s = silencio_actual()) {
    AccesoSilencio::pedido(*s, titulo);
    // The open, save and folder pickers share this one queue, so script their answers in the order
    // the calls will happen.
    return AccesoSilencio::archivo(*s);
  }
  QString r = QFileDialog::getOpenFileName(padre, titulo, carpeta, filtro);
  // Qt reports a cancelled picker as an empty string.
  if (r.isEmpty()) return std::nullopt;
  return r;
}

std::optional<QString> elegir_archivo_para_guardar(QWidget* padre, const QString& titulo, const QString& sugerido,
                                                   const QString& filtro) {
  if (Silenciar* s = silencio_actual()) {
    AccesoSilencio::pedido(*s, titulo);
    return AccesoSilencio::archivo(*s);
  }
  // Qt's own dialog asks before accepting a file that already exists.
  QString r = QFileDialog::getSaveFileName(padre, titulo, sugerido, filtro);
  if (r.isEmpty()) return std::nullopt;
  return r;
}

std::optional<QString> elegir_carpeta(QWidget* padre, const QString& titulo, const QString& carpeta) {
  if (Silenciar* s = silencio_actual()) {
    AccesoSilencio::pedido(*s, titulo);
    return AccesoSilencio::archivo(*s);
  }
  QString r = QFileDialog::getExistingDirectory(padre, titulo, carpeta);
  if (r.isEmpty()) return std::nullopt;
  return r;
}

std::optional<int> pedir_entero(QWidget* padre, const QString& titulo, const QString& etiqueta, int valor, int minimo,
                                int maximo, int paso) {
  if (Silenciar* s = silencio_actual()) {
    AccesoSilencio::pedido(*s, titulo);
    auto n = AccesoSilencio::numero(*s);
    // NaN and infinity have no integer to round to, so they count as cancelled. Clamping before
    // rounding keeps the result within int: for 1 to 10, 12.6 gives 10 and 3.5 gives 4. minimo
    // must not exceed maximo.
    if (!n || !std::isfinite(*n)) return std::nullopt;
    // Igual que el diálogo de verdad: no deja salir del intervalo.
    return std::clamp(static_cast<int>(std::llround(std::clamp(*n, double(minimo), double(maximo)))), minimo, maximo);
  }
  auto d = std::make_unique<QInputDialog>(padre);
  preparar_dialogo(*d, padre, titulo);
  d->setInputMode(QInputDialog::IntInput);
  d->setLabelText(etiqueta);
  // The range goes in before the value, because the spin box clamps a value to the range in force.
  d->setIntRange(minimo, maximo);
  d->setIntStep(paso);
  d->setIntValue(valor);
  d->setOkButtonText(QStringLiteral("Aceptar"));
  d->setCancelButtonText(QStringLiteral("Cancelar"));
  if (!aceptado(d)) return std::nullopt;
  return d->intValue();
}

std::optional<double> pedir_numero(QWidget* padre, const QString& titulo, const QString& etiqueta, double valor,
                                   double minimo, double maximo, int decimales) {
  if (Silenciar* s = silencio_actual()) {
    AccesoSilencio::pedido(*s, titulo);
    auto n = AccesoSilencio::numero(*s);
    if (!n || !std::isfinite(*n)) return std::nullopt;
    return std::clamp(*n, minimo, maximo);
  }
  auto d = std::make_unique<QInputDialog>(padre);
  preparar_dialogo(*d, padre, titulo);
  d->setInputMode(QInputDialog::DoubleInput);
  d->setLabelText(etiqueta);
  d->setDoubleRange(minimo, maximo);
  // Also before the value, which is rounded to the decimals in force: with two, 1.234 would be
  // kept as 1.23.
  d->setDoubleDecimals(decimales);
  d->setDoubleValue(valor);
  d->setOkButtonText(QStringLiteral("Aceptar"));
  d->setCancelButtonText(QStringLiteral("Cancelar"));
  if (!aceptado(d)) return std::nullopt;
  return d->doubleValue();
}

std::optional<QString> pedir_texto(QWidget* padre, const QString& titulo, const QString& etiqueta,
                                   const QString& texto) {
  if (Silenciar* s = silencio_actual()) {
    AccesoSilencio::pedido(*s, titulo);
    return AccesoSilencio::texto(*s);
  }
  auto d = std::make_unique<QInputDialog>(padre);
  preparar_dialogo(*d, padre, titulo);
  d->setInputMode(QInputDialog::TextInput);
  d->setLabelText(etiqueta);
  d->setTextValue(texto);
  d->setOkButtonText(QStringLiteral("Aceptar"));
  d->setCancelButtonText(QStringLiteral("Cancelar"));
  if (!aceptado(d)) return std::nullopt;
  // Accepting an empty field gives an empty string, distinct from the nullopt of a cancel.
  return d->textValue();
}

// Run dialogs through here and not with exec() directly, or an active Silenciar cannot answer
// them.
int ejecutar(QDialog& dialogo) {
  if (Silenciar* s = silencio_actual()) return AccesoSilencio::dialogo(*s, dialogo);
  return dialogo.exec();
}

// ----- Silenciar -----

Silenciar::Silenciar(bool respuesta, bool acepta_dialogos)
    : anterior_(silencio_actual()), respuesta_(respuesta), acepta_dialogos_(acepta_dialogos) {
  // anterior_ has already saved the previous pointer, so scripts can nest: the newest one answers
  // and the outer one waits with its queues untouched.
  silencio_actual() = this;
}

// Nested scripts must end in reverse order of creation; otherwise this would put back a pointer to
// one already destroyed.
Silenciar::~Silenciar() { silencio_actual() = anterior_; }

Silenciar* Silenciar::activo() { return silencio_actual(); }

Silenciar& Silenciar::responder(bool r) {
  respuestas_.push_back(r);
  return *this;
}
// Queue nullopt to act out a person who cancels the picker.
Silenciar& Silenciar::elegir_archivo(std::optional<QString> ruta) {
  archivos_.push_back(std::move(ruta));
  return *this;
}
Silenciar& Silenciar::elegir_color(std::optional<QString> color) {
  colores_.push_back(std::move(color));
  return *this;
}
Silenciar& Silenciar::dar_numero(std::optional<double> numero) {
  numeros_.push_back(numero);
  return *this;
}
Silenciar& Silenciar::dar_texto(std::optional<QString> texto) {
  textos_.push_back(std::move(texto));
  return *this;
}
// Each handler serves one ejecutar call: it receives the unopened dialog, can fill it in, and
// returns the result code.
Silenciar& Silenciar::con_dialogo(Manejador m) {
  manejadores_.push_back(std::move(m));
  return *this;
}

// Counts answers not yet used, not the recorded messages or titles. Zero means the script was
// spent in full.
std::size_t Silenciar::guion_pendiente() const {
  return respuestas_.size() + archivos_.size() + colores_.size() + numeros_.size() + textos_.size() +
         manejadores_.size();
}

}  // namespace bruvela
