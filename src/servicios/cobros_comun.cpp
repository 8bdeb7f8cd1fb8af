/*
 * Reads and writes the settings of the outside services, one JSON object per key, and answers what
 * a charge needs to know from them. Secrets are encrypted by guardar_config on the way in and
 * decrypted by leer_config on the way out, so both need the same list of fields for a key. The
 * other functions work on an object already read or on a plain text, and keep no state.
 */
#include "servicios/cobros_comun.h"

#include <utility>
#include <vector>

#include "nucleo/claves_config.h"
#include "nucleo/database.h"
#include "nucleo/seguridad.h"

namespace bruvela {

Json leer_config(const Database& db, const QString& clave, const QStringList& campos_cifrados) {
  const std::optional<QString> guardado = db.get_config_opt(clave);
  if (!guardado || guardado->trimmed().isEmpty()) return Json::object();
  std::optional<Json> config = leer_json(guardado->toStdString());
  if (!config || !config->is_object()) return Json::object();
  for (const QString& campo : campos_cifrados) {
    const std::string nombre = campo.toStdString();
    auto it = config->find(nombre);
    // A secret that is absent, not text or empty stays as it is; only text with something in it
    // reaches the decryption.
    if (it == config->end() || !it->is_string()) continue;
    const QString valor = QString::fromStdString(it->get<std::string>());
    if (valor.isEmpty()) continue;
    *it = descifrar_texto(valor).toStdString();
  }
  return *config;
}

// The object comes by value, so the caller's copy keeps its secrets in clear. Encryption ends
// before set_config runs: a throw in the loop leaves the stored value untouched.
void guardar_config(Database& db, const QString& clave, Json config, const QStringList& campos_cifrados) {
  for (const QString& campo : campos_cifrados) {
    auto it = config.find(campo.toStdString());
    if (it == config.end() || !it->is_string()) continue;
    *it = cifrar_texto(QString::fromStdString(it->get<std::string>())).toStdString();
  }
  db.set_config(clave, QString::fromStdString(escribir_json(config)));
}

QString texto_de_config(const Json& config, const char* campo) {
  if (!config.is_object()) return {};
  auto it = config.find(campo);
  if (it == config.end() || !it->is_string()) return {};
  return QString::fromStdString(it->get<std::string>());
}

QString proveedor_de(const Json& config) {
  // The match is exact: "Stripe" with a capital gives "mercadopago".
  return texto_de_config(config, "proveedor") == PROVEEDOR_STRIPE ? PROVEEDOR_STRIPE : PROVEEDOR_MERCADOPAGO;
}

bool terminal_configurada(const Json& config) {
  const auto hay = [&](const char* campo) { return !texto_de_config(config, campo).isEmpty(); };
  // Only the chosen provider counts: "stripe" without stripe_reader_id gives false even with both
  // mp_ fields filled.
  if (proveedor_de(config) == PROVEEDOR_STRIPE)
    return hay("stripe_secret_key") && hay("stripe_location_id") && hay("stripe_reader_id");
  return hay("mp_access_token") && hay("mp_terminal_id");
}

QString texto_estado_cobro(const QString& estado) {
  static const std::vector<std::pair<QString, QString>> textos{
      {QStringLiteral("pendiente"), QStringLiteral("Pendiente (sin final)")},
      {QStringLiteral("aprobado"), QStringLiteral("Aprobado")},
      {QStringLiteral("error"), QStringLiteral("Error al iniciar")},
      {QStringLiteral("rechazado"), QStringLiteral("Rechazado")},
      {QStringLiteral("failed"), QStringLiteral("Rechazado en la terminal")},
      {QStringLiteral("expired"), QStringLiteral("Expiró sin pago")},
      {QStringLiteral("canceled"), QStringLiteral("Cancelado en la terminal")},
      {QStringLiteral("cancelado_por_usuario"), QStringLiteral("Cancelado por el cajero")},
      {QStringLiteral("cancelacion_incierta"), QStringLiteral("Cancelación sin confirmar")},
      {QStringLiteral("reembolsado"), QStringLiteral("Devuelto al cliente")},
  };
  for (const auto& [clave, texto] : textos)
    if (estado == clave) return texto;
  // Any state outside the table is shown as a reason: "card_declined" gives "Rechazado:
  // card_declined".
  return estado.trimmed().isEmpty() ? QStringLiteral("Rechazado") : QStringLiteral("Rechazado: %1").arg(estado);
}

Json cargar_config_terminal(const Database& db) {
  return leer_config(db, CLAVE_CONFIG_TERMINAL, CAMPOS_CIFRADOS_TERMINAL);
}

}  // namespace bruvela
