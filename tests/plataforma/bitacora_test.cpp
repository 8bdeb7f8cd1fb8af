/*
 * Writes log entries through anotar inside a temporary folder and reads the resulting files back
 * from disk. The folder and the size limit are settings of the process, not of an object, so the
 * fixture sets the folder before each of its tests and resets both afterwards. The tests cover the
 * line format, rotation into a single older file, an unusable folder and several threads writing
 * at once.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <barrier>
#include <thread>
#include <vector>

#include "plataforma/bitacora.h"

using namespace bruvela::plataforma;

namespace {

class Bitacora : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    // Neither of these two levels exists yet, so the first anotar has to create both.
    carpeta = QDir(dir.path()).filePath(QStringLiteral("datos/bruvela"));
    establecer_carpeta_bitacora(carpeta);
  }
  void TearDown() override {
    // These settings outlive the fixture; left alone, the 200-byte limit could carry over into
    // another test in the same process.
    establecer_carpeta_bitacora({});
    establecer_tamano_maximo_bitacora(0);
  }
  // A file that cannot be opened gives an empty list, so check the size before indexing.
  // SkipEmptyParts drops the empty piece after the final line break.
  static QStringList renglones(const QString& ruta) {
    QFile f(ruta);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
  }
  QTemporaryDir dir;
  QString carpeta;
};

TEST_F(Bitacora, CreaLaCarpetaYAnotaUnRenglonConFechaPorFalla) {
  anotar(QStringLiteral("ventas"), QStringLiteral("No se pudo leer:\nla tabla no existe"));
  anotar(QStringLiteral("pedidos"), QStringLiteral("ñandú «falla»"));
  EXPECT_EQ(ruta_bitacora(), QDir(carpeta).filePath(QStringLiteral("bruvela.log")));
  const QStringList r = renglones(ruta_bitacora());
  ASSERT_EQ(r.size(), 2);
  const QRegularExpression forma(QStringLiteral(R"(^\d{4}-\d\d-\d\d \d\d:\d\d:\d\d \[ventas\] )"));
  EXPECT_TRUE(forma.match(r[0]).hasMatch()) << r[0].toStdString();
  // The line break inside the message becomes " | ", which is why two calls give exactly two
  // lines.
  EXPECT_TRUE(r[0].endsWith(QStringLiteral("No se pudo leer: | la tabla no existe")));
  EXPECT_TRUE(r[1].endsWith(QStringLiteral("[pedidos] ñandú «falla»")));
#ifndef Q_OS_WIN
  EXPECT_EQ(QFileInfo(ruta_bitacora()).permissions() & (QFileDevice::ReadOther | QFileDevice::ReadGroup), 0);
#endif
}

TEST_F(Bitacora, PasadoElTamanoSeVuelveUnSoloPuntoUno) {
  // Each entry takes about 40 bytes, so some five fit in 200 and twenty entries force more than
  // one rotation.
  establecer_tamano_maximo_bitacora(200);
  for (int i = 0; i < 20; ++i) anotar(QStringLiteral("prueba"), QStringLiteral("renglón %1").arg(i));
  const QString uno = ruta_bitacora() + QStringLiteral(".1");
  EXPECT_LE(QFileInfo(ruta_bitacora()).size(), 200);
  EXPECT_LE(QFileInfo(uno).size(), 200);
  EXPECT_FALSE(QFileInfo::exists(ruta_bitacora() + QStringLiteral(".2")));
  // Lo último queda en el archivo actual; lo anterior inmediato, en el .1.
  EXPECT_TRUE(renglones(ruta_bitacora()).last().endsWith(QStringLiteral("renglón 19")));
  const QStringList viejos = renglones(uno);
  ASSERT_FALSE(viejos.isEmpty());
  const QStringList nuevos = renglones(ruta_bitacora());
  // Reads the number that ends the first current line. If that is 15, the .1 file must end with
  // 14, which shows that rotation lost no entry between the two files.
  const int primero_nuevo = nuevos.first().section(QLatin1Char(' '), -1).toInt();
  EXPECT_TRUE(viejos.last().endsWith(QStringLiteral("renglón %1").arg(primero_nuevo - 1)));
}

TEST_F(Bitacora, SinDondeEscribirNoLanza) {
  // La "carpeta" es un archivo: no se puede crear ni escribir nada dentro.
  const QString archivo = QDir(dir.path()).filePath(QStringLiteral("estorbo"));
  QFile f(archivo);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.close();
  establecer_carpeta_bitacora(archivo);
  EXPECT_NO_THROW(anotar(QStringLiteral("x"), QStringLiteral("y")));
  EXPECT_EQ(QFileInfo(archivo).size(), 0);
}

TEST_F(Bitacora, VariosHilosNoMezclanRenglones) {
  constexpr int kHilos = 4;
  constexpr int kPorHilo = 200;
  // Holds every thread until all four are ready; otherwise the first could finish before the last
  // starts and their writes would not overlap.
  std::barrier salida(kHilos);
  std::vector<std::thread> hilos;
  for (int h = 0; h < kHilos; ++h)
    hilos.emplace_back([h, &salida] {
      salida.arrive_and_wait();
      for (int i = 0; i < kPorHilo; ++i)
        anotar(QStringLiteral("hilo%1").arg(h), QStringLiteral("renglón %1 de %2").arg(i).arg(h));
    });
  for (auto& t : hilos) t.join();
  const QStringList r = renglones(ruta_bitacora());
  // 4 × 200 = 800 lines, all expected in the current file, since renglones does not look in the .1
  // file.
  ASSERT_EQ(r.size(), kHilos * kPorHilo);
  const QRegularExpression forma(QStringLiteral(R"(^\S+ \S+ \[hilo(\d)\] renglón \d+ de (\d)$)"));
  for (const QString& linea : r) {
    auto m = forma.match(linea);
    ASSERT_TRUE(m.hasMatch()) << linea.toStdString();
    // The thread number is written in both the tag and the message, so a line pieced together from
    // two threads shows up as a mismatch.
    EXPECT_EQ(m.captured(1), m.captured(2));
  }
}

TEST(BitacoraCarpeta, LaDeDatosDelUsuario) {
#ifndef Q_OS_WIN
  const QByteArray antes = qgetenv("XDG_DATA_HOME");
  qputenv("XDG_DATA_HOME", "/tmp/datos-de-prueba");
  EXPECT_EQ(carpeta_bitacora(), QStringLiteral("/tmp/datos-de-prueba/bruvela"));
  qputenv("XDG_DATA_HOME", antes);
  // qgetenv gives an empty array for an unset variable too, so an empty value is removed instead
  // of being left set.
  if (antes.isEmpty()) qunsetenv("XDG_DATA_HOME");
#endif
}

}  // namespace
