// Textos de ida y vuelta por la conexión: el enlace corto en ASCII, el largo y el que no es ASCII,
// y las filas que comparten el texto repetido de la fila anterior. También la fecha escrita a mano.

#include <gtest/gtest.h>

#include "nucleo/conexion.h"
#include "nucleo/reloj.h"
#include "soporte/base_temporal.h"

namespace bruvela {
namespace {

TEST(ConexionTextos, CadaTextoVuelveIgual) {
  pruebas::BaseTemporal base;
  Conexion& c = base->conn();
  c.ejecutar_guion("CREATE TEMP TABLE t (n INTEGER, a TEXT, b TEXT)");
  const QString largo = QString(5000, QLatin1Char('x')) + QStringLiteral("ñ");
  const QString corto_casi = QString(128, QLatin1Char('a'));
  // Repetidos seguidos, alternados, vacíos, nulos, con acentos y de los dos largos del enlace.
  const std::vector<std::pair<std::optional<QString>, std::optional<QString>>> filas = {
      {QStringLiteral("Efectivo"), QStringLiteral("caja")},
      {QStringLiteral("Efectivo"), QStringLiteral("caja")},
      {QStringLiteral("Apartado"), QString()},
      {QStringLiteral("Efectivo"), QStringLiteral("")},
      {QStringLiteral("Apartado"), std::nullopt},
      {QStringLiteral("Jabón"), QStringLiteral("Jabon")},
      {QStringLiteral("Jabon"), QStringLiteral("Jabón")},
      {corto_casi, corto_casi + QLatin1Char('b')},
      {largo, largo},
      {std::nullopt, QStringLiteral("caja")},
      {QStringLiteral("Efectivo"), QStringLiteral("caja")},
  };
  for (std::size_t i = 0; i < filas.size(); ++i)
    c.ejecutar("INSERT INTO t (n, a, b) VALUES (?, ?, ?)",
               {static_cast<long long>(i), Valor(filas[i].first), Valor(filas[i].second)});
  const std::vector<Fila> leidas = c.consultar("SELECT n, a, b FROM t ORDER BY n");
  ASSERT_EQ(leidas.size(), filas.size());
  for (std::size_t i = 0; i < filas.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(leidas[i].texto_opt("a"), filas[i].first);
    EXPECT_EQ(leidas[i].texto_opt("b"), filas[i].second);
  }
  // Un texto guardado sigue siendo texto aunque sea vacío; el nulo sigue siendo nulo.
  EXPECT_TRUE(leidas[3].valor("b").es_texto());
  EXPECT_TRUE(leidas[4].es_nulo("b"));
}

TEST(ConexionTextos, FechaYMomentoComoLosEscribeQt) {
  for (const char* m : {"2026-08-25 18:00:00", "2026-01-01 00:00:00", "2026-12-31 23:59:59", "1000-02-03 04:05:06",
                        "9999-12-31 23:59:59", "0999-12-31 23:59:59", "2024-02-29 12:34:56"}) {
    SCOPED_TRACE(m);
    const QDateTime t = QDateTime::fromString(QString::fromLatin1(m), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    ASSERT_TRUE(t.isValid());
    EXPECT_EQ(texto_momento(t), t.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
    EXPECT_EQ(texto_fecha(t.date()), t.date().toString(QStringLiteral("yyyy-MM-dd")));
  }
  EXPECT_EQ(texto_momento(QDateTime()), QDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
  EXPECT_EQ(texto_fecha(QDate()), QDate().toString(QStringLiteral("yyyy-MM-dd")));
  EXPECT_EQ(texto_fecha(QDate(12026, 1, 2)), QDate(12026, 1, 2).toString(QStringLiteral("yyyy-MM-dd")));
}

}  // namespace
}  // namespace bruvela
