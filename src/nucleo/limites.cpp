/*
 * Range and length checks that stop bad data by throwing ErrorValidacion with a sentence ready for
 * the screen, plus one function that shortens overlong text and carries on. The checks on doubles
 * first rule out NaN and infinity, then compare with the limits; stock is an integer and skips
 * that step. The only state kept between calls that changes is the set of names already noted by
 * recortar_leido, guarded by its own mutex.
 */
#include "nucleo/limites.h"

#include <QHash>
#include <QSet>
#include <cmath>
#include <mutex>

#include "nucleo/claves_config.h"
#include "nucleo/errores.h"
#include "nucleo/numeros.h"
#include "plataforma/bitacora.h"

namespace bruvela::limites {

namespace {

// Every ordered comparison with NaN is false, so without this step NaN would pass both `valor < 0`
// and the test against the maximum.
void exigir_finito(double valor, const QString& que) {
  if (!std::isfinite(valor)) throw ErrorValidacion(QStringLiteral("%1 no es un número válido.").arg(que));
}

}  // namespace

std::optional<LargoDeAjuste> largo_de_ajuste(const QString& clave) {
  static const QHash<QString, LargoDeAjuste> largos{
      {CLAVE_NOMBRE_NEGOCIO, {LARGO_NOMBRE_NEGOCIO, QStringLiteral("El nombre de la tienda")}},
      {CLAVE_RAZON_SOCIAL_NEGOCIO, {LARGO_DATO_NEGOCIO, QStringLiteral("La razón social")}},
      {CLAVE_SUCURSAL_NEGOCIO, {LARGO_DATO_NEGOCIO, QStringLiteral("La sucursal")}},
      {CLAVE_DIRECCION_NEGOCIO, {LARGO_DATO_NEGOCIO, QStringLiteral("La dirección")}},
      {CLAVE_LOCALIDAD_NEGOCIO, {LARGO_DATO_NEGOCIO, QStringLiteral("La localidad")}},
      {CLAVE_TELEFONO_NEGOCIO, {LARGO_DATO_CORTO, QStringLiteral("El teléfono de la tienda")}},
      {CLAVE_RFC_NEGOCIO, {LARGO_DATO_CORTO, QStringLiteral("El RFC de la tienda")}},
      {CLAVE_CODIGO_POSTAL_NEGOCIO, {LARGO_DATO_CORTO, QStringLiteral("El código postal de la tienda")}},
      {CLAVE_CORREO_NEGOCIO, {LARGO_DATO_NEGOCIO, QStringLiteral("El correo de la tienda")}},
  };
  const auto it = largos.constFind(clave);
  if (it == largos.constEnd()) return std::nullopt;
  return *it;
}

void exigir_largo(const QString& texto, int maximo, const QString& que) {
  // The maximum itself is accepted: with 80, a text of 80 passes and one of 81 throws. size()
  // counts UTF-16 units, so a character outside the basic plane counts as two.
  if (texto.size() <= maximo) return;
  throw ErrorValidacion(
      QStringLiteral("%1 no puede pasar de %2 caracteres (tiene %3).").arg(que).arg(maximo).arg(texto.size()));
}

QString recortar_leido(const QString& texto, int maximo, const QString& que) {
  if (texto.size() <= maximo) return texto;
  qsizetype n = maximo;
  // With a maximum of 30 and a surrogate pair at positions 29 and 30, n drops to 29 and the whole
  // pair is left out.
  if (n > 0 && texto.at(n - 1).isHighSurrogate()) --n;
  static std::mutex m;
  static QSet<QString> anotados;
  bool anotar = false;
  {
    // The lock covers only the set; the note is written after releasing it. Later calls with the
    // same `que` still cut the text.
    std::lock_guard l(m);
    anotar = !anotados.contains(que);
    if (anotar) anotados.insert(que);
  }
  if (anotar)
    plataforma::anotar(
        QStringLiteral("largos"),
        QStringLiteral("%1 guardado tiene %2 caracteres; se usan los primeros %3.").arg(que).arg(texto.size()).arg(n));
  return texto.left(n);
}

void exigir_precio(double valor, const QString& que) {
  exigir_finito(valor, que);
  // Tested before the maximum, so -200000000 is reported as negative and not as too large.
  if (valor < 0) throw ErrorValidacion(QStringLiteral("%1 no puede ser negativo.").arg(que));
  exigir_monto(valor, que);
}

void exigir_monto(double valor, const QString& que) {
  exigir_finito(valor, que);
  if (std::fabs(valor) > MONTO_MAXIMO)
    throw ErrorValidacion(
        QStringLiteral("%1 es demasiado grande: el máximo es %2.").arg(que, formato_moneda(MONTO_MAXIMO)));
}

void exigir_cantidad(double valor, const QString& que) {
  exigir_finito(valor, que);
  if (std::fabs(valor) > CANTIDAD_MAXIMA)
    throw ErrorValidacion(
        QStringLiteral("%1 es demasiado grande: el máximo es %2.").arg(que, formato_miles(CANTIDAD_MAXIMA, 0)));
}

void exigir_stock(long long valor, const QString& que) {
  if (valor < 0) throw ErrorValidacion(QStringLiteral("%1 no puede ser negativo.").arg(que));
  if (valor > STOCK_MAXIMO)
    throw ErrorValidacion(QStringLiteral("%1 es demasiado grande: el máximo es %2 piezas.")
                              .arg(que, formato_miles(static_cast<double>(STOCK_MAXIMO), 0)));
}

}  // namespace bruvela::limites
