// La bitácora de cobros con terminal: los huérfanos (aprobados sin venta) en rojo y contados en el aviso.

#include <gtest/gtest.h>

#include <QBrush>
#include <QColor>
#include <QLabel>

#include "nucleo/database.h"
#include "nucleo/registros.h"
#include "qt_ui/caja/checkout_datos.h"
#include "qt_ui/cobros/cobros_terminal_qt.h"
#include "soporte/base_temporal.h"
#include "soporte/qt/modelos_qt.h"

using namespace bruvela;

namespace {

// Four charges go straight into a temporary base through cobro, and the dialog opened on that base
// must show them, colour them and count the orphans. Only one charge is tied to a real sale, which
// is registered first so that its id exists. The test then ties the remaining orphans to that sale
// and calls refrescar(), which has to read the base again and hide the notice.
std::int64_t cobro(Database& db, const char* estado, double monto, std::optional<std::int64_t> venta = std::nullopt) {
  CobroTerminal c;
  c.estado = QString::fromUtf8(estado);
  c.proveedor = QStringLiteral("mercadopago");
  c.monto = monto;
  c.venta_id = venta;
  return db.registrar_cobro_terminal(c);
}

// Looks at column 0 only. A cell without a colour of its own gives an empty brush, whose colour is
// black, so it still compares as different from the red.
QString color_texto(const ModeloTabla& m, int fila) {
  return m.data(m.index(fila, 0), Qt::ForegroundRole).value<QBrush>().color().name();
}

TEST(BitacoraCobros, ElAvisoCuentaLosHuerfanosYLosPintaDeRojo) {
  pruebas::BaseTemporal base;
  const auto c = pruebas::sembrar_catalogo(base.db());
  const std::int64_t venta = base->registrar_venta({pruebas::renglon_de(base.db(), c.jabon, 1)}, METODO_TARJETA,
                                                   QStringLiteral("Cliente Mostrador"), 50, QStringLiteral("ana"));
  // The insertion order fixes the rows checked below: 99 ends in row 0, the linked 50 in row 1,
  // the rejected 80 in row 2 and 1234.5 in row 3.
  cobro(base.db(), "aprobado", 1234.5);
  cobro(base.db(), "rechazado", 80);
  const std::int64_t ligado = cobro(base.db(), "aprobado", 50, venta);
  cobro(base.db(), "aprobado", 99);

  DialogoCobrosTerminal d(nullptr, base.db());
  EXPECT_EQ(d.windowTitle(), QStringLiteral("Cobros con terminal"));
  const auto probador = pruebas::probar_modelo(d.modelo);
  ASSERT_EQ(d.modelo->rowCount(), 4);
  EXPECT_FALSE(d.aviso->isHidden());
  EXPECT_EQ(d.aviso->text(), QStringLiteral("⚠ 2 cobro(s) aprobado(s) sin venta asociada — el cliente ya pagó pero la "
                                            "venta no se guardó. Revísalos contra tu cuenta de Mercado Pago/Stripe."));
  // El más nuevo primero.
  const auto texto = [&](int fila, int col) { return d.modelo->data(d.modelo->index(fila, col)).toString(); };
  EXPECT_EQ(texto(0, 3), QStringLiteral("$99.00"));
  // The sale number is padded with zeros to six digits, so sale 1 reads "#000001".
  EXPECT_EQ(texto(1, 4), QStringLiteral("#%1").arg(venta, 6, 10, QLatin1Char('0')));
  EXPECT_EQ(texto(1, 5), QStringLiteral("-"));
  EXPECT_EQ(texto(3, 3), QStringLiteral("$1,234.50"));
  EXPECT_EQ(texto(3, 4), QStringLiteral("— sin venta —"));
  EXPECT_EQ(color_texto(*d.modelo, 0), QStringLiteral("#c62828"));
  EXPECT_EQ(color_texto(*d.modelo, 3), QStringLiteral("#c62828"));
  // Red needs both conditions: row 1 is approved but has its sale, and row 2 has no sale but was
  // rejected.
  EXPECT_NE(color_texto(*d.modelo, 1), QStringLiteral("#c62828"));
  EXPECT_NE(color_texto(*d.modelo, 2), QStringLiteral("#c62828"));
  EXPECT_FALSE(es_huerfano(*base->obtener_cobro_terminal(ligado)));

  // Ligados los dos, el aviso se va al actualizar.
  for (const Fila& f : base->listar_cobros_terminal())
    if (es_huerfano(f)) base->actualizar_cobro_terminal(f.entero("id"), QStringLiteral("aprobado"), venta);
  d.refrescar();
  EXPECT_TRUE(d.aviso->isHidden());
}

}  // namespace
