/*
 * Keeps a failure count and a deadline per account under one mutex; espera_ms only reports the
 * time left and blocks nobody, so callers must ask it before an attempt and then report the result
 * through fallo or acierto.
 */
#include "nucleo/freno_entrada.h"

#include <algorithm>
#include <chrono>

namespace bruvela {

FrenoDeEntrada::FrenoDeEntrada(Reloj reloj) : reloj_(std::move(reloj)) {
  if (!reloj_)
    reloj_ = [] {
      return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
          .count();
    };
}

FrenoDeEntrada& FrenoDeEntrada::del_proceso() {
  static FrenoDeEntrada f;
  return f;
}

std::int64_t FrenoDeEntrada::espera_tras(int fallos) {
  if (fallos <= FALLOS_SIN_ESPERA) return 0;
  // El tope se alcanza antes de que el corrimiento se desborde.
  const int pasos = std::min(fallos - FALLOS_SIN_ESPERA - 1, 16);
  // Nine failures give pasos = 4 and 16000 ms; ten give 32000, cut to 30000.
  return std::min(PRIMERA_ESPERA_MS << pasos, ESPERA_MAXIMA_MS);
}

std::int64_t FrenoDeEntrada::espera_ms(const QString& cuenta) const {
  std::lock_guard l(m_);
  const auto it = estados_.constFind(cuenta);
  if (it == estados_.constEnd()) return 0;
  return std::max<std::int64_t>(0, it->hasta_ms - reloj_());
}

std::int64_t FrenoDeEntrada::fallo(const QString& cuenta) {
  std::lock_guard l(m_);
  Estado& e = estados_[cuenta];
  // An account not yet in the table starts at zero; the cap prevents integer overflow and leaves
  // the wait unchanged, since it peaks at ten failures.
  e.fallos = std::min(e.fallos + 1, 1000);
  const std::int64_t espera = espera_tras(e.fallos);
  e.hasta_ms = reloj_() + espera;
  return espera;
}

void FrenoDeEntrada::acierto(const QString& cuenta) {
  std::lock_guard l(m_);
  estados_.remove(cuenta);
}

}  // namespace bruvela
