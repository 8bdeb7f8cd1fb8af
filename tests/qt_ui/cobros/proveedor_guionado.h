#pragma once

// Un proveedor de cobros en 127.0.0.1 que contesta por ruta: a cada "MÉTODO /ruta" le toca la
// siguiente respuesta de su guion (la última se repite). Guarda cada petición.

#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include <QString>

#include "nucleo/claves_config.h"
#include "nucleo/database.h"
#include "soporte/servidor_http.h"

namespace bruvela::pruebas {

class ProveedorGuionado {
 public:
  using Respuesta = ServidorHttp::Respuesta;
  using Peticion = ServidorHttp::Peticion;

  ProveedorGuionado() : servidor_([this](const Peticion& p) { return contestar(p); }) {}

  void guion(const std::string& metodo_y_ruta, std::vector<Respuesta> respuestas) {
    std::lock_guard<std::mutex> l(mutex_);
    guiones_[metodo_y_ruta] = std::deque<Respuesta>(respuestas.begin(), respuestas.end());
  }

  // Las peticiones recibidas a "MÉTODO /ruta" (sin la consulta), en orden.
  std::vector<Peticion> de(const std::string& metodo_y_ruta) {
    std::vector<Peticion> r;
    for (const Peticion& p : servidor_.recibidas())
      if (llave(p) == metodo_y_ruta) r.push_back(p);
    return r;
  }

  QString url() const { return QString::fromStdString(servidor_.url("")); }

  // Los dos clientes de la base hablan con este servidor.
  void apuntar(Database& db) const {
    db.set_config(CLAVE_URL_BASE_MERCADOPAGO, url());
    db.set_config(CLAVE_URL_BASE_STRIPE, url());
  }

 private:
  static std::string llave(const Peticion& p) { return p.metodo + " " + p.ruta.substr(0, p.ruta.find('?')); }

  Respuesta contestar(const Peticion& p) {
    std::lock_guard<std::mutex> l(mutex_);
    auto it = guiones_.find(llave(p));
    if (it == guiones_.end() || it->second.empty())
      return Respuesta{.estado = 404, .cuerpo = R"({"message": "sin guion"})"};
    Respuesta r = it->second.front();
    if (it->second.size() > 1) it->second.pop_front();
    return r;
  }

  std::mutex mutex_;
  std::map<std::string, std::deque<Respuesta>> guiones_;
  ServidorHttp servidor_;
};

inline ServidorHttp::Respuesta json(int estado, std::string cuerpo, int demora_ms = 0) {
  return ServidorHttp::Respuesta{.estado = estado, .cuerpo = std::move(cuerpo), .demora_ms = demora_ms};
}

}  // namespace bruvela::pruebas
