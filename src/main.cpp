/*
 * Hands the arguments to bruvela::main and returns its result as exit code.
 */
#include "qt_ui/ventana/app_qt.h"

int main(int argc, char** argv) { return bruvela::main(argc, argv); }
