/*
 * Answers the phone's two sealed routes and keeps the log that goes with them, with no socket
 * code. A request runs through atender_con: the envelope is opened, its owner is checked against
 * the employee table, and the route then builds a photo or applies an inbox delivery. Replies with
 * code 200 are sealed with the key that opened the request, while errors go back as plain JSON.
 * The serving thread calls atender_con with the connection it keeps; atender opens one per call
 * for other callers. The log lists are shared between threads under candado_.
 */
#include "movil/servidor_movil.h"

#include "movil/bandeja.h"
#include "movil/bandeja_estados.h"
#include "movil/foto.h"
#include "nucleo/claves_config.h"
#include "nucleo/database.h"
#include "nucleo/errores.h"

namespace bruvela::movil {

namespace {

constexpr int LARGO_NOMBRE_TELEFONO = 80;

Json error_json(const QString& mensaje) { return Json{{"error", mensaje.toStdString()}}; }

// Gives a field as text whatever its JSON type: 15 becomes "15". A missing key, a null, an
// out-of-range value or a non-object all give an empty string, so callers need only test for
// empty.
QString texto_de(const Json& j, const char* clave) {
  if (!j.is_object() || !j.contains(clave)) return {};
  const Json& v = j.at(clave);
  if (v.is_null() || es_fuera_de_rango(v)) return {};
  return QString::fromStdString(v.is_string() ? v.get<std::string>() : v.dump());
}

// El nombre del teléfono para la bitácora.
QString nombre_del_telefono(const Json& entrega) {
  // The cut to 80 comes before the blank test, so a name that starts with 80 spaces also falls
  // back to the generic one.
  QString telefono = texto_de(entrega, "telefono").left(LARGO_NOMBRE_TELEFONO);
  if (telefono.trimmed().isEmpty()) telefono = QStringLiteral("Un teléfono");
  return telefono;
}

}  // namespace

// Until encender() succeeds this shows the requested port, so a request for any free port reads as
// ":0". The IP is looked up again on each call.
QString ServidorMovil::direccion() const { return QStringLiteral("%1:%2").arg(ip_de_la_red()).arg(puerto_); }

std::unique_ptr<Database> ServidorMovil::abrir_conexion() const {
  return std::make_unique<Database>(ruta_db_, opciones_.reloj);
}

QString ServidorMovil::nombre_negocio() {
  std::unique_ptr<Database> db = abrir_conexion();
  const QString nombre = db->get_config(CLAVE_NOMBRE_NEGOCIO);
  return nombre.isEmpty() ? NOMBRE_NEGOCIO_POR_OMISION : nombre;
}

std::pair<int, Json> ServidorMovil::atender(const QString& ruta, const Json& sobre) {
  // Fuera del hilo que sirve, una conexión solo para esta llamada.
  std::unique_ptr<Database> db;
  try {
    // Opening happens outside the try of atender_con, so a failure here needs its own conversion
    // to a 500.
    db = abrir_conexion();
  } catch (const std::runtime_error& e) {
    return {500, error_json(QStringLiteral("La computadora no pudo con eso: ") + mensaje_de(e))};
  }
  return atender_con(*db, ruta, sobre);
}

std::pair<int, Json> ServidorMovil::atender_con(Database& db, const QString& ruta, const Json& sobre) {
  try {
    // Las vinculaciones se leen cada vez: renovar la clave desvincula a todos desde la siguiente petición.
    SobreAbierto abierto;
    try {
      abierto = abrir_sobre(db, sobre);
    } catch (const ErrorSobre& e) {
      return {403, error_json(e.mensaje())};
    }
    // El dueño pudo haberse borrado desde que se vinculó: su teléfono ya no es de nadie.
    const std::optional<Fila> dueno = db.obtener_empleado(abierto.vinculacion.empleado_id);
    if (!dueno || dueno->texto(QStringLiteral("usuario")) != abierto.vinculacion.usuario)
      return {403, error_json(VOLVER_A_ESCANEAR)};
    const Json& datos = abierto.datos;
    const QString& llave = abierto.llave;
    if (ruta == RUTA_FOTO) {
      std::optional<QString> logo;
      if (opciones_.ruta_del_logo) {
        try {
          logo = opciones_.ruta_del_logo(db);
        } catch (const std::runtime_error& e) {
          // Sin logo la foto sale igual.
          anotar_falla(QStringLiteral("movil"), e, QStringLiteral("La foto va sin logo"));
        }
      }
      // The photo is built in full before fingerprints are compared, so a match saves sending it,
      // not making it. huella_nueva refers into foto, which must stay alive and unmoved until the
      // reply is sealed.
      Json foto = generar_foto(db, std::nullopt, logo);
      const Json& huella_nueva = foto.at("huella");
      if (datos.contains("huella") && datos.at("huella") == huella_nueva)
        return {200, envolver_con_llave(TIPO_FOTO, Json{{"huella", huella_nueva}, {"sin_cambios", true}}, llave)};
      return {200, envolver_con_llave(TIPO_FOTO, foto, llave)};
    }
    if (ruta == RUTA_BANDEJA) {
      const QString usuario = dueno->texto(QStringLiteral("usuario"));
      QString nombre = dueno->texto(QStringLiteral("nombre_completo")).trimmed();
      if (nombre.isEmpty()) nombre = usuario;
      // Los permisos y el nombre en la auditoría son los del dueño de la vinculación: una carga que
      // dice ser de otro no se aplica.
      const QString dice = usuario_de_la_carga(datos);
      // A load that names nobody is accepted and applied as the linked owner; only a different,
      // non-empty name is refused.
      if (!dice.isEmpty() && dice != usuario) {
        // The multi-argument arg() fills the marks in one pass, so a "%2" inside a phone's name
        // stays plain text.
        anotar(QStringLiteral("%1, vinculado a nombre de %2, mandó una entrega a nombre de «%3»: no se aplicó nada.")
                   .arg(nombre_del_telefono(datos), nombre, dice));
        return {403, error_json(QStringLiteral("Este teléfono está vinculado a nombre de %1 y lo que mandó viene a "
                                               "nombre de otra persona: no se aplicó nada.")
                                    .arg(nombre))};
      }
      Json acuse;
      try {
        acuse = aplicar_bandeja(db, datos, usuario);
      } catch (const ErrorValidacion& e) {
        return {400, error_json(e.mensaje())};
      }
      anotar_acuse(datos, acuse);
      // Goes up by one per delivery, however many entries it applied.
      if (hubo_cambios(acuse)) ++cambios_;
      return {200, envolver_con_llave(TIPO_ACUSE, acuse, llave)};
    }
    // Reached only after the envelope has opened, so an unlinked phone gets 403 even for an
    // unknown route.
    return {404, error_json(NO_EXISTE)};
  } catch (const std::runtime_error& e) {
    return {500, error_json(QStringLiteral("La computadora no pudo con eso: ") + mensaje_de(e))};
  } catch (const Json::exception&) {
    // El texto de la biblioteca no le dice nada a quien usa el teléfono.
    return {500, error_json(QStringLiteral("La computadora no pudo con eso: ") + NO_SE_ENTIENDE)};
  }
}

// ----- Bitácora -----

void ServidorMovil::anotar(const QString& texto) {
  const QString renglon = opciones_.reloj().toString(QStringLiteral("HH:mm")) + QStringLiteral("  ") + texto;
  std::lock_guard<std::mutex> g(candado_);
  pendientes_ << renglon;
  historial_ << renglon;
  while (static_cast<std::size_t>(historial_.size()) > RENGLONES_DE_HISTORIAL) historial_.removeFirst();
}

QStringList ServidorMovil::historial() const {
  std::lock_guard<std::mutex> g(candado_);
  return historial_;
}

QStringList ServidorMovil::recoger_bitacora() {
  QStringList r;
  std::lock_guard<std::mutex> g(candado_);
  // Swapping under the lock puts a line noted at the same moment either in this batch or in the
  // next, never in both.
  r.swap(pendientes_);
  return r;
}

void ServidorMovil::anotar_acuse(const Json& entrega, const Json& acuse) {
  const QString telefono = nombre_del_telefono(entrega);
  if (!acuse.contains("procesadas") || !acuse.at("procesadas").is_array()) return;
  for (const Json& a : acuse.at("procesadas")) {
    if (a.is_object() && a.contains("repetida") && a.at("repetida") == true) continue;
    const QString resultado = texto_de(a, "resultado");
    const QString texto = texto_de(a, "texto");
    const QString mensaje = texto_de(a, "mensaje");
    if (resultado == EN_ESPERA) {
      const QString uuid = texto_de(a, "uuid");
      {
        std::lock_guard<std::mutex> g(candado_);
        // A waiting sale comes back with each retry, so its uuid is logged once. The inner block
        // releases candado_ before anotar(), which locks the same non-recursive mutex and would
        // otherwise deadlock.
        if (!en_espera_anotados_.insert(uuid).second) continue;
      }
      anotar(QStringLiteral("%1 tiene %2 esperando: no hay turno de caja abierto. Entra en cuanto lo abran.")
                 .arg(telefono, texto.isEmpty() ? QStringLiteral("una venta") : texto));
    } else if (resultado == APLICADA || resultado == CON_AVISO) {
      anotar(QStringLiteral("%1 %2.").arg(telefono, texto.isEmpty() ? QStringLiteral("lo dejó como estaba") : texto));
      if (!mensaje.isEmpty()) anotar(QStringLiteral("   ⚠ ") + mensaje);
    } else {
      // Any other result lands here, including an entry with none.
      anotar(QStringLiteral("%1 mandó algo que no se aplicó: %2").arg(telefono, mensaje));
    }
  }
}

}  // namespace bruvela::movil
