// Ajustes de la báscula: cómo abre con lo guardado, qué se rechaza al guardar, las ocho claves,
// y la prueba en vivo contra una báscula simulada y contra una pseudo-terminal.

#include <gtest/gtest.h>

#include "soporte/qt/impresion_qt.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include <map>
#include <mutex>

#include "dispositivos/bascula.h"
#include "nucleo/database.h"
#include "qt_ui/dispositivos/bascula_qt.h"
#include "qt_ui/kit/dialogos_qt.h"
#include "soporte/bascula_pty.h"
#include "soporte/base_temporal.h"
#include "soporte/qt/guion_qt.h"

using namespace bruvela;
using pruebas::boton;
using pruebas::hijo;

namespace {

// Exercises the scale settings dialog through its own widgets: what it shows on opening, what it
// refuses or stores on saving, and how the live test starts, reads and releases the port. Most
// tests inject an AccesoBascula from simulada(), whose factory builds a FuenteDePrueba over an
// EstadoSimulado that the test also holds. Through that shared state, guarded by a mutex, the test
// swaps the incoming lines during a reading and can still inspect the port after the source is
// gone. Stored settings are compared through claves_guardadas(), and the last test replaces the
// simulation with a pseudo-terminal.
const QString PROBAR = QStringLiteral("▶ Probar la báscula");
// The label the button carries while a test is running. Since boton() is given the text, finding
// the button under one label or the other also checks which state the dialog is in.
const QString DETENER = QStringLiteral("■ Detener");

// Matches by the start of the label, so the rest of the wording can change freely. When nothing
// matches it records a failure and returns null, and callers use the result at once, so the
// prefixes in usar() and por_pregunta() must follow the dialog's labels.
QCheckBox* casilla(QWidget& w, const QString& inicio) {
  for (auto* c : w.findChildren<QCheckBox*>())
    if (c->text().startsWith(inicio)) return c;
  ADD_FAILURE() << "sin casilla " << inicio.toStdString();
  return nullptr;
}

QCheckBox* usar(QWidget& w) { return casilla(w, QStringLiteral("Usar la báscula")); }
QCheckBox* por_pregunta(QWidget& w) { return casilla(w, QStringLiteral("La báscula solo contesta")); }

// Lo que la báscula simulada manda ahora, y lo que le pasa: la prueba lo cambia mientras lee.
struct EstadoSimulado {
  // Protects the fields below while a reading is in progress, when the source and the test may
  // touch them at the same time.
  std::mutex candado;
  QList<QByteArray> lineas;  // se repiten en rueda
  // Keeps growing and is reduced by the remainder on reading, so two lines come out as 0, 1, 0, 1.
  // It returns to 0 whenever the lines are replaced.
  qsizetype siguiente = 0;
  QByteArray escrito;
  bool abierta = false;
  int aperturas = 0;
  // Compared with the openings to prove that nothing was left open. It rises only when the source
  // was really open, so closing twice counts once.
  int cierres = 0;
  // When set, opening throws with this text before marking anything as open, so a failed attempt
  // does not count as an opening. The tests change it only between readings.
  std::optional<QString> falla_al_abrir;
  QString puerto;
  int baudios = 0;

  // The lines and the position change under the same lock, so a reading never pairs the new list
  // with the old position.
  void poner(QList<QByteArray> l) {
    std::lock_guard g(candado);
    lineas = std::move(l);
    siguiente = 0;
  }
  bool esta_abierta() {
    std::lock_guard g(candado);
    return abierta;
  }
};

class FuenteDePrueba : public Fuente {
 public:
  explicit FuenteDePrueba(std::shared_ptr<EstadoSimulado> e) : e_(std::move(e)) {}
  void abrir() override {
    std::lock_guard g(e_->candado);
    if (e_->falla_al_abrir) throw BasculaError(*e_->falla_al_abrir);
    e_->abierta = true;
    ++e_->aperturas;
  }
  void escribir(const QByteArray& datos) override {
    std::lock_guard g(e_->candado);
    e_->escrito += datos;
  }
  // The pause stands for the pace of a real scale, at most some 200 lines per second, and it
  // happens before taking the lock so that poner() is not held up by it. With no lines loaded it
  // returns an empty array. The line ending is added here, so tests write their lines without it.
  QByteArray leer_linea() override {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    std::lock_guard g(e_->candado);
    if (e_->lineas.isEmpty()) return {};
    return e_->lineas[e_->siguiente++ % e_->lineas.size()] + "\r\n";
  }
  // Can be called more than once, or without a successful opening; only the first close after an
  // opening is counted.
  void cerrar() override {
    std::lock_guard g(e_->candado);
    if (e_->abierta) ++e_->cierres;
    e_->abierta = false;
  }

 private:
  std::shared_ptr<EstadoSimulado> e_;
};

// Both callbacks capture by value, so the state lives as long as anyone can still create a source
// from it. The factory notes the port and speed it was asked for, which lets a test check what the
// dialog passed on after trimming and converting. Each call makes a new source over the same
// state, so the counters add up across repeated tests.
AccesoBascula simulada(std::shared_ptr<EstadoSimulado> e, std::vector<std::pair<QString, QString>> puertos = {}) {
  AccesoBascula a;
  a.puertos = [puertos] { return puertos; };
  a.fuente = [e](const QString& puerto, int baudios) {
    {
      std::lock_guard g(e->candado);
      e->puerto = puerto;
      e->baudios = baudios;
    }
    return std::make_unique<FuenteDePrueba>(e);
  };
  return a;
}

// Waits with qWaitFor, which keeps processing events, so the dialog can go on updating its label;
// a plain sleep would leave the label unchanged. It returns false once the time runs out, and the
// label named "peso" must exist.
bool esperar_peso_que(QWidget& d, const std::function<bool(const QString&)>& cumple, int ms = 5000) {
  auto* peso = d.findChild<QLabel*>(QStringLiteral("peso"));
  return QTest::qWaitFor([&] { return cumple(peso->text()); }, ms);
}
bool esperar_peso(QWidget& d, const QString& texto, int ms = 5000) {
  return esperar_peso_que(
      d, [&](const QString& t) { return t == texto; }, ms);
}

// Blank lines are dropped, so a trailing newline in the box does not count as a reading.
QStringList renglones_crudos(QWidget& d) {
  return hijo<QPlainTextEdit>(d, "crudo")->toPlainText().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

void guardar_config(Database& db, const std::map<QString, QString>& valores) {
  for (const auto& [k, v] : valores) db.set_config(k, v);
}

// Asks for each key without a default, so a key that was never written is left out. An empty map
// therefore means that nothing was saved, which a reading with defaults could not tell apart.
std::map<QString, QString> claves_guardadas(Database& db) {
  std::map<QString, QString> r;
  for (const auto& [clave, omision] : AJUSTES())
    if (auto v = db.get_config_opt(clave)) r[clave] = *v;
  return r;
}

TEST(DialogoBascula, AbreConLoGuardado) {
  struct Caso {
    std::map<QString, QString> guardado;
    bool activa, pregunta;
    QString puerto, baudios, comando, capacidad, paso, direccion;
  };
  // The first case is an empty database and shows the factory values. The second shows spaces
  // being trimmed around the port and the command. The later ones cover damaged numbers:
  // "115200.7" is cut to 115200, "1e999" does not fit and falls back to 150.0, and 0.010000000001
  // is close enough to 0.01 to select that step, while 0.3 matches none and gives whole kilos.
  const Caso casos[] = {
      {{}, false, false, "", "9600", "P", "150.0", "A kilos enteros", "Al más cercano"},
      {{{"bascula_activa", "1"},
        {"bascula_puerto", " COM3 "},
        {"bascula_baudios", "4800"},
        {"bascula_por_pregunta", "1"},
        {"bascula_comando", " Q "},
        {"bascula_capacidad_kg", "12.5"},
        {"bascula_paso_kg", "0.25"},
        {"bascula_redondeo_arriba", "1"}},
       true,
       true,
       "COM3",
       "4800",
       "Q",
       "12.5",
       "A cuartos de kilo",
       "Siempre hacia arriba"},
      // Una velocidad fuera de la lista muestra 9600; valores dañados toman los de fábrica.
      {{{"bascula_baudios", "14400"}, {"bascula_paso_kg", "0.3"}, {"bascula_capacidad_kg", "inf"}},
       false,
       false,
       "",
       "9600",
       "P",
       "150.0",
       "A kilos enteros",
       "Al más cercano"},
      {{{"bascula_baudios", "abc"}, {"bascula_paso_kg", "nan"}, {"bascula_capacidad_kg", "1e999"}},
       false,
       false,
       "",
       "9600",
       "P",
       "150.0",
       "A kilos enteros",
       "Al más cercano"},
      {{{"bascula_baudios", "115200.7"}, {"bascula_paso_kg", "0"}, {"bascula_capacidad_kg", "30"}},
       false,
       false,
       "",
       "115200",
       "P",
       "30.0",
       "Sin redondear",
       "Al más cercano"},
      {{{"bascula_paso_kg", "0.010000000001"}},
       false,
       false,
       "",
       "9600",
       "P",
       "150.0",
       "Al gramo (0.01 kg)",
       "Al más cercano"},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.capacidad.toStdString() + " " + c.paso.toStdString());
    pruebas::BaseTemporal base;
    guardar_config(base.db(), c.guardado);
    DialogoBascula d(nullptr, base.db(), simulada(std::make_shared<EstadoSimulado>()));
    EXPECT_EQ(usar(d)->isChecked(), c.activa);
    EXPECT_EQ(por_pregunta(d)->isChecked(), c.pregunta);
    EXPECT_EQ(hijo<QComboBox>(d, "puerto")->currentText(), c.puerto);
    EXPECT_EQ(hijo<QComboBox>(d, "baudios")->currentText(), c.baudios);
    EXPECT_EQ(hijo<QLineEdit>(d, "comando")->text(), c.comando);
    EXPECT_EQ(hijo<QLineEdit>(d, "capacidad")->text(), c.capacidad);
    EXPECT_EQ(hijo<QComboBox>(d, "paso")->currentText(), c.paso);
    EXPECT_EQ(hijo<QComboBox>(d, "direccion")->currentText(), c.direccion);
    // Opening the dialog does not start a reading, even when the scale is stored as active.
    EXPECT_EQ(hijo<QLabel>(d, "peso")->text(), QStringLiteral("—"));
  }
}

TEST(DialogoBascula, BuscarPuertos) {
  pruebas::BaseTemporal base;
  base->set_config("bascula_puerto", "COM7");
  auto e = std::make_shared<EstadoSimulado>();
  std::vector<std::pair<QString, QString>> puertos;
  AccesoBascula a = simulada(e);
  // Captures by reference, unlike simulada(), so changing the local vector changes what the next
  // search finds although the dialog already exists.
  a.puertos = [&puertos] { return puertos; };
  DialogoBascula d(nullptr, base.db(), a);
  usar(d)->setChecked(true);
  auto* puerto = hijo<QComboBox>(d, "puerto");
  // Sin puertos: el aviso en la caja y el puerto guardado se queda.
  EXPECT_EQ(puerto->currentText(), QStringLiteral("COM7"));
  // The stored port is only text in the editable box and not an entry in the list, which is why
  // the count is zero while COM7 is shown.
  EXPECT_EQ(puerto->count(), 0);
  EXPECT_TRUE(hijo<QPlainTextEdit>(d, "crudo")
                  ->toPlainText()
                  .startsWith(QStringLiteral("No se encontró ningún puerto serie en esta computadora.\n")));

  puertos = {{"/dev/ttyS0", "Puerto serie"}, {"/dev/ttyUSB0", "USB-Serial"}};
  boton(d, "🔄 Buscar")->click();
  EXPECT_EQ(puerto->count(), 2);
  EXPECT_EQ(puerto->currentText(), QStringLiteral("COM7"));  // lo tecleado no se pierde
  puerto->setEditText("");
  boton(d, "🔄 Buscar")->click();
  EXPECT_EQ(puerto->currentText(), QStringLiteral("/dev/ttyS0"));  // sin texto, el primero
  puerto->setEditText("/dev/ttyUSB0");
  boton(d, "🔄 Buscar")->click();
  // A typed name that matches a found port ends up selected as that entry, here the second one,
  // instead of staying as loose text.
  EXPECT_EQ(puerto->currentIndex(), 1);

  // Una falla al listar cuenta como ninguno.
  a.puertos = []() -> std::vector<std::pair<QString, QString>> { throw std::runtime_error("sin acceso"); };
  // The dialog must open even though listing the ports throws, and it still shows the stored port.
  DialogoBascula otra(nullptr, base.db(), a);
  EXPECT_EQ(hijo<QComboBox>(otra, "puerto")->currentText(), QStringLiteral("COM7"));
}

TEST(DialogoBascula, QueSeHabilitaConCadaCasilla) {
  pruebas::BaseTemporal base;
  DialogoBascula d(nullptr, base.db(), simulada(std::make_shared<EstadoSimulado>()));
  // These follow the main checkbox alone. The command box needs both checkboxes, and the rounding
  // controls stay enabled in all four combinations.
  QWidget* de_bascula[] = {hijo<QComboBox>(d, "puerto"),    boton(d, "🔄 Buscar"),
                           hijo<QComboBox>(d, "baudios"),   por_pregunta(d),
                           hijo<QLineEdit>(d, "capacidad"), boton(d, PROBAR)};
  struct Caso {
    bool activa, pregunta, comando;
  };
  for (const Caso c :
       {Caso{false, false, false}, Caso{false, true, false}, Caso{true, false, false}, Caso{true, true, true}}) {
    usar(d)->setChecked(c.activa);
    por_pregunta(d)->setChecked(c.pregunta);
    for (QWidget* w : de_bascula) EXPECT_EQ(w->isEnabled(), c.activa) << w->metaObject()->className();
    EXPECT_EQ(hijo<QLineEdit>(d, "comando")->isEnabled(), c.comando);
    EXPECT_TRUE(hijo<QComboBox>(d, "paso")->isEnabled());
    EXPECT_TRUE(hijo<QComboBox>(d, "direccion")->isEnabled());
  }
}

TEST(DialogoBascula, GuardarRechazaYNoGuardaNada) {
  struct Caso {
    QString capacidad;
    bool activa;
    QString puerto;
    QString error;
  };
  const QString NO_NUMERO = QStringLiteral("La capacidad tiene que ser un número.");
  // The capacity is checked even with the scale switched off, while the port is required only when
  // it is on, and a port made of spaces counts as empty. Infinity, NaN and exponent notation are
  // refused as not being numbers, whereas 0 and -5 are numbers and get the other message.
  const Caso casos[] = {
      {"abc", false, "", NO_NUMERO},
      {"", false, "", NO_NUMERO},
      {"inf", false, "", NO_NUMERO},
      {"nan", true, "COM3", NO_NUMERO},
      {"1e3", false, "", NO_NUMERO},
      {"0", false, "", QStringLiteral("La capacidad tiene que ser mayor a cero.")},
      {"-5", false, "", QStringLiteral("La capacidad tiene que ser mayor a cero.")},
      {"150", true, "   ", QStringLiteral("Elige el puerto de la báscula, o desmarca «Usar la báscula conectada».")},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.capacidad.toStdString());
    pruebas::BaseTemporal base;
    DialogoBascula d(nullptr, base.db(), simulada(std::make_shared<EstadoSimulado>()));
    Silenciar s;
    // This function runs while ejecutar() has the dialog open, and what it returns is the dialog's
    // result.
    s.con_dialogo([&c](QDialog& dlg) {
      usar(dlg)->setChecked(c.activa);
      hijo<QComboBox>(dlg, "puerto")->setEditText(c.puerto);
      hijo<QLineEdit>(dlg, "capacidad")->setText(c.capacidad);
      boton(dlg, "Guardar")->click();
      EXPECT_NE(dlg.result(), QDialog::Accepted) << "se queda abierto";
      // After the refusal the dialog has to keep working: it still takes edits, and Cancel closes
      // it with no second message, which the exact comparison below confirms.
      hijo<QLineEdit>(dlg, "capacidad")->setText(c.capacidad);
      boton(dlg, "Cancelar")->click();
      return dlg.result();
    });
    EXPECT_EQ(ejecutar(d), QDialog::Rejected);
    EXPECT_EQ(s.mensajes(), (std::vector<MensajeRegistrado>{{TIPO_ERROR, QStringLiteral("Báscula"), c.error}}));
    // The database started without these keys, so an empty map shows that a refusal does not leave
    // some of them half saved.
    EXPECT_TRUE(claves_guardadas(base.db()).empty());
  }
}

TEST(DialogoBascula, GuardarEscribeLasOchoClaves) {
  pruebas::BaseTemporal base;
  // Stored as active with a port, so that the "0" and the empty port expected later prove that
  // saving overwrites old values and does not skip blanks.
  base->set_config("bascula_activa", "1");
  base->set_config("bascula_puerto", "COM3");
  DialogoBascula d(nullptr, base.db(), simulada(std::make_shared<EstadoSimulado>()));
  Silenciar s;
  s.con_dialogo([](QDialog& dlg) {
    usar(dlg)->setChecked(false);
    hijo<QComboBox>(dlg, "puerto")->setEditText("");  // sin báscula el puerto puede quedar vacío
    hijo<QComboBox>(dlg, "baudios")->setCurrentText("19200");
    por_pregunta(dlg)->setChecked(true);
    // A blank command is stored as the default "P".
    hijo<QLineEdit>(dlg, "comando")->setText("   ");
    // The decimal comma is accepted and the spaces are dropped, so " 12,5 " is stored as "12.5".
    hijo<QLineEdit>(dlg, "capacidad")->setText(" 12,5 ");
    hijo<QComboBox>(dlg, "paso")->setCurrentText("A medios kilos");
    hijo<QComboBox>(dlg, "direccion")->setCurrentText("Siempre hacia arriba");
    boton(dlg, "Guardar")->click();
    return dlg.result();
  });
  EXPECT_EQ(ejecutar(d), QDialog::Accepted);
  EXPECT_TRUE(s.mensajes().empty());
  EXPECT_EQ(claves_guardadas(base.db()), (std::map<QString, QString>{{"bascula_activa", "0"},
                                                                     {"bascula_puerto", ""},
                                                                     {"bascula_baudios", "19200"},
                                                                     {"bascula_por_pregunta", "1"},
                                                                     {"bascula_comando", "P"},
                                                                     {"bascula_capacidad_kg", "12.5"},
                                                                     {"bascula_paso_kg", "0.5"},
                                                                     {"bascula_redondeo_arriba", "1"}}));

  // Cada paso se guarda como número decimal y vuelve a abrir en su etiqueta.
  for (const auto& [paso, etiqueta] : PASOS_REDONDEO()) {
    // Saves by calling guardar() directly, with no dialog loop. It passes with an empty port
    // because the scale was left switched off by the save above.
    DialogoBascula otra(nullptr, base.db(), simulada(std::make_shared<EstadoSimulado>()));
    hijo<QComboBox>(otra, "paso")->setCurrentText(etiqueta);
    hijo<QLineEdit>(otra, "capacidad")->setText("150");
    otra.guardar();
    EXPECT_DOUBLE_EQ(ajustes_de(base.db()).paso_kg, paso);
    EXPECT_EQ(base->get_config("bascula_capacidad_kg"), QStringLiteral("150.0"));
    DialogoBascula vuelta(nullptr, base.db(), simulada(std::make_shared<EstadoSimulado>()));
    EXPECT_EQ(hijo<QComboBox>(vuelta, "paso")->currentText(), etiqueta);
  }
  // Holds because the list of steps ends with the one for no rounding, whose value is 0. Adding
  // another step after it would change this result.
  EXPECT_EQ(base->get_config("bascula_paso_kg"), QStringLiteral("0.0"));
}

TEST(DialogoBascula, CancelarNoGuardaNada) {
  pruebas::BaseTemporal base;
  DialogoBascula d(nullptr, base.db(), simulada(std::make_shared<EstadoSimulado>()));
  Silenciar s;
  s.con_dialogo([](QDialog& dlg) {
    // Everything typed here would be accepted by Guardar, so the empty result is due to Cancel and
    // not to a refused value.
    usar(dlg)->setChecked(true);
    hijo<QComboBox>(dlg, "puerto")->setEditText("COM4");
    hijo<QLineEdit>(dlg, "capacidad")->setText("80");
    boton(dlg, "Cancelar")->click();
    return dlg.result();
  });
  EXPECT_EQ(ejecutar(d), QDialog::Rejected);
  EXPECT_TRUE(claves_guardadas(base.db()).empty());
}

TEST(DialogoBascula, LaPruebaLeeLaBasculaSimulada) {
  pruebas::BaseTemporal base;
  auto e = std::make_shared<EstadoSimulado>();
  DialogoBascula d(nullptr, base.db(), simulada(e));
  usar(d)->setChecked(true);
  hijo<QComboBox>(d, "puerto")->setEditText("  SIM1 ");
  hijo<QComboBox>(d, "baudios")->setCurrentText("2400");

  // The lines are loaded before the test starts, so the first reading already finds a weight.
  e->poner({"ST,GS,  2.500kg"});
  boton(d, PROBAR)->click();
  EXPECT_TRUE(d.probando());
  EXPECT_TRUE(boton(d, DETENER));
  ASSERT_TRUE(esperar_peso(d, QStringLiteral("2.500 kg  ✓ estable")));
  EXPECT_EQ(e->puerto, QStringLiteral("SIM1"));
  EXPECT_EQ(e->baudios, 2400);
  // At 5 ms per line, 600 ms leave room for over a hundred identical readings, yet the raw box
  // must show just one.
  QTest::qWait(600);  // el mismo renglón muchas veces sale una sola vez
  EXPECT_EQ(renglones_crudos(d), QStringList{"ST,GS,  2.500kg"});

  // Un peso que no deja de cambiar nunca se asienta.
  e->poner({"US,GS,  2.700kg", "US,GS,  2.750kg"});
  ASSERT_TRUE(esperar_peso_que(d, [](const QString& t) { return t.endsWith(QStringLiteral(" kg  (moviéndose)")); }));
  EXPECT_TRUE(hijo<QLabel>(d, "peso")->text().startsWith(QStringLiteral("2.7")));
  e->poner({"OL,GS,  0.000kg"});
  ASSERT_TRUE(esperar_peso(d, QStringLiteral("⚠ La báscula marca sobrecarga.")));
  e->poner({"ST,GS,  3.100kg"});  // el siguiente renglón normal limpia el aviso
  ASSERT_TRUE(esperar_peso(d, QStringLiteral("3.100 kg  ✓ estable")));
  // Renglones distintos, nunca dos iguales seguidos; los de sobrecarga no traen peso y no salen.
  const QStringList crudos = renglones_crudos(d);
  // At least three: the first weight, one or more of the moving ones, and the last. The exact
  // number depends on how many alternating lines were read before the switch.
  ASSERT_GE(crudos.size(), 3);
  EXPECT_EQ(crudos.first(), QStringLiteral("ST,GS,  2.500kg"));
  EXPECT_EQ(crudos.last(), QStringLiteral("ST,GS,  3.100kg"));
  for (qsizetype i = 1; i < crudos.size(); ++i) EXPECT_NE(crudos[i], crudos[i - 1]);
  for (const QString& c : crudos) EXPECT_FALSE(c.startsWith(QStringLiteral("OL")));

  boton(d, DETENER)->click();
  EXPECT_FALSE(d.probando());
  EXPECT_FALSE(e->esta_abierta());
  EXPECT_TRUE(boton(d, PROBAR));
  // Stopping releases the port but leaves the last weight on screen.
  EXPECT_EQ(hijo<QLabel>(d, "peso")->text(), QStringLiteral("3.100 kg  ✓ estable"));
}

TEST(DialogoBascula, LaPruebaUsaLoTecleadoNoLoGuardado) {
  pruebas::BaseTemporal base;
  // With the stored 1000 the 600 kg reading would be within range and give no warning, so the
  // warning proves that the dialog used what was typed.
  base->set_config("bascula_capacidad_kg", "1000");
  auto e = std::make_shared<EstadoSimulado>();
  DialogoBascula d(nullptr, base.db(), simulada(e));
  usar(d)->setChecked(true);
  hijo<QComboBox>(d, "puerto")->setEditText("SIM");
  por_pregunta(d)->setChecked(true);
  hijo<QLineEdit>(d, "comando")->setText("Qñ");     // solo lo ASCII llega a la báscula
  hijo<QLineEdit>(d, "capacidad")->setText("abc");  // no es número: cuenta como 500
  e->poner({"600 kg"});
  d.iniciar_prueba();
  const QString aviso = QStringLiteral("La báscula reportó 600.00 kg, más que su capacidad de 500 kg.");
  // The label cuts the warning to 60 characters. This one has 61, so only its final period is
  // lost.
  ASSERT_TRUE(esperar_peso(d, QStringLiteral("⚠ ") + aviso.left(60)));
  {
    // The reading is still running and may be adding to this buffer, so it is examined under the
    // lock.
    std::lock_guard g(e->candado);
    // Two in a row show that the command is sent again for further readings. The count equal to
    // the size shows that no byte of the "ñ" went out.
    EXPECT_TRUE(e->escrito.startsWith("QQ")) << e->escrito.toStdString();
    EXPECT_EQ(e->escrito.count('Q'), e->escrito.size());
  }
  d.detener_prueba();
  // The one key found is the capacity stored at the start of this test.
  EXPECT_TRUE(claves_guardadas(base.db()).size() == 1u) << "probar no guarda";
}

TEST(DialogoBascula, ErroresDeLaPrueba) {
  pruebas::BaseTemporal base;
  auto e = std::make_shared<EstadoSimulado>();
  AccesoBascula a = simulada(e);
  DialogoBascula d(nullptr, base.db(), a);
  usar(d)->setChecked(true);
  Silenciar s;
  // A port of only spaces stops the test before any source is created, and a message says so.
  hijo<QComboBox>(d, "puerto")->setEditText("  ");
  boton(d, PROBAR)->click();
  EXPECT_FALSE(d.probando());

  // El puerto no abre: el lector lo dice en la etiqueta y la prueba se puede detener y repetir.
  e->falla_al_abrir = QStringLiteral("No se pudo abrir SIM: Dispositivo ocupado");
  hijo<QComboBox>(d, "puerto")->setEditText("SIM");
  boton(d, PROBAR)->click();
  // Failing to open does not end the test: the dialog stays in the running state with the error on
  // its label, so it has to be stopped before trying again.
  EXPECT_TRUE(d.probando());
  EXPECT_EQ(hijo<QLabel>(d, "peso")->text(), QStringLiteral("⚠ No se pudo abrir SIM: Dispositivo ocupado"));
  boton(d, DETENER)->click();
  e->falla_al_abrir.reset();
  e->poner({"1.000 kg"});
  boton(d, PROBAR)->click();
  // Accepts the weight either moving or settled, because what matters here is that readings arrive
  // again after the earlier failure.
  EXPECT_TRUE(esperar_peso_que(d, [](const QString& t) { return t.startsWith(QStringLiteral("1.000 kg")); }));
  d.detener_prueba();

  // No se pudo ni armar la fuente.
  AccesoBascula rota = a;
  // Here the factory itself throws, before there is a source to read from. Unlike a port that will
  // not open, this is shown in a message and the dialog never enters the running state.
  rota.fuente = [](const QString&, int) -> std::unique_ptr<Fuente> { throw BasculaError("Falta la librería"); };
  DialogoBascula otra(nullptr, base.db(), rota);
  usar(otra)->setChecked(true);
  hijo<QComboBox>(otra, "puerto")->setEditText("COM1");
  otra.iniciar_prueba();
  EXPECT_FALSE(otra.probando());
  EXPECT_EQ(boton(otra, PROBAR)->text(), PROBAR);

  // Exactly two messages: the missing port and the broken factory. The port that would not open is
  // absent because it was reported on the label.
  EXPECT_EQ(
      s.mensajes(),
      (std::vector<MensajeRegistrado>{
          {TIPO_ERROR, QStringLiteral("Báscula"), QStringLiteral("Elige primero un puerto.")},
          {TIPO_ERROR, QStringLiteral("Báscula"), QStringLiteral("No se pudo abrir el puerto:\nFalta la librería")}}));
}

TEST(DialogoBascula, ElPuertoSeSueltaAlTerminarDeCualquierModo) {
  struct Caso {
    const char* nombre;
    std::function<void(DialogoBascula&)> terminar;
  };
  // Each entry is a different way out of a running test, and all of them must reach the same
  // release of the port. The last one does not even close the dialog, it only switches the scale
  // off.
  const Caso casos[] = {
      {"Detener", [](DialogoBascula& d) { boton(d, DETENER)->click(); }},
      {"Guardar",
       [](DialogoBascula& d) {
         boton(d, "Guardar")->click();
         EXPECT_EQ(d.result(), QDialog::Accepted);
       }},
      {"Cancelar", [](DialogoBascula& d) { boton(d, "Cancelar")->click(); }},
      {"Escape", [](DialogoBascula& d) { QTest::keyClick(&d, Qt::Key_Escape); }},
      {"cerrar la ventana", [](DialogoBascula& d) { d.close(); }},
      {"desmarcar la báscula", [](DialogoBascula& d) { usar(d)->setChecked(false); }},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    pruebas::BaseTemporal base;
    auto e = std::make_shared<EstadoSimulado>();
    e->poner({"ST,GS,  1.000kg"});
    DialogoBascula d(nullptr, base.db(), simulada(e));
    // Shown so that Escape and closing act on an open window.
    d.show();
    usar(d)->setChecked(true);
    hijo<QComboBox>(d, "puerto")->setEditText("SIM");
    boton(d, PROBAR)->click();
    // Waiting for a settled weight makes sure that the reading is really under way before it is
    // cut short.
    ASSERT_TRUE(esperar_peso(d, QStringLiteral("1.000 kg  ✓ estable")));
    c.terminar(d);
    EXPECT_FALSE(d.probando());
    EXPECT_FALSE(e->esta_abierta());
    // Every opening has its close, so no path leaves a second source behind.
    EXPECT_EQ(e->aperturas, e->cierres);
  }
  // Y al destruirse a media prueba.
  pruebas::BaseTemporal base;
  auto e = std::make_shared<EstadoSimulado>();
  {
    // The scope destroys the dialog with the test still running and no call to stop it; the
    // destructor has to release the port. The state outlives it because the test holds its own
    // pointer.
    DialogoBascula d(nullptr, base.db(), simulada(e));
    usar(d)->setChecked(true);
    hijo<QComboBox>(d, "puerto")->setEditText("SIM");
    d.iniciar_prueba();
    EXPECT_TRUE(e->esta_abierta());
  }
  EXPECT_FALSE(e->esta_abierta());
}

TEST(DialogoBascula, PruebaContraUnaPseudoTerminal) {
  pruebas::BaseTemporal base;
  pruebas::BasculaPty pty;
  pty.transmitir("  3.20 kg\r\n");
  AccesoBascula a;
  // Only the port list is replaced. The source is left at its default, so this test goes through
  // the real serial reading.
  a.puertos = [] { return std::vector<std::pair<QString, QString>>{}; };
  DialogoBascula d(nullptr, base.db(), a);
  Silenciar s;
  s.con_dialogo([&pty](QDialog& dlg) {
    auto& b = static_cast<DialogoBascula&>(dlg);
    usar(dlg)->setChecked(true);
    hijo<QComboBox>(dlg, "puerto")->setEditText(pty.ruta());
    boton(dlg, PROBAR)->click();
    // The line carries no stability mark, so the weight settles by repeating itself.
    EXPECT_TRUE(esperar_peso(dlg, QStringLiteral("3.200 kg  ✓ estable")))
        << hijo<QLabel>(dlg, "peso")->text().toStdString();
    EXPECT_EQ(renglones_crudos(dlg), QStringList{"3.20 kg"});
    // Lo que la báscula marca inestable sigue "moviéndose" por más que se repita.
    pty.transmitir("US,GS,+0003.20kg\r\n", std::chrono::milliseconds(20));
    EXPECT_TRUE(esperar_peso(dlg, QStringLiteral("3.200 kg  (moviéndose)")));
    // Waits for 20 more transmissions, about 400 ms at 20 ms each, to give a wrongly settled
    // weight time to appear before checking the label again.
    const int enviadas = pty.enviadas();
    EXPECT_TRUE(QTest::qWaitFor([&] { return pty.enviadas() >= enviadas + 20; }, 5000));
    EXPECT_TRUE(esperar_peso(dlg, QStringLiteral("3.200 kg  (moviéndose)")));
    // Mientras corre la prueba el puerto está tomado.
    FuenteSerial otra(pty.ruta());
    EXPECT_THROW(otra.abrir(), BasculaError);
    // Saved with the test still running, so accepting has to stop the reading as well as store the
    // settings.
    boton(dlg, "Guardar")->click();
    EXPECT_FALSE(b.probando());
    return dlg.result();
  });
  EXPECT_EQ(ejecutar(d), QDialog::Accepted);
  // Guardar soltó el puerto antes de cerrar.
  FuenteSerial despues(pty.ruta());
  // Opening the same path, which threw during the test, now works, so the port was really released
  // and not just marked as stopped.
  EXPECT_NO_THROW(despues.abrir());
  despues.cerrar();
  EXPECT_EQ(base->get_config("bascula_puerto"), pty.ruta());
  EXPECT_EQ(base->get_config("bascula_activa"), QStringLiteral("1"));
}

}  // namespace
