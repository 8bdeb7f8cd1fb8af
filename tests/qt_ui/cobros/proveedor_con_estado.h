#pragma once

// Los dos proveedores de cobro en 127.0.0.1 con memoria: órdenes de Mercado Pago y PaymentIntents
// de Stripe que se crean una vez por clave de idempotencia (la misma clave devuelve el mismo cobro
// tal como está), un lector que cobra, y respuestas que se pueden "perder" (llegan tarde, cuando el
// cliente ya se rindió). Así se cuenta cuántos cobros hay de verdad en el proveedor.

#include <functional>
#include <map>
#include <mutex>
#include <string>

#include <QString>

#include "nucleo/claves_config.h"
#include "nucleo/database.h"
#include "nucleo/json.h"
#include "soporte/servidor_http.h"

namespace bruvela::pruebas {

class ProveedorConEstado {
 public:
  using Peticion = ServidorHttp::Peticion;
  using Respuesta = ServidorHttp::Respuesta;

  ProveedorConEstado() : servidor_([this](const Peticion& p) { return contestar(p); }) {}

  void apuntar(Database& db) const {
    const QString url = QString::fromStdString(servidor_.url(""));
    db.set_config(CLAVE_URL_BASE_MERCADOPAGO, url);
    db.set_config(CLAVE_URL_BASE_STRIPE, url);
  }

  // La respuesta a las próximas `veces` peticiones a "MÉTODO /ruta" llega tras `demora_ms`: lo que
  // la petición hizo, hecho queda.
  void perder(const std::string& metodo_y_ruta, int demora_ms, int veces = 1) {
    std::lock_guard<std::mutex> l(mutex_);
    perdidas_[metodo_y_ruta] = {demora_ms, veces};
  }
  // Las próximas `veces` peticiones a esa ruta contestan 500 sin hacer nada.
  void fallar(const std::string& metodo_y_ruta, int veces = 1) {
    std::lock_guard<std::mutex> l(mutex_);
    fallas_[metodo_y_ruta] = veces;
  }
  // El cliente paga en cuanto el cobro llega a la terminal o al lector.
  void cliente_paga_al_llegar(bool si = true) {
    std::lock_guard<std::mutex> l(mutex_);
    paga_al_llegar_ = si;
  }
  // El cliente paga ahora lo que esté en la terminal o en el lector.
  void cliente_paga() {
    std::lock_guard<std::mutex> l(mutex_);
    for (auto& [id, o] : ordenes_)
      if (o["status"] == "at_terminal") o["status"] = "processed";
    if (!accion_pi_.empty()) pagar_pi(accion_pi_);
  }

  int ordenes() {
    std::lock_guard<std::mutex> l(mutex_);
    return static_cast<int>(ordenes_.size());
  }
  int payment_intents() {
    std::lock_guard<std::mutex> l(mutex_);
    return static_cast<int>(intents_.size());
  }
  std::string estado_orden(const std::string& id) {
    std::lock_guard<std::mutex> l(mutex_);
    return ordenes_.count(id) ? ordenes_[id]["status"].get<std::string>() : std::string();
  }
  int devoluciones() {
    std::lock_guard<std::mutex> l(mutex_);
    return devoluciones_;
  }
  // Las peticiones recibidas a "MÉTODO /ruta" (sin la consulta).
  int recibidas(const std::string& metodo_y_ruta) {
    int n = 0;
    for (const Peticion& p : servidor_.recibidas()) n += llave(p) == metodo_y_ruta;
    return n;
  }

 private:
  static std::string llave(const Peticion& p) { return p.metodo + " " + p.ruta.substr(0, p.ruta.find('?')); }
  static Respuesta json(int estado, const Json& cuerpo) { return Respuesta{.estado = estado, .cuerpo = cuerpo.dump()}; }

  void pagar_pi(const std::string& pi) {
    intents_[pi]["status"] = "succeeded";
    if (accion_pi_ == pi) accion_pi_.clear();  // el lector vuelve a quedar libre
  }

  Json lector() const {
    Json r{{"id", "tmr_1"}, {"action", nullptr}};
    if (!accion_pi_.empty())
      r["action"] = Json{{"type", "process_payment_intent"},
                         {"status", "in_progress"},
                         {"process_payment_intent", Json{{"payment_intent", accion_pi_}}}};
    return r;
  }

  Respuesta hacer(const Peticion& p, const std::string& k) {
    const std::string clave = p.cabecera("X-Idempotency-Key") + p.cabecera("Idempotency-Key");
    if (k == "POST /v1/orders") {
      auto c = claves_.find("mp" + clave);
      if (c != claves_.end()) return json(201, ordenes_[c->second]);
      const std::string id = "ORD" + std::to_string(ordenes_.size() + 1);
      ordenes_[id] = Json{{"id", id}, {"status", paga_al_llegar_ ? "processed" : "at_terminal"}};
      claves_["mp" + clave] = id;
      return json(201, ordenes_[id]);
    }
    if (k.rfind("GET /v1/orders/", 0) == 0) {
      const std::string id = k.substr(15);
      if (!ordenes_.count(id)) return json(404, Json{{"message", "order not found"}});
      return json(200, ordenes_[id]);
    }
    if (k.rfind("POST /v1/orders/", 0) == 0) {
      const std::string resto = k.substr(16);
      const std::string id = resto.substr(0, resto.find('/'));
      if (!ordenes_.count(id)) return json(404, Json{{"message", "order not found"}});
      Json& o = ordenes_[id];
      if (resto.ends_with("/cancel")) {
        if (o["status"] == "processed") return json(409, Json{{"message", "order already processed"}});
        o["status"] = "canceled";
        return json(200, o);
      }
      if (resto.ends_with("/refund")) {
        if (o["status"] != "processed") return json(409, Json{{"message", "only processed orders can be refunded"}});
        o["status"] = "refunded";
        ++devoluciones_;
        return json(201, o);
      }
    }
    if (k == "POST /payment_intents") {
      auto c = claves_.find("st" + clave);
      if (c != claves_.end()) return json(200, intents_[c->second]);
      const std::string id = "pi_" + std::to_string(intents_.size() + 1);
      intents_[id] = Json{{"id", id}, {"status", "requires_payment_method"}};
      claves_["st" + clave] = id;
      return json(200, intents_[id]);
    }
    if (k.rfind("GET /payment_intents/", 0) == 0) {
      const std::string id = k.substr(21);
      if (!intents_.count(id)) return json(404, Json{{"error", {{"message", "No such payment_intent"}}}});
      return json(200, intents_[id]);
    }
    if (k == "POST /terminal/readers/tmr_1/process_payment_intent") {
      const std::string pi = p.cuerpo.substr(p.cuerpo.find('=') + 1);
      if (intents_[pi]["status"] == "succeeded")
        return json(
            400, Json{{"error", {{"message", "This PaymentIntent's status is succeeded, it cannot be processed."}}}});
      accion_pi_ = pi;
      if (paga_al_llegar_) pagar_pi(pi);
      return json(200, lector());
    }
    if (k == "GET /terminal/readers/tmr_1") return json(200, lector());
    if (k == "POST /terminal/readers/tmr_1/cancel_action") {
      accion_pi_.clear();
      return json(200, lector());
    }
    if (k == "POST /refunds") {
      ++devoluciones_;
      return json(200, Json{{"id", "re_1"}, {"status", "succeeded"}});
    }
    return json(404, Json{{"message", "sin ruta"}});
  }

  Respuesta contestar(const Peticion& p) {
    std::lock_guard<std::mutex> l(mutex_);
    const std::string k = llave(p);
    if (auto f = fallas_.find(k); f != fallas_.end() && f->second > 0) {
      --f->second;
      return json(500, Json{{"message", "falla de prueba"}});
    }
    Respuesta r = hacer(p, k);
    if (auto x = perdidas_.find(k); x != perdidas_.end() && x->second.second > 0) {
      --x->second.second;
      r.demora_ms = x->second.first;
    }
    return r;
  }

  std::mutex mutex_;
  std::map<std::string, Json> ordenes_, intents_;
  std::map<std::string, std::string> claves_;
  std::map<std::string, std::pair<int, int>> perdidas_;
  std::map<std::string, int> fallas_;
  std::string accion_pi_;
  bool paga_al_llegar_ = false;
  int devoluciones_ = 0;
  ServidorHttp servidor_;
};

}  // namespace bruvela::pruebas
