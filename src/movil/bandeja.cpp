/*
 * Runs a phone delivery through one pipeline. aplicar_bandeja checks the envelope, works out who
 * is sending, and hands the operations to aplicar_una in array order. There the type table picks
 * the function that does the work, and the outcome is written to the operation log under its uuid.
 * That log is the shared state: it turns a second arrival into a repeated receipt, and it tells a
 * payment whether the order it names has arrived. resumen and hubo_cambios then read the finished
 * receipts without touching the database.
 */
#include "movil/bandeja.h"

#include <sqlite3.h>

#include <map>
#include <optional>

#include "movil/bandeja_valores.h"
#include "movil/movil.h"
#include "nucleo/database.h"

namespace bruvela::movil {

using namespace bandeja;

namespace {

const QString SIN_IDENTIFICADOR = QStringLiteral("La operación llegó sin su identificador.");
const QString INCOMPLETA = QStringLiteral("La operación llegó incompleta.");
const QString YA_NO_ESTA = QStringLiteral("Lo que nombra ya no está en la computadora.");
const QString DESHECHA_A_MEDIAS = QStringLiteral("Una parte de la operación se deshizo a medias.");
const QString NUMERO_QUE_NO_CABE = QStringLiteral(
    "La operación trae un número que la computadora no puede guardar (demasiado grande, o no es un "
    "número). Hay que corregirla en el teléfono.");

// One row of the dispatch table. The two flags are preconditions checked before aplicar runs, and
// the two texts are used only when one of them fails, so types with no precondition leave them
// empty.
struct Tipo {
  Aplicador aplicar;
  bool quiere_turno = false;
  bool sobre_un_pedido = false;
  QString mensaje_espera{};
  QString que_espera{};
};

// The keys are the exact "tipo" strings the phone sends. The map is built on the first call and
// lives until the program ends, so aplicar_una can keep iterators and references into it.
const std::map<QString, Tipo>& TIPOS() {
  static const std::map<QString, Tipo> t{
      {QStringLiteral("cliente_nuevo"), {cliente_nuevo}},
      {QStringLiteral("cliente_modificado"), {cliente_modificado}},
      {QStringLiteral("venta"), {venta, true, false, MENSAJE_SIN_TURNO, QStringLiteral("una venta")}},
      {QStringLiteral("producto_nuevo"), {producto_nuevo}},
      {QStringLiteral("producto_entrada"), {producto_entrada}},
      {QStringLiteral("producto_modificado"), {producto_modificado}},
      {QStringLiteral("pedido_nuevo"),
       {pedido_nuevo, true, false, MENSAJE_PEDIDO_SIN_TURNO, QStringLiteral("una orden de lavado")}},
      {QStringLiteral("pedido_abono"),
       {pedido_abono, false, true, MENSAJE_PEDIDO_SIN_LLEGAR,
        QStringLiteral("un abono a una orden que todavía no llega")}},
      {QStringLiteral("pedido_estado"),
       {pedido_estado, false, true, MENSAJE_PEDIDO_SIN_LLEGAR,
        QStringLiteral("un cambio a una orden que todavía no llega")}},
  };
  return t;
}

std::string s(const QString& t) { return t.toStdString(); }

// A missing or non-boolean "repetida" counts as not repeated, so receipts may leave the key out.
bool es_repetido(const Json& a) {
  auto it = a.find("repetida");
  return it != a.end() && it->is_boolean() && it->get<bool>();
}

QString resultado_de(const Json& a) {
  auto it = a.find("resultado");
  return it != a.end() && it->is_string() ? de_json(it->get_ref<const std::string&>()) : QString();
}

// The id is written as null when there is none, so the key is present in every receipt, while
// "texto" and "repetida" appear only when they carry something.
Json acuse(const QString& uuid, const QString& resultado, std::optional<std::int64_t> id, const QString& mensaje,
           const QString& que = {}, bool repetida = false) {
  Json a = Json::object();
  a["uuid"] = s(uuid);
  a["resultado"] = s(resultado);
  a["id"] = id ? Json(*id) : Json(nullptr);
  a["mensaje"] = s(mensaje);
  if (!que.isEmpty()) a["texto"] = s(que);
  if (repetida) a["repetida"] = true;
  return a;
}

// Rebuilds the receipt from the logged row, so the phone gets the first outcome again and nothing
// is reapplied. The mark makes resumen and hubo_cambios skip it.
Json repetida(const QString& uuid, const Fila& anotada) {
  return acuse(uuid, anotada.texto(QStringLiteral("resultado")), anotada.entero_opt(QStringLiteral("entidad_id")),
               anotada.texto(QStringLiteral("mensaje")), {}, true);
}

// Un pedido nombrado por el uuid de una orden que sigue esperando en el teléfono.
bool pedido_sin_llegar(Database& db, const Json& op) {
  // True only for a reference with a non-empty uuid, no usable id, and no log entry for that uuid.
  // For example {"id": null, "uuid": "abc"} waits while "abc" is unlogged, but {"id": 7, "uuid":
  // "abc"} does not wait. A rejected order is logged too, so its payments stop waiting and reach
  // their own function.
  const Json& ref = campo(op, "pedido");
  if (!ref.is_object()) return false;
  const Json& id = campo(ref, "id");
  if (!id.is_null() && !(id.is_string() && id.get_ref<const std::string&>().empty())) return false;
  const Json& uuid = campo(ref, "uuid");
  if (!uuid.is_string() || uuid.get_ref<const std::string&>().empty()) return false;
  return !db.movil_operacion(de_json(uuid.get_ref<const std::string&>()));
}

QString firma(const Origen& origen) {
  return origen.telefono ? QStringLiteral("Desde el teléfono de %1: ").arg(*origen.telefono)
                         : QStringLiteral("Desde un teléfono: ");
}

// El usuario, solo si es exactamente el de algún empleado (activo o no).
std::optional<QString> usuario_valido(Database& db, const std::optional<QString>& usuario) {
  if (!usuario || usuario->isEmpty()) return std::nullopt;
  for (const Fila& e : db.listar_empleados())
    if (e.texto(QStringLiteral("usuario")) == *usuario) return usuario;
  return std::nullopt;
}

Json aplicar_una(Database& db, const Json& op, const Origen& origen) {
  // Because one branch is a temporary, the conditional yields a copy, and binding it to a const
  // reference keeps that copy alive for the whole function.
  const Json& u = op.is_object() ? campo(op, "uuid") : Json();
  const QString uuid = u.is_string() ? de_json(u.get_ref<const std::string&>()) : QString();
  // Counts code points rather than UTF-16 units, so a character outside the basic plane counts
  // once. Lengths 8 and 64 are both accepted. A uuid outside that range is answered without being
  // logged, since it cannot serve as a key.
  const qsizetype largo = uuid.toUcs4().size();
  if (!u.is_string() || largo < 8 || largo > 64) return acuse(uuid, INVALIDA, std::nullopt, SIN_IDENTIFICADOR);

  const Json& t = campo(op, "tipo");
  const QString tipo_texto = cortar(texto(t), 40);
  // The lookup uses the full text, while the version cut to 40 characters goes only to the log and
  // the message. A type that is not a string ends up at end(), the same as an unknown one.
  auto tipo = t.is_string() ? TIPOS().find(de_json(t.get_ref<const std::string&>())) : TIPOS().end();

  // Declared outside the block so the reason survives the rollback that happens when the block
  // closes.
  QString rechazo;
  {
    // Todo lo que decide la operación corre con el candado de escritura tomado: una misma entrega que
    // llega a la vez por otra conexión espera aquí y después encuentra el uuid ya anotado.
    Escritura w(db.conn());
    if (auto anotada = db.movil_operacion(uuid)) return repetida(uuid, *anotada);

    // Un número que no cupo invalida solo la operación que lo trae: las demás de la entrega siguen.
    const bool no_cabe = trae_fuera_de_rango(op);
    // Both cases are logged and confirmed here, so a repeated delivery gets the same answer. If
    // both hold, the message about the number wins. After this point tipo can be dereferenced.
    if (tipo == TIPOS().end() || no_cabe) {
      const QString m =
          no_cabe ? NUMERO_QUE_NO_CABE
                  : QStringLiteral("La computadora no sabe hacer «%1». Hay que actualizar el sistema.").arg(tipo_texto);
      db.anotar_movil_operacion({.uuid = uuid,
                                 .tipo = tipo_texto.isEmpty() ? QStringLiteral("?") : tipo_texto,
                                 .resultado = INVALIDA,
                                 .mensaje = m,
                                 .telefono = origen.telefono,
                                 .empleado_usuario = origen.usuario});
      w.confirmar();
      return acuse(uuid, INVALIDA, std::nullopt, m);
    }
    const Tipo& tp = tipo->second;
    // Waiting is deliberately left out of the log: a logged uuid would be answered as repeated,
    // and the operation would never be tried again once the shift opens or the order arrives.
    if ((tp.quiere_turno && !db.turno_abierto()) || (tp.sobre_un_pedido && pedido_sin_llegar(db, op)))
      return acuse(uuid, EN_ESPERA, std::nullopt, tp.mensaje_espera, tp.que_espera);

    // Failures that belong to the operation itself become a rejection text. Any other exception
    // leaves the function, undoes this transaction and ends the delivery.
    try {
      Resultado r = tp.aplicar(db, op, origen);
      const QString resultado = r.avisos.isEmpty() ? APLICADA : CON_AVISO;
      const QString mensaje = r.avisos.join(QLatin1Char(' '));
      // La bitácora va en la misma transacción: un corte de luz no deja la operación aplicada sin su
      // uuid (el teléfono la mandaría otra vez) ni anotada sin aplicar.
      db.anotar_movil_operacion({.uuid = uuid,
                                 .tipo = tipo->first,
                                 .resultado = resultado,
                                 .entidad = r.entidad,
                                 .entidad_id = r.id,
                                 .mensaje = mensaje,
                                 .telefono = origen.telefono,
                                 .detalle = r.detalle.isEmpty() ? QString() : firma(origen) + r.detalle,
                                 .empleado_usuario = origen.usuario});
      w.confirmar();
      return acuse(uuid, resultado, r.id, mensaje, r.detalle);
    } catch (const ErrorValidacion& e) {
      rechazo = e.mensaje();
    } catch (const DatosIncompletos&) {
      rechazo = INCOMPLETA;
    } catch (const nlohmann::json::exception&) {
      rechazo = INCOMPLETA;
    } catch (const ErrorBaseDatos& e) {
      // Algo del almacén revirtió la transacción y siguió: lo escrito antes ya no está, y anotarla
      // aplicada mentiría. No se anota; la siguiente entrega la intenta otra vez.
      if (e.codigo_primario() == SQLITE_ABORT) throw ErrorSinAnotar(DESHECHA_A_MEDIAS);
      // The primary code groups the constraint failures, foreign keys among them. Other database
      // errors, such as a busy base, say nothing about the operation, so they are rethrown and it
      // stays unlogged for a later attempt.
      if (e.codigo_primario() != SQLITE_CONSTRAINT) throw;
      rechazo = YA_NO_ESTA;
    }
  }  // aquí se revierte todo lo que la operación alcanzó a escribir

  // El rechazo se anota en una transacción nueva; entretanto otra conexión pudo anotar el mismo uuid.
  Escritura w(db.conn());
  if (auto anotada = db.movil_operacion(uuid)) return repetida(uuid, *anotada);
  db.anotar_movil_operacion({.uuid = uuid,
                             .tipo = tipo->first,
                             .resultado = RECHAZADA,
                             .mensaje = rechazo,
                             .telefono = origen.telefono,
                             .empleado_usuario = origen.usuario});
  w.confirmar();
  return acuse(uuid, RECHAZADA, std::nullopt, rechazo);
}

}  // namespace

QString usuario_de_la_carga(const Json& datos) {
  if (!datos.is_object()) return {};
  return cortar(texto(campo(datos, "usuario")), 80).trimmed();
}

Json aplicar_bandeja(Database& db, const Json& datos, const std::optional<QString>& usuario) {
  // The order of the tests matters: operator[] on a const object needs the key to exist, so
  // contains has to come first.
  if (!datos.is_object() || !datos.contains("operaciones") || !datos["operaciones"].is_array())
    throw ErrorValidacion(QStringLiteral("Lo que llegó no es una bandeja de %1.").arg(NOMBRE_APP));
  // Dentro de una transacción ajena ninguna operación se confirmaría por sí sola.
  if (db.conn().en_transaccion()) throw std::logic_error("aplicar_bandeja con una transacción abierta");
  Origen origen;
  const QString telefono = cortar(texto(campo(datos, "telefono")), 80).trimmed();
  if (!telefono.isEmpty()) origen.telefono = telefono;
  origen.usuario = usuario_valido(db, usuario);

  Json procesadas = Json::array();
  // Each operation is confirmed before the next begins, so an order created earlier in the
  // delivery is already logged when a later payment names it. If one throws, the earlier ones stay
  // applied and will be answered as repeated next time.
  for (const Json& op : datos["operaciones"]) procesadas.push_back(aplicar_una(db, op, origen));
  Json r = Json::object();
  r["procesadas"] = std::move(procesadas);
  // Reads the array back from r because procesadas was moved from on the line above.
  r["resumen"] = s(resumen(r["procesadas"]));
  return r;
}

// Counts by outcome in the fixed order of the table, not in order of arrival. Two applied, one
// rejected and one repeated give "2 aplicadas, 1 rechazada": the repeated one is skipped and
// outcomes with zero are left out.
QString resumen(const Json& procesadas) {
  struct Cuenta {
    QString resultado, singular, plural;
    int n = 0;
  };
  Cuenta cuentas[] = {{APLICADA, QStringLiteral("aplicada"), QStringLiteral("aplicadas")},
                      {CON_AVISO, QStringLiteral("con aviso"), QStringLiteral("con aviso")},
                      {RECHAZADA, QStringLiteral("rechazada"), QStringLiteral("rechazadas")},
                      {INVALIDA, QStringLiteral("inválida"), QStringLiteral("inválidas")},
                      {EN_ESPERA, QStringLiteral("en espera"), QStringLiteral("en espera")}};
  if (procesadas.is_array())
    for (const Json& a : procesadas) {
      if (!a.is_object() || es_repetido(a)) continue;
      const QString r = resultado_de(a);
      for (Cuenta& c : cuentas)
        if (c.resultado == r) ++c.n;
    }
  QStringList partes;
  for (const Cuenta& c : cuentas)
    if (c.n > 0) partes << QStringLiteral("%1 %2").arg(c.n).arg(c.n == 1 ? c.singular : c.plural);
  return partes.isEmpty() ? QStringLiteral("nada nuevo") : partes.join(QStringLiteral(", "));
}

// Here acuse is the whole answer of aplicar_bandeja, not a single receipt. Rejected, invalid and
// waiting operations do not count, because what they wrote, if anything, was rolled back or was
// just a log entry.
bool hubo_cambios(const Json& acuse) {
  if (!acuse.is_object() || !acuse.contains("procesadas") || !acuse["procesadas"].is_array()) return false;
  for (const Json& a : acuse["procesadas"]) {
    if (!a.is_object() || es_repetido(a)) continue;
    const QString r = resultado_de(a);
    if (r == APLICADA || r == CON_AVISO) return true;
  }
  return false;
}

}  // namespace bruvela::movil
