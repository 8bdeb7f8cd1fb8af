/*
 * Checks that a version string is split into numbers and compared place by place, so 1.10.0 beats
 * 1.9.9 although plain text order says otherwise.
 */
#include <gtest/gtest.h>

#include "nucleo/version.h"

using namespace bruvela;

TEST(Version, NumerosYComparacion) {
  EXPECT_EQ(version::numeros("1.10.2"), (std::vector<long long>{1, 10, 2}));
  // An empty part counts as 0 and keeps its place.
  EXPECT_EQ(version::numeros("2..1"), (std::vector<long long>{2, 0, 1}));
  EXPECT_EQ(version::numeros("2.3.1-beta"), (std::vector<long long>{2, 3, 1}));
  struct Caso {
    const char* instalada;
    const char* publicada;
    bool nueva;
  };
  const Caso casos[] = {{"2.3.1", "2.3.2", true},  {"2.3.1", "2.3.1", false},  {"2.3.1", "2.3.1.0", true},
                        {"1.9.9", "1.10.0", true}, {"1.10.0", "1.9.0", false}, {"2.3.1", "", false},
                        {"2.3.1", "2.3", false},   {"2.3.1", "3", true}};
  for (const auto& c : casos)
    EXPECT_EQ(version::hay_version_nueva(c.instalada, c.publicada), c.nueva) << c.instalada << " → " << c.publicada;
}
