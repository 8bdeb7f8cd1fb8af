/*
 * Opens and closes the till's shift through two modal dialogs, each run by a free function that
 * returns true only when the change reached the database. Opening asks for the starting cash,
 * confirms it and stores it. Closing computes the cut once, shows its breakdown and compares the
 * counted cash with the expected amount as the user types. The same difference and tolerance then
 * decide whether closing needs a second confirmation. Secondary reads that fail are logged and
 * their notes left out, while a failure in the main operation is shown to the user and leaves the
 * shift as it was.
 */
#include "qt_ui/caja/turno_qt.h"

#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>
#include <memory>

#include "nucleo/database.h"
#include "nucleo/errores.h"
#include "nucleo/numeros.h"
#include "qt_ui/kit/campos_qt.h"
#include "qt_ui/kit/dialogos_qt.h"
#include "qt_ui/kit/estilos_qt.h"
#include "qt_ui/kit/iconos_qt.h"
#include "qt_ui/ventana/sistema_qt.h"

namespace bruvela {

namespace {

// Recognises the dark theme by comparing the parent's full style sheet with hoja(true). The match
// is exact, so a parent with one extra rule counts as light, and so does having no parent.
bool con_hoja_oscura(const QWidget* padre) { return padre && padre->styleSheet() == hoja(true); }

// El ancho del cuerpo del corte (520 menos sus márgenes): una nota que se parte en renglones no se
// encoge a una columna angosta.
constexpr int ANCHO_DE_LAS_NOTAS = 464;

// Lo cobrado de órdenes de lavado (anticipos y abonos) en la misma ventana de tiempo del corte.
double cobrado_de_ordenes(Database& db, const CorteCaja& corte) {
  // Both ends of the window are inclusive. For a shift open from 09:00 to 18:00, the query by day
  // also brings a payment made at 08:30, and the comparison inside the loop leaves it out.
  double suma = 0;
  try {
    // El almacén filtra por día; la hora exacta del turno se recorta aquí (los momentos se comparan como texto).
    for (const PagoDePedido& p : db.historial_abonos(corte.fecha_apertura.left(10), corte.fecha_hasta.left(10)))
      if (p.fecha >= corte.fecha_apertura && p.fecha <= corte.fecha_hasta) suma += p.monto;
  } catch (const std::runtime_error& e) {
    anotar_falla(QStringLiteral("turno"), e, QStringLiteral("No se pudo leer lo cobrado de órdenes en el turno"));
    // Zero makes the constructor skip its note about orders, so a failed read does not prevent
    // closing the shift.
    return 0;
  }
  return suma;
}

// Encabezado y cuerpo con los márgenes de los diálogos del turno; devuelve el cuerpo.
QVBoxLayout* armar_marco(QDialog* d, const QString& emoji, const QString& titulo, Database& db, QWidget* padre) {
  // Installing the layout on the dialog hands it ownership, and the returned body belongs to that
  // root layout. Callers add widgets to it but must not delete it.
  auto* raiz = new QVBoxLayout(d);
  raiz->setContentsMargins(0, 0, 0, 0);
  raiz->setSpacing(0);
  raiz->addWidget(crear_encabezado(emoji, titulo, d));
  auto* cuerpo = new QVBoxLayout;
  cuerpo->setContentsMargins(28, 20, 28, 24);
  cuerpo->setSpacing(6);
  raiz->addLayout(cuerpo);
  // Without a logo there is no label and no gap either, so the body starts straight with the
  // dialog's own content.
  if (QLabel* logo = etiqueta_de_logo(db, LADO_LOGO_CHICO, QString(), con_hoja_oscura(padre), d)) {
    cuerpo->addWidget(logo, 0, Qt::AlignHCenter);
    cuerpo->addSpacing(12);
  }
  return cuerpo;
}

}  // namespace

// ----- Abrir -----

DialogoAbrirTurno::DialogoAbrirTurno(QWidget* padre, Database& db) : QDialog(padre) {
  setWindowTitle(QStringLiteral("Abrir turno de caja"));
  poner_icono_ventana(this, QStringLiteral("💰"));
  setMinimumWidth(440);
  QVBoxLayout* cuerpo = armar_marco(this, QStringLiteral("💰"), QStringLiteral("Abrir turno de caja"), db, padre);
  cuerpo->addWidget(crear_etiqueta(QStringLiteral("¿Con cuánto dinero abre la caja?"), "etiqueta", this));
  monto_ = campo_dinero(this);
  monto_->setObjectName(QStringLiteral("monto"));
  monto_->setValue(0);
  cuerpo->addWidget(monto_);
  cuerpo->addWidget(
      crear_etiqueta(QStringLiteral("Es el número contra el que se compara todo al cierre."), "ayuda", this));
  cuerpo->addSpacing(16);
  auto* fila = new QHBoxLayout;
  fila->addStretch(1);
  auto* abrir = crear_boton(QStringLiteral("Abrir turno"), EXITO, QStringLiteral("white"), this);
  auto* cancelar = crear_boton(QStringLiteral("Cancelar"), FONDO_ALT, TEXTO_NEUTRO, this);
  // Enter accepts from the amount field. That alone does not open the shift, since abrir_turno
  // asks for confirmation afterwards.
  abrir->setDefault(true);
  fila->addWidget(abrir);
  fila->addWidget(cancelar);
  cuerpo->addLayout(fila);
  connect(abrir, &QPushButton::clicked, this, &QDialog::accept);
  connect(cancelar, &QPushButton::clicked, this, &QDialog::reject);
  monto_->setFocus();
  // With the initial zero selected, the first digit typed replaces it.
  monto_->selectAll();
  setStyleSheet(hoja_de(padre));
}

double DialogoAbrirTurno::monto() const { return monto_->value(); }

bool abrir_turno(QWidget* padre, Database& db, const std::optional<QString>& usuario) {
  // A shift needs a user to be recorded under; without one this returns false silently, before
  // showing any window.
  if (!usuario || usuario->isEmpty()) return false;
  DialogoAbrirTurno dialogo(padre, db);
  if (ejecutar(dialogo) != QDialog::Accepted) return false;
  // The dialog has closed but is still alive as a local, so its field can be read. Refusing the
  // confirmation below discards the amount and does not reopen the dialog.
  const double monto = dialogo.monto();
  if (!askyesno(QStringLiteral("Confirmar apertura de turno"),
                QStringLiteral("¿Abrir turno de caja con $%1?").arg(formato_miles(monto, 2)), padre, true))
    return false;
  try {
    db.abrir_turno(*usuario, monto);
  } catch (const std::runtime_error& e) {
    // Only this write decides the result. If it fails the user sees the reason, and the
    // configuration value below is left untouched.
    showerror(QStringLiteral("No se pudo abrir el turno"), mensaje_de(e), padre);
    return false;
  }
  // El balance lo lee como número; el turno ya quedó abierto aunque esto falle.
  try {
    db.set_config(CLAVE_MONTO_CAJA_INICIAL, QString::fromStdString(repr_python(monto)));
  } catch (const std::runtime_error& e) {
    // Logged without a message, and the function still returns true: false would tell the caller
    // that no shift was opened.
    anotar_falla(QStringLiteral("turno"), e, QStringLiteral("No se guardó el monto inicial para el balance"));
  }
  return true;
}

// ----- Corte -----

DialogoCerrarTurno::DialogoCerrarTurno(QWidget* padre, Database& db, const Fila& turno)
    : QDialog(padre), db_(db), turno_(turno), corte_(db.calcular_corte_caja(turno.entero("id"))) {
  // The cut was already computed in the initialiser list, so an error there leaves the constructor
  // before any widget is made and hacer_corte catches it. The figures are a snapshot: a sale
  // recorded while the dialog is open does not change them.
  setWindowTitle(QStringLiteral("Cerrar turno de caja"));
  poner_icono_ventana(this, QStringLiteral("🔒"));
  setMinimumWidth(520);
  QVBoxLayout* cuerpo = armar_marco(this, QStringLiteral("🔒"), QStringLiteral("Cerrar turno de caja"), db, padre);

  auto* rejilla = new QGridLayout;
  rejilla->setObjectName(QStringLiteral("desglose"));
  rejilla->setColumnStretch(0, 1);
  int fila = 0;
  // Shares the row counter by reference with the code below, which also advances it for the blank
  // row and the note. Rows therefore appear in the order of the calls, and inserting one needs no
  // renumbering.
  auto renglon = [&](const QString& texto, const QString& monto, const QString& estilo = QString()) {
    auto* izq = new QLabel(texto, this);
    auto* der = new QLabel(monto, this);
    der->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    if (!estilo.isEmpty()) {
      izq->setStyleSheet(estilo);
      der->setStyleSheet(estilo);
    }
    rejilla->addWidget(izq, fila, 0);
    rejilla->addWidget(der, fila, 1);
    ++fila;
  };
  // The label already carries the + or −, so the amount is printed without a sign: a withdrawal of
  // 200 reads the same whether it arrives as 200 or −200.
  auto absoluto = [](double x) { return formato_moneda(std::fabs(x)); };
  renglon(QStringLiteral("Abrió con"), absoluto(corte_.monto_apertura));
  renglon(QStringLiteral("+ Ventas en efectivo"), absoluto(corte_.ventas_efectivo));
  // Entries and withdrawals get a row only when there were some; opening cash, cash sales and the
  // expected amount are shown even at zero.
  if (corte_.entradas_caja != 0) renglon(QStringLiteral("+ Entradas de caja"), absoluto(corte_.entradas_caja));
  if (corte_.salidas_caja != 0) renglon(QStringLiteral("− Salidas de caja"), absoluto(corte_.salidas_caja));
  renglon(QStringLiteral("Debería haber en caja"), absoluto(corte_.monto_esperado),
          QStringLiteral("font-size: %1pt; font-weight: 600;").arg(PT_MEDIANA));

  // Lo cobrado con tarjeta o transferencia no entra al cajón; una orden de lavado no es ninguna de las dos.
  double vendido = 0, fuera_del_cajon = 0;
  try {
    for (const auto& [metodo, suma] : db.ventas_por_metodo_en(corte_.fecha_apertura, corte_.fecha_hasta)) {
      vendido += suma;
      if (METODOS_FUERA_DEL_CAJON.contains(metodo)) fuera_del_cajon += suma;
    }
  } catch (const std::runtime_error& e) {
    anotar_falla(QStringLiteral("turno"), e, QStringLiteral("No se pudieron leer las ventas del turno"));
    // Both sums are cleared together so that a partial total is never shown; at zero the block
    // below is skipped.
    vendido = fuera_del_cajon = 0;
  }
  // Appears only when something was charged outside the drawer. With 1000 in cash and 300 by card
  // it shows 1300 sold and explains that 300 of it is not in the drawer. It only informs: the
  // expected amount comes from the cut and is not adjusted here.
  if (fuera_del_cajon > TOLERANCIA_CUADRE) {
    rejilla->addWidget(new QLabel(this), fila++, 0);
    renglon(QStringLiteral("Vendido en el turno (todos los métodos)"), formato_moneda(vendido),
            QStringLiteral("color: %1;").arg(TEXTO_TENUE));
    auto* nota = crear_etiqueta(QStringLiteral("De eso, %1 se cobró con tarjeta o transferencia y no entra al cajón.")
                                    .arg(formato_moneda(fuera_del_cajon)),
                                "ayuda", this);
    nota->setWordWrap(true);
    nota->setMinimumWidth(ANCHO_DE_LAS_NOTAS);
    // The note spans both columns, so its width does not push the amounts away from their labels.
    rejilla->addWidget(nota, fila++, 0, 1, 2);
  }
  cuerpo->addLayout(rejilla);

  // Los anticipos y abonos de las órdenes entran al cajón pero no a lo esperado: dicho aquí, un
  // sobrante de ese tamaño no sorprende a nadie.
  const double de_ordenes = cobrado_de_ordenes(db, corte_);
  // Such a payment shows up as a surplus when the cash is counted: with 1500 expected and a 200
  // deposit taken in cash, the count gives 1700 and the difference line says 200 is left over.
  if (de_ordenes > TOLERANCIA_CUADRE) {
    auto* nota = crear_etiqueta(QStringLiteral("En el turno también se cobraron %1 de órdenes de lavado (anticipos y "
                                               "abonos); no están sumados en «Debería haber en caja».")
                                    .arg(formato_moneda(de_ordenes)),
                                "ayuda", this);
    nota->setWordWrap(true);
    nota->setMinimumWidth(ANCHO_DE_LAS_NOTAS);
    cuerpo->addSpacing(6);
    cuerpo->addWidget(nota);
  }

  cuerpo->addSpacing(12);
  cuerpo->addWidget(crear_etiqueta(QStringLiteral("¿Cuánto hay contado?"), "etiqueta", this));
  contado_ = campo_dinero(this);
  contado_->setObjectName(QStringLiteral("contado"));
  contado_->setValue(0);
  cuerpo->addWidget(contado_);
  diferencia_ = new QLabel(this);
  diferencia_->setObjectName(QStringLiteral("diferencia"));
  cuerpo->addWidget(diferencia_);
  cuerpo->addSpacing(8);
  cuerpo->addWidget(crear_etiqueta(QStringLiteral("Notas del cierre (opcional)"), "etiqueta", this));
  notas_ = new QLineEdit(this);
  notas_->setObjectName(QStringLiteral("notas"));
  cuerpo->addWidget(notas_);
  cuerpo->addSpacing(18);
  auto* botones = new QHBoxLayout;
  botones->addStretch(1);
  auto* cerrar_b = crear_boton(QStringLiteral("Cerrar turno"), PELIGRO, QStringLiteral("white"), this);
  auto* cancelar = crear_boton(QStringLiteral("Cancelar"), FONDO_ALT, TEXTO_NEUTRO, this);
  botones->addWidget(cerrar_b);
  botones->addWidget(cancelar);
  cuerpo->addLayout(botones);

  connect(contado_, &QDoubleSpinBox::valueChanged, this, [this] { pintar_diferencia(); });
  connect(cerrar_b, &QPushButton::clicked, this, [this] { cerrar(); });
  connect(cancelar, &QPushButton::clicked, this, &QDialog::reject);
  // The field got its zero before the signal was connected, so the first text needs this call.
  // With 1500 expected, the dialog starts by saying that 1500 is missing.
  pintar_diferencia();
  contado_->setFocus();
  setStyleSheet(hoja_de(padre));
}

void DialogoCerrarTurno::pintar_diferencia() {
  // Counted minus expected, so a negative result means missing cash: 1480 against 1500 gives −20
  // and reads as 20 missing. The sign is turned before formatting because the word already says
  // it.
  const double dif = contado_->value() - corte_.monto_esperado;
  QString texto, color;
  if (std::fabs(dif) < TOLERANCIA_CUADRE) {
    texto = QStringLiteral("Cuadra exacto.");
    color = EXITO;
  } else if (dif < 0) {
    texto = QStringLiteral("Faltan %1").arg(formato_moneda(-dif));
    color = PELIGRO;
  } else {
    texto = QStringLiteral("Sobran %1").arg(formato_moneda(dif));
    color = PRIMARIO();
  }
  diferencia_->setText(texto);
  diferencia_->setStyleSheet(
      QStringLiteral("color: %1; font-weight: bold; font-size: %2pt;").arg(color).arg(PT_MEDIANA));
}

void DialogoCerrarTurno::cerrar() {
  const double contado = contado_->value();
  // Worked out again from the field rather than taken from the label. The test below is the exact
  // complement of the one in pintar_diferencia, so whatever was painted as square closes without a
  // question and the rest asks first.
  const double dif = contado - corte_.monto_esperado;
  if (std::fabs(dif) >= TOLERANCIA_CUADRE) {
    const bool falta = dif < 0;
    // The name only fills in the warning. When the cut has no user, a generic phrase avoids a gap
    // in the sentence.
    QString quien = corte_.empleado_usuario.isEmpty() ? QStringLiteral("quien abrió") : corte_.empleado_usuario;
    QString mensaje =
        QStringLiteral("%1 %2 respecto a lo que debería haber.")
            .arg(falta ? QStringLiteral("Faltan") : QStringLiteral("Sobran"), formato_moneda(std::fabs(dif))) +
        QStringLiteral("\n\n") +
        QStringLiteral(
            "Si cierras el turno así, la diferencia queda registrada como %1 a nombre de %2 y aparece en el "
            "balance. El turno no se puede reabrir para corregirla.")
            .arg(falta ? QStringLiteral("faltante") : QStringLiteral("sobrante"), quien) +
        QStringLiteral("\n\n¿Seguro que quieres cerrarlo?");
    // Answering no goes back to the dialog with the count and the notes intact, ready for a
    // recount.
    if (!askyesno(QStringLiteral("La caja no cuadra"), mensaje, this)) return;
  }
  try {
    db_.cerrar_turno(corte_.turno_id, contado, notas_->text().trimmed());
  } catch (const std::runtime_error& e) {
    // The dialog stays open after a failure so the user can retry. Since accept is reached only
    // once the database has closed the shift, an Accepted result means it is really closed.
    showerror(QStringLiteral("No se pudo cerrar"), mensaje_de(e), this);
    return;
  }
  accept();
}

bool hacer_corte(QWidget* padre, Database& db) {
  std::optional<Fila> turno;
  try {
    turno = db.turno_abierto();
  } catch (const std::runtime_error& e) {
    showerror(QStringLiteral("No se pudo cerrar"), mensaje_de(e), padre);
    return false;
  }
  // With no shift open there is nothing to cut, and it returns false without a message, just as
  // when the user cancels.
  if (!turno) return false;
  // Held by pointer because the constructor may throw and has to run inside the try, while the
  // dialog must outlive that block to be executed below.
  std::unique_ptr<DialogoCerrarTurno> dialogo;
  try {
    dialogo = std::make_unique<DialogoCerrarTurno>(padre, db, *turno);
  } catch (const std::runtime_error& e) {
    showerror(QStringLiteral("No se pudo cerrar"), mensaje_de(e), padre);
    return false;
  }
  return ejecutar(*dialogo) == QDialog::Accepted;
}

}  // namespace bruvela
