#include <QApplication>
#include <QLabel>

#include "nucleo/database.h"
#include "nucleo/rutas.h"
#include "qt_ui/campos_qt.h"
#include "qt_ui/dialogos_qt.h"
#include "qt_ui/estilos_qt.h"

using namespace bruvela;

// Entrada provisional: abre (o crea) la base y muestra una ventana mínima.
int main(int argc, char** argv) {
  QApplication app(argc, argv);
  que_las_cantidades_se_reemplacen(app);
  preparar_aplicacion(app);
  QString ruta = argc > 1 ? QString::fromLocal8Bit(argv[1]) : rutas::DB_PATH();
  try {
    Database db(ruta);
    cargar_apariencia(db);
    QLabel ventana(QStringLiteral("Base de datos lista: %1").arg(ruta));
    ventana.setWindowTitle(QStringLiteral("Sistema de Bruvela"));
    ventana.setStyleSheet(hoja(tema_oscuro_guardado(db)));
    ventana.resize(640, 200);
    ventana.show();
    return app.exec();
  } catch (const std::exception& e) {
    showerror(QStringLiteral("Error"), QStringLiteral("No se pudo abrir la base de datos:\n%1").arg(mensaje_de(e)));
    return 2;
  }
}
