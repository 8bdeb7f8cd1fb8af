// Una base cerrada (tras importar otra) no hace nada a medias: cada pedido se niega con su propio error.

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <functional>

#include "nucleo/database.h"
#include "soporte/base_temporal.h"

using namespace bruvela;

namespace {

// Closes a database that has a valid employee and then sends it reads, writes, a login, a sale and
// a backup, expecting ErrorBaseCerrada from each one instead of an empty result or a generic
// database error.
TEST(BaseCerrada, TodoPedidoSeNiegaConSuError) {
  pruebas::BaseTemporal base;
  // Created while the database is still open, so the login below uses correct credentials and can
  // be refused only because of the closing.
  base->crear_empleado(QStringLiteral("ana"), QStringLiteral("clave1"), QStringLiteral("Ana López Ruiz"), true);
  QTemporaryDir otra;
  base->close();
  EXPECT_FALSE(base->abierta());
  struct Caso {
    const char* nombre;
    std::function<void(Database&)> pedir;
  };
  const Caso casos[] = {
      {"leer un ajuste", [](Database& d) { d.get_config(CLAVE_NOMBRE_NEGOCIO); }},
      {"guardar un ajuste", [](Database& d) { d.set_config(CLAVE_TEMA, QStringLiteral("1")); }},
      {"el turno abierto", [](Database& d) { d.turno_abierto(); }},
      {"entrar", [](Database& d) { d.autenticar(QStringLiteral("ana"), QStringLiteral("clave1")); }},
      {"registrar una venta",
       [](Database& d) {
         d.registrar_venta({RenglonCarrito{.nombre = QStringLiteral("Jabón"), .cantidad = 1, .precio_unitario = 20}},
                           METODO_EFECTIVO, std::nullopt, 20.0, QStringLiteral("ana"));
       }},
      {"contar el historial", [](Database& d) { d.contar_historial(); }},
      {"respaldar", [&](Database& d) { d.respaldar_a(otra.filePath(QStringLiteral("copia.db"))); }},
      {"la ruta del archivo", [](Database& d) { d.ruta_archivo(); }},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    // The Database object outlives its connection, so base.db() can still be called; what must
    // fail is the request itself.
    EXPECT_THROW(c.pedir(base.db()), ErrorBaseCerrada);
  }
  // The backup has to refuse before creating its destination, or an empty file could later pass
  // for a good copy.
  EXPECT_FALSE(QFile::exists(otra.filePath(QStringLiteral("copia.db"))));
  // Cerrarla otra vez no falla.
  EXPECT_NO_THROW(base->close());
}

}  // namespace
