// Ningún código fuera del kit abre una ventana modal por su cuenta: así cualquier flujo se puede
// manejar desde una prueba sin quedarse en un bucle modal.

#include <gtest/gtest.h>

#include "soporte/qt/impresion_qt.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace {

// Los archivos del kit que sí hablan con las cajas y diálogos de Qt.
const QStringList KIT{QStringLiteral("qt_ui/kit/dialogos_qt.h"), QStringLiteral("qt_ui/kit/dialogos_qt.cpp")};

// Quien puede correr su propio bucle: la aplicación y un QEventLoop; los menús emergentes no son diálogos.
bool receptor_permitido(const QString& r) {
  // Names are compared exactly, so a loop held in a variable with another name is reported. A bare
  // exec() has an empty receiver, which is not in the list either.
  static const QStringList permitidos{"app",   "aplicacion", "QApplication", "QCoreApplication", "QGuiApplication",
                                      "bucle", "QEventLoop"};
  return permitidos.contains(r) || r.contains(QStringLiteral("menu"), Qt::CaseInsensitive);
}

// Copies the text between matches and replaces each match with as many line breaks as it
// contained. Words inside comments and literals therefore cannot count as a violation.
QString sin_comentarios_ni_textos(QString t) {
  // The match that starts first wins, so a "//" inside a string is taken as part of the string.
  // The dot has to cross lines for block comments and raw strings, and \1 closes a raw string with
  // its own delimiter. Ordinary strings stop at the end of the line.
  static const QRegularExpression re(
      QStringLiteral(R"re(//[^\n]*|/\*.*?\*/|R"([^(]*)\(.*?\)\1"|"(?:\\.|[^"\\\n])*"|'(?:\\.|[^'\\\n])*')re"),
      QRegularExpression::DotMatchesEverythingOption);
  QString r;
  qsizetype desde = 0;
  auto it = re.globalMatch(t);
  while (it.hasNext()) {
    auto m = it.next();
    r += t.mid(desde, m.capturedStart() - desde);
    r += QString(m.captured().count(QLatin1Char('\n')), QLatin1Char('\n'));  // conserva los números de línea
    desde = m.capturedEnd();
  }
  // Adds what follows the last match. With no matches, desde is still 0 and the whole text is
  // returned.
  r += t.mid(desde);
  return r;
}

// Cada infracción como "línea: texto".
QStringList infracciones(const QString& fuente) {
  static const QRegularExpression clases(
      QStringLiteral(R"(\b(QMessageBox|QFileDialog|QInputDialog|QColorDialog|QErrorMessage)\b)"));
  // The receiver is captured only when a name, with empty parentheses at most, comes right before
  // the call. In DialogoApariencia(this, db).exec() nothing is captured, so it is reported. The
  // word boundary leaves out sqlite3_exec, since an underscore counts as part of the word.
  static const QRegularExpression exec(
      QStringLiteral(R"((?:([A-Za-z_][A-Za-z0-9_]*)\s*(?:\(\s*\))?\s*(?:\.|->|::)\s*)?\bexec\s*\()"));
  QStringList r;
  const QStringList lineas = sin_comentarios_ni_textos(fuente).split(QLatin1Char('\n'));
  for (int i = 0; i < lineas.size(); ++i) {
    const QString& l = lineas[i];
    // At most one class is reported for each line, while the loop below reports every exec it
    // finds.
    if (auto m = clases.match(l); m.hasMatch()) r << QStringLiteral("%1: %2").arg(i + 1).arg(m.captured(1));
    auto it = exec.globalMatch(l);
    while (it.hasNext()) {
      auto m = it.next();
      if (!receptor_permitido(m.captured(1))) r << QStringLiteral("%1: %2").arg(i + 1).arg(m.captured().trimmed());
    }
  }
  return r;
}

// Tests the checker itself, so that an empty result from the source tree in the next test means
// something.
TEST(SoloElKit, ElRevisorDistingueLoPermitido) {
  struct Caso {
    const char* codigo;
    bool infraccion;
  };
  const Caso casos[] = {
      {"QMessageBox::critical(this, t, m);", true},
      {"#include <QFileDialog>", true},
      {"auto n = QInputDialog::getInt(this, a, b);", true},
      {"QColorDialog::getColor();", true},
      {"if (dlg.exec() == QDialog::Accepted) {}", true},
      {"dialogo->exec();", true},
      {"return exec();", true},
      {"DialogoApariencia(this, db).exec();", true},
      {"return app.exec();", false},
      {"QCoreApplication::exec();", false},
      {"bucle.exec();", false},
      {"menu.exec(QCursor::pos());", false},
      {"if (ejecutar(dlg) == QDialog::Accepted) {}", false},
      {"sqlite3_exec(db, sql, nullptr, nullptr, nullptr);", false},
      {"// antes se usaba QMessageBox y dlg.exec()", false},
      {"showerror(\"Error\", \"QMessageBox no: dlg.exec()\");", false},
      {"/* QFileDialog */ int x = 0;", false},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.codigo);
    EXPECT_EQ(!infracciones(QString::fromUtf8(c.codigo)).isEmpty(), c.infraccion);
  }
  EXPECT_EQ(infracciones(QStringLiteral("int a;\n/* uno\ndos */\nd.exec();")), QStringList{"4: d.exec("});
}

TEST(SoloElKit, NadieFueraDelKitAbreDialogosPorSuCuenta) {
  const QDir src(QStringLiteral(BRUVELA_RAIZ_FUENTES "/src"));
  // Confirms that the path really is the source root. With a wrong path there would be nothing to
  // find and nothing to report.
  ASSERT_TRUE(src.exists(QStringLiteral("main.cpp")));
  QStringList encontradas;
  int revisados = 0;
  QDirIterator it(src.path(), {QStringLiteral("*.h"), QStringLiteral("*.cpp")}, QDir::Files,
                  QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QString ruta = it.next();
    const QString relativa = src.relativeFilePath(ruta);
    // The comparison uses the path relative to src, so a file with the same name in another folder
    // is still checked.
    if (KIT.contains(relativa)) continue;
    QFile f(ruta);
    // A file that cannot be opened fails the test instead of passing as clean.
    ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << relativa.toStdString();
    ++revisados;
    for (const QString& i : infracciones(QString::fromUtf8(f.readAll())))
      encontradas << relativa + QLatin1Char(':') + i;
  }
  EXPECT_GT(revisados, 0);
  EXPECT_TRUE(encontradas.isEmpty()) << "Usa showinfo/askyesno/elegir_*/ejecutar del kit en lugar de:\n"
                                     << encontradas.join(QLatin1Char('\n')).toStdString();
}

}  // namespace
