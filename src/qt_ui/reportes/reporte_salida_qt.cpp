/*
 * Shows a report one page at a time in a modal window and sends it to a printer, a PDF, an email
 * or WhatsApp. The shared DocumentoReporte is the source for all of it: imagen_ holds just the
 * page on screen, while the outputs go back to the document and cover it whole. Page changes go
 * through ir_a_pagina, which keeps image, label and arrows in step. A single image is wrapped as a
 * document, so it follows the same path. A second dialog asks for the printer when several are
 * configured.
 */
#include "qt_ui/reportes/reporte_salida_qt.h"

#include <algorithm>

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <stdexcept>

#include "dispositivos/impresora.h"
#include "nucleo/claves_config.h"
#include "nucleo/database.h"
#include "nucleo/errores.h"
#include "qt_ui/dispositivos/ticket_qt.h"  // pixmap_de
#include "qt_ui/kit/dialogos_qt.h"
#include "qt_ui/kit/estilos_qt.h"
#include "qt_ui/kit/iconos_qt.h"
#include "qt_ui/reportes/envio_reporte_qt.h"

namespace bruvela {

namespace {

FormaBoton forma_de_dialogo() { return FormaBoton{.alto = 36}; }

QPushButton* boton_de_dialogo(const QString& texto, const QString& fondo, const QString& color, QWidget* padre) {
  QPushButton* b = crear_boton(texto, fondo, color, padre, forma_de_dialogo());
  b->setMinimumWidth(130);
  return b;
}

}  // namespace

// ----- Vista previa -----

DialogoReporte::DialogoReporte(QWidget* padre, Database& db, const QImage& imagen, const QString& nombre_sugerido,
                               bool mostrar_acciones)
    : DialogoReporte(padre, db, std::make_shared<ImagenUnica>(imagen), nombre_sugerido, mostrar_acciones) {}

DialogoReporte::DialogoReporte(QWidget* padre, Database& db, std::shared_ptr<DocumentoReporte> documento,
                               const QString& nombre_sugerido, bool mostrar_acciones)
    : QDialog(padre), db_(db), documento_(std::move(documento)), nombre_sugerido_(nombre_sugerido) {
  // A null document is a mistake of the calling code, not a failure of the moment. logic_error
  // isn't a runtime_error, so the handlers that turn failures into messages here don't catch it.
  if (!documento_) throw std::logic_error("vista previa sin reporte");
  // The first page is made before the layout because its width sets the window's. If it fails, the
  // exception leaves the constructor and is the caller's to handle.
  imagen_ = documento_->pagina(0);
  setWindowTitle(QStringLiteral("Vista previa del reporte"));
  poner_icono_ventana(this, QStringLiteral("📊"));
  setModal(true);
  // The 60 extra pixels leave room around the page: 800 wide opens at 860, while 1500 would need
  // 1560 and stays at 1300, with the rest reached by scrolling.
  resize(std::min(imagen_.width() + 60, 1300), 700);

  auto* raiz = new QVBoxLayout(this);
  raiz->setContentsMargins(0, 0, 0, 0);
  raiz->setSpacing(0);
  raiz->addWidget(crear_encabezado(QStringLiteral("📊"), QStringLiteral("Vista previa del reporte"), this));

  area = new QScrollArea(this);
  area->setObjectName(QStringLiteral("vista_reporte"));
  area->setStyleSheet(
      QStringLiteral("QScrollArea#vista_reporte, QScrollArea#vista_reporte > QWidget > QWidget "
                     "{ background: #dddddd; }"));
  // The sheet keeps the fixed size given by ir_a_pagina and the area scrolls over it; with true,
  // the area would try to resize it to the window.
  area->setWidgetResizable(false);
  area->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
  // Created without a parent because setWidget, below, hands its ownership to the area.
  lamina = new QLabel;
  lamina->setObjectName(QStringLiteral("lamina"));
  lamina->setMargin(10);
  lamina->setStyleSheet(QStringLiteral("QLabel#lamina { background: #dddddd; }"));
  area->setWidget(lamina);
  raiz->addWidget(area, 1);

  // With one page, neither the arrows nor the label are created, which is why ir_a_pagina tests
  // etiqueta_pagina before touching the three of them.
  if (documento_->paginas() > 1) {
    auto* paginas = new QHBoxLayout;
    paginas->setContentsMargins(16, 8, 16, 0);
    paginas->setSpacing(8);
    paginas->addStretch(1);
    boton_anterior = boton_de_dialogo(QStringLiteral("◀ Anterior"), FONDO_ALT, TEXTO_NEUTRO, this);
    etiqueta_pagina = crear_etiqueta(QString(), "etiqueta", this);
    etiqueta_pagina->setAlignment(Qt::AlignCenter);
    etiqueta_pagina->setMinimumWidth(160);
    boton_siguiente = boton_de_dialogo(QStringLiteral("Siguiente ▶"), FONDO_ALT, TEXTO_NEUTRO, this);
    paginas->addWidget(boton_anterior);
    paginas->addWidget(etiqueta_pagina);
    paginas->addWidget(boton_siguiente);
    paginas->addStretch(1);
    raiz->addLayout(paginas);
    // pagina_ is read on each click, not when connecting. The result may fall outside the
    // document; ir_a_pagina brings it back into range.
    connect(boton_anterior, &QPushButton::clicked, this, [this] { ir_a_pagina(pagina_ - 1); });
    connect(boton_siguiente, &QPushButton::clicked, this, [this] { ir_a_pagina(pagina_ + 1); });
  }
  // Must come after the sheet and the page controls exist, since it fills them in.
  ir_a_pagina(0);

  auto* fila = new QHBoxLayout;
  fila->setContentsMargins(16, 10, 16, 12);
  fila->setSpacing(8);
  fila->addStretch(1);
  // Without actions only the close button remains, and the preview is just for looking.
  if (mostrar_acciones) {
    boton_imprimir = boton_de_dialogo(QStringLiteral("🖨 Imprimir"), PRIMARIO(), QStringLiteral("white"), this);
    boton_pdf = boton_de_dialogo(QStringLiteral("Exportar PDF"), EXITO, QStringLiteral("white"), this);
    boton_correo =
        boton_de_dialogo(QStringLiteral("✉ Enviar por correo"), PRIMARIO_OSCURO(), QStringLiteral("white"), this);
    boton_whatsapp = boton_de_dialogo(QStringLiteral("💬 WhatsApp"), VERDE_WHATSAPP, QStringLiteral("white"), this);
    for (QPushButton* b : {boton_imprimir, boton_pdf, boton_correo, boton_whatsapp}) fila->addWidget(b);
    connect(boton_imprimir, &QPushButton::clicked, this, [this] { imprimir(); });
    connect(boton_pdf, &QPushButton::clicked, this, [this] { exportar_pdf(); });
    connect(boton_correo, &QPushButton::clicked, this, [this] { enviar_por_correo(); });
    connect(boton_whatsapp, &QPushButton::clicked, this, [this] { enviar_por_whatsapp(); });
  }
  boton_cerrar = boton_de_dialogo(QStringLiteral("Cerrar"), FONDO_ALT, TEXTO_NEUTRO, this);
  fila->addWidget(boton_cerrar);
  fila->addStretch(1);
  raiz->addLayout(fila);
  connect(boton_cerrar, &QPushButton::clicked, this, &QDialog::reject);

  setStyleSheet(hoja_de(padre));
}

void DialogoReporte::ir_a_pagina(int indice) {
  const int paginas = documento_->paginas();
  // With 3 pages, 5 becomes 2 and -1 becomes 0. clamp requires its lower limit not to exceed the
  // upper one, so a document must have at least one page.
  indice = std::clamp(indice, 0, paginas - 1);
  try {
    // A page is made again only when it changes. If that fails, imagen_ and pagina_ haven't been
    // touched yet, so the window goes on showing the previous page with its right number.
    if (indice != pagina_) imagen_ = documento_->pagina(indice);
  } catch (const std::runtime_error& e) {
    showerror(QStringLiteral("No se pudo armar el reporte"), mensaje_de(e), this);
    return;
  }
  pagina_ = indice;
  lamina->setPixmap(pixmap_de(imagen_));
  // The 20 is the label's margin of 10 on both sides: a page of 800 x 1000 needs 820 x 1020, or
  // its edges would be cut.
  lamina->setFixedSize(imagen_.width() + 20, imagen_.height() + 20);
  // Without this, the new page would open at the height where the previous one was left.
  area->verticalScrollBar()->setValue(0);
  if (etiqueta_pagina) {
    // Pages are counted from 0 inside and from 1 for the user: index 0 of 3 reads «Página 1 de 3»,
    // with only the next arrow enabled.
    etiqueta_pagina->setText(QStringLiteral("Página %1 de %2").arg(pagina_ + 1).arg(paginas));
    boton_anterior->setEnabled(pagina_ > 0);
    boton_siguiente->setEnabled(pagina_ + 1 < paginas);
  }
}

// Turns the whole document into a PDF, whatever page is on screen. It doesn't catch failures;
// enviar_por_correo does.
QByteArray DialogoReporte::bytes_pdf() const { return pdf_en_memoria(*documento_); }

void DialogoReporte::enviar_a_imprimir(const std::optional<QString>& nombre_impresora) {
  DocumentoReporte& doc = *documento_;
  // The printing code asks for pages by index through the lambda, so this method doesn't gather
  // all the images first. Without a name, the system's default printer is used.
  const ResultadoImpresion r = imprimir_paginas(
      doc.paginas(), [&doc](int i) { return doc.pagina(i); }, nombre_impresora);
  // A printing failure that comes back in the result is reported here; one thrown as an exception
  // goes up to imprimir.
  if (r.exito)
    showinfo(QStringLiteral("Impresión"), QStringLiteral("Reporte enviado a la impresora."), this);
  else
    showerror(QStringLiteral("Error al imprimir"), r.mensaje, this);
}

void DialogoReporte::imprimir() {
  try {
    const std::vector<Fila> impresoras = db_.listar_impresoras();
    // Three cases: with no printer configured, the user decides whether to try the default one;
    // with one, it prints without asking; with more, the user chooses.
    if (impresoras.empty()) {
      if (askyesno(QStringLiteral("Sin impresoras configuradas"),
                   QStringLiteral("No has configurado ninguna impresora todavía.\n¿Intentar imprimir con la "
                                  "impresora predeterminada de Windows?"),
                   this))
        enviar_a_imprimir(std::nullopt);
      return;
    }
    if (impresoras.size() == 1) {
      // The name the system knows is what gets passed, not the alias shown to the user.
      enviar_a_imprimir(impresoras.front().texto(QStringLiteral("nombre_sistema")));
      return;
    }
    DialogoElegirImpresora eleccion(this, impresoras);
    // Both conditions are needed to print: closing or cancelling the dialog ends without sending
    // anything.
    if (ejecutar(eleccion) == QDialog::Accepted && eleccion.elegida) enviar_a_imprimir(eleccion.elegida);
  } catch (const std::runtime_error& e) {
    showerror(QStringLiteral("No se pudo imprimir"), mensaje_de(e), this);
  }
}

void DialogoReporte::exportar_pdf() {
  // guardar_pdf returns the path only when there is a file to announce; without one, this method
  // says nothing.
  if (std::optional<QString> ruta = guardar_pdf(*documento_, this, nombre_sugerido_))
    showinfo(QStringLiteral("Guardado"), QStringLiteral("Reporte exportado en:\n%1").arg(*ruta), this);
}

void DialogoReporte::enviar_por_correo() {
  try {
    // Checked before making the PDF, so that work isn't done for an email that can't be sent. A
    // setting with only spaces counts as empty.
    if (db_.get_config(CLAVE_CONFIG_CORREO).trimmed().isEmpty()) {
      showwarning(QStringLiteral("Correo no configurado"),
                  QStringLiteral("Todavía no has configurado una cuenta de correo.\nVe a Configuración > Mi Sistema > "
                                 "Correo… para agregarla."),
                  this);
      return;
    }
    // Email receives the finished PDF bytes, while the WhatsApp dialog receives the shared
    // document itself.
    DialogoEnviarCorreo correo(this, db_, bytes_pdf(), nombre_sugerido_);
    ejecutar(correo);
  } catch (const std::runtime_error& e) {
    showerror(QStringLiteral("No se pudo preparar el correo"), mensaje_de(e), this);
  }
}

void DialogoReporte::enviar_por_whatsapp() {
  try {
    DialogoEnviarWhatsapp whatsapp(this, db_, documento_, nombre_sugerido_);
    ejecutar(whatsapp);
  } catch (const std::runtime_error& e) {
    showerror(QStringLiteral("No se pudo abrir WhatsApp"), mensaje_de(e), this);
  }
}

void mostrar_reporte(QWidget* padre, Database& db, std::shared_ptr<DocumentoReporte> documento,
                     const QString& nombre_sugerido, bool mostrar_acciones) {
  // The window lives on the stack and is destroyed on return. The document is shared, so it lasts
  // as long as anyone still holds it.
  DialogoReporte vista(padre, db, std::move(documento), nombre_sugerido, mostrar_acciones);
  ejecutar(vista);
}

void mostrar_reporte(QWidget* padre, Database& db, const QImage& imagen, const QString& nombre_sugerido,
                     bool mostrar_acciones) {
  mostrar_reporte(padre, db, std::make_shared<ImagenUnica>(imagen), nombre_sugerido, mostrar_acciones);
}

// ----- Elegir impresora -----

DialogoElegirImpresora::DialogoElegirImpresora(QWidget* padre, const std::vector<Fila>& impresoras) : QDialog(padre) {
  setWindowTitle(QStringLiteral("Elegir impresora"));
  poner_icono_ventana(this, QStringLiteral("🖨"));
  setModal(true);
  setMinimumWidth(420);

  auto* raiz = new QVBoxLayout(this);
  raiz->setContentsMargins(0, 0, 0, 0);
  raiz->setSpacing(0);
  raiz->addWidget(crear_encabezado(QStringLiteral("🖨"), QStringLiteral("Elegir impresora"), this));
  auto* cuerpo = new QVBoxLayout;
  cuerpo->setContentsMargins(24, 18, 24, 20);
  cuerpo->setSpacing(8);
  raiz->addLayout(cuerpo);

  QLabel* pregunta = crear_etiqueta(QStringLiteral("¿Con qué impresora quieres imprimir?"), "etiqueta", this);
  pregunta->setWordWrap(true);
  cuerpo->addWidget(pregunta);
  lista = new QComboBox(this);
  lista->setObjectName(QStringLiteral("impresoras"));
  int preferida = -1;
  for (const Fila& f : impresoras) {
    const QString sistema = f.texto(QStringLiteral("nombre_sistema"));
    // count() before adding is the index this printer is about to get: if the second one is
    // marked, it gives 1. Only the first marked one is taken.
    if (preferida < 0 && f.bandera(QStringLiteral("predeterminada"))) preferida = lista->count();
    // The user reads alias and system name; the entry's data holds only the latter, which is what
    // printing needs.
    lista->addItem(QStringLiteral("%1 (%2)").arg(f.texto(QStringLiteral("alias")), sistema), sistema);
  }
  // With none marked, -1 becomes 0 and the first printer is proposed.
  lista->setCurrentIndex(std::max(preferida, 0));
  cuerpo->addWidget(lista);
  cuerpo->addSpacing(14);

  auto* botones = new QHBoxLayout;
  botones->setSpacing(8);
  botones->addStretch(1);
  boton_imprimir = boton_de_dialogo(QStringLiteral("Imprimir"), PRIMARIO(), QStringLiteral("white"), this);
  boton_cancelar = boton_de_dialogo(QStringLiteral("Cancelar"), FONDO_ALT, TEXTO_NEUTRO, this);
  botones->addWidget(boton_imprimir);
  botones->addWidget(boton_cancelar);
  cuerpo->addLayout(botones);
  connect(boton_imprimir, &QPushButton::clicked, this, [this] {
    // With an empty list there is no current entry, and accepting would return a blank name.
    if (lista->currentIndex() < 0) return;
    // Stored before accept(), because the caller reads elegida as soon as the dialog closes.
    // Cancelling leaves it without a value.
    elegida = lista->currentData().toString();
    accept();
  });
  connect(boton_cancelar, &QPushButton::clicked, this, &QDialog::reject);

  setStyleSheet(hoja_de(padre));
}

}  // namespace bruvela
