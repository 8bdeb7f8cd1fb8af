// Cuentas de empleados: alta, edición, bajas, inicio de sesión y la regla del último administrador.

#include <gtest/gtest.h>

#include <functional>

#include "nucleo/contrasenas.h"
#include "soporte/base_temporal.h"

using bruvela::pruebas::mensaje_validacion;

using namespace bruvela;
using bruvela::pruebas::BaseTemporal;
using bruvela::pruebas::contar_filas;

namespace {

// Exercises employee accounts through the calls of Database: creating, signing in, editing,
// switching off and finally deleting them. A test works on its own temporary database, and raw SQL
// on the same connection sets up states that those calls are not used for, such as a damaged
// password hash. Results are read back from the stored row, from the validation message or from
// the audit trail in order of id. The last two tests guard the rule that an active administrator
// must remain, first on one connection and then with a second one holding the write lock.
std::vector<std::string> detalles_auditoria(Database& db) {
  std::vector<std::string> v;
  for (const Fila& f : db.conn().consultar("SELECT accion, detalle FROM auditoria ORDER BY id"))
    v.push_back(f.texto("accion").toStdString() + " | " + f.texto("detalle").toStdString());
  return v;
}

class Empleados : public ::testing::Test {
 protected:
  BaseTemporal base;
  Database& db = base.db();
};

}  // namespace

TEST_F(Empleados, HayEmpleadosCuentaTambienLasInactivas) {
  EXPECT_FALSE(db.hay_empleados());
  auto id = db.crear_empleado(QStringLiteral("luis"), QStringLiteral("1234"), QStringLiteral("Luis Pérez"), false);
  db.conn().ejecutar("UPDATE empleados SET activo = 0 WHERE id = ?", {id});
  EXPECT_TRUE(db.hay_empleados());
}

// A case may break several rules at once and expects a single message. The one with three empty
// fields breaks them all and must still get the usuario message.
TEST_F(Empleados, CrearValidaEnOrdenYGuardaRecortado) {
  struct Caso {
    const char* usuario;
    const char* password;
    const char* nombre;
    std::string mensaje;
  } casos[] = {
      {"  ", "1234", "Ana", "El usuario es obligatorio."},
      {"", "", "", "El usuario es obligatorio."},
      {"ana", "1234", "   ", "El nombre completo es obligatorio."},
      {"ana", "", "Ana", "La contraseña debe tener al menos 4 caracteres."},
      {"ana", "abc", "Ana", "La contraseña debe tener al menos 4 caracteres."},
      // Tres caracteres aunque ocupen seis unidades de UTF-16.
      {"ana", "😀😀😀", "Ana", "La contraseña debe tener al menos 4 caracteres."},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.mensaje + " / " + c.usuario + "/" + c.password);
    EXPECT_EQ(mensaje_validacion([&] {
                db.crear_empleado(QString::fromUtf8(c.usuario), QString::fromUtf8(c.password),
                                  QString::fromUtf8(c.nombre), true);
              }),
              c.mensaje);
  }
  EXPECT_EQ(contar_filas(db, "empleados"), 0);

  // Cuatro caracteres bastan, y la contraseña se usa tal cual (con sus espacios).
  auto id = db.crear_empleado(QStringLiteral("  ana "), QStringLiteral(" ñú "), QStringLiteral(" Ana Ruiz "), true);
  // Spaces around usuario and the full name are dropped on saving, so '  ana ' is stored as 'ana'.
  // The password is the exception: ' ñú ' reaches the minimum of 4 because its two spaces count.
  auto f = db.obtener_empleado(id);
  ASSERT_TRUE(f);
  EXPECT_EQ(f->texto("usuario"), QStringLiteral("ana"));
  EXPECT_EQ(f->texto("nombre_completo"), QStringLiteral("Ana Ruiz"));
  EXPECT_TRUE(f->bandera("es_admin"));
  EXPECT_TRUE(f->bandera("activo"));
  // A new account carries no permissions of its own; null here is different from a stored set with
  // everything denied.
  EXPECT_TRUE(f->es_nulo("permisos_json"));
  EXPECT_TRUE(db.autenticar(QStringLiteral("ana"), QStringLiteral(" ñú ")));
  EXPECT_FALSE(db.autenticar(QStringLiteral("ana"), QStringLiteral("ñú")));
  EXPECT_EQ(contar_filas(db, "auditoria"), 0);
}

TEST_F(Empleados, UsuarioRepetidoFallaPorUnicidadHastaBorrarloDelTodo) {
  auto id = db.crear_empleado(QStringLiteral("luis"), QStringLiteral("1234"), QStringLiteral("Luis"), false);
  // The logical removal keeps the row, and with it the claim on the usuario, so the second
  // creation hits the UNIQUE constraint. It also goes through with no administrator in the table,
  // since luis is not one and his removal takes none away.
  db.eliminar_empleado(id);
  try {
    db.crear_empleado(QStringLiteral("luis"), QStringLiteral("5678"), QStringLiteral("Otro Luis"), false);
    FAIL() << "se aceptó un usuario repetido";
  } catch (const ErrorBaseDatos& e) {
    // The repeated name surfaces as a database error, not as a validation message, so a caller has
    // to catch ErrorBaseDatos and ask es_unique to tell it from other failures.
    EXPECT_TRUE(e.es_unique());
    EXPECT_TRUE(e.mensaje().contains(QStringLiteral("UNIQUE")));
  }
  db.eliminar_empleado_permanente(id);
  EXPECT_NO_THROW(
      db.crear_empleado(QStringLiteral("luis"), QStringLiteral("5678"), QStringLiteral("Otro Luis"), false));
}

TEST_F(Empleados, AutenticarSoloCuentaActivaConUsuarioExacto) {
  auto id = db.crear_empleado(QStringLiteral("Marta"), QStringLiteral("secreta"), QStringLiteral("Marta Gil"), false);
  // The usuario is trimmed at sign-in just as at creation, tab included; after that it must match
  // letter by letter, so 'marta' does not open the account of 'Marta'.
  auto ok = db.autenticar(QStringLiteral("  Marta\t"), QStringLiteral("secreta"));
  ASSERT_TRUE(ok);
  EXPECT_EQ(ok->entero("id"), id);
  EXPECT_EQ(ok->texto("nombre_completo"), QStringLiteral("Marta Gil"));

  EXPECT_FALSE(db.autenticar(QStringLiteral("marta"), QStringLiteral("secreta")));
  EXPECT_FALSE(db.autenticar(QStringLiteral("Marta"), QStringLiteral("secreta ")));
  EXPECT_FALSE(db.autenticar(QStringLiteral("nadie"), QStringLiteral("secreta")));

  // A stored text that is not a hash must end as a refused sign-in and not as an exception, or one
  // damaged row would break the login.
  db.conn().ejecutar("UPDATE empleados SET password_hash = 'no-es-un-hash' WHERE id = ?", {id});
  EXPECT_FALSE(db.autenticar(QStringLiteral("Marta"), QStringLiteral("secreta")));

  // Una cuenta escrita por otra copia del programa (hash calculado con hashlib).
  db.conn().ejecutar(
      "UPDATE empleados SET password_hash = "
      "'00112233445566778899aabbccddeeff$efcd4a3fbcb0f46f6ee1134f23afeeef5e64a82a1e617132454c3dcdb69878df' "
      "WHERE id = ?",
      {id});
  EXPECT_TRUE(db.autenticar(QStringLiteral("Marta"), QStringLiteral("lavanderia")));
  db.conn().ejecutar("UPDATE empleados SET activo = 0 WHERE id = ?", {id});
  EXPECT_FALSE(db.autenticar(QStringLiteral("Marta"), QStringLiteral("lavanderia")));
}

TEST_F(Empleados, EditarCambiaLoPedidoYLoDejaEnAuditoria) {
  auto jefa = db.crear_empleado(QStringLiteral("jefa"), QStringLiteral("1234"), QStringLiteral("La Jefa"), true);
  // Both accounts are administrators: the edit below that takes the role from ana would be
  // rejected without jefa there to remain.
  auto ana = db.crear_empleado(QStringLiteral("ana"), QStringLiteral("1234"), QStringLiteral("Ana"), true);
  QString hash_antes = db.obtener_empleado(ana)->texto("password_hash");

  // An empty new password means leave it as it is, the same as std::nullopt further down; a text
  // that is present but too short is an error, not a request to keep the old one.
  db.editar_empleado(ana, QStringLiteral(" Ana Ruiz "), true, true, QString(), QStringLiteral("jefa"));
  EXPECT_EQ(db.obtener_empleado(ana)->texto("password_hash"), hash_antes);
  EXPECT_EQ(db.obtener_empleado(ana)->texto("nombre_completo"), QStringLiteral("Ana Ruiz"));

  EXPECT_EQ(
      mensaje_validacion([&] { db.editar_empleado(ana, QStringLiteral("Ana"), true, true, QStringLiteral("abc")); }),
      "La contraseña debe tener al menos 4 caracteres.");
  EXPECT_EQ(mensaje_validacion([&] { db.editar_empleado(ana, QStringLiteral(" "), true, true); }),
            "El nombre completo es obligatorio.");

  db.editar_empleado(ana, QStringLiteral("Ana Ruiz"), false, false, std::nullopt, QStringLiteral("jefa"));
  db.editar_empleado(ana, QStringLiteral("Ana Ruiz"), true, true, QStringLiteral("nueva"), QStringLiteral("jefa"));
  EXPECT_TRUE(db.autenticar(QStringLiteral("ana"), QStringLiteral("nueva")));
  EXPECT_EQ(db.obtener_empleado(ana)->texto("usuario"), QStringLiteral("ana"));

  // Three edits went through, so three rows; the two rejected ones left nothing. The parentheses
  // list what changed against the stored row, in the order role, active state, password, and
  // vanish when none of those did: the first edit touched just the name.
  EXPECT_EQ(detalles_auditoria(db),
            (std::vector<std::string>{
                "EDITAR_EMPLEADO | Editó a 'ana'",
                "EDITAR_EMPLEADO | Editó a 'ana' (ya no es admin, desactivado)",
                "EDITAR_EMPLEADO | Editó a 'ana' (ahora es admin, activado, contraseña cambiada)",
            }));
  auto fila = db.conn().consultar_uno("SELECT * FROM auditoria ORDER BY id LIMIT 1");
  EXPECT_EQ(fila->texto("empleado_usuario"), QStringLiteral("jefa"));
  EXPECT_EQ(fila->texto("entidad"), QStringLiteral("empleado"));
  EXPECT_EQ(fila->entero("entidad_id"), ana);
  EXPECT_EQ(fila->texto("fecha"), QStringLiteral("2026-08-25 18:00:00"));
  (void)jefa;
}

TEST_F(Empleados, CuentaQueNoExisteEsErrorSinFilaDeAuditoria) {
  const std::string no_existe = "Ese empleado ya no existe.";
  EXPECT_EQ(mensaje_validacion([&] { db.editar_empleado(99, QStringLiteral("Nadie"), false, true); }), no_existe);
  EXPECT_EQ(mensaje_validacion([&] { db.eliminar_empleado(99); }), no_existe);
  EXPECT_EQ(mensaje_validacion([&] { db.eliminar_empleado_permanente(99); }), no_existe);
  EXPECT_EQ(contar_filas(db, "auditoria"), 0);
  EXPECT_FALSE(db.obtener_empleado(99));
}

TEST_F(Empleados, BajaLogicaYBorradoPermanente) {
  db.crear_empleado(QStringLiteral("jefa"), QStringLiteral("1234"), QStringLiteral("La Jefa"), true);
  auto luis = db.crear_empleado(QStringLiteral("luis"), QStringLiteral("1234"), QStringLiteral("Luis Pérez"), false);
  // Permanent deletion is refused while the account is active, so it takes two steps, and the
  // refused first attempt does not appear in the audit list below.
  EXPECT_EQ(mensaje_validacion([&] { db.eliminar_empleado_permanente(luis); }),
            "Solo se pueden eliminar permanentemente empleados que ya están inactivos. Primero elimínalo (baja lógica) "
            "desde la pestaña Empleados.");
  db.eliminar_empleado(luis, QStringLiteral("jefa"));
  EXPECT_FALSE(db.obtener_empleado(luis)->bandera("activo"));
  EXPECT_EQ(db.listar_empleados_activos().size(), 1u);
  EXPECT_EQ(db.listar_empleados().size(), 2u);
  db.eliminar_empleado_permanente(luis, QStringLiteral("jefa"));
  EXPECT_FALSE(db.obtener_empleado(luis));
  EXPECT_EQ(detalles_auditoria(db), (std::vector<std::string>{
                                        "ELIMINAR_EMPLEADO | Eliminó a 'Luis Pérez' (luis)",
                                        "ELIMINAR_EMPLEADO_PERMANENTE | Eliminó permanentemente a 'Luis Pérez' (luis)",
                                    }));
}

TEST_F(Empleados, ListasOrdenadasPorNombreSinDistinguirMayusculas) {
  db.crear_empleado(QStringLiteral("b"), QStringLiteral("1234"), QStringLiteral("beto"), false);
  db.crear_empleado(QStringLiteral("a"), QStringLiteral("1234"), QStringLiteral("Carla"), false);
  // The possible orders differ: by insertion beto, Carla, Ana; by usuario Carla, beto, Ana; by
  // byte value Ana, Carla, beto. A sort by full name that ignores case gives Ana, beto, Carla.
  auto ana = db.crear_empleado(QStringLiteral("c"), QStringLiteral("1234"), QStringLiteral("Ana"), false);
  db.eliminar_empleado(ana);
  auto nombres = [](const std::vector<Fila>& filas) {
    std::vector<std::string> v;
    for (const auto& f : filas) v.push_back(f.texto("nombre_completo").toStdString());
    return v;
  };
  EXPECT_EQ(nombres(db.listar_empleados()), (std::vector<std::string>{"Ana", "beto", "Carla"}));
  EXPECT_EQ(nombres(db.listar_empleados_activos()), (std::vector<std::string>{"beto", "Carla"}));
}

TEST_F(Empleados, NuncaSeQuedaSinAdministradorActivo) {
  const std::string sin_admin = "Debe existir al menos un administrador activo.";
  auto jefa = db.crear_empleado(QStringLiteral("jefa"), QStringLiteral("1234"), QStringLiteral("La Jefa"), true);
  db.crear_empleado(QStringLiteral("cajero"), QStringLiteral("1234"), QStringLiteral("Cajero"), false);
  // Un administrador inactivo no cuenta.
  auto viejo = db.crear_empleado(QStringLiteral("viejo"), QStringLiteral("1234"), QStringLiteral("Viejo"), true);
  // Switching viejo off is accepted because jefa is still active; from here on she is the only
  // administrator that counts.
  db.editar_empleado(viejo, QStringLiteral("Viejo"), true, false);

  const std::function<void(Database&, std::int64_t)> cambios[] = {
      [](Database& d, std::int64_t id) { d.editar_empleado(id, QStringLiteral("X"), false, true); },
      [](Database& d, std::int64_t id) { d.editar_empleado(id, QStringLiteral("X"), true, false); },
      [](Database& d, std::int64_t id) { d.eliminar_empleado(id); },
  };
  long long auditoria_antes = contar_filas(db, "auditoria");
  for (std::size_t i = 0; i < std::size(cambios); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(mensaje_validacion([&] { cambios[i](db, jefa); }), sin_admin);
    auto f = db.obtener_empleado(jefa);
    EXPECT_TRUE(f->bandera("es_admin") && f->bandera("activo"));
    // The edits in the table ask for the name 'X', so finding the old one shows that a rejected
    // edit is not saved by halves.
    EXPECT_EQ(f->texto("nombre_completo"), QStringLiteral("La Jefa"));
  }
  EXPECT_EQ(contar_filas(db, "auditoria"), auditoria_antes);

  // Con dos, el primer cambio pasa y el segundo se rechaza.
  for (std::size_t i = 0; i < std::size(cambios); ++i) {
    SCOPED_TRACE(i);
    // A new database for each kind of change, since the previous round ended with a single active
    // administrator.
    BaseTemporal otra;
    Database& d = otra.db();
    auto a = d.crear_empleado(QStringLiteral("a"), QStringLiteral("1234"), QStringLiteral("A"), true);
    auto b = d.crear_empleado(QStringLiteral("b"), QStringLiteral("1234"), QStringLiteral("B"), true);
    EXPECT_NO_THROW(cambios[i](d, a));
    EXPECT_EQ(mensaje_validacion([&] { cambios[i](d, b); }), sin_admin);
  }
}

TEST_F(Empleados, LaRevisionDelUltimoAdministradorTomaElCandadoAntesDeContar) {
  auto a = db.crear_empleado(QStringLiteral("a"), QStringLiteral("1234"), QStringLiteral("A"), true);
  auto c = db.crear_empleado(QStringLiteral("c"), QStringLiteral("1234"), QStringLiteral("C"), false);
  auto otra = base.abrir_otra();
  // The lock stays taken until this test lets it go, so a short wait of 50 milliseconds is enough
  // to get the busy error without slowing the run.
  db.conn().ejecutar_guion("PRAGMA busy_timeout = 50");

  // La otra conexión nombra administradora a C y todavía no confirma.
  auto escritura = std::make_unique<Escritura>(otra->conn());
  otra->editar_empleado(c, QStringLiteral("C"), true, true);

  // Quitar a A debe esperar el candado: contar antes leería un estado que está por cambiar.
  try {
    // Counting first would see the confirmed state, in which A is the only administrator, and
    // answer with the rule's message; the busy error shows that the lock was requested before the
    // count.
    db.editar_empleado(a, QStringLiteral("A"), false, true);
    FAIL() << "contó sin esperar el candado de escritura";
  } catch (const ErrorBaseDatos& e) {
    EXPECT_TRUE(e.es_ocupada());
  }
  // Confirming makes C an administrator for db as well, and the lock is free again once the write
  // is over; the same edit of A now passes, leaving C as the last one.
  escritura->confirmar();
  escritura.reset();

  EXPECT_NO_THROW(db.editar_empleado(a, QStringLiteral("A"), false, true));
  EXPECT_EQ(mensaje_validacion([&] { db.editar_empleado(c, QStringLiteral("C"), false, true); }),
            "Debe existir al menos un administrador activo.");
}
