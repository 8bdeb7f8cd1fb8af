/*
 * Turns the loosely typed JSON the phone sends into checked C++ values, so the appliers share one
 * set of rules. Converters read raw values through `numero` or `texto` and throw `ErrorValidacion`
 * with a message built from the caller's `que`; a non-object where an object is needed makes
 * `campo` throw `DatosIncompletos` instead. `resolver` turns a reference into a record id, and
 * `fusionar` merges edits whose conflicting fields `aviso_de_conflictos` then words. No state is
 * kept here between calls: whatever lasts lives in the `Database` passed in.
 */
#include "movil/bandeja_valores.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <string>

#include "movil/bandeja_estados.h"
#include "nucleo/catalogo_comun.h"
#include "nucleo/database.h"
#include "nucleo/limites.h"
#include "nucleo/numeros.h"

namespace bruvela::movil::bandeja {

namespace {

// Lives at namespace level because `campo` returns a reference to it when a key is missing; a
// local null would dangle.
const Json NULO = nullptr;

// Un entero o un real que sea entero y quepa sin perder piezas.
constexpr double LIMITE_ENTERO = 9.0e15;

// Lee un número como lo escribe el teléfono: número JSON, o texto decimal (con `coma` también
// se acepta "3,5"). nullopt si no es número; los booleanos nunca lo son.
std::optional<double> numero(const Json& v, bool coma) {
  if (v.is_boolean()) return std::nullopt;
  if (v.is_number()) return v.get<double>();
  if (!v.is_string()) return std::nullopt;
  QString t = de_json(v.get_ref<const std::string&>()).trimmed();
  // The comma is a decimal mark, not a thousands separator: "1,234" becomes "1.234".
  if (coma) t.replace(QLatin1Char(','), QLatin1Char('.'));
  return leer_real(t);
}

// A field without an entry is shown under its raw key, so a new editable field needs one here to
// read well in the conflict notice.
QString nombre_del_campo(const QString& campo) {
  static const std::map<QString, QString> nombres{
      {QStringLiteral("nombre"), QStringLiteral("el nombre")},
      {QStringLiteral("telefono"), QStringLiteral("el teléfono")},
      {QStringLiteral("correo"), QStringLiteral("el correo")},
      {QStringLiteral("direccion"), QStringLiteral("la dirección")},
      {QStringLiteral("categoria"), QStringLiteral("la categoría")},
      {QStringLiteral("precio_venta"), QStringLiteral("el precio")},
      {QStringLiteral("stock_minimo"), QStringLiteral("el mínimo")},
      {QStringLiteral("talla"), QStringLiteral("el tamaño")},
      {QStringLiteral("color"), QStringLiteral("el sabor")},
  };
  auto it = nombres.find(campo);
  return it != nombres.end() ? it->second : campo;
}

// La forma con que se comparan dos valores al fusionar: null es texto vacío, los booleanos son 0 y 1,
// un número se compara por su texto más corto (5 = 5.0) y un texto, recortado ("5" no es 5).
struct Forma {
  // 0 for null and text, 1 for booleans and numbers, 2 for the rest. It keeps the text "5" apart
  // from the number 5, whose `texto` is the same.
  int clase;
  QString texto;
  bool operator==(const Forma&) const = default;
};

Forma forma(const Json& v) {
  if (v.is_null()) return {0, QString()};
  if (v.is_string()) return {0, de_json(v.get_ref<const std::string&>()).trimmed()};
  if (v.is_boolean()) return {1, v.get<bool>() ? QStringLiteral("1") : QStringLiteral("0")};
  if (v.is_number()) return {1, texto_real(v.get<double>())};
  return {2, de_json(v.dump())};
}

}  // namespace

QString de_json(const std::string& s) { return QString::fromStdString(s); }

QString cortar(const QString& texto, qsizetype n) {
  // Cutting the UTF-16 string directly could split a surrogate pair and leave half a character at
  // the end.
  const QList<uint> u = texto.toUcs4();
  if (u.size() <= n) return texto;
  return QString::fromUcs4(reinterpret_cast<const char32_t*>(u.constData()), n);
}

QString con_mayuscula(const QString& que) {
  if (que.isEmpty()) return que;
  return que.left(1).toUpper() + que.mid(1).toLower();
}

// The reference points into `objeto` or at the shared null, so `objeto` must outlive its use.
const Json& campo(const Json& objeto, const char* clave) {
  if (!objeto.is_object()) throw DatosIncompletos();
  auto it = objeto.find(clave);
  return it == objeto.end() ? NULO : *it;
}

bool trae(const Json& objeto, const char* clave) { return !campo(objeto, clave).is_null(); }

QString texto(const Json& v) {
  switch (v.type()) {
    case Json::value_t::null:
      return QString();
    case Json::value_t::string:
      return de_json(v.get_ref<const std::string&>()).trimmed();
    case Json::value_t::boolean:
      return v.get<bool>() ? QStringLiteral("True") : QStringLiteral("False");
    case Json::value_t::number_integer:
      // Signed and unsigned integers are printed from their own type; going through double would
      // lose digits above 2^53.
      return QString::number(v.get<std::int64_t>());
    case Json::value_t::number_unsigned:
      return QString::number(v.get<std::uint64_t>());
    case Json::value_t::number_float:
      return QString::fromStdString(repr_python(v.get<double>()));
    case Json::value_t::binary:  // un número que no cupo: nada que mostrar
      return QString();
    default:
      return de_json(v.dump()).trimmed();
  }
}

// Only ASCII digits survive: "+52 (55) 12" gives "525512", and null gives an empty string.
QString solo_digitos(const Json& v) {
  QString r;
  for (QChar c : texto(v))
    if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) r += c;
  return r;
}

const Json& datos_de(const Json& op) {
  const Json& d = campo(op, "datos");
  // A missing `datos` arrives here as null and gets this message; an `op` that is not an object
  // has already thrown `DatosIncompletos` in `campo`.
  if (!d.is_object()) throw ErrorValidacion(QStringLiteral("La operación llegó sin sus datos."));
  return d;
}

std::int64_t entero(const Json& v, const QString& que) {
  const ErrorValidacion falta(QStringLiteral("Falta %1.").arg(que));
  if (v.is_boolean()) throw falta;
  if (v.is_number_integer()) return v.get<std::int64_t>();
  if (v.is_number_unsigned()) {
    if (v.get<std::uint64_t>() > static_cast<std::uint64_t>(INT64_MAX)) throw falta;
    return v.get<std::int64_t>();
  }
  if (v.is_number_float()) {
    // Drops the fraction toward zero, 3.9 to 3 and -3.9 to -3, whereas the text "3.9" is refused
    // by the digit check below.
    double d = std::trunc(v.get<double>());
    // The bound sits just under 2^63 (about 9.22e18), since casting a larger double to int64 is
    // undefined.
    if (!std::isfinite(d) || std::fabs(d) >= 9.2e18) throw falta;
    return static_cast<std::int64_t>(d);
  }
  if (!v.is_string()) throw falta;
  const QString t = texto(v);
  const qsizetype inicio = t.startsWith(QLatin1Char('+')) || t.startsWith(QLatin1Char('-')) ? 1 : 0;
  // Catches both the empty text and a lone sign.
  if (t.size() == inicio) throw falta;
  for (qsizetype i = inicio; i < t.size(); ++i)
    if (t[i] < QLatin1Char('0') || t[i] > QLatin1Char('9')) throw falta;
  bool ok = false;
  std::int64_t n = t.toLongLong(&ok);
  // The digits are fine by now, so this is overflow, such as "9223372036854775808".
  if (!ok) throw falta;
  return n;
}

double dinero(const Json& v, const QString& que) {
  std::optional<double> d = numero(v, false);
  if (!d) throw ErrorValidacion(QStringLiteral("Falta %1.").arg(que));
  if (!std::isfinite(*d)) throw ErrorValidacion(QStringLiteral("%1 no es un número.").arg(con_mayuscula(que)));
  double r = redondear_centavos(*d);
  if (r < 0) throw ErrorValidacion(QStringLiteral("%1 no puede ser negativo.").arg(con_mayuscula(que)));
  limites::exigir_monto(r, con_mayuscula(que));
  // Negative zero passes the `r < 0` test, so it is replaced here by plain zero before anyone
  // stores or prints it.
  return r == 0.0 ? 0.0 : r;
}

double kilos(const Json& v, const QString& que) {
  std::optional<double> d = numero(v, true);
  if (!d) throw ErrorValidacion(QStringLiteral("%1 tiene que ser un número.").arg(con_mayuscula(que)));
  // Infinity and NaN become 0 and so fall into the error below. The test follows the rounding:
  // 0.0004 rounds to 0 and is refused.
  double r = std::isfinite(*d) ? redondear_decimales(*d, 3) : 0.0;
  if (!(r > 0)) throw ErrorValidacion(QStringLiteral("%1 tiene que ser mayor que cero.").arg(con_mayuscula(que)));
  return r;
}

long long piezas(const Json& v, const QString& que, bool permitir_cero) {
  std::optional<double> d = numero(v, true);
  if (!d) throw ErrorValidacion(QStringLiteral("%1 tiene que ser un número.").arg(con_mayuscula(que)));
  // Below the limit, itself under 2^53, a double holds each integer exactly, so the final cast
  // loses nothing. 3.0 passes, 2.5 does not.
  if (!std::isfinite(*d) || std::trunc(*d) != *d || std::fabs(*d) >= LIMITE_ENTERO)
    throw ErrorValidacion(QStringLiteral("%1 va en piezas enteras.").arg(con_mayuscula(que)));
  if (*d < 0 || (*d == 0 && !permitir_cero))
    throw ErrorValidacion(QStringLiteral("%1 tiene que ser mayor que cero.").arg(con_mayuscula(que)));
  return static_cast<long long>(*d);
}

QDateTime momento(Database& db, const Json& v) {
  QDateTime ahora = db.ahora();
  // Milliseconds are dropped because the phone's time has none; the result has whole seconds
  // whichever of the two is returned.
  ahora.setTime(QTime(ahora.time().hour(), ahora.time().minute(), ahora.time().second()));
  // 19 is the length of the pattern, so a trailing ".123" is ignored. Text that does not match it
  // yields the current time, not an error.
  const QDateTime leido = QDateTime::fromString(cortar(texto(v), 19), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
  if (!leido.isValid() || leido > ahora) return ahora;
  return leido;
}

QString categoria(Database& db, const QString& escrita) {
  // The second trim removes a space the cut may leave at the end.
  const QString nombre = cortar(escrita.trimmed(), 30).trimmed();
  if (nombre.isEmpty()) return QStringLiteral("Otros");
  // Must come before adding: an equivalent category is reused under its existing spelling instead
  // of creating a near duplicate.
  if (auto igual = categoria_equivalente(nombre, categorias_disponibles(db))) return *igual;
  return db.agregar_categoria_propia(nombre, OPCIONES_CATEGORIA);
}

// Lo que se repite en un mensaje nunca pasa del tope: un monto absurdo no llena el acuse de cifras.
QString pesos(double monto) {
  // `std::clamp` would let NaN through.
  if (!std::isfinite(monto)) monto = 0;
  return formato_moneda(std::clamp(monto, -limites::MONTO_MAXIMO, limites::MONTO_MAXIMO));
}

// Six is a minimum width: 1234567 gives "#1234567", uncut.
QString folio(std::int64_t id) { return QStringLiteral("#%1").arg(id, 6, 10, QLatin1Char('0')); }

QString texto_articulo(const Fila& v) {
  QString t = v.texto(QStringLiteral("nombre_producto"));
  auto desc =
      Database::formatear_variante_desc(v.texto_opt(QStringLiteral("tamano")), v.texto_opt(QStringLiteral("sabor")));
  if (desc) t += QStringLiteral(" (%1)").arg(*desc);
  return t;
}

std::int64_t resolver(Database& db, const Json& ref, const QString& que) {
  const ErrorValidacion falta(QStringLiteral("Falta decir cuál es %1.").arg(que));
  if (!ref.is_object()) throw falta;
  const Json& id = campo(ref, "id");
  // An empty string counts as no id and falls through to `uuid`. An id that is given wins, and is
  // returned without looking up its record.
  if (!id.is_null() && !(id.is_string() && id.get_ref<const std::string&>().empty())) return entero(id, que);
  const Json& uuid = campo(ref, "uuid");
  if (!uuid.is_string() || uuid.get_ref<const std::string&>().empty()) throw falta;
  auto op = db.movil_operacion(de_json(uuid.get_ref<const std::string&>()));
  if (!op) throw ErrorValidacion(QStringLiteral("%1 todavía no llega a la computadora.").arg(con_mayuscula(que)));
  const QString r = op->texto(QStringLiteral("resultado"));
  // Only these two results leave a usable record; a waiting, rejected or invalid operation stops
  // the one that depends on it.
  if ((r != APLICADA && r != CON_AVISO) || op->es_nulo(QStringLiteral("entidad_id")))
    throw ErrorValidacion(QStringLiteral("%1 no se pudo registrar, y esto dependía de eso.").arg(con_mayuscula(que)));
  return op->entero(QStringLiteral("entidad_id"));
}

Fusion fusionar(const Json& actuales, const Json& nuevos, const Json& antes, const QStringList& campos) {
  // Anything but an object means the phone reported nothing seen, so no field can conflict and its
  // values win.
  const Json& vistos = antes.is_object() ? antes : Json::object();
  Fusion f;
  for (const QString& c : campos) {
    const std::string clave = c.toStdString();
    const Json& actual = campo(actuales, clave.c_str());
    f.valores[clave] = actual;
    auto nuevo = nuevos.find(clave);
    if (nuevo == nuevos.end() || forma(*nuevo) == forma(actual)) continue;
    auto visto = vistos.find(clave);
    // With 10 seen and 15 sent, a current 10 becomes 15, but a current 12 stays and is listed as a
    // conflict. If 12 was also sent, the line above already skipped it.
    if (visto != vistos.end() && forma(*visto) != forma(actual)) {
      f.conflictos << c;
      continue;
    }
    f.valores[clave] = *nuevo;
  }
  return f;
}

// Three fields read "el teléfono, el correo y el tamaño". An empty list would leave a gap in the
// sentence, so call it only when there are conflicts.
QString aviso_de_conflictos(const QStringList& campos) {
  QStringList nombres;
  for (const QString& c : campos) nombres << nombre_del_campo(c);
  QString lista;
  if (nombres.size() <= 1)
    lista = nombres.value(0);
  else
    lista = QStringList(nombres.begin(), nombres.end() - 1).join(QStringLiteral(", ")) + QStringLiteral(" y ") +
            nombres.last();
  return QStringLiteral("En la computadora cambiaron %1 mientras tanto; se quedó lo de la computadora.").arg(lista);
}

bool dueno_puede(Database& db, const std::optional<QString>& usuario, const QString& permiso) {
  std::optional<std::int64_t> empleado;
  if (usuario)
    for (const Fila& e : db.listar_empleados())
      if (e.texto(QStringLiteral("usuario")) == *usuario) {
        // An inactive administrator gets no shortcut and is judged by the permissions of their own
        // record.
        if (e.bandera(QStringLiteral("es_admin")) && e.bandera(QStringLiteral("activo"))) return true;
        empleado = e.entero(QStringLiteral("id"));
        break;
      }
  // Sin ficha valen los permisos del cajero de fábrica y los de la configuración.
  const PermisosCajero p = db.get_permisos_empleado(empleado.value_or(-1));
  auto it = p.find(permiso);
  // A permission absent from the map counts as denied.
  return it != p.end() && it->second;
}

}  // namespace bruvela::movil::bandeja
