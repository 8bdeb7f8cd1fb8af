#include "nucleo/respaldos.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <thread>

#include <sys/resource.h>
#include <sys/stat.h>

#include "nucleo/database.h"
#include "nucleo/reloj.h"
#include "nucleo/rutas.h"
#include "soporte/archivos_danados.h"
#include "soporte/base_temporal.h"
#include "soporte/esperar.h"

using namespace bruvela;
using bruvela::pruebas::BaseTemporal;

namespace {

QString integridad(const QString& ruta) {
  Conexion c(ruta);
  return c.escalar("PRAGMA integrity_check").texto();
}

void escribir(const QString& ruta, const QByteArray& contenido = "x") {
  QFile f(ruta);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(contenido);
}

QStringList archivos(const QString& carpeta) { return QDir(carpeta).entryList(QDir::Files | QDir::Hidden, QDir::Name); }

class Respaldos : public ::testing::Test {
 protected:
  void SetUp() override {
    base_anterior = rutas::BASE_DIR();
    rutas::establecer_base(base.carpeta());
    base->conn().ejecutar("INSERT INTO clientes (nombre, telefono) VALUES ('Lupita', '5512345678')");
  }
  void TearDown() override { rutas::establecer_base(base_anterior); }
  QString carpeta() const { return rutas::RESPALDOS_DIR(); }
  QString base_anterior;
  BaseTemporal base{QStringLiteral("2026-03-02 09:05:07")};
};

TEST(NombreDeRespaldo, SelloDeAnchoFijo) {
  EXPECT_EQ(respaldos::nombre_de_respaldo(leer_momento("2026-03-02 09:05:07")), "bruvela_respaldo_20260302_090507.db");
  EXPECT_EQ(respaldos::nombre_de_respaldo(leer_momento("2026-12-31 23:59:59")), "bruvela_respaldo_20261231_235959.db");
  EXPECT_TRUE(respaldos::nombre_de_respaldo().startsWith(respaldos::PREFIJO));
}

TEST_F(Respaldos, CopiaCompletaQueAbreComoAlmacen) {
  QString ruta = respaldos::crear_respaldo(base.db());
  EXPECT_EQ(QFileInfo(ruta).fileName(), "bruvela_respaldo_20260302_090507.db");
  EXPECT_EQ(QFileInfo(ruta).absolutePath(), QFileInfo(carpeta()).absoluteFilePath());
  EXPECT_EQ(integridad(ruta), "ok");
  Database copia(ruta);
  EXPECT_EQ(copia.conn().escalar("SELECT nombre FROM clientes").texto(), "Lupita");
  // No queda ningún archivo a medias junto al respaldo.
  EXPECT_EQ(archivos(carpeta()), QStringList{"bruvela_respaldo_20260302_090507.db"});
}

TEST_F(Respaldos, EnElMismoSegundoReemplazaAlAnterior) {
  respaldos::crear_respaldo(base.db());
  base->conn().ejecutar("INSERT INTO clientes (nombre, telefono) VALUES ('Beto', '5500000000')");
  QString ruta = respaldos::crear_respaldo(base.db());
  EXPECT_EQ(archivos(carpeta()).size(), 1);
  Database copia(ruta);
  EXPECT_EQ(copia.conn().escalar("SELECT COUNT(*) FROM clientes").entero(), 2);
}

TEST_F(Respaldos, RotacionDejaLosVeinteMasNuevosYNoTocaOtrosArchivos) {
  QDir().mkpath(carpeta());
  const QStringList ajenos = {"antes_de_borrar_historial_20200101_000000.db", "notas.txt", "bruvela_respaldo_copia.txt",
                              "mi_bruvela_respaldo_20200101_000000.db"};
  for (const QString& n : ajenos) escribir(QDir(carpeta()).filePath(n));

  QStringList hechos;
  for (int i = 0; i < 25; ++i) {
    // Cruza medianoche y mes para que el orden por nombre sea el del tiempo.
    base.fijar_hora(texto_momento(leer_momento("2026-03-31 23:59:50").addSecs(i)));
    hechos << respaldos::crear_respaldo(base.db());
  }
  QStringList quedan = respaldos::respaldos_ordenados();
  ASSERT_EQ(quedan.size(), respaldos::MAXIMO_RESPALDOS);
  EXPECT_EQ(quedan, hechos.mid(5));
  EXPECT_TRUE(quedan.front().endsWith("bruvela_respaldo_20260331_235955.db"));
  EXPECT_TRUE(quedan.back().endsWith("bruvela_respaldo_20260401_000014.db"));
  for (const QString& n : ajenos) EXPECT_TRUE(QFile::exists(QDir(carpeta()).filePath(n))) << n.toStdString();
}

TEST_F(Respaldos, MaximoCeroNoBorraNada) {
  for (int i = 0; i < 3; ++i) {
    base.fijar_hora(QStringLiteral("2026-03-02 09:05:0%1").arg(i));
    respaldos::crear_respaldo(base.db(), 0);
  }
  respaldos::limpiar_respaldos_antiguos(-1);
  EXPECT_EQ(respaldos::respaldos_ordenados().size(), 3);
  respaldos::limpiar_respaldos_antiguos(1);
  EXPECT_EQ(respaldos::respaldos_ordenados().size(), 1);
}

TEST_F(Respaldos, ConsistenteMientrasOtraConexionEscribe) {
  // La otra conexión escribe pares de movimientos en una transacción: una copia consistente
  // siempre tiene un número par.
  std::atomic<bool> parar{false};
  std::atomic<int> transacciones{0};
  std::string falla;
  const QString ruta = base.ruta();
  std::thread escritor([&] {
    try {
      Database otra(ruta, reloj_fijo("2026-03-02 09:05:07"));
      while (!parar) {
        Escritura w(otra.conn());
        for (const char* tipo : {"ENTRADA", "SALIDA"})
          otra.conn().ejecutar(
              "INSERT INTO movimientos_caja (fecha, tipo, monto, concepto) VALUES ('2026-03-02 09:05:07', ?, 10, "
              "'relleno para que el archivo crezca un poco en cada vuelta del escritor')",
              {tipo});
        w.confirmar();
        ++transacciones;
        std::this_thread::sleep_for(std::chrono::microseconds(200));
      }
    } catch (const std::exception& e) {
      falla = e.what();
    }
  });
  // Pase lo que pase abajo, el escritor se detiene y se espera: un hilo vivo al salir aborta todo.
  struct Detener {
    std::atomic<bool>& parar;
    std::thread& hilo;
    ~Detener() {
      parar = true;
      if (hilo.joinable()) hilo.join();
    }
  } detener{parar, escritor};
  EXPECT_TRUE(pruebas::esperar([&] { return transacciones >= 20; }, 30000));
  int hechos = 0;
  for (int i = 0; i < 6; ++i) {
    base.fijar_hora(QStringLiteral("2026-03-02 09:06:0%1").arg(i));
    QString r;
    try {
      r = respaldos::crear_respaldo(base.db());
    } catch (const ErrorBaseDatos& e) {
      // Con la máquina muy cargada el escritor puede ganar cada intento hasta el tope: el
      // respaldo se rinde con su aviso, como debe. Lo que aquí importa es la copia que sí sale.
      ASSERT_TRUE(e.es_ocupada()) << e.mensaje().toStdString();
      continue;
    }
    ++hechos;
    EXPECT_EQ(integridad(r), "ok");
    Database copia(r);
    EXPECT_EQ(copia.conn().escalar("SELECT COUNT(*) % 2 FROM movimientos_caja").entero(), 0);
    EXPECT_EQ(copia.conn().escalar("SELECT COUNT(*) FROM clientes").entero(), 1);
  }
  EXPECT_GT(hechos, 0);
  parar = true;
  escritor.join();
  EXPECT_EQ(falla, "");
  EXPECT_GT(transacciones.load(), 20);
}

TEST_F(Respaldos, OcupadaFallaSinDejarNadaNiBorrarLosAnteriores) {
  for (int i = 0; i < 3; ++i) {
    base.fijar_hora(QStringLiteral("2026-03-02 09:05:0%1").arg(i));
    respaldos::crear_respaldo(base.db(), 3);
  }
  const QStringList antes = archivos(carpeta());

  // Otra conexión tiene el archivo tomado en exclusiva todo el tiempo.
  auto otra = base.abrir_otra();
  otra->conn().ejecutar_guion("BEGIN EXCLUSIVE");
  base->conn().ejecutar_guion("PRAGMA busy_timeout = 100");
  base.fijar_hora(QStringLiteral("2026-03-02 10:00:00"));
  auto inicio = std::chrono::steady_clock::now();
  try {
    respaldos::crear_respaldo(base.db(), 3);
    FAIL() << "debió fallar con la base ocupada";
  } catch (const ErrorBaseDatos& e) {
    EXPECT_TRUE(e.es_ocupada());
    EXPECT_TRUE(e.mensaje().contains("ocupada"));
  }
  // Los reintentos tienen tope: no espera indefinidamente.
  EXPECT_LT(std::chrono::steady_clock::now() - inicio, std::chrono::seconds(30));
  otra->conn().rollback();
  EXPECT_EQ(archivos(carpeta()), antes);
}

TEST_F(Respaldos, NuncaSobreElArchivoAbierto) {
  const QString mismo[] = {base.ruta(), base.carpeta() + "/./bruvela.db", base.carpeta() + "/respaldos/../bruvela.db"};
  for (const QString& r : mismo) {
    SCOPED_TRACE(r.toStdString());
    try {
      base->respaldar_a(r);
      FAIL() << "debió rechazar el propio archivo";
    } catch (const ErrorValidacion& e) {
      EXPECT_TRUE(e.mensaje().contains("en uso")) << e.mensaje().toStdString();
    }
  }
  EXPECT_EQ(integridad(base.ruta()), "ok");
  EXPECT_EQ(base->conn().escalar("SELECT COUNT(*) FROM clientes").entero(), 1);
}

TEST_F(Respaldos, RespaldarAReemplazaElDestino) {
  const QString destino = base.carpeta() + "/copia.db";
  escribir(destino, "esto no es una base");
  base->respaldar_a(destino);
  EXPECT_EQ(integridad(destino), "ok");
  EXPECT_EQ(Database(destino).conn().escalar("SELECT nombre FROM clientes").texto(), "Lupita");
  EXPECT_FALSE(QFile::exists(base.carpeta() + "/.copia.db.parcial"));
}

QByteArray bytes_de(const QString& ruta) {
  QFile f(ruta);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Una copia que muere a la mitad (el proceso llega a su límite de tamaño de archivo y el sistema lo
// termina) sobre un respaldo bueno con el mismo nombre: el bueno queda intacto, byte por byte y sin
// diario a su lado, porque la copia se escribe aparte y solo se renombra cuando termina.
TEST_F(Respaldos, UnaCopiaQueMuereAMediasNoTocaElRespaldoAnterior) {
  const QString destino = base.carpeta() + "/copia.db";
  base->respaldar_a(destino);
  const QByteArray bueno = bytes_de(destino);
  constexpr rlim_t LIMITE = 1 << 20;
  ASSERT_LT(bueno.size(), static_cast<qsizetype>(LIMITE / 2));
  // La base crece mucho más que el límite que tendrá el proceso que copia.
  base->conn().ejecutar("INSERT INTO config (clave, valor) VALUES ('relleno', ?)", {QString(3 << 20, QChar('x'))});

  // En un proceso hijo, con el límite puesto: al pasarlo el sistema lo termina con SIGXFSZ.
  const auto copiar_con_tope = [&] {
    const rlimit tope{LIMITE, LIMITE};
    const rlimit sin_volcado{0, 0};
    setrlimit(RLIMIT_FSIZE, &tope);
    setrlimit(RLIMIT_CORE, &sin_volcado);
    base->respaldar_a(destino);
    std::_Exit(0);
  };
  GTEST_FLAG_SET(death_test_style, "fast");
  EXPECT_EXIT(copiar_con_tope(), ::testing::KilledBySignal(SIGXFSZ), "");

  EXPECT_EQ(bytes_de(destino), bueno);
  EXPECT_FALSE(QFile::exists(destino + "-journal"));
  EXPECT_EQ(integridad(destino), "ok");
  EXPECT_TRUE(Database(destino).get_config("relleno").isEmpty());
  // La siguiente copia que sí termina lo reemplaza y se lleva lo que dejó la que murió.
  base->respaldar_a(destino);
  EXPECT_EQ(Database(destino).get_config("relleno").size(), 3 << 20);
  EXPECT_FALSE(QFile::exists(base.carpeta() + "/.copia.db.parcial"));
  EXPECT_FALSE(QFile::exists(base.carpeta() + "/.copia.db.parcial-journal"));
}

TEST_F(Respaldos, RespaldarAEnCarpetaInexistente) {
  const QString destino = base.carpeta() + "/no/existe/copia.db";
  try {
    base->respaldar_a(destino);
    FAIL() << "debió fallar";
  } catch (const ErrorValidacion& e) {
    EXPECT_TRUE(e.mensaje().contains("no existe")) << e.mensaje().toStdString();
  }
  EXPECT_FALSE(QFileInfo::exists(base.carpeta() + "/no"));
}

TEST_F(Respaldos, RecordatorioDeCopiaExterna) {
  struct Caso {
    const char* nombre;
    std::optional<QString> guardado;
    bool avisa;
  };
  // "ahora" es 2026-03-02 09:05:07.
  const Caso casos[] = {
      {"sin fecha guardada", std::nullopt, true},
      {"hoy", QStringLiteral("2026-03-02"), false},
      {"hace 29 días", QStringLiteral("2026-02-01"), false},
      {"hace 30 días", QStringLiteral("2026-01-31"), true},
      {"texto que no es fecha", QStringLiteral("pronto"), true},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    base->conn().ejecutar("DELETE FROM config WHERE clave = ?", {CLAVE_ULTIMO_AVISO_RESPALDO});
    if (c.guardado) base->set_config(CLAVE_ULTIMO_AVISO_RESPALDO, c.guardado);
    EXPECT_EQ(respaldos::toca_avisar_del_respaldo_externo(base.db()), c.avisa);
    if (c.avisa) {
      EXPECT_EQ(base->get_config(CLAVE_ULTIMO_AVISO_RESPALDO), "2026-03-02");
      // Ya anotado: la pregunta siguiente no vuelve a avisar.
      EXPECT_FALSE(respaldos::toca_avisar_del_respaldo_externo(base.db()));
    } else {
      EXPECT_EQ(base->get_config(CLAVE_ULTIMO_AVISO_RESPALDO), *c.guardado);
    }
  }
}

}  // namespace

TEST_F(Respaldos, UnaCopiaDanadaNoCuentaNiDesplazaALasBuenas) {
  for (int i = 0; i < 3; ++i) {
    base.fijar_hora(QStringLiteral("2026-03-02 09:05:0%1").arg(i));
    respaldos::crear_respaldo(base.db(), 3);
  }
  const QStringList antes = archivos(carpeta());
  ASSERT_EQ(antes.size(), 3);
  for (const QString& r : respaldos::respaldos_ordenados()) EXPECT_FALSE(respaldos::problema_de_integridad(r));

  base->close();
  pruebas::llenar_auditoria(base.ruta());
  pruebas::danar_ultima_pagina(base.ruta());
  base.reabrir();
  ASSERT_TRUE(respaldos::problema_de_integridad(base.ruta()));
  base.fijar_hora(QStringLiteral("2026-03-02 10:00:00"));
  try {
    respaldos::crear_respaldo(base.db(), 3);
    FAIL() << "una copia dañada no debe contar";
  } catch (const respaldos::ErrorRespaldoDanado& e) {
    EXPECT_TRUE(e.mensaje().startsWith("La copia salió dañada, así que no se guardó")) << e.mensaje().toStdString();
    EXPECT_TRUE(e.mensaje().contains("\nDetalle: ")) << e.mensaje().toStdString();
  }
  // Ni la copia ni su temporal quedan; las tres buenas siguen ahí.
  EXPECT_EQ(archivos(carpeta()), antes);
}

TEST_F(Respaldos, LasCopiasAMediasDeUnRespaldoInterrumpidoSeBorranAlEmpezar) {
  QDir().mkpath(carpeta());
  const QStringList viejas = {".bruvela_respaldo_20260301_080000.db.parcial",
                              ".bruvela_respaldo_20260301_080000.db.parcial-journal",
                              ".bruvela_respaldo_20260301_082000.db.parcial"};
  for (const QString& n : viejas) escribir(carpeta() + "/" + n, QByteArray(4096, 'p'));
  // Las de otros (una copia antes de borrar historial a medias, un archivo cualquiera) no se tocan.
  escribir(carpeta() + "/.antes_de_borrar.db.parcial");
  escribir(carpeta() + "/notas.txt");
  respaldos::crear_respaldo(base.db());
  EXPECT_EQ(archivos(carpeta()),
            QStringList({".antes_de_borrar.db.parcial", "bruvela_respaldo_20260302_090507.db", "notas.txt"}));
}

TEST_F(Respaldos, UnaBaseOcupadaNoSeConfundeConUnaDanada) {
  auto otra = base.abrir_otra();
  otra->conn().ejecutar_guion("BEGIN EXCLUSIVE");
  otra->conn().ejecutar("INSERT INTO clientes (nombre, telefono) VALUES ('Otra', '5500000000')");
  EXPECT_EQ(respaldos::problema_de_integridad(base.ruta()), std::nullopt);
  otra->conn().rollback();
  EXPECT_EQ(respaldos::problema_de_integridad(base.ruta() + ".no_existe").has_value(), true);
}

namespace {

// Lo que pasa de un archivo que nadie termina: una exportación que se murió a media copia, con
// cualquier nombre, se borra en cuanto empieza la siguiente en esa carpeta; lo demás se queda.
TEST_F(Respaldos, LasExportacionesAMediasSeBorranAlEmpezarOtra) {
  escribir(base.carpeta() + "/.ventas_enero.db.parcial", QByteArray("SQLite format 3", 16) + QByteArray(4080, 1));
  escribir(base.carpeta() + "/.ventas_enero.db.parcial-journal", QByteArray(512, 2));
  escribir(base.carpeta() + "/.vacia.db.parcial", QByteArray());
  escribir(base.carpeta() + "/.huerfano.db.parcial-journal", QByteArray(512, 2));
  // No son copias del programa: se respetan.
  escribir(base.carpeta() + "/.notas.parcial", "lista del súper");
  escribir(base.carpeta() + "/apuntes.txt");
  base->respaldar_a(base.carpeta() + "/bruvela_backup_20260302_090507.db");
  EXPECT_EQ(archivos(base.carpeta()),
            QStringList({".notas.parcial", "apuntes.txt", "bruvela.db", "bruvela_backup_20260302_090507.db"}));
}

// En Linux la base, sus respaldos y las copias exportadas solo las lee su dueño: traen las claves.
TEST_F(Respaldos, LaBaseYSusCopiasSoloLasLeeSuDueno) {
  const auto permisos = [](const QString& ruta) {
    struct stat st {};
    return ::stat(QFile::encodeName(ruta).constData(), &st) == 0 ? (st.st_mode & 0777) : 07777u;
  };
  const QString exportada = base.carpeta() + "/exportada.db";
  base->respaldar_a(exportada);
  const QString respaldo = respaldos::crear_respaldo(base.db());
  const QString nueva = base.carpeta() + "/otra.db";
  { Database d(nueva); }
  for (const QString& r : {base.ruta(), exportada, respaldo, nueva}) {
    SCOPED_TRACE(r.toStdString());
    EXPECT_EQ(permisos(r), 0600u);
  }
  // Una base que ya existía conserva los permisos que le dio su dueño.
  ASSERT_EQ(::chmod(QFile::encodeName(nueva).constData(), 0640), 0);
  { Database d(nueva); }
  EXPECT_EQ(permisos(nueva), 0640u);
}

}  // namespace
