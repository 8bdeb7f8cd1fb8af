// Ajustes del ticket: cómo abre con lo guardado, la vista previa, los renglones fijos y los
// caminos de guardar y cancelar por la costura del kit.

#include <gtest/gtest.h>

#include "soporte/qt/impresion_qt.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTest>

#include "dispositivos/ticket.h"
#include "nucleo/database.h"
#include "qt_ui/dispositivos/ticket_config_qt.h"
#include "qt_ui/dispositivos/ticket_qt.h"
#include "qt_ui/kit/dialogos_qt.h"
#include "qt_ui/kit/tablas_qt.h"
#include "soporte/base_temporal.h"
#include "soporte/qt/guion_qt.h"
#include "soporte/qt/modelos_qt.h"

using namespace bruvela;
using pruebas::boton;
using pruebas::hijo;

namespace {

// Opens the ticket settings dialog on a throwaway database, works its widgets by object name, and
// reads the outcome from config_actual() or from the stored configuration. Where a test seeds
// ticket_config it does so before building the dialog, because the expected opening state comes
// from what is stored by then. textos_de turns the active extra lines into "position:text" strings
// in list order, so one comparison checks content, placement and order together. The tests that
// expect messages or run the dialog modally hold a Silenciar, which records those messages and
// runs the scripted steps.
QStringList textos_de(const Json& config) {
  QStringList r;
  for (const CampoExtra& c : campos_extra_activos(config.at("campos_extra"))) r << c.posicion + ":" + c.texto;
  return r;
}

TEST(ConfigTicket, AbreEnLaOpcionGuardadaOLaMasCercana) {
  struct Caso {
    const char* guardado;  // objeto JSON de ticket_config
    const char* familia;
    int tamano;
    int papel;
    int escala;
  };
  // Size and paper go to the closest option: 700 is 124 away from 576 and 150 from 850, so it
  // opens on 576. A tie takes the smaller: 480 is 96 from both 384 and 576 and opens on 384. Scale
  // doesn't work that way: 95 opens on 75, not on 90, and so does 1e300, while a missing scale
  // opens on 100. An unknown font or a size that isn't a number falls back to the default.
  const Caso casos[] = {
      {"", "Courier New", 20, 576, 100},
      {R"({"fuente_tamano": 21, "ancho_papel_px": 480})", "Courier New", 20, 384, 100},  // empates: el primero
      {R"({"fuente_tamano": 25, "ancho_papel_px": 700})", "Courier New", 24, 576, 100},
      {R"({"fuente_tamano": 99, "ancho_papel_px": 5000, "escala_contenido": 125})", "Courier New", 30, 850, 125},
      {R"({"fuente_tamano": 8, "ancho_papel_px": 10, "escala_contenido": 95})", "Courier New", 20, 384, 75},
      {R"({"fuente_familia": "Tahoma", "fuente_tamano": "grande", "escala_contenido": 1e300})", "Tahoma", 20, 576, 75},
      {R"({"fuente_familia": "Comic Sans", "fuente_tamano": 26.9})", "Courier New", 26, 576, 100},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.guardado);
    pruebas::BaseTemporal base;
    // The empty string stands for a database where the key was never written, so that case checks
    // the defaults.
    if (*c.guardado) base->set_config("ticket_config", QString::fromUtf8(c.guardado));
    DialogoConfigTicket d(nullptr, base.db(), QStringLiteral("Lavandería Prueba"));
    const Json actual = d.config_actual();
    EXPECT_EQ(actual.at("fuente_familia").get<std::string>(), c.familia);
    EXPECT_EQ(actual.at("fuente_tamano").get<int>(), c.tamano);
    EXPECT_EQ(actual.at("ancho_papel_px").get<int>(), c.papel);
    EXPECT_EQ(actual.at("escala_contenido").get<int>(), c.escala);
  }
}

TEST(ConfigTicket, CombosEnElOrdenDeLasTablas) {
  pruebas::BaseTemporal base;
  DialogoConfigTicket d(nullptr, base.db());
  auto items = [](QComboBox* c) {
    QStringList r;
    for (int i = 0; i < c->count(); ++i) r << c->itemText(i);
    return r;
  };
  EXPECT_EQ(items(hijo<QComboBox>(d, "familia")).size(), 8);
  // The order is part of the contract for this file too: CancelarNoGuardaNada picks index 5, which
  // is "30" here.
  EXPECT_EQ(items(hijo<QComboBox>(d, "tamano")), (QStringList{"20", "22", "24", "26", "28", "30"}));
  EXPECT_EQ(items(hijo<QComboBox>(d, "escala")), (QStringList{"75%", "90%", "100%", "110%", "125%", "150%"}));
  EXPECT_EQ(hijo<QComboBox>(d, "posicion")->currentText(), QStringLiteral("Al final del ticket"));
  EXPECT_EQ(d.windowTitle(), QStringLiteral("Configuración del ticket"));
}

TEST(ConfigTicket, LaVistaPreviaSeVeDelMismoAnchoConCualquierPapel) {
  pruebas::BaseTemporal base;
  DialogoConfigTicket d(nullptr, base.db());
  auto* caja = d.findChild<QScrollArea*>();
  auto* vista = hijo<QLabel>(d, "vista_ticket");
  // Both pointers are dereferenced from here on, so a missing widget has to end the test.
  ASSERT_TRUE(caja && vista);
  EXPECT_EQ(caja->size(), QSize(ANCHO_PREVIA, ALTO_PREVIA));
  QComboBox* papel = hijo<QComboBox>(d, "papel");
  // Holds one height per paper, in combo order, so altos[0] and altos[2] compare the first and
  // third widths offered.
  std::vector<int> altos;
  for (int i = 0; i < papel->count(); ++i) {
    papel->setCurrentIndex(i);
    // If no image was drawn, the label's text goes into the failure output, which tells more than
    // a null pixmap.
    ASSERT_FALSE(vista->pixmap().isNull()) << vista->text().toStdString();
    EXPECT_EQ(vista->pixmap().width(), ancho_util(caja));
    EXPECT_EQ(vista->size(), vista->pixmap().size());
    altos.push_back(vista->pixmap().height());
  }
  // Un papel más angosto acomoda la misma letra en menos ancho: la imagen escalada sale más alta.
  EXPECT_GT(altos[0], altos[2]);
  // Checked again after going through the papers: a taller image must scroll inside the box, not
  // stretch it.
  EXPECT_EQ(caja->size(), QSize(ANCHO_PREVIA, ALTO_PREVIA));

  // Las negritas también redibujan.
  const QImage antes = vista->pixmap().toImage();
  // Flips the box instead of setting it, so the image has to change whatever state the dialog
  // opened with. The box is found by its visible text.
  for (auto* c : d.findChildren<QCheckBox*>())
    if (c->text() == QStringLiteral("Negritas")) c->setChecked(!c->isChecked());
  EXPECT_NE(vista->pixmap().toImage(), antes);
}

TEST(ConfigTicket, RenglonesFijosAgregarYQuitar) {
  pruebas::BaseTemporal base;
  // Three stored shapes at once: a label and value pair without a position, a blank text, and a
  // text with its position. The first is read as "RFC: ABC123" at the end, the default place.
  base->set_config("ticket_config", QStringLiteral(R"({"campos_extra": [{"etiqueta": "RFC", "valor": "ABC123"},
                                                       {"texto": "  "}, {"texto": "Tel 555", "posicion": "arriba"}]})"));
  DialogoConfigTicket d(nullptr, base.db(), QStringLiteral("Lavandería Prueba"));
  // Held in a variable so that it lives through the adding, sorting and removing below.
  auto probadores = pruebas::probar_modelos(d);
  // Los guardados llegan normalizados: la forma vieja se une y el vacío se va.
  EXPECT_EQ(textos_de(d.config_actual()), (QStringList{"final:RFC: ABC123", "arriba:Tel 555"}));

  auto* texto = hijo<QLineEdit>(d, "texto_campo");
  auto* posicion = hijo<QComboBox>(d, "posicion");
  auto* vista = hijo<QLabel>(d, "vista_ticket");
  // Height with two extra lines, compared later with three to show that adding a line redraws the
  // preview.
  const int alto_antes = vista->pixmap().height();

  texto->setText("   ");
  boton(d, "Agregar")->click();
  EXPECT_EQ(textos_de(d.config_actual()).size(), 2) << "un renglón en blanco no se agrega";

  // Chosen by the item's data, "arriba", because the visible text is a longer phrase.
  posicion->setCurrentIndex(posicion->findData(QStringLiteral("arriba")));
  texto->setText("  Síguenos en Facebook  ");
  QTest::keyClick(texto, Qt::Key_Return);  // Enter también agrega
  // The field empties after a successful add, ready for the next line; the stored text has lost
  // its outer spaces.
  EXPECT_TRUE(texto->text().isEmpty());
  EXPECT_EQ(textos_de(d.config_actual()),
            (QStringList{"final:RFC: ABC123", "arriba:Tel 555", "arriba:Síguenos en Facebook"}));
  EXPECT_GT(vista->pixmap().height(), alto_antes);
  // En el ticket sale justo debajo de quien atendió, tras los que ya estaban arriba.
  const QStringList renglones =
      disenar_ticket("X", venta_de_muestra(), detalle_de_muestra(), d.config_actual()).renglones();
  const int atendido = renglones.indexOf(QStringLiteral("Atendido por: mostrador"));
  // indexOf returns -1 when the line is missing, and atendido + 1 would then point at the first
  // line of the ticket.
  ASSERT_GE(atendido, 0) << renglones.join('\n').toStdString();
  EXPECT_EQ(renglones.value(atendido + 1), QStringLiteral("Tel 555"));
  EXPECT_EQ(renglones.value(atendido + 2), QStringLiteral("Síguenos en Facebook"));

  // Con la tabla ordenada por posición se quita lo que se ve elegido, no el de la misma posición en la lista.
  auto* tabla = hijo<TablaProporcional>(d, "campos");
  boton(d, "Quitar")->click();  // sin selección no pasa nada
  EXPECT_EQ(textos_de(d.config_actual()).size(), 3);
  // The list is RFC, Tel 555, Síguenos; sorted by position, the view shows the two "arriba" rows
  // first and RFC in row 2. Using view row 2 directly as a list index would remove Síguenos, so
  // the row has to be mapped back to the list.
  tabla->sortByColumn(1, Qt::AscendingOrder);  // "arriba" antes que "final"
  tabla->selectRow(2);                         // en la vista: el del final
  EXPECT_EQ(tabla->model()->index(2, 0).data().toString(), QStringLiteral("RFC: ABC123"));
  boton(d, "Quitar")->click();
  EXPECT_EQ(textos_de(d.config_actual()), (QStringList{"arriba:Tel 555", "arriba:Síguenos en Facebook"}));

  tabla->sortByColumn(0, Qt::DescendingOrder);  // por texto: "Tel 555" primero
  tabla->selectRow(0);
  boton(d, "Quitar")->click();
  EXPECT_EQ(textos_de(d.config_actual()), (QStringList{"arriba:Síguenos en Facebook"}));
}

// Un renglón más largo de lo que cabe, o uno de más, se rechaza con su mensaje y la lista queda igual.
TEST(ConfigTicket, RenglonesDemasiadoLargosOMuchos) {
  pruebas::BaseTemporal base;
  DialogoConfigTicket d(nullptr, base.db(), QStringLiteral("Lavandería Prueba"));
  auto* texto = hijo<QLineEdit>(d, "texto_campo");
  Silenciar s;
  // One character over the limit of 120, so the check is made right at its edge.
  texto->setText(QString(121, QChar('x')));
  boton(d, "Agregar")->click();
  ASSERT_EQ(s.mensajes().size(), 1u);
  EXPECT_EQ(s.mensajes()[0],
            (MensajeRegistrado{TIPO_ERROR, "Renglón muy largo",
                               "Un renglón del ticket no puede pasar de 120 caracteres (tiene 121)."}));
  EXPECT_TRUE(textos_de(d.config_actual()).isEmpty());
  EXPECT_EQ(texto->text().size(), 121);  // lo escrito se queda para corregirlo

  // Fills the list exactly to its limit. The long line refused above never entered it, so all
  // twenty fit and the next one is the first to be turned away.
  for (int i = 0; i < 20; ++i) {
    texto->setText(QStringLiteral("Renglón %1").arg(i));
    boton(d, "Agregar")->click();
  }
  texto->setText(QStringLiteral("Uno más"));
  boton(d, "Agregar")->click();
  EXPECT_EQ(s.mensajes().back(),
            (MensajeRegistrado{TIPO_ERROR, "Demasiados renglones", "El ticket admite hasta 20 renglones extra."}));
  EXPECT_EQ(textos_de(d.config_actual()).size(), 20);
}

TEST(ConfigTicket, GuardarPorLaCostura) {
  pruebas::BaseTemporal base;
  DialogoConfigTicket d(nullptr, base.db());
  Silenciar s;
  // The steps are registered before ejecutar(d), which runs the dialog modally; they act on it
  // while it is open, and the returned value is the result left by the last click.
  s.con_dialogo([](QDialog& dlg) {
    auto* familia = hijo<QComboBox>(dlg, "familia");
    familia->setCurrentIndex(familia->findText("Arial"));
    auto* tamano = hijo<QComboBox>(dlg, "tamano");
    tamano->setCurrentIndex(tamano->findText("26"));
    auto* papel = hijo<QComboBox>(dlg, "papel");
    papel->setCurrentIndex(papel->findData(384));
    auto* escala = hijo<QComboBox>(dlg, "escala");
    escala->setCurrentIndex(escala->findText("90%"));
    // Leaves "Negritas" on and every other box off, whatever the defaults were. That is why
    // mostrar_logo is expected to be false.
    for (auto* c : dlg.findChildren<QCheckBox*>()) c->setChecked(c->text() == QStringLiteral("Negritas"));
    hijo<QLineEdit>(dlg, "texto_campo")->setText("RFC ABC123456T1A");
    boton(dlg, "Agregar")->click();
    boton(dlg, "Guardar")->click();
    return dlg.result();
  });
  EXPECT_EQ(ejecutar(d), QDialog::Accepted);
  EXPECT_TRUE(d.guardado);
  EXPECT_TRUE(s.mensajes().empty());
  const Json guardada = base->get_ticket_config();
  const Json esperada = Json::parse(R"({"fuente_familia": "Arial", "fuente_tamano": 26, "mostrar_logo": false,
      "negrita": true, "campos_extra": [{"texto": "RFC ABC123456T1A", "posicion": "final"}],
      "ancho_papel_px": 384, "escala_contenido": 90})");
  // Compares the whole object, so a key too many or too few fails as well as a wrong value.
  EXPECT_EQ(guardada, esperada) << guardada.dump();

  // Abre de nuevo con lo guardado.
  DialogoConfigTicket otra(nullptr, base.db());
  EXPECT_EQ(otra.config_actual(), esperada);
}

TEST(ConfigTicket, CancelarNoGuardaNada) {
  pruebas::BaseTemporal base;
  // The size 21 isn't among the options and "otra_clave" isn't a setting the dialog writes.
  // Comparing the raw string at the end therefore also catches a cancel that merely rewrote the
  // configuration in normalized form.
  const QString original = QStringLiteral(R"({"fuente_tamano": 21, "otra_clave": 5})");
  base->set_config("ticket_config", original);
  DialogoConfigTicket d(nullptr, base.db());
  Silenciar s;
  s.con_dialogo([](QDialog& dlg) {
    hijo<QComboBox>(dlg, "tamano")->setCurrentIndex(5);
    hijo<QLineEdit>(dlg, "texto_campo")->setText("Tel 555");
    boton(dlg, "Agregar")->click();
    boton(dlg, "Cancelar")->click();
    return dlg.result();
  });
  EXPECT_EQ(ejecutar(d), QDialog::Rejected);
  EXPECT_FALSE(d.guardado);
  EXPECT_EQ(base->get_config("ticket_config"), original);
}

}  // namespace
