/*
 * Builds the dialog that turns a finished sale into a tax invoice. The constructor reads the sale
 * and its invoice rows once and shows either a read-only notice, when a stamped row exists, or the
 * form. From the form, timbrar() validates the input, looks in the PAC for earlier unfinished
 * attempts, stamps if none turned up, downloads XML and PDF, writes the row and offers the PDF for
 * saving. The rows in the database carry the state between openings: an uncertain row makes the
 * next attempt search first, and a stamped row removes the form. Network calls block the interface
 * thread, so the button's enabled state doubles as the guard against a second run.
 */
#include "qt_ui/facturas/generar_factura_qt.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QDir>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSaveFile>
#include <QVBoxLayout>

#include "nucleo/catalogos_sat.h"
#include "nucleo/claves_config.h"
#include "nucleo/database.h"
#include "nucleo/errores.h"
#include "nucleo/numeros.h"
#include "nucleo/rutas.h"
#include "nucleo/seguridad.h"
#include "qt_ui/cobros/cobrador_qt.h"
#include "qt_ui/kit/dialogos_qt.h"
#include "qt_ui/kit/estilos_qt.h"

namespace bruvela {

namespace {

// Stands in wherever a UUID is shown or logged but none was found; it is never written to the
// invoice row.
const QString NO_DISPONIBLE = QStringLiteral("(no disponible)");
const FormaBoton FORMA{.alto = 36, .sin_omision = true};

// Text of only spaces counts as absent, and what is returned from t is trimmed: " 616 " gives
// "616", "  " gives si_no. The fallback itself is returned untouched.
QString no_vacio(const std::optional<QString>& t, const QString& si_no) {
  return t && !t->trimmed().isEmpty() ? t->trimmed() : si_no;
}

// A column the row lacks, a null and an empty string all come out as nullopt, so callers need a
// single fallback. Text of only spaces still passes; no_vacio deals with that.
std::optional<QString> texto_de(const Fila& f, const char* columna) {
  const QString c = QString::fromLatin1(columna);
  if (!f.contiene(c)) return std::nullopt;
  auto t = f.texto_opt(c);
  if (t && t->isEmpty()) return std::nullopt;
  return t;
}

// Un valor JSON del PAC como texto; nada si falta o es null.
std::optional<QString> texto_json(const Json& o, const char* miembro) {
  if (!o.is_object()) return std::nullopt;
  auto it = o.find(miembro);
  if (it == o.end() || it->is_null()) return std::nullopt;
  if (it->is_string()) return QString::fromStdString(it->get<std::string>());
  if (it->is_object() || it->is_array()) return std::nullopt;
  // Numbers and booleans end up here, so a folio sent as 123 or as "123" gives the same text.
  // Objects and arrays were turned away above because they have no sensible one-line form.
  return QString::fromStdString(escribir_json(*it));
}

// Follows Complement, TaxStamp, Uuid and checks the type at each step, so a reply with another
// shape gives nullopt instead of an exception. That matters because it runs once the invoice
// already exists.
std::optional<QString> uuid_del_timbre(const Json& respuesta) {
  if (!respuesta.is_object()) return std::nullopt;
  auto c = respuesta.find("Complement");
  if (c == respuesta.end() || !c->is_object()) return std::nullopt;
  auto t = c->find("TaxStamp");
  if (t == c->end() || !t->is_object()) return std::nullopt;
  return texto_json(*t, "Uuid");
}

// Each entry shows the readable text and carries the bare key as its data; timbrar() reads the key
// back with currentData(). It appends without clearing, so call it once per box.
void llenar(QComboBox* caja, const std::vector<ClaveSat>& tabla, const QString& elegida) {
  for (const ClaveSat& c : tabla) caja->addItem(texto_clave_sat(c), c.clave);
  const int i = caja->findData(elegida);
  // findData gives -1 for a key that is not in the table, for example an outdated one stored with
  // the client; the first entry is then chosen, so the box isn't left without a selection.
  caja->setCurrentIndex(i < 0 ? 0 : i);
  // Los nombres del SAT llegan a casi cien letras: la caja muestra los comunes enteros, la lista
  // abierta y la ayuda, todos.
  caja->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  caja->setMinimumContentsLength(40);
  // The popup is sized on its own, to its widest row plus 24 pixels, because the closed box is
  // kept narrower than the longest names. The rows must already be loaded for the hint to count
  // them.
  caja->view()->setMinimumWidth(caja->view()->sizeHintForColumn(0) + 24);
  caja->setToolTip(caja->currentText());
  // The box is also the context object of the connection, so the lambda that captures its pointer
  // is dropped when the box is destroyed.
  QObject::connect(caja, &QComboBox::currentTextChanged, caja, [caja](const QString& t) { caja->setToolTip(t); });
}

}  // namespace

// The six digits are a minimum width, not a limit: sale 1234567 gives factura_venta_1234567.pdf.
// Only the path is composed here; timbrar() creates the folder before offering it.
QString DialogoGenerarFactura::ruta_sugerida(std::int64_t venta_id) {
  return QDir(rutas::FACTURAS_DIR())
      .filePath(QStringLiteral("factura_venta_%1.pdf").arg(venta_id, 6, 10, QLatin1Char('0')));
}

DialogoGenerarFactura::DialogoGenerarFactura(QWidget* padre, Database& db, std::int64_t venta_id,
                                             ObtenerEmpleado empleado_getter)
    : QDialog(padre), db_(db), venta_id_(venta_id), empleado_getter_(std::move(empleado_getter)) {
  setMinimumWidth(460);
  // This copy of the sale serves the whole life of the dialog: both the form and timbrar() take
  // the total from it, so it has to be loaded before either layout is built.
  venta_ = db_.obtener_venta(venta_id_);
  std::optional<Fila> timbrada;
  for (const Fila& f : db_.cfdis_por_venta(venta_id_)) {  // la más nueva primero
    // Only this state closes the way to the form. A sale with just failed or uncertain rows still
    // gets it, and the uncertain ones are handled there.
    if (f.texto("estado") == QLatin1String("timbrada")) {
      timbrada = f;
      break;
    }
  }
  if (timbrada)
    armar_timbrada(*timbrada);
  else
    armar_formulario();
}

void DialogoGenerarFactura::armar_timbrada(const Fila& cfdi) {
  // In this mode the form widgets and boton_timbrar stay null; the flag makes timbrar() return
  // before it touches them.
  ya_timbrada = true;
  QVBoxLayout* cuerpo =
      armar_encabezado(this, QStringLiteral("🧾"),
                       QStringLiteral("Generar factura — venta #%1").arg(venta_id_, 6, 10, QLatin1Char('0')));
  auto* aviso = new QLabel(QStringLiteral("⚠ Esta venta ya tiene una factura timbrada."), this);
  aviso->setStyleSheet(QStringLiteral("color: %1; font-weight: 600;").arg(PELIGRO));
  aviso->setWordWrap(true);
  cuerpo->addWidget(aviso);

  // The three values go in through a single arg() call, which replaces all the markers in one
  // pass, so a "%1" inside a stored value is left as text.
  etiqueta_datos = new QLabel(
      QStringLiteral("UUID: %1\nFolio: %2\nFecha: %3")
          .arg(no_vacio(texto_de(cfdi, "uuid"), NO_DISPONIBLE), no_vacio(texto_de(cfdi, "folio"), QStringLiteral("-")),
               texto_de(cfdi, "fecha").value_or(QString())),
      this);
  etiqueta_datos->setTextFormat(Qt::PlainText);
  // Selectable so that the UUID can be copied by mouse or keyboard.
  etiqueta_datos->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
  cuerpo->addWidget(etiqueta_datos);

  auto* explicacion =
      new QLabel(QStringLiteral("Volver a generarla crearía una segunda factura fiscal real para la misma venta. Si "
                                "necesitas cancelarla o corregirla, hazlo directamente en tu cuenta de Facturama."),
                 this);
  explicacion->setWordWrap(true);
  cuerpo->addWidget(explicacion);

  auto* fila = new QHBoxLayout();
  fila->setContentsMargins(0, 12, 0, 0);
  fila->addStretch(1);
  boton_cerrar = crear_boton(QStringLiteral("Cerrar"), FONDO_ALT, TEXTO_NEUTRO, this, FORMA);
  connect(boton_cerrar, &QPushButton::clicked, this, &QDialog::reject);
  fila->addWidget(boton_cerrar);
  cuerpo->addLayout(fila);
}

// Fields start from the client of the sale, and each one the client lacks falls back on its own: a
// client with an RFC but no name keeps the RFC and gets the general-public name. The postal code
// has no fallback, so timbrar() refuses until someone types it.
void DialogoGenerarFactura::armar_formulario() {
  QVBoxLayout* cuerpo =
      armar_encabezado(this, QStringLiteral("🧾"),
                       QStringLiteral("Generar factura — venta #%1").arg(venta_id_, 6, 10, QLatin1Char('0')));
  // A sale that was not found still opens the form, with a total of 0; timbrar() checks existence
  // again and stops there.
  const double total = venta_.existe() ? venta_.venta.real("total") : 0.0;
  etiqueta_total = crear_etiqueta(QStringLiteral("Total de la venta: %1").arg(formato_moneda(total)), "etiqueta", this);
  cuerpo->addWidget(etiqueta_total);

  std::optional<Fila> cliente;
  if (venta_.existe() && venta_.venta.contiene(QStringLiteral("cliente_id"))) {
    if (auto id = venta_.venta.entero_opt(QStringLiteral("cliente_id"))) cliente = db_.obtener_cliente(*id);
  }
  const auto del_cliente = [&](const char* campo) {
    return cliente ? texto_de(*cliente, campo) : std::optional<QString>();
  };

  auto* rejilla = new QGridLayout();
  rejilla->setHorizontalSpacing(12);
  rejilla->setColumnStretch(1, 1);
  const auto fila = [&](const QString& texto, QWidget* campo) {
    // rowCount() rises with every row added, so the order of the calls below is the order on
    // screen. An empty grid already reports one row, which leaves row 0 unused and harmlessly
    // empty.
    const int n = rejilla->rowCount();
    rejilla->addWidget(crear_etiqueta(texto, "etiqueta", this), n, 0);
    rejilla->addWidget(campo, n, 1);
  };
  campo_rfc = new QLineEdit(no_vacio(del_cliente("rfc"), cfdi::RFC_PUBLICO_GENERAL), this);
  campo_nombre = new QLineEdit(no_vacio(del_cliente("nombre"), cfdi::NOMBRE_PUBLICO_GENERAL), this);
  caja_regimen = new QComboBox(this);
  llenar(caja_regimen, REGIMENES_FISCALES(), no_vacio(del_cliente("regimen_fiscal"), QStringLiteral("616")));
  caja_uso = new QComboBox(this);
  llenar(caja_uso, USOS_CFDI(), no_vacio(del_cliente("uso_cfdi"), QStringLiteral("S01")));
  campo_cp = new QLineEdit(no_vacio(del_cliente("codigo_postal_fiscal"), QString()), this);
  fila(QStringLiteral("RFC del receptor *"), campo_rfc);
  fila(QStringLiteral("Nombre o razón social *"), campo_nombre);
  fila(QStringLiteral("Régimen fiscal *"), caja_regimen);
  fila(QStringLiteral("Uso de CFDI *"), caja_uso);
  fila(QStringLiteral("Código postal fiscal *"), campo_cp);

  // La forma de pago sale del método de la venta; crédito o débito no lo sabe el programa, así que el
  // dueño la puede cambiar. Una orden que todavía debe va en parcialidades, con la forma por definir.
  if (venta_.existe()) pago_ = cfdi::pago_de_venta(venta_.venta);
  // With this method the payment form isn't a choice: the box is locked here, and timbrar() sends
  // FORMA_POR_DEFINIR without reading it.
  const bool diferido = pago_.metodo == cfdi::METODO_PPD;
  caja_forma_pago = new QComboBox(this);
  llenar(caja_forma_pago, cfdi::FORMAS_PAGO(), pago_.forma);
  caja_forma_pago->setEnabled(!diferido);
  fila(QStringLiteral("Forma de pago *"), caja_forma_pago);
  // Used only for the explanatory text; a missing or null balance is shown as 0 and has no part in
  // choosing the method.
  const double saldo = venta_.existe() ? venta_.venta.real_opt(QStringLiteral("saldo_pendiente")).value_or(0) : 0;
  etiqueta_metodo_pago = crear_etiqueta(
      diferido ? QStringLiteral("Método de pago: PPD - Pago en parcialidades o diferido (la orden todavía debe %1; la "
                                "forma queda por definir hasta que se pague)")
                     .arg(formato_moneda(saldo))
               : QStringLiteral("Método de pago: PUE - Pago en una sola exhibición"),
      "ayuda", this);
  etiqueta_metodo_pago->setWordWrap(true);
  rejilla->addWidget(etiqueta_metodo_pago, rejilla->rowCount(), 1);
  cuerpo->addLayout(rejilla);

  etiqueta_incierta = crear_etiqueta(QString(), "aviso", this);
  etiqueta_incierta->setWordWrap(true);
  etiqueta_incierta->setTextFormat(Qt::PlainText);
  etiqueta_incierta->setStyleSheet(QStringLiteral("color: %1; font-weight: 600;").arg(PELIGRO));
  cuerpo->addWidget(etiqueta_incierta);
  // Must come after etiqueta_incierta is created, since the method does nothing while that pointer
  // is null.
  mostrar_aviso_incierta();

  etiqueta_estado = crear_etiqueta(QString(), "ayuda", this);
  etiqueta_estado->setWordWrap(true);
  etiqueta_estado->setTextFormat(Qt::PlainText);
  cuerpo->addWidget(etiqueta_estado);

  auto* botones = new QHBoxLayout();
  botones->setContentsMargins(0, 8, 0, 0);
  botones->addStretch(1);
  boton_timbrar = crear_boton(TEXTO_TIMBRAR, EXITO, QStringLiteral("white"), this, FORMA);
  boton_cancelar = crear_boton(QStringLiteral("Cancelar"), FONDO_ALT, TEXTO_NEUTRO, this, FORMA);
  connect(boton_timbrar, &QPushButton::clicked, this, [this] { timbrar(); });
  connect(boton_cancelar, &QPushButton::clicked, this, &QDialog::reject);
  botones->addWidget(boton_timbrar);
  botones->addWidget(boton_cancelar);
  cuerpo->addLayout(botones);
}

// Queries the database on each call instead of keeping a list, so a row that anotar_error has just
// written is seen at once. The order is the one cfdis_por_venta returns.
std::vector<Fila> DialogoGenerarFactura::intentos_inciertos() {
  std::vector<Fila> r;
  for (const Fila& f : db_.cfdis_por_venta(venta_id_))
    if (f.texto("estado") == ESTADO_CFDI_INCIERTA) r.push_back(f);
  return r;
}

void DialogoGenerarFactura::mostrar_aviso_incierta() {
  if (!etiqueta_incierta) return;
  std::vector<Fila> inciertos;
  try {
    inciertos = intentos_inciertos();
  } catch (const std::runtime_error& e) {
    anotar_falla(QStringLiteral("facturación"), e, QStringLiteral("No se leyeron los intentos de timbrar"));
  }
  etiqueta_incierta->setVisible(!inciertos.empty());
  if (!inciertos.empty())
    etiqueta_incierta->setText(
        QStringLiteral(
            "⚠ Un intento anterior de timbrar esta venta no terminó (%1): la factura puede existir ya en el PAC. Antes "
            "de timbrar se busca allá y, si está, se toma esa.")
            .arg(inciertos.front().texto("fecha")));
}

// Disabling the button also blocks re-entry, because timbrar() returns when it finds it disabled.
// Every path that leaves the form usable must later call restaurar_boton().
void DialogoGenerarFactura::ocupar(const QString& texto_boton, const QString& estado) {
  boton_timbrar->setEnabled(false);
  boton_timbrar->setText(texto_boton);
  etiqueta_estado->setText(estado);
  // The caller goes straight into a blocking network call, so the event loop would not get to
  // paint the new texts in time; repaint() draws them immediately.
  boton_timbrar->repaint();
  etiqueta_estado->repaint();
}

// The state passed in decides what the next attempt does: a row marked ESTADO_CFDI_INCIERTA makes
// timbrar() search the PAC first, using the RFC saved here, while an "error" row changes nothing.
void DialogoGenerarFactura::anotar_error(const cfdi::Receptor& receptor, const QString& mensaje,
                                         const QString& estado) {
  RegistroCfdi r;
  r.venta_id = venta_id_;
  r.estado = estado;
  r.receptor_rfc = receptor.rfc;
  r.receptor_nombre = receptor.nombre;
  r.total = venta_.venta.real("total");
  r.error = mensaje;
  // Calling an empty std::function throws, and the getter is optional, so it is tested first;
  // without it the row has no employee.
  r.empleado_usuario = empleado_getter_ ? empleado_getter_() : std::nullopt;
  try {
    db_.registrar_cfdi(r);
  } catch (const std::runtime_error& e) {
    anotar_falla(QStringLiteral("facturación"), e, QStringLiteral("No se anotó el intento fallido de timbrar"));
  }
}

// Undoes ocupar(). It must not run after bloquear(), since it would enable the button again for a
// sale that is already invoiced.
void DialogoGenerarFactura::restaurar_boton() {
  boton_timbrar->setEnabled(true);
  boton_timbrar->setText(TEXTO_TIMBRAR);
  etiqueta_estado->clear();
}

// Two flags tell the final catch how far things got. With both false nothing was stamped and the
// user may retry; with only timbrada_con_pac true the invoice exists but has no row, so the button
// is blocked; once ya_timbrada is true too, only the PDF is at stake.
void DialogoGenerarFactura::timbrar() {
  if (ya_timbrada || !boton_timbrar || !boton_timbrar->isEnabled()) return;
  // Declared outside the try so that the catch can still report the UUID when something fails
  // after stamping.
  std::optional<QString> uuid;
  bool timbrada_con_pac = false;
  try {
    if (!venta_.existe()) {
      showerror(QStringLiteral("Error"), QStringLiteral("Esa venta ya no existe."), this);
      return;
    }
    // 1. Quien recibe la factura.
    cfdi::Receptor receptor{.rfc = campo_rfc->text().trimmed().toUpper(),
                            .nombre = campo_nombre->text().trimmed(),
                            .uso_cfdi = caja_uso->currentData().toString(),
                            .regimen_fiscal = caja_regimen->currentData().toString(),
                            .codigo_postal = campo_cp->text().trimmed()};
    if (receptor.rfc.isEmpty() || receptor.nombre.isEmpty() || receptor.codigo_postal.isEmpty()) {
      showerror(QStringLiteral("Faltan datos"), QStringLiteral("Todos los campos marcados con * son obligatorios."),
                this);
      return;
    }
    static const QRegularExpression CINCO_DIGITOS(QStringLiteral("^[0-9]{5}$"));
    // Checked as text, because leading zeros count: "01000" passes, "1000" does not.
    if (!CINCO_DIGITOS.match(receptor.codigo_postal).hasMatch()) {
      showerror(QStringLiteral("Error"), QStringLiteral("El código postal fiscal debe tener 5 dígitos."), this);
      return;
    }

    // 2. La cuenta del PAC y el lugar de expedición.
    const QString guardada = db_.get_config(CLAVE_CONFIG_FACTURACION).trimmed();
    const std::optional<Json> config = leer_json(guardada.toStdString());
    // Empty text and an empty object both mean that nobody has set up the account yet. Text that
    // can't be parsed or isn't an object passes this test and gets its own message further down,
    // after the postal code check.
    if (guardada.isEmpty() || (config && config->is_object() && config->empty())) {
      showerror(QStringLiteral("Falta configuración"),
                QStringLiteral("Configura primero Configuración > Mi Sistema > Facturación (CFDI) con tus credenciales "
                               "de Facturama."),
                this);
      return;
    }
    const QString cp_negocio = db_.get_config(CLAVE_CODIGO_POSTAL_NEGOCIO).trimmed();
    if (cp_negocio.isEmpty()) {
      showerror(QStringLiteral("Falta configuración"),
                QStringLiteral("Falta el código postal del establecimiento — captúralo en Configuración > Mi Sistema > "
                               "Modificar información de tienda."),
                this);
      return;
    }
    if (!config || !config->is_object()) {
      showerror(QStringLiteral("Error"),
                QStringLiteral("La configuración de facturación es inválida. Vuelve a configurarla."), this);
      return;
    }
    const auto texto_config = [&](const char* campo) { return texto_json(*config, campo).value_or(QString()); };
    const QString usuario = texto_config("usuario");
    QString password = texto_config("contrasena");
    if (!password.isEmpty()) {
      try {
        password = descifrar_texto(password);
      } catch (const ErrorProteccion& e) {
        showerror(QStringLiteral("Error"), e.mensaje(), this);
        return;
      }
    }
    auto s = config->find("sandbox");
    // Test mode is the default: a missing key or a value that isn't a boolean, such as the string
    // "false", gives true. Only a literal false leads to real invoices.
    const bool sandbox = s == config->end() || !s->is_boolean() || s->get<bool>();
    cfdi::Destino destino = cfdi::destino_de_config(db_, sandbox);
    if (espera_pac_ms > 0) destino.espera_ms = espera_pac_ms;

    // Lo que pudo quedar de un intento que no terminó se busca antes de timbrar otra: por el folio
    // (la venta) y el RFC que llevaba.
    const QString folio = QString::number(venta_id_);
    const double total = venta_.venta.real("total");
    std::optional<Json> encontrada;
    const std::vector<Fila> inciertos = intentos_inciertos();
    if (!inciertos.empty()) {
      ocupar(QStringLiteral("Buscando..."), QStringLiteral("Buscando en el PAC el intento anterior, un momento..."));
      QStringList vistos;
      QString falla;
      for (const Fila& f : inciertos) {
        // The search uses the RFC the attempt was sent with, since the form may say something else
        // now; the form's RFC serves only for a row that has none.
        const QString rfc = f.texto_opt(QStringLiteral("receptor_rfc")).value_or(receptor.rfc);
        // One search per distinct RFC: rows with A, A and B lead to two calls, not three, each of
        // which may take the full wait.
        if (vistos.contains(rfc)) continue;
        vistos << rfc;
        const cfdi::Busqueda b = cfdi::buscar_cfdi(folio, rfc, total, usuario, password, destino);
        // Keeps the last failure and goes on, since another RFC may still give a match. It only
        // matters if nothing is found, when it selects the more serious of the two questions.
        if (!b.ok) falla = b.error;
        if (b.cfdi) {
          encontrada = b.cfdi;
          // The found invoice was issued to the receiver of that attempt, so the saved row must
          // carry that one and not what the form holds now.
          receptor.rfc = rfc;
          receptor.nombre = f.texto_opt(QStringLiteral("receptor_nombre")).value_or(receptor.nombre);
          break;
        }
      }
      // Restored before asking, so that answering "no" returns to a usable form.
      restaurar_boton();
      if (!encontrada) {
        const QString pregunta =
            falla.isEmpty() ? QStringLiteral(
                                  "Un intento anterior de timbrar esta venta no terminó y el PAC no muestra ninguna "
                                  "factura con folio %1 para ese RFC. Aun así puede existir (el PAC a veces tarda en "
                                  "listarla): revisa tu cuenta de Facturama si tienes duda.\n\n¿Timbrar de nuevo?")
                                  .arg(folio)
                            : QStringLiteral(
                                  "Un intento anterior de timbrar esta venta no terminó y no se pudo buscar en el "
                                  "PAC:\n%1\n\nLa factura puede existir ya; timbrar otra vez podría hacer una segunda "
                                  "factura fiscal. ¿Timbrar de todos modos?")
                                  .arg(falla);
        // Answering "no" leaves the uncertain rows as they are, so the next attempt searches
        // again.
        if (!askyesno(QStringLiteral("La factura puede existir ya"), pregunta, this)) return;
      }
    }

    cfdi::Resultado r;
    if (encontrada) {
      // An invoice that was found is treated as a successful reply, so the download and saving
      // steps below serve both cases.
      r.ok = true;
      r.respuesta = *encontrada;
    } else {
      // 3 y 4. El documento, con la forma de pago elegida y la venta como folio.
      const QString forma =
          pago_.metodo == cfdi::METODO_PPD ? cfdi::FORMA_POR_DEFINIR : caja_forma_pago->currentData().toString();
      const Json documento =
          cfdi::construir_cfdi(cfdi::Emisor{cp_negocio}, receptor, cfdi::conceptos_de_venta(db_, venta_), forma,
                               pago_.metodo, std::nullopt, folio, total);

      // 5 y 6. Al PAC (en este hilo: el cajero espera la respuesta).
      ocupar(QStringLiteral("Timbrando..."), QStringLiteral("Enviando al PAC, un momento..."));
      r = cfdi::timbrar_cfdi(documento, usuario, password, destino);

      // 7. No se timbró: se anota, y se puede corregir e intentar otra vez. Si no se supo cómo
      // terminó, queda anotado así y la próxima vez se busca primero.
      if (!r.ok) {
        const QString mensaje = r.error();
        // Recorded before the notice is refreshed, because mostrar_aviso_incierta() reads the rows
        // again and would otherwise miss this attempt.
        anotar_error(receptor, mensaje, r.incierto ? ESTADO_CFDI_INCIERTA : QStringLiteral("error"));
        restaurar_boton();
        mostrar_aviso_incierta();
        if (r.incierto)
          showwarning(QStringLiteral("No se sabe si se timbró"),
                      QStringLiteral("La solicitud llegó al PAC pero no se pudo leer su respuesta:\n%1\n\nLa "
                                     "factura puede haberse timbrado. Al volver a intentarlo se busca primero en el "
                                     "PAC y, si está, se toma esa en lugar de timbrar otra.")
                          .arg(mensaje),
                      this);
        else
          showerror(QStringLiteral("Error al timbrar"), mensaje, this);
        // The dialog stays open with everything typed, ready to be corrected and sent again.
        return;
      }
    }

    // 8 y 9. El timbre y sus documentos; una descarga que falla no detiene nada.
    timbrada_con_pac = true;
    uuid = uuid_del_timbre(r.respuesta);
    if (!uuid) uuid = texto_json(r.respuesta, "Uuid");  // así la lista el PAC
    std::optional<QString> xml;
    std::optional<QByteArray> pdf;
    // Without an Id there is nothing to ask for, and the row is saved without XML or PDF. The same
    // happens for each download that fails or comes back empty.
    if (const auto id = texto_json(r.respuesta, "Id")) {
      const cfdi::Descarga x = cfdi::descargar_representacion(*id, QStringLiteral("xml"), usuario, password, destino);
      if (x.ok && !x.contenido.isEmpty()) xml = QString::fromUtf8(x.contenido);
      const cfdi::Descarga p = cfdi::descargar_representacion(*id, QStringLiteral("pdf"), usuario, password, destino);
      if (p.ok && !p.contenido.isEmpty()) pdf = p.contenido;
    }

    // 10 y 11. La fila que dice que la venta ya se facturó.
    RegistroCfdi fila;
    fila.venta_id = venta_id_;
    fila.estado = QStringLiteral("timbrada");
    fila.receptor_rfc = receptor.rfc;
    fila.receptor_nombre = receptor.nombre;
    fila.total = venta_.venta.real("total");
    // May be empty if the reply had no UUID in either place. The row is written all the same,
    // because it is its state that keeps the sale from being offered for stamping again.
    fila.uuid = uuid;
    fila.serie = texto_json(r.respuesta, "Serie");
    fila.folio = texto_json(r.respuesta, "Folio");
    fila.xml = xml;
    // Base64 turns the binary PDF into plain text at the cost of a third more size: 300 bytes
    // become 400 characters.
    if (pdf) fila.pdf_base64 = QString::fromLatin1(pdf->toBase64());
    fila.empleado_usuario = empleado_getter_ ? empleado_getter_() : std::nullopt;
    try {
      db_.registrar_cfdi(fila);
    } catch (const std::runtime_error& e) {
      bloquear(uuid, e);
      return;
    }
    // Set only after the row is stored. Raised earlier, a failure to save would be reported by the
    // catch as a mere PDF problem.
    ya_timbrada = true;

    // 12. El PDF donde diga el usuario, y listo.
    restaurar_boton();
    if (pdf) {
      QDir().mkpath(rutas::FACTURAS_DIR());
      // Cancelling the file dialog gives no path and skips the writing; the invoice is already
      // stored, so the flow still ends in success.
      if (const auto ruta = elegir_archivo_para_guardar(this, QStringLiteral("Guardar factura"),
                                                        ruta_sugerida(venta_id_), QStringLiteral("PDF (*.pdf)"))) {
        QSaveFile archivo(*ruta);
        // QSaveFile writes to a temporary file and replaces the target only on commit(). If
        // opening, writing or committing fails, a previous file of the same name keeps its
        // contents.
        if (!archivo.open(QIODevice::WriteOnly) || archivo.write(*pdf) != pdf->size() || !archivo.commit())
          showerror(QStringLiteral("No se pudo guardar el PDF"),
                    QStringLiteral("La factura quedó timbrada y guardada en el sistema, pero el PDF no se pudo "
                                   "escribir en %1:\n%2")
                        .arg(*ruta, archivo.errorString()),
                    this);
      }
    }
    showinfo(QStringLiteral("Factura timbrada"),
             (encontrada ? QStringLiteral("La factura ya estaba timbrada en el PAC desde el intento anterior; se tomó "
                                          "esa, sin timbrar otra.\nUUID: %1")
                         : QStringLiteral("La factura se timbró correctamente.\nUUID: %1"))
                 .arg(uuid.value_or(NO_DISPONIBLE)),
             this);
    // The form is accepted only once the row exists; Cancel and Close go through reject(), so the
    // dialog's result tells the caller whether an invoice was recorded.
    accept();
  } catch (const std::runtime_error& e) {
    // This test has to come first: timbrada_con_pac is also true by now, and checking that one
    // before would announce an unsaved invoice that is in fact saved.
    if (ya_timbrada) {
      // Timbrada y guardada: solo el PDF pudo fallar, y queda en el sistema.
      showerror(QStringLiteral("No se pudo guardar el PDF"), mensaje_de(e), this);
      accept();
      return;
    }
    if (timbrada_con_pac) {
      bloquear(uuid, e);
      return;
    }
    // Una falla del almacén antes de llegar al PAC: nada se timbró.
    restaurar_boton();
    showerror(QStringLiteral("No se pudo generar la factura"), mensaje_de(e), this);
  }
}

// Reached when saving the row fails or when an earlier step after stamping throws. ya_timbrada
// stays false, so it is the disabled button that makes timbrar() return. The log entry and the
// message both carry the UUID, as there is no local row to look it up in.
void DialogoGenerarFactura::bloquear(const std::optional<QString>& uuid, const std::exception& e) {
  // Ya existe la factura fiscal: el botón no deja timbrar otra igual desde aquí.
  anotar_falla(QStringLiteral("facturación"), e,
               QStringLiteral("Se timbró la venta #%1 (UUID %2) pero no se guardó")
                   .arg(venta_id_)
                   .arg(uuid.value_or(NO_DISPONIBLE)));
  boton_timbrar->setEnabled(false);
  boton_timbrar->setText(TEXTO_NO_REINTENTAR);
  etiqueta_estado->clear();
  showerror(QStringLiteral("⚠ Se timbró pero no se guardó localmente"),
            QStringLiteral("La factura SÍ se timbró correctamente con el PAC (UUID: %1), pero no se pudo guardar el "
                           "registro local:\n%2\n\nNO vuelvas a generar la factura para esta venta — ya existe. "
                           "Anota este UUID y contacta a soporte.")
                .arg(uuid.value_or(NO_DISPONIBLE), mensaje_de(e)),
            this);
}

}  // namespace bruvela
