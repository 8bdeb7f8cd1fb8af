/*
 * Reads and writes a serial port, with a Windows and a POSIX implementation behind the same class.
 * abrir checks, configures and claims the device, and only on success stores its handle.
 * leer_linea then appends raw bytes to pendiente_, and tomar_linea cuts whole lines out of it, so
 * one line may arrive over several reads. descartar_ is kept between calls and makes the next
 * stretch of input be thrown away up to its line ending. Both abrir and cerrar reset that shared
 * state, so no bytes pass from one connection to the next.
 */
#include "plataforma/puerto_serie.h"

#include <QFile>
#include <chrono>

#ifdef Q_OS_WIN
#include <windows.h>

#include <QRegularExpression>
#else
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#endif

namespace bruvela::plataforma {

namespace {

using Reloj = std::chrono::steady_clock;

// Clamped to 0 because a negative timeout makes poll wait forever. The cast truncates, so 0.9 ms
// left already counts as expired.
int milisegundos_restantes(Reloj::time_point limite) {
  auto r = std::chrono::duration_cast<std::chrono::milliseconds>(limite - Reloj::now()).count();
  return r > 0 ? static_cast<int>(r) : 0;
}

bool es_fin_de_linea(char c) { return c == '\n' || c == '\r'; }

qsizetype primer_fin_de_linea(const QByteArray& b) {
  for (qsizetype i = 0; i < b.size(); ++i)
    if (es_fin_de_linea(b.at(i))) return i;
  return -1;
}

// Un renglón de báscula mide unas decenas de bytes: tanto sin fin de línea es ruido (una
// velocidad equivocada) y no se deja crecer.
constexpr qsizetype LARGO_MAXIMO = 512;

}  // namespace

PuertoSerie::~PuertoSerie() { cerrar(); }

// Loops because dropping one piece may leave a complete line behind it. A returned line keeps its
// terminator and so is never empty, which lets leer_linea take an empty result as "more bytes
// needed".
QByteArray PuertoSerie::tomar_linea() {
  for (;;) {
    qsizetype fin = primer_fin_de_linea(pendiente_);
    // While discarding, everything up to and including the first terminator goes. With
    // "12\r\n3.5\r" the \r ends the discard, the leftover \n falls to the branch below, and
    // "3.5\r" is returned.
    if (descartar_) {
      if (fin < 0) {
        pendiente_.clear();
        return {};
      }
      pendiente_.remove(0, fin + 1);
      descartar_ = false;
      continue;
    }
    // Un fin de línea suelto al principio es la otra mitad de un \r\n partido entre lecturas.
    if (fin == 0) {
      pendiente_.remove(0, 1);
      continue;
    }
    // An overlong line whose terminator has already arrived is removed in one go, and the search
    // goes on behind it. A terminator at index 512 is still accepted; at 513 the line is dropped.
    if (fin > LARGO_MAXIMO) {
      pendiente_.remove(0, fin + 1);
      continue;
    }
    if (fin < 0) {
      // The rest of this line is still to come. Without descartar_ its tail would later be
      // returned as if it were a whole line.
      if (pendiente_.size() > LARGO_MAXIMO) {
        pendiente_.clear();
        descartar_ = true;
      }
      return {};
    }
    qsizetype largo = fin + 1;
    // With "ab\r\ncd", fin is 2 and largo grows from 3 to 4, so "ab\r\n" is returned and "cd"
    // stays. If the \n has not arrived yet, the line ends in \r and the next call drops the \n.
    if (pendiente_.at(fin) == '\r' && largo < pendiente_.size() && pendiente_.at(largo) == '\n') ++largo;
    QByteArray linea = pendiente_.left(largo);
    pendiente_.remove(0, largo);
    return linea;
  }
}

#ifdef Q_OS_WIN

namespace {

QString texto_error_windows(DWORD codigo) {
  switch (codigo) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
      return QStringLiteral("el puerto no existe");
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
      return QStringLiteral("está ocupado por otro programa");
    case ERROR_DEVICE_NOT_CONNECTED:
    case ERROR_BAD_COMMAND:
    case ERROR_GEN_FAILURE:
    case ERROR_OPERATION_ABORTED:
      return QStringLiteral("el dispositivo se desconectó");
    default:
      break;
  }
  // The system allocates this buffer, so it has to be released with LocalFree. trimmed removes the
  // line break that system messages end with; if there is no text for the code, its number is
  // shown.
  wchar_t* buf = nullptr;
  DWORD n = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                           nullptr, codigo, 0, reinterpret_cast<wchar_t*>(&buf), 0, nullptr);
  QString t = n ? QString::fromWCharArray(buf, static_cast<qsizetype>(n)).trimmed()
                : QStringLiteral("error %1 de Windows").arg(codigo);
  if (buf) LocalFree(buf);
  return t;
}

HANDLE como_handle(void* h) { return static_cast<HANDLE>(h); }

}  // namespace

// Closes first, since the port is opened without sharing and a handle still held here would block
// reopening it. manejador_ is assigned only at the end, so an exception leaves the object closed.
void PuertoSerie::abrir(const QString& nombre, int baudios, int bits, QChar paridad, int parada) {
  cerrar();
  // Solo nombres de puerto de comunicaciones: nunca una ruta de archivo cualquiera.
  static const QRegularExpression patron(QStringLiteral("^(\\\\\\\\\\.\\\\)?COM[0-9]{1,3}$"),
                                         QRegularExpression::CaseInsensitiveOption);
  if (!patron.match(nombre).hasMatch()) throw ErrorPuerto(QStringLiteral("no es un puerto serie"));
  // Windows needs the device prefix for ports above COM9: "COM12" becomes "\\.\COM12". A name that
  // already has it is left alone.
  QString ruta = nombre.startsWith(QLatin1String("\\\\.\\")) ? nombre : QStringLiteral("\\\\.\\") + nombre;
  // Sin compartir: nadie más puede abrir el puerto mientras lo tengamos.
  HANDLE h = CreateFileW(reinterpret_cast<const wchar_t*>(ruta.utf16()), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                         OPEN_EXISTING, 0, nullptr);
  // CreateFileW reports failure with INVALID_HANDLE_VALUE, not null, while null is what this class
  // uses for "closed".
  if (h == INVALID_HANDLE_VALUE) throw ErrorPuerto(texto_error_windows(GetLastError()));
  DCB dcb{};
  dcb.DCBlength = sizeof dcb;
  // GetCommState also fills dcb with the current settings, so fields not assigned below keep the
  // values the driver had.
  if (GetFileType(h) != FILE_TYPE_CHAR || !GetCommState(h, &dcb)) {
    CloseHandle(h);
    throw ErrorPuerto(QStringLiteral("no es un puerto serie"));
  }
  dcb.BaudRate = static_cast<DWORD>(baudios);
  dcb.ByteSize = static_cast<BYTE>(bits);
  dcb.Parity = paridad == QLatin1Char('E') ? EVENPARITY : paridad == QLatin1Char('O') ? ODDPARITY : NOPARITY;
  dcb.StopBits = parada == 2 ? TWOSTOPBITS : ONESTOPBIT;
  dcb.fBinary = TRUE;
  dcb.fParity = dcb.Parity != NOPARITY;
  // No flow control of any kind: DTR and RTS are simply held on, and XON/XOFF bytes arrive as
  // ordinary data.
  dcb.fOutxCtsFlow = FALSE;
  dcb.fOutxDsrFlow = FALSE;
  dcb.fDtrControl = DTR_CONTROL_ENABLE;
  dcb.fRtsControl = RTS_CONTROL_ENABLE;
  dcb.fOutX = FALSE;
  dcb.fInX = FALSE;
  if (!SetCommState(h, &dcb)) {
    // The code is saved before CloseHandle, which could overwrite it.
    DWORD e = GetLastError();
    CloseHandle(h);
    throw ErrorPuerto(texto_error_windows(e));
  }
  PurgeComm(h, PURGE_RXCLEAR);
  manejador_ = h;
  pendiente_.clear();
  descartar_ = false;
}

bool PuertoSerie::abierto() const { return manejador_ != nullptr; }

QByteArray PuertoSerie::leer_linea(int espera_ms) {
  if (!manejador_) return {};
  HANDLE h = como_handle(manejador_);
  // The deadline is fixed once, so bytes trickling in without a line ending cannot stretch the
  // total wait.
  auto limite = Reloj::now() + std::chrono::milliseconds(espera_ms);
  for (;;) {
    QByteArray linea = tomar_linea();
    if (!linea.isEmpty()) return linea;
    int resta = milisegundos_restantes(limite);
    // Con plazo: vuelve en cuanto llega un byte, o al vencerse. Sin plazo: solo lo ya recibido.
    COMMTIMEOUTS t = resta > 0 ? COMMTIMEOUTS{MAXDWORD, MAXDWORD, static_cast<DWORD>(resta), 0, 1000}
                               : COMMTIMEOUTS{MAXDWORD, 0, 0, 0, 1000};
    // Set again on each pass because the remaining time shrinks. The last field also limits writes
    // to 1000 ms.
    if (!SetCommTimeouts(h, &t)) throw ErrorPuerto(texto_error_windows(GetLastError()));
    char buf[1024];
    DWORD leidos = 0;
    if (!ReadFile(h, buf, sizeof buf, &leidos, nullptr)) throw ErrorPuerto(texto_error_windows(GetLastError()));
    // Nothing arrived in the time left. A partial line stays in pendiente_ for the next call.
    if (leidos == 0) return {};
    pendiente_.append(buf, static_cast<qsizetype>(leidos));
  }
}

void PuertoSerie::escribir(const QByteArray& datos) {
  if (!manejador_ || datos.isEmpty()) return;
  DWORD escritos = 0;
  if (!WriteFile(como_handle(manejador_), datos.constData(), static_cast<DWORD>(datos.size()), &escritos, nullptr))
    throw ErrorPuerto(texto_error_windows(GetLastError()));
}

void PuertoSerie::cerrar() noexcept {
  if (manejador_) CloseHandle(como_handle(manejador_));
  manejador_ = nullptr;
  pendiente_.clear();
  descartar_ = false;
}

#else

namespace {

QString texto_errno(int e) {
  switch (e) {
    case ENOENT:
      return QStringLiteral("el puerto no existe");
    case EACCES:
    case EPERM:
      return QStringLiteral("no hay permiso para usar el puerto");
    case EBUSY:
    case EWOULDBLOCK:
      return QStringLiteral("está ocupado por otro programa");
    case ENXIO:
    case ENODEV:
    case EIO:
      return QStringLiteral("el dispositivo se desconectó");
    default:
      return QString::fromLocal8Bit(std::strerror(e));
  }
}

// Returns 0 for a rate outside the list. That value equals B0, which asks the terminal to hang up,
// so abrir has to reject it before configuring.
speed_t velocidad(int baudios) {
  switch (baudios) {
    case 1200:
      return B1200;
    case 2400:
      return B2400;
    case 4800:
      return B4800;
    case 9600:
      return B9600;
    case 19200:
      return B19200;
    case 38400:
      return B38400;
    case 57600:
      return B57600;
    case 115200:
      return B115200;
    case 230400:
      return B230400;
    default:
      return 0;
  }
}

}  // namespace

void PuertoSerie::abrir(const QString& nombre, int baudios, int bits, QChar paridad, int parada) {
  cerrar();
  QByteArray ruta = QFile::encodeName(nombre);
  // Antes de abrir: un archivo común o una tubería no son un puerto y no se tocan.
  struct stat st {};
  // stat follows symbolic links, so a link that points to a serial device passes the check below.
  if (::stat(ruta.constData(), &st) != 0) throw ErrorPuerto(texto_errno(errno));
  if (!S_ISCHR(st.st_mode)) throw ErrorPuerto(QStringLiteral("no es un puerto serie"));
  speed_t v = velocidad(baudios);
  if (v == 0) throw ErrorPuerto(QStringLiteral("la velocidad de %1 baudios no es válida").arg(baudios));

  // O_NOCTTY keeps the port from becoming the controlling terminal of the process, O_NONBLOCK
  // avoids waiting for a carrier signal on opening, and O_CLOEXEC keeps the descriptor out of
  // programs launched later.
  int fd = ::open(ruta.constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) throw ErrorPuerto(texto_errno(errno));
  // Until fd_ is assigned at the end, cerrar knows nothing of this descriptor, so each failure has
  // to close it here. The callers' argument is evaluated before the call, so errno is read before
  // close can change it.
  auto fallar = [fd](const QString& causa) {
    ::close(fd);
    throw ErrorPuerto(causa);
  };
  if (!::isatty(fd)) fallar(QStringLiteral("no es un puerto serie"));
  // Un solo dueño: otro lector (de este u otro programa) recibe "ocupado".
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) fallar(texto_errno(errno == EWOULDBLOCK ? EBUSY : errno));
  ::ioctl(fd, TIOCEXCL);

  termios t{};
  if (::tcgetattr(fd, &t) != 0) fallar(texto_errno(errno));
  ::cfmakeraw(&t);
  // CLOCAL ignores the modem control lines, so a cable without carrier detect still works; CREAD
  // enables reception.
  t.c_cflag |= CLOCAL | CREAD;
  // The size, parity and stop bits are cleared first because the lines below only add bits, and
  // leftovers would mix with the new choice. Sizes other than 5, 6 or 7 end up as 8.
  t.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB | PARODD | CSTOPB | CRTSCTS);
  t.c_cflag |= bits == 7 ? CS7 : bits == 6 ? CS6 : bits == 5 ? CS5 : CS8;
  if (paridad == QLatin1Char('E')) t.c_cflag |= PARENB;
  if (paridad == QLatin1Char('O')) t.c_cflag |= PARENB | PARODD;
  if (parada == 2) t.c_cflag |= CSTOPB;
  t.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF | IXANY);
  // VMIN 1: sin datos, read() da EAGAIN; un 0 solo llega cuando la línea colgó.
  t.c_cc[VMIN] = 1;
  t.c_cc[VTIME] = 0;
  ::cfsetispeed(&t, v);
  ::cfsetospeed(&t, v);
  if (::tcsetattr(fd, TCSANOW, &t) != 0) fallar(texto_errno(errno));
  ::tcflush(fd, TCIFLUSH);
  fd_ = fd;
  pendiente_.clear();
  descartar_ = false;
}

bool PuertoSerie::abierto() const { return fd_ >= 0; }

QByteArray PuertoSerie::leer_linea(int espera_ms) {
  if (fd_ < 0) return {};
  auto limite = Reloj::now() + std::chrono::milliseconds(espera_ms);
  for (;;) {
    QByteArray linea = tomar_linea();
    if (!linea.isEmpty()) return linea;
    // Con el plazo vencido, poll con 0 aún toma lo que ya llegó.
    pollfd p{fd_, POLLIN, 0};
    int r = ::poll(&p, 1, milisegundos_restantes(limite));
    if (r < 0) {
      // A signal interrupted the wait; the next pass computes the remaining time again, so the
      // deadline holds.
      if (errno == EINTR) continue;
      throw ErrorPuerto(texto_errno(errno));
    }
    if (r == 0) return {};
    // Looked at before the hang-up flags, so bytes received just before a disconnection are still
    // delivered.
    if (p.revents & POLLIN) {
      char buf[1024];
      ssize_t n = ::read(fd_, buf, sizeof buf);
      if (n > 0) {
        pendiente_.append(buf, n);
        continue;
      }
      if (n == 0) throw ErrorPuerto(texto_errno(EIO));
      if (errno == EAGAIN || errno == EINTR) continue;
      throw ErrorPuerto(texto_errno(errno));
    }
    // Colgado o con error sin nada que leer: el cable se desconectó; seguir sería girar en vacío.
    if (p.revents & (POLLHUP | POLLERR | POLLNVAL)) throw ErrorPuerto(texto_errno(EIO));
  }
}

// write may accept only part of the data, so hecho marks where to resume. The 1000 ms cover the
// whole call, not each piece, and are checked only when the port refuses data or a signal
// interrupts.
void PuertoSerie::escribir(const QByteArray& datos) {
  if (fd_ < 0) return;
  qsizetype hecho = 0;
  auto limite = Reloj::now() + std::chrono::milliseconds(1000);
  while (hecho < datos.size()) {
    ssize_t n = ::write(fd_, datos.constData() + hecho, static_cast<size_t>(datos.size() - hecho));
    if (n > 0) {
      hecho += n;
      continue;
    }
    if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
      int resta = milisegundos_restantes(limite);
      if (resta <= 0) throw ErrorPuerto(QStringLiteral("el puerto no acepta datos"));
      pollfd p{fd_, POLLOUT, 0};
      ::poll(&p, 1, resta);
      continue;
    }
    throw ErrorPuerto(texto_errno(n < 0 ? errno : EIO));
  }
}

void PuertoSerie::cerrar() noexcept {
  if (fd_ >= 0) {
    ::ioctl(fd_, TIOCNXCL);
    ::flock(fd_, LOCK_UN);
    ::close(fd_);
  }
  fd_ = -1;
  pendiente_.clear();
  descartar_ = false;
}

#endif

}  // namespace bruvela::plataforma
