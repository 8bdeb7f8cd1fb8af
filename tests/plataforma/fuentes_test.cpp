/*
 * Checks how a requested font name becomes a list of families to try, and how it becomes a font
 * file found on disk. The file tests fill a temporary folder with empty files, point the search at
 * it and compare the returned path. That search list is shared by the process, so the fixture
 * clears it after each test.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "plataforma/fuentes.h"

using namespace bruvela::plataforma;

namespace {

TEST(Fuentes, Sustitutas) {
  EXPECT_EQ(familias_para(QStringLiteral("Segoe UI")), (QStringList{"Segoe UI", "Noto Sans", "DejaVu Sans"}));
  // Matching ignores case, but the name goes first in the list exactly as it was requested.
  EXPECT_EQ(familias_para(QStringLiteral("arial")), (QStringList{"arial", "Liberation Sans"}));
  EXPECT_EQ(familias_para(QStringLiteral("Calibri")), (QStringList{"Calibri", "Carlito"}));
  EXPECT_EQ(familias_para(QStringLiteral("Courier New")), (QStringList{"Courier New", "Liberation Mono"}));
  EXPECT_EQ(familias_para(QStringLiteral("Times New Roman")), (QStringList{"Times New Roman", "Liberation Serif"}));
  EXPECT_EQ(familias_para(QStringLiteral("Segoe UI Emoji")), (QStringList{"Segoe UI Emoji", "Noto Color Emoji"}));
  // A name without a known substitute yields just itself, so the list is not empty.
  EXPECT_EQ(familias_para(QStringLiteral("Papyrus")), (QStringList{"Papyrus"}));
}

class ArchivoDeFuente : public ::testing::Test {
 protected:
  void TearDown() override { establecer_carpetas_de_fuentes({}); }
  // Creates an empty file, which is enough here because the expected results depend on the file's
  // name and not on its contents.
  void crear(const QString& relativa) {
    QString ruta = QDir(dir.path()).filePath(relativa);
    QDir().mkpath(QFileInfo(ruta).absolutePath());
    QFile f(ruta);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  }
  QString en(const QString& relativa) { return QDir(dir.path()).filePath(relativa); }
  QTemporaryDir dir;
};

TEST_F(ArchivoDeFuente, PrimeroLaDeWindowsLuegoLaSustituta) {
  crear("truetype/liberation2/LiberationSans-Regular.ttf");
  crear("truetype/liberation2/LiberationSans-Bold.ttf");
  crear("truetype/crosextra/Carlito-Regular.ttf");
  // Only the top folder is given, so the files must be found by going down into its subfolders.
  establecer_carpetas_de_fuentes({dir.path()});
  EXPECT_EQ(archivo_de_fuente(QStringLiteral("Arial")), en("truetype/liberation2/LiberationSans-Regular.ttf"));
  EXPECT_EQ(archivo_de_fuente(QStringLiteral("Arial"), true), en("truetype/liberation2/LiberationSans-Bold.ttf"));
  // Sin archivo en negrita, la normal.
  EXPECT_EQ(archivo_de_fuente(QStringLiteral("Calibri"), true), en("truetype/crosextra/Carlito-Regular.ttf"));
  // Nada para Times: sin recursos en esta prueba, no hay ninguna.
  EXPECT_FALSE(archivo_de_fuente(QStringLiteral("Times New Roman")));

  crear("ARIAL.TTF");  // la de Windows gana aunque venga en mayúsculas
  establecer_carpetas_de_fuentes({dir.path()});
  EXPECT_EQ(archivo_de_fuente(QStringLiteral("Arial")), en("ARIAL.TTF"));
}

}  // namespace
