// Cuentas de empleados, contraseñas y los seis permisos del cajero.

#include "nucleo/contrasenas.h"
#include "nucleo/database.h"
#include "nucleo/limites.h"

namespace bruvela {

namespace {

// Manages employee rows in the empleados table: creation, edits, deactivation, final deletion,
// login and cashier permissions. Methods that change an existing account take an Escritura, reread
// the row through obtener_empleado, apply the change, add an audit row and call confirmar last, so
// change and audit row belong to one transaction. Edits and deactivation also refuse to leave the
// shop without an active administrator. Permissions are not stored as columns: they are resolved
// on reading from factory values, the shared setting and the employee's own JSON, in that order.
const QString NO_EXISTE = QStringLiteral("Ese empleado ya no existe.");
const QString SIN_ADMIN = QStringLiteral("Debe existir al menos un administrador activo.");
const QString PASSWORD_CORTA = QStringLiteral("La contraseña debe tener al menos 4 caracteres.");

// Counts code points, not UTF-16 units: two emoji outside the basic plane give size() 4 in a
// QString but 2 here, so they are rejected as too short.
bool password_corta(const QString& p) { return p.toUcs4().size() < 4; }

// La verdad de un valor JSON como la entiende quien escribió los permisos:
// false, null, 0, "", [] y {} son falsos; todo lo demás (también el texto "false") es verdadero.
bool verdad(const Json& v) {
  // Integers, unsigned and floating values are separate JSON types, so each is read with its own
  // type before comparing with zero. The text "0" is true because only its emptiness is tested.
  switch (v.type()) {
    case Json::value_t::null:
      return false;
    case Json::value_t::boolean:
      return v.get<bool>();
    case Json::value_t::number_integer:
      return v.get<std::int64_t>() != 0;
    case Json::value_t::number_unsigned:
      return v.get<std::uint64_t>() != 0;
    case Json::value_t::number_float:
      return v.get<double>() != 0.0;
    case Json::value_t::string:
      return !v.get_ref<const std::string&>().empty();
    case Json::value_t::array:
    case Json::value_t::object:
      return !v.empty();
    default:
      return true;
  }
}

// Texto que no es JSON, o JSON que no es objeto, se ignora entero; las claves ajenas también.
void sobreponer(PermisosCajero& permisos, const QString& texto) {
  if (texto.isEmpty()) return;
  auto j = leer_json(texto.toStdString());
  if (!j || !j->is_object()) return;
  // Walks the known keys rather than the JSON, which is what drops foreign ones. A key absent from
  // the JSON keeps the value from the layer below, while a key present with null is set to false.
  for (const auto& [clave, _] : PERMISOS_CAJERO_DEFAULT) {
    auto it = j->find(clave.toStdString());
    if (it != j->end()) permisos[clave] = verdad(*it);
  }
}

// Starts from the factory value of each key, so the result is complete even when the setting is
// empty or unreadable.
PermisosCajero permisos_globales_heredados(const Database& db) {
  PermisosCajero p;
  for (const auto& [clave, valor] : PERMISOS_CAJERO_DEFAULT) p[clave] = valor;
  sobreponer(p, db.get_config(CLAVE_PERMISOS_CAJERO));
  return p;
}

// Otra cuenta (distinta de `excepto`) que sea administradora y esté activa.
bool hay_otro_admin_activo(Conexion& c, std::int64_t excepto) {
  return c.escalar("SELECT COUNT(*) FROM empleados WHERE es_admin = 1 AND activo = 1 AND id <> ?", {excepto}).entero() >
         0;
}

}  // namespace

// Deactivated accounts count too, since their rows remain in the table.
bool Database::hay_empleados() { return conn_->escalar("SELECT EXISTS (SELECT 1 FROM empleados)").entero() != 0; }

std::int64_t Database::crear_empleado(const QString& usuario, const QString& password, const QString& nombre_completo,
                                      bool es_admin) {
  // Checks and storage use the trimmed copies, so a name made only of spaces is rejected as empty.
  // The password is hashed exactly as typed.
  QString u = usuario.trimmed(), n = nombre_completo.trimmed();
  if (u.isEmpty()) throw ErrorValidacion(QStringLiteral("El usuario es obligatorio."));
  if (n.isEmpty()) throw ErrorValidacion(QStringLiteral("El nombre completo es obligatorio."));
  limites::exigir_largo(n, limites::LARGO_NOMBRE_PERSONA, QStringLiteral("El nombre completo"));
  if (password_corta(password)) throw ErrorValidacion(PASSWORD_CORTA);
  // El hash tarda: se calcula antes de tomar el candado de escritura.
  QString hash = hash_password(password);
  Escritura w(*conn_);
  conn_->ejecutar(
      "INSERT INTO empleados (usuario, password_hash, nombre_completo, es_admin, activo) "
      "VALUES (?, ?, ?, ?, 1)",
      {u, hash, n, es_admin});
  // Must be read right after the INSERT, before another insert on this connection replaces it.
  std::int64_t id = conn_->ultimo_id();
  w.confirmar();
  return id;
}

void Database::editar_empleado(std::int64_t empleado_id, const QString& nombre_completo, bool es_admin, bool activo,
                               const std::optional<QString>& nueva_password,
                               const std::optional<QString>& empleado_usuario) {
  QString n = nombre_completo.trimmed();
  if (n.isEmpty()) throw ErrorValidacion(QStringLiteral("El nombre completo es obligatorio."));
  limites::exigir_largo(n, limites::LARGO_NOMBRE_PERSONA, QStringLiteral("El nombre completo"));
  // A missing or empty new password means "keep the current one", so it is neither length-checked
  // nor hashed.
  bool cambia_password = nueva_password && !nueva_password->isEmpty();
  if (cambia_password && password_corta(*nueva_password)) throw ErrorValidacion(PASSWORD_CORTA);
  std::optional<QString> hash;
  if (cambia_password) hash = hash_password(*nueva_password);

  // El candado se toma antes de leer la cuenta y contar administradores: la otra conexión
  // no puede quitar al otro administrador entre la cuenta y el cambio.
  Escritura w(*conn_);
  auto actual = obtener_empleado(empleado_id);
  if (!actual) throw ErrorValidacion(NO_EXISTE);
  bool era_admin = actual->bandera("es_admin"), era_activo = actual->bandera("activo");
  // The query matters only when an active administrator loses the role or is deactivated. Demoting
  // an already inactive administrator passes, as the number of active ones does not change.
  if (era_admin && era_activo && (!es_admin || !activo) && !hay_otro_admin_activo(*conn_, empleado_id))
    throw ErrorValidacion(SIN_ADMIN);

  // Two statements, so that without a new password the stored hash is left untouched.
  if (hash)
    conn_->ejecutar(
        "UPDATE empleados SET nombre_completo = ?, es_admin = ?, activo = ?, password_hash = ? WHERE id = ?",
        {n, es_admin, activo, *hash, empleado_id});
  else
    conn_->ejecutar("UPDATE empleados SET nombre_completo = ?, es_admin = ?, activo = ? WHERE id = ?",
                    {n, es_admin, activo, empleado_id});

  // Compares against the flags read before the UPDATE. Demoting and deactivating 'caja1' gives
  // "Editó a 'caja1' (ya no es admin, desactivado)"; changing only the name leaves no parentheses.
  QStringList cambios;
  if (era_admin != es_admin)
    cambios << (es_admin ? QStringLiteral("ahora es admin") : QStringLiteral("ya no es admin"));
  if (era_activo != activo) cambios << (activo ? QStringLiteral("activado") : QStringLiteral("desactivado"));
  if (cambia_password) cambios << QStringLiteral("contraseña cambiada");
  QString detalle = QStringLiteral("Editó a '%1'").arg(actual->texto("usuario"));
  if (!cambios.isEmpty()) detalle += QStringLiteral(" (%1)").arg(cambios.join(QStringLiteral(", ")));
  registrar_auditoria_en(empleado_usuario, QStringLiteral("EDITAR_EMPLEADO"), QStringLiteral("empleado"), empleado_id,
                         detalle);
  w.confirmar();
}

// Logical deletion: the row stays with activo = 0, and editar_empleado can activate it again.
void Database::eliminar_empleado(std::int64_t empleado_id, const std::optional<QString>& empleado_usuario) {
  Escritura w(*conn_);
  auto actual = obtener_empleado(empleado_id);
  if (!actual) throw ErrorValidacion(NO_EXISTE);
  if (actual->bandera("es_admin") && actual->bandera("activo") && !hay_otro_admin_activo(*conn_, empleado_id))
    throw ErrorValidacion(SIN_ADMIN);
  conn_->ejecutar("UPDATE empleados SET activo = 0 WHERE id = ?", {empleado_id});
  registrar_auditoria_en(
      empleado_usuario, QStringLiteral("ELIMINAR_EMPLEADO"), QStringLiteral("empleado"), empleado_id,
      QStringLiteral("Eliminó a '%1' (%2)").arg(actual->texto("nombre_completo"), actual->texto("usuario")));
  w.confirmar();
}

void Database::eliminar_empleado_permanente(std::int64_t empleado_id, const std::optional<QString>& empleado_usuario) {
  Escritura w(*conn_);
  auto actual = obtener_empleado(empleado_id);
  if (!actual) throw ErrorValidacion(NO_EXISTE);
  // Requiring an inactive account also makes the administrator check unnecessary here: deleting it
  // cannot lower the count of active ones.
  if (actual->bandera("activo"))
    throw ErrorValidacion(QStringLiteral(
        "Solo se pueden eliminar permanentemente empleados que ya están inactivos. Primero elimínalo (baja lógica) "
        "desde la pestaña Empleados."));
  registrar_auditoria_en(empleado_usuario, QStringLiteral("ELIMINAR_EMPLEADO_PERMANENTE"), QStringLiteral("empleado"),
                         empleado_id,
                         QStringLiteral("Eliminó permanentemente a '%1' (%2)")
                             .arg(actual->texto("nombre_completo"), actual->texto("usuario")));
  conn_->ejecutar("DELETE FROM empleados WHERE id = ?", {empleado_id});
  w.confirmar();
}

// Includes inactive accounts. NOCASE folds only ASCII letters, so names starting with an accented
// letter sort after Z; id settles ties.
std::vector<Fila> Database::listar_empleados() {
  return conn_->consultar("SELECT * FROM empleados ORDER BY nombre_completo COLLATE NOCASE, id");
}

std::vector<Fila> Database::listar_empleados_activos() {
  return conn_->consultar("SELECT * FROM empleados WHERE activo = 1 ORDER BY nombre_completo COLLATE NOCASE, id");
}

std::optional<Fila> Database::obtener_empleado(std::int64_t empleado_id) {
  return conn_->consultar_uno("SELECT * FROM empleados WHERE id = ?", {empleado_id});
}

// Unknown user, inactive account and wrong password all return nullopt. The user is trimmed as in
// crear_empleado, so surrounding spaces do not prevent a match.
std::optional<Fila> Database::autenticar(const QString& usuario, const QString& password) {
  auto fila = conn_->consultar_uno("SELECT * FROM empleados WHERE usuario = ? AND activo = 1", {usuario.trimmed()});
  if (!fila || !verificar_password(password, fila->texto_opt("password_hash"))) return std::nullopt;
  return fila;
}

// The later layer wins: factory false and shared true give true, unless the employee's JSON has 0
// for that key, which gives false. An id without a row gets the inherited permissions.
PermisosCajero Database::get_permisos_empleado(std::int64_t empleado_id) {
  PermisosCajero p = permisos_globales_heredados(*this);
  auto fila = conn_->consultar_uno("SELECT permisos_json FROM empleados WHERE id = ?", {empleado_id});
  if (fila) sobreponer(p, fila->texto("permisos_json"));
  return p;
}

void Database::set_permisos_empleado(std::int64_t empleado_id, const PermisosCajero& permisos,
                                     const std::optional<QString>& empleado_usuario) {
  // Lo que falta toma el valor de fábrica, no el que el empleado tenía.
  Json guardado = Json::object();
  QStringList concedidos;
  // The index i pairs each key with its label, so PERMISOS_CAJERO_ETIQUETAS must keep the same
  // order and length as PERMISOS_CAJERO_DEFAULT.
  for (std::size_t i = 0; i < PERMISOS_CAJERO_DEFAULT.size(); ++i) {
    const auto& [clave, por_omision] = PERMISOS_CAJERO_DEFAULT[i];
    auto it = permisos.find(clave);
    bool valor = it != permisos.end() ? it->second : por_omision;
    // Writes each known key, even those equal to the default. From then on, changes to the shared
    // setting no longer reach this employee for those keys.
    guardado[clave.toStdString()] = valor;
    if (valor) concedidos << PERMISOS_CAJERO_ETIQUETAS[i].second;
  }
  Escritura w(*conn_);
  auto actual = obtener_empleado(empleado_id);
  if (!actual) throw ErrorValidacion(QStringLiteral("Ese empleado no existe."));
  conn_->ejecutar("UPDATE empleados SET permisos_json = ? WHERE id = ?",
                  {QString::fromStdString(escribir_json(guardado)), empleado_id});
  registrar_auditoria_en(
      empleado_usuario, QStringLiteral("EDITAR_PERMISOS"), QStringLiteral("empleado"), empleado_id,
      QStringLiteral("Permisos de '%1' actualizados: %2")
          .arg(actual->texto("usuario"),
               concedidos.isEmpty() ? QStringLiteral("ninguno") : concedidos.join(QStringLiteral(", "))));
  w.confirmar();
}

}  // namespace bruvela
