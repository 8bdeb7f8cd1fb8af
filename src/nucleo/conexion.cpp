/*
 * Runs a SQLite connection and turns its rows into Qt values. Queries go through preparar, which
 * lends a statement from a cache keyed by SQL text to a Sentencia; that object binds, steps and
 * reads, and its destructor hands the statement back. Each connection also gets text functions and
 * an FTS5 tokenizer that match on the folded form of a text. Escritura and LecturaConsistente wrap
 * transactions: nested scopes join the one already open, and counters in Conexion make a rollback
 * in one scope stop the others from confirming. SQLite failures surface mostly as ErrorBaseDatos.
 */
#include "nucleo/conexion.h"

#include <sqlite3.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <stdexcept>

#include "nucleo/errores.h"
#include "nucleo/utilidades.h"
#include "plataforma/archivo_privado.h"

namespace bruvela {

namespace {

Valor leer_columna(sqlite3_stmt* s, int i) {
  switch (sqlite3_column_type(s, i)) {
    case SQLITE_INTEGER:
      return Valor(static_cast<long long>(sqlite3_column_int64(s, i)));
    case SQLITE_FLOAT:
      return Valor(sqlite3_column_double(s, i));
    case SQLITE_TEXT:
    case SQLITE_BLOB: {
      // The text must be requested before its length: that call may convert the value, and only
      // afterwards does the byte count describe the converted text. Blobs take the same path and
      // are read as UTF-8.
      const char* t = reinterpret_cast<const char*>(sqlite3_column_text(s, i));
      int n = sqlite3_column_bytes(s, i);
      return Valor(QString::fromUtf8(t ? t : "", n));
    }
    default:
      return Valor();
  }
}

}  // namespace

// ---- Sentencia ----

Sentencia::Sentencia(Conexion& c, sqlite3_stmt* s, EntradaCache* entrada)
    : conexion_(&c), stmt_(s), entrada_(entrada), nombres_(entrada ? entrada->nombres : nullptr) {}

// Nulling the source's statement makes its destructor return at once, so the statement is neither
// handed back nor finalized twice.
Sentencia::Sentencia(Sentencia&& o) noexcept
    : conexion_(o.conexion_),
      stmt_(o.stmt_),
      entrada_(o.entrada_),
      nombres_(std::move(o.nombres_)),
      enlace_grande_(o.enlace_grande_),
      recientes_(std::move(o.recientes_)) {
  o.stmt_ = nullptr;
  o.entrada_ = nullptr;
}

// A borrowed statement returns to the cache ready for reuse. The Conexion object must outlive the
// Sentencia, even if already closed, because it is asked here whether the cache entry still
// exists.
Sentencia::~Sentencia() {
  if (!stmt_) return;
  if (entrada_ && conexion_->abierta()) {
    // Quien la vuelva a usar enlaza todos sus valores (enlazar_todos exige la cuenta completa).
    sqlite3_reset(stmt_);
    // A reset keeps the bound values, so a large text would stay in memory for as long as the
    // statement sits in the cache. Small ones are left for the next binding to replace.
    if (enlace_grande_) sqlite3_clear_bindings(stmt_);
    // Keeping the column names in the entry spares the next borrower from building them again in
    // fila().
    if (!entrada_->nombres) entrada_->nombres = nombres_;
    entrada_->en_uso = false;
  } else {
    // Suelta, o la conexión ya se cerró (y con ella su caché).
    sqlite3_finalize(stmt_);
  }
}

// Positions start at 1, as in SQLite. The type held by the variant picks the bind call.
Sentencia& Sentencia::enlazar(int i, const Valor& v) {
  int rc = SQLITE_OK;
  std::visit(
      [&](const auto& x) {
        using T = std::decay_t<decltype(x)>;
        if constexpr (std::is_same_v<T, std::monostate>)
          rc = sqlite3_bind_null(stmt_, i);
        else if constexpr (std::is_same_v<T, std::int64_t>)
          rc = sqlite3_bind_int64(stmt_, i, x);
        else if constexpr (std::is_same_v<T, double>)
          rc = sqlite3_bind_double(stmt_, i, x);
        else {
          // Un texto corto y ASCII (casi todos: fechas, métodos, nombres) se copia sin QByteArray.
          constexpr qsizetype CORTO = 128;
          const qsizetype n = x.size();
          if (n <= CORTO) {
            char corto[CORTO];
            const QChar* d = x.constData();
            qsizetype k = 0;
            // Below 0x80 one UTF-16 unit is exactly one UTF-8 byte, so n also serves as the byte
            // count. "Efectivo" copies all 8 and binds directly; "Jabón" stops at k = 3 and goes
            // through toUtf8, which yields 6 bytes.
            while (k < n && d[k].unicode() < 0x80) {
              corto[k] = static_cast<char>(d[k].unicode());
              ++k;
            }
            if (k == n) {
              // SQLITE_TRANSIENT makes SQLite take its own copy; the local buffer is gone before
              // the statement runs.
              rc = sqlite3_bind_text64(stmt_, i, corto, static_cast<sqlite3_uint64>(n), SQLITE_TRANSIENT, SQLITE_UTF8);
              return;
            }
          }
          if (n > 4096) enlace_grande_ = true;
          QByteArray u = x.toUtf8();
          rc = sqlite3_bind_text64(stmt_, i, u.constData(), static_cast<sqlite3_uint64>(u.size()), SQLITE_TRANSIENT,
                                   SQLITE_UTF8);
        }
      },
      v.variante());
  if (rc != SQLITE_OK) conexion_->lanzar(rc);
  return *this;
}

Sentencia& Sentencia::enlazar_todos(const std::vector<Valor>& valores) {
  // A cached statement may still hold values from its previous use, so a short list would silently
  // run with old data in the remaining positions.
  if (static_cast<int>(valores.size()) != sqlite3_bind_parameter_count(stmt_))
    throw std::logic_error("número de parámetros distinto del de la sentencia: " + std::string(sqlite3_sql(stmt_)));
  for (std::size_t i = 0; i < valores.size(); ++i) enlazar(static_cast<int>(i) + 1, valores[i]);
  return *this;
}

bool Sentencia::paso() {
  int rc = sqlite3_step(stmt_);
  if (rc == SQLITE_ROW) return true;
  if (rc == SQLITE_DONE) return false;
  // Code and message are copied before the reset because later calls on the connection can replace
  // them. The reset ends the failed run so it does not stay active.
  int ext = sqlite3_extended_errcode(conexion_->crudo());
  QString msg = QString::fromUtf8(sqlite3_errmsg(conexion_->crudo()));
  sqlite3_reset(stmt_);
  throw ErrorBaseDatos(ext ? ext : rc, msg);
}

Valor Sentencia::columna(int i) const { return leer_columna(stmt_, i); }

bool Sentencia::es_nulo(int i) const { return sqlite3_column_type(stmt_, i) == SQLITE_NULL; }

std::int64_t Sentencia::entero(int i) const { return sqlite3_column_int64(stmt_, i); }

double Sentencia::real(int i) const { return sqlite3_column_double(stmt_, i); }

// The view points into SQLite's memory and lasts only until the next step, reset or conversion of
// that column. NULL and an empty text both give an empty view; es_nulo tells them apart.
std::string_view Sentencia::texto_utf8(int i) const {
  const char* t = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, i));
  if (!t) return {};
  return {t, static_cast<std::size_t>(sqlite3_column_bytes(stmt_, i))};
}

// The cell borrows the current row's value without copying it. Reading it does not take the
// connection mutex, so the caller must hold a CandadoConexion, as fila() does, and finish before
// the next paso().
Sentencia::Celda Sentencia::celda(int i) const { return Celda(sqlite3_column_value(stmt_, i)); }

bool Sentencia::Celda::es_nulo() const { return sqlite3_value_type(v_) == SQLITE_NULL; }

std::int64_t Sentencia::Celda::entero() const { return sqlite3_value_int64(v_); }

double Sentencia::Celda::real() const { return sqlite3_value_double(v_); }

std::string_view Sentencia::Celda::texto_utf8() const {
  const char* t = reinterpret_cast<const char*>(sqlite3_value_text(v_));
  if (!t) return {};
  return {t, static_cast<std::size_t>(sqlite3_value_bytes(v_))};
}

// Each column remembers its last two distinct texts so that repeated values share one QString. For
// "A", "B", "A", the second row moves "A" to the second slot, and the third finds it there and
// swaps it back without decoding again.
Fila Sentencia::fila() const {
  int n = sqlite3_column_count(stmt_);
  if (!nombres_) {
    auto v = std::make_shared<std::vector<QString>>();
    v->reserve(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) v->push_back(QString::fromUtf8(sqlite3_column_name(stmt_, i)));
    // The names are built once and then shared by every Fila this statement produces.
    const_cast<Sentencia*>(this)->nombres_ = std::move(v);
  }
  // Con el candado tomado una vez por fila, cada columna se lee de su valor sin volver a tomarlo
  // (la conexión es de un solo hilo y nadie más la toca mientras tanto).
  const CandadoConexion candado(*conexion_);
  std::vector<Valor> valores;
  valores.reserve(static_cast<std::size_t>(n));
  if (recientes_.size() != static_cast<std::size_t>(n)) recientes_.assign(static_cast<std::size_t>(n), {});
  for (int i = 0; i < n; ++i) {
    sqlite3_value* v = sqlite3_column_value(stmt_, i);
    const int tipo = sqlite3_value_type(v);
    if (tipo == SQLITE_INTEGER) {
      valores.emplace_back(static_cast<long long>(sqlite3_value_int64(v)));
      continue;
    }
    if (tipo == SQLITE_FLOAT) {
      valores.emplace_back(sqlite3_value_double(v));
      continue;
    }
    if (tipo == SQLITE_NULL) {
      valores.emplace_back();
      continue;
    }
    if (tipo != SQLITE_TEXT) {
      // Blobs end up here. leer_columna takes the connection mutex again, which works because that
      // mutex is recursive.
      valores.push_back(leer_columna(stmt_, i));
      continue;
    }
    const char* t = reinterpret_cast<const char*>(sqlite3_value_text(v));
    const std::string_view bytes(t ? t : "", static_cast<std::size_t>(sqlite3_value_bytes(v)));
    auto& r = recientes_[static_cast<std::size_t>(i)];
    // An unused slot has a null text. Without that test an empty cell would match the slot's empty
    // bytes and come out as a null QString.
    if (!r[0].texto.isNull() && r[0].utf8 == bytes) {
      valores.emplace_back(r[0].texto);
    } else if (!r[1].texto.isNull() && r[1].utf8 == bytes) {
      std::swap(r[0], r[1]);
      valores.emplace_back(r[0].texto);
    } else {
      // The older text moves to the first slot and is overwritten there, leaving the most recent
      // one in the second.
      std::swap(r[0], r[1]);
      r[0].utf8.assign(bytes);
      r[0].texto = QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
      valores.emplace_back(r[0].texto);
    }
  }
  return Fila(nombres_, std::move(valores));
}

// Ends a run that may still have rows left and drops the bound values. Anything read from the row
// must already have been copied.
void Sentencia::reiniciar() {
  sqlite3_reset(stmt_);
  sqlite3_clear_bindings(stmt_);
}

// Rows are stepped through and discarded. The count belongs to the connection's latest INSERT,
// UPDATE or DELETE, so it means nothing after a statement of another kind.
int Sentencia::ejecutar() {
  while (paso()) {
  }
  return sqlite3_changes(conexion_->crudo());
}

// Escapes the LIKE wildcards so they match literally: "50%" becomes "%50\%%". The query must
// declare ESCAPE '\', since LIKE has no escape character by default. An empty text gives "%%",
// which matches any text.
QString patron_like(const QString& texto) {
  QString p;
  p.reserve(texto.size() + 2);
  p += QLatin1Char('%');
  for (QChar c : texto) {
    if (c == QLatin1Char('%') || c == QLatin1Char('_') || c == QLatin1Char('\\')) p += QLatin1Char('\\');
    p += c;
  }
  p += QLatin1Char('%');
  return p;
}

// ---- Búsqueda sin acentos ----

namespace {

// plegar(texto): la forma de búsqueda de un texto; lo que no es texto pasa igual.
void sql_plegar(sqlite3_context* ctx, int, sqlite3_value** args) {
  if (sqlite3_value_type(args[0]) != SQLITE_TEXT) {
    sqlite3_result_value(ctx, args[0]);
    return;
  }
  const auto* t = reinterpret_cast<const char*>(sqlite3_value_text(args[0]));
  const QByteArray r = plegar_busqueda(QString::fromUtf8(t, sqlite3_value_bytes(args[0]))).toUtf8();
  sqlite3_result_text(ctx, r.constData(), static_cast<int>(r.size()), SQLITE_TRANSIENT);
}

// minusculas(texto): el texto en minúsculas también fuera del ASCII (lower() de SQLite no toca la Ñ ni
// la É), para ordenar por nombre sin que cuenten las mayúsculas.
void sql_minusculas(sqlite3_context* ctx, int, sqlite3_value** args) {
  if (sqlite3_value_type(args[0]) != SQLITE_TEXT) {
    sqlite3_result_value(ctx, args[0]);
    return;
  }
  const auto* t = reinterpret_cast<const char*>(sqlite3_value_text(args[0]));
  const QByteArray r = QString::fromUtf8(t, sqlite3_value_bytes(args[0])).toLower().toUtf8();
  sqlite3_result_text(ctx, r.constData(), static_cast<int>(r.size()), SQLITE_TRANSIENT);
}

// El tokenizador "plegado": pliega el texto y lo pasa al de trigramas, que da los pedazos; las
// posiciones vuelven a ser las del texto original.
struct Plegado {
  fts5_tokenizer interno{};
  Fts5Tokenizer* instancia = nullptr;
};

// Carries FTS5's own context and callback through the trigram tokenizer, along with the table of
// original positions. It lives on the stack of plegado_partir and is valid only during that call.
struct LlamadaPlegada {
  void* ctx;
  int (*token)(void*, int, const char*, int, int, int);
  const std::vector<int>* origen;
};

// The unique_ptr frees the object on every early return; it is released only once the inner
// tokenizer exists, and from then on plegado_borrar owns the cleanup.
int plegado_crear(void* api_ptr, const char** args, int n, Fts5Tokenizer** salida) {
  auto* api = static_cast<fts5_api*>(api_ptr);
  void* datos = nullptr;
  auto p = std::make_unique<Plegado>();
  int rc = api->xFindTokenizer(api, "trigram", &datos, &p->interno);
  if (rc != SQLITE_OK) return rc;
  rc = p->interno.xCreate(datos, args, n, &p->instancia);
  if (rc != SQLITE_OK) return rc;
  *salida = reinterpret_cast<Fts5Tokenizer*>(p.release());
  return SQLITE_OK;
}

void plegado_borrar(Fts5Tokenizer* t) {
  auto* p = reinterpret_cast<Plegado*>(t);
  if (p->instancia) p->interno.xDelete(p->instancia);
  delete p;
}

int plegado_pedazo(void* ctx, int banderas, const char* token, int n, int inicio, int fin) {
  auto* l = static_cast<LlamadaPlegada*>(ctx);
  const auto& o = *l->origen;
  // The table always has at least its closing entry, so the clamp has a valid range even for an
  // empty text.
  const auto en = [&](int i) { return o[static_cast<std::size_t>(std::clamp(i, 0, static_cast<int>(o.size()) - 1))]; };
  return l->token(l->ctx, banderas, token, n, en(inicio), en(fin));
}

int plegado_partir(Fts5Tokenizer* t, void* ctx, int banderas, const char* texto, int n,
                   int (*token)(void*, int, const char*, int, int, int)) {
  auto* p = reinterpret_cast<Plegado*>(t);
  // An exception must not unwind through FTS5's C code, so running out of memory is reported as a
  // result code.
  try {
    // Carácter por carácter, para saber de qué byte del original salió cada byte plegado.
    QByteArray plegado;
    std::vector<int> origen;
    plegado.reserve(n);
    origen.reserve(static_cast<std::size_t>(n) + 1);
    const QString s = QString::fromUtf8(texto, n);
    int byte = 0;
    for (qsizetype i = 0; i < s.size(); ++i) {
      // A surrogate pair is folded as one character, since half a pair has no UTF-8 form. An emoji
      // of two units advances the original position by its 4 bytes.
      const qsizetype largo = s[i].isHighSurrogate() && i + 1 < s.size() ? 2 : 1;
      const QString c = s.mid(i, largo);
      i += largo - 1;
      const QByteArray pieza = plegar_busqueda(c).toUtf8();
      plegado += pieza;
      // Every folded byte records where its source character began. If the ó of "Jabón" folds to a
      // plain o, the table is 0, 1, 2, 3, 5 plus the closing 6; the trigram "bon", folded bytes 2
      // to 5, then maps to original bytes 2 to 6, which is "bón".
      origen.insert(origen.end(), static_cast<std::size_t>(pieza.size()), byte);
      byte += static_cast<int>(c.toUtf8().size());
    }
    // An end offset points one past the last byte, so the table needs this extra entry.
    origen.push_back(byte);
    LlamadaPlegada l{ctx, token, &origen};
    return p->interno.xTokenize(p->instancia, &l, banderas, plegado.constData(), static_cast<int>(plegado.size()),
                                plegado_pedazo);
  } catch (const std::bad_alloc&) {
    return SQLITE_NOMEM;
  }
}

void registrar_plegado(sqlite3* db) {
  // Functions belong to a connection and must be registered on each one. SQLITE_DETERMINISTIC
  // allows them in indexes, and SQLITE_INNOCUOUS lets the schema use them although it is not
  // trusted.
  sqlite3_create_function_v2(db, "plegar", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS, nullptr,
                             sql_plegar, nullptr, nullptr, nullptr);
  sqlite3_create_function_v2(db, "minusculas", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS, nullptr,
                             sql_minusculas, nullptr, nullptr, nullptr);
  // Sin FTS5 no hay tokenizador: la búsqueda sigue por recorrido.
  fts5_api* api = nullptr;
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v2(db, "SELECT fts5(?1)", -1, &st, nullptr) != SQLITE_OK) return;
  // FTS5 writes the address of its API into this variable when the statement runs. The type name
  // must match exactly, or the pointer stays null.
  sqlite3_bind_pointer(st, 1, &api, "fts5_api_ptr", nullptr);
  sqlite3_step(st);
  sqlite3_finalize(st);
  if (!api || api->iVersion < 2) return;
  fts5_tokenizer t{plegado_crear, plegado_borrar, plegado_partir};
  // The API pointer passed as user data is what plegado_crear receives first and uses to find the
  // trigram tokenizer.
  api->xCreateTokenizer(api, "plegado", api, &t, nullptr);
}

}  // namespace

// ---- Conexion ----

Conexion::Conexion(const QString& ruta) : ruta_(ruta) {
  // Goes before the open because SQLITE_OPEN_CREATE would otherwise let SQLite create a missing
  // file itself, with its default permissions.
  plataforma::crear_archivo_privado(ruta);
  QByteArray r = ruta.toUtf8();
  int rc =
      sqlite3_open_v2(r.constData(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX, nullptr);
  if (rc != SQLITE_OK) {
    // A failed open usually still returns a handle, which holds the message and must be closed. It
    // is null only when memory for it ran out.
    QString msg = db_ ? QString::fromUtf8(sqlite3_errmsg(db_)) : QStringLiteral("sin memoria");
    int ext = db_ ? sqlite3_extended_errcode(db_) : rc;
    sqlite3_close_v2(db_);
    db_ = nullptr;
    throw ErrorBaseDatos(ext, msg);
  }
  sqlite3_extended_result_codes(db_, 1);
  // Lo que venga escrito en el archivo (disparadores, vistas, funciones en el esquema) no corre con
  // los permisos del programa, y el esquema no se puede reescribir por fuera de CREATE/ALTER.
  sqlite3_db_config(db_, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
  sqlite3_db_config(db_, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
  registrar_plegado(db_);
  try {
    // These settings belong to the connection and are not stored in the file, so each opening
    // repeats them. A locked database is retried for up to 5000 ms.
    ejecutar_guion("PRAGMA foreign_keys = ON; PRAGMA busy_timeout = 5000; PRAGMA trusted_schema = OFF;");
  } catch (...) {
    // The destructor does not run when a constructor throws, so the handle is closed by hand.
    cerrar();
    throw;
  }
}

Conexion::~Conexion() { cerrar(); }

void Conexion::cerrar() {
  if (!db_) return;
  // Las que están en uso las finaliza su Sentencia al destruirse.
  for (auto& [sql, e] : cache_)
    if (!e.en_uso) sqlite3_finalize(e.stmt);
  cache_.clear();
  // With statements still in use, the v2 close defers the real release until the last one is
  // finalized. Calling cerrar again does nothing.
  sqlite3_close_v2(db_);
  db_ = nullptr;
}

void Conexion::lanzar(int codigo) const {
  if (!db_) throw ErrorBaseCerrada();
  int ext = sqlite3_extended_errcode(db_);
  throw ErrorBaseDatos(ext ? ext : codigo, QString::fromUtf8(sqlite3_errmsg(db_)));
}

// After a rollback inside an open Escritura, SQLite is back in autocommit and every further
// statement would be committed on its own. This stops them until the last scope ends.
void Conexion::revisar_alcance() const {
  if (revertida_en_alcance_)
    throw ErrorBaseDatos(SQLITE_ABORT, QStringLiteral("La transacción ya había sido revertida."));
}

void Conexion::ejecutar_guion(const char* sql) {
  if (!db_) lanzar(SQLITE_MISUSE);
  revisar_alcance();
  char* err = nullptr;
  int rc = sqlite3_exec(db_, sql, nullptr, nullptr, &err);
  if (rc != SQLITE_OK) {
    QString msg = QString::fromUtf8(err ? err : sqlite3_errstr(rc));
    sqlite3_free(err);
    throw ErrorBaseDatos(sqlite3_extended_errcode(db_), msg);
  }
}

// A free cached statement is reused. If the same SQL is already running, as in a nested query, a
// separate one is prepared and finalized after use. Sentencia keeps a pointer to its entry, so
// entries must not move while the cache grows.
Sentencia Conexion::preparar(std::string_view sql) {
  if (!db_) lanzar(SQLITE_MISUSE);
  revisar_alcance();
  auto it = cache_.find(sql);
  if (it != cache_.end() && !it->second.en_uso) {
    it->second.en_uso = true;
    return Sentencia(*this, it->second.stmt, &it->second);
  }
  sqlite3_stmt* s = nullptr;
  // Nothing is evicted: after 512 distinct texts, new ones are prepared each time. Keep variable
  // data in parameters, not in the SQL.
  bool guardar = it == cache_.end() && cache_.size() < 512;
  int rc = sqlite3_prepare_v3(db_, sql.data(), static_cast<int>(sql.size()), guardar ? SQLITE_PREPARE_PERSISTENT : 0,
                              &s, nullptr);
  if (rc != SQLITE_OK) lanzar(rc);
  // SQLite reports success with no statement when the text is blank or only a comment.
  if (!s) throw std::logic_error("sentencia vacía");
  if (!guardar) return Sentencia(*this, s, nullptr);
  EntradaCache& e = cache_.emplace(std::string(sql), EntradaCache{}).first->second;
  e.stmt = s;
  e.en_uso = true;
  return Sentencia(*this, s, &e);
}

std::vector<Fila> Conexion::consultar(std::string_view sql, const std::vector<Valor>& params) {
  Sentencia s = preparar(sql);
  s.enlazar_todos(params);
  std::vector<Fila> filas;
  while (s.paso()) filas.push_back(s.fila());
  return filas;
}

// Further rows are ignored; the row is copied into the Fila before the reset.
std::optional<Fila> Conexion::consultar_uno(std::string_view sql, const std::vector<Valor>& params) {
  Sentencia s = preparar(sql);
  s.enlazar_todos(params);
  if (!s.paso()) return std::nullopt;
  Fila f = s.fila();
  s.reiniciar();
  return f;
}

// No row and a NULL in the first column both give an empty Valor.
Valor Conexion::escalar(std::string_view sql, const std::vector<Valor>& params) {
  Sentencia s = preparar(sql);
  s.enlazar_todos(params);
  if (!s.paso()) return Valor();
  Valor v = s.columna(0);
  s.reiniciar();
  return v;
}

int Conexion::ejecutar(std::string_view sql, const std::vector<Valor>& params) {
  Sentencia s = preparar(sql);
  s.enlazar_todos(params);
  return s.ejecutar();
}

std::int64_t Conexion::ultimo_id() const { return db_ ? sqlite3_last_insert_rowid(db_) : 0; }

// Asks SQLite instead of keeping a flag, because some errors make it roll back by itself.
bool Conexion::en_transaccion() const { return db_ && sqlite3_get_autocommit(db_) == 0; }

// Compares the connection's running total of changed rows with the one noted at the start: 120
// then and 123 now means three row changes. Schema changes alone do not count.
bool Conexion::escribio_en_transaccion() const {
  return en_transaccion() && sqlite3_total_changes64(db_) != cambios_al_comenzar_;
}

void Conexion::anotar_comienzo() { cambios_al_comenzar_ = sqlite3_total_changes64(db_); }

// IMMEDIATE takes the write lock now, so waiting for another writer happens here and not halfway
// through the work.
void Conexion::comenzar() {
  ejecutar_guion("BEGIN IMMEDIATE");
  anotar_comienzo();
}

void Conexion::commit() {
  if (!en_transaccion()) return;
  ejecutar_guion("COMMIT");
}

void Conexion::rollback() {
  if (!en_transaccion()) return;
  ++reversiones_;
  // With scopes still open, the flag blocks their remaining statements.
  if (escrituras_abiertas_ > 0) revertida_en_alcance_ = true;
  char* err = nullptr;
  // Run directly because ejecutar_guion would throw on the flag just set, and destructors call
  // this method.
  sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, &err);
  sqlite3_free(err);
}

// ---- CandadoConexion ----

CandadoConexion::CandadoConexion(const Conexion& c) : m_(c.crudo() ? sqlite3_db_mutex(c.crudo()) : nullptr) {
  sqlite3_mutex_enter(m_);  // sin efecto con nullptr
}

CandadoConexion::~CandadoConexion() { sqlite3_mutex_leave(m_); }

// ---- Escritura ----

Escritura::Escritura(Conexion& c) : c_(c), propia_(!c.en_transaccion()), reversiones_al_inicio_(c.reversiones_) {
  // Dentro de una escritura cuya transacción ya se revirtió no se abre otra por separado:
  // lo que siga no debe confirmarse por su cuenta.
  if (propia_ && c_.escrituras_abiertas_ > 0)
    throw ErrorBaseDatos(SQLITE_ABORT, QStringLiteral("La transacción ya había sido revertida."));
  if (propia_) c_.comenzar();
  // Counted only after the transaction has begun: if comenzar throws, the destructor will not run
  // to undo the increment.
  ++c_.escrituras_abiertas_;
}

// Leaving without confirmar undoes the whole transaction, even from a nested scope. The count
// drops first, so the flag is set only if outer scopes remain; the last one out clears it.
Escritura::~Escritura() {
  if (terminada_) return;
  --c_.escrituras_abiertas_;
  c_.rollback();
  if (c_.escrituras_abiertas_ == 0) c_.revertida_en_alcance_ = false;
}

void Escritura::terminar() {
  if (terminada_) return;
  terminada_ = true;
  if (--c_.escrituras_abiertas_ == 0) c_.revertida_en_alcance_ = false;
}

void Escritura::confirmar() {
  if (terminada_) return;
  // Detects a rollback by any scope since this one opened. If the counter was 4 and an abandoned
  // inner scope raised it to 5, the outer one throws instead of reporting success for lost
  // changes.
  if (c_.reversiones_ != reversiones_al_inicio_) {
    terminar();
    throw ErrorBaseDatos(SQLITE_ABORT, QStringLiteral("La transacción ya había sido revertida."));
  }
  // A nested scope commits nothing; its changes stay pending until the owner of the transaction
  // confirms.
  if (propia_) {
    try {
      c_.commit();
    } catch (...) {
      // A failed COMMIT, for instance on a busy database, can leave the transaction open, so it is
      // closed before the error goes on.
      c_.rollback();
      terminar();
      throw;
    }
  }
  terminar();
}

// ---- LecturaConsistente ----

LecturaConsistente::LecturaConsistente(Conexion& c) : c_(c), propia_(!c.en_transaccion()) {
  if (!propia_) return;
  // DEFERRED takes no lock yet; the first read fixes the snapshot that later reads share.
  c_.ejecutar_guion("BEGIN DEFERRED");
  c_.anotar_comienzo();
}

LecturaConsistente::~LecturaConsistente() {
  // Ending with a rollback costs a reader nothing, but changes made inside this scope are undone,
  // including those of an Escritura that joined it.
  if (propia_) c_.rollback();
}

}  // namespace bruvela
