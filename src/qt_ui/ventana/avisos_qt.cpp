/*
 * Builds four modal dialogs: alerts, notes, today's promotions, and the choice offered when a cash
 * shift is still open. Their constructors share one path: armar lays out the header and returns
 * the body layout, the constructor fills that body, and hoja_de(padre) is applied at the end. The
 * first three read the database once while being built, so what they show is a snapshot; a
 * std::runtime_error in that read is reported through anotar_falla and the dialog still opens with
 * fallback content. Alerts and promotions show their data as tarjeta_aviso cards. Notes and the
 * shift dialog leave their outcome in guardado and eleccion, which are set before the dialog
 * closes so the caller can read them afterwards.
 */
#include "qt_ui/ventana/avisos_qt.h"

#include <cmath>

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "nucleo/database.h"
#include "nucleo/errores.h"
#include "qt_ui/kit/dialogos_qt.h"
#include "qt_ui/kit/estilos_qt.h"
#include "qt_ui/kit/iconos_qt.h"

namespace bruvela {

namespace {

// Forces PlainText because QLabel by default guesses the format: a product name or note containing
// something like <b> would otherwise be rendered as markup instead of shown as typed.
QLabel* texto_llano(const QString& t) {
  auto* l = new QLabel(t);
  l->setTextFormat(Qt::PlainText);
  l->setWordWrap(true);
  return l;
}

// Lowercases everything after the first letter ("LUNES Y MARTES" becomes "Lunes y martes"), so it
// suits the list of days but not text that carries names.
QString mayuscula_inicial(const QString& t) {
  if (t.isEmpty()) return t;
  return t.left(1).toUpper() + t.mid(1).toLower();
}

// Leaves the rest of the text untouched, unlike mayuscula_inicial: the scope of a promotion can
// include a category name whose own capitals must survive.
QString primera_mayuscula(const QString& t) {
  if (t.isEmpty()) return t;
  return t.left(1).toUpper() + t.mid(1);
}

// Dialogo con encabezado, margen de cuerpo y hoja del padre.
QVBoxLayout* armar(QDialog& d, QWidget* padre, const QString& emoji, const QString& titulo, int ancho) {
  d.setWindowTitle(titulo);
  d.setModal(true);
  poner_icono_ventana(&d, emoji);
  d.setMinimumWidth(ancho);
  auto* raiz = new QVBoxLayout(&d);
  // The outer layout has no margins so the header reaches the edges of the dialog; the padding
  // belongs to the inner body layout.
  raiz->setContentsMargins(0, 0, 0, 0);
  raiz->setSpacing(0);
  raiz->addWidget(crear_encabezado(emoji, titulo));
  auto* cuerpo = new QVBoxLayout;
  cuerpo->setContentsMargins(24, 20, 24, 24);
  raiz->addLayout(cuerpo);
  (void)padre;
  // The body already belongs to the dialog's root layout, so callers only add to it and never
  // delete it. The style sheet is left to each constructor.
  return cuerpo;
}

// El botón "Cerrar" alineado a la derecha de los avisos que solo informan.
void cerrar_con_boton(QDialog& d, QVBoxLayout* cuerpo) {
  auto* fila = new QHBoxLayout;
  fila->addStretch();
  auto* cerrar = crear_boton(QStringLiteral("Cerrar"), FONDO_ALT, TEXTO_NEUTRO);
  QObject::connect(cerrar, &QPushButton::clicked, &d, &QDialog::accept);
  fila->addWidget(cerrar);
  cuerpo->addLayout(fila);
}

}  // namespace

// The colour follows the count unless pendiente overrides it: a count of 3 alone gives a red card
// and 0 a green one, while 15 with pendiente set to false stays green. The override exists for
// cards whose number is not something left to attend to.
QWidget* tarjeta_aviso(const QString& icono, const QString& titulo, int cuenta, const QString& detalle,
                       std::optional<bool> pendiente) {
  bool p = pendiente.value_or(cuenta > 0);
  QString color = p ? PELIGRO : EXITO;
  QString fondo = p ? ROJO_SUAVE : VERDE_SUAVE;
  auto* marco = new QFrame;
  // The style rule selects by this name. QLabel derives from QFrame, so a plain QFrame rule would
  // also draw the border and background around the two labels inside.
  marco->setObjectName(QStringLiteral("tarjeta_aviso"));
  marco->setStyleSheet(
      QStringLiteral("QFrame#tarjeta_aviso { background: %1; border: 1px solid %2; border-radius: 8px; }")
          .arg(fondo, color));
  auto* l = new QVBoxLayout(marco);
  l->setContentsMargins(16, 12, 16, 12);
  auto* t = texto_llano(QStringLiteral("%1  %2 (%3)").arg(icono, titulo).arg(cuenta));
  t->setObjectName(QStringLiteral("titulo_tarjeta"));
  t->setStyleSheet(QStringLiteral("color: %1; font-weight: bold; background: transparent; border: none;").arg(color));
  auto* d = texto_llano(detalle);
  d->setObjectName(QStringLiteral("detalle_tarjeta"));
  d->setStyleSheet(QStringLiteral("color: #444444; background: transparent; border: none;"));
  l->addWidget(t);
  l->addWidget(d);
  return marco;
}

// ----- Alertas -----

DialogoAlertas::DialogoAlertas(QWidget* padre, Database& db, HorasEnEspera en_espera) : QDialog(padre) {
  auto* cuerpo = armar(*this, padre, QStringLiteral("🔔"), QStringLiteral("Alertas"), 520);
  int bajos = 0;
  try {
    bajos = static_cast<int>(db.productos_stock_bajo().size());
  } catch (const std::runtime_error& e) {
    // The count stays at 0 after a failed read, so the sales on hold below can still be consulted.
    anotar_falla(QStringLiteral("avisos"), e, QStringLiteral("No se pudo contar el stock bajo"));
    bajos = 0;
  }
  cuerpo->addWidget(tarjeta_aviso(
      QStringLiteral("📉"), QStringLiteral("Stock bajo"), bajos,
      bajos > 0 ? QStringLiteral(
                      "Hay %1 producto(s) con stock bajo. Revisa el Inventario para verlos: salen primero y en rojo.")
                      .arg(bajos)
                : QStringLiteral("Sin productos con stock bajo.")));
  cuerpo->addSpacing(12);
  // The callback is optional; without one the list is empty and the card says there are no sales
  // on hold.
  std::vector<std::optional<QDateTime>> horas = en_espera ? en_espera() : std::vector<std::optional<QDateTime>>{};
  QStringList lineas;
  // A sale without a time still gets its own line, so the lines match the count: one held at 14:05
  // and one with no time give (2), "14:05" and "sin hora".
  for (const auto& h : horas)
    lineas << (h ? QStringLiteral("•  ") + h->toString(QStringLiteral("HH:mm")) : QStringLiteral("•  sin hora"));
  cuerpo->addWidget(tarjeta_aviso(QStringLiteral("⏸"), QStringLiteral("Ventas en espera"),
                                  static_cast<int>(horas.size()),
                                  horas.empty() ? QStringLiteral("Sin ventas en espera.") : lineas.join('\n')));
  cuerpo->addSpacing(16);
  cerrar_con_boton(*this, cuerpo);
  setStyleSheet(hoja_de(padre));
}

// ----- Notas -----

DialogoNotas::DialogoNotas(QWidget* padre, Database& db) : QDialog(padre), db_(db) {
  auto* cuerpo = armar(*this, padre, QStringLiteral("📝"), QStringLiteral("Notas"), 560);
  auto* ayuda = texto_llano(QStringLiteral(
      "Para recordatorios, pendientes o indicaciones para el resto del personal — por ejemplo «Surtir el "
      "pedido del proveedor el viernes» o «No aceptar cheques esta semana»."));
  ayuda->setObjectName(QStringLiteral("ayuda"));
  cuerpo->addWidget(ayuda);
  cuerpo->addSpacing(12);
  QStringList guardadas;
  try {
    guardadas = db.get_notas_personalizadas();
  } catch (const std::runtime_error& e) {
    anotar_falla(QStringLiteral("avisos"), e, QStringLiteral("No se pudieron leer las notas"));
    guardadas = QStringList{QString(), QString(), QString()};
  }
  while (guardadas.size() < CUANTAS_NOTAS) guardadas << QString();
  auto* rejilla = new QGridLayout;
  // The list was padded with empty strings up to CUANTAS_NOTAS just above, so guardadas[i] is in
  // range even if fewer notes were stored.
  for (int i = 0; i < CUANTAS_NOTAS; ++i) {
    auto* etiqueta = new QLabel(QStringLiteral("Nota %1").arg(i + 1));
    etiqueta->setObjectName(QStringLiteral("etiqueta"));
    auto* campo = new QLineEdit(guardadas[i]);
    campo->setObjectName(QStringLiteral("nota_%1").arg(i + 1));
    rejilla->addWidget(etiqueta, i, 0);
    rejilla->addWidget(campo, i, 1);
    // Insertion order is the note number; notas() depends on it to return the texts by position.
    campos_.push_back(campo);
  }
  rejilla->setColumnStretch(1, 1);
  cuerpo->addLayout(rejilla);
  auto* pista = texto_llano(QStringLiteral("Deja una en blanco para borrarla."));
  pista->setObjectName(QStringLiteral("ayuda"));
  cuerpo->addWidget(pista);
  cuerpo->addSpacing(16);
  auto* fila = new QHBoxLayout;
  fila->setSpacing(8);
  fila->addStretch();
  auto* guardar_b = crear_boton(QStringLiteral("Guardar"), EXITO);
  auto* cancelar = crear_boton(QStringLiteral("Cancelar"), FONDO_ALT, TEXTO_NEUTRO);
  connect(guardar_b, &QPushButton::clicked, this, &DialogoNotas::guardar);
  connect(cancelar, &QPushButton::clicked, this, &QDialog::reject);
  fila->addWidget(guardar_b);
  fila->addWidget(cancelar);
  cuerpo->addLayout(fila);
  setStyleSheet(hoja_de(padre));
  campos_.front()->setFocus();
}

// Blank fields are kept as empty strings rather than skipped, so each note keeps its position:
// "a", spaces and "b" give "a", "" and "b". That empty string is how a note is erased.
QStringList DialogoNotas::notas() const {
  QStringList n;
  for (auto* c : campos_) n << c->text().trimmed();
  return n;
}

// If saving fails, the dialog stays open with the typed text and guardado is not touched, so the
// user can retry or cancel. Only a successful save sets the flag and closes.
void DialogoNotas::guardar() {
  try {
    db_.set_notas_personalizadas(notas());
  } catch (const std::runtime_error& e) {
    showerror(QStringLiteral("No se pudo guardar"), mensaje_de(e), this);
    return;
  }
  guardado = true;
  accept();
}

// ----- Promociones -----

TarjetaPromocion tarjeta_de_promocion(const Fila& p) {
  // These three readers tolerate columns absent from the row, giving an empty text, nullopt or
  // 0.0, so a row need not carry the fields of other promotion types.
  auto texto = [&](const char* c) {
    return p.contiene(QString::fromLatin1(c)) ? p.texto(QString::fromLatin1(c)) : QString();
  };
  auto opt = [&](const char* c) -> std::optional<QString> {
    if (!p.contiene(QString::fromLatin1(c))) return std::nullopt;
    return p.texto_opt(QString::fromLatin1(c));
  };
  auto real = [&](const char* c) { return p.contiene(QString::fromLatin1(c)) ? p.real(QString::fromLatin1(c)) : 0.0; };
  QString tipo = texto("tipo");
  QString dias = mayuscula_inicial(Database::texto_de_dias(opt("dias_semana")));
  QString producto = texto("nombre_producto");
  TarjetaPromocion t;
  if (tipo == QLatin1String("PORCENTAJE_DIA")) {
    double pct = real("porcentaje");
    // The card's count carries the percentage here, cut toward zero because the field is an
    // integer: 12.9 would show as (12).
    t = {QStringLiteral("📅"), QStringLiteral("Descuento del día"), static_cast<int>(std::trunc(pct)),
         QStringLiteral("%1 — %2% en %3")
             .arg(dias, formato_fijo(pct, 0),
                  Database::texto_alcance_promocion_dia(texto("alcance"), opt("alcance_categoria"),
                                                        opt("nombre_producto")))};
  } else if (tipo == QLatin1String("PORCENTAJE_PRODUCTO")) {
    double pct = real("porcentaje");
    t = {QStringLiteral("💲"), producto, static_cast<int>(std::trunc(pct)),
         QStringLiteral("%1% de descuento").arg(formato_fijo(pct, 0))};
  } else if (tipo == QLatin1String("PRECIO_ESPECIAL")) {
    t = {QStringLiteral("🏷"), producto, 0,
         QStringLiteral("Precio especial: ") + formato_moneda(real("precio_especial"))};
  } else {
    // Last branch: any type not matched above lands here, and whatever is not 2X1 is labelled 3x2.
    // With a product, its name is the title and the days are omitted; without one, the title is
    // the scope and the detail puts the days before the label.
    QString cual = tipo == QLatin1String("2X1") ? QStringLiteral("2x1") : QStringLiteral("3x2");
    if (!producto.isEmpty())
      t = {QStringLiteral("🎁"), producto, 0, cual};
    else
      t = {QStringLiteral("🎁"),
           primera_mayuscula(Database::texto_alcance_promocion_dia(texto("alcance"), opt("alcance_categoria"))), 0,
           QStringLiteral("%1 — %2").arg(dias, cual)};
  }
  return t;
}

DialogoPromociones::DialogoPromociones(QWidget* padre, Database& db) : QDialog(padre) {
  auto* cuerpo = armar(*this, padre, QStringLiteral("🏷"), QStringLiteral("Promociones activas"), 560);
  std::vector<Fila> hoy;
  try {
    hoy = db.promociones_activas_hoy();
  } catch (const std::runtime_error& e) {
    anotar_falla(QStringLiteral("avisos"), e, QStringLiteral("No se pudieron leer las promociones"));
    hoy.clear();
  }
  auto* cuantas = new QLabel(QStringLiteral("Vigentes hoy (%1)").arg(hoy.size()));
  cuantas->setObjectName(QStringLiteral("etiqueta"));
  cuerpo->addWidget(cuantas);
  cuerpo->addSpacing(8);
  if (hoy.empty()) {
    cuerpo->addWidget(tarjeta_aviso(QStringLiteral("🕊"), QStringLiteral("Sin promociones"), 0,
                                    QStringLiteral("No hay promociones activas hoy."), false));
  }
  for (const Fila& p : hoy) {
    TarjetaPromocion t = tarjeta_de_promocion(p);
    // The false is needed because the count may be a percentage: a 15% discount would otherwise be
    // painted red as if 15 things were pending.
    cuerpo->addWidget(tarjeta_aviso(t.icono, t.titulo, t.cuenta, t.detalle, false));
    cuerpo->addSpacing(6);
  }
  cuerpo->addSpacing(10);
  cerrar_con_boton(*this, cuerpo);
  setStyleSheet(hoja_de(padre));
}

// ----- Turno abierto al cambiar de usuario -----

const std::vector<DialogoTurnoAbierto::Opcion>& DialogoTurnoAbierto::OPCIONES() {
  // Built on the first call and kept for the whole run, so returning a reference is valid. The
  // order here is the order of the buttons, and the entry with nullopt is the one that cancels.
  static const std::vector<Opcion> o = {
      {QStringLiteral("Cambiar y hacer corte de caja"), QStringLiteral("corte"), QStringLiteral("#2e7d32"),
       QStringLiteral("white")},
      {QStringLiteral("Solo hacer corte de caja"), QStringLiteral("solo_corte"), QStringLiteral("#1565c0"),
       QStringLiteral("white")},
      {QStringLiteral("Solo cambiar de usuario"), QStringLiteral("cambiar"), QStringLiteral("#e3f2fd"),
       QStringLiteral("#0d47a1")},
      {QStringLiteral("Cancelar"), std::nullopt, QStringLiteral("#eeeeee"), QStringLiteral("#333333")},
  };
  return o;
}

DialogoTurnoAbierto::DialogoTurnoAbierto(QWidget* padre) : QDialog(padre) {
  auto* cuerpo = armar(*this, padre, QStringLiteral("💰"), QStringLiteral("Turno de caja abierto"), 480);
  cuerpo->addWidget(texto_llano(QStringLiteral("Hay un turno de caja abierto. ¿Qué quieres hacer?")));
  cuerpo->addSpacing(14);
  auto* rejilla = new QGridLayout;
  rejilla->setSpacing(8);  // el cuerpo no separa: sin esto los cuatro botones se tocan
  rejilla->setColumnStretch(0, 1);
  rejilla->setColumnStretch(1, 1);
  int i = 0;
  for (const Opcion& o : OPCIONES()) {
    auto* b = crear_boton(o.texto, o.fondo, o.color);
    connect(b, &QPushButton::clicked, this, [this, o] {
      // Stored before closing, so the caller finds the answer once the dialog returns.
      eleccion = o.respuesta;
      if (o.respuesta)
        accept();
      else
        QDialog::reject();
    });
    // Fills two columns row by row: the third option, i = 2, goes to row 1, column 0.
    rejilla->addWidget(b, i / 2, i % 2);
    ++i;
  }
  cuerpo->addLayout(rejilla);
  setStyleSheet(hoja_de(padre));
}

// Escape and the window's close button also end up here, so dismissing the dialog leaves eleccion
// empty, exactly like pressing Cancelar.
void DialogoTurnoAbierto::reject() {
  eleccion.reset();
  QDialog::reject();
}

}  // namespace bruvela
