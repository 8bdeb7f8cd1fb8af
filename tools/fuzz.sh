#!/usr/bin/env bash
# Compila con clang los objetivos de libFuzzer (AddressSanitizer y UndefinedBehaviorSanitizer) y
# corre cada uno el tiempo dado, partiendo de las semillas de fuzz/corpus/<objetivo>.
#   bash tools/fuzz.sh            # 5 s cada uno (lo que corre la orden de pruebas)
#   bash tools/fuzz.sh 600        # diez minutos cada uno
#   bash tools/fuzz.sh 600 json   # solo algunos
# Lo que encuentra queda en build-fuzz/hallazgos/<objetivo>/ (y el guion termina con error).
set -euo pipefail
raiz="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
segundos="${1:-5}"
shift || true
objetivos=("$@")
[ ${#objetivos[@]} -gt 0 ] || objetivos=(bascula numeros catalogo_versiones json textos_guardados colores respuestas_pac peticion_movil carga_movil)
build="${BRUVELA_BUILD_FUZZ:-$raiz/build-fuzz}"
lanzador=()
command -v ccache >/dev/null && lanzador=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)

cmake -S "$raiz" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang \
  -DCMAKE_CXX_COMPILER=clang++ -DBRUVELA_SANITIZE=ON -DBRUVELA_FUZZ=ON -DBUILD_TESTING=OFF "${lanzador[@]}" >/dev/null
metas=()
for o in "${objetivos[@]}"; do metas+=("fuzz_$o"); done
cmake --build "$build" --parallel "${BRUVELA_FUZZ_TRABAJOS:-3}" --target "${metas[@]}"

export ASAN_OPTIONS="detect_leaks=0:abort_on_error=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export QT_QPA_PLATFORM=offscreen
fallas=0
for o in "${objetivos[@]}"; do
  trabajo="$build/corpus/$o"
  hallazgos="$build/hallazgos/$o"
  mkdir -p "$trabajo" "$hallazgos"
  registro="$build/fuzz_$o.log"
  echo "== $o: $segundos s"
  # El corpus del árbol solo se lee; lo nuevo va a la carpeta de trabajo.
  if "$build/fuzz/fuzz_$o" -max_total_time="$segundos" -timeout=10 -rss_limit_mb=4096 -print_final_stats=1 \
    -artifact_prefix="$hallazgos/" "$trabajo" "$raiz/fuzz/corpus/$o" >"$registro" 2>&1; then
    grep -E "^stat::number_of_executed_units|^Done " "$registro" | tr '\n' ' '
    echo
  else
    fallas=$((fallas + 1))
    echo "FALLA en $o (ver $registro y $hallazgos):"
    tail -40 "$registro"
  fi
done
[ "$fallas" -eq 0 ]
