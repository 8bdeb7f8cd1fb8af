// El cajón de dinero: movimientos a mano, turnos con su corte y el registro de faltantes.

#include <algorithm>
#include <cmath>

#include "nucleo/database.h"
#include "nucleo/database/comun.h"
#include "nucleo/limites.h"

namespace bruvela {

namespace {

// False for a missing value, NaN, infinity or a negative number; zero passes. Callers dereference
// the optional right after this check, so the test for a missing value must stay.
bool no_negativo(std::optional<double> x) { return x && std::isfinite(*x) && *x >= 0; }

// The same two texts validate new rows and are bound in the sums, so what is stored matches what
// is later added up.
const QString ENTRADA = QStringLiteral("ENTRADA");
const QString SALIDA = QStringLiteral("SALIDA");

}  // namespace

// Opens no Escritura of its own, so it can form part of a larger write; registrar_movimiento_caja
// wraps it for the standalone case. The amount is stored positive for both types: the direction
// lives in tipo, and the subtraction is left to the sums.
std::int64_t Database::insertar_movimiento_caja(const QString& tipo, std::optional<double> monto,
                                                const std::optional<QString>& concepto,
                                                const std::optional<QString>& empleado_usuario) {
  // " entrada " becomes "ENTRADA". The normalized text is what gets stored, because the sums
  // compare tipo exactly.
  QString t = tipo.trimmed().toUpper();
  if (t != ENTRADA && t != SALIDA) throw ErrorValidacion(QStringLiteral("Tipo de movimiento inválido."));
  // isfinite is needed apart from the comparison: NaN <= 0 is false, so NaN would slip through.
  // Zero is refused here, unlike in the opening and counted amounts.
  if (!monto || !std::isfinite(*monto) || *monto <= 0)
    throw ErrorValidacion(QStringLiteral("El monto debe ser mayor a cero."));
  limites::exigir_monto(*monto, QStringLiteral("El monto"));
  // A missing concepto is saved as an empty text.
  conn_->ejecutar(
      "INSERT INTO movimientos_caja (fecha, tipo, monto, concepto, empleado_usuario) VALUES (?, ?, ?, ?, ?)",
      {ahora_texto(), t, *monto, concepto ? concepto->trimmed() : QString(""), empleado_usuario});
  return conn_->ultimo_id();
}

std::int64_t Database::registrar_movimiento_caja(const QString& tipo, std::optional<double> monto,
                                                 const std::optional<QString>& concepto,
                                                 const std::optional<QString>& empleado_usuario) {
  Escritura w(*conn_);
  // A validation error thrown inside leaves before confirmar, so nothing is confirmed.
  std::int64_t id = insertar_movimiento_caja(tipo, monto, concepto, empleado_usuario);
  w.confirmar();
  return id;
}

std::vector<Fila> Database::listar_movimientos_caja(const std::optional<QString>& fecha_inicio,
                                                    const std::optional<QString>& fecha_fin) {
  const FiltroPeriodo p = filtro_periodo("fecha", fecha_inicio, fecha_fin);
  // id breaks the tie between movements with the same fecha, so the order stays stable.
  return conn_->consultar("SELECT * FROM movimientos_caja WHERE 1 = 1" + p.sql + " ORDER BY fecha DESC, id DESC",
                          p.valores);
}

SaldoMovimientosCaja Database::saldo_movimientos_caja(const std::optional<QString>& fecha_inicio,
                                                      const std::optional<QString>& fecha_fin) {
  const FiltroPeriodo p = filtro_periodo("fecha", fecha_inicio, fecha_fin);
  // Each CASE yields NULL for the other type and SUM skips it; COALESCE gives 0 when nothing
  // matches. An aggregate without GROUP BY returns one row even on an empty table, which is why f
  // is used without a check. The types go before the period values because their marks come first.
  // With 200 in and 50 out, saldo is 150.
  auto f = conn_->consultar_uno(
      "SELECT COALESCE(SUM(CASE WHEN tipo = ? THEN monto END), 0) AS entradas, "
      "COALESCE(SUM(CASE WHEN tipo = ? THEN monto END), 0) AS salidas FROM movimientos_caja WHERE 1 = 1" +
          p.sql,
      unir({ENTRADA, SALIDA}, p.valores));
  SaldoMovimientosCaja s;
  s.entradas = f->real("entradas");
  s.salidas = f->real("salidas");
  s.saldo = s.entradas - s.salidas;
  return s;
}

std::optional<Fila> Database::turno_abierto() {
  // A shift is open while fecha_cierre is NULL. The employee is not part of the condition, so a
  // shift opened by one person blocks another from opening theirs.
  return conn_->consultar_uno("SELECT * FROM turnos_caja WHERE fecha_cierre IS NULL ORDER BY id DESC LIMIT 1");
}

std::int64_t Database::abrir_turno(const std::optional<QString>& empleado_usuario,
                                   std::optional<double> monto_apertura) {
  // The checks that need no data run before the write lock is taken, so bad input does not hold up
  // other connections.
  if (!empleado_usuario || empleado_usuario->trimmed().isEmpty())
    throw ErrorValidacion(QStringLiteral("Se requiere un empleado con sesión iniciada para abrir un turno."));
  if (!no_negativo(monto_apertura))
    throw ErrorValidacion(QStringLiteral("El monto de apertura no puede ser negativo."));
  limites::exigir_monto(*monto_apertura, QStringLiteral("El monto de apertura"));
  // Revisar y abrir bajo el mismo candado: dos aperturas simultáneas no dejan dos turnos abiertos.
  Escritura w(*conn_);
  if (turno_abierto()) throw ErrorValidacion(QStringLiteral("Ya hay un turno de caja abierto."));
  // fecha_cierre is not set here: its being NULL is what lets turno_abierto find this shift.
  conn_->ejecutar("INSERT INTO turnos_caja (empleado_usuario, fecha_apertura, monto_apertura) VALUES (?, ?, ?)",
                  {*empleado_usuario, ahora_texto(), *monto_apertura});
  std::int64_t id = conn_->ultimo_id();
  w.confirmar();
  return id;
}

CorteCaja Database::calcular_corte_caja(std::int64_t turno_id) {
  // Una sola foto del archivo para el turno, las ventas y los movimientos.
  LecturaConsistente lectura(*conn_);
  // Nothing is written in this method, so it also serves to look at a shift that stays open.
  // monto_contado and diferencia are left for cerrar_turno to fill in.
  auto turno = conn_->consultar_uno("SELECT * FROM turnos_caja WHERE id = ?", {turno_id});
  if (!turno) throw ErrorValidacion(QStringLiteral("Ese turno no existe."));
  CorteCaja c;
  c.turno_id = turno_id;
  c.empleado_usuario = turno->texto("empleado_usuario");
  c.fecha_apertura = turno->texto("fecha_apertura");
  // Taken once and reused: it bounds both the sales and the movements, and cerrar_turno saves it
  // as fecha_cierre. Asking for the time again would let the figures and the closing time
  // disagree.
  c.fecha_hasta = ahora_texto();
  c.monto_apertura = turno->real("monto_apertura");
  // Sales with another payment method are left out, since they put no cash in the drawer. Both
  // ends of the window are inclusive.
  c.ventas_efectivo = conn_
                          ->escalar(
                              "SELECT COALESCE(SUM(total), 0) FROM ventas WHERE metodo_pago = ? "
                              "AND fecha >= ? AND fecha <= ?",
                              {METODO_EFECTIVO, c.fecha_apertura, c.fecha_hasta})
                          .real();
  auto mov = conn_->consultar_uno(
      "SELECT COALESCE(SUM(CASE WHEN tipo = ?1 THEN monto END), 0) AS entradas, "
      "COALESCE(SUM(CASE WHEN tipo = ?2 THEN monto END), 0) AS salidas FROM movimientos_caja "
      "WHERE fecha >= ?3 AND fecha <= ?4",
      {ENTRADA, SALIDA, c.fecha_apertura, c.fecha_hasta});
  c.entradas_caja = mov->real("entradas");
  c.salidas_caja = mov->real("salidas");
  // For example, 500 at opening + 1200 in cash sales + 100 in - 300 out gives 1500 expected.
  c.monto_esperado = c.monto_apertura + c.ventas_efectivo + c.entradas_caja - c.salidas_caja;
  return c;
}

CorteCaja Database::cerrar_turno(std::int64_t turno_id, std::optional<double> monto_contado,
                                 const QString& notas_cierre) {
  if (!no_negativo(monto_contado)) throw ErrorValidacion(QStringLiteral("El monto contado no puede ser negativo."));
  limites::exigir_monto(*monto_contado, QStringLiteral("El monto contado"));
  // El candado va antes de leer el turno y de contar: un segundo cierre espera y encuentra el turno
  // cerrado, y una venta que se confirmaba en la otra conexión entra en el corte.
  Escritura w(*conn_);
  auto turno = conn_->consultar_uno("SELECT fecha_cierre FROM turnos_caja WHERE id = ?", {turno_id});
  // A missing shift and a closed one get different messages, so they are told apart before the
  // calculation.
  if (!turno) throw ErrorValidacion(QStringLiteral("Ese turno no existe."));
  if (!turno->es_nulo("fecha_cierre")) throw ErrorValidacion(QStringLiteral("Ese turno ya está cerrado."));
  CorteCaja c = calcular_corte_caja(turno_id);
  c.monto_contado = *monto_contado;
  // Negative means money is missing: 1480 counted against 1500 expected gives -20. A surplus is
  // positive.
  c.diferencia = *monto_contado - c.monto_esperado;
  // The saved figures are the ones returned to the caller. The condition on fecha_cierre repeats
  // the check inside the write itself, so a closed shift cannot be overwritten.
  int cambiadas = conn_->ejecutar(
      "UPDATE turnos_caja SET fecha_cierre = ?, monto_esperado = ?, monto_contado = ?, diferencia = ?, "
      "notas_cierre = ? WHERE id = ? AND fecha_cierre IS NULL",
      {c.fecha_hasta, c.monto_esperado, *c.monto_contado, *c.diferencia, notas_cierre.trimmed(), turno_id});
  if (cambiadas != 1) throw ErrorValidacion(QStringLiteral("Ese turno ya está cerrado."));
  // A shortage within the tolerance is still saved in diferencia but not audited. The sign is
  // flipped for the text, so -20 is shown as 20.
  if (*c.diferencia < -TOLERANCIA_DESCUADRE_CAJA) {
    // El faltante se anota a nombre de quien abrió el turno, que es quien responde por el cajón.
    registrar_auditoria_en(
        c.empleado_usuario, QStringLiteral("FALTANTE_CAJA"), QStringLiteral("turnos_caja"), turno_id,
        QStringLiteral("Faltante de %1 al cerrar el turno (esperado %2, contado %3)")
            .arg(formato_moneda(-*c.diferencia), formato_moneda(c.monto_esperado), formato_moneda(*c.monto_contado)));
  }
  w.confirmar();
  return c;
}

std::map<QString, double> Database::ventas_por_metodo_en(const QString& desde, const QString& hasta) {
  std::map<QString, double> sumas;
  // Sales with a NULL method and with an empty one fall together under the empty key. A method
  // without sales in the window has no entry in the map, so a reader must allow for missing keys.
  for (const Fila& f :
       conn_->consultar("SELECT COALESCE(metodo_pago, '') AS metodo, COALESCE(SUM(total), 0) AS suma FROM ventas "
                        "WHERE fecha >= ? AND fecha <= ? GROUP BY COALESCE(metodo_pago, '')",
                        {desde, hasta}))
    sumas[f.texto("metodo")] = f.real("suma");
  return sumas;
}

ResumenFaltantesCaja Database::resumen_faltantes_caja(const std::optional<QString>& fecha_inicio,
                                                      const std::optional<QString>& fecha_fin) {
  // Los sobrantes no se suman: son errores de conteo, no ingresos.
  const FiltroPeriodo p = filtro_periodo("fecha_cierre", fecha_inicio, fecha_fin);
  // The sign is flipped to give a positive total: two shifts at -20 and -35, both beyond the
  // tolerance, give monto 55 and num 2. The period looks at fecha_cierre, so a shift counts on the
  // day it was closed, not opened.
  auto f = conn_->consultar_uno(
      "SELECT COALESCE(SUM(-diferencia), 0) AS monto, COUNT(*) AS num FROM turnos_caja "
      "WHERE fecha_cierre IS NOT NULL AND diferencia < ?" +
          p.sql,
      unir({-TOLERANCIA_DESCUADRE_CAJA}, p.valores));
  return ResumenFaltantesCaja{f->real("monto"), f->entero("num")};
}

std::vector<Fila> Database::listar_faltantes_caja(const std::optional<QString>& fecha_inicio,
                                                  const std::optional<QString>& fecha_fin) {
  const FiltroPeriodo p = filtro_periodo("fecha_cierre", fecha_inicio, fecha_fin);
  // Same condition and threshold as resumen_faltantes_caja; change them together or the list will
  // not add up to the summary.
  return conn_->consultar("SELECT * FROM turnos_caja WHERE fecha_cierre IS NOT NULL AND diferencia < ?" + p.sql +
                              " ORDER BY fecha_cierre DESC, id DESC",
                          unir({-TOLERANCIA_DESCUADRE_CAJA}, p.valores));
}

std::vector<Fila> Database::listar_turnos_caja(int limite) {
  // SQLite reads a negative LIMIT as no limit, so -1 is turned into 0 and returns no rows.
  return conn_->consultar("SELECT * FROM turnos_caja ORDER BY fecha_apertura DESC, id DESC LIMIT ?",
                          {std::max(0, limite)});
}

}  // namespace bruvela
