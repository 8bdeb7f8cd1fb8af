// Las fallas se ven o quedan anotadas: el borde del bucle de eventos y el refresco de las páginas.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <stdexcept>

#include "nucleo/conexion.h"
#include "plataforma/bitacora.h"
#include "plataforma/rastro_caidas.h"
#include "qt_ui/kit/dialogos_qt.h"
#include "qt_ui/pedidos/pedidos_qt.h"
#include "qt_ui/ventana/app_qt.h"
#include "ventana_comun.h"

using namespace bruvela;

namespace {

// Cada prueba con su propia bitácora, para leer solo lo que ella anotó.
class ConBitacora {
 public:
  // The current folder must be read before it is redirected. In the opposite order, anterior_
  // would hold the temporary path and the destructor would put back a folder that is about to
  // disappear.
  ConBitacora() {
    anterior_ = plataforma::carpeta_bitacora();
    plataforma::establecer_carpeta_bitacora(dir_.path());
  }
  // A destructor body runs before the members are destroyed, so the previous folder is back in
  // force by the time dir_ deletes its directory.
  ~ConBitacora() { plataforma::establecer_carpeta_bitacora(anterior_); }
  // Reads the log from disk on each call, so it sees what was written up to that moment. If the
  // log cannot be opened the result is an empty text, and a check with contains() fails with a
  // plain message.
  QString texto() const {
    QFile f(plataforma::ruta_bitacora());
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
  }

 private:
  QTemporaryDir dir_;
  QString anterior_;
};

// La marca que deja una caída se cuenta una vez al arrancar, en español y con la ruta del rastro.
TEST(CaidaAnterior, SeDiceUnaVezConDondeQuedoElRastro) {
  ConBitacora bitacora;
  {
    // This block has its own Silenciar, so the count of one message further down starts from an
    // empty list.
    Silenciar s;
    avisar_de_la_caida_anterior();
    EXPECT_TRUE(s.mensajes().empty());  // sin caída, nada que decir
  }
  // The marker is created with no content: its existence alone has to trigger the notice.
  QFile marca(plataforma::ruta_marca_de_caida());
  ASSERT_TRUE(marca.open(QIODevice::WriteOnly));
  marca.close();
  Silenciar s;
  avisar_de_la_caida_anterior();
  // The second call must add nothing, because the first one has already used up the marker. That
  // is why the size expected below is 1 and not 2.
  avisar_de_la_caida_anterior();
  ASSERT_EQ(s.mensajes().size(), 1u);
  EXPECT_EQ(s.mensajes()[0].tipo, TIPO_AVISO);
  EXPECT_EQ(s.mensajes()[0].titulo, QStringLiteral("El programa se cerró inesperadamente"));
  EXPECT_TRUE(
      s.mensajes()[0].texto.startsWith(QStringLiteral("La última vez el programa se cerró de forma inesperada.")));
  EXPECT_TRUE(s.mensajes()[0].texto.contains(QDir::toNativeSeparators(plataforma::ruta_bitacora())));
}

TEST(BordeDelBucle, LoQueEscapaDeUnaRanuraSeAnotaSeMuestraYElProgramaSigue) {
  // The cases below need an application object that turns an escaped exception into a message.
  // With a plain QApplication that would not happen, so the test stops here before anything is
  // thrown.
  ASSERT_TRUE(dynamic_cast<AplicacionBruvela*>(QCoreApplication::instance()));
  struct Caso {
    const char* nombre;
    std::function<void()> lanzar;
    // The log and the screen word the same failure differently: the out_of_range case is logged as
    // "Error de lógica" behind its origin tag, but shown as "Error del programa".
    QString en_bitacora;
    QString en_pantalla;
  };
  // One case for each kind of thrown value: a standard logic error gets a prefix before its text,
  // ErrorValidacion shows its own text unchanged, and the int 42 carries no text, so a fixed
  // phrase replaces it.
  const std::vector<Caso> casos{
      {"error de lógica", [] { throw std::out_of_range("renglón 7 fuera de la tabla"); },
       QStringLiteral("[bucle de eventos] Error de lógica: renglón 7 fuera de la tabla"),
       QStringLiteral("Error del programa: renglón 7 fuera de la tabla")},
      {"error del almacén", [] { throw ErrorValidacion(QStringLiteral("El monto debe ser mayor que cero.")); },
       QStringLiteral("[bucle de eventos] El monto debe ser mayor que cero."),
       QStringLiteral("El monto debe ser mayor que cero.")},
      {"algo que no es excepción", [] { throw 42; }, QStringLiteral("[bucle de eventos] Falla desconocida"),
       QStringLiteral("Falla desconocida.")},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    ConBitacora bitacora;
    Silenciar s;
    // The throw is queued so that it leaves a slot run by the event loop, which qWaitFor turns on
    // the next line. Calling lanzar() directly would throw into the test body instead.
    QTimer::singleShot(0, c.lanzar);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !s.mensajes().empty(); }, 3000));
    ASSERT_EQ(s.mensajes().size(), 1u);
    EXPECT_EQ(s.mensajes()[0].tipo, TIPO_ERROR);
    EXPECT_EQ(s.mensajes()[0].titulo, QStringLiteral("Error inesperado"));
    EXPECT_TRUE(s.mensajes()[0].texto.startsWith(QStringLiteral("No se pudo completar la operación.")));
    EXPECT_TRUE(s.mensajes()[0].texto.contains(c.en_pantalla)) << s.mensajes()[0].texto.toStdString();
    EXPECT_TRUE(s.mensajes()[0].texto.contains(plataforma::ruta_bitacora()));
    EXPECT_TRUE(bitacora.texto().contains(c.en_bitacora)) << bitacora.texto().toStdString();

    // El bucle sigue vivo: el siguiente evento llega.
    bool siguio = false;
    QTimer::singleShot(0, [&] { siguio = true; });
    EXPECT_TRUE(QTest::qWaitFor([&] { return siguio; }, 3000));
  }
}

TEST(BordeDelBucle, UnBotonQueFallaNoTumbaSuVentana) {
  ConBitacora bitacora;
  Silenciar s;
  QPushButton b(QStringLiteral("Probar"));
  int pulsadas = 0;
  QObject::connect(&b, &QPushButton::clicked, [&] {
    // The counter goes up before the throw, so the first click leaves it at 1 and fails, while the
    // second takes it to 2 and returns normally.
    if (++pulsadas == 1) throw std::logic_error("columna inexistente: total");
  });
  b.show();
  // mouseClick delivers the press and release before returning, so the message can be checked at
  // once, without the wait that the timers need.
  QTest::mouseClick(&b, Qt::LeftButton);
  ASSERT_EQ(s.mensajes().size(), 1u);
  EXPECT_TRUE(bitacora.texto().contains(QStringLiteral("Error de lógica: columna inexistente: total")));
  QTest::mouseClick(&b, Qt::LeftButton);
  EXPECT_EQ(pulsadas, 2);
  EXPECT_EQ(s.mensajes().size(), 1u);
}

// The log is a member, so it is already redirected when SetUp runs and is restored after TearDown.
class RefrescoFallido : public pruebas::ConVentana {
 protected:
  // Rompe la base desde otra conexión, como lo haría otro programa sobre el mismo archivo.
  void tirar_tabla(const char* tabla) {
    auto otra = base.abrir_otra();
    // The name goes into the SQL unquoted, so it must be a plain identifier: "clientes" gives
    // "DROP TABLE clientes;".
    otra->conn().ejecutar_guion(QStringLiteral("DROP TABLE %1;").arg(QLatin1String(tabla)).toUtf8().constData());
  }
  ConBitacora bitacora;
};

TEST_F(RefrescoFallido, LaPaginaQueNoSePuedeLeerLoDiceYQuedaAnotado) {
  // A minimal page whose refresh runs a real query, so a dropped table makes refrescar() throw
  // just as a missing table would in use.
  struct Clientes : QWidget, Pagina {
    explicit Clientes(Database& db) : db(db) {}
    Database& db;
    std::size_t vistos = 0;
    void refrescar() override { vistos = db.listar_clientes().size(); }
  };
  // Declared before the window, so the factory is in place when the window asks for the page and
  // is destroyed after it.
  pruebas::FabricaDePrueba clientes(QStringLiteral("clientes"),
                                    [](const ContextoPagina& ctx) { return new Clientes(ctx.db); });
  VentanaPrincipal w(base.db(), empleado("ana"));
  Silenciar s;
  w.mostrar(QStringLiteral("clientes"));
  EXPECT_TRUE(s.mensajes().empty());

  tirar_tabla("clientes");
  // Showing the page that is already current must read it again; otherwise the dropped table would
  // go unnoticed here.
  w.mostrar(QStringLiteral("clientes"));
  ASSERT_EQ(s.mensajes().size(), 1u);
  EXPECT_EQ(s.mensajes()[0].tipo, TIPO_AVISO);
  EXPECT_EQ(s.mensajes()[0].titulo, QStringLiteral("No se pudo actualizar"));
  EXPECT_TRUE(s.mensajes()[0].texto.startsWith(QStringLiteral("No se pudo actualizar «👥 Clientes»")));
  EXPECT_TRUE(s.mensajes()[0].texto.contains(QStringLiteral("no such table: clientes")));
  EXPECT_TRUE(bitacora.texto().contains(
      QStringLiteral("[ventana] No se pudo actualizar la página clientes: no such table: clientes")))
      << bitacora.texto().toStdString();

  // Después de la configuración, un solo aviso aunque fallen varias.
  w.tras_configurar();
  // Message 0 came from showing the page, so this pass adds exactly one, in the form that lists
  // pages after a colon.
  ASSERT_EQ(s.mensajes().size(), 2u);
  EXPECT_TRUE(s.mensajes()[1].texto.startsWith(QStringLiteral("No se pudo actualizar: 👥 Clientes;")));
}

TEST_F(RefrescoFallido, ElTableroDePedidosNoMuestraUnaListaViejaEnSilencio) {
  Silenciar s;
  DialogoPedidosEspeciales tablero(nullptr, base.db());
  EXPECT_TRUE(s.mensajes().empty());
  // The table goes away after the dialog has loaded without messages, so the failure can come only
  // from recargar().
  tirar_tabla("ventas");
  tablero.recargar();
  ASSERT_EQ(s.mensajes().size(), 1u);
  EXPECT_EQ(s.mensajes()[0].titulo, QStringLiteral("No se pudieron leer los pedidos"));
  EXPECT_TRUE(s.mensajes()[0].texto.contains(QStringLiteral("no such table: ventas")));
  EXPECT_EQ(tablero.tabla->model()->rowCount(), 0);
  EXPECT_TRUE(bitacora.texto().contains(QStringLiteral("[pedidos] No se pudieron leer los pedidos")));
}

}  // namespace
