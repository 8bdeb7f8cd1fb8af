#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <csignal>
#include <cstdint>
#include <cstdlib>

#include "plataforma/bitacora.h"
#include "plataforma/rastro_caidas.h"

using namespace bruvela::plataforma;

// Fuera de todo espacio anónimo: con el programa exportando sus símbolos, la pila la nombra.
[[gnu::noinline]] void morir_adrede_en_la_prueba(int como) {
  switch (como) {
    case 0:
      *reinterpret_cast<volatile int*>(std::uintptr_t{8}) = 1;  // memoria que no es de nadie
      break;
    case 1:
      std::abort();
    default:
      std::raise(SIGFPE);
  }
}

namespace {

class RastroDeCaidas : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    establecer_carpeta_bitacora(dir.path());
  }
  void TearDown() override { establecer_carpeta_bitacora({}); }
  static QString leer(const QString& ruta) {
    QFile f(ruta);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
  }
  QTemporaryDir dir;
};

// Un hijo que muere adrede deja su renglón (hora, versión, señal, pila con nombres) después de lo
// que ya había, y el siguiente arranque lo cuenta una sola vez.
TEST_F(RastroDeCaidas, UnHijoQueMuereDejaSuRenglonYElSiguienteArranqueLoCuentaUnaVez) {
  GTEST_FLAG_SET(death_test_style, "fast");  // el hijo sale de este mismo proceso: la misma carpeta
  struct Caso {
    int como;
    int senal;
    const char* nombre;
  };
  const Caso casos[] = {{0, SIGSEGV, "SIGSEGV"}, {1, SIGABRT, "SIGABRT"}, {2, SIGFPE, "SIGFPE"}};
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    QFile::remove(ruta_bitacora());
    anotar(QStringLiteral("ventas"), QStringLiteral("antes de morir"));
    EXPECT_FALSE(caida_anterior());
    EXPECT_EXIT(
        {
          instalar_rastro_de_caidas(QStringLiteral("9.8.7"));
          morir_adrede_en_la_prueba(c.como);
        },
        ::testing::KilledBySignal(c.senal), "");
    const QStringList renglones = leer(ruta_bitacora()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_EQ(renglones.size(), 2) << leer(ruta_bitacora()).toStdString();
    EXPECT_TRUE(renglones[0].endsWith(QStringLiteral("[ventas] antes de morir")));
    const QRegularExpression forma(
        QStringLiteral(R"(^\d{4}-\d\d-\d\d \d\d:\d\d:\d\d \[caída\] Bruvela 9\.8\.7 terminó por %1; pila: \| .+ \| .+)")
            .arg(QString::fromLatin1(c.nombre)));
    EXPECT_TRUE(forma.match(renglones[1]).hasMatch()) << renglones[1].toStdString();
    EXPECT_TRUE(renglones[1].contains(QStringLiteral("morir_adrede_en_la_prueba"))) << renglones[1].toStdString();
    // La hora es la de ahora, en hora local como el resto de la bitácora.
    EXPECT_EQ(renglones[1].left(13), renglones[0].left(13));

    EXPECT_EQ(caida_anterior(), ruta_bitacora());
    EXPECT_FALSE(caida_anterior());
    EXPECT_FALSE(QFile::exists(ruta_marca_de_caida()));
  }
}

// La bitácora se rota por tamaño: la caída va al archivo de ahora, no al que se volvió ".1".
TEST_F(RastroDeCaidas, TrasRotarLaBitacoraLaCaidaVaAlArchivoNuevo) {
  GTEST_FLAG_SET(death_test_style, "fast");
  EXPECT_EXIT(
      {
        instalar_rastro_de_caidas(QStringLiteral("1.0"));
        QFile::rename(ruta_bitacora(), ruta_bitacora() + QStringLiteral(".1"));
        morir_adrede_en_la_prueba(2);
      },
      ::testing::KilledBySignal(SIGFPE), "");
  EXPECT_TRUE(leer(ruta_bitacora()).contains(QStringLiteral("Bruvela 1.0 terminó por SIGFPE")));
  EXPECT_FALSE(leer(ruta_bitacora() + QStringLiteral(".1")).contains(QStringLiteral("caída")));
  EXPECT_TRUE(caida_anterior());
}

}  // namespace
