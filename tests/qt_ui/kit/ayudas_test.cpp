/*
 * Checks how a button's caption leads to its help: the caption is normalised into a key, the key
 * is looked up, and the text found becomes the tooltip. Decorated captions are compared with the
 * help of their plain key, not with literal help texts, so rewording a help does not break the
 * tests.
 */
#include <gtest/gtest.h>

#include "soporte/qt/impresion_qt.h"

#include <QLabel>
#include <QPushButton>
#include <QTextDocument>

#include "qt_ui/kit/ayudas_qt.h"

using namespace bruvela;

namespace {

TEST(AyudaDeBotones, BuscaPorElTextoNormalizado) {
  const auto en_espera = ayuda_de(QStringLiteral("En espera"));
  ASSERT_TRUE(en_espera);
  struct Caso {
    QString texto;
    std::optional<QString> ayuda;
  };
  const Caso casos[] = {
      {QStringLiteral("📋 En espera (3)"), en_espera},
      {QStringLiteral("  EN   espera ( 12 ) "), en_espera},
      {QStringLiteral("⏸ Venta en espera"), ayuda_de(QStringLiteral("venta en espera"))},
      {QStringLiteral("↩ Devolución"), ayuda_de(QStringLiteral("devolución"))},
      {QStringLiteral("Guardar"), std::nullopt},
      {QStringLiteral("＋"), std::nullopt},
      {QStringLiteral("🗑"), std::nullopt},
      {QString(), std::nullopt},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.texto.toStdString());
    EXPECT_EQ(ayuda_de(c.texto), c.ayuda);
  }
  // This caption contains "En espera" but must keep a help of its own, which a lookup by substring
  // would mix up.
  EXPECT_NE(ayuda_de(QStringLiteral("Venta en espera")), en_espera);
  // Sin el acento es otra clave: los acentos se quedan.
  EXPECT_FALSE(ayuda_de(QStringLiteral("Devolucion")));
  EXPECT_EQ(normalizar_texto_boton(QStringLiteral("💳 Por cobrar (2)")), QStringLiteral("por cobrar"));
  EXPECT_EQ(normalizar_texto_boton(QStringLiteral("Importar / Exportar menú…")),
            QStringLiteral("importar / exportar menú"));
  // A count such as (2) is dropped whole, while (a) loses its parentheses and keeps the letter.
  EXPECT_EQ(normalizar_texto_boton(QStringLiteral("Paso (a)")), QStringLiteral("paso a"));
}

TEST(AyudaDeBotones, TooltipComoTextoLlano) {
  QPushButton b(QStringLiteral("🧺 Vaciar"));
  poner_ayuda(&b);
  EXPECT_FALSE(b.toolTip().isEmpty());
  QPushButton sin(QStringLiteral("Cerrar"));
  poner_ayuda(&sin);
  EXPECT_TRUE(sin.toolTip().isEmpty());

  // Un nombre con marcas se lee tal cual: se escapa, no se interpreta.
  QLabel l;
  poner_tooltip(&l, QStringLiteral("<b>Ana</b> & <img src=x>"));
  QTextDocument doc;
  // Reading the tooltip back as rich text proves the escaping: tags left unescaped would vanish
  // from the plain text.
  doc.setHtml(l.toolTip());
  EXPECT_EQ(doc.toPlainText(), QStringLiteral("<b>Ana</b> & <img src=x>"));
}

}  // namespace
