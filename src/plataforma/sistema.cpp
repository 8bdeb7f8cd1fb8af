/*
 * Measures the Windows build, total memory and free disk space, leaving each value empty when the
 * system does not give it, so one failed reading does not affect the others.
 */
#include "plataforma/sistema.h"

#include <QStorageInfo>

#ifdef Q_OS_WIN
#include <windows.h>

#include <QOperatingSystemVersion>
#else
#include <unistd.h>
#endif

namespace bruvela::plataforma {

namespace {
constexpr double BYTES_POR_GB = 1024.0 * 1024.0 * 1024.0;
}

std::optional<int> build_de_windows() {
#ifdef Q_OS_WIN
  const QOperatingSystemVersion v = QOperatingSystemVersion::current();
  // Qt keeps the build number in the micro version: 10.0.19045 gives 19045.
  if (v.type() == QOperatingSystemVersion::Windows && v.microVersion() > 0) return v.microVersion();
#endif
  return std::nullopt;
}

std::optional<std::uint64_t> memoria_total_bytes() {
#ifdef Q_OS_WIN
  MEMORYSTATUSEX estado{};
  // Windows requires the size to be set before the call, which fails otherwise.
  estado.dwLength = sizeof(estado);
  if (!GlobalMemoryStatusEx(&estado)) return std::nullopt;
  return static_cast<std::uint64_t>(estado.ullTotalPhys);
#else
  const long paginas = sysconf(_SC_PHYS_PAGES);
  const long tamano = sysconf(_SC_PAGE_SIZE);
  if (paginas <= 0 || tamano <= 0) return std::nullopt;
  // Both factors are widened before multiplying, so a 32-bit long cannot overflow. 4194304 pages
  // of 4096 bytes give 17179869184, which hechos_del_equipo turns into 16.0.
  return static_cast<std::uint64_t>(paginas) * static_cast<std::uint64_t>(tamano);
#endif
}

std::optional<std::uint64_t> disco_libre_bytes(const QString& carpeta) {
  QStorageInfo disco(carpeta);
  if (!disco.isValid() || !disco.isReady()) return std::nullopt;
  const qint64 libres = disco.bytesAvailable();
  if (libres < 0) return std::nullopt;
  return static_cast<std::uint64_t>(libres);
}

HechosEquipo hechos_del_equipo(const QString& carpeta) {
  HechosEquipo h;
  h.build_windows = build_de_windows();
  if (auto m = memoria_total_bytes()) h.memoria_gb = double(*m) / BYTES_POR_GB;
  if (auto d = disco_libre_bytes(carpeta)) h.disco_libre_gb = double(*d) / BYTES_POR_GB;
  return h;
}

}  // namespace bruvela::plataforma
