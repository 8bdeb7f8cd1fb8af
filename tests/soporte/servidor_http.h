#pragma once

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

struct ssl_ctx_st;

namespace bruvela::pruebas {

// Servidor HTTP/1.0 mínimo en 127.0.0.1 para probar clientes. Cada respuesta la decide `manejar`;
// guarda cada petición tal como llegó. Con certificado y clave habla HTTPS.
class ServidorHttp {
 public:
  struct Peticion {
    std::string metodo, ruta, cabeceras, cuerpo;
    // El valor de una cabecera (sin distinguir mayúsculas en el nombre); vacío si no vino.
    std::string cabecera(const std::string& nombre) const;
    bool tiene_cabecera(const std::string& nombre) const;
  };
  struct Tls {
    std::string certificado_pem, clave_pem;
  };
  struct Respuesta {
    int estado = 200;
    std::string cuerpo;
    std::string tipo = "application/json";
    int demora_ms = 0;      // espera antes de contestar
    std::string ubicacion;  // cabecera Location (redirecciones)
  };
  explicit ServidorHttp(std::function<Respuesta(const Peticion&)> manejar);
  ServidorHttp(std::function<Respuesta(const Peticion&)> manejar, const Tls& tls);
  ~ServidorHttp();
  int puerto() const { return puerto_; }
  std::string url(const std::string& ruta) const;
  std::vector<Peticion> recibidas();
  // Conexiones TLS cuyo saludo no terminó (p. ej. el cliente rechazó el certificado).
  int saludos_fallidos() const { return saludos_fallidos_; }
  // Conexiones que se cerraron sin mandar una petición completa.
  int sin_peticion() const { return sin_peticion_; }

 private:
  void abrir();
  void atender(int cliente);
  std::function<Respuesta(const Peticion&)> manejar_;
  int socket_ = -1;
  int puerto_ = 0;
  std::atomic<bool> parar_{false};
  std::thread hilo_;
  std::mutex mutex_;
  std::vector<Peticion> recibidas_;
  ssl_ctx_st* tls_ = nullptr;
  std::atomic<int> saludos_fallidos_{0};
  std::atomic<int> sin_peticion_{0};
};

}  // namespace bruvela::pruebas
