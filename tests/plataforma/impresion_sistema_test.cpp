#include <gtest/gtest.h>

#include "plataforma/impresion_sistema.h"

using namespace bruvela;

TEST(ImpresionSistema, TamanoEnPagina) {
  struct Caso {
    QSize imagen, area, esperado;
  };
  const Caso casos[] = {
      {{576, 800}, {576, 2000}, {576, 800}},     // térmica de su ancho: escala 1
      {{576, 800}, {4800, 6000}, {4320, 6000}},  // hoja: se agranda hasta llenar el alto
      {{576, 400}, {4800, 6000}, {4800, 3333}},  // ... o el ancho
      {{576, 3000}, {576, 2000}, {384, 2000}},   // más alto que la hoja: se achica a una página
      {{576, 800}, {0, 0}, {1, 1}},
  };
  for (const auto& c : casos) EXPECT_EQ(plataforma::tamano_en_pagina(c.imagen, c.area), c.esperado);
}
