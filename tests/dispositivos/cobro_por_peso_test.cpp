/*
 * Checks how a weighed service is charged, with two tables of worked examples run row by row. The
 * first goes through cobro_por_peso, which turns kilos into a charged weight and an amount in one
 * call; the second tries redondear_peso alone, the rounding to a step. SCOPED_TRACE names the
 * failing row, since the rows share the same assertions.
 */
#include "dispositivos/cobro_por_peso.h"

#include <gtest/gtest.h>

namespace bruvela {
namespace {

struct CasoCobro {
  double kg, paso;
  bool arriba;
  double minimo, precio;
  double cobrado, importe;
};

TEST(CobroPorPeso, EjemplosDeLaReglaYCasosDeBorde) {
  const CasoCobro casos[] = {
      {3.4, 1, false, 0, 25.00, 3, 75.00},        {3.1, 1, true, 0, 32.50, 4, 130.00},
      {2.65, 0.1, false, 0, 18.50, 2.7, 49.95},  // en binario 2.65/0.1 = 26.4999… cobraría 2.6
      {0.8, 1, false, 3, 20.00, 3, 60.00},        {2.3, 0.5, false, 0, 17.99, 2.5, 44.98},  // 44.975 sube al centavo
      {2.333, 0, false, 0, 10.005, 2.333, 23.34}, {0.3, 1, false, 0, 25.0, 0, 0.0},
      {1.2, 1, false, 2.3, 10.0, 2.3, 23.0},  // el mínimo se cobra tal cual, sin redondear al paso
      {5.2, 1, false, 3, 10.0, 5, 50.0},      // ya arriba del mínimo: solo el paso
      {7.3, 0, false, 0, 1.0, 7.3, 7.3},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(testing::Message() << c.kg << " kg, paso " << c.paso << (c.arriba ? " arriba" : "") << ", mínimo "
                                    << c.minimo << ", $" << c.precio);
    CobroPorPeso r = cobro_por_peso(c.kg, c.precio, c.paso, c.minimo, c.arriba);
    // EXPECT_DOUBLE_EQ allows 4 ULPs, so a 2.7 built from steps of 0.1 still matches the literal.
    EXPECT_DOUBLE_EQ(r.peso_cobrado, c.cobrado);
    EXPECT_DOUBLE_EQ(r.importe, c.importe);
  }
}

struct CasoPeso {
  double kg, paso;
  bool arriba;
  double esperado;
};

TEST(CobroPorPeso, RedondeoDelPesoMitadesHaciaArribaNuncaAlPar) {
  // A half goes away from zero: 2.5 gives 3 and -2.5 gives -3. A step of 0 or -1 leaves 7.3 as it
  // was, and rounding up keeps an exact 3.0 at 3.
  const CasoPeso casos[] = {
      {3.5, 1, false, 4},           {2.5, 1, false, 3},        {3.4, 1, false, 3},      {3.0, 1, true, 3},
      {3.001, 1, true, 4},          {2.65, 0.25, false, 2.75}, {2.75, 0.5, false, 3.0}, {2.51, 0.5, true, 3.0},
      {3.455, 0.01, false, 3.46},   {7.3, 0, false, 7.3},      {7.3, -1, false, 7.3},   {-2.5, 1, false, -3},
      {0.1 + 0.2, 0.1, false, 0.3},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(testing::Message() << c.kg << " paso " << c.paso << (c.arriba ? " arriba" : ""));
    EXPECT_DOUBLE_EQ(redondear_peso(c.kg, c.paso, c.arriba), c.esperado);
  }
}

}  // namespace
}  // namespace bruvela
