/*
 * Turns a button's visible text into a one-line tooltip. The text is normalised, compared whole
 * against the keys of a table built once, and the help found is set on the widget as escaped plain
 * text. The keys must therefore be written just as normalizar_texto_boton leaves a text, or they
 * match nothing. A null widget or a text without help is passed over in silence.
 */
#include "qt_ui/kit/ayudas_qt.h"

#include <QAbstractButton>
#include <QRegularExpression>
#include <QTextDocument>

namespace bruvela {

const std::vector<std::pair<QString, QString>>& AYUDAS_BOTONES() {
  // A new key needs lower case, single spaces, its accents, and no signs other than "-" and "/".
  // The search compares whole keys, so "exportar" does not catch "importar / exportar".
  static const std::vector<std::pair<QString, QString>> t{
      {"servicio",
       QStringLiteral("Cobrar algo que no está en el inventario: mano de obra, un arreglo, un extra. No descuenta "
                      "existencias.")},
      {"en espera", QStringLiteral("Recupera una venta que se guardó a medias para atender a otro cliente.")},
      {"venta en espera",
       QStringLiteral("Guarda lo que hay en el carrito y lo deja apartado, para atender a alguien más sin perderlo.")},
      {QStringLiteral("devolución"),
       QStringLiteral("Devolver algo ya cobrado: regresa el dinero y el producto vuelve al inventario.")},
      {"vaciar", QStringLiteral("Quita TODO lo del carrito de una vez. Lo ya cobrado no se toca.")},
      {"cobrar en terminal",
       QStringLiteral("Manda el cobro a la terminal bancaria y espera a que el cliente pase su tarjeta.")},
      {"abrir turno",
       QStringLiteral("Empieza el día diciendo con cuánto dinero arranca la caja. Es el número contra el que cuadra el "
                      "corte.")},
      {"cerrar turno",
       QStringLiteral("Cierra el día y saca el corte: cuánto debería haber en el cajón contra lo que hay de verdad.")},
      {"para llevar", QStringLiteral("Marca la orden para llevar.")},
      {"por cobrar", QStringLiteral("Órdenes que ya se sirvieron y esperan su cobro.")},
      {"mandadas a cobrar", QStringLiteral("Órdenes que el mesero ya mandó a la caja.")},
      {"agregar cantidad", QStringLiteral("Suma piezas al renglón elegido.")},
      {"editar producto completo", QStringLiteral("Abre la ficha entera del producto.")},
      {QStringLiteral("eliminar presentación"), QStringLiteral("Quita la presentación elegida del producto.")},
      {QStringLiteral("importar / exportar menú"), QStringLiteral("Pasa el menú desde o hacia un archivo.")},
      {"importar / exportar", QStringLiteral("Pasa el catálogo desde o hacia un archivo.")},
      {"exportar", QStringLiteral("Guarda la lista en un archivo.")},
      {"juntar mesas", QStringLiteral("Une las cuentas de dos mesas en una.")},
      {"apartar", QStringLiteral("Deja la orden guardada para cobrarla después.")},
      {"confirmar orden", QStringLiteral("Manda la orden a preparar.")},
      {"cancelar la orden", QStringLiteral("Anula la orden completa.")},
  };
  return t;
}

QString normalizar_texto_boton(const QString& texto) {
  static const QRegularExpression contador(QStringLiteral("\\(\\s*\\d+\\s*\\)"));
  static const QRegularExpression espacios(QStringLiteral("\\s+"));
  QString t = texto;
  // The counter goes before the signs are filtered: without its parentheses, "Por cobrar (2)"
  // would end as "por cobrar 2" and miss its key.
  t.replace(contador, QStringLiteral(" "));
  QString limpio;
  limpio.reserve(t.size());
  for (QChar c : t) {
    // An emoji stored as two surrogate halves drops out here, as neither half is a letter or a
    // number.
    if (c.isLetter() || c.isNumber() || c.isSpace() || c == QLatin1Char('-') || c == QLatin1Char('/')) limpio += c;
  }
  // Dropped signs leave gaps: "💳 Por cobrar (2)" is " Por cobrar  " at this point, and collapsing
  // plus trimming gives "por cobrar".
  limpio.replace(espacios, QStringLiteral(" "));
  return limpio.trimmed().toLower();
}

std::optional<QString> ayuda_de(const QString& texto) {
  const QString clave = normalizar_texto_boton(texto);
  if (clave.isEmpty()) return std::nullopt;
  for (const auto& [k, ayuda] : AYUDAS_BOTONES())
    if (k == clave) return ayuda;
  return std::nullopt;
}

void poner_ayuda(QAbstractButton* boton) {
  if (!boton) return;
  if (auto a = ayuda_de(boton->text())) poner_tooltip(boton, *a);
}

QString tooltip_llano(const QString& texto) {
  // Converting an empty text would give an empty paragraph; left empty, it clears the tooltip.
  if (texto.isEmpty()) return QString();
  // Escapes "<" and "&", so Qt does not take a name such as "<b>" for markup; long lines can still
  // wrap.
  return Qt::convertFromPlainText(texto, Qt::WhiteSpaceNormal);
}

void poner_tooltip(QWidget* widget, const QString& texto) {
  if (widget) widget->setToolTip(tooltip_llano(texto));
}

}  // namespace bruvela
