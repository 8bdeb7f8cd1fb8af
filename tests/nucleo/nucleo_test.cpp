/*
 * Checks what other Database operations rest on: settings, audit rows, write transactions and
 * units. The outermost Escritura owns the transaction; inner ones and the Database methods called
 * meanwhile join it, and nothing is kept unless the outer one reaches confirmar. Several tests
 * read back through abrir_otra because the connection that writes also sees its own unconfirmed
 * changes. operacion_que_falla supplies the failure halfway through, both alone and inside another
 * write.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <thread>

#include "nucleo/database.h"
#include "soporte/base_temporal.h"
#include "soporte/candado_sqlite.h"
#include "soporte/esperar.h"

using namespace bruvela;

TEST(Config, GuardaReemplazaYDaElValorPorOmision) {
  pruebas::BaseTemporal b;
  EXPECT_EQ(b->get_config("no_existe"), "");
  EXPECT_EQ(b->get_config("no_existe", "x"), "x");
  b->set_config("color", "#112233");
  b->set_config("color", "#445566");
  EXPECT_EQ(b->get_config("color"), "#445566");
  // Saving the same key twice must replace its row, not add a second one.
  EXPECT_EQ(b->conn().escalar("SELECT COUNT(*) FROM config WHERE clave = 'color'").entero(), 1);
  b->set_config("nulo", std::nullopt);
  // A key saved as null does exist, so the default "x" is not used and it reads as empty text. The
  // default is for keys with no row.
  EXPECT_EQ(b->get_config("nulo", "x"), "");
  EXPECT_FALSE(b->get_config_opt("no_existe").has_value());
  // Lo que se guarda lo ve otra conexión: se confirmó.
  EXPECT_EQ(b.abrir_otra()->get_config("color"), "#445566");
}

TEST(Config, VariasClavesSeGuardanTodasONinguna) {
  pruebas::BaseTemporal b;
  b->set_config_varias({{"a", "1"}, {"b", "2"}, {"c", std::nullopt}});
  EXPECT_EQ(b.abrir_otra()->get_config("b"), "2");
  EXPECT_EQ(b->get_config("c", "x"), "");
  // La tercera escritura falla: las dos primeras tampoco quedan.
  b->conn().ejecutar_guion(
      "CREATE TRIGGER sin_z BEFORE INSERT ON config WHEN NEW.clave = 'z' BEGIN SELECT RAISE(ABORT, 'no'); END");
  EXPECT_THROW(b->set_config_varias({{"a", "10"}, {"y", "20"}, {"z", "30"}}), ErrorBaseDatos);
  EXPECT_FALSE(b->conn().en_transaccion());
  // Here "a" already held "1", so this shows that an overwrite is undone, while "y" shows the same
  // for a new row.
  EXPECT_EQ(b->get_config("a"), "1");
  EXPECT_FALSE(b->get_config_opt("y"));
}

TEST(Config, NombreDelNegocioEnBlancoEsElDeFabrica) {
  pruebas::BaseTemporal b;
  EXPECT_EQ(b->nombre_negocio(), NOMBRE_NEGOCIO_POR_OMISION);
  EXPECT_EQ(NOMBRE_NEGOCIO_POR_OMISION, QStringLiteral("Mi Lavandería"));
  struct Caso {
    std::optional<QString> guardado;
    QString leido;
  };
  // Outer spaces are removed and inner ones stay. "Sol" has to remain the last case, because the
  // query after the loop expects the value it leaves stored.
  const Caso casos[] = {
      {QString(""), "Mi Lavandería"},  {QStringLiteral("  \t "), "Mi Lavandería"},
      {std::nullopt, "Mi Lavandería"}, {QStringLiteral("  Lavandería La Espuma "), "Lavandería La Espuma"},
      {QStringLiteral("Sol"), "Sol"},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.guardado.value_or("(nulo)").toStdString());
    b->set_config(CLAVE_NOMBRE_NEGOCIO, c.guardado);
    EXPECT_EQ(b->nombre_negocio(), c.leido);
  }
  // Los archivos guardados usan esta clave desde siempre.
  EXPECT_EQ(b->conn().escalar("SELECT valor FROM config WHERE clave = 'nombre_farmacia'").texto(), "Sol");
}

TEST(Auditoria, LaFilaLlevaLaHoraDelRelojYLosDatos) {
  pruebas::BaseTemporal b("2026-03-04 05:06:07");
  b->registrar_auditoria("ana", "ELIMINAR_CLIENTE", "cliente", 7, "Eliminó al cliente 'Luis'");
  auto f = b->conn().consultar_uno("SELECT * FROM auditoria");
  ASSERT_TRUE(f);
  EXPECT_EQ(f->texto("fecha"), "2026-03-04 05:06:07");
  EXPECT_EQ(f->texto("empleado_usuario"), "ana");
  EXPECT_EQ(f->texto("accion"), "ELIMINAR_CLIENTE");
  EXPECT_EQ(f->entero("entidad_id"), 7);
  // Missing data must be stored as SQL null, not as 0 or empty text, so that an action without an
  // entity cannot be taken for one on id 0.
  b->registrar_auditoria(std::nullopt, "OPTIMIZAR_BD", "sistema", std::nullopt, std::nullopt);
  auto g = b->conn().consultar_uno("SELECT * FROM auditoria WHERE accion = 'OPTIMIZAR_BD'");
  EXPECT_TRUE(g->es_nulo("entidad_id"));
  EXPECT_TRUE(g->es_nulo("empleado_usuario"));
}

namespace {
// Una operación de dos pasos que falla a la mitad.
void operacion_que_falla(Database& db) {
  // Called inside another Escritura, this one joins it, so the failure below also undoes what the
  // caller had written.
  Escritura w(db.conn());
  db.conn().ejecutar("INSERT INTO impresoras (alias, nombre_sistema) VALUES ('A', 'a')");
  db.registrar_auditoria_en("ana", "EDITAR_PRODUCTO", "producto", 1, "x");
  db.conn().ejecutar("INSERT INTO abonos (venta_id, fecha, monto) VALUES (12345, 'x', 1)");  // clave foránea rota
  w.confirmar();
}
}  // namespace

TEST(Transacciones, UnaEscrituraFallidaNoDejaAuditoriaNiCambiosParciales) {
  pruebas::BaseTemporal b;
  EXPECT_THROW(operacion_que_falla(b.db()), ErrorBaseDatos);
  EXPECT_FALSE(b->conn().en_transaccion());
  EXPECT_EQ(pruebas::contar_filas(b.db(), "auditoria"), 0);
  EXPECT_EQ(pruebas::contar_filas(b.db(), "impresoras"), 0);
}

TEST(Transacciones, LasOperacionesSeUnenALaTransaccionAbierta) {
  pruebas::BaseTemporal b;
  {
    // The outer write is left unconfirmed on purpose: if set_config or agregar_impresora committed
    // by itself, its row would survive the end of this block.
    Escritura externa(b->conn());
    b->set_config("a", "1");
    b->agregar_impresora("Caja", "caja");
    EXPECT_TRUE(b->conn().en_transaccion());  // nadie confirmó por su cuenta
    // Sin confirmar la externa: nada queda.
  }
  EXPECT_EQ(b->get_config("a"), "");
  EXPECT_EQ(pruebas::contar_filas(b.db(), "impresoras"), 0);

  {
    Escritura externa(b->conn());
    b->set_config("a", "1");
    // Invalid input is rejected without touching the open transaction, so the caller can catch the
    // error, go on and confirm "a". A database error, in the next test, takes the whole
    // transaction with it.
    EXPECT_THROW(b->agregar_impresora("", "x"), ErrorValidacion);
    externa.confirmar();
  }
  EXPECT_EQ(b->get_config("a"), "1");
}

TEST(Transacciones, UnaFallaDentroDeLaTransaccionAbiertaLaRevierteEntera) {
  pruebas::BaseTemporal b;
  Escritura externa(b->conn());
  b->set_config("a", "1");
  try {
    Escritura interna(b->conn());
    b->conn().ejecutar("INSERT INTO abonos (venta_id, fecha, monto) VALUES (999, 'x', 1)");
    interna.confirmar();
  } catch (const ErrorBaseDatos&) {
  }
  EXPECT_FALSE(b->conn().en_transaccion());
  // Swallowing the inner error does not rescue the outer write: its "a" is already undone, so
  // confirmar must throw instead of reporting as saved something that was lost.
  EXPECT_THROW(externa.confirmar(), ErrorBaseDatos);
  EXPECT_EQ(b->get_config("a"), "");
}

// Una operación unida a la transacción abierta falla y la revierte: lo que el que llama corra después
// dentro de su escritura no se cuela en modo automático; se rechaza hasta que esa escritura termina.
TEST(Transacciones, TrasLaReversionNadaCorreHastaQueTermineLaEscritura) {
  pruebas::BaseTemporal b;
  {
    Escritura externa(b->conn());
    b->set_config("a", "1");
    EXPECT_THROW(operacion_que_falla(b.db()), ErrorBaseDatos);
    EXPECT_THROW(b->conn().ejecutar("INSERT INTO impresoras (alias, nombre_sistema) VALUES ('B', 'b')"),
                 ErrorBaseDatos);
    EXPECT_THROW(b->conn().ejecutar_guion("INSERT INTO config (clave, valor) VALUES ('b', '2')"), ErrorBaseDatos);
    EXPECT_THROW(b->set_config("c", "3"), ErrorBaseDatos);
    // Reads are refused too. After the rollback "a" would read as empty, and the caller could take
    // that for the real value in the middle of its operation.
    EXPECT_THROW(b->get_config("a"), ErrorBaseDatos);
    EXPECT_FALSE(b->conn().en_transaccion());
  }
  EXPECT_EQ(pruebas::contar_filas(b.db(), "impresoras"), 0);
  for (const char* clave : {"a", "b", "c"}) EXPECT_EQ(b->get_config(clave), "") << clave;
  // Terminada la escritura, la conexión vuelve a servir; también tras un confirmar que falla.
  {
    Escritura externa(b->conn());
    EXPECT_THROW(operacion_que_falla(b.db()), ErrorBaseDatos);
    EXPECT_THROW(externa.confirmar(), ErrorBaseDatos);
    // The failed confirmar has already ended the outer write, even though the object is still in
    // scope. This call therefore opens and commits its own transaction, which the second
    // connection confirms below.
    b->set_config("d", "4");
  }
  EXPECT_EQ(b->get_config("d"), "4");
  EXPECT_EQ(b.abrir_otra()->get_config("d"), "4");
}

TEST(Transacciones, OtraConexionEsperaElCandadoYLuegoEscribe) {
  pruebas::BaseTemporal b;
  pruebas::EsperasDelCandado esperas;
  auto otra = b.abrir_otra();
  // Declared outside the block so that join comes after confirmar: joining earlier would wait for
  // a thread that is itself waiting for this lock.
  std::thread t;
  std::atomic<bool> termino{false};
  {
    Escritura w(b->conn());
    b->set_config("a", "1");
    t = std::thread([&] {
      // An exception that escaped the thread function would end the whole test program, so it is
      // turned into an ordinary failure.
      try {
        otra->set_config("b", "2");
      } catch (const std::exception& e) {
        ADD_FAILURE() << e.what();
      }
      termino = true;
    });
    // Se confirma cuando la otra ya espera, no antes: si no esperara, fallaría con "ocupada".
    EXPECT_TRUE(pruebas::esperar([&] { return esperas.esperando() == 1 || termino; }));
    // The wait above also stops when the thread finishes, so as not to run on for nothing. This
    // line tells the two outcomes apart: the thread must be waiting, not finished.
    EXPECT_EQ(esperas.esperando(), 1);
    w.confirmar();
  }
  t.join();
  EXPECT_EQ(b->get_config("a"), "1");
  EXPECT_EQ(b->get_config("b"), "2");
}

TEST(Unidades, ValidarYFormatear) {
  EXPECT_EQ(validar_unidad("  Kilo "), "kilo");
  EXPECT_EQ(validar_unidad("pieza"), "pieza");
  try {
    validar_unidad("litro");
    FAIL();
  } catch (const ErrorValidacion& e) {
    // The message lists the accepted units, so adding one to the program changes this text.
    EXPECT_EQ(e.mensaje(), "La unidad debe ser una de pieza, kilo.");
  }
  // Kilos carry two decimals. Pieces, the unit when none is given, use the singular just for 1, so
  // 0 takes the plural.
  EXPECT_EQ(formato_cantidad(3.5, "kilo"), "3.50 kg");
  EXPECT_EQ(formato_cantidad(1), "1 pieza");
  EXPECT_EQ(formato_cantidad(3), "3 piezas");
  EXPECT_EQ(formato_cantidad(0), "0 piezas");
}
