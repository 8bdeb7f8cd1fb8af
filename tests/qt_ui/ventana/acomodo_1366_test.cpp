// Cada página y cada diálogo a 1366 × 768, con el tema claro y con el oscuro: nada de lo que se lee
// o se pulsa queda cortado por su padre, aplastado, encimado con un hermano o pegado a otro botón.
// Las capturas quedan en la carpeta de capturas para que una persona las mire.

#include <gtest/gtest.h>

#include "soporte/qt/impresion_qt.h"

#include <QApplication>
#include <QDir>
#include <QScrollArea>
#include <QScrollBar>
#include <QTableView>

#include <memory>
#include <vector>

#include "nucleo/conexion.h"
#include "qt_ui/caja/checkout_qt.h"
#include "qt_ui/caja/devolucion_qt.h"
#include "qt_ui/caja/servicio_qt.h"
#include "qt_ui/caja/turno_qt.h"
#include "qt_ui/catalogo/producto_qt.h"
#include "qt_ui/catalogo/servicios_qt.h"
#include "qt_ui/compras/cantidad_costo_qt.h"
#include "qt_ui/compras/listas_qt.h"
#include "qt_ui/kit/dialogos_qt.h"
#include "qt_ui/kit/pantalla_qt.h"
#include "qt_ui/kit/registro_dialogos_qt.h"
#include "qt_ui/pedidos/historial_pagos_qt.h"
#include "qt_ui/pedidos/pedidos_qt.h"
#include "qt_ui/personas/clientes_qt.h"
#include "qt_ui/personas/empleados_qt.h"
#include "qt_ui/personas/proveedores_qt.h"
#include "qt_ui/ventana/avisos_qt.h"
#include "soporte/qt/arranque_qt.h"
#include "soporte/qt/recortes_qt.h"
#include "ventana_comun.h"

using namespace bruvela;

namespace {

const QSize VENTANA(1366, 768 - ALTO_DEL_MARCO);

QString tema(bool oscuro) { return oscuro ? QStringLiteral("oscuro") : QStringLiteral("claro"); }

void guardar(QWidget& w, const QString& nombre) {
  QString archivo = nombre;
  archivo.replace(QLatin1Char('/'), QLatin1Char('_')).replace(QLatin1Char(' '), QLatin1Char('_'));
  w.grab().save(QDir(pruebas::carpeta_de_capturas()).filePath(QStringLiteral("acomodo_%1.png").arg(archivo)));
}

class Acomodo1366 : public pruebas::ConVentana {
 protected:
  void SetUp() override {
    ConVentana::SetUp();
    base->cargar_bd_ejemplo();
    base->agregar_producto_con_variantes(
        DatosProducto{.nombre = "Detergente en polvo", .categoria = "Detergentes", .precio_venta = 150},
        {{.tamano = "5 kg", .codigo = "7501000123456"}});
    // Un negocio con nombre y sucursal largos, como los de verdad.
    base->set_config(QStringLiteral("nombre_farmacia"), QStringLiteral("Lavandería y Tintorería La Burbuja"));
    base->set_config(QStringLiteral("sucursal_farmacia"), QStringLiteral("Centro Histórico"));
    base->set_config(QStringLiteral("direccion_farmacia"), QStringLiteral("Av. Reforma 120"));
    base->set_config(QStringLiteral("localidad_farmacia"), QStringLiteral("Puebla"));
    base->set_config(QStringLiteral("telefono_farmacia"), QStringLiteral("222 123 4567"));
  }

  // Revisa un diálogo a lo más del tamaño de la pantalla y lo cierra.
  Silenciar::Manejador revisar(QStringList& problemas, const QString& donde) {
    return [&problemas, donde](QDialog& d) {
      pruebas::mostrar_en_1366(d);
      // El que se ajusta solo a la pantalla lo hace aquí como lo haría en una de 1366 × 768.
      if (qobject_cast<DialogoQueCabe*>(&d)) {
        encajar_en(&d, QRect(QPoint(0, 0), VENTANA));
        QApplication::processEvents();
      }
      const QString quien = donde + QStringLiteral(" / ") + d.windowTitle();
      // Lo que deja la pantalla menos la barra de título del propio diálogo.
      if (d.width() > VENTANA.width() || d.height() > VENTANA.height() - ALTO_DEL_MARCO)
        problemas << QStringLiteral("%1: no cabe en la pantalla (%2x%3)").arg(quien).arg(d.width()).arg(d.height());
      for (const QString& p : pruebas::problemas_de_acomodo(d)) problemas << quien + QStringLiteral(": ") + p;
      guardar(d, quien);
      return int(QDialog::Rejected);
    };
  }
};

TEST_F(Acomodo1366, CadaPaginaEnLosDosTemas) {
  for (bool oscuro : {false, true}) {
    SCOPED_TRACE(tema(oscuro).toStdString());
    VentanaPrincipal w(base.db(), empleado("ana"), oscuro);
    w.resize(VENTANA);
    w.show();
    QStringList problemas;
    for (const QString& id : w.idents()) {
      w.mostrar(id);
      QApplication::processEvents();
      QWidget* p = w.pagina(id);
      ASSERT_TRUE(p) << id.toStdString();
      for (const QString& x : pruebas::problemas_de_acomodo(*p)) problemas << id + QStringLiteral(": ") + x;
      // Un código de barras se lee entero en su columna.
      for (QTableView* t : p->findChildren<QTableView*>())
        for (int c = 0; c < t->model()->columnCount(); ++c) {
          if (t->model()->headerData(c, Qt::Horizontal).toString() != QStringLiteral("Código")) continue;
          for (int r = 0; r < t->model()->rowCount(); ++r) {
            const QString codigo = t->model()->index(r, c).data().toString();
            if (t->fontMetrics().horizontalAdvance(codigo) + 12 > t->columnWidth(c))
              problemas << QStringLiteral("%1: el código %2 no cabe en %3 px").arg(id, codigo).arg(t->columnWidth(c));
          }
        }
      guardar(w, tema(oscuro) + QStringLiteral("_") + id);
    }
    // La sucursal de la Caja se lee entera.
    for (auto* e : w.findChildren<EtiquetaQueSeEncoge*>(QStringLiteral("sucursal")))
      EXPECT_EQ(e->text(), e->texto_completo());
    // La barra de arriba y el riel también se leen enteros, y el riel cabe sin su barra.
    for (const QString& x : pruebas::problemas_de_acomodo(w)) problemas << QStringLiteral("ventana: ") + x;
    EXPECT_EQ(problemas, QStringList());
    for (QScrollArea* a : w.findChildren<QScrollArea*>())
      if (a->widget() && a->widget()->objectName() == QLatin1String("rail"))
        EXPECT_FALSE(a->verticalScrollBar()->isVisible()) << "el riel pide su barra";
  }
}

TEST_F(Acomodo1366, CadaDialogoEnLosDosTemas) {
  // Historial que "Empezar de cero" cuenta renglón por renglón.
  const auto turno = base->abrir_turno(QStringLiteral("ana"), 500);
  base->cerrar_turno(turno, 450);  // con faltante: también queda en la auditoría
  {
    Escritura e(base->conn());
    base->registrar_movimiento_caja(QStringLiteral("SALIDA"), 80, QStringLiteral("Garrafones"), QStringLiteral("ana"));
    e.confirmar();
  }
  base->registrar_movimiento_inventario(base->buscar_variantes().front().entero("id"), QStringLiteral("ENTRADA"), 5,
                                        QStringLiteral("Llegó"), QStringLiteral("ana"));
  base->conn().ejecutar(
      "INSERT INTO ventas (fecha, total, costo_total, metodo_pago) VALUES ('2026-08-20 10:00:00', 50, 20, 'Apartado')");
  base->conn().ejecutar(
      "INSERT INTO venta_detalle (venta_id, nombre_producto, cantidad, precio_unitario, costo_unitario, subtotal) "
      "VALUES ((SELECT MIN(id) FROM ventas), 'Jabón', 2, 25, 10, 50)");
  base->conn().ejecutar(
      "INSERT INTO abonos (venta_id, fecha, monto) VALUES ((SELECT MIN(id) FROM ventas), '2026-08-21 10:00:00', 10)");
  base->conn().ejecutar(
      "INSERT INTO cfdis (venta_id, fecha, estado, receptor_rfc, receptor_nombre, total) VALUES "
      "((SELECT MIN(id) FROM ventas), '2026-08-20 10:00:00', 'timbrada', 'XAXX010101000', 'Público', 50)");
  // Con el turno abierto y una factura timbrada salen también los dos avisos.
  base->abrir_turno(QStringLiteral("ana"), 300);
  for (bool oscuro : {false, true}) {
    SCOPED_TRACE(tema(oscuro).toStdString());
    VentanaPrincipal w(base.db(), empleado("ana"), oscuro);
    w.resize(VENTANA);
    w.show();
    QStringList problemas;
    for (const QString& ident : dialogos_registrados()) {
      // Sin guion las preguntas dicen "No": nada se borra ni se importa.
      Silenciar s(false);
      for (int i = 0; i < 3; ++i) s.con_dialogo(revisar(problemas, tema(oscuro) + QStringLiteral("_") + ident));
      (*dialogo_registrado(ident))(
          ContextoDialogo{.padre = &w, .db = base.db(), .empleado_getter = [] { return QStringLiteral("ana"); }});
    }
    // Los que se abren desde las páginas y la barra de arriba.
    {
      Silenciar s(false);
      const QString t = tema(oscuro);
      const Fila variante = base->buscar_variantes().front();
      std::vector<std::unique_ptr<QDialog>> dialogos;
      dialogos.emplace_back(new DialogoElegirServicio(&w, base.db()));
      dialogos.emplace_back(new DialogoClienteRapido(&w, base.db(), QStringLiteral("María Peña")));
      dialogos.emplace_back(new DialogoDevolucion(&w, base.db()));
      dialogos.emplace_back(new DialogoAbrirTurno(&w, base.db()));
      dialogos.emplace_back(new FormularioProducto(&w, base.db()));
      dialogos.emplace_back(new FormularioServicio(&w, base.db()));
      dialogos.emplace_back(new FormularioCliente(&w, base.db()));
      dialogos.emplace_back(new FormularioEmpleado(&w, base.db()));
      dialogos.emplace_back(new FormularioProveedor(&w, base.db()));
      dialogos.emplace_back(new DialogoEditarLista(&w, base.db()));
      dialogos.emplace_back(new DialogoCantidadCosto(&w, variante));
      dialogos.emplace_back(new DialogoHistorialPagosGlobal(&w, base.db()));
      dialogos.emplace_back(new DialogoEmpleadosInactivos(&w, base.db()));
      dialogos.emplace_back(new DialogoAlertas(&w, base.db()));
      dialogos.emplace_back(new DialogoNotas(&w, base.db()));
      dialogos.emplace_back(new DialogoPromociones(&w, base.db()));
      dialogos.emplace_back(new DialogoTurnoAbierto(&w));
      dialogos.emplace_back(new DialogoPedidosEspeciales(&w, base.db()));
      for (auto& d : dialogos) revisar(problemas, t)(*d);
    }
    {
      Silenciar s(false);
      DialogoListasCompra d(&w, base.db(), [] { return QStringLiteral("ana"); });
      revisar(problemas, tema(oscuro))(d);
      // Abre a 1020 × 600: a ese tamaño sus encabezados se leen enteros.
      d.resize(1020, 600);
      QApplication::processEvents();
      EXPECT_EQ(d.size(), QSize(1020, 600));
      EXPECT_EQ(pruebas::encabezados_recortados(*d.tabla), QStringList());
      for (const QString& p : pruebas::problemas_de_acomodo(d)) problemas << QStringLiteral("listas: ") + p;
      guardar(d, tema(oscuro) + QStringLiteral("_listas_1020"));
    }
    EXPECT_EQ(problemas, QStringList());
  }
}

}  // namespace
