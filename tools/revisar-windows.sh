#!/usr/bin/env bash
# Compila como Windows (mingw-w64, -fsyntax-only, -std=c++20) cada archivo C++ que tiene una rama de
# Windows, contra los encabezados de Qt instalados, y falla con cualquier error. Aquí no hay Qt para
# mingw ni manera de correr un .exe: esto es lo único que revisa esas ramas antes de llegar a la caja.
#
# Qué archivos: los que git sigue en src/, tests/, bench/, fuzz/ y tools/ y nombran _WIN32 o Q_OS_WIN,
# así un archivo nuevo con su rama de Windows entra solo. Un encabezado se revisa a través de una
# unidad que solo lo incluye.
#
# Cómo los ve Windows: _WIN32 lo pone el compilador (y con él Qt pone Q_OS_WIN); UNICODE, _UNICODE y
# WIN32 son los que Qt impone a quien lo usa en Windows, y _WIN32_WINNT el Windows 10 que pide Qt 6
# (el mismo que fija CMakeLists.txt). Los encabezados de Qt son los de Linux: sirven porque su
# configuración no cambia la interfaz que usa el programa. Las bibliotecas de terceros (SQLite,
# OpenSSL, Boost, nlohmann, curl, libvmime, qrencode, GoogleTest) entran por una carpeta aparte con
# solo sus encabezados y después de los de mingw, para que nada de glibc se cuele.
#
# Hay encabezados de terceros que no se dejan leer así: hoy Boost (el awaitable.hpp de Asio usa
# std::exchange sin incluir <utility>, y la libstdc++ de mingw no la trae de paso). Un archivo cuyos
# errores caen todos dentro de ellos se revisa de todos modos, aislado: se arma una unidad con los
# #include <…> del archivo que no son de terceros (estándar, Qt, Windows) y cada bloque
# #if/#ifdef/#ifndef del archivo que nombra _WIN32 o Q_OS_WIN, entero y con #line a su línea
# original; se compila como Windows y el preprocesador elige la rama de Windows. Por eso, en un
# archivo así, lo que solo corre en Windows va a nivel de archivo y por sí solo (una constante, una
# función que use estándar, Qt o Windows) y el código de terceros lo usa desde fuera del bloque; un
# bloque dentro de una función sirve solo si su rama de Windows queda vacía. Lo que no se sostiene
# solo hace fallar la revisión y lo dice: nada se salta en silencio. Un error en cualquier otro
# encabezado de terceros hace fallar la revisión: suele ser culpa nuestra (el orden de los #include
# con windows.h).
#
# También se compila con windres el recurso del programa (resources/bruvela.rc.in).
#
# Uso: bash tools/revisar-windows.sh [archivos…]   (sin archivos, los que encuentra, y el recurso).
set -euo pipefail
raiz="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$raiz"

cxx="${MINGW_CXX:-x86_64-w64-mingw32-g++-posix}"
command -v "$cxx" >/dev/null || {
  echo "Falta $cxx (paquete g++-mingw-w64-x86-64-posix)." >&2
  exit 2
}
qt="$(qtpaths6 --query QT_INSTALL_HEADERS 2>/dev/null || true)"
[ -d "$qt/QtCore" ] || qt=/usr/include/x86_64-linux-gnu/qt6
[ -d "$qt/QtCore" ] || {
  echo "No se encuentran los encabezados de Qt 6 (paquete qt6-base-dev)." >&2
  exit 2
}
multiarch="$(gcc -print-multiarch 2>/dev/null || echo x86_64-linux-gnu)"

tmp="$(mktemp -d /tmp/revisar-windows.XXXXXX)"
trap 'rm -rf "$tmp"' EXIT

# Solo los encabezados de terceros, sin /usr/include entero.
terceros="$tmp/terceros"
mkdir -p "$terceros/openssl"
for h in sqlite3.h sqlite3ext.h boost nlohmann vmime qrencode.h gtest gmock benchmark "$multiarch/curl"; do
  [ -e "/usr/include/$h" ] && ln -s "/usr/include/$h" "$terceros/${h##*/}"
done
# OpenSSL reparte los suyos entre la carpeta común y la de la arquitectura.
for d in /usr/include/openssl "/usr/include/$multiarch/openssl"; do
  [ -d "$d" ] && ln -sf "$d"/* "$terceros/openssl/"
done
# Las bibliotecas que no se dejan leer así (ver arriba), por su ruta verdadera, la que nombra el
# compilador en sus errores.
ilegibles="$tmp/ilegibles"
echo /usr/include/boost/ >"$ilegibles"

banderas=(-fsyntax-only -std=c++20 -Wall -Wextra -Wno-attributes -DUNICODE -D_UNICODE -DWIN32
  -D_WIN32_WINNT=0x0A00   -I"$raiz/src" -I"$raiz/tests" -I"$qt")
for d in "$qt"/Qt*/; do banderas+=(-I"${d%/}"); done
banderas+=(-idirafter "$terceros")

if [ $# -gt 0 ]; then
  archivos=("$@")
else
  mapfile -t archivos < <(git ls-files -- 'src/*.cpp' 'src/*.h' 'tests/*.cpp' 'tests/*.h' 'bench/*.cpp' \
    'bench/*.h' 'fuzz/*.cpp' 'fuzz/*.h' 'tools/*.cpp' 'tools/*.h' | xargs -r grep -lwE '_WIN32|Q_OS_WIN' || true)
fi
[ ${#archivos[@]} -gt 0 ] || {
  echo "No se encontró ningún archivo con rama de Windows: algo está mal en la búsqueda." >&2
  exit 1
}

# Los bloques de Windows del archivo y sus #include que no son de terceros, en una unidad aparte.
unidad_aislada() {
  local archivo="$1"
  awk -v archivo="$archivo" -v terceros="$terceros" '
    function de_terceros(h,   p) {
      p = h; sub(/\/.*/, "", p);
      return system("test -e \"" terceros "/" p "\"") == 0;
    }
    BEGIN { hondo = 0 }
    hondo > 0 {
      bloque = bloque $0 "\n";
      if ($0 ~ /^[ \t]*#[ \t]*if/) hondo++;
      else if ($0 ~ /^[ \t]*#[ \t]*endif/ && --hondo == 0) bloques = bloques bloque;
      next;
    }
    /^[ \t]*#[ \t]*(if|ifdef|ifndef)[ \t(!]/ && /(^|[^A-Za-z0-9_])(_WIN32|Q_OS_WIN)([^A-Za-z0-9_]|$)/ {
      hondo = 1; bloque = "#line " NR " \"" archivo "\"\n" $0 "\n"; next;
    }
    /^[ \t]*#[ \t]*elif/ && /(_WIN32|Q_OS_WIN)/ {
      printf "%s:%d: un #elif de Windows dentro de otra condición no se puede aislar\n", archivo, NR > "/dev/stderr";
      exit 3;
    }
    /^[ \t]*#[ \t]*include[ \t]*</ {
      h = $0; sub(/^[^<]*</, "", h); sub(/>.*/, "", h);
      if (!de_terceros(h)) includes = includes "#include <" h ">\n";
    }
    END {
      if (hondo > 0) exit 3;
      printf "%s%s", includes, bloques;
    }' "$archivo"
}

revisar() {
  local archivo="$1" salida="$2" fuente="$1"
  if [[ "$archivo" == *.h ]]; then
    fuente="$tmp/$(echo "$archivo" | tr '/' '_').cpp"
    printf '#include "%s/%s"\n' "$raiz" "$archivo" >"$fuente"
  fi
  if "$cxx" "${banderas[@]}" -x c++ "$fuente" </dev/null >"$salida" 2>&1; then
    return 0
  fi
  # ¿Todos los errores dentro de encabezados de terceros? Entonces solo lo propio, aislado.
  if ! grep -E '^[^ ]+:[0-9]+:[0-9]+: (fatal )?error:' "$salida" |
    awk 'NR == FNR { o[++n] = $0; next }
         { t = 0; for (i = 1; i <= n; i++) if (index($0, o[i]) == 1) t = 1; if (!t) exit 1 }' "$ilegibles" -; then
    return 1
  fi
  local aislada
  aislada="$tmp/$(echo "$archivo" | tr '/' '_').aislada.cpp"
  {
    echo "Un encabezado de terceros no se deja leer como Windows; se revisa solo lo propio del archivo:"
    sed -n '1,/error:/p' "$salida" | tail -n 4
  } >"$salida.aviso"
  if ! unidad_aislada "$archivo" >"$aislada" 2>>"$salida.aviso"; then
    cat "$salida.aviso" >"$salida"
    return 1
  fi
  if ! grep -q '^#line' "$aislada"; then
    echo "El archivo no tiene bloques de Windows propios que revisar aparte." >>"$salida.aviso"
    cat "$salida.aviso" >"$salida"
    return 1
  fi
  if "$cxx" "${banderas[@]}" -x c++ "$aislada" </dev/null >"$salida.2" 2>&1; then
    cat "$salida.aviso" "$salida.2" >"$salida"
    return 0
  fi
  {
    cat "$salida.aviso"
    echo "Su rama de Windows no compila sola a nivel de archivo (ver el comentario de tools/revisar-windows.sh):"
    cat "$salida.2"
  } >"$salida"
  return 1
}

# Un archivo por proceso, en paralelo; los resultados salen en orden.
declare -a pids=()
for i in "${!archivos[@]}"; do
  revisar "${archivos[$i]}" "$tmp/salida.$i" &
  pids[i]=$!
done
mal=0
for i in "${!archivos[@]}"; do
  if wait "${pids[$i]}"; then
    echo "ok  ${archivos[$i]}"
    [ -s "$tmp/salida.$i.aviso" ] && sed 's/^/    /' "$tmp/salida.$i.aviso"
  else
    echo "MAL ${archivos[$i]}"
    sed 's/^/    /' "$tmp/salida.$i"
    mal=1
  fi
done
# El recurso del programa (icono y versión), con los valores que CMake pone al configurar.
rc="$raiz/resources/bruvela.rc.in"
if [ -f "$rc" ] && [ $# -eq 0 ]; then
  sed -e "s|@BRUVELA_ICONO@|$raiz/resources/bruvela.ico|" -e 's/@BRUVELA_VERSION_COMAS@/0,0,0/' \
    -e 's/@BRUVELA_VERSION@/0.0.0/' "$rc" >"$tmp/bruvela.rc"
  if grep -q '@[A-Z_]*@' "$tmp/bruvela.rc"; then
    echo "MAL resources/bruvela.rc.in: queda un @…@ que esta revisión no sabe llenar"
    mal=1
  elif x86_64-w64-mingw32-windres "$tmp/bruvela.rc" -O coff -o "$tmp/bruvela.res" >"$tmp/salida.rc" 2>&1; then
    echo "ok  resources/bruvela.rc.in"
  else
    echo "MAL resources/bruvela.rc.in"
    sed 's/^/    /' "$tmp/salida.rc"
    mal=1
  fi
fi
if [ $mal -ne 0 ]; then
  echo "La revisión de Windows encontró errores." >&2
  exit 1
fi
echo "Las ramas de Windows compilan (${#archivos[@]} archivos)."
