// Clientes: teléfono, descuento, tarjeta de cliente, datos fiscales y límite de crédito.

#include <cmath>

#include "nucleo/database.h"
#include "nucleo/database/comun.h"
#include "nucleo/limites.h"
#include "nucleo/utilidades.h"

namespace bruvela {

namespace {

// Stores, searches, edits and retires customers in the clientes table. New and edited data first
// goes through one shared validation, which returns trimmed values, and only then is a write
// opened and confirmed. A partial edit rebuilds a full record from the stored row plus the given
// changes and hands it to the full edit, so both obey the same rules. Removal only clears activo,
// which the list and search queries filter on, while lookup by id still finds retired customers.
const QString CLIENTE_NO_EXISTE = QStringLiteral("Ese cliente ya no existe.");

// Compares against '0' and '9' instead of using a Unicode digit test, so digits from other scripts
// are rejected, as are spaces, dashes or a leading '+'.
bool diez_digitos(const QString& t) {
  if (t.size() != 10) return false;
  for (QChar c : t)
    if (c < QLatin1Char('0') || c > QLatin1Char('9')) return false;
  return true;
}

// Los datos ya validados, listos para guardar.
struct Limpios {
  // Both texts are already trimmed, so writers must take them from here and not from DatosCliente;
  // telefono may be empty.
  QString nombre;
  QString telefono;
  // Null when the card number was missing or blank, which is what the tiene_tarjeta check in
  // validar relies on.
  Valor numero_tarjeta;
};

// Throws ErrorValidacion at the first broken rule, so the order decides which message the user
// sees. It touches no database state, which lets callers run it before taking the write lock.
Limpios validar(const DatosCliente& d) {
  Limpios l{d.nombre.trimmed(), d.telefono.trimmed(), Valor(nulo_si_vacio(d.numero_tarjeta))};
  if (l.nombre.isEmpty()) throw ErrorValidacion(QStringLiteral("El nombre del cliente es obligatorio."));
  limites::exigir_largo(l.nombre, limites::LARGO_NOMBRE_PERSONA, QStringLiteral("El nombre del cliente"));
  if (!l.telefono.isEmpty() && !diez_digitos(l.telefono))
    throw ErrorValidacion(QStringLiteral("El teléfono debe tener exactamente 10 dígitos, o dejarse vacío."));
  if (d.tiene_tarjeta && l.numero_tarjeta.es_nulo())
    throw ErrorValidacion(QStringLiteral("Debes leer la tarjeta del cliente."));
  // The isfinite test is needed because NaN compares false with everything and would pass a plain
  // "< 0". A limit of 0 is accepted.
  if (!std::isfinite(d.limite_credito) || d.limite_credito < 0)
    throw ErrorValidacion(QStringLiteral("El límite de crédito no puede ser negativo."));
  // Cada venta rechaza un descuento fuera de 0–100: guardarlo dejaría al cliente sin poder comprar.
  if (!std::isfinite(d.descuento) || d.descuento < 0 || d.descuento > 100)
    throw ErrorValidacion(QStringLiteral("El descuento debe estar entre 0 y 100."));
  return l;
}

}  // namespace

std::vector<Fila> Database::listar_clientes() {
  return conn_->consultar("SELECT * FROM clientes WHERE activo = 1 ORDER BY nombre COLLATE NOCASE, id");
}

// The argument is compared as given, while saved phones were trimmed by validar. If several active
// customers share the number, the first by name wins, then the lowest id.
std::optional<Fila> Database::cliente_activo_por_telefono(const QString& telefono) {
  return conn_->consultar_uno(
      "SELECT * FROM clientes WHERE activo = 1 AND telefono = ? ORDER BY nombre COLLATE NOCASE, id LIMIT 1",
      {telefono});
}

// Blank text returns the full active list. Otherwise the single bound pattern serves all three
// comparisons through ?1; name and email are folded in SQL because the search text is folded too,
// and both sides must match in form.
std::vector<Fila> Database::buscar_clientes(const QString& texto) {
  QString t = texto.trimmed();
  if (t.isEmpty()) return listar_clientes();
  return conn_->consultar(
      "SELECT * FROM clientes WHERE activo = 1 AND (plegar(nombre) LIKE ?1 ESCAPE '\\' OR telefono LIKE ?1 ESCAPE "
      "'\\' OR plegar(correo) LIKE ?1 ESCAPE '\\') ORDER BY nombre COLLATE NOCASE, id",
      {patron_like(plegar_busqueda(t))});
}

std::optional<Fila> Database::obtener_cliente(std::int64_t cliente_id) {
  return conn_->consultar_uno("SELECT * FROM clientes WHERE id = ?", {cliente_id});
}

// The literal 1 for activo sits among the placeholders, so 14 columns take 13 bound values; a new
// column must keep both lists in step.
std::int64_t Database::agregar_cliente(const DatosCliente& d) {
  Limpios l = validar(d);
  Escritura w(*conn_);
  conn_->ejecutar(
      "INSERT INTO clientes (nombre, telefono, correo, direccion, descuento, activo, tiene_tarjeta, numero_tarjeta, "
      "es_ejemplo, rfc, uso_cfdi, regimen_fiscal, codigo_postal_fiscal, limite_credito) "
      "VALUES (?, ?, ?, ?, ?, 1, ?, ?, ?, ?, ?, ?, ?, ?)",
      {l.nombre, l.telefono, d.correo, d.direccion, d.descuento, d.tiene_tarjeta, l.numero_tarjeta, d.es_ejemplo,
       nulo_si_vacio(d.rfc), nulo_si_vacio(d.uso_cfdi), nulo_si_vacio(d.regimen_fiscal),
       nulo_si_vacio(d.codigo_postal_fiscal), d.limite_credito});
  // Read before any other insert on this connection, which would replace the last id.
  std::int64_t id = conn_->ultimo_id();
  w.confirmar();
  return id;
}

// Overwrites every editable column, so a field left empty in d is lost; use editar_cliente_cambios
// to change only some. es_ejemplo is forced to 0 whatever d says, and activo is left alone.
void Database::editar_cliente(std::int64_t cliente_id, const DatosCliente& d) {
  Limpios l = validar(d);
  Escritura w(*conn_);
  int cambiadas = conn_->ejecutar(
      "UPDATE clientes SET nombre = ?, telefono = ?, correo = ?, direccion = ?, descuento = ?, tiene_tarjeta = ?, "
      "numero_tarjeta = ?, es_ejemplo = 0, rfc = ?, uso_cfdi = ?, regimen_fiscal = ?, codigo_postal_fiscal = ?, "
      "limite_credito = ? WHERE id = ?",
      {l.nombre, l.telefono, d.correo, d.direccion, d.descuento, d.tiene_tarjeta, l.numero_tarjeta,
       nulo_si_vacio(d.rfc), nulo_si_vacio(d.uso_cfdi), nulo_si_vacio(d.regimen_fiscal),
       nulo_si_vacio(d.codigo_postal_fiscal), d.limite_credito, cliente_id});
  // Zero rows means no customer has that id. Throwing here leaves the write unconfirmed.
  if (cambiadas == 0) throw ErrorValidacion(CLIENTE_NO_EXISTE);
  w.confirmar();
}

// An absent field keeps the stored value, while an empty string counts as a change: an empty
// numero_tarjeta ends up null through validar, and is refused if tiene_tarjeta stays true.
void Database::editar_cliente_cambios(std::int64_t cliente_id, const CambiosCliente& c) {
  // Se lee y se escribe con el candado tomado: lo que otra conexión guardó antes sí se conserva.
  Escritura w(*conn_);
  auto f = obtener_cliente(cliente_id);
  if (!f) throw ErrorValidacion(CLIENTE_NO_EXISTE);
  auto texto = [&](const char* col) { return f->texto_opt(QString::fromLatin1(col)).value_or(QString()); };
  DatosCliente d{
      .nombre = c.nombre.value_or(texto("nombre")),
      .telefono = c.telefono.value_or(texto("telefono")),
      .correo = c.correo ? c.correo : f->texto_opt(QStringLiteral("correo")),
      .direccion = c.direccion ? c.direccion : f->texto_opt(QStringLiteral("direccion")),
      .descuento = c.descuento.value_or(f->real_opt(QStringLiteral("descuento")).value_or(0)),
      .tiene_tarjeta = c.tiene_tarjeta.value_or(f->entero_opt(QStringLiteral("tiene_tarjeta")).value_or(0) != 0),
      .numero_tarjeta = c.numero_tarjeta ? c.numero_tarjeta : f->texto_opt(QStringLiteral("numero_tarjeta")),
      .rfc = c.rfc.value_or(texto("rfc")),
      .uso_cfdi = c.uso_cfdi.value_or(texto("uso_cfdi")),
      .regimen_fiscal = c.regimen_fiscal.value_or(texto("regimen_fiscal")),
      .codigo_postal_fiscal = c.codigo_postal_fiscal.value_or(texto("codigo_postal_fiscal")),
      .limite_credito = c.limite_credito.value_or(f->real_opt(QStringLiteral("limite_credito")).value_or(0)),
  };
  // editar_cliente validates the merged record and opens its own Escritura inside this one, so
  // this method depends on nested writes working.
  editar_cliente(cliente_id, d);
  w.confirmar();
}

void Database::eliminar_cliente(std::int64_t cliente_id, const std::optional<QString>& empleado_usuario) {
  // Nunca se borra: las ventas y facturas viejas lo siguen nombrando.
  Escritura w(*conn_);
  // The name is read first because the audit text needs it, and a missing row stops the removal
  // before anything is written.
  auto c = conn_->consultar_uno("SELECT nombre FROM clientes WHERE id = ?", {cliente_id});
  if (!c) throw ErrorValidacion(CLIENTE_NO_EXISTE);
  conn_->ejecutar("UPDATE clientes SET activo = 0 WHERE id = ?", {cliente_id});
  registrar_auditoria_en(empleado_usuario, QStringLiteral("ELIMINAR_CLIENTE"), QStringLiteral("cliente"), cliente_id,
                         QStringLiteral("Eliminó al cliente '%1'").arg(c->texto("nombre")));
  w.confirmar();
}

}  // namespace bruvela
