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

namespace {

// Se escribe a mano lo de cada venta y cada renglón: el formateador de Qt interpreta el patrón cada
// vez. Años fuera de 1000–9999 (que Qt escribe de otro ancho) los deja a Qt.
void dos_cifras(int n, char* b) {
  b[0] = static_cast<char>('0' + n / 10);
  b[1] = static_cast<char>('0' + n % 10);
}

bool escribir_fecha(const QDate& d, char* b) {
  if (!d.isValid() || d.year() < 1000 || d.year() > 9999) return false;
  dos_cifras(d.year() / 100, b);
  dos_cifras(d.year() % 100, b + 2);
  b[4] = '-';
  dos_cifras(d.month(), b + 5);
  b[7] = '-';
  dos_cifras(d.day(), b + 8);
  return true;
}

}  // namespace

QString texto_momento(const QDateTime& t) {
  char b[19];
  if (!t.isValid() || !escribir_fecha(t.date(), b)) return t.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
  const QTime h = t.time();
  b[10] = ' ';
  dos_cifras(h.hour(), b + 11);
  b[13] = ':';
  dos_cifras(h.minute(), b + 14);
  b[16] = ':';
  dos_cifras(h.second(), b + 17);
  return QString::fromLatin1(b, sizeof b);
}

QString texto_fecha(const QDate& d) {
  char b[10];
  if (!escribir_fecha(d, b)) return d.toString(QStringLiteral("yyyy-MM-dd"));
  return QString::fromLatin1(b, sizeof b);
}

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
