/*
 * Draws an emoji centred on a transparent square pixmap and keeps the resulting QIcon in a
 * function-level hash, so a repeated request returns the stored one. A std::runtime_error while
 * drawing or setting the icon is logged and goes no further.
 */
#include "qt_ui/kit/iconos_qt.h"

#include <QFont>
#include <QHash>
#include <QPainter>
#include <QPixmap>
#include <QWidget>

#include "nucleo/errores.h"
#include "plataforma/fuentes.h"

namespace bruvela {

namespace {
constexpr int LIENZO = 128;
constexpr int PIXELES_EMOJI = 99;  // 0.78 del lienzo
}  // namespace

QIcon icono_para_emoji(const QString& emoji) {
  static QHash<QString, QIcon> cache;
  auto it = cache.constFind(emoji);
  if (it != cache.constEnd()) return *it;
  QIcon icono;
  try {
    QPixmap lienzo(LIENZO, LIENZO);
    lienzo.fill(Qt::transparent);
    QPainter p(&lienzo);
    p.setRenderHint(QPainter::TextAntialiasing);
    QFont f(plataforma::familia_emoji());
    f.setPixelSize(PIXELES_EMOJI);
    p.setFont(f);
    p.drawText(QRect(0, 0, LIENZO, LIENZO), Qt::AlignCenter, emoji);
    // Painting has to end before the pixmap is handed to QIcon, which should not share a pixmap
    // that still has an active painter.
    p.end();
    icono = QIcon(lienzo);
  } catch (const std::runtime_error& e) {
    anotar_falla(QStringLiteral("iconos"), e, QStringLiteral("Icono vacío"));
    icono = QIcon();
  }
  // The empty icon of a failed attempt is stored too, so that emoji is not drawn again during this
  // run.
  cache.insert(emoji, icono);
  return icono;
}

void poner_icono_ventana(QWidget* ventana, const QString& emoji) {
  if (!ventana) return;
  try {
    ventana->setWindowIcon(icono_para_emoji(emoji));
  } catch (const std::runtime_error& e) {
    anotar_falla(QStringLiteral("iconos"), e, QStringLiteral("Ventana sin icono"));
  }
}

}  // namespace bruvela
