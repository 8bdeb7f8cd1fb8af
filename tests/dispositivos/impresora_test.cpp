// Impresión a través de `lp`/`lpstat` falsos puestos en el PATH.
#include "dispositivos/impresora.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

namespace bruvela {
namespace {

// Una carpeta con comandos falsos que pasa a ser todo el PATH (más /bin para el intérprete).
class ComandosFalsos : public testing::Test {
 protected:
  // The old values are read before they are overwritten so TearDown can put the environment back.
  // The private TMPDIR also lets the tests check that printing left nothing behind in it.
  void SetUp() override {
    path_original_ = qgetenv("PATH");
    lc_original_ = qgetenv("LC_ALL");
    tmp_original_ = qgetenv("TMPDIR");
    // Temporales propios: otras pruebas corren a la vez y también imprimen.
    qputenv("TMPDIR", QFile::encodeName(temporales_.path()));
    // The limits outlive a test, so they are saved here and restored in TearDown. They are
    // milliseconds: the first one bounds lp and the second one lpstat.
    limites_originales_ = plataforma::limites_impresion();
    plataforma::establecer_limites_impresion({10000, 10000, 10000});
    // The folder of fakes goes first so that its lp or lpstat wins over a real one. The system
    // folders stay behind it because the scripts call stat, cp and sleep.
    qputenv("PATH", QFile::encodeName(dir_.path()) + ":/usr/bin:/bin");
  }
  void TearDown() override {
    qputenv("PATH", path_original_);
    // qgetenv gives a null array for an unset variable and an empty one for a variable set to
    // nothing, so isNull decides between removing it and writing the old value back.
    if (tmp_original_.isNull())
      qunsetenv("TMPDIR");
    else
      qputenv("TMPDIR", tmp_original_);
    if (lc_original_.isNull())
      qunsetenv("LC_ALL");
    else
      qputenv("LC_ALL", lc_original_);
    plataforma::establecer_limites_impresion(limites_originales_);
  }

  // Truncate lets a test swap the fake halfway through by calling this again with the same name.
  // The file is closed before it is run, since Linux refuses to execute a file open for writing. A
  // failed ASSERT leaves this helper, not the test that called it.
  void comando(const QString& nombre, const QByteArray& cuerpo) {
    QString ruta = dir_.filePath(nombre);
    QFile f(ruta);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write("#!/bin/sh\n" + cuerpo + "\n");
    f.close();
    f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  }
  // Un lp que anota sus argumentos, el modo del archivo que recibe y una copia de él.
  QByteArray lp_que_anota(const QByteArray& fin) {
    QByteArray d = QFile::encodeName(dir_.path());
    // The second loop leaves the last argument in f, which is the image file. The caller's ending
    // goes after the notes, so an ending that fails or hangs still leaves args, modo and copia.png
    // to be checked.
    return "for a in \"$@\"; do echo \"$a\"; done > '" + d +
           "/args'\n"
           "for a in \"$@\"; do f=\"$a\"; done\n"
           "stat -c %a \"$f\" > '" +
           d +
           "/modo'\n"
           "cp \"$f\" '" +
           d + "/copia.png'\n" + fin;
  }
  QStringList leer(const QString& archivo) {
    QFile f(dir_.filePath(archivo));
    if (!f.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
  }
  static QImage ticket() {
    QImage img(384, 120, QImage::Format_RGB32);
    img.fill(Qt::white);
    // A single black pixel lets the test tell that the copy lp received holds this image and not a
    // blank one.
    img.setPixel(10, 10, qRgb(0, 0, 0));
    return img;
  }

  QTemporaryDir dir_;
  QTemporaryDir temporales_;
  QByteArray path_original_, lc_original_, tmp_original_;
  plataforma::LimitesImpresion limites_originales_;
};

TEST_F(ComandosFalsos, ImprimirConLp) {
  struct Caso {
    const char* nombre;
    std::optional<QString> impresora;
    QByteArray fin;  // el final del lp falso
    bool exito;
    QString mensaje;
    int limite_ms = 10000;
  };
  const Caso casos[] = {
      {"predeterminada", std::nullopt, "echo 'request id is Caja-1 (1 file(s))'; exit 0", true,
       QStringLiteral("Ticket enviado a la impresora.")},
      {"con nombre", QStringLiteral("Caja 80"), "exit 0", true, QStringLiteral("Ticket enviado a la impresora.")},
      {"error en stderr", QStringLiteral("Nada"),
       "echo 'salida' ; echo '  lp: The printer or class does not exist.  ' >&2; exit 1", false,
       QStringLiteral("lp: The printer or class does not exist.")},
      {"error solo en stdout", std::nullopt, "echo ' no hay papel '; exit 2", false, QStringLiteral("no hay papel")},
      {"sin predeterminada", std::nullopt, "echo 'lp: Error - No default destination.' >&2; exit 1", false,
       plataforma::SIN_IMPRESORA_ELEGIDA},
      {"la nombrada no existe", QStringLiteral("Caja"), "echo 'lp: Error - No default destination.' >&2; exit 1", false,
       QStringLiteral("lp: Error - No default destination.")},
      {"sin decir por qué", std::nullopt, "exit 1", false,
       QStringLiteral("No se pudo enviar a la impresora seleccionada.")},
      {"se cuelga", std::nullopt, "exec sleep 30", false, QStringLiteral("La impresora tardó demasiado en responder."),
       1500},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nombre);
    // Otherwise a run that never reached lp would pass on the arguments noted by the previous
    // case.
    QFile::remove(dir_.filePath(QStringLiteral("args")));
    comando(QStringLiteral("lp"), lp_que_anota(c.fin));
    plataforma::establecer_limites_impresion({c.limite_ms, 10000, 10000});
    ResultadoImpresion r = imprimir_imagen(ticket(), c.impresora);
    EXPECT_EQ(r.exito, c.exito);
    EXPECT_EQ(r.mensaje, c.mensaje);

    QStringList args = leer(QStringLiteral("args"));
    ASSERT_FALSE(args.isEmpty());
    QStringList esperado;
    // With a printer named "Caja 80", lp must get -d and then the name as one argument, which the
    // fake notes as a single line. Without a printer, the file is the sole argument.
    if (c.impresora) esperado << QStringLiteral("-d") << *c.impresora;
    EXPECT_EQ(args.mid(0, args.size() - 1), esperado);
    QFileInfo temporal(args.last());
    EXPECT_EQ(temporal.absolutePath(), QFileInfo(temporales_.path()).absoluteFilePath());
    EXPECT_TRUE(temporal.fileName().startsWith(QLatin1String("bruvela_ticket_")));
    EXPECT_TRUE(temporal.fileName().endsWith(QLatin1String(".png")));
    EXPECT_EQ(leer(QStringLiteral("modo")), QStringList{QStringLiteral("600")});
    // This holds for the failing and hanging cases too: the temporary file must be gone by the
    // time imprimir_imagen returns, whatever lp did.
    EXPECT_FALSE(temporal.exists()) << "el archivo temporal quedó";
    EXPECT_TRUE(QDir(temporales_.path()).isEmpty());
    QImage copia(dir_.filePath(QStringLiteral("copia.png")));
    EXPECT_EQ(copia.size(), QSize(384, 120));
    EXPECT_EQ(qGray(copia.pixel(10, 10)), 0);
  }
}

TEST_F(ComandosFalsos, CadaImpresionUsaUnNombreNuevo) {
  comando(QStringLiteral("lp"), "echo \"$1\" >> '" + QFile::encodeName(dir_.path()) + "/nombres'");
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(imprimir_imagen(ticket()).exito);
  QStringList nombres = leer(QStringLiteral("nombres"));
  ASSERT_EQ(nombres.size(), 3);
  EXPECT_NE(nombres[0], nombres[1]);
  EXPECT_NE(nombres[1], nombres[2]);
}

TEST_F(ComandosFalsos, SinComandoLp) {
  qputenv("PATH", QFile::encodeName(dir_.path()));
  ResultadoImpresion r = imprimir_imagen(ticket());
  EXPECT_FALSE(r.exito);
  EXPECT_EQ(r.mensaje, QStringLiteral("Este sistema no tiene un comando de impresión de imágenes disponible."));
  EXPECT_TRUE(QDir(temporales_.path()).isEmpty());

  // lp is still out of reach here, so the different message shows that a null image is reported
  // ahead of the missing command.
  ResultadoImpresion vacia = imprimir_imagen(QImage());
  EXPECT_FALSE(vacia.exito);
  EXPECT_TRUE(vacia.mensaje.startsWith(QStringLiteral("Error al imprimir: ")));
}

TEST_F(ComandosFalsos, DetectarConLpstat) {
  // Como un sistema en español: sin LC_ALL=C, lpstat traduciría "printer".
  qputenv("LC_ALL", "es_MX.UTF-8");
  // Several spaces after "printer" are accepted, while "printers are fun" and the default
  // destination line must give no name. The final exit 1 checks that the names already listed are
  // kept despite a failing exit code.
  comando(QStringLiteral("lpstat"),
          "[ \"$1\" = -p ] || exit 3\n"
          "if [ \"$LC_ALL\" != C ]; then echo 'la impresora Caja_80 está inactiva.'; exit 0; fi\n"
          "echo 'printer Caja_80 is idle.  enabled since Mon 01 Jan 2026'\n"
          "echo '\tAlerts: none'\n"
          "echo 'system default destination: Caja_80'\n"
          "echo 'printer   Oficina-PDF  disabled since Mon 01 Jan 2026 -'\n"
          "echo 'printers are fun'\n"
          "exit 1");
  EXPECT_EQ(detectar_impresoras_sistema(), (QStringList{QStringLiteral("Caja_80"), QStringLiteral("Oficina-PDF")}));
  EXPECT_EQ(motivo_de_no_detectar(), QString());

  comando(QStringLiteral("lpstat"), "exec sleep 30");
  plataforma::establecer_limites_impresion({10000, 600, 10000});
  EXPECT_TRUE(detectar_impresoras_sistema().isEmpty());
  EXPECT_EQ(motivo_de_no_detectar(),
            QStringLiteral("No se pudo consultar el sistema de impresión (lpstat tardó más de 0.6 s)."));

  comando(QStringLiteral("lpstat"), "exit 0");
  EXPECT_TRUE(detectar_impresoras_sistema().isEmpty());
  EXPECT_EQ(motivo_de_no_detectar(), QString());  // una detección nueva empieza sin motivo

  // The folder does not exist, so lpstat cannot be started, which has its own reason apart from
  // the timeout.
  qputenv("PATH", QFile::encodeName(dir_.path() + QStringLiteral("/no_hay")));
  EXPECT_TRUE(detectar_impresoras_sistema().isEmpty());
  EXPECT_EQ(motivo_de_no_detectar(),
            QStringLiteral("No se pudo consultar el sistema de impresión (no se encontró el comando lpstat)."));
}

TEST(Impresora, ImpresorasVirtuales) {
  // Blanks around the name do not matter, and an empty name is not virtual.
  EXPECT_TRUE(es_virtual(QStringLiteral("  Microsoft Print to PDF ")));
  EXPECT_TRUE(es_virtual(QStringLiteral("Fax")));
  EXPECT_TRUE(es_virtual(QStringLiteral("Guardar como PDF")));
  EXPECT_FALSE(es_virtual(QStringLiteral("EPSON TM-T20")));
  EXPECT_FALSE(es_virtual(QString()));
}

}  // namespace
}  // namespace bruvela
