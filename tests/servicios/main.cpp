#include <gtest/gtest.h>

#include <QCoreApplication>

// Las pruebas de temporizadores y señales entre hilos necesitan una aplicación de Qt.
int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
