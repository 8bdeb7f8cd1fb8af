// Lo que el código de src/ guarda en su forma: los botones y la banda del encabezado salen del kit,
// y ningún par de módulos se incluye el uno al otro (un .h y su .cpp cuentan como un módulo).

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <set>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace {

using Grafo = std::map<QString, std::set<QString>>;

// El primer ciclo que se encuentre, como "a -> b -> a"; vacío si no hay.
QString un_ciclo(const Grafo& g) {
  std::map<QString, int> estado;  // 1: en el camino; 2: ya visto entero
  QStringList camino;
  QString hallado;
  std::function<void(const QString&)> visitar = [&](const QString& n) {
    estado[n] = 1;
    camino << n;
    if (auto it = g.find(n); it != g.end())
      for (const QString& v : it->second) {
        if (!hallado.isEmpty()) break;
        if (estado[v] == 1)
          hallado = (camino.mid(camino.indexOf(v)) << v).join(QStringLiteral(" -> "));
        else if (estado[v] == 0)
          visitar(v);
      }
    camino.removeLast();
    estado[n] = 2;
  };
  for (const auto& [n, _] : g)
    if (hallado.isEmpty() && estado[n] == 0) visitar(n);
  return hallado;
}

// Módulo (ruta sin extensión) → módulos que incluye, sacado de los #include "..." de cada archivo.
Grafo inclusiones(const std::map<QString, QString>& archivos) {
  static const QRegularExpression inc(QStringLiteral(R"(^\s*#\s*include\s+"([^"]+)\")"),
                                      QRegularExpression::MultilineOption);
  auto modulo = [](const QString& ruta) { return ruta.left(ruta.lastIndexOf(QLatin1Char('.'))); };
  Grafo g;
  for (const auto& [ruta, texto] : archivos) {
    const QString m = modulo(ruta);
    g[m];
    auto it = inc.globalMatch(texto);
    while (it.hasNext()) {
      const QString incluido = it.next().captured(1);
      if (archivos.count(incluido) && modulo(incluido) != m) g[m].insert(modulo(incluido));
    }
  }
  return g;
}

std::map<QString, QString> fuentes_de_src() {
  const QDir src(QStringLiteral(BRUVELA_RAIZ_FUENTES "/src"));
  std::map<QString, QString> r;
  QDirIterator it(src.path(), {QStringLiteral("*.h"), QStringLiteral("*.cpp")}, QDir::Files,
                  QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QString ruta = it.next();
    QFile f(ruta);
    if (f.open(QIODevice::ReadOnly)) r[src.relativeFilePath(ruta)] = QString::fromUtf8(f.readAll());
  }
  return r;
}

TEST(ArmadoDelKit, ElRevisorDeInclusionesVeLosCiclos) {
  struct Caso {
    const char* nombre;
    std::map<QString, QString> archivos;
    bool ciclo;
  };
  const Caso casos[] = {
      {"en una línea", {{"a.h", "#include \"b.h\""}, {"b.h", ""}, {"a.cpp", "#include \"a.h\""}}, false},
      // Como estaban la caja y el diálogo de servicio: el .h de uno incluye al otro y el .cpp de vuelta.
      {"por el .cpp",
       {{"caja.h", "#include \"servicio.h\""}, {"servicio.h", ""}, {"servicio.cpp", "  #include \"caja.h\""}},
       true},
      {"de tres", {{"a.h", "#include \"b.h\""}, {"b.h", "#include \"c.h\""}, {"c.h", "#include \"a.h\""}}, true},
      {"lo de fuera no cuenta", {{"a.h", "#include <b.h>\n#include \"qt.h\""}, {"b.h", "#include \"a.h\""}}, false},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nombre);
    EXPECT_EQ(!un_ciclo(inclusiones(c.archivos)).isEmpty(), c.ciclo);
  }
}

TEST(ArmadoDelKit, NingunModuloDeSrcSeIncluyeEnCiclo) {
  const auto archivos = fuentes_de_src();
  ASSERT_TRUE(archivos.count(QStringLiteral("qt_ui/caja/caja_qt.h")));
  EXPECT_EQ(un_ciclo(inclusiones(archivos)), QString());
}

TEST(ArmadoDelKit, BotonesYEncabezadosSalenDelKit) {
  // Quien hace a mano un botón o la banda del encabezado (los comentarios no cuentan).
  static const QRegularExpression a_mano(QStringLiteral(R"(new\s+QPushButton\b|"encabezado"\s*[,)])"));
  static const QRegularExpression comentario(QStringLiteral(R"(^\s*//.*$)"), QRegularExpression::MultilineOption);
  const QStringList kit{QStringLiteral("qt_ui/kit/estilos_qt.h"), QStringLiteral("qt_ui/kit/estilos_qt.cpp")};
  QStringList encontradas;
  for (const auto& [ruta, texto] : fuentes_de_src()) {
    if (!ruta.startsWith(QLatin1String("qt_ui/")) || kit.contains(ruta)) continue;
    const QStringList lineas = QString(texto).replace(comentario, QString()).split(QLatin1Char('\n'));
    for (int i = 0; i < lineas.size(); ++i)
      if (a_mano.match(lineas[i]).hasMatch())
        encontradas << QStringLiteral("%1:%2: %3").arg(ruta).arg(i + 1).arg(lineas[i].trimmed());
  }
  EXPECT_TRUE(encontradas.isEmpty()) << "Usa crear_boton / crear_encabezado del kit en:\n"
                                     << encontradas.join(QLatin1Char('\n')).toStdString();
}

}  // namespace
