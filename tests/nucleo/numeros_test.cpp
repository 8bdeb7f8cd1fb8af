/*
 * Table-driven checks of the pure number, text and JSON helpers: rounding, money and folio
 * formats, number-to-text conversion, parsing and JSON writing. The tests share no state, so each
 * can run alone and in any order. Expected values are compared exactly, because callers depend on
 * the precise cent, digit or character.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "nucleo/json.h"
#include "nucleo/numeros.h"

using namespace bruvela;

// Halves go towards positive infinity, so 2.5 gives 3 but -2.5 gives -2. Rounding to cents comes
// first: 1.495 becomes 1.50 and then 2, while 1.494 becomes 1.49 and then 1.
TEST(RedondearMoneda, PesosEnterosConMitadesHaciaArriba) {
  struct Caso {
    double monto;
    double esperado;
  };
  const Caso casos[] = {
      {2.5, 3},         {2.49, 2},  {0, 0},     {-2.5, -2},    {-2.51, -3},    {57.5, 58},
      {9.2 * 6.25, 58},  // 57.4999… en binario: se redondea a centavos primero
      {0.5, 1},         {1.494, 1}, {1.495, 2}, {99.995, 100}, {1234.5, 1235}, {-0.4, 0},
  };
  for (const auto& c : casos) EXPECT_EQ(redondear_moneda(c.monto), c.esperado) << c.monto;
  // EXPECT_EQ treats -0.0 and 0 as equal, so the table cannot see a negative zero; the sign bit
  // has to be checked apart.
  EXPECT_FALSE(std::signbit(redondear_moneda(-0.4)));
}

TEST(RedondearCentavos, ComoRoundDePython) {
  struct Caso {
    double x;
    double esperado;
  };
  // 2.675 es 2.67499… en binario; 0.125 es exacto y empata al par.
  const Caso casos[] = {{2.675, 2.67}, {0.125, 0.12},         {0.375, 0.38},
                        {1.005, 1.0},  {57.4999999999, 57.5}, {-1.235, -1.24}};
  for (const auto& c : casos) EXPECT_EQ(redondear_centavos(c.x), c.esperado) << c.x;
}

TEST(FormatoMoneda, SignoDePesosComasYDosDecimales) {
  struct Caso {
    double monto;
    const char* texto;
  };
  // The minus follows the peso sign. Rounding happens before grouping and before the sign is
  // chosen: 999.999 gains a comma as $1,000.00, and -0.001 shows no minus.
  const Caso casos[] = {{0, "$0.00"},           {1234.5, "$1,234.50"},   {1000000, "$1,000,000.00"},
                        {999.999, "$1,000.00"}, {-1234.5, "$-1,234.50"}, {-0.001, "$0.00"},
                        {12.345, "$12.35"},     {100, "$100.00"}};
  for (const auto& c : casos) EXPECT_EQ(formato_moneda(c.monto), QString::fromUtf8(c.texto)) << c.monto;
  // Six digits is a minimum width, so longer folios are kept whole.
  EXPECT_EQ(formato_folio(123), "#000123");
  EXPECT_EQ(formato_folio(1234567), "#1234567");
}

TEST(TextosDeNumeros, CortoReprYGeneral) {
  EXPECT_EQ(texto_real(57.5), "57.5");
  EXPECT_EQ(texto_real(3.0), "3");
  EXPECT_EQ(texto_real(0.1), "0.1");
  struct Caso {
    double x;
    const char* repr;
  };
  // Whole values keep ".0", and exponents appear from 1e16 upwards and below 0.0001, with at least
  // two exponent digits.
  const Caso casos[] = {{3.0, "3.0"},
                        {57.5, "57.5"},
                        {0.1, "0.1"},
                        {1e-05, "1e-05"},
                        {0.0001, "0.0001"},
                        {1e16, "1e+16"},
                        {1e15, "1000000000000000.0"},
                        {-2.5, "-2.5"},
                        {123.456, "123.456"},
                        {1.5e-7, "1.5e-07"},
                        {0.0, "0.0"}};
  for (const auto& c : casos) EXPECT_EQ(repr_python(c.x), c.repr) << c.repr;
  EXPECT_EQ(formato_general(10), "10");
  EXPECT_EQ(formato_general(7.5), "7.5");
  // Six significant digits in total, not six decimals.
  EXPECT_EQ(formato_general(12.3456789), "12.3457");
  EXPECT_EQ(formato_fijo(3.5, 2), "3.50");
}

TEST(LeerNumeros, SoloDecimalesFinitos) {
  EXPECT_EQ(leer_decimal_finito(" 3.5 "), 3.5);
  EXPECT_EQ(leer_decimal_finito("-2"), -2.0);
  EXPECT_EQ(leer_decimal_finito(".5"), 0.5);
  // Exponents, infinities, hexadecimal and non-ASCII digits are refused here, though leer_real
  // does take "1e3".
  for (const char* malo : {"inf", "nan", "1e3", "", "3,5", "1.2.3", "+", "0x10", "٣"})
    EXPECT_FALSE(leer_decimal_finito(QString::fromUtf8(malo)).has_value()) << malo;
  EXPECT_EQ(leer_real("1e3"), 1000.0);
  EXPECT_FALSE(leer_real("abc").has_value());
  EXPECT_TRUE(montos_iguales(10.0, 10.004));
  EXPECT_FALSE(montos_iguales(10.0, 10.005));
}

TEST(JsonPython, MismaFormaQueJsonDumps) {
  // The keys are not in alphabetical order, so the expected text also proves that insertion order
  // survives.
  Json j = {{"fuente_familia", "Courier New"},
            {"tamaño", 20},
            {"escala", 1.0},
            {"lista", {1, "ñ", nullptr, true}},
            {"emoji", "🧺"}};
  EXPECT_EQ(
      escribir_json(j),
      R"({"fuente_familia": "Courier New", "tama\u00f1o": 20, "escala": 1.0, "lista": [1, "\u00f1", null, true], "emoji": "\ud83e\uddfa"})");
  // The canonical form sorts keys, drops spaces and leaves ñ unescaped, unlike escribir_json.
  EXPECT_EQ(json_canonico(Json{{"b", 1}, {"a", "ñ"}}), "{\"a\":\"ñ\",\"b\":1}");
  EXPECT_EQ(escribir_json(Json("a\"b\\c\n\x01")), R"("a\"b\\c\n\u0001")");
  EXPECT_FALSE(leer_json("{no").has_value());
}
