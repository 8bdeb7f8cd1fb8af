/*
 * Lists the recorded terminal charges in a table and singles out approved ones that have no sale.
 * es_huerfano is the one test behind both the row colours and the warning banner, so the two
 * agree. The constructor builds the widgets once and then calls refrescar, which the Actualizar
 * button runs again later. refrescar reads the rows from the Database, counts the orphans, hands
 * the rows to the model and shows or hides the banner. The dialog holds a reference to the
 * Database, which must outlive it.
 */
#include "qt_ui/cobros/cobros_terminal_qt.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "nucleo/database.h"
#include "nucleo/errores.h"
#include "nucleo/numeros.h"
#include "qt_ui/cobros/cobrador_qt.h"
#include "qt_ui/kit/dialogos_qt.h"
#include "qt_ui/kit/estilos_qt.h"
#include "servicios/cobros_comun.h"

namespace bruvela {

namespace {

const QString ROJO_HUERFANO = QStringLiteral("#c62828");
const QString FONDO_HUERFANO = QStringLiteral("#fdecea");

}  // namespace

// The state is compared as stored, not as the text the Estado column draws, so rewording that
// column does not alter the test. The sale must be null: an approved row with venta_id 0 does not
// count.
bool es_huerfano(const Fila& cobro) {
  return cobro.texto(QStringLiteral("estado")) == QLatin1String("aprobado") &&
         cobro.es_nulo(QStringLiteral("venta_id"));
}

const std::vector<Columna>& COLUMNAS_COBROS() {
  // Built on the first call and shared by later ones. Monto and Venta asociada sort by the raw
  // number instead of the drawn text; as text, 1000 would come before 200.
  static const std::vector<Columna> columnas{
      {.etiqueta = QStringLiteral("Fecha"),
       .dibujar = [](const Fila& f) { return f.texto(QStringLiteral("fecha")); },
       .ancho = 170,
       .centrada = true},
      {.etiqueta = QStringLiteral("Estado"),
       .dibujar = [](const Fila& f) { return texto_estado_cobro(f.texto(QStringLiteral("estado"))); },
       .ancho = 220,
       .centrada = true},
      {.etiqueta = QStringLiteral("Proveedor"),
       .dibujar = [](const Fila& f) { return f.texto(QStringLiteral("proveedor")); },
       .ancho = 110,
       .centrada = true},
      {.etiqueta = QStringLiteral("Monto"),
       .dibujar = [](const Fila& f) { return formato_moneda(f.real(QStringLiteral("monto"))); },
       .ancho = 100,
       .ordenar = [](const Fila& f) { return ClaveOrden(f.real(QStringLiteral("monto"))); },
       .centrada = true},
      {.etiqueta = QStringLiteral("Venta asociada"),
       .dibujar =
           [](const Fila& f) {
             const auto venta = f.entero_opt(QStringLiteral("venta_id"));
             // Pads with zeros to six digits: sale 42 reads #000042, while 1234567 is shown whole
             // because the width is a minimum.
             return venta ? QStringLiteral("#%1").arg(*venta, 6, 10, QLatin1Char('0'))
                          : QStringLiteral("— sin venta —");
           },
       .ancho = 130,
       .ordenar = [](const Fila& f) { return ClaveOrden(f.entero_opt(QStringLiteral("venta_id"))); },
       .centrada = true},
      {.etiqueta = QStringLiteral("Cajero"),
       .dibujar =
           [](const Fila& f) {
             // A null user and an empty one both end up as the dash.
             const QString u = f.texto_opt(QStringLiteral("empleado_usuario")).value_or(QString());
             return u.isEmpty() ? QStringLiteral("-") : u;
           },
       .ancho = 90,
       .centrada = true},
  };
  return columnas;
}

DialogoCobrosTerminal::DialogoCobrosTerminal(QWidget* padre, Database& db) : DialogoQueCabe(padre), db_(db) {
  QVBoxLayout* cuerpo = armar_encabezado(this, QStringLiteral("💳"), QStringLiteral("Cobros con terminal"));
  resize(940, 580);

  auto* ayuda = crear_etiqueta(
      QStringLiteral("Cada cobro hecho con la terminal (Mercado Pago/Stripe) y si ya quedó asociado a una venta "
                     "guardada. Los resaltados en rojo se cobraron de verdad pero no tienen venta asociada — "
                     "revísalos contra tu cuenta del proveedor."),
      "ayuda", this);
  ayuda->setWordWrap(true);
  cuerpo->addWidget(ayuda);

  aviso = new QLabel(this);
  aviso->setWordWrap(true);
  aviso->setTextFormat(Qt::PlainText);
  aviso->setStyleSheet(QStringLiteral("QLabel { background: %1; color: %2; font-weight: 600; border: 1px solid %3; "
                                      "border-radius: 6px; padding: 10px 14px; }")
                           .arg(FONDO_HUERFANO, ROJO_HUERFANO, PELIGRO));
  aviso->hide();
  cuerpo->addWidget(aviso);

  const ColorDeFila texto_fila = [](const Fila& f) -> std::optional<QString> {
    return es_huerfano(f) ? std::optional<QString>(ROJO_HUERFANO) : std::nullopt;
  };
  const ColorDeFila fondo_fila = [](const Fila& f) -> std::optional<QString> {
    return es_huerfano(f) ? std::optional<QString>(FONDO_HUERFANO) : std::nullopt;
  };
  // The model must exist before armar_tabla, which takes it; its rows come later, from refrescar.
  modelo = new ModeloTabla(COLUMNAS_COBROS(), {}, texto_fila, fondo_fila, this);
  auto [vista, orden] = armar_tabla(modelo, {}, this);
  (void)orden;
  tabla = vista;
  cuerpo->addWidget(tabla, 1);

  auto* botones = new QHBoxLayout();
  botones->setContentsMargins(0, 12, 0, 0);
  boton_actualizar = crear_boton(QStringLiteral("Actualizar"), FONDO_ALT, TEXTO_NEUTRO, this, {.sin_omision = true});
  boton_cerrar = crear_boton(QStringLiteral("Cerrar"), FONDO_ALT, TEXTO_NEUTRO, this, {.sin_omision = true});
  botones->addWidget(boton_actualizar);
  botones->addStretch(1);
  botones->addWidget(boton_cerrar);
  cuerpo->addLayout(botones);
  connect(boton_actualizar, &QPushButton::clicked, this, &DialogoCobrosTerminal::refrescar);
  connect(boton_cerrar, &QPushButton::clicked, this, &QDialog::reject);

  // Goes last because it writes to modelo and aviso, which must already exist.
  refrescar();
}

void DialogoCobrosTerminal::refrescar() {
  std::vector<Fila> filas;
  try {
    filas = db_.listar_cobros_terminal(std::nullopt, std::nullopt, 200);
  } catch (const std::runtime_error& e) {
    // A failed read leaves the previous rows and banner as they were, since neither has been
    // touched yet.
    showerror(QStringLiteral("Error"), QStringLiteral("No se pudieron leer los cobros:\n%1").arg(mensaje_de(e)), this);
    return;
  }
  // Counted before the rows are moved into the model, because filas no longer has dependable
  // contents after the move.
  long long huerfanos = 0;
  for (const Fila& f : filas)
    if (es_huerfano(f)) ++huerfanos;
  modelo->poner(std::move(filas));
  if (huerfanos > 0) {
    aviso->setText(QStringLiteral("⚠ %1 cobro(s) aprobado(s) sin venta asociada — el cliente ya pagó pero la venta no "
                                  "se guardó. Revísalos contra tu cuenta de Mercado Pago/Stripe.")
                       .arg(huerfanos));
    aviso->show();
  } else {
    aviso->hide();
  }
}

}  // namespace bruvela
