/*
 * Edits one product together with one of its variants in a single form, or creates both when it
 * receives no product. The constructor builds the fields, loads the values before connecting the
 * signals and then applies the dependent states once by hand. Saving validates, settles the
 * category, decides whether each price belongs to the product or the variant, confirms if asked
 * to, and writes. A failure at any of those steps leaves the form open with what was typed. The
 * stock mode travels as the text of the minimum-stock list, and two free functions translate it to
 * and from the stored flags.
 */
#include "qt_ui/catalogo/producto_qt.h"

#include <algorithm>
#include <set>

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QVBoxLayout>

#include "nucleo/catalogo_comun.h"
#include "nucleo/database.h"
#include "nucleo/errores.h"
#include "qt_ui/kit/campos_qt.h"
#include "qt_ui/kit/dialogos_qt.h"
#include "qt_ui/kit/estilos_qt.h"
#include "qt_ui/kit/iconos_qt.h"
#include "qt_ui/personas/proveedores_qt.h"

namespace bruvela {

namespace {

const QString SIN_PROVEEDOR = QStringLiteral("— sin proveedor —");

// Categorías cuyos productos llevan tamaño y sabor a la vista; hoy ninguna.
const QStringList CATEGORIAS_CON_VARIANTE{};

// Turns a blank field into "no value" instead of empty text, so the two are not stored as
// different things.
std::optional<QString> o_nada(const QString& t) {
  const QString r = t.trimmed();
  return r.isEmpty() ? std::nullopt : std::optional<QString>(r);
}

// Sin acentos, en minúsculas y sin espacios alrededor: así se comparan las categorías.
QString plano(const QString& t) {
  // Form D splits an accented letter into the letter and its mark, and the next line removes the
  // marks: " Café " becomes "cafe". The split has to come first, because a composed é is a single
  // letter with no mark to remove. An ñ also ends up as n.
  QString n = t.trimmed().toLower().normalized(QString::NormalizationForm_D);
  n.removeIf([](QChar c) { return c.category() == QChar::Mark_NonSpacing; });
  return n;
}

// Recognises a duplicate by the wording of the database error, so it depends on that text and does
// not tell which column clashed.
bool es_unico(const std::runtime_error& e) { return QString::fromUtf8(e.what()).contains(QStringLiteral("UNIQUE")); }

}  // namespace

// "5" with 12 pieces typed gives counting and alerts on, stock 12 and minimum 5. With alerts
// omitted the 12 is kept and the minimum becomes 0; with stock omitted the typed number is
// dropped. Text that is not a number would give a minimum of 0.
ModoStock modo_de_eleccion(const QString& eleccion, long long stock_capturado) {
  if (eleccion == TEXTO_OMITIR_STOCK) return {.controla_stock = false, .alerta_stock = false};
  if (eleccion == TEXTO_OMITIR_ALERTAS)
    return {.controla_stock = true, .alerta_stock = false, .stock = stock_capturado, .stock_minimo = 0};
  return {
      .controla_stock = true, .alerta_stock = true, .stock = stock_capturado, .stock_minimo = eleccion.toLongLong()};
}

// The way back from the stored flags to the text of the list. Counting is tested before alerts, as
// it rules over them, and a minimum of 0 or less is offered as "1".
QString eleccion_de_variante(const Fila& v) {
  if (!v.bandera(QStringLiteral("controla_stock"))) return TEXTO_OMITIR_STOCK;
  if (!v.bandera(QStringLiteral("alerta_stock"))) return TEXTO_OMITIR_ALERTAS;
  const long long m = v.entero_opt(QStringLiteral("stock_minimo")).value_or(0);
  return m <= 0 ? QStringLiteral("1") : QString::number(m);
}

// The presence of producto_ decides between editing and adding, both here and when saving. A
// variant may be missing even when editing; then only the product's data is loaded.
FormularioProducto::FormularioProducto(QWidget* padre, Database& db, std::optional<Fila> producto,
                                       std::optional<VarianteConProducto> variante, bool puede_editar_precios,
                                       bool confirmar_antes_guardar, ObtenerEmpleado empleado_getter)
    : QDialog(padre),
      db_(db),
      producto_(std::move(producto)),
      variante_(std::move(variante)),
      puede_editar_precios_(puede_editar_precios),
      confirmar_(confirmar_antes_guardar),
      empleado_getter_(std::move(empleado_getter)) {
  const QString titulo = producto_ ? QStringLiteral("Editar producto") : QStringLiteral("Agregar producto");
  setWindowTitle(titulo);
  poner_icono_ventana(this, QStringLiteral("📦"));
  setMinimumWidth(720);
  setModal(true);

  auto* raiz = new QVBoxLayout(this);
  raiz->setContentsMargins(0, 0, 0, 0);
  raiz->setSpacing(0);
  raiz->addWidget(crear_encabezado(QStringLiteral("📦"), titulo, this));
  auto* cuerpo = new QVBoxLayout;
  cuerpo->setContentsMargins(28, 20, 28, 24);
  cuerpo->setSpacing(4);
  raiz->addLayout(cuerpo);

  // Dos campos por renglón; cada uno ocupa leyenda, control y ayuda para que las columnas no se desfasen.
  auto rejilla_nueva = [this](QWidget* dueno) {
    auto* g = new QGridLayout(dueno);
    g->setContentsMargins(0, 0, 0, 0);
    g->setHorizontalSpacing(16);
    g->setVerticalSpacing(4);
    g->setColumnStretch(0, 1);
    g->setColumnStretch(1, 1);
    return g;
  };
  // Each field takes a block of three grid rows, and n fills the blocks from left to right. For n
  // = 5, fila is (5 / 2) * 3 = 6 and col is 1: caption in row 6, control in 7 and help in 8, of
  // the right-hand column.
  auto poner = [this](QGridLayout* g, int n, const QString& leyenda, QWidget* control, const QString& ayuda = {}) {
    const int fila = (n / 2) * 3, col = n % 2;
    g->addWidget(crear_etiqueta(leyenda, "etiqueta", this), fila, col);
    g->addWidget(control, fila + 1, col);
    if (!ayuda.isEmpty()) {
      QLabel* a = crear_etiqueta(ayuda, "ayuda", this);
      a->setWordWrap(true);
      g->addWidget(a, fila + 2, col);
    }
  };

  auto* campos = new QWidget(this);
  QGridLayout* g = rejilla_nueva(campos);
  codigo = new QLineEdit(this);
  nombre = new QLineEdit(this);
  descripcion = new QLineEdit(this);
  categoria = new QComboBox(this);
  // The text can be typed freely, so it may not be in the list; saving deals with that.
  categoria->setEditable(true);
  proveedor = new QComboBox(this);
  precio_costo = campo_dinero(this);
  precio_venta = campo_dinero(this);
  stock = new QSpinBox(this);
  stock->setRange(0, 1000000);
  stock_minimo = new QComboBox(this);
  stock_minimo->addItems(OPCIONES_STOCK_MINIMO);
  poner(g, 0, QStringLiteral("Código de barras"), codigo);
  poner(g, 1, QStringLiteral("Nombre *"), nombre);
  poner(g, 2, QStringLiteral("Descripción"), descripcion);
  poner(g, 3, QStringLiteral("Categoría *"), categoria);
  poner(g, 4, QStringLiteral("Proveedor"), proveedor);
  poner(g, 5, QStringLiteral("Precio de costo *"), precio_costo);
  poner(g, 6, QStringLiteral("Precio de venta *"), precio_venta);
  poner(g, 7, QStringLiteral("Stock"), stock);
  poner(g, 8, QStringLiteral("Stock mínimo"), stock_minimo,
        QStringLiteral("¿No cuentas piezas? Elige «%1».").arg(TEXTO_OMITIR_STOCK));
  cuerpo->addWidget(campos);

  cuerpo->addSpacing(8);
  bloque_variante = new QWidget(this);
  QGridLayout* gv = rejilla_nueva(bloque_variante);
  tamano = new QLineEdit(this);
  sabor = new QLineEdit(this);
  poner(gv, 0, QStringLiteral("Tamaño"), tamano);
  poner(gv, 1, QStringLiteral("Sabor"), sabor);
  cuerpo->addWidget(bloque_variante);

  aviso = crear_etiqueta(QString(), "ayuda", this);
  aviso->setWordWrap(true);
  cuerpo->addWidget(aviso);

  cuerpo->addSpacing(18);
  auto* botones = new QHBoxLayout;
  botones->addStretch(1);
  QPushButton* guardar_b = crear_boton(QStringLiteral("Guardar"), EXITO, QStringLiteral("white"), this);
  QPushButton* cancelar_b = crear_boton(QStringLiteral("Cancelar"), FONDO_ALT, TEXTO_NEUTRO, this);
  botones->addWidget(guardar_b);
  botones->addWidget(cancelar_b);
  cuerpo->addLayout(botones);
  connect(guardar_b, &QPushButton::clicked, this, [this] { guardar(); });
  connect(cancelar_b, &QPushButton::clicked, this, &QDialog::reject);

  // This only affects the boxes. What protects the stored prices is guardar_sin_guardia(), which
  // ignores the boxes when the permission is missing.
  if (!puede_editar_precios_) {
    for (QDoubleSpinBox* p : {precio_costo, precio_venta}) {
      p->setReadOnly(true);
      p->setButtonSymbols(QAbstractSpinBox::NoButtons);
    }
  }

  // Carga. Una lista que no se puede leer deja el formulario usable con lo que haya.
  try {
    categoria->addItems(categorias_disponibles(db_));
  } catch (const std::runtime_error& e) {
    anotar_falla(QStringLiteral("ficha del producto"), e, QStringLiteral("leer las categorías"));
  }
  // Filling an empty combo selects its first entry. Without undoing that, a new product would
  // silently start with a category nobody chose.
  categoria->setCurrentIndex(-1);
  categoria->setEditText(QString());
  std::optional<std::int64_t> prov_elegido;
  if (producto_) {
    nombre->setText(texto_o_vacio(*producto_, "nombre"));
    descripcion->setText(texto_o_vacio(*producto_, "descripcion"));
    categoria->setEditText(texto_o_vacio(*producto_, "categoria"));
    precio_costo->setValue(producto_->real_opt(QStringLiteral("precio_costo")).value_or(0));
    precio_venta->setValue(producto_->real_opt(QStringLiteral("precio_venta")).value_or(0));
    prov_elegido = producto_->entero_opt(QStringLiteral("proveedor_id"));
    descripcion->setCursorPosition(0);  // un texto largo se lee desde el principio
  }
  if (variante_) {
    codigo->setText(texto_o_vacio(*variante_, "codigo"));
    // Kept as read so that saving can tell whether the user changed it. If the form opens with 12,
    // a sale leaves 11 and the box still says 12, the stock is marked to be kept and the 12 is not
    // written over the 11.
    stock_cargado_ = variante_->entero_opt(QStringLiteral("stock")).value_or(0);
    // Clamped while still a long long, since converting a larger number to int first could change
    // its value.
    stock->setValue(static_cast<int>(std::clamp<long long>(stock_cargado_, 0, 1000000)));
    tamano->setText(texto_o_vacio(*variante_, "tamano"));
    sabor->setText(texto_o_vacio(*variante_, "sabor"));
    // Se muestra el precio con el que de verdad se vende; si la variante tiene el suyo, ese.
    if (auto p = variante_->real_opt(QStringLiteral("precio_venta"))) precio_venta->setValue(*p);
    if (auto p = variante_->real_opt(QStringLiteral("precio_costo"))) precio_costo->setValue(*p);
    // The insertion below has to come before the selection: this combo is not editable, so
    // setCurrentText() ignores a text that is not in the list. The extra value goes ahead of the
    // last two options.
    const QString eleccion = eleccion_de_variante(*variante_);
    // Un mínimo guardado fuera de las opciones se ofrece tal cual, así guardar sin tocarlo lo respeta.
    if (stock_minimo->findText(eleccion) < 0) stock_minimo->insertItem(OPCIONES_STOCK_MINIMO.size() - 2, eleccion);
    stock_minimo->setCurrentText(eleccion);
  } else {
    // Without a variant the form starts without counting pieces, so the stock box will be disabled
    // until a minimum or the no-alerts option is chosen.
    stock_minimo->setCurrentText(TEXTO_OMITIR_STOCK);
  }
  // Remembered as the choice to return to if the user picks "new supplier" and then adds none.
  ultimo_proveedor_ = prov_elegido;
  cargar_proveedores(prov_elegido);

  // Connected after the load so that filling the fields does not run these slots halfway, with
  // part of the data still missing.
  connect(stock_minimo, &QComboBox::currentTextChanged, this, [this] { aplicar_modo_stock(); });
  connect(categoria, &QComboBox::editTextChanged, this, [this] { juzgar_bloque_variante(); });
  connect(proveedor, &QComboBox::currentIndexChanged, this, [this] { al_elegir_proveedor(); });

  setStyleSheet(hoja_de(padre));
  // Nothing fired during the load, so the two dependent states are set here. The stock mode has to
  // come after the stock was loaded, because it may reset the box to 0.
  juzgar_bloque_variante();
  aplicar_modo_stock();
  nombre->setFocus();
}

// Rebuilds the whole list: no supplier first, the stored ones next and the "new supplier" entry
// last. If they cannot be read, the two fixed entries remain and the form can still be used. The
// flag and the blocker keep the refill from being taken for a choice by the user.
void FormularioProducto::cargar_proveedores(std::optional<std::int64_t> elegir) {
  cargando_proveedores_ = true;
  QSignalBlocker quieto(proveedor);
  proveedor->clear();
  // An invalid QVariant marks "no supplier"; the rest of the form tests isValid() and not the
  // text.
  proveedor->addItem(SIN_PROVEEDOR, QVariant());
  try {
    for (const Fila& p : db_.listar_proveedores())
      proveedor->addItem(p.texto(QStringLiteral("nombre")), QVariant::fromValue<qlonglong>(p.entero("id")));
  } catch (const std::runtime_error& e) {
    anotar_falla(QStringLiteral("ficha del producto"), e, QStringLiteral("leer los proveedores"));
  }
  proveedor->addItem(TEXTO_NUEVO_PROVEEDOR, QVariant::fromValue<qlonglong>(NUEVO_PROVEEDOR));
  int i = 0;
  if (elegir) {
    // findData() gives -1 for a supplier that is no longer listed, and the selection then stays at
    // entry 0, no supplier.
    const int j = proveedor->findData(QVariant::fromValue<qlonglong>(*elegir));
    if (j > 0 && *elegir != NUEVO_PROVEEDOR) i = j;
  }
  proveedor->setCurrentIndex(i);
  cargando_proveedores_ = false;
}

// "New supplier" is an action and not a value. The ids are noted before opening the supplier form
// and compared with the list afterwards: with 3 and 7 before and 3, 7 and 9 after, 9 is selected.
// If no new id appears, the previous choice returns.
void FormularioProducto::al_elegir_proveedor() {
  if (cargando_proveedores_) return;
  const QVariant d = proveedor->currentData();
  if (!d.isValid() || d.toLongLong() != NUEVO_PROVEEDOR) {
    // An ordinary choice only has to be remembered, including the choice of no supplier.
    ultimo_proveedor_ = d.isValid() ? std::optional<std::int64_t>(d.toLongLong()) : std::nullopt;
    return;
  }
  std::set<std::int64_t> antes;
  for (int i = 0; i < proveedor->count(); ++i)
    if (proveedor->itemData(i).isValid()) antes.insert(proveedor->itemData(i).toLongLong());
  try {
    FormularioProveedor f(this, db_);
    ejecutar(f);
  } catch (const std::runtime_error& e) {
    showerror(QStringLiteral("No se pudo abrir"), mensaje_de(e), this);
  }
  std::optional<std::int64_t> elegir = ultimo_proveedor_;
  // This first reload only serves to find the new id; the one after the loop selects it, because a
  // supplier can only be selected once it is in the list.
  cargar_proveedores(std::nullopt);
  for (int i = 0; i < proveedor->count(); ++i) {
    const QVariant d2 = proveedor->itemData(i);
    if (d2.isValid() && d2.toLongLong() != NUEVO_PROVEEDOR && !antes.contains(d2.toLongLong())) {
      elegir = d2.toLongLong();
      break;
    }
  }
  cargar_proveedores(elegir);
  // Read back from the combo instead of copied from elegir, since the wanted supplier may no
  // longer be in the list and the selection would have fallen back to none.
  const QVariant d3 = proveedor->currentData();
  ultimo_proveedor_ = d3.isValid() ? std::optional<std::int64_t>(d3.toLongLong()) : std::nullopt;
}

// Omitting stock sets the box to 0 and locks it. Going back to a counting mode unlocks it but does
// not bring the earlier number back, so it has to be typed again.
void FormularioProducto::aplicar_modo_stock() {
  const QString e = stock_minimo->currentText();
  if (e == TEXTO_OMITIR_STOCK) {
    stock->setValue(0);
    stock->setEnabled(false);
    aviso->setText(QStringLiteral("Sin cuenta de piezas: se vende siempre y no se descuenta nada al vender."));
  } else if (e == TEXTO_OMITIR_ALERTAS) {
    stock->setEnabled(true);
    aviso->setText(QStringLiteral(
        "Se le sigue llevando la cuenta y se bloquea al llegar a cero; solo deja de avisar cuando está bajo."));
  } else {
    stock->setEnabled(true);
    aviso->setText(QString());
  }
}

// Both sides go through plano(), so accents, capitals and outer spaces do not affect the match.
// The result also decides where saving takes size and flavour from.
void FormularioProducto::juzgar_bloque_variante() {
  const QString c = plano(categoria->currentText());
  bool aplica = false;
  for (const QString& k : CATEGORIAS_CON_VARIANTE)
    if (plano(k) == c) aplica = true;
  bloque_variante->setVisible(aplica);
}

// Catches what fails outside the final write, such as rereading the categories; the write has its
// own, more specific messages.
void FormularioProducto::guardar() {
  try {
    guardar_sin_guardia();
  } catch (const std::runtime_error& e) {
    showerror(QStringLiteral("Error"), QStringLiteral("No se pudo guardar: %1").arg(mensaje_de(e)), this);
  }
}

// The order goes from checks to writes: required fields, category, data, confirmation and only
// then the product. Each early return leaves guardado false and the form open.
void FormularioProducto::guardar_sin_guardia() {
  const QString nom = nombre->text().trimmed();
  if (nom.isEmpty()) {
    showerror(QStringLiteral("Falta un dato"), QStringLiteral("El nombre del producto es obligatorio."), this);
    return;
  }
  const QString cat_tecleada = categoria->currentText().trimmed();
  if (cat_tecleada.isEmpty()) {
    showerror(QStringLiteral("Falta un dato"), QStringLiteral("La categoría es obligatoria."), this);
    return;
  }
  const ModoStock modo = modo_de_eleccion(stock_minimo->currentText(), stock->value());

  QString cat;
  // When the typed category matches a known one, the spelling from the list is used, so small
  // differences in typing do not create a second category.
  if (auto eq = categoria_equivalente(cat_tecleada, categorias_disponibles(db_))) {
    cat = *eq;
  } else {
    if (!askyesno(
            QStringLiteral("Categoría nueva"),
            QStringLiteral("«%1» no está en la lista.\n\n¿La agrego para los próximos productos?").arg(cat_tecleada),
            this))
      return;
    try {
      // The category is stored here, ahead of the product, so it remains in the list even if the
      // user then declines the final confirmation.
      cat = db_.agregar_categoria_propia(cat_tecleada, OPCIONES_CATEGORIA);
    } catch (const ErrorValidacion& e) {
      showerror(QStringLiteral("No se pudo crear"), e.mensaje(), this);
      return;
    }
    // Emptying and refilling the combo would announce passing texts as if they had been typed. The
    // blocker lasts only until the end of this branch.
    QSignalBlocker quieto(categoria);
    categoria->clear();
    categoria->addItems(categorias_disponibles(db_));
    categoria->setEditText(cat_tecleada);
  }
  categoria->setEditText(cat);

  // Tamaño y sabor: del bloque cuando se muestra; si no, los que ya tenía la variante (el enlace
  // con el teléfono crea variantes con ellos y este formulario no debe borrarlos).
  std::optional<QString> tam, sab;
  // isVisibleTo() asks whether the block would show if the form did, so the answer does not depend
  // on the form being on screen, as isVisible() would.
  if (bloque_variante->isVisibleTo(this)) {
    tam = o_nada(tamano->text());
    sab = o_nada(sabor->text());
  } else if (variante_) {
    tam = variante_->texto_opt(QStringLiteral("tamano"));
    sab = variante_->texto_opt(QStringLiteral("sabor"));
  }
  // A blank box goes as no code and not as empty text, so products without a barcode do not share
  // a same value that could clash as a duplicate.
  const std::optional<QString> cod = o_nada(codigo->text());

  DatosProducto dp{.nombre = nom,
                   .descripcion = descripcion->text().trimmed(),
                   .categoria = cat,
                   .precio_costo = precio_costo->value(),
                   .precio_venta = precio_venta->value()};
  // These fields have no box in the form. They are copied from the loaded product because the edit
  // sends the complete record, and without this they would go with their default values.
  if (producto_) {
    dp.proveedor = producto_->texto_opt(QStringLiteral("proveedor")).value_or(QString());
    dp.tipo_producto = texto_o_vacio(*producto_, "tipo_producto");
    dp.clave_prod_serv = texto_o_vacio(*producto_, "clave_prod_serv");
    dp.clave_unidad = texto_o_vacio(*producto_, "clave_unidad");
  } else {
    dp.proveedor = QString();
  }
  const QVariant pd = proveedor->currentData();
  // Neither "no supplier" nor the "new supplier" marker is an id, so in both cases proveedor_id
  // keeps its initial value.
  if (pd.isValid() && pd.toLongLong() != NUEVO_PROVEEDOR) dp.proveedor_id = pd.toLongLong();

  DatosVariante dv{.tamano = tam,
                   .sabor = sab,
                   .codigo = cod,
                   .stock = modo.stock,
                   .stock_minimo = modo.stock_minimo,
                   .controla_stock = modo.controla_stock,
                   .alerta_stock = modo.alerta_stock};

  if (producto_) {
    // El precio mostrado se guarda donde vive: en la variante si tiene el suyo, si no en el producto.
    const std::optional<double> pv_propio =
        variante_ ? variante_->real_opt(QStringLiteral("precio_venta")) : std::nullopt;
    const std::optional<double> pc_propio =
        variante_ ? variante_->real_opt(QStringLiteral("precio_costo")) : std::nullopt;
    const double pv_prod = producto_->real_opt(QStringLiteral("precio_venta")).value_or(0);
    const double pc_prod = producto_->real_opt(QStringLiteral("precio_costo")).value_or(0);
    // Without the permission the boxes are ignored and each stored price goes back to where it
    // was, including the absence of a price in the variant.
    if (!puede_editar_precios_) {
      dp.precio_venta = pv_prod;
      dp.precio_costo = pc_prod;
      dv.precio_venta = pv_propio;
      dv.precio_costo = pc_propio;
    } else {
      // If the product costs 20 and the variant has its own 25, the box shows 25; typing 27 writes
      // 27 to the variant and leaves the product at 20. With no price of its own, the 27 goes to
      // the product and the variant's stays empty. Sale price and cost are decided separately, as
      // a variant may have only one of them.
      if (pv_propio) {
        dv.precio_venta = precio_venta->value();
        dp.precio_venta = pv_prod;
      }
      if (pc_propio) {
        dv.precio_costo = precio_costo->value();
        dp.precio_costo = pc_prod;
      }
    }
    // El stock solo se escribe si se cambió: una venta hecha con la ficha abierta no se pierde.
    dv.conservar_stock = modo.controla_stock && stock->value() == stock_cargado_;
  } else if (!puede_editar_precios_) {
    // Someone without the price permission can still create a product, but it starts with both
    // prices at 0.
    dp.precio_venta = 0;
    dp.precio_costo = 0;
  }

  // Asked once everything has been validated and before the product is written, so answering no
  // leaves the stored product as it was.
  if (confirmar_ && producto_ &&
      !askyesno(QStringLiteral("Confirmar"), QStringLiteral("¿Guardar los cambios del producto '%1'?").arg(nom), this))
    return;

  try {
    // The employee is obtained at saving time; an empty getter means that no one is recorded.
    const std::optional<QString> quien = empleado_getter_ ? empleado_getter_() : std::nullopt;
    if (producto_) {
      db_.editar_producto(producto_->entero("id"), dp, quien);
      if (variante_) db_.editar_variante(variante_->entero("id"), dv, quien);
    } else {
      dp.descripcion = descripcion->text().trimmed();
      // A new product is handed over together with its single variant in one call, whereas an edit
      // updates each by its own id.
      db_.agregar_producto_con_variantes(dp, {dv});
    }
  } catch (const ErrorValidacion& e) {
    showerror(QStringLiteral("Error de validación"), e.mensaje(), this);
    return;
  } catch (const std::runtime_error& e) {
    // A repeated barcode arrives as a plain database error and not as a validation one, so its
    // technical text is replaced here by one the user can understand.
    if (es_unico(e))
      showerror(QStringLiteral("Error"), QStringLiteral("Ya existe un producto con ese código de barras."), this);
    else
      showerror(QStringLiteral("Error"), QStringLiteral("No se pudo guardar: %1").arg(mensaje_de(e)), this);
    return;
  }
  // Reached only when the writes raised no error, so callers can take an accepted form as a saved
  // one and reload their list.
  guardado = true;
  accept();
}

}  // namespace bruvela
