/*
 * Checks helpers for dates, delivery times and form texts that work without a database. The
 * functions that measure the time left receive the current moment as an argument, so the expected
 * texts and colours do not depend on the machine's clock. Input that is empty or cannot be read as
 * a date is part of the contract: the helpers return empty values or the same text instead of
 * throwing.
 */
#include <gtest/gtest.h>

#include "nucleo/metodos_pago.h"
#include "nucleo/reloj.h"
#include "nucleo/utilidades.h"

using namespace bruvela;

TEST(HorasDeEntrega, DeSieteAVeintiunoYMedia) {
  const QStringList& h = HORAS_ENTREGA();
  // From 07:00 to 21:30 there are 14.5 hours, that is 29 half-hour steps, plus the starting one:
  // 30.
  ASSERT_EQ(h.size(), 30);
  EXPECT_EQ(h.first(), "07:00");
  EXPECT_EQ(h[1], "07:30");
  EXPECT_EQ(h.last(), "21:30");
  EXPECT_TRUE(h.contains(HORA_ENTREGA_POR_OMISION));
}

TEST(FechaYHora, UnirYSeparar) {
  EXPECT_EQ(unir_fecha_hora("2026-08-25", "18:00"), "2026-08-25 18:00");
  // A blank time leaves the date alone, but a time without a date is dropped and gives an empty
  // text.
  EXPECT_EQ(unir_fecha_hora(" 2026-08-25 ", " "), "2026-08-25");
  EXPECT_EQ(unir_fecha_hora("", "18:00"), "");
  // Separating tolerates spaces around the text and more than one between date and time.
  EXPECT_EQ(separar_fecha_hora(" 2026-08-25  18:00 "), std::make_pair(QString("2026-08-25"), QString("18:00")));
  EXPECT_EQ(separar_fecha_hora("2026-08-25"), std::make_pair(QString("2026-08-25"), QString()));
}

TEST(TiempoRestante, TextoYColor) {
  struct Caso {
    const char* entrega;
    const char* ahora;
    const char* texto;
    const char* color;
  };
  // Text and colour are decided separately from the same gap. Overdue orders are red, but so are
  // those with 20 minutes left, while exactly one hour is still orange. From 24 hours on the text
  // counts days, so 24 hours reads "1 d". A missing or unreadable delivery gives an empty text in
  // grey, as in the last three rows.
  const Caso casos[] = {
      {"2026-08-25", "2026-08-25 20:59:00", "faltan 3 h", "#ef6c00"},  // sin hora: 23:59
      {"2026-08-25 18:00", "2026-08-25 18:30:00", "⚠ vencida hace 0 h", "#c62828"},
      {"2026-08-25 18:00", "2026-08-27 20:00:00", "⚠ vencida hace 2 d", "#c62828"},
      {"2026-08-25 18:00", "2026-08-25 17:40:00", "faltan 20 min", "#c62828"},
      {"2026-08-28 06:00", "2026-08-25 18:00:00", "faltan 2 d", "#2e7d32"},  // 60 h: 2.5 d al par
      {"2026-08-25 18:00", "2026-08-25 13:00:00", "faltan 5 h", "#2e7d32"},
      {"2026-08-25 18:00", "2026-08-25 15:00:00", "faltan 3 h", "#ef6c00"},
      {"2026-08-25 18:00", "2026-08-25 17:00:00", "faltan 1 h", "#ef6c00"},
      // La orilla de las 4 horas: justo a 4 ya no es naranja; un segundo antes, sí.
      {"2026-08-25 22:00", "2026-08-25 18:00:00", "faltan 4 h", "#2e7d32"},
      {"2026-08-25 22:00", "2026-08-25 18:00:01", "faltan 4 h", "#ef6c00"},
      {"2026-08-25 21:59", "2026-08-25 18:00:00", "faltan 4 h", "#ef6c00"},
      {"2026-08-25 18:00", "2026-08-24 18:00:00", "faltan 1 d", "#2e7d32"},
      {"", "2026-08-25 18:00:00", "", "#555555"},
      {"mañana", "2026-08-25 18:00:00", "", "#555555"},
      {"2026-08-25 25:99", "2026-08-25 18:00:00", "", "#555555"},
  };
  for (const auto& c : casos) {
    TextoFaltan t = texto_faltan(QString::fromUtf8(c.entrega), leer_momento(c.ahora));
    EXPECT_EQ(t.texto, QString::fromUtf8(c.texto)) << c.entrega << " @ " << c.ahora;
    EXPECT_EQ(t.color, QString::fromUtf8(c.color)) << c.entrega << " @ " << c.ahora;
  }
  // From 18:00 to 06:00 the next day is twelve hours late; the negative sign is what tells a late
  // order from a pending one.
  auto h = horas_para_entrega("2026-08-25 18:00", leer_momento("2026-08-26 06:00:00"));
  ASSERT_TRUE(h);
  EXPECT_DOUBLE_EQ(*h, -12.0);  // nunca se recorta a cero
}

TEST(FechaEnPalabras, DiaYMesEnMinusculas) {
  EXPECT_EQ(fecha_en_palabras("2026-08-25 18:00"), std::make_pair(QString("martes 25 de agosto"), QString("18:00")));
  // The day loses its leading zero, and a date without a time gives an empty second part.
  EXPECT_EQ(fecha_en_palabras("2026-03-01"), std::make_pair(QString("domingo 1 de marzo"), QString()));
  EXPECT_EQ(fecha_en_palabras("2026-09-02"), std::make_pair(QString("miércoles 2 de septiembre"), QString()));
  EXPECT_EQ(fecha_en_palabras(""), std::make_pair(QString(), QString()));
  // Text that is not a date comes back unchanged, so whatever was written can still be shown.
  EXPECT_EQ(fecha_en_palabras("el lunes"), std::make_pair(QString("el lunes"), QString()));
}

TEST(MetodoDePago, EtiquetaYValorGuardado) {
  // The stored value and the label shown differ for this method, and metodo_pago_guardado must
  // undo the change exactly. Other methods pass through both ways, and an absent method stays
  // absent.
  EXPECT_EQ(etiqueta_metodo_pago(QString("Apartado")), "Orden de lavado");
  EXPECT_EQ(etiqueta_metodo_pago(QString("Efectivo")), "Efectivo");
  EXPECT_FALSE(etiqueta_metodo_pago(std::optional<QString>()).has_value());
  EXPECT_EQ(metodo_pago_guardado("Orden de lavado"), "Apartado");
  EXPECT_EQ(metodo_pago_guardado("Tarjeta"), "Tarjeta");
}

TEST(TextosDeFormularios, DescuentoAtajosNombresYAcentos) {
  EXPECT_EQ(formato_descuento(10), "10%");
  // The decimal appears when there is one: 7.5 keeps it and 10 does not become 10.0.
  EXPECT_EQ(formato_descuento(7.5), "7.5%");
  EXPECT_EQ(formato_descuento(0), "0%");
  EXPECT_EQ(formato_descuento(std::nullopt), "0%");
  // The prefix is added to a bare name; a target that already has "tab:" or "accion:" is left
  // alone.
  EXPECT_EQ(normalizar_destino_atajo("ventas"), "tab:ventas");
  EXPECT_EQ(normalizar_destino_atajo("tab:ventas"), "tab:ventas");
  EXPECT_EQ(normalizar_destino_atajo("accion:corte"), "accion:corte");
  // The double space does not count as an extra word, and two words are not enough.
  EXPECT_TRUE(nombre_tiene_al_menos_3_palabras("Ana  López Pérez"));
  EXPECT_FALSE(nombre_tiene_al_menos_3_palabras("Ana López"));
  EXPECT_EQ(sin_acentos("Tintorería Ñandú"), "Tintoreria Nandu");
  EXPECT_EQ(sin_acentos(QString()), "");
  EXPECT_TRUE(es_caracter_de_nombre(QChar(u'é')));
  EXPECT_FALSE(es_caracter_de_nombre(QChar(u'7')));
}
