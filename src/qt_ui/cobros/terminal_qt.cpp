/*
 * Edits the card terminal settings for Mercado Pago or Stripe, and creates a Stripe location from
 * a small second form. The constructor loads the stored settings into the fields, and the provider
 * box decides which group is visible and which service the buttons talk to. Testing, searching,
 * creating a location and registering a reader work with what is typed, before saving, and share
 * credencial as their first check. What they find is written back into the fields; the settings
 * reach the database only through guardar, which collects them with config_actual. The dialog uses
 * the Database by reference, so it must outlive the dialog.
 */
#include "qt_ui/cobros/terminal_qt.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "nucleo/claves_config.h"
#include "nucleo/database.h"
#include "nucleo/errores.h"
#include "qt_ui/cobros/cobrador_qt.h"
#include "qt_ui/kit/dialogos_qt.h"
#include "qt_ui/kit/estilos_qt.h"
#include "servicios/cobros_comun.h"
#include "servicios/terminal_mercadopago.h"
#include "servicios/terminal_stripe.h"

namespace bruvela {

namespace {

// clave becomes the object name of the input, and etiqueta is the label the user reads, with its
// asterisk for a required field.
struct CampoLocation {
  const char* clave;
  const char* etiqueta;
};
// The order is part of the contract: crear passes the values by position, v[0] to v[4], so moving
// a row here would send, say, the city as the street. The labels hold accents and are decoded as
// UTF-8; the keys are plain ASCII.
const CampoLocation CAMPOS_LOCATION[] = {{"nombre", "Nombre del negocio *"},
                                         {"calle", "Calle y número *"},
                                         {"ciudad", "Ciudad *"},
                                         {"estado", "Estado *"},
                                         {"cp", "Código postal *"}};

const FormaBoton FORMA{.alto = 36, .sin_omision = true};

QPushButton* boton_gris(const QString& texto, QWidget* padre) {
  return crear_boton(texto, FONDO_ALT, TEXTO_NEUTRO, padre, FORMA);
}

// Turns an empty filter into an absent one, so a blank Store ID is passed on as no value instead
// of as an empty string.
std::optional<QString> o_nada(const QString& t) { return t.isEmpty() ? std::nullopt : std::optional<QString>(t); }

}  // namespace

// The first entry doubles as the fallback when the stored provider is not in the list. clave is
// what gets saved and compared; nombre is only for display.
const std::vector<ProveedorTerminal>& PROVEEDORES_TERMINAL() {
  static const std::vector<ProveedorTerminal> lista{{PROVEEDOR_MERCADOPAGO, QStringLiteral("Mercado Pago Point")},
                                                    {PROVEEDOR_STRIPE, QStringLiteral("Stripe Terminal")}};
  return lista;
}

// ----- DialogoCrearLocationStripe -----

DialogoCrearLocationStripe::DialogoCrearLocationStripe(QWidget* padre, const QString& secret_key,
                                                       terminal::Destino destino)
    : QDialog(padre), secret_key_(secret_key), destino_(std::move(destino)) {
  QVBoxLayout* cuerpo = armar_encabezado(this, QStringLiteral("💳"), QStringLiteral("Nueva ubicación (Stripe)"));
  setMinimumWidth(420);
  auto* rejilla = new QGridLayout();
  int fila = 0;
  // One label and one input per entry, pushed into campos in the same order in which crear reads
  // them.
  for (const CampoLocation& c : CAMPOS_LOCATION) {
    auto* campo = new QLineEdit(this);
    campo->setObjectName(QString::fromLatin1(c.clave));
    rejilla->addWidget(crear_etiqueta(QString::fromUtf8(c.etiqueta), "etiqueta", this), fila, 0);
    rejilla->addWidget(campo, fila, 1);
    campos.push_back(campo);
    ++fila;
  }
  rejilla->setColumnStretch(1, 1);
  cuerpo->addLayout(rejilla);
  auto* botones = new QHBoxLayout();
  botones->setContentsMargins(0, 12, 0, 0);
  botones->addStretch(1);
  boton_crear = crear_boton(QStringLiteral("Crear"), EXITO, QStringLiteral("white"), this, FORMA);
  auto* cancelar = boton_gris(QStringLiteral("Cancelar"), this);
  botones->addWidget(boton_crear);
  botones->addWidget(cancelar);
  cuerpo->addLayout(botones);
  connect(boton_crear, &QPushButton::clicked, this, &DialogoCrearLocationStripe::crear);
  connect(cancelar, &QPushButton::clicked, this, &QDialog::reject);
}

// Validates, asks Stripe to create the location and closes only on success. After an error the
// form stays open with its text intact, so the user can correct it and try again.
void DialogoCrearLocationStripe::crear() {
  QStringList v;
  for (QLineEdit* c : campos) {
    v << c->text().trimmed();
    // Stops at the first blank field, so one message appears even if several are missing. The text
    // is trimmed first, so a field holding only spaces counts as blank. Past this loop v has
    // exactly five entries, which makes the fixed indexes below valid.
    if (v.back().isEmpty()) {
      showerror(QStringLiteral("Faltan datos"), QStringLiteral("Todos los campos son obligatorios."), this);
      return;
    }
  }
  const terminal::Resultado r = stripe::Cliente(destino_).crear_location(secret_key_, v[0], v[1], v[2], v[3], v[4]);
  if (!r.ok) {
    showerror(QStringLiteral("Error"), QStringLiteral("No se pudo crear: %1").arg(r.error()), this);
    return;
  }
  // Stored before accept, because the caller reads it once the dialog has closed. It can hold an
  // empty string, which is why DialogoTerminal::crear_location checks for that as well as for no
  // value.
  resultado_id = texto_de_config(r.respuesta, "id");
  accept();
}

// ----- DialogoTerminal -----

DialogoTerminal::DialogoTerminal(QWidget* padre, Database& db)
    : DialogoBase(padre, QStringLiteral("Terminal de cobro"), QStringLiteral("💳")), db_(db) {
  setMinimumWidth(680);
  // Starts as an empty object so that a failed read, which is noted with anotar_falla, still lets
  // the form be built and opened.
  Json config = Json::object();
  try {
    config = cargar_config_terminal(db_);
  } catch (const std::runtime_error& e) {
    anotar_falla(QStringLiteral("ajustes"), e, QStringLiteral("No se pudieron leer los ajustes de la terminal"));
  }
  const auto valor = [&](const char* c) { return texto_de_config(config, c); };

  auto* fila_proveedor = new QHBoxLayout();
  fila_proveedor->addWidget(etiqueta(QStringLiteral("Proveedor:")));
  caja_proveedor = new QComboBox(this);
  // The visible text is the name and the item data is the key; proveedor() reads the data, so
  // renaming an entry does not affect the saved value.
  for (const ProveedorTerminal& p : PROVEEDORES_TERMINAL()) caja_proveedor->addItem(p.nombre, p.clave);
  // With no stored provider, Mercado Pago is looked up. An unknown one makes findData return -1,
  // and the line below turns that into index 0.
  const int elegido = caja_proveedor->findData(texto_de_config(config, "proveedor").isEmpty() ? PROVEEDOR_MERCADOPAGO
                                                                                              : valor("proveedor"));
  caja_proveedor->setCurrentIndex(elegido < 0 ? 0 : elegido);
  fila_proveedor->addWidget(caja_proveedor, 1);
  cuerpo()->addLayout(fila_proveedor);

  // Password mode masks only what is drawn on screen; text() still returns the real value, which
  // the requests and the save depend on.
  const auto nuevo_campo = [this](const QString& texto, bool secreto = false) {
    auto* c = new QLineEdit(texto, this);
    if (secreto) c->setEchoMode(QLineEdit::Password);
    return c;
  };

  // Mercado Pago
  grupo_mercadopago = new QGroupBox(QStringLiteral("Mercado Pago Point"), this);
  auto* mp = new QGridLayout(grupo_mercadopago);
  mp->setColumnStretch(1, 1);
  campo_mp_token = nuevo_campo(valor("mp_access_token"), true);
  campo_mp_terminal = nuevo_campo(valor("mp_terminal_id"));
  campo_mp_store = nuevo_campo(valor("mp_store_id"));
  campo_mp_pos = nuevo_campo(valor("mp_pos_id"));
  mp->addWidget(etiqueta(QStringLiteral("Access Token *")), 0, 0);
  mp->addWidget(campo_mp_token, 0, 1);
  mp->addWidget(etiqueta(QStringLiteral("El de producción empieza con «APP_USR-». Está en el panel de Mercado Pago, "
                                        "en «Credenciales de producción»."),
                         true),
                1, 1);
  mp->addWidget(etiqueta(QStringLiteral("Terminal a usar *")), 2, 0);
  mp->addWidget(campo_mp_terminal, 2, 1);
  mp->addWidget(etiqueta(QStringLiteral("Store ID (opcional)")), 3, 0);
  mp->addWidget(campo_mp_store, 3, 1);
  mp->addWidget(etiqueta(QStringLiteral("POS ID (opcional)")), 4, 0);
  mp->addWidget(campo_mp_pos, 4, 1);
  mp->addWidget(
      etiqueta(QStringLiteral("Solo si tienes varias sucursales o cajas dadas de alta en Mercado Pago."), true), 5, 1);
  cuerpo()->addWidget(grupo_mercadopago);

  // Stripe
  grupo_stripe = new QGroupBox(QStringLiteral("Stripe Terminal"), this);
  auto* st = new QGridLayout(grupo_stripe);
  st->setColumnStretch(1, 1);
  campo_stripe_clave = nuevo_campo(valor("stripe_secret_key"), true);
  campo_stripe_location = nuevo_campo(valor("stripe_location_id"));
  campo_stripe_reader = nuevo_campo(valor("stripe_reader_id"));
  // Starts blank and is left out of config_actual: the code serves to register a reader and is not
  // a setting.
  campo_codigo = nuevo_campo(QString());
  campo_codigo->setPlaceholderText(QStringLiteral("p. ej. 7M3C-HX5R-2PDV"));
  boton_crear_location = boton_gris(QStringLiteral("Crear…"), this);
  boton_registrar = boton_gris(QStringLiteral("Registrar lector"), this);
  st->addWidget(etiqueta(QStringLiteral("Secret Key *")), 0, 0);
  st->addWidget(campo_stripe_clave, 0, 1, 1, 2);
  st->addWidget(etiqueta(QStringLiteral("Empieza con «sk_live_» (o «sk_test_» para pruebas). No uses la "
                                        "publicable, que empieza con «pk_» y no puede cobrar."),
                         true),
                1, 1, 1, 2);
  st->addWidget(etiqueta(QStringLiteral("Location ID *")), 2, 0);
  st->addWidget(campo_stripe_location, 2, 1);
  st->addWidget(boton_crear_location, 2, 2);
  st->addWidget(etiqueta(QStringLiteral("Reader ID (el lector) *")), 3, 0);
  st->addWidget(campo_stripe_reader, 3, 1, 1, 2);
  st->addWidget(etiqueta(QStringLiteral("Código de registro")), 4, 0);
  st->addWidget(campo_codigo, 4, 1);
  st->addWidget(boton_registrar, 4, 2);
  st->addWidget(etiqueta(QStringLiteral("El que trae pegado el lector. Al registrarlo, su Reader ID se escribe solo "
                                        "aquí arriba — no hay que copiarlo a mano."),
                         true),
                5, 1, 1, 2);
  cuerpo()->addWidget(grupo_stripe);

  cuerpo()->addWidget(etiqueta(
      QStringLiteral("El token y la clave se guardan cifrados en la base, igual que la contraseña del correo."), true));

  auto* acciones = new QHBoxLayout();
  acciones->setContentsMargins(0, 10, 0, 0);
  boton_probar_conexion = boton_gris(QStringLiteral("Probar conexión"), this);
  boton_buscar = crear_boton(QStringLiteral("Buscar terminales"), PRIMARIO(), QStringLiteral("white"), this, FORMA);
  acciones->addWidget(boton_probar_conexion);
  acciones->addWidget(boton_buscar);
  acciones->addStretch(1);
  cuerpo()->addLayout(acciones);

  etiqueta_estado = etiqueta(QString(), true);
  cuerpo()->addWidget(etiqueta_estado);
  // No test button from the shared row, because this dialog has its own next to the search button.
  // Guardar and Cancelar still come from there.
  botonera(false);

  // Connected after the initial selection, so that choosing the index above could not call
  // mostrar_grupo before both groups existed. That is also why the constructor calls it by hand at
  // the end.
  connect(caja_proveedor, &QComboBox::currentIndexChanged, this, [this] { mostrar_grupo(); });
  connect(boton_probar_conexion, &QPushButton::clicked, this, [this] { probar(); });
  connect(boton_buscar, &QPushButton::clicked, this, [this] { buscar_terminales(); });
  connect(boton_crear_location, &QPushButton::clicked, this, [this] { crear_location(); });
  connect(boton_registrar, &QPushButton::clicked, this, [this] { registrar_lector(); });
  mostrar_grupo();
}

// Measured here and not in the constructor because the font depends on the style sheet in force.
// The width is set before the base handler runs, so the height it works out already takes the
// wider field into account.
void DialogoTerminal::showEvent(QShowEvent* e) {
  // Con la letra de la hoja ya puesta: el ejemplo del código se lee entero.
  const QFontMetrics m = campo_codigo->fontMetrics();
  campo_codigo->setMinimumWidth(m.horizontalAdvance(campo_codigo->placeholderText()) + 28);
  DialogoBase::showEvent(e);
}

void DialogoTerminal::poner_estado(const QString& texto) {
  etiqueta_estado->setText(texto);
  // El renglón de estado crece: el diálogo crece con él en vez de apretar las ayudas de arriba.
  if (isVisible()) ajustar_alto();
}

QString DialogoTerminal::proveedor() const { return caja_proveedor->currentData().toString(); }

// Hides the other group without clearing it, so switching from Stripe to Mercado Pago and back
// keeps what was typed. Any key other than Stripe's shows the Mercado Pago group.
void DialogoTerminal::mostrar_grupo() {
  const bool stripe = proveedor() == PROVEEDOR_STRIPE;
  grupo_stripe->setVisible(stripe);
  grupo_mercadopago->setVisible(!stripe);
  if (isVisible()) ajustar_alto();
}

// Gathers the fields of both providers, not just the chosen one, so saving with Stripe selected
// also keeps the Mercado Pago token. The key names must match those the constructor reads, or a
// value would be saved and come back blank.
Json DialogoTerminal::config_actual() const {
  const auto t = [](const QLineEdit* c) { return c->text().trimmed().toStdString(); };
  Json c = Json::object();
  c["proveedor"] = proveedor().toStdString();
  c["mp_access_token"] = t(campo_mp_token);
  c["mp_store_id"] = t(campo_mp_store);
  c["mp_pos_id"] = t(campo_mp_pos);
  c["mp_terminal_id"] = t(campo_mp_terminal);
  c["stripe_secret_key"] = t(campo_stripe_clave);
  c["stripe_location_id"] = t(campo_stripe_location);
  c["stripe_reader_id"] = t(campo_stripe_reader);
  return c;
}

// Reads the field and not the database, so a newly pasted key can be tried before it is saved. The
// message is shown here; callers just return when they get nothing.
std::optional<QString> DialogoTerminal::credencial() {
  if (proveedor() == PROVEEDOR_STRIPE) {
    const QString clave = campo_stripe_clave->text().trimmed();
    if (clave.isEmpty()) {
      showerror(QStringLiteral("Falta la Secret Key"), QStringLiteral("Captura la Secret Key primero."), this);
      return std::nullopt;
    }
    return clave;
  }
  const QString token = campo_mp_token->text().trimmed();
  if (token.isEmpty()) {
    showerror(QStringLiteral("Falta el Access Token"), QStringLiteral("Captura el Access Token primero."), this);
    return std::nullopt;
  }
  return token;
}

// The credential comes from the form but the destination comes from the database. The result is
// only reported: a failed test does not prevent saving, and a good one saves nothing.
void DialogoTerminal::probar() {
  const auto cred = credencial();
  if (!cred) return;
  const terminal::ResultadoPrueba r =
      proveedor() == PROVEEDOR_STRIPE
          ? stripe::Cliente(stripe::destino_de_config(db_)).probar_credenciales(*cred)
          : mercadopago::Cliente(mercadopago::destino_de_config(db_)).probar_credenciales(*cred);
  if (r.ok)
    showinfo(QStringLiteral("Conexión"), r.mensaje, this);
  else
    showerror(QStringLiteral("Error de conexión"), r.mensaje, this);
}

void DialogoTerminal::buscar_terminales() {
  const auto cred = credencial();
  if (!cred) return;
  const bool stripe = proveedor() == PROVEEDOR_STRIPE;
  terminal::ResultadoLista r;
  // The blank filters are passed as absent: for Stripe the location, for Mercado Pago the store
  // and the POS.
  if (stripe)
    r = stripe::Cliente(stripe::destino_de_config(db_))
            .listar_readers(*cred, o_nada(campo_stripe_location->text().trimmed()));
  else
    r = mercadopago::Cliente(mercadopago::destino_de_config(db_))
            .listar_terminales(*cred, o_nada(campo_mp_store->text().trimmed()), o_nada(campo_mp_pos->text().trimmed()));
  if (!r.ok) {
    showerror(QStringLiteral("Error"), QStringLiteral("No se pudo consultar: %1").arg(r.error), this);
    return;
  }
  // A reply can succeed and still bring no list or an empty one. Leaving here is what makes the
  // front() call below valid, and the field keeps its earlier value.
  if (!r.lista.is_array() || r.lista.empty()) {
    poner_estado(QStringLiteral("No se encontró ninguna %1 en esta cuenta.")
                     .arg(stripe ? QStringLiteral("lector") : QStringLiteral("terminal")));
    return;
  }
  QStringList descritas;
  for (const Json& e : r.lista) {
    const QString id = texto_de_config(e, "id");
    // Stripe entries read as label and then id, such as Caja (abc); Mercado Pago entries read as
    // id and then operating mode.
    descritas << (stripe ? QStringLiteral("%1 (%2)").arg(texto_de_config(e, "label"), id)
                         : QStringLiteral("%1 (%2)").arg(id, texto_de_config(e, "operating_mode")));
  }
  // Only the first entry is put in the field, replacing what was there. With two found, both
  // appear in the status line and the user can type the second id over the first. An entry without
  // an id leaves the field alone.
  const QString primero = texto_de_config(r.lista.front(), "id");
  if (!primero.isEmpty()) (stripe ? campo_stripe_reader : campo_mp_terminal)->setText(primero);
  poner_estado(QStringLiteral("Encontradas: %1").arg(descritas.join(QStringLiteral(", "))));
}

void DialogoTerminal::crear_location() {
  if (proveedor() != PROVEEDOR_STRIPE) return;
  const auto cred = credencial();
  if (!cred) return;
  DialogoCrearLocationStripe d(this, *cred, stripe::destino_de_config(db_));
  // Cancelling, closing without a result or getting an empty id all leave the current location
  // untouched.
  if (ejecutar(d) != QDialog::Accepted || !d.resultado_id || d.resultado_id->isEmpty()) return;
  campo_stripe_location->setText(*d.resultado_id);
  poner_estado(QStringLiteral("Ubicación creada: %1").arg(*d.resultado_id));
}

// Needs three things, checked in order: the key, a location and the code. The location goes in the
// same request as the code, so it has to be chosen or created first.
void DialogoTerminal::registrar_lector() {
  if (proveedor() != PROVEEDOR_STRIPE) return;
  const auto cred = credencial();
  if (!cred) return;
  const QString location = campo_stripe_location->text().trimmed();
  if (location.isEmpty()) {
    showerror(QStringLiteral("Falta la ubicación"),
              QStringLiteral("Elige o crea una ubicación antes de registrar el lector."), this);
    return;
  }
  const QString codigo = campo_codigo->text().trimmed();
  if (codigo.isEmpty()) {
    showerror(QStringLiteral("Falta el código"),
              QStringLiteral("Escribe el código de registro que trae pegado el lector."), this);
    return;
  }
  const terminal::Resultado r = stripe::Cliente(stripe::destino_de_config(db_))
                                    .registrar_reader(*cred, codigo, location, stripe::ETIQUETA_DEFAULT);
  if (!r.ok) {
    showerror(QStringLiteral("Error"), QStringLiteral("No se pudo registrar: %1").arg(r.error()), this);
    return;
  }
  const QString id = texto_de_config(r.respuesta, "id");
  // The new id replaces the reader in the form but is not stored until guardar runs. The code is
  // cleared because it has done its job; on the error path above it stays for another try.
  campo_stripe_reader->setText(id);
  campo_codigo->clear();
  poner_estado(QStringLiteral("Lector registrado: %1").arg(id));
}

// Requires just the fields of the chosen provider; blanks in the hidden group do not block the
// save. The Mercado Pago store and POS ids may stay empty.
void DialogoTerminal::guardar() {
  const Json c = config_actual();
  // Looks at the values already trimmed by config_actual, so a field with only spaces is treated
  // as missing.
  const auto vacio = [&](const char* campo) { return texto_de_config(c, campo).isEmpty(); };
  if (proveedor() == PROVEEDOR_STRIPE) {
    if (vacio("stripe_secret_key") || vacio("stripe_location_id") || vacio("stripe_reader_id")) {
      showerror(QStringLiteral("Faltan datos"),
                QStringLiteral("La Secret Key, la ubicación y el lector son obligatorios."), this);
      return;
    }
  } else if (vacio("mp_access_token") || vacio("mp_terminal_id")) {
    showerror(QStringLiteral("Faltan datos"), QStringLiteral("El Access Token y la terminal a usar son obligatorios."),
              this);
    return;
  }
  try {
    guardar_config(db_, CLAVE_CONFIG_TERMINAL, c, CAMPOS_CIFRADOS_TERMINAL);
  } catch (const ErrorProteccion& e) {
    showerror(
        QStringLiteral("No se pudo guardar"),
        QStringLiteral("No se pudo proteger el token o la clave, así que no se guardó nada.\n\n%1").arg(e.mensaje()),
        this);
    return;
  } catch (const std::runtime_error& e) {
    showerror(QStringLiteral("Error"), QStringLiteral("No se pudo guardar:\n%1").arg(mensaje_de(e)), this);
    return;
  }
  // Set only once the save has gone through; the code that opened the dialog reads it after
  // closing to learn whether the settings were stored.
  guardado = true;
  accept();
}

}  // namespace bruvela
