// El diálogo de servicios: la vista previa del cobro, lo que acepta y lo que rechaza, y la báscula
// abierta solo mientras el diálogo la muestra.

#include <gtest/gtest.h>

#include "soporte/qt/impresion_qt.h"

#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "nucleo/database.h"
#include "qt_ui/caja/servicio_qt.h"
#include "qt_ui/kit/dialogos_qt.h"
#include "qt_ui/kit/estilos_qt.h"
#include "servicio_bascula_prueba.h"
#include "soporte/bascula_pty.h"
#include "soporte/base_temporal.h"

using namespace bruvela;
using pruebas::boton_con_texto;

namespace {

// El servicio base ("Lavado por kilo", $25, mínimo 3 kg) va primero; estos van detrás por nombre.
struct Catalogo {
  pruebas::BaseTemporal base;
  Catalogo() {
    // The only service here charged by the piece. The tests switch to it to see whole quantities
    // enforced, the preview disappear and the scale let go.
    base->agregar_servicio(QStringLiteral("Planchado"), 15.0, false, QStringLiteral("pieza"));
    // Charged by the kilo at $10 and, unlike the base service, with no minimum. That makes it the
    // one where a small weight can round down to nothing.
    base->agregar_servicio(QStringLiteral("Secado"), 10.0, false, QStringLiteral("kilo"), 2.0, 0.0);
    base->agregar_servicio(QStringLiteral("Tintorería"), 18.5, false, QStringLiteral("kilo"), 2.0, 0.0);
  }
  Database& db() { return base.db(); }
};

// Pointers to widgets that belong to the dialog. They are valid only while it lives, and one is
// null when its widget was not found.
struct Partes {
  QComboBox* combo;
  QLineEdit* entrada;
  QLabel* cobro;
  QLabel* linea;
  QFrame* marco;
  QPushButton* usar;
  QPushButton* agregar;
};

Partes partes(DialogoElegirServicio& d) {
  // The values must follow the order of the fields in Partes. The combo is looked up by type
  // alone, so a second combo in the dialog would make this lookup ambiguous; the entry, the labels
  // and the frame are found by object name, and the buttons by their text.
  return {d.findChild<QComboBox*>(),
          d.findChild<QLineEdit*>(QStringLiteral("cantidad")),
          d.findChild<QLabel*>(QStringLiteral("cobro")),
          d.findChild<QLabel*>(QStringLiteral("linea_bascula")),
          d.findChild<QFrame*>(QStringLiteral("marco_bascula")),
          boton_con_texto<QPushButton>(d, QStringLiteral("Usar este peso")),
          boton_con_texto<QPushButton>(d, QStringLiteral("Agregar a la venta"))};
}

void elegir(QComboBox* combo, const QString& nombre) {
  // The separator is part of the match, so a service whose name merely begins with the same word
  // is not picked by mistake. A missing service is recorded as a failure, but the test goes on
  // with the old selection.
  for (int i = 0; i < combo->count(); ++i)
    if (combo->itemText(i).startsWith(nombre + QStringLiteral(" — "))) {
      combo->setCurrentIndex(i);
      return;
    }
  ADD_FAILURE() << "sin servicio " << nombre.toStdString();
}

bool esperar_texto(QLabel* l, const QString& texto) {
  // Keeps the event loop running while it waits, for up to three seconds. A plain sleep would
  // block the events that update the label.
  return QTest::qWaitFor([&] { return l->text() == texto; }, 3000);
}

TEST(DialogoElegirServicio, SinServiciosSoloElAvisoYCerrar) {
  pruebas::BaseTemporal base;
  // The test database already comes with a base service, so leaving the catalogue alone would not
  // give an empty list. All of them are switched off instead.
  base->conn().ejecutar("UPDATE servicios SET activo = 0");
  DialogoElegirServicio d(nullptr, base.db());
  EXPECT_EQ(d.windowTitle(), QStringLiteral("Agregar servicio"));
  EXPECT_EQ(d.findChild<QComboBox*>(), nullptr);
  EXPECT_EQ(d.findChild<QLineEdit*>(), nullptr);
  bool aviso = false;
  for (auto* l : d.findChildren<QLabel*>())
    aviso |= l->text() == QStringLiteral(
                              "No hay servicios registrados. Agrega uno en la pantalla «Servicios» antes "
                              "de continuar.");
  EXPECT_TRUE(aviso);
  const auto botones = d.findChildren<QPushButton*>();
  // With no services there is nothing to add, so Cerrar must be the only button, and it has to end
  // as a rejection with no service chosen.
  ASSERT_EQ(botones.size(), 1);
  EXPECT_EQ(botones[0]->text(), QStringLiteral("Cerrar"));
  botones[0]->click();
  EXPECT_EQ(d.result(), QDialog::Rejected);
  EXPECT_FALSE(d.servicio);
}

TEST(DialogoElegirServicio, ListaCaptionsYVistaPreviaDelCobro) {
  Catalogo c;
  DialogoElegirServicio d(nullptr, c.db());
  Partes p = partes(d);
  // These three are dereferenced below; stopping here gives a clear failure instead of a crash on
  // a null pointer.
  ASSERT_TRUE(p.combo && p.entrada && p.cobro);
  ASSERT_EQ(p.combo->count(), 4);
  EXPECT_EQ(p.combo->itemText(0), QStringLiteral("Lavado por kilo — $25.00"));
  EXPECT_EQ(p.combo->itemText(3), QStringLiteral("Tintorería — $18.50"));
  EXPECT_EQ(p.entrada->text(), QStringLiteral("1"));
  // The initial "1" is selected, so the first key the cashier types replaces it rather than adding
  // to it.
  EXPECT_EQ(p.entrada->selectedText(), QStringLiteral("1"));

  // Paso 1 kg al más cercano; el servicio base cobra $25 el kilo con mínimo de 3 kg.
  struct Caso {
    const char* tecleado;
    const char* vista;
    // Left empty in the cases without a preview, where the colour is not checked.
    QString color;
  };
  // The weight is rounded first and raised to the minimum afterwards. 2.2 becomes 2 and then 3, so
  // 3 x $25 = $75 with the note about the minimum; 3.4 becomes 3 with the note about rounding; 5
  // stays as typed, has no note and uses the other colour. A decimal comma is accepted, but
  // exponents, inf and nan are not.
  const Caso casos[] = {
      {"2.2", "Se cobra: 3 kg · $75.00  (mínimo de 3 kg)", PELIGRO},
      {"2,5", "Se cobra: 3 kg · $75.00  (mínimo de 3 kg)", PELIGRO},
      {"3.4", "Se cobra: 3 kg · $75.00  (redondeado)", PELIGRO},
      {"4.4", "Se cobra: 4 kg · $100.00  (redondeado)", PELIGRO},
      {"5", "Se cobra: 5 kg · $125.00", EXITO},
      {" 3 ", "Se cobra: 3 kg · $75.00", EXITO},
      {"0", "", {}},
      {"-2", "", {}},
      {"inf", "", {}},
      {"nan", "", {}},
      {"1e3", "", {}},
      {"tres", "", {}},
      {"", "", {}},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.tecleado);
    p.entrada->setText(QString::fromUtf8(caso.tecleado));
    // The same dialog runs through all the cases, so the empty ones also prove that the preview of
    // the previous weight is cleared.
    EXPECT_EQ(p.cobro->text(), QString::fromUtf8(caso.vista));
    if (!caso.color.isEmpty()) {
      EXPECT_TRUE(p.cobro->styleSheet().contains(caso.color)) << p.cobro->styleSheet().toStdString();
    }
  }

  // Gathers the texts again on each call, because they change with the selected service.
  auto captions = [&] {
    QStringList r;
    for (auto* l : d.findChildren<QLabel*>())
      if (l->objectName() == QLatin1String("etiqueta") || l->objectName() == QLatin1String("ayuda")) r << l->text();
    return r;
  };
  EXPECT_TRUE(captions().contains(QStringLiteral("Peso (kg) *")));
  EXPECT_TRUE(captions().contains(QStringLiteral("Se puede usar decimal: 3.5")));
  p.entrada->setText(QStringLiteral("4.4"));
  elegir(p.combo, QStringLiteral("Planchado"));
  EXPECT_TRUE(captions().contains(QStringLiteral("Cantidad (piezas) *")));
  EXPECT_TRUE(captions().contains(QStringLiteral("Piezas enteras")));
  EXPECT_EQ(p.entrada->text(), QStringLiteral("4.4"));  // cambiar de servicio no toca lo tecleado
  EXPECT_EQ(p.cobro->text(), QString());                // por pieza no hay vista previa
  // The calculation itself, not just the label, has to give no result for a service charged by the
  // piece.
  EXPECT_FALSE(d.cobro_de(4.4));
}

TEST(DialogoElegirServicio, LoQueAceptaYLoQueRechaza) {
  struct Caso {
    const char* servicio;
    const char* tecleado;
    bool hacia_arriba;
    // When present, it is the quantity after rounding and minimum, not the one typed: 4.4 gives 4.
    std::optional<double> cantidad;  // sin ella, el error que se espera
    const char* error;
  };
  // The rounding mode matters for 3.1, which goes up to 4, while 3.0 is already on a step and
  // stays at 3. By the piece, 3.0000000001 passes as 3, so tiny decimal noise is tolerated, but
  // 2.5 is refused.
  const Caso casos[] = {
      {"Lavado por kilo", "4.4", false, 4, ""},
      {"Lavado por kilo", "2.2", false, 3, ""},  // el mínimo del servicio
      {"Lavado por kilo", "2,5", false, 3, ""},
      {"Secado", "3.1", true, 4, ""},  // hacia arriba, cualquier gramo sube al siguiente paso
      {"Secado", "3.0", true, 3, ""},
      {"Planchado", "3", false, 3, ""},
      {"Planchado", "3.0000000001", false, 3, ""},
      {"Planchado", "2.5", false, std::nullopt, "«Planchado» se cobra por pieza: la cantidad tiene que ser entera."},
      {"Lavado por kilo", "0", false, std::nullopt, "La cantidad debe ser mayor a cero."},
      {"Planchado", "-1", false, std::nullopt, "La cantidad debe ser mayor a cero."},
      {"Lavado por kilo", "inf", false, std::nullopt, "Ingresa una cantidad numérica válida."},
      {"Lavado por kilo", "nan", false, std::nullopt, "Ingresa una cantidad numérica válida."},
      {"Planchado", "-inf", false, std::nullopt, "Ingresa una cantidad numérica válida."},
      {"Lavado por kilo", "1e2", false, std::nullopt, "Ingresa una cantidad numérica válida."},
      {"Lavado por kilo", "", false, std::nullopt, "Ingresa una cantidad numérica válida."},
      // Sin mínimo, 0.3 kg redondea a 0 kg: un renglón en cero no se podría cobrar.
      {"Secado", "0.3", false, std::nullopt, "Con el redondeo, 0.3 kg se cobra como 0 kg. Ingresa un peso mayor."},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(std::string(caso.servicio) + " / " + caso.tecleado);
    Catalogo c;
    // Written before the dialog is built, so the setting is in place whenever the dialog reads it.
    // The catalogue is new in each case and no mode carries over to the next one.
    c.db().set_config(QStringLiteral("bascula_redondeo_arriba"), caso.hacia_arriba ? "1" : "0");
    DialogoElegirServicio d(nullptr, c.db());
    Partes p = partes(d);
    elegir(p.combo, QString::fromUtf8(caso.servicio));
    p.entrada->setText(QString::fromUtf8(caso.tecleado));
    Silenciar s;
    p.agregar->click();
    if (caso.cantidad) {
      EXPECT_TRUE(s.mensajes().empty());
      EXPECT_EQ(d.result(), QDialog::Accepted);
      // Both values are dereferenced in the next checks, so the test must stop here if either is
      // empty.
      ASSERT_TRUE(d.servicio && d.cantidad);
      EXPECT_EQ(d.servicio->texto("nombre"), QString::fromUtf8(caso.servicio));
      EXPECT_DOUBLE_EQ(*d.cantidad, *caso.cantidad);
    } else {
      ASSERT_EQ(s.mensajes().size(), 1u);
      EXPECT_EQ(s.mensajes()[0],
                (MensajeRegistrado{TIPO_ERROR, QStringLiteral("Error"), QString::fromUtf8(caso.error)}));
      EXPECT_NE(d.result(), QDialog::Accepted);
      // A refused quantity must not leave a service behind, since a caller could read it as a
      // choice that was made.
      EXPECT_FALSE(d.servicio);
      EXPECT_EQ(p.entrada->text(), QString::fromUtf8(caso.tecleado));  // lo tecleado se queda
    }
  }
}

// Enter en la cantidad es "Agregar a la venta", una sola vez: el diálogo no lo repite por su botón
// por omisión (un error saldría dos veces).
TEST(DialogoElegirServicio, EnterEnLaCantidadAgregaUnaVez) {
  Catalogo c;
  DialogoElegirServicio d(nullptr, c.db());
  // Shown so that isVisible() can tell a dialog that stayed open after the error from one that
  // closed.
  d.show();
  Partes p = partes(d);
  Silenciar s;
  p.entrada->setText(QStringLiteral("abc"));
  QTest::keyClick(p.entrada, Qt::Key_Return);
  // One message means that Return was handled once. If the default button also answered the key,
  // the same error would be recorded twice.
  EXPECT_EQ(s.mensajes().size(), 1u);
  EXPECT_TRUE(d.isVisible());
  p.entrada->setText(QStringLiteral("6.6"));
  QTest::keyClick(p.entrada, Qt::Key_Return);
  // Still the one message from "abc": the valid 6.6 is accepted silently and rounds to 7.
  EXPECT_EQ(s.mensajes().size(), 1u);
  EXPECT_EQ(d.result(), QDialog::Accepted);
  EXPECT_EQ(d.cantidad, 7.0);
}

// Elegir el servicio en la lista y dar Enter agrega como desde la cantidad, también con Enter del
// teclado numérico; un error se dice una vez y deja el diálogo abierto.
TEST(DialogoElegirServicio, EnterTrasElegirEnLaListaAgrega) {
  for (Qt::Key tecla : {Qt::Key_Return, Qt::Key_Enter}) {
    Catalogo c;
    DialogoElegirServicio d(nullptr, c.db());
    d.show();
    Partes p = partes(d);
    Silenciar s;
    p.combo->setFocus();
    QTest::keyClick(p.combo, Qt::Key_Down);
    QTest::keyClick(p.combo, Qt::Key_Up);
    ASSERT_EQ(d.focusWidget(), p.combo);
    p.entrada->setText(QStringLiteral("x"));
    QTest::keyClick(p.combo, tecla);
    EXPECT_EQ(s.mensajes().size(), 1u);
    EXPECT_TRUE(d.isVisible());
    p.entrada->setText(QStringLiteral("6.6"));
    QTest::keyClick(p.combo, tecla, tecla == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);
    EXPECT_EQ(s.mensajes().size(), 1u);
    EXPECT_EQ(d.result(), QDialog::Accepted);
    EXPECT_EQ(d.cantidad, 7.0);
  }
}

TEST(DialogoElegirServicio, BasculaApagadaOSinPuerto) {
  Catalogo c;
  {
    // Lives in its own block so that it is gone before the scale is switched on. The second dialog
    // then starts with the new setting.
    DialogoElegirServicio d(nullptr, c.db());
    EXPECT_FALSE(partes(d).marco->isVisibleTo(&d));  // apagada: ni el marco
    EXPECT_FALSE(d.leyendo_bascula());
  }
  c.db().set_config(QStringLiteral("bascula_activa"), QStringLiteral("1"));
  DialogoElegirServicio d(nullptr, c.db());
  Partes p = partes(d);
  EXPECT_TRUE(p.marco->isVisibleTo(&d));
  // Switched on without a port is a state of its own: the frame is shown to explain the situation,
  // but no reader starts and there is no weight to use.
  EXPECT_EQ(p.linea->text(), QStringLiteral("Báscula sin configurar"));
  EXPECT_TRUE(p.linea->styleSheet().contains(TEXTO_TENUE));
  EXPECT_FALSE(p.usar->isEnabled());
  EXPECT_FALSE(d.leyendo_bascula());  // sin puerto no se abre nada
}

TEST(DialogoElegirServicio, PuertoQueNoAbreMuestraElErrorEntero) {
  Catalogo c;
  c.db().set_config(QStringLiteral("bascula_activa"), QStringLiteral("1"));
  c.db().set_config(QStringLiteral("bascula_puerto"), QStringLiteral("/dev/bruvela-no-existe"));
  DialogoElegirServicio d(nullptr, c.db());
  Partes p = partes(d);
  // Gives the failed opening up to three seconds to reach the line. The system's reason follows
  // the colon, and the test leaves it open because its text can vary.
  ASSERT_TRUE(QTest::qWaitFor([&] { return p.linea->text().startsWith(QStringLiteral("⚠ ")); }, 3000));
  EXPECT_TRUE(p.linea->text().startsWith(QStringLiteral("⚠ No se pudo abrir /dev/bruvela-no-existe: ")));
  // Entero, en los renglones que haga falta: cortado a media palabra no dice qué revisar.
  EXPECT_GT(p.linea->text().size(), 2 + 52);
  EXPECT_TRUE(p.linea->wordWrap());
  EXPECT_TRUE(p.linea->styleSheet().contains(PELIGRO));
  EXPECT_FALSE(p.usar->isEnabled());
}

// Los estados de la línea de la báscula según lo que manda, en el orden en que pasan frente al cajero.
TEST(DialogoElegirServicio, LineaDeLaBasculaSigueALaLectura) {
  Catalogo c;
  c.db().set_config(QStringLiteral("bascula_activa"), QStringLiteral("1"));
  // Shared between the test and the fake source inside the dialog, so the test can change what the
  // scale sends while it is being read.
  auto cable = std::make_shared<pruebas::CableBascula>();
  DialogoElegirServicio d(nullptr, c.db(), pruebas::fabrica_de_prueba(cable));
  Partes p = partes(d);
  ASSERT_TRUE(d.leyendo_bascula());
  // No lines have been loaded yet, so the source returns empty readings. The port counts as open,
  // but there is no weight to show or use.
  EXPECT_TRUE(esperar_texto(p.linea, QStringLiteral("Esperando la báscula…")));
  EXPECT_FALSE(p.usar->isEnabled());

  // The source alternates the two lines, one per reading, so the weight keeps moving and does not
  // settle. Either value may be on screen when the test looks, which is why both are accepted
  // below.
  cable->mandar({"US,GS,+0003.10kg", "US,GS,+0003.15kg"});
  EXPECT_TRUE(QTest::qWaitFor([&] { return p.linea->text().contains(QStringLiteral(" kg — acomodando…")); }, 3000));
  EXPECT_TRUE(p.linea->text() == QStringLiteral("3.10 kg — acomodando…") ||
              p.linea->text() == QStringLiteral("3.15 kg — acomodando…"))
      << p.linea->text().toStdString();
  EXPECT_TRUE(p.linea->styleSheet().contains(QStringLiteral("#a06000")));
  EXPECT_FALSE(p.usar->isEnabled());

  cable->mandar("ST,GS,+0004.40kg");  // 4 kg al más cercano
  // The line shows the weight that will be charged, not the one on the scale: 4.40 rounds to 4 and
  // 4 x $25 = $100.
  EXPECT_TRUE(esperar_texto(p.linea, QStringLiteral("4.00 kg   $100.00")));
  EXPECT_TRUE(p.linea->styleSheet().contains(EXITO));
  EXPECT_TRUE(p.usar->isEnabled());

  // The button was enabled by the previous weight, so this step proves that it is switched off
  // again. The readings differ to keep the scale unsettled.
  cable->mandar({"US,GS,+0000.20kg", "US,GS,+0000.10kg"});  // se bajó la ropa: ya no hay peso que usar
  EXPECT_TRUE(QTest::qWaitFor([&] { return p.linea->text().startsWith(QStringLiteral("0.")); }, 3000));
  EXPECT_FALSE(p.usar->isEnabled());

  const QString largo = QStringLiteral("El puerto dejó de responder: revisa el cable USB del lado de la báscula.");
  // From here on the source throws on each reading. mandar() does not clear the failure, so this
  // has to remain the last step on this cable.
  cable->fallar(largo);
  EXPECT_TRUE(esperar_texto(p.linea, QStringLiteral("⚠ ") + largo));
  EXPECT_TRUE(p.linea->styleSheet().contains(PELIGRO));
  EXPECT_FALSE(p.usar->isEnabled());
}

// Contra una báscula de verdad en una pseudo-terminal: al bajar la ropa (un cero quieto, marcado
// o no) "Usar este peso" se apaga, aunque el servicio tenga mínimo; tampoco se ofrece un peso que
// se cobra como 0 kg, ni lo que la báscula marca inestable, por más que se repita.
TEST(DialogoElegirServicio, SinRopaOMoviendoseNoHayPesoQueUsar) {
  struct Caso {
    const char* servicio;
    // Reaching this state first matters: the button has to be enabled before the test can show
    // that the next reading disables it.
    const char* con_ropa;  // lo que la línea muestra con 4.40 kg quietos
    QByteArray despues;
    const char* en_linea;
  };
  // Zero must be recognised before the minimum is applied, or an empty scale would be offered as 3
  // kg for $75. With Secado, 0.30 rounds to 0 kg and has no minimum to raise it. The last case
  // repeats 4.40 unchanged but marked unstable, and the mark must win over the repetition.
  const Caso casos[] = {
      {"Lavado por kilo", "4.00 kg   $100.00", "ST,GS,+0000.00kg\r\n", "0.00 kg — sin ropa"},  // mínimo 3
      {"Lavado por kilo", "4.00 kg   $100.00", "  0.00 kg\r\n", "0.00 kg — sin ropa"},         // sin marca
      {"Secado", "4.00 kg   $40.00", "ST,GS,+0000.00kg\r\n", "0.00 kg — sin ropa"},
      {"Secado", "4.00 kg   $40.00", "ST,GS,+0000.30kg\r\n", "0.30 kg — se cobra 0 kg"},  // sin mínimo
      {"Lavado por kilo", "4.00 kg   $100.00", "US,GS,+0004.40kg\r\n", "4.40 kg — acomodando…"},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.despues.trimmed().toStdString() + " en " + caso.servicio);
    Catalogo c;
    pruebas::BasculaPty pty;
    c.db().set_config(QStringLiteral("bascula_activa"), QStringLiteral("1"));
    c.db().set_config(QStringLiteral("bascula_puerto"), pty.ruta());
    // Starts before the dialog opens the port, so readings are already on their way when the
    // reader begins.
    pty.transmitir(QByteArray("ST,GS,+0004.40kg\r\n"), std::chrono::milliseconds(40));
    DialogoElegirServicio d(nullptr, c.db());
    Partes p = partes(d);
    elegir(p.combo, QString::fromUtf8(caso.servicio));
    ASSERT_TRUE(d.leyendo_bascula());
    ASSERT_TRUE(esperar_texto(p.linea, QString::fromUtf8(caso.con_ropa))) << p.linea->text().toStdString();
    ASSERT_TRUE(p.usar->isEnabled());

    pty.transmitir(caso.despues, std::chrono::milliseconds(40));
    EXPECT_TRUE(esperar_texto(p.linea, QString::fromUtf8(caso.en_linea))) << p.linea->text().toStdString();
    EXPECT_FALSE(p.usar->isEnabled());
    // Sigue así mientras la báscula lo sigue mandando.
    const int enviadas = pty.enviadas();
    // Waits for ten more transmissions, so the state is checked after further readings and not
    // only at the moment it changed.
    EXPECT_TRUE(QTest::qWaitFor([&] { return pty.enviadas() >= enviadas + 10; }, 5000));
    EXPECT_EQ(p.linea->text(), QString::fromUtf8(caso.en_linea));
    EXPECT_FALSE(p.usar->isEnabled());
    // Qt ignores click() on a disabled button, so the quantity must keep its initial "1".
    p.usar->click();
    EXPECT_EQ(p.entrada->text(), QStringLiteral("1"));  // nada se escribió
  }
}

// "Usar este peso" escribe el peso cobrado en su forma exacta más corta: aceptar vuelve a dar ese peso.
TEST(DialogoElegirServicio, UsarEstePesoDaElMismoPesoCobrado) {
  struct Caso {
    const char* paso;
    const char* servicio;
    QByteArray linea;
    const char* en_linea;
    const char* escrito;
    double cobrado;
  };
  // The line is rounded for display but the field is not. 2.65 with a step of 0.1 gives 2.7, and
  // 2.7 x $18.50 = $49.95. With step 0, 2.333 is shown as 2.33 yet written as 2.333, because
  // writing 2.33 would change the weight that is accepted. 1.20 rounds to 1 and the minimum raises
  // it to 3.
  const Caso casos[] = {
      {"0.1", "Tintorería", "ST,GS,+0002.65kg", "2.70 kg   $49.95", "2.7", 2.7},
      {"0", "Secado", "ST,GS,+0002.333kg", "2.33 kg   $23.33", "2.333", 2.333},    // sin redondeo
      {"1", "Lavado por kilo", "ST,GS,+0001.20kg", "3.00 kg   $75.00", "3", 3.0},  // el mínimo
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.servicio);
    Catalogo c;
    c.db().set_config(QStringLiteral("bascula_activa"), QStringLiteral("1"));
    c.db().set_config(QStringLiteral("bascula_paso_kg"), QString::fromLatin1(caso.paso));
    auto cable = std::make_shared<pruebas::CableBascula>();
    // Loaded before the dialog exists, so the reader gets this weight from its first reading.
    cable->mandar(caso.linea);
    DialogoElegirServicio d(nullptr, c.db(), pruebas::fabrica_de_prueba(cable));
    Partes p = partes(d);
    elegir(p.combo, QString::fromUtf8(caso.servicio));
    ASSERT_TRUE(esperar_texto(p.linea, QString::fromUtf8(caso.en_linea)));
    ASSERT_TRUE(p.usar->isEnabled());
    p.usar->click();
    EXPECT_EQ(p.entrada->text(), QString::fromLatin1(caso.escrito));
    // The written weight goes through rounding and minimum a second time here, and it must come
    // out unchanged.
    EXPECT_TRUE(p.cobro->text().startsWith(QStringLiteral("Se cobra: %1 kg").arg(QString::fromLatin1(caso.escrito))));
    Silenciar s;
    p.agregar->click();
    EXPECT_TRUE(s.mensajes().empty());
    // An exact comparison on purpose: the written text has to convert back to the very same
    // number, not to one close to it.
    EXPECT_EQ(d.cantidad, caso.cobrado);
    EXPECT_FALSE(d.leyendo_bascula());
    EXPECT_FALSE(cable->abierta);
  }
}

// El puerto se abre con el servicio por kilo y se suelta por cualquier salida.
TEST(DialogoElegirServicio, CadaSalidaSueltaElPuerto) {
  // Five of these end the dialog. CambiarAPieza leaves it open and only removes the need for the
  // scale, so it is checked separately after the switch.
  enum class Salida { Cancelar, Escape, CerrarVentana, Aceptar, CambiarAPieza, Destruir };
  const std::pair<Salida, const char*> salidas[] = {
      {Salida::Cancelar, "Cancelar"}, {Salida::Escape, "Esc"},          {Salida::CerrarVentana, "cerrar"},
      {Salida::Aceptar, "Agregar"},   {Salida::CambiarAPieza, "pieza"}, {Salida::Destruir, "destruir"},
  };
  for (const auto& [salida, nombre] : salidas) {
    SCOPED_TRACE(nombre);
    Catalogo c;
    c.db().set_config(QStringLiteral("bascula_activa"), QStringLiteral("1"));
    auto cable = std::make_shared<pruebas::CableBascula>();
    cable->mandar("ST,GS,+0005.00kg");
    // Held by pointer so that one of the cases can destroy the dialog halfway through the test.
    // The cable is also owned by the test and can still be examined afterwards.
    auto d = std::make_unique<DialogoElegirServicio>(nullptr, c.db(), pruebas::fabrica_de_prueba(cable));
    d->show();
    Partes p = partes(*d);
    EXPECT_TRUE(esperar_texto(p.linea, QStringLiteral("5.00 kg   $125.00")));
    // Proves that the port really was opened, and just once, before any exit is tried; otherwise
    // finding it closed later would mean nothing.
    EXPECT_EQ(cable->aperturas, 1);
    EXPECT_TRUE(cable->abierta);
    switch (salida) {
      case Salida::Cancelar:
        boton_con_texto(*d, QStringLiteral("Cancelar"))->click();
        break;
      case Salida::Escape:
        QTest::keyClick(d.get(), Qt::Key_Escape);
        break;
      case Salida::CerrarVentana:
        d->close();
        break;
      case Salida::Aceptar:
        p.agregar->click();
        break;
      case Salida::CambiarAPieza:
        elegir(p.combo, QStringLiteral("Planchado"));
        break;
      case Salida::Destruir:
        d.reset();
        break;
    }
    // Checked at once, without waiting: the port has to be free by the time the call that leaves
    // returns, so that whoever opens it next finds it available.
    EXPECT_FALSE(cable->abierta);
    // After the destruction case there is no dialog left, and the pointers in p no longer refer to
    // live widgets.
    if (!d) continue;
    EXPECT_FALSE(d->leyendo_bascula());
    if (salida == Salida::CambiarAPieza) {
      EXPECT_FALSE(p.marco->isVisible());
      elegir(p.combo, QStringLiteral("Secado"));  // de vuelta a kilos: un lector nuevo
      EXPECT_TRUE(d->leyendo_bascula());
      // The count goes from 1 to 2 because the old reader was dropped, not paused. Moving on to
      // Tintorería must leave it at 2: both are charged by the kilo, so reopening the port would
      // only interrupt the readings.
      EXPECT_EQ(cable->aperturas, 2);
      elegir(p.combo, QStringLiteral("Tintorería"));  // entre dos por kilo sigue el mismo
      EXPECT_EQ(cable->aperturas, 2);
    } else {
      EXPECT_FALSE(d->isVisible());
      // Only adding the service counts as acceptance; Cancelar, Esc and closing the window must
      // all look like a rejection to the caller.
      EXPECT_EQ(d->result(), salida == Salida::Aceptar ? QDialog::Accepted : QDialog::Rejected);
    }
  }
}

}  // namespace
