/*
 * Builds a modal list with one button per employee and leaves the pressed employee's row in
 * resultado. A button fills resultado and accepts, while Cancelar rejects and leaves it empty, so
 * the caller can read the answer from resultado alone. Button text comes from nombre_de_empleado,
 * with a suffix for administrators.
 */
#include "qt_ui/movil/dueno_qt.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "qt_ui/kit/estilos_qt.h"
#include "qt_ui/kit/iconos_qt.h"

namespace bruvela {

// A full name of only spaces counts as missing, because it is trimmed before the test: "  " gives
// the usuario, " Ana " gives "Ana".
QString nombre_de_empleado(const Fila& empleado) {
  const QString completo = empleado.texto(QStringLiteral("nombre_completo")).trimmed();
  return completo.isEmpty() ? empleado.texto(QStringLiteral("usuario")) : completo;
}

DialogoElegirDueno::DialogoElegirDueno(const std::vector<Fila>& empleados, QWidget* parent) : QDialog(parent) {
  setWindowTitle(QStringLiteral("¿De quién es este teléfono?"));
  poner_icono_ventana(this, QStringLiteral("📱"));
  setModal(true);
  if (parent) setStyleSheet(parent->styleSheet());
  auto* l = new QVBoxLayout(this);
  l->setContentsMargins(24, 18, 24, 18);
  l->setSpacing(6);
  auto* ayuda = new QLabel(
      QStringLiteral("Lo que se capture desde este teléfono queda a nombre de quien elijas: en la Auditoría y en los "
                     "movimientos del inventario se ve quién recibió qué, y lo que cobre entra como venta suya."),
      this);
  ayuda->setObjectName(QStringLiteral("ayuda"));
  ayuda->setWordWrap(true);
  ayuda->setMinimumWidth(380);
  l->addWidget(ayuda);
  // Un solo renglón: lo que la persona no puede hacer aquí, tampoco lo hace desde el teléfono.
  auto* permisos = new QLabel(QStringLiteral("El teléfono actúa con los permisos de esa persona."), this);
  permisos->setObjectName(QStringLiteral("ayuda"));
  l->addWidget(permisos);
  l->addSpacing(6);
  for (const Fila& e : empleados) {
    const bool admin = e.bandera("es_admin");
    QString texto = nombre_de_empleado(e);
    if (admin) texto += QStringLiteral("  ·  administrador");
    QPushButton* b = admin ? crear_boton(texto, PRIMARIO(), QStringLiteral("white"), this, {.alto = 42})
                           : crear_boton(texto, FONDO_ALT, QStringLiteral("black"), this, {.alto = 42});
    // The row is captured by value: e refers into the caller's vector, and the copy keeps the
    // button independent of that list. resultado is set before accept(), so it is ready when the
    // dialog closes.
    connect(b, &QPushButton::clicked, this, [this, e] {
      resultado = e;
      accept();
    });
    l->addWidget(b);
  }
  l->addSpacing(6);
  auto* cancelar = crear_boton(QStringLiteral("Cancelar"), FONDO_ALT, TEXTO_NEUTRO, this);
  connect(cancelar, &QPushButton::clicked, this, &QDialog::reject);
  l->addWidget(cancelar);
}

}  // namespace bruvela
