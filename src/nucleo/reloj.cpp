#include "nucleo/reloj.h"

namespace bruvela {

namespace {
// Las horas guardadas son locales y sin zona: se comparan como UTC para que el horario
// de verano no mueva las diferencias.
QDateTime sin_zona(const QDate& d, const QTime& t) { return QDateTime(d, t, Qt::UTC); }
}  // namespace

Reloj reloj_del_sistema() {
  return [] {
    QDateTime local = QDateTime::currentDateTime();
    QTime t = local.time();
    return sin_zona(local.date(), QTime(t.hour(), t.minute(), t.second()));
  };
}

Reloj reloj_fijo(const QString& momento) {
  QDateTime t = leer_momento(momento);
  return [t] { return t; };
}

QString texto_momento(const QDateTime& t) { return t.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")); }

QString texto_fecha(const QDate& d) { return d.toString(QStringLiteral("yyyy-MM-dd")); }

QDateTime leer_momento(const QString& texto) {
  QString s = texto.trimmed();
  for (const char* f : {"yyyy-MM-dd HH:mm:ss", "yyyy-MM-dd HH:mm", "yyyy-MM-ddTHH:mm:ss"}) {
    QDateTime t = QDateTime::fromString(s, QString::fromLatin1(f));
    if (t.isValid()) return sin_zona(t.date(), t.time());
  }
  QDate d = QDate::fromString(s, QStringLiteral("yyyy-MM-dd"));
  if (d.isValid()) return sin_zona(d, QTime(0, 0));
  return {};
}

}  // namespace bruvela
