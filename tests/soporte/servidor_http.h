#pragma once

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace bruvela::pruebas {

// Servidor HTTP/1.0 mínimo en 127.0.0.1 para probar clientes. Cada respuesta la decide `manejar`.
class ServidorHttp {
 public:
  struct Peticion {
    std::string metodo, ruta, cabeceras, cuerpo;
  };
  struct Respuesta {
    int estado = 200;
    std::string cuerpo;
    std::string tipo = "application/json";
    int demora_ms = 0;      // espera antes de contestar
    std::string ubicacion;  // cabecera Location (redirecciones)
  };
  explicit ServidorHttp(std::function<Respuesta(const Peticion&)> manejar);
  ~ServidorHttp();
  int puerto() const { return puerto_; }
  std::string url(const std::string& ruta) const;
  std::vector<Peticion> recibidas();

 private:
  void atender(int cliente);
  std::function<Respuesta(const Peticion&)> manejar_;
  int socket_ = -1;
  int puerto_ = 0;
  std::atomic<bool> parar_{false};
  std::thread hilo_;
  std::mutex mutex_;
  std::vector<Peticion> recibidas_;
};

}  // namespace bruvela::pruebas
