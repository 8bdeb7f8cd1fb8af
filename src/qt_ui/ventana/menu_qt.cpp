/*
 * Fills the main window's menu bar from two fixed tables and runs whatever each entry opens.
 * armar_menu() finds or creates the bar and hands the tables to an Armador, which turns each row
 * into an action. Choosing a dialog entry goes through abrir(), which looks it up in the registry,
 * shows errors and, if something was saved, calls seguir() to fire the window hook named by the
 * row's Despues value. The logo entry skips the registry but ends in seguir() too, while the theme
 * entry calls its hook directly.
 */
#include "qt_ui/ventana/menu_qt.h"

#include <QAction>
#include <QLayout>
#include <QMenu>
#include <QMenuBar>
#include <vector>

#include "nucleo/database.h"
#include "nucleo/errores.h"
#include "qt_ui/kit/dialogos_qt.h"
#include "qt_ui/kit/registro_dialogos_qt.h"
#include "qt_ui/ventana/sistema_qt.h"

namespace bruvela {

namespace {

// Lo que la ventana hace cuando el diálogo guardó algo, para que se vea enseguida.
enum class Despues { nada, tras_configurar, repintar, aplicar_atajos, refrescar };

// Entradas que no son un diálogo del registro.
const QString LOGO = QStringLiteral("#logo");
// An alias of the public name, so the table row, the check in llenar() and the window's own lookup
// share one value.
const QString& TEMA = ACCION_TEMA;

// One menu row. ident is both the key into the dialog registry and the action's object name, so
// changing it affects lookups by either route. A row that omits despues triggers no hook after
// saving.
struct Entrada {
  QString texto;  // vacío: separador
  QString ident;
  Despues despues = Despues::nada;
};

struct Submenu {
  QString titulo;
  std::vector<Entrada> entradas;
};

// Built on the first call and kept for the rest of the run. An empty {} row becomes a separator
// because its texto is empty.
const std::vector<Submenu>& CONFIGURACION() {
  static const std::vector<Submenu> m = {
      {QStringLiteral("Mi Sistema"),
       {{QStringLiteral("Información de la tienda…"), QStringLiteral("negocio"), Despues::tras_configurar},
        {QStringLiteral("Cambiar logo…"), LOGO, Despues::refrescar},
        {QStringLiteral("Correo…"), QStringLiteral("correo")},
        {QStringLiteral("Facturación (CFDI)…"), QStringLiteral("facturacion")},
        {QStringLiteral("Terminal de cobro…"), QStringLiteral("terminal")},
        {QStringLiteral("Cobros con terminal…"), QStringLiteral("cobros_terminal")}}},
      {QStringLiteral("Implementación"),
       {{QStringLiteral("Ticket…"), QStringLiteral("ticket"), Despues::tras_configurar},
        {QStringLiteral("Impresoras…"), QStringLiteral("impresoras")},
        {QStringLiteral("Báscula…"), QStringLiteral("bascula")},
        {QStringLiteral("Atajos de teclado…"), QStringLiteral("atajos"), Despues::aplicar_atajos},
        {QStringLiteral("Permisos de Cajero…"), QStringLiteral("permisos"), Despues::tras_configurar}}},
      {QStringLiteral("Visualización"),
       {{QStringLiteral("Tema oscuro"), TEMA},
        {QStringLiteral("Color del sistema…"), QStringLiteral("color"), Despues::repintar},
        {QStringLiteral("Apariencia (tablas, letra, Caja)…"), QStringLiteral("apariencia"), Despues::repintar}}},
      {QStringLiteral("BD"),
       {{QStringLiteral("Exportar BD…"), QStringLiteral("exportar_bd")},
        // Tras importar, la conexión quedó cerrada y la ventana se cierra (lo ve abrir()).
        {QStringLiteral("Importar BD…"), QStringLiteral("importar_bd")},
        {},
        {QStringLiteral("Eliminar BD-Ejemplo…"), QStringLiteral("eliminar_ejemplo"), Despues::refrescar},
        {},
        {QStringLiteral("Depurar Sistema…"), QStringLiteral("depurar")},
        {QStringLiteral("Empezar de cero (borrar historial)…"), QStringLiteral("borrar_historial"),
         Despues::refrescar}}},
  };
  return m;
}

// These rows set no Despues, so closing one of their dialogs calls no hook, whatever the dialog
// returns.
const std::vector<Entrada>& VER() {
  static const std::vector<Entrada> m = {
      {QStringLiteral("Nosotros"), QStringLiteral("nosotros")},
      {QStringLiteral("Lineamientos"), QStringLiteral("lineamientos")},
      {QStringLiteral("Consejos"), QStringLiteral("consejos")},
      {QStringLiteral("Compatibilidad con el sistema"), QStringLiteral("compatibilidad")},
      {QStringLiteral("Contacto"), QStringLiteral("contacto")},
      {},
      {QStringLiteral("Versión"), QStringLiteral("version")},
  };
  return m;
}

// Vive lo que la barra: las entradas lo usan cada vez que se eligen.
class Armador : public QObject {
 public:
  // The bar is the QObject parent and deletes this object. The window and database are held by
  // reference and must outlive the bar; the hooks are kept by value.
  Armador(QMenuBar* barra, QWidget& v, Database& db, std::function<QString()> getter, GanchosMenu ganchos)
      : QObject(barra), v_(v), db_(db), getter_(std::move(getter)), g_(std::move(ganchos)) {}

  // The order of the tests matters: separators first, then the two special names, which are not
  // registry dialogs and would otherwise end up disabled, then the registry.
  void llenar(QMenu* menu, const std::vector<Entrada>& entradas) {
    // QMenu hides action tooltips by default; without this the explanation on disabled entries
    // would not appear.
    menu->setToolTipsVisible(true);
    for (const Entrada& e : entradas) {
      if (e.texto.isEmpty()) {
        menu->addSeparator();
        continue;
      }
      QAction* a = menu->addAction(e.texto);
      a->setObjectName(e.ident);
      if (e.ident == TEMA) {
        a->setCheckable(true);
        // Without an oscuro hook the entry starts unchecked. Setting the mark here does not emit
        // triggered, so building the menu does not change the theme.
        a->setChecked(g_.oscuro && g_.oscuro());
        QObject::connect(a, &QAction::triggered, this, [this](bool oscuro) { llamar(g_.cambiar_tema, oscuro); });
      } else if (e.ident == LOGO) {
        QObject::connect(a, &QAction::triggered, this, [this, e] {
          if (cambiar_logo(&v_, db_)) seguir(e.despues);
        });
      } else if (dialogo_registrado(e.ident)) {
        QObject::connect(a, &QAction::triggered, this, [this, e] { abrir(e); });
      } else {
        a->setEnabled(false);
        a->setToolTip(TODAVIA_NO_DISPONIBLE);
      }
    }
  }

 private:
  // Looks the dialog up again at the moment of use, runs it, and then decides between closing the
  // window, calling a hook or doing nothing.
  void abrir(const Entrada& e) {
    const AbridorDialogo* abridor = dialogo_registrado(e.ident);
    if (!abridor) return;
    // Stays false if the dialog throws, so no hook runs after a failure.
    bool guardo = false;
    try {
      // The getter and soltar_base are handed over as functions, without being called here, so the
      // dialog gets the employee's current value when it asks.
      guardo = (*abridor)(ContextoDialogo{&v_, db_, getter_, g_.soltar_base});
    } catch (const std::runtime_error& ex) {
      // Drops the ellipsis (U+2026) from the title: "Ticket…" is reported as «Ticket».
      QString nombre = e.texto;
      nombre.remove(QChar(0x2026));
      showerror(QStringLiteral("No se pudo abrir"),
                QStringLiteral("No se pudo abrir «%1»:\n%2").arg(nombre, mensaje_de(ex)), &v_);
    }
    // Tras importar otra base (o fallar al ponerla) la conexión ya no está: la ventana se va.
    if (!db_.abierta()) {
      v_.close();
      return;
    }
    if (guardo) seguir(e.despues);
  }

  void seguir(Despues d) {
    switch (d) {
      case Despues::nada:
        break;
      case Despues::tras_configurar:
        llamar(g_.tras_configurar);
        break;
      case Despues::repintar:
        llamar(g_.repintar);
        break;
      case Despues::aplicar_atajos:
        llamar(g_.aplicar_atajos);
        break;
      case Despues::refrescar:
        llamar(g_.refrescar_paginas);
        break;
    }
  }

  // Calling an empty std::function throws, so this test makes each hook optional for the window.
  template <typename F, typename... A>
  static void llamar(const F& f, A... a) {
    if (f) f(a...);
  }

  QWidget& v_;
  Database& db_;
  std::function<QString()> getter_;
  GanchosMenu g_;
};

}  // namespace

QMenuBar* armar_menu(QWidget& ventana, Database& db, bool es_admin, const std::function<QString()>& empleado_getter,
                     GanchosMenu ganchos) {
  // Without a layout the new bar is merely a child of the window, and placing it is up to the
  // caller.
  QLayout* diseno = ventana.layout();
  auto* barra = diseno ? qobject_cast<QMenuBar*>(diseno->menuBar()) : nullptr;
  if (!barra) {
    barra = new QMenuBar(&ventana);
    if (diseno) diseno->setMenuBar(barra);
  }
  barra->setObjectName(QStringLiteral("barra_menu"));
  // No delete is needed, since the bar owns it. Calling armar_menu() again on the same window
  // would add a second set of menus and another Armador.
  auto* armador = new Armador(barra, ventana, db, empleado_getter, std::move(ganchos));

  // For anyone else the menu is not created at all, rather than shown disabled.
  if (es_admin) {
    QMenu* configuracion = barra->addMenu(QStringLiteral("&Configuración"));
    for (const Submenu& s : CONFIGURACION()) armador->llenar(configuracion->addMenu(s.titulo), s.entradas);
  }
  armador->llenar(barra->addMenu(QStringLiteral("&Ver")), VER());
  return barra;
}

}  // namespace bruvela
