/*
 * Vets a candidate SQLite file, makes a checked copy of it and renames that copy over the
 * program's database. copiar clears the destination, duplicates the source through SQLite's backup
 * interface and passes the result to revisar; reemplazar then swaps the copy in as a separate
 * call. revisar looks for damage, then unexpected objects, then the needed tables and columns, and
 * stops at the first failure with an exception. Abierta owns the SQLite handles and turns failed
 * queries into Spanish sentences through en_espanol. The base has to be closed before reemplazar,
 * which will not rename while a "-journal" or "-wal" sits beside it.
 */
#include "nucleo/importacion.h"

#include <sqlite3.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <chrono>
#include <filesystem>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "nucleo/esquema.h"

namespace bruvela::importacion {

namespace {

namespace fs = std::filesystem;

// Used twice: as SQLite's own busy timeout on each connection, and as the time after which the
// backup loop starts no further attempt.
constexpr int ESPERA_MAXIMA_MS = 5000;
constexpr int PAUSA_OCUPADA_MS = 250;

// Lo que cada tabla esperada debe tener desde siempre (la migración agrega el resto).
struct ColumnasNecesarias {
  const char* tabla;
  std::vector<const char*> columnas;
};
const std::vector<ColumnasNecesarias>& COLUMNAS_NECESARIAS() {
  static const std::vector<ColumnasNecesarias> c = {
      {"ventas", {"id", "fecha", "total"}},
      {"empleados", {"id", "usuario", "password_hash", "es_admin", "activo"}},
      {"productos", {"id", "nombre", "precio_venta"}},
  };
  return c;
}

// Windows paths go through wide characters and the others through the bytes QFile uses, so a name
// with accents reaches std::filesystem as the same file Qt sees.
fs::path ruta_fs(const QString& s) {
#ifdef Q_OS_WIN
  return fs::path(s.toStdWString());
#else
  return fs::path(QFile::encodeName(s).toStdString());
#endif
}

// La oración de una falla de SQLite al leer el archivo elegido.
QString en_espanol(int codigo, const QString& detalle) {
  // Extended codes keep the primary code in their low byte: SQLITE_BUSY_SNAPSHOT is 517, and 517 &
  // 0xff gives 5, SQLITE_BUSY.
  switch (codigo & 0xff) {
    case SQLITE_NOTADB:
      return QStringLiteral("No es un archivo de base de datos SQLite.");
    case SQLITE_CORRUPT:
      return QStringLiteral("El archivo está dañado o incompleto (%1).").arg(detalle);
    case SQLITE_CANTOPEN:
      return QStringLiteral("No se pudo abrir el archivo para leerlo (%1).").arg(detalle);
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
      return QStringLiteral("Otro programa tiene ocupado el archivo. Ciérralo y vuelve a intentar.");
    default:
      return QStringLiteral("No se pudo leer el archivo (%1).").arg(detalle);
  }
}

// Una conexión de SQLite que se cierra sola; las de lectura no confían en el esquema del archivo.
class Abierta {
 public:
  Abierta(const QString& ruta, int banderas) {
    const int rc = sqlite3_open_v2(QFile::encodeName(ruta).constData(), &db_, banderas, nullptr);
    if (rc != SQLITE_OK) {
      // A failed open can still leave a handle, and a constructor that throws gets no destructor
      // call, so it is closed by hand here. The message and code are read first because they
      // belong to the connection. db_ is null when SQLite could not even allocate it.
      const QString msg = db_ ? QString::fromUtf8(sqlite3_errmsg(db_)) : QString::fromUtf8(sqlite3_errstr(rc));
      const int ext = db_ ? sqlite3_extended_errcode(db_) : rc;
      sqlite3_close(db_);
      db_ = nullptr;
      throw ErrorArchivoNoValido(en_espanol(ext, msg));
    }
    sqlite3_extended_result_codes(db_, 1);
    // With these two settings ordinary SQL cannot write straight into SQLite's internal tables,
    // and the file's own schema cannot call functions that are not marked innocuous.
    sqlite3_db_config(db_, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
    sqlite3_db_config(db_, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
    sqlite3_busy_timeout(db_, ESPERA_MAXIMA_MS);
  }
  ~Abierta() { sqlite3_close(db_); }
  Abierta(const Abierta&) = delete;
  Abierta& operator=(const Abierta&) = delete;

  sqlite3* crudo() const { return db_; }

  // Reads the last error kept by the connection, so call it before another operation on the same
  // handle replaces that error.
  [[noreturn]] void lanzar() const {
    throw ErrorArchivoNoValido(en_espanol(sqlite3_extended_errcode(db_), QString::fromUtf8(sqlite3_errmsg(db_))));
  }

  // Las filas de una consulta de columnas de texto, con sus valores enlazados.
  std::vector<QStringList> filas(const char* sql, const QStringList& valores = {}) const {
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v2(db_, sql, -1, &s, nullptr) != SQLITE_OK) lanzar();
    std::vector<QByteArray> enlazados;
    for (int i = 0; i < valores.size(); ++i) {
      enlazados.push_back(valores[i].toUtf8());
      sqlite3_bind_text(s, i + 1, enlazados.back().constData(), static_cast<int>(enlazados.back().size()),
                        SQLITE_TRANSIENT);
    }
    std::vector<QStringList> r;
    int rc;
    while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
      QStringList f;
      for (int c = 0; c < sqlite3_column_count(s); ++c) {
        const char* t = reinterpret_cast<const char*>(sqlite3_column_text(s, c));
        // A NULL column comes out as an empty string; callers cannot tell the two apart.
        f << QString::fromUtf8(t ? t : "");
      }
      r.push_back(std::move(f));
    }
    // Finalized before the check because lanzar does not return, and sqlite3_close refuses to
    // close a connection that still has a live statement.
    sqlite3_finalize(s);
    if (rc != SQLITE_DONE) lanzar();
    return r;
  }

 private:
  sqlite3* db_ = nullptr;
};

void revisar_integridad(const Abierta& a) {
  QStringList hallazgos;
  for (const QStringList& f : a.filas("PRAGMA quick_check")) hallazgos << f.value(0);
  // A healthy file gives exactly one row, "ok"; anything else counts as damage. With 8 findings
  // the message carries the first 5 and "…".
  if (hallazgos == QStringList{QStringLiteral("ok")}) return;
  if (hallazgos.size() > 5) hallazgos = hallazgos.mid(0, 5) << QStringLiteral("…");
  throw ErrorArchivoNoValido(
      QStringLiteral("La revisión del archivo encontró daños:\n%1").arg(hallazgos.join(QLatin1Char('\n'))));
}

// Un disparador o una vista correría con los datos del negocio al abrirlo (y podría borrarlos).
void rechazar_objetos_ajenos(const Abierta& a) {
  QStringList ajenos;
  for (const QStringList& f :
       a.filas("SELECT type, name, sql FROM sqlite_master WHERE type IN ('trigger', 'view') ORDER BY type, name")) {
    const bool disparador = f.value(0) == QLatin1String("trigger");
    // A trigger is recognized by its SQL text, not its name. Views have no such exception: a
    // single one rejects the file.
    if (disparador && esquema::es_disparador_propio(f.value(2))) continue;
    ajenos << QStringLiteral("%1 «%2»").arg(disparador ? QStringLiteral("disparador") : QStringLiteral("vista"),
                                            f.value(1));
  }
  if (ajenos.isEmpty()) return;
  if (ajenos.size() > 5) ajenos = ajenos.mid(0, 5) << QStringLiteral("…");
  throw ErrorArchivoNoValido(QStringLiteral("Trae objetos que el programa no crea (%1), que podrían borrar o cambiar "
                                            "datos por su cuenta.")
                                 .arg(ajenos.join(QStringLiteral(", "))));
}

void revisar_tablas(const Abierta& a) {
  const QString ajeno = QStringLiteral("Le faltan tablas o columnas de este sistema.");
  for (const ColumnasNecesarias& t : COLUMNAS_NECESARIAS()) {
    const QString tabla = QString::fromLatin1(t.tabla);
    // Una tabla virtual con el nombre no es la tabla del sistema.
    const auto existe = a.filas(
        "SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ? AND sql NOT LIKE 'CREATE VIRTUAL%'", {tabla});
    if (existe.empty()) throw ErrorArchivoAjeno(ajeno);
    QStringList columnas;
    for (const QStringList& f : a.filas("SELECT name FROM pragma_table_info(?)", {tabla})) columnas << f.value(0);
    for (const char* c : t.columnas)
      if (!columnas.contains(QString::fromLatin1(c))) throw ErrorArchivoAjeno(ajeno);
  }
}

// The empty suffix is the file itself. The journals go too, because SQLite would associate a
// leftover one with the next database created under that name. Files that do not exist are
// ignored.
void borrar_con_diarios(const QString& ruta) {
  for (const char* sufijo : {"", "-journal", "-wal", "-shm"}) QFile::remove(ruta + QString::fromLatin1(sufijo));
}

void copiar_en_linea(const QString& origen, const QString& destino) {
  Abierta fuente(origen, SQLITE_OPEN_READONLY);
  Abierta copia(destino, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
  // The destination goes first, and a failure to start is recorded in that connection, which is
  // why copia throws.
  sqlite3_backup* b = sqlite3_backup_init(copia.crudo(), "main", fuente.crudo(), "main");
  if (!b) copia.lanzar();
  const auto inicio = std::chrono::steady_clock::now();
  int rc;
  while (true) {
    // -1 asks for all the remaining pages in one step, so success is SQLITE_DONE. Busy and locked
    // are temporary and are tried again after a pause; other results end the loop.
    rc = sqlite3_backup_step(b, -1);
    if ((rc != SQLITE_BUSY && rc != SQLITE_LOCKED) ||
        std::chrono::steady_clock::now() - inicio >= std::chrono::milliseconds(ESPERA_MAXIMA_MS))
      break;
    std::this_thread::sleep_for(std::chrono::milliseconds(PAUSA_OCUPADA_MS));
  }
  // Releases the backup whatever the result and leaves a permanent error in the destination, where
  // copia.lanzar reads it. Busy and locked are not recorded there, so their sentence is built from
  // rc.
  sqlite3_backup_finish(b);
  if (rc != SQLITE_DONE) {
    if ((rc & 0xff) == SQLITE_BUSY || (rc & 0xff) == SQLITE_LOCKED)
      throw ErrorArchivoNoValido(en_espanol(rc, QString()));
    copia.lanzar();
  }
  // La copia trae el modo de diario del original; el programa usa el de siempre (el archivo puede
  // estar en una carpeta compartida).
  char* err = nullptr;
  if (sqlite3_exec(copia.crudo(), "PRAGMA journal_mode = DELETE", nullptr, nullptr, &err) != SQLITE_OK) {
    const QString msg = QString::fromUtf8(err ? err : "");
    sqlite3_free(err);
    throw ErrorArchivoNoValido(QStringLiteral("No se pudo preparar la copia (%1).").arg(msg));
  }
}

}  // namespace

void revisar(const QString& ruta) {
  if (!QFileInfo(ruta).isFile()) throw ErrorArchivoNoValido(QStringLiteral("No se encontró el archivo."));
  Abierta a(ruta, SQLITE_OPEN_READONLY);
  // Integrity goes first, so the later checks query the schema of a file that has already passed
  // it.
  revisar_integridad(a);
  rechazar_objetos_ajenos(a);
  revisar_tablas(a);
}

void copiar(const QString& origen, const QString& destino) {
  // Whatever was at destino is erased before the source is even looked at, so the two paths must
  // be different files.
  borrar_con_diarios(destino);
  try {
    if (!QFileInfo(origen).isFile()) throw ErrorArchivoNoValido(QStringLiteral("No se encontró el archivo."));
    copiar_en_linea(origen, destino);
    // Lo que se va a poner en lugar de la base es la copia: se revisa ella, no solo el original.
    revisar(destino);
  } catch (...) {
    // Unwinding has already closed the connections by now, so no handle of ours holds the partial
    // copy while it is deleted.
    borrar_con_diarios(destino);
    throw;
  }
}

void reemplazar(const QString& copia, const QString& base) {
  // Un diario que sigue ahí se aplicaría al archivo nuevo al abrirlo y lo echaría a perder.
  for (const char* sufijo : {"-journal", "-wal"}) {
    const QString diario = base + QString::fromLatin1(sufijo);
    if (QFileInfo::exists(diario))
      throw ErrorValidacion(QStringLiteral("La base de datos todavía tiene su diario «%1»: otra conexión la está "
                                           "usando.")
                                .arg(QDir::toNativeSeparators(diario)));
  }
  std::error_code ec;
  // Replaces an existing base. On POSIX systems both paths must be on the same file system, or the
  // rename fails and the base stays in place.
  fs::rename(ruta_fs(copia), ruta_fs(base), ec);
  if (ec)
    throw ErrorValidacion(QStringLiteral("No se pudo poner el archivo nuevo en lugar de «%1»: %2")
                              .arg(QDir::toNativeSeparators(base), QString::fromLocal8Bit(ec.message().c_str())));
}

}  // namespace bruvela::importacion
