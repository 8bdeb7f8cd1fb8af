// Lo que se revisa al cerrar la ventana (ventas en espera, notas, el turno abierto y su corte, el
// respaldo) y el cambio de usuario con sus caminos.

#include <gtest/gtest.h>

#include "soporte/qt/impresion_qt.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFile>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

#include "qt_ui/ventana/barra_superior_qt.h"

#include "nucleo/respaldos.h"
#include "qt_ui/caja/turno_qt.h"
#include "qt_ui/kit/dialogos_qt.h"
#include "qt_ui/ventana/login_qt.h"
#include "qt_ui/ventana/ventana_viva_prueba.h"
#include "soporte/qt/guion_qt.h"
#include "ventana_comun.h"

using namespace bruvela;

namespace {

using pruebas::CajaDePrueba;
using pruebas::clic;
using pruebas::ConVentana;
using pruebas::entrar_como;
using pruebas::FabricaDePrueba;

// Compared whole with the recorded message, so kind, title and text must all match. It is the
// warning given before the corte dialog opens, which is why it comes first wherever the tests
// expect it next to AVISO_CIERRE.
const MensajeRegistrado AVISO_TURNO{
    TIPO_AVISO, "Turno de caja abierto",
    "Hay un turno de caja abierto. Debes cerrarlo (corte de caja) antes de cerrar el sistema."};

// Cuenta lo justo y cierra el turno desde el diálogo del corte.
int cuadrar_y_cerrar(QDialog& d) {
  // The cast is to a reference, so it throws std::bad_cast if the dialog that comes up is not the
  // corte. A script that runs out of step fails here instead of filling in the wrong dialog.
  auto& corte = dynamic_cast<DialogoCerrarTurno&>(d);
  corte.campo_contado()->setValue(corte.corte().monto_esperado);
  clic(d, QStringLiteral("Cerrar turno"));
  // Read after the click, because the click is what settles the dialog. The code goes back as the
  // outcome of the scripted dialog.
  return d.result();
}

// Builds a handler that presses the button with the given text. The capture copies only the
// pointer, not the characters, so pass a string literal or something else that outlives the
// handler.
Silenciar::Manejador elegir(const char* opcion) {
  return [=](QDialog& d) {
    clic(d, QString::fromUtf8(opcion));
    return d.result();
  };
}

const MensajeRegistrado AVISO_CIERRE{TIPO_INFO, "Cerrando el sistema",
                                     "Se realizará una copia de seguridad de la base de datos antes de salir."};

class Cierre : public ConVentana {
 protected:
  // Counts every backup found, not just the ones made by this test. The checks compare it with
  // plain 0 and 1, so they rely on each test starting with no backups.
  qsizetype respaldos_hechos() { return respaldos::respaldos_ordenados().size(); }
};

TEST_F(Cierre, SinPendientesRespaldaYCierra) {
  VentanaPrincipal w(base.db(), empleado("ana"));
  Silenciar s;
  EXPECT_TRUE(w.close());
  EXPECT_EQ(s.mensajes(), std::vector<MensajeRegistrado>{AVISO_CIERRE});
  EXPECT_EQ(respaldos_hechos(), 1);
}

TEST_F(Cierre, ConTurnoAbiertoPideElCorteYCancelarloNoCierra) {
  base->abrir_turno(QStringLiteral("beto"), 200);
  VentanaPrincipal w(base.db(), empleado("ana"));
  w.mostrar(QStringLiteral("clientes"));
  {
    Silenciar s;  // el corte se cancela
    EXPECT_FALSE(w.close());
    EXPECT_EQ(s.mensajes(), std::vector<MensajeRegistrado>{AVISO_TURNO});
    EXPECT_EQ(s.dialogos(), QStringList{"Cerrar turno de caja"});
    // The window was on "clientes" before the attempt; a close refused because of the turno leaves
    // the user at the caja.
    EXPECT_EQ(w.pantalla_actual(), QStringLiteral("ventas"));
  }
  EXPECT_TRUE(base->turno_abierto());
  // The refused close stops before the backup step, so a cancelled corte leaves no copy behind.
  EXPECT_EQ(respaldos_hechos(), 0);
  {
    Silenciar s;
    s.con_dialogo(cuadrar_y_cerrar);
    EXPECT_TRUE(w.close());
    // One call to close() covers the whole path: warning, corte, closing notice, backup. Once the
    // corte is done the user does not have to ask to close again.
    EXPECT_EQ(s.mensajes(), (std::vector<MensajeRegistrado>{AVISO_TURNO, AVISO_CIERRE}));
  }
  EXPECT_FALSE(base->turno_abierto());
  EXPECT_EQ(respaldos_hechos(), 1);
}

TEST_F(Cierre, UnSegundoCierreMientrasSeRevisaNoCorreOtraRevision) {
  base->abrir_turno(QStringLiteral("ana"), 0);
  VentanaPrincipal w(base.db(), empleado("ana"));
  // Starts as true so that the check below fails both when the nested close is accepted and when
  // the handler never runs.
  bool segundo = true;
  Silenciar s;
  s.con_dialogo([&](QDialog&) {
    // Otra petición de cierre mientras el corte está abierto (la cruz, otra vez).
    QCloseEvent otra;
    // sendEvent delivers at once, so this second request is handled while the first close() is
    // still waiting on the corte. A QCloseEvent is born accepted, so reading false afterwards
    // means the window explicitly ignored it.
    QCoreApplication::sendEvent(&w, &otra);
    segundo = otra.isAccepted();
    return int(QDialog::Rejected);
  });
  EXPECT_FALSE(w.close());
  EXPECT_FALSE(segundo);
  // Two close requests but a single corte: the nested one came back without opening a dialog of
  // its own.
  EXPECT_EQ(s.dialogos(), QStringList{"Cerrar turno de caja"});
  // Rechazado, se puede volver a intentar.
  s.con_dialogo(cuadrar_y_cerrar);
  // Whatever holds off the nested request must also be released when the close is refused, or the
  // window could never be closed after one cancelled corte.
  EXPECT_TRUE(w.close());
}

TEST_F(Cierre, UnaNotaGuardadaNoDejaCerrar) {
  struct Caso {
    QStringList notas;
    bool cierra;
  };
  // A note counts only if something is left after trimming. In the first case the third note
  // blocks the close; in the second, an empty string, two spaces and a tab count as no notes at
  // all.
  const Caso casos[] = {
      {{"", "  ", "Surtir el viernes"}, false},
      {{"", "  ", "\t"}, true},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.notas.join('|').toStdString());
    base->set_notas_personalizadas(c.notas);
    VentanaPrincipal w(base.db(), empleado("ana"));
    Silenciar s;
    EXPECT_EQ(w.close(), c.cierra);
    if (!c.cierra) {
      EXPECT_EQ(s.mensajes(), (std::vector<MensajeRegistrado>{{TIPO_AVISO, "Notas pendientes",
                                                               "Hay una nota guardada. Quítala antes de cerrar el "
                                                               "sistema."}}));
      EXPECT_EQ(s.dialogos(), QStringList{"Notas"});  // se abren las notas para quitarla
    }
  }
}

TEST_F(Cierre, UnaVentaEnEsperaVuelveAlCarritoYNoDejaCerrar) {
  // Filled in by the factory when the window builds its pages, so it is null until then. The
  // factory is declared before the window so that it is in place during construction, and is
  // destroyed after it.
  CajaDePrueba* caja = nullptr;
  FabricaDePrueba ventas(QStringLiteral("ventas"), [&](const ContextoPagina&) { return caja = new CajaDePrueba; });
  base->abrir_turno(QStringLiteral("ana"), 0);
  VentanaPrincipal w(base.db(), empleado("ana"));
  caja->en_espera = 2;
  w.mostrar(QStringLiteral("clientes"));
  Silenciar s(true, true);
  EXPECT_FALSE(w.close());
  EXPECT_EQ(s.mensajes(), (std::vector<MensajeRegistrado>{
                              {TIPO_AVISO, "Ventas en espera",
                               "Hay una venta pendiente. Finalízala o elimínala antes de cerrar el sistema."}}));
  EXPECT_TRUE(s.dialogos().isEmpty());  // ni el corte se ofrece todavía
  // Two sales are waiting, yet one attempt to close brings back just one.
  EXPECT_EQ(caja->retomadas, 1);
  EXPECT_EQ(w.pantalla_actual(), QStringLiteral("ventas"));
}

// Lo que impide cerrar lo declara la página misma: la ventana no sabe de qué se trata.
TEST_F(Cierre, UnaPaginaNuevaDeclaraSuPropioPendiente) {
  // A minimal page that blocks through pendiente() alone. While ocupada is true it hands over a
  // title, one text for closing, another for changing user, and an action for the window to run;
  // nullopt means nothing stands in the way. The action captures this, so it must not be run after
  // the page is gone.
  struct ConLavadoraOcupada : QWidget, Pagina {
    bool ocupada = true;
    int resueltas = 0;
    void refrescar() override {}
    std::optional<PendienteDePagina> pendiente() override {
      if (!ocupada) return std::nullopt;
      return PendienteDePagina{QStringLiteral("Lavadora ocupada"), QStringLiteral("Saca la ropa antes de cerrar."),
                               QStringLiteral("Saca la ropa antes de cambiar de usuario."), [this] { ++resueltas; }};
    }
  };
  ConLavadoraOcupada* pagina = nullptr;
  pruebas::PaginaDePrueba lavadoras(
      {.ident = QStringLiteral("lavadoras"),
       .etiqueta = QStringLiteral("🫧 Lavadoras"),
       .grupo = QStringLiteral("administracion"),
       .orden = 25,
       .permiso = QStringLiteral("admin"),
       .fabrica = [&](const ContextoPagina&) { return pagina = new ConLavadoraOcupada; }});
  VentanaPrincipal w(base.db(), empleado("ana"));
  // Stops the test here if the window built no such page for ana, since pagina is dereferenced
  // below.
  ASSERT_TRUE(pagina);
  {
    Silenciar s(true, true);
    EXPECT_FALSE(w.close());
    EXPECT_EQ(s.mensajes(),
              (std::vector<MensajeRegistrado>{{TIPO_AVISO, "Lavadora ocupada", "Saca la ropa antes de cerrar."}}));
    EXPECT_EQ(w.pantalla_actual(), QStringLiteral("lavadoras"));
    EXPECT_EQ(pagina->resueltas, 1);
  }
  {
    Silenciar s(true, true);
    w.cambiar_usuario();
    EXPECT_EQ(s.mensajes(), (std::vector<MensajeRegistrado>{
                                {TIPO_AVISO, "Lavadora ocupada", "Saca la ropa antes de cambiar de usuario."}}));
    EXPECT_TRUE(s.dialogos().isEmpty());  // ni la entrada se pide
    // The action runs once per refused attempt: 1 after the close, 2 after the change of user.
    EXPECT_EQ(pagina->resueltas, 2);
  }
  pagina->ocupada = false;
  Silenciar s;
  EXPECT_TRUE(w.close());
}

TEST_F(Cierre, RespaldoFallidoSeAvisaYElCierreSigue) {
  QFile estorbo(QDir(base.carpeta()).filePath(QStringLiteral("respaldos")));  // un archivo donde iría la carpeta
  ASSERT_TRUE(estorbo.open(QIODevice::WriteOnly));
  // Closing the QFile leaves the empty file on disk, which is what keeps a folder of that name
  // from being created.
  estorbo.close();
  VentanaPrincipal w(base.db(), empleado("ana"));
  Silenciar s;
  EXPECT_TRUE(w.close());
  ASSERT_EQ(s.mensajes().size(), 2u);
  EXPECT_EQ(s.mensajes()[0], AVISO_CIERRE);
  EXPECT_EQ(s.mensajes()[1].tipo, TIPO_ERROR);
  EXPECT_EQ(s.mensajes()[1].titulo, QStringLiteral("Error al respaldar"));
  // Only the fixed opening is compared; what follows the line break is the cause of the failure,
  // which can vary.
  EXPECT_TRUE(s.mensajes()[1].texto.startsWith(QStringLiteral("No se pudo generar la copia de seguridad:\n")));
}

TEST_F(Cierre, ConLaBaseYaCerradaCierraSinPreguntarNiRespaldar) {
  base->abrir_turno(QStringLiteral("ana"), 0);
  base->set_notas_personalizadas({QStringLiteral("Surtir"), QString(), QString()});
  VentanaPrincipal w(base.db(), empleado("ana"));
  // The open turno and the saved note would each stop a close with the base open. With it closed
  // neither is asked about, so the window can still go away.
  base->close();  // lo que deja una importación
  Silenciar s;
  EXPECT_TRUE(w.close());
  EXPECT_TRUE(s.mensajes().empty());
  EXPECT_TRUE(s.dialogos().isEmpty());
  EXPECT_EQ(respaldos_hechos(), 0);
}

class CambioDeUsuario : public ConVentana {
 protected:
  void TearDown() override {
    // Deferred deletions wait for an event loop that these tests do not run, so they are flushed
    // by hand. It goes before the base TearDown so that retired windows die while what they use
    // still exists.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ConVentana::TearDown();
  }
};

TEST_F(CambioDeUsuario, SoloCambiarDejaElTurnoAbiertoParaElSiguiente) {
  base->abrir_turno(QStringLiteral("ana"), 300);
  // On the heap because a successful change of user ends up deleting the old window; on the stack
  // it would be destroyed twice. QPointer turns null at that moment, which the test checks at the
  // end.
  QPointer<VentanaPrincipal> vieja = new VentanaPrincipal(base.db(), empleado("ana"));
  Silenciar s;
  s.con_dialogo(elegir("Solo cambiar de usuario")).con_dialogo(entrar_como("beto", "clave2"));
  vieja->cambiar_usuario();
  EXPECT_EQ(s.dialogos(), (QStringList{"Turno de caja abierto", QStringLiteral("Iniciar sesión")}));
  EXPECT_TRUE(s.mensajes().empty());
  VentanaPrincipal* nueva = pruebas::ventana_viva();
  ASSERT_TRUE(nueva);
  EXPECT_NE(nueva, vieja.data());
  EXPECT_EQ(nueva->empleado().texto("usuario"), "beto");
  EXPECT_TRUE(nueva->isVisible());
  EXPECT_TRUE(nueva->isMaximized());                                    // llena la pantalla como la del arranque
  EXPECT_FALSE(nueva->idents().contains(QStringLiteral("empleados")));  // los permisos del que entró
  EXPECT_TRUE(base->turno_abierto());
  EXPECT_EQ(respaldos::respaldos_ordenados().size(), 0);  // retirar no es cerrar el programa
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(vieja.isNull());
  delete nueva;
}

TEST_F(CambioDeUsuario, SoloCorteCierraElTurnoYSeQuedaElMismo) {
  base->abrir_turno(QStringLiteral("ana"), 300);
  VentanaPrincipal w(base.db(), empleado("ana"));
  Silenciar s;
  s.con_dialogo(elegir("Solo hacer corte de caja")).con_dialogo(cuadrar_y_cerrar);
  w.cambiar_usuario();
  EXPECT_EQ(s.dialogos(), (QStringList{"Turno de caja abierto", "Cerrar turno de caja"}));
  EXPECT_FALSE(base->turno_abierto());
  // No login took place, so the live window is still the one on the stack and nothing has to be
  // deleted.
  EXPECT_EQ(pruebas::ventana_viva(), &w);
}

TEST_F(CambioDeUsuario, CorteCanceladoOEntradaCanceladaDejanTodoIgual) {
  base->abrir_turno(QStringLiteral("ana"), 300);
  VentanaPrincipal w(base.db(), empleado("ana"));
  {
    Silenciar s;  // "Cambiar y hacer corte", y el corte se cancela: no se pide entrar
    // Only the first dialog is scripted. The corte that follows has no handler and comes back
    // cancelled, which ends the change before the login.
    s.con_dialogo(elegir("Cambiar y hacer corte de caja"));
    w.cambiar_usuario();
    EXPECT_EQ(s.dialogos(), (QStringList{"Turno de caja abierto", "Cerrar turno de caja"}));
  }
  {
    Silenciar s;
    s.con_dialogo(elegir("Cancelar"));
    w.cambiar_usuario();
    EXPECT_EQ(s.dialogos(), QStringList{"Turno de caja abierto"});
  }
  {
    Silenciar s;  // cambiar, pero nadie entra
    s.con_dialogo(elegir("Solo cambiar de usuario"));
    w.cambiar_usuario();
    EXPECT_EQ(s.dialogos(), (QStringList{"Turno de caja abierto", QStringLiteral("Iniciar sesión")}));
  }
  EXPECT_TRUE(base->turno_abierto());
  EXPECT_EQ(pruebas::ventana_viva(), &w);
}

TEST_F(CambioDeUsuario, CambiarYHacerCorteSinTurnoYConVentaEnEspera) {
  base->abrir_turno(QStringLiteral("ana"), 300);
  QPointer<VentanaPrincipal> vieja = new VentanaPrincipal(base.db(), empleado("ana"));
  {
    Silenciar s;
    s.con_dialogo(elegir("Cambiar y hacer corte de caja"))
        .con_dialogo(cuadrar_y_cerrar)
        .con_dialogo(entrar_como("caro", "clave3"));
    vieja->cambiar_usuario();
    // All three handlers were used, in the order queued: the choice, the corte, the login. A
    // leftover would mean that one of those dialogs never opened.
    EXPECT_EQ(s.guion_pendiente(), 0u);
  }
  EXPECT_FALSE(base->turno_abierto());
  VentanaPrincipal* caro = pruebas::ventana_viva();
  ASSERT_NE(caro, vieja.data());
  EXPECT_EQ(caro->empleado().texto("usuario"), "caro");
  {
    Silenciar s;  // sin turno abierto se va directo a la entrada
    s.con_dialogo(entrar_como("ana", "clave1"));
    caro->cambiar_usuario();
    EXPECT_EQ(s.dialogos(), QStringList{QStringLiteral("Iniciar sesión")});
  }
  VentanaPrincipal* ana = pruebas::ventana_viva();
  EXPECT_EQ(ana->empleado().texto("usuario"), "ana");
  delete ana;
}

TEST_F(CambioDeUsuario, UnaVentaEnEsperaLoDetiene) {
  CajaDePrueba* caja = nullptr;
  FabricaDePrueba ventas(QStringLiteral("ventas"), [&](const ContextoPagina&) { return caja = new CajaDePrueba; });
  VentanaPrincipal w(base.db(), empleado("ana"));
  caja->en_espera = 1;
  Silenciar s(true, true);
  w.cambiar_usuario();
  EXPECT_EQ(s.mensajes(), (std::vector<MensajeRegistrado>{
                              {TIPO_AVISO, "Ventas en espera",
                               "Hay una venta pendiente. Finalízala o elimínala antes de cambiar de usuario."}}));
  EXPECT_TRUE(s.dialogos().isEmpty());
  EXPECT_EQ(caja->retomadas, 1);
}

}  // namespace

TEST_F(Cierre, LaBarraSuperiorCuentaYPintaElTurno) {
  base->set_notas_personalizadas({"Surtir", "", ""});
  VentanaPrincipal w(base.db(), empleado("ana"));
  ASSERT_NE(w.barra(), nullptr);
  // Reads the long text from the property because the button may be folded to its icon, depending
  // on the width. One of the three notes has text, hence (1).
  EXPECT_EQ(w.barra()->boton_notas()->property("texto_largo").toString(), QStringLiteral("📝 Notas (1)"));
  EXPECT_EQ(w.barra()->boton_turno()->text(), QStringLiteral("💰 Abrir turno"));
  base->abrir_turno(QStringLiteral("ana"), 100);
  // The turno was opened directly in the base, not through the window, so the bar has to be told
  // to read it again.
  w.actualizar_contadores();
  EXPECT_EQ(w.barra()->boton_turno()->text(), QStringLiteral("🔒 Cerrar turno"));
  base->set_notas_personalizadas({"", "", ""});
  Silenciar s;
  s.con_dialogo(cuadrar_y_cerrar);
  // The corte runs inside click(), so its handler has to be queued beforehand. Afterwards the
  // button changes its text without the test calling actualizar_contadores again.
  w.barra()->boton_turno()->click();  // el corte desde el botón de la barra
  EXPECT_FALSE(base->turno_abierto());
  EXPECT_EQ(w.barra()->boton_turno()->text(), QStringLiteral("💰 Abrir turno"));
}
