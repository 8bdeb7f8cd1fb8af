#!/usr/bin/env bash
# Instala con apt-get los paquetes de tools/paquetes-debian.txt que falten.
set -euo pipefail
aqui="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
mapfile -t paquetes < <(sed -e 's/#.*//' -e 's/[[:space:]]//g' "$aqui/paquetes-debian.txt" | grep -v '^$')
faltan=()
for p in "${paquetes[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || faltan+=("$p")
done
[ ${#faltan[@]} -eq 0 ] && exit 0
como_root=()
if [ "$(id -u)" -ne 0 ]; then como_root=(sudo); fi
export DEBIAN_FRONTEND=noninteractive
"${como_root[@]}" apt-get update -qq
"${como_root[@]}" apt-get install -y -qq --no-install-recommends "${faltan[@]}"
