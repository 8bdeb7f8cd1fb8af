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

#include "nucleo/database.h"
#include "nucleo/esquema.h"
#include "plataforma/archivo_privado.h"

namespace bruvela::importacion {

namespace {

namespace fs = std::filesystem;

constexpr int ESPERA_MAXIMA_MS = 5000;
constexpr int PAUSA_OCUPADA_MS = 250;
// Renglones de cada lista del informe que caben en una pregunta.
constexpr int RENGLONES_MAXIMOS = 6;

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
    if (banderas & SQLITE_OPEN_CREATE) plataforma::crear_archivo_privado(ruta);
    const int rc = sqlite3_open_v2(QFile::encodeName(ruta).constData(), &db_, banderas, nullptr);
    if (rc != SQLITE_OK) {
      const QString msg = db_ ? QString::fromUtf8(sqlite3_errmsg(db_)) : QString::fromUtf8(sqlite3_errstr(rc));
      const int ext = db_ ? sqlite3_extended_errcode(db_) : rc;
      sqlite3_close(db_);
      db_ = nullptr;
      throw ErrorArchivoNoValido(en_espanol(ext, msg));
    }
    sqlite3_extended_result_codes(db_, 1);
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

void exigir_archivo(const QString& ruta) {
  if (const QString que = plataforma::que_es_si_no_es_archivo(ruta); !que.isEmpty()) throw ErrorArchivoNoValido(que);
  if (!QFileInfo(ruta).isFile()) throw ErrorArchivoNoValido(QStringLiteral("No se encontró el archivo."));
}

QString comillas(const QString& nombre) { return QLatin1Char('"') + nombre + QLatin1Char('"'); }

void recortar(QStringList& l) {
  if (l.size() <= RENGLONES_MAXIMOS) return;
  const qsizetype resto = l.size() - RENGLONES_MAXIMOS;
  l = l.mid(0, RENGLONES_MAXIMOS);
  l << QStringLiteral("… y %1 más").arg(resto);
}

// Los datos de `fuente` (ya revisada) pasan al archivo `destino`, hecho por el programa. Las tablas
// y columnas son las del programa (las de `destino`); del archivo solo se pregunta si las tiene.
Informe pasar_datos(const QString& fuente, const QString& destino) {
  Informe informe;
  Abierta d(destino, SQLITE_OPEN_READWRITE);
  // Las referencias se revisan todas juntas al final, para decirlas en vez de tropezar con la primera.
  d.filas("PRAGMA foreign_keys = OFF");
  d.filas("ATTACH DATABASE ? AS fuente", {fuente});
  d.filas("BEGIN IMMEDIATE");
  try {
    for (const char* t : esquema::tablas()) {
      const QString tabla = QString::fromLatin1(t);
      const auto def = d.filas("SELECT sql FROM fuente.sqlite_master WHERE type = 'table' AND name = ?", {tabla});
      if (def.empty()) continue;  // un archivo viejo sin esa tabla: queda vacía
      if (def.front().value(0).trimmed().startsWith(QLatin1String("CREATE VIRTUAL"), Qt::CaseInsensitive))
        throw ErrorArchivoNoValido(QStringLiteral("La tabla «%1» del archivo no es una tabla común.").arg(tabla));
      QStringList del_archivo;
      for (const QStringList& f : d.filas("SELECT name FROM pragma_table_info(?, 'fuente')", {tabla}))
        del_archivo << f.value(0);
      QStringList columnas;
      for (const QStringList& f : d.filas("SELECT name FROM pragma_table_info(?, 'main')", {tabla}))
        if (del_archivo.contains(f.value(0))) columnas << comillas(f.value(0));
      for (const QString& c : del_archivo)
        if (!columnas.contains(comillas(c)))
          informe.columnas_ajenas << QStringLiteral("· %1: «%2» no se trae.").arg(tabla, c.left(60));
      if (columnas.isEmpty()) continue;
      // Los nombres son los del esquema del programa, entre comillas; ninguno sale del archivo.
      const QString lista = columnas.join(QStringLiteral(", "));
      const QByteArray sql =
          QStringLiteral("INSERT INTO main.%1 (%2) SELECT %2 FROM fuente.%1").arg(comillas(tabla), lista).toUtf8();
      if (sqlite3_exec(d.crudo(), sql.constData(), nullptr, nullptr, nullptr) != SQLITE_OK)
        throw ErrorArchivoNoValido(QStringLiteral("Los datos de «%1» no caben en la forma que usa el sistema (%2).")
                                       .arg(tabla, QString::fromUtf8(sqlite3_errmsg(d.crudo()))));
    }
    // El contador de ids de cada tabla queda en el id más alto que llegó (lo pone SQLite al insertar):
    // el del archivo no se trae, porque uno hostil en el tope impediría cualquier venta nueva.
    d.filas("COMMIT");
  } catch (...) {
    sqlite3_exec(d.crudo(), "ROLLBACK", nullptr, nullptr, nullptr);
    throw;
  }
  d.filas("DETACH DATABASE fuente");

  // Ya sin el archivo adjunto, lo que se revisa es solo la copia. Un archivo con muchísimas rotas no
  // llena la memoria de renglones que nadie va a leer: se cuentan y se dicen las primeras.
  const long long total = d.filas("SELECT COUNT(*) FROM pragma_foreign_key_check").front().value(0).toLongLong();
  const QByteArray primeras = "SELECT \"table\", \"rowid\", parent, fkid FROM pragma_foreign_key_check LIMIT " +
                              QByteArray::number(RENGLONES_MAXIMOS);
  for (const QStringList& f : d.filas(primeras.constData())) {
    const QString tabla = f.value(0), fila = f.value(1), padre = f.value(2);
    QString columna;
    const auto fk = d.filas("SELECT \"from\" FROM pragma_foreign_key_list(?, 'main') WHERE id = CAST(? AS INTEGER)",
                            {tabla, f.value(3)});
    if (!fk.empty()) columna = fk.front().value(0);
    informe.referencias_rotas << QStringLiteral("· %1, id %2: su «%3» no está en %4.").arg(tabla, fila, columna, padre);
  }
  if (total > RENGLONES_MAXIMOS)
    informe.referencias_rotas << QStringLiteral("… y %1 más").arg(total - RENGLONES_MAXIMOS);
  recortar(informe.columnas_ajenas);
  return informe;
}

}  // namespace

QString Informe::texto() const {
  QStringList partes;
  if (!referencias_rotas.isEmpty())
    partes << QStringLiteral("Registros que apuntan a otros que no están en el archivo:\n%1")
                  .arg(referencias_rotas.join(QLatin1Char('\n')));
  if (!columnas_ajenas.isEmpty())
    partes << QStringLiteral("Columnas que el sistema no usa (sus datos se quedan fuera):\n%1")
                  .arg(columnas_ajenas.join(QLatin1Char('\n')));
  return partes.join(QStringLiteral("\n\n"));
}

void revisar(const QString& ruta) {
  exigir_archivo(ruta);
  Abierta a(ruta, SQLITE_OPEN_READONLY);
  revisar_integridad(a);
  rechazar_objetos_ajenos(a);
  revisar_tablas(a);
}

Informe copiar(const QString& origen, const QString& destino) {
  const QString fuente = destino + QStringLiteral(".fuente");
  borrar_con_diarios(destino);
  borrar_con_diarios(fuente);
  try {
    exigir_archivo(origen);
    copiar_en_linea(origen, fuente);
    // Se leen los datos de la copia, no del original: se revisa ella.
    revisar(fuente);
    {
      // El archivo nuevo nace como cualquier base del programa y se vacía de lo que el programa pone
      // al estrenar (el servicio base, sus ajustes): todo eso llega con los datos del archivo.
      Database nueva(destino);
      nueva.close();
    }
    {
      Abierta d(destino, SQLITE_OPEN_READWRITE);
      d.filas("BEGIN IMMEDIATE");
      for (const char* t : esquema::tablas())
        d.filas(QByteArray("DELETE FROM main.\"").append(t).append('"').constData());
      d.filas("DELETE FROM sqlite_sequence");
      d.filas("COMMIT");
    }
    Informe informe = pasar_datos(fuente, destino);
    // La copia terminada es la que se pondrá en lugar de la base: se revisa también.
    revisar(destino);
    borrar_con_diarios(fuente);
    return informe;
  } catch (...) {
    borrar_con_diarios(destino);
    borrar_con_diarios(fuente);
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
