/*
 * Asks for the quantity and unit cost of one variant, and supplies the money and product name
 * texts used around that question. The dialog takes its heading, stock line and starting cost from
 * the variant row it receives, and reads nothing else. It writes nothing back: the caller runs it,
 * checks that it was accepted, and then reads the public cantidad and costo fields while the
 * dialog still exists.
 */
#include "qt_ui/compras/cantidad_costo_qt.h"

#include <QDoubleSpinBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "nucleo/carrito.h"
#include "nucleo/numeros.h"
#include "qt_ui/kit/campos_qt.h"
#include "qt_ui/kit/estilos_qt.h"
#include "qt_ui/kit/iconos_qt.h"

namespace bruvela {

QString _pesos(std::optional<double> monto) { return formato_moneda(monto.value_or(0.0)); }

// The brackets appear only when there is a description: "Nieve" with "Grande / Menta" gives "Nieve
// (Grande / Menta)", and without one just "Nieve". A missing product name becomes an empty text.
QString nombre_de_variante(const Fila& v) {
  const QString nombre = v.texto_opt(QStringLiteral("nombre_producto")).value_or(QString());
  const auto desc = descripcion_de_variante(v);
  return desc ? QStringLiteral("%1 (%2)").arg(nombre, *desc) : nombre;
}

// ----- DialogoCantidadCosto -----

DialogoCantidadCosto::DialogoCantidadCosto(QWidget* padre, const Fila& variante) : QDialog(padre) {
  setWindowTitle(QStringLiteral("Agregar a la compra"));
  poner_icono_ventana(this, QStringLiteral("📥"));
  setMinimumWidth(440);
  auto* raiz = new QVBoxLayout(this);
  raiz->setContentsMargins(0, 0, 0, 0);
  raiz->setSpacing(0);
  raiz->addWidget(crear_encabezado(QStringLiteral("📥"), nombre_de_variante(variante), this));
  auto* cuerpo = new QVBoxLayout;
  cuerpo->setContentsMargins(28, 20, 28, 24);
  cuerpo->setSpacing(4);
  raiz->addLayout(cuerpo);

  // A variant with no effective cost counts as 0. The same number feeds the help text and the
  // initial value of the cost field, so the user starts from the current cost and changes it only
  // if it moved.
  const double costo_actual = variante.real_opt(QStringLiteral("precio_costo_efectivo")).value_or(0.0);
  auto* ayuda = crear_etiqueta(QStringLiteral("Stock actual: %1  ·  costo actual: %2")
                                   .arg(variante.texto(QStringLiteral("stock")), _pesos(costo_actual)),
                               "ayuda", this);
  ayuda->setWordWrap(true);
  cuerpo->addWidget(ayuda);
  cuerpo->addSpacing(10);
  cuerpo->addWidget(crear_etiqueta(QStringLiteral("Cantidad *"), "etiqueta", this));
  cantidad = new QSpinBox(this);
  cantidad->setRange(1, 1000000);
  cantidad->setValue(1);
  cuerpo->addWidget(cantidad);
  cuerpo->addSpacing(10);
  cuerpo->addWidget(crear_etiqueta(QStringLiteral("Costo unitario *"), "etiqueta", this));
  costo = campo_dinero(this);
  costo->setValue(costo_actual);
  cuerpo->addWidget(costo);
  cuerpo->addSpacing(18);
  auto* botones = new QHBoxLayout;
  botones->addStretch(1);
  boton_agregar = crear_boton(QStringLiteral("Agregar"), EXITO, QStringLiteral("white"), this);
  boton_cancelar = crear_boton(QStringLiteral("Cancelar"), FONDO_ALT, TEXTO_NEUTRO, this);
  botones->addWidget(boton_agregar);
  botones->addWidget(boton_cancelar);
  cuerpo->addLayout(botones);
  // Accepting closes the dialog without looking at the values; the quantity is bounded only by its
  // spin box, from 1 to 1,000,000.
  connect(boton_agregar, &QPushButton::clicked, this, &QDialog::accept);
  connect(boton_cancelar, &QPushButton::clicked, this, &QDialog::reject);
  setStyleSheet(hoja_de(padre));
  // With the 1 already selected, the first digit typed replaces it instead of being added beside
  // it.
  cantidad->setFocus();
  cantidad->selectAll();
}

}  // namespace bruvela
