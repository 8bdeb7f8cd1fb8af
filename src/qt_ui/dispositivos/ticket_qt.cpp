/*
 * Draws the ticket of a registered sale, shows it in a fixed box and sends it to the printer on
 * request. DialogoTicket builds the image once, in its constructor, and keeps it at full size in
 * imagen_; the screen gets a scaled copy and imprimir() sends the original. The free functions
 * form the display path: image to pixmap, pixmap to the box's usable width, and then the label,
 * which takes the size of its content. A null image means drawing failed, in which case the box
 * shows the reason and printing does nothing.
 */
#include "qt_ui/dispositivos/ticket_qt.h"

#include <algorithm>
#include <exception>

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include "dispositivos/impresora.h"
#include "dispositivos/ticket.h"
#include "nucleo/database.h"
#include "nucleo/errores.h"
#include "nucleo/logo.h"
#include "qt_ui/kit/dialogos_qt.h"
#include "qt_ui/kit/estilos_qt.h"
#include "qt_ui/kit/iconos_qt.h"

namespace bruvela {

namespace {

// Starts with a blank line because it is appended to the error message and has to read as a
// separate paragraph.
const QString PISTA_IMPRESORAS = QStringLiteral(
    "\n\nSi sigue pasando, avisa a un administrador: las impresoras se revisan en Configuración → "
    "Implementación → Impresoras.");

}  // namespace

QPixmap pixmap_de(const QImage& imagen) {
  if (imagen.isNull()) return {};
  return QPixmap::fromImage(imagen.convertToFormat(QImage::Format_RGBA8888).copy());
}

// Uses the bar's suggested width, not whether it is visible, so the image does not change size
// when the bar appears. With a 16-pixel bar and a 1-pixel frame, a 430 box leaves 430 - 16 - 2 - 2
// = 410.
int ancho_util(const QScrollArea* area) {
  const int barra = area->verticalScrollBar()->sizeHint().width();
  return std::max(50, area->width() - barra - 2 * area->frameWidth() - 2);
}

QPixmap ajustar_al_ancho(const QPixmap& pixmap, int ancho) {
  // A pixmap that already has the right width is returned untouched, which avoids blurring it with
  // a pointless resample.
  if (pixmap.isNull() || pixmap.width() == ancho) return pixmap;
  return pixmap.scaledToWidth(ancho, Qt::SmoothTransformation);
}

QString nombre_para_ticket(Database& db, const std::optional<QString>& nombre) {
  // A name that was passed in wins even if it is empty, and the database is not consulted. Only a
  // failed lookup ends in the factory name, so the ticket can still be drawn.
  if (nombre) return *nombre;
  try {
    return db.nombre_negocio();
  } catch (const std::runtime_error& e) {
    anotar_falla(QStringLiteral("ticket"), e, QStringLiteral("Nombre del negocio de fábrica"));
    return NOMBRE_NEGOCIO_POR_OMISION;
  }
}

QScrollArea* caja_de_ticket(QLabel* etiqueta, QWidget* padre) {
  auto* caja = new QScrollArea(padre);
  caja->setFixedSize(ANCHO_PREVIA, ALTO_PREVIA);
  caja->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // The area must not resize the label: the two functions that fill it set its size themselves,
  // and that is what makes a long ticket scroll.
  caja->setWidgetResizable(false);
  caja->setAlignment(Qt::AlignTop | Qt::AlignHCenter);
  etiqueta->setAlignment(Qt::AlignTop | Qt::AlignHCenter);
  // Un papel blanco, también con el tema oscuro.
  etiqueta->setStyleSheet(QStringLiteral("QLabel { background: white; color: #1a1a1a; }"));
  // From here on the scroll area owns the label and destroys it, which is why the callers create
  // it without a parent.
  caja->setWidget(etiqueta);
  return caja;
}

void mostrar_en_caja(QScrollArea* caja, QLabel* etiqueta, const QImage& imagen) {
  QPixmap p = ajustar_al_ancho(pixmap_de(imagen), ancho_util(caja));
  etiqueta->setWordWrap(false);
  etiqueta->setPixmap(p);
  etiqueta->resize(p.size());
}

void mostrar_texto_en_caja(QScrollArea* caja, QLabel* etiqueta, const QString& texto) {
  const int ancho = ancho_util(caja);
  etiqueta->setPixmap(QPixmap());
  // Plain text keeps a message containing "<" or "&" from being read as HTML.
  etiqueta->setTextFormat(Qt::PlainText);
  etiqueta->setWordWrap(true);
  etiqueta->setText(texto);
  // Wrapping and text have to be set before asking for the height, which depends on both. The
  // height of one line acts as a minimum, also covering a negative answer from heightForWidth.
  etiqueta->resize(ancho, std::max(etiqueta->heightForWidth(ancho), etiqueta->fontMetrics().height()));
}

DialogoTicket::DialogoTicket(QWidget* padre, Database& db, const VentaConDetalle& venta,
                             const std::optional<QString>& nombre_negocio)
    : DialogoTicket(padre, db, venta.venta, venta.detalle, nombre_negocio) {}

DialogoTicket::DialogoTicket(QWidget* padre, Database& db, const Fila& venta, const std::vector<Fila>& detalle,
                             const std::optional<QString>& nombre_negocio)
    : QDialog(padre), db_(db) {
  // A missing or null id becomes 0 and the title reads "Ticket #000000"; 42 gives "#000042". Six
  // is a minimum width, so longer numbers are not cut.
  const qint64 numero = venta.contiene(QStringLiteral("id")) ? venta.entero_opt(QStringLiteral("id")).value_or(0) : 0;
  const QString titulo = QStringLiteral("Ticket #%1").arg(numero, 6, 10, QLatin1Char('0'));
  setWindowTitle(titulo);
  poner_icono_ventana(this, QStringLiteral("🧾"));

  auto* raiz = new QVBoxLayout(this);
  raiz->setContentsMargins(0, 0, 0, 16);
  raiz->addWidget(crear_encabezado(QStringLiteral("🧾"), titulo, this));
  auto* cuerpo = new QVBoxLayout;
  cuerpo->setContentsMargins(20, 12, 20, 0);
  cuerpo->setSpacing(12);
  raiz->addLayout(cuerpo);

  vista_ = new QLabel;
  vista_->setObjectName(QStringLiteral("vista_ticket"));
  caja_ = caja_de_ticket(vista_, this);
  cuerpo->addWidget(caja_, 0, Qt::AlignHCenter);

  auto* botones = new QHBoxLayout;
  auto* imprimir_b = crear_boton(QStringLiteral("🖨 Imprimir"), PRIMARIO(), QStringLiteral("white"), this);
  auto* cerrar = crear_boton(QStringLiteral("Cerrar"), FONDO_ALT, TEXTO_NEUTRO, this);
  botones->addStretch(1);
  botones->addWidget(imprimir_b);
  botones->addWidget(cerrar);
  cuerpo->addLayout(botones);
  connect(imprimir_b, &QPushButton::clicked, this, [this] { imprimir(); });
  connect(cerrar, &QPushButton::clicked, this, &QDialog::accept);

  QString falla;
  // Reading the configuration is inside the try as well: if it fails, the dialog still opens, with
  // the reason in the box.
  try {
    imagen_ = generar_ticket_imagen(nombre_para_ticket(db_, nombre_negocio), venta, detalle, db_.get_ticket_config(),
                                    ruta_del_logo(db_));
  } catch (const std::runtime_error& e) {
    // Left null on purpose: it is what the display below and imprimir() check.
    imagen_ = QImage();
    falla = mensaje_de(e);
  }

  setStyleSheet(hoja_de(padre));
  // Después de la hoja: el marco de la caja ya tiene su grosor final.
  if (!imagen_.isNull())
    mostrar_en_caja(caja_, vista_, imagen_);
  else
    mostrar_texto_en_caja(caja_, vista_, QStringLiteral("No se pudo generar el ticket:\n%1").arg(falla));
}

void DialogoTicket::imprimir() {
  if (imagen_.isNull()) return;
  try {
    // The list is read on each click, so a change of default printer applies without reopening the
    // ticket. The first marked row wins; with none marked, the empty optional is passed on.
    std::optional<QString> impresora;
    for (const Fila& f : db_.listar_impresoras()) {
      if (f.bandera(QStringLiteral("predeterminada"))) {
        impresora = f.texto(QStringLiteral("nombre_sistema"));
        break;
      }
    }
    const ResultadoImpresion r = imprimir_imagen(imagen_, impresora);
    // There are two ways to fail: a result without success, handled here, and an exception,
    // handled below. Both leave the dialog open, so printing can be tried again.
    if (r.exito)
      showinfo(QStringLiteral("Enviado"), QStringLiteral("El ticket se mandó a la impresora."), this);
    else
      // Sin impresora elegida el mensaje ya dice quién la elige.
      showerror(QStringLiteral("No se pudo imprimir"),
                r.mensaje == plataforma::SIN_IMPRESORA_ELEGIDA ? r.mensaje : r.mensaje + PISTA_IMPRESORAS, this);
  } catch (const std::runtime_error& e) {
    showerror(QStringLiteral("No se pudo imprimir"), mensaje_de(e) + PISTA_IMPRESORAS, this);
  }
}

}  // namespace bruvela
