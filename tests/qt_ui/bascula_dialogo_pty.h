#pragma once

// Una báscula de mentira al otro lado de una pseudo-terminal: manda un renglón cada tanto.

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <stdexcept>
#include <thread>

#include <QByteArray>
#include <QString>

namespace bruvela::pruebas {

class BasculaPty {
 public:
  BasculaPty() {
    maestro_ = ::posix_openpt(O_RDWR | O_NOCTTY);
    if (maestro_ < 0 || ::grantpt(maestro_) != 0 || ::unlockpt(maestro_) != 0) throw std::runtime_error("sin pty");
    ruta_ = QString::fromLocal8Bit(::ptsname(maestro_));
    // El esclavo abierto aquí en crudo: nada hace eco y el maestro no ve EIO entre aperturas.
    esclavo_ = ::open(ruta_.toLocal8Bit().constData(), O_RDWR | O_NOCTTY);
    termios t{};
    ::tcgetattr(esclavo_, &t);
    ::cfmakeraw(&t);
    ::tcsetattr(esclavo_, TCSANOW, &t);
    ::fcntl(maestro_, F_SETFL, ::fcntl(maestro_, F_GETFL) | O_NONBLOCK);
  }
  ~BasculaPty() {
    parar();
    if (maestro_ >= 0) ::close(maestro_);
    if (esclavo_ >= 0) ::close(esclavo_);
  }
  BasculaPty(const BasculaPty&) = delete;
  BasculaPty& operator=(const BasculaPty&) = delete;

  const QString& ruta() const { return ruta_; }

  void transmitir(QByteArray linea, std::chrono::milliseconds cada = std::chrono::milliseconds(40)) {
    parar();
    corre_ = true;
    hilo_ = std::thread([this, linea, cada] {
      while (corre_) {
        [[maybe_unused]] ssize_t n = ::write(maestro_, linea.constData(), static_cast<size_t>(linea.size()));
        std::this_thread::sleep_for(cada);
      }
    });
  }
  void parar() {
    corre_ = false;
    if (hilo_.joinable()) hilo_.join();
  }

 private:
  int maestro_ = -1;
  int esclavo_ = -1;
  QString ruta_;
  std::thread hilo_;
  std::atomic<bool> corre_{false};
};

}  // namespace bruvela::pruebas
