/*
 * Gives the settings dialogs a common frame whose height follows its wrapped text. A derived
 * dialog puts its fields in the body and then calls botonera, which adds the buttons below them;
 * clicks reach the derived class through the virtual probar and guardar. The height is worked out
 * on show, once the content is in place.
 */
#include "qt_ui/cobros/integraciones_qt.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

#include "qt_ui/cobros/cobrador_qt.h"
#include "qt_ui/kit/estilos_qt.h"

namespace bruvela {

DialogoBase::DialogoBase(QWidget* padre, const QString& titulo, const QString& emoji) : QDialog(padre) {
  cuerpo_ = armar_encabezado(this, emoji, titulo);
}

QLabel* DialogoBase::etiqueta(const QString& texto, bool ayuda) {
  QLabel* e = crear_etiqueta(texto, ayuda ? "ayuda" : "etiqueta", this);
  e->setWordWrap(ayuda);
  e->setTextFormat(Qt::PlainText);
  return e;
}

void DialogoBase::ajustar_alto() {
  QLayout* l = layout();
  if (!l) return;
  l->activate();
  // Width is fixed first because wrapped text gets taller as it narrows. If the window is 300 wide
  // and its minimum hint is 420, the height is measured at 420.
  const int ancho = std::max(width(), minimumSizeHint().width());
  const int alto = l->hasHeightForWidth() ? l->totalHeightForWidth(ancho) : l->totalSizeHint().height();
  // Replaces the earlier minimum, so the window can also shrink when content is hidden.
  setMinimumHeight(alto);
  resize(ancho, alto);
}

void DialogoBase::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  ajustar_alto();
}

QHBoxLayout* DialogoBase::botonera(bool con_prueba) {
  auto* fila = new QHBoxLayout();
  fila->setContentsMargins(0, 16, 0, 0);
  fila->addStretch(1);
  const FormaBoton forma{.alto = 36, .sin_omision = true};
  if (con_prueba) {
    boton_probar = crear_boton(QStringLiteral("Probar conexión"), FONDO_ALT, TEXTO_NEUTRO, this, forma);
    connect(boton_probar, &QPushButton::clicked, this, [this] { probar(); });
    fila->addWidget(boton_probar);
  }
  boton_guardar = crear_boton(QStringLiteral("Guardar"), EXITO, QStringLiteral("white"), this, forma);
  connect(boton_guardar, &QPushButton::clicked, this, [this] { guardar(); });
  fila->addWidget(boton_guardar);
  boton_cancelar = crear_boton(QStringLiteral("Cancelar"), FONDO_ALT, TEXTO_NEUTRO, this, forma);
  connect(boton_cancelar, &QPushButton::clicked, this, &QDialog::reject);
  fila->addWidget(boton_cancelar);
  cuerpo_->addLayout(fila);
  return fila;
}

}  // namespace bruvela
