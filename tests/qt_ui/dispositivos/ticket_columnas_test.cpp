// Cada combinación que ofrece el diálogo de ajustes del ticket (familia, papel, tamaño, escala y
// negritas) con renglones de verdad: ningún par de textos de un mismo renglón se toca, nada se
// sale del papel y ningún valor se pierde. Las medidas salen del acomodo, no de los pixeles.

#include <gtest/gtest.h>

#include <QDir>
#include <algorithm>
#include <limits>
#include <map>

#include "dispositivos/fuentes_ticket.h"
#include "dispositivos/ticket.h"
#include "nucleo/database.h"
#include "qt_ui/dispositivos/ticket_config_qt.h"
#include "soporte/qt/arranque_qt.h"

using namespace bruvela;

namespace {

constexpr int HUECO_MINIMO = 2;

Fila fila(std::initializer_list<std::pair<const char*, Valor>> campos) {
  Fila f;
  for (const auto& [c, v] : campos) f.poner(QString::fromUtf8(c), v);
  return f;
}

// Una orden de lavado con anticipo: kilos con decimal, una pieza, redondeo y saldo pendiente.
Fila orden_con_anticipo() {
  return fila({{"id", 1234},
               {"fecha", "2026-08-30 12:34:56"},
               {"cliente", "María Guadalupe Hernández"},
               {"empleado_nombre_completo", "Ana María López"},
               {"descuento_porcentaje", 0},
               {"descuento_monto", -0.5},
               {"total", 363.0},
               {"metodo_pago", "Efectivo"},
               {"recibido", 100.0},
               {"cambio", 0.0},
               {"saldo_pendiente", 263.0},
               {"fecha_entrega", "2026-09-01 18:00"},
               {"instrucciones", "Sin suavizante"},
               {"estado_pedido", "Recibido"}});
}

std::vector<Fila> renglones_de_verdad() {
  return {fila({{"nombre_producto", "Planchado de camisa"},
                {"variante_desc", Valor()},
                {"cantidad", 12.5},
                {"precio_unitario", 25.0},
                {"subtotal", 312.5}}),
          fila({{"nombre_producto", "Edredón"},
                {"variante_desc", "Matrimonial"},
                {"cantidad", 1},
                {"precio_unitario", 50.0},
                {"subtotal", 50.0}})};
}

struct Medida {
  int hueco = std::numeric_limits<int>::max();  // el menor hueco entre dos textos de un renglón
  QString entre;                                // qué textos lo dejan
  bool fuera = false;                           // algún texto se sale del papel
};

Medida medir(const DisenoTicket& d) {
  Medida m;
  std::map<int, std::vector<const TrazoTicket*>> por_renglon;
  for (const TrazoTicket& t : d.trazos) {
    if (t.tipo != TrazoTicket::Tipo::Texto || t.texto.trimmed().isEmpty()) continue;
    por_renglon[t.caja.top()].push_back(&t);
    if (t.caja.left() < 0 || t.caja.left() + t.caja.width() > d.ancho) m.fuera = true;
  }
  for (auto& [y, textos] : por_renglon) {
    std::sort(textos.begin(), textos.end(),
              [](const TrazoTicket* a, const TrazoTicket* b) { return a->caja.left() < b->caja.left(); });
    for (std::size_t i = 1; i < textos.size(); ++i) {
      const QRect& a = textos[i - 1]->caja;
      const QRect& b = textos[i]->caja;
      int hueco = b.left() - (a.left() + a.width());
      if (hueco < m.hueco) {
        m.hueco = hueco;
        m.entre = textos[i - 1]->texto + QStringLiteral(" ↔ ") + textos[i]->texto;
      }
    }
  }
  return m;
}

Json config_de(const QString& familia, int papel, int tamano, int escala, bool negrita) {
  Json c = TICKET_CONFIG_DEFAULT();
  c["fuente_familia"] = familia.toStdString();
  c["ancho_papel_px"] = papel;
  c["fuente_tamano"] = tamano;
  c["escala_contenido"] = escala;
  c["negrita"] = negrita;
  c["mostrar_logo"] = false;
  return c;
}

TEST(TicketColumnas, NingunaCombinacionDelDialogoEncimaTextos) {
  const Fila venta = orden_con_anticipo();
  const std::vector<Fila> detalle = renglones_de_verdad();
  const QString negocio = QStringLiteral("Lavandería Bruvela");
  int combinaciones = 0, tocan = 0;
  Medida peor;
  QString peor_caso;
  for (const FamiliaTicket& f : FUENTES_TICKET_DISPONIBLES())
    for (const auto& [etiqueta, papel] : ANCHOS_PAPEL_TICKET())
      for (int tamano : TAMANOS_LETRA())
        for (int escala : ESCALAS_CONTENIDO_TICKET())
          for (bool negrita : {false, true}) {
            ++combinaciones;
            const QString caso = QStringLiteral("%1, %2 px, %3 al %4%%5")
                                     .arg(f.familia)
                                     .arg(papel)
                                     .arg(tamano)
                                     .arg(escala)
                                     .arg(negrita ? QStringLiteral(", negritas") : QString());
            SCOPED_TRACE(caso.toStdString());
            DisenoTicket d =
                disenar_ticket(negocio, venta, detalle, config_de(f.familia, papel, tamano, escala, negrita));
            Medida m = medir(d);
            EXPECT_FALSE(m.fuera);
            if (m.hueco < HUECO_MINIMO) ++tocan;
            if (m.hueco < peor.hueco) {
              peor = m;
              peor_caso = caso;
            }
            // Ningún valor se pierde al acomodar: cada cantidad y cada importe está en el ticket.
            const QString todo = d.renglones().join(QLatin1Char('\n'));
            for (const char* valor : {"12.5", "25.00", "312.50", "50.00", "363.00", "263.00"})
              EXPECT_TRUE(todo.contains(QLatin1String(valor))) << valor;
          }
  EXPECT_EQ(combinaciones, 8 * 3 * 6 * 6 * 2);
  EXPECT_EQ(tocan, 0) << "peor hueco " << peor.hueco << " px en " << peor_caso.toStdString() << ": "
                      << peor.entre.toStdString();
  std::cout << "[ medida  ] peor hueco " << peor.hueco << " px en " << peor_caso.toStdString() << " ("
            << peor.entre.toStdString() << "); " << tocan << " de " << combinaciones << " se tocan\n";
}

// El nombre que no cabe va antes de la cantidad, completo: partido en renglones propios.
TEST(TicketColumnas, ElNombreQueNoCabeVaCompletoAntesDeLaCantidad) {
  for (const auto& [etiqueta, papel] : ANCHOS_PAPEL_TICKET())
    for (int escala : {75, 150}) {
      SCOPED_TRACE(testing::Message() << papel << " px al " << escala << "%");
      DisenoTicket d = disenar_ticket(QStringLiteral("N"), orden_con_anticipo(), renglones_de_verdad(),
                                      config_de(QStringLiteral("Verdana"), papel, 30, escala, true));
      const TrazoTicket* cantidad = nullptr;
      QStringList partes;
      for (const TrazoTicket& t : d.trazos) {
        if (t.tipo != TrazoTicket::Tipo::Texto) continue;
        if (!cantidad && (t.texto == QLatin1String("12.5") || t.texto.startsWith(QLatin1String("12.5 "))))
          cantidad = &t;
        if (!cantidad && QStringLiteral("Planchado de camisa").contains(t.texto.trimmed()) &&
            !t.texto.trimmed().isEmpty())
          partes << t.texto.trimmed();
      }
      ASSERT_NE(cantidad, nullptr);
      EXPECT_EQ(partes.join(QLatin1Char(' ')), QStringLiteral("Planchado de camisa"));
    }
}

// Los peores casos (58 mm, la letra y la escala más grandes, negritas) para que una persona los mire.
TEST(TicketColumnas, CapturasDeLosPeoresCasos) {
  const QString carpeta = pruebas::carpeta_de_capturas();
  for (const FamiliaTicket& f : FUENTES_TICKET_DISPONIBLES()) {
    QImage img = generar_ticket_imagen(
        QStringLiteral("Lavandería Bruvela"), orden_con_anticipo(), renglones_de_verdad(),
        config_de(f.familia, 384, TAMANOS_LETRA().back(), ESCALAS_CONTENIDO_TICKET().back(), true));
    ASSERT_FALSE(img.isNull());
    QString nombre = QStringLiteral("ticket_58mm_%1.png").arg(f.familia).replace(QLatin1Char(' '), QLatin1Char('_'));
    EXPECT_TRUE(img.save(QDir(carpeta).filePath(nombre)));
  }
  // Y el de fábrica, para ver que lo de siempre se ve como siempre.
  QImage fabrica = generar_ticket_imagen(QStringLiteral("Lavandería Bruvela"), orden_con_anticipo(),
                                         renglones_de_verdad(), TICKET_CONFIG_DEFAULT());
  EXPECT_TRUE(fabrica.save(QDir(carpeta).filePath(QStringLiteral("ticket_de_fabrica.png"))));
}

}  // namespace
