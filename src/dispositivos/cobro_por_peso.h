#pragma once

// La única regla que convierte un peso en kilos cobrados y un importe, para el peso tecleado y
// el de la báscula por igual.

namespace bruvela {

struct CobroPorPeso {
  double peso_cobrado = 0.0;
  double importe = 0.0;  // pesos, a centavos
};

// El peso redondeado a un múltiplo entero de `paso` (hacia arriba, o al más cercano con las
// mitades hacia arriba); un paso de 0 o menos lo deja igual.
double redondear_peso(double kg, double paso = 1.0, bool hacia_arriba = false);

// Redondea el peso, aplica el mínimo del servicio (tal cual, sin redondear) y cobra el peso
// cobrado por el precio, a centavos con las mitades hacia arriba.
CobroPorPeso cobro_por_peso(double kg, double precio_kilo, double paso_kg = 1.0, double minimo_kg = 0.0,
                            bool hacia_arriba = false);

}  // namespace bruvela
