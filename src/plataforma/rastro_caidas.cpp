#include "plataforma/rastro_caidas.h"

#include <QDateTime>
#include <QDir>
#include <QFile>

#include <cstddef>
#include <cstring>

#include "plataforma/bitacora.h"

#ifdef Q_OS_WIN
// dbghelp.h necesita los tipos de windows.h antes.
#include <windows.h>

#include <dbghelp.h>

#include <cstdio>
#include <cstdlib>
#include <exception>
#else
#include <execinfo.h>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>
#endif

namespace bruvela::plataforma {

namespace {

QString ruta_marca_sin_crear() { return QDir(carpeta_bitacora()).filePath(QStringLiteral("bruvela.caida")); }

// Copia con su cero final; false si no cabe (entonces ese dato no se usa al morir).
template <std::size_t N>
bool copiar(char (&destino)[N], const QByteArray& origen) {
  if (origen.size() + 1 > static_cast<qsizetype>(N)) {
    destino[0] = '\0';
    return false;
  }
  std::memcpy(destino, origen.constData(), static_cast<std::size_t>(origen.size()));
  destino[origen.size()] = '\0';
  return true;
}

char encabezado[160];  // " [caída] Bruvela <versión> terminó por "

#ifndef Q_OS_WIN

char ruta_log[4096];
char ruta_marca[4096];
int fd_log = -1;         // abierto al arrancar: si al morir ya no se puede abrir la ruta, queda este
int tubo[2] = {-1, -1};  // backtrace_symbols_fd escribe aquí cada marco para juntarlos en un renglón
long desfase_utc = 0;    // segundos de la hora local sobre la UTC, tomados al arrancar
alignas(16) char pila_alterna[64 * 1024];  // para morir bien también por falta de pila

constexpr int SENALES[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};

std::size_t longitud(const char* s) {
  std::size_t n = 0;
  while (s[n]) ++n;
  return n;
}

void escribir(int fd, const char* s, std::size_t n) {
  while (n > 0) {
    const ssize_t k = ::write(fd, s, n);
    if (k < 0 && errno == EINTR) continue;
    if (k <= 0) return;
    s += k;
    n -= static_cast<std::size_t>(k);
  }
}
void escribir(int fd, const char* s) { escribir(fd, s, longitud(s)); }

void dos_cifras(char* p, long v) {
  p[0] = static_cast<char>('0' + v / 10 % 10);
  p[1] = static_cast<char>('0' + v % 10);
}

// "AAAA-MM-DD hh:mm:ss" sin localtime (que no es segura dentro de una señal).
void fecha_local(char (&r)[20]) {
  const long long t = static_cast<long long>(::time(nullptr)) + desfase_utc;
  long long dias = t / 86400, seg = t % 86400;
  if (seg < 0) seg += 86400, --dias;
  // De días desde 1970-01-01 a fecha civil.
  dias += 719468;
  const long long era = (dias >= 0 ? dias : dias - 146096) / 146097;
  const long long doe = dias - era * 146097;
  const long long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const long long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const long long mp = (5 * doy + 2) / 153;
  const long d = static_cast<long>(doy - (153 * mp + 2) / 5 + 1);
  const long m = static_cast<long>(mp < 10 ? mp + 3 : mp - 9);
  const long a = static_cast<long>(yoe + era * 400 + (m <= 2 ? 1 : 0));
  dos_cifras(r, a / 100);
  dos_cifras(r + 2, a % 100);
  r[4] = '-';
  dos_cifras(r + 5, m);
  r[7] = '-';
  dos_cifras(r + 8, d);
  r[10] = ' ';
  dos_cifras(r + 11, static_cast<long>(seg / 3600));
  r[13] = ':';
  dos_cifras(r + 14, static_cast<long>(seg / 60 % 60));
  r[16] = ':';
  dos_cifras(r + 17, static_cast<long>(seg % 60));
  r[19] = '\0';
}

const char* nombre_de(int senal) {
  switch (senal) {
    case SIGSEGV:
      return "SIGSEGV";
    case SIGBUS:
      return "SIGBUS";
    case SIGFPE:
      return "SIGFPE";
    case SIGILL:
      return "SIGILL";
    case SIGABRT:
      return "SIGABRT";
    default:
      return "otra señal";
  }
}

// Un marco por vez por el tubo, sin su salto de renglón.
void escribir_marco(int fd, void* marco) {
  if (tubo[0] < 0) {
    escribir(fd, "?");
    return;
  }
  backtrace_symbols_fd(&marco, 1, tubo[1]);
  char trozo[512];
  for (;;) {
    const ssize_t k = ::read(tubo[0], trozo, sizeof trozo);
    if (k < 0 && errno == EINTR) continue;
    if (k <= 0) return;
    const bool fin = trozo[k - 1] == '\n';
    escribir(fd, trozo, static_cast<std::size_t>(fin ? k - 1 : k));
    if (fin) return;
  }
}

void al_morir(int senal, siginfo_t*, void*) {
  const int guardado = errno;
  int fd = ruta_log[0] ? ::open(ruta_log, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600) : -1;
  const bool propio = fd >= 0;
  if (!propio) fd = fd_log;
  if (fd >= 0) {
    char fecha[20];
    fecha_local(fecha);
    escribir(fd, fecha);
    escribir(fd, encabezado);
    escribir(fd, nombre_de(senal));
    escribir(fd, "; pila:");
    void* marcos[64];
    const int n = backtrace(marcos, 64);
    for (int i = 0; i < n; ++i) {
      escribir(fd, " | ");
      escribir_marco(fd, marcos[i]);
    }
    escribir(fd, "\n");
    if (propio) ::close(fd);
  }
  if (ruta_marca[0]) {
    const int m = ::open(ruta_marca, O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    if (m >= 0) ::close(m);
  }
  errno = guardado;
  // La acción ya volvió a la de siempre (SA_RESETHAND): el proceso muere por la misma señal.
  ::raise(senal);
}

void instalar_en_el_sistema(const QString& ruta) {
  copiar(ruta_log, QFile::encodeName(ruta));
  copiar(ruta_marca, QFile::encodeName(ruta_marca_sin_crear()));
  if (ruta_log[0]) fd_log = ::open(ruta_log, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
  if (::pipe(tubo) == 0) {
    for (int f : tubo) {
      ::fcntl(f, F_SETFL, ::fcntl(f, F_GETFL) | O_NONBLOCK);
      ::fcntl(f, F_SETFD, FD_CLOEXEC);
    }
  } else {
    tubo[0] = tubo[1] = -1;
  }
  desfase_utc = QDateTime::currentDateTime().offsetFromUtc();
  // La primera llamada carga libgcc (y pide memoria): que eso pase ahora y no al morir.
  void* calentar[2];
  backtrace(calentar, 2);

  stack_t pila{};
  pila.ss_sp = pila_alterna;
  pila.ss_size = sizeof pila_alterna;
  ::sigaltstack(&pila, nullptr);
  struct sigaction accion {};
  accion.sa_sigaction = al_morir;
  accion.sa_flags = SA_SIGINFO | SA_RESETHAND | SA_NODEFER | SA_ONSTACK;
  sigemptyset(&accion.sa_mask);
  for (int s : SENALES) ::sigaction(s, &accion, nullptr);
}

#else

wchar_t ruta_log[MAX_PATH * 4];
wchar_t ruta_marca[MAX_PATH * 4];
wchar_t carpeta[MAX_PATH * 4];

template <std::size_t N>
bool copiar_ancho(wchar_t (&destino)[N], const QString& origen) {
  const QString nativa = QDir::toNativeSeparators(origen);
  if (nativa.size() + 1 > static_cast<qsizetype>(N)) {
    destino[0] = L'\0';
    return false;
  }
  const qsizetype n = nativa.toWCharArray(destino);
  destino[n] = L'\0';
  return true;
}

void escribir(HANDLE h, const char* s, DWORD n) {
  DWORD escritos = 0;
  WriteFile(h, s, n, &escritos, nullptr);
}

// El minivolcado lleva la pila de cada hilo; el renglón de la bitácora dice dónde quedó.
LONG WINAPI al_morir(EXCEPTION_POINTERS* excepcion) {
  SYSTEMTIME t;
  GetLocalTime(&t);
  wchar_t volcado[MAX_PATH * 4 + 64];
  _snwprintf(volcado, sizeof volcado / sizeof volcado[0] - 1, L"%ls\\bruvela-%04u%02u%02u-%02u%02u%02u.dmp", carpeta,
             t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute, t.wSecond);
  volcado[sizeof volcado / sizeof volcado[0] - 1] = L'\0';
  bool hecho = false;
  HANDLE archivo = CreateFileW(volcado, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (archivo != INVALID_HANDLE_VALUE) {
    MINIDUMP_EXCEPTION_INFORMATION info{};
    info.ThreadId = GetCurrentThreadId();
    info.ExceptionPointers = excepcion;
    info.ClientPointers = FALSE;
    hecho = MiniDumpWriteDump(GetCurrentProcess(), GetCurrentProcessId(), archivo, MiniDumpNormal,
                              excepcion ? &info : nullptr, nullptr, nullptr) != FALSE;
    CloseHandle(archivo);
  }
  HANDLE log = CreateFileW(ruta_log, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
  if (log != INVALID_HANDLE_VALUE) {
    char renglon[256];
    const DWORD codigo = excepcion && excepcion->ExceptionRecord ? excepcion->ExceptionRecord->ExceptionCode : 0;
    const void* donde =
        excepcion && excepcion->ExceptionRecord ? excepcion->ExceptionRecord->ExceptionAddress : nullptr;
    int n = std::snprintf(renglon, sizeof renglon, "%04u-%02u-%02u %02u:%02u:%02u%sla excepción 0x%08lX en %p; ",
                          t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute, t.wSecond, encabezado,
                          static_cast<unsigned long>(codigo), donde);
    if (n > 0)
      escribir(log, renglon, static_cast<DWORD>(n < static_cast<int>(sizeof renglon) ? n : sizeof renglon - 1));
    char ruta[MAX_PATH * 12];
    const int m = hecho ? WideCharToMultiByte(CP_UTF8, 0, volcado, -1, ruta, sizeof ruta, nullptr, nullptr) : 0;
    if (m > 1) {
      static const char pila[] = "pila en el minivolcado ";
      escribir(log, pila, sizeof pila - 1);
      escribir(log, ruta, static_cast<DWORD>(m - 1));
    } else {
      static const char sin[] = "no se pudo escribir el minivolcado";
      escribir(log, sin, sizeof sin - 1);
    }
    escribir(log, "\r\n", 2);
    CloseHandle(log);
  }
  HANDLE marca = CreateFileW(ruta_marca, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (marca != INVALID_HANDLE_VALUE) CloseHandle(marca);
  return EXCEPTION_EXECUTE_HANDLER;
}

// Una excepción de C++ que nadie atrapó pasa por el mismo filtro.
[[noreturn]] void al_terminar() {
  RaiseException(0xE0000001u, EXCEPTION_NONCONTINUABLE, 0, nullptr);
  std::abort();
}

void instalar_en_el_sistema(const QString& ruta) {
  copiar_ancho(ruta_log, ruta);
  copiar_ancho(ruta_marca, ruta_marca_sin_crear());
  copiar_ancho(carpeta, carpeta_bitacora());
  SetUnhandledExceptionFilter(al_morir);
  std::set_terminate(al_terminar);
}

#endif

}  // namespace

void instalar_rastro_de_caidas(const QString& version) {
  QDir().mkpath(carpeta_bitacora());
  copiar(encabezado, QStringLiteral(" [caída] Bruvela %1 terminó por ").arg(version).toUtf8());
  instalar_en_el_sistema(ruta_bitacora());
}

QString ruta_marca_de_caida() { return ruta_marca_sin_crear(); }

std::optional<QString> caida_anterior() {
  const QString marca = ruta_marca_sin_crear();
  if (!QFile::exists(marca)) return std::nullopt;
  QFile::remove(marca);
  return ruta_bitacora();
}

}  // namespace bruvela::plataforma
