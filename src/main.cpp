#include <QApplication>
#include <QLabel>
#include <QMessageBox>

#include "nucleo/database.h"
#include "nucleo/rutas.h"

using namespace bruvela;

// Entrada provisional: abre (o crea) la base y muestra una ventana mínima.
int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QString ruta = argc > 1 ? QString::fromLocal8Bit(argv[1]) : rutas::DB_PATH();
  try {
    Database db(ruta);
    QLabel ventana(QStringLiteral("Base de datos lista: %1").arg(ruta));
    ventana.setWindowTitle(QStringLiteral("Sistema de Bruvela"));
    ventana.resize(640, 200);
    ventana.show();
    return app.exec();
  } catch (const std::exception& e) {
    QMessageBox::critical(nullptr, QStringLiteral("Error"), QStringLiteral("No se pudo abrir la base de datos:\n%1").arg(mensaje_de(e)));
    return 2;
  }
}
