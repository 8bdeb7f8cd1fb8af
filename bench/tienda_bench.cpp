// Una tienda con mucho movimiento (20,000 variantes, 5,000 clientes, 300,000 ventas en un año) contra la
// misma tienda sin ventas, medida par por par en la misma corrida:
//   - lo que cuesta construir cada página y su primera lectura (la tabla de arranque);
//   - Enter en la entrada → ventana principal a la vista, contra el mismo archivo sin ventas;
//   - memoria residente máxima tras entrar (VmHWM, en un proceso hijo por archivo), contra el vacío;
//   - abrir la página de Tickets contra abrir la de Auditoría;
//   - el balance de un año (balance_periodo) contra su meta de 250 ms y contra las ocho consultas sueltas;
//   - el mayor hueco del bucle de eventos mientras se exporta el archivo, en el hilo de la interfaz
//     contra el trabajador.
// Con BRUVELA_BANCO_RAPIDO=1 la tienda es chica y solo se revisa que todo corra.

#include <sqlite3.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

#include "movil/servidor_movil.h"
#include "nucleo/database.h"
#include "nucleo/rutas.h"
#include "qt_ui/kit/aparte_qt.h"
#include "qt_ui/kit/pagina_qt.h"
#include "qt_ui/kit/registro_paginas_qt.h"
#include "qt_ui/ventana/ventana_principal_qt.h"
#include "tienda_grande.h"

using namespace bruvela;

namespace {

bool rapido() { return qEnvironmentVariableIsSet("BRUVELA_BANCO_RAPIDO"); }

banco::TamanoTienda tamano() {
  if (rapido()) return {.variantes = 400, .clientes = 100, .ventas = 3000};
  return {};
}

double mediana(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

double ms(const QElapsedTimer& t) { return static_cast<double>(t.nsecsElapsed()) / 1e6; }

double vmhwm_mib() {
  QFile f(QStringLiteral("/proc/self/status"));
  if (!f.open(QIODevice::ReadOnly)) return 0;
  for (const QByteArray& l : f.readAll().split('\n'))
    if (l.startsWith("VmHWM:")) return l.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
  return 0;
}

// Sentencias que SQLite empieza a correr en la conexión mientras vive.
class ContarSentencias {
 public:
  explicit ContarSentencias(Database& db) : db_(db) {
    sqlite3_trace_v2(db_.conn().crudo(), SQLITE_TRACE_STMT, &ContarSentencias::traza, this);
  }
  ~ContarSentencias() { sqlite3_trace_v2(db_.conn().crudo(), 0, nullptr, nullptr); }
  int cuantas() const { return n_; }

 private:
  static int traza(unsigned, void* yo, void*, void*) {
    ++static_cast<ContarSentencias*>(yo)->n_;
    return 0;
  }
  Database& db_;
  int n_ = 0;
};

Fila administrador(Database& db) {
  for (const Fila& f : db.listar_empleados())
    if (f.bandera("es_admin")) return f;
  return {};
}

// Lo que cuesta cada página de un administrador: construirla y su primera lectura.
void tabla_de_paginas(Database& db) {
  auto servidor = std::make_shared<movil::ServidorMovil>(db);
  ContextoPagina ctx{db, [] { return QStringLiteral("ana"); }, false, true, {}};
  ctx.al_cambiar_catalogo = [] {};
  ctx.actualizar_contadores = [] {};
  ctx.pintar_turno = [] {};
  ctx.servidor_movil = servidor;
  std::printf("\nPáginas (administrador, tienda grande): construir | primera lectura, en ms y sentencias\n");
  double suma_construir = 0, suma_leer = 0;
  for (const EntradaPagina* e : paginas_en_orden()) {
    if (!e->fabrica) continue;
    QElapsedTimer t;
    t.start();
    int sentencias_construir = 0;
    QWidget* w = nullptr;
    {
      ContarSentencias c(db);
      w = e->fabrica(ctx);
      sentencias_construir = c.cuantas();
    }
    const double construir = ms(t);
    int sentencias_leer = 0;
    t.restart();
    if (auto* p = dynamic_cast<Pagina*>(w)) {
      ContarSentencias c(db);
      p->refrescar();
      sentencias_leer = c.cuantas();
    }
    const double leer = ms(t);
    suma_construir += construir;
    suma_leer += leer;
    std::printf("  %-26s %9.1f ms %6d  | %9.1f ms %6d\n", e->ident.toUtf8().constData(), construir,
                sentencias_construir, leer, sentencias_leer);
    delete w;
  }
  std::printf("  %-26s %9.1f ms         | %9.1f ms\n", "todas", suma_construir, suma_leer);
}

// Enter en la entrada → la ventana a la vista y sus eventos atendidos.
double entrar_ms(Database& db) {
  const Fila admin = administrador(db);
  QElapsedTimer t;
  t.start();
  auto* v = new VentanaPrincipal(db, admin);
  v->show();
  QApplication::processEvents();
  const double r = ms(t);
  v->detener_relojes();
  delete v;
  QApplication::processEvents();
  return r;
}

// Proceso hijo: entra con el archivo dado e imprime su VmHWM.
int modo_memoria(const QString& archivo) {
  Database db(archivo);
  auto* v = new VentanaPrincipal(db, administrador(db));
  v->show();
  QTest::qWait(200);
  std::printf("%.1f\n", vmhwm_mib());
  v->detener_relojes();
  delete v;
  return 0;
}

double memoria_de(const QString& programa, const QString& archivo) {
  QProcess p;
  p.start(programa, {QStringLiteral("--memoria"), archivo});
  p.waitForFinished(120000);
  return p.readAllStandardOutput().trimmed().split('\n').last().toDouble();
}

// Abrir una página: construirla, su primera lectura y mostrarla.
double abrir_pagina_ms(Database& db, const QString& ident) {
  const EntradaPagina* e = pagina_registrada(ident);
  ContextoPagina ctx{db, [] { return QStringLiteral("ana"); }, false, true, {}};
  ctx.al_cambiar_catalogo = [] {};
  ctx.actualizar_contadores = [] {};
  ctx.pintar_turno = [] {};
  QElapsedTimer t;
  t.start();
  QWidget* w = e->fabrica(ctx);
  w->resize(1126, 700);
  if (auto* p = dynamic_cast<Pagina*>(w)) p->refrescar();
  w->show();
  QApplication::processEvents();
  const double r = ms(t);
  delete w;
  return r;
}

// El mayor hueco entre dos tics de un reloj de 5 ms mientras corre `trabajo`, en ms.
double mayor_hueco(const std::function<void()>& trabajo) {
  QElapsedTimer reloj;
  reloj.start();
  qint64 ultimo = reloj.nsecsElapsed(), mayor = 0;
  QTimer tic;
  tic.setInterval(5);
  QObject::connect(&tic, &QTimer::timeout, [&] {
    const qint64 ahora = reloj.nsecsElapsed();
    mayor = std::max(mayor, ahora - ultimo);
    ultimo = ahora;
  });
  tic.start();
  QTest::qWait(30);
  bool listo = false;
  QTimer::singleShot(0, [&] {
    ultimo = reloj.nsecsElapsed();
    mayor = 0;
    trabajo();
    listo = true;
  });
  QTest::qWaitFor([&] { return listo; }, 120000);
  // El tic que llega tras el trabajo cuenta el tramo final.
  QTest::qWait(20);
  return static_cast<double>(mayor) / 1e6;
}

void imprimir_razon(const char* que, double a, double b, const char* contra, const char* meta) {
  std::printf("  %-44s %10.1f  %-24s %10.1f  razón %6.2f   %s\n", que, a, contra, b, b > 0 ? a / b : 0.0, meta);
}

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  if (argc == 3 && QByteArray(argv[1]) == "--memoria") return modo_memoria(QString::fromLocal8Bit(argv[2]));

  QTemporaryDir dir;
  rutas::establecer_base(dir.path());
  const QString ruta_grande = dir.filePath(QStringLiteral("grande.db"));
  const QString ruta_vacia = dir.filePath(QStringLiteral("vacia.db"));
  banco::TamanoTienda t = tamano();
  QElapsedTimer reloj;
  reloj.start();
  {
    Database grande(ruta_grande);
    grande.crear_empleado(QStringLiteral("ana"), QStringLiteral("clave1"), QStringLiteral("Ana"), true);
    grande.abrir_turno(QStringLiteral("ana"), 500.0);
    banco::sembrar_tienda(grande, t);
    Database vacia(ruta_vacia);
    vacia.crear_empleado(QStringLiteral("ana"), QStringLiteral("clave1"), QStringLiteral("Ana"), true);
    vacia.abrir_turno(QStringLiteral("ana"), 500.0);
    t.ventas = 0;
    banco::sembrar_tienda(vacia, t);
  }
  std::printf("Tienda sembrada en %.1f s: %d variantes, %d clientes, %d ventas en un año\n", ms(reloj) / 1000,
              tamano().variantes, tamano().clientes, tamano().ventas);
  std::fflush(stdout);

  Database grande(ruta_grande);
  Database vacia(ruta_vacia);
  tabla_de_paginas(grande);

  const int vueltas = rapido() ? 1 : 3;
  std::vector<double> entrar_g, entrar_v, razon_entrar, tickets, auditoria, razon_pagina;
  for (int i = 0; i < vueltas; ++i) {
    entrar_v.push_back(entrar_ms(vacia));
    entrar_g.push_back(entrar_ms(grande));
    razon_entrar.push_back(entrar_g.back() / entrar_v.back());
    auditoria.push_back(abrir_pagina_ms(grande, QStringLiteral("auditoria")));
    tickets.push_back(abrir_pagina_ms(grande, QStringLiteral("tickets")));
    razon_pagina.push_back(tickets.back() / auditoria.back());
  }
  const double mem_v = memoria_de(QCoreApplication::applicationFilePath(), ruta_vacia);
  const double mem_g = memoria_de(QCoreApplication::applicationFilePath(), ruta_grande);

  std::vector<double> balance, sueltas, razon_balance;
  for (int i = 0; i < vueltas; ++i) {
    reloj.restart();
    grande.resumen_periodo(QStringLiteral("2026-01-01"), QStringLiteral("2026-12-31"));
    grande.ganancia_por_dia(QStringLiteral("2026-01-01"), QStringLiteral("2026-12-31"));
    grande.resumen_abonos_periodo(QStringLiteral("2026-01-01"), QStringLiteral("2026-12-31"));
    grande.resumen_movimientos_servicios_periodo(QStringLiteral("2026-01-01"), QStringLiteral("2026-12-31"));
    grande.resumen_caja_servicios_periodo(QStringLiteral("2026-01-01"), QStringLiteral("2026-12-31"));
    grande.productos_mas_vendidos(QStringLiteral("2026-01-01"), QStringLiteral("2026-12-31"));
    grande.productos_menos_vendidos(QStringLiteral("2026-01-01"), QStringLiteral("2026-12-31"));
    grande.servicios_mas_vendidos(QStringLiteral("2026-01-01"), QStringLiteral("2026-12-31"));
    sueltas.push_back(ms(reloj));
    reloj.restart();
    grande.balance_periodo(QStringLiteral("2026-01-01"), QStringLiteral("2026-12-31"));
    balance.push_back(ms(reloj));
    razon_balance.push_back(balance.back() / 250.0);
  }

  // Exportar el archivo: en el hilo de la interfaz (como antes) y en el trabajador, con su conexión.
  std::vector<double> hueco_directo, hueco_aparte;
  const double megas = static_cast<double>(QFileInfo(ruta_grande).size()) / 1048576.0;
  for (int i = 0; i < vueltas; ++i) {
    const QString destino = dir.filePath(QStringLiteral("exportada_%1.db").arg(i));
    hueco_directo.push_back(mayor_hueco([&] { grande.respaldar_a(destino + QStringLiteral(".a")); }));
    hueco_aparte.push_back(mayor_hueco([&] {
      correr_aparte(nullptr, [&] {
        Database propia(ruta_grande);
        propia.respaldar_a(destino + QStringLiteral(".b"));
      });
    }));
  }

  std::printf("\nMedianas de %d vueltas, cada razón par por par:\n", vueltas);
  imprimir_razon("entrar → ventana (ms), tienda grande", mediana(entrar_g), mediana(entrar_v), "sin ventas (ms)",
                 "meta ≤ 500 ms");
  std::printf("    razón par por par: %.2f\n", mediana(razon_entrar));
  imprimir_razon("memoria tras entrar (MiB), tienda grande", mem_g, mem_v, "sin ventas (MiB)", "meta ≤ 80 MiB");
  imprimir_razon("abrir Tickets (ms)", mediana(tickets), mediana(auditoria), "abrir Auditoría (ms)", "meta ≤ 50 ms");
  std::printf("    razón par por par: %.2f\n", mediana(razon_pagina));
  imprimir_razon("balance de un año (ms)", mediana(balance), mediana(sueltas), "ocho consultas (ms)", "meta ≤ 250 ms");
  std::printf("    razón contra la meta de 250 ms: %.2f\n", mediana(razon_balance));
  std::printf(
      "  exportar %.0f MB: mayor hueco del bucle, en el trabajador %.1f ms contra %.1f ms en la interfaz"
      "  razón %.3f   meta ≤ 50 ms\n",
      megas, mediana(hueco_aparte), mediana(hueco_directo),
      mediana(hueco_directo) > 0 ? mediana(hueco_aparte) / mediana(hueco_directo) : 0.0);
  return 0;
}
