#pragma once

// Saber cuándo otro hilo ya espera el candado de escritura de SQLite, para ordenar una carrera
// sin adivinar tiempos.

#include <atomic>
#include <mutex>
#include <set>
#include <thread>

struct sqlite3_vfs;

namespace bruvela::pruebas {

// Mientras vive, las conexiones que se abran pasan por un VFS que envuelve al de siempre y solo
// anota quién duerme: SQLite duerme en su espera de candado (busy_timeout), así que un hilo que
// duerme es un hilo que espera a otro. Abrir las conexiones después de crearla. Una a la vez.
class EsperasDelCandado {
 public:
  EsperasDelCandado();
  ~EsperasDelCandado();
  EsperasDelCandado(const EsperasDelCandado&) = delete;
  EsperasDelCandado& operator=(const EsperasDelCandado&) = delete;

  // Cuántos hilos distintos se han puesto a esperar.
  int esperando() const { return esperando_; }

 private:
  static int dormir(sqlite3_vfs* vfs, int microsegundos);
  sqlite3_vfs* propio_;
  sqlite3_vfs* original_;
  std::mutex mutex_;
  std::set<std::thread::id> hilos_;
  std::atomic<int> esperando_{0};
};

}  // namespace bruvela::pruebas
