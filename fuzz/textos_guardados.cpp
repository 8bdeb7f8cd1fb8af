// Lo que el almacén lee de sus propios ajustes y columnas de texto (un archivo ajeno puede traer
// cualquier cosa): permisos, ajustes del ticket, notas, categorías, atajos y listas de días. Leer
// nunca falla, y lo leído se vuelve a guardar y a leer igual.
#include <cstdlib>

#include "nucleo/database.h"
#include "nucleo/utilidades.h"

using namespace bruvela;

namespace {

Database& base() {
  static Database* db = [] {
    auto* d = new Database(QStringLiteral(":memory:"));
    d->crear_empleado(QStringLiteral("caja"), QStringLiteral("clave1"), QStringLiteral("Ana López Ruiz"), false);
    return d;
  }();
  return *db;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* datos, std::size_t largo) {
  const QString texto = QString::fromUtf8(reinterpret_cast<const char*>(datos), static_cast<qsizetype>(largo));
  Database& db = base();
  const std::int64_t empleado = db.conn().escalar("SELECT id FROM empleados").entero();

  for (const char* clave :
       {"permisos_cajero", "ticket_config", "notas_personalizadas", "categorias_producto_propias", "atajos_teclado"})
    db.set_config(QString::fromLatin1(clave), texto);
  db.conn().ejecutar("UPDATE empleados SET permisos_json = ? WHERE id = ?", {texto, empleado});

  (void)db.get_permisos_empleado(empleado);
  Json ticket = db.get_ticket_config();
  if (!ticket.is_object()) std::abort();
  try {
    db.set_ticket_config(ticket);
    if (db.get_ticket_config() != ticket) std::abort();
  } catch (const ErrorValidacion&) {
  }
  if (db.get_notas_personalizadas().size() != 3) std::abort();
  (void)db.listar_categorias_propias();
  if (auto atajos = leer_json(texto.toStdString()); atajos && atajos->is_object())
    for (const auto& [tecla, destino] : atajos->items())
      if (destino.is_string()) (void)normalizar_destino_atajo(QString::fromStdString(destino.get<std::string>()));

  const std::vector<int> dias = Database::dias_de_texto(texto);
  (void)Database::texto_de_dias(texto);
  // Guardar valida: un número que no es día se rechaza con su oración, nunca de otra forma.
  try {
    (void)Database::dias_a_texto(dias);
  } catch (const ErrorValidacion&) {
  }
  return 0;
}
