#pragma once

// Apoyo de las pruebas del servidor del teléfono: un cliente TCP crudo en 127.0.0.1 que manda bytes
// tal cual y lee hasta que el servidor cierra, y la respuesta HTTP desarmada.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include <QString>

namespace bruvela::pruebas {

class ClienteCrudo {
 public:
  explicit ClienteCrudo(int puerto) {
    fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(puerto));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    conectado_ = ::connect(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
  }
  ~ClienteCrudo() {
    if (fd_ >= 0) ::close(fd_);
  }
  ClienteCrudo(const ClienteCrudo&) = delete;
  ClienteCrudo& operator=(const ClienteCrudo&) = delete;

  bool conectado() const { return conectado_; }

  // Manda todo; false si el servidor ya cerró.
  bool mandar(std::string_view bytes) {
    while (!bytes.empty()) {
      const ssize_t n = ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
      if (n <= 0) return false;
      bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
  }
  void cerrar_envio() { ::shutdown(fd_, SHUT_WR); }

  // Lo que llegue hasta que el servidor cierre; nullopt si en `limite_ms` no cerró.
  std::optional<std::string> leer_hasta_el_cierre(int limite_ms = 5000) {
    std::string r;
    const auto fin = std::chrono::steady_clock::now() + std::chrono::milliseconds(limite_ms);
    for (;;) {
      const auto falta =
          std::chrono::duration_cast<std::chrono::milliseconds>(fin - std::chrono::steady_clock::now()).count();
      if (falta <= 0) return std::nullopt;
      pollfd p{fd_, POLLIN, 0};
      if (::poll(&p, 1, static_cast<int>(falta)) <= 0) continue;
      char trozo[16384];
      const ssize_t n = ::recv(fd_, trozo, sizeof trozo, 0);
      if (n <= 0) {
        cerrado_con_reinicio_ = n < 0;
        return r;
      }
      r.append(trozo, static_cast<std::size_t>(n));
    }
  }
  // Si el servidor ya cerró (sin esperar).
  bool ya_cerro() {
    pollfd p{fd_, POLLIN, 0};
    if (::poll(&p, 1, 0) <= 0) return false;
    char c;
    return ::recv(fd_, &c, 1, MSG_PEEK) <= 0;
  }
  bool cerrado_con_reinicio() const { return cerrado_con_reinicio_; }

 private:
  int fd_ = -1;
  bool conectado_ = false;
  bool cerrado_con_reinicio_ = false;
};

struct RespuestaHttp {
  std::string linea;  // "HTTP/1.0 200 OK"
  int codigo = 0;
  std::map<std::string, std::string> campos;  // nombres en minúsculas
  std::string cuerpo;
};

inline std::optional<RespuestaHttp> desarmar(const std::string& crudo) {
  const auto fin = crudo.find("\r\n\r\n");
  if (fin == std::string::npos) return std::nullopt;
  RespuestaHttp r;
  r.cuerpo = crudo.substr(fin + 4);
  std::size_t i = crudo.find("\r\n");
  r.linea = crudo.substr(0, i);
  if (r.linea.size() < 12) return std::nullopt;
  r.codigo = std::stoi(r.linea.substr(9, 3));
  while (i < fin) {
    const std::size_t j = crudo.find("\r\n", i + 2);
    const std::string c = crudo.substr(i + 2, j - i - 2);
    const auto dos = c.find(':');
    std::string nombre = c.substr(0, dos);
    for (char& ch : nombre) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    std::string valor = c.substr(dos + 1);
    while (!valor.empty() && valor.front() == ' ') valor.erase(0, 1);
    r.campos[nombre] = valor;
    i = j;
  }
  return r;
}

// Una petición entera por una conexión nueva; nullopt si el servidor cerró sin contestar.
inline std::optional<RespuestaHttp> pedir(int puerto, std::string_view crudo, int limite_ms = 5000) {
  ClienteCrudo c(puerto);
  if (!c.conectado() || !c.mandar(crudo)) return std::nullopt;
  auto leido = c.leer_hasta_el_cierre(limite_ms);
  if (!leido) return std::nullopt;
  return desarmar(*leido);
}

inline std::string post(const std::string& ruta, const std::string& cuerpo) {
  return "POST " + ruta +
         " HTTP/1.0\r\nContent-Type: application/json\r\nContent-Length: " + std::to_string(cuerpo.size()) +
         "\r\n\r\n" + cuerpo;
}

}  // namespace bruvela::pruebas
