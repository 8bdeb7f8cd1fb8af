// Trabajo de la página de la caja cuando un lector de códigos teclea un código de 13 dígitos y
// Enter sobre un catálogo de 20,000 variantes: el tiempo que la interfaz queda ocupada, sumado,
// y la misma ráfaga para una búsqueda por nombre tecleada sin pausa.
// Con BRUVELA_BANCO_RAPIDO=1 el catálogo es chico y solo se revisa que todo corra.

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <cstdio>
#include <vector>

#include "nucleo/database.h"
#include "qt_ui/caja/caja_qt.h"

using namespace bruvela;

namespace {

bool rapido() { return qEnvironmentVariableIsSet("BRUVELA_BANCO_RAPIDO"); }

void sembrar(Database& db, int variantes) {
  const char* tipos[] = {"Detergente", "Suavizante", "Cloro",  "Jabón",        "Quitamanchas",
                         "Almidón",    "Ganchos",    "Bolsas", "Aromatizante", "Desengrasante"};
  const char* marcas[] = {"Roma", "Ariel", "Downy", "Cloralex", "Zote", "Vel", "Foca", "Ensueño"};
  Escritura w(db.conn());
  for (int i = 0; i < variantes / 2; ++i) {
    DatosProducto p;
    p.nombre = QStringLiteral("%1 %2 %3")
                   .arg(QString::fromUtf8(tipos[i % 10]), QString::fromUtf8(marcas[(i / 10) % 8]))
                   .arg(i);
    p.categoria = QStringLiteral("Insumos");
    p.precio_costo = 5 + i % 40;
    p.precio_venta = 12 + i % 60 + 0.5;
    std::vector<DatosVariante> vs;
    for (int k = 0; k < 2; ++k)
      vs.push_back({.tamano = k == 0 ? "1 L" : "5 L",
                    .codigo = QStringLiteral("750%1").arg(i * 2 + k, 10, 10, QLatin1Char('0')),
                    .stock = 1000000LL,
                    .stock_minimo = 5});
    db.agregar_producto_con_variantes(p, vs);
  }
  w.confirmar();
}

// Milisegundos de trabajo de una ráfaga: las teclas llegan una tras otra sin dejar correr el reloj.
double rafaga(QLineEdit* busqueda, const QString& texto, bool enter) {
  busqueda->clear();
  QApplication::processEvents();
  QElapsedTimer t;
  t.start();
  QTest::keyClicks(busqueda, texto);
  if (enter) QTest::keyClick(busqueda, Qt::Key_Return);
  QApplication::processEvents();
  double ms = static_cast<double>(t.nsecsElapsed()) / 1e6;
  // Lo que quede para después de la pausa también es trabajo de la ráfaga.
  QTest::qWait(300);
  t.restart();
  QApplication::processEvents();
  ms += static_cast<double>(t.nsecsElapsed()) / 1e6;
  return ms;
}

double mediana(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  QTemporaryDir dir;
  Database db(dir.filePath(QStringLiteral("caja.db")));
  const int variantes = rapido() ? 400 : 20000;
  sembrar(db, variantes);

  TabVentas caja(db);
  caja.resize(1366, 700);
  caja.show();
  auto* busqueda = caja.findChild<QLineEdit*>(QStringLiteral("busqueda"));
  busqueda->setFocus();

  const int vueltas = rapido() ? 2 : 7;
  std::vector<double> codigo, nombre;
  for (int i = 0; i < vueltas; ++i) {
    const QString c = QStringLiteral("750%1").arg((i * 37) % variantes, 10, 10, QLatin1Char('0'));
    codigo.push_back(rafaga(busqueda, c, true));
    nombre.push_back(rafaga(busqueda, QStringLiteral("deterg"), false));
  }
  const double m_codigo = mediana(codigo), m_nombre = mediana(nombre);
  std::printf("Catálogo de %d variantes; carrito con %zu renglón(es)\n", variantes, caja.carrito().size());
  std::printf("Código de 13 dígitos + Enter: %.2f ms de trabajo (meta ≤ 30 ms)%s\n", m_codigo,
              rapido() ? "" : (m_codigo <= 30 ? "  cumple" : "  NO CUMPLE"));
  std::printf("\"deterg\" tecleado sin pausa: %.2f ms de trabajo\n", m_nombre);
  return caja.carrito().size() == 0 ? 1 : 0;
}
