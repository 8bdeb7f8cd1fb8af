/*
 * Runs a local HTTP server that plays a payment provider for the terminal client tests. A test
 * dictates one reply with contestar(), points a client at destino(), and then reads back what
 * arrived through ultima(), cuantas() or servidor(). The dictated reply is not used up: it answers
 * each request until the next contestar() replaces it.
 */
#pragma once

#include <mutex>
#include <optional>
#include <string>

#include "servicios/terminal_comun.h"
#include "soporte/impresion_cadenas.h"
#include "soporte/servidor_http.h"

namespace bruvela::pruebas {

// Un proveedor de cobros en 127.0.0.1: contesta lo que la prueba le dicta y guarda cada petición.
class ProveedorFalso {
 public:
  explicit ProveedorFalso(std::string raiz = {}, std::optional<ServidorHttp::Tls> tls = std::nullopt)
      : raiz_(std::move(raiz)),
        servidor_(tls ? ServidorHttp([this](const ServidorHttp::Peticion&) { return siguiente(); }, *tls)
                      : ServidorHttp([this](const ServidorHttp::Peticion&) { return siguiente(); })) {}

  void contestar(int estado, std::string cuerpo, std::string tipo = "application/json", int demora_ms = 0) {
    std::lock_guard<std::mutex> l(mutex_);
    respuesta_ = {};
    respuesta_.estado = estado;
    respuesta_.cuerpo = std::move(cuerpo);
    respuesta_.tipo = std::move(tipo);
    respuesta_.demora_ms = demora_ms;
  }

  terminal::Destino destino(int espera_ms = terminal::ESPERA_MS) const {
    terminal::Destino d;
    d.url_base = QString::fromStdString(servidor_.url(raiz_));
    d.espera_ms = espera_ms;
    return d;
  }

  ServidorHttp& servidor() { return servidor_; }
  std::size_t cuantas() { return servidor_.recibidas().size(); }
  ServidorHttp::Peticion ultima() {
    auto r = servidor_.recibidas();
    return r.empty() ? ServidorHttp::Peticion{} : r.back();
  }

 private:
  ServidorHttp::Respuesta siguiente() {
    std::lock_guard<std::mutex> l(mutex_);
    return respuesta_;
  }
  std::string raiz_;
  std::mutex mutex_;
  ServidorHttp::Respuesta respuesta_;
  // Declared last so that it is built after, and destroyed before, the mutex and reply that its
  // handler reaches through this.
  ServidorHttp servidor_;
};

// Una clave de idempotencia o referencia nueva: UUID versión 4 en texto.
inline bool es_uuid4(const std::string& t) {
  // Checks length, hyphens and the version digit, not that the rest is hexadecimal. The size test
  // goes first so that the indexes stay in range.
  return t.size() == 36 && t[8] == '-' && t[13] == '-' && t[14] == '4' && t[18] == '-' && t[23] == '-';
}

}  // namespace bruvela::pruebas
