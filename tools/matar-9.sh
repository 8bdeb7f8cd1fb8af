#!/usr/bin/env bash
# Mata con SIGKILL, en momentos al azar, un proceso que registra ventas, abonos, movimientos de caja y
# devoluciones, y después de cada muerte reabre la base y revisa que nada quedó a medias ni repetido y
# que el stock y los saldos cuadran.
#   bash tools/matar-9.sh [muertes=50] [arnes_matar] [carpeta]
# Sin ruta del arnés usa el de build/ (la orden de pruebas lo compila).
set -euo pipefail
raiz="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
muertes="${1:-50}"
arnes="${2:-$raiz/build/arnes_matar}"
carpeta="${3:-}"
propia=0
if [ -z "$carpeta" ]; then
  carpeta="$(mktemp -d /tmp/bruvela-matar.XXXXXX)"
  propia=1
fi
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=0}"
mkdir -p "$carpeta"
base="$carpeta/bruvela.db"
rm -f "$base" "$base-journal"
"$arnes" preparar "$base"

for ((i = 1; i <= muertes; i++)); do
  coproc HIJO { exec "$arnes" trabajar "$base" 2>&1; }
  pid=$HIJO_PID
  # Espera a que abra la base y luego deja que trabaje entre 5 y 300 ms antes de matarlo.
  read -r -t 60 listo <&"${HIJO[0]}" || true
  if [ "${listo:-}" != "listo" ]; then
    echo "muerte $i: el proceso no arrancó (${listo:-sin salida})" >&2
    kill -9 "$pid" 2>/dev/null || true
    exit 1
  fi
  sleep "0.$(printf '%03d' $((RANDOM % 296 + 5)))"
  kill -9 "$pid"
  wait "$pid" 2>/dev/null || true
  if ! resumen="$("$arnes" revisar "$base")"; then
    echo "muerte $i: la revisión falló (base en $base)" >&2
    exit 1
  fi
done
echo "$muertes muertes, 0 fallas; $resumen"
# Una carpeta dada se deja (con la base) para mirarla; la temporal se borra.
if [ "$propia" -eq 1 ]; then rm -rf "$carpeta"; fi
