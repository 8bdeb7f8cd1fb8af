#pragma once

// Una báscula de mentira al otro lado de una pseudo-terminal: manda renglones cada tanto, o uno
// por cada pedido que recibe, y se le puede "jalar el cable".

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <stdexcept>
#include <thread>

#include <QByteArray>
#include <QString>

namespace bruvela::pruebas {

// La báscula de mentira del otro lado del cable: el maestro de una pseudo-terminal.
class BasculaPty {
 public:
  BasculaPty() {
    maestro_ = ::posix_openpt(O_RDWR | O_NOCTTY);
    if (maestro_ < 0 || ::grantpt(maestro_) != 0 || ::unlockpt(maestro_) != 0) throw std::runtime_error("sin pty");
    ruta_ = QString::fromLocal8Bit(::ptsname(maestro_));
    // Un extremo esclavo abierto por la prueba, en crudo, para que nada haga eco antes de que
    // el lector lo configure y para que el maestro no vea EIO entre aperturas.
    esclavo_ = ::open(ruta_.toLocal8Bit().constData(), O_RDWR | O_NOCTTY);
    termios t{};
    ::tcgetattr(esclavo_, &t);
    ::cfmakeraw(&t);
    ::tcsetattr(esclavo_, TCSANOW, &t);
    ::fcntl(maestro_, F_SETFL, ::fcntl(maestro_, F_GETFL) | O_NONBLOCK);
  }
  ~BasculaPty() {
    parar();
    desconectar();
    if (esclavo_ >= 0) ::close(esclavo_);
  }

  const QString& ruta() const { return ruta_; }

  // Manda `linea` cada `cada` (de inicio a inicio) mientras corre; si `por_pedido`, solo una por
  // cada byte recibido. Con `baudios`, cada byte sale al paso de esa velocidad (10 bits por byte,
  // 8N1), como por un cable de verdad; con 0, todo el renglón de una vez.
  void transmitir(std::function<QByteArray()> linea, bool por_pedido,
                  std::chrono::milliseconds cada = std::chrono::milliseconds(20), int baudios = 0) {
    parar();
    corre_ = true;
    hilo_ = std::thread([this, linea = std::move(linea), por_pedido, cada, baudios] {
      auto siguiente = std::chrono::steady_clock::now();
      while (corre_) {
        if (por_pedido) {
          pollfd p{maestro_, POLLIN, 0};
          if (::poll(&p, 1, 10) <= 0) continue;
          char buf[64];
          ssize_t n = ::read(maestro_, buf, sizeof buf);
          for (ssize_t i = 0; i < n; ++i) {
            {
              std::lock_guard l(candado_);
              pedidos_.append(buf[i]);
            }
            enviar(linea(), baudios);
          }
        } else {
          enviar(linea(), baudios);
          siguiente += cada;
          std::this_thread::sleep_until(siguiente);
        }
      }
    });
  }
  // El mismo renglón una y otra vez.
  void transmitir(QByteArray linea, std::chrono::milliseconds cada = std::chrono::milliseconds(40), int baudios = 0) {
    transmitir([linea] { return linea; }, false, cada, baudios);
  }
  // Manda `datos` desde el hilo de quien llama, al paso de `baudios` (0: de una vez), y vuelve
  // cuando salió el último byte. Solo con la transmisión parada.
  void enviar(const QByteArray& datos, int baudios) {
    if (maestro_ < 0) return;
    if (baudios <= 0) {
      if (::write(maestro_, datos.constData(), static_cast<size_t>(datos.size())) == datos.size()) ++enviadas_;
      return;
    }
    const auto por_byte = std::chrono::nanoseconds(10'000'000'000LL / baudios);
    auto siguiente = std::chrono::steady_clock::now();
    bool completo = true;
    for (char c : datos) {
      siguiente += por_byte;
      std::this_thread::sleep_until(siguiente);
      completo = ::write(maestro_, &c, 1) == 1 && completo;
    }
    if (completo) ++enviadas_;
  }
  void parar() {
    corre_ = false;
    if (hilo_.joinable()) hilo_.join();
  }
  // Desconectar el cable: el esclavo queda colgado.
  void desconectar() {
    parar();
    if (maestro_ >= 0) ::close(maestro_);
    maestro_ = -1;
  }
  QByteArray pedidos() const {
    std::lock_guard l(candado_);
    return pedidos_;
  }
  int enviadas() const { return enviadas_; }

 private:
  int maestro_ = -1;
  int esclavo_ = -1;
  QString ruta_;
  std::thread hilo_;
  std::atomic<bool> corre_{false};
  std::atomic<int> enviadas_{0};
  mutable std::mutex candado_;
  QByteArray pedidos_;
};

}  // namespace bruvela::pruebas
