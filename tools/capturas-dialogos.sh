#!/usr/bin/env bash
# Capturas de los diálogos del ticket y de la báscula para mirarlas: los ajustes del ticket con su
# vista previa y la báscula leyendo un peso estable de una pseudo-terminal.
# Uso: tools/capturas-dialogos.sh [carpeta de salida]   (por omisión, capturas-dialogos/ en la compilación)
set -euo pipefail
raiz="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${BRUVELA_BUILD:-$raiz/build}"
salida="${1:-$build/capturas-dialogos}"
mkdir -p "$salida"
salida="$(cd "$salida" && pwd)"

if [ ! -f "$build/build.ninja" ]; then
  cmake -S "$raiz" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DBRUVELA_SANITIZE=ON -DBUILD_TESTING=ON
fi
cmake --build "$build" --target pruebas_qt_ui -j4

export BRUVELA_CAPTURAS="$salida"
export ASAN_OPTIONS="detect_leaks=0"
prueba=("$build/tests/pruebas_qt_ui" "--gtest_filter=CapturasDialogos.*")
# Con Xvfb se ve como en una pantalla de verdad (BRUVELA_PANTALLA, 1920x1080 por omisión, para que
# el diálogo de la báscula quepa entero; en 1366x768 su cuerpo se desplaza hasta la prueba); sin
# Xvfb, la plataforma sin pantalla de Qt.
if [ -z "${DISPLAY:-}" ] && command -v xvfb-run >/dev/null; then
  QT_QPA_PLATFORM=xcb xvfb-run -a -s "-screen 0 ${BRUVELA_PANTALLA:-1920x1080}x24" "${prueba[@]}"
else
  QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-offscreen}" "${prueba[@]}"
fi
ls -1 "$salida"/ajustes_ticket.png "$salida"/bascula_estable.png
