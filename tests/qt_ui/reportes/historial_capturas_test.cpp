// Deja en la carpeta de capturas las páginas de tickets, auditoría y entradas y salidas con datos de
// muestra, al tamaño que les deja la ventana en una pantalla de 1366 × 768, para que una persona las
// mire; y comprueba que nada de lo que hay que leer se corta.

#include <gtest/gtest.h>

#include "soporte/qt/impresion_qt.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QHeaderView>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>

#include "nucleo/database.h"
#include "nucleo/metodos_pago.h"
#include "qt_ui/kit/estilos_qt.h"
#include "qt_ui/reportes/auditoria_qt.h"
#include "qt_ui/reportes/historial_qt.h"
#include "qt_ui/reportes/movimientos_qt.h"
#include "qt_ui/ventana/ventana_comun.h"
#include "soporte/base_temporal.h"
#include "soporte/qt/arranque_qt.h"
#include "soporte/qt/recortes_qt.h"

using namespace bruvela;

namespace {

// El riel y la barra superior ocupan su parte de los 1366 × 768: la página tiene lo demás.
const QSize TAMANO_PAGINA(1366 - ANCHO_RAIL, 768 - 48);

void guardar(QWidget& w, const QString& nombre) {
  const QString ruta = QDir(pruebas::carpeta_de_capturas()).filePath(nombre);
  EXPECT_TRUE(w.grab().toImage().save(ruta)) << ruta.toStdString();
}

int renglones_a_la_vista(QTableView& t) { return t.viewport()->height() / t.verticalHeader()->defaultSectionSize(); }

// Botones, etiquetas, encabezados, textos de ayuda de los campos y celdas (menos las de texto
// libre) se leen enteros.
void nada_cortado(QWidget& w, const std::vector<int>& columnas_libres = {}) {
  EXPECT_LE(w.minimumSizeHint().width(), TAMANO_PAGINA.width());
  EXPECT_EQ(pruebas::etiquetas_recortadas(w), QStringList());
  for (QPushButton* b : w.findChildren<QPushButton*>())
    if (b->isVisibleTo(&w)) EXPECT_GE(b->width(), b->sizeHint().width()) << b->text().toStdString();
  for (QLineEdit* e : w.findChildren<QLineEdit*>()) {
    if (!e->isVisibleTo(&w) || e->placeholderText().isEmpty()) continue;
    // El campo de un desplegable editable deja fuera la flecha; uno suelto, su relleno.
    EXPECT_LE(e->fontMetrics().horizontalAdvance(e->placeholderText()) + 8, e->width())
        << e->placeholderText().toStdString();
  }
  for (QTableView* t : w.findChildren<QTableView*>()) {
    EXPECT_EQ(pruebas::encabezados_recortados(*t), QStringList());
    EXPECT_GE(renglones_a_la_vista(*t), 3);
    const QFontMetrics letra(t->font());
    for (int r = 0; r < t->model()->rowCount(); ++r)
      for (int c = 0; c < t->model()->columnCount(); ++c) {
        if (std::find(columnas_libres.begin(), columnas_libres.end(), c) != columnas_libres.end()) continue;
        const QString texto = t->model()->index(r, c).data().toString();
        EXPECT_LE(letra.horizontalAdvance(texto) + 8, t->columnWidth(c)) << texto.toStdString();
      }
  }
}

void capturar(QWidget& w, const QString& nombre) {
  w.setStyleSheet(hoja(false));
  w.resize(TAMANO_PAGINA);
  w.show();
  QApplication::processEvents();
  guardar(w, nombre);
}

void sembrar_movimientos(Database& db) {
  db.registrar_movimiento_caja(QStringLiteral("SALIDA"), 200, QStringLiteral("Compra de garrafones"),
                               QStringLiteral("admin"));
  db.registrar_movimiento_caja(QStringLiteral("ENTRADA"), 1500, QStringLiteral("Fondo para el cambio"),
                               QStringLiteral("ana"));
  db.registrar_movimiento_caja(QStringLiteral("SALIDA"), 87.5, QStringLiteral("Pago de la luz del local"),
                               QStringLiteral("ana"));
  int n = 0;
  for (const Fila& v : db.buscar_variantes(QString())) {
    if (n == 4) break;
    if (v.contiene(QStringLiteral("controla_stock")) && !v.bandera(QStringLiteral("controla_stock"))) continue;
    db.registrar_movimiento_inventario(v.entero("id"), n % 2 ? QStringLiteral("SALIDA") : QStringLiteral("ENTRADA"),
                                       1 + n, n % 2 ? QStringLiteral("Merma") : QStringLiteral("Ajuste por conteo"),
                                       QStringLiteral("admin"));
    ++n;
  }
  ASSERT_EQ(n, 4);
}

// Ventas y renglones de auditoría de muestra: el catálogo de ejemplo no trae ninguno.
void sembrar_historial(Database& db) {
  struct Venta {
    const char* fecha;
    double total, costo;
    const QString& metodo;
    const char* cliente;
    const char* empleado;
  };
  for (const Venta& v : {Venta{"2026-08-25 09:12:40", 185, 64.5, METODO_EFECTIVO, "María Guadalupe Torres", "ana"},
                         Venta{"2026-08-25 10:03:11", 1240.5, 512, METODO_TARJETA, "Hotel Plaza Jardín", "beto"},
                         Venta{"2026-08-25 11:47:02", 320, 96, METODO_PEDIDO, "Carlos Alberto Hernández Ruiz", "ana"},
                         Venta{"2026-08-25 13:20:58", 75, 21, METODO_TRANSFERENCIA, "", "caro"}})
    db.conn().ejecutar(
        "INSERT INTO ventas (fecha, total, costo_total, metodo_pago, cliente, empleado_usuario) VALUES (?, ?, ?, ?, ?, "
        "?)",
        {QString::fromLatin1(v.fecha), v.total, v.costo, v.metodo, QString::fromUtf8(v.cliente),
         QString::fromLatin1(v.empleado)});
  db.registrar_auditoria(QStringLiteral("ana"), QStringLiteral("FALTANTE_CAJA"), std::nullopt, std::nullopt,
                         QStringLiteral("Faltaron $35.00 en el corte del turno de la mañana"));
  db.registrar_auditoria(QStringLiteral("admin"), QStringLiteral("ACTUALIZAR_ESTADO_PEDIDO"), std::nullopt,
                         std::nullopt, QStringLiteral("Pedido #000012: En proceso → Listo para entregar"));
  db.registrar_auditoria(QStringLiteral("admin"), QStringLiteral("ELIMINAR_EMPLEADO_PERMANENTE"), std::nullopt,
                         std::nullopt, QStringLiteral("Empleado 'luis'"));
  db.registrar_auditoria(QStringLiteral("beto"), QStringLiteral("APP_MOVIL"), std::nullopt, std::nullopt, std::nullopt);
}

}  // namespace

TEST(CapturasHistorial, TicketsAuditoriaYMovimientosConDatosDeMuestra) {
  pruebas::BaseTemporal base;
  base->cargar_bd_ejemplo();
  sembrar_movimientos(base.db());
  sembrar_historial(base.db());
  TabHistorial historial(base.db());
  historial.refrescar();
  capturar(historial, QStringLiteral("pagina_tickets.png"));
  nada_cortado(historial);
  TabAuditoria auditoria(base.db());
  auditoria.refrescar();
  capturar(auditoria, QStringLiteral("pagina_auditoria.png"));
  nada_cortado(auditoria, {3});
  // Cualquier acción, no solo las de la muestra, cabe en su columna.
  for (const auto& [codigo, etiqueta] : ETIQUETAS_ACCION())
    EXPECT_LE(QFontMetrics(auditoria.tabla->font()).horizontalAdvance(etiqueta) + 8, auditoria.tabla->columnWidth(2))
        << codigo.toStdString();
  TabMovimientos movimientos(base.db());
  movimientos.refrescar();
  movimientos.refrescar();
  capturar(movimientos, QStringLiteral("pagina_movimientos.png"));
  EXPECT_EQ(movimientos.width(), TAMANO_PAGINA.width());
  // Concepto y motivo son texto libre.
  nada_cortado(movimientos, {});
  // El saldo se ve a su tamaño, no al de la letra de la hoja.
  EXPECT_EQ(movimientos.saldo->font().pointSize(), PT_MEDIANA);
  EXPECT_TRUE(movimientos.saldo->font().bold());
}

// Dentro de la ventana de 1366 × 768 la página cabe en su marco: ni barra para bajar ni para ir de
// lado, y cada tabla deja ver sus renglones.
class CapturasMovimientosEnVentana : public pruebas::ConVentana {};

TEST_F(CapturasMovimientosEnVentana, CabeSinBarras) {
  base->cargar_bd_ejemplo();
  sembrar_movimientos(base.db());
  VentanaPrincipal w(base.db(), empleado("ana"));
  w.resize(1366, 768);
  w.show();
  w.mostrar(QStringLiteral("movimientos"));
  QApplication::processEvents();
  auto* t = dynamic_cast<TabMovimientos*>(w.pagina(QStringLiteral("movimientos")));
  ASSERT_TRUE(t);
  guardar(w, QStringLiteral("movimientos_ventana.png"));
  auto* marco = qobject_cast<QScrollArea*>(t->parentWidget()->parentWidget());
  ASSERT_TRUE(marco);
  EXPECT_FALSE(marco->verticalScrollBar()->isVisible());
  EXPECT_FALSE(marco->horizontalScrollBar()->isVisible());
  EXPECT_EQ(t->width(), 1366 - ANCHO_RAIL);
  EXPECT_EQ(t->height(), marco->viewport()->height());
  EXPECT_GE(renglones_a_la_vista(*t->tabla_caja), 4);
  EXPECT_GE(renglones_a_la_vista(*t->tabla_inventario), 4);
}
