// La ventana principal con la Caja de verdad: el cursor en la búsqueda al arrancar, el carrito sin
// cobrar que no deja cerrar, y la barra superior a los anchos de pantalla de un mostrador.

#include <gtest/gtest.h>

#include "soporte/qt/impresion_qt.h"

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>

#include "qt_ui/caja/caja_qt.h"
#include "qt_ui/kit/dialogos_qt.h"
#include "qt_ui/kit/estilos_qt.h"
#include "qt_ui/kit/pantalla_qt.h"
#include "qt_ui/ventana/barra_superior_qt.h"
#include "soporte/esperar.h"
#include "soporte/qt/arranque_qt.h"
#include "soporte/qt/recortes_qt.h"
#include "ventana_comun.h"

using namespace bruvela;

namespace {

using pruebas::ConVentana;

class CajaEnUso : public ConVentana {
 protected:
  Fila variante() {
    DatosProducto p;
    p.nombre = QStringLiteral("Detergente Ariel");
    p.precio_venta = 45.5;
    DatosVariante v;
    v.codigo = QStringLiteral("7501001");
    v.stock = 10;
    const auto pid = base->agregar_producto_con_variantes(p, {v});
    return *base->obtener_variante(base->listar_variantes_producto(pid).front().entero("id"));
  }
};

TEST_F(CajaEnUso, AlArrancarElCursorQuedaEnLaBusqueda) {
  VentanaPrincipal w(base.db(), empleado("ana"));
  w.resize(1366, 768);
  w.show();
  w.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
  auto* busqueda = w.pagina(QStringLiteral("ventas"))->findChild<QLineEdit*>(QStringLiteral("busqueda"));
  ASSERT_TRUE(busqueda);
  EXPECT_TRUE(pruebas::esperar([&] { return QApplication::focusWidget() == busqueda; }));
}

TEST_F(CajaEnUso, UnCarritoSinCobrarNoDejaCerrarNiCambiarDeUsuario) {
  VentanaPrincipal w(base.db(), empleado("ana"));
  auto* caja = dynamic_cast<TabVentas*>(w.pagina(QStringLiteral("ventas")));
  ASSERT_TRUE(caja);
  ASSERT_TRUE(caja->agregar_variante(variante()));
  w.mostrar(QStringLiteral("clientes"));
  {
    Silenciar s(true, true);
    EXPECT_FALSE(w.close());
    EXPECT_EQ(s.mensajes(),
              (std::vector<MensajeRegistrado>{{TIPO_AVISO, "Venta en curso",
                                               "Hay una venta en curso sin cobrar. Cóbrala o vacía el carrito antes "
                                               "de cerrar el sistema."}}));
    EXPECT_TRUE(s.dialogos().isEmpty());
    EXPECT_EQ(w.pantalla_actual(), QStringLiteral("ventas"));  // la caja a la vista, con su carrito
    EXPECT_EQ(caja->carrito().size(), 1u);
  }
  {
    Silenciar s(true, true);
    w.cambiar_usuario();
    ASSERT_EQ(s.mensajes().size(), 1u);
    EXPECT_EQ(s.mensajes()[0].titulo, QStringLiteral("Venta en curso"));
    EXPECT_TRUE(s.dialogos().isEmpty());  // ni la entrada se pide
    EXPECT_FALSE(w.retirada());
  }
  Silenciar s(true);
  caja->vaciar();
  EXPECT_TRUE(w.close());
}

// A los anchos comunes de un mostrador el nombre del negocio se lee entero: si no cabe con los
// botones largos, los botones se pliegan a sus iconos antes de recortarlo. Un nombre muy largo puede
// no caber ni así en la pantalla más angosta, pero solo después de plegar.
TEST_F(CajaEnUso, LaBarraPliegaSusBotonesAntesDeRecortarElNombre) {
  struct Caso {
    const char* nombre;
    bool siempre_entero;
  };
  for (const Caso& caso : {Caso{"Lavandería La Burbuja Feliz", true},
                           Caso{"Lavandería y Tintorería La Burbuja Feliz de Cholula", false}}) {
    const QString nombre = QString::fromUtf8(caso.nombre);
    SCOPED_TRACE(caso.nombre);
    base->set_config(CLAVE_NOMBRE_NEGOCIO, nombre);
    base->set_notas_personalizadas({"Surtir", "", ""});
    VentanaPrincipal w(base.db(), empleado("ana"));
    BarraSuperior* barra = w.barra();
    auto* etiqueta = barra->findChild<EtiquetaQueSeEncoge*>(QStringLiteral("nombre_negocio"));
    ASSERT_TRUE(etiqueta);
    auto* usuario = barra->findChild<EtiquetaQueSeEncoge*>(QStringLiteral("ayuda"));
    ASSERT_TRUE(usuario);
    w.show();
    // El tamaño de letra del nombre es el suyo, no el base de la hoja de la ventana.
    EXPECT_EQ(etiqueta->font().pointSize(), PT_MEDIANA);
    EXPECT_TRUE(etiqueta->font().bold());
    for (int ancho : {1280, 1366, 1440, 1920}) {
      SCOPED_TRACE(ancho);
      w.resize(ancho, 768);
      QApplication::processEvents();
      const bool entero = etiqueta->text() == nombre;
      if (caso.siempre_entero) {
        EXPECT_TRUE(entero) << etiqueta->text().toStdString();
      }
      EXPECT_TRUE(entero || barra->plegada());
      if (entero) {
        EXPECT_EQ(usuario->text(), usuario->texto_completo());
      }
      for (QPushButton* b : barra->botones_que_se_pliegan())
        EXPECT_LE(b->sizeHint().width(), b->width()) << b->text().toStdString();
      if (caso.siempre_entero)
        barra->grab().save(QDir(pruebas::carpeta_de_capturas()).filePath(QStringLiteral("barra_%1.png").arg(ancho)));
    }
    if (caso.siempre_entero) {
      EXPECT_FALSE(barra->plegada());  // a 1920 los botones llevan su texto
      // Un nombre nuevo y largo (Datos del negocio) pliega sin esperar a que la ventana cambie de ancho.
      barra->poner_nombre_negocio(
          QStringLiteral("Lavandería Industrial y Tintorería Ecológica Hermanos Rodríguez de San Pedro Cholula"));
      EXPECT_TRUE(barra->plegada());
      barra->poner_nombre_negocio(nombre);
      EXPECT_FALSE(barra->plegada());
    }
    // Plegar no es para siempre: al volver a ensanchar regresan los textos largos.
    w.resize(1280, 768);
    QApplication::processEvents();
    w.resize(3000, 768);
    QApplication::processEvents();
    EXPECT_FALSE(barra->plegada());
    EXPECT_EQ(barra->boton_cambiar_usuario()->text(), QStringLiteral("Cambiar de usuario"));
    EXPECT_EQ(etiqueta->text(), nombre);
  }
}

// La caja como la ve el cajero en una pantalla de 1366 × 768, con un carrito y un código que no existe.
TEST_F(CajaEnUso, LaCajaA1366NoCortaLoQueSeLee) {
  base->set_config(QStringLiteral("sucursal_farmacia"), QStringLiteral("Centro"));
  base->set_config(QStringLiteral("direccion_farmacia"), QStringLiteral("Av. Reforma 210"));
  base->set_config(QStringLiteral("telefono_farmacia"), QStringLiteral("222 555 0142"));
  const Fila ariel = variante();
  VentanaPrincipal w(base.db(), empleado("ana"));
  w.resize(1366, 768);
  w.show();
  QApplication::processEvents();
  auto* caja = dynamic_cast<TabVentas*>(w.pagina(QStringLiteral("ventas")));
  ASSERT_TRUE(caja);
  caja->agregar_variante(ariel);
  caja->agregar_variante(ariel);
  auto* busqueda = caja->findChild<QLineEdit*>(QStringLiteral("busqueda"));
  busqueda->setText(QStringLiteral("7509999"));
  QTest::keyClick(busqueda, Qt::Key_Return);
  QApplication::processEvents();
  EXPECT_EQ(pruebas::etiquetas_recortadas(*caja), QStringList());
  for (auto* t : caja->findChildren<QTableView*>()) EXPECT_EQ(pruebas::encabezados_recortados(*t), QStringList());
  for (auto* b : caja->findChildren<QPushButton*>())
    EXPECT_LE(b->sizeHint().width(), b->width()) << b->text().toStdString();
  EXPECT_TRUE(w.grab().save(QDir(pruebas::carpeta_de_capturas()).filePath(QStringLiteral("mostrador_caja.png"))));
  Silenciar s(true);
  caja->vaciar();
}

}  // namespace
