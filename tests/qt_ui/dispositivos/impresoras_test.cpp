// El diálogo de impresoras con un lpstat falso: detección, predeterminada y eliminar, por la costura.

#include <gtest/gtest.h>

#include "soporte/qt/impresion_qt.h"

#include <QPushButton>

#include "impresoras_comandos_falsos.h"
#include "nucleo/database.h"
#include "qt_ui/dispositivos/impresoras_qt.h"
#include "qt_ui/kit/dialogos_qt.h"
#include "qt_ui/kit/tablas_qt.h"
#include "soporte/base_temporal.h"
#include "soporte/qt/guion_qt.h"
#include "soporte/qt/modelos_qt.h"

using namespace bruvela;
using pruebas::boton;

namespace {

// (alias, nombre en el sistema, predeterminada) de cada impresora guardada, en orden de alias.
using Guardada = std::tuple<QString, QString, bool>;
// Reads the rows back from the database rather than from the dialog, so the expectations check
// what was really stored. The whole vectors are compared, so the order of the list counts too:
// "Bodega", "caja", "Oficina" shows that upper and lower case do not split the aliases.
std::vector<Guardada> guardadas(Database& db) {
  std::vector<Guardada> r;
  for (const Fila& f : db.listar_impresoras())
    r.emplace_back(f.texto("alias"), f.texto("nombre_sistema"), f.bandera("predeterminada"));
  return r;
}

// Goes through the model the view is using, so the cells come in the order shown on screen, after
// any sorting. Column 0 holds the alias, 1 the system name and 2 the default mark, "Sí" or empty.
QStringList celdas(TablaProporcional* t, int columna) {
  QStringList r;
  for (int i = 0; i < t->model()->rowCount(); ++i) r << t->model()->index(i, columna).data().toString();
  return r;
}

// With nothing stored, the first printer listed becomes the default and its system name also
// serves as its alias. The second click runs against the same lpstat, so it must add no rows and
// report that there was nothing new.
TEST(Impresoras, DetectarDosVecesEnUnaBaseVacia) {
  pruebas::BaseTemporal base;
  pruebas::ComandosDeImpresion cmd;
  cmd.lpstat_con({"Caja_80", "Oficina"});
  DialogoImpresoras d(nullptr, base.db());
  Silenciar s;
  boton(d, "+ Detectar impresoras del sistema")->click();
  EXPECT_EQ(guardadas(base.db()), (std::vector<Guardada>{{"Caja_80", "Caja_80", true}, {"Oficina", "Oficina", false}}));
  EXPECT_EQ(celdas(d.tabla(), 2), (QStringList{QStringLiteral("Sí"), ""}));
  boton(d, "+ Detectar impresoras del sistema")->click();
  EXPECT_EQ(guardadas(base.db()).size(), 2u);
  EXPECT_EQ(s.mensajes(),
            (std::vector<MensajeRegistrado>{{TIPO_INFO, QStringLiteral("Detección terminada"),
                                             QStringLiteral("Se agregaron 2 impresora(s) nueva(s).")},
                                            {TIPO_INFO, QStringLiteral("Detección terminada"),
                                             QStringLiteral("No había ninguna impresora nueva que agregar.")}}));
}

// A printer counts as known by its system name, not its alias: "Caja_80" is skipped because
// "Mostrador" already uses it. "Bodega" is listed twice but stored once, hence the 1 in the
// message. With a row already stored, the new one is not made the default, even though no other
// is.
TEST(Impresoras, LasNuevasNoQuitanLaPredeterminadaGuardada) {
  pruebas::BaseTemporal base;
  base->agregar_impresora("Mostrador", "Caja_80");  // guardada sin ser la predeterminada
  pruebas::ComandosDeImpresion cmd;
  cmd.lpstat_con({"Caja_80", "Bodega", "Bodega"});
  DialogoImpresoras d(nullptr, base.db());
  Silenciar s;
  d.detectar();
  EXPECT_EQ(guardadas(base.db()),
            (std::vector<Guardada>{{"Bodega", "Bodega", false}, {"Mostrador", "Caja_80", false}}));
  ASSERT_EQ(s.mensajes().size(), 1u);
  EXPECT_EQ(s.mensajes()[0].texto, QStringLiteral("Se agregaron 1 impresora(s) nueva(s)."));
}

TEST(Impresoras, SinImpresorasOConFallaYLuegoOtraVez) {
  pruebas::BaseTemporal base;
  pruebas::ComandosDeImpresion cmd;
  DialogoImpresoras d(nullptr, base.db());
  Silenciar s;
  // Un lpstat que se cuelga: la consulta falla y se dice por qué.
  plataforma::establecer_limites_impresion({10000, 500, 10000});
  // exec replaces the shell with sleep, so the launched process is the sleeping one and ending it
  // leaves no child behind. The 30 seconds far outlast the lowered limit, so detection has to fail
  // instead of reading an empty answer.
  cmd.poner(QStringLiteral("lpstat"), "exec sleep 30");
  d.detectar();
  ASSERT_EQ(s.mensajes().size(), 1u);
  EXPECT_EQ(s.mensajes()[0].titulo, QStringLiteral("No se pueden detectar"));
  // Only the start is compared; the reason inside the parentheses is left free.
  EXPECT_TRUE(s.mensajes()[0].texto.startsWith(QStringLiteral("No se pudo consultar el sistema de impresión (")))
      << s.mensajes()[0].texto.toStdString();
  // Un sistema que contesta sin impresoras.
  cmd.lpstat_con({});
  // This script prints nothing and exits with 0, which must be told apart from a failed query: an
  // informative message, and still no rows stored.
  d.detectar();
  ASSERT_EQ(s.mensajes().size(), 2u);
  EXPECT_EQ(s.mensajes()[1], (MensajeRegistrado{TIPO_INFO, QStringLiteral("Sin impresoras"),
                                                QStringLiteral("Windows no reportó ninguna impresora instalada.")}));
  EXPECT_TRUE(guardadas(base.db()).empty());
  // Y la falla anterior no estorba a la siguiente detección.
  cmd.lpstat_con({"Caja_80"});
  d.detectar();
  EXPECT_EQ(guardadas(base.db()), (std::vector<Guardada>{{"Caja_80", "Caja_80", true}}));
}

TEST(Impresoras, PredeterminadaYEliminarSobreLaFilaElegida) {
  pruebas::BaseTemporal base;
  base->agregar_impresora("caja", "Caja_80", true);
  base->agregar_impresora("Bodega", "Bodega_58");
  base->agregar_impresora("Oficina", "HP_Oficina");
  DialogoImpresoras d(nullptr, base.db());
  auto probadores = pruebas::probar_modelos(d);
  Silenciar s;
  // Answers are used up in this order by the three confirmed deletions further down: No, Yes, Yes.
  s.responder(false).responder(true).responder(true);

  // Sin fila elegida solo se avisa.
  boton(d, "Usar como predeterminada")->click();
  boton(d, "Eliminar")->click();
  EXPECT_EQ(s.mensajes(), (std::vector<MensajeRegistrado>(2, {TIPO_INFO, QStringLiteral("Aviso"),
                                                              QStringLiteral("Selecciona una impresora primero.")})));
  // The two warnings must not consume any answer; otherwise the later deletions would receive the
  // wrong ones.
  EXPECT_EQ(s.guion_pendiente(), 3u);

  // Ordenada por nombre en el sistema al revés, la fila 0 es "Oficina".
  d.tabla()->sortByColumn(1, Qt::DescendingOrder);
  // Descending by system name gives HP_Oficina, Caja_80, Bodega_58. Taking row 0 as an index into
  // the alias order would pick "Bodega" instead, and the next check would catch it.
  d.tabla()->selectRow(0);
  boton(d, "Usar como predeterminada")->click();
  EXPECT_EQ(guardadas(base.db()),
            (std::vector<Guardada>{
                {"Bodega", "Bodega_58", false}, {"caja", "Caja_80", false}, {"Oficina", "HP_Oficina", true}}));
  // La tabla se recargó: la marca está en la fila nueva.
  EXPECT_EQ(celdas(d.tabla(), 0), (QStringList{"Oficina", "caja", "Bodega"}));
  EXPECT_EQ(celdas(d.tabla(), 2), (QStringList{QStringLiteral("Sí"), "", ""}));

  // The row is selected again before each deletion, so the test does not depend on the selection
  // surviving a reload.
  d.tabla()->selectRow(0);
  boton(d, "Eliminar")->click();  // contesta No
  EXPECT_EQ(guardadas(base.db()).size(), 3u);
  EXPECT_EQ(s.mensajes().back(), (MensajeRegistrado{TIPO_PREGUNTA, QStringLiteral("Confirmar"),
                                                    QStringLiteral("¿Eliminar la impresora 'Oficina'?")}));
  d.tabla()->selectRow(0);
  boton(d, "Eliminar")->click();  // Sí: era la predeterminada y no queda ninguna
  EXPECT_EQ(guardadas(base.db()), (std::vector<Guardada>{{"Bodega", "Bodega_58", false}, {"caja", "Caja_80", false}}));
  // The descending sort still holds after the reload: row 0 is "caja" (Caja_80) and row 1 is
  // "Bodega" (Bodega_58), so "Bodega" is the one deleted.
  d.tabla()->selectRow(1);
  boton(d, "Eliminar")->click();
  EXPECT_EQ(guardadas(base.db()), (std::vector<Guardada>{{"caja", "Caja_80", false}}));
  EXPECT_EQ(celdas(d.tabla(), 0), (QStringList{"caja"}));
}

TEST(Impresoras, CerrarPorLaCostura) {
  pruebas::BaseTemporal base;
  base->agregar_impresora("Caja", "Caja_80", true);
  DialogoImpresoras d(nullptr, base.db());
  EXPECT_EQ(d.windowTitle(), QStringLiteral("Impresoras"));
  EXPECT_GE(d.minimumWidth(), 820);
  Silenciar s;
  // The handler has to be in place before ejecutar() runs, since it is what presses "Cerrar" and
  // hands back the dialog's result. Accepted therefore shows that the button accepts the dialog
  // rather than rejecting it.
  s.con_dialogo([](QDialog& dlg) {
    boton(dlg, "Cerrar")->click();
    return dlg.result();
  });
  EXPECT_EQ(ejecutar(d), QDialog::Accepted);
  EXPECT_EQ(s.dialogos(), QStringList{"Impresoras"});
}

}  // namespace
