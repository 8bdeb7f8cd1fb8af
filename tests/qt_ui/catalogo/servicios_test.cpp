// La página de servicios y su formulario, manejados sin pantalla sobre una base temporal.

#include <gtest/gtest.h>

#include "soporte/qt/impresion_qt.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>

#include "nucleo/database.h"
#include "qt_ui/catalogo/servicios_qt.h"
#include "qt_ui/kit/dialogos_qt.h"
#include "qt_ui/kit/registro_paginas_qt.h"
#include "soporte/base_temporal.h"
#include "soporte/qt/modelos_qt.h"

using namespace bruvela;

namespace {

// Builds a row in memory, with no database, so margen_de and minimo_de can be checked alone. The
// optional parameters let a case pass no value at all, which is a different input from 0.0.
Fila servicio(const QString& unidad, std::optional<double> costo, std::optional<double> estimado,
              std::optional<double> minimo) {
  // Names and values are matched by position, seven of each: a column added or moved here must be
  // added or moved in the list of Valor below too.
  auto nombres = std::make_shared<const std::vector<QString>>(
      std::vector<QString>{"id", "nombre", "costo", "unidad", "costo_estimado", "minimo_kg", "permanente"});
  return Fila(nombres, {Valor(1), Valor("X"), Valor(costo), Valor(unidad), Valor(estimado), Valor(minimo), Valor(0)});
}

TEST(ServiciosTextos, MargenYMinimo) {
  struct Caso {
    const char* unidad;
    std::optional<double> costo, estimado, minimo;
    const char* margen;
    const char* minimo_texto;
  };
  // The margin is (costo - estimado) / costo: 25 and 8 give 17 / 25 = 68%, 100 and 120 give -20%,
  // and 80 and 80 give a real 0%, distinct from the dash for a missing or zero estimate.
  const Caso casos[] = {
      {"kilo", 25.0, 8.0, 3.0, "68%", "3 kg"},
      {"kilo", 100.0, 120.0, 2.5, "-20%", "2.5 kg"},
      {"kilo", 30.0, 0.0, 0.0, "—", "—"},  // sin costo estimado no es "0%" ni "100%"
      {"kilo", 30.0, std::nullopt, std::nullopt, "—", "—"},
      {"pieza", 80.0, 80.0, 3.5, "0%", "—"},  // por pieza no hay mínimo aunque se guarde
      {"kilo", 40.0, 10.0, 3.5, "75%", "3.5 kg"},
  };
  for (const Caso& c : casos) {
    const Fila s = servicio(QString::fromLatin1(c.unidad), c.costo, c.estimado, c.minimo);
    // The expected text goes through fromUtf8 because the dash lies outside Latin-1; the unit
    // names are plain ASCII, so fromLatin1 is enough for them.
    EXPECT_EQ(margen_de(s), QString::fromUtf8(c.margen)) << c.margen;
    EXPECT_EQ(minimo_de(s), QString::fromUtf8(c.minimo_texto)) << c.minimo_texto;
  }
}

// Holds a database and the page opened on it. Members are destroyed in reverse order, so the page
// goes before the database it uses. The page's callback captures this, so an object must not be
// copied or moved once abrir() has run.
struct PaginaServicios {
  pruebas::BaseTemporal base;
  std::unique_ptr<TabServicios> tab;
  // Kept as a member so that what probar_modelos returns outlives abrir(); declared after tab, it
  // is released before the page.
  std::vector<pruebas::Probador> probadores;
  // Goes up by one each time the page calls the change callback handed over in abrir(); the tests
  // use it to tell a saved change from a cancelled one.
  int cambios = 0;

  // Tests add their services to the base first and then call this, since refrescar() loads what is
  // stored at that moment. Later changes made directly in the base need another refrescar().
  void abrir() {
    tab = std::make_unique<TabServicios>(
        base.db(), [] { return std::optional<QString>(QStringLiteral("ana")); }, false, [this] { ++cambios; });
    tab->refrescar();
    tab->resize(1100, 600);
    tab->show();
    probadores = pruebas::probar_modelos(*tab);
  }
  // La columna `c` de cada fila, tal como se ve (con el orden que tenga).
  QStringList columna(int c) const {
    // Reads through the proxy rather than the source model, so the rows hidden by the search are
    // left out as well.
    QStringList l;
    for (int r = 0; r < tab->proxy->rowCount(); ++r) l << tab->proxy->index(r, c).data().toString();
    return l;
  }
  // The name must be written exactly as column 1 shows it, star included for the base service. A
  // name that isn't there gives index -1, which is no row.
  void elegir(const QString& nombre) {
    const QStringList n = columna(1);
    tab->tabla->selectRow(static_cast<int>(n.indexOf(nombre)));
  }
};

TEST(TabServicios, ColumnasOrdenYPie) {
  PaginaServicios p;
  // The price of 100 is below the estimated cost of 120, which gives the negative margin (100 -
  // 120) / 100 = -20% needed to test the sorting further down.
  p.base->agregar_servicio(QStringLiteral("Tintorería"), 100.0, false, QStringLiteral("pieza"), 120.0, 0.0);
  // The lowercase initial is deliberate input for the name order: by character code "edredón"
  // would come after "Tintorería". Its estimate of 0 yields the dash in the margin column.
  p.base->agregar_servicio(QStringLiteral("edredón"), 150.0, false, QStringLiteral("pieza"), 0.0, 0.0);
  p.base->agregar_servicio(QStringLiteral("Algodón por kilo"), 30.0, false, QStringLiteral("kilo"), 27.0, 10.0);
  p.abrir();

  // El servicio base va primero, con su estrella; los demás por nombre sin importar mayúsculas.
  EXPECT_EQ(p.columna(1), (QStringList{"★ Lavado por kilo", "Algodón por kilo", "edredón", "Tintorería"}));
  // This list and the ones below follow the same row order as the names above, so position i is
  // the same service in each of them.
  EXPECT_EQ(p.columna(2), (QStringList{"kilo", "kilo", "pieza", "pieza"}));
  EXPECT_EQ(p.columna(3), (QStringList{"$25.00", "$30.00", "$150.00", "$100.00"}));
  EXPECT_EQ(p.columna(5), (QStringList{"68%", "10%", "—", "-20%"}));
  EXPECT_EQ(p.columna(6), (QStringList{"3 kg", "10 kg", "—", "—"}));
  EXPECT_EQ(p.tab->pie->text(), QStringLiteral("4 servicio(s). Doble clic para editar."));

  // Por número, nunca por texto: "10%" después de "-20%" y el "—" como −100 %, al principio.
  p.tab->tabla->sortByColumn(5, Qt::AscendingOrder);
  // If the dash counted as 0 % it would land between "-20%" and "10%".
  EXPECT_EQ(p.columna(5), (QStringList{"—", "-20%", "10%", "68%"}));
  p.tab->tabla->sortByColumn(6, Qt::DescendingOrder);
  // Compared as text, "3 kg" would come before "10 kg" in descending order. The two services by
  // the piece have no minimum and fall to the end.
  EXPECT_EQ(p.columna(6), (QStringList{"10 kg", "3 kg", "—", "—"}));
  p.tab->tabla->sortByColumn(1, Qt::AscendingOrder);
  // Once the user sorts by name the base service loses its first place and goes under L, so the
  // star takes no part in the comparison.
  EXPECT_EQ(p.columna(1), (QStringList{"Algodón por kilo", "edredón", "★ Lavado por kilo", "Tintorería"}));

  // El base conserva su estrella con otro nombre.
  const auto base_id = p.base->servicio_base()->entero("id");
  // Edited straight in the base, behind the page's back, so the new name shows only after
  // refrescar().
  p.base->editar_servicio(base_id, QStringLiteral("Lavado y secado"), 26.0);
  p.tab->refrescar();
  EXPECT_TRUE(p.columna(1).contains(QStringLiteral("★ Lavado y secado")));
}

TEST(TabServicios, BotonesSiguenLaSeleccionYEliminarRetira) {
  PaginaServicios p;
  p.base->agregar_servicio(QStringLiteral("Planchado"), 18.0);
  p.abrir();
  EXPECT_TRUE(p.tab->boton_agregar->isEnabled());
  EXPECT_FALSE(p.tab->boton_editar->isEnabled());
  EXPECT_FALSE(p.tab->boton_eliminar->isEnabled());

  // Only the selection separates this from the checks above: editing and deleting need a chosen
  // row, while adding is enabled without one.
  p.elegir(QStringLiteral("Planchado"));
  EXPECT_TRUE(p.tab->boton_editar->isEnabled());
  EXPECT_TRUE(p.tab->boton_eliminar->isEnabled());

  // Una búsqueda que deja fuera al elegido apaga los botones; otra que lo trae no lo vuelve a elegir solo.
  p.tab->busqueda->setText(QStringLiteral("lavado"));
  EXPECT_FALSE(p.tab->boton_editar->isEnabled());
  p.tab->busqueda->clear();
  p.elegir(QStringLiteral("Planchado"));

  // Must exist before eliminar() asks anything: it supplies the answer and records the messages
  // that the checks read.
  Silenciar s;
  s.responder(false);
  p.tab->eliminar();
  EXPECT_EQ(s.mensajes().back(), (MensajeRegistrado{TIPO_PREGUNTA, "Confirmar", "¿Eliminar 'Planchado'?"}));
  // Two rows, the base service and "Planchado": answering no removes nothing and calls no
  // callback.
  EXPECT_EQ(p.columna(1).size(), 2);
  EXPECT_EQ(p.cambios, 0);

  s.responder(true);
  // There is no new elegir() before this call, so it also depends on the row staying selected
  // after the refusal.
  p.tab->eliminar();
  EXPECT_EQ(p.columna(1), QStringList{"★ Lavado por kilo"});
  EXPECT_EQ(p.cambios, 1);
  EXPECT_FALSE(p.tab->boton_editar->isEnabled());
  EXPECT_FALSE(p.tab->boton_eliminar->isEnabled());
  // Retirado, no borrado: sigue en el mapa de unidades.
  EXPECT_EQ(p.base->unidades_de_servicios().size(), 2u);

  // Sin nada elegido, ni pregunta ni cambio.
  const auto antes = s.mensajes().size();
  // The record still holds the two earlier questions, which is why the check compares against the
  // count taken before instead of expecting an empty list.
  p.tab->eliminar();
  p.tab->editar();
  EXPECT_EQ(s.mensajes().size(), antes);
  EXPECT_TRUE(s.dialogos().isEmpty());
}

TEST(FormularioServicio, NuevoEmpiezaPorPiezaYLaUnidadCambiaElFormulario) {
  pruebas::BaseTemporal base;
  // Without a third argument the form creates a service; the editing tests pass the stored row
  // there.
  FormularioServicio f(nullptr, base.db());
  EXPECT_EQ(f.windowTitle(), QStringLiteral("Agregar servicio"));
  EXPECT_EQ(f.unidad->currentData().toString(), QStringLiteral("pieza"));
  EXPECT_EQ(f.etiqueta_precio->text(), QStringLiteral("Costo *"));
  // isHidden() is used because the form is not shown here: isVisible() would be false for the
  // block whatever the unit.
  EXPECT_TRUE(f.bloque_minimo->isHidden());
  EXPECT_EQ(f.precio->value(), 0.0);
  EXPECT_TRUE(f.findChildren<QLabel*>().end() != std::find_if(f.findChildren<QLabel*>().begin(),
                                                              f.findChildren<QLabel*>().end(),
                                                              [](QLabel* l) { return l->text() == EJEMPLOS; }));

  // The unit is looked up by its stored key, so the test depends neither on the order of the
  // options nor on their visible text.
  f.unidad->setCurrentIndex(f.unidad->findData(QStringLiteral("kilo")));
  EXPECT_EQ(f.etiqueta_precio->text(), QStringLiteral("Precio por kilo *"));
  EXPECT_FALSE(f.bloque_minimo->isHidden());
}

TEST(FormularioServicio, PreguntaDePerdidaYRechazos) {
  pruebas::BaseTemporal base;
  // Counted rather than assumed, since a fresh base already brings its own service.
  const auto antes = base->listar_servicios().size();

  // Nombre en blanco: se rechaza antes de cualquier pregunta.
  {
    Silenciar s;
    FormularioServicio f(nullptr, base.db());
    f.nombre->setText(QStringLiteral("   "));
    f.precio->setValue(10.0);
    // An estimate of 50 over a price of 10 would also set off the loss question. Finding the error
    // as the only message proves that the name is checked first.
    f.costo_estimado->setValue(50.0);
    f.guardar();
    EXPECT_EQ(
        s.mensajes(),
        (std::vector<MensajeRegistrado>{{TIPO_ERROR, "Falta un dato", "El nombre del servicio es obligatorio."}}));
    EXPECT_FALSE(f.guardado);
  }
  // Un centavo por encima del precio: se pregunta; "No" deja el diálogo abierto con lo escrito.
  {
    Silenciar s;
    s.responder(false);
    FormularioServicio f(nullptr, base.db());
    f.nombre->setText(QStringLiteral("Edredón"));
    f.precio->setValue(1250.0);
    // The smallest possible excess, 1250.01 over 1250.00, together with the equal amounts tried
    // later, pins the comparison as strictly greater. Amounts over a thousand also exercise the
    // separator in the text.
    f.costo_estimado->setValue(1250.01);
    f.guardar();
    ASSERT_EQ(s.mensajes().size(), 1u);
    EXPECT_EQ(s.mensajes()[0],
              (MensajeRegistrado{TIPO_PREGUNTA, "Confirmar",
                                 "El costo estimado ($1,250.01) es MAYOR que el precio ($1,250.00).\n\n"
                                 "Este servicio se estaría dando a pérdida. ¿Es correcto?"}));
    EXPECT_FALSE(f.guardado);
    EXPECT_EQ(f.nombre->text(), QStringLiteral("Edredón"));
    EXPECT_EQ(base->listar_servicios().size(), antes);
    // Iguales: no pregunta y guarda.
    f.costo_estimado->setValue(1250.0);
    // The same form is saved again after the refusal, so answering no must leave it usable. The
    // message count stays at 1 because the record accumulates.
    f.guardar();
    EXPECT_EQ(s.mensajes().size(), 1u);
    EXPECT_TRUE(f.guardado);
    EXPECT_EQ(base->listar_servicios().size(), antes + 1);
  }
  // Precio 0: el formulario lo deja pasar y el almacén lo rechaza con su oración.
  {
    Silenciar s;
    FormularioServicio f(nullptr, base.db());
    f.nombre->setText(QStringLiteral("Tenis"));
    // The price is left at the 0.0 a new form starts with. Comparing the whole list shows that no
    // loss question came before the rejection.
    f.guardar();
    EXPECT_EQ(s.mensajes(), (std::vector<MensajeRegistrado>{
                                {TIPO_ERROR, "Error de validación", "El costo del servicio debe ser mayor a cero."}}));
    EXPECT_FALSE(f.guardado);
    EXPECT_EQ(f.nombre->text(), QStringLiteral("Tenis"));
  }
}

TEST(FormularioServicio, EditarPasaTodoYPorPiezaGuardaMinimoCero) {
  pruebas::BaseTemporal base;
  const auto id = base->agregar_servicio(QStringLiteral("Algodón"), 30.0, false, QStringLiteral("kilo"), 12.0, 4.0);

  // Todos los campos llegan al almacén: unidad, costo estimado y mínimo, no solo nombre y precio.
  {
    Silenciar s;
    FormularioServicio f(nullptr, base.db(), *base->obtener_servicio(id));
    EXPECT_EQ(f.windowTitle(), QStringLiteral("Editar servicio"));
    EXPECT_EQ(f.minimo->value(), 4.0);
    // The spaces at both ends must be gone in the stored name, which is read back below as
    // "Algodón fino".
    f.nombre->setText(QStringLiteral("  Algodón fino "));
    f.precio->setValue(35.5);
    f.costo_estimado->setValue(10.25);
    f.minimo->setValue(2.5);
    f.guardar();
    // On failure it prints the last message shown, which says why the save was refused; the
    // empty() test avoids calling back() on an empty list.
    ASSERT_TRUE(f.guardado) << (s.mensajes().empty() ? "" : s.mensajes().back().texto.toStdString());
    const Fila g = *base->obtener_servicio(id);
    EXPECT_EQ(g.texto("nombre"), QStringLiteral("Algodón fino"));
    // Exact comparison works because 35.5, 10.25 and 2.5 have exact binary representations; a
    // value such as 0.1 would not.
    EXPECT_EQ(g.real("costo"), 35.5);
    EXPECT_EQ(g.real("costo_estimado"), 10.25);
    EXPECT_EQ(g.real("minimo_kg"), 2.5);
    EXPECT_EQ(g.texto("unidad"), QStringLiteral("kilo"));
  }
  // A pieza: el mínimo escondido no se guarda.
  {
    Silenciar s;
    FormularioServicio f(nullptr, base.db(), *base->obtener_servicio(id));
    f.unidad->setCurrentIndex(f.unidad->findData(QStringLiteral("pieza")));
    // Changing the unit hides the minimum without clearing it, so the zero read back below has to
    // come from the saving step.
    EXPECT_EQ(f.minimo->value(), 2.5);
    f.guardar();
    ASSERT_TRUE(f.guardado);
    const Fila g = *base->obtener_servicio(id);
    EXPECT_EQ(g.texto("unidad"), QStringLiteral("pieza"));
    EXPECT_EQ(g.real("minimo_kg"), 0.0);
  }
  // El servicio base lleva su propia ayuda.
  FormularioServicio b(nullptr, base.db(), *base->servicio_base());
  bool con_ayuda = false;
  // findChildren also looks inside nested widgets, so the help text is found wherever the layout
  // places its label.
  for (QLabel* l : b.findChildren<QLabel*>()) con_ayuda |= l->text().startsWith("Es el servicio principal");
  EXPECT_TRUE(con_ayuda);
}

TEST(TabServicios, AgregarYEditarDesdeLaPagina) {
  PaginaServicios p;
  p.abrir();
  Silenciar s;
  // Plays the user when the page opens its form, so it has to be queued before agregar(). It
  // returns the result the form itself ended with, so a refused save isn't passed off as accepted.
  s.con_dialogo([](QDialog& d) {
    // A cast to a reference throws if the page opens some other dialog, and the test then fails
    // instead of going on.
    auto& f = dynamic_cast<FormularioServicio&>(d);
    f.nombre->setText(QStringLiteral("Planchado por prenda"));
    f.precio->setValue(15.0);
    f.guardar();
    return d.result();
  });
  p.tab->agregar();
  EXPECT_EQ(p.columna(1), (QStringList{"★ Lavado por kilo", "Planchado por prenda"}));
  EXPECT_EQ(p.cambios, 1);

  // Cancelado: nada cambia ni avisa.
  p.elegir(QStringLiteral("Planchado por prenda"));
  s.con_dialogo([](QDialog&) { return int(QDialog::Rejected); });
  p.tab->editar();
  EXPECT_EQ(p.cambios, 1);

  s.con_dialogo([](QDialog& d) {
    auto& f = dynamic_cast<FormularioServicio&>(d);
    // Checks that the form opens with the selected row's data; the selection made before the
    // cancelled edit is still in force.
    EXPECT_EQ(f.nombre->text(), QStringLiteral("Planchado por prenda"));
    f.precio->setValue(17.0);
    f.guardar();
    return d.result();
  });
  p.tab->editar();
  EXPECT_EQ(p.cambios, 2);
  EXPECT_EQ(p.columna(3), (QStringList{"$25.00", "$17.00"}));
  EXPECT_TRUE(p.tab->boton_editar->isEnabled());  // sigue elegido tras recargar
}

TEST(TabServicios, SeRegistraEnElRielConSuLugar) {
  const EntradaPagina* e = pagina_registrada(QStringLiteral("servicios"));
  ASSERT_NE(e, nullptr);
  // Checked here because the factory is called further down.
  ASSERT_TRUE(e->fabrica);
  EXPECT_EQ(e->etiqueta, QStringLiteral("✨ Servicios"));
  EXPECT_EQ(e->grupo, QStringLiteral("cobros"));
  EXPECT_EQ(e->orden, 20);
  EXPECT_FALSE(e->permiso.has_value());
  pruebas::BaseTemporal base;
  // The catalogue, counter and shift callbacks are left empty, so the page must be buildable
  // without them. Designated initializers have to follow the order in which the fields are
  // declared.
  ContextoPagina ctx{.db = base.db(),
                     .empleado_getter = [] { return QStringLiteral("ana"); },
                     .permisos = {},
                     .al_cambiar_catalogo = {},
                     .actualizar_contadores = {},
                     .pintar_turno = {}};
  // Owned by this test and declared after base, so the page is destroyed before the database it
  // was built on.
  std::unique_ptr<QWidget> w(e->fabrica(ctx));
  EXPECT_NE(dynamic_cast<TabServicios*>(w.get()), nullptr);
  EXPECT_NE(dynamic_cast<bruvela::Pagina*>(w.get()), nullptr);
}

}  // namespace
