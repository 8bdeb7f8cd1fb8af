#pragma once

#include <optional>
#include <utility>
#include <vector>

#include <QString>

#include "nucleo/claves_config.h"
#include "servicios/terminal_comun.h"

// Lector Stripe Terminal por la integración desde el servidor, toda por REST. Sin estado: cada
// operación es una petición. Stripe recibe formularios con los campos anidados entre corchetes y
// los montos en centavos enteros.
namespace bruvela::stripe {

inline const QString& URL_BASE = URL_BASE_STRIPE_POR_OMISION;
inline const QString DESCRIPCION_DEFAULT = QStringLiteral("Venta Sistema de Bruvela");
inline const QString ETIQUETA_DEFAULT = QStringLiteral("Caja");

// La dirección base de `url_base_stripe`, o la del proveedor.
terminal::Destino destino_de_config(const Database& db);

// Los pares del formulario en su orden: sin los nulos, los objetos como nombre[campo] y las
// listas como nombre[] una vez por elemento.
std::vector<std::pair<QString, QString>> aplanar_formulario(const Json& campos);

// Centavos enteros del monto redondeado a centavos (149.99 → 14999).
long long centavos(double monto);

class Cliente {
 public:
  Cliente();  // la dirección del proveedor
  explicit Cliente(terminal::Destino destino);

  // POST /terminal/locations.
  terminal::Resultado crear_location(const QString& secret_key, const QString& nombre, const QString& calle,
                                     const QString& ciudad, const QString& estado, const QString& codigo_postal,
                                     const QString& pais = QStringLiteral("MX")) const;
  // GET /terminal/locations: (true, data) o (false, texto del error).
  terminal::ResultadoLista listar_locations(const QString& secret_key) const;
  // POST /terminal/readers.
  terminal::Resultado registrar_reader(const QString& secret_key, const QString& registration_code,
                                       const QString& location_id,
                                       const std::optional<QString>& etiqueta = std::nullopt) const;
  // GET /terminal/readers, con `location` si se da.
  terminal::ResultadoLista listar_readers(const QString& secret_key,
                                          const std::optional<QString>& location_id = std::nullopt) const;
  // POST /payment_intents con Idempotency-Key si se da.
  terminal::Resultado crear_payment_intent(const QString& secret_key, double monto,
                                           const QString& moneda = QStringLiteral("mxn"),
                                           const std::optional<QString>& descripcion = std::nullopt,
                                           const std::optional<QString>& idempotency_key = std::nullopt) const;
  // POST /terminal/readers/{reader_id}/process_payment_intent: el lector cobra y confirma.
  terminal::Resultado enviar_cobro_a_reader(const QString& secret_key, const QString& reader_id,
                                            const QString& payment_intent_id) const;
  // GET /terminal/readers/{reader_id}: el lector con su acción en curso.
  terminal::Resultado consultar_reader(const QString& secret_key, const QString& reader_id) const;
  // POST /terminal/readers/{reader_id}/cancel_action, sin cuerpo. Éxito: Stripe canceló la acción.
  terminal::Resultado cancelar_accion_reader(const QString& secret_key, const QString& reader_id) const;
  // Lista las ubicaciones y dice cuáles encontró.
  terminal::ResultadoPrueba probar_credenciales(const QString& secret_key) const;
  // POST /refunds con `payment_intent`: devuelve al cliente todo lo cobrado.
  terminal::Resultado reembolsar_payment_intent(const QString& secret_key, const QString& payment_intent_id,
                                                const QString& idempotency_key) const;
  // GET /payment_intents/{payment_intent_id}.
  terminal::Resultado consultar_payment_intent(const QString& secret_key, const QString& payment_intent_id) const;

 private:
  terminal::Resultado pedir(const QString& secret_key, const QString& metodo, const QString& ruta, const Json& campos,
                            const std::optional<QString>& clave = std::nullopt) const;
  terminal::ResultadoLista listar(const QString& secret_key, const QString& ruta, const Json& campos) const;
  terminal::Destino destino_;
};

}  // namespace bruvela::stripe
