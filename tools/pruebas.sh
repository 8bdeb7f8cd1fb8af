#!/usr/bin/env bash
# Instala lo que falte, compila con AddressSanitizer y UndefinedBehaviorSanitizer y corre todas las pruebas.
set -euo pipefail
raiz="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
bash "$raiz/tools/instalar-dependencias.sh"
build="${BRUVELA_BUILD_PRUEBAS:-$raiz/build-pruebas}"
cmake -S "$raiz" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DBRUVELA_SANITIZE=ON -DBUILD_TESTING=ON
cmake --build "$build" --parallel "$(nproc)"
export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS="detect_leaks=0:abort_on_error=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
cd "$build"
ctest --output-on-failure --parallel "$(nproc)" "$@"
