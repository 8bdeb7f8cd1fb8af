// Un día en el mostrador: con una fila elegida en cada tabla se cambia el tema, el color del negocio
// y el usuario, y todo se vuelve a leer. Un aviso de modelo a medias deja al proxy de orden con
// índices ya liberados; corre con ASAN_OPTIONS=max_free_fill_size=4096 para que eso se note.

#include <gtest/gtest.h>

#include "soporte/qt/impresion_qt.h"

#include <QCoreApplication>
#include <QItemSelectionModel>
#include <QPointer>
#include <QTableView>

#include "nucleo/claves_config.h"
#include "qt_ui/kit/dialogos_qt.h"
#include "qt_ui/ventana/ventana_viva_prueba.h"
#include "soporte/qt/guion_qt.h"
#include "soporte/qt/modelos_qt.h"
#include "ventana_comun.h"

using namespace bruvela;

namespace {

class TemaConFilasElegidas : public pruebas::ConVentana {
 protected:
  void SetUp() override {
    ConVentana::SetUp();
    base->cargar_bd_ejemplo();
  }
  void TearDown() override {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ConVentana::TearDown();
  }

  // Abre cada página, revisa sus modelos y elige el primer renglón de cada tabla que tenga alguno.
  // Devuelve las páginas donde quedó algo elegido.
  QStringList elegir_en_todas(VentanaPrincipal& w, std::vector<pruebas::Probador>& probadores) {
    QStringList con_eleccion;
    for (const QString& id : w.idents()) {
      w.mostrar(id);
      QWidget* p = w.pagina(id);
      if (!p) continue;
      for (auto& pr : pruebas::probar_modelos(*p)) probadores.push_back(std::move(pr));
      for (QTableView* t : p->findChildren<QTableView*>()) {
        if (!t->model() || t->model()->rowCount() == 0) continue;
        t->selectRow(0);
        if (t->selectionModel() && t->selectionModel()->hasSelection() && !con_eleccion.contains(id))
          con_eleccion << id;
      }
    }
    return con_eleccion;
  }
};

TEST_F(TemaConFilasElegidas, TemaColorYUsuarioNoSeLlevanLaEleccion) {
  std::vector<pruebas::Probador> probadores;
  QPointer<VentanaPrincipal> w = new VentanaPrincipal(base.db(), empleado("ana"));
  const QStringList elegidas = elegir_en_todas(*w, probadores);
  EXPECT_TRUE(elegidas.contains(QStringLiteral("inventario"))) << elegidas.join(',').toStdString();

  w->mostrar(QStringLiteral("ventas"));
  w->cambiar_tema(true);
  base->set_config(CLAVE_COLOR_SISTEMA, QStringLiteral("#6a1b9a"));
  w->repintar();
  w->refrescar_todas();
  // Lo elegido sigue siendo un renglón que existe.
  for (const QString& id : elegidas)
    for (QTableView* t : w->pagina(id)->findChildren<QTableView*>())
      for (const QModelIndex& i : t->selectionModel()->selectedRows()) {
        EXPECT_TRUE(i.isValid()) << id.toStdString();
        EXPECT_LT(i.row(), t->model()->rowCount()) << id.toStdString();
      }

  probadores.clear();
  Silenciar s;
  s.con_dialogo(pruebas::entrar_como("ana", "clave1"));
  w->cambiar_usuario();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(w.isNull());
  VentanaPrincipal* nueva = pruebas::ventana_viva();
  ASSERT_TRUE(nueva);
  EXPECT_TRUE(nueva->oscuro());
  EXPECT_FALSE(elegir_en_todas(*nueva, probadores).isEmpty());
  nueva->cambiar_tema(false);
  base->set_config(CLAVE_COLOR_SISTEMA, QStringLiteral("#00897b"));
  nueva->repintar();
  nueva->refrescar_todas();
  EXPECT_FALSE(nueva->oscuro());
  probadores.clear();
  delete nueva;
}

}  // namespace
