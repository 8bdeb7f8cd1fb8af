#include "qt_ui/app_qt.h"

int main(int argc, char** argv) { return bruvela::main(argc, argv); }
