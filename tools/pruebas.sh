#!/usr/bin/env bash
# Instala lo que falte, compila con AddressSanitizer y UndefinedBehaviorSanitizer y corre todas las pruebas.
set -euo pipefail
raiz="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
bash "$raiz/tools/instalar-dependencias.sh"
build="${BRUVELA_BUILD_PRUEBAS:-$raiz/build-pruebas}"
# Los bancos de medición entran a las pruebas en su pasada corta (BRUVELA_BANCO_RAPIDO).
cmake -S "$raiz" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DBRUVELA_SANITIZE=ON -DBUILD_TESTING=ON -DBRUVELA_BENCH=ON
cmake --build "$build" --parallel "$(nproc)"

# Un cupsd propio (sin administrador de servicios, con su propia carpeta y un socket local) con una
# cola de cups-pdf, para la prueba que imprime un ticket de verdad. Si CUPS no está o no arranca,
# esa prueba se salta; nada de esto hace fallar el guion.
cups_dir=""
cups_pid=""
detener_cups() {
  if [ -n "$cups_pid" ]; then
    kill "$cups_pid" 2>/dev/null || true
    wait "$cups_pid" 2>/dev/null || true
  fi
  if [ -n "$cups_dir" ]; then
    rm -f /etc/cups/cups-pdf-bruvela.conf 2>/dev/null || true
    rm -rf "$cups_dir" 2>/dev/null || true
  fi
}
iniciar_cups() {
  [ "$(id -u)" -eq 0 ] || return 1
  [ -x /usr/sbin/cupsd ] && [ -x /usr/lib/cups/backend/cups-pdf ] && [ -d /etc/cups ] || return 1
  command -v lpadmin >/dev/null && command -v lpstat >/dev/null || return 1
  local ppd=/usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd
  [ -f "$ppd" ] || return 1
  cups_dir="$(mktemp -d /tmp/bruvela-cups.XXXXXX)" || return 1
  chmod 755 "$cups_dir"
  mkdir -p "$cups_dir"/etc/ppd "$cups_dir"/spool "$cups_dir"/tmp "$cups_dir"/cache "$cups_dir"/state \
    "$cups_dir"/log "$cups_dir"/pdf || return 1
  # Los filtros corren como el usuario lp y escriben aquí.
  chmod 1777 "$cups_dir/tmp"
  cat >"$cups_dir/etc/cupsd.conf" <<FIN || return 1
Listen $cups_dir/cups.sock
LogLevel warn
Browsing No
WebInterface No
DefaultAuthType None
<Policy default>
  <Limit All>
    Order allow,deny
    Allow all
  </Limit>
</Policy>
FIN
  cat >"$cups_dir/etc/cups-files.conf" <<FIN || return 1
ServerRoot $cups_dir/etc
RequestRoot $cups_dir/spool
TempDir $cups_dir/tmp
CacheDir $cups_dir/cache
StateDir $cups_dir/state
ErrorLog $cups_dir/log/error_log
AccessLog $cups_dir/log/access_log
PageLog $cups_dir/log/page_log
SystemGroup root lpadmin
FIN
  # La instancia "bruvela" de cups-pdf escribe sus PDF en la carpeta de la prueba.
  printf 'Out %s\nAnonDirName %s\n' "$cups_dir/pdf" "$cups_dir/pdf" >/etc/cups/cups-pdf-bruvela.conf || return 1
  /usr/sbin/cupsd -f -c "$cups_dir/etc/cupsd.conf" -s "$cups_dir/etc/cups-files.conf" &
  cups_pid=$!
  local i
  for i in $(seq 50); do
    CUPS_SERVER="$cups_dir/cups.sock" lpstat -r 2>/dev/null | grep -q "is running" && break
    sleep 0.2
  done
  CUPS_SERVER="$cups_dir/cups.sock" lpadmin -p BruvelaPDF -E -v cups-pdf:/bruvela -P "$ppd" 2>/dev/null || return 1
  export CUPS_SERVER="$cups_dir/cups.sock"
  export BRUVELA_CUPS_PDF_COLA=BruvelaPDF
  export BRUVELA_CUPS_PDF_SALIDA="$cups_dir/pdf"
}
trap detener_cups EXIT
iniciar_cups || { echo "CUPS no está disponible: la prueba de impresión real se salta."; detener_cups; cups_pid=""; cups_dir=""; }

export QT_QPA_PLATFORM=offscreen
# Qt no lleva el sanitizador: lo liberado se rellena para que una lectura tardía desde Qt truene
# en lugar de leer los bytes viejos.
export ASAN_OPTIONS="detect_leaks=0:abort_on_error=0:max_free_fill_size=4096:free_fill_byte=190"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
cd "$build"
ctest --output-on-failure --parallel "$(nproc)" "$@"
# Sin filtro, también cada objetivo de libFuzzer unos segundos (con clang, en su propia carpeta).
# El arnés de muertes súbitas (50 SIGKILL) es una de las pruebas de ctest.
if [ $# -eq 0 ]; then
  bash "$raiz/tools/fuzz.sh" 5
fi
