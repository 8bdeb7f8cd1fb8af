// Una página no lee nada al construirse: la ventana las hace todas al entrar y cada una lee la primera
// vez que se muestra (y en cada refresco desde entonces). Lo que no se ha visto no se refresca.

#include <gtest/gtest.h>

#include <memory>

#include "movil/servidor_movil.h"
#include "qt_ui/kit/pagina_qt.h"
#include "qt_ui/reportes/historial_qt.h"
#include "soporte/sentencias.h"
#include "ventana_comun.h"

namespace bruvela {
namespace {

using pruebas::AnotarSentencias;

class PaginasPerezosas : public pruebas::ConVentana {
 protected:
  void SetUp() override {
    ConVentana::SetUp();
    for (int i = 0; i < 3; ++i)
      base->conn().ejecutar(
          "INSERT INTO ventas (fecha, total, costo_total, metodo_pago, cliente) VALUES (?, 40, 22.5, 'Efectivo', ?)",
          {QStringLiteral("2026-08-2%1 10:00:00").arg(i + 1), QStringLiteral("Cliente %1").arg(i)});
    base->conn().ejecutar("INSERT INTO clientes (nombre, telefono) VALUES ('Ana', '5512345678')");
  }
};

TEST_F(PaginasPerezosas, LasPaginasNoLeenAlConstruirseSinoAlRefrescar) {
  auto servidor = std::make_shared<movil::ServidorMovil>(base.db());
  ContextoPagina ctx{base.db(), [] { return QStringLiteral("ana"); }, false, true, {}};
  ctx.al_cambiar_catalogo = [] {};
  ctx.actualizar_contadores = [] {};
  ctx.pintar_turno = [] {};
  ctx.servidor_movil = servidor;
  // La Caja se muestra al entrar: lee desde el principio. La del teléfono solo lee la dirección de su
  // descarga, un ajuste.
  const QStringList leen_al_construirse{QStringLiteral("ventas"), QStringLiteral("app_movil")};
  int paginas = 0;
  for (const EntradaPagina* e : paginas_en_orden()) {
    if (!e->fabrica || leen_al_construirse.contains(e->ident)) continue;
    ++paginas;
    std::unique_ptr<QWidget> w;
    {
      AnotarSentencias anotadas(base.db());
      w.reset(e->fabrica(ctx));
      EXPECT_TRUE(anotadas.sentencias().isEmpty()) << e->ident.toStdString() << " lee al construirse:\n"
                                                   << anotadas.sentencias().join(QLatin1Char('\n')).toStdString();
    }
    // Los reportes leen con la conexión de su trabajador, no con esta.
    auto* p = dynamic_cast<Pagina*>(w.get());
    if (!p || e->ident == QLatin1String("reportes")) continue;
    AnotarSentencias anotadas(base.db());
    p->refrescar();
    EXPECT_FALSE(anotadas.sentencias().isEmpty()) << e->ident.toStdString() << " no lee al refrescarse";
  }
  EXPECT_GT(paginas, 0);
}

TEST_F(PaginasPerezosas, LaVentanaLeeCadaPaginaHastaQueSeMuestra) {
  VentanaPrincipal w(base.db(), empleado("ana"));
  auto* tickets = qobject_cast<TabHistorial*>(w.pagina(QStringLiteral("tickets")));
  ASSERT_TRUE(tickets);
  EXPECT_FALSE(tickets->leida());
  EXPECT_EQ(tickets->modelo->rowCount(), 0);

  // Un ajuste guardado refresca lo que ya se vio (la Caja), no lo que nadie ha abierto.
  w.tras_configurar();
  EXPECT_FALSE(tickets->leida());

  w.mostrar(QStringLiteral("tickets"));
  EXPECT_TRUE(tickets->leida());
  EXPECT_EQ(tickets->modelo->rowCount(), 3);
  EXPECT_EQ(tickets->pie->text(), QStringLiteral("3 venta(s) · $120.00"));

  // Ya vista, el siguiente ajuste sí la vuelve a leer.
  base->conn().ejecutar(
      "INSERT INTO ventas (fecha, total, costo_total, metodo_pago) VALUES ('2026-08-25 11:00:00', 10, 5, 'Efectivo')");
  w.mostrar(QStringLiteral("ventas"));
  w.tras_configurar();
  EXPECT_EQ(tickets->modelo->rowCount(), 4);
}

}  // namespace
}  // namespace bruvela
