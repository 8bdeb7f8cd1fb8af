#include "nucleo/seguridad.h"

#include <QStringDecoder>

#include "nucleo/errores.h"
#include "plataforma/proteccion_datos.h"

namespace bruvela {

namespace {

bool es_base64_estricto(const QString& s) {
  if (s.isEmpty() || s.size() % 4 != 0) return false;
  qsizetype relleno = 0;
  for (qsizetype i = 0; i < s.size(); ++i) {
    QChar c = s[i];
    bool alfabeto = (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) ||
                    (c >= QLatin1Char('a') && c <= QLatin1Char('z')) ||
                    (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('+') || c == QLatin1Char('/');
    if (c == QLatin1Char('=')) {
      ++relleno;
      continue;
    }
    if (!alfabeto || relleno > 0) return false;
  }
  return relleno <= 2;
}

}  // namespace

QString cifrar_texto(const QString& texto) {
  if (texto.isEmpty()) return texto;
  QString error;
  auto blob = plataforma::proteger_datos(texto.toUtf8(), &error);
  if (!blob) throw ErrorProteccion(QStringLiteral("No se pudo proteger el dato: %1").arg(error));
  return QString::fromLatin1(blob->toBase64());
}

QString descifrar_texto(const QString& texto_guardado) {
  if (texto_guardado.isEmpty() || !es_base64_estricto(texto_guardado)) return texto_guardado;
  auto r = QByteArray::fromBase64Encoding(texto_guardado.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
  if (!r) return texto_guardado;
  // Un valor viejo en claro no tiene la forma de un dato protegido y sigue sirviendo tal cual. Uno
  // protegido que ya no abre (falta la clave, está dañada o es de otro usuario) nunca se usa como
  // si fuera el secreto: quien lo lee pide configurarlo de nuevo.
  if (!plataforma::parece_protegido(*r)) return texto_guardado;
  auto claro = plataforma::desproteger_datos(*r);
  QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  QString s = claro ? utf8(*claro) : QString();
  if (!claro || utf8.hasError()) throw ErrorProteccion(SECRETO_ILEGIBLE);
  return s;
}

}  // namespace bruvela
