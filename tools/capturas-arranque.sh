#!/usr/bin/env bash
# Corre el arranque del programa bajo Xvfb sobre una base nueva y guarda capturas de la bienvenida,
# del primer administrador, de la entrada, de la apertura del turno, de la ventana principal y del
# corte con que se cierra, para que una persona las mire.
# Argumento opcional: la carpeta donde dejarlas (por omisión, capturas-arranque/ dentro de la compilación).
set -euo pipefail
raiz="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${BRUVELA_BUILD:-$raiz/build}"
salida="${1:-$build/capturas-arranque}"
if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S "$raiz" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=ON
fi
cmake --build "$build" --target capturas_arranque
mkdir -p "$salida"
rm -f "$salida"/*.png
# Una pantalla virtual de verdad (no "offscreen"), del tamaño cómodo de la ventana.
unset QT_QPA_PLATFORM
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=0}"
xvfb-run -a -s "-screen 0 1600x900x24" "$build/tests/capturas_arranque" "$salida"
