// El cajón: movimientos a mano, apertura y corte del turno, faltantes y cierres simultáneos.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <functional>
#include <latch>
#include <limits>
#include <thread>

#include "soporte/base_temporal.h"
#include "soporte/candado_sqlite.h"
#include "soporte/esperar.h"

using bruvela::pruebas::error_de;

namespace bruvela {
namespace {

using pruebas::BaseTemporal;
using pruebas::contar_filas;

// Inserts the sale directly so that the test picks its date and method, whatever the clock says.
// The total is also stored as recibido, and cost and pending balance are zero.
void sembrar_venta(Database& db, const char* fecha, double total, const char* metodo) {
  db.conn().ejecutar(
      "INSERT INTO ventas (fecha, total, costo_total, metodo_pago, recibido, saldo_pendiente) VALUES (?, ?, 0, ?, ?, "
      "0)",
      {fecha, total, metodo, total});
}

// El turno del ejemplo: abre con 500 a las 08:00; efectivo 350 y 120, tarjeta 200, entrada 100,
// salida 50; a las 18:00 se esperan 1,020.00. Lo de fuera de la ventana y lo que no es efectivo no cuenta.
std::int64_t turno_de_ejemplo(BaseTemporal& base) {
  // The clock is set before each operation because the database dates its rows with it. This entry
  // of 900 falls before the opening and must stay out of the cut.
  base.fijar_hora(QStringLiteral("2026-08-25 07:00:00"));
  base->registrar_movimiento_caja(QStringLiteral("ENTRADA"), 900, QStringLiteral("antes de abrir"),
                                  QStringLiteral("caja1"));
  base.fijar_hora(QStringLiteral("2026-08-25 08:00:00"));
  std::int64_t turno = base->abrir_turno(QStringLiteral("caja1"), 500);
  Database& db = base.db();
  sembrar_venta(db, "2026-08-25 07:59:59", 999, "Efectivo");
  sembrar_venta(db, "2026-08-25 08:00:00", 350, "Efectivo");  // los dos extremos cuentan
  sembrar_venta(db, "2026-08-25 18:00:00", 120, "Efectivo");
  sembrar_venta(db, "2026-08-25 18:00:01", 999, "Efectivo");
  sembrar_venta(db, "2026-08-25 12:00:00", 200, "Tarjeta");
  sembrar_venta(db, "2026-08-25 12:30:00", 80, "Transferencia");
  sembrar_venta(db, "2026-08-25 13:00:00", 150, "Apartado");  // anticipo de una orden
  // Finds the order by its method, which works because the example sows a single 'Apartado' sale.
  std::int64_t orden = db.conn().escalar("SELECT id FROM ventas WHERE metodo_pago = 'Apartado'").entero();
  // Neither the 150 advance nor this payment of 40 appears in the expected cash, although both
  // fall inside the window.
  db.conn().ejecutar("INSERT INTO abonos (venta_id, fecha, monto) VALUES (?, '2026-08-25 14:00:00', 40)", {orden});
  base.fijar_hora(QStringLiteral("2026-08-25 10:00:00"));
  base->registrar_movimiento_caja(QStringLiteral("ENTRADA"), 100, QStringLiteral("cambio"), QStringLiteral("caja1"));
  base.fijar_hora(QStringLiteral("2026-08-25 15:00:00"));
  // Another employee makes this withdrawal and it still counts: movements belong to the shift by
  // their time, not by who recorded them.
  base->registrar_movimiento_caja(QStringLiteral("SALIDA"), 50, QStringLiteral("garrafón"), QStringLiteral("caja2"));
  // The clock stays at 18:00:00, which the cut takes as its upper limit. Callers must calculate or
  // close without moving it: one second later, the 999 sale of 18:00:01 would also enter.
  base.fijar_hora(QStringLiteral("2026-08-25 18:00:00"));
  return turno;
}

TEST(CajaCorte, ElEjemploEsperaMilVeinte) {
  BaseTemporal base;
  std::int64_t turno = turno_de_ejemplo(base);
  CorteCaja c = base->calcular_corte_caja(turno);
  EXPECT_EQ(c.turno_id, turno);
  EXPECT_EQ(c.empleado_usuario, "caja1");
  EXPECT_EQ(c.fecha_apertura, "2026-08-25 08:00:00");
  EXPECT_EQ(c.fecha_hasta, "2026-08-25 18:00:00");
  EXPECT_DOUBLE_EQ(c.monto_apertura, 500);
  // 350 + 120, the two cash sales that sit exactly on the limits of the window.
  EXPECT_DOUBLE_EQ(c.ventas_efectivo, 470);
  EXPECT_DOUBLE_EQ(c.entradas_caja, 100);
  EXPECT_DOUBLE_EQ(c.salidas_caja, 50);
  // 500 opening + 470 cash sales + 100 in - 50 out = 1,020.
  EXPECT_DOUBLE_EQ(c.monto_esperado, 1020);
  EXPECT_EQ(formato_moneda(c.monto_esperado), "$1,020.00");
  // While nobody has counted the drawer there is no counted amount and no difference; both stay
  // empty instead of being zero, which would read as a real count.
  EXPECT_FALSE(c.monto_contado);
  EXPECT_FALSE(c.diferencia);
  // Calcular no cierra nada.
  EXPECT_TRUE(base->turno_abierto());
  EXPECT_EQ(error_de([&] { base->calcular_corte_caja(turno + 1); }), "Ese turno no existe.");
}

TEST(CajaCorte, CerrarGuardaElCorteYAnotaSoloLosFaltantes) {
  struct Caso {
    const char* nombre;
    double contado;
    double diferencia;
    QString auditoria;  // vacío: ninguna
  };
  // The difference is counted minus expected, so a shortage is negative. With 1,019.996 it is
  // -0.004: it is stored as it is, but it does not reach half a cent and leaves no audit. With
  // 1,019.99 it is -0.01 and is audited. A surplus is stored without an audit.
  const std::vector<Caso> casos = {
      {"cuadra", 1020, 0, {}},
      {"menos de medio centavo no es faltante", 1019.996, -0.004, {}},
      {"un centavo sí", 1019.99, -0.01,
       QStringLiteral("Faltante de $0.01 al cerrar el turno (esperado $1,020.00, contado $1,019.99)")},
      {"faltante grande", 0, -1020,
       QStringLiteral("Faltante de $1,020.00 al cerrar el turno (esperado $1,020.00, contado $0.00)")},
      {"sobrante", 1050.5, 30.5, {}},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    // Each case needs a new database, because a closed shift cannot be closed again and the audit
    // rows are counted from zero.
    BaseTemporal base;
    std::int64_t turno = turno_de_ejemplo(base);
    CorteCaja corte = base->cerrar_turno(turno, c.contado, QStringLiteral("  sin novedad  "));
    EXPECT_DOUBLE_EQ(corte.monto_esperado, 1020);
    // Stops this test before the dereferences below if either value is missing.
    ASSERT_TRUE(corte.monto_contado && corte.diferencia);
    EXPECT_DOUBLE_EQ(*corte.monto_contado, c.contado);
    // A tolerance is needed because 1019.99 - 1020 is not exactly -0.01 in binary.
    EXPECT_NEAR(*corte.diferencia, c.diferencia, 1e-9);

    // The row is read again from the table, to check that what was saved agrees with what the call
    // returned.
    Fila t = *base->conn().consultar_uno("SELECT * FROM turnos_caja WHERE id = ?", {turno});
    EXPECT_EQ(t.texto("fecha_cierre"), "2026-08-25 18:00:00");
    EXPECT_DOUBLE_EQ(t.real("monto_esperado"), 1020);
    EXPECT_DOUBLE_EQ(t.real("monto_contado"), c.contado);
    EXPECT_NEAR(t.real("diferencia"), c.diferencia, 1e-9);
    // The notes were passed with spaces on both sides and are saved trimmed.
    EXPECT_EQ(t.texto("notas_cierre"), "sin novedad");
    EXPECT_FALSE(base->turno_abierto());

    auto audit = base->conn().consultar("SELECT * FROM auditoria");
    if (c.auditoria.isEmpty()) {
      EXPECT_TRUE(audit.empty());
      EXPECT_EQ(base->resumen_faltantes_caja().faltantes_num, 0);
      EXPECT_DOUBLE_EQ(base->resumen_faltantes_caja().faltantes_monto, 0);
    } else {
      ASSERT_EQ(audit.size(), 1u);
      EXPECT_EQ(audit[0].texto("accion"), "FALTANTE_CAJA");
      EXPECT_EQ(audit[0].texto("entidad"), "turnos_caja");
      EXPECT_EQ(audit[0].entero("entidad_id"), turno);
      EXPECT_EQ(audit[0].texto("empleado_usuario"), "caja1");  // quien abrió, no quien movió la caja
      EXPECT_EQ(audit[0].texto("detalle"), c.auditoria);
      EXPECT_EQ(base->resumen_faltantes_caja().faltantes_num, 1);
      // The summary gives shortages as a positive amount, hence the change of sign: a difference
      // of -1,020 adds 1,020.
      EXPECT_NEAR(base->resumen_faltantes_caja().faltantes_monto, -c.diferencia, 1e-9);
    }
  }
}

TEST(CajaCorte, RechazosDelCierreNoCambianElTurno) {
  BaseTemporal base;
  std::int64_t turno = base->abrir_turno(QStringLiteral("caja1"), 100);
  EXPECT_EQ(error_de([&] { base->cerrar_turno(turno, -1); }), "El monto contado no puede ser negativo.");
  // A missing amount is rejected like a negative one; it is not taken as zero, which would record
  // a shortage of the whole drawer.
  EXPECT_EQ(error_de([&] { base->cerrar_turno(turno, std::nullopt); }), "El monto contado no puede ser negativo.");
  // NaN is rejected too. Every ordered comparison with NaN is false, so a plain "less than zero"
  // check would let it through.
  EXPECT_EQ(error_de([&] { base->cerrar_turno(turno, std::nan("")); }), "El monto contado no puede ser negativo.");
  EXPECT_EQ(error_de([&] { base->cerrar_turno(turno + 5, 100); }), "Ese turno no existe.");
  EXPECT_TRUE(base->turno_abierto());
  base->cerrar_turno(turno, 100);
  // The clock moves on an hour so that a second close that did write would show, with 19:00:00 in
  // place of 18:00:00 and 50 in place of 100.
  base.fijar_hora(QStringLiteral("2026-08-25 19:00:00"));
  EXPECT_EQ(error_de([&] { base->cerrar_turno(turno, 50); }), "Ese turno ya está cerrado.");
  Fila t = *base->conn().consultar_uno("SELECT * FROM turnos_caja WHERE id = ?", {turno});
  EXPECT_EQ(t.texto("fecha_cierre"), "2026-08-25 18:00:00");
  EXPECT_DOUBLE_EQ(t.real("monto_contado"), 100);
  EXPECT_EQ(contar_filas(base.db(), "auditoria"), 0);
}

TEST(CajaCorte, DosCierresALaVezDejanUnTurnoCerradoYUnErrorClaro) {
  BaseTemporal base;
  std::int64_t turno = base->abrir_turno(QStringLiteral("caja1"), 500);
  // Cada cierre cuenta distinto y con faltante: si los dos pasaran habría dos auditorías.
  const double contados[2] = {400, 450};
  // Each thread has its own connection, so each close runs in a separate transaction and they
  // compete in the database as two tills would.
  std::unique_ptr<Database> conexiones[2] = {base.abrir_otra(), base.abrir_otra()};
  // The latch holds both threads until the two have arrived, so that the closes start as close
  // together as possible. The test holds whichever one wins.
  std::latch salida(2);
  std::atomic<int> cerrados{0};
  QString errores[2];
  // Each thread writes just its own position in errores, so no lock is needed there; the shared
  // counter is atomic. Only validation errors are caught: any other exception would leave the
  // thread and end the program.
  auto cerrar = [&](int i) {
    salida.arrive_and_wait();
    try {
      conexiones[i]->cerrar_turno(turno, contados[i]);
      ++cerrados;
    } catch (const ErrorValidacion& e) {
      errores[i] = e.mensaje();
    }
  };
  std::thread a(cerrar, 0), b(cerrar, 1);
  // Both threads must finish before errores and the table are read.
  a.join();
  b.join();
  EXPECT_EQ(cerrados, 1);
  // The winner leaves its text empty, so joining the two gives exactly one message, whoever lost.
  EXPECT_EQ(errores[0] + errores[1], "Ese turno ya está cerrado.");
  EXPECT_EQ(contar_filas(base.db(), "auditoria"), 1);
  Fila t = *base->conn().consultar_uno("SELECT * FROM turnos_caja WHERE id = ?", {turno});
  // The thread without an error is the winner, and the saved amount has to be its own: 400 for the
  // first, 450 for the second.
  int ganador = errores[0].isEmpty() ? 0 : 1;
  EXPECT_DOUBLE_EQ(t.real("monto_contado"), contados[ganador]);
}

TEST(CajaCorte, UnaVentaQueSeConfirmaMientrasSeCierraEntraEnElCorte) {
  BaseTemporal base(QStringLiteral("2026-08-25 08:00:00"));
  std::int64_t turno = base->abrir_turno(QStringLiteral("caja1"), 500);
  base.fijar_hora(QStringLiteral("2026-08-25 18:00:00"));
  pruebas::EsperasDelCandado esperas;
  auto cierre = base.abrir_otra();  // se abre antes: abrir también escribe
  auto telefono = base.abrir_otra();

  // El teléfono tiene el candado con una venta en efectivo sin confirmar.
  auto venta = std::make_unique<Escritura>(telefono->conn());
  // Uses the same connection as the open write, so the sale remains inside that transaction and
  // the closing connection cannot see it yet.
  sembrar_venta(*telefono, "2026-08-25 12:00:00", 75, "Efectivo");

  std::optional<CorteCaja> corte;
  std::atomic<bool> termino{false};
  std::thread t([&] {
    try {
      // 575 is 500 + 75, right only if the sale enters. A close that added up the sales before
      // getting the lock would expect 500 and record a surplus of 75.
      corte = cierre->cerrar_turno(turno, 575);
    } catch (const std::exception& e) {
      // An exception that left the thread would end the program, so it is turned into a test
      // failure.
      ADD_FAILURE() << e.what();
    }
    // Set after success and after failure, so that the wait below also ends if the close never
    // came to wait for the lock.
    termino = true;
  });
  // La venta se confirma cuando el cierre ya espera el candado.
  EXPECT_TRUE(pruebas::esperar([&] { return esperas.esperando() == 1 || termino; }));
  // The wait above can also end because the thread finished; this check demands that the close was
  // really blocked.
  EXPECT_EQ(esperas.esperando(), 1);
  // Has to come before the join: the close is waiting for the lock that this transaction holds.
  venta->confirmar();
  t.join();
  ASSERT_TRUE(corte);
  EXPECT_DOUBLE_EQ(corte->ventas_efectivo, 75);
  EXPECT_DOUBLE_EQ(corte->monto_esperado, 575);
  EXPECT_NEAR(*corte->diferencia, 0, 1e-9);
  EXPECT_EQ(contar_filas(base.db(), "auditoria"), 0);
}

// Si el faltante no se puede auditar, el turno sigue abierto: cierre y auditoría van juntos.
TEST(CajaCorte, SiLaAuditoriaFallaElTurnoSigueAbierto) {
  BaseTemporal base;
  std::int64_t turno = base->abrir_turno(QStringLiteral("caja1"), 500);
  // The trigger makes any insert into auditoria fail. Counting 400 against 500 is a shortage, so
  // the close has to write there and meets the error.
  base->conn().ejecutar_guion(
      "CREATE TRIGGER sin_auditoria BEFORE INSERT ON auditoria BEGIN SELECT RAISE(ABORT, 'disco lleno'); END");
  EXPECT_THROW(base->cerrar_turno(turno, 400), ErrorBaseDatos);
  // The failed close must also leave no transaction open, or later work on this connection would
  // fall inside it.
  EXPECT_FALSE(base->conn().en_transaccion());
  auto abierto = base->turno_abierto();
  ASSERT_TRUE(abierto);
  EXPECT_EQ(abierto->entero("id"), turno);
  // The amount is still NULL: the update of the shift was undone together with the audit.
  EXPECT_TRUE(abierto->es_nulo("monto_contado"));
}

TEST(CajaTurnos, AbrirUnoALaVez) {
  BaseTemporal base;
  EXPECT_EQ(error_de([&] { base->abrir_turno(std::nullopt, 10); }),
            "Se requiere un empleado con sesión iniciada para abrir un turno.");
  // A name made of spaces counts as no employee.
  EXPECT_EQ(error_de([&] { base->abrir_turno(QStringLiteral("   "), 10); }),
            "Se requiere un empleado con sesión iniciada para abrir un turno.");
  EXPECT_EQ(error_de([&] { base->abrir_turno(QStringLiteral("caja1"), -0.01); }),
            "El monto de apertura no puede ser negativo.");
  EXPECT_EQ(error_de([&] { base->abrir_turno(QStringLiteral("caja1"), std::nullopt); }),
            "El monto de apertura no puede ser negativo.");
  EXPECT_FALSE(base->turno_abierto());

  // Zero is a valid opening amount; what is rejected is a negative or missing one.
  std::int64_t id = base->abrir_turno(QStringLiteral("caja1"), 0.0);
  auto abierto = base->turno_abierto();
  ASSERT_TRUE(abierto);
  EXPECT_EQ(abierto->entero("id"), id);
  EXPECT_DOUBLE_EQ(abierto->real("monto_apertura"), 0);
  EXPECT_EQ(abierto->texto("fecha_apertura"), "2026-08-25 18:00:00");
  // The limit is one open shift for the whole till, not one per employee: caja2 is refused while
  // caja1's is open.
  EXPECT_EQ(error_de([&] { base->abrir_turno(QStringLiteral("caja2"), 100); }), "Ya hay un turno de caja abierto.");
  EXPECT_EQ(contar_filas(base.db(), "turnos_caja"), 1);
}

TEST(CajaTurnos, ListadosDeTurnosYFaltantesPorFechaDeCierre) {
  BaseTemporal base(QStringLiteral("2026-08-23 08:00:00"));
  // Opens and closes a shift at the given times with 100 in the drawer. The calls must follow one
  // another in time, because each shift has to be closed before the next opens.
  auto turno = [&](const char* abre, const char* cierra, double contado) {
    base.fijar_hora(QString::fromLatin1(abre));
    std::int64_t id = base->abrir_turno(QStringLiteral("caja1"), 100);
    base.fijar_hora(QString::fromLatin1(cierra));
    base->cerrar_turno(id, contado);
    return id;
  };
  std::int64_t t1 = turno("2026-08-23 08:00:00", "2026-08-23 20:00:00", 80);      // faltan 20
  std::int64_t t2 = turno("2026-08-24 08:00:00", "2026-08-25 01:00:00", 99.99);   // falta un centavo
  turno("2026-08-25 08:00:00", "2026-08-25 20:00:00", 130);                       // sobrante
  std::int64_t t4 = turno("2026-08-25 21:00:00", "2026-08-25 22:00:00", 99.996);  // no llega al centavo

  auto todos = base->resumen_faltantes_caja();
  EXPECT_EQ(todos.faltantes_num, 2);
  // 20 + 0.01. The surplus of 30 does not offset the shortages, and the 0.004 of the last shift
  // does not count.
  EXPECT_NEAR(todos.faltantes_monto, 20.01, 1e-9);
  // The same day as both limits covers the whole day. The shift opened on the 24th enters because
  // it was closed on the 25th at 01:00.
  auto del_25 = base->resumen_faltantes_caja(QStringLiteral("2026-08-25"), QStringLiteral("2026-08-25"));
  EXPECT_EQ(del_25.faltantes_num, 1);
  EXPECT_NEAR(del_25.faltantes_monto, 0.01, 1e-9);

  auto faltantes = base->listar_faltantes_caja();
  ASSERT_EQ(faltantes.size(), 2u);
  // The most recent close comes first.
  EXPECT_EQ(faltantes[0].entero("id"), t2);
  EXPECT_EQ(faltantes[1].entero("id"), t1);
  // With no lower limit and the 24th as the upper one, t1 alone remains: t2 opened that day but
  // closed on the next.
  EXPECT_EQ(base->listar_faltantes_caja(std::nullopt, QStringLiteral("2026-08-24")).size(), 1u);

  // The argument is the maximum number of rows, and the newest shifts are the ones kept. Without
  // it, the four come back.
  auto turnos = base->listar_turnos_caja(2);
  ASSERT_EQ(turnos.size(), 2u);
  EXPECT_EQ(turnos[0].entero("id"), t4);
  EXPECT_EQ(base->listar_turnos_caja().size(), 4u);
}

TEST(CajaMovimientos, TipoMontoYConcepto) {
  BaseTemporal base;
  // The type is accepted in any mix of case and with spaces around it, and is saved in capitals;
  // the concept is just trimmed.
  std::int64_t id = base->registrar_movimiento_caja(QStringLiteral("  entrada "), 120.5, QStringLiteral("  fondo "),
                                                    QStringLiteral("caja1"));
  Fila m = *base->conn().consultar_uno("SELECT * FROM movimientos_caja WHERE id = ?", {id});
  EXPECT_EQ(m.texto("tipo"), "ENTRADA");
  EXPECT_EQ(m.texto("concepto"), "fondo");
  EXPECT_EQ(m.texto("fecha"), "2026-08-25 18:00:00");
  EXPECT_EQ(m.texto("empleado_usuario"), "caja1");
  // A missing concept is saved as an empty text, not as NULL.
  std::int64_t sin_concepto = base->registrar_movimiento_caja(QStringLiteral("Salida"), 20, std::nullopt, std::nullopt);
  Fila s = *base->conn().consultar_uno("SELECT * FROM movimientos_caja WHERE id = ?", {sin_concepto});
  EXPECT_FALSE(s.es_nulo("concepto"));
  EXPECT_EQ(s.texto("concepto"), "");

  struct Caso {
    QString tipo;
    std::optional<double> monto;
    QString error;
  };
  // Infinity needs its own rejection because it is greater than zero and would pass that
  // comparison; once saved, it would spoil every total that included it.
  const std::vector<Caso> rechazos = {
      {QStringLiteral("prestamo"), 10, QStringLiteral("Tipo de movimiento inválido.")},
      {QStringLiteral(""), 10, QStringLiteral("Tipo de movimiento inválido.")},
      {QStringLiteral("SALIDA"), 0, QStringLiteral("El monto debe ser mayor a cero.")},
      {QStringLiteral("SALIDA"), -3, QStringLiteral("El monto debe ser mayor a cero.")},
      {QStringLiteral("SALIDA"), std::nullopt, QStringLiteral("El monto debe ser mayor a cero.")},
      {QStringLiteral("SALIDA"), std::numeric_limits<double>::infinity(),
       QStringLiteral("El monto debe ser mayor a cero.")},
  };
  for (const Caso& c : rechazos) {
    SCOPED_TRACE(c.tipo.toStdString());
    EXPECT_EQ(error_de([&] { base->registrar_movimiento_caja(c.tipo, c.monto, QString(), QString()); }), c.error);
  }
  // Just the two valid movements at the start of the test were saved; none of the rejected ones
  // left a row.
  EXPECT_EQ(contar_filas(base.db(), "movimientos_caja"), 2);
}

TEST(CajaMovimientos, ListadoYSaldoPorFechas) {
  BaseTemporal base;
  auto mov = [&](const char* cuando, const char* tipo, double monto) {
    base.fijar_hora(QString::fromLatin1(cuando));
    return base->registrar_movimiento_caja(QString::fromLatin1(tipo), monto, QString(), QString());
  };
  std::int64_t m1 = mov("2026-08-24 10:00:00", "ENTRADA", 100);
  std::int64_t m2 = mov("2026-08-25 09:00:00", "SALIDA", 30);
  std::int64_t m3 = mov("2026-08-25 09:00:00", "ENTRADA", 5);  // misma hora: el id más alto primero

  std::vector<std::int64_t> ids;
  for (const Fila& f : base->listar_movimientos_caja()) ids.push_back(f.entero("id"));
  // Newest first. m2 and m3 share the same time, so the id breaks the tie and the order does not
  // vary between runs.
  EXPECT_EQ(ids, (std::vector<std::int64_t>{m3, m2, m1}));
  EXPECT_EQ(base->listar_movimientos_caja(QStringLiteral("2026-08-25")).size(), 2u);
  // A null QString means no limit on that side, and a limit may include the time: up to 23:00 on
  // the 24th, m1 is left.
  EXPECT_EQ(base->listar_movimientos_caja(QString(), QStringLiteral("2026-08-24 23:00:00")).size(), 1u);

  SaldoMovimientosCaja todo = base->saldo_movimientos_caja();
  EXPECT_DOUBLE_EQ(todo.entradas, 105);
  EXPECT_DOUBLE_EQ(todo.salidas, 30);
  // 100 + 5 - 30 = 75.
  EXPECT_DOUBLE_EQ(todo.saldo, 75);
  SaldoMovimientosCaja nada = base->saldo_movimientos_caja(QStringLiteral("2026-09-01"));
  EXPECT_DOUBLE_EQ(nada.entradas, 0);
  // A range without movements gives zeros, not an error or an empty value.
  EXPECT_DOUBLE_EQ(nada.saldo, 0);
}

TEST(CajaMovimientos, DentroDeUnaTransaccionAjenaSeVaConSuReversion) {
  BaseTemporal base;
  // The caller opens the transaction here, so recording the movement must join it and leave the
  // commit or rollback to the caller.
  base->conn().comenzar();
  base->registrar_movimiento_caja(QStringLiteral("ENTRADA"), 10, QString(), QString());
  EXPECT_TRUE(base->conn().en_transaccion());  // no confirmó por su cuenta
  base->conn().rollback();
  EXPECT_EQ(contar_filas(base.db(), "movimientos_caja"), 0);
}

}  // namespace
}  // namespace bruvela
