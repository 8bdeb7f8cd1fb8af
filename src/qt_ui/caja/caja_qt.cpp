/*
 * Builds the till page and connects its widgets to the cart, the database and the doors that other
 * windows supply. Text in the search box becomes result rows; a chosen row, or an exact code
 * followed by Enter, is read again from the database and handed to the cart. The cart in carrito_
 * is the one source of truth: actions change it and then call mostrar_carrito, which prices it and
 * repaints the rows, the total and the count of held sales. Charging needs an open shift and a
 * cart that is not empty, and the cart is emptied once the charge returns a sale id.
 */
#include "qt_ui/caja/caja_qt.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMetaMethod>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "nucleo/database.h"
#include "nucleo/errores.h"
#include "nucleo/numeros.h"
#include "qt_ui/kit/ayudas_qt.h"
#include "qt_ui/kit/dialogos_qt.h"
#include "qt_ui/kit/estilos_qt.h"
#include "qt_ui/kit/pantalla_qt.h"
#include "qt_ui/kit/tablas_qt.h"

namespace bruvela {

namespace {

constexpr int RESULTADOS_MAXIMOS = 15;
// Lo que se teclea se busca al hacer una pausa: la ráfaga de un lector de códigos es una sola búsqueda.
constexpr int MS_PAUSA_BUSQUEDA = 150;
constexpr int MS_RELOJ = 1000;
// Las líneas que se le guardan al aviso de la búsqueda, para que aparecer no mueva los botones.
constexpr int LINEAS_DEL_AVISO = 2;

// Toda acción de la caja termina con el cursor en la búsqueda: el lector de códigos escribe ahí.
class DevolverCursor {
 public:
  // Declare it first in an action: its destructor then runs on every return path, early ones
  // included, and after later locals such as a dialog have been destroyed, so the focus goes back
  // to the search box last.
  explicit DevolverCursor(TabVentas* pagina) : pagina_(pagina) {}
  ~DevolverCursor() { pagina_->enfocar_busqueda(); }
  // A copy would bring a second destructor and move the focus once more, perhaps while the action
  // is still running.
  DevolverCursor(const DevolverCursor&) = delete;
  DevolverCursor& operator=(const DevolverCursor&) = delete;

 private:
  TabVentas* pagina_;
};

void mostrar_error(const std::exception& e, QWidget* padre) {
  showerror(QStringLiteral("Error"), mensaje_de(e), padre);
}

std::vector<Columna> columnas_resultados() {
  // In each column, dibujar gives the text shown and ordenar the key compared when sorting. Prices
  // are therefore compared as numbers: 9 sorts before 10, although as text "10" would come first.
  // Names and categories are lowered so that capitals don't affect the order.
  return {
      Columna{
          .etiqueta = QStringLiteral("Nombre"),
          .dibujar =
              [](const Fila& f) { return nombre_con_variante(f.texto("nombre_producto"), descripcion_de_variante(f)); },
          .ancho = 380,
          .ordenar = [](const Fila& f) { return ClaveOrden(f.texto("nombre_producto").toLower()); }},
      Columna{
          .etiqueta = QStringLiteral("Categoría"),
          .dibujar =
              [](const Fila& f) {
                // A missing category and an empty one both end up as an empty string here, and so
                // both show the dash.
                QString c = f.texto_opt("categoria").value_or(QString());
                return c.isEmpty() ? QStringLiteral("—") : c;
              },
          .ancho = 160,
          .ordenar = [](const Fila& f) { return ClaveOrden(f.texto_opt("categoria").value_or(QString()).toLower()); },
          .centrada = true},
      Columna{.etiqueta = QStringLiteral("Precio"),
              .dibujar = [](const Fila& f) { return formato_moneda(f.real("precio_venta_efectivo")); },
              .ancho = 140,
              .ordenar = [](const Fila& f) { return ClaveOrden(f.real("precio_venta_efectivo")); },
              .centrada = true},
      Columna{.etiqueta = QStringLiteral("Stock"),
              .dibujar =
                  [](const Fila& f) {
                    return f.bandera("controla_stock") ? QString::number(f.entero("stock")) : QStringLiteral("—");
                  },
              .ancho = 120,
              .ordenar = [](const Fila& f) { return ClaveOrden(f.entero("stock")); },
              .centrada = true},
  };
}

std::vector<Columna> columnas_carrito() {
  // These columns read the keys that mostrar_carrito puts in each Fila, so a key renamed there
  // must be renamed here too. The product column shows "producto", with variant and price label,
  // but sorts by the plain "nombre".
  return {
      Columna{.etiqueta = QStringLiteral("Producto"),
              .dibujar = [](const Fila& f) { return f.texto("producto"); },
              .ancho = 420,
              .ordenar = [](const Fila& f) { return ClaveOrden(f.texto("nombre").toLower()); }},
      Columna{.etiqueta = QStringLiteral("Cant."),
              .dibujar = [](const Fila& f) { return texto_real(f.real("cantidad")); },
              .ancho = 120,
              .ordenar = [](const Fila& f) { return ClaveOrden(f.real("cantidad")); },
              .centrada = true},
      Columna{.etiqueta = QStringLiteral("P. Unit."),
              .dibujar = [](const Fila& f) { return formato_moneda(f.real("precio_unitario")); },
              .ancho = 160,
              .ordenar = [](const Fila& f) { return ClaveOrden(f.real("precio_unitario")); },
              .centrada = true},
      Columna{.etiqueta = QStringLiteral("Subtotal"),
              .dibujar = [](const Fila& f) { return formato_moneda(f.real("subtotal")); },
              .ancho = 180,
              .ordenar = [](const Fila& f) { return ClaveOrden(f.real("subtotal")); },
              .centrada = true},
  };
}

}  // namespace

// Widgets come first, then the connections, then the first fill, because refrescar_sucursal,
// mostrar_carrito and buscar write to widgets that must already exist. An empty empleado_getter is
// replaced by one that returns nothing, so usuario() can call it without checking; calling an
// empty std::function would throw.
TabVentas::TabVentas(Database& db, ObtenerEmpleado empleado_getter, bool oscuro_, AlVender al_vender, QWidget* parent)
    : QWidget(parent),
      oscuro(oscuro_),
      db_(db),
      empleado_getter_(empleado_getter ? std::move(empleado_getter) : [] { return std::optional<QString>(); }),
      al_vender_(std::move(al_vender)) {
  // The owner can replace these doors after construction, since each is looked up only when its
  // action runs. The defaults report that nothing happened: no sale id here makes finalizar_venta
  // leave the cart untouched, and false from the others skips the repaint or refresh that would
  // follow.
  puertas.cobrar = [](QWidget* w, Database&, const std::vector<RenglonCarrito>&,
                      const ObtenerEmpleado&) -> std::optional<std::int64_t> {
    showinfo(QStringLiteral("Cobro no disponible"),
             QStringLiteral("El cobro todavía no está disponible en esta versión. El carrito se queda como está."), w);
    return std::nullopt;
  };
  puertas.ver_ticket = [](QWidget* w, Database&, const VentaConDetalle& v) {
    showinfo(QStringLiteral("Venta registrada"),
             QStringLiteral("Venta %1 registrada.").arg(formato_folio(v.venta.entero("id"))), w);
  };
  puertas.abrir_turno = [](QWidget* w, Database&, const std::optional<QString>&) {
    showinfo(QStringLiteral("Turno de caja"),
             QStringLiteral("Abrir un turno todavía no está disponible desde esta pantalla."), w);
    return false;
  };
  puertas.corte_de_caja = [](QWidget* w, Database&, const Fila&) {
    showinfo(QStringLiteral("Turno de caja"),
             QStringLiteral("El corte de caja todavía no está disponible desde esta pantalla."), w);
    return false;
  };
  puertas.devolucion = [](QWidget* w, Database&, const ObtenerEmpleado&) {
    showinfo(QStringLiteral("Devoluciones"),
             QStringLiteral("Las devoluciones todavía no están disponibles en esta versión."), w);
    return false;
  };

  auto* raiz = new QVBoxLayout(this);
  raiz->setContentsMargins(0, 0, 0, 0);
  raiz->setSpacing(0);
  QLabel* banda = crear_encabezado(QStringLiteral("🛒"), QStringLiteral("Caja"), this);
  raiz->addWidget(banda);
  // La sucursal va a la derecha de la banda, donde cabe entera; la dirección puede ser larga: se
  // recorta antes de empujar la página más allá de la pantalla.
  auto* en_banda = new QHBoxLayout(banda);
  // This layout sits on the banner label, which paints its own title. The left margin of 160 keeps
  // the branch text from starting over it.
  en_banda->setContentsMargins(160, 0, 20, 0);
  sucursal_ = new EtiquetaQueSeEncoge(QString(), banda);
  sucursal_->setObjectName(QStringLiteral("sucursal"));
  sucursal_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  sucursal_->setStyleSheet(
      QStringLiteral("QLabel { color: white; background: transparent; padding: 0; font-size: %1pt; }").arg(PT_BASE));
  en_banda->addWidget(sucursal_, 1);
  auto* cuerpo = new QVBoxLayout;
  cuerpo->setContentsMargins(20, 14, 20, 14);
  cuerpo->setSpacing(8);
  raiz->addLayout(cuerpo, 1);

  auto* fila_busqueda = new QHBoxLayout;
  fila_busqueda->addWidget(crear_etiqueta(QStringLiteral("BUSCAR PRODUCTO (Nombre o Código)"), "etiqueta", this));
  busqueda_ = new QLineEdit(this);
  busqueda_->setObjectName(QStringLiteral("busqueda"));
  busqueda_->setMinimumWidth(420);
  fila_busqueda->addWidget(busqueda_, 1);
  cuerpo->addLayout(fila_busqueda);

  aviso_busqueda_ = crear_etiqueta(QString(), "aviso", this);
  aviso_busqueda_->setObjectName(QStringLiteral("aviso_busqueda"));
  aviso_busqueda_->setWordWrap(true);
  QSizePolicy reservado = aviso_busqueda_->sizePolicy();
  // A hidden widget normally gives up its place in the layout. Retaining its size, together with
  // the minimum height set near the end of the constructor, keeps the table and buttons below from
  // jumping when the notice appears.
  reservado.setRetainSizeWhenHidden(true);
  aviso_busqueda_->setSizePolicy(reservado);
  aviso_busqueda_->hide();
  cuerpo->addWidget(aviso_busqueda_);

  modelo_resultados_ = new ModeloTabla(columnas_resultados(), {}, {}, {}, this);
  // The view shows the proxy, not the model, so a view row is a position in the current sort
  // order. It has to go through mapToSource before it is used with modelo_resultados_; the cart
  // table follows the same rule.
  std::tie(tabla_resultados_, proxy_resultados_) = armar_tabla(
      modelo_resultados_, [this] { agregar_elegido(); }, this);
  tabla_resultados_->setObjectName(QStringLiteral("resultados"));
  // Sends the table's key presses through eventFilter, which turns Enter into adding the selected
  // row.
  tabla_resultados_->installEventFilter(this);
  cuerpo->addWidget(tabla_resultados_, 2);

  auto* tira = new QHBoxLayout;
  reloj_ = new QLabel(this);
  reloj_->setObjectName(QStringLiteral("reloj"));
  reloj_->setStyleSheet(
      QStringLiteral("QLabel { font-weight: bold; font-size: %1pt; background: transparent; }").arg(PT_MEDIANA));
  tira->addWidget(reloj_);
  tira->addStretch(1);
  auto* servicio_b =
      crear_boton(QStringLiteral("✨ Servicio"), VIOLETA, QStringLiteral("white"), this, {.con_ayuda = true});
  boton_en_espera_ =
      crear_boton(QStringLiteral("📋 En espera (0)"), AZUL_SUAVE, PRIMARIO_OSCURO(), this, {.con_ayuda = true});
  auto* apartar_b = crear_boton(QStringLiteral("⏸ Venta en espera"), PRIMARIO(), QStringLiteral("white"), this,
                                {.con_ayuda = true});
  auto* devolucion_b =
      crear_boton(QStringLiteral("↩ Devolución"), PELIGRO, QStringLiteral("white"), this, {.con_ayuda = true});
  for (auto* b : {servicio_b, boton_en_espera_, apartar_b, devolucion_b}) tira->addWidget(b);
  cuerpo->addLayout(tira);

  modelo_carrito_ = new ModeloTabla(columnas_carrito(), {}, {}, {}, this);
  std::tie(tabla_carrito_, proxy_carrito_) = armar_tabla(modelo_carrito_, {}, this);
  tabla_carrito_->setObjectName(QStringLiteral("carrito"));
  // Elegir un renglón con el ratón no le quita el cursor a la búsqueda.
  tabla_carrito_->setFocusPolicy(Qt::NoFocus);
  cuerpo->addWidget(tabla_carrito_, 3);

  auto* pie = new QHBoxLayout;
  total_ = new QLabel(this);
  total_->setObjectName(QStringLiteral("total"));
  total_->setStyleSheet(QStringLiteral("QLabel { font-size: 26pt; font-weight: bold; background: transparent; }"));
  pie->addWidget(total_);
  pie->addStretch(1);
  auto* quitar_b = crear_boton(QStringLiteral("Quitar"), FONDO_ALT, TEXTO_NEUTRO, this, {.con_ayuda = true});
  auto* vaciar_b = crear_boton(QStringLiteral("Vaciar"), FONDO_ALT, TEXTO_NEUTRO, this, {.con_ayuda = true});
  // Signos que traen todas las letras del sistema y la incluida (los de ancho completo no).
  auto* menos_b = crear_boton(QStringLiteral("−"), PELIGRO, QStringLiteral("white"), this);
  menos_b->setObjectName(QStringLiteral("menos"));
  menos_b->setToolTip(QStringLiteral("Una unidad menos del renglón elegido (en cero se quita)"));
  auto* mas_b = crear_boton(QStringLiteral("+"), EXITO, QStringLiteral("white"), this);
  mas_b->setObjectName(QStringLiteral("mas"));
  mas_b->setToolTip(QStringLiteral("Una unidad más del renglón elegido"));
  for (auto* b : {menos_b, mas_b}) {  // el signo solo, a letra chica, casi no se ve
    b->setMinimumWidth(52);
    // The new rule is appended to the button's own style sheet, because setStyleSheet replaces the
    // whole sheet and the colours would be lost.
    b->setStyleSheet(b->styleSheet() + QStringLiteral("QPushButton { font-size: %1pt; }\n").arg(PT_MEDIANA + 4));
  }
  // El color de la Caja se lee una vez: un cambio llega cuando se vuelve a armar la ventana.
  auto* finalizar_b = crear_boton(QStringLiteral("Finalizar venta"), color_de_la_caja(db_), TEXTO_VENTAS, this,
                                  {.grande = true, .con_ayuda = true});
  for (auto* b : {quitar_b, vaciar_b, menos_b, mas_b, finalizar_b}) pie->addWidget(b);
  cuerpo->addLayout(pie);

  pausa_busqueda_ = new QTimer(this);
  pausa_busqueda_->setSingleShot(true);
  pausa_busqueda_->setInterval(MS_PAUSA_BUSQUEDA);
  connect(pausa_busqueda_, &QTimer::timeout, this, [this] { buscar(); });
  // Lo tecleado espera la pausa; un texto puesto desde el código, o la caja vacía, busca ya.
  connect(busqueda_, &QLineEdit::textChanged, this, [this] {
    // QLineEdit sets isModified when the user edits and resets it on setText. Typing therefore
    // restarts the 150 ms timer on each key, and a burst of 13 characters ends in one search,
    // while clear() goes straight to buscar() and empties the results at once.
    if (busqueda_->isModified() && !busqueda_->text().isEmpty())
      pausa_busqueda_->start();
    else
      buscar();
  });
  connect(busqueda_, &QLineEdit::returnPressed, this, [this] { al_pulsar_enter(); });
  connect(servicio_b, &QPushButton::clicked, this, [this] { agregar_servicio(); });
  connect(boton_en_espera_, &QPushButton::clicked, this, [this] { ver_en_espera(); });
  connect(apartar_b, &QPushButton::clicked, this, [this] { poner_en_espera(); });
  connect(devolucion_b, &QPushButton::clicked, this, [this] { abrir_devolucion(); });
  connect(quitar_b, &QPushButton::clicked, this, [this] { quitar(); });
  connect(vaciar_b, &QPushButton::clicked, this, [this] { vaciar(); });
  connect(menos_b, &QPushButton::clicked, this, [this] { restar_uno(); });
  connect(mas_b, &QPushButton::clicked, this, [this] { sumar_uno(); });
  connect(finalizar_b, &QPushButton::clicked, this, [this] { finalizar_venta(); });

  // The style sheet goes in before the notice is measured. Its font is applied when the widget is
  // polished, so without ensurePolished the metrics could belong to the unstyled font. With a line
  // spacing of 18 pixels, the two reserved lines come to 36.
  setStyleSheet(hoja(oscuro));
  aviso_busqueda_->ensurePolished();
  aviso_busqueda_->setMinimumHeight(LINEAS_DEL_AVISO * aviso_busqueda_->fontMetrics().lineSpacing());
  refrescar_sucursal();
  mostrar_carrito();
  buscar();
  temporizador_ = new QTimer(this);
  temporizador_->setInterval(MS_RELOJ);
  connect(temporizador_, &QTimer::timeout, this, [this] { marcar_reloj(); });
  temporizador_->start();
  // The timer first fires after a full second; this call keeps the clock from starting blank.
  marcar_reloj();
}

std::optional<QString> TabVentas::usuario() const { return empleado_getter_(); }

void TabVentas::marcar_reloj() { reloj_->setText(db_.ahora().toString(QStringLiteral("dd/MM/yyyy  HH:mm:ss"))); }

// Reads the branch data, the shift button and the results again, and leaves the cart rows as they
// were last painted. Since it goes through buscar(), a pending typed search is run now rather than
// after its pause.
void TabVentas::refrescar() {
  refrescar_sucursal();
  pedir_pintar_turno();
  buscar();
  enfocar_busqueda();
}

void TabVentas::refrescar_sucursal() {
  // Each key is read on its own, so a failed read is logged, counts as empty and leaves the other
  // parts in place.
  auto leer = [this](const QString& clave) {
    try {
      return db_.get_config(clave).trimmed();
    } catch (const std::runtime_error& e) {
      anotar_falla(QStringLiteral("caja"), e, QStringLiteral("No se pudo leer un dato de la sucursal"));
      return QString();
    }
  };
  // Only parts with text are joined, so no separator is left dangling. Branch "Centro", address
  // "Calle 5", no town and phone "555" give "Sucursal Centro  ·  Calle 5  ·  Tel: 555".
  QStringList partes;
  if (QString s = leer(CLAVE_SUCURSAL_NEGOCIO); !s.isEmpty()) partes << QStringLiteral("Sucursal ") + s;
  QStringList lugar;
  for (const QString& c : {CLAVE_DIRECCION_NEGOCIO, CLAVE_LOCALIDAD_NEGOCIO})
    if (QString s = leer(c); !s.isEmpty()) lugar << s;
  if (!lugar.isEmpty()) partes << lugar.join(QStringLiteral(", "));
  if (QString s = leer(CLAVE_TELEFONO_NEGOCIO); !s.isEmpty()) partes << QStringLiteral("Tel: ") + s;
  sucursal_->setText(partes.join(QStringLiteral("  ·  ")));
}

void TabVentas::enfocar_busqueda() {
  // Actions can be called while another page is showing; a hidden till must not claim the focus.
  if (!isVisible()) return;
  busqueda_->setFocus();
  // With the old text selected, the next scan or key replaces it instead of being appended to it.
  busqueda_->selectAll();
}

// La ventana se muestra después de armar sus páginas y reparte el foco al mostrarse: la búsqueda
// lo toma en cuanto la caja se ve, también al arrancar.
void TabVentas::showEvent(QShowEvent* evento) {
  QWidget::showEvent(evento);
  // The zero delay lets the window finish handing out focus during its own show events first.
  // Passing this as context drops the call if the page is destroyed before it runs.
  QTimer::singleShot(0, this, [this] { enfocar_busqueda(); });
}

// ----- Búsqueda -----

void TabVentas::buscar() {
  // A direct call covers whatever was waiting, so the timer is stopped to avoid running the same
  // search a second time.
  pausa_busqueda_->stop();
  const QString texto = busqueda_->text();
  std::vector<Fila> filas;
  if (!texto.isEmpty()) {
    try {
      filas = db_.buscar_variantes(texto, true, std::nullopt, QStringLiteral("todo"), RESULTADOS_MAXIMOS);
    } catch (const std::runtime_error& e) {
      mostrar_error(e, this);
    }
  }
  // Has to be worked out before filas is moved into the model on the next line. Text made only of
  // spaces is searched but brings up no notice, because its trimmed form is empty.
  const bool nada = filas.empty() && !texto.trimmed().isEmpty();
  modelo_resultados_->poner(std::move(filas));
  if (nada) {
    aviso_busqueda_->setText(QStringLiteral("Nada con «%1». Si lo escaneaste, ese código todavía no está dado de alta "
                                            "en ningún producto: se le pone al editarlo en el catálogo.")
                                 .arg(texto.trimmed()));
    aviso_busqueda_->show();
  } else {
    aviso_busqueda_->hide();
  }
}

// Lo que manda un lector de códigos tras el código: primero el código exacto, luego el primer resultado.
void TabVentas::al_pulsar_enter() {
  const DevolverCursor cursor(this);  // y con el texto elegido: el siguiente escaneo lo reemplaza
  // Read before stop(), which would make it false. It records that the results on screen may still
  // belong to earlier text.
  const bool pendiente = pausa_busqueda_->isActive();
  pausa_busqueda_->stop();
  const QString texto = busqueda_->text().trimmed();
  if (!texto.isEmpty()) {
    std::optional<Fila> exacta;
    try {
      // The exact code is looked up directly, without using the result list, so a scanner that
      // sends Enter before the 150 ms pause ends still gets the right product.
      if (auto v = db_.variante_por_codigo(texto)) {
        exacta = db_.obtener_variante(v->entero("id"));
        if (!exacta) return;  // desapareció entre las dos lecturas
      }
    } catch (const std::runtime_error& e) {
      mostrar_error(e, this);
      return;
    }
    if (exacta) {
      // The box is cleared only if the cart accepted the variant. After a refusal the text stays,
      // selected by DevolverCursor, ready to be corrected or overwritten.
      if (agregar_variante(*exacta)) busqueda_->clear();
      return;
    }
  }
  // Without this search, row 0 could be the first match of the previous text, and the wrong
  // product would go into the cart.
  if (pendiente) buscar();  // el primer resultado ha de ser el del texto tecleado
  if (proxy_resultados_->rowCount() == 0) return;
  tabla_resultados_->selectRow(0);
  agregar_elegido();
}

void TabVentas::agregar_elegido() {
  const DevolverCursor cursor(this);
  const auto filas = tabla_resultados_->selectionModel()->selectedRows();
  if (filas.isEmpty()) return;
  // The selected index belongs to the proxy. If the table is sorted so that view row 0 is model
  // row 7, it is row 7 that must be read.
  const Fila* f = modelo_resultados_->fila(proxy_resultados_->mapToSource(filas.first()).row());
  if (!f) return;
  std::optional<Fila> variante;
  try {
    // The row dates from the last search, so the variant is read again by id and the cart receives
    // its current data. If it no longer exists, nothing is added and the search text stays.
    variante = db_.obtener_variante(f->entero("id"));
  } catch (const std::runtime_error& e) {
    mostrar_error(e, this);
    return;
  }
  if (variante && agregar_variante(*variante)) busqueda_->clear();
}

bool TabVentas::eventFilter(QObject* objeto, QEvent* evento) {
  if (objeto == tabla_resultados_ && evento->type() == QEvent::KeyPress) {
    const int tecla = static_cast<QKeyEvent*>(evento)->key();
    if (tecla == Qt::Key_Return || tecla == Qt::Key_Enter) {
      agregar_elegido();
      // Returning true consumes the key, so the table doesn't handle the same Enter as well.
      return true;
    }
  }
  return QWidget::eventFilter(objeto, evento);
}

// ----- Carrito -----

bool TabVentas::agregar_variante(const Fila& variante) {
  // The cart decides whether the variant fits; a returned notice means it was refused, and false
  // tells the callers to keep the search text.
  if (auto aviso = carrito_.agregar_variante(variante)) {
    showwarning(aviso->titulo, aviso->texto, this);
    return false;
  }
  const auto& r = carrito_.renglones();
  // Finds the line to highlight: with variants 4, 7 and 9 in the cart, adding 7 gives i = 1. If
  // nothing matched, i would equal the size, and mostrar_carrito would then select nothing.
  std::size_t i = 0;
  while (i < r.size() && r[i].variante_id != variante.entero("id")) ++i;
  mostrar_carrito(i);
  return true;
}

void TabVentas::agregar_servicio() {
  const DevolverCursor cursor(this);
  DialogoElegirServicio d(this, db_, puertas.bascula);
  // Accepting the dialog is not enough: both the service and the quantity must be filled in, since
  // they are dereferenced just below.
  if (ejecutar(d) != QDialog::Accepted || !d.servicio || !d.cantidad) return;
  carrito_.agregar_servicio(*d.servicio, *d.cantidad);
  const auto& r = carrito_.renglones();
  std::size_t i = 0;
  while (i < r.size() && r[i].servicio_id != d.servicio->entero("id")) ++i;
  mostrar_carrito(i);
}

// Repaints everything that depends on the cart, so each change to carrito_ must be followed by
// this call. The argument elegir is a cart position, not a table row; without it no row is
// selected here.
void TabVentas::mostrar_carrito(std::optional<std::size_t> elegir) {
  const auto& renglones = carrito_.renglones();
  CarritoPreciado precios;
  try {
    precios = carrito_.preciar(db_);
  } catch (const std::runtime_error& e) {
    anotar_falla(QStringLiteral("caja"), e, QStringLiteral("Carrito a precio de lista"));
    // Sin la regla del almacén se muestra el precio de lista; el cobro vuelve a preciar.
    precios = {};
    double suma = 0;
    for (const auto& r : renglones) {
      precios.renglones.push_back({r.cantidad * r.precio_unitario, std::nullopt});
      suma += r.cantidad * r.precio_unitario;
    }
    precios.total = redondear_moneda(suma);
    mostrar_error(e, this);
  }
  std::vector<Fila> filas;
  for (std::size_t i = 0; i < renglones.size(); ++i) {
    const RenglonCarrito& r = renglones[i];
    const PrecioRenglon& p = precios.renglones[i];
    QString producto = nombre_con_variante(r.nombre, r.variante_desc);
    if (p.etiqueta) producto += QStringLiteral(" 🏷 ") + *p.etiqueta;
    Fila f;
    // Keeps the position in the cart with the row, so that it survives any sorting of the table.
    f.poner(QStringLiteral("indice"), static_cast<long long>(i));
    f.poner(QStringLiteral("nombre"), r.nombre);
    f.poner(QStringLiteral("producto"), producto);
    f.poner(QStringLiteral("cantidad"), r.cantidad);
    f.poner(QStringLiteral("precio_unitario"), r.precio_unitario);
    f.poner(QStringLiteral("subtotal"), p.subtotal);
    filas.push_back(std::move(f));
  }
  modelo_carrito_->poner(std::move(filas));
  if (elegir && *elegir < renglones.size()) {
    // The row is searched for in view order because sorting may have moved it: cart position 2 can
    // be showing in view row 0.
    for (int fila = 0; fila < proxy_carrito_->rowCount(); ++fila) {
      const Fila* f = modelo_carrito_->fila(proxy_carrito_->mapToSource(proxy_carrito_->index(fila, 0)).row());
      if (f && std::size_t(f->entero("indice")) == *elegir) {
        tabla_carrito_->selectRow(fila);
        break;
      }
    }
  }
  total_->setText(QStringLiteral("TOTAL: ") + formato_moneda(precios.total));
  // The held-sale count is refreshed here too, which is why holding or resuming a sale also ends
  // in mostrar_carrito.
  boton_en_espera_->setText(QStringLiteral("📋 En espera (%1)").arg(carrito_.ventas_en_espera().size()));
}

// Returns the cart position stored in "indice", which quitar, sumar_uno and restar_uno pass on to
// the cart. The view row would point at another line as soon as the table was sorted.
std::optional<std::size_t> TabVentas::renglon_elegido() const {
  const auto filas = tabla_carrito_->selectionModel()->selectedRows();
  if (filas.isEmpty()) return std::nullopt;
  const Fila* f = modelo_carrito_->fila(proxy_carrito_->mapToSource(filas.first()).row());
  if (!f) return std::nullopt;
  return std::size_t(f->entero("indice"));
}

void TabVentas::quitar() {
  const DevolverCursor cursor(this);
  auto i = renglon_elegido();
  if (!i) return;
  if (!askyesno(QStringLiteral("Confirmar"), QStringLiteral("¿Quitar este producto del carrito?"), this)) return;
  carrito_.quitar(*i);
  mostrar_carrito();
}

void TabVentas::vaciar() {
  const DevolverCursor cursor(this);
  if (carrito_.vacio()) return;
  if (!askyesno(QStringLiteral("Confirmar"), QStringLiteral("¿Vaciar el carrito?"), this)) return;
  carrito_.vaciar();
  mostrar_carrito();
}

void TabVentas::sumar_uno() {
  const DevolverCursor cursor(this);
  auto i = renglon_elegido();
  if (!i) {
    showinfo(QStringLiteral("Aviso"), QStringLiteral("Selecciona un producto del carrito primero."), this);
    return;
  }
  // A notice doesn't end the action: the cart is repainted either way and the same line stays
  // selected, so the button can be pressed repeatedly.
  if (auto aviso = carrito_.sumar_uno(*i)) showwarning(aviso->titulo, aviso->texto, this);
  mostrar_carrito(*i);
}

void TabVentas::restar_uno() {
  const DevolverCursor cursor(this);
  auto i = renglon_elegido();
  if (!i) {
    showinfo(QStringLiteral("Aviso"), QStringLiteral("Selecciona un producto del carrito primero."), this);
    return;
  }
  // The cart itself returns which line to select afterwards, since the line may have gone on
  // reaching zero and its old position can't be relied on.
  mostrar_carrito(carrito_.restar_uno(*i));
}

// ----- Ventas en espera -----

void TabVentas::poner_en_espera() {
  const DevolverCursor cursor(this);
  // The cart reports false when there is nothing to hold. The time comes from db_.ahora(), the
  // same clock the page shows.
  if (!carrito_.poner_en_espera(db_.ahora())) {
    showinfo(QStringLiteral("Carrito vacío"), QStringLiteral("No hay ninguna venta en curso para poner en espera."),
             this);
    return;
  }
  busqueda_->clear();
  mostrar_carrito();
}

void TabVentas::ver_en_espera() {
  const DevolverCursor cursor(this);
  if (carrito_.ventas_en_espera().empty()) {
    showinfo(QStringLiteral("Ventas en espera"), QStringLiteral("No hay ventas en espera."), this);
    return;
  }
  // The question is asked only when a sale is in progress; with an empty cart the held sale is
  // resumed straight away.
  if (!carrito_.vacio() &&
      !askyesno(QStringLiteral("Hay una venta en curso"),
                QStringLiteral("Se va a reanudar la venta en espera y la actual se pondrá en espera a su vez. "
                               "¿Continuar?"),
                this))
    return;
  carrito_.reanudar(db_.ahora());
  mostrar_carrito();
}

// ----- Cobro, devoluciones y turno -----

void TabVentas::finalizar_venta() {
  // The checks run in a fixed order, open shift first and then a cart with lines, so the charging
  // door opens only when both hold. A cancelled or failed charge returns before anything is
  // cleared, and the cart can be charged again.
  const DevolverCursor cursor(this);
  try {
    if (!db_.turno_abierto()) {
      showerror(QStringLiteral("Sin turno de caja abierto"),
                QStringLiteral("No hay un turno de caja abierto. Abre un turno antes de cobrar."), this);
      return;
    }
  } catch (const std::runtime_error& e) {
    mostrar_error(e, this);
    return;
  }
  if (carrito_.vacio()) {
    showinfo(QStringLiteral("Carrito vacío"), QStringLiteral("Agrega al menos un producto antes de vender."), this);
    return;
  }
  std::optional<std::int64_t> venta_id;
  try {
    if (puertas.cobrar) venta_id = puertas.cobrar(this, db_, carrito_.renglones(), empleado_getter_);
  } catch (const std::runtime_error& e) {
    mostrar_error(e, this);
    return;
  }
  if (!venta_id) return;
  // The sale is already registered, so the cart is emptied before the ticket is read. If that read
  // fails, the error is shown, but the sold lines are no longer there to be charged twice, and
  // al_vender_ is still told.
  carrito_.vaciar();
  mostrar_carrito();
  buscar();
  try {
    const VentaConDetalle venta = db_.obtener_venta(*venta_id);
    if (venta.existe() && puertas.ver_ticket) puertas.ver_ticket(this, db_, venta);
  } catch (const std::runtime_error& e) {
    mostrar_error(e, this);
  }
  if (al_vender_) al_vender_(venta_id);
}

void TabVentas::abrir_devolucion() {
  const DevolverCursor cursor(this);
  bool registrada = false;
  try {
    // An empty door counts as nothing registered, and so does one that throws, because registrada
    // then keeps its false.
    registrada = puertas.devolucion && puertas.devolucion(this, db_, empleado_getter_);
  } catch (const std::runtime_error& e) {
    mostrar_error(e, this);
  }
  if (!registrada) return;
  buscar();
  // There is no new sale to name, so the callback gets no id; that is how it tells a return from a
  // sale.
  if (al_vender_) al_vender_(std::nullopt);
}

void TabVentas::turno() {
  const DevolverCursor cursor(this);
  std::optional<Fila> abierto;
  try {
    abierto = db_.turno_abierto();
  } catch (const std::runtime_error& e) {
    mostrar_error(e, this);
    return;
  }
  if (abierto) {
    // cerrar_turno looks up the open shift again for itself, since it is public and can also be
    // called without passing through here. In that case no DevolverCursor moves the focus.
    cerrar_turno();
    return;
  }
  bool abrio = false;
  try {
    abrio = puertas.abrir_turno && puertas.abrir_turno(this, db_, usuario());
  } catch (const std::runtime_error& e) {
    mostrar_error(e, this);
  }
  if (abrio) pedir_pintar_turno();
}

void TabVentas::cerrar_turno() {
  bool cerro = false;
  try {
    auto abierto = db_.turno_abierto();
    if (!abierto) return;
    cerro = puertas.corte_de_caja && puertas.corte_de_caja(this, db_, *abierto);
  } catch (const std::runtime_error& e) {
    mostrar_error(e, this);
  }
  if (cerro) pedir_pintar_turno();
}

std::optional<PendienteDePagina> TabVentas::pendiente() {
  // Held sales take precedence; the cart in progress is reported only when the base class has
  // nothing pending.
  if (auto en_espera = PaginaCaja::pendiente()) return en_espera;
  if (carrito_.vacio()) return std::nullopt;
  return PendienteDePagina{
      QStringLiteral("Venta en curso"),
      QStringLiteral("Hay una venta en curso sin cobrar. Cóbrala o vacía el carrito antes de cerrar el sistema."),
      QStringLiteral("Hay una venta en curso sin cobrar. Cóbrala o vacía el carrito antes de cambiar de usuario."),
      [this] { enfocar_busqueda(); }};
}

// Gives one entry per held sale, in the same order. A sale without a valid time yields an empty
// entry instead of being skipped, so the size still matches cuantas_en_espera().
std::vector<std::optional<QDateTime>> TabVentas::horas_en_espera() const {
  std::vector<std::optional<QDateTime>> horas;
  for (const VentaEnEspera& v : ventas_en_espera())
    horas.push_back(v.hora.isValid() ? std::optional<QDateTime>(v.hora) : std::nullopt);
  return horas;
}

void TabVentas::pedir_pintar_turno() {
  if (puertas.pintar_turno) {
    puertas.pintar_turno();
    return;
  }
  QWidget* ventana = window();
  // Without a parent the page is its own window, and there is no main window to ask.
  if (!ventana || ventana == this) return;
  // The method is found by name in the meta-object, which spares this file from knowing the
  // window's class. It must be a slot or invokable with exactly this signature; otherwise the
  // index is -1 and nothing happens. The direct connection repaints before this call returns.
  const int i = ventana->metaObject()->indexOfMethod("pintar_turno()");
  if (i >= 0) ventana->metaObject()->method(i).invoke(ventana, Qt::DirectConnection);
}

}  // namespace bruvela
