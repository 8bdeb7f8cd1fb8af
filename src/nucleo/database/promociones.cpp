// Promociones (de producto y del día), listas de días de la semana y el precio de un renglón.

#include <algorithm>
#include <cmath>
#include <set>

#include "nucleo/database.h"

namespace bruvela {

namespace {

// These strings are the values stored in the tipo column, and leer_promocion compares against
// them. The overlap query in agregar_promocion_producto repeats 'PORCENTAJE_DIA' as a SQL literal,
// so the two have to change together, along with the rows already stored.
const QString PORCENTAJE_DIA = QStringLiteral("PORCENTAJE_DIA");
const QString PORCENTAJE_PRODUCTO = QStringLiteral("PORCENTAJE_PRODUCTO");
const QString PRECIO_ESPECIAL = QStringLiteral("PRECIO_ESPECIAL");
const QString DOS_POR_UNO = QStringLiteral("2X1");
const QString TRES_POR_DOS = QStringLiteral("3X2");

// Un porcentaje sin decimales, como se muestra en etiquetas y auditoría.
QString texto_porcentaje(double p) { return formato_fijo(p, 0); }

// The comparison is exact against a list of integers: a fractional value such as 10.5 cannot
// match, and neither can an absent or non-finite one.
bool es_porcentaje_valido(std::optional<double> p) {
  if (!p || !std::isfinite(*p)) return false;
  const auto& lista = Database::PORCENTAJES_DESCUENTO;
  return std::any_of(lista.begin(), lista.end(), [&](int v) { return *p == v; });
}

QString mensaje_porcentaje() {
  QStringList partes;
  for (int p : Database::PORCENTAJES_DESCUENTO) partes << QString::number(p);
  return QStringLiteral("El porcentaje debe ser %1.").arg(partes.join(QStringLiteral(", ")));
}

// No duration is valid and means the promotion has no end date.
void revisar_duracion(std::optional<int> dias) {
  const auto& lista = Database::DURACIONES_PROMOCION_DIAS;
  if (dias && std::find(lista.begin(), lista.end(), *dias) == lista.end())
    throw ErrorValidacion(QStringLiteral("Duración de promoción inválida."));
}

// Un número guardado fuera de 0–6 no es un día: se descarta aquí para que nadie lo use de índice.
std::vector<int> dias_validos(const std::optional<QString>& texto) {
  // Keeps the order of the text and drops repeats: "5,1,9,5" gives 5 and 1. An empty result means
  // "no restriction by day" to the callers, so a text without a usable day counts the same as
  // NULL.
  std::vector<int> dias;
  for (int d : Database::dias_de_texto(texto))
    if (d >= 0 && d <= 6 && std::find(dias.begin(), dias.end(), d) == dias.end()) dias.push_back(d);
  return dias;
}

// A column missing from the row, a NULL and a blank text come out the same, as nullopt. Otherwise
// the text is returned as stored, without trimming.
std::optional<QString> columna_texto(const Fila& f, const QString& c) {
  if (!f.contiene(c) || f.es_nulo(c)) return std::nullopt;
  QString t = f.texto(c);
  if (t.trimmed().isEmpty()) return std::nullopt;
  return t;
}

// Whatever is not 3X2 reads as "2x1", so callers must first make sure the type is one of those
// two.
QString palabra_nxm(const QString& tipo) {
  return tipo == TRES_POR_DOS ? QStringLiteral("3x2") : QStringLiteral("2x1");
}

using Tipo = PromocionVigente::Tipo;
using Alcance = PromocionVigente::Alcance;

// El subtotal de un renglón bajo una sola promoción; nullopt si no es de un tipo que ponga precio.
std::optional<double> subtotal_de_promocion(const PromocionVigente& promo, double cantidad, double precio_unitario) {
  // Full groups of n pay n - 1, and what is left over pays in full. With 2x1 and 5 pieces there
  // are 2 groups: 2 * 1 + (5 - 4) = 3 paid. With 3x2 and 7 pieces: 2 * 2 + (7 - 6) = 5 paid. Fewer
  // pieces than a group get no reduction.
  if (promo.tipo == Tipo::DosPorUno || promo.tipo == Tipo::TresPorDos) {
    double n = promo.tipo == Tipo::DosPorUno ? 2 : 3;
    double m = n - 1;
    double grupos = std::floor(cantidad / n);
    double pagadas = grupos * m + (cantidad - grupos * n);
    return pagadas * precio_unitario;
  }
  // For example, 2 pieces at 100 with 15% come to 200 * 0.85 = 170.
  if (promo.tipo == Tipo::Porcentaje) {
    if (!std::isfinite(promo.porcentaje)) return std::nullopt;
    return cantidad * precio_unitario * (1 - promo.porcentaje / 100);
  }
  // A special price ends up here as well: it replaces the unit price in calcular_subtotal_linea
  // instead of competing as a subtotal.
  return std::nullopt;
}

// Lo que dice el renglón cuando esta promoción le da el mejor precio.
QString etiqueta_de_promocion(const PromocionVigente& promo, const QString& etiqueta_porcentaje) {
  // Other types fall through to the percentage wording. That text does not reach a line for a
  // special price or an unknown type, because subtotal_de_promocion gives them no subtotal and so
  // they cannot win.
  if (promo.tipo == Tipo::DosPorUno) return QStringLiteral("Promoción 2x1");
  if (promo.tipo == Tipo::TresPorDos) return QStringLiteral("Promoción 3x2");
  return QStringLiteral("%1 (%2%)").arg(etiqueta_porcentaje, texto_porcentaje(promo.porcentaje));
}

// Decides whether a promotion covers the product. A category or product missing on either side
// does not match, and categories are compared exactly, including upper and lower case. A scope
// that leer_promocion did not recognize applies to nothing.
bool aplica_alcance(const PromocionVigente& promo, std::optional<std::int64_t> producto_id,
                    const std::optional<QString>& categoria) {
  switch (promo.alcance) {
    case Alcance::Todos:
      return true;
    case Alcance::Categoria:
      return categoria && promo.alcance_categoria && *categoria == *promo.alcance_categoria;
    case Alcance::Producto:
      return promo.producto_id && producto_id && *promo.producto_id == *producto_id;
    case Alcance::Otro:
      break;
  }
  return false;
}

// Converts a row into the form used for pricing, so the text comparisons happen once per load and
// not once per line sold. An unknown type becomes Otro, which yields no price.
PromocionVigente leer_promocion(const Fila& f) {
  PromocionVigente p;
  const QString tipo = f.texto(QStringLiteral("tipo"));
  p.tipo = tipo == DOS_POR_UNO                                     ? Tipo::DosPorUno
           : tipo == TRES_POR_DOS                                  ? Tipo::TresPorDos
           : tipo == PORCENTAJE_DIA || tipo == PORCENTAJE_PRODUCTO ? Tipo::Porcentaje
           : tipo == PRECIO_ESPECIAL                               ? Tipo::PrecioEspecial
                                                                   : Tipo::Otro;
  // Both percentage types become Tipo::Porcentaje, so this flag is what still tells them apart
  // when promociones_vigentes distributes the rows.
  p.del_dia = tipo == PORCENTAJE_DIA;
  p.porcentaje = f.real(QStringLiteral("porcentaje"));
  p.precio_especial = f.real_opt(QStringLiteral("precio_especial"));
  const QString alcance = f.texto(QStringLiteral("alcance"));
  // An empty scope counts as the whole business. agregar_promocion_producto does not write this
  // column; its promotions are tied to the product through producto_id.
  p.alcance = alcance.isEmpty() || alcance == QLatin1String("TODOS") ? Alcance::Todos
              : alcance == QLatin1String("CATEGORIA")                ? Alcance::Categoria
              : alcance == QLatin1String("PRODUCTO")                 ? Alcance::Producto
                                                                     : Alcance::Otro;
  p.alcance_categoria = f.texto_opt(QStringLiteral("alcance_categoria"));
  p.producto_id = f.entero_opt(QStringLiteral("producto_id"));
  // Both labels read p.tipo and p.porcentaje, so they have to be built after those fields are
  // filled.
  p.etiqueta_producto = etiqueta_de_promocion(p, QStringLiteral("Promoción producto"));
  p.etiqueta_dia = etiqueta_de_promocion(p, QStringLiteral("Promoción del día"));
  return p;
}

}  // namespace

// A 2x1 or 3x2 is accepted only for a category; another scope, a product included, admits just the
// day percentage. The lists are static, so the returned reference stays valid.
const QStringList& Database::TIPOS_POR_ALCANCE(const QString& alcance) {
  static const QStringList categoria{PORCENTAJE_DIA, DOS_POR_UNO, TRES_POR_DOS};
  static const QStringList solo_porcentaje{PORCENTAJE_DIA};
  return alcance == QLatin1String("CATEGORIA") ? categoria : solo_porcentaje;
}

// The set sorts and removes repeats: {4, 0, 4} is stored as "0,4". An empty list becomes nullopt,
// which is saved as NULL and means no restriction by day.
std::optional<QString> Database::dias_a_texto(const std::vector<int>& dias) {
  if (dias.empty()) return std::nullopt;
  std::set<int> unicos;
  for (int d : dias) {
    if (d < 0 || d > 6) throw ErrorValidacion(QStringLiteral("Día de la semana inválido."));
    unicos.insert(d);
  }
  QStringList partes;
  for (int d : unicos) partes << QString::number(d);
  return partes.join(QLatin1Char(','));
}

// Tolerant reading: pieces that are not plain digits are skipped, so "1, x,-2,3" gives 1 and 3. It
// checks neither range nor repeats ("12" passes); dias_validos does that, and it is the one to use
// before indexing by day.
std::vector<int> Database::dias_de_texto(const std::optional<QString>& texto) {
  std::vector<int> dias;
  if (!texto) return dias;
  for (const QString& pieza : texto->split(QLatin1Char(','))) {
    QString p = pieza.trimmed();
    if (p.isEmpty() || !std::all_of(p.begin(), p.end(), [](QChar c) { return c >= u'0' && c <= u'9'; })) continue;
    bool ok = false;
    int d = p.toInt(&ok);
    // Un número que no cabe en int tampoco es un día; se descarta igual que una pieza que no es número.
    if (ok) dias.push_back(d);
  }
  return dias;
}

// No days and all seven read the same. With "0,2,4" the last name is taken out first, the other
// two are joined with a comma and the last one follows " y ". Indexing DIAS_SEMANA relies on
// dias_validos leaving only 0 to 6.
QString Database::texto_de_dias(const std::optional<QString>& texto_dias) {
  std::vector<int> dias = dias_validos(texto_dias);
  if (dias.empty() || dias.size() == 7) return QStringLiteral("todos los días");
  QStringList nombres;
  for (int d : dias) nombres << DIAS_SEMANA[d].toLower();
  if (nombres.size() == 1) return nombres.front();
  QString ultimo = nombres.takeLast();
  return nombres.join(QStringLiteral(", ")) + QStringLiteral(" y ") + ultimo;
}

// The day of the week, the start and the end must all allow today; an absent condition does not
// restrict. Dates are compared as text, so the stored ones must have the same sortable format that
// texto_fecha produces.
bool Database::corre_hoy(const Fila& promo, const QDateTime& ahora) {
  QDate hoy = ahora.date();
  QString hoy_texto = texto_fecha(hoy);
  std::vector<int> dias = dias_validos(columna_texto(promo, QStringLiteral("dias_semana")));
  // Qt numbers Monday as 1 and Sunday as 7; subtracting one gives the 0 to 6 stored in
  // dias_semana.
  int dia = hoy.dayOfWeek() - 1;  // lunes = 0
  if (!dias.empty() && std::find(dias.begin(), dias.end(), dia) == dias.end()) return false;
  auto inicio = columna_texto(promo, QStringLiteral("fecha_inicio"));
  // Both ends are inclusive: a promotion starts on its fecha_inicio and still runs on its
  // fecha_fin.
  if (inicio && *inicio > hoy_texto) return false;
  auto fin = columna_texto(promo, QStringLiteral("fecha_fin"));
  if (fin && *fin < hoy_texto) return false;
  return true;
}

QString Database::texto_alcance_promocion_dia(const QString& alcance, const std::optional<QString>& alcance_categoria,
                                              const std::optional<QString>& nombre_producto) {
  if (alcance == QLatin1String("CATEGORIA"))
    return QStringLiteral("categoría '%1'").arg(alcance_categoria.value_or(QString()));
  if (alcance == QLatin1String("PRODUCTO"))
    return nombre_producto && !nombre_producto->isEmpty() ? QStringLiteral("'%1'").arg(*nombre_producto)
                                                          : QStringLiteral("un producto");
  return QStringLiteral("todos los productos");
}

// Retires expired rows by setting activo to 0, without deleting them. The comparison is strict, as
// in corre_hoy, so one that ends today stays active, and a blank end date counts as no expiry.
void Database::desactivar_promociones_vencidas() {
  Escritura w(*conn_);
  conn_->ejecutar(
      "UPDATE promociones SET activo = 0 "
      "WHERE activo = 1 AND fecha_fin IS NOT NULL AND TRIM(fecha_fin) <> '' AND fecha_fin < ?",
      {texto_fecha(ahora().date())});
  w.confirmar();
}

// Although it is a listing, it writes first: it opens and confirms its own Escritura to retire
// what has expired.
std::vector<Fila> Database::listar_promociones() {
  desactivar_promociones_vencidas();
  return conn_->consultar("SELECT * FROM promociones WHERE activo = 1 ORDER BY tipo, id");
}

// The same instant is used for the whole list, so the rows are judged against one date even if
// midnight passes during the loop.
std::vector<Fila> Database::promociones_activas_hoy() {
  std::vector<Fila> hoy;
  QDateTime t = ahora();
  for (Fila& f : listar_promociones())
    if (corre_hoy(f, t)) hoy.push_back(std::move(f));
  return hoy;
}

// Options are validated before the write starts; then the product check, the search for overlaps,
// the insert and the audit entry share one Escritura and are confirmed together.
std::int64_t Database::agregar_promocion_producto(std::int64_t producto_id, const QString& tipo,
                                                  const OpcionesPromocionProducto& op) {
  static const QStringList tipos{DOS_POR_UNO, TRES_POR_DOS, PORCENTAJE_PRODUCTO, PRECIO_ESPECIAL};
  if (!tipos.contains(tipo)) throw ErrorValidacion(QStringLiteral("Tipo de promoción inválido."));
  // The price and the percentage are filled only for the type that uses them. If the caller sends
  // one that does not correspond, it is ignored and the column is left NULL.
  std::optional<double> precio;
  if (tipo == PRECIO_ESPECIAL) {
    if (!op.precio_especial || !std::isfinite(*op.precio_especial))
      throw ErrorValidacion(QStringLiteral("Escribe el precio nuevo."));
    if (*op.precio_especial <= 0)
      throw ErrorValidacion(QStringLiteral("El precio nuevo tiene que ser mayor que cero."));
    precio = op.precio_especial;
  }
  std::optional<double> porcentaje;
  if (tipo == PORCENTAJE_PRODUCTO) {
    if (!es_porcentaje_valido(op.porcentaje)) throw ErrorValidacion(mensaje_porcentaje());
    porcentaje = op.porcentaje;
  }
  revisar_duracion(op.dias_duracion);
  // A missing list and an empty one are equivalent: the promotion runs on any day.
  std::optional<QString> dias = dias_a_texto(op.dias_semana.value_or(std::vector<int>{}));

  // Se confirma aparte: lo vencido queda retirado aunque la creación falle después.
  desactivar_promociones_vencidas();
  std::optional<QString> fecha_fin;
  // Since the end date is inclusive, a duration of 7 created on the 1st ends on the 8th and still
  // applies that day.
  if (op.dias_duracion) fecha_fin = texto_fecha(ahora().date().addDays(*op.dias_duracion));

  Escritura w(*conn_);
  auto producto = conn_->consultar_uno("SELECT nombre FROM productos WHERE id = ? AND activo = 1", {producto_id});
  if (!producto) throw ErrorValidacion(QStringLiteral("El producto seleccionado no existe."));
  QString nombre = producto->texto(QStringLiteral("nombre"));

  // Two product promotions can coexist only if their days do not overlap: "0,1" and "2,3" fit
  // together, while "0,1" and "1,2" collide on day 1. An empty list covers the whole week, so it
  // collides with any other.
  std::vector<int> mis_dias = dias_validos(dias);
  // Day percentages are left out because they are priced through the scope list and may coexist
  // with a product promotion.
  for (const Fila& otra : conn_->consultar(
           "SELECT dias_semana FROM promociones WHERE producto_id = ? AND activo = 1 AND tipo <> 'PORCENTAJE_DIA' "
           "ORDER BY id",
           {producto_id})) {
    std::vector<int> sus_dias = dias_validos(columna_texto(otra, QStringLiteral("dias_semana")));
    if (mis_dias.empty() || sus_dias.empty())
      throw ErrorValidacion(QStringLiteral("Ese producto ya tiene una promoción activa."));
    for (int d : mis_dias)
      if (std::find(sus_dias.begin(), sus_dias.end(), d) != sus_dias.end())
        throw ErrorValidacion(QStringLiteral("Ese producto ya tiene una promoción activa esos días."));
  }

  conn_->ejecutar(
      "INSERT INTO promociones (tipo, producto_id, nombre_producto, porcentaje, precio_especial, dias_semana, "
      "fecha_fin, activo) VALUES (?, ?, ?, ?, ?, ?, ?, 1)",
      {tipo, producto_id, nombre, porcentaje, precio, dias, fecha_fin});
  // The id is taken before the audit entry, which makes an insert of its own.
  std::int64_t id = conn_->ultimo_id();

  // The optionals are dereferenced only in the branch of the type that filled them above.
  QString que = tipo == PORCENTAJE_PRODUCTO ? texto_porcentaje(*porcentaje) + QLatin1Char('%')
                : tipo == PRECIO_ESPECIAL   ? QStringLiteral("precio ") + formato_moneda(*precio)
                                            : tipo;
  QString detalle = QStringLiteral("Promoción %1 en '%2'").arg(que, nombre);
  if (fecha_fin) detalle += QStringLiteral(", vence ") + *fecha_fin;
  if (dias) detalle += QStringLiteral(", ") + texto_de_dias(dias);
  registrar_auditoria_en(op.empleado_usuario, QStringLiteral("AGREGAR_PROMOCION"), QStringLiteral("promocion"), id,
                         detalle);
  w.confirmar();
  return id;
}

// Unlike agregar_promocion_producto, it does not look for overlaps: several of these can be active
// at once, and calcular_subtotal_linea keeps the cheapest result for the line.
std::int64_t Database::agregar_promocion_dia(const OpcionesPromocionDia& op) {
  const QString& alcance = op.alcance;
  if (!ALCANCES_PROMOCION_DIA.contains(alcance))
    throw ErrorValidacion(QStringLiteral("Alcance de descuento inválido."));
  static const QStringList tipos{PORCENTAJE_DIA, DOS_POR_UNO, TRES_POR_DOS};
  if (!tipos.contains(op.tipo)) throw ErrorValidacion(QStringLiteral("Tipo de promoción inválido."));
  // PORCENTAJE_DIA is allowed for any scope, so only a 2x1 or 3x2 can fail here, which is what
  // palabra_nxm needs.
  if (!TIPOS_POR_ALCANCE(alcance).contains(op.tipo))
    throw ErrorValidacion(QStringLiteral("Un %1 va sobre una categoría o sobre un producto, no sobre todo el negocio.")
                              .arg(palabra_nxm(op.tipo)));
  std::optional<double> porcentaje;
  if (op.tipo == PORCENTAJE_DIA) {
    if (!es_porcentaje_valido(op.porcentaje)) throw ErrorValidacion(mensaje_porcentaje());
    porcentaje = op.porcentaje;
  }
  // Sin duración no vence, como las de un producto: la página ofrece "Sin vencimiento" para todo alcance.
  revisar_duracion(op.dias_duracion);
  std::optional<QString> fecha_fin;
  if (op.dias_duracion) fecha_fin = texto_fecha(ahora().date().addDays(*op.dias_duracion));

  std::optional<QString> dias;
  std::optional<int> dia_unico;
  if (op.dias_semana) {
    // Con lista no se llena la columna vieja de un día: al reabrir, el relleno la copiaría a la
    // lista y un descuento de todos los días pasaría a ser de uno.
    dias = dias_a_texto(*op.dias_semana);
  } else if (op.dia_semana) {
    // A single day goes into both columns. Because dias_semana is not NULL, the fill in migrar
    // leaves the row alone on reopening. If the caller sends both options, the list wins, even
    // when empty.
    dias = dias_a_texto({*op.dia_semana});
    dia_unico = op.dia_semana;
  }

  // Only the field that belongs to the scope is saved; a product sent with a category scope, for
  // example, is ignored. The category is stored untrimmed and must equal the product's exactly in
  // order to apply.
  std::optional<QString> categoria;
  std::optional<std::int64_t> producto_id;
  if (alcance == QLatin1String("CATEGORIA")) {
    if (!op.alcance_categoria || op.alcance_categoria->trimmed().isEmpty())
      throw ErrorValidacion(QStringLiteral("Elige una categoría para este descuento."));
    categoria = op.alcance_categoria;
  } else if (alcance == QLatin1String("PRODUCTO")) {
    if (!op.producto_id) throw ErrorValidacion(QStringLiteral("Elige un producto para este descuento."));
    producto_id = op.producto_id;
  }

  Escritura w(*conn_);
  // The name is copied into the promotion, so eliminar_promocion can describe it later without
  // consulting productos.
  std::optional<QString> nombre_producto;
  if (producto_id) {
    auto p = conn_->consultar_uno("SELECT nombre FROM productos WHERE id = ? AND activo = 1", {*producto_id});
    if (!p) throw ErrorValidacion(QStringLiteral("El producto seleccionado no existe."));
    nombre_producto = p->texto(QStringLiteral("nombre"));
  }
  conn_->ejecutar(
      "INSERT INTO promociones (tipo, porcentaje, dia_semana, dias_semana, alcance, alcance_categoria, producto_id, "
      "nombre_producto, fecha_fin, activo) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, 1)",
      {op.tipo, porcentaje, dia_unico, dias, alcance, categoria, producto_id, nombre_producto, fecha_fin});
  std::int64_t id = conn_->ultimo_id();

  QString detalle = op.tipo == PORCENTAJE_DIA ? QStringLiteral("Descuento %1%").arg(texto_porcentaje(*porcentaje))
                                              : palabra_nxm(op.tipo);
  detalle += QStringLiteral(" (%1) en ").arg(texto_de_dias(dias));
  detalle += texto_alcance_promocion_dia(alcance, categoria, nombre_producto);
  if (fecha_fin) detalle += QStringLiteral(", vence ") + *fecha_fin;
  registrar_auditoria_en(op.empleado_usuario, QStringLiteral("AGREGAR_PROMOCION"), QStringLiteral("promocion"), id,
                         detalle);
  w.confirmar();
  return id;
}

// The row is read before it is deleted because the audit text comes from it. This is a real
// DELETE, not the activo = 0 used for expired promotions.
void Database::eliminar_promocion(std::int64_t promocion_id, const std::optional<QString>& empleado_usuario) {
  Escritura w(*conn_);
  auto p = conn_->consultar_uno("SELECT * FROM promociones WHERE id = ?", {promocion_id});
  if (!p) throw ErrorValidacion(QStringLiteral("Esa promoción ya no existe."));
  QString detalle = QStringLiteral("Quitó promoción (id %1)").arg(promocion_id);
  QString tipo = p->texto(QStringLiteral("tipo"));
  auto nombre = columna_texto(*p, QStringLiteral("nombre_producto"));
  // The day percentage is checked before the name because one aimed at a product also carries
  // nombre_producto, and its text should give the percentage and the days.
  if (tipo == PORCENTAJE_DIA) {
    detalle = QStringLiteral("Quitó descuento %1% (%2)")
                  .arg(texto_porcentaje(p->real(QStringLiteral("porcentaje"))),
                       texto_de_dias(columna_texto(*p, QStringLiteral("dias_semana"))));
  } else if (nombre) {
    detalle = QStringLiteral("Quitó promoción de '%1'").arg(*nombre);
  } else if (tipo == DOS_POR_UNO || tipo == TRES_POR_DOS) {
    detalle =
        QStringLiteral("Quitó promoción %1 en %2")
            .arg(palabra_nxm(tipo), texto_alcance_promocion_dia(p->texto(QStringLiteral("alcance")),
                                                                p->texto_opt(QStringLiteral("alcance_categoria"))));
  }
  conn_->ejecutar("DELETE FROM promociones WHERE id = ?", {promocion_id});
  registrar_auditoria_en(empleado_usuario, QStringLiteral("ELIMINAR_PROMOCION"), QStringLiteral("promocion"),
                         promocion_id, detalle);
  w.confirmar();
}

std::optional<Database::ClaveVigentes> Database::clave_vigentes() {
  // Sin la fila del contador (un archivo tocado por fuera) no hay con qué saber si cambiaron: no se guardan.
  const Valor contador = conn_->escalar("SELECT contador FROM promociones_cambios WHERE id = 1");
  if (!contador.es_entero()) return std::nullopt;
  // The key combines three things that can make the saved set stale: the promotions counter,
  // data_version, which SQLite changes when another connection commits, and the date, since
  // corre_hoy depends on it.
  return ClaveVigentes{contador.entero(), conn_->escalar("PRAGMA data_version").entero(), ahora().date()};
}

std::shared_ptr<const PromocionesVigentes> Database::promociones_vigentes() {
  // La clave se lee antes que las filas: lo leído nunca es más viejo que ella.
  const std::optional<ClaveVigentes> clave = clave_vigentes();
  // The check on clave is needed because two empty optionals compare equal, and without a counter
  // there is nothing to prove the saved set is current.
  if (clave && vigentes_ && clave == clave_vigentes_) return vigentes_;
  const QDateTime t = ahora();
  auto v = std::make_shared<PromocionesVigentes>();
  for (const Fila& f : conn_->consultar("SELECT * FROM promociones WHERE activo = 1 ORDER BY id")) {
    // Expired rows are filtered here and not retired, so pricing does not need to write to the
    // file.
    if (!corre_hoy(f, t)) continue;
    PromocionVigente p = leer_promocion(f);
    // A 2X1 with producto_id 7 goes to de_producto under 7, while a PORCENTAJE_DIA for that same
    // product goes to de_alcance and is matched by scope. In de_producto, try_emplace keeps the
    // first one, so if two run today the lower id wins.
    if (p.del_dia || !p.producto_id)
      v->de_alcance.push_back(std::move(p));
    else
      v->de_producto.try_emplace(*p.producto_id, std::move(p));
  }
  // Solo se guarda lo que ya está en el archivo: lo que lee una transacción que escribió puede revertirse.
  if (clave && clave->dia == t.date() && !conn_->escribio_en_transaccion()) {
    // The key and the set are replaced together. Requiring the same day in both readings prevents
    // a set filtered after midnight from being saved under the previous date. Whoever holds the
    // earlier pointer keeps their set intact.
    clave_vigentes_ = clave;
    vigentes_ = v;
  }
  return v;
}

// Returns a copy, so a caller can price several lines against the same set with the overload that
// receives it.
PromocionesVigentes Database::promociones_para_preciar() { return *promociones_vigentes(); }

PrecioRenglon Database::calcular_subtotal_linea(std::optional<std::int64_t> producto_id,
                                                const std::optional<QString>& categoria, double cantidad,
                                                double precio_unitario, double descuento_cliente_porcentaje) {
  // Un servicio solo puede llevar el descuento del cliente: no hace falta leer promociones.
  const PromocionesVigentes vigentes = producto_id ? promociones_para_preciar() : PromocionesVigentes{};
  return calcular_subtotal_linea(vigentes, producto_id, categoria, cantidad, precio_unitario,
                                 descuento_cliente_porcentaje);
}

// Discounts do not add up: the lowest subtotal wins. With 3 pieces at 100, a 2x1 gives 200 and a
// 10% client discount gives 270, so the line stays at 200 with the 2x1 label.
PrecioRenglon Database::calcular_subtotal_linea(const PromocionesVigentes& vigentes,
                                                std::optional<std::int64_t> producto_id,
                                                const std::optional<QString>& categoria, double cantidad,
                                                double precio_unitario, double descuento_cliente_porcentaje) {
  double lista = cantidad * precio_unitario;
  PrecioRenglon mejor{lista, std::nullopt};

  if (producto_id) {
    double precio = precio_unitario;
    // La etiqueta se arma al final, solo para la que gana.
    const PromocionVigente* ganadora = nullptr;
    bool ganadora_es_del_producto = false;
    // The lambda captures precio by reference, so a special price assigned below is the one used
    // when the scope promotions are tried.
    auto probar = [&](const PromocionVigente& promo, bool es_del_producto) {
      // Estrictamente menor: en un empate se queda la anterior.
      const std::optional<double> s = subtotal_de_promocion(promo, cantidad, precio);
      if (!s || !(*s < mejor.subtotal)) return;
      mejor.subtotal = *s;
      ganadora = &promo;
      ganadora_es_del_producto = es_del_producto;
    };
    auto it = vigentes.de_producto.find(*producto_id);
    const PromocionVigente* de_producto = it == vigentes.de_producto.end() ? nullptr : &it->second;
    if (de_producto && de_producto->tipo == Tipo::PrecioEspecial) {
      const std::optional<double> especial = de_producto->precio_especial;
      // Una fila dañada sin precio no cambia nada.
      if (especial && std::isfinite(*especial) && *especial > 0) {
        // The special price becomes the new base without being compared with the normal one, and
        // later discounts start from it. With 2 pieces at 100 and a special price of 80, lista
        // becomes 160; a 10% day discount lowers it to 144, which beats a 5% client discount
        // (152).
        precio = *especial;
        lista = cantidad * precio;
        mejor = {lista, QStringLiteral("Precio especial")};
      }
    } else if (de_producto) {
      probar(*de_producto, true);
    }
    // The product's own promotion has already been tried, and these follow in id order, so a tie
    // favors the product and then the lower id.
    for (const PromocionVigente& f : vigentes.de_alcance)
      if (aplica_alcance(f, producto_id, categoria)) probar(f, false);
    // Without a winner the previous label remains: "Precio especial" or none. The pointer refers
    // to elements of vigentes, which must not change during the call.
    if (ganadora) mejor.etiqueta = ganadora_es_del_producto ? ganadora->etiqueta_producto : ganadora->etiqueta_dia;
  }

  if (descuento_cliente_porcentaje != 0 && std::isfinite(descuento_cliente_porcentaje)) {
    // Calculated on lista, which already includes a special price but no other promotion. In a tie
    // the promotion stays. For a line without a product this is the only possible discount.
    const double con_descuento = lista * (1 - descuento_cliente_porcentaje / 100);
    if (con_descuento < mejor.subtotal)
      mejor = {con_descuento, QStringLiteral("Descuento cliente (%1%)").arg(texto_real(descuento_cliente_porcentaje))};
  }
  return mejor;
}

}  // namespace bruvela
