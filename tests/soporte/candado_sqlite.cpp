/*
 * Replaces SQLite's default VFS with a copy whose sleep function records the calling thread before
 * really sleeping. Tests read the count to know that a thread is waiting.
 */
#include "soporte/candado_sqlite.h"

#include <sqlite3.h>

#include <stdexcept>

namespace bruvela::pruebas {

namespace {
EsperasDelCandado* activa = nullptr;
}

EsperasDelCandado::EsperasDelCandado() : propio_(new sqlite3_vfs), original_(sqlite3_vfs_find(nullptr)) {
  if (activa || !original_) throw std::logic_error("EsperasDelCandado: una a la vez");
  // Una copia del VFS de siempre con otro nombre: sus archivos y candados son los mismos.
  *propio_ = *original_;
  propio_->zName = "bruvela_esperas";
  propio_->pNext = nullptr;
  propio_->xSleep = &EsperasDelCandado::dormir;
  activa = this;
  sqlite3_vfs_register(propio_, 1);
}

// Restores the original as default before freeing the copy; connections opened through it must be
// closed by then.
EsperasDelCandado::~EsperasDelCandado() {
  sqlite3_vfs_unregister(propio_);
  sqlite3_vfs_register(original_, 1);
  activa = nullptr;
  delete propio_;
}

int EsperasDelCandado::dormir(sqlite3_vfs* vfs, int microsegundos) {
  (void)vfs;
  if (EsperasDelCandado* e = activa) {
    std::lock_guard g(e->mutex_);
    // A thread sleeps many times during one wait, but counts once.
    if (e->hilos_.insert(std::this_thread::get_id()).second) ++e->esperando_;
  }
  return activa ? activa->original_->xSleep(activa->original_, microsegundos) : 0;
}

}  // namespace bruvela::pruebas
