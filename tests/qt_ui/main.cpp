/*
 * Passes the command line to the shared Qt test runner and returns its result.
 */
#include "soporte/qt/arranque_qt.h"

int main(int argc, char** argv) { return bruvela::pruebas::correr_pruebas_qt(argc, argv); }
