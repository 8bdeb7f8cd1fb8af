/*
 * Builds the main window from the page registry: rail buttons, a stack of pages, a top bar, three
 * timers and the phone server. The constructor does the assembly and from then on mostrar moves
 * the view, with buttons, pages and their scroll frames joined by the same identifier. Page
 * refreshes pass through refrescar_pagina, which turns a std::runtime_error into text so that its
 * caller decides whether to warn. Closing goes from closeEvent to se_puede_cerrar, which may
 * refuse. A change of user builds a second window and then retires this one, so the order in which
 * the phone server is handed over matters.
 */
#include "qt_ui/ventana/ventana_principal_qt.h"

#include <QAction>
#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QHBoxLayout>
#include <QIcon>
#include <QKeySequence>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QResizeEvent>
#include <QScrollArea>
#include <QShortcut>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "movil/servidor_movil.h"
#include "nucleo/atajos.h"
#include "nucleo/database.h"
#include "nucleo/errores.h"
#include "nucleo/json.h"
#include "nucleo/logo.h"
#include "nucleo/respaldos.h"
#include "nucleo/rutas.h"
#include "nucleo/version.h"
#include "qt_ui/caja/turno_qt.h"
#include "qt_ui/kit/dialogos_qt.h"
#include "qt_ui/kit/estilos_qt.h"
#include "qt_ui/kit/iconos_qt.h"
#include "qt_ui/kit/pantalla_qt.h"
#include "qt_ui/pedidos/pedidos_qt.h"
#include "qt_ui/ventana/actualizacion_qt.h"
#include "qt_ui/ventana/avisos_qt.h"
#include "qt_ui/ventana/barra_superior_qt.h"
#include "qt_ui/ventana/login_qt.h"
#include "qt_ui/ventana/menu_qt.h"
#include "servicios/buscador_actualizaciones.h"
#include "servicios/catalogo_versiones.h"

namespace bruvela {

namespace {

const QString ID_VENTAS = QStringLiteral("ventas");
// La página y su marco llevan su identificador, para quien recorra la pila.
constexpr const char* PROPIEDAD_ID = "id_pantalla";

// Lo que se ve del botón con el riel plegado: el emoji, entero aunque sean varios puntos de código.
QString icono_de(const QString& etiqueta) {
  // With "🧺 Ventas" the part before the first space is "🧺". A label with no space comes back
  // whole, and one that starts with a space gives an empty part, so its first character is used
  // instead.
  const QString antes = etiqueta.section(QLatin1Char(' '), 0, 0);
  return antes.isEmpty() ? etiqueta.left(1) : antes;
}

// Solo F1 a F12: una letra suelta robaría lo que se teclea en los campos.
bool es_tecla_de_funcion(const QString& tecla) {
  // The anchors make the whole name count: F1, F9 and F12 pass, while F0, F13 and a lowercase f5
  // do not. Being static, the expression is built once.
  static const QRegularExpression re(QStringLiteral("^F([1-9]|1[0-2])$"));
  return re.match(tecla).hasMatch();
}

}  // namespace

// ----- Pantalla pendiente -----

PantallaPendiente::PantallaPendiente(const QString& titulo, QWidget* parent) : QWidget(parent) {
  auto* l = new QVBoxLayout(this);
  // One part of stretch here and two at the end share out the spare height, so the text sits above
  // the middle: of 300 spare pixels, 100 go on top and 200 below.
  l->addStretch(1);
  auto* grande = new QLabel(titulo, this);
  grande->setObjectName(QStringLiteral("titulo_pendiente"));
  grande->setAlignment(Qt::AlignCenter);
  grande->setStyleSheet(QStringLiteral("font-size: 28pt; font-weight: 600; color: %1;").arg(TEXTO_MUY_TENUE));
  l->addWidget(grande);
  auto* linea =
      new QLabel(QStringLiteral("Esta pantalla no se pudo construir. Es una red de seguridad: si aparece, hay "
                                "un error en el sistema, no algo que falte por hacer."),
                 this);
  linea->setObjectName(QStringLiteral("ayuda"));
  linea->setAlignment(Qt::AlignCenter);
  linea->setWordWrap(true);
  l->addWidget(linea);
  l->addStretch(2);
}

// ----- Ventana -----

VentanaPrincipal::VentanaPrincipal(Database& db, const Fila& empleado, std::optional<bool> oscuro)
    : QWidget(nullptr), db_(db), empleado_(empleado) {
  // A theme given by the caller wins over the saved one. cambiar_usuario gives none, so the next
  // user's window starts with what guardar_tema_oscuro last stored.
  oscuro_ = oscuro ? *oscuro : tema_oscuro_guardado(db);
  es_admin_ = empleado_.bandera("es_admin");
  // El servidor del teléfono se hace aquí y se enciende con encender_movil().
  servidor_movil_ = std::make_shared<movil::ServidorMovil>(
      db_, movil::OpcionesServidor{.ruta_del_logo = [](Database& d) { return ruta_del_logo(d); }});

  setWindowTitle(titulo());
  const QString ico = QDir(rutas::BASE_DIR()).filePath(QStringLiteral("logo.ico"));
  const QIcon icono(ico);
  if (QFile::exists(ico) && !icono.isNull())
    setWindowIcon(icono);
  else
    poner_icono_ventana(this, QStringLiteral("🧺"));
  const auto [ancho, alto] = tamano_que_cabe(this, ANCHO_COMODO, ALTO_COMODO);
  resize(ancho, alto);
  setMinimumSize(900, 520);

  // La consulta corre en otro hilo: la dirección se lee aquí, en el de la interfaz.
  const QString catalogo = version::en_el_sitio(version::sitio_del_fabricante(db_), version::RUTA_CATALOGO);
  // The lambda carries its own copy of the address and no pointer to the window, so the other
  // thread touches neither db_ nor any widget through it.
  buscador_ = new BuscadorDeActualizaciones(this, [catalogo] { return version::consultar_ultima_version(catalogo); });

  auto* raiz = new QVBoxLayout(this);
  raiz->setContentsMargins(0, 0, 0, 0);
  raiz->setSpacing(0);
  const QString usuario = empleado_.texto(QStringLiteral("usuario"));
  GanchosMenu ganchos_menu;
  ganchos_menu.oscuro = [this] { return oscuro_; };
  ganchos_menu.cambiar_tema = [this](bool o) { cambiar_tema(o); };
  ganchos_menu.repintar = [this] { repintar(); };
  ganchos_menu.tras_configurar = [this] { tras_configurar(); };
  ganchos_menu.aplicar_atajos = [this] { aplicar_atajos(); };
  ganchos_menu.refrescar_paginas = [this] { refrescar_todas(); };
  // The timers go first and the server second. After both, no tick of this window and no server
  // thread asks the base for anything while its file is replaced.
  ganchos_menu.soltar_base = [this] {
    detener_relojes();
    apagar_movil();
  };
  QMenuBar* menu = armar_menu(
      *this, db_, es_admin_, [usuario] { return usuario; }, std::move(ganchos_menu));
  // The action is found by object name inside the finished menu, so this has to come after
  // armar_menu. If no action has that name the pointer is null.
  accion_tema = menu->findChild<QAction*>(ACCION_TEMA);
  // Debajo de la barra de menús, la barra superior con sus contadores.
  BarraSuperior::Ganchos ganchos;
  // The Caja is looked up again at each call because the bar is built before the pages. Until they
  // exist caja() gives nullptr, and the bar gets 0 here and an empty list from the next hook.
  ganchos.ventas_en_espera = [this] {
    PaginaCaja* c = caja();
    return c ? c->cuantas_en_espera() : 0;
  };
  ganchos.horas_en_espera = [this] {
    PaginaCaja* c = caja();
    return c ? c->horas_en_espera() : std::vector<std::optional<QDateTime>>{};
  };
  abrir_pedidos = [](VentanaPrincipal& v) {
    const QString usuario = v.empleado().texto(QStringLiteral("usuario"));
    DialogoPedidosEspeciales tablero(&v, v.db(), [usuario]() -> std::optional<QString> { return usuario; });
    ejecutar(tablero);
  };
  // Goes through the public member at the moment of the click, so a function assigned after
  // construction is the one that runs, and an emptied one does nothing.
  ganchos.abrir_pedidos = [this] {
    if (abrir_pedidos) abrir_pedidos(*this);
  };
  ganchos.accion_turno = [this] { accion_turno(); };
  ganchos.cambiar_usuario = [this] { cambiar_usuario(); };
  barra_ =
      new BarraSuperior(db_, empleado_, ganchos,
                        version::en_el_sitio(version::sitio_del_fabricante(db_), version::RUTA_PAGINA_DEL_SISTEMA));
  marco_barra_ = area_con_barras(barra_);
  marco_barra_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // The vertical scroll bar is off, so the frame takes the height the bar asks for; a smaller one
  // would hide part of the bar with no scroll bar to reach it.
  marco_barra_->setFixedHeight(barra_->sizeHint().height());
  raiz->addWidget(marco_barra_);
  // Having this window as context makes the slot run in the window's thread and drops the
  // connection when the window dies. The bar is fitted again because a button that appears does
  // not bring a resize of the window.
  connect(buscador_, &BuscadorDeActualizaciones::nueva, this, [this](const version::ResultadoVersion& d) {
    barra_->boton_actualizacion()->mostrar(d);
    ajustar_barra();
  });
  respaldo_periodico_ = std::make_unique<RespaldoPeriodico>(db_);
  auto* cuerpo = new QHBoxLayout;
  cuerpo->setContentsMargins(0, 0, 0, 0);
  cuerpo->setSpacing(0);
  raiz->addLayout(cuerpo, 1);

  rail_ = new QWidget;
  // pintar_rail paints the background with the selector QWidget#rail, so without this name its
  // rule would match nothing.
  rail_->setObjectName(QStringLiteral("rail"));
  rail_->setAttribute(Qt::WA_StyledBackground, true);
  auto* lr = new QVBoxLayout(rail_);
  // Los trece botones de un administrador caben en 768 de alto sin barra.
  lr->setContentsMargins(8, 8, 8, 8);
  lr->setSpacing(2);
  marco_rail_ = area_con_barras(rail_, false);
  cuerpo->addWidget(marco_rail_);
  paginas_ = new QStackedWidget(this);
  cuerpo->addWidget(paginas_, 1);

  try {
    plegado_ = menu_plegado_guardado(db_);
  } catch (const std::runtime_error& e) {
    anotar_falla(QStringLiteral("ventana"), e, QStringLiteral("Menú desplegado por omisión"));
    plegado_ = false;
  }
  // For an administrator permisos_ stays empty, and puede_ver is told of the role through
  // es_admin_. This must be settled before the pages are built, since contexto() hands both to
  // them.
  if (!es_admin_) {
    // Sin poder leer los permisos, el cajero entra sin ninguno: nunca con más de los que tiene.
    try {
      permisos_ = db_.get_permisos_empleado(empleado_.entero("id"));
    } catch (const std::runtime_error& e) {
      anotar_falla(QStringLiteral("ventana"), e, QStringLiteral("Cajero sin permisos: no se pudieron leer"));
      permisos_.clear();
    }
  }

  // An entry that visible rejects gets no button, no page and no frame. As mostrar and
  // aplicar_atajos look in marcos_, a hidden page cannot be reached by key or by identifier
  // either.
  const std::vector<const EntradaPagina*> entradas = paginas_en_orden();
  auto visible = [this](const EntradaPagina& e) { return puede_ver(e.permiso, es_admin_, permisos_); };
  // Las fijas (la Caja) van arriba, con su propio color y fuera de todo grupo.
  for (const EntradaPagina* e : entradas) {
    if (!e->grupo.isEmpty() || !visible(*e)) continue;
    const auto [fondo, texto] =
        e->colores ? e->colores(db_) : std::pair<QString, QString>{PRIMARIO(), QStringLiteral("white")};
    // agregar_boton appends to botones_, so back() on the next line is the button just made. The
    // order of these calls is the order of the rail, which idents() and atender_pendiente follow.
    agregar_boton(*e, fondo, texto);
    lr->addWidget(botones_.back().boton);
    agregar_pagina(e->ident, construir_pagina(*e));
  }
  for (const GrupoRail& g : GRUPOS()) {
    // The visible entries are gathered before the title is made, so a group with none leaves no
    // lone heading. With three pages and permission for one, the cashier sees the title and one
    // button. An entry whose group is not in GRUPOS() does not appear on the rail.
    std::vector<const EntradaPagina*> visibles;
    for (const EntradaPagina* e : entradas)
      if (e->grupo == g.ident && visible(*e)) visibles.push_back(e);
    if (visibles.empty()) continue;
    lr->addSpacing(4);
    auto* t = new QLabel(QStringLiteral("%1  %2").arg(g.icono, g.titulo), rail_);
    t->setObjectName(QStringLiteral("titulo_grupo"));
    lr->addWidget(t);
    // titulos_ and colores_titulos_ grow together: pintar_rail takes the colour of title i from
    // position i of the other list.
    titulos_.push_back(t);
    colores_titulos_.push_back(g.color);
    for (const EntradaPagina* e : visibles) {
      agregar_boton(*e, g.color, QStringLiteral("white"));
      lr->addWidget(botones_.back().boton);
      agregar_pagina(e->ident, construir_pagina(*e));
    }
  }
  lr->addStretch(1);
  // Su aspecto lo pone pintar_rail, según el tema.
  plegar_ = crear_boton(QString(), QStringLiteral("transparent"), TEXTO_TENUE, rail_, {.alto = 28});
  plegar_->setObjectName(QStringLiteral("plegar"));
  connect(plegar_, &QPushButton::clicked, this, [this] { alternar_plegado(); });
  lr->addWidget(plegar_);

  // From here on everything relies on the finished rail and pages: folding walks botones_ and uses
  // plegar_, and the shortcuts check marcos_.
  aplicar_plegado();
  pintar_rail();
  setStyleSheet(hoja(oscuro_));
  aplicar_atajos();
  actualizar_contadores();
  // If this user has no page with that identifier, mostrar returns at once and pantalla_actual_
  // stays empty, which is why its readers check it before using it.
  mostrar(ID_VENTAS);
  connect(&reloj_contadores_, &QTimer::timeout, this, [this] { actualizar_contadores(); });
  connect(&reloj_respaldo_, &QTimer::timeout, this, [this] { respaldo_periodico_->correr(this); });
  connect(&reloj_telefono_, &QTimer::timeout, this, [this] { mirar_el_telefono(); });
  // The timers start last, when what their slots use already exists. The periods are in
  // milliseconds: 30000 is 30 seconds for the counters, 1200000 is 20 minutes for the backup and
  // 1500 is a second and a half for the phone.
  reloj_contadores_.start(MS_ENTRE_CONTADORES);
  reloj_respaldo_.start(INTERVALO_RESPALDO_PERIODICO_MS);
  reloj_telefono_.start(MS_ENTRE_MIRADAS_AL_TELEFONO);
}

void VentanaPrincipal::actualizar_contadores() {
  // barra_ is null until the constructor creates it, so an earlier call does nothing. pintar_turno
  // and ajustar_barra keep the same guard.
  if (barra_) barra_->actualizar_contadores();
}

void VentanaPrincipal::pintar_turno() {
  if (barra_) barra_->pintar_turno();
}

bool VentanaPrincipal::encender_movil() {
  try {
    // Only ErrorEncender becomes false; an exception of another type goes on to the caller.
    servidor_movil_->encender();
    return true;
  } catch (const movil::ErrorEncender& e) {
    // La página de Bruvela Móvil lo dice y ofrece encenderlo.
    anotar_falla(QStringLiteral("movil"), e, QStringLiteral("Sin el enlace del teléfono"));
    return false;
  }
}

void VentanaPrincipal::apagar_movil() { servidor_movil_->apagar(); }

void VentanaPrincipal::mirar_el_telefono() {
  // The server's count is compared with the last one seen. If the mark is 4 and the count is 7,
  // three changes bring a single refresh and the mark becomes 7; at the next look, 7 against 7
  // ends here. The mark is stored before refreshing, so a page that fails is not retried every
  // second and a half, and its failure is noted without opening a box.
  const long long cambios = servidor_movil_->cambios();
  if (cambios == marca_telefono_) return;
  marca_telefono_ = cambios;
  // La Caja no: recargarla le quitaría el foco a quien cobra.
  if (pantalla_actual_ && *pantalla_actual_ != ID_VENTAS)
    if (auto* p = dynamic_cast<Pagina*>(pagina_actual())) refrescar_pagina(*p, *pantalla_actual_);
  actualizar_contadores();
}

void VentanaPrincipal::avisar_del_respaldo_externo() { bruvela::avisar_del_respaldo_externo(db_, this); }

void VentanaPrincipal::accion_turno() {
  try {
    if (hay_turno_abierto())
      hacer_corte(this, db_);
    else
      abrir_turno(this, db_, empleado_.texto(QStringLiteral("usuario")));
  } catch (const std::runtime_error& e) {
    showerror(QStringLiteral("Error"), mensaje_de(e), this);
  }
  // Runs after a success, a cancelled dialog or a reported error, so the bar shows the shift as it
  // really ended up.
  pintar_turno();
}

void VentanaPrincipal::ajustar_barra() {
  if (barra_) barra_->ajustar(width());
}

void VentanaPrincipal::resizeEvent(QResizeEvent* evento) {
  QWidget::resizeEvent(evento);
  ajustar_barra();
}

// Defined here and not in the header because unique_ptr needs the complete RespaldoPeriodico to
// delete it, and the header only declares its name.
VentanaPrincipal::~VentanaPrincipal() = default;

QString VentanaPrincipal::etiqueta_de(const QString& ident) {
  // An identifier that is not registered is returned as its own label, so messages still have
  // something to name.
  const EntradaPagina* e = pagina_registrada(ident);
  return e ? e->etiqueta : ident;
}

QString VentanaPrincipal::nombre_del_negocio() const {
  try {
    return db_.nombre_negocio();
  } catch (const std::runtime_error& e) {
    anotar_falla(QStringLiteral("ventana"), e, QStringLiteral("Nombre del negocio por omisión"));
    return NOMBRE_NEGOCIO_POR_OMISION;
  }
}

QString VentanaPrincipal::titulo() const { return QStringLiteral("Sistema de Bruvela - %1").arg(nombre_del_negocio()); }

void VentanaPrincipal::agregar_boton(const EntradaPagina& e, const QString& fondo, const QString& texto) {
  // Su hoja la pone pintar_boton: la del botón más el borde del que está a la vista.
  QPushButton* b = crear_boton(e.etiqueta, fondo, texto, rail_, {.alto = 32});
  b->setProperty(PROPIEDAD_ID, e.ident);
  const QString ident = e.ident;
  connect(b, &QPushButton::clicked, this, [this, ident] { mostrar(ident); });
  // The full label and the help are kept apart from the button, because folding the rail replaces
  // its text and tooltip and unfolding has to restore them.
  botones_.push_back({e.ident, e.etiqueta, e.ayuda, fondo, texto, b, e.colores});
  pintar_boton(botones_.back(), false);
}

ContextoPagina VentanaPrincipal::contexto() {
  const QString usuario = empleado_.texto("usuario");
  // La página recibe lo que cada gancho hace, nunca la ventana.
  ContextoPagina ctx{db_, [usuario] { return usuario; }, oscuro_, es_admin_, permisos_};
  // The map is walked when the hook is called, not when it is made, so a page built early also
  // reaches those added after it. PantallaPendiente is not a Pagina and is skipped.
  ctx.al_cambiar_catalogo = [this] {
    for (const auto& [ident, p] : por_ident_)
      if (auto* pagina = dynamic_cast<Pagina*>(p)) pagina->tras_cambio_del_catalogo();
  };
  ctx.actualizar_contadores = [this] { actualizar_contadores(); };
  ctx.pintar_turno = [this] { pintar_turno(); };
  ctx.servidor_movil = servidor_movil_;
  return ctx;
}

QWidget* VentanaPrincipal::construir_pagina(const EntradaPagina& e) {
  // Three cases end in PantallaPendiente: no factory, a factory that returns null and one that
  // throws std::runtime_error. The result is therefore never null, and agregar_pagina can use it
  // without checking.
  if (e.fabrica) {
    try {
      if (QWidget* p = e.fabrica(contexto())) return p;
    } catch (const std::runtime_error& ex) {
      // Una página que no se construye no tumba la ventana: queda su aviso.
      anotar_falla(QStringLiteral("ventana"), ex, QStringLiteral("No se pudo construir la página %1").arg(e.ident));
    }
  }
  return new PantallaPendiente(e.etiqueta);
}

void VentanaPrincipal::agregar_pagina(const QString& ident, QWidget* pagina) {
  pagina->setProperty(PROPIEDAD_ID, ident);
  // por_ident_ keeps the page and marcos_ the scroll area around it. The stack holds the frames,
  // so it is the frame that must be given to setCurrentWidget.
  por_ident_[ident] = pagina;
  QScrollArea* marco = area_con_barras(pagina);
  marco->setProperty(PROPIEDAD_ID, ident);
  marcos_[ident] = marco;
  paginas_->addWidget(marco);
}

QWidget* VentanaPrincipal::pagina(const QString& ident) const {
  auto it = por_ident_.find(ident);
  return it == por_ident_.end() ? nullptr : it->second;
}

QWidget* VentanaPrincipal::pagina_actual() const { return pantalla_actual_ ? pagina(*pantalla_actual_) : nullptr; }

QWidget* VentanaPrincipal::pagina_en(int posicion) const {
  // Outside the range widget() gives null and the cast passes it on, so a wrong position returns
  // nullptr.
  auto* marco = qobject_cast<QScrollArea*>(paginas_->widget(posicion));
  return marco ? marco->widget() : nullptr;
}

QStringList VentanaPrincipal::idents() const {
  QStringList r;
  for (const BotonRail& b : botones_) r << b.ident;
  return r;
}

QPushButton* VentanaPrincipal::boton_de(const QString& ident) const {
  for (const BotonRail& b : botones_)
    if (b.ident == ident) return b.boton;
  return nullptr;
}

PaginaCaja* VentanaPrincipal::caja() const {
  // Found by its type and not by its identifier. The result is nullptr for a user who cannot see
  // that page and while the pages are still being built.
  for (const BotonRail& b : botones_)
    if (auto* c = dynamic_cast<PaginaCaja*>(pagina(b.ident))) return c;
  return nullptr;
}

bool VentanaPrincipal::atender_pendiente(QString PendienteDePagina::*aviso) {
  for (const BotonRail& b : botones_) {
    auto* p = dynamic_cast<Pagina*>(pagina(b.ident));
    if (!p) continue;
    // The pending matter is a copy, so it remains valid while the box is open and the page
    // refreshes. `aviso` picks which of its texts is shown, the one for closing or the one for
    // changing user.
    std::optional<PendienteDePagina> pendiente = p->pendiente();
    if (!pendiente) continue;
    showwarning(pendiente->titulo, (*pendiente).*aviso, this);
    // The page is brought into view before resolver runs, so the user sees what is being resolved.
    // The answer is true even if it was resolved on the spot: the caller gives up and the user has
    // to ask again.
    mostrar(b.ident);
    if (pendiente->resolver) pendiente->resolver();
    return true;
  }
  return false;
}

void VentanaPrincipal::pintar_boton(const BotonRail& b, bool activo) {
  // The whole sheet is written again each time, so painting with activo false is also what removes
  // the border of the button that was in view.
  QString hoja_b = estilo_boton(b.fondo, b.texto) + QStringLiteral("QPushButton { text-align: left; }\n");
  // Todos conservan el color de su grupo; solo el borde dice cuál está a la vista.
  if (activo) hoja_b += QStringLiteral("QPushButton { border-left: 5px solid white; padding-left: 11px; }\n");
  b.boton->setStyleSheet(hoja_b);
}

void VentanaPrincipal::mostrar(const QString& ident) {
  auto marco = marcos_.find(ident);
  if (marco == marcos_.end()) return;
  // Only the button being left and the one being entered are repainted. This must come before
  // pantalla_actual_ changes, because it still says which one to switch off. If both are the same,
  // it is switched off and then on, and ends marked.
  for (const BotonRail& b : botones_) {
    if (pantalla_actual_ && b.ident == *pantalla_actual_) pintar_boton(b, false);
    if (b.ident == ident) pintar_boton(b, true);
  }
  paginas_->setCurrentWidget(marco->second);
  pantalla_actual_ = ident;
  // Noted before the refresh, so a page whose first reading fails still counts as seen and
  // refrescar_todas will try it again.
  vistas_.insert(ident);
  if (auto* p = dynamic_cast<Pagina*>(pagina(ident))) {
    if (auto falla = refrescar_pagina(*p, ident))
      showwarning(QStringLiteral("No se pudo actualizar"),
                  QStringLiteral("No se pudo actualizar «%1»; lo que ves puede no estar al día.\n\n%2")
                      .arg(etiqueta_de(ident), *falla),
                  this);
  }
}

std::optional<QString> VentanaPrincipal::refrescar_pagina(Pagina& p, const QString& ident) {
  try {
    p.refrescar();
    return std::nullopt;
  } catch (const std::runtime_error& e) {
    anotar_falla(QStringLiteral("ventana"), e, QStringLiteral("No se pudo actualizar la página %1").arg(ident));
    return mensaje_de(e);
  }
}

void VentanaPrincipal::refrescar_todas() {
  QStringList fallidas;
  QString causa;
  for (const auto& [ident, p] : por_ident_) {
    auto* pagina = dynamic_cast<Pagina*>(p);
    // Una página que nadie ha visto se lee al mostrarse: refrescarla ahora solo costaría.
    if (!pagina || !vistas_.count(ident)) continue;
    if (auto falla = refrescar_pagina(*pagina, ident)) {
      fallidas << etiqueta_de(ident);
      // Only the first cause is kept, while every failed label is listed. First means in the order
      // of the map, which sorts by identifier, not in the order of the rail.
      if (causa.isEmpty()) causa = *falla;
    }
  }
  // Un solo aviso por todas: una base dañada no abre uno por página.
  if (!fallidas.isEmpty())
    showwarning(QStringLiteral("No se pudo actualizar"),
                QStringLiteral("No se pudo actualizar: %1; lo que muestran puede no estar al día.\n\n%2")
                    .arg(fallidas.join(QStringLiteral(", ")), causa),
                this);
}

void VentanaPrincipal::detener_relojes() {
  // Only the constructor starts these timers, so once stopped they stay so for the rest of this
  // window's life.
  reloj_contadores_.stop();
  reloj_respaldo_.stop();
  reloj_telefono_.stop();
}

void VentanaPrincipal::alternar_plegado() {
  // The change is made in memory before saving. If saving fails, this window folds anyway and the
  // next one starts with the value stored earlier.
  plegado_ = !plegado_;
  try {
    guardar_menu_plegado(db_, plegado_);
  } catch (const std::runtime_error& e) {
    // Es solo una preferencia: el riel se pliega igual.
    anotar_falla(QStringLiteral("ventana"), e, QStringLiteral("No se pudo guardar el menú plegado"));
  }
  aplicar_plegado();
}

void VentanaPrincipal::aplicar_plegado() {
  const int ancho = plegado_ ? ANCHO_RAIL_PLEGADO : ANCHO_RAIL;
  // The rail and its frame must get the same width: a frame left wider would keep an empty strip,
  // and a narrower one would cut the buttons.
  rail_->setFixedWidth(ancho);
  marco_rail_->setFixedWidth(ancho);
  plegar_->setText(plegado_ ? QStringLiteral("›") : QStringLiteral("‹  Ocultar menú"));
  plegar_->setToolTip(plegado_ ? QStringLiteral("Mostrar el menú completo") : QStringLiteral("Dejar solo los iconos"));
  for (const BotonRail& b : botones_) {
    if (plegado_) {
      // With only the icon in view, the full label moves to the tooltip in place of the help;
      // unfolding puts both back.
      b.boton->setText(icono_de(b.etiqueta));
      b.boton->setToolTip(b.etiqueta);
    } else {
      b.boton->setText(b.etiqueta);
      b.boton->setToolTip(b.ayuda);
    }
  }
  for (QLabel* t : titulos_) t->setVisible(!plegado_);
}

void VentanaPrincipal::pintar_rail() {
  rail_->setStyleSheet(QStringLiteral("QWidget#rail { background: %1; }").arg(color_del_rail(oscuro_)));
  for (std::size_t i = 0; i < titulos_.size(); ++i)
    titulos_[i]->setStyleSheet(
        QStringLiteral("QLabel { font-weight: bold; font-size: %1pt; padding: 2px 8px; background: transparent; "
                       "color: %2; }")
            .arg(PT_CHICA)
            .arg(color_de_seccion(colores_titulos_[i], oscuro_)));
  plegar_->setStyleSheet(
      QStringLiteral("QPushButton { background: transparent; color: %1; border: 1px solid transparent; "
                     "border-radius: 6px; }\nQPushButton:hover { border-color: %2; }")
          .arg(oscuro_ ? O_TEXTO_TENUE : TEXTO_TENUE, oscuro_ ? O_BORDE : BORDE));
}

void VentanaPrincipal::aplicar_atajos() {
  // Los de la vez anterior se van: una tecla cambiada de página no abre las dos.
  for (QShortcut* s : atajos_) delete s;
  // Emptied along with the deletion, so no dead pointers remain for the next call. If reading the
  // setting then fails, the window is left without shortcuts, not with the old ones.
  atajos_.clear();
  QString valor;
  try {
    valor = db_.get_config(CLAVE_ATAJOS);
  } catch (const std::runtime_error& e) {
    anotar_falla(QStringLiteral("ventana"), e, QStringLiteral("Sin atajos de teclado"));
    return;
  }
  for (const auto& [tecla, destino] : atajos::leer(valor)) {
    const std::optional<QString> pagina = atajos::pagina_de(destino);
    // A saved shortcut is skipped if its target is not a page, if this user does not have that
    // page or if the key is outside F1 to F12. A cashier with F5 saved for a page they cannot see
    // gets no F5, and the other keys still work.
    if (!pagina || !marcos_.count(*pagina) || !es_tecla_de_funcion(tecla)) continue;
    const QString ident = *pagina;
    auto* s = new QShortcut(QKeySequence(tecla), this);
    connect(s, &QShortcut::activated, this, [this, ident] { mostrar(ident); });
    atajos_.push_back(s);
  }
}

void VentanaPrincipal::repintar() {
  try {
    cargar_apariencia(db_);
  } catch (const std::runtime_error& e) {
    anotar_falla(QStringLiteral("apariencia"), e, QStringLiteral("Se queda el aspecto anterior"));
  }
  // The sheet is made after loading the appearance, since a sheet built earlier would carry the
  // previous look.
  const QString hoja_nueva = hoja(oscuro_);
  setStyleSheet(hoja_nueva);
  setWindowTitle(titulo());
  if (barra_) barra_->poner_nombre_negocio(nombre_del_negocio());
  // The fixed buttons take their background afresh before the loop that paints them. Buttons in
  // groups have no colores function and keep the colour they were created with.
  for (BotonRail& b : botones_)
    if (b.colores) b.fondo = b.colores(db_).first;  // su texto se queda
  for (const BotonRail& b : botones_) pintar_boton(b, pantalla_actual_ && b.ident == *pantalla_actual_);
  pintar_rail();
  for (const auto& [ident, p] : por_ident_) {
    // The page learns the theme before it receives the sheet. Pages not yet seen are styled too,
    // though refrescar_todas will not read their data.
    if (auto* pagina = dynamic_cast<Pagina*>(p)) pagina->poner_oscuro(oscuro_);
    p->setStyleSheet(hoja_nueva);
  }
  refrescar_todas();
}

void VentanaPrincipal::tras_configurar() {
  setWindowTitle(titulo());
  if (barra_) barra_->poner_nombre_negocio(nombre_del_negocio());
  refrescar_todas();
}

void VentanaPrincipal::cambiar_tema(bool oscuro) {
  // Set first because repintar reads it to build the sheet. A failed save does not stop the change
  // in this window.
  oscuro_ = oscuro;
  try {
    guardar_tema_oscuro(db_, oscuro);
  } catch (const std::runtime_error& e) {
    anotar_falla(QStringLiteral("ventana"), e, QStringLiteral("No se pudo guardar el tema"));
  }
  repintar();
}

// ----- Cierre -----

bool VentanaPrincipal::hay_turno_abierto() {
  try {
    return db_.turno_abierto().has_value();
  } catch (const std::runtime_error& e) {
    // Sin poder saberlo no se encierra a nadie: el turno, si lo hay, sigue en el archivo.
    anotar_falla(QStringLiteral("ventana"), e, QStringLiteral("No se pudo saber si hay turno abierto"));
    return false;
  }
}

void VentanaPrincipal::respaldo_al_salir() { bruvela::respaldo_al_salir(db_, this); }

bool VentanaPrincipal::se_puede_cerrar() {
  // Tras importar otra base la conexión ya se cerró: no hay a quién preguntarle ni qué respaldar.
  if (!db_.conn().abierta()) return true;
  // The order counts: first what a page has pending, then the notes, then the shift and last the
  // backup, so that the backup includes the corte made on the way out.
  if (atender_pendiente(&PendienteDePagina::al_cerrar)) return false;
  QStringList notas;
  try {
    // If this fails the list stays empty, so unreadable notes do not prevent closing.
    notas = db_.get_notas_personalizadas();
  } catch (const std::runtime_error& e) {
    anotar_falla(QStringLiteral("ventana"), e, QStringLiteral("No se pudieron leer las notas al cerrar"));
  }
  for (const QString& n : notas) {
    // A blank note does not hold up the closing: with "", "  " and "llamar", the warning comes at
    // the third. After the dialog the answer is false even if the note was removed, so the user
    // has to close again.
    if (n.trimmed().isEmpty()) continue;
    showwarning(QStringLiteral("Notas pendientes"),
                QStringLiteral("Hay una nota guardada. Quítala antes de cerrar el sistema."), this);
    DialogoNotas dialogo(this, db_);
    ejecutar(dialogo);
    actualizar_contadores();
    return false;
  }
  if (hay_turno_abierto()) {
    showwarning(QStringLiteral("Turno de caja abierto"),
                QStringLiteral("Hay un turno de caja abierto. Debes cerrarlo (corte de caja) antes de cerrar el "
                               "sistema."),
                this);
    mostrar(ID_VENTAS);
    hacer_corte(this, db_);
    // Asked again because the corte can be left unfinished. Unlike with the notes, if the shift is
    // now closed this same attempt to close goes on.
    if (hay_turno_abierto()) return false;
  }
  respaldo_al_salir();
  return true;
}

void VentanaPrincipal::closeEvent(QCloseEvent* evento) {
  if (retirada_) {
    evento->accept();
    return;
  }
  // Las cajas de las revisiones mantienen vivo el bucle de eventos: un segundo cierre espera su turno.
  if (revisando_cierre_) {
    evento->ignore();
    return;
  }
  // Raised before the checks open their boxes, and lowered after a refusal so that the user can
  // try again.
  revisando_cierre_ = true;
  if (se_puede_cerrar()) {
    buscador_->detener();
    apagar_movil();
    evento->accept();
    return;
  }
  revisando_cierre_ = false;
  evento->ignore();
}

// ----- Cambio de usuario -----

void VentanaPrincipal::retirar() {
  // Must be set before close(), which calls closeEvent on the spot: with it the event is accepted
  // with no questions. Deletion is deferred because this runs inside a call that came from this
  // window's own bar, whose objects are still in use.
  retirada_ = true;
  buscador_->detener();
  detener_relojes();
  apagar_movil();
  close();
  deleteLater();
}

void VentanaPrincipal::cambiar_usuario() {
  if (atender_pendiente(&PendienteDePagina::al_cambiar_usuario)) return;
  if (hay_turno_abierto()) {
    DialogoTurnoAbierto pregunta(this);
    ejecutar(pregunta);
    // A dialog dismissed without a choice changes nothing and the user stays.
    if (!pregunta.eleccion) return;
    const QString eleccion = *pregunta.eleccion;
    if (eleccion == QLatin1String("corte") || eleccion == QLatin1String("solo_corte")) {
      mostrar(ID_VENTAS);
      hacer_corte(this, db_);
    }
    pintar_turno();
    // "solo_corte" stays in this window whatever the result. "corte" goes on to the login only if
    // the shift was really closed. Another choice skips the corte and goes on with the shift open.
    if (eleccion == QLatin1String("solo_corte")) return;
    if (eleccion == QLatin1String("corte") && hay_turno_abierto()) return;
  }
  VentanaLogin login(db_);
  // The login comes before anything is stopped, so cancelling it leaves this window working, with
  // its timers and the phone link as they were.
  if (ejecutar(login) != QDialog::Accepted || !login.empleado) return;
  buscador_->detener();
  // La nueva se muestra antes de cerrar esta, para que la aplicación nunca se quede sin ventanas.
  auto* nueva = new VentanaPrincipal(db_, *login.empleado);
  nueva->showMaximized();  // como al arrancar: sin la franja negra abajo
  nueva->buscador_actualizaciones()->iniciar();
  // El puerto es uno: el de esta ventana se suelta antes de que la nueva lo abra.
  apagar_movil();
  // The result is not checked: if the port cannot be opened, the new window works without the
  // phone link.
  nueva->encender_movil();
  retirar();
}

}  // namespace bruvela
