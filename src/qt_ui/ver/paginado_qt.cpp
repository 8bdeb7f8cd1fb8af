/*
 * Shows a set of cards one at a time, each drawn as an image, with buttons that go round from the
 * last card to the first and back. The position is the only state that moves: siguiente() and
 * anterior() change it and mostrar() redraws from it. The same dialog serves the tips and the
 * guidelines, which differ in their cards and captions. Two registrations at the end connect them
 * with their identifiers.
 */
#include "qt_ui/ver/paginado_qt.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>
#include <stdexcept>

#include "nucleo/errores.h"
#include "qt_ui/dispositivos/ticket_qt.h"  // pixmap_de
#include "qt_ui/kit/dialogos_qt.h"
#include "qt_ui/kit/estilos_qt.h"
#include "qt_ui/kit/iconos_qt.h"
#include "qt_ui/kit/registro_dialogos_qt.h"
#include "qt_ui/reportes/archivo_reporte_qt.h"
#include "reportes/paginas_ver.h"

namespace bruvela {

DialogoPaginado::DialogoPaginado(QWidget* padre, Database& db, const QString& titulo, const QString& emoji,
                                 std::vector<Tarjeta> tarjetas, const QString& etiqueta, const QString& texto_siguiente)
    : QDialog(padre),
      tarjetas_(std::move(tarjetas)),
      nombre_negocio_(nombre_negocio(db)),
      categoria_(titulo),
      etiqueta_(etiqueta) {
  // At least one card is required: total() is the divisor in the navigation and the first card is
  // drawn before the constructor ends. This is a logic_error, so the runtime_error handler in
  // abrir_paginado() does not turn it into a message.
  if (tarjetas_.empty()) throw std::logic_error("DialogoPaginado sin tarjetas");
  setWindowTitle(titulo);
  poner_icono_ventana(this, emoji);
  setModal(true);

  auto* raiz = new QVBoxLayout(this);
  raiz->setContentsMargins(0, 0, 0, 0);
  raiz->setSpacing(0);
  raiz->addWidget(crear_encabezado(emoji, titulo, this));
  auto* cuerpo = new QVBoxLayout;
  cuerpo->setContentsMargins(20, 14, 20, 16);
  cuerpo->setSpacing(0);
  raiz->addLayout(cuerpo, 1);

  lamina = new QLabel(this);
  lamina->setObjectName(QStringLiteral("lamina"));
  lamina->setAlignment(Qt::AlignCenter);
  lamina->setStyleSheet(QStringLiteral("QLabel#lamina { background: #dddddd; padding: 10px; }"));
  // Del tamaño de la tarjeta más grande: la ventana no brinca al pasar de una a otra.
  QSize mayor;
  // Every card is drawn once just to measure it, so opening takes longer as cards are added. Width
  // and height grow separately: cards of 900x500 and 800x600 reserve 900x600.
  for (int i = 0; i < total(); ++i) mayor = mayor.expandedTo(tarjeta(i).size());
  // The extra 20 pixels make up for the 10 of padding that the style sheet puts on each side.
  lamina->setMinimumSize(mayor + QSize(20, 20));
  cuerpo->addWidget(lamina, 1);
  cuerpo->addSpacing(10);

  auto* fila = new QHBoxLayout;
  fila->setSpacing(8);
  fila->addStretch(1);
  const FormaBoton forma{.alto = 36};
  boton_anterior = crear_boton(QStringLiteral("◀ Anterior"), FONDO_ALT, TEXTO_NEUTRO, this, forma);
  boton_siguiente = crear_boton(texto_siguiente, PRIMARIO(), QStringLiteral("white"), this, forma);
  boton_cerrar = crear_boton(QStringLiteral("Cerrar"), FONDO_ALT, TEXTO_NEUTRO, this, forma);
  for (QPushButton* b : {boton_anterior, boton_siguiente, boton_cerrar}) fila->addWidget(b);
  fila->addStretch(1);
  cuerpo->addLayout(fila);
  connect(boton_anterior, &QPushButton::clicked, this, [this] { anterior(); });
  connect(boton_siguiente, &QPushButton::clicked, this, [this] { siguiente(); });
  connect(boton_cerrar, &QPushButton::clicked, this, &QDialog::reject);

  mostrar();
  setStyleSheet(hoja_de(padre));
}

// Cards are drawn on demand and not cached. The index starts at 0 but the number printed on the
// card starts at 1; at() throws if the index is out of range.
QImage DialogoPaginado::tarjeta(int i) const {
  const Tarjeta& t = tarjetas_.at(static_cast<std::size_t>(i));
  return generar_consejo_imagen(nombre_negocio_, i + 1, total(), t.titulo, t.texto, t.icono, categoria_, etiqueta_);
}

void DialogoPaginado::mostrar() {
  // The image is also kept as a member so that imagen() returns exactly the card on view.
  imagen_ = tarjeta(posicion_);
  lamina->setPixmap(pixmap_de(imagen_));
}

void DialogoPaginado::siguiente() {
  posicion_ = (posicion_ + 1) % total();
  mostrar();
}

void DialogoPaginado::anterior() {
  // total() is added before subtracting because % keeps a negative sign in C++. With 5 cards,
  // going back from 0 gives (0 + 5 - 1) % 5 = 4, whereas -1 % 5 would be -1.
  posicion_ = (posicion_ + total() - 1) % total();
  mostrar();
}

std::unique_ptr<DialogoPaginado> abrir_consejos(QWidget* padre, Database& db) {
  return std::make_unique<DialogoPaginado>(padre, db, QStringLiteral("Consejos del sistema"), QStringLiteral("💡"),
                                           CONSEJOS_SISTEMA(), QStringLiteral("Consejo"),
                                           QStringLiteral("Siguiente consejo ▶"));
}

std::unique_ptr<DialogoPaginado> abrir_lineamientos(QWidget* padre, Database& db) {
  return std::make_unique<DialogoPaginado>(padre, db, QStringLiteral("Lineamientos"), QStringLiteral("📖"),
                                           LINEAMIENTOS_SISTEMA(), QStringLiteral("Lineamiento"),
                                           QStringLiteral("Siguiente ▶"));
}

namespace {

// Building and running share the try block, so a drawing failure ends in an error message over the
// parent window. The unique_ptr destroys the dialog as soon as it closes, without waiting for the
// parent.
bool abrir_paginado(const ContextoDialogo& ctx, std::unique_ptr<DialogoPaginado> (*abrir)(QWidget*, Database&)) {
  try {
    auto d = abrir(ctx.padre, ctx.db);
    ejecutar(*d);
  } catch (const std::runtime_error& e) {
    showerror(QStringLiteral("No se pudo abrir"), mensaje_de(e), ctx.padre);
  }
  return false;
}

const RegistroDeDialogo registro_consejos{
    QStringLiteral("consejos"), [](const ContextoDialogo& ctx) { return abrir_paginado(ctx, abrir_consejos); }};
const RegistroDeDialogo registro_lineamientos{
    QStringLiteral("lineamientos"), [](const ContextoDialogo& ctx) { return abrir_paginado(ctx, abrir_lineamientos); }};

}  // namespace

}  // namespace bruvela
