// Corre el arranque del programa sobre una base nueva, con sus ventanas de verdad, y lo maneja
// como una persona: escribe el nombre del negocio, crea al administrador, entra, abre el turno,
// mira la ventana principal y la cierra con su corte. Guarda una imagen de cada paso.
// Uso: capturas_arranque <carpeta de salida>   (bajo xvfb-run; lo llama tools/capturas-arranque.sh)

#include <QApplication>
#include <QComboBox>
#include <QDateTime>
#include <QDir>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <cstdio>

#include "nucleo/rutas.h"
#include "qt_ui/caja/turno_qt.h"
#include "qt_ui/kit/estilos_qt.h"
#include "qt_ui/ventana/app_qt.h"
#include "qt_ui/ventana/login_qt.h"
#include "qt_ui/ventana/primer_arranque_qt.h"
#include "qt_ui/ventana/ventana_principal_qt.h"

using namespace bruvela;

namespace {

QString salida;
QStringList guardadas;

void guardar(QWidget* w, const QString& nombre) {
  const QString ruta = QDir(salida).filePath(nombre);
  if (w->grab().save(ruta))
    guardadas << ruta;
  else
    std::fprintf(stderr, "no se pudo guardar %s\n", qPrintable(ruta));
}

void pulsar(QWidget* w, const QString& texto) {
  for (auto* b : w->findChildren<QPushButton*>())
    if (b->text() == texto) return b->click();
  std::fprintf(stderr, "sin botón %s en %s\n", qPrintable(texto), qPrintable(w->windowTitle()));
}

// Lo que está al frente, y desde cuándo: se actúa cuando ya lleva un rato pintado.
class Persona : public QObject {
 public:
  Persona() {
    reloj_.setInterval(100);
    connect(&reloj_, &QTimer::timeout, this, [this] { mirar(); });
    reloj_.start();
  }

 private:
  void mirar() {
    QWidget* frente = QApplication::activeModalWidget();
    VentanaPrincipal* ventana = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* v = qobject_cast<VentanaPrincipal*>(w); v && !v->retirada()) ventana = v;
    if (!frente && ventana && ventana->isVisible()) frente = ventana;
    if (frente != visto_) {
      visto_ = frente;
      desde_ = QDateTime::currentMSecsSinceEpoch();
      return;
    }
    if (!frente || QDateTime::currentMSecsSinceEpoch() - desde_ < 600) return;
    visto_ = nullptr;  // lo que siga se mira de nuevo
    actuar(frente);
  }

  void actuar(QWidget* w) {
    if (auto* d = qobject_cast<DialogoBienvenida*>(w)) {
      d->findChild<QLineEdit*>(QStringLiteral("nombre_negocio"))->setText(QStringLiteral("Lavandería La Espuma"));
      guardar(d, QStringLiteral("01_bienvenida.png"));
      pulsar(d, QStringLiteral("Comenzar"));
    } else if (auto* d = qobject_cast<DialogoPrimerAdmin*>(w)) {
      auto campo = [d](const char* n) { return d->findChild<QLineEdit*>(QString::fromLatin1(n)); };
      campo("nombre")->setText(QStringLiteral("Ana López Ruiz"));
      campo("usuario")->setText(QStringLiteral("ana"));
      campo("password")->setText(QStringLiteral("clave1"));
      campo("confirmacion")->setText(QStringLiteral("clave1"));
      guardar(d, QStringLiteral("02_primer_administrador.png"));
      pulsar(d, QStringLiteral("Crear administrador"));
    } else if (auto* d = qobject_cast<VentanaLogin*>(w)) {
      d->lista_usuarios()->setCurrentIndex(d->lista_usuarios()->findData(QStringLiteral("ana")));
      d->campo_password()->setText(QStringLiteral("clave1"));
      guardar(d, QStringLiteral("03_entrada.png"));
      pulsar(d, QStringLiteral("Entrar"));
    } else if (auto* d = qobject_cast<DialogoAbrirTurno*>(w)) {
      d->campo_monto()->setValue(500);
      guardar(d, QStringLiteral("04_abrir_turno.png"));
      pulsar(d, QStringLiteral("Abrir turno"));
    } else if (auto* d = qobject_cast<DialogoCerrarTurno*>(w)) {
      d->campo_contado()->setValue(d->corte().monto_esperado);
      guardar(d, QStringLiteral("06_corte_de_caja.png"));
      pulsar(d, QStringLiteral("Cerrar turno"));
    } else if (auto* caja = qobject_cast<QMessageBox*>(w)) {
      // La confirmación del monto y los avisos del cierre: lo que ofrecen por omisión.
      caja->defaultButton() ? caja->defaultButton()->click() : caja->accept();
    } else if (auto* v = qobject_cast<VentanaPrincipal*>(w)) {
      if (!ventana_vista_) {
        ventana_vista_ = true;
        guardar(v, QStringLiteral("05_ventana_principal.png"));
        // Desde otro temporizador: las cajas del cierre corren su propio bucle, y este reloj no
        // se dispara dentro de sí mismo.
        QTimer::singleShot(0, v, [v] { v->close(); });
      }
    }
  }

  QTimer reloj_;
  QWidget* visto_ = nullptr;
  qint64 desde_ = 0;
  bool ventana_vista_ = false;
};

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  preparar_aplicacion(app);
  if (argc < 2) {
    std::fprintf(stderr, "uso: %s <carpeta de salida>\n", argv[0]);
    return 64;
  }
  salida = QDir(QString::fromLocal8Bit(argv[1])).absolutePath();
  QDir().mkpath(salida);
  QTemporaryDir carpeta;
  // La carpeta del programa también es temporal: ahí quedan el respaldo al salir y el candado.
  rutas::establecer_base(carpeta.path());
  Persona persona;
  QTimer::singleShot(120000, [] {
    std::fprintf(stderr, "el arranque no terminó a tiempo\n");
    std::exit(3);
  });
  QByteArray programa("bruvela"), base = QFile::encodeName(QDir(carpeta.path()).filePath(QStringLiteral("bruvela.db")));
  char* argumentos[] = {programa.data(), base.data(), nullptr};
  const int estado = bruvela::main(2, argumentos);
  for (const QString& g : guardadas) std::printf("%s\n", qPrintable(g));
  std::printf("el programa terminó con %d\n", estado);
  return estado == 0 && guardadas.size() == 6 ? 0 : 1;
}
