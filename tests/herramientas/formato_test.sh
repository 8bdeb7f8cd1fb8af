#!/usr/bin/env bash
# La comprobación de formato pasa sobre el árbol y falla sobre un archivo mal formateado.
set -euo pipefail
raiz="$1"
bash "$raiz/tools/formato.sh" --comprobar
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
printf 'int  f( ){return 1;}\n' >"$tmp/mal.cpp"
if bash "$raiz/tools/formato.sh" --comprobar "$tmp/mal.cpp" 2>/dev/null; then
  echo "Un archivo mal formateado pasó la comprobación." >&2
  exit 1
fi
printf 'int f() { return 1; }\n' >"$tmp/bien.cpp"
bash "$raiz/tools/formato.sh" --comprobar "$tmp/bien.cpp"
echo "Formato: 1 passed, 0 failed"
