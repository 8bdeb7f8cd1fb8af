#pragma once

// Anota cada sentencia que SQLite empieza a correr en una conexión mientras vive: para probar que
// algo no lee nada (o cuánto lee).

#include <sqlite3.h>

#include <QStringList>

#include "nucleo/database.h"

namespace bruvela::pruebas {

class AnotarSentencias {
 public:
  explicit AnotarSentencias(Database& db) : db_(db) {
    sqlite3_trace_v2(db_.conn().crudo(), SQLITE_TRACE_STMT, &AnotarSentencias::traza, this);
  }
  ~AnotarSentencias() { sqlite3_trace_v2(db_.conn().crudo(), 0, nullptr, nullptr); }
  AnotarSentencias(const AnotarSentencias&) = delete;
  AnotarSentencias& operator=(const AnotarSentencias&) = delete;

  const QStringList& sentencias() const { return sentencias_; }

 private:
  static int traza(unsigned, void* yo, void* sentencia, void*) {
    static_cast<AnotarSentencias*>(yo)->sentencias_
        << QString::fromUtf8(sqlite3_sql(static_cast<sqlite3_stmt*>(sentencia)));
    return 0;
  }
  Database& db_;
  QStringList sentencias_;
};

}  // namespace bruvela::pruebas
