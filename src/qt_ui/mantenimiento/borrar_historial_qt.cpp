/*
 * Opens a dialog that wipes the recorded activity of the business once the user has typed a
 * confirmation word. The constructor counts the history once into total_ and lays out the counts,
 * the stock option and the warnings. Typing in the field runs revisar_boton, which enables the
 * delete button only when the word, the count and the cash shift allow it. borrar then asks a last
 * time, writes a backup, deletes, sets borrado and closes. If the backup or the delete throws, the
 * dialog stays open and borrado stays false.
 */
#include "qt_ui/mantenimiento/borrar_historial_qt.h"

#include <QCheckBox>
#include <QDir>
#include <QFontDatabase>
#include <QFontInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <map>

#include "nucleo/database.h"
#include "nucleo/errores.h"
#include "nucleo/rutas.h"
#include "qt_ui/kit/dialogos_qt.h"
#include "qt_ui/kit/estilos_qt.h"
#include "qt_ui/kit/iconos_qt.h"
#include "qt_ui/kit/registro_dialogos_qt.h"

namespace bruvela {

namespace {

// Column widths in characters. The longest label, "Movimientos de inventario", has 25, so it fits
// in 26; a longer one added later would push its number out of the column.
constexpr int ANCHO_ETIQUETA = 26;
constexpr int ANCHO_NUMERO = 6;

// "%-26s %6s": la etiqueta rellenada por caracteres (no por bytes: "Renglones de devolución" lleva
// acento) y el valor alineado a la derecha.
QString renglon(const QString& etiqueta, const QString& valor) {
  return etiqueta.leftJustified(ANCHO_ETIQUETA) + QLatin1Char(' ') + valor.rightJustified(ANCHO_NUMERO);
}

// Consolas, o la que la sustituye; si ninguna es de ancho fijo, la de ancho fijo del sistema.
QString familia_fija() {
  // QFontInfo describes the font the system resolved, not the one requested, so a proportional
  // substitute is detected here. Without a fixed pitch, the padding added by renglon would not
  // line up.
  if (QFontInfo(QFont(QStringLiteral("Consolas"))).fixedPitch()) return QStringLiteral("Consolas");
  return QFontDatabase::systemFont(QFontDatabase::FixedFont).family();
}

// Hands back the box and, through the reference to a pointer, its layout. The constructor passes
// the same variable for its three boxes, so each box must be filled before the next call redirects
// it.
QGroupBox* grupo(const QString& titulo, QWidget* padre, QVBoxLayout*& diseno) {
  auto* g = new QGroupBox(titulo, padre);
  diseno = new QVBoxLayout(g);
  return g;
}

// Built during static initialisation. The dialog lives on the stack of the lambda, and borrado is
// read after ejecutar returns, so cancelling yields false.
const RegistroDeDialogo registro{QStringLiteral("borrar_historial"), [](const ContextoDialogo& ctx) {
                                   DialogoBorrarHistorial d(ctx.padre, ctx.db, ctx.empleado_getter);
                                   ejecutar(d);
                                   return d.borrado;
                                 }};

}  // namespace

// A local static is built on the first call, so it does not depend on the initialisation order of
// other files. The first string of each pair has to match the table name reported by
// contar_historial, or its line does not appear in the count.
const std::vector<std::pair<QString, QString>>& ETIQUETAS_HISTORIAL() {
  static const std::vector<std::pair<QString, QString>> e = {
      {QStringLiteral("ventas"), QStringLiteral("Ventas")},
      {QStringLiteral("venta_detalle"), QStringLiteral("Renglones de venta")},
      {QStringLiteral("abonos"), QStringLiteral("Abonos de órdenes")},
      {QStringLiteral("devoluciones"), QStringLiteral("Devoluciones")},
      {QStringLiteral("devolucion_detalle"), QStringLiteral("Renglones de devolución")},
      {QStringLiteral("cfdis"), QStringLiteral("Facturas (CFDI)")},
      {QStringLiteral("cobros_terminal"), QStringLiteral("Cobros con terminal")},
      {QStringLiteral("turnos_caja"), QStringLiteral("Turnos de caja")},
      {QStringLiteral("movimientos_caja"), QStringLiteral("Movimientos de caja")},
      {QStringLiteral("movimientos_inventario"), QStringLiteral("Movimientos de inventario")},
      {QStringLiteral("auditoria"), QStringLiteral("Registros de auditoría")},
  };
  return e;
}

// The database is kept by reference and must outlive the dialog. The widgets are created first and
// the signals connected afterwards, because revisar_boton uses both confirmacion_ and borrar_.
DialogoBorrarHistorial::DialogoBorrarHistorial(QWidget* padre, Database& db, ObtenerUsuario empleado_getter)
    : QDialog(padre), db_(db), empleado_getter_(std::move(empleado_getter)) {
  setWindowTitle(QStringLiteral("Empezar de cero"));
  poner_icono_ventana(this, QStringLiteral("🧨"));
  // Más ancho que lo mínimo: con los avisos a la vista cabe entero en una pantalla de 768 de alto.
  setMinimumWidth(760);

  auto* raiz = new QVBoxLayout(this);
  raiz->setContentsMargins(0, 0, 0, 0);
  raiz->setSpacing(0);
  QLabel* banda =
      crear_encabezado(QStringLiteral("🧨"), QStringLiteral("Borrar el historial y empezar de cero"), this);
  // La banda de peligro: lo que sigue no se deshace.
  banda->setStyleSheet(QStringLiteral("QLabel { background: %1; color: white; font-weight: bold; font-size: %2pt; "
                                      "padding: 18px 24px; }")
                           .arg(PELIGRO)
                           .arg(PT_MEDIANA));
  raiz->addWidget(banda);
  auto* cuerpo = new QVBoxLayout;
  cuerpo->setContentsMargins(24, 16, 24, 20);
  cuerpo->setSpacing(10);
  raiz->addLayout(cuerpo);

  auto* explicacion = new QLabel(
      QStringLiteral("Borra todo el movimiento del negocio y deja intactos los catálogos: productos, clientes, "
                     "proveedores, empleados, servicios, promociones, compras y la configuración."),
      this);
  explicacion->setWordWrap(true);
  cuerpo->addWidget(explicacion);

  // Lo que hay, leído una vez al abrir.
  QStringList renglones;
  total_ = 0;
  try {
    // Indexed by table so that the display order comes from ETIQUETAS_HISTORIAL and not from the
    // query. With ventas 3, abonos 2 and turnos_caja 0, two lines are shown and total_ is 5.
    std::map<QString, long long> por_tabla;
    for (const ConteoTabla& c : db_.contar_historial()) {
      por_tabla[c.tabla] = c.filas;
      total_ += c.filas;
    }
    // operator[] creates a zero for a table that was not counted, so absent tables and empty ones
    // are skipped alike.
    for (const auto& [tabla, etiqueta] : ETIQUETAS_HISTORIAL())
      if (const long long n = por_tabla[tabla]; n != 0) renglones << renglon(etiqueta, QString::number(n));
    if (renglones.isEmpty()) {
      renglones << QStringLiteral("No hay ningún movimiento registrado: el sistema ya está en cero.");
    } else {
      // An empty label and six dashes draw the sum rule right under the number column.
      renglones << renglon(QString(), QString(ANCHO_NUMERO, QChar(0x2014)))
                << renglon(QStringLiteral("TOTAL"), QString::number(total_));
    }
  } catch (const std::runtime_error& e) {
    // A total of zero keeps the delete button disabled, so nothing can be deleted when the count
    // could not be read. The assignment below also replaces any lines already gathered.
    total_ = 0;
    renglones = {QStringLiteral("No se pudo contar el historial:\n%1").arg(mensaje_de(e))};
  }

  QVBoxLayout* l = nullptr;
  auto* que = grupo(QStringLiteral("Lo que se va a borrar"), this, l);
  conteo_ = new QLabel(renglones.join(QLatin1Char('\n')), que);
  conteo_->setObjectName(QStringLiteral("conteo"));
  conteo_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  conteo_->setStyleSheet(QStringLiteral("QLabel { font-family: '%1'; font-size: %2pt; background: transparent; }")
                             .arg(familia_fija())
                             .arg(PT_BASE));
  l->addWidget(conteo_);
  l->addStretch(1);
  // El conteo y el inventario lado a lado: con todos los renglones y los avisos, el diálogo cabe
  // en una pantalla de 768 de alto.
  auto* lado = new QHBoxLayout;
  lado->addWidget(que, 1);
  cuerpo->addLayout(lado);

  auto* inventario = grupo(QStringLiteral("Inventario"), this, l);
  restaurar_ = new QCheckBox(QStringLiteral("Devolverle al stock lo que se vendió"), inventario);
  // This default returns the sold stock; the box is read when borrar runs, so the choice can
  // change until then.
  restaurar_->setChecked(true);
  l->addWidget(restaurar_);
  auto* ayuda = crear_etiqueta(QStringLiteral("Marcado, el inventario queda como si nunca se hubiera vendido nada. "
                                              "Desmárcalo si el stock de hoy ya refleja lo que de verdad tienes."),
                               "ayuda", inventario);
  ayuda->setWordWrap(true);
  l->addWidget(ayuda);
  l->addStretch(1);
  lado->addWidget(inventario, 1);

  QStringList avisos;
  // The warning text is fixed when the dialog opens, while revisar_boton asks about the shift
  // again each time it needs to.
  if (hay_turno_abierto()) avisos << QStringLiteral("· Hay un turno de caja abierto. Ciérralo antes de borrar.");
  try {
    // Solo las timbradas: un intento fallido no es un comprobante que el SAT tenga.
    if (const long long n = db_.contar_cfdis_timbrados(); n > 0)
      avisos << QStringLiteral(
                    "· Hay %1 factura(s) timbrada(s). Borrarlas aquí NO las cancela ante el SAT: el SAT "
                    "las sigue teniendo y tú te quedas sin tu copia de un comprobante que estás "
                    "obligado a conservar.")
                    .arg(n);
  } catch (const std::runtime_error& e) {
    // The failure is logged and the dialog goes on: this notice informs the user and takes no part
    // in enabling the button.
    anotar_falla(QStringLiteral("borrar historial"), e, QStringLiteral("Contar facturas timbradas"));
  }
  auto* antes = grupo(QStringLiteral("Antes de continuar"), this, l);
  avisos_ = crear_etiqueta(avisos.join(QLatin1Char('\n')), "aviso", antes);
  avisos_->setWordWrap(true);
  l->addWidget(avisos_);
  // The whole box is hidden when there is nothing to warn about, but the label still exists, so
  // avisos() returns a valid pointer either way.
  antes->setVisible(!avisos.isEmpty());
  cuerpo->addWidget(antes);

  cuerpo->addWidget(
      crear_etiqueta(QStringLiteral("Escribe %1 para confirmar:").arg(PALABRA_CONFIRMACION), "etiqueta", this));
  confirmacion_ = new QLineEdit(this);
  confirmacion_->setObjectName(QStringLiteral("confirmacion"));
  cuerpo->addWidget(confirmacion_);

  auto* fila = new QHBoxLayout;
  fila->addStretch(1);
  borrar_ = boton_mantenimiento(QStringLiteral("Borrar el historial"), PELIGRO, this);
  auto* cancelar = boton_mantenimiento(QStringLiteral("Cancelar"), FONDO_ALT, this, TEXTO_NEUTRO);
  fila->addWidget(borrar_);
  fila->addWidget(cancelar);
  cuerpo->addLayout(fila);
  // textChanged also fires when the text is set from code, so the button follows the field however
  // it is filled.
  connect(confirmacion_, &QLineEdit::textChanged, this, [this] { revisar_boton(); });
  connect(borrar_, &QPushButton::clicked, this, [this] { borrar(); });
  connect(cancelar, &QPushButton::clicked, this, &QDialog::reject);
  // Lo que sobre de alto queda abajo, no en la banda.
  raiz->addStretch(1);

  setStyleSheet(hoja_de(padre));
  // The field is still empty here, so this first call leaves the button disabled and gives it its
  // dimmed style.
  revisar_boton();
  // Lo primero que se hace aquí es escribir la palabra.
  confirmacion_->setFocus();
}

bool DialogoBorrarHistorial::hay_turno_abierto() {
  try {
    // Asked of the database on each call and not cached, so a shift opened or closed while the
    // dialog is up is noticed.
    return db_.turno_abierto().has_value();
  } catch (const std::runtime_error& e) {
    // Sin poder saberlo no se borra: se cuenta como abierto.
    anotar_falla(QStringLiteral("borrar historial"), e, QStringLiteral("Saber si hay turno abierto"));
    return true;
  }
}

void DialogoBorrarHistorial::revisar_boton() {
  // " borrar " passes, since spaces and case are evened out first. The shift is checked last: the
  // && skips that query until the word matches and there is something to delete.
  const bool vivo =
      confirmacion_->text().trimmed().toUpper() == PALABRA_CONFIRMACION && total_ > 0 && !hay_turno_abierto();
  borrar_->setEnabled(vivo);
  borrar_->setStyleSheet(vivo ? estilo_boton(PELIGRO) : estilo_boton(FONDO_ALT, TEXTO_MUY_TENUE));
}

// Relies on the button being enabled for the word and shift conditions; what it adds is the last
// question, the backup and the delete, in that order.
void DialogoBorrarHistorial::borrar() {
  if (!askyesno(QStringLiteral("Última confirmación"),
                QStringLiteral("Se van a borrar %1 registro(s) de movimiento.\n\nEsto no se puede deshacer. "
                               "¿Continuar?")
                    .arg(total_),
                this))
    return;
  // Declared outside the try because the closing message shows this path.
  QString respaldo;
  try {
    const QString carpeta = rutas::RESPALDOS_DIR();
    // mkpath creates missing parent folders too and succeeds when the folder already exists.
    if (!QDir().mkpath(carpeta))
      throw ErrorValidacion(QStringLiteral("No se pudo crear la carpeta «%1».").arg(QDir::toNativeSeparators(carpeta)));
    // Su nombre no empieza como los automáticos: la rotación de respaldos nunca lo borra.
    respaldo = QDir(carpeta).filePath(
        QStringLiteral("antes_de_borrar_historial_%1.db").arg(db_.ahora().toString(QStringLiteral("yyyyMMdd_HHmmss"))));
    // The copy has to finish before the delete below. If it throws, the handler returns and
    // borrar_historial is not reached.
    copiar_aparte(this, db_, respaldo);
  } catch (const std::runtime_error& e) {
    showerror(QStringLiteral("No se pudo respaldar"),
              QStringLiteral("No se pudo guardar el respaldo previo, así que no se borró nada:\n%1").arg(mensaje_de(e)),
              this);
    return;
  }
  try {
    db_.borrar_historial(restaurar_->isChecked(), usuario_de(empleado_getter_));
  } catch (const std::runtime_error& e) {
    showerror(QStringLiteral("No se pudo borrar"), mensaje_de(e), this);
    // The shift may have changed since the last keystroke, so the button is decided again before
    // the user can retry. The backup already written stays in its folder.
    revisar_boton();
    return;
  }
  // Set before the message and accept(), so whoever ran the dialog finds it true once ejecutar
  // returns.
  borrado = true;
  showinfo(QStringLiteral("Historial borrado"),
           QStringLiteral("El sistema quedó en cero.\n\nSe guardó un respaldo previo en:\n%1")
               .arg(QDir::toNativeSeparators(respaldo)),
           this);
  accept();
}

}  // namespace bruvela
