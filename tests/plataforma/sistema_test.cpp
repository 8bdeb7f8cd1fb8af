/*
 * Measures the real machine, so it checks loose bounds and agreement between functions instead of
 * fixed values.
 */
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "plataforma/sistema.h"

namespace bruvela::plataforma {
namespace {

TEST(Sistema, LoQueSeMideAquiYLoQueNo) {
#ifndef Q_OS_WIN
  EXPECT_FALSE(build_de_windows());  // fuera de Windows el sistema "no se pudo detectar"
#endif
  const auto memoria = memoria_total_bytes();
  ASSERT_TRUE(memoria);
  EXPECT_GT(*memoria, 64ull * 1024 * 1024);
  QTemporaryDir dir;
  const auto libre = disco_libre_bytes(dir.path());
  ASSERT_TRUE(libre);
  EXPECT_GT(*libre, 0u);
  // A missing folder gives no value, which callers can tell apart from a full disk.
  EXPECT_FALSE(disco_libre_bytes(dir.filePath(QStringLiteral("no/existe/esta/carpeta"))));
  const HechosEquipo h = hechos_del_equipo(dir.path());
  ASSERT_TRUE(h.memoria_gb);
  // A gigabyte here is 1024³ bytes, so 8,589,934,592 bytes count as 8.
  EXPECT_NEAR(*h.memoria_gb, double(*memoria) / (1024.0 * 1024 * 1024), 1e-9);
  ASSERT_TRUE(h.disco_libre_gb);
}

}  // namespace
}  // namespace bruvela::plataforma
