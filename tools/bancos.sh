#!/usr/bin/env bash
# Compila en Release y mide la tienda grande (20,000 variantes, 5,000 clientes, 300,000 ventas en un
# año) contra la misma sin ventas: cada renglón es una razón medida par por par en la misma corrida.
# Después, en la misma tienda, los clientes nuevos que llegan del teléfono contra sus ventas.
set -euo pipefail
raiz="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
bash "$raiz/tools/instalar-dependencias.sh"
build="${BRUVELA_BUILD:-$raiz/build-bench}"
cmake -S "$raiz" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF -DBRUVELA_BENCH=ON
cmake --build "$build" --parallel "$(nproc)" --target banco_tienda_bench banco_movil_bench
QT_QPA_PLATFORM=offscreen "$build/bench/banco_tienda_bench"
"$build/bench/banco_movil_bench"
