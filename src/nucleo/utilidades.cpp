/*
 * Turns delivery dates, discounts and names held as text into what is shown or compared. The date
 * helpers share one path: the text is split at its first space, each half is parsed, and
 * unreadable input gives an empty or unchanged result instead of an exception. The only lasting
 * data are the constant lists, built once on first use.
 */
#include "nucleo/utilidades.h"

#include <cmath>

#include "nucleo/numeros.h"
#include "nucleo/reloj.h"

namespace bruvela {

const QStringList& HORAS_ENTREGA() {
  static const QStringList horas = [] {
    QStringList l;
    // From 420 to 1290 minutes in steps of 30, both ends included: 30 entries.
    for (int m = 7 * 60; m <= 21 * 60 + 30; m += 30)
      l << QStringLiteral("%1:%2").arg(m / 60, 2, 10, QLatin1Char('0')).arg(m % 60, 2, 10, QLatin1Char('0'));
    return l;
  }();
  return horas;
}

const QStringList& DIAS_EN_PALABRAS() {
  // Monday comes first because fecha_en_palabras indexes with dayOfWeek() - 1, and Qt numbers
  // Monday as 1.
  static const QStringList d{QStringLiteral("lunes"),  QStringLiteral("martes"),  QStringLiteral("miércoles"),
                             QStringLiteral("jueves"), QStringLiteral("viernes"), QStringLiteral("sábado"),
                             QStringLiteral("domingo")};
  return d;
}

const QStringList& MESES_EN_PALABRAS() {
  static const QStringList m{QStringLiteral("enero"),   QStringLiteral("febrero"),   QStringLiteral("marzo"),
                             QStringLiteral("abril"),   QStringLiteral("mayo"),      QStringLiteral("junio"),
                             QStringLiteral("julio"),   QStringLiteral("agosto"),    QStringLiteral("septiembre"),
                             QStringLiteral("octubre"), QStringLiteral("noviembre"), QStringLiteral("diciembre")};
  return m;
}

QString unir_fecha_hora(const QString& fecha, const QString& hora) {
  QString f = fecha.trimmed(), h = hora.trimmed();
  // An hour without a date is dropped: the result is then empty.
  if (!f.isEmpty() && !h.isEmpty()) return f + QLatin1Char(' ') + h;
  return f;
}

std::pair<QString, QString> separar_fecha_hora(const QString& valor) {
  QString s = valor.trimmed();
  qsizetype i = s.indexOf(QLatin1Char(' '));
  if (i < 0) return {s, QString()};
  return {s.left(i), s.mid(i + 1).trimmed()};
}

std::optional<double> horas_para_entrega(const QString& fecha_hora, const QDateTime& ahora) {
  auto [f, h] = separar_fecha_hora(fecha_hora);
  if (f.isEmpty()) return std::nullopt;
  QDate d = QDate::fromString(f, QStringLiteral("yyyy-MM-dd"));
  if (!d.isValid()) return std::nullopt;
  QTime t;
  if (h.isEmpty()) {
    t = QTime(23, 59);
  } else {
    t = QTime::fromString(h, QStringLiteral("HH:mm"));
    if (!t.isValid()) t = QTime::fromString(h, QStringLiteral("HH:mm:ss"));
    if (!t.isValid()) return std::nullopt;
  }
  // Both times are labelled UTC so that the difference is plain clock time, with no daylight
  // saving jump.
  QDateTime entrega(d, t, Qt::UTC);
  QDateTime base(ahora.date(), ahora.time(), Qt::UTC);
  return static_cast<double>(base.msecsTo(entrega)) / 3600000.0;
}

namespace {
// Under the default rounding mode, halves go to the even neighbour: 2.5 gives 2 and 3.5 gives 4.
QString entero_par(double x) { return QString::number(static_cast<long long>(std::nearbyint(x))); }
}  // namespace

TextoFaltan texto_faltan(const QString& fecha_hora, const QDateTime& ahora) {
  auto h = horas_para_entrega(fecha_hora, ahora);
  if (!h) return {QString(), QStringLiteral("#555555")};
  double x = *h;
  // The limits are tested on the exact hours and only the text is rounded, so 23.7 hours late
  // reads as 24 h and 36 hours ahead as 2 d.
  if (x < 0) {
    if (-x < 24) return {QStringLiteral("⚠ vencida hace %1 h").arg(entero_par(-x)), QStringLiteral("#c62828")};
    return {QStringLiteral("⚠ vencida hace %1 d").arg(entero_par(-x / 24)), QStringLiteral("#c62828")};
  }
  if (x < 1) return {QStringLiteral("faltan %1 min").arg(entero_par(x * 60)), QStringLiteral("#c62828")};
  if (x < 4) return {QStringLiteral("faltan %1 h").arg(entero_par(x)), QStringLiteral("#ef6c00")};
  if (x < 24) return {QStringLiteral("faltan %1 h").arg(entero_par(x)), QStringLiteral("#2e7d32")};
  return {QStringLiteral("faltan %1 d").arg(entero_par(x / 24)), QStringLiteral("#2e7d32")};
}

std::pair<QString, QString> fecha_en_palabras(const QString& fecha_hora) {
  auto [f, h] = separar_fecha_hora(fecha_hora);
  if (f.isEmpty()) return {QString(), QString()};
  QDate d = QDate::fromString(f, QStringLiteral("yyyy-MM-dd"));
  // Text that does not start with a date comes back whole as the first part, so it can still be
  // shown.
  if (!d.isValid()) return {fecha_hora, QString()};
  QString dia = QStringLiteral("%1 %2 de %3")
                    .arg(DIAS_EN_PALABRAS().at(d.dayOfWeek() - 1))
                    .arg(d.day())
                    .arg(MESES_EN_PALABRAS().at(d.month() - 1));
  return {dia, h};
}

QString formato_descuento(std::optional<double> valor) {
  if (!valor || *valor == 0.0 || !std::isfinite(*valor)) return QStringLiteral("0%");
  return formato_general(*valor, 6) + QLatin1Char('%');
}

QString normalizar_destino_atajo(const QString& destino) {
  if (destino.startsWith(QLatin1String("tab:")) || destino.startsWith(QLatin1String("accion:"))) return destino;
  return QStringLiteral("tab:") + destino;
}

bool nombre_tiene_al_menos_3_palabras(const QString& nombre) {
  return nombre.simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts).size() >= 3;
}

bool es_caracter_de_nombre(QChar c) {
  return c.isLetter() || c == QLatin1Char(' ') || c == QLatin1Char('-') || c == QLatin1Char('\'');
}

QString sin_acentos(const QString& texto) {
  // Decomposition splits é into e and a combining accent, which the loop drops; ñ becomes n here,
  // unlike in plegar_busqueda.
  QString d = texto.normalized(QString::NormalizationForm_D);
  QString out;
  out.reserve(d.size());
  for (QChar c : d)
    if (c.category() != QChar::Mark_NonSpacing) out += c;
  return out;
}

QString plegar_busqueda(const QString& texto) {
  // Composing first turns n plus a combining tilde into a single ñ, which the loop catches before
  // the decomposition further down would reduce it to n.
  const QString c = texto.normalized(QString::NormalizationForm_C);
  QString out;
  out.reserve(c.size());
  for (qsizetype i = 0; i < c.size(); ++i) {
    const QChar ch = c[i];
    if (ch == QChar(0x00F1) || ch == QChar(0x00D1)) {
      out += QChar(0x00F1);
      continue;
    }
    if (ch.unicode() < 0x80) {
      out += ch.toLower();
      continue;
    }
    // A character outside the basic plane takes two QChars; they are normalised together and the
    // index then skips the second.
    const qsizetype largo = ch.isHighSurrogate() && i + 1 < c.size() ? 2 : 1;
    for (QChar d : c.mid(i, largo).normalized(QString::NormalizationForm_D))
      if (d.category() != QChar::Mark_NonSpacing) out += d;
    i += largo - 1;
  }
  // Folding comes last because the accent branch keeps the case: É has become E by now and ends as
  // e.
  return out.toCaseFolded();
}

}  // namespace bruvela
