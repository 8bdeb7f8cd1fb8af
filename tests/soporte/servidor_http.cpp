/*
 * A small HTTP or HTTPS server for tests, listening on loopback and run by a single thread. That
 * thread accepts a connection, completes the TLS handshake if there is a context, reads one
 * request, records it, asks the test's handler for a reply, sends it and closes. Connections are
 * served strictly one after another, so a slow reply holds back the next client. The recorded
 * requests are shared with the test's thread under a mutex, and destruction raises a stop flag
 * that the waiting loops check.
 */
#include "soporte/servidor_http.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <openssl/bio.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <sys/time.h>

#include <csignal>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstring>
#include <memory>
#include <stdexcept>

namespace bruvela::pruebas {

ServidorHttp::ServidorHttp(std::function<Respuesta(const Peticion&)> manejar) : manejar_(std::move(manejar)) {
  abrir();
}

void ServidorHttp::abrir() {
  socket_ = ::socket(AF_INET, SOCK_STREAM, 0);
  int si = 1;
  ::setsockopt(socket_, SOL_SOCKET, SO_REUSEADDR, &si, sizeof si);
  sockaddr_in dir{};
  dir.sin_family = AF_INET;
  dir.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // Port 0 lets the system pick a free one, so servers can coexist; getsockname then tells which
  // it was.
  dir.sin_port = 0;
  if (::bind(socket_, reinterpret_cast<sockaddr*>(&dir), sizeof dir) != 0 || ::listen(socket_, 16) != 0)
    throw std::runtime_error("no se pudo abrir el servidor de prueba");
  socklen_t largo = sizeof dir;
  ::getsockname(socket_, reinterpret_cast<sockaddr*>(&dir), &largo);
  puerto_ = ntohs(dir.sin_port);
  hilo_ = std::thread([this] {
    while (!parar_) {
      pollfd p{socket_, POLLIN, 0};
      // Waits at most 50 ms at a time, because a blocking accept would never notice `parar_` and
      // the destructor's join would hang.
      if (::poll(&p, 1, 50) <= 0) continue;
      int cliente = ::accept(socket_, nullptr, nullptr);
      if (cliente >= 0) atender(cliente);
    }
  });
}

ServidorHttp::ServidorHttp(std::function<Respuesta(const Peticion&)> manejar, const Tls& tls)
    : manejar_(std::move(manejar)) {
  // El contexto existe antes de que el hilo atienda la primera conexión.
  std::unique_ptr<SSL_CTX, decltype(&SSL_CTX_free)> ctx(SSL_CTX_new(TLS_server_method()), SSL_CTX_free);
  std::unique_ptr<BIO, decltype(&BIO_free)> bc(BIO_new_mem_buf(tls.certificado_pem.data(), -1), BIO_free);
  std::unique_ptr<BIO, decltype(&BIO_free)> bk(BIO_new_mem_buf(tls.clave_pem.data(), -1), BIO_free);
  std::unique_ptr<X509, decltype(&X509_free)> cert(PEM_read_bio_X509(bc.get(), nullptr, nullptr, nullptr), X509_free);
  std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> clave(
      PEM_read_bio_PrivateKey(bk.get(), nullptr, nullptr, nullptr), EVP_PKEY_free);
  if (!ctx || !cert || !clave || SSL_CTX_use_certificate(ctx.get(), cert.get()) != 1 ||
      SSL_CTX_use_PrivateKey(ctx.get(), clave.get()) != 1)
    throw std::runtime_error("certificado de prueba no válido");
  // From here the raw pointer owns the context, and the destructor frees it.
  tls_ = ctx.release();
  // Escribir a un cliente TLS que ya colgó no debe tumbar la prueba.
  std::signal(SIGPIPE, SIG_IGN);
  try {
    abrir();
  } catch (...) {
    // A constructor that throws does not get its destructor run, so the context has to be freed
    // here.
    SSL_CTX_free(tls_);
    throw;
  }
}

ServidorHttp::~ServidorHttp() {
  // The thread uses both the socket and the context, so it must have finished before either is
  // released.
  parar_ = true;
  if (hilo_.joinable()) hilo_.join();
  ::close(socket_);
  if (tls_) SSL_CTX_free(tls_);
}

std::string ServidorHttp::url(const std::string& ruta) const {
  return std::string(tls_ ? "https" : "http") + "://127.0.0.1:" + std::to_string(puerto_) + ruta;
}

namespace {

std::string minusculas(std::string t) {
  std::transform(t.begin(), t.end(), t.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return t;
}

}  // namespace

bool ServidorHttp::Peticion::tiene_cabecera(const std::string& nombre) const {
  // The leading line break ties the match to the start of a header line: asking for "Type" does
  // not find "Content-Type". It also leaves out the request line, which has no break before it.
  const std::string buscado = "\r\n" + minusculas(nombre) + ":";
  return minusculas(cabeceras).find(buscado) != std::string::npos;
}

std::string ServidorHttp::Peticion::cabecera(const std::string& nombre) const {
  const std::string buscado = "\r\n" + minusculas(nombre) + ":";
  auto pos = minusculas(cabeceras).find(buscado);
  if (pos == std::string::npos) return {};
  // Lowercasing keeps the length, so a position found in the lowercase copy is valid in the
  // original, and the value keeps its capitals.
  pos += buscado.size();
  auto fin = cabeceras.find("\r\n", pos);
  std::string v = cabeceras.substr(pos, fin == std::string::npos ? std::string::npos : fin - pos);
  while (!v.empty() && v.front() == ' ') v.erase(0, 1);
  return v;
}

std::vector<ServidorHttp::Peticion> ServidorHttp::recibidas() {
  // Returns a copy, so the caller can go through it while the thread keeps adding requests.
  std::lock_guard<std::mutex> l(mutex_);
  return recibidas_;
}

void ServidorHttp::atender(int cliente) {
  SSL* ssl = nullptr;
  if (tls_) {
    // With one thread, a client that goes silent during the handshake would block the server for
    // good; after 5 seconds the read or write fails instead.
    timeval t{5, 0};
    ::setsockopt(cliente, SOL_SOCKET, SO_RCVTIMEO, &t, sizeof t);
    ::setsockopt(cliente, SOL_SOCKET, SO_SNDTIMEO, &t, sizeof t);
    ssl = SSL_new(tls_);
    SSL_set_fd(ssl, cliente);
    if (SSL_accept(ssl) != 1) {
      ++saludos_fallidos_;
      SSL_free(ssl);
      ::close(cliente);
      return;
    }
  }
  std::string datos;
  char buf[4096];
  std::size_t fin_cabecera = std::string::npos;
  std::size_t largo_cuerpo = 0;
  auto limite = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (std::chrono::steady_clock::now() < limite) {
    pollfd p{cliente, POLLIN, 0};
    // TLS may have decrypted bytes waiting in its own buffer while the socket shows nothing to
    // read, so poll alone would miss them.
    bool pendiente = ssl && SSL_pending(ssl) > 0;
    if (!pendiente && ::poll(&p, 1, 50) <= 0) {
      if (parar_) break;
      continue;
    }
    ssize_t n = ssl ? SSL_read(ssl, buf, sizeof buf) : ::recv(cliente, buf, sizeof buf, 0);
    if (n <= 0) break;
    datos.append(buf, static_cast<std::size_t>(n));
    if (fin_cabecera == std::string::npos) {
      fin_cabecera = datos.find("\r\n\r\n");
      if (fin_cabecera != std::string::npos) {
        auto pos = datos.find("Content-Length:");
        if (pos == std::string::npos) pos = datos.find("content-length:");
        // 15 is the length of "Content-Length:". A match beyond the end of the headers belongs to
        // the body and is ignored; without the header the body counts as empty.
        if (pos != std::string::npos && pos < fin_cabecera) largo_cuerpo = std::stoul(datos.substr(pos + 15));
      }
    }
    // The request is complete once headers, the 4-byte separator and the body are in: headers
    // ending at 120 with a length of 10 need 134 bytes.
    if (fin_cabecera != std::string::npos && datos.size() >= fin_cabecera + 4 + largo_cuerpo) break;
  }
  if (fin_cabecera == std::string::npos) {
    // Se cerró sin pedir nada (p. ej. el cliente rechazó el certificado tras el saludo).
    ++sin_peticion_;
    if (ssl) SSL_free(ssl);
    ::close(cliente);
    return;
  }
  Peticion pet;
  {
    // For "GET /bien HTTP/1.1" the spaces are at 3 and 9, which gives the method "GET" and the 5
    // characters "/bien".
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
    // Recorded before the handler runs, so a request is already visible to the test while its
    // reply is still delayed.
    recibidas_.push_back(pet);
  }
  Respuesta r = manejar_(pet);
  if (r.demora_ms > 0) {
    auto hasta = std::chrono::steady_clock::now() + std::chrono::milliseconds(r.demora_ms);
    // Sleeps in 20 ms steps so that destroying the server cuts a long delay short.
    while (!parar_ && std::chrono::steady_clock::now() < hasta)
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  std::string salida = "HTTP/1.0 " + std::to_string(r.estado) + " X\r\nContent-Type: " + r.tipo +
                       "\r\nContent-Length: " + std::to_string(r.cuerpo.size()) + "\r\n";
  if (!r.ubicacion.empty()) salida += "Location: " + r.ubicacion + "\r\n";
  salida += "Connection: close\r\n\r\n" + r.cuerpo;
  if (ssl) {
    SSL_write(ssl, salida.data(), static_cast<int>(salida.size()));
    SSL_shutdown(ssl);
    SSL_free(ssl);
  } else {
    ::send(cliente, salida.data(), salida.size(), MSG_NOSIGNAL);
  }
  ::shutdown(cliente, SHUT_RDWR);
  ::close(cliente);
}

}  // namespace bruvela::pruebas
