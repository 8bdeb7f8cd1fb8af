#include "plataforma/candado.h"

#include <QFile>

#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#endif

namespace bruvela::plataforma {

Candado::~Candado() { soltar(); }

#ifdef Q_OS_WIN

ResultadoCandado Candado::tomar(const QString& ruta) {
  soltar();
  HANDLE h = CreateFileW(reinterpret_cast<LPCWSTR>(ruta.utf16()), GENERIC_READ | GENERIC_WRITE,
                         FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  // Abrir sin permiso no es que otro lo tenga: el candado lo niega LockFileEx, no CreateFile.
  if (h == INVALID_HANDLE_VALUE)
    return GetLastError() == ERROR_ACCESS_DENIED ? ResultadoCandado::sin_permiso : ResultadoCandado::no_disponible;
  LARGE_INTEGER tam{};
  if (GetFileSizeEx(h, &tam) && tam.QuadPart == 0) {
    DWORD escritos = 0;
    WriteFile(h, "x", 1, &escritos, nullptr);
    FlushFileBuffers(h);
  }
  OVERLAPPED ov{};
  if (!LockFileEx(h, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &ov)) {
    DWORD e = GetLastError();
    CloseHandle(h);
    return (e == ERROR_LOCK_VIOLATION || e == ERROR_ACCESS_DENIED) ? ResultadoCandado::ocupado
                                                                   : ResultadoCandado::no_disponible;
  }
  manejador_ = h;
  return ResultadoCandado::tomado;
}

void Candado::soltar() {
  if (manejador_) CloseHandle(static_cast<HANDLE>(manejador_));
  manejador_ = nullptr;
}

bool Candado::tomado() const { return manejador_ != nullptr; }

#else

ResultadoCandado Candado::tomar(const QString& ruta) {
  soltar();
  QByteArray r = QFile::encodeName(ruta);
  int fd = ::open(r.constData(), O_RDWR | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  // open() no mira candados: EACCES (o EROFS) aquí es la carpeta o el archivo sin permiso de escritura.
  if (fd < 0)
    return errno == EACCES || errno == EROFS || errno == EPERM ? ResultadoCandado::sin_permiso
                                                               : ResultadoCandado::no_disponible;
  char c;
  if (::pread(fd, &c, 1, 0) == 0) {
    if (::write(fd, "x", 1) == 1) ::fsync(fd);
  }
  // Candado de descripción de archivo abierto: choca también con otra apertura del mismo proceso,
  // y muere con el proceso pase lo que pase.
  struct flock fl {};
  fl.l_type = F_WRLCK;
  fl.l_whence = SEEK_SET;
  fl.l_start = 0;
  fl.l_len = 1;
  if (::fcntl(fd, F_OFD_SETLK, &fl) != 0) {
    int e = errno;
    ::close(fd);
    return (e == EACCES || e == EAGAIN) ? ResultadoCandado::ocupado : ResultadoCandado::no_disponible;
  }
  fd_ = fd;
  return ResultadoCandado::tomado;
}

void Candado::soltar() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

bool Candado::tomado() const { return fd_ >= 0; }

#endif

}  // namespace bruvela::plataforma
