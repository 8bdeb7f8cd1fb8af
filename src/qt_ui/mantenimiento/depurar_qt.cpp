/*
 * Shows the space taken by the database file and by three folders, plus the number of audit
 * records, with one clean-up action for each. The constructor builds the three groups, ties each
 * button to a member function and calls llenar to write the figures. Each action asks for
 * confirmation, does its work and calls llenar again before reporting, so the dialog already shows
 * the new state. Folder listings are not kept between calls; they are read from disk each time.
 */
#include "qt_ui/mantenimiento/depurar_qt.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "nucleo/database.h"
#include "nucleo/errores.h"
#include "nucleo/numeros.h"
#include "nucleo/rutas.h"
#include "qt_ui/kit/dialogos_qt.h"
#include "qt_ui/kit/estilos_qt.h"
#include "qt_ui/kit/iconos_qt.h"
#include "qt_ui/kit/registro_dialogos_qt.h"

namespace bruvela {

namespace {

constexpr double BYTES_POR_MB = 1048576.0;

// Divides as double to keep the fraction: 1572864 bytes are 1.5 MB before formatting.
QString megas(qint64 bytes) { return formato_fijo(static_cast<double>(bytes) / BYTES_POR_MB, 2); }

// Both the figures on screen and the emptying use this list. Adding a folder here therefore also
// makes its files subject to deletion.
std::vector<ArchivosDeCarpeta> carpetas() {
  return {archivos_de(QStringLiteral("respaldos"), rutas::RESPALDOS_DIR()),
          archivos_de(QStringLiteral("tickets"), rutas::TICKETS_DIR()),
          archivos_de(QStringLiteral("reportes"), rutas::REPORTES_DIR())};
}

QLabel* linea(QWidget* padre) {
  auto* l = new QLabel(padre);
  l->setWordWrap(true);
  l->setStyleSheet(QStringLiteral("QLabel { background: transparent; }"));
  return l;
}

// The launcher returns false however the dialog was closed and whatever was done in it.
const RegistroDeDialogo registro{QStringLiteral("depurar"), [](const ContextoDialogo& ctx) {
                                   DialogoDepurar d(ctx.padre, ctx.db, ctx.empleado_getter);
                                   ejecutar(d);
                                   return false;
                                 }};

}  // namespace

// Lists the files directly inside a folder and adds up their sizes. A folder that does not exist
// gives an empty list and 0 bytes, not an error, so callers need no check of their own.
ArchivosDeCarpeta archivos_de(const QString& nombre, const QString& carpeta) {
  ArchivosDeCarpeta r{nombre, {}, 0};
  QDir dir(carpeta);
  if (!dir.exists()) return r;
  // Subfolders are not entered and symbolic links are left out, so vaciar_carpetas deletes
  // neither. Hidden files do count.
  for (const QFileInfo& f : dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::NoSymLinks, QDir::Name)) {
    r.rutas << f.absoluteFilePath();
    r.bytes += f.size();
  }
  return r;
}

DialogoDepurar::DialogoDepurar(QWidget* padre, Database& db, ObtenerUsuario empleado_getter)
    : QDialog(padre), db_(db), empleado_getter_(std::move(empleado_getter)) {
  setWindowTitle(QStringLiteral("Depurar sistema"));
  poner_icono_ventana(this, QStringLiteral("🧹"));
  setMinimumWidth(620);

  auto* raiz = new QVBoxLayout(this);
  raiz->setContentsMargins(0, 0, 0, 0);
  raiz->setSpacing(0);
  raiz->addWidget(crear_encabezado(QStringLiteral("🧹"), QStringLiteral("Depurar sistema"), this));
  auto* cuerpo = new QVBoxLayout;
  cuerpo->setContentsMargins(24, 16, 24, 20);
  cuerpo->setSpacing(12);
  raiz->addLayout(cuerpo);

  // info is a reference to one of the label members, which is how llenar later finds the label
  // created here. accion is the member function that the button will run.
  auto grupo = [&](const QString& titulo, QLabel*& info, const QString& texto_boton, const QString& fondo,
                   void (DialogoDepurar::*accion)()) {
    auto* g = new QGroupBox(titulo, this);
    auto* l = new QVBoxLayout(g);
    info = linea(g);
    l->addWidget(info);
    auto* fila = new QHBoxLayout;
    QPushButton* b = fondo == FONDO_ALT ? boton_mantenimiento(texto_boton, fondo, g, TEXTO_NEUTRO)
                                        : boton_mantenimiento(texto_boton, fondo, g);
    fila->addWidget(b);
    fila->addStretch(1);
    l->addLayout(fila);
    // accion is captured by value because the click arrives long after this helper has returned; a
    // reference to the parameter would dangle.
    connect(b, &QPushButton::clicked, this, [this, accion] { (this->*accion)(); });
    cuerpo->addWidget(g);
  };
  grupo(QStringLiteral("Base de datos"), base_, QStringLiteral("Optimizar ahora (VACUUM)"), PRIMARIO(),
        &DialogoDepurar::optimizar);
  grupo(QStringLiteral("Archivos en disco"), archivos_, QStringLiteral("Vaciar respaldos, tickets y reportes"), PELIGRO,
        &DialogoDepurar::vaciar_carpetas);
  grupo(QStringLiteral("Registros de auditoría"), auditoria_, QStringLiteral("Eliminar más antiguos que…"), PELIGRO,
        &DialogoDepurar::eliminar_auditoria);

  auto* fila = new QHBoxLayout;
  fila->addStretch(1);
  auto* cerrar = boton_mantenimiento(QStringLiteral("Cerrar"), FONDO_ALT, this, TEXTO_NEUTRO);
  fila->addWidget(cerrar);
  cuerpo->addLayout(fila);
  connect(cerrar, &QPushButton::clicked, this, &QDialog::accept);
  // Lo que sobre de alto queda abajo, no en la banda.
  raiz->addStretch(1);

  // Needs the three labels, so it can only run after the groups are built.
  llenar();
  setStyleSheet(hoja_de(padre));
}

// Rewrites the three labels from current data. The file size and the audit count have their own
// try, so a failure in one leaves the others readable.
void DialogoDepurar::llenar() {
  // This text stands both when reading the path throws and when the path is not a regular file.
  QString tamano = QStringLiteral("No se pudo leer el tamaño del archivo de base de datos.");
  try {
    const QFileInfo archivo(ruta_de(db_));
    if (archivo.isFile()) tamano = QStringLiteral("Tamaño actual del archivo: %1 MB").arg(megas(archivo.size()));
  } catch (const std::runtime_error& e) {
    anotar_falla(QStringLiteral("depurar"), e, QStringLiteral("Tamaño del archivo"));
  }
  base_->setText(tamano);
  QStringList partes;
  for (const ArchivosDeCarpeta& c : carpetas())
    partes << QStringLiteral("%1: %2 archivo(s), %3 MB").arg(c.nombre).arg(c.rutas.size()).arg(megas(c.bytes));
  archivos_->setText(partes.join(QStringLiteral("  ·  ")));
  try {
    auditoria_->setText(QStringLiteral("%1 registro(s) de auditoría guardados.").arg(db_.contar_auditoria()));
  } catch (const std::runtime_error& e) {
    auditoria_->setText(QStringLiteral("No se pudieron contar los registros de auditoría: %1").arg(mensaje_de(e)));
  }
}

// Runs the compaction after confirmation, passing on the user given by empleado_getter_.
void DialogoDepurar::optimizar() {
  if (!askyesno(QStringLiteral("Optimizar base de datos"),
                QStringLiteral("Esto compacta el archivo de la base de datos (VACUUM). No borra ni modifica ningún "
                               "dato.\n\n¿Continuar?"),
                this))
    return;
  try {
    db_.optimizar_bd(usuario_de(empleado_getter_));
  } catch (const std::runtime_error& e) {
    // The figures are refreshed on failure too, before the error is shown.
    llenar();
    showerror(QStringLiteral("No se pudo optimizar"), mensaje_de(e), this);
    return;
  }
  llenar();
  showinfo(QStringLiteral("Listo"), QStringLiteral("La base de datos quedó compactada."), this);
}

// Deletes the files of the three folders but leaves the folders themselves in place.
void DialogoDepurar::vaciar_carpetas() {
  QStringList todos;
  // The list is taken before asking, so the number confirmed is the number attempted. A file that
  // appears while the question is open is not touched.
  for (const ArchivosDeCarpeta& c : carpetas()) todos << c.rutas;
  if (todos.isEmpty()) {
    showinfo(QStringLiteral("Nada que borrar"), QStringLiteral("No hay archivos guardados en esas carpetas."), this);
    return;
  }
  if (!askyesno(QStringLiteral("Vaciar carpetas"),
                QStringLiteral("Se van a borrar %1 archivo(s) de respaldos, tickets y reportes.\n\nLos respaldos "
                               "borrados no se pueden recuperar. ¿Continuar?")
                    .arg(todos.size()),
                this))
    return;
  int borrados = 0;
  // A file that cannot be removed is skipped and the rest go on. With 5 listed and one refused,
  // the message reports 4.
  for (const QString& r : todos)
    if (QFile::remove(r)) ++borrados;
  llenar();
  showinfo(QStringLiteral("Listo"), QStringLiteral("Se borraron %1 archivo(s).").arg(borrados), this);
}

// Asks for an age in days, confirms it and deletes the older audit records.
void DialogoDepurar::eliminar_auditoria() {
  const auto dias = pedir_entero(this, QStringLiteral("Eliminar auditoría antigua"),
                                 QStringLiteral("Eliminar los registros con más de … días:"), 365, 1, 3650);
  // No number given means nothing is asked or deleted.
  if (!dias) return;
  if (!askyesno(QStringLiteral("Confirmar"),
                QStringLiteral("Se van a borrar los registros de auditoría con más de %1 días.\n\nNo se pueden "
                               "recuperar. ¿Continuar?")
                    .arg(*dias),
                this))
    return;
  try {
    // Uses the same number of days that the confirmation displayed.
    db_.eliminar_auditoria_antigua(*dias, usuario_de(empleado_getter_));
  } catch (const std::runtime_error& e) {
    llenar();
    showerror(QStringLiteral("No se pudo eliminar"), mensaje_de(e), this);
    return;
  }
  llenar();
  showinfo(QStringLiteral("Listo"), QStringLiteral("Se eliminaron los registros antiguos."), this);
}

}  // namespace bruvela
