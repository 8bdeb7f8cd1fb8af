// La ventana principal con su servidor del teléfono: la mirada al contador de cambios y la página de
// Bruvela Móvil en cada estado, a 1366 × 768, para que una persona la mire.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>

#include "movil/movil.h"
#include "movil/servidor_movil.h"
#include "plataforma/proteccion_datos.h"
#include "qt_ui/kit/dialogos_qt.h"
#include "qt_ui/kit/pantalla_qt.h"
#include "qt_ui/movil/app_movil_qt.h"
#include "qt_ui/ventana/ventana_comun.h"
#include "soporte/esperar.h"
#include "soporte/qt/arranque_qt.h"
#include "soporte/qt/guion_qt.h"
#include "soporte/qt/recortes_qt.h"

using namespace bruvela;
using namespace bruvela::pruebas;

namespace {

// Una página que cuenta sus refrescos.
class PaginaQueCuenta : public QWidget, public Pagina {
 public:
  int refrescos = 0;
  void refrescar() override { ++refrescos; }
};

class VentanaConTelefono : public ConVentana {
 protected:
  void SetUp() override {
    plataforma::establecer_carpeta_claves(claves_.path());
    ConVentana::SetUp();
  }
  void TearDown() override {
    ConVentana::TearDown();
    plataforma::establecer_carpeta_claves(QString());
  }
  // Una entrega con un cliente nuevo: algo nuevo que sube el contador.
  void entregar_cliente(VentanaPrincipal& v, const std::string& uuid) {
    const QString llave =
        movil::llave_de_sesion(movil::clave_del_dueno(base.db(), empleado("ana").entero(QStringLiteral("id"))));
    const Json entrega = {
        {"telefono", "Moto de Ana"},
        {"usuario", "ana"},
        {"operaciones", {{{"uuid", uuid}, {"tipo", "cliente_nuevo"}, {"datos", {{"nombre", "Marta Ruiz"}}}}}}};
    const auto [codigo, r] = v.servidor_movil()->atender(
        movil::RUTA_BANDEJA, movil::envolver_con_llave(movil::TIPO_BANDEJA, entrega, llave));
    ASSERT_EQ(codigo, 200) << r.dump();
  }
  QTemporaryDir claves_;
};

TEST_F(VentanaConTelefono, UnCambioDelTelefonoRefrescaLaPaginaALaVistaMenosLaCaja) {
  CajaDePrueba* caja = nullptr;
  PaginaQueCuenta* otra = nullptr;
  FabricaDePrueba ventas(QStringLiteral("ventas"), [&](const ContextoPagina&) -> QWidget* {
    caja = new CajaDePrueba;
    return caja;
  });
  PaginaDePrueba prueba({.ident = QStringLiteral("prueba_movil"),
                         .etiqueta = QStringLiteral("🧪 Prueba"),
                         .grupo = QStringLiteral("administracion"),
                         .orden = 99,
                         .fabrica = [&](const ContextoPagina&) -> QWidget* {
                           otra = new PaginaQueCuenta;
                           return otra;
                         }});
  VentanaPrincipal v(base.db(), empleado("ana"));
  ASSERT_TRUE(caja && otra && v.servidor_movil());
  EXPECT_FALSE(v.servidor_movil()->encendido());  // se enciende con encender_movil, no al construirse

  // En la Caja: nada se recarga.
  const int refrescos_caja = caja->refrescos;
  entregar_cliente(v, "cliente-tel-01");
  v.mirar_el_telefono();
  EXPECT_EQ(caja->refrescos, refrescos_caja);

  v.mostrar(QStringLiteral("prueba_movil"));
  const int antes = otra->refrescos;
  v.mirar_el_telefono();  // el contador no cambió desde la última mirada
  EXPECT_EQ(otra->refrescos, antes);
  entregar_cliente(v, "cliente-tel-02");
  // El reloj de la ventana lo mira cada 1.5 s.
  EXPECT_TRUE(esperar([&] { return otra->refrescos == antes + 1; }, 5000));
  v.apagar_movil();
  v.apagar_movil();
}

// ----- Capturas -----

void capturar(QWidget& w, const char* nombre) {
  QApplication::processEvents();
  const QString ruta = QDir(carpeta_de_capturas()).filePath(QString::fromLatin1(nombre));
  EXPECT_TRUE(w.grab().save(ruta)) << ruta.toStdString();
  EXPECT_EQ(etiquetas_recortadas(w), QStringList()) << nombre;
}

TEST_F(VentanaConTelefono, CapturasDeLaPaginaEnCadaEstado) {
  base->cargar_bd_ejemplo();
  // La página con un servidor en un puerto libre, para no pelear el de la tienda con otra prueba.
  auto servidor = std::make_shared<movil::ServidorMovil>(base.db(), movil::OpcionesServidor{.puerto = 0});
  TabAppMovil* pagina = nullptr;
  FabricaDePrueba fabrica(QStringLiteral("app_movil"), [&](const ContextoPagina& ctx) -> QWidget* {
    pagina = new TabAppMovil(ctx.db, servidor, ctx.oscuro);
    return pagina;
  });
  VentanaPrincipal v(base.db(), empleado("ana"));
  v.resize(1366, 768 - ALTO_DEL_MARCO);
  v.show();
  v.mostrar(QStringLiteral("app_movil"));
  ASSERT_TRUE(pagina);
  capturar(v, "movil_apagado.png");

  servidor->encender();
  servidor->anotar(QStringLiteral("Moto de Ana registró a Marta Ruiz."));
  servidor->anotar(QStringLiteral("Moto de Ana cobró la venta #000123 por $150.00."));
  servidor->anotar(
      QStringLiteral("   ⚠ El teléfono cobró $150.00 y los renglones suman $149.00: se guardó lo de los "
                     "renglones."));
  v.mostrar(QStringLiteral("app_movil"));
  capturar(v, "movil_escuchando.png");

  Silenciar s;
  s.con_dialogo([](QDialog& d) {
    mostrar_en_1366(d);
    capturar(d, "movil_elegir_dueno.png");
    if (QPushButton* b = boton(d, QStringLiteral("Ana López Ruiz  ·  administrador"))) b->click();
    return d.result();
  });
  pagina->boton_principal()->click();
  ASSERT_FALSE(pagina->codigo()->isHidden());
  capturar(v, "movil_codigo.png");

  v.cambiar_tema(true);
  capturar(v, "movil_codigo_oscuro.png");
  servidor->apagar();
}

}  // namespace
