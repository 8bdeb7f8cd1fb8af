// El arranque completo: una sola copia por base (con el programa de verdad como otro proceso), una
// base que no abre, abandonar en cada paso y llegar a la ventana.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include "soporte/qt/impresion_qt.h"

#include <fcntl.h>
#include <unistd.h>

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include "nucleo/database.h"
#include "nucleo/rutas.h"
#include "qt_ui/caja/turno_qt.h"
#include "qt_ui/kit/dialogos_qt.h"
#include "qt_ui/ventana/app_qt.h"
#include "qt_ui/ventana/login_qt.h"
#include "qt_ui/ventana/primer_arranque_qt.h"
#include "qt_ui/ventana/ventana_principal_qt.h"
#include "qt_ui/ventana/ventana_viva_prueba.h"
#include "soporte/base_temporal.h"
#include "soporte/esperar.h"
#include "soporte/qt/guion_qt.h"

using namespace bruvela;

namespace {

using pruebas::clic;
using pruebas::entrar_como;

const MensajeRegistrado YA_ABIERTO{
    TIPO_ERROR, "El sistema ya está abierto",
    "El programa ya se está ejecutando: en esta computadora, o en otra si la carpeta de la base de datos está "
    "compartida.\n\nCierra esa ventana antes de abrir una nueva, para no perder información al guardar."};

// El arranque de este proceso sobre `ruta`, como si se hubiera escrito en la línea de órdenes.
int arrancar(const QString& ruta) {
  QByteArray programa("bruvela"), base = QFile::encodeName(ruta);
  char* argv[] = {programa.data(), base.data(), nullptr};
  return bruvela::main(2, argv);
}

// Dentro del bucle de eventos, en cuanto se vea la ventana principal: la revisa y termina el bucle
// con `estado`. Si en 60 s no aparece, termina con 99 para no colgar la prueba.
class AlVerLaVentana {
 public:
  AlVerLaVentana(std::function<void(VentanaPrincipal&)> revisar, int estado) {
    reloj_.setInterval(20);
    QObject::connect(&reloj_, &QTimer::timeout, [this, revisar, estado] {
      if (QThread::currentThread()->loopLevel() < 1) return;
      VentanaPrincipal* w = pruebas::ventana_viva();
      if (limite_.hasExpired()) {
        reloj_.stop();
        QApplication::exit(99);
      } else if (w && w->isVisible()) {
        reloj_.stop();
        revisar(*w);
        QApplication::exit(estado);
      }
    });
    reloj_.start();
  }

 private:
  QTimer reloj_;
  QDeadlineTimer limite_{60000};
};

Silenciar::Manejador abrir_con(double monto) {
  return [=](QDialog& d) {
    dynamic_cast<DialogoAbrirTurno&>(d).campo_monto()->setValue(monto);
    clic(d, QStringLiteral("Abrir turno"));
    return d.result();
  };
}

class Arranque : public ::testing::Test {
 protected:
  QTemporaryDir dir;
  QString base_anterior;
  QString ruta() const { return QDir(dir.path()).filePath(QStringLiteral("bruvela.db")); }
  void SetUp() override {
    base_anterior = rutas::BASE_DIR();
    rutas::establecer_base(dir.path());
  }
  void TearDown() override { rutas::establecer_base(base_anterior); }
  void con_admin() {
    Database db(ruta());
    db.crear_empleado(QStringLiteral("ana"), QStringLiteral("clave1"), QStringLiteral("Ana López Ruiz"), true);
  }
};

TEST_F(Arranque, UnaBaseQueNoAbreDaUnSoloErrorYSaleConDos) {
  QFile basura(QDir(dir.path()).filePath(QStringLiteral("basura.db")));
  ASSERT_TRUE(basura.open(QIODevice::WriteOnly));
  basura.write(QByteArray(4096, 'x'));
  basura.close();
  QDir(dir.path()).mkdir(QStringLiteral("carpeta.db"));
  const QString carpeta = QDir(dir.path()).filePath(QStringLiteral("carpeta.db"));
  // Una tubería no deja al programa esperando para siempre a que alguien escriba en ella.
  const QString tuberia = QDir(dir.path()).filePath(QStringLiteral("tuberia.db"));
  ASSERT_EQ(::mkfifo(QFile::encodeName(tuberia).constData(), 0600), 0);
  const QString casos[] = {QDir(dir.path()).filePath(QStringLiteral("no/existe/bruvela.db")), basura.fileName(),
                           carpeta, tuberia};
  for (const QString& caso : casos) {
    SCOPED_TRACE(caso.toStdString());
    Silenciar s(true, true);
    EXPECT_EQ(arrancar(caso), SALIDA_SIN_ALMACEN);
    ASSERT_EQ(s.mensajes().size(), 1u);
    EXPECT_EQ(s.mensajes()[0].tipo, TIPO_ERROR);
    EXPECT_EQ(s.mensajes()[0].titulo, QStringLiteral("No se pudo abrir la base de datos"));
    EXPECT_TRUE(s.mensajes()[0].texto.contains(QDir::toNativeSeparators(caso)));
    // Primero lo que pasó, en español, una sola vez; el texto del motor va después como detalle.
    const QString primera = s.mensajes()[0].texto.section(QLatin1Char('\n'), 0, 0);
    EXPECT_FALSE(primera.contains(QStringLiteral("database"))) << primera.toStdString();
    EXPECT_EQ(s.mensajes()[0].texto.count(primera), 1);
    // Una carpeta o una tubería se nombran por lo que son; lo demás lleva el texto del motor de detalle.
    if (caso == carpeta || caso == tuberia)
      EXPECT_EQ(primera,
                QStringLiteral("«%1» es %2, no un archivo de base de datos.")
                    .arg(QDir::toNativeSeparators(caso),
                         caso == carpeta ? QStringLiteral("una carpeta") : QStringLiteral("una tubería (FIFO)")));
    else
      EXPECT_TRUE(s.mensajes()[0].texto.contains(QStringLiteral("\nDetalle: ")));
    if (caso == basura.fileName())
      EXPECT_EQ(primera, QStringLiteral("El archivo no es una base de datos de este programa, o está dañado."));
    EXPECT_TRUE(s.dialogos().isEmpty());
  }
}

TEST_F(Arranque, AbandonarCualquierPasoSaleConCero) {
  {
    SCOPED_TRACE("primera vez sin terminar");
    Silenciar s;
    EXPECT_EQ(arrancar(ruta()), SALIDA_ABANDONO);
    EXPECT_EQ(s.dialogos(), (QStringList{"Bienvenido", QStringLiteral("Bienvenido - Crear cuenta de administrador")}));
  }
  con_admin();
  {
    SCOPED_TRACE("entrada cancelada");
    Silenciar s;
    EXPECT_EQ(arrancar(ruta()), SALIDA_ABANDONO);
    EXPECT_EQ(s.dialogos(), QStringList{QStringLiteral("Iniciar sesión")});
  }
  {
    SCOPED_TRACE("monto del turno cancelado");
    Silenciar s;
    s.con_dialogo(entrar_como("ana", "clave1"));
    EXPECT_EQ(arrancar(ruta()), SALIDA_ABANDONO);
    EXPECT_EQ(s.dialogos(), (QStringList{QStringLiteral("Iniciar sesión"), "Abrir turno de caja"}));
  }
  {
    SCOPED_TRACE("\"No\" a la confirmación del monto");
    Silenciar s(false);
    s.con_dialogo(entrar_como("ana", "clave1")).con_dialogo(abrir_con(500));
    EXPECT_EQ(arrancar(ruta()), SALIDA_ABANDONO);
    EXPECT_EQ(s.mensajes().size(), 1u);
  }
  EXPECT_EQ(pruebas::ventana_viva(), nullptr);
  EXPECT_FALSE(Database(ruta()).turno_abierto());
}

TEST_F(Arranque, DeLaPrimeraVezALaVentanaConSuTurno) {
  Silenciar s(true);
  s.con_dialogo(pruebas::bienvenida_como(QStringLiteral("Lavandería Sol")))
      .con_dialogo(pruebas::primer_administrador(QStringLiteral("Ana López Ruiz"), QStringLiteral("ana"),
                                                 QStringLiteral("clave1")))
      .con_dialogo(entrar_como("ana", "clave1"))
      .con_dialogo(abrir_con(500));
  QString titulo;
  bool maximizada = false;
  AlVerLaVentana al_ver(
      [&](VentanaPrincipal& w) {
        titulo = w.windowTitle();
        maximizada = w.isMaximized();
      },
      7);
  EXPECT_EQ(arrancar(ruta()), 7);  // el estado del bucle de eventos
  EXPECT_EQ(s.guion_pendiente(), 0u);
  EXPECT_EQ(titulo, QStringLiteral("Sistema de Bruvela - Lavandería Sol"));
  EXPECT_TRUE(maximizada);
  EXPECT_EQ(pruebas::ventana_viva(), nullptr);  // la ventana se fue antes que el almacén
  Database db(ruta());
  ASSERT_TRUE(db.turno_abierto());
  EXPECT_EQ(db.turno_abierto()->texto("empleado_usuario"), "ana");
  EXPECT_EQ(db.get_config(CLAVE_MONTO_CAJA_INICIAL), "500.0");
  EXPECT_GT(pruebas::contar_filas(db, "productos"), 0);
}

TEST_F(Arranque, UnTurnoQueDejoOtroSigueSinPedirMonto) {
  con_admin();
  {
    Database db(ruta(), reloj_fijo(QStringLiteral("2026-08-24 20:00:00")));
    db.abrir_turno(QStringLiteral("beto"), 100);
  }
  Silenciar s;
  s.con_dialogo(entrar_como("ana", "clave1"));
  AlVerLaVentana al_ver([](VentanaPrincipal&) {}, 0);
  EXPECT_EQ(arrancar(ruta()), 0);
  EXPECT_EQ(s.dialogos(), QStringList{QStringLiteral("Iniciar sesión")});
  EXPECT_EQ(Database(ruta()).turno_abierto()->texto("empleado_usuario"), "beto");
}

// ----- Una sola copia, con el programa de verdad -----

// Si algún proceso tiene el byte del candado, sin tomarlo para preguntar.
bool candado_tomado(const QString& ruta) {
  const int fd = ::open(QFile::encodeName(ruta).constData(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  struct flock fl {};
  fl.l_type = F_WRLCK;
  fl.l_whence = SEEK_SET;
  fl.l_start = 0;
  fl.l_len = 1;
  const bool tomado = ::fcntl(fd, F_OFD_GETLK, &fl) == 0 && fl.l_type != F_UNLCK;
  ::close(fd);
  return tomado;
}

using pruebas::esperar;

void preparar(QProcess& p) {
  QProcessEnvironment entorno = QProcessEnvironment::systemEnvironment();
  entorno.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
  entorno.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("detect_leaks=0"));
  p.setProcessEnvironment(entorno);
}

TEST_F(Arranque, LaSegundaCopiaSeNiegaYMatarALaPrimeraSueltaLaBase) {
  const QString candado = QDir(dir.path()).filePath(QStringLiteral("bruvela.lock"));
  QProcess primera;
  preparar(primera);
  primera.start(QStringLiteral(BRUVELA_EJECUTABLE), {ruta()});
  ASSERT_TRUE(primera.waitForStarted(30000));
  // Se queda en la bienvenida, con la base tomada.
  ASSERT_TRUE(esperar([&] { return candado_tomado(candado) || primera.state() == QProcess::NotRunning; }, 60000));
  ASSERT_EQ(primera.state(), QProcess::Running) << primera.readAllStandardError().toStdString();

  // Otra copia del programa: dice por qué en su salida de errores, y su caja se queda esperando.
  QProcess segunda;
  preparar(segunda);
  segunda.start(QStringLiteral(BRUVELA_EJECUTABLE), {ruta()});
  ASSERT_TRUE(segunda.waitForStarted(30000));
  QByteArray errores;
  EXPECT_TRUE(esperar(
      [&] {
        segunda.waitForReadyRead(50);
        errores += segunda.readAllStandardError();
        return errores.contains("El sistema ya está abierto") || segunda.state() == QProcess::NotRunning;
      },
      60000))
      << errores.toStdString();
  EXPECT_TRUE(errores.contains("Cierra esa ventana antes de abrir una nueva")) << errores.toStdString();
  segunda.kill();
  segunda.waitForFinished();

  // El mismo arranque en este proceso, con la caja en la costura: sale con 1 sin tocar la base.
  {
    Silenciar s(true, true);
    EXPECT_EQ(arrancar(ruta()), SALIDA_YA_ABIERTO);
    EXPECT_EQ(s.mensajes(), std::vector<MensajeRegistrado>{YA_ABIERTO});
    EXPECT_TRUE(s.dialogos().isEmpty());
  }
  // Otra base de la misma carpeta no choca.
  {
    Silenciar s;
    EXPECT_EQ(arrancar(QDir(dir.path()).filePath(QStringLiteral("otra.db"))), SALIDA_ABANDONO);
    EXPECT_EQ(s.dialogos().value(0), QStringLiteral("Bienvenido"));
  }
  // Matarla suelta la base en el acto.
  primera.kill();
  ASSERT_TRUE(primera.waitForFinished(30000));
  EXPECT_FALSE(candado_tomado(candado));
  {
    Silenciar s;
    EXPECT_EQ(arrancar(ruta()), SALIDA_ABANDONO);
    EXPECT_EQ(s.dialogos().value(0), QStringLiteral("Bienvenido"));
    EXPECT_TRUE(s.mensajes().empty());
  }
}

}  // namespace
