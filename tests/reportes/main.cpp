// Los reportes se dibujan con QPainter y necesitan una QGuiApplication (sin pantalla: offscreen).
#include <gtest/gtest.h>

#include <QGuiApplication>

// Una prueba pide a propósito un lienzo que no cabe en memoria: el asignador debe devolver nulo
// en lugar de detener el programa.
extern "C" const char* __asan_default_options() { return "allocator_may_return_null=1"; }

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
