// El riel según quién entra, el plegado que se recuerda, las teclas de función y las páginas que
// salen del registro.

#include <gtest/gtest.h>

#include "soporte/qt/impresion_qt.h"

#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QShortcut>
#include <QStackedWidget>

#include "qt_ui/caja/caja_qt.h"
#include "qt_ui/kit/dialogos_qt.h"
#include "qt_ui/kit/estilos_qt.h"
#include "qt_ui/ventana/barra_superior_qt.h"
#include "ventana_comun.h"

using namespace bruvela;

namespace {

using pruebas::CajaDePrueba;
using pruebas::ConVentana;
using pruebas::FabricaDePrueba;
using pruebas::PaginaDePrueba;

// Button texts in the order of idents(), so comparing the list checks which pages are there, their
// order and whether the rail is folded.
QStringList textos_del_rail(const VentanaPrincipal& w) {
  QStringList r;
  for (const QString& id : w.idents()) r << w.boton_de(id)->text();
  return r;
}

// Asks isHidden() and not isVisible(): these windows are not shown, so isVisible() would be false
// for every title, while isHidden() is true just for those hidden on purpose.
QStringList titulos_de_grupo(const VentanaPrincipal& w) {
  QStringList r;
  for (auto* t : w.findChildren<QLabel*>(QStringLiteral("titulo_grupo")))
    if (!t->isHidden()) r << t->text();
  return r;
}

class Rail : public ConVentana {};

// Runs the same checks over five combinations of user and readable or unreadable permissions. The
// rail, the page stack and the labels must agree with one another in each.
TEST_F(Rail, LoQueVeCadaQuien) {
  const QStringList todos{"🛒 Caja",        "📦 Inventario", "🚚 Proveedores",        "📥 Compras",
                          "👥 Clientes",       "👤 Empleados",  "🔄 Entradas y Salidas", "✨ Servicios",
                          "🏷 Promociones", "🧾 Tickets", "📊 Reportes / Balance", "🔍 Auditoría",
                          "📱 Bruvela Móvil"};
  const QStringList cajero{"🛒 Caja",   "📦 Inventario",     "👥 Clientes",  "🔄 Entradas y Salidas",
                           "✨ Servicios", "🏷 Promociones", "🧾 Tickets"};
  QStringList con_reportes = cajero;
  con_reportes << "📊 Reportes / Balance";
  // The same four titles are expected in the five cases: a cashier loses pages, but no group title
  // goes away.
  const QStringList grupos{"📦  Catálogo", "👥  Personas", "💳  Cobros y servicios", "📊  Administración"};

  struct Caso {
    const char* nombre;
    const char* usuario;
    // Simulated by renaming the column that holds the permissions, so that reading them fails in
    // the database itself.
    bool permisos_ilegibles;
    QStringList esperado;
  };
  const Caso casos[] = {
      {"administrador", "ana", false, todos},
      {"cajero sin permisos", "beto", false, cajero},
      {"cajero con ver_reportes", "caro", false, con_reportes},
      // Sin poder leer sus permisos, el cajero no gana ninguno; al administrador no se le preguntan.
      {"cajero con permisos ilegibles", "caro", true, cajero},
      {"administrador con permisos ilegibles", "ana", true, todos},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nombre);
    // The employee is read before the column is renamed, so the row comes from an intact table and
    // the failure is left for the window to meet.
    Fila quien = empleado(c.usuario);
    // For caro this means going from eight pages to seven: ver_reportes is granted but cannot be
    // read, so Reportes disappears. ana keeps her thirteen.
    if (c.permisos_ilegibles) base.db().conn().ejecutar("ALTER TABLE empleados RENAME COLUMN permisos_json TO otro");
    {
      VentanaPrincipal w(base.db(), quien);
      EXPECT_EQ(textos_del_rail(w), c.esperado);
      EXPECT_EQ(titulos_de_grupo(w), grupos);
      // Una página por botón, en el orden del riel, cada una con su identificador y el de su marco.
      ASSERT_EQ(w.paginas()->count(), c.esperado.size());
      for (int i = 0; i < w.paginas()->count(); ++i) {
        const QString id = w.idents()[i];
        // The stack holds the frame and pagina_en() gives the page inside it. Both carry the
        // identifier, so a page can be recognised from either one.
        EXPECT_EQ(w.paginas()->widget(i)->property("id_pantalla").toString(), id);
        EXPECT_EQ(w.pagina_en(i)->property("id_pantalla").toString(), id);
        EXPECT_EQ(VentanaPrincipal::etiqueta_de(id), c.esperado[i]);
      }
      EXPECT_EQ(w.pantalla_actual(), QStringLiteral("ventas"));
      EXPECT_EQ(w.windowTitle(), QStringLiteral("Sistema de Bruvela - Mi Lavandería"));
    }
    // The name is put back for the next case, after the window has been destroyed by the end of
    // its block.
    if (c.permisos_ilegibles) base.db().conn().ejecutar("ALTER TABLE empleados RENAME COLUMN otro TO permisos_json");
  }
}

TEST_F(Rail, LoQueNoTieneFabricaMuestraLaPantallaPendiente) {
  // An empty factory replaces the real one, but the entry keeps its label and permission, so the
  // button is still there and the placeholder can show "👥 Clientes".
  FabricaDePrueba sin_fabrica(QStringLiteral("clientes"), {});
  VentanaPrincipal w(base.db(), empleado("ana"));
  // La Caja se anota desde su propio archivo, y llega aunque nadie nombre ese archivo.
  EXPECT_TRUE(qobject_cast<TabVentas*>(w.pagina(QStringLiteral("ventas"))));
  auto* p = qobject_cast<PantallaPendiente*>(w.pagina(QStringLiteral("clientes")));
  ASSERT_TRUE(p);
  EXPECT_EQ(p->findChild<QLabel*>(QStringLiteral("titulo_pendiente"))->text(), QStringLiteral("👥 Clientes"));
  // An identifier that is not registered is returned as its own label instead of an empty text.
  EXPECT_EQ(VentanaPrincipal::etiqueta_de(QStringLiteral("agenda")), QStringLiteral("agenda"));
  w.mostrar(QStringLiteral("agenda"));  // sin página: no pasa nada
  EXPECT_EQ(w.pantalla_actual(), QStringLiteral("ventas"));
}

TEST_F(Rail, ElBotonActivoLlevaElBordeYTodosSuColor) {
  VentanaPrincipal w(base.db(), empleado("ana"));
  // Uses the button and not mostrar(), so the connection between both is tested too.
  w.boton_de(QStringLiteral("clientes"))->click();
  EXPECT_EQ(w.pantalla_actual(), QStringLiteral("clientes"));
  EXPECT_EQ(w.pagina_actual(), w.pagina(QStringLiteral("clientes")));
  const QString activo = w.boton_de(QStringLiteral("clientes"))->styleSheet();
  EXPECT_TRUE(activo.contains(QStringLiteral("border-left: 5px solid white")));
  EXPECT_TRUE(activo.contains(QStringLiteral("background: #00897b")));
  // The button that was active on opening must lose its border when another one takes over, yet it
  // keeps the colour of its own group.
  const QString caja = w.boton_de(QStringLiteral("ventas"))->styleSheet();
  EXPECT_FALSE(caja.contains(QStringLiteral("border-left")));
  EXPECT_TRUE(caja.contains(QStringLiteral("background: #ffb74d")));
}

// Folding is tested in two windows over the same database: the first one saves it, and the second
// must read it when it is built.
TEST_F(Rail, PlegadoMuestraIconosYSeRecuerda) {
  {
    VentanaPrincipal w(base.db(), empleado("beto"));
    EXPECT_FALSE(w.plegado());
    // With the menu unfolded the label is already on view, so the tooltip carries the page's help
    // text.
    EXPECT_EQ(
        w.boton_de(QStringLiteral("inventario"))->toolTip(),
        QStringLiteral("El catálogo: altas y bajas, precios, existencias y las presentaciones de cada producto."));
    w.alternar_plegado();
    EXPECT_EQ(textos_del_rail(w), (QStringList{"🛒", "📦", "👥", "🔄", "✨", "🏷", "🧾"}));
    // When folded only the icon is left, so the tooltip changes role and gives the full label.
    EXPECT_EQ(w.boton_de(QStringLiteral("movimientos"))->toolTip(), QStringLiteral("🔄 Entradas y Salidas"));
    EXPECT_TRUE(titulos_de_grupo(w).isEmpty());
    auto* plegar = w.findChild<QPushButton*>(QStringLiteral("plegar"));
    EXPECT_EQ(plegar->text(), QStringLiteral("›"));
    EXPECT_EQ(plegar->toolTip(), QStringLiteral("Mostrar el menú completo"));
    EXPECT_EQ(w.findChild<QWidget*>(QStringLiteral("rail"))->width(), ANCHO_RAIL_PLEGADO);
  }
  VentanaPrincipal otra(base.db(), empleado("beto"));  // la siguiente vez abre igual
  EXPECT_TRUE(otra.plegado());
  EXPECT_EQ(otra.boton_de(QStringLiteral("ventas"))->text(), QStringLiteral("🛒"));
  // The first window folded with a direct call; this one unfolds with its button, so both ways in
  // are covered.
  otra.findChild<QPushButton*>(QStringLiteral("plegar"))->click();
  EXPECT_EQ(textos_del_rail(otra).first(), QStringLiteral("🛒 Caja"));
  EXPECT_EQ(
      otra.boton_de(QStringLiteral("ventas"))->toolTip(),
      QStringLiteral("Cobrar: se busca el producto, se arma el ticket y se cierra la venta con su método de pago y "
                     "su cambio."));
  EXPECT_EQ(otra.findChild<QPushButton*>(QStringLiteral("plegar"))->text(), QStringLiteral("‹  Ocultar menú"));
  // Unfolding is saved as well; otherwise the next window would open folded again.
  EXPECT_EQ(base->get_config(CLAVE_MENU_PLEGADO), "0");
}

// Las teclas ligadas, por su texto, en el orden en que se hicieron.
QStringList teclas(const VentanaPrincipal& w) {
  QStringList r;
  for (auto* s : w.findChildren<QShortcut*>()) r << s->key().toString();
  return r;
}

// Fires the shortcut's signal without sending a key, so the window needs neither focus nor to be
// on screen. A key that is not bound does nothing, so the caller must check the resulting page.
void pulsar(const VentanaPrincipal& w, const QString& tecla) {
  for (auto* s : w.findChildren<QShortcut*>())
    if (s->key().toString() == tecla) emit s->activated();
}

class Atajos : public ConVentana {};

// Runs as beto, a cashier, so that a page that exists but is not his can be among the discarded
// keys.
TEST_F(Atajos, SoloTabOIdASecasDeUnaPaginaQueSeVe) {
  // F2, F3 and F8 remain. F4 points to a page beto cannot see, F5 and F7 have a prefix other than
  // "tab", F6 names no page, and A is not a function key. Each bad entry is dropped by itself
  // without affecting its neighbours.
  base->set_config(QStringLiteral("atajos_teclado"),
                   QStringLiteral(R"({"F2": "tab:clientes", "F3": "inventario", "F4": "tab:auditoria",
                                      "F5": "accion:nueva_venta", "F6": "tab:no_existe", "F7": "otra:clientes",
                                      "A": "tab:clientes", "F8": "tab:clientes"})"));
  VentanaPrincipal w(base.db(), empleado("beto"));
  EXPECT_EQ(teclas(w), (QStringList{"F2", "F3", "F8"}));
  pulsar(w, QStringLiteral("F3"));
  EXPECT_EQ(w.pantalla_actual(), QStringLiteral("inventario"));
  pulsar(w, QStringLiteral("F8"));  // dos teclas pueden ir a la misma página
  EXPECT_EQ(w.pantalla_actual(), QStringLiteral("clientes"));

  base->set_config(QStringLiteral("atajos_teclado"), QStringLiteral(R"({"F2": "tab:servicios"})"));
  w.aplicar_atajos();
  // The earlier keys must be gone as soon as aplicar_atajos() returns. If they were left for a
  // deferred deletion they would still be children of the window and show up here.
  EXPECT_EQ(teclas(w), QStringList{"F2"});
  pulsar(w, QStringLiteral("F2"));
  EXPECT_EQ(w.pantalla_actual(), QStringLiteral("servicios"));
}

TEST_F(Atajos, UnValorIlegibleNoLigaNada) {
  VentanaPrincipal w(base.db(), empleado("ana"));
  // The fourth value is the subtle one: F3 would be valid alone, but the number given to F2 makes
  // the whole set unreadable. The rest are empty, not JSON, or JSON that is not an object.
  for (const char* valor : {"", "no es json", "[\"F2\"]", "{\"F2\": 5, \"F3\": \"inventario\"}", "\"tab:clientes\""}) {
    SCOPED_TRACE(valor);
    // A good key is bound first in each round, so the empty list at the end proves that it was
    // removed and not just that nothing was added.
    base->set_config(QStringLiteral("atajos_teclado"), QStringLiteral(R"({"F9": "tab:clientes"})"));
    w.aplicar_atajos();
    ASSERT_EQ(teclas(w), QStringList{"F9"});
    base->set_config(QStringLiteral("atajos_teclado"), QString::fromUtf8(valor));
    w.aplicar_atajos();
    EXPECT_TRUE(teclas(w).isEmpty());
  }
}

class Registro : public ConVentana {};

TEST_F(Registro, LasPaginasSeHacenConSuContextoYSeRefrescanAlMostrarse) {
  CajaDePrueba* caja = nullptr;
  // Keeps a copy of the context given to the factory, so the test can call its hooks later, as a
  // page would during its life.
  std::optional<ContextoPagina> visto;
  FabricaDePrueba ventas(QStringLiteral("ventas"), [&](const ContextoPagina& ctx) {
    caja = new CajaDePrueba;
    visto.emplace(ctx);
    return caja;
  });
  // Una página que no se puede construir queda como pendiente; una que falla al refrescar lo avisa.
  FabricaDePrueba inventario(QStringLiteral("inventario"),
                             [](const ContextoPagina&) -> QWidget* { throw std::runtime_error("sin catálogo"); });
  // Builds without trouble but throws on each refresh, the opposite failure to that of the
  // inventory page above.
  struct Quejosa : QWidget, Pagina {
    void refrescar() override { throw ErrorValidacion(QStringLiteral("no")); }
  };
  FabricaDePrueba clientes(QStringLiteral("clientes"), [](const ContextoPagina&) { return new Quejosa; });

  // caro is a cashier with one extra permission, so the context can be checked with a granted
  // permission and a denied one.
  VentanaPrincipal w(base.db(), empleado("caro"));
  ASSERT_TRUE(caja);
  EXPECT_EQ(w.caja(), caja);
  EXPECT_EQ(caja->refrescos, 1);  // se mostró al abrir
  EXPECT_EQ(visto->empleado_getter(), QStringLiteral("caro"));
  EXPECT_FALSE(visto->es_admin);
  EXPECT_TRUE(visto->puede(QStringLiteral("ver_reportes")));
  EXPECT_FALSE(visto->puede(QStringLiteral("editar_precios")));
  // Any page can report a change in the catalogue, and the window turns it into a new search in
  // the Caja.
  visto->al_cambiar_catalogo();
  EXPECT_EQ(caja->busquedas, 1);
  // Los ganchos llegan a la barra superior sin que la página tenga la ventana.
  base->set_notas_personalizadas({QStringLiteral("Surtir"), QString(), QString()});
  // Checked before the call because invoking an empty std::function throws.
  ASSERT_TRUE(visto->actualizar_contadores);
  visto->actualizar_contadores();
  EXPECT_EQ(w.barra()->boton_notas()->property("texto_largo").toString(), QStringLiteral("📝 Notas (1)"));
  base->abrir_turno(QStringLiteral("caro"), 0);
  ASSERT_TRUE(visto->pintar_turno);
  visto->pintar_turno();
  EXPECT_EQ(w.barra()->boton_turno()->text(), QStringLiteral("🔒 Cerrar turno"));

  // The exception from the factory stays inside the construction: the window opens and a
  // placeholder takes the place of that page.
  EXPECT_TRUE(qobject_cast<PantallaPendiente*>(w.pagina(QStringLiteral("inventario"))));
  {
    Silenciar s;
    w.mostrar(QStringLiteral("clientes"));
    ASSERT_EQ(s.mensajes().size(), 1u);
    EXPECT_EQ(s.mensajes()[0].titulo, QStringLiteral("No se pudo actualizar"));
    // The text of the exception closes the message, after a blank line.
    EXPECT_TRUE(s.mensajes()[0].texto.endsWith(QStringLiteral("\n\nno")));
  }
  // A failed refresh gives a warning but does not undo the navigation: the page stays in view.
  EXPECT_EQ(w.pantalla_actual(), QStringLiteral("clientes"));
  w.mostrar(QStringLiteral("ventas"));
  // One refresh per showing: 1 on opening and 2 on coming back. Applying the settings below adds
  // the third without changing page.
  EXPECT_EQ(caja->refrescos, 2);
  Silenciar s;
  w.tras_configurar();
  EXPECT_EQ(caja->refrescos, 3);
  EXPECT_EQ(s.mensajes().size(), 1u);
}

// One registry entry must be enough to get button, position, colour, help, permission and
// shortcut. The window is built with the entry for three users and then once without it.
TEST_F(Registro, UnaPaginaNuevaEsUnaSolaAnotacion) {
  struct Lavadoras : QLabel, Pagina {
    int refrescos = 0;
    void refrescar() override { ++refrescos; }
  };
  // Records for whom the factory ran, which tells a page that was built and hidden from one that
  // was not built at all.
  std::vector<QString> construidas_para;
  const QString ayuda = QStringLiteral("Qué lavadora está libre y cuánto le falta a cada una.");
  // The key is saved before the page exists and stays saved for all the windows, so whether it is
  // bound depends on each user seeing the page.
  base->set_config(QStringLiteral("atajos_teclado"), QStringLiteral(R"({"F2": "tab:lavadoras"})"));
  {
    PaginaDePrueba lavadoras({.ident = QStringLiteral("lavadoras"),
                              .etiqueta = QStringLiteral("🫧 Lavadoras"),
                              .grupo = QStringLiteral("administracion"),
                              .orden = 25,
                              .permiso = QStringLiteral("ver_reportes"),
                              .ayuda = ayuda,
                              .fabrica = [&](const ContextoPagina& ctx) -> QWidget* {
                                construidas_para.push_back(ctx.empleado_getter());
                                return new Lavadoras;
                              }});
    struct Caso {
      const char* usuario;
      bool la_ve;
    };
    for (const Caso c : {Caso{"ana", true}, Caso{"beto", false}, Caso{"caro", true}}) {
      SCOPED_TRACE(c.usuario);
      // Emptied on each round so that the exact comparison below counts the constructions of this
      // window alone.
      construidas_para.clear();
      VentanaPrincipal w(base.db(), empleado(c.usuario));
      const QStringList ids = w.idents();
      EXPECT_EQ(ids.contains(QStringLiteral("lavadoras")), c.la_ve);
      if (!c.la_ve) {
        // Quien no la puede ver no la tiene construida, ni en el riel ni detrás de una tecla.
        EXPECT_TRUE(construidas_para.empty());
        EXPECT_EQ(w.pagina(QStringLiteral("lavadoras")), nullptr);
        EXPECT_TRUE(teclas(w).isEmpty());
        continue;
      }
      // Entre las que se anotaron antes y después en su grupo, por su orden.
      const qsizetype i = ids.indexOf(QStringLiteral("lavadoras"));
      EXPECT_EQ(ids[i - 1], QStringLiteral("reportes"));
      // With order 25 it falls after Reportes and before Auditoría. ana sees both neighbours; caro
      // does not see Auditoría, so for her it is the last one and the expected neighbour is empty.
      EXPECT_EQ(i + 1 < ids.size() ? ids[i + 1] : QString(), c.usuario == QLatin1String("ana") ? "auditoria" : "");
      EXPECT_EQ(construidas_para, std::vector<QString>{QString::fromLatin1(c.usuario)});
      QPushButton* b = w.boton_de(QStringLiteral("lavadoras"));
      EXPECT_EQ(b->text(), QStringLiteral("🫧 Lavadoras"));
      EXPECT_EQ(b->toolTip(), ayuda);
      EXPECT_TRUE(b->styleSheet().contains(QStringLiteral("background: #8d6e63")));  // el color de su grupo
      EXPECT_EQ(VentanaPrincipal::etiqueta_de(QStringLiteral("lavadoras")), QStringLiteral("🫧 Lavadoras"));
      // dynamic_cast because a class local to a function cannot carry Q_OBJECT, which qobject_cast
      // needs.
      auto* pagina = dynamic_cast<Lavadoras*>(w.pagina(QStringLiteral("lavadoras")));
      ASSERT_TRUE(pagina);
      b->click();
      EXPECT_EQ(w.pantalla_actual(), QStringLiteral("lavadoras"));
      // Exactly one refresh, that of the click: building the window creates the page but does not
      // refresh it.
      EXPECT_EQ(pagina->refrescos, 1);
      // Leaves the page first; if it were still in view, the key could do nothing and the check
      // would pass all the same.
      w.mostrar(QStringLiteral("ventas"));
      pulsar(w, QStringLiteral("F2"));
      EXPECT_EQ(w.pantalla_actual(), QStringLiteral("lavadoras"));
    }
  }
  // Sin su anotación no queda nada de ella.
  VentanaPrincipal w(base.db(), empleado("ana"));
  EXPECT_FALSE(w.idents().contains(QStringLiteral("lavadoras")));
  // Back to the administrator's thirteen pages: the temporary entry was withdrawn when its block
  // ended, and the saved F2 does not bring it back.
  EXPECT_EQ(w.idents().size(), 13);
}

TEST_F(Registro, ElTemaOscuroSeGuardaYLlegaALasPaginas) {
  struct ConTema : QWidget, Pagina {
    // Optional so as to tell a page that was not told about the theme from one that was told
    // false.
    std::optional<bool> oscuro;
    void refrescar() override {}
    void poner_oscuro(bool o) override { oscuro = o; }
  };
  ConTema* pagina = nullptr;
  FabricaDePrueba clientes(QStringLiteral("clientes"), [&](const ContextoPagina&) { return pagina = new ConTema; });
  base->set_config(QStringLiteral("nombre_farmacia"), QStringLiteral("Lavandería Sol"));
  VentanaPrincipal w(base.db(), empleado("ana"));
  EXPECT_EQ(w.windowTitle(), QStringLiteral("Sistema de Bruvela - Lavandería Sol"));
  w.cambiar_tema(true);
  EXPECT_TRUE(w.oscuro());
  // The page is reached in two ways: the call to poner_oscuro(), for what it paints itself, and
  // the style sheet checked below.
  EXPECT_EQ(pagina->oscuro, true);
  EXPECT_EQ(w.styleSheet(), hoja(true));
  EXPECT_EQ(pagina->styleSheet(), hoja(true));
  EXPECT_EQ(base->get_config(CLAVE_TEMA), "1");
  // Takes no theme argument, so it falls back on the one saved by the first window.
  VentanaPrincipal otra(base.db(), empleado("ana"));
  EXPECT_TRUE(otra.oscuro());
  // The explicit argument wins over the saved value, which at this point is still "1".
  VentanaPrincipal clara(base.db(), empleado("ana"), false);  // quien la construye puede decidir
  EXPECT_FALSE(clara.oscuro());
}

}  // namespace
