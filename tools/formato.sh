#!/usr/bin/env bash
# Formatea el código con el .clang-format de la raíz, o con --comprobar solo dice qué archivos no lo siguen
# (y sale con 1). Sin archivos, toma todo el C++ de src/, tests/, bench/, tools/ y fuzz/ que sigue git.
set -euo pipefail
raiz="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
comprobar=0
if [ "${1:-}" = "--comprobar" ]; then comprobar=1; shift; fi
formateador="${CLANG_FORMAT:-clang-format}"
command -v "$formateador" >/dev/null || { echo "Falta $formateador (paquete clang-format)." >&2; exit 2; }
if [ $# -gt 0 ]; then
  archivos=()
  # Solo C++: clang-format destroza un README o un guion.
  for a in "$@"; do
    case "$a" in
      *.h | *.cpp) archivos+=("$a") ;;
      *) echo "No es C++, se deja como está: $a" >&2 ;;
    esac
  done
else
  cd "$raiz"
  mapfile -t archivos < <(git ls-files -- 'src/*.h' 'src/*.cpp' 'tests/*.h' 'tests/*.cpp' 'bench/*.h' 'bench/*.cpp' \
    'tools/*.h' 'tools/*.cpp' 'fuzz/*.h' 'fuzz/*.cpp')
fi
[ ${#archivos[@]} -eq 0 ] && exit 0
if [ $comprobar -eq 0 ]; then
  "$formateador" -i --style="file:$raiz/.clang-format" "${archivos[@]}"
  exit 0
fi
mal=0
for a in "${archivos[@]}"; do
  if ! "$formateador" --style="file:$raiz/.clang-format" --dry-run -Werror "$a" >/dev/null 2>&1; then
    echo "Sin formato: $a" >&2
    mal=1
  fi
done
[ $mal -eq 0 ] || echo "Corra: bash tools/formato.sh" >&2
exit $mal
