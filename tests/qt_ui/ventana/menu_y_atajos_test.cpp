// La barra de menús según quién entra, lo que hace la ventana después de cada diálogo, el tema
// oscuro y el diálogo de atajos con el texto exacto que guarda.

#include <gtest/gtest.h>

#include "soporte/qt/impresion_qt.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QImage>
#include <QLayout>
#include <QMenu>
#include <QMenuBar>
#include <QShortcut>
#include <QStackedWidget>

#include "nucleo/atajos.h"
#include "qt_ui/kit/dialogos_qt.h"
#include "qt_ui/kit/registro_dialogos_qt.h"
#include "qt_ui/ventana/atajos_qt.h"
#include "qt_ui/ventana/menu_qt.h"
#include "soporte/qt/guion_qt.h"
#include "ventana_comun.h"

using namespace bruvela;

namespace {

using pruebas::CajaDePrueba;
using pruebas::ConVentana;
using pruebas::FabricaDePrueba;

// Found by object name; gives nullptr if the window has no such bar, which the tests check before
// using it.
QMenuBar* barra_de(const VentanaPrincipal& w) { return w.findChild<QMenuBar*>(QStringLiteral("barra_menu")); }

// Lo que muestra un menú: cada entrada por su texto, "—" por separador y los submenús con sus entradas.
QStringList entradas(const QMenu* m, const QString& sangria = QString()) {
  // Walks the menu depth first and adds two spaces per level, so "Correo…" inside "Mi Sistema"
  // comes out as "  Correo…" and a separator there as "  —". One flat list can then be compared
  // for both order and nesting.
  QStringList r;
  for (QAction* a : m->actions()) {
    if (a->isSeparator()) {
      r << sangria + QStringLiteral("—");
    } else if (a->menu()) {
      r << sangria + a->text();
      r << entradas(a->menu(), sangria + QStringLiteral("  "));
    } else {
      r << sangria + a->text();
    }
  }
  return r;
}

// Keeps the mnemonic ampersands, so the expected titles are written "&Ver" and not "Ver".
QStringList titulos(const QMenuBar* b) {
  QStringList r;
  for (QAction* a : b->actions()) r << a->text();
  return r;
}

// Searches by object name, which for entries that open a registered dialog is also the dialog's
// identifier. A miss is reported but not fatal, and returns nullptr.
QAction* entrada(const VentanaPrincipal& w, const char* ident) {
  auto* a = w.findChild<QAction*>(QString::fromLatin1(ident));
  EXPECT_NE(a, nullptr) << ident;
  return a;
}

// Collects every shortcut below the window, at any depth. One left over from an earlier assignment
// would therefore show up in the comparison.
QStringList teclas(const VentanaPrincipal& w) {
  QStringList r;
  for (auto* s : w.findChildren<QShortcut*>()) r << s->key().toString();
  return r;
}

// Cambia el diálogo de un identificador ya anotado mientras vive, y deja el de antes.
class DialogoDePrueba {
 public:
  DialogoDePrueba(const QString& ident, AbridorDialogo abrir) : ident_(ident) {
    const AbridorDialogo* antes = dialogo_registrado(ident);
    EXPECT_NE(antes, nullptr) << ident.toStdString();
    // The previous opener is copied before registering the new one, since the pointer leads to the
    // registry's own entry, which is about to be replaced.
    if (antes) anterior_ = *antes;
    registrar_dialogo(ident, std::move(abrir));
  }
  ~DialogoDePrueba() {
    // The registry is shared by the whole process, so without this the fake would leak into later
    // tests. Nothing is restored if there was no earlier opener.
    if (anterior_) registrar_dialogo(ident_, anterior_);
  }

 private:
  QString ident_;
  AbridorDialogo anterior_;
};

class Menu : public ConVentana {};

TEST_F(Menu, ElCajeroSoloTieneVerYElAdministradorTodo) {
  const QStringList ver{"Nosotros", "Lineamientos", "Consejos", "Compatibilidad con el sistema", "Contacto",
                        "—",        "Versión"};
  {
    // The cashier's window lives in its own block and is gone before the administrator's is
    // opened.
    VentanaPrincipal w(base.db(), empleado("beto"));
    QMenuBar* b = barra_de(w);
    ASSERT_TRUE(b);
    EXPECT_EQ(w.layout()->menuBar(), b);
    EXPECT_EQ(titulos(b), QStringList{"&Ver"});
    EXPECT_EQ(entradas(b->actions()[0]->menu()), ver);
    EXPECT_EQ(w.accion_tema, nullptr);
    // Entries the cashier may not use are not created at all, instead of being shown disabled.
    EXPECT_EQ(w.findChild<QAction*>(QStringLiteral("importar_bd")), nullptr);
  }
  VentanaPrincipal w(base.db(), empleado("ana"));
  QMenuBar* b = barra_de(w);
  ASSERT_TRUE(b);
  EXPECT_EQ(titulos(b), (QStringList{"&Configuración", "&Ver"}));
  EXPECT_EQ(entradas(b->actions()[0]->menu()), (QStringList{"Mi Sistema",
                                                            "  Información de la tienda…",
                                                            "  Cambiar logo…",
                                                            "  Correo…",
                                                            "  Facturación (CFDI)…",
                                                            "  Terminal de cobro…",
                                                            "  Cobros con terminal…",
                                                            "Implementación",
                                                            "  Ticket…",
                                                            "  Impresoras…",
                                                            "  Báscula…",
                                                            "  Atajos de teclado…",
                                                            "  Permisos de Cajero…",
                                                            "Visualización",
                                                            "  Tema oscuro",
                                                            "  Color del sistema…",
                                                            "  Apariencia (tablas, letra, Caja)…",
                                                            "BD",
                                                            "  Exportar BD…",
                                                            "  Importar BD…",
                                                            "  —",
                                                            "  Eliminar BD-Ejemplo…",
                                                            "  —",
                                                            "  Depurar Sistema…",
                                                            "  Empezar de cero (borrar historial)…"}));
  EXPECT_EQ(entradas(b->actions()[1]->menu()), ver);
  ASSERT_TRUE(w.accion_tema);
  EXPECT_TRUE(w.accion_tema->isCheckable());
  // Una entrada cuyo diálogo nadie anotó todavía se ve apagada y dice por qué; las demás abren.
  for (QAction* a : b->findChildren<QAction*>()) {
    // Separators and submenu headers open nothing, and object names starting with '#', such as
    // "#logo", mark entries that don't go through the dialog registry.
    if (a->isSeparator() || a->menu() || a->objectName().startsWith(QLatin1Char('#'))) continue;
    SCOPED_TRACE(a->text().toStdString());
    const bool anotado = dialogo_registrado(a->objectName()) != nullptr;
    // State and tooltip have to agree with the registry: a registered dialog means enabled and no
    // "not available" tooltip, an unregistered one the reverse.
    EXPECT_EQ(a->isEnabled(), anotado);
    EXPECT_EQ(a->toolTip() == TODAVIA_NO_DISPONIBLE, !anotado);
  }
  // The loop above would also pass with an empty registry. This list demands that these dialogs
  // really are registered.
  for (const char* propio :
       {"negocio", "permisos", "color", "apariencia", "ticket", "impresoras", "bascula", "terminal", "cobros_terminal",
        "atajos", "exportar_bd", "importar_bd", "eliminar_ejemplo", "depurar", "borrar_historial"})
    EXPECT_TRUE(entrada(w, propio)->isEnabled()) << propio;
}

TEST_F(Menu, ElTemaOscuroDosVecesVuelveAlClaro) {
  VentanaPrincipal w(base.db(), empleado("ana"), false);
  ASSERT_TRUE(w.accion_tema);
  EXPECT_FALSE(w.accion_tema->isChecked());
  Silenciar s;
  // Triggering a checkable action flips its mark and runs its handler, so one call has to change
  // the mark, the window's theme and the stored setting together.
  w.accion_tema->trigger();
  EXPECT_TRUE(w.accion_tema->isChecked());
  EXPECT_TRUE(w.oscuro());
  EXPECT_EQ(base->get_config(CLAVE_TEMA), "1");
  w.accion_tema->trigger();
  EXPECT_FALSE(w.accion_tema->isChecked());
  EXPECT_FALSE(w.oscuro());
  EXPECT_EQ(base->get_config(CLAVE_TEMA), "0");
  // Una ventana que abre en oscuro lo muestra marcado.
  VentanaPrincipal oscura(base.db(), empleado("ana"), true);
  // The stored setting is "0" at this point, so the mark comes from the constructor argument and
  // not from the database.
  EXPECT_TRUE(oscura.accion_tema->isChecked());
}

TEST_F(Menu, DespuesDeGuardarLaVentanaMuestraElCambio) {
  CajaDePrueba* caja = nullptr;
  // Replaces the sales page with one that counts its refreshes. It has to be declared before the
  // window, which builds its pages on construction and so fills in the pointer.
  FabricaDePrueba ventas(QStringLiteral("ventas"), [&](const ContextoPagina&) { return caja = new CajaDePrueba; });
  struct Caso {
    const char* ident;
    bool guarda;
    int refrescos;  // de las páginas, tras cerrar el diálogo
  };
  // What matters is the dialog's return value and which entry it is. Saving something the pages
  // show costs one refresh, returning false costs none, and printers, debugging and export cost
  // none even when they return true.
  const Caso casos[] = {
      {"negocio", true, 1},
      {"negocio", false, 0},
      {"ticket", true, 1},
      {"permisos", true, 1},
      {"color", true, 1},
      {"apariencia", true, 1},
      {"apariencia", false, 0},
      {"borrar_historial", true, 1},
      {"borrar_historial", false, 0},
      {"eliminar_ejemplo", true, 1},
      {"impresoras", true, 0},
      {"depurar", true, 0},
      {"exportar_bd", true, 0},
  };
  VentanaPrincipal w(base.db(), empleado("ana"));
  ASSERT_TRUE(caja);
  for (const Caso& c : casos) {
    SCOPED_TRACE(std::string(c.ident) + (c.guarda ? " guarda" : " no guarda"));
    std::optional<QString> quien;
    QWidget* padre = nullptr;
    // The fake stands in for the real dialog during one turn of the loop. It notes the context it
    // was given and returns what the case dictates, so only the window's reaction is under test.
    DialogoDePrueba falso(QString::fromLatin1(c.ident), [&](const ContextoDialogo& ctx) {
      padre = ctx.padre;
      quien = ctx.empleado_getter();
      // Each saving case writes its own name, for example "Lavandería ticket". Cases without a
      // refresh write one too, so an unchanged title there shows that the window did not read the
      // name again.
      if (c.guarda) ctx.db.set_config(CLAVE_NOMBRE_NEGOCIO, QStringLiteral("Lavandería %1").arg(c.ident));
      return c.guarda;
    });
    // Title and counter are read just before triggering because the window and the page are shared
    // by all the cases; only the difference counts.
    const QString titulo = w.windowTitle();
    const int antes = caja->refrescos;
    entrada(w, c.ident)->trigger();
    // The dialog must receive the window as its parent and be able to ask who is logged in.
    EXPECT_EQ(padre, &w);
    EXPECT_EQ(quien, QStringLiteral("ana"));
    EXPECT_EQ(caja->refrescos - antes, c.refrescos);
    // Lo que vuelve a leer el nombre del negocio (tras guardar los datos o repintar) lo pone en el título.
    if (c.refrescos > 0 && std::string(c.ident) != "borrar_historial" && std::string(c.ident) != "eliminar_ejemplo")
      EXPECT_EQ(w.windowTitle(), QStringLiteral("Sistema de Bruvela - Lavandería %1").arg(c.ident));
    else
      EXPECT_EQ(w.windowTitle(), titulo);
  }
}

TEST_F(Menu, QuitarElEjemploRefrescaLasPaginasSoloSiQuitoAlgo) {
  base->cargar_bd_ejemplo();
  CajaDePrueba* caja = nullptr;
  FabricaDePrueba ventas(QStringLiteral("ventas"), [&](const ContextoPagina&) { return caja = new CajaDePrueba; });
  VentanaPrincipal w(base.db(), empleado("ana"));
  // Opening the window may refresh the page on its own, so the later counts are relative to this
  // value.
  const int al_abrir = caja->refrescos;
  {
    // Here the confirmation is answered with no, so nothing is deleted and the pages stay as they
    // were; the second round answers yes.
    Silenciar s(false);
    entrada(w, "eliminar_ejemplo")->trigger();
    EXPECT_EQ(caja->refrescos, al_abrir);
  }
  Silenciar s(true);
  entrada(w, "eliminar_ejemplo")->trigger();
  EXPECT_EQ(caja->refrescos, al_abrir + 1);
  // The counter alone would not show that anything was deleted, so the sample rows are counted as
  // well.
  EXPECT_EQ(base->contar_ejemplo()[0].filas, 0);  // clientes
}

TEST_F(Menu, UnLogoNuevoRefrescaLasPaginas) {
  CajaDePrueba* caja = nullptr;
  FabricaDePrueba ventas(QStringLiteral("ventas"), [&](const ContextoPagina&) { return caja = new CajaDePrueba; });
  VentanaPrincipal w(base.db(), empleado("ana"));
  const QString imagen = QDir(base.carpeta()).filePath(QStringLiteral("elegida.png"));
  QImage cuadro(40, 40, QImage::Format_RGB32);
  cuadro.fill(Qt::blue);
  ASSERT_TRUE(cuadro.save(imagen));
  const int al_abrir = caja->refrescos;
  Silenciar s;
  // Cancelling the file dialog comes first and must not refresh. Only the second round, with a
  // real image, adds one.
  s.elegir_archivo(std::nullopt);
  entrada(w, "#logo")->trigger();
  EXPECT_EQ(caja->refrescos, al_abrir);
  s.elegir_archivo(imagen);
  entrada(w, "#logo")->trigger();
  EXPECT_EQ(caja->refrescos, al_abrir + 1);
  EXPECT_FALSE(base->get_config(CLAVE_LOGO).isEmpty());
}

TEST_F(Menu, LosAtajosGuardadosSeLiganAlCerrarElDialogo) {
  VentanaPrincipal w(base.db(), empleado("ana"));
  Silenciar s;
  // The callback has to be in place before the entry is triggered, because the dialog is modal and
  // is driven from inside that call. The cast to a reference throws if some other dialog is
  // opened.
  s.con_dialogo([](QDialog& d) {
    auto& a = dynamic_cast<DialogoAtajos&>(d);
    // Items are chosen by their data, not their position, so the order of the pages can change
    // without breaking the test.
    a.lista(QStringLiteral("F2"))->setCurrentIndex(a.lista(QStringLiteral("F2"))->findData("tab:clientes"));
    a.lista(QStringLiteral("F5"))->setCurrentIndex(a.lista(QStringLiteral("F5"))->findData("tab:clientes"));
    pruebas::clic(d, QStringLiteral("Guardar"));
    return d.result();
  });
  entrada(w, "atajos")->trigger();
  // Two keys may lead to the same page; neither replaces the other.
  EXPECT_EQ(base->get_config(CLAVE_ATAJOS), R"({"F2": "tab:clientes", "F5": "tab:clientes"})");
  // The same window already has the new shortcuts, with no need to log in again.
  EXPECT_EQ(teclas(w), (QStringList{"F2", "F5"}));

  s.con_dialogo([](QDialog& d) {
    pruebas::clic(d, QStringLiteral("Quitar todos"));
    pruebas::clic(d, QStringLiteral("Guardar"));
    return d.result();
  });
  entrada(w, "atajos")->trigger();
  EXPECT_EQ(base->get_config(CLAVE_ATAJOS), "{}");
  // The earlier shortcuts have to be gone from the window's object tree, not merely disabled,
  // because teclas would still find them.
  EXPECT_TRUE(teclas(w).isEmpty());
}

class DialogoDeAtajos : public ConVentana {};

// Las páginas que ve el cajero, en el orden de su pila y con su etiqueta del riel.
TEST_F(DialogoDeAtajos, OfreceLasPaginasDeLaPilaEnSuOrden) {
  VentanaPrincipal w(base.db(), empleado("beto"));
  const DialogoAtajos::Destinos d = destinos_de(w);
  // Fatal because the loop below uses the page index on both lists.
  ASSERT_EQ(static_cast<int>(d.size()), w.paginas()->count());
  for (int i = 0; i < w.paginas()->count(); ++i) {
    // A destination is the page's identifier with "tab:" in front, the same form that is stored in
    // the setting.
    EXPECT_EQ(d[static_cast<std::size_t>(i)].first, QStringLiteral("tab:") + w.idents()[i]);
    EXPECT_EQ(d[static_cast<std::size_t>(i)].second, VentanaPrincipal::etiqueta_de(w.idents()[i]));
  }
  DialogoAtajos dialogo(&w, base.db(), d);
  QComboBox* f1 = dialogo.lista(QStringLiteral("F1"));
  // One more than the pages, since position 0 is the unassigned choice; page i is therefore at
  // position i + 1.
  ASSERT_EQ(f1->count(), w.paginas()->count() + 1);
  EXPECT_EQ(f1->itemText(0), DialogoAtajos::SIN_ASIGNAR);
  EXPECT_EQ(f1->itemText(1), QStringLiteral("🛒 Caja"));
}

// A fixed set of destinations, so these tests don't depend on the pages of a real window. It has
// one identifier that isn't ASCII, and leaves out "tab:auditoria", which a case below needs as a
// page that isn't offered.
const DialogoAtajos::Destinos DESTINOS{{"tab:ventas", "🛒 Caja"},
                                       {"tab:clientes", "👥 Clientes"},
                                       {"tab:inventario", "📦 Inventario"},
                                       {"tab:café", "☕ Café"}};

// The text shown for each key, in the order of TECLAS: twelve entries, from F1 to F12.
QStringList elegidos(const DialogoAtajos& d) {
  QStringList r;
  for (const QString& t : atajos::TECLAS()) r << d.lista(t)->currentText();
  return r;
}

TEST_F(DialogoDeAtajos, LeeLoGuardadoYLoVuelveAEscribirAlGuardar) {
  struct Caso {
    const char* nombre;
    const char* guardado;
    QStringList muestra;  // F1…F12
    const char* al_guardar;
  };
  const QString sin = DialogoAtajos::SIN_ASIGNAR;
  // Starts from twelve unassigned keys and fills in the given ones. Keys are numbered from 1, so
  // {5, "👥 Clientes"} goes to index 4, which is F5.
  auto con = [&](std::initializer_list<std::pair<int, const char*>> asignadas) {
    QStringList r(12, sin);
    for (const auto& [i, t] : asignadas) r[i - 1] = QString::fromUtf8(t);
    return r;
  };
  // Each case gives the stored text, what the lists must show and what saving must write. Text
  // that can't be understood opens with everything unassigned instead of failing, and is then
  // saved as an empty object.
  const Caso casos[] = {
      {"nada guardado", "", con({}), "{}"},
      // El valor viejo sin prefijo se lee como la página y se reescribe con "tab:".
      {"clientes a secas", R"({"F5": "clientes"})", con({{5, "👥 Clientes"}}), R"({"F5": "tab:clientes"})"},
      // Una acción no abre nada: se ve sin asignar y desaparece al guardar.
      {"acción", R"({"F3": "accion:nueva_venta", "F4": "tab:inventario"})", con({{4, "📦 Inventario"}}),
       R"({"F4": "tab:inventario"})"},
      {"página que no se ofrece", R"({"F6": "tab:auditoria"})", con({}), "{}"},
      // Dos teclas a la misma página; se escriben en orden numérico (F2 antes que F10).
      {"orden numérico", R"({"F10": "tab:clientes", "F2": "tab:clientes", "F1": "tab:ventas"})",
       con({{1, "🛒 Caja"}, {2, "👥 Clientes"}, {10, "👥 Clientes"}}),
       R"({"F1": "tab:ventas", "F2": "tab:clientes", "F10": "tab:clientes"})"},
      // Lo que no es ASCII sale escapado, como json.dumps.
      {"no ASCII", R"({"F12": "tab:café"})", con({{12, "☕ Café"}}), R"({"F12": "tab:caf\u00e9"})"},
      {"no es JSON", "F1=ventas", con({}), "{}"},
      {"no es un objeto", R"(["F1", "tab:ventas"])", con({}), "{}"},
      // Igual que la ventana: un destino que no es texto deja todo sin asignar.
      {"destino que no es texto", R"({"F1": 3, "F2": "tab:clientes"})", con({}), "{}"},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    // Written before the dialog is built, as the dialog loads its lists when constructed.
    base->set_config(CLAVE_ATAJOS, QString::fromUtf8(c.guardado));
    DialogoAtajos d(nullptr, base.db(), DESTINOS);
    EXPECT_EQ(elegidos(d), c.muestra);
    // Saves without touching any list, so what gets written is what the lists show. Whatever they
    // could not show is lost: F6 with "tab:auditoria" turns into "{}".
    d.guardar();
    EXPECT_TRUE(d.guardado);
    EXPECT_EQ(d.result(), QDialog::Accepted);
    EXPECT_EQ(base->get_config(CLAVE_ATAJOS).toStdString(), std::string(c.al_guardar));
  }
}

TEST_F(DialogoDeAtajos, LaVentanaLigaLoQueElDialogoEscribe) {
  VentanaPrincipal w(base.db(), empleado("ana"));
  DialogoAtajos d(&w, base.db(), destinos_de(w));
  d.lista(QStringLiteral("F1"))->setCurrentIndex(d.lista(QStringLiteral("F1"))->findData("tab:ventas"));
  d.lista(QStringLiteral("F5"))->setCurrentIndex(d.lista(QStringLiteral("F5"))->findData("tab:clientes"));
  // The administrator's window does offer this page, unlike the fixed set used above. F11 also
  // checks that keys are written in numeric order, after F5.
  d.lista(QStringLiteral("F11"))->setCurrentIndex(d.lista(QStringLiteral("F11"))->findData("tab:auditoria"));
  d.guardar();
  EXPECT_EQ(base->get_config(CLAVE_ATAJOS).toStdString(),
            std::string(R"({"F1": "tab:ventas", "F5": "tab:clientes", "F11": "tab:auditoria"})"));
  // This dialog was not opened from the menu, so nobody tells the window to read the setting again
  // and the test has to do it.
  w.aplicar_atajos();
  EXPECT_EQ(teclas(w), (QStringList{"F1", "F5", "F11"}));
}

TEST_F(DialogoDeAtajos, QuitarTodosNoGuardaHastaGuardarYCancelarNoGuarda) {
  base->set_config(CLAVE_ATAJOS, QStringLiteral(R"({"F1": "tab:ventas"})"));
  {
    DialogoAtajos d(nullptr, base.db(), DESTINOS);
    // The button only empties the lists on screen; the setting must stay the same until "Guardar"
    // is pressed.
    pruebas::clic(d, QStringLiteral("Quitar todos"));
    EXPECT_EQ(elegidos(d), QStringList(12, DialogoAtajos::SIN_ASIGNAR));
    EXPECT_EQ(base->get_config(CLAVE_ATAJOS), R"({"F1": "tab:ventas"})");
    // Cancelling after clearing leaves both the flag and the stored text as they were.
    pruebas::clic(d, QStringLiteral("Cancelar"));
    EXPECT_FALSE(d.guardado);
    EXPECT_EQ(base->get_config(CLAVE_ATAJOS), R"({"F1": "tab:ventas"})");
  }
  // A new dialog reads the setting again, still with F1 assigned, so the empty object at the end
  // comes from this save.
  DialogoAtajos d(nullptr, base.db(), DESTINOS);
  pruebas::clic(d, QStringLiteral("Quitar todos"));
  pruebas::clic(d, QStringLiteral("Guardar"));
  EXPECT_TRUE(d.guardado);
  EXPECT_EQ(base->get_config(CLAVE_ATAJOS), "{}");
}

}  // namespace
