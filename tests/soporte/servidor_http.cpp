#include "soporte/servidor_http.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <stdexcept>

namespace bruvela::pruebas {

ServidorHttp::ServidorHttp(std::function<Respuesta(const Peticion&)> manejar) : manejar_(std::move(manejar)) {
  socket_ = ::socket(AF_INET, SOCK_STREAM, 0);
  int si = 1;
  ::setsockopt(socket_, SOL_SOCKET, SO_REUSEADDR, &si, sizeof si);
  sockaddr_in dir{};
  dir.sin_family = AF_INET;
  dir.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  dir.sin_port = 0;
  if (::bind(socket_, reinterpret_cast<sockaddr*>(&dir), sizeof dir) != 0 || ::listen(socket_, 16) != 0)
    throw std::runtime_error("no se pudo abrir el servidor de prueba");
  socklen_t largo = sizeof dir;
  ::getsockname(socket_, reinterpret_cast<sockaddr*>(&dir), &largo);
  puerto_ = ntohs(dir.sin_port);
  hilo_ = std::thread([this] {
    while (!parar_) {
      pollfd p{socket_, POLLIN, 0};
      if (::poll(&p, 1, 50) <= 0) continue;
      int cliente = ::accept(socket_, nullptr, nullptr);
      if (cliente >= 0) atender(cliente);
    }
  });
}

ServidorHttp::~ServidorHttp() {
  parar_ = true;
  if (hilo_.joinable()) hilo_.join();
  ::close(socket_);
}

std::string ServidorHttp::url(const std::string& ruta) const {
  return "http://127.0.0.1:" + std::to_string(puerto_) + ruta;
}

std::vector<ServidorHttp::Peticion> ServidorHttp::recibidas() {
  std::lock_guard<std::mutex> l(mutex_);
  return recibidas_;
}

void ServidorHttp::atender(int cliente) {
  std::string datos;
  char buf[4096];
  std::size_t fin_cabecera = std::string::npos;
  std::size_t largo_cuerpo = 0;
  auto limite = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (std::chrono::steady_clock::now() < limite) {
    pollfd p{cliente, POLLIN, 0};
    if (::poll(&p, 1, 50) <= 0) {
      if (parar_) break;
      continue;
    }
    ssize_t n = ::recv(cliente, buf, sizeof buf, 0);
    if (n <= 0) break;
    datos.append(buf, static_cast<std::size_t>(n));
    if (fin_cabecera == std::string::npos) {
      fin_cabecera = datos.find("\r\n\r\n");
      if (fin_cabecera != std::string::npos) {
        auto pos = datos.find("Content-Length:");
        if (pos == std::string::npos) pos = datos.find("content-length:");
        if (pos != std::string::npos && pos < fin_cabecera) largo_cuerpo = std::stoul(datos.substr(pos + 15));
      }
    }
    if (fin_cabecera != std::string::npos && datos.size() >= fin_cabecera + 4 + largo_cuerpo) break;
  }
  Peticion pet;
  if (fin_cabecera != std::string::npos) {
    std::string primera = datos.substr(0, datos.find("\r\n"));
    auto e1 = primera.find(' ');
    auto e2 = primera.find(' ', e1 + 1);
    pet.metodo = primera.substr(0, e1);
    pet.ruta = primera.substr(e1 + 1, e2 - e1 - 1);
    pet.cabeceras = datos.substr(0, fin_cabecera);
    pet.cuerpo = datos.substr(fin_cabecera + 4);
  }
  {
    std::lock_guard<std::mutex> l(mutex_);
    recibidas_.push_back(pet);
  }
  Respuesta r = manejar_(pet);
  if (r.demora_ms > 0) {
    auto hasta = std::chrono::steady_clock::now() + std::chrono::milliseconds(r.demora_ms);
    while (!parar_ && std::chrono::steady_clock::now() < hasta)
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  std::string salida = "HTTP/1.0 " + std::to_string(r.estado) + " X\r\nContent-Type: " + r.tipo +
                       "\r\nContent-Length: " + std::to_string(r.cuerpo.size()) + "\r\n";
  if (!r.ubicacion.empty()) salida += "Location: " + r.ubicacion + "\r\n";
  salida += "Connection: close\r\n\r\n" + r.cuerpo;
  ::send(cliente, salida.data(), salida.size(), MSG_NOSIGNAL);
  ::shutdown(cliente, SHUT_RDWR);
  ::close(cliente);
}

}  // namespace bruvela::pruebas
