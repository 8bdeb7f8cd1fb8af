/*
 * Exports, replaces and trims the open database, asking and reporting through message boxes and
 * telling the caller the outcome with a bool. Long file work goes through correr_aparte, and
 * copiar_aparte makes the copies for both export and the backup before an import. importar_bd
 * keeps a strict order: check the file, confirm, back up, copy to a side file, close the
 * connection, swap. Failures before the close leave the current database in use; after it, the
 * connection is gone whatever the result.
 */
#include "qt_ui/mantenimiento/mantenimiento_qt.h"

#include <QDir>
#include <QFile>
#include <QPushButton>

#include "nucleo/database.h"
#include "nucleo/errores.h"
#include "nucleo/importacion.h"
#include "nucleo/rutas.h"
#include "qt_ui/kit/aparte_qt.h"
#include "qt_ui/kit/dialogos_qt.h"
#include "qt_ui/kit/estilos_qt.h"
#include "qt_ui/kit/registro_dialogos_qt.h"

namespace bruvela {

namespace {

// Takes the time from the database's clock. The fields have fixed width and run from year to
// second, so names sharing a prefix sort by age.
QString sello(Database& db) { return db.ahora().toString(QStringLiteral("yyyyMMdd_HHmmss")); }

// "clientes" → "Clientes".
QString con_mayuscula(const QString& t) { return t.left(1).toUpper() + t.mid(1).toLower(); }

const RegistroDeDialogo exportar{QStringLiteral("exportar_bd"),
                                 [](const ContextoDialogo& ctx) { return exportar_bd(ctx.padre, ctx.db); }};

// Passes on the context's hook so that whatever else uses the file can be stopped before
// importar_bd closes it.
const RegistroDeDialogo importar{QStringLiteral("importar_bd"), [](const ContextoDialogo& ctx) {
                                   return importar_bd(ctx.padre, ctx.db, ctx.antes_de_cerrar_base);
                                 }};

const RegistroDeDialogo eliminar_ejemplo{QStringLiteral("eliminar_ejemplo"), [](const ContextoDialogo& ctx) {
                                           return eliminar_bd_ejemplo(ctx.padre, ctx.db, ctx.empleado_getter);
                                         }};

}  // namespace

QString ruta_de(Database& db) { return db.ruta_archivo(); }

QStringList tablas_con_ejemplo(Database& db) {
  QStringList r;
  for (const ConteoTabla& c : db.contar_ejemplo()) r << c.tabla;
  return r;
}

// Keeps two cases apart: no function gives nullopt, while a function that returns an empty string
// gives that empty string.
std::optional<QString> usuario_de(const ObtenerUsuario& empleado_getter) {
  if (!empleado_getter) return std::nullopt;
  return empleado_getter();
}

QPushButton* boton_mantenimiento(const QString& texto, const QString& fondo, QWidget* padre,
                                 const QString& color_texto) {
  return crear_boton(texto, fondo, color_texto, padre, {.alto = 36});
}

void copiar_aparte(QWidget* padre, Database& db, const QString& destino) {
  // Path and time are read here, before the work starts, so the work itself does not touch db.
  const QString base = db.ruta_archivo();
  const QDateTime ahora = db.ahora();
  // The lambda captures by reference, which holds because correr_aparte does not return until the
  // work has ended.
  correr_aparte(padre, [&] {
    // The second connection gets a clock frozen at the moment read above, captured by value.
    Database propia(base, [ahora] { return ahora; });
    propia.respaldar_a(destino);
  });
}

bool exportar_bd(QWidget* padre, Database& db) {
  const auto ruta = elegir_archivo_para_guardar(padre, QStringLiteral("Exportar base de datos"),
                                                QStringLiteral("bruvela_backup_%1.db").arg(sello(db)), FILTRO_BD);
  // A cancelled dialog and a blank path both end quietly, without an error message.
  if (!ruta || ruta->trimmed().isEmpty()) return false;
  try {
    // Se escribe junto al destino con otro nombre y se renombra al final; el archivo abierto se rechaza.
    copiar_aparte(padre, db, *ruta);
  } catch (const std::runtime_error& e) {
    showerror(QStringLiteral("Error al exportar"),
              QStringLiteral("No se pudo exportar la base de datos:\n%1").arg(mensaje_de(e)), padre);
    return false;
  }
  showinfo(QStringLiteral("Exportación completa"),
           QStringLiteral("Base de datos exportada a:\n%1").arg(QDir::toNativeSeparators(*ruta)), padre);
  return true;
}

bool importar_bd(QWidget* padre, Database& db, const std::function<void()>& antes_de_cerrar_base) {
  const auto elegido = elegir_archivo_para_abrir(padre, QStringLiteral("Importar base de datos"), QString(), FILTRO_BD);
  if (!elegido) return false;
  try {
    // Errors raised by the check must come back to this thread to reach the handlers. Handlers are
    // tried in order, so the one for a foreign file stands before the general one, which could
    // otherwise take its case.
    correr_aparte(padre, [&] { importacion::revisar(*elegido); });
  } catch (const importacion::ErrorArchivoAjeno&) {
    showerror(QStringLiteral("Error"),
              QStringLiteral("El archivo seleccionado no parece ser una base de datos de este sistema."), padre);
    return false;
  } catch (const std::runtime_error& e) {
    showerror(QStringLiteral("Error"),
              QStringLiteral("El archivo seleccionado no es una base de datos válida:\n%1").arg(mensaje_de(e)), padre);
    return false;
  }
  // Asked after the check, so the user is not made to decide about a file that cannot be used.
  if (!askyesno(QStringLiteral("Confirmar importación"),
                QStringLiteral("Se va a reemplazar TODA la información del sistema por la del archivo elegido.\n\n"
                               "Antes se guarda un respaldo de lo que hay ahora en la carpeta «respaldos», "
                               "por si hace falta volver a ella. ¿Continuar?"),
                padre))
    return false;

  // Kept outside the try and read while the database is open, because the path is needed again
  // after the connection is closed.
  QString base;
  try {
    base = ruta_de(db);
    // Lo de ahora queda guardado aparte, con un nombre que la rotación de respaldos no borra.
    const QString carpeta = rutas::RESPALDOS_DIR();
    if (!QDir().mkpath(carpeta))
      throw ErrorValidacion(QStringLiteral("No se pudo crear la carpeta «%1».").arg(QDir::toNativeSeparators(carpeta)));
    // The backup comes before the import copy; if it fails, the function returns with the current
    // database untouched and still open.
    copiar_aparte(padre, db, QDir(carpeta).filePath(QStringLiteral("antes_de_importar_%1.db").arg(sello(db))));
  } catch (const std::runtime_error& e) {
    showerror(QStringLiteral("No se pudo respaldar"),
              QStringLiteral("No se pudo guardar el respaldo de la información actual, así que no se importó "
                             "nada:\n%1")
                  .arg(mensaje_de(e)),
              padre);
    return false;
  }

  // For "tienda.db" this gives "tienda.db.importando" in the same folder. The import is prepared
  // there, so the live file stays as it is until reemplazar.
  const QString copia = base + QStringLiteral(".importando");
  // Filled by the work below and read after the try, hence declared out here.
  importacion::Informe informe;
  try {
    correr_aparte(padre, [&] { informe = importacion::copiar(*elegido, copia); });
  } catch (const std::runtime_error& e) {
    showerror(QStringLiteral("Error al importar"),
              QStringLiteral("No se pudo leer el archivo:\n%1\n\nNo se cambió nada; el sistema sigue con su "
                             "información de siempre.")
                  .arg(mensaje_de(e)),
              padre);
    return false;
  }
  // A clean report skips the question, because && does not evaluate its right side.
  if (!informe.limpio() && !askyesno(QStringLiteral("Revisar antes de importar"),
                                     QStringLiteral("El archivo se puede traer, pero conviene que sepas esto:\n\n%1\n\n"
                                                    "Si dices que no, no se cambia nada. ¿Importarlo así?")
                                         .arg(informe.texto()),
                                     padre)) {
    // Saying no discards the prepared copy, so no side file is left next to the database.
    QFile::remove(copia);
    return false;
  }

  // Nadie más puede estar usando el archivo cuando se reemplaza.
  if (antes_de_cerrar_base) antes_de_cerrar_base();
  // The point of no return: the hook has already run, and from here on both exits leave db closed.
  db.close();
  try {
    importacion::reemplazar(copia, base);
  } catch (const std::runtime_error& e) {
    // Removes the copy that did not get used. Unlike the earlier returns of false, this one comes
    // with the connection already closed.
    QFile::remove(copia);
    showerror(QStringLiteral("Error al importar"),
              QStringLiteral("No se pudo reemplazar la base de datos:\n%1\n\nNo se perdió nada: tu información "
                             "sigue en su archivo. El sistema se va a cerrar; vuelve a abrirlo.")
                  .arg(mensaje_de(e)),
              padre);
    return false;
  }
  showinfo(QStringLiteral("Importación completa"),
           QStringLiteral("La base de datos se reemplazó.\n\nEl sistema se va a cerrar: ábrelo de nuevo para "
                          "trabajar con la información importada."),
           padre);
  return true;
}

bool eliminar_bd_ejemplo(QWidget* padre, Database& db, const ObtenerUsuario& empleado_getter) {
  QStringList lineas;
  try {
    // Tables without sample rows are left out of the question. Four rows in "clientes" read as "·
    // Clientes: 4".
    for (const ConteoTabla& c : db.contar_ejemplo())
      if (c.filas > 0) lineas << QStringLiteral("· %1: %2").arg(con_mayuscula(c.tabla)).arg(c.filas);
  } catch (const std::runtime_error& e) {
    showerror(QStringLiteral("Error"),
              QStringLiteral("No se pudieron contar los datos de ejemplo:\n%1").arg(mensaje_de(e)), padre);
    return false;
  }
  if (lineas.isEmpty()) {
    showinfo(QStringLiteral("Nada que eliminar"), QStringLiteral("No quedan datos de ejemplo en el sistema."), padre);
    // False means nothing was removed, the same answer as for a refusal or an error.
    return false;
  }
  if (!askyesno(QStringLiteral("Eliminar datos de ejemplo"),
                QStringLiteral("Se van a quitar los datos que vinieron de fábrica:\n\n%1\n\nLo que hayas agregado o "
                               "editado tú NO se toca. ¿Continuar?")
                    .arg(lineas.join(QLatin1Char('\n'))),
                padre))
    return false;
  try {
    // The user name is requested at this point, after the confirmation, so a refusal does not call
    // the getter.
    db.eliminar_bd_ejemplo(usuario_de(empleado_getter));
  } catch (const std::runtime_error& e) {
    showerror(QStringLiteral("Error"),
              QStringLiteral("No se pudieron quitar los datos de ejemplo:\n%1").arg(mensaje_de(e)), padre);
    return false;
  }
  showinfo(QStringLiteral("Listo"), QStringLiteral("Se quitaron los datos de ejemplo."), padre);
  return true;
}

}  // namespace bruvela
