// Uso: banco_reporte_paginas_bench
// Memoria máxima y tiempo de exportar a PDF el historial de ventas (el reporte de tabla más largo):
// 300 ventas contra 30,000 y 300,000, cada medida en un proceso propio para que el pico de uno no
// cuente en el otro. Imprime las razones: memoria de la más larga entre la de 300 (meta: a lo más 1.5)
// y tiempo por venta de la más larga entre el de la que sigue (lineal: cerca de 1).

#include <sqlite3.h>
#include <QCoreApplication>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QTemporaryDir>

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "nucleo/database.h"
#include "reportes/reporte_tablas.h"

using namespace bruvela;

namespace {

// Memoria residente máxima del proceso (VmHWM), en KiB.
long long pico_kib() {
  QFile f(QStringLiteral("/proc/self/status"));
  if (!f.open(QIODevice::ReadOnly)) return -1;
  for (const QByteArray& l : f.readAll().split('\n'))
    if (l.startsWith("VmHWM:")) return l.mid(6).trimmed().split(' ').first().toLongLong();
  return -1;
}

void sembrar(const QString& ruta, int ventas) {
  Database db(ruta);
  Conexion& c = db.conn();
  Escritura w(c);
  Sentencia s = c.preparar(
      "INSERT INTO ventas (fecha, total, costo_total, metodo_pago, cliente, empleado_usuario) "
      "VALUES (?, ?, ?, ?, 'María Fernanda López', 'caja')");
  for (int i = 0; i < ventas; ++i) {
    const int segundos = i % 46800 + 8 * 3600;
    const QString fecha = QStringLiteral("2025-%1-%2 %3:%4:%5")
                              .arg(1 + i / 30000 % 12, 2, 10, QChar('0'))
                              .arg(1 + i / 1000 % 28, 2, 10, QChar('0'))
                              .arg(segundos / 3600, 2, 10, QChar('0'))
                              .arg(segundos / 60 % 60, 2, 10, QChar('0'))
                              .arg(segundos % 60, 2, 10, QChar('0'));
    s.reiniciar();
    s.enlazar_todos({fecha, 100.0 + i % 400, 40.0 + i % 90, i % 4 ? "Efectivo" : "Apartado"});
    s.ejecutar();
  }
  w.confirmar();
}

// En el proceso hijo: exporta todas las ventas de la base a un PDF e imprime "pico segundos páginas".
int exportar(const QString& base, const QString& pdf) {
  Database db(base);
  const auto t = std::chrono::steady_clock::now();
  auto doc = generar_historial_ventas_imagen(
      QStringLiteral("Lavandería Bruvela"), QStringLiteral("Del 2025-01-01 al 2025-12-31"),
      std::make_unique<VentasDelPeriodo>(db, QStringLiteral("2025-01-01"), QStringLiteral("2025-12-31")));
  QFile salida(pdf);
  if (!salida.open(QIODevice::WriteOnly)) return 1;
  escribir_pdf(*doc, salida);
  salida.close();
  const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t).count();
  std::printf("%lld %.3f %d %lld\n", pico_kib(), s, doc->paginas(), static_cast<long long>(salida.size()));
  return 0;
}

int anotar(unsigned, void* contexto, void* p, void*) {
  char* sql = sqlite3_expanded_sql(static_cast<sqlite3_stmt*>(p));
  if (sql) static_cast<std::vector<std::string>*>(contexto)->push_back(sql);
  sqlite3_free(sql);
  return 0;
}

// El plan del tramo que sigue a otro: si recorre la tabla desde el principio, exportar crece al cuadrado.
bool tramo_por_indice(const QString& base) {
  Database db(base);
  VentasDelPeriodo fuente(db, QStringLiteral("2025-01-01"), QStringLiteral("2025-12-31"));
  fuente.leer(0, 48);
  std::vector<std::string> sentencias;
  sqlite3_trace_v2(db.conn().crudo(), SQLITE_TRACE_STMT, anotar, &sentencias);
  fuente.leer(48, 48);
  sqlite3_trace_v2(db.conn().crudo(), 0, nullptr, nullptr);
  bool bien = !sentencias.empty();
  std::printf("Plan del tramo siguiente:\n");
  for (const std::string& sql : sentencias)
    for (const Fila& f : db.conn().consultar("EXPLAIN QUERY PLAN " + sql)) {
      const std::string paso = f.texto(QStringLiteral("detail")).toStdString();
      const bool recorre = paso.rfind("SCAN ventas", 0) == 0;
      bien = bien && !recorre;
      std::printf("  %s %s\n", recorre ? "!!" : "  ", paso.c_str());
    }
  return bien;
}

struct Medida {
  int ventas = 0;
  long long pico_kib = 0;
  double segundos = 0;
  int paginas = 0;
  long long bytes = 0;
};

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  if (argc == 4 && QByteArray(argv[1]) == "--exportar") {
    QGuiApplication app(argc, argv);
    return exportar(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
  }
  QCoreApplication app(argc, argv);
  const bool rapido = !qEnvironmentVariableIsEmpty("BRUVELA_BANCO_RAPIDO");
  const std::vector<int> tamanos = rapido ? std::vector<int>{300, 3000} : std::vector<int>{300, 30000, 300000};
  QTemporaryDir dir;
  std::vector<Medida> medidas;
  std::printf("Historial de ventas exportado a PDF, una medida por proceso:\n");
  for (int n : tamanos) {
    const QString base = dir.filePath(QStringLiteral("ventas_%1.db").arg(n));
    sembrar(base, n);
    if (n == tamanos.back() && !tramo_por_indice(base)) {
      std::fprintf(stderr, "el tramo siguiente recorre la tabla de ventas desde el principio\n");
      return 1;
    }
    QProcess hijo;
    hijo.start(QCoreApplication::applicationFilePath(),
               {QStringLiteral("--exportar"), base, dir.filePath(QStringLiteral("ventas_%1.pdf").arg(n))});
    if (!hijo.waitForFinished(-1) || hijo.exitCode() != 0) {
      std::fprintf(stderr, "la exportación de %d ventas falló: %s\n", n, hijo.readAllStandardError().constData());
      return 1;
    }
    const QList<QByteArray> c = hijo.readAllStandardOutput().trimmed().split('\n').last().split(' ');
    if (c.size() != 4) return 1;
    Medida m{n, c[0].toLongLong(), c[1].toDouble(), c[2].toInt(), c[3].toLongLong()};
    medidas.push_back(m);
    std::printf("  %7d ventas  %6d páginas  %9.2f s  %8.2f ms/página  pico %7.1f MiB  PDF %7.1f MiB\n", n, m.paginas,
                m.segundos, 1000 * m.segundos / m.paginas, m.pico_kib / 1024.0, m.bytes / 1048576.0);
    std::fflush(stdout);
    QFile::remove(dir.filePath(QStringLiteral("ventas_%1.pdf").arg(n)));
  }
  const Medida& chica = medidas.front();
  const Medida& grande = medidas.back();
  const Medida& antes = medidas[medidas.size() - 2];
  std::printf("Razón de memoria %d / %d ventas: %.2f (meta: a lo más 1.5)\n", grande.ventas, chica.ventas,
              static_cast<double>(grande.pico_kib) / chica.pico_kib);
  std::printf("Razón de tiempo por venta %d / %d: %.2f (lineal: cerca de 1)\n", grande.ventas, antes.ventas,
              (grande.segundos / grande.ventas) / (antes.segundos / antes.ventas));
  return 0;
}
