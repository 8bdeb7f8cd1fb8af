/*
 * Copies the open SQLite database to a file that takes its final name only once the copy is
 * complete and has gone through a quick check. Automatic backups and exports both end in
 * copiar_base, which writes a hidden .parcial beside the destination, checks it and renames it.
 * Both first clear partial copies left in the folder, and a mutex-guarded set of paths keeps that
 * cleanup away from a copy another thread is writing. Automatic backups then rotate by name. The
 * reminder to copy backups elsewhere stands apart and keeps its date in the configuration.
 */
#include "nucleo/respaldos.h"

#include <sqlite3.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <mutex>
#include <set>
#include <system_error>
#include <thread>

#include "nucleo/conexion.h"
#include "nucleo/database.h"
#include "nucleo/errores.h"
#include "nucleo/reloj.h"
#include "nucleo/rutas.h"
#include "plataforma/archivo_privado.h"

namespace bruvela::respaldos {

namespace {

namespace fs = std::filesystem;

constexpr int PAUSA_OCUPADA_MS = 250;

fs::path ruta_fs(const QString& s) {
#ifdef Q_OS_WIN
  return fs::path(s.toStdWString());
#else
  return fs::path(QFile::encodeName(s).toStdString());
#endif
}

// When both files exist the file system decides, so a link or another spelling of the path still
// counts as the same file. Otherwise, or if that query fails, the cleaned absolute paths are
// compared as text.
bool mismo_archivo(const QString& a, const QString& b) {
  std::error_code ec;
  if (fs::exists(ruta_fs(a), ec) && fs::exists(ruta_fs(b), ec)) {
    bool iguales = fs::equivalent(ruta_fs(a), ruta_fs(b), ec);
    if (!ec) return iguales;
  }
  return QDir::cleanPath(QFileInfo(a).absoluteFilePath()) == QDir::cleanPath(QFileInfo(b).absoluteFilePath());
}

void borrar_parcial(const QString& parcial) {
  QFile::remove(parcial);
  QFile::remove(parcial + QStringLiteral("-journal"));
}

bool es_respaldo_automatico(const QString& nombre) {
  return nombre.startsWith(PREFIJO) && nombre.endsWith(QStringLiteral(".db"));
}

// Copia página por página con la interfaz de respaldo en línea. Si otra conexión tiene la base
// ocupada, reintenta cada 250 ms hasta el tope; nunca espera para siempre.
void copiar_en_linea(sqlite3* origen, const QString& parcial) {
  sqlite3* destino = nullptr;
  plataforma::crear_archivo_privado(parcial);
  int rc = sqlite3_open_v2(parcial.toUtf8().constData(), &destino, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  if (rc != SQLITE_OK) {
    QString msg = destino ? QString::fromUtf8(sqlite3_errmsg(destino)) : QString::fromUtf8(sqlite3_errstr(rc));
    sqlite3_close(destino);
    throw ErrorBaseDatos(rc, QStringLiteral("No se pudo crear el archivo de respaldo: %1").arg(msg));
  }
  sqlite3_backup* copia = sqlite3_backup_init(destino, "main", origen, "main");
  if (!copia) {
    int codigo = sqlite3_extended_errcode(destino);
    QString msg = QString::fromUtf8(sqlite3_errmsg(destino));
    sqlite3_close(destino);
    throw ErrorBaseDatos(codigo, QStringLiteral("No se pudo iniciar el respaldo: %1").arg(msg));
  }
  const auto inicio = std::chrono::steady_clock::now();
  const auto tope = std::chrono::milliseconds(ESPERA_MAXIMA_MS);
  do {
    // The -1 asks for all remaining pages in one step. Only BUSY and LOCKED are retried, about 20
    // times with a 250 ms pause and a 5000 ms limit; any other code, success included, leaves the
    // loop.
    rc = sqlite3_backup_step(copia, -1);
    if (rc != SQLITE_BUSY && rc != SQLITE_LOCKED) break;
    if (std::chrono::steady_clock::now() - inicio >= tope) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(PAUSA_OCUPADA_MS));
  } while (true);
  // The backup has to be finished before its destination connection can close, and the message is
  // read between the two calls because closing frees the connection.
  sqlite3_backup_finish(copia);
  QString msg = QString::fromUtf8(sqlite3_errmsg(destino));
  int cierre = sqlite3_close(destino);
  if (rc == SQLITE_BUSY || rc == SQLITE_LOCKED)
    throw ErrorBaseDatos(rc, QStringLiteral("La base de datos estuvo ocupada por otra conexión y el respaldo no se "
                                            "pudo terminar. Intenta de nuevo en un momento."));
  if (rc != SQLITE_DONE) throw ErrorBaseDatos(rc, QStringLiteral("No se pudo completar el respaldo: %1").arg(msg));
  if (cierre != SQLITE_OK)
    throw ErrorBaseDatos(
        cierre,
        QStringLiteral("No se pudo cerrar el archivo de respaldo: %1").arg(QString::fromUtf8(sqlite3_errstr(cierre))));
}

// Las copias que este proceso está escribiendo ahora (otro hilo puede estar respaldando en la misma
// carpeta): esas no son restos de nadie.
std::mutex en_curso_m;
std::set<QString> en_curso;

QString clave_en_curso(const QString& ruta) { return QDir::cleanPath(QFileInfo(ruta).absoluteFilePath()); }

// Keeps a path in the set for as long as the object lives, so the entry also goes away on an
// exception. A copy's destructor would remove the entry while the original was still writing,
// hence no copying.
class EnCurso {
 public:
  explicit EnCurso(const QString& parcial) : clave_(clave_en_curso(parcial)) {
    std::lock_guard l(en_curso_m);
    en_curso.insert(clave_);
  }
  ~EnCurso() {
    std::lock_guard l(en_curso_m);
    en_curso.erase(clave_);
  }
  EnCurso(const EnCurso&) = delete;
  EnCurso& operator=(const EnCurso&) = delete;

 private:
  QString clave_;
};

bool esta_en_curso(const QString& ruta) {
  std::lock_guard l(en_curso_m);
  return en_curso.count(clave_en_curso(ruta)) > 0;
}

// Copias a medias que dejó un respaldo interrumpido (el programa murió copiando).
void borrar_parciales_viejos(const QString& carpeta) {
  QDir dir(carpeta);
  const QStringList nombres = dir.entryList({QStringLiteral(".") + PREFIJO + QStringLiteral("*.parcial"),
                                             QStringLiteral(".") + PREFIJO + QStringLiteral("*.parcial-journal")},
                                            QDir::Files | QDir::Hidden);
  // A journal is looked up by the name of its copy, with -journal cut off, because only the
  // .parcial path is registered.
  for (const QString& n : nombres)
    if (!esta_en_curso(QString(dir.filePath(n)).remove(QRegularExpression(QStringLiteral("-journal$")))))
      QFile::remove(dir.filePath(n));
}

// Lo que una copia interrumpida deja: un archivo vacío o que empieza como una base de SQLite.
bool parece_copia_a_medias(const QString& ruta) {
  QFile f(ruta);
  if (!f.open(QIODevice::ReadOnly)) return false;
  const QByteArray inicio = f.read(16);
  // The SQLite header is 15 characters plus a zero byte; the explicit length of 16 keeps that last
  // zero in the comparison.
  return inicio.isEmpty() || inicio == QByteArray("SQLite format 3", 16);
}

// Las copias ocultas que dejó una exportación que se murió, sea cual sea el nombre que se eligió.
void borrar_exportaciones_a_medias(const QString& carpeta) {
  QDir dir(carpeta);
  // The pattern also matches hidden .parcial files of other programs, so the name is not enough:
  // the content must look like a partial copy before the file is deleted.
  for (const QString& n : dir.entryList({QStringLiteral(".*.parcial")}, QDir::Files | QDir::Hidden | QDir::System)) {
    const QString parcial = dir.filePath(n);
    if (esta_en_curso(parcial) || !parece_copia_a_medias(parcial)) continue;
    QFile::remove(parcial);
    QFile::remove(parcial + QStringLiteral("-journal"));
  }
  // Un diario suelto, sin su copia, ya no sirve para nada.
  for (const QString& n :
       dir.entryList({QStringLiteral(".*.parcial-journal")}, QDir::Files | QDir::Hidden | QDir::System)) {
    const QString parcial = dir.filePath(n.chopped(8));
    if (!esta_en_curso(parcial) && !QFileInfo::exists(parcial)) QFile::remove(dir.filePath(n));
  }
}

}  // namespace

std::optional<QString> problema_de_integridad(const QString& ruta) {
  sqlite3* db = nullptr;
  int rc = sqlite3_open_v2(QFile::encodeName(ruta).constData(), &db, SQLITE_OPEN_READONLY, nullptr);
  if (rc != SQLITE_OK) {
    QString msg = db ? QString::fromUtf8(sqlite3_errmsg(db)) : QString::fromUtf8(sqlite3_errstr(rc));
    sqlite3_close(db);
    return msg;
  }
  sqlite3_db_config(db, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
  sqlite3_db_config(db, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
  sqlite3_busy_timeout(db, ESPERA_MAXIMA_MS);
  sqlite3_stmt* s = nullptr;
  QStringList hallazgos;
  rc = sqlite3_prepare_v2(db, "PRAGMA quick_check(20)", -1, &s, nullptr);
  if (rc == SQLITE_OK)
    while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
      const char* t = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
      hallazgos << QString::fromUtf8(t ? t : "");
    }
  // Otra conexión escribiendo mucho rato no es un daño: esta vez no se pudo revisar y ya.
  const bool ocupada = (rc & 0xff) == SQLITE_BUSY || (rc & 0xff) == SQLITE_LOCKED;
  // A failed prepare or step becomes a finding as well, so a file that is not a database is
  // reported with SQLite's own message.
  if (rc != SQLITE_DONE && !ocupada) hallazgos << QString::fromUtf8(sqlite3_errmsg(db));
  sqlite3_finalize(s);
  if (ocupada && hallazgos.isEmpty()) {
    sqlite3_close(db);
    return std::nullopt;
  }
  sqlite3_close(db);
  if (hallazgos == QStringList{QStringLiteral("ok")}) return std::nullopt;
  return hallazgos.join(QLatin1Char('\n'));
}

QString nombre_de_respaldo(const std::optional<QDateTime>& ahora) {
  QDateTime t = ahora ? *ahora : QDateTime::currentDateTime();
  return PREFIJO + t.toString(QStringLiteral("yyyyMMdd_HHmmss")) + QStringLiteral(".db");
}

void copiar_base(Conexion& origen, const QString& destino) {
  if (!origen.abierta()) throw ErrorBaseCerrada();
  if (destino.trimmed().isEmpty()) throw ErrorValidacion(QStringLiteral("Falta el archivo donde guardar el respaldo."));
  // An in-memory or temporary database has no file name, so there is nothing to compare the
  // destination with.
  const char* archivo_vivo = sqlite3_db_filename(origen.crudo(), "main");
  if (archivo_vivo && *archivo_vivo && mismo_archivo(QString::fromUtf8(archivo_vivo), destino))
    throw ErrorValidacion(
        QStringLiteral("No se puede guardar el respaldo sobre el archivo de la base de datos que está en uso. "
                       "Elige otro nombre o carpeta."));
  QFileInfo info(destino);
  if (info.isDir())
    throw ErrorValidacion(QStringLiteral("«%1» es una carpeta; elige un nombre de archivo.").arg(destino));
  QDir carpeta = info.absoluteDir();
  if (!carpeta.exists())
    throw ErrorValidacion(QStringLiteral("La carpeta «%1» no existe.").arg(QDir::toNativeSeparators(carpeta.path())));

  // El destino solo aparece (o se reemplaza) cuando la copia está completa.
  const QString parcial = carpeta.filePath(QStringLiteral(".%1.parcial").arg(info.fileName()));
  // Registered before the partial file is created and held until the function ends, rename
  // included; otherwise a cleanup in another thread could delete it midway.
  const EnCurso en_curso_ahora(parcial);
  // A leftover with the same name would be opened as an existing database, and its stale journal
  // could be rolled back into the new copy.
  borrar_parcial(parcial);
  try {
    copiar_en_linea(origen.crudo(), parcial);
  } catch (...) {
    borrar_parcial(parcial);
    throw;
  }
  // Una copia de una base dañada también está dañada: no cuenta como respaldo ni desplaza a uno bueno.
  if (auto problema = problema_de_integridad(parcial)) {
    borrar_parcial(parcial);
    throw ErrorRespaldoDanado(
        QStringLiteral("La copia salió dañada, así que no se guardó: la base de datos en uso tiene daños. Los "
                       "respaldos anteriores siguen intactos; no los borres. Busca ayuda para recuperar la base "
                       "desde el último respaldo bueno.\nDetalle: %1")
            .arg(*problema));
  }
  std::error_code ec;
  // Both names are in the same folder, so this is a rename within one file system that replaces an
  // existing destination without rewriting the data. Until here the old file has not been touched.
  fs::rename(ruta_fs(parcial), ruta_fs(info.absoluteFilePath()), ec);
  if (ec) {
    borrar_parcial(parcial);
    throw ErrorValidacion(
        QStringLiteral("No se pudo guardar el respaldo en «%1»: %2")
            .arg(QDir::toNativeSeparators(info.absoluteFilePath()), QString::fromLocal8Bit(ec.message().c_str())));
  }
}

void exportar_base(Conexion& origen, const QString& destino) {
  const QFileInfo info(destino);
  if (!destino.trimmed().isEmpty() && info.absoluteDir().exists()) borrar_exportaciones_a_medias(info.absolutePath());
  copiar_base(origen, destino);
}

QString crear_respaldo(Database& db, int maximo) {
  return crear_respaldo_en(db.conn(), rutas::RESPALDOS_DIR(), db.ahora(), maximo);
}

QString crear_respaldo_en(Conexion& origen, const QString& carpeta, const QDateTime& ahora, int maximo) {
  const QString dir = carpeta;
  if (!QDir().mkpath(dir))
    throw ErrorValidacion(
        QStringLiteral("No se pudo crear la carpeta de respaldos «%1».").arg(QDir::toNativeSeparators(dir)));
  borrar_parciales_viejos(dir);
  const QString ruta = QDir(dir).filePath(nombre_de_respaldo(ahora));
  // Rotation comes after the copy: if copiar_base throws, no old backup has been removed to make
  // room.
  copiar_base(origen, ruta);
  limpiar_respaldos_antiguos(maximo);
  return ruta;
}

QStringList respaldos_ordenados() {
  QDir dir(rutas::RESPALDOS_DIR());
  QStringList nombres;
  for (const QString& n : dir.entryList(QDir::Files))
    if (es_respaldo_automatico(n)) nombres << n;
  // El sello es de ancho fijo: ordenar por nombre es ordenar por fecha.
  std::sort(nombres.begin(), nombres.end());
  QStringList rutas;
  for (const QString& n : nombres) rutas << dir.filePath(n);
  return rutas;
}

void limpiar_respaldos_antiguos(int maximo) {
  // Zero or a negative maximum turns rotation off instead of deleting everything.
  if (maximo <= 0) return;
  const QStringList todos = respaldos_ordenados();
  // The list runs oldest first. With 23 backups and a maximum of 20, i + 20 < 23 holds for 0, 1
  // and 2, so the three oldest go.
  for (qsizetype i = 0; i + maximo < todos.size(); ++i) QFile::remove(todos[i]);
}

bool toca_avisar_del_respaldo_externo(Database& db, const std::optional<QDateTime>& ahora) {
  const QDateTime t = ahora ? *ahora : db.ahora();
  // Both wall times are labelled UTC, so a daylight saving change between them cannot add or
  // remove an hour from the day count.
  const QDateTime pared(t.date(), t.time(), Qt::UTC);
  if (auto guardada = db.get_config_opt(CLAVE_ULTIMO_AVISO_RESPALDO)) {
    QDate d = QDate::fromString(*guardada, QStringLiteral("yyyy-MM-dd"));
    // A missing or unreadable date falls through as if no reminder had been given yet.
    if (d.isValid()) {
      // Days count from midnight of the saved date: with 2026-03-02 saved, 2026-04-01 at 09:00
      // gives 30 and the reminder is due, while 2026-03-31 still gives 29.
      qint64 dias = QDateTime(d, QTime(0, 0), Qt::UTC).secsTo(pared) / 86400;
      if (dias < DIAS_ENTRE_AVISOS_EXTERNOS) return false;
    }
  }
  // Written before returning true, so a second call on the same day gives false; ask only when the
  // reminder can actually be shown.
  db.set_config(CLAVE_ULTIMO_AVISO_RESPALDO, texto_fecha(t.date()));
  return true;
}

}  // namespace bruvela::respaldos
