// La espera tras contraseñas equivocadas seguidas: cuánto crece, su tope y qué la borra.

#include "nucleo/freno_entrada.h"

#include <gtest/gtest.h>

using namespace bruvela;

namespace {

TEST(FrenoDeEntrada, LaEsperaCreceHastaElTope) {
  struct Caso {
    int fallos;
    std::int64_t espera_ms;
  };
  const Caso casos[] = {{1, 0},    {4, 0},     {5, 1000},   {6, 2000},   {7, 4000},
                        {8, 8000}, {9, 16000}, {10, 30000}, {11, 30000}, {500, 30000}};
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.fallos);
    EXPECT_EQ(FrenoDeEntrada::espera_tras(c.fallos), c.espera_ms);
  }
}

TEST(FrenoDeEntrada, CadaCuentaLlevaLaSuyaYElAciertoLaBorra) {
  std::int64_t ahora = 10000;
  FrenoDeEntrada f([&] { return ahora; });
  for (int i = 0; i < 4; ++i) EXPECT_EQ(f.fallo("ana"), 0);
  EXPECT_EQ(f.fallo("ana"), 1000);
  EXPECT_EQ(f.espera_ms("ana"), 1000);
  EXPECT_EQ(f.espera_ms("zoe"), 0);
  ahora += 400;
  EXPECT_EQ(f.espera_ms("ana"), 600);
  ahora += 600;
  EXPECT_EQ(f.espera_ms("ana"), 0);
  EXPECT_EQ(f.fallo("ana"), 2000);
  f.acierto("ana");
  EXPECT_EQ(f.espera_ms("ana"), 0);
  // Tras el acierto vuelve a contar desde cero.
  for (int i = 0; i < 4; ++i) EXPECT_EQ(f.fallo("ana"), 0);
}

}  // namespace
