#pragma once

#include <optional>

#include <QString>

#include "nucleo/claves_config.h"
#include "servicios/terminal_comun.h"

// Terminal Mercado Pago Point por la API de órdenes. Sin estado: cada operación es una petición.
namespace bruvela::mercadopago {

// El mismo token sirve para pruebas y producción: Mercado Pago los distingue por la credencial.
inline const QString& URL_BASE = URL_BASE_MERCADOPAGO_POR_OMISION;
inline const QString EXPIRACION_DEFAULT = QStringLiteral("PT16M");
inline const QString DESCRIPCION_DEFAULT = QStringLiteral("Venta Sistema de Bruvela");

// La dirección base de `url_base_mercadopago`, o la del proveedor.
terminal::Destino destino_de_config(const Database& db);

class Cliente {
 public:
  Cliente();  // la dirección del proveedor
  explicit Cliente(terminal::Destino destino);

  // GET /terminals/v1/list: (true, data.terminals) o (false, texto del error).
  terminal::ResultadoLista listar_terminales(const QString& access_token,
                                             const std::optional<QString>& store_id = std::nullopt,
                                             const std::optional<QString>& pos_id = std::nullopt) const;
  // POST /v1/orders. Sin referencia se manda una nueva en cada petición; sin clave, una nueva clave.
  terminal::Resultado crear_cobro(const QString& access_token, const QString& terminal_id, double monto,
                                  const std::optional<QString>& referencia_externa = std::nullopt,
                                  const std::optional<QString>& descripcion = std::nullopt,
                                  const std::optional<QString>& idempotency_key = std::nullopt) const;
  // GET /v1/orders/{order_id}.
  terminal::Resultado consultar_cobro(const QString& access_token, const QString& order_id) const;
  // POST /v1/orders/{order_id}/cancel, sin cuerpo. Mercado Pago exige su propia clave de idempotencia:
  // sin clave se manda una nueva. Éxito: el proveedor confirmó la cancelación.
  terminal::Resultado cancelar_cobro(const QString& access_token, const QString& order_id,
                                     const std::optional<QString>& idempotency_key = std::nullopt) const;
  // POST /v1/orders/{order_id}/refund, sin cuerpo: devuelve al cliente todo lo pagado en la orden.
  terminal::Resultado reembolsar_cobro(const QString& access_token, const QString& order_id,
                                       const QString& idempotency_key) const;
  // Lista las terminales y dice cuáles encontró.
  terminal::ResultadoPrueba probar_credenciales(const QString& access_token) const;
  // PATCH /terminals/v1/setup: deja la terminal integrada (modo "PDV").
  terminal::Resultado poner_terminal_en_modo_pdv(const QString& access_token, const QString& terminal_id) const;

 private:
  terminal::Resultado pedir(const QString& access_token, const QString& metodo, const QString& ruta,
                            const std::optional<Json>& cuerpo, const std::optional<QString>& clave) const;
  terminal::Destino destino_;
};

}  // namespace bruvela::mercadopago
